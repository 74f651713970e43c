// The imaging kit against independent tools: files it writes pass djpeg,
// pngcheck and tiffinfo and show the same pixels in ImageMagick; files the
// tools make read here with the same pixels; multi-page TIFF surgery keeps
// the other pages' bytes; hostile files fail cleanly.
#include <gtest/gtest.h>
#include <plat/file.h>
#include <plat/file_identity.h>
#include <plat/imagekit.h>
#include <plat/tiff.h>
#include <testkit/full_disk.h>
#include <testkit/pages.h>
#include <testkit/suite_root.h>
#include <testkit/tiff_builder.h>
#include <testkit/tools.h>
#include <plat/last_error.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <initializer_list>
#include <thread>
#include <utility>

namespace ik = plat::imagekit;

namespace {

// A bitmap of a test page: 24-bit colour, 8-bit grey, a 4-bit or 1-bit
// palette page made from the grey one.
ik::Bitmap testBitmap(uint16_t bits, uint32_t w = 97, uint32_t h = 61, uint32_t seed = 7) {
  ik::Bitmap b;
  EXPECT_TRUE(b.create(w, h, bits, 200, 100));
  if (bits == 24) {
    testkit::Page p = testkit::colourPage(static_cast<int>(w), static_cast<int>(h), seed, testkit::ColourOrder::BGR);
    for (uint32_t k = 0; k < h; ++k) std::memcpy(b.line(k), p.row(static_cast<int>(k)), 3 * w);
    return b;
  }
  testkit::Page g = testkit::greyPage(static_cast<int>(w), static_cast<int>(h), seed);
  if (bits == 8) {
    b.setGreyPalette();
    for (uint32_t k = 0; k < h; ++k) std::memcpy(b.line(k), g.row(static_cast<int>(k)), w);
  } else if (bits == 4) {
    // A colour palette: the page's levels pick among 16 colours.
    for (uint32_t i = 0; i < 16; ++i) b.setPaletteEntry(i, uint8_t(i * 17), uint8_t(255 - i * 13), uint8_t(i * 5));
    for (uint32_t k = 0; k < h; ++k)
      for (uint32_t x = 0; x < w; ++x) b.line(k)[x / 2] |= uint8_t((g.row(int(k))[x] >> 4) << (x & 1 ? 0 : 4));
  } else {
    b.setGreyPalette();
    for (uint32_t k = 0; k < h; ++k)
      for (uint32_t x = 0; x < w; ++x)
        if (g.row(int(k))[x] >= 128) b.line(k)[x / 8] |= uint8_t(0x80 >> (x & 7));
  }
  return b;
}

// A TIFF file at `path` of the pages in turn (inserted one by one); its bytes.
std::vector<uint8_t> savedPages(const std::string& path,
                                std::initializer_list<std::pair<const ik::Bitmap*, ik::Coding>> pages) {
  uint32_t at = 0;
  for (const auto& [page, coding] : pages)
    EXPECT_EQ(ik::save(path, *page, {coding, 0, 0}, ik::PageMode::Insert, ++at), ik::Status::Ok) << at;
  std::vector<uint8_t> bytes;
  EXPECT_EQ(plat::file::readWhole(path, bytes), plat::file::Status::Ok);
  return bytes;
}

// The CRC of a PNG chunk's type and data.
uint32_t crc32Of(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

// RGB of pixel (x, line k) of a bitmap.
void pixelOf(const ik::Bitmap& b, uint32_t x, uint32_t k, uint8_t rgb[3]) {
  const uint8_t* l = b.line(k);
  if (b.bits() == 24) {
    rgb[0] = l[3 * x + 2], rgb[1] = l[3 * x + 1], rgb[2] = l[3 * x];
    return;
  }
  uint32_t idx = b.bits() == 8 ? l[x] : b.bits() == 4 ? (l[x / 2] >> (x & 1 ? 0 : 4)) & 15 : (l[x / 8] >> (7 - (x & 7))) & 1;
  const uint8_t* e = b.palette() + 4 * idx;
  rgb[0] = e[2], rgb[1] = e[1], rgb[2] = e[0];
}

// The page as ImageMagick decodes it, as RGB.
bool magickPixels(const std::string& file, testkit::Page& rgb, const std::string& folder) {
  std::string out = folder + "/magick.ppm";
  auto run = testkit::runTool({"/usr/bin/convert", file + "[0]", "-background", "white", "-alpha", "remove", "-depth", "8",
                                "-type", "TrueColor", "ppm:" + out});
  if (!run.ok()) return false;
  return testkit::readPnm(out, rgb) && rgb.bitsPerPixel == 24;
}

// Largest difference of any sample between a bitmap and RGB pixels.
int maxDifference(const ik::Bitmap& b, const testkit::Page& rgb) {
  if (int(b.width()) != rgb.width || int(b.height()) != rgb.height) return 1000;
  int worst = 0;
  for (uint32_t k = 0; k < b.height(); ++k)
    for (uint32_t x = 0; x < b.width(); ++x) {
      uint8_t p[3];
      pixelOf(b, x, k, p);
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(p[c]) - rgb.row(int(k))[3 * x + c]));
    }
  return worst;
}

// Mean difference of the samples, for lossy codings.
double meanDifference(const ik::Bitmap& b, const testkit::Page& rgb) {
  double sum = 0;
  for (uint32_t k = 0; k < b.height(); ++k)
    for (uint32_t x = 0; x < b.width(); ++x) {
      uint8_t p[3];
      pixelOf(b, x, k, p);
      for (int c = 0; c < 3; ++c) sum += std::abs(int(p[c]) - rgb.row(int(k))[3 * x + c]);
    }
  return sum / (3.0 * b.width() * b.height());
}

int maxDifference(const ik::Bitmap& a, const ik::Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return 1000;
  int worst = 0;
  for (uint32_t k = 0; k < a.height(); ++k)
    for (uint32_t x = 0; x < a.width(); ++x) {
      uint8_t p[3], q[3];
      pixelOf(a, x, k, p);
      pixelOf(b, x, k, q);
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(p[c]) - q[c]));
    }
  return worst;
}

struct WriteCase {
  const char* name;
  uint16_t bits;
  ik::Coding coding;
  const char* ext;
  int tolerance;
  ik::Kind kind;
};

const WriteCase kWriteCases[] = {
    {"bmp1", 1, ik::Coding::None, "bmp", 0, ik::Kind::Bmp},
    {"bmp4", 4, ik::Coding::None, "bmp", 0, ik::Kind::Bmp},
    {"bmp4rle", 4, ik::Coding::BmpRle, "bmp", 0, ik::Kind::Bmp},
    {"bmp8rle", 8, ik::Coding::BmpRle, "bmp", 0, ik::Kind::Bmp},
    {"bmp24", 24, ik::Coding::None, "bmp", 0, ik::Kind::Bmp},
    {"jpeg444", 24, ik::Coding::Jpeg444, "jpg", 12, ik::Kind::Jpeg},
    {"jpeg422", 24, ik::Coding::Jpeg422, "jpg", 16, ik::Kind::Jpeg},
    {"jpeg411", 24, ik::Coding::Jpeg411, "jpg", 18, ik::Kind::Jpeg},
    {"jpegGrey", 8, ik::Coding::Jpeg444, "jpg", 8, ik::Kind::Jpeg},
    {"png1", 1, ik::Coding::Png, "png", 0, ik::Kind::Png},
    {"png4", 4, ik::Coding::Png, "png", 0, ik::Kind::Png},
    {"png8", 8, ik::Coding::Png, "png", 0, ik::Kind::Png},
    {"png24", 24, ik::Coding::Png, "png", 0, ik::Kind::Png},
    {"tiffNone24", 24, ik::Coding::TiffNone, "tif", 0, ik::Kind::Tiff},
    {"tiffLzw4", 4, ik::Coding::TiffLossless, "tif", 0, ik::Kind::Tiff},
    {"tiffPackBits8", 8, ik::Coding::TiffPackBits, "tif", 0, ik::Kind::Tiff},
    {"tiffRle", 1, ik::Coding::TiffCcittRle, "tif", 0, ik::Kind::Tiff},
    {"tiffT4", 1, ik::Coding::TiffT4OneD, "tif", 0, ik::Kind::Tiff},
    {"tiffT4TwoD", 1, ik::Coding::TiffT4TwoD, "tif", 0, ik::Kind::Tiff},
    {"tiffT6", 1, ik::Coding::TiffT6, "tif", 0, ik::Kind::Tiff},
    {"tiffJpeg444", 24, ik::Coding::TiffJpeg444, "tif", 12, ik::Kind::Tiff},
    {"tiffJpeg422", 24, ik::Coding::TiffJpeg422, "tif", 16, ik::Kind::Tiff},
    {"tiffJpeg411", 24, ik::Coding::TiffJpeg411, "tif", 18, ik::Kind::Tiff},
    {"tiffJpegGrey", 8, ik::Coding::TiffJpeg444, "tif", 8, ik::Kind::Tiff},
};

class WrittenFile : public ::testing::TestWithParam<WriteCase> {};

