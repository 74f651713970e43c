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
// profiler's run covers the start to the painted tiles only.  The program
// itself is not changed.
#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <unordered_set>

#include <unistd.h>

namespace {

class TilePaintWatch : public QObject {
 public:
  TilePaintWatch(std::string cls, int fd, size_t atLeast) : class_(std::move(cls)), fd_(fd), atLeast_(atLeast) {}

  bool eventFilter(QObject* o, QEvent* e) override {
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
    const std::string line = "painted " + std::to_string(painted_.size()) + "\n";
    [[maybe_unused]] const auto n = ::write(fd_, line.data(), line.size());
    if (std::getenv("NORVALENT_PAINT_EXIT")) ::_exit(0);
  }

 private:
  static constexpr QEvent::Type kPassDone = QEvent::Type(QEvent::User + 7);
  std::string class_;
  int fd_;
  size_t atLeast_;
  bool said_ = false, posted_ = false;
  std::unordered_set<const QWidget*> painted_;
  QWidget* window_ = nullptr;
};

void watchTilePaints() {
  const char* cls = std::getenv("NORVALENT_PAINT_CLASS");
  const char* fd = std::getenv("NORVALENT_PAINT_FD");
  if (!cls || !fd) return;
  const char* atLeast = std::getenv("NORVALENT_PAINT_AT_LEAST");
  QCoreApplication::instance()->installEventFilter(
      new TilePaintWatch(cls, std::atoi(fd), atLeast ? size_t(std::atoi(atLeast)) : 1));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watchTilePaints)
