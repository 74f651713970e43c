// The dust box's files: the list dustbox.cfg, each copy's record
// dustdoc<N>.cfg and its attachment list org<N>.cfg, with their counted
// accesses.  The list is read whole and written whole through
// plat::file::replaceContent, so a failed write keeps the old list.  A
// record is mapped while accessed; one too short for its own depth is
// refused and kept (the copy shows as not found), never deleted.
#include <paperdesk/app.h>
#include <paperdesk/dust_box.h>
#include <paperdesk/paperdesk_view.h>
#include <paperdesk/store_texts.h>
#include <plat/document_journal.h>
#include <plat/bytes.h>
#include <plat/file.h>

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <string_view>
#include <utility>
#include <cstring>

#include "store_app.h"

namespace paperdesk {

namespace fs = plat::file;

// --- pure -------------------------------------------------------------------------

std::vector<DustDocumentNo> decodeDustBoxList(const std::vector<uint8_t>& bytes) {
  std::vector<DustDocumentNo> out;
  if (bytes.size() < 4) return out;
  const uint64_t count = plat::bytes::le32(bytes.data());
  const uint64_t held = (bytes.size() - 4) / 4;
  const uint64_t n = std::min(count, held);
  out.reserve(size_t(n));
  for (uint64_t i = 0; i < n; ++i) out.push_back(plat::bytes::le32(bytes.data() + 4 + 4 * i));
  return out;
}

std::vector<uint8_t> encodeDustBoxList(const std::vector<DustDocumentNo>& numbers) {
  std::vector<uint8_t> out(4 + 4 * numbers.size());
  plat::bytes::putLe32(out.data(), uint32_t(numbers.size()));
  for (size_t i = 0; i < numbers.size(); ++i) plat::bytes::putLe32(out.data() + 4 + 4 * i, numbers[i]);
  return out;
}

DustDocumentNo lowestFreeDustNumber(const std::vector<DustDocumentNo>& numbers) {
  std::vector<bool> taken(numbers.size() + 2, false);
  for (DustDocumentNo n : numbers)
    if (n < taken.size()) taken[n] = true;
  DustDocumentNo n = 1;
  while (taken[n]) ++n;
  return n;
}

namespace {
// A Shift-JIS lead byte (names from older computers may be in the code page).
bool leadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
}  // namespace

std::vector<std::string> splitNamePath(const std::string& path, uint32_t depth) {
  std::vector<std::string> out(size_t(depth) + 1);
  size_t i = 0;
  for (uint32_t c = 0; c <= depth && i < path.size(); ++c) {
    std::string part;
    while (i < path.size() && path[i] != '\\') {
      const size_t n = leadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size() ? 2 : 1;
      if (part.size() + n <= kDustComponentBytes - 1) part.append(path, i, n);
      i += n;
    }
    while (i < path.size() && path[i] == '\\') ++i;
    out[c] = part;
  }
  return out;
}

std::string joinOriginalPlace(const std::vector<std::string>& components, uint32_t from, uint32_t to) {
  if (components.empty()) return {};
  const uint32_t depth = uint32_t(components.size() - 1);
  if (from > depth) from = depth;
  if (to == 0 || to > depth) to = depth;
  std::string out;
  for (uint32_t i = from; i <= to; ++i) {
    if (i > from) out += '\\';
    out += components[i];
  }
  return out;
}

bool dustRecordFits(const uint8_t* bytes, size_t size) {
  if (size < sizeof(DustDocumentInformation)) return false;
  const uint32_t depth = plat::bytes::le32(bytes + offsetof(DustDocumentInformation, depth));
  return depth < (size - 580) / 512 && dustRecordBytes(depth) <= size;
}

// --- the list ------------------------------------------------------------------------

namespace {
std::string listPath() { return theApp().dustboxPath() + "dustbox.cfg"; }

std::vector<DustDocumentNo> readList() {
  if (theApp().dustboxPath().empty()) return {};
  fs::File f;
  if (f.open(listPath(), fs::kRead, fs::kShareNone, fs::Create::OpenExisting) != fs::Status::Ok) return {};
  uint64_t size = 0;
  if (f.size(size) != fs::Status::Ok || size < 4 || size > 4 + 4ull * (kMaxDustDocuments + 1)) {
    // A list longer than any the box can hold is read by its first entries.
    if (size <= 4) return {};
    size = 4 + 4ull * (kMaxDustDocuments + 1);
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  size_t got = 0;
  if (f.readSomeAt(0, bytes.data(), bytes.size(), got) != fs::Status::Ok) return {};
  bytes.resize(got);
  auto numbers = decodeDustBoxList(bytes);
  if (numbers.size() > kMaxDustDocuments) numbers.resize(kMaxDustDocuments);
  return numbers;
}

bool writeList(const std::vector<DustDocumentNo>& numbers) {
  if (theApp().dustboxPath().empty()) return false;
  // A failure keeps the old list.
  return fs::replaceContent(listPath(), encodeDustBoxList(numbers)) == fs::Status::Ok;
}
}  // namespace

std::vector<DustDocumentNo> CDustBoxWnd::listNumbers() const { return readList(); }

uint32_t CDustBoxWnd::GetNumberOfDustDocument() const { return uint32_t(readList().size()); }

DustDocumentNo CDustBoxWnd::GetDustDocumentNoByIndex(uint32_t index) const {
  const auto numbers = readList();
  return index < numbers.size() ? numbers[index] : 0;
}

DustDocumentNo CDustBoxWnd::GetNewDustDocumentNo() const {
  // The tiles are the list while the window exists.
  if (window_) {
    std::vector<DustDocumentNo> numbers;
    for (const auto& t : tiles_)
      if (t) numbers.push_back(t->GetDustDocumentNo());
    return lowestFreeDustNumber(numbers);
  }
  return lowestFreeDustNumber(readList());
}

namespace {

// A copy's own journal (plat::DocumentJournal) is this before its record's stem.
constexpr std::string_view kJournalMark = ".journal-";

// The number of a copy's file: "dustdoc<n>." or "org<n>." or "org<n>_",
// also after the '.' of a write's temporary file; 0 for any other name.
DustDocumentNo numberOfDustFile(std::string_view name) {
  if (name.starts_with('.')) name.remove_prefix(1);
  for (const std::string_view stem : {std::string_view("dustdoc"), std::string_view("org")}) {
    if (!name.starts_with(stem)) continue;
    size_t end = stem.size();
    DustDocumentNo n = 0;
    while (end < name.size() && end < stem.size() + 9 && std::isdigit(static_cast<unsigned char>(name[end])))
      n = n * 10 + DustDocumentNo(name[end++] - '0');
    const bool marked = end < name.size() && (name[end] == '.' || (stem == "org" && name[end] == '_'));
    return end > stem.size() && marked ? n : 0;
  }
  return 0;
}

// Every file of the copy `copy` (and its writes' temporary files).
void removeDustFilesOf(const std::string& folder, DustDocumentNo copy) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (numberOfDustFile(e->d_name) == copy) names.emplace_back(e->d_name);
    ::closedir(d);
  }
  for (const std::string& name : names) {
    uint8_t attributes = 0;
    if (fs::attributes(folder + name, attributes) == fs::Status::Ok && (attributes & fs::kAttrReadOnly))
      fs::setAttributes(folder + name, attributes & ~fs::kAttrReadOnly);
    fs::remove(folder + name);
  }
}

}  // namespace

