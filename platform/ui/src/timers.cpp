/*
 * Repeating timers known by number, all reporting to one handler; a number is in the map from set
 * until kill, which is what running tells.
 */
#include <plat/ui/timers.h>

#include <QTimer>

namespace plat::ui {

Timers::Timers(std::function<void(unsigned)> onTimer) : onTimer_(std::move(onTimer)) {}

Timers::~Timers() {
  for (auto& [id, t] : timers_) delete t;
}

void Timers::set(unsigned id, unsigned milliseconds) {
  QTimer*& t = timers_[id];
  if (!t) {
    t = new QTimer;
    QObject::connect(t, &QTimer::timeout, t, [this, id] {
      if (onTimer_) onTimer_(id);
    });
  }
  // Setting a running number starts it afresh with the new time. QTimer takes an int, so longer
  // times are capped at about 24.8 days.
  t->start(int(std::min<unsigned>(milliseconds, 0x7FFFFFFF)));
}

bool Timers::kill(unsigned id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  it->second->stop();
  it->second->deleteLater();  // the handler may be running on this very timer
  timers_.erase(it);
  return true;
}

bool Timers::running(unsigned id) const { return timers_.count(id) != 0; }

}  // namespace plat::ui
