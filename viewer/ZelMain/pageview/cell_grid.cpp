/*
 * Computes the layout of a scrolling grid of cells, the page selections that clicks produce, and
 * the frames drawn around rectangles. The layout and selection functions keep no state: they take
 * the old values and return new ones. Selections are ascending vectors of page numbers, and
 * numbersOf and storeNumbers carry them out of and into the library's index lists.
 */
#include "cell_grid.h"

#include <plat/gfx/dc.h>

#include <algorithm>
#include <cstdint>

namespace zelmain {

GridLayout layOutGrid(int32_t width, int32_t height, int32_t cw, int32_t ch, int32_t count, bool barShown,
                      int32_t barWidth, int32_t oldPosition, int32_t oldFirst) {
  GridLayout g;
  cw = std::max(cw, 1);
  ch = std::max(ch, 1);
  // Adds a shown bar's width back, so the result does not depend on whether the bar is there
  // already and can't flip between two layouts.
  const int32_t w = barShown ? width + barWidth : width;
  g.columns = std::max(1, w / cw);
  g.rows = std::max(1, height / ch);
  if (int64_t(g.columns) * g.rows < count) {
    g.columns = std::max(1, (w - barWidth) / cw);
    g.range = (count + g.columns - 1) / g.columns * ch;
    g.page = height;
    // Keeps the row of the old first cell in view even if the column count changed. With 3
    // columns, 10 cells of height 40 and a window height of 80, the range is 160; first cell 8 and
    // position 90 give 2 * 40 + 10 = 90, cut to 81, so the new first cell is 7.
    const int32_t row = std::max(0, oldFirst - 1) / g.columns;
    g.position = row * ch + std::max(0, oldPosition) % ch;
    if (g.position + height >= g.range) g.position = std::max(0, g.range - height + 1);
    g.bar = true;
    g.first = g.columns * (g.position / ch) + 1;
    return g;
  }
  if (height < ch) {
    g.bar = true;
    g.range = ch;
    g.page = height;
  }
  return g;
}

RECT pictureRect(const RECT& box, int32_t bw, int32_t bh) {
  const int32_t boxW = box.right - box.left, boxH = box.bottom - box.top;
  int32_t w = boxW * 2 / 3, h = boxH;
  if (bw > 0 && bh > 0) {
    // The longer side fills the box: a 300 x 200 bitmap in a 90 x 90 box becomes 90 x 60, placed
    // 15 below the top. The 64-bit product avoids overflow with large bitmaps.
    if (bh < bw) {
      w = boxW;
      h = int32_t(int64_t(bh) * boxH / bw);
    } else {
      w = int32_t(int64_t(bw) * boxW / bh);
      h = boxH;
    }
  }
  const int32_t x = box.left + (boxW - w) / 2, y = box.top + (boxH - h) / 2;
  return RECT{x, y, x + w, y + h};
}

std::vector<int32_t> toggledSelection(const std::vector<int32_t>& s, int32_t page) {
  if (s.empty()) return {page};
  // The last selected page is never deselected.
  if (s.size() == 1) {
    if (s[0] == page) return s;
    return page < s[0] ? std::vector<int32_t>{page, s[0]} : std::vector<int32_t>{s[0], page};
  }
  std::vector<int32_t> r = s;
  // Binary search, so the selection has to be in ascending order; inserting at the found place
  // keeps it so.
  auto at = std::lower_bound(r.begin(), r.end(), page);
  if (at != r.end() && *at == page) {
    r.erase(at);
  } else {
    r.insert(at, page);
  }
  return r;
}

std::vector<int32_t> rangeSelection(const std::vector<int32_t>& s, int32_t page) {
  if (s.empty()) return {page};
  std::vector<int32_t> r;
  // Extends only outwards and keeps gaps: {3, 5} with page 7 gives {3, 5, 6, 7}, with page 1 {1,
  // 2, 3, 5}. A page from 3 to 5 replaces the selection.
  if (page < s.front()) {
    for (int32_t p = page; p < s.front(); ++p) r.push_back(p);
    r.insert(r.end(), s.begin(), s.end());
    return r;
  }
  if (page > s.back()) {
    r = s;
    for (int32_t p = s.back() + 1; p <= page; ++p) r.push_back(p);
    return r;
  }
  return {page};
}

std::vector<int32_t> numbersOf(ZelIdxInfo* list) {
  std::vector<int32_t> out;
  uint32_t n = 0;
  if (!list || ZelILGetIdxItemCount(list, &n)) return out;
  for (uint32_t i = 1; i <= n; ++i) {
    void* item = nullptr;
    if (ZelILGetIdxItem(list, int32_t(i), &item) == 0) out.push_back(int32_t(reinterpret_cast<intptr_t>(item)));
  }
  return out;
}

void storeNumbers(ZelIdxInfo*& list, const std::vector<int32_t>& numbers) {
  if (numbers.empty()) {
    if (list) ZelILDeleteIdxInfo(list);
    list = nullptr;
    return;
  }
  if (!list && ZelILCreateIdxInfo(&list)) {
    list = nullptr;
    return;
  }
  uint32_t n = 0;
  ZelILGetIdxItemCount(list, &n);
  // Later items move up after each deletion, so position 1 is deleted n times.
  for (; n > 0; --n) ZelILDeleteIdxItem(list, 1);
  // A position past the end appends.
  int32_t at = 1;
  for (int32_t v : numbers) ZelILInsertIdxItem(list, at++, reinterpret_cast<void*>(intptr_t(v)));
}

void notXorFrame(plat::gfx::Surface& s, const RECT& r, uint32_t colorRef) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  const plat::gfx::Rgb c = plat::gfx::Rgb::fromColorRef(colorRef);
  auto dot = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= s.width() || y >= s.height()) return;
    const plat::gfx::Rgb d = s.pixel(x, y);
    // Drawing the same frame twice restores the picture: with colour 0, a 255 becomes 0 and then
    // 255 again.
    s.setPixel(x, y, plat::gfx::Rgb{uint8_t(~(c.r ^ d.r)), uint8_t(~(c.g ^ d.g)), uint8_t(~(c.b ^ d.b))});
  };
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
  }
  // Skips the corners, and the tests against the opposite edge cover frames one pixel thick,
  // because a pixel drawn twice would cancel itself out.
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 > r.left) dot(r.right - 1, y);
  }
}

void frameRect(plat::gfx::DeviceContext& dc, const RECT& r, uint32_t colorRef) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  const plat::gfx::Brush b = plat::gfx::Brush::solid(plat::gfx::Rgb::fromColorRef(colorRef));
  dc.fillRect({r.left, r.top, r.right, r.top + 1}, b);
  dc.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, b);
  dc.fillRect({r.left, r.top, r.left + 1, r.bottom}, b);
  dc.fillRect({r.right - 1, r.top, r.right, r.bottom}, b);
}

}  // namespace zelmain
