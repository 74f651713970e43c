// CDustDocCtrl: copying a document into the dust box, deleting a copy for
// good, and putting a copy back into its original folder.  The source and
// the restored document are reached through window-less tiles of their
// folders, under the folder's handling lock; the copy's pages are written
// from the document's own page files without decoding.
#include <paperdesk/app.h>
#include <paperdesk/dust_box.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <paperdesk/panes.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/file.h>
#include <plat/write_back.h>
#include <scribe/memblk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "document_journal.h"
#include "library_calls.h"
#include "store_app.h"

namespace paperdesk {

namespace fs = plat::file;

namespace {

// A window-less tile of a document of any folder; false when the folder
// is unknown.
bool bindTile(CFdrDocCtrl& t, FolderNo folder, DocumentNo document) {
  std::string path;
  if (!theApp().GetFolderPath(folder, &path) || path.empty()) return false;
  if (!t.SetFolder(folder, path)) return false;
  return document == 0 || t.SetDocumentNo(document) != 0;
}

void copyText(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

void showProgress(bool progress, float position) {
  if (progress) theApp().SetProgressStatus(1, uint32_t(std::max(0.0f, position) + 0.5f), 0);
}

// Removes a stored file that may be read-only.
void removeDustFile(const std::string& path) {
  uint8_t attributes = 0;
  if (fs::attributes(path, attributes) == fs::Status::Ok && (attributes & fs::kAttrReadOnly))
    fs::setAttributes(path, attributes & ~fs::kAttrReadOnly);
  fs::remove(path);
}


// The folder's handling lock for one operation.
struct FolderLock {
  FolderLock(CPaperdeskView& s, FolderNo f) : store(s), folder(f) { held = s.SetDocumentHandlingInformation(f, &mine); }
  ~FolderLock() {
    if (held) store.ResetDocumentHandlingInformation(folder, &mine);
  }
  CPaperdeskView& store;
  FolderNo folder;
  int mine = 0;
  int held = 0;
};

}  // namespace

// --- copying in -------------------------------------------------------------------

bool CDustDocCtrl::copyPage(CFdrDocCtrl& from, uint32_t k, uint32_t pages, const II_FILEINFO& info) {
  II_PGINFO* page = nullptr;
  if (!from.GetPageInformation(&page, k, false, false) || !page) return false;
  bool ok = false;
  PageFileReference reference;
  II_ANNOINFO* empty = nullptr;
  II_MEMBLK annotation = page->Anno;
  if (!GetMemoryBlockPointer(&annotation) && (empty = newEmptyAnnotation())) {
    annotation = globalBlock(empty);
    annotation.lpData = empty;
  }
  if (page->PgImg.dwKind == II_MEMBLK_PAGEREF && readPageFileReference(page->PgImg, reference)) {
    auto p = std::make_unique<ScribeExWriteParam>();
    putLibraryPath(p->szFileName, imagePath());
    fileInfoInto(*p, info);
    p->dwPgNo = k;
    p->dwNumPgs = pages;
    putLibraryPath(p->szPgFile, reference.path);
    p->byPgFileMode = reference.pageFileFlag;
    p->dwPgFileNo = reference.page;
    p->Tmb = k ? page->Tmb : emptyBlock();
    p->Anno = annotation;
    ok = scribeCall<uint32_t (*)(ScribeExWriteParam*)>(ScribeEntry::ScribeExWriteFile)(p.get()) != 0;
  } else if (page->dwPgNo == 0 && k == 0) {
    // Page 0 is the document itself: its annotations (and no pixels).
    auto open = std::make_unique<ScribeOpenParam>();
    open->byAType = FIAT_WRITE;
    putLibraryPath(open->szFileName, imagePath());
    open->byPgFileForm = CFILEFRM_RQTN;
    open->byQuality = 2;
    open->dwPgNo = 0;
    open->dwNumPgs = pages;
    open->byPgFileMode = open->byAnnoMode = 1;
    const int8_t entry = scribeCall<int8_t (*)(ScribeOpenParam*)>(ScribeEntry::ScribeOpenFile)(open.get());
    if (entry >= 0) {
      auto access = std::make_unique<ScribeAccessParam>();
      access->FileInfo = info;
      access->PgImg = access->Tmb = emptyBlock();
      access->Anno = annotation;
      access->byAcsFlg = GetMemoryBlockPointer(&annotation) ? FIPA_ANNO : 0;
      ok = scribeCall<uint32_t (*)(int8_t, ScribeAccessParam*)>(ScribeEntry::ScribeWriteFile)(entry, access.get()) != 0;
      if (!ok) scribeCall<uint32_t (*)(int8_t)>(ScribeEntry::ScribeDeleteFile)(entry);
      else scribeCall<uint32_t (*)(int8_t)>(ScribeEntry::ScribeCloseFile)(entry);
    }
  }
  // A page must come with its page file.
  freeAnnotation(empty);
  FreeOfPageInformation(&page);
  return ok;
}

bool CDustDocCtrl::fillFromFolder(FolderNo folder, DocumentNo document, DustDocumentInformation& r, bool progress,
                                  float start, float end) {
  CFdrDocCtrl from;
  if (!bindTile(from, folder, document)) return false;
  const uint32_t pages = r.pageCount;
  std::vector<uint8_t> info(imageInformationBytes(0));
  if (!from.GetDocumentInformation(info.data(), 0, nullptr)) return false;
  const II_FILEINFO fileInfo = imageInformationHead(info.data())->fileInfo;
  OriginalDataInformation* list = nullptr;
  if (r.type == 1) {
    uint32_t total = 0;
    from.GetNumberOfOriginalData(0, &total);
    list = CreateOriginalDataInformation(total);
    if (!list) {
      DeleteOriginalDataInformation();
      return false;
    }
    list->documentNo = number_;
    list->count = 0;
  }
  const auto importPage = [&](uint32_t k) {
    if (!list) return true;
    const int n = from.GetNumberOfOriginalData(k);
    for (int j = 0; j < n; ++j) {
      std::string display, stored;
      if (!from.GetNameOfOriginalData(display, k, uint32_t(j)) ||
          !from.GetFileNameOfOriginalData(stored, k, uint32_t(j)) ||
          !ImportOriginalDataFile(display, stored, k, list))
        return false;
      if (pages == 0 && progress) showProgress(true, start + (end - start) * float(j + 1) / float(n));
    }
    return true;
  };
  bool ok = true;
  float position = start;
  if (pages >= 1) {
    for (uint32_t k = 0; k <= pages && ok; ++k) {
      ok = copyPage(from, k, pages, fileInfo) && importPage(k);
      if (ok && progress && k >= 1) showProgress(true, position += (end - start) / float(pages));
    }
  } else if (list) {
    ok = from.GetNumberOfOriginalData(0) >= 1 && importPage(0);
  } else {
    // A document of neither pages nor attachments could never be put back:
    // it is refused here, so that the user is asked before it goes for good.
    ok = false;
  }
  if (list) UnlockOriginalDataInformation(list);
  return ok;
}

int CDustDocCtrl::CreateDustDocument(FolderNo folder, DocumentNo document, bool progress, float start, float end) {
  if (!number_) return 0;
  CPaperdeskApp& a = theApp();
  std::string namePath, directory, name;
  uint32_t level = 0, type = 0;
  DocumentDate date;
  CFdrDocCtrl from;
  if (!a.GetFolderName(folder, &namePath, 1) || !a.GetFolderPath(folder, &directory) ||
      !a.GetFolderLevel(folder, &level) || !bindTile(from, folder, document))
    return 0;
  DocumentInformation* source = from.LockDocumentInformation(true);
  if (!source) return 0;
  const bool usable = source->status != 0 && !from.openStatus;
  type = source->type;
  const uint32_t pages = source->pageCount;
  from.UnlockDocumentInformation(source, false);
  // A document another computer or user has open stays where it is.
  const bool inUse = (from.ExistDocumentOpenInformation() && !from.IsOwnDocumentOpenInformation()) ||
                     (from.ExistOriginalDataListOpenInformation() && !from.IsOwnOriginalDataListOpenInformation());
  uint32_t tw = 0, th = 0;
  if (!usable || inUse || !from.GetDocumentName(name) || !from.GetDocumentUpdateDate(date)) return 0;
  from.GetThumbnailSize(tw, th);
  // A document of attached files only has no page thumbnails: its tile
  // takes the size set for documents.
  if ((tw < 1 || th < 1) && pages == 0) tw = th = documentThumbnailSize();
  if (tw < 1 || th < 1 || level >= 0x10000) return 0;

  depth_ = level;
  DustDocumentInformation* r = CreateDustDocumentInformation();
  if (!r) return 0;
  r->status = 1;
  r->type = type;
  r->currentPage = pages >= 1 ? 1 : 0;
  r->pageCount = pages;
  r->thumbnailWidth = tw;
  r->thumbnailHeight = th;
  copyText(r->name, sizeof r->name, name);
  r->updateDate = date;
  r->folder = folder;
  copyText(r->folderPath, sizeof r->folderPath, directory);
  r->depth = level;
  const auto components = splitNamePath(namePath, level);
  for (uint32_t i = 0; i <= level; ++i) copyText(r->component(i), kDustComponentBytes, components[i]);

  const bool ok = fillFromFolder(folder, document, *r, progress, start, end);
  UnlockDustDocumentInformation(r);
  if (!ok) {
    DeleteDustDocument(false, 0, 0);
    DeleteOriginalDataInformation();
    DeleteDustDocumentInformation();
    fs::remove(imagePath());
    return 0;
  }
  return 1;
}

bool CDustDocCtrl::MakeFilesDurable() {
  // Each file's write-back starts as it is added, and the waits overlap.
  fs::DurableSet set;
  bool ok = set.addFile(recordPath()) == fs::Status::Ok;
  uint32_t pages = 0;
  if (DustDocumentInformation* r = LockDustDocumentInformation()) {
    pages = r->pageCount;
    UnlockDustDocumentInformation(r);
  }
  // A copy of attached files only may have no image file.
  uint8_t attributes = 0;
  if (ok && (pages > 0 || fs::attributes(imagePath(), attributes) == fs::Status::Ok))
    ok = set.addFile(imagePath()) == fs::Status::Ok;
  for (uint32_t page = 1; ok && page <= pages; ++page) {
    std::string pageFile;
    // A page stored inside the image file has no file of its own.
    if (GetPageFileName(pageFile, page) && !pageFile.empty()) ok = set.addFile(pageFile) == fs::Status::Ok;
  }
  if (OriginalDataInformation* list = ok ? LockOriginalDataInformation() : nullptr) {
    ok = set.addFile(attachmentListPath()) == fs::Status::Ok;
    for (uint32_t i = 0; ok && i < list->count; ++i) {
      std::string stored;
      GetStoredFileNameOfOriginalData(stored, list->entries()[i], i + 1);
      ok = set.addFile(stored) == fs::Status::Ok;
    }
    UnlockOriginalDataInformation(list);
  }
  return set.finish() == fs::Status::Ok && ok;
}

// --- deleting for good -----------------------------------------------------------------

int CDustDocCtrl::DeleteDustDocument(bool progress, float start, float end) {
  DustDocumentInformation* r = LockDustDocumentInformation();
  if (!r) return 0;
  uint32_t pages = r->pageCount;
  const float step = (end - start) / float(pages + 1);
  float position = start;
  showProgress(progress, position);
  const bool library = scribeBound();
  for (uint32_t n = 0; n <= r->pageCount && library; ++n) {
    auto open = std::make_unique<ScribeOpenParam>();
    open->byAType = FIAT_WRITE;
    putLibraryPath(open->szFileName, imagePath());
    open->byPgFileForm = CFILEFRM_RQTN;
    open->byQuality = 2;
    open->dwPgNo = pages;
    open->dwNumPgs = pages;
    open->byPgFileMode = open->byAnnoMode = 1;
    const int8_t entry = scribeCall<int8_t (*)(ScribeOpenParam*)>(ScribeEntry::ScribeOpenFile)(open.get());
    if (entry >= 0 && scribeCall<uint32_t (*)(int8_t)>(ScribeEntry::ScribeDeleteFile)(entry) && pages > 0) --pages;
    position += step;
    showProgress(progress, position);
  }
  // Every stored attachment goes with the copy.
  if (OriginalDataInformation* list = LockOriginalDataInformation()) {
    for (uint32_t i = 0; i < list->count; ++i) {
      std::string stored;
      GetStoredFileNameOfOriginalData(stored, list->entries()[i], i + 1);
      removeDustFile(stored);
    }
    UnlockOriginalDataInformation(list);
  }
  DestroyWindow();
  DeleteOriginalDataInformation();
  UnlockDustDocumentInformation(r);
  DeleteDustDocumentInformation();
  if (progress && position + 0.5f >= 100) theApp().SetProgressStatus(0, 0, 0);
  return 1;
}

// --- restoring -------------------------------------------------------------------------

void CDustDocCtrl::selectTargetFolder(DustDocumentInformation& r) {
  CPaperdeskApp& a = theApp();
  if (r.folder == kDesktopRoot) {
    a.SelectFolder(kDesktopRoot);
    return;
  }
  std::string whole;
  GetOriginalPlace(whole, 0, 0);
  const bool shared = (r.folder >> 16) == 1;
  const FolderNo root = shared ? kSharedRoot : kDesktopRoot;
  const int list = shared ? 1 : 0;
  const std::string storedPath(r.folderPath, strnlen(r.folderPath, sizeof r.folderPath));
  const uint32_t n = a.GetNumberOfFolders(list);
  const auto namePathOf = [&](FolderNo f) {
    std::string s;
    return a.GetFolderName(f, &s, 1) ? s : std::string("\x01");
  };
  FolderNo candidate = root;
  for (uint32_t i = 0; i < n; ++i) {
    const FolderNo f = a.GetFolderNoByIndex(i, list);
    std::string path;
    if (!f || namePathOf(f) != whole || !a.GetFolderPath(f, &path) || path != storedPath) continue;
    if (candidate == root) candidate = f;
    if (f == r.folder) {
      a.SelectFolder(f);
      return;
    }
  }
  if (candidate != root) {
    a.SelectFolder(candidate);
    return;
  }
  // The deepest ancestor that still has its old name path, then the
  // missing levels below it created again.
  std::vector<std::string> parts;
  for (uint32_t i = 0; i <= r.depth; ++i) parts.emplace_back(r.component(i), strnlen(r.component(i), kDustComponentBytes));
  FolderNo e = root;
  uint32_t j = 1;
  while (j <= r.depth) {
    const std::string want = joinOriginalPlace(parts, 0, j);
    FolderNo found = 0;
    for (uint32_t i = 0; i < n && !found; ++i) {
      const FolderNo f = a.GetFolderNoByIndex(i, list);
      uint32_t level = 0;
      if (f && a.GetFolderLevel(f, &level) && level == j && namePathOf(f) == want) found = f;
    }
    if (!found) break;
    e = found;
    ++j;
  }
  for (; j <= r.depth; ++j) {
    // A Desktop folder keeps the stored directory; each re-created shared
    // level gets a directory of its own below its parent's.
    std::string directory = storedPath;
    if (shared && j < r.depth) {
      std::string parentPath;
      a.GetFolderPath(e, &parentPath);
      directory = inFolder(parentPath, parts[j]) + "/";
    }
    const FolderNo made = a.CreateFolder(e, parts[j], directory);
    if (made == 0 || made == kSharedRoot) break;
    e = made;
  }
  a.SelectFolder(e);
}

DocumentNo CDustDocCtrl::restorePages(DustDocumentInformation& r, FolderNo target, bool progress, float& position,
                                      float step, std::optional<plat::DocumentMove>* move) {
  CPaperdeskView store;
  FolderLock lock(store, target);
  if (!lock.held) return 0;
  CFdrDocCtrl to;
  if (!bindTile(to, target, 0)) return 0;
  OriginalDataInformation* list = r.type == 1 ? LockOriginalDataInformation() : nullptr;
  std::vector<OriginalDataEntry> entries;
  if (list) entries.assign(list->entries(), list->entries() + list->count);
  std::vector<std::string> stored(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) GetStoredFileNameOfOriginalData(stored[i], entries[i], uint32_t(i) + 1);
  if (list) UnlockOriginalDataInformation(list);
  const bool withList = list != nullptr;

  std::vector<uint8_t> plain(imageInformationBytes(0));
  if (!GetDocumentInformation(plain.data())) {
    std::memset(plain.data(), 0, plain.size());
    imageInformationHead(plain.data())->totalSize = uint32_t(plain.size());
    imageInformationHead(plain.data())->pageCount = r.pageCount;
  }
  const uint32_t pages = r.pageCount;
  II_PGINFO *page0 = nullptr, *page1 = nullptr;
  std::vector<uint8_t> info;
  if (pages >= 1) {
    GetPageInformation(&page0, 0, false);
    if (!GetPageInformation(&page1, 1, false) || !page1) {
      FreeOfPageInformation(&page0);
      return 0;
    }
    info.assign(imageInformationBytes(1), 0);
    std::memcpy(info.data(), plain.data(), sizeof(ImageInformationHead));
    imageInformationHead(info.data())->totalSize = uint32_t(info.size());
    imageInformationHead(info.data())->pageCount = 1;
    II_MEMBLK b0 = globalBlock(page0), b1 = globalBlock(page1);
    b0.lpData = page0;
    b1.lpData = page1;
    setImageInformationPage(info.data(), 0, b0);
    setImageInformationPage(info.data(), 1, b1);
  } else {
    info = plain;
    imageInformationHead(info.data())->pageCount = 0;
    setImageInformationPage(info.data(), 0, emptyBlock());
  }
  // The restored document's journal begins before its number is listed
  // and ends after its last page: a crash takes the number and whatever
  // was written of it away again, and the copy stays in the dust box.
  // Its files and the folder list are durable before the journal ends.
  FolderFacts facts;
  std::optional<DocumentJournal> journal;
  SyncedBeforeJournalEnds synced;
  const DocumentNo d = store.folderFacts && store.folderFacts(target, facts)
                           ? newJournaledDocumentNo(store, target, facts, journal, &synced.set)
                           : 0;
  std::optional<plat::file::JoinedFolderSyncs> joinedSyncs;
  if (d) joinedSyncs.emplace(synced.set, facts.path);
  bool ok = d != 0 && to.SetDocumentNo(d);
  std::vector<uint8_t> head(withList ? originalDataBytes(1) : 0);
  if (withList) reinterpret_cast<OriginalDataInformation*>(head.data())->documentNo = d;
  ok = ok && to.CreateNewDocument(info.data(), withList ? 1 : 0,
                                  withList ? reinterpret_cast<OriginalDataInformation*>(head.data()) : nullptr);
  FreeOfPageInformation(&page0);
  FreeOfPageInformation(&page1);
  if (!ok) {
    if (d) store.DeleteFolderDocumentToFolderDocumentInformation(target, d);
    return 0;
  }
  const auto attach = [&](uint32_t k) {
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].page != k) continue;
      const std::string display(entries[i].name, strnlen(entries[i].name, sizeof entries[i].name));
      to.AttachOriginalData(k, display.c_str(), stored[i], true);  // a file that fails is passed over
      if (pages == 0 && progress) showProgress(true, position += step / float(entries.size()));
    }
  };
  attach(0);
  if (pages >= 1) attach(1);
  if (pages > 1 && progress) showProgress(true, position += step / float(pages));
  for (uint32_t k = 2; k <= pages; ++k) {
    II_PGINFO* page = nullptr;
    if (GetPageInformation(&page, k, false) && page) {
      to.AddPage(page, false, true);
      FreeOfPageInformation(&page);
      attach(k);
    }
    if (progress) showProgress(true, position += step / float(pages));
  }
  // The document comes back as it went: its name and update date.
  to.SetDocumentName(std::string(r.name, strnlen(r.name, sizeof r.name)), true);
  to.SetDocumentUpdateDate(r.updateDate, true);
  // Measured without a window, the tile's size lacks its name and page
  // lines: the first window that shows the document measures it again.
  if (DocumentInformation* record = to.LockDocumentInformation(false)) {
    record->width = record->height = 0;
    to.UnlockDocumentInformation(record, true);
  }
  // A file that cannot be made durable fails the restore, as a failed
  // write does; the copy stays in the dust box.
  joinedSyncs.reset();
  if (!startNewDocumentWriteBack(to, to.GetNumberOfPages(), synced.set) ||
      synced.set.finish() != plat::file::Status::Ok) {
    to.DeleteDocument(0);
    store.DeleteFolderDocumentToFolderDocumentInformation(target, d);
    return 0;
  }
  if (move)
    move->emplace(moveEnd(to),
                  plat::DocumentMove::End{theApp().dustboxPath(), "dustdoc" + std::to_string(number_), recordPath()},
                  movedDustCopy(number_));
  return d;
}

int CDustDocCtrl::RestoreDustDocument(bool progress, float start, float end, std::optional<plat::DocumentMove>* move) {
  DustDocumentInformation* r = LockDustDocumentInformation();
  if (!r) return 1;
  float position = start;
  showProgress(progress, position);
  bool ok = true;
  if (r->pageCount == 0) {
    uint32_t total = 0;
    GetNumberOfOriginalData(0, &total);
    ok = r->type == 1 && total >= 1;
  }
  if (ok) {
    selectTargetFolder(*r);
    const FolderNo target = theApp().GetCurrentFolderNo();
    const DocumentNo made = restorePages(*r, target, progress, position, end - start, move);
    ok = made != 0;
    // The store object here is not the area's: the open folder is told.
    if (ok && target == theApp().GetCurrentFolderNo()) theApp().AddTileOfFolderDocument(made);
    theApp().RedrawMainWindow();
    if (ok) theApp().RefreshFolderAndDocument();
  }
  if (progress && position + 0.5f >= 100) theApp().SetProgressStatus(0, 0, 0);
  UnlockDustDocumentInformation(r);
  return ok ? 1 : 0;
}

}  // namespace paperdesk
