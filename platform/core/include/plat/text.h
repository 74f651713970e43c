#pragma once
// Text helpers: fixed-width fields that count bytes of UTF-8 without cutting
// a character, and conversion from and to the legacy encodings of devices and
// old files.
#include <plat/export.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Fields whose width counts characters, not bytes.  A character is a
// well-formed UTF-8 sequence; a byte that begins none counts as one, so a
// text of one-byte characters is measured as its bytes.
// Bytes of the character at s[at] (1 for a byte that begins no sequence).
PLAT_EXPORT size_t characterBytesAt(std::string_view s, size_t at);
// The longest prefix of `s` of at most `maxChars` characters.
PLAT_EXPORT std::string_view cutToCharacters(std::string_view s, size_t maxChars);
// `s` cut to `width` characters and padded with `pad` to exactly `width`.
PLAT_EXPORT std::string padToCharacters(std::string_view s, size_t width, char pad = ' ');

// Copies `s` into a C buffer of `size` bytes, cut at a boundary and NUL
// terminated (nothing is written when dst is null or size is 0).  Returns
// the bytes copied.
PLAT_EXPORT size_t copyToBuffer(char* dst, size_t size, std::string_view s);

// Writes `s` into the fixed field dst[0..size) as a NUL-terminated text: cut
// at a boundary to at most size - 1 bytes, the rest of the field zero.
PLAT_EXPORT void putTerminated(char* dst, size_t size, std::string_view s);

// The text of a field of `size` bytes: up to its first NUL, or all of it.
PLAT_EXPORT std::string_view terminatedText(const char* src, size_t size);

// The same for fields declared as arrays.
template <size_t N>
void putTerminated(char (&dst)[N], std::string_view s) {
  putTerminated(dst, N, s);
}
template <size_t N>
std::string_view terminatedText(const char (&src)[N]) {
  return terminatedText(src, N);
}

// Bytes of the UTF-8 sequence that `lead` begins (1 for a byte that begins
// none).
PLAT_EXPORT size_t utf8Length(unsigned char lead);

// Blanks and tabs removed from both ends.
PLAT_EXPORT std::string_view trim(std::string_view s);

// ASCII case-insensitive comparison.
PLAT_EXPORT bool iequals(std::string_view a, std::string_view b);

// Compares two UTF-8 texts in the collation of the user's locale (LC_ALL,
// else LC_COLLATE, else LANG; the root collation for "C", "POSIX" or none):
// letter case counts, but after the letters themselves, so that "apple"
// comes before "Banana" and "a" just before "A".  -1, 0 or 1.  Text that
// is not UTF-8 compares by its bytes.
PLAT_EXPORT int compareInUserLocale(std::string_view a, std::string_view b);
// The collation keys of `texts` in the user's locale, for sorting many texts
// with one collator look-up: two keys compare as byte strings (their
// operator<) as compareInUserLocale compares their texts.  False, with no
// keys, when a text is not UTF-8 or the locale has no collator (where
// compareInUserLocale compares bytes).
PLAT_EXPORT bool sortKeysInUserLocale(const std::vector<std::string_view>& texts, std::vector<std::string>& keys);

// Conversion through iconv.  Characters that the target cannot hold become
// '?' (as Win32's default character) and make the result false;
// `out` always holds the converted text.
enum class Encoding { Utf8, ShiftJis, Windows1252 };
PLAT_EXPORT bool convert(std::string_view in, Encoding from, Encoding to, std::string& out);

// The same between Win32 code pages by number: the 8-bit and double-byte
// ones (874, 932, 936, 949, 950, 1250 to 1258, 1361, ...), UTF-16LE (1200)
// and UTF-8 (65001).  '?' has the target's width (two bytes in UTF-16LE);
// a code page iconv does not know gives an empty `out` and false.
inline constexpr unsigned kCodePageUtf16 = 1200;
inline constexpr unsigned kCodePageUtf8 = 65001;
PLAT_EXPORT bool convertCodePage(std::string_view in, unsigned from, unsigned to, std::string& out);

// The code page of a Win32 character set (SHIFTJIS_CHARSET 128: 932, ...)
// and the character set of a code page; nothing for those the table lacks.
PLAT_EXPORT std::optional<unsigned> codePageOfCharSet(unsigned charSet);
PLAT_EXPORT std::optional<unsigned> charSetOfCodePage(unsigned codePage);
// Whether `b` begins a two-byte character of a double-byte code page (932,
// 936, 949, 950); false in every other code page.
PLAT_EXPORT bool isLeadByte(unsigned codePage, unsigned char b);

// True when `s` is well-formed UTF-8: no overlong forms, surrogates or code
// points past U+10FFFF.
PLAT_EXPORT bool isUtf8(std::string_view s);

// `s` itself when it is UTF-8, else `s` read in `legacy` and converted.
PLAT_EXPORT std::string asUtf8(std::string_view s, Encoding legacy);

// The same for a name that may have been cut to a byte field: a text that is
// UTF-8 up to an incomplete last character is UTF-8 with that tail dropped,
// so "caf\xc3\xa9\xe6\x97" (a cut "café日") reads "café".  A lone lead byte
// after text that is all ASCII is no sign of UTF-8 ("caf\xe9" is "café" in
// the Western encoding), so that text is read in `legacy`.
PLAT_EXPORT std::string nameAsUtf8(std::string_view s, Encoding legacy);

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
