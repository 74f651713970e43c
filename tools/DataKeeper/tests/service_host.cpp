#include "service_host.h"

#include <conduit/IpcMsg.h>

#include <plat/path.h>
#include <plat/profile.h>

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace datakeeper::testing {

bool SetServiceSettings(const std::string& folder, const std::map<std::string, std::string>& values) {
  const std::string cfg = plat::path::join(folder, "MfpCtrl.cfg");
  std::stringstream shipped;
  shipped << std::ifstream(cfg).rdbuf();
  ::unlink(cfg.c_str());
  if (!(std::ofstream(cfg) << shipped.str())) return false;
  for (const auto& [key, value] : values)
    if (!plat::profile::writeString("service", key.c_str(), value.c_str(), cfg)) return false;
  return true;
}

plat::process::StartOptions ProgramFolderOptions(const std::string& folder) {
  std::vector<std::string> env;
  for (const std::string& e : plat::process::currentEnvironment())
    if (e.rfind("NORVALENT_PROGRAM_DIR=", 0) != 0) env.push_back(e);
  env.push_back("NORVALENT_PROGRAM_DIR=" + folder);
  plat::process::StartOptions options;
  options.environment = env;
  // A service left running by a test killed mid-way would keep the test's
  // output open and its name taken.
  options.endsWithStarter = true;
  return options;
}

plat::ipc::Result StartDataKeeperProcess(const std::string& folder, plat::service::Host& host) {
  // A log left in the build's program folder by a service run by hand is
  // not this one's.
  ::unlink(plat::path::join(folder, "MfpTrace.log").c_str());
  return plat::service::Host::startChild(kDataKeeperServiceName, {plat::path::join(folder, "DataKeeper")}, host,
                                         10000, ProgramFolderOptions(folder));
}

bool StartDataKeeper(const std::string& folder, plat::service::Host& host, uint32_t ms) {
  if (StartDataKeeperProcess(folder, host) != plat::ipc::Result::Ok) return false;
  plat::ipc::Event ready;
  return plat::ipc::Event::open(INPROCESS_EVENT_NAME, ready) == plat::ipc::Result::Ok &&
         plat::ipc::wait(ready, ms).signalled();
}

}  // namespace datakeeper::testing
