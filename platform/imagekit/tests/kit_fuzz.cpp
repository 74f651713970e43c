// Image files from outside: the probe and the loader always end with a
// result, never read outside the input and never allocate beyond the limits.
// The first byte picks the page and the depth asked for.
#include <plat/imagekit.h>

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const uint16_t depths[] = {1, 4, 8, 24};
  uint8_t pick = data[0];
  // The file's bytes in a block of exactly their size.
  auto file = std::make_unique<uint8_t[]>(size - 1);
  std::memcpy(file.get(), data + 1, size - 1);
  std::span<const uint8_t> bytes(file.get(), size - 1);
  plat::imagekit::Limits limits;
  limits.maxBitmapBytes = 32u << 20;
  limits.maxSide = 8192;
  plat::imagekit::Probe probe;
  uint32_t page = 1 + (pick >> 2 & 3);
  plat::imagekit::probeMemory(bytes, page, probe);
  plat::imagekit::Bitmap bitmap;
  if (plat::imagekit::loadMemory(bytes, page, depths[pick & 3], bitmap, limits) == plat::imagekit::Status::Ok) {
    if (bitmap.empty() || bitmap.size() > limits.maxBitmapBytes) __builtin_trap();
  }
  return 0;
}
