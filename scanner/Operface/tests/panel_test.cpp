// The panel library loaded by name and driven as the scanner host drives
// it, with an owner window that records every MIF_ message and real clicks
// on the panel's windows.
#include "records.h"

#include <scanner/operface.h>

#include <gtest/gtest.h>
#include <plat/library.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/qt_message_pump.h>
#include <plat/ui/beep.h>
#include <plat/ui/form_window.h>
#include <plat/ui/help.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/testing.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

namespace msg = plat::message;
using namespace scanner;
using plat::ui::script::DialogDriver;
using plat::ui::script::findDialog;

constexpr const char* kCaption = "QLS Scanner SIM";
constexpr int kExit = 0x9999, kContents = 0x5D0, kAbout = 0x5E0, kCancel = 17, kOk = 16, kLine = 5120;

struct Entries {
  OperfaceSetUpFn SetUp;
  OperfaceInitialFn Initial;
  OperfaceOpenUIFn OpenUI;
  OperfaceCloseUIFn CloseUI;
  OperfaceScanStartReqFn ScanStartReq;
  OperfaceCheckUIFn CheckUI;
  OperfaceSuccessReqFn SuccessReq;
  OperfaceInterruptReqFn InterruptReq;
  OperfaceRestartUIFn RestartUI;
  OperfaceSetParameterFn SetParameter;
  OperfaceGetParameterFn GetParameter;
  OperfaceGetDefParameterFn GetDefParameter;
  OperfaceGetCaptionFn GetCaption;
  OperfaceGetIconFn GetIcon;
  OperfaceErrorMsgFn ErrorMsg;
  OperfaceMsgProcFn MsgProc;
};

// The library stays loaded for the whole test program, as in the host.
plat::Library& library() {
  static plat::Library lib = plat::Library::load("Operface.dll");
  return lib;
}

template <class F>
bool bind(F& slot, const char* name) {
  slot = reinterpret_cast<F>(library().symbol(name));
  return slot != nullptr;
}

ScanConfigTable makeTable() {
  ScanConfigTable t{};
  t.TypeNum = 1;
  ScanTypeEntry& e = t.Types[0];
  std::strcpy(e.Name, "Colour");
  e.BitDepth = 24;
  e.ResolutionNum = 1;
  e.Resolutions[0] = {1, 100.0f, 100.0f, "100 dpi"};
  e.Brightness = {1, 5, -100, 100, 10};
  e.Contrast = {1, -3, -100, 100, 10};
  e.GammaCurve = {1, 22, 10, 30, 1};
  e.EdgeDefault = 2;
  t.MaxWidth = 216;
  t.MaxHeight = 297;
  t.PaperNum = 1;
  std::strcpy(t.PaperName[0], "A4");
  t.PaperWidth[0] = 210;
  t.PaperHeight[0] = 297;
  std::strcpy(t.DeviceText2, "SIM");
  std::strcpy(t.DeviceText3, "1.00");
  return t;
}

class PanelTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
    pump_ = std::make_unique<plat::qt::MessagePump>();
    ASSERT_TRUE(library()) << "Operface.so";
    Entries& e = p;
    ASSERT_TRUE(bind(e.SetUp, "OperfaceSetUp") && bind(e.Initial, "OperfaceInitial") &&
                bind(e.OpenUI, "OperfaceOpenUI") && bind(e.CloseUI, "OperfaceCloseUI") &&
                bind(e.ScanStartReq, "OperfaceScanStartReq") && bind(e.CheckUI, "OperfaceCheckUI") &&
                bind(e.SuccessReq, "OperfaceSuccessReq") && bind(e.InterruptReq, "OperfaceInterruptReq") &&
                bind(e.RestartUI, "OperfaceRestartUI") && bind(e.SetParameter, "OperfaceSetParameter") &&
                bind(e.GetParameter, "OperfaceGetParameter") && bind(e.GetDefParameter, "OperfaceGetDefParameter") &&
                bind(e.GetCaption, "OperfaceGetCaption") && bind(e.GetIcon, "OperfaceGetIcon") &&
                bind(e.ErrorMsg, "OperfaceErrorMsg") && bind(e.MsgProc, "OperfaceMsgProc"));
    ASSERT_EQ(p.SetUp((plat::path::programFolder() + "/Operface.cfg").c_str()), 1);
    table = makeTable();
    OperfaceSetupInfo setup{};
    std::strcpy(setup.Name, "QLS Scanner");
    setup.MajorVersion = 1;
    setup.MinorVersion = 5;
    ASSERT_EQ(p.Initial(&setup, &table, MMSO_STANDALONE), 1);
    ASSERT_EQ(msg::Window::create(
                  "PanelOwner", "owner",
                  [this](msg::HWND, uint32_t m, uint64_t, int64_t) -> int64_t {
                    if (m >= MIF_FINALSCANREQ && m <= MIF_MINIMIZED) received.push_back(m);
                    return 0;
                  },
                  owner),
              plat::ipc::Result::Ok);
    plat::ui::script::setFailureHandler([this](const std::string& what) { failures.push_back(what); });
  }
  void TearDown() override {
    p.CloseUI();
    owner.destroy();
    pump_.reset();
    plat::ui::script::setFailureHandler({});
    EXPECT_TRUE(failures.empty()) << failures.front();
    SuiteRootTest::TearDown();
  }
  // Runs the event loop until `done` holds (at most 20 s).
  bool until(const std::function<bool()>& done) {
    return testkit::waitUntil([&] {
      QCoreApplication::processEvents();
      return done();
    });
  }
  bool received_(uint32_t m) {
    return until([&] { return std::count(received.begin(), received.end(), m) > 0; });
  }
  DialogDriver progress() { return findDialog(std::string("Scanning ") + kCaption); }
  // The colour of the progress bar at a share of its length.
  QColor barAt(DialogDriver& d, double share) {
    const operface::Units u = operface::MeasureUnits();
    const QImage shot = plat::ui::renderWidget(*d.window());
    const int x = 2 * u.cw + 1 + static_cast<int>((55 * u.cw - 1) * share);
    const int y = static_cast<int>(std::lround(u.ch / 2.0)) + 3 * u.ch + 6;
    return shot.pixelColor(x, y);
  }
  std::vector<QWidget*> shownPanelWindows() const {
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && dynamic_cast<plat::ui::FormWindow*>(w)) out.push_back(w);
    return out;
  }

  Entries p{};
  ScanConfigTable table{};
  msg::Window owner;
  std::vector<uint32_t> received;
  std::vector<std::string> failures;

 private:
  std::unique_ptr<plat::qt::MessagePump> pump_;
};

