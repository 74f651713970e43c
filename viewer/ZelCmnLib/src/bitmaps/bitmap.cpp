// Bitmap handles: making, copying, mapping and freeing them.
#include "bitmaps/bitmap.h"

#include <plat/text.h>
#include <scribe/records.h>
#include <unistd.h>
#include <zelcmn/errors.h>
#include <zelcmn/gen.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "base/gen.h"
#include "base/handles.h"
#include "bitmaps/img_type_colours.h"

namespace zel::bmp {

uint32_t tableEntries(int32_t bitCount) { return bitCount >= 0 && bitCount < 16 ? 1u << bitCount : 0; }

size_t headerBytes(int32_t bitCount) {
  return bitCount >= 0 && bitCount < 16 ? sizeof(BITMAPINFOHEADER) + 4 * tableEntries(bitCount)
                                        : sizeof(BITMAPINFOHEADER) + 4;
}

bool heldBitCount(int32_t bitCount) { return (bitCount >= 1 && bitCount <= 24) || bitCount == 32; }

int32_t typeDepth(int32_t imgType) {
  switch (imgType) {
    case 0: return 1;
    case 1:
    case 3:
    case 4: return 4;
    case 2:
    case 5: return 8;
    case 6: return 24;
    default: return -1;
  }
}

int32_t bitCountDepth(int32_t bitCount) {
  if (bitCount >= 16) return 24;
  if (bitCount >= 8) return 8;
  if (bitCount >= 4) return 4;
  return 1;
}

int32_t pelsPerMetre(int32_t dpi) { return int32_t(std::floor(dpi / 2.54 * 100 + 0.5)); }

int32_t dpiOfPels(int32_t pels) { return pels > 0 ? int32_t((int64_t(pels) * 254 + 5000) / 10000) : 72; }

void setTitle(ZelBmpRecord& r, std::string_view title) { plat::text::copyToBuffer(r.title, sizeof r.title, title); }

void freeHandle(ZelBmpHandle* h) {
  if (!h) return;
  if (h->record.memKind == ZEL_BMP_MEM_FILE) {
    h->view.unmap();
    gen::closeMapFile(h->record.file, h->record.mapping, h->record.tempPath, h->record.tempPath[0] != '\0');
  } else {
    iiGlobalFree(h->bits);
  }
  iiGlobalFree(h->header);
  delete h;
}

int32_t create(ZelBmpHandle** out, std::string_view title, int32_t imgType, int32_t width, int32_t height,
               int32_t bitCount, uint32_t colorCount, const RGBQUAD* colors, int32_t xDpi, int32_t yDpi,
               uint32_t dataSize, const void* data, bool topDown) {
  if (!out) return ZEL_BMP_NO_HANDLE;
  *out = nullptr;
  if (width <= 0 || height <= 0 || !heldBitCount(bitCount)) return ZEL_BMP_BAD_FORMAT;
  uint64_t row = gen::rowBytes(bitCount, width), rows = row * uint64_t(height);
  if (rows > std::numeric_limits<uint32_t>::max()) return ZEL_BMP_BAD_FORMAT;
  if (dataSize == 0) dataSize = uint32_t(rows);
  if (topDown && dataSize < rows) return ZEL_BMP_BAD_FORMAT;

  auto* h = new (std::nothrow) ZelBmpHandle;
  if (!h) return ZEL_BMP_NO_MEMORY;
  h->header = static_cast<uint8_t*>(iiGlobalAlloc(headerBytes(bitCount)));
  if (!h->header) {
    delete h;
    return ZEL_BMP_NO_MEMORY;
  }
  colorCount = std::min(colorCount, tableEntries(bitCount));
  BITMAPINFOHEADER* info = infoOf(h);
  info->biSize = sizeof(BITMAPINFOHEADER);
  info->biWidth = width;
  info->biHeight = height;
  info->biPlanes = 1;
  info->biBitCount = uint16_t(bitCount);
  info->biSizeImage = dataSize;
  info->biXPelsPerMeter = pelsPerMetre(xDpi);
  info->biYPelsPerMeter = pelsPerMetre(yDpi);
  if (colors) std::memcpy(tableOf(h), colors, 4 * size_t(colorCount));

  ZelBmpRecord& r = h->record;
  setTitle(r, title);
  r.imgType = imgType;
  r.colorCount = colorCount;
  r.xDpi = xDpi;
  r.yDpi = yDpi;
  r.dataSize = dataSize;
  r.memKind = ZEL_BMP_MEM_FILE;

  std::string path;
  if (gen::createMapFile(r.file, r.mapping, path, dataSize) != 0) {
    r.memKind = ZEL_BMP_MEM_GLOBAL;
    freeHandle(h);
    return ZEL_BMP_TEMP_FILE;
  }
  plat::text::copyToBuffer(r.tempPath, sizeof r.tempPath, path);
  if (path.size() >= sizeof r.tempPath || !gen::mapView(r.mapping, h->view)) {
    gen::closeMapFile(r.file, r.mapping, path, true);
    r.file = r.mapping = 0;
    r.tempPath[0] = '\0';
    freeHandle(h);
    return ZEL_BMP_TEMP_FILE;
  }
  h->bits = h->view.data();
  if (!data) {
    std::memset(h->bits, 0xFF, dataSize);
  } else if (!topDown) {
    std::memcpy(h->bits, data, dataSize);
  } else {
    auto* from = static_cast<const uint8_t*>(data);
    for (int32_t y = 0; y < height; ++y)
      std::memcpy(h->bits + uint64_t(height - 1 - y) * row, from + uint64_t(y) * row, row);
  }
  *out = h;
  return 0;
}

}  // namespace zel::bmp

