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

// The close with its outcome, for a spooler that passes it on: 1 when the
// job ended done; 0 when it failed (`errorCode` its non-zero code) or was
// aborted without an error (`errorCode` 0).
NV_ENTRY int ccDrvSplCloseJob(void* record, int32_t* errorCode) {
  // No record: 58; a close that could not run to its end (out of memory): 32.
  int32_t code = record ? 32 : 58;
  const int done = plat::guardedEntry(0, [&] {
    if (!record) return 0;
    int32_t err = 0;
    const int32_t status = capture::ccDrvSplClose(static_cast<CCDRVHANDLE*>(record), &err);
    code = err;
    return status == CC_STATUS_DONE ? 1 : 0;
  });
  if (errorCode) *errorCode = code;
  return done;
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
