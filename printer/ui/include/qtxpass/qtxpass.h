#pragma once
// Qtxpass: the security-print PIN dialog.  The caller's buffer holds the
// PIN as a NUL-terminated string of at most four digits in at least five
// bytes; the dialog writes back exactly its first four bytes (the typed
// digits, or four zero bytes for an empty PIN; Cancel writes back what was
// there).
#include <plat/export.h>

#include <cstdint>

// Shows the dialog owned by `parent` (a window handle of this process, or
// 0) and returns 0 when it closes.
NV_ENTRY int fnQtxpass(uint32_t parent, char* pin);

class PLAT_EXPORT CQtxpass {
 public:
  CQtxpass();
  CQtxpass& operator=(const CQtxpass&);
};

extern "C" PLAT_EXPORT int nQtxpass;
