// Drawing annotation items.  Every item goes the same way: the part of the
// target under the item is captured into a 24-bit work image in the item's
// own orientation, the renderers paint its parts into it, and it is put
// back.  Sizes and positions are worked out in 64 bits, so records with
// sizes near the ends of the 32-bit range are refused or cut, never
// wrapped.
#include <adjunct/adjunct.h>

#include <algorithm>
#include <cstring>

#include "draw_images.h"
#include "line_geometry.h"
#include "memblk_ops.h"
#include "renderers.h"
#include "state.h"

namespace adjunct {

namespace {

namespace gfx = plat::gfx;

constexpr int64_t kLargestSide = 0x7fffffff;

int64_t positive(int64_t v) { return v > 0 ? v : 0; }

struct Target {
  bool toImage;
  gfx::DeviceContext* dc;
  IC_IMAGE* image;
  IC_PALETTE* palette;
  int64_t width, height;
};

Target targetOf(uint8_t toImage, gfx::DeviceContext* dc, uint32_t width, uint32_t height, IC_IMAGE* image,
                IC_PALETTE* palette) {
  Target t{toImage != 0, dc, image, palette, 0, 0};
  if (t.toImage) {
    if (image) {
      t.width = std::min<int64_t>(image->dwWidth, kLargestSide);
      t.height = std::min<int64_t>(image->dwHeight, kLargestSide);
    }
  } else {
    t.width = std::min<int64_t>(width, kLargestSide);
    t.height = std::min<int64_t>(height, kLargestSide);
  }
  return t;
}

// A page image whose area the drawing may address: its lines hold the
// area's pixels and a bottom-up buffer holds its lines.
bool pageUsable(const RetouchEntries& rt, const Target& t) {
  if (!t.image || !t.palette || !t.image->lpBits || t.image->wImgType > IC_RGB16M) return false;
  if (rt.bytesOf1Line(t.image->wImgType, uint32_t(t.width)) > t.image->dwBytesPerLine) return false;
  return !t.image->wBottomUp || t.height <= t.image->dwLines;
}

// Copies the descriptor only: lpBits still points into the page, so whatever is written through
// the result lands in the page itself. The box must already lie within the target.
IC_IMAGE pageArea(const Target& t, const Box64& v) {
  IC_IMAGE a = *t.image;
  a.dwX = uint32_t(v.left);
  a.dwY = uint32_t(v.top);
  a.dwWidth = uint32_t(v.width());
  a.dwHeight = uint32_t(v.height());
  return a;
}

// Rotation codes: into the item's frame and back onto the target.
uint32_t codeIntoItem(uint32_t o) { return o == 1 ? 3 : o == 2 ? 2 : 1; }
// Codes 1 and 3 undo each other and 2 undoes itself, so an item with rotation 1 is captured with
// code 3 and put back with code 1. Rotation 0 never comes here, as drawItem copies its rows
// directly.
uint32_t codeOntoTarget(uint32_t o) { return o; }

// Fetches the pixels under the visible box, still in the target's orientation. A page image is
// converted to 24 bits; a device context is copied through a surface laid over the capture's own
// memory, so no second copy is needed.
bool captureBackground(const RetouchEntries& rt, const Target& t, const Box64& vis, Image24& capture) {
  if (!capture.make(vis.width(), vis.height())) return false;
  if (t.toImage) {
    IC_IMAGE src = pageArea(t, vis);
    IC_IMAGE dst = capture.image();
    return rt.to16MRGB(t.palette, &src, &dst, nullptr) != 255;
  }
  gfx::Surface s = capture.surface();
  gfx::DeviceContext mem(s);
  return mem.bitBlt(0, 0, capture.width(), capture.height(), *t.dc, int(vis.left), int(vis.top), gfx::Rop::SrcCopy);
}

// Writes the finished pixels to the same box captureBackground read. This is the only step of
// drawItem that changes the target, so a failure before it leaves the target as it was.
bool putBack(const RetouchEntries& rt, const Target& t, const Box64& vis, Image24& out) {
  if (!t.toImage) {
    return t.dc->bitBlt(int(vis.left), int(vis.top), out.width(), out.height(), out.surface(), 0, 0, gfx::Rop::SrcCopy);
  }
  IC_PALETTE palette{};
  palette.wImgType = IC_RGB16M;
  if (rt.getColorPalette(&palette) != 0) return false;
  IC_IMAGE src = out.image();
  IC_IMAGE dst = pageArea(t, vis);
  uint8_t noKey[3] = {0, 0, 0};
  switch (t.image->wImgType) {
    case IC_GRAY16: {
      // Composed as 256 grey levels, then reduced to the page's 16.
      IC_IMAGE grey{};
      int64_t stride = (vis.width() + 3) / 4 * 4;
      uint8_t* bits = static_cast<uint8_t*>(iiGlobalAlloc(uint64_t(stride * vis.height())));
      if (!bits) return false;
      grey.wImgType = IC_GRAY256;
      grey.dwWidth = uint32_t(vis.width());
      grey.dwHeight = uint32_t(vis.height());
      grey.lpBits = bits;
      grey.dwBytesPerLine = uint32_t(stride);
      grey.dwLines = uint32_t(vis.height());
      // The reduction to 16 greys runs only if the composition succeeded, and the temporary buffer
      // is released before either result is returned.
      bool ok = rt.synthesizeToSpecificationArea(0, &src, &palette, noKey, 0, &grey, nullptr) == 0 &&
                rt.to16Gray(&grey, &dst, nullptr) == 0;
      iiGlobalFree(bits);
      return ok;
    }
    case IC_RGB16: return rt.to16RGB(&src, &dst, nullptr) == 0;
    case IC_RGB256: return rt.to256RGB(&src, &dst, nullptr) == 0;
    default: return rt.synthesizeToSpecificationArea(0, &src, &palette, noKey, 0, &dst, nullptr) == 0;
  }
}

// A part of the item by its kind, checked against its block.
const II_ANNOPART* partOf(II_MEMBLK* slot, uint64_t& size) {
  const auto* p = blockRecord<II_ANNOPART>(slot, sizeof(II_ANNOPART));
  size = p ? p->dwSize : 0;
  return p;
}

const II_ANNOFIG* figureOf(II_MEMBLK* slot) {
  uint64_t size;
  const II_ANNOPART* p = partOf(slot, size);
  return p && p->dwPartKind == II_PART_FIGURE && size >= II_ANNOFIG_SIZE ? reinterpret_cast<const II_ANNOFIG*>(p)
                                                                         : nullptr;
}

const II_ANNOSTAMP* stampOf(II_MEMBLK* slot) {
  uint64_t size;
  const II_ANNOPART* p = partOf(slot, size);
  return p && p->dwPartKind == II_PART_STAMP && size >= II_ANNOSTAMP_SIZE(0) ? reinterpret_cast<const II_ANNOSTAMP*>(p)
                                                                             : nullptr;
}

const II_ANNOTEXT* textOf(II_MEMBLK* slot) {
  uint64_t size;
  const II_ANNOPART* p = partOf(slot, size);
  return p && iiIsTextPart(p->dwPartKind) && size >= II_ANNOTEXT_SIZE(0) ? reinterpret_cast<const II_ANNOTEXT*>(p)
                                                                         : nullptr;
}

// The frame is a twentieth of the shorter side, held between 1 and 10, and the widest of all the
// figures wins. A side of 100 gives 5, one of 15 gives 0 and is raised to 1, one of 260 gives 13
// and is cut to 10. Items of other kinds, and tags without a figure, get 0.
uint32_t tagFrameWidth(II_ANNOITEM* item, uint32_t parts) {
  if (item->dwItemKind != II_ITEM_TAG) return 0;
  int64_t frame = 0;
  for (uint32_t i = 0; i < parts; ++i) {
    const II_ANNOFIG* f = figureOf(&item->Part[i]);
    if (!f) continue;
    // With style 6 or a line width below 1 the figure's own size is measured, otherwise the
    // item's.
    bool noOutline = f->lStyle == 6 || f->lLineWidth < 1;
    int64_t a = noOutline ? f->lWidth : item->lWidth, b = noOutline ? f->lHeight : item->lHeight;
    int64_t t = std::clamp<int64_t>(std::min(a, b) / 20, 1, 10);
    frame = std::max(frame, t);
  }
  return uint32_t(frame);
}

// Four passes over the slots give a fixed stacking whatever the slot order: figure fills lowest,
// then stamps, then texts, with figure outlines on top. Merging the passes would let a later fill
// cover an earlier text. The first renderer that fails ends the painting, and drawItem then drops
// the work image.
bool paintParts(const RenderContext& cx, II_ANNOITEM* item, uint32_t parts, Image24& work, uint32_t b) {
  uint32_t kind = item->dwItemKind;
  for (uint32_t i = 0; i < parts; ++i) {
    if (const II_ANNOFIG* f = figureOf(&item->Part[i]); f && !AnnotationFigureFillDraw(cx, kind, f, work, b)) {
      return false;
    }
  }
  for (uint32_t i = 0; i < parts; ++i) {
    if (const II_ANNOSTAMP* s = stampOf(&item->Part[i]); s && !AnnotationStampDraw(cx, kind, s, work, b)) {
      return false;
    }
  }
  for (uint32_t i = 0; i < parts; ++i) {
    if (const II_ANNOTEXT* t = textOf(&item->Part[i]); t && !AnnotationTextDraw(cx, kind, t, work, b)) {
      return false;
    }
  }
  for (uint32_t i = 0; i < parts; ++i) {
    if (const II_ANNOFIG* f = figureOf(&item->Part[i]); f && !AnnotationFigureOutlineDraw(cx, kind, f, work, b)) {
      return false;
    }
  }
  return true;
}

// Returns 1 when the item was painted or no part of it shows, and 0 when the input is refused or a
// step fails. The item is placed on the target, cut to the area, painted over a copy of its
// background and written back.
int32_t drawItem(const Target& t, const RECT* area, int32_t x, int32_t y, II_ANNOITEM* item) {
  const CommSubState& st = commSubState();
  if (!st.bound || !area || !item) return 0;
  if (item->dwSize < II_ANNOITEM_HEAD) return 0;
  if (t.toImage ? !pageUsable(st.rt, t) : !t.dc) return 0;
  RenderContext cx{st.rt, st.logOn == 1};
  // Widened before taking the absolute value, because the lowest 32-bit integer has no positive
  // counterpart in 32 bits.
  int64_t w = std::llabs(int64_t(item->lWidth)), h = std::llabs(int64_t(item->lHeight));
  // The item's own frame has its origin at 0, so a negative size extends to the left or upwards: a
  // width of -50 gives a box from -50 to 0.
  Box64 I{std::min<int64_t>(item->lWidth, 0), std::min<int64_t>(item->lHeight, 0), std::max<int64_t>(item->lWidth, 0),
          std::max<int64_t>(item->lHeight, 0)};
  // The area as the target holds it (callers pass it limited already).
  Box64 A{std::clamp<int64_t>(area->left, 0, t.width), std::clamp<int64_t>(area->top, 0, t.height),
          std::clamp<int64_t>(area->right, 0, t.width), std::clamp<int64_t>(area->bottom, 0, t.height)};
  uint32_t o = item->dwRotation & 3;
  // The item's rectangle on the target.
  Box64 D;
  // Each rotation measures x and y from another corner of the area: 0 from the top left, 1 from
  // the top right, 2 from the bottom right, 3 from the bottom left. Quarter turns swap width and
  // height. In an area 1000 wide starting at 0, 0, a 100 by 40 item at x 10, y 20 with rotation 1
  // covers 940 to 980 across and 10 to 110 down.
  switch (o) {
    case 0:
      D = {A.left + x, A.top + y, 0, 0};
      D.right = D.left + w;
      D.bottom = D.top + h;
      break;
    case 1:
      D = {A.right - y - h, A.top + x, 0, 0};
      D.right = D.left + h;
      D.bottom = D.top + w;
      break;
    case 2:
      D = {A.right - x - w, A.bottom - y - h, 0, 0};
      D.right = D.left + w;
      D.bottom = D.top + h;
      break;
    default:
      D = {A.left + y, A.bottom - x - w, 0, 0};
      D.right = D.left + h;
      D.bottom = D.top + w;
      break;
  }
  // The visible part in the item frame: I cut by D's overhangs over A.
  int64_t overLeft = positive(A.left - D.left), overRight = positive(D.right - A.right);
  int64_t overTop = positive(A.top - D.top), overBottom = positive(D.bottom - A.bottom);
  Box64 V = I;
  // An overhang on the target cuts the item edge that is turned to that side. With rotation 1 the
  // item's left edge lies at the target's top, so an item standing 10 pixels above the area loses
  // 10 from V.left.
  switch (o) {
    case 0:
      V.left += overLeft;
      V.right -= overRight;
      V.top += overTop;
      V.bottom -= overBottom;
      break;
    case 1:
      V.left += overTop;
      V.right -= overBottom;
      V.top += overRight;
      V.bottom -= overLeft;
      break;
    case 2:
      V.left += overRight;
      V.right -= overLeft;
      V.top += overBottom;
      V.bottom -= overTop;
      break;
    default:
      V.left += overBottom;
      V.right -= overTop;
      V.top += overLeft;
      V.bottom -= overRight;
      break;
  }
  // ... and in the target frame: D within A, within the target.
  Box64 vis{std::max(D.left, A.left), std::max(D.top, A.top), std::min(D.right, A.right), std::min(D.bottom, A.bottom)};
  vis.left = std::clamp<int64_t>(vis.left, 0, t.width);
  vis.right = std::clamp<int64_t>(vis.right, 0, t.width);
  vis.top = std::clamp<int64_t>(vis.top, 0, t.height);
  vis.bottom = std::clamp<int64_t>(vis.bottom, 0, t.height);
  if (vis.empty() || V.empty() || w == 0 || h == 0) return 1;  // nothing shows
  // The visible part was worked out once in each frame, and both must agree in size, with the
  // sides swapped for a quarter turn. The copies below rely on it.
  int64_t vw = o & 1 ? vis.height() : vis.width(), vh = o & 1 ? vis.width() : vis.height();
  if (vw != V.width() || vh != V.height()) return 0;

  // The work image holds the whole item even if only a corner shows, so the renderers need no
  // knowledge of the cut. An item beyond the size limits is refused by make.
  Image24 work;
  if (!work.make(w, h)) return 0;
  int64_t ox = V.left - I.left, oy = V.top - I.top;  // where the visible part lies in the work image
  Image24 capture;
  if (!captureBackground(st.rt, t, vis, capture)) return 0;
  Image24 framed;
  Image24* inFrame = &capture;
  if (o != 0) {
    if (!framed.make(V.width(), V.height())) return 0;
    IC_IMAGE src = capture.image(), dst = framed.image();
    if (st.rt.rotationBySimpleAngle(codeIntoItem(o), &src, &dst, nullptr) != 0) return 0;
    inFrame = &framed;
  }
  // Rows and bytes are held to both images, so the copy stays inside the work image. Work pixels
  // outside the visible part keep their initial background and are not written back.
  for (int row = 0; row < inFrame->height() && oy + row < work.height(); ++row) {
    int64_t bytes = std::min<int64_t>(3 * int64_t(inFrame->width()), 3 * (work.width() - ox));
    if (bytes > 0) std::memcpy(work.line(int(oy + row)) + 3 * ox, inFrame->line(row), size_t(bytes));
  }

  uint32_t parts = partSlots(item);
  if (!paintParts(cx, item, parts, work, tagFrameWidth(item, parts))) return 0;

  Image24 out;
  if (!out.make(vis.width(), vis.height())) return 0;
  if (o == 0) {
    for (int row = 0; row < out.height(); ++row) {
      std::memcpy(out.line(row), work.line(int(oy + row)) + 3 * ox, size_t(3 * out.width()));
    }
  } else {
    IC_IMAGE src = work.area(ox, oy, V.width(), V.height()), dst = out.image();
    if (st.rt.rotationBySimpleAngle(codeOntoTarget(o), &src, &dst, nullptr) != 0) return 0;
  }
  return putBack(st.rt, t, vis, out) ? 1 : 0;
}

// Every area's items, layer by layer, from the highest layer down.
void drawPage(uint8_t toImage, gfx::DeviceContext* dc, uint32_t width, uint32_t height, IC_IMAGE* image,
              IC_PALETTE* palette, II_ANNOINFO* annotation, uint8_t drawTags) {
  Target t = targetOf(toImage, dc, width, height, image, palette);
  if (!annotation || annotation->dwSize < II_ANNOINFO_HEAD) return;
  int64_t W = t.width, H = t.height;
  uint32_t areas = areaSlots(annotation);
  for (uint32_t a = 0; a < areas; ++a) {
    II_ANNOAREA* area = annoAreaOf(&annotation->Area[a]);
    if (!area) continue;
    int64_t left = area->lX, right = int64_t(area->lX) + area->lWidth;
    // Areas of this kind count lY upwards from the target's lower edge: on a target 1000 high, lY
    // 100 and height 200 give a top of 700 and a bottom of 900.
    int64_t top = area->dwAreaKind == II_AREA_FROM_BOTTOM ? H - (int64_t(area->lY) + area->lHeight) : area->lY;
    int64_t bottom = top + area->lHeight;
    RECT r{int32_t(std::clamp<int64_t>(left, 0, W)), int32_t(std::clamp<int64_t>(top, 0, H)),
           int32_t(std::clamp<int64_t>(right, 0, W)), int32_t(std::clamp<int64_t>(bottom, 0, H))};
    uint32_t items = itemSlots(area);
    // The counter is signed so that the loop can pass below 0 and end. Layer 0 has its own pass,
    // which makes one more pass than there are items. Within a pass, later slots paint over
    // earlier ones.
    for (int64_t z = items; z >= 0; --z) {
      for (uint32_t i = 0; i < items; ++i) {
        II_ANNOITEM* item = annoItemOf(&area->Item[i]);
        if (!item) continue;
        // Layers run from the item count (the bottom: the viewer numbers
        // its items 1 = top to count) down to 0; only a layer above the
        // count is out of range and takes part in every pass.
        if (item->dwLayer != z && item->dwLayer <= items) continue;
        if (item->dwItemKind == II_ITEM_TAG && !drawTags) continue;
        // An item that fails, even for want of memory, leaves the others.
        plat::guardedEntry<int32_t>(0, [&] { return drawItem(t, &r, item->lX, item->lY, item); });
      }
    }
  }
}

}  // namespace

}  // namespace adjunct

