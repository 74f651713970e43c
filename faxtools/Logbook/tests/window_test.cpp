// The journal window driven by real clicks, keys and menu commands: views,
// tool buttons, captions, the enabling of the row commands, the pop-up,
// the layout and the placement kept per user, and a screenshot.
#include "support.h"

#include <logbook/command_states.h>
#include <logbook/main_window.h>

#include <plat/path.h>
#include <plat/process.h>
#include <plat/registry.h>
#include <plat/ui/message_box.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/help.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/script_frame.h>
#include <plat/ui/testing.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>

namespace logbook::testing {
namespace {

using plat::ui::script::ControlDriver;
using plat::ui::script::FrameDriver;

// The enabling rules as one table: each case a list event in a view, the
// mode and rights, and the commands it leaves on.
TEST(LogbookCommandStates, FollowTheViewTheSelectionAndTheMode) {
  enum Event { Show, Click, Double, ShiftArrow, Right, Update };
  struct Case {
    const char* what;
    ConnectionMode mode;
    bool admin;
    Event event;
    ListState list;
    RowCommands expected;
  };
  using M = ConnectionMode;
  const RowCommands none{};
  const Case cases[] = {
      {"view 0 shown, nothing selected", M::Local, true, Show, {0, 3, 0, false}, {.retry = true, .cancel = true}},
      {"view 1 shown", M::Local, true, Show, {1, 3, 0, false}, none},
      {"one row clicked", M::Local, true, Click, {0, 3, 1, true}, {.viewer = true, .remove = true, .cancel = true}},
      {"two rows clicked", M::Local, true, Click, {0, 3, 2, true}, {.remove = true}},
      {"Client: a row of view 1", M::Client, true, Click, {1, 3, 1, true}, {.viewer = true}},
      {"Server user: a row of view 1", M::Server, false, Click, {1, 3, 1, true}, {.viewer = true}},
      {"Local: a row of view 1", M::Local, true, Click, {1, 3, 1, true}, {.viewer = true, .remove = true}},
      {"double click", M::Local, true, Double, {0, 3, 0, true}, none},
      {"Shift+arrow, one row, view 1", M::Local, true, ShiftArrow, {1, 3, 1, true}, {.viewer = true}},
      {"Shift+arrow, three rows", M::Local, true, ShiftArrow, {0, 3, 3, true}, none},
      {"Shift+arrow, one row, view 0",
       M::Local,
       true,
       ShiftArrow,
       {0, 3, 1, true},
       {.viewer = true, .retry = true, .cancel = true}},
      {"update, empty list", M::Local, true, Update, {0, 0, 0, false}, none},
      {"update, Server user, view 2", M::Server, false, Update, {2, 3, 2, true}, {.remove = true, .popupRemove = true}},
      {"update, Client, view 1", M::Client, true, Update, {1, 3, 1, true}, {.viewer = true}},
      {"right press, no current row", M::Local, true, Right, {0, 3, 0, false}, none},
      {"right press on one row, view 0",
       M::Local,
       true,
       Right,
       {0, 3, 1, true},
       {.popupViewer = true, .popupRemove = true, .popupCancel = true}},
      {"right press on one row, view 1",
       M::Client,
       true,
       Right,
       {1, 3, 1, true},
       {.popupViewer = true, .popupCancel = true, .popupRetryShown = false, .popupCancelShown = false}},
  };
  for (const Case& c : cases) {
    CommandStates states(c.mode, c.admin);
    switch (c.event) {
      case Show: states.viewShown(c.list); break;
      case Click: states.clicked(c.list); break;
      case Double: states.doubleClicked(); break;
      case ShiftArrow: states.shiftArrowReleased(c.list); break;
      case Right: EXPECT_TRUE(states.rightPressed(c.list)) << c.what; break;
      case Update: states.update(c.list); break;
    }
    EXPECT_EQ(states.state(), c.expected) << c.what;
  }
  // The pop-up's retry follows the menu's: off without a current row, on
  // again with the menu's once a row is current.
  CommandStates states(M::Local, true);
  states.viewShown({0, 3, 0, false});
  states.rightPressed({0, 3, 0, false});
  EXPECT_FALSE(states.state().popupRetry);
  states.rightPressed({0, 3, 1, true});
  EXPECT_TRUE(states.state().popupRetry);
  EXPECT_FALSE(states.rightPressed({0, 0, 0, false}));  // an empty list opens none
}

class LogbookWindowTest : public JournalTest {
 protected:
  void SetUp() override {
    JournalTest::SetUp();
    testkit::qtApp();
    setFaxValue("Connected Form", "Local");
    addSend({.entryTime = "26/12/01 09:00:00", .status = 16, .name = "Ann"});
    addSend({.entryTime = "26/12/02 09:00:00", .status = 1, .name = "Bob"});
    addSend({.entryTime = "26/12/03 09:00:00", .status = 2, .name = "Cy"});
    addReceive({.entryTime = "26/12/01 10:00:00"});
  }
  MainWindow& open(const std::string& commandLine = "") {
    EXPECT_TRUE(start(commandLine));
    w = std::make_unique<MainWindow>(s, labels);
    EXPECT_TRUE(w->load());
    w->show();
    QApplication::processEvents();
    return *w;
  }
  int rows(int view) { return w->list(view)->topLevelItemCount(); }
  bool enabled(int command) {
    plat::ui::CommandUi ui(command, plat::ui::CommandUi::Place::Query);
    w->commands().update(ui);
    return ui.enabled().value_or(false);
  }
  void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  std::unique_ptr<MainWindow> w;
};

TEST_F(LogbookWindowTest, ViewsSwitchByMenuWithoutARefreshAndByButtonWithOne) {
  MainWindow& win = open();
  EXPECT_EQ(win.currentView(), kSendView);  // Local starts on the send journal
  EXPECT_EQ(win.windowTitle().toStdString(), labels.get("Form"));
  EXPECT_EQ(win.titleText().toStdString(), labels.get("TextSosin"));
  EXPECT_EQ(win.countText().toStdString(), labels.get("Message16") + "3");
  EXPECT_EQ(win.list(kSendView)->columnCount(), 7);
  EXPECT_EQ(win.list(kOwnView)->columnCount(), 8);
  EXPECT_FALSE(enabled(MainWindow::IdOwnView));  // Local offers no own-PC view
  EXPECT_FALSE(enabled(MainWindow::IdToolOwn));
  EXPECT_FALSE(win.menu(1)->menuAction()->isEnabled());
  EXPECT_FALSE(win.refreshTimer().isActive());  // no "Update Timer"

  addSend({.entryTime = "26/12/04 09:00:00", .name = "Dee"});
  FrameDriver d(win);
  d.chooseMenuCommand(MainWindow::IdReceiveView);
  EXPECT_EQ(win.currentView(), kReceiveView);
  EXPECT_EQ(win.journalKind(), 3);
  EXPECT_TRUE(win.list(kReceiveView)->isVisible());
  EXPECT_FALSE(win.list(kSendView)->isVisible());
  EXPECT_EQ(win.titleText().toStdString(), labels.get("TextJusin"));
  EXPECT_FALSE(enabled(MainWindow::IdRetry));
  d.chooseMenuCommand(MainWindow::IdSendView);
  EXPECT_EQ(rows(kSendView), 3);  // no refresh by the menu
  d.clickButton(MainWindow::IdToolSend);
  EXPECT_EQ(rows(kSendView), 4);  // the button refreshes
  addSend({.entryTime = "26/12/05 09:00:00", .name = "Eve"});
  d.press(plat::ui::vk::F1 + 4);
  EXPECT_EQ(rows(kSendView), 5);
  // Help from the help button, then a refresh.
  d.clickButton(MainWindow::IdToolHelp);
  ASSERT_FALSE(plat::ui::helpCalls().empty());
  EXPECT_EQ(plat::ui::helpCalls().back().file, plat::path::join(plat::path::join(folder, "Help"), "LogManager.hlp"));
  EXPECT_EQ(plat::ui::helpCalls().back().command, 11u);
}

TEST_F(LogbookWindowTest, ServerStartsOnItsOwnViewAndReceiveFirstWithR) {
  setFaxValue("Connected Form", "Server");
  setFaxValue("Update Timer", "#60");
  MainWindow& win = open("-r");
  EXPECT_EQ(win.currentView(), kReceiveView);
  EXPECT_EQ(win.list(kSendView)->columnCount(), 8);
  EXPECT_FALSE(enabled(MainWindow::IdSendView));
  EXPECT_FALSE(enabled(MainWindow::IdToolSend));
  EXPECT_TRUE(enabled(MainWindow::IdOwnView));
  EXPECT_TRUE(win.refreshTimer().isActive());
  EXPECT_EQ(win.refreshTimer().interval(), 60000);
  w.reset();
  MainWindow& user = open();
  EXPECT_EQ(user.currentView(), kOwnView);
  EXPECT_EQ(user.journalKind(), 2);
}

TEST_F(LogbookWindowTest, ClicksKeysAndThePopupSetTheRowCommands) {
  MainWindow& win = open();
  ControlDriver list(&win, MainWindow::kListId + kSendView);
  list.clickItem(1);
  settle();
  EXPECT_TRUE(enabled(MainWindow::IdViewer));
  EXPECT_TRUE(enabled(MainWindow::IdToolViewer));
  EXPECT_TRUE(enabled(MainWindow::IdDelete));
  EXPECT_TRUE(enabled(MainWindow::IdCancel));
  list.doubleClickItem(0);
  settle();
  EXPECT_TRUE(win.list(kSendView)->selectedItems().isEmpty());
  for (int id : {MainWindow::IdViewer, MainWindow::IdToolViewer, MainWindow::IdDelete, MainWindow::IdRetry,
                 MainWindow::IdCancel})
    EXPECT_FALSE(enabled(id)) << id;

  // Shift+Down in the receive view: the viewer on, retry and cancel off.
  FrameDriver d(win);
  d.chooseMenuCommand(MainWindow::IdReceiveView);
  addReceive({.entryTime = "26/12/02 10:00:00"});
  d.chooseMenuCommand(MainWindow::IdRefresh);
  ControlDriver receive(&win, MainWindow::kListId + kReceiveView);
  receive.clickItem(0);
  win.list(kReceiveView)->setFocus();
  QTest::keyClick(win.list(kReceiveView), Qt::Key_Down, Qt::ShiftModifier);
  settle();
  EXPECT_EQ(win.list(kReceiveView)->selectedItems().size(), 2);
  EXPECT_FALSE(enabled(MainWindow::IdViewer));
  QTest::keyClick(win.list(kReceiveView), Qt::Key_Up, Qt::ShiftModifier);
  settle();
  EXPECT_TRUE(enabled(MainWindow::IdViewer));
  EXPECT_FALSE(enabled(MainWindow::IdRetry));
  EXPECT_FALSE(enabled(MainWindow::IdCancel));

  // The pop-up of the receive view has no retry and no cancel.
  QStringList items;
  QTimer::singleShot(50, [&] {
    if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* a : popup->actions())
        if (!a->isSeparator()) items << a->text() + (a->isEnabled() ? "+" : "-");
      popup->close();
    }
  });
  QWidget* viewport = win.list(kReceiveView)->viewport();
  QTest::mousePress(viewport, Qt::RightButton, {},
                    win.list(kReceiveView)->visualItemRect(win.list(kReceiveView)->topLevelItem(0)).center());
  (void)QTest::qWaitFor([&] { return !items.isEmpty(); }, 5000);
  EXPECT_EQ(items, (QStringList{QString::fromStdString(labels.get("MenuLogManagePopPageViewer")) + "+",
                                QString::fromStdString(labels.get("MenuLogManagePopDelete")) + "+"}));