// A saved file passes the format's own checker, ImageMagick shows its
// pixels, and the kit reads back what it wrote with the coding it chose.
TEST_P(WrittenFile, PassesTheToolsAndReadsBack) {
  const WriteCase& c = GetParam();
  testkit::TempFolder dir;
  std::string path = dir.at(std::string("page.") + c.ext);
  ik::Bitmap page = testBitmap(c.bits);
  ik::SaveOptions o;
  o.coding = c.coding;
  o.quality = 20;
  ASSERT_EQ(ik::save(path, page, o), ik::Status::Ok);
  // A TIFF page is coded straight into the file: it holds what the coder
  // gives in memory, and the probe of the file reads what the probe of the
  // bytes reads.
  std::vector<uint8_t> coded, saved;
  ASSERT_EQ(ik::encode(page, o, coded), ik::Status::Ok);
  ASSERT_EQ(plat::file::readWhole(path, saved), plat::file::Status::Ok);
  EXPECT_EQ(saved, coded);
  ik::Probe fromFile, fromBytes;
  ASSERT_EQ(ik::probe(path, 1, fromFile), ik::Status::Ok);
  ASSERT_EQ(ik::probeMemory(coded, 1, fromBytes), ik::Status::Ok);
  EXPECT_EQ(fromFile.pages, fromBytes.pages);
  EXPECT_EQ(fromFile.page.width, fromBytes.page.width);
  EXPECT_EQ(fromFile.page.bits, fromBytes.page.bits);
  EXPECT_EQ(int(fromFile.page.coding), int(fromBytes.page.coding));
  EXPECT_EQ(fromFile.page.xDpi, fromBytes.page.xDpi);

  if (c.kind == ik::Kind::Jpeg) {
    EXPECT_TRUE(testkit::runTool({"djpeg", "-outfile", dir.at("d.ppm"), path}).ok());
  }
  if (c.kind == ik::Kind::Png) {
    auto r = testkit::runTool({"pngcheck", path});
    EXPECT_TRUE(r.ok()) << r.out << r.err;
  }
  if (c.kind == ik::Kind::Tiff) {
    auto r = testkit::runTool({"tiffinfo", "-D", path});
    EXPECT_TRUE(r.ok() && r.err.empty()) << r.out << r.err;
  }
  testkit::Page magick;
  ASSERT_TRUE(magickPixels(path, magick, dir.path()));
  if (c.tolerance) {
    EXPECT_LE(meanDifference(page, magick), c.tolerance);
  } else {
    EXPECT_EQ(maxDifference(page, magick), 0);
  }

  ik::Probe p;
  ASSERT_EQ(ik::probe(path, 1, p), ik::Status::Ok);
  EXPECT_EQ(p.kind, c.kind);
  EXPECT_EQ(p.pages, 1u);
  EXPECT_EQ(p.page.width, page.width());
  EXPECT_EQ(p.page.height, page.height());
  EXPECT_EQ(p.page.xDpi, 200u);
  EXPECT_EQ(p.page.yDpi, 100u);
  if (c.bits == 8 && (c.coding == ik::Coding::Jpeg444 || c.coding == ik::Coding::TiffJpeg444)) {
    EXPECT_TRUE(p.page.grey);
  }
  EXPECT_EQ(p.page.coding, c.coding);
  ik::Bitmap back;
  uint16_t bits = c.tolerance ? (c.bits == 8 ? 8 : 24) : c.bits;
  ASSERT_EQ(ik::load(path, 1, bits, back), ik::Status::Ok);
  EXPECT_EQ(back.bits(), bits);
  // Both decoders agree on a lossy file; a lossless one gives the page back.
  EXPECT_LE(maxDifference(back, magick), c.tolerance ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Codings, WrittenFile, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A TIFF page saved from lines held elsewhere (top-down or bottom-up, longer
// than their pixels with junk after them, colour as red, green, blue or
// blue, green, red) is the file a bitmap holding them saves, new or as a
// page of a multi-page file; other codings, and depths a coding changes,
// are left to the bitmap's road.
TEST(SavedLines, AreTheBitmapsFileByteForByte) {
  testkit::TempFolder dir;
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.name);
    ik::Bitmap page = testBitmap(c.bits);
    ik::SaveOptions o;
    o.coding = c.coding;
    o.quality = 20;
    const size_t pixels = (size_t(page.width()) * c.bits + 7) / 8, lineBytes = pixels + 5;
    for (const bool bottomUp : {false, true}) {
      for (const bool rgb : {false, true}) {
        if (rgb && c.bits != 24) continue;
        std::vector<uint8_t> held(lineBytes * page.height(), 0xA5);
        for (uint32_t k = 0; k < page.height(); ++k) {
          uint8_t* to = &held[(bottomUp ? page.height() - 1 - k : k) * lineBytes];
          std::memcpy(to, page.line(k), pixels);
          if (rgb)
            for (uint32_t x = 0; x < page.width(); ++x) std::swap(to[3 * x], to[3 * x + 2]);
        }
        ik::PageLines lines;
        lines.width = page.width();
        lines.height = page.height();
        lines.bits = c.bits;
        lines.xDpi = 200;
        lines.yDpi = 100;
        lines.palette = c.bits <= 8 ? page.palette() : nullptr;
        lines.top = &held[bottomUp ? (page.height() - 1) * lineBytes : 0];
        lines.step = bottomUp ? -ptrdiff_t(lineBytes) : ptrdiff_t(lineBytes);
        lines.rgb = rgb;
        ASSERT_EQ(ik::savesLines(lines, o), c.kind == ik::Kind::Tiff);
        if (c.kind != ik::Kind::Tiff) {
          EXPECT_EQ(ik::saveLines(dir.at("refused"), lines, o), ik::Status::InvalidArgument);
          continue;
        }
        std::vector<uint8_t> fromBitmap, fromLines;
        ASSERT_EQ(ik::save(dir.at("bitmap.tif"), page, o), ik::Status::Ok);
        ASSERT_EQ(ik::saveLines(dir.at("lines.tif"), lines, o), ik::Status::Ok);
        ASSERT_EQ(plat::file::readWhole(dir.at("bitmap.tif"), fromBitmap), plat::file::Status::Ok);
        ASSERT_EQ(plat::file::readWhole(dir.at("lines.tif"), fromLines), plat::file::Status::Ok);
        EXPECT_TRUE(fromLines == fromBitmap);
        // The second page of a two-page file.
        ASSERT_EQ(ik::save(dir.at("bitmap.tif"), page, o, ik::PageMode::Insert, 2), ik::Status::Ok);
        ASSERT_EQ(ik::saveLines(dir.at("lines.tif"), lines, o, ik::PageMode::Insert, 2), ik::Status::Ok);
        ASSERT_EQ(plat::file::readWhole(dir.at("bitmap.tif"), fromBitmap), plat::file::Status::Ok);
        ASSERT_EQ(plat::file::readWhole(dir.at("lines.tif"), fromLines), plat::file::Status::Ok);
        EXPECT_TRUE(fromLines == fromBitmap);
      }
    }
  }
  // A depth the coding changes (fax codings take 1 bit, JPEG a grey palette
  // or colour) is not taken.
  ik::Bitmap grey = testBitmap(8);
  ik::PageLines lines;
  lines.width = grey.width();
  lines.height = grey.height();
  lines.bits = 8;
  lines.palette = grey.palette();
  lines.top = grey.line(0);
  lines.step = -ptrdiff_t(grey.stride());
  EXPECT_FALSE(ik::savesLines(lines, {ik::Coding::TiffT6, 0, 0}));
  EXPECT_FALSE(ik::savesLines(lines, {ik::Coding::TiffNone, 0, 24}));
  EXPECT_TRUE(ik::savesLines(lines, {ik::Coding::TiffJpeg444, 20, 8}));
  grey.setPaletteEntry(3, 10, 20, 30);
  EXPECT_FALSE(ik::savesLines(lines, {ik::Coding::TiffJpeg444, 20, 8}));
}

// Colour lines of every width up to a few shuffling steps, the last pixels
// included, read back as they were saved, from either channel order.
TEST(SavedLines, ColourOfEveryWidthReadsBack) {
  testkit::TempFolder dir;
  for (uint32_t w = 1; w <= 21; ++w) {
    SCOPED_TRACE(w);
    ik::Bitmap page = testBitmap(24, w, 3, w);
    ASSERT_EQ(ik::save(dir.at("c.tif"), page, {ik::Coding::TiffNone, 0, 0}), ik::Status::Ok);
    ik::Bitmap back;
    ASSERT_EQ(ik::load(dir.at("c.tif"), 1, 24, back), ik::Status::Ok);
    EXPECT_EQ(maxDifference(page, back), 0);
    std::vector<uint8_t> rgb(3 * w);
    for (uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) rgb[3 * x + c] = page.line(0)[3 * x + 2 - c];
    ik::PageLines lines;
    lines.width = w;
    lines.height = 1;
    lines.bits = 24;
    lines.top = rgb.data();
    lines.rgb = true;
    ASSERT_EQ(ik::saveLines(dir.at("l.tif"), lines, {ik::Coding::TiffNone, 0, 0}), ik::Status::Ok);
    ASSERT_EQ(ik::load(dir.at("l.tif"), 1, 24, back), ik::Status::Ok);
    EXPECT_EQ(std::memcmp(back.line(0), page.line(0), 3 * w), 0);
  }
}

struct ToolCase {
  const char* name;
  std::vector<std::string> make;  // {tool, args...}; "$IN" the PPM or PGM source, "$OUT" the file
  bool grey;                      // made from the grey source
  uint16_t bits;                  // as the probe shows the page
  ik::Coding coding;
  int tolerance;
};

// Files the tools make, in every depth and coding, read with ImageMagick's pixels.
TEST(ToolFiles, ReadWithTheSamePixels) {
  const ToolCase cases[] = {
      {"cjpeg444", {"cjpeg", "-sample", "1x1", "-outfile", "$OUT", "$IN"}, false, 24, ik::Coding::Jpeg444, 2},
      {"cjpeg422", {"cjpeg", "-sample", "2x1", "-outfile", "$OUT", "$IN"}, false, 24, ik::Coding::Jpeg422, 2},
      {"cjpeg420", {"cjpeg", "-sample", "2x2", "-outfile", "$OUT", "$IN"}, false, 24, ik::Coding::Jpeg411, 2},
      {"cjpegGrey", {"cjpeg", "-grayscale", "-outfile", "$OUT", "$IN"}, true, 8, ik::Coding::Jpeg444, 2},
      {"cjpegProgressive", {"cjpeg", "-progressive", "-outfile", "$OUT", "$IN"}, false, 24, ik::Coding::Jpeg411, 2},
      {"jpegCmyk", {"/usr/bin/convert", "$IN", "-colorspace", "CMYK", "jpeg:$OUT"}, false, 24, ik::Coding::Jpeg444, 2},
      {"png1", {"/usr/bin/convert", "$IN", "-threshold", "50%", "-type", "bilevel", "png:$OUT"}, true, 1, ik::Coding::Png, 0},
      {"png2", {"/usr/bin/convert", "$IN", "-depth", "2", "-define", "png:bit-depth=2", "-define", "png:color-type=0", "png:$OUT"}, true, 2, ik::Coding::Png, 0},
      {"pngGrey16", {"/usr/bin/convert", "$IN", "-depth", "16", "png:$OUT"}, true, 8, ik::Coding::Png, 1},
      {"pngPalette", {"/usr/bin/convert", "$IN", "-colors", "200", "PNG8:$OUT"}, false, 8, ik::Coding::Png, 0},
      {"pngRgb48", {"/usr/bin/convert", "$IN", "-depth", "16", "PNG48:$OUT"}, false, 24, ik::Coding::Png, 1},
      {"pngRgba", {"/usr/bin/convert", "$IN", "-alpha", "set", "-channel", "A", "-fx", "0.5", "PNG32:$OUT"}, false, 24,
       ik::Coding::Png, 2},
      {"pngInterlaced", {"/usr/bin/convert", "$IN", "-interlace", "PNG", "PNG24:$OUT"}, false, 24, ik::Coding::Png, 0},
      {"bmp3Rle8", {"/usr/bin/convert", "$IN", "-colors", "256", "-compress", "RLE", "BMP3:$OUT"}, false, 8,
       ik::Coding::BmpRle, 0},
      {"bmp4bits", {"/usr/bin/convert", "$IN", "-colors", "16", "-type", "Palette", "BMP3:$OUT"}, false, 4,
       ik::Coding::None, 0},
      {"bmp32", {"/usr/bin/convert", "$IN", "-alpha", "on", "BMP:$OUT"}, false, 24, ik::Coding::None, 0},
      {"bmp24", {"/usr/bin/convert", "$IN", "-type", "TrueColor", "BMP3:$OUT"}, false, 24, ik::Coding::None, 0},
      {"tiffLzw", {"tiffcp", "-c", "lzw", "$TIF", "$OUT"}, false, 24, ik::Coding::TiffLossless, 0},
      {"tiffZip", {"tiffcp", "-c", "zip", "$TIF", "$OUT"}, false, 24, ik::Coding::TiffLossless, 0},
      {"tiffPackBits", {"tiffcp", "-c", "packbits", "$TIF", "$OUT"}, false, 24, ik::Coding::TiffPackBits, 0},
      {"tiffTiled", {"tiffcp", "-t", "-w", "16", "-l", "16", "$TIF", "$OUT"}, false, 24, ik::Coding::TiffNone, 0},
      {"tiffPlanar", {"tiffcp", "-p", "separate", "$TIF", "$OUT"}, false, 24, ik::Coding::TiffNone, 0},
      {"tiffBigEndian", {"tiffcp", "-B", "$TIF", "$OUT"}, false, 24, ik::Coding::TiffNone, 0},
      {"tiffJpeg", {"tiffcp", "-c", "jpeg", "$TIF", "$OUT"}, false, 24, ik::Coding::TiffJpeg411, 3},
      {"tiffG3", {"tiffcp", "-c", "g3:1d", "$BW", "$OUT"}, true, 1, ik::Coding::TiffT4OneD, 0},
      {"tiffG3TwoD", {"tiffcp", "-c", "g3:2d", "$BW", "$OUT"}, true, 1, ik::Coding::TiffT4TwoD, 0},
      {"tiffG4", {"tiffcp", "-c", "g4", "$BW", "$OUT"}, true, 1, ik::Coding::TiffT6, 0},
      {"tiffGrey", {"tiffcp", "-c", "none", "$GREYTIF", "$OUT"}, true, 8, ik::Coding::TiffNone, 0},
      {"tiffCmyk16", {"/usr/bin/convert", "$IN", "-colorspace", "CMYK", "-depth", "16", "tiff:$OUT"}, false, 24,
       ik::Coding::TiffNone, 2},
      {"tiffCmyk8", {"/usr/bin/convert", "$IN", "-colorspace", "CMYK", "-depth", "8", "tiff:$OUT"}, false, 24,
       ik::Coding::TiffNone, 2},
  };
  testkit::TempFolder dir;
  testkit::Page colour = testkit::colourPage(83, 45, 3, testkit::ColourOrder::RGB);
  testkit::Page grey = testkit::greyPage(83, 45, 3);
  std::string ppm = dir.at("src.ppm"), pgm = dir.at("src.pgm");
  ASSERT_TRUE(testkit::writePnm(colour, ppm));
  ASSERT_TRUE(testkit::writePnm(grey, pgm));
  ASSERT_TRUE(testkit::runTool({"/usr/bin/convert", ppm, "-compress", "none", "tiff:" + dir.at("src.tif")}).ok());
  ASSERT_TRUE(testkit::runTool({"/usr/bin/convert", pgm, "-compress", "none", "tiff:" + dir.at("grey.tif")}).ok());
  ASSERT_TRUE(testkit::runTool({"/usr/bin/convert", pgm, "-threshold", "50%", "-monochrome", "-depth", "1", "-compress", "none",
                                "tiff:" + dir.at("bw.tif")})
                  .ok());
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = dir.at(std::string(c.name) + ".file");
    std::vector<std::string> argv;
    for (std::string a : c.make) {
      auto swap = [&](const std::string& key, const std::string& value) {
        size_t at = a.find(key);
        if (at != std::string::npos) a.replace(at, key.size(), value);
      };
      swap("$IN", c.grey ? pgm : ppm);
      swap("$OUT", out);
      swap("$TIF", dir.at("src.tif"));
      swap("$GREYTIF", dir.at("grey.tif"));
      swap("$BW", dir.at("bw.tif"));
      argv.push_back(a);
    }
    auto made = testkit::runTool(argv);
    ASSERT_TRUE(made.ok()) << made.err;
    ik::Probe p;
    ASSERT_EQ(ik::probe(out, 1, p), ik::Status::Ok);
    EXPECT_EQ(p.page.width, 83u);
    EXPECT_EQ(p.page.height, 45u);
    EXPECT_EQ(p.page.bits, c.bits);
    EXPECT_EQ(p.page.coding, c.coding);
    uint16_t bits = c.bits == 2 ? 4 : c.bits;
    ik::Bitmap b;
    ASSERT_EQ(ik::load(out, 1, bits, b), ik::Status::Ok);
    testkit::Page magick;
    ASSERT_TRUE(magickPixels(out, magick, dir.path()));
    EXPECT_LE(maxDifference(b, magick), c.tolerance);
  }
  // An extra sample beside 16-bit inks is passed over: the page reads as the
  // same inks without it.  (ImageMagick composes such a page in CMYK when it
  // takes the alpha away, so its pixels are no reference here.)
  std::string cmyka = dir.at("cmyka.tif");
  ASSERT_TRUE(testkit::runTool({"/usr/bin/convert", ppm, "-colorspace", "CMYK", "-depth", "16", "-alpha", "set",
                                "-compress", "lzw", "tiff:" + cmyka})
                  .ok());
  ik::Bitmap inks, inksAndAlpha;
  ASSERT_EQ(ik::load(dir.at("tiffCmyk16.file"), 1, 24, inks), ik::Status::Ok);
  ASSERT_EQ(ik::load(cmyka, 1, 24, inksAndAlpha), ik::Status::Ok);
  EXPECT_EQ(maxDifference(inks, inksAndAlpha), 0);
}

