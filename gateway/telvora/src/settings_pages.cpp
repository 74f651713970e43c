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

namespace {

const plat::ui::DialogTemplate& OptionsTemplate() {
  using namespace plat::ui;
  static const DialogTemplate t{{"User", 281, 217},
                                {
                                    {Ctl::GroupBox, IDC_STATIC, "Locality", {5, 6, 271, 51}},
                                    {Ctl::LText,
                                     IDC_STATIC,
                                     "Use the Information button to specify your Country Code and Area Code.",
                                     {11, 19, 259, 12}},
                                    {Ctl::PushButton, 1099, "&Information...", {11, 35, 59, 15}},
                                    {Ctl::GroupBox, IDC_STATIC, "Send Options", {5, 63, 271, 46}},
                                    {Ctl::AutoCheckBox, 1124, "&Load Default E-mail Client", {11, 77, 162, 11}},
                                    {Ctl::AutoCheckBox, 1159, "&Show Full E-mail Address", {11, 91, 162, 12}},
                                }};
  return t;
}

}  // namespace

Options::Options(ClientState& state, QWidget* parent) : PropertyPage(OptionsTemplate(), parent), state_(state) {
  onClicked(1099, [this] {
    CUserInfoDlg dlg(this);
    dlg.DoModal();
  });
  for (int id : {1124, 1159}) onClicked(id, [this] { StoreOptions(); });
}

void Options::onInitDialog() {
  int show = 0, resolved = 0;
  if (ReadSendOptions(show, resolved)) {
    GetDlgItem<QCheckBox>(1124)->setChecked(show != 0);
    GetDlgItem<QCheckBox>(1159)->setChecked(resolved != 0);
  }
}

void Options::StoreOptions() {
  WriteNumber(state_.key, value::kShowEmailClient, GetDlgItem<QCheckBox>(1124)->isChecked() ? 1 : 0);
  WriteNumber(state_.key, value::kSendResolved, GetDlgItem<QCheckBox>(1159)->isChecked() ? 1 : 0);
}

// --- FaxGateway --------------------------------------------------------------

namespace {

const plat::ui::DialogTemplate& FaxGatewayTemplate() {
  using namespace plat::ui;
  static const DialogTemplate t{{"Fax Gateway", 281, 217},
                                {
                                    {Ctl::LText, 1105, "Server", {5, 7, 33, 11}},
                                    {Ctl::EditText, 1047, "", {41, 6, 162, 12}},
                                    {Ctl::PushButton, 1048, "Browse...", {208, 5, 43, 14}},
                                    {Ctl::AutoRadioButton, 1046, "Gateway Database", {5, 24, 87, 11}},
                                    {Ctl::AutoCheckBox, 1120, " Offline ", {97, 24, 54, 11}},
                                    {Ctl::EditText, 1103, "", {16, 39, 187, 12}},
                                    {Ctl::PushButton, 1104, "Browse...", {208, 38, 43, 14}},
                                    {Ctl::AutoRadioButton, 1049, "Default Gateway Information", {5, 58, 136, 12}},
                                    {Ctl::LText, 1016, "Name", {16, 76, 60, 10}},
                                    {Ctl::EditText, 1017, "", {78, 74, 81, 13}},
                                    {Ctl::LText, 1019, "Relay Password", {16, 92, 60, 10}},
                                    {Ctl::EditText, 1021, "", {78, 90, 81, 13}, es::Password},
                                    {Ctl::LText, 1023, "SMTP Host Domain", {16, 108, 60, 10}},
                                    {Ctl::EditText, 1025, "", {78, 106, 173, 13}},
                                    {Ctl::LText, 1026, "Country", {16, 124, 60, 10}},
                                    {Ctl::Custom, 1027, "", {78, 122, 33, 13}, 0, makeControl<CEditNum>},
                                    {Ctl::LText, 1028, "Area Code", {116, 124, 38, 10}},
                                    {Ctl::Custom, 1030, "", {157, 122, 32, 13}, 0, makeControl<CEditNum>},
                                    {Ctl::LText, 1032, "Number", {16, 140, 60, 10}},
                                    {Ctl::Custom, 1033, "", {78, 138, 111, 13}, 0, makeControl<CEditNum>},
                                    {Ctl::GroupBox, 1038, "Dial Out", {11, 155, 184, 32}},
                                    {Ctl::LText, 1034, "Local", {16, 171, 22, 10}},
                                    {Ctl::Custom, 1035, "", {41, 169, 48, 13}, 0, makeControl<CEditNum>},
                                    {Ctl::LText, 1036, "Long Distance", {95, 171, 48, 10}},
                                    {Ctl::Custom, 1037, "", {143, 169, 49, 13}, 0, makeControl<CEditNum>},
                                    {Ctl::PushButton, 1055, "Access Codes", {203, 137, 65, 14}},
                                    {Ctl::PushButton, 1053, "PIN Codes", {203, 154, 65, 14}},
                                    {Ctl::PushButton, 1057, "Save...", {203, 171, 65, 14}, ws::Hidden},
                                    {Ctl::PushButton, 1058, "Clear", {203, 189, 65, 13}},
                                }};
  return t;
}

}  // namespace

