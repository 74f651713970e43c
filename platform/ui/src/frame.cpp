// The frame's event filter sits on the application: it sees every event
// before delivery, hands the frame's input events to PreTranslateMessage,
// notices menus of the frame opening and closing, and asks for an idle
// pass after anything that may change a command's state (input, timers,
// queued calls, messages from the window layer).  The pass itself runs
// from a zero timer, that is once the queue is empty.
#include <plat/ui/application.h>
#include <plat/ui/frame.h>
#include <plat/ui/menu.h>
#include <plat/ui/window_handle.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <unordered_map>

#include "script_internal.h"
#include "x11_connection.h"

namespace plat::ui {

QRect fitOnScreens(const QRect& window, const std::vector<QRect>& screens, int minimumWidth) {
  if (screens.empty()) return window;
  QRect r = window;
  if (r.width() < minimumWidth) r.setWidth(minimumWidth);
  // The caption band: where the user grabs the window.
  const QRect caption(r.left(), r.top(), r.width(), std::min(r.height(), 24));
  const QRect* home = nullptr;
  for (const QRect& s : screens) {
    if (s.intersects(caption)) {
      home = &s;
      break;
    }
  }
  const bool lost = home == nullptr;
  if (lost) {
    auto distance = [&](const QRect& s) { return (s.center() - r.center()).manhattanLength(); };
    home = &*std::min_element(screens.begin(), screens.end(),
                              [&](const QRect& a, const QRect& b) { return distance(a) < distance(b); });
  }
  r.setWidth(std::min(r.width(), std::max(home->width(), minimumWidth)));
  r.setHeight(std::min(r.height(), home->height()));
  // A part on no screen (a bottom edge below the screen, where its status
  // bar or buttons would be) is out of reach: the window moves onto its screen.
  QRegion off(r);
  for (const QRect& s : screens) off -= s;
  if (lost || r.top() < home->top() || !off.isEmpty()) {
    r.moveLeft(std::clamp(r.left(), home->left(), std::max(home->left(), home->right() + 1 - r.width())));
    r.moveTop(std::clamp(r.top(), home->top(), std::max(home->top(), home->bottom() + 1 - r.height())));
  }
  return r;
}

QRect fitOnScreens(const QRect& window, int minimumWidth) {
  std::vector<QRect> screens;
  for (QScreen* s : QGuiApplication::screens()) screens.push_back(s->availableGeometry());
  return fitOnScreens(window, screens, minimumWidth);
}

namespace {

bool isInput(QEvent::Type t) {
  switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel: return true;
    default: return false;
  }
}

// Events after which the program may have changed a command's state.
bool wakesIdle(QEvent::Type t) {
  return isInput(t) || t == QEvent::Timer || t == QEvent::MetaCall || t == QEvent::SockAct ||
         t == QEvent::WindowActivate || t == QEvent::FocusIn;
}

}  // namespace

class Frame::Filter : public QObject {
 public:
  explicit Filter(Frame* frame) : QObject(frame), frame_(frame) {
    idle_.setSingleShot(true);
    idle_.setInterval(0);
    QObject::connect(&idle_, &QTimer::timeout, frame, [frame] {
      frame->idlePending_ = false;
      frame->updateCommands();
    });
    qApp->installEventFilter(this);
  }
  ~Filter() override { qApp->removeEventFilter(this); }

  void schedule() {
    if (!idle_.isActive()) idle_.start();
  }

