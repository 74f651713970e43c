/*
 * Implements a table widget addressed by grid coordinates, in which row 0 and column 0 are the
 * fixed cells shown by Qt's headers. GridModel stores the rows and maps between grid numbers and
 * Qt's model numbers, while Grid keeps the current cell and the selection's far corner and pushes
 * both into the selection model through showSelection. Mouse events from the viewport and both
 * headers pass through one event filter, which replaces Qt's own handling and fires the callbacks
 * in events_. Sizes and positions cross the public interface in twips, except mouse coordinates,
 * which are pixels. Code that changes the number of rows or columns has to refresh the selection
 * afterwards.
 */
#include <plat/ui/dialog_items.h>
#include <plat/ui/grid.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <numeric>
#include <vector>

namespace plat::ui {

namespace {

// Marks a cell without a colour of its own. Its high bit is set, so oleColor would read it as a
// system colour; cellData tests for it first.
constexpr uint32_t kNoColor = 0xFFFFFFFF;

Qt::Alignment alignmentOf(int code) {
  switch (code) {
    case grid_align::Centre:
    case grid_align::General: return Qt::AlignCenter;
    case grid_align::Right: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// The palette role of a Win32 system colour index.
QPalette::ColorRole roleOfSystemColor(uint32_t index) {
  switch (index) {
    case 5: return QPalette::Base;               // window
    case 6: case 21: return QPalette::Shadow;    // window frame, dark shadow
    case 7: return QPalette::WindowText;         // menu text
    case 8: return QPalette::Text;               // window text
    case 9: case 14: return QPalette::HighlightedText;  // caption text, highlight text
    case 10: case 22: return QPalette::Midlight; // active border, light 3-D
    case 13: return QPalette::Highlight;
    case 15: return QPalette::Button;            // button face
    case 16: return QPalette::Dark;              // button shadow
    case 17: return QPalette::PlaceholderText;   // grey text
    case 18: return QPalette::ButtonText;
    case 20: return QPalette::Light;             // button highlight
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    default: return QPalette::Window;
  }
}

// Packs the modifiers as Shift 1, Ctrl 2, Alt 4, so Ctrl+Shift gives 3.
int shiftState(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// Left is 1 and right is 2, added when both are held; other buttons give 0.
int buttonsOf(Qt::MouseButtons b) { return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0); }

}  // namespace

// With the high bit set, the low byte is a system colour index: 0x8000000F gives index 15, the
// Button role. Otherwise the bytes run red, green, blue from the lowest up, so 0x0000FF is red and
// 0xFF0000 is blue.
QColor oleColor(uint32_t color, const QPalette& palette) {
  if (color & 0x80000000) return palette.color(QPalette::Active, roleOfSystemColor(color & 0xFF));
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The cells, the fixed ones in the headers.  Grid row r is model row r - 1,
// grid column c model column c - 1.
class GridModel : public QAbstractTableModel {
 public:
  struct Row {
    std::vector<std::string> texts;
    // Both lists are empty or both hold one entry per column. cellData indexes them by column
    // without a further range check, so they have to be sized together.
    std::vector<uint32_t> back, fore;  // empty until a cell gets a colour
    int64_t data = 0;
  };

  explicit GridModel(QObject* parent) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : std::max(0, int(rows_.size()) - 1);
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : std::max(0, cols_ - 1); }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    return cellData(index.row() + 1, index.column() + 1, role, colAlign_);
  }
  // Row 0 has its own alignment list, but the fixed column shares colAlign_ with the body, at
  // entry 0.
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal) return cellData(0, section + 1, role, headerAlign_);
    return cellData(section + 1, 0, role, colAlign_);
  }

  int rows() const { return int(rows_.size()); }
  int cols() const { return cols_; }
  // The result refers into the stored row, so it holds only until that text, the rows or the
  // columns change. Cells out of range give a shared empty string.
  const std::string& text(int r, int c) const {
    static const std::string empty;
    return r >= 0 && r < rows() && c >= 0 && c < cols_ ? rows_[r].texts[c] : empty;
  }
  void setText(int r, int c, std::string_view s) {
    if (r < 0 || r >= rows() || c < 0 || c >= cols_) return;
    std::string& t = rows_[r].texts[c];
    // Equal text returns early and so causes no repaint.
    if (t == s) return;
    t.assign(s);
    changed(r, c);
  }
  // The pointer goes stale once rows are inserted, removed or reshaped.
  Row* rowAt(int r) { return r >= 0 && r < rows() ? &rows_[r] : nullptr; }
  const Row* rowAt(int r) const { return r >= 0 && r < rows() ? &rows_[r] : nullptr; }
  // Picks the signal by where the cell is shown: grid cell (3, 2) is model index (2, 1), while (0,
  // 2) is horizontal header section 1. Cell (0, 0) has no place in the model, so nothing is
  // emitted for it.
  void changed(int r, int c) {
    if (r == 0 && c > 0) emit headerDataChanged(Qt::Horizontal, c - 1, c - 1);
    else if (c == 0 && r > 0) emit headerDataChanged(Qt::Vertical, r - 1, r - 1);
    else if (r > 0) emit dataChanged(index(r - 1, c - 1), index(r - 1, c - 1));
  }

