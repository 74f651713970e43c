#pragma once
// The system colours of the standard scheme (GetSysColor) that the
// library's records take: COLORREF values.
#include <cstdint>

namespace zel::sys {

inline constexpr uint32_t kWindowTextColour = 0x000000;   // COLOR_WINDOWTEXT
inline constexpr uint32_t kWindowColour = 0xFFFFFF;       // COLOR_WINDOW
inline constexpr uint32_t kWindowFrameColour = 0x000000;  // COLOR_WINDOWFRAME
inline constexpr uint32_t kCaptionTextColour = 0xFFFFFF;  // COLOR_CAPTIONTEXT
inline constexpr uint32_t kActiveCaptionColour = 0x800000;  // COLOR_ACTIVECAPTION (navy)

}  // namespace zel::sys
