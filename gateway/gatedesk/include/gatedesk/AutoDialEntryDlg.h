#pragma once
// The dialogs of one auto-dial entry: the entry dialog with its ABBR,
// One-Touch and Program pages, the group-members dialog of a Group key and
// the notice shown before the Program keys of a KV-5100 are updated.
#include <gatecommon/AutoDialList.h>
#include <gatedesk/ModelKeyRanges.h>
#include <plat/ui/dialog.h>

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class CCJListCtrl;
class CEditNum;
class COXToolTipCtrl;
class CTabCtrlEx;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace gatedesk {

// Controls of the entry dialog.
inline constexpr int IDC_ENTRY_TYPE = 1101;
inline constexpr int IDC_ENTRY_NUMBER = 1102;
inline constexpr int IDC_ENTRY_TABS = 1103;
// Controls of the station page.
inline constexpr int IDC_ST_ADDRESS = 1110;
inline constexpr int IDC_ST_EMAIL = 1111;
inline constexpr int IDC_ST_PHONE = 1112;
inline constexpr int IDC_ST_NAME = 1113;
inline constexpr int IDC_ST_SUBADDR = 1114;
inline constexpr int IDC_ST_TSI = 1115;
inline constexpr int IDC_ST_KEYNAME = 1116;
// Controls of the program keys page.
inline constexpr int IDC_PK_TYPE = 1120;
inline constexpr int IDC_PK_NAME = 1121;
inline constexpr int IDC_PK_GROUP = 1122;
inline constexpr int IDC_PK_ADDRESS = 1123;
inline constexpr int IDC_PK_EMAIL = 1124;
inline constexpr int IDC_PK_PHONE = 1125;
inline constexpr int IDC_PK_SECOND = 1126;
inline constexpr int IDC_PK_DELETE_YES = 1127;
inline constexpr int IDC_PK_DELETE_NO = 1128;
inline constexpr int IDC_PK_TSI = 1129;
inline constexpr int IDC_PK_KEYNAME = 1130;
inline constexpr int IDC_PK_NAME_LABEL = 1131;
inline constexpr int IDC_PK_USER_LABEL = 1132;
inline constexpr int IDC_PK_SECOND_LABEL = 1133;
inline constexpr int IDC_PK_DELETE_LABEL = 1134;
inline constexpr int IDC_PK_TSI_LABEL = 1135;
inline constexpr int IDC_PK_KEYNAME_LABEL = 1136;
// The group-members list and the notice's check box.
inline constexpr int IDC_GROUP_LIST = 1140;
inline constexpr int IDC_NOTICE_DONT_SHOW = 1073;

// The value that suppresses the Program-key notice.
inline constexpr const char* kShowMsgAutoDial = "ShowMsgAutoDial";

// The page of ABBR numbers and of One-Touch keys.
class CStationPage : public plat::ui::ChildDialog {
 public:
  CStationPage(bool keyNameShown, QWidget* parent = nullptr);
  int AddressKind() const;
  void SetAddressKind(int kind);
  // The phone or e-mail filter of the address box.
  void ApplyFilter();

  CEditNum* address;
  QRadioButton* email;
  QRadioButton* phone;
  QLineEdit* station;
  CEditNum* subAddress;
  CEditNum* tsi;
  QLineEdit* keyName;

 protected:
  void showEvent(QShowEvent* e) override;
};

class CProgramKeysPage : public plat::ui::ChildDialog {
 public:
  CProgramKeysPage(std::string model, const GatewayAutoDialList& list, QWidget* parent = nullptr);

  int Type() const { return type_; }
  // A program key type chosen: refused on KV-5100 (Group, POP User) and
  // while no entry can be a member (Group).
  void ChooseType(int type);
  // Sets the type without checks (loading an entry, the start).
  void SetType(int type);
  void SaveTexts();
  bool MembersExist() const { return membersExist_; }

