// Line copies and thumbnails shared by the format back-ends.
#include "lines.h"

#include <scribe/memblk.h>

#include <algorithm>
#include <cstring>

namespace scribe {

void copyLines(const LineSide& from, uint32_t fromFirst, const LineSide& to, uint32_t toFirst, uint32_t count,
               bool swap) {
  uint32_t n = std::min(from.lineBytes, to.lineBytes);
  auto row = [](const LineSide& s, uint64_t k) -> uint8_t* {
    if (k >= s.lines) return nullptr;
    uint64_t r = s.bottomUp ? s.lines - 1 - k : k;
    uint64_t at = r * s.lineBytes;
    if (at > s.capacity || s.capacity - at < s.lineBytes) return nullptr;
    return s.bits + at;
  };
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* src = row(from, uint64_t(fromFirst) + i);
    uint8_t* dst = row(to, uint64_t(toFirst) + i);
    if (!src || !dst) continue;
    if (!swap) {
      std::memmove(dst, src, n);
      continue;
    }
    uint32_t whole = n / 3 * 3;
    for (uint32_t p = 0; p < whole; p += 3) {
      uint8_t a = src[p], g = src[p + 1], c = src[p + 2];
      dst[p] = c;
      dst[p + 1] = g;
      dst[p + 2] = a;
    }
    std::memmove(dst + whole, src + whole, n - whole);
  }
}

void copyPageHeadFields(II_PGIMGINFO& to, const II_PGIMGINFO& from) {
  to.dwImgType = from.dwImgType;
  to.dwBpp = from.dwBpp;
  to.dwXRes = from.dwXRes;
  to.dwYRes = from.dwYRes;
  to.dwNumHPxl = from.dwNumHPxl;
  to.dwNumVPxl = from.dwNumVPxl;
  to.wNumColors = from.wNumColors > 256 ? 256 : from.wNumColors;
  std::memset(to.byPalette, 0, sizeof to.byPalette);
  std::memcpy(to.byPalette, from.byPalette, 3u * to.wNumColors);
}

uint64_t unpaddedLineBytes(uint32_t bpp, uint32_t width) {
  switch (bpp) {
    case 1: return (uint64_t(width) + 7) / 8;
    case 4: return (uint64_t(width) + 1) / 2;
    case 8: return width;
    default: return 3 * uint64_t(width);
  }
}

uint32_t bppOfType(uint32_t type) {
  if (type == 0) return 1;
  if (type == 2 || type == 5) return 8;
  if (type == 6) return 24;
  return 4;
}

II_PGIMGINFO* callerPageImage(ScribeAccessParam& p, LineSide& side) {
  auto* img = static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&p.PgImg));
  uint64_t cap = fioMemBlkCapacity(&p.PgImg);
  if (!img || cap < II_PGIMGINFO_BITS) return nullptr;
  side = {img->byBits, cap - II_PGIMGINFO_BITS, img->dwLineBytes, img->dwNumLines, img->dwBottomUp != 0};
  return img;
}

II_PGIMGINFO plainPageHeader(uint32_t type, uint32_t width, uint32_t height, uint32_t xRes, uint32_t yRes) {
  II_PGIMGINFO p{};
  p.dwSize = II_PGIMGINFO_SIZE;
  p.dwImgType = type;
  p.dwBpp = bppOfType(type);
  p.dwXRes = xRes;
  p.dwYRes = yRes;
  p.dwNumHPxl = width;
  p.dwNumVPxl = height;
  p.dwLineBytes = uint32_t(unpaddedLineBytes(p.dwBpp, width));
  p.dwNumLines = height;
  p.dwImgSize = p.dwLineBytes * height;
  p.dwChannelOrder = 1;
  return p;
}

namespace {

uint32_t fitDimension(uint32_t side, uint32_t box, uint32_t other) {
  double v = double(side) * (double(box) / double(other)) + 0.5;
  if (!(v >= 1)) return 1;
  return v >= 4294967295.0 ? UINT32_MAX : uint32_t(v);
}

uint64_t lineOf(const ScribeBindings& b, uint32_t type, uint32_t width) {
  if (b.icCalculateBytesOf1Line) return b.icCalculateBytesOf1Line(uint16_t(type), width);
  return unpaddedLineBytes(bppOfType(type), width);
}

// A stored thumbnail of grey levels or full colour that already has the
// asked size and channel order: the weighted conversion would give every
// pixel as it is, so its lines are copied (the padding at each line's end
// left as the conversion leaves it).  False when the copy does not apply.
bool copySameSizeThumbnail(const II_TMBINFO& s, const uint8_t* bits, const II_TMBINFO& want, uint32_t w, uint32_t h,
                           II_TMBINFO& t) {
  const uint32_t bytesPerPixel = s.dwImgType == 2 ? 1 : s.dwImgType == 6 ? 3 : 0;
  if (bytesPerPixel == 0 || w != s.dwNumHPxl || h != s.dwNumVPxl) return false;
  if (s.dwImgType == 6 && (s.dwChannelOrder != 0) != (want.dwChannelOrder != 0)) return false;
  const uint64_t used = uint64_t(w) * bytesPerPixel;
  for (uint32_t r = 0; r < h; ++r) {
    const uint64_t from = uint64_t(s.dwBottomUp ? s.dwNumLines - 1 - r : r) * s.dwLineBytes;
    const uint64_t to = uint64_t(t.dwBottomUp ? h - 1 - r : r) * t.dwLineBytes;
    std::memcpy(t.byBits + to, bits + from, used);
  }
  return true;
}

}  // namespace

