// Page bundles, the image information of a document and the page-0
// bundle, and page image records made from bitmap handles and back.
#include <adjunct/send.h>
#include <plat/export.h>
#include <zelcmn/ann_convert.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_bundle.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "records/ann_convert.h"
#include "page_edits/bk_store.h"
#include "base/gen.h"
#include "document/image.h"
#include "document/page_store.h"
#include "corrections/pg_correction.h"
#include "document/pgmem.h"

namespace zel::bundle {
namespace {

constexpr uint32_t kParts = ZEL_PGINFO_ANNOTATION | ZEL_PGINFO_THUMB | ZEL_PGINFO_IMAGE;

// The fields a page and a thumbnail record share, from the palette on.
struct Shape {
  uint32_t type, bpp, width, height, colours, lineBytes, lines, bytes;
  const uint8_t* palette;
  const uint8_t* bits;
};

// A record's shape when its bytes lie within `size`; false for a damaged one.
template <class Head>
bool shapeOf(const Head* h, uint64_t bitsAt, Shape& s) {
  if (!h) return false;
  s = {h->dwImgType, h->dwBpp, h->dwNumHPxl, h->dwNumVPxl, h->wNumColors, h->dwLineBytes, h->dwNumLines,
       h->dwImgSize, h->byPalette, reinterpret_cast<const uint8_t*>(h) + bitsAt};
  return s.width && s.height && s.width <= pgmem::kMostSide && s.height <= pgmem::kMostSide && s.lines <= s.height &&
         uint64_t(s.lineBytes) * s.lines <= s.bytes && s.bytes <= pgmem::kMostImageBytes &&
         bitsAt + s.bytes <= h->dwSize && s.colours <= 256;
}

int32_t bitmapOf(ZelBmpHandle** out, const Shape& s, int32_t xres, int32_t yres, bool rowsWhole) {
  *out = nullptr;
  RGBQUAD table[256] = {};
  for (uint32_t i = 0; i < s.colours; ++i) table[i] = {s.palette[3 * i + 2], s.palette[3 * i + 1], s.palette[3 * i], 0};
  ZelBmpHandle* bmp = nullptr;
  if (int32_t r = ZelBmpCreateHandle(&bmp, "", int32_t(s.type), int32_t(s.width), int32_t(s.height),
                                     int32_t(s.bpp), s.colours, table, xres, yres, 0, nullptr))
    return r == ZEL_BMP_NO_MEMORY ? r : ZEL_BMP_NO_MEMORY;
  int32_t rowSize = 0;
  uint32_t dataSize = 0;
  uint8_t* bits = nullptr;
  ZelBmpGetBitmapMemory(bmp, &rowSize, &dataSize, &bits);
  if (rowsWhole) {
    std::memcpy(bits, s.bits, std::min<uint64_t>(dataSize, s.bytes));
  } else {
    // Each line of the record at the start of its bitmap row; the rest of
    // the row stays white.
    uint32_t copy = std::min<uint32_t>(s.lineBytes, uint32_t(rowSize));
    for (uint32_t i = 0; i < s.lines && uint64_t(i + 1) * uint64_t(rowSize) <= dataSize; ++i)
      std::memcpy(bits + uint64_t(i) * rowSize, s.bits + uint64_t(i) * s.lineBytes, copy);
  }
  *out = bmp;
  return 0;
}

// A page (thumb false) or thumbnail record of the bitmap's bytes.
void* recordOf(ZelBmpHandle* bmp, bool thumb, int32_t& result) {
  int32_t type = 0, bpp = 0, width = 0, height = 0, xres = 0, yres = 0, rowSize = 0;
  uint32_t colours = 0, dataSize = 0;
  uint8_t* bits = nullptr;
  RGBQUAD table[256] = {};
  if ((result = ZelBmpGetImgType(bmp, &type)) || (result = ZelBmpGetBpp(bmp, &bpp)) ||
      (result = ZelBmpGetResolution(bmp, &xres, &yres)) || (result = ZelBmpGetRectSize(bmp, &width, &height)) ||
      (result = ZelBmpGetColor(bmp, &colours, table)) ||
      (result = ZelBmpGetBitmapMemory(bmp, &rowSize, &dataSize, &bits)))
    return nullptr;
  uint64_t size = thumb ? II_TMBINFO_BLOCK(dataSize) : II_PGIMGINFO_BLOCK(dataSize);
  auto* block = static_cast<uint8_t*>(iiGlobalAlloc(std::max<uint64_t>(size, thumb ? II_TMBINFO_SIZE : II_PGIMGINFO_SIZE)));
  if (!block) {
    result = ZEL_FLIB_NO_MEMORY;
    return nullptr;
  }
  auto fill = [&](auto* h, uint8_t* to) {
    h->dwSize = uint32_t(size);
    h->dwImgType = uint32_t(type), h->dwBpp = uint32_t(bpp);
    h->dwNumHPxl = uint32_t(width), h->dwNumVPxl = uint32_t(height);
    h->dwLineBytes = uint32_t(rowSize), h->dwNumLines = uint32_t(height), h->dwImgSize = dataSize;
    h->wNumColors = uint16_t(std::min<uint32_t>(colours, 256));
    h->dwChannelOrder = h->dwBottomUp = 1;
    if (colours >= 1 && colours <= 256)
      for (uint32_t i = 0; i < colours; ++i)
        h->byPalette[3 * i] = table[i].rgbRed, h->byPalette[3 * i + 1] = table[i].rgbGreen,
        h->byPalette[3 * i + 2] = table[i].rgbBlue;
    if (bits) std::memcpy(to, bits, dataSize);
  };
  if (thumb) {
    auto* h = reinterpret_cast<II_TMBINFO*>(block);
    fill(h, h->byBits);
  } else {
    auto* h = reinterpret_cast<II_PGIMGINFO*>(block);
    h->dwXRes = uint32_t(xres), h->dwYRes = uint32_t(yres);
    fill(h, h->byBits);
  }
  result = 0;
  return block;
}

// A new global copy of a block's whole record.
void* copyOf(II_MEMBLK& block) {
  uint64_t bytes = 0;
  void* data = pgmem::data(block, &bytes);
  if (!data || bytes < 4) return nullptr;
  void* copy = iiGlobalAlloc(bytes);
  if (copy) std::memcpy(copy, data, bytes);
  return copy;
}

II_PGINFO* newBundle(uint32_t pageNo) {
  auto* b = static_cast<II_PGINFO*>(iiGlobalAlloc(II_PGINFO_SIZE));
  if (!b) return nullptr;
  std::memset(b, 0, II_PGINFO_SIZE);
  b->dwSize = II_PGINFO_SIZE;
  b->dwPgNo = pageNo;
  b->PgImg.dwSize = b->Anno.dwSize = b->Tmb.dwSize = II_MEMBLK_SIZE;
  return b;
}

struct Scale {
  bool scaled = false;
  uint32_t xres = 0, yres = 0;
  int32_t width = 0, height = 0;
  uint32_t scale = 10000;
};

int32_t areaOf(ZelAntInfo* info, const Scale& s, II_ANNOAREA** out) {
  return s.scaled ? ZelFLib5CreateAnnGrpInfoByAntInfoEx(out, info, s.xres, s.yres, s.width, s.height, s.scale)
                  : ZelFLib5CreateAnnGrpInfoByAntInfo(out, info);
}

// The annotation information of the areas given (null ones left out);
// none: no information.
int32_t annotationOf(const std::vector<II_ANNOAREA*>& areas, II_ANNOINFO** out) {
  *out = nullptr;
  uint32_t n = uint32_t(std::count_if(areas.begin(), areas.end(), [](II_ANNOAREA* a) { return a != nullptr; }));
  if (n == 0) return 0;
  if (int32_t r = ZelFLib5CreateAnnInfo(out, n)) {
    for (II_ANNOAREA* a : areas) ZelFLib5FreeAnnGrpInfo(a);
    return r;
  }
  uint32_t slot = 1;
  for (II_ANNOAREA* a : areas)
    if (a) ZelFLib5SetAnnGrpInfoInAnnInfo(*out, slot++, a);
  return 0;
}

// The page's annotations (and with flag 8 the image's common ones) as an
// annotation information; only with flag 1 (flag 8 alone carries none).
int32_t pageAnnotation(ZelPageImg* page, uint32_t flags, const Scale& s, II_ANNOINFO** out) {
  *out = nullptr;
  if (!(flags & ZEL_PGINFO_ANNOTATION)) return 0;
  ZelAntInfo* info = nullptr;
  if (int32_t r = page::loadAntInfo(page, &info)) return r;
  std::vector<II_ANNOAREA*> areas(3, nullptr);
  if (info) {
    if (int32_t r = areaOf(info, s, &areas[0])) return r;
  }
  ZelImgHandle* image = page::imageOf(page);
  if ((flags & ZEL_PGINFO_COMMON) && image) {
    if (image->header) areaOf(image->header, s, &areas[1]);
    if (image->footer) areaOf(image->footer, s, &areas[2]);
  }
  return annotationOf(areas, out);
}

int32_t plainBundle(ZelPageImg* page, uint32_t flags, II_PGINFO** out, ZelProgressProc progress) {
  *out = nullptr;
  if (!page) return ZEL_PAGE_NONE;
  if (!(flags & kParts)) return ZEL_FLIB_NO_PARTS;
  void* image = nullptr;
  void* thumb = nullptr;
  II_ANNOINFO* annotation = nullptr;
  auto drop = [&] {
    iiGlobalFree(image), iiGlobalFree(thumb);
    ZelFLib5FreeAnnInfo(annotation);
  };
  int32_t r = 0;
  if (flags & ZEL_PGINFO_IMAGE) {
    r = page::load(page, 1, progress);
    if (!r && !(image = copyOf(page->full))) r = ZEL_FLIB_NO_MEMORY;
  }
  if (!r && (flags & ZEL_PGINFO_THUMB)) {
    r = page::loadThumb(page, progress);
    if (!r && !(thumb = copyOf(page->thumb))) r = ZEL_FLIB_NO_MEMORY;
  }
  if (!r) r = pageAnnotation(page, flags, Scale{}, &annotation);
  II_PGINFO* b = r ? nullptr : newBundle(page->position);
  if (!b) {
    drop();
    return r ? r : ZEL_FLIB_NO_MEMORY;
  }
  anncv::hang(b->PgImg, image);
  anncv::hang(b->Tmb, thumb);
  anncv::hang(b->Anno, annotation);
  *out = b;
  return 0;
}

int32_t scaledBundle(ZelPageImg* page, uint32_t flags, II_PGINFO** out, ZelProgressProc progress, const Scale& s) {
  *out = nullptr;
  if (!page) return ZEL_PAGE_NONE;
  if (!(flags & kParts)) return ZEL_FLIB_NO_PARTS;
  const bool display = (flags & ZEL_PGINFO_DISPLAY) && page::isHighRes(page);
  if (flags & ZEL_PGINFO_IMAGE) {
    if (int32_t r = page::load(page, display ? 2 : 1, progress)) return r;
  }
  if (flags & ZEL_PGINFO_THUMB) {
    if (int32_t r = page::loadThumb(page, progress)) return r;
  }
  II_ANNOINFO* annotation = nullptr;
  if (int32_t r = pageAnnotation(page, flags, s, &annotation)) return r;
  II_PGINFO* b = newBundle(page->position);
  if (!b) {
    ZelFLib5FreeAnnInfo(annotation);
    return ZEL_FLIB_NO_MEMORY;
  }
  if (flags & ZEL_PGINFO_IMAGE) b->PgImg = display ? page->display : page->full;
  if (flags & ZEL_PGINFO_THUMB) b->Tmb = page->thumb;
  anncv::hang(b->Anno, annotation);
  *out = b;
  return 0;
}

// v x from / to, in tenths and rounded: a length at the larger resolution.
int64_t toLarger(int64_t v, uint32_t from, uint32_t to) { return to ? (v * from * 10 / to + 5) / 10 : v; }

// Moves the areas of a cut-out so that the rectangle's top-left corner is
// their origin; footers count from the page bottom.
void moveAreas(II_ANNOINFO* info, const Scale& s, const int32_t rect[4]) {
  if (!info) return;
  int64_t left = rect[0], top = rect[1], cut = int64_t(rect[3]) - rect[1], pageHeight = s.height;
  if (s.yres < s.xres) {
    top = toLarger(top, s.xres, s.yres);
    cut = toLarger(cut, s.xres, s.yres);
    pageHeight = toLarger(pageHeight, s.xres, s.yres);
  } else if (s.xres < s.yres) {
    left = toLarger(left, s.yres, s.xres);
  }
  for (uint32_t a = 0; a < info->dwNumAreas; ++a) {
    auto* area = static_cast<II_ANNOAREA*>(anncv::childOf(info->Area[a]));
    if (!area) continue;
    area->lX = int32_t(area->lX - left);
    if (area->dwAreaKind == II_AREA_FROM_BOTTOM) {
      int64_t fromTop = pageHeight - area->lHeight - area->lY;
      area->lY = int32_t(cut + top - area->lHeight - fromTop);
      continue;
    }
    area->lY = int32_t(area->lY - top);
    for (uint32_t i = 0; i < area->dwNumItems; ++i) {
      auto* item = static_cast<II_ANNOITEM*>(anncv::childOf(area->Item[i]));
      if (!item) continue;
      item->lX = int32_t(item->lX - left);
      item->lY = int32_t(item->lY - top);
    }
  }
}

// The scaled bundle of a rectangle of a page: the rectangle cut out into a
// new block the bundle owns, the areas moved to its corner.
int32_t areaBundle(ZelPageImg* page, uint32_t flags, II_PGINFO** out, ZelProgressProc progress, const Scale& s,
                   const int32_t rect[4]) {
  *out = nullptr;
  if (!page) return ZEL_PAGE_NONE;
  if (!rect) return ZEL_ILIB_COPY_AREA;
  if (!(flags & kParts)) return ZEL_FLIB_NO_PARTS;
  const bool display = (flags & ZEL_PGINFO_DISPLAY) && page::isHighRes(page);
  II_MEMBLK cut{};
  if (flags & ZEL_PGINFO_IMAGE) {
    if (int32_t r = page::load(page, display ? 2 : 1, progress)) return r;
    if (int32_t r = ZelILibPgMemCopyArea(display ? &page->display : &page->full, &cut, rect, nullptr)) return r;
  }
  if (flags & ZEL_PGINFO_THUMB) {
    if (int32_t r = page::loadThumb(page, progress)) {
      pgmem::release(cut);
      return r;
    }
  }
  II_ANNOINFO* annotation = nullptr;
  int32_t r = pageAnnotation(page, flags, s, &annotation);
  II_PGINFO* b = r ? nullptr : newBundle(page->position);
  if (!b) {
    pgmem::release(cut);
    ZelFLib5FreeAnnInfo(annotation);
    return r ? r : ZEL_FLIB_NO_MEMORY;
  }
  moveAreas(annotation, s, rect);
  b->PgImg = cut;
  if (flags & ZEL_PGINFO_THUMB) b->Tmb = page->thumb;
  anncv::hang(b->Anno, annotation);
  *out = b;
  return 0;
}

// A block the bundle owns, with its data pointer cleared (the memory
// handle, or the file, stays).
void letGoView(II_MEMBLK& block) {
  if (block.dwKind == II_MEMBLK_FILE) pgmem::unmapView(block);
  else block.lpData = nullptr;
}

// The bundle of new global-memory (or, when resampled, file-backed) copies
// of the page's image at width x height and of its thumbnail.
int32_t freshBundle(ZelPageImg* page, uint32_t flags, II_PGINFO** out, ZelProgressProc progress, const Scale& s) {
  *out = nullptr;
  if (!page) return ZEL_PAGE_NONE;
  if (!(flags & kParts)) return ZEL_FLIB_NO_PARTS;
  II_MEMBLK image{}, thumb{};
  auto drop = [&](int32_t r) {
    pgmem::release(image);
    pgmem::release(thumb);
    return r;
  };
  if (flags & ZEL_PGINFO_IMAGE) {
    const bool wasMapped = page->full.lpData != nullptr;
    int32_t r = page::load(page, 1, progress);
    const II_PGIMGINFO* head = r ? nullptr : pgmem::pageHead(page->full);
    if (!r && !head) r = ZEL_FLIB_NO_DATA;
    if (!r) {
      if (int32_t(head->dwNumHPxl) == s.width && int32_t(head->dwNumVPxl) == s.height)
        r = pgmem::copyBlock(image, page->full, false, false);
      else
        r = ZelILibPgMemResolutionConvert(&page->full, &image, head->dwImgType == 0 ? 2 : 1, uint32_t(s.width),
                                          uint32_t(s.height), nullptr);
    }
    if (!wasMapped) pgmem::unmapView(page->full);
    if (r) return drop(r);
    letGoView(image);
  }
  if (flags & ZEL_PGINFO_THUMB) {
    // The thumbnail's own bytes (a head alone would give a white one).
    int32_t r = page::loadThumb(page, progress);
    if (!r) r = pgmem::copyBlock(thumb, page->thumb, true, false);
    if (r) return drop(r);
    letGoView(thumb);
  }
  II_ANNOINFO* annotation = nullptr;
  int32_t r = pageAnnotation(page, flags, s, &annotation);
  II_PGINFO* b = r ? nullptr : newBundle(page->position);
  if (!b) {
    ZelFLib5FreeAnnInfo(annotation);
    return drop(r ? r : ZEL_FLIB_NO_MEMORY);
  }
  b->PgImg = image;
  b->Tmb = thumb;
  anncv::hang(b->Anno, annotation);
  *out = b;
  return 0;
}

void freeBundle(II_PGINFO* b, bool deleteMapped) {
  if (!b) return;
  for (II_MEMBLK* block : {&b->PgImg, &b->Tmb}) {
    if (block->dwKind == II_MEMBLK_GLOBAL) iiGlobalFree(anncv::childOf(*block));
    else if (block->dwKind == II_MEMBLK_FILE && deleteMapped) pgmem::release(*block);
  }
  ZelFLib5FreeAnnInfo(static_cast<II_ANNOINFO*>(anncv::childOf(b->Anno)));
  iiGlobalFree(b);
}

int32_t zeroBundle(ZelAntInfo* header, ZelAntInfo* footer, ZelAntInfo* bookmarks, const Scale& common,
                   II_PGINFO** out) {
  *out = nullptr;
  std::vector<II_ANNOAREA*> areas(3, nullptr);
  // A record that cannot be exported is left out.
  if (header) areaOf(header, common, &areas[0]);
  if (footer) areaOf(footer, common, &areas[1]);
  if (bookmarks) ZelFLib5CreateAnnGrpInfoByAntInfo(&areas[2], bookmarks);
  II_ANNOINFO* annotation = nullptr;
  if (int32_t r = annotationOf(areas, &annotation)) return r;
  II_PGINFO* b = newBundle(0);
  if (!b) {
    ZelFLib5FreeAnnInfo(annotation);
    return ZEL_FLIB_NO_MEMORY;
  }
  anncv::hang(b->Anno, annotation);
  *out = b;
  return 0;
}

}  // namespace
}  // namespace zel::bundle

