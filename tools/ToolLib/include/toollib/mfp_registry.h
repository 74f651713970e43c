#pragma once
// Plain string values below HKEY_LOCAL_MACHINE, and the entries that a
// tool's CFG file asks to exist ([AutoCreateRegistry]).
#include <string>
#include <vector>

namespace toollib {

class CMfpRegistry {
 public:
  virtual ~CMfpRegistry() = default;
  // A REG_SZ value; false (and `out` empty) when the key or value name is
  // empty, the value is missing or of another type.
  static bool ReadString(const std::string& key, const std::string& name, std::string& out);
  // Creates the key when needed and writes the value as REG_SZ.
  static bool WriteString(const std::string& key, const std::string& name, const std::string& value);
  // One line "key path, value name[, default]": creates the key and, when
  // the value does not exist, sets it to the default (an empty text without
  // one).  Values already there are kept, whatever their type.  A line
  // without a key path does nothing.  False when the key or value could not
  // be made.
  static bool AutoCreate(const std::string& line);
  // Every line in order; true when each succeeded.
  static bool AutoCreateAll(const std::vector<std::string>& lines);
};

}  // namespace toollib
