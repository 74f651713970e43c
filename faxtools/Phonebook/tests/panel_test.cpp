// The phone-book window with real clicks and keys offscreen: its numbers
// (layout, placement, splitter, buttons), the folder tree, the entry list
// with its sort memory, deletion, a second process changing the database
// while the window shows it, and a screenshot.
#include "support.h"

#include <phonebook/device_import.h>
#include <phonebook/entry_editor.h>
#include <phonebook/panel_layout.h>
#include <phonebook/phone_panel.h>

#include <plat/path.h>
#include <plat/ui/cursors.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/dialog_template.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/user_settings.h>
#include <testkit/busy_cursors.h>
#include <testkit/qt_app.h>
#include <testkit/rollback_journals.h>
#include <testkit/tools.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

namespace phonebook::testing {
namespace {

using plat::ui::script::ControlDriver;
using plat::ui::script::Script;
namespace vk = plat::ui::vk;

// Every window test starts from these four entries. Their names, fax numbers and companies are
// chosen so that the columns order them differently: by name Adams, brown, Carter, Davis; by fax
// number brown, Carter, Adams, Davis; by company Davis (the empty one), Carter, brown, Adams. A
// change to one of them moves expectations in many tests below.
class PanelTest : public PhonebookTest {
 protected:
  // The base set-up comes first because addEntry needs the database it prepares, and the Qt
  // application must exist before a test makes a widget.
  void SetUp() override {
    PhonebookTest::SetUp();
    testkit::qtApp();
    addEntry({1, 102, "Adams", "03-3333", "Zed"});
    addEntry({2, 102, "brown", "03-1111", "Young"});
    addEntry({3, 102, "Carter", "03-2222", "Xylo"});
    addEntry({4, 103, "Davis", "06-4444", ""});
  }
  // The window goes before the base fixture is torn down, since it was built on that fixture's
  // settings and labels and may still use its database.
  void TearDown() override {
    panel.reset();
    PhonebookTest::TearDown();
  }
  // Makes the window anew and shows it. The new window is built before the assignment destroys an
  // earlier one, so a test that opens twice must first close the old window if its stored settings
  // are to count. Events are processed so that the show and the activation have taken effect when
  // the reference is returned.
  PhonePanel& open() {
    panel = std::make_unique<PhonePanel>(s, labels);
    panel->show();
    panel->activateWindow();
    QApplication::processEvents();
    QApplication::processEvents();
    return *panel;
  }
  // The first column as shown, from top to bottom, so a comparison with it checks the order as
  // well as the content. The panel must be open.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < panel->rows().size(); ++i) out.push_back(panel->rows().shown(i, 0));
    return out;
  }
  // The driver is made afresh at each call, so it works on the window now in panel even after a
  // second open().
  ControlDriver list() { return ControlDriver(panel.get(), panel::kListView1); }
  ControlDriver tree() { return ControlDriver(panel.get(), panel::kTreeView1); }
  // Boxes and dialogs that the command brings up run inside this call. Their answers must
  // therefore be queued in a Script before it, not after.
  void click(int button) {
    QTest::mouseClick(panel->button(button), Qt::LeftButton);
    QApplication::processEvents();
  }
  // Runs the statements in another process on the same database and waits for it to end, so its
  // changes are there when this returns. Gives back what the process printed, which callers
  // compare with "ok\n".
  std::string peer(std::vector<std::string> statements) {
    std::vector<std::string> argv{helperPath("phonebook_peer"), "sql", s.databasePath};
    argv.insert(argv.end(), statements.begin(), statements.end());
    const testkit::ToolRun run = testkit::runTool(argv);
    EXPECT_TRUE(run.ok()) << run.err;
    return run.out;
  }
  // Null until open() is called; the helpers above use it without a check.
  std::unique_ptr<PhonePanel> panel;
};

// The splitter keeps 1400 twips on both sides: 200 becomes 1400, and 9000 in 9600 becomes 9600 -
// 1400 = 8200. Where both limits cannot hold, the right one wins: in a width of 2600 the place is
// 2600 - 1400 = 1200, although that is under 1400.
TEST(PanelLayoutTest, TheSplitterIsKeptFromBothSidesAndThePanesFollowIt) {
  struct Case {
    double x;
    int width;
    int expectedX;
  };
  for (const Case& c :
       {Case{3200, 9600, 3200}, Case{200, 9600, 1400}, Case{9000, 9600, 8200}, Case{1500, 2600, 1200}}) {
    const PanelLayout l = sizeControls(c.x, c.width, 6500, 255);
    EXPECT_EQ(l.x, c.expectedX) << c.x << " in " << c.width;
    EXPECT_EQ(l.tree.width, l.x);
    EXPECT_EQ(l.splitter.left, l.x);
    EXPECT_EQ(l.list.left, l.x + 40);
    // The list starts 40 after the splitter and ends 100 before the window's edge. At 3200 in 9600
    // it runs from 3240 with a width of 9600 - 3340 = 6260, so to 9500.
    EXPECT_EQ(l.list.width, c.width - (l.x + 140));
    EXPECT_EQ(l.listTitle.left, l.list.left + 20);
    EXPECT_EQ(l.listTitle.width, l.list.width - 40);
  }
  const PanelLayout l = sizeControls(3200, 9600, 6500, 255);
  EXPECT_EQ(l.tree.top, 300);
  // The panes get what the strip above (300), the button bar (735) and the status bar (255) leave:
  // 6500 - 1035 - 255 = 5210. Their bottom is then 300 + 5210 = 5510, which is also the top of the
  // button bar.
  EXPECT_EQ(l.tree.height, 6500 - (300 + 735) - 255);
  EXPECT_EQ(l.list.height, l.tree.height);
  EXPECT_EQ(l.buttonBar.top, 6500 - 735 - 255);  // on the status bar, below the panes
  EXPECT_EQ(l.tree.top + l.tree.height, l.buttonBar.top);
  // The bar that follows the mouse has wider limits than the panes: it stops 500 from either edge,
  // so 9500 in 9600 gives 9100. The 1400 of sizeControls applies to the panes.
  EXPECT_EQ(splitterBarLeft(-800, 9600), 500);
  EXPECT_EQ(splitterBarLeft(9500, 9600), 9100);
}

// The state right after opening, without a click. The script has no answers queued and must end
// with nothing asked, so loading brings up no box.
TEST_F(PanelTest, LoadingShowsTheBookRootWithItsEntriesAndTheFirstSelected) {
  Script script;
  PhonePanel& w = open();
  EXPECT_EQ(w.windowTitle().toStdString(), labels.get(0));
  EXPECT_EQ(w.treeTitle().toStdString(), labels.get(1) + ": Phone book");
  EXPECT_EQ(w.listTitle().toStdString(), labels.get(2) + ": 4");
  EXPECT_EQ(names(), (std::vector<std::string>{"Adams", "brown", "Carter", "Davis"}));  // by name, case aside
  EXPECT_EQ(entryIdOf(w.rows(), 1), 2);
  EXPECT_EQ(w.rows().selectedRows(), (std::vector<size_t>{0}));
  EXPECT_EQ(w.currentFolderId(), kBookRoot);
  // Node indexes count from 1 in the order of nodes(), so the book's root, the first node, is 1.
  EXPECT_EQ(w.selectedNodeIndex(), 1);
  EXPECT_TRUE(w.tree()->topLevelItem(0)->isExpanded());
  // This item role reads "open" on the node whose folder is being shown; the tree test below
  // checks the same on a child.
  EXPECT_EQ(w.tree()->topLevelItem(0)->data(0, Qt::UserRole + 1).toString(), "open");
  // The label number of each button's caption, by button index. Label 7 is not among them, so the
  // captions cannot be had by adding 3 to the index.
  const int captions[6] = {3, 4, 5, 6, 8, 9};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(w.button(i)->text().toStdString(), labels.get(captions[i])) << i;
  EXPECT_TRUE(w.button(panel::Edit)->isEnabled());
  EXPECT_TRUE(script.asked().empty());
}

// The country code is set and check() run before the window opens, because the window takes its
// order and its folder names from that state. The entries are numbered Kato, Abe, Watanabe, so the
// expected order is not that of the entry numbers. The root's name changes with the country too.
TEST_F(PanelTest, CountryCode81ListsByTheReading) {
  execute("DELETE FROM datPhonebook WHERE tourokuid > 0");
  setDedid("CountryCode", "81");
  ASSERT_EQ(check(), 0);
  addEntry({1, 103, "Kato", "1", "", "ｶﾄｳ"});
  addEntry({2, 102, "Abe", "2", "", "ｱﾍﾞ"});
  addEntry({3, 111, "Watanabe", "3", "", "ﾜﾀﾅﾍﾞ"});
  open();
  EXPECT_EQ(names(), (std::vector<std::string>{"Abe", "Kato", "Watanabe"}));
  EXPECT_EQ(panel->nodes().front().text, "電話帳");
}

// Sizes are stored in twips while the window has whole pixels. One pixel at 96 dpi is 15 twips,
// hence the tolerance of 15 in the comparisons.
TEST_F(PanelTest, PlacementDefaultsStoredValuesAndTheMaximisedClose) {
  auto twips = [&](int px) { return static_cast<int>(std::lround(panel->toTwips(px))); };
  // The stored text of a setting, or "none" where nothing is stored, so that a missing value shows
  // up as such in a failure.
  auto setting = [](const char* key) { return plat::ui::userSetting("Phonebook", "Settings", key).value_or("none"); };
  {
    open();
    EXPECT_NEAR(twips(panel->width()), 9600, 15);
    EXPECT_NEAR(twips(panel->height()), 6500, 15);
    EXPECT_NEAR(twips(panel->x()), 1000, 15);
    EXPECT_EQ(panel->splitterLeft(), 3200);
    // Narrower than 3000 twips springs back.
    panel->resize(20, panel->height());
    QApplication::processEvents();
    EXPECT_GE(twips(panel->width()), 2990);
    // Pixel sizes are worked out from twips, and the width must be in the settings right after the
    // resize, before the window is closed.
    panel->resize(panel->toPixels(8400), panel->toPixels(6000));
    QApplication::processEvents();
    EXPECT_EQ(setting("MainWidth"), "8400");
    EXPECT_EQ(setting("MainWState"), "0");
    panel->close();
    // At the least width of 3000 the right limit put the splitter at 3000 - 1400 = 1600. Widening
    // the window to 8400 afterwards does not bring back the 3200 it had, and the close stores what
    // is in place.
    EXPECT_EQ(setting("SplitterVertical"), "1600");  // clamped in place while the window was narrow
  }
  // Stored values come back; one that is no number reads as its default.
  plat::ui::saveUserSetting("Phonebook", "Settings", "MainHeight", "tall");
  // The height was last stored as about 6000, so the 6500 expected below can come from the default
  // alone, not from the earlier window.
  plat::ui::saveUserSetting("Phonebook", "Settings", "SplitterVertical", "2500");
  open();
  EXPECT_NEAR(twips(panel->width()), 8400, 15);
  EXPECT_NEAR(twips(panel->height()), 6500, 15);
  EXPECT_EQ(panel->splitterLeft(), 2500);
  // The open window still has its splitter at 2500. Writing a different value behind its back
  // shows whether the close writes: 2500 afterwards would mean it did, 2600 means it left the
  // setting alone.
  plat::ui::saveUserSetting("Phonebook", "Settings", "SplitterVertical", "2600");
  panel->showMaximized();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(setting("MainWState"), "2");
  panel->close();
  EXPECT_EQ(setting("SplitterVertical"), "2600");  // not written while maximised
  // Maximising does not overwrite the width of the normal window either, so that width is there
  // for the next start.
  EXPECT_EQ(setting("MainWidth"), "8400");
}

// A stored place on no screen now (a monitor removed, a smaller screen)
// opens the window where it can be grabbed.
TEST_F(PanelTest, APlaceOnNoScreenOpensOnTheScreen) {
  struct Case {
    const char* what;
    const char *left, *top, *width, *height;
  };
  const Case cases[] = {
      {"right of the screen", "90000", "1500", "9600", "6500"},
      {"above and left of it", "-90000", "-60000", "9600", "6500"},
      {"below it", "1500", "90000", "9600", "6500"},
      {"larger than the screen", "0", "0", "900000", "900000"},
  };
  // The geometry available to windows, which leaves out areas such as a task bar.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (const Case& c : cases) {
    // Every case writes all four keys, so a place or size stored by the window of the case before
    // cannot carry over.
    for (const auto& [key, value] : {std::pair{"MainLeft", c.left}, std::pair{"MainTop", c.top},
                                     std::pair{"MainWidth", c.width}, std::pair{"MainHeight", c.height}})
      plat::ui::saveUserSetting("Phonebook", "Settings", key, value);
    open();
    // The frame is checked, not the client area, because the title bar is what a user grabs. Its
    // top left corner must be on the screen, and the size is held to the screen's apart from that.
    const QRect frame = panel->frameGeometry();
    EXPECT_TRUE(screen.contains(frame.topLeft())) << c.what << ": " << frame.x() << "," << frame.y();
    EXPECT_LE(panel->width(), screen.width()) << c.what;
    EXPECT_LE(panel->height(), screen.height()) << c.what;
    panel->close();
  }
}

