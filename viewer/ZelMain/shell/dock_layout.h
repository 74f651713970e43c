#pragma once
// The arithmetic of the frame's client window: where the page window, the
// docked side windows (the left window and the pan window) and the plug-in
// bar lie, the splitters between them, and where a side window dragged by
// its caption would go.  Rectangles are in the client window's coordinates
// (a floating window's in screen coordinates); the client window applies
// what these compute to its children.
#include <zelcmn/win32.h>

#include <cstdint>

#include "frame_records.h"

namespace zelmain {

inline constexpr int32_t kDockGap = 5;

struct DockSide {
  int32_t style = dock::Floating;  // dock::Floating, Left or Right
  bool visible = false;
  RECT rect{};  // docked: in client coordinates
  bool docked() const { return visible && style != dock::Floating; }
};

struct DockLayout {
  RECT client{};
  bool pluginVisible = false;
  int32_t pluginHeight = 60;
  RECT page{};
  DockSide side[2];  // 0 the left window, 1 the pan window
  // The work area: the client less the plug-in bar.
  RECT work() const;
  // The bar's rectangle when shown.
  RECT pluginRect() const;
};

// Lays the docked windows and the page window out over the work area,
// keeping the side windows' widths (a shared column split in the
// proportion of its windows' heights, the upper one at least 15 high).
void layOutDocked(DockLayout& l);
// A side window shown or hidden, the others giving or taking its space.
void showSide(DockLayout& l, int which, bool show);
// The plug-in bar shown or hidden: the page window and the docked windows
// follow its top and bottom.
void showPluginBar(DockLayout& l, bool show);

// The splitter under a point: 0 none, 1 beside the page window on the
// docked side, 2 right of it with windows on both sides, 3 between two
// windows of one column.
int splitterAt(const DockLayout& l, int32_t x, int32_t y);
// The band's starting position (x for codes 1 and 2, y for 3) and the
// position after the pointer moved by `delta`.
int32_t splitterStart(const DockLayout& l, int code);
int32_t splitterMoved(const DockLayout& l, int code, int32_t start, int32_t delta);
// The band dropped at `pos`.
void applySplitter(DockLayout& l, int code, int32_t pos);

// Where a dragged side window would go.
struct DockDrop {
  int32_t style = dock::Floating;
  RECT target{};    // floating: screen; docked: client coordinates
  RECT feedback{};  // the frame shown meanwhile, in client coordinates
};
struct DockSize {
  int32_t cx = 0, cy = 0;
};
struct DockDrag {
  int which = 0;             // the dragged window
  int32_t grabX = 0, grabY = 0;  // the grab point, as 1/10000 of the window's width and height
  DockSize floatingSize{}, dockedSize{};
  POINT clientOrigin{};      // the client window's top-left on the screen
};
DockDrop computeDrop(const DockLayout& l, const DockDrag& d, int32_t x, int32_t y);
// The drop applied to the model: styles, rectangles, the page window.
void applyDrop(DockLayout& l, int which, const DockDrop& drop);

}  // namespace zelmain