  bool eventFilter(QObject* target, QEvent* e) override {
    const QEvent::Type t = e->type();
    if (t == QEvent::Timer && target == &idle_) return false;
    if (wakesIdle(t)) schedule();
    if (t == QEvent::Show || t == QEvent::Hide) {
      auto* menu = qobject_cast<QMenu*>(target);
      if (menu && frame_->ownsMenu(menu)) t == QEvent::Show ? frame_->menuOpening(menu) : frame_->menuSelect(0);
      return false;
    }
    if (!isInput(t) || !target->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(target);
    if (w->window() != frame_ || !frame_->isEnabled()) return false;
    // An event a child ignored goes on to its parents: the filter takes
    // it once, as a message loop takes a message once.
    const quint64 stamp = static_cast<const QInputEvent*>(e)->timestamp();
    if (t == lastType_ && lastTarget_ && w != lastTarget_ && w->isAncestorOf(lastTarget_) &&
        (e == last_ || (stamp != 0 && stamp == lastStamp_)))
      return false;
    last_ = e;
    lastType_ = t;
    lastStamp_ = stamp;
    lastTarget_ = w;
    return frame_->PreTranslateMessage(target, e);
  }

 private:
  Frame* frame_;
  QTimer idle_;
  const QEvent* last_ = nullptr;
  QEvent::Type lastType_ = QEvent::None;
  quint64 lastStamp_ = 0;
  QPointer<QWidget> lastTarget_;
};

Frame::Frame(QWidget* parent) : QMainWindow(parent), filter_(new Filter(this)) {
  connect(menuBar(), &QMenuBar::triggered, this, [this](QAction* a) {
    if (!a->menu() && !a->isSeparator()) command(commandOf(a));
  });
}

Frame::~Frame() {
  detachWindowHandle(this);
  delete filter_;
}

bool Frame::command(int id) {
  if (held_) return false;
  scheduleIdle();
  const QPointer<Frame> self(this);
  ++commandDepth_;
  const bool ran = commands_.run(id);
  if (!self) return ran;
  // A close held for the command runs now that it has returned, unless the
  // forced end was withdrawn meanwhile (the window made anew for its user):
  // then the program goes on, and its close is the user's again.
  if (--commandDepth_ == 0 && closeAfterCommand_) {
    closeAfterCommand_ = false;
    if (Application::endForced())
      QMetaObject::invokeMethod(
          this, [this] { close(); }, Qt::QueuedConnection);
  }
  return ran;
}

void Frame::holdCommands(bool hold) {
  held_ = hold;
  if (!hold) scheduleIdle();
}

void Frame::scheduleIdle() { filter_->schedule(); }

void Frame::setMenu(const std::vector<MenuItem>& menus) {
  fillMenuBar(menuBar(), menus);
  refreshTips(commandBars());
  scheduleIdle();
}

QMenu* Frame::menu(int position) const { return menuBarMenu(menuBar(), position); }

void Frame::installMenu(QMenu* bar) {
  fillMenuBar(menuBar(), {});
  if (bar) {
    for (QAction* a : bar->actions()) menuBar()->addAction(a);
  }
  refreshTips(commandBars());
  scheduleIdle();
}

namespace {

// Whether the menu opens from an item of `holder` or of its sub-menus.
bool hangsUnder(const QList<QAction*>& holder, const QMenu* menu, int depth) {
  if (depth > 16) return false;
  for (const QAction* a : holder) {
    if (!a->menu()) continue;
    if (a->menu() == menu || hangsUnder(a->menu()->actions(), menu, depth + 1)) return true;
  }
  return false;
}

}  // namespace

bool Frame::ownsMenu(const QMenu* menu) const {
  // A menu the program installed hangs under the bar without being its child.
  if (hangsUnder(menuBar()->actions(), menu, 0)) return true;
  // A menu of another window (a dialog of the frame among them) carries
  // that window's commands, not the frame's.
  for (const QObject* o = menu->parent(); o; o = o->parent()) {
    if (o == this) return true;
    if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow() && !qobject_cast<const QMenu*>(o)) return false;
  }
  return false;
}

void Frame::menuOpening(QMenu* menu) {
  if (!menu->property("plat.ui.hooked").toBool()) {
    menu->setProperty("plat.ui.hooked", true);
    connect(menu, &QMenu::hovered, this, [this](QAction* a) { menuSelect(a->menu() ? 0 : commandOf(a)); });
  }
  if (held_) return;
  for (QAction* a : menu->actions()) {
    if (!a->menu() && !a->isSeparator() && commandOf(a) != 0) commands_.applyTo(a, CommandUi::Place::Menu);
  }
}

void Frame::menuSelect(int id) {
  if (onMenuSelect_) onMenuSelect_(id);
  if (!prompt_ || !status_) return;
  const std::string text = id ? prompt_(id) : std::string();
  if (text.empty()) {
    status_->clearPrompt();
  } else {
    status_->setPrompt(text);
  }
}

int Frame::trackPopupMenu(const std::vector<MenuItem>& items, std::optional<QPoint> at, bool returnCommand) {
  int chosen = 0;
  {
    std::unique_ptr<QMenu> popup = buildPopupMenu(items, this);
    QAction* a = popup->exec(at ? *at : QCursor::pos());
    chosen = a && a->isEnabled() && !a->menu() ? commandOf(a) : 0;
  }
  if (chosen && !returnCommand) command(chosen);
  return chosen;
}

