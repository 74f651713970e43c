#include <toollib/dib.h>

#include <plat/bytes.h>
#include <plat/file.h>
#include <plat/imagekit.h>

#include <QPainter>
#include <QRect>

namespace toollib {
namespace {

namespace pb = plat::bytes;

constexpr size_t kFileHeader = 14, kInfoHeader = 40;
constexpr int32_t kMaxSide = 32768;
constexpr uint32_t kRle8 = 1, kRle4 = 2;

struct Header {
  uint32_t size = 0;
  int32_t width = 0, height = 0;
  uint16_t planes = 0, bitCount = 0;
  uint32_t compression = 0, clrUsed = 0;
};

std::optional<Header> ReadHeader(std::span<const uint8_t> info) {
  pb::Reader r(info);
  Header h;
  h.size = r.u32();
  h.width = r.i32();
  h.height = r.i32();
  h.planes = r.u16();
  h.bitCount = r.u16();
  h.compression = r.u32();
  r.skip(12);
  h.clrUsed = r.u32();
  if (!r.ok() || h.size < kInfoHeader || h.size > info.size()) return std::nullopt;
  return h;
}

size_t PaletteEntries(const Header& h) {
  if (h.clrUsed) return h.clrUsed;
  return h.bitCount <= 8 ? size_t{1} << h.bitCount : 0;
}

// The bytes of the header and its colour table, when the DIB is one this
// reader knows.
std::optional<size_t> InfoBytes(const Header& h) {
  const bool rle = (h.compression == kRle8 && h.bitCount == 8) || (h.compression == kRle4 && h.bitCount == 4);
  if (h.planes != 1 || (h.compression != 0 && !rle)) return std::nullopt;
  switch (h.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return std::nullopt;
  }
  if (h.bitCount <= 8 && h.clrUsed > (1u << h.bitCount)) return std::nullopt;
  if (h.clrUsed > 256) return std::nullopt;
  return h.size + PaletteEntries(h) * 4;
}

std::vector<QRgb> ReadPalette(std::span<const uint8_t> info, const Header& h) {
  std::vector<QRgb> palette(PaletteEntries(h));
  for (size_t i = 0; i < palette.size(); ++i) {
    const uint8_t* c = info.data() + h.size + i * 4;
    palette[i] = 0xFF000000u | pb::le24(c);  // blue, green, red
  }
  return palette;
}

size_t RowBytes(int32_t width, uint16_t bits) { return (static_cast<size_t>(width) * bits + 31) / 32 * 4; }

// The runs of an RLE8 or RLE4 DIB, expanded by the imaging kit into an
// uncompressed DIB of the same depth and palette, decoded as such.
QImage DecodeRunLengthPixels(std::span<const uint8_t> info, size_t infoBytes, std::span<const uint8_t> bits,
                             const Header& h) {
  std::vector<uint8_t> file(kFileHeader);
  file[0] = 'B', file[1] = 'M';
  pb::putLe32(file.data() + 10, static_cast<uint32_t>(kFileHeader + infoBytes));
  file.insert(file.end(), info.begin(), info.begin() + static_cast<long>(infoBytes));
  file.insert(file.end(), bits.begin(), bits.end());
  pb::putLe32(file.data() + 2, static_cast<uint32_t>(file.size()));
  plat::imagekit::Bitmap expanded;
  if (plat::imagekit::loadMemory(file, 1, h.bitCount, expanded) != plat::imagekit::Status::Ok) return {};
  const std::span<const uint8_t> packed(expanded.data(), expanded.size());
  return DecodeDIBPixels(packed.first(expanded.bitsOffset()), packed.subspan(expanded.bitsOffset()),
                         static_cast<int32_t>(expanded.height()));
}

}  // namespace

QImage DecodeDIBPixels(std::span<const uint8_t> info, std::span<const uint8_t> bits, int32_t height) {
  const std::optional<Header> h = ReadHeader(info);
  if (!h) return {};
  const std::optional<size_t> infoBytes = InfoBytes(*h);
  const int32_t rows = height < 0 ? -height : height;
  if (!infoBytes || *infoBytes > info.size() || h->width <= 0 || h->width > kMaxSide || rows == 0 || rows > kMaxSide)
    return {};
  if (h->compression != 0) return height > 0 ? DecodeRunLengthPixels(info, *infoBytes, bits, *h) : QImage();
  const size_t stride = RowBytes(h->width, h->bitCount);
  if (bits.size() / stride < static_cast<size_t>(rows)) return {};
  const std::vector<QRgb> palette = ReadPalette(info, *h);
  QImage image(h->width, rows, QImage::Format_ARGB32);
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* row = bits.data() + stride * static_cast<size_t>(height < 0 ? y : rows - 1 - y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int32_t x = 0; x < h->width; ++x) {
      switch (h->bitCount) {
        case 1: case 4: case 8: {
          const size_t bit = static_cast<size_t>(x) * h->bitCount;
          const unsigned index = (row[bit / 8] >> (8 - h->bitCount - bit % 8)) & ((1u << h->bitCount) - 1);
          out[x] = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
          break;
        }
        case 16: {
          const uint16_t v = pb::le16(row + x * 2);
          out[x] = qRgb((v >> 10 & 31) * 255 / 31, (v >> 5 & 31) * 255 / 31, (v & 31) * 255 / 31);
          break;
        }
        case 24: out[x] = 0xFF000000u | pb::le24(row + x * 3); break;  // blue, green, red
        default: out[x] = 0xFF000000u | pb::le24(row + x * 4); break;
      }
    }
  }
  return image;
}

