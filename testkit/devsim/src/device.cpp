// The simulated device's side of the link.
#include <devsim/device.h>

#include <devsim/firmware_job.h>

#include <mfp/command_block.h>
#include <plat/bytes.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace devsim {

namespace {

constexpr uint16_t kUnsupportedCommand = 0x10;
constexpr uint16_t kBadProtocol = 0x11;
// A frame that stops coming in pieces for this long is dropped.
constexpr int kStaleFrameMs = 2000;

}  // namespace

Reply Reply::error(uint16_t code, uint16_t job) {
  Reply r;
  r.flags = mfp::kCfpErrorFlag;
  r.job = job;
  plat::bytes::appendLe16(r.params, code);
  return r;
}

std::string WorkEntry::line() const {
  return what + " seq=" + std::to_string(sequence) + " code=" + std::to_string(code) +
         " detail=" + std::to_string(detail) + (text.empty() ? "" : " " + text);
}

Device::Device(DeviceProfile profile, FaultPlan plan) : profile_(std::move(profile)), plan_(std::move(plan)) {
  installDefaultHandlers();
}

Device::~Device() {
  stop();
  if (recordFd_ >= 0) ::close(recordFd_);
}

void Device::installDefaultHandlers() {
  handlers_[mfp::OpenLink] = [](Device& d, const Request&) {
    d.setSessionOpen(true);
    return Reply{};
  };
  handlers_[mfp::StartSession] = [](Device&, const Request& r) {
    if (r.params.size() < 16 || std::memcmp(r.params.data() + 2, mfp::kProtocolIdentification, 12) != 0)
      return Reply::error(kBadProtocol);
    return Reply{};
  };
  handlers_[mfp::EndSession] = [](Device& d, const Request&) {
    d.setSessionOpen(false);
    return Reply{};
  };
  handlers_[mfp::LocalCapabilitiesRequest] = [](Device& d, const Request&) {
    Reply r;
    r.params = d.profile().localCapabilities();
    return r;
  };
  handlers_[mfp::ExtendedCapabilitiesRequest] = [](Device& d, const Request&) {
    Reply r;
    r.params = d.profile().extendedItems;
    return r;
  };
}

void Device::setHandler(uint16_t code, Handler handler) { handlers_[code] = std::move(handler); }

Handler Device::handler(uint16_t code) const {
  auto it = handlers_.find(code);
  return it == handlers_.end() ? Handler() : it->second;
}

void Device::note(std::string what, uint8_t sequence, uint16_t code, uint32_t detail, std::string text) {
  std::lock_guard<std::mutex> g(recordLock_);
  record_.push_back(WorkEntry{std::move(what), sequence, code, detail, std::move(text)});
  appendToRecordFile(record_.back());
}

void Device::appendToRecordFile(const WorkEntry& e) const {
  if (recordFd_ < 0) return;
  const std::string line = e.line() + "\n";  // one write, so readers see whole lines
  (void)!::write(recordFd_, line.data(), line.size());
}

std::vector<WorkEntry> Device::record() const {
  std::lock_guard<std::mutex> g(recordLock_);
  return record_;
}

size_t Device::runs(uint16_t code) const {
  std::lock_guard<std::mutex> g(recordLock_);
  size_t n = 0;
  for (const WorkEntry& e : record_) n += e.what == "run" && e.code == code;
  return n;
}

bool Device::setRecordFile(const std::string& path) {
  std::lock_guard<std::mutex> g(recordLock_);
  if (recordFd_ >= 0) ::close(recordFd_);
  recordFd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  for (const WorkEntry& e : record_) appendToRecordFile(e);
  return recordFd_ >= 0;
}

std::vector<const FaultRule*> Device::rulesFor(uint16_t code) const {
  std::vector<const FaultRule*> out;
  const auto seen = codeFrames_.find(code);
  const uint32_t codeIndex = seen == codeFrames_.end() ? 0 : seen->second;
  for (const FaultRule& r : plan_.rules) {
    const bool hit = r.select == FaultRule::Select::Any ||
                     (r.select == FaultRule::Select::Frame && r.which == frameIndex_) ||
                     (r.select == FaultRule::Select::Code && r.which == code && codeIndex >= r.from);
    if (hit) out.push_back(&r);
  }
  return out;
}

bool Device::writeAll(const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(dataFd_, data, size);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd p{dataFd_, POLLOUT, 0};
      ::poll(&p, 1, 50);
      if (stopping_) return false;
      continue;
    }
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool Device::sendEnq() {
  if (eventFd_ < 0) return false;
  const uint8_t enq[3] = {mfp::ENQ, mfp::ENQ, mfp::ENQ};
  note("enq");
  return ::write(eventFd_, enq, 3) == 3;
}

