#include "document_journal.h"

#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/file.h>
#include <plat/write_back.h>

namespace paperdesk {

DocumentJournal::DocumentJournal(CFdrDocCtrl& tile, Kind kind) {
  std::string record;
  if (!tile.GetDocumentInformationFileName(record, false, false) || record.empty()) return;
  begin(tile.folderPath(), record, kind, tile.GetDocumentNo());
}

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

bool startNewDocumentWriteBack(CFdrDocCtrl& tile, uint32_t pages, plat::file::DurableSet& set) {
  std::string record;
  bool ok = tile.GetDocumentInformationFileName(record, true, true) && !record.empty() &&
            set.addFile(record) == plat::file::Status::Ok;
  std::string imageFile;
  ok = ok && tile.GetDocumentFileName(imageFile, true, true);
  // A document of attached files only may have no image file.
  uint8_t attributes = 0;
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
