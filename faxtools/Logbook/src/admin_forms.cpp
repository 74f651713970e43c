// The administrator's forms.
#include <logbook/admin_forms.h>
#include <logbook/settings.h>

#include <plat/ui/message_box.h>

#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace logbook {

namespace pu = plat::ui;
namespace mb = plat::ui::mb;

namespace {

constexpr int kPasswordChars = 8;

void fixedDialog(pu::Dialog& d, const std::string& title) {
  d.setWindowTitle(QString::fromStdString(title));
  d.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  d.setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
}

void passwordBox(pu::DialogForm& form, int id) {
  form.LimitText(id, kPasswordChars);
  if (auto* box = form.GetDlgItem<QLineEdit>(id)) box->setEchoMode(QLineEdit::Password);
}

void wrongPassword(QWidget* parent, const Labels& labels) {
  pu::messageBox(parent, labels.get("Message8"), labels.get("PassWord"), mb::IconError);
}

}  // namespace

LoginDialog::LoginDialog(LogbookSettings& settings, const Labels& labels, QWidget* parent)
    : Dialog({{"Login", 164, 104, 0},
              {{pu::Ctl::GroupBox, IdFrame, "", {7, 2, 150, 40}},
               {pu::Ctl::AutoRadioButton, IdAdmin, "", {14, 12, 10, 10}, pu::ws::Group | pu::ws::TabStop},
               {pu::Ctl::LText, IdAdminText, "", {27, 13, 120, 9}, pu::ss::NoPrefix},
               {pu::Ctl::AutoRadioButton, IdUser, "", {14, 26, 10, 10}},
               {pu::Ctl::LText, IdUserText, "", {27, 27, 120, 9}, pu::ss::NoPrefix},
               {pu::Ctl::LText, IdPasswordLabel, "", {9, 52, 50, 9}, pu::ss::NoPrefix},
               {pu::Ctl::EditText, IdPassword, "", {62, 50, 94, 13}, pu::es::Password | pu::ws::TabStop | pu::ws::Group},
               {pu::Ctl::DefPushButton, pu::IDOK, "", {28, 80, 50, 15}, pu::ws::TabStop},
               {pu::Ctl::PushButton, pu::IDCANCEL, "", {86, 80, 50, 15}, pu::ws::TabStop}}},
             parent),
      settings_(settings),
      labels_(labels) {
  fixedDialog(*this, labels.get("PassWordForm"));
  SetDlgItemText(IdAdminText, labels.get("Admin"));
  SetDlgItemText(IdUserText, labels.get("User"));
  SetDlgItemText(IdPasswordLabel, labels.get("PassWord"));
  SetDlgItemText(pu::IDOK, labels.get("CommandOK"));
  SetDlgItemText(pu::IDCANCEL, labels.get("CommandCancel"));
  // Each option button is only as wide as its button; the label beside it
  // names it (to assistive technology too).
  GetDlgItem<QLabel>(IdAdminText)->setBuddy(GetDlgItem(IdAdmin));
  GetDlgItem<QLabel>(IdUserText)->setBuddy(GetDlgItem(IdUser));
  passwordBox(*this, IdPassword);
  onClicked(IdAdmin, [this] { adminChosen(true); });
  onClicked(IdUser, [this] { adminChosen(false); });
}

bool LoginDialog::OnInitDialog() {
  CheckRadioButton(IdAdmin, IdUser, IdAdmin);
  adminChosen(true);
  return false;
}

void LoginDialog::adminChosen(bool admin) {
  QWidget* box = GetDlgItem(IdPassword);
  EnableDlgItem(IdPassword, admin);
  // The window colour while a password is asked, the menu bar's while not.
  QPalette p = box->palette();
  p.setColor(QPalette::Base, palette().color(admin ? QPalette::Base : QPalette::Button));
  p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Base));
  box->setPalette(p);
  GotoDlgCtrl(admin ? IdPassword : int(pu::IDOK));
}

void LoginDialog::OnOK() {
  if (IsDlgButtonChecked(IdAdmin) == pu::BST_CHECKED) {
    if (!passwordMatches(settings_, GetDlgItemText(IdPassword))) {
      wrongPassword(this, labels_);
      GotoDlgCtrl(IdPassword);
      return;
    }
    settings_.isAdministrator = true;
  }
  EndDialog(pu::IDOK);
}

ChangePasswordDialog::ChangePasswordDialog(const LogbookSettings& settings, const Labels& labels, QWidget* parent)
    : Dialog({{"Change password", 192, 76, 0},
              {{pu::Ctl::LText, IdCurrentLabel, "", {7, 10, 80, 9}, pu::ss::NoPrefix},
               {pu::Ctl::EditText, IdCurrent, "", {90, 8, 94, 13}, pu::es::Password | pu::ws::TabStop},
               {pu::Ctl::LText, IdNewLabel, "", {7, 28, 80, 9}, pu::ss::NoPrefix},
               {pu::Ctl::EditText, IdNew, "", {90, 26, 94, 13}, pu::es::Password | pu::ws::TabStop},
               {pu::Ctl::DefPushButton, pu::IDOK, "", {80, 52, 50, 15}, pu::ws::TabStop},
               {pu::Ctl::PushButton, pu::IDCANCEL, "", {134, 52, 50, 15}, pu::ws::TabStop}}},
             parent),
      settings_(settings),
      labels_(labels) {
  fixedDialog(*this, labels.get("ChangePassFrom"));
  SetDlgItemText(IdCurrentLabel, labels.get("ChangePassLabel0"));
  SetDlgItemText(IdNewLabel, labels.get("ChangePassLabel1"));
  SetDlgItemText(pu::IDOK, labels.get("CommandOK"));
  SetDlgItemText(pu::IDCANCEL, labels.get("CommandCancel"));
  passwordBox(*this, IdCurrent);
  passwordBox(*this, IdNew);
}

