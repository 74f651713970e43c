// Draws the document manager's pictures at build time, as PNG files:
//   IDB_LOGO.png   256 x 96, the product logo on light grey (204, 204, 204),
//                  which the windows draw transparent
//   Paperdesk.png  32 x 32, the program icon (icon 128)
//   toolbar.png    the tool bar's 25 button images of 16 x 15, side by side
//                  in button order
//   paperdesk_artwork <folder>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// Channels run from 0 to 255 and are scaled to cairo's 0 to 1. The colour stays the current source
// until the next call, so it must be set before the fill, stroke or text it is meant for.
void rgb(cairo_t* cr, int r, int g, int b) { cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0); }

// The outline is centred on the edge and reaches half a unit outside it. That is why outlined
// boxes sit on half coordinates: x 2.5 with width 11 strokes exactly the pixel columns 2 and 13.
// Without an outline the fill alone shows.
void box(cairo_t* cr, double x, double y, double w, double h, int r, int g, int b, bool outline = true) {
  cairo_rectangle(cr, x, y, w, h);
  rgb(cr, r, g, b);
  if (!outline) {
    cairo_fill(cr);
    return;
  }
  // The path has to survive the fill, because the stroke below draws the same rectangle; a plain
  // fill would clear it.
  cairo_fill_preserve(cr);
  rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// A sheet with a folded corner, its top-left at (x, y).
void sheet(cairo_t* cr, double x, double y, double w, double h) {
  // The fold cuts a third of the width off the top right corner: a sheet 9 wide loses a triangle
  // of 3 by 3.
  const double f = w / 3;
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + w - f, y);
  cairo_line_to(cr, x + w, y + f);
  cairo_line_to(cr, x + w, y + h);
  cairo_line_to(cr, x, y + h);
  cairo_close_path(cr);
  // The white is opaque, so a sheet hides whatever was drawn under it, and the order of calls
  // decides which sheet lies in front.
  rgb(cr, 255, 255, 255);
  cairo_fill_preserve(cr);
  rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void folder(cairo_t* cr, double x, double y, double w, double h) {
  // The tab covers the left half from y + 2 to y + 4 and the body runs from there to y + h, so the
  // top two units of the given height stay empty.
  box(cr, x, y + 2, w / 2, 2, 230, 190, 60);
  box(cr, x, y + 4, w, h - 4, 250, 210, 80);
}

// The text at (x, y); with `room`, the font made smaller until the text
// is no wider than that.
void text(cairo_t* cr, const char* s, const char* font, double x, double y, int room = 0) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_from_string(font);
  pango_layout_set_font_description(layout, desc);
  pango_layout_set_text(layout, s, -1);
  // Measures, then shrinks by one point a round until the text fits. It stops at 6 points even
  // when the text is still too wide, and a `room` of 0 keeps the font as given.
  for (int width = 0, height = 0;;) {
    pango_layout_get_pixel_size(layout, &width, &height);
    const int size = pango_font_description_get_size(desc);
    if (room <= 0 || width <= room || size <= PANGO_SCALE * 6) break;
    pango_font_description_set_size(desc, size - PANGO_SCALE);
    // The layout holds its own copy of the description, so the smaller size has no effect until it
    // is set again.
    pango_layout_set_font_description(layout, desc);
  }
  // The current point becomes the top left corner of the layout, not the baseline; the text takes
  // the colour the caller set.
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(desc);
  g_object_unref(layout);
}

// Angles are in radians, and since y grows downwards they advance clockwise on the picture: 3.6 to
// 6.6 starts at the left, passes over the top and ends at the right.
void arrowArc(cairo_t* cr, double cx, double cy, double r, double from, double to) {
  cairo_set_line_width(cr, 1.5);
  rgb(cr, 0, 0, 160);
  cairo_arc(cr, cx, cy, r, from, to);
  cairo_stroke(cr);
  // The end point of the arc, where a 3 x 3 square stands for the arrow head. Centre (8, 8),
  // radius 5 and `to` 6.6 give about (12.8, 9.6).
  const double ex = cx + r * std::cos(to), ey = cy + r * std::sin(to);
  cairo_rectangle(cr, ex - 1.5, ey - 1.5, 3, 3);
  cairo_fill(cr);
}

// Takes over the surface and destroys it whether or not the write succeeds, so callers must not
// use it afterwards.
bool save(const std::string& path, cairo_surface_t* s) {
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  if (!ok) std::fprintf(stderr, "paperdesk_artwork: cannot write %s\n", path.c_str());
  return ok;
}

