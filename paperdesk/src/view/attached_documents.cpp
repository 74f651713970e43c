// DocumentCommands: one document of the open folder through its tile:
// image pages made of the attached files of a document that has only
// those (through the capture printer), and its Attach File and Document
// Properties dialogs.
#include <paperdesk/app.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/page_buffers.h>

#include <string>

#include "convert_driver.h"
#include "document_area.h"
#include "document_commands.h"
#include "document_operations.h"
#include "output_pages.h"
#include "store_app.h"
#include "view_log.h"

namespace paperdesk {

int DocumentCommands::CreateImageFolderDocumentOnlyAttachFile(DocumentNo document) {
  traceViewEntry("CreateImageFolderDocumentOnlyAttachFile");
  CPaperdeskApp& app = theApp();
  if (!pane_.store.FindTile(document)) return 0;
  OperationLock lock(pane_.store, pane_.store.openFolder);
  if (!lock.held) return 0;
  CFdrDocCtrl* t = usableTile(pane_, document);
  if (!t || t->GetDocumentType() != 1 || t->GetNumberOfPages() != 0) return 0;
  uint32_t files = 0;
  t->GetNumberOfOriginalData(0, &files);
  if (files == 0) return 0;
  app.SetProgressStatus(1, 0, 0);
  const float share = 100.f / float(files);
  float percent = 0;
  int result = 1;
  // Each turn takes the document's first attached file: once its pages
  // are made it moves onto the first of them.
  for (uint32_t n = 0; n < files && result; ++n) {
    std::string name, path;
    if (!t->GetNameOfOriginalData(name, 0, 0) || !t->GetFileNameOfOriginalData(path, 0, 0) ||
        !CPaperdeskApp::CheckNotExecutableFile(path)) {
      result = 0;
      break;
    }
    CPaperdeskApp::ConvertStatus output;
    if (!createImageByConvertDriver(path, output, pane_.widget()) || output.pageCount == 0) {
      result = 0;
      break;
    }
    const uint32_t first = t->GetNumberOfPages() + 1;
    bool added = true;
    for (uint32_t p = 1; p <= output.pageCount && added; ++p) {
      II_PGINFO* page = outputPage(output, p);
      if (page) page->dwPgNo = first + p - 1;
      added = page && t->AddPage(page, false, true) != 0;
      FreeOfPageInformation(&page);
      percent += share / float(output.pageCount);
      app.SetProgressStatus(1, uint32_t(percent + 0.5f), 0);
    }
    if (added) added = t->AttachOriginalData(first, name.c_str(), path, true) && t->DeleteOriginalData(0, 0);
    if (!added) {
      // The pages of this file go again; the file stays on the document.
      for (uint32_t p = t->GetNumberOfPages(); p >= first; --p) t->DeletePage(p, true);
      result = 0;
    }
    if (app.settings().debugMode != 10) app.ConvertDriver().deleteOutput(output);
  }
  app.SetProgressStatus(0, 0, 0);
  pane_.UpdateViewArea();
  return result;
}

int DocumentCommands::AttachFileOpenFolderDocument(DocumentNo document) {
  traceViewEntry("AttachFileOpenFolderDocument");
  if (!pane_.wait()) return 0;
  CFdrDocCtrl* t = pane_.store.FindTile(document);
  if (!t) return 0;
  const int result = t->OpenAttachFileDialog();
  if (result == 0) return 0;
  // A document the dialog left with neither pages nor files goes for good.
  t = pane_.store.FindTile(document);
  if (t && t->GetNumberOfPages() == 0) {
    uint32_t files = 0;
    t->GetNumberOfOriginalData(0, &files);
    if (files == 0) {
      OperationLock lock(pane_.store, pane_.store.openFolder);
      if (lock.held && pane_.deleteDocument(document)) pane_.UpdateViewArea();
    }
  }
  pane_.CancelUndo();
  return result;
}

int DocumentCommands::PropetyOpenFolderDocument(DocumentNo document) {
  traceViewEntry("PropetyOpenFolderDocument");
  if (!pane_.wait()) return 0;
  CFdrDocCtrl* t = pane_.store.FindTile(document);
  return t ? t->PropetyOpen() : 0;
}

}  // namespace paperdesk
