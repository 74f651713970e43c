// The list form's report list: rows drawn whole by the area's rules, the
// rename editor, and the notifications of selection, clicks, keys and the
// header.
#include "list_control.h"

#include <paperdesk/app.h>
#include <plat/ui/metrics.h>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <algorithm>
#include <functional>

#include "document_area.h"

namespace paperdesk {

// Shows tiles as rows of a QTreeWidget: a row item carries only a tile pointer, painting asks that
// tile for its texts and state, and user actions go to the area pane, which decides what they do.
// A rename passes from createEditor through setModelData, if the text is kept, to destroyEditor,
// which reports the end to the pane. The tiles are also cached by row; the model's signals patch
// or drop that cache before the pane hears of added or removed rows. Marks the area sets are
// counted, so that the selection's ranges are merged from time to time.
QColor systemColor(int index) {
  const unsigned c = plat::ui::metrics::systemColour(index);
  // Red is the lowest byte and blue the third: 0x00FF8000 gives red 0, green 128, blue 255.
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

namespace {

// The editor of the name: at most the tile's name buffer less one byte;
// the area decides at the end whether the name is taken.
class RenameDelegate : public QStyledItemDelegate {
 public:
  RenameDelegate(CPaperdeskViewPane& pane, QObject* parent) : QStyledItemDelegate(parent), pane_(pane) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    // The column is tested first because OnBeginLabelEdit has effects: it drops the accelerator
    // table and sets the label-edit flag, which only the end of an edit restores.
    if (index.column() != 0 || !pane_.OnBeginLabelEdit(index.row())) return nullptr;
    auto* edit = new QLineEdit(parent);
    edit->setObjectName("RenameEdit");
    edit->setMaxLength(255);
    committed_ = false;
    return edit;
  }
  // A row holds the 16-pixel document picture with a pixel above and below.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), 18));
    return size;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    std::string name;
    // The row items hold no text of their own, so the name comes from the tile; without a tile the
    // editor starts empty.
    if (CFdrDocCtrl* t = pane_.tileOfRow(index.row())) t->GetDocumentName(name);
    static_cast<QLineEdit*>(editor)->setText(QString::fromStdString(name));
  }
  // Nothing is written to the model. The row and text are only noted here, and destroyEditor hands
  // them on; a rename that is given up never comes through here.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    committed_ = true;
    row_ = index.row();
    name_ = static_cast<QLineEdit*>(editor)->text().toStdString();
  }
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    QStyledItemDelegate::destroyEditor(editor, index);
    // The end is handled once the editor is gone, so that a refusal may
    // open a new one.
    const bool committed = committed_;
    // Cleared before the pane is called, since OnEndLabelEdit may show a message box and ask for
    // another edit, which must not find the old mark.
    committed_ = false;
    // A null name tells the pane that the edit was given up; it then restores the accelerators and
    // redraws without renaming.
    pane_.OnEndLabelEdit(committed ? row_ : index.row(), committed ? &name_ : nullptr);
  }

 private:
  CPaperdeskViewPane& pane_;
  // Mutable because the delegate's overrides are const; these three carry the result from
  // setModelData to destroyEditor.
  mutable bool committed_ = false;
  mutable int row_ = 0;
  mutable std::string name_;
};

// A 16 x 16 document picture: a folded page; filled grey for a document
// that is cut or in use by another computer or user.
void drawDocumentIcon(QPainter& p, int x, int y, bool marked) {
  const QPolygon page({QPoint(x + 2, y), QPoint(x + 10, y), QPoint(x + 14, y + 4), QPoint(x + 14, y + 15),
                       QPoint(x + 2, y + 15)});
  p.setPen(QColor(0, 0, 0));
  p.setBrush(marked ? QColor(160, 160, 160) : QColor(255, 255, 255));
  p.drawPolygon(page);
  // These two lines, with the page's slanted edge, close the triangle of the folded corner.
  p.drawLine(x + 10, y, x + 10, y + 4);
  p.drawLine(x + 10, y + 4, x + 14, y + 4);
}

}  // namespace

