// The receiver's entries, bound by name by the port controller.
#include "lpd_receiver.h"

#include <plat/export.h>

NV_ENTRY int32_t LpdHostStart(int32_t port, const char* folder, porter::LpdReceiveCallback callback) {
  return plat::guardedEntry(int32_t{-1}, [&] {
    // A null folder is passed as an empty string, since std::string cannot be built from null. A
    // second start while running returns EBUSY.
    return lpdhost::TheReceiver().start(port, folder != nullptr ? folder : "", callback);
  });
}

NV_ENTRY int32_t LpdHostEnd() {
  return plat::guardedEntry(int32_t{-1}, [] { return lpdhost::TheReceiver().stop(); });
}

NV_ENTRY int32_t LpdHostPathChange(const char* folder) {
  return plat::guardedEntry(int32_t{-1}, [&] {
    // Sessions read the folder as they begin, so connections already being served keep the
    // previous one.
    lpdhost::TheReceiver().setFolder(folder != nullptr ? folder : "");
    return int32_t{0};
  });
}
