// Every program of the suite started as a user starts it, from the program
// folder of a suite root that only the installer prepared, against the
// shipped simulated device: its main window shows, and no other window (a
// box that stops it, or one that asks) comes with it.
#include <testkit/artefacts.h>
#include <testkit/cupsd.h>
#include <testkit/fixture.h>
#include <testkit/program_folder.h>
#include <testkit/tools.h>
#include <testkit/virtual_display.h>
#include <testkit/wait.h>

#include <plat/db.h>
#include <plat/ipc.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/ui/script_env.h>
#include <vornaddrbook/VornAddrBook.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace {

using namespace std::chrono_literals;

class Suite;

// The variable that has a program keep a list of its shown windows with
// their bar buttons, and their pictures beside it.
constexpr const char* kWindowLogVariable = "NORVALENT_UI_WINDOW_LOG";

struct Program {
  const char* name;
  const char* folder;               // below <root>/c/Norvalent
  std::vector<std::string> args;
  const char* title;                // a word of the main window's title
  // Its first job done, once its window shows (none: the window is the job).
  bool (*done)(const Suite&) = nullptr;
  // A program without a window of its own (a tray program): its hidden
  // window's class instead of the title.
  const char* windowClass = nullptr;
  // A program that does its job and ends (exit code 0) instead of staying.
  bool ends = false;
  // The keys that ask for its help in its main window (xdotool's names):
  // a window with "Help" in its title shows.  None: no Help command.
  const char* helpKeys = nullptr;
  // A program whose first job closes it (exit code 0).
  bool closes = false;
  // The test's name where a program has two rows; its name otherwise.
  const char* label = nullptr;
};

std::ostream& operator<<(std::ostream& out, const Program& p) { return out << p.name; }

