// The other side of bench_platform: answers what the benchmark sends.
#include <plat/ipc.h>
#include <plat/message.h>

#include <cstring>
#include <string>

using namespace plat;
using namespace plat::message;

namespace {

// Every thread message goes back to the thread in wParam.
int echo() {
  return runMessageLoop([](const Msg& m) { postThreadMessage(static_cast<uint32_t>(m.wParam), m.message, 0, m.lParam); });
}

// A window whose handler answers sends with lParam + 1.
int window(const char* cls) {
  Window w;
  if (Window::create(cls, "", [](HWND, uint32_t msg, uint64_t, int64_t lParam) -> int64_t {
        if (msg == WM_DESTROY) postQuitMessage(0);
        return lParam + 1;
      }, w) != ipc::Result::Ok) {
    return 2;
  }
  return runMessageLoop();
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

}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "";
  if (what == "echo") return echo();
  if (what == "window" && argc == 3) return window(argv[2]);
  if (what == "handover" && argc == 5) return handover(argv[2], argv[3], argv[4]);
  return 100;
}
