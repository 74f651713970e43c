// The windows of the programs that the installer's programs test does not
// open, as a user meets them on a desktop: every button of their tool
// bars and bars shows a picture, and F1 shows the program's help page.
#include <testkit/program.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <plat/message.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "installed_desktop.h"

namespace {

using namespace std::chrono_literals;
using suite::InstalledDesktop;

struct Shown {
  const char* name;
  std::vector<std::string> args;
  const char* title;  // a word of the window F1 is pressed in
  // A tray program's window comes on a command to its hidden window: that
  // window's class and the command (the tray menu's item).
  const char* windowClass = nullptr;
  unsigned command = 0;
  bool device = false;  // the program talks to the device data service
  const char* label = nullptr;
};

std::ostream& operator<<(std::ostream& out, const Shown& s) { return out << (s.label ? s.label : s.name); }

using testkit::windowListColumn;

class ProgramWindowTest : public ::testing::TestWithParam<Shown> {};

TEST_P(ProgramWindowTest, ButtonsShowPicturesAndF1ShowsHelp) {
  InstalledDesktop& desktop = InstalledDesktop::get();
  if (!desktop.ready()) GTEST_SKIP() << desktop.error();
  const Shown& s = GetParam();
  if (s.device) {
    ASSERT_TRUE(desktop.startDevice());
  }
  const testkit::XDisplay& x = desktop.x();
  std::vector<std::string> args = s.args;
  for (std::string& a : args)
    if (a.starts_with("{root}")) a = desktop.at(a.substr(7));
  const std::string label = s.label ? s.label : s.name;
  const std::string windows = desktop.at("windows-" + label + ".log");
  testkit::ToolProcess p;
  ASSERT_TRUE(desktop.start(p, "Program", s.name, args, windows));
  // The window, whichever process of the program shows it.
  testkit::XWindow shown;
  const auto find = [&] {
    for (const testkit::XWindow& w : x.windows())
      if (w.title.find(s.title) != std::string::npos && x.framed(w.id)) {
        shown = w;
        return true;
      }
    return false;
  };
  if (s.windowClass) {
    ASSERT_TRUE(testkit::waitUntil([&] { return plat::message::findWindow(s.windowClass, nullptr) != 0; }, 60s))
        << s.name << " made no window of class " << s.windowClass;
    plat::message::postMessage(plat::message::findWindow(s.windowClass, nullptr), plat::message::WM_COMMAND,
                               s.command, 0);
  }
  ASSERT_TRUE(testkit::waitUntil(find, 60s, 20ms)) << s.name << " showed no window titled \"" << s.title << "\"";
  // Its bars' buttons, as its window list has them once it has painted.
  if (!s.windowClass) {
    ASSERT_TRUE(testkit::waitUntil([&] { return testkit::readFile(windows).find(s.title) != std::string::npos; }, 30s));
    std::istringstream lines(testkit::readFile(windows));
    for (std::string line; std::getline(lines, line);)
      EXPECT_EQ(windowListColumn(line, 2), "") << s.name << " has buttons without pictures: " << line;
  }
  // F1, the window active as a user's click makes it: the help window
  // titled with its page's title (a page not found leaves it "Help").
  const auto helpShown = [&] {
    for (const testkit::XWindow& w : x.windows())
      if (w.pid == shown.pid && w.title.starts_with("Help - ")) return true;
    return false;
  };
  ASSERT_TRUE(desktop.display().xdotool({"windowactivate", "--sync", std::to_string(shown.id)}).ok());
  ASSERT_TRUE(desktop.display().xdotool({"key", "F1"}).ok());
  EXPECT_TRUE(testkit::waitUntil(helpShown, 20s)) << s.name << ": F1 in \"" << shown.title << "\" showed no help";
  if (s.windowClass) x.close(shown.id);
  p.stop(10);
}

const Shown kShown[] = {
    {"VornMerge", {}, "Journal Merge"},
    {"Sentinel", {"Norvalent MFP"}, "Device Status Monitor", nullptr, 0, true},
    {"LumoView", {"{root}/c/Norvalent/Samples/SampleFax.tif"}, "SampleFax"},
    {"LumoEdit", {"{root}/c/Norvalent/Samples/SampleFax.tif"}, "SampleFax"},
    // The port server's question when the device's scan button asks for
    // the scanner program.
    {"PtlAsk", {"Start the scanner program?", "Scanner"}, "Scanner"},
    // The tray programs' windows: their about boxes, from the tray menu.
    {"Porter", {"-n"}, "About", "cPorter", 1535 + 3, true},
    {"gatedb", {}, "Telvora Gateway Server", "DBServer_Class", 102, false},
};

INSTANTIATE_TEST_SUITE_P(Installed, ProgramWindowTest, ::testing::ValuesIn(kShown),
                         [](const ::testing::TestParamInfo<Shown>& info) {
                           return std::string(info.param.label ? info.param.label : info.param.name);
                         });

}  // namespace
