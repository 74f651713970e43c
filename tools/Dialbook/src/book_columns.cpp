// The column model and lookups of the loaded definition file.
#include <dialbook/address_data.h>
#include <dialbook/book_cfg.h>
#include <toollib/cfg_text.h>

#include "decimal.h"

#include <algorithm>
#include <climits>

namespace dialbook {

namespace {

std::vector<std::string> fieldsOf(std::string_view line) {
  std::vector<std::string> f;
  toollib::MfpSplitEscaped(line, f, true);
  return f;
}

}  // namespace

const std::vector<std::string>& CAddrBookCfg::linesOf(int kind, Side side) const {
  const ItemTable& t = TableOf(kind);
  return side == Side::Right ? t.rightLines : t.leftLines;
}

const std::string& CAddrBookCfg::lineAt(int kind, Side side, int index) const {
  // An index outside the list reads as an empty line: every lookup fails.
  static const std::string none;
  const std::vector<std::string>& lines = linesOf(kind, side);
  return index >= 0 && index < static_cast<int>(lines.size()) ? lines[index] : none;
}

int CAddrBookCfg::GetColumnCount(int kind) const {
  const ItemTable& t = TableOf(kind);
  return static_cast<int>(t.leftLines.size() + t.rightLines.size());
}

int CAddrBookCfg::GetLeftColumnCount(int kind) const { return static_cast<int>(TableOf(kind).leftLines.size()); }

int CAddrBookCfg::GetRightColumnCount(int kind) const { return static_cast<int>(TableOf(kind).rightLines.size()); }

int CAddrBookCfg::GetColumnTitle(int kind, int index, std::string& title, Side side) const {
  const std::vector<std::string> f = fieldsOf(lineAt(kind, side, index));
  title = f.size() >= 4 ? f[3] : std::string();
  return f.size() >= 4 ? 1 : 0;
}

int CAddrBookCfg::GetColumnWidth(int kind, int index, Side side) const {
  const std::vector<std::string> f = fieldsOf(lineAt(kind, side, index));
  if (f.size() < 5) return 500;
  const long long w = LeadingDecimal(f[4]);
  const long long twips = (kind == PAGE_ADDRESS || kind == PAGE_DIRECTORY) && w <= 11 ? 88 * w + 96 : 96 * w;
  return static_cast<int>(std::clamp<long long>(twips, INT_MIN, INT_MAX));
}

int CAddrBookCfg::GetColumnAlign(int kind, int index, Side side) const {
  const std::vector<std::string> f = fieldsOf(lineAt(kind, side, index));
  if (f.size() < 6) return 0;
  if (f[5] == "CENTER") return 3;
  if (f[5] == "RIGHT") return 6;
  return 0;
}

void CAddrBookCfg::GetSortTypes(int kind, std::vector<std::string>& types, Side side) const {
  types.clear();
  for (const std::string& line : linesOf(kind, side)) {
    const std::vector<std::string> f = fieldsOf(line);
    types.push_back(f.size() >= 7 ? f[6] : std::string());
  }
}

int CAddrBookCfg::GetColumnLine(int kind, int index, std::string& line, Side side) const {
  line = lineAt(kind, side, index);
  return 1;
}

int CAddrBookCfg::GetColumnItem(int kind, int index, std::string& table, std::string& item, Side side) const {
  table.clear();
  item.clear();
  const std::vector<std::string> f = fieldsOf(lineAt(kind, side, index));
  if (f.size() < 2) return 0;
  table = f[0];
  item = f[1];
  return 1;
}

std::string CAddrBookCfg::ItemTitle(std::string_view table, std::string_view item) const {
  for (const ItemTable* t : {&AddressTable, &AbbrnoTable, &Onetouch2Table, &OnetouchTable, &DirectoryTable, &GroupTable})
    for (const std::vector<std::string>* lines : {&t->leftLines, &t->rightLines})
      for (const std::string& line : *lines) {
        const std::vector<std::string> f = fieldsOf(line);
        if (f.size() >= 4 && f[0] == table && f[1] == item && !f[3].empty()) return f[3];
      }
  return std::string(item);
}

int CAddrBookCfg::GetGroupColumnItem(int index, int field, std::string& table, std::string& item) const {
  table = GroupTable.objectName;
  item.clear();
  if (index < 0 || index >= static_cast<int>(GroupTable.rightVariables.size())) return 0;
  std::vector<std::string> parts;
  toollib::MfpSplitComma(GroupTable.rightVariables[index], parts, true);
  if (field < 0 || field >= static_cast<int>(parts.size())) return 0;
  item = parts[field];
  return 1;
}

int CAddrBookCfg::columnItem(int kind, Side side, int index, int field, std::string& table, std::string& item) const {
  if (kind == PAGE_GROUP && side == Side::Right) return GetGroupColumnItem(index, field, table, item);
  return GetColumnItem(kind, index, table, item, side);
}

int CAddrBookCfg::FindLeftRow(int kind, std::string_view table, std::string_view item) const {
  const std::vector<std::string>& lines = TableOf(kind).leftLines;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> f = fieldsOf(lines[i]);
    if (f.size() >= 2 && f[0] == table && f[1] == item) return static_cast<int>(i);
  }
  return -1;
}

