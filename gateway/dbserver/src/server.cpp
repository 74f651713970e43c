// The listener's hand-shake, the sessions and the command dispatcher.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "gatedb/commands.h"
#include "gatedb/server.h"
#include "handshake_gate.h"

namespace gatedb {

namespace {

using std::chrono::milliseconds;

// The pause falls after the first record sent and then after every second one, so a list of 100
// records sleeps 50 times and takes at least 1.5 seconds to send.
constexpr milliseconds kRecordPause{30};

// One session's dispatch state.
struct Session {
  // Both references belong to the caller of DBServer_Dispatch and must outlive the session. The
  // store is held by value, so a database left open is closed when the dispatch loop returns.
  CServerProtocol& pair;
  const ServerSettings& settings;
  CDBServerStore store;
  // Set by handleOpen once a non-empty path has arrived, whether or not the open then succeeds.
  bool openAttempted = false;
  bool end = false;  // the request could not be taken whole; the session ends

  // Reads inside a request: a peer that stalls past the time-out, closes,
  // or breaks the connection ends the session.
  bool read(void* data, unsigned n) {
    // DBServer_Dispatch lifts the time-out before each command word, so it has to be set again
    // here for the rest of the request.
    pair.request().SetTimeout(settings.requestTimeoutMs);
    if (pair.Read(data, n) == S_OK) return true;
    end = true;
    return false;
  }
  // Takes the bytes as they arrive, in the host's byte order, so T must be a plain type of fixed
  // size.
  template <typename T>
  bool readValue(T& v) {
    return read(&v, sizeof v);
  }
  HRESULT write(const void* data, unsigned n) {
    HRESULT hr = pair.reply().Write(data, n);
    // After a failed write the client may hold part of a reply and could not tell where the next
    // one starts, so the session ends here too.
    if (hr != S_OK) end = true;
    return hr;
  }
  HRESULT writeWord(int32_t word) { return write(&word, sizeof word); }
  // Answers with the failure word 2. This alone does not end the session: a header asked for with
  // no file open gets a 2, and the next command is then read as usual.
  HRESULT fail() {
    writeWord(2);
    return E_FAIL;
  }
};

// Owns an array the store hands out through an out-parameter and gives it back on every way out of
// the handler, early returns included. It stays null when the store handed out nothing.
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
    // The store is asked before anything is written, so a failure is the single word 2 and not a
    // success word with no header behind it.
    if (s.store.GetHeader(header) != S_OK) return s.fail();
    HRESULT hr = s.writeWord(kGetHeader);
    return hr == S_OK ? s.write(header, kHeaderSize) : hr;
  }
  if (code == kSetHeader) {
    // The header is taken off the connection before the store can refuse it, so after a refusal
    // the next bytes are again a command word.
    if (!s.read(header, kHeaderSize)) return E_FAIL;
    if (s.store.SetHeader(header) != S_OK) return s.fail();
    return s.writeWord(1);
  }
  return E_FAIL;
}

