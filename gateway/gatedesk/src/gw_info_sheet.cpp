// The gateway record's property sheet and its three pages.
#include <gatedesk/GWInfoSheet.h>

#include <plat/ui/modal_run.h>
#include <plat/ui/popup_menu.h>
#include <vornmfcx/CJListCtrl.h>
#include <vornmfcx/EditNum.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "manager_box.h"

namespace gatedesk {

namespace {

namespace mb = plat::ui::mb;

// The casts to unsigned char matter: tolower is undefined for negative values other than EOF,
// which a plain char above 127 can be.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A null mask skips SetMask and leaves the control's own. Positions are in dialog units.
CEditNum* numberEdit(plat::ui::PropertyPage* page, int id, int length, const char* mask, bool digitsOnly,
                     const plat::ui::DlgRect& r) {
  auto* e = page->addItem<CEditNum>({plat::ui::Ctl::Custom, id, "", r, 0, plat::ui::makeControl<CEditNum>});
  page->LimitText(id, length);
  if (mask) e->SetMask(mask);
  e->AllowDigitOnly(digitsOnly);
  return e;
}

void textEdit(plat::ui::PropertyPage* page, int id, int length, const plat::ui::DlgRect& r, uint32_t style = 0) {
  page->addItem({plat::ui::Ctl::EditText, id, "", r, style});
  page->LimitText(id, length);
}

void label(plat::ui::PropertyPage* page, const char* text, const plat::ui::DlgRect& r) {
  page->addItem({plat::ui::Ctl::LText, plat::ui::IDC_STATIC, text, r});
}

std::string editText(const plat::ui::PropertyPage* page, int id) { return page->GetDlgItemText(id); }

void setEditText(plat::ui::PropertyPage* page, int id, const std::string& s) { page->SetDlgItemText(id, s); }

// Refuses the sheet's OK: the message, the General page, the control.
bool refuseOnGeneral(plat::ui::PropertyPage* page, const std::string& message, int control, bool select) {
  ManagerBox(page, message);
  // General is page 0 because the sheet's constructor adds it first. It is brought forward before
  // the focus is set, so that the control is on the visible page when it takes the focus.
  if (page->sheet()) page->sheet()->setCurrentPage(0);
  if (QWidget* w = page->GetDlgItem(control)) {
    w->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(w); e && select) e->selectAll();
  }
  // The constant false lets onApply return this call directly as its refusal.
  return false;
}

std::vector<std::string> listTexts(const CCJListCtrl& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(list.GetItemText(i, 0));
  return out;
}

}  // namespace

// --- General -------------------------------------------------------------

InfoGeneral::InfoGeneral(GWInfoSheet& sheet) : ActivePropertyPage("General"), sheet_(sheet) {
  label(this, "Gateway Name:", {5, 7, 65, 11});
  textEdit(this, IDC_GW_NAME, 20, {76, 6, 108, 12});
  label(this, "Relay Password:", {5, 23, 65, 11});
  textEdit(this, IDC_GW_RELAY_PWD, 20, {76, 22, 108, 12}, plat::ui::es::Password);
  label(this, "SMTP Host Domain:", {5, 39, 65, 11});
  textEdit(this, IDC_GW_DOMAIN, 50, {76, 38, 108, 12});
  addItem({plat::ui::Ctl::GroupBox, plat::ui::IDC_STATIC, "Code Info", {5, 55, 179, 63}});
  label(this, "Country:", {11, 67, 59, 12});
  numberEdit(this, IDC_GW_COUNTRY, 18, nullptr, true, {76, 66, 102, 13});
  label(this, "Area:", {11, 83, 59, 12});
  numberEdit(this, IDC_GW_AREA, 18, nullptr, true, {76, 82, 102, 13});
  label(this, "Local:", {11, 99, 59, 12});
  numberEdit(this, IDC_GW_LOCAL, 22, "-*#tTwW", false, {76, 98, 102, 13});
  addItem({plat::ui::Ctl::GroupBox, plat::ui::IDC_STATIC, "Dial Out", {5, 122, 179, 47}});
  label(this, "Local:", {11, 135, 59, 11});
  numberEdit(this, IDC_GW_DIAL_LOCAL, 19, "-*#", false, {76, 134, 102, 12});
  label(this, "Long Distance:", {11, 151, 59, 11});
  CEditNum* dialLong = numberEdit(this, IDC_GW_DIAL_LONG, 19, "-*#", false, {76, 150, 102, 12});
  // Keeps the member current while the user types. The Access Code page reads it on activation,
  // which can come long before TakeFields runs.
  connect(dialLong, &QLineEdit::textChanged, this, [this](const QString& t) { m_dialLong = t.toStdString(); });
}

