// The start of a program: the Qt application, the suite root, the instance
// rule with its hand-over, the settings, the log and the message queue.
#include <plat/ipc.h>
#include <plat/log.h>
#include <plat/path.h>
#include <plat/qt_message_pump.h>
#include <plat/suite_root_check.h>
#include <plat/system_library.h>
#include <plat/ui/application.h>
#include <plat/ui/help.h>
#include <plat/ui/message_box.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "script_internal.h"
#include "x11_connection.h"

namespace plat::ui {

namespace {

// The hand-over window's own message: bring the main window forward.
constexpr uint32_t kBringForward = message::WM_APP + 0x3A1;
// The class of a dialog window (a box) as other processes look for it.
constexpr const char* kDialogClass = "#32770";
// How often a later start tries a name that is still held.
constexpr auto kNameRetry = std::chrono::milliseconds(50);
// A later start waits this long at least for the name of a first instance
// whose window went before it took the command line (it is ending).
constexpr int kEndingWaitMs = 5000;

// The class of the window that stands for a marked main window.
std::string handOverClass(const std::string& name) { return "NvInstance:" + name; }

// A bare name is a file of the program folder.
std::string besideProgram(const std::string& file) {
  const bool bare = file.find('/') == std::string::npos && file.find('\\') == std::string::npos;
  return bare && !file.empty() ? path::join(path::programFolder(), file) : file;
}

// Takes a name nobody holds; a held name is tried again until `waitMs`
// have passed.
ipc::Result takeFreeName(const std::string& name, int waitMs, ipc::Mutex& out) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    const ipc::Result r = ipc::Mutex::createNew(name, false, out);
    if (r != ipc::Result::AlreadyExists || std::chrono::steady_clock::now() >= deadline) return r;
    std::this_thread::sleep_for(kNameRetry);
  }
}

// The write end of the pipe through which a signal reaches the event loop
// (writing is safe in a handler).
int g_signalPipe = -1;
// Set in the event loop once the program is to end without its user: a
// signal asked for it, or another client destroyed its main window.  Read
// by any thread that is about to open a box.
std::atomic<bool> g_endForced = false;
// Set with it when a signal asked for the end.
bool g_endSignalled = false;
void onEndSignal(int signal) {
  const int saved = errno;
  const char c = char(signal);
  [[maybe_unused]] ssize_t n = ::write(g_signalPipe, &c, 1);
  errno = saved;
}

// The offscreen platform (the tests, the main job's steps without a
// display) keeps no size hints and says so for every window with a layout
// when it shows; nothing is lost there, so that one line is dropped and
// every other message goes on to the handler before.
QtMessageHandler g_previousMessages = nullptr;
void offscreenMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && (text == QLatin1String("This plugin does not support propagateSizeHints()") ||
                               text == QLatin1String("This plugin does not support raise()")))
    return;
  if (g_previousMessages) {
    g_previousMessages(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
  }
}

// While the Qt application is made: a window system that cannot be
// reached (no DISPLAY, a display that does not answer) is a fatal message
// of Qt's, which would end the program with SIGABRT and the advice to
// reinstall it.  The user is told instead what is missing, and the program
// ends with status 1.
const char* g_startingProgram = "";
QtMessageHandler g_messagesBeforeStart = nullptr;

const char* setVariable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// The desktop's window system is asked for (no other platform is named)
// and no display is named.
bool noDisplayNamed() {
  const char* platform = setVariable("QT_QPA_PLATFORM");
  const bool desktop = !platform || std::strncmp(platform, "xcb", 3) == 0 || std::strncmp(platform, "wayland", 7) == 0;
  return desktop && !setVariable("DISPLAY") && !setVariable("WAYLAND_DISPLAY");
}

[[noreturn]] void endForNoDisplay(const char* program) {
  std::fprintf(stderr,
               "%s: no display to show its windows on: DISPLAY is not set. Start it in a desktop session, "
               "or set DISPLAY to the X display to use.\n",
               program);
  std::fflush(stderr);
  std::_Exit(1);
}