ToolBar* Frame::addCommandBar(const std::vector<ToolButton>& buttons, const QImage& strip, QSize button) {
  auto* bar = new ToolBar(buttons, strip, button, this);
  addToolBar(Qt::TopToolBarArea, bar);
  toolBars_.push_back(bar);
  connect(bar, &QToolBar::actionTriggered, this, [this](QAction* a) { command(commandOf(a)); });
  for (QAction* a : bar->actions()) {
    if (a->isSeparator()) continue;
    // Fly-by help: the button's prompt while the pointer rests on it.
    connect(a, &QAction::hovered, this, [this, a] { menuSelect(commandOf(a)); });
  }
  refreshTips({bar});
  scheduleIdle();
  return bar;
}

std::vector<ToolBar*> Frame::commandBars() const {
  std::vector<ToolBar*> out;
  for (const QPointer<ToolBar>& bar : toolBars_) {
    if (bar) out.push_back(bar.data());
  }
  return out;
}

namespace {

// Each command's first item, in the order a search of the menus meets them:
// a menu's own items before those of its sub-menus.
void firstItems(const QMenu* menu, std::unordered_map<int, QAction*>& out, int depth) {
  if (!menu || depth > 16) return;
  const QList<QAction*> actions = menu->actions();
  for (QAction* a : actions) {
    if (!a->menu() && !a->isSeparator()) out.try_emplace(commandOf(a), a);
  }
  for (QAction* a : actions) {
    if (a->menu()) firstItems(a->menu(), out, depth + 1);
  }
}

}  // namespace

void Frame::refreshTips(const std::vector<ToolBar*>& bars) {
  std::unordered_map<int, QAction*> items;
  for (int i = 0; i < menuBarCount(menuBar()); ++i) firstItems(menu(i), items, 0);
  for (ToolBar* bar : bars) {
    for (QAction* a : bar->actions()) {
      if (a->isSeparator() || bar->hasOwnTip(commandOf(a))) continue;
      const auto item = items.find(commandOf(a));
      const QString tip =
          item != items.end() ? QString::fromStdString(plainItemText(item->second->text().toStdString())) : QString();
      a->setText(tip);
      a->setToolTip(tip);
    }
  }
}

void Frame::placeCommandBar(ToolBar* bar, BarSide side, QPoint at) {
  if (!bar) return;
  const bool shown = !bar->isHidden();
  if (side == BarSide::Floating) {
    // As the bar floats when the user tears it off: a frameless tool window
    // that the main window's layout passes over until it docks again.
    const bool wasFloating = bar->isWindow();
    bar->hide();
    bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    bar->adjustSize();
    bar->move(at);
    if (shown) bar->show();
    if (!wasFloating) emit bar->topLevelChanged(true);
    return;
  }
  static constexpr Qt::ToolBarArea kAreas[] = {Qt::TopToolBarArea, Qt::BottomToolBarArea, Qt::LeftToolBarArea,
                                               Qt::RightToolBarArea};
  const bool wasFloating = bar->isWindow();
  addToolBar(kAreas[static_cast<int>(side)], bar);
  bar->setVisible(shown);
  if (wasFloating) emit bar->topLevelChanged(false);
}

Frame::BarSide Frame::commandBarSide(const ToolBar* bar) const {
  if (bar->isWindow()) return BarSide::Floating;
  switch (toolBarArea(const_cast<ToolBar*>(bar))) {
    case Qt::BottomToolBarArea: return BarSide::Bottom;
    case Qt::LeftToolBarArea: return BarSide::Left;
    case Qt::RightToolBarArea: return BarSide::Right;
    default: return BarSide::Top;
  }
}

StatusBar* Frame::setStatusPanes(const std::vector<StatusPane>& panes) {
  if (!status_) {
    status_ = new StatusBar(this);
    setStatusBar(status_);
  }
  status_->setPanes(panes);
  scheduleIdle();
  return status_;
}

bool Frame::PreTranslateMessage(QObject*, QEvent* event) {
  if (event->type() != QEvent::KeyPress || accelerators_.empty()) return false;
  const int id = translateAccelerator(accelerators_, *static_cast<QKeyEvent*>(event));
  if (id == 0) return false;
  command(id);
  return true;
}

