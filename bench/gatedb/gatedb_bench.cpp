// The server in this process on 127.0.0.1, a 500-record database opened
// read-only by every session; each client thread sends QueryCode (the
// least-used routing choice) or GetHeader requests, either on one session
// it keeps or with a full hand-shake, challenge and open per request.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include <plat/path.h>
#include <plat/registry.h>
#include <testkit/suite_root.h>

#include "gatedb/client.h"
#include "gatedb/server.h"
#include <testkit/gatedb_fixture.h>
#include "storeclient/StoreClient.h"

namespace {

namespace fx = gatedb::fixture;

constexpr const char* kBenchSecret = "bench secret";

struct BenchServer {
  testkit::TempRoot root;
  gatedb::ServerContext context;
  std::thread thread;
  uint16_t requestPort = 0, replyPort = 0;
  bool ready = false;

  BenchServer() {
    plat::path::ensureFolder(root.at("c/gw"));
    std::vector<gatedb::GatewayRecord> records;
    for (int i = 0; i < 500; ++i) {
      auto r = fx::makeRecord(i, "gw" + std::to_string(i), "gw" + std::to_string(i) + ".example",
                              std::to_string(30 + i % 60), std::to_string(i));
      fx::addGroup(r, "49", {std::to_string(100 + i)});
      records.push_back(r);
    }
    records[250] = fx::makeRecord(250, "berlin", "berlin.example", "49", "89");
    if (!fx::writeDatabase(root.at("c/gw/bench.gwd"), records)) return;
    context.settings.listenAddress = "127.0.0.1";
    context.settings.requestPort = 0;
    context.settings.replyPort = 0;
    context.settings.secret = kBenchSecret;
    context.settings.dataFolders = {"C:\\gw"};
    thread = std::thread([this] { gatedb::DBServer_Run(context); });
    for (int i = 0; i < 200 && !ready; ++i) {
      ready = gatedb::readPublishedPorts(requestPort, replyPort);
      if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~BenchServer() {
    context.stop.raise();
    if (thread.joinable()) thread.join();
  }
};

BenchServer& benchServer() {
  static BenchServer server;
  return server;
}

bool openSession(gatedb::CClientProtocol& c, const BenchServer& s) {
  if (gatedb::ConnectSession(c, "127.0.0.1", s.requestPort, s.replyPort, kBenchSecret, 10000) != gatedb::S_OK)
    return false;
  char path[gatedb::kPathSize] = "C:\\gw\\bench.gwd";
  int32_t code = 203, result = 0;
  return c.Write(&code, 4) == 0 && c.Write(path, sizeof path) == 0 && c.Read(&result, 4) == 0 && result == 16;
}

// One request and its whole reply.
bool request(gatedb::CClientProtocol& c, bool queryCode, const std::vector<char>& key) {
  if (queryCode) {
    int32_t head[2] = {28, '='}, mode = gatedb::kLeastUsed;
    int32_t reply[2] = {0, 0};
    char record[gatedb::kRecordSize];
    return c.Write(head, sizeof head) == 0 && c.Write(key.data(), static_cast<unsigned>(key.size())) == 0 &&
           c.Write(&mode, 4) == 0 && c.Read(reply, sizeof reply) == 0 && reply[0] == '=' &&
           c.Read(record, sizeof record) == 0;
  }
  int32_t code = 11, word = 0;
  char header[gatedb::kHeaderSize];
  return c.Write(&code, 4) == 0 && c.Read(&word, 4) == 0 && word == 11 && c.Read(header, sizeof header) == 0;
}

// range(0): 1 QueryCode, 0 GetHeader; range(1): 1 a hand-shake per request.
void BM_Lookup(benchmark::State& state) {
  BenchServer& s = benchServer();
  if (!s.ready) {
    state.SkipWithError("the server did not start");
    return;
  }
  bool queryCode = state.range(0) == 1;
  bool handshakeEach = state.range(1) == 1;
  auto key = fx::codeKey("49", "89");
  gatedb::CClientProtocol kept;
  if (!handshakeEach && !openSession(kept, s)) {
    state.SkipWithError("no session");
    return;
  }
  std::vector<double> latencies;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    bool ok;
    if (handshakeEach) {
      gatedb::CClientProtocol once;
      ok = openSession(once, s) && request(once, queryCode, key);
    } else {
      ok = request(kept, queryCode, key);
    }
    if (!ok) {
      state.SkipWithError("a request failed");
      break;
    }
    latencies.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetItemsProcessed(static_cast<int64_t>(latencies.size()));
  if (!latencies.empty()) {
    size_t at = std::min(latencies.size() - 1, latencies.size() * 99 / 100);
    std::nth_element(latencies.begin(), latencies.begin() + static_cast<long>(at), latencies.end());
    state.counters["p99_us"] = benchmark::Counter(latencies[at], benchmark::Counter::kAvgThreads);
  }
}

void lookupArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"querycode", "handshake"});
  for (int q : {1, 0})
    for (int h : {0, 1}) b->Args({q, h});
  b->UseRealTime();
}

BENCHMARK(BM_Lookup)->Apply(lookupArgs)->Threads(1)->Threads(8)->Threads(64);

// One gateway address as the mail service asks for it: the client's
// settings name the server and the database; each address connects, runs
// the hand-shake and challenge, opens the database for reading and writing,
// picks the least-used gateway (writing its count back) and closes.
void BM_BuildEmailAddress(benchmark::State& state) {
  BenchServer& s = benchServer();
  if (!s.ready) {
    state.SkipWithError("the server did not start");
    return;
  }
  namespace reg = plat::registry;
  reg::Key gateway, client;
  if (reg::Key::create(reg::Hive::LocalMachine, storeclient::kGatewayKey, gateway) != reg::Result::Ok ||
      reg::Key::create(reg::Hive::LocalMachine, storeclient::kClientKey, client) != reg::Result::Ok) {
    state.SkipWithError("no settings");
    return;
  }
  gateway.setDword("UseGatewayDatabase", 51);
  gateway.setString("Server", "127.0.0.1");
  gateway.setString("Gateway Database", "C:\\gw\\bench.gwd");
  client.setDword("RequestPort", s.requestPort);
  client.setDword("ReplyPort", s.replyPort);
  client.setString("SharedSecret", kBenchSecret);
  for (auto _ : state) {
    FaxDestinationAddress destination("49", "89", "1234567", "", "Bench");
    char* address = nullptr;
    if (destination.BuildEmailAddress(address, FaxDestinationAddress::kLookUp) != FaxDestinationAddress::kOk) {
      state.SkipWithError("no address");
      break;
    }
    benchmark::DoNotOptimize(address);
    FaxDestinationAddress::FreeEmailAddress(address);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_BuildEmailAddress)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
