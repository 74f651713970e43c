#include "lpd_receiver.h"

#include <plat/file.h>
#include <plat/tiff.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace lpdhost {

namespace {

using plat::net::Deadline;
using plat::net::Io;

// A connection's reads and writes, each bounded by the read time-out (and by
// the session's whole time, which the socket carries).
class Peer {
 public:
  Peer(plat::net::Socket& socket, int timeoutMs, int idleMs)
      : socket_(socket), timeoutMs_(timeoutMs), idleMs_(idleMs) {}
  // The first byte of a command or subcommand, which an idle peer waits
  // for only the idle time.
  bool first(uint8_t& out) {
    if (at_ == end_ && !fill(idleMs_)) return false;
    out = buffer_[at_++];
    return true;
  }
  // One byte; false at the end, on a time-out or when stopped.
  bool byte(uint8_t& out) {
    if (at_ == end_ && !fill()) return false;
    out = buffer_[at_++];
    return true;
  }
  // Up to `n` bytes as they come, at least one.
  bool some(size_t n, const uint8_t*& data, size_t& got) {
    if (at_ == end_ && !fill()) return false;
    data = buffer_ + at_;
    got = std::min(n, end_ - at_);
    at_ += got;
    return true;
  }
  // A line up to LF (without it); false when longer than kMaxLine.
  bool line(std::string& out) {
    out.clear();
    for (uint8_t c; byte(c);) {
      if (c == '\n') return true;
      if (out.size() >= kMaxLine) return false;
      out.push_back(static_cast<char>(c));
    }
    return false;
  }
  bool send(std::string_view bytes) {
    return socket_.writeAll(bytes.data(), bytes.size(), Deadline::afterMs(timeoutMs_)) == Io::Ok;
  }
  bool ack(uint8_t code = 0) { return send(std::string_view(reinterpret_cast<const char*>(&code), 1)); }

 private:
  bool fill() { return fill(timeoutMs_); }
  bool fill(int waitMs) {
    size_t got = 0;
    if (socket_.readSome(buffer_, sizeof buffer_, got, Deadline::afterMs(waitMs)) != Io::Ok) return false;
    at_ = 0;
    end_ = got;
    return true;
  }

  plat::net::Socket& socket_;
  int timeoutMs_;
  int idleMs_;
  uint8_t buffer_[65536];
  size_t at_ = 0, end_ = 0;
};

constexpr const char* kTempPrefix = ".lpd";

struct Item {
  uint8_t bytes[porter::kControlItemSize] = {};
};

Item textItem(uint8_t kind, const std::string& text) {
  Item i;
  i.bytes[0] = kind;
  std::memcpy(i.bytes + 2, text.data(), std::min(text.size(), porter::kControlItemSize - 3));
  return i;
}

const char* extensionOf(uint8_t format) {
  switch (format) {
    case kFormatTiff: return ".tif";
    case kFormatPdf: return ".pdf";
    case kFormatJpeg: return ".jpg";
    default: return ".dat";
  }
}

struct DataFile {
  std::string temp;
  uint8_t format = kFormatOther;
  std::string name;
};

// What a job has taken so far.
struct Job {
  std::vector<DataFile> files;
  std::vector<Item> items;
  size_t controlBytes = 0;

