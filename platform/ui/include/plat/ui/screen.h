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
// The height a window manager's title bar is allowed above a window sized
// to the screen.
inline constexpr int kTitleBarRoom = 30;

// A stock font's pixel height, made beside a desktop font of 12 pixels,
// grown or shrunk in proportion to the desktop's font while a
// QGuiApplication runs; as given without one.
PLAT_EXPORT int desktopScaledPixels(int pixels);

}  // namespace plat::ui
