// Waiting for the viewers that tiles start.  Each viewer
// gets a slot and a thread that only polls its process (once a second, so
// that a stop request is seen) and posts UM_VIEWER_END to the area window
// when it ends; the end is applied on the user-interface thread, to the
// document's live tile or, for a folder that is not open, to a temporary
// tile that takes the open state first, so the open record goes and the
// pages are re-read either way, after whatever a save that the viewer
// did not end left was put back.
#include <paperdesk/store_texts.h>
#include <paperdesk/viewer_waits.h>
#include <plat/process.h>
#include <plat/ui/message_box.h>
#include <plat/ui/window_handle.h>

#include <QWidget>
#include <system_error>

#include "store_app.h"
#include "view_trace.h"

namespace paperdesk {

ViewerWaits::ViewerWaits(QWidget* const& window, const StoreTexts& texts, Ended ended)
    : window_(window), texts_(texts), ended_(std::move(ended)) {}

ViewerWaits::~ViewerWaits() { StopViewerWaits(); }

plat::message::HWND ViewerWaits::windowHandle() {
  if (!window_) return 0;
  if (const plat::message::HWND h = plat::ui::handleOf(window_)) return h;
  return plat::ui::attachWindowHandle(window_, "PaperdeskView",
                                      [this](plat::message::HWND, uint32_t m, uint64_t w, int64_t) -> int64_t {
                                        if (m == UM_VIEWER_END) return OnViewerEnd(uint32_t(w));
                                        return 0;
                                      });
}

void ViewerWaits::ViewerEndThreadProc(ViewerWaitSlot* s) {
  s->running = 1;
  if (s->process && s->process->valid()) {
    // No input-idle wait: a started viewer counts as ready.
    while (s->process->exitCode() == plat::process::STILL_ACTIVE && !s->stopRequest) s->process->wait(1000);
    s->exitCode = s->process->exitCode();
  }
  if (s->target && !s->stopRequest) plat::message::postMessage(s->target, s->message, s->slot, 0);
  s->running = 0;
}

int ViewerWaits::StartingWaitForViewerEndThread(plat::process::Process* process, FolderNo folder, DocumentNo document) {
  viewTrace("StartingWaitForViewerEndThread");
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
    s.thread = std::thread(&ViewerWaits::ViewerEndThreadProc, &s);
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

int ViewerWaits::OnViewerEnd(uint32_t slot) {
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
  if (ended_) ended_(folder, document);
  // A viewer that crashed or failed: the document was re-read all the same.
  if (exitCode != 0) {
    std::vector<std::string> texts;
    texts_.GetViewerPageErrorMessageTexts(texts);
    plat::ui::messageBox(window_ ? window_->window() : nullptr, texts[0], theApp().settings().caption,
                         plat::ui::mb::Ok | plat::ui::mb::IconWarning);
  }
  return 0;
}

void ViewerWaits::StopViewerWaits() {
  for (ViewerWaitSlot& s : slots_)
    if (s.slot != 0) s.stopRequest = 1;
  for (ViewerWaitSlot& s : slots_) {
    if (s.thread.joinable()) s.thread.join();
    s.slot = 0;
    s.process.reset();
  }
  viewerWaits_ = 0;
}

void ViewerWaits::forEachWaited(FolderNo folder, const std::function<void(DocumentNo)>& fn) const {
  for (const ViewerWaitSlot& s : slots_)
    if (s.slot != 0 && s.folder == folder) fn(s.document);
}

}  // namespace paperdesk
