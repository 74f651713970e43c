#pragma once
// The per-user settings store of the programs: texts under an application
// name, a section and a key, kept in the current user's registry
// ("Software\Norvalent\Program Settings\<application>\<section>").
#include <plat/export.h>

#include <optional>
#include <string>
#include <string_view>

namespace plat::ui {

PLAT_EXPORT std::optional<std::string> userSetting(std::string_view program, std::string_view section,
                                                   std::string_view key);
PLAT_EXPORT bool saveUserSetting(std::string_view program, std::string_view section, std::string_view key,
                                 std::string_view value);

// A stored number: nothing when the text is none, empty, not wholly a
// number, or beyond ten million.
PLAT_EXPORT std::optional<double> settingNumber(const std::optional<std::string>& text);

// A stored placement text as a whole number; `def` when it is none.
PLAT_EXPORT int placementNumber(const std::optional<std::string>& text, int def);

}  // namespace plat::ui
