// The preview's drawing: every item of a sheet drawn into a 1-bit bitmap
// of its own and combined with the page by AND, so that white leaves the
// page as it was; lines straight onto the page.
#include <coverlet/preview_render.h>

#include <coverlet/preview_helpers.h>

#include "psf_keys.h"

#include <plat/path.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace coverlet {

namespace {

namespace gfx = plat::gfx;
using keys::indexed;

// A fault of the sheet: the drawing ends and the renderer answers "False".
struct SheetFault {};

int16_t small(int32_t v) {
  if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) throw SheetFault{};
  return int16_t(v);
}

int16_t number(const PsfLookup& s, std::string_view section, std::string_view word, size_t i, int32_t def) {
  return small(s.number(section, indexed(word, i), def));
}

bool present(const PsfLookup& s, std::string_view section, std::string_view word, size_t i) {
  return s.find(section, indexed(word, i)) != nullptr;
}

// Rounding of the platform's conversions: to the nearest, halves to even.
int roundEven(double v) { return int(std::nearbyint(v)); }

// The style codes of the designer's lines (0 none, 1 solid, 2 dash, 3 dot,
// 4 dash-dot, 5 dash-dot-dot, 6 inside solid) as pens.
gfx::Pen blackPen(int16_t style, int16_t width) {
  static constexpr gfx::PenStyle kPens[] = {gfx::PenStyle::Null,    gfx::PenStyle::Solid,      gfx::PenStyle::Dash,
                                            gfx::PenStyle::Dot,     gfx::PenStyle::DashDot,    gfx::PenStyle::DashDotDot,
                                            gfx::PenStyle::InsideFrame};
  const gfx::PenStyle pen = style >= 0 && style <= 6 ? kPens[style] : gfx::PenStyle::Null;
  return {pen, std::max<int>(width, 0), gfx::kBlack};
}

// A white 1-bit bitmap for an item; invalid when it has no pixels.
gfx::Surface itemBitmap(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  gfx::Surface s = gfx::Surface::create(width, height, gfx::PixelFormat::Mono1);
  if (!s) throw SheetFault{};  // no memory for it
  return s;
}

void andOnto(gfx::DeviceContext& page, int x, int y, const gfx::Surface& item) {
  if (!page.bitBlt(x, y, item.width(), item.height(), item, 0, 0, gfx::Rop::SrcAnd)) throw SheetFault{};
}

// A text frame: the font from its keys, the text broken at words and at
// line breaks, top-aligned and cut at the frame, '&' a mnemonic prefix.
void drawTextFrame(gfx::DeviceContext& page, const PsfLookup& s, std::string_view section, size_t j,
                   const std::string& text, double dpi) {
  gfx::Font font;
  font.face = s.text(section, indexed(keys::kFontName, j), "", 70);
  const int16_t top = number(s, section, keys::kTop, j, 0);
  const int16_t left = number(s, section, keys::kLeft, j, 0);
  const int16_t width = number(s, section, keys::kWidth, j, 0);
  const int16_t height = number(s, section, keys::kHeight, j, 0);
  const int16_t style = number(s, section, keys::kStyle, j, 0);
  const int16_t size = number(s, section, keys::kFontSize, j, 2);
  font.italic = number(s, section, keys::kFontItalic, j, 0) != 0;
  // Bold frames are drawn bold, as the page that is sent draws them.
  font.weight = number(s, section, keys::kFontBold, j, 0) != 0 ? 700 : 400;
  font.underline = number(s, section, keys::kFontUnder, j, 0) != 0;
  font.strikeOut = number(s, section, keys::kFontStrike, j, 0) != 0;
  font.height = -roundEven(size * dpi / 72.0);
  // Only the rows on the page can show; the width stays whole, for the
  // word breaks and the alignment.
  const int shownHeight = std::min<int>(height, page.surface().height() - top);
  gfx::Surface frame = itemBitmap(width, shownHeight);
  if (!frame || text.empty()) return;
  gfx::DeviceContext dc(frame);
  dc.setFont(font);
  dc.setBackgroundMode(gfx::BackgroundMode::Transparent);
  gfx::Rect r{0, 0, width, height};
  const uint32_t align = style == 0 ? gfx::text::Left : style == 1 ? gfx::text::Center : gfx::text::Right;
  dc.drawText(text, r, gfx::text::Top | gfx::text::WordBreak | align);
  andOnto(page, left, top, frame);
}