// Copies the members into the controls once. Values meant to appear must be set before this runs;
// a member changed later does not reach its control.
void InfoGeneral::onInitDialog() {
  setEditText(this, IDC_GW_NAME, m_name);
  setEditText(this, IDC_GW_RELAY_PWD, m_relayPassword);
  setEditText(this, IDC_GW_DOMAIN, m_domain);
  setEditText(this, IDC_GW_COUNTRY, m_country);
  setEditText(this, IDC_GW_AREA, m_area);
  setEditText(this, IDC_GW_LOCAL, m_local);
  setEditText(this, IDC_GW_DIAL_LOCAL, m_dialLocal);
  setEditText(this, IDC_GW_DIAL_LONG, m_dialLong);
}

// The reverse of onInitDialog. It overwrites every member from its control, so it must not run
// before the controls have been filled.
void InfoGeneral::TakeFields() {
  m_name = editText(this, IDC_GW_NAME);
  m_relayPassword = editText(this, IDC_GW_RELAY_PWD);
  m_domain = editText(this, IDC_GW_DOMAIN);
  m_country = editText(this, IDC_GW_COUNTRY);
  m_area = editText(this, IDC_GW_AREA);
  m_local = editText(this, IDC_GW_LOCAL);
  m_dialLocal = editText(this, IDC_GW_DIAL_LOCAL);
  m_dialLong = editText(this, IDC_GW_DIAL_LONG);
}

// The long distance prefix here and the long distance code on the Access Code page exclude each
// other: this field can be edited only while the other is empty. InfoCode::onSetActive applies the
// same rule in reverse.
void InfoGeneral::onSetActive() { EnableDlgItem(IDC_GW_DIAL_LONG, sheet_.code->m_longDistance.empty()); }

// Hands the typed country and area to the Service Area page, which adds them to its lists when it
// is next activated. The controls are read directly because the members are refreshed only by
// TakeFields. An empty country leaves the earlier defaults in place, and leaving the page is never
// refused.
bool InfoGeneral::onKillActive() {
  const std::string country = editText(this, IDC_GW_COUNTRY);
  const std::string area = editText(this, IDC_GW_AREA);
  if (!country.empty()) {
    sheet_.service->m_defaultCountry = country;
    sheet_.service->m_defaultArea = area;
    // Any non-zero state makes InfoService::onInitDialog list the groups it holds; FillFrom uses 1
    // for the same purpose.
    sheet_.service->m_state = 2;
  }
  return true;
}

