// The outside resolution library: its 20 entries bound in one process-wide
// table, and black-and-white pages handed to its TnZoomImgMM as padded work
// copies (the library sees set bits where the viewer's bitmaps have white
// for the grey reduction, and black for resampling, whose copies are
// complemented on the way in and out).
#include <plat/export.h>
#include <plat/library.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/errors.h>
#include <zelcmn/resolution.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "bitmaps/bitmap_view.h"
#include "document/block_view.h"
#include "base/gen.h"
#include "bitmaps/img_type_colours.h"
#include "corrections/pg_correction.h"
#include "document/pgmem.h"

#define ZEL_TNLIB_ENTRIES(X)                                                                                         \
  X(TnRl2BmpMM)                                                                                                      \
  X(TnRl2BmpMF) X(TnRl2BmpFM) X(TnRl2BmpFF) X(TnZoomImgMM) X(TnZoomImgMF) X(TnZoomImgFM) X(TnZoomImgFF) X(TnBm_open) \
      X(TnBm_close) X(TnBm_read) X(TnBm_hread) X(TnBm_write) X(TnRl_open) X(TnRl_close) X(TnRl_hread) X(TnRotImgMM)  \
          X(TnRotImgMF) X(TnRotImgFM) X(TnRotImgFF)

namespace zel::tnlib {
namespace {

struct Binding {
  plat::Library library;
#define ZEL_TNLIB_FIELD(name) decltype(&::name) name = nullptr;
  ZEL_TNLIB_ENTRIES(ZEL_TNLIB_FIELD)
#undef ZEL_TNLIB_FIELD
};

std::atomic<Binding*> table{nullptr};

// The grey levels of the bitmap-handle form's result, darkest first.
constexpr uint8_t kHandleGreys[16] = {0, 75, 95, 115, 125, 135, 144, 180, 190, 200, 210, 220, 255, 255, 255, 255};

// The size of a source w x h reduced by a factor; false for a factor not
// listed, or nothing left.
bool reducedSize(uint32_t w, uint32_t h, int32_t factor, uint32_t& width, uint32_t& height) {
  const uint64_t p = uint64_t(w) + 31;
  uint64_t out = 0;
  switch (factor) {
    case 1: out = w; break;
    case 2: out = p / 2 / 16 * 16; break;
    case 3: out = p / 32 * 32 / 3; break;
    case 4: out = p / 4 / 8 * 8; break;
    case 6: out = (uint64_t(w) + 191) / 192 * 192 / 6; break;
    case 8: out = p / 8 / 4 * 4; break;
    case 16: out = p / 16 / 2 * 2; break;
    case 32:
    case 64:
    case 128: out = p / uint32_t(factor); break;
    default: return false;
  }
  width = uint32_t(out) & ~1u;
  height = h / uint32_t(factor);
  return width && height;
}

// Lines of a black-and-white image copied into rows of `paddedWidth`
// pixels: complemented, or with the bits past the image's width white.
struct Work {
  std::vector<uint8_t> bits;
  uint32_t stride = 0;
};

int32_t paddedCopy(const uint8_t* lines, uint64_t lineBytes, uint32_t width, uint32_t height, uint32_t paddedWidth,
                   bool complement, Work& out) {
  out.stride = paddedWidth / 8;
  const uint64_t bytes = uint64_t(out.stride) * height;
  if (bytes > pgmem::kMostImageBytes) return ZEL_TNLIB_NO_MEMORY;
  out.bits.assign(bytes, 0);
  const uint64_t copied = std::min<uint64_t>(lineBytes, out.stride);
  const uint32_t lastBits = width % 8;
  for (uint64_t y = 0; y < height; ++y) {
    uint8_t* to = out.bits.data() + y * out.stride;
    std::memcpy(to, lines + y * lineBytes, copied);
    if (complement) {
      for (uint32_t i = 0; i < out.stride; ++i) to[i] = uint8_t(~to[i]);
      continue;
    }
    if (lastBits) to[width / 8] = uint8_t(to[width / 8] | (0xFFu >> lastBits));
    for (uint32_t i = (width + 7) / 8; i < out.stride; ++i) to[i] = 0xFF;
  }
  return 0;
}

uint32_t padTo(uint32_t width, uint32_t multiple) {
  return uint32_t((uint64_t(width) + multiple - 1) / multiple * multiple);
}

// The source as the library takes it.
TNBITMAP recordOf(Work& w, uint32_t width, uint32_t height) {
  return TNBITMAP{0, width, height, w.stride, height, 0, w.bits.data()};
}

int32_t zoom(const Binding& b, const TNBITMAP& source, TNBITMAP& destination, int32_t mode, int32_t factor) {
  return b.TnZoomImgMM(&source, &destination, mode, factor) ? 0 : ZEL_TNLIB_FAILED;
}

void complementAll(uint8_t* bits, uint64_t bytes) {
  for (uint64_t i = 0; i < bytes; ++i) bits[i] = uint8_t(~bits[i]);
}

// The header and bits of a DIB result, freed unless handed out.
struct Dib {
  BITMAPINFOHEADER* info = nullptr;
  uint8_t* bits = nullptr;
  uint64_t bytes = 0;
  ~Dib() {
    iiGlobalFree(info);
    iiGlobalFree(bits);
  }
  int32_t make(uint32_t width, uint32_t height, uint32_t bitCount, const II_PGIMGINFO& source, uint32_t colours,
               const uint8_t* rgb) {
    const uint64_t row = gen::rowBytes(int32_t(bitCount), width);
    bytes = row * height;
    if (bytes > pgmem::kMostImageBytes) return ZEL_TNLIB_NO_MEMORY;
    info = newDibHeader(width, height, bitCount, int32_t(source.dwXRes), int32_t(source.dwYRes), colours, rgb);
    bits = static_cast<uint8_t*>(iiGlobalAlloc(bytes));
    return info && bits ? 0 : ZEL_TNLIB_NO_MEMORY;
  }
  TNBITMAP record() const {
    const uint32_t height = uint32_t(info->biHeight);
    return TNBITMAP{0, uint32_t(info->biWidth), height, uint32_t(bytes / height), height, 0, bits};
  }
  void handOut(BITMAPINFOHEADER** outInfo, void** outBits) {
    *outInfo = info;
    *outBits = bits;
    info = nullptr;
    bits = nullptr;
  }
};

// The bound table, the mapped black-and-white block and its head.
struct BlockSource {
  explicit BlockSource(II_MEMBLK& b) : view(b), block(b) {}
  int32_t open() {
    if (int32_t r = view.map()) return r;
    head = pgmem::pageHead(block);
    if (!head) return ZEL_ILIB_NOT_MAPPED;
    return head->dwImgType == 0 ? 0 : ZEL_TNLIB_NOT_BW;
  }
  const uint8_t* lines() const { return reinterpret_cast<const uint8_t*>(head) + II_PGIMGINFO_BITS; }
  pgmem::BlockView view;
  II_MEMBLK& block;
  const II_PGIMGINFO* head = nullptr;
};

int32_t greyOfBlock(II_MEMBLK* block, int32_t factor, BITMAPINFOHEADER** info, void** bits) {
  const Binding* b = table.load();
  if (!b) return ZEL_TNLIB_NOT_BOUND;
  if (!block) return ZEL_ILIB_NOT_MAPPED;
  BlockSource s(*block);
  if (int32_t r = s.open()) return r;
  const uint32_t w = s.head->dwNumHPxl, h = s.head->dwNumVPxl;
  uint32_t width = 0, height = 0;
  if (!reducedSize(w, h, factor, width, height)) return ZEL_TNLIB_FAILED;
  int32_t bitCount = 0;
  uint32_t count = 0;
  RGBQUAD greys[256] = {};
  if (int32_t r = imgTypeColours(IC_GRAY16, bitCount, count, greys)) return r;
  uint8_t rgb[16 * 3];
  for (uint32_t i = 0; i < 16; ++i) {
    rgb[i * 3] = greys[i].rgbRed;
    rgb[i * 3 + 1] = greys[i].rgbGreen;
    rgb[i * 3 + 2] = greys[i].rgbBlue;
  }
  Work work;
  const uint32_t padded = padTo(w, factor == 6 ? 192 : 32);
  if (int32_t r = paddedCopy(s.lines(), s.head->dwLineBytes, w, h, padded, false, work)) return r;
  Dib out;
  if (int32_t r = out.make(width, height, 4, *s.head, 16, rgb)) return r;
  TNBITMAP from = recordOf(work, padded, h), to = out.record();
  if (int32_t r = zoom(*b, from, to, TN_ZOOM_GRAY16, factor)) return r;
  out.handOut(info, bits);
  return 0;
}

int32_t bwOfBlock(II_MEMBLK* block, int32_t width, int32_t height, BITMAPINFOHEADER** info, void** bits) {
  const Binding* b = table.load();
  if (!b) return ZEL_TNLIB_NOT_BOUND;
  if (!block) return ZEL_ILIB_NOT_MAPPED;
  BlockSource s(*block);
  if (int32_t r = s.open()) return r;
  if (width <= 0 || height <= 0 || uint32_t(width) > pgmem::kMostSide || uint32_t(height) > pgmem::kMostSide)
    return ZEL_TNLIB_FAILED;
  const uint32_t w = s.head->dwNumHPxl, h = s.head->dwNumVPxl;
  Work work;
  if (int32_t r = paddedCopy(s.lines(), s.head->dwLineBytes, w, h, padTo(w, 32), true, work)) return r;
  Dib out;
  if (int32_t r = out.make(uint32_t(width), uint32_t(height), 1, *s.head, s.head->wNumColors, s.head->byPalette))
    return r;
  TNBITMAP from = recordOf(work, w, h), to = out.record();
  if (int32_t r = zoom(*b, from, to, TN_ZOOM_BW, TN_ZOOM_BW_FACTOR)) return r;
  complementAll(out.bits, out.bytes);
  out.handOut(info, bits);
  return 0;
}

// What the handle forms read of their source.
struct HandleSource {
  explicit HandleSource(ZelBmpHandle* h) : view(h), handle(h) {}
  int32_t open() {
    int32_t type = 0;
    if (int32_t r = ZelBmpGetImgType(handle, &type)) return r;
    if (type != 0) return ZEL_TNLIB_NOT_BW;
    int32_t r = view.map();
    if (!r) r = ZelBmpGetRectSize(handle, &width, &height);
    if (!r) r = ZelBmpGetBitmapMemory(handle, &lineBytes, &size, &lines);
    if (!r) r = ZelBmpGetResolution(handle, &xDpi, &yDpi);
    if (!r) r = ZelBmpGetImgTitle(handle, title);
    if (!r) r = ZelBmpGetColor(handle, &colorCount, colors);
    return r;
  }
  bmp::View view;
  ZelBmpHandle* handle;
  int32_t width = 0, height = 0, lineBytes = 0, xDpi = 0, yDpi = 0;
  uint32_t size = 0, colorCount = 0;
  uint8_t* lines = nullptr;
  char title[260] = {};
  RGBQUAD colors[256] = {};
};

// Runs the library into a new handle, which is deleted on failure.
int32_t intoHandle(const Binding& b, Work& work, uint32_t sourceWidth, uint32_t sourceHeight, ZelBmpHandle* made,
                   int32_t mode, int32_t factor, bool complement, ZelBmpHandle** out) {
  TNBITMAP from = recordOf(work, sourceWidth, sourceHeight), to{};
  int32_t r = ZelTnLibSetTNBITMAPFromBmpHandle(made, &to);
  if (!r) r = zoom(b, from, to, mode, factor);
  if (r) {
    ZelBmpDeleteHandle(made);
    return r;
  }
  if (complement) complementAll(to.bits, uint64_t(to.bytesPerLine) * to.lines);
  *out = made;
  return 0;
}

int32_t greyOfHandle(ZelBmpHandle* source, ZelBmpHandle** out, int32_t factor) {
  const Binding* b = table.load();
  if (!b) return ZEL_TNLIB_NOT_BOUND;
  if (!out) return ZEL_BMP_NO_HANDLE;
  HandleSource s(source);
  if (int32_t r = s.open()) return r;
  uint32_t width = 0, height = 0;
  if (!reducedSize(uint32_t(s.width), uint32_t(s.height), factor, width, height)) return ZEL_TNLIB_FAILED;
  Work work;
  const uint32_t padded = padTo(uint32_t(s.width), factor == 6 ? 192 : 32);
  if (int32_t r =
          paddedCopy(s.lines, uint32_t(s.lineBytes), uint32_t(s.width), uint32_t(s.height), padded, false, work))
    return r;
  RGBQUAD ramp[16];
  for (uint32_t i = 0; i < 16; ++i) ramp[i] = {kHandleGreys[i], kHandleGreys[i], kHandleGreys[i], 0};
  ZelBmpHandle* made = nullptr;
  if (int32_t r = ZelBmpCreateHandle(&made, s.title, IC_GRAY16, int32_t(width), int32_t(height), 4, 16, ramp, s.xDpi,
                                     s.yDpi, 0, nullptr))
    return r;
  return intoHandle(*b, work, padded, uint32_t(s.height), made, TN_ZOOM_GRAY16, factor, false, out);
}

int32_t bwOfHandle(ZelBmpHandle* source, ZelBmpHandle** out, int32_t width, int32_t height) {
  const Binding* b = table.load();
  if (!b) return ZEL_TNLIB_NOT_BOUND;
  if (!out) return ZEL_BMP_NO_HANDLE;
  HandleSource s(source);
  if (int32_t r = s.open()) return r;
  if (width <= 0 || height <= 0 || uint32_t(width) > pgmem::kMostSide || uint32_t(height) > pgmem::kMostSide)
    return ZEL_TNLIB_FAILED;
  Work work;
  if (int32_t r = paddedCopy(s.lines, uint32_t(s.lineBytes), uint32_t(s.width), uint32_t(s.height),
                             padTo(uint32_t(s.width), 32), true, work))
    return r;
  ZelBmpHandle* made = nullptr;
  if (int32_t r = ZelBmpCreateHandle(&made, s.title, IC_BW, width, height, 1, s.colorCount, s.colors, s.xDpi, s.yDpi, 0,
                                     nullptr))
    return r;
  return intoHandle(*b, work, uint32_t(s.width), uint32_t(s.height), made, TN_ZOOM_BW, TN_ZOOM_BW_FACTOR, true, out);
}

}  // namespace
}  // namespace zel::tnlib

