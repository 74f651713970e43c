/*
 * Draws repeatable test pages in memory and converts pages to and from PNM, DIB and PDF bytes. The
 * generators start from blankPage, which fixes the stride and the white fill, and the textured
 * ones then take their variation from a Random with the caller's seed. The sequence of draws is
 * therefore part of the picture: one draw added or moved changes what follows it. One-bit pages
 * hold 1 for black with the leftmost pixel in the top bit, while deeper pages hold 255 for white.
 */
#include <testkit/pages.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace testkit {
namespace {

// Rounds up to a multiple of a, which need not be a power of two: 38 with 4 gives (38 + 3) / 4 * 4
// = 40. An alignment of 0 or 1 leaves n alone, which also avoids dividing by zero.
size_t alignUp(size_t n, size_t a) { return a <= 1 ? n : (n + a - 1) / a * a; }

// The right and bottom edges are exclusive. Clipping lets callers pass rectangles that hang over
// the page, and one that is empty after clipping draws nothing. It is for one-bit pages, as it
// goes through setBlack.
void fillRect(Page& p, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, p.width);
  y1 = std::min(y1, p.height);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) p.setBlack(x, y);
  }
}

// One glyph-like blob in a cell: a few strokes, as letters have.
void drawGlyph(Page& p, Random& r, int x, int y, int w, int h) {
  int strokes = r.between(2, 4);
  // Integer division would give small glyphs no pen at all: h = 8 gives 0 and is raised to 2,
  // while h = 36 gives 4.
  int pen = std::max(2, h / 9);
  for (int s = 0; s < strokes; ++s) {
    switch (r.below(4)) {
      case 0: {  // vertical stem
        int sx = x + r.between(0, w - pen);
        fillRect(p, sx, y + r.between(0, h / 3), sx + pen, y + h);
        break;
      }
      case 1: {  // horizontal bar
        int sy = y + r.between(0, h - pen);
        fillRect(p, x + r.between(0, w / 3), sy, x + w - r.between(0, w / 3), sy + pen);
        break;
      }
      case 2: {  // bowl
        // A ring between two ellipses: d is 1 on the outer edge, and points below 0.45 stay open,
        // so the hole reaches about 0.67 of the outer radius. The centre lies h / 3 above the
        // cell's bottom, so the ring ends there. Pixels are set without fillRect and need their
        // own bounds test.
        int cx = x + w / 2, cy = y + h - h / 3, rx = w / 2, ry = h / 3;
        for (int yy = cy - ry; yy <= cy + ry; ++yy) {
          for (int xx = cx - rx; xx <= cx + rx; ++xx) {
            double dx = double(xx - cx) / rx, dy = double(yy - cy) / ry;
            double d = dx * dx + dy * dy;
            if (d <= 1.0 && d >= 0.45) {
              if (xx >= 0 && yy >= 0 && xx < p.width && yy < p.height) p.setBlack(xx, yy);
            }
          }
        }
        break;
      }
      default: {  // diagonal
        for (int t = 0; t < h; ++t) {
          // The pen slides from the left edge at t = 0 to w - pen at t = h - 1, one row at a time.
          // The max keeps the divisor from being 0 for a height of 1.
          int xx = x + (w - pen) * t / std::max(1, h - 1);
          fillRect(p, xx, y + t, xx + pen, y + t + 1);
        }
        break;
      }
    }
  }
}

}  // namespace

// A SplitMix64 step: the state advances by a constant and only a mixed copy is returned, so
// neighbouring seeds still give unlike sequences. The arithmetic relies on unsigned wrap-around.
uint64_t Random::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Does no bounds check and takes one bit per pixel for granted. For x = 10 it touches byte 1 with
// the mask 0x80 >> 2 = 0x20; with on false the bit is cleared, which is white.
void Page::setBlack(int x, int y, bool on) {
  uint8_t& b = row(y)[x >> 3];
  uint8_t m = static_cast<uint8_t>(0x80 >> (x & 7));
  b = on ? (b | m) : (b & ~m);
}