  // An empty list opens no pop-up.
  execute("RcvLogbook.mdb", "DELETE FROM T_InLog");
  d.chooseMenuCommand(MainWindow::IdRefresh);
  EXPECT_EQ(win.countText().toStdString(), labels.get("Message14"));
  QTest::mousePress(viewport, Qt::RightButton, {}, QPoint(10, 10));
  QTest::qWait(50);  // what is checked is that no pop-up opens meanwhile
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(LogbookWindowTest, AColumnClickSortsAndMarksTheCaption) {
  MainWindow& win = open();
  QTreeWidget* list = win.list(kSendView);
  const QString asc = QString::fromStdString(labels.get("SortASC"));
  ControlDriver(&win, MainWindow::kListId + kSendView).clickColumn(2);  // time
  EXPECT_EQ(ControlDriver(&win, MainWindow::kListId + kSendView).itemText(0, 5), "Ann");
  EXPECT_TRUE(list->headerItem()->text(2).endsWith(asc));
  ControlDriver(&win, MainWindow::kListId + kSendView).clickColumn(5);  // name
  EXPECT_EQ(list->headerItem()->text(2).toStdString(), labels.get("ColumnHeaders4"));
  EXPECT_TRUE(list->headerItem()->text(5).endsWith(asc));
}

TEST_F(LogbookWindowTest, LayoutFollowsTheSizeAndThePlacementIsKeptPerUser) {
  // Without saved values: the corner and the size of the label file, as
  // far as the screen has room.
  MainWindow& win = open();
  EXPECT_EQ(win.pos(), QPoint(0, 0));
  const int screenWidth = win.toTwips(QGuiApplication::primaryScreen()->availableGeometry().width());
  EXPECT_EQ(win.toTwips(win.frameGeometry().width()), std::min(labels.number("FormWidth", 0), screenWidth));
  EXPECT_FALSE(userSetting(MainWindow::kProgramTitle, "Settings", "MainWidth"));  // not yet activated

  QApplication::setActiveWindow(&win);
  win.activateWindow();
  (void)QTest::qWaitForWindowActive(&win, 2000);
  win.resize(20, 400);  // narrower than the minimum
  settle();
  EXPECT_GE(win.toTwips(win.frameGeometry().width()), kMinimumWidth - 15);
  const QTreeWidget* list = win.list(kSendView);
  EXPECT_NEAR(win.toTwips(list->x()), 775, 15);
  win.resize(win.toPixels(9000), win.toPixels(6000));
  settle();
  EXPECT_EQ(userSetting(MainWindow::kProgramTitle, "Settings", "MainWidth"),
            std::to_string(win.toTwips(win.frameGeometry().width())));
  EXPECT_EQ(userSetting(MainWindow::kProgramTitle, "Settings", "PreviewWState"), "0");
  const auto width = userSetting(MainWindow::kProgramTitle, "Settings", "MainWidth");
  win.showMaximized();
  settle();
  EXPECT_EQ(userSetting(MainWindow::kProgramTitle, "Settings", "PreviewWState"), "2");
  EXPECT_EQ(userSetting(MainWindow::kProgramTitle, "Settings", "MainWidth"), width);

  // The next window opens where the last was left.
  w.reset();
  saveUserSetting(MainWindow::kProgramTitle, "Settings", "MainLeft", "1500");
  MainWindow& again = open();
  EXPECT_NEAR(again.toTwips(again.pos().x()), 1500, 15);
  EXPECT_NEAR(again.toTwips(again.frameGeometry().width()), std::stoi(width.value_or("0")), 15);
}

TEST_F(LogbookWindowTest, TheTimerRefreshesWhileAnotherProcessEntersJobs) {
  setFaxValue("Update Timer", "#1");
  MainWindow& win = open();
  plat::process::Process client;
  ASSERT_EQ(plat::process::Process::start({plat::path::join(buildProgramFolder(), "LedgerClient"), "enter",
                                           outFolder + "/", "40", rootPath("client.txt")},
                                          {}, client),
            plat::ipc::Result::Ok);
  // Only the timer refreshes: the window pumps its events meanwhile.
  (void)QTest::qWaitFor([&] { return rows(kSendView) >= 43; }, 60000);
  EXPECT_EQ(rows(kSendView), 43);
  ASSERT_TRUE(client.wait(30000).signalled());
  EXPECT_EQ(client.exitCode(), 0u);
  EXPECT_EQ(win.countText().toStdString(), labels.get("Message16") + "43");
}

// The timer's refresh keeps the rows the user chose, found by their record
// id when a new row pushes them down, so the row commands still act on them.
TEST_F(LogbookWindowTest, TheTimerRefreshKeepsTheChosenRowsByTheirRecordId) {
  setFaxValue("Update Timer", "#1");
  MainWindow& win = open();
  ControlDriver(&win, MainWindow::kListId + kSendView).clickItem(1);  // Bob
  settle();
  ASSERT_TRUE(enabled(MainWindow::IdCancel));
  addSend({.entryTime = "26/12/09 09:00:00", .status = 1, .name = "Dan"});  // the newest: on top
  (void)QTest::qWaitFor([&] { return rows(kSendView) >= 4; }, 30000);
  ASSERT_EQ(rows(kSendView), 4);
  const QList<QTreeWidgetItem*> chosen = win.list(kSendView)->selectedItems();
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0]->text(5).toStdString(), "Bob");
  EXPECT_EQ(win.list(kSendView)->currentItem(), chosen[0]);
  EXPECT_TRUE(enabled(MainWindow::IdCancel));
  EXPECT_TRUE(enabled(MainWindow::IdDelete));
  // Runs of chosen rows with gaps between them, up to the last row, come
  // back as they were.
  QTreeWidget* list = win.list(kSendView);
  const auto names = [&] {
    std::set<std::string> out;
    for (const QTreeWidgetItem* item : list->selectedItems()) out.insert(item->text(5).toStdString());
    return out;
  };
  list->clearSelection();
  for (int i : {0, 1, 3}) list->topLevelItem(i)->setSelected(true);
  const std::set<std::string> before = names();
  ASSERT_EQ(before.size(), 3u);
  addSend({.entryTime = "26/12/10 09:00:00", .status = 16, .name = "Eve"});
  ASSERT_TRUE(win.refreshJournal());
  ASSERT_EQ(rows(kSendView), 5);
  EXPECT_EQ(names(), before);
  EXPECT_FALSE(list->topLevelItem(0)->isSelected());  // Eve, the new row
  // A row deleted by another program leaves nothing chosen.
  list->clearSelection();
  ControlDriver(&win, MainWindow::kListId + kSendView).clickItem(3);
  settle();
  ASSERT_EQ(names(), std::set<std::string>{"Bob"});
  execute("SndLogbook.mdb", "UPDATE T_OutLog SET DelFlag = 1 WHERE CSName = 'Bob'");
  (void)QTest::qWaitFor([&] { return rows(kSendView) <= 4; }, 30000);
  EXPECT_TRUE(win.list(kSendView)->selectedItems().isEmpty());
  EXPECT_FALSE(enabled(MainWindow::IdDelete));
}

