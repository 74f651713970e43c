#pragma once
// Texts are UTF-8 inside the fax sender, but its fixed-width fields and
// buffers count bytes of the installation's ANSI code page, where a
// Japanese character takes two bytes.  A character counts two when the code
// page stores it in two bytes, else one (a character the code page cannot
// hold becomes one '?').
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dispatcher {

// The ANSI code page of a CountryCode: 932 for 81, 1252 otherwise.
unsigned codePageOfCountry(int32_t countryCode);

// AnsiByteLength: the text's length in the code page; 0 for Null.
size_t ansiByteLength(const std::optional<std::string_view>& text, unsigned codePage);
// LeftAnsiBytes and LeftBytes: the longest beginning of the text whose
// length in the code page is at most maxBytes; a character is never split.
std::string leftAnsiBytes(std::string_view text, size_t maxBytes, unsigned codePage);

}  // namespace dispatcher
