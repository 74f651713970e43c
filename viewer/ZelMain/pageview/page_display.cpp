/*
 * Turns the visible part of a page into a bitmap and paints it, doing the costly library work only
 * when an input has changed. Setters and view changes mark the display; Paint calls BuildBitmap,
 * which refreshes the page info, works out the visible part, picks one library call by preview,
 * speed and gray mode, and stores the result with a source and a destination rectangle. A bitmap
 * of the whole page survives scrolling, because SetViewRect then only moves those two rectangles.
 * Ownership of the bits varies: those of a direct bitmap belong to the page's file, and
 * bitsInside_ records that for FreeBitmap.
 */
#include "page_display.h"

#include <scribe/records.h>

#include <cstddef>
#include <cstring>

#include "dib_paint.h"
#include "page_library.h"

namespace zelmain {

namespace {

// The whole-page gray reductions of the speed mode by zoom.
constexpr int32_t kGrayZooms[][2] = {{78, 128}, {156, 64}, {312, 32},  {625, 16}, {1250, 8},
                                     {1666, 6}, {2500, 4}, {3333, 3}, {5000, 2}};

// The first value of each tone and colour pair is 100 and the second 0. bw[4] at 50 is the middle,
// which PreviewCall passes on as 50 - 50 = 0.
ZelPreviewInfo constructed() {
  ZelPreviewInfo p{};
  for (int i = 0; i < 10; i += 2) p.tone[i] = 100;
  for (int i = 0; i < 6; i += 2) p.colour[i] = 100;
  p.bw[3] = 100;
  p.bw[4] = 50;
  return p;
}

// Each edge of an image rectangle scaled by the factors.
RECT scaled(const RECT& r, int32_t fx, int32_t fy) {
  return RECT{zoomed(r.left, fx), zoomed(r.top, fy), zoomed(r.right, fx), zoomed(r.bottom, fy)};
}

// The pair is stored in the opposite order to the fraction's fields, hence the swap.
IC_FRACTION fraction(const int32_t* pair) { return IC_FRACTION{pair[1], pair[0]}; }

}  // namespace

// Only exact table zooms match: 2500 gives 4, while 2501 gives 0 and sends BuildBitmap to the
// ordinary gray bitmap.
int32_t grayReduction(int32_t zoom) {
  for (const auto& z : kGrayZooms)
    if (z[0] == zoom) return z[1];
  return 0;
}

ZelPreviewInfo defaultPreview() {
  ZelPreviewInfo p = constructed();
  p.noise = 1;
  return p;
}

CZelPageDisplay::CZelPageDisplay() : preview_(constructed()) {}

CZelPageDisplay::~CZelPageDisplay() { FreeBitmap(); }

// Clearing the pointers and the flag lets this run again, as in the destructor after an earlier
// call, without freeing a block twice.
void CZelPageDisplay::FreeBitmap() {
  if (!bitsInside_) iiGlobalFree(bits_);
  iiGlobalFree(bitmap_);
  bitmap_ = nullptr;
  bits_ = nullptr;
  bitsInside_ = false;
}

int CZelPageDisplay::SetWindow(QWidget* window) {
  window_ = window;
  return 1;
}

// Frees this object's own bitmap and takes none from the other, so two displays never own the same
// blocks. The copy ends unmarked: BuildBitmap does nothing for it until Mark(1) is called,
// directly or through a setter, SetViewRect or Rebuild.
int CZelPageDisplay::CopySettings(const CZelPageDisplay& o) {
  FreeBitmap();
  window_ = o.window_;
  image_ = o.image_;
  page_ = o.page_;
  zoom_ = o.zoom_;
  view_ = o.view_;
  dest_ = o.dest_;
  source_ = o.source_;
  highRes_ = o.highRes_;
  pageHighRes_ = o.pageHighRes_;
  grayLimit_ = o.grayLimit_;
  gray_ = o.gray_;
  speed_ = o.speed_;
  whole_ = o.whole_;
  imageRes_ = o.imageRes_;
  info_ = o.info_;
  preview_ = o.preview_;
  cmm_ = o.cmm_;
  rebuild_ = false;
  infoValid_ = false;
  return 1;
}

// The page starts at minus the view origin: with the view's left at 100, a 1000 pixel wide page at
// zoom 5000 spans -100 to 400. It relies on info_ from the last successful LoadPageInfo.
RECT CZelPageDisplay::PageRect() const {
  const ZoomFactors f = Factors();
  const int32_t left = -view_.left, top = -view_.top;
  return RECT{left, top, clamp32(int64_t(left) + zoomed(info_.width, f.x)),
              clamp32(int64_t(top) + zoomed(info_.height, f.y))};
}

void CZelPageDisplay::ViewOrigin(int32_t& x, int32_t& y) const {
  x = view_.left;
  y = view_.top;
}

// Only a change of the flag, in either direction, drops the cached page info; repeating the
// current value does nothing.
void CZelPageDisplay::Mark(int value) {
  const bool v = value != 0;
  if (v == rebuild_) return;
  rebuild_ = v;
  infoValid_ = false;
}

// Reads into a local record, so a refused call leaves info_ at its earlier values and only resets
// pageHighRes_.
int CZelPageDisplay::LoadPageInfo() {
  if (infoValid_) return 1;
  const PageLibrary& lib = pageLibrary();
  PageInfo i;
  if (lib.pageInfo(image_, page_, highRes_, &i.imgType, &i.width, &i.height, &i.xDpi, &i.yDpi, &i.imageBytes,
                   nullptr) != 0) {
    pageHighRes_ = 0;
    return 0;
  }
  info_ = i;
  ZelPageImg* page = nullptr;
  pageHighRes_ = lib.getPage(image_, page_, &page, nullptr) == 0 && lib.isHighRes(page) ? 1 : 0;
  infoValid_ = true;
  return 1;
}

// Goes from window to image pixels and back: the zoomed page is cut to the view, turned into image
// pixels with a margin, and that image rectangle is zoomed again to give the size and place of the
// bitmap. `any` stays false when nothing is left to show.
CZelPageDisplay::Visible CZelPageDisplay::VisiblePart() const {
  Visible v;
  const ZoomFactors f = Factors();
  // Both factors serve as divisors below, so they are held to 1 or more.
  const int32_t zx = std::max(f.x, 1), zy = std::max(f.y, 1);
  RECT vis = intersect(RECT{0, 0, zoomed(info_.width, f.x), zoomed(info_.height, f.y)}, view_);
  if (emptyRect(vis)) return v;
  // Small factors: the part's image extent a whole number of pixels.
  auto widen = [](int32_t& low, int32_t& high, int32_t z) {
    // Widens the part until w × 100 divides by z, which makes w × 10000 / z whole. At 625 a width
    // of 201 grows to 225, exactly 3600 image pixels. The loop ends at the latest on a multiple of
    // z.
    if (z >= 1000) return;
    int64_t w = int64_t(high) - low;
    while ((w * 100) % z != 0) ++w;
    high = clamp32(low + w);
  };
  widen(vis.left, vis.right, zx);
  widen(vis.top, vis.bottom, zy);
  v.image.left = unzoomed(vis.left, zx);
  v.image.top = unzoomed(vis.top, zy);
  // The division rounds down, so 5 more image pixels keep the far edge covered, up to the page's
  // end: 100 at factor 3333 gives 300, then 305.
  v.image.right = std::min(clamp32(int64_t(unzoomed(vis.right, zx)) + 5), info_.width);
  v.image.bottom = std::min(clamp32(int64_t(unzoomed(vis.bottom, zy)) + 5), info_.height);
  if (emptyRect(v.image)) return v;
  // The size is the difference of the zoomed edges, not the zoomed extent, so it agrees with
  // `dest`. At 5000, edges 1 and 4 land on 1 and 2, a size of 1, where an extent of 3 alone would
  // round to 2.
  v.t = zoomed(v.image.right, f.x) - zoomed(v.image.left, f.x);
  v.u = zoomed(v.image.bottom, f.y) - zoomed(v.image.top, f.y);
  v.dest = sized(zoomed(v.image.left, f.x) - view_.left, zoomed(v.image.top, f.y) - view_.top, v.t, v.u);
  v.any = v.t > 0 && v.u > 0;
  return v;
}

bool CZelPageDisplay::SpeedBlackAndWhite() const {
  return speed_ && info_.imgType == 0 && pageLibrary().tnLoaded();
}

// Returns the library's code, 0 for success; an unknown kind gives -1, which BuildBitmap handles
// like a failed call.
int32_t CZelPageDisplay::PreviewCall(const Visible& v, BITMAPINFOHEADER** info, void** bits) const {
  const PageLibrary& lib = pageLibrary();
  const ZelPreviewInfo& p = preview_;
  switch (p.kind) {
    case 1: {
      const IC_FRACTION l[5] = {fraction(p.tone), fraction(p.tone + 2), fraction(p.tone + 4), fraction(p.tone + 6),
                                fraction(p.tone + 8)};
      return lib.gammaPreview(image_, page_, highRes_, &v.image, v.t, v.u, info, bits, &l[0], &l[1], &l[2], &l[3],
                              &l[4], nullptr);
    }
    case 2: {
      const IC_FRACTION l[3] = {fraction(p.colour), fraction(p.colour + 2), fraction(p.colour + 4)};
      return lib.colourPreview(image_, page_, highRes_, &v.image, v.t, v.u, info, bits, &l[0], &l[1], &l[2], nullptr);
    }
    case 3: return lib.mtfPreview(image_, page_, highRes_, &v.image, v.t, v.u, info, bits, p.edge[0], p.edge[1], nullptr);
    // These two show a black-and-white page in grey as the page itself is
    // shown: in gray mode below the gray-display zoom limit.
    case 4:
      // The noise value is passed reversed: 1 becomes 19.
      return lib.medianPreview(image_, page_, highRes_, &v.image, v.t, v.u, info, bits, 20 - p.noise,
                               GrayApplies() ? 1 : 0, nullptr);
    case 5:
      // The rotation is held in tenths: 15 is passed as 1.5.
      return lib.rotationPreview(image_, page_, highRes_, &v.image, v.t, v.u, info, bits, p.rotation * 0.1,
                                 GrayApplies() ? 1 : 0, nullptr);
    case 6: {
      // The fourth value is always 100; the fifth is the slider's distance from its middle.
      const ZelBWMethodInfo m{uint32_t(p.bw[0]), uint32_t(p.bw[1]), uint32_t(p.bw[2]), 100, p.bw[4] - 50};
      return lib.bwPreview(image_, page_, highRes_, &v.image, v.t, v.u, info, bits, &m, nullptr);
    }
    default: return -1;
  }
}

// The new bitmap is made in locals and replaces the old one only on success. After a failed
// library call the old bitmap stays and the mark remains, so the next paint tries again.
int CZelPageDisplay::BuildBitmap() {
  if (!rebuild_) return 1;
  const PageLibrary& lib = pageLibrary();
  bool whole = false, imageRes = false, inside = false;
  LoadPageInfo();
  const Visible v = VisiblePart();
  if (!v.any) {
    FreeBitmap();
    whole_ = imageRes_ = false;
    return 0;
  }
  const ZoomFactors f = Factors();
  // Stays in image pixels for bitmaps at image resolution; the branches that get a reduced whole
  // page rescale it to that bitmap's pixels.
  RECT source = v.image;
  BITMAPINFOHEADER* info = nullptr;
  void* bits = nullptr;
  int32_t r;
  bool managed = false;  // the colour-managed roads: the direct bitmap and the plain rendering
  if (preview_.kind == 0) {
    if (SpeedBlackAndWhite() && GrayApplies()) {
      if (const int32_t factor = grayReduction(zoom_)) {
        r = lib.grayFromBw(image_, page_, highRes_, &info, &bits, factor);
        // One reduction factor serves both axes, so the source uses the plain zoom on both; the
        // stretch for unequal resolutions comes from the destination.
        source = scaled(v.image, zoom_, zoom_);
        whole = true;
      } else {
        r = lib.bitmap(image_, page_, highRes_, &v.image, v.t, v.u, &info, &bits, 1, nullptr);
      }
    } else if (SpeedBlackAndWhite() && zoom_ < 10000) {
      r = lib.bwReduced(image_, page_, highRes_, zoomed(info_.width, f.x), zoomed(info_.height, f.y), &info, &bits);
      source = scaled(v.image, f.x, f.y);
      whole = true;
    } else if (speed_) {
      r = lib.directBitmap(image_, page_, highRes_, &info, &bits, nullptr);
      // These bits lie in the page's file, so no path below may free them.
      whole = imageRes = inside = managed = true;
    } else {
      r = lib.bitmap(image_, page_, highRes_, &v.image, v.t, v.u, &info, &bits, GrayApplies() ? 1 : 0, nullptr);
      managed = true;
    }
  } else {
    r = PreviewCall(v, &info, &bits);
  }
  if (r != 0 || !info || !bits) {
    if (!inside) iiGlobalFree(bits);
    iiGlobalFree(info);
    return 0;
  }
  // Only type 6 pages on the managed roads are colour transferred. If the transfer fails, the
  // untransformed bitmap is still used; if it succeeds, the new bits are a block of their own, so
  // `inside` is reset.
  if (managed && info_.imgType == 6 && cmm_.enabled) {
    BITMAPINFOHEADER* newInfo = nullptr;
    void* newBits = nullptr;
    if (lib.colourTransfer(&cmm_, info, &newInfo, bits, &newBits, 0) == 0 && newInfo && newBits) {
      if (!inside) iiGlobalFree(bits);
      iiGlobalFree(info);
      info = newInfo;
      bits = newBits;
      inside = false;
    } else {
      iiGlobalFree(newInfo);
      iiGlobalFree(newBits);
    }
  }
  // A part that happens to cover the full page counts as whole too, so later scrolling can reuse
  // it.
  if (!whole && v.t >= zoomed(info_.width, f.x) && v.u >= zoomed(info_.height, f.y)) {
    whole = true;
    source = scaled(v.image, f.x, f.y);
  }
  FreeBitmap();
  bitmap_ = info;
  bits_ = bits;
  bitsInside_ = inside;
  whole_ = whole;
  imageRes_ = imageRes;
  dest_ = v.dest;
  source_ = source;
  rebuild_ = false;
  infoValid_ = false;
  return 1;
}

int CZelPageDisplay::Rebuild() {
  Mark(1);
  return BuildBitmap();
}

// The conditions mirror BuildBitmap's choice, since the source must be in the units of the bitmap
// it made. A direct bitmap is marked for rebuilding instead, as is a bitmap of only a part.
void CZelPageDisplay::SetViewRect(const RECT& rect) {
  if (sameRect(rect, view_)) return;
  view_ = rect;
  if (!whole_) return Mark(1);
  const Visible v = VisiblePart();
  if (!v.any) return;
  const ZoomFactors f = Factors();
  if (speed_) {
    if (SpeedBlackAndWhite() && GrayApplies() && grayReduction(zoom_)) {
      source_ = scaled(v.image, zoom_, zoom_);
    } else if (SpeedBlackAndWhite() && !GrayApplies() && zoom_ < 10000) {
      source_ = scaled(v.image, f.x, f.y);
    } else {
      return Mark(1);
    }
  } else {
    source_ = scaled(v.image, f.x, f.y);
  }
  dest_ = v.dest;
}

int CZelPageDisplay::Paint(const RECT& clip, plat::gfx::Surface& target, RECT* painted) {
  if (painted) *painted = RECT{};
  // The result is not needed: after a failed call an earlier bitmap may remain and is drawn.
  BuildBitmap();
  if (!bitmap_) return 1;
  bool drawn = false;
  if (whole_) {
    if (emptyRect(intersect(PageRect(), clip))) return 1;
    // Source and destination may differ in size here, so the full rectangles are passed and the
    // clip does the cutting.
    drawn = paintDib(target, clip, bitmap_, bits_, source_, dest_);
  } else {
    const RECT part = intersect(dest_, clip);
    if (emptyRect(part)) return 1;
    // A partial bitmap matches dest_ pixel for pixel, so an offset is enough: with dest_ starting
    // at 20 and the part at 50, reading starts at 30.
    const RECT from = offsetRect(part, -dest_.left, -dest_.top);
    drawn = paintDib(target, part, bitmap_, bits_, from, part);
  }
  // The bitmap wrote each pixel of its destination inside the clip and the target.
  if (drawn && painted) *painted = intersect(intersect(dest_, clip), RECT{0, 0, target.width(), target.height()});
  return drawn ? 1 : 0;
}

// Only the fields of the incoming kind are taken over, so changes to another kind's values cause
// no rebuild.
void CZelPageDisplay::SetPreview(const ZelPreviewInfo& p) {
  if (p.kind != preview_.kind) {
    preview_.kind = p.kind;
    Mark(1);
  }
  // The record is packed, so its fields are compared and copied as bytes
  // at their offsets, never through references to them.
  auto take = [this, &p](size_t offset, size_t size) {
    auto* mine = reinterpret_cast<unsigned char*>(&preview_) + offset;
    const auto* theirs = reinterpret_cast<const unsigned char*>(&p) + offset;
    if (std::memcmp(mine, theirs, size) != 0) {
      std::memcpy(mine, theirs, size);
      Mark(1);
    }
  };
#define PREVIEW_FIELD(m) offsetof(ZelPreviewInfo, m), sizeof(ZelPreviewInfo::m)
  switch (p.kind) {
    case 0: {
      // Kind 0 resets the values without marking: they are unused under it, and a change of kind
      // has already marked the display.
      const ZelPreviewInfo d = defaultPreview();
      std::memcpy(preview_.tone, d.tone, sizeof d.tone);
      std::memcpy(preview_.colour, d.colour, sizeof d.colour);
      std::memcpy(preview_.edge, d.edge, sizeof d.edge);
      preview_.noise = d.noise;
      preview_.rotation = d.rotation;
      std::memcpy(preview_.bw, d.bw, sizeof d.bw);
      break;
    }
    case 1: take(PREVIEW_FIELD(tone)); break;
    case 2: take(PREVIEW_FIELD(colour)); break;
    case 3: take(PREVIEW_FIELD(edge)); break;
    case 4: take(PREVIEW_FIELD(noise)); break;
    case 5: take(PREVIEW_FIELD(rotation)); break;
    case 6: take(PREVIEW_FIELD(bw)); break;
    default: break;
  }
#undef PREVIEW_FIELD
}

void CZelPageDisplay::SetImage(ZelImgHandle* image) {
  image_ = image;
  Mark(1);
}

void CZelPageDisplay::SetPage(int32_t page) {
  page_ = page;
  Mark(1);
}

// An equal value returns before Mark, so repeating a setting keeps the bitmap.
#define ZELMAIN_SETTER(Name, member)       \
  void CZelPageDisplay::Name(int32_t v) {  \
    if (member == v) return;               \
    member = v;                            \
    Mark(1);                               \
  }
ZELMAIN_SETTER(SetZoom, zoom_)
ZELMAIN_SETTER(SetHighResolution, highRes_)
ZELMAIN_SETTER(SetSpeedMode, speed_)
ZELMAIN_SETTER(SetGrayMode, gray_)
ZELMAIN_SETTER(SetGrayZoomLimit, grayLimit_)
#undef ZELMAIN_SETTER

void CZelPageDisplay::SetCmm(const ZelCmmInfo& cmm) {
  cmm_ = cmm;
  Mark(1);
}

}  // namespace zelmain
