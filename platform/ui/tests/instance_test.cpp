// The program start-up: the instance rules worked by real processes, the
// hand-over of a later start's command line, the main thread's queue in
// the event loop, a close sent to the marked window, and the program's
// settings and log.
#include <gtest/gtest.h>
#include <plat/file.h>
#include <plat/ipc.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/registry.h>
#include <plat/ui/application.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// An Application made in `folder` with `args` as its arguments.
struct StartedIn {
  StartedIn(const std::string& folder, std::vector<std::string> args) : given(std::move(args)) {
    argv.push_back(const_cast<char*>("probe"));
    for (std::string& a : given) argv.push_back(a.data());
    argv.push_back(nullptr);
    argc = int(argv.size()) - 1;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    app.emplace(argc, argv.data(), plat::ui::ProgramInfo{.name = "Probe"});
    std::filesystem::current_path(before);
  }
  std::vector<std::string> given;
  std::vector<char*> argv;
  int argc = 0;
  std::optional<plat::ui::Application> app;
};

// An Application of this process named `name`, with the rule given.
struct AppHere {
  AppHere(const char* name, plat::ui::InstanceRule::Later later)
      : app(argc, argv, {.name = name, .instance = {.later = later}}) {}
  int argc = 1;
  char arg0[6] = "probe";
  char* argv[2] = {arg0, nullptr};
  plat::ui::Application app;
};

// A helper process with the rule (and any more environment) given.
struct Helper {
  explicit Helper(const char* rule, std::vector<std::pair<const char*, const char*>> env = {}) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("NV_INSTANCE_RULE", rule);
    for (const auto& [name, value] : env) e.insert(name, value);
    p.setProcessEnvironment(e);
  }
  ~Helper() {
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished(10000);
    }
  }
  // Started as a print server starts it: no display is named.
  Helper& withoutDisplay() {
    QProcessEnvironment e = p.processEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) e.remove(name);
    p.setProcessEnvironment(e);
    return *this;
  }
  // Starts it as the first instance; its main thread's id.
  uint32_t startFirst() {
    p.start(INSTANCE_HELPER, {});
    EXPECT_TRUE(p.waitForStarted());
    const std::string line = nextLine();
    EXPECT_EQ(line.rfind("ready ", 0), 0u) << line;
    return uint32_t(std::stoul(line.substr(6)));
  }
  // Runs a later start to its end; its exit code.
  int runLater(const std::vector<std::string>& args = {}) {
    QStringList qargs;
    for (const std::string& a : args) qargs << QString::fromStdString(a);
    p.start(INSTANCE_HELPER, qargs);
    EXPECT_TRUE(p.waitForFinished(15000));
    return p.exitCode();
  }
  std::string nextLine() {
    while (!p.canReadLine() && p.waitForReadyRead(10000)) {
    }
    return p.readLine().trimmed().toStdString();
  }
  QProcess p;
};

// A stand-in first instance of InstanceHelper on a thread of this test: it
// holds the instance name and a window, the marked one or one of the class
// given.  An ending one lets go of both at the first message that comes
// (the first instance ended just then), one that stays ending of its
// window only; a deaf one looks at no message
// until heard(), which then handles what had come and tells what its
// handler saw.
class StandInFirst {
 public:
  enum class Kind { Ending, StaysEnding, Deaf };
  explicit StandInFirst(Kind kind, const char* windowClass = "NvInstance:InstanceHelper") {
    std::promise<bool> made;
    std::future<bool> ready = made.get_future();
    thread_ = std::thread([this, kind, windowClass, &made] {
      namespace msg = plat::message;
      bool ok = msg::ensureQueue() == msg::Result::Ok &&
                plat::ipc::Mutex::createNew("InstanceHelper", false, name_) == plat::ipc::Result::Ok;
      ok = ok && msg::Window::create(
                     windowClass, "InstanceHelper",
                     [this, kind](msg::HWND, uint32_t m, uint64_t, int64_t) -> int64_t {
                       if (m == msg::WM_DESTROY) return 0;
                       seen_.push_back(m);
                       if (kind == Kind::Ending) name_.close();
                       if (kind != Kind::Deaf) window_.destroy();
                       return 1;
                     },
                     window_) == msg::Result::Ok;
      tid_ = plat::process::currentThreadId();
      made.set_value(ok);
      if (kind == Kind::Deaf) hear_.get_future().wait();
      msg::runMessageLoop();
      window_.destroy();
      name_.close();
    });
    ok_ = ready.get();
  }
  ~StandInFirst() { heard(); }
  bool ok() const { return ok_; }
  // The messages its window's handler saw, once it looked at its queue.
  std::vector<uint32_t> heard() {
    if (thread_.joinable()) {
      hear_.set_value();
      plat::message::postThreadMessage(tid_, plat::message::WM_QUIT, 0, 0);
      thread_.join();
    }
    return seen_;
  }

