// The annotation API's records and items: thin forms over the annotation
// model that convert between the view and the stored geometry.
#include "api/ant_api.h"

#include <plat/export.h>
#include <zelcmn/ann_convert.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/annotation.h>
#include <zelcmn/errors.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "records/ant_common.h"
#include "api/ant_select.h"
#include "document/image.h"
#include "document/page_store.h"
#include "corrections/page_view.h"
#include "document/undo.h"

namespace zel::antapi {

// The area kind picks the edge that y is measured from: the top for kind 1, the bottom for kind 2.
// With any other kind the page rectangle comes back unchanged and neither origin nor size is read.
// `out` is cleared first, so a failed read leaves it empty. ZelILSetAntAreaRect does the reverse
// conversion, and the two must stay in step.
int32_t areaRect(ZelAntInfo* info, const RECT* page, RECT& out, uint32_t xres, uint32_t yres, uint32_t zoom) {
  out = RECT{};
  if (!info) return ZEL_INFO_NONE;
  const RECT p = page ? *page : RECT{};
  int32_t kind = 0, x = 0, y = 0, w = 0, h = 0;
  // The result is not looked at; a kind still 0 after the call takes the page branch below.
  AntGetInfoAreaKind(info, &kind);
  if (kind != 1 && kind != 2) {
    out = p;
    return 0;
  }
  if (int32_t r = AntGetAreaOrigin(info, &x, &y, xres, yres, zoom)) return r;
  if (int32_t r = AntGetAreaSize(info, &w, &h, xres, yres, zoom)) return r;
  out.left = p.left + x;
  out.right = out.left + w;
  if (kind == 1) {
    out.top = p.top + y;
    out.bottom = out.top + h;
  } else {
    // With a page bottom of 1000, y 20 and h 50 the band runs from 930 to 980.
    out.bottom = p.bottom - y;
    out.top = out.bottom - h;
  }
  return 0;
}

}  // namespace zel::antapi