TEST_F(PanelTest, ScanWithoutAnOpenPanelShowsOnlyTheProgressWindow) {
  EXPECT_EQ(static_cast<int8_t>(p.CheckUI(10)), -2);  // not scanning yet
  const msg::HWND front = p.ScanStartReq(owner.handle());
  ASSERT_NE(front, 0u);
  DialogDriver d = progress();
  ASSERT_TRUE(d);
  EXPECT_EQ(shownPanelWindows(), std::vector<QWidget*>{d.window()});
  EXPECT_EQ(d.text(kLine), "Scanning. Please wait.");
  EXPECT_EQ(d.focus(), kCancel);

  EXPECT_EQ(p.CheckUI(50), 0);
  EXPECT_EQ(barAt(d, 0.25), QColor(Qt::black));
  EXPECT_EQ(barAt(d, 0.75), QColor(Qt::white));
  EXPECT_EQ(static_cast<int8_t>(p.CheckUI(101)), -2);
  EXPECT_EQ(barAt(d, 0.75), QColor(Qt::white));

  // A real click on Cancel only sets the flag: every later check cancels.
  d.click(kCancel);
  EXPECT_EQ(static_cast<int8_t>(p.CheckUI(60)), -1);
  EXPECT_EQ(static_cast<int8_t>(p.CheckUI(70)), -1);
  EXPECT_TRUE(d.isOpen());
  EXPECT_EQ(p.InterruptReq(), 1);
  EXPECT_EQ(d.text(kLine), "The scan was stopped.");
  EXPECT_EQ(static_cast<int8_t>(p.CheckUI(80)), -2);  // interrupted: no longer scanning

  // The panel had no owner: the restart closes it.
  EXPECT_EQ(p.RestartUI(), 0u);
  EXPECT_FALSE(msg::isWindow(front));
  EXPECT_TRUE(shownPanelWindows().empty());
  EXPECT_EQ(p.SuccessReq(), 0);
  EXPECT_EQ(p.InterruptReq(), 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(received.empty());  // no MIF_ message without an owner
}

TEST_F(PanelTest, FrontWindowMenuCloseBoxMinimiseAndVersionWindow) {
  const msg::HWND front = p.OpenUI(owner.handle(), MMSO_STANDALONE);
  ASSERT_NE(front, 0u);
  EXPECT_EQ(p.OpenUI(owner.handle(), MMSO_STANDALONE), 0u);  // one panel at a time
  DialogDriver d = findDialog(kCaption);
  ASSERT_TRUE(d);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d.window()));
  QDir().mkpath("artefacts");
  EXPECT_TRUE(plat::ui::renderWidget(*d.window()).save("artefacts/operface_front.png"));

  d.chooseMenuCommand(kExit);
  ASSERT_TRUE(received_(MIF_ENDREQ));
  EXPECT_TRUE(msg::isWindow(front));  // the panel asks; the host closes it
  received.clear();
  d.window()->close();
  ASSERT_TRUE(received_(MIF_ENDREQ));
  d.window()->showMinimized();
  ASSERT_TRUE(received_(MIF_MINIMIZED));
  d.window()->showNormal();

  const size_t helpBefore = plat::ui::helpCalls().size();
  d.chooseMenuCommand(kContents);
  const std::vector<plat::ui::HelpCall> help = plat::ui::helpCalls();
  ASSERT_EQ(help.size(), helpBefore + 2);
  EXPECT_EQ(help[helpBefore].command, plat::ui::help::Quit);
  EXPECT_EQ(help[helpBefore + 1].command, plat::ui::help::Finder);
  EXPECT_EQ(help[helpBefore + 1].file, plat::path::programFolder() + "/Operface.hlp");

  // The version window: opened once; the second command only beeps.
  const uint32_t beeps = plat::ui::beepCount();
  d.chooseMenuCommand(kAbout);
  DialogDriver v = findDialog(std::string("About ") + kCaption);
  ASSERT_TRUE(v);
  d.chooseMenuCommand(kAbout);
  EXPECT_EQ(plat::ui::beepCount(), beeps + 1);
  EXPECT_EQ(shownPanelWindows().size(), 2u);
  EXPECT_EQ(v.text(kLine), kCaption);
  EXPECT_EQ(v.text(5121), "Version 1.05");
  EXPECT_EQ(v.text(5124), "Connected device : SIM (Ver 1.00)");
  const operface::Units u = operface::MeasureUnits();
  EXPECT_EQ(static_cast<plat::ui::FormWindow*>(v.window())->client()->width(), (64 + 4 + 14) * u.cw);
  v.click(kOk);
  EXPECT_FALSE(v.isOpen());

  EXPECT_EQ(p.CloseUI(), 1);
  EXPECT_FALSE(msg::isWindow(front));
  EXPECT_TRUE(shownPanelWindows().empty());
}

