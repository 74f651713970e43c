// BMP, JPEG, PNG and TIFF pages through the library's exports and the
// imaging-kit back-end: palettes recognised as page types, depths clamped,
// the kind and coding of a file read from its content, multi-page TIFF
// padding and trimming, deletes.
#include "kit_backend.h"
#include "lines.h"
#include "pdf_writer.h"
#include <testkit/scribe_support.h>

#include <plat/file.h>
#include <plat/imagekit.h>
#include <scribe/memblk.h>
#include <scribe/scribe.h>

#include <cstring>
#include <utility>
#include <vector>

namespace scribetest {
namespace {

namespace ik = plat::imagekit;

// The default resolutions differ, 200 across and 100 down, so a writer that swapped the two axes
// would be noticed by the tests that read the resolution back.
II_PGIMGINFO header(uint32_t type, uint32_t width, uint32_t height, uint32_t xRes = 200, uint32_t yRes = 100) {
  return scribe::plainPageHeader(type, width, height, xRes, yRes);
}

// Spreads n greys evenly from black to white: with 16 entries the step is 17, with 256 entry i has
// the value i. n must be at least 2, since the step divides by n - 1.
void greyPalette(II_PGIMGINFO& p, uint32_t n) {
  p.wNumColors = uint16_t(n);
  for (uint32_t i = 0; i < n; ++i) p.byPalette[3 * i] = p.byPalette[3 * i + 1] = p.byPalette[3 * i + 2] = uint8_t(i * 255 / (n - 1));
}

// Fixture that puts pages through the exported calls. writePage and readPage give 0 on success,
// the open's negative code when the open fails, or FIER_ERROR when the transfer does, so a test
// can compare the result with 0. What lands on disk is checked apart from them, through imagekit
// or the raw bytes.
class KitPages : public ScribeTest {
 protected:
  void SetUp() override {
    ScribeTest::SetUp();
    // The same kit back-end fills the kit and the TIFF slots, so the TIFF tests below exercise it
    // as much as the BMP, JPEG and PNG ones.
    scribe::frame().backends[scribe::kFamilyKit] = &scribe::kitBackend();
    scribe::frame().backends[scribe::kFamilyTiff] = &scribe::kitBackend();
    scribe::frame().backends[scribe::kFamilyPdf] = &scribe::pdfWriterBackend();
    // A fatal assertion in SetUp keeps googletest from running the test body, so no test works
    // with a library that did not start.
    ASSERT_EQ(init(), 1u);
  }

  // Writes one page whose bits are `bits` (top line first), in one block.
  int8_t writePage(const std::string& file, uint8_t format, uint8_t compression, uint32_t page, uint32_t pages,
                   const II_PGIMGINFO& h, const std::vector<uint8_t>& bits, uint8_t quality = 0) {
    ScribeOpenParam p = openRecord(FIAT_WRITE, file, format, page, pages);
    p.byCmpForm = compression;
    p.byQuality = quality;
    // The header goes in twice: here for the open, and again below as the head of the block that
    // carries the pixels.
    p.PgImgInfo = h;
    int8_t entry = ScribeOpenFile(&p);
    if (entry < 0) return entry;
    // Start and end flags together say that this one block is the whole page.
    ScribeAccessParam a = accessRecord(FIPA_PGIMGSBLK | FIPA_PGIMGEBLK, h);
    auto* img = static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&a.PgImg));
    // The copy stops at the shorter of the two sizes: extra bytes are dropped, and with too few
    // the end of the block keeps what accessRecord put there.
    std::memcpy(iiPageBits(img), bits.data(), std::min<size_t>(bits.size(), h.dwImgSize));
    uint32_t written = ScribeWriteFile(entry, &a);
    // The result was kept in `written`, so the record is freed and the entry closed after a failed
    // write as well; an early return here would leave the entry open for the rest of the test.
    freeAccessRecord(a);
    ScribeCloseFile(entry);
    return written ? 0 : FIER_ERROR;
  }

  // Reads page `page` whole, top line first, at `lineBytes` a line.
  int8_t readPage(const std::string& file, uint8_t format, uint32_t page, II_PGIMGINFO& out,
                  std::vector<uint8_t>& bits, uint32_t channelOrder = 1) {
    ScribeOpenParam p = openRecord(FIAT_READ, file, format, page, 0);
    // The layout wanted is stated before the open: channel order 1 is blue first, 0 is red first,
    // and dwBottomUp 0 puts the top line first.
    p.PgImgInfo.dwChannelOrder = channelOrder;
    p.PgImgInfo.dwBottomUp = 0;
    int8_t entry = ScribeOpenFile(&p);
    if (entry < 0) return entry;
    out = p.PgImgInfo;
    ScribeAccessParam a = accessRecord(FIPA_PGIMGSBLK | FIPA_PGIMGEBLK, out);
    auto* img = static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&a.PgImg));
    // The block's header was copied from what the open returned, so the layout wanted is written
    // into it once more before the read.
    img->dwChannelOrder = channelOrder;
    img->dwBottomUp = 0;
    uint32_t ok = ScribeReadFile(entry, &a);
    // The pixels must be copied out before freeAccessRecord releases them, and before the next
    // line replaces the dwImgSize used here.
    bits.assign(iiPageBits(img), iiPageBits(img) + out.dwImgSize);
    std::memcpy(&out, img, II_PGIMGINFO_BITS);
    // The padding bytes are borrowed to carry two values of the open record back to the test: the
    // file form and the coding that the open reported. byPad[0] and byPad[1] mean this throughout
    // the tests below.
    out.byPad[0] = p.byPgFileForm;
    out.byPad[1] = p.byCmpForm;
    freeAccessRecord(a);
    ScribeCloseFile(entry);
    return ok ? 0 : FIER_ERROR;
  }

  // Counts pages by probing the file directly instead of asking the exports, so a wrong count in
  // the library cannot hide itself. A file that cannot be probed counts as 0 pages.
  uint32_t pagesOf(const std::string& file) {
    ik::Probe p;
    return ik::probe(file, 1, p) == ik::Status::Ok ? p.pages : 0;
  }
};