void removeUnlistedDustFiles(const std::string& folder, const std::vector<DustDocumentNo>& listed) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  // The files of each unlisted number, and the numbers a journal names.
  std::map<DustDocumentNo, std::vector<std::string>> left;
  std::vector<DustDocumentNo> journaled;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.starts_with(kJournalMark)) {
      // ".journal-dustdoc<n>", or its working name ".journal-dustdoc<n>.part".
      journaled.push_back(numberOfDustFile(std::string(name.substr(kJournalMark.size())) + "."));
      continue;
    }
    const DustDocumentNo n = numberOfDustFile(name);
    if (n && std::find(listed.begin(), listed.end(), n) == listed.end()) left[n].emplace_back(name);
  }
  ::closedir(d);
  // A number with a journal is a copy or a deletion another process is
  // still at, or one the recovery could not end: its files stay.
  for (const auto& [n, names] : left) {
    if (std::find(journaled.begin(), journaled.end(), n) != journaled.end()) continue;
    for (const std::string& name : names) {
      const std::string path = folder + name;
      uint8_t attributes = 0;
      if (fs::attributes(path, attributes) == fs::Status::Ok && (attributes & fs::kAttrReadOnly))
        fs::setAttributes(path, attributes & ~fs::kAttrReadOnly);
      fs::remove(path);
    }
  }
}