// A history above the queue's ids: each refresh leaves the list as a new
// window shows it, remakes only the rows that changed (an old row's item
// is the same item, also through a sort), and keeps the chosen rows and the current row by
// their record id, also when rows between them go; a list scrolled into
// its history keeps its first row shown (or, when that row goes, the
// first row after it that stays), a list at its top stays there; a
// sort shows the first row, and a refresh keeps the sort with the same
// choice.
TEST_F(LogbookWindowTest, ARefreshRemakesOnlyTheChangedRowsAndKeepsTheChoice) {
  execute("SndLogbook.mdb",
          "INSERT INTO T_OutLog (RecId, JobId, Status, ErrCode, DRVName, DRVType, PortId, JobFile, Pages, EntryTime, "
          "EndTime, BcId, APName, OFName, ComName, CSName, CSNumber, CSSubAdr, CSPass, CSRemote, DelFlag) WITH "
          "RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 1199) SELECT i, 0, 16, 0, "
          "'FaxDriver', 0, 2, printf('SND%05d.rqt', i), 1, printf('26/11/%02d %02d:00:00', 1 + (i - 1000) / 24, "
          "(i - 1000) % 24), '', 0, '', 'Doc', 'DESK1', 'Old ' || i, '0123', '', '', '', 0 FROM n");
  MainWindow& win = open();
  QTreeWidget* list = win.list(kSendView);
  ASSERT_EQ(rows(kSendView), 203);
  const auto texts = [](QTreeWidget* l) {
    std::vector<std::string> out;
    for (int i = 0; i < l->topLevelItemCount(); ++i) {
      std::string line;
      for (int c = 0; c < l->columnCount(); ++c) line += l->topLevelItem(i)->text(c).toStdString() + "|";
      out.push_back(line);
    }
    return out;
  };
  const auto item = [&](const std::string& name) -> QTreeWidgetItem* {
    const QList<QTreeWidgetItem*> found = list->findItems(QString::fromStdString(name), Qt::MatchExactly, 5);
    return found.size() == 1 ? found[0] : nullptr;
  };
  const auto chosen = [&] {
    std::set<std::string> out;
    for (const QTreeWidgetItem* i : list->selectedItems()) out.insert(i->text(5).toStdString());
    return out;
  };
  for (const char* name : {"Bob", "Old 1150", "Old 1149", "Old 1100"}) item(name)->setSelected(true);
  list->setCurrentItem(item("Old 1100"), 0, QItemSelectionModel::NoUpdate);
  QTreeWidgetItem* oldest = item("Old 1000");
  struct Step {
    const char* what;
    std::function<void()> change;
    std::set<std::string> chosen;
    // The row scrolled to the top before the change (else the list is
    // scrolled to its end), and the row shown first after the refresh
    // (else the one shown first before).
    const char* top = nullptr;
    const char* shownAfter = nullptr;
  };
  const Step steps[] = {
      {"a new row on top",
       [&] { addSend({.entryTime = "26/12/09 09:00:00", .status = 1, .name = "Dan"}); },
       {"Bob", "Old 1150", "Old 1149", "Old 1100"}},
      {"a chosen and another archived row deleted",
       [&] { execute("SndLogbook.mdb", "DELETE FROM T_OutLog WHERE CSName IN ('Old 1149', 'Old 1120')"); },
       {"Bob", "Old 1150", "Old 1100"}},
      {"a chosen queue row ended",
       [&] { execute("SndLogbook.mdb", "UPDATE T_OutLog SET Status = 16 WHERE CSName = 'Bob'"); },
       {"Bob", "Old 1150", "Old 1100"}},
      {"the row shown first and the one after it deleted",
       [&] { execute("SndLogbook.mdb", "DELETE FROM T_OutLog WHERE CSName IN ('Old 1050', 'Old 1049')"); },
       {"Bob", "Old 1150", "Old 1100"},
       "Old 1050",
       "Old 1048"},
      {"sorted by the name", [&] { emit list->header()->sectionClicked(5); }, {"Bob", "Old 1150", "Old 1100"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.top != nullptr) {
      list->scrollToItem(item(step.top), QAbstractItemView::PositionAtTop);
      ASSERT_EQ(list->itemAt(0, 0)->text(5).toStdString(), step.top);
    } else {
      list->scrollToBottom();
    }
    const std::string shown = step.shownAfter != nullptr ? step.shownAfter : list->itemAt(0, 0)->text(5).toStdString();
    step.change();
    ASSERT_TRUE(win.refreshJournal());
    const bool sorted = std::string(step.what) == "sorted by the name";
    if (sorted) {
      EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    } else {
      EXPECT_GT(list->verticalScrollBar()->value(), 0);
      ASSERT_NE(list->itemAt(0, 0), nullptr);
      EXPECT_EQ(list->itemAt(0, 0)->text(5).toStdString(), shown);
    }
    MainWindow anew(s, labels);
    ASSERT_TRUE(anew.load());
    // A sort outlives the refresh: the window anew is sorted alike.
    if (sorted) emit anew.list(kSendView)->header()->sectionClicked(5);
    EXPECT_EQ(texts(list), texts(anew.list(kSendView)));
    EXPECT_EQ(chosen(), step.chosen);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(5).toStdString(), "Old 1100");
    EXPECT_EQ(item("Old 1000"), oldest);
  }
  // At its top, the list stays at its top when a row comes.
  list->scrollToTop();
  addSend({.entryTime = "26/12/10 09:00:00", .status = 1, .name = "Abe"});
  ASSERT_TRUE(win.refreshJournal());
  EXPECT_EQ(list->verticalScrollBar()->value(), 0);
  EXPECT_EQ(list->itemAt(0, 0)->text(5), "Abe");
}

