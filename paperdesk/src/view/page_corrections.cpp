// One page's correction: read with its pixels, corrected through the image
// correction library, given a new thumbnail and written back.  Only one
// page is held at a time: its page information, the new image and the
// thumbnail, each freed before the next page.
#include "page_corrections.h"

#include <paperdesk/app.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/page_buffers.h>
#include <paperdesk/thumbnails.h>
#include <retouch/ic_functions.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "store_app.h"

namespace paperdesk {

namespace {

struct GlobalFree {
  void operator()(void* p) const { iiGlobalFree(p); }
};
// A corrected page image: its own block, or the operation's kept block.
struct ImageFree {
  bool owned = true;
  void operator()(void* p) const {
    if (owned) iiGlobalFree(p);
  }
};
using GlobalImage = std::unique_ptr<II_PGIMGINFO, ImageFree>;

struct PageFree {
  void operator()(II_PGINFO* p) const { FreeOfPageInformation(&p); }
};
using ReadPage = std::unique_ptr<II_PGINFO, PageFree>;

template <RetouchEntry E, class F>
F ic() {
  return theApp().retouch.entry<F>(E);
}
#define IC(name) ic<RetouchEntry::name, decltype(&::name)>()

// A zeroed page image of the geometry with the head of `like` (type,
// depth, palette and flags), in `kept` when given; none when it cannot be
// had.  With `everyPixel` the correction writes every pixel of it, and a
// kept block's pixels are left for it to write.
GlobalImage newPageImage(const II_PGIMGINFO& like, const PageGeometry& g, uint32_t lineBytes, CorrectionBlock* kept,
                         bool everyPixel = false) {
  const uint64_t bytes = uint64_t(lineBytes) * g.height;
  if (bytes == 0 || II_PGIMGINFO_BLOCK(bytes) > UINT32_MAX) return nullptr;
  // The bytes wholly taken by pixels; a line's last, partly used byte is
  // cleared with its padding (all of it at a depth not known here).
  const uint32_t bpp = like.dwBpp;
  const bool known = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24;
  const uint32_t pixelBytes = known ? uint32_t(uint64_t(g.width) * bpp / 8) : 0;
  void* block = !kept        ? iiGlobalAlloc(II_PGIMGINFO_BLOCK(bytes))
                : everyPixel ? kept->forWrittenLines(lineBytes, pixelBytes, g.height)
                             : kept->zeroed(II_PGIMGINFO_BLOCK(bytes));
  GlobalImage image(static_cast<II_PGIMGINFO*>(block), ImageFree{kept == nullptr});
  if (!image) return nullptr;
  II_PGIMGINFO& h = *image;
  h.dwSize = uint32_t(II_PGIMGINFO_BLOCK(bytes));
  h.dwImgType = like.dwImgType;
  h.dwBpp = like.dwBpp;
  h.dwXRes = g.xRes;
  h.dwYRes = g.yRes;
  h.dwNumHPxl = g.width;
  h.dwNumVPxl = g.height;
  h.wNumColors = like.wNumColors;
  std::memcpy(h.byPalette, like.byPalette, sizeof h.byPalette);
  h.dwChannelOrder = like.dwChannelOrder;
  h.dwBottomUp = like.dwBottomUp;
  h.dwImgSize = uint32_t(bytes);
  h.dwLineBytes = lineBytes;
  h.dwNumLines = g.height;
  return image;
}

PageGeometry sameGeometry(const II_PGIMGINFO& page) { return {page.dwNumHPxl, page.dwNumVPxl, page.dwXRes, page.dwYRes}; }

// Writes the corrected image back as the read page: a new thumbnail of it
// (no annotations drawn), the read page's annotation list.  `image` stays
// the caller's.
bool rebuildPage(CFdrDocCtrl& tile, II_PGINFO& read, II_PGIMGINFO* image) {
  II_TMBINFO* thumbnail = nullptr;
  if (!CreateThumbnailImage(*image, &thumbnail, nullptr, 0) || !thumbnail) return false;
  II_PGINFO* written = newPageInformation(read.dwPgNo);
  if (!written) {
    iiGlobalFree(thumbnail);
    return false;
  }
  written->PgImg.dwKind = II_MEMBLK_GLOBAL;
  written->PgImg.hGlobal = written->PgImg.lpData = image;
  written->Anno = read.Anno;  // a copy of the descriptor: the list stays the read page's
  written->Tmb.dwKind = II_MEMBLK_GLOBAL;
  written->Tmb.hGlobal = written->Tmb.lpData = thumbnail;
  const bool ok = tile.UpdatePage(written, true) != 0;
  // Only the thumbnail is this record's own: the image and the list are
  // freed by their owners, once.
  II_MEMBLK none{};
  none.dwSize = II_MEMBLK_SIZE;
  written->PgImg = written->Anno = none;
  FreeOfPageInformation(&written);
  return ok;
}

bool rotate(CFdrDocCtrl& tile, II_PGINFO& read, II_PGIMGINFO& page, uint32_t code, CorrectionBlock* kept) {
  if (!validRotation(code)) return false;
  const PageGeometry g = turnedGeometry(code, page);
  // The turn moves every pixel of the page into the turned one.
  GlobalImage turned = newPageImage(page, g, IC(icCalculateBytesOf1Line)(page.dwImgType, g.width), kept, true);
  if (!turned) return false;
  IC_IMAGE source = icImageOf(page), destination = icImageOf(*turned);
  if (IC(icRotationBySimpleAngle)(code, &source, &destination, nullptr) != IC_OK) return false;
  if (auto* list = static_cast<II_ANNOINFO*>(GetMemoryBlockPointer(&read.Anno))) {
    const auto [w, h] = annotationPageSize(g);
    if (!RotateAnnotation(code, list, w, h)) return false;
  }
  return rebuildPage(tile, read, turned.get());
}

// The work buffers the slant detection asks for, by its code.
bool detectSlant(II_PGIMGINFO& page, double& angle) {
  angle = 0;
  IC_IMAGE source = icImageOf(page);
  IC_PALETTE palette{};
  palette.wImgType = uint16_t(page.dwImgType);
  palette.wColors = std::min<uint16_t>(page.wNumColors, 256);
  std::memcpy(palette.aEntry, page.byPalette, sizeof palette.aEntry);
  IC_IMAGE work[3]{};
  for (IC_IMAGE& w : work) {
    w.wImgType = source.wImgType;
    w.wBGROrder = source.wBGROrder;
    w.wBottomUp = source.wBottomUp;
  }
  const uint8_t code = IC(icCalculateMemorySizeForDetectionSlantAngle)(&source, &work[0], &work[1], &work[2]);
  // 0 none, 1 to 3 one buffer, 4 the first two, 5 the first and third, 6
  // the last two, 7 all three; any other answer: no detection.
  static constexpr uint8_t kNamed[8] = {0, 1, 2, 4, 3, 5, 6, 7};
  if (code > 7) return false;
  std::unique_ptr<void, GlobalFree> buffers[3];
  for (int i = 0; i < 3; ++i) {
    if (!(kNamed[code] & (1u << i))) continue;
    const uint64_t bytes = uint64_t(work[i].dwBytesPerLine) * work[i].dwLines;
    if (bytes == 0 || bytes > UINT32_MAX) return false;
    buffers[i].reset(iiGlobalAlloc(bytes));
    if (!buffers[i]) return false;
    work[i].lpBits = static_cast<uint8_t*>(buffers[i].get());
  }
  if (IC(icDetectionSlantAngle)(&angle, &source, &palette, &work[0], &work[1], &work[2], nullptr) != IC_OK) angle = 0;
  return true;
}

bool straighten(CFdrDocCtrl& tile, II_PGINFO& read, II_PGIMGINFO& page, CorrectionBlock* kept) {
  double angle = 0;
  if (!detectSlant(page, angle) || angle == 0.0) return false;
  GlobalImage straight = newPageImage(page, sameGeometry(page), page.dwLineBytes, kept);
  if (!straight) return false;
  std::memset(iiPageBits(straight.get()), backgroundFillByte(page), straight->dwImgSize);
  IC_IMAGE source = icImageOf(page), destination = icImageOf(*straight);
  if (IC(icRotationBySpecificationAngle)(angle, &source, &destination, nullptr) != IC_OK) return false;
  return rebuildPage(tile, read, straight.get());
}

bool filter(CFdrDocCtrl& tile, II_PGINFO& read, II_PGIMGINFO& page, Correction c, CorrectionBlock* kept) {
  GlobalImage filtered = newPageImage(page, sameGeometry(page), page.dwLineBytes, kept);
  if (!filtered) return false;
  IC_IMAGE source = icImageOf(page), destination = icImageOf(*filtered);
  uint8_t rc = IC_REFUSED;
  if (c == Correction::EdgeEnhancement) {
    const IC_MTFPARAM gains{0, 7.0, 7.0, 7.0, 7.0};
    rc = IC(icMTFCorrection)(&gains, &source, &destination, nullptr);
  } else {
    rc = IC(icMedianFiltering)(3, &source, &destination, nullptr);
  }
  return rc == IC_OK && rebuildPage(tile, read, filtered.get());
}

// The read image itself is inverted and written back; it stays the read
// page's, freed with it.
bool invert(CFdrDocCtrl& tile, II_PGINFO& read, II_PGIMGINFO& page) {
  const IC_FRACTION none{0, 30};
  const int32_t on[2] = {1, 0};
  uint8_t table[256];
  if (IC(icCreateGammaCorrectionTable)(&none, &none, &none, &none, &none, on, table) != IC_OK) return false;
  IC_IMAGE area = icImageOf(page);
  if (IC(icGammaCorrection)(table, &area, nullptr) != IC_OK) return false;
  return rebuildPage(tile, read, &page);
}

}  // namespace

CorrectionBlock::~CorrectionBlock() { iiGlobalFree(block_); }

// A new zeroed block when the kept one is too small; false when it cannot
// be had.
bool CorrectionBlock::grow(uint64_t bytes) {
  if (bytes <= bytes_) return true;
  iiGlobalFree(block_);
  bytes_ = used_ = 0;
  block_ = iiGlobalAlloc(bytes);  // zeroed already
  if (block_) bytes_ = bytes;
  return block_ != nullptr;
}

// Only what an earlier page may have written is cleared: the rest of the
// block is still as it was allocated.  A reader of the block's whole size
// sees zeros past the page, as in a new block.
void* CorrectionBlock::zeroed(uint64_t bytes) {
  if (!grow(bytes)) return nullptr;
  std::memset(block_, 0, used_);
  used_ = bytes;
  return block_;
}

void* CorrectionBlock::forWrittenLines(uint32_t lineBytes, uint32_t pixelBytes, uint32_t lines) {
  const uint64_t image = uint64_t(lineBytes) * lines, bytes = II_PGIMGINFO_BLOCK(image);
  if (pixelBytes > lineBytes) pixelBytes = lineBytes;
  const uint64_t dirty = used_;
  if (!grow(bytes)) return nullptr;
  if (dirty > 0) {
    auto* b = static_cast<uint8_t*>(block_);
    std::memset(b, 0, II_PGIMGINFO_BITS);
    if (pixelBytes < lineBytes) {
      uint8_t* line = b + II_PGIMGINFO_BITS;
      for (uint32_t k = 0; k < lines; ++k, line += lineBytes) std::memset(line + pixelBytes, 0, lineBytes - pixelBytes);
    }
    const uint64_t end = II_PGIMGINFO_BITS + image;
    if (dirty > end) std::memset(b + end, 0, dirty - end);
  }
  used_ = bytes;  // past it all is zero again
  return block_;
}

bool correctsImageType(Correction c, uint32_t t) {
  switch (c) {
    case Correction::Rotation:
    case Correction::Slant: return t <= IC_RGB16M;
    case Correction::EdgeEnhancement: return t == IC_GRAY256 || t == IC_RGB16M;
    case Correction::NoiseElimination: return t == IC_BW || t == IC_GRAY256 || t == IC_RGB8 || t == IC_RGB16M;
    case Correction::Inversion: return t == IC_BW || t == IC_GRAY256 || t == IC_RGB16M;
  }
  return false;
}

PageGeometry turnedGeometry(uint32_t code, const II_PGIMGINFO& page) {
  const PageGeometry same = sameGeometry(page);
  if (code == 2) return same;
  return {same.height, same.width, same.yRes, same.xRes};
}

std::pair<int32_t, int32_t> annotationPageSize(const PageGeometry& g) {
  const auto rounded = [](double v) { return int32_t(v + 0.5); };
  if (g.xRes == 0 || g.yRes == 0) return {int32_t(g.width), int32_t(g.height)};
  if (g.xRes > g.yRes) return {int32_t(g.width), rounded(double(g.height) * g.xRes / g.yRes)};
  return {rounded(double(g.width) * g.yRes / g.xRes), int32_t(g.height)};
}

uint8_t backgroundFillByte(const II_PGIMGINFO& page) {
  uint8_t fill = 0xFF;
  const uint32_t entries = std::min<uint32_t>(page.wNumColors, 256);
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* e = page.byPalette + 3 * i;
    if (e[0] != 255 || e[1] != 255 || e[2] != 255) continue;
    if (page.dwBpp == 1) {
      if (i == 0) fill = 0x00;
    } else if (page.dwBpp == 4) {
      fill = uint8_t(i * 0x11);
    } else {
      fill = uint8_t(i);
    }
  }
  return fill;
}

