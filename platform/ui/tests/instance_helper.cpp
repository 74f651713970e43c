// A program with an instance rule, for the start-up tests.  The rule comes
// from NV_INSTANCE_RULE ("handover" by default, "refuse", "end", "ask"),
// the retry time from NV_INSTANCE_WAIT, the hand-over's answer wait from
// NV_HANDOVER_TIMEOUT, the wait for a first's marked window from
// NV_MARK_WAIT (told, when waited in vain, with NV_MARK_BOX), the first's
// window by its class from
// NV_INSTANCE_CLASS (not the marked one); boxes take the answers of
// NORVALENT_UI_ANSWERS.  The first instance prints "ready" and its thread
// id, marks its window (not with NV_INSTANCE_UNMARKED), then prints every
// thread message posted to it and every command line handed to it, and
// ends after the first command line (or with the code of a WM_QUIT).  A
// later start ends with 3 after handing over, 4 on failure (a hand-over not
// taken too) and 6 when another instance runs; one that runs on beside
// another prints its window, one that runs as the first prints its own
// command line after "ready" ("own: ...").
// With NV_CLOSE_ON_SIGNALS, SIGTERM and SIGINT close its window, which
// prints "closed" and ends the program; with NV_START_BOX too, it first
// prints "box" and waits in a nested loop, as a box of the start does, for
// at most 15 s.  With NV_INSTANCE_BOX the first
// instance shows a box's window all along; with NV_INSTANCE_QUIET a refused
// later start says nothing while the first shows a box.  NV_NEEDS_LIBRARY
// names a system library the program needs (package "test-package").
// With NV_RAISE the first instance shows its window and raises it.  With
// NV_STALE_TARGET an "ask" start hands over to a window that is gone (a
// killed session's) in place of the one it found.  With NV_POPUP (and
// NV_RAISE) it opens a pop-up menu over its window once it runs, prints
// "menu" and whether the menu is up once it is, and "menu ended" with the
// command chosen once the menu's loop has returned.
#include <plat/process.h>
#include <plat/system_library.h>
#include <plat/ui/application.h>
#include <plat/ui/popup_menu.h>
#include <plat/ui/script_env.h>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

plat::ui::InstanceRule ruleFromEnvironment() {
  using Later = plat::ui::InstanceRule::Later;
  const char* rule = std::getenv("NV_INSTANCE_RULE");
  const std::string r = rule ? rule : "handover";
  plat::ui::InstanceRule out;
  out.later = r == "refuse" ? Later::Refuse : r == "end" ? Later::End : r == "ask" ? Later::Ask : Later::HandOver;
  out.message = "InstanceHelper runs already";
  if (const char* wait = std::getenv("NV_INSTANCE_WAIT")) out.waitMs = std::atoi(wait);
  if (const char* found = std::getenv("NV_INSTANCE_CLASS")) out.windowClass = found;
  if (const char* wait = std::getenv("NV_HANDOVER_TIMEOUT")) out.handOverTimeoutMs = uint32_t(std::atoi(wait));
  if (const char* wait = std::getenv("NV_MARK_WAIT")) out.markWaitMs = std::atoi(wait);
  out.boxWhenNeverMarked = std::getenv("NV_MARK_BOX") != nullptr;
  out.quietWhileBox = std::getenv("NV_INSTANCE_QUIET") != nullptr;
  return out;
}

class Window : public QWidget {
 protected:
  void closeEvent(QCloseEvent* e) override {
    std::printf("closed\n");
    std::fflush(stdout);
    e->accept();
    QCoreApplication::quit();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (const char* soname = std::getenv("NV_NEEDS_LIBRARY"))
    static const plat::NeededSystemLibrary needed{soname, "test-package"};
  plat::ui::Application app(argc, argv, {.name = "InstanceHelper", .instance = ruleFromEnvironment()});
  auto answers = plat::ui::script::answersFromEnvironment();
  if (std::getenv("NV_STALE_TARGET"))
    app.setHandOverTarget([](plat::message::HWND) { return plat::message::HWND(0x7FFFFFF0); });
  switch (app.start()) {
    case plat::ui::Application::Start::HandedOver: return 3;
    case plat::ui::Application::Start::Failed: return 4;
    case plat::ui::Application::Start::AlreadyRunning: return 6;
    case plat::ui::Application::Start::First: break;
  }
  Window window;
  plat::message::Window box;
  if (std::getenv("NV_INSTANCE_BOX"))
    plat::message::Window::create("#32770", "InstanceHelper", plat::message::defWindowProc, box);
  if (std::getenv("NV_CLOSE_ON_SIGNALS")) {
    // Hang-ups reach it as they reach a program of a terminal or a
    // session, even when whoever ran the tests ignores them.
    ::signal(SIGHUP, SIG_DFL);
    app.closeOnSignals();
  }
  if (std::getenv("NV_START_BOX")) {
    std::printf("box\n");
    std::fflush(stdout);
    QEventLoop loop;
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  if (!std::getenv("NV_INSTANCE_UNMARKED")) app.markMainWindow(&window);
  if (std::getenv("NV_RAISE")) {
    window.show();
    window.raise();
  }
  app.onCommandLine([&](const std::string& line) {
    std::printf("received: %s\n", line.c_str());
    std::fflush(stdout);
    app.qt().quit();
  });
  app.onThreadMessage([](const plat::message::Msg& m) {
    std::printf("thread message %u %llu\n", m.message, static_cast<unsigned long long>(m.wParam));
    std::fflush(stdout);
  });
  std::printf("ready %u\n", plat::process::currentThreadId());
  if (!app.commandLine().empty()) std::printf("own: %s\n", app.commandLine().c_str());
  if (app.otherInstance()) std::printf("beside %u\n", app.otherInstance());
  std::fflush(stdout);
  if (std::getenv("NV_POPUP")) {
    QTimer::singleShot(0, &window, [&window] {
      QTimer::singleShot(0, [] {
        std::printf("menu %d\n", QApplication::activePopupWidget() != nullptr);
        std::fflush(stdout);
      });
      const int chosen = plat::ui::trackPopupMenu(&window, {{1, "&First"}, {2, "&Second"}});
      std::printf("menu ended %d\n", chosen);
      std::fflush(stdout);
    });
  }
  QTimer::singleShot(20000, &app.qt(), [&] { app.qt().exit(5); });
  return app.exec();
}
