#pragma once
// The start-up checks of the two CFG files, and the validation of typed
// values against an item control's check names.  Faults are reported,
// never fatal: each report goes to the configuration log "SETNG_CF.LOG"
// and, when MFPSETCM.CFG [General] "ErrorDisp" is "On", to a message box.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toollib {
class CMfpLog;
}

namespace prefs {

class CMfpCommonCfg;
class CMfpSettingCfg;
struct FigureAndTypeGroup;
using toollib::CMfpLog;

inline constexpr const char* kCfgLogName = "SETNG_CF.LOG";

class CMfpCfgCheck {
 public:
  CMfpCfgCheck(CMfpCommonCfg& common, const CMfpSettingCfg& setting, CMfpLog& log)
      : common_(common), setting_(setting), log_(log) {}

  // "ListRegKey" is required only when the editor was started with a device name.
  void SetDeviceNameGiven(bool given) { deviceNameGiven_ = given; }

  // Reports every missing required key of MFPSETCM.CFG; true when nothing
  // was reported.  An empty "ErrorDisp" becomes "On" first.
  bool CheckCommon();
  // Reports every missing or malformed definition of PREFS.CFG; true when
  // nothing was reported.
  bool CheckSetting();
  // The [Check] and [FigureAndType] tests of a definition file (PREFS.CFG,
  // or the address-book editor's DIALBOOK.CFG named by `file`): each
  // problem reported; 1 when nothing was reported, else 0.
  int CheckCheckSection(const std::vector<std::string>& types, const std::vector<std::string>& texts, const char* file);
  int CheckFigureAndTypeSection(const std::vector<FigureAndTypeGroup>& groups, const char* file);
  // The first fault of one CONTROL line, empty when it is sound.
  static std::string CheckItemLine(std::string_view line);

  // "%s\n  File = %s, Section = %s" to the log, and to a message box when
  // the reports are to be shown.
  void Report(const std::string& message, const char* file, std::string_view section);

 private:
  bool checkCommonSection(std::string_view section, const std::vector<std::string_view>& order);
  void reportSetting(std::string_view section, const std::string& message);

  CMfpCommonCfg& common_;
  const CMfpSettingCfg& setting_;
  CMfpLog& log_;
  bool deviceNameGiven_ = false;
  int reports_ = 0;
};

class CMfpItemValidator {
 public:
  // Runs the check names over `value` in order; at the first that fails,
  // shows that name's [Check] text (when `show` and the name has one) and
  // answers false.  True with no check names or when every check passes.
  static bool CheckValue(const CMfpSettingCfg& setting, std::string_view value, const std::vector<std::string>& checks,
                         int maxLength, int need, bool show, const std::string& caption);

  // The process-wide flag of a validation in progress.
  static int IsBusy();
  static void SetBusy(int busy);
  // CheckValue unless a validation is in progress already (then nothing,
  // and no box): the flag is set for the duration of the check, so that a
  // message box of one validation cannot start another through the focus
  // changes it causes.
  static std::optional<bool> ValidateOnce(const CMfpSettingCfg& setting, std::string_view value,
                                          const std::vector<std::string>& checks, int maxLength, int need,
                                          const std::string& caption);
};

}  // namespace prefs
