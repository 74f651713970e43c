#pragma once
// An editor's watch on the device data service while its window is open:
// about twice a second, a session whose service has stopped lets go of its
// channels (CMfpSession::LetGoOfStoppedService), so that the service can
// start again while the editor runs; the editor's next command opens the
// session anew.
#include <QTimer>

namespace toollib {

class CMfpSession;

class CMfpServiceWatch {
 public:
  static constexpr int kIntervalMs = 500;
  explicit CMfpServiceWatch(CMfpSession& session);

 private:
  QTimer timer_;
};

}  // namespace toollib
