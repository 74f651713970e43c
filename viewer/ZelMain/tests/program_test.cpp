// The program ZelMain as its own process on a virtual X desktop: the
// window found by its composed title as a desktop tool finds it, a picture
// of it among the artefacts, and its window state changed by real input,
// written when it closes on a signal and read back by the next start.
#include <gtest/gtest.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/process.h>
#include <testkit/program.h>
#include <testkit/tools.h>
#include <testkit/virtual_display.h>
#include <testkit/wait.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>

#include <csignal>
#include <QImage>
#include <QSize>

#include "viewer_program_support.h"

namespace program_test {

using namespace std::chrono_literals;
using zelmaintest::ViewerProgram;

class DesktopProgram : public ViewerProgram {
 protected:
  void SetUp() override {
    ViewerProgram::SetUp();
    if (!testkit::VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb or xdotool";
    ASSERT_TRUE(x_.start());
  }
  void TearDown() override {
    if (process_.running()) {
      process_.terminate(1);
      process_.wait(10000);
    }
    x_.stop();
    ViewerProgram::TearDown();
  }
  // The program of the build under one of its names, over the test's program folder.
  void run(const std::string& name, const std::vector<std::string>& args) {
    runProgram(process_, name, args, "xcb", x_.environmentEntry());
  }
  testkit::ToolRun xdotool(std::vector<std::string> args) { return x_.xdotool(std::move(args)); }
  // The window whose title is the text, once the program shows it.
  std::string window(const std::string& title) {
    std::string id;
    EXPECT_TRUE(testkit::waitUntil(
        [&] {
          const testkit::ToolRun r = xdotool({"search", "--name", "^" + title + "$"});
          id = r.out.substr(0, r.out.find('\n'));
          return !id.empty() || !process_.running();
        },
        60s));
    EXPECT_TRUE(process_.running()) << "exit " << process_.exitCode();
    return id;
  }
  QSize windowSize(const std::string& id) {
    std::istringstream in(xdotool({"getwindowgeometry", "--shell", id}).out);
    std::string line;
    int w = 0, h = 0;
    while (std::getline(in, line)) {
      if (line.rfind("WIDTH=", 0) == 0) w = std::stoi(line.substr(6));
      if (line.rfind("HEIGHT=", 0) == 0) h = std::stoi(line.substr(7));
    }
    return QSize(w, h);
  }
  // SIGTERM closes the window as the user's close does; the program ends.
  void closeByUser() {
    ::kill(pid_t(process_.id()), SIGTERM);
    EXPECT_TRUE(process_.wait(30000).signalled());
  }

  testkit::VirtualDisplay x_;
  plat::process::Process process_;
};

// Started by one of its other names, the viewer tells the user that name
// when its start fails (a display that does not answer, a suite root that
// cannot be made): the user started "LumoView", not "ZelMain".
TEST_F(ViewerProgram, AFailedStartNamesTheProgramAsItWasStarted) {
  const std::string file = program_ + "/in-the-way";
  ASSERT_TRUE(testkit::runTool({"touch", file}).ok());
  struct Case {
    std::vector<std::string> env;
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"QT_QPA_PLATFORM=xcb", "DISPLAY=:29996"}, ": its windows cannot be shown: the display \":29996\""},
      // Without a display the refusal is said on stderr alone.
      {{"-u", "DISPLAY", "-u", "QT_QPA_PLATFORM", "NORVALENT_ROOT=" + file + "/root"}, " cannot start: the suite root"},
  };
  for (const char* name : {"LumoView", "LumoEdit", "ZelMain"}) {
    for (const Case& c : cases) {
      std::vector<std::string> argv{"env", "-u", "WAYLAND_DISPLAY"};
      argv.insert(argv.end(), c.env.begin(), c.env.end());
      argv.push_back("NORVALENT_PROGRAM_DIR=" + program_);
      argv.push_back(bin_ + "/" + name);
      const testkit::ToolRun r = testkit::runTool(argv);
      EXPECT_EQ(r.exitCode, 1) << name << r.err;
      EXPECT_EQ(r.err.rfind(name + std::string(c.says), 0), 0u) << name << ": " << r.err;
    }
  }
}

