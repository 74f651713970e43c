// The monitor's start-up (see sentinel_app.h).
#include <sentinel/sentinel_app.h>
#include <sentinel/trace.h>

#include <plat/message.h>

#include <cstdio>

namespace sentinel {

std::string SentinelDeviceMutex(const toollib::CMfpDevice& device) {
  char type[16];
  std::snprintf(type, sizeof type, "%08x", device.DeviceType);
  return std::string(kSentinelMutexName) + "." + type + "." + device.IPAddress + "." + device.Port;
}

std::string DeviceNameOfArguments(const std::vector<std::string>& arguments) {
  for (const std::string& a : arguments)
    if (!a.empty() && a[0] != '/' && a[0] != '-') return a;
  return {};
}

CSentinelApp::CSentinelApp(std::string programFolder, std::vector<std::string> arguments)
    : programFolder_(std::move(programFolder)), arguments_(std::move(arguments)) {}

CSentinelApp::~CSentinelApp() { ExitInstance(); }

bool CSentinelApp::InitInstance() {
  std::string line;
  for (const std::string& a : arguments_) line += (line.empty() ? "" : " ") + a;
  SentinelTrace("command line: %s", line.c_str());
  deviceName_ = DeviceNameOfArguments(arguments_);
  if (deviceName_.empty())
    SentinelTrace("no device name given");
  else
    SentinelTrace("device name: %s", deviceName_.c_str());

  dlg_ = std::make_unique<CSentinelDlg>();
  dlg_->SetProgramFolder(programFolder_);
  entry_ = {"", 1, "LPT1:", ""};
  dlg_->SetDevice(entry_, !deviceName_.empty());
  if (!dlg_->ReadConfigComData()) {
    dlg_.reset();
    return false;
  }
  if (!deviceName_.empty()) {
    if (!toollib::MfpRegUtil(dlg_->Config().ListRegKey).ReadDevice(deviceName_, entry_)) {
      SentinelTrace("device %s is not registered", deviceName_.c_str());
      dlg_.reset();
      return false;
    }
    entry_.name = deviceName_;
    dlg_->SetDevice(entry_, true);
  }

  const std::string key = SentinelDeviceMutex(entry_);
  bool created = false;
  if (plat::ipc::Mutex::create(key, false, mutex_, &created) != plat::ipc::Result::Ok) {
    SentinelTrace("instance mutex %s cannot be made", key.c_str());
    dlg_.reset();
    return false;
  }
  if (!created) {
    mutex_ = plat::ipc::Mutex();
    ActivatePrevInstance();
    dlg_.reset();
    return false;
  }
  mutexHeld_ = true;

  if (!dlg_->InitMonitor()) {
    ExitInstance();
    return false;
  }
  dlg_->EvaluateStatus();
  return true;
}

void CSentinelApp::ExitInstance() {
  dlg_.reset();
  if (mutexHeld_) {
    mutex_ = plat::ipc::Mutex();
    mutexHeld_ = false;
  }
}

void CSentinelApp::ActivatePrevInstance() {
  const std::string title = dlg_->GetWindowTitle();
  if (title.empty()) return;
  for (const plat::message::HWND w : plat::message::enumWindows()) {
    if (plat::message::windowText(w) != title) continue;
    SentinelTrace("the monitor of this connection runs: asking it forward");
    plat::message::postMessage(w, CSentinelDlg::kActivateMessage, 0, 0);
    return;
  }
  SentinelTrace("the monitor of this connection runs under another title");
}

}  // namespace sentinel
