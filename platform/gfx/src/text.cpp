// Text: pango shapes and breaks the lines, and every line is placed in
// cells of the font's cell height, the way the Win32 text calls laid text
// out, then painted through a coverage mask.
#include <glib.h>
#include <plat/text.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "font_engine.h"
#include "font_setup.h"
#include "mask.h"
#include "state.h"

namespace plat::gfx {

namespace {

// Lines wider than this are not broken (and pango's units stay in range).
constexpr int kWidestLine = 1 << 20;

int toPixels(int pangoUnits) { return (pangoUnits + PANGO_SCALE / 2) / PANGO_SCALE; }

// The text as it is shown: valid UTF-8, tabs and (for one line) line breaks
// turned into blanks, and '&' prefixes resolved into underlined characters.
struct ShownText {
  std::string text;
  std::vector<std::pair<unsigned, unsigned>> underlined;  // byte ranges
  bool endsWithBreak = false;
};

ShownText prepare(std::string_view in, uint32_t format) {
  ShownText out;
  gchar* valid = g_utf8_make_valid(in.data(), gssize(in.size()));
  std::string_view s = valid;
  bool prefix = !(format & text::NoPrefix);
  bool oneLine = format & text::SingleLine;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\t' && !(format & text::ExpandTabs)) c = ' ';
    if (oneLine && (c == '\r' || c == '\n')) {
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      c = ' ';
    }
    if (prefix && c == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') {
        out.text += '&';
        ++i;
      } else if (i + 1 < s.size()) {
        size_t n = std::min(plat::text::utf8Length(static_cast<unsigned char>(s[i + 1])), s.size() - i - 1);
        out.underlined.emplace_back(unsigned(out.text.size()), unsigned(out.text.size() + n));
        out.text.append(s.substr(i + 1, n));
        i += n;
      }
      continue;
    }
    out.text += c;
  }
  g_free(valid);
  out.endsWithBreak = !out.text.empty() && (out.text.back() == '\n' || out.text.back() == '\r');
  return out;
}

struct Line {
  PangoLayoutLine* line;
  int width;                                    // pixels, without the blanks at a break
  std::vector<std::pair<int, int>> underlined;  // columns from the line's start
};

class TextLayout {
 public:
  TextLayout(detail::FontEngine& engine, const detail::ResolvedFont& rf, const ShownText& shown, int wrapWidth,
             bool tabs)
      : layout_(pango_layout_new(engine.context())) {
    pango_layout_set_font_description(layout_, rf.description);
    pango_layout_set_auto_dir(layout_, FALSE);
    pango_layout_set_text(layout_, shown.text.data(), int(shown.text.size()));
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_language_new(pango_language_from_string(rf.language.c_str())));
    // Words broken between characters get no hyphen, as in an edit control.
    pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
    pango_layout_set_attributes(layout_, attrs);
    pango_attr_list_unref(attrs);
    if (wrapWidth > 0) {
      double units = std::min(wrapWidth, kWidestLine) / rf.xScale;
      pango_layout_set_width(layout_, int(std::min<double>(units, kWidestLine)) * PANGO_SCALE);
      pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    }
    if (tabs) {
      int step = int(8 * rf.metrics.aveCharWidth / rf.xScale);
      PangoTabArray* t = pango_tab_array_new(2, TRUE);
      pango_tab_array_set_tab(t, 0, PANGO_TAB_LEFT, step);
      pango_tab_array_set_tab(t, 1, PANGO_TAB_LEFT, 2 * step);
      pango_layout_set_tabs(layout_, t);
      pango_tab_array_free(t);
    }
    collect(shown, rf.xScale);
  }
  ~TextLayout() { g_object_unref(layout_); }
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  int widest() const {
    int w = 0;
    for (const Line& l : lines_) w = std::max(w, l.width);
    return w;
  }

 private:
  void collect(const ShownText& shown, double xScale) {
    // Columns as drawn: pango's units stretched by the font's width.
    auto columns = [xScale](int units) { return toPixels(int(std::lround(units * xScale))); };
    if (shown.text.empty()) return;
    const char* text = pango_layout_get_text(layout_);
    for (GSList* it = pango_layout_get_lines_readonly(layout_); it; it = it->next) {
      auto* line = static_cast<PangoLayoutLine*>(it->data);
      auto* next = it->next ? static_cast<PangoLayoutLine*>(it->next->data) : nullptr;
      PangoRectangle logical;
      pango_layout_line_get_extents(line, nullptr, &logical);
      int width = logical.width;
      if (next && !next->is_paragraph_start) {
        // Blanks where the line was broken take no room.
        int end = line->start_index + line->length;
        while (end > line->start_index && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
        if (end < line->start_index + line->length) pango_layout_line_index_to_x(line, end, FALSE, &width);
      }
      Line l{line, columns(width), {}};
      // The characters that a prefix underlines, as column ranges of the line.
      for (auto [start, end] : shown.underlined) {
        if (int(start) < line->start_index || int(start) >= line->start_index + line->length) continue;
        int x0 = 0, x1 = 0;
        pango_layout_line_index_to_x(line, int(start), FALSE, &x0);
        pango_layout_line_index_to_x(line, int(end), FALSE, &x1);
        l.underlined.emplace_back(columns(x0), columns(x1));
      }
      lines_.push_back(std::move(l));
    }
    // A line break at the very end ends the last line; it starts no new one.
    if (shown.endsWithBreak && !lines_.empty() && lines_.back().line->length == 0) lines_.pop_back();
  }

  PangoLayout* layout_;
  std::vector<Line> lines_;
};

