/*
 * Writes and reads TIFF files on disk with libtiff, both as decoded pixels and as raw coded
 * strips. Pages go in and out one directory at a time, and codeWithLibtiff chains the writer and
 * the raw reader over a scratch file. LibtiffMessages swaps libtiff's process-wide handlers for
 * ones that fill shared lists; readPagesWithLibtiff uses it to decide whether a read succeeded.
 * Just one such object may live at a time, since a second would clear the lists and overwrite the
 * saved handlers.
 */
#include "libtiff_files.h"

#include <testkit/suite_root.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace reference {
namespace {

std::vector<std::string> g_messages, g_errors;
TIFFErrorHandler g_oldWarning, g_oldError;

std::string formatted(const char* module, const char* fmt, va_list ap) {
  // Longer messages are cut to 1023 characters.
  char text[1024];
  std::vsnprintf(text, sizeof text, fmt, ap);
  return std::string(module ? module : "") + ": " + text;
}
void collectWarning(const char* module, const char* fmt, va_list ap) {
  g_messages.push_back(formatted(module, fmt, ap));
}
void collectError(const char* module, const char* fmt, va_list ap) {
  g_messages.push_back(formatted(module, fmt, ap));
  // An error goes into both lists, so list() keeps warnings and errors in the order they came.
  g_errors.push_back(g_messages.back());
}

}  // namespace

LibtiffMessages::LibtiffMessages() {
  // The lists are emptied here and not in the destructor, so the texts stay until the next object
  // is made.
  g_messages.clear();
  g_errors.clear();
  g_oldWarning = TIFFSetWarningHandler(collectWarning);
  g_oldError = TIFFSetErrorHandler(collectError);
}

LibtiffMessages::~LibtiffMessages() {
  TIFFSetWarningHandler(g_oldWarning);
  TIFFSetErrorHandler(g_oldError);
}

const std::vector<std::string>& LibtiffMessages::list() const { return g_messages; }
const std::vector<std::string>& LibtiffMessages::errors() const { return g_errors; }

std::string LibtiffMessages::joined() const {
  std::string s;
  for (const auto& m : g_messages) s += m + "\n";
  return s;
}

bool writeWithLibtiff(const std::string& path, const std::vector<testkit::Page>& pages, const LibtiffSpec& spec) {
  // The mode letter sets the byte order of the file's numbers; the bit order within coded bytes
  // comes from `fillOrder`.
  TIFF* t = TIFFOpen(path.c_str(), spec.bigEndian ? "wb" : "wl");
  if (!t) return false;
  bool ok = true;
  for (size_t i = 0; i < pages.size() && ok; ++i) {
    const testkit::Page& p = pages[i];
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(p.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(p.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, spec.compression);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, spec.photometric);
    TIFFSetField(t, TIFFTAG_FILLORDER, spec.fillOrder);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, spec.rowsPerStrip ? spec.rowsPerStrip : uint32_t(p.height));
    if (spec.resolutionTags) {
      TIFFSetField(t, TIFFTAG_XRESOLUTION, spec.xResolution);
      TIFFSetField(t, TIFFTAG_YRESOLUTION, spec.yResolution);
      TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    // Page numbers count from 0 beside the total: three pages get 0 of 3, 1 of 3 and 2 of 3.
    if (spec.pageNumbers) TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(i), uint16_t(pages.size()));
    // libtiff knows each of these option tags only while the matching codec is active, so the
    // compression has to be set before them.
    if (spec.compression == COMPRESSION_CCITTFAX3) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, spec.options);
    if (spec.compression == COMPRESSION_CCITTFAX4) TIFFSetField(t, TIFFTAG_GROUP4OPTIONS, spec.options);
    if (spec.texts) {
      TIFFSetField(t, TIFFTAG_DOCUMENTNAME, "A fax document");
      TIFFSetField(t, TIFFTAG_IMAGEDESCRIPTION, "TIFF-FX image");
      TIFFSetField(t, TIFFTAG_SOFTWARE, "an independent writer");
      TIFFSetField(t, TIFFTAG_DATETIME, "2024:05:06 07:08:09");
    }
    std::vector<uint8_t> line(p.rowBytes());
    for (int y = 0; y < p.height && ok; ++y) {
      const uint8_t* row = p.row(y);
      // Pages hold 1 for black, while this photometric wants 0 for black, so a row byte 0xF0 is
      // written as 0x0F. The copy in `line` keeps the caller's page unchanged.
      if (spec.photometric == PHOTOMETRIC_MINISBLACK) {
        for (size_t i = 0; i < line.size(); ++i) line[i] = uint8_t(~row[i]);
        row = line.data();
      }
      ok = TIFFWriteScanline(t, const_cast<uint8_t*>(row), uint32_t(y), 0) == 1;
    }
    // Ends this page's directory; the tags set in the next round belong to a new one.
    ok = ok && TIFFWriteDirectory(t);
  }
  TIFFClose(t);
  return ok;
}

