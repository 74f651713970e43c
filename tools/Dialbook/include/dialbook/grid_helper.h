#pragma once
// The grid work all address pages share, one helper per grid: the row
// selected through the number column, row numbers and row data, the sort
// by a column with its comparison, the new-entry row's colours, the
// selection colours, the in-place editor's rectangle, the last column's
// width, the move to the next cell and the height that fits a row.
//
// The geometry rules are also given as functions of plain numbers, so
// that they can be checked at any resolution.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace plat::ui {
class Grid;
}

namespace dialbook {

// A rectangle as Win32 gives it: left, top, right, bottom.
struct EditorRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const EditorRect&, const EditorRect&) = default;
};

// The selection colour sets.
enum SelectionColors { SELCOLOR_PLAIN = 0, SELCOLOR_HIGHLIGHT = 1, SELCOLOR_BUTTONFACE = 2 };
enum class MouseStep { Down, Move, Up };

// Two cell texts compared as the device orders them: as strings of the
// Japanese code page's bytes; `numeric` pads the shorter with blanks on the
// left first.  Below 0, 0 or above 0.
int CompareCellTexts(std::string_view a, std::string_view b, bool numeric);
// The same on texts already in the code page.
int CompareCodePageTexts(std::string_view a, std::string_view b, bool numeric);

// The in-place editor over a cell: the grid window in the page's
// coordinates (pixels), its client width, the cell in twips.
EditorRect EditorRectOf(int gridLeft, int gridTop, int gridClientWidth, int cellLeft, int cellTop, int cellWidth,
                        int cellHeight, int dpiX, int dpiY, bool withList);
// The last column's new width (twips) for a grid window `gridWidth`
// pixels wide, -1 when it stays.
int LastColumnWidthFor(int gridWidth, int lastLeft, int lastWidth, int dpiX);
// The narrowest grid window (pixels) whose last column, at `lastLeft` and
// `lastWidth` twips, LastColumnWidthFor fits: its columns whole in view.
int GridWidthHolding(int lastLeft, int lastWidth, int dpiX);
// The narrowest grid window (pixels) in which the columns end before the
// view's right edge, the last one fitted to it exactly (a grid
// GridWidthHolding wide lets the last reach a little past the edge).
int GridWidthShowing(int lastLeft, int lastWidth, int dpiX);
// A row's texts with their columns' widths in pixels.
struct RowCell {
  std::string text;
  int widthPixels = 0;
};
// The height (twips) that fits the texts wrapped at their columns, -1
// when nothing is laid out; `charWidth` measures one character.
int RowHeightFor(const std::vector<RowCell>& cells, const std::function<int(char32_t)>& charWidth, int charHeight,
                 int externalLeading, int dpiY, int row, int baseHeight);

class CGridHelper {
 public:
  explicit CGridHelper(plat::ui::Grid& grid) : grid_(grid) {}

  plat::ui::Grid& grid() const { return grid_; }
  int SelectedRow() const { return selectedRow_; }
  void SetSelectedRow(int row) { selectedRow_ = row; }
  int SortColumn() const { return sortColumn_; }
  int SortDirection() const { return sortDirection_; }

  void ResetSort() { sortColumn_ = sortDirection_ = -1; }
  bool SelectByRowNumber();
  void NumberRows();
  void SetRowData();
  bool Sort(int column, const std::vector<std::string>& sortTypes);
  int CompareRows(int row1, int row2) const;
  void PaintNewRow();
  void SetSelectionColors(int set);
  void UpdateSelectionColors(MouseStep step, bool leftButton = true);
  // The editor's rectangle in the client coordinates of the grid's parent (the page).
  EditorRect CellRect(bool withList) const;
  bool FitLastColumn();
  bool MoveToNextCell();
  int FitRowHeight(int row, int baseHeight) const;
  bool IsSorting() const { return sorting_; }
  // True when the current cell is wholly in view.
  bool CurrentCellInView() const;

 private:
  bool numericColumn(int column) const;

  plat::ui::Grid& grid_;
  int selectedRow_ = 0;
  int sortColumn_ = -1, sortDirection_ = -1;
  std::vector<std::string> sortTypes_;
  std::vector<std::vector<std::string>> keys_;  // code-page texts of the rows while a sort runs
  bool sorting_ = false;
};

}  // namespace dialbook
