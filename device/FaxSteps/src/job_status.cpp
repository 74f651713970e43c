// Decoding a job's result from its JobStatus answer.
#include "job_status.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace faxsteps {

namespace {

void zeroToSpace(uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (bytes[i] == 0) bytes[i] = ' ';
}

// The speed field at `at`: the last set bit, bytes 0 to 2 and bits 0 to 7 in
// turn, gives the rate.
void decodeSpeed(const Params& p, size_t at, uint8_t* row, RowField field) {
  for (int b = 0; b < 3; ++b) {
    const uint8_t v = p.byte(at + static_cast<size_t>(b));
    for (int bit = 0; bit < 8; ++bit)
      if (v & (1u << bit)) setFieldNumber(row, field, "%10d", speedOfBit(b, bit));
  }
}

// The speed field stands d bytes past offset 24, where d counts the optional
// fields the answer carries, and only in an answer longer than d + 46.
void decodeSpeedPast(size_t d, const Params& p, uint8_t* row, RowField field) {
  if (p.size > d + kSpeedLengthTest) decodeSpeed(p, d + kSpeedAt, row, field);
}

}  // namespace

void ReverseBeforeZero(uint8_t* bytes, size_t n) {
  const size_t len = static_cast<size_t>(std::find(bytes, bytes + n, 0) - bytes);
  std::reverse(bytes, bytes + len);
}

std::string DecodeOutputResult(uint16_t flags, const Params& p, uint8_t* row) {
  setFieldNumber(row, out_row::CSDuration, "%3d", p.word(6));
  const int32_t done = fieldNumber(row, out_row::CSPages);
  const int32_t total = fieldNumber(row, out_row::Pages);
  const int32_t sent = p.word(kPagesSentAt);
  setFieldNumber(row, out_row::CSPages, "%3d", done + sent);
  char line[96];
  std::snprintf(line, sizeof line, "*** FaxPageCount %d/%d → %d/%d　***", done, total, done + sent, total);
  // A job that ended without an error but with fewer pages sent than the
  // document holds is no success, also when no page went at all.
  if (rowInt(row, out_row::ErrCode) == 0 && done + sent < total) setRowInt(row, out_row::ErrCode, 128);
  // A job that goes on after pages an earlier call sent counts that call as
  // a retry beside the device's redials, so that the row tells how often
  // the fax was tried.
  int32_t retries = p.byte(10) != 0 ? p.word(10) - 1 : -1;
  if (done > 0) retries = fieldNumber(row, out_row::CSRetry) + 1 + std::max(retries, 0);
  if (retries >= 0) setFieldNumber(row, out_row::CSRetry, "%2d", retries);
  uint8_t* remote = row + out_row::CSRemote.offset;
  p.copy(14, remote, 20);
  ReverseBeforeZero(remote, 20);
  if (flags & kStatusHasSubAddress) {
    uint8_t* sub = row + out_row::CSSubAdr.offset;
    uint8_t* pass = row + out_row::CSPass.offset;
    p.copy(34, sub, 20);
    p.copy(54, pass, 20);
    zeroToSpace(sub, 20);
    zeroToSpace(pass, 20);
  }
  if (flags & kStatusHasNumber) {
    const size_t n = p.byte(94);
    uint8_t* number = row + out_row::CSNumber.offset;
    const size_t take = std::min<size_t>(n, out_row::CSNumber.width);
    p.copy(95, number, take);
    zeroToSpace(number, take);
  }
  size_t d = 0;
  if (flags & kStatusHasSubAddress) d = 40;
  if (flags & kStatusHasNumber) d += static_cast<size_t>(p.byte(94)) + 1;
  decodeSpeedPast(d, p, row, out_row::CSBps);
  return line;
}

void DecodeInputResult(uint16_t flags, const Params& p, uint8_t* row) {
  std::memset(row, ' ', kInRowSize);
  setFieldNumber(row, in_row::CSDuration, "%3d", p.word(6));
  setFieldNumber(row, in_row::ScanPages, "%3d", p.word(8));
  setFieldNumber(row, in_row::CSPages, "%3d", p.word(8));
  // The identification is the characters before the first zero byte, with
  // the blanks that pad it at either end dropped and those inside it kept.
  uint8_t remote[20];
  p.copy(14, remote, 20);
  ReverseBeforeZero(remote, 20);
  const std::string_view id(reinterpret_cast<const char*>(remote), strnlen(reinterpret_cast<const char*>(remote), 20));
  const size_t first = id.find_first_not_of(' ');
  if (first != std::string_view::npos) {
    const std::string_view kept = id.substr(first, id.find_last_not_of(' ') - first + 1);
    std::memcpy(row + in_row::CSRemote.offset, kept.data(), kept.size());
  }
  if (flags & kStatusHasSubAddress) {
    for (auto [from, f] : {std::pair{size_t{34}, in_row::CSSubAdr}, std::pair{size_t{54}, in_row::CSPass}}) {
      uint8_t* out = row + f.offset;
      p.copy(from, out, 20);
      ReverseBeforeZero(out, 20);
      zeroToSpace(out, 20);
    }
  }
  // A received job's answer counts only the dialled number's length, which
  // the device gives in byte 20.
  const size_t d = (flags & kStatusHasNumber) ? static_cast<size_t>(p.byte(20)) + 1 : 0;
  decodeSpeedPast(d, p, row, in_row::CSBps);
}

}  // namespace faxsteps
