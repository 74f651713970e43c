// TileDialogs: the dialogs a document's tile opens, each with the tile's
// window as its owner (made on demand and hidden or ended again when the
// tile is out of view): go to page, page rearrangement, the attached files
// (after the open-record check a shared folder asks for) and the modeless
// Document Properties; and the message box of an operation that failed.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <paperdesk/tile_dialogs.h>
#include <plat/ui/message_box.h>

#include <QWidget>

#include "store_app.h"

namespace paperdesk {

std::function<bool(QWidget*, const std::vector<std::string>&, uint32_t, uint32_t, uint32_t&)>
    CFdrDocCtrl::pageSpecificationDialog;
std::function<bool(QWidget*, const std::vector<std::string>&, FolderNo, DocumentNo, std::vector<uint32_t>&)>
    CFdrDocCtrl::pageRearrangeDialog;
std::function<int(QWidget*, FolderNo, DocumentNo, bool)> CFdrDocCtrl::attachFileDialog;
std::function<QWidget*(QWidget*, FolderNo, DocumentNo)> CFdrDocCtrl::documentPropertyDialog;

namespace {

// A page dialog of the tile: the record locked, the dialog's texts, and the
// tile's window (made on demand) as its owner, hidden or ended again when
// the tile is out of view.  0 while the document is open, without a record
// or without a window; else what `run` gives.
template <class Run>
int withPageDialog(CFdrDocCtrl& t, int (CPaperdeskView::*textsOf)(std::vector<std::string>&) const, Run run) {
  if (t.openStatus) return 0;
  DocumentInformation* r = t.LockDocumentInformation(false);
  if (!r) return 0;
  std::vector<std::string> texts;
  (CPaperdeskView().*textsOf)(texts);
  int ok = 0;
  if (QWidget* owner = t.windowOnDemand()) {
    ok = run(owner, texts, *r);
    t.releaseWindowOnDemand();
  }
  t.UnlockDocumentInformation(r, false);
  return ok;
}

}  // namespace

int TileDialogs::SpecificationCurrentPage() {
  tile_.trace("SpecificationCurrentPage");
  return withPageDialog(tile_, &CPaperdeskView::GetPageSpecificationDialogTexts,
                        [this](QWidget* owner, const std::vector<std::string>& texts, DocumentInformation& r) {
                          uint32_t chosen = r.currentPage;
                          if (CFdrDocCtrl::pageSpecificationDialog &&
                              CFdrDocCtrl::pageSpecificationDialog(owner, texts, r.currentPage, r.pageCount, chosen)) {
                            tile_.SetCurrentPage(chosen, true);
                            theApp().CancelUndo();
                          }
                          return 1;
                        });
}

int TileDialogs::PageRearrange() {
  tile_.trace("PageRearrange");
  return withPageDialog(tile_, &CPaperdeskView::GetPageRearrangeDialogTexts,
                        [this](QWidget* owner, const std::vector<std::string>& texts, DocumentInformation&) {
                          std::vector<uint32_t> numbers;
                          return CFdrDocCtrl::pageRearrangeDialog &&
                                         CFdrDocCtrl::pageRearrangeDialog(owner, texts, tile_.folder_, tile_.document_,
                                                                          numbers)
                                     ? tile_.RearrangePages(numbers)
                                     : 0;
                        });
}

int TileDialogs::ShowOperationErrorMessage() {
  CPaperdeskView view;
  view.areaWindow = tile_.owner();
  return view.ShowOperationErrorMessage(&tile_);
}

int TileDialogs::OpenAttachFileDialog() {
  tile_.trace("OpenAttachFileDialog");
  std::vector<std::string> texts;
  CPaperdeskView().GetAttachFileReadOnlyMessageTexts(texts);
  namespace ui = plat::ui;
  bool readOnly = false;
  if (tile_.writable_) {
    int answer = 0;
    if (!tile_.CheckOpenInformation(&answer, texts[0])) return 1;
    readOnly = answer != 0;
    if (!readOnly && !tile_.CreateOriginalDataListOpenInformation()) return 1;
  } else if (ui::messageBox(tile_.owner(), texts[2] + "\n" + texts[3], texts[0],
                            ui::mb::YesNo | ui::mb::IconQuestion) != ui::id::Yes) {
    return 1;
  } else {
    readOnly = true;
  }
  QWidget* owner = tile_.windowOnDemand();
  int result = 0;
  if (owner) {
    result = CFdrDocCtrl::attachFileDialog
                 ? CFdrDocCtrl::attachFileDialog(owner, tile_.folder_, tile_.document_, readOnly)
                 : 0;
    if (!readOnly && tile_.kind_ == SharedFolder) tile_.DeleteOriginalDataListOpenInformation();
    tile_.releaseWindowOnDemand();
  } else if (!readOnly && tile_.kind_ == SharedFolder) {
    tile_.DeleteOriginalDataListOpenInformation();
  }
  return result != 0;
}

int TileDialogs::PropetyOpen() {
  tile_.trace("PropetyOpen");
  delete tile_.property_;  // an open one goes first
  QWidget* owner = tile_.windowOnDemand();
  if (!owner || !CFdrDocCtrl::documentPropertyDialog) return 0;
  QWidget* dialog = CFdrDocCtrl::documentPropertyDialog(owner, tile_.folder_, tile_.document_);
  if (!dialog) return 0;
  tile_.property_ = dialog;
  QObject::connect(dialog, &QObject::destroyed, [this, dialog] {
    if (tile_.property_ == dialog) tile_.property_ = nullptr;
  });
  dialog->show();
  dialog->update();
  return 1;
}

}  // namespace paperdesk