NV_ENTRY int32_t ZelFLib5CreateBmpHandleByPgImgInfo(ZelBmpHandle** out, const II_PGIMGINFO* info) {
  return plat::guardedEntry(ZEL_BMP_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_BMP_NO_MEMORY;
    *out = nullptr;
    zel::bundle::Shape s;
    if (!zel::bundle::shapeOf(info, II_PGIMGINFO_BITS, s)) return ZEL_FLIB_BAD_PAGE;
    return zel::bundle::bitmapOf(out, s, int32_t(info->dwXRes), int32_t(info->dwYRes), false);
  });
}

NV_ENTRY int32_t ZelFLib5CreateBmpHandleByTmbInfo(ZelBmpHandle** out, const II_TMBINFO* info) {
  return plat::guardedEntry(ZEL_BMP_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_BMP_NO_MEMORY;
    *out = nullptr;
    zel::bundle::Shape s;
    if (!zel::bundle::shapeOf(info, II_TMBINFO_BITS, s)) return ZEL_FLIB_BAD_PAGE;
    return zel::bundle::bitmapOf(out, s, 72, 72, true);
  });
}

NV_ENTRY int32_t ZelFLib5CreatePgImgInfoByBmp(ZelBmpHandle* bitmap, II_PGIMGINFO** out) {
  return plat::guardedEntry(ZEL_FLIB_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_FLIB_NO_MEMORY;
    *out = nullptr;
    if (!bitmap) return ZEL_BMP_NO_HANDLE;
    int32_t r = 0;
    *out = static_cast<II_PGIMGINFO*>(zel::bundle::recordOf(bitmap, false, r));
    return r;
  });
}