bool drawLogo(const std::string& folder) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 256, 96);
  cairo_t* cr = cairo_create(s);
  // This format has no alpha, so the background must be painted; the ARGB32 pictures start out
  // transparent instead.
  rgb(cr, 204, 204, 204);
  cairo_paint(cr);
  // Three stacked sheets and the product name beside them.
  sheet(cr, 20, 14, 40, 56);
  sheet(cr, 28, 20, 40, 56);
  sheet(cr, 36, 26, 40, 56);
  rgb(cr, 0, 70, 160);
  // Four text lines at y 44, 52, 60 and 68, gathered in one path for a single fill. They lie
  // within the front sheet, below its fold.
  for (int i = 0; i < 4; ++i) cairo_rectangle(cr, 42, 44 + 8 * i, 26, 3);
  cairo_fill(cr);
  rgb(cr, 0, 50, 130);
  // The room is 156 pixels, which leaves a margin of 8 at the right edge.
  text(cr, "Digital", "DejaVu Sans Bold 16", 92, 20, 256 - 92 - 8);
  text(cr, "Paperdesk", "DejaVu Sans Bold 22", 92, 44, 256 - 92 - 8);
  cairo_destroy(cr);
  return save(folder + "/IDB_LOGO.png", s);
}

bool drawIcon(const std::string& out) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
  cairo_t* cr = cairo_create(s);
  // The folder comes first so that the sheet covers part of it.
  folder(cr, 1.5, 10.5, 29, 20);
  sheet(cr, 8.5, 2.5, 16, 20);
  cairo_destroy(cr);
  return save(out + "/Paperdesk.png", s);
}