// Paints one item at the x and y given by the caller; the item's own lX and lY are not read here,
// whereas drawPage passes them in.
NV_ENTRY int32_t AnnotationItemDraw(uint8_t toImage, plat::gfx::DeviceContext* dc, uint32_t width, uint32_t height,
                                    IC_IMAGE* image, IC_PALETTE* palette, const RECT* area, int32_t x, int32_t y,
                                    II_ANNOITEM* item) {
  return plat::guardedEntry<int32_t>(0, [&] {
    return adjunct::drawItem(adjunct::targetOf(toImage, dc, width, height, image, palette), area, x, y, item);
  });
}

// Returns 1 whatever happened, so the result does not tell whether an item was refused or failed.
NV_ENTRY int32_t AnnotationDraw(uint8_t toImage, plat::gfx::DeviceContext* dc, uint32_t width, uint32_t height,
                                IC_IMAGE* image, IC_PALETTE* palette, II_ANNOINFO* annotation, uint8_t drawTags) {
  plat::guardedEntry([&] { adjunct::drawPage(toImage, dc, width, height, image, palette, annotation, drawTags); });
  return 1;
}

// Gives the extents of a line figure around its start and end points, x first, then y. Without a
// figure both are zeroed; with either output missing nothing is written. The result is 1 in each
// case.
NV_ENTRY int32_t AnnotationCalculateDrawSizeOfLineItem(const II_ANNOFIG* figure, int32_t startExtent[2],
                                                       int32_t endExtent[2]) {
  if (!startExtent || !endExtent) return 1;
  if (!figure) {
    startExtent[0] = startExtent[1] = endExtent[0] = endExtent[1] = 0;
    return 1;
  }
  adjunct::LineFields f{figure->lX, figure->lY, figure->lWidth, figure->lHeight, figure->lLineWidth, figure->dwArrow};
  adjunct::lineDrawExtent(f, startExtent, endExtent);
  return 1;
}
