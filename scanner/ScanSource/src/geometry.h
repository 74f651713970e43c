#pragma once
// The arithmetic of images and frames: the size of the image that the
// current settings describe, the buffer sizes of memory transfers, the
// resolutions written into bitmaps and files, the pixel flavor, and the
// frame of the layout in the application's units.  It reads the table and
// a settings block only; nothing here talks to ScanHost.
#include <scanner/records.h>

#include <plat/twain.h>

#include <cstdint>

namespace scansource {

// The image of the current settings.
struct ImageGeometry {
  uint32_t width = 0;        // W, pixels of a line
  uint32_t length = 0;       // L, lines
  uint32_t bytesPerRow = 0;  // B, padded to 4 bytes
  uint8_t bitsPerPixel = 0;  // 1, 4, 8 or 24
  uint8_t colorKind = 0;     // 0: black and white that the flavor may invert
  const scanner::ScanTypeEntry* type = nullptr;
  const scanner::ScanResEntry* resolution = nullptr;

  // The colour table of a native bitmap: 2, 16 or 256 slots, none for 24 bits.
  uint32_t paletteSlots() const { return bitsPerPixel == 24 ? 0 : 1u << bitsPerPixel; }
  uint64_t imageBytes() const { return uint64_t{bytesPerRow} * length; }
};

// The geometry of `para`; false when its image type or resolution is not
// in the table, its area is empty, its depth unknown, or the image would
// not fit in 2 GB.
bool GeometryOf(const scanner::ScanConfigTable& t, const scanner::ScanParaBlock& para, ImageGeometry& out);

// Bytes of a line of `width` pixels of `bits` bits, rounded up to 4.
uint32_t BytesPerRow(uint8_t bits, uint32_t width);

// DAT_SETUPMEMXFER's sizes for lines of `bytesPerRow` and `length` lines.
TW_SETUPMEMXFER MemoryBufferSizes(uint32_t bytesPerRow, uint32_t length);

// An entry's resolution in dots per inch.
double DotsPerInch(const scanner::ScanResEntry& r, bool horizontal);
// Rounded half up, as bitmaps and files take it.
int32_t PelsPerMeter(const scanner::ScanResEntry& r, bool horizontal);
uint32_t WholeDotsPerInch(const scanner::ScanResEntry& r, bool horizontal);

// True when black-and-white bytes are to be inverted for `flavor`, the
// device's first palette red saying what 0 is (0xFF white).
bool FlavorInverts(uint8_t colorKind, TW_UINT16 flavor, uint8_t firstRed);

// A TW_FIX32's value.
double Fix32Value(TW_FIX32 f);

// The frame of an area in TWUN_INCHES or TWUN_CENTIMETERS.
TW_FRAME FrameOfArea(const scanner::ScanArea& a, double xDpi, double yDpi, TW_UINT16 unit);

// A frame that the application sets, in pixels, checked against the page.
struct FrameCheck {
  double left, top, right, bottom;  // pixels, untruncated
  uint32_t maxWidth, maxLength;     // the page in pixels
  bool accepted;
};
FrameCheck CheckFrame(const TW_FRAME& f, double xDpi, double yDpi, TW_UINT16 unit, int32_t paperWidthMm,
                      int32_t paperLengthMm);
// A frame's edges in the application's units, from pixels.
TW_FRAME FrameOfPixels(double left, double top, double right, double bottom, double xDpi, double yDpi,
                       TW_UINT16 unit);
// A paper size in millimetres rounded to 1/50 inch, in the unit.
double PaperEdge(int32_t millimetres, TW_UINT16 unit);
// The page in pixels: round(mm / 25.4 * dpi).
uint32_t PagePixels(int32_t millimetres, double dpi);

}  // namespace scansource

namespace scansource {

// `n` bytes, every bit inverted when `invert`.
void CopyFlavored(const uint8_t* from, uint8_t* to, size_t n, bool invert);
// The rows of a native bitmap from the strip's lines (top line first):
// bottom row first, 24-bit pixels turned from red, green, blue into blue,
// green, red, other depths copied with the flavor.
void FillDibRows(const ImageGeometry& g, const uint8_t* lines, bool invert, uint8_t* rows);

}  // namespace scansource
