// The bitmap conversion: the steps of the conversion, each a kit call over
// plat::imagekit with the kit's result numbers, run in their fixed order.
#include <plat/imagekit.h>
#include <plat/ui/message_box.h>
#include <qtxdib/qtxdib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

namespace ik = plat::imagekit;

int32_t dibResultOf(ik::Status s) {
  switch (s) {
    case ik::Status::Ok: return kDibSuccess;
    case ik::Status::NotFound: return kDibFileNotFound;
    case ik::Status::Unreadable: return kDibFileRead;
    case ik::Status::Format: return kDibFileFormat;
    case ik::Status::Corrupt: return kDibFileCorrupt;
    case ik::Status::TooLarge: return kDibTooLarge;
    case ik::Status::NoMemory: return kDibNoMemory;
    case ik::Status::WriteFailed: return kDibFileWrite;
    case ik::Status::InvalidArgument: return kDibBadFormatCode;
  }
  return kDibFailure;
}

// A failing kit call: a box with its result, captioned with the call.
int32_t dibReport(int32_t result, const char* call) {
  if (result != kDibSuccess)
    plat::ui::messageBox(nullptr, std::to_string(result), call, plat::ui::mb::Ok | plat::ui::mb::IconError);
  return result;
}

// Palette index (1, 4, 8 bits) of pixel x on a line.
uint32_t dibIndexAt(const uint8_t* line, uint16_t bits, uint32_t x) {
  switch (bits) {
    case 1: return (line[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4: return (line[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u;
    default: return line[x];
  }
}
void dibSetIndex(uint8_t* line, uint16_t bits, uint32_t x, uint32_t v) {
  switch (bits) {
    case 1: {
      const uint8_t m = uint8_t(0x80 >> (x & 7));
      line[x >> 3] = v ? uint8_t(line[x >> 3] | m) : uint8_t(line[x >> 3] & ~m);
      break;
    }
    case 4: {
      const int shift = (x & 1) ? 0 : 4;
      line[x >> 1] = uint8_t((line[x >> 1] & ~(15 << shift)) | ((v & 15) << shift));
      break;
    }
    default: line[x] = uint8_t(v);
  }
}

// Pixel sx of a source line into pixel dx of a destination line of the
// same depth.
void dibCopyPixel(const uint8_t* from, uint32_t sx, uint8_t* to, uint32_t dx, uint16_t bits) {
  if (bits == 24) std::memcpy(to + 3 * size_t(dx), from + 3 * size_t(sx), 3);
  else dibSetIndex(to, bits, dx, dibIndexAt(from, bits, sx));
}

// A bitmap of the given size with the source's depth, palette and resolution.
bool dibLike(const ik::Bitmap& src, uint32_t w, uint32_t h, ik::Bitmap& out) {
  if (!out.create(w, h, src.bits(), src.xDpi(), src.yDpi())) return false;
  std::memcpy(out.palette(), src.palette(), 4u * src.paletteEntries());
  return true;
}

// --- The kit calls --------------------------------------------------------

int32_t dibLoadBitmap(const char* file, ik::Bitmap& bitmap) {
  if (file == nullptr) return kDibFileNotFound;
  ik::Probe p;
  if (ik::Status s = ik::probe(file, 1, p); s != ik::Status::Ok) return dibResultOf(s);
  // All of the file's colours: its own depth, 2-bit pages as 4-bit ones.
  uint16_t bits = p.page.bits;
  if (bits == 2) bits = 4;
  if (bits != 1 && bits != 4 && bits != 8) bits = 24;
  return dibResultOf(ik::load(file, 1, bits, bitmap));
}

int32_t dibGrayScaleBitmap(ik::Bitmap& bitmap) {
  if (bitmap.empty()) return kDibNoBitmap;
  ik::Bitmap grey;
  // The kit copies a palette bitmap asked for at its own depth as it is, so
  // a colour palette goes through 24 bits to become grey levels.
  if (bitmap.bits() == 8 && !bitmap.greyPalette()) {
    ik::Bitmap colour;
    if (ik::Status s = ik::convert(bitmap, 24, colour); s != ik::Status::Ok) return dibResultOf(s);
    bitmap = std::move(colour);
  }
  if (ik::Status s = ik::convert(bitmap, 8, grey); s != ik::Status::Ok) return dibResultOf(s);
  bitmap = std::move(grey);
  return kDibSuccess;
}

int32_t dibTrimBitmap(ik::Bitmap& bitmap, int32_t col, int32_t row, int32_t w, int32_t h) {
  if (bitmap.empty()) return kDibNoBitmap;
  if (col < 0 || row < 0 || w <= 0 || h <= 0 || int64_t(col) + w > int64_t(bitmap.width()) ||
      int64_t(row) + h > int64_t(bitmap.height()))
    return kDibBadParameter;
  ik::Bitmap out;
  if (!dibLike(bitmap, uint32_t(w), uint32_t(h), out)) return kDibNoMemory;
  for (uint32_t k = 0; k < uint32_t(h); ++k) {
    const uint8_t* from = bitmap.line(uint32_t(row) + k);
    uint8_t* to = out.line(k);
    if (bitmap.bits() >= 8) {
      const size_t bpp = bitmap.bits() / 8u;
      std::memcpy(to, from + bpp * size_t(col), bpp * size_t(w));
    } else {
      for (uint32_t x = 0; x < uint32_t(w); ++x) dibCopyPixel(from, uint32_t(col) + x, to, x, bitmap.bits());
    }
  }
  bitmap = std::move(out);
  return kDibSuccess;
}

// Plain resize: each pixel takes the source pixel it falls on.
int32_t dibSizeBitmap(ik::Bitmap& bitmap, int32_t w, int32_t h) {
  if (bitmap.empty()) return kDibNoBitmap;
  if (w <= 0 || h <= 0) return kDibBadParameter;
  ik::Bitmap out;
  if (!dibLike(bitmap, uint32_t(w), uint32_t(h), out)) return kDibNoMemory;
  const uint64_t sw = bitmap.width(), sh = bitmap.height();
  for (uint32_t k = 0; k < uint32_t(h); ++k) {
    const uint8_t* from = bitmap.line(uint32_t(k * sh / uint64_t(h)));
    uint8_t* to = out.line(k);
    for (uint32_t x = 0; x < uint32_t(w); ++x) dibCopyPixel(from, uint32_t(x * sw / uint64_t(w)), to, x, bitmap.bits());
  }
  bitmap = std::move(out);
  return kDibSuccess;
}

// The kit addresses bitmaps from their top line, as page rectangles do, so
// a rectangle needs no change to be in bitmap coordinates.
void dibRectToBitmap(const ik::Bitmap&, int32_t, int32_t (&)[4]) {}

bool dibCodingOf(int32_t format, ik::Coding& out) {
  switch (format) {
    case kDibFormatBmp: out = ik::Coding::None; return true;
    case kDibFormatBmpRle: out = ik::Coding::BmpRle; return true;
    case kDibFormatJpeg444: out = ik::Coding::Jpeg444; return true;
    case kDibFormatJpeg422: out = ik::Coding::Jpeg422; return true;
    case kDibFormatJpeg411: out = ik::Coding::Jpeg411; return true;
    case kDibFormatPng: out = ik::Coding::Png; return true;
    case kDibFormatTiff: out = ik::Coding::TiffNone; return true;
    case kDibFormatTiffLzw: out = ik::Coding::TiffLossless; return true;
    case kDibFormatTiffG4: out = ik::Coding::TiffT6; return true;
    case kDibFormatTiffPackBits: out = ik::Coding::TiffPackBits; return true;
    default: return false;
  }
}

int32_t dibSaveBitmap(const char* file, const ik::Bitmap& bitmap, int32_t format, int32_t bits, int32_t quality) {
  if (bitmap.empty()) return kDibNoBitmap;
  ik::SaveOptions o;
  if (file == nullptr || !dibCodingOf(format, o.coding)) return kDibBadFormatCode;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return kDibBadFormatCode;
  o.bits = uint16_t(bits);
  o.quality = quality > 0 ? uint32_t(quality) : 0;
  return dibResultOf(ik::save(file, bitmap, o));
}

}  // namespace

NV_ENTRY int32_t LEAD_ConvBitmap3232(const char* fileName, ConvBitmapRecord* record, int32_t format,
                                     int32_t bitsPerPixel, int32_t quality) {
  return plat::guardedEntry<int32_t>(kDibFailure, [&]() -> int32_t {
    if (record == nullptr) return kDibBadParameter;
    const int32_t fmt = int16_t(format), depth = int16_t(bitsPerPixel), q = int16_t(quality);
    const ConvBitmapRecord& r = *record;
    int32_t clip[4] = {r.clip[0], r.clip[1], r.clip[2], r.clip[3]};

    ik::Bitmap bitmap;
    // A file that did not load is left as it was: saving the empty bitmap
    // over it would lose it.
    if (int32_t loaded = dibReport(dibLoadBitmap(fileName, bitmap), "L_LoadBitmap"); loaded != kDibSuccess)
      return loaded;

    if (depth < 24 && bitmap.bits() > depth) dibReport(dibGrayScaleBitmap(bitmap), "L_GrayScaleBitmap");
    dibReport(dibTrimBitmap(bitmap, r.trimColumn, r.trimRow, r.trimWidth, r.trimHeight), "L_TrimBitmap");
    if (r.trimWidth != r.width || r.trimHeight != r.height)
      dibReport(dibSizeBitmap(bitmap, r.width, r.height), "L_SizeBitmap");

    // The area on the page, clipped.
    int32_t area[4] = {std::max<int32_t>(r.x, clip[0]), std::max<int32_t>(r.y, clip[1]),
                       std::min<int32_t>(int32_t(r.x) + r.width, clip[2]),
                       std::min<int32_t>(int32_t(r.y) + r.height, clip[3])};
    if (area[2] <= area[0] || area[3] <= area[1]) {
      plat::ui::messageBox(nullptr, "IsRectEmpty", "QTXDIB32", plat::ui::mb::Ok);
      return kDibSuccess;
    }
    area[0] -= r.x, area[2] -= r.x;
    area[1] -= r.y, area[3] -= r.y;
    dibRectToBitmap(bitmap, 0, area);
    dibReport(dibTrimBitmap(bitmap, area[0], area[1], std::abs(area[2] - area[0]), std::abs(area[3] - area[1])),
              "L_TrimBitmap");

    if (depth < 24 && !bitmap.empty() && bitmap.bits() <= depth)
      dibReport(dibGrayScaleBitmap(bitmap), "L_GrayScaleBitmap");
    return dibReport(dibSaveBitmap(fileName, bitmap, fmt, depth, q), "L_SaveBitmap");
  });
}

NV_ENTRY uint32_t HOOK_StartDocPrinter(plat::spool::Handle printer, const char* docName, const char* outputFile,
                                       const char* datatype) {
  return plat::guardedEntry<uint32_t>(0, [&]() -> uint32_t {
    plat::spool::DocInfo doc{docName ? docName : "", outputFile ? outputFile : "", datatype ? datatype : ""};
    uint32_t job = 0;
    return plat::spool::startDocPrinter(printer, doc, &job) == plat::spool::error::Ok ? job : 0;
  });
}