// Runs the checks on freshly taken fields and refuses at the first failure, so the user sees one
// message at a time, in table order. The duplicate checks come last and need non-empty values to
// search for.
bool InfoGeneral::onApply() {
  TakeFields();
  const struct {
    bool failed;
    const char* message;
    int control;
  } checks[] = {
      {m_name.empty(), "Input the Gateway Name", IDC_GW_NAME},
      {m_domain.empty(), "Input the Host Domain", IDC_GW_DOMAIN},
      {m_relayPassword.empty(), "Input the Relay Password", IDC_GW_RELAY_PWD},
      {m_country.empty(), "Input a country code", IDC_GW_COUNTRY},
      {m_area.empty(), "Input a Area Code", IDC_GW_AREA},
      {m_local.empty(), "Input a Local Number", IDC_GW_LOCAL},
  };
  for (const auto& c : checks)
    if (c.failed) return refuseOnGeneral(this, c.message, c.control, false);
  // Without a view there is no list to compare with, and the duplicate checks are skipped. Column
  // 0 is searched for the name and column 2 for the domain, with the row number that FillFrom
  // stored passed along.
  if (const GatewayRowFinder* view = sheet_.View()) {
    if (view->FindRowText(0, m_name, m_row))
      return refuseOnGeneral(this,
                             "Record with Gateway name \"" + m_name + "\"already exists \nin the list.\n\n" +
                                 "Please enter a different Gateway name.",
                             IDC_GW_NAME, true);
    if (view->FindRowText(2, m_domain, m_row))
      return refuseOnGeneral(this,
                             "Record with SMTP Host domain \"" + m_domain + "\"already exists \nin the list.\n\n" +
                                 "Please enter a different SMTP Host domain.",
                             IDC_GW_DOMAIN, true);
  }
  return true;
}

// --- Access Code -------------------------------------------------------------

InfoCode::InfoCode(GWInfoSheet& sheet) : ActivePropertyPage("Access Code"), sheet_(sheet) {
  label(this, "International:", {5, 7, 65, 11});
  numberEdit(this, IDC_CODE_INTERNATIONAL, 19, "-*#", false, {76, 6, 102, 12});
  label(this, "Long Distance:", {5, 23, 65, 11});
  CEditNum* longCode = numberEdit(this, IDC_CODE_LONG, 19, "-*#", false, {76, 22, 102, 12});
  label(this, "PIN Code:", {5, 39, 65, 11});
  numberEdit(this, IDC_CODE_PIN, 19, "-*#", false, {76, 38, 102, 12});
  const struct {
    int id;
    const char* text;
    int position;
  } radios[] = {{IDC_PIN_PREFIX, "Prefix", 0}, {IDC_PIN_SUFFIX, "Suffix", 1}, {IDC_PIN_DEFAULT, "Default", 2}};
  int x = 76;
  for (const auto& r : radios) {
    addItem({plat::ui::Ctl::AutoRadioButton, r.id, r.text, {x, 55, 43, 12}});
    // The choice goes straight into the member on a click, which is why TakeFields does not read
    // the radio buttons. The position is captured by value because the loop variable is gone by
    // the time of the click.
    onClicked(r.id, [this, position = r.position] { m_pinPosition = position; });
    x += 45;
  }
  // Live copy for InfoGeneral::onSetActive, which decides from it whether the dial-out prefix may
  // be edited.
  connect(longCode, &QLineEdit::textChanged, this, [this](const QString& t) { m_longDistance = t.toStdString(); });
}

void InfoCode::onInitDialog() {
  const int ids[] = {IDC_PIN_PREFIX, IDC_PIN_SUFFIX, IDC_PIN_DEFAULT};
  // Guards the array index. A stored position outside 0 to 2 checks no button and stays in the
  // member until the user picks one.
  if (m_pinPosition >= 0 && m_pinPosition <= 2)
    if (auto* b = GetDlgItem<QRadioButton>(ids[m_pinPosition])) b->setChecked(true);
  setEditText(this, IDC_CODE_INTERNATIONAL, m_international);
  setEditText(this, IDC_CODE_LONG, m_longDistance);
  setEditText(this, IDC_CODE_PIN, m_pin);
}

void InfoCode::onSetActive() { EnableDlgItem(IDC_CODE_LONG, sheet_.general->m_dialLong.empty()); }

// Passes each non-empty code through RemoveInnerDashes after reading it. Only the members change;
// the controls keep the text as typed. For the long distance code this replaces the raw text that
// the textChanged handler stored.
void InfoCode::TakeFields() {
  m_international = editText(this, IDC_CODE_INTERNATIONAL);
  m_longDistance = editText(this, IDC_CODE_LONG);
  m_pin = editText(this, IDC_CODE_PIN);
  for (std::string* s : {&m_international, &m_longDistance, &m_pin})
    if (!s->empty()) *s = RemoveInnerDashes(*s);
}

