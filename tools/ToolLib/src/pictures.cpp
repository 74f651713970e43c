/*
 * Paints a bitmap file in a control and turns the images of an icon file into QImage objects. The
 * bitmap control keeps the loaded DIB beside its size and palette, and Free empties them together.
 * Icons are handled in two steps: ReadIconBytes checks the directory and copies out each image's
 * bytes, and MakeIcon decodes one of them when it is asked for. SetFileName has to come before
 * GetIcon or GetImageIcon, because both read the file by the stored name on first use.
 */
#include <toollib/pictures.h>

#include <algorithm>

#include <plat/bytes.h>
#include <plat/file.h>

#include <QPainter>
#include <QStyle>

namespace toollib {
namespace {

namespace pb = plat::bytes;

constexpr int kEdge = 2;  // the control's edge on each side

bool IsPng(std::span<const uint8_t> bytes) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= 8 && std::equal(kSignature, kSignature + 8, bytes.begin());
}

}  // namespace

// ---- CStaticBitmap

int CStaticBitmap::LoadBitmapFile(const std::string& path) {
  // Freed first, so a file that cannot be read leaves the control empty and not with the old
  // picture.
  Free();
  Dib dib;
  if (!ReadDIBFile(path, dib)) {
    if (trace_) trace_("CStaticBitmap::LoadBitmapFile " + path + " cannot be read\n");
    return 0;
  }
  // A top-down bitmap is as valid as a bottom-up one and is shown upright.
  dib_ = std::move(dib);
  width_ = DIBWidth(dib_);
  height_ = std::abs(DIBHeight(dib_));
  palette_ = CreateDIBPalette(dib_);
  update();
  if (style_ == PictureStyle::Monitor && palette_) DoRealize(this);
  return 1;
}

void CStaticBitmap::Free() {
  dib_.clear();
  palette_.reset();
  width_ = height_ = 0;
  update();
}

int CStaticBitmap::DoRealize(QWidget*) {
  if (!palette_) return 0;
  update();
  return 1;
}

// Mode 1 also centres the control in the dialog. A picture 100 wide in a dialog 300 wide gives x =
// 200 / 2 - 1 = 99 and a control 102 wide. Without a picture the control keeps its place and size.
void CStaticBitmap::PlaceOn(QWidget* dialog, int mode) {
  if (dib_.empty()) return;
  const QSize size(width_ + kEdge, height_ + kEdge);
  if (mode == 1 && dialog) {
    const QRect area = dialog->rect();
    move(QPoint((area.width() - width_) / 2 - kEdge / 2, (area.height() - height_) / 2 - kEdge / 2));
  }
  resize(size);
}

void CStaticBitmap::paintEvent(QPaintEvent*) {
  if (dib_.empty()) return;
  QPainter painter(this);
  const QRect picture(0, 0, width_, height_);
  // The Editor style stretches the picture over the whole control; the others keep its own size
  // and centre it.
  if (style_ == PictureStyle::Editor) {
    PaintDIB(painter, rect(), dib_, picture);
    return;
  }
  QRect target = picture;
  target.moveCenter(rect().adjusted(kEdge, kEdge, -kEdge, -kEdge).center());
  PaintDIB(painter, target, dib_, picture);
}

// ---- CIcon

bool ReadIconBytes(std::span<const uint8_t> file, std::vector<CIcon::Image>& images, std::string& why) {
  // Fills images only when the whole file has passed; on failure images is empty and why holds the
  // text for the trace.
  images.clear();
  pb::Reader r(file);
  const uint16_t reserved = r.u16(), type = r.u16(), count = r.u16();
  if (!r.ok() || reserved != 0 || type != 1) {
    why = "Error Reading File Header";
    return false;
  }
  // Each directory entry takes 16 bytes. With 40 bytes left, 40 / 16 = 2, so a count of 3 is
  // refused.
  if (r.remaining() / 16 < count) {
    why = "Error Reading File!\n";
    return false;
  }
  std::vector<CIcon::Image> out;
  for (uint16_t i = 0; i < count; ++i) {
    r.seek(6 + size_t{i} * 16);
    // The entry's own width and height are passed over, since the sizes are taken from the image
    // itself.
    r.skip(6);
    const uint16_t entryBits = r.u16();
    const uint32_t size = r.u32(), offset = r.u32();
    if (offset > file.size()) {
      why = "Error Seeking in File!\n";
      return false;
    }
    // Subtracted and not added, because offset + size could wrap in 32 bits. The check above keeps
    // the difference from going below zero.
    if (size > file.size() - offset) {
      why = "Error Reading File!\n";
      return false;
    }
    CIcon::Image image;
    image.bytes.assign(file.begin() + offset, file.begin() + offset + size);
    if (IsPng(image.bytes)) {
      // A PNG image keeps its own sizes in its header chunk.
      const uint32_t width = image.bytes.size() >= 24 ? pb::be32(image.bytes.data() + 16) : 0;
      const uint32_t height = image.bytes.size() >= 24 ? pb::be32(image.bytes.data() + 20) : 0;
      if (width == 0 || height == 0 || width > 1024 || height > 1024) {
        why = "Error Converting to Internal Format";
        return false;
      }
      image.width = static_cast<int>(width);
      image.height = static_cast<int>(height);
      image.depth = entryBits ? entryBits : 32;
      out.push_back(std::move(image));
      continue;
    }
    pb::Reader h(image.bytes);
    h.skip(4);
    const int32_t width = h.i32(), height = h.i32();
    const uint16_t planes = h.u16(), bits = h.u16();
    // The stored height counts the colour rows and the mask rows together, hence twice the limit
    // of the width. A stored 64 means an icon 32 high.
    if (!h.ok() || width <= 0 || height <= 0 || width > 1024 || height > 2048) {
      why = "Error Converting to Internal Format";
      return false;
    }
    image.width = width;
    image.height = height / 2;
    image.depth = planes * bits;
    out.push_back(std::move(image));
  }
  images = std::move(out);
  return true;
}

