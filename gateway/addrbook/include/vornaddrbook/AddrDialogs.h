#pragma once
// The entry dialogs of the gateway address book: a new address, the
// properties of one address (shown or edited, with browsing through the
// book), the kind of a new entry, the setup of a book file, the book
// selector, the distribution-list dialog and the choice among several
// entries that match a typed name.  Control numbers, captions and texts are
// those of the dialogs' templates; each control carries its number
// (plat/ui/dialog_items.h).
#include <plat/ui/combo_box.h>
#include <plat/ui/dialog.h>
#include <vornaddrbook/VornAddr.h>

#include <string>
#include <vector>

class CCJListCtrl;
class CEditNum;
class CVornAddrBook;

namespace vornaddrbook {
// Messages of the book's dialogs (WM_USER + 100, + 101, + 102).
inline constexpr uint32_t kSelectorRightClick = 0x0400 + 100;
inline constexpr uint32_t kShowPrevProperty = 0x0400 + 101;
inline constexpr uint32_t kShowNextProperty = 0x0400 + 102;
// The send client's key with the sender's default country and area codes.
inline constexpr const char kGatewayClientKey[] = "Software\\Telvora\\Telvora Fax Gateway\\2.00.000";
}  // namespace vornaddrbook

// The book selector: a right-button release sends the parent window
// WM_USER + 100 (both parameters 0), then the box handles it as usual.
class PLAT_EXPORT CMenuComboBox : public plat::ui::RightClickComboBox {
 public:
  explicit CMenuComboBox(QWidget* parent = nullptr);
};

// Dialog 2000: a single address (0) or a distribution list (1).
class PLAT_EXPORT CSelectAddrType : public plat::ui::Dialog {
 public:
  explicit CSelectAddrType(QWidget* parent = nullptr);
  int m_nAddrType = 0;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

// Dialog 2006: names the personal (0) or global (1) book and its file and
// stores both under HKEY_LOCAL_MACHINE "Software\Telvora".
class PLAT_EXPORT CAddrBookSetupDlg : public plat::ui::Dialog {
 public:
  CAddrBookSetupDlg(int book, const std::string& name, const std::string& path, QWidget* parent = nullptr);
  const std::string& GetPath() const { return m_strPath; }
  const std::string& GetName() const { return m_strName; }

  std::string m_strName;
  std::string m_strPath;
  int m_nBook;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnBrowse();

 private:
  void updateData(bool save);
  bool storeBook(const char* nameValue, const char* fileValue, const std::string& file);
};

// The fields both single-address dialogs share (dialogs 104 and 500).
class PLAT_EXPORT CAddrFieldsDlg : public plat::ui::Dialog {
 public:
  eADDRTYPE GetSelAddrType() const { return m_eSelAddrType; }
  std::string GetCountryCode() const { return m_strCountryCode; }
  std::string GetAreaCode() const { return m_strAreaCode; }
  std::string GetLocalPhone() const { return m_strLocalPhone; }
  std::string GetAlias() const { return m_strAlias; }
  // User name, "@", domain when both are given, else empty.
  std::string GetIFaxAddr() const;

 protected:
  CAddrFieldsDlg(QWidget* parent, const char* caption, bool withBrowsing);
  // Texts from the controls (save) or into them.
  void updateData(bool save);
  void readNumbers();
  void enableKindControls(bool g3, bool editable);
  void addToOwner(CVornAddrBook* book, int list);
  // The checks both dialogs make, with their boxes: 1 when passed.
  int checkLocalNumber();
  int checkIFaxFields();

  CEditNum* m_editCountryCode;
  CEditNum* m_editAreaCode;
  CEditNum* m_editLocalPhone;
  std::string m_strAlias;
  std::string m_strUserName;
  std::string m_strDomain;
  std::string m_strCountryCode;
  std::string m_strAreaCode;
  std::string m_strLocalPhone;
  eADDRTYPE m_eSelAddrType = ADDRTYPE_G3;
};

// Dialog 104: a new telephone-fax or Internet-fax address.
class PLAT_EXPORT CNewAddrDlg : public CAddrFieldsDlg {
 public:
  explicit CNewAddrDlg(QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnG3();
  void OnTelvora();
  void OnTo() { OnAddTo(0); }
  void OnCc() { OnAddTo(1); }
  void OnBcc() { OnAddTo(2); }
  int CheckAddrParm(eADDRTYPE type);
  // Fills empty country and area codes from the send client's defaults.
  int CheckUserInfo(std::string& countryCode, std::string& areaCode);

 private:
  void OnAddTo(int list);
  CVornAddrBook* m_pAddrBook;
};

// Dialog 500: the properties of one address, shown or edited.
class PLAT_EXPORT CAddrPropertyDlg : public CAddrFieldsDlg {
 public:
  CAddrPropertyDlg();
  explicit CAddrPropertyDlg(CVornAddrBook* book);