// Depths: a page loaded at another depth than its own, and conversions.
TEST(Depths, LoadAndConvertReduceAsAsked) {
  ik::Bitmap colour = testBitmap(24), grey, bw;
  ASSERT_EQ(ik::convert(colour, 8, grey), ik::Status::Ok);
  EXPECT_EQ(grey.bits(), 8);
  EXPECT_TRUE(grey.greyPalette());
  ASSERT_EQ(ik::convert(grey, 1, bw), ik::Status::Ok);
  ik::Bitmap palette4 = testBitmap(4), kept, wide;
  // A palette page at its own depth keeps its palette; at 24 bits its colours.
  ASSERT_EQ(ik::convert(palette4, 4, kept), ik::Status::Ok);
  EXPECT_EQ(std::memcmp(kept.data(), palette4.data(), palette4.size()), 0);
  ASSERT_EQ(ik::convert(palette4, 24, wide), ik::Status::Ok);
  EXPECT_EQ(maxDifference(palette4, wide), 0);
  testkit::TempFolder dir;
  ASSERT_EQ(ik::save(dir.at("c.png"), colour, {ik::Coding::Png, 0, 0}), ik::Status::Ok);
  ik::Bitmap at8;
  ASSERT_EQ(ik::load(dir.at("c.png"), 1, 8, at8), ik::Status::Ok);
  EXPECT_EQ(maxDifference(at8, grey), 0);
  EXPECT_EQ(ik::load(dir.at("c.png"), 1, 16, at8), ik::Status::InvalidArgument);
}

