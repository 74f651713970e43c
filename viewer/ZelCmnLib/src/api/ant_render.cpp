// Annotation drawing through the common sub-routine library: each item
// becomes the file-side item record at the caller's view values, is placed
// by its orientation inside the area, skipped when it misses the clip, and
// handed to AnnotationItemDraw with its offsets inside the clip.
#include "api/ant_render.h"

#include <plat/export.h>
#include <zelcmn/ann_convert.h>
#include <zelcmn/cmnsub.h>
#include <zelcmn/correction.h>
#include <zelcmn/errors.h>

#include <algorithm>
#include <memory>

#include "api/ant_api.h"
#include "document/block_view.h"
#include "bridges/cmnsub_bridge.h"
#include "corrections/pg_correction.h"
#include "document/pgmem.h"

namespace zel::antdraw {
namespace {

struct RecordFree {
  void operator()(II_ANNOITEM* r) const { ZelFLib5FreeAnnItemInfo(r); }
};
using Record = std::unique_ptr<II_ANNOITEM, RecordFree>;

}  // namespace

Placement place(uint32_t rotation, int32_t a, int32_t b, int32_t c, int32_t d, const RECT& area) {
  switch (rotation) {
    case 1: return {area.right - b - d, area.top + a, d, c};
    case 2: return {area.right - a - c, area.bottom - b - d, c, d};
    case 3: return {area.left + b, area.bottom - a - c, d, c};
    default: return {area.left + a, area.top + b, c, d};
  }
}

bool cutToArea(RECT& clip, const RECT& area) {
  if (clip.left >= area.right || clip.right <= area.left || clip.top >= area.bottom || clip.bottom <= area.top)
    return false;
  clip = {std::max(clip.left, area.left), std::max(clip.top, area.top), std::min(clip.right, area.right),
          std::min(clip.bottom, area.bottom)};
  return true;
}

bool visible(const Placement& p, const RECT& clip) {
  // A line's run may be negative: its box is tested, edges touching count.
  const int32_t l = std::min(p.left, p.left + p.width), r = std::max(p.left, p.left + p.width);
  const int32_t t = std::min(p.top, p.top + p.height), b = std::max(p.top, p.top + p.height);
  return l <= clip.right && r >= clip.left && t <= clip.bottom && b >= clip.top;
}

void offsets(uint32_t rotation, const Placement& p, const RECT& clip, int32_t& x, int32_t& y) {
  const int32_t right = p.left + p.width, bottom = p.top + p.height;
  switch (rotation) {
    case 1: x = p.top - clip.top, y = clip.right - right; break;
    case 2: x = clip.right - right, y = clip.bottom - bottom; break;
    case 3: x = clip.bottom - bottom, y = p.left - clip.left; break;
    default: x = p.left - clip.left, y = p.top - clip.top; break;
  }
}

int32_t drawRecord(Target& target, II_ANNOITEM* record, const RECT* area, const RECT* surface, RECT* clip,
                   int32_t areaClip) {
  Record held(record);
  const cmnsub::Procs* procs = cmnsub::procs();
  if (!procs) return ZEL_CMNSUB_NOT_LOADED;
  if (!area || !clip) return 0;
  RECT cut = *clip;
  if (areaClip == 1) {
    if (!cutToArea(cut, *area)) return 0;
    *clip = cut;
  }
  const uint32_t k = record->dwRotation <= 3 ? record->dwRotation : 0;
  const Placement p = place(k, record->lX, record->lY, record->lWidth, record->lHeight, *area);
  if (!visible(p, cut)) return 0;
  int32_t x = 0, y = 0;
  offsets(k, p, cut, x, y);
  const uint32_t w = surface ? uint32_t(std::max(surface->right - surface->left, 0)) : 0;
  const uint32_t h = surface ? uint32_t(std::max(surface->bottom - surface->top, 0)) : 0;
  const int32_t drawn = procs->AnnotationItemDraw(target.toImage ? 1 : 0, target.toImage ? nullptr : target.dc, w, h,
                                                  &target.image, &target.palette, &cut, x, y, record);
  return drawn ? 0 : ZEL_CMNSUB_DRAW_FAILED;
}

int32_t drawItem(Target& target, ZelAntItem* item, const RECT* area, const RECT* surface, RECT* clip, uint32_t xres,
                 uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom, int32_t areaClip) {
  II_ANNOITEM* record = nullptr;
  if (int32_t r = ZelFLib5CreateAnnItemInfoByAntItemEx(&record, item, xres, yres, pageWidth, pageHeight, zoom)) return r;
  return drawRecord(target, record, area, surface, clip, areaClip);
}

int32_t drawInfo(Target& target, ZelAntInfo* info, const RECT* page, const RECT* surface, RECT* clip, uint32_t xres,
                 uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom, int32_t areaClip) {
  RECT area{};
  if (int32_t r = antapi::areaRect(info, page, area, xres, yres, zoom)) return r;
  int32_t count = 0;
  if (int32_t r = AntGetItemCount(info, &count)) return r;
  // The bottom of the z-order first, so that position 1 ends on top.
  for (int32_t n = count; n >= 1; --n) {
    ZelAntItem* item = nullptr;
    if (int32_t r = AntGetItemAt(info, n, &item)) return r;
    if (int32_t r = drawItem(target, item, &area, surface, clip, xres, yres, pageWidth, pageHeight, zoom, areaClip))
      return r;
  }
  return 0;
}

int32_t ofBitmap(Target& target, ZelBmpHandle* bitmap) {
  if (int32_t r = ZelILibSetIC_MEMINFOFromBmpHandle(bitmap, &target.image)) return r;
  return ZelILibSetIC_PALINFOFromBmpHandle(bitmap, &target.palette);
}

// Runs `draw` on a page block described as a whole image, mapped for the
// time of the call when it has no view.
template <class Draw>
int32_t onBlock(II_MEMBLK* block, Draw draw) {
  if (!block) return ZEL_FLIB_NO_DATA;
  pgmem::BlockView view(*block);
  if (int32_t r = view.map()) return r;
  const II_PGIMGINFO* head = pgmem::pageHead(*block);
  if (!head) return ZEL_FLIB_NO_DATA;
  Target target;
  target.toImage = true;
  target.image = pageImageOf(*head);
  target.palette = pagePaletteOf(*head);
  return draw(target);
}

int32_t drawInfoOnBlock(II_MEMBLK& block, ZelAntInfo* info, uint32_t xres, uint32_t yres, int32_t pageWidth,
                        int32_t pageHeight) {
  return onBlock(&block, [&](Target& t) {
    const RECT whole{0, 0, int32_t(t.image.dwWidth), int32_t(t.image.dwHeight)};
    RECT clip = whole;
    return drawInfo(t, info, &whole, &whole, &clip, xres, yres, pageWidth, pageHeight, 10000, 1);
  });
}

}  // namespace zel::antdraw

