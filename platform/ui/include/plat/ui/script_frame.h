#pragma once
// Works a program's frame with real input events, as a user would: menu
// commands chosen by clicks through the menu bar and its sub-menus, tool-
// bar buttons clicked, keys pressed, the pointer rested on an item, the
// border of a splitter dragged, the pointer pressed, moved and released
// over a widget.  Asking for a command the frame does not
// show is a failure for the script's failure handler (<plat/ui/script.h>).
// The pointer alone, over any widget (a frame's or a bare one), is a
// PointerDriver.
#include <plat/export.h>

#include <QPointF>
#include <QPointer>

#include <string>

class QSplitter;
class QWidget;

namespace plat::ui {
class Frame;
}

namespace plat::ui::script {

// The pointer over a widget, in the widget's pixels: a button pressed (the
// widget takes the focus as its policy says), moves with the buttons this
// driver pressed still held, a button released, a double click (press,
// release, double-click event, release, as the window system delivers
// one), each with the keyboard modifiers the driver holds.
class PLAT_EXPORT PointerDriver {
 public:
  PointerDriver& pointerPress(QWidget& w, QPointF at, Qt::MouseButton button = Qt::LeftButton);
  PointerDriver& pointerMove(QWidget& w, QPointF at);
  PointerDriver& pointerRelease(QWidget& w, QPointF at, Qt::MouseButton button = Qt::LeftButton);
  PointerDriver& pointerDoubleClick(QWidget& w, QPointF at, Qt::MouseButton button = Qt::LeftButton);
  // Ctrl, Shift or Alt held for the pointer events that follow (none: released).
  PointerDriver& holdModifiers(Qt::KeyboardModifiers modifiers);

 private:
  void send(QWidget& w, int type, QPointF at, Qt::MouseButton button);
  Qt::MouseButtons held_;
  Qt::KeyboardModifiers modifiers_;
};

class PLAT_EXPORT FrameDriver : public PointerDriver {
 public:
  explicit FrameDriver(Frame& frame);

  // Clicks the menu bar's title, each sub-menu on the way, and the item.
  FrameDriver& chooseMenuCommand(int command);
  // Opens the menus on the way to the item and moves the pointer onto it;
  // `closeMenus` closes every open menu (Escape to each).
  FrameDriver& hoverMenuCommand(int command);
  FrameDriver& closeMenus();
  // A left click on the tool-bar button of the command.
  FrameDriver& clickButton(int command);
  // A key with modifiers (Ctrl, Shift, Alt as Qt's) to the widget with the
  // focus, else the frame.
  FrameDriver& press(int virtualKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Drags border `index` (from 1) of the splitter by `pixels`.
  FrameDriver& dragSplitter(QSplitter& splitter, int index, int pixels);

 private:
  QPointer<Frame> frame_;
};

}  // namespace plat::ui::script
