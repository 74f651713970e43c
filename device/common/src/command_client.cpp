// The command client: port operations handed to the port server.
#include <mfp/command_block.h>
#include <mfp/command_buffers.h>
#include <mfp/command_client.h>
#include <mfp/command_client_pause.h>
#include <mfp/protocol_log.h>
#include <mfp/settings.h>

#include <plat/bytes.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/process.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace mfp {

namespace {

constexpr int kClientFailed = -1;
constexpr uint32_t kServerStartLimitMs = 10000;  // the server's start to its message loop
constexpr uint32_t kServerGoneCheckMs = 50;      // how often a waiting client looks for the server
constexpr uint32_t kQuitWaitMs = 3000;
constexpr uint32_t kOldServerWaitMs = 5000;  // an ending server lets go of its mappings
constexpr int kPostTries = 5;
constexpr char kServerProgram[] = "Switchboard";

struct ClientState {
  std::mutex lock;
  SharedBuffer count;
  plat::process::Process server;  // only in the process that started it
  // This process has set the counter from -1 to 0 and not yet counted its
  // open or given the claim back.
  std::atomic<bool> startClaimed{false};
  // This process's opens: `opens` were counted with the server thread
  // `openedWith`; `deadOpens` were held by a server that has ended since.
  // A close or a command of a dead open must not reach that server's
  // successor, whose count and sessions are its own clients'.
  std::mutex openLock;
  uint32_t openedWith = 0;
  int opens = 0;
  int deadOpens = 0;
};
ClientState& clientState() {
  static ClientState s;
  return s;
}

// How the calling thread's last port operation ended, for ClientLastOutcome.
thread_local ClientOutcome lastOutcome = ClientOutcome::Served;
// What the port told of it, for ClientLastPortFault.
thread_local PortFault lastFault = kPortFaultNone;

std::atomic<void (*)(ClientPause)> pauseHook{nullptr};
void pause(ClientPause where) {
  if (void (*hook)(ClientPause) = pauseHook.load()) hook(where);
}

void clientLog(const MfpPortBlock* table, const std::string& text) {
  if (table != nullptr) WriteProtocolLog(table, 0, text.c_str(), 0);
}

void sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Sleeps 1 ms at a time until `done`; false when the server process has
// ended meanwhile (its id stands in the demand buffer).  A server clears
// its id as it ends, so a request posted in its last moments finds no id:
// nobody is left to serve it either.
bool waitForServer(uint8_t* demand, const std::function<bool()>& done) {
  const uint32_t serverPid = static_cast<uint32_t>(LoadWord(demand, kServerProcessId));
  auto last = std::chrono::steady_clock::now();
  while (!done()) {
    sleepMs(1);
    const auto now = std::chrono::steady_clock::now();
    if (now - last >= std::chrono::milliseconds(kServerGoneCheckMs)) {
      last = now;
      if (!ServerAlive(demand, serverPid)) return done();
    }
  }
  return true;
}

bool openCount(const MfpPortBlock* table, SharedBuffer& out) {
  if (!OpenSharedBuffer(kCountBufferName, out) || out.size() < kCountBufferSize) {
    clientLog(table, "▽[CreateCountBuffer] CreateFileMapping 失敗");
    return false;
  }
  clientLog(table, "▽[CreateCountBuffer] ThreadId:" + std::to_string(LoadWord(out.data(), kServerThreadId)) +
                       " PortCounter:" + std::to_string(LoadWord(out.data(), kPortCounter)));
  return true;
}

bool beginCmmd(const MfpPortBlock* table, uint32_t serverThread, uint32_t message) {
  DesktopAccess(table, true);
  bool ok = false;
  for (int i = 0; i < kPostTries && !ok; ++i) {
    const plat::ipc::Result r =
        plat::message::postThreadMessage(serverThread, message, plat::process::currentThreadId(),
                                         static_cast<int64_t>(plat::process::currentProcessId()));
    if (r == plat::ipc::Result::Ok) ok = true;
    else {
      clientLog(table, std::string("▽[MfpBeginCmmd] PostThreadMessage 失敗 ") + plat::ipc::describe(r));
      if (r == plat::ipc::Result::Gone || r == plat::ipc::Result::NotFound) break;  // no server any more
      sleepMs(10);
    }
  }
  DesktopAccess(table, false);
  return ok;
}

// Holder slots in the demand buffer: one per open of this process.
void claimHolder(uint8_t* demand) {
  const int32_t me = static_cast<int32_t>(plat::process::currentProcessId());
  for (size_t w = kHolderFirst; w <= kHolderLast; ++w) {
    int32_t expected = 0;
    if (SharedWord(demand, w).compare_exchange_strong(expected, me)) return;
  }
}
void releaseHolder(uint8_t* demand) {
  const int32_t me = static_cast<int32_t>(plat::process::currentProcessId());
  for (size_t w = kHolderFirst; w <= kHolderLast; ++w) {
    int32_t expected = me;
    if (SharedWord(demand, w).compare_exchange_strong(expected, 0)) return;
  }
}

// Counts one open down: 1 becomes -1 (nobody left, no server kept), n
// becomes n - 1.
void undoCount(uint8_t* count) {
  std::atomic_ref<int32_t> c = SharedWord(count, kPortCounter);
  int32_t v = c.load();
  while (v > 0 && !c.compare_exchange_weak(v, v == 1 ? -1 : v - 1)) {
  }
}

bool executeCmmdExe(const MfpPortBlock* table, uint32_t& threadId) {
  clientLog(table, "▽[ExecuteCmmdExe] 開始");
  const std::string folder = table->LogDirectory;
  plat::process::StartOptions options;
  options.currentFolder = folder;
  options.priority = plat::process::Priority::High;
  ClientState& s = clientState();
  plat::process::Process server;
  if (plat::process::Process::start(std::vector<std::string>{plat::path::join(folder, kServerProgram)}, options,
                                    server) != plat::ipc::Result::Ok) {
    clientLog(table, "▽[ExecuteCmmdExe] CreateProcess 失敗");
    return false;
  }
  if (server.waitForInputIdle(kServerStartLimitMs).code() != plat::ipc::WAIT_OBJECT_0) {
    clientLog(table, "▽[ExecuteCmmdExe] WaitForInputIdle 失敗");
    if (server.running()) server.terminate(1);
    return false;
  }
  threadId = server.threadId();
  s.server = std::move(server);
  clientLog(table, "▽[ExecuteCmmdExe] 終了（＝1）");
  return true;
}

// Waits (bounded) until no server's mappings are left over from an ending
// server, so that a new server can make its own.
void waitOldServerGone() {
  for (uint32_t waited = 0; waited < kOldServerWaitMs; waited += 5) {
    SharedBuffer demand;
    if (!OpenSharedBuffer(kDemandBufferName, demand)) return;
    const uint32_t pid = static_cast<uint32_t>(LoadWord(demand.data(), kServerProcessId));
    const bool gone = pid != 0 && !ServerAlive(demand.data(), pid);
    demand.reset();
    if (gone) return;
    sleepMs(5);
  }
}

// The server counted in has ended without its last close (killed): its
// opens died with it, and nobody serves a command posted to it.
bool countedServerGone() {
  SharedBuffer demand;
  if (!OpenSharedBuffer(kDemandBufferName, demand)) return true;
  const uint32_t pid = static_cast<uint32_t>(LoadWord(demand.data(), kServerProcessId));
  return !ServerAlive(demand.data(), pid);
}

// This process's opens counted with a server that is no longer the counted
// one (`serverThread`, the thread the count buffer names now, differs) or
// has ended (`serverGone`) died with it.  Called with the open lock held.
void retireDeadOpens(ClientState& s, uint32_t serverThread, bool serverGone) {
  if (s.opens > 0 && (s.openedWith != serverThread || serverGone)) {
    s.deadOpens += s.opens;
    s.opens = 0;
  }
}

// Whether this process holds only opens that died with an ended server (a
// process that never opened holds none); `serverGone` as for
// retireDeadOpens.  Called with the open lock held.
bool openDiedWithServer(ClientState& s, uint32_t serverThread, bool serverGone) {
  retireDeadOpens(s, serverThread, serverGone);
  return s.opens == 0 && s.deadOpens > 0;
}

// Counts an open of this process with the server thread `serverThread`.
void countOpen(uint32_t serverThread) {
  ClientState& s = clientState();
  std::lock_guard<std::mutex> guard(s.openLock);
  retireDeadOpens(s, serverThread, false);
  s.openedWith = serverThread;
  ++s.opens;
}

// A client the server refuses without serving it takes the reason the
// server keeps for it: why the server could not open the port.  A server
// gone meanwhile leaves no reason, rather than an earlier refusal's.
void takeRefusal() {
  lastOutcome = ClientOutcome::Refused;
  lastFault = kPortFaultNone;
  SharedBuffer demand;
  if (OpenSharedBuffer(kDemandBufferName, demand))
    lastFault = static_cast<PortFault>(LoadWord(demand.data(), kRefusedFault));
}

int portOpenBegin(MfpPortBlock* table, bool& ok) {
  ok = false;
  SharedBuffer count;
  if (!openCount(table, count)) return kClientFailed;
  uint8_t* c = count.data();
  std::atomic_ref<int32_t> counter = SharedWord(c, kPortCounter);
  // Opens are refused only while the server that refused them waits for the
  // port: one that has ended since (its last client closed, or it was
  // killed) took its refusal with it, and the next open starts a new one.
  if (LoadWord(c, kOpenRefused) == 1 && counter.load() > 0 && !countedServerGone()) {
    takeRefusal();
    return kClientFailed;
  }
  uint32_t serverThread = 0;
  bool start = false;
  for (;;) {
    int32_t v = counter.load();
    if (v == -1) {
      if (counter.compare_exchange_strong(v, 0)) {
        clientState().startClaimed = true;
        start = true;
        break;
      }
      continue;
    }
    if (v == 0) {  // another client starts the server
      sleepMs(1);
      continue;
    }
    if (countedServerGone()) {
      // The dead server's count is dropped and a new server started.  Its
      // thread id goes at once: a close of an open it held, coming while the
      // new server starts, must not take the 0 for a last close.
      if (counter.compare_exchange_strong(v, 0)) {
        StoreWord(c, kServerThreadId, 0);
        clientLog(table, "▽[MfpPortOpenBegin] Switchboard.Exeが終了していたので起動し直します");
        clientState().startClaimed = true;
        start = true;
        break;
      }
      continue;
    }
    pause(ClientPause::BeforeCountIn);
    if (counter.compare_exchange_strong(v, v + 1)) {
      // Counted: the port is open already.  The exchange checks only the
      // counter's value, which may have fallen to 0 and risen again with a
      // new server since it was read, so the server is read after it: while
      // this open holds a count, the id is the counted server's, or 0 if a
      // restart has begun (the open is then dead, as it should be).
      serverThread = static_cast<uint32_t>(LoadWord(c, kServerThreadId));
      // The server may have begun to refuse opens since the check above (an
      // open that waited at 0, or one that came while another's open was
      // refused): this open is not its client, and gives its count back.
      if (LoadWord(c, kOpenRefused) == 1 && !countedServerGone()) {
        undoCount(c);
        takeRefusal();
        return kClientFailed;
      }
      SharedBuffer demand;
      if (OpenSharedBuffer(kDemandBufferName, demand)) claimHolder(demand.data());
      countOpen(serverThread);
      ok = true;
      return 0;
    }
  }
  if (start) {
    StoreWord(c, kOpenRefused, 0);  // an ended server's refusal
    waitOldServerGone();
    if (!executeCmmdExe(table, serverThread)) {
      counter.store(-1);  // the claim is given back, so another may try
      clientState().startClaimed = false;
      return kClientFailed;
    }
    StoreWord(c, kServerThreadId, static_cast<int32_t>(serverThread));
  }
  counter.fetch_add(1);
  clientState().startClaimed = false;
  SharedBuffer resp, demand;
  if (!OpenSharedBuffer(kRespBufferName, resp) || !OpenSharedBuffer(kDemandBufferName, demand)) {
    undoCount(c);
    return kClientFailed;
  }
  claimHolder(demand.data());
  // Others are counted in from here and may post before this open; the
  // answer is this open's only once the server serves this thread.
  const int32_t me = static_cast<int32_t>(plat::process::currentThreadId());
  if (!beginCmmd(table, serverThread, UM_PORT_OPEN) ||
      !waitForServer(demand.data(), [&] { return LoadWord(demand.data(), kServedThreadId) == me; }) ||
      !waitForServer(demand.data(), [&] { return LoadWord(resp.data(), 0) >= 0; })) {
    releaseHolder(demand.data());
    undoCount(c);
    return kClientFailed;
  }
  const int result = LoadWord(resp.data(), 1);
  lastFault = static_cast<PortFault>(LoadWord(demand.data(), kPortFault));
  StoreWord(demand.data(), kServedThreadId, 0);
  if (result < 0) {
    releaseHolder(demand.data());
    undoCount(c);
  } else {
    countOpen(serverThread);
  }
  ok = true;
  return result;
}

// The last close was served: the server is told to quit and waited for.
// Two closes served one after the other may both find the 0 of the last;
// only the one that clears the ended server's id gives the counter back.
// The other's 0 may by then be another client's start under way, which a
// -1 would undo.
void endServerAfterLastClose(MfpPortBlock* table, uint8_t* c, uint32_t serverThread) {
  beginCmmd(table, serverThread, UM_QUIT);
  ClientState& s = clientState();
  if (s.server.valid()) {
    const plat::ipc::WaitResult w = s.server.wait(kQuitWaitMs);
    if (!w.signalled())
      clientLog(table, "▽[MfpPortCloseBegin] WaitForSingleObject 失敗 (=" + std::to_string(w.code()) + ")");
    s.server = plat::process::Process();
  } else {
    clientLog(table, "▽[MfpPortCloseBegin] WaitForSingleObject 失敗 (=6)");
  }
  clientLog(table, "▽[MfpPortCloseBegin] Switchboard.Exeの終了を確認しました。");
  int32_t ended = static_cast<int32_t>(serverThread);
  int32_t zero = 0;
  if (SharedWord(c, kServerThreadId).compare_exchange_strong(ended, 0))
    SharedWord(c, kPortCounter).compare_exchange_strong(zero, -1);
}

int portCloseBegin(MfpPortBlock* table, bool& ok) {
  ok = false;
  SharedBuffer count;
  if (!openCount(table, count)) return kClientFailed;
  uint8_t* c = count.data();
  int result = 0;
  {
    // A dead open is closed first, here only: the count is the new
    // server's clients' own, and a 0 on it is a start under way.
    ClientState& s = clientState();
    const uint32_t serverThread = static_cast<uint32_t>(LoadWord(c, kServerThreadId));
    std::lock_guard<std::mutex> guard(s.openLock);
    retireDeadOpens(s, serverThread, s.opens > 0 && countedServerGone());
    if (s.deadOpens > 0) {
      --s.deadOpens;
      clientLog(table, "▽[MfpPortCloseBegin] 終了したSwitchboard.Exeのオープンです");
      return kClientFailed;
    }
    if (s.opens > 0) --s.opens;
  }
  // Only a close the server served may end it: a close that finds the
  // counter at 0 (another client's start under way) or -1 reached nobody,
  // and a quit from it would undo that start.
  if (LoadWord(c, kPortCounter) > 0) {
    SharedBuffer resp, demand;
    if (!OpenSharedBuffer(kRespBufferName, resp) || !OpenSharedBuffer(kDemandBufferName, demand)) return kClientFailed;
    const uint32_t serverThread = static_cast<uint32_t>(LoadWord(c, kServerThreadId));
    const int32_t me = static_cast<int32_t>(plat::process::currentThreadId());
    releaseHolder(demand.data());
    if (!beginCmmd(table, serverThread, UM_PORT_CLOSE) ||
        !waitForServer(demand.data(), [&] { return LoadWord(demand.data(), kServedThreadId) == me; })) {
      return kClientFailed;
    }
    clientLog(table, "▽[MfpPortCloseBegin] ループ前のレスバイト数 " + std::to_string(LoadWord(resp.data(), 0)));
    if (!waitForServer(demand.data(), [&] { return LoadWord(resp.data(), 0) >= 0; })) return kClientFailed;
    clientLog(table, "▽[MfpPortCloseBegin] ループ後のレスバイト数 " + std::to_string(LoadWord(resp.data(), 0)));
    result = LoadWord(resp.data(), 1);
    StoreWord(demand.data(), kServedThreadId, 0);
    pause(ClientPause::BeforeLastCloseCheck);
    if (SharedWord(c, kPortCounter).load() == 0) endServerAfterLastClose(table, c, serverThread);
  }
  ok = true;
  return result;
}

// A command (UM_SEND), a raw read or a raw write: post, wait until served,
// hand the bytes and the length over, wait for the answer.
int rawBegin(MfpPortBlock* table, uint32_t message, uint32_t length, const uint8_t* in, uint8_t* out,
             uint32_t outCapacity, uint32_t* outLength, bool& ok) {
  ok = false;
  SharedBuffer count, send, resp, demand;
  if (!openCount(table, count)) return kClientFailed;
  const int32_t counter = LoadWord(count.data(), kPortCounter);
  const uint32_t serverThread = static_cast<uint32_t>(LoadWord(count.data(), kServerThreadId));
  const bool refused = LoadWord(count.data(), kOpenRefused) == 1;
  count.reset();
  if (refused) takeRefusal();
  if (counter < 1 || refused) return kClientFailed;
  {
    // The new server knows nothing of an open its predecessor held: a
    // session started there would outlive this process.
    ClientState& s = clientState();
    std::lock_guard<std::mutex> guard(s.openLock);
    if (openDiedWithServer(s, serverThread, false)) {
      clientLog(table, "▽ 終了したSwitchboard.Exeのオープンです");
      return kClientFailed;
    }
  }
  if (!OpenSharedBuffer(kSendBufferName, send) || !OpenSharedBuffer(kRespBufferName, resp) ||
      !OpenSharedBuffer(kDemandBufferName, demand))
    return kClientFailed;
  uint8_t* d = demand.data();
  // A command with its header room and checksum, or a write, must fit the
  // send buffer; a read, the response buffer.
  const uint64_t copy = message == UM_SEND ? kFrameHeaderSize + uint64_t{length} : message == UM_WRITE ? length : 0;
  const uint64_t need = message == UM_SEND ? copy + 1 : message == UM_WRITE ? copy : 0;
  if (need > send.size() - kSendDataOffset || (message == UM_READ && length > resp.size() - kRespDataOffset)) {
    clientLog(table, "▽ 要求が共有バッファを超えました");
    lastOutcome = ClientOutcome::Served;  // refused here: the server is not to blame
    return kClientFailed;
  }
  if (message == UM_SEND && LoadWord(d, kPortBusy) == 1 && length >= 2) {
    // Busy short cut: a scan or channel open while another job's command
    // is at the port is answered here.
    const uint16_t code = plat::bytes::le16(in + 4);
    if (code == DirectScan || code == DirectChOpen) {
      uint16_t error = kSessionAlreadyOpen;
      for (size_t k = 0; k < 12; ++k)
        if (LoadWord(d, kJobOwnerFirst + k) != 0) {
          error = static_cast<uint16_t>(kJobKindBusyBase + k);
          break;
        }
      BuildBusyAnswer(in, error, out);
      if (outLength) *outLength = kBusyAnswerSize;
      clientLog(table, "FaxSteps折り返し");
      ok = true;
      return 0;
    }
  }
  const int32_t myPid = static_cast<int32_t>(plat::process::currentProcessId());
  // Another process's session start holds commands back while the word
  // names it; one that ended without clearing it holds nothing.
  if (!waitForServer(d, [&] {
        const int32_t init = LoadWord(d, kInitProcessId);
        return init == 0 || init == myPid || !ProcessAlive(static_cast<uint32_t>(init));
      }))
    return kClientFailed;
  if (!beginCmmd(table, serverThread, message)) return kClientFailed;
  const int32_t me = static_cast<int32_t>(plat::process::currentThreadId());
  if (!waitForServer(d, [&] { return LoadWord(d, kServedThreadId) == me; })) return kClientFailed;
  if (copy > 0) std::memcpy(send.data() + kSendDataOffset, in, copy);
  StoreWord(send.data(), 0, static_cast<int32_t>(length));
  if (!waitForServer(d, [&] { return LoadWord(resp.data(), 0) >= 0; })) return kClientFailed;
  const int32_t got = LoadWord(resp.data(), 0);
  const int result = LoadWord(resp.data(), 1);
  lastFault = static_cast<PortFault>(LoadWord(d, kPortFault));
  bool fits = true;
  if (out != nullptr) {
    if (static_cast<uint32_t>(got) > outCapacity || static_cast<size_t>(got) > resp.size() - kRespDataOffset) {
      clientLog(table, "▽ 応答が受信バッファを超えました");
      fits = false;
    } else {
      std::memcpy(out, resp.data() + kRespDataOffset, static_cast<size_t>(got));
    }
  }
  if (outLength != nullptr) *outLength = fits ? static_cast<uint32_t>(got) : 0;
  if (message == UM_READ) StoreWord(resp.data(), 0, -1);
  StoreWord(d, kServedThreadId, 0);
  if (!fits) {
    lastOutcome = ClientOutcome::Served;
    return kClientFailed;
  }
  ok = true;
  return result;
}

int logged(MfpPortBlock* table, const char* name, int result, bool ok) {
  if (ok) lastOutcome = ClientOutcome::Served;
  if (!ok) result = kClientFailed;
  clientLog(table, std::string("▽[") + name + "] (=" + std::to_string(result) + ")");
  return result;
}

}  // namespace

