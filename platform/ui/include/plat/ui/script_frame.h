#pragma once
// Works a program's frame with real input events, as a user would: menu
// commands chosen by clicks through the menu bar and its sub-menus, tool-
// bar buttons clicked, keys pressed, the pointer rested on an item, the
// border of a splitter dragged, the pointer pressed, moved and released
// over a widget.  Asking for a command the frame does not
// show is a failure for the script's failure handler (<plat/ui/script.h>).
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

class PLAT_EXPORT FrameDriver {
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
  // The pointer over a widget of the frame, in the widget's pixels: a
  // button pressed (the widget takes the focus as its policy says), moves
  // with the buttons this driver pressed still held, a button released.
  FrameDriver& pointerPress(QWidget& w, QPointF at, Qt::MouseButton button = Qt::LeftButton);
  FrameDriver& pointerMove(QWidget& w, QPointF at);
  FrameDriver& pointerRelease(QWidget& w, QPointF at, Qt::MouseButton button = Qt::LeftButton);

 private:
  QPointer<Frame> frame_;
  Qt::MouseButtons held_;
};

}  // namespace plat::ui::script
