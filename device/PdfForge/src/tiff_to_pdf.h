#pragma once
// TIFF pages into a PDF document: fax-coded strips (T.4 and T.6) go into
// the PDF as they are, uncompressed bilevel, grey and colour strips as
// samples.  Each strip becomes one image placed at its rows, so that a
// strip's coding is never joined to another's.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pdfforge {

// Results of the conversion.
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kNotTiff = -1;        // no readable TIFF
inline constexpr int32_t kUnsupported = -2;    // a page in a coding the PDF cannot take as it is
inline constexpr int32_t kWriteFailed = -3;    // the PDF could not be written
inline constexpr int32_t kBadArgument = -4;
inline constexpr int32_t kTooLarge = -5;

struct Strip {
  std::vector<uint8_t> data;
  uint32_t rows = 0;
};

struct Page {
  uint32_t width = 0, height = 0;
  uint16_t compression = 1, photometric = 0, fillOrder = 1, bits = 1, samples = 1;
  uint32_t t4Options = 0;
  double xdpi = 204, ydpi = 196;
  std::vector<Strip> strips;
};

// The pages of a TIFF file held in memory; false when it is no TIFF or a
// page cannot be read (every offset and count is checked against the file).
bool ReadTiffPages(std::span<const uint8_t> file, std::vector<Page>& pages);

int32_t ConvertTiffToPdf(const std::string& tiff, const std::string& pdf, int32_t* pageCount);

}  // namespace pdfforge
