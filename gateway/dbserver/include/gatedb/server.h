#pragma once
// The gateway database server: its settings, the listener's hand-shake on
// the well-known ports, and the per-session dispatcher of every command.
//
// Sessions open with a challenge: the server sends 32 random bytes on the
// reply connection, the client answers on the request connection with their
// HMAC-SHA256 under the shared secret, and the server confirms with int32 1;
// a wrong or late answer closes the session before any command.
#include <plat/socket.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gatedb/store.h"
#include "gatedb/wire.h"

namespace gatedb {

// The server's key under HKEY_LOCAL_MACHINE.
inline constexpr const char* kServerKey = "Software\\Telvora\\Telvora Fax Gateway\\2.00.000\\Database Server";
inline constexpr size_t kChallengeSize = 32;

struct ServerSettings {
  std::string listenAddress;    // "ListenAddress": "" every address
  uint16_t requestPort = 5001;  // "RequestPort"
  uint16_t replyPort = 5002;    // "ReplyPort"
  std::string secret;           // "SharedSecret"
  // "DataFolders": native or Windows folders that clients may name files
  // in; empty: the suite root's drive and network areas.
  std::vector<std::string> dataFolders;
  uint32_t maxRecords = 10000;    // "MaxRecords": the longest record list taken
  int handshakeTimeoutMs = 5000;  // "HandshakeTimeout"
  int requestTimeoutMs = 10000;   // "RequestTimeout": the longest pause inside a request
};

// Reads the settings, making the shared secret at random when it is empty.
bool loadServerSettings(ServerSettings& out);
// Publishes the ports the listener took ("ActiveRequestPort",
// "ActiveReplyPort"), for clients of a server on port 0.
bool publishPorts(uint16_t requestPort, uint16_t replyPort);
bool readPublishedPorts(uint16_t& requestPort, uint16_t& replyPort);

// The HMAC-SHA256 answer to a challenge.
std::vector<uint8_t> answerChallenge(const std::string& secret, const uint8_t* challenge, size_t n);

// Maps a path a client named to a native one inside the data folders:
// only ".gwd" and ".gwl" names, no "..", never through a symbolic link out.
bool resolveDataPath(const std::string& clientPath, const ServerSettings& settings, std::string& native);

// The data folders and the ".gwd" files below them (a few levels deep, at
// most kMaxListed in all), as clients name them: "C:\gw\a.gwd" for the
// suite root's drives, "\\host\share\..." for its network areas, native
// paths otherwise; folders end in the separator.
inline constexpr size_t kMaxListed = 200;
std::vector<std::string> listDataFiles(const ServerSettings& settings);

// The threads of the running sessions.  The listener joins them all before
// it returns, so that no session outlives the context it serves or runs on
// while the process ends.
class SessionThreads {
 public:
  SessionThreads() = default;
  ~SessionThreads() { joinAll(); }
  SessionThreads(const SessionThreads&) = delete;
  SessionThreads& operator=(const SessionThreads&) = delete;

  // Runs `body` on a thread of its own (threads of ended sessions are joined
  // first); false when no thread could be had.
  bool start(std::function<void()> body);
  // Waits until every session has ended.
  void joinAll();

 private:
  struct Entry {
    std::thread thread;
    std::atomic<bool> done{false};
  };
  std::mutex mutex_;
  std::list<Entry> threads_;
};

struct ServerContext {
  ServerSettings settings;
  std::atomic<int> liveSessions{0};
  // Raised (from any thread or a signal handler) to stop the listener and
  // end every session at once.
  plat::net::StopSignal stop;
  SessionThreads sessions;
};

// Connections not yet authenticated that the server holds, in all and from
// one peer address; a connection beyond its address's share is closed, and
// when all places are taken the oldest of the address holding most goes.
inline constexpr size_t kMaxPendingHandshakes = 512;
inline constexpr size_t kMaxPendingPerPeer = 128;

// The listener: serves the hand-shakes and challenges of clients on the
// well-known ports on this thread, and each authenticated session on a
// thread of its own; returns only when it cannot listen, or when asked to
// stop, and then once every session has ended.
HRESULT DBServer_ListenThread(CServerProtocol& listener, ServerContext& context);
// Listens on the configured ports, publishes them and serves until stopped.
HRESULT DBServer_Run(ServerContext& context);
// One authenticated session: dispatches, then closes and frees the pair.
HRESULT DBServer_SessionThread(CServerProtocol* session, ServerContext& context);
// Serves commands until the peer ends the session (0) or sends an unknown
// code (E_FAIL).
HRESULT DBServer_Dispatch(CServerProtocol& session, const ServerContext& context);

}  // namespace gatedb
