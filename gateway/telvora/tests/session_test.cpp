// Sessions as real processes: the start-up order, the registration
// switches, the hand-over of a later session's command line to the
// master's Send Fax page, and how "MASTERSESSION" and "PREVIOUSSESSION"
// move as sessions come and go.
#include <gtest/gtest.h>

#include <plat/ipc.h>
#include <plat/mapi_profile.h>
#include <plat/message.h>
#include <plat/process.h>
#include <plat/qt_message_pump.h>
#include <plat/registry.h>
#include <plat/ui/dialog_window.h>
#include <plat/ui/script_env.h>
#include <telvora/App.h>
#include <telvora/Settings.h>
#include <vornmapi/VornMapi.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include <testkit/qt_app.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

namespace {

namespace msg = plat::message;
namespace reg = plat::registry;
using plat::process::Process;

std::string programDir() {
  const char* dir = std::getenv("NORVALENT_PROGRAM_DIR");
  return dir ? dir : ".";
}

// Waits (pumping this thread's messages and Qt's events) until `done`.
bool waitFor(const std::function<bool()>& done, int ms = 15000) {
  return testkit::waitUntil(
      [&] {
        if (done()) return true;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        msg::Msg m;
        while (msg::peekMessage(m, msg::Peek::Remove)) msg::dispatchMessage(m);
        return false;
      },
      std::chrono::milliseconds(ms), std::chrono::milliseconds(10));
}

class TelvoraSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::qtApp();
    plat::mapi::Profile p;
    p.name = "Default";
    p.server = "smtp://127.0.0.1:1";
    p.sender = "fax@sender.example";
    p.security = "none";
    ASSERT_TRUE(plat::mapi::writeProfile(p));
    ASSERT_TRUE(plat::mapi::markInstalled());
  }
  void TearDown() override {
    for (Process& p : started_) {
      if (p.running()) p.terminate(1);
      p.wait(5000);
    }
  }

  // Starts the program with the arguments and the box answers ("6,1").
  Process& start(std::vector<std::string> args, const std::string& answers = "") {
    std::vector<std::string> env = plat::process::currentEnvironment();
    env.push_back("QT_QPA_PLATFORM=offscreen");
    if (!answers.empty()) env.push_back(std::string(plat::ui::script::kAnswersVariable) + "=" + answers);
    plat::process::StartOptions options;
    options.environment = env;
    args.insert(args.begin(), programDir() + "/Telvora");
    Process p;
    EXPECT_EQ(Process::start(args, options, p), plat::ipc::Result::Ok);
    started_.push_back(std::move(p));
    return started_.back();
  }

  uint32_t number(const char* name) {
    reg::Key key;
    uint32_t v = 0;
    if (reg::Key::open(reg::Hive::LocalMachine, telvora::kClientKey, key) != reg::Result::Ok) return 0;
    key.queryDword(name, v);
    return v;
  }

  // The sheet window of a process.
  static msg::HWND sheetOf(const Process& p) {
    for (msg::HWND h : msg::enumWindows()) {
      uint32_t pid = 0;
      msg::windowThreadProcessId(h, &pid);
      if (pid == p.id() && msg::windowClassName(h) == "#32770" && msg::windowText(h) == telvora::kSessionTitle)
        return h;
    }
    return 0;
  }
  // Starts a session and waits until its page is master.
  msg::HWND startMaster(Process*& out, const std::string& answers = "") {
    const uint32_t before = number(telvora::value::kMasterSession);
    out = &start({}, answers);
    Process* p = out;
    EXPECT_TRUE(waitFor([&] {
      const uint32_t m = number(telvora::value::kMasterSession);
      return m != before && m != 0 && sheetOf(*p) != 0;
    }));
    return number(telvora::value::kMasterSession);
  }
  void close(Process& p) {
    const msg::HWND sheet = sheetOf(p);
    ASSERT_NE(sheet, 0u);
    ASSERT_EQ(msg::postMessage(sheet, msg::WM_COMMAND, 2, 0), msg::Result::Ok);
    ASSERT_TRUE(p.wait(15000).signalled());
    EXPECT_EQ(p.exitCode(), 0u);
  }

  testkit::TempRoot root_;
  std::deque<Process> started_;
};

TEST_F(TelvoraSessionTest, TheMailCheckComesBeforeTheSwitches) {
  reg::deleteTree(reg::Hive::LocalMachine, plat::mapi::kMessagingKey);
  // Without an answer for the mail error box the program aborts: the box
  // was asked for even on "/REGSERVER".
  Process& unanswered = start({"/REGSERVER"});
  ASSERT_TRUE(unanswered.wait(15000).signalled());
  EXPECT_NE(unanswered.exitCode(), 0u);
  Process& answered = start({"/REGSERVER"}, "1");
  ASSERT_TRUE(answered.wait(15000).signalled());
  EXPECT_EQ(answered.exitCode(), 0u);
  reg::Key key;
  EXPECT_EQ(reg::Key::open(reg::Hive::LocalMachine, telvora::kClientKey, key), reg::Result::KeyMissing);
}