message::HWND Frame::windowHandle(std::string_view className) {
  if (message::HWND h = handleOf(this)) return h;
  message::HWND h = attachWindowHandle(this, className, [this](message::HWND hwnd, uint32_t m, uint64_t w, int64_t l) {
    if (m == message::WM_COMMAND) {
      command(static_cast<int>(w & 0xFFFF));
      return int64_t{0};
    }
    if (m == message::WM_CLOSE) {
      close();
      return int64_t{0};
    }
    if (auto it = messages_.find(m); it != messages_.end()) return it->second(w, l);
    return message::defWindowProc(hwnd, m, w, l);
  });
  if (h) {
    message::setWindowText(h, windowTitle().toStdString());
    connect(this, &QWidget::windowTitleChanged, this,
            [this](const QString& t) { message::setWindowText(handleOf(this), t.toStdString()); });
  }
  return h;
}

void Frame::onMessage(uint32_t message, std::function<int64_t(uint64_t, int64_t)> handler) {
  messages_[message] = std::move(handler);
}

void Frame::updateCommands() {
  if (held_) return;
  ++idlePasses_;
  for (int i = 0; i < menuBarCount(menuBar()); ++i) {
    for (QAction* a : commandItems(menu(i))) commands_.applyTo(a, CommandUi::Place::Menu);
  }
  for (ToolBar* bar : commandBars()) {
    for (QAction* a : bar->actions()) {
      if (!a->isSeparator()) commands_.applyTo(a, CommandUi::Place::ToolBar);
    }
  }
  if (status_ && !status_->prompting()) {
    for (int i = 0; i < status_->paneCount(); ++i) {
      CommandUi ui(status_->paneId(i), CommandUi::Place::StatusPane);
      commands_.update(ui);
      if (ui.enabled() && !*ui.enabled()) {
        status_->setPaneText(i, {});
      } else if (ui.text()) {
        status_->setPaneText(i, *ui.text());
      }
    }
  }
}

void Frame::closeEvent(QCloseEvent* e) {
  const QWidget* modal = QApplication::activeModalWidget();
  if (commandDepth_ > 0 && modal && modal != this && Application::endForced()) {
    e->ignore();
    closeAfterCommand_ = true;
    if (Application::endSignalled()) script::detail::cancelOpenDialogs(this);
    return;
  }
  if (mayClose_ && !mayClose_()) {
    e->ignore();
    return;
  }
  QMainWindow::closeEvent(e);
}

namespace {
QMargins decorations(const QRect& outer, const QRect& inner) {
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                  outer.bottom() - inner.bottom());
}
}  // namespace

bool Frame::event(QEvent* e) {
  const QEvent::Type t = e->type();
  if (t == QEvent::Show) {
    // The rectangle the program gave its window, as the window manager is
    // to take it; none when the program left the place to the manager.
    const QWindow* w = QWidget::windowHandle();
    placedInside_ =
        (testAttribute(Qt::WA_Moved) || !wantedGeometry_.isNull()) && w && !w->isExposed() ? geometry() : QRect();
    placedTries_ = 0;
  }
  if ((t == QEvent::Move || t == QEvent::Resize) && restoreUntakenPlace(e->spontaneous())) return QMainWindow::event(e);
  // The window manager's frame arrives without a move of the client area;
  // it is known by the time the window is first painted.  A paint of a
  // window that stands as asked, within the decorations already met, tells
  // nothing new: placing again after it would wake an idle pass each time,
  // and a program that repaints in its idle passes would never rest.
  const bool paintTells =
      t == QEvent::Paint && !wantedGeometry_.isNull() &&
      (decorations(frameGeometry(), geometry()) != wantedMargins_ || frameGeometry() != wantedGeometry_);
  if (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show || paintTells) {
    if (!isMaximized() && !isMinimized() && !isFullScreen()) {
      if (wantedGeometry_.isNull()) normalGeometry_ = frameGeometry();
      // A paint is no time to move or size the window: the children it
      // resizes would repaint inside the paint (which Qt does not survive).
      else if (t == QEvent::Paint)
        QTimer::singleShot(0, this, [this] {
          if (!wantedGeometry_.isNull()) reachWantedGeometry();
        });
      else reachWantedGeometry();
    }
  }
  return QMainWindow::event(e);
}

