#include <prefs/configuration.h>

#include <toollib/mfp_registry.h>

#include <plat/path.h>

namespace prefs {

using toollib::CMfpRegistry;

int CMfpConfiguration::Load(const std::string& programFolder, std::string_view modelName, bool deviceNameGiven) {
  const std::string cfgFolder = plat::path::join(programFolder, "CFG") + "/";
  log_.SetPath(programFolder.ends_with('/') ? programFolder : programFolder + "/", kCfgLogName);
  common_.SetFolder(cfgFolder);
  if (common_.Read() < 0) return -1;
  check_.SetDeviceNameGiven(deviceNameGiven);
  check_.CheckCommon();

  // The model name comes from the device: it may only name a folder below the CFG folder.
  const std::string model(modelName.empty() || !plat::path::isPlainFileName(modelName) ? kDefaultModel : modelName);
  modelFolder_ = cfgFolder + model + "/";
  setting_.SetFolder(modelFolder_);
  const int result = setting_.Read();
  check_.CheckSetting();
  CMfpRegistry::AutoCreateAll(common_.AutoCreateRegistry());
  return result;
}

}  // namespace prefs
