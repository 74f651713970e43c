#pragma once
// The fonts that page drawing finds.  By default these are the machine's
// fonts through its fontconfig set-up, with the Win32 faces mapped
// to installed ones; the glyph rendering is fixed (no antialiasing, full
// hinting, whole-pixel advances) so that 1-bit pages are exact.
#include <plat/export.h>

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

}  // namespace plat::gfx::fonts
