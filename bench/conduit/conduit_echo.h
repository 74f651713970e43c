#pragma once
// A connected client and server of the tool IPC library in one process, and
// a thread of the server that sends every message back: the bare round trip
// that the tool IPC benchmarks and the device data service's are read
// against.
#include <conduit/Conduit.h>
#include <testkit/suite_root.h>

#include <atomic>
#include <thread>

namespace conduit_bench {

struct Pair {
  explicit Pair(const char* base) : server(base, 1 << 20), client(base, 1 << 20) {
    ok = server.InitReceiver() && server.StartAccept(4) && client.Connect(IPC_CONNECT_KEY);
    server.SetRecvTimeout(5000);
    client.SetRecvTimeout(5000);
  }
  testkit::TempRoot root;
  IPCServer server;
  IPCClient client;
  bool ok = false;
};

// Answers every message of the pair's client until destroyed.
class Echo {
 public:
  explicit Echo(Pair& p) : pair_(p), thread_([this] { Run(); }) {}
  ~Echo() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Run() {
    char buf[4096];
    pair_.server.SetRecvTimeout(50);
    const uint32_t clientId = pair_.client.GetID();
    while (!stop_) {
      uint32_t len = 0, from = 0;
      if (pair_.server.Recv(buf, sizeof buf, &len, &from) && len) pair_.server.Send(clientId, buf, len);
    }
  }
  Pair& pair_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace conduit_bench
