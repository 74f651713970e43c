#pragma once
// The "@MFP" device as the status monitor reads it: its ID, its status as
// numbered CODEn and DISPLAYn lines with the ONLINE line, its CONFIG object
// of ordered KEY=VALUE pairs (answered after its "CODE=" line), its page
// count, and the model file Mfpsts.cfg among its text objects, so that the
// EXT=CFG list names it.  A test sets a view once and changes the status
// over time; the status is what INFO STATUS answers, the command that the
// model file's [Interval*] sections name and the data service polls with.
// A power-save or fax-waiting code is one of the status codes.
#include <devsim/mfp_device.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace devsim {

struct MfpStatusCode {
  uint32_t number = 0;  // 0: the plain CODE and DISPLAY keys
  std::string code;     // none when empty
  std::string display;  // as the device writes it ("\\r\\n" for a line break); none when empty
};

struct MfpMonitorView {
  std::string id = "NORVALENT MFP";
  std::vector<MfpStatusCode> status = {{0, "M1000", "READY"}};
  bool online = true;
  std::vector<std::pair<std::string, std::string>> config;
  uint32_t pageCount = 0;
  std::string modelFile;  // the Mfpsts.cfg object; not listed when empty
};

inline constexpr const char* kMfpModelFileObject = "Mfpsts.cfg";

// The lines after the echo of INFO STATUS: each code's CODEn, then its
// DISPLAYn in double quotes, then ONLINE=TRUE or ONLINE=FALSE.
std::string MfpStatusLines(const std::vector<MfpStatusCode>& status, bool online);
// The lines of the CONFIG object.
std::string MfpConfigLines(const std::vector<std::pair<std::string, std::string>>& config);

// Sets everything the view holds.
void ShowMonitorView(MfpDevice& device, const MfpMonitorView& view);
// Changes only the status.
void SetMonitorStatus(MfpDevice& device, const std::vector<MfpStatusCode>& status, bool online = true);

}  // namespace devsim
