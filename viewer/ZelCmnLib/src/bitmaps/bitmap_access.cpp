// Bitmap handles: what they answer and what may be changed on them.
#include <scribe/records.h>
#include <zelcmn/errors.h>
#include <zelcmn/gen.h>

#include <algorithm>
#include <cstring>

#include "bitmaps/bitmap.h"
#include "base/gen.h"
#include "base/handles.h"
#include "bitmaps/img_type_colours.h"

namespace zel::bmp {
namespace {

// The checks in their order: handle, header, pixels.
int32_t check(ZelBmpHandle* h, bool needHeader, bool needBits) {
  if (!h) return ZEL_BMP_NO_HANDLE;
  if (needHeader && !h->header) return ZEL_BMP_NO_HEADER;
  if (needBits && !h->bits) return ZEL_BMP_NOT_MAPPED;
  return 0;
}

// Gives a kind-1 handle's file `length` bytes, allocated for real, and maps
// it again (the old length is mapped again when that fails).
int32_t resizeMapped(ZelBmpHandle* h, uint32_t length) {
  gen::MapFile* m = handles::get<gen::MapFile>(h->record.mapping);
  if (!m) return ZEL_BMP_TEMP_FILE;
  h->view.unmap();
  h->bits = nullptr;
  bool resized = m->file->resize(length) == plat::file::Status::Ok;
  if (resized) m->size = length;
  if (gen::mapView(h->record.mapping, h->view)) h->bits = h->view.data();
  return resized && h->bits ? 0 : ZEL_BMP_TEMP_FILE;
}

}  // namespace
}  // namespace zel::bmp

namespace bmp = zel::bmp;

NV_ENTRY int32_t ZelBmpGetBitmapInfo(ZelBmpHandle* h, BITMAPINFOHEADER** header) {
  if (int32_t r = bmp::check(h, true, false)) return r;
  if (header) *header = bmp::infoOf(h);
  return 0;
}

NV_ENTRY int32_t ZelBmpGetBpp(ZelBmpHandle* h, int32_t* bitCount) {
  if (bitCount) *bitCount = 0;
  if (int32_t r = bmp::check(h, true, false)) return r;
  if (bitCount) *bitCount = bmp::infoOf(h)->biBitCount;
  return 0;
}

NV_ENTRY int32_t ZelBmpGetMemType(ZelBmpHandle* h, int32_t* memKind) {
  if (memKind) *memKind = 0;
  if (!h) return ZEL_BMP_NO_HANDLE;
  if (memKind) *memKind = h->record.memKind;
  return 0;
}

NV_ENTRY int32_t ZelBmpGetRectSize(ZelBmpHandle* h, int32_t* width, int32_t* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (int32_t r = bmp::check(h, true, false)) return r;
  if (width) *width = bmp::infoOf(h)->biWidth;
  if (height) *height = bmp::infoOf(h)->biHeight;
  return 0;
}

NV_ENTRY int32_t ZelBmpSetRectSize(ZelBmpHandle* h, int32_t width, int32_t height) {
  if (int32_t r = bmp::check(h, true, false)) return r;
  bmp::infoOf(h)->biWidth = width;
  bmp::infoOf(h)->biHeight = height;
  return 0;
}

NV_ENTRY int32_t ZelBmpGetResolution(ZelBmpHandle* h, int32_t* xDpi, int32_t* yDpi) {
  if (xDpi) *xDpi = 0;
  if (yDpi) *yDpi = 0;
  if (int32_t r = bmp::check(h, true, false)) return r;
  if (xDpi) *xDpi = h->record.xDpi;
  if (yDpi) *yDpi = h->record.yDpi;
  return 0;
}

NV_ENTRY int32_t ZelBmpSetResolution(ZelBmpHandle* h, int32_t xDpi, int32_t yDpi) {
  if (int32_t r = bmp::check(h, true, false)) return r;
  h->record.xDpi = xDpi;
  h->record.yDpi = yDpi;
  bmp::infoOf(h)->biXPelsPerMeter = bmp::pelsPerMetre(xDpi);
  bmp::infoOf(h)->biYPelsPerMeter = bmp::pelsPerMetre(yDpi);
  return 0;
}

NV_ENTRY int32_t ZelBmpGetImgTitle(ZelBmpHandle* h, char* out) {
  if (out) out[0] = '\0';
  if (!h) return ZEL_BMP_NO_HANDLE;
  if (out) std::memcpy(out, h->record.title, sizeof h->record.title);
  return 0;
}

NV_ENTRY int32_t ZelBmpSetImgTitle(ZelBmpHandle* h, const char* title) {
  if (!h) return ZEL_BMP_NO_HANDLE;
  bmp::setTitle(h->record, title ? title : "");
  return 0;
}

