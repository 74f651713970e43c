// The User and Fax Gateway pages.
#include <telvora/Dialogs.h>
#include <telvora/Pages.h>
#include <telvora/Settings.h>

#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>
#include <vornmfcx/EditNum.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace telvora {

namespace box = plat::ui;

namespace {

constexpr const char* kPageCaption = "Telvora";
constexpr const char* kOfflineRemote =
    "Remote database not accessible in off-line mode.\nPlease select a local database";
constexpr const char* kNotUnc =
    "The path for the Gateway Database selected is not in UNC format\nPlease use the Browse button to select a new "
    "Gateway Database\nThe Server may fail to open the database file without a UNC path";
constexpr const char* kStartAtNetwork =
    "Please start your selection with Network Neighborhood.\n\nClick on the back arrow until you see Network "
    "Neighborhood\nor click on the pulldown menu and select Network Neighborhood";

// The default gateway's fields: edit, value, read buffer, text limit.
struct DefaultField {
  int edit;
  const char* name;
  size_t buffer;
  int limit;
};
constexpr DefaultField kDefaultFields[] = {
    {1017, value::kDefName, 21, 20},    {1021, value::kDefPassword, 21, 19},   {1025, value::kDefDomain, 51, 50},
    {1027, value::kDefCountry, 20, 19}, {1030, value::kDefArea, 20, 19},       {1033, value::kDefNumber, 24, 23},
    {1035, value::kDefLocalDial, 21, 20}, {1037, value::kDefDistanceDial, 21, 20},
};
constexpr int kDatabaseControls[] = {1103, 1104, 1120};
constexpr int kServerControls[] = {1105, 1047, 1048};
constexpr int kDefaultControls[] = {1016, 1017, 1019, 1021, 1023, 1025, 1026, 1027, 1028, 1030, 1032, 1033,
                                    1034, 1035, 1036, 1037, 1038, 1053, 1055, 1057, 1058};

}  // namespace

// --- Options -----------------------------------------------------------------

Options::Options(ClientState& state, QWidget* parent) : PropertyPage("User", parent), state_(state) {
  setFixedSize(520, 380);
  auto* locality = new QGroupBox("Locality", this);
  locality->setGeometry(10, 10, 500, 90);
  auto* hint = new QLabel("Use the Information button to specify your Country Code and Area Code.", locality);
  hint->setGeometry(10, 24, 480, 20);
  auto* info = new QPushButton("&Information...", locality);
  info->setGeometry(10, 52, 110, 26);
  addControl(1099, info);
  connect(info, &QPushButton::clicked, this, [this] {
    CUserInfoDlg dlg(this);
    dlg.DoModal();
  });
  auto* options = new QGroupBox("Send Options", this);
  options->setGeometry(10, 110, 500, 80);
  auto* client = new QCheckBox("&Load Default E-mail Client", options);
  client->setGeometry(10, 24, 300, 20);
  addControl(1124, client);
  auto* full = new QCheckBox("&Show Full E-mail Address", options);
  full->setGeometry(10, 50, 300, 20);
  addControl(1159, full);
  for (QCheckBox* c : {client, full}) connect(c, &QCheckBox::clicked, this, [this] { StoreOptions(); });
}

void Options::onInitDialog() {
  int show = 0, resolved = 0;
  if (ReadSendOptions(show, resolved)) {
    controlAs<QCheckBox>(1124)->setChecked(show != 0);
    controlAs<QCheckBox>(1159)->setChecked(resolved != 0);
  }
}

void Options::StoreOptions() {
  WriteNumber(state_.key, value::kShowEmailClient, controlAs<QCheckBox>(1124)->isChecked() ? 1 : 0);
  WriteNumber(state_.key, value::kSendResolved, controlAs<QCheckBox>(1159)->isChecked() ? 1 : 0);
}

// --- FaxGateway --------------------------------------------------------------

