#pragma once
// The database dialogs of the gateway manager: New Database, Open Database,
// the modeless Database Information window with its Change Password and
// Change User Name dialogs, and the history entry's information.  They
// check their fields and remember the last opened database in the
// manager's registry key (never the password); connecting and storing are
// the document's work.
#include <gatedesk/Database.h>
#include <plat/ui/dialog.h>

#include <functional>
#include <string>
#include <vector>

class QListWidget;

namespace gatedesk {

// Controls.
inline constexpr int IDC_NEWDB_FILE = 1020;
inline constexpr int IDC_NEWDB_LOG = 1021;
inline constexpr int IDC_NEWDB_USER = 1018;
inline constexpr int IDC_NEWDB_PASSWORD = 1019;
inline constexpr int IDC_NEWDB_SERVER = 1022;
inline constexpr int IDC_NEWDB_RETYPE = 1025;
inline constexpr int IDC_NEWDB_SERVER_BROWSE = 1023;
inline constexpr int IDC_NEWDB_FILE_BROWSE = 1024;
inline constexpr int IDC_WORK_OFFLINE = 1115;
inline constexpr int IDC_OPENDB_FILE = 1029;
inline constexpr int IDC_OPENDB_SERVER = 1026;
inline constexpr int IDC_OPENDB_USER = 1030;
inline constexpr int IDC_OPENDB_PASSWORD = 1031;
inline constexpr int IDC_OPENDB_SERVER_BROWSE = 1027;
inline constexpr int IDC_OPENDB_FILE_BROWSE = 1028;
inline constexpr int IDC_INFO_NAME = 1032;
inline constexpr int IDC_INFO_OWNER = 1033;
inline constexpr int IDC_INFO_COUNT = 1035;
inline constexpr int IDC_INFO_CHANGE_USER = 1062;
inline constexpr int IDC_INFO_CHANGE_PASSWORD = 1034;
inline constexpr int IDC_PWD_NEW = 1036;
inline constexpr int IDC_PWD_OLD = 1037;
inline constexpr int IDC_PWD_REPEAT = 1038;
inline constexpr int IDC_USER_NEW = 1039;
inline constexpr int IDC_HIST_NAME = 1040;
inline constexpr int IDC_HIST_COUNT = 1041;
inline constexpr int IDC_HIST_OWNER = 1042;
inline constexpr int IDC_HIST_SERVER = 1043;
inline constexpr int IDC_SERVERDB_LIST = 1044;
inline constexpr int IDC_SERVERDB_NAME = 1045;

// A name that starts with two backslashes.
bool IsNetworkPath(const std::string& name);
// A database path as a server takes it: a drive path ("C:\gw\a.gwd"), a
// network path, or an absolute path of the server's own.
bool IsServerPath(const std::string& name);

// Chooses the server among the computers of the network neighbourhood
// into `server`; 1 when one was chosen, 0 when cancelled.
int BrowseForGatewayServer(std::string& server, QWidget* parent);

class CNewDatabaseDlg : public plat::ui::Dialog {
 public:
  explicit CNewDatabaseDlg(QWidget* parent = nullptr);

  std::string m_dbName, m_logName, m_user, m_password, m_server, m_retype;
  bool m_offline = false;

  void OnBrowseDatabase();
  void OnBrowseServer();
  void OnWorkOffline();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void readFields();
  void showFields();
};

class COpenDatabaseDlg : public plat::ui::Dialog {
 public:
  // Starts from the registry's last opened database.
  explicit COpenDatabaseDlg(QWidget* parent = nullptr);
  // Starts from a history entry, with an empty password.
  explicit COpenDatabaseDlg(const HistoryEntry& entry, QWidget* parent = nullptr);

  std::string m_dbName, m_server, m_user, m_password;
  bool m_offline = false;

  void OnBrowseDatabase();
  void OnBrowseServer();
  void OnWorkOffline();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void build();
  void readFields();
  void showFields();
  void enableServer();
};

class CDatabaseInfoDlg : public plat::ui::Dialog {
 public:
  // `recordCount` gives the number of records of the active document.
  explicit CDatabaseInfoDlg(std::function<int()> recordCount, QWidget* parent = nullptr);

  std::string m_dbName;
  std::string m_owner;          // the owner field
  std::string m_recordCount;
  std::string m_password;       // the current database password
  std::string m_appliedOwner;
  bool m_changed = false;
  bool m_filled = false;

  // Shows the window, refreshing owner and record count.
  void ShowWindow();
  void OnChangeUser();
  void OnChangePassword();

 protected:
  void OnOK() override;

 private:
  void showFields();
  std::function<int()> recordCount_;
};

class CChangePasswordDlg : public plat::ui::Dialog {
 public:
  explicit CChangePasswordDlg(QWidget* parent = nullptr);
  std::string m_new, m_old, m_repeat, m_expected;

 protected:
  void OnOK() override;
};

class CChangeUserDlg : public plat::ui::Dialog {
 public:
  explicit CChangeUserDlg(QWidget* parent = nullptr);
  std::string m_user;

 protected:
  void OnOK() override;
};

// The databases and data folders that the server on `server` lists; false
// (and the user told) when it cannot be reached.
bool ListServerDatabases(const std::string& server, std::vector<std::string>& names, QWidget* parent);

// The databases of a server as it listed them: one chosen, or a new name
// typed (".gwd" added when creating); `m_path` is the choice.
class CServerDatabasesDlg : public plat::ui::Dialog {
 public:
  CServerDatabasesDlg(const std::string& server, bool create, const std::vector<std::string>& names,
                      QWidget* parent = nullptr);
  bool OnInitDialog() override;
  void OnOK() override;

  std::string m_path;

 private:
  bool create_;
  QListWidget* list_ = nullptr;
};

class CDatabaseHistoryDlg : public plat::ui::Dialog {
 public:
  explicit CDatabaseHistoryDlg(const HistoryEntry& entry, QWidget* parent = nullptr);
};

}  // namespace gatedesk
