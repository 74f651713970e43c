#pragma once
// The window toolkit's work of the frame's first paint that it shares
// between threads, begun on a thread of its own while the start reads its
// settings and libraries.
#include <QFont>

#include <thread>
#include <vector>

namespace zelmain {

// Connects the toolkit to the session bus, reads its list of the
// machine's fonts, finds the faces and fallbacks of the given fonts and
// loads the image format plug-ins (the menu bar's first picture asks every
// one of them); the frame's start then finds them ready, and waits for the
// thread only when it has not finished.  Ends with the object.
class ToolkitWarmUp {
 public:
  explicit ToolkitWarmUp(std::vector<QFont> fonts);
  ~ToolkitWarmUp();
  ToolkitWarmUp(const ToolkitWarmUp&) = delete;
  ToolkitWarmUp& operator=(const ToolkitWarmUp&) = delete;

 private:
  std::thread thread_;
};

}  // namespace zelmain