TEST_F(LogbookWindowTest, TheImageViewerStartsWithThePageImageAsItsArgument) {
  // A folder name with a blank and a quote: no shell sees it.
  outFolder = rootPath("out it's");
  ASSERT_TRUE(plat::path::ensureFolder(outFolder));
  setMfpValue("Out Data Path", outFolder);
  const int32_t id = addSend();
  MainWindow& win = open();
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok);
  setDedid("Viewer_subkey", kViewerKey);
  plat::registry::Key k;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, kViewerKey, k), plat::registry::Result::Ok);
  k.setString("Viewer", rootPath("no viewer"));
  ControlDriver(&win, MainWindow::kListId + kSendView).clickItem(0);
  settle();
  FrameDriver(win).chooseMenuCommand(MainWindow::IdViewer);
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, labels.get("Message15"));
  // "touch" as the viewer makes the file its argument names.
  k.setString("Viewer", "/usr/bin/touch");
  ControlDriver(&win, MainWindow::kListId + kSendView).clickItem(0);
  settle();
  FrameDriver(win).chooseMenuCommand(MainWindow::IdViewer);
  const std::string image = plat::path::join(outFolder, "SND0000" + std::to_string(id) + ".tif");
  (void)QTest::qWaitFor([&] { return plat::path::exists(image); }, 10000);
  EXPECT_TRUE(plat::path::exists(image));
}

