// PDF documents through the library's exports: one document across the
// opens of its pages, each page's coding by the compression code, page
// sizes from the resolutions, the document information, palettes honoured
// on every path, and documents left unfinished at the library's end.
#include "kit_backend.h"
#include "lines.h"
#include <scribe/paths.h>
#include "pdf_writer.h"
#include <testkit/scribe_support.h>

#include <plat/file.h>
#include <scribe/memblk.h>
#include <scribe/scribe.h>
#include <testkit/full_disk.h>
#include <testkit/pages.h>
#include <testkit/tools.h>

#include <dirent.h>

#include <cstring>

namespace scribetest {
namespace {


size_t entriesIn(const std::string& folder) {
  size_t n = 0;
  DIR* d = opendir(folder.c_str());
  while (dirent* e = d ? readdir(d) : nullptr)
    if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) ++n;
  if (d) closedir(d);
  return n;
}

class PdfPages : public ScribeTest {
 protected:
  void SetUp() override {
    ScribeTest::SetUp();
    scribe::frame().backends[scribe::kFamilyKit] = &scribe::kitBackend();
    scribe::frame().backends[scribe::kFamilyPdf] = &scribe::pdfWriterBackend();
    ASSERT_EQ(init(), 1u);
    folder_ = rootPath("out");
    ASSERT_EQ(mkdir(folder_.c_str(), 0755), 0);
    file_ = folder_ + "/doc.pdf";
  }

  // Writes page n of `pages` in two blocks; the file information goes with
  // every block.  Returns the open's result, or 0 for a page written, or
  // FIER_ERROR for a block that failed.  The entry stays open when `keep`.
  int8_t writePage(uint32_t n, uint32_t pages, uint8_t compression, const II_PGIMGINFO& h,
                   const std::vector<uint8_t>& bits, const char* title = "Quarterly") {
    ScribeOpenParam p = openRecord(FIAT_WRITE, file_, CFILEFRM_PDF, n, pages);
    p.byCmpForm = compression;
    p.PgImgInfo = h;
    int8_t entry = ScribeOpenFile(&p);
    if (entry < 0) return entry;
    ScribeAccessParam a = accessRecord(FIPA_PGIMGSBLK, h);
    auto* img = static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&a.PgImg));
    std::memcpy(iiPageBits(img), bits.data(), std::min<size_t>(bits.size(), h.dwImgSize));
    plat::text::putTerminated(a.FileInfo.szTitle, title);
    plat::text::putTerminated(a.FileInfo.szCreator, "Capture");
    plat::text::putTerminated(a.FileInfo.szAuthor, "J. Doe");
    uint32_t half = h.dwNumLines / 2;
    a.dwEndLine = half - 1;
    bool ok = ScribeWriteFile(entry, &a) == 1;
    a.byAcsFlg = FIPA_PGIMGEBLK;
    a.dwStartLine = half;
    a.dwEndLine = h.dwNumLines - 1;
    ok = ok && ScribeWriteFile(entry, &a) == 1;
    freeAccessRecord(a);
    ok = ScribeCloseFile(entry) == 1 && ok;
    return ok ? 0 : FIER_ERROR;
  }

  std::string folder_, file_;
};

