#pragma once
// The registry part of the settings in C++ form.
#include <zelcmn/settings.h>

namespace zel::reg {

// The colour of window text in the standard scheme (COLOR_WINDOWTEXT).
inline constexpr uint32_t kWindowTextColour = 0x000000;

// ZelRegGetRegInfo with the screen given.
int32_t read(ZelRegInfo& info, const ZelRegistrySec& names, int screenWidth, int screenHeight);
int32_t write(ZelRegInfo& info, const ZelRegistrySec& names);

}  // namespace zel::reg
