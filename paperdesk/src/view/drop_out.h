#pragma once
// COleDropOut: the drop source of a drag of documents out of the main
// window.  While copies are still to be written the drag shows the wait
// cursor and goes on; a receiver that takes the drop before then waits
// (the data source writes what is left before it answers).  The drag ends
// as soon as the pointer comes back into the main window, so that the
// document area's own drag can go on.
#include <plat/global_memory.h>

#include <QPoint>
#include <QRect>

#include <cstdint>

namespace paperdesk {

// The drop source's answers, as the window system's drag loop knows them.
inline constexpr int32_t kDragContinue = 0;  // S_OK
inline constexpr int32_t kDragDrop = 0x40100;
inline constexpr int32_t kDragCancel = 0x40101;
inline constexpr int32_t kDragDefaultCursors = 0x40102;

class COleDropOut {
 public:
  explicit COleDropOut(plat::memory::Global information) : information_(information) {}
  // kDragDefaultCursors once every copy is written, else kDragContinue
  // with the wait cursor wanted.
  int32_t GiveFeedback() const;
  // kDragCancel with the pointer inside the main window (edges
  // included); else, once every copy is written, the usual rules
  // (Escape cancels, a released button drops); until then kDragContinue.
  int32_t QueryContinueDrag(bool escapePressed, bool buttonDown, QPoint pointer, const QRect& mainWindow) const;

 private:
  plat::memory::Global information_;
};

}  // namespace paperdesk