namespace {

// After this, right and bottom are never less than left and top, so widths and heights taken from
// the result are not negative for ordinary coordinates: {50, 10, 20, 40} becomes {20, 10, 50, 40}.
RECT normalised(const RECT& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

// (v x a x 10 / b + 5) / 10 in integers.
int32_t scaled(int32_t v, uint32_t a, uint32_t b) {
  // Without a divisor the value stays unscaled.
  if (b == 0) return v;
  // The product is taken in 64 bits and carries one extra decimal digit for the rounding: 15 at
  // 300 over 200 gives 225, plus 5 is 230, so 23. The divisions cut towards zero, so -15 gives
  // -22.
  return int32_t((int64_t(v) * a * 10 / b + 5) / 10);
}

}  // namespace

// --- Records ----------------------------------------------------------------

NV_ENTRY int32_t ZelILGetAntInfo(ZelImgHandle* image, int32_t pageNo, ZelAntInfo** out) {
  return plat::guardedEntry(ZEL_INFO_NO_MEMORY, [&]() -> int32_t {
    // `out` is checked before the image so that it can be cleared on every later failure.
    if (!out) return ZEL_INFO_NONE;
    *out = nullptr;
    if (!image) return ZEL_IMG_NONE;
    ZelPageImg* page = nullptr;
    // Page number 0 is taken as page 1.
    if (int32_t r = zel::image::page(image, pageNo == 0 ? 1 : pageNo, &page)) return r;
    if (!page->antInfo) {
      // The record comes with the page's image: loaded for it when the page
      // has not been yet.
      II_MEMBLK* block = nullptr;
      if (int32_t r = zel::pageview::chosen(page, false, block, nullptr)) return r;
    }
    return zel::page::loadAntInfo(page, out);
  });
}

NV_ENTRY int32_t ZelILGetCmnAntInfo(ZelImgHandle* image, ZelAntInfo** header, ZelAntInfo** footer) {
  zel::clear(header, footer);
  if (!image) return ZEL_IMG_NONE;
  // These are the image's own pointers, not copies; ZelILCreateCmnAntInfo frees the records behind
  // them when it replaces them.
  if (header) *header = image->header;
  if (footer) *footer = image->footer;
  return 0;
}

// Header (area 1) and footer (area 2) get the same x, y, w and h; what differs is the edge that
// areaRect later measures y from. Both records are built before the image is touched, so a failed
// build leaves its present header and footer in place.
NV_ENTRY int32_t ZelILCreateCmnAntInfo(ZelImgHandle* image, ZelAntInfo** header, ZelAntInfo** footer,
                                       const RECT* page, int32_t margin, int32_t reserve, int32_t band, uint32_t xres,
                                       uint32_t yres, uint32_t zoom) {
  return plat::guardedEntry(ZEL_INFO_NO_MEMORY, [&]() -> int32_t {
    zel::clear(header, footer);
    if (!image) return ZEL_IMG_NONE;
    const RECT p = page ? normalised(*page) : RECT{};
    const int32_t width = p.right - p.left, height = p.bottom - p.top;
    // A page 1000 wide with margin 50 gives x 50 and w 900.
    int32_t x = margin, w = width - 2 * margin, y = margin, h = band;
    // Margins that do not fit are dropped and the full width is used: with width 80 and margin 50,
    // 100 is more than 80, so x is 0 and w is 80. The sum is taken in 64 bits so that a large
    // margin cannot overflow the test.
    if (int64_t(2) * margin > width) x = 0, w = width;
    // The same fallback for the height: when `reserve` and `band` together exceed the page, the
    // area starts at 0 and takes its whole height.
    if (int64_t(reserve) + band > height) y = 0, h = height;
    if (xres > yres) y = scaled(y, xres, yres), h = scaled(h, xres, yres);
    else if (yres > xres) x = scaled(x, yres, xres), w = scaled(w, yres, xres);
    ZelAntInfo* made[2] = {};
    for (int32_t area : {1, 2}) {
      if (int32_t r = AntBuildInfo(&made[area - 1], image, area, "", x, y, w, h, xres, yres, zoom)) {
        // Area 1 is built first, so made[0] is the one slot that can hold a finished record when
        // area 2 fails.
        AntFreeInfo(made[0]);
        return r;
      }
    }
    for (int32_t area : {1, 2}) {
      // Nothing can send the call back from here on: each slot's old record is freed and its new
      // one put in.
      ZelAntInfo** slot = zel::image::commonRecord(image, uint32_t(area));
      AntFreeInfo(*slot);
      *slot = made[area - 1];
    }
    // The image keeps the records; the caller gets the same pointers that now stand in its slots.
    if (header) *header = made[0];
    if (footer) *footer = made[1];
    return 0;
  });
}

NV_ENTRY int32_t ZelILDeleteAntInfo(ZelAntInfo* info) {
  // The guard's code and the normal result are both 0, so a caller learns nothing of a failure
  // from this entry.
  return plat::guardedEntry(0, [&] {
    AntFreeInfo(info);
    return 0;
  });
}

NV_ENTRY int32_t ZelILAntUpdateCommit(ZelAntInfo* info) { return AntSetInfoChanged(info, 1); }

NV_ENTRY int32_t ZelILGetAntItemCount(ZelAntInfo* info, int32_t* count) { return AntGetItemCount(info, count); }

NV_ENTRY int32_t ZelILGetAntItem(ZelAntInfo* info, int32_t position, ZelAntItem** out) {
  return AntGetItemAt(info, position, out);
}

NV_ENTRY int32_t ZelILGetAntAreaRect(ZelAntInfo* info, const RECT* page, RECT* out, uint32_t xres, uint32_t yres,
                                     uint32_t zoom) {
  return plat::guardedEntry(ZEL_INFO_NONE, [&]() -> int32_t {
    RECT area{};
    int32_t r = zel::antapi::areaRect(info, page, area, xres, yres, zoom);
    // Written on failure as well, with the empty rectangle areaRect left, and skipped when the
    // caller wants the result code alone.
    if (out) *out = area;
    return r;
  });
}

NV_ENTRY int32_t ZelILSetAntAreaRect(ZelAntInfo* info, const RECT* page, const RECT* area, uint32_t xres,
                                     uint32_t yres, uint32_t zoom) {
  return plat::guardedEntry(ZEL_INFO_NONE, [&]() -> int32_t {
    if (!info) return ZEL_INFO_NONE;
    // Both rectangles are put in order first, so a rectangle dragged from right to left gives the
    // same area as one dragged from left to right.
    const RECT p = page ? normalised(*page) : RECT{};
    const RECT a = area ? normalised(*area) : RECT{};
    int32_t kind = 0;
    AntGetInfoAreaKind(info, &kind);
    // A page record takes the page rectangle itself; `area` counts for a header or footer alone.
    int32_t x = p.left, y = p.top, w = p.right - p.left, h = p.bottom - p.top;
    if (kind == 1 || kind == 2) {
      x = a.left - p.left;
      // A footer keeps its distance from the page bottom: page bottom 1000 and area bottom 980
      // store y 20, which areaRect turns back into 980.
      y = kind == 1 ? a.top - p.top : p.bottom - a.bottom;
      w = a.right - a.left, h = a.bottom - a.top;
    }
    if (int32_t r = AntSetAreaOrigin(info, x, y, xres, yres, zoom)) return r;
    return AntSetAreaSize(info, w, h, xres, yres, zoom);
  });
}

NV_ENTRY int32_t ZelILRotateAnnotation(ZelAntInfo* info, int32_t code) { return AntRotateAll(info, code); }

// --- Items ------------------------------------------------------------------

NV_ENTRY int32_t ZelILCreateAntItem(ZelAntInfo* info, ZelAntItem** out, ZelCreateAntInfo* record) {
  if (out) *out = nullptr;
  if (!record) return ZEL_ITEM_NONE;
  // The caller's record is changed in place, from view to page coordinates. Passing it a second
  // time takes the page offset off again: x1 130 with pageX 100 becomes 30, then -70.
  record->x1 -= record->pageX, record->x2 -= record->pageX;
  record->y1 -= record->pageY, record->y2 -= record->pageY;
  return AntCreateItemByKind(info, out, record);
}

NV_ENTRY int32_t ZelILDeleteAntItem(ZelAntItem* item) { return AntDeleteItem(item); }

NV_ENTRY int32_t ZelILGetAntItemType(ZelAntItem* item, int32_t* kind) { return AntGetItemKind(item, kind); }

// An item is its own info: the pointer passed in is the one handed out, with no copy and nothing
// to free.
NV_ENTRY int32_t ZelILGetAntItemInfo(ZelAntItem* item, ZelAntItem** out) {
  if (out) *out = item;
  return item ? 0 : ZEL_ITEM_NONE;
}

// Each has-flag picks one group of attributes, and groups without their flag stay as they are. The
// groups are set in turn, and the first that fails ends the call; this function does not take back
// the groups set before it.
NV_ENTRY int32_t ZelILSetAntItem(ZelAntItem* item, const ZelCreateAntInfo* record, ZelUndoItem** undo) {
  return plat::guardedEntry(ZEL_UNDO_NO_MEMORY, [&]() -> int32_t {
    if (undo) *undo = nullptr;
    if (!item) return ZEL_ITEM_NONE;
    if (!record) return ZEL_INFO_NONE;
    ZelUndoItem* before = nullptr;
    // Made before the first change, since it has to hold the item's state from before the edit.
    if (int32_t r = zel::undo::create(&before, 2, 1, item)) return r;
    auto fail = [&](int32_t r) {
      zel::undo::release(before);
      return r;
    };
    if (record->hasText) {
      ZelAntText text{};
      text.textColor = record->textColor, text.backColor = record->backColor;
      text.alignment = record->alignment;
      // A null text is set as the empty string. The casts are there because the view's pointers
      // are not const.
      text.text = const_cast<char*>(record->text ? record->text : "");
      text.font = const_cast<LOGFONTA*>(&record->font);
      if (int32_t r = AntSetItemText(item, &text, 1)) return fail(r);
      // For a bookmark label, whether a record is handed out decides which changed flags are set,
      // hence the second argument.
      zel::antsel::markChanged(item, undo != nullptr);
    }
    if (record->hasDraw) {
      ZelAntDraw draw{};
      draw.lineWeight = record->lineWeight, draw.lineColor = record->lineColor, draw.lineStyle = record->lineStyle;
      draw.fillColor = record->fillColor, draw.fillMode = record->fillMode, draw.arrowStyle = record->arrowStyle;
      draw.arrowHalfWidth = record->arrowHalfWidth, draw.arrowLength = record->arrowLength;
      if (int32_t r = AntSetItemDraw(item, &draw, 1)) return fail(r);
    }
    if (record->hasStamp) {
      if (int32_t r = AntSetItemStamp(item, record->transparentColor, record->transparentRange, record->bitmap, 1))
        return fail(r);
    }
    if (record->hasActive) {
      if (int32_t r = AntSetItemActive(item, record->linkTitle, record->linkTarget, 1)) return fail(r);
    }
    // From here the record belongs to the caller, or is released when nobody asked for it.
    if (undo) *undo = before;
    else zel::undo::release(before);
    return 0;
  });
}

NV_ENTRY int32_t ZelILGetAntItemRect(ZelAntItem* item, POINT origin, RECT* out, uint32_t xres, uint32_t yres,
                                     int32_t pageWidth, int32_t pageHeight, uint32_t zoom) {
  if (out) *out = RECT{};
  int32_t x = 0, y = 0, w = 0, h = 0;
  if (int32_t r = AntGetItemRect(item, &x, &y, &w, &h, xres, yres, pageWidth, pageHeight, zoom)) return r;
  // Origin 100, x 10 and w 30 give left 110 and right 140. A negative w or h is kept, so right may
  // be less than left; callers that need an ordered rectangle must sort the edges themselves.
  if (out) *out = RECT{origin.x + x, origin.y + y, origin.x + x + w, origin.y + y + h};
  return 0;
}

NV_ENTRY int32_t ZelILGetAntItemRectForDraw(ZelAntItem* item, POINT origin, RECT* out, uint32_t xres, uint32_t yres,
                                            int32_t pageWidth, int32_t pageHeight, uint32_t zoom) {
  RECT r{};
  int32_t e = ZelFLib5GetAntItemDrawRect(item, &r, xres, yres, pageWidth, pageHeight, zoom);
  // The draw rectangle comes as four edges, not as position and size, so the origin is added to
  // each edge. On failure `out` is emptied.
  if (out) *out = e ? RECT{} : RECT{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
  return e;
}

NV_ENTRY int32_t ZelILSetAntItemRect(ZelAntItem* item, POINT origin, const RECT* rect, uint32_t xres, uint32_t yres,
                                     int32_t pageWidth, int32_t pageHeight, uint32_t zoom) {
  if (!rect) return ZEL_ITEM_NONE;
  // The edges are not put in order as the area form does: a rectangle with right less than left
  // passes on a negative width.
  return AntSetItemRect(item, rect->left - origin.x, rect->top - origin.y, rect->right - rect->left,
                        rect->bottom - rect->top, xres, yres, pageWidth, pageHeight, zoom);
}

NV_ENTRY int32_t ZelILGetAntItemTitle(ZelAntItem* item, char* out) { return AntGetItemTitle(item, out); }

NV_ENTRY int32_t ZelILSetAntItemTitle(ZelAntItem* item, const char* title) { return AntSetItemTitle(item, title); }

NV_ENTRY int32_t ZelILGetAntItemDrawInfo(ZelAntItem* item, int32_t* lineStyle, uint32_t* lineColor,
                                         int32_t* lineWeight, int32_t* halftone, uint32_t* fillColor) {
  return AntGetItemDraw(item, lineStyle, lineColor, lineWeight, halftone, fillColor);
}

NV_ENTRY int32_t ZelILSetAntItemDrawInfo(ZelAntItem* item, int32_t lineStyle, uint32_t lineColor, int32_t lineWeight,
                                         int32_t halftone, uint32_t fillColor) {
  if (!item) return ZEL_ITEM_NONE;
  // The attributes are written straight into the item's draw part, so an item without one is
  // refused here.
  if (!item->draw) return ZEL_ITEM_NO_DRAW;
  AntSetDrawAttr(item->draw, lineStyle, lineColor, lineWeight, halftone, fillColor);
  // This form has no argument for arrows, so it drops one the item had. ZelILSetAntItem is the
  // form that can set an arrow.
  item->draw->arrowStyle = 0;
  return 0;
}

NV_ENTRY int32_t ZelILGetAntItemTextInfo(ZelAntItem* item, char* text, uint32_t* textColor, uint32_t* backColor,
                                         LOGFONTA* font, int32_t* length) {
  return AntGetItemText(item, text, textColor, backColor, font, length);
}

NV_ENTRY int32_t ZelILSetAntItemTextInfo(ZelAntItem* item, const char* text, uint32_t textColor, uint32_t backColor,
                                         const LOGFONTA* font) {
  return plat::guardedEntry(ZEL_ANT_TEXT_NO_MEMORY, [&]() -> int32_t {
    if (!item) return ZEL_ITEM_NONE;
    if (!item->text) return ZEL_ITEM_NO_TEXT;
    ZelAntText view{};
    view.textColor = textColor, view.backColor = backColor;
    // The caller cannot pass an alignment, so the item's present one goes back in; otherwise the
    // call would reset it.
    view.alignment = item->text->alignment;
    view.text = const_cast<char*>(text ? text : "");
    view.font = const_cast<LOGFONTA*>(font);
    return AntSetItemText(item, &view, 0);
  });
}

NV_ENTRY int32_t ZelILGetAntItemStampInfo(ZelAntItem* item, uint32_t* transparentColor, int32_t* transparentRange,
                                          ZelBmpHandle** bitmap) {
  return AntGetItemStamp(item, transparentColor, transparentRange, bitmap);
}

NV_ENTRY int32_t ZelILSetAntItemStampInfo(ZelAntItem* item, uint32_t transparentColor, int32_t transparentRange,
                                          ZelBmpHandle* bitmap) {
  return AntSetItemStamp(item, transparentColor, transparentRange, bitmap, 0);
}

NV_ENTRY int32_t ZelILGetAntItemActiveInfo(ZelAntItem* item, char* target, char* caption) {
  return AntGetItemActive(item, target, caption);
}

NV_ENTRY int32_t ZelILSetAntItemActiveInfo(ZelAntItem* item, const char* target, const char* caption) {
  // AntSetItemActive takes the caption before the target, the reverse of this entry and of its
  // getter. Both are strings, so the compiler would not notice a swap.
  return AntSetItemActive(item, caption, target, 0);
}

NV_ENTRY int32_t ZelILGetAntModifyFont(ZelAntItem* item, uint32_t zoom, uint32_t xres, uint32_t yres, LOGFONTA* out) {
  // Cleared before the checks, so an item that is null or has no text leaves an empty font.
  if (out) std::memset(out, 0, sizeof *out);
  if (!item) return ZEL_ITEM_NONE;
  if (!item->text) return ZEL_ITEM_NO_TEXT;
  return AntGetTextFontForView(item->text, out, xres, yres, zoom);
}

NV_ENTRY int32_t ZelILExecAntItem(ZelAntItem* item, HWND owner) { return AntExecItem(item, owner); }
