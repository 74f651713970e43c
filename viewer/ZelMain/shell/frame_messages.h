#pragma once
// The private messages of the viewer's windows that the frame's client
// window, the left window and the page image window pass on or handle,
// beyond those of the page view's windows (zelmain/messages.h).  What each
// means is the frame's business; the windows here only route them.
#include <plat/message.h>

#include <cstdint>

namespace frame_msg {

inline constexpr uint32_t ShowThumbPage = 11026;   // 11037 of the thumbnails, as the frame takes it
inline constexpr uint32_t DownToViews = 11027;     // to the page image window and the left window
inline constexpr uint32_t Up11035 = 11035;
inline constexpr uint32_t PageViewAntUndo = 11038;
inline constexpr uint32_t DownToPage = 11039;
inline constexpr uint32_t Up11040 = 11040;
inline constexpr uint32_t PageRedraw = 11044;      // to the page image window as 11043
inline constexpr uint32_t TabChanged = 11047;      // lParam 8 thumbnails, 16 bookmarks
inline constexpr uint32_t Up11048 = 11048;
inline constexpr uint32_t LeftClose = 11054;
inline constexpr uint32_t LeftCaptionDown = 11056;
inline constexpr uint32_t LeftCaptionMove = 11057;
inline constexpr uint32_t LeftCaptionUp = 11058;
inline constexpr uint32_t AreaDrawn = 11072;
inline constexpr uint32_t Up11073 = 11073;
inline constexpr uint32_t ChildKind = 11074;
inline constexpr uint32_t AutoPagingStop = 11075;
inline constexpr uint32_t BookmarkSelectUp = 11340;  // wParam 0 up, else down to the tree as 11045
inline constexpr uint32_t Up11341 = 11341;
inline constexpr uint32_t Up11342 = 11342;
// The plug-in bar's notices (its message base) and the frame's hand-over.
inline constexpr uint32_t PluginBase = 11524;
inline constexpr uint32_t PluginDustBox = 11524;
inline constexpr uint32_t PluginPrint = 11525;
inline constexpr uint32_t PluginApp = 11526;
inline constexpr uint32_t PluginListChanged = 11527;
inline constexpr uint32_t PluginOverDustBox = 11528;
inline constexpr uint32_t PluginOverNone = 11531;
// The automatic page turning timer.
inline constexpr int AutoPagingTimer = 11031;

// A message sent to a window of the process; the receiver's result, 0
// when there is no such window.
inline int64_t sendTo(plat::message::HWND to, uint32_t message, uint64_t wParam, int64_t lParam) {
  int64_t result = 0;
  if (to) plat::message::sendMessage(to, message, wParam, lParam, &result);
  return result;
}

}  // namespace frame_msg