bool fitStoredThumbnail(const ScribeBindings& b, const uint8_t* stored, uint64_t size, II_MEMBLK& out) {
  if (!b.icResolutionConvert || size < II_TMBINFO_SIZE) return false;
  II_TMBINFO s;
  std::memcpy(&s, stored, II_TMBINFO_SIZE);
  uint64_t bits = size - (II_TMBINFO_SIZE - 3);  // the lines start at 813
  if (s.dwNumHPxl == 0 || s.dwNumVPxl == 0 || s.dwImgSize == 0 || s.dwImgSize > bits) return false;
  if (uint64_t(s.dwLineBytes) * s.dwNumLines > s.dwImgSize) return false;
  if (s.dwLineBytes < lineOf(b, s.dwImgType, s.dwNumHPxl) || s.dwNumLines < s.dwNumVPxl) return false;
  auto* req = static_cast<II_TMBINFO*>(fioGetMemBlkData(&out));
  if (!req || fioMemBlkCapacity(&out) < II_TMBINFO_SIZE) return false;
  II_TMBINFO want = *req;
  if (want.dwNumHPxl == 0 || want.dwNumVPxl == 0) return false;
  uint32_t w, h;
  if (s.dwNumVPxl < s.dwNumHPxl) {
    w = want.dwNumHPxl;
    h = fitDimension(s.dwNumVPxl, want.dwNumHPxl, s.dwNumHPxl);
  } else {
    h = want.dwNumVPxl;
    w = fitDimension(s.dwNumHPxl, want.dwNumVPxl, s.dwNumVPxl);
  }
  uint64_t line = (lineOf(b, s.dwImgType, w) + 3) & ~uint64_t(3);
  uint64_t total = line * h + 815;
  if (line == 0 || total > UINT32_MAX) return false;
  auto* t = static_cast<II_TMBINFO*>(fioAllocMemBlk(&out, uint32_t(total)));
  if (!t) return false;
  t->dwSize = uint32_t(total);
  t->dwImgType = s.dwImgType;
  t->dwBpp = s.dwBpp;
  t->wNumColors = s.wNumColors;
  std::memcpy(t->byPalette, s.byPalette, sizeof t->byPalette);
  t->dwNumHPxl = w;
  t->dwNumVPxl = h;
  t->dwChannelOrder = want.dwChannelOrder;
  t->dwBottomUp = want.dwBottomUp;
  t->dwImgSize = uint32_t(line * h);
  t->dwLineBytes = uint32_t(line);
  t->dwNumLines = h;
  if (copySameSizeThumbnail(s, stored + 813, want, w, h, *t)) return true;
  IC_MEMINFO src{
      uint16_t(s.dwImgType), int16_t(s.dwChannelOrder),          int16_t(s.dwBottomUp), 0,           0, s.dwNumHPxl,
      s.dwNumVPxl,           const_cast<uint8_t*>(stored) + 813, s.dwLineBytes,         s.dwNumLines};
  IC_MEMINFO dst{uint16_t(s.dwImgType),
                 int16_t(want.dwChannelOrder),
                 int16_t(want.dwBottomUp),
                 0,
                 0,
                 w,
                 h,
                 t->byBits,
                 uint32_t(line),
                 h};
  return !(b.icResolutionConvert(1, &src, &dst, nullptr) & 0x80u);
}

