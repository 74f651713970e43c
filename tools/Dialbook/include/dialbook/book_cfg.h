#pragma once
// DIALBOOK.CFG: one device model's address book: its tables (device address
// objects), the items of their entries, the columns of every tab page's
// grids, the defaults of new entries, the value checks, the derived and
// summed items, the INSERT dialog's marker item, the one-touch relation and
// the row limits.  The lookups answer the pages' questions from the loaded
// text and keep no state: every call splits the item line it needs again.
#include <string>
#include <string_view>
#include <vector>

namespace dialbook {

class CAddressData;

inline constexpr const char* kBookCfgName = "DIALBOOK.CFG";

// The tab pages.
enum PageKind {
  PAGE_ABBRNO = 1,
  PAGE_ONETOUCH2 = 2,
  PAGE_ADDRESS = 3,
  PAGE_DIRECTORY = 4,
  PAGE_ONETOUCH = 5,
  PAGE_GROUP = 6,
};

// The grids of the one-touch and group pages: left the entries, right the members.
enum class Side { Left, Right };

struct DefaultSet {
  std::vector<std::string> keys, values;
};

struct FigureAndTypeSet {
  std::vector<std::string> items, figureItems, typeItems, typeBits;
};

struct SumSet {
  std::vector<std::string> sumItems;
  std::vector<std::vector<std::string>> members;  // one list per sum item
};

// One item section: the table it shows and its grids' item lines.
struct ItemTable {
  std::string objectName;  // empty when the section is absent: no tab
  std::vector<std::string> leftLines, rightLines;
  std::vector<std::string> rightVariables;  // group entries' member items, in slot order
  std::string rightVariableSum;             // group entries' member count item
  std::string leftPercentage;
  std::string horizontalScroll;  // "off" (any case) turns the scroll bar off
};

class CAddrBookCfg {
 public:
  CAddrBookCfg() = default;
  virtual ~CAddrBookCfg() = default;

  // The model folder, with a trailing separator.
  void SetFolder(std::string folder) { folder_ = std::move(folder); }
  const std::string& Folder() const { return folder_; }

  // Reads DIALBOOK.CFG from the model folder: 1, or 0 when its last line
  // has no line feed; -1, after an information box with `openFailed` or
  // `readFailed` (MFPADDCM.CFG's DialbookFileOpen and DialbookFileRead) and
  // `caption`, when it cannot be opened or read.  What was read before a
  // read error stays.
  int Load(const std::string& openFailed, const std::string& readFailed, const std::string& caption);
  // The same on lines already in memory; the reading states carry on from
  // the lines read before.
  void ReadLines(const std::vector<std::string>& lines);

  // The item section of a page.
  const ItemTable& TableOf(int kind) const;

  // Column shape.  A column index outside its list answers as a line without fields.
  int GetColumnCount(int kind) const;
  int GetLeftColumnCount(int kind) const;
  int GetRightColumnCount(int kind) const;
  int GetColumnTitle(int kind, int index, std::string& title, Side side = Side::Left) const;
  int GetColumnWidth(int kind, int index, Side side = Side::Left) const;  // twips
  int GetColumnAlign(int kind, int index, Side side = Side::Left) const;  // 0 left, 3 centre, 6 right
  void GetSortTypes(int kind, std::vector<std::string>& types, Side side = Side::Left) const;
  int GetColumnLine(int kind, int index, std::string& line, Side side = Side::Left) const;
  // Fields 1 and 2 of the item line: the table and item a column shows.
  int GetColumnItem(int kind, int index, std::string& table, std::string& item, Side side = Side::Left) const;
  // The group page's member column `index`: the group table and comma field
  // `field` of right variable `index`.
  int GetGroupColumnItem(int index, int field, std::string& table, std::string& item) const;
  int FindLeftRow(int kind, std::string_view table, std::string_view item) const;
  // The column title that shows the table's item on some page (field 4 of
  // its item line), else the item's own name.
  std::string ItemTitle(std::string_view table, std::string_view item) const;

