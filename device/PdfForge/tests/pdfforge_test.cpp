// TIFF scans into PDF: the sample fax (MH, MR and MMR pages) and
// uncompressed pages, checked with pdfinfo and rendered back with pdftoppm
// pixel for pixel against libtiff's reading of the same pages.
#include "tiff_to_pdf.h"

#include <plat/library.h>
#include <plat/path.h>
#include <testkit/fixture.h>
#include <testkit/tiff_builder.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pdfforge {
namespace {

std::string program(const std::string& name) {
  const char* dir = std::getenv("NORVALENT_PROGRAM_DIR");
  return plat::path::join(dir != nullptr ? dir : ".", name);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The bits of a PBM file (P4) after its header.
std::string pbmBits(const std::string& path, std::string* size = nullptr) {
  const std::string f = readFile(path);
  std::istringstream in(f);
  std::string magic;
  int w = 0, h = 0;
  in >> magic >> w >> h;
  in.get();
  if (size != nullptr) *size = std::to_string(w) + "x" + std::to_string(h);
  return magic == "P4" ? f.substr(static_cast<size_t>(in.tellg())) : std::string();
}

// The value of a "Key:   value" line of pdfinfo.
std::string field(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return {};
  const size_t from = text.find_first_not_of(' ', at + key.size());
  return text.substr(from, text.find('\n', from) - from);
}

class PdfForgeTest : public testkit::SuiteRootTest {};

TEST_F(PdfForgeTest, FaxPagesPassThroughAndRenderAsTheTiffReads) {
  const std::string tif = rootPath("scan.tif"), pdf = rootPath("scan.pdf");
  ASSERT_TRUE(testkit::runTool({program("SampleFax"), tif}).ok());
  plat::Library lib = plat::Library::load(program("PdfForge.dll"));
  ASSERT_TRUE(lib) << lib.error();
  auto convert = lib.function<int32_t (*)(const char*, const char*, int32_t*)>("PdfForgeFromTiff");
  ASSERT_NE(convert, nullptr);
  int32_t pages = 0;
  ASSERT_EQ(convert(tif.c_str(), pdf.c_str(), &pages), 0);
  EXPECT_EQ(pages, 3);
  const testkit::ToolRun info = testkit::runTool({"pdfinfo", pdf});
  ASSERT_TRUE(info.ok()) << info.err;
  EXPECT_EQ(field(info.out, "Pages:"), "3");
  // 1728 x 2287 pixels at 204 x 196 dpi.
  EXPECT_EQ(field(info.out, "Page size:"), "609.882 x 840.122 pts");
  // The fax coding went in as it was, at the page's resolution.
  const testkit::ToolRun list = testkit::runTool({"pdfimages", "-list", pdf});
  ASSERT_TRUE(list.ok()) << list.err;
  size_t ccitt = 0;
  for (size_t at = 0; (at = list.out.find("1728  2287  gray    1   1  ccitt  no", at)) != std::string::npos; ++at)
    ++ccitt;
  EXPECT_EQ(ccitt, 3u) << list.out;
  EXPECT_NE(list.out.find("204   196"), std::string::npos) << list.out;
  // Decoded by poppler, each page is the page libtiff reads from the TIFF.
  ASSERT_TRUE(testkit::runTool({"tiffsplit", tif, rootPath("page-")}).ok());
  ASSERT_TRUE(testkit::runTool({"pdfimages", pdf, rootPath("image")}).ok());
  const char* const split[] = {"page-aaa.tif", "page-aab.tif", "page-aac.tif"};
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p + 1);
    const std::string want = rootPath("want.pbm");
    ASSERT_TRUE(testkit::runTool({"tifftopnm", rootPath(split[p])}, want).ok());
    std::string wantSize, gotSize;
    const std::string wantBits = pbmBits(want, &wantSize);
    const std::string gotBits = pbmBits(rootPath("image-00" + std::to_string(p) + ".pbm"), &gotSize);
    EXPECT_EQ(gotSize, "1728x2287");
    EXPECT_EQ(wantSize, gotSize);
    EXPECT_TRUE(gotBits == wantBits) << "the page decodes differently";
  }
  // And the document renders.
  ASSERT_TRUE(testkit::runTool({"pdftoppm", "-r", "50", "-mono", "-f", "3", pdf, rootPath("shown")}).ok());
  std::string shown;
  pbmBits(rootPath("shown-3.pbm"), &shown);
  EXPECT_EQ(shown, "424x584");
}