bool drawToolBar(const std::string& folderPath) {
  constexpr int kW = 16, kH = 15;
  // The pictures of the buttons, in button order.
  const std::function<void(cairo_t*)> buttons[] = {
      [](cairo_t* cr) { sheet(cr, 3.5, 1.5, 9, 12); },                                     // document open
      [](cairo_t* cr) { folder(cr, 1.5, 2.5, 13, 10); },                                   // new folder
      [](cairo_t* cr) { folder(cr, 1.5, 3.5, 12, 9); arrowArc(cr, 11, 5, 3, 3.1, 5.5); },  // open (import)
      [](cairo_t* cr) { box(cr, 2.5, 2.5, 11, 10, 60, 60, 160); box(cr, 5.5, 2.5, 5, 4, 255, 255, 255); },  // save as
      [](cairo_t* cr) { box(cr, 1.5, 6.5, 13, 6, 180, 180, 180); box(cr, 3.5, 3.5, 9, 3, 120, 120, 120); },  // acquire
      [](cairo_t* cr) { box(cr, 1.5, 6.5, 13, 5, 200, 200, 200); sheet(cr, 4.5, 1.5, 7, 5); sheet(cr, 4.5, 10.5, 7, 3); },  // print
      [](cairo_t* cr) { arrowArc(cr, 8, 8, 5, 3.6, 6.6); },                                 // undo
      [](cairo_t* cr) {  // cut
        cairo_set_line_width(cr, 1.2);
        rgb(cr, 0, 0, 0);
        cairo_move_to(cr, 4, 1); cairo_line_to(cr, 10, 10);
        cairo_move_to(cr, 12, 1); cairo_line_to(cr, 6, 10);
        cairo_stroke(cr);
        // The stroke before has emptied the path, so no line joins the blades to this ring. The
        // end angle 6.3 is just over a full turn and closes the circle.
        cairo_arc(cr, 5, 12, 2, 0, 6.3); cairo_stroke(cr);
        cairo_arc(cr, 11, 12, 2, 0, 6.3); cairo_stroke(cr);
      },
      [](cairo_t* cr) { sheet(cr, 1.5, 1.5, 8, 10); sheet(cr, 6.5, 4.5, 8, 10); },          // copy
      [](cairo_t* cr) { box(cr, 2.5, 2.5, 10, 11, 170, 120, 60); sheet(cr, 6.5, 5.5, 8, 9); },  // paste
      [](cairo_t* cr) {  // find
        cairo_set_line_width(cr, 1.5);
        rgb(cr, 0, 0, 0);
        cairo_arc(cr, 6.5, 6.5, 4, 0, 6.3); cairo_stroke(cr);
        cairo_move_to(cr, 9.5, 9.5); cairo_line_to(cr, 14, 14); cairo_stroke(cr);
      },
      [](cairo_t* cr) { for (int i = 0; i < 4; ++i) box(cr, 1.5 + 7 * (i % 2), 1.5 + 7 * (i / 2), 5, 5, 255, 255, 255); },  // line up
      [](cairo_t* cr) { for (int i = 0; i < 4; ++i) box(cr, 1.5 + 7 * (i % 2), 1.5 + 7 * (i / 2), 5, 5, 0, 0, 160); },  // all select
      [](cairo_t* cr) { box(cr, 3.5, 3.5, 9, 10, 200, 200, 200); box(cr, 2.5, 1.5, 11, 2, 150, 150, 150); },  // delete
      [](cairo_t* cr) { sheet(cr, 1.5, 1.5, 8, 10); sheet(cr, 6.5, 3.5, 8, 10); box(cr, 9, 8, 3, 3, 0, 0, 160, false); },  // duplicate
      [](cairo_t* cr) { sheet(cr, 2.5, 4.5, 8, 10); arrowArc(cr, 8, 7, 5, 3.6, 5.8); },     // 90 clockwise
      [](cairo_t* cr) { sheet(cr, 2.5, 4.5, 8, 10); arrowArc(cr, 8, 7, 5, 3.1, 6.3); },     // 180
      [](cairo_t* cr) { sheet(cr, 5.5, 4.5, 8, 10); arrowArc(cr, 8, 7, 5, 6.3, 3.6 + 3.14); },  // 90 counterclockwise
      [](cairo_t* cr) { sheet(cr, 1.5, 1.5, 7, 9); sheet(cr, 4.5, 3.5, 7, 9); sheet(cr, 7.5, 5.5, 7, 9); },  // group
      [](cairo_t* cr) { sheet(cr, 0.5, 3.5, 6, 9); sheet(cr, 9.5, 3.5, 6, 9); },            // un-group
      [](cairo_t* cr) { sheet(cr, 0.5, 3.5, 6, 9); sheet(cr, 9.5, 3.5, 6, 9); box(cr, 10, 6, 4, 4, 0, 0, 160, false); },  // un-group page
      [](cairo_t* cr) {  // slant correction
        sheet(cr, 3.5, 2.5, 9, 11);
        cairo_set_line_width(cr, 1);
        // `sheet` leaves black as the source, so the red has to be set after it.
        rgb(cr, 160, 0, 0);
        cairo_move_to(cr, 5, 12); cairo_line_to(cr, 11, 5); cairo_stroke(cr);
      },
      [](cairo_t* cr) { sheet(cr, 3.5, 1.5, 9, 12); box(cr, 5.5, 6.5, 5, 2, 0, 0, 0, false); },  // edge enhancement
      [](cairo_t* cr) {  // noise elimination
        sheet(cr, 3.5, 1.5, 9, 12);
        rgb(cr, 0, 0, 0);
        // x alternates between 5 and 8 while y goes 4, 6, 8, 10, 12, which scatters the specks in
        // a zigzag.
        for (int i = 0; i < 5; ++i) cairo_rectangle(cr, 5 + (i * 3) % 6, 4 + i * 2, 1, 1);
        cairo_fill(cr);
      },
      [](cairo_t* cr) { box(cr, 2.5, 2.5, 11, 11, 255, 255, 255); box(cr, 2.5, 2.5, 5.5, 11, 0, 0, 0, false); },  // invert
  };
  constexpr int kCount = int(sizeof buttons / sizeof buttons[0]);
  // Adding or dropping a picture stops the build here, since the position in the array decides
  // which button a picture belongs to.
  static_assert(kCount == 25);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW * kCount, kH);
  cairo_t* cr = cairo_create(s);
  for (int i = 0; i < kCount; ++i) {
    // Each picture draws in its own coordinates from (0, 0). Without the save and restore the
    // shifts would add up and the clips would intersect to nothing; the clip keeps a picture out
    // of its neighbours' cells.
    cairo_save(cr);
    cairo_translate(cr, kW * i, 0);
    cairo_rectangle(cr, 0, 0, kW, kH);
    cairo_clip(cr);
    buttons[i](cr);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  return save(folderPath + "/toolbar.png", s);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: paperdesk_artwork <folder>\n");
    return 2;
  }
  const std::string out = argv[1];
  // The first failure skips the remaining pictures and gives exit code 1; files already written
  // stay.
  return drawLogo(out) && drawIcon(out) && drawToolBar(out) ? 0 : 1;
}
