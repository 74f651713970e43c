#pragma once
// Works a program's frame with real input events, as a user would: menu
// commands chosen by clicks through the menu bar and its sub-menus, tool-
// bar buttons clicked, keys pressed, the pointer rested on an item, the
// border of a splitter dragged.  Asking for a command the frame does not
// show is a failure for the script's failure handler (<plat/ui/script.h>).
#include <plat/export.h>

#include <QPointer>

#include <string>

class QSplitter;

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

 private:
  QPointer<Frame> frame_;
};

}  // namespace plat::ui::script
