#pragma once
// The send job handed to the device, kept on disk until its journal row is
// written: after a crash of the port controller the next start asks the
// device what became of that job instead of sending the fax once more.
#include <mfp/system_table.h>

#include <cstdint>
#include <string>

namespace faxproto {

struct InFlightSend {
  int32_t recId = 0;
  uint16_t job = 0;
  uint16_t frn = 0;
  int16_t kind = 0;
  uint8_t row[sizeof(mfp::MfpJobBlock::OutRow)] = {};
};

// The note's file in the send folder `outFolder`.
std::string InFlightPath(const std::string& outFolder);
// Writes the job block's send part as the job in flight (replacing an
// earlier note in one step), with `frn` as the device's document of the job
// (0 while the device has not named it); false when it cannot be written.
bool NoteInFlight(const mfp::MfpSystemTable& t, uint16_t frn);
// The note of the send folder; false when there is none (or it is damaged,
// when it is removed).
bool ReadInFlight(const std::string& outFolder, InFlightSend& out);
void ClearInFlight(const std::string& outFolder);

}  // namespace faxproto
