// A top-level window's system menu: its numbered items, changed as menus
// are, opened by Alt+Space with the items that do not fit greyed, and the
// chosen command's default action.
#include <gtest/gtest.h>
#include <plat/ui/menu.h>
#include <plat/ui/system_menu.h>
#include <testkit/qt_app.h>

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

namespace {

using plat::ui::By;
namespace sc = plat::ui::sc;

class Window : public QWidget {
 public:
  int closes = 0;

 protected:
  void closeEvent(QCloseEvent* e) override {
    ++closes;
    QWidget::closeEvent(e);
  }
};

std::string shape(const QMenu* menu) {
  std::string out;
  for (int i = 0; i < plat::ui::menuItemCount(menu); ++i) {
    if (!out.empty()) out += ' ';
    out += plat::ui::isSeparatorAt(menu, i) ? "-" : std::to_string(plat::ui::menuItemCommand(menu, i));
  }
  return out;
}

TEST(SystemMenu, HoldsTheWindowCommandsAndChangesAsMenusDo) {
  testkit::qtApp();
  Window w;
  QMenu* menu = plat::ui::systemMenu(&w);
  EXPECT_EQ(plat::ui::systemMenu(&w), menu);
  EXPECT_EQ(shape(menu), "61728 61456 61440 61472 61488 - 61536");
  EXPECT_EQ(plat::ui::menuItemText(menu, sc::Close, By::Command), "&Close\tAlt+F4");
  // A dialog keeps Move and Close, with its own texts.
  for (int i = plat::ui::menuItemCount(menu) - 1; i >= 0; --i) {
    const int command = plat::ui::menuItemCommand(menu, i);
    if (command == sc::Move || command == sc::Close)
      plat::ui::setMenuItemText(menu, i, By::Position, command == sc::Move ? "Shift" : "Shut");
    else
      plat::ui::removeMenuItem(menu, i, By::Position);
  }
  EXPECT_EQ(shape(plat::ui::systemMenu(&w)), "61456 61536");
  EXPECT_EQ(plat::ui::menuItemText(menu, sc::Move, By::Command), "Shift");
}

TEST(SystemMenu, AltSpaceOpensItGreyedToTheWindowAndACommandActs) {
  testkit::qtApp();
  Window w;
  w.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
  w.setFixedSize(200, 100);
  QMenu* menu = plat::ui::systemMenu(&w);
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

  QTest::keyClick(&w, Qt::Key_Space, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
  // Normal, fixed in size, without a maximise button.
  const auto enabled = [&](int command) { return plat::ui::isMenuItemEnabled(menu, command, By::Command); };
  EXPECT_FALSE(enabled(sc::Restore));
  EXPECT_TRUE(enabled(sc::Move));
  EXPECT_FALSE(enabled(sc::Size));
  EXPECT_TRUE(enabled(sc::Minimize));
  EXPECT_FALSE(enabled(sc::Maximize));
  EXPECT_TRUE(enabled(sc::Close));

  // Close closes the window as its close box does.
  QAction* close = plat::ui::findMenuItem(menu, sc::Close, By::Command);
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(close).center());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 5000));
  EXPECT_EQ(w.closes, 1);
  EXPECT_FALSE(w.isVisible());

  // The other commands change the window's state.
  w.show();
  EXPECT_TRUE(plat::ui::systemCommand(&w, sc::Minimize));
  EXPECT_TRUE(w.windowState().testFlag(Qt::WindowMinimized));
  EXPECT_TRUE(plat::ui::systemCommand(&w, sc::Restore));
  EXPECT_FALSE(w.windowState().testFlag(Qt::WindowMinimized));
  EXPECT_FALSE(plat::ui::systemCommand(&w, 0xF070));
}

TEST(SystemMenu, ACommandHandlerTakesTheWindowsOwnItemsFirst) {
  testkit::qtApp();
  Window w;
  QMenu* menu = plat::ui::systemMenu(&w);
  plat::ui::insertMenuItem(menu, 0, {1501, "Shrink"});
  std::vector<int> taken;
  plat::ui::setSystemCommandHandler(&w, [&](int command) {
    taken.push_back(command);
    return command == 1501;
  });
  w.show();
  plat::ui::findMenuItem(menu, 1501, By::Command)->trigger();
  EXPECT_FALSE(w.isMinimized());  // taken: no default action
  plat::ui::findMenuItem(menu, sc::Minimize, By::Command)->trigger();
  EXPECT_TRUE(w.isMinimized());  // left to the default action
  EXPECT_EQ(taken, (std::vector<int>{1501, sc::Minimize}));
  // Without a handler the defaults act alone.
  plat::ui::setSystemCommandHandler(&w, {});
  plat::ui::findMenuItem(menu, sc::Restore, By::Command)->trigger();
  EXPECT_FALSE(w.isMinimized());
  EXPECT_EQ(taken.size(), 2u);
}

}  // namespace
