#include "document_journal.h"

#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>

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

}  // namespace paperdesk
