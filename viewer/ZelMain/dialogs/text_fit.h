#pragma once
// Controls sized to their cfg texts: texts measured in the default GUI font
// (which the measured control then shows), combo boxes measured over their
// items, and the extents that every self-sizing dialog derives from them.
class QComboBox;
class QWidget;

namespace zelmain {

struct Extent {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const Extent&, const Extent&) = default;
};

// The measuring strings of the layouts.
inline constexpr const char* kTenX = "XXXXXXXXXX";
inline constexpr const char* kTwentyX = "XXXXXXXXXXXXXXXXXXXX";

// Gives the control the default GUI font and measures `text` in it, or the
// control's own text (its first 255 characters) when `text` is null.
Extent GetTextExtent(QWidget* control, const char* text = nullptr);
// The row height (mode -1) or the height with the list dropped (any other
// mode): width = widest item + the vertical scroll bar + 20, row height =
// tallest item + 4, dropped = row height x min(items + 1, 5) + 8.  The box
// gets the default GUI font.
Extent GetComboExtent(QComboBox* combo, int mode);
// The selection field and every item get the row height.
void FitComboItemHeights(QComboBox* combo);
// Sets an item height on a combo box's field and on its items (the rows
// of a box filled later keep their own).
void SetComboItemHeight(QComboBox* combo, int height);

// A check box or radio button: text width + a caption button's width, and
// at least a small caption button's height + 4.
Extent CheckExtent(QWidget* control);
// A push button: its text + 8 both ways, at least as wide as `measure`.
Extent ButtonExtent(QWidget* control, const char* measure = nullptr);

}  // namespace zelmain
