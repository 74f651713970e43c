#pragma once
// A virtual X display for tests that run a real program's windows: Xvfb
// started on a display number it picks, and xdotool run against it.
// Tests skip when either tool is missing (`available`).
#include <testkit/tools.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

class VirtualDisplay {
 public:
  static bool available() { return runTool({"sh", "-c", "command -v Xvfb && command -v xdotool"}).exitCode == 0; }
  // The server started; false when it did not say its display in 30 s.
  bool start() {
    if (!x_.start({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"})) return false;
    const std::optional<std::string> d = x_.readLine(std::chrono::seconds(30));
    if (!d || d->empty()) return false;
    display_ = ":" + *d;
    return true;
  }
  void stop() { x_.stop(5); }
  // The display's name, ":<n>".
  const std::string& display() const { return display_; }
  ToolRun xdotool(std::vector<std::string> args) const {
    args.insert(args.begin(), {"env", "DISPLAY=" + display_, "xdotool"});
    return runTool(args);
  }

 private:
  ToolProcess x_;
  std::string display_;
};

}  // namespace testkit