// Qt's own lines while the application is made, and until the start has
// found its suite root usable, wait here: when the window system or the
// suite root cannot be had, the program's message comes first (alone where
// Qt's lines only restate it); otherwise they go on, in order.  Qt calls the
// handler on any thread, so the store is guarded (recursively: a handler
// passed on to may itself log).
std::atomic<bool> g_holdingMessages = false;
struct HeldMessage {
  QtMsgType type;
  const char* file;
  int line;
  const char* function;
  const char* category;  // Qt's categories and places are static texts
  QString text;
};
std::recursive_mutex g_heldMutex;
std::vector<HeldMessage> g_heldMessages;

void passOn(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (g_messagesBeforeStart) {
    g_messagesBeforeStart(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
  }
}

// Called with g_heldMutex held.
void passOnHeldMessages() {
  std::vector<HeldMessage> held;
  held.swap(g_heldMessages);
  for (const HeldMessage& m : held) passOn(m.type, QMessageLogContext(m.file, m.line, m.function, m.category), m.text);
}

// Qt ends the process right after the handler returns for a fatal line, and
// for the Nth warning when QT_FATAL_WARNINGS is N (the Nth critical one
// for QT_FATAL_CRITICALS): such a line, and those held before it, go on at
// once, or the process would end without a word.  The value is read as Qt
// reads it: empty or unset never, a number that count (0 or less: never),
// any other text the first line.
int fatalCountOf(const char* name) {
  const QByteArray value = qgetenv(name);
  if (value.isEmpty()) return 0;
  bool ok = false;
  const int count = value.toInt(&ok, 0);
  return ok ? count : 1;
}

// Counts down as Qt does, from the count the variable names: true for the
// line that brings it to its end.  Called with g_heldMutex held.
bool countsToTheEnd(const char* name, int& left, bool& read) {
  if (!read) {
    left = fatalCountOf(name);
    read = true;
  }
  if (left <= 0) return false;
  return --left == 0;
}

bool mayEndTheProcess(QtMsgType type) {
  static int warningsLeft = 0, criticalsLeft = 0;
  static bool warningsRead = false, criticalsRead = false;
  switch (type) {
    case QtFatalMsg: return true;
    case QtCriticalMsg: return countsToTheEnd("QT_FATAL_CRITICALS", criticalsLeft, criticalsRead);
    case QtWarningMsg: return countsToTheEnd("QT_FATAL_WARNINGS", warningsLeft, warningsRead);
    default: return false;
  }
}

void startMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  std::lock_guard lock(g_heldMutex);
  // Every warning and critical line counts towards Qt's fatal one, held or not.
  const bool ends = mayEndTheProcess(type);
  if (!g_holdingMessages) {
    passOn(type, context, text);
    return;
  }
  if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin"))) {
    const char* platform = setVariable("QT_QPA_PLATFORM");
    const char* display = setVariable("DISPLAY") ? setVariable("DISPLAY") : setVariable("WAYLAND_DISPLAY");
    const bool desktop =
        !platform || std::strncmp(platform, "xcb", 3) == 0 || std::strncmp(platform, "wayland", 7) == 0;
    if (desktop && !display) endForNoDisplay(g_startingProgram);
    // A display that does not answer is all Qt's lines say then; anything
    // else they say (a library its window system support lacks) is the
    // real reason, and follows.
    const bool unreachable = std::any_of(g_heldMessages.begin(), g_heldMessages.end(), [](const HeldMessage& m) {
      return m.text.contains(QLatin1String("could not connect to display"), Qt::CaseInsensitive);
    });
    if (desktop && unreachable) {
      std::fprintf(stderr, "%s: its windows cannot be shown: the display \"%s\" cannot be opened.\n", g_startingProgram,
                   display);
    } else {
      std::fprintf(stderr, "%s: its windows cannot be shown: the window system support \"%s\" cannot be started%s\n",
                   g_startingProgram, platform ? platform : "xcb",
                   g_heldMessages.empty() ? "." : ", as the lines below say:");
      passOnHeldMessages();
    }
    std::fflush(stderr);
    std::_Exit(1);
  }
  if (ends) {
    passOnHeldMessages();
    passOn(type, context, text);
    return;
  }
  g_heldMessages.push_back({type, context.file, context.line, context.function, context.category, text});
}

