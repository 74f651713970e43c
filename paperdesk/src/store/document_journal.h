#pragma once
// The store's journal of one document's change (plat/document_journal.h),
// kept for a tile's document.
#include <plat/document_journal.h>

#include <paperdesk/types.h>

namespace paperdesk {

class CFdrDocCtrl;

class DocumentJournal : public plat::DocumentJournal {
 public:
  using plat::DocumentJournal::DocumentJournal;
  // Kept for `tile`'s document (folder and number set); not kept when the
  // tile names no record.
  DocumentJournal(CFdrDocCtrl& tile, Kind kind);
};

using plat::recoverDocumentJournals;

}  // namespace paperdesk