// Dragging moves only the bar; the panes follow at the release. The two steps have different
// limits, which is why the same mouse position gives 500 for the bar and 1400 for the tree.
TEST_F(PanelTest, TheSplitterBarStopsAt500AndTheTreeAt1400) {
  open();
  // Controls carry their control number as object name, so a number is enough to find one.
  QWidget* handle = panel->findChild<QWidget*>(QString::number(panel::kImgSplitter));
  ASSERT_NE(handle, nullptr);
  // Sends the event straight to the handle, with a position relative to the handle that may lie
  // far outside it, as it does when a drag has left the handle. The buttons are those held after
  // the event, so a release passes none.
  auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), QPointF(handle->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(handle, &e);
  };
  mouse(QEvent::MouseButtonPress, {2, 20}, Qt::LeftButton);
  EXPECT_TRUE(panel->barShown());
  // From 3200 a move of 4000 to the left leads to -800, the value tried on splitterBarLeft in the
  // layout test; the bar stops at 500.
  mouse(QEvent::MouseMove, {-panel->toPixels(4000), 20}, Qt::LeftButton);
  QWidget* bar = panel->findChild<QWidget*>(QString::number(panel::kPicSplitter));
  EXPECT_NEAR(panel->toTwips(bar->x()), 500, 15);
  mouse(QEvent::MouseButtonRelease, {-panel->toPixels(4000), 20}, Qt::NoButton);
  EXPECT_FALSE(panel->barShown());
  EXPECT_EQ(panel->splitterLeft(), 1400);
  EXPECT_NEAR(panel->toTwips(panel->tree()->width()), 1400, 15);
}

