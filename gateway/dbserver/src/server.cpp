// The listener's hand-shake, the sessions and the command dispatcher.
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "gatedb/commands.h"
#include "gatedb/server.h"

namespace gatedb {

namespace {

using plat::net::Deadline;
using plat::net::Io;
using std::chrono::milliseconds;

// How often waiting reply connections are looked over for those too old.
constexpr milliseconds kExpiryPoll{200};
constexpr milliseconds kRecordPause{30};
constexpr int kPendingLifetimes = 4;
// Reply connections waiting for their request connections: in all, and
// from one peer, whose hand-shakes beyond kMaxPendingPerPeer wait their turn.
constexpr size_t kMaxPendingReplies = 256;
constexpr size_t kMaxPendingRepliesPerPeer = 128;

// One session's dispatch state.
struct Session {
  CServerProtocol& pair;
  const ServerSettings& settings;
  CDBServerStore store;
  bool openAttempted = false;
  bool end = false;  // the request could not be taken whole; the session ends

  // Reads inside a request: a peer that stalls past the time-out, closes,
  // or breaks the connection ends the session.
  bool read(void* data, unsigned n) {
    pair.request().SetTimeout(settings.requestTimeoutMs);
    if (pair.Read(data, n) == S_OK) return true;
    end = true;
    return false;
  }
  template <typename T>
  bool readValue(T& v) {
    return read(&v, sizeof v);
  }
  HRESULT write(const void* data, unsigned n) {
    HRESULT hr = pair.reply().Write(data, n);
    if (hr != S_OK) end = true;
    return hr;
  }
  HRESULT writeWord(int32_t word) { return write(&word, sizeof word); }
  HRESULT fail() {
    writeWord(2);
    return E_FAIL;
  }
};

struct StoreBuffer {
  CDBServerStore& store;
  char* data = nullptr;
  ~StoreBuffer() {
    if (data) store.ClearArray(data);
  }
};

HRESULT DBServer_HandleHeader(Session& s, int32_t code) {
  char header[kHeaderSize];
  if (code == kGetHeader) {
    if (s.store.GetHeader(header) != S_OK) return s.fail();
    HRESULT hr = s.writeWord(kGetHeader);
    return hr == S_OK ? s.write(header, kHeaderSize) : hr;
  }
  if (code == kSetHeader) {
    if (!s.read(header, kHeaderSize)) return E_FAIL;
    if (s.store.SetHeader(header) != S_OK) return s.fail();
    return s.writeWord(1);
  }
  return E_FAIL;
}

HRESULT DBServer_HandleLog(Session& s, int32_t code) {
  if (code == kGetLog) {
    StoreBuffer log{s.store};
    int length = 0;
    if (s.store.GetLog(&log.data, length) != S_OK) return s.fail();
    HRESULT hr = s.writeWord(kGetLog);
    uint32_t n = static_cast<uint32_t>(length);
    if (hr == S_OK) hr = s.write(&n, sizeof n);
    if (hr == S_OK && n != 0) hr = s.write(log.data, n);
    return hr;
  }
  if (code == kAppendToLog) {
    char entry[kLogEntrySize];
    if (!s.read(entry, kLogEntrySize)) return E_FAIL;
    if (s.store.AppendToLog(entry) != S_OK) return s.fail();
    return s.writeWord(1);
  }
  return E_FAIL;
}

// Replies a lookup: the sub-operation, the status word and the records.
// The status word carries 16 bits of length, so three matches or more do
// not fit it and are answered as a failure.
HRESULT replyLookup(Session& s, int32_t subop, HRESULT called, uint32_t status, const char* records) {
  int16_t length = static_cast<int16_t>(lengthOf(status));
  if (called != S_OK || length % static_cast<int16_t>(kRecordSize) != 0 || length < 0) return s.fail();
  HRESULT hr = s.writeWord(subop);
  if (hr == S_OK) hr = s.write(&status, sizeof status);
  if (hr == S_OK && length != 0 && statusOf(status) == 1 && records != nullptr) {
    for (int i = 0; hr == S_OK && i < length / static_cast<int>(kRecordSize); ++i)
      hr = s.write(records + size_t(i) * kRecordSize, kRecordSize);
  }
  return hr;
}

HRESULT DBServer_HandleRecords(Session& s, int32_t code) {
  const uint64_t maxBytes = uint64_t{s.settings.maxRecords} * kRecordSize;
  switch (code) {
    case kGetRecordList: {
      StoreBuffer list{s.store};
      uint32_t status = 0, length = 0;
      if (s.store.GetRecordList(&list.data, status, length) != S_OK || length % kRecordSize != 0) return s.fail();
      uint32_t head[3] = {static_cast<uint32_t>(kGetRecordList), status, length};
      HRESULT hr = s.write(head, sizeof head);
      if (hr != S_OK || statusOf(status) != 1 || length == 0) return hr;
      // A long list is paced so that it does not flood the client.
      for (uint32_t i = 0; hr == S_OK && i < length / kRecordSize; ++i) {
        hr = s.write(list.data + size_t{i} * kRecordSize, kRecordSize);
        if (i % 2 == 0) std::this_thread::sleep_for(kRecordPause);
      }
      return hr;
    }
    case kSetRecordList:
    case kSetRecord:
    case kAppendRecords: {
      uint32_t length = 0;
      if (!s.readValue(length)) return E_FAIL;
      // A length that is not whole records, or more records than any
      // database holds, cannot be taken: the rest of the request would be
      // read as commands.  The session ends.
      if (length % kRecordSize != 0 || length > maxBytes) {
        s.end = true;
        return s.fail();
      }
      std::unique_ptr<char[]> records(new char[length == 0 ? 1 : length]);
      for (uint32_t at = 0; at < length; at += kRecordSize)
        if (!s.read(records.get() + at, kRecordSize)) return s.fail();
      HRESULT hr = code == kSetRecordList ? s.store.SetRecordList(records.get(), length)
                   : code == kSetRecord   ? s.store.SetRecord(records.get(), length, 1)
                                          : s.store.AppendRecords(records.get(), length);
      return hr == S_OK ? s.writeWord(1) : s.fail();
    }
    case kLookup: {
      int32_t subop = 0;
      uint32_t n = 0;
      if (!s.readValue(subop) || !s.readValue(n)) return s.fail();
      if (n > s.settings.maxRecords * uint64_t{kNameChars}) {
        s.end = true;
        return s.fail();
      }
      StoreBuffer found{s.store};
      uint32_t status = 0;
      HRESULT called = S_OK;
      if (subop == kByName || subop == kById) {
        std::unique_ptr<char[]> keys(new char[n == 0 ? 1 : n]);
        if (n != 0 && !s.read(keys.get(), n)) return s.fail();
        if (subop == kByName) {
          int32_t mode = 0;
          if (!s.readValue(mode)) return s.fail();
          called = s.store.GetRecordByName(keys.get(), n, &found.data, status, mode);
        } else {
          called = s.store.GetRecordById(keys.get(), n, &found.data, status);
        }
      }
      return replyLookup(s, subop, called, status, found.data);
    }
    case kQuery: {
      int32_t subop = 0;
      if (!s.readValue(subop)) return s.fail();
      StoreBuffer found{s.store};
      uint32_t status = 0;
      HRESULT called = E_FAIL;
      int32_t mode = 0;
      if (subop == kByDomain) {
        char domain[kDomainChars];
        if (!s.read(domain, sizeof domain) || !s.readValue(mode)) return s.fail();
        called = s.store.QueryDomain(domain, &found.data, status, mode);
      } else if (subop == kByCode) {
        std::unique_ptr<char[]> key(new char[kRecordSize]);
        if (!s.read(key.get(), kRecordSize) || !s.readValue(mode)) return s.fail();
        called = s.store.QueryCode(key.get(), &found.data, status, mode);
      }
      return replyLookup(s, subop, called, status, found.data);
    }
    default: return E_FAIL;
  }
}

HRESULT DBServer_HandleCombined(Session& s, int32_t code) {
  if (code == kGetAll) {
    for (int32_t step : {kGetHeader, kGetRecordList, kGetLog}) {
      HRESULT hr = step == kGetLog      ? DBServer_HandleLog(s, step)
                   : step == kGetHeader ? DBServer_HandleHeader(s, step)
                                        : DBServer_HandleRecords(s, step);
      if (hr != S_OK) return hr;
    }
    return S_OK;
  }
  if (code == kSetAll) {
    HRESULT hr = DBServer_HandleHeader(s, kSetHeader);
    return hr != S_OK ? hr : DBServer_HandleRecords(s, kSetRecordList);
  }
  return E_FAIL;
}

void handleOpen(Session& s, int32_t code) {
  char path[kPathSize + 1] = {};
  if (!s.read(path, kPathSize)) return;
  if (path[0] == '\0') {
    s.writeWord(0);
    return;
  }
  s.openAttempted = true;
  HRESULT result = kOpenFailed;
  std::string native;
  // A path without its terminator inside the field is refused, as is any
  // path outside the data folders.
  if (std::memchr(path, '\0', kPathSize) != nullptr && resolveDataPath(path, s.settings, native)) {
    int openExisting = code == kCreate ? 0 : 1;
    int readOnly = code == kOpenReadOnly ? 1 : 0;
    result = s.store.OpenDB(native.c_str(), openExisting, readOnly);
  }
  s.writeWord(result);
}

bool checkAnswer(CServerProtocol& pair, const ServerSettings& settings) {
  uint8_t challenge[kChallengeSize];
  if (RAND_bytes(challenge, sizeof challenge) != 1) return false;
  pair.SetTimeout(settings.handshakeTimeoutMs);
  if (pair.reply().Write(challenge, sizeof challenge) != S_OK) return false;
  std::vector<uint8_t> expected = answerChallenge(settings.secret, challenge, sizeof challenge);
  std::vector<uint8_t> answer(expected.size());
  if (expected.empty() || pair.Read(answer.data(), static_cast<unsigned>(answer.size())) != S_OK) return false;
  if (CRYPTO_memcmp(answer.data(), expected.data(), expected.size()) != 0) return false;
  int32_t accepted = 1;
  return pair.reply().Write(&accepted, sizeof accepted) == S_OK;
}

// Reply connections on the well-known port waiting for their request
// connections, a few hand-shake time-outs at most, and a bounded number of
// them: the oldest of a peer goes when the peer has its most waiting, the
// oldest of all when the most of all wait.
class PendingReplies {
 public:
  PendingReplies(plat::net::Listener& replies, int lifetimeMs) : replies_(replies), lifetime_(lifetimeMs) {}