// The quality factor runs one way: 2 best, 255 smallest, below 2 the default.
TEST(Quality, FactorMapsMonotonically) {
  EXPECT_EQ(ik::jpegQuality(2), 100);
  EXPECT_EQ(ik::jpegQuality(255), 1);
  EXPECT_EQ(ik::jpegQuality(0), ik::jpegQuality(65));
  for (uint32_t q = 3; q <= 255; ++q) EXPECT_LE(ik::jpegQuality(q), ik::jpegQuality(q - 1));
  ik::Bitmap page = testBitmap(24, 200, 120);
  std::vector<uint8_t> best, mid, small;
  ASSERT_EQ(ik::encode(page, {ik::Coding::Jpeg444, 2, 0}, best), ik::Status::Ok);
  ASSERT_EQ(ik::encode(page, {ik::Coding::Jpeg444, 65, 0}, mid), ik::Status::Ok);
  ASSERT_EQ(ik::encode(page, {ik::Coding::Jpeg444, 255, 0}, small), ik::Status::Ok);
  EXPECT_GT(best.size(), mid.size());
  EXPECT_GT(mid.size(), small.size());
  ik::Probe p;
  ASSERT_EQ(ik::probeMemory(mid, 1, p), ik::Status::Ok);
  EXPECT_EQ(p.kind, ik::Kind::Jpeg);
}

// Pages coded once and inserted together give the bytes of decoding each
// and saving it in its place in turn, into a missing file, a little-endian
// file (at its end and between its pages) and a big-endian one; a page that
// is no coded TIFF page leaves the file as it was.
TEST(MultiPage, CodedPagesInsertedTogetherGiveTheBytesOfSavingEachInTurn) {
  testkit::TempFolder dir;
  const ik::SaveOptions t4{ik::Coding::TiffT4OneD, 0, 0};
  ik::Bitmap blank;
  ASSERT_TRUE(blank.create(1728, 40, 1, 204, 196));
  blank.setGreyPalette();
  for (uint32_t y = 0; y < blank.height(); ++y) std::memset(blank.line(y), 0xFF, blank.stride());
  std::vector<std::vector<uint8_t>> coded(4);
  const ik::Bitmap pages[] = {testBitmap(1, 1728, 60, 1), blank, testBitmap(1, 97, 61, 2), testBitmap(1, 1728, 33, 3)};
  for (size_t i = 0; i < coded.size(); ++i) ASSERT_EQ(ik::encode(pages[i], t4, coded[i]), ik::Status::Ok);
  const std::string existing = dir.at("existing.tif"), bigEndian = dir.at("big.tif");
  ASSERT_EQ(ik::save(existing, testBitmap(1, 80, 20, 9), t4, ik::PageMode::Insert, 1), ik::Status::Ok);
  ASSERT_EQ(ik::save(existing, testBitmap(8, 30, 20, 8), {ik::Coding::TiffLossless, 0, 0}, ik::PageMode::Insert, 2),
            ik::Status::Ok);
  ASSERT_TRUE(testkit::runTool({"tiffcp", "-B", existing, bigEndian}).ok());
  struct Case {
    const char* name;
    std::string from;  // the file before ("" none)
    uint32_t at;
    size_t count;  // of the coded pages
    bool atEnd;    // given as after the last page
    bool inPlace;  // written back to the file before, not to another
  };
  const Case cases[] = {
      {"one page into no file", "", 1, 1, false, false},
      {"every page into no file", "", 1, 4, true, false},
      {"after the file's pages", existing, 3, 4, true, false},
      {"between the file's pages", existing, 2, 2, false, false},
      {"between the file's pages, in place", existing, 2, 4, false, true},
      {"into a big-endian file", bigEndian, 3, 3, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string once = dir.at("once" + std::to_string(n) + ".tif"),
                      eachTurn = dir.at("turn" + std::to_string(n) + ".tif");
    ++n;
    std::vector<uint8_t> source;
    if (!c.from.empty()) {
      std::filesystem::copy_file(c.from, eachTurn);
      ASSERT_EQ(plat::file::readWhole(c.from, source), plat::file::Status::Ok);
    }
    for (size_t i = 0; i < c.count; ++i) {
      ik::Bitmap page;
      ASSERT_EQ(ik::loadMemory(coded[i], 1, 1, page), ik::Status::Ok);
      ASSERT_EQ(ik::save(eachTurn, page, t4, ik::PageMode::Insert, c.at + static_cast<uint32_t>(i)), ik::Status::Ok);
    }
    // Read from the file before and written to another, which leaves the
    // file before as it was, or in place.
    if (c.inPlace) std::filesystem::copy_file(c.from, once);
    const std::string from = c.inPlace ? once : c.from.empty() ? dir.at("none.tif") : c.from;
    ASSERT_EQ(ik::insertEncoded(from, once, std::span(coded).first(c.count), t4, c.atEnd ? ik::kAfterLastPage : c.at),
              ik::Status::Ok);
    std::vector<uint8_t> got, want, kept;
    ASSERT_EQ(plat::file::readWhole(once, got), plat::file::Status::Ok);
    ASSERT_EQ(plat::file::readWhole(eachTurn, want), plat::file::Status::Ok);
    EXPECT_TRUE(got == want) << got.size() << " bytes against " << want.size();
    if (!c.from.empty()) {
      ASSERT_EQ(plat::file::readWhole(c.from, kept), plat::file::Status::Ok);
      EXPECT_TRUE(kept == source);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.at("none.tif")));
  }
  std::vector<uint8_t> before, after;
  ASSERT_EQ(plat::file::readWhole(existing, before), plat::file::Status::Ok);
  const std::vector<std::vector<uint8_t>> bad = {coded[0], {'n', 'o', 't', ' ', 'a', ' ', 'p', 'a', 'g', 'e'}};
  EXPECT_EQ(ik::insertEncoded(existing, existing, bad, t4, 3), ik::Status::InvalidArgument);
  EXPECT_EQ(ik::insertEncoded(existing, existing, std::span(coded).first(1), t4, 4), ik::Status::InvalidArgument);
  ASSERT_EQ(plat::file::readWhole(existing, after), plat::file::Status::Ok);
  EXPECT_TRUE(before == after);
}

// Insert, replace and delete pages of a multi-page TIFF file: the file
// keeps its byte order, tiffinfo reads every page, the untouched pages keep
// their pixels.
TEST(MultiPage, InsertReplaceDeleteKeepTheOtherPages) {
  testkit::TempFolder dir;
  std::string path = dir.at("pages.tif");
  ik::Bitmap a = testBitmap(1, 97, 61, 1), b = testBitmap(24, 50, 40, 2), c = testBitmap(8, 70, 30, 3);
  ik::SaveOptions g4{ik::Coding::TiffT6, 0, 0}, lzw{ik::Coding::TiffLossless, 0, 0},
      jpeg{ik::Coding::TiffJpeg422, 30, 0};
  // A missing file is made by the first insert.
  ASSERT_EQ(ik::save(path, a, g4, ik::PageMode::Insert, 1), ik::Status::Ok);
  ASSERT_EQ(ik::save(path, b, jpeg, ik::PageMode::Insert, 2), ik::Status::Ok);
  ASSERT_EQ(ik::save(path, c, lzw, ik::PageMode::Insert, 1), ik::Status::Ok);  // c a b
  ik::Probe p;
  ASSERT_EQ(ik::probe(path, 3, p), ik::Status::Ok);
  EXPECT_EQ(p.pages, 3u);
  EXPECT_EQ(p.page.coding, ik::Coding::TiffJpeg422);
  std::vector<uint8_t> before;
  ASSERT_EQ(plat::file::readWhole(path, before), plat::file::Status::Ok);
  // Replace the middle page; one past the end appends.
  ASSERT_EQ(ik::save(path, c, g4, ik::PageMode::Replace, 2), ik::Status::Ok);  // c c' b
  ASSERT_EQ(ik::save(path, a, g4, ik::PageMode::Replace, 4), ik::Status::Ok);  // c c' b a
  EXPECT_EQ(ik::save(path, a, g4, ik::PageMode::Replace, 6), ik::Status::InvalidArgument);
  auto info = testkit::runTool({"tiffinfo", "-D", path});
  EXPECT_TRUE(info.ok() && info.err.empty()) << info.err;
  ik::Bitmap got;
  ASSERT_EQ(ik::load(path, 1, 8, got), ik::Status::Ok);
  EXPECT_EQ(maxDifference(got, c), 0);
  ASSERT_EQ(ik::load(path, 4, 1, got), ik::Status::Ok);
  EXPECT_EQ(maxDifference(got, a), 0);
  ik::Bitmap jpegBefore, jpegAfter;
  ASSERT_EQ(ik::loadMemory(before, 3, 24, jpegBefore), ik::Status::Ok);
  ASSERT_EQ(ik::load(path, 3, 24, jpegAfter), ik::Status::Ok);
  EXPECT_EQ(maxDifference(jpegBefore, jpegAfter), 0);  // not coded again
  // Delete page 2: three pages remain, in order.
  ASSERT_EQ(ik::deletePage(path, 2), ik::Status::Ok);
  ASSERT_EQ(ik::probe(path, 1, p), ik::Status::Ok);
  EXPECT_EQ(p.pages, 3u);
  ASSERT_EQ(ik::load(path, 2, 24, got), ik::Status::Ok);
  EXPECT_EQ(maxDifference(got, jpegBefore), 0);
  // ImageMagick agrees on the last page.
  testkit::Page magick;
  auto run = testkit::runTool({"/usr/bin/convert", path + "[2]", "-depth", "8", "-type", "TrueColor", "ppm:" + dir.at("p.ppm")});
  ASSERT_TRUE(run.ok()) << run.err;
  ASSERT_TRUE(testkit::readPnm(dir.at("p.ppm"), magick));
  EXPECT_EQ(maxDifference(a, magick), 0);
  // A big-endian file stays big-endian.
  std::string big = dir.at("big.tif");
  ASSERT_TRUE(testkit::runTool({"tiffcp", "-B", path, big}).ok());
  ASSERT_EQ(ik::save(big, b, lzw, ik::PageMode::Insert, 2), ik::Status::Ok);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(plat::file::readWhole(big, bytes), plat::file::Status::Ok);
  EXPECT_EQ(bytes[0], 'M');
  ASSERT_EQ(ik::load(big, 2, 24, got), ik::Status::Ok);
  EXPECT_EQ(maxDifference(got, b), 0);
  ASSERT_EQ(ik::load(big, 1, 8, got), ik::Status::Ok);
  EXPECT_EQ(maxDifference(got, c), 0);
  // The last page of a file is not deleted: the caller deletes the file.
  std::string one = dir.at("one.tif");
  ASSERT_EQ(ik::save(one, a, g4), ik::Status::Ok);
  EXPECT_EQ(ik::deletePage(one, 1), ik::Status::InvalidArgument);
}

