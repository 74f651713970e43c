// Switchboard: the port server.  The one process that owns the device port:
// clients post thread messages, hand their commands over the shared buffers
// and take the answers from there.  Serves one request at a time, in the
// order of its message queue; shares the device between client processes
// with the session counter, the capability cache and the job matrix; wakes
// the device from power save and waits for a lost USB device in reconnect
// mode.
#include "job_matrix.h"

#include <mfp/command_block.h>
#include <mfp/command_buffers.h>
#include <mfp/command_client.h>
#include <mfp/protocol_log.h>
#include <mfp/settings.h>
#include <mfp/system_table.h>
#include <portlink/portlink.h>

#include <plat/bytes.h>
#include <plat/message.h>
#include <plat/port.h>
#include <plat/process.h>
#include <plat/profile.h>
#include <plat/program_options.h>
#include <plat/text.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace msg = plat::message;
using switchboard::JobOwners;

constexpr uint32_t kPorterWake = 1281;      // the device woke from power save
constexpr uint32_t kPorterReinit = 1287;    // the device is back: re-initialise
constexpr uint32_t kPorterStopPoll = 1288;  // the device is lost: stop polling
constexpr uint32_t kReconnectMs = 1000;
constexpr uint32_t kWakeRetryMs = 1500;
constexpr uint32_t kClientCheckMs = 50;        // how often a wait looks for the client
constexpr uint32_t kHolderCheckMs = 1000;      // how often ended holders are looked for
constexpr uint32_t kRunningLockWaitMs = 5000;  // a client's look at the running lock ends
constexpr int kNotConnected = 1024;

// The end of the session (SIGTERM, SIGINT): the request being served is
// finished, and the server then ends as at UM_QUIT, at the latest after the
// next holder check wakes its loop.
volatile std::sig_atomic_t endAsked = 0;
void onEndSignal(int) { endAsked = 1; }

struct ServerSettings {
  uint32_t longCommandTimer = 20;
  uint32_t powerSaveEndSession = 1;
  uint32_t maxBufferKilobytes = 32781;
  uint32_t cfpStartFlag = 0;
  char schedulerCaption[64] = {};
};

struct Server {
  std::unique_ptr<mfp::MfpPortBlock> port = std::make_unique<mfp::MfpPortBlock>();
  ServerSettings settings;
  uint64_t bufferSize = 0;  // S
  mfp::SharedBuffer send, resp, demand;
  // Kept for the server's life, so that the counter outlives clients that
  // end without closing.
  mfp::SharedBuffer count;
  switchboard::JobMatrix matrix;
  std::vector<uint8_t> localCache, extCache;  // whole frames; empty = nothing cached
  int sessions = 0;
  // The sessions each client process counts, so that those of a client that
  // ended without its EndSession go with it.
  std::map<int32_t, int> sessionsOf;
  // The device's session is open, but the clients that counted it have all
  // ended without their EndSession: the next OpenLink shares it (answered
  // 128, no new session and no clean-up of a transmission still running),
  // and that client's EndSession ends it.
  bool orphaned = false;
  bool commError = false;
  uint32_t reconnectTimer = 0;
  uint32_t holderTimer = 0;
  // Porter was told to stop polling (1288) and not yet to start again
  // (1287): a server that ends so owes it the 1287, or its polls stay off.
  bool porterStopped = false;
  bool quit = false;

