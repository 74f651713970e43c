#pragma once
// The store's journal of one document's change (plat/document_journal.h),
// kept for a tile's document.
#include <plat/document_journal.h>

#include <paperdesk/types.h>

#include <optional>

namespace plat::file {
class DurableSet;
}

namespace paperdesk {

class CFdrDocCtrl;
class CPaperdeskView;
struct FolderFacts;

class DocumentJournal : public plat::DocumentJournal {
 public:
  using plat::DocumentJournal::DocumentJournal;
  // Kept for `tile`'s document (folder and number set); not kept when the
  // tile names no record.
  DocumentJournal(CFdrDocCtrl& tile, Kind kind);
};

// A new number of `folder` for a document made under `journal`: the new
// document's journal begins before the number is listed, so that a crash
// before `journal` ends takes the number and whatever was written of the
// document away again.  0 when no number or no journal could be had.
// `syncLater` as for CPaperdeskView::GetNewDocumentNo.
DocumentNo newJournaledDocumentNo(CPaperdeskView& store, FolderNo folder, const FolderFacts& facts,
                                  std::optional<DocumentJournal>& journal,
                                  plat::file::DurableSet* syncLater = nullptr);

using plat::recoverDocumentJournals;

}  // namespace paperdesk