  // The text sets of each type.
  std::string groupName, memberList;
  std::string popStation, popUser, popPassword;
  std::string otStation, otAddress, otSubAddress;
  int deletePop = 0;  // 0 Yes, 1 No
  int addressKind = 0;
  std::string tsiText, keyNameText;

  QComboBox* typeList;
  QLineEdit* name;
  QPushButton* groupButton;
  CEditNum* address;
  QRadioButton* email;
  QRadioButton* phone;
  CEditNum* second;
  QRadioButton* deleteYes;
  QRadioButton* deleteNo;
  CEditNum* tsi;
  QLineEdit* keyName;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void LoadTexts();
  void Layout();
  void ApplyAddressFilter();
  void OnCreateGroup();
  int IndexOfType(int type) const;
  int TypeOfIndex(int index) const;

  std::string model_;
  const GatewayAutoDialList& list_;
  int type_ = kProgramGroup;
  int previous_ = kProgramGroup;
  bool membersExist_ = false;
  bool keyNameModel_ = false;
  bool changing_ = false;
  int shift_ = 0;  // the fields' move right where a label is wider than its column
  QLabel* nameLabel_;
  QLabel* userLabel_;
  QLabel* secondLabel_;
  QLabel* deleteLabel_;
  QLabel* tsiLabel_;
  QLabel* keyNameLabel_;
};

class CAutoDialEntryDlg : public plat::ui::Dialog {
 public:
  // An empty number opens the dialog in add mode.
  CAutoDialEntryDlg(std::string model, GatewayAutoDialList& list, std::string number, QWidget* parent = nullptr);
  ~CAutoDialEntryDlg() override;

  // The stored entry after OK.
  AutoDialEntry m_entry;
  int EntryType() const { return type_; }
  CStationPage* Page(int type) const { return type == kEntryAbbr ? abbr_ : oneTouch_; }
  CProgramKeysPage* ProgramPage() const { return program_; }
  CTabCtrlEx* Tabs() const { return tabs_; }
  // The tool tip's text for the number box.
  std::string RangeTip() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnTypeChosen();
  void SpreadEntry();
  bool Validate();
  bool ValidateStation(CStationPage& page);
  bool CheckAddress(QLineEdit* box, bool phone);
  bool Unchanged() const;
  void StoreFields();
  bool Refuse(const std::string& text, QWidget* focus, bool select = true);

  std::string model_;
  const ModelKeyRanges& ranges_;
  GatewayAutoDialList& list_;
  std::string number_;
  bool edit_;
  bool found_ = false;
  AutoDialEntry loaded_;
  int type_ = kEntryAbbr;
  QComboBox* typeList_;
  CEditNum* numberBox_;
  CTabCtrlEx* tabs_;
  CStationPage* abbr_;
  CStationPage* oneTouch_;
  CProgramKeysPage* program_;
  std::unique_ptr<COXToolTipCtrl> tip_;
};

class CGroupMembersDlg : public plat::ui::Dialog {
 public:
  CGroupMembersDlg(const GatewayAutoDialList& list, std::string members, std::string model,
                   QWidget* parent = nullptr);
  // The member list after OK.
  std::string m_members;
  CCJListCtrl& List() const { return *list_; }
  void SortColumn(int column);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  struct Row {
    int value;
    std::string number, station, address;
    bool checked;
  };
  void Fill();
  void TakeChecks();

  std::vector<Row> rows_;
  CCJListCtrl* list_;
};

// Shows the notice; OK for "Yes", Cancel for "No".
class CProgramKeyNoticeDlg : public plat::ui::Dialog {
 public:
  explicit CProgramKeyNoticeDlg(QWidget* parent = nullptr);

 private:
  void OnDontShow(bool checked);
};

// True when the notice is to be shown: the manager's key is missing or its
// "ShowMsgAutoDial" reads "0".
bool ProgramKeyNoticeWanted();

}  // namespace gatedesk
