// The file library's annotation records from the viewer's: areas, items
// and their text, figure, stamp and file parts, plain or scaled to page
// pixels; the annotation information that holds areas, its placeholder,
// an item's drawn rectangle, and the releases.
#include <plat/export.h>
#include <plat/gfx/fonts.h>
#include <zelcmn/ann_convert.h>
#include <zelcmn/annotation.h>
#include <zelcmn/annotation_parts.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/bookmark.h>
#include <zelcmn/errors.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "records/ann_convert.h"
#include "records/ant_block.h"
#include "records/ant_common.h"
#include "records/ant_units.h"
#include "document/image.h"
#include "document/page_store.h"
#include "base/sys_colours.h"

namespace zel::anncv {
namespace {

// Plain: the viewer's values; scaled: pixels at `res` and `scale`.
struct Frame {
  bool scaled = false;
  uint32_t res = 400;
  uint32_t scale = 10000;
  int32_t pageWidth = 0, pageHeight = 0;
};

Frame scaledFrame(uint32_t xres, uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t scale) {
  return {true, std::max(xres, yres), scale, pageWidth, pageHeight};
}

int32_t length(const Frame& f, int32_t v) { return f.scaled ? units::toView({v, 0}, {f.res, f.res, f.scale}).x : v; }

// A font height or width in pixels: points at the resolution, then scaled.
int32_t fontPixels(int32_t v, uint32_t res, uint32_t scale) {
  if (v == 0) return 0;
  int64_t m = int64_t(res) * 10000 / 72;
  int64_t a = (std::llabs(int64_t(v)) * m + 5000) / 10000;
  int64_t b = std::max<int64_t>((a * scale + 5000) / 10000, 1);
  return units::clamp32(v < 0 ? -b : b);
}

int32_t weightOf(const ZelAntDraw& d, const Frame& f) {
  if (!f.scaled) return d.lineWeight;
  if (d.lineWeight <= 0) return 1;
  return std::max<int32_t>(units::clamp32(units::scaleRounded(d.lineWeight, f.scale)), 1);
}

int32_t makeText(II_ANNOTEXT** out, const ZelAntText* part, const Frame& f) {
  *out = nullptr;
  if (!part) return ZEL_ANT_TEXT_NO_MEMORY;
  uint32_t n = part->text && part->length > 0 ? uint32_t(part->length) : 0;
  auto* t = static_cast<II_ANNOTEXT*>(block::zeroed(II_ANNOTEXT_SIZE(n)));
  if (!t) return ZEL_ANT_TEXT_NO_MEMORY;
  t->dwSize = uint32_t(II_ANNOTEXT_SIZE(n));
  t->dwPartKind = uint32_t(part->alignment);
  t->lX = length(f, part->x), t->lY = length(f, part->y);
  t->lWidth = length(f, part->width), t->lHeight = length(f, part->height);
  if (part->font) {
    const LOGFONTA& lf = *part->font;
    t->lfHeight = f.scaled ? fontPixels(lf.lfHeight, f.res, f.scale) : lf.lfHeight;
    t->lfWidth = f.scaled ? fontPixels(lf.lfWidth, f.res, f.scale) : lf.lfWidth;
    t->lfEscapement = lf.lfEscapement, t->lfOrientation = lf.lfOrientation, t->lfWeight = lf.lfWeight;
    t->lfItalic = lf.lfItalic, t->lfUnderline = lf.lfUnderline, t->lfStrikeOut = lf.lfStrikeOut;
    t->lfCharSet = lf.lfCharSet, t->lfOutPrecision = lf.lfOutPrecision, t->lfClipPrecision = lf.lfClipPrecision;
    t->lfQuality = lf.lfQuality, t->lfPitchAndFamily = lf.lfPitchAndFamily;
    std::memcpy(t->szFaceName, lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
  }
  toBytes(part->textColor, t->byTextColor);
  toBytes(part->backColor, t->byBackColor);
  t->dwTextLen = n;
  if (n) std::memcpy(t->szText, part->text, n);
  *out = t;
  return 0;
}

int32_t makeFigure(II_ANNOFIG** out, const ZelAntDraw* part, const Frame& f) {
  *out = nullptr;
  if (!part) return ZEL_ANT_DRAW_NO_MEMORY;
  auto* g = block::make<II_ANNOFIG>();
  if (!g) return ZEL_ANT_DRAW_NO_MEMORY;
  g->dwSize = II_ANNOFIG_SIZE;
  g->dwPartKind = II_PART_FIGURE;
  g->lX = length(f, part->startX), g->lY = length(f, part->startY);
  g->lWidth = length(f, part->runX), g->lHeight = length(f, part->runY);
  g->lLineWidth = weightOf(*part, f);
  g->lStyle = part->lineStyle;
  toBytes(part->lineColor, g->byLineColor);
  toBytes(part->fillColor, g->byFillColor);
  int64_t halfWidth = part->arrowHalfWidth, arrowLength = part->arrowLength;
  if (f.scaled) {
    if (part->lineWeight > 2) halfWidth += part->lineWeight - 1, arrowLength += part->lineWeight - 1;
    halfWidth = std::clamp<int64_t>(length(f, units::clamp32(halfWidth)), 3, 4095);
    arrowLength = std::clamp<int64_t>(length(f, units::clamp32(arrowLength)), 6, 4095);
  }
  g->dwArrow = (uint32_t(part->fillMode) & 0x3) | (uint32_t(part->arrowStyle) & 0xF0) |
               (uint32_t(arrowLength) & 0xFFF) << 8 | (uint32_t(halfWidth) & 0xFFF) << 20;
  *out = g;
  return 0;
}

int32_t makeStamp(II_ANNOSTAMP** out, const ZelAntStamp* part, const Frame& f) {
  *out = nullptr;
  if (!part) return ZEL_ANT_STAMP_NO_MEMORY;
  ZelBmpHandle* bmp = nullptr;
  if (int32_t r = AntLoadStampBitmap(part, &bmp)) return r;
  int32_t type = 0, bpp = 0, width = 0, height = 0, rowSize = 0;
  uint32_t dataSize = 0, colours = 0;
  uint8_t* bits = nullptr;
  RGBQUAD table[256] = {};
  ZelBmpGetImgType(bmp, &type);
  ZelBmpGetBpp(bmp, &bpp);
  ZelBmpGetRectSize(bmp, &width, &height);
  ZelBmpGetColor(bmp, &colours, table);
  ZelBmpGetBitmapMemory(bmp, &rowSize, &dataSize, &bits);
  uint64_t bytes = std::min<uint64_t>(uint64_t(std::max(rowSize, 0)) * uint64_t(std::max(height, 0)), dataSize);
  auto* s = bits ? static_cast<II_ANNOSTAMP*>(block::zeroed(II_ANNOSTAMP_SIZE(bytes))) : nullptr;
  if (!s) {
    ZelBmpDeleteHandle(bmp);
    return ZEL_ANT_STAMP_NO_MEMORY;
  }
  s->dwSize = uint32_t(II_ANNOSTAMP_SIZE(bytes));
  s->dwPartKind = II_PART_STAMP;
  s->lX = length(f, part->x), s->lY = length(f, part->y);
  s->lWidth = length(f, part->width), s->lHeight = length(f, part->height);
  toBytes(part->transparentColor, s->byTransColor);
  s->dwTransFlag = uint32_t(part->transparentRange);
  s->dwImgType = uint32_t(type);
  s->dwBpp = uint32_t(bpp);
  s->dwNumHPxl = uint32_t(width), s->dwNumVPxl = uint32_t(height);
  s->wNumColors = uint16_t(std::min<uint32_t>(colours, 256));
  if (colours >= 1 && colours <= 256) {
    for (uint32_t i = 0; i < colours; ++i) {
      s->byPalette[3 * i] = table[i].rgbRed, s->byPalette[3 * i + 1] = table[i].rgbGreen;
      s->byPalette[3 * i + 2] = table[i].rgbBlue;
    }
  }
  s->dwChannelOrder = 1, s->dwBottomUp = 1;
  s->dwImgSize = uint32_t(bytes);
  s->dwLineBytes = uint32_t(rowSize);
  s->dwNumLines = uint32_t(height);
  std::memcpy(s->byBits, bits, bytes);
  ZelBmpDeleteHandle(bmp);
  *out = s;
  return 0;
}

int32_t makeFile(II_ANNOFILE** out, const ZelAntActive* part) {
  *out = nullptr;
  std::ifstream in(part->copyPath, std::ios::binary);
  if (!in) return ZEL_ACTIVE_FILE;
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || data.size() > 0x7FFF0000u) return ZEL_ACTIVE_FILE;
  auto* r = static_cast<II_ANNOFILE*>(block::zeroed(II_ANNOFILE_SIZE(data.size())));
  if (!r) return ZEL_ACTIVE_NO_MEMORY;
  r->dwSize = uint32_t(II_ANNOFILE_SIZE(data.size()));
  r->dwPartKind = II_PART_FILE;
  putText(r->szName, part->title);
  putText(r->szFileName, part->targetPath);
  r->dwDataLen = uint32_t(data.size());
  if (!data.empty()) std::memcpy(r->byData, data.data(), data.size());
  *out = r;
  return 0;
}

// The page number a page-number item shows: the image's current page for
// a header or footer, the page's own position otherwise.
std::string pageNumberText(const ZelAntInfo* info) {
  if (!info || !info->owner) return {};
  uint32_t n = info->areaKind != 0 ? static_cast<const ZelImgHandle*>(info->owner)->currentPage
                                   : static_cast<const ZelPageImg*>(info->owner)->position;
  return std::to_string(n);
}

// Widens the file rectangle so that strokes stay inside it, and insets
// the figure and the text to match.
void widen(Rect& r, const ZelAntItem& item, II_ANNOFIG* g, II_ANNOTEXT* t) {
  if (!g) return;
  int32_t w = g->lLineWidth;
  if (item.kind == ZEL_ANT_LINE) {
    if (item.draw && (item.draw->arrowStyle & 0xF0)) {
      int32_t a[2] = {}, b[2] = {};
      lineDrawOffsets(*g, a, b);
      int32_t cx = g->lWidth < 0 ? b[0] : a[0], cy = g->lHeight < 0 ? b[1] : a[1];
      r.x += cx, r.width += std::abs(a[0] - b[0]), g->lX -= cx;
      r.y += cy, r.height += std::abs(b[1] - a[1]), g->lY -= cy;
    } else if (w >= 1) {
      int32_t border = w / 2 + 1;
      r.x -= border, r.y -= border;
      r.width = std::max(r.width + w + 2, w), r.height = std::max(r.height + w + 2, w);
      g->lX += border, g->lY += border;
    }
    return;
  }
  if (w > 1 && g->lStyle != 6) {
    g->lX += w / 2, g->lY += w / 2;
    g->lWidth += 1 - w, g->lHeight += 1 - w;
    if (g->lWidth <= 0) g->lWidth = w, g->lX = g->lX > 0 ? 0 : g->lX;
    if (g->lHeight <= 0) g->lHeight = w, g->lY = g->lY > 0 ? 0 : g->lY;
  }
  if (r.width <= 0) r.width = w;
  if (r.height <= 0) r.height = w;
  if (t && g->lStyle != 6) {
    t->lX = w, t->lY = w;
    t->lWidth = std::max(t->lWidth - 2 * w, 0), t->lHeight = std::max(t->lHeight - 2 * w, 0);
  }
}

void freeParts(II_ANNOTEXT* t, II_ANNOFIG* g, II_ANNOSTAMP* s, II_ANNOFILE* file) {
  block::release(t), block::release(g), block::release(s), block::release(file);
}

// A new item record with the item's attributes, all part slots empty.
II_ANNOITEM* newItemRecord(const ZelAntItem& item) {
  auto* made = static_cast<II_ANNOITEM*>(block::zeroed(II_ANNOITEM_SIZE(II_ANNOITEM_PARTS)));
  if (!made) return nullptr;
  made->dwSize = uint32_t(II_ANNOITEM_SIZE(II_ANNOITEM_PARTS));
  made->dwAttr1 = uint32_t(item.order);
  made->dwAttr2 = uint32_t(item.extra);
  made->dwLayer = uint32_t(item.listPosition);
  putText(made->szItemText, item.title);
  made->dwItemKind = uint32_t(item.kind);
  made->dwNumParts = II_ANNOITEM_PARTS;
  return made;
}

// A bookmark title's text: scaled, style 7, in the system's GUI font.
int32_t makeTitleText(II_ANNOTEXT** out, const ZelAntText* part, const Frame& f) {
  if (int32_t r = makeText(out, part, f)) return r;
  II_ANNOTEXT* t = *out;
  t->dwPartKind = 7;
  const LOGFONTA gui = plat::gfx::fonts::defaultGuiFont();
  t->lfHeight = gui.lfHeight, t->lfWidth = gui.lfWidth, t->lfEscapement = gui.lfEscapement;
  t->lfOrientation = gui.lfOrientation, t->lfWeight = gui.lfWeight, t->lfItalic = gui.lfItalic;
  t->lfUnderline = gui.lfUnderline, t->lfStrikeOut = gui.lfStrikeOut, t->lfCharSet = gui.lfCharSet;
  t->lfOutPrecision = gui.lfOutPrecision, t->lfClipPrecision = gui.lfClipPrecision, t->lfQuality = gui.lfQuality;
  t->lfPitchAndFamily = gui.lfPitchAndFamily;
  std::memset(t->szFaceName, 0, sizeof t->szFaceName);
  std::memcpy(t->szFaceName, gui.lfFaceName, strnlen(gui.lfFaceName, sizeof gui.lfFaceName));
  return 0;
}

// The title box of a bookmark: its label scaled with the page size given,
// a text and a framed figure in the system's colours.
int32_t makeTitleBox(II_ANNOITEM** out, ZelBkItem* bookmark, const Frame& f, bool highlighted) {
  *out = nullptr;
  if (!bookmark) return ZEL_BK_NO_ITEM;
  ZelAntItem* item = bookmark->antItem;
  if (!item) return ZEL_ITEM_NONE;
  if (!item->text || !item->draw) return ZEL_ITEM_NO_TEXT;
  Rect r;
  AntGetItemPos(item, &r.x, &r.y, f.res, f.res, f.pageWidth, f.pageHeight, f.scale);
  AntGetItemSize(item, &r.width, &r.height, f.res, f.res, f.scale);
  II_ANNOTEXT* t = nullptr;
  II_ANNOFIG* g = nullptr;
  int32_t result = makeTitleText(&t, item->text, f);
  if (!result) result = makeFigure(&g, item->draw, f);
  II_ANNOITEM* made = result ? nullptr : newItemRecord(*item);
  if (!made) {
    freeParts(t, g, nullptr, nullptr);
    return result ? result : ZEL_ITEM_NO_MEMORY;
  }
  toBytes(highlighted ? sys::kCaptionTextColour : sys::kWindowTextColour, t->byTextColor);
  toBytes(sys::kWindowTextColour, g->byLineColor);
  toBytes(highlighted ? sys::kActiveCaptionColour : sys::kWindowColour, g->byFillColor);
  g->lStyle = 1, g->lLineWidth = 1;
  r.width = std::max(r.width, 1), r.height = std::max(r.height, 1);
  t->lX = t->lY = 1;
  t->lWidth = std::max(g->lWidth - 2, 0), t->lHeight = std::max(g->lHeight - 2, 0);
  made->lX = r.x, made->lY = r.y, made->lWidth = r.width, made->lHeight = r.height;
  hang(made->Part[0], t);
  hang(made->Part[1], g);
  *out = made;
  return 0;
}

int32_t makeItem(II_ANNOITEM** out, ZelAntItem* item, const Frame& f) {
  *out = nullptr;
  if (!item) return ZEL_ITEM_NONE;
  const ZelAntInfo* info = item->owner;
  int32_t areaWidth = 0, areaHeight = 0;
  Rect r{item->x, item->y, item->width, item->height};
  if (!f.scaled) {
    if (info) areaWidth = info->areaWidth, areaHeight = info->areaHeight;
  } else {
    if (item->kind == ZEL_ANT_BOOKMARK && !info) {
      areaWidth = f.pageWidth, areaHeight = f.pageHeight;
    } else if (info) {
      AntGetAreaSize(info, &areaWidth, &areaHeight, f.res, f.res, f.scale);
      areaWidth = std::max(areaWidth, 1), areaHeight = std::max(areaHeight, 1);
    }
    AntGetItemPos(item, &r.x, &r.y, f.res, f.res, f.pageWidth, f.pageHeight, f.scale);
    AntGetItemSize(item, &r.width, &r.height, f.res, f.res, f.scale);
  }
  if (item->kind == ZEL_ANT_PAGENO && item->text) {
    std::string number = pageNumberText(info);
    if (!number.empty()) AntSetTextString(item->text, number.c_str());
  }
  II_ANNOTEXT* t = nullptr;
  II_ANNOFIG* g = nullptr;
  II_ANNOSTAMP* s = nullptr;
  II_ANNOFILE* file = nullptr;
  int32_t r2 = 0;
  if (item->text) r2 = makeText(&t, item->text, f);
  if (!r2 && item->draw) r2 = makeFigure(&g, item->draw, f);
  if (!r2 && item->stamp) r2 = makeStamp(&s, item->stamp, f);
  if (!r2 && item->active) r2 = makeFile(&file, item->active);
  if (r2) {
    freeParts(t, g, s, file);
    return r2;
  }
  II_ANNOITEM* made = newItemRecord(*item);
  if (!made) {
    freeParts(t, g, s, file);
    return ZEL_ITEM_NO_MEMORY;
  }
  made->dwRotation = uint32_t(item->rotation);
  Rect file_ = toFile(r, item->rotation, areaWidth, areaHeight);
  if (f.scaled) widen(file_, *item, g, t);
  made->lX = file_.x, made->lY = file_.y, made->lWidth = file_.width, made->lHeight = file_.height;
  hang(made->Part[0], t);
  hang(made->Part[1], g);
  hang(made->Part[2], s);
  hang(made->Part[3], file);
  *out = made;
  return 0;
}

int32_t makeArea(II_ANNOAREA** out, ZelAntInfo* info, const Frame& f) {
  if (!out) return ZEL_INFO_NONE;
  *out = nullptr;
  if (!info) return ZEL_INFO_NONE;
  int32_t count = 0;
  AntGetItemCount(info, &count);
  count = std::max(count, 0);
  uint64_t size = count ? II_ANNOAREA_SIZE(uint64_t(count)) : II_ANNOAREA_EMPTY;
  auto* area = static_cast<II_ANNOAREA*>(block::zeroed(size));
  if (!area) return ZEL_INFO_NO_MEMORY;
  area->dwSize = uint32_t(size);
  area->dwAreaKind = uint32_t(info->areaKind);
  if (f.scaled) {
    AntGetAreaOrigin(info, &area->lX, &area->lY, f.res, f.res, f.scale);
    AntGetAreaSize(info, &area->lWidth, &area->lHeight, f.res, f.res, f.scale);
    area->lWidth = std::max(area->lWidth, 1), area->lHeight = std::max(area->lHeight, 1);
  } else {
    area->lX = info->areaX, area->lY = info->areaY, area->lWidth = info->areaWidth, area->lHeight = info->areaHeight;
  }
  for (int32_t i = 1; i <= count; ++i) {
    ZelAntItem* item = nullptr;
    II_ANNOITEM* made = nullptr;
    int32_t r = AntGetItemAt(info, i, &item);
    if (!r) r = makeItem(&made, item, f);
    if (r) {
      ZelFLib5FreeAnnGrpInfo(area);
      return r;
    }
    hang(area->Item[i - 1], made);
    area->dwNumItems = uint32_t(i);
  }
  *out = area;
  return 0;
}

template <class Record, class Part>
int32_t single(Record** out, const Part* part, const Frame& f, int32_t (*make)(Record**, const Part*, const Frame&)) {
  if (!out) return ZEL_INFO_NONE;
  return make(out, part, f);
}

}  // namespace
}  // namespace zel::anncv

