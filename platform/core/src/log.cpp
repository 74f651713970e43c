// The shared pieces of the suite's logs.
#include <plat/file.h>
#include <plat/log.h>
#include <plat/path.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace plat::log {

namespace {

Stamp stampOf(const std::tm& t, int millisecond) {
  return Stamp{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, millisecond};
}

timespec realNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// A write may take only part of the text, so the loop drops what was taken and goes on with the
// rest. An interrupted call is repeated; after any other failure, the part already written stays
// in the file.
bool writeWhole(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(fd, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    text.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

// Holds an advisory lock on a file while a ring's lines are written (-1:
// none is needed).
class FileLock {
 public:
  explicit FileLock(int fd) : fd_(fd) {
    // Waits until any other holder lets go. The lock is advisory, so it holds back only writers
    // that also call flock.
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) ::flock(fd_, LOCK_UN);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

}  // namespace

Stamp localNow() {
  const timespec now = realNow();
  return localAt(now.tv_sec, static_cast<int>(now.tv_nsec / 1000000));
}

Stamp utcNow() {
  const timespec now = realNow();
  std::tm t{};
  ::gmtime_r(&now.tv_sec, &t);
  return stampOf(t, static_cast<int>(now.tv_nsec / 1000000));
}

Stamp localAt(std::time_t when, int millisecond) {
  std::tm t{};
  ::localtime_r(&when, &t);
  return stampOf(t, millisecond);
}

uint32_t tickCount() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

// Unsigned subtraction gives the right span across one wrap of the counter: from 4294967000 to
// 1204 is 296 + 1204 = 1500 ms, printed as "1.500sec".
std::string elapsedText(uint32_t startTick, uint32_t endTick) {
  const uint32_t ms = endTick - startTick;  // modulo 2^32
  char text[32];
  std::snprintf(text, sizeof text, "%u.%03usec", ms / 1000u, ms % 1000u);
  return text;
}

std::string besideConfig(std::string_view configPath, std::string_view fileName) {
  const std::string path(configPath);
  const std::string native = path::isWindowsPath(path) ? path::fromWindows(path) : path;
  const size_t slash = native.find_last_of('/');
  // A bare file name, or a file directly in the root, puts the log in the current folder; if that
  // cannot be read, the bare fileName is returned.
  if (slash == std::string::npos || slash == 0) {
    char cwd[4096];
    return ::getcwd(cwd, sizeof cwd) ? path::join(cwd, fileName) : std::string(fileName);
  }
  return native.substr(0, slash + 1) + std::string(fileName);
}

std::string suiteLogFolder() {
  const std::string folder = path::suiteFolder("logs");
  return !folder.empty() && path::ensureFolder(folder) ? folder : std::string();
}

bool appendLine(const std::string& path, std::string_view text, mode_t mode) {
  return file::appendTo(path, text, mode) == file::Status::Ok;
}

bool appendLineAlone(const std::string& path, std::string_view text) {
  file::File f;
  if (f.open(path, file::kWrite, file::kShareRead, file::Create::OpenAlways) != file::Status::Ok) return false;
  const bool written = f.append(text.data(), text.size()) == file::Status::Ok;
  // close stands first in the condition so that it runs even when the append failed; the line
  // counts as written only if both succeed.
  return f.close() == file::Status::Ok && written;
}

LogFile::~LogFile() { close(); }

bool LogFile::open(const std::string& path, Start start, mode_t mode) {
  std::lock_guard lock(mutex_);
  // The old file is closed before the new one is tried, so a failed open leaves the log closed.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Non-blocking only so that a FIFO put in its place cannot hold the open.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return false;
  struct stat st{};
  // The order matters: the file is known to be regular before it is emptied, and O_NONBLOCK is
  // cleared last. A failure at any step closes the descriptor, and fd_ stays -1.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (start == Start::Empty && ::ftruncate(fd, 0) != 0) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool LogFile::isOpen() const {
  std::lock_guard lock(mutex_);
  return fd_ >= 0;
}

bool LogFile::write(std::string_view text) {
  std::lock_guard lock(mutex_);
  return fd_ >= 0 && writeWhole(fd_, text);
}

void LogFile::close() {
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Hands the descriptor to the caller, who must then close it; the log counts as closed from here
// on. Gives -1 if nothing was open.
int LogFile::release() {
  std::lock_guard lock(mutex_);
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

std::string ringLine(const RingLayout& layout, std::string_view text) {
  // Two bytes are kept for the line end, so longer text is cut and shorter text is padded. With
  // lineBytes 10, "abc" becomes "abc", five spaces and CR LF. lineBytes must be at least 2.
  std::string line(text.substr(0, layout.lineBytes - 2));
  line.resize(layout.lineBytes - 2, ' ');
  return line + "\r\n";
}

// Reads the leading digits as the offset of the next line to write; 0 means no usable offset. With
// lineBytes 100 and wrapOffset 1000, "300" gives 300, while "350" is off a line boundary, "0"
// would hit the header and "1000" is past the last slot, so each gives 0.
uint64_t ringHeaderOffset(const RingLayout& layout, std::string_view firstLine) {
  uint64_t value = 0;
  size_t i = 0;
  for (; i < firstLine.size() && firstLine[i] >= '0' && firstLine[i] <= '9'; ++i) {
    value = value * 10 + static_cast<uint64_t>(firstLine[i] - '0');
    if (value >= layout.wrapOffset) return 0;
  }
  if (i == 0 || value < layout.lineBytes || value % layout.lineBytes != 0) return 0;
  return value;
}

RingResult writeRing(const std::string& path, const RingLayout& layout, const std::vector<std::string>& lines,
                     bool shareRead, int openTries) {
  file::File f;
  const unsigned share = shareRead ? file::kShareRead : file::kShareAll;
  file::Status s = file::Status::SharingViolation;
  // Only a sharing violation is tried again, after a pause of 1 ms; any other status ends the
  // loop. An openTries below 1 still gives one attempt.
  for (int i = 0; i < std::max(openTries, 1) && s == file::Status::SharingViolation; ++i) {
    if (i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    s = f.open(path, file::kReadWrite, share, file::Create::OpenAlways);
  }
  if (s != file::Status::Ok) return RingResult::OpenFailed;
  // An open that lets others only read keeps every other writer out already.
  FileLock lock(shareRead ? -1 : f.fd());
  // The size and header are read under the lock, so two writers sharing the file cannot pick the
  // same slot.
  uint64_t size = 0;
  if (f.size(size) != file::Status::Ok) return RingResult::ReadFailed;
  // Slot 0 holds the header, so lines start one slot in. This start also serves when the stored
  // header is unusable.
  uint64_t next = layout.lineBytes;
  if (size == 0) {
    const std::string blank = ringLine(layout, "");
    if (f.writeAt(0, blank.data(), blank.size()) != file::Status::Ok) return RingResult::WriteFailed;
  } else {
    std::string head(layout.lineBytes, '\0');
    size_t got = 0;
    if (f.readSomeAt(0, head.data(), head.size(), got) != file::Status::Ok || got < head.size())
      return RingResult::ReadFailed;
    if (const uint64_t stored = ringHeaderOffset(layout, head)) next = stored;
  }
  for (const std::string& line : lines) {
    // Each line should be exactly lineBytes long, as ringLine makes it, since the position moves
    // by that amount whatever the line's size.
    if (f.writeAt(next, line.data(), line.size()) != file::Status::Ok) return RingResult::WriteFailed;
    next += layout.lineBytes;
    // With lineBytes 100 and wrapOffset 1000, a line written at 900 sends the next one back to
    // 100, over the oldest.
    if (next >= layout.wrapOffset) next = layout.lineBytes;
  }
  // The header is written last: if a line fails, it still names the old position, and the next
  // call writes over the partial batch.
  const std::string head = ringLine(layout, std::to_string(next));
  return f.writeAt(0, head.data(), head.size()) == file::Status::Ok ? RingResult::Written : RingResult::WriteFailed;
}

}  // namespace plat::log