// A log is answered as the command code, its length in bytes and then the entries; an empty log
// ends after the length. Appending takes one entry of fixed size and answers 1.
HRESULT DBServer_HandleLog(Session& s, int32_t code) {
  if (code == kGetLog) {
    StoreBuffer log{s.store};
    int length = 0;
    if (s.store.GetLog(&log.data, length) != S_OK) return s.fail();
    HRESULT hr = s.writeWord(kGetLog);
    // GetLog refuses files above 0x7FFFFFFF bytes, so the length is not negative and the cast
    // loses nothing.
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
  // Read as a signed 16-bit value, a length of 0x8000 or more turns negative: 0x9000 becomes
  // -28672. The test below refuses it, as it does a length that is not whole records.
  int16_t length = static_cast<int16_t>(lengthOf(status));
  if (called != S_OK || length % static_cast<int16_t>(kRecordSize) != 0 || length < 0) return s.fail();
  HRESULT hr = s.writeWord(subop);
  if (hr == S_OK) hr = s.write(&status, sizeof status);
  // With any status other than 1, or with no match, the reply ends after the status word, so the
  // client must look at that word before it waits for records.
  if (hr == S_OK && length != 0 && statusOf(status) == 1 && records != nullptr) {
    for (int i = 0; hr == S_OK && i < length / static_cast<int>(kRecordSize); ++i)
      hr = s.write(records + size_t(i) * kRecordSize, kRecordSize);
  }
  return hr;
}

HRESULT DBServer_HandleRecords(Session& s, int32_t code) {
  // Multiplied in 64 bits, because a large maxRecords times the record size could pass 32 bits and
  // wrap round to a small limit.
  const uint64_t maxBytes = uint64_t{s.settings.maxRecords} * kRecordSize;
  switch (code) {
    case kGetRecordList: {
      StoreBuffer list{s.store};
      uint32_t status = 0, length = 0;
      if (s.store.GetRecordList(&list.data, status, length) != S_OK || length % kRecordSize != 0) return s.fail();
      // The length goes out as a full 32-bit word beside the status word, which has room for only
      // 16 bits of it. That lets a whole list be longer than a lookup's reply.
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
      // A length of 0 is valid: one byte is allocated, the loop reads nothing, and kSetRecordList
      // then leaves a database with a header and no records.
      std::unique_ptr<char[]> records(new char[length == 0 ? 1 : length]);
      // Read record by record, so the time-out is set anew for each one and a long list on a slow
      // connection is not held to a single limit. Nothing reaches the store until all records have
      // arrived.
      for (uint32_t at = 0; at < length; at += kRecordSize)
        if (!s.read(records.get() + at, kRecordSize)) return s.fail();
      // The 1 passed to SetRecord keeps the usage counts already stored, so a client that updates
      // a record does not overwrite its count.
      HRESULT hr = code == kSetRecordList ? s.store.SetRecordList(records.get(), length)
                   : code == kSetRecord   ? s.store.SetRecord(records.get(), length, 1)
                                          : s.store.AppendRecords(records.get(), length);
      return hr == S_OK ? s.writeWord(1) : s.fail();
    }
    case kLookup: {
      int32_t subop = 0;
      uint32_t n = 0;
      if (!s.readValue(subop) || !s.readValue(n)) return s.fail();
      // Here n counts bytes of keys, and the limit is one name for each record a database may
      // hold. The keys of a refused request are still unread and would be taken for commands, so
      // the session ends.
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
        // A mode word follows the keys of a lookup by name. A lookup by id has none, since
        // GetRecordById returns all matches.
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
      // A sub-operation that is neither of the two below leaves this value in place, and
      // replyLookup then answers with the failure word.
      HRESULT called = E_FAIL;
      int32_t mode = 0;
      if (subop == kByDomain) {
        // The field needs no terminator, because QueryDomain compares at most kDomainChars
        // characters.
        char domain[kDomainChars];
        if (!s.read(domain, sizeof domain) || !s.readValue(mode)) return s.fail();
        called = s.store.QueryDomain(domain, &found.data, status, mode);
      } else if (subop == kByCode) {
        // The key takes up a whole record's size on the connection, although QueryCode reads just
        // the country and area codes at their offsets in it.
        std::unique_ptr<char[]> key(new char[kRecordSize]);
        if (!s.read(key.get(), kRecordSize) || !s.readValue(mode)) return s.fail();
        called = s.store.QueryCode(key.get(), &found.data, status, mode);
      }
      return replyLookup(s, subop, called, status, found.data);
    }
    default: return E_FAIL;
  }
}

// Runs the single commands one after another, and each sends its own reply. A successful kSetAll
// therefore answers with two words 1, the first for the header and the second for the record list.
HRESULT DBServer_HandleCombined(Session& s, int32_t code) {
  if (code == kGetAll) {
    // The client gets the header, the records and the log in this order, each part led by its own
    // code word. A step that returns an error ends the sequence, and the later parts are not sent.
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
  // One byte longer than the field and zeroed, so the text ends inside the buffer even when the
  // client filled all kPathSize bytes.
  char path[kPathSize + 1] = {};
  if (!s.read(path, kPathSize)) return;
  // An empty path is answered with 0 and does not touch the store, so a database that is already
  // open stays open.
  if (path[0] == '\0') {
    s.writeWord(0);
    return;
  }
  s.openAttempted = true;
  // A refused path gets the same answer as an open that failed.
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

// Replies the command code, the number of names and then one field of kPathSize bytes for each
// name, so the client can work out the reply's full size from the count.
void handleList(Session& s) {
  const std::vector<std::string> names = listDataFiles(s.settings);
  const uint32_t count = static_cast<uint32_t>(names.size());
  if (s.writeWord(kListDatabases) != S_OK || s.write(&count, sizeof count) != S_OK) return;
  for (const std::string& name : names) {
    char field[kPathSize] = {};
    // A longer name is cut to kPathSize - 1 bytes, which leaves the last zero of the field as its
    // terminator.
    std::memcpy(field, name.data(), std::min(name.size(), kPathSize - 1));
    if (s.write(field, sizeof field) != S_OK) return;
  }
}

// An authenticated client's session on a thread of its own.
void startSession(plat::net::Socket request, plat::net::Socket reply, ServerContext& context) {
  auto pair = std::make_unique<CServerProtocol>();
  pair->SetStop(&context.stop);
  pair->Adopt(std::move(request), std::move(reply));
  // Replies keep this one time-out for the whole session, while the request side changes its own
  // between waiting for a command and reading inside one.
  pair->reply().SetTimeout(context.settings.requestTimeoutMs);
  // Counted before the thread exists, so the thread's own decrement cannot come first and the
  // count covers a session that is still starting.
  context.liveSessions.fetch_add(1);
  // A std::function must be copyable and so cannot hold a unique_ptr. The plain pointer carries
  // the ownership into the thread, where DBServer_SessionThread takes it up again.
  CServerProtocol* handed = pair.release();
  if (!context.sessions.start([handed, &context] {
        DBServer_SessionThread(handed, context);
        context.liveSessions.fetch_sub(1);
      })) {
    // No thread was started, so the connections still belong to this function, and the count is
    // taken back.
    delete handed;
    context.liveSessions.fetch_sub(1);
  }
}

}  // namespace

bool SessionThreads::start(std::function<void()> body) {
  std::lock_guard lock(mutex_);
  // Finished threads are joined and dropped at each start, so the list does not grow with every
  // session ever served. Joining them under the lock is brief, because done is set after the body
  // has returned.
  for (auto e = threads_.begin(); e != threads_.end();) {
    if (!e->done.load()) {
      ++e;
      continue;
    }
    e->thread.join();
    e = threads_.erase(e);
  }
  // Iterators of a std::list stay valid while other entries come and go, and also when joinAll
  // splices the list, so the thread can keep this one to mark itself done.
  auto entry = threads_.emplace(threads_.end());
  try {
    // The new thread may finish before this assignment does. The lock is still held, so no other
    // call can see done and join a thread object that is not yet filled in.
    entry->thread = std::thread([entry, body = std::move(body)] {
      body();
      entry->done.store(true);
    });
  } catch (const std::system_error&) {
    // The entry holds no thread, and joining it later would throw, so it must leave the list.
    threads_.erase(entry);
    return false;
  }
  return true;
}

// The entries are moved out under the lock and joined without it. A thread started after the move
// would not be waited for, so call this when no more sessions can start; the listener does so
// after the gate has returned.
void SessionThreads::joinAll() {
  std::list<Entry> all;
  {
    std::lock_guard lock(mutex_);
    all.splice(all.end(), threads_);
  }
  for (Entry& e : all) e.thread.join();
}

// Reads one command word at a time and passes it to a handler, which reads the rest of the request
// and sends the reply. The handlers' results are ignored: an operation that failed leaves the
// session running, and only the end flag stops it.
HRESULT DBServer_Dispatch(CServerProtocol& pair, const ServerContext& context) {
  Session s{pair, context.settings, {}};
  for (;;) {
    int32_t code = 0;
    // Between requests a session may stay idle for as long as its client
    // likes; inside one, reads are timed.  A stopping server ends its
    // sessions (their sockets watch the stop signal).
    if (context.stop.raised()) return S_OK;
    pair.request().SetTimeout(0);
    // A failed read at this point is the usual end of a session, whether the client closed or the
    // server is stopping, so it counts as success.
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
      // Closing sends no reply, so a client must not wait for one.
      case kCloseFile: s.store.Close(); break;
      case kListDatabases: handleList(s); break;
      default:
        // How many bytes follow an unknown command cannot be known, so the next command could not
        // be found and the session ends.
        if (s.openAttempted) s.store.Close();
        return E_FAIL;
    }
    if (s.end) return S_OK;
  }
}

// Takes ownership of the session object. The store lives inside DBServer_Dispatch, so the database
// file is already released when the connections are closed.
HRESULT DBServer_SessionThread(CServerProtocol* session, ServerContext& context) {
  std::unique_ptr<CServerProtocol> own(session);
  HRESULT hr = DBServer_Dispatch(*own, context);
  own->Close(false);
  return hr;
}

// Hand-shakes and challenges run on this thread; only an authenticated
// client gets a thread, for its session.  Every session joins on one pair
// of ports, taken here once.
HRESULT DBServer_ListenThread(CServerProtocol& listener, ServerContext& context) {
  // The gate works with plain pointers to these listeners, so this object has to stay alive until
  // runHandshakeGate returns.
  CServerProtocol sessionPorts;
  sessionPorts.SetBindAddress(context.settings.listenAddress);
  sessionPorts.SetStop(&context.stop);
  // Port 0 lets the system choose free ports; clients learn them in the hand-shake.
  if (sessionPorts.Listen(0, 0) != S_OK) return E_FAIL;
  GatePorts ports{listener.request().listener(), listener.reply().listener(), sessionPorts.request().listener(),
                  sessionPorts.reply().listener()};
  if (!ports.requests || !ports.replies || !ports.sessionRequests || !ports.sessionReplies || !context.stop.valid())
    return E_FAIL;
  // The sessions keep a reference to the context, so it must live until joinAll below has
  // returned.
  runHandshakeGate(ports, context, [&context](plat::net::Socket request, plat::net::Socket reply) {
    startSession(std::move(request), std::move(reply), context);
  });
  // The stop signal ends every session's socket calls.
  context.sessions.joinAll();
  return S_OK;
}

// Blocks until the stop signal has ended the gate and every session has been joined.
HRESULT DBServer_Run(ServerContext& context) {
  CServerProtocol listener;
  listener.SetBindAddress(context.settings.listenAddress);
  if (listener.Listen(context.settings.requestPort, context.settings.replyPort) != S_OK) return E_FAIL;
  uint16_t request = 0, reply = 0;
  // The ports are asked for after Listen, when the ones really in use are known, and published for
  // readPublishedPorts to find. If they cannot be published the server does not start.
  if (listener.GetPortNumbers(request, reply) != S_OK || !publishPorts(request, reply)) return E_FAIL;
  return DBServer_ListenThread(listener, context);
}

}  // namespace gatedb
