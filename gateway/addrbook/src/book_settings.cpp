// The registry values that name the personal and global books.
#include <plat/path.h>
#include <plat/registry.h>
#include <vornaddrbook/VornAddrBook.h>

#include <cstdlib>

namespace vornaddrbook {

namespace {

// The value's text, or nothing when the key or the value is missing.
bool bookSetting(const plat::registry::Key& key, const char* name, std::string& out) {
  // Callers reuse one string for several values, so it is emptied first and a failed read cannot
  // hand back the text of the value before.
  out.clear();
  return key.valid() && key.queryString(name, out) == plat::registry::Result::Ok;
}

// The result of the open is dropped here. A failed open is caught later, where callers test
// valid() before they use the key.
plat::registry::Key openBookKey() {
  plat::registry::Key key;
  plat::registry::Key::open(plat::registry::Hive::LocalMachine, kBookKey, key);
  return key;
}

}  // namespace

std::string defaultPersonalBookFile() { return plat::path::join(plat::path::systemFolder(), kDefaultBookFileName); }

std::string personalBookFile() {
  std::string file;
  if (bookSetting(openBookKey(), kPersonalFileValue, file) && !file.empty()) return file;
  return defaultPersonalBookFile();
}

BookSettings readBookSettings() {
  BookSettings s{kDefaultPersonalName, {}, kDefaultGlobalName, {}};
  plat::registry::Key key = openBookKey();
  std::string v;
  if (bookSetting(key, kPersonalNameValue, v) && !v.empty()) s.personalName = v;
  if (bookSetting(key, kPersonalFileValue, v) && !v.empty()) s.personalFile = v;
  if (bookSetting(key, kGlobalNameValue, v) && !v.empty()) s.globalName = v;
  // Unlike the other three values, an empty text is accepted here: globalFile starts out empty and
  // has no default to fall back on.
  if (bookSetting(key, kGlobalFileValue, v)) s.globalFile = v;
  if (s.personalFile.empty()) s.personalFile = defaultPersonalBookFile();
  return s;
}

// The page is tried as a number first, then as text, and falls back to 1252. The text "932" gives
// 932 and so ShiftJis; "abc" gives 0 from atoi and ends, as does each page but 932, in
// Windows1252.
plat::text::Encoding legacyEncoding() {
  plat::registry::Key key = openBookKey();
  uint32_t page = 1252;
  if (key.valid() && key.queryDword(kLegacyCodePageValue, page) != plat::registry::Result::Ok) {
    std::string text;
    page = bookSetting(key, kLegacyCodePageValue, text) ? static_cast<uint32_t>(std::atoi(text.c_str())) : 1252;
  }
  return page == 932 ? plat::text::Encoding::ShiftJis : plat::text::Encoding::Windows1252;
}

std::string changedBookQuestion(const std::string& path) {
  return "The address book \"" + path +
         "\" was changed by another program after it was opened here.\nDo you want to replace it with this list?";
}

}  // namespace vornaddrbook