  JobOwners owners() const { return JobOwners{demand.data()}; }
  uint8_t* d() const { return demand.data(); }
  void log(const std::string& text) const {
    mfp::WriteProtocolLogTries(port.get(), 0, text.c_str(), 0, mfp::kServerLogOpenTries);
  }
  void setCommandLength(int32_t v) const { mfp::StoreWord(send.data(), 0, v); }
  int32_t commandLength() const { return mfp::LoadWord(send.data(), 0); }
  // The port's own word on the operation goes first: the client reads it
  // once the answer is there.
  void answer(int32_t result, int32_t length, mfp::PortFault fault = mfp::kPortFaultNone) const {
    mfp::StoreWord(demand.data(), mfp::kPortFault, fault);
    mfp::StoreWord(resp.data(), 1, result);
    mfp::StoreWord(resp.data(), 0, length);
  }
  uint8_t* sendData() const { return send.data() + mfp::kSendDataOffset; }
  uint8_t* respData() const { return resp.data() + mfp::kRespDataOffset; }
};

// GetServerSettings: the port block from the shared reader, the server's
// own values, the program folder on the search path.
bool getServerSettings(Server& s) {
  mfp::InitPortBlockDefaults(*s.port);
  const std::string cfg = mfp::PtlCtrlPath();
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(cfg);
  if (!mfp::ReadPortSettings(*s.port, keys.subkey.c_str(), cfg.c_str())) return false;
  if (s.port->PortKind == mfp::kPortUnknown) return false;
  auto dword = [&](const char* name, uint32_t def) { return mfp::SettingDword(keys.subkey, name, def, cfg); };
  s.settings.longCommandTimer = dword("Long Command Timer", 20);
  s.settings.powerSaveEndSession = dword("PowerSave EndSession", 1);
  s.settings.maxBufferKilobytes = dword("CFP MaxBufferSize", 32781);
  uint32_t outputTimer = 0;
  if (!mfp::ReadRegDword(mfp::HKEY_LOCAL_MACHINE, keys.mfpSubkey, "Output Timer", &outputTimer, 0)) return false;
  s.port->OutputTimer = static_cast<uint16_t>(outputTimer);
  if (!mfp::ReadRegDword(mfp::HKEY_LOCAL_MACHINE, keys.mfpSubkey, "CFP Start Flag", &s.settings.cfpStartFlag, 0))
    return false;
  plat::profile::getString("DisplayItem", "SchedulerCaption", "", s.settings.schedulerCaption,
                           sizeof s.settings.schedulerCaption, cfg);
  s.port->Sbuffsize = mfp::kInitialSbuffsize;
  const char* oldPath = std::getenv("PATH");
  const std::string path = std::string(oldPath ? oldPath : "") + ":" + s.port->LogDirectory + "/";
  ::setenv("PATH", path.c_str(), 1);
  s.bufferSize = mfp::SharedBufferSize(s.settings.maxBufferKilobytes);
  return s.bufferSize >= 64;
}

// Porter's window, looked up each time a notice is due.
msg::HWND porterWindow(const Server& s) { return msg::findWindow("cPorter", s.settings.schedulerCaption); }
void tellPorter(const Server& s, uint32_t command) {
  if (msg::HWND w = porterWindow(s)) msg::postMessage(w, msg::WM_COMMAND, command, 0);
}

bool createBuffer(const char* name, uint64_t size, mfp::SharedBuffer& out) {
  if (plat::ipc::FileMapping::createNew(name, size, out.mapping) != plat::ipc::Result::Ok) return false;
  return out.mapping.map(out.view) == plat::ipc::Result::Ok;
}

void countSession(Server& s, int32_t pid) {
  ++s.sessions;
  ++s.sessionsOf[pid];
  s.orphaned = false;
}

// One session fewer (an EndSession, a failed OpenLink), the client's own
// first; false when none was counted.
bool uncountSession(Server& s, int32_t pid) {
  if (s.sessions == 0) return false;
  --s.sessions;
  if (auto it = s.sessionsOf.find(pid); it != s.sessionsOf.end() && --it->second <= 0) s.sessionsOf.erase(it);
  return true;
}

void forgetSessions(Server& s) {
  s.sessions = 0;
  s.sessionsOf.clear();
  s.orphaned = false;
}