 private:
  plat::ipc::Mutex name_;
  plat::message::Window window_;
  std::vector<uint32_t> seen_;
  std::promise<void> hear_;
  std::thread thread_;
  uint32_t tid_ = 0;
  bool ok_ = false;
};

}  // namespace

TEST(Application, ALaterStartHandsItsCommandLineToTheMarkedWindow) {
  testkit::qtApp();
  Helper first("handover");
  const uint32_t thread = first.startFirst();
  ASSERT_NE(thread, 0u);
  // The first instance's message queue runs in its Qt event loop.
  ASSERT_EQ(plat::message::postThreadMessage(thread, plat::message::WM_USER + 7, 42, 0), plat::ipc::Result::Ok);
  EXPECT_EQ(first.nextLine(), "thread message 1031 42");
  // The name lives in this suite root only.
  plat::ipc::Mutex name;
  EXPECT_EQ(plat::ipc::Mutex::open("InstanceHelper", name), plat::ipc::Result::Ok);
  {
    testkit::TempRoot other;
    plat::ipc::Mutex elsewhere;
    EXPECT_EQ(plat::ipc::Mutex::open("InstanceHelper", elsewhere), plat::ipc::Result::NotFound);
  }

  // An empty command line only brings the first forward; the next one arrives.
  EXPECT_EQ(Helper("handover").runLater(), 3);
  const std::vector<std::string> args = {"C:\\Fax\\cover sheet.psf", "/S", "-n", "say \"hi\""};
  EXPECT_EQ(Helper("handover").runLater(args), 3) << "handed over and ended";
  // The line as the later start received it: its arguments joined by blanks.
  EXPECT_EQ(first.nextLine(), "received: C:\\Fax\\cover sheet.psf /S -n say \"hi\"");
  ASSERT_TRUE(first.p.waitForFinished(10000));
  EXPECT_EQ(first.p.exitCode(), 0);
}

