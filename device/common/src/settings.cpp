// Registry reads and writes of the device stack and the lookup with seeds.
#include <mfp/settings.h>

#include <plat/profile.h>
#include <plat/text.h>

#include <unistd.h>

#include <cstring>
#include <vector>

namespace mfp {

namespace {

// The INI reader's default for a key the file lacks; a result that begins
// with it counts as absent.
constexpr char kSeedAbsent[] = "&%)(=+-";
constexpr uint32_t kSeedBufferSize = 256;

// A string value that fits the buffer with its terminator.
bool queryFitting(const plat::registry::Key& key, std::string_view valueName, uint32_t bufferSize, std::string& out) {
  if (key.queryString(valueName, out) != plat::registry::Result::Ok) return false;
  return out.size() + 1 <= bufferSize;
}

}  // namespace

std::string PtlCtrlPath() {
  std::vector<char> cwd(4096);
  if (::getcwd(cwd.data(), cwd.size()) == nullptr) return kPtlCtrlFileName;
  std::string path(cwd.data());
  if (path.empty() || path.back() != '/') path += '/';
  return path + kPtlCtrlFileName;
}

InitializationKeys ReadInitializationKeys(std::string_view cfgPath) {
  auto read = [&](const char* key) {
    char buffer[260] = {};
    plat::profile::getString("initialization", key, "", buffer, sizeof buffer, cfgPath);
    return std::string(buffer);
  };
  return {read("subkey"), read("mfp_subkey"), read("fax_subkey"), read("ns_subkey")};
}

bool ReadRegString(Hive root, std::string_view keyPath, std::string_view valueName, char* buffer, uint32_t bufferSize,
                   const char* defaultText) {
  plat::registry::Key key;
  if (plat::registry::Key::open(root, keyPath, key) != plat::registry::Result::Ok) return false;
  std::string value;
  if (queryFitting(key, valueName, bufferSize, value)) plat::text::copyToBuffer(buffer, bufferSize, value);
  else plat::text::copyToBuffer(buffer, bufferSize, defaultText ? defaultText : "");
  return true;
}

bool ReadRegDword(Hive root, std::string_view keyPath, std::string_view valueName, uint32_t* value,
                  uint32_t defaultValue) {
  plat::registry::Key key;
  if (plat::registry::Key::open(root, keyPath, key) != plat::registry::Result::Ok) return false;
  uint32_t v = 0;
  if (key.queryDword(valueName, v) == plat::registry::Result::Ok) *value = v;
  else *value = defaultValue;
  return true;
}

bool WriteRegString(Hive root, std::string_view keyPath, std::string_view valueName, const char* text,
                    uint32_t byteCount) {
  plat::registry::Key key;
  if (plat::registry::Key::open(root, keyPath, key) != plat::registry::Result::Ok) return false;
  std::string_view v(text ? text : "", text ? byteCount : 0);
  if (auto nul = v.find('\0'); nul != std::string_view::npos) v = v.substr(0, nul);
  return key.setString(valueName, v) == plat::registry::Result::Ok;
}

bool WriteRegDword(Hive root, std::string_view keyPath, std::string_view valueName, uint32_t value) {
  plat::registry::Key key;
  if (plat::registry::Key::open(root, keyPath, key) != plat::registry::Result::Ok) return false;
  return key.setDword(valueName, value) == plat::registry::Result::Ok;
}

bool ReadSettingString(Hive root, std::string_view keyPath, std::string_view valueName, char* buffer,
                       uint32_t bufferSize, const char* defaultText, std::string_view cfgPath) {
  if (buffer != nullptr && bufferSize > 0) std::memset(buffer, 0, bufferSize);
  plat::registry::Key key;
  if (plat::registry::Key::open(root, keyPath, key) == plat::registry::Result::Ok) {
    std::string value;
    if (queryFitting(key, valueName, bufferSize, value)) {
      plat::text::copyToBuffer(buffer, bufferSize, value);
      return true;
    }
    const std::string section(keyPath);
    const std::string name(valueName);
    char seed[kSeedBufferSize] = {};
    plat::profile::getString(section.c_str(), name.c_str(), kSeedAbsent, seed, sizeof seed, cfgPath);
    if (std::strncmp(seed, kSeedAbsent, sizeof kSeedAbsent - 1) != 0 &&
        WriteRegString(HKEY_LOCAL_MACHINE, keyPath, valueName, seed, static_cast<uint32_t>(std::strlen(seed)))) {
      plat::text::copyToBuffer(buffer, bufferSize, seed);
      return true;
    }
  }
  plat::text::copyToBuffer(buffer, bufferSize, defaultText ? defaultText : "");
  return true;
}

bool ReadSettingDword(Hive root, std::string_view keyPath, std::string_view valueName, uint32_t* value,
                      uint32_t defaultValue, std::string_view cfgPath) {
  plat::registry::Key key;
  if (plat::registry::Key::open(root, keyPath, key) == plat::registry::Result::Ok) {
    uint32_t v = 0;
    if (key.queryDword(valueName, v) == plat::registry::Result::Ok) {
      *value = v;
      return true;
    }
    const std::string section(keyPath);
    const std::string name(valueName);
    const int32_t first = plat::profile::getInt(section.c_str(), name.c_str(), 1, cfgPath);
    const int32_t second = plat::profile::getInt(section.c_str(), name.c_str(), 2, cfgPath);
    const bool absent = first == 1 && second == 2;
    if (!absent && WriteRegDword(HKEY_LOCAL_MACHINE, keyPath, valueName, static_cast<uint32_t>(first))) {
      *value = static_cast<uint32_t>(first);
      return true;
    }
  }
  *value = defaultValue;
  return true;
}

std::string SettingString(std::string_view keyPath, std::string_view valueName, std::string_view defaultText,
                          std::string_view cfgPath, uint32_t bufferSize) {
  std::vector<char> buffer(bufferSize ? bufferSize : 1, '\0');
  const std::string def(defaultText);
  ReadSettingString(HKEY_LOCAL_MACHINE, keyPath, valueName, buffer.data(), bufferSize, def.c_str(), cfgPath);
  return std::string(buffer.data());
}

uint32_t SettingDword(std::string_view keyPath, std::string_view valueName, uint32_t defaultValue,
                      std::string_view cfgPath) {
  uint32_t v = defaultValue;
  ReadSettingDword(HKEY_LOCAL_MACHINE, keyPath, valueName, &v, defaultValue, cfgPath);
  return v;
}

}  // namespace mfp
