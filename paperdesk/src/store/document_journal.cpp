/*
 * Ties journals, moves and write-back to the tiles of a folder. A journal is begun under the
 * record's bare file name in the tile's folder, for a new document or a changed one. When pages
 * pass between two documents, a DocumentMove takes over from both journals until the source is
 * dealt with. A removed source is written as a few words, which the parsing functions here turn
 * back into numbers.
 */
#include "document_journal.h"

#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/file.h>
#include <plat/write_back.h>

#include <sstream>
#include <string_view>

namespace paperdesk {

// Without a record name the constructor returns before begin, so no journal is started.
DocumentJournal::DocumentJournal(CFdrDocCtrl& tile, Kind kind) {
  std::string record;
  if (!tile.GetDocumentInformationFileName(record, false, false) || record.empty()) return;
  begin(tile.folderPath(), record, kind, tile.GetDocumentNo());
}

// The number is journaled inside the callback, whose answer is whether the journal was kept. If it
// runs again for another number, emplace ends the earlier journal first; the last one stays with
// the caller.
DocumentNo newJournaledDocumentNo(CPaperdeskView& store, FolderNo folder, const FolderFacts& facts,
                                  std::optional<DocumentJournal>& journal, plat::file::DurableSet* syncLater) {
  return store.GetNewDocumentNo(
      folder,
      [&](DocumentNo d) {
        CFdrDocCtrl named;
        named.SetFolder(folder, facts.path, facts.kind, !facts.readOnly);
        named.SetDocumentNo(d);
        journal.emplace(named, DocumentJournal::Kind::NewDocument);
        return journal->kept();
      },
      syncLater);
}

plat::DocumentMove::End moveEnd(CFdrDocCtrl& tile) {
  plat::DocumentMove::End end{tile.folderPath(), {}, {}};
  tile.GetDocumentInformationFileName(end.stem, false, false);
  tile.GetDocumentInformationFileName(end.record, true, true);
  return end;
}

// The words naming the source are filled in only when it is to be removed; a source that merely
// changed passes an empty string.
std::unique_ptr<plat::DocumentMove> pagesMove(CFdrDocCtrl& other, CFdrDocCtrl& source, bool removed) {
  using Source = plat::DocumentMove::Source;
  return std::make_unique<plat::DocumentMove>(
      moveEnd(other), moveEnd(source),
      removed ? movedFolderDocument(source.GetFolderNo(), source.GetDocumentNo()) : std::string(),
      removed ? Source::Removed : Source::Changed);
}

PagesOutOf::PagesOutOf(CFdrDocCtrl& source) : sourceTile_(source) {
  source_.emplace(source, DocumentJournal::Kind::Change);
}

// The move has to exist before the two journals end, so that one record of the work is held
// throughout. It is dropped only after the source has been removed.
void PagesOutOf::end(CFdrDocCtrl& other, const std::function<bool()>& removeSource) {
  move_ = pagesMove(other, sourceTile_, bool(removeSource));
  into.reset();  // the pages' move is done from here
  source_.reset();
  if (removeSource) removeSource();
  move_.reset();
}

std::string movedFolderDocument(FolderNo folder, DocumentNo document) {
  return "folder " + std::to_string(folder) + " " + std::to_string(document);
}

std::string movedDustCopy(uint32_t copy) { return "dust " + std::to_string(copy); }

namespace {
// The numbers after `kind` and a blank, as many as `out` holds, the last
// one not 0 (a folder may be 0, the Desktop root); false when the words
// are not that.
bool numbersAfter(const std::string& words, std::string_view kind, std::initializer_list<uint32_t*> out) {
  // "folder 0 12" gives 0 and 12. "folder 3 0" is refused for its last number, and "folder 3 12 x"
  // because something follows it.
  if (!words.starts_with(std::string(kind) + " ")) return false;
  std::istringstream in(words.substr(kind.size() + 1));
  for (uint32_t* n : out)
    if (!(in >> *n)) return false;
  return *out.begin()[out.size() - 1] != 0 && in.peek() == std::char_traits<char>::eof();
}
}  // namespace

// 0 can mean "not a dust copy" because numbersAfter refuses a 0 as the last number.
uint32_t dustCopyMoved(const std::string& words) {
  uint32_t n = 0;
  return numbersAfter(words, "dust", {&n}) ? n : 0;
}

// Reads into locals first, so the caller's numbers stay as they were when the words do not fit.
bool folderDocumentMoved(const std::string& words, FolderNo& folder, DocumentNo& document) {
  uint32_t f = 0, d = 0;
  if (!numbersAfter(words, "folder", {&f, &d})) return false;
  folder = f;
  document = d;
  return true;
}

// Adds the record, the image file and the page files in turn, and stops at the first failure.
bool startNewDocumentWriteBack(CFdrDocCtrl& tile, uint32_t pages, plat::file::DurableSet& set) {
  std::string record;
  bool ok = tile.GetDocumentInformationFileName(record, true, true) && !record.empty() &&
            set.addFile(record) == plat::file::Status::Ok;
  std::string imageFile;
  ok = ok && tile.GetDocumentFileName(imageFile, true, true);
  // A document of attached files only may have no image file.
  uint8_t attributes = 0;
  // With pages the image file must be added; without them it is added only if it is found.
  if (ok && (pages > 0 || plat::file::attributes(imageFile, attributes) == plat::file::Status::Ok))
    ok = set.addFile(imageFile) == plat::file::Status::Ok;
  for (uint32_t page = 1; ok && page <= pages; ++page) {
    std::string pageFile;
    ok = tile.GetPageFileName(pageFile, page) != 0;
    // A page stored inside the image file has no file of its own.
    if (ok && !pageFile.empty()) ok = set.addFile(pageFile) == plat::file::Status::Ok;
  }
  return ok;
}

}  // namespace paperdesk