void bringForward(QWidget* w) {
  if (!w) return;
  if (w->isMinimized()) w->showNormal();
  w->show();
  w->raise();
  w->activateWindow();
}

}  // namespace

bool ProgramLog::write(std::string_view text) const { return !path_.empty() && plat::log::appendLine(path_, text); }

ipc::Result handOverCommandLine(message::HWND window, std::string_view commandLine, uint64_t tag, uint32_t timeoutMs) {
  const std::string text(commandLine);
  message::CopyData data;
  data.dwData = tag;
  data.cbData = static_cast<uint32_t>(text.size() + 1);
  data.lpData = text.c_str();
  return message::sendMessageTimeout(window, message::WM_COPYDATA, 0, reinterpret_cast<int64_t>(&data), timeoutMs);
}

// Another client may destroy the main window's X window (a window tool's
// close does): the window is gone while the toolkit still holds it shown,
// and the program would stay with no window.  It closes then as a signal
// closes it, asking nothing, as no window is left to ask over.  A close
// that is refused all the same (a question's Cancel over work not saved, a
// command that holds the close until it ends) keeps the program: its window
// is made anew and shown, so that the work stays in reach.
class MainWindowDestroyWatch : public QAbstractNativeEventFilter {
 public:
  static void closeOrShowAgain(QWidget* w) {
    if (w->close()) return;
    // The program goes on with its user, unless a signal asked the end
    // too: a close held meanwhile (until a command ends) is still to come.
    if (!g_endSignalled) g_endForced = false;
    // The toolkit still holds the gone window shown: hidden first, so that
    // the show below makes a window of its own.  A close handler that hid
    // the window itself (into the tray) keeps it hidden; its next show
    // makes one too.
    const bool shown = w->isVisible();
    w->hide();
    if (QWindow* native = w->windowHandle()) native->destroy();
    if (!shown) return;
    w->show();
    w->raise();
    w->activateWindow();
    raiseOwnedWindows(w);
  }

  // The windows the main window owns (a command's progress, a question
  // over it) stay above the window made anew, which stacks on top as it
  // shows; their link to their owner still names the gone window, so the
  // window manager is given the new one.  Owners are raised before what
  // they own.
  static void raiseOwnedWindows(QWidget* w) {
    std::vector<std::pair<int, QWidget*>> owned;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top == w || !top->isVisible()) continue;
      int depth = 0;
      QWidget* owner = top;
      while (owner && owner != w) {
        owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
        ++depth;
      }
      if (owner == w) owned.emplace_back(depth, top);
    }
    std::stable_sort(owned.begin(), owned.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    xcb_connection_t* c = x11Connection();
    for (const auto& [depth, top] : owned) {
      if (c) {
        const auto ownerId = static_cast<xcb_window_t>(top->parentWidget()->window()->winId());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(top->winId()),
                            XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &ownerId);
      }
      top->raise();
    }
    if (c) xcb_flush(c);
  }

  explicit MainWindowDestroyWatch(QWidget* main) : main_(main) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !message) return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    const auto* d = static_cast<const xcb_destroy_notify_event_t*>(message);
    // Our own destruction of a window (at its end, or when it is made
    // again) finds it hidden, gone, or with another id.
    QWidget* w = main_;
    if (!w || !w->isVisible() || w->internalWinId() != d->window) return false;
    g_endForced = true;
    QMetaObject::invokeMethod(
        w, [w] { closeOrShowAgain(w); }, Qt::QueuedConnection);
    return false;
  }

 private:
  QPointer<QWidget> main_;
};

