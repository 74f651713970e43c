#include "cover_sections.h"

#include <algorithm>
#include <cstdint>

#include <plat/path.h>
#include <sheetkit/bmp_reader.h>

#include "cover_date.h"
#include "paths.h"
#include "process_state.h"

namespace sheetkit {

namespace {

using plat::gfx::Brush;
using plat::gfx::DeviceContext;
using plat::gfx::Font;
using plat::gfx::HatchStyle;
using plat::gfx::kBlack;
using plat::gfx::Pen;
using plat::gfx::Rect;
using plat::gfx::Rop;
using plat::gfx::Surface;

// Coordinates far outside any page are held there, so that the frame
// arithmetic cannot overflow.
constexpr int64_t kFar = int64_t(1) << 24;
int coord(int64_t v) { return int(std::clamp<int64_t>(v, -kFar, kFar)); }
int coord(double v) { return coord(int64_t(std::clamp<double>(v, -double(kFar), double(kFar)))); }

// The widest pen drawn.
constexpr int kWidestPen = 4096;

Rect frameRect(int64_t left, int64_t top, int64_t width, int64_t height) {
  return Rect{coord(left), coord(top), coord(left + width), coord(top + height)};
}

// Date and free-text frames are 10 % larger than their keys say.
Rect widenedRect(int64_t left, int64_t top, int64_t width, int64_t height) {
  return Rect{coord(left), coord(top), coord(double(left) + double(width) + double(width) * 0.1),
              coord(double(top) + double(height) + double(height) * 0.1)};
}

// Selects a font, pen or brush for one item and puts the previous back.
class FontFor {
 public:
  FontFor(DeviceContext& dc, const Font& f) : dc_(dc), previous_(dc.setFont(f)) {}
  ~FontFor() { dc_.setFont(previous_); }
  FontFor(const FontFor&) = delete;
  FontFor& operator=(const FontFor&) = delete;

 private:
  DeviceContext& dc_;
  Font previous_;
};

class PenAndBrushFor {
 public:
  PenAndBrushFor(DeviceContext& dc, const Pen& pen, const Brush& brush)
      : dc_(dc), pen_(dc.setPen(pen)), brush_(dc.setBrush(brush)) {}
  ~PenAndBrushFor() {
    dc_.setPen(pen_);
    dc_.setBrush(brush_);
  }
  PenAndBrushFor(const PenAndBrushFor&) = delete;
  PenAndBrushFor& operator=(const PenAndBrushFor&) = delete;

