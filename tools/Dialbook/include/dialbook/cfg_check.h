#pragma once
// The start-up checks of the address-book editor's two CFG files.  Faults
// are reported, never fatal: each report goes to the configuration log
// "ADDRS_CF.LOG" and, when MFPADDCM.CFG [General] ErrorDisp is "On", to a
// message box.
#include <string>
#include <string_view>

namespace toollib {
class CMfpLog;
}

namespace dialbook {

class CAddrBookCfg;
class CAddrCommonCfg;

inline constexpr const char* kCfgLogName = "ADDRS_CF.LOG";

class CAddrCfgCheck {
 public:
  CAddrCfgCheck(CAddrCommonCfg& common, const CAddrBookCfg& book, toollib::CMfpLog& log)
      : common_(common), book_(book), log_(log) {}
  virtual ~CAddrCfgCheck() = default;

  // ListRegKey is required only when the editor was started with a device name.
  void SetDeviceNameGiven(bool given) { deviceNameGiven_ = given; }

  // Reports every missing text or setting of MFPADDCM.CFG (an empty
  // ErrorDisp becomes "On" first); always 1.
  int CheckCommonCfg();
  // Reports everything missing or malformed in DIALBOOK.CFG; always 1.
  int CheckBookCfg();
  // DIALBOOK.CFG's [Check] and [FigureAndType] tests: 1 when nothing was reported, else 0.
  int CheckCheckSection();
  int CheckFigureAndTypeSection();
  // The first fault of an item line, empty when it is sound.
  static std::string CheckItemLine(std::string_view line);

  // The text to the configuration log, and to a box (OK, no icon) when
  // ErrorDisp is exactly "On".
  void Report(const std::string& text);
  // "%s\n  File = %s, Section = %s" of the three, reported.
  void Report(const std::string& message, const char* file, std::string_view section);

 private:
  void reportBook(std::string_view section, const std::string& message) { Report(message, "DIALBOOK.CFG", section); }

  CAddrCommonCfg& common_;
  const CAddrBookCfg& book_;
  toollib::CMfpLog& log_;
  bool deviceNameGiven_ = false;
  int reports_ = 0;
};

}  // namespace dialbook