struct Application::Instance {
  ipc::Mutex name;
  message::Window window;  // stands for the marked main window
  QPointer<QWidget> main;
  std::function<void(const std::string&)> handler;
  std::vector<std::string> waiting;  // hand-overs before a handler was set
  std::function<message::HWND(message::HWND)> target;
  bool endAsked = false;  // an end signal came before a main window was marked
  std::unique_ptr<QAbstractNativeEventFilter> destroyWatch;

  void take(const std::string& line) {
    if (handler) handler(line);
    else waiting.push_back(line);
  }
};

// SIGTERM, SIGINT and SIGHUP turned into a byte (the signal's number) on a
// pipe that the event loop reads.  A session's end may send SIGHUP right
// after SIGTERM; by default it would kill the program before its close
// kept anything.
struct Application::Signals {
  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
  int pipe[2] = {-1, -1};
  struct sigaction previous[std::size(kSignals)] = {};
  std::unique_ptr<QSocketNotifier> notifier;

  ~Signals() {
    if (pipe[1] < 0) return;
    for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &previous[i], nullptr);
    g_signalPipe = -1;
    notifier.reset();
    ::close(pipe[0]);
    ::close(pipe[1]);
  }
};

namespace {

// A name the user gave relative to the folder the program was started in
// (a shell's or a file manager's "doc3.tif"), made absolute before the
// program enters a folder of its own or hands the line to a running
// instance elsewhere.  Only names of existing files or folders change, and
// none after the first "-" switch: a switch's data is the program's own.
// After "--" every argument is a name, one beginning with "-" too; as "--"
// is not passed on, such a name is always made absolute (missing or not), so
// neither the program nor a running instance takes it for a switch.
std::string startFolderName(const std::string& arg, bool afterSwitch, bool namesOnly) {
  if (afterSwitch || arg.empty() || (arg[0] == '-' && !namesOnly) || arg[0] == '/' ||
      arg.find('\\') != std::string::npos || (arg.size() >= 2 && arg[1] == ':'))
    return arg;
  std::error_code ec;
  const std::filesystem::path given(arg);
  if (arg[0] != '-' && !std::filesystem::exists(given, ec)) return arg;
  const std::filesystem::path whole = std::filesystem::absolute(given, ec);
  return ec ? arg : whole.lexically_normal().string();
}

}  // namespace

Application::Application(int& argc, char** argv, ProgramInfo info)
    : info_(std::move(info)),
      shownName_(info_.startedAs.empty() ? info_.name : info_.startedAs),
      instance_(std::make_unique<Instance>()) {
  // The first "--" ends the switches (as plat::options reads it) and is not
  // passed on: a program would take it for a name or a switch of its own.
  bool afterSwitch = false, namesOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (!namesOnly && !afterSwitch && std::string_view(argv[i]) == "--") {
      namesOnly = true;
      continue;
    }
    args_.emplace_back(startFolderName(argv[i], afterSwitch, namesOnly));
    afterSwitch = afterSwitch || (argv[i][0] == '-' && !namesOnly);
    if (args_.size() > 1) commandLine_ += ' ';
    commandLine_ += args_.back();
  }
  path::provideRuntimeFolder();  // before Qt looks for one
  // Tests make one Qt application for the whole process.
  if (!QCoreApplication::instance()) {
    g_startingProgram = shownName_.c_str();
    g_holdingMessages = true;
    g_messagesBeforeStart = qInstallMessageHandler(startMessages);
    // Without a display (a print server's backend starting the document
    // manager for its pages) the command line can still go to a running
    // instance: the toolkit starts off screen for that, and the programs
    // this one starts do not inherit the choice.
    noDisplay_ = noDisplayNamed();
    if (noDisplay_) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc, argv);
    if (noDisplay_) qunsetenv("QT_QPA_PLATFORM");
    // A box of this start (another instance runs, a library is missing)
    // would wait off screen for an answer nobody can give: it says its
    // text on stderr and is cancelled.
    if (noDisplay_) script::detail::setNoDisplay(true);
    // A machine without a single font shows every text as empty boxes and
    // says nothing; the user reads why once the first loop runs (the first
    // window's texts have found their font by then).  Fontconfig's aliases
    // ("Sans Serif", ...) stay listed without fonts, but the application's
    // font then resolves to no family.
    QTimer::singleShot(0, [name = shownName_] {
      if (QFontInfo(QGuiApplication::font()).family().isEmpty())
        std::fprintf(stderr,
                     "%s: no fonts are installed, so its windows show no readable text. Install a font package "
                     "(fonts-dejavu-core), then start it again.\n",
                     name.c_str());
    });
  }
  static const bool filtered = [] {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
      g_previousMessages = qInstallMessageHandler(offscreenMessages);
    return true;
  }();
  (void)filtered;
  QApplication::setApplicationName(QString::fromStdString(info_.name));
  texts_ = Texts(besideProgram(info_.configFile), info_.textsSection);
  log_ = ProgramLog(besideProgram(info_.logFile));
  setProgramHelpFile(info_.helpFile.empty() ? info_.name + ".hlp" : info_.helpFile);
}

