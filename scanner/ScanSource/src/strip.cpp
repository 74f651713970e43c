/*
 * Fetches image lines from the scanner host through a strip file and two shared mappings. open()
 * creates all three and writes the parts of the record that stay the same; request() then resets
 * the rest, sends the message, polls the done flag and checks the answer against what was asked. A
 * delivered strip is mapped from the start of the file, and that view lasts until the next request
 * or the end of the object. The session's host window and process decide whether a failed send
 * counts as refused or broken.
 */
#include "strip.h"

#include "session.h"

#include <plat/bytes.h>
#include <plat/file.h>
#include <plat/message.h>
#include <plat/path.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace scansource {

namespace {

namespace msg = plat::message;
using scanner::DevIfFileMapScn;
using scanner::DIF_FILEMAPSCN;
using scanner::kDevIfFileMapScn;
using scanner::kDevIfMsgProcRtnCd;
using scanner::kPathField;
using scanner::ScanParaBlock;

// The done flag is looked at every 100 microseconds, whether the host is
// still there every tenth look.
constexpr auto kDonePoll = std::chrono::microseconds(100);
constexpr int kLooksPerHostCheck = 10;

// lstat() does not follow a symbolic link, so a link to a folder is refused. Group and others must
// have no rights at all: 0700 passes, 0750 leaves 050 under the mask and fails.
bool ownedFolder(const std::string& folder) {
  struct stat st;
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

// The acquire order keeps the record's other fields from being read ahead of the flag.
uint8_t loadByte(const uint8_t* p) { return std::atomic_ref<const uint8_t>(*p).load(std::memory_order_acquire); }

// Without a process object the window alone decides.
bool hostGone() {
  TwnIfSession& s = Session();
  return !msg::isWindow(s.hDevIF) || (s.ScanHostProcess && !s.ScanHostProcess->running());
}

// Both sizes are checked here because open() and request() write at fixed offsets without checking
// again.
bool makeMapping(const char* name, size_t size, plat::ipc::FileMapping& m, plat::ipc::MappedView& v) {
  return plat::ipc::FileMapping::create(name, size, m) == plat::ipc::Result::Ok && m.size() >= size &&
         m.map(v) == plat::ipc::Result::Ok && v.size() >= size;
}

}  // namespace

std::string StripFolder() {
  // An absolute path that fails the ownership test gives an empty result and no fallback; an
  // unset, empty or relative one falls back to the suite root.
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg == '/')
    return ownedFolder(xdg) ? std::string(xdg) : std::string();
  const std::string root = plat::path::suiteRoot(), folder = plat::path::join(root, "run");
  if (!plat::path::ensureFolder(root)) return {};
  ::mkdir(folder.c_str(), 0700);
  // Settles all cases of the mkdir() above: a folder just made, one that existed already, or a
  // failure.
  return ownedFolder(folder) ? folder : std::string();
}

StripScan::~StripScan() { removeFile(); }

void StripScan::removeFile() {
  view_.unmap();
  file_.close();
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

bool StripScan::open(const ImageGeometry& g, const ScanParaBlock& para, uint32_t bufferLines) {
  geometry_ = g;
  bufferLines_ = bufferLines;
  const std::string folder = StripFolder();
  if (folder.empty() || bufferLines == 0) return false;
  if (plat::file::createTemp(folder, "QTS", path_, file_, 0600) != plat::file::Status::Ok) {
    path_.clear();
    return false;
  }
  // The name must be shorter than its field, so that the zeroed record below still ends it with a
  // zero. A failure from here on leaves the file to the destructor.
  if (path_.size() >= kPathField || file_.resize(uint64_t{g.bytesPerRow} * bufferLines) != plat::file::Status::Ok)
    return false;
  if (!makeMapping(kDevIfFileMapScn, sizeof(DevIfFileMapScn), record_, recordView_) ||
      !makeMapping(kDevIfMsgProcRtnCd, 1, reply_, replyView_))
    return false;
  DevIfFileMapScn r{};
  r.Result = 2;
  r.Para = para;
  r.BytesPerLine = g.bytesPerRow;
  r.BandLines = bufferLines;
  std::memcpy(r.ImagePath, path_.c_str(), path_.size());
  std::memcpy(recordView_.data(), &r, sizeof r);
  return true;
}

StripScan::Outcome StripScan::request(uint32_t wanted, uint32_t before) {
  if (!recordView_ || !replyView_ || wanted == 0 || wanted > bufferLines_) return Outcome::NotTaken;
  // Ends the validity of the previous lines() before the host is asked to write again.
  view_.unmap();
  uint8_t* p = recordView_.data();
  plat::bytes::putLe32(p + offsetof(DevIfFileMapScn, LinesWanted), wanted);
  plat::bytes::putLe32(p + offsetof(DevIfFileMapScn, LinesDelivered), before);
  plat::bytes::putLe32(p + offsetof(DevIfFileMapScn, BytesPerLine), geometry_.bytesPerRow);
  plat::bytes::putLe32(p + offsetof(DevIfFileMapScn, BandLines), bufferLines_);
  plat::bytes::putLe16(p + offsetof(DevIfFileMapScn, PaletteCount), 0);
  p[offsetof(DevIfFileMapScn, Result)] = 2;
  p[offsetof(DevIfFileMapScn, NextPage)] = 0;
  // Must be cleared before the send, or the 1 of the previous request would end the wait at once.
  p[offsetof(DevIfFileMapScn, Done)] = 0;
  replyView_.data()[0] = 0;
  taken_ = false;
  // A host that went away during the send may have started the scan: the
  // request is broken, not merely refused.
  if (msg::sendMessage(Session().hDevIF, DIF_FILEMAPSCN, 0, 0) != plat::ipc::Result::Ok ||
      replyView_.data()[0] != 1)
    return hostGone() ? Outcome::Broken : Outcome::NotTaken;
  taken_ = true;
  // Look 0 checks the host as well. There is no time limit: only the flag or the loss of the host
  // ends the wait.
  for (int look = 0; loadByte(p + offsetof(DevIfFileMapScn, Done)) != 1; ++look) {
    if (look % kLooksPerHostCheck == 0 && hostGone()) return Outcome::Broken;
    std::this_thread::sleep_for(kDonePoll);
  }
  DevIfFileMapScn r;
  std::memcpy(&r, p, sizeof r);
  status_ = r.Result;
  // The 2 written before the send counts as stopped too, so the host must have set 0 for a
  // delivery.
  if (status_ != 0) return Outcome::Stopped;
  morePages_ = r.NextPage == 1;
  colorCount_ = r.PaletteCount;
  std::memcpy(colors_, r.Palette, sizeof colors_);
  // ScanHost adds exactly the lines it wrote; and the colours must fit the
  // bitmap's table (nothing is read past it).
  if (r.LinesDelivered != uint64_t{before} + wanted ||
      (geometry_.bitsPerPixel != 24 && colorCount_ > geometry_.paletteSlots()) || colorCount_ > 256)
    return Outcome::Broken;
  uint64_t size = 0;
  const uint64_t needed = uint64_t{geometry_.bytesPerRow} * wanted;
  // The size is tested before mapping, since touching mapped pages beyond the end of a file raises
  // a signal.
  if (file_.size(size) != plat::file::Status::Ok || size < needed ||
      view_.map(file_, false) != plat::file::Status::Ok || view_.size() < needed)
    return Outcome::Unreadable;
  return Outcome::Delivered;
}

}  // namespace scansource