bool ChangePasswordDialog::OnInitDialog() {
  SetDlgItemText(IdCurrent, "");
  SetDlgItemText(IdNew, "");
  GotoDlgCtrl(IdCurrent);
  return false;
}

bool ChangePasswordDialog::changePassword() {
  if (!passwordMatches(settings_, GetDlgItemText(IdCurrent))) {
    wrongPassword(this, labels_);
    GotoDlgCtrl(IdCurrent);
    return false;
  }
  const std::string caption = labels_.get("ChangePassFrom");
  if (!storePassword(settings_, GetDlgItemText(IdNew))) {
    pu::messageBox(this, labels_.get("Message17"), caption, mb::IconWarning);
    return false;
  }
  pu::messageBox(this, labels_.get("Message18"), caption, mb::IconInformation);
  return true;
}

void ChangePasswordDialog::OnOK() {
  if (changePassword()) EndDialog(pu::IDOK);
}

UserListDialog::UserListDialog(const LogbookSettings& settings, const Labels& labels, QWidget* parent)
    : Dialog({{"Users", 236, 108, 0},
              {{pu::Ctl::GroupBox, IdFrame, "", {7, 2, 222, 80}},
               {pu::Ctl::ListBox, IdList, "", {14, 14, 150, 62}, pu::ws::TabStop | pu::ws::VScroll},
               {pu::Ctl::PushButton, IdNew, "", {172, 14, 50, 15}, pu::ws::TabStop},
               {pu::Ctl::PushButton, IdDelete, "", {172, 34, 50, 15}, pu::ws::TabStop},
               {pu::Ctl::PushButton, pu::IDCANCEL, "", {179, 87, 50, 15}, pu::ws::TabStop}}},
             parent),
      labels_(labels),
      users_(settings.userListPath) {
  fixedDialog(*this, labels.get("UserFrom"));
  SetDlgItemText(IdNew, labels.get("UserCommand0"));
  SetDlgItemText(IdDelete, labels.get("UserCommand1"));
  SetDlgItemText(pu::IDCANCEL, labels.get("UserCommand2"));
  SetDlgItemText(IdFrame, labels.get("UserFrame"));
  onClicked(IdNew, [this] { addUser(); });
  onClicked(IdDelete, [this] { deleteUser(); });
}

bool UserListDialog::OnInitDialog() {
  loadUserList();
  return true;
}

void UserListDialog::loadUserList() {
  ResetContent(IdList);
  const std::vector<UserList::User> users = users_.users();
  for (const UserList::User& u : users) SetItemData(IdList, AddString(IdList, u.name), u.slot);
  EnableDlgItem(IdNew, int32_t(users.size()) < users_.slotCount());
}

void UserListDialog::addUser() {
  AddUserDialog add(users_, labels_, this);
  add.DoModal();
  if (add.stored()) loadUserList();
}

void UserListDialog::deleteUser() {
  const int row = GetCurSel(IdList);
  if (row < 0) return;
  if (pu::messageBox(this, labels_.get("Message19"), labels_.get("UserFrom"), mb::OkCancel | mb::IconQuestion) !=
      pu::id::Ok)
    return;
  if (users_.remove(int(GetItemData(IdList, row)))) loadUserList();
}

AddUserDialog::AddUserDialog(const UserList& users, const Labels& labels, QWidget* parent)
    : Dialog({{"New user", 176, 64, 0},
              {{pu::Ctl::LText, IdLabel, "", {7, 6, 160, 9}, pu::ss::NoPrefix},
               {pu::Ctl::EditText, IdName, "", {7, 18, 162, 13}, pu::ws::TabStop},
               {pu::Ctl::DefPushButton, pu::IDOK, "", {64, 40, 50, 15}, pu::ws::TabStop},
               {pu::Ctl::PushButton, pu::IDCANCEL, "", {119, 40, 50, 15}, pu::ws::TabStop}}},
             parent),
      users_(users),
      labels_(labels) {
  fixedDialog(*this, labels.get("AddUserFrom"));
  SetDlgItemText(IdLabel, labels.get("AddUserLabel0"));
  SetDlgItemText(pu::IDOK, labels.get("CommandOK"));
  SetDlgItemText(pu::IDCANCEL, labels.get("CommandCancel"));
}

bool AddUserDialog::OnInitDialog() {
  stored_ = false;
  SetDlgItemText(IdName, "");
  GotoDlgCtrl(IdName);
  return false;
}

void AddUserDialog::OnOK() {
  const UserList::Added added = users_.add(GetDlgItemText(IdName));
  if (added == UserList::Added::Refused) {
    pu::messageBox(this, labels_.get("AddUserNameRefused"), labels_.get("AddUserFrom"), mb::IconWarning);
    GotoDlgCtrl(IdName);
    return;  // stays open for the correction
  }
  stored_ = added == UserList::Added::Stored;
  EndDialog(pu::IDOK);
}

}  // namespace logbook
