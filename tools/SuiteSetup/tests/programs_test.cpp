// Every program of the suite started as a user starts it, from the program
// folder of a suite root that only the installer prepared, against the
// shipped simulated device: its main window shows, it does its first job,
// and no other window (a box that stops it, or one that asks) comes with
// it but the boxes its job brings up.
#include "first_jobs.h"

#include <testkit/artefacts.h>
#include <testkit/wait.h>

#include <plat/message.h>
#include <plat/path.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>

namespace {

using namespace std::chrono_literals;
using programs::bookEntrySaved;
using programs::codecViewerShowsPage;
using programs::coverSheetEdited;
using programs::deviceAddressesSaved;
using programs::deviceSettingsSaved;
using programs::entrySaved;
using programs::faxMailed;
using programs::faxNoticeAnswered;
using programs::firmwareSent;
using programs::FirstJob;
using programs::gatewayDatabaseMade;
using programs::Job;
using programs::launcherStartedSuite;
using programs::managerLaunched;
using programs::pageScanned;
using programs::panelScanSaved;
using programs::portControllerStarted;
using programs::portSettingsWritten;
using programs::prefixSaved;
using programs::receivedFaxOpened;
using programs::sampleOnDesktop;
using programs::statusAsked;
using programs::Suite;
using programs::viewerShowsPage;
using programs::windowListColumn;

struct Program {
  const char* name;
  const char* folder = "Program";   // below <root>/c/Norvalent
  std::vector<std::string> args = {};
  const char* title = "";           // a word of the main window's title
  // Its first job done, once its window shows (none: the window is the job).
  FirstJob done = nullptr;
  // A program without a window of its own (a tray program): its hidden
  // window's class instead of the title.
  const char* windowClass = nullptr;
  // A program that does its job and ends (exit code 0) instead of staying.
  bool ends = false;
  // The keys that ask for its help in its main window (xdotool's names):
  // a window with "Help" in its title shows.  None: no Help command.
  const char* helpKeys = nullptr;
  // A program whose first job closes it (exit code 0); its help is asked
  // for first.
  bool closes = false;
  // The test's name where a program has two rows; its name otherwise.
  const char* label = nullptr;
  // Its first job takes a look before the program starts (what the device
  // or the folders hold), to tell its own work from an earlier one's.
  bool looksFirst = false;
  // It works on the fax that the port controller fetched from the device
  // and announced as the suite began.
  bool heldFaxFirst = false;
  // Its first job holds the device (a scan, a first look at its status), so
  // the port controller's polls (and for a scan the data service's too) are
  // ended first: each would find the device busy, and say so in a box.  The
  // fax sender starts the port controller itself.
  enum class Device { Shared, NoPortController, Alone } device = Device::Shared;
};

std::ostream& operator<<(std::ostream& out, const Program& p) { return out << p.name; }

// The program's Help command shows a help window of its own; `close`
// closes it again.
void checkHelp(Suite& suite, const Program& program, testkit::ToolProcess& p, const std::string& windows, bool close) {
  const auto helpLine = [&] {
    std::istringstream lines(testkit::readFile(windows));
    for (std::string line; std::getline(lines, line);)
      if (windowListColumn(line, 0).find("Help") != std::string::npos) return line;
    return std::string();
  };
  // The main window, once the display shows it: the program's own window
  // list can name it a moment before the window server has mapped it.
  std::string ids;
  testkit::waitUntil([&] {
    ids = suite.display()
              .xdotool({"search", "--onlyvisible", "--pid", std::to_string(p.pid()), "--name", program.title})
              .out;
    return !ids.empty();
  }, 10s);
  ASSERT_FALSE(ids.empty()) << program.name;
  const std::string id = ids.substr(0, ids.find('\n'));
  suite.focusWindow(id, program.title);
  // As a person does, each key once the menu the one before opened shows:
  // a key pressed while the program still builds the menu would be lost.
  const auto shownWindows = [&] {
    return suite.display().xdotool({"search", "--onlyvisible", "--pid", std::to_string(p.pid())}).out;
  };
  std::vector<std::string> keys;
  std::istringstream words(program.helpKeys);
  for (std::string k; words >> k;) keys.push_back(k);
  for (size_t k = 0; k < keys.size(); ++k) {
    const std::string before = shownWindows();
    suite.press({keys[k]});
    if (k + 1 < keys.size()) {
      EXPECT_TRUE(testkit::waitUntil([&] { return shownWindows() != before; }, 10s))
          << program.name << ": " << keys[k] << " opened nothing";
    }
  }
  const bool helped = testkit::waitUntil([&] { return !helpLine().empty(); }, 15s);
  std::string seen;
  if (!helped) {
    // What the display showed, for people to look at.
    testkit::runTool({"sh", "-c", "xwd -root -silent -display \"$0\" | xwdtopnm 2>/dev/null | pnmtopng > \"$1\"",
                      suite.display().display(), windows + ".unhelped.png"});
    std::istringstream ws(shownWindows());
    for (std::string w; std::getline(ws, w);) seen += " [" + suite.display().xdotool({"getwindowname", w}).out + "]";
  }
  EXPECT_TRUE(helped) << program.name << " showed no help: " << testkit::readFile(windows) << " windows:" << seen
                      << " mouse: " << suite.display().xdotool({"getmouselocation"}).out;
  if (!helped || !close) return;
  // Escape closes the help window, once it holds the keyboard.
  const std::string help = windowListColumn(helpLine(), 0);
  suite.focus(help);
  suite.press({"Escape"});
  EXPECT_TRUE(testkit::waitUntil([&] { return helpLine().empty(); }, 10s)) << program.name << ": help stayed open";
}

class ProgramTest : public ::testing::TestWithParam<Program> {};

TEST_P(ProgramTest, StartsFromTheInstalledFolderShowsItsMainWindowAndDoesItsFirstJobWithoutABox) {
  Suite& suite = Suite::get();
  if (!suite.ready()) GTEST_SKIP() << suite.error();
  const Program& program = GetParam();
  suite.underTest = 0;
  Job job;
  job.turn = suite.nextTurn();
  const std::string boxes = suite.at(job.own(std::string("boxes-") + program.name + "-") + ".log");
  std::vector<std::string> args = program.args;
  for (std::string& a : args) {
    if (a.starts_with("{root}")) a = suite.root() + a.substr(6);
    if (const size_t at = a.find("{turn}"); at != std::string::npos) a.replace(at, 6, std::to_string(job.turn));
  }
  // Its windows' list and pictures, kept with the test's artefacts.
  const std::string windows = testkit::artefactFile(std::string("programs/") + program.name + ".windows");
  std::filesystem::remove(windows);
  if (program.done && program.looksFirst) program.done(suite, job);
  if (program.device != Program::Device::Shared) suite.quietDevice(program.device == Program::Device::Alone);
  // The data service serves the next program again, whatever this test's end.
  const struct Served {
    Suite& suite;
    ~Served() { EXPECT_TRUE(suite.serveDevice()) << "the data service did not start again"; }
  } served{suite};
  if (program.heldFaxFirst) {
    ASSERT_EQ(suite.heldFaxProblem(), "");
  }
  testkit::ToolProcess p;
  ASSERT_TRUE(suite.start(p, suite.folder(program.folder), program.name, args, boxes, windows));
  suite.underTest = p.pid();
  // A box that the job did not bring up.
  const auto unexpectedBox = [&] { return !job.expectedBoxes.starts_with(testkit::readFile(boxes)); };
  std::vector<std::string> titles;
  const auto mainWindow = [&] {
    if (program.windowClass) return plat::message::findWindow(program.windowClass, nullptr) != 0;
    titles = suite.windows(p.pid());
    for (const std::string& t : titles)
      if (t.find(program.title) != std::string::npos) return true;
    return false;
  };
  if (program.ends) {
    testkit::waitUntil([&] { return !p.running() || unexpectedBox(); }, 120s, 50ms);
    EXPECT_EQ(p.wait(1s), 0) << program.name;
  } else if (*program.title || program.windowClass) {
    const bool shown = testkit::waitUntil([&] { return mainWindow() || !p.running() || unexpectedBox(); }, 60s, 50ms);
    std::string seen;
    for (const std::string& t : titles) seen += " \"" + t + "\"";
    EXPECT_TRUE(shown && mainWindow()) << program.name << " showed:" << seen;
  }
  // A program that its job closes lists its windows, and shows its help,
  // before the job.
  if (program.closes) {
    testkit::waitUntil([&] { return testkit::readFile(windows).find(program.title) != std::string::npos; }, 10s);
    if (program.helpKeys) checkHelp(suite, program, p, windows, true);
  }
  if (program.done) {
    bool done = false;
    // A first job may wait for a scan, a mail or a database server.
    testkit::waitUntil([&] { return (done = program.done(suite, job)) || unexpectedBox(); }, 120s, 50ms);
    EXPECT_TRUE(done) << program.name;
    // What the display showed, for people to look at.
    if (!done) suite.keepPicture(job.own(std::string(program.name) + "-undone-"));
  }
  if (program.closes) {
    EXPECT_EQ(p.wait(20s), 0) << program.name;
  } else if (!program.ends) {
    EXPECT_TRUE(p.running()) << program.name << " ended";
  }
  // Every button of its windows' tool bars and bars shows a picture.
  if (*program.title) {
    std::string shown;
    testkit::waitUntil([&] { return (shown = testkit::readFile(windows)).find(program.title) != std::string::npos; }, 10s);
    EXPECT_NE(shown.find(program.title), std::string::npos) << program.name << ": " << shown;
    // Its picture, for people to look at.
    testkit::waitUntil([&] { return plat::path::exists(windows + ".0.png"); }, 5s);
    std::istringstream lines(shown);
    for (std::string line; std::getline(lines, line);)
      EXPECT_EQ(windowListColumn(line, 2), "") << program.name << " has buttons without pictures: " << line;
  }
  if (program.helpKeys && !program.closes) checkHelp(suite, program, p, windows, false);
  EXPECT_EQ(testkit::readFile(boxes), job.expectedBoxes) << program.name << " showed a box";
  // The end of the session (SIGTERM) closes it as its user's close does,
  // without a question: no one is there to answer it.
  if (p.running()) {
    ::kill(p.pid(), SIGTERM);
    EXPECT_EQ(p.wait(20s), 0) << program.name << " did not end as closed at SIGTERM";
  }
  p.stop(10);
  suite.underTest = 0;
}

const Program kPrograms[] = {
    // The port controller ended first, so that the fax sender starts it.
    {.name = "Dispatcher", .title = "Fax Sender", .done = portControllerStarted, .helpKeys = "alt+h Return",
     .device = Program::Device::NoPortController},
    {.name = "Logbook", .title = "Fax Journal", .done = receivedFaxOpened, .helpKeys = "alt+h Return",
     .heldFaxFirst = true},
    {.name = "Herald", .title = "", .done = faxNoticeAnswered, .closes = true, .label = "HeraldNotice",
     .heldFaxFirst = true},
    {.name = "Phonebook", .title = "Phone Book", .done = entrySaved, .helpKeys = "F1"},
    // The editor opens the installed first cover sheet it is given.
    {.name = "Coverlet", .args = {"Quick.psf"}, .title = "Cover Sheet Editor Quick.psf", .done = coverSheetEdited,
     .helpKeys = "F1"},
    {.name = "Habitat", .title = "Environment Settings", .done = prefixSaved, .helpKeys = "alt+h Return"},
    {.name = "Herald", .title = "Fax received", .helpKeys = "F1", .heldFaxFirst = true},
    {.name = "Paperdesk", .title = "Digital Paperdesk", .done = sampleOnDesktop, .helpKeys = "alt+h Return"},
    // The viewers open the installed sample fax.
    {.name = "ZelMain", .args = {"{root}/c/Norvalent/Samples/SampleFax.tif"}, .title = "Viewer - [SampleFax]",
     .done = viewerShowsPage, .helpKeys = "alt+h Return"},
    {.name = "PageGlass", .args = {"{root}/c/Norvalent/Samples/SampleFax.tif"}, .title = "SampleFax.tif",
     .done = codecViewerShowsPage, .helpKeys = "alt+h Return"},
    {.name = "Prefs", .args = {"Norvalent MFP"}, .title = "Norvalent MFP - Device Settings",
     .done = deviceSettingsSaved, .helpKeys = "F1", .device = Program::Device::NoPortController},
    {.name = "Dialbook", .args = {"Norvalent MFP"}, .title = "Norvalent MFP - Device Address Book",
     .done = deviceAddressesSaved, .helpKeys = "F1", .device = Program::Device::NoPortController},
    {.name = "Sentinel", .args = {"Norvalent MFP"}, .title = "", .done = statusAsked, .looksFirst = true,
     .device = Program::Device::NoPortController},
    {.name = "ScanHost", .title = "QLS Scanner", .done = panelScanSaved, .helpKeys = "alt+h Return",
     .device = Program::Device::Alone},
    // Its caller gives it a fresh scan folder each time.
    {.name = "Scanlet", .args = {"0", "0", "{root}/Scans/Twain{turn}/", "", "SCAN___TWAIN"}, .title = "",
     .done = pageScanned,
     .ends = true, .looksFirst = true, .device = Program::Device::Alone},
    // Its send closes the sheet.
    {.name = "Telvora", .title = "Telvora Fax Gateway", .done = faxMailed, .helpKeys = "F1", .closes = true},
    {.name = "GateDesk", .title = "Gateway Manager", .done = gatewayDatabaseMade, .helpKeys = "alt+h Return"},
    {.name = "gatedb", .title = "", .done = managerLaunched, .windowClass = "DBServer_Class"},
    {.name = "BookKeeper", .title = "Address Book", .done = bookEntrySaved, .helpKeys = "alt+h Return"},
    {.name = "menu", .title = "Welcome", .helpKeys = "F1"},
    // Its suite strip starts the installed document manager.
    {.name = "menu", .title = "", .done = launcherStartedSuite, .label = "menuEntry"},
    {.name = "Flasher", .title = "Firmware", .done = firmwareSent, .helpKeys = "F1"},
    {.name = "PortReg", .title = "Device Port", .done = portSettingsWritten, .closes = true},
};

INSTANTIATE_TEST_SUITE_P(Installed, ProgramTest, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                           return std::string(info.param.label ? info.param.label : info.param.name);
                         });

