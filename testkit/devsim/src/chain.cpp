// The real chain: settings, the simulated device and the program folder.
#include <devsim/chain.h>
#include <devsim/terminal_holders.h>

#include <mfp/command_buffers.h>
#include <mfp/settings.h>

#include <plat/ipc.h>
#include <plat/path.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace devsim {

void EndPortServer() { KillPortServer(); }

int32_t KillPortServer() {
  mfp::SharedBuffer demand;
  if (!mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand)) return 0;
  // The id outlives a server that was killed and may name another program
  // by now, which must be left alone: only a server that runs is killed.
  const auto server = static_cast<uint32_t>(mfp::LoadWord(demand.data(), mfp::kServerProcessId));
  const bool alive = mfp::ServerAlive(demand.data(), server);
  demand.reset();
  if (!alive || ::kill(static_cast<pid_t>(server), SIGKILL) != 0) return 0;
  for (int waited = 0; mfp::ProcessAlive(server); waited += 5) {
    if (waited >= 20000) return 0;
    ::usleep(5000);
  }
  return static_cast<int32_t>(server);
}

bool DeviceChain::start(const std::string& root, const ChainOptions& options) {
  if (root != plat::path::suiteRoot()) {
    error_ = root + " is not the suite root";
    return false;
  }
  InstallOptions o;
  o.portName = options.portName;
  o.numbers = options.numbers;
  o.texts = options.texts;
  if (options.everyJobKind) AllowEveryJobKind(o);
  installed = installDeviceStack(o);
  if (!installed.ok) {
    error_ = installed.error;
    return false;
  }
  inFolder = installed.inFolder;
  outFolder = installed.outFolder;
  scanFolder = installed.scanFolder;
  if (!pty_.create() || !pty_.registerAs(options.portName)) {
    error_ = "cannot make the pseudo-terminal";
    return false;
  }
  FaultPlan plan;
  if (!FaultPlan::parse(options.faults, plan, error_)) return false;
  device = std::make_unique<Device>(options.profile, plan);
  fax = std::make_unique<FaxDevice>(*device);
  if (options.beforeStart) options.beforeStart(*device);
  device->start(pty_.masterFd());
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr || ::chdir(installed.folder.c_str()) != 0) {
    error_ = "cannot enter " + installed.folder;
    return false;
  }
  oldCwd_ = cwd;
  return true;
}

void DeviceChain::stop() {
  // The port server goes first, and is waited for: the terminal's number is
  // free for the next one made once it is closed here, and a server still
  // running then could open that one under the old name.
  EndPortServer();
  if (device) device->stop();
  // Closed while this chain's root is the current one, so that its name is
  // taken out of this root's registry, not out of the next test's.
  pty_.close();
  if (!oldCwd_.empty() && ::chdir(oldCwd_.c_str()) != 0) error_ = "cannot go back to " + oldCwd_;
  oldCwd_.clear();
}

std::string DeviceChain::holders() const { return TerminalHolders(pty_.slavePath()); }

std::string DeviceChain::folder(const std::string& name) const { return plat::path::join(installed.folder, name); }

std::string DeviceChain::log() const {
  std::ifstream in(folder("PtlLog.log"), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace devsim
