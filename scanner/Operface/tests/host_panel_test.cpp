// The scanner host with the real panel and the simulated scanner, in this
// process: started without arguments from the driver folder, it opens the
// panel as a window; the panel's Exit command ends the run; a scan of an
// area chosen with clicks, stand-alone into a file and, with the host as a
// process of its own, into a TWAIN application; a start without a device
// shows the box for no device at the port.
#include <scanhost/capabilities.h>
#include <scanhost/host.h>
#include "host_fixture.h"
#include "local_host.h"
#include "panel_clicks.h"

#include <gtest/gtest.h>
#include <plat/imagekit.h>
#include <plat/library.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/ui/form_window.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/testing.h>
#include <testkit/qt_app.h>
#include <testkit/twain_app.h>
#include <testkit/wait.h>

#include <scanner/operface.h>

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

namespace msg = plat::message;

class HostPanelTest : public scanhost::testing::ScanHostTest {
 protected:
  void SetUp() override {
    startFolder = QDir::currentPath();  // the fixture moves into the driver folder
    ScanHostTest::SetUp();
    testkit::qtApp();
    // The real panel in place of the stand-in.
    usePanel(plat::path::programFolder() + "/Operface.so");
  }
  // Runs the host until it ends, calling `step` every 20 ms meanwhile; the
  // run is stopped after 60 s.
  int runHost(const std::function<void()>& step) {
    QTimer poll, guard;
    QObject::connect(&poll, &QTimer::timeout, step);
    poll.start(20);
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
      ADD_FAILURE() << "the host did not end";
      QCoreApplication::exit(99);
    });
    guard.start(60000);
    return scanhost::RunScanHost({}, scanhost::HostRoutines());
  }
  QString startFolder;
};

using operface::testing::Shown;
using operface::testing::ShownFront;

