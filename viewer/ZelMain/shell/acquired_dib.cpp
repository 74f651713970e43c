#include "acquired_dib.h"

#include <zelcmn/win32.h>

#include <cstring>

namespace zelmain {

const void* UsableDib(const void* block, size_t size, std::vector<uint8_t>& repacked) {
  repacked.clear();
  if (!block || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPINFOHEADER h;
  std::memcpy(&h, block, sizeof h);
  // Sides beyond 64 K pixels are no page a source delivers, and keep the
  // arithmetic below far from overflow.
  constexpr int64_t kMaxSide = int64_t(1) << 16;
  const int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
  const uint32_t bits = h.biBitCount;
  if (h.biSize < sizeof h || h.biSize > size || h.biWidth <= 0 || h.biWidth > kMaxSide || height == 0 ||
      height > kMaxSide || h.biCompression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24))
    return nullptr;
  const uint32_t full = bits <= 8 ? 1u << bits : 0;
  const uint32_t declared = h.biClrUsed != 0 ? h.biClrUsed : full;
  if (bits <= 8 && declared > full) return nullptr;
  if (bits == 24 && declared > 256) return nullptr;
  const uint64_t stride = (uint64_t(h.biWidth) * bits + 31) / 32 * 4;
  const uint64_t tableAt = h.biSize, bitsAt = tableAt + 4ull * declared;
  if (bitsAt + stride * uint64_t(height) > size) return nullptr;
  if (h.biSize == sizeof h && declared == full && h.biHeight > 0) return block;
  // The library's layout: a plain header, the whole table, bottom-up rows.
  const auto* in = static_cast<const uint8_t*>(block);
  repacked.assign(sizeof h + 4ull * full + stride * uint64_t(height), 0);
  BITMAPINFOHEADER out = h;
  out.biSize = sizeof h;
  out.biHeight = int32_t(height);
  out.biClrUsed = 0;
  std::memcpy(repacked.data(), &out, sizeof out);
  if (full) std::memcpy(repacked.data() + sizeof out, in + tableAt, 4ull * declared);
  uint8_t* rows = repacked.data() + sizeof out + 4ull * full;
  for (int64_t y = 0; y < height; ++y) {
    const int64_t from = h.biHeight > 0 ? y : height - 1 - y;
    std::memcpy(rows + uint64_t(y) * stride, in + bitsAt + uint64_t(from) * stride, stride);
  }
  return repacked.data();
}

}  // namespace zelmain