 private:
  DeviceContext& dc_;
  Pen pen_;
  Brush brush_;
};

// The item count of a section from [OBJCOUNT]; nothing when the key is missing.
std::optional<int32_t> itemCount(const PsfTemplate& t, const char* key) {
  int32_t n = t.number("OBJCOUNT", key);
  if (n == PsfTemplate::kMissing) return std::nullopt;
  return n;
}

// Reads the named required keys of item i into `out`; false when one is missing.
template <size_t N>
bool requiredKeys(const PsfTemplate& t, const char* section, int i, const char* const (&words)[N], int32_t (&out)[N]) {
  for (size_t k = 0; k < N; ++k) {
    auto v = t.required(section, words[k], i);
    if (!v) return false;
    out[k] = *v;
  }
  return true;
}

Pen blackPen(int32_t styleKey, int32_t width) {
  return Pen::fromStyleNumber(styleKey - 1, std::clamp(width, 0, kWidestPen), kBlack);
}

// A picture path: absolute when its second character is ':' (or it is a
// native absolute path); else looked for in the current folder, then in the
// install folder.  "" when it is nowhere.
std::string findPicture(const std::string& name) {
  if (name.size() >= 2 && name[1] == ':') return nativePath(name.c_str());
  std::string here = nativePath(name.c_str());
  if (fileExists(here)) return here;
  std::string install = installFolder();
  if (install.empty() || name.front() == '/') return std::string();
  return plat::path::join(install, plat::path::fromWindows(name));
}

void drawParticulars(CoverCanvas& c, const char* section, const CoverFieldRecord& record, int fields) {
  for (int i = 0; i < fields; ++i) {
    std::string text = coverField(record, i);
    if (text.empty() || (i == 10 && text == "-1") || c.t.number(section, "TOP", i) < 0) continue;
    TextFrame f = optionalFrame(c.t, section, i);
    FontFor font(c.dc, f.font);
    drawFrameText(c.dc, text, f.rect, f.style);
  }
}

}  // namespace

TextFrame optionalFrame(const PsfTemplate& t, const char* section, int index) {
  TextFrame f;
  f.rect = frameRect(t.number(section, "LEFT", index), t.number(section, "TOP", index),
                     t.number(section, "WIDTH", index), t.number(section, "HEIGHT", index));
  f.style = t.number(section, "STYLE", index);
  f.font = frameFont(t, section, index);
  return f;
}

RenderResult drawImages(CoverCanvas& c) {
  auto count = itemCount(c.t, "Imagect");
  if (!count) return RenderResult::MissingKey;
  static constexpr const char* kKeys[] = {"TOP", "LEFT", "WIDTH", "HEIGHT"};
  for (int i = 0; i < *count; ++i) {
    int32_t v[4];
    std::string name = c.t.text("IMAGE", "BMFILE", i);
    if (!requiredKeys(c.t, "IMAGE", i, kKeys, v) || name.empty()) return RenderResult::MissingKey;
    std::string path = findPicture(name);
    Surface picture;
    if (!fileExists(path) || loadMonoBmp(path, picture) != BmpResult::Ok) continue;
    c.dc.stretchBlt(frameRect(v[1], v[0], v[2], v[3]), picture, picture.bounds(), Rop::SrcCopy);
  }
  return RenderResult::Ok;
}

RenderResult drawDates(CoverCanvas& c) {
  auto count = itemCount(c.t, "Dateselct");
  if (!count) return RenderResult::MissingKey;
  static constexpr const char* kKeys[] = {"TOP",      "LEFT",       "WIDTH",    "HEIGHT",    "DATESTYLE", "STYLE",
                                          "FONTSIZE", "FONTITALIC", "FONTBOLD", "FONTUNDER", "FONTST"};
  static constexpr const char* kTexts[] = {"DATESTYLE2ST",  "DATESTYLE3ST",  "DATESTYLE1FMT",
                                           "DATESTYLE2FMT", "DATESTYLE3FMT", "FONTNAME"};
  for (int i = 0; i < *count; ++i) {
    int32_t v[11];
    if (!requiredKeys(c.t, "DATESEL", i, kKeys, v)) return RenderResult::MissingKey;
    for (const char* key : kTexts) {
      if (c.t.text("DATESEL", key, i).empty()) return RenderResult::MissingKey;
    }
    DateStyle style;
    style.style = v[4];
    for (int k = 0; k < 4; ++k)
      style.texts[k] = c.t.text("DATESEL", ("DATESTYLE" + std::to_string(k + 1) + "ST").c_str(), i);
    for (int k = 0; k < 3; ++k)
      style.formats[k] = c.t.text("DATESEL", ("DATESTYLE" + std::to_string(k + 1) + "FMT").c_str(), i);
    if (style.style <= 30 && usesEra(style.style)) {
      style.eraStart = c.t.text("DATESEL", "DATESTYLESTART", i);
      if (style.eraStart.empty()) return RenderResult::MissingKey;
    }
    FontFor font(c.dc, frameFont(c.t, "DATESEL", i));
    drawFrameText(c.dc, dateText(style, c.texts.today), widenedRect(v[1], v[0], v[2], v[3]), v[5]);
  }
  return RenderResult::Ok;
}

RenderResult drawFreeTexts(CoverCanvas& c) {
  auto count = itemCount(c.t, "Freeselct");
  if (!count) return RenderResult::MissingKey;
  static constexpr const char* kKeys[] = {"TOP",      "LEFT",       "WIDTH",    "HEIGHT",    "TEXT_C", "STYLE",
                                          "FONTSIZE", "FONTITALIC", "FONTBOLD", "FONTUNDER", "FONTST"};
  for (int i = 0; i < *count; ++i) {
    int32_t v[11];
    if (!requiredKeys(c.t, "FREESEL", i, kKeys, v) || c.t.text("FREESEL", "FONTNAME", i).empty())
      return RenderResult::MissingKey;
    FontFor font(c.dc, frameFont(c.t, "FREESEL", i));
    const int cell = std::max(c.dc.fontMetrics().height, 1);
    // Lines below the page are not looked up: they would not show.
    int64_t top = v[0];
    for (int32_t j = 0; j < v[4] && top < c.page.height; ++j, top += cell) {
      std::string line = c.t.text("FREESEL", "TEXT" + std::to_string(i) + std::to_string(j));
      drawFrameText(c.dc, line, widenedRect(v[1], top, v[2], v[3]), v[5]);
    }
  }
  return RenderResult::Ok;
}

RenderResult drawComment(CoverCanvas& c) {
  if (!c.texts.comment) return RenderResult::Ok;
  TextFrame f = commentFrame(c.t, "COMMENT");
  Rect into = f.rect;
  if (c.texts.fitCheck) {
    Rect measured;
    if (!commentFits(c.dc, c.t, c.texts.comment, &measured)) return RenderResult::CommentTooLong;
    into.right = measured.right;
    into.bottom = measured.bottom;
  }
  FontFor font(c.dc, f.font);
  drawFrameText(c.dc, trimTrailing(c.texts.comment), into, f.style);
  return RenderResult::Ok;
}

RenderResult drawSubject(CoverCanvas& c) {
  if (!c.texts.subject) return RenderResult::Ok;
  TextFrame f = commentFrame(c.t, "SUBJECT");
  FontFor font(c.dc, f.font);
  drawFrameText(c.dc, trimTrailing(c.texts.subject), f.rect, f.style);
  return RenderResult::Ok;
}

RenderResult drawRecipient(CoverCanvas& c) {
  if (c.texts.recipient) drawParticulars(c, "S_SEL", *c.texts.recipient, 12);
  return RenderResult::Ok;
}

RenderResult drawSender(CoverCanvas& c) {
  // The sender's honorific (field 11) is not drawn.
  if (c.texts.sender) drawParticulars(c, "H_SEL", *c.texts.sender, 11);
  return RenderResult::Ok;
}

RenderResult drawLines(CoverCanvas& c) {
  auto count = itemCount(c.t, "Linect");
  if (!count) return RenderResult::MissingKey;
  static constexpr const char* kKeys[] = {"SX", "EX", "SY", "EY", "WIDTH", "STYLE"};
  for (int i = 0; i < *count; ++i) {
    int32_t v[6];
    if (!requiredKeys(c.t, "LINE", i, kKeys, v)) return RenderResult::MissingKey;
    PenAndBrushFor tools(c.dc, blackPen(v[5], v[4]), c.dc.brush());
    c.dc.moveTo(coord(int64_t(v[0])), coord(int64_t(v[2])));
    c.dc.lineTo(coord(int64_t(v[1])), coord(int64_t(v[3])));
  }
  return RenderResult::Ok;
}

RenderResult drawShapes(CoverCanvas& c) {
  auto count = itemCount(c.t, "Shapect");
  if (!count) return RenderResult::MissingKey;
  static constexpr const char* kKeys[] = {"TOP", "LEFT", "WIDTH", "HEIGHT", "STYLE", "LWIDTH", "LSTYLE", "FSTYLE"};
  for (int i = 0; i < *count; ++i) {
    int32_t v[8];
    if (!requiredKeys(c.t, "SHAPE", i, kKeys, v)) return RenderResult::MissingKey;
    Brush brush = c.dc.brush();  // another brush style keeps the page's white brush
    if (v[7] == 0) brush = Brush::solid(kBlack);
    else if (v[7] == 1) brush = Brush::hollow();
    else if (v[7] == 2) brush = Brush::hatched(HatchStyle::Horizontal, kBlack);
    PenAndBrushFor tools(c.dc, blackPen(v[6], v[5]), brush);
    const Rect r = frameRect(v[1], v[0], v[2], v[3]);
    switch (v[4]) {
      case 0: c.dc.rectangle(r); break;
      case 2: c.dc.ellipse(r); break;
      case 4: c.dc.roundRect(r, coord((int64_t(v[1]) + v[2]) / 10), coord((int64_t(v[0]) + v[3]) / 10)); break;
      default: break;
    }
  }
  return RenderResult::Ok;
}

}  // namespace sheetkit