TEST_F(PdfForgeTest, UncompressedStripsAndRefusals) {
  // A bilevel page in two uncompressed strips, white is zero.
  testkit::TiffBuilder b;
  const uint32_t w = 64, h = 8;
  std::string rows(w / 8 * h, '\0');
  for (uint32_t x = 0; x < w / 8; ++x) rows[x] = '\xFF';  // the top row black
  b.page()
      .longValue(256, w)
      .longValue(257, h)
      .shortValue(258, 1)
      .shortValue(259, 1)
      .shortValue(262, 0)
      .longValue(278, 4)
      .rational(282, 204, 1)
      .rational(283, 204, 1)
      .strips({rows.substr(0, 32), rows.substr(32)});
  const std::string tif = rootPath("raw.tif"), pdf = rootPath("raw.pdf");
  {
    std::ofstream f(tif, std::ios::binary);
    f << b.build();
  }
  int32_t pages = 0;
  ASSERT_EQ(ConvertTiffToPdf(tif, pdf, &pages), kOk);
  EXPECT_EQ(pages, 1);
  ASSERT_TRUE(testkit::runTool({"pdfimages", pdf, rootPath("raw")}).ok());
  std::string size;
  // pdfimages joins nothing: the two strips are two images.
  std::string bits = pbmBits(rootPath("raw-000.pbm"), &size);
  EXPECT_EQ(size, "64x4");
  bits += pbmBits(rootPath("raw-001.pbm"), &size);
  size = "64x" + std::to_string(4 + std::stoi(size.substr(3)));
  EXPECT_EQ(size, "64x8");
  ASSERT_EQ(bits.size(), 64u);
  EXPECT_EQ(bits.substr(0, 8), std::string(8, '\xFF'));
  EXPECT_EQ(bits.substr(8), std::string(56, '\0'));
  // What is not a TIFF, or damaged, makes no PDF.
  const std::string junk = rootPath("junk.tif"), out = rootPath("junk.pdf");
  std::ofstream(junk, std::ios::binary) << "II*\0garbage";
  EXPECT_EQ(ConvertTiffToPdf(junk, out, &pages), kNotTiff);
  EXPECT_EQ(pages, 0);
  EXPECT_EQ(ConvertTiffToPdf(rootPath("missing.tif"), out, &pages), kNotTiff);
  EXPECT_FALSE(plat::path::exists(out));
  // A strip that reaches past the end of the file, and a page chain that loops.
  testkit::TiffBuilder bad;
  bad.page().longValue(256, 8).longValue(257, 1).longValue(273, 1000).longValue(279, 10);
  testkit::TiffBuilder loop;
  loop.faxPage(8, 1, std::string(2, '\0')).loopTo(0);
  for (const std::string& file : {bad.build(), loop.build()}) {
    std::vector<Page> read;
    EXPECT_FALSE(ReadTiffPages(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()), read));
  }
}

TEST(PdfForgeRead, TagValuesTheirFieldsCannotHoldAreRefused) {
  auto read = [](const std::string& file) {
    std::vector<Page> pages;
    return ReadTiffPages(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()), pages);
  };
  testkit::TiffBuilder plain;
  plain.faxPage(8, 1, std::string(2, '\0'), 4);
  ASSERT_TRUE(read(plain.build()));
  // A second entry of the tag, stored as a LONG beyond 16 bits: taken as its
  // low bits it would pass for a bilevel T.6 page.
  struct Case {
    uint16_t tag;
    uint32_t value;
  } cases[] = {{258, 0x10001}, {259, 0x10004}, {262, 0x10000}, {266, 0x10002}, {277, 0x10001}, {296, 0x10002}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    testkit::TiffBuilder b;
    b.faxPage(8, 1, std::string(2, '\0'), 4).raw(c.tag, 4, 1, c.value);
    EXPECT_FALSE(read(b.build()));
  }
  // BitsPerSample 0x02000001 as the only entry of a directory.
  const std::string smallest("II*\0\x08\0\0\0\x01\0\x02\x01\x04\0\x01\0\0\0\x01\0\0\x02\0\0\0\0", 26);
  EXPECT_FALSE(read(smallest));
}

}  // namespace
}  // namespace pdfforge
