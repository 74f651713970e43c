// MakeBpdFile: compiles a PPD into the BPD beside it when no fresh one is
// there.  Every failure is silent; the BPD is the only lasting effect.
#include <plat/export.h>

#include <cstring>

#include "ppd/bpd.h"

#ifndef PPD_VARIANT
#define PPD_VARIANT kFirst
#endif

NV_ENTRY void MakeBpdFile(const char* ppdPath) {
  plat::guardedEntry([&] {
    if (!ppdPath || !*ppdPath || std::strlen(ppdPath) > 1024) return;
    // Win32 limits the path to 260 characters.
    if (ppd::toUtf16(ppdPath).size() > 260) return;
    (void)ppd::loadOrCompileBpd(ppdPath, nullptr, 0, ppd::PpdVariant::PPD_VARIANT);
  });
}
