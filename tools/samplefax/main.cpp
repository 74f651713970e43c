// SampleFax: writes the sample fax document, a three-page letter on A4 fine
// pages coded MH, MR and MMR (one page each) in one TIFF file, and prints its
// path and one line per page as read back from the file.
//   SampleFax [file]     (default: C:\Norvalent\Samples\SampleFax.tif in the suite root)
#include <plat/tiff.h>
#include <plat/path.h>
#include <plat/program_options.h>

#include <cstdio>
#include <string>

#include "fax_libraries.h"
#include "page_coder.h"
#include "sample_pages.h"

namespace {

namespace tiff = plat::tiff;

constexpr char kDefaultFile[] = "C:\\Norvalent\\Samples\\SampleFax.tif";
// Entry i codes page i + 1, and the number of entries is also the page count expected when the
// file is closed. An entry beyond the pages samplePage() knows gets an empty page and fails the
// run.
constexpr FaxCoding kCodings[] = {FaxCoding::MH, FaxCoding::MR, FaxCoding::MMR};

int fail(const std::string& message) {
  std::fprintf(stderr, "SampleFax: %s\n", message.c_str());
  return 1;
}

// Sets the tags of a fax page: its size, 204 x 196 dpi, white is zero, the
// codec's bit order, and the coding with its options.
void setPageTags(const FaxLibraries& libs, TIFHANDLE* h, const FaxPage& page, FaxCoding coding) {
  uint32_t width = uint32_t(page.width), length = uint32_t(page.height);
  // Resolutions are rationals, numerator then denominator. The fields are passed by address, so
  // each variable has to have the width of its tag's type.
  uint32_t xres[2] = {204, 1}, yres[2] = {196, 1};
  uint16_t bits = 1, photometric = 0, fillOrder = 2;
  uint16_t compression = coding == FaxCoding::MMR ? tiff::kT6 : tiff::kT4;
  // In the T4 options bit 0 means two-dimensional coding and bit 2 byte-aligned EOL codes: 4 for
  // MH, 4 + 1 = 5 for MR. This has to agree with the coding method codePage() chooses, since a
  // reader decodes by the tag.
  uint32_t options = coding == FaxCoding::MH ? 4 : coding == FaxCoding::MR ? 5 : 0;
  libs.setField(h, tiff::kImageWidth, &width);
  libs.setField(h, tiff::kImageLength, &length);
  libs.setField(h, tiff::kBitsPerSample, &bits);
  libs.setField(h, tiff::kCompression, &compression);
  libs.setField(h, compression == tiff::kT6 ? tiff::kT6Options : tiff::kT4Options, &options);
  libs.setField(h, tiff::kPhotometric, &photometric);
  libs.setField(h, tiff::kFillOrder, &fillOrder);
  libs.setField(h, tiff::kXResolution, xres);
  libs.setField(h, tiff::kYResolution, yres);
  libs.setField(h, tiff::kImageDescription, "TIFF-FX image");
}

// The library gets `file` as the user gave it, while `native` is for the messages and for removing
// the file. Either all pages are written or the file is removed again.
int writeDocument(const FaxLibraries& libs, const std::string& file, const std::string& native) {
  uint16_t rc = 0;
  TIFHANDLE* h = libs.open(file.c_str(), TIF_MODE_WRITE, TIF_KIND_FX, TIF_LITTLE_ENDIAN, &rc);
  if (!h) return fail("cannot create " + native + " (code " + std::to_string(rc) + ")");
  for (size_t i = 0; i < std::size(kCodings); ++i) {
    const FaxPage page = samplePage(int(i + 1));
    std::string coded;
    std::string problem;
    if (page.bits.empty()) {
      problem = std::string("page ") + std::to_string(i + 1) + " could not be drawn";
    } else if (!codePage(libs, page, kCodings[i], coded)) {
      problem = std::string("the codec could not code page ") + std::to_string(i + 1);
    } else {
      // The tags describe the page whose data follows, so they are set before the raw write.
      setPageTags(libs, h, page, kCodings[i]);
      rc = libs.writeRaw(h, coded.data(), uint32_t(coded.size()));
      if (rc != TIF_OK) problem = "writing page " + std::to_string(i + 1) + " failed (code " + std::to_string(rc) + ")";
    }
    if (!problem.empty()) {
      // The handle is closed before the file is removed, so the library no longer has it open.
      libs.close(h, nullptr, nullptr);
      std::remove(native.c_str());
      return fail(problem);
    }
  }
  uint32_t size = 0;
  uint16_t pages = 0;
  rc = libs.close(h, &size, &pages);
  if (rc != TIF_OK || pages != std::size(kCodings)) {
    std::remove(native.c_str());
    return fail("finishing " + native + " failed (code " + std::to_string(rc) + ")");
  }
  return 0;
}

const char* codingOf(const TIFPAGEATTR& a) {
  if (a.compression == tiff::kT6) return "MMR";
  // Reads back bit 0 of the options written by setPageTags(): 5 & 1 gives MR, 4 & 1 gives MH.
  if (a.compression == tiff::kT4) return (a.codingOptions & 1) ? "MR" : "MH";
  return "other";
}

int printSummary(const FaxLibraries& libs, const std::string& file, const std::string& native) {
  uint16_t rc = 0;
  TIFHANDLE* h = libs.open(file.c_str(), TIF_MODE_READ, 0, 0, &rc);
  if (!h) return fail("cannot read back " + native + " (code " + std::to_string(rc) + ")");
  std::printf("Sample fax document: %s\n", native.c_str());
  uint16_t pages = 0;
  rc = libs.totalPages(h, &pages);
  // A failed page count leaves rc set, so the loop is not entered and the error is reported at the
  // end.
  for (uint16_t p = 0; rc == TIF_OK && p < pages; ++p) {
    TIFPAGEATTR a;
    uint32_t bytes = 0;
    // The attributes are asked for by page number, but getField names no page, so the seek has to
    // come first. One 32-bit count is enough because each page was written with a single raw
    // write.
    if ((rc = libs.pageAttr(h, p, &a)) != TIF_OK || (rc = libs.pageSeek(h, p)) != TIF_OK ||
        (rc = libs.getField(h, tiff::kStripByteCounts, &bytes)) != TIF_OK) {
      // Leaves the loop with rc still holding the error, so the handle is closed in one place
      // before the failure is reported.
      break;
    }
    std::printf("Page %u: %u x %u pixels, %u x %u dpi, %s, %u bytes\n", unsigned(p + 1), unsigned(a.width),
                unsigned(a.length), unsigned(a.xResolution), unsigned(a.yResolution), codingOf(a), unsigned(bytes));
  }
  libs.close(h, nullptr, nullptr);
  return rc == TIF_OK ? 0 : fail("reading back " + native + " failed (code " + std::to_string(rc) + ")");
}

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "SampleFax",
                         .arguments = "[file]",
                         .about = "Writes the sample fax document, three A4 fine pages coded MH, MR and MMR.",
                         .needsSuiteRoot = true});
  std::string file = argc > 1 ? argv[1] : kDefaultFile;
  std::string native = plat::path::isWindowsPath(file) ? plat::path::fromWindows(file) : file;
  std::string folder = plat::path::folderOf(native);
  // A bare file name has no folder part, and then there is nothing to create.
  if (!folder.empty() && !plat::path::ensureFolder(folder)) return fail("cannot create the folder " + folder);
  FaxLibraries libs;
  std::string error;
  if (!libs.bind(error)) return fail(error);
  int rc = writeDocument(libs, file, native);
  // The file is read back only after a complete write; otherwise the write's exit code stands.
  return rc != 0 ? rc : printSummary(libs, file, native);
}
