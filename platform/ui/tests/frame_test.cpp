// The sample frame driven with real clicks and keys: one command path
// whatever the source, update handlers showing in menus, buttons and
// panes after one idle pass, prompts, accelerators, closing, placement
// and the splitter.
#include <gtest/gtest.h>
#include <plat/qt_message_pump.h>
#include <plat/ui/application.h>
#include <plat/ui/dialog.h>
#include <plat/ui/menu.h>
#include <plat/ui/message_box.h>
#include <plat/ui/modal_run.h>
#include <plat/ui/popup_menu.h>
#include <plat/ui/script.h>
#include <plat/ui/script_frame.h>
#include <plat/ui/testing.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>
#include <testkit/signalled_program.h>
#include <testkit/wait.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <csignal>

#include <thread>

#include "sample_frame.h"

namespace {

using plat::ui::By;
using plat::ui::script::FrameDriver;

// Gives each test a fresh, visible SampleFrame inside its own suite root. Failures reported by the
// script layer are collected during the test and checked once at the end.
class FrameTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    // The base is set up first and torn down last, so the frame's whole life falls inside the
    // suite root.
    SuiteRootTest::SetUp();
    testkit::qtApp();
    plat::ui::script::setFailureHandler([this](const std::string& what) { failures_.push_back(what); });
    frame_ = std::make_unique<SampleFrame>();
    frame_->resize(480, 320);
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
    // Lets the first idle pass apply the update handlers, so tests start from settled menus,
    // buttons and panes.
    idle();
  }
  void TearDown() override {
    FrameDriver(*frame_).closeMenus();
    // The frame goes while the failure handler is still in place, so anything reported during its
    // destruction is collected too.
    frame_.reset();
    // The handler holds this fixture's pointer, so it is removed before the fixture ends.
    plat::ui::script::setFailureHandler({});
    EXPECT_TRUE(failures_.empty()) << failures_.front();
    SuiteRootTest::TearDown();
  }
  // Lets the queue run dry, so that the idle pass that waits runs.
  static void idle() {
    // Several rounds, because handling one event may post another, and the idle pass comes only
    // after the queue is empty.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // Searches the menus of the bar from left to right and returns the first item with this command,
  // or null. The tests use the result directly, so they ask only for commands that are in a menu.
  QAction* menuItem(int command) const {
    for (int i = 0; i < plat::ui::menuBarCount(frame_->menuBar()); ++i) {
      if (QAction* a = plat::ui::findMenuItem(frame_->menu(i), command, By::Command)) return a;
    }
    return nullptr;
  }

  std::unique_ptr<SampleFrame> frame_;
  std::vector<std::string> failures_;
};

TEST_F(FrameTest, EverySourceOfACommandReachesTheOneHandler) {
  FrameDriver d(*frame_);
  d.chooseMenuCommand(SampleFrame::New);
  d.clickButton(SampleFrame::Open);
  d.chooseMenuCommand(SampleFrame::RecentFirst + 1);  // inside a sub-menu
  d.press('N', Qt::ControlModifier);                  // the accelerator
  idle();
  // The four sources appear in the order they were used; "new" stands twice, from the menu and
  // from its key.
  EXPECT_EQ(frame_->done, (std::vector<std::string>{"new", "open", "recent 111", "new"}));

  // Another thread (as another process would) posts WM_COMMAND to the frame's handle.
  plat::qt::MessagePump pump;
  const plat::message::HWND hwnd = frame_->windowHandle("SampleFrame");
  ASSERT_NE(hwnd, 0u);
  EXPECT_EQ(plat::message::findWindow("SampleFrame", "Sample"), hwnd);
  // join only makes sure that the message has been posted. It is handled later, when this thread
  // processes its events.
  std::thread([hwnd] { plat::message::postMessage(hwnd, plat::message::WM_COMMAND, SampleFrame::Open, 0); }).join();
  ASSERT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Four commands are already recorded, so the fifth entry is the posted one.
    return frame_->done.size() >= 5;
  }));
  EXPECT_EQ(frame_->done.back(), "open");
}

