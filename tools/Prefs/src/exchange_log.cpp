#include <prefs/exchange_log.h>
#include <prefs/setting_cfg.h>

namespace prefs {

namespace {

// Field 8 of an EDIT line: its display type.
constexpr size_t kDisplayTypeField = 8;

}  // namespace

void CExchangeLog::MaskPasswords(const CMfpSettingCfg& setting) {
  MaskSet masked;
  for (const SettingJob& job : setting.Jobs)
    for (const SettingPage& page : job.pages)
      for (const std::string& line : page.controls) {
        const ItemDefinition d = ItemDefinition::Parse(line);
        if (d.ControlType() == "EDIT" && d.Field(kDisplayTypeField) == "PASSWORD")
          masked.emplace(d.Field(0), d.Field(1));
      }
  SetMasked(std::move(masked));
}

}  // namespace prefs
