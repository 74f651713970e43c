// Setting up and stopping the redirector, its settings, and the fax
// program's priorities.
#include "redirector.h"

#include <mfp/settings.h>
#include <mfp/system_table.h>

#include <plat/folders.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/registry.h>

#include <chrono>
#include <thread>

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

void writePriorities(const std::string& modem, uint32_t cls, uint32_t current, uint32_t server, uint32_t serial) {
  plat::registry::Key k;
  std::string installPath;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, "Software\\MEGASOFT\\STARFAX", k) !=
          plat::registry::Result::Ok ||
      k.queryString("InstallPath", installPath) != plat::registry::Result::Ok || installPath.empty())
    return;
  const std::string modemIni = plat::path::join(installPath, "SFWMODEM.INI");
  if (modemIni.size() >= 260) return;
  const auto text = [](uint32_t v) { return std::to_string(v); };
  if (!modem.empty()) {
    plat::profile::writeString(modem.c_str(), "PriorityClass", text(cls).c_str(), modemIni);
    plat::profile::writeString(modem.c_str(), "PriorityCurrent", text(current).c_str(), modemIni);
    plat::profile::writeString(modem.c_str(), "PriorityServer", text(server).c_str(), modemIni);
    plat::profile::writeString(modem.c_str(), "PrioritySerial", text(serial).c_str(), modemIni);
  }
  const std::string sfw = plat::path::join(plat::folders::windowsFolder(), "SFW32.INI");
  plat::profile::writeString("Priority", "Class", text(cls).c_str(), sfw);
  plat::profile::writeString("Priority", "Current", text(current).c_str(), sfw);
  plat::profile::writeString("Priority", "Server", text(server).c_str(), sfw);
  plat::profile::writeString("Priority", "Serial", text(serial).c_str(), sfw);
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
  const uint32_t cls = dword(mfpSubkey, "PriorityClass", 2);
  const uint32_t current = dword(mfpSubkey, "PriorityCurrent", 1);
  const uint32_t server = dword(mfpSubkey, "PriorityServer", 3);
  const uint32_t serial = dword(mfpSubkey, "PrioritySerial", 6);
  for (int n = 1;; ++n) {
    const std::string modem = plat::profile::getText("Strings", "Modem" + std::to_string(n), "", modemFile);
    if (modem.empty()) break;
    writePriorities(modem, cls, current, server, serial);
  }
  writePriorities("", cls, current, server, serial);
}

std::string PortLinkPath(const std::string& portName) {
  return plat::path::join(plat::path::join(plat::path::suiteRoot(), "dev"), portName);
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
