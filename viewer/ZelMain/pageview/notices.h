#pragma once
// The notices the page view's windows send their parent: a message to the
// parent's window handle, and the zoom record (zoom mode, zoom, 0, 0,
// anchor) in a zeroed global block freed when the send returns.
#include <plat/message.h>
#include <plat/ui/window_handle.h>
#include <scribe/records.h>
#include <zelmain/messages.h>

#include <QWidget>

#include <cstdint>

namespace zelmain {

inline void notifyParent(const QWidget* w, uint32_t message, uint64_t wParam, int64_t lParam) {
  if (const plat::message::HWND to = plat::ui::handleOf(w->parentWidget()))
    plat::message::sendMessage(to, message, wParam, lParam);
}

inline void notifyZoom(const QWidget* w, uint64_t source, int32_t mode, int32_t zoom, int32_t anchor = 0) {
  auto* block = static_cast<int32_t*>(iiGlobalAlloc(5 * sizeof(int32_t)));
  if (!block) return;
  block[0] = mode;
  block[1] = zoom;
  block[4] = anchor;
  notifyParent(w, zelmsg::DisplayInfo, source, int64_t(reinterpret_cast<intptr_t>(block)));
  iiGlobalFree(block);
}

}  // namespace zelmain
