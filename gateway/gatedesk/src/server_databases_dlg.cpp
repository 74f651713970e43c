// The databases a gateway server offers: a list from the server itself, to
// pick one or to name a new one in one of its data folders.
#include <gatedesk/DatabaseDialogs.h>
#include <plat/ui/pump_messages.h>
#include <storeclient/StoreClient.h>

#include <QLineEdit>
#include <QListWidget>

#include "manager_box.h"

namespace gatedesk {

bool ListServerDatabases(const std::string& server, std::vector<std::string>& names, QWidget* parent) {
  CStoreClient client;
  // A server that takes the connection but does not answer holds each
  // request up to the client's time-out: the windows go on painting
  // meanwhile, under the wait cursor, the user's input held back.
  bool connected = false, listed = false;
  plat::ui::underWaitCursor([&] {
    plat::ui::runWhileWindowsPaint([&] {
      connected = client.Connect(server.c_str(), "") == 0;
      listed = connected && client.ListDatabases(names) == 0;
    });
  });
  if (!connected) {
    ManagerBox(parent, "Failed to establish connection to Gateway Server " + server + ".");
    return false;
  }
  if (!listed)
    ManagerBox(parent, "The Gateway Server " + server + " does not list its databases: type the database's path.");
  client.Disconnect();
  return true;
}

CServerDatabasesDlg::CServerDatabasesDlg(const std::string& server, bool create, const std::vector<std::string>& names,
                                         QWidget* parent)
    : Dialog(parent), create_(create) {
  setWindowTitle(QString::fromStdString((create ? "New Database on " : "Open Database on ") + server));
  setDialogSize(227, 150);
  addItem({plat::ui::Ctl::LText, 0, "Databases and data folders of the server:", {5, 5, 217, 10}});
  list_ = addItem<QListWidget>({plat::ui::Ctl::ListBox, IDC_SERVERDB_LIST, "", {5, 16, 217, 88}});
  addItem({plat::ui::Ctl::LText, 0, create ? "New database:" : "Database:", {5, 110, 55, 11}});
  addItem({plat::ui::Ctl::EditText, IDC_SERVERDB_NAME, "", {60, 109, 162, 12}});
  LimitText(IDC_SERVERDB_NAME, 99);
  addItem({plat::ui::Ctl::DefPushButton, plat::ui::IDOK, "OK", {130, 130, 43, 15}});
  addItem({plat::ui::Ctl::PushButton, plat::ui::IDCANCEL, "Cancel", {178, 130, 44, 15}});
  for (const std::string& n : names) list_->addItem(QString::fromStdString(n));
  connect(list_, &QListWidget::currentTextChanged, this, [this](const QString& text) {
    SetDlgItemText(IDC_SERVERDB_NAME, text.toStdString());
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
}

bool CServerDatabasesDlg::OnInitDialog() {
  GotoDlgCtrl(IDC_SERVERDB_NAME);
  return true;
}

void CServerDatabasesDlg::OnOK() {
  std::string name = GetDlgItemText(IDC_SERVERDB_NAME);
  const bool folder = !name.empty() && (name.back() == '\\' || name.back() == '/');
  if (name.empty() || folder) {
    ManagerBox(this, create_ ? "Type the new database's name after its folder." : "Please select a database.");
    GotoDlgCtrl(IDC_SERVERDB_NAME);
    return;
  }
  if (create_ && (name.size() < 4 || name.compare(name.size() - 4, 4, ".gwd") != 0)) name += ".gwd";
  m_path = name;
  EndDialog(plat::ui::IDOK);
}

}  // namespace gatedesk
