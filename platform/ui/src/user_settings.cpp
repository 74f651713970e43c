// The per-user settings store of the programs.
#include <plat/ui/user_settings.h>

#include <plat/registry.h>
#include <plat/text.h>

#include <cmath>
#include <cstdlib>

namespace plat::ui {

namespace {

// Stores text values under a key per program and section in the current user's registry hive, and
// turns the optional text of a read into a bounded number. A missing key, a failed read and
// unusable text all end as nullopt, so placementNumber needs a single fallback to its default.
std::string settingsKey(std::string_view program, std::string_view section) {
  return "Software\\Norvalent\\Program Settings\\" + std::string(program) + "\\" + std::string(section);
}

}  // namespace

std::optional<std::string> userSetting(std::string_view program, std::string_view section, std::string_view key) {
  plat::registry::Key k;
  std::string v;
  if (plat::registry::Key::open(plat::registry::Hive::CurrentUser, settingsKey(program, section), k) !=
          plat::registry::Result::Ok ||
      k.queryString(key, v) != plat::registry::Result::Ok)
    return std::nullopt;
  return v;
}

bool saveUserSetting(std::string_view program, std::string_view section, std::string_view key, std::string_view value) {
  plat::registry::Key k;
  return plat::registry::Key::create(plat::registry::Hive::CurrentUser, settingsKey(program, section), k) ==
             plat::registry::Result::Ok &&
         k.setString(key, value) == plat::registry::Result::Ok;
}

std::optional<double> settingNumber(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string t(plat::text::trim(*text));
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // The whole trimmed text must parse: "12px" stops at the "p" and gives nullopt. The 1e7 limit
  // also keeps the value within int for placementNumber.
  if (end != t.c_str() + t.size() || !std::isfinite(v) || std::fabs(v) > 1e7) return std::nullopt;
  return v;
}

int placementNumber(const std::optional<std::string>& text, int def) {
  const std::optional<double> v = settingNumber(text);
  // Halves round away from zero: "-2.5" gives -3.
  return v ? int(std::lround(*v)) : def;
}

}  // namespace plat::ui