bool ProcessAlive(uint32_t processId) {
  if (processId == 0) return false;
  if (::kill(static_cast<pid_t>(processId), 0) != 0 && errno != EPERM) return false;
  // A child of ours that ended but was not reaped yet is a zombie.
  char state = 0;
  const std::string stat = "/proc/" + std::to_string(processId) + "/stat";
  if (FILE* f = std::fopen(stat.c_str(), "re")) {
    int pid = 0;
    char name[256];
    if (std::fscanf(f, "%d (%255[^)]) %c", &pid, name, &state) != 3) state = 0;
    std::fclose(f);
  }
  return state != 'Z' && state != 'X';
}

bool ServerAlive(uint8_t* demand, uint32_t serverPid) {
  if (serverPid == 0 || static_cast<uint32_t>(LoadWord(demand, kServerProcessId)) != serverPid) return false;
  if (!ProcessAlive(serverPid)) return false;
  // The id alone may name another program by now: the server's lock tells.
  plat::ipc::Mutex running;
  const plat::ipc::Result opened = plat::ipc::Mutex::open(kServerRunningName, running);
  if (opened == plat::ipc::Result::NotFound) return false;
  if (opened != plat::ipc::Result::Ok) return true;  // no answer: the process is there
  if (!plat::ipc::wait(running, 0).signalled()) return true;  // held: the server runs
  running.release();  // free, or left by an ended server: nobody serves
  return false;
}