bool ReadDIBBytes(std::span<const uint8_t> file, Dib& dib) {
  if (file.size() < kFileHeader + kInfoHeader || file[0] != 'B' || file[1] != 'M') return false;
  const uint32_t offBits = pb::le32(file.data() + 10);
  const std::span<const uint8_t> packed = file.subspan(kFileHeader);
  const std::optional<Header> h = ReadHeader(packed);
  if (!h) return false;
  const std::optional<size_t> infoBytes = InfoBytes(*h);
  if (!infoBytes || offBits < kFileHeader + *infoBytes || offBits > file.size()) return false;
  // The packed form: the header and colour table, then the rows.
  Dib out(packed.begin(), packed.begin() + static_cast<long>(*infoBytes));
  out.insert(out.end(), file.begin() + offBits, file.end());
  if (DIBToImage(out).isNull()) return false;
  dib = std::move(out);
  return true;
}

bool ReadDIBFile(const std::string& path, Dib& dib) {
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(path, bytes) != plat::file::Status::Ok) return false;
  return ReadDIBBytes(bytes, dib);
}

int32_t DIBWidth(const Dib& dib) { return dib.size() >= kInfoHeader ? static_cast<int32_t>(pb::le32(dib.data() + 4)) : 0; }
int32_t DIBHeight(const Dib& dib) { return dib.size() >= kInfoHeader ? static_cast<int32_t>(pb::le32(dib.data() + 8)) : 0; }

std::optional<std::vector<QRgb>> CreateDIBPalette(const Dib& dib) {
  const std::optional<Header> h = ReadHeader(dib);
  const std::optional<size_t> infoBytes = h ? InfoBytes(*h) : std::nullopt;
  if (!infoBytes || *infoBytes > dib.size() || PaletteEntries(*h) == 0) return std::nullopt;
  return ReadPalette(dib, *h);
}

QImage DIBToImage(const Dib& dib) {
  const std::optional<Header> h = ReadHeader(dib);
  const std::optional<size_t> infoBytes = h ? InfoBytes(*h) : std::nullopt;
  if (!infoBytes || *infoBytes > dib.size()) return {};
  return DecodeDIBPixels(dib, std::span<const uint8_t>(dib).subspan(*infoBytes), h->height);
}

void PaintDIB(QPainter& painter, const QRect& dst, const Dib& dib, const QRect& src) {
  const QImage image = DIBToImage(dib);
  if (image.isNull()) return;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(dst, image, src);
  painter.restore();
}

}  // namespace toollib
