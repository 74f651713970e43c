// RECT2RTDLL: turns one band of eight lines by 90, 180 or 270 degrees, one
// 8 x 8 block of pixels at a time.
#include "bit_reverse.h"

#include <pack32/pack32.h>

#include <array>
#include <cstring>

namespace pack32 {
namespace {

// kSpread[b]: bit 7 - k of b in bit 0 of byte k (byte 0 the most significant).
constexpr std::array<uint64_t, 256> kSpread = [] {
  std::array<uint64_t, 256> t{};
  for (int b = 0; b < 256; ++b)
    for (int k = 0; k < 8; ++k)
      if (b >> (7 - k) & 1) t[b] |= uint64_t{1} << (56 - 8 * k);
  return t;
}();

// What the work area behind the record receives.
struct RotateWork {
  uint8_t* src;
  uint8_t* dst;
  uint16_t srcPitchBits, dstPitchBits;
  uint16_t srcPitchBytes, dstPitchBytes;
  uint16_t lines;
  uint16_t width;
};
static_assert(sizeof(RotateWork) <= sizeof(RECT2RTSTR::WorkArea));

// Turns the eight bytes read (the first one giving the leftmost pixel) into
// eight destination lines at `dst`, `pitch` bytes apart: destination byte k
// collects bit 7 - k of every byte read.
void writeBlock(const uint8_t (&read)[8], uint8_t* dst, size_t pitch) {
  uint64_t block = 0;
  for (int i = 0; i < 8; ++i) block |= kSpread[read[i]] << (7 - i);
  for (int k = 0; k < 8; ++k) dst[k * pitch] = static_cast<uint8_t>(block >> (56 - 8 * k));
}

}  // namespace
}  // namespace pack32

NV_ENTRY uint32_t RECT2RTDLL(RECT2RTSTR* rec) {
  using namespace pack32;
  const RAW2ROTATESTR& r = rec->Rotate;
  if (r.Angle != 90 && r.Angle != 180 && r.Angle != 270) return CODEC_BAD_COMMAND;
  const size_t srcPitch = r.PitchSrcBuff / 8u, dstPitch = r.PitchDstBuff / 8u;
  RotateWork work{r.lpSrcBuff, r.lpDstBuff,           r.PitchSrcBuff, r.PitchDstBuff,
                  static_cast<uint16_t>(srcPitch), static_cast<uint16_t>(dstPitch), 8,
                  r.RotateWidth};
  std::memcpy(rec->WorkArea, &work, sizeof work);

  const uint8_t* src = r.lpSrcBuff;
  uint8_t* dst = r.lpDstBuff;
  uint8_t read[8];
  switch (r.Angle) {
    case 90:  // clockwise: band line 7 becomes the left edge
      for (size_t c = 0; c < r.RotateWidth / 8u; ++c) {
        for (int i = 0; i < 8; ++i) read[i] = src[(7 - i) * srcPitch + c];
        writeBlock(read, dst + 8 * c * dstPitch, dstPitch);
      }
      break;
    case 270:  // counter-clockwise: the right edge, pad bits included, comes first
      for (size_t i = 0; i < srcPitch; ++i) {
        size_t c = srcPitch - 1 - i;
        for (int j = 0; j < 8; ++j) read[j] = kReversed[src[j * srcPitch + c]];
        writeBlock(read, dst + 8 * i * dstPitch, dstPitch);
      }
      break;
    default:  // 180
      for (size_t c = 0; c < dstPitch; ++c)
        for (int j = 0; j < 8; ++j) dst[j * dstPitch + dstPitch - 1 - c] = kReversed[src[(7 - j) * srcPitch + c]];
      break;
  }
  return CODEC_DONE;
}
