#pragma once
// Percent progress of a long folder operation in the status bar: from
// `from` to `to` in equal steps (nothing shown when they are equal), the
// folder status back once the position reached 100.
#include <cstdint>

#include "store_app.h"

namespace paperdesk {

class FolderProgress {
 public:
  FolderProgress(uint32_t from, uint32_t to, uint64_t steps)
      : shown_(from != to), position_(float(from)), step_(steps ? (float(to) - float(from)) / float(steps) : 0) {
    show();
  }
  float position() const { return position_; }
  float step() const { return step_; }
  // Moves by `fraction` of one step.
  void advance(float fraction = 1) {
    position_ += step_ * fraction;
    show();
  }
  // Moves by one step without showing it (a part that showed its own).
  void passed() { position_ += step_; }
  void end() const {
    if (shown_ && position_ + 0.5f >= 100) theApp().SetProgressStatus(0, 0, 0);
  }

 private:
  void show() const {
    if (shown_) theApp().SetProgressStatus(1, uint32_t(position_ + 0.5f), 0);
  }
  bool shown_;
  float position_, step_;
};

}  // namespace paperdesk
