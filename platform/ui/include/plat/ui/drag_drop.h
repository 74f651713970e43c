#pragma once
// Drag and drop between programs: a drag source that offers a file list
// and an image (a packed DIB, offered to other programs as image/png and
// image/bmp), and a drop target that takes local files only (file: URLs
// of this machine; anything else is refused).
#include <plat/export.h>

#include <QPoint>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QMimeData;
class QPixmap;
class QWidget;

namespace plat::ui {

struct DragContent {
  std::vector<std::string> files = {};
  std::vector<uint8_t> dib = {};
};

// Withdrawn: the source's watch ended the drag before any drop.
enum class DropEffect { None, Copy, Move, Withdrawn };

// The mime data of a drag (null when there is nothing to offer).
PLAT_EXPORT QMimeData* dragData(const DragContent& content);
// DoDragDrop: runs the drag from `source` until the drop; what the target did.
PLAT_EXPORT DropEffect startDrag(QWidget* source, const DragContent& content, bool allowMove = false);

// A drag its source watches while it runs, as a drop source's
// QueryContinueDrag and GiveFeedback do: every `intervalMs` `withdraw` may
// end the drag at once (it then gives Withdrawn), and while `busy` says so
// the drag shows the wait cursor.  The receiver asks `data` for its bytes
// (delayed rendering) only once it takes the drop.  Copy is the only
// effect offered.
struct DragWatch {
  std::function<bool()> withdraw = {};
  std::function<bool()> busy = {};
  int intervalMs = 20;
};
PLAT_EXPORT DropEffect startDrag(QWidget* source, QMimeData* data, const DragWatch& watch);
// The drag cursor a busy drag shows: the wait cursor's picture.
PLAT_EXPORT QPixmap busyDragPixmap();

// Makes `target` accept drops of local files: `drop` gets the paths and
// the point in the target; `accept` (optional) may refuse a drag while it
// moves over the point.
struct FileDropTarget {
  std::function<void(const std::vector<std::string>& paths, QPoint at)> drop;
  std::function<bool(const std::vector<std::string>& paths, QPoint at)> accept = {};
};
PLAT_EXPORT void makeFileDropTarget(QWidget* target, FileDropTarget handlers);

}  // namespace plat::ui