  void drop() {
    for (const DataFile& f : files) plat::file::remove(f.temp);
    files.clear();
  }
};

// The control items of a control file; false when they are more than the
// job may hold.
bool takeItems(const std::string& control, Job& job, size_t most) {
  size_t at = 0;
  while (at < control.size()) {
    size_t nl = control.find('\n', at);
    if (nl == std::string::npos) nl = control.size();
    const std::string_view l(control.data() + at, nl - at);
    at = nl + 1;
    if (l.size() < 2) continue;
    uint8_t kind = 0;
    switch (l[0]) {
      case 'H': kind = kItemHost; break;
      case 'P': kind = kItemUser; break;
      case 'J': kind = kItemJobName; break;
      case 'N': kind = kItemFileName; break;
      default: continue;
    }
    if (job.items.size() >= most) return false;
    job.items.push_back(textItem(kind, std::string(l.substr(1))));
  }
  return true;
}

// Moves a received file to a free name in the folder: the sender's name,
// then that name with "-1" to "-999", then with the temporary file's own
// unique digits.  Where no rename succeeds the file stays under its
// temporary name: an acknowledged file is never dropped.
std::string store(const DataFile& f, const std::string& into) {
  const std::string stem = into + "/" + f.name;
  const char* extension = extensionOf(f.format);
  std::vector<std::string> names;
  for (int n = 0; n < 1000; ++n) names.push_back(stem + (n == 0 ? "" : "-" + std::to_string(n)) + extension);
  const size_t digits = f.temp.rfind(kTempPrefix);
  if (digits != std::string::npos) names.push_back(stem + "-" + f.temp.substr(digits + 4, 8) + extension);
  for (const std::string& target : names) {
    const plat::file::Status st = plat::file::renameNoReplace(f.temp, target);
    if (st == plat::file::Status::Ok) return target;
    if (st != plat::file::Status::AlreadyExists) break;
  }
  return f.temp;
}

// Files are handed to the callback one at a time, whichever session has them.
std::mutex g_handOver;

void deliver(Job& job, const std::string& into, porter::LpdReceiveCallback callback) {
  for (DataFile& f : job.files) {
    const std::string target = store(f, into);
    uint8_t record[porter::kArrivingJobSize] = {};
    std::memcpy(record + porter::kArrivingPathAt, target.data(),
                std::min(target.size(), porter::kArrivingPathSize - 1));
    Item format;
    format.bytes[0] = kItemFormat;
    format.bytes[2] = f.format;
    job.items.push_back(format);
    const int32_t count = static_cast<int32_t>(job.items.size());
    std::memcpy(record + porter::kArrivingItemCountAt, &count, 4);
    {
      std::lock_guard lock(g_handOver);
      callback(record, 0, job.items.front().bytes);
    }
    job.items.pop_back();
  }
  job.files.clear();
}

// The count and name of a subcommand line ("<count> <name>"); false when the
// count is no number, is 0 or is larger than any file taken.
bool countAndName(const std::string& line, uint64_t& count, std::string& name) {
  const size_t blank = line.find(' ');
  count = 0;
  bool number = blank != std::string::npos && blank > 0 && blank <= 12;
  for (size_t i = 0; number && i < blank; ++i) {
    if (line[i] < '0' || line[i] > '9') number = false;
    else count = count * 10 + static_cast<uint64_t>(line[i] - '0');
  }
  if (!number || count == 0 || count > kMaxFile) return false;
  name = line.substr(blank + 1);
  return true;
}

// The end of a file: its zero byte.
bool fileEnd(Peer& peer) {
  uint8_t zero = 1;
  return peer.byte(zero) && zero == 0;
}

// A control file; false when the job ends here (the refusal already sent).
bool receiveControl(Peer& peer, uint64_t count, Job& job, const Limits& limits) {
  if (count > limits.controlBytes - job.controlBytes) {
    peer.ack(1);
    return false;
  }
  job.controlBytes += count;
  peer.ack();
  std::string control;
  while (control.size() < count) {
    const uint8_t* data = nullptr;
    size_t got = 0;
    if (!peer.some(count - control.size(), data, got)) return false;
    control.append(reinterpret_cast<const char*>(data), got);
  }
  if (!fileEnd(peer)) return false;
  if (!takeItems(control, job, limits.items)) {
    peer.ack(1);
    return false;
  }
  peer.ack();
  return true;
}

// A data file, written beside its final place and kept until the job ends;
// false when the job ends here.
bool receiveData(Peer& peer, uint64_t count, const std::string& name, const std::string& into, Job& job) {
  DataFile f;
  f.name = SafeName(name);
  plat::file::File out;
  if (plat::file::createTemp(into, kTempPrefix, f.temp, out) != plat::file::Status::Ok) {
    peer.ack(1);
    return false;
  }
  job.files.push_back(f);
  peer.ack();
  uint8_t head[8] = {};
  size_t headLength = 0;
  for (uint64_t left = count; left > 0;) {
    const uint8_t* data = nullptr;
    size_t got = 0;
    if (!peer.some(static_cast<size_t>(std::min<uint64_t>(left, SIZE_MAX)), data, got)) return false;
    const size_t taken = std::min(got, sizeof head - headLength);
    std::memcpy(head + headLength, data, taken);
    headLength += taken;
    if (out.write(data, got) != plat::file::Status::Ok) return false;
    left -= got;
  }
  if (out.close() != plat::file::Status::Ok || !fileEnd(peer)) return false;
  job.files.back().format = FormatOf(head, headLength);
  peer.ack();
  return true;
}

// The subcommands of a "receive job" until the connection ends; false when
// the job was aborted or broken off.
bool receiveJob(Peer& peer, const std::string& into, Job& job, const Limits& limits) {
  for (;;) {
    uint8_t sub;
    if (!peer.first(sub)) return true;  // the end of the job
    std::string line, name;
    uint64_t count = 0;
    if (!peer.line(line) || sub == 0x01) return false;  // cut short, or "abort job"
    if ((sub != 0x02 && sub != 0x03) || !countAndName(line, count, name)) {
      peer.ack(1);
      return false;
    }
    const bool taken =
        sub == 0x02 ? receiveControl(peer, count, job, limits) : receiveData(peer, count, name, into, job);
    if (!taken) return false;
  }
}

}  // namespace

