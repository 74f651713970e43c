#pragma once
// The store's journal of one document's change (plat/document_journal.h),
// kept for a tile's document.
#include <plat/document_journal.h>
#include <plat/write_back.h>

#include <paperdesk/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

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

// The folder list's new number and the new document's files made durable
// before the journal ends, on every way out (declared after the journal,
// so ended first).  The journal's own start was synced: a crash before
// this leaves a journal that takes the number out of the list again.
struct SyncedBeforeJournalEnds {
  ~SyncedBeforeJournalEnds() { set.finish(); }
  plat::file::DurableSet set;
};

// Starts the write-back of a new document's files into `set`, whose
// finish() makes them durable before the document's journal ends: the
// record (written in place through its mapping), the image file and each
// page file (renamed into place) are written unsynced.  A crash before the
// end finds the journal, which takes the document away whatever its files
// hold.  (Its later selection and place, written in place, are not synced,
// as at every selection.)  False when a file could not be added.
bool startNewDocumentWriteBack(CFdrDocCtrl& tile, uint32_t pages, plat::file::DurableSet& set);

// One end of a move (plat::DocumentMove): the tile's directory, record
// stem and record file.
plat::DocumentMove::End moveEnd(CFdrDocCtrl& tile);
// The move of pages from `source` into `other`, begun: `removed` when the
// source gave its last page and goes, else it keeps its change.
std::unique_ptr<plat::DocumentMove> pagesMove(CFdrDocCtrl& other, CFdrDocCtrl& source, bool removed);

// Pages taken out of `source`, which stays, into another document (made
// for them or one that was there), whole or not at all: the source's
// change runs under its journal, begun first, the other's under `into`
// (its new-document journal, or its own change), and `end` ends both
// together through a move begun once both hold all of their change
// (plat::DocumentMove), so that a crash leaves the pages in exactly one of
// the two.  A source that gave its last page goes in `end` (`removeSource`
// deletes it; a crash after the other's end has the next open delete it).
class PagesOutOf {
 public:
  explicit PagesOutOf(CFdrDocCtrl& source);
  // False when the source's journal could not be written: nothing may begin.
  bool kept() const { return source_ && source_->kept(); }
  std::optional<DocumentJournal> into;
  // The end of both changes; without `removeSource` the source keeps its change.
  void end(CFdrDocCtrl& other, const std::function<bool()>& removeSource = {});

 private:
  CFdrDocCtrl& sourceTile_;
  std::unique_ptr<plat::DocumentMove> move_;  // declared first, so ended last
  std::optional<DocumentJournal> source_;
};

// What a move keeps of its source, for the recovery that removes it after
// a crash: "folder <folder> <document>" or "dust <dust document>".
std::string movedFolderDocument(FolderNo folder, DocumentNo document);
std::string movedDustCopy(uint32_t copy);
// The dust copy named by movedDustCopy's words, or 0.
uint32_t dustCopyMoved(const std::string& words);
// The folder and document named by movedFolderDocument's words; false for other words.
bool folderDocumentMoved(const std::string& words, FolderNo& folder, DocumentNo& document);

using plat::recoverDocumentJournals;

}  // namespace paperdesk