TEST(Application, RulesForALaterStart) {
  testkit::qtApp();
  {
    // A first instance that has not marked its window takes nothing.  One
    // that was waited for in vain: a command line's start says so where the
    // rule asks for it (unanswered, the box would abort the start).
    Helper first("handover", {{"NV_INSTANCE_UNMARKED", "1"}});
    first.startFirst();
    struct Case {
      std::vector<std::pair<const char*, const char*>> env;
      std::vector<std::string> line;
      int code;
      bool told;
    };
    const Case cases[] = {
        {{}, {"x"}, 6, false},
        {{{"NV_MARK_WAIT", "200"}, {"NV_MARK_BOX", "1"}}, {}, 6, false},
        {{{"NV_MARK_WAIT", "200"}}, {"x"}, 6, false},
        {{{"NV_MARK_WAIT", "200"}, {"NV_MARK_BOX", "1"}, {"NORVALENT_UI_ANSWERS", "1"}}, {"x"}, 4, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(i);
      const Case& c = cases[i];
      Helper later("handover", c.env);
      EXPECT_EQ(later.runLater(c.line), c.code);
      EXPECT_EQ(later.p.exitStatus(), QProcess::NormalExit);
      const std::string err = later.p.readAllStandardError().toStdString();
      EXPECT_EQ(err.find("did not take the command in time") != std::string::npos, c.told) << err;
    }
  }
  {
    Helper first("refuse");
    first.startFirst();
    // The refusal's box is answered; without an answer the later start
    // would abort asking it.
    EXPECT_EQ(Helper("refuse", {{"NORVALENT_UI_ANSWERS", "1"}}).runLater(), 6);
    Helper unanswered("refuse");
    unanswered.runLater();
    EXPECT_EQ(unanswered.p.exitStatus(), QProcess::CrashExit);
  }
  {
    // While the first shows a box, a quiet refusal asks nothing (unanswered
    // it would abort).
    Helper first("refuse", {{"NV_INSTANCE_BOX", "1"}});
    first.startFirst();
    Helper quiet("refuse", {{"NV_INSTANCE_QUIET", "1"}});
    EXPECT_EQ(quiet.runLater(), 6);
    EXPECT_EQ(quiet.p.exitStatus(), QProcess::NormalExit);
  }
  {
    Helper first("end");
    first.startFirst();
    EXPECT_EQ(Helper("end", {{"NV_INSTANCE_WAIT", "200"}}).runLater(), 6);
    // A start that tries the name while the first ends gets it.
    Helper next("end", {{"NV_INSTANCE_WAIT", "10000"}});
    next.p.start(INSTANCE_HELPER, {});
    first.p.kill();
    first.p.waitForFinished(10000);
    EXPECT_EQ(next.nextLine().rfind("ready ", 0), 0u);
  }
  {
    Helper first("ask");
    first.startFirst();
    // No runs on beside the first; Yes hands over.
    Helper beside("ask", {{"NORVALENT_UI_ANSWERS", "7"}});
    beside.startFirst();
    EXPECT_EQ(beside.nextLine().rfind("beside ", 0), 0u);
    EXPECT_EQ(Helper("ask", {{"NORVALENT_UI_ANSWERS", "6"}}).runLater({"d.tif"}), 3);
    EXPECT_EQ(first.nextLine(), "received: d.tif");
  }
}

// The first instance ended between the later start's finding its window
// and handing the line over: the later start takes the name and runs as
// the first with its own command line, so that nothing of it is lost.
TEST(Application, ALaterStartWhoseFirstEndedMeanwhileRunsAsTheFirst) {
  testkit::qtApp();
  StandInFirst ending(StandInFirst::Kind::Ending);
  ASSERT_TRUE(ending.ok());
  Helper later("handover");
  later.p.start(INSTANCE_HELPER, {"a.tif", "b.tif"});
  ASSERT_TRUE(later.p.waitForStarted());
  EXPECT_EQ(later.nextLine().rfind("ready ", 0), 0u);
  EXPECT_EQ(later.nextLine(), "own: a.tif b.tif");
  EXPECT_EQ(ending.heard().size(), 1u) << "only the bring-forward reached the first";
  plat::ipc::Mutex held;
  EXPECT_EQ(plat::ipc::Mutex::createNew("InstanceHelper", false, held), plat::ipc::Result::AlreadyExists);
}

// A first instance that does not answer in time (busy) is not stood beside
// by a second one: a later start with a command line tells the user, in a
// box with the program's caption, that it was not taken, and fails.  An
// empty one only wanted the first forward, which the first still handles
// when it gets to its queue; the line's copy is withdrawn, and the first
// does not take it late.
TEST(Application, ALaterStartWhoseFirstDoesNotAnswerSaysTheLineWasNotTaken) {
  testkit::qtApp();
  constexpr const char* kMarked = "NvInstance:InstanceHelper";
  struct Case {
    const char* windowClass;  // the first's window: the marked one, or one the rule finds by class
    std::vector<std::string> args;
    const char* answers;  // the box's answer; null: none (unanswered, a box aborts)
    int code;             // -1: it aborts
    size_t handledLate;   // messages the first's handler sees when it gets to its queue
  };
  for (const Case& c :
       {Case{kMarked, {"a.tif"}, "1", 4, 1}, Case{kMarked, {"a.tif"}, nullptr, -1, 1}, Case{kMarked, {}, nullptr, 3, 1},
        Case{"HelperFrame", {"a.tif"}, "1", 4, 0}, Case{"HelperFrame", {}, "1", 4, 0}}) {
    SCOPED_TRACE(std::string(c.windowClass) + " " + std::to_string(c.args.size()));
    StandInFirst deaf(StandInFirst::Kind::Deaf, c.windowClass);
    ASSERT_TRUE(deaf.ok());
    std::vector<std::pair<const char*, const char*>> env = {{"NV_HANDOVER_TIMEOUT", "100"}};
    if (c.answers) env.emplace_back("NORVALENT_UI_ANSWERS", c.answers);
    if (c.windowClass != kMarked) env.emplace_back("NV_INSTANCE_CLASS", c.windowClass);
    Helper later("handover", env);
    const int code = later.runLater(c.args);
    EXPECT_EQ(later.p.exitStatus(), c.code < 0 ? QProcess::CrashExit : QProcess::NormalExit);
    if (c.code >= 0) {
      EXPECT_EQ(code, c.code);
    }
    const std::string err = later.p.readAllStandardError().toStdString();
    EXPECT_EQ(err.find("did not take the command in time") != std::string::npos, !c.args.empty()) << err;
    // A start without a command is told the first did not answer.
    EXPECT_EQ(err.find("did not answer in time") != std::string::npos, c.args.empty() && c.code == 4) << err;
    const std::vector<uint32_t> seen = deaf.heard();
    EXPECT_EQ(seen.size(), c.handledLate);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), plat::message::WM_COPYDATA), 0);
  }
}

// A first whose window went at the hand-over but which keeps its name (it
// is still ending) by the end of the wait: a later start with a command
// line says it was not taken; one without only wanted the first forward,
// which the first answered.
TEST(Application, ALaterStartWhoseFirstStaysEndingSaysTheLineWasNotTaken) {
  testkit::qtApp();
  for (const bool withLine : {true, false}) {
    SCOPED_TRACE(withLine);
    StandInFirst ending(StandInFirst::Kind::StaysEnding);
    ASSERT_TRUE(ending.ok());
    Helper later("handover", {{"NORVALENT_UI_ANSWERS", "1"}});
    EXPECT_EQ(later.runLater(withLine ? std::vector<std::string>{"a.tif"} : std::vector<std::string>{}),
              withLine ? 4 : 3);
    const std::string err = later.p.readAllStandardError().toStdString();
    EXPECT_EQ(err.find("did not take the command in time") != std::string::npos, withLine) << err;
  }
}