bool OpenSharedBuffer(const char* name, SharedBuffer& out) {
  out.reset();
  if (plat::ipc::FileMapping::open(name, out.mapping) != plat::ipc::Result::Ok) return false;
  if (out.mapping.map(out.view) != plat::ipc::Result::Ok) {
    out.reset();
    return false;
  }
  return true;
}

bool AttachCommandClient() {
  ClientState& s = clientState();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.count.valid()) return true;
  for (int i = 0; i < 100; ++i) {
    bool created = false;
    if (plat::ipc::FileMapping::create(kCountBufferName, kCountBufferSize, s.count.mapping, &created) ==
            plat::ipc::Result::Ok &&
        s.count.mapping.map(s.count.view) == plat::ipc::Result::Ok) {
      if (created) {
        StoreWord(s.count.data(), kServerThreadId, 0);
        StoreWord(s.count.data(), kOpenRefused, 0);
        StoreWord(s.count.data(), kPortCounter, -1);
      }
      return true;
    }
    s.count.reset();
    sleepMs(50);
  }
  return false;
}

void DetachCommandClient() {
  ClientState& s = clientState();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.count.valid()) return;
  int32_t zero = 0;
  if (s.startClaimed.exchange(false)) SharedWord(s.count.data(), kPortCounter).compare_exchange_strong(zero, -1);
  s.count.reset();
}

