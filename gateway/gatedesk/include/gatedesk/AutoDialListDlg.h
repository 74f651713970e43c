#pragma once
// The auto-dial list window, which edits a gateway's auto-dial list, saves
// and prints it and mails it to the gateway; and the gateway address
// dialog that the list commands and the parameters list ask first.
#include <gatecommon/AutoDialList.h>
#include <gatedesk/ParametersList.h>
#include <plat/ui/dialog.h>

#include <string>

class CCJListCtrl;
class QLineEdit;

namespace gatedesk {

inline constexpr int IDC_ADL_RELAY = 1007;
inline constexpr int IDC_ADL_LIST = 1017;
inline constexpr int IDC_GWADDR_ADDRESS = 1005;
inline constexpr int IDC_GWADDR_PASSWORD = 1006;
inline constexpr int IDC_GWADDR_BOOK = 1070;

// The window's commands.
namespace adl {
inline constexpr int kSave = 32798;
inline constexpr int kSaveAs = 32799;
inline constexpr int kPrint = 32869;
inline constexpr int kSetGatewayInfo = 32815;
inline constexpr int kClose = 2;
inline constexpr int kAdd = 32801;
inline constexpr int kEdit = 32802;
inline constexpr int kRemove = 32803;
inline constexpr int kUpdate = 32805;
}  // namespace adl

// Compares two texts of a column of the list window as its sort does:
// negative, zero or positive.
int CompareAutoDialColumn(int column, const std::string& a, const std::string& b, bool ascending);

class CAutoDialListDlg : public plat::ui::Dialog {
 public:
  explicit CAutoDialListDlg(GatewayAutoDialList& list, QWidget* parent = nullptr);

  // Runs a menu command (the form's own notices still reach Dialog's).
  using plat::ui::Dialog::OnCommand;
  void OnCommand(int id);
  CCJListCtrl& List() const { return *rows_; }
  // Sorts the rows by a column, as a header click does.
  void SortColumn(int column);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void FillRow(int row, const AutoDialEntry& e, bool insert);
  bool ReadRelayPassword();
  bool RequireGatewayInfo();
  bool Save();
  void OnSaveAs();
  void OnAdd();
  void OnEdit();
  void OnRemove();
  void OnUpdate();
  void OnPrint();
  void OnRightClick(const QPoint& at);
  void SetListTitle();

  GatewayAutoDialList& list_;
  QLineEdit* relay_;
  CCJListCtrl* rows_;
  std::string relayRead_;
};

class CGatewayAddressDlg : public plat::ui::Dialog {
 public:
  // Mode 1: the auto-dial list's gateway, written into it on OK.
  CGatewayAddressDlg(GatewayAutoDialList& list, std::string title, QWidget* parent = nullptr);
  // Mode 2: the parameters list's machine; the caller reads the fields.
  CGatewayAddressDlg(GatewayParametersList& list, std::string title, QWidget* parent = nullptr);

  const std::string& ShownAddress() const { return shown_; }
  const std::string& HiddenAddress() const { return hidden_; }
  const std::string& Password() const { return password_; }
  // The address book's single pick (the "Telvora Address Book..." button).
  void OnAddressBook();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void build(const std::string& title);

  GatewayAutoDialList* autoDial_ = nullptr;
  GatewayParametersList* parameters_ = nullptr;
  std::string shown_, hidden_, password_;
  std::string openShown_, openHidden_;
};

}  // namespace gatedesk
