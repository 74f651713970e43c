#pragma once
// A device-independent bitmap drawn onto the page view's 24-bit surface
// as StretchDIBits does it with COLORONCOLOR: each target pixel of the
// destination rectangle (inside the clip) takes the source pixel under its
// centre.  1, 4, 8 (through the colour table), 24 and 32-bit bitmaps,
// bottom-up or top-down; rectangles are top-down in both.
#include <plat/gfx/surface.h>
#include <zelcmn/win32.h>

namespace zelmain {

// False when the bitmap is not one of those or a rectangle is empty or
// reaches outside the bitmap.
bool paintDib(plat::gfx::Surface& target, const RECT& clip, const BITMAPINFOHEADER* info, const void* bits,
              const RECT& source, const RECT& destination);

}  // namespace zelmain
