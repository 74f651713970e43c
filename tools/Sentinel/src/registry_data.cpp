/*
 * Keeps the monitor's settings in the registry: the error popup switch, the paper type of each
 * tray and the paths of two tools. The switch and the trays live below a base key of the local
 * machine hive that the caller passes in; a tool path comes from a key and value name the caller
 * gives. Readers fill the object's fields, and the popup and tray writers store those same fields,
 * so a write saves whatever the last read or the caller left in them. Methods report failure by
 * returning false.
 */
#include <sentinel/registry_data.h>

#include <sentinel/trace.h>

#include <toollib/mfp_registry.h>

#include <plat/registry.h>

#include <algorithm>

namespace sentinel {
namespace {

namespace reg = plat::registry;
constexpr const char* kErrorPopup = "ErrorPopup";
constexpr const char* kPaperType = "PaperType";

// A REG_SZ value of an open key.
bool ReadPaperType(const reg::Key& key, std::string& out) {
  // The type is checked before the text is fetched, so a PaperType of another type makes the tray
  // count as unread.
  reg::Value v;
  return key.query(kPaperType, v) == reg::Result::Ok && v.type == reg::Type::String &&
         key.queryString(kPaperType, out) == reg::Result::Ok;
}

bool ReadToolPath(const std::string& key, const std::string& valueName, std::string& path) {
  // Read into a local first: path keeps its former value when the read fails.
  std::string read;
  if (!toollib::CMfpRegistry::ReadString(key, valueName, read)) return false;
  path = std::move(read);
  return true;
}

}  // namespace

std::string CRegistryData::TraysKey(const std::string& base) { return base + "\\Version1\\LPT1\\Trays"; }

// A separator in the name would make it a path to a deeper key, as "1\2" would be.
bool CRegistryData::IsTrayKeyName(const std::string& trayKey) {
  return !trayKey.empty() && std::none_of(trayKey.begin(), trayKey.end(), [](char c) {
    // Without the cast, bytes from 0x80 up are negative where char is signed and would be refused
    // as control characters.
    const auto u = static_cast<unsigned char>(c);
    return c == '\\' || c == '/' || u < 0x20 || u == 0x7F;
  });
}

bool CRegistryData::ReadErrorPopup(const std::string& base) {
  reg::Key key;
  reg::Value v;
  // Anything but a four-byte DWORD leaves errorPopup as it was.
  if (reg::Key::open(reg::Hive::LocalMachine, base, key) != reg::Result::Ok ||
      key.query(kErrorPopup, v) != reg::Result::Ok || v.type != reg::Type::Dword || v.data.size() != 4)
    return false;
  uint32_t value = 0;
  key.queryDword(kErrorPopup, value);
  // A stored 2 reads as off, like 0.
  errorPopup = value == 1;
  return true;
}

bool CRegistryData::WriteErrorPopup(const std::string& base) {
  reg::Key key;
  return reg::Key::create(reg::Hive::LocalMachine, base, key) == reg::Result::Ok &&
         key.setDword(kErrorPopup, errorPopup ? 1 : 0) == reg::Result::Ok;
}

bool CRegistryData::ReadInfoIntray(const std::string& base) {
  trays.clear();
  reg::Key key;
  if (reg::Key::open(reg::Hive::LocalMachine, TraysKey(base), key) != reg::Result::Ok) return false;
  std::vector<std::string> names;
  if (const reg::Result r = key.subKeys(names); r != reg::Result::Ok) {
    SentinelTrace("CRegistryData::ReadInfoIntray RegQueryInfoKey failed! %d\n", static_cast<int>(r));
    return true;
  }
  bool result = true;
  for (const std::string& name : names) {
    reg::Key tray;
    std::string paper;
    // A tray without a readable paper type is left out and the rest are still read; false then
    // means the list is incomplete.
    if (key.openSubKey(name, tray) == reg::Result::Ok && ReadPaperType(tray, paper))
      trays.push_back({name, paper});
    else
      result = false;
  }
  return result;
}

bool CRegistryData::WriteInfoIntray(const std::string& base) {
  reg::Key key;
  if (reg::Key::create(reg::Hive::LocalMachine, TraysKey(base), key) != reg::Result::Ok) return false;
  // One failed tray does not stop the others. Keys of trays that are not in the list stay in the
  // registry untouched.
  bool result = true;
  for (const TrayPaper& t : trays) {
    // Tray keys come from the device: one that would name a key outside
    // Trays is not written.
    if (!IsTrayKeyName(t.trayKey)) {
      SentinelTrace("CRegistryData::WriteInfoIntray the tray key \"%s\" is refused\n", t.trayKey.c_str());
      result = false;
      continue;
    }
    reg::Key tray;
    if (key.createSubKey(t.trayKey, tray) != reg::Result::Ok || tray.setString(kPaperType, t.paperType) != reg::Result::Ok)
      result = false;
  }
  return result;
}

bool CRegistryData::ReadSetngToolPath(const std::string& key, const std::string& valueName) {
  // The key and value name are kept even when the path cannot be read.
  setngToolKey = key;
  setngToolValueName = valueName;
  return ReadToolPath(key, valueName, setngToolPath);
}

bool CRegistryData::ReadScannerToolPath(const std::string& key, const std::string& valueName) {
  scannerToolKey = key;
  scannerToolValueName = valueName;
  return ReadToolPath(key, valueName, scannerToolPath);
}

}  // namespace sentinel