// A later start of the "ask" rule whose target is gone (a killed session's
// window) while the window it found runs: the line goes to that window.
TEST(Application, AStaleHandOverTargetGivesWayToTheWindowFound) {
  testkit::qtApp();
  Helper first("ask");
  first.startFirst();
  EXPECT_EQ(Helper("ask", {{"NORVALENT_UI_ANSWERS", "6"}, {"NV_STALE_TARGET", "1"}}).runLater({"e.tif"}), 3);
  EXPECT_EQ(first.nextLine(), "received: e.tif");
}

// Lines handed over before the program set its handler (a login form was
// shown first) wait for it, in their order.
TEST(Application, LinesHandedOverBeforeTheHandlerWaitForIt) {
  testkit::TempRoot root;
  testkit::qtApp();
  AppHere here("InstanceHelper", plat::ui::InstanceRule::Later::HandOver);
  plat::ui::Application& app = here.app;
  ASSERT_EQ(app.start(), plat::ui::Application::Start::First);
  QWidget form;
  app.markMainWindow(&form);
  for (const char* file : {"a.tif", "b.tif"}) {
    Helper later("handover");
    later.p.start(INSTANCE_HELPER, {file});
    ASSERT_TRUE(later.p.waitForStarted());
    ASSERT_TRUE(testkit::waitUntil(
        [&] {
          QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
          return later.p.state() == QProcess::NotRunning || later.p.waitForFinished(0);
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(later.p.exitCode(), 3) << "told it was handed over";
  }
  std::vector<std::string> taken;
  app.onCommandLine([&](const std::string& line) { taken.push_back(line); });
  EXPECT_EQ(taken, (std::vector<std::string>{"a.tif", "b.tif"}));
  app.markMainWindow(nullptr);
}

TEST(Application, AQuitMessageEndsTheProgramWithItsCode) {
  testkit::qtApp();
  Helper first("handover");
  const uint32_t thread = first.startFirst();
  ASSERT_EQ(plat::message::postThreadMessage(thread, plat::message::WM_QUIT, 7, 0), plat::ipc::Result::Ok);
  ASSERT_TRUE(first.p.waitForFinished(10000));
  EXPECT_EQ(first.p.exitCode(), 7);
}

// SIGTERM, a terminal's or a session's SIGHUP, and the two one after the
// other (as a session's end sends them): one close each time.
TEST(Application, EndSignalsCloseTheMarkedWindowAsTheUserDoes) {
  testkit::qtApp();
  for (const std::vector<int>& sent : {std::vector<int>{SIGTERM}, {SIGHUP}, {SIGTERM, SIGHUP}}) {
    SCOPED_TRACE(sent.size() == 2 ? "SIGTERM, SIGHUP" : sent[0] == SIGHUP ? "SIGHUP" : "SIGTERM");
    Helper first("handover", {{"NV_CLOSE_ON_SIGNALS", "1"}});
    first.startFirst();
    for (const int signal : sent) ASSERT_EQ(::kill(pid_t(first.p.processId()), signal), 0);
    EXPECT_EQ(first.nextLine(), "closed");
    ASSERT_TRUE(first.p.waitForFinished(10000));
    EXPECT_EQ(first.p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.p.exitCode(), 0);
    EXPECT_EQ(first.p.readAll().toStdString(), "");
  }
  // Without a marked window the event loop ends.
  Helper unmarked("handover", {{"NV_CLOSE_ON_SIGNALS", "1"}, {"NV_INSTANCE_UNMARKED", "1"}});
  unmarked.startFirst();
  ASSERT_EQ(::kill(pid_t(unmarked.p.processId()), SIGINT), 0);
  ASSERT_TRUE(unmarked.p.waitForFinished(10000));
  EXPECT_EQ(unmarked.p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(unmarked.p.exitCode(), 0);
  EXPECT_EQ(unmarked.p.readAll().toStdString(), "");
}

// A session's end while a pop-up menu is open (its own loop, the pointer
// grabbed) goes as without one: the window closes, the menu's loop returns
// with no command chosen and the program ends.
TEST(Application, AnEndSignalWithAPopupMenuOpenClosesTheWindowAndTheMenu) {
  testkit::qtApp();
  Helper first("handover", {{"NV_CLOSE_ON_SIGNALS", "1"}, {"NV_RAISE", "1"}, {"NV_POPUP", "1"}});
  first.startFirst();
  ASSERT_EQ(first.nextLine(), "menu 1");
  ASSERT_EQ(::kill(pid_t(first.p.processId()), SIGTERM), 0);
  EXPECT_EQ(first.nextLine(), "closed");
  EXPECT_EQ(first.nextLine(), "menu ended 0");
  ASSERT_TRUE(first.p.waitForFinished(10000));
  EXPECT_EQ(first.p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.p.exitCode(), 0);
}

// A signal while the start still shows a box (its own nested loop) ends
// the program too: the main window marked after it closes at once.
TEST(Application, AnEndSignalDuringTheStartsBoxEndsTheProgram) {
  testkit::qtApp();
  Helper starting("handover", {{"NV_CLOSE_ON_SIGNALS", "1"}, {"NV_START_BOX", "1"}});
  starting.p.start(INSTANCE_HELPER, {});
  ASSERT_TRUE(starting.p.waitForStarted());
  ASSERT_EQ(starting.nextLine(), "box");
  ASSERT_EQ(::kill(pid_t(starting.p.processId()), SIGTERM), 0);
  ASSERT_TRUE(starting.p.waitForFinished(10000));
  EXPECT_EQ(starting.p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(starting.p.exitCode(), 0);
  EXPECT_NE(starting.p.readAll().toStdString().find("closed"), std::string::npos);
}

TEST(Application, ACloseSentToTheMarkedWindowClosesTheMainWindow) {
  testkit::TempRoot root;
  testkit::qtApp();
  AppHere here("CloseProbe", plat::ui::InstanceRule::Later::End);
  plat::ui::Application& app = here.app;
  ASSERT_EQ(app.start(), plat::ui::Application::Start::First);
  struct Main : QWidget {
    bool refuse = true;
    int asked = 0;
    void closeEvent(QCloseEvent* e) override {
      ++asked;
      e->setAccepted(!refuse);
    }
  } window;
  window.show();
  app.markMainWindow(&window);
  const plat::message::HWND standIn = plat::message::findWindow("NvInstance:CloseProbe", nullptr);
  ASSERT_NE(standIn, 0u);
  const auto closeOnce = [&] {
    const int before = window.asked;
    ASSERT_EQ(plat::message::postMessage(standIn, plat::message::WM_CLOSE, 0, 0), plat::ipc::Result::Ok);
    ASSERT_TRUE(testkit::waitUntil([&] {
      QCoreApplication::processEvents();
      return window.asked > before;
    }));
  };
  // A window that refuses stays, and later starts still find it.
  closeOnce();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(plat::message::findWindow("NvInstance:CloseProbe", nullptr), standIn);
  window.refuse = false;
  closeOnce();
  EXPECT_FALSE(window.isVisible());
  app.markMainWindow(nullptr);
}

TEST(Application, SettingsAndLogOfTheProgram) {
  testkit::TempRoot root;
  testkit::qtApp();
  int argc = 1;
  char name[] = "probe";
  char* argv[] = {name, nullptr};
  plat::ui::Application app(
      argc, argv, {.name = "Probe", .key = "SOFTWARE\\Norvalent\\Probe", .logFile = root.at("logs/Probe.log")});
  plat::registry::Key key;
  EXPECT_EQ(app.openKey(key), plat::registry::Result::KeyMissing);
  ASSERT_EQ(app.openKey(key, true), plat::registry::Result::Ok);
  EXPECT_EQ(app.openKey(key), plat::registry::Result::Ok);

  // A log in a folder that is missing drops its lines.
  EXPECT_FALSE(app.log().write("lost\r\n"));
  ASSERT_TRUE(plat::path::ensureFolder(root.at("logs")));
  EXPECT_TRUE(app.log().write("[one]\r\n"));
  EXPECT_TRUE(app.log().write("[two]\r\n"));
  std::vector<uint8_t> bytes;
  ASSERT_EQ(plat::file::readWhole(app.log().path(), bytes), plat::file::Status::Ok);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[one]\r\n[two]\r\n");
}

TEST(Application, NamesRelativeToTheStartFolderBecomeWhole) {
  testkit::TempRoot root;
  testkit::qtApp();
  ASSERT_TRUE(plat::path::ensureFolder(root.at("pages/sub")));
  const uint8_t one[] = {1};
  ASSERT_EQ(plat::file::replaceContent(root.at("pages/doc3.tif"), one), plat::file::Status::Ok);
  StartedIn started(root.at("pages"), {"doc3.tif", "sub/../doc3.tif", "missing.tif", "/X", "-s", "doc3.tif"});
  const plat::ui::Application& app = *started.app;
  const std::string pages = std::filesystem::canonical(root.at("pages")).string();
  EXPECT_EQ(app.arguments(),
            (std::vector<std::string>{pages + "/doc3.tif", pages + "/doc3.tif", "missing.tif", "/X", "-s", "doc3.tif"}))
      << "existing names become whole; missing names, switches and a switch's data stay";
  EXPECT_EQ(app.commandLine(), pages + "/doc3.tif " + pages + "/doc3.tif missing.tif /X -s doc3.tif");

  // "--" ends the switches: it is not passed on, and the names after it,
  // those beginning with "-" too, are made whole.  One beginning with "-" is
  // made whole even when missing (a second "--" too), so the program reads it
  // as a name and can say it is missing.  After a switch "--" is the
  // switch's data and stays.
  ASSERT_EQ(plat::file::replaceContent(root.at("pages/-dash.jpg"), one), plat::file::Status::Ok);
  struct Case {
    std::vector<std::string> given, expected;
  };
  const Case cases[] = {
      {{"--", "-dash.jpg"}, {pages + "/-dash.jpg"}},
      {{"--", "-x.tif", "-x/../-y.tif"}, {pages + "/-x.tif", pages + "/-y.tif"}},
      {{"--", "-dash.jpg", "--", "missing"}, {pages + "/-dash.jpg", pages + "/--", "missing"}},
      {{"-s", "--", "-dash.jpg"}, {"-s", "--", "-dash.jpg"}},
  };
  for (const Case& c : cases) {
    StartedIn after(root.at("pages"), c.given);
    EXPECT_EQ(after.app->arguments(), c.expected) << c.given.size();
    std::string line;
    for (const std::string& a : c.expected) line += (line.empty() ? "" : " ") + a;
    EXPECT_EQ(after.app->commandLine(), line);
  }
}

// A program started where its windows cannot be shown says so and ends
// with status 1, not with Qt's abort and its advice to reinstall.
TEST(Application, AStartWithoutADisplayEndsWithItsReason) {
  testkit::qtApp();
  struct Case {
    const char* display;  // nullptr: not set
    const char* says;
    const char* qtSays = nullptr;  // set: a platform Qt does not have is asked for, and this is Qt's reason
  };
  for (const Case& c :
       {Case{nullptr, "InstanceHelper: no display to show its windows on: DISPLAY is not set."},
        Case{":29997", "InstanceHelper: its windows cannot be shown: the display \":29997\" cannot be opened."},
        // Qt's own reason stays, after the program's words.
        Case{":29997",
             "InstanceHelper: its windows cannot be shown: the window system support \"nosuch\" cannot be "
             "started, as the lines below say:\n",
             "Could not find the Qt platform plugin \"nosuch\""}}) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) e.remove(name);
    if (c.display) e.insert("DISPLAY", c.display);
    if (c.qtSays) e.insert("QT_QPA_PLATFORM", "nosuch");
    p.setProcessEnvironment(e);
    p.start(INSTANCE_HELPER, {});
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.says;
    EXPECT_EQ(p.exitCode(), 1) << c.says;
    const std::string err = p.readAllStandardError().toStdString();
    // The program's own words come first, and Qt's lines that only say
    // the same do not follow.
    EXPECT_EQ(err.rfind(c.says, 0), 0u) << err;
    EXPECT_EQ(err.find("could not connect to display"), std::string::npos) << err;
    if (c.qtSays) {
      EXPECT_NE(err.find(c.qtSays), std::string::npos) << err;
    }
    EXPECT_EQ(err.find("Reinstalling"), std::string::npos) << err;
  }
}

// Qt ends the process at once after a fatal line (here a warning, made
// fatal by QT_FATAL_WARNINGS, while the application is made): the line is
// on stderr, not held back and lost with the process.  QT_FATAL_WARNINGS
// is a count, and 0 makes no line fatal: then Qt's lines stay held as
// without it, and a display that does not answer is told in the program's
// own words first.
TEST(Application, AQtLineThatEndsTheStartIsShown) {
  testkit::qtApp();
  struct Case {
    std::vector<std::pair<const char*, const char*>> env;
    bool crashes;
    const char* says;  // where stderr starts, for a start that does not crash
  };
  const std::vector<Case> cases{
      {{{"QT_QPA_PLATFORM", "offscreen"}, {"QT_STYLE_OVERRIDE", "nosuch"}, {"QT_FATAL_WARNINGS", "1"}}, true, nullptr},
      {{{"DISPLAY", ":97"}, {"QT_FATAL_WARNINGS", "0"}},
       false,
       "InstanceHelper: its windows cannot be shown: the display \":97\" cannot be opened.\n"},
  };
  for (const Case& c : cases) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "QT_FATAL_CRITICALS"}) e.remove(name);
    for (const auto& [name, value] : c.env) e.insert(name, value);
    p.setProcessEnvironment(e);
    p.start(INSTANCE_HELPER, {});
    ASSERT_TRUE(p.waitForFinished(15000));
    const std::string err = p.readAllStandardError().toStdString();
    if (c.crashes) {
      EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << err;
      EXPECT_NE(err.find("nosuch"), std::string::npos) << err;
    } else {
      EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err;
      EXPECT_EQ(p.exitCode(), 1) << err;
      EXPECT_EQ(err.rfind(c.says, 0), 0u) << err;
      EXPECT_EQ(err.find("could not connect to display"), std::string::npos) << err;
    }
  }
}

