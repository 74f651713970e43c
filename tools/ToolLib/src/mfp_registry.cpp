#include <toollib/mfp_registry.h>

#include <toollib/cfg_text.h>

#include <plat/registry.h>

namespace toollib {

namespace reg = plat::registry;

bool CMfpRegistry::ReadString(const std::string& key, const std::string& name, std::string& out) {
  out.clear();
  if (key.empty() || name.empty()) return false;
  reg::Key k;
  reg::Value v;
  if (reg::Key::open(reg::Hive::LocalMachine, key, k) != reg::Result::Ok || k.query(name, v) != reg::Result::Ok ||
      v.type != reg::Type::String)
    return false;
  return k.queryString(name, out) == reg::Result::Ok;
}

bool CMfpRegistry::WriteString(const std::string& key, const std::string& name, const std::string& value) {
  if (key.empty() || name.empty()) return false;
  reg::Key k;
  return reg::Key::create(reg::Hive::LocalMachine, key, k) == reg::Result::Ok &&
         k.setString(name, value) == reg::Result::Ok;
}

bool CMfpRegistry::AutoCreate(const std::string& line) {
  std::vector<std::string> parts;
  MfpSplitComma(line, parts, true);
  if (parts.empty() || parts[0].empty()) return true;
  reg::Key key;
  if (reg::Key::create(reg::Hive::LocalMachine, parts[0], key) != reg::Result::Ok) return false;
  if (parts.size() < 2 || parts[1].empty()) return true;
  reg::Value existing;
  const reg::Result r = key.query(parts[1], existing);
  if (r == reg::Result::ValueMissing)
    return key.setString(parts[1], parts.size() > 2 ? parts[2] : std::string()) == reg::Result::Ok;
  return r == reg::Result::Ok;
}

bool CMfpRegistry::AutoCreateAll(const std::vector<std::string>& lines) {
  bool ok = true;
  for (const std::string& line : lines) ok = AutoCreate(line) && ok;
  return ok;
}

}  // namespace toollib