using zel::anncv::Frame;
using zel::anncv::scaledFrame;

NV_ENTRY int32_t ZelFLib5CreateAnnGrpInfoByAntInfo(II_ANNOAREA** out, ZelAntInfo* info) {
  return plat::guardedEntry(ZEL_INFO_NO_MEMORY, [&] { return zel::anncv::makeArea(out, info, Frame{}); });
}

NV_ENTRY int32_t ZelFLib5CreateAnnGrpInfoByAntInfoEx(II_ANNOAREA** out, ZelAntInfo* info, uint32_t xres,
                                                     uint32_t yres, int32_t pageWidth, int32_t pageHeight,
                                                     uint32_t scale) {
  return plat::guardedEntry(ZEL_INFO_NO_MEMORY, [&] {
    return zel::anncv::makeArea(out, info, scaledFrame(xres, yres, pageWidth, pageHeight, scale));
  });
}

NV_ENTRY int32_t ZelFLib5CreateAnnItemInfoByAntItem(II_ANNOITEM** out, ZelAntItem* item) {
  return plat::guardedEntry(ZEL_ITEM_NO_MEMORY, [&] {
    return out ? zel::anncv::makeItem(out, item, Frame{}) : ZEL_ITEM_NONE;
  });
}

NV_ENTRY int32_t ZelFLib5CreateAnnItemInfoByAntItemEx(II_ANNOITEM** out, ZelAntItem* item, uint32_t xres,
                                                      uint32_t yres, int32_t pageWidth, int32_t pageHeight,
                                                      uint32_t scale) {
  return plat::guardedEntry(ZEL_ITEM_NO_MEMORY, [&] {
    return out ? zel::anncv::makeItem(out, item, scaledFrame(xres, yres, pageWidth, pageHeight, scale))
               : ZEL_ITEM_NONE;
  });
}

