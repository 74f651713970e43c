// CFdrDocCtrl: painting the tile.  The name band at the top, the thumbnail
// box below it with its back sheets for documents of several pages, the
// attached files' icons, and the marks: a highlighted border when the
// tile is selected, temporarily selected or stacked, an inverted image
// when stacked, a hatch when cut, diagonal lines across the whole tile
// while the document is open.  A document without a usable thumbnail
// shows the missing-document text in its box.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/name_text.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/gfx.h>
#include <plat/ui/icons.h>
#include <plat/ui/metrics.h>
#include <plat/ui/surface_view.h>

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstring>
#include <scribe/records.h>

#include "store_app.h"
#include "tile_geometry.h"
#include "tile_paint.h"
#include "window_layout.h"

namespace paperdesk {

namespace gfx = plat::gfx;

namespace tile {

// The box is the thumbnail with a 1-pixel border on each side (2), and 4 more when back sheets
// stick out to the right and below. It is centred across the frame, 1 pixel under the band. With a
// frame from 2 to 202, a 120 x 90 thumbnail and three pages, it is 126 x 96 and its left edge is 2
// + (200 - 126) / 2 = 39.
TileRect thumbnailBox(const TileRect& frame, int bandHeight, uint32_t thumbWidth, uint32_t thumbHeight,
                      uint32_t pages) {
  const int grow = pages >= 2 ? 6 : 2;
  const int w = int(thumbWidth) + grow, h = int(thumbHeight) + grow;
  const int left = frame.left + (frame.width() - w) / 2, top = frame.top + bandHeight + 1;
  return {left, top, left + w, top + h};
}

// The farthest sheet comes first, as paint draws them in this order and the nearer one must cover
// it. The largest offset, 4, is the room thumbnailBox adds.
std::vector<int> backSheetOffsets(uint32_t pages) {
  if (pages >= 3) return {4, 2};
  if (pages == 2) return {4};
  return {};
}

IconRow attachmentIcons(uint32_t files, const TileRect& j) {
  IconRow row;
  if (files == 0) return row;
  // Each icon takes 18 pixels, and firstLeft is the rightmost one's place. With `j` 100 wide, five
  // files need 96 and all show; six need 114, so the dots come in, the icons start 8 pixels
  // further left and (100 - 14) / 18 = 4 of them remain. The 64-bit product keeps a huge count
  // from wrapping into a small one.
  if (int64_t(files) * 18 + 6 < j.width()) {
    row.icons = files;
    row.firstLeft = j.right - 20;
    return row;
  }
  row.dots = true;
  row.dotsLeft = j.right - 11;
  row.dotsTop = j.bottom - 12;
  const int fit = (j.width() - 14) / 18;
  // In a very narrow frame nothing fits beside the dots, and the dots stand alone.
  row.icons = fit > 0 ? uint32_t(std::min<int64_t>(fit, files)) : 0;
  row.firstLeft = j.right - 28;
  return row;
}

namespace {
gfx::Font tileFont() { return gfx::fonts::fromLogFont(gfx::fonts::defaultGuiFont()); }
}  // namespace

int nameBandTextHeight(const std::string& name) {
  // Text is only measured here, so a surface of one pixel is enough to carry the font.
  gfx::Surface s = gfx::Surface::create(1, 1, gfx::PixelFormat::Bgr24);
  if (!s) return 0;
  gfx::DeviceContext dc(s);
  dc.setFont(tileFont());
  gfx::Rect r{0, 0, 0, 0};
  // A space stands in for an empty name, so that its band keeps the height of a line. paint
  // measures the same way, and the two must agree for the box to sit right under the band.
  dc.drawText(name.empty() ? " " : name, r,
              gfx::text::CalcRect | gfx::text::SingleLine | gfx::text::NoPrefix | gfx::text::ExpandTabs);
  return r.height();
}

// What the tiles of documents and of dust copies both paint.

std::string shownName(gfx::DeviceContext& dc, const std::string& name, int tileWidth, uint32_t format) {
  // The tile's two frames and a name's margin of 2 on each side.
  return endEllipsis(name, tileWidth - 8, [&](std::string_view text) {
    // Each candidate is measured with the flags it will be drawn with, so tabs and prefixes count
    // alike in both.
    gfx::Rect r{0, 0, 0, 0};
    dc.drawText(text, r, format | gfx::text::CalcRect);
    return r.width();
  });
}

void showWholeNameInTooltip(QWidget* w, const std::string& shown, const std::string& whole) {
  const QString tip = shown == whole ? QString() : QString::fromStdString(whole);
  // This runs at each painting, so the tooltip is set just when it differs; a name that fits
  // clears an older one.
  if (w && w->toolTip() != tip) w->setToolTip(tip);
}

gfx::Rect gr(const TileRect& r) { return {r.left, r.top, r.right, r.bottom}; }
TileRect grown(const TileRect& r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

void frame(gfx::DeviceContext& dc, const TileRect& r, gfx::Rgb colour) {
  if (r.width() < 1 || r.height() < 1) return;
  const gfx::Brush b = gfx::Brush::solid(colour);
  dc.fillRect({r.left, r.top, r.right, r.top + 1}, b);
  dc.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, b);
  dc.fillRect({r.left, r.top, r.left + 1, r.bottom}, b);
  dc.fillRect({r.right - 1, r.top, r.right, r.bottom}, b);
}

// Both directions start at the top-left corner and step by 2: an edge from 0 to 5 gets dots at 0,
// 2 and 4.
void dottedFrame(gfx::DeviceContext& dc, const TileRect& r, gfx::Rgb colour) {
  if (r.width() < 1 || r.height() < 1) return;
  const gfx::Brush b = gfx::Brush::solid(colour);
  for (int x = r.left; x < r.right; x += 2) {
    dc.fillRect({x, r.top, x + 1, r.top + 1}, b);
    dc.fillRect({x, r.bottom - 1, x + 1, r.bottom}, b);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    dc.fillRect({r.left, y, r.left + 1, y + 1}, b);
    dc.fillRect({r.right - 1, y, r.right, y + 1}, b);
  }
}

void fill(gfx::DeviceContext& dc, const TileRect& r, gfx::Rgb colour) {
  if (r.width() > 0 && r.height() > 0) dc.fillRect(gr(r), gfx::Brush::solid(colour));
}

static void invert(gfx::DeviceContext& dc, const TileRect& r) {
  gfx::Surface& s = dc.surface();
  // The loops are cut to the surface, so `r` may reach beyond it. Inverting the same pixels twice
  // would restore them.
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, s.height()); ++y)
    for (int x = std::max(r.left, 0); x < std::min(r.right, s.width()); ++x) {
      const gfx::Rgb p = s.pixel(x, y);
      s.setPixel(x, y, gfx::Rgb{uint8_t(255 - p.r), uint8_t(255 - p.g), uint8_t(255 - p.b)});
    }
}

