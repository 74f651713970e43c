#pragma once
// The page corrections' tests: documents of pages with pixels of our own
// choosing made in the test's folders, their stored pages read back as
// rasters, and rasters checked against netpbm's programs run on the same
// pixels.
#include <paperdesk/page_buffers.h>
#include <testkit/paperdesk_buffers.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "view_fixture.h"

namespace pdtest {

// A page's pixels, top line first: one sample a pixel (0 or 1 for black
// and white, the byte for 4 and 8 bits) or three for full colour.
struct Raster {
  uint32_t width = 0, height = 0, channels = 1, bpp = 1;
  std::vector<uint8_t> samples;
  uint8_t& at(uint32_t x, uint32_t y, uint32_t c = 0) { return samples[(size_t(y) * width + x) * channels + c]; }
  bool operator==(const Raster& o) const {
    return width == o.width && height == o.height && channels == o.channels && samples == o.samples;
  }
};

inline Raster rasterOf(II_PGIMGINFO& p) {
  Raster r;
  r.width = p.dwNumHPxl;
  r.height = p.dwNumVPxl;
  r.bpp = p.dwBpp;
  r.channels = p.dwBpp == 24 ? 3 : 1;
  r.samples.resize(size_t(r.width) * r.height * r.channels);
  for (uint32_t y = 0; y < r.height; ++y) {
    const uint32_t stored = p.dwBottomUp ? p.dwNumLines - 1 - y : y;
    const uint8_t* line = iiPageBits(&p) + size_t(stored) * p.dwLineBytes;
    for (uint32_t x = 0; x < r.width; ++x) {
      if (p.dwBpp == 1) r.at(x, y) = (line[x / 8] >> (7 - x % 8)) & 1;
      else if (p.dwBpp == 4) r.at(x, y) = (line[x / 2] >> (x % 2 ? 0 : 4)) & 15;
      else if (p.dwBpp == 8) r.at(x, y) = line[x];
      else
        for (uint32_t c = 0; c < 3; ++c) r.at(x, y, p.dwChannelOrder == 1 ? 2 - c : c) = line[3 * x + c];
    }
  }
  return r;
}

// Failures name the size and the first pixel that differs from nothing.
inline void PrintTo(const Raster& r, std::ostream* os) {
  *os << r.width << " x " << r.height << " x " << r.channels << ", first samples";
  for (size_t i = 0; i < std::min<size_t>(8, r.samples.size()); ++i) *os << " " << int(r.samples[i]);
}

// A page image of the raster at the given resolutions (top-down lines).
inline II_PGIMGINFO* imageOf(const Raster& r, uint32_t type, uint32_t xRes, uint32_t yRes) {
  PageSpec s{type, r.width, r.height, xRes};
  II_PGIMGINFO* p = pageImage(s);
  p->dwYRes = yRes;
  p->dwBpp = r.bpp;
  if (type == 3 || type == 1 || type == 4) {
    p->dwLineBytes = ((r.width + 1) / 2 + 3) & ~3u;
    p->dwImgSize = p->dwLineBytes * r.height;
  }
  if (type == 5) {  // 256 colours of a palette of our own
    p->wNumColors = 256;
    for (int i = 0; i < 256; ++i) {
      p->byPalette[3 * i] = uint8_t(i);
      p->byPalette[3 * i + 1] = uint8_t(255 - i);
      p->byPalette[3 * i + 2] = uint8_t(i / 2);
    }
  }
  std::memset(iiPageBits(p), 0, p->dwImgSize);
  for (uint32_t y = 0; y < r.height; ++y) {
    uint8_t* line = iiPageBits(p) + size_t(y) * p->dwLineBytes;
    for (uint32_t x = 0; x < r.width; ++x) {
      const uint8_t v = r.samples[(size_t(y) * r.width + x) * r.channels];
      if (r.bpp == 1) line[x / 8] |= uint8_t((v & 1) << (7 - x % 8));
      else if (r.bpp == 4) line[x / 2] |= uint8_t((v & 15) << (x % 2 ? 0 : 4));
      else if (r.bpp == 8) line[x] = v;
      else for (uint32_t c = 0; c < 3; ++c) line[3 * x + c] = r.samples[(size_t(y) * r.width + x) * 3 + c];
    }
  }
  return p;
}

// Random pixels (a fixed sequence per seed).
inline Raster randomRaster(uint32_t width, uint32_t height, uint32_t bpp, uint32_t seed) {
  Raster r;
  r.width = width;
  r.height = height;
  r.bpp = bpp;
  r.channels = bpp == 24 ? 3 : 1;
  r.samples.resize(size_t(width) * height * r.channels);
  uint32_t s = seed * 2654435761u + 1;
  for (uint8_t& v : r.samples) {
    s = s * 1664525u + 1013904223u;
    const uint8_t b = uint8_t(s >> 24);
    v = bpp == 1 ? b & 1 : bpp == 4 ? b & 15 : b;
  }
  return r;
}

// A colour raster of smooth shades, as photographs have: colour pages are
// stored JPEG-coded, which keeps such shades within a few levels.
inline Raster smoothColourRaster(uint32_t width, uint32_t height, uint32_t seed) {
  Raster r;
  r.width = width;
  r.height = height;
  r.bpp = 24;
  r.channels = 3;
  r.samples.resize(size_t(width) * height * 3);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (uint32_t c = 0; c < 3; ++c)
        r.at(x, y, c) = uint8_t(128 + 90 * std::sin(x * 0.04 * (1 + c) + y * 0.03 * (seed + c) + c));
  return r;
}

// The two rasters of one size whose samples differ by at most `tolerance`.
inline ::testing::AssertionResult nearlyEqual(const Raster& a, const Raster& b, int tolerance) {
  if (a.width != b.width || a.height != b.height || a.channels != b.channels || a.samples.size() != b.samples.size())
    return ::testing::AssertionFailure() << a.width << "x" << a.height << " against " << b.width << "x" << b.height;
  for (size_t i = 0; i < a.samples.size(); ++i)
    if (std::abs(int(a.samples[i]) - int(b.samples[i])) > tolerance)
      return ::testing::AssertionFailure() << "sample " << i << ": " << int(a.samples[i]) << " against "
                                           << int(b.samples[i]);
  return ::testing::AssertionSuccess();
}

// The raster as a netpbm file (PBM with 1 for black = our 0, PGM, PPM).
inline void writePnm(const Raster& r, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  if (r.bpp == 1) {
    out << "P4\n" << r.width << " " << r.height << "\n";
    for (uint32_t y = 0; y < r.height; ++y) {
      std::vector<uint8_t> line((r.width + 7) / 8, 0);
      for (uint32_t x = 0; x < r.width; ++x)
        if (!r.samples[size_t(y) * r.width + x]) line[x / 8] |= uint8_t(0x80 >> (x % 8));
      out.write(reinterpret_cast<const char*>(line.data()), std::streamsize(line.size()));
    }
    return;
  }
  out << (r.channels == 3 ? "P6\n" : "P5\n") << r.width << " " << r.height << "\n" << (r.bpp == 4 ? 15 : 255) << "\n";
  out.write(reinterpret_cast<const char*>(r.samples.data()), std::streamsize(r.samples.size()));
}

inline Raster readPnm(const std::string& path, uint32_t bpp) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  Raster r;
  r.bpp = bpp;
  in >> magic >> r.width >> r.height;
  uint32_t maxval = 1;
  if (magic != "P4") in >> maxval;
  in.get();
  r.channels = magic == "P6" ? 3 : 1;
  r.samples.resize(size_t(r.width) * r.height * r.channels);
  if (magic == "P4") {
    std::vector<uint8_t> line((r.width + 7) / 8);
    for (uint32_t y = 0; y < r.height; ++y) {
      in.read(reinterpret_cast<char*>(line.data()), std::streamsize(line.size()));
      for (uint32_t x = 0; x < r.width; ++x) r.at(x, y) = (line[x / 8] & (0x80 >> (x % 8))) ? 0 : 1;
    }
  } else {
    in.read(reinterpret_cast<char*>(r.samples.data()), std::streamsize(r.samples.size()));
  }
  return r;
}

