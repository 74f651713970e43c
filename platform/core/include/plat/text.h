#pragma once
// Text helpers: fixed-width fields that count bytes of UTF-8 without cutting
// a character, and conversion from and to the legacy encodings of devices and
// old files.
#include <plat/export.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace plat::text {

// The longest prefix of `s` of at most `maxBytes` bytes that ends on a
// character boundary.
PLAT_EXPORT std::string_view cutAtBoundary(std::string_view s, size_t maxBytes);

// `s` cut to `width` bytes at a character boundary and padded with `pad` to
// exactly `width` bytes.
PLAT_EXPORT std::string padField(std::string_view s, size_t width, char pad = ' ');

// Writes `s` into the fixed field dst[0..width): cut at a boundary, then
// padded with `pad` (' ' or '\0').
PLAT_EXPORT void putField(char* dst, size_t width, std::string_view s, char pad = ' ');

// Reads a fixed field: up to the first NUL, trailing blanks removed.
PLAT_EXPORT std::string getField(const char* src, size_t width);

// Copies `s` into a C buffer of `size` bytes, cut at a boundary and NUL
// terminated (nothing is written when size is 0).  Returns the bytes copied.
PLAT_EXPORT size_t copyToBuffer(char* dst, size_t size, std::string_view s);

// Blanks and tabs removed from both ends.
PLAT_EXPORT std::string_view trim(std::string_view s);

// ASCII case-insensitive comparison.
PLAT_EXPORT bool iequals(std::string_view a, std::string_view b);

// Conversion through iconv.  Characters that the target cannot hold become
// '?' (as Win32's default character) and make the result false;
// `out` always holds the converted text.
enum class Encoding { Utf8, ShiftJis, Windows1252 };
PLAT_EXPORT bool convert(std::string_view in, Encoding from, Encoding to, std::string& out);

// True when `s` is well-formed UTF-8: no overlong forms, surrogates or code
// points past U+10FFFF.
PLAT_EXPORT bool isUtf8(std::string_view s);

// `s` itself when it is UTF-8, else `s` read in `legacy` and converted.
PLAT_EXPORT std::string asUtf8(std::string_view s, Encoding legacy);

inline std::string fromShiftJis(std::string_view s) {
  std::string r;
  convert(s, Encoding::ShiftJis, Encoding::Utf8, r);
  return r;
}
inline std::string toShiftJis(std::string_view s) {
  std::string r;
  convert(s, Encoding::Utf8, Encoding::ShiftJis, r);
  return r;
}
inline std::string fromWindows1252(std::string_view s) {
  std::string r;
  convert(s, Encoding::Windows1252, Encoding::Utf8, r);
  return r;
}
inline std::string toWindows1252(std::string_view s) {
  std::string r;
  convert(s, Encoding::Utf8, Encoding::Windows1252, r);
  return r;
}

}  // namespace plat::text
