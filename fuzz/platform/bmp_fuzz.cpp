// Windows bitmap files from outside through the imaging kit: headers of
// every size, palettes, bit fields, run-length data.  A file that loads is
// the page the probe announced, and written again (run-length coded where
// its depth allows) it loads back with the same palette and pixels.
#include <plat/imagekit.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace ik = plat::imagekit;

namespace {

bool samePage(const ik::Bitmap& a, const ik::Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.bits() != b.bits()) return false;
  if (std::memcmp(a.palette(), b.palette(), 4u * a.paletteEntries()) != 0) return false;
  size_t used = (static_cast<size_t>(a.width()) * a.bits() + 7) / 8;
  for (uint32_t y = 0; y < a.height(); ++y)
    if (std::memcmp(a.row(y), b.row(y), used) != 0) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The file's bytes in a block of exactly their size.
  auto file = std::make_unique<uint8_t[]>(size);
  if (size) std::memcpy(file.get(), data, size);
  std::span<const uint8_t> bytes(file.get(), size);
  ik::Limits limits;
  limits.maxBitmapBytes = 8u << 20;
  limits.maxSide = 4096;

  ik::Probe probe;
  ik::Status probed = ik::probeMemory(bytes, 1, probe);
  ik::Bitmap page;
  if (ik::loadMemory(bytes, 1, 24, page, limits) == ik::Status::Ok && probed != ik::Status::Ok) __builtin_trap();
  if (probed != ik::Status::Ok || probe.kind != ik::Kind::Bmp) return 0;
  if (ik::loadMemory(bytes, 1, 1, page, limits) != ik::Status::Ok) return 0;
  if (ik::loadMemory(bytes, 1, probe.page.bits, page, limits) != ik::Status::Ok) return 0;
  if (page.width() != probe.page.width || page.height() != probe.page.height || page.bits() != probe.page.bits)
    __builtin_trap();

  bool rle = page.bits() == 4 || page.bits() == 8;
  std::vector<uint8_t> again;
  ik::Bitmap back;
  if (ik::encode(page, {rle ? ik::Coding::BmpRle : ik::Coding::None, 0, 0}, again) != ik::Status::Ok ||
      ik::loadMemory(again, 1, page.bits(), back, limits) != ik::Status::Ok || !samePage(page, back))
    __builtin_trap();
  return 0;
}
