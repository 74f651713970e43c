#pragma once
// The fonts that page drawing finds.  By default these are the machine's
// fonts through its fontconfig set-up, with the Win32 faces mapped
// to installed ones; the glyph rendering is fixed (no antialiasing, full
// hinting, whole-pixel advances) so that 1-bit pages are exact.
#include <plat/export.h>
#include <plat/gfx/objects.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::gfx::fonts {

// Uses only the given font files from now on, in every thread (tests pin
// their fonts this way so that results do not depend on the machine's
// preferences).  False when a file cannot be added; nothing changes then.
PLAT_EXPORT bool useOnlyFiles(const std::vector<std::string>& files);

// Goes back to the machine's fonts.
PLAT_EXPORT void useSystemFonts();

// The family list that a face is looked up with: the face itself, then the
// fallback of its kind (IPA Gothic or Mincho for Japanese faces, DejaVu
// Sans, Serif or Sans Mono for the others).
PLAT_EXPORT std::string familyList(const std::string& face);
// The same, with the Win32 character set and pitch-and-family bytes
// choosing the fallback for faces that are not known.
PLAT_EXPORT std::string familyList(const std::string& face, uint8_t charSet, uint8_t pitchAndFamily);

// Charset codes of the Win32 font records that change the lookup.
inline constexpr uint8_t kShiftJisCharset = 128;

// A font from the first 28 bytes of a Win32 LOGFONT record (little-endian
// height, width, escapement, orientation and weight, then the italic,
// underline, strike-out, charset, precision, quality and pitch-and-family
// bytes) and its face name bytes (up to the first zero).  The face is text
// of the record's character set: Shift-JIS for charset 128, otherwise UTF-8
// when it is valid and Windows-1252 when not.
PLAT_EXPORT Font fromLogFont(const uint8_t* logFont28, const char* face, size_t faceBytes);

}  // namespace plat::gfx::fonts
