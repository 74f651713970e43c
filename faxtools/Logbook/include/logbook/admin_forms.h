#pragma once
// The administrator's forms: the login (frmPassWord), the password change
// (frmChangePass), the user list (frmUser) and a new user (frmAddUser).
// Every text is a label; password boxes take at most eight characters and
// show "*".
#include <logbook/administrator.h>

#include <plat/ui/dialog.h>

namespace logbook {

class Labels;
struct LogbookSettings;

// OK with the administrator option and the right password sets
// `isAdministrator`; with the user option it asks for nothing.  A wrong
// password shows Message8 and the form stays.  The result is IDOK after a
// login, IDCANCEL when the user gave up (the program then ends).
class LoginDialog : public plat::ui::Dialog {
 public:
  enum { IdFrame = 100, IdAdmin = 101, IdUser = 102, IdAdminText = 103, IdUserText = 104, IdPasswordLabel = 105,
         IdPassword = 106 };
  LoginDialog(LogbookSettings& settings, const Labels& labels, QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void adminChosen(bool admin);
  LogbookSettings& settings_;
  const Labels& labels_;
};

// OK stores the new password once the current one is right, and closes
// only then.
class ChangePasswordDialog : public plat::ui::Dialog {
 public:
  enum { IdCurrentLabel = 100, IdCurrent = 101, IdNewLabel = 102, IdNew = 103 };
  ChangePasswordDialog(const LogbookSettings& settings, const Labels& labels, QWidget* parent = nullptr);
  // ChangePassword: true when the new password was stored.
  bool changePassword();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  const LogbookSettings& settings_;
  const Labels& labels_;
};

class UserListDialog : public plat::ui::Dialog {
 public:
  enum { IdFrame = 100, IdList = 101, IdNew = 102, IdDelete = 103 };
  UserListDialog(const LogbookSettings& settings, const Labels& labels, QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;

 private:
  void loadUserList();
  void addUser();
  void deleteUser();
  const Labels& labels_;
  UserList users_;
};

// StoreUser on OK; `stored()` tells whether a name went into a slot.
class AddUserDialog : public plat::ui::Dialog {
 public:
  enum { IdLabel = 100, IdName = 101 };
  AddUserDialog(const UserList& users, const Labels& labels, QWidget* parent = nullptr);
  bool stored() const { return stored_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  const UserList& users_;
  const Labels& labels_;
  bool stored_ = false;
};

}  // namespace logbook
