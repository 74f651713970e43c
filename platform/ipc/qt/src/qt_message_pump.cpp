#include <plat/qt_message_pump.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <utility>
#include <vector>

namespace plat::qt {

namespace {
// Messages handled per turn of the event loop before Qt gets it back.
constexpr int kBatch = 256;

using Filter = std::function<bool(const message::Msg&)>;
thread_local std::vector<std::pair<const void*, Filter>> threadFilters;

// A filter may dispatch and so run a nested loop that changes the list:
// each turn walks a copy.
bool threadFiltered(const message::Msg& m) {
  if (threadFilters.empty()) return false;
  const auto filters = threadFilters;
  for (const auto& f : filters)
    if (f.second(m)) return true;
  return false;
}
}  // namespace

void setThreadFilter(const void* owner, Filter filter) {
  std::erase_if(threadFilters, [owner](const auto& f) { return f.first == owner; });
  if (filter) threadFilters.emplace_back(owner, std::move(filter));
}

MessagePump::MessagePump(QObject* parent) : QObject(parent) {
  int fd = message::queueDescriptor();
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &MessagePump::drain);
  if (fd < 0) return;
  notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &MessagePump::drain);
  // Something may wait already.
  timer_->start(0);
}

MessagePump::~MessagePump() = default;

void MessagePump::drain() {
  message::Msg m;
  for (int handled = 0; handled < kBatch; ++handled) {
    if (!message::peekMessage(m, message::Peek::Remove)) {
      // The queue is drained and Qt's loop waits next: a starter waiting
      // for this program to be ready goes on.
      message::markInputIdle();
      armTimer();
      return;
    }
    if (m.message == message::WM_QUIT) {
      int code = static_cast<int>(static_cast<int64_t>(m.wParam));
      emit quitReceived(code);
      if (quitOnWmQuit_) {
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
          QCoreApplication::exit(code);
        } else {
          QThread::currentThread()->exit(code);
        }
      }
      continue;
    }
    if (filter_ && filter_(m)) continue;
    if (threadFiltered(m)) continue;
    if (m.hwnd != 0) message::dispatchMessage(m);
    else emit threadMessage(m);
  }
  timer_->start(0);  // more waits: come back after Qt's own events
}

void MessagePump::armTimer() {
  int ms = message::nextTimerMilliseconds();
  if (ms >= 0) timer_->start(ms);
  else timer_->stop();
}

}  // namespace plat::qt