// Compares pixels, not storage: row padding and the unused bits of a last partial byte are
// ignored, so pages with different strides can be equal.
bool Page::samePixels(const Page& o) const {
  if (width != o.width || height != o.height || bitsPerPixel != o.bitsPerPixel) return false;
  size_t full = static_cast<size_t>(width) * bitsPerPixel / 8;
  int rest = static_cast<int>(static_cast<size_t>(width) * bitsPerPixel % 8);
  // A one-bit row of width 10 has full = 1 and rest = 2; 0xFF00 >> 2 is 0x3FC0, cut to 0xC0, so
  // the top two bits of the last byte count. When rest is 0 that byte is not read, since it may
  // lie past the row.
  uint8_t mask = static_cast<uint8_t>(0xFF00 >> rest);
  for (int y = 0; y < height; ++y) {
    if (std::memcmp(row(y), o.row(y), full) != 0) return false;
    if (rest && ((row(y)[full] ^ o.row(y)[full]) & mask)) return false;
  }
  return true;
}

Page blankPage(int width, int height, int bitsPerPixel, size_t rowAlign) {
  Page p;
  p.width = width;
  p.height = height;
  p.bitsPerPixel = bitsPerPixel;
  // The width and depth must be set before this, because rowBytes is worked out from the page
  // itself.
  p.stride = alignUp(p.rowBytes(), rowAlign);
  uint8_t fill = bitsPerPixel == 1 ? 0x00 : 0xFF;  // white
  p.bits.assign(p.stride * static_cast<size_t>(height), fill);
  return p;
}

// Fills the top third, 140 of 420 rows, and leaves the rest white. The bytes are stored in the
// order of the arguments.
Page bandedPicture(uint8_t r, uint8_t g, uint8_t b) {
  Page p = blankPage(300, 420, 24);
  const uint8_t colour[3] = {r, g, b};
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < 300; ++x) std::memcpy(p.row(y) + 3 * x, colour, 3);
  return p;
}

// Lays the page out from top to bottom with measures taken from its size: a height of 3300 gives
// glyphH 30, glyphW 22 and a line pitch of 60.
Page textPage(PageSize size, uint32_t seed, size_t rowAlign) {
  Page p = blankPage(size.width, size.height, 1, rowAlign);
  Random r(seed);
  int margin = size.width / 20;
  int glyphH = std::max(8, size.height / 110);
  int glyphW = glyphH * 3 / 4;
  int pitch = glyphH * 2;
  int right = size.width - margin;

  // Logo block at the top left: a solid frame with a white disc inside.
  int logo = glyphH * 5;
  fillRect(p, margin, margin, margin + logo, margin + logo);
  int c = margin + logo / 2;
  for (int y = c - logo / 3; y <= c + logo / 3; ++y) {
    for (int x = c - logo / 3; x <= c + logo / 3; ++x) {
      // The disc is cleared pixel by pixel, as fillRect only draws black, so the bounds test
      // belongs here. The radius is logo / 3, compared as squares to stay in integers.
      bool inside = x >= 0 && y >= 0 && x < p.width && y < p.height;
      if (inside && (x - c) * (x - c) + (y - c) * (y - c) <= logo * logo / 9) p.setBlack(x, y, false);
    }
  }
  // Heading beside the logo, a rule under it.
  int y = margin + glyphH;
  // Stops twelve double-width letters short of the right margin; on a page too narrow for that, no
  // heading is drawn.
  for (int x = margin + logo + glyphW * 2; x < right - glyphW * 2 * 12; x += glyphW * 2) {
    drawGlyph(p, r, x, y, glyphW * 2 - 2, glyphH * 2);
  }
  y = margin + logo + glyphH;
  fillRect(p, margin, y, right, y + 3);
  y += pitch;

  int bottom = size.height - margin;
  int line = 0;
  while (y + glyphH < bottom) {
    if (line % 17 == 12) {
      // A small table: ruled rows and columns.
      int rows = 4, rowH = pitch;
      // A table that does not fit ends the page instead of being cut off.
      if (y + rows * rowH >= bottom) break;
      for (int i = 0; i <= rows; ++i) fillRect(p, margin, y + i * rowH, right, y + i * rowH + 2);
      for (int col = 0; col <= 4; ++col) {
        int x = margin + (right - margin) * col / 4;
        // The extra 2 carries the column rule through the thickness of the bottom rule, so the
        // corner is closed.
        fillRect(p, x, y, x + 2, y + rows * rowH + 2);
      }
      for (int i = 0; i < rows; ++i) {
        for (int col = 0; col < 4; ++col) {
          int x = margin + (right - margin) * col / 4 + glyphW;
          int n = r.between(2, 8);
          for (int k = 0; k < n; ++k) drawGlyph(p, r, x + k * (glyphW + 3), y + i * rowH + glyphH / 2, glyphW, glyphH);
        }
      }
      y += rows * rowH + pitch;
      line += 5;
      continue;
    }
    // A line of words; the last line of a paragraph is short.
    int x = margin + (line % 9 == 0 ? glyphW * 3 : 0);
    // Lines go in paragraphs of nine by their count: remainder 0 is indented, remainder 8 is cut
    // to a random percentage of the text width and followed by a double pitch.
    int end = (line % 9 == 8) ? margin + (right - margin) * r.between(20, 70) / 100 : right;
    while (x + glyphW < end) {
      int word = r.between(1, 9);
      for (int k = 0; k < word && x + glyphW < end; ++k) {
        drawGlyph(p, r, x, y, glyphW, glyphH);
        x += glyphW + r.between(2, 4);
      }
      x += glyphW;
    }
    y += line % 9 == 8 ? pitch * 2 : pitch;
    ++line;
  }
  return p;
}