  void add(plat::net::Socket socket) {
    Pending p{std::move(socket), {}, 0, std::chrono::steady_clock::now()};
    if (!p.socket.peer(p.address, p.port)) return;
    std::lock_guard lock(mutex_);
    if (closed_) return;
    size_t fromPeer = 0;
    auto oldestOfPeer = pending_.end();
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
      if (it->address != p.address) continue;
      if (fromPeer++ == 0) oldestOfPeer = it;
    }
    if (fromPeer >= kMaxPendingRepliesPerPeer) pending_.erase(oldestOfPeer);
    if (pending_.size() >= kMaxPendingReplies) pending_.pop_front();
    pending_.push_back(std::move(p));
    arrived_.notify_all();
  }

  void expire() {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    while (!pending_.empty() && now - pending_.front().since > lifetime_) pending_.pop_front();
  }

  // The reply connection of a request connection: the one from the same
  // address whose port the client named in its first two bytes; waits for
  // one until `by`.  A client connects its reply connection before its
  // request connection, so those that the system already holds are taken
  // first: the client's own is among them, or the accepting thread holds it
  // on its way in.  Only when the named one has not come in half the wait
  // does the oldest from that address stand in for it: taken at once, it
  // could be another client's that is still arriving.
  plat::net::Socket take(const std::string& address, uint16_t named, Deadline by) {
    for (plat::net::Socket s; replies_.accept(s, Deadline::after(milliseconds(0))) == Io::Ok;) add(std::move(s));
    const Deadline exactOnly = Deadline::after(milliseconds(std::max(0, by.remainingMs() / 2))).earlier(by);
    std::unique_lock lock(mutex_);
    for (;;) {
      const bool anyWillDo = exactOnly.passed();
      auto match = pending_.end();
      for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->address != address) continue;
        if (it->port == named) {
          match = it;
          break;
        }
        if (anyWillDo && match == pending_.end()) match = it;
      }
      if (match != pending_.end()) {
        plat::net::Socket found = std::move(match->socket);
        pending_.erase(match);
        return found;
      }
      if (closed_ || by.passed()) return {};
      const Deadline next = anyWillDo ? by : exactOnly;
      arrived_.wait_for(lock, milliseconds(std::max(1, next.remainingMs())));
    }
  }

  // The listener stops: waiting connections close and nobody waits more.
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    pending_.clear();
    arrived_.notify_all();
  }

 private:
  struct Pending {
    plat::net::Socket socket;
    std::string address;
    uint16_t port = 0;
    std::chrono::steady_clock::time_point since;
  };

  plat::net::Listener& replies_;
  const milliseconds lifetime_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::list<Pending> pending_;  // oldest first
  bool closed_ = false;
};

