// The entry editor.
#include <phonebook/dialog_units.h>
#include <phonebook/entry_editor.h>

#include <faxtools/ansi_text.h>
#include <faxtools/entry_box.h>

#include <plat/text.h>
#include <plat/ui/message_box.h>

#include <QComboBox>
#include <QRadioButton>
#include <QTabBar>

namespace phonebook {

namespace {

using plat::ui::Ctl;
namespace mb = plat::ui::mb;
using entry::kCombo1;
using entry::kLabel1;
using entry::kLabel2;
using entry::kOption1;
using entry::kTab;
using entry::kText1;
using entry::kText2;

// Pages lie at 240,480 of the window.
plat::ui::DlgRect onPage(int left, int top, int width, int height) {
  return twipUnits(240 + left, 480 + top, width, height);
}

struct Box {
  int id, label, titleLabel, maxLength;
  plat::ui::DlgRect label_rect, box_rect;
  bool dial;
};
// Text1(0) to (3), then Text2(0) to (5).
const Box kBoxes[10] = {
    {kText1 + 0, kLabel1 + 0, 22, 32, onPage(380, 400, 2040, 255), onPage(2520, 340, 3855, 270), false},
    {kText1 + 1, kLabel1 + 1, 23, 32, onPage(380, 840, 2055, 255), onPage(2520, 800, 3855, 270), false},
    {kText1 + 2, kLabel1 + 3, 24, 36, onPage(360, 1280, 2055, 255), onPage(2520, 1260, 3375, 270), true},
    {kText1 + 3, kLabel1 + 2, 26, 36, onPage(380, 2400, 2055, 255), onPage(2520, 1840, 3375, 270), true},
    {kText2 + 0, kLabel2 + 0, 27, 64, onPage(375, 405, 2040, 255), onPage(2520, 350, 4215, 270), false},
    {kText2 + 1, kLabel2 + 1, 28, 32, onPage(375, 795, 2040, 255), onPage(2520, 750, 4215, 270), false},
    {kText2 + 2, kLabel2 + 2, 29, 32, onPage(375, 1200, 2040, 255), onPage(2520, 1150, 4215, 270), false},
    {kText2 + 3, kLabel2 + 3, 30, 64, onPage(375, 1605, 2040, 255), onPage(2520, 1550, 4575, 270), false},
    {kText2 + 4, kLabel2 + 4, 31, 36, onPage(375, 1995, 2160, 255), onPage(2520, 1950, 3375, 270), true},
    {kText2 + 5, kLabel2 + 5, 32, 36, onPage(375, 2400, 2040, 255), onPage(2520, 2350, 3375, 270), true},
};

plat::ui::DialogTemplate entryTemplate() {
  plat::ui::DialogTemplate t{{"", 7530 / 22, 4530 / 26}, {}};
  t.items.push_back({Ctl::TabControl, kTab, "", twipUnits(120, 120, 7335, 360)});
  for (const Box& b : kBoxes) t.items.push_back({Ctl::LText, b.label, "", b.label_rect});
  t.items.push_back({Ctl::LText, kLabel1 + 4, "", onPage(120 + 240, 1680 + 280, 2055, 255)});
  for (int i = 0; i < 4; ++i)
    t.items.push_back({Ctl::AutoRadioButton, kOption1 + i, "", onPage(120 + 2400, 1680 + 240 + 360 * i, 4215, 255),
                       i == 0 ? plat::ui::ws::Group | plat::ui::ws::TabStop : 0u});
  t.items.push_back({Ctl::LText, kLabel2 + 7, "", onPage(360, 2805, 1335, 255)});
  t.items.push_back({Ctl::ComboBox, kCombo1, "", onPage(2520, 2760, 1815, 300), plat::ui::cbs::DropDownList | plat::ui::ws::TabStop});
  t.items.push_back({Ctl::PushButton, plat::ui::IDOK, "", twipUnits(4320, 4080, 1455, 375), plat::ui::ws::TabStop});
  t.items.push_back({Ctl::PushButton, plat::ui::IDCANCEL, "", twipUnits(5880, 4080, 1455, 375), plat::ui::ws::TabStop});
  return t;
}

}  // namespace

EntryEditor::EntryEditor(PhonebookState& state, const Labels& labels, QWidget* parent)
    : Dialog(entryTemplate(), parent), state_(state), labels_(labels) {
  setWindowTitle(QString::fromStdString(labels_.get(37)));
  const unsigned codePage = dispatcher::codePageOfCountry(state_.countryCode);
  int dial = 0;
  for (size_t i = 0; i < 10; ++i) {
    const Box& b = kBoxes[i];
    auto* box = addItem({Ctl::Custom, b.id, "", b.box_rect, plat::ui::ws::TabStop}, new dispatcher::EntryBox(codePage));
    // The byte limit alone: a character-count limit would cut a paste
    // that the byte limit refuses as a whole.
    box->setByteLimit(static_cast<size_t>(b.maxLength));
    boxes_[i] = box;
    // The filter works on the box the user is in; the trim at OK is not filtered.
    if (b.dial) box->guardDialText(&guards_[dial++], [this, box] { return loading_ || focusWidget() != box; });
    box->onChange = [this] {
      if (!loading_) changed_ = true;
    };
    box->onEnter = [this, id = b.id] { moveFocus(id); };
  }
  auto* tabs = GetDlgItem<QTabBar>(kTab);
  tabs->addTab(QString::fromStdString(labels_.get(20)));
  tabs->addTab(QString::fromStdString(labels_.get(21)));
  QObject::connect(tabs, &QTabBar::currentChanged, this, [this](int page) { showPage(page); });
  for (int i = 0; i < 4; ++i)
    onClicked(kOption1 + i, [this] {
      if (!loading_) changed_ = true;
    });
  onCommand(kCombo1, plat::ui::cbn::SelChange, [this] {
    if (!loading_) changed_ = true;
  });
}

bool EntryEditor::OnInitDialog() {
  // HideKanaControls: the reading and the honorific belong to the Japanese book.
  const bool kana = state_.countryCode == 81;
  for (int id : {kText1 + 1, kLabel1 + 1, kCombo1, kLabel2 + 7}) ShowDlgItem(id, kana);
  for (int id : {kText1 + 3, kLabel1 + 2}) ShowDlgItem(id, false);  // the extension fax is kept, never shown
  // InitEntry: the honorifics, then the entry or empty boxes.
  std::vector<std::string> honorifics;
  if (!readHonorifics(state_.databasePath, honorifics)) {
    honorifics.clear();
    plat::ui::messageBox(this, labels_.get(110) + "\r\n" + labels_.get(113), "ERROR", mb::Ok | mb::IconWarning);
  }
  AddString(kCombo1, "");
  for (const std::string& h : honorifics) AddString(kCombo1, h);
  EntryFields f;
  f.faxcheck = 0;
  if (state_.editEntryId != 0) {
    switch (loadEntry(state_.databasePath, state_.editEntryId, f)) {
      case EntryRead::Ok: break;
      case EntryRead::Gone:
      case EntryRead::Missing:
        f = EntryFields{};
        plat::ui::messageBox(this, labels_.databaseText(), "ERROR", mb::Ok | mb::IconWarning);
        break;
    }
  }
  setFields(f);
  // SetCaptions.
  for (const Box& b : kBoxes) SetDlgItemText(b.label, labels_.get(b.titleLabel) + labels_.get(100));
  SetDlgItemText(kLabel1 + 4, labels_.get(25) + labels_.get(100));
  SetDlgItemText(kLabel2 + 7, labels_.get(34) + labels_.get(100));
  for (int i = 0; i < 4; ++i) SetDlgItemText(kOption1 + i, labels_.get(38 + i));
  SetDlgItemText(plat::ui::IDOK, labels_.get(35));
  SetDlgItemText(plat::ui::IDCANCEL, labels_.get(36));
  showPage(0);
  // The user types the name first; the boxes come after the template's
  // items in the focus chain, so the form would give the tab bar the focus.
  GotoDlgCtrl(boxes_[0]);
  loading_ = false;  // what follows is the user's
  return true;
}

void EntryEditor::setFields(const EntryFields& f) {
  const std::string* texts[10] = {&f.name,    &f.kana,  &f.fax,     &f.extensionFax, &f.company,
                                  &f.department, &f.title, &f.address, &f.telephone,   &f.extension};
  for (size_t i = 0; i < 10; ++i) boxes_[i]->setText(QString::fromStdString(*texts[i]));
  for (int i = 0; i < 4; ++i) CheckDlgButton(kOption1 + i, f.faxcheck == i ? 1 : 0);
  if (f.honorific.empty()) {
    SetCurSel(kCombo1, 0);
  } else {
    int at = -1;
    for (int i = 1; i < GetCount(kCombo1) && at < 0; ++i)
      if (GetItemText(kCombo1, i) == f.honorific) at = i;
    if (at < 0) at = AddString(kCombo1, f.honorific);  // not among the honorifics: shown as stored and kept
    SetCurSel(kCombo1, at);
  }
}

EntryFields EntryEditor::fields() const {
  EntryFields f;
  std::string* texts[10] = {&f.name,    &f.kana,  &f.fax,     &f.extensionFax, &f.company,
                            &f.department, &f.title, &f.address, &f.telephone,   &f.extension};
  for (size_t i = 0; i < 10; ++i) *texts[i] = boxes_[i]->text().toStdString();
  const int chosen = GetCurSel(kCombo1);
  f.honorific = chosen > 0 ? GetItemText(kCombo1, chosen) : std::string();
  for (int i = 0; i < 4 && !f.faxcheck; ++i)
    if (IsDlgButtonChecked(kOption1 + i)) f.faxcheck = i;
  return f;
}

void EntryEditor::showPage(int page) {
  auto* tabs = GetDlgItem<QTabBar>(kTab);
  if (tabs->currentIndex() != page) tabs->setCurrentIndex(page);  // comes back here through currentChanged
  const bool kana = state_.countryCode == 81;
  auto show = [&](int id, bool on, bool allowed = true) {
    ShowDlgItem(id, on && allowed);
    EnableDlgItem(id, on);
  };
  for (int i = 0; i < 4; ++i) {
    show(kBoxes[i].id, page == 0, i != 3 && (i != 1 || kana));
    show(kBoxes[i].label, page == 0, i != 3 && (i != 1 || kana));
    show(kOption1 + i, page == 0);
  }
  show(kLabel1 + 4, page == 0);
  for (int i = 4; i < 10; ++i) {
    show(kBoxes[i].id, page == 1);
    show(kBoxes[i].label, page == 1);
  }
  show(kCombo1, page == 1, kana);
  show(kLabel2 + 7, page == 1, kana);
}

void EntryEditor::moveFocus(int fromId) {
  const bool kana = state_.countryCode == 81;
  int to = 0;
  if (fromId == kText1 + 0) to = kana ? kText1 + 1 : kText1 + 2;
  else if (fromId == kText1 + 1) to = kText1 + 2;
  else if (fromId == kText1 + 2) to = kText1 + 0;
  else if (fromId >= kText2 && fromId < kText2 + 5) to = fromId + 1;
  else if (fromId == kText2 + 5) to = kana ? kCombo1 : kText2;
  if (to != 0) GetDlgItem(to)->setFocus();
}

void EntryEditor::warn(int label, unsigned icon) {
  plat::ui::messageBox(this, labels_.get(label), labels_.get(118), mb::Ok | icon);
}

bool EntryEditor::checkDialNumbers() {
  for (int i : {2, 8, 9}) {
    if (dispatcher::isDialString(boxes_[i]->text().toStdString())) continue;
    showPage(i == 2 ? 0 : 1);
    boxes_[i]->setFocus();
    warn(128);
    return false;
  }
  return true;
}

bool EntryEditor::checkRequiredFields(const EntryFields& f) {
  if (f.name.empty() || (f.fax.empty() && f.extensionFax.empty())) {
    warn(119);
    return false;
  }
  if (state_.countryCode != 81) return true;
  switch (checkKana(f.kana)) {
    case KanaCheck::Ok: return true;
    case KanaCheck::Empty:
      return plat::ui::messageBox(this, labels_.get(120) + "\r\n" + labels_.get(121), labels_.get(118),
                                  mb::OkCancel | mb::IconInformation) == plat::ui::id::Ok;
    case KanaCheck::BadFirst: warn(122); return false;
    case KanaCheck::BadLater: warn(123); return false;
  }
  return false;
}

void EntryEditor::OnOK() {
  if (!changed_) {
    EndDialog(plat::ui::IDOK);  // nothing changed: nothing is written
    return;
  }
  for (dispatcher::EntryBox* box : boxes_) {
    const std::string t = box->text().toStdString();
    const std::string_view cut = plat::text::trim(t);
    if (cut.size() != t.size()) box->setText(QString::fromStdString(std::string(cut)));
  }
  if (!checkDialNumbers()) return;
  const EntryFields f = fields();
  if (!checkRequiredFields(f)) return;
  const bool adding = state_.editEntryId == 0;
  switch (storeEntry(state_.databasePath, state_.countryCode, state_.editEntryId, f, adding ? state_.openGroupId : 0)) {
    case EntryStore::Stored: EndDialog(plat::ui::IDOK); return;
    case EntryStore::Missing:
    case EntryStore::Full:
      plat::ui::messageBox(this, labels_.get(110) + "\r\n" + labels_.get(adding ? 112 : 111), "ERROR",
                           mb::Ok | mb::IconWarning);
      return;
    case EntryStore::Gone:  // removed by another program meanwhile: nothing is inserted in its place
      plat::ui::messageBox(this, labels_.get(140), "ERROR", mb::Ok | mb::IconWarning);
      return;
    case EntryStore::Refused:  // held by another program past the busy wait, a full disk: the texts stay
      plat::ui::messageBox(this, labels_.databaseText(137), "ERROR", mb::Ok | mb::IconWarning);
      return;
  }
}

}  // namespace phonebook
