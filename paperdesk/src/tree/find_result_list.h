#pragma once
// The Find sheet's result list: a report list of three columns whose rows
// the sheet draws itself, each whole row into an off-screen picture first
// so that it does not flicker.  Every row is as high as the others.
#include <QIcon>
#include <QTreeWidget>

#include <functional>

namespace paperdesk {

class CFindResultList : public QTreeWidget {
 public:
  // Draws row `row` onto `p`, a picture of the row's size whose (0, 0) is
  // the row's left top; `selected` as the list shows it.
  using RowPainter = std::function<void(QPainter& p, const QRect& rect, int row, bool selected)>;

  explicit CFindResultList(QWidget* parent = nullptr);
  void setRowPainter(RowPainter painter) { painter_ = std::move(painter); }
  // The fixed height of the rows (at least 18 pixels, for the icon's place).
  int fixedRowHeight() const;
  // The row picture of found documents (16 by 16).
  static QIcon documentIcon();

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  RowPainter painter_;
};

}  // namespace paperdesk
