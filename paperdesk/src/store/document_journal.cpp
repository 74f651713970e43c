#include "document_journal.h"

#include <paperdesk/fdr_doc_ctrl.h>

namespace paperdesk {

DocumentJournal::DocumentJournal(CFdrDocCtrl& tile, Kind kind) {
  std::string record;
  if (!tile.GetDocumentInformationFileName(record, false, false) || record.empty()) return;
  begin(tile.folderPath(), record, kind, tile.GetDocumentNo());
}

}  // namespace paperdesk
