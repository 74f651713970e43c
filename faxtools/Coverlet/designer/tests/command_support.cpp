// The designer window worked through its menus, keys and pointer.
#include "command_support.h"

#include <plat/ui/menu.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace coverlet::designer::testing {

namespace {

// Drives the designer window for tests: menu choices, keys and page clicks go through one
// FrameDriver, made on first use for the window opened last, and then settle before the test looks
// at the result. A test must call open first, since the window pointer is null until then. State
// queries refresh the commands, then search the menus in bar order; a missing item records a test
// failure and gives null.
QAction* barItem(DesignerWindow& w, int command) {
  w.updateCommands();
  for (int i = 0; i < plat::ui::menuBarCount(w.menuBar()); ++i)
    if (QAction* a = plat::ui::findMenuItem(plat::ui::menuBarMenu(w.menuBar(), i), command, plat::ui::By::Command))
      return a;
  ADD_FAILURE() << "no menu item " << command;
  return nullptr;
}

}  // namespace

void CommandTest::TearDown() {
  // The driver is bound to the window, so it goes before the fixture is torn down.
  driver_.reset();
  WindowFixture::TearDown();
}

DesignerWindow& CommandTest::open(const std::string& commandLine) {
  // A driver left from an earlier window must not serve the new one; driver() makes another when
  // needed.
  driver_.reset();
  w_ = &WindowFixture::open(commandLine);
  w_->activateWindow();
  settle();
  return *w_;
}

plat::ui::script::FrameDriver& CommandTest::driver() {
  if (!driver_) driver_ = std::make_unique<plat::ui::script::FrameDriver>(*w_);
  return *driver_;
}

void CommandTest::choose(int command) {
  driver().chooseMenuCommand(command);
  settle();
  // The offscreen platform leaves the window inactive once a menu has
  // closed, where a window system gives it back its activation.
  if (!w_->isActiveWindow()) {
    w_->activateWindow();
    settle();
  }
}

void CommandTest::key(int virtualKey, Qt::KeyboardModifiers mods) {
  driver().press(virtualKey, mods);
  settle();
}

bool CommandTest::enabled(int command) {
  QAction* a = barItem(*w_, command);
  // A missing item reads as false, but barItem has already failed the test, so expecting false
  // cannot hide it.
  return a && a->isEnabled();
}

bool CommandTest::checked(int command) {
  QAction* a = barItem(*w_, command);
  return a && a->isChecked();
}

void CommandTest::clickPage(QPointF at) {
  driver().pointerPress(*w_->canvas(), at).pointerRelease(*w_->canvas(), at);
  settle();
}

void CommandTest::writeBitmap(const std::string& path, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::black);
  // A failed assertion leaves only this helper; the calling test goes on.
  ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP")) << path;
}

}  // namespace coverlet::designer::testing
