#pragma once
// The screen that window defaults are worked out from (GetDeviceCaps of the
// screen, HORZRES and VERTRES).
#include <plat/export.h>

#include <QSize>

#include <string_view>

class QWidget;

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
// The smallest screen the suite's windows fit whole, their frames included.
inline constexpr ScreenSize kSmallestScreen{800, 600};

// The room for `window` inside its frame on its screen's free area: the
// screen less the panels and docks a desktop keeps on it (the primary
// screen's before the window has one).  The frame is the window manager's
// once the window has it, never less than a few pixels of border and a
// title bar's room: before the window is framed, and on a platform that
// draws a border but no title bar, the window is given the room a title
// bar will take.  Empty without a screen: a caller then leaves the window
// as it is, having no room to fit it to.
PLAT_EXPORT QSize screenRoom(const QWidget& window);

// The width a window needs for `caption` (UTF-8) whole in a window
// manager's title bar, with the frame's icon and buttons beside it (the
// bold desktop font, which title bars commonly use); 0 for no caption or
// without a QGuiApplication.
PLAT_EXPORT int titleBarWidth(std::string_view caption);
// The width keepTitleWhole keeps `window` at least at: its title's in a
// title bar, no wider than the screen.
PLAT_EXPORT int titleWholeWidth(const QWidget& window);
// Keeps `window` at least as wide as its title needs in a title bar (no
// wider than the screen); call it again when the title changes.  A dialog
// form's controls stay centred across the added width (a window with a
// layout is left to its layout).
PLAT_EXPORT void keepTitleWhole(QWidget& window);

// A stock font's pixel height, made beside a desktop font of 12 pixels,
// grown or shrunk in proportion to the desktop's font while a
// QGuiApplication runs; as given without one.
PLAT_EXPORT int desktopScaledPixels(int pixels);

}  // namespace plat::ui
