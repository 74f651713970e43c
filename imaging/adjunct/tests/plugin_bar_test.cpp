// The plug-in bar window under real input events on the offscreen
// platform: layout, strict hit tests, the messages to the owner in order,
// scrolling and the running-bar list.
#include <gtest/gtest.h>
#include <plat/message.h>
#include <plat/qt_message_pump.h>
#include <plat/registry.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/testing.h>
#include <plat/ui/window_handle.h>
#include <testkit/fixture.h>
#include <testkit/suite_root.h>

#include <QCoreApplication>
#include <QCursor>
#include <QTest>
#include <QWidget>

#include <memory>
#include <thread>
#include <vector>

#include <testkit/qt_app.h>

#include "bar_support.h"
#include "pluginbar/bar_exports.h"
#include <adjunct/pluginbar/bar_state.h>
#include "pluginbar/bar_window.h"
#include "pluginbar/print_status.h"
#include "state.h"

NV_ENTRY uint32_t PluginWndCreate(uint32_t parent, const adjunct::pluginbar::BarRectArg* rect, uint32_t id,
                                  uint32_t base);
NV_ENTRY int32_t PluginWndDestroy();
NV_ENTRY int32_t PluginWndSetDustBoxStatus(uint32_t status);
NV_ENTRY uint32_t PluginWndGetNumberOfPluginApplication();
NV_ENTRY int32_t PluginWndGetPluginApplicatoinName(uint32_t n, char* buffer, uint32_t size);

namespace {

namespace pb = adjunct::pluginbar;
namespace reg = plat::registry;
namespace msg = plat::message;

constexpr uint32_t kBase = msg::WM_USER + 500;

struct Sent {
  uint32_t code;
  uint64_t wParam;
  int64_t lParam;
  bool operator==(const Sent&) const = default;
};

class PluginBarTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
    pump = std::make_unique<plat::qt::MessagePump>();
    adjtest::freshBarState();
    host = std::make_unique<QWidget>();
    host->resize(800, 120);
    hostWnd =
        plat::ui::attachWindowHandle(host.get(), "Host Window", [this](msg::HWND, uint32_t m, uint64_t w, int64_t l) {
          if (m >= kBase && m < kBase + 10) sent.push_back({m - kBase, w, l});
          if (m == 0x0204) sent.push_back({0x0204, w, l});
          return int64_t(0);
        });
    ASSERT_NE(hostWnd, 0u);
  }
  void TearDown() override {
    PluginWndDestroy();
    pb::freeLibraryIcons(pb::barState().icons);
    host.reset();
    pump.reset();
    pb::barState() = pb::BarState{};
    adjunct::commSubState().configPath.clear();
    SuiteRootTest::TearDown();
  }
  void addApp(const std::string& name, bool hidden = false) {
    pb::PluginTable& t = pb::barState().table;
    t.apps[t.count].name = name;
    t.apps[t.count].hidden = hidden ? 1 : 0;
    ++t.count;
  }
  // The bar in its shown host, listed as running (once the host is on screen).
  pb::PluginBarWindow* create(int width) {
    pb::BarRectArg r{0, 0, width, 80};
    EXPECT_NE(PluginWndCreate(hostWnd, &r, 7, kBase), 0u);
    host->show();
    EXPECT_TRUE(QTest::qWaitFor([] { return pb::barState().running; }, 10000));
    return pb::barWindow();
  }
  // The cursor moves first, as a real pointer does, and the bar reads it;
  // what the cursor's own moves report is left out of `sent`.
  void cursorTo(QPoint p) {
    size_t before = sent.size();
    QCursor::setPos(bar()->mapToGlobal(p));
    QCoreApplication::processEvents();
    sent.resize(before);
  }
  // A move of the cursor is a move of the pointer over the bar.
  void moveTo(QPoint p) {
    QCursor::setPos(bar()->mapToGlobal(p));
    QTest::mouseMove(bar(), p);
    QCoreApplication::processEvents();
  }
  void pressAt(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    cursorTo(p);
    QTest::mousePress(bar(), b, {}, p);
  }
  void releaseAt(QPoint p) {
    cursorTo(p);
    QTest::mouseRelease(bar(), Qt::LeftButton, {}, p);
  }
  static pb::PluginBarWindow* bar() { return pb::barWindow(); }
  static QPoint centre(const pb::BarRect& r, int offset = 0) {
    return {(r.left + r.right) / 2 - offset, (r.top + r.bottom) / 2};
  }
  static QPoint centreOf(uint32_t slot) {
    const auto& b = pb::barState().table.apps[slot].buttonRect;
    return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
  }

  std::unique_ptr<plat::qt::MessagePump> pump;
  std::unique_ptr<QWidget> host;
  msg::HWND hostWnd = 0;
  std::vector<Sent> sent;
};