// The layout drawText made last on a context, with what it was made from.
struct KeptLayout {
  KeptLayout(detail::FontEngine& engine, const detail::ResolvedFont& rf, ShownText text, int wrapWidth, bool tabs)
      : generation(detail::fontGeneration()),
        engine(&engine),
        font(&rf),
        serial(pango_context_get_serial(engine.context())),
        shown(std::move(text)),
        wrapWidth(wrapWidth),
        tabs(tabs),
        layout(engine, rf, shown, wrapWidth, tabs) {}
  bool sameAs(detail::FontEngine& e, const detail::ResolvedFont& rf, const ShownText& s, int width, bool t) const {
    return generation == detail::fontGeneration() && engine == &e && font == &rf && serial == pango_context_get_serial(e.context()) && wrapWidth == width &&
           tabs == t && shown.text == s.text && shown.underlined == s.underlined &&
           shown.endsWithBreak == s.endsWithBreak;
  }

  // The font set-up's; an engine rebuilt for another set-up may place its
  // fonts where the old ones were.
  unsigned generation;
  const detail::FontEngine* engine;
  const detail::ResolvedFont* font;
  unsigned serial;  // the pango context's, which changes with its fonts and settings
  ShownText shown;
  int wrapWidth;
  bool tabs;
  TextLayout layout;
};

// The layout of `shown`: the context's last one when it was made from the
// same text, font, width and tabs, so that a measure (CalcRect) and the
// draw of the same text after it shape the text once.
const TextLayout& layoutOf(DeviceContext::State& st, detail::FontEngine& engine, const detail::ResolvedFont& rf,
                           ShownText shown, int wrapWidth, bool tabs) {
  auto kept = std::static_pointer_cast<KeptLayout>(st.lastTextLayout);
  if (kept && kept->sameAs(engine, rf, shown, wrapWidth, tabs)) return kept->layout;
  kept = std::make_shared<KeptLayout>(engine, rf, std::move(shown), wrapWidth, tabs);
  st.lastTextLayout = kept;
  return kept->layout;
}

// Where text is turned: the point it turns about and the angle of the
// font's escapement, counter-clockwise.
struct TextTurn {
  double x = 0;
  double y = 0;
  double radians = 0;
};

TextTurn turnOf(const Font& font, int x, int y) {
  return TextTurn{double(x), double(y), font.escapement % 3600 * M_PI / 1800.0};
}

