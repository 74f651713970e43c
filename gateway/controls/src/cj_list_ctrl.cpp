// The report list on a tree widget of top-level rows only.
#include <plat/ui/column_titles.h>
#include <plat/ui/dialog_items.h>
#include <vornmfcx/CJListCtrl.h>

#include <QFocusEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// On a row, this role of column 0 holds the caller's item data. On the header item it holds each
// column's format, and its presence in column 0 is how GetColumnCount knows that a real column
// exists.
constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
// The check state last seen by the itemChanged handler, kept beside Qt's own so that a real flip
// can be told from other changes to the item.
constexpr int kCheckRole = Qt::UserRole + 2;

int compareRowTexts(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

// A row that sorts by its list's sort column without regard to case.
class ListRow : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // One value shared by all lists, because operator< gets no argument for the column.
  // SortTextItems sets it right before sorting, and a sort started any other way would use the
  // column of the last one.
  static inline int sortColumn = 0;
  bool operator<(const QTreeWidgetItem& other) const override {
    return compareRowTexts(text(sortColumn), other.text(sortColumn)) < 0;
  }
};

Qt::Alignment alignmentOf(int format) {
  switch (format) {
    case LVCFMT_RIGHT: return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

}  // namespace

CCJFlatHeaderCtrl::CCJFlatHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  setHighlightSections(false);
  setSortIndicatorShown(false);
  setStretchLastSection(false);
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setStyleSheet("QHeaderView::section { border: none; border-right: 1px solid palette(mid); padding: 2px 4px; }");
}

// A negative column hides the arrow. The column and direction are stored in either case, since
// SortTextItems reads them back to restore the arrow after a sort.
void CCJFlatHeaderCtrl::SetSortImage(int column, bool ascending) {
  sortColumn_ = column;
  ascending_ = ascending;
  if (column < 0) {
    setSortIndicatorShown(false);
    return;
  }
  setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  setSortIndicatorShown(true);
}

CCJListCtrl::CCJListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // The tree starts with one untitled column. No format is stored on it, so GetColumnCount reports
  // 0 and the first InsertColumn fills this column instead of adding another.
  setColumnCount(1);
  headerItem()->setText(0, QString());
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  applyStyles();
  connectHeader();
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (column != 0 || !(item->flags() & Qt::ItemIsUserCheckable)) return;
    const bool checked = item->checkState(0) == Qt::Checked;
    // itemChanged also fires for text, icon and data changes, so only a state that differs from
    // kCheckRole goes on. Storing the new state on the next line raises itemChanged again, and
    // this test ends that second pass.
    if (item->data(0, kCheckRole).toBool() == checked) return;
    item->setData(0, kCheckRole, checked);
    if (onCheckChanged && !fillingChecks_) onCheckChanged(rowOf(item), checked);
  });
}

CCJListCtrl::~CCJListCtrl() = default;

void CCJListCtrl::ModifyStyle(unsigned remove, unsigned add) {
  // Removal comes first, so a bit named in both arguments ends up set.
  style_ = (style_ & ~remove) | add;
  applyStyles();
}

void CCJListCtrl::SetExtendedStyle(unsigned style) {
  const bool hadChecks = exStyle_ & LVS_EX_CHECKBOXES;
  exStyle_ = style;
  const bool checks = exStyle_ & LVS_EX_CHECKBOXES;
  // Rows are touched only when the check box bit flips; setting other extended styles keeps the
  // existing checks. Turning boxes on starts every row unchecked, and fillingChecks_ keeps
  // onCheckChanged quiet meanwhile.
  if (checks != hadChecks) {
    fillingChecks_ = true;
    for (int r = 0; r < topLevelItemCount(); ++r) {
      QTreeWidgetItem* item = topLevelItem(r);
      item->setFlags(checks ? item->flags() | Qt::ItemIsUserCheckable : item->flags() & ~Qt::ItemIsUserCheckable);
      if (checks) {
        item->setCheckState(0, Qt::Unchecked);
      } else {
        // Clearing the flag alone would leave the box drawn; an empty check state value removes
        // it.
        item->setData(0, Qt::CheckStateRole, QVariant());
      }
      item->setData(0, kCheckRole, false);
    }
    fillingChecks_ = false;
  }
  applyStyles();
}

