// The folder tree's list files and records: desktop.cfg, sharetop.cfg and
// ~sharetop.cfg read field by field (each read opens the file anew, with
// no sharing; a missing, empty or locked file gives the defaults) and
// written whole through a temporary file, the two folder lists and the
// record files behind them.
#include <paperdesk/app.h>

#include <QCoreApplication>
#include <QTimer>

#include <ctime>

#include "fdr_lists.h"
#include "fdr_items.h"
#include "fdr_view.h"

namespace paperdesk {

namespace pf = plat::file;
using tree::FolderRecord;
using tree::RecordFile;

namespace {
constexpr const char* kDesktopFile = "desktop.cfg";
constexpr const char* kShareTopFile = "sharetop.cfg";
constexpr const char* kShareWorkFile = "~sharetop.cfg";
}  // namespace

std::optional<std::vector<uint8_t>> FolderLists::readListFile(const char* name) const {
  pf::File f;
  uint64_t size = 0;
  if (f.open(desktopFolder_ + name, pf::kRead, pf::kShareNone, pf::Create::OpenExisting) != pf::Status::Ok ||
      f.size(size) != pf::Status::Ok)
    return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (f.readAt(0, bytes.data(), bytes.size()) != pf::Status::Ok) return std::nullopt;
  return bytes;
}

namespace {
std::optional<tree::DesktopInformation> desktopOf(const std::optional<std::vector<uint8_t>>& bytes) {
  return bytes ? tree::decodeDesktop(*bytes) : std::nullopt;
}
std::optional<tree::ShareFolderList> shareListOf(const std::optional<std::vector<uint8_t>>& bytes) {
  return bytes ? tree::decodeShareList(*bytes) : std::nullopt;
}
}  // namespace

FolderLists::FolderLists(CPaperdeskFdrView& view, std::string desktopFolder)
    : view_(view), desktopFolder_(std::move(desktopFolder)) {}

FolderLists::~FolderLists() { writePendingDesktopView(); }

// --- desktop.cfg ------------------------------------------------------------------

int FolderLists::ReadDesktopViewExtent(int32_t* x, int32_t* y) {
  if (auto d = desktopOf(readListFile(kDesktopFile))) {
    if (x) *x = d->extentX;
    if (y) *y = d->extentY;
  }
  return 1;
}

int FolderLists::ReadDesktopViewOrigin(int32_t* x, int32_t* y) {
  if (auto d = desktopOf(readListFile(kDesktopFile))) {
    if (x) *x = d->originX;
    if (y) *y = d->originY;
  }
  return 1;
}

uint32_t FolderLists::ReadDesktopExpandState() {
  auto d = desktopOf(readListFile(kDesktopFile));
  return d && d->rootExpanded ? 1 : 0;
}

FolderNo FolderLists::ReadDesktopLastFolderNo() {
  auto d = desktopOf(readListFile(kDesktopFile));
  return d ? d->current : 0;
}

uint32_t FolderLists::ReadNumberOfDesktopFolders() {
  auto d = desktopOf(readListFile(kDesktopFile));
  return d ? uint32_t(d->folders.size()) : 0;
}

FolderNo FolderLists::ReadDesktopFolderNo(uint32_t index) {
  auto d = desktopOf(readListFile(kDesktopFile));
  return d && index < d->folders.size() ? d->folders[index] : 0;
}

int FolderLists::WriteDesktopInformation() {
  tree::DesktopInformation d{desktopExtent_[0], desktopExtent_[1], desktopOrigin_[0], desktopOrigin_[1],
                             desktopExpanded_, CPaperdeskApp::current().GetCurrentFolderNo(), {}};
  d.folders.reserve(desktop_.size());
  for (const RecordFile& r : desktop_)
    if (r.isOpen()) d.folders.push_back(r.record().number());
  std::vector<uint8_t> bytes = tree::encodeDesktop(d);
  bytes.resize(28 + 4 * desktop_.size(), 0);  // the slots of records that did not open stay 0
  // A file that already holds these bytes is left as it is: each start
  // stores the folder it opens, most often the one stored, and the write
  // is a durable replace (two waits for the disk before the tiles paint).
  desktopViewPending_ = false;
  desktopViewWritten_ = readListFile(kDesktopFile) == bytes ||
                        pf::replaceContent(desktopFolder_ + kDesktopFile, bytes) == pf::Status::Ok;
  return desktopViewWritten_ ? 1 : 0;
}

void FolderLists::writePendingDesktopView() {
  if (desktopViewPending_) WriteDesktopInformation();
}

// --- sharetop.cfg and ~sharetop.cfg -------------------------------------------------------------

uint32_t FolderLists::ReadShareExpandState() {
  auto s = shareListOf(readListFile(kShareTopFile));
  return s && s->rootExpanded ? 1 : 0;
}

uint32_t FolderLists::ReadNumberOfShareTopFolders() {
  auto s = shareListOf(readListFile(kShareTopFile));
  return s ? uint32_t(s->folders.size()) : 0;
}

uint32_t FolderLists::ReadNumberOfShareFolders() {
  auto s = shareListOf(readListFile(kShareWorkFile));
  return s ? uint32_t(s->folders.size()) : 0;
}

FolderNo FolderLists::ReadShareFolderNo(uint32_t index) {
  auto s = shareListOf(readListFile(kShareWorkFile));
  return s && index < s->folders.size() ? s->folders[index] : kSharedRoot;
}

int FolderLists::WriteShareFolderLists() {
  tree::ShareFolderList top{sharedExpanded_, {}}, all{sharedExpanded_, {}};
  for (const RecordFile& r : shared_) {
    if (!r.isOpen()) continue;
    all.folders.push_back(r.record().number());
    if (r.record().level() == 0) top.folders.push_back(r.record().number());
  }
  std::vector<uint8_t> topBytes = tree::encodeShareList(top), allBytes = tree::encodeShareList(all);
  allBytes.resize(8 + 4 * shared_.size(), 0);
  // Each file is replaced whole: a failed write keeps the lists there were.
  // A file that already holds its list is left as it is (the refresh
  // writes the lists after every click).
  if (readListFile(kShareTopFile) != topBytes &&
      pf::replaceContent(desktopFolder_ + kShareTopFile, topBytes) != pf::Status::Ok)
    return 0;
  if (readListFile(kShareWorkFile) != allBytes &&
      pf::replaceContent(desktopFolder_ + kShareWorkFile, allBytes) != pf::Status::Ok)
    return 0;
  return 1;
}

int FolderLists::SaveShareTopFolders() {
  WriteShareFolderLists();
  pf::remove(desktopFolder_ + kShareWorkFile);
  return 1;
}

int FolderLists::CloseShareFolderList() {
  SaveShareTopFolders();
  for (RecordFile& r : shared_) {
    if (!r.isOpen()) continue;
    FolderRecord rec = r.record();
    if (rec.level() != 0) {
      DeleteFolderInformation(rec.number(), r);
    } else {
      rec.setExpanded(false);
      r.close();
    }
  }
  shared_.clear();
  return 1;
}

FolderNo FolderLists::GetNewShareFolderNo() {
  std::vector<FolderNo> used;
  used.reserve(shared_.size());
  for (const RecordFile& r : shared_)
    if (r.isOpen()) used.push_back(r.record().number());
  return tree::smallestFreeNumber(tree::FolderKind::Shared, used).value_or(0);
}

// --- records ------------------------------------------------------------------------------

std::string FolderLists::recordPath(FolderNo folder) const {
  const std::string name = tree::recordFileName(folder);
  return name.empty() ? std::string() : desktopFolder_ + name;
}

size_t FolderLists::indexIn(const List& list, FolderNo folder) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].isOpen() && list[i].record().number() == folder) return i;
  return list.size();
}