int ClientPortOpen(MfpPortBlock* table) {
  lastOutcome = ClientOutcome::NoServer;
  lastFault = kPortFaultNone;
  clientLog(table, "▽[MfpPortOpenBegin] 開始");
  bool ok = false;
  const int r = portOpenBegin(table, ok);
  return logged(table, "MfpPortOpen", r, ok);
}

int ClientPortClose(MfpPortBlock* table) {
  lastOutcome = ClientOutcome::NoServer;
  lastFault = kPortFaultNone;
  clientLog(table, "▽[MfpPortCloseBegin] 開始");
  bool ok = false;
  const int r = portCloseBegin(table, ok);
  return logged(table, "MfpPortClose", r, ok);
}

int ClientSend(MfpPortBlock* table, uint32_t dataLength, uint8_t* frame, uint32_t* responseLength, uint8_t* response) {
  lastOutcome = ClientOutcome::NoServer;
  lastFault = kPortFaultNone;
  clientLog(table, "▽[SwitchboardSendBegin] 開始");
  bool ok = false;
  const int r = rawBegin(table, UM_SEND, dataLength, frame, response, table ? table->Sbuffsize : 0, responseLength, ok);
  if (!ok && table != nullptr) table->ErrorCode = 0xFFFF;
  return logged(table, "SwitchboardSend", r, ok);
}

