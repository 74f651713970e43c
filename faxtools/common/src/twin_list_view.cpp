// A report list over the twin-row model.
#include <faxtools/twin_list_view.h>

#include <QHeaderView>
#include <QTreeWidget>

namespace dispatcher {

// The view is the QObject parent and deletes this object with itself.
TwinListView::TwinListView(QTreeWidget* view, TwinRows& rows, const std::vector<std::string>& headers)
    : QObject(view), view_(view), rows_(rows) {
  view_->setRootIsDecorated(false);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Row i of the view must stay row i of the model, because selections are carried over by index.
  // Sorting is therefore done on the rows, followed by a refresh.
  view_->setSortingEnabled(false);
  view_->setUniformRowHeights(true);
  view_->setAllColumnsShowFocus(true);
  QStringList labels;
  for (const std::string& h : headers) labels << QString::fromStdString(h);
  view_->setColumnCount(static_cast<int>(headers.size()));
  view_->setHeaderLabels(labels);
  view_->header()->setSectionsClickable(true);
  view_->header()->setSortIndicatorShown(false);
  QObject::connect(view_, &QTreeWidget::itemSelectionChanged, this, [this] { takeSelection(); });
}

// Rebuilds the items from the model and then puts the model's selection back. filling_ stops the
// selection signals of this work from reaching takeSelection, which would otherwise overwrite the
// model with a half-restored selection.
void TwinListView::refresh() {
  filling_ = true;
  view_->clear();
  QList<QTreeWidgetItem*> items;
  const int columns = view_->columnCount();
  for (size_t r = 0; r < rows_.size(); ++r) {
    auto* item = new QTreeWidgetItem;
    for (int c = 0; c < columns; ++c) item->setText(c, QString::fromStdString(rows_.shown(r, static_cast<size_t>(c))));
    items << item;
  }
  view_->addTopLevelItems(items);
  // Selecting waits until the items are in the view, since an item outside a tree cannot hold a
  // selection.
  for (size_t r = 0; r < rows_.size(); ++r)
    if (rows_[r].selected) items[static_cast<int>(r)]->setSelected(true);
  filling_ = false;
}

void TwinListView::takeSelection() {
  if (filling_) return;
  const int n = view_->topLevelItemCount();
  // Both counts bound the loop, as the model may have gained or lost rows since the last refresh.
  for (int i = 0; i < n && static_cast<size_t>(i) < rows_.size(); ++i)
    rows_.select(static_cast<size_t>(i), view_->topLevelItem(i)->isSelected());
}

// Draws the arrow and sorts nothing; a negative column hides it.
void TwinListView::markSortColumn(int column, bool descending) {
  QHeaderView* header = view_->header();
  header->setSortIndicatorShown(column >= 0);
  if (column >= 0) header->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

}  // namespace dispatcher
