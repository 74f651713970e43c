/*
 * Keeps the folder tree's data on disk in two ways: fixed-size records are used directly in a
 * mapping, and lists of sub-folder names are used through a copy in memory. Opening a list loads
 * its names and keeps the file handle for later changes. Append and remove write the list back
 * whole, while rename writes a single slot. Closing a list also forgets its names, so a list has
 * to be open before it can be changed. The count at the end follows such lists from directory to
 * directory.
 */
#include "record_files.h"

#include <paperdesk/app.h>

#include <plat/bytes.h>
#include <plat/path.h>
#include <plat/text.h>

#include <algorithm>
#include <cstring>

namespace paperdesk::tree {

namespace pf = plat::file;

CPaperdeskApp& app() { return CPaperdeskApp::current(); }

std::string joinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string withSlash(std::string_view dir) {
  std::string out(dir);
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

// --- the record ---------------------------------------------------------------

pf::Status RecordFile::create(const std::string& path, FolderNo no) {
  close();
  pf::Status s = file_.open(path, pf::kReadWrite, pf::kShareNone, pf::Create::Always);
  if (s != pf::Status::Ok) return s;
  s = file_.resize(kFolderRecordSize);
  if (s == pf::Status::Ok) s = map_.map(file_, true);
  // A mapping that succeeds but is too short for a record is a failure too, reported as IoError.
  if (s != pf::Status::Ok || map_.size() < kFolderRecordSize) {
    close();
    pf::remove(path);
    return s == pf::Status::Ok ? pf::Status::IoError : s;
  }
  std::memset(map_.data(), 0, kFolderRecordSize);
  plat::bytes::putLe32(map_.data() + 4, no);
  // The upper 16 bits tell the kind: number 0x00000005 gets kDesktopRoot as its parent, 0x00010005
  // gets kSharedRoot.
  plat::bytes::putLe32(map_.data() + 8, no >> 16 == 0 ? kDesktopRoot : kSharedRoot);
  return pf::Status::Ok;
}

pf::Status RecordFile::open(const std::string& path) {
  close();
  pf::Status s = file_.open(path, pf::kReadWrite, pf::kShareNone, pf::Create::OpenExisting);
  if (s != pf::Status::Ok) return s;
  uint64_t size = 0;
  s = file_.size(size);
  // The file must have its full size before it is mapped, since record() spans all of it: a file
  // of 300 bytes is first grown to 560.
  if (s == pf::Status::Ok && size < kFolderRecordSize) s = file_.resize(kFolderRecordSize);
  if (s == pf::Status::Ok) s = map_.map(file_, true);
  if (s != pf::Status::Ok || map_.size() < kFolderRecordSize) {
    close();
    return s == pf::Status::Ok ? pf::Status::IoError : s;
  }
  record().setTreeItem(0);
  return pf::Status::Ok;
}

void RecordFile::close() {
  map_.unmap();
  file_.close();
}

// --- the sub-folder list ------------------------------------------------------------

namespace {
constexpr size_t kNewListBytes = 268;
// At most one entry per number of a kind is ever used.
constexpr size_t kMaxEntries = 0xFFFF;
size_t listBytes(size_t n) { return n == 0 ? kNewListBytes : 4 + kSubFolderNameSize * n + 3; }
}  // namespace

pf::Status SubFolderList::open(const std::string& dir, bool readOnly) {
  close();
  pf::Status s = file_.open(joinPath(dir, kSubFolderListName), readOnly ? pf::kRead : pf::kReadWrite, pf::kShareRead,
                            pf::Create::OpenExisting);
  if (s == pf::Status::Ok) s = read();
  if (s != pf::Status::Ok) close();
  return s;
}

pf::Status SubFolderList::create(const std::string& dir) {
  close();
  const std::string path = joinPath(dir, kSubFolderListName);
  // Create::New fails when a list exists, and the return below comes before the removal, so an
  // existing list is not deleted.
  pf::Status s = file_.open(path, pf::kReadWrite, pf::kShareRead, pf::Create::New);
  if (s != pf::Status::Ok) return s;
  s = write();
  if (s != pf::Status::Ok) {
    close();
    pf::remove(path);
  }
  return s;
}

void SubFolderList::close() {
  file_.close();
  entries_.clear();
}

pf::Status SubFolderList::read() {
  entries_.clear();
  uint64_t size = 0;
  if (pf::Status s = file_.size(size); s != pf::Status::Ok) return s;
  if (size < 4) return pf::Status::Ok;  // an empty file lists nothing
  // One read of as much as the most entries a list can name.
  std::vector<char> bytes(size_t(std::min<uint64_t>(size, 4 + kSubFolderNameSize * kMaxEntries)));
  size_t got = 0;
  if (pf::Status s = file_.readSomeAt(0, bytes.data(), bytes.size(), got); s != pf::Status::Ok) return s;
  if (got < 4) return pf::Status::Ok;
  // The stored count is only an upper bound: a list that claims 1000 names but holds two and a
  // half slots gives (got - 4) / kSubFolderNameSize = 2, and the half slot is dropped.
  const size_t n = std::min<size_t>(plat::bytes::le32(reinterpret_cast<const uint8_t*>(bytes.data())),
                                    (got - 4) / kSubFolderNameSize);
  entries_.reserve(n);
  for (size_t i = 0; i < n; ++i)
    entries_.emplace_back(plat::text::terminatedText(bytes.data() + 4 + kSubFolderNameSize * i, kSubFolderNameSize));
  return pf::Status::Ok;
}

pf::Status SubFolderList::write() {
  std::vector<uint8_t> bytes(listBytes(entries_.size()), 0);
  plat::bytes::putLe32(bytes.data(), uint32_t(entries_.size()));
  for (size_t i = 0; i < entries_.size(); ++i)
    plat::text::putTerminated(reinterpret_cast<char*>(bytes.data() + 4 + kSubFolderNameSize * i), kSubFolderNameSize,
                              entries_[i]);
  // Shrinking first and growing after keeps the count and the entries it
  // names inside the file at every moment.
  uint64_t size = 0;
  if (pf::Status s = file_.size(size); s != pf::Status::Ok) return s;
  // A longer list grows the file before the write and a shorter one cuts it after, so the count
  // does not name slots beyond the end.
  if (bytes.size() > size)
    if (pf::Status s = file_.resize(bytes.size()); s != pf::Status::Ok) return s;
  if (pf::Status s = file_.writeAt(0, bytes.data(), bytes.size()); s != pf::Status::Ok) return s;
  if (bytes.size() < size) return file_.resize(bytes.size());
  return pf::Status::Ok;
}

std::vector<std::string> SubFolderList::names() const {
  std::vector<std::string> out;
  // Skipped entries shift the positions, so an index into this result is not the one find gives.
  for (const std::string& e : entries_)
    if (plat::path::isPlainFileName(e)) out.push_back(e);
  return out;
}

size_t SubFolderList::find(std::string_view name) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i] == name) return i + 1;
  return 0;
}

