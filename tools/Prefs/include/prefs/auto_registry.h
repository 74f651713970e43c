#pragma once
// The registry entries that MFPSETCM.CFG [AutoCreateRegistry] asks to exist.
#include <string>
#include <vector>

namespace prefs {

class CMfpRegistry {
 public:
  // For each line "key path, value name[, default]" creates the
  // HKEY_LOCAL_MACHINE key and, when the value does not exist, sets it to
  // the default (an empty text without one).  Values already there are
  // kept.  Lines without a key path are skipped.  True when every line's
  // key and value could be made.
  static bool AutoCreateAll(const std::vector<std::string>& lines);
};

}  // namespace prefs