  // Read-only view; a display flag hides the recipient and browsing buttons.
  void ShowAddrDetails(const CVornAddr* addr, int displayFlag);
  // Read-only view of book entry `index`.
  void SetAddrParm(int index, const CVornAddr* addr);
  // Editing of book entry `index`.
  void EditAddrParm(int index, const CVornAddr* addr);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnTo() { OnAddTo(0); }
  void OnCc() { OnAddTo(1); }
  void OnBcc() { OnAddTo(2); }
  void OnPrev();
  void OnNext();
  int CheckAddrParm(eADDRTYPE type);
  void EnableControls(int g3Selected);
  void PutParmValuesInControl(const CVornAddr* addr);

 private:
  void OnAddTo(int list);

  int m_nIndex = -1;
  int m_bEditable = 0;
  int m_nDisplayFlag = 0;
  CVornAddrBook* m_pAddrBook;
};

// Dialog 2001: a distribution list's name and members.
class PLAT_EXPORT CTelvoraDistListDlg : public plat::ui::Dialog {
 public:
  // The parent is also the owner book (an address-book dialog, or none).
  explicit CTelvoraDistListDlg(QWidget* parent = nullptr);
  // Members are picked in `mode` (4: from `given`); no parent, no owner book.
  CTelvoraDistListDlg(int mode, CVornAddrArray* given);
  ~CTelvoraDistListDlg() override;

  void EditAddrDetails(const CVornAddr* list);
  void ShowAddrDetails(const CVornAddr* list, int shownIndex, int addTo);
  std::string GetPDLName() const { return m_strName; }
  CVornAddrPtrArray* GetMemberArray() { return &m_arrMembers; }
  CCJListCtrl* GetMemberList() const { return m_listMembers; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnAddMember();
  void OnRemoveMember();
  void OnAddToTo() { OnAddTo(0); }
  void OnAddToCC() { OnAddTo(1); }
  void OnAddToBCC() { OnAddTo(2); }
  void OnVornAddrPrev();
  void OnVornAddrNext();
  bool OnKeydownDistributionList(int vk);
  void FillAddrMemberArray(const CVornAddr* list);
  void PutParmValuesInControl();
  int IsMemberFound(std::string& name, std::string& second);

 private:
  void OnAddTo(int list);
  void addMemberRow(CVornAddr* member);

  std::string m_strName;
  CCJListCtrl* m_listMembers;
  CVornAddrPtrArray m_arrMembers;  // owned
  int m_bAddTo = 0;
  int m_bEditable = 1;
  int m_nShownIndex = -1;
  int m_nMode = 3;
  CVornAddrBook* m_pAddrBook = nullptr;
  CVornAddrArray* m_pGiven = nullptr;
};

// Dialog 2007: one of several entries that match a typed name.
class PLAT_EXPORT CResolveNameDlg : public plat::ui::Dialog {
 public:
  explicit CResolveNameDlg(QWidget* parent = nullptr);
  CResolveNameDlg(const std::string& typedName, CVornAddrArray* matches);
  ~CResolveNameDlg() override;

  // The index into the matches of the entry chosen (0 at first).
  int m_nChosenIndex = 0;
  int GetChosenIndex() const { return m_nChosenIndex; }
  const std::string& GetPrompt() const { return m_strPrompt; }
  CCJListCtrl* GetMatchList() const { return m_listMatches; }

 protected:
  bool OnInitDialog() override;
  void OnAddrProperty();
  void OnShowMoreNames() {}
  void OnClickAddrList(int row);

 private:
  void build();

  CCJListCtrl* m_listMatches = nullptr;
  std::string m_strPrompt;
  CVornAddrArray* m_pMatches = nullptr;
};