// Without a display (a print server's backend starts the program) a later
// start still hands its command line to the first instance, which needs
// none to take it.
TEST(Application, AStartWithoutADisplayHandsItsLineToTheFirstInstance) {
  testkit::qtApp();
  Helper first("handover");
  first.startFirst();
  Helper later("handover");
  later.withoutDisplay();
  EXPECT_EQ(later.runLater({"-c", "/S", "status file.sts"}), 3) << later.p.readAllStandardError().toStdString();
  EXPECT_EQ(first.nextLine(), "received: -c /S status file.sts");
}

// A suite root that cannot be made or written: the start says which folder
// and what to do, in a box and on stderr (once: without a display there is
// no box to say it again), and fails.  (The superuser writes any folder:
// run as root, only the root that cannot be made is tried.)
TEST(Application, AStartOnASuiteRootItCannotWriteSaysWhichAndFails) {
  testkit::qtApp();
  testkit::TempFolder folder;
  ASSERT_TRUE(testkit::writeFile(folder.at("file"), "x"));
  const std::string locked = folder.at("locked");
  ASSERT_TRUE(plat::path::ensureFolder(locked));
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  struct Case {
    std::string root;
    const char* says;
  };
  std::vector<Case> cases{{folder.at("file/root"), "cannot be made (Not a directory)"}};
  if (::geteuid() != 0) cases.push_back({locked, "cannot be written (Permission denied)"});
  for (const Case& c : cases) {
    for (const bool display : {true, false}) {
      Helper helper("handover", {{"NORVALENT_ROOT", c.root.c_str()}});
      if (display) {
        QProcessEnvironment e = helper.p.processEnvironment();
        e.insert("NORVALENT_UI_ANSWERS", "1");
        helper.p.setProcessEnvironment(e);
      } else {
        helper.withoutDisplay();
      }
      EXPECT_EQ(helper.runLater(), 4) << c.root;
      const std::string err = helper.p.readAllStandardError().toStdString();
      const std::string says = "InstanceHelper cannot start: the suite root " + c.root;
      EXPECT_NE(err.find(says), std::string::npos) << err;
      EXPECT_EQ(err.find(says, err.find(says) + 1), std::string::npos) << "said twice: " << err;
      EXPECT_NE(err.find(c.says), std::string::npos) << err;
      EXPECT_NE(err.find("name another suite root in NORVALENT_ROOT"), std::string::npos) << err;
    }
  }
  ::chmod(locked.c_str(), 0755);
}

