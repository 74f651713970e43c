#pragma once
// The settings file: every device object of the value store as a block of
// text lines (CR LF), the object's name, its entries as "KEY=VALUE" in
// entry order and an empty line, the last block included.  Texts are
// written in UTF-8, the local code page here; a file in the Japanese code
// page is read too.
#include <string>

namespace prefs {

class CSettingValueStore;

enum class SettingsFileError { None, Open, Read };

// Reads the file into `store`: the number of key lines read (0 or more),
// or -1 with `error`.  The store is replaced only when the file gave key
// lines, so a file that cannot be read or holds none keeps the values and
// their marks; after a replacement the modified flag is clear.  A binary
// file (a NUL byte, or other control characters than a tab, a line end or
// the end-of-file mark in more than a quarter of its bytes) gives 0 and
// changes nothing; a device value's escape or form feed reads back.  Lines are taken whole, however long.
int ReadSettingsFile(CSettingValueStore& store, const std::string& path, SettingsFileError& error);
// The file's bytes for the store (an empty store gives none).
std::string SettingsFileText(const CSettingValueStore& store);
// Writes the file in one step (a failure leaves the old file as it was):
// 0, or -1.
int SaveSettingsFile(const CSettingValueStore& store, const std::string& path);

}  // namespace prefs
