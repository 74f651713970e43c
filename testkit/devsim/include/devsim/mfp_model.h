#pragma once
// The device model that DevSim plays on its "@MFP" side: the id it reports
// (the name of the setting tools' model folders), its setting objects, its
// address book, configuration, page count, journal and printable lists, as
// the suite's shipped model definitions read them; and the "@MFP" part of a
// fault plan, which turns conditions of the device on and off over time.
//
// Lines of a fault plan for the "@MFP" side (the others are the link's,
// devsim/device.h):
//   status CONDITION [after MS] [for MS]
//       the device reports CONDITION from MS ms after its start (0 when
//       left out) for MS ms (for ever when left out); conditions:
//       paper-out (tray 1 empty), cover-open, paper-jam, toner-empty,
//       memory-full, power-save, offline
//   mfp late MS [after MS] [for MS]
//       every "@MFP" reply is ready only MS ms after its command
//   mfp code OBJECT CODE [after MS] [for MS]
//       the commands that name OBJECT (an object or a print list) are
//       answered "CODE=CODE" without data and store nothing: a device that
//       refuses an object (a full address book, a value it does not take)
//   mfp value OBJECT KEY=VALUE
//       the device starts with KEY=VALUE in its text object OBJECT (the
//       line of KEY replaced, else added; the object made when missing):
//       values the tools may not expect; "mfp value OBJECT" alone starts
//       the object empty
// Several conditions at once are reported together, in the order above.
#include <devsim/mfp_device.h>
#include <devsim/mfp_monitor.h>

#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

inline constexpr const char* kModelId = "NORVALENT MFP";

// What the model holds when DevSim starts.
MfpMonitorView ModelMonitorView();
void ShowModel(MfpDevice& device);

struct MfpFault {
  enum class Kind { Status, Late, Code } kind = Kind::Status;
  std::string condition;  // Status: the condition's name; Code: the object's name
  uint32_t lateMs = 0;    // Late
  std::string code;       // Code: the code answered
  uint32_t afterMs = 0;
  uint32_t forMs = 0;  // 0: for ever
  bool activeAt(uint32_t elapsedMs) const {
    return elapsedMs >= afterMs && (forMs == 0 || elapsedMs - afterMs < forMs);
  }
};

struct MfpFaultPlan {
  std::vector<MfpFault> faults;
  // The starting values: object, then "KEY=VALUE" (empty: the object emptied).
  std::vector<std::pair<std::string, std::string>> values;
  // Takes the "@MFP" lines out of a fault plan's text, leaving them empty
  // so that the link's rules keep their line numbers; false with `error`
  // naming the line that is wrong.
  static bool take(std::string& planText, MfpFaultPlan& out, std::string& error);
  // The conditions' names, for the help text.
  static std::vector<std::string> conditions();

  // The status the device reports at `elapsedMs` after its start, and
  // whether it is online.
  std::vector<MfpStatusCode> statusAt(uint32_t elapsedMs, bool& online) const;
  // The delay of the replies at `elapsedMs` (0: at once).
  uint32_t lateAt(uint32_t elapsedMs) const;
};

// Puts the plan's starting values into the device's text objects.
void ApplyMfpValues(MfpDevice& device, const MfpFaultPlan& plan);
// Shows the plan's state at `elapsedMs` on the device.
void ApplyMfpFaults(MfpDevice& device, const MfpFaultPlan& plan, uint32_t elapsedMs);

}  // namespace devsim
