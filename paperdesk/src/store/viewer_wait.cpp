// CPaperdeskView: waiting for the viewers that tiles start.  Each viewer
// gets a slot and a thread that only polls its process (once a second, so
// that a stop request is seen) and posts UM_VIEWER_END to the area window
// when it ends; the end is applied on the user-interface thread, to the
// document's live tile or, for a folder that is not open, to a temporary
// tile that takes the open state first, so the open record goes and the
// pages are re-read either way, after whatever a save that the viewer
// did not end left was put back.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/process.h>
#include <plat/ui/message_box.h>
#include <plat/ui/window_handle.h>

#include <QWidget>
#include <system_error>

#include "store_app.h"

namespace paperdesk {

plat::message::HWND CPaperdeskView::windowHandle() {
  if (!areaWindow) return 0;
  if (const plat::message::HWND h = plat::ui::handleOf(areaWindow)) return h;
  return plat::ui::attachWindowHandle(areaWindow, "PaperdeskView",
                                      [this](plat::message::HWND, uint32_t m, uint64_t w, int64_t) -> int64_t {
                                        if (m == UM_VIEWER_END) return OnViewerEnd(uint32_t(w));
                                        return 0;
                                      });
}

void CPaperdeskView::ViewerEndThreadProc(ViewerWaitSlot* s) {
  s->running = 1;
  if (s->process && s->process->valid()) {
    // No input-idle wait: a started viewer counts as ready.
    while (s->process->exitCode() == plat::process::STILL_ACTIVE && !s->stopRequest) s->process->wait(1000);
    s->exitCode = s->process->exitCode();
  }
  if (s->target && !s->stopRequest) plat::message::postMessage(s->target, s->message, s->slot, 0);
  s->running = 0;
}

int CPaperdeskView::StartingWaitForViewerEndThread(plat::process::Process* process, FolderNo folder,
                                                   DocumentNo document) {
  trace("StartingWaitForViewerEndThread");
  if (viewerWaits_ >= kViewerWaitSlots || !process) return 0;
  size_t index = 0;
  while (index < slots_.size() && slots_[index].slot != 0) ++index;
  if (index == slots_.size()) slots_.emplace_back();
  ViewerWaitSlot& s = slots_[index];
  if (s.thread.joinable()) s.thread.join();
  s.slot = uint32_t(index + 1);
  s.stopRequest = 0;
  s.exitCode = 0;
  s.folder = folder;
  s.document = document;
  s.target = windowHandle();
  s.message = UM_VIEWER_END;
  s.process = std::make_unique<plat::process::Process>(std::move(*process));
  // Marked running before the thread starts, so that a close waits for a
  // thread that has not run yet.
  s.running = 1;
  try {
    s.thread = std::thread(&CPaperdeskView::ViewerEndThreadProc, &s);
  } catch (const std::system_error&) {
    s.running = 0;
    s.slot = 0;
    *process = std::move(*s.process);  // the caller keeps its viewer
    s.process.reset();
    return 0;
  }
  ++viewerWaits_;
  return 1;
}

int CPaperdeskView::OnViewerEnd(uint32_t slot) {
  if (viewerWaits_ == 0 || slot == 0 || slot > slots_.size()) return 0;
  ViewerWaitSlot& s = slots_[slot - 1];
  if (s.slot != slot) return 0;
  if (s.thread.joinable()) s.thread.join();
  const FolderNo folder = s.folder;
  const DocumentNo document = s.document;
  const uint32_t exitCode = s.exitCode;
  s.slot = 0;
  s.process.reset();
  --viewerWaits_;
  CloseOfFolderDocumentViewer(folder, document);
  // A viewer that crashed or failed: the document was re-read all the same.
  if (exitCode != 0) {
    std::vector<std::string> texts;
    GetViewerPageErrorMessageTexts(texts);
    plat::ui::messageBox(areaWindow ? areaWindow->window() : nullptr, texts[0], theApp().settings().caption,
                         plat::ui::mb::Ok | plat::ui::mb::IconWarning);
  }
  return 0;
}

int CPaperdeskView::CloseOfFolderDocumentViewer(FolderNo folder, DocumentNo document) {
  if (theApp().settings().debugMode == 2) theApp().WriteLog("CPaperdeskView::CloseOfFolderDocumentViewer()", "");
  // A viewer that died in a save left the document's journal: the document
  // is put back as it was before that save, then re-read.
  RecoverDocuments(folder);
  if (isOpenFolder(folder)) {
    CFdrDocCtrl* t = FindTile(document);
    return t ? t->DocumentCloseOfViewer() : 0;
  }
  FolderFacts facts;
  if (!folderFacts || !folderFacts(folder, facts)) return 0;
  CFdrDocCtrl t;
  t.SetFolder(folder, facts.path, facts.kind, !facts.readOnly);
  if (!t.SetDocumentNo(document) || !t.Create(areaWindow, false)) return 0;
  // A fresh tile knows nothing of the viewer: it takes the open state
  // (its own record) so that the end is applied to it.
  t.openStatus = t.GetNumberOfPages() > 0;
  const int done = t.DocumentCloseOfViewer();
  if (t.window()) t.CloseDocument(false);
  return done;
}

void CPaperdeskView::StopViewerWaits() {
  for (ViewerWaitSlot& s : slots_)
    if (s.slot != 0) s.stopRequest = 1;
  for (ViewerWaitSlot& s : slots_) {
    if (s.thread.joinable()) s.thread.join();
    s.slot = 0;
    s.process.reset();
  }
  viewerWaits_ = 0;
}

}  // namespace paperdesk