ListControl::ListControl(CPaperdeskViewPane& pane, QWidget* parent) : QTreeWidget(parent), pane_(pane) {
  setObjectName(QString::number(kListControlId));
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setItemsExpandable(false);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(true);
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  // A view does not own its delegate; the list as parent is what deletes it.
  setItemDelegate(new RenameDelegate(pane, this));
  // The order of the rows is made by ListForm::sortRows. Qt's own sorting would compare item
  // texts, and these rows have none.
  setSortingEnabled(false);
  QStringList titles;
  for (const std::string& t : pane.texts.columns) titles << QString::fromStdString(t);
  setHeaderLabels(titles);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  header()->setSectionsClickable(true);
  // Set before sectionResized is connected below: OnColumnResized would take these widths for the
  // user's and end the fitting of the columns.
  for (int c = 0; c < 5; ++c) header()->resizeSection(c, pane.columnWidth(c));
  hide();
  // The signal lists every cell of a row, so the test for column 0 gives one call per row. Rows
  // that lost their selection are reported before those that gained it. The area's own marks
  // arrive here too, and the pane ignores them while syncing_ is set.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& on, const QItemSelection& off) {
            for (const QModelIndex& i : off.indexes())
              if (i.column() == 0) pane_.OnRowSelectionChanged(i.row(), false);
            for (const QModelIndex& i : on.indexes())
              if (i.column() == 0) pane_.OnRowSelectionChanged(i.row(), true);
          });
  followRows();
  connect(header(), &QHeaderView::sectionClicked, this, [this](int c) { pane_.OnColumnClick(c); });
  connect(header(), &QHeaderView::sectionResized, this, [this](int, int, int) { pane_.OnColumnResized(); });
  connect(header(), &QHeaderView::sectionHandleDoubleClicked, this, [this](int c) {
    // This resize also reaches OnColumnResized, so a double click on a divider counts as a width
    // the user chose.
    header()->resizeSection(c, pane_.CalculateListColumnWidth(c));
  });
  connect(this, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { pane_.OnRowDoubleClick(indexOfTopLevelItem(item)); });
}

namespace {
// A row that holds its tile itself, rather than in a variant of its data.
class TileRow : public QTreeWidgetItem {
 public:
  // The distinct type is what lets tileOf cast an item to TileRow.
  static constexpr int kType = QTreeWidgetItem::UserType + 1;
  // Items are not editable by default; without the flag no rename editor would open.
  explicit TileRow(CFdrDocCtrl& tile) : QTreeWidgetItem(kType), tile(&tile) { setFlags(flags() | Qt::ItemIsEditable); }
  // Not owned: deleting the row leaves the tile alone.
  CFdrDocCtrl* const tile;
};
}  // namespace

QTreeWidgetItem* ListControl::newRow(CFdrDocCtrl& tile) { return new TileRow(tile); }

CFdrDocCtrl* ListControl::tileOf(const QTreeWidgetItem* item) const {
  return item && item->type() == TileRow::kType ? static_cast<const TileRow*>(item)->tile : nullptr;
}

CFdrDocCtrl* ListControl::tileOfRow(int row) const {
  // The cache is made on the first read after it was dropped. Comparing the sizes also catches a
  // cache whose count no longer matches the rows.
  if (!rowTilesKnown_ || rowTiles_.size() != size_t(topLevelItemCount())) {
    rowTiles_.clear();
    for (int r = 0; r < topLevelItemCount(); ++r) rowTiles_.push_back(tileOf(topLevelItem(r)));
    rowTilesKnown_ = true;
  }
  return row >= 0 && size_t(row) < rowTiles_.size() ? rowTiles_[size_t(row)] : nullptr;
}

void ListControl::followRows() {
  QAbstractItemModel* rows = model();
  connect(rows, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
    // While the cache is not known there is nothing to patch; the next read builds it whole.
    if (parent.isValid() || !rowTilesKnown_) return;
    std::vector<CFdrDocCtrl*> added;
    for (int r = first; r <= last; ++r) added.push_back(tileOf(topLevelItem(r)));
    // New rows 2 and 3 among five put their tiles at 2 and 3, and the former row 2 moves to 4.
    rowTiles_.insert(rowTiles_.begin() + first, added.begin(), added.end());
  });
  connect(rows, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent, int first, int last) {
    if (parent.isValid() || !rowTilesKnown_) return;
    // Qt's last row is inclusive, hence the + 1: removing rows 1 to 2 of five leaves three.
    rowTiles_.erase(rowTiles_.begin() + first, rowTiles_.begin() + last + 1);
  });
  // Fitted columns follow the rows' texts.
  const auto changed = [this] { pane_.listRowsChanged(); };
  // Connected after the cache's own handler and so run after it: listRowsAdded reads the new rows
  // through tileOfRow.
  connect(rows, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
    if (!parent.isValid()) pane_.listRowsAdded(first, last);
  });
  // A removal has to drop the pane's list of added rows still to be measured, as it may name the
  // tile of the row that went.
  connect(rows, &QAbstractItemModel::rowsRemoved, this, changed);
  connect(rows, &QAbstractItemModel::modelReset, this, changed);
  // A move or a new layout can keep the number of rows, which the size test in tileOfRow would
  // miss.
  const auto remake = [this] { rowTilesKnown_ = false; };
  connect(rows, &QAbstractItemModel::rowsMoved, this, remake);
  connect(rows, &QAbstractItemModel::layoutChanged, this, remake);
  connect(rows, &QAbstractItemModel::modelReset, this, remake);
}

