#pragma once
// The default beep, counted so that tests can see it.
#include <plat/export.h>

#include <cstdint>

namespace plat::ui {

PLAT_EXPORT void messageBeep();
// Beeps since the process started.
PLAT_EXPORT uint32_t beepCount();

}  // namespace plat::ui