// Edit needs exactly one selected row, Delete at least one. The window opens with its first row
// selected, so the case without a selection has to click the tree to get there.
TEST_F(PanelTest, EditAndDeleteFollowTheNumberOfSelectedRows) {
  open();
  struct Case {
    const char* what;
    std::function<void()> select;
    bool edit, remove;
  };
  // A key press with true extends the selection, without it the selection moves on. Every list
  // case begins with a plain click, which drops what the case before had selected.
  const std::vector<Case> cases = {
      {"none (a click on the tree)", [&] { tree().clickTreeItem({0}); }, false, false},
      {"one", [&] { list().clickItem(1); }, true, true},
      {"two", [&] { list().clickItem(0).press(vk::Down, true); }, false, true},
      {"three", [&] { list().clickItem(0).press(vk::Down, true).press(vk::Down, true); }, false, true},
      {"one again with the keys", [&] { list().clickItem(0).press(vk::Down); }, true, true},
  };
  for (const Case& c : cases) {
    c.select();
    QApplication::processEvents();
    EXPECT_EQ(panel->button(panel::Edit)->isEnabled(), c.edit) << c.what;
    EXPECT_EQ(panel->button(panel::Delete)->isEnabled(), c.remove) << c.what;
  }
}

// A click on the column sorted by now turns its order round. A click on another column takes up
// the order that column had last, or ascending if it was not used before.
TEST_F(PanelTest, HeaderClicksRememberTheOrderOfEachColumn) {
  open();
  struct Step {
    int column;
    std::vector<std::string> order;
  };
  // Column 1 shows the memory: its second click leaves it descending, column 2 is sorted in
  // between, and the next click on column 1 gives descending again. Column 0, left ascending by
  // its third click, likewise comes back ascending.
  const std::vector<Step> steps = {
      {0, {"Adams", "brown", "Carter", "Davis"}},  // ascending
      {0, {"Davis", "Carter", "brown", "Adams"}},  // descending
      {0, {"Adams", "brown", "Carter", "Davis"}},  // ascending again
      {1, {"brown", "Carter", "Adams", "Davis"}},  // fax numbers, first time ascending
      {1, {"Davis", "Adams", "Carter", "brown"}},
      {2, {"Davis", "Carter", "brown", "Adams"}},  // companies: the empty one first
      {1, {"Davis", "Adams", "Carter", "brown"}},  // back in the order it had
      {0, {"Adams", "brown", "Carter", "Davis"}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    list().clickColumn(steps[i].column);
    EXPECT_EQ(names(), steps[i].order) << "step " << i;
    // Looks up each row's entry number in the database, so that a sort which moved the texts but
    // not the numbers behind them would be noticed. Edit and Delete depend on that link.
    for (size_t r = 0; r < panel->rows().size(); ++r)
      EXPECT_EQ(scalar("SELECT name FROM datPhonebook WHERE tourokuid = ?", {entryIdOf(panel->rows(), r)}), names()[r]);
  }
  // The list stays sorted through a refill.
  list().clickColumn(0);
  // The last step left column 0 ascending, so the click before this made it descending; the refill
  // must keep that.
  Script script;
  script.messageBox(plat::ui::id::Ok, "holds no address list");
  click(panel::Import);  // reloads the list (nothing to import)
  EXPECT_EQ(names(), (std::vector<std::string>{"Davis", "Carter", "brown", "Adams"}));
}

// Groups follow the "Groups" node by folder number. Folder 210 belongs to country 81 and is
// missing from the expected list, so "Friends" appears once.
TEST_F(PanelTest, TheTreeListsEveryGroupAndEachNodeShowsItsFolder) {
  addGroup(202, "Friends");
  addGroup(300, "Group 300");
  addGroup(301, "Group 301");
  addGroup(210, "Friends", 81);  // another country's group of one name
  addMember(3, 202);
  addMember(1, 202);
  addMember(9, 202);  // an entry deleted elsewhere: nothing
  open();
  std::vector<std::string> texts;
  for (const FolderNode& n : panel->nodes()) texts.push_back(n.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Phone book", "A-C", "D-F", "G-I", "J-L", "M-O", "P-S", "T-V", "W-Z",
                                             "Other", "Groups", "Friends", "Group 300", "Group 301"}));
  // Paths are zero-based positions from the top level down: the second child of the book's root,
  // folder 103.
  tree().clickTreeItem({0, 1});
  EXPECT_EQ(panel->currentFolderId(), 103);
  EXPECT_EQ(names(), (std::vector<std::string>{"Davis"}));
  EXPECT_EQ(panel->treeTitle().toStdString(), labels.get(1) + ": D-F");
  EXPECT_EQ(panel->tree()->topLevelItem(0)->child(1)->data(0, Qt::UserRole + 1).toString(), "open");
  // The "Groups" node is a heading without entries of its own: the list is emptied, loses its
  // title and is disabled until a real group is chosen.
  tree().clickTreeItem({1});
  EXPECT_TRUE(panel->rows().empty());
  EXPECT_EQ(panel->listTitle(), "");
  EXPECT_FALSE(panel->list()->isEnabled());
  // The node is expanded first, as children of a collapsed node have no place on the screen to
  // click.
  tree().expandTreeItem({1});
  tree().clickTreeItem({1, 0});
  EXPECT_TRUE(panel->list()->isEnabled());
  EXPECT_EQ(panel->currentFolderId(), 202);
  EXPECT_EQ(names(), (std::vector<std::string>{"Carter", "Adams"}));  // in the order of the membership rows
  // Folder 202 has three membership rows, but the one for entry 9 finds no entry, so the title
  // counts 2.
  EXPECT_EQ(panel->listTitle().toStdString(), labels.get(2) + ": 2");
  tree().clickTreeItem({1, 2});
  EXPECT_EQ(panel->currentFolderId(), 301);
  EXPECT_TRUE(panel->rows().empty());
}

