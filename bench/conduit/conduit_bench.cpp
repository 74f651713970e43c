// A connected client and server of the tool IPC library in one process.
// One way: the client sends a 64-byte message and the server takes it.
// Round trip: a thread of the server answers every message, and the client
// waits for each answer before it sends the next.
#include "conduit_echo.h"

#include <benchmark/benchmark.h>

namespace {

constexpr const char* kBenchBase = "Bench.Conduit";
constexpr uint32_t kMessageBytes = 64;

using conduit_bench::Pair;

void BM_OneWay(benchmark::State& state) {
  Pair p(kBenchBase);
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
  Pair p(kBenchBase);
  if (!p.ok) {
    state.SkipWithError("no connection");
    return;
  }
  conduit_bench::Echo echo(p);
  char out[kMessageBytes] = {1}, in[kMessageBytes];
  for (auto _ : state) {
    uint32_t len = 0, from = 0;
    if (!p.client.Send(out, sizeof out) || !p.client.Recv(in, sizeof in, &len, &from)) {
      state.SkipWithError("lost answer");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundTrip);

}  // namespace
