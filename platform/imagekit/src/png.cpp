// PNG files over libpng: every colour type and depth read (palette and
// grey pages below 8 bits keep their depth, 16-bit samples are cut to 8,
// alpha and transparent colours are composed on white); written as palette,
// grey or colour PNG.
#include "kit_internal.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace plat::imagekit::detail {

namespace {

// Reading and probing share one routine, pngRun: it parses the header into a PngRead, stops there
// when no sink is given, and otherwise sets up libpng's conversions, declares the page to the sink
// and hands it the rows top to bottom. Writing runs through pngCode, which appends libpng's output
// to a byte vector. Failures inside libpng jump back to the setjmp in either routine, which frees
// the libpng structures and returns false; the entry points at the end turn that into a Status.
struct PngInput {
  std::span<const uint8_t> file;
  size_t at = 0;
};

// `at` never passes the end of the file, so the subtraction cannot wrap. png_error does not
// return, so the copy runs only when all `n` bytes are there.
void pngReadFn(png_structp p, png_bytep data, size_t n) {
  auto* in = static_cast<PngInput*>(png_get_io_ptr(p));
  if (in->file.size() - in->at < n) png_error(p, "truncated");
  std::memcpy(data, in->file.data() + in->at, n);
  in->at += n;
}
void pngQuietWarning(png_structp, png_const_charp) {}
// libpng requires that an error handler never returns; the jump lands in the setjmp of pngRun or
// pngCode.
void pngFailError(png_structp p, png_const_charp) { png_longjmp(p, 1); }

// Both values stay 72 unless the file gives a resolution per metre with neither side zero. Larger
// values are clamped before the cast so that they cannot turn negative.
void pngDpi(png_structp p, png_infop info, uint32_t& x, uint32_t& y) {
  x = y = 72;
  png_uint_32 rx = 0, ry = 0;
  int unit = 0;
  if (png_get_pHYs(p, info, &rx, &ry, &unit) && unit == PNG_RESOLUTION_METER && rx && ry) {
    x = dpiFromPpm(static_cast<int32_t>(rx > 0x7FFFFFFF ? 0x7FFFFFFF : rx));
    y = dpiFromPpm(static_cast<int32_t>(ry > 0x7FFFFFFF ? 0x7FFFFFFF : ry));
  }
}

// What a page of this colour type and depth shows as.
uint16_t pngShownBits(int colour, int depth) {
  if (colour == PNG_COLOR_TYPE_PALETTE) return static_cast<uint16_t>(depth);
  if (colour == PNG_COLOR_TYPE_GRAY) return static_cast<uint16_t>(depth > 8 ? 8 : depth);
  if (colour == PNG_COLOR_TYPE_GRAY_ALPHA) return 8;
  return 24;
}

// The bytes of the file's image data chunks, read from their lengths.
uint64_t imageDataBytes(std::span<const uint8_t> f) {
  uint64_t bytes = 0;
  // The break on an oversized length keeps `at` within the file, so `f.size() - at` cannot wrap.
  // The file must hold at least the 8 signature bytes, which holds here because libpng has already
  // read the header.
  for (size_t at = 8; f.size() - at >= 12;) {
    const uint8_t* c = f.data() + at;
    const uint64_t length = uint64_t{c[0]} << 24 | uint64_t{c[1]} << 16 | uint64_t{c[2]} << 8 | c[3];
    if (std::memcmp(c + 4, "IDAT", 4) == 0) bytes += length;
    if (std::memcmp(c + 4, "IEND", 4) == 0 || length > f.size() - at - 12) break;
    at += 12 + static_cast<size_t>(length);
  }
  return bytes;
}

// Deflate codes at most 258 bytes in two bits: image data that, so
// inflated, still gives fewer bytes than the page's pixels cannot hold the
// page its header claims.
constexpr uint64_t kMostInflation = 258 * 4;

// Lives in the caller of pngRun, so a jump out of libpng does not skip the destructors of these
// vectors.
struct PngRead {
  std::vector<Rgb8> palette;
  std::vector<uint8_t> row, out;
  Status status = Status::Ok;
  Probe probe;
};

// Reads the header (and with a sink the page).  False when libpng gave up.
bool pngRun(std::span<const uint8_t> f, RowSink* sink, PngRead& r) {
  PngInput in{f, 0};
  png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailError, pngQuietWarning);
  if (!p) {
    r.status = Status::NoMemory;
    return true;
  }
  png_infop info = png_create_info_struct(p);
  if (!info || setjmp(png_jmpbuf(p))) {
    png_destroy_read_struct(&p, &info, nullptr);
    return false;
  }
  png_set_read_fn(p, &in, pngReadFn);
  // Ancillary chunks with bad CRCs are skipped, not fatal.
  png_set_crc_action(p, PNG_CRC_DEFAULT, PNG_CRC_WARN_DISCARD);
  png_set_user_limits(p, 0x7FFFFFFF, 0x7FFFFFFF);
  png_read_info(p, info);
  png_uint_32 w = png_get_image_width(p, info), h = png_get_image_height(p, info);
  int depth = png_get_bit_depth(p, info), colour = png_get_color_type(p, info);
  int interlace = png_get_interlace_type(p, info);
  uint32_t xd, yd;
  pngDpi(p, info, xd, yd);
  bool hasTrns = png_get_valid(p, info, PNG_INFO_tRNS) != 0;
  r.probe.kind = Kind::Png;
  r.probe.pages = 1;
  r.probe.page = PageInfo{w, h, pngShownBits(colour, depth), xd, yd,
                          colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA, Coding::Png};
  if (colour == PNG_COLOR_TYPE_PALETTE) {
    png_colorp plte = nullptr;
    int n = 0;
    png_get_PLTE(p, info, &plte, &n);
    png_bytep alpha = nullptr;
    int na = 0;
    if (hasTrns) png_get_tRNS(p, info, &alpha, &na, nullptr);
    bool grey = n > 0;
    for (int i = 0; i < n; ++i) {
      // The transparency table may be shorter than the palette; entries past its end are opaque.
      // With alpha 128 a red of 0 becomes (0 + 255 * 127 + 127) / 255 = 127.
      uint8_t a = i < na ? alpha[i] : 255;
      r.palette.push_back({onWhite(plte[i].red, a), onWhite(plte[i].green, a), onWhite(plte[i].blue, a)});
      grey = grey && plte[i].red == plte[i].green && plte[i].green == plte[i].blue;
    }
    r.probe.page.grey = grey;
    // Jumps to the setjmp above, so the caller reports Corrupt.
    if (n == 0) png_error(p, "no palette");
  }
  if (!sink) {
    png_destroy_read_struct(&p, &info, nullptr);
    return true;
  }
  // Found before the page's memory is taken.
  const uint64_t pixelBytes = (uint64_t{w} * h * png_get_channels(p, info) * depth) / 8;
  if (imageDataBytes(f) * kMostInflation < pixelBytes) png_error(p, "too little image data");
  RowFormat format = RowFormat::Rgb;
  int channels = 3;
  if (colour == PNG_COLOR_TYPE_PALETTE) {
    // Spreads packed pixels to one byte each without scaling them, which is the index form
    // RowSink::put takes.
    png_set_packing(p);
    format = RowFormat::Indexed;
    channels = 1;
  } else if ((colour == PNG_COLOR_TYPE_GRAY) && depth < 8 && !hasTrns) {
    png_set_packing(p);
    format = RowFormat::Indexed;
    channels = 1;
    int n = 1 << depth;
    for (int i = 0; i < n; ++i) {
      // Spreads the levels evenly over 0 to 255: at depth 2 the entries are 0, 85, 170 and 255.
      auto v = static_cast<uint8_t>(i * 255 / (n - 1));
      r.palette.push_back({v, v, v});
    }
  } else {
    if (hasTrns) png_set_tRNS_to_alpha(p);
    if (depth == 16) png_set_strip_16(p);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(p);
    bool grey = colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA;
    bool alpha = hasTrns || (colour & PNG_COLOR_MASK_ALPHA);
    format = grey ? RowFormat::Grey : RowFormat::Rgb;
    channels = (grey ? 1 : 3) + (alpha ? 1 : 0);
  }
  // Must come before png_read_update_info, after which the channel count and row size describe the
  // converted rows.
  int passes = png_set_interlace_handling(p);
  png_read_update_info(p, info);
  // deliver steps through each row by `channels`, so a different layout would make it read the
  // wrong bytes.
  if (png_get_channels(p, info) != channels) png_error(p, "unexpected layout");
  r.status = sink->begin(w, h, format, r.palette, xd, yd);
  // A refusal by the sink is no libpng error: its status is passed on unchanged and the structures
  // are freed here.
  if (r.status != Status::Ok) {
    png_destroy_read_struct(&p, &info, nullptr);
    return true;
  }
  size_t rowBytes = png_get_rowbytes(p, info);
  int plain = format == RowFormat::Indexed || format == RowFormat::Grey ? 1 : 3;
  bool composeAlpha = channels != plain;
  r.out.resize(static_cast<size_t>(w) * 3);
  auto deliver = [&](uint32_t y, uint8_t* row) {
    if (composeAlpha) {
      for (png_uint_32 x = 0; x < w; ++x) {
        const uint8_t* s = row + static_cast<size_t>(x) * channels;
        uint8_t a = s[channels - 1];
        // Alpha is the last sample and is dropped while composing, so the pixels close up: RGBA
        // pixel 2 is read from byte 8 and written at byte 6.
        for (int c = 0; c < plain; ++c) r.out[static_cast<size_t>(x) * plain + c] = onWhite(s[c], a);
      }
      sink->put(y, r.out.data());
    } else {
      sink->put(y, row);
    }
  };
  if (interlace != PNG_INTERLACE_NONE) {
    // The passes need the whole page at once.
    r.row.assign(rowBytes * h, 0);
    // Each pass fills in only some of the pixels, so every row must keep what earlier passes left
    // in it.
    for (int pass = 0; pass < passes; ++pass)
      for (png_uint_32 y = 0; y < h; ++y) png_read_row(p, r.row.data() + rowBytes * y, nullptr);
    for (png_uint_32 y = 0; y < h; ++y) deliver(y, r.row.data() + rowBytes * y);
  } else {
    r.row.assign(rowBytes, 0);
    for (png_uint_32 y = 0; y < h; ++y) {
      png_read_row(p, r.row.data(), nullptr);
      deliver(y, r.row.data());
    }
  }
  // An error in the chunks after the image still makes the load Corrupt, although the sink has all
  // rows by then.
  png_read_end(p, nullptr);
  png_destroy_read_struct(&p, &info, nullptr);
  return true;
}