// A save that fails leaves the file as it was.
// A TIFF file shorter than the probe's first read is probed from those
// bytes, a longer one from the file where its directories lie: either way
// the probe of the file reads what the probe of its bytes reads, page by page.
TEST(MultiPage, ProbesOfShortAndLongFilesReadTheirBytes) {
  testkit::TempFolder dir;
  for (const uint32_t side : {60u, 300u}) {  // about 7 KB and 180 KB of pages
    const std::string path = dir.at("pages" + std::to_string(side) + ".tif");
    ASSERT_EQ(ik::save(path, testBitmap(8, side, side, 1), {ik::Coding::TiffNone, 0, 0}, ik::PageMode::Insert, 1),
              ik::Status::Ok);
    ASSERT_EQ(ik::save(path, testBitmap(1, side + 5, side / 2, 2), {ik::Coding::TiffT6, 0, 0}, ik::PageMode::Insert, 2),
              ik::Status::Ok);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(plat::file::readWhole(path, bytes), plat::file::Status::Ok);
    EXPECT_EQ(bytes.size() > 64 * 1024, side == 300u);
    for (const uint32_t page : {1u, 2u}) {
      ik::Probe fromFile, fromBytes;
      ASSERT_EQ(ik::probe(path, page, fromFile), ik::Status::Ok) << side << " " << page;
      ASSERT_EQ(ik::probeMemory(bytes, page, fromBytes), ik::Status::Ok);
      EXPECT_EQ(fromFile.pages, 2u);
      EXPECT_EQ(fromFile.page.width, page == 1 ? side : side + 5);
      EXPECT_EQ(fromFile.page.height, fromBytes.page.height);
      EXPECT_EQ(fromFile.page.bits, fromBytes.page.bits);
      EXPECT_EQ(int(fromFile.page.coding), int(fromBytes.page.coding));
      EXPECT_EQ(fromFile.page.yDpi, fromBytes.page.yDpi);
    }
  }
}

// A TIFF file over 16 MB is loaded from the file where each page lies, a
// smaller one from its bytes read whole: the pages are the same either way,
// with page 0 read as the first and a page past the end as the last.
TEST(MultiPage, PagesOfALargeFileLoadAsFromItsBytes) {
  testkit::TempFolder dir;
  const std::string path = dir.at("large.tif");
  const ik::Bitmap big = testBitmap(24, 2500, 2400, 1), grey = testBitmap(8, 300, 200, 2), bw = testBitmap(1, 1728, 90, 3);
  const std::vector<uint8_t> bytes = savedPages(
      path, {{&big, ik::Coding::TiffNone}, {&grey, ik::Coding::TiffLossless}, {&bw, ik::Coding::TiffT6}});
  ASSERT_GT(bytes.size(), 16u << 20);
  const std::pair<uint32_t, uint16_t> loads[] = {{0, 24}, {1, 8}, {2, 8}, {2, 24}, {3, 1}, {9, 1}};
  for (const auto& [page, bits] : loads) {
    ik::Bitmap fromFile, fromBytes;
    ASSERT_EQ(ik::load(path, page, bits, fromFile), ik::Status::Ok) << page;
    ASSERT_EQ(ik::loadMemory(bytes, page, bits, fromBytes), ik::Status::Ok) << page;
    ASSERT_EQ(fromFile.size(), fromBytes.size()) << page;
    EXPECT_EQ(std::memcmp(fromFile.data(), fromBytes.data(), fromFile.size()), 0) << page << " at " << bits;
  }
  ik::Bitmap got;
  ASSERT_EQ(ik::load(path, 2, 8, got), ik::Status::Ok);
  EXPECT_EQ(maxDifference(got, grey), 0);
  ASSERT_EQ(ik::load(path, 3, 1, got), ik::Status::Ok);
  EXPECT_EQ(maxDifference(got, bw), 0);
  // A cut large file fails as its cut bytes do.
  ASSERT_EQ(::truncate(path.c_str(), off_t(bytes.size() - 4096)), 0);
  ik::Bitmap cut;
  EXPECT_EQ(ik::load(path, 3, 1, cut), ik::loadMemory({bytes.data(), bytes.size() - 4096}, 3, 1, cut));
}

// A probe of a settled TIFF file is kept for the file's state and used
// again; a file written in place or replaced since is probed afresh.
TEST(MultiPage, AKeptProbeGivesWayToTheFilesChanges) {
  testkit::TempFolder dir;
  const std::string path = dir.at("kept.tif"), other = dir.at("other.tif");
  const ik::SaveOptions g4{ik::Coding::TiffT6, 0, 0};
  ASSERT_EQ(ik::save(path, testBitmap(1, 40, 30, 1), g4), ik::Status::Ok);
  ASSERT_EQ(ik::save(other, testBitmap(1, 50, 30, 2), g4), ik::Status::Ok);
  const std::string two = dir.at("two.tif");
  ASSERT_EQ(ik::save(two, testBitmap(1, 40, 30, 1), g4, ik::PageMode::Insert, 1), ik::Status::Ok);
  ASSERT_EQ(ik::save(two, testBitmap(1, 70, 30, 2), g4, ik::PageMode::Insert, 2), ik::Status::Ok);
  std::this_thread::sleep_for(std::chrono::nanoseconds(plat::file::kSettleNs + 100'000'000));
  ik::Probe p;
  for (int again = 0; again < 2; ++again) {
    ASSERT_EQ(ik::probe(path, 1, p), ik::Status::Ok);
    EXPECT_EQ(p.page.width, 40u);
  }
  // Page 0 is read as the first page and pages past the end as the last:
  // a kept probe answers for the page it read, and only for it.
  const std::pair<uint32_t, uint32_t> pageWidths[] = {{32767, 70}, {1, 40}, {0, 40}, {2, 70}, {3, 70}};
  for (int again = 0; again < 2; ++again)
    for (const auto& [page, width] : pageWidths) {
      ASSERT_EQ(ik::probe(two, page, p), ik::Status::Ok) << page;
      EXPECT_EQ(p.pages, 2u);
      EXPECT_EQ(p.page.width, width) << "page " << page << ", round " << again;
    }
  // The same length written in place: another change time.
  std::vector<uint8_t> bytes;
  ASSERT_EQ(plat::file::readWhole(other, bytes), plat::file::Status::Ok);
  ASSERT_TRUE(testkit::writeFile(path, std::string(bytes.begin(), bytes.end())));
  ASSERT_EQ(ik::probe(path, 1, p), ik::Status::Ok);
  EXPECT_EQ(p.page.width, 50u);
  ASSERT_EQ(ik::save(path, testBitmap(1, 60, 30, 3), g4), ik::Status::Ok);
  ASSERT_EQ(ik::probe(path, 1, p), ik::Status::Ok);
  EXPECT_EQ(p.page.width, 60u);
}

// A settled file read page by page, as a document copy reads it: each
// page's probe and load start at the directory the first probe's count
// found, and give what a walk of the file's bytes gives, in either byte
// order, in BigTIFF, shorter and longer than the probe's first read; the
// file rewritten in place with its directories elsewhere is walked afresh.
TEST(MultiPage, PagesOfASettledFileReadAtTheirDirectories) {
  testkit::TempFolder dir;
  struct Case {
    const char* name;
    bool bigEndian, bigTiff;
    uint32_t side;  // of the first page; each next page is 7 pixels wider
  } cases[] = {{"little-endian, short", false, false, 20},
               {"big-endian, long", true, false, 90},
               {"BigTIFF, long", false, true, 90}};
  constexpr uint32_t kPages = 12;
  auto build = [](bool bigEndian, uint32_t side, char shade) {
    testkit::TiffBuilder b(bigEndian);
    for (uint32_t n = 0; n < kPages; ++n) {
      const uint32_t w = side + 7 * n;
      b.page().longValue(256, w).longValue(257, side).shortValue(258, 8).shortValue(259, 1).shortValue(262, 1);
      b.strips({std::string(size_t(w) * side, char(shade + n))});
    }
    return b.build();
  };
  std::vector<std::string> paths;
  for (const Case& c : cases) {
    paths.push_back(dir.at("pages" + std::to_string(paths.size()) + ".tif"));
    ASSERT_TRUE(testkit::writeFile(paths.back(), build(c.bigEndian, c.side, 1)));
    if (c.bigTiff) {
      const testkit::ToolRun big = testkit::runTool({"tiffcp", "-8", paths.back(), paths.back() + ".big"});
      ASSERT_TRUE(big.ok()) << big.err;
      ASSERT_EQ(::rename((paths.back() + ".big").c_str(), paths.back().c_str()), 0);
    }
  }
  std::this_thread::sleep_for(std::chrono::nanoseconds(plat::file::kSettleNs + 100'000'000));
  const uint32_t order[] = {1, 2, 3, 5, 4, 12, 0, 40, 11, 1};
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(plat::file::readWhole(paths[i], bytes), plat::file::Status::Ok);
    EXPECT_EQ(bytes.size() > 64 * 1024, cases[i].side == 90);
    for (const uint32_t page : order) {
      ik::Probe p, fromBytes;
      ASSERT_EQ(ik::probe(paths[i], page, p), ik::Status::Ok) << page;
      ASSERT_EQ(ik::probeMemory(bytes, page, fromBytes), ik::Status::Ok) << page;
      EXPECT_EQ(p.pages, kPages);
      EXPECT_EQ(p.page.width, fromBytes.page.width) << page;
      ik::Bitmap got, walked;
      ASSERT_EQ(ik::load(paths[i], page, 8, got), ik::Status::Ok) << page;
      ASSERT_EQ(ik::loadMemory(bytes, page, 8, walked), ik::Status::Ok) << page;
      ASSERT_EQ(got.size(), walked.size()) << page;
      EXPECT_EQ(std::memcmp(got.data(), walked.data(), got.size()), 0) << page;
    }
  }
  // The short file's bytes rewritten in place: the same length, the pages
  // in another order (the first 7 pixels narrower than the old second).
  std::string other = build(false, 27, 50);
  std::vector<uint8_t> old;
  ASSERT_EQ(plat::file::readWhole(paths[0], old), plat::file::Status::Ok);
  other.resize(std::max(other.size(), old.size()), '\0');
  ASSERT_TRUE(testkit::writeFile(paths[0], other));
  const std::vector<uint8_t> now(other.begin(), other.end());
  for (const uint32_t page : {3u, 4u}) {
    ik::Bitmap got, walked;
    ASSERT_EQ(ik::load(paths[0], page, 8, got), ik::Status::Ok) << page;
    ASSERT_EQ(ik::loadMemory(now, page, 8, walked), ik::Status::Ok);
    ASSERT_EQ(got.size(), walked.size()) << page;
    EXPECT_EQ(std::memcmp(got.data(), walked.data(), got.size()), 0) << page;
  }
}

