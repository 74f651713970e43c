#include <prefs/auto_registry.h>

#include <prefs/cfg_text.h>

#include <plat/registry.h>

namespace prefs {

bool CMfpRegistry::AutoCreateAll(const std::vector<std::string>& lines) {
  namespace reg = plat::registry;
  bool ok = true;
  for (const std::string& line : lines) {
    std::vector<std::string> parts;
    MfpSplitComma(line, parts, true);
    if (parts.empty() || parts[0].empty()) continue;
    reg::Key key;
    if (reg::Key::create(reg::Hive::LocalMachine, parts[0], key) != reg::Result::Ok) {
      ok = false;
      continue;
    }
    const std::string name = parts.size() > 1 ? parts[1] : std::string();
    reg::Value existing;
    const reg::Result r = key.query(name, existing);
    if (r == reg::Result::ValueMissing) {
      if (key.setString(name, parts.size() > 2 ? parts[2] : std::string()) != reg::Result::Ok) ok = false;
    } else if (r != reg::Result::Ok) {
      ok = false;
    }
  }
  return ok;
}

}  // namespace prefs
