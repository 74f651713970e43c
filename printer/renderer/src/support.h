#pragma once
// The renderer's shared small routines: its memory pools and per-device
// allocation list, the job-control text formatter, the code-page routines,
// string helpers and the conversions of its length unit (1/720 inch with 8
// fraction bits: one inch is 184320).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace renderer {

// Pool tags: general blocks "Dpsm", the device's allocation list "Dpsh".
inline constexpr uint32_t kGeneralTag = 0x6D737044;
inline constexpr uint32_t kListTag = 0x68737044;

// General pool blocks (not cleared), through the engine's tagged pool.
void* poolAlloc(size_t size);
void poolFree(void* block);

// One device's memory: every block carries a link in front of the caller's
// bytes and goes to the front of the list; releasing the list releases all.
class AllocList {
 public:
  // Null when the pool is exhausted.
  static AllocList* create();
  // `size` bytes, or null.  `zero` clears them.
  void* alloc(size_t size, bool zero = false);
  // Releases one block; an address that is not on the list changes nothing.
  void release(void* block);
  // Every block, then the list itself.
  void releaseAll();
  size_t count() const;

 private:
  struct Link {
    Link* next;
  };
  Link* head_ = nullptr;
};

// --- Text ---------------------------------------------------------------------

// One argument of `format`: a 32-bit value or an 8-bit string.
struct FormatArg {
  FormatArg(int32_t v) : value(uint32_t(v)) {}
  FormatArg(uint32_t v) : value(v) {}
  FormatArg(const char* s) : text(s) {}
  uint32_t value = 0;
  const char* text = nullptr;
};

// The longest text the job writer formats (its buffer holds 256 bytes).
inline constexpr size_t kFormatLimit = 255;

// %X/%x hexadecimal (upper case, at least two digits), %b "true"/"false",
// %c a character, %d/%l signed, %u unsigned, %s a string, %f a fixed-point
// number with 8 fraction bits; "%" before any other character writes that
// character and a final "%" is dropped.  Cut at kFormatLimit characters.
std::string format(std::string_view fmt, std::span<const FormatArg> args);
inline std::string format(std::string_view fmt, std::initializer_list<FormatArg> args) {
  return format(fmt, std::span<const FormatArg>(args.begin(), args.size()));
}

// `value` in `radix` (2 to 36, lower-case letters); a negative value in radix
// 10 gets a leading "-", in other radixes it is written as unsigned.
std::string integerToText(int32_t value, unsigned radix);

// --- Code pages -----------------------------------------------------------------

// The tables of character sets and code pages are plat::text's
// (codePageOfCharSet, charSetOfCodePage, isLeadByte).
bool isDoubleByteCharSet(unsigned charSet);

// The engine's ANSI code page (1252 unless the host sets another).
unsigned currentCodePage();
void setCurrentCodePage(unsigned codePage);

// 8-bit text of `codePage` to UTF-16 and back (through iconv).  Unconvertible
// characters become '?'.
std::u16string toUtf16(std::string_view text, unsigned codePage);
std::string fromUtf16(std::u16string_view text, unsigned codePage);
// Characters of an 8-bit string: a lead byte and its follower count as one.
size_t characterCount(std::string_view text, unsigned codePage);

// --- Strings ----------------------------------------------------------------------

// The part after the last "\" (or "/").
std::string_view fileNamePart(std::string_view path);
std::u16string_view fileNamePart(std::u16string_view path);
// Equal when only the letters A to Z differ in case.
bool equalsAsciiNoCase(std::string_view a, std::string_view b);
bool equalsAsciiNoCase(std::u16string_view a, std::u16string_view b);
// Copies into dst[0..n) with zero fill: at most n - 1 units; true when the
// source was cut.
bool copyZeroFill(char16_t* dst, size_t n, std::u16string_view src);
bool copyZeroFill(char* dst, size_t n, std::string_view src);

// --- Lengths ----------------------------------------------------------------------

inline constexpr int64_t kUnitsPerInch = 184320;
inline int32_t fromMicrometres(int64_t um) { return int32_t(um * 18432 / 2540); }
inline int32_t toMicrometres(int64_t length) { return int32_t(length * 2540 / 18432); }
inline int32_t toPixels(int64_t length, int64_t dpi) { return int32_t((length * dpi + 92160) / kUnitsPerInch); }

}  // namespace renderer