// A client that ended lets go of everything it held, its sessions too.
void forgetClient(Server& s, int32_t pid) {
  if (auto it = s.sessionsOf.find(pid); it != s.sessionsOf.end()) {
    const int n = std::min(it->second, s.sessions);
    s.sessionsOf.erase(it);
    s.sessions -= n;
    if (n > 0 && s.sessions == 0) s.orphaned = true;
    s.log("★[WinMain] 終了したクライアントのセッション " + std::to_string(pid) + " (=" + std::to_string(s.sessions) +
          ")");
  }
  switchboard::MfpMatrixRelease(s.matrix, pid, s.owners());
  if (mfp::LoadWord(s.d(), mfp::kInitProcessId) == pid) mfp::StoreWord(s.d(), mfp::kInitProcessId, 0);
}

// Sleeps 1 ms at a time until `done`; false when the client ended first.
bool waitClient(Server& s, int32_t clientPid, const std::function<bool()>& done) {
  auto last = std::chrono::steady_clock::now();
  while (!done()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto now = std::chrono::steady_clock::now();
    if (now - last >= std::chrono::milliseconds(kClientCheckMs)) {
      last = now;
      if (!mfp::ProcessAlive(static_cast<uint32_t>(clientPid))) {
        if (done()) return true;
        s.log("★[WinMain] クライアント終了 " + std::to_string(clientPid));
        mfp::StoreWord(s.d(), mfp::kServedThreadId, 0);
        forgetClient(s, clientPid);
        return false;
      }
    }
  }
  return true;
}

void waitServedCleared(Server& s, int32_t pid) {
  waitClient(s, pid, [&] { return mfp::LoadWord(s.d(), mfp::kServedThreadId) == 0; });
}

void startReconnectTimer(Server& s) { s.reconnectTimer = msg::setTimer(0, 0, kReconnectMs); }

// Why the last open of the port failed: a port that another program holds,
// or one the user has no right to open, is told apart from one that is not
// there, so that the user is told to close that program or how to get the
// right.
mfp::PortFault openFault() {
  switch (MfpPortOpenError()) {
    case plat::port::ERROR_SHARING_VIOLATION: return mfp::kPortHeldElsewhere;
    case plat::port::ERROR_ACCESS_DENIED: return mfp::kPortDenied;
    default: return mfp::kPortFaultNone;
  }
}

void reopen(Server& s) {
  // The lost port is let go first, so that the driver opens it afresh.
  MfpPortClose(nullptr, s.port.get());
  if (MfpPortOpen(nullptr, s.port.get()) != 0) {
    s.log("★[WinMain] USB 未接続");
    mfp::StoreWord(s.d(), mfp::kRefusedFault, openFault());
    startReconnectTimer(s);
    return;
  }
  s.log("★[WinMain] USB 接続復旧");
  s.commError = true;
  mfp::SharedBuffer count;
  if (mfp::OpenSharedBuffer(mfp::kCountBufferName, count)) mfp::StoreWord(count.data(), mfp::kOpenRefused, 0);
  mfp::StoreWord(s.d(), mfp::kRefusedFault, mfp::kPortFaultNone);
  tellPorter(s, kPorterReinit);
  s.porterStopped = false;
}

void refuseOpens(bool refused) {
  mfp::SharedBuffer count;
  if (mfp::OpenSharedBuffer(mfp::kCountBufferName, count)) mfp::StoreWord(count.data(), mfp::kOpenRefused, refused);
}