TEST_F(PluginBarTest, ButtonsLineUpAndHiddenRecordsTakeNoSpace) {
  addApp("A", true);
  addApp("B");
  addApp("A rather long sending place");
  // An empty caption still gives a 48-pixel button.
  std::string cfg = rootPath("Adjunct.cfg");
  ASSERT_TRUE(testkit::writeFile(cfg, "[Plug-in window]\r\nDustBoxBtnName=\r\n"));
  adjunct::commSubState().configPath = cfg;
  pb::PluginBarWindow* w = create(800);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(plat::message::windowClassName(w->handle()), "Plug-in Window");
  EXPECT_EQ(w->dustBox().rect.left, 22);
  EXPECT_EQ(w->dustBox().rect.width(), 48);  // a short caption is 48 wide
  EXPECT_EQ(w->printButton().rect.left, w->dustBox().rect.right);
  const auto& apps = pb::barState().table.apps;
  EXPECT_EQ(apps[0].buttonRect.left, apps[0].buttonRect.right);
  EXPECT_EQ(apps[1].buttonRect.left, w->printButton().rect.right);
  EXPECT_GT(apps[2].buttonRect.right - apps[2].buttonRect.left, 48);
  EXPECT_EQ(w->band().right, apps[2].buttonRect.right);
  EXPECT_FALSE(w->leftScroll().shown);
  EXPECT_FALSE(w->rightScroll().shown);
  // The index counts visible records only.
  EXPECT_EQ(PluginWndGetNumberOfPluginApplication(), 2u);
  char name[5];
  ASSERT_EQ(PluginWndGetPluginApplicatoinName(1, name, sizeof name), 1);
  EXPECT_STREQ(name, "A ra");
  EXPECT_EQ(PluginWndGetPluginApplicatoinName(2, name, sizeof name), 0);
  // A second bar is refused.
  pb::BarRectArg r{0, 0, 10, 10};
  EXPECT_EQ(PluginWndCreate(hostWnd, &r, 8, kBase), 0u);
}

TEST_F(PluginBarTest, ReleasesReportClicksInOrderAndEdgesHitNothing) {
  addApp("A", true);
  addApp("B");
  addApp("C");
  pb::PluginBarWindow* w = create(800);
  ASSERT_NE(w, nullptr);
  // A press on empty band space, then a release over C: the click is C's.
  QPoint empty(w->band().right + 5, 20);
  pressAt(empty);
  releaseAt(centreOf(2));
  std::vector<Sent> expect{{7, 0, 0}, {2, 1, 0}, {6, 1, 0}};
  EXPECT_EQ(sent, expect);
  sent.clear();
  releaseAt(centre(w->dustBox().rect));
  expect = {{0, 0, 0}, {4, 0, 0}};
  EXPECT_EQ(sent, expect);
  sent.clear();
  // On the print button's left edge (the dust box's right one): nothing.
  releaseAt({w->printButton().rect.left, 20});
  expect = {{7, 0, 0}};
  EXPECT_EQ(sent, expect);
  sent.clear();
  // Moving over the dust box reports it on every move and raises it.
  moveTo(centre(w->dustBox().rect));
  moveTo(centre(w->dustBox().rect) + QPoint(1, 0));
  EXPECT_EQ(w->dustBox().state, 1);
  moveTo(empty);
  // Moving the cursor may add moves of its own: every one over the dust
  // box reports it, the last one (between buttons) reports the band.
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent.back(), (Sent{7, 0, 0}));
  for (size_t i = 0; i + 1 < sent.size(); ++i) EXPECT_EQ(sent[i], (Sent{4, 0, 0})) << i;
  sent.clear();
  // The right button goes to the owner unchanged.
  pressAt({30, 10}, Qt::RightButton);
  expect = {{0x0204, 2, (10 << 16) | 30}};
  EXPECT_EQ(sent, expect);
  // The full dust box shows another icon; 2 counts as full.
  QRect dustBox(w->dustBox().rect.left, 0, w->dustBox().rect.width(), 36);
  QImage emptyBox = plat::ui::renderWidget(*w).copy(dustBox);
  EXPECT_EQ(PluginWndSetDustBoxStatus(2), 1);
  EXPECT_EQ(pb::barState().dustBoxStatus, 2);
  EXPECT_NE(plat::ui::renderWidget(*w).copy(dustBox), emptyBox);
}

