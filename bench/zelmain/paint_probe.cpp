// Loaded into a viewer process ahead of its own libraries (LD_PRELOAD) by
// the first-page benchmark: once a widget whose class name holds
// NORVALENT_PAINT_CLASS has painted in a window whose title names a
// document ("... - [name]"), one line goes to the file descriptor
// NORVALENT_PAINT_FD, which the benchmark waits on.  With
// NORVALENT_PAINT_EXIT set the process then ends at once (_exit), so that a
// profiler run (perf, callgrind) covers the start to the first page only;
// with NORVALENT_PAINT_GRAB=<file.png> the window, as it then stands, is
// written there first (to compare the first screen of two builds).
// The program itself is not changed.
#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>

#include <unistd.h>

namespace {

class PaintWatch : public QObject {
 public:
  PaintWatch(std::string cls, int fd, bool exit) : class_(std::move(cls)), fd_(fd), exit_(exit) {}

  bool eventFilter(QObject* o, QEvent* e) override {
    if (said_ || e->type() != QEvent::Paint || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (!std::strstr(typeid(*w).name(), class_.c_str()) || !w->window()->windowTitle().contains('[')) return false;
    said_ = true;
    window_ = w->window();
    // Said once the paint event has been handled and the window flushed:
    // at the event loop's next turn, ahead of the work the program posted
    // for later (a posted event of high priority goes first).
    QCoreApplication::postEvent(this, new QEvent(kSay), Qt::HighEventPriority);
    return false;
  }

 protected:
  void customEvent(QEvent* e) override {
    if (e->type() != kSay) return;
    if (const char* grab = std::getenv("NORVALENT_PAINT_GRAB"); grab && window_) window_->grab().save(grab);
    [[maybe_unused]] const auto n = ::write(fd_, "painted\n", 8);
    if (exit_) ::_exit(0);
  }

 private:
  static constexpr QEvent::Type kSay = QEvent::Type(QEvent::User + 1);
  std::string class_;
  int fd_;
  bool exit_;
  bool said_ = false;
  QWidget* window_ = nullptr;
};

void watchPaints() {
  const char* cls = std::getenv("NORVALENT_PAINT_CLASS");
  const char* fd = std::getenv("NORVALENT_PAINT_FD");
  if (!cls || !fd) return;
  QCoreApplication::instance()->installEventFilter(
      new PaintWatch(cls, std::atoi(fd), std::getenv("NORVALENT_PAINT_EXIT") != nullptr));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watchPaints)
