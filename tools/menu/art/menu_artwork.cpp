// Draws the launcher's bitmaps at build time: the page background, the
// welcome bands, the Back and Exit buttons and every strip in its normal
// (blue, white text) and hover (yellow, black text) look, as PNG files
// named by bitmap number.
//   menu_artwork <folder>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <string>

namespace {

// Channels run from 0 to 1, as cairo takes them, not from 0 to 255.
struct Rgb {
  double r, g, b;
};

// Draws `s` with (x, y) as the top left of the text block, not its baseline. Lines wrap between
// words at `width` pixels, and `align` works inside that width, so centring over a whole bitmap
// needs x = 0 and the bitmap's full width.
void text(cairo_t* cr, const char* s, const char* font, double x, double y, double width, Rgb c,
          PangoAlignment align = PANGO_ALIGN_LEFT) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_from_string(font);
  pango_layout_set_font_description(layout, desc);
  // Pango counts in its own units, PANGO_SCALE to a pixel; a bare pixel count would make the
  // column far too narrow.
  pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  pango_layout_set_alignment(layout, align);
  pango_layout_set_text(layout, s, -1);
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(desc);
  g_object_unref(layout);
}

// A vertical blue gradient over the whole surface.
void gradient(cairo_t* cr, int w, int h) {
  // The gradient line ends at `h`, so a 72-row banner runs through the same full dark-to-light
  // range as the 380-row page.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.05, 0.15, 0.45);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.35, 0.55, 0.85);
  cairo_set_source(cr, p);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  // This drops only our reference; the context keeps its own while the pattern is its source.
  cairo_pattern_destroy(p);
}

// Fills rows y to y + h across the width and centres one line of text in them. The text starts 12
// pixels above the middle: y = 300 and h = 34 put its top at 305.
void band(cairo_t* cr, int w, double y, double h, const char* s, const char* font) {
  cairo_set_source_rgb(cr, 0.02, 0.08, 0.3);
  cairo_rectangle(cr, 0, y, w, h);
  cairo_fill(cr);
  text(cr, s, font, 0, y + h / 2 - 12, w, {1, 1, 1}, PANGO_ALIGN_CENTER);
}

// Takes over the surface and releases it whether or not the write succeeds, so callers must not
// use it afterwards. The folder has to exist already, since nothing here creates it.
bool save(const std::string& folder, int id, cairo_surface_t* s) {
  const std::string path = folder + "/" + std::to_string(id) + ".png";
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  if (!ok) std::fprintf(stderr, "menu_artwork: cannot write %s\n", path.c_str());
  return ok;
}

// Makes the surface, lets `draw(cr, w, h)` paint it and hands it to save(). A new surface is
// black, so `draw` has to cover whatever should not stay so.
template <typename Draw>
bool bitmap(const std::string& folder, int id, int w, int h, Draw draw) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  draw(cr, w, h);
  cairo_destroy(cr);
  // Cairo keeps an error from creating the surface in the surface itself, so it comes out here as
  // a failed write.
  return save(folder, id, s);
}

bool strip(const std::string& folder, int id, const char* label, bool hover) {
  return bitmap(folder, id, 460, 40, [&](cairo_t* cr, int w, int h) {
    if (hover) {
      cairo_set_source_rgb(cr, 1.0, 0.85, 0.1);
    } else {
      cairo_set_source_rgb(cr, 0.1, 0.25, 0.7);
    }
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Half-pixel offsets put the one-pixel line exactly on whole pixels. The frame thus covers
    // columns 0 to 453 and rows 0 to 36, the 454 x 37 that kStripWidth and kStripHeight give as
    // the drawn part; the remaining edge holds only the fill.
    cairo_rectangle(cr, 0.5, 0.5, 453, 36);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The text column ends at 14 + 430 = 444, inside the frame; a longer label would wrap to a
    // second line.
    text(cr, label, "Sans Bold 12", 14, 8, 430, hover ? Rgb{0, 0, 0} : Rgb{1, 1, 1});
  });
}

bool button(const std::string& folder, int id, int w, const char* label) {
  return bitmap(folder, id, w, 26, [&](cairo_t* cr, int width, int h) {
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_rectangle(cr, 0, 0, width, h);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    // For a width of 74 the line runs from 0.5 to 73.5 and so fills the outermost columns, 0 and
    // 73.
    cairo_rectangle(cr, 0.5, 0.5, width - 1, h - 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    text(cr, label, "Sans 10", 0, 4, width, {0, 0, 0}, PANGO_ALIGN_CENTER);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: menu_artwork <folder>\n");
    return 2;
  }
  const std::string out = argv[1];
  bool ok = true;
  // `&=` does not short-circuit: after a failed write the other bitmaps are still drawn, and the
  // exit code reports the failure at the end. The size matches kPageWidth and kPageHeight.
  ok &= bitmap(out, 252, 585, 380, [](cairo_t* cr, int w, int h) {
    gradient(cr, w, h);
    band(cr, w, 300, 34, "Document Management System", "Sans Bold Italic 16");
  });
  ok &= bitmap(out, 207, 585, 239, [](cairo_t* cr, int w, int) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // Starting at 30 with a width of w - 60 leaves equal margins of 30 pixels.
    text(cr, "Welcome", "Sans Bold 20", 30, 20, w - 60, {0.05, 0.15, 0.45});
    text(cr,
         "Thank you for purchasing this Norvalent product.\n\n"
         "This CD holds several utilities for your machine: the Norvalent-QLS software, the printer driver, "
         "the fax gateway software and the firmware update utility.\n\n"
         "Please read the Read Me First document before you install any of them.",
         "Sans 11", 30, 70, w - 60, {0, 0, 0});
  });
  ok &= bitmap(out, 271, 585, 72, [](cairo_t* cr, int w, int h) {
    gradient(cr, w, h);
    text(cr, "TALViO", "Serif Bold Italic 28", 0, 14, w, {1, 1, 1}, PANGO_ALIGN_CENTER);
  });
  ok &= bitmap(out, 267, 585, 70, [](cairo_t* cr, int w, int h) {
    band(cr, w, 0, h, "Document Management System", "Sans Bold Italic 16");
  });
  ok &= button(out, 259, 74, "Back");
  ok &= button(out, 260, 75, "Exit");
  struct Pair {
    int normal, hover;
    const char* label;
  };
  // Hover numbers follow no rule from the normal ones (239 goes with 223, 343 with 342), so each
  // pair is written out. Repeated labels are separate bitmaps; a repeated number would overwrite
  // an earlier file.
  const Pair strips[] = {
      {239, 223, "Read Me First"},
      {319, 321, "View Operating Instructions"},
      {320, 324, "View Operating Instructions"},
      {236, 237, "Install Norvalent-QLS Software"},
      {247, 250, "Install Printer Driver"},
      {343, 342, "Install Printer Driver"},
      {248, 249, "Install LPR Monitor (Required for network printing)"},
      {344, 345, "Install Fax Gateway Software"},
      {226, 227, "Install Firmware Update Utility"},
      {325, 327, "Norvalent-QLS"},
      {326, 335, "Norvalent-QLS"},
      {328, 330, "Printer Driver"},
      {329, 331, "Printer Driver"},
      {313, 232, "Fax Gateway"},
      {307, 334, "Firmware Update Utility"},
      {302, 305, "Adobe Acrobat Reader 5.0"},
      {303, 306, "Adobe Acrobat Reader 5.0"},
  };
  for (const Pair& p : strips) {
    ok &= strip(out, p.normal, p.label, false);
    ok &= strip(out, p.hover, p.label, true);
  }
  return ok ? 0 : 1;
}