// The version window grows with a caption above 64 characters.
TEST_F(PanelTest, VersionWindowOfAnEightyCharacterCaption) {
  OperfaceSetupInfo setup{};
  std::memset(setup.Name, 'N', 40);
  std::memset(table.DeviceText2, 'D', 39);
  ASSERT_EQ(p.Initial(&setup, &table, MMSO_STANDALONE), 1);
  ASSERT_NE(p.OpenUI(owner.handle(), MMSO_STANDALONE), 0u);
  const std::string caption = std::string(40, 'N') + " " + std::string(39, 'D');
  DialogDriver d = findDialog(caption);
  ASSERT_TRUE(d);
  d.chooseMenuCommand(kAbout);
  DialogDriver v = findDialog("About " + caption);
  ASSERT_TRUE(v);
  const operface::Units u = operface::MeasureUnits();
  EXPECT_EQ(static_cast<plat::ui::FormWindow*>(v.window())->client()->width(), (80 + 4 + 14) * u.cw);
}

TEST_F(PanelTest, ScanWithTheOpenPanel) {
  const msg::HWND front = p.OpenUI(owner.handle(), MMSO_STANDALONE);
  ASSERT_NE(front, 0u);
  DialogDriver d = findDialog(kCaption);
  ASSERT_TRUE(d);
  EXPECT_EQ(p.ScanStartReq(owner.handle()), front);
  DialogDriver pr = progress();
  ASSERT_TRUE(pr);
  auto* frontWindow = static_cast<plat::ui::FormWindow*>(d.window());
  EXPECT_FALSE(frontWindow->client()->isEnabled());
  EXPECT_EQ(p.CheckUI(0), 0);
  EXPECT_EQ(barAt(pr, 0.01), QColor(Qt::white));
  EXPECT_EQ(p.CheckUI(100), 0);
  EXPECT_EQ(barAt(pr, 0.99), QColor(Qt::black));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(p.SuccessReq(), 1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_EQ(pr.text(kLine), "");
  EXPECT_EQ(p.RestartUI(), front);
  EXPECT_FALSE(pr.isOpen());
  EXPECT_TRUE(frontWindow->client()->isEnabled());
  EXPECT_EQ(static_cast<int8_t>(p.CheckUI(10)), -2);
  QCoreApplication::processEvents();
  EXPECT_TRUE(received.empty());
}

// The host's workers check the progress and show boxes from their own
// threads: both reach the windows on this thread.
TEST_F(PanelTest, CallsFromAnotherThreadReachTheWindows) {
  ASSERT_NE(p.ScanStartReq(owner.handle()), 0u);
  DialogDriver d = progress();
  ASSERT_TRUE(d);
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, "The paper is jammed.");
  std::atomic<int> checked{1}, shown{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    checked = p.CheckUI(100);
    shown = p.ErrorMsg(MMER_JAM);
    done = true;
  });
  const bool ended = until([&] { return done.load(); });
  worker.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(checked, 0);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(barAt(d, 0.99), QColor(Qt::black));
  EXPECT_EQ(script.asked().size(), 1u);
}

