#pragma once
// The page's own pointer editing: lines and rectangles are selected by a
// press, show their hover pointers, are dragged by their marks (Line2 and
// Shape4 double as outlines, the item itself waits for the release), and
// are snapped to the grid on the release.  Positions are view pixels of the
// page box; page positions add the scroll values.
#include <coverlet/designer/sheet_model.h>

#include <cstdint>
#include <functional>
#include <utility>

namespace coverlet::designer {

// A value to the nearest 16-bit whole number, halves to even; values
// beyond the range stop at its ends.
int16_t round16(double v);

// The line hit tests.  An end point is hit within 5 pixels on both axes;
// the body of a line without slope (horizontal or vertical) within 5
// pixels of its box; a sloped line's body inside its box where the
// pointer's slope from the first end point, round(10 dx / dy) in 16 bits,
// is the line's.
bool lineEndHit(float ex, float ey, float x, float y);
bool lineBodyHit(const Item& line, float x, float y);

// The grid of a snap and one axis of the page box: the scroll bar's value
// and maximum and the box's inner size along the axis.
struct SnapGrid {
  float step = 20;  // gridStep; 1 while the grid is off
  int dots = 40;    // gridDots
  float zoom = 0.5f;
};
struct SnapAxis {
  int scroll = 0, scrollMax = 0, inner = 0;
};
// A size to the nearest grid step (a half step goes up).
float snapSize(float v, const SnapGrid& g);
// A position to the nearest grid line of the page, kept one step before
// the page's end and pushed one step in from its start: a line's end point
// (`extent` the coordinate itself before the snap) or a rectangle's top or
// left (`extent` its snapped size).
float snapPosition(float v, float extent, bool endPoint, const SnapGrid& g, const SnapAxis& a);

// What the page's pointer handling asks of the window.
struct PageHost {
  std::function<void()> confinePointer;  // to the page box
  std::function<void()> restorePointer;  // the clip rectangle saved at load
  // The "option" menu, or the edit menu of the empty page pressed at (x, y).
  std::function<void(bool optionMenu, float x, float y)> popupMenu;
};

class PagePointer {
 public:
  PagePointer(SheetModel& model, PageHost host) : m_(model), host_(std::move(host)) {}

  enum Button : int { Left = 1, Right = 2, Middle = 4 };
  // The page box's button and pointer events; `buttons` holds the buttons
  // held (Left | Right | Middle).
  void press(int button, float x, float y);
  void move(int buttons, float x, float y);
  void release(int button, float x, float y);
  // The page box took the focus.
  void focusGained() { m_.shape1Visible = false; }

 private:
  void leftPress(float x, float y);
  void rightPress(float x, float y);
  // The first rectangle whose outline or inside holds the point, with its
  // hit; -1 for none.
  std::pair<int, HitResult> rectangleAt(float x, float y);
  void hoverLines(int buttons, float x, float y);
  void hoverRectangle(float x, float y);
  void autoScroll(float x, float y);
  void outline(float x, float y);
  void resizeOutline(float x, float y, const Item& r);
  void applyDrag(float x, float y);
  // Line2 laid over a line, Shape4 over a rectangle, and shown.
  void markLine(const Item& line);
  void markRectangle(const Item& rect);
  Item* selectedLine();
  Item* selectedRectangle();
  SnapGrid grid() const { return {m_.gridPitchPixels, m_.gridPitchDots, m_.zoomFactor}; }
  SnapAxis axis(bool horizontal) const;

  SheetModel& m_;
  PageHost host_;
};

}  // namespace coverlet::designer