size_t FolderLists::subtreeEnd(const List& list, size_t i) {
  if (i >= list.size() || !list[i].isOpen()) return std::min(i + 1, list.size());
  const uint32_t level = list[i].record().level();
  size_t end = i + 1;
  while (end < list.size() && (!list[end].isOpen() || list[end].record().level() > level)) ++end;
  // Entries whose records did not open belong to no folder after them.
  while (end > i + 1 && !list[end - 1].isOpen()) --end;
  return end;
}

void FolderLists::removeEntries(List& list, size_t from, size_t to, bool deleteRecords) {
  for (size_t i = from; i < to; ++i) {
    if (!list[i].isOpen()) continue;
    view_.Items().forgetDropOn(list[i].record().number());
    if (deleteRecords) DeleteFolderInformation(list[i].record().number(), list[i]);
    else list[i].close();
  }
  list.erase(list.begin() + std::ptrdiff_t(from), list.begin() + std::ptrdiff_t(to));
}

std::optional<FolderRecord> FolderLists::FindFolderInformation(FolderNo folder) {
  if (!tree::kindOf(folder) || !CPaperdeskFdrView::IsUserFolder(folder)) return std::nullopt;
  const List& list = listOf(folder);
  const size_t i = indexIn(list, folder);
  if (i == list.size()) return std::nullopt;
  return list[i].record();
}

int FolderLists::CreateFolderInformation(FolderNo folder, RecordFile& record) {
  const std::string path = recordPath(folder);
  return !path.empty() && record.create(path, folder) == pf::Status::Ok ? 1 : 0;
}

int FolderLists::OpenFolderInformation(FolderNo folder, RecordFile& record) {
  const std::string path = recordPath(folder);
  if (path.empty() || record.open(path) != pf::Status::Ok) return 0;
  // A record of another number would be found under that number.
  if (record.record().number() != folder) {
    record.close();
    return 0;
  }
  return 1;
}

