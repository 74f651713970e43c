// A small program that the tests start as a child process.  The first
// argument names what it does; the tests wait for it through named events.
#include <plat/ipc.h>
#include <plat/message.h>
#include <plat/process.h>
#include <plat/service.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ipc = plat::ipc;
namespace service = plat::service;
using plat::message::CopyData;
using plat::message::defWindowProc;
using plat::message::getMessage;
using plat::message::HWND;
using plat::message::Msg;
using plat::message::postQuitMessage;
using plat::message::postThreadMessage;
using plat::message::removeProp;
using plat::message::Result;
using plat::message::runMessageLoop;
using plat::message::sendMessage;
using plat::message::setProp;
using plat::message::setTimer;
using plat::message::Window;
using plat::message::WM_COPYDATA;
using plat::message::WM_DESTROY;
using plat::message::WM_TIMER;
using plat::message::WM_USER;

namespace {

void setEvent(const char* name) {
  ipc::Event ev;
  if (ipc::Event::open(name, ev) == ipc::Result::Ok) ev.set();
}

[[noreturn]] void sleepForever() {
  for (;;) ::pause();
}

// hold-mutex NAME READY: owns the mutex until killed.
int holdMutex(char** argv) {
  ipc::Mutex m;
  if (ipc::Mutex::create(argv[2], false, m) != ipc::Result::Ok) return 2;
  if (!ipc::wait(m, 10000).signalled()) return 3;
  setEvent(argv[3]);
  sleepForever();
}

// hold-mapping NAME SIZE TEXT READY: creates the mapping, writes TEXT at its
// start, then keeps it open until killed.
int holdMapping(char** argv) {
  ipc::FileMapping map;
  bool created = false;
  if (ipc::FileMapping::create(argv[2], std::strtoull(argv[3], nullptr, 10), map, &created) != ipc::Result::Ok) {
    return 2;
  }
  ipc::MappedView view;
  if (map.map(view) != ipc::Result::Ok) return 3;
  std::memcpy(view.data(), argv[4], std::strlen(argv[4]) + 1);
  setEvent(argv[5]);
  sleepForever();
}

// wait-event NAME READY: waits on the (auto-reset) event, then sets READY
// and ends.
int waitEvent(char** argv) {
  ipc::Event ev;
  if (ipc::Event::open(argv[2], ev) != ipc::Result::Ok) return 2;
  setEvent(argv[3]);
  if (!ipc::wait(ev, 20000).signalled()) return 3;
  return 0;
}

// echo: a message loop that answers every thread message WM_USER + n from
// thread wParam with the same message and lParam to that thread.
int echo() {
  return runMessageLoop(
      [](const Msg& m) { postThreadMessage(static_cast<uint32_t>(m.wParam), m.message, 0, m.lParam); });
}

// window CLASS TITLE: a message window; see the handler.
int window(char** argv) {
  Window w;
  Result r = Window::create(
      argv[2], argv[3],
      [](HWND hwnd, uint32_t msg, uint64_t wParam, int64_t lParam) -> int64_t {
        switch (msg) {
          case WM_USER + 1:  // a plain answer
            return static_cast<int64_t>(wParam) + 1;
          case WM_USER + 2: {  // send back to the window wParam while the caller waits
            int64_t inner = 0;
            if (sendMessage(static_cast<HWND>(wParam), WM_USER + 3, 5, 0, &inner) != Result::Ok) return -1;
            return inner + 1000;
          }
          case WM_USER + 4:  // slow to answer
            ::usleep(static_cast<useconds_t>(lParam) * 1000);
            return 4;
          case WM_USER + 5:  // exit without tidying up
            std::_Exit(7);
          case WM_USER + 6:  // marks itself with a property, or removes the mark
            return wParam ? setProp(hwnd, "HelperMark", lParam) : removeProp(hwnd, "HelperMark");
          case WM_COPYDATA: {
            const auto* cds = reinterpret_cast<const CopyData*>(lParam);
            int64_t sum = static_cast<int64_t>(cds->dwData);
            for (uint32_t i = 0; i < cds->cbData; ++i) sum += static_cast<const uint8_t*>(cds->lpData)[i];
            return sum;
          }
          case WM_DESTROY: postQuitMessage(0); return 0;
          default: return defWindowProc(hwnd, msg, wParam, lParam);
        }
      },
      w);
  if (r != Result::Ok) return 2;
  return runMessageLoop();
}

// window-made CLASS TITLE: makes a window, destroys it and ends as a
// program does.
int windowMade(char** argv) {
  Window w;
  if (Window::create(argv[2], argv[3], defWindowProc, w) != Result::Ok) return 2;
  w.destroy();
  return 0;
}

// window-made-removed CLASS TITLE: makes and destroys a window (the
// process keeps the window table open), removes its root's runtime folder
// (as a test root's end does) and ends.
int windowMadeAndFolderRemoved(char** argv) {
  Window w;
  if (Window::create(argv[2], argv[3], defWindowProc, w) != Result::Ok) return 2;
  w.destroy();
  NvIpcRemoveRuntimeFolder();
  return 0;
}

// window-made-after TRIGGER RESULT: once the file TRIGGER exists, makes and
// destroys a window, writes 0 (2 when the window was not made) into the
// file RESULT and ends; its starter has let go of it by then.
int windowMadeAfter(char** argv) {
  while (::access(argv[2], F_OK) != 0) ::usleep(5000);
  Window w;
  const int r = Window::create("AfterClass", "After", defWindowProc, w) == Result::Ok ? 0 : 2;
  w.destroy();
  if (FILE* f = std::fopen(argv[3], "w")) {
    std::fprintf(f, "%d", r);
    std::fclose(f);
  }
  return r;
}

// timer THREAD: a thread timer of 20 ms; after three ticks posts WM_USER+9
// with the timer id to THREAD and ends.
int timer(char** argv) {
  uint32_t to = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  uint32_t id = setTimer(0, 0, 20);
  int ticks = 0;
  Msg m;
  while (getMessage(m)) {
    if (m.message == WM_TIMER && m.wParam == id && ++ticks == 3) {
      postThreadMessage(to, WM_USER + 9, 0, id);
      return 0;
    }
  }
  return 2;
}

// idle-when EVENT: busy until the named event is set, then runs a message loop.
int idleWhen(char** argv) {
  ipc::Event go;
  if (ipc::Event::open(argv[2], go) != ipc::Result::Ok) return 2;
  if (!ipc::wait(go, 60000).signalled()) return 3;
  return runMessageLoop();
}

// info FILE: writes the current folder, NORVALENT_TEST_VALUE and the
// starter's mark to FILE.
int info(char** argv) {
  FILE* f = std::fopen(argv[2], "w");
  if (!f) return 2;
  char cwd[4096];
  const char* v = std::getenv("NORVALENT_TEST_VALUE");
  std::fprintf(f, "%s\n%s\n%s\n", ::getcwd(cwd, sizeof cwd) ? cwd : "", v ? v : "(unset)",
               plat::process::starterMark().c_str());
  std::fclose(f);
  return 0;
}

// service NAME: a service that runs until it is asked to stop; exit code 5.
int runService(char** argv) {
  return service::run(argv[2], [](service::Control& control) {
    ipc::wait(control.stopEvent());
    return control.stopRequested() ? 5 : 6;
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "";
  if (what == "hold-mutex" && argc == 4) return holdMutex(argv);
  if (what == "hold-mapping" && argc == 6) return holdMapping(argv);
  if (what == "wait-event" && argc == 4) return waitEvent(argv);
  if (what == "echo") return echo();
  if (what == "window" && argc == 4) return window(argv);
  if (what == "window-made" && argc == 4) return windowMade(argv);
  if (what == "window-made-removed" && argc == 4) return windowMadeAndFolderRemoved(argv);
  if (what == "window-made-after" && argc == 4) return windowMadeAfter(argv);
  if (what == "timer" && argc == 3) return timer(argv);
  if (what == "idle-when" && argc == 3) return idleWhen(argv);
  if (what == "info" && argc == 3) return info(argv);
  if (what == "exit" && argc == 3) return std::atoi(argv[2]);
  if (what == "service" && argc == 3) return runService(argv);
  if (what == "sleep") sleepForever();
  return 100;
}
