// CFdrDocCtrl: the names of a document's files and the counted access to
// its DocumentInformation record.  A Desktop folder's record is mapped and
// changed in place; the mapping is kept when the last access ends and used
// again while the record's name still names the mapped file (a shared
// mapping shows every process's writes at once), since mapping and
// unmapping a record for each access dominated the area's work over a
// folder of thousands.  A shared folder's is read into a private copy and
// written back field by field, so that the per-computer fields (status,
// selection, tile position, current page) stay in the copy.  Every length
// is checked before a record is used: a short or foreign file is refused
// and left as it is.
#include <paperdesk/fdr_doc_ctrl.h>
#include <scribe/records.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>

#include "store_app.h"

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


// Reads a whole record of at least 460 bytes whose number is `document`.
bool readRecord(const fs::File& f, DocumentNo document, DocumentInformation& out, uint64_t& size) {
  return f.size(size) == fs::Status::Ok && size >= kDocumentInformationBytes &&
         f.readAt(0, &out, sizeof out) == fs::Status::Ok && out.documentNo == document;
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

}  // namespace

DocumentDate localNow() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  ::localtime_r(&ts.tv_sec, &tm);
  return {uint16_t(tm.tm_year + 1900), uint16_t(tm.tm_mon + 1), uint16_t(tm.tm_mday),          uint16_t(tm.tm_hour),
          uint16_t(tm.tm_min),         uint16_t(tm.tm_sec),     uint16_t(ts.tv_nsec / 1000000)};
}


void CFdrDocCtrl::SetFolder(FolderNo folder, const std::string& path, FolderKind kind, bool writable) {
  CloseDocumentInformation(false);
  closeMapping();
  copy_.reset();
  placedKnown_ = false;
  folder_ = folder;
  folderPath_ = path;
  kind_ = kind;
  writable_ = kind == DesktopFolder || writable;
}

void CFdrDocCtrl::trace(const char* method) const {
  const uint8_t level = theApp().settings().debugMode;
  if (level == 2 || level == 3)
    theApp().WriteLog(std::string("CFdrDocCtrl::") + method + "()", "Document No = " + std::to_string(document_));
}

void CFdrDocCtrl::failure(const char* method, const std::string& what) const {
  if (theApp().settings().debugMode == 4)
    theApp().WriteLog(std::string("CFdrDocCtrl::") + method + "()",
                   "Failure " + what + " : Document No = " + std::to_string(document_));
}

// --- names ------------------------------------------------------------------------

std::string CFdrDocCtrl::originalExtension() {
  const auto& scribe = theApp().scribe;
  if (!scribe.module) return {};
  auto list = std::make_unique<ScribeFormatList>();
  using Fn = uint32_t (*)(ScribeFormatList*);
  if (!scribe.entry<Fn>(ScribeEntry::ScribeGetSupportFormat)(list.get())) return {};
  for (uint32_t i = 0; i < std::min(list->dwNumFormats, SCRIBE_MAX_FORMATS); ++i) {
    const ScribeFormatEntry& e = list->aFormat[i];
    if (e.byPgFileForm == 1) return std::string(e.szExtension, strnlen(e.szExtension, sizeof e.szExtension));
  }
  return {};
}

int CFdrDocCtrl::GetDocumentInformationFileName(std::string& out, bool withPath, bool withExtension, uint32_t naming) {
  out = documentFileStem("doc", kind_, folder_, document_, naming) + (withExtension ? ".cfg" : "");
  if (withPath) {
    std::string path;
    if (theApp().GetFolderPath(folder_, &path) && !path.empty()) folderPath_ = path;
    out = pathOf(out);
  }
  return 1;
}

int CFdrDocCtrl::GetDocumentFileName(std::string& out, bool withPath, bool withExtension, uint32_t naming) {
  out = documentFileStem("doc", kind_, folder_, document_, naming);
  if (withExtension) out += "." + originalExtension();
  if (withPath) out = pathOf(out);
  return 1;
}

namespace {
std::string named(const char* prefix, FolderKind kind, FolderNo f, DocumentNo d, bool withExtension) {
  return documentFileStem(prefix, kind, f, d) + (withExtension ? ".cfg" : "");
}
}  // namespace

