#include "libtiff_decode.h"

#include <testkit/suite_root.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace pack32test {
namespace {

std::string* messages = nullptr;

void collect(const char* module, const char* fmt, va_list ap) {
  if (!messages) return;
  char text[512];
  std::vsnprintf(text, sizeof text, fmt, ap);
  *messages += std::string(module ? module : "") + ": " + text + "\n";
}

}  // namespace

bool decodeWithLibtiff(const std::vector<uint8_t>& code, uint8_t method, int width, int height,
                       testkit::Page& out, std::string& error) {
  testkit::TempFolder folder;
  const std::string path = folder.at("page.tif");
  messages = &error;
  TIFFErrorHandler oldError = TIFFSetErrorHandler(collect);
  TIFFErrorHandler oldWarning = TIFFSetWarningHandler(collect);

  const uint8_t mode = method & 0x7F;
  uint16_t compression = COMPRESSION_CCITTFAX3;
  if (mode == PACK32_MMR_LSB || mode == PACK32_MMR_MSB) compression = COMPRESSION_CCITTFAX4;
  if (mode == PACK32_MH_NOEOL_LSB || mode == PACK32_MH_NOEOL_MSB) compression = COMPRESSION_CCITTRLE;
  const bool twoD = mode == PACK32_MR_LSB || mode == PACK32_MR_MSB;

  bool ok = false;
  if (TIFF* t = TIFFOpen(path.c_str(), "w")) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_FILLORDER, mode % 2 == 0 ? FILLORDER_LSB2MSB : FILLORDER_MSB2LSB);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, twoD ? GROUP3OPT_2DENCODING : 0);
    ok = TIFFWriteRawStrip(t, 0, const_cast<uint8_t*>(code.data()), static_cast<tmsize_t>(code.size())) ==
         static_cast<tmsize_t>(code.size());
    TIFFClose(t);
  }
  if (ok) {
    ok = false;
    if (TIFF* t = TIFFOpen(path.c_str(), "r")) {
      out = testkit::blankPage(width, height, 1, 2);
      std::vector<uint8_t> rows(static_cast<size_t>(TIFFStripSize(t)));
      tmsize_t got = TIFFReadEncodedStrip(t, 0, rows.data(), static_cast<tmsize_t>(rows.size()));
      if (got == static_cast<tmsize_t>(rows.size())) {
        const size_t row = (width + 7) / 8;
        for (int y = 0; y < height; ++y) std::memcpy(out.row(y), rows.data() + y * row, row);
        ok = true;
      }
      TIFFClose(t);
    }
  }
  TIFFSetErrorHandler(oldError);
  TIFFSetWarningHandler(oldWarning);
  messages = nullptr;
  return ok;
}

}  // namespace pack32test
