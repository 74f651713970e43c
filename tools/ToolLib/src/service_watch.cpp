#include <toollib/service_watch.h>

#include <toollib/mfp_session.h>

namespace toollib {

CMfpServiceWatch::CMfpServiceWatch(CMfpSession& session) {
  QObject::connect(&timer_, &QTimer::timeout, [&session] { session.LetGoOfStoppedService(); });
  timer_.start(kIntervalMs);
}

}  // namespace toollib
