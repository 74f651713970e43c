#pragma once
// Dragging a control inside its own window, the forms way: a drag begun
// and ended by call (not by the pointer), targets that hear the drag pass
// over them (enter, leave, over) and the drop, each with the dragged
// control and the pointer's place in the target, and a drag icon per
// control.  While a drag runs, the pointer's moves and presses in the
// window go to the drag alone; the release of the left button drops the
// control on the target under the pointer and ends the drag.  Disabled
// controls are transparent to a drag: the target is the nearest enabled
// widget under the pointer, when it is a target.
#include <plat/export.h>

#include <QPixmap>
#include <QPoint>

#include <functional>

class QWidget;

namespace plat::ui {

enum class DragOverState : int { Enter = 0, Leave = 1, Over = 2 };

struct ControlDropTarget {
  std::function<void(QWidget* source, QPoint at, DragOverState state)> dragOver = {};
  std::function<void(QWidget* source, QPoint at)> drop = {};
};
// Makes `target` hear control drags; replaces what it heard before.
PLAT_EXPORT void makeControlDropTarget(QWidget* target, ControlDropTarget handlers);

// Drag vbBeginDrag: `source` is dragged from now on (a drag already
// running ends first, without a drop).
PLAT_EXPORT void beginControlDrag(QWidget* source);
// Drag vbCancel and the end of a drop: the drag of `source` ends without
// a drop; nothing when `source` is not being dragged.
PLAT_EXPORT void endControlDrag(QWidget* source);
// The control being dragged; null when none is.
PLAT_EXPORT QWidget* draggedControl();

// The picture the pointer shows while the control is dragged (DragIcon);
// a null picture: the control's outline follows the pointer instead.
PLAT_EXPORT void setDragIcon(QWidget* control, const QPixmap& icon);
PLAT_EXPORT QPixmap dragIcon(const QWidget* control);

}  // namespace plat::ui
