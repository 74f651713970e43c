#pragma once
// The configuration steps of the settings editor's start-up: MFPSETCM.CFG
// from the CFG folder below the program folder and its check, then the
// device model's PREFS.CFG from the model's folder below the CFG folder and
// its check, then the registry entries of [AutoCreateRegistry].  Check
// reports go to "SETNG_CF.LOG" in the program folder.
#include <prefs/cfg_check.h>
#include <prefs/common_cfg.h>
#include <toollib/mfp_log.h>
#include <prefs/setting_cfg.h>

#include <string>
#include <string_view>

namespace prefs {

// The model folder used when the device's model name is not known.
inline constexpr const char* kDefaultModel = "MFP1";

class CMfpConfiguration {
 public:
  CMfpConfiguration() : setting_(common_), check_(common_, setting_, log_) {}

  // Runs the steps with `programFolder` .  -1
  // when MFPSETCM.CFG cannot be read (start-up ends; nothing else is read);
  // otherwise the result of reading PREFS.CFG (1, or -1 after its message).
  // Both checks run whatever was read and whatever they report.  A model name that is not a plain
  // folder name falls back to the default model.
  int Load(const std::string& programFolder, std::string_view modelName, bool deviceNameGiven);

  const std::string& ModelFolder() const { return modelFolder_; }
  CMfpCommonCfg& Common() { return common_; }
  const CMfpSettingCfg& Setting() const { return setting_; }
  CMfpCfgCheck& Check() { return check_; }
  CMfpLog& Log() { return log_; }

 private:
  CMfpCommonCfg common_;
  CMfpSettingCfg setting_;
  CMfpLog log_;
  CMfpCfgCheck check_;
  std::string modelFolder_;
};

}  // namespace prefs
