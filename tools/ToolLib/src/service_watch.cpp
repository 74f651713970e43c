#include <toollib/service_watch.h>

#include <toollib/mfp_session.h>

namespace toollib {

CMfpServiceWatch::CMfpServiceWatch(CMfpSession& session) {
  QObject::connect(&timer_, &QTimer::timeout, [this, &session] {
    if (session.LetGoOfStoppedService()) ticks_ = 0;
    // Once let go, about every two seconds a look whether the service runs again.
    if (session.LetGo() && ++ticks_ % kReopenTicks == 0) session.ReopenWhenServiceRuns();
  });
  timer_.start(kIntervalMs);
}

}  // namespace toollib