NV_ENTRY int32_t ZelFLib5CreateAnnTxtInfoByAntText(II_ANNOTEXT** out, const ZelAntText* text) {
  return plat::guardedEntry(ZEL_ANT_TEXT_NO_MEMORY, [&] { return zel::anncv::single(out, text, Frame{}, zel::anncv::makeText); });
}

NV_ENTRY int32_t ZelFLib5CreateAnnTxtInfoByAntTextEx(II_ANNOTEXT** out, const ZelAntText* text, uint32_t xres,
                                                     uint32_t yres, uint32_t scale) {
  return plat::guardedEntry(ZEL_ANT_TEXT_NO_MEMORY, [&] {
    return zel::anncv::single(out, text, scaledFrame(xres, yres, 0, 0, scale), zel::anncv::makeText);
  });
}

NV_ENTRY int32_t ZelFLib5CreateAnnTxtInfoByBkTextEx(II_ANNOTEXT** out, const ZelAntText* text, uint32_t xres,
                                                    uint32_t yres, uint32_t scale) {
  return plat::guardedEntry(ZEL_ANT_TEXT_NO_MEMORY, [&] {
    return zel::anncv::single(out, text, scaledFrame(xres, yres, 0, 0, scale), zel::anncv::makeTitleText);
  });
}

