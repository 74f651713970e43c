// The Find sheet's side of the request protocol: each request of the
// search thread answered on the user-interface thread through the
// application facade and the memory-block functions, and the thread's
// cursor and finished messages.
#include <paperdesk/app.h>
#include <paperdesk/page_buffers.h>
#include <plat/ui/cursors.h>

#include "doc_find_dlg.h"

namespace paperdesk {

int64_t CDocFindDlg::OnMessage(uint32_t message, uint64_t wParam) {
  if (message == UM_FIND_FINISHED) {
    OnFindFinished();
    return 0;
  }
  if (message == UM_FIND_SET_CURSOR) {
    setSheetCursor(wParam == 1 ? plat::ui::idc::AppStarting : plat::ui::idc::Arrow);
    return 0;
  }
  if (message > UM_FIND_FINISHED && message <= UM_FIND_GET_BLOCK_POINTER && wParam != 0)
    answer(message, *reinterpret_cast<FindRequest*>(wParam));
  return 0;
}

void CDocFindDlg::answer(uint32_t message, FindRequest& r) {
  // The request as the thread wrote it (see FindRequest).
  if (r.done.load(std::memory_order_acquire) != 0) return;
  CPaperdeskApp& a = CPaperdeskApp::current();
  switch (message) {
    case UM_FIND_GET_SUBFOLDER_COUNT:
      r.numberOfFolders = a.GetNumberOfSubFolders(r.folder);
      r.done = 1;
      break;
    case UM_FIND_GET_SUBFOLDER:
      r.folderFound = a.GetSubFolderNo(r.folder, r.index);
      r.done = 1;
      break;
    case UM_FIND_GET_DOCUMENT_COUNT:
      r.numberOfDocuments = a.GetNumberOfFolderDocument(r.folder);
      r.done = 1;
      break;
    case UM_FIND_GET_DOCUMENT:
      r.document = a.GetFolderDocumentNo(r.folder, r.index);
      r.done = 1;
      break;
    case UM_FIND_GET_NAME: r.done = a.GetFolderDocumentName(r.folder, r.document, &r.name); break;
    case UM_FIND_GET_UPDATE_DATE: r.done = a.GetFolderDocumentUpdateDate(r.folder, r.document, &r.updateDate); break;
    case UM_FIND_GET_PAGE_COUNT:
      r.numberOfPages = a.GetFolderDocumentNumberOfPages(r.folder, r.document);
      r.done = 1;
      break;
    case UM_FIND_GET_ANNOTATION:
      r.done = a.GetFolderDocumentAnnotation(r.folder, r.document, r.page, &r.annotation, 0);
      break;
    case UM_FIND_FREE_ANNOTATION: r.done = FreeOfAnnotationInformation(&r.annotation) ? 1 : 0; break;
    case UM_FIND_GET_BLOCK_POINTER:
      r.blockData = GetMemoryBlockPointer(r.block);
      r.blockBytes = r.blockData ? memoryBlockBytes(r.block) : 0;
      r.done = 1;
      break;
    default: break;
  }
}

}  // namespace paperdesk