NV_ENTRY int32_t ZelFLib5CreateTmbInfoByBmp(ZelBmpHandle* bitmap, II_TMBINFO** out) {
  return plat::guardedEntry(ZEL_FLIB_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_FLIB_NO_MEMORY;
    *out = nullptr;
    if (!bitmap) return ZEL_BMP_NO_HANDLE;
    int32_t r = 0;
    *out = static_cast<II_TMBINFO*>(zel::bundle::recordOf(bitmap, true, r));
    return r;
  });
}

NV_ENTRY void ZelFLib5FreePgImgInfo(II_PGIMGINFO* info) { iiGlobalFree(info); }
NV_ENTRY void ZelFLib5FreeTmbInfo(II_TMBINFO* info) { iiGlobalFree(info); }

NV_ENTRY int32_t ZelFLib5CreatePgInfoByPageImg(ZelPageImg* page, uint32_t flags, II_PGINFO** out, int32_t, int32_t,
                                               ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_FLIB_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_FLIB_NO_MEMORY;
    return zel::bundle::plainBundle(page, flags, out, progress);
  });
}

NV_ENTRY int32_t ZelFLib5CreatePgInfoByPageImgEx(ZelPageImg* page, uint32_t flags, II_PGINFO** out, int32_t,
                                                 int32_t, ZelProgressProc progress, uint32_t xres, uint32_t yres,
                                                 int32_t pageWidth, int32_t pageHeight, uint32_t scale) {
  return plat::guardedEntry(ZEL_FLIB_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_FLIB_NO_MEMORY;
    return zel::bundle::scaledBundle(page, flags, out, progress, {true, xres, yres, pageWidth, pageHeight, scale});
  });
}

