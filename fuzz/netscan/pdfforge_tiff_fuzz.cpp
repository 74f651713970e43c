// The TIFF reader of the PDF conversion on any bytes.
#include "tiff_to_pdf.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<pdfforge::Page> pages;
  if (pdfforge::ReadTiffPages(std::span(data, size), pages)) {
    for (const pdfforge::Page& p : pages) {
      uint64_t rows = 0;
      for (const pdfforge::Strip& s : p.strips) rows += s.rows;
      if (rows != p.height) __builtin_trap();
    }
  }
  return 0;
}
