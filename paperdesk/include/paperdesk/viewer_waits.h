#pragma once
// The waits for the viewers that tiles start: one slot and one thread per
// viewer, the thread only polling its process and posting UM_VIEWER_END to
// the area window when it ends, the end applied on the user-interface
// thread.
#include <paperdesk/types.h>

#include <plat/message.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <thread>

class QWidget;
namespace plat::process {
class Process;
}

namespace paperdesk {

class StoreTexts;

// The most viewers waited for at once.
inline constexpr uint32_t kViewerWaitSlots = 100000;
// A viewer wait thread to the document area: wParam the slot number.
inline constexpr uint32_t UM_VIEWER_END = plat::message::WM_USER + 308;

// One viewer waited for: its slot number (index + 1, 0 free), the
// document, and what the wait thread and the area share.
struct ViewerWaitSlot {
  uint32_t slot = 0;
  std::atomic<uint32_t> running{0}, stopRequest{0};
  FolderNo folder = 0;
  DocumentNo document = 0;
  plat::message::HWND target = 0;
  uint32_t message = UM_VIEWER_END;
  std::atomic<uint32_t> exitCode{0};
  std::unique_ptr<plat::process::Process> process;
  std::thread thread;
};

class ViewerWaits {
 public:
  // What a viewer's end does to its document (the area's tile), applied
  // before a failed viewer's warning.
  using Ended = std::function<void(FolderNo, DocumentNo)>;
  // `window` is the area window (its handle the threads post to, the owner
  // of the warning box), `texts` the area's texts.
  ViewerWaits(QWidget* const& window, const StoreTexts& texts, Ended ended);
  ~ViewerWaits();  // every wait stopped
  ViewerWaits(const ViewerWaits&) = delete;
  ViewerWaits& operator=(const ViewerWaits&) = delete;

  // Takes over the viewer of a document and starts its wait thread; 0 when
  // every slot is taken or the thread cannot start (the slot is freed).
  int StartingWaitForViewerEndThread(plat::process::Process* process, FolderNo folder, DocumentNo document);
  // The viewers still waited for.
  int CloseOfFolderDocumentViewer() const { return int(viewerWaits_); }
  // UM_VIEWER_END: the slot's end applied and the slot freed.
  int OnViewerEnd(uint32_t slot);
  // Every wait asked to stop and waited for (the area's close); no end
  // message follows.
  void StopViewerWaits();
  // The window the wait threads post to: the area window's handle.
  plat::message::HWND windowHandle();
  // Each document of `folder` whose viewer is still waited for.
  void forEachWaited(FolderNo folder, const std::function<void(DocumentNo)>& fn) const;

 private:
  // What a slot's wait thread does.
  static void ViewerEndThreadProc(ViewerWaitSlot* slot);

  QWidget* const& window_;
  const StoreTexts& texts_;
  Ended ended_;
  std::deque<ViewerWaitSlot> slots_;
  uint32_t viewerWaits_ = 0;
};

}  // namespace paperdesk
