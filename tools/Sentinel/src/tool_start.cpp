// The programs the monitor starts: the settings editor for its device and
// the scanner tool.  Each is found through a registry value that the common
// configuration names, checked to exist, and started from an argument list
// (never through a shell), without waiting for it.
#include <sentinel/sentinel_dlg.h>
#include <sentinel/trace.h>

#include <plat/path.h>
#include <plat/process.h>

namespace sentinel {

namespace {

struct ToolKeys {
  const std::string &key, &valueName;
  const char *noKey, *noPath, *noFile;
};

}  // namespace

// The steps both starts share: the message key of the failure, or null when
// the program was started (or its start failed, which is only traced).
static const char* StartTool(CRegistryData& registry, const ToolKeys& keys, bool setng,
                             const std::vector<std::string>& extra) {
  if (keys.key.empty() || keys.valueName.empty()) return keys.noKey;
  const bool read = setng ? registry.ReadSetngToolPath(keys.key, keys.valueName)
                          : registry.ReadScannerToolPath(keys.key, keys.valueName);
  const std::string& path = setng ? registry.setngToolPath : registry.scannerToolPath;
  if (!read || path.empty()) return keys.noPath;
  const std::string native = plat::path::isWindowsPath(path) ? plat::path::fromWindows(path) : path;
  if (!plat::path::exists(native)) return keys.noFile;
  std::vector<std::string> arguments{path};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  plat::process::Process started;
  if (plat::process::Process::start(arguments, {}, started) != plat::process::Result::Ok)
    SentinelTrace("%s could not be started", path.c_str());
  return nullptr;
}

void CSentinelDlg::ExecSetngTool() {
  std::vector<std::string> extra;
  if (!deviceName_.empty()) extra.push_back(deviceName_);
  if (const char* failure = StartTool(registry_,
                                      {config_.SetngRegKey, config_.SetngRegValName, "SetngConfig", "SetngRegistry",
                                       "SetngNotFound"},
                                      true, extra))
    ShowMessageDialog(failure);
}

void CSentinelDlg::ExecScannerTool() {
  if (const char* failure = StartTool(registry_,
                                      {config_.ScannerRegKey, config_.ScannerRegValName, "ScannerConfig",
                                       "ScannerRegistry", "ScannerNotFound"},
                                      false, {}))
    ShowMessageDialog(failure);
}

}  // namespace sentinel
