// The fax byte stream: writes go to the device over a direct channel of
// type 2, the device's replies wait in one response buffer until they are
// read, and a timer thread closes the channel when the stream is idle.
#include "stream.h"

#include <mfp/settings.h>

#include <plat/message.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace faxbridge {

namespace msg = plat::message;

namespace {

// Carries a caller's byte stream over a device channel that is opened on demand and closed when
// idle. write sends data in blocks and gathers the replies in response_, dataAvailable reports or
// fetches waiting bytes, and read hands them out. When nothing is left to read, these post
// UM_TIMER_ON to the timer thread, whose timer then closes the channel. channel_ guards the
// channel between the caller and that thread, and noChannel_ tells the next call to get a new one.
// open must succeed before the other calls do anything.
constexpr const char* kTimerLine = "▼[TimerThread] ";

// Lets dataAvailable tell a busy device, which is reported as success with no data, from a real
// failure.
bool busyStatus(int32_t status) { return faxproto::IsBusyStatus(status) || status == faxproto::RMCDS_FXLINEBUSY; }

}  // namespace

bool BindProto(const plat::Library& library, ProtoEntries& e) {
  bool ok = true;
  // A missing entry clears `ok` but the binding goes on. The type to look up is taken from the
  // variable itself, so a variable and its name must match.
  const auto bind = [&](auto& fn, const char* name) {
    fn = library.function<std::remove_reference_t<decltype(fn)>>(name);
    if (fn == nullptr) ok = false;
  };
  // Every entry the stream may need is bound, also those it does not call.
  faxproto::MfpCtlGetDevCapFn devCap = nullptr;
  faxproto::MfpCtlReqCancelJobFn cancel = nullptr;
  faxproto::MfpCtlFaxRcvReqFn rcvReq = nullptr;
  faxproto::MfpCtlPowerSaveFn powerSave = nullptr;
  faxproto::MfpCtlReadPortDataFn readPort = nullptr;
  faxproto::MfpCtlStartScannerReqFn scanner = nullptr;
  bind(e.start, "MfpCtlStart");
  bind(e.end, "MfpCtlEnd");
  bind(devCap, "MfpCtlGetDevCap");
  bind(e.dcOpen, "MfpCtlDCOpen");
  bind(e.dcTransfer, "MfpCtlDCTransfer");
  bind(e.dcClose, "MfpCtlDCClose");
  bind(cancel, "MfpCtlReqCancelJob");
  bind(e.devStatus, "MfpCtlGetDevStatus");
  bind(rcvReq, "MfpCtlFaxRcvReq");
  bind(powerSave, "MfpCtlPowerSave");
  bind(readPort, "MfpCtlReadPortData");
  bind(scanner, "MfpCtlStartScannerReq");
  bind(e.recvData, "MfpCtlRecvData");
  bind(e.log, "MfpCtlLog");
  return ok;
}

Stream::~Stream() {
  // An open stream is not closed when the library goes; the thread must not
  // outlive the object it works on, though.
  if (timerThreadId_ != 0) {
    plat::ipc::Event done;
    // Either the event or the thread's own end finishes the wait, which is bounded here, unlike
    // the one in close().
    if (plat::ipc::Event::create("", plat::ipc::Event::Reset::Manual, false, done) == plat::ipc::Result::Ok &&
        post(UM_TIMER_STOP, reinterpret_cast<uint64_t>(&done)))
      plat::ipc::waitAny({&done, &timer_}, 2000);
  }
}

void Stream::log(int32_t code, const std::string& text) {
  if (proto_.log != nullptr) proto_.log(code, text.c_str(), 0);
}

void Stream::dump(const uint8_t* data, uint32_t length) {
  if (proto_.log != nullptr && length > 0) proto_.log(static_cast<int32_t>(length), data, static_cast<int32_t>(length));
}

