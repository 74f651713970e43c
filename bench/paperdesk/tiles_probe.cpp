// Loaded into a program ahead of its own libraries (LD_PRELOAD) by the
// start-to-painted-tiles benchmark: counts the widgets whose class name
// holds NORVALENT_PAINT_CLASS as they paint, and once a paint pass has
// painted at least NORVALENT_PAINT_AT_LEAST of them (1 without it) writes
// "painted <n>" to the file descriptor NORVALENT_PAINT_FD, n the widgets
// of the class painted so far.  The line goes out at the event loop's next
// turn after the pass (a posted event of high priority, ahead of the work
// the program posted for later), so after the window's flush.  With
// NORVALENT_PAINT_GRAB=<file.png> the window is written there first; with
// NORVALENT_PAINT_EXIT the process then ends at once (_exit), so that a
// profiler's run covers the start to the painted tiles only.  With
// NORVALENT_PAINT_TRACE=<file> every show, expose and paint of a window
// and every paint of the class is written there as a timeline: CLOCK_REALTIME
// in microseconds, the event and the object's class.  The program itself
// is not changed.
#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cstdio>
#include <string>
#include <typeinfo>
#include <unordered_set>

#include <unistd.h>

namespace {

// Writes one line of the timeline: the time t (now without it) in µs, then the text.
void traceLine(std::FILE* f, const std::string& text, const timespec* at = nullptr) {
  timespec t{};
  if (at) t = *at;
  else clock_gettime(CLOCK_REALTIME, &t);
  std::fprintf(f, "%lld.%06ld %s\n", (long long)t.tv_sec, t.tv_nsec / 1000, text.c_str());
}

class TilePaintWatch : public QObject {
 public:
  TilePaintWatch(std::string cls, int fd, size_t atLeast) : class_(std::move(cls)), fd_(fd), atLeast_(atLeast) {}

  bool eventFilter(QObject* o, QEvent* e) override {
    if (trace_) traceEvent(o, e);
    if (said_ || e->type() != QEvent::Paint || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (!std::strstr(typeid(*w).name(), class_.c_str())) return false;
    painted_.insert(w);
    window_ = w->window();
    if (!posted_) {
      posted_ = true;
      QCoreApplication::postEvent(this, new QEvent(kPassDone), Qt::HighEventPriority);
    }
    return false;
  }

 protected:
  void customEvent(QEvent* e) override {
    if (e->type() != kPassDone) return;
    posted_ = false;
    if (painted_.size() < atLeast_) return;
    said_ = true;
    if (const char* grab = std::getenv("NORVALENT_PAINT_GRAB"); grab && window_) window_->grab().save(grab);
    const std::string said = "painted " + std::to_string(painted_.size());
    const std::string line = said + "\n";
    [[maybe_unused]] const auto n = ::write(fd_, line.data(), line.size());
    if (trace_) {
      traceLine(trace_, "said " + said);
      std::fflush(trace_);
    }
    if (std::getenv("NORVALENT_PAINT_EXIT")) ::_exit(0);
  }

 private:
  void traceEvent(QObject* o, QEvent* e) {
    const char* what = nullptr;
    switch (e->type()) {
      case QEvent::Show: what = "show"; break;
      case QEvent::Expose: what = "expose"; break;
      case QEvent::Paint: what = "paint"; break;
      case QEvent::UpdateRequest: what = "update-request"; break;
      default: return;
    }
    const bool window = o->isWindowType() || (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow());
    const char* name = o->metaObject()->className();
    if (o->isWidgetType()) name = typeid(*static_cast<QWidget*>(o)).name();
    if (!window && !std::strstr(name, class_.c_str())) return;
    traceLine(trace_, std::string(what) + " " + name);
  }

 public:
  std::FILE* trace_ = nullptr;

 private:
  static constexpr QEvent::Type kPassDone = QEvent::Type(QEvent::User + 7);
  std::string class_;
  int fd_;
  size_t atLeast_;
  bool said_ = false, posted_ = false;
  std::unordered_set<const QWidget*> painted_;
  QWidget* window_ = nullptr;
};

// When the loader ran the probe's own initialiser (its libraries loaded).
timespec loadedAt{};
[[gnu::constructor]] void noteLoaded() { clock_gettime(CLOCK_REALTIME, &loadedAt); }

void watchTilePaints() {
  const char* cls = std::getenv("NORVALENT_PAINT_CLASS");
  const char* fd = std::getenv("NORVALENT_PAINT_FD");
  if (!cls || !fd) return;
  const char* atLeast = std::getenv("NORVALENT_PAINT_AT_LEAST");
  auto* watch = new TilePaintWatch(cls, std::atoi(fd), atLeast ? size_t(std::atoi(atLeast)) : 1);
  if (const char* trace = std::getenv("NORVALENT_PAINT_TRACE")) {
    watch->trace_ = std::fopen(trace, "w");
    if (watch->trace_) {
      traceLine(watch->trace_, "loaded", &loadedAt);
      traceLine(watch->trace_, "toolkit");
    }
  }
  QCoreApplication::instance()->installEventFilter(watch);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watchTilePaints)
