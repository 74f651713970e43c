// Setting up and stopping the redirector, its settings, and the fax
// program's priorities.
#include "redirector.h"

#include <mfp/settings.h>
#include <mfp/system_table.h>

#include <plat/folders.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/registry.h>

#include <cctype>
#include <chrono>
#include <thread>
#include <unordered_map>
#include <vector>

namespace rqtncrd {

namespace {

// A pump that does not end in this time (a call into the byte stream that
// hangs) keeps its memory: the block is not freed under it.
constexpr uint32_t kPumpEndWaitMs = 20000;

uint32_t dword(const std::string& key, const char* name, uint32_t def) {
  uint32_t v = def;
  mfp::ReadRegDword(mfp::HKEY_LOCAL_MACHINE, key, name, &v, def);
  return v;
}

// The fax program's folder from its registry entry; empty when it is not
// installed.
std::string faxProgramFolder() {
  plat::registry::Key k;
  std::string installPath;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, "Software\\MEGASOFT\\STARFAX", k) !=
          plat::registry::Result::Ok ||
      k.queryString("InstallPath", installPath) != plat::registry::Result::Ok)
    return {};
  return installPath;
}

}  // namespace

Settings ReadSettings(const std::string& folder) {
  Settings s;
  const std::string cfg =
      folder.empty() ? mfp::kPtlCtrlFileName : plat::path::join(folder, mfp::kPtlCtrlFileName);
  s.mfpSubkey = plat::profile::getText("initialization", "mfp_subkey", kDefaultMfpSubkey, cfg);
  s.shortPoll = dword(s.mfpSubkey, "ShortPoll", 20);
  s.longPoll = dword(s.mfpSubkey, "LongPoll", 100);
  s.idleCount = dword(s.mfpSubkey, "IdleCount", 10);
  s.starFax = dword(s.mfpSubkey, "StarFax", 1);
  s.stopWaitMs = dword(s.mfpSubkey, "Redirector Stop Wait", 15000);
  s.unloadPauseMs = dword(s.mfpSubkey, "Redirector Unload Pause", 5000);
  char port[21] = {};
  mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, s.mfpSubkey, "Redirect Port", port, sizeof port, "");
  s.portName = port;
  if (s.portName.empty()) {
    s.portName = mfp::ChooseRedirectPort();
    mfp::WriteRegString(mfp::HKEY_LOCAL_MACHINE, s.mfpSubkey, "Redirect Port", s.portName.c_str(),
                        static_cast<uint32_t>(s.portName.size()));
  }
  return s;
}

void WriteFaxProgramPriorities(const std::string& mfpSubkey, const std::string& modemFile) {
  const std::string installPath = faxProgramFolder();
  if (installPath.empty()) return;
  const std::string modemIni = plat::path::join(installPath, "SFWMODEM.INI");
  if (modemIni.size() >= 260) return;
  const std::string cls = std::to_string(dword(mfpSubkey, "PriorityClass", 2));
  const std::string current = std::to_string(dword(mfpSubkey, "PriorityCurrent", 1));
  const std::string server = std::to_string(dword(mfpSubkey, "PriorityServer", 3));
  const std::string serial = std::to_string(dword(mfpSubkey, "PrioritySerial", 6));
  // The modem names "Modem1", "Modem2", ... up to the first missing or
  // empty one, read in one pass (the first of a name counts, in any case).
  std::unordered_map<std::string, std::string> strings;
  for (auto& [key, value] : plat::profile::sectionEntries("Strings", modemFile)) {
    std::string name = key;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    strings.try_emplace(std::move(name), plat::profile::unquote(value));
  }
  // Each file is rewritten once for all its values: one rewrite (a locked
  // read and a synced replacement) per value made a long modem list slow.
  std::vector<plat::profile::Write> modemWrites;
  for (int n = 1;; ++n) {
    const auto found = strings.find("modem" + std::to_string(n));
    if (found == strings.end() || found->second.empty()) break;
    const std::string& modem = found->second;
    modemWrites.push_back({modem, "PriorityClass", cls});
    modemWrites.push_back({modem, "PriorityCurrent", current});
    modemWrites.push_back({modem, "PriorityServer", server});
    modemWrites.push_back({modem, "PrioritySerial", serial});
  }
  plat::profile::writeStrings(modemWrites, modemIni);
  const std::vector<plat::profile::Write> sfw = {
      {"Priority", "Class", cls}, {"Priority", "Current", current}, {"Priority", "Server", server},
      {"Priority", "Serial", serial}};
  plat::profile::writeStrings(sfw, plat::path::join(plat::folders::windowsFolder(), "SFW32.INI"));
}

std::string PortLinkPath(const std::string& portName) {
  const std::string folder = plat::path::suiteFolder("dev");
  return folder.empty() ? "" : plat::path::join(folder, portName);
}

bool Redirector::start(const RealPort& port, const Settings& settings, const Attach& attach) {
  port_ = port;
  settings_ = settings;
  if (!block_.create()) {
    why_ = "the port block cannot be made";
    block_.release();
    return false;
  }
  block_.put(kShortPoll, settings.shortPoll);
  block_.put(kLongPoll, settings.longPoll);
  block_.put(kIdleCount, settings.idleCount);
  block_.setPortName(settings.portName);
  block_.put(kAttachAck, 0xFFFFFFFFu);
  attached_ = attach && attach(block_);
  if (!attached_ || block_.get(kAttachAck) != kAttachAcknowledged) {
    why_ = "the driver side did not acknowledge the port block";
    started_ = true;
    stop();
    return false;
  }
  if (plat::process::Thread::start(
          [this] {
            RunPump(block_, port_, state_);
            return 0u;
          },
          pump_) != plat::ipc::Result::Ok) {
    why_ = "the port pump does not start";
    started_ = true;
    stop();
    return false;
  }
  started_ = true;
  block_.unlock();  // the lock starts free
  return true;
}

void Redirector::stop() {
  if (!started_) return;
  started_ = false;
  state_.stop = true;
  if (!attached_) {
    // No driver side serves the block: nothing to wait for.
    block_.release();
    return;
  }
  if (block_.valid()) {
    block_.event(kStopEvent).set();
    plat::ipc::waitAny({&block_.event(kStoppedEvent), &block_.driverGone()}, settings_.stopWaitMs);
  }
  bool pumpEnded = true;
  if (pump_.valid()) pumpEnded = plat::ipc::wait(pump_, kPumpEndWaitMs).signalled();
  if (pumpEnded) block_.release();
  std::this_thread::sleep_for(std::chrono::milliseconds(settings_.unloadPauseMs));
}

}  // namespace rqtncrd
