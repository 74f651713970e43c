/*
 * Sets up a tree widget as a flat, single-selection report list and leaves the look of its rows to
 * a callback. The delegate gives the view the height from fixedRowHeight, and drawRow then has the
 * callback paint a row-sized pixmap, which is copied to the view in one step. Until setRowPainter
 * has supplied a callback, rows take up space but nothing is drawn in them.
 */
#include "find_result_list.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <algorithm>

namespace paperdesk {

namespace {

// Every row the same height.
class FixedRows : public QStyledItemDelegate {
 public:
  // The list becomes the delegate's QObject parent and so deletes it; the cast is there because a
  // parent pointer cannot be const.
  explicit FixedRows(const CFindResultList& list) : QStyledItemDelegate(const_cast<CFindResultList*>(&list)), list_(list) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), list_.fixedRowHeight()};
  }

 private:
  const CFindResultList& list_;
};

}  // namespace

CFindResultList::CFindResultList(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setItemDelegate(new FixedRows(*this));
  header()->setSectionsClickable(true);
  header()->setSectionsMovable(false);
  header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header()->setStretchLastSection(false);
}

// A font 12 pixels high would give 14 and is raised to 18; one of 20 gives 22.
int CFindResultList::fixedRowHeight() const { return std::max(18, fontMetrics().height() + 2); }

void CFindResultList::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!painter_ || option.rect.isEmpty()) return;
  QPixmap row(option.rect.size());
  QPainter p(&row);
  p.setFont(font());
  const QTreeWidgetItem* item = itemFromIndex(index);
  painter_(p, QRect(QPoint(0, 0), option.rect.size()), index.row(), item && item->isSelected());
  // Painting on the pixmap has to end before the pixmap is drawn from.
  p.end();
  painter->drawPixmap(option.rect.topLeft(), row);
}

QIcon CFindResultList::documentIcon() {
  // Built at the first call and shared afterwards; a QPixmap needs the GUI application object to
  // exist by then.
  static const QIcon icon = [] {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    const QPolygon sheet({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(3, 14)});
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(255, 255, 255));
    p.drawPolygon(sheet);
    p.drawPolyline(QPolygon({QPoint(10, 1), QPoint(10, 4), QPoint(13, 4)}));
    p.setPen(QColor(0, 0, 128));
    for (int y = 6; y <= 12; y += 2) p.drawLine(5, y, 11, y);
    return QIcon(picture);
  }();
  return icon;
}

}  // namespace paperdesk
