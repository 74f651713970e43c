// The scanner host with the real panel and the simulated scanner, in this
// process: started without arguments from the driver folder, it opens the
// panel as a window; the panel's Exit command ends the run; a start
// without a device shows the configured box.
#include "host.h"
#include "host_fixture.h"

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
#include <testkit/wait.h>

#include <scanner/operface.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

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

plat::ui::FormWindow* shownFront() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == "cSCNFront") return static_cast<plat::ui::FormWindow*>(w);
  return nullptr;
}

TEST_F(HostPanelTest, TheHostOpensThePanelAndItsExitEndsTheRun) {
  startDevice();
  std::string caption, hostTitle;
  bool chosen = false;
  const int code = runHost([&] {
    plat::ui::FormWindow* front = shownFront();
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
  EXPECT_EQ(shownFront(), nullptr);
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

bool shown(const char* className) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == className) return true;
  return false;
}

// Stand-alone with the simulated scanner: Preview fills the preview, a drag
// selects an area and Scan writes exactly that area into the file the
// scripted save dialog names.
TEST_F(HostPanelTest, PreviewDragAndScanIntoAFile) {
  startDevice();
  // The host's panel, loaded again by name: its exports read its state.
  plat::Library lib = plat::Library::load(plat::path::programFolder() + "/Operface.so");
  ASSERT_TRUE(lib);
  auto getParameter = reinterpret_cast<scanner::OperfaceGetParameterFn>(lib.symbol("OperfaceGetParameter"));
  ASSERT_NE(getParameter, nullptr);
  const std::string path = (startFolder + "/area.tif").toStdString();
  plat::ui::script::Script script;
  script.saveFile(path, 1);
  int step = 0;
  scanner::E_ManInfo chosen{};
  const auto params = [&] {
    scanner::E_ManInfo m{};
    getParameter(&m);
    return m;
  };
  const int code = runHost([&] {
    plat::ui::FormWindow* front = shownFront();
    if (!front || shown("cSCNexec")) return;
    auto* para = front->findChild<plat::ui::FormWindow*>("cSCNpara");
    QWidget* view = front->findChild<QWidget*>("cSCNpimg");
    if (!para || !view) return;
    plat::ui::script::DialogDriver d(para);
    struct stat st;
    switch (step) {
      case 0:
        d.click(21);  // Preview
        step = 1;
        break;
      case 1: {
        if (params().Prescan.PreviewBits == 0) return;
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(40, 50));
        for (const QPoint at : {QPoint(45, 55), QPoint(120, 150)}) {
          QMouseEvent e(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
          QApplication::sendEvent(view, &e);
        }
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(120, 150));
        chosen = params();
        QDir().mkpath(startFolder + "/artefacts");
        EXPECT_TRUE(plat::ui::renderWidget(*front).save(startFolder + "/artefacts/operface_host_preview.png"));
        d.click(20);  // Scan
        step = 2;
        break;
      }
      case 2:
        if (::stat(path.c_str(), &st) != 0) return;
        plat::ui::script::DialogDriver(front).chooseMenuCommand(0x9999);
        step = 3;
        break;
      default: break;
    }
  });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(step, 3);
  EXPECT_GT(chosen.Area.Left, 0u);
  EXPECT_GT(chosen.Area.Top, 0u);
  plat::imagekit::Probe probe;
  ASSERT_EQ(plat::imagekit::probe(path, 1, probe), plat::imagekit::Status::Ok);
  EXPECT_EQ(probe.page.width, chosen.Area.Right - chosen.Area.Left + 1);
  EXPECT_EQ(probe.page.height, chosen.Area.Bottom - chosen.Area.Top + 1);
  EXPECT_TRUE(script.asked().size() == 1u);
}

TEST_F(HostPanelTest, AStartWithoutTheDeviceShowsTheInitialBox) {
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, "The scanner could not be started.");
  const int code = runHost([] {});
  EXPECT_EQ(code, 0);
  const std::vector<plat::ui::script::Asked> asked = script.asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "Norvalent Scan");  // the configured name: no device named yet
  EXPECT_EQ(shownFront(), nullptr);
}

}  // namespace