TEST_F(FrameTest, AStateTheProgramChangesShowsEverywhereAfterOneIdlePass) {
  // Undo is disabled at the start: its button, its menu item, its key.
  EXPECT_FALSE(frame_->tools()->isButtonEnabled(SampleFrame::Undo));
  EXPECT_FALSE(menuItem(SampleFrame::Undo)->isEnabled());
  FrameDriver d(*frame_);
  // The key is pressed while Undo is disabled, so nothing may be recorded.
  d.press('Z', Qt::ControlModifier);
  idle();
  EXPECT_TRUE(frame_->done.empty()) << "a disabled command does not run from its key";
  EXPECT_EQ(frame_->statusPanes()->paneText(0), "Ready");

  frame_->canUndo = true;  // the program's own state, with no event to tell
  // The passes are counted from here to show that updateCommands runs exactly one, and runs it
  // before returning.
  const uint64_t before = frame_->idlePasses();
  frame_->updateCommands();
  EXPECT_EQ(frame_->idlePasses(), before + 1);
  EXPECT_TRUE(frame_->tools()->isButtonEnabled(SampleFrame::Undo));
  EXPECT_TRUE(menuItem(SampleFrame::Undo)->isEnabled());
  EXPECT_EQ(menuItem(SampleFrame::Undo)->text().toStdString(), "&Undo Delete\tCtrl+Z");
  EXPECT_EQ(frame_->statusPanes()->paneText(0), "Changed");

  // After input the pass runs by itself; a check and radio marks follow their handlers.
  d.clickButton(SampleFrame::Undo);
  // No call to updateCommands this time: the click itself has to bring on the idle pass that
  // disables Undo again.
  idle();
  EXPECT_FALSE(frame_->tools()->isButtonEnabled(SampleFrame::Undo));
  EXPECT_EQ(frame_->statusPanes()->paneText(1), "1 done");
  EXPECT_TRUE(menuItem(SampleFrame::ToolBarShown)->isChecked());
  d.chooseMenuCommand(SampleFrame::ToolBarShown);
  d.chooseMenuCommand(SampleFrame::ZoomDouble);
  idle();
  EXPECT_FALSE(frame_->tools()->isVisible());
  EXPECT_FALSE(menuItem(SampleFrame::ToolBarShown)->isChecked());
  EXPECT_TRUE(menuItem(SampleFrame::ZoomDouble)->isChecked());
  EXPECT_FALSE(menuItem(SampleFrame::ZoomWhole)->isChecked());
  ASSERT_NE(menuItem(SampleFrame::ZoomDouble)->actionGroup(), nullptr) << "radio items show a dot";

  // With nothing happening, idle passes stop: the pass itself wakes none.
  const uint64_t settled = frame_->idlePasses();
  QTest::qWait(200);  // what is checked is that nothing runs over this stretch
  // Two passes are allowed for work that was already under way. A pass that woke the next one
  // would run up far more in 200 ms.
  EXPECT_LE(frame_->idlePasses(), settled + 2);
}

TEST_F(FrameTest, HeldCommandsNeitherRunNorUpdate) {
  frame_->canUndo = true;
  frame_->holdCommands(true);
  EXPECT_TRUE(frame_->commandsHeld());
  const uint64_t before = frame_->idlePasses();
  // Even a direct request runs no pass while commands are held, so the count stays the same.
  frame_->updateCommands();
  idle();
  EXPECT_EQ(frame_->idlePasses(), before);
  // canUndo is already true, so only the hold keeps the button disabled.
  EXPECT_FALSE(frame_->tools()->isButtonEnabled(SampleFrame::Undo)) << "the state stays as it stood";
  // command tells whether the command ran: false while held, true after the release below.
  EXPECT_FALSE(frame_->command(SampleFrame::New));
  EXPECT_TRUE(frame_->done.empty());
  frame_->holdCommands(false);
  // Releasing the hold is enough to bring on a pass; the test does not ask for one.
  idle();
  EXPECT_TRUE(frame_->tools()->isButtonEnabled(SampleFrame::Undo));
  EXPECT_TRUE(frame_->command(SampleFrame::New));
  EXPECT_EQ(frame_->done, std::vector<std::string>{"new"});
}

