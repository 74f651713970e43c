#pragma once
// The start of a suite program with windows: the Qt application, the suite
// root, the program's settings (its configuration file and registry key),
// texts and log, the main thread's message queue run inside the Qt event
// loop, and the program's rule for a second start: the instance name it
// holds (a named mutex of the suite root, gone with the process) and what a
// later start does while another holds it.
#include <plat/export.h>
#include <plat/message.h>
#include <plat/registry.h>
#include <plat/ui/texts.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QApplication;
class QWidget;

namespace plat::qt {
class MessagePump;
}

namespace plat::ui {

// What a start does when another instance of the program runs.
struct InstanceRule {
  enum class Later {
    Run,       // runs on: any number of instances (a name, if given, is only held)
    End,       // ends at once, without a word
    Refuse,    // shows `message` in a box, then ends
    HandOver,  // brings the first instance's window forward, hands it this
               // start's command line (WM_COPYDATA, not when it is empty) and ends
    Ask,       // when the first instance's window is found, `message` asks
               // Yes or No: Yes hands over as HandOver does, No runs on beside
               // it without the name; with no window found the name is taken
  };
  Later later = Later::Run;
  std::string name = {};         // the instance name; empty: the program's name (none for Run)
  std::string message = {};      // Refuse: the box's text; Ask: the question
  std::string caption = {};      // the boxes' caption; empty: the program's name
  std::string nameFailure = {};  // a box's text when the name cannot be had; empty: no box
  unsigned boxStyle = 0;         // Refuse: style bits added to the box's (an icon, system modal)
  // Refuse: no box while the first instance shows one of its own (a dialog
  // window, class "#32770", with the rule's caption).
  bool quietWhileBox = false;
  int waitMs = 0;  // a later start tries the name again for this long (a first one still ending)
  // HandOver and Ask: the first instance's window by class and title (either
  // alone will do); with neither, the main window that the first instance
  // marked (markMainWindow).
  std::string windowClass = {};
  std::string windowTitle = {};
  // HandOver to a window found by class or title: this message is posted to
  // it in place of the command line (0: the command line, as WM_COPYDATA).
  uint32_t handOverMessage = 0;
  uint64_t handOverWParam = 0;  // the message's word parameter
  // HandOver: a later start that finds the name held but no marked window
  // yet (the first instance still starting) looks again for this long
  // before it ends quietly; 0 ends at once.
  int markWaitMs = 0;
  // HandOver: a later start with a command line that waited markWaitMs in
  // vain tells the user its command was not taken, and fails.  For a
  // program a user starts with files or a command; one that another
  // program starts (a notice) ends quietly.
  bool boxWhenNeverMarked = false;
  uint64_t handOverTag = 0;  // the WM_COPYDATA's data word
  uint32_t handOverTimeoutMs = 30000;
  // start() applies the rule; false leaves it to takeInstance, for a
  // start-up that checks other things first.
  bool atStart = true;
};

struct ProgramInfo {
  std::string name = {};  // "Paperdesk": the application name
  // The name the program tells the user it bears, in its start's messages
  // and boxes: the one it was started by, for a program installed under
  // several names ("LumoView"); empty: `name`.
  std::string startedAs = {};
  std::string configFile = {};    // settings and texts ("Paperdesk.cfg"; a bare name lies in the program folder)
  std::string textsSection = {};  // its section of texts
  registry::Hive keyHive = registry::Hive::LocalMachine;
  std::string key = {};      // the program's registry key
  std::string logFile = {};  // the program's log ("Paperdesk.log"; a bare name lies in the program folder)
  InstanceRule instance = {};
  // The help file that F1 shows where a window does not answer it itself
  // (help.h); empty: "<name>.hlp".
  std::string helpFile = {};
};

// A program's log: lines appended whole, each in one write to a file that
// other processes may write too.  A log that cannot be opened drops the
// line; the program goes on.
class PLAT_EXPORT ProgramLog {
 public:
  ProgramLog() = default;
  explicit ProgramLog(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  // The program's trace level (its "DebugMode"); 0 writes nothing.
  int level() const { return level_; }
  void setLevel(int level) { level_ = level; }
  // Appends `text` as it is (with its line end); false when nothing was written.
  bool write(std::string_view text) const;

 private:
  std::string path_;
  int level_ = 0;
};

class PLAT_EXPORT Application {
 public:
  // Makes the Qt application from the process's arguments (or takes the
  // one the process already has).
  Application(int& argc, char** argv, ProgramInfo info);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  enum class Start {
    First,           // run on: this is the program's (first) instance
    HandedOver,      // end now: the first instance took the command line
    AlreadyRunning,  // end now: another instance runs (ended or refused by the rule)
    // end now: the suite root, the instance name or the queue could not be
    // had, or the first instance did not take the command line in time (the
    // user was told)
    Failed,
  };
  // Makes sure the suite root exists, applies the instance rule, then serves
  // the main thread's message queue in the event loop: messages to its
  // message windows reach their handlers, timers fire, and WM_QUIT ends the
  // loop with its code.
  Start start();
  // Applies the instance rule (start() does when the rule is `atStart`).
  // Started where no display is named, the program hands its command line
  // to a first instance that runs (which needs none), and else ends with
  // status 1, saying that there is no display to show its windows on.
  Start takeInstance();
  // The instance name, for a program that learns it during its start-up
  // (before takeInstance and markMainWindow).
  void setInstanceName(std::string name) { info_.instance.name = std::move(name); }
  // The whole rule, for a program that makes it from what it read.
  void setInstanceRule(InstanceRule rule) { info_.instance = std::move(rule); }