bool InfoCode::onApply() {
  TakeFields();
  return true;
}

// --- Service Area ------------------------------------------------------------

InfoService::InfoService(GWInfoSheet& sheet) : ActivePropertyPage("Service Area"), sheet_(sheet) {
  label(this, "International Country Code:", {5, 5, 87, 11});
  countries_ = addItem<CCJListCtrl>(
      {plat::ui::Ctl::Custom, IDC_SVC_COUNTRIES, "", {5, 17, 87, 103}, 0, plat::ui::makeControl<CCJListCtrl>});
  label(this, "Domestic Area Code:", {103, 5, 86, 11});
  areas_ = addItem<CCJListCtrl>(
      {plat::ui::Ctl::Custom, IDC_SVC_AREAS, "", {103, 17, 86, 103}, 0, plat::ui::makeControl<CCJListCtrl>});
  addItem({plat::ui::Ctl::PushButton, IDC_SVC_ADD_COUNTRY, "Add...", {5, 123, 41, 14}});
  addItem({plat::ui::Ctl::PushButton, IDC_SVC_REMOVE_COUNTRY, "Remove", {51, 123, 41, 14}});
  addItem({plat::ui::Ctl::PushButton, IDC_SVC_ADD_AREA, "Add...", {103, 123, 41, 14}});
  addItem({plat::ui::Ctl::PushButton, IDC_SVC_REMOVE_AREA, "Remove", {148, 123, 41, 14}});
  addItem({plat::ui::Ctl::AutoCheckBox, IDC_SVC_ALL_AREAS, "Support all &Areas", {103, 141, 86, 12}});
  addItem({plat::ui::Ctl::AutoCheckBox, IDC_SVC_ALL_CALLS, "&Support all calls", {5, 158, 109, 12}});
  onClicked(IDC_SVC_ADD_COUNTRY, [this] { OnAddCountry(); });
  onClicked(IDC_SVC_REMOVE_COUNTRY, [this] { RemoveCountries(); });
  onClicked(IDC_SVC_ADD_AREA, [this] { OnAddArea(); });
  onClicked(IDC_SVC_REMOVE_AREA, [this] { RemoveAreas(); });
  onClicked(IDC_SVC_ALL_AREAS, [this] { OnSupportAllAreas(); });
  onClicked(IDC_SVC_ALL_CALLS, [this] { OnSupportAllCalls(); });
  // Ties the two lists together: whenever the current country changes, the area list is rebuilt
  // from that country's group.
  connect(countries_, &QTreeWidget::currentItemChanged, this, [this] { fillAreas(); });
  // The handler returns true only for the key it acts on, after running the same removal as the
  // button.
  countries_->onKeyDown = [this](int vk, Qt::KeyboardModifiers) {
    if (vk != 0x2E) return false;
    RemoveCountries();
    return true;
  };
  areas_->onKeyDown = [this](int vk, Qt::KeyboardModifiers) {
    if (vk != 0x2E) return false;
    RemoveAreas();
    return true;
  };
  countries_->onRightClick = [this](int row, const QPoint& at) { OnListMenu(true, row, at); };
  areas_->onRightClick = [this](int row, const QPoint& at) { OnListMenu(false, row, at); };
}

// Builds the columns and shows what the members hold. While the state is 0 the country list starts
// empty; a filled record or a country passed on from General makes it non-zero.
void InfoService::onInitDialog() {
  for (CCJListCtrl* list : {countries_, areas_})
    list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  countries_->InsertColumn(0, "Country Code", LVCFMT_LEFT, countries_->GetClientWidth());
  areas_->InsertColumn(0, "Area Code", LVCFMT_LEFT, areas_->GetClientWidth());
  if (m_state != 0) {
    for (const ServiceAreaGroup& g : m_serviceArea) countries_->InsertItem(countries_->GetItemCount(), g.countryCode);
    // The first row is selected before fillAreas, which finds its group through the selection and
    // would otherwise show no areas.
    if (countries_->GetItemCount() > 0) countries_->SelectOnly(0);
    fillAreas();
  }
  // Brings the controls to the state that a Yes in OnSupportAllCalls leaves: box checked,
  // everything else disabled.
  if (m_supportAllCalls) {
    GetDlgItem<QCheckBox>(IDC_SVC_ALL_CALLS)->setChecked(true);
    enableAll(false);
  }
}

