#pragma once
// An editor's watch on the device data service while its window is open:
// about twice a second, a session whose service has stopped lets go of its
// channels (CMfpSession::LetGoOfStoppedService), so that the service can
// start again while the editor runs; once the service runs again the watch
// opens the session anew (every two seconds it looks), and so does the
// editor's next command if it comes first.
#include <QTimer>

namespace toollib {

class CMfpSession;

class CMfpServiceWatch {
 public:
  static constexpr int kIntervalMs = 500;
  static constexpr int kReopenTicks = 4;
  explicit CMfpServiceWatch(CMfpSession& session);

 private:
  QTimer timer_;
  int ticks_ = 0;
};

}  // namespace toollib
