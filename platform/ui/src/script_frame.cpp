#include <plat/ui/frame.h>
#include <plat/ui/menu.h>
#include <plat/ui/popup_menu.h>
#include <plat/ui/script_frame.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSplitter>
#include <QToolButton>

#include "script_internal.h"

namespace plat::ui::script {

namespace {

void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  const QPointF local(at), global(w->mapToGlobal(at));
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, local, global, button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// The menus from `menu` down to the one that holds the command, each with
// the action that opens the next (the last: the item itself), followed
// through the items' sub-menus (a sub-menu need not be a child of the
// menu that shows it).
bool pathIn(QMenu* menu, int command, std::vector<std::pair<QWidget*, QAction*>>& path, int depth) {
  if (!menu || depth > 16) return false;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    if (!a->menu() && commandOf(a) == command) {
      path.push_back({menu, a});
      return true;
    }
  }
  for (QAction* a : menu->actions()) {
    if (!a->menu()) continue;
    path.push_back({menu, a});
    if (pathIn(a->menu(), command, path, depth + 1)) return true;
    path.pop_back();
  }
  return false;
}

// The same from the bar's title on.
std::vector<std::pair<QWidget*, QAction*>> pathTo(QMenuBar* bar, int command) {
  for (int i = 0; i < menuBarCount(bar); ++i) {
    QMenu* top = menuBarMenu(bar, i);
    std::vector<std::pair<QWidget*, QAction*>> path{{bar, top ? top->menuAction() : nullptr}};
    if (top && pathIn(top, command, path, 0)) return path;
  }
  return {};
}

QRect placeOf(QWidget* w, QAction* a) {
  if (auto* bar = qobject_cast<QMenuBar*>(w)) return bar->actionGeometry(a);
  return static_cast<QMenu*>(w)->actionGeometry(a);
}

}  // namespace

namespace detail {

bool menuCommand(QMenuBar* bar, int command, bool choose) {
  auto path = bar ? pathTo(bar, command) : decltype(pathTo(bar, command)){};
  if (path.empty()) return fail("the window shows no menu item " + std::to_string(command)), false;
  for (size_t i = 0; i < path.size(); ++i) {
    auto [w, a] = path[i];
    const QPoint at = placeOf(w, a).center();
    // A menu takes a click only once the pointer moved over it for a while
    // (a few motions), as a hand on a mouse does.
    for (int step = 3; step >= 0; --step) mouse(w, QEvent::MouseMove, at + QPoint(step, 0), Qt::NoButton);
    if (i + 1 < path.size()) {
      if (i == 0) {
        clickAt(w, at);  // the bar's title opens its menu
      } else if (!a->menu()->isVisible()) {
        clickAt(w, at);  // a sub-menu item opens its menu
      }
    }
  }
  if (!choose) return true;
  auto [w, a] = path.back();
  if (!w->isVisible()) return fail("the menu of item " + std::to_string(command) + " did not open"), false;
  const QPoint at = placeOf(w, a).center();
  mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
  mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
  return true;
}

}  // namespace detail

FrameDriver::FrameDriver(Frame& frame) : frame_(&frame) {}

FrameDriver& FrameDriver::hoverMenuCommand(int command) {
  if (!frame_) return detail::fail("the frame to work is gone"), *this;
  detail::menuCommand(frame_->menuBar(), command, false);
  return *this;
}

FrameDriver& FrameDriver::chooseMenuCommand(int command) {
  if (!frame_) return detail::fail("the frame to work is gone"), *this;
  detail::menuCommand(frame_->menuBar(), command, true);
  return *this;
}

FrameDriver& FrameDriver::closeMenus() {
  while (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
    popup->close();
  }
  return *this;
}

