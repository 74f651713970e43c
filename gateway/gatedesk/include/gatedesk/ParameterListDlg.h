#pragma once
// The parameters list dialog: a gateway machine's senders, relay domains,
// system and Internet parameters and selectable domains on five tabs, with
// the sender and domain entry dialogs; it saves, prints and mails the list.
#include <gatedesk/ParametersList.h>
#include <gatedesk/ParametersReport.h>
#include <plat/ui/dialog.h>

#include <string>

class CCJListCtrl;
class CTabCtrlEx;
class QLineEdit;

namespace gatedesk {

inline constexpr int IDC_PL_TABS = 1200;
inline constexpr int IDC_PL_SENDERS = 1201;
inline constexpr int IDC_PL_RELAY = 1202;
inline constexpr int IDC_PL_SELECTABLE = 1203;
inline constexpr int IDC_PL_DEFAULT_DOMAIN = 1210;
inline constexpr int IDC_PL_MANAGER_EMAIL = 1211;
inline constexpr int IDC_PL_RELAY_PASSWORD = 1212;
inline constexpr int IDC_PL_REMOTE_PASSWORD = 1213;
inline constexpr int IDC_SENDER_NUMBER = 1230;
inline constexpr int IDC_SENDER_NAME = 1231;
inline constexpr int IDC_SENDER_EMAIL = 1232;
inline constexpr int IDC_DOMAIN_NAME = 1240;
inline constexpr int IDC_DOMAIN_NUMBER = 1241;

namespace pld {
inline constexpr int kPrint = 32867;
inline constexpr int kSave = 32842;
inline constexpr int kSaveAs = 32843;
inline constexpr int kClose = 2;
inline constexpr int kAdd = 32845;
inline constexpr int kEdit = 32846;
inline constexpr int kRemove = 32847;
inline constexpr int kUpdate = 32844;
}  // namespace pld

inline constexpr int kMaxSenders = 24;
inline constexpr int kMaxDomains = 10;

class CParameterListDlg : public plat::ui::Dialog {
 public:
  CParameterListDlg(GatewayParametersList& list, QWidget* parent = nullptr);

  // Runs a menu command (the form's own notices still reach Dialog's).
  using plat::ui::Dialog::OnCommand;
  void OnCommand(int id);
  bool IsCommandEnabled(int id) const;
  CTabCtrlEx& Tabs() const { return *tabs_; }
  CCJListCtrl& Senders() const { return *senders_; }
  CCJListCtrl& Relay() const { return *relay_; }
  CCJListCtrl& Selectable() const { return *selectable_; }
  void SortSenders(int column);
  void SortRelay();
  void SortSelectable();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void FillSenders();
  void FillDomains(bool selectable);
  void StoreSystem();
  void SetCounts();
  void OnAdd();
  void OnEdit();
  void OnRemove();
  void OnSave();
  void OnSaveAs();
  void OnUpdate();
  CCJListCtrl* CurrentList() const;
  void OnRightClick(const QPoint& at);

  GatewayParametersList& list_;
  CTabCtrlEx* tabs_;
  CCJListCtrl* senders_;
  CCJListCtrl* relay_;
  CCJListCtrl* selectable_;
  QLineEdit* system_[4];
  bool senderAscending_[3] = {true, true, true};
  bool relayAscending_ = true;
  bool selectableAscending_ = false;
  ParametersReportFile report_;
};

class CSenderEntryDlg : public plat::ui::Dialog {
 public:
  // `index` -1: a new sender.
  CSenderEntryDlg(const GatewayParametersList& list, int index, QWidget* parent = nullptr);
  SenderEntry m_entry;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  const GatewayParametersList& list_;
  int index_;
};

class CDomainEntryDlg : public plat::ui::Dialog {
 public:
  // `index` -1: a new domain.
  CDomainEntryDlg(const GatewayParametersList& list, bool selectable, int index, QWidget* parent = nullptr);
  DomainEntry m_entry;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  const GatewayParametersList& list_;
  bool selectable_;
  int index_;
};

}  // namespace gatedesk