FaxGateway::FaxGateway(ClientState& state, QWidget* parent) : PropertyPage("Fax Gateway", parent), state_(state) {
  setFixedSize(520, 380);
  auto label = [this](int id, const char* text, int x, int y, int w) {
    auto* l = new QLabel(text, this);
    l->setGeometry(x, y + 3, w, 18);
    if (id) addControl(id, l);
  };
  auto edit = [this](int id, int x, int y, int w, int limit) {
    auto* e = new QLineEdit(this);
    e->setGeometry(x, y, w, 22);
    e->setMaxLength(limit);
    addControl(id, e);
    return e;
  };
  auto numeric = [this](int id, int x, int y, int w, int limit) {
    auto* e = new CEditNum(limit, this);
    e->setGeometry(x, y, w, 22);
    e->setMaxLength(limit);
    addControl(id, e);
  };
  auto button = [this](int id, const char* text, int x, int y, int w, auto handler) {
    auto* b = new QPushButton(text, this);
    b->setGeometry(x, y, w, 24);
    addControl(id, b);
    connect(b, &QPushButton::clicked, this, handler);
    return b;
  };
  label(1105, "Server", 10, 10, 60);
  edit(1047, 75, 10, 300, 255);
  button(1048, "Browse...", 385, 9, 80, [this] { OnBrowseServer(); });
  auto* db = new QRadioButton("Gateway Database", this);
  db->setGeometry(10, 42, 160, 20);
  addControl(1046, db);
  auto* offline = new QCheckBox(" Offline ", this);
  offline->setGeometry(180, 42, 100, 20);
  addControl(1120, offline);
  edit(1103, 30, 68, 345, 255);
  button(1104, "Browse...", 385, 67, 80, [this] { OnBrowseDatabase(); });
  auto* def = new QRadioButton("Default Gateway Information", this);
  def->setGeometry(10, 102, 250, 20);
  addControl(1049, def);
  label(1016, "Name", 30, 130, 110);
  edit(1017, 145, 130, 150, 20);
  label(1019, "Relay Password", 30, 158, 110);
  edit(1021, 145, 158, 150, 19)->setEchoMode(QLineEdit::Password);
  label(1023, "SMTP Host Domain", 30, 186, 110);
  edit(1025, 145, 186, 320, 50);
  label(1026, "Country", 30, 214, 110);
  numeric(1027, 145, 214, 60, 19);
  label(1028, "Area Code", 215, 214, 70);
  numeric(1030, 290, 214, 60, 19);
  label(1032, "Number", 30, 242, 110);
  numeric(1033, 145, 242, 205, 23);
  auto* dialOut = new QGroupBox("Dial Out", this);
  dialOut->setGeometry(20, 272, 340, 56);
  addControl(1038, dialOut);
  label(1034, "Local", 30, 296, 40);
  numeric(1035, 75, 296, 90, 20);
  label(1036, "Long Distance", 175, 296, 90);
  numeric(1037, 265, 296, 90, 20);
  button(1055, "Access Codes", 375, 240, 120, [this] { OnAccessCodes(); });
  button(1053, "PIN Codes", 375, 270, 120, [this] { OnPinCodes(); });
  button(1057, "Save...", 375, 300, 120, [] {})->hide();
  button(1058, "Clear", 375, 330, 120, [this] { OnClear(); });
  connect(db, &QRadioButton::clicked, this, [this] { OnDatabaseRadio(); });
  connect(def, &QRadioButton::clicked, this, [this] { OnDefaultRadio(); });
  connect(offline, &QCheckBox::clicked, this, [this] { OnOfflineClicked(); });
}

std::string FaxGateway::FieldText(int id) const {
  auto* e = controlAs<QLineEdit>(id);
  return e ? e->text().toStdString() : std::string();
}

void FaxGateway::SetFieldText(int id, const std::string& text) {
  if (auto* e = controlAs<QLineEdit>(id)) e->setText(QString::fromStdString(text));
}

void FaxGateway::EnableGatewayControls(bool useDatabase) {
  for (int id : kDatabaseControls) enableControl(id, useDatabase);
  for (int id : kDefaultControls) enableControl(id, !useDatabase);
  // A long-distance access code keeps the dial-out prefix off.
  std::string code;
  if (!useDatabase && ReadText(state_.key, value::kLongDistCode, 21, code) && !code.empty()) enableControl(1037, false);
}

void FaxGateway::EnableServerControls(bool enable) {
  for (int id : kServerControls) enableControl(id, enable);
}

void FaxGateway::onInitDialog() {
  dynamic_cast<CEditNum*>(control(1027))->AllowDigitOnly(true);
  dynamic_cast<CEditNum*>(control(1030))->AllowDigitOnly(true);
  dynamic_cast<CEditNum*>(control(1033))->SetMask("-*#wWtT");
  dynamic_cast<CEditNum*>(control(1035))->SetMask("-*#");
  dynamic_cast<CEditNum*>(control(1037))->SetMask("-*#");
  cancelling_ = false;
  controlAs<QRadioButton>(1046)->setChecked(true);
  EnableGatewayControls(true);
  std::string text;
  if (ReadText(state_.key, value::kServer, 260, text)) SetFieldText(1047, text);
  if (ReadText(state_.key, value::kDatabase, 260, text)) SetFieldText(1103, text);
  for (const DefaultField& f : kDefaultFields) {
    if (ReadText(state_.key, f.name, f.buffer, text) && static_cast<int>(FieldLength(text)) <= f.limit) {
      SetFieldText(f.edit, text);
    }
  }
  uint32_t use = kUseDatabaseOnline;
  ReadNumber(state_.key, value::kUseDatabase, use);
  if (use == kUseDatabaseOffline) {
    controlAs<QCheckBox>(1120)->setChecked(true);
    EnableServerControls(false);
  } else if (use == kUseDefaultGateway) {
    controlAs<QRadioButton>(1049)->setChecked(true);
    controlAs<QRadioButton>(1046)->setChecked(false);
    EnableGatewayControls(false);
    EnableServerControls(false);
  }
  std::string code;
  if (ReadText(state_.key, value::kLongDistCode, 21, code) && !code.empty()) {
    SetFieldText(1037, "");
    enableControl(1037, false);
  }
}