void pngWriteFn(png_structp p, png_bytep data, size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
  out->insert(out->end(), data, data + n);
}
void pngFlushFn(png_structp) {}

// True when the palette is the grey ramp of its depth, so the page can be
// written as a grey PNG.
bool rampPalette(const Bitmap& bmp) {
  // A 4-entry palette passes when it reads 0, 85, 170, 255 in that order; an empty one fails.
  uint32_t n = bmp.paletteEntries();
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* e = bmp.palette() + 4 * i;
    uint32_t v = i * 255 / (n - 1);
    if (e[0] != v || e[1] != v || e[2] != v) return false;
  }
  return n > 0;
}

// On failure `out` may hold the part of the file already written.
bool pngCode(const Bitmap& bmp, std::vector<uint8_t>& out) {
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailError, pngQuietWarning);
  if (!p) return false;
  png_infop info = png_create_info_struct(p);
  if (!info || setjmp(png_jmpbuf(p))) {
    png_destroy_write_struct(&p, &info);
    return false;
  }
  png_set_write_fn(p, &out, pngWriteFn, pngFlushFn);
  int bits = bmp.bits();
  bool grey = bits <= 8 && rampPalette(bmp);
  int colour = bits == 24 ? PNG_COLOR_TYPE_RGB : grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE;
  png_set_IHDR(p, info, bmp.width(), bmp.height(), bits == 24 ? 8 : bits, colour, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color plte[256];
  if (colour == PNG_COLOR_TYPE_PALETTE) {
    for (uint32_t i = 0; i < bmp.paletteEntries(); ++i) {
      const uint8_t* e = bmp.palette() + 4 * i;
      // Bitmap palette entries are four bytes with blue first, while png_color takes red first.
      plte[i] = {e[2], e[1], e[0]};
    }
    png_set_PLTE(p, info, plte, static_cast<int>(bmp.paletteEntries()));
  }
  png_set_pHYs(p, info, ppmFromDpi(bmp.xDpi()), ppmFromDpi(bmp.yDpi()), PNG_RESOLUTION_METER);
  png_write_info(p, info);
  // Bitmap rows at 24 bits are blue first; libpng swaps them while writing.
  if (bits == 24) png_set_bgr(p);
  for (uint32_t k = 0; k < bmp.height(); ++k) png_write_row(p, bmp.line(k));
  png_write_end(p, info);
  png_destroy_write_struct(&p, &info);
  return true;
}

}  // namespace

// `out` is assigned only on success.
Status pngProbe(std::span<const uint8_t> file, Probe& out) {
  PngRead r;
  if (!pngRun(file, nullptr, r)) return Status::Corrupt;
  if (r.status != Status::Ok) return r.status;
  out = r.probe;
  return Status::Ok;
}

Status pngLoad(std::span<const uint8_t> file, RowSink& sink) {
  PngRead r;
  if (!pngRun(file, &sink, r)) return Status::Corrupt;
  return r.status;
}

Status pngEncode(const Bitmap& bmp, std::vector<uint8_t>& out) {
  // pngWriteFn appends, so old contents would end up in front of the signature.
  out.clear();
  return pngCode(bmp, out) ? Status::Ok : Status::WriteFailed;
}

}  // namespace plat::imagekit::detail
