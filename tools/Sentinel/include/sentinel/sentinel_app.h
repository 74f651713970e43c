#pragma once
// CSentinelApp: the monitor's start-up.  It takes the device name from the
// command line, reads the common configuration and the device's registry
// entry, holds one instance per device connection (type, address, port:
// two names on one connection share one monitor), and starts the main
// window hidden behind its tray icon.  A later start for a watched
// connection (the program's instance rule) brings the running monitor's
// window forward when its title is this start's title, and ends.
#include <sentinel/sentinel_dlg.h>

#include <plat/ui/application.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sentinel {

inline constexpr const char* kSentinelMutexName = "RQTN.Telvora.Multifunction.Sentinel.MUTEX";

// The instance key of a connection: the mutex name, "." and the type as
// eight lower-case hex digits, ".", the address, "." and the port.
std::string SentinelDeviceMutex(const toollib::CMfpDevice& device);
// The first argument that does not begin with "/" or "-"; empty for none.
std::string DeviceNameOfArguments(const std::vector<std::string>& arguments);

class CSentinelApp {
 public:
  // The program folder ends in "/".  Without `app` (a monitor hosted in a
  // test) no instance rule applies.
  CSentinelApp(std::string programFolder, std::vector<std::string> arguments, plat::ui::Application* app = nullptr);
  ~CSentinelApp();

  // True when the monitor runs; false to end the process.
  bool InitInstance();
  void ExitInstance();
  CSentinelDlg* MainWindow() const { return dlg_.get(); }
  // An end signal: the monitor ends as Exit ends it, also from inside a
  // wait of its start (the start then gives up without a box).
  void End();

 private:
  // Applies the instance rule of the device's connection: true for the
  // first monitor of it.
  bool TakeInstance();

  std::string programFolder_;
  std::vector<std::string> arguments_;
  std::string deviceName_;
  toollib::CMfpDevice entry_;
  std::unique_ptr<CSentinelDlg> dlg_;
  plat::ui::Application* app_;
  bool endAsked_ = false;
};

}  // namespace sentinel