TEST_F(FrameTest, MenuSelectShowsThePromptUntilTheMenuCloses) {
  std::vector<int> selected;
  frame_->onMenuSelect([&](int id) { selected.push_back(id); });
  FrameDriver d(*frame_);
  d.hoverMenuCommand(SampleFrame::Open);
  EXPECT_EQ(frame_->statusPanes()->prompt(), "Opens a document");
  d.hoverMenuCommand(SampleFrame::New);  // an item without a prompt: the panes come back
  EXPECT_FALSE(frame_->statusPanes()->prompting());
  // The prompt is put up again so that closing the menus has something to take down.
  d.hoverMenuCommand(SampleFrame::Open);
  d.closeMenus();
  EXPECT_FALSE(frame_->statusPanes()->prompting());
  ASSERT_FALSE(selected.empty());
  // Closing the menus is reported as a last selection of 0, which is no command.
  EXPECT_EQ(selected.back(), 0);
  // Only the presence of Open is checked, since moving through a menu may report other selections
  // on the way.
  EXPECT_NE(std::find(selected.begin(), selected.end(), SampleFrame::Open), selected.end());
  EXPECT_EQ(frame_->statusPanes()->paneText(0), "Ready") << "the pane handlers fill the panes again";
}

TEST_F(FrameTest, ToolTipsComeFromTheMenuUnlessTheButtonHasItsOwn) {
  // New and Open take their tips from the menu text, while Undo keeps the one given to its button.
  EXPECT_EQ(frame_->tools()->buttonTip(SampleFrame::New), "New");
  EXPECT_EQ(frame_->tools()->buttonTip(SampleFrame::Open), "Open...");
  EXPECT_EQ(frame_->tools()->buttonTip(SampleFrame::Undo), "Undo the last change");
  // A new menu bar gives its texts: of the command's first item, a menu's
  // own items before its sub-menus', the first menu's before the next.
  frame_->setMenu({{.text = "&File",
                    .items = {{.text = "&Recent", .items = {{SampleFrame::Open, "Open &Recent"}}},
                              {SampleFrame::Open, "&Open File..."}}},
                   {.text = "&Edit", .items = {{SampleFrame::Open, "Open &Again"}}}});
  // The sub-menu is listed first, yet the File menu's own item wins. The tip drops the & that
  // marks the mnemonic.
  EXPECT_EQ(frame_->tools()->buttonTip(SampleFrame::Open), "Open File...");
  frame_->setMenu({{.text = "&File", .items = {{.text = "&Recent", .items = {{SampleFrame::Open, "Open &Recent"}}}}},
                   {.text = "&Edit", .items = {{SampleFrame::Open, "Open &Again"}}}});
  // With no item of its own for the command, the File menu's sub-menu is searched before the Edit
  // menu.
  EXPECT_EQ(frame_->tools()->buttonTip(SampleFrame::Open), "Open Recent");
}

