#pragma once
// A virtual X server (Xvfb) on a free display for a test that runs a
// program on a desktop of its own.
#include <testkit/tools.h>

#include <string>
#include <vector>

namespace testkit {

class VirtualDisplay {
 public:
  // Whether Xvfb and xdotool are on the machine (the tests skip without them).
  static bool available();
  // Starts the server and returns once a client has connected to it.  A
  // server that reports its display but takes no client (one ending on the
  // same display number can remove the new one's sockets) is stopped and
  // another started, up to three times.
  bool start(const std::string& screen = "1280x1024x24");
  // ":N", once started.
  const std::string& display() const { return display_; }
  // "DISPLAY=:N", for a program's environment.
  std::string environmentEntry() const { return "DISPLAY=" + display_; }
  void stop() { server_.stop(5); }
  // xdotool run against the display.  A search walks the window tree, and
  // a window that goes away meanwhile (a tip or dialog closing) ends it
  // with an X error and no windows found: it is run again, so that an empty
  // answer means that no window matches, never that one closed elsewhere.
  ToolRun xdotool(std::vector<std::string> args) const;

 private:
  ToolProcess server_;
  std::string display_;
};

}  // namespace testkit