void Device::handleFrame(const std::vector<uint8_t>& frame) {
  const uint8_t seq = frame[1];
  mfp::CommandView block;
  const bool hasBlock = mfp::ReadCommandBlock(frame.data(), frame.size() - 1, block);
  const uint16_t code = hasBlock ? block.code : 0;
  if (!mfp::FrameIsSound(frame.data(), frame.size())) {
    const uint8_t nak = mfp::NAK;
    note("nak", seq, code, 0);
    writeAll(&nak, 1);
    return;
  }
  const bool copy = frame == lastFrame_;
  if (!copy) {
    ++frameIndex_;
    ++codeFrames_[code];
    lastFrame_ = frame;
    copies_ = 0;
    answersSent_ = 0;
    belsSeen_ = 0;
    pending_ = false;
    executed_ = false;
  }
  ++copies_;
  note("frame", seq, code, copies_);
  const std::vector<const FaultRule*> rules = rulesFor(code);
  for (const FaultRule* r : rules) {
    if (r->action == "unplug") {
      note("unplug", seq, code);
      unplugged_ = true;
      return;
    }
    if (r->action == "enq" && copies_ == 1) sendEnq();
    if (r->action == "sleep" && !slept_) {
      slept_ = true;
      wakeAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(r->ms);
    }
  }
  if (slept_ && std::chrono::steady_clock::now() < wakeAt_) {
    note("asleep", seq, code, copies_);
    return;
  }
  for (const FaultRule* r : rules) {
    if (r->action == "silent" && copies_ <= r->count) {
      note("silent", seq, code, copies_);
      return;
    }
    if (r->action == "nak" && copies_ <= r->count) {
      const uint8_t nak = mfp::NAK;
      note("nak", seq, code, copies_);
      writeAll(&nak, 1);
      return;
    }
    if (r->action == "can") {
      const uint8_t can[3] = {mfp::CAN, mfp::CAN, mfp::CAN};
      note("can", seq, code, copies_);
      writeAll(can, 3);
      return;
    }
  }
  for (const FaultRule* r : rules)
    if (r->action == "late-ack") std::this_thread::sleep_for(std::chrono::milliseconds(r->ms));
  if (!executed_) {
    Request req;
    req.sequence = seq;
    req.code = block.code;
    req.flags = block.flags;
    req.job = block.job;
    req.params.assign(block.params, block.params + block.paramLength);
    auto h = handlers_.find(req.code);
    const FaultRule* refusal = nullptr;
    for (const FaultRule* r : rules)
      if (r->action == "error") refusal = r;
    Reply reply = refusal                  ? Reply::error(static_cast<uint16_t>(refusal->count), req.job)
                  : h != handlers_.end() ? h->second(*this, req)
                                         : Reply::error(kUnsupportedCommand, req.job);
    if (h != handlers_.end() && reply.job == 0) reply.job = req.job;
    note("run", seq, req.code, static_cast<uint32_t>(req.params.size()));
    answer_.clear();
    answer_.push_back(mfp::STX);
    answer_.push_back(seq);
    plat::bytes::appendLe16(answer_, static_cast<uint16_t>(8 + reply.params.size()));
    plat::bytes::appendLe16(answer_, req.code);
    plat::bytes::appendLe16(answer_, reply.flags);
    plat::bytes::appendLe16(answer_, reply.job);
    plat::bytes::appendLe16(answer_, static_cast<uint16_t>(reply.params.size()));
    answer_.insert(answer_.end(), reply.params.begin(), reply.params.end());
    answer_.push_back(0);
    answer_.back() = mfp::FrameChecksum(answer_.data(), answer_.size() - 5);
    answerSequence_ = seq;
    executed_ = true;
  }
  pending_ = true;
  for (const FaultRule* r : rules)
    if (r->action == "direct") {
      handleBel(seq);
      return;
    }
  const uint8_t ack = mfp::ACK;
  note("ack", seq, code, copies_);
  writeAll(&ack, 1);
}

void Device::handleBel(uint8_t sequence) {
  note("bel", sequence, 0, 0);
  if (!pending_ || sequence != answerSequence_) return;
  ++belsSeen_;
  const uint16_t code = plat::bytes::le16(&answer_[4]);
  const std::vector<const FaultRule*> rules = rulesFor(code);
  for (const FaultRule* r : rules)
    if (r->action == "ack-only" && belsSeen_ <= r->count) {
      note("silent", sequence, code, belsSeen_);
      return;
    }
  std::vector<uint8_t> bytes = answer_;
  uint32_t pieces = 1, gap = 0;
  for (const FaultRule* r : rules) {
    if (r->action == "late-answer") std::this_thread::sleep_for(std::chrono::milliseconds(r->ms));
    if (r->action == "badsum" && answersSent_ < r->count) bytes.back() = static_cast<uint8_t>(bytes.back() + 1);
    if (r->action == "pieces") {
      pieces = std::max<uint32_t>(r->count, 1);
      gap = r->ms;
    }
  }
  ++answersSent_;
  note("answer", sequence, code, static_cast<uint32_t>(bytes.size()));
  const size_t step = (bytes.size() + pieces - 1) / pieces;
  for (size_t at = 0; at < bytes.size(); at += step) {
    if (at > 0 && gap > 0) std::this_thread::sleep_for(std::chrono::milliseconds(gap));
    if (!writeAll(bytes.data() + at, std::min(step, bytes.size() - at))) return;
  }
}

