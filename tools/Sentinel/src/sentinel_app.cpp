// The monitor's start-up (see sentinel_app.h).
#include <sentinel/sentinel_app.h>
#include <sentinel/trace.h>

#include <plat/message.h>

#include <cstdio>

namespace sentinel {

// Built from the connection and not from the device's name, so two names registered for the same
// type, address and port share one mutex.
std::string SentinelDeviceMutex(const toollib::CMfpDevice& device) {
  char type[16];
  // Eight hex digits and the end mark fit the buffer; a type of 0x1F gives "0000001f".
  std::snprintf(type, sizeof type, "%08x", device.DeviceType);
  return std::string(kSentinelMutexName) + "." + type + "." + device.IPAddress + "." + device.Port;
}

// The first argument that is no switch: "/x A B" gives "A".
std::string DeviceNameOfArguments(const std::vector<std::string>& arguments) {
  for (const std::string& a : arguments)
    if (!a.empty() && a[0] != '/' && a[0] != '-') return a;
  return {};
}

CSentinelApp::CSentinelApp(std::string programFolder, std::vector<std::string> arguments, plat::ui::Application* app)
    : programFolder_(std::move(programFolder)), arguments_(std::move(arguments)), app_(app) {}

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
  // A stand-by device for now: the key of the device list is in the configuration, which has to be
  // read before a named device can be looked up. This first SetDevice also tells the dialog
  // whether a name was given.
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
    // Set before the second SetDevice, which takes the name into the window title and the tray
    // tip.
    entry_.name = deviceName_;
    dlg_->SetDevice(entry_, true);
  }

  // The mutex and title need the final device, so this comes after the lookup; it comes before
  // InitMonitor so that a second start makes no tray icon and no connection.
  if (app_ && !TakeInstance()) {
    dlg_.reset();
    return false;
  }

  // An end signal can arrive while InitMonitor waits, so its success alone is not enough to go on.
  if (!dlg_->InitMonitor() || endAsked_) {
    ExitInstance();
    return false;
  }
  dlg_->EvaluateStatus();
  return true;
}

// May run twice, here and again from the destructor: resetting an empty pointer does nothing.
void CSentinelApp::ExitInstance() { dlg_.reset(); }

void CSentinelApp::End() {
  SentinelTrace("an end signal: the monitor ends");
  endAsked_ = true;
  if (dlg_)
    dlg_->End();
  else
    plat::message::postQuitMessage(0);
}

bool CSentinelApp::TakeInstance() {
  // One monitor per connection; a later start posts the activation to the
  // window with its own title (another name on the connection finds none).
  plat::ui::InstanceRule rule;
  rule.later = plat::ui::InstanceRule::Later::HandOver;
  rule.name = SentinelDeviceMutex(entry_);
  rule.windowTitle = dlg_->GetWindowTitle();
  rule.handOverMessage = CSentinelDlg::kActivateMessage;
  rule.atStart = false;
  app_->setInstanceRule(rule);
  // Only First lets the start go on; the other outcomes end this process.
  switch (app_->takeInstance()) {
    case plat::ui::Application::Start::First: return true;
    case plat::ui::Application::Start::HandedOver:
      SentinelTrace("the monitor of this connection runs: asked it forward");
      return false;
    case plat::ui::Application::Start::AlreadyRunning:
      SentinelTrace("the monitor of this connection runs under another title");
      return false;
    case plat::ui::Application::Start::Failed: break;
  }
  SentinelTrace("instance mutex %s cannot be made", rule.name.c_str());
  return false;
}

}  // namespace sentinel