TEST_F(PluginBarTest, ANarrowBarScrollsAndRepeatsWhileTheButtonIsHeld) {
  for (int i = 0; i < 10; ++i) addApp("Place " + std::to_string(i));
  pb::PluginBarWindow* w = create(300);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->leftScroll().shown);
  ASSERT_TRUE(w->rightScroll().shown);
  EXPECT_EQ(w->rightScroll().rect.left, 300 - 22);
  QPoint right = centre(w->rightScroll().rect);
  pressAt(right);
  EXPECT_EQ(w->offset(), 16);  // one step at once
  EXPECT_TRUE(w->leftScroll().shown);
  QTest::qWait(350);  // the held button's own repeat is what is checked
  EXPECT_GE(w->offset(), 48);  // and more every 100 ms
  releaseAt(right);
  int held = w->offset();
  QTest::qWait(250);  // released: no repeat may come over this stretch
  EXPECT_EQ(w->offset(), held);
  // Back to the start: the left button goes.
  QPoint left = centre(w->leftScroll().rect);
  while (w->leftScroll().shown) {
    pressAt(left);
    releaseAt(left);
  }
  EXPECT_EQ(w->offset(), 0);
  // Wide again: no scroll buttons.
  w->resize(2000, 80);
  EXPECT_FALSE(w->rightScroll().shown);
}

TEST_F(PluginBarTest, ListChangesReachTheBarAndStaleSlotsGo) {
  addApp("One");
  pb::PluginBarWindow* w = create(800);
  ASSERT_NE(w, nullptr);
  reg::Key key;
  ASSERT_EQ(reg::Key::open(reg::Hive::CurrentUser, pb::barState().place.key, key), reg::Result::Ok);
  uint32_t count = 0, handle = 0;
  ASSERT_EQ(key.queryDword(pb::running::kCount, count), reg::Result::Ok);
  EXPECT_EQ(count, 1u);
  ASSERT_EQ(key.queryDword("Execute Plug-in window handle 0", handle), reg::Result::Ok);
  EXPECT_EQ(handle, w->handle());
  // A slot of a bar whose process ended, and a live window of another class.
  QWidget other;
  msg::HWND otherWnd = plat::ui::attachWindowHandle(&other, "Something Else");
  key.setDword(pb::running::kCount, 3);
  key.setDword("Execute Plug-in window handle 3", 0x7FFFFF00);
  key.setDword("Execute Plug-in window message ID 3", kBase);
  key.setDword("Execute Plug-in window handle 5", otherWnd);
  key.setDword("Execute Plug-in window message ID 5", kBase);
  pb::barState().table.apps[0].name = "One renamed to something long";
  EXPECT_EQ(pb::NotifyPluginBarsOfListChange(0), 1);
  std::vector<Sent> expect{{3, 0, 0}};
  (void)QTest::qWaitFor([&] { return sent.size() >= expect.size(); }, 5000);
  EXPECT_EQ(sent, expect);
  EXPECT_GT(pb::barState().table.apps[0].buttonRect.right - pb::barState().table.apps[0].buttonRect.left, 48);
  reg::Value v;
  EXPECT_NE(key.query("Execute Plug-in window handle 3", v), reg::Result::Ok);
  EXPECT_NE(key.query("Execute Plug-in window handle 5", v), reg::Result::Ok);
  ASSERT_EQ(key.queryDword(pb::running::kCount, count), reg::Result::Ok);
  EXPECT_EQ(count, 1u);
  // A reload request reads the registry list and answers the same way.
  pb::SavePluginApplicationList(pb::barState().place, pb::barState().table);
  sent.clear();
  ASSERT_EQ(msg::postMessage(w->handle(), kBase + 9, 0, 0), msg::Result::Ok);
  (void)QTest::qWaitFor([&] { return sent.size() >= expect.size(); }, 5000);
  EXPECT_EQ(sent, expect);
  // The last bar to leave deletes the count.
  EXPECT_EQ(PluginWndDestroy(), 1);
  EXPECT_NE(key.query(pb::running::kCount, v), reg::Result::Ok);
  EXPECT_EQ(PluginWndDestroy(), 0);
}

