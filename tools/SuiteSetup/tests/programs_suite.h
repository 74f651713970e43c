#pragma once
// The suite root that only the installer prepared, with the shipped
// simulated device, the device data service, a print server and a mail
// server, and the display the programs show on; and the keyboard and the
// pointer a person uses there.
#include <plat/process.h>
#include <testkit/cupsd.h>
#include <testkit/program.h>
#include <testkit/fixture.h>
#include <testkit/smtp_server.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>
#include <testkit/virtual_display.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace programs {

using namespace std::chrono_literals;

using testkit::windowListColumn;

// How many times `part` stands in `text`.
size_t occurrences(const std::string& text, const std::string& part);
// The process that started process `pid` (0 when unknown).
int parentProcess(int pid);
// Ends a program that another program started (SIGTERM, which closes it
// as the user's close does) and waits until it has gone, so that the next
// start of it is not handed to the one still closing.  Nothing when the
// handle is empty.
void endProgram(const plat::process::Process& program);

// What a first job has done so far; fresh for every test.
struct Job {
  // How many tests of this process ran before this one: a job's own values
  // (a file name, a subject) carry it, so that a repeated run checks its
  // own work and not an earlier one's.
  int turn = 0;
  int step = 0;
  int count = 0;
  std::chrono::steady_clock::time_point asked{};
  // The boxes the job itself brings up, as the box log lists them.
  std::string expectedBoxes;
  // A program the job starts beside the one under test, ended with the job.
  testkit::ToolProcess helper;
  std::string own(const std::string& stem) const { return stem + std::to_string(turn); }
  // True once `pause` has passed since `asked`, which then restarts.
  bool every(std::chrono::milliseconds pause);
};

class Suite {
 public:
  static Suite& get();
  bool ready() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& root() const { return root_.path(); }
  const testkit::VirtualDisplay& display() const { return display_; }
  const testkit::SmtpServer& mail() const { return mail_; }
  std::string folder(const std::string& relative) const { return root_.at("c/Norvalent/" + relative); }
  std::string at(const std::string& relative) const { return root_.at(relative); }
  int nextTurn() { return turns_++; }

  // Starts a program of the installed folder in that folder, as a user's
  // start would: the installed folder is its program folder.  Its message
  // boxes go to `boxLog`, its shown windows with their bar buttons and
  // focused controls to `windowLog`.
  bool start(testkit::ToolProcess& p, const std::string& folder, const std::string& program,
             const std::vector<std::string>& args, const std::string& boxLog = "",
             const std::string& windowLog = "") const;
  // The box log of the program started last with one.
  std::string boxes() const { return testkit::readFile(boxLog_); }

  // The line of the program's window list for its active window, when that
  // window's title holds `title`; "" otherwise.
  std::string activeLine(const std::string& title) const;
  bool activeWindow(const std::string& title) const { return !activeLine(title).empty(); }
  // Its focused control, as the window list names it (a control's id, else
  // its class).
  std::string focusedControl(const std::string& title) const { return windowListColumn(activeLine(title), 4); }
  // Waits until that control has the focus, as a person looks before typing.
  bool waitForFocus(const std::string& title, const std::function<bool(const std::string&)>& control) const;
  bool waitForFocus(const std::string& title, const std::string& control) const {
    return waitForFocus(title, [&](const std::string& c) { return c == control; });
  }
  // Presses Tab, as a person does, until one of `controls` has the focus
  // in the active window titled with `title`; the one reached, "" when none
  // came within `presses`.
  std::string tabTo(const std::string& title, std::initializer_list<const char*> controls, int presses = 40) const;
  bool tabTo(const std::string& title, const char* control) const { return !tabTo(title, {control}).empty(); }