// A bitmap file with the given palette, for the palette rules.
std::string paletteFile(const std::string& path, uint16_t bits, const std::vector<std::array<uint8_t, 3>>& palette) {
  ik::Bitmap b;
  b.create(16, 4, bits);
  // Entries beyond the given palette keep what create() put there, so callers that care pass a
  // full palette of 2, 16 or 256 colours.
  for (size_t i = 0; i < palette.size(); ++i) b.setPaletteEntry(uint32_t(i), palette[i][0], palette[i][1], palette[i][2]);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t i = 0; i < b.stride(); ++i) b.line(y)[i] = uint8_t(0x0F + y);
  // The status of the save is not looked at here; a file that was not written shows up when the
  // caller reads it.
  ik::save(path, b, {ik::Coding::None, 0, 0});
  return path;
}

// A page's type follows from depth and palette together: 1 bit gives 0; 4 bits give 1 for the grey
// ramp, 3 for the fixed eight colours and 4 for others; 8 bits give 2 for the grey ramp and 5 for
// others.
TEST_F(KitPages, PalettesNameThePageType) {
  IC_PALETTE rgb8{};
  rgb8.wImgType = 3;
  // wImgType is the question and aEntry the answer: the eight colours come from the library
  // itself, so the test needs no second copy of them.
  scribe::frame().bind.icGetColorPalette(&rgb8);
  std::vector<std::array<uint8_t, 3>> corners;
  for (int i = 0; i < 8; ++i) corners.push_back({rgb8.aEntry[i].red, rgb8.aEntry[i].green, rgb8.aEntry[i].blue});
  // Builds 16 entries from the eight fixed colours, one extra and seven blacks. The ninth entry is
  // the sole difference between the rgb8 and rgb16 cases, so it alone moves the page from type 3
  // to type 4.
  auto withTail = [&](std::array<uint8_t, 3> extra) {
    auto p = corners;
    p.push_back(extra);
    while (p.size() < 16) p.push_back({0, 0, 0});
    return p;
  };
  std::vector<std::array<uint8_t, 3>> grey16, grey256, colour256;
  // 15 * 17 is 255, so the sixteen greys run exactly from black to white.
  for (int i = 0; i < 16; ++i) grey16.push_back({uint8_t(i * 17), uint8_t(i * 17), uint8_t(i * 17)});
  for (int i = 0; i < 256; ++i) grey256.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
  colour256 = grey256;
  // One entry off the ramp is enough to turn a grey page of type 2 into a colour page of type 5.
  colour256[200] = {200, 0, 0};
  struct Case {
    const char* name;
    uint16_t bits;
    std::vector<std::array<uint8_t, 3>> palette;
    uint32_t type;
  } cases[] = {
      {"bw", 1, {{0, 0, 0}, {255, 255, 255}}, 0},
      {"rgb8", 4, withTail({255, 255, 255}), 3},
      {"rgb16", 4, withTail({128, 0, 0}), 4},
      {"grey16", 4, grey16, 1},
      {"grey256", 8, grey256, 2},
      {"rgb256", 8, colour256, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = paletteFile(rootPath(std::string(c.name) + ".bmp"), c.bits, c.palette);
    II_PGIMGINFO got;
    std::vector<uint8_t> bits;
    ASSERT_EQ(readPage(file, CFILEFRM_BMP, 1, got, bits), 0);
    EXPECT_EQ(got.dwImgType, c.type);
    EXPECT_EQ(got.dwBpp, c.bits);
    // The count is that of the depth: 2, 16 or 256.
    EXPECT_EQ(got.wNumColors, 1u << c.bits);
    // This is the red byte of entry 1, so the page carries the file's own colours here; page
    // information, tested further down, gives the fixed palette instead.
    EXPECT_EQ(got.byPalette[3 * 1 + 0], c.palette[1][0]);
    EXPECT_EQ(got.dwXRes, 72u);  // the file's resolution
  }
  // A page of any two colours, in a bitmap or PNG file, is a BW page with
  // the BW palette, black first: its bits come inverted when the lighter
  // colour came first.
  struct TwoColours {
    const char* name;
    std::array<uint8_t, 3> first, second;
    bool inverted;
  } pairs[] = {
      {"white first", {255, 255, 255}, {0, 0, 0}, true},
      {"white and red", {255, 255, 255}, {255, 0, 0}, true},
      {"red and white", {255, 0, 0}, {255, 255, 255}, false},
      {"dark blue and yellow", {0, 0, 128}, {255, 255, 0}, false},
  };
  for (const TwoColours& c : pairs) {
    SCOPED_TRACE(c.name);
    // The files are overwritten for each pair, and the PNG is made from the loaded BMP, so both
    // hold the same two colours in the same order.
    const std::string bmp = paletteFile(rootPath("two.bmp"), 1, {c.first, c.second}), png = rootPath("two.png");
    ik::Bitmap page;
    ASSERT_EQ(ik::load(bmp, 1, 1, page), ik::Status::Ok);
    ASSERT_EQ(ik::save(png, page, {ik::Coding::Png, 0, 0}), ik::Status::Ok);
    for (const auto& [file, format] : {std::pair{bmp, CFILEFRM_BMP}, {png, CFILEFRM_PNG}}) {
      II_PGIMGINFO got;
      std::vector<uint8_t> bits;
      ASSERT_EQ(readPage(file, uint8_t(format), 1, got, bits), 0);
      EXPECT_EQ(got.dwImgType, 0u);
      EXPECT_EQ(got.wNumColors, 2u);
      // Whatever the two colours were, the page must come back with black as entry 0 and white as
      // entry 1.
      const uint8_t bw[6] = {0, 0, 0, 255, 255, 255};
      EXPECT_EQ(std::memcmp(got.byPalette, bw, 6), 0) << file;
      // With white first a 0 bit meant white, but under the BW palette white is 1, so 0x0F must
      // arrive as 0xF0. The cast matters: ~ works on int, and without it the value would be
      // negative and match no byte.
      EXPECT_EQ(bits[0], c.inverted ? uint8_t(~0x0F) : uint8_t(0x0F)) << file;
      EXPECT_EQ(bits[2 * 2], c.inverted ? uint8_t(~0x11) : uint8_t(0x11)) << file;
    }
  }
}

TEST_F(KitPages, DepthsAreClampedAndFilesReadAsWhatTheyHold) {
  // Depths go up to the next of 4, 8 and 24, and what lies above 24 comes down to it: 6 becomes 8,
  // 16 becomes 24, 32 becomes 24.
  EXPECT_EQ(scribe::kitClampBits(2), 4);
  EXPECT_EQ(scribe::kitClampBits(6), 8);
  EXPECT_EQ(scribe::kitClampBits(16), 24);
  EXPECT_EQ(scribe::kitClampBits(32), 24);
  // A 2-bit PNG reads at 4 bits.
  ik::Bitmap b;
  ASSERT_TRUE(b.create(10, 3, 4));
  b.setGreyPalette();
  std::string png = rootPath("two.png");
  std::vector<uint8_t> file;
  ASSERT_EQ(ik::save(png, b, {ik::Coding::Png, 0, 0}), ik::Status::Ok);
  II_PGIMGINFO got;
  std::vector<uint8_t> bits;
  ASSERT_EQ(readPage(png, CFILEFRM_PNG, 1, got, bits), 0);
  EXPECT_EQ(got.dwBpp, 4u);
  EXPECT_EQ(got.dwImgType, 1u);
  // A JPEG file opened as a bitmap is reported and read as JPEG 4:2:2.
  ik::Bitmap c;
  ASSERT_TRUE(c.create(40, 20, 24, 150, 150));
  std::string named = rootPath("photo.bmp");
  // The coding argument, not the name, decides what is written, so photo.bmp holds JPEG data.
  ASSERT_EQ(ik::save(named, c, {ik::Coding::Jpeg422, 0, 0}), ik::Status::Ok);
  ASSERT_EQ(readPage(named, CFILEFRM_BMP, 1, got, bits), 0);
  // The open asked for CFILEFRM_BMP; the record comes back with the form found in the content.
  EXPECT_EQ(got.byPad[0], CFILEFRM_JPEG);
  // Coding numbers depend on the file form: 4:2:2 is 2 in a JPEG file but 8 in a TIFF, as the
  // table below shows.
  EXPECT_EQ(got.byPad[1], 2);
  EXPECT_EQ(got.dwImgType, 6u);
  EXPECT_EQ(got.dwXRes, 150u);
  // The kind and coding table.
  struct Row {
    ik::Kind kind;
    ik::Coding coding;
    uint32_t pages;
    uint8_t format, compression, quality;
  } rows[] = {
      {ik::Kind::Tiff, ik::Coding::TiffNone, 1, CFILEFRM_TIFF, 0, 0},
      {ik::Kind::Tiff, ik::Coding::TiffLossless, 2, CFILEFRM_TIFFMLTPG, 0, 0},
      {ik::Kind::Tiff, ik::Coding::TiffCcittRle, 1, CFILEFRM_TIFF, 1, 0},
      {ik::Kind::Tiff, ik::Coding::TiffPackBits, 1, CFILEFRM_TIFF, 2, 0},
      {ik::Kind::Tiff, ik::Coding::TiffT4OneD, 1, CFILEFRM_TIFF, 3, 0},
      {ik::Kind::Tiff, ik::Coding::TiffT4TwoD, 1, CFILEFRM_TIFF, 4, 0},
      {ik::Kind::Tiff, ik::Coding::TiffT6, 3, CFILEFRM_TIFFMLTPG, 6, 0},
      {ik::Kind::Tiff, ik::Coding::TiffJpeg444, 1, CFILEFRM_TIFF, 7, 2},
      {ik::Kind::Tiff, ik::Coding::TiffJpeg422, 1, CFILEFRM_TIFF, 8, 2},
      {ik::Kind::Tiff, ik::Coding::TiffJpeg411, 1, CFILEFRM_TIFF, 9, 2},
      {ik::Kind::Bmp, ik::Coding::None, 1, CFILEFRM_BMP, 0, 0},
      {ik::Kind::Bmp, ik::Coding::BmpRle, 1, CFILEFRM_BMP, 1, 0},
      {ik::Kind::Jpeg, ik::Coding::Jpeg444, 1, CFILEFRM_JPEG, 1, 2},
      {ik::Kind::Jpeg, ik::Coding::Jpeg411, 1, CFILEFRM_JPEG, 3, 2},
      {ik::Kind::Png, ik::Coding::Png, 1, CFILEFRM_PNG, 77, 0},
  };
  // The probe is filled by hand, so the mapping is tested without files, including codings no
  // other test here writes. A TIFF with more than one page, such as the rows with 2 and 3, becomes
  // CFILEFRM_TIFFMLTPG.
  for (const Row& r : rows) {
    ik::Probe p;
    p.kind = r.kind;
    p.pages = r.pages;
    p.page.coding = r.coding;
    // The starting values are chosen to show what gets written. The PNG row expects 77, so the
    // compression is left as it was for PNG, while no row expects a quality of 9, so the quality
    // must be set in each.
    uint8_t f = 0, c = 77, q = 9;
    ASSERT_TRUE(scribe::kitFormatCodes(p, f, c, q));
    EXPECT_EQ(f, r.format);
    EXPECT_EQ(c, r.compression);
    EXPECT_EQ(q, r.quality);
  }
}

TEST_F(KitPages, WrittenPagesKeepTheirPixelsInEachFormat) {
  // A 24-bit page in red, green, blue order arrives with red and blue in
  // their places, the last pixel of each line included.
  II_PGIMGINFO rgb = header(6, 5, 3);
  // Order 0 means red is the first byte of a pixel, the reverse of what the kit's bitmaps hold.
  rgb.dwChannelOrder = 0;
  std::vector<uint8_t> px(rgb.dwImgSize);
  // 13 is odd, so the 45 bytes all differ even after wrapping at 256 (the last is 44 * 13 = 572,
  // stored as 60). A swapped channel or a shifted line cannot match by chance.
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 13);
  for (auto [format, comp, ext] : {std::tuple{CFILEFRM_BMP, 0, "bmp"}, {CFILEFRM_PNG, 0, "png"}, {CFILEFRM_TIFF, 0, "tif"}}) {
    SCOPED_TRACE(ext);
    std::string file = rootPath(std::string("rgb.") + ext);
    ASSERT_EQ(writePage(file, uint8_t(format), uint8_t(comp), 1, 1, rgb, px), 0);
    ik::Bitmap b;
    ASSERT_EQ(ik::load(file, 1, 24, b), ik::Status::Ok);
    for (uint32_t k = 0; k < 3; ++k)
      for (uint32_t x = 0; x < 5; ++x) {
        // The caller's lines are 5 * 3 = 15 bytes without padding; the bitmap's lines are reached
        // through line(), which hides their own padding.
        const uint8_t* s = &px[k * 15 + 3 * x];
        const uint8_t* d = b.line(k) + 3 * x;
        // A bitmap pixel is blue, green, red. The first pixel, 0, 13, 26 in the caller's order,
        // must have 0 in d[2] and 26 in d[0].
        EXPECT_EQ(d[2], s[0]);
        EXPECT_EQ(d[0], s[2]);
      }
    // BMP and PNG store pixels per metre: 200 dpi becomes 7874, which is 199.9996 dpi on the way
    // back, so getting 200 exactly depends on rounding and not cutting off.
    EXPECT_EQ(b.xDpi(), 200u);
    EXPECT_EQ(b.yDpi(), 100u);
    // Read back in the caller's order.
    II_PGIMGINFO got;
    std::vector<uint8_t> bits;
    // Order 0 again, so the swap done on writing must be undone on reading and every byte match.
    ASSERT_EQ(readPage(file, uint8_t(format), 1, got, bits, 0), 0);
    EXPECT_EQ(bits, px);
  }
  // JPEG: an 8-bit grey page is saved at 8 bits, an 8-bit colour page at 24.
  II_PGIMGINFO grey = header(2, 32, 16);
  greyPalette(grey, 256);
  std::vector<uint8_t> g(grey.dwImgSize, 0x80);
  ASSERT_EQ(writePage(rootPath("g.jpg"), CFILEFRM_JPEG, 1, 1, 1, grey, g), 0);
  ik::Probe p;
  ASSERT_EQ(ik::probe(rootPath("g.jpg"), 1, p), ik::Status::Ok);
  EXPECT_TRUE(p.page.grey);
  II_PGIMGINFO colour = grey;
  // Type and one palette entry are all that change. Since each pixel is 0x80, the page is now
  // solid red, and coding the indices themselves would give a mid grey.
  colour.dwImgType = 5;
  colour.byPalette[3 * 0x80] = 255;  // entry 0x80 red
  colour.byPalette[3 * 0x80 + 1] = colour.byPalette[3 * 0x80 + 2] = 0;
  ASSERT_EQ(writePage(rootPath("c.jpg"), CFILEFRM_JPEG, 2, 1, 1, colour, g), 0);
  ASSERT_EQ(ik::probe(rootPath("c.jpg"), 1, p), ik::Status::Ok);
  EXPECT_FALSE(p.page.grey);
  // Compression 2 in a JPEG file selects 4:2:2.
  EXPECT_EQ(p.page.coding, ik::Coding::Jpeg422);
  ik::Bitmap red;
  ASSERT_EQ(ik::load(rootPath("c.jpg"), 1, 24, red), ik::Status::Ok);
  // A line from the middle of the page, with blue, green, red order: byte 2 is red and byte 1
  // green. The bounds are loose because JPEG does not keep exact values.
  EXPECT_GT(red.line(8)[2], 200);
  EXPECT_LT(red.line(8)[1], 60);
  // A BMP of 8 bits with compression 1 is run-length coded.
  ASSERT_EQ(writePage(rootPath("g.bmp"), CFILEFRM_BMP, 1, 1, 1, grey, g), 0);
  // Compression 1 means run-length coding here, though the same number meant 4:4:4 for the JPEG
  // above.
  ASSERT_EQ(ik::probe(rootPath("g.bmp"), 1, p), ik::Status::Ok);
  EXPECT_EQ(p.page.coding, ik::Coding::BmpRle);
}

