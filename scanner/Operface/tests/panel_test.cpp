// The panel library loaded by name and driven as the scanner host drives
// it, with an owner window that records every MIF_ message and real clicks
// on the panel's windows.
#include "geometry.h"
#include "records.h"

#include <scanner/operface.h>

#include <gtest/gtest.h>
#include <plat/global_memory.h>
#include <plat/library.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/qt_message_pump.h>
#include <plat/ui/beep.h>
#include <plat/ui/cursors.h>
#include <plat/ui/form_window.h>
#include <plat/ui/help.h>
#include <plat/ui/metrics.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/testing.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>
#include <QWindow>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace msg = plat::message;
using plat::ui::script::DialogDriver;
using plat::ui::script::findDialog;
using scanner::E_ManInfo;
using scanner::MIF_ENDREQ;
using scanner::MIF_FINALSCANREQ;
using scanner::MIF_MINIMIZED;
using scanner::MIF_PRESCANREQ;
using scanner::MMER_JAM;
using scanner::MMPR_ATEXPREQ;
using scanner::MMPR_CLEARREQ;
using scanner::MMPR_PARACHG;
using scanner::MMPR_SCNREQ;
using scanner::MMPR_ZOOMREQ;
using scanner::MMSO_STANDALONE;
using scanner::MMSO_TWAIN;
using scanner::OperfaceCheckUIFn;
using scanner::OperfaceCloseUIFn;
using scanner::OperfaceErrorMsgFn;
using scanner::OperfaceGetCaptionFn;
using scanner::OperfaceGetDefParameterFn;
using scanner::OperfaceGetIconFn;
using scanner::OperfaceGetParameterFn;
using scanner::OperfaceInitialFn;
using scanner::OperfaceInterruptReqFn;
using scanner::OperfaceMsgProcFn;
using scanner::OperfaceOpenUIFn;
using scanner::OperfaceRestartUIFn;
using scanner::OperfaceScanStartReqFn;
using scanner::OperfaceSetParameterFn;
using scanner::OperfaceSetUpFn;
using scanner::OperfaceSetupInfo;
using scanner::OperfaceSuccessReqFn;
using scanner::PrescanInfo;
using scanner::ScanConfigTable;
using scanner::ScanParamRange;
using scanner::ScanResEntry;
using scanner::ScanTypeEntry;
using scanner::SelArea;

constexpr const char* kCaption = "QLS Scanner SIM";
constexpr uint32_t kMarker = 0x7F00;  // posted by the test behind the panel's messages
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
  e.Hue = {1, 0, -50, 50, 5};
  e.Saturation = {1, 0, -50, 50, 5};
  e.Highlight = {1, 240, 128, 255, 8};
  e.DropOutColor = 1;
  e.EdgeSupport = 1;
  e.EdgeDefault = 2;
  e.EdgeMax = 4;
  e.Invert = 1;
  // A grey type without edge enhancement, at 200 and 400 dpi.
  t.TypeNum = 2;
  ScanTypeEntry& g = t.Types[1];
  std::strcpy(g.Name, "Grey");
  g.BitDepth = 8;
  g.ResolutionNum = 2;
  g.Resolutions[0] = {1, 200.0f, 200.0f, "200 dpi"};
  g.Resolutions[1] = {1, 400.0f, 400.0f, "400 dpi"};
  g.Brightness = {1, 0, -100, 100, 10};
  g.Highlight = {1, 255, 128, 255, 8};
  t.MaxWidth = 216;
  t.MaxHeight = 297;
  t.PaperNum = 2;
  std::strcpy(t.PaperName[0], "A4");
  t.PaperWidth[0] = 210;
  t.PaperHeight[0] = 297;
  std::strcpy(t.PaperName[1], "A5");
  t.PaperWidth[1] = 148;
  t.PaperHeight[1] = 210;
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
                    if ((m >= MIF_FINALSCANREQ && m <= MIF_MINIMIZED) || m == kMarker) received.push_back(m);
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
  // Waits for every message the panel posted so far; the number of `m`
  // among them (the others are dropped with them).
  size_t settle(uint32_t m = MIF_PRESCANREQ) {
    msg::postMessage(owner.handle(), kMarker, 0, 0);
    EXPECT_TRUE(received_(kMarker));
    const size_t n = static_cast<size_t>(std::count(received.begin(), received.end(), m));
    received.clear();
    return n;
  }
  E_ManInfo params() {
    E_ManInfo m{};
    p.GetParameter(&m);
    return m;
  }
  // The block the host hands back after a preview at `dpi` of the
  // current paper and type, with the whole paper selected.
  E_ManInfo previewBlock(uint32_t dpi, uint8_t reason = MMPR_SCNREQ) {
    E_ManInfo m = params();
    m.Prescan.Request = reason;
    m.Prescan.Changed = 1;
    m.Prescan.PreviewDpi = dpi;
    m.Last.PaperIndex = m.PaperSize;
    m.Last.TypeIndex = m.Head.ImageType;
    m.Last.PreviewDpi = dpi;
    return m;
  }
  // Opens the panel: the parameter window's driver; the preview in `view`.
  DialogDriver openPanel() {
    frontHandle = p.OpenUI(owner.handle(), MMSO_STANDALONE);
    DialogDriver d = findDialog(kCaption);
    EXPECT_TRUE(d);
    if (!d) return {};
    view = d.window()->findChild<QWidget*>("cSCNpimg");
    EXPECT_NE(view, nullptr);
    QCoreApplication::processEvents();
    settle();
    return DialogDriver(d.window()->findChild<plat::ui::FormWindow*>("cSCNpara"));
  }
  std::vector<QWidget*> shownPanelWindows() const {
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && dynamic_cast<plat::ui::FormWindow*>(w)) out.push_back(w);
    return out;
  }

  Entries p{};
  ScanConfigTable table{};
  msg::HWND frontHandle = 0;
  QWidget* view = nullptr;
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
  // A dialog of the panel: the window manager keeps it above the panel
  // when the panel is activated again (as a closing file dialog does).
  EXPECT_EQ(pr.window()->windowType(), Qt::Dialog);
  ASSERT_NE(pr.window()->windowHandle(), nullptr);
  EXPECT_EQ(pr.window()->windowHandle()->transientParent(), frontWindow->windowHandle());
  EXPECT_EQ(p.CheckUI(0), 0);
  EXPECT_EQ(barAt(pr, 0.01), QColor(Qt::white));
  EXPECT_EQ(p.CheckUI(100), 0);
  EXPECT_EQ(barAt(pr, 0.99), QColor(Qt::black));

  // A later start of the host activates it while it scans: the progress
  // window, not the disabled panel, is the one in front.
  msg::sendMessage(front, 0x0006, 1, 0);
  EXPECT_TRUE(until([&] { return QApplication::activeWindow() == pr.window(); }));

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
               {8, "The device or the file type does not support this scan."},
               {9, "The scan failed."},
               {10, "The page cannot be saved. Check the disk space and the folder."},
               {11, "The port server stopped or could not start. Try the scan again."},
               {12, "No device was found at the set port. Check the port and power."},
               {13, "The device reported an error. Check its display and try again."},
               {14, "The port is in use by another program. Close it and try again."},
               {15,
                "You have no right to open the port. Ask to join the group that owns its device file (dialout or lp), "
                "then log in again."},
               {16, "The scan failed."},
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

