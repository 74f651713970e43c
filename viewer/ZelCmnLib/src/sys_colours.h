#pragma once
// The system colours of the standard scheme (GetSysColor) that the
// library's records take: COLORREF values.
#include <cstdint>

namespace zel::sys {

inline constexpr uint32_t kWindowTextColour = 0x000000;   // COLOR_WINDOWTEXT
inline constexpr uint32_t kWindowColour = 0xFFFFFF;       // COLOR_WINDOW
inline constexpr uint32_t kWindowFrameColour = 0x000000;  // COLOR_WINDOWFRAME

}  // namespace zel::sys