Page halftonePage(PageSize size, uint32_t seed, size_t rowAlign) {
  // Thresholds for ordered dithering, holding each value from 0 to 63 once. A level of 32 blackens
  // the 32 cells with 0 to 31, half of each tile; level 0 blackens none and level 64 blackens all.
  static const int bayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                  {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                  {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                  {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  Page p = blankPage(size.width, size.height, 1, rowAlign);
  Random r(seed);
  double fx = 0.004 + r.unit() * 0.01, fy = 0.003 + r.unit() * 0.01;
  double cx = size.width * r.unit(), cy = size.height * r.unit();
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      double d = std::hypot(x - cx, y - cy) / size.width;
      // The three terms together stay between 0 and 1, so the clamp below only catches rounding.
      // Larger values come out darker.
      double v = 0.5 + 0.3 * std::sin(x * fx) * std::cos(y * fy) + 0.2 * std::cos(d * 9.0);
      int level = static_cast<int>(std::clamp(v, 0.0, 1.0) * 64.0);
      if (level > bayer[y & 7][x & 7]) p.setBlack(x, y);
    }
  }
  return p;
}

Page coarseHalftonePage(PageSize size, uint32_t seed) {
  // Rounded up so that an odd size still has a source for its last column: a width of 5 gives 3,
  // and x = 4 reads column 2. Each dither dot becomes a block of 2 by 2 pixels.
  const Page half = halftonePage({(size.width + 1) / 2, (size.height + 1) / 2}, seed);
  Page p = blankPage(size.width, size.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (half.black(x / 2, y / 2)) p.setBlack(x, y);
  return p;
}

Page noisePage(PageSize size, uint32_t seed, double density, size_t rowAlign) {
  Page p = blankPage(size.width, size.height, 1, rowAlign);
  Random r(seed);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      // One draw per pixel whatever the density, so with the same size and seed a denser page
      // keeps the black pixels of a sparser one.
      if (r.unit() < density) p.setBlack(x, y);
    }
  }
  return p;
}

