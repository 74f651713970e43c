#pragma once
// The list form's report list (child 10010 of the document area): one
// owner-drawn row per tile (the row's item data), five columns, in-place
// renaming of the name, and its notifications handed to the area.
#include <QColor>
#include <QTreeWidget>

#include <vector>

namespace paperdesk {

class CPaperdeskViewPane;
class CFdrDocCtrl;

// A system colour (plat::ui::metrics COLOR_ index) as Qt takes it.
QColor systemColor(int index);

class ListControl : public QTreeWidget {
 public:
  ListControl(CPaperdeskViewPane& pane, QWidget* parent);
  // A new row of the tile (not yet in the list), its name editable.
  static QTreeWidgetItem* newRow(CFdrDocCtrl& tile);
  CFdrDocCtrl* tileOf(const QTreeWidgetItem* item) const;
  // The tile of the row; none past the last.
  CFdrDocCtrl* tileOfRow(int row) const;
  // The selected rows in list order.
  std::vector<int> selectedRows() const;
  // Whether any row is selected (selectedRows() not empty).
  bool anyRowSelected() const;
  // The area's own marking of a row selected or not (the caller keeps
  // the notifications away): keeps the selection's ranges few (see
  // mergeSelectionRanges).
  void markSelected(QTreeWidgetItem* item, bool selected);
  // Starts the in-place rename of the row's name.
  void editName(int row);
  // Ends the rename that runs, keeping the edited name or not; false when
  // none runs.
  bool endNameEdit(bool keep);

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  // A drag of rows goes on in the document area (onto the tree or the bar).
  void startDrag(Qt::DropActions supportedActions) override;

 private:
  // Qt keeps a range for each row selected on its own, and each selection
  // test, row insertion and walk of the selection goes through them all;
  // rows the area marks one by one (every imported document stays
  // selected) are merged into runs once as many new marks have come as
  // the runs there were, so that the work per mark stays the same.
  void mergeSelectionRanges();

  // The rows' tiles in row order, kept in step with the rows' insertions
  // and removals and made again after a sort or reset: the walks over the
  // selection read them from here rather than from each row's item.
  void followRows();
  mutable std::vector<CFdrDocCtrl*> rowTiles_;
  mutable bool rowTilesKnown_ = false;

  CPaperdeskViewPane& pane_;
  int runsAfterMerge_ = 0;
  int marksSinceMerge_ = 0;
};

}  // namespace paperdesk
