#pragma once
// The device data service started for a test or a benchmark: from the
// program folder of links that the device chain made in the suite root
// (devsim::installDeviceStack), with NORVALENT_PROGRAM_DIR pointing there,
// so that its MfpCtrl.cfg and its "MfpTrace.log" are the suite root's own.
#include <plat/process.h>
#include <plat/service.h>

#include <map>
#include <string>

namespace datakeeper::testing {

inline constexpr const char* kDataKeeperServiceName = "Data Keeper";

// Sets values of MfpCtrl.cfg [service] in `folder` (its link to the shipped
// file becomes a copy first).
bool SetServiceSettings(const std::string& folder, const std::map<std::string, std::string>& values);
// The environment of a program started from `folder`.
plat::process::StartOptions ProgramFolderOptions(const std::string& folder);
// Starts the service process through the service module (Ok, or Gone when
// it ended before its service function ran).
plat::ipc::Result StartDataKeeperProcess(const std::string& folder, plat::service::Host& host);
// The process started and its readiness event set within `ms`.
bool StartDataKeeper(const std::string& folder, plat::service::Host& host, uint32_t ms = 20000);

}  // namespace datakeeper::testing