TEST_F(LogbookWindowTest, ADatabaseErrorIsReportedAndTheWindowKeepsItsRows) {
  MainWindow& win = open();
  const std::string path = s.sendLogPath;
  for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(path + end);
  ASSERT_TRUE(testkit::writeFile(path, std::string(4096, 'x')));
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok);
  FrameDriver(win).chooseMenuCommand(MainWindow::IdRefresh);
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text.substr(0, labels.get("DatabaseError").size()), labels.get("DatabaseError"));
  EXPECT_EQ(rows(kSendView), 3);
  EXPECT_TRUE(win.isVisible());
}

// A sort by the database can be the first read to meet a damaged page:
// the list shows the rows that could be read and the box says the journal
// is damaged, once.
TEST_F(LogbookWindowTest, ASortThatFirstMeetsDamageTellsIt) {
  addFinishedRows(3000, "i % 7");
  MainWindow& win = open();
  ASSERT_EQ(rows(kSendView), 3000);
  ASSERT_GE(damageLeafHolding(1500).at, 0);
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok).messageBox(plat::ui::id::Ok);
  ControlDriver(&win, MainWindow::kListId + kSendView).clickColumn(3);  // pages
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, labels.get("DatabaseDamaged") + "\n" + s.sendLogPath);
  EXPECT_GT(rows(kSendView), 2900);
  EXPECT_LT(rows(kSendView), 3000);
  ControlDriver(&win, MainWindow::kListId + kSendView).clickColumn(3);
  EXPECT_EQ(script.asked().size(), 1u);
}

