#pragma once
// The window toolkit's font work of the frame's first paint, begun on a
// thread of its own while the start reads its settings and libraries.
#include <QFont>

#include <thread>
#include <vector>

namespace zelmain {

// Reads the toolkit's list of the machine's fonts and finds the faces and
// fallbacks of the given fonts, which the toolkit keeps for every thread;
// the frame's first text then finds them ready (it waits for the thread
// only when the thread has not finished).  Ends with the object.
class FontWarmUp {
 public:
  explicit FontWarmUp(std::vector<QFont> fonts);
  ~FontWarmUp();
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;

 private:
  std::thread thread_;
};

}  // namespace zelmain