void onPortOpen(Server& s, uint32_t clientThread, int32_t pid) {
  s.log("★[WinMain] UM_PORT_OPEN 受信");
  mfp::StoreWord(s.d(), mfp::kServedThreadId, static_cast<int32_t>(clientThread));
  mfp::SharedBuffer count;
  int result = -1;
  mfp::PortFault fault = mfp::kPortFaultNone;
  if (mfp::OpenSharedBuffer(mfp::kCountBufferName, count)) {
    result = mfp::LoadWord(count.data(), mfp::kPortCounter) == 1 ? MfpPortOpen(nullptr, s.port.get()) : 0;
    if (result != 0) fault = openFault();
  }
  if (result != 0) {
    result = -1;
    s.log("★[WinMain] UM_PORT_OPEN内 失敗");
    if (s.settings.cfpStartFlag == 2 && porterWindow(s) != 0) {
      // Clients refused until the port opens are told why it failed.
      mfp::StoreWord(s.d(), mfp::kRefusedFault, fault);
      refuseOpens(true);
      tellPorter(s, kPorterStopPoll);
      s.porterStopped = true;
      result = kNotConnected;
      startReconnectTimer(s);
    }
  }
  s.answer(result, 0, fault);
  waitServedCleared(s, pid);
  if (result != 0 && result != kNotConnected) s.quit = true;
}

void onPortClose(Server& s, uint32_t clientThread, int32_t pid) {
  s.log("★[WinMain] UM_PORT_CLOSE 受信");
  mfp::StoreWord(s.d(), mfp::kServedThreadId, static_cast<int32_t>(clientThread));
  mfp::SharedBuffer count;
  int result = -1;
  int32_t counter = -1;
  if (mfp::OpenSharedBuffer(mfp::kCountBufferName, count)) {
    std::atomic_ref<int32_t> c = mfp::SharedWord(count.data(), mfp::kPortCounter);
    // The last open's count is taken before the port closes, so that an open
    // coming meanwhile waits for the next server instead of counting itself
    // in on a port about to close; a close that fails gives the count back
    // (no client counts in while the counter is 0).
    if (int32_t one = 1; c.compare_exchange_strong(one, 0)) {
      result = MfpPortClose(nullptr, s.port.get());
      if (result != 0) {
        s.log("★[WinMain] MfpPortClose 失敗");
        c.store(1);
      } else {
        s.log("★[WinMain] MfpPortClose 成功");
      }
    } else {
      result = 0;
      int32_t v = c.load();
      while (v > 0 && !c.compare_exchange_weak(v, v - 1)) {
      }
    }
    counter = c.load();
  }
  s.answer(result, 0);
  count.reset();
  switchboard::MfpMatrixRelease(s.matrix, pid, s.owners());
  s.log("★[WinMain] JobOwner " + switchboard::OwnersText(s.owners()));
  s.log("★[WinMain] Close処理終了(=" + std::to_string(counter) + ")");
  waitServedCleared(s, pid);
}