  // Keeps the texts, colours and row data that still fit. The reset makes the view drop its
  // selection, which is why setRows and setCols call setCurrent afterwards.
  void reshape(int rows, int cols) {
    beginResetModel();
    cols_ = std::max(0, cols);
    rows_.resize(std::max(0, rows));
    for (Row& r : rows_) {
      r.texts.resize(cols_);
      if (!r.back.empty()) r.back.resize(cols_, kNoColor), r.fore.resize(cols_, kNoColor);
    }
    colAlign_.resize(cols_, grid_align::Left);
    headerAlign_.resize(cols_, grid_align::General);
    endResetModel();
  }
  // Needs at between 1 and rows(), as addRow ensures, because row 0 is no model row. Tabs split
  // the text into cells: with three columns, "a\t\tb" fills "a", "" and "b". Fields beyond the
  // last column are dropped, and missing ones stay empty.
  void insertRowAt(int at, std::string_view tabbed) {
    beginInsertRows({}, at - 1, at - 1);
    Row row;
    row.texts.resize(cols_);
    size_t c = 0, start = 0;
    while (c < size_t(cols_) && start <= tabbed.size() && !tabbed.empty()) {
      const size_t tab = tabbed.find('\t', start);
      row.texts[c++].assign(tabbed.substr(start, tab == std::string_view::npos ? tab : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    rows_.insert(rows_.begin() + at, std::move(row));
    endInsertRows();
  }
  void removeRowAt(int at) {
    beginRemoveRows({}, at - 1, at - 1);
    rows_.erase(rows_.begin() + at);
    endRemoveRows();
  }
  // Rows lo.. take the rows `order` names, in that order.
  void permute(int lo, const std::vector<int>& order) {
    emit layoutAboutToBeChanged();
    // The rows are moved out first because source and target overlap. With lo 2 and order {4, 2,
    // 3}, old row 4 lands in row 2, old 2 in row 3 and old 3 in row 4. The order must name each
    // row of the block exactly once, or a moved-out row would be read again.
    std::vector<Row> moved;
    moved.reserve(order.size());
    for (int r : order) moved.push_back(std::move(rows_[r]));
    std::move(moved.begin(), moved.end(), rows_.begin() + lo);
    emit layoutChanged();
    emit headerDataChanged(Qt::Vertical, lo - 1, lo - 1 + int(order.size()) - 1);
  }
  void setAlign(bool header, int c, int code) {
    auto& list = header ? headerAlign_ : colAlign_;
    if (c < 0 || c >= int(list.size())) return;
    list[c] = code;
    // The last section is cols_ - 2, since the fixed column is not counted in the model.
    if (header) emit headerDataChanged(Qt::Horizontal, 0, std::max(0, cols_ - 2));
    else if (c == 0) emit headerDataChanged(Qt::Vertical, 0, std::max(0, rows() - 2));
    else if (rows() > 1) emit dataChanged(index(0, c - 1), index(rows() - 2, c - 1));
  }

  // Resolves system colours for cells and for the selection, apart from the widget's own palette.
  QPalette palette;

 private:
  QVariant cellData(int r, int c, int role, const std::vector<int>& align) const {
    if (r >= rows() || c >= cols_) return {};
    const Row& row = rows_[r];
    switch (role) {
      case Qt::DisplayRole: return QString::fromStdString(row.texts[c]);
      case Qt::TextAlignmentRole: return c < int(align.size()) ? QVariant(alignmentOf(align[c])) : QVariant();
      case Qt::BackgroundRole:
        if (!row.back.empty() && row.back[c] != kNoColor) return oleColor(row.back[c], palette);
        return {};
      case Qt::ForegroundRole:
        if (!row.fore.empty() && row.fore[c] != kNoColor) return oleColor(row.fore[c], palette);
        return {};
      default: return {};
    }
  }

  std::vector<Row> rows_;
  int cols_ = 0;
  std::vector<int> colAlign_, headerAlign_;
};

Grid::Grid(QWidget* parent) : QTableView(parent), model_(new GridModel(this)) {
  // Set before applySelectionColors, which reads it. That function overwrites the widget's own
  // Highlight colours, so resolving a system highlight colour from there would return the last
  // selection colour instead.
  model_->palette = QApplication::palette();
  setModel(model_);
  setEditTriggers(NoEditTriggers);
  setTabKeyNavigation(false);
  setAutoScroll(false);
  // Stops Qt from selecting on its own; the selection then follows showSelection, which sets it
  // directly in the selection model.
  setSelectionMode(NoSelection);
  setWordWrap(true);
  setCornerButtonEnabled(false);
  for (QHeaderView* h : {horizontalHeader(), verticalHeader()}) {
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->setSectionsClickable(false);
    h->setHighlightSections(false);
    h->setMinimumSectionSize(1);
    // The headers get the same filter as the viewport, so presses on fixed cells also reach
    // mouseEvent.
    h->viewport()->installEventFilter(this);
  }
  verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  viewport()->installEventFilter(this);
  // Without tracking, moves would arrive only while a button is held.
  viewport()->setMouseTracking(true);
  applySelectionColors();
}

Grid::~Grid() = default;

int Grid::rows() const { return model_->rows(); }
int Grid::cols() const { return model_->cols(); }

void Grid::setRows(int n) {
  if (n == rows()) return;
  model_->reshape(n, cols());
  // Pulls the current cell back inside the new size, collapses the selection to it and fires
  // currentCellChanged if the cell had to move.
  setCurrent(row_, col_);
}

void Grid::setCols(int n) {
  if (n == cols()) return;
  model_->reshape(rows(), n);
  setCurrent(row_, col_);
}

void Grid::addRow(std::string_view text, int at) {
  // Any position outside 1 to rows() means append. An empty grid has no fixed row yet, so at
  // becomes 0 and nothing is added; setRows has to create that row first.
  if (at < 1 || at > rows()) at = rows();
  if (at < 1) return;
  model_->insertRowAt(at, text);
  // Qt shifts its selection along with the inserted row, whereas row_ and rowSel_ keep their
  // numbers, so the selection is set again from them.
  showSelection();
}

void Grid::removeRow(int r) {
  if (r < 1 || r >= rows()) return;
  model_->removeRowAt(r);
  // The current cell keeps its row number unless that is now too large: with 5 rows and row_ at 4,
  // removing row 2 clamps it to 3 and fires currentCellChanged.
  setCurrent(row_, col_);
}

const std::string& Grid::text(int r, int c) const { return model_->text(r, c); }
void Grid::setText(int r, int c, std::string_view s) { model_->setText(r, c, s); }

int64_t Grid::rowData(int r) const {
  const GridModel::Row* row = model_->rowAt(r);
  return row ? row->data : 0;
}
void Grid::setRowData(int r, int64_t data) {
  if (GridModel::Row* row = model_->rowAt(r)) row->data = data;
}

void Grid::setCellColors(int r, int c, uint32_t back, uint32_t fore) {
  GridModel::Row* row = model_->rowAt(r);
  if (!row || c < 0 || c >= cols()) return;
  // Most rows need no colour lists, so they are made at the first coloured cell, both at once.
  if (row->back.empty()) row->back.assign(cols(), kNoColor), row->fore.assign(cols(), kNoColor);
  row->back[c] = back;
  row->fore[c] = fore;
  model_->changed(r, c);
}

int Grid::logicalDpiX() const { return QTableView::logicalDpiX(); }
int Grid::logicalDpiY() const { return QTableView::logicalDpiY(); }
// There are 1440 twips to the inch, so a pixel is 15 twips at 96 DPI. Integer division truncates,
// and a round trip can lose a little: 100 twips become 6 pixels, which read back as 90.
int Grid::toPixelsX(int twips) const { return twips * logicalDpiX() / 1440; }
int Grid::toPixelsY(int twips) const { return twips * logicalDpiY() / 1440; }
int Grid::toTwipsX(int pixels) const { return pixels * 1440 / logicalDpiX(); }
int Grid::toTwipsY(int pixels) const { return pixels * 1440 / logicalDpiY(); }

int Grid::colWidth(int c) const {
  // setFixedWidth lowers the maximum width from Qt's default, so a smaller maximum means a width
  // was set; until then the size hint is reported.
  if (c == 0) return toTwipsX(verticalHeader()->maximumWidth() < QWIDGETSIZE_MAX ? verticalHeader()->maximumWidth()
                                                                                 : verticalHeader()->sizeHint().width());
  return c > 0 && c < cols() ? toTwipsX(columnWidth(c - 1)) : 0;
}

void Grid::setColWidth(int c, int twips) {
  if (c == 0) verticalHeader()->setFixedWidth(std::max(0, toPixelsX(twips)));
  else if (c > 0 && c < cols()) setColumnWidth(c - 1, std::max(0, toPixelsX(twips)));
}

int Grid::rowHeight(int r) const {
  // A negative headerHeightTwips_ means no height was set. A set height still goes through pixels,
  // so the result is what the screen can show.
  if (r == 0) return toTwipsY(headerHeightTwips_ >= 0 ? toPixelsY(headerHeightTwips_) : horizontalHeader()->sizeHint().height());
  return r > 0 && r < rows() ? toTwipsY(QTableView::rowHeight(r - 1)) : 0;
}

void Grid::setRowHeight(int r, int twips) {
  if (r == 0) {
    headerHeightTwips_ = std::max(0, twips);
    horizontalHeader()->setFixedHeight(toPixelsY(headerHeightTwips_));
  } else if (r > 0 && r < rows()) {
    // Body rows keep at least one pixel, while row 0 may shrink to nothing.
    QTableView::setRowHeight(r - 1, std::max(1, toPixelsY(twips)));
  }
}

// Measured from the start of the content, so scrolling does not change it, unlike cellLeft.
int Grid::colPos(int c) const {
  if (c <= 0 || c >= cols()) return 0;
  return colWidth(0) + toTwipsX(horizontalHeader()->sectionPosition(c - 1));
}

void Grid::setColAlignment(int c, int align) { model_->setAlign(false, c, align); }
void Grid::setHeaderAlignment(int c, int align) { model_->setAlign(true, c, align); }

// Collapses the selection to one cell, clamped into the grid. The callback runs last, so it sees
// the new cell and selection, and only when the cell really changed.
void Grid::setCurrent(int r, int c) {
  r = std::clamp(r, 0, std::max(0, rows() - 1));
  c = std::clamp(c, 0, std::max(0, cols() - 1));
  const bool moved = r != row_ || c != col_;
  row_ = rowSel_ = r;
  col_ = colSel_ = c;
  showSelection();
  if (moved && events_.currentCellChanged) events_.currentCellChanged();
}

// Moves only the far corner; the current cell stays and currentCellChanged does not fire.
void Grid::setSelectionEnd(int r, int c) {
  rowSel_ = std::clamp(r, 0, std::max(0, rows() - 1));
  colSel_ = std::clamp(c, 0, std::max(0, cols() - 1));
  showSelection();
}

void Grid::showSelection() {
  QItemSelectionModel* sel = selectionModel();
  // The corners may come in any order, and fixed cells are cut off. Current cell (3, 0) with end
  // (1, 2) gives rows 1 to 3 and columns 1 to 2, or model (0, 0) to (2, 1). If only fixed cells
  // are covered, the range stays empty and the selection is just cleared.
  const int r1 = std::max(1, std::min(row_, rowSel_)), r2 = std::max(row_, rowSel_);
  const int c1 = std::max(1, std::min(col_, colSel_)), c2 = std::max(col_, colSel_);
  QItemSelection range;
  if (r2 >= 1 && c2 >= 1 && r2 < rows() && c2 < cols()) range.select(model_->index(r1 - 1, c1 - 1), model_->index(r2 - 1, c2 - 1));
  sel->select(range, QItemSelectionModel::ClearAndSelect);
  // NoUpdate moves the current index without disturbing the range selected just above.
  if (row_ >= 1 && col_ >= 1) sel->setCurrentIndex(model_->index(row_ - 1, col_ - 1), QItemSelectionModel::NoUpdate);
  else sel->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
}

// Gives the rectangle in the grid widget's own coordinates. Header and viewport offsets are added,
// and the viewport positions follow scrolling, so a cell scrolled out of view lies outside the
// visible area.
QRect Grid::cellRectPixels(int r, int c) const {
  int x, w, y, h;
  if (c == 0) x = verticalHeader()->x(), w = verticalHeader()->width();
  else x = viewport()->x() + columnViewportPosition(c - 1), w = columnWidth(c - 1);
  if (r == 0) y = horizontalHeader()->y(), h = horizontalHeader()->height();
  else y = viewport()->y() + rowViewportPosition(r - 1), h = QTableView::rowHeight(r - 1);
  return {x, y, w, h};
}

int Grid::cellLeft() const { return toTwipsX(cellRectPixels(row_, col_).x()); }
int Grid::cellTop() const { return toTwipsY(cellRectPixels(row_, col_).y()); }
int Grid::cellWidth() const { return toTwipsX(cellRectPixels(row_, col_).width()); }
int Grid::cellHeight() const { return toTwipsY(cellRectPixels(row_, col_).height()); }

bool Grid::rowIsVisible(int r) const {
  if (r == 0) return true;
  if (r < 0 || r >= rows()) return false;
  const int y = rowViewportPosition(r - 1);
  // A partly visible row counts as visible.
  return y + QTableView::rowHeight(r - 1) > 0 && y < viewport()->height();
}

bool Grid::colIsVisible(int c) const {
  if (c == 0) return true;
  if (c < 0 || c >= cols()) return false;
  const int x = columnViewportPosition(c - 1);
  return x + columnWidth(c - 1) > 0 && x < viewport()->width();
}

void Grid::setTopRow(int r) {
  // The scroll bar value is taken as a model row number, as QTableView counts it when scrolling
  // per item. The bar limits it to its maximum, so the last rows may not reach the top.
  if (r >= 1 && r < rows()) verticalScrollBar()->setValue(r - 1);
}
void Grid::setLeftCol(int c) {
  if (c >= 1 && c < cols()) horizontalScrollBar()->setValue(c - 1);
}

void Grid::showCell(int r, int c) {
  if (rows() < 2 || cols() < 2) return;
  scrollTo(model_->index(std::clamp(r, 1, rows() - 1) - 1, std::clamp(c, 1, cols() - 1) - 1), EnsureVisible);
}

void Grid::setScrollBars(int bars) {
  setHorizontalScrollBarPolicy(bars == 3 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(bars >= 2 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void Grid::setSelectionBackColor(uint32_t color) {
  selBack_ = color;
  applySelectionColors();
}
void Grid::setSelectionForeColor(uint32_t color) {
  selFore_ = color;
  applySelectionColors();
}

void Grid::applySelectionColors() {
  QPalette p = palette();
  // Setting the inactive group too keeps the selection's colours when the window loses focus.
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Highlight, oleColor(selBack_, model_->palette));
    p.setColor(group, QPalette::HighlightedText, oleColor(selFore_, model_->palette));
  }
  setPalette(p);
}

// Takes a point in the grid's own coordinates and tests each axis separately, so a point level
// with both headers gives {0, 0}. One over a scroll bar gives {-1, -1}.
std::pair<int, int> Grid::cellAt(QPoint p) const {
  int r = -1, c = -1;
  const QRect vh = verticalHeader()->geometry(), hh = horizontalHeader()->geometry(), vp = viewport()->geometry();
  if (p.x() >= vh.left() && p.x() <= vh.right()) c = 0;
  else if (p.x() >= vp.left() && p.x() <= vp.right()) c = columnAt(p.x() - vp.left()) + 1;
  if (p.y() >= hh.top() && p.y() <= hh.bottom()) r = 0;
  else if (p.y() >= vp.top() && p.y() <= vp.bottom()) r = QTableView::rowAt(p.y() - vp.top()) + 1;
  if (r < 0 || c < 0 || r >= rows() || c >= cols()) return {-1, -1};
  return {r, c};
}

void Grid::mouseEvent(QWidget* source, QMouseEvent* e) {
  const QPoint at = source->mapTo(this, e->position().toPoint());
  // Updated before any callback runs, so handlers find the cell under the pointer already set.
  std::tie(mouseRow_, mouseCol_) = cellAt(at);
  const int shift = shiftState(e->modifiers());
  switch (e->type()) {
    case QEvent::MouseButtonPress:
      setFocus(Qt::MouseFocusReason);
      // Fires before the current cell changes, so the handler still sees the old one.
      if (events_.mouseDown) events_.mouseDown(buttonsOf(e->button()), shift, at.x(), at.y());
      if (e->button() != Qt::LeftButton) break;
      buttonDown_ = true;
      // A press in the fixed column picks whole rows, and the flag keeps a later drag extending by
      // full rows.
      rowPick_ = mouseRow_ >= 1 && mouseCol_ == 0;
      if (mouseRow_ >= 1 && mouseCol_ >= 1) setCurrent(mouseRow_, mouseCol_);
      else if (mouseRow_ >= 1 && mouseCol_ == 0) {
        setCurrent(mouseRow_, std::min(1, cols() - 1));
        setSelectionEnd(mouseRow_, cols() - 1);
      }
      break;
    case QEvent::MouseMove:
      if (buttonDown_ && mouseRow_ >= 1 && mouseCol_ >= 0) {
        setSelectionEnd(mouseRow_, rowPick_ ? cols() - 1 : std::max(1, mouseCol_));
      }
      // On a move Qt reports no single button, so the held ones are passed instead.
      if (events_.mouseMove) events_.mouseMove(buttonsOf(e->buttons()), shift, at.x(), at.y());
      break;
    case QEvent::MouseButtonRelease: {
      const bool wasDown = buttonDown_ && e->button() == Qt::LeftButton;
      // Cleared before the callbacks, so a drag is over even if a handler processes further
      // events.
      if (e->button() == Qt::LeftButton) buttonDown_ = false;
      if (events_.mouseUp) events_.mouseUp(buttonsOf(e->button()), shift, at.x(), at.y());
      // Click follows mouseUp and needs a left press before it. Qt sends a double click in place
      // of the second press, so the release after it fires mouseUp but no second click.
      if (wasDown && events_.click) events_.click();
      break;
    }
    case QEvent::MouseButtonDblClick:
      if (e->button() == Qt::LeftButton && events_.doubleClick) events_.doubleClick();
      break;
    default: break;
  }
}

bool Grid::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      mouseEvent(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(e));
      // Returning true keeps the event from the headers and the viewport, so Qt's own mouse
      // selection does not run.
      return true;
    default: return QTableView::eventFilter(watched, e);
  }
}

// Large steps are fine because the target is clamped between the first non-fixed cell and the
// last: from row 2, a step of -5 ends in row 1. With only fixed cells, the lower bound drops to 0.
void Grid::moveBy(int dRow, int dCol) {
  const int r = std::clamp(row_ + dRow, std::min(1, rows() - 1), rows() - 1);
  const int c = std::clamp(col_ + dCol, std::min(1, cols() - 1), cols() - 1);
  setCurrent(r, c);
  showCell(r, c);
}

void Grid::keyPressEvent(QKeyEvent* e) {
  int key = virtualKey(*e);  // the key-down handler may change it
  if (events_.keyDown && key) events_.keyDown(key, shiftState(e->modifiers()));
  // Rows per page are estimated from the default row height: 300 pixels at 30 per row give 10.
  // Both limits avoid a division by zero and a step of none.
  const int page = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
  switch (key) {
    // Zero means there is no key to act on, also when the handler cleared it, and the event is
    // consumed.
    case 0: e->accept(); return;
    case vk::Up: moveBy(-1, 0); break;
    case vk::Down: moveBy(1, 0); break;
    case vk::Left: moveBy(0, -1); break;
    case vk::Right: moveBy(0, 1); break;
    case 0x21: moveBy(-page, 0); break;
    case 0x22: moveBy(page, 0); break;
    case 0x24: moveBy(0, -cols()); break;
    case 0x23: moveBy(0, cols()); break;
    // Unhandled keys are ignored so that Qt offers them to the parent widget.
    default: e->ignore(); return;
  }
  e->accept();
}

void Grid::scrollContentsBy(int dx, int dy) {
  // The base call comes first so that the handler reads cell positions after the scroll.
  QTableView::scrollContentsBy(dx, dy);
  if (events_.scrolled) events_.scrolled();
}

// Sorts the rows the selection spans, leaving out row 0. compare receives two grid row numbers and
// returns a negative value if the first belongs before the second; equal rows keep their order.
void Grid::sortSelectedRows(const std::function<int(int, int)>& compare) {
  const int lo = std::max(1, std::min(row_, rowSel_)), hi = std::min(rows() - 1, std::max(row_, rowSel_));
  if (hi <= lo) return;
  std::vector<int> order(hi - lo + 1);
  std::iota(order.begin(), order.end(), lo);
  // Only the row numbers are sorted here, so compare can still read cells by them. Rows 2 to 4
  // holding "c", "a", "b" give {3, 4, 2}, which permute then applies.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
  model_->permute(lo, order);
  showSelection();
}

}  // namespace plat::ui
