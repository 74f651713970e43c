// Bitmaps, the row sink that packs decoded rows into them, and conversion
// between depths.
#include "kit_internal.h"

#include <plat/bytes.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace plat::imagekit {

namespace {

// Rounds the row's bits up to whole 32-bit words. Ten pixels of 24 bits are 240 bits, so 8 words
// or 32 bytes: 30 of pixels and 2 of padding. The product is taken in 64 bits, so a wide row
// cannot wrap.
uint64_t strideOf(uint32_t width, uint16_t bits) { return ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4; }

bool validDepth(uint16_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }

}  // namespace

namespace detail {

// The 1024 bytes stand for the largest palette, 256 entries of 4 bytes, and are counted at every
// depth. Whatever the limits say, the total must also stay below 0x7FFFFFFF.
bool withinLimits(uint32_t width, uint32_t height, uint16_t bits, const Limits& limits) {
  if (width == 0 || height == 0 || width > limits.maxSide || height > limits.maxSide) return false;
  uint64_t bytes = strideOf(width, bits) * height + Bitmap::kHeaderBytes + 1024;
  return bytes <= limits.maxBitmapBytes && bytes < 0x7FFFFFFFu;
}

}  // namespace detail

Status refuseTooLarge(uint32_t width, uint32_t height, uint16_t bits, const Limits& limits) {
  // Zero or oversized sides are refused without a note, so an earlier refusal stays in place. The
  // noted bound is the smaller of the caller's and the fixed one, the one that really applied. The
  // bytes are not weighed again here: callers come after a failed withinLimits.
  if (width && height && width <= limits.maxSide && height <= limits.maxSide)
    noteTooLarge(width, height, bits, std::min<uint64_t>(limits.maxBitmapBytes, 0x7FFFFFFFu));
  return Status::TooLarge;
}

// Lines count in whole bytes without the 4-byte padding of a bitmap: 4865 dots take 609 bytes.
// Even the largest 32-bit sides give less than 2^61, so the product cannot wrap.
bool faxPageFits(uint32_t width, uint32_t lines) {
  return width > 0 && lines > 0 && (uint64_t{width} + 7) / 8 * lines <= kMaxFaxPageBytes;
}

namespace {
// One per thread, so a message reports the refusal of its own thread's read. It lasts until the
// next note or an explicit clear.
thread_local std::optional<PageRefusal> tlsRefusal;
// A count and not a flag, so that scopes can nest: when the inner of two ends, the count drops
// from 2 to 1 and files still read as outside ones. A scope must end on the thread it began on,
// since both steps touch the calling thread's count.
thread_local uint32_t tlsOutsideFiles = 0;
}  // namespace

OutsideFiles::OutsideFiles() { ++tlsOutsideFiles; }
OutsideFiles::~OutsideFiles() { --tlsOutsideFiles; }
bool readingOutsideFiles() { return tlsOutsideFiles != 0; }

void noteTooLarge(uint32_t width, uint32_t height, uint16_t bits, uint64_t limit) {
  // The bytes are those of the padded rows alone, without header and palette.
  tlsRefusal = PageRefusal{width, height, bits, strideOf(width, bits) * height, limit};
}
std::optional<PageRefusal> lastPageRefusal() { return tlsRefusal; }
void clearPageRefusal() { tlsRefusal.reset(); }

