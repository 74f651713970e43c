// JPEG data from outside through PackJpg.  Input: piece size, bytes per
// line, lines per call, a table length, then the table and the page data.
#include <packjpg/packjpg.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct FuzzFeed {
  const uint8_t* data;
  size_t size, at, piece;
};
// Global because fuzzRead is handed only the decode context; refilled for each input before the
// decoder opens.
FuzzFeed g_fuzzFeed;

uint32_t fuzzRead(JpegDecodeContext* c, uint8_t* destination) {
  // The position never passes size, so the remainder cannot wrap; with the data used up, n is 0.
  const size_t n = std::min({g_fuzzFeed.piece, size_t(c->InputBufferSize), g_fuzzFeed.size - g_fuzzFeed.at});
  std::memcpy(destination, g_fuzzFeed.data + g_fuzzFeed.at, n);
  g_fuzzFeed.at += n;
  return static_cast<uint32_t>(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // With size 10 and data[3] = 2 the table takes min(8, 6) = 6 bytes and no page data remain.
  const size_t tableLength = std::min<size_t>(data[3] * 4u, size - 4);
  const std::vector<uint8_t> table(data + 4, data + 4 + tableLength);
  // The added 1 keeps a piece from being 0 while data remain; pieces run from 1 to 4081 bytes.
  g_fuzzFeed = {data + 4 + tableLength, size - 4 - tableLength, 0, size_t(1) + data[0] * 16u};
  JpegDecodeContext c{};
  c.ReadCallback = fuzzRead;
  c.InputBufferSize = 4096;
  c.TableLength = static_cast<uint32_t>(table.size());
  c.Table = table.empty() ? nullptr : table.data();
  JpegSetT42Defaults(c);
  if (JpegDecodeOpen(&c) == 1) {
    const uint32_t bytes = 1 + data[1] * 8u, lines = 1 + data[2] % 16;
    for (int i = 0; i < 20000; ++i) {
      // Allocated anew at the exact size for each call, so a write past the requested lines leaves
      // the block.
      std::vector<uint8_t> buffer(size_t(bytes) * lines);
      if (JpegDecodeLines(&c, buffer.data(), bytes, lines) <= 0) break;
    }
  }
  JpegDecodeClose(&c);
  return 0;
}