// Damage met by the first load is told once, over the window: not while
// the window is still hidden, where the box would stand alone.
TEST_F(LogbookWindowTest, DamageAtTheStartIsToldOverTheShownWindow) {
  addFinishedRows(3000, "i % 7");
  ASSERT_TRUE(start());
  ASSERT_GE(damageLeafHolding(1500).at, 0);
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok);
  w = std::make_unique<MainWindow>(s, labels);
  ASSERT_TRUE(w->load());
  // A loop turn between the load and the show asks nothing either.
  settle();
  EXPECT_TRUE(script.asked().empty()) << "asked before the window shows";
  w->show();
  settle();
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, labels.get("DatabaseDamaged") + "\n" + s.sendLogPath);
  EXPECT_EQ(script.asked()[0].owner, w.get());
  EXPECT_GT(rows(kSendView), 2900);
  FrameDriver(*w).chooseMenuCommand(MainWindow::IdRefresh);
  EXPECT_EQ(script.asked().size(), 1u) << "told once";
}

// What the window does at its start with a journal that holds no rows or
// is no journal: it opens and says the view is empty, offers to delete a
// journal without its table, or says in words, naming the file, that it
// could not read it and does not open.
TEST_F(LogbookWindowTest, AJournalWithoutRowsOpensAndOneThatIsNoJournalIsNamed) {
  ASSERT_TRUE(start());
  struct Case {
    const char* what;
    bool send;
    std::string content;  // the file's bytes; "rows" for a journal emptied of its rows
    bool opens;
    std::string box;  // the start of the box's text
  };
  const std::string text = "This is a note, not a journal.\n";
  const std::string recovery = "ログテーブルが不正です。\r\nログを表示できません。ファイルを削除します。";
  const Case cases[] = {
      {"a send journal without rows", true, "rows", true, ""},
      {"a send journal that is a text", true, text, false, labels.get("DatabaseErrorAtStart") + "\n" + s.sendLogPath},
      {"a receive journal that is a text", false, text, false,
       labels.get("DatabaseErrorAtStart") + "\n" + s.recvLogPath},
      {"a send journal of no bytes", true, "", false, recovery},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.send ? s.sendLogPath : s.recvLogPath;
    const std::string kept = rootPath("kept.mdb");
    std::filesystem::copy_file(path, kept, std::filesystem::copy_options::overwrite_existing);
    if (c.content == "rows") {
      execute("SndLogbook.mdb", "DELETE FROM T_OutLog");
    } else {
      for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(path + end);
      ASSERT_TRUE(testkit::writeFile(path, c.content));
    }
    plat::ui::script::Script script;
    script.messageBox(plat::ui::id::Cancel);
    MainWindow win(s, labels);
    EXPECT_EQ(win.load(), c.opens);
    if (c.box.empty()) {
      EXPECT_TRUE(script.asked().empty());
      EXPECT_EQ(win.countText().toStdString(), labels.get("Message13"));
      EXPECT_EQ(win.list(kSendView)->topLevelItemCount(), 0);
    } else {
      ASSERT_EQ(script.asked().size(), 1u);
      EXPECT_EQ(script.asked()[0].text.substr(0, c.box.size()), c.box);
      EXPECT_TRUE(std::filesystem::exists(path));  // kept: the box was cancelled, or nothing was asked
    }
    std::filesystem::rename(kept, path);
  }
}