TEST_F(PanelTest, ParametersDefaultsUnitsAndHundredths) {
  E_ManInfo def{};
  ASSERT_EQ(p.GetDefParameter(&def, &table, MMSO_TWAIN), 1);
  EXPECT_EQ(def.Head.Values[1], 5);
  EXPECT_EQ(def.Head.Values[2], -3);
  EXPECT_EQ(def.Head.EdgeEnhancement, 2);
  EXPECT_EQ(def.Units, 0);  // DefUnit 1: millimetres
  EXPECT_EQ(def.Destination, 1);
  // 210 x 297 mm at 100 dpi, last pixels included.
  EXPECT_EQ(def.Area.Right, 826u);
  EXPECT_EQ(def.Area.Bottom, 1168u);
  EXPECT_EQ(def.Sel.Right_W, 825);
  EXPECT_EQ(def.Sel.Right_F, 77);
  EXPECT_EQ(def.Sel.Bottom_F, 29);
  EXPECT_EQ(def.Prescan.PreviewDpi, 25u);
  EXPECT_EQ(def.Prescan.SelRight, 826u);
  EXPECT_EQ(def.Prescan.Values[2], -3);

  E_ManInfo set = def;
  set.Units = 2;
  set.Sel = {0, 57, 10, 3, 400, 99, 600, 1};
  set.Prescan.PreviewDpi = 50;
  ASSERT_EQ(p.SetParameter(&set), 1);
  E_ManInfo got{};
  ASSERT_EQ(p.GetParameter(&got), 1);
  EXPECT_EQ(got.Units, 0);  // the panel keeps its own unit
  // What was set comes back, every hundredth.
  EXPECT_EQ(got.Sel.Left_F, 57);
  EXPECT_EQ(got.Sel.Top_F, 3);
  EXPECT_EQ(got.Sel.Right_W, 400);
  EXPECT_EQ(got.Sel.Right_F, 99);
  EXPECT_EQ(got.Sel.Bottom_F, 1);
  EXPECT_EQ(got.Area.Left, 0u);
  EXPECT_EQ(got.Area.Right, 400u);
  // The preview copy: the area at 50 of the 100 dpi.
  EXPECT_EQ(got.Prescan.SelRight, 200u);
  EXPECT_EQ(got.Prescan.SelBottom, 300u);
  EXPECT_EQ(got.Prescan.TypeIndex, 0);
  EXPECT_EQ(got.Prescan.Values[1], 5);
}

TEST_F(PanelTest, CaptionIsTerminatedWithinTheBuffer) {
  char small[10];
  std::memset(small, 'z', sizeof small);
  ASSERT_EQ(p.GetCaption(small, sizeof small), 1);
  EXPECT_STREQ(small, "QLS Scann");
  char whole[260];
  ASSERT_EQ(p.GetCaption(whole, sizeof whole), 1);
  EXPECT_STREQ(whole, kCaption);
  EXPECT_NE(p.GetIcon(), 0u);
  msg::Msg m{};
  EXPECT_EQ(p.MsgProc(&m), 0);
}

TEST_F(PanelTest, ErrorBoxesShowTheConfiguredTexts) {
  struct Case {
    int kind;
    const char* text;
  } cases[] = {{0, "There is no paper in the scanner."},
               {1, "The paper is jammed. Remove it and try again."},
               {2, "The scan was cancelled at the device."},
               {3, "A cover of the device is open. Close it and try again."},
               {4, "The device is busy. Try again later."},
               {5, "The device does not answer. Check its cable and power."},
               {6, "There is not enough memory to scan."},
               {7, "The scanner could not be started."},
               {8, "The device does not support this function."},
               {9, "The scan failed."},
               {200, "The scan failed."}};
  plat::ui::script::Script script;
  for (const Case& k : cases) script.messageBox(plat::ui::id::Ok, k.text);
  for (const Case& k : cases) EXPECT_EQ(p.ErrorMsg(k.kind), 1) << k.kind;
  const std::vector<plat::ui::script::Asked> asked = script.asked();
  ASSERT_EQ(asked.size(), std::size(cases));
  for (size_t i = 0; i < asked.size(); ++i) {
    EXPECT_EQ(asked[i].text, cases[i].text);
    EXPECT_EQ(asked[i].caption, kCaption);
    EXPECT_EQ(asked[i].style, plat::ui::mb::IconWarning | plat::ui::mb::SetForeground);
  }
}

TEST(PanelRecords, AnIdWithoutARecordShowsTheRecordError) {
  testkit::qtApp();
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, operface::kNoRecordForId);
  operface::WindowRecords records;
  EXPECT_EQ(records.find(999), nullptr);
  EXPECT_NE(records.find(operface::kVersionId), nullptr);
  const std::vector<plat::ui::script::Asked> asked = script.asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "ウィンドウ情報エラー");
}

}  // namespace
