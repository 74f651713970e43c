// The import of image files into the open folder: File > Open (the image
// file library's open dialog, several files), one named file (the start
// request, drops, pastes, the capture printer's finished jobs), and the
// common core that turns one file into one new document page by page.
// Only one page image is held at a time: the document is made with page
// 1 and every later page is read and appended on its own.  A file that
// fails leaves no document behind.
#include <paperdesk/name_text.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <plat/file.h>
#include <plat/global_memory.h>
#include <plat/imagekit.h>
#include <plat/last_error.h>
#include <plat/regular_file.h>
#include <plat/write_back.h>
#include <plat/ui/cursors.h>
#include <plat/ui/message_box.h>

#include <QTreeWidgetItem>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "document_area.h"
#include "document_imports.h"
#include "document_journal.h"
#include "document_texts.h"
#include "image_file_pages.h"
#include "library_calls.h"
#include "list_control.h"
#include "view_log.h"

namespace paperdesk {

namespace {

// The extracted attachments of one page, attached to that page of the new
// document and their temporary copies deleted.
class PageAttachments {
 public:
  PageAttachments() = default;
  ~PageAttachments() { discard(); }
  PageAttachments(const PageAttachments&) = delete;
  PageAttachments& operator=(const PageAttachments&) = delete;

  bool extract(const std::string& path, uint32_t page) {
    discard();
    page_ = page;
    return theApp().ExtractAttachFiles(path, page, list_) != 0;
  }
  // Attaches every copy to the page; once one fails the rest are only
  // deleted.  False when a copy was missing or an attachment failed.
  bool attachTo(CFdrDocCtrl& tile) {
    bool ok = true;
    CPaperdeskApp& app = theApp();
    for (uint32_t i = 0; i < count(); ++i) {
      std::string original, copy;
      if (ok) {
        ok = app.GetExtractedAttachFile(list_, i, &original, &copy) != 0;
        ok = ok && tile.AttachOriginalData(page_, original.c_str(), copy, true) != 0;
      }
      app.DeleteExtractedAttachFile(list_, i);
    }
    free();
    return ok;
  }
  void discard() {
    for (uint32_t i = 0; i < count(); ++i) theApp().DeleteExtractedAttachFile(list_, i);
    free();
  }

 private:
  uint32_t count() const {
    uint32_t n = 0;
    const uint8_t* p = list_ ? plat::memory::globalLock(list_) : nullptr;
    if (p && plat::memory::globalSize(list_) >= sizeof n) std::memcpy(&n, p, sizeof n);
    return n;
  }
  void free() {
    if (list_) plat::memory::globalFree(list_);
    list_ = 0;
  }
  plat::memory::Global list_ = 0;
  uint32_t page_ = 0;
};

struct ImageInformationHolder {
  ~ImageInformationHolder() { FreeOfImageInformation(&info); }
  uint8_t* info = nullptr;
};

bool emptyFile(const std::string& path) {
  plat::file::File f;
  uint64_t size = 1;
  return plat::file::openRegularRead(f, path) == plat::file::Status::Ok && f.size(size) == plat::file::Status::Ok &&
         size == 0;
}

}  // namespace

std::string DocumentImports::importFailedText(const std::string& path) const {
  const auto reason = failureReasons_.find(path);
  const std::string why = reason == failureReasons_.end() ? "" : "\n" + reason->second;
  // A PDF or a GIF picture is refused by its kind only where no attached-file
  // function takes it as an original: with the function on, it failed for
  // another reason, which the kind's words would hide.
  // An empty file holds nothing whatever its kind: said so rather than only
  // that it failed.
  if (reason == failureReasons_.end() && emptyFile(path))
    return "'" + path + "' " +
           documentInformationText("ErrorImportEmptyMessage", "is empty: it holds no page and nothing else to take in.");
  if (reason == failureReasons_.end() && !(theApp().settings().expandFunction & 1)) {
    if (plat::file::startsAsPdf(path))
      return "'" + path + "' " +
             documentInformationText("ErrorImportPdfMessage",
                                     "is a PDF file. PDF files can be saved but not taken in: "
                                     "take in the pages as TIFF, JPEG, PNG or bitmap files.");
    // No picture kind Paperdesk reads, whatever its name says.
    if (plat::file::startsAsGif(path))
      return "'" + path + "' " +
             documentInformationText("ErrorImportGifMessage",
                                     "is a GIF picture, which cannot be taken in whatever its name: "
                                     "take in the picture saved as a TIFF, JPEG, PNG or bitmap file.");
  }
  return "'" + path + "' " + documentInformationText("ErrorImporDropFileMessage", "was not able to be taken in.") + why;
}

void DocumentImports::showImportFailure(const std::string& path) { showImportFailures({path}); }

void DocumentImports::showImportFailures(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& p : paths) text += (text.empty() ? "" : "\n") + importFailedText(p);
  failureReasons_.clear();
  plat::ui::messageBox(pane_.window_, text, theApp().settings().caption, plat::ui::mb::IconWarning);
}