Application::~Application() {
  // An end forced on this application is over with it: a later one in the
  // same process (a test's) starts with its user.
  g_endForced = false;
  g_endSignalled = false;
  releaseStartMessages();
  if (noDisplay_) script::detail::setNoDisplay(false);
  signals_.reset();
  instance_.reset();
  pump_.reset();
  app_.reset();
}

QApplication& Application::qt() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

// Qt's lines held since the start began go on, and later ones as they come.
void Application::releaseStartMessages() const {
  std::lock_guard lock(g_heldMutex);
  if (!g_holdingMessages.exchange(false)) return;
  passOnHeldMessages();
}

Application::Start Application::start() {
  if (!suiteRootUsable()) return Start::Failed;
  releaseStartMessages();
  pump_ = std::make_unique<qt::MessagePump>();
  if (!pump_->valid()) {
    std::fprintf(stderr, "%s: the thread's message queue cannot be made\n", shownName_.c_str());
    return Start::Failed;
  }
  QObject::connect(pump_.get(), &qt::MessagePump::threadMessage, pump_.get(), [this](const message::Msg& m) {
    if (onThreadMessage_) onThreadMessage_(m);
  });
  if (!neededLibrariesThere()) return Start::Failed;
  return info_.instance.atStart ? takeInstance() : Start::First;
}

bool Application::suiteRootUsable() const {
  const std::string refusal = path::suiteRootRefusal(shownName_);
  return refusal.empty() || refuseStart(refusal);
}

// A library bound at its first use that is not installed would end the
// program mid-work (at its first text, its first sort, ...): the user is
// told now, before any work is begun.
bool Application::neededLibrariesThere() const {
  const std::string missing = missingSystemLibraries();
  if (missing.empty()) return true;
  return refuseStart(shownName_ + " cannot start: these system libraries it needs are not installed:\n" + missing +
                     "Install the packages named, then start it again.");
}

// A start that cannot go on says why on stderr and, with a display, in a
// box (a program started from the desktop's menu has no terminal); false.
bool Application::refuseStart(const std::string& text) const {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  releaseStartMessages();
  if (!noDisplay_) messageBox(nullptr, text, shownName_, mb::Ok | mb::IconError);
  return false;
}

void Application::setMessageFilter(std::function<bool(const message::Msg&)> filter) {
  if (pump_) pump_->setFilter(std::move(filter));
}

Application::Start Application::takeInstance() {
  releaseStartMessages();
  const Start start = takeInstanceByRule();
  // Nothing was handed over: this start would run with windows nobody sees.
  if (noDisplay_ && start == Start::First) endForNoDisplay(shownName_.c_str());
  return start;
}

