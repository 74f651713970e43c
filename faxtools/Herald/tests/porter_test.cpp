// The real notice started by the real port controller against the
// simulated device: a fax the device holds is fetched and the notice shows
// in a process of its own; waiting scans start the scan notice with the
// port controller's window number; a fax that did not go and a full
// receive journal, with a fax or a scan waiting, bring up their notices on
// a display, in words.
#include <devsim/chain.h>
#include <devsim/fax_device.h>
#include <mfp/settings.h>

#include <plat/message.h>
#include <plat/process.h>
#include <testkit/artefacts.h>
#include <testkit/entered_job.h>
#include <testkit/fixture.h>
#include <testkit/program.h>
#include <testkit/tools.h>
#include <testkit/virtual_display.h>
#include <testkit/wait.h>
#include <testkit/x_windows.h>

#include <sstream>

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace msg = plat::message;
using plat::process::Process;

struct XWindowFound {
  unsigned id = 0;
  int pid = 0;
};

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
  // `more` replaces or adds environment lines ("NAME=value"; "NAME=" alone
  // leaves the variable out).
  void startPorter(const std::vector<std::string>& more = {}) {
    std::vector<std::string> env;
    auto named = [](const std::string& line, const std::string& entry) {
      return line.compare(0, entry.find('=') + 1, entry, 0, entry.find('=') + 1) == 0;
    };
    for (const std::string& line : plat::process::currentEnvironment()) {
      bool replaced = line.rfind("NORVALENT_PROGRAM_DIR=", 0) == 0;
      for (const std::string& m : more) replaced = replaced || named(line, m);
      if (!replaced) env.push_back(line);
    }
    env.push_back("NORVALENT_PROGRAM_DIR=" + chain_.installed.folder);
    for (const std::string& m : more)
      if (m.back() != '=') env.push_back(m);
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

// The lines of a program's window list whose title holds `title`.
std::string windowLine(const std::string& file, const std::string& title) {
  std::istringstream lines(testkit::readFile(file));
  for (std::string line; std::getline(lines, line);)
    if (testkit::windowListColumn(line, 0).find(title) != std::string::npos) return line;
  return "";
}

TEST_F(HeraldPorterTest, AFaxThatDidNotGoAndAFullReceiveJournalShowTheirNoticesOnTheDesktop) {
  if (!testkit::VirtualDisplay::available() || !testkit::runTool({"sh", "-c", "command -v openbox"}).ok())
    GTEST_SKIP() << "no Xvfb, xdotool or openbox";
  testkit::VirtualDisplay x;
  ASSERT_TRUE(x.start());
  testkit::XDisplay desktop(x.display());
  ASSERT_TRUE(desktop.connected());
  testkit::ToolProcess windowManager;
  ASSERT_TRUE(windowManager.start({"env", x.environmentEntry(), "openbox", "--sm-disable"},
                                  testkit::ToolProcess::Output::Inherited));
  ASSERT_TRUE(testkit::waitUntil([&] { return desktop.managed(); }, std::chrono::seconds(30)));
  options_.numbers["Command Timer"] = 2;
  ASSERT_TRUE(chain_.start(root(), options_)) << chain_.error();
  // Received faxes and scans both become rows of their folders' journals.
  for (const auto& [name, value] :
       {std::pair{"Output Timer", 1}, {"End Timer", 1}, {"Receive Notice", 1}, {"DataBase Reg", 3}})
    ASSERT_TRUE(mfp::WriteRegDword(mfp::HKEY_LOCAL_MACHINE, chain_.installed.mfpSubkey, name, uint32_t(value)));
  // The remote line is busy: the fax does not go.
  chain_.fax->with([](devsim::FaxState& s) {
    s.transmission.result = 3;
    s.transmission.pagesSent = 0;
  });
  ledger::testing::Journal journal;
  std::string why;
  ASSERT_TRUE(journal.load(why)) << why;
  const std::string outFolder = chain_.installed.outFolder + "/";
  ASSERT_EQ(ledger::testing::EnterSampleJob(journal, outFolder, chain_.installed.folder, "0123456",
                                            {{"CSName", "Smith & Co"}, {"OFName", "Quarterly report"}}),
            1);
  const std::string windowLog = rootPath("herald-windows.txt");
  ASSERT_NO_FATAL_FAILURE(startPorter({"QT_QPA_PLATFORM=", x.environmentEntry(), "NORVALENT_UI_WINDOW_LOG=" + windowLog,
                                       "NORVALENT_UI_WINDOW_LOG_TICK=100"}));

  // The notice of the fax that did not go: its own window, in words, with
  // the way out on its first button.
  auto noticeShows = [&](const std::string& title, const std::vector<std::string>& args) {
    XWindowFound found;
    EXPECT_TRUE(testkit::waitUntil(
        [&] {
          for (const testkit::XWindow& w : desktop.windows())
            if (w.title == title) {
              found = {w.id, w.pid};
              return true;
            }
          return false;
        },
        std::chrono::seconds(90)))
        << title << "\n" << chain_.log() << testkit::readFile(windowLog);
    if (found.id == 0) return found;
    EXPECT_EQ(commandLineOf(uint32_t(found.pid)), args);
    // Active, its first button focused for the Enter of a person who read it.
    EXPECT_TRUE(testkit::waitUntil([&] {
      const std::string line = windowLine(windowLog, title);
      return testkit::windowListColumn(line, 3) == "active" && testkit::windowListColumn(line, 4) == "1001";
    })) << testkit::readFile(windowLog);
    const testkit::Rect r = desktop.clientRect(found.id);
    EXPECT_GT(r.width, 200) << testkit::describe(r);
    return found;
  };
  const XWindowFound failed = noticeShows("Fax not sent", {"-f", "1003", "Smith & Co", "0123456", "Quarterly report"});
  ASSERT_NE(failed.id, 0u);
  testkit::runTool({"env", x.environmentEntry(), "import", "-window", "root",
                    testkit::artefactFolder() + "/herald_fax_not_sent.png"});
  // Its close box ends it.
  desktop.close(failed.id);
  EXPECT_TRUE(testkit::waitUntil([&] { return !processListed(uint32_t(failed.pid)); }));

  // A fax waits in the device and the receive journal has no free id.
  const auto fillJournal = [&](const std::string& folder) {
    uint8_t row[ledger::kInJobRowSize] = {};
    row[ledger::in_job::JobId.offset] = '1';
    int32_t id = 0;
    ASSERT_EQ(journal.createRecv(folder.c_str(), row, &id), 1);
    ASSERT_EQ(
        testkit::runTool({"sqlite3", folder + "RcvLogbook.mdb", "UPDATE T_InLog SET RecId = 999, Status = 16"}).exitCode,
        0);
  };
  ASSERT_NO_FATAL_FAILURE(fillJournal(chain_.installed.inFolder + "/"));
  for (const auto& [name, value] : {std::pair{"Receive Timer", 1}})
    ASSERT_TRUE(mfp::WriteRegDword(mfp::HKEY_LOCAL_MACHINE, chain_.installed.mfpSubkey, name, uint32_t(value)));
  chain_.fax->with([](devsim::FaxState& s) {
    s.receiveJob = 0x44;
    devsim::WaitingPage page;
    page.length = 0x8000 | 40;
    page.data.assign(160, 0);
    s.waiting[21].pages = {page};
  });
  const msg::HWND porter = msg::findWindow("cPorter", nullptr);
  ASSERT_NE(porter, 0u);
  ASSERT_EQ(msg::postMessage(porter, msg::WM_COMMAND, 1280, 0), msg::Result::Ok);
  const XWindowFound full = noticeShows("Receive journal full", {"-j"});
  ASSERT_NE(full.id, 0u);
  desktop.close(full.id);
  EXPECT_TRUE(testkit::waitUntil([&] { return !processListed(uint32_t(full.pid)); }));

  // The fax still waits, and a scan started at the device finds its
  // journal full as well: its notice says that a scanned document waits,
  // though the fax's was told already.
  ASSERT_NO_FATAL_FAILURE(fillJournal(chain_.installed.scanFolder + "/"));
  ASSERT_EQ(msg::postMessage(porter, msg::WM_COMMAND, 0x503, 0), msg::Result::Ok);
  const XWindowFound scanFull = noticeShows("Receive journal full", {"-j", "scan"});
  ASSERT_NE(scanFull.id, 0u);
  testkit::runTool({"env", x.environmentEntry(), "import", "-window", "root",
                    testkit::artefactFolder() + "/herald_scan_journal_full.png"});
  EXPECT_FALSE(chain_.fax->with([](devsim::FaxState& s) { return s.waiting.empty(); }));
  desktop.close(scanFull.id);
  EXPECT_TRUE(testkit::waitUntil([&] { return !processListed(uint32_t(scanFull.pid)); }));
  windowManager.stop(5);
  x.stop();
}

}  // namespace
