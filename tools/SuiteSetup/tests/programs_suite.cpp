#include "programs_suite.h"

#include <testkit/artefacts.h>
#include <testkit/pages.h>
#include <testkit/program.h>
#include <testkit/ports.h>
#include <testkit/program_folder.h>
#include <testkit/wait.h>

#include <mfp/command_buffers.h>

#include <plat/ipc.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/ui/script_env.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace programs {

namespace {

// `text` as a regular expression that matches only itself.
std::string literally(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// The variable that has a program keep a list of its shown windows with
// their bar buttons, and their pictures beside it; and the one that has it
// write the list ten times a second, so that a job sees each key's focus
// change at once.
constexpr const char* kWindowLogVariable = "NORVALENT_UI_WINDOW_LOG";
constexpr const char* kWindowLogTick = "NORVALENT_UI_WINDOW_LOG_TICK=100";

// When the file was last written (a window list is written anew at every
// tick of the program's window check).
std::pair<ino_t, int64_t> written(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {0, 0};
  return {st.st_ino, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

int parentProcess(int pid) {
  const std::string stat = testkit::readFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t end = stat.rfind(')');
  return end == std::string::npos ? 0 : std::atoi(stat.c_str() + end + 4);
}

void endProgram(const plat::process::Process& program) {
  if (!program.valid()) return;
  testkit::signalProcess(program, SIGTERM);
  EXPECT_TRUE(program.wait(20000).signalled()) << "process " << program.id() << " did not end";
}

bool Job::every(std::chrono::milliseconds pause) {
  const auto now = std::chrono::steady_clock::now();
  if (now - asked < pause) return false;
  asked = now;
  return true;
}

Suite& Suite::get() {
  static Suite suite;
  return suite;
}

bool Suite::start(testkit::ToolProcess& p, const std::string& folder, const std::string& program,
                  const std::vector<std::string>& args, const std::string& boxLog, const std::string& windowLog) const {
  std::vector<std::string> argv = {"env", "-u", "NORVALENT_PROGRAM_DIR", "-u", "QT_QPA_PLATFORM",
                                   display_.environmentEntry(),
                                   std::string(plat::ui::script::kBoxLogVariable) + "=" + boxLog,
                                   std::string(kWindowLogVariable) + "=" + windowLog, kWindowLogTick, "sh", "-c",
                                   "cd \"$0\" && exec \"$@\"", folder,
                                   plat::path::join(folder, program)};
  argv.insert(argv.end(), args.begin(), args.end());
  if (!windowLog.empty()) windowLog_ = windowLog;
  if (!boxLog.empty()) boxLog_ = boxLog;
  return p.start(argv, testkit::ToolProcess::Output::Inherited);
}

std::string Suite::activeLine(const std::string& title) const {
  std::istringstream lines(testkit::readFile(windowLog_));
  for (std::string line; std::getline(lines, line);)
    if (windowListColumn(line, 0).find(title) != std::string::npos && windowListColumn(line, 3) == "active") return line;
  return "";
}

bool Suite::waitForFocus(const std::string& title, const std::function<bool(const std::string&)>& control) const {
  return testkit::waitUntil([&] { return control(focusedControl(title)); }, 60s);
}

std::string Suite::tabTo(const std::string& title, std::initializer_list<const char*> controls, int presses) const {
  const auto wanted = [&](const std::string& focused) {
    for (const char* c : controls)
      if (focused == c) return true;
    return false;
  };
  // Each look waits for the window list's next writing, so that it tells
  // where the focus is now and not where it was some writings ago.
  const auto look = [&] {
    const auto before = written(windowLog_);
    testkit::waitUntil([&] { return written(windowLog_) != before; }, 3s, 10ms);
    return focusedControl(title);
  };
  std::string focused = look();
  for (int i = 0; i < presses && !wanted(focused); ++i) {
    display_.xdotool({"key", "Tab"});
    // A list written after the key went out can still be one from before
    // the program took the key: read on until the focus has moved.  Another
    // Tab pressed on the old focus would go on past the control it finds.
    const std::string from = focused;
    testkit::waitUntil([&] { return (focused = look()) != from; }, 5s, 0ms);
  }
  check(wanted(focused), title + ": Tab to " + *controls.begin());
  return wanted(focused) ? focused : std::string();
}

bool Suite::startDataKeeper() {
  if (!start(dataKeeper_, folder("Program"), "DataKeeper", {})) return false;
  return testkit::waitUntil([&] {
    plat::ipc::Event ready;
    return plat::ipc::Event::open("RQTN.Telvora.Multifunction.DataKeeper.InProcess", ready) == plat::ipc::Result::Ok &&
           plat::ipc::wait(ready, 0).signalled();
  }, 30s) && dataKeeper_.running();
}

bool Suite::heldFaxFetched() {
  if (heldFax_ == 3) return true;
  if (heldFax_ == 0) {
    if (plat::message::findWindow("cPorter", nullptr) == 0 && !porter_.running())
      start(porter_, folder("Program"), "Porter", {"-n"});
    if (testkit::readFile(plat::path::join(folder("Program"), "PtlLog.log")).find("Receive done") == std::string::npos)
      return false;
    heldFax_ = 1;
  }
  if (heldFax_ == 1) {
    // The port controller's notice (a notice a test started is not it),
    // with OK, its first button, focused.
    std::istringstream ids(display_.xdotool({"search", "--onlyvisible", "--name", "^Fax received$"}).out);
    std::string notice;
    for (std::string id; notice.empty() && std::getline(ids, id);) {
      const int pid = std::atoi(display_.xdotool({"getwindowpid", id}).out.c_str());
      if (testkit::readFile("/proc/" + std::to_string(parentProcess(pid)) + "/comm") == "Porter\n") notice = id;
    }
    if (notice.empty()) return false;
    display_.xdotool({"windowfocus", "--sync", notice});
    display_.xdotool({"key", "space"});
    if (!testkit::waitUntil([&] { return processOfWindow("^Fax received$") == 0; }, 5s)) return false;
    heldFax_ = 2;
  }
  const plat::process::Process journal = programOfWindow("Fax Journal");
  if (!journal.valid()) return false;
  if (static_cast<int>(journal.id()) != underTest) endProgram(journal);
  heldFax_ = 3;
  return true;
}

std::string Suite::otherPortHolders() const {
  mfp::SharedBuffer demand;
  if (!mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand)) return "";  // no port server: nobody holds the port
  std::string holders;
  for (size_t w = mfp::kHolderFirst; w <= mfp::kHolderLast; ++w) {
    const int32_t pid = mfp::LoadWord(demand.data(), w);
    if (pid != 0 && pid != dataKeeper_.pid()) holders += " " + std::to_string(pid);
  }
  for (size_t k = 0; k < mfp::kJobKindCount; ++k) {
    const int32_t pid = mfp::LoadWord(demand.data(), mfp::kJobOwnerFirst + k);
    if (pid != 0 && pid != dataKeeper_.pid()) holders += " job" + std::to_string(k) + ":" + std::to_string(pid);
  }
  return holders;
}

void Suite::quietDevice(bool dataService) {
  if (dataService) stopDataKeeper();
  if (plat::message::findWindow("cPorter", nullptr) != 0) {
    testkit::ToolProcess remove;
    if (start(remove, folder("Program"), "Porter", {"-remove"})) remove.wait(20s);
    EXPECT_TRUE(testkit::waitUntil([] { return plat::message::findWindow("cPorter", nullptr) == 0; }, 20s))
        << "the port controller did not end";
    porter_.stop(5);
  }
  // As a person waits for the device to be free: the port controller's
  // window goes before its last poll and its port close, and the port
  // server lets go of a holder that ended only at its next look.
  std::string holders;
  EXPECT_TRUE(testkit::waitUntil([&] { return (holders = otherPortHolders()).empty(); }, 30s))
      << "the device is still held by:" << holders;
}

std::string Suite::portControllerLog(size_t lines) const {
  std::istringstream in(testkit::readFile(plat::path::join(folder("Program"), "PtlLog.log")));
  std::vector<std::string> kept;
  for (std::string line; std::getline(in, line);) {
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.empty()) continue;
    kept.push_back(line);
    if (kept.size() > lines) kept.erase(kept.begin());
  }
  std::string text = plat::message::findWindow("cPorter", nullptr) ? "(the port controller runs)\n" : "(no port controller)\n";
  for (const std::string& line : kept) text += line + "\n";
  return text;
}

bool Suite::serveDevice() { return dataKeeper_.running() || startDataKeeper(); }

std::vector<std::string> Suite::windows(int pid) const {
  return titles({"search", "--all", "--onlyvisible", "--pid", std::to_string(pid), ""});
}

std::string Suite::firstWindow(const std::string& pattern) const {
  const std::string ids = display_.xdotool({"search", "--onlyvisible", "--name", pattern}).out;
  return ids.substr(0, ids.find('\n'));
}

std::string Suite::focus(const std::string& word) const {
  const std::string id = firstWindow(word);
  if (!id.empty()) focusWindow(id, word);
  return id;
}

void Suite::focusWindow(const std::string& id, const std::string& title) const {
  display_.xdotool({"windowfocus", "--sync", id});
  if (!windowLog_.empty()) {
    EXPECT_TRUE(testkit::waitUntil([&] { return activeWindow(title); }, 10s)) << title << " did not take the focus";
  }
}

void Suite::type(const std::string& window, const std::string& text, std::vector<std::string> keys) const {
  // Typed as a keyboard types, to the focused window, in order with the
  // keys before and after: a key sent to the window itself would lose its
  // release when its press closes the window (an Enter on OK), and text
  // sent so could come before a key pressed just earlier.
  // Focused again only when it lost the keyboard: each focus change makes
  // the program leave its window and come back, and keys meanwhile can go
  // astray.
  std::string focused = display_.xdotool({"getwindowfocus"}).out;
  if (!focused.empty() && focused.back() == '\n') focused.pop_back();
  if (focused != window) display_.xdotool({"windowfocus", "--sync", window});
  if (!text.empty()) display_.xdotool({"type", text});
  if (!keys.empty()) press(std::move(keys));
}

bool Suite::enterUntilClosed(const std::string& title, std::chrono::milliseconds limit) const {
  // The dialog by its whole title: a window whose title only holds it
  // (the program's main window) is another one.
  const std::string exact = "^" + literally(title) + "$";
  const auto shown = [&] { return firstWindow(exact); };
  const auto end = std::chrono::steady_clock::now() + limit;
  for (std::string dialog = shown(); !dialog.empty(); dialog = shown()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    type(dialog, "", {"Return"});
    // Kept only when the program, back in its loop after the key, still
    // lists the dialog active; a list it wrote before it took the key
    // would say so too.
    int writings = 0;
    auto last = written(windowLog_);
    testkit::waitUntil([&] {
      if (const auto now = written(windowLog_); now != last) {
        last = now;
        ++writings;
      }
      return shown().empty() || (writings >= 2 && activeWindow(title));
    }, std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()), 20ms);
  }
  return true;
}

bool Suite::answerBox(const Job& job, const std::string& back) const {
  const std::string& all = job.expectedBoxes;
  const size_t from = all.rfind('\n', all.size() - 2);
  const std::string line = all.substr(from == std::string::npos ? 0 : from + 1);
  const std::string caption = line.substr(0, line.find(':'));
  const bool shown = testkit::waitUntil([&] { return boxes() == all; }, 30s) &&
                     waitForFocus(caption, [](const std::string& c) { return c == "QPushButton"; });
  EXPECT_TRUE(shown) << "the box " << line << "did not come; the boxes: " << boxes();
  if (!shown) return false;
  press({"Return"});
  if (!testkit::waitUntil([&] { return !activeWindow(caption) || focusedControl(caption) != "QPushButton"; }, 10s))
    return false;
  if (!back.empty()) focus(back);
  return true;
}

bool Suite::check(bool ok, const std::string& step) const {
  if (ok) return true;
  const std::string picture = "failed-" + std::to_string(turns_) + "-" + std::to_string(::getpid());
  keepPicture(picture);
  ADD_FAILURE() << step << " failed (picture " << picture << ".png); the windows:\n" << testkit::readFile(windowLog_);
  return false;
}

void Suite::keepPicture(const std::string& name) const {
  testkit::runTool({"sh", "-c", "xwd -root -silent -display \"$0\" | xwdtopnm 2>/dev/null | pnmtopng > \"$1\"",
                    display_.display(), testkit::artefactFile("programs/" + name + ".png")});
}

void Suite::press(std::vector<std::string> keys) const {
  keys.insert(keys.begin(), "key");
  display_.xdotool(keys);
}

void Suite::click(const std::string& window, int x, int y) const {
  display_.xdotool({"mousemove", "--sync", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
}

int Suite::processOfWindow(const std::string& word) const {
  const std::string id = firstWindow(word);
  if (id.empty()) return 0;
  return std::atoi(display_.xdotool({"getwindowpid", id}).out.c_str());
}

plat::process::Process Suite::programOfWindow(const std::string& word) const {
  return testkit::openProcessOf([&] { return static_cast<uint32_t>(processOfWindow(word)); });
}

bool Suite::showsPage(const std::string& id) const {
  const std::string picture = root_.at("window-" + id + ".ppm");
  testkit::runTool({"sh", "-c", "xwd -silent -display \"$0\" -id \"$1\" | xwdtopnm > \"$2\" 2>/dev/null",
                    display_.display(), id, picture});
  testkit::Page page;
  if (!testkit::readPnm(picture, page) || page.bitsPerPixel != 24) return false;
  size_t white = 0, black = 0;
  const size_t pixels = static_cast<size_t>(page.width) * page.height;
  for (int y = 0; y < page.height; ++y) {
    const uint8_t* row = page.bits.data() + y * page.stride;
    for (int x = 0; x < page.width; ++x) {
      const int grey = (row[3 * x] + row[3 * x + 1] + row[3 * x + 2]) / 3;
      white += grey >= 245;
      black += grey <= 60;
    }
  }
  std::filesystem::remove(picture);
  return white * 4 >= pixels && black * 200 >= pixels;
}

std::vector<std::string> Suite::titles(const std::vector<std::string>& search) const {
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

Suite::Suite() {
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
  cupsd_ = std::make_unique<testkit::Cupsd>(testkit::suiteBackends(), root());
  if (!cupsd_->running()) {
    error_ = "cupsd: " + cupsd_->failure();
    return;
  }
  // The mail server the fax gateway sends through, named to the installer.
  if (!mail_.start()) {
    error_ = "mail server: " + mail_.failure();
    return;
  }
  // The gateway database on ports of this run's own.
  const int request = testkit::freeLoopbackPort();
  int reply = testkit::freeLoopbackPort();
  while (reply == request) reply = testkit::freeLoopbackPort();
  const testkit::ToolRun installed =
      testkit::runTool({plat::path::join(bin, "SuiteSetup"), "--root", root(), "--mail-server", mail_.url(),
                        "--gateway-ports", std::to_string(request) + "," + std::to_string(reply)});
  if (!installed.ok()) {
    error_ = "SuiteSetup: " + installed.out + installed.err;
    return;
  }
  const std::string program = folder("Program");
  std::vector<std::string> device = {"env", "-u", "NORVALENT_PROGRAM_DIR", plat::path::join(bin, "DevSim"),
                                     "--port", "COM1", "--parallel", "LPT1", "--ready", root_.at("DevSim.ready"),
                                     "--record", root_.at("DevSim.record"),
                                     // A received fax waits in the device for the port controller.
                                     "--hold", root_.at("c/Norvalent/Samples/SampleFax.tif")};
  if (!devsim_.start(device, testkit::ToolProcess::Output::Inherited) ||
      !testkit::waitUntil([&] { return plat::path::exists(root_.at("DevSim.ready")); }, 30s)) {
    error_ = "DevSim did not start";
    return;
  }
  if (!startDataKeeper()) {
    error_ = "DataKeeper did not start";
    return;
  }
  std::filesystem::create_directories(root_.at("Scans"));
  // The port controller's first start, before any other program has used
  // the device: it fetches the held fax and announces it.
  if (!testkit::waitUntil([&] { return heldFaxFetched(); }, 180s, 50ms))
    heldFaxProblem_ = "the fax held in the device was not fetched and announced:\n" + portControllerLog();
}

Suite::~Suite() {
  // The port controller that the fax sender or a first job started.
  testkit::ToolProcess remove;
  if (start(remove, folder("Program"), "Porter", {"-remove"})) remove.wait(20s);
  porter_.stop(5);
  dataKeeper_.stop(5);
  devsim_.stop(5);
  mail_.stop();
  cupsd_.reset();
  display_.stop();
}

}  // namespace programs