NV_ENTRY int32_t ZelFLib5CreateAnnItemInfoByBkItemEx(II_ANNOITEM** out, ZelBkItem* bookmark, uint32_t xres,
                                                     uint32_t yres, int32_t pageWidth, int32_t pageHeight,
                                                     uint32_t scale, int32_t highlighted) {
  return plat::guardedEntry(ZEL_ITEM_NO_MEMORY, [&] {
    return out ? zel::anncv::makeTitleBox(out, bookmark, scaledFrame(xres, yres, pageWidth, pageHeight, scale),
                                          highlighted != 0)
               : ZEL_ITEM_NONE;
  });
}

NV_ENTRY int32_t ZelFLib5CreateAnnFigInfoByAntDraw(II_ANNOFIG** out, const ZelAntDraw* draw) {
  return plat::guardedEntry(ZEL_ANT_DRAW_NO_MEMORY, [&] { return zel::anncv::single(out, draw, Frame{}, zel::anncv::makeFigure); });
}

NV_ENTRY int32_t ZelFLib5CreateAnnFigInfoByAntDrawEx(II_ANNOFIG** out, const ZelAntDraw* draw, uint32_t xres,
                                                     uint32_t yres, uint32_t scale) {
  return plat::guardedEntry(ZEL_ANT_DRAW_NO_MEMORY, [&] {
    return zel::anncv::single(out, draw, scaledFrame(xres, yres, 0, 0, scale), zel::anncv::makeFigure);
  });
}

