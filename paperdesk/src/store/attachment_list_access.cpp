// The counted access to a document's attachment list: mapped in a Desktop
// folder, a private copy in a shared one.
#include <paperdesk/attachment_list_access.h>
#include <paperdesk/fdr_doc_ctrl.h>

#include <algorithm>
#include <cstring>

#include "store_app.h"

namespace paperdesk {

namespace fs = plat::file;

std::string AttachmentListAccess::listPath() {
  std::string path;
  tile_.GetOriginalDataInformationFileName(path, true, true);
  return path;
}

// The pointer leads straight into the view or the copy, so it is dead once Close, a new Open or
// Create releases that storage.
OriginalDataInformation* AttachmentListAccess::held() {
  if (mode_ == Mode::Mapped) return reinterpret_cast<OriginalDataInformation*>(view_.data());
  return copy_.empty() ? nullptr : reinterpret_cast<OriginalDataInformation*>(copy_.data());
}

// The number of entries that fit behind the 8-byte head. The test for fewer than 8 bytes keeps the
// unsigned subtraction from wrapping around.
size_t AttachmentListAccess::capacity() const {
  const size_t bytes = mode_ == Mode::Mapped ? view_.size() : copy_.size();
  return bytes < 8 ? 0 : (bytes - 8) / sizeof(OriginalDataEntry);
}

// Accepts a list only if the file holds a full head, the head names this tile's document and the
// file is long enough for the entries it counts. The count is checked before the buffer is sized
// from it. Bytes beyond the counted entries are not read.
bool AttachmentListAccess::readFile(const fs::File& f, std::vector<uint8_t>& out, uint64_t& size) {
  OriginalDataInformation head{};
  if (f.size(size) != fs::Status::Ok || size < sizeof head || f.readAt(0, &head, sizeof head) != fs::Status::Ok ||
      head.documentNo != tile_.documentNo() || originalDataBytes(head.count) > size)
    return false;
  out.assign(originalDataBytes(head.count), 0);
  return f.readAt(0, out.data(), out.size()) == fs::Status::Ok;
}

int AttachmentListAccess::Open(bool reread) {
  if (!tile_.documentNo()) return 0;
  const std::string path = listPath();
  fs::File f;
  std::vector<uint8_t> bytes;
  uint64_t size = 0;
  if (tile_.folderKind() == DesktopFolder) {
    mode_ = Mode::Mapped;
    view_.unmap();
    file_.close();
    if (f.open(path, fs::kReadWrite, fs::kShareAll, fs::Create::OpenExisting) != fs::Status::Ok) return 0;
    // In mapped mode the bytes read are only a check that the list is valid; the callers work on
    // the view.
    if (!readFile(f, bytes, size)) {
      tile_.failure("OpenOriginalDataInformation", "list " + path);
      return 0;
    }
    if (view_.map(f, true) != fs::Status::Ok) return 0;
    // The file handle moves into the object so that it stays open as long as the view, until
    // Close.
    file_ = std::move(f);
    return 1;
  }
  mode_ = Mode::Copy;
  // A copy already held is reused unless reread is set; rereading drops it, along with changes not
  // yet written.
  if (!reread && !copy_.empty()) return 1;
  copy_.clear();
  if (f.open(path, fs::kRead, fs::kShareRead, fs::Create::OpenExisting) != fs::Status::Ok) return 0;
  if (!readFile(f, bytes, size)) {
    tile_.failure("OpenOriginalDataInformation", "list " + path);
    return 0;
  }
  copy_ = std::move(bytes);
  return 1;
}

// In mapped mode write has no effect, because changes were made in the mapped file itself. A
// private copy goes back to the file only when write is set and the tile is writable. The count is
// reset, so pointers from earlier locks are dead afterwards.
int AttachmentListAccess::Close(bool write) {
  if (mode_ == Mode::Mapped) {
    view_.unmap();
    file_.close();
  } else if (!copy_.empty()) {
    if (write && tile_.writable_) {
      const std::string path = listPath();
      OriginalDataInformation* list = held();
      // Limits the size to the entries the copy can hold, so a count set too high doesn't make the
      // write read past the buffer.
      const size_t bytes = originalDataBytes(std::min<size_t>(list->count, capacity()));
      fs::File f;
      const bool ok = f.open(path, fs::kReadWrite, fs::kShareNone, fs::Create::OpenExisting) == fs::Status::Ok &&
                      f.resize(bytes) == fs::Status::Ok && f.writeAt(0, copy_.data(), bytes) == fs::Status::Ok &&
                      f.close() == fs::Status::Ok;
      if (!ok) tile_.failure("CloseOriginalDataInformation", "write " + path);
    }
    copy_.clear();
  }
  count_ = 0;
  return 1;
}

// Only the first lock opens the list; a nested one gets the same data and its reread is ignored. A
// null result is not counted and needs no Unlock.
OriginalDataInformation* AttachmentListAccess::Lock(bool reread) {
  if (count_ == 0 && !Open(reread)) return nullptr;
  OriginalDataInformation* list = held();
  if (list) ++count_;
  return list;
}

// The write flag of the last unlock decides. After two locks, Unlock(true) followed by
// Unlock(false) writes no private copy back.
int AttachmentListAccess::Unlock(bool write) {
  if (count_ == 0) return 0;
  if (--count_ == 0) Close(write);
  return 1;
}

// Returns the new list already locked once, so the caller owes one Unlock.
OriginalDataInformation* AttachmentListAccess::Create(uint32_t entries) {
  tile_.trace("CreateOriginalDataInformation");
  if (!tile_.documentNo()) return nullptr;
  Close(false);
  const std::string path = listPath();
  const size_t bytes = originalDataBytes(entries);
  fs::File f;
  // View and handles are released before the file is removed. created is false when the open
  // itself failed, so in that case no file is touched.
  const auto fail = [&](bool created) -> OriginalDataInformation* {
    tile_.failure("CreateOriginalDataInformation", "create " + path);
    view_.unmap();
    f.close();
    file_.close();
    if (created) fs::remove(path);
    copy_.clear();
    return nullptr;
  };
  if (f.open(path, fs::kReadWrite, fs::kShareNone, fs::Create::Always) != fs::Status::Ok) return fail(false);
  if (f.resize(bytes) != fs::Status::Ok) return fail(true);
  if (tile_.folderKind() == DesktopFolder) {
    if (view_.map(f, true) != fs::Status::Ok) return fail(true);
    file_ = std::move(f);
    mode_ = Mode::Mapped;
  } else {
    // The file is sized for the requested entries, but the head starts with a count of 0.
    const OriginalDataInformation head{tile_.documentNo(), 0};
    if (f.writeAt(0, &head, sizeof head) != fs::Status::Ok || f.close() != fs::Status::Ok) return fail(true);
    copy_.assign(bytes, 0);
    std::memcpy(copy_.data(), &head, sizeof head);
    mode_ = Mode::Copy;
  }
  count_ = 1;
  return held();
}

// Closes without writing first, so that no view or handle is held on the file. The file is removed
// only if the tile is writable, yet the result is 1 either way.
int AttachmentListAccess::Delete() {
  tile_.trace("DeleteOriginalDataInformation");
  if (!tile_.documentNo()) return 0;
  Close(false);
  if (tile_.writable_) fs::remove(listPath());
  return 1;
}

}  // namespace paperdesk