// A picture of the sheet, reduced to black and white; none when it has no
// file.  A file that cannot be loaded is a fault.
gfx::Surface sheetPicture(const std::string& name, const std::string& programFolder) {
  if (name.empty()) return {};
  std::string path = name;
  if (plat::path::isWindowsPath(name)) path = plat::path::fromWindows(name);
  else if (name.front() != '/') path = plat::path::join(programFolder, name);
  if (!plat::path::exists(path)) return {};
  plat::imagekit::Bitmap picture;
  if (loadMonochromePicture(path, picture) != plat::imagekit::Status::Ok) throw SheetFault{};
  gfx::Surface s = itemBitmap(int(picture.width()), int(picture.height()));
  if (!s) return s;
  for (int y = 0; y < s.height(); ++y) {
    const uint8_t* in = picture.row(picture.height() - 1 - uint32_t(y));  // bottom-up
    uint8_t* out = s.row(y);
    for (int x = 0; x < s.width(); ++x)
      if (in[3 * x] == 0) out[x >> 3] |= uint8_t(0x80 >> (x & 7));  // black
  }
  return s;
}

void drawShapes(gfx::DeviceContext& page, const PsfLookup& s) {
  constexpr std::string_view shape = "SHAPE";
  const int16_t count = small(s.number("OBJCOUNT", "Shapect", 0));
  for (int i = 0; i <= count; ++i) {
    if (!present(s, shape, keys::kShapeTop, size_t(i))) continue;
    const int16_t left = number(s, shape, keys::kShapeLeft, i, 0), width = number(s, shape, keys::kShapeWidth, i, 0);
    const int16_t top = number(s, shape, keys::kShapeTop, i, 0), height = number(s, shape, keys::kShapeHeight, i, 0);
    const int16_t lineStyle = number(s, shape, keys::kShapeLineStyle, i, 0);
    const int16_t lineWidth = number(s, shape, keys::kShapeLineWidth, i, 0);
    const int16_t fill = number(s, shape, keys::kShapeFill, i, 0);
    const int16_t kind = number(s, shape, keys::kShapeStyle, i, 0);
    const int16_t right = small(int32_t(left) + width), bottom = small(int32_t(top) + height);
    if (kind != 0 && kind != 2 && kind != 4) continue;
    // The figure's own bitmap covers it and its pen; the rest of the page
    // would be white and leave the page alone.
    const int pad = std::max<int>(lineWidth, 1);
    const gfx::Rect box = gfx::Rect{std::min<int>(left, right) - pad, std::min<int>(top, bottom) - pad,
                                    std::max<int>(left, right) + pad, std::max<int>(top, bottom) + pad}
                              .intersected(page.surface().bounds());
    gfx::Surface item = itemBitmap(box.width(), box.height());
    if (!item) continue;
    gfx::DeviceContext dc(item);
    dc.setBrush(gfx::Brush::solid(fill == 1 ? gfx::kWhite : gfx::kBlack));
    dc.setPen(blackPen(lineStyle, lineWidth));
    const gfx::Rect r{left - box.left, top - box.top, right - box.left, bottom - box.top};
    if (kind == 0) dc.rectangle(r);
    else if (kind == 2) dc.ellipse(r);
    else {
      const int corner = roundEven((right - left) / 4.0);
      dc.roundRect(r, corner, corner);
    }
    andOnto(page, box.left, box.top, item);
  }
}

void drawBackground(gfx::DeviceContext& page, const PsfLookup& s, const std::string& programFolder) {
  const std::string path = s.text("Fileinfo", "tifffile", "");
  gfx::Surface picture = sheetPicture(path, programFolder);
  if (!picture) return;
  // Not stretched: cut at the page's bottom, only its own width.
  if (!page.bitBlt(0, 0, picture.width(), std::min(picture.height(), page.surface().height()), picture, 0, 0,
                   gfx::Rop::SrcAnd))
    throw SheetFault{};
}

std::string freeText(const PsfLookup& s, size_t j) {
  const int16_t lines = number(s, keys::kFreeTexts, keys::kTextCount, j, 0);
  std::string text;
  for (int k = 0; k < lines; ++k) {
    const std::string key = indexed(keys::kText, j) + std::to_string(k);
    const std::string* value = s.find(keys::kFreeTexts, key);
    std::string line = value ? s.text(keys::kFreeTexts, key, "", 70) : "\r";
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line.empty() ? "\r" : line + "\r";
  }
  return text;
}