IC_IMAGE icImageOf(II_PGIMGINFO& page) {
  IC_IMAGE a{};
  a.wImgType = uint16_t(page.dwImgType);
  a.wBGROrder = int16_t(page.dwChannelOrder & 0xFFFF);
  a.wBottomUp = int16_t(page.dwBottomUp & 0xFFFF);
  a.dwWidth = page.dwNumHPxl;
  a.dwHeight = page.dwNumVPxl;
  a.lpBits = iiPageBits(&page);
  a.dwBytesPerLine = page.dwLineBytes;
  a.dwLines = page.dwNumLines;
  return a;
}

bool correctPage(CFdrDocCtrl& tile, uint32_t number, Correction c, uint32_t code, CorrectionBlock* kept) {
  if (!theApp().retouch.module) return false;
  II_PGINFO* got = nullptr;
  if (!tile.GetPageInformation(&got, number, false, true) || !got) return false;
  ReadPage read(got);
  if (!checkPageInformation(read.get())) return false;
  auto* page = static_cast<II_PGIMGINFO*>(GetMemoryBlockPointer(&read->PgImg));
  if (!page || !correctsImageType(c, page->dwImgType)) return false;
  switch (c) {
    case Correction::Rotation: return rotate(tile, *read, *page, code, kept);
    case Correction::Slant: return straighten(tile, *read, *page, kept);
    case Correction::EdgeEnhancement:
    case Correction::NoiseElimination: return filter(tile, *read, *page, c, kept);
    case Correction::Inversion: return invert(tile, *read, *page);
  }
  return false;
}

}  // namespace paperdesk