// Bars dock on every side and float as tool windows, keeping whether they
// are shown; a menu the program built and keeps becomes the menu bar and
// its commands reach the frame and its update handlers.
TEST_F(FrameTest, BarsDockOnEverySideOrFloatAndAnInstalledMenuIsTheBar) {
  using Side = plat::ui::Frame::BarSide;
  plat::ui::ToolBar* bar = frame_->tools();
  EXPECT_EQ(frame_->commandBarSide(bar), Side::Top);
  // Top comes last, which puts the bar back where it began.
  for (const Side side : {Side::Left, Side::Right, Side::Bottom, Side::Top}) {
    frame_->placeCommandBar(bar, side);
    EXPECT_EQ(frame_->commandBarSide(bar), side);
    // A docked bar is a child of the frame; only a floating one is a window of its own.
    EXPECT_FALSE(bar->isWindow());
  }
  frame_->placeCommandBar(bar, Side::Floating, QPoint(300, 200));
  EXPECT_EQ(frame_->commandBarSide(bar), Side::Floating);
  EXPECT_TRUE(bar->isWindow());
  EXPECT_EQ(bar->pos(), QPoint(300, 200));
  // Hidden while floating, then docked: the move must not show the bar again.
  bar->hide();
  frame_->placeCommandBar(bar, Side::Left);
  EXPECT_EQ(frame_->commandBarSide(bar), Side::Left);
  EXPECT_TRUE(bar->isHidden());
  bar->show();

  QMenu top, file("&File");
  // The command number travels in the action's data, which is how a menu built by hand names its
  // command.
  file.addAction("&Open")->setData(int(SampleFrame::Open));
  top.addMenu(&file);
  frame_->installMenu(&top);
  // The installed menu is not itself an entry of the bar; its one sub-menu is, and as the same
  // object.
  ASSERT_EQ(plat::ui::menuBarCount(frame_->menuBar()), 1);
  EXPECT_EQ(frame_->menu(0), &file);
  frame_->done.clear();
  FrameDriver(*frame_).chooseMenuCommand(SampleFrame::Open);
  idle();
  EXPECT_EQ(frame_->done, std::vector<std::string>({"open"}));
  // Both menus are locals of this test, so the frame lets go of them before they are destroyed.
  frame_->installMenu(nullptr);
}

TEST_F(FrameTest, ClosingAsksTheProgramFirst) {
  // The sample frame now answers no when asked to close, and both the Exit command and a posted
  // WM_CLOSE have to respect that.
  frame_->refuseClose = true;
  FrameDriver(*frame_).chooseMenuCommand(SampleFrame::Exit);
  idle();
  EXPECT_TRUE(frame_->isVisible());
  const plat::message::HWND hwnd = frame_->windowHandle("SampleFrame");
  // Messages posted to the handle reach the frame through this pump, so it has to exist while they
  // are awaited.
  plat::qt::MessagePump pump;
  ASSERT_EQ(plat::message::postMessage(hwnd, plat::message::WM_CLOSE, 0, 0), plat::ipc::Result::Ok);
  QTest::qWait(50);  // time for the refused close to arrive; what is checked is that nothing closes
  EXPECT_TRUE(frame_->isVisible()) << "a close from another process asks too";
  frame_->refuseClose = false;
  ASSERT_EQ(plat::message::postMessage(hwnd, plat::message::WM_CLOSE, 0, 0), plat::ipc::Result::Ok);
  // Handles events until the frame is hidden, and fails after 5 seconds.
  QTRY_VERIFY_WITH_TIMEOUT(!frame_->isVisible(), 5000);
}

