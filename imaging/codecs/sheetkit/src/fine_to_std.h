#pragma once
// Converting the pages of a fax TIFF to the resolution and standard width in
// which the device is to send them.
#include <cstdint>
#include <optional>

#include <plat/gfx.h>

namespace sheetkit {

struct TargetResolution {
  int32_t x = 0;
  int32_t y = 0;
};

// The resolution of a conversion mode (mode 0 keeps the source's: nothing),
// or nothing for a mode the conversion does not know.
std::optional<TargetResolution> modeResolution(int32_t mode);
bool knownMode(int32_t mode);

// The size of the converted page: width W at XR dots per inch goes out 2048
// pixels wide when it is 10.24 inches, 2432 when 12.16, else 1728; the
// length follows the vertical resolutions (for a page the decoder halved,
// from its full length).
plat::gfx::Size targetSize(int32_t mode, int32_t width, int32_t length, int32_t xres, int32_t yres);

// The converted page: the decoded page stretched with halftone onto the
// target size (pages of modes below 400 are drawn 2 % wider and cut at the
// target width).  Invalid on failure.
plat::gfx::Surface stretchPage(const plat::gfx::Surface& page, int32_t mode, plat::gfx::Size target);

}  // namespace sheetkit