TEST_F(HostPanelTest, TheHostOpensThePanelAndItsExitEndsTheRun) {
  startDevice();
  std::string caption, hostTitle;
  bool chosen = false;
  const int code = runHost([&] {
    plat::ui::FormWindow* front = ShownFront();
    if (!front || chosen) return;
    chosen = true;
    caption = front->windowTitle().toStdString();
    hostTitle = msg::windowText(msg::findWindow("qtscmain", nullptr));
    QDir().mkpath(startFolder + "/artefacts");
    EXPECT_TRUE(plat::ui::renderWidget(*front).save(startFolder + "/artefacts/operface_host_front.png"));
    plat::ui::script::DialogDriver(front).chooseMenuCommand(0x9999);
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(chosen);
  EXPECT_TRUE(caption.starts_with("QLS Scanner ")) << caption;
  EXPECT_GT(caption.size(), std::string("QLS Scanner ").size());
  EXPECT_EQ(hostTitle, caption);
  EXPECT_EQ(ShownFront(), nullptr);
  EXPECT_EQ(msg::findWindow("qtscmain", nullptr), 0u);
}

// The program itself, started from the program folder without an argument
// in the driver folder: its panel's front window appears with the host's
// caption, and the panel's Exit command ends the program.
TEST_F(HostPanelTest, TheProgramOpensThePanelWindow) {
  startDevice();
  plat::process::Process& host = start({}, {}, "ScanHost");
  msg::HWND front = 0;
  ASSERT_TRUE(testkit::waitUntil([&] { return (front = msg::findWindow("cSCNFront", nullptr)) != 0; }));
  const msg::HWND main = window(host.id());
  ASSERT_NE(main, 0u);
  EXPECT_TRUE(msg::windowText(main).starts_with("QLS Scanner "));
  EXPECT_EQ(msg::postMessage(front, msg::WM_COMMAND, 0x9999, 0), plat::ipc::Result::Ok);
  EXPECT_TRUE(ended(host));
  EXPECT_EQ(host.exitCode(), 0u);
}

// Stand-alone with the simulated scanner: Preview fills the preview, a drag
// selects an area and Scan writes exactly that area into the file the
// scripted save dialog names.
TEST_F(HostPanelTest, PreviewDragAndScanIntoAFile) {
  startDevice();
  const std::string path = rootPath("area.tif");  // in the root: no file of an earlier run is taken for this one
  plat::ui::script::Script script;
  script.saveFile(path, 1);
  operface::testing::PanelClicks clicks(0, 0, startFolder + "/artefacts");
  bool exited = false;
  const int code = runHost([&] {
    clicks.step();
    struct stat st;
    if (!clicks.done() || exited || ::stat(path.c_str(), &st) != 0) return;
    // The file appears while the scan still runs; the panel's menus come
    // back once it has ended.
    plat::ui::FormWindow* front = ShownFront();
    auto* bar = front ? front->findChild<QMenuBar*>() : nullptr;
    if (!bar || !bar->isEnabled() || Shown("cSCNexec")) return;
    plat::ui::script::DialogDriver(front).chooseMenuCommand(0x9999);
    exited = true;
  });
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(exited);
  const scanner::E_ManInfo& chosen = clicks.chosen();
  EXPECT_GT(chosen.Area.Left, 0u);
  EXPECT_GT(chosen.Area.Top, 0u);
  plat::imagekit::Probe probe;
  ASSERT_EQ(plat::imagekit::probe(path, 1, probe), plat::imagekit::Status::Ok);
  EXPECT_EQ(probe.page.width, chosen.Area.Right - chosen.Area.Left + 1);
  EXPECT_EQ(probe.page.height, chosen.Area.Bottom - chosen.Area.Top + 1);
  EXPECT_TRUE(script.asked().size() == 1u);
}

// Every image type and resolution the panel offers, against the simulated
// scanner's drawn sheet: the preview shows the sheet upright at its own
// scale (the red square, the green disc and the blue band where they lie on
// the sheet, white where a flipped or rescaled picture would put them), and
// a frame drawn over the red square scans that part of the sheet, in its
// colours, at the chosen resolution.
TEST_F(HostPanelTest, EveryTypeAndResolutionScansThePartOfTheSheetFramedInThePreview) {
  devsim::ScanSetup sheet;
  sheet.drawn = true;
  sheet.runningPolls = 0;
  // The types the host offers for this device, in its order, each at the
  // device's 75, 200 x 100, 200, 200 x 400, 300 and 600 dpi and its
  // 8 x 7.7 dot/mm.
  enum Kind { BlackAndWhite, Halftone, Grey, Colour };
  const Kind kinds[] = {BlackAndWhite, Halftone, Grey, Colour};
  const char* const resolutions[] = {"75 dpi", "200 x 100 dpi", "200 dpi", "200 x 400 dpi",
                                     "300 dpi", "600 dpi", "8 x 7.7 dot/mm"};
  // A point of the sheet in the preview window at 25 dots per inch (the
  // image starts 17 pixels in).
  const auto at = [](double mm) { return 17 + static_cast<int>(mm * 25 / 25.4); };
  for (int t = 0; t < 4; ++t) {
    const Kind kind = kinds[t];
    for (int r = 0; r < 7; ++r) {
      SCOPED_TRACE("type " + std::to_string(t) + " at " + resolutions[r]);
      // Each case on a fresh root: no area kept from the case before.
      TearDown();
      SetUp();
      startDevice({}, sheet);
      const std::string path = (startFolder + "/sheet.tif").toStdString();
      std::remove(path.c_str());
      plat::ui::script::Script script;
      script.saveFile(path, 1);
      // Inside the red square, clear of the diagonal: 61 to 71 mm across,
      // 34 to 38 mm down.
      operface::testing::PanelClicks clicks(t, r, {}, QPoint(at(61), at(34)), QPoint(at(71), at(38)));
      plat::imagekit::Bitmap page;
      bool exited = false;
      const int code = runHost([&] {
        clicks.step();
        struct stat st;
        if (!clicks.done() || exited || ::stat(path.c_str(), &st) != 0) return;
        plat::ui::FormWindow* front = ShownFront();
        auto* bar = front ? front->findChild<QMenuBar*>() : nullptr;
        if (!bar || !bar->isEnabled() || Shown("cSCNexec")) return;
        // The scan has ended once its file is whole (its directory is
        // written at the close).
        if (plat::imagekit::load(path, 1, 24, page) != plat::imagekit::Status::Ok) return;
        plat::ui::script::DialogDriver(front).chooseMenuCommand(0x9999);
        exited = true;
      });
      EXPECT_EQ(code, 0);
      ASSERT_TRUE(exited);
      // The preview, sheet side up.
      const QImage& shown = clicks.preview();
      // The mean colour of 5 x 5 preview pixels (halftone dots averaged).
      const auto mean = [&](int x, int y) {
        int sum[3] = {};
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx) {
            const QColor c = shown.pixelColor(x + dx, y + dy);
            sum[0] += c.red(), sum[1] += c.green(), sum[2] += c.blue();
          }
        return QColor(sum[0] / 25, sum[1] / 25, sum[2] / 25);
      };
      const auto lum = [](QColor c) { return (c.red() * 299 + c.green() * 587 + c.blue() * 114) / 1000; };
      const QColor square = mean(at(40), at(60)), band = mean(at(120), at(160)), disc = mean(at(150), at(60));
      EXPECT_LT(lum(square), 160) << "the red square";
      EXPECT_LT(lum(band), 160) << "the blue band";
      EXPECT_LT(lum(disc), 160) << "the green disc";
      // White: the tone table of the middle contrast of a -127 to 128
      // slider maps 255 to 254, and the scanner applies it.
      EXPECT_GE(lum(mean(at(120), at(137))), 250) << "white where a flipped sheet has its band";
      EXPECT_GE(lum(mean(at(100), at(25))), 250);
      EXPECT_GE(lum(mean(at(180), at(125))), 250) << "white where a larger sheet has its disc";
      if (kind == Colour) {
        EXPECT_GT(square.red(), 150);
        EXPECT_LT(square.green(), 100);
        EXPECT_GT(band.blue(), 150);
        EXPECT_GT(disc.green(), 120);
        EXPECT_LT(disc.red(), 100);
      }
      // The file: the framed part of the sheet.
      const scanner::E_ManInfo& chosen = clicks.chosen();
      EXPECT_EQ(page.width(), chosen.Area.Right - chosen.Area.Left + 1);
      EXPECT_EQ(page.height(), chosen.Area.Bottom - chosen.Area.Top + 1);
      uint64_t sum[3] = {}, n = 0;
      for (uint32_t y = 0; y < page.height(); ++y)
        for (uint32_t x = 0; x < page.width(); ++x, ++n)
          for (int c = 0; c < 3; ++c) sum[c] += page.line(y)[3 * x + 2 - c];  // red, green, blue
      ASSERT_GT(n, 0u);
      const double red = double(sum[0]) / n, green = double(sum[1]) / n, blue = double(sum[2]) / n;
      if (kind == Colour) {
        EXPECT_NEAR(red, 220, 12);
        EXPECT_NEAR(green, 30, 12);
        EXPECT_NEAR(blue, 30, 12);
      } else if (kind == Grey || kind == Halftone) {
        EXPECT_NEAR(red, 87, 12);  // the square's grey, in the halftone as a share of white dots
      } else {
        EXPECT_EQ(red, 0) << "black: below the threshold";
      }
    }
  }
}

// From a TWAIN application with ShowUI 1 through the source manager and the
// source: the host, a process of its own, opens the panel, where an image
// type and a resolution are chosen, Preview is clicked, an area dragged and
// Scan clicked; the application's native transfer is that area at that
// resolution and type.
TEST_F(HostPanelTest, ATwainApplicationGetsTheAreaChosenOnThePanel) {
  devsim::ScanSetup page;
  page.runningPolls = 0;
  startDevice({}, page);
  // The table the host will build for this device: the entries to choose.
  scanner::ScanTypeEntry type{};
  {
    scanhost::testing::LocalHost local;
    std::string error;
    ASSERT_TRUE(local.start(error)) << error;
    ASSERT_EQ(scanhost::DevIfReadDevCap(local.host), 1);
    ASSERT_GE(local.host.table.TypeNum, 2);
    type = local.host.table.Types[1];
    ASSERT_GE(type.ResolutionNum, 2);
  }
  linkTestLibrary("operface_clicking_host", "ClickingHost");
  setKey("Device Interface", "Name", "ClickingHost");
  const std::string record = rootPath("chosen.txt");
  ::setenv("OPERFACE_CLICKS_TYPE", "1", 1);
  ::setenv("OPERFACE_CLICKS_RESOLUTION", "1", 1);
  ::setenv("OPERFACE_CLICKS_RECORD", record.c_str(), 1);

  testkit::TwainApp app;
  ASSERT_TRUE(app.openManager());
  ASSERT_TRUE(app.findSource("QLS Scanner"));
  const TW_UINT16 opened = app.open();  // the host takes the settings with its environment
  for (const char* name : {"OPERFACE_CLICKS_TYPE", "OPERFACE_CLICKS_RESOLUTION", "OPERFACE_CLICKS_RECORD"})
    ::unsetenv(name);
  ASSERT_EQ(opened, TWRC_SUCCESS) << app.managerCondition();
  ASSERT_EQ(app.enable(true), TWRC_SUCCESS);
  EXPECT_TRUE(app.pumpUntil([&] { return app.noticed(MSG_XFERREADY); }, 120000));
  TW_HANDLE dib = nullptr;
  ASSERT_EQ(app.call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
  TW_DIBHEADER head;
  std::memcpy(&head, twGlobalLock(dib), sizeof head);
  twGlobalUnlock(dib);
  twGlobalFree(dib);
  TW_PENDINGXFERS pending{};
  EXPECT_EQ(app.call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  TW_USERINTERFACE ui{};
  EXPECT_EQ(app.call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  EXPECT_EQ(app.close(), TWRC_SUCCESS);

  uint32_t left = 0, top = 0, right = 0, bottom = 0, typeIndex = 0, resolution = 0;
  FILE* f = std::fopen(record.c_str(), "r");
  ASSERT_NE(f, nullptr) << "no Scan click";
  ASSERT_EQ(std::fscanf(f, "%u %u %u %u %u %u", &left, &top, &right, &bottom, &typeIndex, &resolution), 6);
  std::fclose(f);
  EXPECT_EQ(typeIndex, 1u);
  EXPECT_EQ(resolution, 1u);
  EXPECT_GT(left, 0u);
  EXPECT_GT(top, 0u);
  EXPECT_EQ(head.biWidth, int32_t(right - left + 1));
  EXPECT_EQ(head.biHeight, int32_t(bottom - top + 1));
  EXPECT_EQ(head.biBitCount, type.BitDepth);
  const scanner::ScanResEntry& r = type.Resolutions[1];
  const double perMetre = (r.Unit == 1 ? r.XResolution : r.XResolution * 25.4) / 25.4 * 1000;
  const double whole = std::floor(perMetre);
  EXPECT_EQ(head.biXPelsPerMeter, int32_t(whole) + (perMetre - whole >= 0.5 ? 1 : 0));
}

// Nothing answers on the configured port: the box says so, not only that
// the scanner could not be started.
// The port opens and nothing ever comes from it: no device is there, which
// is not a device that stopped answering.
TEST_F(HostPanelTest, AStartWithoutTheDeviceSaysNoDeviceIsAtThePort) {
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, "No device was found at the set port. Check the port and power.");
  const int code = runHost([] {});
  EXPECT_EQ(code, 0);
  const std::vector<plat::ui::script::Asked> asked = script.asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "Norvalent Scan");  // the configured name: no device named yet
  EXPECT_EQ(ShownFront(), nullptr);
}

}  // namespace