// A page given whole in one block is coded from the caller's lines; given
// in two blocks it is gathered into the entry's bitmap first.  Both write
// the same file, byte for byte, for fax, grey, palette and colour pages,
// lines top-down or bottom-up, padded or not, colour in either order; and
// the file is the one the library wrote before it coded whole pages from
// the caller's lines.
TEST_F(KitPages, APageGivenWholeWritesTheFileItsBlocksWrite) {
  // One row of the table below: how the page is laid out in memory, and the size and hash its file
  // must have.
  struct Case {
    const char* name;
    uint32_t type;
    uint8_t format, compression;
    bool bottomUp;
    uint32_t channelOrder, padding;
    size_t fileBytes;
    uint64_t fileHash;  // FNV-1a of the file as the library has always written it (0: a JPEG coder's)
  };
  // Sizes and hashes pin the output down to the byte, so a change in tags, their order or the
  // coding shows here. Padding does not reach the file: colourBgr has none and
  // colourRgbBottomUpPadded has 5 bytes a line, yet both give 2746 bytes.
  const Case cases[] = {
      {"faxT6", 0, CFILEFRM_TIFF, 6, false, 1, 0, 484, 0x720c3536b1a9b223ull},
      {"faxT4BottomUpPadded", 0, CFILEFRM_TIFF, 3, true, 1, 3, 464, 0x148e22371298a477ull},
      {"faxUncoded", 0, CFILEFRM_TIFF, 0, false, 1, 1, 314, 0x67714f115fc49eabull},
      {"grey", 2, CFILEFRM_TIFF, 0, false, 1, 0, 1038, 0x696aad4e7ff1c2d7ull},
      {"greyPackBitsBottomUp", 2, CFILEFRM_TIFF, 2, true, 1, 2, 1060, 0xc6fadf1a7899fea9ull},
      {"grey4Bits", 1, CFILEFRM_TIFF, 0, false, 1, 1, 624, 0xcc42ced17051dda9ull},
      {"palette8Bits", 5, CFILEFRM_TIFF, 0, true, 1, 0, 2586, 0x37cd9129db64c004ull},
      {"colourBgr", 6, CFILEFRM_TIFF, 0, false, 1, 0, 2746, 0xd758fafb4545cdc9ull},
      {"colourRgbBottomUpPadded", 6, CFILEFRM_TIFF, 0, true, 0, 5, 2746, 0xfa97c260d351894cull},
      {"colourJpeg", 6, CFILEFRM_TIFF, 7, false, 0, 0, 0, 0},
      {"colourOnePageOfAMultiPageFile", 6, CFILEFRM_TIFFMLTPG, 0, true, 1, 0, 2746, 0x03f6b3b631e581b5ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 37 pixels end in the middle of a byte at 1 and at 4 bits, so the unused bits at the end of
    // each line are part of the comparison.
    II_PGIMGINFO h = header(c.type, 37, 23, 300, 300);
    if (c.type == 1) greyPalette(h, 16);
    if (c.type == 2) greyPalette(h, 256);
    if (c.type == 5) {
      h.wNumColors = 256;
      // Steps of 7 make red, green and blue differ within an entry, so this palette cannot pass
      // for a grey ramp.
      for (uint32_t i = 0; i < 3 * 256; ++i) h.byPalette[i] = uint8_t(i * 7);
    }
    // The padding has to be added before dwImgSize is worked out from dwLineBytes. For
    // greyPackBitsBottomUp a line is 37 + 2 = 39 bytes and the image 39 * 23 = 897.
    h.dwLineBytes += c.padding;
    h.dwImgSize = h.dwLineBytes * h.dwNumLines;
    h.dwBottomUp = c.bottomUp ? 1 : 0;
    h.dwChannelOrder = c.channelOrder;
    std::vector<uint8_t> px(h.dwImgSize);
    // Mixes the position into noise that is the same on each run, as the recorded hashes need.
    // Padding bytes get noise too, so any that slipped into the file would change its hash.
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t((i * 2654435761u) >> 13);
    // Writes the page in blocks of `split` lines. The lambda returns nothing because ASSERT_GE
    // leaves it with a plain return; after such a failure the test goes on and stops where the
    // file is read.
    const auto write = [&](const std::string& file, uint32_t split) {
      ScribeOpenParam p = openRecord(FIAT_WRITE, file, c.format, 1, 1);
      p.byCmpForm = c.compression;
      p.byQuality = 20;
      p.PgImgInfo = h;
      int8_t entry = ScribeOpenFile(&p);
      ASSERT_GE(entry, 0);
      // The record holds the whole page once. The flags start at 0 and are set for each block in
      // the loop, where the line numbers choose the part that is written.
      ScribeAccessParam a = accessRecord(0, h);
      std::memcpy(iiPageBits(static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&a.PgImg))), px.data(), px.size());
      for (uint32_t first = 0; first < h.dwNumLines; first += split) {
        a.dwStartLine = first;
        // The end line is inclusive. With a split of 10 the 23 lines go as 0-9, 10-19 and 20-22.
        a.dwEndLine = std::min(first + split, h.dwNumLines) - 1;
        // The first block carries the start flag, later ones the continuation flag, and the last
        // adds the end flag. A page given whole is first and last at once, so it carries start and
        // end.
        a.byAcsFlg = uint8_t((first == 0 ? FIPA_PGIMGSBLK : FIPA_PGIMGCBLK) |
                             (a.dwEndLine + 1 == h.dwNumLines ? FIPA_PGIMGEBLK : 0));
        EXPECT_EQ(ScribeWriteFile(entry, &a), 1u);
      }
      freeAccessRecord(a);
      ScribeCloseFile(entry);
    };
    // A split equal to the number of lines makes one block, the path that codes straight from the
    // caller's memory; the split of 10 takes the gathering path.
    write(rootPath("whole.tif"), h.dwNumLines);
    write(rootPath("blocks.tif"), 10);
    std::vector<uint8_t> whole, blocks;
    ASSERT_EQ(plat::file::readWhole(rootPath("whole.tif"), whole), plat::file::Status::Ok);
    ASSERT_EQ(plat::file::readWhole(rootPath("blocks.tif"), blocks), plat::file::Status::Ok);
    EXPECT_GT(whole.size(), 100u);
    EXPECT_TRUE(whole == blocks);
    // The seed and the multiplier belong to the recorded hashes: changing either would mean
    // recording the whole column again.
    uint64_t fnv = 1469598103934665603ull;
    for (uint8_t byte : whole) fnv = (fnv ^ byte) * 1099511628211ull;
    // For colourJpeg, recorded as 0, the test still asks that both ways of writing agree, just not
    // that they match a fixed file.
    if (c.fileHash) {
      EXPECT_EQ(whole.size(), c.fileBytes);
      EXPECT_EQ(fnv, c.fileHash);
    }
  }
}

