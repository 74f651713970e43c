#include "builders.h"

#include <cstring>

namespace adjtest {

II_MEMBLK block(uint64_t size) {
  II_MEMBLK b{};
  b.dwSize = II_MEMBLK_SIZE;
  b.dwKind = II_MEMBLK_GLOBAL;
  fioAllocMemBlk(&b, uint32_t(size));
  *static_cast<uint32_t*>(b.lpData) = uint32_t(size);
  return b;
}

void release(II_MEMBLK& b) {
  auto* head = static_cast<uint32_t*>(fioGetMemBlkData(&b));
  if (!head) return;
  fioFreeAnnoInfo(&b, 0);
}

void releaseItem(II_MEMBLK& b) {
  auto* it = static_cast<II_ANNOITEM*>(fioGetMemBlkData(&b));
  if (!it) return;
  for (uint32_t i = 0; i < it->dwNumParts; ++i) fioFreeMemBlk(&it->Part[i]);
  fioFreeMemBlk(&b);
}

II_MEMBLK figure(int32_t x, int32_t y, int32_t w, int32_t h, int32_t lineWidth, int32_t style, const uint8_t line[3],
                 uint32_t flags, const uint8_t fill[3]) {
  II_MEMBLK b = block(II_ANNOFIG_SIZE);
  auto* f = at<II_ANNOFIG>(b);
  f->dwPartKind = II_PART_FIGURE;
  f->lX = x;
  f->lY = y;
  f->lWidth = w;
  f->lHeight = h;
  f->lLineWidth = lineWidth;
  f->lStyle = style;
  std::memcpy(f->byLineColor, line, 3);
  f->dwArrow = flags;
  std::memcpy(f->byFillColor, fill, 3);
  return b;
}

II_MEMBLK text(const std::string& s, uint32_t placement, int32_t x, int32_t y, int32_t w, int32_t h, int32_t lfHeight,
               const uint8_t colour[3], const char* face) {
  II_MEMBLK b = block(II_ANNOTEXT_SIZE(s.size()));
  auto* t = at<II_ANNOTEXT>(b);
  t->dwPartKind = placement;
  t->lX = x;
  t->lY = y;
  t->lWidth = w;
  t->lHeight = h;
  t->lfHeight = lfHeight;
  t->lfWeight = 400;
  std::strncpy(t->szFaceName, face, sizeof t->szFaceName - 1);
  std::memcpy(t->byTextColor, colour, 3);
  t->dwTextLen = uint32_t(s.size());
  std::memcpy(t->szText, s.c_str(), s.size() + 1);
  return b;
}

II_MEMBLK stamp(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<uint8_t>& bgr, int bmpW, int bmpH,
                const uint8_t trans[3], uint8_t tolerance) {
  uint32_t stride = uint32_t((bmpW * 3 + 3) / 4 * 4);
  II_MEMBLK b = block(II_ANNOSTAMP_SIZE(uint64_t(stride) * bmpH));
  auto* s = at<II_ANNOSTAMP>(b);
  s->dwPartKind = II_PART_STAMP;
  s->lX = x;
  s->lY = y;
  s->lWidth = w;
  s->lHeight = h;
  std::memcpy(s->byTransColor, trans, 3);
  s->dwTransFlag = tolerance;
  s->dwImgType = 6;
  s->dwBpp = 24;
  s->dwNumHPxl = uint32_t(bmpW);
  s->dwNumVPxl = uint32_t(bmpH);
  s->dwChannelOrder = 1;
  s->dwBottomUp = 1;
  s->dwLineBytes = stride;
  s->dwNumLines = uint32_t(bmpH);
  s->dwImgSize = stride * uint32_t(bmpH);
  for (int row = 0; row < bmpH; ++row) {
    // Row 0 of the picture is the last line of the bottom-up bitmap.
    std::memcpy(s->byBits + size_t(bmpH - 1 - row) * stride, bgr.data() + size_t(row) * 3 * size_t(bmpW),
                size_t(3 * bmpW));
  }
  return b;
}

II_MEMBLK item(uint32_t kind, uint32_t layer, uint32_t rotation, int32_t x, int32_t y, int32_t w, int32_t h,
               std::vector<II_MEMBLK> parts) {
  II_MEMBLK b = block(II_ANNOITEM_SIZE(parts.size()));
  auto* it = at<II_ANNOITEM>(b);
  it->dwLayer = layer;
  it->dwItemKind = kind;
  it->dwRotation = rotation;
  it->lX = x;
  it->lY = y;
  it->lWidth = w;
  it->lHeight = h;
  it->dwNumParts = uint32_t(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) it->Part[i] = parts[i];
  return b;
}

II_MEMBLK area(uint32_t kind, int32_t x, int32_t y, int32_t w, int32_t h, std::vector<II_MEMBLK> items) {
  II_MEMBLK b = block(II_ANNOAREA_SIZE(items.size()));
  auto* a = at<II_ANNOAREA>(b);
  a->dwAreaKind = kind;
  a->lX = x;
  a->lY = y;
  a->lWidth = w;
  a->lHeight = h;
  a->dwNumItems = uint32_t(items.size());
  for (size_t i = 0; i < items.size(); ++i) a->Item[i] = items[i];
  return b;
}

II_MEMBLK info(std::vector<II_MEMBLK> areas) {
  II_MEMBLK b = block(II_ANNOINFO_SIZE(areas.size()));
  auto* in = at<II_ANNOINFO>(b);
  in->dwNumAreas = uint32_t(areas.size());
  for (size_t i = 0; i < areas.size(); ++i) in->Area[i] = areas[i];
  return b;
}

}  // namespace adjtest