// A logout while a command's box or dialog stands open over the frame: the
// box or dialog is cancelled, the command goes on to its end, and only then
// does the frame's close run (a close under the command would let go of
// what the command still runs in) and the frame close.
TEST_F(FrameTest, ALogoutDuringACommandsQuestionClosesTheFrameOnceTheCommandHasReturned) {
  constexpr int kAsk = 40001;
  // Three ways for a command to wait on the user: a message box, the platform's Dialog with
  // DoModal, and a plain QDialog run through runModal. Each has its own path to being cancelled.
  enum class Asks { Box, OwnDialog, DialogOfItsOwnLoop };
  for (const Asks asks : {Asks::Box, Asks::OwnDialog, Asks::DialogOfItsOwnLoop}) {
    SCOPED_TRACE(int(asks));
    testkit::SignalledProgram signalled("FrameEndProbe", "probe");
    ASSERT_TRUE(signalled.started);
    plat::ui::Application& program = signalled.application;
    // Names the frame as the window that a logout has to close.
    program.markMainWindow(frame_.get());
    std::vector<std::string> order;
    // Returning true allows the close; the entry in order shows when it was asked for.
    frame_->onClose([&order] {
      order.push_back("close");
      return true;
    });
    plat::ui::script::Script script;
    frame_->onCommand(kAsk, [&] {
      if (asks == Asks::Box) {
        // The box has to be really on screen, because the timer below waits for a visible modal
        // widget.
        script.show();
        plat::ui::messageBox(frame_.get(), "Print all pages?", "Print", plat::ui::mb::YesNo);
      } else if (asks == Asks::OwnDialog) {
        plat::ui::Dialog d(frame_.get());
        d.setWindowTitle("Print");
        d.DoModal();
      } else {
        QDialog d(frame_.get());
        d.setWindowTitle("Print");
        plat::ui::runModal(d);
      }
      // Reached only after the box or dialog has returned and, for the two dialogs, has been
      // destroyed.
      order.push_back("command returned");
    });
    // The logout comes once the question is up; should it stay open, it
    // is ended and the case fails.
    QTimer logout;
    // The command blocks in a modal loop, so this timer, fired from that loop, checks every 10 ms
    // whether the question is up.
    logout.setInterval(10);
    QObject::connect(&logout, &QTimer::timeout, &logout, [&] {
      QWidget* asking = QApplication::activeModalWidget();
      if (!asking || asking == frame_.get() || !asking->isVisible()) return;
      // Stopped before the signal is raised, so that each round gets one logout only.
      logout.stop();
      ::raise(SIGTERM);
      // With the question as its context, the timer is dropped when that widget is destroyed. It
      // acts only on one still there after 20 seconds, and the extra entry then fails the
      // comparison of order.
      QTimer::singleShot(std::chrono::seconds(20), asking, [&order, asking] {
        order.push_back("left open");
        if (auto* d = qobject_cast<QDialog*>(asking)) d->done(QDialog::Rejected);
      });
    });
    logout.start();
    // The notice about the cancelled question goes to stderr, so capturing starts before the
    // command and ends after the close.
    testing::internal::CaptureStderr();
    frame_->command(kAsk);
    // The frame's close comes after the command has returned, so events are handled here until the
    // frame is hidden.
    EXPECT_TRUE(testkit::waitUntil([&] {
      QCoreApplication::processEvents();
      return !frame_->isVisible();
    }));
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(order, (std::vector<std::string>{"command returned", "close"}));
    EXPECT_NE(told.find("\"Print\" is cancelled"), std::string::npos) << told;
    // The program object ends with this round while the frame lives on, so the two are parted
    // first.
    program.markMainWindow(nullptr);
    // The next round needs a visible frame again to put its question over.
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  }
}

TEST_F(FrameTest, TheSplitterBorderDragsUnlessFixedAndShowsItsCursor) {
  plat::ui::Splitter& s = *frame_->splitter();
  const int before = s.paneSizes()[0];
  FrameDriver d(*frame_);
  // Handle 1 of a QSplitter lies between panes 0 and 1, so dragging it by 40 widens pane 0 by
  // about as much.
  d.dragSplitter(s, 1, 40);
  EXPECT_NEAR(s.paneSizes()[0], before + 40, 2);
  s.setBorderCursor(QCursor(Qt::SizeHorCursor));
  EXPECT_EQ(s.handle(1)->cursor().shape(), Qt::SizeHorCursor);
  s.setFixed(true);
  d.dragSplitter(s, 1, -60);
  // Were the border still movable, dragging by -60 would leave the pane near before - 20.
  EXPECT_NEAR(s.paneSizes()[0], before + 40, 2);
}

