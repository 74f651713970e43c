// The counted access to a document's DocumentInformation record: the
// kept mappings of Desktop folders and the field-by-field exchange of a
// shared folder's private copy.
#include <paperdesk/document_record_access.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <plat/file_identity.h>

#include <atomic>
#include <cstring>

#include "record_read_ahead.h"
#include "store_app.h"
#include "tile_places.h"

namespace paperdesk {

namespace fs = plat::file;

namespace {

// The byte ranges a shared folder's file and its private copy exchange;
// the per-computer fields (status 0, selection 8, position 12 and 16) and
// the current page (288) are not among them.
struct Range {
  size_t offset, bytes;
};
constexpr Range kSharedFields[] = {{4, 4}, {20, 4 + 4 + 4 + 256}, {292, 436 - 292}, {436, 14}, {452, 8}};

void copyFields(const DocumentInformation& from, DocumentInformation& to) {
  const auto* f = reinterpret_cast<const uint8_t*>(&from);
  auto* t = reinterpret_cast<uint8_t*>(&to);
  for (const Range& r : kSharedFields) std::memcpy(t + r.offset, f + r.offset, r.bytes);
}

// Reads a whole record of at least 460 bytes whose number is `document`
// (a file shorter than the record reads short and is refused).
bool readRecord(const fs::File& f, DocumentNo document, DocumentInformation& out) {
  return f.readAt(0, &out, sizeof out) == fs::Status::Ok && out.documentNo == document;
}
// The same, with the file's length.
bool readRecord(const fs::File& f, DocumentNo document, DocumentInformation& out, uint64_t& size) {
  return f.size(size) == fs::Status::Ok && size >= kDocumentInformationBytes && readRecord(f, document, out);
}

// Kept mappings take one of the process's mapped areas each, of which the
// system allows about 65,000: past this many, records are unmapped when
// their last access ends, as they were before.
constexpr int kMaxKeptMappings = 30000;
std::atomic<int> keptMappings{0};

bool takeKeptMapping() {
  int n = keptMappings.load(std::memory_order_relaxed);
  while (n < kMaxKeptMappings)
    if (keptMappings.compare_exchange_weak(n, n + 1, std::memory_order_relaxed)) return true;
  return false;
}

thread_local RecordFolderReads* folderReads = nullptr;

}  // namespace

RecordFolderReads::RecordFolderReads(FolderNo folder, const std::string& path, std::vector<DocumentNo> ahead)
    : folder_(folder), path_(path), outer_(folderReads) {
  if (open_.open(path) != fs::Status::Ok) return;
  folderReads = this;
  // Only where the tiles are bound from one read of their records.
  if (ahead.empty() || theApp().settings().majorVer < 2 || theApp().GetViewMode() == 1) return;
  const unsigned threads = RecordReadAhead::threadsFor(ahead.size());
  if (threads == 0) return;
  // The folder before the first read; a change within one tick of the file
  // system's clock could keep its times, so only a folder that had settled
  // is trusted.
  begun_ = fs::folderIdentityAt(path);
  if (begun_ && !fs::settledAt(*begun_, fs::realTimeNow())) begun_.reset();
  ahead_ = std::make_unique<RecordReadAhead>(open_, folder, std::move(ahead), threads);
}

bool RecordFolderReads::folderAsWhenBegun() const {
  return ahead_ && begun_ && fs::folderIdentityAt(path_) == begun_;
}

RecordFolderReads::~RecordFolderReads() {
  ahead_.reset();
  if (folderReads == this) folderReads = outer_;
}

DocumentRecordAccess& DocumentRecordAccess::noted() {
  tile_places::note(&tile_);
  return *this;
}

DocumentInformation* DocumentRecordAccess::Lock(bool reread) {
  if (count_ == 0) Open(reread);
  else if (reread) Reload();
  DocumentInformation* record =
      mode_ == Mode::Mapped ? reinterpret_cast<DocumentInformation*>(view_.data()) : copy_.get();
  if (record) ++count_;
  return record;
}

const DocumentInformation* DocumentRecordAccess::held() const {
  return mode_ == Mode::Mapped ? reinterpret_cast<const DocumentInformation*>(view_.data()) : copy_.get();
}

const DocumentInformation* DocumentRecordAccess::asLastRead() const {
  if (mode_ == Mode::Mapped)
    return view_.size() >= kDocumentInformationBytes ? reinterpret_cast<const DocumentInformation*>(view_.data())
                                                     : snapshot_.get();
  return copy_.get();
}

int DocumentRecordAccess::Unlock(bool write) {
  if (count_ == 0) return 0;
  if (--count_ == 0) Close(write);
  else if (write) Update();
  return 1;
}

DocumentRecordAccess::~DocumentRecordAccess() { closeMapping(); }

std::string DocumentRecordAccess::recordPath() {
  std::string path;
  tile_.GetDocumentInformationFileName(path, true, true);
  return path;
}

void DocumentRecordAccess::forget() {
  closeMapping();
  copy_.reset();
  snapshot_.reset();
}

void DocumentRecordAccess::closeMapping() {
  view_.unmap();
  if (keptMapping_) keptMappings.fetch_sub(1, std::memory_order_relaxed);
  keptMapping_ = false;
}

void DocumentRecordAccess::setCopyStatus(bool ok) {
  if (!copy_ || copy_->status == uint32_t(ok)) return;
  copy_->status = ok ? 1 : 0;
  tile_.repaint();
}

int DocumentRecordAccess::Open(bool reread) {
  if (!tile_.documentNo()) return 0;
  const std::string path = recordPath();
  if (tile_.folderKind() == DesktopFolder) {
    mode_ = Mode::Mapped;
    if (view_.size() >= kDocumentInformationBytes && view_.stillMaps(path) &&
        reinterpret_cast<const DocumentInformation*>(view_.data())->documentNo == tile_.documentNo())
      return 1;
    closeMapping();
    fs::File f;
    if (f.open(path, fs::kReadWrite, fs::kShareAll, fs::Create::OpenExisting) != fs::Status::Ok) {
      tile_.failure("OpenDocumentInformation", "open " + path);
      return 0;
    }
    if (view_.map(f, true) != fs::Status::Ok) return 0;
    // Checked through the mapping, which is as long as the file: a record
    // shorter than its count or of another number (a copied or damaged
    // file) is refused and kept.
    if (view_.size() < kDocumentInformationBytes ||
        reinterpret_cast<const DocumentInformation*>(view_.data())->documentNo != tile_.documentNo()) {
      view_.unmap();
      tile_.failure("OpenDocumentInformation", "record " + path);
      return 0;
    }
    copy_.reset();
    snapshot_.reset();  // the snapshot gives way to the record itself
    return 1;
  }
  mode_ = Mode::Copy;
  const bool read = reread || !copy_;
  if (!copy_) copy_ = std::make_unique<DocumentInformation>();
  const bool ok = !read || readSharedFile();
  setCopyStatus(ok);
  return ok ? 1 : 0;
}

bool DocumentRecordAccess::readOnce(DocumentInformation& out) { return readOnce(out, nullptr); }

bool DocumentRecordAccess::readOnce(DocumentInformation& out, std::shared_ptr<const DocumentInformation>* ahead) {
  if (!tile_.documentNo() || tile_.folderKind() != DesktopFolder) return false;
  if (!folderReads || folderReads->folder_ != tile_.GetFolderNo()) {
    fs::File f;
    return f.open(recordPath(), fs::kRead, fs::kShareAll, fs::Create::OpenExisting) == fs::Status::Ok &&
           readRecord(f, tile_.documentNo(), out);
  }
  if (folderReads->ahead_) {
    std::shared_ptr<const DocumentInformation> read;
    switch (folderReads->ahead_->take(tile_.documentNo(), read)) {
      case RecordReadAhead::Taken::Read:
        if (ahead) *ahead = std::move(read);
        else out = *read;
        return true;
      case RecordReadAhead::Taken::Refused: return false;
      case RecordReadAhead::Taken::NotAhead: break;
    }
  }
  return readRecordIn(folderReads->open_, tile_.GetFolderNo(), tile_.documentNo(), out);
}

const DocumentInformation* DocumentRecordAccess::readSnapshot() {
  if (mode_ != Mode::Mapped || view_.data()) return nullptr;
  // Taken from the opening's read-ahead, the record stays where it was read.
  std::shared_ptr<const DocumentInformation> ahead;
  DocumentInformation r{};
  if (!readOnce(r, &ahead)) return nullptr;
  snapshot_ = ahead ? std::move(ahead) : std::make_shared<const DocumentInformation>(r);
  return snapshot_.get();
}

int DocumentRecordAccess::Reload() {
  if (mode_ != Mode::Copy || !copy_) return 0;
  const bool ok = readSharedFile();
  setCopyStatus(ok);
  return ok ? 1 : 0;
}

bool DocumentRecordAccess::readSharedFile() {
  const std::string path = recordPath();
  fs::File f;
  DocumentInformation file{};
  if (f.open(path, fs::kRead, fs::kShareRead, fs::Create::OpenExisting) != fs::Status::Ok ||
      !readRecord(f, tile_.documentNo(), file)) {
    tile_.failure("OpenDocumentInformation", "read " + path);
    return false;
  }
  DocumentInformation& c = *copy_;
  copyFields(file, c);
  // Each computer keeps its own current page, within the pages there are.
  if (c.currentPage < 2 || file.pageCount < 2) c.currentPage = 1;
  else if (c.currentPage >= file.pageCount) c.currentPage = file.pageCount;
  return true;
}

bool DocumentRecordAccess::writeSharedFile() {
  const std::string path = recordPath();
  fs::File f;
  DocumentInformation file{};
  uint64_t size = 0;
  bool ok = f.open(path, fs::kReadWrite, fs::kShareRead, fs::Create::OpenExisting) == fs::Status::Ok &&
            readRecord(f, tile_.documentNo(), file, size);
  if (ok) {
    copyFields(*copy_, file);
    file.currentPage = 1;
    // Every write-back toggles the length between 460 and 464 bytes.
    ok = f.resize(size == kDocumentInformationBytes ? kDocumentInformationLongBytes : kDocumentInformationBytes) ==
             fs::Status::Ok &&
         f.writeAt(0, &file, sizeof file) == fs::Status::Ok && f.close() == fs::Status::Ok;
  }
  if (!ok) tile_.failure("UpdateDocumentInformation", "write " + path);
  setCopyStatus(ok);
  return ok;
}

int DocumentRecordAccess::Update() {
  tile_.trace("UpdateDocumentInformation");
  if (mode_ != Mode::Copy || !copy_ || !tile_.writable_) return 1;
  return writeSharedFile() ? 1 : 0;
}

int DocumentRecordAccess::Close(bool write) {
  if (mode_ == Mode::Mapped) {
    if (!keptMapping_ && !(view_.data() && takeKeptMapping())) closeMapping();
    else keptMapping_ = view_.data() != nullptr;
  } else if (write && tile_.writable_ && copy_) writeSharedFile();
  count_ = 0;
  return 1;
}

DocumentInformation* DocumentRecordAccess::Create() {
  tile_.trace("CreateDocumentInformation");
  if (!tile_.documentNo()) return nullptr;
  Close(false);
  closeMapping();
  const std::string path = recordPath();
  fs::File f;
  const auto fail = [&](bool created) -> DocumentInformation* {
    tile_.failure("CreateDocumentInformation", "create " + path);
    closeMapping();
    f.close();
    if (created) fs::remove(path);
    copy_.reset();
    snapshot_.reset();
    return nullptr;
  };
  if (f.open(path, fs::kReadWrite, fs::kShareNone, fs::Create::Always) != fs::Status::Ok) return fail(false);
  if (f.resize(kDocumentInformationBytes) != fs::Status::Ok) return fail(true);
  if (tile_.folderKind() == DesktopFolder) {
    // Mapped through an open that shares everything, as a record opened
    // later is: the mapping outlives the open and keeps its share modes.
    if (f.close() != fs::Status::Ok ||
        f.open(path, fs::kReadWrite, fs::kShareAll, fs::Create::OpenExisting) != fs::Status::Ok ||
        view_.map(f, true) != fs::Status::Ok)
      return fail(true);
    mode_ = Mode::Mapped;
    count_ = 1;
    return reinterpret_cast<DocumentInformation*>(view_.data());
  }
  DocumentInformation initial{};
  initial.status = 1;
  initial.documentNo = tile_.documentNo();
  initial.updateDate = localNow();
  if (f.writeAt(0, &initial, sizeof initial) != fs::Status::Ok || f.close() != fs::Status::Ok) return fail(true);
  copy_ = std::make_unique<DocumentInformation>(initial);
  mode_ = Mode::Copy;
  count_ = 1;
  return copy_.get();
}

int DocumentRecordAccess::Delete() {
  tile_.trace("DeleteDocumentInformation");
  if (!tile_.documentNo()) return 0;
  forget();
  count_ = 0;
  if (tile_.writable_) fs::remove(recordPath());
  return 1;
}

}  // namespace paperdesk
