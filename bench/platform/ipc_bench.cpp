// Round trips between two processes: a byte over a pair of pipes (the
// kernel's own reference), a posted thread message and its echo, a sent
// window message and its answer, and a 64 KB hand-over through a shared
// mapping signalled by auto-reset events; and the uncontended costs of the
// synchronisation objects.
#include <benchmark/benchmark.h>
#include <plat/ipc.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/process.h>
#include <testkit/suite_root.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace ipc = plat::ipc;
namespace path = plat::path;
namespace process = plat::process;
using plat::message::Msg;

// The whole run (and its peers) uses a suite root of its own.
testkit::TempRoot benchRoot;

std::string peerProgram() {
  char exe[4096];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string self(exe, n > 0 ? static_cast<size_t>(n) : 0);
  return path::join(path::folderOf(self), "bench_platform_peer");
}

bool startPeer(benchmark::State& state, std::vector<std::string> args, process::Process& peer) {
  args.insert(args.begin(), peerProgram());
  if (process::Process::start(args, {}, peer) != ipc::Result::Ok) {
    state.SkipWithError("cannot start the peer");
    return false;
  }
  return true;
}

// Ends a peer that did not end by itself.
void endPeer(process::Process& peer) {
  if (!peer.wait(5000).signalled()) peer.terminate(1);
  peer.wait(20000);
}

// The reference: one byte to the peer over one pipe and back over another,
// the least a round trip between two processes costs.
void BM_PipeRoundTrip(benchmark::State& state) {
  testkit::TempFolder folder;
  const std::string there = folder.at("there"), back = folder.at("back");
  if (::mkfifo(there.c_str(), 0600) != 0 || ::mkfifo(back.c_str(), 0600) != 0) {
    state.SkipWithError("cannot make the pipes");
    return;
  }
  process::Process peer;
  if (!startPeer(state, {"pipe", there, back}, peer)) return;
  const int out = ::open(there.c_str(), O_WRONLY | O_CLOEXEC);  // both opens wait for the peer's
  const int in = ::open(back.c_str(), O_RDONLY | O_CLOEXEC);
  char c = 1;
  for (auto _ : state) {
    if (::write(out, &c, 1) != 1 || ::read(in, &c, 1) != 1) {
      state.SkipWithError("the peer does not answer");
      break;
    }
  }
  ::close(out);  // the peer ends at the end of its input
  ::close(in);
  endPeer(peer);
}
BENCHMARK(BM_PipeRoundTrip)->UseRealTime();

void BM_PostedMessageRoundTrip(benchmark::State& state) {
  using namespace plat::message;
  ensureQueue();
  process::Process peer;
  if (!startPeer(state, {"echo"}, peer)) return;
  peer.waitForInputIdle(20000);
  uint32_t me = process::currentThreadId();
  Msg m;
  for (auto _ : state) {
    postThreadMessage(peer.threadId(), WM_USER + 1, me, 0);
    getMessage(m);
  }
  postThreadMessage(peer.threadId(), WM_QUIT, 0, 0);
  endPeer(peer);
}
BENCHMARK(BM_PostedMessageRoundTrip)->UseRealTime();

void BM_SentMessageRoundTrip(benchmark::State& state) {
  using namespace plat::message;
  // Each run has a peer of its own (an earlier one may still be ending).
  static int run = 0;
  std::string cls = "BenchPeer." + std::to_string(++run);
  process::Process peer;
  if (!startPeer(state, {"window", cls}, peer)) return;
  peer.waitForInputIdle(20000);
  HWND hwnd = findWindow(cls.c_str(), nullptr);
  int64_t result = 0;
  for (auto _ : state) {
    sendMessage(hwnd, WM_USER + 1, 0, 41, &result);
    benchmark::DoNotOptimize(result);
  }
  postMessage(hwnd, WM_CLOSE, 0, 0);
  endPeer(peer);
}
BENCHMARK(BM_SentMessageRoundTrip)->UseRealTime();

void BM_MappingHandover64K(benchmark::State& state) {
  constexpr size_t kBlock = 64 * 1024;
  ipc::FileMapping map;
  ipc::Event request, reply;
  ipc::FileMapping::create("bench.block", 2 * kBlock, map);
  ipc::Event::create("bench.request", ipc::Event::Reset::Auto, false, request);
  ipc::Event::create("bench.reply", ipc::Event::Reset::Auto, false, reply);
  ipc::MappedView view;
  map.map(view);
  process::Process peer;
  if (!startPeer(state, {"handover", "bench.block", "bench.request", "bench.reply"}, peer)) return;
  std::vector<uint8_t> block(kBlock);
  for (size_t i = 0; i < kBlock; ++i) block[i] = static_cast<uint8_t>(i * 7 + 1);
  request.set();  // one hand-over before timing: the peer has started
  if (!ipc::wait(reply, 20000).signalled()) state.SkipWithError("the peer does not answer");
  for (auto _ : state) {
    std::memcpy(view.data(), block.data(), kBlock);
    request.set();
    ipc::wait(reply);
    benchmark::DoNotOptimize(view.data()[kBlock]);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlock));
  view.data()[0] = 0xFF;
  request.set();
  endPeer(peer);
}
BENCHMARK(BM_MappingHandover64K)->UseRealTime();

// The uncontended costs that every caller pays.
void BM_MutexAcquireRelease(benchmark::State& state) {
  ipc::Mutex m;
  ipc::Mutex::create("bench.mutex", false, m);
  for (auto _ : state) {
    ipc::wait(m);
    m.release();
  }
}
BENCHMARK(BM_MutexAcquireRelease);

void BM_EventSetWait(benchmark::State& state) {
  ipc::Event e;
  ipc::Event::create("bench.event", ipc::Event::Reset::Auto, false, e);
  for (auto _ : state) {
    e.set();
    ipc::wait(e);
  }
}
BENCHMARK(BM_EventSetWait);

void BM_SemaphoreReleaseWait(benchmark::State& state) {
  ipc::Semaphore s;
  ipc::Semaphore::create("bench.semaphore", 0, 1, s);
  for (auto _ : state) {
    s.release(1);
    ipc::wait(s);
  }
}
BENCHMARK(BM_SemaphoreReleaseWait);

}  // namespace
