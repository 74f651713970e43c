/*
 * Keeps the address tables in memory, each a named list of entries whose keys, values and change
 * flags are parallel arrays. Lookups by table name and entry index go through table and entry,
 * which give null for what does not exist, and the calls that count within one entry class first
 * turn their number into a plain index with nthOfClass. Edits and loaded lines meet in SetValue,
 * which refuses texts an address line cannot carry, refreshes the derived items and marks the data
 * modified for change flag 1. Inserting, deleting and reordering leave that mark alone.
 */
#include <dialbook/address_data.h>

#include <dialbook/book_cfg.h>
#include <toollib/cfg_text.h>

#include "decimal.h"

#include <algorithm>

namespace dialbook {

// TAB separates the items of an address line and a line end closes it, so a text holding either
// would come back as different items. An empty text passes.
bool IsAddressValue(std::string_view value) { return value.find_first_of("\t\r\n") == std::string_view::npos; }

// The index found serves keys, values and changeFlags alike, so the three must grow together. With
// a duplicate key the first one counts.
int AddressEntry::Find(std::string_view key) const {
  const auto it = std::find(keys.begin(), keys.end(), key);
  return it == keys.end() ? -1 : static_cast<int>(it - keys.begin());
}

AddressTable* CAddressData::table(std::string_view name) {
  for (AddressTable& t : tables_)
    if (t.name == name) return &t;
  return nullptr;
}

const AddressTable* CAddressData::table(std::string_view name) const {
  // The cast lets both overloads share one search; the non-const one only looks up and changes
  // nothing.
  return const_cast<CAddressData*>(this)->table(name);
}

// The pointer goes stale as soon as entries are inserted into or erased from the table, so it must
// be fetched again afterwards.
AddressEntry* CAddressData::entry(std::string_view name, int index) {
  AddressTable* t = table(name);
  if (t == nullptr || index < 0 || index >= static_cast<int>(t->entries.size())) return nullptr;
  return &t->entries[index];
}

const AddressEntry* CAddressData::entry(std::string_view name, int index) const {
  return const_cast<CAddressData*>(this)->entry(name, index);
}

// Counts from 0 within the class. With the classes 0, 2, 0, 2, n = 1 and cls = 2 give index 3.
// When the class has no such entry the result is the table's size: an insertion there appends,
// while entry and DeleteEntry refuse it as out of range.
int CAddressData::nthOfClass(const AddressTable& t, int n, int cls) const {
  int seen = 0;
  for (size_t i = 0; i < t.entries.size(); ++i)
    if (t.entries[i].entryClass == cls && seen++ == n) return static_cast<int>(i);
  return static_cast<int>(t.entries.size());
}

// Adding a name already present returns the existing table with its entries untouched, so names
// stay unique.
int CAddressData::AddTable(std::string_view name) {
  const int at = FindTable(name);
  if (at >= 0) return at;
  tables_.push_back({std::string(name), {}});
  return static_cast<int>(tables_.size()) - 1;
}

int CAddressData::RemoveTable(std::string_view name) {
  const int at = FindTable(name);
  // The tables behind the removed one move down by one, so table indices held from before no
  // longer fit.
  if (at >= 0) tables_.erase(tables_.begin() + at);
  return at;
}

int CAddressData::FindTable(std::string_view name) const {
  for (size_t i = 0; i < tables_.size(); ++i)
    if (tables_[i].name == name) return static_cast<int>(i);
  return -1;
}

// -1 means there is no such table, 0 a table without entries.
int CAddressData::GetEntryCount(std::string_view name) const {
  const AddressTable* t = table(name);
  return t ? static_cast<int>(t->entries.size()) : -1;
}

int CAddressData::GetClassCount(std::string_view name, int cls) const {
  const AddressTable* t = table(name);
  if (t == nullptr) return -1;
  return static_cast<int>(std::count_if(t->entries.begin(), t->entries.end(),
                                        [cls](const AddressEntry& e) { return e.entryClass == cls; }));
}

int CAddressData::InsertEntry(std::string_view name, int position) {
  AddressTable* t = table(name);
  if (t == nullptr) return -1;
  AddressEntry e;
  std::vector<std::string> keys, values;
  book_.GetDefaults(name, keys, values);
  for (size_t i = 0; i < keys.size(); ++i) {
    // What could not travel in an address line does not enter: such a key
    // is left out, such a default starts empty.
    if (!IsAddressValue(keys[i])) continue;
    e.keys.push_back(keys[i]);
    e.values.push_back(IsAddressValue(values[i]) ? values[i] : std::string());
    e.changeFlags.push_back(0);
  }
  // A position outside the table appends: with 5 entries, both -1 and 7 give index 5.
  const int at = position < 0 || position > static_cast<int>(t->entries.size()) ? static_cast<int>(t->entries.size())
                                                                                 : position;
  t->entries.insert(t->entries.begin() + at, std::move(e));
  return at;
}

int CAddressData::FindEntryOfClass(int tableIndex, int n, int cls) const {
  if (tableIndex < 0 || tableIndex >= static_cast<int>(tables_.size())) return 0;
  return nthOfClass(tables_[tableIndex], n, cls);
}

int CAddressData::InsertEntryOfClass(std::string_view name, int n, int cls) {
  const AddressTable* t = table(name);
  if (t == nullptr) return -1;
  // The new entry takes the place of the class's n-th one and pushes it back. With the classes 0,
  // 2, 0 and cls = 2, n = 0 inserts at index 1, while n = 1 finds none and appends at index 3. The
  // place is looked up before the insertion, as the new entry gets its class only afterwards.
  const int at = InsertEntry(name, nthOfClass(*t, n, cls));
  table(name)->entries[at].entryClass = cls;
  return n;
}

int CAddressData::DeleteEntry(std::string_view name, int position) {
  AddressTable* t = table(name);
  if (t == nullptr || t->entries.empty() || position < 0 || position >= static_cast<int>(t->entries.size())) return -1;
  t->entries.erase(t->entries.begin() + position);
  return position;
}

int CAddressData::DeleteEntryOfClass(std::string_view name, int n, int cls) {
  const AddressTable* t = table(name);
  if (t == nullptr) return -1;
  return DeleteEntry(name, nthOfClass(*t, n, cls)) < 0 ? -1 : n;
}

// The return value tells a missing entry or key (0) from an item that is present but empty (1);
// value is empty in both cases.
int CAddressData::GetValue(std::string_view name, int index, std::string_view key, std::string& value) const {
  value.clear();
  const AddressEntry* e = entry(name, index);
  const int at = e ? e->Find(key) : -1;
  if (at < 0) return 0;
  value = e->values[at];
  return 1;
}

int CAddressData::GetValueOfClass(std::string_view name, int n, std::string_view key, std::string& value,
                                  int cls) const {
  const AddressTable* t = table(name);
  if (t == nullptr) {
    value.clear();
    return 0;
  }
  return GetValue(name, nthOfClass(*t, n, cls), key, value);
}

// Refreshes the items computed from the one under key: its length in the code page and, when a
// type bit is defined, that bit's value for an all double-byte text or "0" for any other. Items
// the entry lacks are skipped, not added. The caller's change flag is passed on to them.
void CAddressData::updateDerived(std::string_view name, AddressEntry& e, std::string_view key, uint32_t changeFlag) {
  const FigureAndTypeSet* set = nullptr;
  const int at = book_.FindFigureAndType(name, key, &set);
  if (at < 0) return;
  const int source = e.Find(key);
  if (source < 0) return;
  const std::string& figureItem = set->figureItems[at];
  const std::string& typeItem = set->typeItems[at];
  const std::string& bit = set->typeBits[at];
  // Written directly: derived items derive nothing themselves.
  const std::string value = e.values[source];
  const auto put = [&](const std::string& item, std::string text) {
    const int i = e.Find(item);
    if (i < 0) return;
    e.values[i] = std::move(text);
    e.changeFlags[i] = changeFlag;
  };
  if (!figureItem.empty()) put(figureItem, std::to_string(toollib::MfpCodePageLength(value)));
  if (!typeItem.empty() && !bit.empty()) {
    put(typeItem, toollib::MfpIsAllDoubleByte(value) ? TypeBitValue(bit) : "0");
  }
}

int CAddressData::SetValue(std::string_view name, int index, std::string_view key, std::string_view value,
                           uint32_t changeFlag) {
  AddressEntry* e = entry(name, index);
  const int i = e && IsAddressValue(value) ? e->Find(key) : -1;
  if (i < 0) return 0;
  // An unchanged value counts as success but leaves its change flag, the derived items and the
  // modified mark as they were.
  if (e->values[i] == value) return 1;
  e->values[i] = std::string(value);
  e->changeFlags[i] = changeFlag;
  updateDerived(name, *e, key, changeFlag);
  // Loading passes change flag 0 and so does not mark the data as edited.
  if (changeFlag == 1) modified_ = 1;
  return 1;
}

int CAddressData::SetValueOfClass(std::string_view name, int n, std::string_view key, std::string_view value,
                                  uint32_t changeFlag, int cls) {
  const AddressTable* t = table(name);
  if (t == nullptr) return 0;
  return SetValue(name, nthOfClass(*t, n, cls), key, value, changeFlag);
}

// Pieces are applied in order, so a key given twice keeps its last acceptable value. A derived
// item standing after its source overrides the computed value; one standing before it is computed
// anew when the source changes.
int CAddressData::SetLine(std::string_view name, int index, std::string_view line, uint32_t changeFlag) {
  AddressEntry* e = entry(name, index);
  if (e == nullptr) return 1;
  std::vector<std::string> pieces;
  toollib::MfpSplitChar(line, pieces, '\t', false);
  for (const std::string& piece : pieces) {
    const std::string key = toollib::CMfpCfgLine::GetKey(piece);
    const std::string value = toollib::CMfpCfgLine::GetValue(piece);
    if (key.empty() || !IsAddressValue(key)) continue;
    // An item the definition does not list is kept rather than lost on the
    // way back to the device or the file.
    if (e->Find(key) < 0) {
      // The key enters with an empty value so that SetValue finds it and treats it like a defined
      // item. If SetValue refuses the text, the item stays empty.
      e->keys.push_back(key);
      e->values.emplace_back();
      e->changeFlags.push_back(0);
    }
    SetValue(name, index, key, value, changeFlag);
  }
  return 1;
}

// Gives -1 without the table and -2 without a match. An entry that lacks the key does not match
// even an empty value.
int CAddressData::FindEntry(std::string_view name, std::string_view key, std::string_view value) const {
  const AddressTable* t = table(name);
  if (t == nullptr) return -1;
  for (size_t i = 0; i < t->entries.size(); ++i) {
    std::string v;
    if (GetValue(name, static_cast<int>(i), key, v) && v == value) return static_cast<int>(i);
  }
  return -2;
}

int CAddressData::GetColumnValues(std::string_view name, std::string_view key, std::vector<std::string>& values) const {
  values.clear();
  const AddressTable* t = table(name);
  if (t == nullptr) return 0;
  for (size_t i = 0; i < t->entries.size(); ++i) {
    std::string v;
    // Entries without the key are skipped, so a position in values need not be the entry's index.
    if (GetValue(name, static_cast<int>(i), key, v)) values.push_back(v);
  }
  return static_cast<int>(values.size());
}

int CAddressData::SetEntryClass(std::string_view name, int index, int cls) {
  AddressEntry* e = entry(name, index);
  if (e == nullptr) return 0;
  // The entry keeps its place in the table, but the numbering within its old and its new class
  // shifts.
  e->entryClass = cls;
  return 1;
}

namespace {

// The entries picked by 1-based positions into `from`; false unless every
// position of `from` is named exactly once.
bool pickInOrder(std::vector<AddressEntry*>& from, const std::vector<int>& order, std::vector<AddressEntry>& out) {
  if (order.size() != from.size()) return false;
  std::vector<bool> taken(from.size());
  // The whole order is checked before anything is moved, so a refused order leaves the entries
  // intact. As the sizes are equal, no position out of range and none repeated means that none is
  // missing.
  for (const int p : order) {
    if (p < 1 || p > static_cast<int>(from.size()) || taken[p - 1]) return false;
    taken[p - 1] = true;
  }
  for (const int p : order) out.push_back(std::move(*from[p - 1]));
  return true;
}

}  // namespace

int CAddressData::Reorder(std::string_view name, const std::vector<int>& order) {
  return ReorderClass(name, order, -1);
}

// Each number in order names the old place, within the class, of the entry that comes next. The
// class's entries end up in front and the others follow in their old order: A and D of class 0
// with B and C of class 2, stored as A, B, C, D, become C, B, A, D for cls 2 and order 2, 1.
int CAddressData::ReorderClass(std::string_view name, const std::vector<int>& order, int cls) {
  AddressTable* t = table(name);
  if (t == nullptr) return 0;
  // cls -1: every entry takes part.
  std::vector<AddressEntry*> members, others;
  for (AddressEntry& e : t->entries) (cls < 0 || e.entryClass == cls ? members : others).push_back(&e);
  std::vector<AddressEntry> rebuilt;
  if (!pickInOrder(members, order, rebuilt)) return 0;
  for (AddressEntry* e : others) rebuilt.push_back(std::move(*e));
  t->entries = std::move(rebuilt);
  return 1;
}

int CAddressData::UpdateSums(std::string_view name) {
  AddressTable* t = table(name);
  if (t == nullptr) return 1;
  for (size_t index = 0; index < t->entries.size(); ++index) {
    const AddressEntry& e = t->entries[index];
    std::vector<std::pair<std::string, int>> counts;  // sum item, non-empty members
    for (size_t i = 0; i < e.keys.size(); ++i) {
      std::string sum;
      if (!book_.FindSumItem(name, e.keys[i], sum)) continue;
      auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == sum; });
      // The sum is entered before the value is tested, so that a sum whose members are all empty
      // is written as 0. Members "a", "" and "b" give 2.
      if (it == counts.end()) it = counts.insert(counts.end(), {sum, 0});
      if (!e.values[i].empty()) ++it->second;
    }
    // Written only after the entry's items are all counted, as SetValue changes the very entry
    // being read. A count that stays the same does not mark the data modified.
    for (const auto& [sum, count] : counts) SetValue(name, static_cast<int>(index), sum, std::to_string(count), 1);
  }
  return 1;
}

}  // namespace dialbook
