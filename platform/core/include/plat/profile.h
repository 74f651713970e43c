#pragma once
// The INI-file ("profile") functions with Win32's semantics:
// case-insensitive section and key names, the first match wins, blanks
// around names and values trimmed, one pair of surrounding quotes removed
// from values, defaults, truncation to the caller's size with the documented
// return values, NUL-separated lists, and writes that create the file and the
// section.  Files with CR LF and with LF line ends are both read.
//
// `file` is a native path or a Windows path (mapped into the suite root); a
// bare file name means the Windows folder of the suite root, as it did on
// Win32.
#include <plat/export.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::profile {

// GetPrivateProfileString.  A null section lists the section names, a null
// key lists the key names of the section (each NUL-terminated, the list
// ends with one more NUL).  A null default is "", trailing blanks of the
// default are dropped.  Returns the characters copied without the final
// NUL; size - 1 when a value was truncated, size - 2 when a list was.
PLAT_EXPORT uint32_t getString(const char* section, const char* key, const char* def, char* out, uint32_t size,
                               std::string_view file);

// GetPrivateProfileInt: leading blanks, an optional sign and the leading
// digits ("206.5" gives 206, "abc" gives 0); `def` when the key is absent
// or its value empty.
PLAT_EXPORT int32_t getInt(const char* section, const char* key, int32_t def, std::string_view file);

// GetPrivateProfileSection: "key=value" lines of the section, NUL-separated.
PLAT_EXPORT uint32_t getSection(const char* section, char* out, uint32_t size, std::string_view file);

// GetPrivateProfileSectionNames.
PLAT_EXPORT uint32_t getSectionNames(char* out, uint32_t size, std::string_view file);

// WritePrivateProfileString: a null value deletes the key, a null key
// deletes the section; the file and the section are created as needed.
// Returns false when the file cannot be written.
PLAT_EXPORT bool writeString(const char* section, const char* key, const char* value, std::string_view file);

// Several writeString calls that set values or delete keys, made as one:
// the file is read once, the writes go in in order with the same result as
// one call each, and the file is replaced once (a reader sees the old
// content or all of the new).  Nothing is written for no writes.
struct Write {
  std::string section;
  std::string key;
  std::string value;
  bool remove = false;  // the key goes (writeString's null value); `value` is not used
};
PLAT_EXPORT bool writeStrings(std::span<const Write> writes, std::string_view file);
// writeStrings for a caller that holds the lock of the file's folder
// (plat/folder_lock.h), as one that reads the file and writes it back on
// what it read does: the lock is not taken again (a second lock of the
// folder in the same process would wait for the first).
PLAT_EXPORT bool writeStringsLocked(std::span<const Write> writes, std::string_view file);

// The same data for C++ callers.
PLAT_EXPORT std::optional<std::string> value(std::string_view section, std::string_view key, std::string_view file);
PLAT_EXPORT std::string getText(std::string_view section, std::string_view key, std::string_view def,
                                std::string_view file);
// getString's value as a string: what a buffer of `size` bytes holds, at
// most size - 1 bytes, a long value cut at a whole character.
PLAT_EXPORT std::string getTextWithin(std::string_view section, std::string_view key, std::string_view def, size_t size,
                                      std::string_view file);
PLAT_EXPORT std::vector<std::string> sectionNames(std::string_view file);
PLAT_EXPORT std::vector<std::pair<std::string, std::string>> sectionEntries(std::string_view section,
                                                                            std::string_view file);

// The native path that `file` stands for.
PLAT_EXPORT std::string resolveFile(std::string_view file);

// Parsing of INI text, for readers that have the text already.
struct Entry {
  std::string key;
  std::string value;     // trimmed, quotes kept
  bool hasValue = true;  // false for a line without '='
};
struct Section {
  std::string name;
  std::vector<Entry> entries;
};
PLAT_EXPORT std::vector<Section> parse(std::string_view text);

// A value with one pair of surrounding quotes removed.
PLAT_EXPORT std::string_view unquote(std::string_view value);

// The integer rule of getInt applied to a text.
PLAT_EXPORT std::optional<int32_t> parseInt(std::string_view text);

}  // namespace plat::profile
