#pragma once
// Numbered timers of a window, run in the thread's Qt event loop: setting a
// number that runs already starts it anew with the new period.
#include <plat/export.h>

#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace plat::ui {

class PLAT_EXPORT Timers {
 public:
  explicit Timers(std::function<void(unsigned id)> onTimer);
  ~Timers();
  Timers(const Timers&) = delete;
  Timers& operator=(const Timers&) = delete;

  void set(unsigned id, unsigned milliseconds);
  // False when no timer of that number runs.  The handler may kill its own timer.
  bool kill(unsigned id);
  bool running(unsigned id) const;

 private:
  std::function<void(unsigned)> onTimer_;
  std::map<unsigned, QTimer*> timers_;
};

}  // namespace plat::ui