int ClientRead(MfpPortBlock* table, uint8_t* buffer, uint32_t wanted, uint32_t* got) {
  lastOutcome = ClientOutcome::NoServer;
  lastFault = kPortFaultNone;
  clientLog(table, "▽[SwitchboardReadBegin] 開始");
  bool ok = false;
  const int r = rawBegin(table, UM_READ, wanted, nullptr, buffer, wanted, got, ok);
  return logged(table, "SwitchboardRead", r, ok);
}

int ClientWrite(MfpPortBlock* table, const uint8_t* data, uint32_t count, uint32_t* written) {
  lastOutcome = ClientOutcome::NoServer;
  lastFault = kPortFaultNone;
  clientLog(table, "▽[SwitchboardWriteBegin] 開始");
  bool ok = false;
  const int r = rawBegin(table, UM_WRITE, count, data, nullptr, 0, written, ok);
  return logged(table, "SwitchboardWrite", r, ok);
}

bool OpenDiedWithServer() {
  SharedBuffer count;
  if (!OpenSharedBuffer(kCountBufferName, count) || count.size() < kCountBufferSize) return false;
  const uint32_t serverThread = static_cast<uint32_t>(LoadWord(count.data(), kServerThreadId));
  ClientState& s = clientState();
  std::lock_guard<std::mutex> guard(s.openLock);
  return openDiedWithServer(s, serverThread, s.opens > 0 && countedServerGone());
}

void SetClientPauseHook(void (*hook)(ClientPause)) { pauseHook = hook; }

ClientOutcome ClientLastOutcome() { return lastOutcome; }

PortFault ClientLastPortFault() { return lastFault; }

LinkFailure OpenFailureOf(PortFault fault) {
  switch (fault) {
    case kPortHeldElsewhere: return kLinkPortInUse;
    case kPortDenied: return kLinkPortDenied;
    default: return kLinkNoDevice;
  }
}

bool MakeOpenSecurityAttributes(const MfpPortBlock*) { return true; }
bool DesktopAccess(const MfpPortBlock*, bool) { return true; }

}  // namespace mfp