int CFdrDocCtrl::GetDocumentOpenInformationFileName(std::string& out, bool withPath, bool withExtension) {
  out = named("docopen", kind_, folder_, document_, withExtension);
  if (withPath) out = pathOf(out);
  return 1;
}

int CFdrDocCtrl::GetOriginalDataInformationFileName(std::string& out, bool withPath, bool withExtension) {
  out = named("org", kind_, folder_, document_, withExtension);
  if (withPath) out = pathOf(out);
  return 1;
}

int CFdrDocCtrl::GetOriginalDataListOpenInformationFileName(std::string& out, bool withPath, bool withExtension) {
  out = named("orglst", kind_, folder_, document_, withExtension);
  if (withPath) out = pathOf(out);
  return 1;
}

std::string CFdrDocCtrl::recordPath() {
  std::string path;
  GetDocumentInformationFileName(path, true, true);
  return path;
}

// --- access -----------------------------------------------------------------------

DocumentInformation* CFdrDocCtrl::LockDocumentInformation(bool reread) {
  if (count_ == 0) OpenDocumentInformation(reread);
  else if (reread) ReloadDocumentInformation();
  DocumentInformation* record =
      mode_ == Mode::Mapped ? reinterpret_cast<DocumentInformation*>(view_.data()) : copy_.get();
  if (record) ++count_;
  return record;
}

const DocumentInformation* CFdrDocCtrl::recordAsLastRead() const {
  if (mode_ == Mode::Mapped)
    return view_.size() >= kDocumentInformationBytes ? reinterpret_cast<const DocumentInformation*>(view_.data())
                                                      : nullptr;
  return copy_.get();
}

int CFdrDocCtrl::UnlockDocumentInformation(DocumentInformation*, bool write) {
  if (count_ == 0) return 0;
  if (const DocumentInformation* r =
          mode_ == Mode::Mapped ? reinterpret_cast<const DocumentInformation*>(view_.data()) : copy_.get()) {
    placed_ = {r->left, r->top, r->left + int32_t(r->width), r->top + int32_t(r->height)};
    placedKnown_ = true;
  }
  if (--count_ == 0) CloseDocumentInformation(write);
  else if (write) UpdateDocumentInformation();
  return 1;
}

void CFdrDocCtrl::closeMapping() {
  view_.unmap();
  if (keptMapping_) keptMappings.fetch_sub(1, std::memory_order_relaxed);
  keptMapping_ = false;
}

void CFdrDocCtrl::setCopyStatus(bool ok) {
  if (!copy_ || copy_->status == uint32_t(ok)) return;
  copy_->status = ok ? 1 : 0;
  repaint();
}

int CFdrDocCtrl::OpenDocumentInformation(bool reread) {
  if (!document_) return 0;
  const std::string path = recordPath();
  if (kind_ == DesktopFolder) {
    mode_ = Mode::Mapped;
    if (view_.size() >= kDocumentInformationBytes && view_.stillMaps(path) &&
        reinterpret_cast<const DocumentInformation*>(view_.data())->documentNo == document_)
      return 1;
    closeMapping();
    fs::File f;
    DocumentInformation head{};
    uint64_t size = 0;
    if (f.open(path, fs::kReadWrite, fs::kShareAll, fs::Create::OpenExisting) != fs::Status::Ok) {
      failure("OpenDocumentInformation", "open " + path);
      return 0;
    }
    // A short record would be mapped past its end; one of another number
    // (a copied or damaged file) is refused and kept.
    if (!readRecord(f, document_, head, size)) {
      failure("OpenDocumentInformation", "record " + path);
      return 0;
    }
    return view_.map(f, true) == fs::Status::Ok ? 1 : 0;
  }
  mode_ = Mode::Copy;
  const bool read = reread || !copy_;
  if (!copy_) copy_ = std::make_unique<DocumentInformation>();
  const bool ok = !read || readSharedFile();
  setCopyStatus(ok);
  return ok ? 1 : 0;
}