void onSend(Server& s, uint32_t clientThread, int32_t pid) {
  s.log("★[WinMain] UM_SEND 受信");
  mfp::StoreWord(s.d(), mfp::kServedThreadId, static_cast<int32_t>(clientThread));
  if (!waitClient(s, pid, [&] { return s.commandLength() >= 0; })) return;
  s.log("★[WinMain] 送信データセット完了");
  const uint32_t length = static_cast<uint32_t>(s.commandLength());
  uint8_t* frame = s.sendData();  // 4 bytes of header room, then the block
  // A command that does not fit the send buffer, with its header and
  // checksum, is refused.
  if (uint64_t{length} + mfp::kFrameOverhead > s.send.size() - mfp::kSendDataOffset || length < 8) {
    s.log("★[WinMain] コマンド長 異常");
    s.answer(-1, 0);
    waitServedCleared(s, pid);
    return;
  }
  const uint16_t code = plat::bytes::le16(frame + 4);
  enum class How { Device, Busy, Cache } how = How::Device;
  bool retry = false;
  int busyCode = 0;
  uint8_t* d = s.d();
  const std::vector<uint8_t>* cache = nullptr;
  if (code == mfp::OpenLink) {
    if ((s.sessions > 0 || s.orphaned) && !s.commError) {
      // The session is open already: this client shares it, and counts, so
      // that the device's session ends with the last EndSession only.
      how = How::Busy;
      countSession(s, pid);
    } else if (mfp::LoadWord(d, mfp::kPowerSave) != 1 && mfp::LoadWord(d, mfp::kWakeUpRequest) != 1) {
      if (s.commError) s.log("★[WinMain] 通信エラー発生後？");
      countSession(s, pid);
    } else {
      if (plat::bytes::le16(frame + 6) == 0) countSession(s, pid);
      else std::memset(frame + 6, 0, 2);
      if (mfp::LoadWord(d, mfp::kPowerSave) == 1) tellPorter(s, kPorterWake);
      mfp::StoreWord(d, mfp::kPowerSave, 0);
      mfp::StoreWord(d, mfp::kWakeUpRequest, 1);
      s.log("○●パワーセーブモード復旧●○");
      retry = true;
    }
  } else if (code == mfp::EndSession) {
    if (!uncountSession(s, pid) || s.sessions > 0) how = How::Busy;
    if (how == How::Device && (mfp::LoadWord(d, mfp::kPowerSave) == 1 || mfp::LoadWord(d, mfp::kWakeUpRequest) == 1)) {
      if (s.settings.powerSaveEndSession == 0) how = How::Busy;
      else retry = true;
    }
  } else if (code == mfp::LocalCapabilitiesRequest && !s.localCache.empty()) {
    s.log("★[WinMain] Local Capabilities 既に発行済み");
    how = How::Cache;
    cache = &s.localCache;
  } else if (code == mfp::ExtendedCapabilitiesRequest && !s.extCache.empty()) {
    s.log("★[WinMain] Extend Capabilities 既に発行済み");
    how = How::Cache;
    cache = &s.extCache;
  } else if (code != mfp::LocalCapabilitiesRequest && code != mfp::ExtendedCapabilitiesRequest) {
    uint32_t channelType = 0;
    uint16_t kindWord = 0;
    if (code == mfp::DirectChOpen && length >= 14) {
      std::memcpy(&channelType, frame + 12, 4);
      kindWord = plat::bytes::le16(frame + 16);
    }
    busyCode = switchboard::MfpMatrixCheck(s.matrix, code, channelType, kindWord, pid, s.owners());
    if (busyCode > 0) {
      s.log("★[WinMain] ○コマンドビジー○");
      how = How::Busy;
    } else {
      s.log("★[WinMain] ◎コマンドＯＫ◎");
    }
    s.log("★[WinMain] JobOwner " + switchboard::OwnersText(s.owners()));
  }

  int result = 0;
  uint32_t responseLength = 0;
  if (how == How::Device) {
    // The receive capacity never passes the response buffer.
    s.port->Sbuffsize =
        static_cast<uint32_t>(std::min<uint64_t>(s.port->Sbuffsize, s.resp.size() - mfp::kRespDataOffset));
    const auto first = std::chrono::steady_clock::now();
    for (;;) {
      bool anyJob = false;
      for (int k = 0; k < switchboard::kJobKinds; ++k) anyJob |= s.owners().get(k) != 0;
      mfp::StoreWord(d, mfp::kPortBusy, anyJob ? 1 : 0);
      result = SwitchboardSend(nullptr, s.port.get(), length, frame, &responseLength, s.respData());
      mfp::StoreWord(d, mfp::kPortBusy, 0);
      if (result == kLinkTimeout) {
        if (!retry) {
          s.commError = true;
          s.log("★[WinMain] 通信エラー発生");
        } else if (std::chrono::steady_clock::now() - first <= std::chrono::seconds(s.settings.longCommandTimer)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(kWakeRetryMs));
          continue;
        }
      }
      break;
    }
    if (result == 0) {
      const uint8_t* r = s.respData();
      if (code == mfp::OpenLink) {
        s.localCache.clear();
        s.extCache.clear();
      } else if (code == mfp::LocalCapabilitiesRequest) {
        s.localCache.assign(r, r + responseLength);
        s.port->lpsLocBuf = s.localCache.data();
        s.log("★[WinMain] Local Capabilities データ保持");
        if (responseLength >= 52) {
          // A device that reports less than the first capacity (0 KB) keeps
          // it: a smaller one could not take the device's next answer.
          const uint64_t device =
              std::max<uint64_t>(uint64_t{plat::bytes::le16(r + 50)} * 1024u + 13u, mfp::kInitialSbuffsize);
          const uint64_t cap = std::min<uint64_t>(s.bufferSize, s.resp.size() - mfp::kRespDataOffset);
          if (device > cap) s.log("★[WinMain] min(LocalCapabilities BufferSize, CFP MaxBufferSize");
          s.port->Sbuffsize = static_cast<uint32_t>(std::min(device, cap));
          s.log("★[WinMain] 受信容量 " + std::to_string(s.port->Sbuffsize));
        }
        if (switchboard::WriteLocalCapaTable(*s.port, s.localCache.size()) != 0)
          s.log("★[WinMain] Local Capabilities File Write Error");
      } else if (code == mfp::ExtendedCapabilitiesRequest) {
        s.extCache.assign(r, r + responseLength);
        s.port->lpsExtBuf = s.extCache.data();
        s.log("★[WinMain] Extend Capabilities データ保持");
        if (switchboard::WriteExtCapaTable(*s.port, s.extCache.size()) != 0)
          s.log("★[WinMain] Extend Capabilities File Write Error");
      }
      mfp::StoreWord(d, mfp::kWakeUpRequest, 0);
      s.commError = false;
    } else {
      if (code == mfp::OpenLink) uncountSession(s, pid);
      if (code != mfp::DirectChTransfer) {
        switchboard::MfpMatrixRelease(s.matrix, pid, s.owners());
        s.log("★[WinMain] JobOwner " + switchboard::OwnersText(s.owners()));
      }
    }
  } else if (how == How::Busy) {
    const uint16_t error = static_cast<uint16_t>(mfp::kSessionAlreadyOpen + busyCode);
    mfp::BuildBusyAnswer(frame, error, s.respData());
    responseLength = mfp::kBusyAnswerSize;
  } else {
    std::memcpy(s.respData(), cache->data(), cache->size());
    responseLength = static_cast<uint32_t>(cache->size());
  }
  if (result == 0) {
    s.answer(0, static_cast<int32_t>(responseLength));
    s.log("★[WinMain] SwitchboardSend 成功");
    s.log("★[WinMain] レスバイト数 " + std::to_string(responseLength));
  } else {
    s.answer(result, 0, result == kLinkTimeout && MfpPortHeard() == 0 ? mfp::kPortNeverAnswered : mfp::kPortFaultNone);
    s.log("★[WinMain] SwitchboardSend 失敗");
  }
  s.log("★[WinMain] SwitchboardSend処理終了確認");
  waitServedCleared(s, pid);
  s.log("★[WinMain] SwitchboardSend処理終了");
}