TEST_F(TelvoraSessionTest, SwitchesMatchTheWholeLine) {
  // This root has no gateway printer driver's files: the registration
  // says so in a box (unanswered, the program would abort) and on the
  // standard error, for a setup that runs it without a person; the
  // removal finds nothing to remove and says nothing.
  for (const auto& [sw, answers] :
       {std::pair<const char*, const char*>{"/REGSERVER", "1=was not made: its driver"}, {"/UNREGSERVER", ""}}) {
    const testkit::ToolRun run = testkit::runTool({"/usr/bin/env", "QT_QPA_PLATFORM=offscreen",
                                                   std::string(plat::ui::script::kAnswersVariable) + "=" + answers,
                                                   programDir() + "/Telvora", sw});
    EXPECT_EQ(run.exitCode, 0) << sw << run.err;
    const bool told = run.err.find("The printer \"Telvora Fax Gateway\" was not made: its driver") != std::string::npos;
    EXPECT_EQ(told, *answers != '\0') << sw << run.err;
  }
  EXPECT_EQ(number(telvora::value::kMasterSession), 0u);  // no sheet was shown
  // In another case, or with more on the line, it is an attachment list.
  for (std::vector<std::string> line : {std::vector<std::string>{"/regserver"}, {"/REGSERVER", "x"}}) {
    Process* p = nullptr;
    EXPECT_NE(startMaster(p), 0u) << line.size();
    close(*p);
  }
}

TEST_F(TelvoraSessionTest, MastershipMovesWithTheSessions) {
  Process* a = nullptr;
  const msg::HWND pageA = startMaster(a);
  ASSERT_NE(pageA, 0u);
  EXPECT_EQ(number(telvora::value::kPreviousSession), 0u);
  // The mutex lives in this suite root's namespace.
  plat::ipc::Mutex mutex;
  EXPECT_EQ(plat::ipc::Mutex::open(telvora::kSessionMutex, mutex), plat::ipc::Result::Ok);

  // No: a second session, master now; the first is recorded as previous.
  Process* b = nullptr;
  const msg::HWND pageB = startMaster(b, "7");
  ASSERT_NE(pageB, pageA);
  EXPECT_EQ(number(telvora::value::kPreviousSession), pageA);
  // A third, also refusing: the second is displaced.
  Process* c = nullptr;
  const msg::HWND pageC = startMaster(c, "7");
  EXPECT_EQ(number(telvora::value::kPreviousSession), pageB);

  // A session that is not master changes nothing when it ends.
  close(*b);
  EXPECT_EQ(number(telvora::value::kMasterSession), pageC);
  // The master ends: its previous session is gone, so any other sheet.
  close(*c);
  EXPECT_EQ(number(telvora::value::kMasterSession), sheetOf(*a));

  // Yes hands the line over and ends at once, without a sheet.
  Process& d = start({"d.tif"}, "6");
  ASSERT_TRUE(d.wait(15000).signalled());
  EXPECT_EQ(d.exitCode(), 0u);
  close(*a);

  // The last master's value stays stale; the next start finds no window,
  // becomes master with no previous session.
  EXPECT_NE(number(telvora::value::kMasterSession), 0u);
  Process* e = nullptr;
  const msg::HWND pageE = startMaster(e);
  EXPECT_NE(pageE, 0u);
  EXPECT_EQ(number(telvora::value::kPreviousSession), 0u);
  close(*e);
}

TEST_F(TelvoraSessionTest, OtherSuiteRootsSeeNoSession) {
  Process* a = nullptr;
  ASSERT_NE(startMaster(a), 0u);
  ASSERT_NE(plat::ui::findDialogWindow(telvora::kSessionTitle), 0u);
  {
    testkit::TempRoot other;
    EXPECT_EQ(plat::ui::findDialogWindow(telvora::kSessionTitle), 0u);
    plat::ipc::Mutex mutex;
    EXPECT_NE(plat::ipc::Mutex::open(telvora::kSessionMutex, mutex), plat::ipc::Result::Ok);
  }
  close(*a);
}

// A real sheet in this process receives a later session's hand-over.
class TelvoraHandOverTest : public TelvoraSessionTest {
 protected:
  void SetUp() override {
    TelvoraSessionTest::SetUp();
    pump_ = std::make_unique<plat::qt::MessagePump>();
    service_ = std::make_unique<CVornMapi>();
    state_.service = service_.get();
    state_.key = telvora::OpenClientKey();
    sheet_ = std::make_unique<telvora::NorvalentFax>(state_);
    sheet_->show();
    ASSERT_TRUE(waitFor([&] { return state_.ownPage != 0; }));
  }
  void TearDown() override {
    sheet_.reset();
    TelvoraSessionTest::TearDown();
  }
  void handOver(std::vector<std::string> args) {
    Process& p = start(std::move(args), "6");
    ASSERT_TRUE(waitFor([&] { return !p.running(); }));
    EXPECT_EQ(p.exitCode(), 0u);
  }

  std::unique_ptr<plat::qt::MessagePump> pump_;
  std::unique_ptr<CVornMapi> service_;
  telvora::ClientState state_;
  std::unique_ptr<telvora::NorvalentFax> sheet_;
};

TEST_F(TelvoraHandOverTest, TheLineReachesTheMastersPage) {
  EXPECT_EQ(number(telvora::value::kMasterSession), state_.ownPage);
  handOver({"a.tif,  \"b c.tif\" ,d.tif"});
  EXPECT_EQ(sheet_->SendPage()->Attachments(), (std::vector<std::string>{"a.tif", "b c.tif", "d.tif"}));
  // An empty hand-over adds nothing.
  handOver({});
  EXPECT_EQ(sheet_->SendPage()->Attachments().size(), 3u);
  // Without "MASTERSESSION" the sheet that was found gets it and passes it on.
  reg::Key key = telvora::OpenClientKey();
  key.deleteValue(telvora::value::kMasterSession);
  handOver({"\"e.tif\" \"f.tif\""});
  EXPECT_EQ(sheet_->SendPage()->Attachments().back(), "f.tif");
  EXPECT_EQ(sheet_->SendPage()->Attachments().size(), 5u);
}

}  // namespace
