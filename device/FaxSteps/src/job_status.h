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
// Where the speed field starts when no optional field comes before it, and
// the parameter length it needs beyond that start's optional bytes: the
// identification the device sends is the text before its first zero byte,
// and the speed field shares the 20 bytes from 14 with its tail.
inline constexpr size_t kSpeedAt = 24;
inline constexpr size_t kSpeedLengthTest = 46;
// The file reference number of the job's document in device memory.
inline constexpr size_t kJobFileAt = 12;
// The pages the job sent.
inline constexpr size_t kPagesSentAt = 8;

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
