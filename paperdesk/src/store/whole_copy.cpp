#include "whole_copy.h"

#include <plat/file.h>
#include <plat/last_error.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace paperdesk {

namespace fs = plat::file;

namespace {

// The folder of `path`, with its slash: where its copy is written.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

fs::Status copyInto(fs::File& in, fs::File& out) {
  uint64_t size = 0;
  fs::Status s = in.size(size);
  // The room is taken first: a disk without it fails at once, before any
  // byte is copied.
  if (s == fs::Status::Ok) s = out.resize(size);
  std::vector<char> buffer(1 << 16);
  uint64_t at = 0;
  while (s == fs::Status::Ok) {
    size_t got = 0;
    s = in.readSomeAt(at, buffer.data(), buffer.size(), got);
    if (s != fs::Status::Ok || got == 0) break;
    s = out.writeAt(at, buffer.data(), got);
    at += got;
  }
  // A source that changed meanwhile is copied as it is now.
  if (s == fs::Status::Ok && at != size) s = out.resize(at);
  return s;
}

// The source's times and read-only attribute on the copy, as `keeps` asks.
fs::Status keepAttributes(const std::string& from, const std::string& copy, CopyKeeps keeps) {
  fs::Times t;
  if (keeps.times && fs::times(from, t) == fs::Status::Ok) fs::setTimes(copy, t.written, t.accessed);
  uint8_t a = 0;
  bool readOnly = keeps.readOnly == ReadOnlyCopy::Yes;
  if (keeps.readOnly == ReadOnlyCopy::AsSource)
    readOnly = fs::attributes(from, a) == fs::Status::Ok && (a & fs::kAttrReadOnly);
  if (!readOnly) return fs::Status::Ok;
  fs::Status s = fs::attributes(copy, a);
  return s == fs::Status::Ok ? fs::setAttributes(copy, a | fs::kAttrReadOnly) : s;
}

}  // namespace

void removeLeftCopies(const std::string& folder, std::chrono::seconds age) {
  fs::removeLeftTemps(folder, kCopyPrefix, age);
}

bool copyIntoStore(const std::string& from, const std::string& to, CopyKeeps keeps) {
  removeLeftCopies(folderOf(to), kLeftCopyAge);
  return copyWholeFile(from, to, keeps);
}

bool copyWholeFile(const std::string& from, const std::string& to, CopyKeeps keeps) {
  fs::File in, out;
  std::string copy;
  fs::Status s = in.openRead(from);
  if (s == fs::Status::Ok) s = fs::createTemp(folderOf(to), std::string(kCopyPrefix), copy, out, 0644);
  const bool made = out.isOpen();
  if (s == fs::Status::Ok) s = copyInto(in, out);
  // A second descriptor keeps the copy's share mode once it is closed,
  // until it has taken its place: another copy's sweep leaves it alone.
  const int kept = made ? ::fcntl(out.fd(), F_DUPFD_CLOEXEC, 0) : -1;
  if (made && kept < 0 && s == fs::Status::Ok) s = fs::statusFromErrno(errno);
  if (made && out.close() != fs::Status::Ok && s == fs::Status::Ok) s = fs::Status::IoError;
  if (s == fs::Status::Ok) s = keepAttributes(from, copy, keeps);
  if (s == fs::Status::Ok) s = fs::replace(copy, to);
  // The removal keeps the copy's own error for the failure's box.
  const uint32_t error = plat::GetLastError();
  if (s != fs::Status::Ok && made) fs::remove(copy);
  if (kept >= 0) ::close(kept);
  plat::SetLastError(error);
  return s == fs::Status::Ok;
}

}  // namespace paperdesk