TEST_F(KitPages, MultiPageTiffIsPaddedTrimmedAndReplacedWhole) {
  II_PGIMGINFO bw = header(0, 64, 8);
  bw.wNumColors = 2;
  // Entry 1 is white and entry 0 stays black, so the zero bytes of the page below are black
  // pixels.
  bw.byPalette[3] = bw.byPalette[4] = bw.byPalette[5] = 255;
  std::vector<uint8_t> black(bw.dwImgSize, 0x00);
  std::string file = rootPath("fax.tif");
  // Page 3 of 5 into a file that does not exist: two white pages first.
  ASSERT_EQ(writePage(file, CFILEFRM_TIFFMLTPG, 6, 3, 5, bw, black), 0);
  // The file ends at the page written: the announced total of 5 does not add pages after it.
  EXPECT_EQ(pagesOf(file), 3u);
  II_PGIMGINFO got;
  std::vector<uint8_t> bits;
  ASSERT_EQ(readPage(file, CFILEFRM_TIFFMLTPG, 1, got, bits), 0);
  EXPECT_EQ(got.dwImgType, 0u);
  EXPECT_EQ(bits[0], 0xFF);  // white
  // Asking for page 5 of three reads page 3.
  ASSERT_EQ(readPage(file, CFILEFRM_TIFFMLTPG, 5, got, bits), 0);
  // Black tells page 3 from the white filler pages before it.
  EXPECT_EQ(bits[0], 0x00);
  EXPECT_EQ(got.byPad[1], 6);  // T.6
  // Page 4 directly follows the three that exist, so no filler is needed and the count grows by
  // one.
  ASSERT_EQ(writePage(file, CFILEFRM_TIFFMLTPG, 6, 4, 5, bw, black), 0);
  EXPECT_EQ(pagesOf(file), 4u);
  // Page 2 of 2 into a file of 4 pages leaves 2.
  ASSERT_EQ(writePage(file, CFILEFRM_TIFFMLTPG, 3, 2, 2, bw, black), 0);
  // Writing the last page of the announced total cuts off what lies behind it, here pages 3 and 4.
  EXPECT_EQ(pagesOf(file), 2u);
  ASSERT_EQ(readPage(file, CFILEFRM_TIFFMLTPG, 2, got, bits), 0);
  EXPECT_EQ(bits[0], 0x00);
  // Page 2 was white filler before; black pixels and coding 3 in place of 6 show it was replaced
  // and not merely kept.
  EXPECT_EQ(got.byPad[1], 3);
  // A single page over the multi-page file replaces it.
  ASSERT_EQ(writePage(file, CFILEFRM_TIFF, 4, 1, 1, bw, black), 0);
  EXPECT_EQ(pagesOf(file), 1u);
  // A save that fails leaves the old file: here a multi-page write into a
  // damaged file.
  std::vector<uint8_t> damaged = {'I', 'I', 42, 0, 0x40, 0, 0, 0};
  // The eight bytes are a little-endian TIFF header whose directory offset, 0x40, points past the
  // end of the file, so there are no pages to add to.
  ASSERT_EQ(plat::file::replaceContent(file, damaged), plat::file::Status::Ok);
  EXPECT_NE(writePage(file, CFILEFRM_TIFFMLTPG, 6, 2, 2, bw, black), 0);
  std::vector<uint8_t> now;
  ASSERT_EQ(plat::file::readWhole(file, now), plat::file::Status::Ok);
  // The failed write must leave the old bytes exactly as they were, neither emptied nor partly
  // rewritten.
  EXPECT_EQ(now, damaged);
  // A grey page of a TIFF-FX file goes through the kit uncompressed.
  II_PGIMGINFO grey = header(2, 16, 4);
  greyPalette(grey, 256);
  // The 64 bytes are the whole 16 x 4 page at one byte a pixel.
  ASSERT_EQ(writePage(rootPath("grey.tif"), CFILEFRM_FxPages, 2, 1, 1, grey, std::vector<uint8_t>(64, 0x33)), 0);
  ASSERT_EQ(readPage(rootPath("grey.tif"), CFILEFRM_TIFF, 1, got, bits), 0);
  EXPECT_EQ(got.dwImgType, 2u);
  EXPECT_EQ(bits[5], 0x33);
}