void CIcon::SetFileName(const std::string& path) {
  fileName_ = path;
  images_.clear();
  read_ = false;
}

// Once a file is read, later calls return 1 whatever the path, until SetFileName resets read_. A
// failed read is tried again at the next call.
int CIcon::ReadIconFromICOFile(const std::string& path) {
  if (read_) return 1;
  Trace("CIcon::ReadIconFromICOFile szFileName = " + path + "\n");
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(path, bytes) != plat::file::Status::Ok) {
    Trace("Error Opening File for Reading!\n");
    return 0;
  }
  std::string why;
  if (!ReadIconBytes(bytes, images_, why)) {
    Trace(why);
    return 0;
  }
  read_ = true;
  return 1;
}

QImage CIcon::GetIcon(int width, int height, int bitsPerPixel) {
  if (!ReadIconFromICOFile(fileName_)) return {};
  // Searched from the end, so of several equal images the last one in the file wins. Nothing is
  // scaled to fit.
  for (auto it = images_.rbegin(); it != images_.rend(); ++it)
    if (it->width == width && it->height == height && it->depth == bitsPerPixel) return MakeIcon(*it);
  return {};
}

QImage CIcon::GetImageIcon(size_t index) {
  if (!ReadIconFromICOFile(fileName_) || index >= images_.size()) return {};
  return MakeIcon(images_[index]);
}

QImage CIcon::MakeIcon(const Image& image) {
  if (IsPng(image.bytes)) {
    QImage png;
    if (!png.loadFromData(image.bytes.data(), static_cast<int>(image.bytes.size()), "PNG")) return {};
    if (png.width() != image.width || png.height() != image.height) return {};
    return png.convertToFormat(QImage::Format_ARGB32);
  }
  if (image.bytes.size() < 40) return {};
  const std::span<const uint8_t> all(image.bytes);
  const uint32_t headerSize = pb::le32(all.data());
  const uint16_t bits = pb::le16(all.data() + 14);
  const uint32_t clrUsed = pb::le32(all.data() + 32);
  // A count of zero stands for the full table: 16 colours at 4 bits, none above 8 bits.
  const size_t entries = clrUsed ? clrUsed : bits <= 8 ? size_t{1} << bits : 0;
  if (headerSize < 40 || entries > 256) return {};
  // Rows are padded to 4 bytes. For 32 x 32 at 4 bits with a 40-byte header, xorAt = 40 + 64 =
  // 104, xorRow = 16, andRow = 4 and andAt = 104 + 512 = 616.
  const size_t xorAt = headerSize + entries * 4;
  const size_t xorRow = (static_cast<size_t>(image.width) * bits + 31) / 32 * 4;
  const size_t andRow = (static_cast<size_t>(image.width) + 31) / 32 * 4;
  const size_t andAt = xorAt + xorRow * image.height;
  if (xorAt > all.size() || andAt > all.size() || (all.size() - andAt) / andRow < static_cast<size_t>(image.height))
    return {};
  // The header describes the XOR bits and the AND bits together (twice the height).
  std::vector<uint8_t> info(all.begin(), all.begin() + static_cast<long>(xorAt));
  pb::putLe32(info.data() + 8, static_cast<uint32_t>(image.height));
  QImage out = DecodeDIBPixels(info, all.subspan(xorAt, andAt - xorAt), image.height);
  if (out.isNull()) return {};
  for (int y = 0; y < image.height; ++y) {
    // Rows are stored bottom first, so y = 0 takes the last one. In a mask row the highest bit is
    // the leftmost pixel: x = 10 reads bit 5 of byte 1.
    const uint8_t* mask = all.data() + andAt + andRow * static_cast<size_t>(image.height - 1 - y);
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < image.width; ++x) {
      const bool transparent = mask[x / 8] >> (7 - x % 8) & 1;
      const int alpha = bits == 32 ? all[xorAt + xorRow * static_cast<size_t>(image.height - 1 - y) + x * 4 + 3] : 255;
      row[x] = transparent ? qRgba(0, 0, 0, 0) : qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), alpha);
    }
  }
  return out;
}

}  // namespace toollib