TEST_F(PanelTest, DeletingFromTheBookRunsTheEntriesRowsBeforeTheirMemberships) {
  addGroup(202, "Friends");
  addMember(2, 202);
  open();
  std::vector<std::string> ran;
  // Puts a recorder in front of the real runner: it notes the first 21 characters of the statement
  // and the first parameter, then passes both on, so the deletion really happens. "DELETE FROM
  // datGroup" has 20 characters, so the cut takes one blank with it and the noted text has two
  // before the parameter.
  panel->setStatementRunner([&, run = databaseRunner(s.databasePath)](std::string_view sql, const plat::db::Params& p) {
    ran.push_back(std::string(sql.substr(0, 21)) + " " + p[0].asText());
    return run(sql, p);
  });
  list().clickItem(0).press(vk::Down, true).press(vk::Down, true);
  Script script;
  // Cancel is tried first, with the Delete key, and must run no statement at all. The button then
  // goes through the same question and is answered with Ok.
  script.messageBox(plat::ui::id::Cancel, labels.get(115));
  list().press(vk::Delete);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(panel->rows().size(), 4u);
  script.messageBox(plat::ui::id::Ok, labels.get(115));
  click(panel::Delete);
  // Three entries go with one statement per table, not one per entry; the noted 1 is just the
  // first parameter.
  EXPECT_EQ(ran, (std::vector<std::string>{"DELETE FROM datPhoneb 1", "DELETE FROM datGroup  1"}));
  EXPECT_EQ(script.asked()[1].caption, labels.get(117));
  EXPECT_EQ(names(), (std::vector<std::string>{"Davis"}));
  // After the deletion the first remaining row is selected and the list has the focus again,
  // although a button was clicked, so the keys go on working in the list.
  EXPECT_EQ(panel->rows().selectedRows(), (std::vector<size_t>{0}));
  EXPECT_EQ(panel->focusWidget(), panel->list());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM datGroup"), "0");
  EXPECT_EQ(panel->listTitle().toStdString(), labels.get(2) + ": 1");
}

