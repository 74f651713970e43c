// new documents in any folder: a copy of one document or
// of every document of a folder, and a document made from an
// ImageInformation.  Pages are copied from their stored page files
// without decoding, attachments page by page; a copy that fails leaves no
// trace in the destination.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <paperdesk/any_folder_documents.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/ui/cursors.h>
#include <scribe/records.h>

#include <QWidget>

#include <cstring>
#include <optional>

#include "document_journal.h"
#include "folder_progress.h"
#include "store_app.h"
#include "view_trace.h"

namespace paperdesk {

namespace {

// The handling locks of a copy: the source's first, then the
// destination's, released in the reverse order.
struct CopyLocks {
  CopyLocks(CPaperdeskView& v, FolderNo source, FolderNo destination) : view(v), from(source), to(destination) {
    if (!v.SetDocumentHandlingInformation(from, &mineFrom)) {
      v.LogOtherUserHandling(from);
      return;
    }
    if (!v.SetDocumentHandlingInformation(to, &mineTo)) {
      v.LogOtherUserHandling(to);
      v.ResetDocumentHandlingInformation(from, &mineFrom);
      return;
    }
    held = true;
  }
  ~CopyLocks() {
    if (!held) return;
    view.ResetDocumentHandlingInformation(to, &mineTo);
    view.ResetDocumentHandlingInformation(from, &mineFrom);
  }
  CPaperdeskView& view;
  FolderNo from, to;
  int mineFrom = 0, mineTo = 0;
  bool held = false;
};

// The name field of an ImageInformation set to `name` (at most 255 bytes).
void putName(uint8_t* information, const std::string& name) {
  char* field = imageInformationHead(information)->fileInfo.szTitle;
  std::memset(field, 0, sizeof imageInformationHead(information)->fileInfo.szTitle);
  std::memcpy(field, name.data(), std::min<size_t>(name.size(), 255));
}

// A one-page ImageInformation over the page-less head `head` holding page
// 0 and page 1 (owned by the block from here on).
uint8_t* onePageInformation(const uint8_t* head, II_PGINFO* page0, II_PGINFO* page1) {
  auto* block = static_cast<uint8_t*>(iiGlobalAlloc(imageInformationBytes(1)));
  if (!block) return nullptr;
  std::memset(block, 0, imageInformationBytes(1));
  std::memcpy(block, head, sizeof(ImageInformationHead));
  imageInformationHead(block)->totalSize = uint32_t(imageInformationBytes(1));
  imageInformationHead(block)->pageCount = 1;
  setImageInformationPage(block, 0, page0 ? globalBlock(page0) : emptyBlock());
  setImageInformationPage(block, 1, globalBlock(page1));
  return block;
}

}  // namespace

namespace {
// The attachments of a page copied onto the same page of another document.
void copyAttachments(CFdrDocCtrl& from, CFdrDocCtrl& to, uint32_t page) {
  const int n = from.GetNumberOfOriginalData(page);
  for (int k = 0; k < n; ++k)
    if (std::string display, stored; from.GetNameOfOriginalData(display, page, uint32_t(k)) &&
                                     from.GetFileNameOfOriginalData(stored, page, uint32_t(k)))
      to.AttachOriginalData(page, display.c_str(), stored, true);
}
}  // namespace

DocumentNo AnyFolderDocuments::createDocument(FolderNo folder, const FolderFacts& facts, uint8_t* information,
                                              uint32_t type, std::unique_ptr<CFdrDocCtrl>& made,
                                              std::optional<DocumentJournal>* journal,
                                              plat::file::DurableSet* syncLater) {
  std::optional<DocumentJournal> own;
  const DocumentNo number = newJournaledDocumentNo(view_, folder, facts, journal ? *journal : own, syncLater);
  if (number == 0) return 0;
  made = std::make_unique<CFdrDocCtrl>();
  made->SetFolder(folder, facts.path, facts.kind, !facts.readOnly);
  made->SetDocumentNo(number);
  OriginalDataInformation* list = nullptr;
  if (type == 1 && (list = static_cast<OriginalDataInformation*>(iiGlobalAlloc(originalDataBytes(0)))))
    *list = {number, 0};
  const bool ok = (type != 1 || list) && made->CreateNewDocument(information, type, list) != 0;
  iiGlobalFree(list);
  made->windowless = !view_.isOpenFolder(folder);
  if (ok && made->Create(view_.areaWindow, !made->windowless)) return number;
  if (ok) made->DeleteDocument(0);
  made.reset();
  view_.DeleteFolderDocumentToFolderDocumentInformation(folder, number);
  return 0;
}

void AnyFolderDocuments::adoptTile(std::unique_ptr<CFdrDocCtrl> tile) {
  CFdrDocCtrl& t = *tile;
  t.SetControlIndex(uint32_t(view_.tiles.size()));
  view_.tiles.push_back(std::move(tile));
  if (view_.tileAdded) view_.tileAdded(t);
  TileRect at;
  if (t.GetControlRect(at)) {
    view_.GetNewDocumentPositionOfCurrentFolder(at);
    t.MoveControl(at.left, at.top);
  }
  t.Select(true, true, true, 0);
  if (QWidget* w = t.window(); w && theApp().GetViewMode() != 1) w->show();
  view_.UpdateViewAreaOfCurrentFolder();
  view_.ThumbnailViewFolderDocument(t.GetDocumentNo());
}

int AnyFolderDocuments::DuplicatingFolderDocumentToSpecificFolder(FolderNo source, DocumentNo document,
                                                                  FolderNo destination, uint32_t fromPercent,
                                                                  uint32_t toPercent, DocumentNo* madeNumber,
                                                                  std::optional<plat::DocumentMove>* move) {
  viewTrace("DuplicatingFolderDocumentToSpecificFolder");
  if (madeNumber) *madeNumber = 0;
  if (GetNumberOfFolderDocument(destination) >= kMaxFolderDocuments) return 0;
  FolderFacts sourceFacts, facts;
  if (!view_.folderFacts || !view_.folderFacts(source, sourceFacts) || !view_.folderFacts(destination, facts)) return 0;
  CopyLocks locks(view_, source, destination);
  if (!locks.held) return 0;
  std::optional<plat::ui::CursorOverride> wait;
  if (fromPercent == 0 && toPercent == 100) wait.emplace(Qt::WaitCursor);
  Reached r;
  // A crash before the copy's last page takes the new document away; its
  // files and the folder list are durable before the journal ends, on
  // every way out (the set is declared after the journal, so ended first).
  std::optional<DocumentJournal> journal;
  SyncedBeforeJournalEnds synced;
  // The page files renamed into the folder are synced with the rest at the
  // set's finish: the journal takes them away after a crash until then.
  std::optional<plat::file::JoinedFolderSyncs> joinedSyncs(std::in_place, synced.set, facts.path);
  std::unique_ptr<CFdrDocCtrl> made;
  bool ok = reach(source, document, r);
  std::vector<uint8_t> head(imageInformationBytes(0));
  ok = ok && r.tile->GetDocumentInformation(head.data(), 0, nullptr);
  if (ok) {
    CFdrDocCtrl& from = *r.tile;
    std::string name;
    from.GetDocumentName(name);
    if (std::string chosen; GetNewFolderDocumentName(destination, name, &chosen, false)) name = chosen;
    putName(head.data(), name);
    const uint32_t pages = from.GetNumberOfPages();
    uint32_t total = 0;
    from.GetNumberOfOriginalData(0, &total);
    const uint32_t type = from.GetDocumentType() == 1 && total > 0 ? 1 : 0;
    FolderProgress progress(fromPercent, toPercent, std::max<uint32_t>(pages, 1));
    if (pages > 0) {
      II_PGINFO *page0 = nullptr, *page1 = nullptr;
      from.GetPageInformation(&page0, 0, false, false);
      ok = from.GetPageInformation(&page1, 1, false, false) && page1;
      uint8_t* block = ok ? onePageInformation(head.data(), page0, page1) : nullptr;
      if (block) page0 = page1 = nullptr;  // the block owns them
      ok = block && createDocument(destination, facts, block, type, made, &journal, &synced.set) != 0;
      FreeOfImageInformation(&block);
      FreeOfPageInformation(&page0);
      FreeOfPageInformation(&page1);
      if (ok) {
        copyAttachments(from, *made, 0);
        copyAttachments(from, *made, 1);
        progress.advance();
      }
      for (uint32_t p = 2; ok && p <= pages; ++p) {
        II_PGINFO* page = nullptr;
        if (from.GetPageInformation(&page, p, false, false) && page) {
          ok = made->AddPage(page, true, true) != 0;
          FreeOfPageInformation(&page);
          if (ok) copyAttachments(from, *made, p);
        }
        progress.advance();
      }
    } else if (from.GetDocumentType() == 1) {
      ok = createDocument(destination, facts, head.data(), 1, made, &journal, &synced.set) != 0;
      if (ok) copyAttachments(from, *made, 0);
      progress.advance();
    } else {
      ok = false;  // a page-less image document has nothing to copy
    }
    // A file that cannot be made durable fails the copy, as a failed write does.
    if (ok) {
      joinedSyncs.reset();
      ok = startNewDocumentWriteBack(*made, made->GetNumberOfPages(), synced.set) &&
           synced.set.finish() == plat::file::Status::Ok;
    }
    // A page or attachment that could not be read would go missing with a
    // moved source: such a copy fails.  A whole one is the move's from
    // here (a move that cannot be journaled goes on as before).
    if (ok && move) {
      uint32_t madeTotal = 0;
      made->GetNumberOfOriginalData(0, &madeTotal);
      ok = made->GetNumberOfPages() == pages && madeTotal == total;
      if (ok) move->emplace(moveEnd(*made), moveEnd(from), movedFolderDocument(source, document));
    }
    if (!ok && made) {
      made->DeleteDocument(0);
      view_.DeleteFolderDocumentToFolderDocumentInformation(destination, made->GetDocumentNo());
      made.reset();
    }
    if (toPercent >= 100) progress.end();
  }
  endTemporaryTile(r.temporary);
  if (ok && madeNumber) *madeNumber = made->GetDocumentNo();
  if (ok && view_.isOpenFolder(destination)) adoptTile(std::move(made));
  else if (ok) resetStoredView(destination);
  if (made) endTemporaryTile(made);
  return ok ? 1 : 0;
}

int AnyFolderDocuments::DuplicatingAllFolderDocumentToSpecificFolder(FolderNo source, FolderNo destination,
                                                                     uint32_t fromPercent, uint32_t toPercent) {
  viewTrace("DuplicatingAllFolderDocumentToSpecificFolder");
  std::vector<DocumentNo> list;
  view_.WaitForDocumentHandling(source, 1);
  if (!view_.ReadFolderDocumentList(source, list)) return 0;
  if (list.empty()) return 1;
  CopyLocks locks(view_, source, destination);
  if (!locks.held) return 0;
  plat::ui::CursorOverride wait(Qt::WaitCursor);
  FolderProgress progress(fromPercent, toPercent, list.size());
  // Document i runs its part of the range page by page, from where the one
  // before it ended to its own end; the last ends at `toPercent`.
  const auto endOf = [&](size_t i) {
    return uint32_t(float(fromPercent) + (float(toPercent) - float(fromPercent)) * float(i + 1) / float(list.size()) +
                    0.5f);
  };
  bool ok = true;
  for (size_t i = 0; i < list.size() && ok; ++i) {
    if (GetNumberOfFolderDocument(destination) >= kMaxFolderDocuments) {
      ok = false;
      break;
    }
    // A document of neither pages nor attachments is passed over.
    uint32_t type = 0, count = 0;
    const bool nothing = GetFolderDocumentNumberOfPages(source, list[i]) == 0 &&
                         GetFolderDocumentType(source, list[i], &type) && type == 1 &&
                         GetFolderDocumentNumberOfAttachOriginalData(source, list[i], 0, &count) && count == 0;
    const uint32_t from = i == 0 ? fromPercent : endOf(i - 1), to = fromPercent == toPercent ? from : endOf(i);
    const bool copied = !nothing && DuplicatingFolderDocumentToSpecificFolder(source, list[i], destination, from, to);
    ok = nothing || copied;
    if (copied) progress.passed();  // the copy showed its own part
    else progress.advance();
  }
  progress.end();
  return ok ? 1 : 0;
}

DocumentNo AnyFolderDocuments::ImportDocumentFromImageInformationOfSpecificFolder(FolderNo folder,
                                                                                  uint8_t* information) {
  viewTrace("ImportDocumentFromImageInformationOfSpecificFolder");
  FolderFacts facts;
  if (!information || !checkImageInformation(information) || !view_.folderFacts || !view_.folderFacts(folder, facts))
    return 0;
  int mine = 0;
  if (!view_.SetDocumentHandlingInformation(folder, &mine)) {
    view_.LogOtherUserHandling(folder);
    return 0;
  }
  plat::ui::CursorOverride wait(Qt::WaitCursor);
  const ImageInformationHead* head = imageInformationHead(information);
  const std::string base(head->fileInfo.szTitle, strnlen(head->fileInfo.szTitle, sizeof head->fileInfo.szTitle));
  std::string name = base;
  if (std::string chosen; GetNewFolderDocumentName(folder, base, &chosen, false)) name = chosen;
  putName(information, name);
  std::unique_ptr<CFdrDocCtrl> made;
  const DocumentNo number = createDocument(folder, facts, information, head->pageCount == 0 ? 1 : 0, made);
  if (number && view_.isOpenFolder(folder)) adoptTile(std::move(made));
  else resetStoredView(folder);
  endTemporaryTile(made);
  view_.ResetDocumentHandlingInformation(folder, &mine);
  return number;
}

}  // namespace paperdesk