CFdrDocCtrl* DocumentImports::newTileInNextSlot(DocumentNo document) {
  if (pane_.store.tiles.size() >= kMaxFolderDocuments) return nullptr;
  auto t = std::make_unique<CFdrDocCtrl>();
  t->SetControlIndex(uint32_t(pane_.store.tiles.size()));
  t->SetFolder(pane_.store.openFolder, pane_.facts_.path, pane_.facts_.kind, !pane_.facts_.readOnly);
  t->SetDocumentNo(document);
  pane_.store.tiles.push_back(std::move(t));
  return pane_.store.tiles.back().get();
}

void DocumentImports::keepNewTile(CFdrDocCtrl& tile) {
  pane_.appendRow(tile);
  TileRect at;
  if (tile.GetControlRect(at)) {
    at = pane_.GetNewDocumentPositionOfCurrentFolder(at);
    tile.MoveControl(at.left, at.top);
  }
  tile.Select(true, true, true, 0);
}

void DocumentImports::dropNewTile(CFdrDocCtrl* tile, DocumentNo document) {
  if (tile) {
    tile->DeleteDocument(0);  // also what a refused creation left
    const uint32_t slot = tile->GetControlIndex();
    if (slot < pane_.store.tiles.size() && pane_.store.tiles[slot].get() == tile) {
      if (slot + 1 == pane_.store.tiles.size()) pane_.store.tiles.pop_back();
      else pane_.store.tiles[slot].reset();
    }
  }
  if (document) pane_.store.DeleteFolderDocumentToFolderDocumentInformation(pane_.store.openFolder, document);
}

void DocumentImports::openCurrentFolder() {
  // A start request runs before the folder tree has opened the folder it
  // chose: the imports open it, so that the documents land where asked.
  CPaperdeskApp& app = theApp();
  if (!pane_.store.isOpenFolder(app.GetCurrentFolderNo())) app.SetCurrentSelection(1, app.GetCurrentFolderNo(), 0);
}

void DocumentImports::showLastTile() {
  if (pane_.store.tiles.empty()) return;
  CFdrDocCtrl* last = pane_.store.tiles.back().get();
  if (!last) return;
  if (QWidget* w = last->window(); w && pane_.viewMode_ == 0) w->show();
  // The tiles are placed once, where the area scrolls to show the new one.
  pane_.updatePlane(false);
  if (!pane_.store.ThumbnailViewFolderDocument(last->GetDocumentNo())) pane_.UpdateScrollBar();
  pane_.SetFocusFolderDocument(last->GetDocumentNo());
}

void DocumentImports::noteFailureReason(const std::string& path) {
  std::string reason = plat::systemMessage(plat::GetLastError());
  if (const auto refused = plat::imagekit::lastPageRefusal(); reason.empty() && refused)
    reason = plat::imagekit::refusalText(
        documentInformationText("ErrorImportTooLargeMessage",
                                "The picture is %1 by %2 dots, which take %3 MB; a page may take at most %4 MB."),
        *refused);
  if (!reason.empty()) failureReasons_[path] = std::move(reason);
}

