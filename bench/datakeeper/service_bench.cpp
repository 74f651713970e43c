// A tool's wait for an answer: the round trip of a status query from this
// process through the device data service (its own process, started as in
// the tests) to the simulated device and back, with the main loop waking
// on the tool message (arg 1) or only after its 100 ms wait (arg 0), beside
// the bare round trip of the tool IPC library.  Each reports the median and
// the 95th percentile of every round trip measured in the run.
#include "conduit_echo.h"
#include <testkit/datakeeper_service.h>

#include <benchmark/benchmark.h>
#include <conduit/IpcMsg.h>
#include <devsim/chain.h>
#include <devsim/mfp_device.h>

#include <plat/service.h>
#include <testkit/suite_root.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

void ReportPercentiles(benchmark::State& state, std::vector<double>& ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
}

class ServiceChain {
 public:
  explicit ServiceChain(bool wakeOnToolMessage) {
    devsim::ChainOptions o;
    o.portName = "COM9";
    // The link answers at once, as in the upload cases: the figure is the
    // service's and the protocol library's, not the link's timers.
    o.faults = "any direct\n";
    o.numbers = {{"Log Data Size", 0}, {"Receive Timer1", 1}, {"Command Timer", 5}};
    if (!chain.start(root.path(), o)) return;
    mfp = devsim::ServeMfpDevice(*chain.fax, o.profile);
    const std::string folder = chain.installed.folder;
    if (!datakeeper::testing::SetServiceSettings(folder, {{"WakeOnToolMessage", wakeOnToolMessage ? "1" : "0"}}) ||
        !datakeeper::testing::StartDataKeeper(folder, host))
      return;
    client = std::make_unique<IPCClient>(IPC_SERVER_NAME, 1 << 20);
    if (!client->Connect(IPC_CONNECT_KEY)) return;
    client->SetRecvTimeout(10000);
    IPC_CON_START_RES start{};
    IPC_PRN_REG_REQ reg{};
    reg.dwPrnKind = IPC_PRN_KIND_LOCAL;
    IPC_PRN_REG_RES registered{};
    if (!Ask(MSG_ID_CON_START_REQ, IPC_CON_START_REQ{IPC_CON_KIND, IPC_CON_VERSION}, start) || start.dwErrInfo)
      return;
    session = start.dwSessionId;
    if (!Ask(MSG_ID_PRN_REG_REQ, reg, registered) || registered.dwErrInfo) return;
    std::memcpy(status.szPrnName, registered.szPrnName, sizeof status.szPrnName);
    ok = Query();
  }
  ~ServiceChain() {
    client.reset();
    host.stop(20000);
    chain.stop();
  }

  // One status query and its answer.
  bool Query() {
    IPC_PRN_STAT_RES res{};
    return Ask(MSG_ID_PRN_STAT_GET_REQ, status, res) && res.dwErrInfo == IPC_ERR_SUCCESS && res.dwStatusLen > 0;
  }

  bool ok = false;

 private:
  template <class Record, class Answer>
  bool Ask(uint32_t msgId, const Record& record, Answer& answer) {
    const uint32_t reqId = ++m_dwReqId;
    const Bytes m = IpcMsgBuild(session, msgId, reqId, KIND_SETTING_TOOL, KIND_DATA_SERVICE, record);
    if (!client->Send(m.data(), static_cast<uint32_t>(m.size()))) return false;
    for (;;) {
      uint32_t length = 0, from = 0;
      if (!client->Recv(buffer.data(), static_cast<uint32_t>(buffer.size()), &length, &from)) return false;
      IPC_MSG_HEAD head;
      if (IpcMsgReadHead(buffer.data(), length, head) && head.dwReqId == reqId)
        return IpcMsgReadRecord(buffer.data(), length, answer);
    }
  }

  testkit::TempRoot root;
  devsim::DeviceChain chain;
  std::shared_ptr<devsim::MfpDevice> mfp;
  plat::service::Host host;
  std::unique_ptr<IPCClient> client;
  uint32_t session = 0;
  uint32_t m_dwReqId = 0;
  IPC_PRN_STAT_GET_REQ status{};
  Bytes buffer = Bytes(1 << 20);
};

// One service at a time, kept while its cases run.
ServiceChain& Service(bool wake) {
  static std::unique_ptr<ServiceChain> running;
  static bool runningWake = false;
  if (!running || runningWake != wake) {
    running.reset();
    running = std::make_unique<ServiceChain>(wake);
    runningWake = wake;
  }
  return *running;
}

void BM_StatusQueryThroughService(benchmark::State& state) {
  const bool wake = state.range(0) != 0;
  ServiceChain& service = Service(wake);
  if (!service.ok) {
    state.SkipWithError("the service does not serve");
    return;
  }
  static std::vector<double> samples[2];
  std::vector<double>& ms = samples[wake ? 1 : 0];
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!service.Query()) {
      state.SkipWithError("a status query failed");
      return;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  ReportPercentiles(state, ms);
  state.SetLabel(wake ? "woken by the tool message" : "served after the 100 ms wait");
}
BENCHMARK(BM_StatusQueryThroughService)->Arg(0)->Arg(1)->MinTime(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ConduitRoundTrip(benchmark::State& state) {
  conduit_bench::Pair pair("Bench.DataKeeper.Conduit");
  if (!pair.ok) {
    state.SkipWithError("no connection");
    return;
  }
  conduit_bench::Echo echo(pair);
  // A status query's size.
  char out[IPC_MSG_HEAD_SIZE + sizeof(IPC_PRN_STAT_GET_REQ)] = {1}, in[sizeof out];
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = Clock::now();
    uint32_t len = 0, from = 0;
    if (!pair.client.Send(out, sizeof out) || !pair.client.Recv(in, sizeof in, &len, &from)) {
      state.SkipWithError("lost answer");
      return;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  ReportPercentiles(state, ms);
}
BENCHMARK(BM_ConduitRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