// Brings the Qt settings in line with both style words. The hidden state belongs to the current
// header object, so this must run again after the header is replaced.
void CCJListCtrl::applyStyles() {
  setSelectionMode(style_ & LVS_SINGLESEL ? QAbstractItemView::SingleSelection
                                          : QAbstractItemView::ExtendedSelection);
  setHeaderHidden(style_ & LVS_NOCOLUMNHEADER);
  setAllColumnsShowFocus(exStyle_ & LVS_EX_FULLROWSELECT);
}

// The connection is to the current header object, so SubclassHeader has to call this again for its
// new one.
void CCJListCtrl::connectHeader() {
  header()->setSectionsClickable(true);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (onColumnClick) onColumnClick(column);
  });
}

int CCJListCtrl::AddColumn(const std::string& heading, int width, int format) {
  return InsertColumn(GetColumnCount(), heading, format, width);
}

int CCJListCtrl::GetColumnCount() const {
  return headerItem()->data(0, kDataRole).isValid() ? columnCount() : 0;
}

// The position is clamped to 0 up to the column count, and the place actually used is returned.
// With three columns and position 1, the loop copies column 2 to 3 and then 1 to 2, working from
// the right so that no text is overwritten before it has moved.
int CCJListCtrl::InsertColumn(int column, const std::string& heading, int format, int width) {
  const int count = GetColumnCount();
  column = std::clamp(column, 0, count);
  // The first column reuses the one the tree already has, so the count grows only from the second
  // on.
  if (count > 0) setColumnCount(count + 1);
  QTreeWidgetItem* head = headerItem();
  // Texts right of the new column move one place on.
  for (int c = count; c > column; --c) {
    head->setText(c, head->text(c - 1));
    head->setData(c, kDataRole, head->data(c - 1, kDataRole));
    for (int r = 0; r < topLevelItemCount(); ++r) topLevelItem(r)->setText(c, topLevelItem(r)->text(c - 1));
  }
  head->setText(column, QString::fromStdString(heading));
  head->setData(column, kDataRole, format);
  head->setTextAlignment(column, alignmentOf(format));
  for (int r = 0; r < topLevelItemCount(); ++r) {
    // Only an inserted column needs its old text cleared. With no columns yet, rows may already
    // hold text in column 0, and that text stays.
    if (column < count) topLevelItem(r)->setText(column, QString());
    topLevelItem(r)->setTextAlignment(column, alignmentOf(format));
  }
  // As wide as asked, or as its title needs in the font in use.
  if (width >= 0) header()->resizeSection(column, std::max(width, plat::ui::columnTitleWidth(*header(), column)));
  return column;
}

int CCJListCtrl::GetColumnWidth(int column) const { return header()->sectionSize(column); }
void CCJListCtrl::SetColumnWidth(int column, int width) { header()->resizeSection(column, width); }

// The inner width less a visible vertical scroll bar, never below 0.
int CCJListCtrl::GetClientWidth() const {
  int w = contentsRect().width();
  if (verticalScrollBar()->isVisible()) w -= verticalScrollBar()->width();
  return std::max(w, 0);
}

int CCJListCtrl::GetClientHeight() const {
  int h = contentsRect().height();
  if (horizontalScrollBar()->isVisible()) h -= horizontalScrollBar()->height();
  return std::max(h, 0);
}

// Works one way and once: false, or a second call, changes nothing. The widths are read before
// setHeader because the new header starts with default section sizes.
void CCJListCtrl::SubclassHeader(bool flat) {
  if (!flat || flatHeader_) return;
  std::vector<int> widths;
  for (int c = 0; c < columnCount(); ++c) widths.push_back(header()->sectionSize(c));
  flatHeader_ = new CCJFlatHeaderCtrl(this);
  setHeader(flatHeader_);
  for (int c = 0; c < int(widths.size()); ++c) flatHeader_->resizeSection(c, widths[size_t(c)]);
  plat::ui::fitColumnTitles(*flatHeader_);  // its padding takes more than the plain header's
  connectHeader();
  applyStyles();
}