// The raster through a netpbm program ("pamflip -cw", "pnminvert").
inline Raster throughNetpbm(const Raster& r, const std::string& program, const std::string& dir) {
  const std::string in = dir + "/in.pnm", out = dir + "/out.pnm";
  writePnm(r, in);
  const std::string command = program + " " + in + " > " + out;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return readPnm(out, r.bpp);
}

class CorrectionsTest : public ViewTest {
 protected:
  static II_PGINFO* pageOfImage(uint32_t number, II_PGIMGINFO* image, II_ANNOINFO* list = nullptr) {
    II_PGINFO* page = paperdesk::newPageInformation(number);
    page->PgImg = paperdesk::globalBlock(image);
    page->Anno = paperdesk::globalBlock(list);
    page->Tmb = paperdesk::globalBlock(pageThumbnail({}));  // as every stored page has one
    return page;
  }
  // The stored page read back: its head, pixels and own annotations.
  struct Stored {
    II_PGINFO* page = nullptr;
    ~Stored() { paperdesk::FreeOfPageInformation(&page); }
    II_PGIMGINFO& image() { return *static_cast<II_PGIMGINFO*>(paperdesk::GetMemoryBlockPointer(&page->PgImg)); }
    II_ANNOINFO* annotations() { return static_cast<II_ANNOINFO*>(paperdesk::GetMemoryBlockPointer(&page->Anno)); }
    Raster raster() { return rasterOf(image()); }
  };
  std::unique_ptr<Stored> stored(paperdesk::DocumentNo d, uint32_t page) {
    auto s = std::make_unique<Stored>();
    EXPECT_EQ(tile(d)->GetPageInformation(&s->page, page, false, true), 1);
    return s;
  }
  void selectOnly(const std::vector<paperdesk::DocumentNo>& documents) {
    area().AllUnselectionOfFolderDocument(0);
    for (paperdesk::DocumentNo d : documents) list().topLevelItem(area().rowOfDocument(d))->setSelected(true);
    QApplication::processEvents();
  }
};

}  // namespace pdtest
