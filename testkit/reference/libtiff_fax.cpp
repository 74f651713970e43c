#include "libtiff_fax.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

namespace reference {
namespace {

// A TIFF file in memory for TIFFClientOpen.
struct MemoryFile {
  std::vector<uint8_t> data;
  toff_t pos = 0;
};

tsize_t readProc(thandle_t h, tdata_t buf, tsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  tsize_t n = std::min<tsize_t>(size, tsize_t(f->data.size()) - tsize_t(std::min<toff_t>(f->pos, f->data.size())));
  if (n > 0) std::memcpy(buf, f->data.data() + f->pos, size_t(n));
  f->pos += toff_t(std::max<tsize_t>(n, 0));
  return std::max<tsize_t>(n, 0);
}
tsize_t writeProc(thandle_t h, tdata_t buf, tsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  if (f->pos + toff_t(size) > f->data.size()) f->data.resize(size_t(f->pos) + size_t(size));
  std::memcpy(f->data.data() + f->pos, buf, size_t(size));
  f->pos += toff_t(size);
  return size;
}
toff_t seekProc(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  if (whence == SEEK_SET) f->pos = off;
  if (whence == SEEK_CUR) f->pos += off;
  if (whence == SEEK_END) f->pos = f->data.size() + off;
  return f->pos;
}
int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t h) { return static_cast<MemoryFile*>(h)->data.size(); }
int mapProc(thandle_t, tdata_t*, toff_t*) { return 0; }
void unmapProc(thandle_t, tdata_t, toff_t) {}

TIFF* openMemory(MemoryFile& f, const char* mode) {
  f.pos = 0;
  return TIFFClientOpen("memory", mode, &f, readProc, writeProc, seekProc, closeProc, sizeProc, mapProc, unmapProc);
}

// Messages of libtiff's decoder (bad code words, premature EOLs, short
// data) count against the stream.
int g_complaints = 0;
void quiet(const char*, const char*, va_list) { ++g_complaints; }

void setFields(TIFF* t, int width, int height, const FaxStream& s, int rowsPerStrip) {
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(height));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_FILLORDER, s.lsbFirst ? FILLORDER_LSB2MSB : FILLORDER_MSB2LSB);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip));
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 204.0f);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 196.0f);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  switch (s.coding) {
    case FaxCoding::kMH:
    case FaxCoding::kMR:
      TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
      TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, uint32_t((s.coding == FaxCoding::kMR ? GROUP3OPT_2DENCODING : 0) |
                                                      (s.alignedEols ? GROUP3OPT_FILLBITS : 0)));
      break;
    case FaxCoding::kMMR:
      TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
      break;
    case FaxCoding::kMHNoEol:
      TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTRLE);
      break;
  }
}

struct QuietErrors {
  TIFFErrorHandler error = TIFFSetErrorHandler(quiet);
  TIFFErrorHandler warning = TIFFSetWarningHandler(quiet);
  QuietErrors() { g_complaints = 0; }
  ~QuietErrors() {
    TIFFSetErrorHandler(error);
    TIFFSetWarningHandler(warning);
  }
};

}  // namespace

std::vector<Strip> libtiffEncodeStrips(const testkit::Page& page, const FaxStream& s, int rowsPerStrip) {
  QuietErrors quietly;
  MemoryFile f;
  TIFF* t = openMemory(f, "w");
  if (!t) return {};
  setFields(t, page.width, page.height, s, rowsPerStrip);
  bool ok = true;
  for (int y = 0, strip = 0; y < page.height && ok; y += rowsPerStrip, ++strip) {
    const int rows = std::min(rowsPerStrip, page.height - y);
    ok = TIFFWriteEncodedStrip(t, uint32_t(strip), const_cast<uint8_t*>(page.row(y)), tmsize_t(page.stride * size_t(rows))) >= 0;
  }
  TIFFClose(t);
  if (!ok || !(t = openMemory(f, "r"))) return {};
  std::vector<Strip> strips(TIFFNumberOfStrips(t));
  for (uint32_t i = 0; i < strips.size() && ok; ++i) {
    strips[i].resize(size_t(TIFFGetStrileByteCount(t, i)));
    ok = TIFFReadRawStrip(t, i, strips[i].data(), tmsize_t(strips[i].size())) == tmsize_t(strips[i].size());
  }
  TIFFClose(t);
  return ok ? strips : std::vector<Strip>{};
}

bool libtiffDecodeStrips(const std::vector<Strip>& strips, int width, int height, const FaxStream& s,
                         int rowsPerStrip, testkit::Page& out) {
  QuietErrors quietly;
  MemoryFile f;
  TIFF* t = openMemory(f, "w");
  if (!t) return false;
  setFields(t, width, height, s, rowsPerStrip);
  for (uint32_t i = 0; i < strips.size(); ++i)
    TIFFWriteRawStrip(t, i, const_cast<uint8_t*>(strips[i].data()), tmsize_t(strips[i].size()));
  TIFFClose(t);
  if (!(t = openMemory(f, "r"))) return false;
  out = testkit::blankPage(width, height);
  bool ok = true;
  for (int y = 0, strip = 0; y < height && ok; y += rowsPerStrip, ++strip) {
    const tmsize_t bytes = tmsize_t(out.stride * size_t(std::min(rowsPerStrip, height - y)));
    ok = TIFFReadEncodedStrip(t, uint32_t(strip), out.row(y), bytes) == bytes;
  }
  TIFFClose(t);
  return ok && g_complaints == 0;
}

Strip libtiffEncode(const testkit::Page& page, const FaxStream& s) {
  auto strips = libtiffEncodeStrips(page, s, page.height);
  return strips.size() == 1 ? strips[0] : Strip{};
}

bool libtiffDecode(const Strip& strip, int width, int height, const FaxStream& s, testkit::Page& out) {
  return libtiffDecodeStrips({strip}, width, height, s, height, out);
}

}  // namespace reference