bool CFdrDocCtrl::readRecordOnce(DocumentInformation& out) {
  if (!document_ || kind_ != DesktopFolder) return false;
  fs::File f;
  uint64_t size = 0;
  return f.open(recordPath(), fs::kRead, fs::kShareAll, fs::Create::OpenExisting) == fs::Status::Ok &&
         readRecord(f, document_, out, size);
}

int CFdrDocCtrl::ReloadDocumentInformation() {
  if (mode_ != Mode::Copy || !copy_) return 0;
  const bool ok = readSharedFile();
  setCopyStatus(ok);
  return ok ? 1 : 0;
}

bool CFdrDocCtrl::readSharedFile() {
  const std::string path = recordPath();
  fs::File f;
  DocumentInformation file{};
  uint64_t size = 0;
  if (f.open(path, fs::kRead, fs::kShareRead, fs::Create::OpenExisting) != fs::Status::Ok ||
      !readRecord(f, document_, file, size)) {
    failure("OpenDocumentInformation", "read " + path);
    return false;
  }
  DocumentInformation& c = *copy_;
  copyFields(file, c);
  // Each computer keeps its own current page, within the pages there are.
  if (c.currentPage < 2 || file.pageCount < 2) c.currentPage = 1;
  else if (c.currentPage >= file.pageCount) c.currentPage = file.pageCount;
  return true;
}

bool CFdrDocCtrl::writeSharedFile() {
  const std::string path = recordPath();
  fs::File f;
  DocumentInformation file{};
  uint64_t size = 0;
  bool ok = f.open(path, fs::kReadWrite, fs::kShareRead, fs::Create::OpenExisting) == fs::Status::Ok &&
            readRecord(f, document_, file, size);
  if (ok) {
    copyFields(*copy_, file);
    file.currentPage = 1;
    // Every write-back toggles the length between 460 and 464 bytes.
    ok = f.resize(size == kDocumentInformationBytes ? kDocumentInformationLongBytes : kDocumentInformationBytes) ==
             fs::Status::Ok &&
         f.writeAt(0, &file, sizeof file) == fs::Status::Ok && f.close() == fs::Status::Ok;
  }
  if (!ok) failure("UpdateDocumentInformation", "write " + path);
  setCopyStatus(ok);
  return ok;
}

int CFdrDocCtrl::UpdateDocumentInformation() {
  trace("UpdateDocumentInformation");
  if (mode_ != Mode::Copy || !copy_ || !writable_) return 1;
  return writeSharedFile() ? 1 : 0;
}

int CFdrDocCtrl::CloseDocumentInformation(bool write) {
  if (mode_ == Mode::Mapped) {
    if (!keptMapping_ && !(view_.data() && takeKeptMapping())) closeMapping();
    else keptMapping_ = view_.data() != nullptr;
  }
  else if (write && writable_ && copy_) writeSharedFile();
  count_ = 0;
  return 1;
}

DocumentInformation* CFdrDocCtrl::CreateDocumentInformation() {
  trace("CreateDocumentInformation");
  if (!document_) return nullptr;
  CloseDocumentInformation(false);
  closeMapping();
  const std::string path = recordPath();
  fs::File f;
  const auto fail = [&](bool created) -> DocumentInformation* {
    failure("CreateDocumentInformation", "create " + path);
    closeMapping();
    f.close();
    if (created) fs::remove(path);
    copy_.reset();
    return nullptr;
  };
  if (f.open(path, fs::kReadWrite, fs::kShareNone, fs::Create::Always) != fs::Status::Ok) return fail(false);
  if (f.resize(kDocumentInformationBytes) != fs::Status::Ok) return fail(true);
  if (kind_ == DesktopFolder) {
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
  initial.documentNo = document_;
  initial.updateDate = localNow();
  if (f.writeAt(0, &initial, sizeof initial) != fs::Status::Ok || f.close() != fs::Status::Ok) return fail(true);
  copy_ = std::make_unique<DocumentInformation>(initial);
  mode_ = Mode::Copy;
  count_ = 1;
  return copy_.get();
}

int CFdrDocCtrl::DeleteDocumentInformation() {
  trace("DeleteDocumentInformation");
  if (!document_) return 0;
  closeMapping();
  copy_.reset();
  count_ = 0;
  if (writable_) fs::remove(recordPath());
  return 1;
}

}  // namespace paperdesk