int CAddrBookCfg::GetCellValue(const CAddressData& data, int kind, int entry, int index, std::string& value) const {
  value.clear();
  std::string table, item;
  if (!GetColumnItem(kind, index, table, item)) return 0;
  return data.GetValue(table, entry, item, value);
}

int CAddrBookCfg::GetCellValueOfClass(const CAddressData& data, int kind, int n, int index, std::string& value,
                                      int cls, Side side, int field) const {
  value.clear();
  std::string table, item;
  if (!columnItem(kind, side, index, field, table, item)) return 0;
  return data.GetValueOfClass(table, n, item, value, cls);
}

int CAddrBookCfg::SetCellValue(CAddressData& data, int kind, int entry, int index, const std::string& value,
                               Side side) const {
  std::string table, item;
  if (side == Side::Right && kind != PAGE_ONETOUCH) return 0;
  if (!GetColumnItem(kind, index, table, item, side)) return 0;
  // A member column writes only what belongs to the one-touch entry itself.
  if (side == Side::Right && table != OnetouchTable.objectName) return 0;
  return data.SetValue(table, entry, item, value, 1);
}

int CAddrBookCfg::SetCellValueOfClass(CAddressData& data, int kind, int n, int index, const std::string& value,
                                      int cls) const {
  std::string table, item;
  if (!GetColumnItem(kind, index, table, item)) return 0;
  return data.SetValueOfClass(table, n, item, value, 1, cls);
}

int CAddrBookCfg::SetGroupCellValueOfClass(CAddressData& data, int kind, int n, int index, int field,
                                           const std::string& value, int cls, unsigned changeFlag) const {
  std::string table, item;
  if (kind != PAGE_GROUP || !GetGroupColumnItem(index, field, table, item)) return 0;
  return data.SetValueOfClass(table, n, item, value, changeFlag, cls);
}

int CAddrBookCfg::IsNoEditCell(const CAddressData& data, int entry, int index) const {
  std::string marker;
  if (!data.GetValue(InsertTable, entry, InsertItem, marker) || marker != OnetouchMarker) return 0;
  const std::vector<std::string>& lines = OnetouchTable.leftLines;
  if (index < 0 || index >= static_cast<int>(lines.size())) return 0;
  const std::vector<std::string> f = fieldsOf(lines[index]);
  if (f.size() < 2) return 0;
  for (size_t i = 0; i < NoEditTables.size(); ++i)
    if (NoEditTables[i] == f[0] && NoEditItems[i] == f[1]) return 1;
  return 0;
}

