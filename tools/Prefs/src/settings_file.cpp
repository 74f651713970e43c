#include <prefs/settings_file.h>
#include <prefs/setting_store.h>

#include <toollib/editor_app.h>

#include <plat/file.h>
#include <plat/text.h>

#include <string_view>
#include <vector>

namespace prefs {

namespace {

// A settings file is text, though a device value may hold a control byte
// (an escape, a form feed) that the file keeps as it stands.  What says the
// file is an image, a program or some other binary file, whose bytes would
// otherwise be taken for objects and keys by chance, is a NUL byte or
// control bytes (other than a tab, a line end or the end-of-file mark of old
// text files) in more than a quarter of the file.
bool LooksLikeText(const std::vector<uint8_t>& bytes) {
  size_t control = 0;
  for (const uint8_t b : bytes) {
    if (b == 0) return false;
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != 0x1a) ++control;
  }
  return control * 4 <= bytes.size();
}

}  // namespace

int ReadSettingsFile(CSettingValueStore& store, const std::string& path, SettingsFileError& error) {
  error = SettingsFileError::None;
  std::vector<uint8_t> bytes;
  const plat::file::Status status = plat::file::readWhole(path, bytes);
  if (status != plat::file::Status::Ok) {
    const bool open = status == plat::file::Status::NotFound || status == plat::file::Status::AccessDenied;
    error = open ? SettingsFileError::Open : SettingsFileError::Read;
    return -1;
  }
  if (!LooksLikeText(bytes)) return 0;
  const std::string text = plat::text::asUtf8(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), plat::text::Encoding::ShiftJis);
  CSettingValueStore read(store.Setting());
  int object = -1, count = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) {
      object = -1;
    } else if (object < 0) {
      object = read.AddObject(line);
    } else if (const size_t eq = line.find('='); eq != std::string_view::npos) {
      read.AppendEntry(object, line.substr(0, eq), line.substr(eq + 1));
      ++count;
    }
  }
  if (count > 0) store.Replace(std::move(read));
  return count;
}

std::string SettingsFileText(const CSettingValueStore& store) {
  std::string out;
  for (size_t i = 0; i < store.ObjectNames().size(); ++i) {
    out += store.ObjectNames()[i] + "\r\n";
    const CSettingObjectRecord& r = store.Record(static_cast<int>(i));
    for (size_t e = 0; e < r.keys.size(); ++e) out += r.keys[e] + "=" + r.values[e] + "\r\n";
    out += "\r\n";
  }
  return out;
}

int SaveSettingsFile(const CSettingValueStore& store, const std::string& path) {
  const std::string text = SettingsFileText(store);
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  // The user's settings are the user's alone (an unsent edits' file too).
  return plat::file::replaceContent(path, std::span(data, text.size()), toollib::MfpUserFileMode(path)) ==
                 plat::file::Status::Ok
             ? 0
             : -1;
}

}  // namespace prefs
