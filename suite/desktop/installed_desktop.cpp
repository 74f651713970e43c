#include "installed_desktop.h"

#include <testkit/ports.h>
#include <testkit/program_folder.h>
#include <testkit/wait.h>

#include <plat/ipc.h>
#include <plat/path.h>
#include <plat/ui/script_env.h>

#include <gtest/gtest.h>

namespace suite {

using namespace std::chrono_literals;

namespace {
// The variable that has a program keep a list of its shown windows with
// their bar buttons (platform/ui's window check).
constexpr const char* kWindowLogVariable = "NORVALENT_UI_WINDOW_LOG";
}  // namespace

// Taken down at the end of the test run: its root and its services' files
// lie in the test process's own root, which goes when the run is over.
class InstalledDesktop::Ending : public ::testing::Environment {
 public:
  explicit Ending(InstalledDesktop* desktop) : desktop_(desktop) {}
  void TearDown() override { delete desktop_; }

 private:
  InstalledDesktop* desktop_;
};

InstalledDesktop& InstalledDesktop::get() {
  static InstalledDesktop* desktop = [] {
    auto* made = new InstalledDesktop;
    ::testing::AddGlobalTestEnvironment(new Ending(made));
    return made;
  }();
  return *desktop;
}

InstalledDesktop::InstalledDesktop() {
  if (!testkit::VirtualDisplay::available() || !testkit::runTool({"sh", "-c", "command -v openbox"}).ok()) {
    error_ = "no Xvfb, xdotool or openbox";
    return;
  }
  if (!display_.start()) {
    error_ = "Xvfb did not start";
    return;
  }
  if (!windowManager_.start({"env", display_.environmentEntry(), "openbox", "--sm-disable"},
                            testkit::ToolProcess::Output::Inherited)) {
    error_ = "openbox did not start";
    return;
  }
  x_ = std::make_unique<testkit::XDisplay>(display_.display());
  // The manager runs once it owns the screen's client list.
  if (!x_->connected() || !testkit::waitUntil([&] { return x_->managed(); }, 30s)) {
    error_ = "openbox took no charge of the display";
    return;
  }
  // The print server the installer makes the suite's printers on.
  const std::string bin = testkit::buildProgramFolder();
  cupsd_ = std::make_unique<testkit::Cupsd>(testkit::suiteBackends(), root_.path());
  if (!cupsd_->running()) {
    error_ = "cupsd: " + cupsd_->failure();
    return;
  }
  // The gateway database on ports of this run's own.
  const int request = testkit::freeLoopbackPort();
  int reply = testkit::freeLoopbackPort();
  while (reply == request) reply = testkit::freeLoopbackPort();
  const testkit::ToolRun installed =
      testkit::runTool({plat::path::join(bin, "SuiteSetup"), "--root", root_.path(), "--gateway-ports",
                        std::to_string(request) + "," + std::to_string(reply)});
  if (!installed.ok()) error_ = "SuiteSetup: " + installed.out + installed.err;
}

InstalledDesktop::~InstalledDesktop() {
  // The port controller a program started.
  testkit::ToolProcess remove;
  if (ready() && start(remove, "Program", "Porter", {"-remove"})) remove.wait(20s);
  dataKeeper_.stop(5);
  devsim_.stop(5);
  cupsd_.reset();
  x_.reset();
  windowManager_.stop(5);
  display_.stop();
}

bool InstalledDesktop::start(testkit::ToolProcess& p, const std::string& folder, const std::string& program,
                             const std::vector<std::string>& args, const std::string& windowLog,
                             const std::string& boxLog) const {
  const std::string where = this->folder(folder);
  std::vector<std::string> argv = {"env", "-u", "NORVALENT_PROGRAM_DIR", "-u", "QT_QPA_PLATFORM",
                                   display_.environmentEntry(),
                                   std::string(plat::ui::script::kBoxLogVariable) + "=" + boxLog,
                                   std::string(kWindowLogVariable) + "=" + windowLog, "sh", "-c",
                                   "cd \"$0\" && exec \"$@\"", where,
                                   program.starts_with('/') ? program : plat::path::join(where, program)};
  argv.insert(argv.end(), args.begin(), args.end());
  return p.start(argv, testkit::ToolProcess::Output::Inherited);
}

bool InstalledDesktop::startDevice() {
  if (device_) return true;
  const std::string ready = root_.at("DevSim.ready");
  // The simulated device is the build's, run in the program folder.
  if (!start(devsim_, "Program", plat::path::join(testkit::buildProgramFolder(), "DevSim"),
             {"--port", "COM1", "--ready", ready}) ||
      !testkit::waitUntil([&] { return plat::path::exists(ready); }, 30s))
    return false;
  if (!start(dataKeeper_, "Program", "DataKeeper", {})) return false;
  device_ = testkit::waitUntil([&] {
    plat::ipc::Event serving;
    return plat::ipc::Event::open("RQTN.Telvora.Multifunction.DataKeeper.InProcess", serving) == plat::ipc::Result::Ok &&
           plat::ipc::wait(serving, 0).signalled();
  }, 30s);
  return device_;
}

}  // namespace suite
