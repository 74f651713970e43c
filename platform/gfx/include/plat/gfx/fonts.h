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
#include <string_view>
#include <vector>

namespace plat::gfx::fonts {

// Uses only the given font files from now on, in every thread (tests pin
// their fonts this way so that results do not depend on the machine's
// preferences).  False when a file cannot be added; nothing changes then.
PLAT_EXPORT bool useOnlyFiles(const std::vector<std::string>& files);

// Goes back to the machine's fonts.
PLAT_EXPORT void useSystemFonts();

// Reads the machine's font set-up on a thread of its own, and fontconfig's
// default set-up (the window toolkit's) on another, so that a program's
// start goes on meanwhile; the first text drawn or measured waits for them.
// Does nothing once the set-up is read.  fontconfig reads the environment
// on these threads: change it (setenv, path::provideRuntimeFolder) before.
PLAT_EXPORT void prepareInBackground();
// Returns once the default set-up that prepareInBackground reads is read
// (at once when it is not being read): what else reads fontconfig's
// default set-up (the window toolkit's fonts) waits for it here, as
// fontconfig would read it once more meanwhile.
PLAT_EXPORT void waitForDefaultSetUp();
// Loads the text library (pango, cairo and the libraries they bring) on a
// thread of its own; its first use waits for the load.  For a program whose
// first window draws this library's text, called once the window toolkit
// has started (the toolkit loads its own plug-ins at its start, and library
// loads take turns).  Does nothing when called again.
PLAT_EXPORT void loadTextLibraryInBackground();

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

// The Win32 LOGFONTA record, 60 bytes of little-endian fields.  The face is
// UTF-8 of at most 31 bytes, cut at a character boundary, then zeros.
#pragma pack(push, 1)
struct LogFontA {
  int32_t lfHeight;
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char lfFaceName[32];
};
#pragma pack(pop)
static_assert(sizeof(LogFontA) == 60, "LOGFONTA layout");

// The font of a whole record.
PLAT_EXPORT Font fromLogFont(const LogFontA& logFont);

// Writes a face into a record's face field (cut, zero-filled).
PLAT_EXPORT void setFaceName(LogFontA& logFont, std::string_view face);

// EnumFontFamiliesEx on the screen with DEFAULT_CHARSET and no face: one
// record for each family of the current font set and each Win32 character
// set it covers.  Where Win32 gave its own installation order, this order
// is defined, so that the first family is the same wherever the same fonts
// are installed: families by name (ASCII letters folded, then byte by byte),
// each family's character sets in the order ANSI, Eastern European,
// Cyrillic, Greek, Turkish, Baltic, Hebrew, Arabic, Vietnamese, Thai,
// Shift-JIS, Hangul, GB 2312, Big5; a family that covers none of them comes
// once with SYMBOL_CHARSET.  Each record is the family at the screen's
// default size: height 16, width 0, weight 400 (700 for a family with bold
// faces only), upright, OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS, DRAFT_QUALITY,
// and fixed pitch with FF_MODERN for monospaced families, else variable
// pitch with FF_ROMAN for serif families and FF_SWISS for the others.
PLAT_EXPORT std::vector<LogFontA> enumerateFamilies();

// The stock DEFAULT_GUI_FONT: "MS Shell Dlg", height -11, weight 400,
// ANSI_CHARSET, every other field 0.
PLAT_EXPORT LogFontA defaultGuiFont();

// CreatePointFont for the screen (96 dots per inch), read back as its
// record: height -(tenths x 96 / 720), DEFAULT_CHARSET, the face cut to 31
// bytes, every other field 0.
PLAT_EXPORT LogFontA pointFont(std::string_view face, int tenthsOfPoint);

}  // namespace plat::gfx::fonts
