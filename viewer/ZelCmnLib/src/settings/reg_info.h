#pragma once
// The registry part of the settings in C++ form.
#include <zelcmn/settings.h>

#include "base/sys_colours.h"

namespace zel::reg {

using zel::sys::kWindowTextColour;

// ZelRegGetRegInfo with the screen given.
int32_t read(ZelRegInfo& info, const ZelRegistrySec& names, int screenWidth, int screenHeight);
int32_t write(ZelRegInfo& info, const ZelRegistrySec& names);

}  // namespace zel::reg