// Tries four times with 100 ms between, so a failing post can hold the caller for about 300 ms.
// Callers release channel_ first.
bool Stream::post(uint32_t message, uint64_t wParam) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (msg::postThreadMessage(timerThreadId_, message, wParam, 0) == plat::ipc::Result::Ok) return true;
  }
  return false;
}

// Does nothing when a thread is already known. Otherwise it returns true only once the new thread
// can receive messages.
bool Stream::startTimerThread() {
  if (timerThreadId_ != 0) return true;
  plat::ipc::Event started;
  if (plat::ipc::Event::create("", plat::ipc::Event::Reset::Manual, false, started) != plat::ipc::Result::Ok)
    return false;
  plat::ipc::Event* signal = &started;
  if (plat::process::Thread::start(
          [this, signal] {
            // The queue must exist before the event is set, or a message posted right after the
            // start could fail.
            msg::ensureQueue();
            if (signal->set() != plat::ipc::Result::Ok) return 1u;
            return timerMain();
          },
          timer_) != plat::ipc::Result::Ok)
    return false;
  // The thread ends at once when it cannot set the event: do not wait then.
  plat::ipc::waitAny({&started, &timer_});
  // The wait above also ends when the thread does; this zero wait tells which of the two happened.
  if (!plat::ipc::wait(started, 0).signalled()) return false;
  timerThreadId_ = timer_.id();
  return true;
}

// Only forgets the thread and does not stop it, so UM_TIMER_STOP is posted beforehand. The id 0
// lets startTimerThread start a new one.
void Stream::forgetTimerThread() {
  timerThreadId_ = 0;
  timer_ = plat::process::Thread();
}

int Stream::open() {
  log(0, "[FaxOpen] 開始");
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(mfp::PtlCtrlPath());
  uint32_t seconds = 5;
  if (keys.mfpSubkey.empty() ||
      !mfp::ReadRegDword(mfp::HKEY_LOCAL_MACHINE, keys.mfpSubkey, "DCClose Wait Timer", &seconds, 5)) {
    log(0, "[FaxOpen] 終了 (=戻り値)");
    return 0;
  }
  // Only the low 16 bits count: a setting of 65541 gives 5 seconds, thus 5000 ms. Even 65535
  // seconds fit into the 32-bit milliseconds.
  idleSeconds_ = static_cast<uint16_t>(seconds & 0xFFFF);
  intervalMs_ = uint32_t{idleSeconds_} * 1000;
  if (!startTimerThread()) {
    log(0, "[FaxOpen] [Create] 失敗");
    log(0, "[FaxOpen] 終了 (=戻り値)");
    return 0;
  }
  // Undoes the thread start when the protocol does not start. The 0 means that no event is waiting
  // to be set.
  const auto stopThread = [this] {
    if (!post(UM_TIMER_STOP, 0)) log(0, "[FaxOpen] [Post] 失敗");
    forgetTimerThread();
  };
  if (proto_.start() != 0) {
    log(0, "[FaxOpen] プロトコル制御部_起動_失敗");
    stopThread();
    log(0, "[FaxOpen] 終了 (=戻り値)");
    return 0;
  }
  log(0, "[FaxOpen] プロトコル制御部_起動_成功");
  response_.assign(kResponseSize, 0);
  // Marks the stream as open; close, read, write and dataAvailable fail without it.
  haveResponse_ = true;
  buffered_ = 0;
  // No channel is opened yet; the first write or an offer found by dataAvailable brings one.
  noChannel_ = true;
  blockSize_ = 0;
  log(1, "[FaxOpen] 終了 (=戻り値)");
  return 1;
}

