// The store of device setting values and its edit rules.
#include <prefs/setting_cfg.h>
#include <prefs/setting_store.h>
#include <toollib/cfg_text.h>

#include <algorithm>
#include <cstdlib>

namespace prefs {

namespace {

// Keys may repeat in a record, and the first one wins in every lookup that goes through here.
int firstEntry(const CSettingObjectRecord& r, std::string_view key) {
  for (size_t i = 0; i < r.keys.size(); ++i)
    if (r.keys[i] == key) return static_cast<int>(i);
  return -1;
}

// Keys, values and changed are parallel, so all three lose the same index. Later entries move down
// by one, and indexes kept from before are stale.
void removeEntry(CSettingObjectRecord& r, int i) {
  r.keys.erase(r.keys.begin() + i);
  r.values.erase(r.values.begin() + i);
  r.changed.erase(r.changed.begin() + i);
}

void appendEntry(CSettingObjectRecord& r, std::string key, std::string value, unsigned changed) {
  r.keys.push_back(std::move(key));
  r.values.push_back(std::move(value));
  r.changed.push_back(changed);
}

// Text that does not start with a number gives 0, and reading stops at the first other character:
// "12x" gives 12.
long long decimal(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

}  // namespace

int CSettingValueStore::FindObject(std::string_view object) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == object) return static_cast<int>(i);
  return -1;
}

// The index is shared by names_ and records_. Adding may move the records, so take references to
// them only afterwards.
int CSettingValueStore::AddObject(std::string_view object) {
  const int found = FindObject(object);
  if (found >= 0) return found;
  names_.emplace_back(object);
  records_.emplace_back();
  return static_cast<int>(names_.size() - 1);
}

void CSettingValueStore::Clear() {
  names_.clear();
  records_.clear();
}

// The index must come from AddObject or FindObject, as it is not checked. Nothing is marked as
// changed and a repeated key is kept, which suits loading.
void CSettingValueStore::AppendEntry(int index, std::string_view key, std::string_view value) {
  appendEntry(records_[static_cast<size_t>(index)], std::string(key), std::string(value), 0);
}

// The modified state comes over with the data, so a freshly filled store replaces pending edits
// and their mark.
void CSettingValueStore::Replace(CSettingValueStore&& other) {
  names_ = std::move(other.names_);
  records_ = std::move(other.records_);
  modified_ = other.modified_;
}

// The return value tells a missing key (0) from one stored as empty (1); the text is empty in both
// cases.
int CSettingValueStore::GetValue(std::string_view object, std::string_view key, std::string* value) const {
  if (value) value->clear();
  const int o = FindObject(object);
  if (o < 0) return 0;
  const CSettingObjectRecord& r = records_[static_cast<size_t>(o)];
  const int i = firstEntry(r, key);
  if (i < 0) return 0;
  if (value) *value = r.values[static_cast<size_t>(i)];
  return 1;
}

// An ordinary key can only be changed where it already exists. A priority key is added by its
// first non-empty value and removed by an empty one. Returns 1 if the key was found or added, and
// 0 if the value was not taken.
int CSettingValueStore::SetValue(std::string_view object, std::string_view key, std::string_view value) {
  const bool priority = setting_.IsPriorityVariable(object, key);
  int o = FindObject(object);
  if (o < 0) {
    if (!priority || value.empty()) return 0;
    o = AddObject(object);
  }
  CSettingObjectRecord& r = records_[static_cast<size_t>(o)];
  const int i = firstEntry(r, key);
  if (i >= 0) {
    const auto at = static_cast<size_t>(i);
    if (r.values[at] != value) {
      if (!priority || !value.empty()) {
        r.values[at] = value;
        r.changed[at] = 1;
      } else {
        removeEntry(r, i);
      }
      // The companions are derived from the value, so they follow each change. This call may add
      // or remove entries, so the index found above must not be used after it.
      UpdateCompanions(object, key, o, value, priority);
      modified_ = 1;
    } else if (priority && value.empty()) {
      removeEntry(r, i);
      UpdateCompanions(object, key, o, value, priority);
    }
    return 1;
  }
  if (!priority || value.empty()) return 0;
  appendEntry(r, std::string(key), std::string(value), 1);
  UpdateCompanions(object, key, o, value, priority);
  modified_ = 1;
  return 1;
}

// The result is 1 only when an existing entry was rewritten; adding or removing one gives 0.
int CSettingValueStore::updateCompanion(CSettingObjectRecord& r, const std::string& key, const std::string& text,
                                        bool remove, bool priority) {
  const int i = firstEntry(r, key);
  if (i >= 0) {
    if (remove) {
      removeEntry(r, i);
      return 0;
    }
    r.values[static_cast<size_t>(i)] = text;
    r.changed[static_cast<size_t>(i)] = 1;
    return 1;
  }
  if (priority) appendEntry(r, key, text, 1);
  return 0;
}

// Writes the entries directly instead of through SetValue, and leaves raising modified_ to the
// caller. A negative index is looked up by name.
int CSettingValueStore::UpdateCompanions(std::string_view object, std::string_view key, int index,
                                         std::string_view value, bool priority) {
  const FigureAndTypeGroup* f = nullptr;
  const int at = setting_.FindFigureAndType(object, key, &f);
  if (at < 0) return 0;
  if (index < 0) index = FindObject(object);
  if (index < 0) return 0;
  CSettingObjectRecord& r = records_[static_cast<size_t>(index)];
  const auto pos = static_cast<size_t>(at);
  const bool remove = priority && value.empty();
  int rewritten = 0;
  const std::string& lengthKey = f->figureVariables[pos];
  if (!lengthKey.empty()) {
    // The length is that of the text in the code page, which can differ from value.size().
    const std::string length = std::to_string(toollib::MfpCodePageLength(value));
    rewritten |= updateCompanion(r, lengthKey, length, remove, priority);
  }
  std::string typeKey;
  const long long mask = typeMask(object, key, &typeKey);
  if (mask >= 0) {
    const long long type = toollib::MfpIsAllDoubleByte(value) ? mask : 0;
    // The cast to int gives the signed form: bit 3 is written as "8", bit 31 as "-2147483648".
    rewritten |= updateCompanion(r, typeKey, std::to_string(static_cast<int>(type)), remove, priority);
  }
  return rewritten;
}