void drawImages(gfx::DeviceContext& page, const PsfLookup& s, const std::string& programFolder) {
  const int16_t count = small(s.number("OBJCOUNT", "Imagect", 0));
  for (int i = 0; i <= count; ++i) {
    if (!present(s, keys::kImages, keys::kTop, size_t(i))) continue;
    const int16_t top = number(s, keys::kImages, keys::kTop, i, 0), left = number(s, keys::kImages, keys::kLeft, i, 0);
    const int16_t width = number(s, keys::kImages, keys::kWidth, i, 0);
    const int16_t height = number(s, keys::kImages, keys::kHeight, i, 0);
    gfx::Surface picture = sheetPicture(s.text(keys::kImages, indexed(keys::kBitmap, i), "", 260), programFolder);
    if (!picture) continue;
    if (!page.stretchBlt({left, top, left + width, top + height}, picture, picture.bounds(), gfx::Rop::SrcAnd))
      throw SheetFault{};
  }
}

void drawLines(gfx::DeviceContext& page, const PsfLookup& s) {
  const int16_t count = small(s.number("OBJCOUNT", "Linect", 0));
  for (int i = 0; i < count; ++i) {
    if (!present(s, keys::kLines, keys::kSx, size_t(i))) continue;
    const int16_t sx = number(s, keys::kLines, keys::kSx, i, 0), ex = number(s, keys::kLines, keys::kEx, i, 0);
    const int16_t sy = number(s, keys::kLines, keys::kSy, i, 0), ey = number(s, keys::kLines, keys::kEy, i, 0);
    const int16_t width = number(s, keys::kLines, keys::kWidth, i, 0);
    const int16_t style = number(s, keys::kLines, keys::kStyle, i, 0);
    const gfx::Pen old = page.setPen(blackPen(style, width));
    page.moveTo(sx, sy);
    page.lineTo(ex, ey);
    page.setPen(old);
  }
}

}  // namespace

std::optional<gfx::Size> sheetPageSize(const PsfLookup& sheet) {
  const std::string size = sheet.text("Fileinfo", "Size", "");
  if (size.size() < 2 || size[0] < '0' || size[0] > '3') return std::nullopt;
  const std::string rest = size.substr(1);
  char* end = nullptr;
  const double height = std::strtod(rest.c_str(), &end);
  if (end == rest.c_str() || *end != '\0' || !(height >= 0.5 && height < 32767.5)) return std::nullopt;
  return gfx::Size{size[0] == '1' ? 2048 : 1728, roundEven(height)};
}

bool drawSheet(gfx::DeviceContext& page, const PsfLookup& sheet, const SheetContent& content) {
  try {
    drawShapes(page, sheet);
    drawBackground(page, sheet, content.programFolder);
    for (size_t j = 0; j < content.sender.size(); ++j)
      if (present(sheet, keys::kSender, keys::kTop, j)) drawTextFrame(page, sheet, keys::kSender, j, content.sender[j], content.dpi);
    const int16_t dates = small(sheet.number("OBJCOUNT", "Dateselct", 0));
    for (int j = 0; j < dates; ++j) {
      if (!present(sheet, keys::kDates, keys::kTop, size_t(j))) continue;
      const int16_t dateNo = number(sheet, keys::kDates, keys::kDateStyle, j, 0);
      drawTextFrame(page, sheet, keys::kDates, j, content.dateText ? content.dateText(dateNo) : kRenderFailed,
                    content.dpi);
    }
    const int16_t texts = small(sheet.number("OBJCOUNT", "Freeselct", 0));
    for (int j = 0; j < texts; ++j)
      if (present(sheet, keys::kFreeTexts, keys::kTop, size_t(j)))
        drawTextFrame(page, sheet, keys::kFreeTexts, j, freeText(sheet, j), content.dpi);
    if (present(sheet, "Comment", keys::kTop, 0)) drawTextFrame(page, sheet, "Comment", 0, content.comment, content.dpi);
    drawImages(page, sheet, content.programFolder);
    drawLines(page, sheet);
    return true;
  } catch (const SheetFault&) {
    return false;
  }
}

bool drawRecipientFields(gfx::DeviceContext& page, const PsfLookup& sheet, const std::array<std::string, 12>& texts,
                         double dpi) {
  try {
    for (size_t i = 0; i < texts.size(); ++i)
      if (present(sheet, keys::kRecipient, keys::kTop, i)) drawTextFrame(page, sheet, keys::kRecipient, i, texts[i], dpi);
    return true;
  } catch (const SheetFault&) {
    return false;
  }
}

}  // namespace coverlet