FrameDriver& FrameDriver::clickButton(int command) {
  if (!frame_) return detail::fail("the frame to work is gone"), *this;
  for (ToolBar* bar : frame_->commandBars()) {
    if (QAction* a = bar->buttonAction(command)) {
      QWidget* button = bar->widgetForAction(a);
      if (!button || !button->isVisible()) break;
      mouse(button, QEvent::MouseMove, button->rect().center(), Qt::NoButton);
      detail::clickAt(button, button->rect().center());
      return *this;
    }
  }
  detail::fail("the frame shows no tool-bar button " + std::to_string(command));
  return *this;
}

FrameDriver& FrameDriver::press(int virtualKey, Qt::KeyboardModifiers modifiers) {
  if (!frame_) return detail::fail("the frame to work is gone"), *this;
  const int key = detail::qtKey(virtualKey);
  if (key == 0) return detail::fail("no key for virtual-key code " + std::to_string(virtualKey)), *this;
  QWidget* to = QApplication::focusWidget();
  if (!to || to->window() != frame_) to = frame_;
  const QString text = modifiers & (Qt::ControlModifier | Qt::AltModifier) ? QString() : detail::keyText(key);
  detail::keyTo(to, key, modifiers, text);
  return *this;
}

FrameDriver& FrameDriver::dragSplitter(QSplitter& splitter, int index, int pixels) {
  QSplitterHandle* h = splitter.handle(index);
  if (!h || index < 1 || index >= splitter.count()) {
    return detail::fail("the splitter has no border " + std::to_string(index)), *this;
  }
  const QPoint from = h->rect().center();
  const QPoint to = from + (splitter.orientation() == Qt::Horizontal ? QPoint(pixels, 0) : QPoint(0, pixels));
  mouse(h, QEvent::MouseButtonPress, from, Qt::LeftButton);
  mouse(h, QEvent::MouseMove, to, Qt::LeftButton);
  mouse(h, QEvent::MouseButtonRelease, to, Qt::NoButton);
  return *this;
}

void PointerDriver::send(QWidget& w, int type, QPointF at, Qt::MouseButton button) {
  QMouseEvent e(QEvent::Type(type), at, w.mapToGlobal(at), button, held_, modifiers_);
  QApplication::sendEvent(&w, &e);
}

PointerDriver& PointerDriver::pointerPress(QWidget& w, QPointF at, Qt::MouseButton button) {
  if (!w.isVisible()) return detail::fail("the widget to press on is not shown"), *this;
  // A click gives the focus to the nearest widget that takes it by click,
  // as the window system's press does before the press is delivered.
  for (QWidget* f = &w; f; f = f->isWindow() ? nullptr : f->parentWidget()) {
    if (f->isEnabled() && (f->focusPolicy() & Qt::ClickFocus)) {
      f->setFocus(Qt::MouseFocusReason);
      break;
    }
  }
  held_ |= button;
  send(w, QEvent::MouseButtonPress, at, button);
  return *this;
}

PointerDriver& PointerDriver::pointerMove(QWidget& w, QPointF at) {
  send(w, QEvent::MouseMove, at, Qt::NoButton);
  return *this;
}

PointerDriver& PointerDriver::pointerRelease(QWidget& w, QPointF at, Qt::MouseButton button) {
  held_ &= ~Qt::MouseButtons(button);
  send(w, QEvent::MouseButtonRelease, at, button);
  return *this;
}

PointerDriver& PointerDriver::pointerDoubleClick(QWidget& w, QPointF at, Qt::MouseButton button) {
  QPointer<QWidget> alive(&w);
  pointerPress(w, at, button).pointerRelease(w, at, button);
  if (!alive) return *this;
  held_ |= button;
  send(w, QEvent::MouseButtonDblClick, at, button);
  if (alive) pointerRelease(w, at, button);
  else held_ &= ~Qt::MouseButtons(button);
  return *this;
}

PointerDriver& PointerDriver::holdModifiers(Qt::KeyboardModifiers modifiers) {
  modifiers_ = modifiers;
  return *this;
}

}  // namespace plat::ui::script
