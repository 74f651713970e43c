// The entries of capdrvcm that capdrv binds by name.
#include "capdrvcm.h"

#include <plat/export.h>

NV_ENTRY void* ccDrvSplStartDoc(void* printer, uint32_t jobId, const void* instance) {
  return plat::guardedEntry(static_cast<void*>(nullptr), [&]() -> void* {
    return capture::ccDrvSplStartDoc(printer, jobId, instance);
  });
}

NV_ENTRY int ccDrvSplWritePrinter(void* record, const void* buffer, uint32_t count, uint32_t* written) {
  if (written) *written = count;
  return plat::guardedEntry(0, [&] {
    return capture::ccDrvSplWritePrinter(static_cast<CCDRVHANDLE*>(record), buffer, count, written);
  });
}

NV_ENTRY void ccDrvSplEndDoc(void* record) {
  plat::guardedEntry([&] { capture::ccDrvSplEndDoc(static_cast<CCDRVHANDLE*>(record)); });
}

NV_ENTRY void ccDrvSplClose(void* record) {
  plat::guardedEntry([&] { capture::ccDrvSplClose(static_cast<CCDRVHANDLE*>(record)); });
}

NV_ENTRY int ccDrvSplStartPage(void* record) {
  return plat::guardedEntry(0, [&] { return capture::ccDrvSplStartPage(static_cast<CCDRVHANDLE*>(record)); });
}

NV_ENTRY int ccDrvSplEndPage(void* record) {
  return plat::guardedEntry(0, [&] { return capture::ccDrvSplEndPage(static_cast<CCDRVHANDLE*>(record)); });
}

NV_ENTRY void ccDrvSplAbort(void* record) {
  plat::guardedEntry([&] { capture::ccDrvSplAbort(static_cast<CCDRVHANDLE*>(record)); });
}