// A user without a home folder (unknown to the user database, no HOME) and
// without NORVALENT_ROOT has no suite root: the start says what to set and
// fails, rather than keep the suite in a folder every user shares.  Only
// root can take such a user id.
TEST(Application, AStartWithoutAHomeFolderSaysWhatToSetAndFails) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can take a user id the user database does not know";
  testkit::qtApp();
  uid_t unknown = 54321;
  while (::getpwuid(unknown)) ++unknown;
  Helper helper("handover", {{"NORVALENT_UI_ANSWERS", "1"}});
  QProcessEnvironment e = helper.p.processEnvironment();
  for (const char* name : {"HOME", "NORVALENT_ROOT", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) e.remove(name);
  helper.p.setProcessEnvironment(e);
  // Started in a folder of its own, which it leaves as it was.
  testkit::TempFolder started;
  ASSERT_EQ(::chmod(started.path().c_str(), 0777), 0);
  helper.p.setWorkingDirectory(QString::fromStdString(started.path()));
  const QString id = QString::number(unknown);
  helper.p.start("setpriv", {"--reuid=" + id, "--regid=" + id, "--clear-groups", INSTANCE_HELPER});
  ASSERT_TRUE(helper.p.waitForFinished(15000));
  const std::string err = helper.p.readAllStandardError().toStdString();
  EXPECT_EQ(helper.p.exitCode(), 4) << err;
  EXPECT_TRUE(std::filesystem::is_empty(started.path())) << "written where it was started";
  EXPECT_NE(err.find("InstanceHelper cannot start: no home folder, where the suite root is by default: set HOME, or "
                     "name a suite root in NORVALENT_ROOT"),
            std::string::npos)
      << err;
}