TEST(AtomicSave, FailedSavesLeaveTheOldFile) {
  testkit::TempFolder dir;
  std::string path = dir.at("keep.tif");
  std::vector<uint8_t> garbage = {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3};
  ASSERT_EQ(plat::file::replaceContent(path, garbage), plat::file::Status::Ok);
  ik::Bitmap page = testBitmap(1);
  EXPECT_NE(ik::save(path, page, {ik::Coding::TiffT6, 0, 0}, ik::PageMode::Replace, 1), ik::Status::Ok);
  ik::Bitmap empty;
  EXPECT_EQ(ik::save(path, empty, {ik::Coding::TiffT6, 0, 0}), ik::Status::InvalidArgument);
  std::vector<uint8_t> now;
  ASSERT_EQ(plat::file::readWhole(path, now), plat::file::Status::Ok);
  EXPECT_EQ(now, garbage);
  EXPECT_EQ(ik::save(dir.at("no/such/folder/x.png"), page, {ik::Coding::Png, 0, 0}), ik::Status::WriteFailed);

  // On a full disk (a file size limit stands in for it) a new one-page TIFF,
  // a page inserted into a multi-page one and a PNG all fail, leave the
  // file as it was and nothing beside it, and name the full disk as the
  // thread's last error.
  const std::string tiff = dir.at("pages.tif");
  ik::Bitmap colour = testBitmap(24, 300, 200, 2);
  ASSERT_EQ(ik::save(tiff, colour, {ik::Coding::TiffNone, 0, 0}), ik::Status::Ok);
  ASSERT_EQ(ik::save(tiff, page, {ik::Coding::TiffT6, 0, 0}, ik::PageMode::Insert, 2), ik::Status::Ok);
  const std::string png = dir.at("page.png");
  ASSERT_EQ(ik::save(png, page, {ik::Coding::Png, 0, 0}), ik::Status::Ok);
  const std::string tiffBefore = testkit::readFile(tiff), pngBefore = testkit::readFile(png);
  testkit::FullDisk full(1024);
  ASSERT_TRUE(full.ok());
  struct Case {
    const char* name;
    ik::Status status;
  };
  std::vector<Case> results;
  plat::SetLastError(0);
  results.push_back({"new TIFF", ik::save(tiff, colour, {ik::Coding::TiffNone, 0, 0})});
  const uint32_t afterNew = plat::GetLastError();
  results.push_back({"inserted page", ik::save(tiff, colour, {ik::Coding::TiffLossless, 0, 0}, ik::PageMode::Insert, 1)});
  results.push_back({"PNG", ik::save(png, colour, {ik::Coding::Png, 0, 0})});
  full.end();
  for (const Case& c : results) EXPECT_EQ(c.status, ik::Status::WriteFailed) << c.name;
  EXPECT_EQ(afterNew, plat::winerr::ERROR_DISK_FULL);
  EXPECT_EQ(testkit::readFile(tiff), tiffBefore);
  EXPECT_EQ(testkit::readFile(png), pngBefore);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"keep.tif", "page.png", "pages.tif"}));
}

// A JPEG page of a TIFF file whose coded data meets a marker halfway (an
// end of image written over it) is damaged, as such a JPEG file is: the
// decoder would fill the rest with grey.
TEST(HostileFiles, TiffJpegPageWhoseDataEndsEarlyIsDamaged) {
  std::vector<uint8_t> file;
  ASSERT_EQ(ik::encode(testBitmap(24, 97, 61), {ik::Coding::TiffJpeg444, 50, 0}, file), ik::Status::Ok);
  ik::Bitmap whole;
  ASSERT_EQ(ik::loadMemory(file, 1, 24, whole), ik::Status::Ok);
  const plat::tiff::MemorySource source(file);
  const auto head = plat::tiff::parseHeader(file);
  ASSERT_TRUE(head);
  plat::tiff::Directory dir;
  std::vector<uint8_t> entries;
  ASSERT_EQ(plat::tiff::readDirectory(source, head->order, head->firstDirectory, dir, &entries),
            plat::tiff::DirectoryRead::Ok);
  plat::tiff::Page page;
  ASSERT_EQ(plat::tiff::readPage(source, head->order, dir, entries, page), plat::tiff::PageRead::Ok);
  ASSERT_EQ(page.stripOffsets.size(), 1u);
  const size_t middle = page.stripOffsets[0] + page.stripByteCounts[0] / 2;
  file[middle] = 0xFF, file[middle + 1] = 0xD9;
  ik::Bitmap b;
  EXPECT_EQ(ik::loadMemory(file, 1, 24, b), ik::Status::Corrupt);
}