TEST_F(PluginBarTest, TheBarIsListedAsRunningOnceItsWindowIsShownAndLeavesTheListWithIt) {
  const auto running = [] {
    reg::Key key;
    uint32_t count = 0;
    if (reg::Key::open(reg::Hive::CurrentUser, pb::barState().place.key, key) != reg::Result::Ok) return 0u;
    return key.queryDword(pb::running::kCount, count) == reg::Result::Ok ? count : 0u;
  };
  pb::BarRectArg r{0, 0, 400, 80};
  ASSERT_NE(PluginWndCreate(hostWnd, &r, 7, kBase), 0u);
  QCoreApplication::processEvents();
  EXPECT_EQ(running(), 0u);
  host->show();
  ASSERT_TRUE(QTest::qWaitFor([] { return pb::barState().running; }, 10000));
  EXPECT_EQ(running(), 1u);
  EXPECT_EQ(PluginWndDestroy(), 1);
  EXPECT_EQ(running(), 0u);

  // A bar that goes at once, in a window on screen, never enters the list.
  ASSERT_NE(PluginWndCreate(hostWnd, &r, 7, kBase), 0u);
  EXPECT_EQ(PluginWndDestroy(), 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(running(), 0u);
}

TEST_F(PluginBarTest, ANewBarTakesTheFirstFreeSlot) {
  reg::Key key;
  ASSERT_EQ(reg::Key::create(reg::Hive::CurrentUser, pb::barState().place.key, key), reg::Result::Ok);
  key.setDword(pb::running::kCount, 1);
  key.setDword("Execute Plug-in window handle 2", 99);
  create(400);
  EXPECT_EQ(pb::barState().ownSlot, 0u);
  uint32_t count = 0;
  key.queryDword(pb::running::kCount, count);
  EXPECT_EQ(count, 2u);
}

TEST_F(PluginBarTest, PrintStatesComeFromThePrintThreadAndReachTheBarsThread) {
  EXPECT_EQ(pb::PluginWndSetPrintStatus(1), 0);  // no bar yet
  addApp("Hidden printer", true);
  addApp("Printer");
  addApp("Paint");
  pb::PluginTable& t = pb::barState().table;
  t.apps[0].applicationType = pb::kTypePrinter;
  t.apps[1].applicationType = pb::kTypeFaxGateway;
  ASSERT_NE(create(800), nullptr);
  int32_t bar = -1, hidden = -1, gateway = -1, paint = -1, beyond = -1;
  std::thread worker([&] {
    bar = pb::PluginWndSetPrintStatus(2);
    hidden = pb::PluginWndSetPluginPrintStatus(1, 0);  // the index counts hidden records
    gateway = pb::PluginWndSetPluginPrintStatus(3, 1);
    paint = pb::PluginWndSetPluginPrintStatus(1, 2);
    beyond = pb::PluginWndSetPluginPrintStatus(1, 3);
  });
  worker.join();
  EXPECT_EQ((std::vector<int32_t>{bar, hidden, gateway, paint, beyond}), (std::vector<int32_t>{1, 1, 1, 0, 0}));
  // Stored on the bar's thread, once its events run.
  EXPECT_EQ(pb::barState().printStatus, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(pb::barState().printStatus, 2);
  EXPECT_EQ(t.apps[0].printStatus, 1);
  EXPECT_EQ(t.apps[1].printStatus, 3);
  EXPECT_EQ(t.apps[2].printStatus, 0);
  // On the bar's own thread it takes effect at once.
  EXPECT_EQ(pb::PluginWndSetPrintStatus(7), 1);
  EXPECT_EQ(pb::barState().printStatus, 7);
  // A call posted just before the bar goes is dropped with it.
  std::thread late([] { pb::PluginWndSetPrintStatus(3); });
  late.join();
  EXPECT_EQ(PluginWndDestroy(), 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(pb::barState().printStatus, 7);
  EXPECT_EQ(pb::PluginWndSetPluginPrintStatus(1, 1), 0);
}

TEST_F(PluginBarTest, TheTransmissionCheckCountsWindowsAndAsks) {
  plat::ui::script::Script script;
  pb::PluginTable& t = pb::barState().table;
  addApp("Paint");
  t.apps[0].fileFormat = 7;  // JPEG: one window a page
  t.apps[0].transmissionCheckCount = 5;
  const uint32_t pages[] = {2, 2, 3};
  script.messageBox(plat::ui::id::Yes, "It may open over 5 windows.\nMay I send?");
  EXPECT_EQ(pb::executionCheck(0, 3, pages, true), 0);
  script.messageBox(plat::ui::id::No);
  EXPECT_EQ(pb::executionCheck(0, 3, pages, true), 255);
  EXPECT_EQ(pb::executionCheck(0, 3, pages, false), 1);
  t.apps[0].fileFormat = 4;  // multi-page TIFF: one window a document
  EXPECT_EQ(pb::executionCheck(0, 3, pages, true), 0);
  t.apps[0].transmissionCheckCount = 1;
  const uint32_t one[] = {1};
  script.messageBox(plat::ui::id::Yes);
  EXPECT_EQ(pb::executionCheck(0, 1, one, true), 0);
  EXPECT_EQ(script.asked().back().text, "May I send?");
  t.apps[0].applicationType = pb::kTypePrinter;
  EXPECT_EQ(pb::executionCheck(0, 3, pages, true), 0);
  EXPECT_EQ(pb::executionCheck(1, 3, pages, true), 255);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(PluginBarTest, OneSetupDialogAtATime) {
  QWidget ownerA, ownerB;
  msg::HWND a = plat::ui::attachWindowHandle(&ownerA, "Owner");
  msg::HWND b = plat::ui::attachWindowHandle(&ownerB, "Owner");
  int ran = 0;
  pb::barState().runSetupDialog = [&](msg::HWND owner) {
    ++ran;
    // While it runs, another opening is refused.
    EXPECT_EQ(pb::openSetupDialog(b), 0);
    return owner == a;
  };
  EXPECT_EQ(pb::openSetupDialog(a), 1);
  EXPECT_EQ(ran, 1);
  // The guard was cleared: the next one may open.
  EXPECT_TRUE(pb::takeSetupGuard(pb::barState().place, b));
  EXPECT_FALSE(pb::takeSetupGuard(pb::barState().place, a));
  // A guard left by a window that is gone is ignored.
  reg::Key key;
  reg::Key::open(reg::Hive::CurrentUser, pb::barState().place.key, key);
  key.setDword(pb::guard::kOwner, 0x7FFFFF00);
  EXPECT_TRUE(pb::takeSetupGuard(pb::barState().place, a));
  pb::releaseSetupGuard(pb::barState().place);
}

}  // namespace