std::vector<std::vector<std::string>> stripsByLibtiff(const std::string& path) {
  std::vector<std::vector<std::string>> pages;
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (!t) return pages;
  // TIFFOpen has already loaded the first directory, so the body runs before TIFFReadDirectory
  // moves on.
  do {
    std::vector<std::string> strips;
    for (uint32_t s = 0; s < TIFFNumberOfStrips(t); ++s) {
      std::string bytes(TIFFGetStrileByteCount(t, s), '\0');
      // Raw reading skips the codec: the bytes come as they are stored, still coded.
      TIFFReadRawStrip(t, s, bytes.data(), tmsize_t(bytes.size()));
      strips.push_back(bytes);
    }
    pages.push_back(strips);
  } while (TIFFReadDirectory(t));
  TIFFClose(t);
  return pages;
}

std::string codeWithLibtiff(const testkit::Page& page, const LibtiffSpec& spec, const std::string& scratchPath) {
  LibtiffSpec one = spec;
  // Overrides the caller's strip height, so that the page's code comes back as one piece.
  one.rowsPerStrip = 0;
  if (!writeWithLibtiff(scratchPath, {page}, one)) return {};
  auto pages = stripsByLibtiff(scratchPath);
  std::remove(scratchPath.c_str());
  return pages.size() == 1 && pages[0].size() == 1 ? pages[0][0] : std::string();
}

bool decodeWithLibtiff(const std::string& path, int index, testkit::Page& out) {
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (!t) return false;
  uint32_t w = 0, h = 0;
  // Directories count from 0. The size is asked for after the switch, as tags are read from the
  // current directory.
  bool ok = TIFFSetDirectory(t, tdir_t(index)) && TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w) &&
            TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  if (ok) {
    out = testkit::blankPage(int(w), int(h));
    for (uint32_t y = 0; y < h && ok; ++y) ok = TIFFReadScanline(t, out.row(int(y)), y, 0) == 1;
  }
  TIFFClose(t);
  return ok;
}

bool readPagesWithLibtiff(const std::string& path, std::vector<LibtiffPage>& pages, std::string* errors) {
  // Must exist before TIFFOpen, so that errors in opening the file are collected too.
  LibtiffMessages messages;
  pages.clear();
  bool ok = true;
  TIFF* t = TIFFOpen(path.c_str(), "r");
  // Skips the loop but still reaches the code that hands over the error texts.
  if (!t) ok = false;
  while (ok) {
    LibtiffPage p;
    // TIFFGetField leaves its target alone when a tag is missing, so LibtiffPage's zero defaults
    // then remain.
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &p.length);
    TIFFGetField(t, TIFFTAG_XRESOLUTION, &p.xResolution);
    TIFFGetField(t, TIFFTAG_YRESOLUTION, &p.yResolution);
    TIFFGetField(t, TIFFTAG_COMPRESSION, &p.compression);
    TIFFGetField(t, TIFFTAG_FILLORDER, &p.fillOrder);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &p.photometric);
    uint16_t total = 0;
    p.hasPageNumber = TIFFGetField(t, TIFFTAG_PAGENUMBER, &p.pageNumber, &total) == 1;
    p.page = testkit::blankPage(int(p.width), int(p.length));
    for (uint32_t y = 0; ok && y < p.length; ++y) ok = TIFFReadScanline(t, p.page.row(int(y)), y, 0) >= 0;
    if (p.photometric == PHOTOMETRIC_MINISBLACK) {
      // Brings BlackIsZero pages to 1 for black; the unused bits at the end of a row flip as well.
      for (uint8_t& b : p.page.bits) b = uint8_t(~b);
    }
    // A page whose rows failed is kept too, blank from the failing row on, so `pages` may be
    // partly filled when the result is false.
    pages.push_back(std::move(p));
    // 0 means either the last page or an unreadable directory; the collected errors below tell the
    // two apart.
    if (!TIFFReadDirectory(t)) break;
  }
  if (t) TIFFClose(t);
  // Errors fail the read; warnings are libtiff's business.
  std::string found;
  for (const std::string& m : messages.errors()) found += m + "\n";
  if (!found.empty()) ok = false;
  if (errors) *errors = found;
  return ok;
}

int pagesByLibtiff(const std::string& path) {
  TIFF* t = TIFFOpen(path.c_str(), "r");
  // -1 sets a file that does not open apart from any real count.
  if (!t) return -1;
  int n = TIFFNumberOfDirectories(t);
  TIFFClose(t);
  return n;
}

}  // namespace reference