int CAddrBookCfg::translateGroupString(int kind, int index, std::string_view from, const std::vector<std::string>& froms,
                                       const std::vector<std::string>& tos, std::string& to) const {
  to.clear();
  std::string table, item;
  if (!GetColumnItem(kind, index, table, item) || table != GroupStringTable || item != GroupStringItem) return 0;
  for (size_t i = 0; i < froms.size(); ++i)
    if (froms[i] == from) {
      to = tos[i];
      return 1;
    }
  return 0;
}

int CAddrBookCfg::CodeToGroupString(int kind, int index, std::string_view code, std::string& text) const {
  return translateGroupString(kind, index, code, GroupStringCodes, GroupStringTexts, text);
}

int CAddrBookCfg::GroupStringToCode(int kind, int index, std::string_view text, std::string& code) const {
  return translateGroupString(kind, index, text, GroupStringTexts, GroupStringCodes, code);
}

int CAddrBookCfg::GetRelatedValues(const CAddressData& data, std::string_view value,
                                   std::vector<std::string>& values) const {
  values.clear();
  std::vector<std::string> relation;
  if (toollib::MfpSplitComma(OnetouchRelation, relation, true) < 2) return 0;
  const int e = data.FindEntry(relation[0], relation[1], value);
  // The first member column holds the member's own value.
  for (size_t i = 1; i < OnetouchTable.rightLines.size(); ++i) {
    const std::vector<std::string> f = fieldsOf(OnetouchTable.rightLines[i]);
    if (f.size() < 2) continue;
    std::string v;
    if (e >= 0) data.GetValue(f[0], e, f[1], v);
    values.push_back(v);
  }
  return 1;
}

int CAddrBookCfg::IsArrangeItem(std::string_view table, std::string_view item) const {
  for (size_t s = 0; s < ArrangeNames.size(); ++s)
    if (ArrangeNames[s] == table)
      for (const std::string& i : Arranges[s])
        if (i == item) return 1;
  return 0;
}

int CAddrBookCfg::GetArrangeValues(const CAddressData& data, std::string_view table, int entry,
                                   std::vector<std::string>& values) const {
  values.clear();
  for (size_t s = 0; s < ArrangeNames.size(); ++s) {
    if (ArrangeNames[s] != table) continue;
    for (const std::string& item : Arranges[s]) {
      std::string v;
      if (data.GetValue(table, entry, item, v) && !v.empty()) values.push_back(v);
    }
  }
  return static_cast<int>(values.size());
}

int CAddrBookCfg::FindSumItem(std::string_view table, std::string_view item, std::string& sumItem) const {
  for (size_t s = 0; s < SumNames.size(); ++s) {
    if (SumNames[s] != table) continue;
    const SumSet& set = Sums[s];
    for (size_t i = 0; i < set.sumItems.size(); ++i)
      for (const std::string& member : set.members[i])
        if (member == item) {
          sumItem = set.sumItems[i];
          return 1;
        }
  }
  return 0;
}

int CAddrBookCfg::FindFigureAndType(std::string_view table, std::string_view item, const FigureAndTypeSet** set) const {
  for (size_t s = 0; s < FigureNames.size(); ++s) {
    if (FigureNames[s] != table) continue;
    const std::vector<std::string>& items = Figures[s].items;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == item) {
        if (set) *set = &Figures[s];
        return static_cast<int>(i);
      }
  }
  return -1;
}

int CAddrBookCfg::GetDefaults(std::string_view table, std::vector<std::string>& keys,
                              std::vector<std::string>& values) const {
  keys.clear();
  values.clear();
  for (size_t s = 0; s < DefaultNames.size(); ++s)
    if (DefaultNames[s] == table) {
      keys = Defaults[s].keys;
      values = Defaults[s].values;
      return 1;
    }
  return 0;
}

int CAddrBookCfg::FindCheckMessage(std::string_view type, std::string& message) const {
  for (size_t i = 0; i < CheckTypes.size(); ++i)
    if (CheckTypes[i] == type) {
      message = CheckMessages[i];
      return static_cast<int>(i);
    }
  return -1;
}

}  // namespace dialbook