NV_ENTRY int32_t ZelFLib5CreateAnnStampInfoByAntStamp(II_ANNOSTAMP** out, const ZelAntStamp* stamp) {
  return plat::guardedEntry(ZEL_ANT_STAMP_NO_MEMORY, [&] { return zel::anncv::single(out, stamp, Frame{}, zel::anncv::makeStamp); });
}

NV_ENTRY int32_t ZelFLib5CreateAnnStampInfoByAntStampEx(II_ANNOSTAMP** out, const ZelAntStamp* stamp, uint32_t xres,
                                                        uint32_t yres, uint32_t scale) {
  return plat::guardedEntry(ZEL_ANT_STAMP_NO_MEMORY, [&] {
    return zel::anncv::single(out, stamp, scaledFrame(xres, yres, 0, 0, scale), zel::anncv::makeStamp);
  });
}

NV_ENTRY int32_t ZelFLib5CreateAnnInfo(II_ANNOINFO** out, uint32_t groups) {
  return plat::guardedEntry(ZEL_FLIB_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_FLIB_NO_MEMORY;
    *out = nullptr;
    if (groups > 0x10000) return ZEL_FLIB_NO_MEMORY;
    uint64_t size = groups ? II_ANNOINFO_SIZE(groups) : II_ANNOINFO_EMPTY;
    auto* info = static_cast<II_ANNOINFO*>(zel::block::zeroed(size));
    if (!info) return ZEL_FLIB_NO_MEMORY;
    info->dwSize = uint32_t(size);
    info->dwNumAreas = groups;
    *out = info;
    return 0;
  });
}

