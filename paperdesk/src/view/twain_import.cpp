// The area's imports: documents made from images already in memory.  An
// ImageInformation becomes a document of the open folder with its tile,
// row and place; each image of a TWAIN acquisition becomes a one-page
// document, and when the acquisition ends they are joined into the first
// one still there, so that a feeder scan is one document of its pages in
// scanning order.
#include <paperdesk/app.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <paperdesk/thumbnails.h>
#include <plat/date_format.h>
#include <plat/twain.h>

#include <cstring>
#include <optional>

#include "dib_pages.h"
#include "document_area.h"
#include "document_imports.h"
#include "document_journal.h"
#include "document_operations.h"
#include "store_app.h"
#include "view_log.h"

namespace paperdesk {

namespace {

void putTitle(uint8_t* information, const std::string& name) {
  char* field = imageInformationHead(information)->fileInfo.szTitle;
  std::memset(field, 0, sizeof imageInformationHead(information)->fileInfo.szTitle);
  std::memcpy(field, name.data(), std::min<size_t>(name.size(), 255));
}

// The name of a scanned image: the date picture of [Twain Interface
// Information] applied to now, else the default document name.
std::string scannedDocumentName(const DocumentDate& now) {
  const std::string& cfg = theApp().GetConfigFilePath();
  std::string picture;
  CPaperdeskApp::GetConfigString("Twain Interface Information", "DefaultDocumentName", "", picture, cfg);
  if (!picture.empty()) {
    const plat::datetime::LocalTime t{now.year, now.month, now.day, now.hour, now.minute, now.second};
    std::string name = plat::datetime::formatDate(picture, t);
    if (name.size() > 127) name.resize(127);
    if (!name.empty()) return name;
  }
  std::string name;
  CPaperdeskApp::GetConfigString("Document Information", "DefaultDocumentName", "Untitled", name, cfg);
  return name;
}

// A one-page ImageInformation of the page image (which it owns from here
// on, with its new thumbnail); none when the thumbnail cannot be made.
uint8_t* scannedImageInformation(II_PGIMGINFO* image, const std::string& name, const DocumentDate& now) {
  II_TMBINFO* thumbnail = nullptr;
  II_PGINFO* page = newPageInformation(1);
  auto* information = static_cast<uint8_t*>(iiGlobalAlloc(imageInformationBytes(1)));
  if (!page || !information || !CreateThumbnailImage(*image, &thumbnail, nullptr, 0)) {
    iiGlobalFree(image);
    iiGlobalFree(thumbnail);
    FreeOfPageInformation(&page);
    iiGlobalFree(information);
    return nullptr;
  }
  page->PgImg = globalBlock(image);
  page->PgImg.lpData = image;
  page->Tmb = globalBlock(thumbnail);
  page->Tmb.lpData = thumbnail;
  ImageInformationHead* h = imageInformationHead(information);
  h->totalSize = uint32_t(imageInformationBytes(1));
  h->pageCount = 1;
  putDate(h->fileInfo, now);
  putTitle(information, name);
  setImageInformationPage(information, 0, globalBlock(nullptr));
  II_MEMBLK b = globalBlock(page);
  b.lpData = page;
  setImageInformationPage(information, 1, b);
  return information;
}

}  // namespace

DocumentNo DocumentImports::importImageInformation(uint8_t* information, uint32_t type,
                                                      const OriginalDataInformation* originalData) {
  traceViewEntry("ImportDocumentFromImageInformation");
  CPaperdeskApp& app = theApp();
  std::string path;
  if (!pane_.store.folderOpen || !information || !app.GetCurrentFolderPath(&path) || !checkImageInformation(information))
    return 0;
  if (pane_.store.tiles.size() >= kMaxFolderDocuments) return 0;
  const FolderNo folder = pane_.store.openFolder;
  OperationLock lock(pane_.store, folder);
  if (!lock.held) return 0;
  plat::ui::WaitCursor cursor;
  // A crash before the document and its tile are made takes it away again;
  // its files and the folder list are durable before the journal ends.
  std::optional<DocumentJournal> journal;
  SyncedBeforeJournalEnds synced;
  const DocumentNo number = newJournaledDocumentNo(pane_.store, folder, pane_.facts_, journal, &synced.set);
  if (!number) return 0;
  std::optional<plat::file::JoinedFolderSyncs> joinedSyncs(std::in_place, synced.set, pane_.facts_.path);
  const ImageInformationHead* head = imageInformationHead(information);
  const std::string base(head->fileInfo.szTitle, strnlen(head->fileInfo.szTitle, sizeof head->fileInfo.szTitle));
  std::string name = base;
  if (std::string chosen; pane_.store.GetNewFolderDocumentName(folder, base, &chosen, false)) name = chosen;
  putTitle(information, name);
  bool made = false;
  {
    CFdrDocCtrl t;
    t.SetFolder(folder, pane_.facts_.path, pane_.facts_.kind, !pane_.facts_.readOnly);
    made = t.SetDocumentNo(number) && t.CreateNewDocument(information, type, originalData);
    // A file that cannot be made durable fails the import, as a failed
    // write does.
    joinedSyncs.reset();
    if (made && (!startNewDocumentWriteBack(t, t.GetNumberOfPages(), synced.set) ||
                 synced.set.finish() != plat::file::Status::Ok)) {
      t.DeleteDocument(0);
      made = false;
    }
    t.SetDocumentNo(0);
  }
  uint32_t selected = 0, attachOnly = 0;
  DocumentNo last = 0;
  CFdrDocCtrl* tile = made ? pane_.addTile(number, pane_.facts_, false, false, true, selected, attachOnly, last) : nullptr;
  if (!tile || pane_.rowOfDocument(number) < 0) {
    // No tile or no row: the document goes again with its number.
    if (tile) {
      tile->DeleteDocument(0);
      pane_.store.tiles.pop_back();
    } else if (made) {
      CFdrDocCtrl t;
      t.SetFolder(folder, pane_.facts_.path, pane_.facts_.kind, !pane_.facts_.readOnly);
      if (t.SetDocumentNo(number)) t.DeleteDocument(0);
      t.SetDocumentNo(0);
    }
    pane_.store.DeleteFolderDocumentToFolderDocumentInformation(folder, number);
    return 0;
  }
  tile->Select(true, true, true, 0);
  pane_.SetFocusFolderDocument(number);
  pane_.UpdateViewArea();
  pane_.store.ThumbnailViewFolderDocument(number);
  return number;
}

int DocumentImports::ImportDocumentFromImageInformation(plat::memory::Global information, int type,
                                                           DocumentNo* made) {
  const DocumentNo number = importImageInformation(plat::memory::globalLock(information), uint32_t(type), nullptr);
  if (made) *made = number;
  return number ? 1 : 0;
}

bool DocumentImports::storeScannedImage(TwainAcquisition& scan) {
  CPaperdeskApp& app = theApp();
  std::string path;
  if (!pane_.store.folderOpen || !app.GetCurrentFolderPath(&path)) return false;
  OperationLock lock(pane_.store, pane_.store.openFolder);
  if (!lock.held) return false;
  // The documents of the acquisition, one more.
  const plat::memory::Global grown = plat::memory::globalAlloc((size_t(scan.count) + 1) * sizeof(DocumentNo));
  if (!grown) return false;
  if (scan.count && scan.documents)
    std::memcpy(plat::memory::globalLock(grown), plat::memory::globalLock(scan.documents),
                std::min(plat::memory::globalSize(scan.documents), size_t(scan.count) * sizeof(DocumentNo)));
  plat::memory::globalFree(scan.documents);
  scan.documents = grown;

  const auto* dib = static_cast<const uint8_t*>(twGlobalLock(scan.image));
  std::string why;
  II_PGIMGINFO* image = pageImageFromDib(dib, twGlobalSize(scan.image), &why);
  twGlobalUnlock(scan.image);
  if (!image) {
    app.WriteLog("CPaperdeskView::ImportDocumentFromTwain()", "the image is refused: " + why);
    return false;
  }
  const DocumentDate now = localNow();
  uint8_t* information = scannedImageInformation(image, scannedDocumentName(now), now);
  if (!information) return false;
  const DocumentNo number = importImageInformation(information, 0, nullptr);
  FreeOfImageInformation(&information);
  if (!number) return false;
  reinterpret_cast<DocumentNo*>(plat::memory::globalLock(scan.documents))[scan.count++] = number;
  return true;
}

bool DocumentImports::joinScannedDocuments(TwainAcquisition& scan) {
  const auto* numbers = reinterpret_cast<const DocumentNo*>(plat::memory::globalLock(scan.documents));
  const uint32_t count = numbers ? std::min<uint32_t>(scan.count, plat::memory::globalSize(scan.documents) / 4) : 0;
  if (count == 0) return false;
  if (count == 1) return true;
  plat::ui::WaitCursor cursor;
  CPaperdeskApp& app = theApp();
  app.SetProgressStatus(1, 0, 0);
  const float step = 100.0f / float(count);
  DocumentNo base = 0;
  uint32_t i = 0;
  // The first document still in the area is the base; the others that are
  // still there join it in order.
  for (; i < count && !base; ++i) {
    if (pane_.store.FindTile(numbers[i])) base = numbers[i];
    app.SetProgressStatus(1, uint32_t(step * float(i) + 0.5f), 0);
  }
  for (; i < count && base; ++i) {
    if (pane_.store.FindTile(numbers[i]) && !pane_.GroupingFolderDocument(base, numbers[i], 1)) break;
    app.SetProgressStatus(1, uint32_t(step * float(i) + 0.5f), 0);
  }
  pane_.UpdateViewArea();
  app.SetProgressStatus(1, 100, 0);
  app.SetProgressStatus(0, 0, 0);
  if (base) {
    pane_.SetFocusFolderDocument(base);
    pane_.store.ThumbnailViewFolderDocument(base);
  }
  return base != 0;
}

int DocumentImports::ImportDocumentFromTwain(TwainAcquisition* scan) {
  traceViewEntry("ImportDocumentFromTwain");
  if (!scan) return 0;
  // A failed image leaves the images before it in the batch, for the end call.
  if (scan->image && !storeScannedImage(*scan)) return 0;
  if (scan->more != 0) return 1;
  const int result = joinScannedDocuments(*scan) ? 1 : 0;
  scan->count = 0;
  plat::memory::globalFree(scan->documents);
  scan->documents = 0;
  scan->more = 0;
  theApp().CancelUndo();
  return result;
}

}  // namespace paperdesk
