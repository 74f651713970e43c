// The other side of bench_platform: answers what the benchmark sends.
#include <plat/ipc.h>
#include <plat/message.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

namespace ipc = plat::ipc;
namespace msg = plat::message;

// Every thread message goes back to the thread in wParam.
int echo() {
  return msg::runMessageLoop(
      [](const msg::Msg& m) { msg::postThreadMessage(static_cast<uint32_t>(m.wParam), m.message, 0, m.lParam); });
}

// A window whose handler answers sends with lParam + 1.
int window(const char* cls) {
  msg::Window w;
  if (msg::Window::create(cls, "", [](msg::HWND, uint32_t m, uint64_t, int64_t lParam) -> int64_t {
        if (m == msg::WM_DESTROY) msg::postQuitMessage(0);
        return lParam + 1;
      }, w) != ipc::Result::Ok) {
    return 2;
  }
  return msg::runMessageLoop();
}

// Waits for REQ, copies the first half of MAP into its second half, sets
// DONE; ends when the first byte of a request is 0xFF.
int handover(const char* map, const char* req, const char* done) {
  ipc::FileMapping m;
  ipc::Event request, reply;
  if (ipc::FileMapping::open(map, m) != ipc::Result::Ok || ipc::Event::open(req, request) != ipc::Result::Ok ||
      ipc::Event::open(done, reply) != ipc::Result::Ok) {
    return 2;
  }
  ipc::MappedView v;
  if (m.map(v) != ipc::Result::Ok) return 3;
  size_t half = v.size() / 2;
  for (;;) {
    if (!ipc::wait(request).signalled()) return 4;
    if (v.data()[0] == 0xFF) return 0;
    std::memcpy(v.data() + half, v.data(), half);
    reply.set();
  }
}

// Reads bytes from the pipe THERE and writes each back to BACK until the
// other end closes.
int pipeEcho(const char* there, const char* back) {
  const int in = ::open(there, O_RDONLY | O_CLOEXEC);
  const int out = ::open(back, O_WRONLY | O_CLOEXEC);
  if (in < 0 || out < 0) return 2;
  char c;
  while (::read(in, &c, 1) == 1) {
    if (::write(out, &c, 1) != 1) return 3;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "";
  if (what == "echo") return echo();
  if (what == "window" && argc == 3) return window(argv[2]);
  if (what == "pipe" && argc == 4) return pipeEcho(argv[2], argv[3]);
  if (what == "handover" && argc == 5) return handover(argv[2], argv[3], argv[4]);
  return 100;
}