// A statement refused halfway (here by a trigger on the memberships)
// leaves every entry and membership as it was, and says so.
TEST_F(PanelTest, ADeletionRefusedHalfwayDeletesNothing) {
  addGroup(202, "Friends");
  addMember(2, 202);
  // The trigger acts per deleted row, so it needs entry 2's membership to fire. The entries are
  // deleted before the memberships, as the test above shows; when it fires, their rows have
  // already been removed and must come back, which takes one transaction around both statements.
  execute("CREATE TRIGGER kept BEFORE DELETE ON datGroup BEGIN SELECT RAISE(ABORT, 'kept'); END");
  open();
  list().clickItem(0).press(vk::Down, true);
  Script script;
  // Two boxes in this order: the question before the deletion, then the failure.
  script.messageBox(plat::ui::id::Ok, labels.get(115));
  script.messageBox(plat::ui::id::Ok, labels.get(110));
  click(panel::Delete);
  EXPECT_EQ(script.asked().size(), 2u);
  EXPECT_EQ(scalar("SELECT group_concat(tourokuid) FROM datPhonebook WHERE tourokuid > 0"), "1,2,3,4");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM datGroup"), "1");
  EXPECT_EQ(panel->rows().size(), 4u);
}

// In a group the same key asks with label 116 instead of 115 and removes memberships, not entries.
TEST_F(PanelTest, DeletingInAGroupLeavesTheEntriesInTheBook) {
  addGroup(202, "Friends");
  addGroup(203, "Team");
  for (int id : {1, 2, 3}) addMember(id, 202);
  addMember(2, 203);
  open();
  tree().expandTreeItem({1});
  tree().clickTreeItem({1, 0});
  // Sorted by a column, the second row is still its own entry.
  list().clickColumn(0).clickColumn(0);
  EXPECT_EQ(names(), (std::vector<std::string>{"Carter", "brown", "Adams"}));
  list().clickItem(1);
  Script script;
  script.messageBox(plat::ui::id::Ok, labels.get(116));
  list().press(vk::Delete);
  EXPECT_EQ(names(), (std::vector<std::string>{"Carter", "Adams"}));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM datPhonebook WHERE tourokuid = 2"), "1");
  // Entry 2 was in two groups; only its row for the folder shown is gone, and 203 keeps it.
  EXPECT_EQ(scalar("SELECT group_concat(foldaid) FROM datGroup WHERE tourokuid = 2"), "203");
  // Folder 102 holds the same three entries: brown is still in the book, and the descending order
  // carries over from one folder to the next.
  tree().clickTreeItem({0, 0});  // still sorted by the column
  EXPECT_EQ(names(), (std::vector<std::string>{"Carter", "brown", "Adams"}));
}

