#pragma once
// The phone-book window's layout in twips: the tree on the left, the
// splitter handle at its right edge, the entry list beside it, the two
// titles above them and the button bar below, from the splitter position
// and the window's client size.  Also the window's numbers: its default
// placement, its least width and the splitter's limits.
#include <faxtools/twip_layout.h>

namespace phonebook {

using dispatcher::TwipRect;

inline constexpr int kDefaultLeft = 1000, kDefaultTop = 1000, kDefaultWidth = 9600, kDefaultHeight = 6500;
inline constexpr int kLeastWidth = 3000;   // a narrower window springs back
inline constexpr int kLeastTree = 1400;    // the layout's limit on both sides of the splitter
inline constexpr int kBarStop = 500;       // the drag bar's limit on both sides
inline constexpr int kTitlesHeight = 300;  // picTitles
inline constexpr int kButtonBarHeight = 735;  // Frame1
inline constexpr int kSplitterWidth = 150;    // imgSplitter
inline constexpr int kButtonWidth = 1455, kButtonHeight = 520, kButtonTop = 120;
// Command1(0) to (5): new entry, edit, delete, groups, close, device import.
inline constexpr int kButtonLefts[6] = {120, 1680, 3240, 4800, 7920, 6360};

struct PanelLayout {
  int x = 0;  // the splitter after the clamps
  TwipRect tree, splitter, list, treeTitle, listTitle, buttonBar;
};

// SizeControls: `x` the splitter wished for, kept 1400 twips from both
// sides (the right side wins in a window under 2800 twips); `width` and
// `height` the client area's, the status bar of `statusHeight` at its
// bottom; the titles' row `titlesHeight` high (more than drawn where the
// font in use needs it).
PanelLayout sizeControls(double x, int width, int height, int statusHeight, int titlesHeight = kTitlesHeight);

// The drag bar while the splitter moves: kept 500 twips from both sides.
inline double splitterBarLeft(double wanted, int width) { return dispatcher::barPosition(wanted, width); }

}  // namespace phonebook