NV_ENTRY int32_t ZelFLib5CreatePgInfoByPageImgArea(ZelPageImg* page, uint32_t flags, II_PGINFO** out, int32_t,
                                                   int32_t, ZelProgressProc progress, uint32_t xres, uint32_t yres,
                                                   int32_t pageWidth, int32_t pageHeight, const int32_t* rect,
                                                   uint32_t scale) {
  return plat::guardedEntry(ZEL_FLIB_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_FLIB_NO_MEMORY;
    return zel::bundle::areaBundle(page, flags, out, progress, {true, xres, yres, pageWidth, pageHeight, scale}, rect);
  });
}

NV_ENTRY int32_t ZelFLib5CreatePgInfoByPageImgMem(ZelPageImg* page, uint32_t flags, II_PGINFO** out, int32_t,
                                                  int32_t, ZelProgressProc progress, uint32_t xres, uint32_t yres,
                                                  int32_t width, int32_t height, uint32_t scale) {
  return plat::guardedEntry(ZEL_FLIB_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_FLIB_NO_MEMORY;
    return zel::bundle::freshBundle(page, flags, out, progress, {true, xres, yres, width, height, scale});
  });
}

NV_ENTRY void ZelFLib5FreePgInfo(II_PGINFO* bundle, int32_t deleteMapped) {
  plat::guardedEntry([&] { zel::bundle::freeBundle(bundle, deleteMapped != 0); });
}