TEST_F(DesktopProgram, TheWindowIsFoundByItsTitleAndLeavesAPicture) {
  const std::string fax = sampleFax("SampleFax.tif");
  run("LumoView", {"/Ov", fax});
  const std::string id = window("Viewer View - \\[SampleFax\\]");
  ASSERT_FALSE(id.empty());
  const std::string artefacts =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "artefacts").string();
  std::filesystem::create_directories(artefacts);
  if (testkit::runTool({"sh", "-c", "command -v import"}).exitCode == 0) {
    // The picture once the window has painted (a window just mapped is black).
    const std::string shot = artefacts + "/zel_main_window_xvfb.png";
    EXPECT_TRUE(testkit::waitUntil(
        [&] {
          if (!testkit::runTool({"env", x_.environmentEntry(), "import", "-window", id, shot}).ok()) return false;
          const QImage picture(QString::fromStdString(shot));
          return !picture.isNull() && picture.pixel(picture.width() / 2, picture.height() / 2) != qRgb(0, 0, 0) &&
                 picture.pixel(10, 10) != qRgb(0, 0, 0);
        },
        60s, 200ms));
  }
  closeByUser();
  EXPECT_EQ(process_.exitCode(), 0);
}

TEST_F(DesktopProgram, TheWindowStateChangedByRealInputComesBackAfterARestart) {
  const std::string fax = faxDocument("fax.tif", 2);
  // A floating page bar saved off the screen, a known placement.
  ASSERT_TRUE(start({}));
  stop();
  setRegistryNumber("ToolBarPageStyle", 1);
  setRegistryNumber("ToolBarPageLeft", uint32_t(-5));
  setRegistryNumber("Left", 40), setRegistryNumber("Top", 30);
  setRegistryNumber("Width", 800), setRegistryNumber("Height", 600);
  run("ZelMain", {fax});
  const std::string id = window("Viewer - \\[fax\\]");
  ASSERT_FALSE(id.empty());
  // The user makes it smaller and closes the left window by its close button.
  ASSERT_TRUE(xdotool({"windowsize", id, "720", "540"}).ok());
  EXPECT_TRUE(testkit::waitUntil([&] { return windowSize(id) == QSize(720, 540); }));
  closeByUser();
  EXPECT_EQ(registryNumber("ToolBarPageStyle"), 2u);
  EXPECT_EQ(registryNumber("Width"), 720u);
  EXPECT_EQ(registryNumber("Height"), 540u);
  EXPECT_EQ(registryNumber("ViewerStyle"), 0u);
  run("ZelMain", {fax});
  const std::string again = window("Viewer - \\[fax\\]");
  ASSERT_FALSE(again.empty());
  EXPECT_TRUE(testkit::waitUntil([&] { return windowSize(again) == QSize(720, 540); })) << windowSize(again).width();
  closeByUser();
}

// The page to the clipboard: another program of the desktop takes it as
// PNG (xclip), and its pixels are the page's.
TEST_F(DesktopProgram, ThePageOnTheClipboardIsTakenAsPngByAnotherProgram) {
  if (testkit::runTool({"sh", "-c", "command -v xclip && command -v pngtopnm"}).exitCode != 0)
    GTEST_SKIP() << "no xclip or pngtopnm";
  const std::string doc = numberedDocument("clip.tif", 2);
  run("ZelMain", {doc});
  ASSERT_FALSE(window("Viewer - \\[clip\\]").empty());
  plat::message::HWND frame = 0;
  for (const plat::message::HWND w : plat::message::enumWindows()) {
    uint32_t pid = 0;
    plat::message::windowThreadProcessId(w, &pid);
    if (pid == process_.id() && plat::message::windowClassName(w) == "ZelMainFrame") frame = w;
  }
  ASSERT_NE(frame, 0u);
  // Page 2, then the page-to-clipboard command, as menu commands come.
  ASSERT_EQ(plat::message::postMessage(frame, plat::message::WM_COMMAND, 32857, 0), plat::message::Result::Ok);
  ASSERT_EQ(plat::message::postMessage(frame, plat::message::WM_COMMAND, 32788, 0), plat::message::Result::Ok);
  const std::string png = rootPath("clip.png");
  zelmaintest::Pnm picture;
  EXPECT_TRUE(testkit::waitUntil(
      [&] {
        const testkit::ToolRun r =
            testkit::runTool({"sh", "-c",
                              x_.environmentEntry() + " xclip -selection clipboard -t image/png -o > '" + png +
                                  "' && pngtopnm '" + png + "'"});
        picture = zelmaintest::readPpm(r.out);
        return r.ok() && picture.width == 102;
      },
      30s, 200ms));
  EXPECT_EQ(picture.width, 102);
  EXPECT_EQ(picture.height, 80);
  EXPECT_EQ(picture.rgb, zelmaintest::colourPageRgb(102, 80, 2));
  closeByUser();
}

}  // namespace program_test
