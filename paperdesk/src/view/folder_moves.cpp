// DocumentCommands: the selected documents moved or copied into another
// folder, in list order, with the undo record of the move (each new number
// with the name the document had here) or of the copy (the new numbers).
// Each document is written whole into the other folder before its source
// goes; a document that cannot be written whole leaves nothing behind
// there and stays here, and the operation stops at it with the
// "Document Operation" box, as it does when the other folder is full.
#include <paperdesk/app.h>
#include <paperdesk/document_undo.h>
#include <paperdesk/image_information.h>
#include <plat/document_journal.h>
#include <scribe/records.h>

#include <cstring>
#include <optional>

#include "document_area.h"
#include "document_commands.h"
#include "document_operations.h"
#include "page_documents.h"
#include "store_app.h"
#include "view_log.h"

namespace paperdesk {

namespace {

void recordMove(MoveUndoRecord* record, DocumentNo made, const std::string& name) {
  if (!record) return;
  uint8_t* entry = record->entry(record->count++);
  std::memcpy(entry, &made, sizeof made);
  const size_t room = std::min<size_t>(record->entrySize - sizeof made, 256);
  std::memcpy(entry + sizeof made, name.data(), std::min(name.size(), room - 1));
}

}  // namespace

int DocumentCommands::MoveToFolderSelectedFolderDocument(FolderNo target, int copy) {
  traceViewEntry("MoveToFolderSelectedFolderDocument");
  if (!pane_.store.folderOpen || target == pane_.store.openFolder) return 0;
  if (pane_.store.GetNumberOfFolderDocument(target) >= kMaxFolderDocuments) return 0;
  FolderFacts facts;
  if (!pane_.store.folderFacts || !pane_.store.folderFacts(target, facts) || facts.path.empty()) return 0;
  const FolderNo source = pane_.store.openFolder;
  const OperationLock here(pane_.store, source);
  if (!here.held) return 0;
  const OperationLock there(pane_.store, target);
  if (!there.held) return 0;
  const std::vector<DocumentNo> selected = selectedDocumentsInListOrder(pane_);
  const uint32_t n = uint32_t(selected.size());
  if (n == 0) return 1;
  CPaperdeskApp& app = theApp();
  OperationProgress progress;
  const float share = 100.0f / float(n);
  app.CancelUndo();
  MoveUndoRecord* moves = nullptr;
  NumbersUndoRecord* copies = nullptr;
  if (copy) {
    copies = static_cast<NumbersUndoRecord*>(iiGlobalAlloc(sizeof(NumbersUndoRecord) + 4 * uint64_t(n)));
    if (copies) copies->folder = target;
    if (copies) app.undo() = {true, kDocumentUndo, UndoCopyToFolder, copies};
  } else {
    CFdrDocCtrl* first = pane_.store.FindTile(selected.front());
    const uint32_t entrySize = (first ? first->GetDocumentNameBufferSize() : 256) + uint32_t(sizeof(DocumentNo));
    moves = static_cast<MoveUndoRecord*>(iiGlobalAlloc(sizeof(MoveUndoRecord) + uint64_t(entrySize) * n));
    if (moves) {
      *moves = {source, target, 0, entrySize};
      app.undo() = {true, kDocumentUndo, UndoMoveToFolder, moves};
    }
  }
  bool ok = true;
  for (size_t i = 0; i < selected.size() && ok; ++i) {
    const DocumentNo d = selected[i];
    CFdrDocCtrl* t = copy ? pane_.store.FindTile(d) : usableTile(pane_, d);
    if (!t) {
      if (copy) pane_.store.ShowOperationErrorMessage(nullptr);
      ok = false;
      break;
    }
    // The name the document has here: the move's record keeps it for
    // every document, those of attached files only included.
    std::string name;
    t->GetDocumentName(name);
    const uint32_t from = uint32_t(progress.value() + 0.5f);
    DocumentNo made = 0;
    // A move's copy that lacks a page or attachment of the source fails;
    // a whole one carries the move's journal until the source is gone.
    std::optional<plat::DocumentMove> move;
    ok = pane_.store.DuplicatingFolderDocumentToSpecificFolder(source, d, target, from, uint32_t(from + share + 0.5f),
                                                               &made, copy ? nullptr : &move) != 0 &&
         made != 0;
    if (ok && copy) {
      if (copies) copies->items()[copies->count++] = made;
    } else if (ok) {
      ok = pane_.deleteDocument(d);
      if (ok) recordMove(moves, made, name);
      else pane_.store.DeletefolderDocumentInSpecificFolder(target, made);
    }
    move.reset();
    progress.add(share);
    if (!ok) {
      pane_.store.ShowOperationErrorMessage(pane_.store.FindTile(d));
      break;
    }
    // A full folder stops the rest, named by the first document left.
    if (i + 1 < selected.size() && pane_.store.GetNumberOfFolderDocument(target) >= kMaxFolderDocuments) {
      pane_.store.ShowOperationErrorMessage(pane_.store.FindTile(selected[i + 1]));
      break;
    }
  }
  pane_.store.PackFolderDocumentControls();
  if (!copy) pane_.UpdateViewArea();
  refreshRows(pane_);
  app.UpdateCurrentSelection();
  return ok ? 1 : 0;
}

}  // namespace paperdesk
