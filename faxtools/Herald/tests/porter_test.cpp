// The real notice started by the real port controller against the
// simulated device: a fax the device holds is fetched and the notice shows
// in a process of its own; waiting scans start the scan notice with the
// port controller's window number.
#include <devsim/chain.h>
#include <devsim/fax_device.h>
#include <mfp/settings.h>

#include <plat/message.h>
#include <plat/process.h>
#include <testkit/fixture.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace msg = plat::message;
using plat::process::Process;

class HeraldPorterTest : public testkit::SuiteRootTest {
 protected:
  ~HeraldPorterTest() override {
    for (Process& p : started_)
      if (p.running()) {
        p.terminate(9);
        p.wait(5000);
      }
    chain_.stop();
  }
  // The first window of a process whose program is `name`.
  static msg::HWND windowOfProgram(const std::string& name) {
    for (msg::HWND h : msg::enumWindows()) {
      uint32_t pid = 0;
      msg::windowThreadProcessId(h, &pid);
      char exe[4096];
      const ssize_t n = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
      if (n <= 0) continue;
      const std::string path(exe, size_t(n));
      if (path.substr(path.find_last_of('/') + 1) == name) return h;
    }
    return 0;
  }
  // The arguments a process was started with, its program left out.
  static std::vector<std::string> commandLineOf(uint32_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string a; std::getline(in, a, '\0');) args.push_back(a);
    if (!args.empty()) args.erase(args.begin());
    return args;
  }
  // The state letter of a process ("Z" for a zombie), "" once it is gone.
  static std::string processState(uint32_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? "" : line.substr(close + 2, 1);
  }
  static bool processListed(uint32_t pid) { return !processState(pid).empty(); }
  void startPorter() {
    std::vector<std::string> env;
    for (const std::string& line : plat::process::currentEnvironment())
      if (line.rfind("NORVALENT_PROGRAM_DIR=", 0) != 0) env.push_back(line);
    env.push_back("NORVALENT_PROGRAM_DIR=" + chain_.installed.folder);
    plat::process::StartOptions o;
    o.currentFolder = chain_.installed.folder;
    o.environment = env;
    started_.emplace_back();
    ASSERT_EQ(Process::start(std::vector<std::string>{chain_.folder("Porter"), "-n"}, o, started_.back()),
              plat::ipc::Result::Ok);
  }

  devsim::ChainOptions options_;
  devsim::DeviceChain chain_;
  std::vector<Process> started_;
};

TEST_F(HeraldPorterTest, AFetchedFaxAndWaitingScansBringUpTheirNotices) {
  options_.numbers["Command Timer"] = 2;
  ASSERT_TRUE(chain_.start(root(), options_)) << chain_.error();
  // The receive notice on, as the tray menu's item leaves it.
  for (const auto& [name, value] :
       {std::pair{"Receive Timer", 3}, {"Receive Notice", 1}, {"DataBase Reg", 3}, {"Output Timer", 1}})
    ASSERT_TRUE(mfp::WriteRegDword(mfp::HKEY_LOCAL_MACHINE, chain_.installed.mfpSubkey, name, uint32_t(value)));
  ASSERT_NO_FATAL_FAILURE(startPorter());
  msg::HWND porter = 0;
  ASSERT_TRUE(testkit::waitUntil([&] { return (porter = msg::findWindow("cPorter", nullptr)) != 0; },
                                 std::chrono::seconds(30)));
  chain_.fax->with([](devsim::FaxState& s) {
    s.receiveJob = 0x44;
    devsim::WaitingPage page;
    page.length = 0x8000 | 40;
    page.data.assign(160, 0);
    s.waiting[21].pages = {page};
  });
  ASSERT_EQ(msg::postMessage(porter, msg::WM_COMMAND, 1280, 0), msg::Result::Ok);
  msg::HWND notice = 0;
  ASSERT_TRUE(testkit::waitUntil([&] { return (notice = windowOfProgram("Herald")) != 0; }, std::chrono::seconds(60)))
      << chain_.log();
  // The window is the stand-in of the box the notice marks once it shows,
  // titled with the program's name; the close box ends the notice.
  EXPECT_EQ(msg::windowText(notice), "Herald");
  uint32_t faxPid = 0;
  msg::windowThreadProcessId(notice, &faxPid);
  ASSERT_EQ(msg::postMessage(notice, msg::WM_CLOSE, 0, 0), msg::Result::Ok);
  EXPECT_TRUE(testkit::waitUntil([&] { return !msg::isWindow(notice); }));
  // The port controller waits for the notice it started: no zombie stays.
  EXPECT_TRUE(testkit::waitUntil([&] { return !processListed(faxPid); })) << processState(faxPid);

  // Scans waiting: the port controller's own command starts the scan
  // notice with its window number.
  ASSERT_EQ(msg::postMessage(porter, msg::WM_COMMAND, 1285, 1), msg::Result::Ok);
  ASSERT_TRUE(testkit::waitUntil([&] { return (notice = windowOfProgram("Herald")) != 0; }, std::chrono::seconds(30)));
  uint32_t pid = 0;
  msg::windowThreadProcessId(notice, &pid);
  EXPECT_EQ(commandLineOf(pid), (std::vector<std::string>{"-s", std::to_string(porter)}));
  ASSERT_EQ(msg::postMessage(notice, msg::WM_CLOSE, 0, 0), msg::Result::Ok);
  EXPECT_TRUE(testkit::waitUntil([&] { return !msg::isWindow(notice); }));
  EXPECT_TRUE(testkit::waitUntil([&] { return !processListed(pid); })) << processState(pid);
}

}  // namespace
