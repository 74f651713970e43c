#pragma once
// The settings editor's store of device setting values: per device object
// (a name such as "FAX_SET"), the KEY=VALUE entries the device reported, a
// settings file gave or an edit made, in entry order.  PREFS.CFG steers
// the edits: only priority keys may be created (and an empty value removes
// them), [FigureAndType] keeps a value's length and type companions
// current, [SumVariable] counts the members present.  Texts are UTF-8; a
// value whose type companion says so travels to and from the device in JIS
// X 0208 codes.
#include <string>
#include <string_view>
#include <vector>

namespace prefs {

class CMfpSettingCfg;

struct CSettingObjectRecord {
  std::vector<std::string> keys, values;
  std::vector<unsigned> changed;  // 1 for entries an edit wrote or added
};

class CSettingValueStore {
 public:
  explicit CSettingValueStore(const CMfpSettingCfg& setting) : setting_(setting) {}

  int FindObject(std::string_view object) const;
  int AddObject(std::string_view object);
  void Clear();
  // Appends an entry as a settings file gives it (not changed; a key met
  // twice is kept twice) to the object at `index`.
  void AppendEntry(int index, std::string_view key, std::string_view value);
  // Takes the objects and the modified flag of a store read over the same
  // definitions.
  void Replace(CSettingValueStore&& other);
  const CMfpSettingCfg& Setting() const { return setting_; }

  // 1 and the value of the first entry with that key, else 0 (the value
  // emptied in both cases).
  int GetValue(std::string_view object, std::string_view key, std::string* value = nullptr) const;
  // An edit: 1 when handled, 0 when ignored (an object or a key the device
  // never reported, unless the key is a priority key given a value).
  int SetValue(std::string_view object, std::string_view key, std::string_view value);
  // Rewrites, adds or removes the length and type companions of `key` for
  // `value`; 1 when an existing companion entry was rewritten.  `index` is
  // the object's index, -1 to look it up.
  int UpdateCompanions(std::string_view object, std::string_view key, int index, std::string_view value,
                       bool priority);
  // Sets each of the object's sum variables to the number of its members present.
  int UpdateSumVariables(std::string_view object);

  int IsModified() const { return modified_; }
  void ClearModified();

  // Replaces the object's entries by the device's lines (added when absent),
  // JIS values converted; clears the modified flag.
  int StoreDeviceText(std::string_view object, const std::vector<std::string>& lines);
  // The object's entries as "KEY=VALUE" lines to send, JIS values converted,
  // sorted by their bytes; 0 when the object is not in the store.
  int BuildDeviceText(std::string_view object, std::vector<std::string>& lines) const;
  // The first entry of the object whose value holds a character the
  // device's code page has no code for (it would reach the device as '?'):
  // false when there is none.
  bool FindValueWithoutCode(std::string_view object, std::string& key, std::string& value) const;

  const std::vector<std::string>& ObjectNames() const { return names_; }
  const CSettingObjectRecord& Record(int index) const { return records_[static_cast<size_t>(index)]; }

 private:
  // 1 << bit when (object, key) has a type companion and a bit, else -1;
  // `typeKey` names the companion.
  long long typeMask(std::string_view object, std::string_view key, std::string* typeKey) const;
  // Whether the object's value of the key's type companion says JIS.
  bool travelsAsJis(int index, std::string_view object, std::string_view key) const;
  int updateCompanion(CSettingObjectRecord& r, const std::string& key, const std::string& text, bool remove,
                      bool priority);

  const CMfpSettingCfg& setting_;
  std::vector<std::string> names_;
  std::vector<CSettingObjectRecord> records_;
  int modified_ = 0;
};

}  // namespace prefs
