// Round trips between two processes: a posted thread message and its echo,
// a sent window message and its answer, and a 64 KB hand-over through a
// shared mapping signalled by auto-reset events.
#include <benchmark/benchmark.h>
#include <plat/ipc.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/process.h>
#include <testkit/suite_root.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

using namespace plat;
using namespace plat::message;

namespace {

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

void BM_PostedMessageRoundTrip(benchmark::State& state) {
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

}  // namespace