// Accepts reply connections on the well-known port until stopped.
void acceptReplies(plat::net::Listener& replies, PendingReplies& pending, const plat::net::StopSignal& stop) {
  for (;;) {
    plat::net::Socket socket;
    const Io io = replies.accept(socket, Deadline::after(kExpiryPoll));
    if (io == Io::Stopped) break;
    if (io == Io::Ok) pending.add(std::move(socket));
    // Out of descriptors or memory: a pause before the next try.
    if (io == Io::Error && stop.wait(Deadline::after(milliseconds(100)))) break;
    pending.expire();
  }
  pending.close();
}

// One hand-shake: the new session's ports go out on the reply connection,
// and the session starts only when the client then closes its connections.
void handshake(plat::net::Socket& request, PendingReplies& pending, ServerContext& context) {
  const ServerSettings& settings = context.settings;
  uint16_t named = 0;
  std::string address;
  uint16_t peerPort = 0;
  if (request.readExactly(&named, sizeof named, Deadline::afterMs(settings.handshakeTimeoutMs)) != Io::Ok ||
      !request.peer(address, peerPort))
    return;
  plat::net::Socket reply = pending.take(address, named, Deadline::afterMs(settings.handshakeTimeoutMs));
  if (!reply.valid()) return;
  CServerProtocol accepted;
  accepted.SetStop(&context.stop);
  accepted.Adopt(std::move(request), std::move(reply));
  accepted.SetTimeout(settings.handshakeTimeoutMs);

  auto session = std::make_unique<CServerProtocol>();
  session->SetBindAddress(settings.listenAddress);
  session->SetStop(&context.stop);
  uint16_t ports[2] = {0, 0};
  if (session->Listen(0, 0) != S_OK || session->GetPortNumbers(ports[0], ports[1]) != S_OK) return;
  if (accepted.reply().Write(ports, sizeof ports) != S_OK) return;
  char two[2];
  if (accepted.Read(two, sizeof two) != kPeerClosed) return;
  context.liveSessions.fetch_add(1);
  CServerProtocol* handed = session.release();
  if (!context.sessions.start([handed, &context] {
        DBServer_SessionThread(handed, context);
        context.liveSessions.fetch_sub(1);
      })) {
    delete handed;
    context.liveSessions.fetch_sub(1);
  }
}

}  // namespace