// The cached thumbnail as a 24-bit picture: palette entries are red,
// green, blue triples; 24-bit pixels come in the order the head names.
gfx::Surface thumbnailPicture(const II_TMBINFO& t) {
  const uint32_t w = t.dwNumHPxl, h = t.dwNumVPxl, bpp = t.dwBpp;
  if (w == 0 || h == 0 || w > 4096 || h > 4096 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24)) return {};
  // Bytes a line's pixels need, rounded up: 10 pixels at 1 bit take 2 bytes, 5 pixels at 4 bits
  // take 3.
  const uint64_t line = (uint64_t(w) * bpp + 7) / 8;
  // A stored line must hold its pixels, and all lines together must fit both the image size and
  // the whole size less the head. The products are taken in 64 bits, so large fields cannot wrap
  // past the test. An empty surface tells the caller there is no picture.
  if (t.dwLineBytes < line || uint64_t(t.dwLineBytes) * h > t.dwImgSize ||
      t.dwSize < II_TMBINFO_BITS + uint64_t(t.dwLineBytes) * h)
    return {};
  gfx::Surface s = gfx::Surface::create(int(w), int(h), gfx::PixelFormat::Bgr24);
  if (!s) return s;
  const uint8_t* bits = t.byBits;
  for (uint32_t y = 0; y < h; ++y) {
    // Rows are written from the top down, so a bottom-up picture gives its last stored line first.
    // The step is the stored line length, which may exceed the pixels' bytes.
    const uint8_t* row = bits + size_t(t.dwBottomUp ? h - 1 - y : y) * t.dwLineBytes;
    uint8_t* out = s.row(int(y));  // blue, green, red a pixel
    if (bpp == 24 && t.dwChannelOrder) {
      std::memcpy(out, row, size_t(w) * 3);  // already blue, green, red
      continue;
    }
    for (uint32_t x = 0; x < w; ++x, out += 3) {
      gfx::Rgb p{};
      if (bpp == 24) {
        const uint8_t* q = row + size_t(x) * 3;
        p = t.dwChannelOrder ? gfx::Rgb{q[2], q[1], q[0]} : gfx::Rgb{q[0], q[1], q[2]};
      } else {
        // The leftmost pixel sits in the highest bits. At 1 bit, x = 10 is in byte 1 with a shift
        // of 7 - 2 = 5; at 4 bits, even x takes the upper half of the byte and odd x the lower.
        const uint32_t perByte = 8 / bpp, shift = (perByte - 1 - x % perByte) * bpp;
        const uint32_t index = (row[x / perByte] >> shift) & ((1u << bpp) - 1);
        if (index < 256) p = gfx::Rgb{t.byPalette[3 * index], t.byPalette[3 * index + 1], t.byPalette[3 * index + 2]};
      }
      out[0] = p.b;
      out[1] = p.g;
      out[2] = p.r;
    }
  }
  return s;
}