  // Cell values: the column's table and item, then the address data.
  int GetCellValue(const CAddressData& data, int kind, int entry, int index, std::string& value) const;
  // `field` is the comma field of the group page's right variables (right side of kind 6 only).
  int GetCellValueOfClass(const CAddressData& data, int kind, int n, int index, std::string& value, int cls,
                          Side side = Side::Left, int field = 0) const;
  int SetCellValue(CAddressData& data, int kind, int entry, int index, const std::string& value,
                   Side side = Side::Left) const;
  int SetCellValueOfClass(CAddressData& data, int kind, int n, int index, const std::string& value, int cls) const;
  // The group page's member cells, with the caller's change flag.
  int SetGroupCellValueOfClass(CAddressData& data, int kind, int n, int index, int field, const std::string& value,
                               int cls, unsigned changeFlag) const;

  // Translations and tests.
  int IsNoEditCell(const CAddressData& data, int entry, int index) const;
  int CodeToGroupString(int kind, int index, std::string_view code, std::string& text) const;
  int GroupStringToCode(int kind, int index, std::string_view text, std::string& code) const;
  int GetRelatedValues(const CAddressData& data, std::string_view value, std::vector<std::string>& values) const;
  int IsArrangeItem(std::string_view table, std::string_view item) const;
  int GetArrangeValues(const CAddressData& data, std::string_view table, int entry,
                       std::vector<std::string>& values) const;
  int FindSumItem(std::string_view table, std::string_view item, std::string& sumItem) const;
  // The item's position in the first [FigureAndType] set of the table that
  // lists it (`set` that set), -1 when none.
  int FindFigureAndType(std::string_view table, std::string_view item, const FigureAndTypeSet** set) const;
  int GetDefaults(std::string_view table, std::vector<std::string>& keys, std::vector<std::string>& values) const;
  int FindCheckMessage(std::string_view type, std::string& message) const;

  // [General]
  std::string FormatVersion, ContentsVersion, ModelName, ModelBitmap, HelpPath, HelpFile, ShowRow, ShowRowPlus;
  std::vector<std::string> DefaultNames;
  std::vector<DefaultSet> Defaults;
  std::vector<std::string> CheckTypes, CheckMessages;
  std::vector<std::string> FigureNames;
  std::vector<FigureAndTypeSet> Figures;
  std::vector<std::string> SumNames;
  std::vector<SumSet> Sums;
  ItemTable AddressTable, AbbrnoTable, Onetouch2Table, OnetouchTable, DirectoryTable, GroupTable;
  // [InsertDialog]
  std::string InsertTable, InsertItem, OnetouchMarker, GroupMarker;
  // [OnetouchDialEntryNumber]
  std::string EntryNumberTable, EntryNumberItem;
  // [NoEditOnetouchDial]
  std::vector<std::string> NoEditTables, NoEditItems;
  // [OnetouchGroupString]
  std::string GroupStringTable, GroupStringItem;
  std::vector<std::string> GroupStringCodes, GroupStringTexts;
  // [MaxRow]
  int MaxRowAddress = 0, MaxRowAddressGroup = 0, MaxRowAbbrno = 0, MaxRowOnetouch2 = 0, MaxRowOnetouchLeft = 0,
      MaxRowOnetouchRight = 0;
  std::vector<std::string> ArrangeNames;
  std::vector<std::vector<std::string>> Arranges;
  // [ItemOnetouch] RELATION
  std::string OnetouchRelation;

 private:
  void readLine(const std::string& line);
  void readItemLine(int section, std::string_view line);
  const std::vector<std::string>& linesOf(int kind, Side side) const;
  const std::string& lineAt(int kind, Side side, int index) const;
  int columnItem(int kind, Side side, int index, int field, std::string& table, std::string& item) const;
  int translateGroupString(int kind, int index, std::string_view from, const std::vector<std::string>& froms,
                           const std::vector<std::string>& tos, std::string& to) const;

  std::string folder_;
  int section_ = -1;
  // What the next line of each item section means (see book_cfg.cpp).
  int itemState_[6] = {};
  bool groupStringVariableSeen_ = false;
};

}  // namespace dialbook
