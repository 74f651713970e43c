// Stamp files from outside: whatever the bytes, the reader answers a code or
// a handle whose header, colour table and pixels can be used in full; a
// handle read is copied, written and read again the same, and no temporary
// file outlives it.
#include <plat/folders.h>
#include <plat/path.h>
#include <testkit/suite_root.h>
#include <zelcmn/bitmap.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bitmaps/bitmap.h"
#include "base/gen.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Reads every byte the handle says it has; the sum of its pixels (a copy
// keeps only the colours in use, so its table may differ).
uint32_t touch(ZelBmpHandle* h) {
  BITMAPINFOHEADER* info = nullptr;
  check(ZelBmpGetBitmapInfo(h, &info) == 0);
  volatile uint32_t table = 0;
  const auto* entries = reinterpret_cast<const uint8_t*>(zel::bmp::tableOf(h));
  for (uint32_t i = 0; i < 4 * zel::bmp::tableEntries(info->biBitCount); ++i) table = table + entries[i];
  uint32_t sum = 0;
  int32_t row = 0;
  uint32_t size = 0;
  uint8_t* bits = nullptr;
  check(ZelBmpGetBitmapMemory(h, &row, &size, &bits) == 0);
  check(uint64_t(row) * uint64_t(info->biHeight) <= size);
  for (uint32_t i = 0; i < size; ++i) sum += bits[i];
  RGBQUAD colours[256];
  uint32_t count = 0;
  check(ZelBmpGetColor(h, &count, colours) == 0);
  char title[260];
  check(ZelBmpGetImgTitle(h, title) == 0 && std::memchr(title, 0, sizeof title));
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    std::string f = plat::path::join(plat::path::suiteRoot(), "stamps");
    plat::path::ensureFolder(f);
    return f;
  }();
  const std::string in = folder + "/in.bmp", out = folder + "/out.bmp";
  testkit::writeFile(in, std::string(reinterpret_cast<const char*>(data), size));
  ZelBmpHandle* h = nullptr;
  if (ZelBmpLoadBmpFile(&h, in.c_str()) != 0) {
    check(h == nullptr);
    return 0;
  }
  uint32_t sum = touch(h);
  ZelBmpHandle* copy = nullptr;
  if (ZelBmpReplicateHandle(h, &copy) == 0) {
    check(touch(copy) == sum);
    ZelBmpDeleteHandle(copy);
  }
  check(ZelBmpSaveBmpFile(h, out.c_str()) == 0);
  ZelBmpHandle* back = nullptr;
  check(ZelBmpLoadBmpFile(&back, out.c_str()) == 0);
  check(touch(back) == sum && back->record.dataSize == h->record.dataSize &&
        std::memcmp(back->bits, h->bits, h->record.dataSize) == 0);
  ZelBmpDeleteHandle(back);
  ZelBmpDeleteHandle(h);
  std::error_code ec;
  check(std::filesystem::is_empty(plat::folders::tempFolder(), ec) || ec);
  return 0;
}
