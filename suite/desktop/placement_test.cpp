// Every program that keeps its window's place: moved and sized as a user
// drags it under a window manager, then started and closed twenty times
// from the installed folder, it comes back exactly there each time, whole
// on the screen.  The programs run side by side, each on its own rounds.
#include <testkit/program.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <plat/path.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "installed_desktop.h"

namespace {

using namespace std::chrono_literals;
using suite::InstalledDesktop;
using testkit::Rect;

constexpr int kRounds = 20;

struct Keeper {
  const char* name;
  const char* folder;  // below c/Norvalent
  std::vector<std::string> args;
  const char* title;  // a word of its main window's title
  Rect moved;         // where the user puts the window's inside
};

// What went wrong for one program ("" when nothing did).
std::string keepsItsPlace(const Keeper& k) {
  InstalledDesktop& desktop = InstalledDesktop::get();
  const testkit::XDisplay& x = desktop.x();
  const std::string boxes = desktop.at(std::string("boxes-") + k.name + ".log");
  std::vector<std::string> args = k.args;
  for (std::string& a : args)
    if (a.starts_with("{root}")) a = desktop.at(a.substr(7));
  // One start: its window once the manager has framed it, then `check`
  // while it shows, then the frame's close and the program's end.
  // Its list of shown windows: a picture of one is kept once it has painted.
  const std::string windows = desktop.at(std::string("windows-") + k.name + ".log");
  const auto round = [&](int n, const std::function<std::string(unsigned window)>& check) -> std::string {
    const std::string where = std::string(k.name) + ", start " + std::to_string(n) + ": ";
    testkit::ToolProcess p;
    if (!desktop.start(p, k.folder, k.name, args, n == 0 ? windows : "", boxes)) return where + "did not start";
    unsigned window = 0;
    if (!testkit::waitUntil([&] {
          window = x.windowOf(p.pid(), k.title);
          return (window != 0 && x.framed(window)) || !p.running();
        }, 60s, 20ms) ||
        window == 0)
      return where + "showed no window titled \"" + k.title + "\"" + testkit::readFile(boxes);
    std::string failure = check(window);
    x.close(window);
    int code = p.wait(45s);
    if (p.running()) {
      // The close goes through the window manager, once; one that stalls
      // while another program's window of the same id goes may drop it.
      // The request the manager would have sent, sent straight, tells a
      // lost close from a program that does not end.
      std::fprintf(stderr, "%sit still runs 45 s after the manager's close; its delete request is sent straight\n",
                   where.c_str());
      x.deleteRequest(window);
      code = p.wait(45s);
    }
    if (failure.empty() && code != 0)
      failure = "the frame's close ended it with " + std::to_string(code) + (p.running() ? " (it still runs)" : "") +
                testkit::readFile(boxes);
    if (failure.empty() && !testkit::readFile(boxes).empty()) failure = "a box: " + testkit::readFile(boxes);
    return failure.empty() ? "" : where + failure;
  };
  // The user's move and size, once the window has painted as the user sees it.
  std::string failure = round(0, [&](unsigned window) -> std::string {
    if (!testkit::waitUntil([&] { return plat::path::exists(windows + ".0.png"); }, 30s))
      return "its window never painted";
    // The user takes hold of the frame, which makes the window active: a
    // place chosen before the window was first active is not kept.  The
    // programs start side by side and another's new window can take the
    // keyboard first, so it is asked again until the program's own list
    // shows its window active.
    const auto active = [&] {
      std::istringstream lines(testkit::readFile(windows));
      for (std::string line; std::getline(lines, line);)
        if (testkit::windowListColumn(line, 0).find(k.title) != std::string::npos &&
            testkit::windowListColumn(line, 3) == "active")
          return true;
      return false;
    };
    if (!testkit::waitUntil([&] {
          if (active()) return true;
          x.activate(window);
          return false;
        }, 30s, 500ms))
      return "its window never became active";
    x.moveResize(window, k.moved);
    Rect shown;
    if (testkit::waitUntil([&] { return (shown = x.clientRect(window)) == k.moved; }, 20s, 20ms)) return "";
    return "the manager's move left it at " + testkit::describe(shown);
  });
  for (int n = 1; n <= kRounds && failure.empty(); ++n) {
    failure = round(n, [&](unsigned window) -> std::string {
      Rect shown;
      if (!testkit::waitUntil([&] { return (shown = x.clientRect(window)) == k.moved; }, 20s, 20ms))
        return "shown at " + testkit::describe(shown) + ", left at " + testkit::describe(k.moved);
      const Rect frame = x.frameRect(window), screen = x.screen();
      if (frame.x < screen.x || frame.y < screen.y || frame.x + frame.width > screen.width ||
          frame.y + frame.height > screen.height)
        return "its frame " + testkit::describe(frame) + " is not whole on the screen";
      return "";
    });
  }
  return failure;
}

const Keeper kKeepers[] = {
    {"Paperdesk", "Paperdesk", {}, "Digital Paperdesk", {140, 110, 720, 520}},
    {"ZelMain", "Program", {"{root}/c/Norvalent/Samples/SampleFax.tif"}, "SampleFax", {170, 90, 760, 610}},
    {"Dispatcher", "Program", {}, "Fax Sender", {120, 150, 820, 560}},
    {"Logbook", "Program", {}, "Fax Journal", {200, 130, 780, 470}},
    {"Phonebook", "Program", {}, "Phone Book", {230, 170, 690, 450}},
    {"Coverlet", "Program", {"Quick.psf"}, "Cover Sheet Editor", {90, 140, 700, 600}},
};

TEST(WindowPlacement, EveryProgramComesBackWhereTheUserLeftItTwentyTimes) {
  InstalledDesktop& desktop = InstalledDesktop::get();
  if (!desktop.ready()) GTEST_SKIP() << desktop.error();
  // The fax sender reads the device's capabilities at its start.
  ASSERT_TRUE(desktop.startDevice());
  std::vector<std::future<std::string>> outcomes;
  for (const Keeper& k : kKeepers) outcomes.push_back(std::async(std::launch::async, [&k] { return keepsItsPlace(k); }));
  for (size_t i = 0; i < outcomes.size(); ++i) EXPECT_EQ(outcomes[i].get(), "") << kKeepers[i].name;
}

}  // namespace