int Stream::close() {
  log(0, "[FaxClose] 開始");
  if (!haveResponse_) {
    log(0, "[FaxClose] レスポンス用メモリ確保の失敗");
    log(0, "[FaxClose] 終了 (=戻り値)");
    return 0;
  }
  plat::ipc::Event done;
  if (plat::ipc::Event::create("", plat::ipc::Event::Reset::Manual, false, done) != plat::ipc::Result::Ok) {
    log(0, "[FaxClose] CreateEvent 失敗");
    log(0, "[FaxClose] 終了 (=戻り値)");
    return 0;
  }
  // The event's address travels in the message. Waiting lets the thread finish its channel close
  // before the session ends below, and keeps the local event alive until it is set.
  if (post(UM_TIMER_STOP, reinterpret_cast<uint64_t>(&done)))
    plat::ipc::waitAny({&done, &timer_});  // the thread's end also ends the wait
  else
    log(0, "[FaxClose] [Post] 失敗");
  forgetTimerThread();
  response_.clear();
  response_.shrink_to_fit();
  haveResponse_ = false;
  buffered_ = 0;
  blockSize_ = 0;
  job_ = 0;
  idleSeconds_ = 0;
  noChannel_ = false;
  readFlag_ = true;
  dc2_ = false;
  transferAllowed_ = false;
  // A failed session end is only logged; the stream counts as closed either way.
  if (proto_.end() != 0)
    log(0, "[FaxClose] プロトコル制御部_終了_失敗");
  else
    log(0, "[FaxClose] プロトコル制御部_終了_成功");
  log(1, "[FaxClose] 終了 (=戻り値)");
  return 1;
}

int Stream::read(uint8_t* buffer, uint32_t size, uint32_t* count) {
  log(0, "[FaxRead] 開始");
  if (!haveResponse_ || count == nullptr || (buffer == nullptr && size > 0)) {
    log(0, "[FaxRead] レスポンス用メモリ確保されていません");
    log(0, "[FaxRead] 終了 (=戻り値)");
    return 0;
  }
  readFlag_ = true;
  *count = 0;
  int result = 1;
  // With 10 bytes waiting, a read of 4 moves the other 6 to the front and leaves the timer alone.
  // A read of 6 then takes the branch below, as equal sizes count as emptying the buffer.
  if (size < buffered_) {
    std::memcpy(buffer, response_.data(), size);
    std::memmove(response_.data(), response_.data() + size, buffered_ - size);
    buffered_ -= size;
    *count = size;
    dump(buffer, size);
  } else {
    if (buffered_ > 0) std::memcpy(buffer, response_.data(), buffered_);
    *count = buffered_;
    dump(buffer, buffered_);
    buffered_ = 0;
    // Nothing is left to read, so the idle time starts now.
    if (!post(UM_TIMER_ON, job_.load())) {
      log(0, "[FaxRead] [Post] 失敗");
      result = 0;
    }
  }
  log(result, "[FaxRead] 終了 (=戻り値)");
  return result;
}

// Adds a reply behind the waiting bytes. On false the buffer and its count are unchanged.
bool Stream::appendReply(const uint8_t* reply, uint32_t length) {
  // Summed in 64 bits, as two 32-bit counts could wrap and pass the size check.
  const uint64_t need = uint64_t{buffered_} + length;
  if (need > response_.size()) {
    if (need > kMostResponseBytes) return false;
    // At least doubles, to keep regrowth rare: a buffer of 4096 that needs 4200 becomes 8192.
    response_.resize(std::max<size_t>(static_cast<size_t>(need), response_.size() * 2));
  }
  std::memcpy(response_.data() + buffered_, reply, length);
  buffered_ += length;
  return true;
}

// The flag tells callDirectChannelClose that a transfer is running. Both callers hold channel_
// here.
int Stream::transfer(faxproto::MfpDcTransfer& record) {
  transferBusy_ = true;
  const int r = proto_.dcTransfer(job_.load(), &record);
  transferBusy_ = false;
  return r;
}