TEST_F(FrameTest, ThePointerDriverHoldsItsButtonsAcrossMovesAndGivesTheFocus) {
  // Takes the mouse events and writes each down as text, so the whole sequence can be compared at
  // once.
  struct Pad : QWidget {
    std::vector<std::string> seen;
    void record(const char* what, QMouseEvent* e) {
      // An entry holds the button that changed, the mask of those held, and four characters of x.
      // Left is 1 and right is 2, so pressing right while left is held gives "press 2 3"; a move
      // changes no button and gives 0. 10.5 prints as "10.500000" and is cut to "10.5".
      seen.push_back(std::string(what) + " " + std::to_string(int(e->button())) + " " +
                     std::to_string(int(e->buttons())) + " " + std::to_string(e->position().x()).substr(0, 4));
    }
    void mousePressEvent(QMouseEvent* e) override { record("press", e); }
    void mouseMoveEvent(QMouseEvent* e) override { record("move", e); }
    void mouseReleaseEvent(QMouseEvent* e) override { record("release", e); }
  };
  auto* pad = new Pad;
  // With this policy a press gives the widget the focus, which the last check relies on.
  pad->setFocusPolicy(Qt::ClickFocus);
  // Without tracking, Qt would not deliver the final move, made with no button held.
  pad->setMouseTracking(true);
  // The frame takes ownership of the pad and gives up its former central widget.
  frame_->setCentralWidget(pad);
  idle();
  FrameDriver d(*frame_);
  d.pointerPress(*pad, QPointF(10.5, 5)).pointerMove(*pad, QPointF(20, 5));
  d.pointerPress(*pad, QPointF(20, 5), Qt::RightButton).pointerRelease(*pad, QPointF(20, 5), Qt::RightButton);
  d.pointerMove(*pad, QPointF(30, 5)).pointerRelease(*pad, QPointF(30, 5)).pointerMove(*pad, QPointF(40, 5));
  EXPECT_EQ(pad->seen,
            (std::vector<std::string>{"press 1 1 10.5", "move 0 1 20.0", "press 2 3 20.0", "release 2 1 20.0",
                                      "move 0 1 30.0", "release 1 0 30.0", "move 0 0 40.0"}));
  EXPECT_EQ(frame_->focusWidget(), pad);
}

TEST_F(FrameTest, PopupMenusOfTheFrameAreUpdatedAndSendTheirCommand) {
  frame_->canUndo = false;
  // Queued first, since trackPopupMenu does not return until an item is chosen or the menu is
  // closed.
  QTimer::singleShot(0, [] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->actions()[0]->isEnabled()) << "Undo, grayed by its handler as the menu opened";
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(popup->actions()[1]).center());
  });
  // The frame's own trackPopupMenu returns the chosen command and also runs it, as the single
  // "delete" recorded below shows.
  EXPECT_EQ(frame_->trackPopupMenu({{SampleFrame::Undo, "&Undo"}, {SampleFrame::Delete, "&Delete"}}, QPoint(50, 50)),
            SampleFrame::Delete);
  EXPECT_EQ(frame_->done, (std::vector<std::string>{"delete"}));
}

TEST_F(FrameTest, APopUpOfADialogOfTheFrameKeepsItsOwnCommandStates) {
  // The frame handles none of these numbers; the dialog's menu is its own.
  QDialog dialog(frame_.get());
  QTimer::singleShot(0, [] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    // The frame has no handler for 4711, and being the dialog's parent must not make it grey the
    // item.
    EXPECT_TRUE(popup->actions()[0]->isEnabled());
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(popup->actions()[0]).center());
  });
  EXPECT_EQ(plat::ui::trackPopupMenu(&dialog, {{4711, "&Mine"}}, QPoint(50, 50)), 4711);
}