// Returns -1 when the key has no type companion. The mask itself is never negative, so the two
// cannot be confused.
long long CSettingValueStore::typeMask(std::string_view object, std::string_view key, std::string* typeKey) const {
  const FigureAndTypeGroup* f = nullptr;
  const int at = setting_.FindFigureAndType(object, key, &f);
  if (at < 0) return -1;
  const auto pos = static_cast<size_t>(at);
  if (f->typeVariables[pos].empty() || f->typeBits[pos].empty()) return -1;
  if (typeKey) *typeKey = f->typeVariables[pos];
  // The remainder takes the sign of the dividend in C++, so 32 is added and the remainder taken
  // again: 35 gives 3, and -1 gives 31.
  const long long bit = ((decimal(f->typeBits[pos]) % 32) + 32) % 32;
  // The device keeps the type as a signed 32-bit number: bit 31 reads negative.
  return static_cast<long long>(static_cast<uint32_t>(1u << bit)) & 0xFFFFFFFFLL;
}

bool CSettingValueStore::travelsAsJis(int index, std::string_view object, std::string_view key) const {
  std::string typeKey;
  const long long mask = typeMask(object, key, &typeKey);
  if (mask < 0) return false;
  const CSettingObjectRecord& r = records_[static_cast<size_t>(index)];
  const int t = firstEntry(r, typeKey);
  // Both sides are cut to 32 bits, so a stored "-2147483648" equals the mask for bit 31. The whole
  // number must match, not just the one bit.
  return t >= 0 && static_cast<uint32_t>(decimal(r.values[static_cast<size_t>(t)])) == static_cast<uint32_t>(mask);
}

// Each sum is the number of its member keys present in the record, whatever their values. Going
// through SetValue means an unchanged count marks nothing, and a missing ordinary sum key is not
// created.
int CSettingValueStore::UpdateSumVariables(std::string_view object) {
  for (size_t g = 0; g < setting_.SumNames.size(); ++g) {
    if (setting_.SumNames[g] != object) continue;
    const SumVariableGroup& sums = setting_.Sums[g];
    const int o = FindObject(object);
    for (size_t s = 0; s < sums.sums.size(); ++s) {
      int count = 0;
      if (o >= 0)
        for (const std::string& k : records_[static_cast<size_t>(o)].keys)
          if (std::find(sums.members[s].begin(), sums.members[s].end(), k) != sums.members[s].end()) ++count;
      SetValue(object, sums.sums[s], std::to_string(count));
    }
  }
  return 1;
}

void CSettingValueStore::ClearModified() {
  modified_ = 0;
  for (CSettingObjectRecord& r : records_) std::fill(r.changed.begin(), r.changed.end(), 0u);
}

// Replaces the object's record and clears modified_ for the whole store, not just for this object.
int CSettingValueStore::StoreDeviceText(std::string_view object, const std::vector<std::string>& lines) {
  modified_ = 0;
  const int o = AddObject(object);
  CSettingObjectRecord& r = records_[static_cast<size_t>(o)];
  r = {};
  for (const std::string& line : lines)
    appendEntry(r, toollib::CMfpCfgLine::GetKey(line), toollib::CMfpCfgLine::GetValue(line), 0);
  // The device's values in the local text: JIS codes where the type
  // companion says so, the device's code page elsewhere.
  for (size_t i = 0; i < r.keys.size(); ++i)
    r.values[i] = toollib::MfpDeviceValueToText(r.values[i], travelsAsJis(o, object, r.keys[i]));
  return 1;
}

// Reports the first entry that fails the test; key and value are written only when true is
// returned.
bool CSettingValueStore::FindValueWithoutCode(std::string_view object, std::string& key, std::string& value) const {
  const int o = FindObject(object);
  if (o < 0) return false;
  const CSettingObjectRecord& r = records_[static_cast<size_t>(o)];
  for (size_t i = 0; i < r.keys.size(); ++i)
    if (!toollib::MfpHasCodePageCodes(r.values[i])) {
      key = r.keys[i];
      value = r.values[i];
      return true;
    }
  return false;
}

// Every entry of the object is written, not only the changed ones. An unknown object gives 0 and
// an empty list.
int CSettingValueStore::BuildDeviceText(std::string_view object, std::vector<std::string>& lines) const {
  lines.clear();
  const int o = FindObject(object);
  if (o < 0) return 0;
  const CSettingObjectRecord& r = records_[static_cast<size_t>(o)];
  for (size_t i = 0; i < r.keys.size(); ++i) {
    // JIS codes where the type companion says so (up to the first
    // single-byte character), the device's code page elsewhere.
    std::string value;
    if (travelsAsJis(o, object, r.keys[i])) toollib::MfpConvertDoubleByte(r.values[i], value);
    else toollib::MfpTextToDeviceCode(r.values[i], value);
    lines.push_back(r.keys[i] + "=" + value);
  }
  // Byte values, not letters: "B=1" before "a=1", "AB=1" before "A_B=1".
  std::sort(lines.begin(), lines.end());
  return 1;
}

}  // namespace prefs
