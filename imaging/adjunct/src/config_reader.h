#pragma once
// The reader of Adjunct.cfg: one key at a time, the file's text kept from
// key to key while the file stays as it was.
#include <cstdint>
#include <string>
#include <string_view>

namespace adjunct {

// Looks up `key` in section [section] of the text of a configuration file.
// On a match `value` receives the value and its length is returned; 0 when
// the section, the key or its "=" is missing (value untouched) or when the
// value is empty (value emptied).
uint32_t findCfgValue(std::string_view file, std::string_view section, std::string_view key, std::string& value);

}  // namespace adjunct

// Reads one key of the configuration file at `path`: `value` gets `def`
// first, then the value when the key is found.  Returns the length of the
// value found, 0 when the file cannot be read, the section or key is
// missing, the key line has no "=", or the value is empty.
uint32_t CommSubReadCfgValue(const char* section, const char* key, const char* def, std::string& value,
                             const char* path);

// The name the plug-in bar code knows the reader by.
inline uint32_t ReadConfigValue(const char* section, const char* key, const char* def, std::string& value,
                                const char* path) {
  return CommSubReadCfgValue(section, key, def, value, path);
}
