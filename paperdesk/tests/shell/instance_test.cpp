// The program as real processes: one instance per suite root, a later
// start handing its command line over (also to a first instance that has
// not shown its window yet), and the window settings written at the end
// only once a folder was opened.
#include <plat/ipc.h>
#include <plat/message.h>
#include <plat/qt_message_pump.h>
#include <plat/ui/application.h>
#include <testkit/pages.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <QApplication>

#include <csignal>
#include <filesystem>

#include "shell_fixture.h"

namespace {

namespace msg = plat::message;
namespace reg = plat::registry;
using namespace std::chrono_literals;

class Instance : public pdtest::ShellTest {
 protected:
  void SetUp() override {
    testkit::qtApp();
    ShellTest::SetUp();
    // The program reads Paperdesk.cfg beside itself: a copy in the test's program folder.
    std::filesystem::copy_file(plat::path::join(plat::path::programFolder(), "Paperdesk"), program());
    ASSERT_FALSE(HasFatalFailure());
    replaceLine("DebugMode=0", "DebugMode=2");
    programKey();  // the installation made the key
    // The processes take their program folder from where they lie.
    if (const char* dir = std::getenv("NORVALENT_PROGRAM_DIR")) programDir_ = dir;
    ::unsetenv("NORVALENT_PROGRAM_DIR");
  }
  void TearDown() override {
    if (!programDir_.empty()) ::setenv("NORVALENT_PROGRAM_DIR", programDir_.c_str(), 1);
    ShellTest::TearDown();
  }
  std::string programDir_;
  std::string program() const { return plat::path::join(programFolder(), "Paperdesk"); }
  std::string log() const { return testkit::readFile(plat::path::join(programFolder(), "Paperdesk.log")); }
  static msg::HWND frameWindow() { return msg::findWindow("Paperdesk Main Frame", nullptr); }
  static bool marked() { return msg::findWindow("NvInstance:Paperdesk", nullptr) != 0; }
  bool start(testkit::ToolProcess& p, std::vector<std::string> args = {}) {
    args.insert(args.begin(), program());
    return p.start(args, testkit::ToolProcess::Output::Inherited) && testkit::waitUntil(marked, 60s);
  }
  // A received fax as a tool writes it.
  std::string scan(const std::string& name) {
    const std::string pnm = scans_.at("page.pbm"), tif = scans_.at(name);
    EXPECT_TRUE(testkit::writePnm(testkit::blankPage(64, 32), pnm));
    EXPECT_TRUE(testkit::runTool({"pnmtotiff", "-g3", pnm}, tif).ok());
    return tif;
  }
  testkit::TempFolder scans_;
  // The documents on the Desktop (their records).
  size_t desktopRecords() {
    std::string desktop;
    EXPECT_EQ(programKey().queryString("Desktop Path", desktop), reg::Result::Ok);
    size_t records = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(desktop, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.starts_with("doc") && name.ends_with(".cfg")) ++records;
    }
    return records;
  }
  static void closeFirst(testkit::ToolProcess& p) {
    msg::postMessage(frameWindow(), msg::WM_CLOSE, 0, 0);
    EXPECT_EQ(p.wait(60s), 0);
  }
};

TEST_F(Instance, AScanOnTheCommandLineAndLaterStartsHandingScansBecomeDocuments) {
  // Received scans as a tool writes them, one with a blank in its name.
  std::vector<std::string> files;
  for (const char* name : {"fax one.tif", "a b.tif", "c.tif"}) files.push_back(scan(name));
  const auto imports = [&] {
    const std::string text = log();
    size_t n = 0;
    for (size_t at = text.find("ImportDocumentFromSpecificationFile"); at != std::string::npos;
         at = text.find("ImportDocumentFromSpecificationFile", at + 1))
      ++n;
    return n;
  };
  testkit::ToolProcess first;
  ASSERT_TRUE(start(first, {files[0]}));
  ASSERT_TRUE(testkit::waitUntil([&] { return imports() >= 1; }, 60s));
  const testkit::ToolRun second = testkit::runTool({program(), files[1], files[2]});
  EXPECT_EQ(second.exitCode, 0) << second.err;
  // The line is taken at once and carried out from the first's event loop.
  EXPECT_TRUE(testkit::waitUntil([&] { return imports() >= 3; }, 60s));
  EXPECT_EQ(imports(), 3u);
  // An empty later start only brings the first forward.
  EXPECT_EQ(testkit::runTool({program()}).exitCode, 0);
  EXPECT_TRUE(first.running());
  closeFirst(first);
  // The folder tree took the focus when the window was shown and opened the
  // stored folder, the Desktop: the settings are written, and the Desktop
  // holds the three documents.
  uint32_t v = 0;
  EXPECT_EQ(programKey().queryDword("Tool bar", v), reg::Result::Ok);
  EXPECT_EQ(desktopRecords(), 3u);
}