DocumentNo DocumentImports::importImageFile(const std::string& path, const ImageFileFacts& facts, uint8_t pageFileFlag,
                                            bool showProgress, float& percent, float share) {
  const FolderNo folder = pane_.store.openFolder;
  // The system's words for why the import failed, when the file layer left
  // any (a full disk), or the size of a picture refused as too large, go
  // with the file's name in the failure's box.
  plat::SetLastError(0);
  plat::imagekit::clearPageRefusal();
  const auto failed = [&] {
    noteFailureReason(path);
    return DocumentNo(0);
  };
  // A crash before the last page is written takes the document away again.
  std::optional<DocumentJournal> journal;
  SyncedBeforeJournalEnds synced;
  const DocumentNo document = newJournaledDocumentNo(pane_.store, folder, pane_.facts_, journal, &synced.set);
  if (document == 0) return failed();
  // The page files renamed into the folder are synced with the rest at the
  // set's finish: the journal takes them away after a crash until then.
  plat::file::JoinedFolderSyncs joinedSyncs(synced.set, pane_.facts_.path);
  ImageFilePages pages(path, facts, pageFileFlag);
  const float pageShare = facts.pages ? share / float(facts.pages) : share;
  const auto onStrip = [&](uint32_t lines, uint32_t of) {
    percent += pageShare * float(lines) / float(of);
    pane_.progress(showProgress, percent);
  };
  bool ok = true;
  ImageInformationHolder held;
  held.info = static_cast<uint8_t*>(iiGlobalAlloc(imageInformationBytes(1)));
  PageAttachments first[2];
  if (!held.info) ok = false;
  if (ok) {
    ImageInformationHead* head = imageInformationHead(held.info);
    head->totalSize = uint32_t(imageInformationBytes(1));
    setImageInformationPage(held.info, 0, emptyBlock());
    setImageInformationPage(held.info, 1, emptyBlock());
    for (uint32_t page = 0; ok && page <= 1; ++page) {
      II_FILEINFO fileInfo{};
      II_PGINFO* record = pages.read(page, &fileInfo, onStrip);
      if (record) setImageInformationPage(held.info, page, globalBlock(record));
      if (record && page == 1) head->pageCount = 1;  // the block owns the record from here
      ok = record && first[page].extract(path, page);
      if (!ok || page == 0) continue;
      // The library's title is the file's name as the file system has it.
      std::string name = textOfName(plat::text::terminatedText(fileInfo.szTitle));
      if (std::string chosen; pane_.store.GetNewFolderDocumentName(folder, name, &chosen, false)) name = chosen;
      head->fileInfo = fileInfo;
      plat::text::putTerminated(head->fileInfo.szTitle, name);
    }
  }
  CFdrDocCtrl* tile = ok ? newTileInNextSlot(document) : nullptr;
  ok = tile && tile->CreateNewDocument(held.info, 0, nullptr) != 0;
  FreeOfImageInformation(&held.info);
  ok = ok && tile->Create(pane_.window_, true) != 0;
  for (PageAttachments& a : first) ok = ok && a.attachTo(*tile);
  for (uint32_t page = 2; ok && page <= facts.pages; ++page) {
    II_PGINFO* record = pages.read(page, nullptr, onStrip);
    PageAttachments attached;
    ok = record && attached.extract(path, page);
    ok = ok && tile->AddPage(record, true, true) != 0;
    FreeOfPageInformation(&record);
    ok = ok && attached.attachTo(*tile);
  }
  // A file that cannot be made durable fails the import, as a failed write does.
  ok = ok && startNewDocumentWriteBack(*tile, facts.pages, synced.set) && synced.set.finish() == plat::file::Status::Ok;
  if (ok) {
    keepNewTile(*tile);
    return document;
  }
  dropNewTile(tile, document);
  return failed();
}

int DocumentImports::ImportDocumentFromSpecificationFile(const std::string& path, int showProgress, DocumentNo* made,
                                                         int convertApplicationFile, int pageFileFlag, int attachOnly) {
  traceViewEntry("ImportDocumentFromSpecificationFile");
  CPaperdeskApp& app = theApp();
  const FolderNo folder = app.GetCurrentFolderNo();
  openCurrentFolder();
  std::string folderPath;
  int result = 0;
  int mine = 0;
  const bool usable = pane_.store.isOpenFolder(folder) && app.GetCurrentFolderPath(&folderPath) && !path.empty();
  const bool locked = usable && pane_.store.SetDocumentHandlingInformation(folder, &mine);
  if (usable && !locked) pane_.store.LogOtherUserHandling(folder);
  if (locked) {
    std::optional<plat::ui::CursorOverride> wait(std::in_place, Qt::WaitCursor);
    const float to = showProgress ? 100.f : 0.f;
    ImageFileFacts facts;
    const uint32_t before = uint32_t(pane_.store.tiles.size());
    if (attachOnly) {
      result = ImportDocumentFromApplicationFile(path, 0, 0.f, to, 0);
    } else if (imageFileFacts(path, uint8_t(pageFileFlag), facts) && facts.pages > 0) {
      if (showProgress) app.SetProgressStatus(1, 0, 0);
      float percent = 0;
      result = importImageFile(path, facts, uint8_t(pageFileFlag), showProgress != 0, percent, 100.f) != 0;
    } else {
      result = ImportDocumentFromApplicationFile(path, convertApplicationFile, 0.f, to, 0);
    }
    // An application file of an Original document without attachments
    // makes no document and still succeeds.
    if (result && pane_.store.tiles.size() > before) {
      showLastTile();
      if (made) *made = pane_.store.tiles.back()->GetDocumentNo();
    }
    app.CancelUndo();
    if (showProgress) app.SetProgressStatus(0, 0, 0);
    wait.reset();
    pane_.store.ResetDocumentHandlingInformation(folder, &mine);
  }
  if (!result) showImportFailure(path);
  return result;
}