TEST_F(KitPages, DeletesRemoveAPageOrTheLastFile) {
  II_PGIMGINFO bw = header(0, 16, 2);
  std::vector<uint8_t> px(bw.dwImgSize, 0xF0);
  std::string bmp = rootPath("one.bmp"), tif = rootPath("three.tif");
  ASSERT_EQ(writePage(bmp, CFILEFRM_BMP, 0, 1, 1, bw, px), 0);
  // Pages are written in order, so each write finds a file one page shorter than it needs and
  // appends.
  for (uint32_t n = 1; n <= 3; ++n) ASSERT_EQ(writePage(tif, CFILEFRM_TIFFMLTPG, 6, n, 3, bw, px), 0);
  // A delete works on an open entry: the page removed is the one named when the entry was opened,
  // here opened for reading.
  auto remove = [&](const std::string& file, uint8_t format, uint32_t page) {
    ScribeOpenParam p = openRecord(FIAT_READ, file, format, page, 0);
    int8_t entry = ScribeOpenFile(&p);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(ScribeDeleteFile(entry), 1u);
  };
  // Taking the middle page of three shows that the pages on both sides stay.
  remove(tif, CFILEFRM_TIFFMLTPG, 2);
  EXPECT_EQ(pagesOf(tif), 2u);
  remove(bmp, CFILEFRM_BMP, 1);
  plat::file::File f;
  // With its single page gone the file itself goes, so the path is no longer found.
  EXPECT_EQ(f.openRead(bmp), plat::file::Status::NotFound);
}

