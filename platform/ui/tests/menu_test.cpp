// Menus changed the Win32 way, by position and by command, as the
// programs reshape their menu bars when the selection changes.
#include <gtest/gtest.h>
#include <plat/ui/accelerators.h>
#include <plat/ui/commands.h>
#include <plat/ui/menu.h>
#include <testkit/qt_app.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <memory>

namespace {

using plat::ui::By;
using plat::ui::MenuItem;

// A compact picture of a menu: commands, "-" for separators, "[...]" for sub-menus.
std::string shape(const QMenu* menu) {
  std::string out;
  for (int i = 0; i < plat::ui::menuItemCount(menu); ++i) {
    if (!out.empty()) out += ' ';
    if (QMenu* sub = plat::ui::subMenuAt(menu, i)) {
      out += "[" + shape(sub) + "]";
    } else if (plat::ui::isSeparatorAt(menu, i)) {
      out += "-";
    } else {
      out += std::to_string(plat::ui::menuItemCommand(menu, i));
    }
  }
  return out;
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::qtApp();
    bar_ = std::make_unique<QMenuBar>();
    plat::ui::fillMenuBar(bar_.get(), {{.text = "&Document",
                                  .items = {{10, "&Open"},
                                            {},
                                            {.text = "&Duplicate", .items = {{20, "&All Page"}, {21, "&Current Page"}}},
                                            {.text = "&Rotate",
                                             .items = {{.text = "90", .items = {{30, "&All"}, {31, "&Current"}}},
                                                       {40, "180"}}},
                                            {},
                                            {50, "&Send"}}}});
    menu_ = plat::ui::menuBarMenu(bar_.get(), 0);
  }
  std::unique_ptr<QMenuBar> bar_;
  QMenu* menu_ = nullptr;
};

TEST_F(MenuTest, ItemsAreFoundByPositionAndByCommandThroughSubMenus) {
  EXPECT_EQ(shape(menu_), "10 - [20 21] [[30 31] 40] - 50");
  EXPECT_EQ(plat::ui::menuItemCommand(menu_, 2), -1);  // a sub-menu
  EXPECT_EQ(plat::ui::menuItemCommand(menu_, 1), 0);   // a separator
  EXPECT_EQ(plat::ui::menuItemCommand(menu_, 9), -1);
  QMenu* holder = nullptr;
  EXPECT_EQ(plat::ui::menuItemPosition(menu_, 31, By::Command, &holder), 1);
  EXPECT_EQ(holder, plat::ui::subMenuAt(plat::ui::subMenuAt(menu_, 3), 0));
  EXPECT_EQ(plat::ui::menuItemText(menu_, 21, By::Command), "&Current Page");
  EXPECT_EQ(plat::ui::findMenuItem(menu_, 99, By::Command), nullptr);
  EXPECT_EQ(plat::ui::commandItems(menu_).size(), 7u);
}

TEST_F(MenuTest, ModifyInsertAndRemoveReshapeTheMenu) {
  // One document selected of one page: the page sub-menus become plain commands.
  ASSERT_TRUE(plat::ui::modifyMenuItem(menu_, 2, By::Position, {20, "&Duplicate\tCtrl+D"}));
  QMenu* rotate = plat::ui::subMenuAt(menu_, 3);
  ASSERT_TRUE(plat::ui::modifyMenuItem(rotate, 0, By::Position, {30, "90"}));
  EXPECT_EQ(shape(menu_), "10 - 20 [30 40] - 50");
  // ... and back: a command becomes a sub-menu again, found by its command.
  ASSERT_TRUE(plat::ui::modifyMenuItem(menu_, 30, By::Command,
                                       {.text = "90", .items = {{30, "&All"}, {31, "&Current"}}}));
  EXPECT_EQ(shape(menu_), "10 - 20 [[30 31] 40] - 50");

  // The Send sub-menu's plug-in items: inserted, then removed from a longer list.
  for (int i = 0; i < 3; ++i) ASSERT_NE(plat::ui::insertMenuItem(menu_, 5 + i, {60 + i, "plug-in"}), nullptr);
  EXPECT_EQ(shape(menu_), "10 - 20 [[30 31] 40] - 60 61 62 50");
  EXPECT_TRUE(plat::ui::removeMenuItem(menu_, 61, By::Command));
  EXPECT_TRUE(plat::ui::removeMenuItem(menu_, 3, By::Position));  // the Rotate sub-menu, with its own
  EXPECT_FALSE(plat::ui::removeMenuItem(menu_, 31, By::Command));
  EXPECT_FALSE(plat::ui::removeMenuItem(menu_, 40, By::Position));
  EXPECT_EQ(shape(menu_), "10 - 20 - 60 62 50");
  EXPECT_NE(plat::ui::insertMenuItem(menu_, -1, {}), nullptr);
  EXPECT_EQ(shape(menu_), "10 - 20 - 60 62 50 -");
  plat::ui::clearMenu(menu_);
  EXPECT_EQ(plat::ui::menuItemCount(menu_), 0);
}