void onRaw(Server& s, uint32_t message, uint32_t clientThread, int32_t pid) {
  const bool read = message == mfp::UM_READ;
  s.log(read ? "★[WinMain] UM_READ 受信" : "★[WinMain] UM_WRITE 受信");
  mfp::StoreWord(s.d(), mfp::kServedThreadId, static_cast<int32_t>(clientThread));
  if (!waitClient(s, pid, [&] { return s.commandLength() >= 0; })) return;
  const uint32_t n = static_cast<uint32_t>(s.commandLength());
  int result;
  uint32_t done = 0;
  if (read) {
    s.log("★[WinMain] 要求ｻｲｽﾞ " + std::to_string(n));
    result =
        n > s.resp.size() - mfp::kRespDataOffset ? -1 : SwitchboardRead(nullptr, s.port.get(), s.respData(), n, &done);
  } else {
    result = n > s.send.size() - mfp::kSendDataOffset
                 ? -1
                 : SwitchboardWrite(nullptr, s.port.get(), s.sendData(), n, nullptr);
    if (result >= 0) done = static_cast<uint32_t>(result);
  }
  if (result < 0) {
    s.answer(result, 0);
    s.log(read ? "★SwitchboardRead 失敗" : "★[WinMain] SwitchboardWrite 失敗");
  } else {
    s.answer(0, static_cast<int32_t>(done));
    if (read) s.log("★SwitchboardRead 成功");
  }
  waitServedCleared(s, pid);
}

