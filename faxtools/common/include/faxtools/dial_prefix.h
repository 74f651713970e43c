#pragma once
// The dial string of a job: the outside-line prefix of the recipient's line
// kind in front of the fax number, and with PIN dialling the PIN frame "P",
// PIN, "N" before or after it.  Both settings live in [Setteidata] of
// "Handoff.ini" (written by the environment settings program) and are read
// for every job.  The PIN is never logged.
#include <string>
#include <string_view>

namespace dispatcher {

// GetDialPrefix: line kind "1" localghassinno, "2" longghassinno, "3"
// nhassinno; any other kind, and a missing key, give no prefix.
std::string dialPrefix(const std::string& handoffIni, std::string_view lineKind);

// AddPinCode: the dial string unchanged while Dedid.cfg [Initialization]
// PinCode is 0 or missing; else with the PIN of Handoff.ini by PinCodeflg:
// 0 unchanged, 1 (also when missing) the frame in front, 2 behind.  A flag
// the settings program never writes counts as 1, so that the job stays
// dialable and still carries the PIN.
std::string addPinCode(const std::string& dedidCfg, const std::string& handoffIni, std::string_view dialString);

// The CSNumber of a job: AddPinCode(GetDialPrefix(line kind) + fax number).
std::string jobDialString(const std::string& dedidCfg, const std::string& handoffIni, std::string_view lineKind,
                          std::string_view faxNumber);

}  // namespace dispatcher