void CCJListCtrl::SetImageList(std::vector<QPixmap> images) {
  images_ = std::move(images);
  if (!images_.empty()) setIconSize(images_.front().size());
  // Each row is drawn again from its stored index, so an index given before the images arrived
  // gets its picture now.
  for (int r = 0; r < topLevelItemCount(); ++r) applyImage(topLevelItem(r), GetItemImage(r));
}

void CCJListCtrl::applyImage(QTreeWidgetItem* item, int image) const {
  // The index is kept even when no image matches it; the row then shows no icon, but GetItemImage
  // still returns the number.
  item->setData(0, kImageRole, image);
  if (image >= 0 && size_t(image) < images_.size()) {
    item->setIcon(0, QIcon(images_[size_t(image)]));
  } else {
    item->setIcon(0, QIcon());
  }
}

// The range check the row methods rely on: a row outside the list gives null, which they turn into
// false, -1, 0 or an empty result.
QTreeWidgetItem* CCJListCtrl::rowItem(int row) const {
  return row >= 0 && row < topLevelItemCount() ? topLevelItem(row) : nullptr;
}

int CCJListCtrl::rowOf(const QTreeWidgetItem* item) const {
  return item ? indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

// Binary search for the place after all rows that compare equal, so equal texts stay in order of
// insertion. Adding "BEE" to "Ant", "bee", "Cat" tests row 1 (equal, lo becomes 2), then row 2
// (greater, hi becomes 2), and gives 2. The rows must already be in order by column 0.
int CCJListCtrl::sortedPlace(const QString& text) const {
  const bool descending = style_ & LVS_SORTDESCENDING;
  int lo = 0;
  int hi = topLevelItemCount();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const int c = compareRowTexts(topLevelItem(mid)->text(0), text);
    if (descending ? c >= 0 : c <= 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// In a sorted list the text decides the place and the row argument is ignored; otherwise the row
// is clamped into the list. The return value is the place used.
int CCJListCtrl::InsertItem(int row, const std::string& text, int image) {
  const QString qtext = QString::fromStdString(text);
  const bool sorted = style_ & (LVS_SORTASCENDING | LVS_SORTDESCENDING);
  int place = std::clamp(row, 0, topLevelItemCount());
  if (sorted) {
    if (redraw_) {
      place = sortedPlace(qtext);
    } else {
      // While redraw is off, rows are appended and sorted once in SetRedraw(true). The row
      // returned here is therefore good only until that sort.
      place = topLevelItemCount();
      sortPending_ = true;
    }
  }
  // The row must be a ListRow for the case-blind order to apply. It is filled before insertion,
  // while it belongs to no tree and its changes raise no itemChanged.
  auto* item = new ListRow;
  item->setText(0, qtext);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  const QTreeWidgetItem* head = headerItem();
  for (int c = 0; c < columnCount(); ++c) item->setTextAlignment(c, alignmentOf(head->data(c, kDataRole).toInt()));
  item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(0));
  applyImage(item, image);
  if (exStyle_ & LVS_EX_CHECKBOXES) {
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setData(0, kCheckRole, false);
  }
  fillingChecks_ = true;
  insertTopLevelItem(place, item);
  fillingChecks_ = false;
  return place;
}

int CCJListCtrl::GetItemCount() const { return topLevelItemCount(); }

bool CCJListCtrl::DeleteItem(int row) {
  QTreeWidgetItem* item = rowItem(row);
  if (!item) return false;
  // Compared before the delete, since mark_ would dangle afterwards. The mark then passes to the
  // row that moved up, or to the new last row: deleting row 4 of 5 gives min(4, 3) = 3. In an
  // emptied list it becomes null.
  const bool wasMark = item == mark_;
  delete takeTopLevelItem(row);
  if (wasMark) mark_ = rowItem(std::min(row, topLevelItemCount() - 1));
  return true;
}

void CCJListCtrl::DeleteAllItems() {
  // mark_ points at an item that clear() deletes, so it is dropped first.
  mark_ = nullptr;
  clear();
}

bool CCJListCtrl::SetItemText(int row, int column, const std::string& text) {
  QTreeWidgetItem* item = rowItem(row);
  // Column 0 is accepted even before any column has been added, matching the one column the tree
  // starts with.
  if (!item || column < 0 || column >= std::max(GetColumnCount(), 1)) return false;
  item->setText(column, QString::fromStdString(text));
  return true;
}

std::string CCJListCtrl::GetItemText(int row, int column) const {
  const QTreeWidgetItem* item = rowItem(row);
  return item ? item->text(column).toStdString() : std::string();
}

bool CCJListCtrl::SetItemData(int row, uintptr_t data) {
  QTreeWidgetItem* item = rowItem(row);
  if (!item) return false;
  item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
  return true;
}

uintptr_t CCJListCtrl::GetItemData(int row) const {
  const QTreeWidgetItem* item = rowItem(row);
  return item ? uintptr_t(item->data(0, kDataRole).toULongLong()) : 0;
}

// Gives the first match. New rows carry 0, so a search for 0 finds the first row whose data was
// never set.
int CCJListCtrl::FindItemData(uintptr_t data) const {
  for (int r = 0; r < topLevelItemCount(); ++r) {
    if (uintptr_t(topLevelItem(r)->data(0, kDataRole).toULongLong()) == data) return r;
  }
  return -1;
}

int CCJListCtrl::GetItemImage(int row) const {
  const QTreeWidgetItem* item = rowItem(row);
  return item ? item->data(0, kImageRole).toInt() : -1;
}

bool CCJListCtrl::SetItemImage(int row, int image) {
  QTreeWidgetItem* item = rowItem(row);
  if (!item) return false;
  applyImage(item, image);
  return true;
}

// Only the states named in mask change: mask LVIS_SELECTED with state 0 deselects the row and
// leaves the focus alone.
bool CCJListCtrl::SetItemState(int row, unsigned state, unsigned mask) {
  QTreeWidgetItem* item = rowItem(row);
  if (!item) return false;
  if (mask & LVIS_SELECTED) item->setSelected(state & LVIS_SELECTED);
  if (mask & LVIS_FOCUSED) {
    if (state & LVIS_FOCUSED) {
      // NoUpdate moves the focus without changing the selection, which setCurrentItem would do.
      selectionModel()->setCurrentIndex(indexFromItem(item), QItemSelectionModel::NoUpdate);
    } else if (currentItem() == item) {
      selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
  }
  return true;
}

unsigned CCJListCtrl::GetItemState(int row, unsigned mask) const {
  const QTreeWidgetItem* item = rowItem(row);
  if (!item) return 0;
  unsigned state = 0;
  if (item->isSelected()) state |= LVIS_SELECTED;
  if (currentItem() == item) state |= LVIS_FOCUSED;
  return state & mask;
}

int CCJListCtrl::GetSelectedCount() const { return int(selectionModel()->selectedRows().size()); }

// The search begins after start, so -1 covers the whole list and passing the last result walks on.
// A row must have all the requested states; with flags 0 each row matches.
int CCJListCtrl::GetNextItem(int start, unsigned flags) const {
  for (int r = std::max(start + 1, 0); r < topLevelItemCount(); ++r) {
    if (GetItemState(r, flags) == (flags & (LVIS_SELECTED | LVIS_FOCUSED))) return r;
  }
  return -1;
}

std::vector<int> CCJListCtrl::GetSelectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
  // The selection model gives rows in no promised order, so they are sorted from top to bottom.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void CCJListCtrl::ClearSelection() { clearSelection(); }

int CCJListCtrl::GetSelectionMark() const { return rowOf(mark_); }

// Returns the previous mark, or -1 for none; a row outside the list clears it.
int CCJListCtrl::SetSelectionMark(int row) {
  const int old = GetSelectionMark();
  mark_ = rowItem(row);
  return old;
}

// The old selection is cleared even when the row does not exist, so -1 serves to deselect
// everything. The mark is left as it was in that case.
void CCJListCtrl::SelectOnly(int row) {
  clearSelection();
  if (!rowItem(row)) return;
  SetSelectionMark(row);
  SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The row at start is itself skipped, so -1 searches from the top; the search does not wrap round.
int CCJListCtrl::FindItem(const std::string& text, bool partial, int start) const {
  const QString wanted = QString::fromStdString(text);
  for (int r = std::max(start + 1, 0); r < topLevelItemCount(); ++r) {
    const QString t = topLevelItem(r)->text(0);
    if (partial ? t.startsWith(wanted, Qt::CaseInsensitive) : compareRowTexts(t, wanted) == 0) return r;
  }
  return -1;
}

bool CCJListCtrl::EnsureVisible(int row) {
  QTreeWidgetItem* item = rowItem(row);
  if (!item) return false;
  scrollToItem(item);
  return true;
}

int CCJListCtrl::HitTest(const QPoint& viewportPos) const { return rowOf(itemAt(viewportPos)); }

QRect CCJListCtrl::GetItemRect(int row) const {
  const QTreeWidgetItem* item = rowItem(row);
  return item ? visualItemRect(item) : QRect();
}

bool CCJListCtrl::GetCheck(int row) const {
  const QTreeWidgetItem* item = rowItem(row);
  return item && item->checkState(0) == Qt::Checked;
}

bool CCJListCtrl::SetCheck(int row, bool checked) {
  QTreeWidgetItem* item = rowItem(row);
  if (!item || !(exStyle_ & LVS_EX_CHECKBOXES)) return false;
  // This passes through the itemChanged handler, so onCheckChanged is called here too when the
  // state really changes.
  item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  return true;
}

bool CCJListCtrl::SortTextItems(int column, bool ascending, int low, int high) {
  const int count = topLevelItemCount();
  // A negative or too large end means the last row.
  if (high < 0 || high >= count) high = count - 1;
  // With fewer than two rows in the range nothing moves, and the result only says whether the list
  // has rows. A list of one row thus still gets its sort arrow in OnColumnClick.
  if (column < 0 || column >= std::max(columnCount(), 1) || low < 0 || low >= high) return count > 0;
  ListRow::sortColumn = column;
  if (low == 0 && high == count - 1) {
    // The model sorts in place: rows keep their selection and focus.
    const int indicator = header()->sortIndicatorSection();
    const Qt::SortOrder order = header()->sortIndicatorOrder();
    sortItems(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // sortItems moves the header's sort indicator as a side effect, so the earlier one is put
    // back. A caller that wants the arrow on the new column sets it after the sort.
    header()->setSortIndicator(indicator, order);
    if (flatHeader_) flatHeader_->SetSortImage(flatHeader_->GetSortColumn(), flatHeader_->GetSortAscending());
    return true;
  }
  // A part of the list: its rows are taken out, sorted and put back with
  // their states.
  QTreeWidgetItem* focused = currentItem();
  std::vector<std::pair<QTreeWidgetItem*, bool>> rows;
  // The selection is noted before the rows leave the tree, which forgets it. Taking them from high
  // to low keeps the remaining indexes valid.
  for (int r = high; r >= low; --r) {
    QTreeWidgetItem* item = topLevelItem(r);
    rows.emplace_back(item, item->isSelected());
  }
  for (int r = high; r >= low; --r) takeTopLevelItem(r);
  // Back to list order, so that the stable sort leaves equal texts in the order they were shown,
  // in either direction.
  std::reverse(rows.begin(), rows.end());
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    const int c = compareRowTexts(a.first->text(column), b.first->text(column));
    return ascending ? c < 0 : c > 0;
  });
  QList<QTreeWidgetItem*> items;
  for (const auto& r : rows) items.append(r.first);
  fillingChecks_ = true;
  insertTopLevelItems(low, items);
  fillingChecks_ = false;
  // Selection and focus belong to the view, so they can be restored only once the rows are back in
  // it.
  for (const auto& r : rows) r.first->setSelected(r.second);
  if (focused) selectionModel()->setCurrentIndex(indexFromItem(focused), QItemSelectionModel::NoUpdate);
  return true;
}

// Turning redraw off also postpones sorting; turning it on sorts once by column 0 if rows were
// added to a sorted list meanwhile.
void CCJListCtrl::SetRedraw(bool redraw) {
  redraw_ = redraw;
  setUpdatesEnabled(redraw);
  if (redraw && sortPending_) {
    sortPending_ = false;
    SortTextItems(0, !(style_ & LVS_SORTDESCENDING));
  }
}

void CCJListCtrl::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::RightButton) {
    QTreeWidget::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) {
      // A click on empty space leaves the mark where it was.
      if (QTreeWidgetItem* item = itemAt(e->position().toPoint())) mark_ = item;
    }
    return;
  }
  // The right button selects the row under it alone unless it is selected
  // already; the owner's menu then acts on the selection.
  setFocus(Qt::MouseFocusReason);
  QTreeWidgetItem* item = itemAt(e->position().toPoint());
  if (!item) return;
  if (!item->isSelected()) {
    clearSelection();
    item->setSelected(true);
  }
  mark_ = item;
  selectionModel()->setCurrentIndex(indexFromItem(item), QItemSelectionModel::NoUpdate);
}