// A line of a stretched or turned font: everything (background, glyphs,
// decoration) goes through cairo under the turn, into masks over the
// bounds of the turned cell.
void paintTurnedLine(Surface& s, const DeviceContext::State& st, const detail::ResolvedFont& rf, const Line& line,
                     int x, int top, const Rect& clip, const TextTurn& turn) {
  const FontMetrics& m = rf.metrics;
  int baseline = top + m.ascent;
  double margin = m.maxCharWidth + 2;
  double cx[] = {x - margin, x + line.width + margin};
  double cy[] = {top - double(m.height), top + 2.0 * m.height};
  double c = std::cos(turn.radians), sn = std::sin(turn.radians);
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (double px : cx) {
    for (double py : cy) {
      // Counter-clockwise on a surface whose y grows downwards.
      double dx = px - turn.x, dy = py - turn.y;
      double tx = turn.x + dx * c + dy * sn, ty = turn.y - dx * sn + dy * c;
      x0 = std::min(x0, tx);
      y0 = std::min(y0, ty);
      x1 = std::max(x1, tx);
      y1 = std::max(y1, ty);
    }
  }
  constexpr double kFar = 1 << 22;
  auto px = [&](double v) { return int(std::clamp(std::floor(v), -kFar, kFar)); };
  Rect area = Rect{px(x0) - 1, px(y0) - 1, px(x1) + 2, px(y1) + 2}.intersected(clip);
  if (area.empty()) return;
  auto frame = [&](cairo_t* cr) {
    cairo_translate(cr, turn.x, turn.y);
    cairo_rotate(cr, -turn.radians);
    cairo_translate(cr, -turn.x, -turn.y);
  };
  if (st.opaque()) {
    detail::Mask back = detail::renderMask(area, [&](cairo_t* cr) {
      frame(cr);
      cairo_rectangle(cr, x, top, line.width, m.height);
      cairo_fill(cr);
    });
    detail::paintMask(s, back, clip, st.clipped(detail::solidPaint(s, st.backgroundColour)));
  }
  detail::Mask ink = detail::renderMask(area, [&](cairo_t* cr) {
    frame(cr);
    auto rule = [&](int r0, int r1, int offset, int thickness) {
      cairo_rectangle(cr, x + r0, baseline + offset, r1 - r0, thickness);
      cairo_fill(cr);
    };
    if (st.font.underline) rule(0, line.width, rf.underlineOffset, rf.underlineThickness);
    if (st.font.strikeOut) rule(0, line.width, rf.strikeOffset, rf.strikeThickness);
    for (auto [r0, r1] : line.underlined) rule(r0, r1, rf.underlineOffset, rf.underlineThickness);
    cairo_translate(cr, x, baseline);
    cairo_scale(cr, rf.xScale, 1.0);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout_line(cr, line.line);
  });
  detail::paintMask(s, ink, clip, st.clipped(detail::solidPaint(s, st.textColour)));
}

// Paints one line with its cell's top-left at (x, top): the background when
// it is opaque, the glyphs, then underline and strike-out rows.
void paintLine(Surface& s, const DeviceContext::State& st, const detail::ResolvedFont& rf, const Line& line, int x,
               int top, const Rect& clip, const TextTurn& turn) {
  if (turn.radians != 0 || rf.xScale != 1.0) {
    paintTurnedLine(s, st, rf, line, x, top, clip, turn);
    return;
  }
  const FontMetrics& m = rf.metrics;
  if (st.opaque()) {
    detail::paintRect(s, Rect{x, top, x + line.width, top + m.height}, clip,
                      st.clipped(detail::solidPaint(s, st.backgroundColour)));
  }
  PangoRectangle inkBox, logical;
  pango_layout_line_get_pixel_extents(line.line, &inkBox, &logical);
  int baseline = top + m.ascent;
  Rect area{x + std::min(inkBox.x, 0) - 1, std::min(top, baseline + inkBox.y),
            x + std::max({inkBox.x + inkBox.width, logical.width, line.width}) + 1,
            std::max(top + m.height, baseline + inkBox.y + inkBox.height)};
  area = area.intersected(clip);
  detail::Paint ink = st.clipped(detail::solidPaint(s, st.textColour));
  if (!area.empty() && inkBox.width > 0) {
    detail::Mask mask = detail::renderMask(area, [&](cairo_t* cr) {
      cairo_move_to(cr, x, baseline);
      pango_cairo_show_layout_line(cr, line.line);
    });
    detail::paintMask(s, mask, clip, ink);
  }
  auto rule = [&](int x0, int x1, int offset, int thickness) {
    detail::paintRect(s, Rect{x + x0, baseline + offset, x + x1, baseline + offset + thickness}, clip, ink);
  };
  if (st.font.underline) rule(0, line.width, rf.underlineOffset, rf.underlineThickness);
  if (st.font.strikeOut) rule(0, line.width, rf.strikeOffset, rf.strikeThickness);
  for (auto [x0, x1] : line.underlined) rule(x0, x1, rf.underlineOffset, rf.underlineThickness);
}

}  // namespace