NV_ENTRY int32_t ZelBmpCreateHandle(ZelBmpHandle** out, const char* title, int32_t imgType, int32_t width,
                                    int32_t height, int32_t bitCount, uint32_t colorCount, const RGBQUAD* colors,
                                    int32_t xDpi, int32_t yDpi, uint32_t dataSize, const void* data) {
  return plat::guardedEntry(ZEL_BMP_NO_MEMORY, [&] {
    return zel::bmp::create(out, title ? title : "", imgType, width, height, bitCount, colorCount, colors, xDpi,
                            yDpi, dataSize, data);
  });
}

NV_ENTRY int32_t ZelBmpCreateHandleEx(ZelBmpHandle** out, const char* title, int32_t imgType, int32_t width,
                                      int32_t height, int32_t xDpi, int32_t yDpi, uint32_t dataSize,
                                      const void* data) {
  return plat::guardedEntry(ZEL_BMP_NO_MEMORY, [&]() -> int32_t {
    if (out) *out = nullptr;
    int32_t bits = 0;
    uint32_t count = 0;
    RGBQUAD table[256] = {};
    if (int32_t r = zel::imgTypeColours(imgType, bits, count, table); r != 0) return r;
    return zel::bmp::create(out, title ? title : "", imgType, width, height, bits, count, table, xDpi, yDpi,
                            dataSize, data);
  });
}

NV_ENTRY int32_t ZelBmpCreateHandleIndirect(ZelBmpHandle** out, const BITMAPINFOHEADER* header, const void* bits) {
  return plat::guardedEntry(ZEL_BMP_NO_MEMORY, [&]() -> int32_t {
    if (out) *out = nullptr;
    if (!header) return ZEL_BMP_NO_HANDLE;
    BITMAPINFOHEADER h;
    std::memcpy(&h, header, sizeof h);
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 124 || h.biCompression != 0 ||
        h.biHeight == std::numeric_limits<int32_t>::min())
      return ZEL_BMP_BAD_FORMAT;
    int32_t n = h.biBitCount, type = 6;
    uint32_t entries = 0;
    if (n < 4) type = 0, entries = 2;
    else if (n < 8) type = 4, entries = 16;
    else if (n < 16) type = 5, entries = 256;
    RGBQUAD table[256] = {};
    // Only the entries the header's own table holds are read: no more than
    // its bit count gives room for, and no more than biClrUsed says.
    entries = std::min(entries, zel::bmp::tableEntries(n));
    if (h.biClrUsed != 0) entries = std::min(entries, h.biClrUsed);
    std::memcpy(table, reinterpret_cast<const uint8_t*>(header) + h.biSize, 4 * size_t(entries));
    bool topDown = h.biHeight < 0;
    return zel::bmp::create(out, "", type, h.biWidth, topDown ? -h.biHeight : h.biHeight, n, entries, table,
                            zel::bmp::dpiOfPels(h.biXPelsPerMeter), zel::bmp::dpiOfPels(h.biYPelsPerMeter), 0, bits,
                            topDown && bits);
  });
}