// A move or size that reaches the window before the window manager has
// taken it (no frame around it, nothing of it on the screen) is no user's:
// nobody can grab a window that is not shown.  It comes from a manager
// that is slow with the windows of a program that has ended: it gives such
// a window's place back to its id, and the X server may have handed that id
// to this window meanwhile (a new program on a freed connection makes its
// windows with the ids the last one had).  The window is put back where the
// program put it, on the server, so that the manager takes it as the
// program gave it (whether its corner was the frame's or the inside's).
// The program's own moves and sizes meanwhile are its new place.
bool Frame::restoreUntakenPlace(bool fromWindowSystem) {
  if (placedInside_.isNull()) return false;
  const QWindow* w = QWidget::windowHandle();
  if (!isVisible() || !w || w->isExposed() || !decorations(frameGeometry(), geometry()).isNull()) {
    placedInside_ = QRect();
    return false;
  }
  if (!fromWindowSystem) {
    placedInside_ = geometry();
    return false;
  }
  if (geometry() == placedInside_ || placedTries_ >= 4) return false;
  // The rectangle is in the toolkit's scaled units, the server's in pixels:
  // on a scaled desktop the stray move is left to the placing that follows.
  if (w->devicePixelRatio() != 1.0) return false;
  xcb_connection_t* c = x11Connection();
  if (!c) return false;
  ++placedTries_;
  strayUndone_ = true;
  const uint32_t values[] = {uint32_t(placedInside_.x()), uint32_t(placedInside_.y()), uint32_t(placedInside_.width()),
                             uint32_t(placedInside_.height())};
  xcb_configure_window(c, static_cast<xcb_window_t>(internalWinId()),
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  xcb_flush(c);
  return true;
}

// Whether the inside stands where framing the placement asked for put it:
// its corner and its size those of the wanted rectangle within one of the
// decorations met while placing (the manager keeps the inside where it
// was, or the frame's corner, and the size asked for fits the
// decorations known when it was asked).  Anything else is the user's.
bool Frame::framedAsWanted(const QRect& inside) const {
  bool corner = false, size = false;
  for (const QMargins& m : placingMargins_) {
    const QRect fitted = wantedGeometry_.marginsRemoved(m);
    corner = corner || fitted.topLeft() == inside.topLeft();
    size = size || fitted.size() == inside.size();
  }
  return corner && size;
}

// The decorations come after the window shows: each time they change, the
// client area is placed again inside the outer rectangle asked for (a few
// times at most); a move or size the decorations do not explain is the
// user's (or the window manager's), and from then on the frame follows it.
void Frame::reachWantedGeometry() {
  if (!isVisible()) return;
  const QRect outer = frameGeometry(), inner = geometry();
  const QMargins margins = decorations(outer, inner);
  if (margins != wantedMargins_) {
    wantedMargins_ = margins;
    if (std::find(placingMargins_.begin(), placingMargins_.end(), margins) == placingMargins_.end())
      placingMargins_.push_back(margins);
    // The user's move or size that came with the decorations is kept; a
    // manager that framed the window where a stray move put it, before
    // the undo reached it, made no move of the user's.
    if (!framedAsWanted(inner) && !strayUndone_) {
      wantedGeometry_ = QRect();
      normalGeometry_ = outer;
      return;
    }
    const QRect client = wantedGeometry_.marginsRemoved(margins);
    if (client == inner) {
      // Framed where it was asked to stand: an undo came before the frame.
      strayUndone_ = false;
    } else if (wantedTries_ < 4) {
      ++wantedTries_;
      setGeometry(client);
    }
    return;
  }
  if (outer == wantedGeometry_) {
    strayUndone_ = false;
    return;
  }
  // The late undo places the inside where it stood before the frame came:
  // the frame corrects it once more.
  if (strayUndone_ && wantedTries_ < 4) {
    ++wantedTries_;
    setGeometry(wantedGeometry_.marginsRemoved(margins));
    return;
  }
  strayUndone_ = false;
  wantedGeometry_ = QRect();
  normalGeometry_ = outer;
}

void Frame::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange) scheduleIdle();
}

WindowPlacement Frame::placement() const {
  WindowPlacement p;
  p.maximized = isMaximized();
  // Until the window manager has framed the window, the placement asked for.
  if (!wantedGeometry_.isNull()) {
    p.normal = wantedGeometry_;
    return p;
  }
  p.normal = p.maximized || normalGeometry_.isNull() ? normalGeometry_ : frameGeometry();
  if (p.normal.isNull()) p.normal = frameGeometry();
  return p;
}

void Frame::setPlacement(const WindowPlacement& p) {
  const QRect r = fitOnScreens(p.normal, minimumWidth());
  // The frame's outer rectangle: the decorations around the client area.
  const QMargins margins = decorations(frameGeometry(), geometry());
  setGeometry(r.marginsRemoved(margins));
  normalGeometry_ = r;
  wantedGeometry_ = r;
  wantedMargins_ = margins;
  placingMargins_ = {margins};
  wantedTries_ = 0;
  strayUndone_ = false;
  if (p.maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

}  // namespace plat::ui
