#pragma once
// Pictures of commands by their standard icon names (the freedesktop icon
// naming specification: "document-open", "edit-cut", "zoom-in", ...): from
// the desktop's icon theme through Qt's theme lookup; where the desktop
// names no theme or its theme lacks the name, from the suite's own theme
// "Norvalent" in the program folder's "icons" (SVG pictures of the
// suite's own commands), which inherits the Adwaita theme the suite
// installs and hicolor.
#include <plat/export.h>

#include <QIcon>

#include <string_view>

namespace plat::ui {

// The name of the suite's own icon theme.
inline constexpr const char* kSuiteTheme = "Norvalent";

// The icon of that name; a null icon when no theme has it.
PLAT_EXPORT QIcon themeIcon(std::string_view name);
// The first of the names a theme has; a null icon for none.
PLAT_EXPORT QIcon themeIcon(std::initializer_list<std::string_view> names);

}  // namespace plat::ui
