#include "steps.h"

#include <plat/path.h>
#include <plat/profile.h>

#include <string_view>
#include <utility>
#include <vector>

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

bool hasValues(const reg::Key& key) {
  std::vector<reg::ValueInfo> values;
  return key.values(values) == reg::Result::Ok && !values.empty();
}

reg::Value textValue(std::string_view text) { return {reg::Type::String, {text.begin(), text.end()}}; }

void chooseCfg(const std::string& cfg, const char* section, const char* key, const std::string& value) {
  if (plat::profile::getText(section, key, "", cfg).empty())
    plat::profile::writeString(section, key, value.c_str(), cfg);
}

bool machineKey(const std::string& path, reg::Key& key, Installation& out) {
  if (reg::Key::create(reg::Hive::LocalMachine, path, key) == reg::Result::Ok) return true;
  return failOnFileSystem(out, "cannot make the registry key " + path);
}

bool failOnFileSystem(Installation& out, std::string error) {
  out.error = std::move(error);
  out.onFileSystem = true;
  return false;
}

bool failOnSettingsFile(Installation& out, const std::string& file, const std::string& what) {
  // A settings file the user kept is never replaced by the installer:
  // removed, the next run places the shipped copy.
  out.error = plat::path::join(out.programFolder, file) + " " + what +
              ": restore it, or remove it so that the next run of SuiteSetup places the shipped copy";
  out.onFileSystem = false;
  return false;
}

}  // namespace suitesetup
