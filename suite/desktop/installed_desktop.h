#pragma once
// A desktop as a user has it after the installer ran: a suite root that
// only SuiteSetup prepared (its printers on a print server of the test's
// own), a virtual display with a window manager (openbox), and on demand
// the simulated device with the device data service.  Programs start from
// the installed folders as a user's start does.
#include <testkit/cupsd.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>
#include <testkit/virtual_display.h>
#include <testkit/x_windows.h>

#include <memory>
#include <string>
#include <vector>

namespace suite {

class InstalledDesktop {
 public:
  // One for the test program; made at the first call, ended with the run.
  static InstalledDesktop& get();
  bool ready() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  const testkit::VirtualDisplay& display() const { return display_; }
  const testkit::XDisplay& x() const { return *x_; }
  // A path below the suite root, and below the installed "c/Norvalent".
  std::string at(const std::string& relative) const { return root_.at(relative); }
  std::string folder(const std::string& relative) const { return root_.at("c/Norvalent/" + relative); }

  // Starts `program` of the installed folder `folder` (below c/Norvalent) in
  // that folder.  Its shown windows with their bar buttons go to
  // `windowLog`, its message boxes to `boxLog` (none when empty).
  bool start(testkit::ToolProcess& p, const std::string& folder, const std::string& program,
             const std::vector<std::string>& args, const std::string& windowLog = "",
             const std::string& boxLog = "") const;
  // The simulated device on COM1 and the device data service, once.
  bool startDevice();

 private:
  class Ending;
  InstalledDesktop();
  ~InstalledDesktop();

  testkit::TempRoot root_;
  testkit::VirtualDisplay display_;
  testkit::ToolProcess windowManager_, devsim_, dataKeeper_;
  std::unique_ptr<testkit::Cupsd> cupsd_;
  std::unique_ptr<testkit::XDisplay> x_;
  std::string error_;
  bool device_ = false;
};

}  // namespace suite
