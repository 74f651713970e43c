// Creating items: each kind with its parts from the viewer's creation
// record, and the bookmark label.
#include <plat/export.h>
#include <zelcmn/annotation.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/errors.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include "records/ant_files.h"
#include "records/ant_units.h"
#include "base/gen.h"
#include "base/sys_colours.h"

namespace {

// The parts a new item is given; freed unless the item takes them.
struct Parts {
  ZelAntText* text = nullptr;
  ZelAntDraw* draw = nullptr;
  ZelAntStamp* stamp = nullptr;
  ZelAntActive* active = nullptr;
  ~Parts() {
    AntFreeText(text);
    AntFreeDraw(draw);
    AntFreeStamp(stamp);
    AntFreeActive(active);
  }
  void given() { text = nullptr, draw = nullptr, stamp = nullptr, active = nullptr; }
};

struct Box {
  int32_t x, y, width, height;
};

Box boxOf(const ZelCreateAntInfo& r) {
  return {std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::abs(r.x2 - r.x1), std::abs(r.y2 - r.y1)};
}

bool creatable(int32_t kind) { return kind >= ZEL_ANT_TEXT && kind <= ZEL_ANT_ACTIVE && kind != ZEL_ANT_BOOKMARK; }

int32_t makeText(const ZelCreateAntInfo& r, Box box, uint32_t textColor, uint32_t backColor, int32_t alignment,
                 ZelAntText** out) {
  ZelAntText view{};
  view.x = r.textOffsetX, view.y = r.textOffsetY, view.width = box.width, view.height = box.height;
  view.textColor = textColor, view.backColor = backColor, view.alignment = alignment;
  view.text = const_cast<char*>(r.text);
  view.font = const_cast<LOGFONTA*>(&r.font);
  return AntCreateTextFromView(out, &view, r.xres, r.yres, r.zoom);
}

int32_t makeDraw(const ZelAntDraw& view, const ZelCreateAntInfo& r, ZelAntDraw** out) {
  return AntCreateDrawFromView(out, &view, r.xres, r.yres, r.zoom);
}

// The figure of boxes, circles, markers, tags and links.
ZelAntDraw boxFigure(const ZelCreateAntInfo& r, Box box) {
  ZelAntDraw d{};
  d.runX = box.width, d.runY = box.height;
  d.lineWeight = r.lineWeight, d.lineColor = r.lineColor, d.lineStyle = r.lineStyle;
  d.fillColor = r.fillColor, d.fillMode = r.fillMode;
  return d;
}

ZelAntDraw lineFigure(const ZelCreateAntInfo& r) {
  ZelAntDraw d{};
  d.startX = r.x2 < r.x1 ? r.x1 - r.x2 : 0;
  d.startY = r.y2 < r.y1 ? r.y1 - r.y2 : 0;
  d.runX = r.x2 - r.x1, d.runY = r.y2 - r.y1;
  d.lineWeight = r.lineWeight, d.lineColor = r.lineColor, d.lineStyle = r.lineStyle;
  d.fillColor = 0xFFFFFF, d.fillMode = 3;
  d.arrowStyle = r.arrowStyle, d.arrowHalfWidth = r.arrowHalfWidth, d.arrowLength = r.arrowLength;
  return d;
}

// White-out and black-out boxes: filled, no line.
ZelAntDraw coverFigure(Box box, uint32_t colour) {
  ZelAntDraw d{};
  d.runX = box.width, d.runY = box.height;
  d.lineColor = colour, d.lineStyle = 6, d.fillColor = colour, d.fillMode = 1;
  return d;
}

// The stamp part, in a new stamp file holding the record's bitmap.  With
// no extent given, the bitmap's own size sets the end point.
int32_t makeStamp(ZelCreateAntInfo& r, ZelAntStamp** out) {
  if (!r.bitmap) return ZEL_ITEM_NO_BITMAP;
  std::string folder = r.stampFolder && *r.stampFolder ? std::string(r.stampFolder) : zel::gen::userTempFolder();
  std::string path = folder.empty() ? "" : zel::antfiles::makeFile(folder, zel::antfiles::kStampPrefix);
  if (path.empty()) return ZEL_ITEM_NO_TEMP_NAME;
  if (r.x1 == r.x2 || r.y1 == r.y2) {
    int32_t width = 0, height = 0;
    ZelBmpGetRectSize(r.bitmap, &width, &height);
    r.x2 = zel::units::clamp32(r.x1 + zel::units::scaleRounded(width, r.zoom));
    r.y2 = zel::units::clamp32(r.y1 + zel::units::scaleRounded(height, r.zoom));
  }
  Box box = boxOf(r);
  int32_t result = AntCreateStampFromView(out, 0, 0, box.width, box.height, path.c_str(), r.transparentColor,
                                          r.transparentRange, r.xres, r.yres, r.zoom);
  if (result != 0) {
    zel::antfiles::release(path);
    return result;
  }
  if ((result = AntSaveStampBitmap(*out, r.bitmap)) != 0) {
    AntFreeStamp(*out);
    *out = nullptr;
  }
  return result;
}

int32_t buildParts(ZelCreateAntInfo& r, Parts& p) {
  Box box = boxOf(r);
  int32_t result = 0;
  switch (r.kind) {
    case ZEL_ANT_TEXT:
    case ZEL_ANT_PAGENO:
    case ZEL_ANT_DATE:
      result = makeText(r, box, r.textColor, r.backColor, r.alignment, &p.text);
      if (result == 0 && r.kind == ZEL_ANT_DATE) {
        std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        AntSetTextDateTime(p.text, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
      }
      return result;
    case ZEL_ANT_LINE: return makeDraw(lineFigure(r), r, &p.draw);
    case ZEL_ANT_RECT:
    case ZEL_ANT_CIRCLE:
    case ZEL_ANT_MARKER: return makeDraw(boxFigure(r, box), r, &p.draw);
    case ZEL_ANT_WHITE: return makeDraw(coverFigure(box, 0xFFFFFF), r, &p.draw);
    case ZEL_ANT_BLACK: return makeDraw(coverFigure(box, 0x000000), r, &p.draw);
    case ZEL_ANT_TAG:
      result = makeDraw(boxFigure(r, box), r, &p.draw);
      return result != 0 ? result : makeText(r, box, r.textColor, r.backColor, r.alignment, &p.text);
    case ZEL_ANT_STAMP: return makeStamp(r, &p.stamp);
    case ZEL_ANT_ACTIVE:
      result = makeDraw(boxFigure(r, box), r, &p.draw);
      return result != 0 ? result : AntCreateActive(&p.active, r.linkTitle, r.linkTarget);
    default: return ZEL_ITEM_NONE;
  }
}

}  // namespace

NV_ENTRY int32_t AntCreateItemByKind(ZelAntInfo* info, ZelAntItem** out, ZelCreateAntInfo* record) {
  if (out) *out = nullptr;
  if (!info) return ZEL_INFO_NONE;
  if (!out || !record || !creatable(record->kind)) return ZEL_ITEM_NONE;
  return plat::guardedEntry(ZEL_ITEM_NO_MEMORY, [&]() -> int32_t {
    int32_t count = 0;
    if (int32_t r = AntGetItemCount(info, &count); r != 0) return r;
    ZelAntItem* top = nullptr;
    int32_t order = count > 0 && AntGetItemAt(info, 1, &top) == 0 && top ? top->order + 1 : 1;
    Parts parts;
    if (int32_t r = buildParts(*record, parts); r != 0) return r;
    Box box = boxOf(*record);
    ZelAntItem* item = nullptr;
    if (int32_t r = AntBuildItem(&item, 0, 0, record->kind, 0, box.x, box.y, box.height, box.width, record->title,
                                 parts.text, parts.draw, parts.stamp, parts.active, record->xres, record->yres,
                                 record->pageWidth, record->pageHeight, record->zoom, nullptr);
        r != 0)
      return r;
    parts.given();
    item->order = order;
    if (int32_t r = AntInsertItemAtTop(info, item); r != 0) {
      AntFreeItem(item);
      return r;
    }
    *out = item;
    return 0;
  });
}

NV_ENTRY int32_t AntCreateBookmarkItem(ZelAntItem** out, const ZelCreateAntInfo* record) {
  if (out) *out = nullptr;
  if (!out || !record) return ZEL_ITEM_NONE;
  return plat::guardedEntry(ZEL_ITEM_NO_MEMORY, [&]() -> int32_t {
    const ZelCreateAntInfo& r = *record;
    Box box = boxOf(r);
    Parts parts;
    if (int32_t e = makeText(r, box, zel::sys::kWindowTextColour, zel::sys::kWindowColour, 0, &parts.text); e != 0)
      return e;
    ZelAntDraw frame{};
    frame.runX = box.width, frame.runY = box.height;
    frame.lineWeight = 1, frame.lineColor = zel::sys::kWindowFrameColour, frame.lineStyle = 1;
    frame.fillColor = zel::sys::kWindowColour, frame.fillMode = 1;
    if (int32_t e = makeDraw(frame, r, &parts.draw); e != 0) return e;
    ZelAntItem* item = nullptr;
    if (int32_t e =
            AntBuildItem(&item, 0, 0, ZEL_ANT_BOOKMARK, 0, box.x, box.y, box.height, box.width, r.title, parts.text,
                         parts.draw, nullptr, nullptr, r.xres, r.yres, r.pageWidth, r.pageHeight, r.zoom, nullptr);
        e != 0)
      return e;
    parts.given();
    *out = item;
    return 0;
  });
}