int Stream::write(const uint8_t* data, int32_t length, uint32_t* count) {
  log(0, "[FaxWrite] 開始");
  const auto end = [this](int r) {
    log(r, "[FaxWrite] 終了 (=戻り値)");
    return r;
  };
  if (!haveResponse_ || count == nullptr) {
    log(0, "[FaxWrite] レスポンス用メモリ確保されていません");
    return end(0);
  }
  if (length < 0 || (data == nullptr && length > 0)) {
    log(0, "[FaxWrite] 要求バイト数(nNumberOfBytes)が不正です");
    return end(0);
  }
  readFlag_ = false;
  const uint32_t total = static_cast<uint32_t>(length);
  const std::vector<uint8_t> copy(data, data + total);
  *count = 0;
  dump(copy.data(), total);
  // Held over all blocks, so the timer thread cannot close the channel between two of them.
  std::unique_lock<std::mutex> hold(channel_);
  // A failed open leaves noChannel_ set, so the next write tries again.
  if (noChannel_) {
    uint16_t job = 0;
    uint32_t size = 0;
    const int32_t r = proto_.dcOpen(&job, 2, &size);
    if (r != 0) {
      log(r, "[FaxWrite] DCOpen 失敗 (=戻り値)");
      return end(0);
    }
    job_ = job;
    blockSize_ = size;
    noChannel_ = false;
  }
  const uint32_t capacity = std::max(blockSize_, kResponseSize);
  std::vector<uint8_t> reply(capacity);
  // The replies of this write go behind the waiting bytes; they count only
  // when the write went whole.
  const uint32_t waiting = buffered_;
  const auto dropReplies = [this, waiting] { buffered_ = waiting; };
  uint32_t taken = 0;
  uint32_t emptyTakes = 0;
  bool whole = true;
  // The body runs at least once, so a write of no bytes still makes one transfer and can bring
  // back a reply.
  do {
    faxproto::MfpDcTransfer t;
    t.data = copy.data() + taken;
    // With blocks of 4096, a write of 10000 goes as 4096, 4096 and 1808 when each is taken whole.
    t.length = total > blockSize_ ? std::min(blockSize_, total - taken) : total;
    t.reply = reply.data();
    t.capacity = blockSize_ > 0 ? blockSize_ : capacity;
    dump(t.data, t.length);
    const int r = transfer(t);
    if (r != 0) {
      log(r, "[FaxWrite] DCTransfer 失敗 (=戻り値)");
      dropReplies();
      return end(0);
    }
    if (t.replyLength > 0) {
      dump(reply.data(), t.replyLength);
      if (!appendReply(reply.data(), t.replyLength)) {
        log(0, "[FaxWrite] レスポンス保存メモリ拡張の失敗");
        dropReplies();
        return end(0);
      }
    }
    // The device may take less than offered, and the next block starts behind what it took: 4000
    // of 4096 taken means going on at byte 4000. The minimum keeps a larger count from moving past
    // the data.
    taken += std::min(t.taken, t.length);
    // A write that fits one block gets one transfer; if it is taken only in part, the write fails.
    if (total <= blockSize_ || blockSize_ == 0) {
      whole = taken == total;
      break;
    }
    // Counts transfers in a row that took nothing and starts over at any progress, so a device
    // that has stalled cannot keep the loop going for ever.
    emptyTakes = t.taken == 0 ? emptyTakes + 1 : 0;
    if (emptyTakes >= kMostEmptyTakes) {
      whole = false;
      break;
    }
  } while (taken < total);
  if (!whole) {
    log(0, "[FaxWrite] 要求バイト数 != 総書き込みバイト数");
    dropReplies();
    hold.unlock();
    // A failed write disarms the idle timer, so a close armed earlier does not follow.
    if (!post(UM_TIMER_OFF, 0)) log(0, "[FaxWrite] [Post] 失敗");
    return end(0);
  }
  log(0, "[FaxWrite] 要求バイト数 == 総書き込みバイト数");
  *count = total;
  // With a reply waiting the idle time does not start here; the read that empties the buffer
  // starts it.
  const bool noReply = buffered_ == waiting;
  // Released before posting, as post can sleep and the timer thread needs the lock to close the
  // channel.
  hold.unlock();
  if (noReply && !post(UM_TIMER_ON, job_.load())) {
    log(0, "[FaxWrite] [Post] 失敗");
    return end(0);
  }
  // A write of this single byte sets both flags. The next write of anything else clears them,
  // while transferAllowed_ set in another way stays.
  if (total == 1 && copy[0] == 0x12) {
    dc2_ = true;
    transferAllowed_ = true;
  } else {
    if (dc2_) transferAllowed_ = false;
    dc2_ = false;
  }
  if (total > 0) {
    // Tracks whether an AT line is complete, also over several writes: "ATD1" clears the flag and
    // "23\r" sets it again. The order matters, since "AT\r" meets both tests and must end as
    // complete.
    if (copy[0] == 'A' || copy[0] == 'a') lineEnd_ = false;
    if (copy[total - 1] <= 0x20 || (total >= 2 && copy[total - 2] <= 0x20)) lineEnd_ = true;
  }
  return end(1);
}

