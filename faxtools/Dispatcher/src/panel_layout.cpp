// The send panel's pane layout.
#include <dispatcher/panel_layout.h>

#include <cmath>

namespace dispatcher {

namespace {

int whole(double v) { return static_cast<int>(std::lround(v)); }

// Design places the layout starts from.
constexpr int kTabLeft = 795, kTabTop = 120;
constexpr int kLowerLeft = 720;
constexpr int kCommentTop = 480;
constexpr int kAddButtonTop = 960;

}  // namespace

PaneLayout arrangePanes(double x, double y, int w, int h, const PaneSizes& z) {
  PaneLayout l;
  const int low = z.toolBarWidth + 1000;
  if (low > x) x = low;
  if (w - low < x) x = w - low;  // the upper bound wins in a narrow window
  if (y >= 1000) {
    if (h - 1000 - z.statusBarHeight < y) y = h - 1000 - z.statusBarHeight;
  } else {
    y = 1000;
  }
  l.x = whole(x);
  l.y = whole(y);
  l.tabStrip = {kTabLeft, kTabTop, l.x - kTabLeft, 0};
  l.lower = {kLowerLeft, l.y + 150, w - 880, 0};
  l.lower.height = h - l.lower.top - 800 - z.statusBarHeight;
  l.comment = {120, kCommentTop, l.lower.width - 120, l.lower.height - 840};
  l.subject = {1680, 40, l.lower.width - 1680, 315};
  l.coverList = {120, kCommentTop + l.comment.height + 75, 2175, 0};
  l.lowerLabelsTop = kCommentTop + l.comment.height + 165;
  l.tabStrip.height = l.lower.top - 300;
  l.recipientFrame.top = kTabTop;
  l.recipientFrame.height = l.lower.top - 300;
  l.recipientFrame.left = l.tabStrip.width + l.tabStrip.left + z.splitterWidth;
  l.recipientFrame.width = w - l.recipientFrame.left - 100;
  l.recipientList = {360, 440, l.recipientFrame.width - 420, l.recipientFrame.height - 530};
  l.removeButtonTop = kAddButtonTop + 600;
  l.bookFrame = {840, 480, l.tabStrip.width - 125, l.tabStrip.height - 500};
  l.entryBoxWidth = l.bookFrame.width - 1740;
  l.paneHeight = l.bookFrame.height - 55;
  l.mailListWidth = l.bookFrame.width - 25;
  l.mailListHeight = l.bookFrame.height - 155;
  l.splitter = {l.x, l.tabStrip.top, z.splitterWidth, l.tabStrip.height};
  l.splitter2 = {l.lower.left + 80, l.y, l.lower.width - 80, z.splitterHeight};
  l.splitterLine = {l.lower.left + 80, l.y, l.lower.width - 100, 45};
  return l;
}

TreeLayout sizeTreeAndList(double x, int bookFrameWidth) {
  if (x < 350) x = 350;
  if (bookFrameWidth - 700 < x) x = bookFrameWidth - 700;
  TreeLayout t;
  t.treeWidth = whole(x);
  t.splitterLeft = t.treeWidth;
  t.listLeft = t.treeWidth + 40;
  t.listWidth = bookFrameWidth - (t.treeWidth + 140);
  return t;
}

double resizedSplitterX(double left, int w, int lastW, const PaneSizes& z) {
  const int t = z.toolBarWidth + 1000;
  if (t >= w && t >= lastW) return t;
  if (t <= w && t > lastW) return (w - t) / 2.0;
  if (t <= w && t <= lastW) return left + (w - lastW) / 2.0;
  return t;
}

double resizedSplitterY(double top, int h, int lastH) {
  if (h <= 1000 && lastH <= 1000) return 1000;
  if (h >= 1000 && lastH < 1000) return (h - 1000) / 2.0;
  if (h >= 1000 && lastH >= 1000) return top + (h - lastH) / 2.0;
  return 1000;
}

double releasedSplitterY(double barTop, double splitterTop, bool moved) { return moved ? barTop - 60 : splitterTop; }

}  // namespace dispatcher
