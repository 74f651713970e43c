// The scanner host with its panel as a user's installation has them: a
// suite root that only the installer prepared, the shipped DevSim as a
// process of its own on COM1 and the device data service; the host runs in
// this process from the installed program folder.  A colour scan of the
// simulated scanner's drawn sheet holds its colours, in the preview and in
// the saved file.
#include <scanhost/host.h>
#include "panel_clicks.h"

#include <gtest/gtest.h>
#include <plat/imagekit.h>
#include <plat/ui/form_window.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>
#include <testkit/shipped_device_fixture.h>

#include <QApplication>
#include <QMenuBar>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using operface::testing::Shown;
using operface::testing::ShownFront;

class ScanOnTheShippedDevice : public testkit::ShippedDeviceTest {
 protected:
  void SetUp() override {
    ShippedDeviceTest::SetUp();
    if (HasFatalFailure()) return;
    testkit::qtApp();
    ASSERT_NO_FATAL_FAILURE(startDevice());
    std::vector<char> cwd(4096);
    ASSERT_NE(::getcwd(cwd.data(), cwd.size()), nullptr);
    cwd_ = cwd.data();
    ASSERT_EQ(::chdir(programFolder.c_str()), 0);  // where the installer put drvcfg.cfg
  }
  void TearDown() override {
    if (!cwd_.empty()) {
      EXPECT_EQ(::chdir(cwd_.c_str()), 0);
    }
    ShippedDeviceTest::TearDown();
  }
  // Runs the host until it ends, calling `step` every 20 ms; stopped after
  // 60 s.
  static int runHost(const std::function<void()>& step) {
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

 private:
  std::string cwd_;
};

TEST_F(ScanOnTheShippedDevice, AColourScanHoldsTheSheetsColours) {
  const std::string path = rootPath("colour.tif");
  plat::ui::script::Script script;
  script.saveFile(path, 1);
  // Full Colour at 300 dpi; a frame inside the red square (61 to 71 mm
  // across, 34 to 38 mm down) on the preview at 25 dots per inch, whose
  // image starts 17 pixels in.
  const auto at = [](double mm) { return 17 + static_cast<int>(mm * 25 / 25.4); };
  operface::testing::PanelClicks clicks(3, 4, {}, QPoint(at(61), at(34)), QPoint(at(71), at(38)));
  plat::imagekit::Bitmap page;
  bool exited = false;
  const int code = runHost([&] {
    clicks.step();
    if (!clicks.done() || exited) return;
    plat::ui::FormWindow* front = ShownFront();
    auto* bar = front ? front->findChild<QMenuBar*>() : nullptr;
    if (!bar || !bar->isEnabled() || Shown("cSCNexec")) return;
    // The scan has ended once its file is whole.
    if (plat::imagekit::load(path, 1, 24, page) != plat::imagekit::Status::Ok) return;
    plat::ui::script::DialogDriver(front).chooseMenuCommand(0x9999);
    exited = true;
  });
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(exited);
  EXPECT_EQ(clicks.chosen().Head.ImageType, 3);

  // The preview: the red square and the blue band where the sheet has them.
  const QImage& shown = clicks.preview();
  const QColor square = shown.pixelColor(at(40), at(60)), band = shown.pixelColor(at(120), at(160));
  EXPECT_GT(square.red(), 150);
  EXPECT_LT(square.green(), 100);
  EXPECT_LT(band.red(), 100);
  EXPECT_GT(band.blue(), 150);

  // The file: the framed part of the red square, in red.
  ASSERT_GT(page.width() * page.height(), 0u);
  uint64_t sum[3] = {}, n = 0;
  for (uint32_t y = 0; y < page.height(); ++y)
    for (uint32_t x = 0; x < page.width(); ++x, ++n)
      for (int c = 0; c < 3; ++c) sum[c] += page.line(y)[3 * x + 2 - c];  // red, green, blue
  EXPECT_NEAR(double(sum[0]) / n, 220, 12);
  EXPECT_NEAR(double(sum[1]) / n, 30, 12);
  EXPECT_NEAR(double(sum[2]) / n, 30, 12);
}

}  // namespace