// Pages with alpha are composed on white: grey with unassociated alpha as
// well as colour (whose samples the colour reader premultiplies), and a
// colour above its associated alpha stays white rather than wrapping.
TEST(Alpha, TiffPagesWithAlphaAreComposedOnWhite) {
  struct Case {
    const char* name;
    uint16_t photometric, samples, extra;  // extra: 1 associated, 2 unassociated alpha
    std::string pixels;                    // three pixels, file order
    uint8_t expected[3];                   // their level on white
  };
  const Case cases[] = {
      {"grey, unassociated", 1, 2, 2, {'\xFF', '\x80', '\x00', '\x80', '\x64', '\xFF'}, {255, 127, 100}},
      {"grey, associated", 1, 2, 1, {'\x80', '\x80', '\xC8', '\x64', '\x00', '\x00'}, {255, 255, 255}},
      {"colour, unassociated", 2, 4, 2,
       {'\xFF', '\xFF', '\xFF', '\x80', '\x00', '\x00', '\x00', '\x80', '\x64', '\x64', '\x64', '\xFF'},
       {255, 127, 100}},
  };
  for (const Case& c : cases) {
    testkit::TiffBuilder b;
    b.page().longValue(256, 3).longValue(257, 1).shortValue(259, 1).shortValue(262, c.photometric);
    if (c.samples == 2) b.shorts(258, {8, 8});
    else b.shorts(258, {8, 8, 8, 8});
    b.shortValue(277, c.samples).shortValue(338, c.extra).strips({c.pixels});
    const std::string file = b.build();
    ik::Bitmap got;
    ASSERT_EQ(ik::loadMemory({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, 1, 24, got), ik::Status::Ok)
        << c.name;
    for (int x = 0; x < 3; ++x)
      for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(got.line(0)[3 * x + channel], c.expected[x], 1) << c.name << " pixel " << x;
  }
}

// A multi-page file cut before its last directory has lost pages: its probe
// says so instead of counting the pages left, from its bytes and from a
// file larger than the probe's first read.  A chain that loops back still
// counts the pages up to the loop.
TEST(HostileFiles, FileCutBeforeItsLastDirectoryIsDamaged) {
  testkit::TempFolder dir;
  const std::string path = dir.at("three.tif");
  const ik::Bitmap colour = testBitmap(24, 300, 200, 1), bw = testBitmap(1, 1728, 90, 3);
  const std::vector<uint8_t> bytes = savedPages(
      path, {{&colour, ik::Coding::TiffNone}, {&bw, ik::Coding::TiffT6}, {&colour, ik::Coding::TiffLossless}});
  ASSERT_GT(bytes.size(), 64u << 10);
  const plat::tiff::MemorySource source(bytes);
  const auto head = plat::tiff::parseHeader(bytes);
  ASSERT_TRUE(head);
  std::vector<plat::tiff::Directory> dirs;
  plat::tiff::DirectoryWalk walk(source, head->order, head->firstDirectory);
  for (plat::tiff::Directory d; walk.next(d);) dirs.push_back(d);
  ASSERT_EQ(dirs.size(), 3u);
  ik::Probe p;
  ASSERT_EQ(ik::probeMemory(bytes, 1, p), ik::Status::Ok);
  EXPECT_EQ(p.pages, 3u);

  // Cut inside the last directory, then just before it.
  for (const uint64_t cut : {uint64_t(dirs[2].offset) + 6, uint64_t(dirs[2].offset)}) {
    const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
    EXPECT_EQ(ik::probeMemory(part, 1, p), ik::Status::Corrupt) << cut;
    const std::string cutPath = dir.at("cut" + std::to_string(cut) + ".tif");
    ASSERT_EQ(plat::file::replaceContent(cutPath, part), plat::file::Status::Ok);
    if (part.size() > (64u << 10)) {
      EXPECT_EQ(ik::probe(cutPath, 2, p), ik::Status::Corrupt) << cut;
    }
    ik::Bitmap b;
    EXPECT_NE(ik::load(cutPath, 9, 24, b), ik::Status::Ok) << cut;
  }

  // The second directory's link back to the first: two pages.
  std::vector<uint8_t> looped = bytes;
  const size_t link = dirs[1].offset + 2 + 12u * dirs[1].count;
  for (int i = 0; i < 4; ++i) {
    const int shift = 8 * (head->order.big ? 3 - i : i);
    looped[link + i] = uint8_t(dirs[0].offset >> shift);
  }
  ASSERT_EQ(ik::probeMemory(looped, 1, p), ik::Status::Ok);
  EXPECT_EQ(p.pages, 2u);
}

// Hostile files: every cut of a valid file, and headers that lie about
// their size, give a result, never a crash or a giant allocation.
TEST(HostileFiles, TruncatedAndLyingFilesFailCleanly) {
  ik::Limits small;
  small.maxBitmapBytes = 16 << 20;
  const ik::Coding codings[] = {ik::Coding::None,  ik::Coding::BmpRle,       ik::Coding::Jpeg422,
                                ik::Coding::Png,   ik::Coding::TiffT6,       ik::Coding::TiffJpeg444,
                                ik::Coding::TiffLossless, ik::Coding::TiffNone};
  for (ik::Coding c : codings) {
    std::vector<uint8_t> file;
    ik::Bitmap page = testBitmap(c == ik::Coding::TiffT6 ? 1 : c == ik::Coding::BmpRle ? 8 : 24);
    ASSERT_EQ(ik::encode(page, {c, 50, 0}, file), ik::Status::Ok);
    for (size_t cut = 0; cut < file.size(); cut += 1 + file.size() / 97) {
      std::span<const uint8_t> part(file.data(), cut);
      ik::Probe p;
      ik::Bitmap b;
      ik::probeMemory(part, 1, p);
      ik::Status s = ik::loadMemory(part, 1, 24, b, small);
      if (c != ik::Coding::TiffLossless && c != ik::Coding::TiffT6) {
        EXPECT_NE(s, ik::Status::Ok) << int(c) << " cut at " << cut;
      }
    }
  }
  // Run-length bitmaps whose runs stop before the end-of-bitmap code: 8 x 8
  // with a palette of two and two bytes of runs (one run of two pixels).
  const std::vector<uint8_t> cutRle = {
      0x42, 0x4d, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3e, 0x00, 0x00, 0x00, 0x28, 0x00,
      0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00,
      0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x00, 0x02, 0x05,
  };
  for (int depth : {8, 4}) {
    std::vector<uint8_t> f = cutRle;
    f[28] = static_cast<uint8_t>(depth);
    f[30] = depth == 8 ? 1 : 2;
    ik::Bitmap b;
    EXPECT_EQ(ik::loadMemory(f, 1, 8, b), ik::Status::Corrupt) << "RLE" << depth;
    EXPECT_TRUE(b.empty());
    f.insert(f.end(), {0, 0, 4, 5, 0, 1});  // the line ended, one more run, end of bitmap
    EXPECT_EQ(ik::loadMemory(f, 1, 8, b), ik::Status::Ok) << "RLE" << depth;
  }
  // JPEG scans that stop short but end in an end-of-image marker (a cut file
  // closed again; a header claiming more lines than the scan holds) are as
  // damaged as a cut file: the rest would be made-up grey.
  {
    std::vector<uint8_t> jpeg;
    ASSERT_EQ(ik::encode(testBitmap(24), {ik::Coding::Jpeg422, 50, 0}, jpeg), ik::Status::Ok);
    std::vector<uint8_t> closed(jpeg.begin(), jpeg.end() - (jpeg.size() / 4));
    closed.insert(closed.end(), {0xFF, 0xD9});
    std::vector<uint8_t> taller = jpeg;
    for (size_t i = 2; i + 8 < taller.size(); ++i) {
      if (taller[i] == 0xFF && taller[i + 1] == 0xC0) {
        taller[i + 5] = 0x17, taller[i + 6] = 0x70;  // 61 lines claimed as 6000
        break;
      }
    }
    for (const auto* file : {&closed, &taller}) {
      ik::Bitmap b;
      EXPECT_EQ(ik::loadMemory(*file, 1, 24, b), ik::Status::Corrupt) << (file == &closed ? "closed" : "taller");
    }
  }
  // JPEG and PNG headers claiming pages their data cannot hold are found
  // damaged before the page's memory is weighed or taken (the page fits
  // the default limits, not these); white pages of that size, which code
  // the smallest, still read.
  {
    ik::Limits tiny;
    tiny.maxBitmapBytes = 1 << 20;
    std::vector<uint8_t> jpeg, png;
    ASSERT_EQ(ik::encode(testBitmap(24), {ik::Coding::Jpeg422, 50, 0}, jpeg), ik::Status::Ok);
    for (size_t i = 2; i + 8 < jpeg.size(); ++i)
      if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
        jpeg[i + 5] = jpeg[i + 7] = 0x3E, jpeg[i + 6] = jpeg[i + 8] = 0x80;  // 16000 x 16000
        break;
      }
    ASSERT_EQ(ik::encode(testBitmap(24), {ik::Coding::Png, 0, 0}, png), ik::Status::Ok);
    png[18] = png[22] = 0x3E, png[19] = png[23] = 0x80;  // 16000 x 16000
    const uint32_t crc = crc32Of(&png[12], 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    for (const auto* file : {&jpeg, &png}) {
      ik::Probe p;
      ASSERT_EQ(ik::probeMemory(*file, 1, p), ik::Status::Ok);
      EXPECT_EQ(p.page.width, 16000u);
      ik::Bitmap b;
      EXPECT_EQ(ik::loadMemory(*file, 1, 24, b, tiny), ik::Status::Corrupt) << (file == &png ? "PNG" : "JPEG");
    }
    ik::Bitmap white;
    ASSERT_TRUE(white.create(4000, 3000, 24));
    for (uint32_t k = 0; k < 3000; ++k) std::memset(white.line(k), 0xFF, 3 * 4000);
    for (const ik::Coding c : {ik::Coding::Jpeg444, ik::Coding::Png}) {
      std::vector<uint8_t> file;
      ASSERT_EQ(ik::encode(white, {c, 0, 0}, file), ik::Status::Ok);
      ik::Bitmap b;
      EXPECT_EQ(ik::loadMemory(file, 1, 24, b), ik::Status::Ok) << int(c) << ": " << file.size() << " bytes";
    }
  }
  // Headers claiming huge pages.
  std::vector<uint8_t> bmp;
  ASSERT_EQ(ik::encode(testBitmap(24, 8, 8), {ik::Coding::None, 0, 0}, bmp), ik::Status::Ok);
  uint32_t huge = 60000;
  std::memcpy(&bmp[18], &huge, 4);
  std::memcpy(&bmp[22], &huge, 4);
  ik::Bitmap b;
  EXPECT_NE(ik::loadMemory(bmp, 1, 24, b, small), ik::Status::Ok);
  EXPECT_EQ(ik::loadMemory(bmp, 1, 24, b), ik::Status::Corrupt);  // the rows are not there
  EXPECT_TRUE(b.empty());
  std::vector<uint8_t> png;
  ASSERT_EQ(ik::encode(testBitmap(8, 8, 8), {ik::Coding::Png, 0, 0}, png), ik::Status::Ok);
  png[16] = png[20] = 0x00, png[17] = png[21] = 0xF0;  // 61440 x 61440, CRC now wrong
  EXPECT_NE(ik::loadMemory(png, 1, 8, b, small), ik::Status::Ok);
  std::vector<uint8_t> nothing = {'B', 'M'};
  ik::Probe p;
  EXPECT_NE(ik::probeMemory(nothing, 1, p), ik::Status::Ok);
  std::vector<uint8_t> text(100, 'x');
  EXPECT_EQ(ik::probeMemory(text, 1, p), ik::Status::Format);
  EXPECT_EQ(ik::probe("/no/such/file.png", 1, p), ik::Status::NotFound);
}

}  // namespace

// A pipe, a folder or a device given where a picture is expected is refused
// at once by the kit's own opens, whichever call a caller makes: none of
// them waits for a pipe's writer.
TEST(NotAFile, EveryOpenOfTheKitRefusesItAtOnce) {
  testkit::TempFolder dir;
  const std::string pipe = dir.at("scan.tif");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  using Call = std::function<ik::Status(const std::string&)>;
  const std::pair<const char*, Call> calls[] = {
      {"probe",
       [](const std::string& path) {
         ik::Probe p;
         return ik::probe(path, 1, p);
       }},
      {"load",
       [](const std::string& path) {
         ik::Bitmap b;
         return ik::load(path, 1, 1, b);
       }},
      {"deletePage", [](const std::string& path) { return ik::deletePage(path, 1); }},
  };
  for (const std::string& path : {pipe, dir.path(), std::string("/dev/null")}) {
    for (const auto& [name, call] : calls) {
      auto result = std::async(std::launch::async, call, path);
      if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // A writer lets the waiting open go, so that the test ends.
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        ADD_FAILURE() << name << " of " << path << " waited";
        result.wait();
        if (writer >= 0) ::close(writer);
        continue;
      }
      EXPECT_EQ(result.get(), ik::Status::Unreadable) << name << " of " << path;
    }
  }
}