FaxGateway::FaxGateway(ClientState& state, QWidget* parent)
    : PropertyPage(FaxGatewayTemplate(), parent), state_(state) {
  const std::pair<int, int> limits[] = {{1047, 255}, {1103, 255}, {1017, 20}, {1021, 19}, {1025, 50},
                                        {1027, 19},  {1030, 19},  {1033, 23}, {1035, 20}, {1037, 20}};
  for (const auto& [id, limit] : limits) LimitText(id, limit);
  onClicked(1048, [this] { OnBrowseServer(); });
  onClicked(1104, [this] { OnBrowseDatabase(); });
  onClicked(1055, [this] { OnAccessCodes(); });
  onClicked(1053, [this] { OnPinCodes(); });
  onClicked(1058, [this] { OnClear(); });
  onClicked(1046, [this] { OnDatabaseRadio(); });
  onClicked(1049, [this] { OnDefaultRadio(); });
  onClicked(1120, [this] { OnOfflineClicked(); });
}

std::string FaxGateway::FieldText(int id) const {
  auto* e = GetDlgItem<QLineEdit>(id);
  return e ? e->text().toStdString() : std::string();
}

void FaxGateway::SetFieldText(int id, const std::string& text) {
  if (auto* e = GetDlgItem<QLineEdit>(id)) e->setText(QString::fromStdString(text));
}

void FaxGateway::EnableGatewayControls(bool useDatabase) {
  for (int id : kDatabaseControls) EnableDlgItem(id, useDatabase);
  for (int id : kDefaultControls) EnableDlgItem(id, !useDatabase);
  // A long-distance access code keeps the dial-out prefix off.
  std::string code;
  if (!useDatabase && ReadText(state_.key, value::kLongDistCode, 21, code) && !code.empty()) EnableDlgItem(1037, false);
}

void FaxGateway::EnableServerControls(bool enable) {
  for (int id : kServerControls) EnableDlgItem(id, enable);
}

void FaxGateway::onInitDialog() {
  dynamic_cast<CEditNum*>(GetDlgItem(1027))->AllowDigitOnly(true);
  dynamic_cast<CEditNum*>(GetDlgItem(1030))->AllowDigitOnly(true);
  dynamic_cast<CEditNum*>(GetDlgItem(1033))->SetMask("-*#wWtT");
  dynamic_cast<CEditNum*>(GetDlgItem(1035))->SetMask("-*#");
  dynamic_cast<CEditNum*>(GetDlgItem(1037))->SetMask("-*#");
  cancelling_ = false;
  GetDlgItem<QRadioButton>(1046)->setChecked(true);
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
    GetDlgItem<QCheckBox>(1120)->setChecked(true);
    EnableServerControls(false);
  } else if (use == kUseDefaultGateway) {
    GetDlgItem<QRadioButton>(1049)->setChecked(true);
    GetDlgItem<QRadioButton>(1046)->setChecked(false);
    EnableGatewayControls(false);
    EnableServerControls(false);
  }
  std::string code;
  if (ReadText(state_.key, value::kLongDistCode, 21, code) && !code.empty()) {
    SetFieldText(1037, "");
    EnableDlgItem(1037, false);
  }
}

bool FaxGateway::OnKillActive() {
  if (!initialised()) return true;
  WriteText(state_.key, value::kServer, FieldText(1047));
  WriteText(state_.key, value::kDatabase, FieldText(1103));
  for (const DefaultField& f : kDefaultFields) WriteText(state_.key, f.name, FieldText(f.edit));
  uint32_t use = kUseDefaultGateway;
  if (GetDlgItem<QRadioButton>(1046)->isChecked()) {
    use = GetDlgItem<QCheckBox>(1120)->isChecked() ? kUseDatabaseOffline : kUseDatabaseOnline;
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
  EnableServerControls(!GetDlgItem<QCheckBox>(1120)->isChecked());
}

void FaxGateway::OnOfflineClicked() {
  if (GetDlgItem<QCheckBox>(1120)->isChecked()) {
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
  const bool offline = GetDlgItem<QCheckBox>(1120)->isChecked();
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
  EnableDlgItem(1037, dlg.m_strLongDistance.empty());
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