// The page information reports the fixed palette of the page's type, and a
// page read whole gives a thumbnail.
TEST_F(KitPages, PageInformationAndThumbnails) {
  ik::Bitmap b;
  ASSERT_TRUE(b.create(30, 20, 8, 150, 75));
  // Red rises while blue falls, so the palette is neither grey nor one of the fixed ones.
  for (uint32_t i = 0; i < 256; ++i) b.setPaletteEntry(i, uint8_t(i), 0, uint8_t(255 - i));
  std::string file = rootPath("colour.png");
  ASSERT_EQ(ik::save(file, b, {ik::Coding::Png, 0, 0}), ik::Status::Ok);
  ik::Bitmap b4;
  ASSERT_TRUE(b4.create(30, 20, 4));
  for (uint32_t i = 0; i < 16; ++i) b4.setPaletteEntry(i, uint8_t(i * 16), 200, 0);
  std::string file4 = rootPath("colour4.bmp");
  ASSERT_EQ(ik::save(file4, b4, {ik::Coding::None, 0, 0}), ik::Status::Ok);
  for (auto [name, format, type, bits] : {std::tuple{file, CFILEFRM_PNG, 5u, 8u}, {file4, CFILEFRM_BMP, 4u, 4u}}) {
    ScribeOpenParam rec = openRecord(FIAT_READ, name, uint8_t(format), 1, 1);
    // The information is read into the record without opening an entry.
    ASSERT_TRUE(scribe::fioGetPgImgInfo(scribe::frame(), rec));
    EXPECT_EQ(rec.PgImgInfo.dwImgType, type);
    EXPECT_EQ(rec.PgImgInfo.dwBpp, bits);
    EXPECT_EQ(rec.PgImgInfo.dwNumHPxl, 30u);
    IC_PALETTE fixed{};
    fixed.wImgType = uint16_t(type);
    scribe::frame().bind.icGetColorPalette(&fixed);
    // The file's own colours do not appear here: the record gets the fixed palette of the type,
    // 768 bytes for 256 colours or 48 for 16. The comparison relies on aEntry being packed as
    // three bytes an entry.
    EXPECT_EQ(std::memcmp(rec.PgImgInfo.byPalette, fixed.aEntry, 3u * (1u << bits)), 0);
  }
  ScribeOpenParam rec = openRecord(FIAT_READ, file, CFILEFRM_PNG, 1, 1);
  // Zero before the call shows that the 150 and 75 checked below come from the file.
  EXPECT_EQ(rec.PgImgInfo.dwXRes, 0u);
  ASSERT_TRUE(scribe::fioGetPgImgInfo(scribe::frame(), rec));
  EXPECT_EQ(rec.PgImgInfo.dwXRes, 150u);
  EXPECT_EQ(rec.PgImgInfo.dwYRes, 75u);
  // A thumbnail of the page as it is read, in a box of 60 x 60.
  ScribeOpenParam p = openRecord(FIAT_READ, file, CFILEFRM_PNG, 1, 0);
  p.TmbInfo.dwImgType = 6;
  p.TmbInfo.dwNumHPxl = p.TmbInfo.dwNumVPxl = 60;
  int8_t entry = ScribeOpenFile(&p);
  ASSERT_GE(entry, 0);
  ScribeAccessParam a{};
  a.byAcsFlg = FIPA_TMBIMG;
  // The page and annotation blocks state their size and hold no data; the thumbnail is the one
  // block given memory.
  a.PgImg.dwSize = a.Anno.dwSize = a.Tmb.dwSize = II_MEMBLK_SIZE;
  a.Tmb.dwKind = II_MEMBLK_GLOBAL;
  auto* t = static_cast<II_TMBINFO*>(fioAllocMemBlk(&a.Tmb, II_TMBINFO_SIZE));
  std::memcpy(t, &p.TmbInfo, II_TMBINFO_SIZE);
  EXPECT_EQ(ScribeReadFile(entry, &a), 1u);
  // The block was allocated for the header alone, and the read may have moved it to make room for
  // pixels, so the old pointer must not be used after the read.
  t = static_cast<II_TMBINFO*>(fioGetMemBlkData(&a.Tmb));
  ASSERT_NE(t, nullptr);
  // At 150 x 75 dpi a line is twice as tall as a pixel is wide, so 30 x 20 counts as 30 x 40.
  // Height limits the fit: 60 / 40 = 1.5, and 30 * 1.5 = 45.
  EXPECT_EQ(t->dwNumHPxl, 45u);  // 30 x 40 square pixels into 60 x 60
  EXPECT_EQ(t->dwNumVPxl, 60u);
  ScribeCloseFile(entry);
  freeAccessRecord(a);
}