bool SessionThreads::start(std::function<void()> body) {
  std::lock_guard lock(mutex_);
  for (auto e = threads_.begin(); e != threads_.end();) {
    if (!e->done.load()) {
      ++e;
      continue;
    }
    e->thread.join();
    e = threads_.erase(e);
  }
  auto entry = threads_.emplace(threads_.end());
  try {
    entry->thread = std::thread([entry, body = std::move(body)] {
      body();
      entry->done.store(true);
    });
  } catch (const std::system_error&) {
    threads_.erase(entry);
    return false;
  }
  return true;
}

void SessionThreads::joinAll() {
  std::list<Entry> all;
  {
    std::lock_guard lock(mutex_);
    all.splice(all.end(), threads_);
  }
  for (Entry& e : all) e.thread.join();
}

HRESULT DBServer_Dispatch(CServerProtocol& pair, const ServerContext& context) {
  Session s{pair, context.settings, {}};
  for (;;) {
    int32_t code = 0;
    // Between requests a session may stay idle for as long as its client
    // likes; inside one, reads are timed.  A stopping server ends its
    // sessions (their sockets watch the stop signal).
    if (context.stop.raised()) return S_OK;
    pair.request().SetTimeout(0);
    if (pair.Read(&code, sizeof code) != S_OK) return S_OK;
    switch (code) {
      case kGetHeader:
      case kSetHeader: DBServer_HandleHeader(s, code); break;
      case kGetRecordList:
      case kSetRecordList:
      case kLookup:
      case kSetRecord:
      case kAppendRecords:
      case kQuery: DBServer_HandleRecords(s, code); break;
      case kGetLog:
      case kAppendToLog: DBServer_HandleLog(s, code); break;
      case kGetAll:
      case kSetAll: DBServer_HandleCombined(s, code); break;
      case kOpenReadWrite:
      case kCreate:
      case kOpenReadOnly: handleOpen(s, code); break;
      case kCloseFile: s.store.Close(); break;
      default:
        if (s.openAttempted) s.store.Close();
        return E_FAIL;
    }
    if (s.end) return S_OK;
  }
}