// The device data service stopped and started again while the setting
// editors run, as a user restarts it: the editors let go of the stopped
// service's channels, so the new service comes up beside them.
TEST(ServiceRestartTest, TheDataServiceStartsAgainWhileTheSettingEditorsRun) {
  Suite& suite = Suite::get();
  if (!suite.ready()) GTEST_SKIP() << suite.error();
  const std::string boxes = suite.at("boxes-restart.log");
  struct Editor {
    const char* name;
    const char* title;
    testkit::ToolProcess process;
  } editors[] = {{"Prefs", "Norvalent MFP - Device Settings", {}},
                 {"Dialbook", "Norvalent MFP - Device Address Book", {}}};
  for (Editor& e : editors) {
    ASSERT_TRUE(suite.start(e.process, suite.folder("Program"), e.name, {"Norvalent MFP"}, boxes));
    const auto shown = [&] {
      for (const std::string& t : suite.windows(e.process.pid()))
        if (t.find(e.title) != std::string::npos) return true;
      return false;
    };
    EXPECT_TRUE(testkit::waitUntil([&] { return shown() || !e.process.running(); }, 60s, 50ms) && shown()) << e.name;
  }
  suite.stopDataKeeper();
  const std::string trace = plat::path::join(suite.folder("Program"), "MfpTrace.log");
  EXPECT_TRUE(suite.startDataKeeper()) << "the data service did not start again beside the editors:\n"
                                       << testkit::readFile(trace).substr(testkit::readFile(trace).size() > 3000 ? testkit::readFile(trace).size() - 3000 : 0)
                                       << testkit::readFile(plat::path::join(suite.folder("Program"), "SETNG_CM.LOG"))
                                       << testkit::readFile(plat::path::join(suite.folder("Program"), "ADDRS_CM.LOG"));
  EXPECT_EQ(testkit::readFile(boxes), "");
  // The end of the session closes each as its Exit does, without its
  // question (a logout must not wait on an answer) and without a box.
  for (Editor& e : editors) {
    EXPECT_TRUE(e.process.running()) << e.name << " ended";
    ::kill(e.process.pid(), SIGTERM);
    EXPECT_EQ(e.process.wait(20s), 0) << e.name;
    e.process.stop(10);
  }
  EXPECT_EQ(testkit::readFile(boxes), "");
}

}  // namespace
