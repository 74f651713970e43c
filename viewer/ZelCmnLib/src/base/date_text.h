#pragma once
// Date texts in C++ form.
#include <zelcmn/date.h>

#include <optional>
#include <string>
#include <string_view>

namespace zel::date {

// The text of a date in a style; nothing when the record is no valid date
// (years 100 to 9999, a real day of a real month, a time of day).
std::optional<std::string> format(std::string_view style, const ZelDate& date);
ZelDate parse(std::string_view text, std::string_view style);

}  // namespace zel::date
