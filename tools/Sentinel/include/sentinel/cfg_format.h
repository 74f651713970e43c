#pragma once
// printf-style texts from the CFG files, filled without trusting them: model
// files travel with devices, so a text may ask for any conversion.  Only
// the conversions that fit the next argument are filled ("%d" and "%i" an
// integer, "%s" a text), with the flags "-+ #0", a width and a precision of
// at most kMaxFormatWidth; "%%" gives "%".  Every other "%" sequence, and
// any conversion once the arguments are used up, is written as it stands.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sentinel {

inline constexpr int kMaxFormatWidth = 256;

using FormatArg = std::variant<int, std::string_view>;

std::string FormatCfgText(std::string_view format, const std::vector<FormatArg>& args);

}  // namespace sentinel
