#pragma once
// The window toolkit's work of the frame's first paint that it shares
// between threads, begun on a thread of its own while the start reads its
// settings and libraries.
#include <plat/export.h>

#include <QFont>

#include <thread>
#include <vector>

namespace plat::ui {

// Reads the toolkit's list of the machine's fonts and finds the faces and
// fallbacks of the given fonts on one thread (the first window's first text
// needs them soonest), and connects the toolkit to the session bus and loads
// the image format plug-ins (a picture read by its file name asks every one
// of them, and the theme's icons are SVG) on another; the frame's start
// then finds them ready, and waits for a thread only when it has not
// finished.  Ends with the object (its threads joined).
class PLAT_EXPORT ToolkitWarmUp {
 public:
  explicit ToolkitWarmUp(std::vector<QFont> fonts);
  ~ToolkitWarmUp();
  ToolkitWarmUp(const ToolkitWarmUp&) = delete;
  ToolkitWarmUp& operator=(const ToolkitWarmUp&) = delete;

 private:
  std::thread fonts_, services_;
};

}  // namespace plat::ui
