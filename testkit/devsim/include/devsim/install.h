#pragma once
// The device stack installed for a test or the set-up script: the
// installer's own step (mfp/stack_setup.h) on a program folder of the suite
// root that holds links to every file of the build's program folder, so
// that each suite root has its own PtlLog.log.
#include <mfp/stack_setup.h>

#include <string>

namespace devsim {

struct InstallOptions : mfp::StackSetup {
  // The program folder to link to ("" = the running program's).
  std::string programFolder;
  // False when `folder` is placed already.
  bool linkProgramFolder = true;
};

using Installed = mfp::InstalledStack;

Installed installDeviceStack(const InstallOptions& options);

using mfp::setDeviceSetting;

}  // namespace devsim