int DocumentImports::ImportDocumentFromFile() {
  traceViewEntry("ImportDocumentFromFile");
  CPaperdeskApp& app = theApp();
  const FolderNo folder = app.GetCurrentFolderNo();
  openCurrentFolder();
  std::string folderPath;
  if (!pane_.store.isOpenFolder(folder) || !app.GetCurrentFolderPath(&folderPath) || !scribeBound()) return 0;
  ScribeOpenDlgParam request{};
  const std::string title = documentInformationText("OpenDialogCaption", "Open");
  std::memcpy(request.szTitle, title.data(), std::min<size_t>(title.size(), 255));
  // The all-formats entry lists the formats that can be taken in, not every
  // file (a PDF among them).
  request.byOpenFlags = 0x10;
  // As many records as the folder has room for documents, so that a whole
  // folder of files can be chosen at once; the dialog fills only the
  // chosen ones, and the zeroed memory of the others is never touched.  A
  // full folder still shows the dialog: the file chosen is named as refused.
  const uint32_t room = uint32_t(
      std::max<size_t>(1, kMaxFolderDocuments - std::min<size_t>(pane_.store.tiles.size(), kMaxFolderDocuments)));
  request.dwMaxFiles = room;
  const std::unique_ptr<ScribeOpenParam, void (*)(void*)> files(
      static_cast<ScribeOpenParam*>(std::calloc(room, sizeof(ScribeOpenParam))), std::free);
  if (!files) return 0;
  const int8_t chosen = scribeCall<int8_t (*)(ScribeOpenDlgParam*, ScribeOpenParam*)>(
      ScribeEntry::ScribeSelectOpenName)(&request, files.get());
  if (chosen != 0 || request.dwNumFiles == 0) return 1;
  int mine = 0;
  if (!pane_.store.SetDocumentHandlingInformation(folder, &mine)) {
    pane_.store.LogOtherUserHandling(folder);
    return 0;
  }
  app.RedrawMainWindow();
  std::optional<plat::ui::CursorOverride> wait(std::in_place, Qt::WaitCursor);
  app.SetProgressStatus(1, 0, 0);
  pane_.AllUnselectionOfFolderDocument(0);
  const size_t before = pane_.store.tiles.size();
  const uint32_t count = std::min(request.dwNumFiles, room);
  const bool timed = app.settings().debugMode == 1;
  const uint32_t started = app.TickCount();
  const float share = 100.f / float(count);
  float percent = 0;
  // A file that cannot be taken in does not stop the others; every such
  // file is named once all were tried.
  std::vector<std::string> failed;
  for (uint32_t i = 0; i < count; ++i) {
    const ScribeOpenParam& f = files.get()[i];
    const std::string path(f.szFileName, strnlen(f.szFileName, sizeof f.szFileName));
    const uint32_t fileStart = app.TickCount();
    const float from = percent;
    bool taken = false;
    if (f.dwNumPgs == 0) {
      taken = ImportDocumentFromApplicationFile(path, 1, percent, percent + share, 0) != 0;
    } else {
      ImageFileFacts facts;
      facts.pages = f.dwNumPgs;
      facts.format = f.byPgFileForm;
      facts.option = f.byCmpForm;
      taken = importImageFile(path, facts, f.byPgFileMode, true, percent, share) != 0;
    }
    percent = from + share;
    if (!taken) failed.push_back(path);
    if (timed) app.WriteLog("File import : ", "[" + path + "]", fileStart, app.TickCount(), true);
  }
  if (timed)
    app.WriteLog("File import (total) : ", "[" + std::to_string(count) + "file(s)]", started, app.TickCount(), true);
  const int result = failed.empty() ? 1 : 0;
  if (result) app.SetProgressStatus(1, 100, 0);
  else showImportFailures(failed);
  if (pane_.viewMode_ == 0)
    for (size_t s = before; s < pane_.store.tiles.size(); ++s)
      if (CFdrDocCtrl* t = pane_.store.tiles[s].get(); t && t->window()) t->window()->show();
  pane_.UpdateViewArea();
  if (!pane_.store.tiles.empty() && pane_.store.tiles.back()) {
    pane_.store.ThumbnailViewFolderDocument(pane_.store.tiles.back()->GetDocumentNo());
    pane_.SetFocusFolderDocument(pane_.store.tiles.back()->GetDocumentNo());
  }
  app.CancelUndo();
  app.SetProgressStatus(0, 0, 0);
  wait.reset();
  pane_.store.ResetDocumentHandlingInformation(folder, &mine);
  return result;
}

}  // namespace paperdesk
