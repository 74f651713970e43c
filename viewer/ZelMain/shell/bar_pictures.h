#pragma once
// The pictures of the viewer's toolbar buttons: the standard icon name of
// each command's picture (the icon themes, <plat/ui/theme_icons.h>).
namespace zelmain {

inline constexpr int kButtonWidth = 16, kButtonHeight = 15;

// Null for a command without a picture.
const char* barIconName(int command);

}  // namespace zelmain