void Device::serve(int dataFd, int eventFd) {
  dataFd_ = dataFd;
  eventFd_ = eventFd;
  std::vector<uint8_t> in;
  auto lastByte = std::chrono::steady_clock::now();
  uint8_t chunk[65536];
  while (!stopping_ && !unplugged_) {
    pollfd p{dataFd_, POLLIN, 0};
    const int r = ::poll(&p, 1, 50);
    if (r < 0 && errno != EINTR) break;
    if (r > 0 && (p.revents & POLLIN)) {
      const ssize_t n = ::read(dataFd_, chunk, sizeof chunk);
      if (n > 0) {
        in.insert(in.end(), chunk, chunk + n);
        lastByte = std::chrono::steady_clock::now();
      } else if (n < 0 && errno == EIO) {
        // The other side is closed for now (a pty without a reader).
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    } else if (r > 0 && (p.revents & (POLLHUP | POLLERR))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    while (!in.empty() && !unplugged_) {
      if (in[0] == mfp::STX) {
        if (in.size() < mfp::kFrameHeaderSize) break;
        const size_t length = mfp::FrameDataLength(in.data()) + mfp::kFrameOverhead;
        if (in.size() < length) break;
        std::vector<uint8_t> frame(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(length));
        in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(length));
        handleFrame(frame);
      } else if (in[0] == mfp::BEL) {
        if (in.size() < 2) break;
        const uint8_t seq = in[1];
        in.erase(in.begin(), in.begin() + 2);
        handleBel(seq);
      } else if (in[0] == 0x1B) {
        if (!takeFirmwareJob(in)) break;
      } else {
        note("noise", 0, 0, in[0]);
        in.erase(in.begin());
      }
    }
    dropStaleFrame(in, lastByte);
  }
  if (unplugged_ && unplugHook_) unplugHook_();
}

void Device::dropStaleFrame(std::vector<uint8_t>& in, std::chrono::steady_clock::time_point lastByte) {
  if (in.empty() || std::chrono::steady_clock::now() - lastByte <= std::chrono::milliseconds(kStaleFrameMs)) return;
  note("noise", 0, 0, static_cast<uint32_t>(in.size()));
  in.clear();
}

bool Device::takeFirmwareJob(std::vector<uint8_t>& in) {
  size_t length = 1;
  if (startsPrintJob(in.data(), in.size())) {
    PrintJob print;
    if (readPrintJob(in.data(), in.size(), print, length) == FirmwareRead::Incomplete) return false;
    note("print", 0, 0, print.pages, print.line());
    in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(length));
    return true;
  }
  FirmwareJob job;
  switch (readFirmwareJob(in.data(), in.size(), job, length)) {
    case FirmwareRead::Incomplete: return false;
    case FirmwareRead::Complete: note("firmware", 0, 0, job.fileSize, job.line()); break;
    case FirmwareRead::Damaged:
    case FirmwareRead::NotAJob: note("noise", 0, 0, static_cast<uint32_t>(length)); break;
  }
  in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(length));
  return true;
}

void Device::serveParallel(int fd) {
  std::vector<uint8_t> in;
  auto lastByte = std::chrono::steady_clock::now();
  uint8_t chunk[65536];
  while (!stopping_ && !unplugged_) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n > 0) {
        in.insert(in.end(), chunk, chunk + n);
        lastByte = std::chrono::steady_clock::now();
      }
    } else if (p.revents & (POLLHUP | POLLERR)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // no writer for now
    }
    while (!in.empty()) {
      if (in[0] == 0x1B) {
        if (!takeFirmwareJob(in)) break;
      } else {
        note("noise", 0, 0, in[0]);
        in.erase(in.begin());
      }
    }
    dropStaleFrame(in, lastByte);
  }
}

void Device::start(int dataFd, int eventFd) {
  stopping_ = false;
  thread_ = std::thread([this, dataFd, eventFd] { serve(dataFd, eventFd); });
}

void Device::startParallel(int fd) {
  stopping_ = false;
  parallelThread_ = std::thread([this, fd] { serveParallel(fd); });
}

void Device::stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (parallelThread_.joinable()) parallelThread_.join();
}

}  // namespace devsim
