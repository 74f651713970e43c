#pragma once
// A cover-sheet file read once and looked up as the profile functions
// would: section and key names without regard to case, the first section
// and the first key of equal names winning, blanks around values trimmed and
// one pair of surrounding quotes removed.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace coverlet {

class PsfLookup {
 public:
  explicit PsfLookup(std::string_view text);

  const std::string* find(std::string_view section, std::string_view key) const;
  size_t keyCount(std::string_view section) const;

  // GetPrivateProfileString into a buffer of `size` bytes: at most size - 1
  // bytes of the value (or of `def` when the key is missing), trimmed of
  // blanks afterwards; a zero byte ends it.
  std::string text(std::string_view section, std::string_view key, std::string_view def, size_t size = 260) const;
  // GetPrivateProfileInt: the sign and leading digits of the value, `def`
  // when the key is missing or its value empty.
  int32_t number(std::string_view section, std::string_view key, int32_t def) const;

 private:
  std::map<std::string, std::map<std::string, std::string>> sections_;
};

}  // namespace coverlet