pf::Status SubFolderList::append(std::string_view name) {
  if (!isOpen()) return pf::Status::InvalidArgument;
  if (entries_.size() >= kMaxEntries) return pf::Status::DiskFull;
  entries_.emplace_back(plat::text::cutAtBoundary(name, kMaxPathBytes));
  const pf::Status s = write();
  // After a failed write the file may differ from entries_, so the list is closed; a further
  // append returns InvalidArgument until it is opened again.
  if (s != pf::Status::Ok) close();
  return s;
}

pf::Status SubFolderList::remove(std::string_view name) {
  const size_t at = find(name);
  if (!isOpen() || at == 0) return pf::Status::NotFound;
  entries_.erase(entries_.begin() + std::ptrdiff_t(at - 1));
  const pf::Status s = write();
  if (s != pf::Status::Ok) close();
  return s;
}

pf::Status SubFolderList::rename(std::string_view from, std::string_view to) {
  const size_t at = find(from);
  if (!isOpen() || at == 0) return pf::Status::NotFound;
  if (to.size() > kMaxRenameBytes) return pf::Status::InvalidArgument;
  entries_[at - 1] = std::string(to);
  std::vector<uint8_t> slot(kSubFolderNameSize, 0);
  plat::text::putTerminated(reinterpret_cast<char*>(slot.data()), kSubFolderNameSize, to);
  // Only the renamed slot is written: for at = 3 it starts at 4 + kSubFolderNameSize * 2, and the
  // count and the other slots stay as they are.
  return file_.writeAt(4 + kSubFolderNameSize * (at - 1), slot.data(), slot.size());
}

// --- counting ------------------------------------------------------------------------

uint32_t countAllSubFolders(const std::string& dir) {
  SubFolderList list;
  if (list.open(dir, true) != pf::Status::Ok) return 0;
  const std::vector<std::string> names = list.names();
  // Closed before the descent, so that no handle stays open for each level.
  list.close();
  uint32_t n = 0;
  for (const std::string& name : names) {
    const std::string sub = joinPath(dir, name);
    if (!fitsRecord(sub)) continue;
    // A listed sub-folder counts even when its own list cannot be read: A and B listed here and C
    // listed in A give (1 + 1) + 1 = 3.
    n += 1 + countAllSubFolders(sub);
  }
  return n;
}

}  // namespace paperdesk::tree
