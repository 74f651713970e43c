// Coded data from outside through one decoder of Pack32C (FUZZ_MODE), in
// pieces and blocks of the sizes the input asks for.  Every piece and block
// is an allocation of its own, so that a read or write beyond one is caught.
//
// Input: width (2 bytes), block lines, piece size, options (bit 0: the other
// bit order; bit 1: the height is known; bits 2-4: EolCount), then the data.
#include <pack32c/pack32c.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

namespace {

struct Feed {
  std::deque<std::vector<uint8_t>> pieces;
  std::vector<uint8_t> current;
};

Feed* feedOf(PACK32CSTR* rec) {
  Feed* f;
  std::memcpy(&f, rec->UserData, sizeof f);
  return f;
}

void moreInput(PACK32CSTR* rec) {
  Feed* f = feedOf(rec);
  if (f->pieces.empty()) {
    rec->Command = CODEC_END;
    return;
  }
  f->current = std::move(f->pieces.front());
  f->pieces.pop_front();
  rec->lpCBuff = f->current.data();
  rec->szCBuff = uint32_t(f->current.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const uint32_t width = 1 + (uint32_t(data[0] << 8 | data[1]) % 2500);
  const uint32_t blockLines = 1 + data[2] % 32;
  const size_t piece = 1 + data[3] * 8u;
  const uint8_t options = data[4];
  data += 5;
  size -= 5;

  Feed feed;
  constexpr int kMode = FUZZ_MODE;
  const bool jbig = kMode == CODEC_JBIG_LSB || kMode == CODEC_JBIG_MSB;
  const size_t first = jbig ? std::max<size_t>(piece, 20) : piece;
  for (size_t at = 0; at < size;) {
    const size_t n = std::min(size - at, at ? piece : first);
    feed.pieces.emplace_back(data + at, data + at + n);
    at += n;
  }
  if (!feed.pieces.empty()) {
    feed.current = std::move(feed.pieces.front());
    feed.pieces.pop_front();
  }

  const size_t lineBytes = (width + 7) / 8;
  std::vector<uint16_t> list1(width + 5), list2(width + 5);
  std::vector<uint8_t> line1(lineBytes), line2(lineBytes), contexts(2048);
  PACK32CSTR rec{};
  rec.CodingMethod = uint8_t(FUZZ_MODE ^ (options & 1));
  rec.EolCount = uint8_t((options >> 2) & 7);
  rec.lpCBuff = feed.current.data();
  rec.szCBuff = uint32_t(feed.current.size());
  rec.PitchIBuff = uint16_t(lineBytes * 8);
  rec.HeightIBuff = uint16_t(blockLines);
  rec.ImageWidth = uint16_t(width);
  rec.ImageHeight = (options & 2) ? 1 + width % 3000 : 0xFFFFFFFF;
  rec.lpWork1 = jbig ? line1.data() : reinterpret_cast<uint8_t*>(list1.data());
  rec.lpWork2 = jbig ? line2.data() : reinterpret_cast<uint8_t*>(list2.data());
  rec.lpContext = contexts.data();
  rec.CallBack = moreInput;
  Feed* self = &feed;
  std::memcpy(rec.UserData, &self, sizeof self);

  rec.Command = CODEC_START;
  uint32_t lines = 0;
  for (;;) {
    std::vector<uint8_t> block(lineBytes * blockLines);
    rec.lpIBuff = block.data();
    const uint32_t status = DECOMPRESS(&rec);
    if (rec.LineIBuff > rec.HeightIBuff) __builtin_trap();
    lines += rec.LineIBuff;
    if (status != CODEC_OUTPUT_FULL || lines > 20000) break;
  }
  return 0;
}