std::string refusalText(std::string_view text, const PageRefusal& refusal) {
  // Megabytes to the nearest (at least 1); a page past the bound never
  // shows as the bound's figure.
  const auto megabytes = [](uint64_t bytes) { return std::max<uint64_t>(1, (bytes + (1u << 19)) >> 20); };
  const uint64_t bound = megabytes(refusal.limit);
  // With a bound of 512 MB, a page 100 bytes larger would also round to 512; it is shown as 513.
  const uint64_t page =
      refusal.bytes > refusal.limit ? std::max(megabytes(refusal.bytes), bound + 1) : megabytes(refusal.bytes);
  const std::string values[4] = {std::to_string(refusal.width), std::to_string(refusal.height), std::to_string(page),
                                 std::to_string(bound)};
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only %1 to %4 are replaced; any other percent sign, also one at the very end, is copied as
    // it stands. Inserted values are not scanned again.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '4') {
      out += values[text[i + 1] - '1'];
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// 300 dpi gives 11811 pixels per metre, and dpiFromPpm turns that back into 300.
uint32_t ppmFromDpi(uint32_t dpi) { return static_cast<uint32_t>(dpi / 2.54 * 100 + 0.5); }

uint32_t dpiFromPpm(int32_t ppm) {
  // The header field is read as signed, so zero and values with the top bit set both fall back to
  // 72.
  if (ppm <= 0) return 72;
  return static_cast<uint32_t>(ppm / 100.0 * 2.54 + 0.5);
}

int jpegQuality(uint32_t factor) {
  // Must come before the subtraction below, which is unsigned and would wrap for 0 and 1. The
  // default 65 gives 100 - 25 = quality 75.
  if (factor < 2) factor = 65;
  if (factor > 255) factor = 255;
  // 2 -> 100, 255 -> 1, straight in between.
  return static_cast<int>(100 - std::lround((factor - 2) * 99.0 / 253.0));
}

bool Bitmap::fits(uint32_t width, uint32_t height, uint16_t bits, const Limits& limits) {
  return validDepth(bits) && detail::withinLimits(width, height, bits, limits);
}

bool Bitmap::create(uint32_t width, uint32_t height, uint16_t bits, uint32_t xDpi, uint32_t yDpi,
                    const Limits& limits) {
  // A refusal here leaves the bitmap's old content untouched, while running out of memory below
  // empties it.
  if (!fits(width, height, bits, limits)) return false;
  uint64_t stride = strideOf(width, bits);
  uint32_t entries = bits <= 8 ? 1u << bits : 0u;
  size_t total = kHeaderBytes + 4u * entries + static_cast<size_t>(stride * height);
  try {
    // Zeroes everything, also when memory is reused. The header fields not set below, the palette
    // and the row padding rely on it.
    bytes_.assign(total, 0);
  } catch (const std::bad_alloc&) {
    clear();
    return false;
  }
  stride_ = static_cast<uint32_t>(stride);
  uint8_t* h = bytes_.data();
  bytes::putLe32(h, kHeaderBytes);
  bytes::putLe32(h + 4, width);
  bytes::putLe32(h + 8, height);
  h[12] = 1;
  // Byte 12 is the plane count and byte 14 the depth. Both are 16-bit fields whose high bytes stay
  // zero, as the depth is at most 24.
  h[14] = static_cast<uint8_t>(bits);
  bytes::putLe32(h + 20, static_cast<uint32_t>(stride * height));
  setResolution(xDpi, yDpi);
  return true;
}

Status Bitmap::assign(std::span<const uint8_t> packed, const Limits& limits) {
  if (packed.size() < kHeaderBytes) return Status::Corrupt;
  const uint8_t* h = packed.data();
  // Read as signed, so a negative height, which marks top-down rows, is turned away below instead
  // of becoming a huge unsigned one.
  int32_t w = static_cast<int32_t>(bytes::le32(h + 4)), ht = static_cast<int32_t>(bytes::le32(h + 8));
  uint16_t bits = bytes::le16(h + 14);
  if (bytes::le32(h) != kHeaderBytes || bytes::le32(h + 16) != 0 || !validDepth(bits)) return Status::Format;
  if (w <= 0 || ht <= 0) return Status::Corrupt;
  if (!detail::withinLimits(static_cast<uint32_t>(w), static_cast<uint32_t>(ht), bits, limits))
    return refuseTooLarge(static_cast<uint32_t>(w), static_cast<uint32_t>(ht), bits, limits);
  // A full palette is expected for the depth. Ten by two pixels at 8 bits need 40 + 1024 + 2 * 12
  // = 1088 bytes; fewer are Corrupt, and extra ones are not copied.
  uint64_t need = kHeaderBytes + 4u * (bits <= 8 ? 1u << bits : 0u) + strideOf(static_cast<uint32_t>(w), bits) * ht;
  if (packed.size() < need) return Status::Corrupt;
  try {
    bytes_.assign(packed.begin(), packed.begin() + static_cast<ptrdiff_t>(need));
  } catch (const std::bad_alloc&) {
    clear();
    return Status::NoMemory;
  }
  // The stride is not part of the header, and row() and line() find their rows by it, so it has to
  // follow each change of the bytes.
  stride_ = static_cast<uint32_t>(strideOf(static_cast<uint32_t>(w), bits));
  return Status::Ok;
}

uint32_t Bitmap::width() const { return empty() ? 0 : bytes::le32(bytes_.data() + 4); }
uint32_t Bitmap::height() const { return empty() ? 0 : bytes::le32(bytes_.data() + 8); }
uint16_t Bitmap::bits() const { return empty() ? 0 : bytes_[14]; }
// Reads the header directly, so the bitmap must not be empty; the same holds for yDpi and
// setResolution.
uint32_t Bitmap::xDpi() const { return dpiFromPpm(static_cast<int32_t>(bytes::le32(bytes_.data() + 24))); }
uint32_t Bitmap::yDpi() const { return dpiFromPpm(static_cast<int32_t>(bytes::le32(bytes_.data() + 28))); }

void Bitmap::setResolution(uint32_t xDpi, uint32_t yDpi) {
  // 2835 is what ppmFromDpi gives for 72 dpi, so a resolution of 0 reads back as 72.
  bytes::putLe32(bytes_.data() + 24, xDpi ? ppmFromDpi(xDpi) : 2835);
  bytes::putLe32(bytes_.data() + 28, yDpi ? ppmFromDpi(yDpi) : 2835);
}

void Bitmap::setPaletteEntry(uint32_t i, uint8_t r, uint8_t g, uint8_t b) {
  // A 24-bit bitmap has no entries, so there the call does nothing and the pixels that follow the
  // header stay intact.
  if (i >= paletteEntries()) return;
  uint8_t* e = palette() + 4 * i;
  e[0] = b;
  e[1] = g;
  e[2] = r;
  e[3] = 0;
}

void Bitmap::setGreyPalette() {
  uint32_t n = paletteEntries();
  for (uint32_t i = 0; i < n; ++i) {
    // Spreads the levels evenly from 0 to 255: two entries give 0 and 255, sixteen give steps of
    // 17, so entry 5 is 85.
    auto v = static_cast<uint8_t>(n > 1 ? i * 255 / (n - 1) : 0);
    setPaletteEntry(i, v, v, v);
  }
}

bool Bitmap::greyPalette() const { return !empty() && detail::greyPalette(detail::linesOf(*this)); }

// --- The row sink ------------------------------------------------------------

namespace detail {

// Prepares either the sink's bitmap or, without one, the caller's rows. It has to succeed before
// rows are put, since put relies on the sizes, format and grey table set here.
Status RowSink::begin(uint32_t width, uint32_t height, RowFormat format, std::span<const Rgb8> palette,
                      uint32_t xDpi, uint32_t yDpi) {
  if (!validDepth(bits_)) return Status::InvalidArgument;
  // Sizes are weighed before create, so that a create failing below can only mean missing memory.
  if (!withinLimits(width, height, bits_, limits_)) return refuseTooLarge(width, height, bits_, limits_);
  if (format == RowFormat::Indexed && (palette.empty() || palette.size() > 256)) return Status::Corrupt;
  if (!out_) {
    // Caller's rows take 3 bytes a pixel. They must match the page's height exactly, because
    // lineAt counts bottom-up rows from it.
    if (height != rows_.lines || 3ull * width > rows_.stride) return Status::InvalidArgument;
  } else if (!out_->create(width, height, bits_, xDpi, yDpi, limits_)) {
    return Status::NoMemory;
  }
  width_ = width;
  height_ = height;
  xDpi_ = xDpi;
  yDpi_ = yDpi;
  format_ = format;
  palette_.assign(palette.begin(), palette.end());
  if (!out_) {
    for (size_t i = 0; i < palette_.size(); ++i) paletteGrey_[i] = luminance(palette_[i].r, palette_[i].g, palette_[i].b);
    return Status::Ok;
  }
  // Indices stay indices when the palette fits the depth.
  keepIndices_ = format == RowFormat::Indexed && bits_ <= 8 && palette_.size() <= (1u << bits_);
  // Sixteen colours at 8 bits keep their indices and colours; 200 colours at 4 bits do not fit and
  // are reduced to grey. Entries beyond a short palette stay zero from create.
  if (keepIndices_) {
    for (uint32_t i = 0; i < palette_.size(); ++i) out_->setPaletteEntry(i, palette_[i].r, palette_[i].g, palette_[i].b);
  } else if (bits_ <= 8) {
    out_->setGreyPalette();
  }
  // The grey of each palette entry is worked out once, so that greyOf needs only a lookup per
  // pixel.
  for (size_t i = 0; i < palette_.size(); ++i) paletteGrey_[i] = luminance(palette_[i].r, palette_[i].g, palette_[i].b);
  return Status::Ok;
}

uint8_t RowSink::greyOf(const uint8_t* px) const {
  switch (format_) {
    case RowFormat::Indexed: return paletteGrey_[*px];
    case RowFormat::Grey: return *px;
    case RowFormat::Rgb: return luminance(px[0], px[1], px[2]);
    case RowFormat::Bgr: return luminance(px[2], px[1], px[0]);
  }
  return 0;
}

uint8_t* RowSink::lineAt(uint32_t y) {
  if (out_) return out_->line(y);
  return rows_.bits + (rows_.bottomUp ? height_ - 1 - y : y) * rows_.stride;
}

// Hands out the output line itself when the source's byte order is already the target's, so a
// decoder can write there without a copy. Null means that the row has to go through put.
uint8_t* RowSink::direct(uint32_t y) {
  if (y >= height_ || bits_ != 24) return nullptr;
  const bool rgbOut = !out_ && rows_.rgb;
  if (format_ != (rgbOut ? RowFormat::Rgb : RowFormat::Bgr)) return nullptr;
  return lineAt(y);
}

void RowSink::put(uint32_t y, const uint8_t* s) {
  // Lines may come in any order, as each is placed by its number; those past the page are dropped.
  if (y >= height_) return;
  uint8_t* d = lineAt(y);
  size_t step = format_ == RowFormat::Rgb || format_ == RowFormat::Bgr ? 3 : 1;
  if (bits_ == 24) {
    // Blue first, or red first in a caller's rows that ask for it.
    const bool rgbOut = !out_ && rows_.rgb;
    if (format_ == RowFormat::Rgb || format_ == RowFormat::Bgr) {
      // Colour rows in one tight loop: as they are, or red and blue exchanged.
      if ((format_ == RowFormat::Rgb) == rgbOut) {
        std::memcpy(d, s, 3ull * width_);
        return;
      }
      for (uint32_t x = 0; x < width_; ++x, s += 3, d += 3) {
        // Kept aside before d[0] is written, so the exchange also works when source and target are
        // the same row.
        const uint8_t first = s[0];
        d[0] = s[2];
        d[1] = s[1];
        d[2] = first;
      }
      return;
    }
    // Offsets of blue and red in an output pixel: 0 and 2 normally, 2 and 0 for red-first rows;
    // green is at 1 in both.
    const int b = rgbOut ? 2 : 0, r = 2 - b;
    for (uint32_t x = 0; x < width_; ++x, s += step, d += 3) {
      switch (format_) {
        case RowFormat::Indexed: {
          // An index past the palette takes entry 0, which exists because begin refuses an empty
          // palette.
          const Rgb8& c = palette_[*s < palette_.size() ? *s : 0];
          d[b] = c.b, d[1] = c.g, d[r] = c.r;
          break;
        }
        case RowFormat::Grey: d[0] = d[1] = d[2] = *s; break;
        case RowFormat::Rgb: d[b] = s[2], d[1] = s[1], d[r] = s[0]; break;
        case RowFormat::Bgr: d[b] = s[0], d[1] = s[1], d[r] = s[2]; break;
      }
    }
    return;
  }
  uint32_t limit = static_cast<uint32_t>(palette_.size());
  if (bits_ == 8) {
    for (uint32_t x = 0; x < width_; ++x, s += step)
      d[x] = keepIndices_ ? (*s < limit ? *s : 0) : greyOf(s);
    return;
  }
  if (bits_ == 4) {
    // Pixels are ORed in two to a byte, so whatever the line held before has to be cleared first.
    std::memset(d, 0, (width_ + 1) / 2);
    for (uint32_t x = 0; x < width_; ++x, s += step) {
      // Grey is rounded to the nearest of 16 levels: 100 gives (1500 + 127) / 255 = 6, which the
      // grey palette shows as 102.
      uint8_t v = keepIndices_ ? (*s < limit ? *s : 0) : static_cast<uint8_t>((greyOf(s) * 15 + 127) / 255);
      d[x / 2] |= static_cast<uint8_t>(x & 1 ? v : v << 4);
    }
    return;
  }
  std::memset(d, 0, (width_ + 7) / 8);
  for (uint32_t x = 0; x < width_; ++x, s += step) {
    // Grey 127 becomes 0, black, and 128 becomes 1, white, as the grey palette has them. The
    // leftmost pixel is the top bit: x = 10 sets 0x20 in the second byte.
    bool one = keepIndices_ ? (*s < limit && *s == 1) : greyOf(s) >= 128;
    if (one) d[x / 8] |= static_cast<uint8_t>(0x80 >> (x & 7));
  }
}

// A shortcut for rows already packed at one bit a pixel. False means nothing was written and the
// caller has to unpack the row for put; a line past the page counts as handled.
bool RowSink::putPackedBits(uint32_t y, const uint8_t* bits) {
  if (bits_ != 1 || !keepIndices_ || format_ != RowFormat::Indexed) return false;
  if (y >= height_) return true;
  uint8_t* d = lineAt(y);
  const size_t bytes = (width_ + 7) / 8;
  std::memcpy(d, bits, bytes);
  // Indices past the palette are 0; the padding bits after the last pixel are clear.
  if (palette_.size() < 2) std::memset(d, 0, bytes);
  // For a width of 10 the last byte holds two pixels: 0xFF00 >> 2 is 0x3FC0, whose low byte 0xC0
  // keeps just those.
  if (width_ % 8) d[bytes - 1] &= static_cast<uint8_t>(0xFF00 >> (width_ % 8));
  return true;
}

}  // namespace detail

// --- Conversion -----------------------------------------------------------------

Status convert(const Bitmap& in, uint16_t bits, Bitmap& out) {
  if (in.empty() || !validDepth(bits)) return Status::InvalidArgument;
  // The sink creates its output before the first row is read, which would wipe the input if both
  // were one bitmap.
  if (&in == &out) return Status::InvalidArgument;
  uint32_t w = in.width(), h = in.height();
  std::vector<detail::Rgb8> palette;
  detail::RowFormat format = detail::RowFormat::Bgr;
  if (in.bits() <= 8) {
    format = detail::RowFormat::Indexed;
    for (uint32_t i = 0; i < in.paletteEntries(); ++i) {
      const uint8_t* e = in.palette() + 4 * i;
      palette.push_back({e[2], e[1], e[0]});
    }
  }
  // A palette page asked for at another depth becomes grey levels; a grey
  // palette is grey already.
  bool keep = in.bits() == bits;
  // The input was weighed when it was made, so no caller's limit applies again, even though going
  // from 1 to 24 bits grows the rows about 24 times. The fixed bound in withinLimits still holds.
  Limits roomy;
  roomy.maxBitmapBytes = ~0ull;
  roomy.maxSide = ~0u;
  detail::RowSink sink(out, bits, roomy);
  // Matters above all when the depth grows: the 16 colours of a 4-bit page would fit 8 bits, and
  // the sink would keep them in colour.
  if (!keep && bits <= 8 && format == detail::RowFormat::Indexed) {
    // Hand the sink grey levels, so that it reduces rather than keeps indices.
    std::vector<uint8_t> greys(palette.size());
    for (size_t i = 0; i < palette.size(); ++i) greys[i] = detail::luminance(palette[i].r, palette[i].g, palette[i].b);
    Status s = sink.begin(w, h, detail::RowFormat::Grey, {}, in.xDpi(), in.yDpi());
    if (s != Status::Ok) return s;
    std::vector<uint8_t> row(w);
    for (uint32_t y = 0; y < h; ++y) {
      const uint8_t* src = in.line(y);
      for (uint32_t x = 0; x < w; ++x) {
        // Unpacks one index per pixel, with the left pixel in the high bits. An index cannot pass
        // the end of greys, which has an entry for each value of the depth.
        uint32_t idx = in.bits() == 8 ? src[x]
                       : in.bits() == 4 ? (src[x / 2] >> (x & 1 ? 0 : 4)) & 15
                                        : (src[x / 8] >> (7 - (x & 7))) & 1;
        row[x] = greys[idx];
      }
      sink.put(y, row.data());
    }
    return Status::Ok;
  }
  // Reached by palette pages kept at their depth, palette pages going to 24 bits, and 24-bit pages
  // going to any depth. In the first case the full palette fits exactly, so the sink keeps the
  // indices.
  Status s = sink.begin(w, h, format, palette, in.xDpi(), in.yDpi());
  if (s != Status::Ok) return s;
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* src = in.line(y);
    if (format == detail::RowFormat::Bgr) {
      // A 24-bit line already has the layout the sink reads, while palette lines are first
      // unpacked to one byte per pixel.
      sink.put(y, src);
      continue;
    }
    for (uint32_t x = 0; x < w; ++x) {
      row[x] = in.bits() == 8   ? src[x]
               : in.bits() == 4 ? static_cast<uint8_t>((src[x / 2] >> (x & 1 ? 0 : 4)) & 15)
                                : static_cast<uint8_t>((src[x / 8] >> (7 - (x & 7))) & 1);
    }
    sink.put(y, row.data());
  }
  return Status::Ok;
}

}  // namespace plat::imagekit
