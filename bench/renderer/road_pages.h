#pragma once
// The pages of the print road's device stream (the job at the port: a page
// start 'p', its size 'g', its MMR image in 'h' records) decoded and laid
// over Ghostscript's pages of the same document (its G4 TIFF), which cover
// the whole sheet where the device's page is the PPD's imageable area.
#include <jobstream/jobstream.h>
#include <libtiff_fax.h>
#include <libtiff_files.h>
#include <testkit/pages.h>
#include <testkit/suite_root.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace roadpages {

// The device's pages as its stream carries them, decoded; empty when a page
// does not decode.
inline std::vector<testkit::Page> devicePages(const std::string& port, std::string& why) {
  const std::string bytes = testkit::readFile(port);
  jobstream::Reader reader;
  reader.feed(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  reader.finish();
  struct Sheet {
    int width = 0, height = 0;
    std::vector<uint8_t> mmr;
  };
  std::vector<Sheet> sheets;
  while (auto item = reader.next()) {
    if (item->kind != jobstream::Item::Kind::Record) continue;
    if (item->letter == 'p') sheets.emplace_back();
    if (sheets.empty()) continue;
    if (item->letter == 'g' && item->data.size() == 4) {
      sheets.back().width = item->data[0] | item->data[1] << 8;
      sheets.back().height = item->data[2] | item->data[3] << 8;
    }
    // The first byte of an image record says how it is coded.
    if (item->letter == 'h' && !item->data.empty())
      sheets.back().mmr.insert(sheets.back().mmr.end(), item->data.begin() + 1, item->data.end());
  }
  reference::FaxStream mmr;
  mmr.coding = reference::FaxCoding::kMMR;
  mmr.lsbFirst = true;
  std::vector<testkit::Page> pages(sheets.size());
  for (size_t i = 0; i < sheets.size(); ++i)
    if (!reference::libtiffDecode(sheets[i].mmr, sheets[i].width, sheets[i].height, mmr, pages[i])) {
      why = "page " + std::to_string(i + 1) + " of the device stream does not decode";
      return {};
    }
  return pages;
}

// How the device's pages compare with Ghostscript's.
struct Comparison {
  int pages = 0;                // device pages compared
  int samePages = 0;            // identical but for the grey's screen, which is Ghostscript's shifted
  long long differing = 0;      // pixels that differ outside the grey boxes, over all pages
  long long screenDiffering = 0;  // pixels that differ within them
  long long darknessOff = 0;    // black pixels more or fewer within them
  long long screenOff = 0;      // pixels within them (away from the edges) unlike Ghostscript's a screen shift away
  int left = -1, top = -1;      // the device page's place on Ghostscript's sheet, in pixels
  std::string why;              // empty when the page counts match and every page was laid
};

// A rectangle of Ghostscript's sheet, in pixels: [left, right) x [top, bottom).
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// A page as a binary PBM, `left`, `top` its corner on `page` and `width` x
// `height` its size (the whole page by default).
inline std::string pbm(const testkit::Page& page, int left = 0, int top = 0, int width = -1, int height = -1) {
  if (width < 0) width = page.width - left;
  if (height < 0) height = page.height - top;
  std::string out = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
  for (int y = 0; y < height; ++y) {
    std::string row(size_t(width + 7) / 8, '\0');
    for (int x = 0; x < width; ++x)
      if (page.black(x + left, y + top)) row[size_t(x) / 8] = char(row[size_t(x) / 8] | (0x80 >> (x & 7)));
    out += row;
  }
  return out;
}

// Device page `device` laid on `sheet` at (left, top); the grey box is
// where the two rasterisers' halftone screens lie differently.  Both tile
// the page with the same screen of `cell` pixels from their raster's
// corner, which for the device is (left, top) on the sheet: within the box,
// away from its edges, the device's pixel is the sheet's (left % cell,
// top % cell) up and to the left.
inline void tally(const testkit::Page& device, const testkit::Page& sheet, int left, int top, const Box& grey,
                  Comparison& c, int cell = 8) {
  long long outside = 0, inside = 0, darkness = 0, shifted = 0;
  const Box within{grey.left + cell, grey.top + cell, grey.right - cell, grey.bottom - cell};
  for (int y = 0; y < device.height; ++y)
    for (int x = 0; x < device.width; ++x) {
      const bool ours = device.black(x, y), theirs = sheet.black(x + left, y + top);
      if (!grey.holds(x + left, y + top)) {
        outside += ours != theirs;
        continue;
      }
      inside += ours != theirs;
      darkness += int(ours) - int(theirs);
      if (within.holds(x + left, y + top))
        shifted += ours != sheet.black(x + left - left % cell, y + top - top % cell);
    }
  c.differing += outside;
  c.screenDiffering += inside;
  c.darknessOff += darkness < 0 ? -darkness : darkness;
  c.screenOff += shifted;
  c.samePages += outside == 0 && darkness == 0 && shifted == 0;
  ++c.pages;
}

// The first row and column with a black pixel (-1, -1 on a white page).
inline std::pair<int, int> firstBlack(const testkit::Page& page) {
  int top = -1, left = -1;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.black(x, y)) {
        if (top < 0) top = y;
        if (left < 0 || x < left) left = x;
        break;
      }
  return {top, left};
}

// Each device page laid on Ghostscript's sheet where the first page's marks
// begin on both (the imageable area's corner), that place kept for all;
// `grey(i)` is page i's grey box on Ghostscript's sheet.
template <class GreyBox>
inline Comparison compare(const std::vector<testkit::Page>& device, const std::string& gsTiff, GreyBox grey) {
  Comparison c;
  std::vector<reference::LibtiffPage> sheets;
  std::string errors;
  if (!reference::readPagesWithLibtiff(gsTiff, sheets, &errors)) {
    c.why = "Ghostscript's pages do not decode: " + errors;
    return c;
  }
  if (sheets.size() != device.size()) {
    c.why = std::to_string(device.size()) + " device pages, " + std::to_string(sheets.size()) + " of Ghostscript's";
    return c;
  }
  if (device.empty()) return c;
  const testkit::Page& first = device[0];
  const testkit::Page& sheet = sheets[0].page;
  const auto [deviceTop, deviceLeft] = firstBlack(first);
  const auto [sheetTop, sheetLeft] = firstBlack(sheet);
  c.top = sheetTop - deviceTop;
  c.left = sheetLeft - deviceLeft;
  if (deviceTop < 0 || sheetTop < 0 || c.top < 0 || c.left < 0 || c.left + first.width > sheet.width ||
      c.top + first.height > sheet.height) {
    c.why = "the device's first page does not lie within Ghostscript's";
    return c;
  }
  for (size_t i = 0; i < device.size(); ++i) {
    const testkit::Page& page = sheets[i].page;
    if (device[i].width != first.width || device[i].height != first.height || page.width != sheet.width ||
        page.height != sheet.height) {
      c.why = "page " + std::to_string(i + 1) + " has another size";
      return c;
    }
    tally(device[i], page, c.left, c.top, grey(int(i)), c);
  }
  return c;
}

}  // namespace roadpages