// Without a channel it asks for one the device offers; with one it reports the waiting bytes, or
// polls the device when there are none.
int Stream::dataAvailable(uint32_t* count) {
  log(lineEnd_ ? 1 : 0, "[FaxDataAvailable] 開始");
  const auto end = [this](int r) {
    log(r, "[FaxDataAvailable] 終了 (=戻り値)");
    return r;
  };
  if (!haveResponse_ || count == nullptr) {
    log(0, "[FaxDataAvailable] レスポンス用メモリ確保されていません");
    return end(0);
  }
  std::unique_lock<std::mutex> hold(channel_);
  if (noChannel_) {
    *count = 0;
    const uint32_t size = blockSize_ != 0 ? blockSize_ : kResponseSize;
    std::vector<uint8_t> block(size);
    uint16_t job = 0;
    uint32_t blockSize = 0;
    uint32_t got = 0;
    if (proto_.recvData(&job, &blockSize, size, &got, block.data()) != 0) {
      log(0, "[FaxDataAvailable] [MfpCtlRecvData] 失敗");
      const int32_t status = proto_.devStatus();
      // A busy device gives success with a count of 0, so the caller can simply ask again.
      return end(busyStatus(status) ? 1 : 0);
    }
    // Without data no channel is taken over, and the next call asks again.
    if (got > 0) {
      got = std::min(got, size);
      if (got > response_.size()) response_.resize(got);
      std::memcpy(response_.data(), block.data(), got);
      buffered_ = got;
      blockSize_ = blockSize;
      job_ = job;
      noChannel_ = false;
      transferAllowed_ = true;
    }
    *count = buffered_;
    return end(1);
  }
  // The count is 0 here even when earlier bytes are waiting, until the command line is complete.
  if (!lineEnd_) {
    *count = 0;
    log(0, "[FaxDataAvailable]  (ATコマンド送信途中のためDCTransferを送信しない)");
    return end(1);
  }
  if (buffered_ > 0) {
    *count = buffered_;
    return end(1);
  }
  // The poll writes straight into the response buffer, which is possible as nothing is waiting in
  // it at this point.
  if (response_.size() < blockSize_) response_.resize(blockSize_);
  faxproto::MfpDcTransfer poll;
  poll.reply = response_.data();
  poll.capacity = blockSize_;
  // A failed poll is reported as success with no data, not as an error.
  if (transfer(poll) != 0) {
    log(0, "[FaxDataAvailable] DCTransfer失敗 (=戻り値)");
    *count = 0;
    return end(1);
  }
  buffered_ = std::min(poll.replyLength, blockSize_);
  hold.unlock();
  // A timer that already runs is left alone. Each UM_TIMER_ON restarts the interval, so a caller
  // polling every second would otherwise keep a 5 second timer from ever running out.
  if (buffered_ == 0 && !timerRunning_ && !post(UM_TIMER_ON, job_.load())) {
    log(0, "[FaxDataAvailable] Post関数の失敗");
    return end(0);
  }
  *count = buffered_;
  return end(1);
}

