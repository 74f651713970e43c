// The replay of a move record.  Each document travels back as a whole
// copy (its pages from their stored files, every page's attachments with
// them) before the one in the destination is deleted, so a replay that
// fails half-way loses nothing: the copy is removed again and the
// document stays where it was (a copy lacking a page fails).
#include "undo_move.h"

#include <paperdesk/app.h>
#include <paperdesk/document_undo.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/document_journal.h>
#include <plat/ui/cursors.h>

#include <cstring>
#include <optional>
#include <string>

#include "store_app.h"

namespace paperdesk {

void replayMoveUndo(CPaperdeskView& view, void* data) {
  auto* r = static_cast<MoveUndoRecord*>(data);
  if (!r || r->entrySize <= sizeof(DocumentNo)) return;
  CPaperdeskApp& a = theApp();
  if (a.GetCurrentFolderNo() != r->source) a.SelectFolder(r->source);
  const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
  const size_t nameBytes = std::min<size_t>(r->entrySize - sizeof(DocumentNo), 256);
  for (uint32_t i = 0; i < r->count; ++i) {
    if (view.GetNumberOfFolderDocument(r->source) >= kMaxFolderDocuments) break;
    const uint8_t* entry = r->entry(i);
    DocumentNo moved = 0;
    std::memcpy(&moved, entry, sizeof moved);
    if (view.GetFolderDocumentNumberOfPages(r->destination, moved) == 0) continue;
    const char* recorded = reinterpret_cast<const char*>(entry + sizeof(DocumentNo));
    const std::string name(recorded, strnlen(recorded, nameBytes));
    DocumentNo back = 0;
    // The copy back carries the move's journal until the one in the
    // destination is gone: a crash leaves the document in one place.
    std::optional<plat::DocumentMove> move;
    if (!view.DuplicatingFolderDocumentToSpecificFolder(r->destination, moved, r->source, 0, 0, &back, &move) || !back)
      continue;
    std::string now;
    view.GetFolderDocumentName(r->source, back, &now);
    if (now != name)
      if (std::string unique; view.GetNewFolderDocumentName(r->source, name, &unique, false) && !unique.empty())
        view.SetFolderDocumentName(r->source, back, unique);
    // A document the destination cannot give up (another user has it open)
    // stays there alone.
    if (!a.DeletefolderDocumentInSpecificFolder(r->destination, moved) ||
        view.GetFolderDocumentNumberOfPages(r->destination, moved) != 0)
      a.DeletefolderDocumentInSpecificFolder(r->source, back);
  }
  if (view.isOpenFolder(r->source)) view.UpdateViewAreaOfCurrentFolder();
}

}  // namespace paperdesk
