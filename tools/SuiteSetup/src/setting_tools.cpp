// The device setting tools: the device registered in the device list of
// each tool (the settings and address-book editors read one key, the
// status monitor another; each tool's CFG file names its own), the tools'
// program paths that the monitor and the settings editor start them by,
// and the model folder of the device the suite ships definitions for.
#include "steps.h"

#include <plat/path.h>

#include <filesystem>
#include <fstream>

namespace suitesetup {

namespace fs = std::filesystem;

namespace {

// The name the device is listed under, and the identifier the device
// reports ("@MFP INFO ID"), which names the model folder of its
// definitions.
constexpr const char* kDeviceName = "Norvalent MFP";
constexpr const char* kDeviceId = "NORVALENT MFP";
// The model folder the settings and address-book editors ship.
constexpr const char* kShippedModel = "MFP1";

// The quoted text of a key of a tool's CFG file ("Key=\"text\"" or
// "Key<TAB>\"text\""), empty when the file has none.
std::string cfgText(const std::string& file, const std::string& key) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with(key) || line.size() == key.size()) continue;
    const char after = line[key.size()];
    if (after != '=' && after != '\t' && after != ' ') continue;
    const size_t open = line.find('"'), close = line.rfind('"');
    if (open != std::string::npos && close > open) return line.substr(open + 1, close - open - 1);
  }
  return {};
}

bool registerDevice(const std::string& listKey, Installation& out) {
  plat::registry::Key device;
  if (!machineKey(listKey + "\\Version1\\Devices\\" + kDeviceName, device, out)) return false;
  device.setDword("DeviceType", 1);
  device.setString("Port", out.portName);
  device.setString("IPAddress", "");
  return true;
}

bool setToolPath(const std::string& cfg, const char* keyName, const char* valueName, const std::string& program,
                 Installation& out) {
  const std::string key = cfgText(cfg, keyName), value = cfgText(cfg, valueName);
  if (key.empty() || value.empty()) return true;
  plat::registry::Key k;
  if (!machineKey(key, k, out)) return false;
  k.setString(value, plat::path::join(out.programFolder, program));
  return true;
}

// The model folder of the device's identifier, as a copy of the shipped
// one; a folder that is there already is kept.
bool placeModelFolder(const std::string& cfgFolder, Installation& out) {
  const fs::path shipped = fs::path(cfgFolder) / kShippedModel, model = fs::path(cfgFolder) / kDeviceId;
  std::error_code ec;
  if (!fs::is_directory(shipped, ec)) return true;
  fs::create_directories(model, ec);
  for (const auto& e : fs::directory_iterator(shipped, ec)) {
    const fs::path to = model / e.path().filename();
    if (fs::exists(to, ec)) continue;
    std::error_code failed;
    fs::copy(e.path(), to, fs::copy_options::recursive, failed);
    if (failed) {
      return failOnFileSystem(out, "cannot copy " + e.path().string() + " to " + to.string());
    }
  }
  return true;
}

}  // namespace

bool installSettingTools(const Options&, Installation& out) {
  const std::string cfg = plat::path::join(out.programFolder, "CFG");
  const std::string prefsCfg = plat::path::join(cfg, "MFPSETCM.CFG"),
                    dialbookCfg = plat::path::join(cfg, "MFPADDCM.CFG");
  const std::string sentinelCfg = plat::path::join(out.programFolder, "cfg/Mfpstsc.cfg");
  std::string lists;
  for (const std::string& file : {prefsCfg, dialbookCfg, sentinelCfg}) {
    const std::string listKey = cfgText(file, "ListRegKey");
    if (listKey.empty() || lists.find("\"" + listKey + "\"") != std::string::npos) continue;
    if (!registerDevice(listKey, out)) return false;
    lists += (lists.empty() ? "\"" : ", \"") + listKey + "\"";
  }
  if (!setToolPath(prefsCfg, "AddrsRegKey", "AddrsRegValName", "Dialbook", out) ||
      !setToolPath(sentinelCfg, "SetngRegKey", "SetngRegValName", "Prefs", out) ||
      !setToolPath(sentinelCfg, "ScannerRegKey", "ScannerRegValName", "ScanHost", out) || !placeModelFolder(cfg, out))
    return false;
  if (lists.empty()) {
    out.report.push_back("Setting tools: not built, no device registered");
    return true;
  }
  out.report.push_back(std::string("Setting tools: the device \"") + kDeviceName + "\" on " + out.portName + " in " +
                       lists + ", its model folder CFG/" + kDeviceId);
  return true;
}

}  // namespace suitesetup