NV_ENTRY int32_t ZelFLib5SetAnnGrpInfoInAnnInfo(II_ANNOINFO* info, uint32_t slot, II_ANNOAREA* area) {
  return plat::guardedEntry(ZEL_FLIB_NO_MEMORY, [&]() -> int32_t {
    if (!info) return ZEL_FLIB_NO_MEMORY;
    if (slot == 0) slot = 1;
    if (slot > info->dwNumAreas) return ZEL_FLIB_NO_AREA;
    zel::anncv::hang(info->Area[slot - 1], area);
    return 0;
  });
}

NV_ENTRY int32_t ZelFLib5CreateDummyAnnInfo(II_ANNOINFO** out) {
  return plat::guardedEntry(ZEL_FLIB_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_FLIB_NO_MEMORY;
    *out = nullptr;
    II_ANNOINFO* info = nullptr;
    if (int32_t r = ZelFLib5CreateAnnInfo(&info, 1)) return r;
    auto* area = zel::block::make<II_ANNOAREA>();
    // A whole item (all four slots), of which only the first is in use.
    auto* item = static_cast<II_ANNOITEM*>(zel::block::zeroed(II_ANNOITEM_SIZE(II_ANNOITEM_PARTS)));
    auto* figure = zel::block::make<II_ANNOFIG>();
    if (!area || !item || !figure) {
      zel::block::release(area), zel::block::release(item), zel::block::release(figure);
      ZelFLib5FreeAnnInfo(info);
      return ZEL_FLIB_NO_MEMORY;
    }
    figure->dwSize = II_ANNOFIG_SIZE, figure->dwPartKind = II_PART_FIGURE;
    figure->lWidth = figure->lHeight = 10;
    figure->lLineWidth = 1, figure->lStyle = 1, figure->dwArrow = 1;
    item->dwSize = uint32_t(II_ANNOITEM_SIZE(II_ANNOITEM_PARTS));
    item->dwAttr1 = 1, item->dwAttr2 = 1, item->dwLayer = 1;
    item->dwItemKind = II_ITEM_RECT;
    item->lWidth = item->lHeight = 10;
    item->dwNumParts = 1;
    zel::anncv::hang(item->Part[0], figure);
    area->dwSize = II_ANNOAREA_EMPTY;
    area->lWidth = area->lHeight = 10;
    zel::anncv::hang(area->Item[0], item);
    zel::anncv::hang(info->Area[0], area);
    *out = info;
    return 0;
  });
}

