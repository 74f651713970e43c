#pragma once
// GetMappedProfileString: one key of an INI-style file read through a
// read-only mapping of the whole file, with the strict rules the device
// stack's settings files are written to: names compared exactly (case
// included), lines ending in CR LF (a last line without them is not seen),
// no comments.  A section runs from its "[name]" line to the next line that
// begins with "["; a key's line begins with the key followed by "=" or a
// blank, and its value starts after the "=" and any blanks and ends at the
// CR.
#include <plat/export.h>

#include <cstdint>
#include <string_view>

namespace plat::profile {

// Clears `buffer`, copies `def` into it (at most size - 1 characters), then
// looks the key up.  Returns the value's length with the value in the
// buffer; 0 with the default there when the file cannot be opened, the
// section or key is missing, or the value would need size - 1 characters or
// more.
PLAT_EXPORT uint32_t getMappedString(std::string_view section, std::string_view key, std::string_view def,
                                     char* buffer, uint32_t size, const std::string& path);

}  // namespace plat::profile
