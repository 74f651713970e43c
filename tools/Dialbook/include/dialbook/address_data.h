#pragma once
// The address book being edited: the device's address objects as named
// tables of entries, each entry a list of items (key, value, change flag)
// whose keys and defaults come from the definition file.  Tables are
// turned into and out of address lines: the device's address text (MFP
// READ and SEND) and the address file (FILE READ and SAVE).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dialbook {

class CAddrBookCfg;
class CAddrCommonCfg;

// How the main dialog classifies an entry; never written out.
enum EntryClass { CLASS_NONE = 0, CLASS_SINGLE = 1, CLASS_GROUP = 2 };

struct AddressEntry {
  std::vector<std::string> keys, values;
  std::vector<uint32_t> changeFlags;  // 0 loaded or defaulted, else the setter's flag
  int entryClass = CLASS_NONE;

  // The position of the first item with that key, -1 when there is none.
  int Find(std::string_view key) const;
};

struct AddressTable {
  std::string name;
  std::vector<AddressEntry> entries;
};

// One entry as text: items "key=value" joined by one TAB.  A value holds no
// TAB and no line end.
using AddressLine = std::string;

// True when a key or value can stand in an address line: it holds no TAB,
// carriage return or line feed.
bool IsAddressValue(std::string_view value);

class CAddressData {
 public:
  // `book` gives the tables' defaults, derived and summed items; `common`
  // the address file's messages and their caption.
  CAddressData(const CAddrBookCfg& book, const CAddrCommonCfg& common) : book_(book), common_(common) {}

  int IsModified() const { return modified_; }
  void ClearModified() { modified_ = 0; }
  void SetModified() { modified_ = 1; }

  const std::vector<AddressTable>& Tables() const { return tables_; }

  int AddTable(std::string_view name);
  int RemoveTable(std::string_view name);
  void RemoveAll() { tables_.clear(); }
  int FindTable(std::string_view name) const;
  int GetEntryCount(std::string_view table) const;
  int GetClassCount(std::string_view table, int cls) const;

  int InsertEntry(std::string_view table, int position);
  int FindEntryOfClass(int tableIndex, int n, int cls) const;
  int InsertEntryOfClass(std::string_view table, int n, int cls);
  int DeleteEntry(std::string_view table, int position);
  int DeleteEntryOfClass(std::string_view table, int n, int cls);

  int GetValue(std::string_view table, int entry, std::string_view key, std::string& value) const;
  int GetValueOfClass(std::string_view table, int n, std::string_view key, std::string& value, int cls) const;
  // 1 when the entry has the key (also for an equal value, which changes
  // nothing); 0 when the table, entry or key is missing, and for a value
  // that cannot stand in an address line.
  int SetValue(std::string_view table, int entry, std::string_view key, std::string_view value, uint32_t changeFlag);
  int SetValueOfClass(std::string_view table, int n, std::string_view key, std::string_view value,
                      uint32_t changeFlag, int cls);
  // Sets the entry's items from a line.  Items the entry lacks are added
  // after its own, so that what the device or a file gave is kept.
  int SetLine(std::string_view table, int entry, std::string_view line, uint32_t changeFlag);

  int FindEntry(std::string_view table, std::string_view key, std::string_view value) const;
  int GetColumnValues(std::string_view table, std::string_view key, std::vector<std::string>& values) const;
  int SetEntryClass(std::string_view table, int entry, int cls);
  // `order[j]` is the 1-based old position of the entry that goes to j.
  // 0, and nothing moved, when the list is no permutation of the entries.
  int Reorder(std::string_view table, const std::vector<int>& order);
  // The same among the entries of one class, which come first; the others follow in their order.
  int ReorderClass(std::string_view table, const std::vector<int>& order, int cls);
  int UpdateSums(std::string_view table);

  // The table from the device: one entry per line (an empty line gives the
  // defaults), items whose type item marks them all double-byte read from
  // JIS codes, the others from the device's code page.
  int ReplaceTable(std::string_view table, const std::vector<AddressLine>& lines);
  // The table to the device: one line per entry, empty items left out,
  // all-double-byte items in JIS codes.  0 and no line when the table is missing.
  int MakeLines(std::string_view table, std::vector<AddressLine>& lines) const;
  // The first item of the table whose value holds a character the device's
  // code page has no code for (it would reach the device as '?'): its
  // entry, or -1 when there is none, with its key and value.
  int FindValueWithoutCode(std::string_view table, std::string& key, std::string& value) const;
  // FILE READ of the table's block: the number of entries read, -1 on failure.
  int ReadFile(const std::string& path, std::string_view table);
  // FILE SAVE of the table's block, the other tables' blocks kept: 0 or
  // more on success; -1 when the file could not be read or written, which
  // leaves it as it was.
  int WriteFile(const std::string& path, std::string_view table);
  // The two halves of the file operations on an address file's lines
  // (as read, line ends removed): the table's block read into the table
  // (the number of entries read), and the other tables' blocks as they
  // are to be written back, each line ended with CR LF.
  int ReadBlock(const std::vector<std::string>& lines, std::string_view table);
  static std::string OtherBlocks(const std::vector<std::string>& lines, std::string_view table);

 private:
  AddressTable* table(std::string_view name);
  const AddressTable* table(std::string_view name) const;
  AddressEntry* entry(std::string_view table, int index);
  const AddressEntry* entry(std::string_view table, int index) const;
  int nthOfClass(const AddressTable& t, int n, int cls) const;
  void updateDerived(std::string_view table, AddressEntry& e, std::string_view key, uint32_t changeFlag);
  void showFileMessage(const char* key) const;
  void decodeDeviceValues(std::string_view table, AddressEntry& e) const;
  // Whether item i's type item marks it all double-byte (JIS codes).
  bool typedAsJis(std::string_view table, const AddressEntry& e, size_t i) const;

  const CAddrBookCfg& book_;
  const CAddrCommonCfg& common_;
  std::vector<AddressTable> tables_;
  int modified_ = 0;
};

}  // namespace dialbook
