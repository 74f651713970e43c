// The journal window's layout.
#include <logbook/window_layout.h>

#include <cmath>
#include <cstdlib>

namespace logbook {

// Places the journal window's controls around a splitter at x, the tool frame to its left and the
// list to its right. Later values build on earlier ones, so the order of the assignments matters.
WindowLayout sizeControls(double x, int width, int innerHeight, const FixedSizes& f) {
  if (x < kSplitterMinimum) x = kSplitterMinimum;
  // Applied second, so in a window narrower than two minimums this limit wins.
  if (width - kSplitterMinimum < x) x = width - kSplitterMinimum;
  WindowLayout l;
  l.splitter = int(x);
  l.toolFrame.left = f.frameLeft;
  l.toolFrame.width = l.splitter;
  l.splitterMark.left = l.splitter;
  l.splitterMark.width = 150;
  l.list.left = l.splitter + 40;
  // The list starts 40 past the splitter, so its right edge falls at width - 100.
  l.list.width = width - (l.toolFrame.width + 140);
  l.title = {f.frameLeft, 0, width - 100, f.titleHeight};
  l.toolFrame.top = f.titleHeight + 20 - 90;
  l.list.top = l.toolFrame.top + 90;
  l.toolFrame.height = innerHeight - (f.titleHeight - 90) - f.statusBarHeight;
  l.list.height = l.toolFrame.height - f.closeButtonHeight - 150;
  l.closeButton = {width - 1700, l.list.height + f.titleHeight + 50, 1455, f.closeButtonHeight};
  // Ends at width - 1800, 100 short of the close button.
  l.countLine = {l.toolFrame.width + 300, l.closeButton.top + 50, width - l.toolFrame.width - 2100, 255};
  l.splitterMark.top = l.toolFrame.top;
  l.splitterMark.height = l.toolFrame.height;
  return l;
}

}  // namespace logbook
