#pragma once
// A drawing context on a surface, in the style of the Win32 device context:
// a selected pen, brush and font, text and background colours, a current
// position, and drawing, text and block-transfer calls.  Nothing is
// antialiased; the same calls give the same pixels in every run and thread.
// A context is used by one thread at a time; contexts on different surfaces
// may draw in different threads at once.
#include <plat/export.h>
#include <plat/gfx/objects.h>
#include <plat/gfx/region.h>
#include <plat/gfx/surface.h>
#include <plat/gfx/types.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace plat::gfx {

enum class BackgroundMode : int32_t { Transparent = 1, Opaque = 2 };

// How a stretch combines the pixels it drops or spreads.
enum class StretchMode : int32_t {
  BlackOnWhite = 1,  // dropped pixels are combined by AND: black survives (the default)
  Nearest = 3,       // each target pixel takes the source pixel under its centre
  Halftone = 4,      // area average, ordered dither on 1-bit targets
};

// Raster operations of block transfers, with the Win32 codes.  They combine
// pixel values with white as all ones, so on a 1-bit target And keeps black
// from both, Or keeps white from both and Xor with white inverts.
enum class Rop : uint32_t {
  Blackness = 0x00000042,
  NotSrcErase = 0x001100A6,  // ~(S | D)
  NotSrcCopy = 0x00330008,   // ~S
  SrcErase = 0x00440328,     // S & ~D
  DstInvert = 0x00550009,    // ~D
  SrcInvert = 0x00660046,    // S ^ D
  SrcAnd = 0x008800C6,       // S & D
  MergePaint = 0x00BB0226,   // ~S | D
  SrcCopy = 0x00CC0020,      // S
  SrcPaint = 0x00EE0086,     // S | D
  Whiteness = 0x00FF0062,
};

// Text formats of drawText, with the Win32 flag values.
namespace text {
inline constexpr uint32_t Left = 0x0;
inline constexpr uint32_t Top = 0x0;
inline constexpr uint32_t Center = 0x1;
inline constexpr uint32_t Right = 0x2;
inline constexpr uint32_t VCenter = 0x4;
inline constexpr uint32_t Bottom = 0x8;
inline constexpr uint32_t WordBreak = 0x10;   // break lines to the rectangle's width
inline constexpr uint32_t SingleLine = 0x20;  // line breaks in the text do not break
inline constexpr uint32_t ExpandTabs = 0x40;  // tab stops every 8 average characters
inline constexpr uint32_t NoClip = 0x100;
inline constexpr uint32_t CalcRect = 0x400;  // measure only: the rectangle is set to the text
inline constexpr uint32_t NoPrefix = 0x800;  // '&' is drawn as it stands
}  // namespace text

class PLAT_EXPORT DeviceContext {
 public:
  // Draws on `target`, which must outlive the context.  The defaults: a
  // black solid pen of width 1, a white solid brush, the default font, black
  // text on an opaque white background.
  explicit DeviceContext(Surface& target);
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  Surface& surface() { return *target_; }
  const Surface& surface() const { return *target_; }

  // Selection.  Each returns the value it replaces.
  Pen setPen(const Pen& pen);
  Brush setBrush(const Brush& brush);
  Font setFont(const Font& font);
  Rgb setTextColour(Rgb colour);
  Rgb setBackgroundColour(Rgb colour);
  BackgroundMode setBackgroundMode(BackgroundMode mode);
  PolyFillMode setPolyFillMode(PolyFillMode mode);
  StretchMode setStretchMode(StretchMode mode);
  const Pen& pen() const;
  const Brush& brush() const;
  const Font& font() const;
  Rgb textColour() const;
  Rgb backgroundColour() const;

  // Drawing is limited to this rectangle (and always to the surface).
  void setClipRect(const Rect& clip);
  // Drawing is limited to the pixels of this region (a copy is kept); lines,
  // figures, fills, text and block transfers all keep to it.
  void setClipRegion(const Region& clip);
  // Removes the clip rectangle and the clip region.
  void clearClip();

  // Lines with the pen; the end point itself is not drawn.
  void moveTo(int x, int y);
  void lineTo(int x, int y);
  Point position() const;
  void polyline(std::span<const Point> points);

  // Figures: the outline with the pen, the inside with the brush.  Right and
  // bottom are exclusive, as with every rectangle here.
  void rectangle(const Rect& r);
  void ellipse(const Rect& r);
  void roundRect(const Rect& r, int ellipseWidth, int ellipseHeight);
  void polygon(std::span<const Point> points);
  // Fills with a brush, without the pen.
  void fillRect(const Rect& r, const Brush& brush);
  void fillRegion(const Region& region, const Brush& brush);

  // Text in the selected font, UTF-8.  textOut puts the top-left of the
  // text's cell at (x, y).
  void textOut(int x, int y, std::string_view utf8);
  // Draws text in a rectangle with the text:: format flags and returns the
  // height of the text.  With text::CalcRect nothing is drawn: the
  // rectangle's right and bottom are set to bound the text (its width kept
  // for word-broken text that fits).
  int drawText(std::string_view utf8, Rect& rect, uint32_t format);
  Size textExtent(std::string_view utf8);
  FontMetrics fontMetrics();
  int charWidth(char32_t ch);

  // Block transfers from a surface (or a context's surface) with a raster
  // operation.  Between formats, 1-bit sources draw black in the text colour
  // and white in the background colour of this context; colour sources give a
  // 1-bit target white where they hold the source context's background colour
  // (white for a plain surface) and black elsewhere.  False when the
  // operation is not one of Rop or a surface is invalid.
  bool bitBlt(int x, int y, int width, int height, const Surface& src, int sx, int sy, Rop rop);
  bool bitBlt(int x, int y, int width, int height, const DeviceContext& src, int sx, int sy, Rop rop);
  // Stretches a source rectangle onto a target rectangle by the stretch mode.
  bool stretchBlt(const Rect& target, const Surface& src, const Rect& source, Rop rop);
  bool stretchBlt(const Rect& target, const DeviceContext& src, const Rect& source, Rop rop);

  struct State;

 private:
  Surface* target_;
  std::unique_ptr<State> state_;
};

}  // namespace plat::gfx
