/*
 * Starts drags out of a widget and takes file drops into one. One startDrag builds its data with
 * dragData and may offer a move; the other takes ready data, offers only a copy, and polls the
 * DragWatch callbacks from a timer while exec() runs its own event loop. In the other direction, a
 * filter on the target widget turns Qt's drag events into calls of the given handlers.
 */
#include <plat/ui/drag_drop.h>
#include <plat/ui/mime_data.h>

#include <algorithm>

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QTimer>
#include <QWidget>

namespace plat::ui {

// The caller owns the result, which is null when there is nothing to drag. A DIB counts only if
// putDib took it.
QMimeData* dragData(const DragContent& content) {
  auto mime = std::make_unique<QMimeData>();
  bool any = false;
  if (!content.files.empty()) putFiles(*mime, content.files), any = true;
  if (!content.dib.empty() && putDib(*mime, content.dib)) any = true;
  return any ? mime.release() : nullptr;
}

DropEffect startDrag(QWidget* source, const DragContent& content, bool allowMove) {
  QMimeData* mime = dragData(content);
  if (!mime) return DropEffect::None;
  auto* drag = new QDrag(source);
  drag->setMimeData(mime);
  const Qt::DropAction done = drag->exec(allowMove ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction, Qt::CopyAction);
  return done == Qt::MoveAction ? DropEffect::Move : done == Qt::CopyAction ? DropEffect::Copy : DropEffect::None;
}

QPixmap busyDragPixmap() {
  // An hourglass, 16 pixels square, in black on white.
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setPen(Qt::black);
  g.setBrush(Qt::white);
  g.drawPolygon(QPolygon({QPoint(2, 1), QPoint(13, 1), QPoint(8, 8), QPoint(13, 14), QPoint(2, 14), QPoint(7, 8)}));
  g.drawLine(2, 0, 13, 0);
  g.drawLine(2, 15, 13, 15);
  return p;
}

DropEffect startDrag(QWidget* source, QMimeData* data, const DragWatch& watch) {
  if (!data) return DropEffect::None;
  auto* drag = new QDrag(source);
  drag->setMimeData(data);
  bool withdrawn = false, shownBusy = false;
  const QPixmap busy = busyDragPixmap();
  QTimer tick;
  // Runs once before exec() and then at each tick. The cursor is touched only when the busy state
  // changes; a null pixmap brings back the default one.
  const auto look = [&] {
    if (withdrawn) return;
    const bool nowBusy = watch.busy && watch.busy();
    if (nowBusy != shownBusy) {
      shownBusy = nowBusy;
      for (Qt::DropAction a : {Qt::CopyAction, Qt::IgnoreAction}) drag->setDragCursor(nowBusy ? busy : QPixmap(), a);
    }
    if (watch.withdraw && watch.withdraw()) {
      withdrawn = true;
      QDrag::cancel();
    }
  };
  QObject::connect(&tick, &QTimer::timeout, look);
  tick.start(std::max(1, watch.intervalMs));
  look();
  // No drag is running yet, so cancel() had nothing to stop and exec() must not start one. Qt
  // deletes a QDrag after exec(); without that call it is deleted here, along with the data it
  // owns.
  if (withdrawn) {
    drag->deleteLater();
    return DropEffect::Withdrawn;
  }
  const Qt::DropAction done = drag->exec(Qt::CopyAction, Qt::CopyAction);
  tick.stop();
  // The flag is tested before the action, since a cancelled exec() reports the same as a drop
  // nobody took.
  if (withdrawn) return DropEffect::Withdrawn;
  return done == Qt::CopyAction ? DropEffect::Copy : DropEffect::None;
}

namespace {

class DropFilter : public QObject {
 public:
  DropFilter(QWidget* target, FileDropTarget handlers) : QObject(target), handlers_(std::move(handlers)) {}

  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. The handler is
        // asked again at each move, as its answer may depend on the position.
        auto* d = static_cast<QDragMoveEvent*>(e);
        const std::vector<std::string> paths = takeLocalFiles(*d->mimeData());
        const QPoint at = d->position().toPoint();
        if (!paths.empty() && (!handlers_.accept || handlers_.accept(paths, at))) {
          d->setDropAction(Qt::CopyAction);
          d->accept();
        } else {
          d->ignore();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        const std::vector<std::string> paths = takeLocalFiles(*d->mimeData());
        if (paths.empty()) {
          d->ignore();
          return true;
        }
        d->setDropAction(Qt::CopyAction);
        d->accept();
        if (handlers_.drop) handlers_.drop(paths, d->position().toPoint());
        return true;
      }
      default:
        return false;
    }
  }

 private:
  FileDropTarget handlers_;
};

}  // namespace

void makeFileDropTarget(QWidget* target, FileDropTarget handlers) {
  target->setAcceptDrops(true);
  // The target is the filter's parent and deletes it, handlers included.
  target->installEventFilter(new DropFilter(target, std::move(handlers)));
}

}  // namespace plat::ui
