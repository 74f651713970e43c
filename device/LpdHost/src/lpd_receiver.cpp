#include "lpd_receiver.h"

#include <plat/file.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace lpdhost {

namespace {

// A connection's reads and writes with a time-out on each.
class Peer {
 public:
  explicit Peer(int fd) : fd_(fd) {}
  ~Peer() { ::close(fd_); }
  // One byte; false at the end or on a time-out.
  bool byte(uint8_t& out) {
    if (at_ == end_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, kReadTimeoutMs) <= 0) return false;
      const ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, 0);
      if (n <= 0) return false;
      at_ = 0;
      end_ = static_cast<size_t>(n);
    }
    out = buffer_[at_++];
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
  bool ack(uint8_t code = 0) { return ::send(fd_, &code, 1, MSG_NOSIGNAL) == 1; }

 private:
  int fd_;
  uint8_t buffer_[65536];
  size_t at_ = 0, end_ = 0;
};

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

}  // namespace

uint8_t FormatOf(const uint8_t* h, size_t n) {
  if (n >= 4 && ((h[0] == 'I' && h[1] == 'I' && h[2] == 42 && h[3] == 0) ||
                 (h[0] == 'M' && h[1] == 'M' && h[2] == 0 && h[3] == 42)))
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

int32_t Receiver::start(int32_t port, const std::string& folder, porter::LpdReceiveCallback callback) {
  if (running()) return EBUSY;
  if (port <= 0 || port > 65535 || callback == nullptr) return EINVAL;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0) {
    const int e = errno;
    ::close(fd);
    return e;
  }
  listener_ = fd;
  callback_ = callback;
  setFolder(folder);
  stopping_ = false;
  thread_ = std::thread([this] { run(); });
  return 0;
}

int32_t Receiver::stop() {
  if (!running()) return 0;
  stopping_ = true;
  thread_.join();
  ::close(listener_);
  listener_ = -1;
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

void Receiver::run() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) ServeConnection(fd, folder(), callback_);
  }
}

void ServeConnection(int fd, const std::string& into, porter::LpdReceiveCallback callback) {
  Peer peer(fd);
  uint8_t code;
  std::string rest;
  if (!peer.byte(code) || !peer.line(rest)) return;
  if (code != 0x02) {
    // Queue state and removal: nothing is queued here.
    if (code == 0x03 || code == 0x04) {
      static const char kNone[] = "no entries\n";
      ::send(fd, kNone, sizeof kNone - 1, MSG_NOSIGNAL);
    }
    return;
  }
  peer.ack();
  std::vector<DataFile> files;
  std::vector<Item> items;
  bool aborted = false;
  auto dropAll = [&] {
    for (const DataFile& f : files) plat::file::remove(f.temp);
    files.clear();
  };
  for (;;) {
    uint8_t sub;
    if (!peer.byte(sub)) break;  // the end of the job
    std::string line;
    if (!peer.line(line)) {
      aborted = true;
      break;
    }
    if (sub == 0x01) {  // abort job
      aborted = true;
      break;
    }
    if (sub != 0x02 && sub != 0x03) {
      peer.ack(1);
      aborted = true;
      break;
    }
    const size_t blank = line.find(' ');
    uint64_t count = 0;
    bool number = blank != std::string::npos && blank > 0 && blank <= 12;
    for (size_t i = 0; number && i < blank; ++i) {
      if (line[i] < '0' || line[i] > '9') number = false;
      else count = count * 10 + static_cast<uint64_t>(line[i] - '0');
    }
    if (!number || count == 0 || count > kMaxFile) {
      peer.ack(1);
      aborted = true;
      break;
    }
    const std::string name = line.substr(blank + 1);
    if (sub == 0x02) {
      if (count > 64 * kMaxLine) {
        peer.ack(1);
        aborted = true;
        break;
      }
      peer.ack();
      std::string control;
      bool ok = true;
      for (uint64_t i = 0; i < count && ok; ++i) {
        uint8_t c = 0;
        ok = peer.byte(c);
        if (ok) control.push_back(static_cast<char>(c));
      }
      uint8_t zero = 1;
      if (!ok || !peer.byte(zero) || zero != 0) {
        aborted = true;
        break;
      }
      peer.ack();
      size_t at = 0;
      while (at < control.size()) {
        size_t nl = control.find('\n', at);
        if (nl == std::string::npos) nl = control.size();
        const std::string l = control.substr(at, nl - at);
        at = nl + 1;
        if (l.size() < 2) continue;
        const std::string value = l.substr(1);
        switch (l[0]) {
          case 'H': items.push_back(textItem(kItemHost, value)); break;
          case 'P': items.push_back(textItem(kItemUser, value)); break;
          case 'J': items.push_back(textItem(kItemJobName, value)); break;
          case 'N': items.push_back(textItem(kItemFileName, value)); break;
          default: break;
        }
      }
      continue;
    }
    // A data file, written beside its final place and kept until the job ends.
    DataFile f;
    f.name = SafeName(name);
    plat::file::File out;
    if (plat::file::createTemp(into, ".lpd", f.temp, out) != plat::file::Status::Ok) {
      peer.ack(1);
      aborted = true;
      break;
    }
    peer.ack();
    uint8_t head[8] = {};
    size_t headLength = 0;
    std::vector<uint8_t> chunk;
    chunk.reserve(65536);
    bool ok = true;
    for (uint64_t i = 0; i < count && ok; ++i) {
      uint8_t c = 0;
      ok = peer.byte(c);
      if (!ok) break;
      if (headLength < sizeof head) head[headLength++] = c;
      chunk.push_back(c);
      if (chunk.size() == 65536 || i + 1 == count) {
        ok = out.write(chunk.data(), chunk.size()) == plat::file::Status::Ok;
        chunk.clear();
      }
    }
    out.close();
    files.push_back(f);
    uint8_t zero = 1;
    if (!ok || !peer.byte(zero) || zero != 0) {
      aborted = true;
      break;
    }
    files.back().format = FormatOf(head, headLength);
    peer.ack();
  }
  if (aborted) {
    dropAll();
    return;
  }
  for (DataFile& f : files) {
    const std::string stem = into + "/" + f.name;
    std::string target;
    for (int n = 0; n < 1000; ++n) {
      target = stem + (n == 0 ? "" : "-" + std::to_string(n)) + extensionOf(f.format);
      if (plat::file::renameNoReplace(f.temp, target) == plat::file::Status::Ok) break;
      target.clear();
    }
    if (target.empty()) {
      plat::file::remove(f.temp);
      continue;
    }
    uint8_t job[porter::kArrivingJobSize] = {};
    std::memcpy(job + porter::kArrivingPathAt, target.data(), std::min(target.size(), porter::kArrivingPathSize - 1));
    std::vector<Item> all = items;
    Item format;
    format.bytes[0] = kItemFormat;
    format.bytes[2] = f.format;
    all.push_back(format);
    const int32_t count = static_cast<int32_t>(all.size());
    std::memcpy(job + porter::kArrivingItemCountAt, &count, 4);
    callback(job, 0, all.front().bytes);
  }
}

}  // namespace lpdhost