TEST_F(PdfPages, ADocumentAcrossItsPagesPassesTheTools) {
  // Page 1: a fax page, 1728 x 1100 at 200 x 100 dpi, MMR, its palette white
  // first (so 1 is black in its bits).
  testkit::Page fax = testkit::textPage({1728, 1100}, 9);
  II_PGIMGINFO bw = scribe::plainPageHeader(0, 1728, 1100, 200, 100);
  bw.wNumColors = 2;
  bw.byPalette[0] = bw.byPalette[1] = bw.byPalette[2] = 255;
  ASSERT_EQ(writePage(1, 3, 0x03, bw, fax.bits), 0);
  // Unfinished: nothing at the target yet.
  plat::file::File probe;
  EXPECT_EQ(probe.openRead(file_), plat::file::Status::NotFound);
  // Page 2: GRAY16 as a one-component JPEG; page 3: RGB8 raw, deflated.
  II_PGIMGINFO g16 = scribe::plainPageHeader(1, 64, 32, 100, 100);
  g16.wNumColors = 16;
  for (int i = 0; i < 16; ++i) g16.byPalette[3 * i] = g16.byPalette[3 * i + 1] = g16.byPalette[3 * i + 2] = uint8_t(i * 17);
  std::vector<uint8_t> nibbles(g16.dwImgSize);
  for (size_t i = 0; i < nibbles.size(); ++i) nibbles[i] = uint8_t(((i % 32) / 2) * 0x11);
  ASSERT_EQ(writePage(2, 3, 0x10, g16, nibbles, "Later title"), 0);
  II_PGIMGINFO rgb8 = scribe::plainPageHeader(3, 16, 8, 72, 72);
  rgb8.wNumColors = 16;
  rgb8.byPalette[3] = 255;  // entry 1 red
  std::vector<uint8_t> reds(rgb8.dwImgSize, 0x11);
  ASSERT_EQ(writePage(3, 3, 0x20, rgb8, reds), 0);
  EXPECT_EQ(entriesIn(folder_), 1u);

  auto check = testkit::runTool({"qpdf", "--check", file_});
  EXPECT_TRUE(check.ok()) << check.out << check.err;
  auto info = testkit::runTool({"pdfinfo", "-f", "1", "-l", "3", file_});
  ASSERT_TRUE(info.ok());
  EXPECT_NE(info.out.find("Pages:           3"), std::string::npos);
  EXPECT_NE(info.out.find("Page    1 size:  622.08 x 792 pts"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Page    2 size:  46.08 x 23.04 pts"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Title:           Quarterly"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Creator:         Capture"), std::string::npos);
  EXPECT_NE(info.out.find("Author:          J. Doe"), std::string::npos);
  auto images = testkit::runTool({"pdfimages", "-list", file_});
  EXPECT_NE(images.out.find("gray    1   1  ccitt"), std::string::npos) << images.out;
  EXPECT_NE(images.out.find("gray    1   8  jpeg"), std::string::npos) << images.out;
  EXPECT_NE(images.out.find("rgb     3   8  image"), std::string::npos) << images.out;
  auto qdf = testkit::runTool({"qpdf", "--qdf", "--object-streams=disable", file_, "-"});
  EXPECT_NE(qdf.out.find("/K -1"), std::string::npos);
  EXPECT_NE(qdf.out.find("/BlackIs1 true"), std::string::npos);

  // Page 1 renders the fax page at its own resolution (a hair below, see the
  // platform module's tests), black where the page's palette says black.
  std::string base = rootPath("page1");
  ASSERT_TRUE(testkit::runTool({"pdftoppm", "-f", "1", "-l", "1", "-rx", "199.9999", "-ry", "99.9999", "-aa", "no",
                                "-aaVector", "no", "-singlefile", "-gray", file_, base})
                  .ok());
  testkit::Page shown;
  ASSERT_TRUE(testkit::readPnm(base + ".pgm", shown));
  ASSERT_EQ(shown.width, 1728);
  ASSERT_EQ(shown.height, 1100);
  size_t wrong = 0;
  for (int y = 0; y < 1100; ++y)
    for (int x = 0; x < 1728; ++x) wrong += (shown.row(y)[x] < 128) != fax.black(x, y);
  EXPECT_EQ(wrong, 0u);
  // Page 3 is red: the palette's colours.
  auto page3 = testkit::runTool(
      {"pdftoppm", "-f", "3", "-l", "3", "-r", "71.9999", "-singlefile", file_, rootPath("page3")});
  ASSERT_TRUE(page3.ok()) << page3.err;
  testkit::Page red;
  ASSERT_TRUE(testkit::readPnm(rootPath("page3.ppm"), red));
  EXPECT_EQ(red.row(4)[3 * 5], 255);
  EXPECT_EQ(red.row(4)[3 * 5 + 1], 0);
}

TEST_F(PdfPages, RawPagesHonourTheirPalettes) {
  // A grey page whose palette runs white to black, placed raw: the levels
  // come out as the palette says, not as the indices.
  II_PGIMGINFO g = scribe::plainPageHeader(2, 40, 20, 72, 72);
  g.wNumColors = 256;
  for (int i = 0; i < 256; ++i) g.byPalette[3 * i] = g.byPalette[3 * i + 1] = g.byPalette[3 * i + 2] = uint8_t(255 - i);
  std::vector<uint8_t> zeros(g.dwImgSize, 0);
  // 24 bits in red, green, blue order, placed raw.
  II_PGIMGINFO c = scribe::plainPageHeader(6, 40, 20, 72, 72);
  c.dwChannelOrder = 0;
  std::vector<uint8_t> rgb(c.dwImgSize);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 250, rgb[i + 1] = 10, rgb[i + 2] = 20;
  ASSERT_EQ(writePage(1, 2, 0x00, g, zeros), 0);
  ASSERT_EQ(writePage(2, 2, 0x00, c, rgb), 0);
  for (int page : {1, 2}) {
    std::string base = rootPath("p" + std::to_string(page));
    ASSERT_TRUE(testkit::runTool({"pdftoppm", "-f", std::to_string(page), "-l", std::to_string(page), "-r", "71.9999",
                                  "-singlefile", file_, base})
                    .ok());
    testkit::Page shown;
    ASSERT_TRUE(testkit::readPnm(base + ".ppm", shown));
    const uint8_t* px = shown.row(10) + 3 * 39;  // the last pixel of a line
    if (page == 1) {
      EXPECT_EQ(px[0], 255);
    } else {
      EXPECT_EQ(px[0], 250);
      EXPECT_EQ(px[2], 20);
    }
  }
}

TEST_F(PdfPages, UnfinishedDocumentsAndBadOpens) {
  II_PGIMGINFO bw = scribe::plainPageHeader(0, 64, 16, 0, 0);  // no resolution: 72 dpi
  std::vector<uint8_t> px(bw.dwImgSize, 0x0F);
  // A later page under a name no entry is writing.
  EXPECT_EQ(writePage(2, 3, 0, bw, px), FIER_ENTRYOVER);
  // A page taller than the fax coder takes is refused, not cut.
  II_PGIMGINFO tall = scribe::plainPageHeader(0, 8, 70000, 200, 200);
  std::vector<uint8_t> tallBits(tall.dwImgSize, 0xFF);
  EXPECT_EQ(writePage(1, 1, 0x03, tall, tallBits), FIER_ERROR);
  // Two pages of three, then the library ends: the document is dropped and
  // the target keeps what it held.
  std::vector<uint8_t> old = {'o', 'l', 'd'};
  ASSERT_EQ(plat::file::replaceContent(file_, old), plat::file::Status::Ok);
  ASSERT_EQ(writePage(1, 3, 0x04, bw, px), 0);
  ASSERT_EQ(writePage(2, 3, 0x04, bw, px), 0);
  EXPECT_EQ(ScribeExit(), 1u);
  std::vector<uint8_t> now;
  ASSERT_EQ(plat::file::readWhole(file_, now), plat::file::Status::Ok);
  EXPECT_EQ(now, old);
  EXPECT_EQ(entriesIn(folder_), 1u);
  // A one-page document at 72 dpi for a page without a resolution.
  ASSERT_EQ(init(), 1u);
  ASSERT_EQ(writePage(1, 1, 0x04, bw, px), 0);
  auto info = testkit::runTool({"pdfinfo", file_});
  EXPECT_NE(info.out.find("Page size:       64 x 16 pts"), std::string::npos) << info.out;
  EXPECT_TRUE(testkit::runTool({"qpdf", "--check", file_}).ok());
}

// A disk that is full only for the trailer, written at the last page's
// close, fails that close: the target keeps what it held and nothing is
// left beside it.
TEST_F(PdfPages, AFullDiskMetAtTheCloseFailsIt) {
  II_PGIMGINFO bw = scribe::plainPageHeader(0, 64, 16, 200, 200);
  std::vector<uint8_t> px(bw.dwImgSize, 0x3C);
  ASSERT_EQ(writePage(1, 1, 0x04, bw, px), 0);
  std::vector<uint8_t> whole;
  ASSERT_EQ(plat::file::readWhole(file_, whole), plat::file::Status::Ok);
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  ASSERT_EQ(plat::file::replaceContent(file_, old), plat::file::Status::Ok);
  {
    // Room for all but the end of the trailer ("%%EOF").
    testkit::FullDisk full(whole.size() - 4);
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(writePage(1, 1, 0x04, bw, px), FIER_ERROR);
  }
  std::vector<uint8_t> now;
  ASSERT_EQ(plat::file::readWhole(file_, now), plat::file::Status::Ok);
  EXPECT_EQ(now, old);
  EXPECT_EQ(entriesIn(folder_), 1u);
}

}  // namespace
}  // namespace scribetest
