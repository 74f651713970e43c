#include <dialbook/grid_helper.h>
#include <plat/text.h>
#include <plat/ui/cursors.h>
#include <plat/ui/grid.h>

#include <QFontMetrics>
#include <QHeaderView>

#include <algorithm>

namespace dialbook {

namespace {

constexpr int kBorder = 1;  // SM_CXBORDER

}  // namespace

int CompareCodePageTexts(std::string_view a, std::string_view b, bool numeric) {
  std::string padded;
  if (numeric && a.size() != b.size()) {
    const bool aShort = a.size() < b.size();
    padded.assign((aShort ? b : a).size() - (aShort ? a : b).size(), ' ');
    padded += aShort ? a : b;
    (aShort ? a : b) = padded;
  }
  const int c = std::string_view(a).compare(b);  // char_traits<char> compares as unsigned char
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int CompareCellTexts(std::string_view a, std::string_view b, bool numeric) {
  return CompareCodePageTexts(plat::text::toShiftJis(a), plat::text::toShiftJis(b), numeric);
}

EditorRect EditorRectOf(int gridLeft, int gridTop, int gridClientWidth, int cellLeft, int cellTop, int cellWidth,
                        int cellHeight, int dpiX, int dpiY, bool withList) {
  const int w = cellWidth * dpiX / 1440, h = cellHeight * dpiY / 1440;
  EditorRect r;
  r.left = gridLeft + cellLeft * dpiX / 1440 + 2;
  r.top = gridTop + cellTop * dpiY / 1440 + 2;
  r.right = r.left + w - 1;
  r.bottom = withList ? r.top + 4 * h : r.top + h - 1;
  r.left = std::max(r.left, gridLeft);
  r.right = std::min(r.right, gridLeft + gridClientWidth + 2 * kBorder);
  return r;
}

int LastColumnWidthFor(int gridWidth, int lastLeft, int lastWidth, int dpiX) {
  const int available = ((gridWidth - 4 * kBorder) * 1440 - 1440) / dpiX;
  const int slack = 25920 / dpiX;
  const int end = lastLeft + lastWidth;
  if (end >= available + slack) return -1;
  if (end >= available) return available - lastLeft + slack;
  return available - lastLeft;
}

int GridWidthHolding(int lastLeft, int lastWidth, int dpiX) {
  if (dpiX <= 0) return 0;
  const int slack = 25920 / dpiX, end = lastLeft + lastWidth;
  int width = std::max(0, 4 * kBorder + ((end - slack + 1) * dpiX + 1440 + 1439) / 1440);
  while (LastColumnWidthFor(width, lastLeft, lastWidth, dpiX) < 0) ++width;
  while (width > 0 && LastColumnWidthFor(width - 1, lastLeft, lastWidth, dpiX) >= 0) --width;
  return width;
}

int GridWidthShowing(int lastLeft, int lastWidth, int dpiX) {
  if (dpiX <= 0) return 0;
  return GridWidthHolding(lastLeft, lastWidth + 25920 / dpiX, dpiX);
}

int RowHeightFor(const std::vector<RowCell>& cells, const std::function<int(char32_t)>& charWidth, int charHeight,
                 int externalLeading, int dpiY, int row, int baseHeight) {
  int lines = 0, tallest = 0;
  for (const RowCell& cell : cells) {
    const int room = cell.widthPixels - 6;
    if (cell.text.empty() || room < 0) continue;
    int count = 0, x = 0;
    for (char32_t ch : QString::fromStdString(cell.text).toStdU32String()) {
      const int w = charWidth(ch);
      if (w > room) break;  // not even an empty line holds it
      tallest = std::max(tallest, charHeight);
      if (count == 0 || x + w > room) ++count, x = 0;
      x += w;
    }
    lines = std::max(lines, count);
  }
  if (lines == 0) return -1;
  if (row == 0) return baseHeight * 18 / 10;
  return ((lines - 1) * externalLeading + lines * tallest + 4) * 1440 / dpiY;
}

bool CGridHelper::SelectByRowNumber() {
  if (grid_.mouseCol() != 0) {
    selectedRow_ = 0;
    return false;
  }
  selectedRow_ = grid_.mouseRow() == 0 ? 0 : grid_.row();
  return true;
}

void CGridHelper::NumberRows() {
  for (int r = 1; r < grid_.rows() - 1; ++r) grid_.setText(r, 0, std::to_string(r));
}

void CGridHelper::SetRowData() {
  for (int r = 1; r < grid_.rows() - 1; ++r) grid_.setRowData(r, r);
}

bool CGridHelper::numericColumn(int column) const {
  return column >= 1 && column - 1 < static_cast<int>(sortTypes_.size()) && sortTypes_[column - 1] == "NUMBER";
}

bool CGridHelper::Sort(int column, const std::vector<std::string>& sortTypes) {
  sorting_ = true;
  plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
  sortTypes_ = sortTypes;
  if (grid_.rows() < 3) {
    sorting_ = false;
    return false;
  }
  const int n = grid_.rows() - 2;
  grid_.setCurrent(1, grid_.col());
  grid_.setSelectionEnd(n, grid_.col());
  sortDirection_ = column == sortColumn_ && sortDirection_ == 1 ? -1 : 1;
  sortColumn_ = column;
  keys_.assign(grid_.rows(), {});
  for (int r = 1; r <= n; ++r) {
    keys_[r].resize(grid_.cols());
    for (int c = 1; c < grid_.cols(); ++c) keys_[r][c] = plat::text::toShiftJis(grid_.text(r, c));
  }
  grid_.sortSelectedRows([this](int a, int b) { return CompareRows(a, b); });
  keys_.clear();
  NumberRows();
  sorting_ = false;
  return true;
}

int CGridHelper::CompareRows(int row1, int row2) const {
  auto compare = [&](int c) {
    if (!keys_.empty()) return CompareCodePageTexts(keys_[row1][c], keys_[row2][c], numericColumn(c));
    return CompareCellTexts(grid_.text(row1, c), grid_.text(row2, c), numericColumn(c));
  };
  if (sortColumn_ >= 1 && sortColumn_ < grid_.cols()) {
    const int c = compare(sortColumn_);
    if (c != 0) return c * sortDirection_;
  }
  for (int col = 1; col < grid_.cols(); ++col) {
    if (col == sortColumn_) continue;
    if (const int c = compare(col)) return c;
  }
  return 0;
}

void CGridHelper::PaintNewRow() {
  const int r = grid_.rows() - 1;
  for (int c = 1; c < grid_.cols(); ++c)
    grid_.setCellColors(r, c, plat::ui::syscolor::ActiveBorder, plat::ui::syscolor::ActiveBorder);
}

void CGridHelper::SetSelectionColors(int set) {
  uint32_t back = plat::ui::syscolor::Window, fore = plat::ui::syscolor::WindowText;
  if (set == SELCOLOR_HIGHLIGHT) back = plat::ui::syscolor::Highlight, fore = plat::ui::syscolor::HighlightText;
  if (set == SELCOLOR_BUTTONFACE) back = fore = plat::ui::syscolor::ButtonFace;
  if (grid_.selectionBackColor() != back) grid_.setSelectionBackColor(back);
  if (grid_.selectionForeColor() != fore) grid_.setSelectionForeColor(fore);
}

void CGridHelper::UpdateSelectionColors(MouseStep step, bool leftButton) {
  const bool overNumbers = grid_.mouseCol() == 0;
  switch (step) {
    case MouseStep::Down: SetSelectionColors(overNumbers ? SELCOLOR_HIGHLIGHT : SELCOLOR_PLAIN); break;
    case MouseStep::Up:
      if (overNumbers) SetSelectionColors(SELCOLOR_HIGHLIGHT);
      else SetSelectionColors(grid_.row() == grid_.rows() - 1 ? SELCOLOR_BUTTONFACE : SELCOLOR_PLAIN);
      break;
    case MouseStep::Move:
      if (!leftButton) break;
      if (overNumbers && grid_.selectionBackColor() != plat::ui::syscolor::Window)
        grid_.setSelectionBackColor(plat::ui::syscolor::Window);
      if (grid_.selectionForeColor() != plat::ui::syscolor::WindowText)
        grid_.setSelectionForeColor(plat::ui::syscolor::WindowText);
      break;
  }
}

EditorRect CGridHelper::CellRect(bool withList) const {
  // The grid's parent is the page: its geometry is in the page's client coordinates.
  const QRect g = grid_.geometry();
  return EditorRectOf(g.left(), g.top(), grid_.width() - 2 * grid_.frameWidth(), grid_.cellLeft(), grid_.cellTop(),
                      grid_.cellWidth(), grid_.cellHeight(), grid_.logicalDpiX(), grid_.logicalDpiY(), withList);
}

bool CGridHelper::FitLastColumn() {
  const int last = grid_.cols() - 1;
  if (last < 0) return false;
  const int width = LastColumnWidthFor(grid_.width(), grid_.colPos(last), grid_.colWidth(last), grid_.logicalDpiX());
  if (width < 0) return false;
  grid_.setColWidth(last, width);
  return true;
}

bool CGridHelper::CurrentCellInView() const {
  if (!grid_.rowIsVisible(grid_.row()) || !grid_.colIsVisible(grid_.col())) return false;
  const int left = grid_.cellLeft() * grid_.logicalDpiX() / 1440;
  const int right = left + grid_.cellWidth() * grid_.logicalDpiX() / 1440;
  return left >= 0 && right <= grid_.width();
}

bool CGridHelper::MoveToNextCell() {
  const int lastEntry = grid_.rows() - 2, lastCol = grid_.cols() - 1;
  const int r = grid_.row(), c = grid_.col();
  if (r == lastEntry && c == lastCol) return true;
  if (c != lastCol) {
    grid_.setCurrent(r, c + 1);
    if (!CurrentCellInView()) grid_.showCell(r, c + 1);
  } else if (r + 1 < grid_.rows()) {
    grid_.setCurrent(r + 1, 1);
    if (!grid_.rowIsVisible(r + 1) || !grid_.colIsVisible(1)) grid_.showCell(r + 1, 1);
  }
  return false;
}

int CGridHelper::FitRowHeight(int row, int baseHeight) const {
  const QWidget* parent = grid_.parentWidget();
  const QFontMetrics fm(parent ? parent->font() : grid_.font());
  std::vector<RowCell> cells;
  for (int c = 0; c < grid_.cols(); ++c) {
    cells.push_back({grid_.text(row, c), grid_.colWidth(c) * grid_.logicalDpiX() / 1440});
  }
  return RowHeightFor(
      cells, [&fm](char32_t ch) { return fm.horizontalAdvance(QString::fromUcs4(&ch, 1)); }, fm.height(),
      fm.leading(), grid_.logicalDpiY(), row, baseHeight);
}

}  // namespace dialbook