void removeUnlistedDustFiles() { removeUnlistedDustFiles(theApp().dustboxPath(), readList()); }

DustRecovered recoverDustBox() {
  DustRecovered done;
  const std::string folder = theApp().dustboxPath();
  if (folder.empty()) return done;
  CPaperdeskView store;
  plat::recoverDocumentJournals(
      folder,
      [&](uint32_t copy, const std::string&, bool deleted) {
        if (!deleted) ++done.copiesTakenAway;
        // The copy's record and image files went with its journal; its
        // attachments and its number go here.
        removeDustCopyForGood(copy);
        removeDustFilesOf(folder, copy);
      },
      [&store](const std::string& words) { return store.operations().RemoveMovedSource(words); });
  return done;
}

void tellDustBoxRecovered() {
  const DustRecovered done = recoverDustBox();
  RecoveryNews news;
  news.notDeleted = done.copiesTakenAway;
  tellRecoveredLater(theApp().mainWindow(), news);
}

bool removeDustCopyForGood(DustDocumentNo copy) {
  CDustDocCtrl t;
  if (!t.SetDustDocumentNo(copy)) return false;
  // The list first: a crash then leaves only unlisted files.
  std::vector<DustDocumentNo> numbers = readList();
  if (std::erase(numbers, copy)) writeList(numbers);
  uint8_t attributes = 0;
  if (fs::attributes(t.recordPath(), attributes) == fs::Status::Ok) t.DeleteDustDocument(false, 0, 0);
  return true;
}

int CDustBoxWnd::UpdateDustBoxInformation() {
  std::vector<DustDocumentNo> numbers;
  for (const auto& t : tiles_)
    if (t && t->GetDustDocumentNo()) numbers.push_back(t->GetDustDocumentNo());
  writeList(numbers);
  return 1;
}

void CDustBoxWnd::UnlistDustCopies(const std::function<bool(const CDustDocCtrl&)>& goes) {
  std::vector<DustDocumentNo> numbers;
  for (const auto& t : tiles_)
    if (t && t->GetDustDocumentNo() && !goes(*t)) numbers.push_back(t->GetDustDocumentNo());
  writeList(numbers);
}

int CDustBoxWnd::AddDustBoxInformation(DustDocumentNo number) {
  auto numbers = readList();
  numbers.push_back(number);
  return writeList(numbers) ? 1 : 0;
}

// --- the record ------------------------------------------------------------------------

CDustDocCtrl::CDustDocCtrl() = default;

CDustDocCtrl::~CDustDocCtrl() {
  DestroyWindow();
  CloseDustDocumentInformation();
  CloseOriginalDataInformation();
}

int CDustDocCtrl::SetDustDocumentNo(DustDocumentNo number) {
  // Without a dust box folder no copy has files.
  if (number == 0 || theApp().dustboxPath().empty()) return 0;
  number_ = number;
  return 1;
}

std::string CDustDocCtrl::recordPath() const {
  return theApp().dustboxPath() + "dustdoc" + std::to_string(number_) + ".cfg";
}
std::string CDustDocCtrl::imagePath() const {
  return theApp().dustboxPath() + "dustdoc" + std::to_string(number_) + "." + CFdrDocCtrl::originalExtension();
}
std::string CDustDocCtrl::attachmentListPath() const {
  return theApp().dustboxPath() + "org" + std::to_string(number_) + ".cfg";
}

namespace {

// A new (or emptied) file of `bytes` bytes at `path`, mapped for writing
// into `file` and `view`; false, with no file left there, when it could
// not be made.
bool createMapped(const std::string& path, uint64_t bytes, fs::File& file, fs::Mapping& view) {
  fs::File f;
  if (f.open(path, fs::kReadWrite, fs::kShareNone, fs::Create::Always) != fs::Status::Ok) return false;
  fs::Mapping m;
  if (f.resize(bytes) != fs::Status::Ok || m.map(f, true) != fs::Status::Ok) {
    f.close();
    fs::remove(path);
    return false;
  }
  file = std::move(f);
  view = std::move(m);
  return true;
}

}  // namespace

DustDocumentInformation* CDustDocCtrl::LockDustDocumentInformation() {
  if (count_ == 0 && !OpenDustDocumentInformation()) return nullptr;
  if (!view_.data()) return nullptr;
  ++count_;
  return reinterpret_cast<DustDocumentInformation*>(view_.data());
}

