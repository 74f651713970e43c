#pragma once
// The window toolkit's work of the frame's first paint that it shares
// between threads, begun on a thread of its own while the start reads its
// settings and libraries.
#include <plat/export.h>

#include <QFont>

#include <thread>
#include <vector>

namespace plat::ui {

// Connects the toolkit to the session bus, reads its list of the
// machine's fonts, finds the faces and fallbacks of the given fonts and
// loads the image format plug-ins (a picture read by its file name asks
// every one of them, and the theme's icons are SVG); the frame's start
// then finds them ready, and waits for the thread only when it has not
// finished.  Ends with the object (its thread joined).
class PLAT_EXPORT ToolkitWarmUp {
 public:
  explicit ToolkitWarmUp(std::vector<QFont> fonts);
  ~ToolkitWarmUp();
  ToolkitWarmUp(const ToolkitWarmUp&) = delete;
  ToolkitWarmUp& operator=(const ToolkitWarmUp&) = delete;

 private:
  std::thread thread_;
};

}  // namespace plat::ui