// Finds the group by the text of the first selected country row, so the row text and countryCode
// must stay identical. Returns null when nothing is selected or no group matches. The pointer
// leads into m_serviceArea, so adding or erasing a group can invalidate it.
ServiceAreaGroup* InfoService::selectedGroup() {
  const int row = countries_->GetNextItem(-1, LVNI_SELECTED);
  if (row < 0) return nullptr;
  const std::string code = countries_->GetItemText(row, 0);
  for (ServiceAreaGroup& g : m_serviceArea)
    if (g.countryCode == code) return &g;
  return nullptr;
}

// Rebuilds the area list and the "all areas" box from the selected group. With no group the list
// ends up empty and the box unchecked. The box is set before enableAreas, which reads it.
void InfoService::fillAreas() {
  areas_->DeleteAllItems();
  ServiceAreaGroup* g = selectedGroup();
  if (g) {
    for (const std::string& a : g->areaCodes) areas_->InsertItem(areas_->GetItemCount(), a);
    if (areas_->GetItemCount() > 0) areas_->SelectOnly(0);
  }
  GetDlgItem<QCheckBox>(IDC_SVC_ALL_AREAS)->setChecked(g && g->supportAllAreas);
  enableAreas();
}

// The area list and its two buttons work only when neither box is checked. Both boxes are read
// from the controls, so callers must set them first.
void InfoService::enableAreas() {
  const bool allCalls = GetDlgItem<QCheckBox>(IDC_SVC_ALL_CALLS)->isChecked();
  const bool allAreas = GetDlgItem<QCheckBox>(IDC_SVC_ALL_AREAS)->isChecked();
  const bool on = !allCalls && !allAreas;
  for (int id : {IDC_SVC_AREAS, IDC_SVC_ADD_AREA, IDC_SVC_REMOVE_AREA}) EnableDlgItem(id, on);
}

// Switches the country controls and the "all areas" box, then leaves the area controls to
// enableAreas. Passing true therefore does not enable the areas if the selected country supports
// all of them.
void InfoService::enableAll(bool on) {
  for (int id : {IDC_SVC_COUNTRIES, IDC_SVC_ADD_COUNTRY, IDC_SVC_REMOVE_COUNTRY, IDC_SVC_ALL_AREAS})
    EnableDlgItem(id, on);
  enableAreas();
}

// Makes sure the default country and area from General are part of the service area. With default
// 1 and 408 and a group 1 holding only 415, the group becomes 415, 408. A default that later
// changes leaves the earlier entry in place, which can then be removed.
void InfoService::onSetActive() {
  if (m_defaultCountry.empty()) return;
  bool held = false;
  for (int i = 0; i < countries_->GetItemCount() && !held; ++i)
    held = countries_->GetItemText(i, 0) == m_defaultCountry;
  if (!held) {
    // A full set of groups is left as it is, without a message. The same holds for a full set of
    // area codes further down.
    if (m_serviceArea.size() >= kMaxServiceGroups) return;
    ServiceAreaGroup g;
    g.countryCode = m_defaultCountry;
    if (!m_defaultArea.empty()) g.areaCodes.push_back(m_defaultArea);
    m_serviceArea.push_back(g);
    countries_->InsertItem(countries_->GetItemCount(), m_defaultCountry);
    countries_->SelectOnly(0);
    fillAreas();
    return;
  }
  if (m_defaultArea.empty()) return;
  for (ServiceAreaGroup& g : m_serviceArea) {
    if (g.countryCode != m_defaultCountry) continue;
    // Already present, so activating the page repeatedly does not add the code twice.
    if (std::find(g.areaCodes.begin(), g.areaCodes.end(), m_defaultArea) != g.areaCodes.end()) return;
    if (g.areaCodes.size() >= kMaxAreaCodes) return;
    g.areaCodes.push_back(m_defaultArea);
    // The visible list changes only if it is showing this group. Otherwise the new code appears
    // when the country is selected and fillAreas runs.
    if (selectedGroup() == &g) areas_->InsertItem(areas_->GetItemCount(), m_defaultArea);
    return;
  }
}

