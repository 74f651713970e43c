// COleDropOut and the drag of the selected documents out of the main
// window: a copy list of kind 2 handed to the application, its copies
// written by the document area as the drag-out worker asks (one posted
// message a document), and the drag run with copy as its only effect.
#include "drop_out.h"

#include <paperdesk/app.h>
#include <paperdesk/drop_files.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include <atomic>
#include <thread>

#include "clipboard_documents.h"
#include "delay_copy.h"
#include "document_area.h"
#include "store_app.h"
#include "view_log.h"

namespace paperdesk {

namespace {
void logDropOut(const char* method) { traceClipboardEntry("COleDropOut", method); }
}  // namespace

int32_t COleDropOut::GiveFeedback() const {
  logDropOut("GiveFeedback");
  return COleDelayCopy::AllCopiesWritten(information_) ? kDragDefaultCursors : kDragContinue;
}

int32_t COleDropOut::QueryContinueDrag(bool escapePressed, bool buttonDown, QPoint pointer,
                                       const QRect& mainWindow) const {
  logDropOut("QueryContinueDrag");
  if (mainWindow.contains(pointer)) return kDragCancel;
  if (!COleDelayCopy::AllCopiesWritten(information_)) return kDragContinue;
  if (escapePressed) return kDragCancel;
  return buttonDown ? kDragContinue : kDragDrop;
}

int DocumentClipboard::DragOutSelectedFolderDocument(const DragRunner& run) {
  traceViewEntry("DragOutSelectedFolderDocument");
  CPaperdeskApp& app = theApp();
  const plat::memory::Global block = SetClipboardCopySelectedFolderDocument();
  ClipboardHeader* head = clipboardHeader(block);
  if (!head) return -1;
  app.SetClipboardInformation(block);
  head->kind = ClipboardDragOut;
  DragOutRenderRequest request;
  request.target = pane_.windowHandle();
  request.documentCount = head->count;
  std::atomic<bool> workerDone{false};
  std::thread worker([&] {
    DragOutRenderThreadProc(&request);
    workerDone = true;
  });
  auto* data = new COleDelayCopy(pane_, block);
  const COleDropOut source(block);
  COleDelayCopy::PrepareClipboardDocument(block);
  plat::ui::DragWatch watch;
  watch.busy = [&] { return source.GiveFeedback() != kDragDefaultCursors; };
  watch.withdraw = [&] {
    QRect main;
    return app.GetMainWindowRect(&main, 1) &&
           source.QueryContinueDrag(false, true, QCursor::pos(), main) == kDragCancel;
  };
  const plat::ui::DropEffect done = run ? run(data, watch) : plat::ui::startDrag(pane_.widget(), data, watch);
  // The worker may be waiting on this thread's answer to its probe.
  request.stop = 1;
  while (!workerDone) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  if (done == plat::ui::DropEffect::Copy) return 1;
  // Nothing was dropped: the copies and the list go.
  if (app.GetClipboardInformation() == block) app.FreeOfClipboardInformation(true, false);
  return 0;
}

int DocumentClipboard::OnRenderDragOutDocument(uint32_t index) {
  const plat::memory::Global info = theApp().GetClipboardInformation();
  const ClipboardHeader* head = clipboardHeader(info);
  if (!head || head->kind != ClipboardDragOut) return 0;
  COleDelayCopy::WriteEntryCopies(pane_, info, index);
  return 0;
}

int DocumentClipboard::OnQueryClipboardInformation(DragOutProbeReply* reply) {
  if (!reply) return 0;
  reply->info = reinterpret_cast<const uint32_t*>(clipboardHeader(theApp().GetClipboardInformation()));
  reply->done = 1;
  return 0;
}

}  // namespace paperdesk
