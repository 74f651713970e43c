#pragma once
// The panel's geometry without windows: the unit conversions of the chosen
// resolution, the preview's sizes, the selection rectangle in view
// coordinates and its mapping to the working area in scan pixels, and the
// mouse's hit zones, drags and minimum size on that rectangle.
#include "panel.h"

#include <scanner/records.h>

#include <cstdint>

namespace operface {

// 25 / 25.4: millimetres to pixels of the 25 dots-per-inch preview.
inline constexpr double kPreviewScale = 0.984252;
inline constexpr double kInchPerMm = 0.03937008;
// The image starts this far from the preview window's left and top edges.
inline constexpr int kViewOrigin = 17;

enum ConvKind { kMmToPxX = 0, kMmToPxY = 1, kPxToMmX = 2, kPxToMmY = 3 };

struct Converted {
  double value = 0;
  double dpi = 0;  // the axis's resolution in dots per inch
};
// Millimetres to pixels or back for a resolution entry, truncated to
// hundredths.
Converted Convert(double v, ConvKind kind, const scanner::ScanResEntry& r);

// The resolution entry of the current settings (the first when out of range).
const scanner::ScanResEntry& CurrentResolution(const Panel& p);
const scanner::ScanTypeEntry& CurrentType(const Panel& p);

// The preview's sizes for a paper and preview resolution.
struct PreviewSize {
  int w = 0, h = 0;    // the image, preview pixels
  int vw = 0, vh = 0;  // the view: the paper at 25 dots per inch
  double W = 0, H = 0; // the paper, millimetres
};
PreviewSize PreviewSizeFor(const scanner::ScanConfigTable& t, uint8_t paper, uint32_t dpi);

// The selection rectangle in view coordinates, edges included, with the
// hundredths of each edge beside it.
struct SelRect {
  int L = 0, T = 0, R = 0, B = 0;
  int fL = 0, fT = 0, fR = 0, fB = 0;
  friend bool operator==(const SelRect&, const SelRect&) = default;
};
struct Bounds {
  int L = 0, T = 0, R = 0, B = 0;
};
inline Bounds BoundsOf(const PreviewSize& s) { return {kViewOrigin, kViewOrigin, s.w + 15, s.h + 15}; }

// Scan pixels per preview pixel; false when the preview has no size.
struct Scale {
  double sx = 0, sy = 0;
  bool valid() const { return sx > 0 && sy > 0; }
};
Scale ScaleOf(const PreviewSize& s, const scanner::ScanResEntry& r);
SelRect AreaToRect(const WorkArea& a, const Scale& s);
WorkArea RectToArea(const SelRect& r, const Scale& s);

// The hit zones of the rectangle, in the order they are tested.
enum class Handle : uint8_t { None, TopLeft, TopRight, BottomRight, BottomLeft, Left, Top, Right, Bottom, Move };
Handle HitTest(int x, int y, const SelRect& r, const Bounds& b, bool locked);

// A drag of the rectangle with the mouse, in view coordinates.
class AreaDrag {
 public:
  // Starts at the press point; false when nothing is dragged (locked and
  // no move hit).
  bool start(int x, int y, SelRect& r, const Bounds& b, bool locked);
  // The pointer at (x, y): the rectangle follows.
  void apply(int x, int y, SelRect& r, const Bounds& b);
  // After the button went up at (x, y): a resized or new rectangle grows
  // to the minimum size; true when it grew.
  bool enforceMinimum(int x, int y, SelRect& r, const Bounds& b, int minW, int minH) const;
  bool moving() const { return move_; }
  // The corner being dragged, for the cursor.
  Handle corner() const;

 private:
  bool move_ = false, newRect_ = false;
  bool left_ = false, top_ = false, right_ = false, bottom_ = false;
  bool anchorLeft_ = true, anchorTop_ = true;
  int pressX_ = 0, pressY_ = 0;
  int offL_ = 0, offT_ = 0, offR_ = 0, offB_ = 0;
};

// The scroll position that centres the rectangle's span [lo, hi] in a
// visible extent of an image extent, within the image.
int CentredScroll(int lo, int hi, int visible, int extent);

}  // namespace operface
