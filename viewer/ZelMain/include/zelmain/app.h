#pragma once
// The viewer's cursor table: 39 cursors made once and handed out by number
// to the page view, the bookmark tree, the thumbnail control and the frame.
#include <plat/export.h>

class QCursor;

// Entry n of the table (0 the arrow, 1 the hourglass, 4 to 9 the cross and
// the sizing arrows, the others the viewer's own pictures); null for the
// empty entries 19 and 33 and for a number outside 0 to 38.
NV_ENTRY const QCursor* ZelMainGetCursorHandle(int n);

class CZelMainApp {
 public:
  static constexpr int kCursorCount = 39;
  static const QCursor* GetCursorHandle(int n) { return ZelMainGetCursorHandle(n); }
};