uint8_t FormatOf(const uint8_t* h, size_t n) {
  // A TIFF header's byte order and 42 in that order.
  if (const auto order = plat::tiff::headerOrder({h, n}); order && n >= 4 && order->get16(h + 2) == plat::tiff::kMagic)
    return kFormatTiff;
  if (n >= 4 && std::memcmp(h, "%PDF", 4) == 0) return kFormatPdf;
  if (n >= 3 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF) return kFormatJpeg;
  return kFormatOther;
}

std::string SafeName(const std::string& name) {
  std::string out;
  for (const char c : name)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
      out.push_back(c);
    else if (c == '.' && !out.empty())
      out.push_back(c);
  if (out.size() > 64) out.resize(64);
  return out.empty() ? "scan" : out;
}

Receiver& TheReceiver() {
  static Receiver r;
  return r;
}

int32_t Receiver::start(int32_t port, const std::string& folder, porter::LpdReceiveCallback callback,
                        const Limits& limits) {
  if (running()) return EBUSY;
  if (port <= 0 || port > 65535 || callback == nullptr) return EINVAL;
  auto stop = std::make_unique<plat::net::StopSignal>();
  if (!stop->valid()) return errno;
  if (const int e = plat::net::Listener::open("", static_cast<uint16_t>(port), 8, listener_); e != 0) return e;
  stop_ = std::move(stop);
  callback_ = callback;
  limits_ = limits;
  setFolder(folder);
  const plat::net::SessionLimits sessions{limits.sessions, limits.sessionsPerPeer, limits.sessionMs};
  thread_ = std::thread([this, sessions] {
    const auto serve = [this](plat::net::Socket& peer) { ServeConnection(peer, this->folder(), callback_, limits_); };
    plat::net::serveSessions(listener_, sessions, serve, *stop_);
  });
  return 0;
}

int32_t Receiver::stop() {
  if (!running()) return 0;
  stop_->raise();
  thread_.join();
  listener_.close();
  return 0;
}

void Receiver::setFolder(const std::string& folder) {
  std::lock_guard lock(folderLock_);
  folder_ = folder;
}

std::string Receiver::folder() const {
  std::lock_guard lock(folderLock_);
  return folder_;
}

void ServeConnection(plat::net::Socket& socket, const std::string& into, porter::LpdReceiveCallback callback,
                     const Limits& limits) {
  Peer peer(socket, limits.readTimeoutMs, limits.idleMs);
  uint8_t code;
  std::string rest;
  if (!peer.first(code) || !peer.line(rest)) return;
  if (code != 0x02) {
    // Queue state and removal: nothing is queued here.
    if (code == 0x03 || code == 0x04) peer.send("no entries\n");
    return;
  }
  peer.ack();
  Job job;
  if (receiveJob(peer, into, job, limits)) deliver(job, into, callback);
  job.drop();
}

}  // namespace lpdhost