// A later start's line is on the disk before the later start is answered
// (it ends with 0, and its caller counts the line as done): a first killed
// before carrying it out leaves it, and the next start carries it out.  A
// first killed while carrying it out (as a damaged file may crash it) leaves
// it marked: the next start tells the user and does not run it again, which
// would end every later start the same way.
TEST_F(Instance, ALineTakenByAFirstThatIsKilledIsCarriedOutAtTheNextStart) {
  const std::string file = scan("fax.tif");
  const std::string requests = rootPath("requests"), err = scans_.at("next.err");
  const auto kept = [&] {
    std::error_code ec;
    size_t n = 0;
    for (std::filesystem::directory_iterator it(requests, ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
  };
  struct Case {
    const char* crashAt;  // the step of carrying the line out that ends the first
    bool carriedOutNext;
  };
  // 1: the mark of the line as being carried out; 2: the first step of its import.
  for (const Case c : {Case{"1", true}, Case{"2", false}}) {
    SCOPED_TRACE(c.crashAt);
    // The first case starts on the fresh root, which has no Desktop yet.
    const size_t before = c.carriedOutNext ? 0 : desktopRecords();
    testkit::ToolProcess first;
    ::setenv("NORVALENT_CRASH_AT", c.crashAt, 1);
    const bool started = start(first);
    ::unsetenv("NORVALENT_CRASH_AT");
    ASSERT_TRUE(started);
    const testkit::ToolRun second = testkit::runTool({program(), file});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(first.wait(60s), 0);
    EXPECT_EQ(kept(), 1u);
    // The next start's standard error in a file; its box answered.
    testkit::ToolProcess next;
    ::setenv("NORVALENT_UI_ANSWERS", "1", 1);
    const bool nextStarted =
        next.start({"sh", "-c", "exec \"$0\" 2>\"$1\"", program(), err}, testkit::ToolProcess::Output::Inherited) &&
        testkit::waitUntil(marked, 60s);
    ::unsetenv("NORVALENT_UI_ANSWERS");
    ASSERT_TRUE(nextStarted);
    EXPECT_TRUE(testkit::waitUntil([&] { return kept() == 0; }, 60s));
    closeFirst(next);
    const std::string said = testkit::readFile(err);
    if (c.carriedOutNext) {
      EXPECT_EQ(desktopRecords(), before + 1);
      EXPECT_EQ(said.find("may not have finished"), std::string::npos) << said;
    } else {
      EXPECT_LE(desktopRecords(), before + 1);  // what the killed import made, nothing more
      EXPECT_NE(said.find("may not have finished"), std::string::npos) << said;
      EXPECT_NE(said.find(file), std::string::npos) << said;
      EXPECT_NE(said.find("It was not carried out again."), std::string::npos) << said;
    }
  }
}

// A start refused before the instance rule ends non-zero (a hand-over ends
// with 0, above): a suite root that cannot be made, under a plain file.  Its
// box is answered.
TEST_F(Instance, AStartRefusedBeforeTheInstanceRuleEndsWithOne) {
  const std::string file = scans_.at("plain");
  ASSERT_TRUE(testkit::writeFile(file, "x"));
  const testkit::ToolRun run =
      testkit::runTool({"env", "NORVALENT_ROOT=" + file + "/root", "NORVALENT_UI_ANSWERS=1", program()});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("cannot be made"), std::string::npos) << run.err;
}

TEST_F(Instance, ALaterStartWaitsForTheFirstToMarkItsWindow) {
  // The name is held by a first instance that is still starting.
  plat::ipc::Mutex name;
  ASSERT_EQ(plat::ipc::Mutex::createNew("Paperdesk", false, name), plat::ipc::Result::Ok);
  plat::qt::MessagePump pump;
  testkit::ToolProcess second;
  ASSERT_TRUE(second.start({program(), "/tmp/scan.tif"}, testkit::ToolProcess::Output::Inherited));
  QApplication::processEvents();
  std::this_thread::sleep_for(300ms);  // the second start is looking meanwhile
  EXPECT_TRUE(second.running());
  std::string received;
  msg::Window mark;
  ASSERT_EQ(msg::Window::create(
                "NvInstance:Paperdesk", "Paperdesk",
                [&](msg::HWND h, uint32_t m, uint64_t w, int64_t l) -> int64_t {
                  if (m == msg::WM_COPYDATA) {
                    const auto* d = reinterpret_cast<const msg::CopyData*>(l);
                    received = static_cast<const char*>(d->lpData);
                    return 1;
                  }
                  return m == msg::WM_USER ? 0 : msg::defWindowProc(h, m, w, l);
                },
                mark),
            msg::Result::Ok);
  ASSERT_TRUE(testkit::waitUntil(
      [&] {
        QApplication::processEvents();
        return !second.running();
      },
      60s));
  EXPECT_EQ(received, "/tmp/scan.tif");
}

// The boxes of a later start (its line not taken) bear the program's
// caption, as every other box and the window title do.
TEST_F(Instance, ALaterStartsBoxesBearTheProgramCaption) {
  ::setenv("NORVALENT_PROGRAM_DIR", programFolder().c_str(), 1);
  EXPECT_EQ(paperdesk::CPaperdeskApp::instanceRule().caption, "Digital Paperdesk");
  replaceLine("Caption=Digital Paperdesk", "Caption=Bürodesk");
  EXPECT_EQ(paperdesk::CPaperdeskApp::instanceRule().caption, "Bürodesk");
  ::unsetenv("NORVALENT_PROGRAM_DIR");
}

TEST_F(Instance, WindowSettingsAreWrittenOnceAFolderOpened) {
  reg::Key key = programKey();
  key.setDword("Window left position", 20);
  key.setDword("Window top position", 30);
  key.setDword("Window right position", 720);
  key.setDword("Window bottom position", 530);
  {
    testkit::ToolProcess first;
    ASSERT_TRUE(start(first, {scan("x.tif")}));  // its own file opens the Desktop
    closeFirst(first);
  }
  std::string desktop;
  EXPECT_EQ(programKey().queryString("Desktop Path", desktop), reg::Result::Ok);
  uint32_t left = 0, right = 0, bar = 0, v = 0;
  EXPECT_EQ(programKey().queryDword("Window left position", left), reg::Result::Ok);
  EXPECT_EQ(programKey().queryDword("Window right position", right), reg::Result::Ok);
  EXPECT_EQ(right - left, 700u);
  // The folder tree had a quarter of the window: the area stored is the rest.
  uint32_t area = 0;
  EXPECT_EQ(programKey().queryDword("Document view area", area), reg::Result::Ok);
  EXPECT_EQ(area, 700u - 175u);
  EXPECT_EQ(programKey().queryDword("Tool bar", bar), reg::Result::Ok);
  EXPECT_EQ(bar, 1u);
  // ExpandFunction 0: the conversion folders are not written.
  std::string convert;
  EXPECT_NE(programKey().queryString("Convert Path", convert), reg::Result::Ok);
  EXPECT_NE(programKey().queryString("Temp Path", convert), reg::Result::Ok);
  // Started again, it stands where it was, its folder tree as wide as before.
  testkit::ToolProcess again;
  ASSERT_TRUE(start(again));
  closeFirst(again);
  EXPECT_EQ(programKey().queryDword("Window right position", v), reg::Result::Ok);
  EXPECT_EQ(v, right);
  EXPECT_EQ(programKey().queryDword("Document view area", area), reg::Result::Ok);
  EXPECT_EQ(area, 700u - 175u);
}

TEST_F(Instance, AnEndSignalClosesItAsTheUserDoes) {
  {
    // The test's own connection to the settings store would keep its
    // write-ahead files: it is let go by one call in another root.
    testkit::TempRoot elsewhere;
    programKey();
  }
  testkit::ToolProcess first;
  ASSERT_TRUE(start(first, {scan("x.tif")}));
  ASSERT_EQ(::kill(first.pid(), SIGTERM), 0);
  EXPECT_EQ(first.wait(60s), 0);
  // Ended through its own end: no store files left open, and the window
  // settings written as at a user's close.
  EXPECT_FALSE(std::filesystem::exists(rootPath("registry.sqlite-wal")));
  EXPECT_FALSE(std::filesystem::exists(rootPath("registry.sqlite-shm")));
  uint32_t bar = 0;
  EXPECT_EQ(programKey().queryDword("Tool bar", bar), reg::Result::Ok);
}

}  // namespace