NV_ENTRY int32_t ZelFLib5GetAntItemDrawRect(ZelAntItem* item, RECT* out, uint32_t xres, uint32_t yres,
                                            int32_t pageWidth, int32_t pageHeight, uint32_t scale) {
  return plat::guardedEntry(ZEL_ITEM_NONE, [&]() -> int32_t {
    if (out) *out = RECT{};
    if (!item || !out) return ZEL_ITEM_NONE;
    Frame f = scaledFrame(xres, yres, pageWidth, pageHeight, scale);
    zel::anncv::Rect r;
    AntGetItemPos(item, &r.x, &r.y, f.res, f.res, pageWidth, pageHeight, scale);
    AntGetItemSize(item, &r.width, &r.height, f.res, f.res, scale);
    if (item->draw) {
      II_ANNOFIG* g = nullptr;
      if (int32_t e = zel::anncv::makeFigure(&g, item->draw, f)) return e;
      if (item->kind == ZEL_ANT_LINE) {
        zel::anncv::widen(r, *item, g, nullptr);
      } else {
        if (r.width <= 0) r.width = g->lLineWidth;
        if (r.height <= 0) r.height = g->lLineWidth;
      }
      zel::block::release(g);
    }
    *out = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
    return 0;
  });
}

// Releases: a parent frees each child its slot holds.