TEST_F(PanelTest, ASecondProcessChangesWhatTheWindowShows) {
  addGroup(202, "Friends");
  addGroup(204, "Team");
  addMember(1, 202);
  addMember(4, 204);
  int editors = 0;
  open();
  // Stands in for the entry editor and returns at once. What the window does after an editor
  // closes can so be tested without a dialog.
  panel->showEntryEditor = [&](QWidget*) { ++editors; };
  tree().expandTreeItem({1});
  tree().clickTreeItem({1, 1});
  EXPECT_EQ(names(), (std::vector<std::string>{"Davis"}));
  // The group is deleted elsewhere: after the editor the nearest lower
  // group is shown, and the node before the lost one is chosen.
  EXPECT_EQ(peer({"DELETE FROM datFolda WHERE foldaid = 204"}), "ok\n");
  click(panel::New);
  EXPECT_EQ(editors, 1);
  EXPECT_EQ(panel->currentFolderId(), 202);
  EXPECT_EQ(names(), (std::vector<std::string>{"Adams"}));
  // Counted from 1: the book's root, its nine folders and "Groups" make 11, so "Friends" is 12.
  // The lost "Team" was 13.
  EXPECT_EQ(panel->selectedNodeIndex(), 12);
  EXPECT_TRUE(panel->tree()->topLevelItem(1)->isExpanded());  // the expanded nodes come back
  // With no lower group the list is empty and the folder is 199.
  EXPECT_EQ(peer({"DELETE FROM datFolda WHERE foldaid = 202"}), "ok\n");
  {
    Script editor;
    // Cancelling is enough: the window rebuilds its tree when the group editor closes, whatever
    // the answer was.
    editor.dialog(labels.get(65), [](plat::ui::script::DialogDriver& d) { d.click(plat::ui::IDCANCEL); });
    click(panel::Groups);  // the group editor closed: the rebuild
  }
  EXPECT_EQ(editors, 1);
  EXPECT_EQ(panel->currentFolderId(), 199);
  EXPECT_TRUE(panel->rows().empty());
  // An entry deleted elsewhere while shown, then deleted here: nothing fails.
  tree().clickTreeItem({0});
  list().clickItem(0);
  // The window still shows the row, as nothing has told it of the change. The deletion then finds
  // no such entry, which SQL does not treat as an error, and the list is read again.
  EXPECT_EQ(peer({"DELETE FROM datPhonebook WHERE tourokuid = 1"}), "ok\n");
  Script script;
  script.messageBox(plat::ui::id::Ok, labels.get(115));
  click(panel::Delete);
  EXPECT_EQ(names(), (std::vector<std::string>{"brown", "Carter", "Davis"}));
  // A double click with two rows opens no editor but reloads.
  EXPECT_EQ(peer({"INSERT INTO datPhonebook (foldaid, tourokuid, name) VALUES (102, 7, 'Aaron')"}), "ok\n");
  list().clickItem(0).press(vk::Down, true);
  list().doubleClickItem(1);
  EXPECT_EQ(names().front(), "Aaron");
}