// A command chosen from a sub-menu that replaces that sub-menu: the old
// menu and its item stay alive until the click has been handled (Qt goes
// on using them once the command returns) and go with the event loop's
// next turn.
TEST_F(MenuTest, AMenuReplacedByItsOwnCommandLivesUntilTheClickIsHandled) {
  QMenu* rotate = plat::ui::subMenuAt(menu_, 3);
  QAction* item = plat::ui::findMenuItem(rotate, 40, By::Command);
  ASSERT_TRUE(rotate && item);
  const QPointer<QMenu> oldMenu(rotate);
  const QPointer<QAction> oldItem(item);
  QObject::connect(item, &QAction::triggered, [&] {
    EXPECT_TRUE(plat::ui::modifyMenuItem(menu_, 3, By::Position, {.text = "&Rotate", .items = {{41, "270"}}}));
  });
  item->trigger();
  EXPECT_TRUE(oldMenu && oldItem);
  EXPECT_EQ(shape(menu_), "10 - [20 21] [41] - 50");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(oldMenu);
  EXPECT_FALSE(oldItem);
}

// A check box shows only on toggles: an item that its handlers only ever
// uncheck (a command) stays plain, one checked once keeps its box.
TEST_F(MenuTest, CheckBoxesOnlyOnToggles) {
  QAction* open = plat::ui::findMenuItem(menu_, 10, By::Command);
  QAction* send = plat::ui::findMenuItem(menu_, 50, By::Command);
  ASSERT_TRUE(open && send);
  EXPECT_TRUE(plat::ui::checkMenuItem(menu_, 10, By::Command, false));
  EXPECT_FALSE(open->isCheckable());
  EXPECT_FALSE(plat::ui::isMenuItemChecked(menu_, 10, By::Command));
  EXPECT_TRUE(plat::ui::checkMenuItem(menu_, 10, By::Command, true));
  EXPECT_TRUE(plat::ui::checkMenuItem(menu_, 10, By::Command, false));
  EXPECT_TRUE(open->isCheckable());
  EXPECT_FALSE(open->isChecked());

  // The same through the commands' update handlers.
  plat::ui::CommandMap commands;
  bool on = false;
  commands.onUpdate(50, [](plat::ui::CommandUi& ui) { ui.setCheck(0); });
  commands.onUpdate(10, [&](plat::ui::CommandUi& ui) { ui.setCheck(on ? 1 : 0); });
  commands.applyTo(send, plat::ui::CommandUi::Place::Menu);
  EXPECT_FALSE(send->isCheckable());
  on = true;
  commands.applyTo(open, plat::ui::CommandUi::Place::Menu);
  EXPECT_TRUE(open->isCheckable() && open->isChecked());
}

