// The database dialogs.
#include <gatedesk/DatabaseDialogs.h>

#include <plat/process.h>
#include <plat/registry.h>
#include <plat/ui/computer_browser.h>
#include <plat/ui/dialogs.h>

#include <QCheckBox>

#include <cctype>
#include <functional>
#include <optional>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "manager_box.h"

namespace gatedesk {

namespace reg = plat::registry;

namespace {

constexpr const char* kServerPathMessage =
    "Please name the database as the server finds it, such as C:\\gw\\gateway.gwd, or choose it with Browse.";
// The server of this machine, which a new database is made on first.
constexpr const char* kThisMachine = "localhost";
constexpr const char* kOfflineRemoteMessage =
    "Remote database not accessible in offline mode.\nPlease select a local database.";
constexpr const char* kDatabaseFilter = "Gateway Files (*.gwd)|*.gwd|All Files (*.*)|*.*||";
constexpr size_t kHostNameMax = 35;

std::string thisComputer() {
  std::string name = plat::process::computerName();
  return name.substr(0, kHostNameMax);
}

QCheckBox* offlineBox(plat::ui::Dialog* d, const plat::ui::DlgRect& r) {
  return d->addItem({plat::ui::Ctl::Custom, IDC_WORK_OFFLINE, "", r}, new QCheckBox("Work &Offline"));
}

bool isNetworkName(const std::string& name) { return name.size() >= 2 && name[0] == '\\' && name[1] == '\\'; }

// Asks for a database file: offline a local one through the file dialog
// (until it is not a network path), online one that the server in `server`
// lists or a new name in its folders; nothing when cancelled.  `readFields`
// runs before each question, `showFields` after a refusal that keeps the
// fields.
std::optional<std::string> askDatabaseFile(QWidget* parent, bool create, const std::function<bool()>& readFields,
                                           const std::function<void()>& showFields,
                                           const std::function<std::string()>& server) {
  for (;;) {
    const bool offline = readFields();
    if (!offline) {
      const std::string host = server();
      if (host.empty()) {
        ManagerBox(parent, "Please name the server machine first.");
        return std::nullopt;
      }
      std::vector<std::string> names;
      if (!ListServerDatabases(host, names, parent)) return std::nullopt;
      CServerDatabasesDlg d(host, create, names, parent);
      if (d.DoModal() != plat::ui::IDOK) return std::nullopt;
      return d.m_path;
    }
    plat::ui::FileDialog d;
    d.caption = create ? "Create Gateway Database" : "Open Gateway Database";
    d.defaultExtension = "gwd";
    d.filter = kDatabaseFilter;
    std::optional<std::string> path = create ? plat::ui::saveFileName(parent, d) : plat::ui::openFileName(parent, d);
    if (!path) return std::nullopt;
    if (isNetworkName(*path)) {
      ManagerBox(parent, kOfflineRemoteMessage);
      showFields();
      continue;
    }
    return path;
  }
}

}  // namespace

bool IsNetworkPath(const std::string& name) { return isNetworkName(name); }

bool IsServerPath(const std::string& name) {
  const bool drive = name.size() >= 3 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' &&
                     (name[2] == '\\' || name[2] == '/');
  return drive || isNetworkName(name) || (!name.empty() && name[0] == '/');
}

int BrowseForGatewayServer(std::string& server, QWidget* parent) {
  std::string buffer = server.substr(0, 259);
  std::optional<std::string> chosen = plat::ui::browseForComputer(parent, "Select Gateway Server", buffer);
  if (!chosen) return 0;
  if (!chosen->empty()) server = *chosen;
  return 1;
}

// --- New Database ------------------------------------------------------------

CNewDatabaseDlg::CNewDatabaseDlg(QWidget* parent) : Dialog(parent) {
  setWindowTitle("New Database");
  setDialogSize(227, 143);
  addItem({plat::ui::Ctl::LText, 0, "Server:", {5, 7, 60, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_NEWDB_SERVER, "", {65, 6, 108, 12}});
  LimitText(IDC_NEWDB_SERVER, 50);
  QPushButton* serverBrowse =
      addItem<QPushButton>({plat::ui::Ctl::PushButton, IDC_NEWDB_SERVER_BROWSE, "Browse...", {178, 6, 44, 12}});
  addItem({plat::ui::Ctl::LText, 0, "Database:", {5, 23, 60, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_NEWDB_FILE, "", {65, 22, 108, 12}});
  LimitText(IDC_NEWDB_FILE, 99);
  QPushButton* fileBrowse =
      addItem<QPushButton>({plat::ui::Ctl::PushButton, IDC_NEWDB_FILE_BROWSE, "Browse...", {178, 22, 44, 12}});
  addItem({plat::ui::Ctl::LText, 0, "Log File:", {5, 39, 60, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_NEWDB_LOG, "", {65, 38, 108, 12}});
  LimitText(IDC_NEWDB_LOG, 99);
  addItem({plat::ui::Ctl::LText, 0, "User Name:", {5, 55, 60, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_NEWDB_USER, "", {65, 54, 108, 12}});
  LimitText(IDC_NEWDB_USER, 19);
  addItem({plat::ui::Ctl::LText, 0, "Password:", {5, 71, 60, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_NEWDB_PASSWORD, "", {65, 70, 108, 12}, plat::ui::es::Password});
  LimitText(IDC_NEWDB_PASSWORD, 19);
  addItem({plat::ui::Ctl::LText, 0, "Retype Password:", {5, 87, 60, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_NEWDB_RETYPE, "", {65, 86, 108, 12}, plat::ui::es::Password});
  LimitText(IDC_NEWDB_RETYPE, 19);
  QCheckBox* offline = offlineBox(this, {65, 104, 108, 10});
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {130, 123, 43, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {178, 123, 44, 15}});
  connect(serverBrowse, &QPushButton::clicked, this, [this] { OnBrowseServer(); });
  connect(fileBrowse, &QPushButton::clicked, this, [this] { OnBrowseDatabase(); });
  connect(offline, &QCheckBox::clicked, this, [this] { OnWorkOffline(); });
}

bool CNewDatabaseDlg::OnInitDialog() {
  m_dbName.clear();
  m_logName.clear();
  m_server = kThisMachine;
  showFields();
  return true;
}

void CNewDatabaseDlg::readFields() {
  m_dbName = GetDlgItemText(IDC_NEWDB_FILE);
  m_logName = GetDlgItemText(IDC_NEWDB_LOG);
  m_user = GetDlgItemText(IDC_NEWDB_USER);
  m_password = GetDlgItemText(IDC_NEWDB_PASSWORD);
  m_server = GetDlgItemText(IDC_NEWDB_SERVER);
  m_retype = GetDlgItemText(IDC_NEWDB_RETYPE);
  m_offline = GetDlgItem<QCheckBox>(IDC_WORK_OFFLINE)->isChecked();
}

void CNewDatabaseDlg::showFields() {
  SetDlgItemText(IDC_NEWDB_FILE, m_dbName);
  SetDlgItemText(IDC_NEWDB_LOG, m_logName);
  SetDlgItemText(IDC_NEWDB_USER, m_user);
  SetDlgItemText(IDC_NEWDB_PASSWORD, m_password);
  SetDlgItemText(IDC_NEWDB_SERVER, m_server);
  SetDlgItemText(IDC_NEWDB_RETYPE, m_retype);
  GetDlgItem<QCheckBox>(IDC_WORK_OFFLINE)->setChecked(m_offline);
}

void CNewDatabaseDlg::OnBrowseServer() {
  readFields();
  if (BrowseForGatewayServer(m_server, this)) showFields();
}

void CNewDatabaseDlg::OnBrowseDatabase() {
  std::optional<std::string> path = askDatabaseFile(
      this, true, [this] { return readFields(), m_offline; }, [this] { showFields(); }, [this] { return m_server; });
  if (!path) return;
  m_dbName = *path;
  m_logName = path->substr(0, path->size() >= 4 ? path->size() - 4 : 0) + ".gwl";
  showFields();
}

void CNewDatabaseDlg::OnWorkOffline() {
  readFields();
  if (m_offline) {
    ManagerBox(this, "Only local server & local database are available in offline mode.");
    m_server = thisComputer();
  }
  m_dbName.clear();
  m_logName.clear();
  EnableDlgItem(IDC_NEWDB_SERVER_BROWSE, !m_offline);
  GetDlgItem(IDC_NEWDB_FILE_BROWSE)->setFocus();
  showFields();
}

void CNewDatabaseDlg::OnOK() {
  readFields();
  // A database named by hand has its log beside it.
  if (m_logName.empty() && m_dbName.size() > 4) m_logName = m_dbName.substr(0, m_dbName.size() - 4) + ".gwl";
  struct Check {
    bool failed;
    const char* message;
    int focus;
  };
  const Check checks[] = {
      {m_server.empty(), "Enter the Server directory.", IDC_NEWDB_SERVER_BROWSE},
      {m_user.empty(), "Please enter User Name.", IDC_NEWDB_USER},
      {m_password.empty(), "Please enter Password.", IDC_NEWDB_PASSWORD},
      {m_retype.empty(), "Please retype password.", IDC_NEWDB_RETYPE},
      {m_retype != m_password, "Retyped password is not correct", IDC_NEWDB_RETYPE},
      {m_dbName.empty(), "Enter database file name.", IDC_NEWDB_FILE_BROWSE},
      {!m_offline && !IsServerPath(m_dbName), kServerPathMessage, IDC_NEWDB_FILE},
      {m_logName.empty(), "Enter log file name.", IDC_NEWDB_FILE_BROWSE},
  };
  for (const Check& c : checks) {
    if (!c.failed) continue;
    ManagerBox(this, c.message);
    GotoDlgCtrl(c.focus);
    return;
  }
  EndDialog(plat::ui::IDOK);
}

// --- Open Database -----------------------------------------------------------

COpenDatabaseDlg::COpenDatabaseDlg(QWidget* parent) : Dialog(parent) {
  build();
  reg::Key key;
  if (reg::Key::open(reg::Hive::LocalMachine, kManagerKey, key) != reg::Result::Ok) return;
  key.queryString("ActiveServer", m_server);
  key.queryString("ActiveGatewayDatabase", m_dbName);
  key.queryString("ActiveUser", m_user);
  uint32_t offline = 0;
  if (key.queryDword("ModeOffline", offline) == reg::Result::Ok) m_offline = offline != 0;
}

COpenDatabaseDlg::COpenDatabaseDlg(const HistoryEntry& entry, QWidget* parent) : Dialog(parent) {
  build();
  m_dbName = entry.database;
  m_server = entry.server;
  m_user = entry.owner;
  m_offline = !IsNetworkPath(m_dbName);
}

void COpenDatabaseDlg::build() {
  setWindowTitle("Open Database");
  setDialogSize(227, 114);
  addItem({plat::ui::Ctl::LText, 0, "Server:", {5, 7, 60, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_OPENDB_SERVER, "", {65, 6, 108, 12}});
  LimitText(IDC_OPENDB_SERVER, 49);
  QPushButton* serverBrowse =
      addItem<QPushButton>({plat::ui::Ctl::PushButton, IDC_OPENDB_SERVER_BROWSE, "Browse...", {178, 6, 44, 12}});
  addItem({plat::ui::Ctl::LText, 0, "Database:", {5, 23, 60, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_OPENDB_FILE, "", {65, 22, 108, 12}});
  LimitText(IDC_OPENDB_FILE, 99);
  QPushButton* fileBrowse =
      addItem<QPushButton>({plat::ui::Ctl::PushButton, IDC_OPENDB_FILE_BROWSE, "Browse...", {178, 22, 44, 12}});
  addItem({plat::ui::Ctl::LText, 0, "User Name:", {5, 39, 60, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_OPENDB_USER, "", {65, 38, 108, 12}});
  LimitText(IDC_OPENDB_USER, 19);
  addItem({plat::ui::Ctl::LText, 0, "Password:", {5, 55, 60, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_OPENDB_PASSWORD, "", {65, 54, 108, 12}, plat::ui::es::Password});
  LimitText(IDC_OPENDB_PASSWORD, 19);
  QCheckBox* offline = offlineBox(this, {65, 72, 108, 10});
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {130, 94, 43, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {178, 94, 44, 15}});
  connect(serverBrowse, &QPushButton::clicked, this, [this] { OnBrowseServer(); });
  connect(fileBrowse, &QPushButton::clicked, this, [this] { OnBrowseDatabase(); });
  connect(offline, &QCheckBox::clicked, this, [this] { OnWorkOffline(); });
}

bool COpenDatabaseDlg::OnInitDialog() {
  showFields();
  enableServer();
  return true;
}

void COpenDatabaseDlg::readFields() {
  m_dbName = GetDlgItemText(IDC_OPENDB_FILE);
  m_server = GetDlgItemText(IDC_OPENDB_SERVER);
  m_user = GetDlgItemText(IDC_OPENDB_USER);
  m_password = GetDlgItemText(IDC_OPENDB_PASSWORD);
  m_offline = GetDlgItem<QCheckBox>(IDC_WORK_OFFLINE)->isChecked();
}

void COpenDatabaseDlg::showFields() {
  SetDlgItemText(IDC_OPENDB_FILE, m_dbName);
  SetDlgItemText(IDC_OPENDB_SERVER, m_server);
  SetDlgItemText(IDC_OPENDB_USER, m_user);
  SetDlgItemText(IDC_OPENDB_PASSWORD, m_password);
  GetDlgItem<QCheckBox>(IDC_WORK_OFFLINE)->setChecked(m_offline);
}

void COpenDatabaseDlg::enableServer() {
  EnableDlgItem(IDC_OPENDB_SERVER, !m_offline);
  EnableDlgItem(IDC_OPENDB_SERVER_BROWSE, !m_offline);
}

void COpenDatabaseDlg::OnBrowseServer() {
  readFields();
  if (BrowseForGatewayServer(m_server, this)) showFields();
}

void COpenDatabaseDlg::OnBrowseDatabase() {
  std::optional<std::string> path = askDatabaseFile(
      this, false, [this] { return readFields(), m_offline; }, [this] { showFields(); }, [this] { return m_server; });
  if (!path) return;
  m_dbName = *path;
  showFields();
}

void COpenDatabaseDlg::OnWorkOffline() {
  readFields();
  if (m_offline) {
    ManagerBox(this, "Only local server & local database are available in offline mode.\nPlease select a local "
                     "database.");
    m_server = thisComputer();
    if (IsNetworkPath(m_dbName)) m_dbName.clear();
  }
  enableServer();
  showFields();
  GotoDlgCtrl(IDC_OPENDB_FILE);
}

void COpenDatabaseDlg::OnOK() {
  readFields();
  auto refuse = [this](const char* message, int focus) {
    ManagerBox(this, message);
    GotoDlgCtrl(focus);
  };
  if (m_server.empty()) return refuse("Please select the server machine.", IDC_OPENDB_SERVER);
  if (m_dbName.empty()) return refuse("Please select a database.", IDC_OPENDB_FILE);
  if (m_offline && (m_dbName.size() < 2 || IsNetworkPath(m_dbName)))
    return refuse(kOfflineRemoteMessage, IDC_OPENDB_FILE);
  if (!m_offline && !IsServerPath(m_dbName)) return refuse(kServerPathMessage, IDC_OPENDB_FILE);
  reg::Key key;
  if (reg::Key::create(reg::Hive::LocalMachine, kManagerKey, key) != reg::Result::Ok) {
    ManagerBox(this, "Can not save database information to registry.");
  } else {
    key.setString("ActiveServer", m_server);
    key.setString("ActiveGatewayDatabase", m_dbName);
    key.setString("ActiveUser", m_user);
    key.setDword("ModeOffline", m_offline ? 1 : 0);
  }
  EndDialog(plat::ui::IDOK);
}

// --- Database Information ----------------------------------------------------

CDatabaseInfoDlg::CDatabaseInfoDlg(std::function<int()> recordCount, QWidget* parent)
    : Dialog(parent), recordCount_(std::move(recordCount)) {
  setWindowTitle("Database Information");
  setDialogSize(216, 97);
  addItem({plat::ui::Ctl::LText, 0, "Database:", {5, 7, 54, 11}});
  addItem({plat::ui::Ctl::LText, IDC_INFO_NAME, "", {59, 7, 152, 11}});
  addItem({plat::ui::Ctl::LText, 0, "Owner:", {5, 23, 54, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_INFO_OWNER, "", {59, 22, 98, 12}, plat::ui::es::ReadOnly});
  LimitText(IDC_INFO_OWNER, 20);
  QPushButton* user =
      addItem<QPushButton>({plat::ui::Ctl::PushButton, IDC_INFO_CHANGE_USER, "Change User...", {160, 22, 52, 12}});
  addItem({plat::ui::Ctl::LText, 0, "Records:", {5, 39, 54, 11}});
  addItem({plat::ui::Ctl::LText, IDC_INFO_COUNT, "", {59, 39, 98, 11}});
  QPushButton* password = addItem<QPushButton>(
      {plat::ui::Ctl::PushButton, IDC_INFO_CHANGE_PASSWORD, "Change Password...", {59, 55, 98, 14}});
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {119, 77, 43, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {168, 77, 43, 15}});
  connect(user, &QPushButton::clicked, this, [this] { OnChangeUser(); });
  connect(password, &QPushButton::clicked, this, [this] { OnChangePassword(); });
}

void CDatabaseInfoDlg::showFields() {
  SetDlgItemText(IDC_INFO_NAME, m_dbName);
  SetDlgItemText(IDC_INFO_OWNER, m_owner);
  SetDlgItemText(IDC_INFO_COUNT, m_recordCount);
}

void CDatabaseInfoDlg::ShowWindow() {
  m_owner = m_appliedOwner;
  if (recordCount_) m_recordCount = std::to_string(recordCount_());
  showFields();
  Create();
}

void CDatabaseInfoDlg::OnChangeUser() {
  CChangeUserDlg dlg(this);
  if (dlg.DoModal() != plat::ui::IDOK) return;
  m_owner = dlg.m_user;
  showFields();
}

void CDatabaseInfoDlg::OnChangePassword() {
  CChangePasswordDlg dlg(this);
  dlg.m_expected = m_password;
  if (dlg.DoModal() != plat::ui::IDOK) return;
  m_changed = true;
  m_password = dlg.m_new;
}

void CDatabaseInfoDlg::OnOK() {
  m_owner = GetDlgItemText(IDC_INFO_OWNER);
  if (m_owner == m_appliedOwner && !m_changed) {
    EndDialog(plat::ui::IDCANCEL);
    return;
  }
  m_appliedOwner = m_owner;
  m_changed = true;
  EndDialog(plat::ui::IDOK);
}

// --- Change Password, Change User Name ---------------------------------------

CChangePasswordDlg::CChangePasswordDlg(QWidget* parent) : Dialog(parent) {
  setWindowTitle("Change Password");
  setDialogSize(178, 86);
  addItem({plat::ui::Ctl::LText, 0, "Old Password:", {5, 7, 71, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_PWD_OLD, "", {76, 6, 97, 12}, plat::ui::es::Password});
  LimitText(IDC_PWD_OLD, 19);
  addItem({plat::ui::Ctl::LText, 0, "New Password:", {5, 23, 71, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_PWD_NEW, "", {76, 22, 97, 12}, plat::ui::es::Password});
  LimitText(IDC_PWD_NEW, 19);
  addItem({plat::ui::Ctl::LText, 0, "Confirm New Password:", {5, 39, 71, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_PWD_REPEAT, "", {76, 38, 97, 12}, plat::ui::es::Password});
  LimitText(IDC_PWD_REPEAT, 19);
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {81, 64, 43, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {130, 64, 43, 15}});
}

void CChangePasswordDlg::OnOK() {
  m_new = GetDlgItemText(IDC_PWD_NEW);
  m_old = GetDlgItemText(IDC_PWD_OLD);
  m_repeat = GetDlgItemText(IDC_PWD_REPEAT);
  if (m_old.empty() || m_new.empty() || m_repeat.empty()) {
    ManagerBox(this, "Please fill in all information.");
    return;
  }
  if (m_new != m_repeat) {
    ManagerBox(this, "New passwords don't match.");
    return;
  }
  if (m_old != m_expected) {
    ManagerBox(this, "Original DB Password is not correct.");
    return;
  }
  if (m_new == m_expected) {
    EndDialog(plat::ui::IDCANCEL);
    return;
  }
  ManagerBox(this, "Changes will be applied after database is saved.");
  EndDialog(plat::ui::IDOK);
}

CChangeUserDlg::CChangeUserDlg(QWidget* parent) : Dialog(parent) {
  setWindowTitle("Change User Name");
  setDialogSize(178, 51);
  addItem({plat::ui::Ctl::LText, 0, "New User Name:", {5, 7, 65, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_USER_NEW, "", {70, 6, 103, 12}});
  LimitText(IDC_USER_NEW, 19);
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {81, 30, 43, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {130, 30, 43, 15}});
}

void CChangeUserDlg::OnOK() {
  m_user = GetDlgItemText(IDC_USER_NEW);
  ManagerBox(this, "Changes will be applied after database is saved.");
  EndDialog(plat::ui::IDOK);
}

// --- History entry -----------------------------------------------------------

CDatabaseHistoryDlg::CDatabaseHistoryDlg(const HistoryEntry& entry, QWidget* parent) : Dialog(parent) {
  setWindowTitle("Database History Infomation");
  setDialogSize(216, 91);
  const struct {
    const char* label;
    int id;
    const std::string& text;
    int max;
  } rows[] = {
      {"Database:", IDC_HIST_NAME, entry.database, 50},
      {"Total Records:", IDC_HIST_COUNT, entry.recordCount, 4},
      {"Owner:", IDC_HIST_OWNER, entry.owner, 20},
      {"Server:", IDC_HIST_SERVER, entry.server, 50},
  };
  int y = 6;
  for (const auto& r : rows) {
    addItem({plat::ui::Ctl::LText, 0, r.label, {5, y + 1, 54, 11}});
    addItem({plat::ui::Ctl::EditText, r.id, "", {59, y, 152, 12}, plat::ui::es::ReadOnly});
    LimitText(r.id, r.max);
    SetDlgItemText(r.id, r.text.substr(0, static_cast<size_t>(r.max)));
    y += 16;
  }
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "&Open...", {119, 71, 43, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {168, 71, 43, 15}});
}

}  // namespace gatedesk
