#pragma once
// A grid of text cells in the shape of the classic flexible grid controls:
// row 0 is a fixed header row, column 0 a fixed row-number column, and
// rows 1.. and columns 1.. hold the cells.  Every cell, the fixed ones
// included, is reached by (row, column); the grid keeps its current cell
// and selection range in those numbers, a long of row data per row,
// column widths and row heights in twips at the screen's logical
// resolution, and selection colours given as Win32 system colours
// (0x80000000 + index), shown through the palette roles of the same
// colours.  Programs hear clicks, keys, mouse moves with the cell under
// the pointer and changes of the current cell through callbacks, and sort
// a range of rows by a comparison of their own.
//
// Fixed cells are Qt's headers: the header row stays in view when the rows
// scroll and the number column when the columns do.  Tests drive a grid
// by control number, row and column with plat::ui::script::ControlDriver
// (<plat/ui/script_controls.h>).
#include <plat/export.h>

#include <QTableView>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace plat::ui {

// Column alignments, in the codes of the grid controls.
namespace grid_align {
inline constexpr int Left = 0;     // left, centred vertically
inline constexpr int Centre = 3;   // centred
inline constexpr int Right = 6;    // right, centred vertically
inline constexpr int General = 4;  // a header's usual alignment: centred
}  // namespace grid_align

// Win32 system colours as OLE colours (0x80000000 + COLOR_ index).
namespace syscolor {
inline constexpr uint32_t Window = 0x80000005;
inline constexpr uint32_t WindowText = 0x80000008;
inline constexpr uint32_t ActiveBorder = 0x8000000A;
inline constexpr uint32_t Highlight = 0x8000000D;
inline constexpr uint32_t HighlightText = 0x8000000E;
inline constexpr uint32_t ButtonFace = 0x8000000F;
}  // namespace syscolor

// The colour an OLE colour stands for: a system colour through the palette
// role of the same meaning, else the 0x00BBGGRR value itself.
PLAT_EXPORT QColor oleColor(uint32_t color, const QPalette& palette);

class GridModel;

class PLAT_EXPORT Grid : public QTableView {
 public:
  explicit Grid(QWidget* parent = nullptr);
  ~Grid() override;

  // --- shape: rows and columns count the fixed ones ------------------------
  int rows() const;
  int cols() const;
  // Rows and columns added at the end are empty; cut ones are gone.
  void setRows(int n);
  void setCols(int n);
  // A row with `text` in its first columns (TAB-separated) before `at` (at
  // the end for -1); removed rows take their texts and data with them.
  void addRow(std::string_view text, int at = -1);
  void removeRow(int row);

  // --- cells ---------------------------------------------------------------
  const std::string& text(int row, int col) const;
  void setText(int row, int col, std::string_view text);
  int64_t rowData(int row) const;
  void setRowData(int row, int64_t data);
  // A cell's own back and fore colours (OLE colours; 0xFFFFFFFF: none).
  void setCellColors(int row, int col, uint32_t back, uint32_t fore);

  // --- sizes in twips, alignments -----------------------------------------
  // Pixels per inch the twips are converted with: the screen's logical resolution.
  int logicalDpiX() const;
  int logicalDpiY() const;
  int colWidth(int col) const;
  void setColWidth(int col, int twips);
  int rowHeight(int row) const;
  void setRowHeight(int row, int twips);
  // The left of a column from the grid's left edge, unscrolled (twips).
  int colPos(int col) const;
  void setColAlignment(int col, int align);
  void setHeaderAlignment(int col, int align);

  // --- the current cell and the selection ----------------------------------
  int row() const { return row_; }
  int col() const { return col_; }
  void setCurrent(int row, int col);
  // The other corner of the selection; setting the current cell collapses
  // the selection onto it.
  int rowSel() const { return rowSel_; }
  int colSel() const { return colSel_; }
  void setSelectionEnd(int row, int col);
  // The current cell's rectangle in twips from the grid's left top.
  int cellLeft() const;
  int cellTop() const;
  int cellWidth() const;
  int cellHeight() const;

  // --- scrolling --------------------------------------------------------
  bool rowIsVisible(int row) const;
  bool colIsVisible(int col) const;
  void setTopRow(int row);
  void setLeftCol(int col);
  void showCell(int row, int col);
  // Scroll bars: 2 vertical only, 3 both.
  void setScrollBars(int bars);

  // --- colours -----------------------------------------------------------
  uint32_t selectionBackColor() const { return selBack_; }
  uint32_t selectionForeColor() const { return selFore_; }
  void setSelectionBackColor(uint32_t color);
  void setSelectionForeColor(uint32_t color);

  // --- the pointer -------------------------------------------------------
  // The cell under the pointer at the last mouse event, -1 outside cells.
  int mouseRow() const { return mouseRow_; }
  int mouseCol() const { return mouseCol_; }

  // --- sorting -----------------------------------------------------------
  // Sorts the selected rows (from the current row to the selection end)
  // by `compare` of two row numbers (below 0: the first goes first); rows
  // the comparison finds equal keep their order.  The current cell stays.
  void sortSelectedRows(const std::function<int(int row1, int row2)>& compare);

  // --- events --------------------------------------------------------------
  struct Events {
    std::function<void()> click, doubleClick;
    // A key pressed in the grid: the Win32 virtual-key code (set to 0 to
    // take the key) and the shift state (1 Shift, 2 Ctrl, 4 Alt).
    std::function<void(int& virtualKey, int shift)> keyDown;
    // Mouse buttons (1 left, 2 right), shift state and the point in pixels
    // of the grid; mouseRow and mouseCol tell the cell.
    std::function<void(int button, int shift, int x, int y)> mouseDown, mouseMove, mouseUp;
    std::function<void()> currentCellChanged;
    std::function<void()> scrolled;
  };
  Events& events() { return events_; }

  // Cells of a grid point in pixels, -1 outside cells.
  std::pair<int, int> cellAt(QPoint gridPoint) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  int toPixelsX(int twips) const;
  int toPixelsY(int twips) const;
  int toTwipsX(int pixels) const;
  int toTwipsY(int pixels) const;
  QRect cellRectPixels(int row, int col) const;
  void showSelection();
  void applySelectionColors();
  void mouseEvent(QWidget* source, QMouseEvent* e);
  void moveBy(int dRow, int dCol);

  GridModel* model_;
  Events events_;
  int row_ = 0, col_ = 0, rowSel_ = 0, colSel_ = 0;
  int mouseRow_ = -1, mouseCol_ = -1;
  int headerHeightTwips_ = -1;
  uint32_t selBack_ = syscolor::Highlight, selFore_ = syscolor::HighlightText;
  bool buttonDown_ = false;
  bool rowPick_ = false;  // the press was on the number column: whole rows
};

}  // namespace plat::ui
