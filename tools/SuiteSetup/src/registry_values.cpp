#include "steps.h"

#include <plat/profile.h>

namespace suitesetup {

namespace reg = plat::registry;

void chooseString(const reg::Key& key, const char* name, const std::string& value) {
  reg::Value present;
  if (key.query(name, present) != reg::Result::Ok) key.setString(name, value);
}

void chooseDword(const reg::Key& key, const char* name, uint32_t value) {
  reg::Value present;
  if (key.query(name, present) != reg::Result::Ok) key.setDword(name, value);
}

void chooseCfg(const std::string& cfg, const char* section, const char* key, const std::string& value) {
  if (plat::profile::getText(section, key, "", cfg).empty())
    plat::profile::writeString(section, key, value.c_str(), cfg);
}

bool machineKey(const std::string& path, reg::Key& key, Installation& out) {
  if (reg::Key::create(reg::Hive::LocalMachine, path, key) == reg::Result::Ok) return true;
  out.error = "cannot make the registry key " + path;
  return false;
}

}  // namespace suitesetup