NV_ENTRY void ZelFLib5FreeImgInfo(ImageInformation* info) {
  plat::guardedEntry([&] {
    if (!info) return;
    for (uint32_t i = 1; i <= info->dwNumPages; ++i)
      zel::bundle::freeBundle(static_cast<II_PGINFO*>(zel::anncv::childOf(info->PgInfo[i])), true);
    iiGlobalFree(info);
  });
}

NV_ENTRY int32_t ZelFLib5CreateImgInfoByImg(ZelImgHandle* image, uint32_t flags, ImageInformation** out, int32_t,
                                            int32_t, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_FLIB_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_FLIB_NO_MEMORY;
    *out = nullptr;
    if (!image) return ZEL_IMG_NONE;
    if (!(flags & (ZEL_PGINFO_ANNOTATION | ZEL_PGINFO_THUMB | ZEL_PGINFO_IMAGE))) return ZEL_FLIB_NO_PARTS;
    uint32_t pages = 0;
    zel::pagelist::count(image->pages, pages);
    uint64_t size = IMAGEINFORMATION_SIZE(pages);
    auto* info = static_cast<ImageInformation*>(iiGlobalAlloc(size));
    if (!info) return ZEL_FLIB_NO_MEMORY;
    std::memset(info, 0, size);
    info->dwSize = uint32_t(size);
    info->PgInfo[0].dwSize = II_MEMBLK_SIZE;
    for (uint32_t n = 1; n <= pages; ++n) {
      ZelPageImg* page = nullptr;
      II_PGINFO* bundle = nullptr;
      int32_t r = zel::pagelist::get(image->pages, int32_t(n), &page);
      if (!r) r = zel::bundle::plainBundle(page, flags, &bundle, progress);
      if (r) {
        ZelFLib5FreeImgInfo(info);
        return r;
      }
      zel::anncv::hang(info->PgInfo[n], bundle);
      info->dwNumPages = n;
    }
    info->dwNumPages = pages;
    *out = info;
    return 0;
  });
}