namespace ad = zel::antdraw;

NV_ENTRY int32_t ZelILDrawAnnotationItem(plat::gfx::DeviceContext* dc, ZelAntItem* item, const RECT*,
                                         const RECT* area, const RECT* surface, RECT* clip, uint32_t xres,
                                         uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom,
                                         int32_t areaClip) {
  return plat::guardedEntry(ZEL_ITEM_NO_MEMORY, [&] {
    ad::Target t;
    t.dc = dc;
    return ad::drawItem(t, item, area, surface, clip, xres, yres, pageWidth, pageHeight, zoom, areaClip);
  });
}

NV_ENTRY int32_t ZelILDrawAnnotation(plat::gfx::DeviceContext* dc, ZelAntInfo* info, const RECT* page,
                                     const RECT* surface, RECT* clip, uint32_t xres, uint32_t yres, int32_t pageWidth,
                                     int32_t pageHeight, uint32_t zoom, int32_t areaClip) {
  return plat::guardedEntry(ZEL_ITEM_NO_MEMORY, [&] {
    ad::Target t;
    t.dc = dc;
    return ad::drawInfo(t, info, page, surface, clip, xres, yres, pageWidth, pageHeight, zoom, areaClip);
  });
}

NV_ENTRY int32_t ZelILDrawBookmarkItem(plat::gfx::DeviceContext* dc, ZelBkItem* item, const RECT*, const RECT* area,
                                       const RECT* surface, RECT* clip, uint32_t xres, uint32_t yres,
                                       int32_t pageWidth, int32_t pageHeight, uint32_t zoom, int32_t areaClip,
                                       int32_t highlighted) {
  return plat::guardedEntry(ZEL_ITEM_NO_MEMORY, [&] {
    II_ANNOITEM* record = nullptr;
    if (int32_t r =
            ZelFLib5CreateAnnItemInfoByBkItemEx(&record, item, xres, yres, pageWidth, pageHeight, zoom, highlighted))
      return r;
    ad::Target t;
    t.dc = dc;
    return ad::drawRecord(t, record, area, surface, clip, areaClip);
  });
}

