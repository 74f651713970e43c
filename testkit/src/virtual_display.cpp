#include <testkit/virtual_display.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>

namespace testkit {

using namespace std::chrono_literals;

bool VirtualDisplay::available() {
  return runTool({"sh", "-c", "command -v Xvfb && command -v xdotool"}).exitCode == 0;
}

namespace {

// A display number of this process's own: spread by process and start, so
// that servers of tests running side by side, and one still ending, never
// share a number (a server ending on a number removes its successor's
// socket; one still ending holds the number's abstract socket).
std::string nextDisplayNumber() {
  static std::atomic<unsigned> starts{0};
  const unsigned n = 200 + (unsigned(::getpid()) * 37u + starts++ * 101u) % 30000u;
  return ":" + std::to_string(n);
}

}  // namespace

bool VirtualDisplay::start(const std::string& screen) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    // -displayfd reports the number once the server takes clients; -noreset
    // keeps it taking them when its last client leaves (a reset refuses the
    // programs that connect meanwhile).
    if (!server_.start({"Xvfb", nextDisplayNumber(), "-displayfd", "1", "-noreset", "-screen", "0", screen, "-nolisten",
                        "tcp"}))
      return false;
    const std::optional<std::string> number = server_.readLine(30s);
    if (number && !number->empty()) {
      display_ = ":" + *number;
      if (runTool({"env", environmentEntry(), "xdotool", "getdisplaygeometry"}).ok()) return true;
    }
    server_.stop(5);
  }
  display_.clear();
  return false;
}

ToolRun VirtualDisplay::xdotool(std::vector<std::string> args) const {
  const bool search = !args.empty() && args.front() == "search";
  args.insert(args.begin(), {"env", environmentEntry(), "xdotool"});
  ToolRun run = runTool(args);
  // Xlib's own report of a failed request, after which xdotool exits.
  const auto brokenOff = [&] { return run.err.find("X Error of failed request") != std::string::npos; };
  for (int again = 0; search && again < 50 && brokenOff(); ++again) run = runTool(args);
  return run;
}

}  // namespace testkit
