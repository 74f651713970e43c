#pragma once
// The send panel's layout in twips: every pane placed from the window's
// outer size and the three splitter positions (the vertical splitter X
// between the tabs and the recipients, the horizontal splitter Y above the
// subject and comment, the tree width inside the phone-book frame), the
// splitters' clamps, how they follow a resize, and the placement kept per
// user between runs.
#include <faxtools/twip_layout.h>

#include <plat/ui/user_settings.h>

#include <string_view>

namespace dispatcher {

// The sizes the layout does not change (design sizes).
struct PaneSizes {
  int toolBarWidth = 730;  // Frame2
  int statusBarHeight = 255;
  int splitterWidth = 120;  // imgSplitter
  int splitterHeight = 120;  // imgSplitter2
  int treeSplitterWidth = 75;  // Label8
};

struct PaneLayout {
  int x = 0, y = 0;  // the splitters after the clamps
  TwipRect tabStrip, splitter, splitter2, splitterLine;  // TabStrip1, imgSplitter, imgSplitter2, Label7
  TwipRect lower, subject, comment, coverList;           // Frame5, Text2, Text3, Combo1
  int lowerLabelsTop = 0;                                // Label4(0), Label4(1), Label5(0), Label5(1)
  TwipRect recipientFrame, recipientList;                // Frame3, ListView1
  int removeButtonTop = 0;                               // Command2(1)
  TwipRect bookFrame;                                    // Frame4(0), (1) and (2), relative to the window
  int entryBoxWidth = 0;                                 // Text1(0) to (2)
  int paneHeight = 0;                                    // TreeView1, ListView2 and Label8
  int mailListWidth = 0, mailListHeight = 0;             // ListView3
};

// ArrangePanes: X and Y wished for, W and H the window's outer size.
PaneLayout arrangePanes(double x, double y, int w, int h, const PaneSizes& sizes = {});

// SizeControls2: the tree width clamped to 350 .. frame width - 700 (the
// upper bound wins in a frame too narrow for both).
struct TreeLayout {
  int treeWidth = 0, splitterLeft = 0, listLeft = 0, listWidth = 0;
};
TreeLayout sizeTreeAndList(double x, int bookFrameWidth);

// The Resize handler's wishes: the splitter's new place from its place
// now, the new outer size and the size at the last layout.
double resizedSplitterX(double left, int w, int lastW, const PaneSizes& sizes = {});
double resizedSplitterY(double top, int h, int lastH);

// Where a release puts a splitter dragged to `barPosition`: the vertical
// ones where the bar is, the horizontal one 60 twips above its bar's top
// as the bar is drawn, so a press and release without a move leaves it in
// place (the bar starts at the splitter's own top).
double releasedSplitterY(double barTop, double splitterTop, bool moved);

// The per-user settings store of the program's title, section "Settings".
inline constexpr std::string_view kPlacementSection = "Settings";
using plat::ui::saveUserSetting;
using plat::ui::userSetting;
using plat::ui::settingNumber;

}  // namespace dispatcher
