// Coded data from outside through DECDLL, in every mode, in pieces and into
// blocks of exactly their size, so that any read or write past a buffer
// shows, and so does a decoder that stops making progress.  Input: mode,
// EolCount, width (two bytes, little-endian), piece size, block lines, then
// the coded bytes.
#include <pack32/pack32.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const uint8_t method = data[0] % PACK32_MODE_COUNT;
  const uint8_t eols = static_cast<uint8_t>(2 + data[1] % 6);
  const uint16_t width = static_cast<uint16_t>(1 + (data[2] | data[3] << 8) % 4000);
  const size_t piece = 1 + data[4] % 64;
  const uint16_t lines = static_cast<uint16_t>(2 + data[5] % 7 * 2);
  data += 6;
  size -= 6;

  const uint16_t pitch = static_cast<uint16_t>((width + 15) / 16 * 16);
  std::vector<uint16_t> work1(width + 5), work2(width + 5);
  std::unique_ptr<uint8_t[]> in, block;
  size_t used = 0;
  auto nextPiece = [&](PACK32STR& rec) {
    size_t n = std::min(piece, size - used);
    in = std::make_unique<uint8_t[]>(std::max<size_t>(n, 1));
    if (n) std::memcpy(in.get(), data + used, n);
    used += n;
    rec.lpCBuff = in.get();
    rec.szCBuff = static_cast<uint32_t>(std::max<size_t>(n, 1));
  };
  auto nextBlock = [&](PACK32STR& rec) {
    block = std::make_unique<uint8_t[]>(size_t{pitch} / 8 * lines);
    rec.lpIBuff = block.get();
    rec.HeightIBuff = lines;
  };

  PACK32STR rec{};
  rec.CodingMethod = method;
  rec.EolCount = eols;
  rec.PitchIBuff = pitch;
  rec.ImageWidth = width;
  rec.lpWork1 = work1.data();
  rec.lpWork2 = work2.data();
  nextPiece(rec);
  nextBlock(rec);
  // Every line written and every piece taken uses up coded bits, so a
  // decoder that needs more calls than this is stuck.
  const size_t maxCalls = 10 * size + 100;
  for (size_t calls = 0;; ++calls) {
    if (calls > maxCalls) std::abort();
    uint32_t status = DECDLL(&rec);
    if (status == CODEC_MORE_INPUT) {
      if (used >= size) {
        rec.Command = CODEC_END;
      } else {
        nextPiece(rec);
      }
    } else if (status == CODEC_OUTPUT_FULL) {
      nextBlock(rec);
    } else {
      if (status != CODEC_DONE && status != CODEC_BAD_DATA) std::abort();
      break;
    }
  }
  return 0;
}