std::vector<int> ListControl::selectedRows() const {
  std::vector<int> rows;
  for (const QItemSelectionRange& r : selectionModel()->selection())
    if (!r.parent().isValid())
      for (int row = r.top(); row <= r.bottom(); ++row) rows.push_back(row);
  // The ranges merged as the rows are marked come in order, apart: the
  // sort only for those that do not.
  if (std::adjacent_find(rows.begin(), rows.end(), std::greater_equal<int>()) == rows.end()) return rows;
  // Equal neighbours count as out of order too, so a row held by two ranges comes out once: 5, 6,
  // 2, 5 becomes 2, 5, 6.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

bool ListControl::anyRowSelected() const {
  for (const QItemSelectionRange& r : selectionModel()->selection())
    if (!r.parent().isValid() && r.top() <= r.bottom()) return true;
  return false;
}

void ListControl::markSelected(QTreeWidgetItem* item, bool selected) {
  item->setSelected(selected);
  // After a merge that left 200 runs the next one waits for 200 marks; with few runs it waits for
  // 16.
  if (++marksSinceMerge_ >= std::max(16, runsAfterMerge_)) mergeSelectionRanges();
}

void ListControl::mergeSelectionRanges() {
  // A selection the mouse is still making is left to the view.
  if (state() == DragSelectingState) return;
  // Reset only past the drag test, so a merge put off by a drag is tried again at the next mark.
  marksSinceMerge_ = 0;
  const QItemSelection now = selectionModel()->selection();
  std::vector<std::pair<int, int>> runs;
  for (const QItemSelectionRange& r : now)
    if (!r.parent().isValid()) runs.emplace_back(r.top(), r.bottom());
  std::sort(runs.begin(), runs.end());
  std::vector<std::pair<int, int>> merged;
  for (const auto& r : runs) {
    // The + 1 joins runs that touch: 0-3 and 4-6 become 0-6, while 0-3 and 5-6 stay apart. The
    // larger end is kept for a run lying inside the one before, as 2-3 in 0-9.
    if (!merged.empty() && r.first <= merged.back().second + 1)
      merged.back().second = std::max(merged.back().second, r.second);
    else
      merged.push_back(r);
  }
  runsAfterMerge_ = int(merged.size());
  if (merged.size() == size_t(now.size())) return;
  QItemSelection whole;
  const int last = columnCount() - 1;
  // The ranges span all columns, since isRowSelected, which drawRow asks, wants the whole row
  // selected.
  for (const auto& [top, bottom] : merged) whole.select(model()->index(top, 0), model()->index(bottom, last));
  // The same rows stay selected: the model reports no change.
  selectionModel()->select(whole, QItemSelectionModel::ClearAndSelect);
}

void ListControl::editName(int row) {
  if (QTreeWidgetItem* item = topLevelItem(row)) {
    // endNameEdit looks for the editor at the current index, so the row is made current first;
    // NoUpdate leaves the selection as it is.
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    editItem(item, 0);
  }
}

bool ListControl::endNameEdit(bool keep) {
  QWidget* editor = indexWidget(currentIndex());  // the rename edits the current row's name
  if (!editor) return false;
  // Must come before closeEditor: it runs setModelData, and closing then runs destroyEditor, which
  // reports a kept name only if one was noted.
  if (keep) commitData(editor);
  closeEditor(editor, keep ? QAbstractItemDelegate::SubmitModelCache : QAbstractItemDelegate::RevertModelCache);
  return true;
}

void ListControl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  CFdrDocCtrl* tile = tileOf(topLevelItem(index.row()));
  if (!tile) return QTreeWidget::drawRow(painter, option, index);
  using namespace plat::ui::metrics;
  const QRect row = option.rect;
  // The row is painted off screen and put on the list in one step.
  QPixmap bitmap(row.size());
  QPainter p(&bitmap);
  p.setFont(font());
  const bool selected = selectionModel()->isRowSelected(index.row(), QModelIndex());
  const bool inUse = tile->IsDocumentInUse() != 0;
  const QColor text = inUse ? systemColor(COLOR_GRAYTEXT) : selected ? systemColor(COLOR_HIGHLIGHTTEXT)
                                                                       : systemColor(COLOR_WINDOWTEXT);
  // A document in use keeps the window colour even when selected, so its grey text does not stand
  // on the highlight.
  const QColor back = selected && !inUse ? systemColor(COLOR_HIGHLIGHT) : systemColor(COLOR_WINDOW);
  p.fillRect(bitmap.rect(), back);
  int edges[6] = {0};
  // Column c runs from edges[c] to edges[c + 1]: widths 160 and 80 give 0, 160, 240.
  for (int c = 0; c < 5; ++c) edges[c + 1] = edges[c] + header()->sectionSize(c);
  // The picture takes x 3 to 19, so a narrower name column goes without it. In a row 24 high it
  // starts at y 4.
  if (edges[1] >= 19) drawDocumentIcon(p, 3, (row.height() - 18) / 2 + 1, tile->GetCutStatus() || inUse);
  p.setPen(text);
  const auto cell = [&](int left, int right, const std::string& s, Qt::Alignment align) {
    // A column narrower than its margins would give a negative width: 10 pixels leave left 6 and
    // right 4, so the box becomes 0 wide.
    const QRect box(left, 2, std::max(0, right - left), row.height() - 4);
    p.drawText(box, int(align | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs),
               p.fontMetrics().elidedText(QString::fromStdString(s), Qt::ElideRight, box.width()));
  };
  const std::array<std::string, 5> cells = listCellTexts(pane_.texts, *tile);
  // The name of the row being renamed is left out, as the editor stands in its place. Text starts
  // at 22, three pixels after the picture, the same 22 the column width calculations add.
  if (!(pane_.labelEdit() && currentIndex().row() == index.row())) cell(22, edges[1] - 6, cells[0], Qt::AlignLeft);
  cell(edges[1] + 6, edges[2] - 6, cells[1], Qt::AlignRight);
  cell(edges[2] + 6, edges[3] - 6, cells[2], Qt::AlignRight);
  cell(edges[3] + 6, edges[4] - 6, cells[3], Qt::AlignLeft);
  cell(edges[4] + 6, edges[5] - 6, cells[4], Qt::AlignLeft);
  if (currentIndex().row() == index.row() && hasFocus()) {
    p.setPen(systemColor(COLOR_HIGHLIGHT));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges just outside the rectangle, so it is made
    // one smaller to stay in the bitmap.
    p.drawRect(bitmap.rect().adjusted(0, 0, -1, -1));
  }
  p.end();
  painter->drawPixmap(row.topLeft(), bitmap);
}

bool ListControl::event(QEvent* e) {
  // Tab leaves the list for the folder tree before the focus chain sees it.
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab &&
      state() != QAbstractItemView::EditingState) {
    // Shift+Tab comes as Key_Backtab and keeps the usual focus chain; a Tab during an edit is left
    // to Qt.
    CPaperdeskApp::current().SetFocusFolderView();
    return true;
  }
  return QTreeWidget::event(e);
}

void ListControl::keyPressEvent(QKeyEvent* e) {
  // Escape and the rename's keys are taken before the frame's keys
  // (CPaperdeskViewPane::PreTranslateMessage).
  if (e->key() == Qt::Key_Menu) {
    CPaperdeskApp::current().TrackPopupMenu(1);
    return;
  }
  QTreeWidget::keyPressEvent(e);
}

void ListControl::contextMenuEvent(QContextMenuEvent*) { CPaperdeskApp::current().TrackPopupMenu(1); }

// The base class is not called, so Qt starts no drag of its own; setDragEnabled is still needed
// for the view to get here.
void ListControl::startDrag(Qt::DropActions) { pane_.OnListBeginDrag(); }

}  // namespace paperdesk