int FolderLists::DeleteFolderInformation(FolderNo folder, RecordFile& record) {
  record.close();
  const std::string path = recordPath(folder);
  if (path.empty()) return 0;
  pf::remove(path);
  return 1;
}

int FolderLists::GetFolderInformationFileStatus(FolderNo folder, uint16_t date[7]) {
  const std::string path = recordPath(folder);
  pf::Times t;
  if (path.empty() || pf::times(path, t) != pf::Status::Ok) return 0;
  const time_t when = t.created().tv_sec;
  std::tm tm{};
  if (!::localtime_r(&when, &tm)) return 0;
  const uint16_t v[7] = {uint16_t(tm.tm_year + 1900), uint16_t(tm.tm_mon + 1), uint16_t(tm.tm_mday),
                         uint16_t(tm.tm_hour),        uint16_t(tm.tm_min),     uint16_t(tm.tm_sec), 0};
  std::copy(v, v + 7, date);
  return 1;
}

// --- view origins and extents ----------------------------------------------------------------

// Origin and extent: folder 0's in desktop.cfg (a set writes it), a user
// folder's in its record (values 0 and 1 the origin, 2 and 3 the extent).
int FolderLists::getViewValues(FolderNo folder, size_t first, int* x, int* y) {
  int32_t* const desk = first == 0 ? desktopOrigin_ : desktopExtent_;
  if (folder == kDesktopRoot) {
    if (x) *x = desk[0];
    if (y) *y = desk[1];
    return 1;
  }
  const auto rec = FindFolderInformation(folder);
  if (!rec) return 0;
  if (x) *x = rec->viewValue(first);
  if (y) *y = rec->viewValue(first + 1);
  return 1;
}

int FolderLists::setViewValues(FolderNo folder, size_t first, int x, int y) {
  int32_t* const desk = first == 0 ? desktopOrigin_ : desktopExtent_;
  if (folder == kDesktopRoot) {
    // The area sets both after every change of a tile; desktop.cfg is
    // written again only when they change (or its last write failed), and
    // once the calls running now have returned to the event loop, so that a
    // run of imports writes it once rather than at each new row of tiles.
    // Any other write of desktop.cfg, and the end of the tree, write the
    // values pending.
    if ((desktopViewWritten_ || desktopViewPending_) && desk[0] == x && desk[1] == y) return 1;
    desk[0] = x;
    desk[1] = y;
    if (!QCoreApplication::instance()) {
      WriteDesktopInformation();
      return 1;
    }
    if (!desktopViewTimer_) {
      desktopViewTimer_ = std::make_unique<QTimer>();
      desktopViewTimer_->setSingleShot(true);
      desktopViewTimer_->setInterval(0);
      QObject::connect(desktopViewTimer_.get(), &QTimer::timeout, [this] { writePendingDesktopView(); });
    }
    desktopViewPending_ = true;
    if (!desktopViewTimer_->isActive()) desktopViewTimer_->start();
    return 1;
  }
  auto rec = FindFolderInformation(folder);
  if (!rec) return 0;
  rec->setViewValue(first, x);
  rec->setViewValue(first + 1, y);
  return 1;
}

// --- the lists at start and end ------------------------------------------------------------------

void FolderLists::loadDesktopList() {
  const auto d = desktopOf(readListFile(kDesktopFile));
  if (!d) return;
  desktopExtent_[0] = d->extentX;
  desktopExtent_[1] = d->extentY;
  desktopOrigin_[0] = d->originX;
  desktopOrigin_[1] = d->originY;
  desktopExpanded_ = d->rootExpanded;
  desktop_.resize(d->folders.size());
  for (size_t i = 0; i < d->folders.size(); ++i) {
    // Only Desktop numbers belong here; a number listed twice opens once.
    if (d->folders[i] >> 16 == 0) OpenFolderInformation(d->folders[i], desktop_[i]);
  }
}

void FolderLists::loadSharedList(bool readOnlyTest) {
  const auto s = shareListOf(readListFile(kShareWorkFile));
  if (!s) return;
  shared_.resize(s->folders.size());
  for (size_t i = 0; i < s->folders.size(); ++i) {
    RecordFile& r = shared_[i];
    if (s->folders[i] >> 16 != 1 || !OpenFolderInformation(s->folders[i], r) || !readOnlyTest) continue;
    FolderRecord rec = r.record();
    tree::SubFolderList test;
    const bool writable = test.open(rec.directory(), false) == pf::Status::Ok;
    test.close();
    rec.setState(rec.available(), !writable);
  }
}

void FolderLists::closeDesktopList() {
  writePendingDesktopView();
  for (RecordFile& r : desktop_) r.close();
  desktop_.clear();
}

}  // namespace paperdesk