NV_ENTRY int32_t ZelFLib5CreateZeroPgInfo(ZelAntInfo* header, ZelAntInfo* footer, ZelAntInfo* bookmarks,
                                          II_PGINFO** out) {
  return plat::guardedEntry(ZEL_FLIB_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_FLIB_NO_MEMORY;
    return zel::bundle::zeroBundle(header, footer, bookmarks, {}, out);
  });
}

NV_ENTRY int32_t ZelFLib5CreateZeroPgInfoByPageImg(ZelImgHandle* image, II_PGINFO** out) {
  return plat::guardedEntry(ZEL_FLIB_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_FLIB_NO_MEMORY;
    *out = nullptr;
    if (!image) return ZEL_IMG_NONE;
    // The common records at page 1's resolutions and size.
    zel::bundle::Scale common{true, 0, 0, 0, 0, 10000};
    ZelPageImg* first = nullptr;
    II_PGIMGINFO head;
    if ((image->header || image->footer) && zel::pagelist::get(image->pages, 1, &first) == 0 &&
        zel::page::pageInfo(first, 1, head, nullptr) == 0) {
      common.xres = head.dwXRes, common.yres = head.dwYRes;
      common.width = int32_t(head.dwNumHPxl), common.height = int32_t(head.dwNumVPxl);
    }
    bool measured = common.xres != 0;
    // An edited tree is stored back first; a failure leaves the record as it was.
    if (image->bookmarkTree) zel::bktree::store(image);
    return zel::bundle::zeroBundle(measured ? image->header : nullptr, measured ? image->footer : nullptr,
                                   image->bookmarks, common, out);
  });
}