namespace tn = zel::tnlib;

NV_ENTRY int32_t ZelTnLibInit(const char* path) {
  return plat::guardedEntry(ZEL_TNLIB_NO_MEMORY, [&]() -> int32_t {
    // A second binding lets the first go before it binds again.
    ZelTnLibExit();
    std::unique_ptr<tn::Binding> made(new (std::nothrow) tn::Binding);
    if (!made) return ZEL_TNLIB_NO_MEMORY;
    made->library = plat::Library::load(path ? path : "");
    if (!made->library) return ZEL_TNLIB_NOT_LOADED;
    bool all = true;
#define ZEL_TNLIB_BIND(name)                                     \
  made->name = made->library.function<decltype(&::name)>(#name); \
  all = all && (made->name != nullptr || std::strcmp(#name, "TnBm_read") == 0);
    ZEL_TNLIB_ENTRIES(ZEL_TNLIB_BIND)
#undef ZEL_TNLIB_BIND
    if (!all) return ZEL_TNLIB_NO_ENTRY;
    tn::table.store(made.release());
    return 0;
  });
}

NV_ENTRY void ZelTnLibExit(void) {
  plat::guardedEntry([] { delete tn::table.exchange(nullptr); });
}

NV_ENTRY int32_t ZelTnLibLoaded(void) { return tn::table.load() ? 1 : 0; }

NV_ENTRY int32_t ZelTnLibSetTNBITMAPFromBmpHandle(ZelBmpHandle* handle, TNBITMAP* out) {
  return plat::guardedEntry(ZEL_BMP_NO_HANDLE, [&]() -> int32_t {
    if (!out) return ZEL_BMP_NO_HANDLE;
    int32_t width = 0, height = 0, lineBytes = 0;
    uint32_t size = 0;
    uint8_t* bits = nullptr;
    if (int32_t r = ZelBmpGetRectSize(handle, &width, &height)) return r;
    if (int32_t r = ZelBmpGetBitmapMemory(handle, &lineBytes, &size, &bits)) return r;
    out->width = uint32_t(width);
    out->height = out->lines = uint32_t(height);
    out->bytesPerLine = uint32_t(lineBytes);
    out->bits = bits;
    return 0;
  });
}

NV_ENTRY int32_t ZelTnLibResolutionConvertGrayFormBw(ZelBmpHandle* source, ZelBmpHandle** out, int32_t factor) {
  if (out) *out = nullptr;
  return plat::guardedEntry(ZEL_TNLIB_NO_MEMORY, [&] { return tn::greyOfHandle(source, out, factor); });
}

NV_ENTRY int32_t ZelTnLibResolutionConvertBw(ZelBmpHandle* source, ZelBmpHandle** out, int32_t width, int32_t height) {
  if (out) *out = nullptr;
  return plat::guardedEntry(ZEL_TNLIB_NO_MEMORY, [&] { return tn::bwOfHandle(source, out, width, height); });
}

NV_ENTRY int32_t ZelTnLibResolutionConvertGrayFormBwByPgImgInfoMem(ZelPgImgInfoMem* block, int32_t factor,
                                                                   BITMAPINFOHEADER** info, void** bits) {
  if (info) *info = nullptr;
  if (bits) *bits = nullptr;
  if (!info || !bits) return ZEL_TNLIB_NO_MEMORY;
  return plat::guardedEntry(ZEL_TNLIB_NO_MEMORY, [&] { return tn::greyOfBlock(block, factor, info, bits); });
}

NV_ENTRY int32_t ZelTnLibResolutionConvertBwByPgImgInfoMem(ZelPgImgInfoMem* block, int32_t width, int32_t height,
                                                           BITMAPINFOHEADER** info, void** bits) {
  if (info) *info = nullptr;
  if (bits) *bits = nullptr;
  if (!info || !bits) return ZEL_TNLIB_NO_MEMORY;
  return plat::guardedEntry(ZEL_TNLIB_NO_MEMORY, [&] { return tn::bwOfBlock(block, width, height, info, bits); });
}