  // Marks the main window: from now on a later start of a HandOver or Ask
  // program without a window class finds it, brings it forward and hands
  // it its command line; a WM_CLOSE that another process sends or posts to
  // its stand-in window closes it.  Null unmarks it.
  void markMainWindow(QWidget* window);
  // Command lines that later instances handed over (called in the event
  // loop), as the text after the program name.
  void onCommandLine(std::function<void(const std::string& commandLine)> handler);
  // Ask: the target of the hand-over, given the window found (by default
  // that window).
  void setHandOverTarget(std::function<message::HWND(message::HWND found)> target);
  // Ask, when this start ran on beside another instance: that instance's
  // window; 0 otherwise.
  message::HWND otherInstance() const { return other_; }

  // From now on SIGTERM and SIGINT close the marked main window as the
  // user's close does (its close handler may keep it open), or end the
  // event loop while none is marked: the program ends through its own end
  // and closes its files and settings store.  The handlers go with this
  // object.  A program whose end is not a window's close (a resident
  // program with a queue of its own) gives `close`, which the signals then
  // call in the event loop in place of all that.
  void closeOnSignals(std::function<void()> close = nullptr);
  // True once the program is to end without its user: such a signal came,
  // or another client destroyed the marked main window's X window (which
  // then closes).  A close handler then asks no question (no one is there
  // to answer it) and keeps what a question would have guarded.  A close
  // after a destroyed window that is refused all the same (a question's
  // Cancel) makes the window anew and shows it, and this is false again
  // (unless endSignalled()).
  static bool endForced();
  // True once a signal asked for the end (a logout): the program is ending
  // and its window will not come back; with endForced() alone the end came
  // from a destroyed window, which a refused close shows again.
  static bool endSignalled();

  // Offers every message of the main thread's queue to `filter` before it
  // is dispatched; one it takes (true) goes no further (after start()).
  void setMessageFilter(std::function<bool(const message::Msg& msg)> filter);

  // Messages posted to the main thread without a window.
  void onThreadMessage(std::function<void(const message::Msg& msg)> handler);

  // The arguments after the program name, UTF-8, and the command line as
  // the program received it: the arguments joined by single blanks, each
  // as it stands (one argument is the whole line).
  const std::vector<std::string>& arguments() const { return args_; }
  const std::string& commandLine() const { return commandLine_; }
  // The command line a hand-over passes on, for programs that join their
  // arguments in their own way (before takeInstance).
  void setCommandLine(std::string line) { commandLine_ = std::move(line); }
  const ProgramInfo& info() const { return info_; }
  const Texts& texts() const { return texts_; }
  // The configuration file's path ("" for none).
  const std::string& configFile() const { return texts_.file(); }
  // The program's registry key, opened (made when `create`).
  registry::Result openKey(registry::Key& out, bool create = false) const;
  ProgramLog& log() { return log_; }
  QApplication& qt();

  // Runs the event loop; returns the exit code.
  int exec();

 private:
  bool suiteRootUsable() const;
  bool neededLibrariesThere() const;
  bool refuseStart(const std::string& text) const;
  void releaseStartMessages() const;
  Start takeInstanceByRule();
  struct Instance;
  struct Signals;

  ProgramInfo info_;
  std::string shownName_;  // startedAs, else name
  Texts texts_;
  ProgramLog log_;
  std::vector<std::string> args_;
  std::string commandLine_;
  std::unique_ptr<QApplication> app_;
  // No display is named: the toolkit runs off screen until the instance
  // rule has handed the command line over, or the program ends.
  bool noDisplay_ = false;
  std::unique_ptr<qt::MessagePump> pump_;
  std::function<void(const message::Msg&)> onThreadMessage_;
  std::unique_ptr<Instance> instance_;
  std::unique_ptr<Signals> signals_;
  message::HWND other_ = 0;
};

// Hands a command line to another program's window as WM_COPYDATA (the
// text with its terminating zero, `tag` as the data word) and waits for it
// to be taken: Ok when taken, NotFound or Gone when the window is no more
// (or went meanwhile), Timeout when it did not answer in time (the text is
// withdrawn then: a later answer does not take it).
PLAT_EXPORT message::Result handOverCommandLine(message::HWND window, std::string_view commandLine, uint64_t tag,
                                                uint32_t timeoutMs);

}  // namespace plat::ui