Application::Start Application::takeInstanceByRule() {
  using Later = InstanceRule::Later;
  const InstanceRule& rule = info_.instance;
  const std::string name = !rule.name.empty() || rule.later == Later::Run ? rule.name : info_.name;
  const std::string caption = rule.caption.empty() ? shownName_ : rule.caption;
  const auto nameFailed = [&] {
    std::fprintf(stderr, "%s: the instance name \"%s\" cannot be had\n", shownName_.c_str(), name.c_str());
    if (!rule.nameFailure.empty()) messageBox(nullptr, rule.nameFailure, caption, mb::Ok);
    return Start::Failed;
  };
  const bool marked = rule.windowClass.empty() && rule.windowTitle.empty();
  const auto orNull = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
  const auto firstWindow = [&] {
    if (marked) return message::findWindow(handOverClass(name).c_str(), nullptr);
    return message::findWindow(orNull(rule.windowClass), orNull(rule.windowTitle));
  };
  // Brings a marked main window forward and hands it the command line; a
  // window found by class or title gets the rule's message or the line.
  // Gone: the window went before it took anything (its program ended), and
  // this start is to go on in its place.  A send that timed out stays in
  // the first's queue and is still handled when it gets to it, but a
  // command line's text is withdrawn at the timeout: the bring-forward
  // alone is as good as done, the line is lost, and the user is told.
  enum class Handed { Taken, Gone, NotTaken };
  const auto handOver = [&](message::HWND window) {
    const auto gone = [](ipc::Result r) { return r == ipc::Result::NotFound || r == ipc::Result::Gone; };
    if (marked) {
      const ipc::Result r = message::sendMessageTimeout(window, kBringForward, 0, 0, rule.handOverTimeoutMs);
      if (gone(r)) return Handed::Gone;
      if (r != ipc::Result::Ok && !commandLine_.empty()) return Handed::NotTaken;
    }
    ipc::Result r = ipc::Result::Ok;
    if (!marked && rule.handOverMessage != 0) {
      r = message::postMessage(window, rule.handOverMessage, rule.handOverWParam, 0);
    } else if (!commandLine_.empty() || !marked) {
      r = handOverCommandLine(window, commandLine_, rule.handOverTag, rule.handOverTimeoutMs);
    }
    return r == ipc::Result::Ok ? Handed::Taken : gone(r) ? Handed::Gone : Handed::NotTaken;
  };
  const auto notTaken = [&] {
    // The program as the user knows it: the caption of its boxes and window.
    const std::string& shown = caption;
    const std::string text =
        commandLine_.empty()
            ? shown + " is running but did not answer in time; it may be busy with other work.\n\nWait until " +
                  "the running " + shown + " has finished its work, then start it again."
            : shown + " is running but did not take the command in time; it may be busy with other work." +
                  "\n\nNothing of this start's command was done. Wait until the running " + shown +
                  " has finished its work, then give the same command again.";
    std::fprintf(stderr, "%s: %s\nThe command line not taken: %s\n", shownName_.c_str(), text.c_str(),
                 commandLine_.c_str());
    if (!noDisplay_) messageBox(nullptr, text, caption, mb::Ok | mb::IconWarning);
    return Start::Failed;
  };

  if (rule.later == Later::Run || rule.later == Later::Ask) {
    if (rule.later == Later::Ask) {
      if (const message::HWND found = firstWindow()) {
        if (messageBox(nullptr, rule.message, caption, mb::YesNo) != id::Yes) {
          other_ = found;
          return Start::First;  // beside the first, without its name
        }
        const message::HWND target = instance_->target ? instance_->target(found) : found;
        Handed handed = handOver(target);
        // A stale target (a session that was killed) while the window found
        // still runs: the line goes to the window found.
        if (handed == Handed::Gone && target != found) handed = handOver(found);
        switch (handed) {
          case Handed::Taken: return Start::HandedOver;
          case Handed::NotTaken: return notTaken();
          case Handed::Gone: break;  // the first ended: this start runs as the first
        }
      }
    }
    if (name.empty()) return Start::First;
    return ipc::Mutex::create(name, false, instance_->name) == ipc::Result::Ok ? Start::First : nameFailed();
  }
  switch (takeFreeName(name, rule.waitMs, instance_->name)) {
    case ipc::Result::Ok: return Start::First;
    case ipc::Result::AlreadyExists: break;
    default: return nameFailed();
  }
  switch (rule.later) {
    case Later::Refuse:
      if (!rule.quietWhileBox || !message::findWindow(kDialogClass, caption.c_str())) {
        messageBox(nullptr, rule.message, caption, mb::Ok | rule.boxStyle);
      }
      return Start::AlreadyRunning;
    case Later::HandOver: {
      // A first instance that has not marked its window yet takes nothing:
      // it is waited for up to markWaitMs, and a first one that ended
      // meanwhile leaves the name to this start.
      // A first one whose window went before it took the line is ending:
      // its name is waited for (at least kEndingWaitMs), and this start
      // takes it and runs with its own command line.
      auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(rule.markWaitMs);
      bool ending = false;  // a first whose window went is ending
      for (;;) {
        message::HWND first = firstWindow();
        while (!first && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(kNameRetry);
          if (ipc::Mutex::createNew(name, false, instance_->name) == ipc::Result::Ok) return Start::First;
          first = firstWindow();
        }
        // A first that is still ending, or shows no window again, by the
        // deadline, or one that was waited for and never showed its window
        // (where the rule asks): this start's line is not taken, and the
        // user is told.
        const bool tell = ending || (rule.boxWhenNeverMarked && rule.markWaitMs > 0);
        if (!first) return tell && !commandLine_.empty() ? notTaken() : Start::AlreadyRunning;
        switch (handOver(first)) {
          case Handed::Taken: return Start::HandedOver;
          case Handed::NotTaken: return notTaken();
          case Handed::Gone: ending = true; break;
        }
        if (ipc::Mutex::createNew(name, false, instance_->name) == ipc::Result::Ok) return Start::First;
        deadline = std::max(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndingWaitMs));
      }
    }
    default: return Start::AlreadyRunning;
  }
}

