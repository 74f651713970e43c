#include <plat/ui/combo_box.h>

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace plat::ui {

RightClickComboBox::RightClickComboBox(QWidget* parent) : QComboBox(parent) {}

void RightClickComboBox::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton && onRightUp_) onRightUp_();
  QComboBox::mouseReleaseEvent(e);
}

// The owner opens its own menu on the release; an editable box's edit menu
// would stand in its way.
void RightClickComboBox::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }

}  // namespace plat::ui
