#pragma once
// The gateway address book: the address-book dialog; the ".tfb" book files
// and their CSV form, read and written by its static functions, so that
// callers need no dialog; and the registry values that name the personal
// and global books.
//
// Every file function opens its file with no sharing: while one holds a
// book, any other open of it (in any process) fails, and so does the
// function when another holds it.  Failures are shown in warning boxes and
// give 0; success gives a nonzero result.  Books are rewritten through a
// temporary file and an atomic replace, so a failed write leaves the old
// book as it was.
#include <plat/export.h>
#include <plat/file_identity.h>
#include <plat/text.h>
#include <plat/ui/dialog.h>
#include <vornaddrbook/AddrBookRecords.h>
#include <vornaddrbook/VornAddr.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CCJListCtrl;
class CMenuComboBox;
class QLineEdit;

// The address-book dialog (dialog 102) in one of its modes: 1 picks one
// Internet-fax machine, 2 picks regular recipients, 3 picks the members of
// a distribution list from the books, 4 from a given array.  Its static
// functions serve callers that need no dialog.
class PLAT_EXPORT CVornAddrBook : public plat::ui::Dialog {
 public:
  // Mode 2, no parent, books from the registry.
  CVornAddrBook();
  // Books from the registry.
  explicit CVornAddrBook(int mode, QWidget* parent = nullptr);
  // Mode 4's entries: copies of the array's single addresses.
  CVornAddrBook(int mode, CVornAddrArray* given);
  ~CVornAddrBook() override;

  // Whether the file is a book (version 1 or 2).  With `readOnly` clear the
  // file is opened for writing too and made when missing; an empty file
  // then gets the header of an empty version-2 book.
  static int IsValidVornAddrBookFile(int readOnly, const char* path);
  // Reads a whole book of version 1 or 2 into `out` (emptied first).
  static int ReadVornAddrBookFile(const char* path, CVornAddrArray& out);
  // Writes the array as a version-2 book, made or replaced.  `written`, when
  // given, gets the identity of the file written (none when the write
  // failed): a caller that checks later whether another program replaced
  // the book compares with that, not with whatever the name leads to after
  // the write.
  static int WriteAddrBookFile(const char* path, const CVornAddrArray& entries,
                               std::optional<plat::file::Identity>* written = nullptr);
  // Appends one address to the personal book (made when missing); a
  // version-1 book is converted to version 2 on the way.
  static int AddToAddressBook(const CVornAddr* addr);
  // Writes the CSV form.
  static int ExportAddrBookToCSV(const CVornAddrArray& entries, const char* path);
  // Reads the CSV form into `out`.  A line that fails its checks is shown
  // with its number; the result is then 0, and `out` holds what was read.
  static int ImportCSVAddrBook(CVornAddrArray& out, const char* path);

  // New entries at the end of the TO, CC or BCC list.
  void AddG3AddrToTOList(const char* country, const char* area, const char* local, const char* alias);
  void AddG3AddrToCCList(const char* country, const char* area, const char* local, const char* alias);
  void AddG3AddrToBCCList(const char* country, const char* area, const char* local, const char* alias);
  void AddIFaxAddrToTOList(const char* email, const char* alias);
  void AddIFaxAddrToCCList(const char* email, const char* alias);
  void AddIFaxAddrToBCCList(const char* email, const char* alias);
  void AddPDLAddrToTOList(const char* name, const CVornAddr* list);
  void AddPDLAddrToCCList(const char* name, const CVornAddr* list);
  void AddPDLAddrToBCCList(const char* name, const CVornAddr* list);
  // A copy of the first single address of the shown book whose alias is
  // `alias` without regard to case.
  int GetVornAddr(const char* alias, CVornAddr& out) const;

  // The book paths and selector names from the registry.
  void ReadAddrBookPathFromRegistry();
  // Loads a book into the address list.
  int ReadAddrBookFile(const char* path);