int CDustDocCtrl::UnlockDustDocumentInformation(DustDocumentInformation*) {
  if (count_ == 0) return 0;
  if (--count_ == 0) CloseDustDocumentInformation();
  return 1;
}

int CDustDocCtrl::OpenDustDocumentInformation() {
  if (!number_) return 0;
  const std::string path = recordPath();
  fs::File f;
  if (f.open(path, fs::kReadWrite, fs::kShareNone, fs::Create::OpenExisting) != fs::Status::Ok) return 0;
  uint64_t size = 0;
  if (f.size(size) != fs::Status::Ok) return 0;
  fs::Mapping m;
  if (m.map(f, true) != fs::Status::Ok || !dustRecordFits(m.data(), m.size())) {
    // A damaged or short record is kept: the copy shows as not found, and
    // nothing the user deleted is lost by opening it.
    return 0;
  }
  file_ = std::move(f);
  view_ = std::move(m);
  depth_ = reinterpret_cast<DustDocumentInformation*>(view_.data())->depth;
  count_ = 0;
  return 1;
}

int CDustDocCtrl::CloseDustDocumentInformation() {
  view_.unmap();
  file_.close();
  count_ = 0;
  return 1;
}

DustDocumentInformation* CDustDocCtrl::CreateDustDocumentInformation() {
  CloseDustDocumentInformation();
  if (!number_ || !createMapped(recordPath(), dustRecordBytes(depth_), file_, view_)) return nullptr;
  count_ = 1;
  return reinterpret_cast<DustDocumentInformation*>(view_.data());
}

int CDustDocCtrl::DeleteDustDocumentInformation() {
  CloseDustDocumentInformation();
  if (number_) fs::remove(recordPath());
  return 1;
}

// --- the attachment list -----------------------------------------------------------------

OriginalDataInformation* CDustDocCtrl::LockOriginalDataInformation() {
  if (orgCount_ == 0 && !OpenOriginalDataInformation()) return nullptr;
  ++orgCount_;
  return reinterpret_cast<OriginalDataInformation*>(orgView_.data());
}

int CDustDocCtrl::UnlockOriginalDataInformation(OriginalDataInformation*) {
  if (orgCount_ == 0) return 0;
  if (--orgCount_ == 0) CloseOriginalDataInformation();
  return 1;
}

int CDustDocCtrl::OpenOriginalDataInformation() {
  if (!number_) return 0;
  const std::string path = attachmentListPath();
  fs::File f;
  if (f.open(path, fs::kReadWrite, fs::kShareNone, fs::Create::OpenExisting) != fs::Status::Ok) return 0;
  fs::Mapping m;
  const bool mapped = m.map(f, true) == fs::Status::Ok && m.size() >= sizeof(OriginalDataInformation);
  const auto* list = mapped ? reinterpret_cast<const OriginalDataInformation*>(m.data()) : nullptr;
  // A list of another copy or one shorter than its count is refused and kept.
  if (!list || list->documentNo != number_ || originalDataBytes(list->count) > m.size()) return 0;
  orgFile_ = std::move(f);
  orgView_ = std::move(m);
  orgCount_ = 0;
  return 1;
}

int CDustDocCtrl::CloseOriginalDataInformation() {
  if (!orgView_.data()) {
    orgFile_.close();
    orgCount_ = 0;
    return 1;
  }
  // The file keeps the bytes its entries need.
  const auto* list = reinterpret_cast<const OriginalDataInformation*>(orgView_.data());
  const uint64_t needed = originalDataBytes(list->count);
  const bool trim = needed != orgView_.size();
  orgView_.unmap();
  if (trim) orgFile_.resize(needed);
  orgFile_.close();
  orgCount_ = 0;
  return 1;
}

OriginalDataInformation* CDustDocCtrl::CreateOriginalDataInformation(uint32_t entries) {
  CloseOriginalDataInformation();
  if (!number_ || !createMapped(attachmentListPath(), originalDataBytes(entries), orgFile_, orgView_)) return nullptr;
  orgCount_ = 1;
  return reinterpret_cast<OriginalDataInformation*>(orgView_.data());
}

int CDustDocCtrl::DeleteOriginalDataInformation() {
  orgView_.unmap();
  orgFile_.close();
  orgCount_ = 0;
  if (number_) fs::remove(attachmentListPath());
  return 1;
}

}  // namespace paperdesk