bool FaxGateway::OnKillActive() {
  if (!initialised()) return true;
  WriteText(state_.key, value::kServer, FieldText(1047));
  WriteText(state_.key, value::kDatabase, FieldText(1103));
  for (const DefaultField& f : kDefaultFields) WriteText(state_.key, f.name, FieldText(f.edit));
  uint32_t use = kUseDefaultGateway;
  if (controlAs<QRadioButton>(1046)->isChecked()) {
    use = controlAs<QCheckBox>(1120)->isChecked() ? kUseDatabaseOffline : kUseDatabaseOnline;
  }
  WriteNumber(state_.key, value::kUseDatabase, use);
  return true;
}

void FaxGateway::onCancel() {
  cancelling_ = true;
  OnKillActive();
}

void FaxGateway::hideEvent(QHideEvent* e) {
  // Leaving the page for another tab stores its fields.
  if (!e->spontaneous()) OnKillActive();
  PropertyPage::hideEvent(e);
}

void FaxGateway::OnDefaultRadio() {
  EnableGatewayControls(false);
  EnableServerControls(false);
}

void FaxGateway::OnDatabaseRadio() {
  EnableGatewayControls(true);
  EnableServerControls(!controlAs<QCheckBox>(1120)->isChecked());
}

void FaxGateway::OnOfflineClicked() {
  if (controlAs<QCheckBox>(1120)->isChecked()) {
    EnableServerControls(false);
    std::string path = FieldText(1103);
    if (path.size() > 259) path.resize(259);
    std::string bak = path;
    bak.resize(260, '\0');
    WriteTextBytes(state_.key, value::kDatabaseBak, bak);
    if (IsUncPath(path)) {
      box::messageBox(this, kOfflineRemote, kPageCaption, box::mb::Ok);
      SetFieldText(1103, "");
    }
    return;
  }
  std::string bak;
  if (ReadText(state_.key, value::kDatabaseBak, 261, bak)) SetFieldText(1103, bak);
  EnableServerControls(true);
  const std::string path = FieldText(1103);
  if (!path.empty() && !IsUncPath(path)) {
    box::messageBox(this, kNotUnc, kPageCaption, box::mb::Ok);
    SetFieldText(1103, "");
  }
}

void FaxGateway::OnBrowseServer() {
  const auto chosen = plat::ui::folderName(this, "Select Gateway Server Below", "");
  if (!chosen || chosen->empty()) return;
  std::string name = *chosen;
  while (name.size() > 1 && (name.back() == '\\' || name.back() == '/')) name.pop_back();
  const size_t cut = name.find_last_of("\\/");
  SetFieldText(1047, cut == std::string::npos ? name : name.substr(cut + 1));
}

void FaxGateway::OnBrowseDatabase() {
  plat::ui::FileDialog d;
  d.caption = "Select Gateway Database";
  d.filter = "Gateway Files (*.gwd)|*.gwd|All Files (*.*)|*.*||";
  d.defaultExtension = "gwd";
  const bool offline = controlAs<QCheckBox>(1120)->isChecked();
  while (true) {
    const auto chosen = plat::ui::openFileName(this, d);
    if (!chosen) return;
    if (offline) {
      if (IsUncPath(*chosen)) box::messageBox(this, kOfflineRemote, kPageCaption, box::mb::Ok);
      else SetFieldText(1103, *chosen);
      return;
    }
    if (IsUncPath(*chosen)) {
      SetFieldText(1103, *chosen);
      return;
    }
    box::messageBox(this, kStartAtNetwork, kPageCaption, box::mb::Ok);
  }
}

void FaxGateway::OnAccessCodes() {
  CAccessCodesDlg dlg(FieldText(1037), this);
  if (dlg.DoModal() != plat::ui::IDOK) return;
  if (!dlg.m_strLongDistance.empty()) {
    SetFieldText(1037, "");
    WriteTextBytes(state_.key, value::kDefDistanceDial, "");
  }
  enableControl(1037, dlg.m_strLongDistance.empty());
}

void FaxGateway::OnPinCodes() {
  CPinCodeDlg dlg(this);
  dlg.DoModal();
}

void FaxGateway::OnClear() {
  for (const DefaultField& f : kDefaultFields) SetFieldText(f.edit, "");
  ClearDefaultGatewayValues(state_.key);
}

}  // namespace telvora
