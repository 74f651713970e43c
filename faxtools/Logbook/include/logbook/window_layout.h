#pragma once
// The journal window's layout in twips, from the splitter position, and
// its placement kept per user.
#include <faxtools/twip_layout.h>
#include <plat/ui/user_settings.h>

#include <optional>
#include <string>
#include <string_view>

namespace logbook {

inline constexpr int kMinimumWidth = 1500;  // twips
inline constexpr int kSplitterMinimum = 735;

using dispatcher::TwipRect;

// Sizes of the controls that the layout does not change.
struct FixedSizes {
  int titleHeight = 375;        // Text1
  int closeButtonHeight = 375;  // Command2
  int statusBarHeight = 0;
  int frameLeft = 60;  // Frame1
};

struct WindowLayout {
  int splitter = 0;  // x, clamped
  TwipRect toolFrame, list, title, closeButton, countLine, splitterMark;
};

// SizeControls: the layout of a window `width` wide (outer) with a client
// area `innerHeight` high, the splitter at `x`.  Sizes may come out
// negative for a very small window; the caller skips those.
WindowLayout sizeControls(double x, int width, int innerHeight, const FixedSizes& fixed = {});

// The per-user settings store.
using plat::ui::placementNumber;
using plat::ui::saveUserSetting;
using plat::ui::userSetting;

}  // namespace logbook