TEST_F(LogbookWindowTest, ADatabaseErrorShowsOneBoxHoweverLongItStaysOpen) {
  setFaxValue("Update Timer", "#1");
  MainWindow& win = open();
  ASSERT_TRUE(win.refreshTimer().isActive());
  const std::string path = s.sendLogPath;
  for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(path + end);
  ASSERT_TRUE(testkit::writeFile(path, std::string(4096, 'x')));
  // The box stays open for three ticks of the refresh timer.
  plat::ui::script::Script script;
  script.show();
  bool timerStopped = false;
  QTimer::singleShot(3500, [&] {
    timerStopped = !win.refreshTimer().isActive();
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  FrameDriver(win).chooseMenuCommand(MainWindow::IdRefresh);
  EXPECT_EQ(script.asked().size(), 1u);
  EXPECT_TRUE(timerStopped);
  EXPECT_TRUE(win.refreshTimer().isActive());
  EXPECT_EQ(rows(kSendView), 3);
}

TEST_F(LogbookWindowTest, AFailedFaxStandsOutAndItsResultIsReadInFull) {
  addSend({.entryTime = "26/12/04 09:00:00", .status = 16, .errCode = -1, .name = "Dee"});
  MainWindow& win = open();
  QTreeWidget* list = win.list(kSendView);
  ASSERT_EQ(rows(kSendView), 4);
  const QTreeWidgetItem* failed = list->topLevelItem(0);  // the newest
  const QTreeWidgetItem* finished = list->topLevelItem(3);
  EXPECT_EQ(failed->text(0).toStdString(), labels.get("Status16Failed"));
  EXPECT_FALSE(failed->icon(0).isNull());
  EXPECT_NE(failed->foreground(1).color(), finished->foreground(1).color());
  EXPECT_TRUE(finished->icon(0).isNull());
  // The longest result, the device's failure, is not cut.
  const int needed = QFontMetrics(list->font()).horizontalAdvance(failed->text(1));
  EXPECT_GE(list->columnWidth(1), needed) << failed->text(1).toStdString();
  settle();
  QDir().mkpath("artefacts");
  EXPECT_TRUE(plat::ui::renderWidget(win).save("artefacts/logbook_failed_row.png"));
}

// A job waiting for its next try has the longest result of all: it is cut
// in its cell, read whole in the cell's tip, and the time of entry after it
// stays on the list; a wider window gives it more room.
TEST_F(LogbookWindowTest, AWaitingResultLeavesTheNextColumnOnTheList) {
  const int32_t id = addSend({.entryTime = "26/12/04 09:00:00", .status = 1, .name = "Busy line"});
  execute("SndLogbook.mdb", "UPDATE T_OutLog SET TryCount = 1, TryCode = 128, NextTry = 99999999999 WHERE RecId = ?",
          {id});
  MainWindow& win = open();
  settle();
  QTreeWidget* list = win.list(kSendView);
  const QTreeWidgetItem* waiting = list->topLevelItem(0);
  ASSERT_EQ(waiting->text(0).toStdString(), labels.get("Status1Retry"));
  EXPECT_EQ(waiting->toolTip(1), waiting->text(1));
  const QHeaderView* header = list->header();
  auto nextEnd = [&] { return header->sectionViewportPosition(2) + header->sectionSize(2); };
  const int textWidth = QFontMetrics(list->font()).horizontalAdvance(waiting->text(1));
  const int opened = win.width();
  ASSERT_LT(list->columnWidth(1), textWidth);
  // Wider, the text has room to show whole; narrower again, it is cut again.
  for (const int width : {opened + textWidth, opened}) {
    win.resize(width, win.height());
    settle();
    SCOPED_TRACE(width);
    EXPECT_LE(nextEnd(), list->viewport()->width());
    EXPECT_EQ(list->columnWidth(1) >= textWidth, width > opened);
  }
}

// At 800x600 the keyboard alone reads the waiting job's whole result, its
// tries and next-try time included: the status bar shows the current row's
// result.  A larger list font measures the results again.
TEST_F(LogbookWindowTest, AWaitingJobsNextTryIsReadByKeyboardOnASmallScreen) {
  const int32_t id = addSend({.entryTime = "26/12/04 09:00:00", .status = 1, .name = "Busy line"});
  execute("SndLogbook.mdb", "UPDATE T_OutLog SET TryCount = 1, TryCode = 128, NextTry = 99999999999 WHERE RecId = ?",
          {id});
  MainWindow& win = open();
  win.resize(800, 600);
  settle();
  QTreeWidget* list = win.list(kSendView);
  const QString waiting = list->topLevelItem(0)->text(1);
  ASSERT_NE(waiting.indexOf("next try at "), -1) << waiting.toStdString();
  ASSERT_LT(list->columnWidth(1), QFontMetrics(list->font()).horizontalAdvance(waiting));
  list->setFocus();
  // Down to the oldest row and back up to the newest, the waiting one.
  const std::pair<Qt::Key, int> steps[] = {{Qt::Key_End, 3}, {Qt::Key_Home, 0}};
  for (const auto& [key, row] : steps) {
    QTest::keyClick(list, key);
    settle();
    SCOPED_TRACE(row);
    ASSERT_EQ(list->currentItem(), list->topLevelItem(row));
    EXPECT_EQ(win.statusPanes()->paneText(0), list->topLevelItem(row)->text(1).toStdString());
  }
  // A refresh keeps the current row's result in the bar.
  win.refreshJournal();
  settle();
  EXPECT_EQ(win.statusPanes()->paneText(0), waiting.toStdString());

  const int before = list->columnWidth(1);
  QFont bigger = list->font();
  bigger.setPointSizeF(bigger.pointSizeF() * 1.5);
  win.resize(2400, 600);  // room for every result in the larger font
  list->setFont(bigger);
  settle();
  EXPECT_GT(list->columnWidth(1), before);
  EXPECT_GE(list->columnWidth(1), QFontMetrics(bigger).horizontalAdvance(waiting));
}

// On a desktop without icon themes the buttons, which have no text, show
// the suite's own pictures: none stands blank.
TEST_F(LogbookWindowTest, WithoutIconThemesEveryButtonShowsAPicture) {
  const plat::ui::OwnPicturesOnly ownPictures;
  MainWindow& win = open();
  EXPECT_EQ(plat::ui::barButtonsWithoutPictures(win), std::vector<std::string>{});
}

TEST_F(LogbookWindowTest, ScreenshotOfTheJournalWindow) {
  MainWindow& win = open();
  ControlDriver(&win, MainWindow::kListId + kSendView).clickItem(1);
  settle();
  const QImage shot = plat::ui::renderWidget(win);
  ASSERT_FALSE(shot.isNull());
  QDir().mkpath("artefacts");
  EXPECT_TRUE(shot.save("artefacts/logbook_window.png"));
}

}  // namespace
}  // namespace logbook::testing