int DeviceContext::drawText(std::string_view utf8, Rect& rect, uint32_t format) {
  detail::FontEngine& engine = detail::FontEngine::current();
  const detail::ResolvedFont& rf = engine.resolve(state_->font);
  bool wrap = (format & text::WordBreak) && !(format & text::SingleLine);
  const TextLayout& layout = layoutOf(*state_, engine, rf, prepare(utf8, format), wrap ? std::max(rect.width(), 1) : 0,
                                      format & text::ExpandTabs);
  int cell = rf.metrics.height;
  int total = int(layout.lines().size()) * cell;
  if (format & text::CalcRect) {
    rect.right = rect.left + layout.widest();
    rect.bottom = rect.top + total;
    return total;
  }
  int top = rect.top;
  if (format & text::VCenter) top = rect.top + (rect.height() - total) / 2;
  else if (format & text::Bottom) top = rect.bottom - total;
  Rect clip = state_->drawable(*target_);
  // Turned text turns about the rectangle's top-left corner and is not cut
  // to the (unturned) rectangle.
  TextTurn turn = turnOf(state_->font, rect.left, rect.top);
  bool turned = turn.radians != 0;
  if (!(format & text::NoClip) && !turned) clip = clip.intersected(rect.normalized());
  for (const Line& line : layout.lines()) {
    int x = rect.left;
    if (format & text::Center) x = rect.left + (rect.width() - line.width) / 2;
    else if (format & text::Right) x = rect.right - line.width;
    if (turned || (top < clip.bottom && top + cell > clip.top)) {
      paintLine(*target_, *state_, rf, line, x, top, clip, turn);
    }
    top += cell;
  }
  return total;
}

void DeviceContext::textOut(int x, int y, std::string_view utf8) {
  detail::FontEngine& engine = detail::FontEngine::current();
  const detail::ResolvedFont& rf = engine.resolve(state_->font);
  ShownText shown = prepare(utf8, text::SingleLine | text::NoPrefix);
  TextLayout layout(engine, rf, shown, 0, false);
  if (layout.lines().empty()) return;
  paintLine(*target_, *state_, rf, layout.lines().front(), x, y, state_->drawable(*target_),
            turnOf(state_->font, x, y));
}

Size DeviceContext::textExtent(std::string_view utf8) {
  detail::FontEngine& engine = detail::FontEngine::current();
  const detail::ResolvedFont& rf = engine.resolve(state_->font);
  ShownText shown = prepare(utf8, text::SingleLine | text::NoPrefix);
  TextLayout layout(engine, rf, shown, 0, false);
  return Size{layout.widest(), rf.metrics.height};
}

FontMetrics DeviceContext::fontMetrics() { return detail::FontEngine::current().resolve(state_->font).metrics; }

int DeviceContext::charWidth(char32_t ch) {
  char buf[8];
  int n = g_unichar_to_utf8(gunichar(ch), buf);
  return textExtent(std::string_view(buf, size_t(n))).width;
}

}  // namespace plat::gfx