// An icon's opaque pixels at (x, y), `size` square.
bool drawIcon(gfx::DeviceContext& dc, uint32_t icon, int x, int y, int size) {
  // The call takes over the icon: it is destroyed once its image is made, even when that image
  // turns out null, so the caller must not use it again. False means nothing was drawn, and paint
  // relies on that.
  if (!icon) return false;
  const QImage image = plat::ui::icons::image(icon).scaled(size, size).convertToFormat(QImage::Format_ARGB32);
  plat::ui::icons::destroy(icon);
  if (image.isNull()) return false;
  gfx::Surface& s = dc.surface();
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) {
      const QRgb p = image.pixel(i, j);
      // No blending: a pixel at least half opaque is copied whole, the others leave the
      // background. Pixels off the surface are skipped.
      if (qAlpha(p) >= 128 && x + i >= 0 && y + j >= 0 && x + i < s.width() && y + j < s.height())
        s.setPixel(x + i, y + j, gfx::Rgb{uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p))});
    }
  return true;
}

// The three-dot mark, 8 x 8 at (x, y).
void drawDots(gfx::DeviceContext& dc, int x, int y) {
  // The integer i / 2 moves only the third dot, so the dots stand at columns x + 1, x + 3 and x +
  // 6, each 1 wide and 2 high.
  for (int i = 0; i < 3; ++i) fill(dc, {x + 1 + 2 * i + i / 2, y + 5, x + 2 + 2 * i + i / 2, y + 7}, gfx::kBlack);
}

void missingText(gfx::DeviceContext& dc, const TileRect& q) {
  std::string text;
  CPaperdeskView().GetErrorDocumentMessage(text);
  dc.setFont(gfx::fonts::fromLogFont(gfx::fonts::defaultGuiFont()));
  dc.setTextColour(gfx::kBlack);
  dc.setBackgroundColour(gfx::kWhite);
  dc.setBackgroundMode(gfx::BackgroundMode::Opaque);
  const uint32_t format = gfx::text::WordBreak | gfx::text::NoPrefix | gfx::text::ExpandTabs | gfx::text::Center;
  gfx::Rect measure = gr(q);
  // The first pass only measures the text wrapped to the box's width; the second draws it. A text
  // 40 high in a box of 60 starts 10 below the top. One taller than the box starts at its top and
  // is clipped at the bottom.
  dc.drawText(text, measure, format | gfx::text::CalcRect);
  gfx::Rect place = gr(q);
  place.top = q.top + std::max(0, (q.height() - measure.height()) / 2);
  dc.setClipRect(gr(q));
  dc.drawText(text, place, format);
  dc.clearClip();
}

