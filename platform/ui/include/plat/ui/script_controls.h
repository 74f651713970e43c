#pragma once
// Works the standard controls of a window (a dialog, a page, a frame's
// views) by control number and item index with real input events: list
// views and list boxes (rows, check boxes, column headers, label edits),
// tree views (items by their path of indexes from the top, expanded and
// collapsed with the arrow keys), tab controls, up-down arrows and grids
// (<plat/ui/grid.h>: cells by the grid's own row and column, the fixed
// header row 0 and number column 0 among them).  A
// control or item that is not there is a failure for the script's failure
// handler (<plat/ui/script.h>).
#include <plat/export.h>

#include <QPointer>

#include <string>
#include <string_view>
#include <vector>

class QAbstractSlider;
class QWidget;

namespace plat::ui::script {

// Scroll bars and sliders (<plat/ui/scroll_bar.h> among them) worked with
// real pointer events: a click on an arrow (a line; a slider has none) or
// in the channel before or after the thumb (a page), and a drag of the
// thumb with the left button held, in `steps` moves, to where the position
// `to` lies.  False (after the failure handler) for a part the control
// lacks.
enum class ScrollPart { LineUp, LineDown, PageUp, PageDown };
PLAT_EXPORT bool clickScrollPart(QAbstractSlider* control, ScrollPart part);
PLAT_EXPORT bool dragThumb(QAbstractSlider* control, int to, int steps = 4);

class PLAT_EXPORT ControlDriver {
 public:
  // The control numbered `id` among the window's descendants (the shown one first).
  ControlDriver(QWidget* window, int id);
  bool found() const { return control_ != nullptr; }

  // A click on row `index` (a list view's or list box's) or on tab `index`;
  // on a grid, on the cell (index, column).
  ControlDriver& clickItem(int index, int column = 0);
  ControlDriver& doubleClickCell(int row, int column);
  // A drag with the left button from one grid cell to another.
  ControlDriver& dragCells(int row1, int column1, int row2, int column2);
  // A key (virtual-key code, with Shift or Ctrl) pressed in the control;
  // `text` is the character it types, if any.
  ControlDriver& press(int virtualKey, bool shift = false, bool ctrl = false, std::string_view text = {});
  ControlDriver& doubleClickItem(int index);
  // A list view row's check box toggled (the row made current, then Space).
  ControlDriver& toggleCheck(int index);
  // A click on a list view's column header (a grid's header row).
  ControlDriver& clickColumn(int column);
  // F2 on row `index`, the text typed over the label (an empty text
  // erases it) and Return.
  ControlDriver& editLabel(int index, std::string_view text);
  // A tree view's item made current by a click, then Right (expand) or Left (collapse).
  ControlDriver& clickTreeItem(const std::vector<int>& path);
  ControlDriver& expandTreeItem(const std::vector<int>& path, bool expand = true);
  // F2 on a tree view's item, the text typed over its label and Return
  // (nothing typed when the program refused the edit).
  ControlDriver& editTreeLabel(const std::vector<int>& path, std::string_view text);
  // Up-down arrows: `steps` clicks on the arrow that raises the position
  // (positive) or the one that lowers it.
  ControlDriver& spin(int steps);

  int itemCount() const;  // a grid's rows, the fixed one among them
  std::string itemText(int index, int column = 0) const;
  bool itemChecked(int index) const;
  // The current row or tab, -1 for none; an up-down control's position.
  int current() const;
  // A grid's current column.
  int currentColumn() const;
  bool treeItemExpanded(const std::vector<int>& path) const;

 private:
  ControlDriver& typeLabel(std::string_view text);
  QPointer<QWidget> control_;
  int id_;
};

}  // namespace plat::ui::script