// Adds a country to both the list and m_serviceArea, or reports why not and returns false with
// nothing changed. The duplicate test ignores case.
bool InfoService::AddCountryCode(const std::string& code) {
  for (int i = 0; i < countries_->GetItemCount(); ++i) {
    if (!sameIgnoringCase(countries_->GetItemText(i, 0), code)) continue;
    ManagerBox(this, "Country code \"" + code + "\" already exists in the list.");
    return false;
  }
  // The record holds a fixed number of groups: refuse more rather than
  // lose the last ones when the record is stored.
  if (m_serviceArea.size() >= kMaxServiceGroups) {
    ManagerBox(this, "A gateway serves at most 20 country codes.");
    return false;
  }
  const int row = countries_->InsertItem(countries_->GetItemCount(), code);
  ServiceAreaGroup g;
  g.countryCode = code;
  // The group must be stored before the row is selected: the selection change runs fillAreas,
  // which looks the group up by its code.
  m_serviceArea.push_back(g);
  countries_->ClearSelection();
  countries_->SelectOnly(row);
  countries_->setFocus();
  return true;
}

// Adds an area code to the selected country. Duplicates are looked for only in the displayed list,
// so two countries may hold the same area code. With no country selected it returns false without
// a message.
bool InfoService::AddAreaCode(const std::string& code) {
  for (int i = 0; i < areas_->GetItemCount(); ++i) {
    if (!sameIgnoringCase(areas_->GetItemText(i, 0), code)) continue;
    ManagerBox(this, "Service Area code \"" + code + "\" already exists in the list");
    return false;
  }
  ServiceAreaGroup* g = selectedGroup();
  if (!g) return false;
  if (g->areaCodes.size() >= kMaxAreaCodes) {
    ManagerBox(this, "A country code holds at most 40 area codes.");
    return false;
  }
  const int row = areas_->InsertItem(areas_->GetItemCount(), code);
  // The list and the group are changed together. The group is what ReadInto stores, while the list
  // is only its display.
  g->areaCodes.push_back(code);
  areas_->SelectOnly(row);
  return true;
}

void InfoService::RemoveCountries() {
  std::vector<int> rows = countries_->GetSelectedRows();
  // Goes from the back so that a deletion does not shift rows still to be handled. With rows 1 and
  // 3 selected, deleting 1 first would turn 3 into 2.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const std::string code = countries_->GetItemText(*it, 0);
    // Only the default country is kept; the loop goes on with the other selected rows.
    if (code == m_defaultCountry) {
      ManagerBox(this, "Cannot remove the default country code \"" + code + "\"");
      continue;
    }
    countries_->DeleteItem(*it);
    // The code was copied before the row was deleted, so the matching group can still be found
    // here.
    auto g = std::find_if(m_serviceArea.begin(), m_serviceArea.end(),
                          [&](const ServiceAreaGroup& s) { return s.countryCode == code; });
    if (g != m_serviceArea.end()) m_serviceArea.erase(g);
  }
  countries_->setFocus();
  const int mark = countries_->GetSelectionMark();
  if (mark >= 0 && mark < countries_->GetItemCount()) countries_->SelectOnly(mark);
  // Refilled once more at the end, because a refill set off by deleting a row runs before that
  // row's group is erased.
  fillAreas();
}

