#pragma once
// A database server in its own process on 127.0.0.1 with free ports, and a
// client that speaks the wire protocol to it, for the tests and benchmarks.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <plat/registry.h>

#include "gatedb/client.h"
#include "gatedb/server.h"

extern char** environ;

namespace gatedb::harness {

inline constexpr const char* kTestSecret = "correct horse battery staple";

struct HostOptions {
  std::vector<std::string> dataFolders;
  int handshakeTimeoutMs = 1000;
  int requestTimeoutMs = 1000;
  uint32_t maxRecords = 10000;
};

// A server of the present suite root on 127.0.0.1 with the test secret.
inline bool writeLoopbackSettings(uint16_t requestPort = 0, uint16_t replyPort = 0) {
  plat::registry::Key key;
  if (plat::registry::Key::create(plat::registry::Hive::LocalMachine, kServerKey, key) != plat::registry::Result::Ok)
    return false;
  return key.setString("ListenAddress", "127.0.0.1") == plat::registry::Result::Ok &&
         key.setDword("RequestPort", requestPort) == plat::registry::Result::Ok &&
         key.setDword("ReplyPort", replyPort) == plat::registry::Result::Ok &&
         key.setString("SharedSecret", kTestSecret) == plat::registry::Result::Ok;
}

// Runs `program` (the dbserver_host beside the test) with settings in the
// present suite root; stops it on destruction.
class ServerProcess {
 public:
  bool start(const std::string& program, const HostOptions& options) {
    plat::registry::Key key;
    if (!writeLoopbackSettings() ||
        plat::registry::Key::open(plat::registry::Hive::LocalMachine, kServerKey, key) != plat::registry::Result::Ok)
      return false;
    key.setMultiString("DataFolders", options.dataFolders);
    key.setDword("HandshakeTimeout", static_cast<uint32_t>(options.handshakeTimeoutMs));
    key.setDword("RequestTimeout", static_cast<uint32_t>(options.requestTimeoutMs));
    key.setDword("MaxRecords", options.maxRecords);
    key.deleteValue("ActiveRequestPort");
    key.deleteValue("ActiveReplyPort");
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    for (int i = 0; i < 200; ++i) {
      if (readPublishedPorts(requestPort, replyPort)) return true;
      int st = 0;
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool alive() const { return pid_ > 0 && kill(pid_, 0) == 0; }
  ~ServerProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      int st = 0;
      if (waitpid(pid_, &st, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

  uint16_t requestPort = 0;
  uint16_t replyPort = 0;

 private:
  pid_t pid_ = -1;
};

// The folder of the running program.
inline std::string selfFolder() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/'));
}

// A session client with the request shapes spelt out.
class Client {
 public:
  HRESULT connect(const ServerProcess& server, const std::string& secret = kTestSecret) {
    return ConnectSession(pair, "127.0.0.1", server.requestPort, server.replyPort, secret, 5000);
  }
  bool send(const void* data, size_t n) { return pair.Write(data, static_cast<unsigned>(n)) == S_OK; }
  bool sendWord(int32_t v) { return send(&v, sizeof v); }
  bool sendWords(std::initializer_list<int32_t> words) {
    for (int32_t w : words)
      if (!sendWord(w)) return false;
    return true;
  }
  bool receive(void* data, size_t n) { return pair.Read(data, static_cast<unsigned>(n)) == S_OK; }
  // The next int32 of the reply; INT32_MIN when none came.
  int32_t word() {
    int32_t v = 0;
    return receive(&v, sizeof v) ? v : INT32_MIN;
  }
  std::vector<char> blocks(size_t count) {
    std::vector<char> out(count * kRecordSize);
    if (count != 0 && !receive(out.data(), out.size())) out.clear();
    return out;
  }
  int32_t open(int32_t code, const std::string& path) {
    char field[kPathSize] = {};
    std::memcpy(field, path.data(), path.size() < kPathSize ? path.size() : kPathSize);
    if (!sendWord(code) || !send(field, sizeof field)) return INT32_MIN;
    return word();
  }
  // True when the server closes the session, after at most a short reply.
  bool closedByServer() {
    char c;
    for (int i = 0; i < 64; ++i) {
      HRESULT hr = pair.Read(&c, 1);
      if (hr != S_OK) return hr == kPeerClosed;
    }
    return false;
  }

  CClientProtocol pair;
};

}  // namespace gatedb::harness