namespace {
// A smooth picture with a few shapes and some noise, component c of 3.
uint8_t picture(int x, int y, int w, int h, int c, double phase, Random& noise) {
  double u = double(x) / std::max(1, w), v = double(y) / std::max(1, h);
  double val = 0.5 + 0.35 * std::sin((u * (3 + c) + phase) * 3.14159) * std::cos((v * (2 + c) - phase) * 3.14159);
  // This square and the disc below replace the wave. Each is bright in one component, the square
  // in 0 and the disc in 2, and dark in the other two; a grey page uses component 1, so both are
  // dark there.
  if (std::fabs(u - 0.3) < 0.1 && std::fabs(v - 0.3) < 0.1) val = c == 0 ? 0.9 : 0.1;
  if ((u - 0.7) * (u - 0.7) + (v - 0.6) * (v - 0.6) < 0.02) val = c == 2 ? 0.95 : 0.2;
  int n = static_cast<int>(noise.below(17)) - 8;
  // The noise is added in steps of the final 0 to 255 scale, so the sum can leave that range.
  // Without the clamp 250 + 8 would wrap to 2.
  return static_cast<uint8_t>(std::clamp(static_cast<int>(val * 255.0) + n, 0, 255));
}
}  // namespace

Page greyPage(int width, int height, uint32_t seed, size_t rowAlign) {
  Page p = blankPage(width, height, 8, rowAlign);
  Random r(seed);
  double phase = r.unit();
  for (int y = 0; y < height; ++y) {
    uint8_t* row = p.row(y);
    for (int x = 0; x < width; ++x) row[x] = picture(x, y, width, height, 1, phase, r);
  }
  return p;
}

Page colourPage(int width, int height, uint32_t seed, ColourOrder order, size_t rowAlign) {
  Page p = blankPage(width, height, 24, rowAlign);
  Random r(seed);
  double phase = r.unit();
  for (int y = 0; y < height; ++y) {
    uint8_t* row = p.row(y);
    for (int x = 0; x < width; ++x) {
      uint8_t rgb[3];
      // Components are drawn red first whatever the byte order, so one seed gives the same picture
      // in RGB and BGR and only the stored bytes are swapped.
      for (int c = 0; c < 3; ++c) rgb[c] = picture(x, y, width, height, c, phase, r);
      uint8_t* px = row + 3 * x;
      if (order == ColourOrder::RGB) std::memcpy(px, rgb, 3);
      else px[0] = rgb[2], px[1] = rgb[1], px[2] = rgb[0];
    }
  }
  return p;
}

// The depth chooses the format, and P4 has no maximum value in its header. Rows are written
// without their stride padding, as PNM has none.
bool writePnm(const Page& page, const std::string& path, ColourOrder order) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const char* magic = page.bitsPerPixel == 1 ? "P4" : page.bitsPerPixel == 8 ? "P5" : "P6";
  std::fprintf(f, "%s\n%d %d\n", magic, page.width, page.height);
  if (page.bitsPerPixel != 1) std::fprintf(f, "255\n");
  size_t n = page.rowBytes();
  // A working copy of the row, because PNM wants RGB and the page itself must not change.
  std::vector<uint8_t> line(n);
  bool ok = true;
  for (int y = 0; y < page.height && ok; ++y) {
    std::memcpy(line.data(), page.row(y), n);
    if (page.bitsPerPixel == 24 && order == ColourOrder::BGR) {
      for (size_t i = 0; i + 2 < n; i += 3) std::swap(line[i], line[i + 2]);
    }
    ok = std::fwrite(line.data(), 1, n, f) == n;
  }
  // The close comes first so that it happens even after a failed write; its result also reveals
  // buffered data that could not be stored.
  return std::fclose(f) == 0 && ok;
}

// Leaves the page untouched when the header is refused, but once the header is accepted the page
// is replaced, even if the pixel data then turns out too short.
bool readPnm(const std::string& path, Page& page) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char magic[3] = {};
  int w = 0, h = 0, maxval = 1;
  bool ok = std::fscanf(f, "%2s", magic) == 1;
  // Skips blanks and # comments before a number, then puts the first other character back for
  // fscanf to read.
  auto number = [&](int& v) {
    int c;
    while ((c = std::fgetc(f)) != EOF) {
      if (c == '#') {
        while ((c = std::fgetc(f)) != EOF && c != '\n') {
        }
      } else if (c > ' ') {
        std::ungetc(c, f);
        break;
      }
    }
    return std::fscanf(f, "%d", &v) == 1;
  };
  int bpp = 0;
  if (ok) bpp = !std::strcmp(magic, "P4") ? 1 : !std::strcmp(magic, "P5") ? 8 : !std::strcmp(magic, "P6") ? 24 : 0;
  ok = ok && bpp && number(w) && number(h) && w > 0 && h > 0 && w < 100000 && h < 100000;
  if (ok && bpp != 1) ok = number(maxval) && maxval == 255;
  if (ok) ok = std::fgetc(f) != EOF;  // the single blank after the header
  if (ok) {
    // With an alignment of 1 the stride equals the file's row length, so all rows can be read in
    // one call.
    page = blankPage(w, h, bpp, 1);
    ok = std::fread(page.bits.data(), 1, page.bits.size(), f) == page.bits.size();
  }
  std::fclose(f);
  return ok;
}