// Works on the selected country's group only. The pointer stays valid through the loop, since
// codes are erased inside the group and no group is moved.
void InfoService::RemoveAreas() {
  ServiceAreaGroup* g = selectedGroup();
  if (!g) return;
  // The default area is protected only under the default country; the same code under another
  // country can be removed.
  const bool isDefault = g->countryCode == m_defaultCountry;
  std::vector<int> rows = areas_->GetSelectedRows();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const std::string code = areas_->GetItemText(*it, 0);
    if (isDefault && code == m_defaultArea) {
      ManagerBox(this, "Cannot remove the default area code \"" + code + "\"");
      continue;
    }
    areas_->DeleteItem(*it);
    auto a = std::find(g->areaCodes.begin(), g->areaCodes.end(), code);
    if (a != g->areaCodes.end()) g->areaCodes.erase(a);
  }
}

// Writes the box into the group at once, so the setting survives a change of country and fillAreas
// can show it again. The group's area codes are kept while it is set.
void InfoService::OnSupportAllAreas() {
  if (ServiceAreaGroup* g = selectedGroup())
    g->supportAllAreas = GetDlgItem<QCheckBox>(IDC_SVC_ALL_AREAS)->isChecked() ? 1 : 0;
  enableAreas();
}

// The box has already changed when this runs. Answering anything but Yes unchecks it again, and
// nothing else needs undoing because the controls are disabled only after a Yes. The member itself
// is updated later, in TakeFields.
void InfoService::OnSupportAllCalls() {
  auto* box = GetDlgItem<QCheckBox>(IDC_SVC_ALL_CALLS);
  if (box->isChecked()) {
    const int a = plat::ui::messageBox(
        this,
        " Using this function will force this Gateway to make any type of calls  \n regardless of phone tariff when "
        "other registered Gateways do not support  \n the desired country/area code.Do you want to use this function "
        "for this Gateway?",
        "Telvra Gateway Manager", mb::YesNo | mb::IconQuestion);
    if (a == plat::ui::id::Yes) {
      enableAll(false);
    } else {
      box->setChecked(false);
    }
    return;
  }
  enableAll(true);
}

// Shows a menu in which exactly one of Add and Remove is enabled. For countries, a click on a row
// with a selection offers Remove, and any other click offers Add.
void InfoService::OnListMenu(bool countries, int row, const QPoint& global) {
  std::vector<plat::ui::MenuItem> items = {{ID_SVC_POPUP_ADD, "&Add..."}, {ID_SVC_POPUP_REMOVE, "&Remove"}};
  if (countries) {
    const bool hit = row >= 0 && countries_->GetSelectedCount() > 0;
    items[hit ? 0 : 1].enabled = false;
  } else {
    if (!selectedGroup()) {
      ManagerBox(this, "Please first select a country code from the left list box.");
      return;
    }
    // A click on empty space offers Add for areas, unless two or more are selected: with one
    // selected it is Add, with two it is Remove.
    const bool noRemove = row < 0 && areas_->GetSelectedCount() < 2;
    items[noRemove ? 1 : 0].enabled = false;
  }
  const int chosen = plat::ui::trackPopupMenu(this, items, global);
  // Any other result, such as a dismissed menu, matches neither test and does nothing.
  if (chosen == ID_SVC_POPUP_ADD) countries ? OnAddCountry() : OnAddArea();
  if (chosen == ID_SVC_POPUP_REMOVE) countries ? RemoveCountries() : RemoveAreas();
}

// Adds nothing itself and ignores the result of DoModal; the dialog is given this page to work
// with. OnAddArea differs only in the second argument and in m_international.
void InfoService::OnAddCountry() {
  CServiceAreaCodeDlg dlg(*this, 1, this);
  dlg.m_international = 1;
  dlg.DoModal();
}

void InfoService::OnAddArea() {
  CServiceAreaCodeDlg dlg(*this, 2, this);
  dlg.m_international = 0;
  dlg.DoModal();
}

// The area texts are those of the selected country alone. The full set for all countries is in
// m_serviceArea, which each edit has already updated.
void InfoService::TakeFields() {
  m_countryList = listTexts(*countries_);
  m_areaList = listTexts(*areas_);
  m_supportAllCalls = GetDlgItem<QCheckBox>(IDC_SVC_ALL_CALLS)->isChecked();
}

bool InfoService::onApply() {
  TakeFields();
  return true;
}

