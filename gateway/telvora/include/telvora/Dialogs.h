#pragma once
// The send client's small dialogs: the access codes, the PIN and the
// user's own codes (each reads its values from the client key when it
// opens and writes them on OK), and the typed address dialog, which edits
// copies of the three recipient lists.
#include <plat/ui/dialog.h>
#include <telvora/AddressChecks.h>
#include <telvora/Recipients.h>

#include <array>
#include <string>

class CVornMapi;
class CCJListCtrl;

namespace telvora {

class CAccessCodesDlg : public plat::ui::Dialog {
 public:
  // `dialOut`: the long-distance dial-out prefix shown on the opener's page.
  explicit CAccessCodesDlg(std::string dialOut, QWidget* parent = nullptr);
  std::string m_strInternational, m_strLongDistance, m_strDialOut;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

class CPinCodeDlg : public plat::ui::Dialog {
 public:
  explicit CPinCodeDlg(QWidget* parent = nullptr);
  std::string m_strPin;
  int m_nLocation = -1;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

class CUserInfoDlg : public plat::ui::Dialog {
 public:
  explicit CUserInfoDlg(QWidget* parent = nullptr);
  std::string m_strCountry, m_strArea;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
};

class CEnterAddressDlg : public plat::ui::Dialog {
 public:
  // `lists`: the application's TO, CC and BCC lists, copied.
  CEnterAddressDlg(CVornMapi& service, const std::array<RecipientList, 3>& lists, QWidget* parent = nullptr);

  int BuildAddress(CVornAddr& out);
  int AddToList(int listNumber);
  void ShowAddressError(int code);
  void EnableAddressFields(bool g3);
  void AddToAddressBook();
  void OpenAddressBook();
  void ClearFields();
  // The Delete key in list view `listNumber`.
  void DeleteSelected(int listNumber);

  CCJListCtrl* ListView(int listNumber) const;
  std::array<RecipientList, 3> m_lists;
  bool m_bG3 = true;

 protected:
  bool OnInitDialog() override;

 private:
  void refill(int listNumber);
  CVornMapi& service_;
};

// Refuses with its message and false when the online gateway database is
// chosen without a server or a database.
bool CheckDatabaseSelection(QWidget* parent);

}  // namespace telvora