  int GetMode() const { return m_nMode; }
  // The shown book's entries, in row order, and the recipients chosen.
  const std::vector<CVornAddr*>& GetEntries() const { return m_arrEntries; }
  const std::vector<CVornAddr*>& GetTOArray() const { return m_arrTO; }
  const std::vector<CVornAddr*>& GetCCArray() const { return m_arrCC; }
  const std::vector<CVornAddr*>& GetBCCArray() const { return m_arrBCC; }
  int GetEntryCount() const { return int(m_arrEntries.size()); }
  int GetShownBook() const { return m_nShownBook; }
  const std::string& GetPersonalPath() const { return m_strPersonalPath; }
  const std::string& GetGlobalPath() const { return m_strGlobalPath; }
  const std::string& GetTypedName() const { return m_strTypedName; }
  CCJListCtrl* GetAddrList() const { return m_listAddresses; }
  CCJListCtrl* GetRecipientList(int list) const;
  CMenuComboBox* GetBookSelector() const { return m_comboBooks; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

  void AddToAddrList(const std::string& text, CVornAddr* entry);
  void PopulateAddrList();
  void DeleteAddrFromAddrList();
  void EditAddr(int row);
  void ShowAddrProperty(int row);
  void ShowAddrProperty(const CVornAddr* entry);
  void DeleteAddressesFromTOList() { deleteRecipients(0); }
  void DeleteAddressesFromCCList() { deleteRecipients(1); }
  void DeleteAddressesFromBCCList() { deleteRecipients(2); }
  void SaveAddrBook();

  void OnTo() { moveToRecipients(0); }
  void OnCc() { moveToRecipients(1); }
  void OnBcc() { moveToRecipients(2); }
  void OnProperties();
  void OnNewAddr();
  void OnChangeLocate();
  void OnKillFocusAddresses();
  void OnRClickAddresses(int row);
  bool OnKeydownAddresses(int vk, bool ctrl);
  void OnDblClkAddress(int row);
  void OnRClickRecipients(int list, int row);
  void OnDblClkRecipients(int list, int row);
  void OnSelChangeAddrBook();
  void OnAddrBookSelRClick();
  void OnShowPrevAddrProperty() { browseProperty(-1); }
  void OnShowNextAddrProperty() { browseProperty(1); }

 private:
  void build();
  void construct();
  std::vector<CVornAddr*>& recipients(int list);
  void appendRecipient(int list, CVornAddr* entry, const std::string& text);
  void moveToRecipients(int list);
  void addG3(int list, const char* country, const char* area, const char* local, const char* alias);
  void addIFax(int list, const char* email, const char* alias);
  void addPDL(int list, const char* name, const CVornAddr* entry);
  void deleteRecipients(int list);
  void browseProperty(int step);
  void showRowProperties(int row, int listIndex, int addTo);
  void enableEntryButtons();
  void clearEntries();
  void syncEntriesFromRows();
  void loadEntries(CVornAddrArray& read);
  int64_t onMessage(uint32_t message);

  std::vector<CVornAddr*> m_arrEntries;
  std::vector<CVornAddr*> m_arrTO;
  std::vector<CVornAddr*> m_arrCC;
  std::vector<CVornAddr*> m_arrBCC;
  CMenuComboBox* m_comboBooks = nullptr;
  CCJListCtrl* m_listAddresses = nullptr;
  CCJListCtrl* m_listBCC = nullptr;
  CCJListCtrl* m_listCC = nullptr;
  CCJListCtrl* m_listTO = nullptr;
  QLineEdit* m_editLocate = nullptr;
  std::string m_strTypedName;
  int m_nMode = 2;
  int m_nShownBook = 0;
  std::string m_strPersonalPath;
  std::string m_strGlobalPath;
  int m_bBooksFromRegistry = 1;
  CVornAddrArray* m_pGiven = nullptr;
  // The personal book file as this dialog last read or wrote it; none when
  // its read failed.  A save that finds the file otherwise asks first.
  std::optional<plat::file::Identity> m_personalSeen;
};

namespace vornaddrbook {

// HKEY_LOCAL_MACHINE key and values that name the books.
inline constexpr const char kBookKey[] = "Software\\Telvora";
inline constexpr const char kPersonalNameValue[] = "PersonalAddrBookName";
inline constexpr const char kPersonalFileValue[] = "PersonalAddrBookFile";
inline constexpr const char kGlobalNameValue[] = "GlobalAddrBookName";
inline constexpr const char kGlobalFileValue[] = "GlobalAddrBookFile";
// The code page of texts in books and CSV files written by older tools
// (a DWORD, or its number as a string: 1252 or 932); 1252 when absent.
inline constexpr const char kLegacyCodePageValue[] = "LegacyCodePage";

inline constexpr const char kDefaultPersonalName[] = "Personal Telvora Address Book";
inline constexpr const char kDefaultGlobalName[] = "Global Telvora Address Book";
inline constexpr const char kDefaultBookFileName[] = "TLVXNMAB.TFB";

// The books as the registry names them, absent values filled with their
// defaults (the global file stays empty: no global book).
struct BookSettings {
  std::string personalName;
  std::string personalFile;
  std::string globalName;
  std::string globalFile;
};
PLAT_EXPORT BookSettings readBookSettings();

// The default personal book: TLVXNMAB.TFB in the system folder.
PLAT_EXPORT std::string defaultPersonalBookFile();
// The personal book: "PersonalAddrBookFile" when set and not empty, else
// the default.
PLAT_EXPORT std::string personalBookFile();

// The legacy encoding of texts that are not UTF-8.
PLAT_EXPORT plat::text::Encoding legacyEncoding();

// The question (Yes and No) before a save replaces the book `path` that
// another program changed after this window read it.
PLAT_EXPORT std::string changedBookQuestion(const std::string& path);

}  // namespace vornaddrbook
