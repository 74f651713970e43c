// Dragging a control inside its window: an application event filter that
// takes the window's pointer events for the drag while it runs.
#include <plat/ui/control_drag.h>
#include <plat/ui/cursors.h>
#include <plat/ui/drag_feedback.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace plat::ui {

namespace {

// A target's handlers live in a child object, so they go with it.
class TargetHandlers : public QObject {
 public:
  TargetHandlers(QWidget* target, ControlDropTarget h) : QObject(target), handlers(std::move(h)) {
    setObjectName(kName);
  }
  // The class has no Q_OBJECT, so findChild cannot tell it from other QObject children by type;
  // this name is what singles it out.
  static constexpr const char* kName = "plat_controlDropTarget";
  ControlDropTarget handlers;
};

TargetHandlers* handlersOf(QWidget* w) {
  return w ? w->findChild<TargetHandlers*>(TargetHandlers::kName, Qt::FindDirectChildrenOnly) : nullptr;
}

constexpr const char* kIconProperty = "plat_dragIcon";

class DragSession : public QObject {
 public:
  explicit DragSession(QWidget* source) : source_(source), window_(source->window()) {
    // The outline's offset is measured from here, so the session must be created while the pointer
    // is still where the drag began.
    start_ = QCursor::pos();
    const QPixmap icon = dragIcon(source);
    if (!icon.isNull()) {
      cursor_ = std::make_unique<CursorOverride>(QCursor(icon));
    } else if (QWidget* parent = source->parentWidget()) {
      outline_ = std::make_unique<DragFeedback>(parent);
      outline_->show();
      outline_->raise();
      outline_->invertRect(source->geometry());
    }
    qApp->installEventFilter(this);
  }
  ~DragSession() override { qApp->removeEventFilter(this); }

  QWidget* source() const { return source_; }

  // Stops hearing the pointer; the object goes once the event in hand is done.
  void finish() {
    qApp->removeEventFilter(this);
    cursor_.reset();
    outline_.reset();
    finished_ = true;
    deleteLater();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    const QEvent::Type t = e->type();
    if (t != QEvent::MouseMove && t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease &&
        t != QEvent::MouseButtonDblClick)
      return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != window_ || finished_) return false;
    // The QPointer is null once the control is deleted, and source() then returns null too, so
    // passing nullptr below matches this session and ends it.
    if (!source_) {  // the dragged control went
      endControlDrag(nullptr);
      return false;
    }
    const auto* m = static_cast<QMouseEvent*>(e);
    const QPoint global = m->globalPosition().toPoint();
    if (t == QEvent::MouseMove) {
      moveOutline(global);
      pass(global);
    } else if (t == QEvent::MouseButtonRelease && m->button() == Qt::LeftButton) {
      drop(global);
    }
    return true;  // the drag takes the window's pointer events
  }

 private:
  // The target under a screen point: the nearest enabled widget there,
  // when it hears drags.
  QWidget* targetAt(QPoint global) const {
    // A disabled child is passed over for its parent, but an enabled child without handlers stops
    // the search, so it hides a drop target that lies beneath it.
    if (!window_) return nullptr;
    const QPoint at = window_->mapFromGlobal(global);
    if (!window_->rect().contains(at)) return nullptr;
    QWidget* w = window_->childAt(at);
    if (!w) w = window_;
    while (w && !w->isEnabled() && !w->isWindow()) w = w->parentWidget();
    return w && w->isEnabled() && handlersOf(w) ? w : nullptr;
  }

  void over(QWidget* target, QPoint global, DragOverState state) {
    TargetHandlers* h = handlersOf(target);
    if (h && h->handlers.dragOver) h->handlers.dragOver(source_, target->mapFromGlobal(global), state);
  }

  void pass(QPoint global) {
    QWidget* target = targetAt(global);
    if (target != current_) {
      if (QWidget* left = current_) {
        // Cleared before the call because the Leave handler may end the drag. The finished_ check
        // afterwards keeps Enter from reaching the new target in that case.
        current_ = nullptr;
        over(left, global, DragOverState::Leave);
        if (finished_) return;
      }
      current_ = target;
      if (target) over(target, global, DragOverState::Enter);
    } else if (target) {
      over(target, global, DragOverState::Over);
    }
  }

  // The target gets the drop with no Leave before it. The drop handler may delete either widget,
  // hence the QPointers: if the source goes, both sides of the comparison in endControlDrag are
  // null and the session still ends. If the handler has already ended this drag, finished_ keeps a
  // new one it may have begun from being ended here.
  void drop(QPoint global) {
    QPointer<QWidget> target = targetAt(global);
    QPointer<QWidget> source = source_;
    TargetHandlers* h = target ? handlersOf(target) : nullptr;
    if (h && h->handlers.drop) h->handlers.drop(source_, target->mapFromGlobal(global));
    if (!finished_) endControlDrag(source);
  }

  void moveOutline(QPoint global) {
    if (!outline_ || !source_) return;
    // The last rectangle is erased first, so one outline shows at a time. A pointer moved from
    // (100,100) to (130,110) shifts the source's geometry by (30,10); the control itself stays
    // put.
    outline_->eraseAll();
    outline_->invertRect(source_->geometry().translated(global - start_));
  }

  QPointer<QWidget> source_, window_, current_;
  QPoint start_;
  std::unique_ptr<CursorOverride> cursor_;
  std::unique_ptr<DragFeedback> outline_;
  bool finished_ = false;
};

// The drag in progress, or null. At most one exists, and a finished session is dropped from here
// before it is deleted.
DragSession* session = nullptr;

}  // namespace

void makeControlDropTarget(QWidget* target, ControlDropTarget handlers) {
  if (!target) return;
  // The old handlers must go first, or handlersOf could find either of two children with the same
  // name.
  delete handlersOf(target);
  new TargetHandlers(target, std::move(handlers));
}

void beginControlDrag(QWidget* source) {
  if (!source) return;
  if (session) endControlDrag(session->source());
  session = new DragSession(source);
}

void endControlDrag(QWidget* source) {
  // Does nothing unless source is the control being dragged, so a late call for an earlier drag
  // cannot stop the current one.
  if (!session || session->source() != source) return;
  DragSession* s = session;
  session = nullptr;
  s->finish();
}

QWidget* draggedControl() { return session ? session->source() : nullptr; }

void setDragIcon(QWidget* control, const QPixmap& icon) {
  // A null icon stores an invalid QVariant, which removes the property; dragIcon then returns a
  // null pixmap and the drag shows an outline instead.
  if (control) control->setProperty(kIconProperty, icon.isNull() ? QVariant() : QVariant(icon));
}

QPixmap dragIcon(const QWidget* control) {
  return control ? control->property(kIconProperty).value<QPixmap>() : QPixmap();
}

}  // namespace plat::ui
