#pragma once
// The reception under way, kept on disk from its journal row's creation
// until the device has let go of the document: after a crash of the port
// controller the next receive finds a document already stored (erased,
// not fetched again) or a row to reuse, and no half-fetched part stays.
#include <mfp/system_table.h>

#include <cstdint>
#include <string>

namespace faxproto {

struct ReceptionNote {
  std::string identity;  // the document as the device's enquiry told of it
  int32_t recId = 0;
  int16_t kind = 0;
  uint8_t row[sizeof(mfp::MfpJobBlock::InRow)] = {};
};

// The note's file in the fax folder `inFolder`.
std::string ReceptionNotePath(const std::string& inFolder);
bool WriteReceptionNote(const std::string& inFolder, const ReceptionNote& note);
// False when there is none (a damaged note is removed).
bool ReadReceptionNote(const std::string& inFolder, ReceptionNote& out);
void ClearReceptionNote(const std::string& inFolder);
// Removes the parts ("<name>.part") that receptions left in `folder`.
void RemoveStaleParts(const std::string& folder);

}  // namespace faxproto
