// JPEG files over libjpeg-turbo: grey, YCbCr (decoded straight into the
// bitmap's rows), CMYK and YCCK read; grey and colour written in the three
// subsampling classes.
#include "kit_internal.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
// jerror.h after jpeglib.h
#include <jerror.h>

namespace plat::imagekit::detail {

namespace {

struct JpegFailure {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  bool truncated;
};

void jpegFail(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegFailure*>(c->err)->jump, 1); }
// Warnings are not shown; a scan whose data ends early (at the file's end,
// or at a marker where coded data should be) is remembered.
void jpegQuiet(j_common_ptr c, int level);

// The error manager of one coding: errors jump back, warnings stay quiet.
jpeg_error_mgr* jpegErrors(JpegFailure& err) {
  err.truncated = false;
  jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegFail;
  err.mgr.emit_message = jpegQuiet;
  return &err.mgr;
}

void jpegQuiet(j_common_ptr c, int level) {
  auto* e = reinterpret_cast<JpegFailure*>(c->err);
  if (level < 0 && (e->mgr.msg_code == JWRN_JPEG_EOF || e->mgr.msg_code == JWRN_HIT_MARKER)) e->truncated = true;
}

Coding classOf(const jpeg_decompress_struct& d) {
  if (d.num_components < 3) return Coding::Jpeg444;
  int h = d.comp_info[0].h_samp_factor, v = d.comp_info[0].v_samp_factor;
  int ch = d.comp_info[1].h_samp_factor, cv = d.comp_info[1].v_samp_factor;
  if (ch == 0 || cv == 0) return Coding::Jpeg444;
  h /= ch;
  v /= cv;
  if (h <= 1 && v <= 1) return Coding::Jpeg444;
  if (v <= 1 && h == 2) return Coding::Jpeg422;
  return Coding::Jpeg411;
}

void densityOf(const jpeg_decompress_struct& d, uint32_t& x, uint32_t& y) {
  x = y = 72;
  if (d.X_density == 0 || d.Y_density == 0) return;
  if (d.density_unit == 1) {
    x = d.X_density, y = d.Y_density;
  } else if (d.density_unit == 2) {
    x = static_cast<uint32_t>(d.X_density * 2.54 + 0.5), y = static_cast<uint32_t>(d.Y_density * 2.54 + 0.5);
  }
}

struct JpegRead {
  std::vector<uint8_t> row;
  Status status = Status::Ok;
};

// The header into `probe`, then with a sink the page.  False on a damaged
// file.  Only plain data on the frame: the jump leaves nothing behind.
bool jpegDecode(std::span<const uint8_t> f, RowSink* sink, JpegRead& r, Probe& probe) {
  jpeg_decompress_struct d;
  JpegFailure err;
  d.err = jpegErrors(err);
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, f.data(), static_cast<unsigned long>(f.size()));
  jpeg_read_header(&d, TRUE);
  probe.kind = Kind::Jpeg;
  probe.pages = 1;
  probe.page.width = d.image_width;
  probe.page.height = d.image_height;
  probe.page.grey = d.num_components == 1;
  probe.page.bits = probe.page.grey ? 8 : 24;
  probe.page.coding = classOf(d);
  densityOf(d, probe.page.xDpi, probe.page.yDpi);
  if (!sink) {
    jpeg_destroy_decompress(&d);
    return true;
  }
  // A Huffman-coded scan gives each block of the first component one bit
  // at least: a file with fewer bits left after the scan's header cannot
  // hold the page it claims, and is found damaged before the page's memory
  // is taken.
  const uint64_t blocks = uint64_t{d.comp_info[0].width_in_blocks} * d.comp_info[0].height_in_blocks;
  if (!d.arith_code && uint64_t{d.src->bytes_in_buffer} * 8 < blocks) {
    jpeg_destroy_decompress(&d);
    r.status = Status::Corrupt;
    return true;
  }
  bool cmyk = d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK;
  bool grey = d.num_components == 1;
  RowFormat format = grey ? RowFormat::Grey : RowFormat::Bgr;
  d.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
  r.status = sink->begin(d.image_width, d.image_height, format, {}, probe.page.xDpi, probe.page.yDpi);
  if (r.status != Status::Ok) {
    jpeg_destroy_decompress(&d);
    return true;
  }
  jpeg_start_decompress(&d);
  r.row.resize(static_cast<size_t>(d.output_width) * d.output_components);
  while (d.output_scanline < d.output_height) {
    uint32_t y = d.output_scanline;
    // A CMYK line has four samples a pixel: it goes through the row and is
    // converted, never straight into the bitmap's three.
    uint8_t* direct = cmyk ? nullptr : sink->direct(y);
    JSAMPROW rows[1] = {direct ? direct : r.row.data()};
    if (jpeg_read_scanlines(&d, rows, 1) != 1 || err.truncated) break;
    if (direct) continue;
    if (cmyk) {
      // Adobe's inverted CMYK: each channel times K.
      for (uint32_t x = 0; x < d.output_width; ++x) {
        uint8_t* p = &r.row[4 * x];
        uint8_t k = p[3];
        uint8_t c = static_cast<uint8_t>(p[0] * k / 255), m = static_cast<uint8_t>(p[1] * k / 255),
                yv = static_cast<uint8_t>(p[2] * k / 255);
        r.row[3 * x] = yv, r.row[3 * x + 1] = m, r.row[3 * x + 2] = c;
      }
    }
    sink->put(y, r.row.data());
  }
  // The lines after the scan's data ran out would be made-up grey: the page
  // is damaged, and the decode stops at the line where that was found.
  if (err.truncated || d.output_scanline < d.output_height) {
    jpeg_abort_decompress(&d);
    jpeg_destroy_decompress(&d);
    r.status = Status::Corrupt;
    return true;
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  if (err.truncated) r.status = Status::Corrupt;
  return true;
}

struct JpegWrite {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> row;
};

bool jpegCode(const Bitmap& bmp, Coding coding, uint32_t quality, JpegWrite& w) {
  jpeg_compress_struct c;
  JpegFailure err;
  c.err = jpegErrors(err);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    return false;
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &w.buffer, &w.size);
  bool grey = bmp.bits() == 8;
  c.image_width = bmp.width();
  c.image_height = bmp.height();
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, jpegQuality(quality), TRUE);
  if (!grey) {
    int h = coding == Coding::Jpeg444 || coding == Coding::TiffJpeg444 ? 1 : 2;
    int v = coding == Coding::Jpeg411 || coding == Coding::TiffJpeg411 ? 2 : 1;
    c.comp_info[0].h_samp_factor = h;
    c.comp_info[0].v_samp_factor = v;
    for (int i = 1; i < 3; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  }
  c.write_JFIF_header = TRUE;
  c.density_unit = 1;
  c.X_density = static_cast<UINT16>(bmp.xDpi() > 65535 ? 65535 : bmp.xDpi());
  c.Y_density = static_cast<UINT16>(bmp.yDpi() > 65535 ? 65535 : bmp.yDpi());
  jpeg_start_compress(&c, TRUE);
  // A grey page's palette maps its indices to levels.
  uint8_t levels[256];
  bool identity = true;
  if (grey) {
    for (int i = 0; i < 256; ++i) {
      levels[i] = bmp.palette()[4 * i + 1];
      identity = identity && levels[i] == i;
    }
    w.row.resize(bmp.width());
  }
  while (c.next_scanline < c.image_height) {
    const uint8_t* src = bmp.line(c.next_scanline);
    JSAMPROW rows[1] = {const_cast<uint8_t*>(src)};
    if (grey && !identity) {
      for (uint32_t x = 0; x < bmp.width(); ++x) w.row[x] = levels[src[x]];
      rows[0] = w.row.data();
    }
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return true;
}

}  // namespace

Status jpegProbe(std::span<const uint8_t> file, Probe& out) {
  JpegRead r;
  return jpegDecode(file, nullptr, r, out) ? Status::Ok : Status::Corrupt;
}

Status jpegLoad(std::span<const uint8_t> file, RowSink& sink) {
  JpegRead r;
  Probe probe;
  if (!jpegDecode(file, &sink, r, probe)) return Status::Corrupt;
  return r.status;
}

Status jpegEncode(const Bitmap& bmp, Coding coding, uint32_t quality, std::vector<uint8_t>& out) {
  if (bmp.bits() != 8 && bmp.bits() != 24) return Status::InvalidArgument;
  JpegWrite w;
  bool ok = jpegCode(bmp, coding, quality, w);
  if (ok) out.assign(w.buffer, w.buffer + w.size);
  std::free(w.buffer);
  return ok ? Status::Ok : Status::WriteFailed;
}

}  // namespace plat::imagekit::detail
