/*
 * Codes and decodes fax strips by having libtiff write and read a TIFF that lives in a MemoryTiff,
 * reached through the client callbacks below. The encoder rewrites one such buffer on each run and
 * reads strips back from it; the decoder fills its buffer once and keeps it open for reading. The
 * free functions wrap these two classes for a single use. The complaint counter and libtiff's
 * handlers are global to the process, so calls must not overlap in several threads.
 */
#include "libtiff_fax.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

namespace reference {

// A TIFF file in memory for TIFFClientOpen: `size` bytes of `data` hold the
// file; the buffer only grows, so that later files of the same size take
// no allocation.
struct MemoryTiff {
  std::vector<uint8_t> data;
  toff_t size = 0;
  toff_t pos = 0;
};

namespace {

using MemoryFile = MemoryTiff;

tsize_t readProc(thandle_t h, tdata_t buf, tsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  // Clamps the position to the file's end first: of 100 bytes, a read of 20 at position 90 gives
  // 10, and one at position 120 gives 0.
  tsize_t n = std::min<tsize_t>(size, tsize_t(f->size) - tsize_t(std::min<toff_t>(f->pos, f->size)));
  if (n > 0) std::memcpy(buf, f->data.data() + f->pos, size_t(n));
  f->pos += toff_t(std::max<tsize_t>(n, 0));
  return std::max<tsize_t>(n, 0);
}
tsize_t writeProc(thandle_t h, tdata_t buf, tsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  const toff_t end = f->pos + toff_t(size);
  // At least doubles, so many small writes cause few reallocations: a 1000-byte buffer that needs
  // 1001 bytes grows to 2000.
  if (end > f->data.size()) f->data.resize(std::max<size_t>(size_t(end), 2 * f->data.size()));
  std::memcpy(f->data.data() + f->pos, buf, size_t(size));
  f->pos = end;
  f->size = std::max(f->size, end);
  return size;
}
toff_t seekProc(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  if (whence == SEEK_SET) f->pos = off;
  if (whence == SEEK_CUR) f->pos += off;
  if (whence == SEEK_END) f->pos = f->size + off;
  return f->pos;
}
int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t h) { return static_cast<MemoryFile*>(h)->size; }
// 0 tells libtiff that the file cannot be mapped, so it reads through readProc.
int mapProc(thandle_t, tdata_t*, toff_t*) { return 0; }
void unmapProc(thandle_t, tdata_t, toff_t) {}

TIFF* openMemory(MemoryFile& f, const char* mode) {
  f.pos = 0;
  // Only the logical size is reset. Bytes of an earlier, longer file stay in the buffer, but
  // readProc stops at `size`.
  if (mode[0] == 'w') f.size = 0;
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
    // This scheme has no EOL codes and starts each row on a byte boundary, so `alignedEols` plays
    // no part here.
    case FaxCoding::kMHNoEol:
      TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTRLE);
      break;
  }
}

// The member initialisers install the counting handler and keep the previous ones, which the
// destructor puts back. Each new object starts the count at zero, so the count covers one scope
// only.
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

LibtiffFaxEncoder::LibtiffFaxEncoder(const FaxStream& stream, int rowsPerStrip)
    : stream_(stream), rowsPerStrip_(rowsPerStrip), file_(new MemoryTiff) {}

LibtiffFaxEncoder::~LibtiffFaxEncoder() { delete file_; }

size_t LibtiffFaxEncoder::encode(const testkit::Page& page) {
  QuietErrors quietly;
  TIFF* t = openMemory(*file_, "w");
  if (!t) return 0;
  setFields(t, page.width, page.height, stream_, rowsPerStrip_);
  size_t coded = 0;
  bool ok = true;
  // The last strip may be shorter: 2287 rows in strips of 128 make 17 full strips and one of 111
  // rows.
  for (int y = 0, strip = 0; y < page.height && ok; y += rowsPerStrip_, ++strip) {
    const int rows = std::min(rowsPerStrip_, page.height - y);
    // The rows go over as one block, so the page's stride must equal libtiff's row size, (width +
    // 7) / 8 bytes.
    ok = TIFFWriteEncodedStrip(t, uint32_t(strip), const_cast<uint8_t*>(page.row(y)), tmsize_t(page.stride * size_t(rows))) >= 0;
    if (ok) coded += size_t(TIFFGetStrileByteCount(t, uint32_t(strip)));
  }
  // Closing writes the directory, without which strips() could not open the buffer.
  TIFFClose(t);
  // A page of height 0 also gives 0, as no strip is coded.
  return ok ? coded : 0;
}

