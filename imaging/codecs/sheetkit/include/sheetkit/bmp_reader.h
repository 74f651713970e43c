#pragma once
// BMP pictures of cover sheets, loaded as black and white: uncompressed, of
// 1, 4, 8, 16 (5-5-5), 24 or 32 bits per pixel, or with the usual bit-field
// masks (16-bit 5-6-5 or 5-5-5, 32-bit 8-8-8), rows stored bottom-up or
// top-down, with the Windows or the OS/2 header.  Each palette colour, or each pixel's
// colour, becomes black or white by its brightness.
#include <cstdint>
#include <span>
#include <string>

#include <plat/gfx.h>

namespace sheetkit {

enum class BmpResult {
  Ok,
  NotBmp,       // no "BM" signature or no known header
  Unsupported,  // another depth, compressed, or of more than one plane
  Damaged,      // sizes, palette or pixels outside the file, or a size out of range
};

// The largest width or height taken.
inline constexpr int32_t kMaxBmpSide = 32767;

BmpResult readMonoBmp(std::span<const uint8_t> file, plat::gfx::Surface& out);

// Reads the file at a native path (Damaged when it cannot be read).
BmpResult loadMonoBmp(const std::string& path, plat::gfx::Surface& out);

}  // namespace sheetkit
