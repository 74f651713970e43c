#pragma once
// Device-independent bitmaps as the setting tools keep them: a packed DIB
// (BITMAPINFOHEADER, colour table, pixel rows) read from a ".bmp" file,
// its size and palette, and painting it.  Every size, count and offset is
// checked against the bytes, since model folders travel with devices.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <QImage>

class QPainter;
class QRect;

namespace toollib {

using Dib = std::vector<uint8_t>;

// The packed DIB of a ".bmp" file; false when the file cannot be read or is
// not a bitmap this reader knows (uncompressed 1, 4, 8, 16, 24 or 32 bits,
// or run-length coded 4 or 8 bits).
bool ReadDIBFile(const std::string& path, Dib& dib);
// The same on the file's bytes.
bool ReadDIBBytes(std::span<const uint8_t> file, Dib& dib);
// Width and height (negative for a top-down DIB); 0 for no DIB.
int32_t DIBWidth(const Dib& dib);
int32_t DIBHeight(const Dib& dib);
// The colour table; nothing when the DIB has none.
std::optional<std::vector<QRgb>> CreateDIBPalette(const Dib& dib);
// The pixels, upright; a null image when the DIB is not sound.
QImage DIBToImage(const Dib& dib);
// Paints the `src` part of the DIB into `dst`: pixel for pixel when the
// two are of one size, else stretched by dropping or repeating pixels.
void PaintDIB(QPainter& painter, const QRect& dst, const Dib& dib, const QRect& src);

// The pixels of a bitmap header with its colour table at `info`, the rows
// at `bits` (`height` > 0 bottom-up, < 0 top-down).  Null when the bytes
// do not hold what the header says.
QImage DecodeDIBPixels(std::span<const uint8_t> info, std::span<const uint8_t> bits, int32_t height);

}  // namespace toollib
