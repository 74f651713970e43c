/*
 * Decodes a whole stream with one DECOMPRESS call into a blank page and hands back the status,
 * line count and error count beside the pixels, so the caller judges them.
 */
#include "pack32c_decode.h"

#include <pack32c/pack32c.h>

namespace pack32test {
namespace {

// No more coded bytes than the one buffer.
void endOfInput(PACK32CSTR* rec) { rec->Command = CODEC_END; }

}  // namespace

SisterDecoded decodeWithPack32C(const std::vector<uint8_t>& code, uint8_t method, int width, int height) {
  SisterDecoded out;
  out.page = testkit::blankPage(width, height, 1, 2);
  // A work list has width + 5 entries of two bytes: 1728 pixels take 3466 bytes.
  std::vector<uint8_t> input(code), work1((width + 5) * 2), work2((width + 5) * 2);
  PACK32CSTR rec{};
  rec.Command = CODEC_START;
  rec.CodingMethod = method & 0x7F;
  rec.EolCount = 2;
  rec.lpCBuff = input.data();
  rec.szCBuff = static_cast<uint32_t>(input.size());
  rec.lpIBuff = out.page.bits.data();
  // The pitch is in bits, so the byte stride is multiplied by 8.
  rec.PitchIBuff = static_cast<uint16_t>(out.page.stride * 8);
  rec.HeightIBuff = static_cast<uint16_t>(height);
  rec.ImageWidth = static_cast<uint16_t>(width);
  rec.ImageHeight = static_cast<uint32_t>(height);
  rec.lpWork1 = work1.data();
  rec.lpWork2 = work2.data();
  rec.CallBack = endOfInput;
  out.status = DECOMPRESS(&rec);
  out.lines = rec.LineCount;
  out.errors = rec.Error;
  return out;
}

}  // namespace pack32test