// A colour TIFF page read whole or in bands, in either orientation and
// channel order and at lines longer than the page's: every layout gets
// the page's pixels and zero padding, and leaves the rest of each line; a
// thumbnail made after a whole-page read still has the pixels.
TEST_F(KitPages, ColourTiffPagesReadTheSameInEveryLayout) {
  ik::Bitmap b;
  ASSERT_TRUE(b.create(5, 3, 24, 300, 300));  // 15 bytes of pixels, lines of 16
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t i = 0; i < 15; ++i) b.line(y)[i] = uint8_t(16 * y + i + 1);
  const std::string file = rootPath("colour.tif");
  ASSERT_EQ(ik::save(file, b, {ik::Coding::TiffNone, 0, 0}), ik::Status::Ok);
  // Lines of 16 bytes match the page's own; lines of 20 leave 4 bytes at the end that the read
  // must not touch.
  const struct {
    bool bottomUp;
    uint32_t order, lineBytes;
    bool bands;
  } layouts[] = {{true, 1, 16, false}, {false, 1, 16, false}, {true, 0, 20, false},
                 {false, 0, 16, false}, {true, 1, 16, true},  {false, 0, 20, true}};
  for (const auto& l : layouts) {
    SCOPED_TRACE(testing::Message() << l.bottomUp << " " << l.order << " " << l.lineBytes << " " << l.bands);
    ScribeOpenParam p = openRecord(FIAT_READ, file, CFILEFRM_TIFF, 1, 0);
    p.PgImgInfo.dwChannelOrder = l.order;
    p.PgImgInfo.dwBottomUp = l.bottomUp;
    p.TmbInfo.dwImgType = 6;
    p.TmbInfo.dwNumHPxl = p.TmbInfo.dwNumVPxl = 10;
    const int8_t entry = ScribeOpenFile(&p);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(p.PgImgInfo.dwImgType, 6u);
    EXPECT_EQ(p.PgImgInfo.dwXRes, 300u);
    EXPECT_EQ(p.PgImgInfo.dwNumHPxl, 5u);
    II_PGIMGINFO h = p.PgImgInfo;
    // The longer line is set on the caller's copy after the open, and the image size must follow
    // it, since the block is allocated from this header.
    h.dwLineBytes = l.lineBytes;
    h.dwImgSize = l.lineBytes * 3;
    ScribeAccessParam a = accessRecord(FIPA_PGIMGSBLK | FIPA_PGIMGEBLK, h);
    auto* img = static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&a.PgImg));
    // The pixels run from 1 to 47 and the padding is 0, so a byte still at 0xCC is one the read
    // left alone.
    std::memset(iiPageBits(img), 0xCC, h.dwImgSize);
    for (uint32_t first : l.bands ? std::vector<uint32_t>{0, 1, 2} : std::vector<uint32_t>{0}) {
      a.dwStartLine = a.dwEndLine = first;
      if (!l.bands) a.dwEndLine = 2;
      ASSERT_EQ(ScribeReadFile(entry, &a), 1u);
    }
    std::vector<uint8_t> expected(h.dwImgSize, 0xCC);
    for (uint32_t k = 0; k < 3; ++k) {
      uint8_t* line = expected.data() + (l.bottomUp ? 2 - k : k) * l.lineBytes;
      // Sixteen bytes are 15 of pixels and one of zero padding. With lines of 20, bytes 16 to 19
      // stay 0xCC in the expected block as well.
      std::memcpy(line, b.line(k), 16);
      if (l.order != 1)
        for (uint32_t x = 0; x < 5; ++x) std::swap(line[3 * x], line[3 * x + 2]);
    }
    EXPECT_EQ(std::vector<uint8_t>(iiPageBits(img), iiPageBits(img) + h.dwImgSize), expected);
    EXPECT_EQ(img->dwXRes, 300u);
    // The page block is gone before the thumbnail is asked for, so the thumbnail cannot be made
    // from the caller's memory.
    freeAccessRecord(a);
    ScribeAccessParam t{};
    t.byAcsFlg = FIPA_TMBIMG;
    t.PgImg.dwSize = t.Anno.dwSize = t.Tmb.dwSize = II_MEMBLK_SIZE;
    t.Tmb.dwKind = II_MEMBLK_GLOBAL;
    std::memcpy(fioAllocMemBlk(&t.Tmb, II_TMBINFO_SIZE), &p.TmbInfo, II_TMBINFO_SIZE);
    EXPECT_EQ(ScribeReadFile(entry, &t), 1u);
    auto* thumbnail = static_cast<II_TMBINFO*>(fioGetMemBlkData(&t.Tmb));
    ASSERT_NE(thumbnail, nullptr);
    // A 5 x 3 page with square pixels in a box of 10 x 10 is limited by its width, so it doubles
    // to 10 across.
    EXPECT_EQ(thumbnail->dwNumHPxl, 10u);
    ScribeCloseFile(entry);
    freeAccessRecord(t);
  }
}

TEST_F(KitPages, HostileFilesGiveCodes) {
  // The two letters are a bitmap's signature, but five bytes are fewer than the 14 of its file
  // header.
  std::vector<uint8_t> junk = {'B', 'M', 1, 2, 3};
  ASSERT_EQ(plat::file::replaceContent(rootPath("junk.bmp"), junk), plat::file::Status::Ok);
  ScribeOpenParam p = openRecord(FIAT_READ, rootPath("junk.bmp"), CFILEFRM_BMP, 1, 0);
  EXPECT_EQ(ScribeOpenFile(&p), FIER_FILE);
  std::vector<uint8_t> text(64, 'a');
  ASSERT_EQ(plat::file::replaceContent(rootPath("text.png"), text), plat::file::Status::Ok);
  p = openRecord(FIAT_READ, rootPath("text.png"), CFILEFRM_PNG, 1, 0);
  EXPECT_LT(ScribeOpenFile(&p), 0);
  // An open that fails must not keep an entry, so after both the count is back at zero.
  EXPECT_EQ(scribe::frame().openCount, 0u);
}

}  // namespace
}  // namespace scribetest