void* makePageThumbnail(const ScribeBindings& b, const II_PGIMGINFO& page, const uint8_t* bits, uint64_t bitsSize,
                        const II_TMBINFO& request) {
  if (!b.icCalculateThumbnailMemorySize || !b.icCreateThubmnailImage) return nullptr;
  if (page.dwNumHPxl == 0 || page.dwNumVPxl == 0 || request.dwNumHPxl == 0 || request.dwNumVPxl == 0) return nullptr;
  if (uint64_t(page.dwLineBytes) * page.dwNumLines > bitsSize) return nullptr;
  double x = page.dwXRes ? page.dwXRes : 72, y = page.dwYRes ? page.dwYRes : 72;
  double w = page.dwNumHPxl, h = page.dwNumVPxl;
  if (x >= y) h = double(uint64_t(h * x / y + 0.5));
  else w = double(uint64_t(w * y / x + 0.5));
  uint32_t tw, th;
  auto fit = [](double side, double box, double other) {
    double v = side * (box / other) + 0.5;
    return v < 1 ? 1u : v >= 4294967295.0 ? UINT32_MAX : uint32_t(v);
  };
  if (w > h) {
    tw = request.dwNumHPxl;
    th = fit(h, request.dwNumHPxl, w);
  } else {
    th = request.dwNumVPxl;
    tw = fit(w, request.dwNumVPxl, h);
  }
  IC_MEMINFO src{uint16_t(page.dwImgType),
                 int16_t(page.dwChannelOrder),
                 int16_t(page.dwBottomUp),
                 0,
                 0,
                 page.dwNumHPxl,
                 page.dwNumVPxl,
                 const_cast<uint8_t*>(bits),
                 page.dwLineBytes,
                 page.dwNumLines};
  IC_MEMINFO dst{uint16_t(request.dwImgType),
                 int16_t(request.dwChannelOrder),
                 int16_t(request.dwBottomUp),
                 0,
                 0,
                 tw,
                 th,
                 nullptr,
                 0,
                 0};
  IC_MEMINFO work1 = src, work2 = src;
  work1.lpBits = work2.lpBits = nullptr;
  uint8_t need = b.icCalculateThumbnailMemorySize(&src, &dst, &work1, &work2);
  if (need & 0x80u) return nullptr;
  void* w1 = nullptr;
  void* w2 = nullptr;
  auto workBuffer = [](IC_MEMINFO& m, void*& keep) {
    uint64_t n = uint64_t(m.dwBytesPerLine) * m.dwLines;
    if (n > UINT32_MAX) return false;
    keep = iiGlobalAlloc(n);
    m.lpBits = static_cast<uint8_t*>(keep);
    return keep != nullptr;
  };
  void* out = nullptr;
  bool ok = (!(need & 1) || workBuffer(work1, w1)) && (!(need & 2) || workBuffer(work2, w2));
  uint64_t bytes = uint64_t(dst.dwBytesPerLine) * dst.dwLines;
  if (ok && bytes + II_TMBINFO_SIZE <= UINT32_MAX) out = iiGlobalAlloc(bytes + 815);
  if (out) {
    auto* t = static_cast<II_TMBINFO*>(out);
    t->dwSize = uint32_t(bytes + 815);
    t->dwImgType = dst.wImgType;
    t->dwBpp = bppOfType(dst.wImgType);
    t->dwNumHPxl = tw;
    t->dwNumVPxl = th;
    if (dst.wImgType == page.dwImgType) {
      t->wNumColors = page.wNumColors;
      std::memcpy(t->byPalette, page.byPalette, sizeof t->byPalette);
    } else if (b.icGetColorPalette) {
      IC_PALETTE pal{};
      pal.wImgType = dst.wImgType;
      b.icGetColorPalette(&pal);
      t->wNumColors = std::min<uint16_t>(pal.wColors, 256);
      std::memcpy(t->byPalette, pal.aEntry, 3u * t->wNumColors);
    }
    t->dwChannelOrder = uint32_t(dst.wBGROrder);
    t->dwBottomUp = uint32_t(dst.wBottomUp);
    t->dwImgSize = uint32_t(bytes);
    t->dwLineBytes = dst.dwBytesPerLine;
    t->dwNumLines = dst.dwLines;
    dst.lpBits = t->byBits;
    if (b.icCreateThubmnailImage(&src, &dst, &work1, &work2, nullptr) & 0x80u) {
      iiGlobalFree(out);
      out = nullptr;
    }
  }
  iiGlobalFree(w1);
  iiGlobalFree(w2);
  return out;
}

bool deliverThumbnail(const void* thumbnail, II_MEMBLK& out) {
  const auto* t = static_cast<const II_TMBINFO*>(thumbnail);
  auto* req = static_cast<II_TMBINFO*>(fioGetMemBlkData(&out));
  if (!t || !req || fioMemBlkCapacity(&out) < II_TMBINFO_SIZE || t->dwImgType != req->dwImgType) return false;
  II_TMBINFO want = *req;
  uint64_t total = uint64_t(want.dwLineBytes) * want.dwNumLines + 815;
  if (total > UINT32_MAX) return false;
  auto* d = static_cast<II_TMBINFO*>(fioAllocMemBlk(&out, uint32_t(total)));
  if (!d) return false;
  std::memcpy(d, &want, II_TMBINFO_SIZE - 4);
  d->dwSize = uint32_t(total);
  d->dwImgSize = want.dwLineBytes * want.dwNumLines;
  d->wNumColors = t->wNumColors;
  std::memcpy(d->byPalette, t->byPalette, sizeof d->byPalette);
  LineSide from{const_cast<uint8_t*>(t->byBits), t->dwImgSize, t->dwLineBytes, t->dwNumLines, t->dwBottomUp != 0};
  LineSide to{d->byBits, d->dwImgSize, want.dwLineBytes, want.dwNumLines, want.dwBottomUp != 0};
  copyLines(from, 0, to, 0, std::min(t->dwNumLines, want.dwNumLines),
            want.dwImgType == 6 && t->dwChannelOrder != want.dwChannelOrder);
  return true;
}

}  // namespace scribe