void Application::markMainWindow(QWidget* window) {
  Instance& in = *instance_;
  in.window.destroy();
  in.main = window;
  in.destroyWatch.reset();
  if (!window) return;
  if (QGuiApplication::platformName() == "xcb") {
    in.destroyWatch = std::make_unique<MainWindowDestroyWatch>(window);
    qApp->installNativeEventFilter(in.destroyWatch.get());
  }
  if (in.endAsked) QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
  const std::string name = info_.instance.name.empty() ? info_.name : info_.instance.name;
  const uint64_t tag = info_.instance.handOverTag;
  Instance* inst = &in;
  message::Window::create(
      handOverClass(name), info_.name,
      [inst, tag](message::HWND h, uint32_t m, uint64_t w, int64_t l) -> int64_t {
        if (m == kBringForward) {
          bringForward(inst->main);
          return 1;
        }
        // To other processes the stand-in is the main window: a close sent
        // to it closes that window (which may refuse), as it would close a
        // main window of its own.  The close runs from the event loop, not
        // inside the message's dispatch, so a question it asks is safe.
        if (m == message::WM_CLOSE) {
          if (QWidget* main = inst->main)
            QMetaObject::invokeMethod(
                main, [main] { main->close(); }, Qt::QueuedConnection);
          return 0;
        }
        if (m == message::WM_COPYDATA) {
          const auto* data = reinterpret_cast<const message::CopyData*>(l);
          if (!data || data->dwData != tag) return 0;
          const auto* text = static_cast<const char*>(data->lpData);
          inst->take(text ? std::string(text, strnlen(text, data->cbData)) : std::string());
          return 1;
        }
        return message::defWindowProc(h, m, w, l);
      },
      in.window);
}

