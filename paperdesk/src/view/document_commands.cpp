// DocumentCommands: rename, open, delete and duplicate of the selected
// documents, and the deletion of every document of the open folder.
// Deletions go through a hidden dust box made for the run: a document the
// dust box cannot take is deleted for good only when the user says so in
// the dust box's question, and without a dust box nothing is deleted.
// Duplicates are new documents of the folder a quarter tile right and
// down of their sources ("Copy of Invoice"), shown and selected together
// once all are made.
#include <paperdesk/app.h>
#include <paperdesk/document_undo.h>
#include <paperdesk/dust_box.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <plat/document_journal.h>
#include <plat/ui/cursors.h>
#include <plat/ui/message_box.h>
#include <scribe/records.h>

#include <QWidget>

#include <cstring>
#include <optional>
#include <functional>
#include <memory>

#include "document_area.h"
#include "document_commands.h"
#include "document_operations.h"
#include "document_texts.h"
#include "folder_progress.h"
#include "list_control.h"
#include "page_documents.h"
#include "store_app.h"
#include "view_log.h"

namespace paperdesk {

namespace {

// The delete question: the selected document by name, or the count.
std::string deleteQuestion(CPaperdeskViewPane& area, const std::vector<DocumentNo>& selected) {
  if (selected.size() == 1) {
    CFdrDocCtrl* t = area.store.FindTile(selected.front());
    // A number without a tile still gets its question, with nothing between the quotes. With the
    // texts given here, one document asks "... delete the document 'Invoice' ?" and three ask "...
    // delete these 3 documents ?".
    return documentInformationText("DeleteMessageBoxCheckMessage1", "Are you sure you want to delete the document") +
           " '" + (t ? nameOf(*t) : std::string()) + "' " + documentInformationText("DeleteMessageBoxCheckMessage2", "?");
  }
  return documentInformationText("DeleteMessageBoxMultipleCheckMessage1", "Are you sure you want to delete these") +
         " " + std::to_string(selected.size()) + " " +
         documentInformationText("DeleteMessageBoxMultipleCheckMessage2", "documents ?");
}

// Pages 2 on of `source` appended to `made` with their attachments, and
// the document's own attachments; false when one could not be written.
bool copyRest(CFdrDocCtrl& source, CFdrDocCtrl& made, const std::function<void()>& perPage) {
  // Page 0 stands for the document's own attachments. A negative count is a failure, while 0 only
  // means that there was nothing to copy.
  if (copyPageAttachments(source, 0, made, 0, false) < 0) return false;
  // Counts page 1, which the caller has already put into `made`; with one call for each later
  // page, a source of 3 pages gives 3 calls.
  perPage();
  for (uint32_t p = 2; p <= source.GetNumberOfPages(); ++p) {
    II_PGINFO* page = nullptr;
    if (!source.GetPageInformation(&page, p, false, false) || !page) return false;
    // The page is renumbered as the next one of `made`, counted before AddPage makes that document
    // longer.
    page->dwPgNo = made.GetNumberOfPages() + 1;
    const bool added = made.AddPage(page, true, true) != 0;
    // Freed before the result is looked at, so that a failed AddPage does not leak the page.
    FreeOfPageInformation(&page);
    // `p` names the same page on both sides, because `made` began with page 1 alone and grows by
    // one page a round.
    if (!added || copyPageAttachments(source, p, made, p, false) < 0) return false;
    perPage();
  }
  return true;
}

// A copy of a document of attached files only: its head with the new
// name and its files.
CFdrDocCtrl* duplicateAttachments(CPaperdeskViewPane& area, CFdrDocCtrl& source, const std::string& name,
                                  const TileRect& place) {
  auto* information = static_cast<uint8_t*>(iiGlobalAlloc(imageInformationBytes(0)));
  if (!information) return nullptr;
  std::memset(information, 0, imageInformationBytes(0));
  CFdrDocCtrl* made = nullptr;
  if (source.GetDocumentInformation(information, 0, nullptr)) {
    ImageInformationHead* head = imageInformationHead(information);
    // The head now holds the source's values, so size, page count and title are set anew to fit a
    // block without pages.
    head->totalSize = uint32_t(imageInformationBytes(0));
    head->pageCount = 0;
    std::memset(head->fileInfo.szTitle, 0, sizeof head->fileInfo.szTitle);
    // At most 255 bytes go into the cleared field: a name of 300 bytes is cut to its first 255.
    std::memcpy(head->fileInfo.szTitle, name.data(), std::min<size_t>(name.size(), 255));
    setImageInformationPage(information, 0, emptyBlock());
    made = newPageDocument(area, information, true, place.left, place.top);
  }
  FreeOfImageInformation(&information);
  // Unlike in copyRest, 0 copied files is a failure too: this document has no pages, so without
  // files it would be empty. It is then deleted again and the caller gets none.
  if (made && copyPageAttachments(source, 0, *made, 0, true) <= 0) {
    area.deleteDocument(made->GetDocumentNo());
    made = nullptr;
  }
  return made;
}

// The whole document copied, or none (nothing left behind).  The copy
// keeps the source's date.
CFdrDocCtrl* duplicateDocument(CPaperdeskViewPane& area, CFdrDocCtrl& source, const TileRect& place,
                               const std::function<void()>& perPage) {
  const std::string name = nameOf(source);
  const uint32_t pages = source.GetNumberOfPages();
  DocumentDate date{};
  source.GetDocumentUpdateDate(date);
  CFdrDocCtrl* made = nullptr;
  // With pages, page 1 makes the document and copyRest adds the others. Without pages, a document
  // of type 1 that has files of its own is copied as files only. Anything else gives none.
  if (pages > 0) {
    made = documentOfPage(area, source, 1, name, true, false, place,
                          source.GetDocumentType() == 1 || pagesHaveAttachments(source, 0, pages));
    if (made && !copyRest(source, *made, perPage)) {
      area.deleteDocument(made->GetDocumentNo());
      made = nullptr;
    }
  } else if (source.GetDocumentType() == 1 && source.GetNumberOfOriginalData(0) > 0) {
    // The source's own name stands in when the store gives no new one.
    std::string copyName = name;
    if (std::string chosen; area.store.GetNewFolderDocumentName(area.store.openFolder, name, &chosen, true))
      copyName = chosen;
    made = duplicateAttachments(area, source, copyName, place);
    // One step for the whole document, which fits duplicateSelected, where a document without
    // pages counts as one page.
    perPage();
  }
  // Set last, so that no page or file is written to the copy after its date.
  if (made) made->SetDocumentUpdateDate(date, true);
  return made;
}

// The current page as a new one-page document "Copy of Invoice-3", dated
// now; none for a document of one page.
CFdrDocCtrl* duplicateCurrentPage(CPaperdeskViewPane& area, CFdrDocCtrl& source, const TileRect& place) {
  const uint32_t pages = source.GetNumberOfPages(), c = source.GetCurrentPage();
  // Also refuses a current page outside 1 to `pages`, so that the number handed on below exists in
  // the source.
  if (pages < 2 || c < 1 || c > pages) return nullptr;
  return documentOfPage(area, source, c, pageDocumentName(nameOf(source), c), true, true, place,
                        pagesHaveAttachments(source, c, c));
}

int duplicateSelected(CPaperdeskViewPane& area, bool currentPage) {
  CPaperdeskView& store = area.store;
  CPaperdeskApp& app = theApp();
  std::string path;
  // The path itself is not used, but the command is refused when there is none to get.
  if (!store.folderOpen || !app.GetCurrentFolderPath(&path)) return 0;
  const OperationLock lock(store, store.openFolder);
  if (!lock.held) return 0;
  // Taken as a list of numbers before the loop, which unselects the sources and adds documents to
  // the same folder.
  const std::vector<DocumentNo> selected = selectedDocumentsInListOrder(area);
  const uint32_t n = uint32_t(selected.size());
  if (n == 0) return 1;
  const ViewTiming timing("Document duplicate : ");
  OperationProgress progress;
  const float share = 100.0f / float(n);
  // The earlier undo step is dropped in both forms, but only the copying of whole documents
  // registers a new one.
  app.CancelUndo();
  NumbersUndoRecord* record = nullptr;
  // Room for one number per selected document, as a source gives at most one copy. If the
  // allocation fails, the copying goes on without undo.
  if (!currentPage && (record = static_cast<NumbersUndoRecord*>(iiGlobalAlloc(sizeof(NumbersUndoRecord) + 4 * uint64_t(n))))) {
    record->folder = store.openFolder;
    // Registered before the first copy; the numbers are added through `record` as the copies are
    // completed.
    app.undo() = {true, kDocumentUndo, UndoDuplicate, record};
  }
  std::vector<CFdrDocCtrl*> made;
  for (DocumentNo d : selected) {
    // Checked before each source, since the copies fill the folder too. At the limit the remaining
    // sources are left out, the copies already made are kept and the result is still 1.
    if (store.tiles.size() >= kMaxFolderDocuments) break;
    CFdrDocCtrl* t = store.FindTile(d);
    const float before = progress.value();
    if (t) {
      TileRect rect;
      t->GetControlRect(rect);
      const TileRect place = cascadePlace(rect, 1);
      // At least 1, so that a document of attached files alone does not divide the share by zero.
      const uint32_t pages = std::max<uint32_t>(t->GetNumberOfPages(), 1);
      CFdrDocCtrl* copy = currentPage ? duplicateCurrentPage(area, *t, place)
                                      : duplicateDocument(area, *t, place, [&] { progress.add(share / float(pages)); });
      if (copy) {
        // A source loses its selection only once its copy exists; one that could not be copied
        // stays selected.
        t->Unselect(true, true, true);
        if (QWidget* w = copy->window()) w->hide();
        area.SetFocusFolderDocument(copy->GetDocumentNo());
        made.push_back(copy);
        if (record) record->items()[record->count++] = copy->GetDocumentNo();
      }
    }
    // Tops the progress up to one full share, whatever the page steps added. With 4 documents the
    // share is 25: if the third starts at 50 and fails after 3 of its 5 pages, it stands at 65 and
    // 10 is added.
    progress.add(before + share - progress.value());
  }
  for (CFdrDocCtrl* c : made) {
    c->Select(true, true, true, 0);
    // Only view mode 0 shows the tile windows; in another mode the copies are selected but their
    // windows stay hidden.
    if (QWidget* w = c->window(); w && area.viewMode() == 0) w->show();
  }
  store.PackFolderDocumentControls();
  area.UpdateViewArea();
  refreshRows(area);
  timing.end(n);
  return 1;
}

}  // namespace

int DocumentCommands::RenameSelectedFolderDocument() {
  traceViewEntry("RenameSelectedFolderDocument");
  if (!pane_.store.folderOpen || !pane_.wait()) return 0;
  for (int row : pane_.selectedRows()) {
    CFdrDocCtrl* t = pane_.tileOfRow(row);
    // A document that is gone or in use is reported and skipped, and the other rows still get
    // their turn.
    if (!t || t->IsDocumentInUse()) {
      pane_.store.ShowOperationErrorMessage(t);
      continue;
    }
    // Mode 1 is the list, where the name is edited in its row; otherwise the tile does the
    // renaming itself.
    if (pane_.viewMode() == 1) pane_.list()->editName(row);
    else t->RenameDocument();
  }
  return 1;
}

int DocumentCommands::OpenSelectedFolderDocument() {
  traceViewEntry("OpenSelectedFolderDocument");
  CPaperdeskApp& app = theApp();
  if (!pane_.store.folderOpen || app.GetNumberOfSelectedDocuments() == 0 || !pane_.wait()) return 0;
  const plat::ui::WaitCursor cursor;
  // One viewer each, in the order the documents were selected.
  for (DocumentNo d : selectedDocumentsInSelectionOrder(pane_)) {
    // The pending undo step ends before a viewer opens; a call refused above leaves it in place.
    app.CancelUndo();
    if (CFdrDocCtrl* t = pane_.store.FindTile(d)) t->DocumentOpenByViewer();
  }
  pane_.store.PackFolderDocumentControls();
  pane_.UpdateViewArea();
  return 1;
}

int DocumentCommands::deleteDocuments(const std::vector<DocumentNo>& documents, bool toDustBox, bool several,
                                      uint32_t start, uint32_t end) {
  // Without a box the documents are deleted for good and no question is asked.
  std::unique_ptr<CDustBoxWnd> box;
  if (toDustBox) {
    box = std::make_unique<CDustBoxWnd>();
    if (!box->Create(0, 0, 0, 0, pane_.widget())) {
      // -1 is kept apart from the 0 of a cancelled run: here no document has been touched yet.
      theApp().WriteLog("DeleteSelectedFolderDocument", "no dust box window: nothing deleted");
      return -1;
    }
  }
  const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
  FolderProgress progress(start, end, documents.size());
  // Once `allDelete` is set, later documents are no longer offered to the dust box and go for good
  // without another question.
  bool allDelete = false, cancelled = false;
  for (DocumentNo d : documents) {
    if (cancelled) break;
    if (usableTile(pane_, d)) {
      // Stays true when there is no box, when the box took the document, and after All delete.
      bool remove = true;
      // Kept from the copy into the dust box until the document is removed.
      std::optional<plat::DocumentMove> move;
      if (box && !allDelete &&
          !box->AddDustDocument(pane_.store.openFolder, d, start != end, progress.position(),
                                progress.position() + progress.step(), &move)) {
        // Say the box took A and refuses B, with C still to come. Yes deletes B and goes on to C;
        // All delete also deletes C without trying the box; No keeps B and goes on to C; Cancel
        // keeps B and C, while A stays deleted.
        const int answer = box->ConfirmDeleteOnAddError(several);  // 0 Yes, 1 All delete, 2 No, 3 Cancel
        allDelete = answer == 1;
        remove = answer == 0 || answer == 1;
        cancelled = answer == 3;
      }
      if (remove) pane_.deleteDocument(d);
    }
    // Skipped and kept documents count too, so the progress follows the documents walked, not
    // those deleted.
    progress.advance();
  }
  // Also reached after Cancel, as the documents before it are already gone and the view must be
  // brought up to date.
  if (box) {
    box->DestroyWindow();
    theApp().UpdateDustBoxStatus();
  }
  pane_.store.PackFolderDocumentControls();
  pane_.UpdateViewArea();
  progress.end();
  return cancelled ? 0 : 1;
}

int DocumentCommands::DeleteSelectedFolderDocument() {
  traceViewEntry("DeleteSelectedFolderDocument");
  if (!pane_.store.folderOpen) return 0;
  // Taken before the question and held until the return, so the selection is read, confirmed and
  // deleted under one lock.
  const OperationLock lock(pane_.store, pane_.store.openFolder);
  if (!lock.held) return 0;
  const std::vector<DocumentNo> selected = selectedDocumentsInListOrder(pane_);
  if (selected.empty()) return 1;
  const std::string caption = documentInformationText("DeleteMessageBoxCaption", "Confirm Document Delete");
  if (plat::ui::messageBox(pane_.widget(), deleteQuestion(pane_, selected), caption,
                           plat::ui::mb::IconWarning | plat::ui::mb::YesNo) != plat::ui::id::Yes)
    return 1;
  theApp().RedrawMainWindow();
  const ViewTiming timing("Delete Selected document(s) : ");
  const int done = deleteDocuments(selected, true, selected.size() > 1, 0, 100);
  timing.end(selected.size());
  // A cancelled run still gives 1 here, and only the failed dust box window gives 0.
  // AllDeleteOfFolderDocument turns both into 0.
  return done < 0 ? 0 : 1;
}

int DocumentCommands::AllDeleteOfFolderDocument(bool toDustBox, uint32_t start, uint32_t end) {
  traceViewEntry("AllDeleteOfFolderDocument");
  if (!pane_.store.folderOpen) return 0;
  const OperationLock lock(pane_.store, pane_.store.openFolder);
  if (!lock.held) return 0;
  // The numbers are collected first, because deleting takes rows out of the list being walked.
  std::vector<DocumentNo> all;
  for (int row = 0; row < pane_.rowCount(); ++row)
    if (CFdrDocCtrl* t = pane_.tileOfRow(row)) all.push_back(t->GetDocumentNo());
  if (all.empty()) return 1;
  return deleteDocuments(all, toDustBox, all.size() > 1, start, end) == 1 ? 1 : 0;
}

int DocumentCommands::DeleteAllFolderDocumentInSpecificFolder(FolderNo folder, int toDustBox, int start, int end) {
  // The open folder has rows and tiles that must go with the documents, so it takes the view's
  // path; another folder is left to the store.
  if (pane_.store.isOpenFolder(folder))
    return AllDeleteOfFolderDocument(toDustBox != 0, uint32_t(start), uint32_t(end));
  return pane_.store.DeleteAllFolderDocumentInSpecificFolder(folder, toDustBox != 0, uint32_t(start), uint32_t(end));
}

int DocumentCommands::DeletefolderDocumentInSpecificFolder(FolderNo folder, DocumentNo document) {
  traceViewEntry("DeletefolderDocumentInSpecificFolder");
  if (!pane_.store.isOpenFolder(folder)) return pane_.store.DeletefolderDocumentInSpecificFolder(folder, document);
  const OperationLock lock(pane_.store, folder);
  if (!lock.held) return 0;
  // Undo records hold document numbers, so the pending step is dropped once a document is really
  // deleted. A document that cannot be used is left alone, and the result is still 1.
  if (usableTile(pane_, document) && pane_.deleteDocument(document)) theApp().CancelUndo();
  pane_.UpdateViewArea();
  return 1;
}

int DocumentCommands::MovingFolderDocumentToSpecificFolder(FolderNo folder, DocumentNo document, FolderNo to,
                                                           uint32_t fromPercent, uint32_t toPercent) {
  traceViewEntry("MovingFolderDocumentToSpecificFolder");
  // Declared ahead of the copy so that it lives until the return, past the deletion below.
  std::optional<plat::DocumentMove> move;
  if (!pane_.store.DuplicatingFolderDocumentToSpecificFolder(folder, document, to, fromPercent, toPercent, nullptr,
                                                             &move))
    return 0;
  DeletefolderDocumentInSpecificFolder(folder, document);
  return 1;
}

int DocumentCommands::DuplicatingSelectedFolderDocument() {
  traceViewEntry("DuplicatingSelectedFolderDocument");
  return duplicateSelected(pane_, false);
}

int DocumentCommands::CurrentPageDuplicatingSelectedFolderDocument() {
  traceViewEntry("CurrentPageDuplicatingSelectedFolderDocument");
  return duplicateSelected(pane_, true);
}

}  // namespace paperdesk
