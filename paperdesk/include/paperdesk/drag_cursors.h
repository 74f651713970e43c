#pragma once
// The program's own drag cursors ("IDC_DRAGMOVE", "IDC_DRAGCOPY" and the
// link cursor of a new shared folder), shared by the folder tree's folder
// drags and the document area's tile drags: the arrow with a box beside
// it, empty for a move, with a plus for a copy, with a link mark for a link.
#include <QCursor>

namespace paperdesk {

enum class DragCursor { Move, Copy, Link };
QCursor dragCursor(DragCursor kind);

}  // namespace paperdesk