NV_ENTRY int32_t ZelILDrawAnnotationItemToBmp(ZelBmpHandle* bitmap, ZelAntItem* item, const RECT*, const RECT* area,
                                              const RECT* surface, RECT* clip, uint32_t xres, uint32_t yres,
                                              int32_t pageWidth, int32_t pageHeight, uint32_t zoom,
                                              int32_t areaClip) {
  return plat::guardedEntry(ZEL_ITEM_NO_MEMORY, [&] {
    ad::Target t;
    t.toImage = true;
    if (int32_t r = ad::ofBitmap(t, bitmap)) return r;
    return ad::drawItem(t, item, area, surface, clip, xres, yres, pageWidth, pageHeight, zoom, areaClip);
  });
}

NV_ENTRY int32_t ZelILDrawAnnotationToBmp(ZelBmpHandle* bitmap, ZelAntInfo* info, const RECT* page,
                                          const RECT* surface, RECT* clip, uint32_t xres, uint32_t yres,
                                          int32_t pageWidth, int32_t pageHeight, uint32_t zoom, int32_t areaClip) {
  return plat::guardedEntry(ZEL_ITEM_NO_MEMORY, [&] {
    ad::Target t;
    t.toImage = true;
    if (int32_t r = ad::ofBitmap(t, bitmap)) return r;
    return ad::drawInfo(t, info, page, surface, clip, xres, yres, pageWidth, pageHeight, zoom, areaClip);
  });
}

NV_ENTRY int32_t ZelILDrawAnnotationItemToPgImgInfoMem(ZelPgImgInfoMem* block, ZelAntItem* item, const RECT*,
                                                       const RECT* area, const RECT* surface, RECT* clip,
                                                       uint32_t xres, uint32_t yres, int32_t pageWidth,
                                                       int32_t pageHeight, uint32_t zoom, int32_t areaClip) {
  return plat::guardedEntry(ZEL_ITEM_NO_MEMORY, [&] {
    return ad::onBlock(block, [&](ad::Target& t) {
      return ad::drawItem(t, item, area, surface, clip, xres, yres, pageWidth, pageHeight, zoom, areaClip);
    });
  });
}

NV_ENTRY int32_t ZelILDrawAnnotationToPgImgInfoMem(ZelPgImgInfoMem* block, ZelAntInfo* info, const RECT* page,
                                                   const RECT* surface, RECT* clip, uint32_t xres, uint32_t yres,
                                                   int32_t pageWidth, int32_t pageHeight, uint32_t zoom,
                                                   int32_t areaClip) {
  return plat::guardedEntry(ZEL_ITEM_NO_MEMORY, [&] {
    return ad::onBlock(block, [&](ad::Target& t) {
      return ad::drawInfo(t, info, page, surface, clip, xres, yres, pageWidth, pageHeight, zoom, areaClip);
    });
  });
}