// Without a display a box of the start cannot be answered: its text goes
// to stderr, it takes its cancel answer, and the start ends with the
// status of that answer.
TEST(Application, AStartWithoutADisplaySaysWhatItsBoxWouldHaveSaid) {
  testkit::qtApp();
  using Env = std::vector<std::pair<const char*, const char*>>;
  struct Case {
    const char* rule;
    std::optional<Env> first;  // the first instance's environment; none: no first runs
    Env later;
    std::vector<std::string> args;
    int code;
    std::vector<const char*> says;
  };
  const std::vector<Case> cases = {
      {"refuse", Env{}, {{"NV_INSTANCE_WAIT", "0"}}, {}, 6, {"InstanceHelper runs already"}},
      // "No" to the question: this start would run beside the first, which it cannot.
      {"ask", Env{}, {}, {}, 1, {"InstanceHelper runs already", "no display to show its windows on"}},
      {"handover",
       Env{{"NV_INSTANCE_UNMARKED", "1"}},
       {{"NV_MARK_WAIT", "200"}, {"NV_MARK_BOX", "1"}},
       {"x"},
       4,
       {"did not take the command in time"}},
      {"handover",
       std::nullopt,
       {{"NV_NEEDS_LIBRARY", "libnorvalent-none.so.0"}},
       {},
       4,
       {"these system libraries it needs are not installed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " " + c.says.front());
    std::optional<Helper> first;
    if (c.first) {
      first.emplace(c.rule, *c.first);
      first->startFirst();
    }
    Helper later(c.rule, c.later);
    const int code = later.withoutDisplay().runLater(c.args);
    const std::string err = later.p.readAllStandardError().toStdString();
    EXPECT_EQ(later.p.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(code, c.code) << err;
    for (const char* said : c.says) EXPECT_NE(err.find(said), std::string::npos) << err;
    EXPECT_EQ(err.find("no scripted answer"), std::string::npos) << err;
  }
}

// A system library the program binds at its first use and that is not
// installed would end it mid-work: its start says so in a box (which
// must be answered) and on stderr, and fails; one that is there does not.
TEST(Application, AStartWithoutANeededLibrarySaysWhichAndFails) {
  testkit::qtApp();
  Helper missing("handover", {{"NV_NEEDS_LIBRARY", "libnorvalent-none.so.0"}, {"NORVALENT_UI_ANSWERS", "1"}});
  EXPECT_EQ(missing.runLater(), 4);
  const std::string err = missing.p.readAllStandardError().toStdString();
  EXPECT_NE(err.find("InstanceHelper cannot start: these system libraries it needs are not installed:\n"
                     "libnorvalent-none.so.0 (package test-package)\nInstall the packages named"),
            std::string::npos)
      << err;
  Helper unanswered("handover", {{"NV_NEEDS_LIBRARY", "libnorvalent-none.so.0"}});
  unanswered.runLater();
  EXPECT_EQ(unanswered.p.exitStatus(), QProcess::CrashExit) << "no box was asked";

  Helper present("handover", {{"NV_NEEDS_LIBRARY", "libm.so.6"}});
  present.startFirst();
  EXPECT_EQ(present.p.state(), QProcess::Running);
}

// Without a window system (offscreen) the window system's own notes on what
// it cannot do stay out of what the program says.
TEST(Application, OffscreenWindowSystemNotesAreNotPrinted) {
  testkit::qtApp();
  Helper first("handover", {{"NV_RAISE", "1"}, {"QT_QPA_PLATFORM", "offscreen"}});
  first.startFirst();
  EXPECT_EQ(Helper("handover").runLater({"end"}), 3);
  ASSERT_TRUE(first.p.waitForFinished(15000));
  const std::string err = first.p.readAllStandardError().toStdString();
  EXPECT_EQ(err.find("does not support"), std::string::npos) << err;
}

// On a machine without fonts the program says why its texts cannot be read.
TEST(Application, AStartWithoutFontsSaysSo) {
  testkit::TempRoot root;
  testkit::qtApp();
  const std::string conf = root.at("no-fonts.conf");
  const std::string text =
      "<?xml version=\"1.0\"?><fontconfig><cachedir>" + root.at("fc") + "</cachedir></fontconfig>\n";
  ASSERT_EQ(plat::file::replaceContent(conf, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())),
            plat::file::Status::Ok);
  Helper first("handover", {{"FONTCONFIG_FILE", conf.c_str()}});
  first.startFirst();
  first.p.setReadChannel(QProcess::StandardError);
  std::string err;
  testkit::waitUntil(
      [&] {
        first.p.waitForReadyRead(100);
        err += first.p.readAllStandardError().toStdString();
        return err.find("no fonts are installed") != std::string::npos;
      },
      std::chrono::seconds(10));
  EXPECT_NE(err.find("InstanceHelper: no fonts are installed, so its windows show no readable text."),
            std::string::npos)
      << err;
}
