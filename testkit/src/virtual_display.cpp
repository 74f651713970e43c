#include <testkit/virtual_display.h>

#include <chrono>
#include <optional>

namespace testkit {

using namespace std::chrono_literals;

bool VirtualDisplay::available() {
  return runTool({"sh", "-c", "command -v Xvfb && command -v xdotool"}).exitCode == 0;
}

bool VirtualDisplay::start(const std::string& screen) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!server_.start({"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"})) return false;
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

}  // namespace testkit