TEST_F(PanelTest, ARefusedStatementShowsLabel110AndTheWindowGoesOn) {
  open();
  // Without the table the statement for the memberships fails, whatever entry is selected.
  EXPECT_EQ(peer({"DROP TABLE datGroup"}), "ok\n");
  list().clickItem(0);
  Script script;
  script.messageBox(plat::ui::id::Ok, labels.get(115));
  script.messageBox(plat::ui::id::Ok);
  click(panel::Delete);
  ASSERT_EQ(script.asked().size(), 2u);
  // A failed deletion adds label 138 to the two general lines; the failed reading below shows
  // those two alone.
  EXPECT_EQ(script.asked()[1].text, labels.get(110) + "\r\n" + labels.get(111) + "\r\n" + labels.get(138));
  EXPECT_EQ(script.asked()[1].caption, "ERROR");
  // Its memberships could not go, so the entry stays too.
  EXPECT_EQ(names(), (std::vector<std::string>{"Adams", "brown", "Carter", "Davis"}));
  // The database gone: the list keeps its rows and says why.
  std::filesystem::remove(s.databasePath);
  script.messageBox(plat::ui::id::Ok, labels.get(111));
  tree().clickTreeItem({0, 0});
  EXPECT_EQ(script.asked().back().text, labels.get(110) + "\r\n" + labels.get(111));
  EXPECT_TRUE(panel->isVisible());
}