// Column `n` of a line of a program's window list.
std::string column(const std::string& line, int n) {
  std::istringstream fields(line);
  std::string field;
  for (int i = 0; i <= n; ++i)
    if (!std::getline(fields, field, '\t')) return "";
  return field;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The process that started process `pid` (0 when unknown).
int parentProcess(int pid) {
  const std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
  const size_t end = stat.rfind(')');
  return end == std::string::npos ? 0 : std::atoi(stat.c_str() + end + 4);
}

// The suite root, its simulated device and the device data service, for
// every program in turn; and the display the programs show on.
class Suite {
 public:
  static Suite& get() {
    static Suite suite;
    return suite;
  }
  bool ready() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& root() const { return root_.path(); }
  const testkit::VirtualDisplay& display() const { return display_; }
  std::string folder(const std::string& relative) const { return root_.at("c/Norvalent/" + relative); }
  std::string at(const std::string& relative) const { return root_.at(relative); }

  // Starts a program of the installed folder in that folder, as a user's
  // start would: the installed folder is its program folder.
  // Its message boxes go to `boxLog`.
  // Its shown windows and their bar buttons go to `windowLog`.
  bool start(testkit::ToolProcess& p, const std::string& folder, const std::string& program,
             const std::vector<std::string>& args, const std::string& boxLog = "",
             const std::string& windowLog = "") const {
    std::vector<std::string> argv = {"env", "-u", "NORVALENT_PROGRAM_DIR", "-u", "QT_QPA_PLATFORM",
                                     display_.environmentEntry(),
                                     std::string(plat::ui::script::kBoxLogVariable) + "=" + boxLog,
                                     std::string(kWindowLogVariable) + "=" + windowLog, "sh", "-c", "cd \"$0\" && exec \"$@\"", folder,
                                     plat::path::join(folder, program)};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!windowLog.empty()) windowLog_ = windowLog;
    return p.start(argv, testkit::ToolProcess::Output::Inherited);
  }
  // The line of the program's window list for its active window, when that
  // window's title holds `title`; "" otherwise.
  std::string activeLine(const std::string& title) const {
    std::istringstream lines(fileText(windowLog_));
    for (std::string line; std::getline(lines, line);)
      if (column(line, 0).find(title) != std::string::npos && column(line, 3) == "active") return line;
    return "";
  }
  bool activeWindow(const std::string& title) const { return !activeLine(title).empty(); }
  // Its focused control, as the window list names it (a control's id, else
  // its class).
  std::string focusedControl(const std::string& title) const { return column(activeLine(title), 4); }
  // Waits until that control has the focus, as a person looks before typing.
  bool waitForFocus(const std::string& title, const std::function<bool(const std::string&)>& control) const {
    return testkit::waitUntil([&] { return control(focusedControl(title)); }, 60s);
  }

  // The device data service from the installed folder: true once it serves
  // (its readiness event is set).
  bool startDataKeeper() {
    if (!start(dataKeeper_, folder("Program"), "DataKeeper", {})) return false;
    return testkit::waitUntil([&] {
      plat::ipc::Event ready;
      return plat::ipc::Event::open("RQTN.Telvora.Multifunction.DataKeeper.InProcess", ready) ==
                 plat::ipc::Result::Ok &&
             plat::ipc::wait(ready, 0).signalled();
    }, 30s) && dataKeeper_.running();
  }
  // Ends it as a stop of the service does.
  void stopDataKeeper() { dataKeeper_.stop(10); }

  // The titles of the process's visible windows.
  std::vector<std::string> windows(int pid) const {
    return titles({"search", "--all", "--onlyvisible", "--pid", std::to_string(pid), ""});
  }
  // The first visible window whose title holds `word`, focused; "" when none.
  std::string focus(const std::string& word) const {
    const std::string ids = display_.xdotool({"search", "--onlyvisible", "--name", word}).out;
    const std::string id = ids.substr(0, ids.find('\n'));
    if (!id.empty()) focusWindow(id, word);
    return id;
  }
  // Gives window `id` the keyboard and, when the program keeps a window
  // list, waits until it holds the window (titled with `title`) active:
  // keys go to it only then.
  void focusWindow(const std::string& id, const std::string& title) const {
    display_.xdotool({"windowfocus", "--sync", id});
    if (!windowLog_.empty()) {
      EXPECT_TRUE(testkit::waitUntil([&] { return activeWindow(title); }, 10s)) << title << " did not take the focus";
    }
  }
  // Types `text` into the focused box of the window, then presses `keys`
  // as a keyboard does, the window focused: a key sent to the window would
  // lose its release when its press closes the window (an Enter on OK),
  // and the program's later keys with it.
  void type(const std::string& window, const std::string& text, std::vector<std::string> keys = {}) const {
    if (!text.empty()) display_.xdotool({"type", "--window", window, text});
    if (keys.empty()) return;
    display_.xdotool({"windowfocus", "--sync", window});
    keys.insert(keys.begin(), "key");
    display_.xdotool(keys);
  }
  // Clicks at (x, y) of the window.
  void click(const std::string& window, int x, int y) const {
    display_.xdotool({"mousemove", "--sync", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
  }
  // The process of a visible window whose title matches `word` (a regular
  // expression); 0 when none.
  int processOfWindow(const std::string& word) const {
    const std::string id = display_.xdotool({"search", "--onlyvisible", "--name", word}).out;
    if (id.empty()) return 0;
    return std::atoi(display_.xdotool({"getwindowpid", id.substr(0, id.find('\n'))}).out.c_str());
  }

 private:
  std::vector<std::string> titles(const std::vector<std::string>& search) const {
    std::vector<std::string> titles;
    std::istringstream ids(display_.xdotool(search).out);
    for (std::string id; std::getline(ids, id);) {
      std::string title = display_.xdotool({"getwindowname", id}).out;
      if (!title.empty() && title.back() == '\n') title.pop_back();
      // Qt's own helper windows carry no title.
      if (!title.empty()) titles.push_back(title);
    }
    return titles;
  }

  Suite() {
    if (!testkit::VirtualDisplay::available()) {
      error_ = "no Xvfb or xdotool";
      return;
    }
    if (!display_.start()) {
      error_ = "Xvfb did not start";
      return;
    }
    // The print server the installer makes the suite's printers on.
    const std::string bin = testkit::buildProgramFolder();
    cupsd_ = std::make_unique<testkit::Cupsd>(
        std::vector<std::pair<std::string, std::string>>{{"nvfax", plat::path::join(bin, "NvFaxBackend")},
                                                         {"norvalent", plat::path::join(bin, "NvSpoolBackend")}},
        root());
    if (!cupsd_->running()) {
      error_ = "cupsd: " + cupsd_->failure();
      return;
    }
    const testkit::ToolRun installed =
        testkit::runTool({plat::path::join(testkit::buildProgramFolder(), "SuiteSetup"), "--root", root()});
    if (!installed.ok()) {
      error_ = "SuiteSetup: " + installed.out + installed.err;
      return;
    }
    const std::string program = folder("Program");
    std::vector<std::string> device = {"env", "-u", "NORVALENT_PROGRAM_DIR", plat::path::join(program, "DevSim"),
                                       "--port", "COM1", "--parallel", "LPT1", "--ready", root_.at("DevSim.ready"),
                                       "--record", root_.at("DevSim.record"),
                                       // A received fax waits in the device for the port controller.
                                       "--hold", root_.at("c/Norvalent/Samples/SampleFax.tif")};
    if (!devsim_.start(device, testkit::ToolProcess::Output::Inherited) ||
        !testkit::waitUntil([&] { return plat::path::exists(root_.at("DevSim.ready")); }, 30s)) {
      error_ = "DevSim did not start";
      return;
    }
    if (!startDataKeeper()) error_ = "DataKeeper did not start";
    std::filesystem::create_directories(root_.at("Scans"));
  }
  ~Suite() {
    // The port controller that the fax sender started.
    testkit::ToolProcess remove;
    if (start(remove, folder("Program"), "Porter", {"-remove"})) remove.wait(20s);
    dataKeeper_.stop(5);
    devsim_.stop(5);
    cupsd_.reset();
    display_.stop();
  }

  testkit::TempRoot root_;
  testkit::VirtualDisplay display_;
  std::unique_ptr<testkit::Cupsd> cupsd_;
  testkit::ToolProcess devsim_, dataKeeper_;
  std::string error_;
  mutable std::string windowLog_;  // of the program started last with one
};

class ProgramTest : public ::testing::TestWithParam<Program> {};

TEST_P(ProgramTest, StartsFromTheInstalledFolderShowsItsMainWindowAndDoesItsFirstJobWithoutABox) {
  Suite& suite = Suite::get();
  if (!suite.ready()) GTEST_SKIP() << suite.error();
  const Program& program = GetParam();
  const std::string boxes = suite.at(std::string("boxes-") + program.name + ".log");
  std::vector<std::string> args = program.args;
  for (std::string& a : args) {
    if (a.starts_with("{root}")) a = suite.root() + a.substr(6);
  }
  // Its windows' list and pictures, kept with the test's artefacts.
  const std::string windows = testkit::artefactFolder() + "/programs/" + program.name + ".windows";
  std::filesystem::create_directories(std::filesystem::path(windows).parent_path());
  std::filesystem::remove(windows);
  testkit::ToolProcess p;
  ASSERT_TRUE(suite.start(p, suite.folder(program.folder), program.name, args, boxes, windows));
  std::vector<std::string> titles;
  const auto mainWindow = [&] {
    if (program.windowClass) return plat::message::findWindow(program.windowClass, nullptr) != 0;
    titles = suite.windows(p.pid());
    for (const std::string& t : titles)
      if (t.find(program.title) != std::string::npos) return true;
    return false;
  };
  if (program.ends) {
    testkit::waitUntil([&] { return !p.running() || !fileText(boxes).empty(); }, 120s, 50ms);
    EXPECT_EQ(p.wait(1s), 0) << program.name;
  } else if (*program.title || program.windowClass) {
    const bool shown =
        testkit::waitUntil([&] { return mainWindow() || !p.running() || !fileText(boxes).empty(); }, 60s, 50ms);
    std::string seen;
    for (const std::string& t : titles) seen += " \"" + t + "\"";
    EXPECT_TRUE(shown && mainWindow()) << program.name << " showed:" << seen;
  }
  // A program that its job closes lists its windows first.
  if (program.closes)
    testkit::waitUntil([&] { return fileText(windows).find(program.title) != std::string::npos; }, 10s);
  if (program.done) {
    bool done = false;
    // A first job may wait for the port controller's first poll of the device.
    testkit::waitUntil([&] { return (done = program.done(suite)) || !fileText(boxes).empty(); }, 120s, 50ms);
    EXPECT_TRUE(done) << program.name;
  }
  if (program.closes) {
    EXPECT_EQ(p.wait(20s), 0) << program.name;
  } else if (!program.ends) {
    EXPECT_TRUE(p.running()) << program.name << " ended";
  }
  // Every button of its windows' tool bars and bars shows a picture.
  if (*program.title) {
    std::string shown;
    testkit::waitUntil([&] { return (shown = fileText(windows)).find(program.title) != std::string::npos; }, 10s);
    EXPECT_NE(shown.find(program.title), std::string::npos) << program.name << ": " << shown;
    // Its picture, for people to look at.
    testkit::waitUntil([&] { return plat::path::exists(windows + ".0.png"); }, 5s);
    std::istringstream lines(shown);
    for (std::string line; std::getline(lines, line);)
      EXPECT_EQ(column(line, 2), "") << program.name << " has buttons without pictures: " << line;
  }
  // Its Help command shows help.
  if (program.helpKeys) {
    const auto helpShown = [&] {
      std::istringstream lines(fileText(windows));
      for (std::string line; std::getline(lines, line);)
        if (line.substr(0, line.find('\t')).find("Help") != std::string::npos) return true;
      return false;
    };
    const std::string ids =
        suite.display().xdotool({"search", "--onlyvisible", "--pid", std::to_string(p.pid()), "--name", program.title}).out;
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
      suite.display().xdotool({"key", keys[k]});
      if (k + 1 < keys.size()) {
        EXPECT_TRUE(testkit::waitUntil([&] { return shownWindows() != before; }, 10s))
            << program.name << ": " << keys[k] << " opened nothing";
      }
    }
    const bool helped = testkit::waitUntil(helpShown, 15s);
    std::string seen;
    if (!helped) {
      // What the display showed, for people to look at.
      testkit::runTool({"sh", "-c", "xwd -root -silent -display \"$0\" | xwdtopnm 2>/dev/null | pnmtopng > \"$1\"",
                        suite.display().display(), windows + ".unhelped.png"});
      std::istringstream ws(shownWindows());
      for (std::string w; std::getline(ws, w);)
        seen += " [" + suite.display().xdotool({"getwindowname", w}).out + "]";
    }
    EXPECT_TRUE(helped) << program.name << " showed no help: " << fileText(windows) << " windows:" << seen
                        << " mouse: " << suite.display().xdotool({"getmouselocation"}).out;
  }
  EXPECT_EQ(fileText(boxes), "") << program.name << " showed a box";
  p.stop(10);
}

// The database server's first job in its tray menu: "Launch Telvora
// Gateway Manager" starts the gateway manager from the folder the
// installer named.
bool managerLaunched(const Suite& suite) {
  static bool asked = false;
  if (!asked) {
    asked = plat::message::postMessage(plat::message::findWindow("DBServer_Class", nullptr), plat::message::WM_COMMAND,
                                       103, 0) == plat::message::Result::Ok;
  }
  const int manager = suite.processOfWindow("Telvora Gateway Manager");
  if (manager > 0) ::kill(manager, SIGTERM);
  return manager > 0;
}

// The journal's first job: the fax the port controller fetched from the
// device is a row of the receive journal, which opens in the image viewer.
// True once the port controller has fetched the fax that waits in the
// device; starts it as the fax sender does unless it runs.
bool heldFaxReceived(const Suite& suite) {
  static testkit::ToolProcess porter;
  if (plat::message::findWindow("cPorter", nullptr) == 0 && !porter.running())
    suite.start(porter, suite.folder("Program"), "Porter", {"-n"});
  return fileText(plat::path::join(suite.folder("Program"), "PtlLog.log")).find("Receive done") != std::string::npos;
}

bool receivedFaxOpened(const Suite& suite) {
  static bool received = false;
  static std::chrono::steady_clock::time_point asked;
  const auto now = std::chrono::steady_clock::now();
  if (!received) {
    if (!heldFaxReceived(suite)) return false;
    suite.type(suite.focus("Fax Journal"), "", {"ctrl+r"});
    received = true;
    asked = now;
  }
  // A click on the first row once the journal has shown it, then the
  // image viewer; asked again while no viewer shows.
  static int clicks = 0;
  if (now - asked > (clicks == 0 ? 2s : 10s)) {
    ++clicks;
    const std::string journal = suite.focus("Fax Journal");
    suite.click(journal, 94, 70);
    suite.type(journal, "", {"ctrl+v"});
    asked = now;
  }
  // The viewer names its window "Viewer - [RCV00001]".
  const int viewer = suite.processOfWindow("RCV00001");
  if (viewer > 0) ::kill(viewer, SIGTERM);
  return viewer > 0;
}

// The receive notice as a user meets it: the port controller, which the
// installer has announce received faxes, shows the notice for the fax it
// fetched from the device (a notice started the same way meanwhile only
// brings that one forward and ends), and its OK opens the receive journal.
bool faxNoticeAnswered(const Suite& suite) {
  static bool fromPorter = false, journalShown = false;
  static std::chrono::steady_clock::time_point answered;
  const auto now = std::chrono::steady_clock::now();
  if (!heldFaxReceived(suite)) return false;
  // The notices: the port controller's, and this test's own while that
  // one was still starting.  Not in the started program's window list.
  std::istringstream notices(suite.display().xdotool({"search", "--onlyvisible", "--name", "^Fax received$"}).out);
  bool anyNotice = false;
  for (std::string notice; std::getline(notices, notice);) {
    anyNotice = true;
    const int pid = std::atoi(suite.display().xdotool({"getwindowpid", notice}).out.c_str());
    if (fileText("/proc/" + std::to_string(parentProcess(pid)) + "/comm") == "Porter\n") fromPorter = true;
    // OK, the box's first button, has the focus.
    if (now - answered > 1s) {
      suite.type(notice, "", {"space"});
      answered = now;
    }
  }
  const int journal = suite.processOfWindow("Fax Journal");
  if (journal > 0) {
    journalShown = true;
    ::kill(journal, SIGTERM);
  }
  return fromPorter && journalShown && !anyNotice;
}

// The installed launcher's first job: Next on its welcome page, the
// suite's strip of the menu (where the menus of every country have it),
// then its installer strip, which starts the installed document manager
// from the program folder.  Pointer clicks only: the test's Enter on the
// welcome page reached a later page too, and Enter ends a page.
bool launcherStartedSuite(const Suite& suite) {
  static int step = 0, launcher = 0;
  const auto page = [&](const std::string& title) {
    return suite.processOfWindow("^" + title + "$") > 0 ? suite.focus(title) : "";
  };
  std::string window;
  if (step == 0 && !(window = page("Welcome")).empty()) {
    launcher = suite.processOfWindow("^Welcome$");
    // Next, at the page's lower right.
    const std::string size = suite.display().xdotool({"getwindowgeometry", "--shell", window}).out;
    const int width = std::atoi(size.substr(size.find("WIDTH=") + 6).c_str());
    const int height = std::atoi(size.substr(size.find("HEIGHT=") + 7).c_str());
    suite.click(window, width - 40, height - 14);
    ++step;
  } else if (step == 1 && !(window = page("Menu")).empty()) {
    suite.click(window, 200, 72);
    ++step;
  } else if (step == 2 && !(window = page("Norvalent-QLS")).empty()) {
    suite.click(window, 200, 235);
    ++step;
  }
  const int documents = suite.processOfWindow("Digital Paperdesk");
  if (step < 3 || documents <= 0 || documents == launcher) return false;
  // Started by the launcher, from the program folder.
  const bool started = parentProcess(documents) == launcher &&
                       fileText("/proc/" + std::to_string(documents) + "/cmdline")
                           .starts_with(suite.folder("Program/Paperdesk"));
  ::kill(documents, SIGTERM);
  return started;
}

// The address-book manager's first job: a new book, a fax entry added to
// it through the list's pop-up menu and saved, and the entry read back from
// the book by the address-book library that the send client reads with.
bool bookEntrySaved(const Suite& suite) {
  static int step = 0;
  static std::chrono::steady_clock::time_point asked;
  const auto now = std::chrono::steady_clock::now();
  const std::string book = suite.at("Clients.tfb");
  // Found without focusing it: a focus change closes an open pop-up menu.
  std::string manager = suite.display().xdotool({"search", "--onlyvisible", "--name", "Address Book Manager"}).out;
  manager = manager.substr(0, manager.find('\n'));
  if (step == 0 && !manager.empty()) {
    suite.type(suite.focus("Address Book Manager"), "", {"ctrl+n"});
    ++step;
  } else if (step == 1 || step == 2) {
    const std::string chooser = suite.focus("Create New Telvora Address Book");
    if (step == 1 && !chooser.empty()) {
      suite.type(chooser, book);
      ++step;
    }
    // Enter again while the chooser stays: the first may close its completion list.
    if (!chooser.empty() && now - asked > 1s) {
      suite.type(chooser, "", {"Return"});
      asked = now;
    }
    if (step == 2 && chooser.empty() && suite.processOfWindow("Clients.tfb") > 0) ++step;
  } else if (step == 3) {
    // The list's pop-up menu: Add Entry, then its Fax Address.
    suite.display().xdotool({"mousemove", "--sync", "--window", manager, "200", "200", "click", "3"});
    suite.display().xdotool({"key", "--delay", "300", "Down", "Right"});
    asked = now;
    ++step;
  } else if (step == 4 && now - asked > 700ms) {
    suite.display().xdotool({"key", "Return"});
    asked = now;
    ++step;
  } else if (step == 5) {
    const std::string entry = suite.focus("New Telvora Address Book Recipient");
    if (entry.empty()) {
      // The menu missed a key: closed and asked again.
      if (now - asked > 5s) {
        suite.display().xdotool({"key", "Escape", "Escape"});
        step = 3;
      }
      return false;
    }
    // Alias; the fax machine's country code, area code and local number.
    suite.type(entry, "Dana Quill", {"Tab", "Tab"});
    suite.type(entry, "1", {"Tab"});
    suite.type(entry, "555", {"Tab"});
    suite.type(entry, "0123456", {"Return"});
    ++step;
  } else if (step == 6 && suite.processOfWindow("^New Telvora Address Book Recipient$") == 0) {
    suite.type(suite.focus("Address Book Manager"), "", {"ctrl+s"});
    ++step;
  }
  if (step < 7 || !std::filesystem::exists(book) || std::filesystem::file_size(book) < 8 + 508) return false;
  CVornAddrArray entries;
  G3ADDR fax;
  return CVornAddrBook::ReadVornAddrBookFile(book.c_str(), entries) == 1 && entries.size() == 1 &&
         entries[0].GetG3Addr(fax) == 1 && fax.alias == "Dana Quill" && fax.countryCode == "1" &&
         fax.areaCode == "555" && fax.localPhone == "0123456";
}

// The scan panel's first job in the stand-alone scanner: Enter on the panel
// is its Scan, whose save dialog takes the file; the page the device drew
// is a TIFF file there.
bool panelScanSaved(const Suite& suite) {
  static int step = 0;
  static std::chrono::steady_clock::time_point asked;
  const auto now = std::chrono::steady_clock::now();
  const std::string file = suite.at("Scans/Panel.tif");
  if (step == 0) {
    suite.type(suite.focus("QLS Scanner"), "", {"Return"});
    asked = now;
    ++step;
  } else if (step == 1 || step == 2) {
    const std::string save = suite.focus("Save As");
    if (step == 1 && !save.empty()) {
      suite.type(save, file);
      ++step;
    }
    // Enter again while the dialog stays: the first may close its completion list.
    if (step == 2 && !save.empty() && now - asked > 1s) {
      suite.type(save, "", {"Return"});
      asked = now;
    }
  }
  // Done once the panel's progress window has gone.
  const std::string bytes = fileText(file);
  return (bytes.starts_with("II*") || bytes.starts_with("MM")) && suite.processOfWindow("^Scanning") == 0;
}

// The status monitor's first job: the device's status asked through the
// device data service, as its trace shows.
bool statusAsked(const Suite& suite) {
  return fileText(plat::path::join(suite.folder("Program"), "MfpTrace.log")).find("@MFP INFO STATUS") !=
         std::string::npos;
}

// A scan through the TWAIN source, which drives the scanner device
// interface: the scanning program's document with its first page.
bool pageScanned(const Suite& suite) { return plat::path::exists(suite.at("Scans/Doc01/Scan_001.tif")); }

// The document manager's first job on its first start: the three-page
// sample fax that the installer named, a document on the Desktop of its
// own folder.
bool sampleOnDesktop(const Suite& suite) {
  const std::string document = suite.folder("Paperdesk/Desktop/doc0's1");
  return plat::path::exists(document + ".pdk") && plat::path::exists(document + ".00003.tif");
}

// The fax sender's first job: the port controller started as its settings
// say, and the device's capability table fetched into the program folder.
bool portControllerStarted(const Suite& suite) {
  return plat::message::findWindow("cPorter", nullptr) != 0 &&
         plat::path::exists(plat::path::join(suite.folder("Program"), "LCAPA.TBL"));
}

// The firmware wizard's first job: a firmware file the user picks goes
// through its pages (the port controller stopped, the printer found) to
// the device, which takes it whole.
bool firmwareSent(const Suite& suite) {
  static bool driven = false;
  if (!driven) {
    const std::string firmware = suite.at("NVMF4000.BIN");
    std::string bytes(40000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
    std::ofstream(firmware, std::ios::binary) << bytes;
    const std::string window = suite.focus("Firmware");
    // Welcome: Next (it stops the port controller first); File: the path,
    // Next; Information: Next.  Each page's keys once the page shows.
    driven = true;
    const std::string pathField = "1004";
    suite.type(window, "", {"Return"});
    EXPECT_TRUE(suite.waitForFocus("Firmware", [&](const std::string& c) { return c == pathField; }));
    suite.type(window, firmware, {"Return"});
    EXPECT_TRUE(suite.waitForFocus("Firmware", [&](const std::string& c) { return !c.empty() && c != pathField; }));
    suite.type(window, "", {"Return"});
  }
  return fileText(suite.at("DevSim.record"))
             .find("firmware seq=0 code=0 detail=40000 name=NVMF4000.BIN size=40000 destination=Device checksum=ok "
                   "end=ok") != std::string::npos;
}

// The port set-up's first job: OK writes the line settings it shows into
// the device stack's key and closes it.
bool portSettingsWritten(const Suite& suite) {
  static bool confirmed = false;
  if (!confirmed) {
    suite.type(suite.focus("Device Port"), "", {"Return"});
    confirmed = true;
  }
  plat::registry::Key key;
  uint32_t rate = 0;
  return suite.processOfWindow("Device Port") == 0 &&
         plat::registry::Key::open(plat::registry::Hive::LocalMachine,
                                   "SOFTWARE\\RQTN\\Norvalent-QLS\\Protocol Control", key) == plat::registry::Result::Ok &&
         key.queryDword("Baud Rate", rate) == plat::registry::Result::Ok && rate != 0;
}

// The fax number of the fax database's phone-book entry of this name ("" when
// there is none): where the fax sender dials its entries from.
std::string faxNumberOf(const Suite& suite, const std::string& name) {
  plat::db::Database db;
  plat::db::Recordset rs;
  if (plat::db::Database::open(suite.folder("Program/DeDid.mdb"), db) != plat::db::Result::Ok ||
      plat::db::Recordset::openQuery(db, "SELECT gaisenfax FROM datPhonebook WHERE Name = ?", {name.c_str()}, rs) !=
          plat::db::Result::Ok ||
      rs.eof())
    return "";
  return rs.text("gaisenfax");
}

// The environment panel's first job: the outside-line prefix typed into
// the box it opens in and applied, where the fax sender reads it for the
// numbers it dials.
bool prefixSaved(const Suite& suite) {
  static bool typed = false;
  if (!typed) {
    suite.type(suite.focus("Environment Settings"), "9", {"alt+a"});
    typed = true;
  }
  std::string ini = fileText(suite.at("c/WINDOWS/Handoff.ini"));
  std::erase(ini, '\r');
  return ini.find("\nlocalghassinno=9\n") != std::string::npos;
}

// The phone book's first job: a new entry, its name and fax number typed
// in and confirmed, is a row of the fax database that the sender dials from.
bool entrySaved(const Suite& suite) {
  static bool typed = false;
  if (!typed) {
    suite.type(suite.focus("Phone Book"), "", {"alt+n"});
    std::string editor;
    testkit::waitUntil([&] { return !(editor = suite.focus("Phone Book Entry")).empty(); }, 20s);
    // Name, then Enter to the fax number; Tab leaves the boxes, Enter is OK.
    suite.type(editor, "Dana Quill", {"Return"});
    suite.type(editor, "0123456789", {"Tab", "Return"});
    typed = true;
  }
  return faxNumberOf(suite, "Dana Quill") == "0123456789";
}

const Program kPrograms[] = {
    {"Dispatcher", "Program", {}, "Fax Sender", portControllerStarted, nullptr, false, "alt+h Return"},
    {"Logbook", "Program", {}, "Fax Journal", receivedFaxOpened, nullptr, false, "alt+h Return"},
    // After the journal's row, whose port controller fetched the held fax.
    {"Herald", "Program", {}, "", faxNoticeAnswered, nullptr, false, nullptr, true, "HeraldNotice"},
    {"Phonebook", "Program", {}, "Phone Book", entrySaved, nullptr, false, "F1"},
    // The editor opens the installed first cover sheet it is given.
    {"Coverlet", "Program", {"Quick.psf"}, "Cover Sheet Editor Quick.psf", nullptr, nullptr, false, "F1"},
    {"Habitat", "Program", {}, "Environment Settings", prefixSaved, nullptr, false, "alt+h Return"},
    {"Herald", "Program", {}, "Fax received", nullptr, nullptr, false, "F1"},
    {"Paperdesk", "Program", {}, "Digital Paperdesk", sampleOnDesktop, nullptr, false, "alt+h Return"},
    // The viewer opens the installed sample fax.
    {"ZelMain", "Program", {"{root}/c/Norvalent/Samples/SampleFax.tif"}, "Viewer - [SampleFax]", nullptr, nullptr, false,
     "alt+h Return"},
    {"Prefs", "Program", {"Norvalent MFP"}, "Norvalent MFP - Device Settings", nullptr, nullptr, false, "F1"},
    {"Dialbook", "Program", {"Norvalent MFP"}, "Norvalent MFP - Device Address Book", nullptr, nullptr, false, "F1"},
    {"Sentinel", "Program", {"Norvalent MFP"}, "", statusAsked},
    {"ScanHost", "Program", {}, "QLS Scanner", panelScanSaved, nullptr, false, "alt+h Return"},
    {"Scanlet", "Program", {"0", "0", "{root}/Scans/", "", "SCAN___TWAIN"}, "", pageScanned, nullptr, true},
    {"Telvora", "Program", {}, "Telvora", nullptr, nullptr, false, "F1"},
    {"GateDesk", "Program", {}, "Gateway Manager", nullptr, nullptr, false, "alt+h Return"},
    {"gatedb", "Program", {}, "", managerLaunched, "DBServer_Class"},
    {"BookKeeper", "Program", {}, "Address Book", bookEntrySaved, nullptr, false, "alt+h Return"},
    {"menu", "Program", {}, "Welcome", nullptr, nullptr, false, "F1"},
    // Its suite strip starts the installed document manager.
    {"menu", "Program", {}, "", launcherStartedSuite, nullptr, false, nullptr, false, "menuEntry"},
    {"Flasher", "Program", {}, "Firmware", firmwareSent, nullptr, false, "F1"},
    {"PortReg", "Program", {}, "Device Port", portSettingsWritten, nullptr, false, nullptr, true},
    {"PageGlass", "Program", {}, "PAGEGLASS", nullptr, nullptr, false, "alt+h Return"},
};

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
                                       << fileText(trace).substr(fileText(trace).size() > 3000 ? fileText(trace).size() - 3000 : 0)
                                       << fileText(plat::path::join(suite.folder("Program"), "SETNG_CM.LOG"))
                                       << fileText(plat::path::join(suite.folder("Program"), "ADDRS_CM.LOG"));
  for (Editor& e : editors) {
    EXPECT_TRUE(e.process.running()) << e.name << " ended";
    e.process.stop(10);
  }
  EXPECT_EQ(fileText(boxes), "");
}

INSTANTIATE_TEST_SUITE_P(Installed, ProgramTest, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                           return std::string(info.param.label ? info.param.label : info.param.name);
                         });

}  // namespace