NV_ENTRY int32_t ZelBmpReplicateHandle(ZelBmpHandle* source, ZelBmpHandle** copy) {
  return plat::guardedEntry(ZEL_BMP_NO_MEMORY, [&]() -> int32_t {
    if (copy) *copy = nullptr;
    int32_t type = 0, bits = 0, xDpi = 0, yDpi = 0, width = 0, height = 0;
    char title[260];
    uint32_t count = 0;
    RGBQUAD table[256] = {};
    int32_t r = ZelBmpGetImgType(source, &type);
    if (!r) r = ZelBmpGetBpp(source, &bits);
    if (!r) r = ZelBmpGetResolution(source, &xDpi, &yDpi);
    if (!r) r = ZelBmpGetRectSize(source, &width, &height);
    if (!r) r = ZelBmpGetImgTitle(source, title);
    if (!r) r = ZelBmpGetColor(source, &count, table);
    if (r) return r;
    bool mappedHere = ZelBmpIsMapped(source) == 0;
    if (mappedHere && (r = ZelBmpMapView(source)) != 0) return r;
    int32_t row = 0;
    uint32_t size = 0;
    uint8_t* data = nullptr;
    r = ZelBmpGetBitmapMemory(source, &row, &size, &data);
    if (!r) r = zel::bmp::create(copy, title, type, width, height, bits, count, table, xDpi, yDpi, size, data);
    if (mappedHere) ZelBmpUnMapView(source);
    return r;
  });
}

NV_ENTRY void ZelBmpDeleteHandle(ZelBmpHandle* handle) {
  plat::guardedEntry([&] { zel::bmp::freeHandle(handle); });
}

NV_ENTRY int32_t ZelBmpGetOneLineSize(int32_t bitCount, int32_t width) { return GenCalcBmpLineSize(bitCount, width); }

NV_ENTRY int32_t ZelBmpGetAllLineSize(int32_t bitCount, int32_t width, int32_t rows) {
  return GenCalcBmpMemSize(bitCount, width, rows);
}

NV_ENTRY int32_t ZelBmpMapView(ZelBmpHandle* h) {
  return plat::guardedEntry(ZEL_BMP_TEMP_FILE, [&]() -> int32_t {
    if (!h) return ZEL_BMP_NO_HANDLE;
    if (h->record.memKind != ZEL_BMP_MEM_FILE || h->bits) return 0;
    if (!zel::gen::mapView(h->record.mapping, h->view)) return ZEL_BMP_TEMP_FILE;
    h->bits = h->view.data();
    return 0;
  });
}

NV_ENTRY int32_t ZelBmpMapFlush(ZelBmpHandle* h) {
  if (!h) return ZEL_BMP_NO_HANDLE;
  if (h->record.memKind != ZEL_BMP_MEM_FILE || !h->bits) return 0;
  return h->view.flush() == plat::file::Status::Ok ? 0 : ZEL_BMP_TEMP_FILE;
}

NV_ENTRY int32_t ZelBmpUnMapView(ZelBmpHandle* h) {
  if (!h) return ZEL_BMP_NO_HANDLE;
  if (h->record.memKind == ZEL_BMP_MEM_FILE) {
    h->view.unmap();
    h->bits = nullptr;
  }
  return 0;
}

NV_ENTRY int32_t ZelBmpIsMapped(ZelBmpHandle* h) {
  if (!h) return ZEL_BMP_NO_HANDLE;
  return h->record.memKind != ZEL_BMP_MEM_FILE || h->bits ? 1 : 0;
}
