// Qt reads and writes BMP files; a packed DIB is one without the file
// header, so the header is added on the way in and cut on the way out.
#include <plat/bytes.h>
#include <plat/ui/dib_image.h>

#include <QBuffer>

namespace plat::ui {

namespace {
constexpr size_t kFileHeader = 14;
constexpr uint32_t kBitFields = 3, kAlphaBitFields = 6;
}  // namespace

// Gives the offset of the pixel bits from the start of the DIB, or 0 for a header it cannot read.
// The colour table is not checked against the size, so a caller must still compare the result with
// dib.size().
size_t packedDibBitsOffset(std::span<const uint8_t> dib) {
  if (dib.size() < 4) return 0;
  const uint32_t headerSize = bytes::le32(dib.data());
  if (headerSize == 12) {  // BITMAPCOREHEADER: RGB triples
    if (dib.size() < 12) return 0;
    const uint16_t bits = bytes::le16(dib.data() + 10);
    // With 4 bits per pixel this is 12 + 16 * 3 = 60.
    return 12 + (bits <= 8 ? (size_t{1} << bits) * 3 : 0);
  }
  if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124) return 0;
  if (dib.size() < headerSize) return 0;
  const uint16_t bits = bytes::le16(dib.data() + 14);
  const uint32_t compression = bytes::le32(dib.data() + 16);
  const uint32_t used = bytes::le32(dib.data() + 32);
  if (used > 256) return 0;
  // A zero count means a full table at 8 bits or less: a 40-byte header with 8 bits gives 40 + 256
  // * 4 = 1064.
  size_t colours = used ? used : (bits <= 8 ? size_t{1} << bits : 0);
  size_t masks = 0;
  // Only the 40-byte header has its masks after it; the longer ones hold them inside, and counting
  // them again would shift the bits.
  if (headerSize == 40 && compression == kBitFields) masks = 12;
  if (headerSize == 40 && compression == kAlphaBitFields) masks = 16;
  return headerSize + masks + colours * 4;
}

namespace {

// Whether the bits of an uncompressed DIB are all there (compressed ones
// are checked by the reader).
bool bitsWhole(std::span<const uint8_t> dib, size_t offset) {
  uint64_t width, height, bits;
  if (bytes::le32(dib.data()) == 12) {
    width = bytes::le16(dib.data() + 4), height = bytes::le16(dib.data() + 6), bits = bytes::le16(dib.data() + 10);
  } else {
    const int32_t w = static_cast<int32_t>(bytes::le32(dib.data() + 4));
    const int32_t h = static_cast<int32_t>(bytes::le32(dib.data() + 8));
    const uint32_t compression = bytes::le32(dib.data() + 16);
    // A negative height marks rows stored top down, so its absolute value is used below; INT32_MIN
    // has none in 32 bits.
    if (w <= 0 || h == 0 || h == INT32_MIN) return false;
    if (compression != 0 && compression != kBitFields && compression != kAlphaBitFields) return true;
    width = static_cast<uint64_t>(w), height = static_cast<uint64_t>(h < 0 ? -int64_t{h} : h);
    bits = bytes::le16(dib.data() + 14);
  }
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, 16
  // bytes. The subtraction below needs offset <= dib.size(), which the caller tests first.
  const uint64_t stride = (width * bits + 31) / 32 * 4;
  return width != 0 && height != 0 && stride * height <= dib.size() - offset;
}

}  // namespace

QImage imageFromPackedDib(std::span<const uint8_t> dib) {
  const size_t offset = packedDibBitsOffset(dib);
  if (offset == 0 || offset > dib.size() || !bitsWhole(dib, offset)) return {};
  QByteArray file(static_cast<qsizetype>(kFileHeader), '\0');
  file[0] = 'B';
  file[1] = 'M';
  // Bytes 2 and 10 hold the file size and the offset of the bits, both counted from the start of
  // the file, hence the added 14.
  bytes::putLe32(reinterpret_cast<uint8_t*>(file.data()) + 2, static_cast<uint32_t>(kFileHeader + dib.size()));
  bytes::putLe32(reinterpret_cast<uint8_t*>(file.data()) + 10, static_cast<uint32_t>(kFileHeader + offset));
  file.append(reinterpret_cast<const char*>(dib.data()), static_cast<qsizetype>(dib.size()));
  QImage image;
  image.loadFromData(file, "BMP");
  return image;
}

std::vector<uint8_t> packedDibFromImage(const QImage& image) {
  if (image.isNull()) return {};
  QByteArray file;
  QBuffer buffer(&file);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "BMP") || file.size() <= static_cast<qsizetype>(kFileHeader)) return {};
  return {file.begin() + kFileHeader, file.end()};
}

}  // namespace plat::ui