void Application::onCommandLine(std::function<void(const std::string&)> handler) {
  instance_->handler = std::move(handler);
  auto waiting = std::move(instance_->waiting);
  for (const auto& line : waiting) instance_->handler(line);
}

void Application::setHandOverTarget(std::function<message::HWND(message::HWND)> target) {
  instance_->target = std::move(target);
}

void Application::closeOnSignals(std::function<void()> close) {
  if (signals_ || g_signalPipe >= 0) return;  // one owner per process
  auto s = std::make_unique<Signals>();
  if (::pipe2(s->pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_signalPipe = s->pipe[1];
  s->notifier = std::make_unique<QSocketNotifier>(s->pipe[0], QSocketNotifier::Read);
  const int readEnd = s->pipe[0];
  Instance* in = instance_.get();
  QObject::connect(s->notifier.get(), &QSocketNotifier::activated, [readEnd, in, close = std::move(close)] {
    char buf[16];
    bool hangUpsAlone = true;
    for (ssize_t n; (n = ::read(readEnd, buf, sizeof buf)) > 0;)
      hangUpsAlone = hangUpsAlone && std::all_of(buf, buf + n, [](char c) { return c == char(SIGHUP); });
    // The hang-up that follows a session's SIGTERM asks nothing more: the
    // close is under way (a second one would keep the same edits twice).
    if (hangUpsAlone && g_endSignalled) return;
    g_endForced = true;
    g_endSignalled = true;
    // No one answers a dialog now: once the program's close has run, those
    // still open end, so that the loops they hold return.
    if (close) {
      close();
      script::detail::cancelOpenDialogs(in->main);
      script::detail::cancelRunningDialogs();
      return;
    }
    // What the window system sent before the signal (a resize, a move) is
    // taken in first, so that the window closes with its last state.
    QGuiApplication::sync();
    if (QPointer<QWidget> main = in->main) {
      // A close that is held (a command's dialog is open over an editor
      // that ends once the command has returned) leaves the program's own
      // dialogs and boxes to the program; a sheet, print, mail or file
      // dialog in a loop of its own ends all the same, or the command
      // that holds the close would never return.
      if (main->close()) script::detail::cancelOpenDialogs(main);
      script::detail::cancelRunningDialogs();
      return;
    }
    script::detail::cancelOpenDialogs(nullptr);
    script::detail::cancelRunningDialogs();
    // Still starting (a box of the start may be up): the start's nested
    // loop ends, and the main window, once marked, is closed as soon as
    // the program's loop runs; with none, the loop does not start.
    // (exit, not quit: quit does nothing before the program's loop runs.)
    in->endAsked = true;
    QCoreApplication::exit(0);
  });
  struct sigaction sa {};
  sa.sa_handler = onEndSignal;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  for (size_t i = 0; i < std::size(Signals::kSignals); ++i) {
    const int signal = Signals::kSignals[i];
    ::sigaction(signal, nullptr, &s->previous[i]);
    // A program started to outlive its terminal (nohup) keeps ignoring hang-ups.
    if (signal == SIGHUP && s->previous[i].sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &sa, nullptr);
  }
  signals_ = std::move(s);
}

bool Application::endForced() { return g_endForced; }

bool Application::endSignalled() { return g_endSignalled; }

void Application::onThreadMessage(std::function<void(const message::Msg&)> handler) {
  onThreadMessage_ = std::move(handler);
}

registry::Result Application::openKey(registry::Key& out, bool create) const {
  return create ? registry::Key::create(info_.keyHive, info_.key, out)
                : registry::Key::open(info_.keyHive, info_.key, out);
}

int Application::exec() {
  if (instance_->endAsked && !instance_->main) return 0;
  return QApplication::exec();
}

}  // namespace plat::ui