// Builds a Windows DIB without a file header: 40 bytes of header, the colour table, then the rows.
// Three-byte pixels are copied as they stand, so a 24-bit page must be in BGR order to keep its
// colours.
std::vector<uint8_t> packedDib(const Page& page, int32_t xDpi, int32_t yDpi) {
  const int bpp = page.bitsPerPixel;
  const uint32_t table = bpp == 1 ? 2 : bpp == 8 ? 256 : 0;
  // Rows are padded to four bytes: 10 pixels of 24 bits give (240 + 31) / 32 * 4 = 32 bytes.
  const size_t stride = size_t((page.width * bpp + 31) / 32 * 4);
  std::vector<uint8_t> dib(40 + table * 4 + stride * size_t(page.height));
  uint8_t* h = dib.data();
  auto le32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  le32(0, 40);
  le32(4, uint32_t(page.width));
  le32(8, uint32_t(page.height));
  // Writing the low byte is enough because the vector starts zeroed; the fields not written,
  // compression among them, stay 0.
  h[12] = 1;
  h[14] = uint8_t(bpp);
  le32(20, uint32_t(stride * size_t(page.height)));
  // The header wants pixels per metre: 300 dpi becomes 11811.
  le32(24, uint32_t(std::lround(xDpi / 0.0254)));
  le32(28, uint32_t(std::lround(yDpi / 0.0254)));
  le32(32, table);
  uint8_t* colours = dib.data() + 40;
  for (uint32_t i = 0; i < table; ++i) {
    const uint8_t v = bpp == 1 ? uint8_t(i ? 255 : 0) : uint8_t(i);
    colours[i * 4] = colours[i * 4 + 1] = colours[i * 4 + 2] = v;
  }
  uint8_t* bits = colours + table * 4;
  for (int y = 0; y < page.height; ++y) {
    // A positive height in the header means bottom-up rows, so the page's top row goes last.
    uint8_t* to = bits + size_t(page.height - 1 - y) * stride;
    std::memcpy(to, page.row(y), page.rowBytes());
    // A page's 1 is black; the bitmap's set bit is white.
    if (bpp == 1)
      for (size_t i = 0; i < page.rowBytes(); ++i) to[i] = uint8_t(~to[i]);
  }
  return dib;
}

std::string pdfOfPages(const std::vector<PdfPage>& pages) {
  // An object's number is its index plus one: the catalogue is 1, the page tree 2, and each page
  // is followed by its content, so the first page has 3 and 4. The tree stays empty until the loop
  // has gathered its kids.
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
  std::string kids;
  for (const PdfPage& p : pages) {
    kids += (kids.empty() ? "" : " ") + std::to_string(objects.size() + 1) + " 0 R";
    // The size is read before the push: with 2 objects present this page becomes 3 and its content
    // 4, hence the + 2.
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [" + p.mediaBox + "] /Rotate " +
                      std::to_string(p.rotate) + " /Contents " + std::to_string(objects.size() + 2) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(p.content.size()) + " >>\nstream\n" + p.content +
                      "\nendstream");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // The cross-reference table needs the byte offset at which each object starts, so it is noted
    // before the object is appended.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t at : offsets) {
    char line[24];
    // PDF requires entries of exactly 20 bytes, which the blank before the newline makes up; the
    // buffer has room for the terminator.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
    pdf += line;
  }
  return pdf + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

}  // namespace testkit
