// AddrEnrol: the stand-in of the registration with network scanners.  The
// scanners' registration protocol is not known here, so the library takes
// the port controller's settings and callback and registers nothing on the
// network; in particular the address record (which carries the scan
// account's login and password) is never sent anywhere.
#include <porter/netscan_api.h>

#include <plat/export.h>

#include <mutex>

namespace {

struct Registration {
  std::mutex lock;
  bool active = false;
  int32_t udpPort = 0;
  uint32_t group = 0;
  int32_t lease = 0;
  porter::AddressInfoCallback callback = nullptr;
};

Registration& registration() {
  static Registration r;
  return r;
}

}  // namespace

NV_ENTRY int32_t NS_autoreg_initialize(int32_t udpPort, uint32_t group, int32_t lease,
                                       porter::AddressInfoCallback callback) {
  return plat::guardedEntry(int32_t{-1}, [&] {
    if (callback == nullptr || udpPort <= 0 || udpPort > 65535) return int32_t{-1};
    Registration& r = registration();
    std::lock_guard hold(r.lock);
    r.active = true;
    r.udpPort = udpPort;
    r.group = group;
    r.lease = lease;
    r.callback = callback;
    return int32_t{0};
  });
}

NV_ENTRY int32_t NS_autoreg_terminate() {
  return plat::guardedEntry(int32_t{-1}, [] {
    Registration& r = registration();
    std::lock_guard hold(r.lock);
    const bool was = r.active;
    r.active = false;
    r.callback = nullptr;
    return was ? int32_t{0} : int32_t{-1};
  });
}
