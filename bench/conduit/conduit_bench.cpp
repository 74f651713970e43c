// A connected client and server of the tool IPC library in one process.
// One way: the client sends a 64-byte message and the server takes it.
// Round trip: a thread of the server answers every message, and the client
// waits for each answer before it sends the next.
#include <benchmark/benchmark.h>
#include <conduit/Conduit.h>
#include <testkit/suite_root.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

constexpr const char* kBenchBase = "Bench.Conduit";
constexpr uint32_t kMessageBytes = 64;

struct Pair {
  Pair() : server(kBenchBase, 1 << 20), client(kBenchBase, 1 << 20) {
    ok = server.InitReceiver() && server.StartAccept(4) && client.Connect(IPC_CONNECT_KEY);
    server.SetRecvTimeout(5000);
    client.SetRecvTimeout(5000);
  }
  testkit::TempRoot root;
  IPCServer server;
  IPCClient client;
  bool ok = false;
};

void BM_OneWay(benchmark::State& state) {
  Pair p;
  if (!p.ok) {
    state.SkipWithError("no connection");
    return;
  }
  char out[kMessageBytes] = {}, in[kMessageBytes];
  for (auto _ : state) {
    uint32_t len = 0, from = 0;
    if (!p.client.Send(out, sizeof out) || !p.server.Recv(in, sizeof in, &len, &from)) {
      state.SkipWithError("lost message");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneWay);

void BM_RoundTrip(benchmark::State& state) {
  Pair p;
  if (!p.ok) {
    state.SkipWithError("no connection");
    return;
  }
  const uint32_t clientId = p.client.GetID();
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    char buf[kMessageBytes];
    p.server.SetRecvTimeout(50);
    while (!stop) {
      uint32_t len = 0, from = 0;
      if (p.server.Recv(buf, sizeof buf, &len, &from) && len) p.server.Send(clientId, buf, len);
    }
  });
  char out[kMessageBytes] = {1}, in[kMessageBytes];
  for (auto _ : state) {
    uint32_t len = 0, from = 0;
    if (!p.client.Send(out, sizeof out) || !p.client.Recv(in, sizeof in, &len, &from)) {
      state.SkipWithError("lost answer");
      break;
    }
  }
  stop = true;
  echo.join();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundTrip);

}  // namespace
