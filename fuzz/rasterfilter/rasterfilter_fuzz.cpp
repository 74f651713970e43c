// Raster bytes read page by page onto a small device page: every page is
// refused with a message or read, never more than the device page written.
#include <plat/spool_raster.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct FuzzBytes {
  const uint8_t* data;
  size_t size, at;
};

ssize_t fuzzRead(void* ctx, unsigned char* buf, size_t n) {
  auto* b = static_cast<FuzzBytes*>(ctx);
  n = std::min(n, b->size - b->at);
  std::memcpy(buf, b->data + b->at, n);
  b->at += n;
  return ssize_t(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes bytes{data, size, 0};
  plat::spool::RasterPages pages(&fuzzRead, &bytes);
  plat::spool::RasterDevice dev;
  dev.dpiX = dev.dpiY = 100;
  dev.offX = 3, dev.offY = 5;
  dev.width = 120, dev.height = 170;
  plat::gfx::Surface page;
  std::string message;
  bool truncated = false;
  for (int i = 0; i < 8; ++i) {
    const auto next = pages.next(dev, page, message, truncated);
    if (next != plat::spool::RasterPages::Next::kPage) {
      if (next == plat::spool::RasterPages::Next::kRefused && message.empty()) __builtin_trap();
      break;
    }
    if (page.width() != dev.width || page.height() != dev.height) __builtin_trap();
    if (truncated) break;
  }
  return 0;
}