// Each command that writes, run while another connection holds the write
// lock: the window's thread waits in the busy wait under the wait cursor,
// the lock goes after a few pauses, the command does its work, and the
// cursor is the usual one again.
TEST_F(PanelTest, ACommandWaitingForAHeldLockShowsTheWaitCursorUntilItEnds) {
  struct Case {
    const char* what;
    int button;
    std::function<void(Script&)> prepare;  // after the list, before the lock
    const char* done;                      // a query that gives "1" once the command did its work
  };
  // A case's query reads the database itself and not the window, so it tells whether the write got
  // through once the lock was gone.
  const std::vector<Case> cases = {
      {"delete", panel::Delete,
       [&](Script& script) {
         list().clickItem(0);
         script.messageBox(plat::ui::id::Ok, labels.get(115));
       },
       "SELECT COUNT(*) = 0 FROM datPhonebook WHERE tourokuid = 1"},
      {"new entry", panel::New,
       [&](Script& script) {
         // The answer is queued here, and the handler runs later, when the dialog opens within the
         // click and the lock is already held.
         script.dialog(labels.get(37), [](plat::ui::script::DialogDriver& d) {
           d.type(phonebook::entry::kText1 + 0, "Evans").type(phonebook::entry::kText1 + 2, "03-5555");
           d.click(plat::ui::IDOK);
         });
       },
       "SELECT COUNT(*) FROM datPhonebook WHERE name = 'Evans'"},
      {"import", panel::Import,
       [&](Script&) {
         // The stream is a temporary, closed at the end of the statement, so the file is complete
         // before the import reads it. No answer is queued, since an import that takes in every
         // line shows no box.
         std::ofstream(plat::path::join(deviceFolder, kDeviceAddressList), std::ios::binary) << "Ford\t03,6\r\n";
       },
       "SELECT COUNT(*) FROM datPhonebook WHERE name = 'Ford'"},
      {"groups", panel::Groups,
       [&](Script& script) {
         // Cancel leaves the groups as they are; the work looked for is that the table datGroupTmp
         // ends up empty.
         script.dialog(labels.get(65), [](plat::ui::script::DialogDriver& d) { d.click(plat::ui::IDCANCEL); });
       },
       "SELECT COUNT(*) = 0 FROM datGroupTmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    Script script;
    c.prepare(script);
    EXPECT_TRUE(dbfixture::waitsUnderTheWaitCursor(s.databasePath, [&] { click(c.button); }));
    // No queued answer may be left over, otherwise the question or dialog did not come up and the
    // command was not really run.
    EXPECT_EQ(script.unanswered(), 0u);
    for (const plat::ui::script::Asked& asked : script.asked())  // no failure box
      EXPECT_EQ(asked.text.find(labels.get(110)), std::string::npos) << asked.text;
    EXPECT_EQ(scalar(c.done), "1");
    // Destroyed here, because open() would build the next window while this one still exists.
    panel.reset();
  }
}

// On a network share the file takes a rollback journal, and another
// program's write keeps the readers out too: a click on a folder waits
// under the wait cursor for its entries and then shows them.
TEST_F(PanelTest, AFolderClickWaitingForAWriterOnAShareShowsTheWaitCursorAndThenTheEntries) {
  // Must be in place before open(), so that the window's first access to the file already uses the
  // rollback journal, and must last until the test ends.
  const dbfixture::RollbackJournals share;
  Script script;
  open();
  EXPECT_TRUE(dbfixture::waitsUnderTheWaitCursor(
      s.databasePath,
      [&] {
        tree().clickTreeItem({0, 1});
      },
      "BEGIN EXCLUSIVE"));
  EXPECT_EQ(panel->currentFolderId(), 103);
  EXPECT_EQ(names(), (std::vector<std::string>{"Davis"}));
  // The wait ended in entries, not in a failure box.
  EXPECT_TRUE(script.asked().empty());
}

// Fills the tree, the list and more columns of one entry, so that the picture shows the window in
// use.
TEST_F(PanelTest, TheWindowWithAFilledTreeAndListAsAPicture) {
  addGroup(202, "Friends");
  addGroup(203, "Customers");
  execute("UPDATE datPhonebook SET address = 'Main Street 1', gaisentel = '03-9999' WHERE tourokuid = 1");
  open();
  tree().expandTreeItem({1});
  QApplication::processEvents();
  const QPixmap shot = panel->grab();
  // Saving fails where the folder is missing. The path is relative to the working directory, and a
  // later run overwrites the picture.
  QDir().mkpath("artefacts");
  EXPECT_TRUE(shot.save("artefacts/phone_panel.png"));
  EXPECT_GT(shot.width(), 400);
}

}  // namespace
}  // namespace phonebook::testing