HRESULT DBServer_SessionThread(CServerProtocol* session, ServerContext& context) {
  std::unique_ptr<CServerProtocol> own(session);
  // A client that never comes to its session's ports is dropped.
  own->SetTimeout(context.settings.handshakeTimeoutMs);
  HRESULT hr = own->Accept();
  if (hr == S_OK && checkAnswer(*own, context.settings)) {
    own->reply().SetTimeout(context.settings.requestTimeoutMs);
    DBServer_Dispatch(*own, context);
  }
  own->Close(false);
  return hr;
}

// Hand-shakes run at once, each on a thread of its own with every read
// timed, a bounded number from each peer: peers that stall or say nothing
// hold only their own hand-shakes.
HRESULT DBServer_ListenThread(CServerProtocol& listener, ServerContext& context) {
  plat::net::Listener* replies = listener.reply().listener();
  plat::net::Listener* requests = listener.request().listener();
  if (replies == nullptr || requests == nullptr) return E_FAIL;
  replies->watch(&context.stop);
  PendingReplies pending(*replies, kPendingLifetimes * context.settings.handshakeTimeoutMs);
  std::thread replyThread;
  try {
    replyThread = std::thread([&] { acceptReplies(*replies, pending, context.stop); });
  } catch (const std::system_error&) {
    return E_FAIL;
  }
  plat::net::serveSessions(*requests, {kMaxPendingHandshakes, kMaxPendingPerPeer, 0},
                           [&](plat::net::Socket& request) { handshake(request, pending, context); }, context.stop);
  replyThread.join();
  // The stop signal ends every session's socket calls.
  context.sessions.joinAll();
  return S_OK;
}

HRESULT DBServer_Run(ServerContext& context) {
  CServerProtocol listener;
  listener.SetBindAddress(context.settings.listenAddress);
  if (listener.Listen(context.settings.requestPort, context.settings.replyPort) != S_OK) return E_FAIL;
  uint16_t request = 0, reply = 0;
  if (listener.GetPortNumbers(request, reply) != S_OK || !publishPorts(request, reply)) return E_FAIL;
  return DBServer_ListenThread(listener, context);
}

}  // namespace gatedb
