#pragma once
// Printed PDF documents as the tests read them back through poppler's tools:
// the page count and page size from pdfinfo, the pixels of each page from
// pdftoppm in 8-bit grey at a chosen resolution.
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct PrintedPage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> grey;  // rows top-down, 0 black .. 255 white
  uint8_t at(int x, int y) const { return grey[size_t(y) * width + x]; }
  // Dark: below 200, since poppler softens one-pixel lines of black-and-white
  // images by up to half a pixel.
  bool dark(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && at(x, y) < 200; }
  // The bounding box of the pixels darker than mid grey (right and bottom
  // exclusive);
  // all zero when the page is blank.
  struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
  };
  Box darkBox() const;
  // The dark runs along the line across the middle of the dark box (0 on
  // a blank page): the bars a test page of vertical bars shows.
  int darkRunsAcrossMiddle() const;
};

// Document n (from 1) of PDF documents sent one after another, as a raw
// queue receives its jobs (each up to its "%%EOF").
std::string nthPdf(const std::string& bytes, int n);

// Pages of the PDF (-1 when pdfinfo cannot read it).
int pdfPageCount(const std::string& path);
// The size of page 1 in points ("612 x 792"), as pdfinfo says it.
std::string pdfPageSize(const std::string& path);
// Every page rendered at `dpi`; empty when pdftoppm fails.
std::vector<PrintedPage> renderPdf(const std::string& path, int dpi);

}  // namespace testkit