NV_ENTRY int32_t ZelBmpGetImgType(ZelBmpHandle* h, int32_t* imgType) {
  if (imgType) *imgType = 0;
  if (!h) return ZEL_BMP_NO_HANDLE;
  if (imgType) *imgType = h->record.imgType;
  return 0;
}

NV_ENTRY int32_t ZelBmpSetImgType(ZelBmpHandle* h, int32_t imgType) {
  if (int32_t r = bmp::check(h, true, true)) return r;
  h->record.imgType = imgType;
  return 0;
}

NV_ENTRY int32_t ZelBmpChangeImgType(ZelBmpHandle* h, int32_t imgType) {
  return plat::guardedEntry(ZEL_BMP_NO_MEMORY, [&]() -> int32_t {
    if (int32_t r = bmp::check(h, true, true)) return r;
    h->record.imgType = imgType;
    int32_t bits = 0;
    uint32_t count = 0;
    RGBQUAD table[256] = {};
    if (int32_t r = zel::imgTypeColours(imgType, bits, count, table)) return r;
    count = std::min(count, bmp::tableEntries(bits));
    h->record.colorCount = count;
    bmp::infoOf(h)->biBitCount = uint16_t(bits);
    auto* header = static_cast<uint8_t*>(iiGlobalAlloc(bmp::headerBytes(bits)));
    if (!header) return ZEL_BMP_NO_MEMORY;
    std::memcpy(header, h->header, sizeof(BITMAPINFOHEADER));
    auto* entries = reinterpret_cast<RGBQUAD*>(header + sizeof(BITMAPINFOHEADER));
    for (uint32_t i = 0; i < count; ++i) std::memcpy(&entries[i], &table[i], 3);
    iiGlobalFree(h->header);
    h->header = header;
    return 0;
  });
}

NV_ENTRY int32_t ZelBmpGetBitmapMemory(ZelBmpHandle* h, int32_t* rowSize, uint32_t* dataSize, uint8_t** data) {
  if (rowSize) *rowSize = 0;
  if (dataSize) *dataSize = 0;
  if (data) *data = nullptr;
  if (int32_t r = bmp::check(h, true, true)) return r;
  const BITMAPINFOHEADER* info = bmp::infoOf(h);
  if (rowSize) *rowSize = GenCalcBmpLineSize(info->biBitCount, info->biWidth);
  if (dataSize) *dataSize = h->record.dataSize;
  if (data) *data = h->bits;
  return 0;
}

NV_ENTRY int32_t ZelBmpSetBitmapMemory(ZelBmpHandle* h, uint32_t length, const void* data) {
  return plat::guardedEntry(ZEL_BMP_NO_MEMORY, [&]() -> int32_t {
    if (int32_t r = bmp::check(h, true, true)) return r;
    if (!data || length == 0) return ZEL_BMP_BAD_FORMAT;
    ZelBmpRecord& r = h->record;
    uint32_t size = length;
    if (r.imgType != 0) {
      // The smaller of the two blocks.
      size = std::min(length, r.dataSize);
      std::memmove(h->bits, data, size);
    } else if (r.memKind == ZEL_BMP_MEM_FILE) {
      if (length != r.dataSize) {
        if (int32_t e = bmp::resizeMapped(h, length)) return e;
      }
      std::memmove(h->bits, data, length);
    } else {
      auto* block = static_cast<uint8_t*>(iiGlobalAlloc(length));
      if (!block) return ZEL_BMP_NO_MEMORY;
      std::memcpy(block, data, length);
      iiGlobalFree(h->bits);
      h->bits = block;
    }
    r.dataSize = size;
    bmp::infoOf(h)->biSizeImage = size;
    return 0;
  });
}

NV_ENTRY int32_t ZelBmpGetColor(ZelBmpHandle* h, uint32_t* count, RGBQUAD* table) {
  if (int32_t r = bmp::check(h, true, false)) return r;
  uint32_t n = h->record.colorCount;
  if (count) *count = n;
  if (table && n <= 256) {
    std::memcpy(table, bmp::tableOf(h), 4 * size_t(std::min(n, bmp::tableEntries(bmp::infoOf(h)->biBitCount))));
  }
  return 0;
}

NV_ENTRY int32_t ZelBmpSetColor(ZelBmpHandle* h, uint32_t count, const RGBQUAD* table) {
  if (int32_t r = bmp::check(h, true, false)) return r;
  h->record.colorCount = count;
  if (table && count <= 256) {
    std::memcpy(bmp::tableOf(h), table, 4 * size_t(std::min(count, bmp::tableEntries(bmp::infoOf(h)->biBitCount))));
  }
  return 0;
}