// --- The sheet ---------------------------------------------------------------

GWInfoSheet::GWInfoSheet(const std::string& caption, const GatewayRowFinder* view, QWidget* parent)
    : PropertySheet(QString::fromStdString(caption), parent), view_(view) {
  // All three pages are created before any is added, because they reach one another through the
  // sheet: General, for instance, reads the code page when it is activated.
  general = new InfoGeneral(*this);
  code = new InfoCode(*this);
  service = new InfoService(*this);
  // Deletes a page when the sheet releases it. deleteLater postpones this to the event loop, so
  // the page is not destroyed inside its own notification.
  auto release = [](plat::ui::PageNotice notice, plat::ui::PropertyPage* page) {
    if (notice == plat::ui::PageNotice::Release) page->deleteLater();
    return 1;
  };
  for (plat::ui::PropertyPage* p :
       {static_cast<plat::ui::PropertyPage*>(general), static_cast<plat::ui::PropertyPage*>(code),
        static_cast<plat::ui::PropertyPage*>(service)}) {
    // The pages' size in dialog units, the largest page's with its margin:
    // the sheet grows to it in the font in use.
    p->setDialogSize(194, 175);
    addPage(plat::ui::createPropertySheetPage(p, release));
  }
  applyButton()->hide();
  resize(380, 380);
  plat::ui::trackPageActivation(*this);
}

// Must run before the pages are initialised, since onInitDialog copies these members into the
// controls. Without groups, the service area and its state are left untouched.
void GWInfoSheet::FillFrom(const GatewayInfo& r, int row, bool withGroups) {
  general->m_name = r.name;
  general->m_relayPassword = r.relayPassword;
  general->m_domain = r.smtpHostDomain;
  general->m_country = r.countryCode;
  general->m_area = r.areaCode;
  general->m_local = r.localNumber;
  general->m_dialLocal = r.dialOutLocalPrefix;
  general->m_dialLong = r.dialOutLongDistancePrefix;
  general->m_row = row;
  code->m_international = r.internationalAccessCode;
  code->m_longDistance = r.longDistanceAccessCode;
  code->m_pin = r.pinCode;
  code->m_pinPosition = r.pinPosition;
  service->m_supportAllCalls = (r.flags & kSupportAllCalls) != 0;
  if (withGroups) {
    service->m_serviceArea = r.serviceGroups;
    service->m_state = 1;
  }
}

// Copies the members, not the controls, so onApply or TakeTypedFields must have run first for
// typed text to be included. Without groups, the record keeps the service groups it had.
void GWInfoSheet::ReadInto(GatewayInfo& r, bool withGroups) const {
  r.name = general->m_name;
  r.dialOutLocalPrefix = general->m_dialLocal;
  r.dialOutLongDistancePrefix = general->m_dialLong;
  r.countryCode = general->m_country;
  r.areaCode = general->m_area;
  r.localNumber = general->m_local;
  r.smtpHostDomain = general->m_domain;
  r.relayPassword = general->m_relayPassword;
  r.pinCode = code->m_pin;
  r.pinPosition = code->m_pinPosition;
  r.internationalAccessCode = code->m_international;
  r.longDistanceAccessCode = code->m_longDistance;
  r.flags = service->m_supportAllCalls ? kSupportAllCalls : 0;
  if (withGroups) r.serviceGroups = service->m_serviceArea;
}

// Takes what has been typed so far with none of the checks in InfoGeneral::onApply, so the result
// may be incomplete or duplicate an existing record.
void GWInfoSheet::TakeTypedFields() {
  // A page not shown yet holds what it was filled with.
  if (general->initialised()) general->TakeFields();
  if (code->initialised()) code->TakeFields();
  if (service->initialised()) service->TakeFields();
}

// Everything other than Accepted, including closing the window, counts as cancel.
int GWInfoSheet::DoModal() {
  return plat::ui::runModal(*this) == QDialog::Accepted ? plat::ui::IDOK : plat::ui::IDCANCEL;
}

}  // namespace gatedesk
