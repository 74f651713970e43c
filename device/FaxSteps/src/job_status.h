#pragma once
// The job result that a JobStatus answer carries, decoded into the send row
// (after a transmission) or the receive record (for a received document).
// Every offset is read within the parameters that arrived; a byte beyond
// them reads as 0.
#include "steps.h"

#include <string>

namespace faxsteps {

// Answer flag bits that announce optional fields.
inline constexpr uint16_t kStatusHasSubAddress = 0x0020;
inline constexpr uint16_t kStatusHasNumber = 0x8000;
// Where the speed field starts when no optional field comes before it: just
// after the identification (14 to 33).
inline constexpr size_t kSpeedAt = 34;

// Fills the send row's communication fields; returns the page-count log
// line.  A job that ended without an error before all its pages went gets
// 128 (queued again to go on after the pages sent).
std::string DecodeOutputResult(uint16_t flags, const Params& p, uint8_t* row);

// Fills the receive record (blank first).
void DecodeInputResult(uint16_t flags, const Params& p, uint8_t* row);

// The characters before the first zero byte of `n` bytes, reversed in place
// (the device sends identifications last character first).
void ReverseBeforeZero(uint8_t* bytes, size_t n);

}  // namespace faxsteps
