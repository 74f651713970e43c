// One input read as MFPSETCM.CFG and as PREFS.CFG: the readers must take any
// bytes, every CONTROL line must check without fault, and the lookups must
// find what the reader stored.
#include <prefs/cfg_check.h>
#include <toollib/cfg_text.h>
#include <prefs/common_cfg.h>
#include <prefs/setting_cfg.h>
#include <toollib/value_check.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  toollib::MfpSplitCfgText(std::string_view(reinterpret_cast<const char*>(data), size), lines);
  for (const std::string& line : lines)
    if (line.size() > toollib::kMaxLineChars || line.find('\n') != std::string::npos) std::abort();

  prefs::CMfpCommonCfg common;
  common.ReadLines(lines);
  (void)common.ErrorDisplay();

  prefs::CMfpSettingCfg setting(common);
  setting.ReadLines(lines);
  if (setting.UserItems.parent.size() != setting.UserItems.Count()) std::abort();
  for (const prefs::SettingJob& job : setting.Jobs)
    for (const prefs::SettingPage& page : job.pages)
      for (const std::string& control : page.controls) {
        (void)prefs::CMfpCfgCheck::CheckItemLine(control);
        const prefs::ItemDefinition d = prefs::ItemDefinition::Parse(control);
        for (const std::string& f : d.fields) {
          if (f.size() > toollib::kMaxFieldBytes) std::abort();
          (void)toollib::CMfpValueCheck::Check(f, d.ControlType(), d.Number(3), 1);
        }
      }
  for (size_t g = 0; g < setting.DefaultNames.size(); ++g)
    for (const std::string& v : setting.Defaults[g].variables) {
      std::string value;
      if (!setting.GetDefaultValue(setting.DefaultNames[g], v, value) &&
          setting.DefaultNames.begin() + static_cast<long>(g) ==
              std::find(setting.DefaultNames.begin(), setting.DefaultNames.end(), setting.DefaultNames[g]))
        std::abort();
    }
  for (const prefs::JournalColumn& c : setting.Journal)
    if (c.values.size() != c.texts.size()) std::abort();
  return 0;
}
