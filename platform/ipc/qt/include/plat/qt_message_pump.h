#pragma once
// Runs the calling thread's message queue (<plat/message.h>) inside the
// thread's Qt event loop: messages posted or sent to the thread's message
// windows reach their handlers there, timers fire there, and messages
// without a window come out as a signal.  Make one pump per thread, on the
// thread whose queue it serves, before its event loop runs.
#include <plat/export.h>
#include <plat/message.h>

#include <QObject>

#include <functional>

class QSocketNotifier;
class QTimer;

namespace plat::qt {

class PLAT_EXPORT MessagePump : public QObject {
  Q_OBJECT

 public:
  explicit MessagePump(QObject* parent = nullptr);
  ~MessagePump() override;

  // When set (the default), WM_QUIT ends the thread's event loop with its
  // exit code (QCoreApplication::exit on the main thread).
  void setQuitOnWmQuit(bool quit) { quitOnWmQuit_ = quit; }
  bool valid() const { return notifier_ != nullptr; }
  // Offers every posted message (thread or window) to `filter` before it
  // is dispatched; one the filter takes (true) goes no further, as in a
  // loop that lets a library's message procedure see each message first.
  void setFilter(std::function<bool(const plat::message::Msg& msg)> filter) { filter_ = std::move(filter); }

 signals:
  // A message posted to the thread without a window.
  void threadMessage(const plat::message::Msg& msg);
  // WM_QUIT came (postQuitMessage, or posted by another thread).
  void quitReceived(int exitCode);

 private:
  void drain();
  void armTimer();

  QSocketNotifier* notifier_ = nullptr;
  QTimer* timer_ = nullptr;
  bool quitOnWmQuit_ = true;
  std::function<bool(const plat::message::Msg&)> filter_;
};

// Filters that every pump of the calling thread offers each posted message
// to, after its own: a library's message procedure that the thread's
// windows depend on (a TWAIN source's) sees each message first, whoever
// made the pump.  One filter an owner; an empty filter removes the owner's.
PLAT_EXPORT void setThreadFilter(const void* owner, std::function<bool(const plat::message::Msg& msg)> filter);

}  // namespace plat::qt
