// The printer files' install: the setup engine's command line, waited for.
#include <chrono>
#include <thread>

#include <plat/process.h>

#include "vorninst/vorninst.h"

NV_ENTRY int InstallUnidrvFiles() {
  return plat::guardedEntry(0, [] {
    plat::process::Process engine;
    if (plat::process::Process::start("RunDll setupx.dll,InstallHinfSection DefaultInstall 0 unidrvfiles.inf", {},
                                      engine) != plat::process::Result::Ok)
      return 0;
    // Looked at every 500 ms until it has ended, whatever its exit code.
    while (engine.running()) {
      plat::process::WaitResult w = engine.wait(500);
      if (w.status == plat::process::WaitResult::Failed) return 0;
    }
    return 1;
  });
}