void paintOffscreen(QWidget& w, const QRect& area, const std::function<void(plat::gfx::DeviceContext&)>& paint) {
  // Nothing of the window to put on screen: nothing to paint either.
  const QRect clip = area & w.rect();
  if (clip.isEmpty()) return;
  // The surface covers the whole window even for a small area, so `paint` can use the window's own
  // coordinates.
  gfx::Surface surface = gfx::Surface::create(w.width(), w.height(), gfx::PixelFormat::Bgr24);
  if (!surface) return;
  {
    gfx::DeviceContext dc(surface);
    paint(dc);
  }
  // Qt lets a painter work on a widget only during its paint event, so this function has to be
  // called from there.
  QPainter painter(&w);
  plat::ui::drawSurface(painter, clip, surface);
}

}  // namespace tile

using tile::drawDots;
using tile::drawIcon;
using tile::fill;
using tile::frame;
using tile::grown;
using tile::invert;
using tile::missingText;
using tile::thumbnailPicture;

// Steps run from back to front: background, border, name, thumbnail or text box, then the
// open-document lines. Later ones cover parts of earlier ones, so their order matters.
void CFdrDocCtrl::paint(gfx::DeviceContext& dc) {
  namespace m = plat::ui::metrics;
  const auto sys = [](int index) {
    // The system colour has red in its lowest byte: 0xC08040 becomes red 0x40, green 0x80, blue
    // 0xC0.
    const unsigned c = m::systemColour(index);
    return gfx::Rgb{uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF)};
  };
  const bool newLooks = theApp().settings().majorVer >= 2;
  const bool listForm = newLooks && theApp().GetViewMode() == 1;
  const TileRect c{0, 0, dc.surface().width(), dc.surface().height()};
  const gfx::Rgb background = listForm ? sys(m::COLOR_WINDOW) : sys(m::COLOR_APPWORKSPACE);
  const gfx::Rgb workspace = sys(m::COLOR_APPWORKSPACE);
  fill(dc, c, background);

  // Painting changes nothing of the record but a status that turns 0, so
  // a tile not being worked on paints from one read of its record.
  DocumentInformation once{};
  const bool fromOnce = record_.count() == 0 && record_.readOnce(once);
  // `r` points either to the local copy or to the locked record, and `fromOnce` decides at the end
  // how a changed status gets back and whether there is a lock to release.
  DocumentInformation* r = fromOnce ? &once : LockDocumentInformation(false);
  if (!r) {
    const TileRect q = grown(c, -2);
    fill(dc, q, gfx::kWhite);
    missingText(dc, q);
    frame(dc, q, gfx::kBlack);
    return;
  }
  // Status 1 is required, so a tile showing the missing-document text gets no highlight. In list
  // form the marked colour equals the background, and the border stays invisible.
  const bool marked = (marks_.temporarySelection() || marks_.stacking() || r->selectionNo > 0) && r->status == 1;
  const gfx::Rgb border = marked ? (listForm ? sys(m::COLOR_WINDOW) : sys(m::COLOR_ACTIVECAPTION)) : background;
  frame(dc, c, border);
  frame(dc, grown(c, -1), border);
  // The tile the keys move from shows dots on its border, light on a
  // selected tile's colour and dark on the area's.
  if (!listForm && window_ && window()->hasFocus())
    tile::dottedFrame(dc, c, marked ? sys(m::COLOR_HIGHLIGHTTEXT) : sys(m::COLOR_WINDOWTEXT));
  const TileRect f = grown(c, -2);

  // The name band.
  const std::string whole = textOfName(plat::text::terminatedText(r->name));
  // The font has to be set before shownName measures with it.
  dc.setFont(gfx::fonts::fromLogFont(gfx::fonts::defaultGuiFont()));
  const uint32_t lineFormat = gfx::text::SingleLine | gfx::text::NoPrefix | gfx::text::ExpandTabs;
  const std::string name = tile::shownName(dc, whole, c.width(), lineFormat);
  tile::showWholeNameInTooltip(window_, name, whole);
  gfx::Rect measured{0, 0, 0, 0};
  // Measured even where the name is not drawn, since the box below is placed by this height.
  dc.drawText(name.empty() ? " " : name, measured, lineFormat | gfx::text::CalcRect);
  const int tw = measured.width(), th = measured.height();
  if (!name.empty() && (!newLooks || !listForm)) {
    const int left = f.left + (f.width() - tw) / 2, top = f.top + 1;
    gfx::Rect place{left, top, left + tw, top + th};
    dc.setTextColour(sys(m::COLOR_WINDOWTEXT));
    dc.setBackgroundColour(workspace);
    dc.setBackgroundMode(gfx::BackgroundMode::Opaque);
    dc.drawText(name, place, lineFormat | gfx::text::Center);
  }

  // The band is the text height plus 1 pixel above and 1 below.
  const TileRect box = tile::thumbnailBox(f, th + 2, r->thumbnailWidth, r->thumbnailHeight, r->pageCount);
  const int L = box.left, T = box.top;
  const int tw2 = int(r->thumbnailWidth), th2 = int(r->thumbnailHeight);
  const bool attachOnly = r->type == 1 && r->pageCount == 0;
  // A document of attached files alone has no page to show, so it is not asked for a thumbnail.
  // For others, failing to get one sets the status to 0, which brings the missing-document text
  // below.
  if (!cache_ && !attachOnly && !thumbnailForView()) r->status = 0;

  bool thumbnailShown = false;
  if (r->status == 1 && cache_) {
    const gfx::Surface picture = thumbnailPicture(*cache_);
    if (picture) {
      thumbnailShown = true;
      const TileRect p{L, T, L + tw2 + 2, T + th2 + 2};
      frame(dc, p, gfx::kBlack);
      for (const int d : tile::backSheetOffsets(r->pageCount)) {
        // Only the strips right of and below the front sheet are filled, but the frame is drawn
        // whole. Its lines across the front sheet vanish under the picture and the margin fills
        // that follow.
        fill(dc, {p.right, p.top + d, p.right + d, p.bottom + d}, workspace);
        fill(dc, {p.left + d, p.bottom, p.right + d, p.bottom + d}, workspace);
        frame(dc, {p.left + d, p.top + d, p.right + d, p.bottom + d}, gfx::kBlack);
      }
      // The picture is centred inside the 1-pixel border: 100 wide in a thumbnail of 120, it
      // starts at L + 10 + 1.
      const int il = L + (tw2 - picture.width()) / 2 + 1, it = T + (th2 - picture.height()) / 2 + 1;
      const TileRect image{il, it, il + picture.width(), it + picture.height()};
      dc.bitBlt(il, it, picture.width(), picture.height(), picture, 0, 0, gfx::Rop::SrcCopy);
      // Inverted before the frame, hatch and icons are drawn, so those keep their colours.
      if (marks_.stacking()) invert(dc, image);
      const TileRect j = grown(image, 1);
      frame(dc, j, gfx::kBlack);
      if (marks_.cut()) {
        // Lines at 45 degrees every 2 pixels from the box's top-left corner.
        const int x0 = L - 1, y0 = T - 1, x1 = L + box.width(), y1 = T + box.height();
        dc.setClipRect({x0, y0, x1, y1});
        dc.setPen(gfx::Pen{gfx::PenStyle::Solid, 1, workspace});
        // Starting points run past the right edge by the box's height, because a line falling to
        // the left from there still crosses the lower right corner. The clip trims what lies
        // outside, and must be cleared before the next drawing.
        for (int k = 0; k <= (x1 - x0) + (y1 - y0); k += 2) {
          dc.moveTo(x0 + k, y0);
          dc.lineTo(x0 + k - (y1 - y0) - 1, y1 + 1);
        }
        dc.clearClip();
      }
      // The margins between the picture's frame and the thumbnail's area are filled as four
      // strips, above, below, left and right, wiping hatch and back-sheet lines there. A picture
      // as large as the area leaves strips of no size, which fill ignores.
      const TileRect area{L + 1, T + 1, L + 1 + tw2, T + 1 + th2};
      fill(dc, {area.left, area.top, area.right, std::min(j.top, area.bottom)}, workspace);
      fill(dc, {area.left, std::max(j.bottom, area.top), area.right, area.bottom}, workspace);
      fill(dc, {area.left, std::max(j.top, area.top), std::min(j.left, area.right), std::min(j.bottom, area.bottom)},
           workspace);
      fill(dc, {std::max(j.right, area.left), std::max(j.top, area.top), area.right, std::min(j.bottom, area.bottom)},
           workspace);
      if (r->type == 1) {
        const int n = GetNumberOfOriginalData(r->currentPage);
        // A negative count becomes 0 here; converted directly, it would turn into a huge number of
        // files.
        const tile::IconRow row = tile::attachmentIcons(uint32_t(std::max(n, 0)), j);
        if (row.dots) drawDots(dc, row.dotsLeft, row.dotsTop);
        int x = row.firstLeft;
        // Drawn from the last shown file leftwards, so the icons read in file order from left to
        // right. An icon that fails leaves no gap, as `x` moves only after a success.
        for (int e = int(row.icons) - 1; e >= 0; --e) {
          if (drawIcon(dc, GetIconOfOriginalData(r->currentPage, uint32_t(e), false), x, j.bottom - 20, 16)) x -= 18;
        }
      }
    }
  }
  if (!thumbnailShown) {
    const TileRect q = grown(box, -1);
    fill(dc, q, gfx::kWhite);
    if (attachOnly) {
      const int count = GetNumberOfOriginalData(0);
      if (count > 0) {
        // The white box is inverted before the icon goes on, so a stacked tile shows the icon in
        // its own colours on black.
        if (marks_.stacking()) invert(dc, q);
        const int x = q.left + (q.width() - 32) / 2, y = q.top + (q.height() - 32) / 2;
        // The first file's icon stands for them all. Without it the status turns 0 and the text
        // takes its place; with it, dots at its lower right tell of further files.
        if (!drawIcon(dc, GetIconOfOriginalData(0, 0, true), x, y, 32)) r->status = 0;
        else if (count > 1) drawDots(dc, x + 33, y + 24);
      }
    }
    if (r->status == 0) missingText(dc, q);
    frame(dc, box, gfx::kBlack);
  }

  if (!listForm && (opening_ || openStatus)) {
    const gfx::Rgb line = sys(m::COLOR_WINDOWFRAME);
    dc.setPen(gfx::Pen{gfx::PenStyle::Solid, 1, line});
    const int w = c.width(), s = tile::strikeSpacing(w);
    // Each line drops from the top edge to a point `w` further left at the bottom. Starts run up
    // to `w` past the right edge, so the lower right is crossed too. With `w` 200 and a spacing of
    // 60, they are 20, 80 and so on to 380.
    for (int x = c.right - (w / s) * s; x < c.right + w; x += s) {
      // A line starting at the left edge would run wholly outside the tile; this happens when the
      // spacing divides the width.
      if (x <= c.left) continue;
      dc.moveTo(x, c.top);
      dc.lineTo(x - w, c.bottom);
    }
    frame(dc, c, line);
  }
  if (!fromOnce) {
    UnlockDocumentInformation(r, false);
  } else if (r->status == 0) {
    // A status changed in the local copy would be lost, so the record is locked briefly and just
    // that field written, leaving whatever else changed since the read. If the lock fails, the
    // record keeps its old status.
    if (DocumentInformation* held = LockDocumentInformation(false)) {
      held->status = 0;
      UnlockDocumentInformation(held, false);
    }
  }
}

}  // namespace paperdesk
