#pragma once
// Pens, brushes and fonts, numbered as the Win32 drawing calls numbered
// their styles so that values read from files pass straight through.
#include <plat/export.h>
#include <plat/gfx/types.h>

#include <cstdint>
#include <string>

namespace plat::gfx {

enum class PenStyle : int32_t {
  Solid = 0,
  Dash = 1,         // 18 pixels on, 6 off
  Dot = 2,          // 3 on, 3 off
  DashDot = 3,      // 9 on, 6 off, 3 on, 6 off
  DashDotDot = 4,   // 9 on, 3 off, 3 on, 3 off, 3 on, 3 off
  Null = 5,         // draws nothing
  InsideFrame = 6,  // solid, kept inside the outline of a figure
};

// A pen of width 0 or 1 is one pixel wide.  The broken styles are drawn one
// pixel wide only: wider pens of those styles draw solid, as on Win32.  A
// style number outside 0..6 reads as Null.
struct PLAT_EXPORT Pen {
  PenStyle style = PenStyle::Solid;
  int width = 1;
  Rgb colour = kBlack;

  static Pen fromStyleNumber(int32_t style, int width, Rgb colour);
};

enum class BrushStyle : int32_t { Solid = 0, Hollow = 1, Hatched = 2 };

enum class HatchStyle : int32_t {
  Horizontal = 0,  // -----
  Vertical = 1,    // |||||
  FDiagonal = 2,   // \\\\\ (top left to bottom right)
  BDiagonal = 3,   // ///// (bottom left to top right)
  Cross = 4,       // +++++
  DiagCross = 5,   // xxxxx
};

// Hatch lines are 8 pixels apart, aligned to the surface's origin; the gaps
// take the background colour when the background mode is opaque.
struct Brush {
  BrushStyle style = BrushStyle::Solid;
  Rgb colour = kWhite;
  HatchStyle hatch = HatchStyle::Horizontal;

  static Brush solid(Rgb c) { return {BrushStyle::Solid, c, HatchStyle::Horizontal}; }
  static Brush hollow() { return {BrushStyle::Hollow, kWhite, HatchStyle::Horizontal}; }
  static Brush hatched(HatchStyle h, Rgb c) { return {BrushStyle::Hatched, c, h}; }
};

// A font.  `height` above 0 asks for that cell height in pixels (ascent plus
// descent), below 0 for that character (em) height, 0 for the default.  The
// face is looked up through fontconfig; the Win32 faces ("MS Gothic",
// "Arial", ...) map to installed fonts, and a face that is missing falls back
// to a font of the same kind.
//
// `width` above 0 asks for that average character width: the glyphs are
// stretched or narrowed to it.  `escapement` turns every line of text
// counter-clockwise about the point the text is placed at, in tenths of a
// degree.  `charSet` and `pitchAndFamily` are the Win32 bytes: when the face
// is not installed they pick the fallback (charset 128 a Japanese face; the
// roman family a serif face, fixed pitch or the modern family a monospaced
// one).
struct Font {
  std::string face;
  int height = 0;
  int weight = 400;  // 100..900; 0 means 400, 700 is bold
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int width = 0;
  int escapement = 0;
  uint8_t charSet = 1;  // DEFAULT_CHARSET
  uint8_t pitchAndFamily = 0;
};

struct FontMetrics {
  int height = 0;  // cell height: ascent + descent
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;  // cell height minus the em height
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  int weight = 400;
  std::string family;  // the family that was found for the face
};

}  // namespace plat::gfx
