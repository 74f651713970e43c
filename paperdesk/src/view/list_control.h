#pragma once
// The list form's report list (child 10010 of the document area): one
// owner-drawn row per tile (the row's item data), five columns, in-place
// renaming of the name, and its notifications handed to the area.
#include <QColor>
#include <QTreeWidget>

namespace paperdesk {

class CPaperdeskViewPane;
class CFdrDocCtrl;

// A system colour (plat::ui::metrics COLOR_ index) as Qt takes it.
QColor systemColor(int index);

class ListControl : public QTreeWidget {
 public:
  ListControl(CPaperdeskViewPane& pane, QWidget* parent);
  CFdrDocCtrl* tileOf(const QTreeWidgetItem* item) const;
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
  CPaperdeskViewPane& pane_;
};

}  // namespace paperdesk