// ---- the timer thread

void Stream::killThreadTimer(uint32_t& timerId) {
  if (timerId != 0) {
    msg::killTimer(0, timerId);
    log(0, std::string(kTimerLine) + "[KillThreadTimer] KillTimer");
  }
  timerId = 0;
}

void Stream::setThreadTimer(uint32_t& timerId, uint32_t milliseconds) {
  // At most one timer exists at a time, and setting it again starts the full interval anew.
  killThreadTimer(timerId);
  timerId = msg::setTimer(0, 0, milliseconds);
  timerRunning_ = timerId != 0;
  log(static_cast<int32_t>(milliseconds), std::string(kTimerLine) + "[SetThreadTimer] SetTimer");
}

// Runs on the timer thread, which must not block on the lock because it has messages to serve; it
// gives kCloseBusy instead.
int Stream::callDirectChannelClose(uint16_t job) {
  // A running transfer holds the channel: come back later.
  std::unique_lock<std::mutex> hold(channel_, std::try_to_lock);
  if (!hold.owns_lock() || transferBusy_) return kCloseBusy;
  // Set before the close and kept even if that fails, so the next write opens a new channel rather
  // than using this one.
  noChannel_ = true;
  const int32_t r = proto_.dcClose(job);
  log(r, std::string(kTimerLine) + "[CallDirectChannelClose] MfpCtlDCClose (=戻り値)");
  return r == 0 ? 1 : 0;
}

// Owns the timer and the job number to close, which arrives with UM_TIMER_ON. The other methods
// reach this state only by messages.
uint32_t Stream::timerMain() {
  uint32_t timerId = 0;
  uint16_t job = job_.load();
  msg::Msg m;
  while (msg::getMessage(m)) {
    if (m.hwnd != 0) {
      msg::dispatchMessage(m);
      continue;
    }
    switch (m.message) {
      case UM_TIMER_ON:
        log(0, std::string(kTimerLine) + "[TimerThreadMain] UM_TIMER_ON 受信");
        // The channel may have been closed between the post and its arrival; a timer would then
        // have nothing to close.
        if (noChannel_) {
          log(0, std::string(kTimerLine) + "[TimerThreadMain] DCOpen中でない為SetTimerしない");
          break;
        }
        job = static_cast<uint16_t>(m.wParam);
        setThreadTimer(timerId, intervalMs_);
        break;
      case UM_TIMER_OFF:
        log(0, std::string(kTimerLine) + "[TimerThreadMain] UM_TIMER_OFF 受信");
        killThreadTimer(timerId);
        timerRunning_ = false;
        break;
      case msg::WM_TIMER: {
        if (m.wParam != timerId) break;  // a timer killed meanwhile
        log(0, std::string(kTimerLine) + "[TimerThreadMain] WM_TIMER 受信");
        // The timer would repeat, so it is ended first. This also sets the id to 0, and a late
        // message of the old timer no longer matches.
        killThreadTimer(timerId);
        timerRunning_ = false;
        // A busy channel is tried again after 10 ms, not after the whole idle interval.
        if (callDirectChannelClose(job) == kCloseBusy) setThreadTimer(timerId, 10);
        break;
      }
      case UM_TIMER_STOP: {
        log(0, std::string(kTimerLine) + "[TimerThreadMain] 停止要求 受信");
        // Read before killThreadTimer, which sets the id to 0. An armed timer means a close is
        // still due, and it is done at once.
        const bool armed = timerId != 0;
        killThreadTimer(timerId);
        timerRunning_ = false;
        if (armed) callDirectChannelClose(job);
        msg::postQuitMessage(0);
        // Set after the channel close, so that the waiting close() ends the session only
        // afterwards.
        if (m.wParam != 0) reinterpret_cast<plat::ipc::Event*>(m.wParam)->set();
        break;
      }
      default: break;
    }
  }
  return 0;
}

}  // namespace faxbridge
