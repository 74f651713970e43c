#pragma once
// The private window messages of the viewer's page view (ZelViewerMessages):
// what the page scroll window, the rulers and the zoom scale control send to
// their parent and take from it.  A global block passed with a message is
// the sender's, freed when the send returns.
#include <cstdint>

namespace zelmsg {

inline constexpr uint32_t ScaleValueConfirmed = 11026;  // scale value edit to scale control
// wParam the source (9 page scroll window, 5 scale control), lParam the
// address of five 32-bit words: zoom mode, zoom, 0, 0, zoom anchor.
inline constexpr uint32_t DisplayInfo = 11036;
inline constexpr uint32_t BookmarkRetitle = 11042;
inline constexpr uint32_t BookmarkChanged = 11043;
inline constexpr uint32_t BookmarkScroll = 11045;
// wParam the source (9), lParam the current page: the visible area moved.
inline constexpr uint32_t VisibleAreaChanged = 11052;
inline constexpr uint32_t Painted = 11424;

// The sources in wParam.
inline constexpr uint64_t FromPageScroll = 9;
inline constexpr uint64_t FromScaleCtrl = 5;

}  // namespace zelmsg