void CCJListCtrl::mouseReleaseEvent(QMouseEvent* e) {
  const int row = HitTest(e->position().toPoint());
  if (e->button() == Qt::RightButton) {
    // The row is -1 over empty space, and the callback still runs so that the owner can offer a
    // menu there.
    if (onRightClick) onRightClick(row, e->globalPosition().toPoint());
    return;
  }
  QTreeWidget::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton && onClick) onClick(row);
}

void CCJListCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  QTreeWidget::mouseDoubleClickEvent(e);
  if (onDoubleClick) onDoubleClick(HitTest(e->position().toPoint()));
}

void CCJListCtrl::keyPressEvent(QKeyEvent* e) {
  // The callback sees the key first; when it returns true the tree never gets it, so its own
  // navigation is skipped.
  if (onKeyDown && onKeyDown(plat::ui::virtualKey(*e), e->modifiers())) {
    e->accept();
    return;
  }
  QTreeWidget::keyPressEvent(e);
}

void CCJListCtrl::focusOutEvent(QFocusEvent* e) {
  QTreeWidget::focusOutEvent(e);
  // A pop-up menu of the list's own takes no focus in Win32.
  if (e->reason() != Qt::PopupFocusReason && onKillFocus) onKillFocus();
}

CCJListView::CCJListView(QWidget* parent) : QWidget(parent), list_(new CCJListCtrl(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  list_->onColumnClick = [this](int column) { OnColumnClick(column); };
}

void CCJListView::SubclassHeader(bool flat) { list_->SubclassHeader(flat); }

bool CCJListView::SortList(int column, bool ascending) { return list_->SortTextItems(column, ascending, 0, -1); }

void CCJListView::OnColumnClick(int column) {
  // A second click on the same column reverses the order, and another column starts ascending:
  // clicking 1, 1, 2 from a fresh column gives ascending, descending, ascending.
  ascending_ = column == sortColumn_ ? !ascending_ : true;
  sortColumn_ = column;
  // The arrow is set after the sort, because sorting restores the previous one. Without a flat
  // header there is no arrow to set.
  if (SortList(column, ascending_) && GetFlatHeaderCtrl()) GetFlatHeaderCtrl()->SetSortImage(column, ascending_);
}