// Holders that ended without closing: their count goes, and with the last
// one the port and the server.
void reapHolders(Server& s) {
  for (size_t w = mfp::kHolderFirst; w <= mfp::kHolderLast; ++w) {
    int32_t pid = mfp::LoadWord(s.d(), w);
    if (pid == 0 || mfp::ProcessAlive(static_cast<uint32_t>(pid))) continue;
    if (!mfp::SharedWord(s.d(), w).compare_exchange_strong(pid, 0)) continue;
    s.log("★[WinMain] 終了したクライアントの解放 " + std::to_string(pid));
    forgetClient(s, pid);
    if (!s.count.valid()) continue;
    std::atomic_ref<int32_t> c = mfp::SharedWord(s.count.data(), mfp::kPortCounter);
    int32_t v = c.load();
    while (v > 0 && !c.compare_exchange_weak(v, v - 1)) {
    }
    if (v == 1) {  // that was the last one: nobody is left to ask us to end
      MfpPortClose(nullptr, s.port.get());
      mfp::StoreWord(s.count.data(), mfp::kServerThreadId, 0);
      c.store(-1);
      s.quit = true;
    }
  }
}

void dispatch(Server& s, const msg::Msg& m) {
  s.log("★[WinMain] メッセージ " + std::to_string(m.message));
  if (m.message >= mfp::UM_PORT_OPEN && m.message <= mfp::UM_QUIT) {
    // Only requests whose ids are those of their poster are served.
    if (m.senderProcessId != static_cast<uint32_t>(m.lParam) || m.senderThreadId != static_cast<uint32_t>(m.wParam)) {
      s.log("★[WinMain] 送信元不一致 " + std::to_string(m.senderProcessId));
      return;
    }
  }
  s.setCommandLength(-1);
  mfp::StoreWord(s.resp.data(), 0, -1);
  const uint32_t thread = static_cast<uint32_t>(m.wParam);
  const int32_t pid = static_cast<int32_t>(m.lParam);
  switch (m.message) {
    case mfp::UM_PORT_OPEN: onPortOpen(s, thread, pid); break;
    case mfp::UM_SEND: onSend(s, thread, pid); break;
    case mfp::UM_PORT_CLOSE: onPortClose(s, thread, pid); break;
    case mfp::UM_READ:
    case mfp::UM_WRITE: onRaw(s, m.message, thread, pid); break;
    case mfp::UM_CANCEL: s.log("★[WinMain] UM_CANCEL 受信"); break;
    case mfp::UM_QUIT:
      s.log("★[WinMain] UM_QUIT 受信");
      s.quit = true;
      break;
    case msg::WM_TIMER:
      if (m.senderProcessId == 0 && m.wParam == s.holderTimer) {
        reapHolders(s);
      } else if (m.senderProcessId == 0 && m.wParam != 0) {
        msg::killTimer(0, static_cast<uint32_t>(m.wParam));
        if (m.wParam == s.reconnectTimer) s.reconnectTimer = 0;
        reopen(s);
      } else if (m.wParam == 0 && m.senderProcessId == plat::process::currentProcessId()) {
        // The USB driver's callback: the device was lost.
        if (s.settings.cfpStartFlag == 2 && porterWindow(s) != 0) {
          tellPorter(s, kPorterStopPoll);
          s.porterStopped = true;
          forgetSessions(s);
          refuseOpens(true);
          std::this_thread::sleep_for(std::chrono::milliseconds(kReconnectMs));
          reopen(s);
        }
      }
      break;
    default:
      if (m.hwnd != 0) msg::dispatchMessage(m);
      break;
  }
}