// An older or custom file without the optional texts: the link's kinds show
// "Connect" where the device cannot be reached, "Busy" for a port another
// program holds, "Initial" for a port the user may not open, and for the
// device's own error "Initial" while the scanner starts (before the panel
// has the scanner's table), else "OtherError"; never an empty box.
TEST_F(PanelTest, AFileWithoutTheOptionalTextsFallsBack) {
  std::string text = testkit::readFile(plat::path::programFolder() + "/Operface.cfg");
  for (const char* key : {"SaveFile=", "StackDown=", "NoDevice=", "DeviceError=", "PortInUse=", "PortDenied="}) {
    const size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    text.erase(at, text.find('\n', at) + 1 - at);
  }
  const std::string older = plat::path::join(root(), "Older.cfg");
  ASSERT_TRUE(testkit::writeFile(older, text));
  ASSERT_EQ(p.SetUp(older.c_str()), 1);
  struct Case {
    bool initialised;  // OperfaceInitial came (the host has started)
    int kind;
    const char* shown;
  } const cases[] = {{false, 12, "The device does not answer. Check its cable and power."},
                     {false, 13, "The scanner could not be started."},
                     {false, 14, "The device is busy. Try again later."},
                     {true, 10, "The scan failed."},
                     {true, 11, "The device does not answer. Check its cable and power."},
                     {true, 12, "The device does not answer. Check its cable and power."},
                     {true, 13, "The scan failed."},
                     {true, 14, "The device is busy. Try again later."},
                     {true, 15, "The scanner could not be started."}};
  plat::ui::script::Script script;
  for (const Case& c : cases) script.messageBox(plat::ui::id::Ok, c.shown);
  OperfaceSetupInfo setup{};
  bool initialised = false;
  for (const Case& c : cases) {
    if (c.initialised && !initialised) {
      ASSERT_EQ(p.Initial(&setup, &table, MMSO_STANDALONE), 1);
      initialised = true;
    }
    EXPECT_EQ(p.ErrorMsg(c.kind), 1) << c.kind;
  }
  const std::vector<plat::ui::script::Asked> asked = script.asked();
  ASSERT_EQ(asked.size(), std::size(cases));
  for (size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(asked[i].text, cases[i].shown) << cases[i].kind;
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

// ---- the parameter window, the preview and the tone windows

namespace para {
constexpr int AutoExposure = 19, Scan = 20, Preview = 21, ZoomIn = 22, ZoomOut = 23, ResetBrightness = 33;
constexpr int Brightness = 6145, BrightnessBox = 4609, ImageType = 5632, Resolution = 5633, Paper = 5634, Unit = 5635;
constexpr int Lock = 5888, Invert = 5889, Edge = 5890, SizeText = 5131, DataSize = 5132;
}  // namespace para
namespace pimg {
constexpr int VScroll = 6144, HScroll = 6145;
}  // namespace pimg

void key(QWidget* w, Qt::Key k) { QTest::keyClick(w, k); }

// Each control against the MIF_PRESCANREQ it posts and the preview copy it
// writes into PrescanInfo before.
TEST_F(PanelTest, ParameterControlsPostPrescanRequestsWithThePreviewCopy) {
  DialogDriver d = openPanel();
  ASSERT_TRUE(d);
  struct Case {
    const char* what;
    std::function<void()> act;
    size_t requests;
    uint8_t reason;
    uint32_t dpi;
    std::function<void(const PrescanInfo&)> check;
  };
  const auto none = [](const PrescanInfo&) {};
  const Case cases[] = {
      {"preview", [&] { d.click(para::Preview); }, 1, MMPR_SCNREQ, 25, none},
      {"automatic exposure", [&] { d.click(para::AutoExposure); }, 1, MMPR_ATEXPREQ, 25, none},
      {"zoom in", [&] { d.click(para::ZoomIn); }, 1, MMPR_ZOOMREQ, 50, none},
      {"zoom out", [&] { d.click(para::ZoomOut); }, 1, MMPR_ZOOMREQ, 25, none},
      {"invert", [&] { d.click(para::Invert); }, 1, MMPR_PARACHG, 25,
       [](const PrescanInfo& q) { EXPECT_EQ(q.Invert, 1); }},
      // EdgeOn 5: round(1.5 x the off level 2).
      {"edge on", [&] { d.click(para::Edge); }, 1, MMPR_PARACHG, 25,
       [](const PrescanInfo& q) { EXPECT_EQ(q.EdgeEnhancement, 3); }},
      {"edge off", [&] { d.click(para::Edge); }, 1, MMPR_PARACHG, 25,
       [](const PrescanInfo& q) { EXPECT_EQ(q.EdgeEnhancement, 2); }},
      {"brightness step",
       [&] {
         QWidget* bar = d.window()->findChild<QWidget*>(QString::number(para::Brightness));
         bar->setFocus();
         key(bar, Qt::Key_Right);
       },
       1, MMPR_PARACHG, 25, [](const PrescanInfo& q) { EXPECT_EQ(q.Values[1], 6); }},
      {"brightness reset", [&] { d.click(para::ResetBrightness); }, 1, MMPR_PARACHG, 25,
       [](const PrescanInfo& q) { EXPECT_EQ(q.Values[1], 5); }},
      {"brightness reset again: no change", [&] { d.click(para::ResetBrightness); }, 0, 0, 25, none},
      {"unit list: no request", [&] { d.choose(para::Unit, 2); }, 0, 0, 25, none},
      {"paper A5", [&] { d.choose(para::Paper, 1); }, 1, MMPR_PARACHG, 25,
       [](const PrescanInfo& q) {
         EXPECT_EQ(q.PaperIndex, 1);
         // 148 x 210 mm at 100 dpi, in 25 dpi preview pixels.
         EXPECT_EQ(q.SelLeft, 0u);
         EXPECT_EQ(q.SelRight, 145u);
         EXPECT_EQ(q.SelBottom, 206u);
       }},
      {"image type Grey", [&] { d.choose(para::ImageType, 1); }, 1, MMPR_PARACHG, 25,
       [](const PrescanInfo& q) { EXPECT_EQ(q.TypeIndex, 1); }},
      {"parameter reset", [&] { findDialog(kCaption).chooseMenuCommand(0x5A0); }, 1, MMPR_CLEARREQ, 25,
       [](const PrescanInfo& q) {
         EXPECT_EQ(q.TypeIndex, 0);
         EXPECT_EQ(q.PaperIndex, 0);
         EXPECT_EQ(q.Invert, 0);
         EXPECT_EQ(q.SelRight, 206u);
       }},
      {"image type Grey again", [&] { d.choose(para::ImageType, 1); }, 1, MMPR_PARACHG, 25,
       [](const PrescanInfo& q) { EXPECT_EQ(q.TypeIndex, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const E_ManInfo before = params();
    c.act();
    EXPECT_EQ(settle(), c.requests);
    const E_ManInfo after = params();
    EXPECT_EQ(after.Prescan.PreviewDpi, c.dpi);
    if (c.requests == 0) continue;
    EXPECT_EQ(after.Prescan.Request, c.reason);
    c.check(after.Prescan);
    (void)before;
  }
  // The grey type has no edge enhancement: its box is off and clear.
  EXPECT_FALSE(d.enabled(para::Edge));
  EXPECT_EQ(d.checked(para::Edge), plat::ui::BST_UNCHECKED);
  EXPECT_FALSE(d.enabled(para::Invert));
  d.click(para::Scan);
  EXPECT_EQ(settle(MIF_FINALSCANREQ), 1u);
}

TEST_F(PanelTest, ZoomStaysBetween25AndTheConfiguredMaximum) {
  DialogDriver d = openPanel();
  ASSERT_TRUE(d);
  const auto answer = [&] {  // the host's answer to each request
    E_ManInfo m = previewBlock(params().Prescan.PreviewDpi, MMPR_ZOOMREQ);
    p.SetParameter(&m);
  };
  EXPECT_FALSE(d.enabled(para::ZoomOut));
  for (uint32_t dpi : {50u, 100u}) {
    d.click(para::ZoomIn);
    answer();
    EXPECT_EQ(params().Prescan.PreviewDpi, dpi);
  }
  EXPECT_EQ(settle(), 2u);
  EXPECT_FALSE(d.enabled(para::ZoomIn));  // "ZoomInMax" 3: 25, 50 and 100
  EXPECT_TRUE(d.enabled(para::ZoomOut));
  d.click(para::ZoomOut);
  answer();
  d.click(para::ZoomOut);
  answer();
  EXPECT_EQ(params().Prescan.PreviewDpi, 25u);
  EXPECT_FALSE(d.enabled(para::ZoomOut));
  EXPECT_TRUE(d.enabled(para::ZoomIn));
  EXPECT_EQ(settle(), 2u);
}

TEST_F(PanelTest, ValueBoxesClampAndRestoreOnEnter) {
  DialogDriver d = openPanel();
  ASSERT_TRUE(d);
  auto* bar = d.window()->findChild<QScrollBar*>(QString::number(para::Brightness));
  ASSERT_NE(bar, nullptr);
  d.type(para::BrightnessBox, "999").press(plat::ui::vk::Return);
  EXPECT_EQ(d.text(para::BrightnessBox), "100");
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(params().Head.Values[1], 100);
  EXPECT_EQ(settle(), 1u);
  d.type(para::BrightnessBox, "12a").press(plat::ui::vk::Return);
  EXPECT_EQ(d.text(para::BrightnessBox), "100");
  d.type(para::BrightnessBox, "-40").press(plat::ui::vk::Return);
  EXPECT_EQ(params().Head.Values[1], -40);
  EXPECT_EQ(settle(), 1u);

  // A drag of the thumb asks for a preview at every new value.
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = option.sliderValue = bar->value();
  option.orientation = Qt::Horizontal;
  const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
  std::vector<int> values;
  QObject::connect(bar, &QScrollBar::valueChanged, bar, [&](int v) { values.push_back(v); });
  QTest::mousePress(bar, Qt::LeftButton, {}, thumb.center());
  for (int dx = 1; dx <= 12; ++dx) {
    const QPoint at = thumb.center() + QPoint(3 * dx, 0);
    QMouseEvent e(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(bar, &e);
  }
  QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb.center() + QPoint(36, 0));
  EXPECT_GE(values.size(), 2u);
  EXPECT_EQ(settle(), values.size());
  EXPECT_EQ(params().Head.Values[1], bar->value() - 100);
  EXPECT_EQ(d.text(para::BrightnessBox), std::to_string(bar->value() - 100));
}

// The room a line edit gives its text: the style's contents rect less the
// edit's text margins and the 2 px it keeps clear on each side itself.
QRect textArea(const QLineEdit& e) {
  QStyleOptionFrame o;
  o.initFrom(&e);
  o.rect = e.rect();
  o.lineWidth = e.hasFrame() ? e.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, &e) : 0;
  o.midLineWidth = 0;
  o.state |= QStyle::State_Sunken;
  const QRect r = e.style()->subElementRect(QStyle::SE_LineEditContents, &o, &e).marginsRemoved(e.textMargins());
  return r.adjusted(2, 0, -2, 0);
}

// The edit scrolls its text unless the text and its cursor's pixel fit the
// area; then the start of a "-127" goes out of sight.
bool showsWhole(const QLineEdit& e) { return e.fontMetrics().horizontalAdvance(e.text()) + 1 <= textArea(e).width(); }

TEST_F(PanelTest, ValueBoxesShowEveryValueOfTheirRangesWhole) {
  // The host's ranges of a 256-step device: -127 to 128, 0 to 255 or 256.
  for (ScanTypeEntry& e : table.Types) {
    e.Threshold = {1, 128, 0, 255, 8};
    for (ScanParamRange* r : {&e.Brightness, &e.Contrast, &e.GammaCurve, &e.Hue}) *r = {1, 0, -127, 128, 16};
    for (ScanParamRange* r : {&e.Saturation, &e.Luminance}) *r = {1, 128, 0, 256, 16};
    for (ScanParamRange* r : {&e.Highlight, &e.Shadow}) *r = {1, 0, 0, 255, 16};
  }
  OperfaceSetupInfo setup{};
  std::strcpy(setup.Name, "QLS Scanner");
  ASSERT_EQ(p.Initial(&setup, &table, MMSO_STANDALONE), 1);
  DialogDriver d = openPanel();
  ASSERT_TRUE(d);
  DialogDriver front = findDialog(kCaption);
  // Every position of every slider, and the box beside it.
  const auto check = [](QWidget* window, int slider, int box, const char* where) {
    auto* bar = window->findChild<QScrollBar*>(QString::number(slider));
    auto* edit = window->findChild<QLineEdit*>(QString::number(box));
    ASSERT_TRUE(bar && edit) << where << " " << box;
    int cut = 0;
    std::string first;
    for (int v = bar->minimum(); v <= bar->maximum(); ++v) {
      bar->setValue(v);
      if (!showsWhole(*edit) && cut++ == 0) first = edit->text().toStdString();
    }
    EXPECT_EQ(cut, 0) << where << " box " << box << " cuts \"" << first << "\" (" << edit->width() << " px, "
                      << textArea(*edit).width() << " px for its text, "
                      << edit->fontMetrics().horizontalAdvance(QString::fromStdString(first)) << " px needed)";
    EXPECT_GT(bar->maximum(), bar->minimum()) << where << " " << box;
  };
  // Each window numbers its sliders from 6144 and their boxes from 4608.
  for (int k = 0; k < 3; ++k) check(d.window(), 6144 + k, 4608 + k, "parameters");
  const struct {
    int command;
    const char* caption;
    int rows;
  } tones[] = {{0x550, "Gamma curve", 1}, {0x560, "Colour correction", 3}, {0x570, "Highlight and shadow", 2}};
  for (const auto& t : tones) {
    front.chooseMenuCommand(t.command);
    DialogDriver w = findDialog(t.caption);
    ASSERT_TRUE(w) << t.caption;
    for (int k = 0; k < t.rows; ++k) check(w.window(), 6144 + k, 4608 + k, t.caption);
  }
  settle();
}

TEST_F(PanelTest, ResolutionChangeScalesTheAreaAndKeepsItsMillimetres) {
  DialogDriver d = openPanel();
  ASSERT_TRUE(d);
  d.choose(para::ImageType, 1);  // Grey: 200 and 400 dpi
  E_ManInfo m = previewBlock(25);
  m.Sel = {100, 0, 50, 0, 299, 0, 449, 0};
  p.SetParameter(&m);
  const std::string size = d.text(para::SizeText);
  d.choose(para::Resolution, 1);
  const E_ManInfo got = params();
  EXPECT_EQ(got.Area.Left, 200u);
  EXPECT_EQ(got.Area.Top, 100u);
  EXPECT_EQ(got.Area.Right, 599u);
  EXPECT_EQ(got.Area.Bottom, 899u);
  EXPECT_EQ(d.text(para::SizeText), size);
  EXPECT_EQ(settle(), 1u);  // the image type only
}

// The host's block without a new image: the area still follows it.
TEST_F(PanelTest, AnAreaFromTheHostMovesTheFrame) {
  DialogDriver d = openPanel();
  ASSERT_TRUE(d);
  E_ManInfo m = params();
  m.Prescan.Changed = 0;
  m.Sel = {400, 0, 400, 0, 799, 0, 799, 0};
  p.SetParameter(&m);
  const QImage shot = plat::ui::renderWidget(*view);
  // At 25 of 100 dpi the frame's left side is at 17 + 100.
  EXPECT_NE(shot.pixelColor(117, 150), shot.pixelColor(116, 150));
  EXPECT_EQ(d.text(para::SizeText), "101.6 x 101.6");
}

TEST_F(PanelTest, ChoosingTheSelectedPaperAgainResetsTheAreaOnly) {
  DialogDriver d = openPanel();
  ASSERT_TRUE(d);
  E_ManInfo m = previewBlock(25);
  m.Sel = {100, 0, 50, 0, 299, 0, 449, 0};
  p.SetParameter(&m);
  // The list opened and its current item taken again.
  auto* combo = d.window()->findChild<QComboBox*>(QString::number(para::Paper));
  ASSERT_NE(combo, nullptr);
  combo->setFocus();
  combo->showPopup();
  ASSERT_TRUE(until([&] { return combo->view()->isVisible(); }));
  key(combo->view(), Qt::Key_Return);
  const E_ManInfo got = params();
  EXPECT_EQ(got.Sel.Left_W, 0);
  EXPECT_EQ(got.Sel.Right_W, 825);
  EXPECT_EQ(got.Sel.Right_F, 77);
  EXPECT_EQ(got.Sel.Bottom_W, 1168);
  EXPECT_EQ(d.text(para::SizeText), "210.0 x 297.0");
  EXPECT_EQ(settle(), 0u);
}

// Pointer paths on the 25 dpi preview of A4 at 100 dpi, and the area they
// leave in scan pixels (whole and hundredths) and on the size line.
TEST_F(PanelTest, AreaSelectionWithTheMouse) {
  DialogDriver d = openPanel();
  ASSERT_TRUE(d);
  struct Step {
    enum { Hover, Press, Move, Release } kind;
    QPoint at;
  };
  using S = Step;
  const QPoint a(40, 50), b(120, 150);
  const std::vector<Step> drawA = {{S::Press, a}, {S::Move, a + QPoint(5, 5)}, {S::Move, b}, {S::Release, b}};
  const auto then = [](std::vector<Step> first, const std::vector<Step>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
  };
  struct Case {
    const char* what;
    bool lock;  // set after the first path
    std::vector<Step> path;
    SelArea want;
    const char* mm;
  };
  const Case cases[] = {
      {"a new area inside the whole paper", false, drawA, {91, 86, 132, 15, 414, 38, 535, 59}, "82.2 x 102.7"},
      {"a move below the thresholds",
       false,
       {{S::Press, {60, 60}}, {S::Move, {62, 62}}, {S::Release, {62, 62}}},
       {0, 0, 0, 0, 825, 77, 1168, 29},
       "210.0 x 297.0"},
      {"the right edge past the left",
       false,
       then(drawA, {{S::Hover, {120, 100}}, {S::Press, {120, 100}}, {S::Move, {30, 100}}, {S::Release, {30, 100}}}),
       {51, 92, 132, 15, 94, 86, 535, 59},
       "11.2 x 102.7"},
      {"the top-left corner",
       false,
       then(drawA, {{S::Hover, a}, {S::Press, a}, {S::Move, {30, 40}}, {S::Release, {30, 40}}}),
       {51, 92, 92, 10, 414, 38, 535, 59},
       "92.3 x 112.9"},
      {"a small new area grows to the right",
       false,
       {{S::Press, {100, 100}}, {S::Move, {104, 104}}, {S::Move, {101, 101}}, {S::Release, {101, 101}}},
       {331, 51, 332, 37, 346, 48, 347, 38},
       " 4.1 x  4.1"},
      {"a small new area grows to the left",
       false,
       {{S::Press, {100, 100}}, {S::Move, {96, 96}}, {S::Move, {99, 99}}, {S::Release, {99, 99}}},
       {319, 52, 320, 35, 334, 50, 335, 37},
       " 4.1 x  4.1"},
      {"locked: a drag inside moves the area",
       true,
       then(drawA, {{S::Press, {80, 100}}, {S::Move, {90, 110}}, {S::Release, {90, 110}}}),
       {131, 80, 172, 19, 454, 32, 575, 64},
       "82.2 x 102.7"},
      {"locked: the move stops at the paper's edge",
       true,
       then(drawA, {{S::Press, {80, 100}}, {S::Move, {20, 100}}, {S::Release, {20, 100}}}),
       {0, 0, 132, 15, 322, 52, 535, 59},
       "82.2 x 102.7"},
      {"locked: a drag outside does nothing",
       true,
       then(drawA, {{S::Press, {30, 30}}, {S::Move, {35, 200}}, {S::Release, {35, 200}}}),
       {91, 86, 132, 15, 414, 38, 535, 59},
       "82.2 x 102.7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (d.checked(para::Lock)) d.click(para::Lock);
    E_ManInfo whole = previewBlock(25);
    whole.Sel = {0, 0, 0, 0, 825, 77, 1168, 29};
    p.SetParameter(&whole);
    bool locked = false;
    for (size_t i = 0; i < c.path.size(); ++i) {
      const Step& s = c.path[i];
      // The lock goes on after the area is drawn.
      if (c.lock && !locked && i == 4) {
        d.click(para::Lock);
        locked = true;
      }
      switch (s.kind) {
        case S::Hover: QTest::mouseMove(view, s.at); break;
        case S::Press: QTest::mousePress(view, Qt::LeftButton, {}, s.at); break;
        case S::Move: {
          QMouseEvent e(QEvent::MouseMove, s.at, view->mapToGlobal(s.at), Qt::NoButton, Qt::LeftButton, {});
          QApplication::sendEvent(view, &e);
          break;
        }
        case S::Release: QTest::mouseRelease(view, Qt::LeftButton, {}, s.at); break;
      }
    }
    const SelArea got = params().Sel;
    EXPECT_EQ(std::vector<int>(
                  {got.Left_W, got.Left_F, got.Top_W, got.Top_F, got.Right_W, got.Right_F, got.Bottom_W, got.Bottom_F}),
              std::vector<int>({c.want.Left_W, c.want.Left_F, c.want.Top_W, c.want.Top_F, c.want.Right_W,
                                c.want.Right_F, c.want.Bottom_W, c.want.Bottom_F}));
    EXPECT_EQ(d.text(para::SizeText), c.mm);
    EXPECT_EQ(settle(), 0u);  // a drag asks for no preview
  }
  // The size line in the other units.
  d.choose(para::Unit, 1);
  EXPECT_EQ(d.text(para::SizeText), " 3.2 x  4.0");
  d.choose(para::Unit, 2);
  EXPECT_EQ(d.text(para::SizeText), " 324 x  404");
  EXPECT_EQ(d.text(para::DataSize), "   383");  // 324 x 3 bytes a row, 404 rows
  // A double click selects the whole paper again.
  d.click(para::Lock);
  QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(60, 60));
  EXPECT_EQ(params().Sel.Right_W, 825);
  EXPECT_EQ(params().Sel.Left_W, 0);
  // The pointer is held in the image while the button is down, on the
  // line through the press point while an edge is dragged.
  const QRect image(view->mapToGlobal(QPoint(17, 17)), QSize(207, 292));  // A4 at 25 dots per inch
  QTest::mousePress(view, Qt::LeftButton, {}, a);
  EXPECT_EQ(plat::ui::pointerClip(), image);
  for (const QPoint at : {a + QPoint(5, 5), b}) {
    QMouseEvent e(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(view, &e);
  }
  QTest::mouseRelease(view, Qt::LeftButton, {}, b);
  EXPECT_NE(plat::ui::pointerClip(), image) << "free again";
  QTest::mouseMove(view, {120, 100});
  QTest::mousePress(view, Qt::LeftButton, {}, {120, 100});
  QMouseEvent edge(QEvent::MouseMove, QPoint(100, 100), view->mapToGlobal(QPoint(100, 100)), Qt::NoButton,
                   Qt::LeftButton, {});
  QApplication::sendEvent(view, &edge);
  EXPECT_EQ(plat::ui::pointerClip(), QRect(image.left(), view->mapToGlobal(QPoint(0, 100)).y(), 207, 1));
  QTest::mouseRelease(view, Qt::LeftButton, {}, {100, 100});
  settle();
}

TEST_F(PanelTest, ToneWindowsChangeAtOnceAndCloseUndoes) {
  DialogDriver d = openPanel();
  ASSERT_TRUE(d);
  DialogDriver front = findDialog(kCaption);
  constexpr int kGamma = 0x550, kDropOut = 0x580;
  const auto slider = [](DialogDriver& w, int id) {
    QWidget* bar = w.window()->findChild<QWidget*>(QString::number(id));
    bar->setFocus();
    return bar;
  };
  // Close after a change: the old gamma and one more request.
  front.chooseMenuCommand(kGamma);
  DialogDriver g = findDialog("Gamma curve");
  ASSERT_TRUE(g);
  EXPECT_EQ(g.text(4608), "22");
  EXPECT_EQ(g.focus(), kOk);
  key(slider(g, 6144), Qt::Key_Right);
  EXPECT_EQ(params().Head.Values[3], 23);
  EXPECT_EQ(g.text(4608), "23");
  EXPECT_EQ(settle(), 1u);
  g.click(kCancel);
  EXPECT_FALSE(g.isOpen());
  EXPECT_EQ(params().Head.Values[3], 22);
  EXPECT_EQ(settle(), 1u);
  // Close without a change asks for nothing; Apply keeps a typed value.
  front.chooseMenuCommand(kGamma);
  g = findDialog("Gamma curve");
  g.click(kCancel);
  EXPECT_EQ(settle(), 0u);
  front.chooseMenuCommand(kGamma);
  g = findDialog("Gamma curve");
  g.type(4608, "99").click(kOk);
  EXPECT_EQ(params().Head.Values[3], 30);  // clamped to the maximum
  EXPECT_EQ(settle(), 1u);

  // The drop-out radio buttons: the checked one clicked again clears all.
  front.chooseMenuCommand(kDropOut);
  DialogDriver o = findDialog("Drop-out colour");
  ASSERT_TRUE(o);
  o.click(4864);
  EXPECT_EQ(params().Head.DropOutColor, 1);
  EXPECT_EQ(o.checked(4864), plat::ui::BST_CHECKED);
  o.click(4864);
  EXPECT_EQ(params().Head.DropOutColor, 0);
  for (int id : {4864, 4865, 4866}) EXPECT_EQ(o.checked(id), plat::ui::BST_UNCHECKED);
  o.click(4866);
  EXPECT_EQ(settle(), 3u);
  o.click(kOk);
  EXPECT_EQ(params().Head.DropOutColor, 3);
  EXPECT_EQ(settle(), 0u);
}

TEST_F(PanelTest, ToneWindowsCascadeAndDrawTheHostsValues) {
  DialogDriver d = openPanel();
  ASSERT_TRUE(d);
  // The host's display gamma (a straight line) and corrected primaries.
  E_ManInfo m = previewBlock(25);
  for (int i = 0; i < 256; ++i) m.Prescan.DisplayGamma[i] = static_cast<uint8_t>(i);
  const uint8_t primaries[9] = {200, 10, 20, 30, 180, 40, 50, 60, 170};
  std::memcpy(m.Prescan.Primaries, primaries, sizeof primaries);
  p.SetParameter(&m);
  DialogDriver front = findDialog(kCaption);
  const std::pair<int, const char*> windows[] = {{0x550, "Gamma curve"},
                                                 {0x560, "Colour correction"},
                                                 {0x570, "Highlight and shadow"},
                                                 {0x580, "Drop-out colour"}};
  const operface::Units u = operface::MeasureUnits();
  QPoint previous;
  for (size_t i = 0; i < std::size(windows); ++i) {
    front.chooseMenuCommand(windows[i].first);
    DialogDriver w = findDialog(windows[i].second);
    ASSERT_TRUE(w) << windows[i].second;
    const QPoint at = w.window()->pos();
    if (i > 0) {
      EXPECT_EQ(at - previous, QPoint(u.cw, u.ch)) << windows[i].second;
    }
    previous = at;
  }
  const uint32_t beeps = plat::ui::beepCount();
  front.chooseMenuCommand(0x550);
  EXPECT_EQ(plat::ui::beepCount(), beeps + 1);

  auto* gamma = static_cast<plat::ui::FormWindow*>(findDialog("Gamma curve").window());
  const QImage curve = plat::ui::renderWidget(*gamma->client());
  // The label column: "Gamma" and a character, at least 6.
  const int L1 = std::max(6, (operface::TextWidth("Gamma") + u.cw - 1) / u.cw + 1);
  const int left = (L1 + 21) * u.cw, top = 2 * u.ch, side = 10 * u.cw;
  const int i = 128;
  EXPECT_EQ(curve.pixelColor(left + side * i / 256, top + side - side * i / 256), QColor(Qt::black));
  EXPECT_EQ(curve.pixelColor(left + side * i / 256 + 1, top + side - side * i / 256 - 3), QColor(Qt::white));
  // The colour swatches: red's corrected primary in the first.
  auto* colour = static_cast<plat::ui::FormWindow*>(findDialog("Colour correction").window());
  const QImage row = plat::ui::renderWidget(*colour->client());
  // "Green" + 1 character, or its width as painted + 1 where that is more.
  const int green = std::max(operface::TextWidth("Green"), operface::PaintedTextWidth("Green"));
  const int a = std::max(6, (green + u.cw - 1) / u.cw + 1);
  const int start = (colour->client()->width() - u.cw - u.cw * (3 * a + 17)) / 2;
  EXPECT_EQ(row.pixelColor(start + a * u.cw + 2, u.ch + 2), QColor(200, 10, 20));
  EXPECT_EQ(row.pixelColor(start + (2 * a + 6) * u.cw + 2, u.ch + 2), QColor(30, 180, 40));

  // The image type without them closes them, undoing their changes.
  d.choose(para::ImageType, 1);
  EXPECT_FALSE(findDialog("Gamma curve"));
  EXPECT_FALSE(findDialog("Colour correction"));
  EXPECT_FALSE(findDialog("Drop-out colour"));
  EXPECT_TRUE(findDialog("Highlight and shadow"));
}

// The preview image as the host hands it over: drawn when it fits its
// block, refused (white) when its palette count or extents do not.
TEST_F(PanelTest, PreviewImageIsCheckedAgainstItsBlock) {
  DialogDriver d = openPanel();
  ASSERT_TRUE(d);
  d.choose(para::ImageType, 1);  // 8-bit grey
  settle();
  const int w = 207, h = 292, stride = 208;
  const uint32_t block = plat::memory::globalAlloc(size_t(stride) * h);
  ASSERT_NE(block, 0u);
  std::memset(plat::memory::globalLock(block), 1, size_t(stride) * h);  // palette entry 1: black
  const auto show = [&](uint16_t count, uint32_t lines) {
    E_ManInfo m = previewBlock(25);
    m.Prescan.PreviewHandle = m.Prescan.PreviewBits = block;
    m.Prescan.PreviewBytesPerLine = stride;
    m.Prescan.PreviewLines = lines;
    m.Prescan.Palette.Count = count;
    std::memset(m.Prescan.Palette.Entries, 255, sizeof m.Prescan.Palette.Entries);
    m.Prescan.Palette.Entries[1][0] = m.Prescan.Palette.Entries[1][1] = m.Prescan.Palette.Entries[1][2] = 0;
    p.SetParameter(&m);
    return plat::ui::renderWidget(*view).pixelColor(17 + w / 2, 17 + h / 3);
  };
  EXPECT_EQ(show(256, h), QColor(Qt::black));
  EXPECT_EQ(show(300, h), QColor(Qt::white));
  EXPECT_EQ(show(256, h - 1), QColor(Qt::white));
  EXPECT_EQ(show(0, h), QColor(Qt::white));
  p.CloseUI();
  plat::memory::globalFree(block);
}

TEST(PanelGeometry, PreviewSizesConversionsAndCentring) {
  ScanConfigTable t = makeTable();
  const operface::PreviewSize at25 = operface::PreviewSizeFor(t, 0, 25);
  EXPECT_EQ(at25.w, 207);
  EXPECT_EQ(at25.vw, 207);
  EXPECT_EQ(at25.h, 292);
  const operface::PreviewSize at100 = operface::PreviewSizeFor(t, 0, 100);
  EXPECT_EQ(at100.w, 827);
  EXPECT_EQ(at100.h, 1169);
  EXPECT_EQ(at100.vw, 207);
  EXPECT_EQ(operface::PreviewSizeFor(t, 5, 25).w, 0);  // no such paper
  // Millimetres and pixels at dots per inch and per millimetre.
  const ScanResEntry dpi{1, 100.0f, 200.0f, ""}, dpmm{0, 8.0f, 8.0f, ""};
  EXPECT_DOUBLE_EQ(operface::Convert(210, operface::kMmToPxX, dpi).value, 826.77);
  EXPECT_DOUBLE_EQ(operface::Convert(210, operface::kMmToPxY, dpi).dpi, 200);
  EXPECT_NEAR(operface::Convert(826.77, operface::kPxToMmX, dpi).value, 210.0, 1e-9);
  EXPECT_NEAR(operface::Convert(10, operface::kMmToPxX, dpmm).value, 80.0, 1e-9);
  EXPECT_NEAR(operface::Convert(10, operface::kMmToPxX, dpmm).dpi, 203.2, 1e-9);
  // A small area in the lower right corner, centred within the image.
  EXPECT_EQ(operface::CentredScroll(800, 820, 190, 827), 827 - 190);
  EXPECT_EQ(operface::CentredScroll(400, 420, 190, 827), 400 + 10 - 95 - 17);
  EXPECT_EQ(operface::CentredScroll(20, 30, 190, 827), 0);
  // Area to rectangle and back: within a hundredth of a preview pixel,
  // and no drift when it goes on.
  const operface::Scale s = operface::ScaleOf(at25, t.Types[0].Resolutions[0]);
  operface::WorkArea a{91.86, 132.15, 414.38, 535.59};
  const operface::WorkArea once = operface::RectToArea(operface::AreaToRect(a, s), s);
  EXPECT_NEAR(once.left, a.left, s.sx * 0.01);
  EXPECT_NEAR(once.bottom, a.bottom, s.sy * 0.01);
  for (int i = 0; i < 50; ++i) a = operface::RectToArea(operface::AreaToRect(a, s), s);
  EXPECT_NEAR(a.left, once.left, 1e-9);
  EXPECT_NEAR(a.top, once.top, 1e-9);
  EXPECT_NEAR(a.right, once.right, 1e-9);
  EXPECT_NEAR(a.bottom, once.bottom, 1e-9);
}

// Zooming in with a small area in the lower right corner: the view
// scrolls so that the area is centred, within the image.
// Tab goes round the panel: from the parameter window's last button into
// the preview's scroll bars while they are shown and on to the image type
// list, Shift+Tab the other way; without them it wraps within the
// parameter window, to the zoom button that is enabled.
TEST_F(PanelTest, TabGoesRoundThroughThePreviewsScrollBars) {
  DialogDriver d = openPanel();
  ASSERT_TRUE(d);
  const auto tab = [](bool back) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    QCoreApplication::processEvents();
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName().toInt() : 0;
  };
  d.window()->findChild<QWidget*>(QString::number(para::ImageType))->setFocus();
  EXPECT_EQ(tab(true), para::ZoomIn) << "Zoom Out is disabled at 25 dots per inch";
  EXPECT_EQ(tab(false), para::ImageType);

  d.click(para::ZoomIn);
  E_ManInfo m = previewBlock(50, MMPR_ZOOMREQ);
  p.SetParameter(&m);
  ASSERT_TRUE(view->findChild<QScrollBar*>(QString::number(pimg::HScroll))->isVisible());
  d.window()->findChild<QWidget*>(QString::number(para::ZoomOut))->setFocus();
  for (const int next : {pimg::VScroll, pimg::HScroll, para::ImageType}) EXPECT_EQ(tab(false), next);
  for (const int back : {pimg::HScroll, pimg::VScroll, para::ZoomOut}) EXPECT_EQ(tab(true), back);
  settle();
}

TEST_F(PanelTest, ZoomCentresTheAreaInTheScrolledView) {
  DialogDriver d = openPanel();
  ASSERT_TRUE(d);
  auto* hbar = view->findChild<QScrollBar*>("6145");
  auto* vbar = view->findChild<QScrollBar*>("6144");
  ASSERT_TRUE(hbar && vbar);
  E_ManInfo m = previewBlock(25);
  m.Sel = {700, 0, 1000, 0, 780, 0, 1100, 0};
  p.SetParameter(&m);
  EXPECT_FALSE(hbar->isVisible());
  d.click(para::ZoomIn);
  d.click(para::ZoomIn);
  m = previewBlock(100, MMPR_ZOOMREQ);
  p.SetParameter(&m);
  ASSERT_TRUE(hbar->isVisible());
  const int cx = plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CXVSCROLL);
  EXPECT_EQ(hbar->maximum(), 827 - (207 - cx));
  EXPECT_EQ(hbar->value(), hbar->maximum());  // the area is at the right edge
  EXPECT_GT(vbar->value(), 0);
  EXPECT_LE(vbar->value(), vbar->maximum());
}