TEST_F(MenuTest, ChecksRadioMarksGrayingTextsAndData) {
  EXPECT_TRUE(plat::ui::checkMenuItem(menu_, 10, By::Command, true));
  EXPECT_TRUE(plat::ui::isMenuItemChecked(menu_, 10, By::Command));
  EXPECT_FALSE(plat::ui::checkMenuItem(menu_, 2, By::Position, true)) << "a sub-menu takes no mark";

  QMenu* dup = plat::ui::subMenuAt(menu_, 2);
  ASSERT_TRUE(plat::ui::checkMenuRadioItem(dup, 20, 21, 21, By::Command));
  EXPECT_TRUE(plat::ui::isMenuItemChecked(dup, 21, By::Command));
  ASSERT_TRUE(plat::ui::checkMenuRadioItem(dup, 0, 1, 0, By::Position));
  EXPECT_TRUE(plat::ui::isMenuItemChecked(dup, 20, By::Command));
  EXPECT_FALSE(plat::ui::isMenuItemChecked(dup, 21, By::Command));
  EXPECT_FALSE(plat::ui::checkMenuRadioItem(dup, 0, 1, 5, By::Position));
  EXPECT_FALSE(plat::ui::checkMenuRadioItem(menu_, 10, 31, 10, By::Command)) << "not in one menu";

  // A whole pop-up grayed, its sub-menu kept.
  EXPECT_TRUE(plat::ui::enableMenuItem(menu_, 3, By::Position, false));
  EXPECT_FALSE(plat::ui::isMenuItemEnabled(menu_, 3, By::Position));
  EXPECT_TRUE(plat::ui::setMenuItemText(menu_, 3, By::Position, "&Turn"));
  EXPECT_EQ(shape(menu_), "10 - [20 21] [[30 31] 40] - 50");
  EXPECT_EQ(plat::ui::menuItemText(menu_, 3, By::Position), "&Turn");

  EXPECT_TRUE(plat::ui::setMenuItemData(menu_, 50, By::Command, 32785));
  EXPECT_EQ(plat::ui::menuItemData(menu_, 50, By::Command), 32785);
  EXPECT_EQ(plat::ui::menuItemData(menu_, 10, By::Command), 0);
}

TEST(MenuText, PlainTextDropsMnemonicsAndShortcuts) {
  const std::pair<const char*, const char*> cases[] = {
      {"&Open...\tCtrl+O", "Open..."}, {"Save && Quit", "Save & Quit"}, {"E&xit", "Exit"}, {"", ""}, {"&", ""}};
  for (auto [text, plain] : cases) EXPECT_EQ(plat::ui::plainItemText(text), plain) << text;
}

TEST(Accelerators, KeysWithExactlyTheirModifiersGiveTheCommand) {
  using namespace plat::ui::accel;
  const plat::ui::AcceleratorTable table{{VirtKey | Control, 'N', 1},
                                         {VirtKey, 0x2E, 2},  // Delete
                                         {VirtKey | Shift | Control, 'N', 3},
                                         {VirtKey, 0x74, 4},  // F5
                                         {0, '?', 5},
                                         {VirtKey | Control, 0, 6}};  // an empty text's key: matches nothing
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* text;
    int command;
  };
  const Case cases[] = {
      {Qt::Key_N, Qt::ControlModifier, "", 1},
      {Qt::Key_N, Qt::NoModifier, "n", 0},
      {Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, "", 3},
      {Qt::Key_N, Qt::ControlModifier | Qt::AltModifier, "", 0},
      {Qt::Key_Delete, Qt::NoModifier, "", 2},
      {Qt::Key_Delete, Qt::ShiftModifier, "", 0},
      {Qt::Key_F5, Qt::NoModifier, "", 4},
      {Qt::Key_Question, Qt::ShiftModifier, "?", 5},
  };
  for (const Case& c : cases) {
    QKeyEvent e(QEvent::KeyPress, c.key, c.mods, QString::fromLatin1(c.text));
    EXPECT_EQ(plat::ui::translateAccelerator(table, e), c.command) << c.key << " " << c.mods.toInt();
  }
}

}  // namespace