int run() {
  Server s;
  msg::ensureQueue();
  if (!getServerSettings(s)) {
    s.log("★ レジストリ不備");
    return 0;
  }
  s.log("★ Switchboard 起動");
  mfp::DesktopAccess(s.port.get(), true);
  bool ok = createBuffer(mfp::kSendBufferName, s.bufferSize, s.send) &&
            createBuffer(mfp::kRespBufferName, s.bufferSize, s.resp) &&
            createBuffer(mfp::kDemandBufferName, mfp::kDemandBufferSize, s.demand);
  // Held while the buffers are ours; an earlier server lets go of it before
  // its buffers, so that it is free once they could be made afresh.
  plat::ipc::Mutex running;
  ok = ok && plat::ipc::Mutex::create(mfp::kServerRunningName, false, running) == plat::ipc::Result::Ok &&
       plat::ipc::wait(running, kRunningLockWaitMs).signalled();
  if (ok) {
    mfp::OpenSharedBuffer(mfp::kCountBufferName, s.count);
    s.setCommandLength(-1);
    mfp::StoreWord(s.resp.data(), 0, -1);
    mfp::StoreWord(s.d(), mfp::kServerProcessId, static_cast<int32_t>(plat::process::currentProcessId()));
    if (switchboard::MfpMatrixSet(s.matrix, s.owners()) != 0) s.log("★[WinMain] MfpMatrixSet 失敗");
    s.log("★[WinMain] Matrix Table 展開");
    for (int i = 0; i < switchboard::kJobKinds; ++i) {
      std::string row;
      for (int j = 0; j < switchboard::kJobKinds; ++j) row += s.matrix.allowed[i][j] ? '1' : '0';
      s.log(std::string("★[WinMain] ") + switchboard::JobKindSetting(i) + " " + row);
    }
  } else {
    s.log("★[WinMain] 初期処理 失敗");
  }
  if (ok) {
    s.holderTimer = msg::setTimer(0, 0, kHolderCheckMs);
    struct sigaction end {};
    end.sa_handler = onEndSignal;
    end.sa_flags = SA_RESTART;
    sigemptyset(&end.sa_mask);
    ::sigaction(SIGTERM, &end, nullptr);
    ::sigaction(SIGINT, &end, nullptr);
    msg::Msg m;
    while (!s.quit && !endAsked && msg::getMessage(m)) dispatch(s, m);
  }
  mfp::DesktopAccess(s.port.get(), false);
  // Ending while opens are refused (the last client closed, or ended,
  // before the port came back): the refusal goes with this server, and
  // Porter starts polling again; its re-initialisation starts a new server,
  // which waits for the device itself.  Not at the session's end, when
  // Porter ends too.
  const bool restartPorter = s.porterStopped && !endAsked;
  if (restartPorter) {
    refuseOpens(false);
    if (s.demand.valid()) mfp::StoreWord(s.d(), mfp::kRefusedFault, mfp::kPortFaultNone);
  }
  if (ok) running.release();
  if (s.demand.valid()) mfp::StoreWord(s.d(), mfp::kServerProcessId, 0);
  s.demand.reset();
  s.count.reset();
  s.send.reset();
  s.resp.reset();
  s.port->lpsLocBuf = s.port->lpsExtBuf = nullptr;
  s.log("★Switchboard 終了 (=0)");
  if (restartPorter) tellPorter(s, kPorterReinit);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "Switchboard",
                         .about = "The port server: the one process that owns the device port.",
                         .needsSuiteRoot = true});
  if (NvLibraryAttach() == 0) return 0;
  return run();
}