NV_ENTRY void ZelFLib5FreeAnnTextInfo(II_ANNOTEXT* text) { zel::block::release(text); }
NV_ENTRY void ZelFLib5FreeAnnFigInfo(II_ANNOFIG* figure) { zel::block::release(figure); }
NV_ENTRY void ZelFLib5FreeAnnStampInfo(II_ANNOSTAMP* stamp) { zel::block::release(stamp); }
NV_ENTRY void ZelFLib5FreeAnnFileInfo(II_ANNOFILE* file) { zel::block::release(file); }

NV_ENTRY void ZelFLib5FreeAnnItemInfo(II_ANNOITEM* item) {
  plat::guardedEntry([&] {
    if (!item) return;
    uint64_t slots = item->dwSize >= II_ANNOITEM_HEAD ? (item->dwSize - II_ANNOITEM_HEAD) / II_MEMBLK_SIZE : 0;
    for (uint64_t i = 0; i < std::min<uint64_t>(item->dwNumParts, slots); ++i) {
      auto* part = static_cast<II_ANNOPART*>(zel::anncv::childOf(item->Part[i]));
      if (!part) continue;
      uint32_t type = part->dwPartKind;
      if (iiIsTextPart(type) || type == II_PART_FIGURE || type == II_PART_STAMP || type == II_PART_FILE)
        zel::block::release(part);
    }
    zel::block::release(item);
  });
}

NV_ENTRY void ZelFLib5FreeAnnGrpInfo(II_ANNOAREA* area) {
  plat::guardedEntry([&] {
    if (!area) return;
    uint64_t slots = area->dwSize >= II_ANNOAREA_HEAD ? (area->dwSize - II_ANNOAREA_HEAD) / II_MEMBLK_SIZE : 0;
    // The placeholder holds an item in a slot beyond its count.
    for (uint64_t i = 0; i < slots; ++i)
      ZelFLib5FreeAnnItemInfo(static_cast<II_ANNOITEM*>(zel::anncv::childOf(area->Item[i])));
    zel::block::release(area);
  });
}

NV_ENTRY void ZelFLib5FreeAnnInfo(II_ANNOINFO* info) {
  plat::guardedEntry([&] {
    if (!info) return;
    uint64_t slots = info->dwSize >= II_ANNOINFO_HEAD ? (info->dwSize - II_ANNOINFO_HEAD) / II_MEMBLK_SIZE : 0;
    for (uint64_t i = 0; i < std::min<uint64_t>(info->dwNumAreas, slots); ++i)
      ZelFLib5FreeAnnGrpInfo(static_cast<II_ANNOAREA*>(zel::anncv::childOf(info->Area[i])));
    zel::block::release(info);
  });
}
