#pragma once
// The windows of a virtual display as its window manager sees them: the
// programs' top-level windows with their process, title and place, and the
// manager's own requests a user makes through the frame (move, resize,
// close).
#include <memory>
#include <string>
#include <vector>

namespace testkit {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};
std::string describe(const Rect& r);

struct XWindow {
  unsigned id = 0;
  int pid = 0;
  std::string title;
};

class XDisplay {
 public:
  // Connects to display ":N"; `connected()` says whether it worked.
  explicit XDisplay(const std::string& display);
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  bool connected() const;
  // Whether a window manager has taken charge of the screen.
  bool managed() const;

  // The managed windows (the manager's client list), top-level ones only.
  std::vector<XWindow> windows() const;
  // The first managed window of process `pid` whose title holds `word`; 0 for none.
  unsigned windowOf(int pid, const std::string& word) const;
  // The window's inside (the program's own window) in screen coordinates.
  Rect clientRect(unsigned window) const;
  // The frame around it: the inside grown by the manager's decorations
  // (_NET_FRAME_EXTENTS); the inside itself until the manager has framed it.
  Rect frameRect(unsigned window) const;
  bool framed(unsigned window) const;
  Rect screen() const;

  // As a user's drag of the frame does: the manager moves and sizes the
  // window's inside to `inside`.
  void moveResize(unsigned window, const Rect& inside) const;
  // As a user's click on the frame does: the manager gives the window the
  // keyboard and raises it.
  void activate(unsigned window) const;
  // As the frame's close button does: the manager asks the program to
  // close the window.
  void close(unsigned window) const;
  // What the manager then sends the program (WM_DELETE_WINDOW), straight
  // from here, with no manager needed; the server has sent it on by the
  // time this returns.
  void deleteRequest(unsigned window) const;

 private:
  struct Connection;
  std::unique_ptr<Connection> c_;
};

}  // namespace testkit