  // The device data service from the installed folder: true once it serves.
  bool startDataKeeper();
  void stopDataKeeper() { dataKeeper_.stop(10); }
  // The fax that waits in the device has been fetched: the port controller
  // (started as the fax sender starts it, unless it runs) has received it
  // and announced it, and its notice has been answered (a journal that the
  // notice's OK opens is closed again, unless it is the program under
  // test).  The suite takes this step before any program runs, on the
  // device that nothing else has used yet, so that no notice comes up in
  // the middle of another program's job; called until it answers true.
  bool heldFaxFetched();
  // What went wrong in that step; "" when the fax was fetched.
  const std::string& heldFaxProblem() const { return heldFaxProblem_; }
  // The port controller ended, as "Porter -remove" ends it, so that its
  // polls do not meet a job that holds the device (a scan, the status
  // monitor's first look); the fax sender starts it again.  With
  // `dataService` the device data service ends too (its status polls take
  // the device about a second in five), until `serveDevice` starts it again.
  // And it waits until no other process holds the port or a job on it.
  void quietDevice(bool dataService);
  // The processes other than the data service that hold the port open or
  // a job kind on it (the port server's own record); "" when none.
  std::string otherPortHolders() const;
  bool serveDevice();
  // The last lines of the port controller's log, for a failure's message.
  std::string portControllerLog(size_t lines = 30) const;
  // The process of the program under test.
  int underTest = 0;

  // The titles of the process's visible windows.
  std::vector<std::string> windows(int pid) const;
  // The first visible window whose title holds `word`, focused; "" when none.
  std::string focus(const std::string& word) const;
  // Gives window `id` the keyboard and, when the program keeps a window
  // list, waits until it holds the window (titled with `title`) active.
  void focusWindow(const std::string& id, const std::string& title) const;
  // Types `text` into the focused box of the window, then presses `keys`
  // as a keyboard does, the window focused.
  void type(const std::string& window, const std::string& text, std::vector<std::string> keys = {}) const;
  // Presses Enter in the dialog titled with `title` until it has gone (the
  // first may only close its file name's completion list); false when it
  // stayed past `limit`.  Another Enter goes only once two writings of the
  // program's window list after the last one still show the dialog active,
  // that is once the program has taken that Enter and kept the dialog: an
  // Enter pressed while the dialog closes goes to the window that comes
  // next (a scan's progress window takes it for its focused Cancel).
  bool enterUntilClosed(const std::string& title, std::chrono::milliseconds limit = 60s) const;
  // Waits for the box that the job brought up, its line already added to
  // `job.expectedBoxes` (the last line there), and answers it with Enter
  // on its focused button; then gives the window titled `back` the
  // keyboard again (a closed window hands it to no other on a desktop
  // without a window manager).
  bool answerBox(const Job& job, const std::string& back) const;
  // A step of a job: when it failed, says which, with the window list and a
  // picture of the display kept; whether it succeeded.
  bool check(bool ok, const std::string& step) const;
  // A picture of the display, kept with the test's artefacts for people to
  // look at.
  void keepPicture(const std::string& name) const;
  // Presses keys as a keyboard does, to whichever window is active.
  void press(std::vector<std::string> keys) const;
  // Clicks at (x, y) of the window.
  void click(const std::string& window, int x, int y) const;
  // The process of a visible window whose title matches `word` (a regular
  // expression); 0 when none.
  int processOfWindow(const std::string& word) const;
  // A handle to that process, taken while the window still names it, so
  // that a signal through it never meets a program given the id later;
  // empty when there is no such window.
  plat::process::Process programOfWindow(const std::string& word) const;
  // Whether window `id` shows a page: much white paper with black print on
  // it (the window's own frame and bars are mostly grey).
  bool showsPage(const std::string& id) const;

 private:
  // The first visible window whose title matches `pattern` (a regular
  // expression, as xdotool takes it); "" when none.
  std::string firstWindow(const std::string& pattern) const;
  Suite();
  ~Suite();
  std::vector<std::string> titles(const std::vector<std::string>& search) const;

  testkit::TempRoot root_;
  testkit::VirtualDisplay display_;
  std::unique_ptr<testkit::Cupsd> cupsd_;
  testkit::SmtpServer mail_;
  testkit::ToolProcess devsim_, dataKeeper_, porter_;
  std::string error_, heldFaxProblem_;
  int turns_ = 0;
  int heldFax_ = 0;  // the steps of heldFaxFetched done
  mutable std::string windowLog_, boxLog_;  // of the program started last with them
};

}  // namespace programs