TEST_F(FrameTest, TheFilterTakesAnInputEventOnceOnItsWayToTheParents) {
  // Notes the type of every event given to the hook and passes it on to the base, so the frame
  // behaves as usual.
  struct Counting : plat::ui::Frame {
    std::vector<QEvent::Type> seen;
    bool PreTranslateMessage(QObject* target, QEvent* e) override {
      seen.push_back(e->type());
      return Frame::PreTranslateMessage(target, e);
    }
  } f;
  auto* child = new QWidget;  // ignores clicks: they go on to its parents
  auto* middle = new QWidget;
  child->setParent(middle);
  child->resize(50, 50);
  f.setCentralWidget(middle);
  f.resize(200, 200);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // Showing the window produced events of its own; only those of the click are to be counted.
  f.seen.clear();
  QTest::mousePress(child, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(child, Qt::LeftButton, {}, QPoint(5, 5));
  // Qt offers the ignored press to child, then to middle, then upwards. Counting each delivery
  // would give more than one.
  EXPECT_EQ(std::count(f.seen.begin(), f.seen.end(), QEvent::MouseButtonPress), 1);
  EXPECT_EQ(std::count(f.seen.begin(), f.seen.end(), QEvent::MouseButtonRelease), 1);
}

TEST_F(FrameTest, ScreenshotOfTheSampleFrame) {
  frame_->canUndo = true;
  frame_->updateCommands();
  const QImage shot = plat::ui::renderWidget(*frame_);
  ASSERT_FALSE(shot.isNull());
  // save does not create directories, and mkpath also succeeds when the directory is already
  // there.
  QDir().mkpath("artefacts");
  EXPECT_TRUE(shot.save("artefacts/sample_frame.png"));
}

TEST(FramePlacement, FittedOnTheScreens) {
  // Two screens side by side: the first covers x from 0 to 1023, and the second, taller one, x
  // from 1024 to 2303.
  const std::vector<QRect> two{{0, 0, 1024, 768}, {1024, 0, 1280, 1024}};
  struct Case {
    const char* what;
    QRect given;
    QRect expected;
  };
  // Moved windows end flush with a screen edge: 768 - 400 = 368 and 768 - 576 = 192 for the top,
  // 2304 - 600 = 1704 for the left. In the last case the top-left corner (900, 600) lies on the
  // first screen, so the window goes there, at 1024 - 600 = 424 and 368, although more of it was
  // over the second.
  const Case cases[] = {
      {"on a screen: kept", {100, 100, 600, 400}, {100, 100, 600, 400}},
      {"across two screens: kept", {900, 100, 600, 400}, {900, 100, 600, 400}},
      {"caption below the screens: moved up", {100, 2000, 600, 400}, {100, 368, 600, 400}},
      {"left of every screen: moved right", {-900, 100, 600, 400}, {0, 100, 600, 400}},
      {"above the screen: moved down", {100, -300, 600, 400}, {100, 0, 600, 400}},
      {"narrower than the minimum: widened", {100, 100, 100, 400}, {100, 100, 300, 400}},
      {"larger than its screen: shrunk onto it", {10, 10, 2000, 2000}, {0, 0, 1024, 768}},
      {"bottom below its screen: moved up", {67, 400, 656, 576}, {67, 192, 656, 576}},
      {"right of the last screen: moved left", {2000, 100, 600, 400}, {1704, 100, 600, 400}},
      {"across two screens, below the lower one: onto its screen", {900, 600, 600, 400}, {424, 368, 600, 400}},
  };
  // 300 is the least width, which turns the width of 100 in one case into 300.
  for (const Case& c : cases) EXPECT_EQ(plat::ui::fitOnScreens(c.given, two, 300), c.expected) << c.what;
  // With no screens known the rectangle comes back untouched; even its width of 10 is not raised
  // to 300.
  EXPECT_EQ(plat::ui::fitOnScreens({-5000, -5000, 10, 10}, {}, 300), QRect(-5000, -5000, 10, 10));
}

TEST(FramePlacement, RestoredAsSavedAndKeptOnScreen) {
  testkit::qtApp();
  SampleFrame f;
  f.setMinimumWidth(320);
  f.setPlacement({{40, 50, 500, 300}, false});
  EXPECT_EQ(f.placement().normal, QRect(40, 50, 500, 300));
  // Far off every screen and narrower than the frame's minimum, so it has to be both moved and
  // widened.
  f.setPlacement({{-4000, -4000, 100, 300}, false});
  const QRect fitted = f.placement().normal;
  EXPECT_GE(fitted.width(), 320);
  // The size of the real screen is not assumed, so only an overlap with its usable area is asked
  // for.
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(fitted));
}

}  // namespace