// A file read whole by its path is read through the open that checked it
// is a regular file: one open, so that what takes the path's place between
// a check and a second open is never read.  The opens of the file are
// counted as the kernel reports them.
TEST(NotAFile, AFileReadWholeIsOpenedOnce) {
  testkit::TempFolder dir;
  const ik::Bitmap page = testBitmap(1);
  const std::string path = dir.at("two.tif");
  savedPages(path, {{&page, ik::Coding::TiffNone}, {&page, ik::Coding::TiffNone}});
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, path.c_str(), IN_OPEN), 0);
  EXPECT_EQ(ik::deletePage(path, 1), ik::Status::Ok);
  // The events are queued as the opens happen: all are there by now.
  int opens = 0;
  alignas(inotify_event) char events[4096];
  for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(events + at);
      opens += (e->mask & IN_OPEN) ? 1 : 0;
      at += ssize_t(sizeof(inotify_event) + e->len);
    }
  }
  ::close(watch);
  EXPECT_EQ(opens, 1);
  ik::Probe p;
  ASSERT_EQ(ik::probe(path, 1, p), ik::Status::Ok);
  EXPECT_EQ(p.pages, 1u);
}

// 16-bit colour map levels read as the nearest 8-bit level (a plain shift
// reads some a step high), and the kit's own palettes (v * 257) read back
// exactly; a map whose levels all fit 8 bits is taken as it stands.
TEST(Palette, ColourMapLevelsReadAsTheNearestEightBitLevel) {
  struct Case {
    uint16_t level;
    uint8_t expected;
  };
  const Case cases[] = {{0, 0},         {0x0080, 0},   {0x0081, 1},   {0x0100, 1},   {0x7F00, 127},
                        {0x8000, 128},  {0xC000, 191}, {0xFE00, 253}, {0xFF00, 254}, {0xFF7E, 254}, {0xFF7F, 255},
                        {0xFFFF, 255}};
  // A 2-bit palette page of four pixels, entries 0 to 3: entry 0's red is
  // the case's level, its green and blue levels the shift reads wrongly.
  for (const Case& c : cases) {
    testkit::TiffBuilder b;
    b.page().longValue(256, 4).longValue(257, 1).shortValue(258, 2).shortValue(259, 1).shortValue(262, 3);
    b.shorts(320, {c.level, 0, 0, 0xFFFF, 0xFE00, 0, 0, 0, 0x0100, 0, 0, 0});
    b.shortValue(277, 1).strips({std::string(1, '\x1B')});  // pixels 0, 1, 2, 3
    const std::string file = b.build();
    ik::Bitmap got;
    ASSERT_EQ(ik::loadMemory({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, 1, 24, got), ik::Status::Ok)
        << c.level;
    const uint8_t* px = got.line(0);  // blue, green, red
    EXPECT_EQ(px[2], c.expected) << c.level;
    EXPECT_EQ(px[1], 253) << c.level;
    EXPECT_EQ(px[0], 1) << c.level;
    EXPECT_EQ(px[9 + 2], 255) << c.level;
  }
  // Every 8-bit level written in a palette reads back as it was.
  ik::Bitmap page;
  ASSERT_TRUE(page.create(256, 1, 8));
  for (uint32_t i = 0; i < 256; ++i) {
    page.setPaletteEntry(i, uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
    page.line(0)[i] = uint8_t(i);
  }
  std::vector<uint8_t> file;
  ASSERT_EQ(ik::encode(page, {ik::Coding::TiffLossless, 0, 0}, file), ik::Status::Ok);
  ik::Bitmap back;
  ASSERT_EQ(ik::loadMemory(file, 1, 8, back), ik::Status::Ok);
  ASSERT_EQ(back.bits(), 8);
  EXPECT_EQ(std::memcmp(back.palette(), page.palette(), 4 * 256), 0);
  // Levels of an 8-bit-valued map stand as they are.
  testkit::TiffBuilder small;
  small.page().longValue(256, 2).longValue(257, 1).shortValue(258, 1).shortValue(259, 1).shortValue(262, 3);
  small.shorts(320, {10, 200, 20, 210, 30, 220}).shortValue(277, 1).strips({std::string(1, '\x40')});
  const std::string eight = small.build();
  ik::Bitmap e;
  ASSERT_EQ(ik::loadMemory({reinterpret_cast<const uint8_t*>(eight.data()), eight.size()}, 1, 24, e), ik::Status::Ok);
  EXPECT_EQ(e.line(0)[0], 30);
  EXPECT_EQ(e.line(0)[3 + 2], 200);
}

// A fax-coded page decodes from a few bytes at any size (an MMR white line
// is one bit), so its size alone decides: the pages the suite writes and
// scans, long ones included, load (weighed at the depth they load at, not
// as colour); one past the bound is too large before any of its memory is
// taken.
TEST(FaxPages, ASizeBeyondAnyFaxPageIsTooLarge) {
  struct Case {
    const char* name;
    uint32_t width, lines;
    ik::Status expected;
  };
  const Case cases[] = {
      {"A3 at 400 dpi", 4864, 6614, ik::Status::Ok},
      {"A4 at 1200 dpi", 9921, 14031, ik::Status::Ok},
      {"a long page", 1728, 65535, ik::Status::Ok},
      {"a long A3 page at 400 dpi", 4864, 65535, ik::Status::Ok},
      {"at the bound", 8192, 65535, ik::Status::Ok},
      {"a byte a line past it", 8193, 65535, ik::Status::TooLarge},
      {"60000 square", 60000, 60000, ik::Status::TooLarge},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ik::faxPageFits(c.width, c.lines), c.expected == ik::Status::Ok) << c.name;
    testkit::TiffBuilder b;
    b.faxPage(c.width, c.lines, std::string((c.lines + 7) / 8, '\xFF'), 4);
    const std::string file = b.build();
    ik::Bitmap got;
    const ik::Status s =
        ik::loadMemory({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, 1, 1, got);
    EXPECT_EQ(s, c.expected) << c.name;
    if (s != ik::Status::Ok) continue;
    EXPECT_EQ(got.width(), c.width) << c.name;
    EXPECT_EQ(got.height(), c.lines) << c.name;
    const uint8_t white = got.palette()[0] > got.palette()[4] ? 0x00 : 0xFF;
    EXPECT_EQ(got.line(c.lines - 1)[0], white) << c.name;
  }
  EXPECT_STREQ(ik::describe(ik::Status::TooLarge), "image too large");
}

// A document's page may take what the largest scan takes and no more: a
// colour page past it is too large before its strips are read, whatever
// they would have held.
TEST(DocumentPages, APageBeyondTheLargestScanIsTooLarge) {
  struct Case {
    const char* name;
    uint32_t width, lines;
    uint16_t bits;
    bool fits;
  };
  const Case cases[] = {
      {"A3 at 400 dpi in colour", 4677, 6614, 24, true},
      {"A3 at 720 dpi in colour", 8419, 11906, 24, true},
      {"a long fax page", 4864, 65535, 1, true},
      {"16000 square in colour", 16000, 16000, 24, false},
      {"20000 square in colour", 20000, 20000, 24, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ik::Bitmap::fits(c.width, c.lines, c.bits, ik::kDocumentPageLimits), c.fits) << c.name;
    if (c.fits || c.bits != 24) continue;
    testkit::TiffBuilder b;
    b.claimedColourPage(c.width, c.lines, 5);
    const std::string file = b.build();
    ik::Bitmap got;
    ik::clearPageRefusal();
    EXPECT_EQ(ik::loadMemory({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, 1, 24, got,
                             ik::kDocumentPageLimits),
              ik::Status::TooLarge)
        << c.name;
    // The refusal names the page and the bound it passed.
    const std::optional<ik::PageRefusal> refused = ik::lastPageRefusal();
    ASSERT_TRUE(refused) << c.name;
    EXPECT_EQ(refused->width, c.width) << c.name;
    EXPECT_EQ(refused->height, c.lines) << c.name;
    EXPECT_EQ(refused->limit, ik::kDocumentPageLimits.maxBitmapBytes) << c.name;
  }
}

// A refusal in words: the sides, the page's megabytes and the bound's,
// where the text asks for them; a page just past the bound never reads as
// the bound's own figure.
TEST(DocumentPages, ARefusalIsToldWithTheSizeAndTheBound) {
  const std::string text = "The page is %1 by %2 dots, which take %3 MB; a page may take at most %4 MB.";
  struct Case {
    ik::PageRefusal refusal;
    const char* told;
  };
  const Case cases[] = {
      {{20000, 20000, 24, 1200000000ull, 512ull << 20},
       "The page is 20000 by 20000 dots, which take 1144 MB; a page may take at most 512 MB."},
      {{13380, 13380, 24, (512ull << 20) + 1000, 512ull << 20},
       "The page is 13380 by 13380 dots, which take 513 MB; a page may take at most 512 MB."},
      {{60000, 60000, 1, 450000000ull, ik::kMaxFaxPageBytes},
       "The page is 60000 by 60000 dots, which take 429 MB; a page may take at most 64 MB."},
  };
  for (const Case& c : cases) EXPECT_EQ(ik::refusalText(text, c.refusal), c.told);
  EXPECT_EQ(ik::refusalText("%5 %% %", cases[0].refusal), "%5 %% %");
  // A fax page too large for any fax is refused by its size alone.
  ik::clearPageRefusal();
  testkit::TiffBuilder fax;
  fax.faxPage(60000, 60000, std::string(64, '\0'), 4);
  const std::string file = fax.build();
  ik::Bitmap got;
  EXPECT_EQ(ik::loadMemory({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, 1, 1, got),
            ik::Status::TooLarge);
  ASSERT_TRUE(ik::lastPageRefusal());
  EXPECT_EQ(ik::lastPageRefusal()->limit, ik::kMaxFaxPageBytes);
}
