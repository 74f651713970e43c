#pragma once
// The screen that window defaults are worked out from (GetDeviceCaps of the
// screen, HORZRES and VERTRES).
#include <plat/export.h>

namespace plat::ui {

struct ScreenSize {
  int width = 0;
  int height = 0;
};

// The primary screen in pixels while a QGuiApplication runs; 1024 x 768
// without one.
PLAT_EXPORT ScreenSize primaryScreenSize();

}  // namespace plat::ui