std::vector<Strip> LibtiffFaxEncoder::strips() const {
  QuietErrors quietly;
  TIFF* t = openMemory(*file_, "r");
  // Before any encode the buffer is empty and does not open as a TIFF, which gives an empty list.
  if (!t) return {};
  std::vector<Strip> strips(TIFFNumberOfStrips(t));
  bool ok = true;
  for (uint32_t i = 0; i < strips.size() && ok; ++i) {
    strips[i].resize(size_t(TIFFGetStrileByteCount(t, i)));
    // A short read voids the whole result, so a caller gets either every strip or none.
    ok = TIFFReadRawStrip(t, i, strips[i].data(), tmsize_t(strips[i].size())) == tmsize_t(strips[i].size());
  }
  TIFFClose(t);
  return ok ? strips : std::vector<Strip>{};
}

LibtiffFaxDecoder::LibtiffFaxDecoder(const std::vector<Strip>& strips, int width, int height, const FaxStream& s,
                                     int rowsPerStrip)
    : height_(height), rowsPerStrip_(rowsPerStrip), file_(new MemoryTiff), tiff_(nullptr) {
  QuietErrors quietly;
  TIFF* t = openMemory(*file_, "w");
  // Leaves `tiff_` null, which makes each decode() return false.
  if (!t) return;
  setFields(t, width, height, s, rowsPerStrip);
  for (uint32_t i = 0; i < strips.size(); ++i)
    TIFFWriteRawStrip(t, i, const_cast<uint8_t*>(strips[i].data()), tmsize_t(strips[i].size()));
  // The directory must be in the buffer before the file is opened again for reading.
  TIFFClose(t);
  tiff_ = openMemory(*file_, "r");
}

LibtiffFaxDecoder::~LibtiffFaxDecoder() {
  // Closed before the buffer is deleted, because the open TIFF's callbacks point into it.
  if (tiff_) TIFFClose(static_cast<TIFF*>(tiff_));
  delete file_;
}

bool LibtiffFaxDecoder::decode(testkit::Page& out) {
  if (!tiff_) return false;
  // Restarts the complaint count, so a failed run does not spoil the next one on the same decoder.
  QuietErrors quietly;
  TIFF* t = static_cast<TIFF*>(tiff_);
  bool ok = true;
  for (int y = 0, strip = 0; y < height_ && ok; y += rowsPerStrip_, ++strip) {
    const tmsize_t bytes = tmsize_t(out.stride * size_t(std::min(rowsPerStrip_, height_ - y)));
    ok = TIFFReadEncodedStrip(t, uint32_t(strip), out.row(y), bytes) == bytes;
  }
  // libtiff can patch over a damaged row and still deliver all bytes, reporting it only through a
  // handler; hence the count is checked too.
  return ok && g_complaints == 0;
}

std::vector<Strip> libtiffEncodeStrips(const testkit::Page& page, const FaxStream& s, int rowsPerStrip) {
  LibtiffFaxEncoder encoder(s, rowsPerStrip);
  return encoder.encode(page) ? encoder.strips() : std::vector<Strip>{};
}

bool libtiffDecodeStrips(const std::vector<Strip>& strips, int width, int height, const FaxStream& s,
                         int rowsPerStrip, testkit::Page& out) {
  LibtiffFaxDecoder decoder(strips, width, height, s, rowsPerStrip);
  // decode() writes into existing rows, so the page has to have its final size first.
  out = testkit::blankPage(width, height);
  return decoder.decode(out);
}

Strip libtiffEncode(const testkit::Page& page, const FaxStream& s) {
  auto strips = libtiffEncodeStrips(page, s, page.height);
  // With as many rows per strip as the page has, one strip is expected; an empty list from a
  // failure ends here as an empty strip.
  return strips.size() == 1 ? strips[0] : Strip{};
}

bool libtiffDecode(const Strip& strip, int width, int height, const FaxStream& s, testkit::Page& out) {
  return libtiffDecodeStrips({strip}, width, height, s, height, out);
}

}  // namespace reference
