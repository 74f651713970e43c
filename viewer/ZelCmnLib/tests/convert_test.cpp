// Whole-document conversions checked with Debian's tools (tiffinfo,
// pdfinfo, pdftoppm) and the document-access library, the range texts as
// one table, and annotations burnt into a page with undo.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <testkit/printed.h>
#include <testkit/tools.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/convert.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_correction.h>
#include <zelcmn/page_edit.h>
#include <zelcmn/save.h>

#include <regex>
#include <string>
#include <vector>

#include "output/convert_range.h"
#include "doc_test_support.h"
#include "draw_test_support.h"

namespace {

using zeltest::Image;

// Per directory of `tiffinfo -D`: its compression scheme.
std::vector<std::string> tiffCompressions(const std::string& path) {
  testkit::ToolRun run = testkit::runTool({"tiffinfo", "-D", path});
  EXPECT_TRUE(run.ok()) << run.err;
  std::vector<std::string> out;
  const std::regex scheme("Compression Scheme: ([^\n]+)");
  for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), scheme); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

class Conversions : public zeltest::ZelDocument {
 protected:
  // A document of pages of the image types, each page with a black box
  // annotation when `annotated`.
  std::string document(const std::string& name, const std::vector<int32_t>& types, bool annotated) {
    const std::string path = rootPath(name);
    ZelImgHandle* made = nullptr;
    EXPECT_EQ(ZelILCreateImgHandle(&made), 0);
    Image image(made);
    for (int32_t type : types) {
      const std::vector<uint8_t> dib = zeltest::whiteDib(160, 120, type == 0 ? 1 : type == 2 ? 8 : 24, 200, 200);
      EXPECT_EQ(ZelILAddPageImgFormDib(image.get(), dib.data(), nullptr), 0);
    }
    if (annotated) {
      for (uint32_t n = 1; n <= types.size(); ++n) {
        ZelAntInfo* info = nullptr;
        EXPECT_EQ(ZelILGetAntInfo(image.get(), int32_t(n), &info), 0);
        ZelCreateAntInfo r = zeltest::kindRecord(ZEL_ANT_BLACK, {20, 20, 60, 60}, 200, 200, 160, 120);
        ZelAntItem* item = nullptr;
        EXPECT_EQ(ZelILCreateAntItem(info, &item, &r), 0);
      }
    }
    ZelILSetFileFormatType(image.get(), CFILEFRM_RQTN);
    ZelILSetImgFilePath(image.get(), path.c_str());
    EXPECT_EQ(ZelILSaveImgInfo(image.get(), 64, 64, nullptr), 0);
    return path;
  }
};

TEST(RangeTexts, PagesInTheOrderOfTheText) {
  struct Case {
    const char* text;
    std::vector<int32_t> pages;
  };
  const std::vector<Case> cases = {{"5-3,1", {3, 4, 5, 1}}, {"2-", {}},          {"-4", {4}},
                                   {"1-2-3", {1, 2, 3}},    {"2,2", {2, 2}},     {"", {1, 2, 3, 4, 5, 6}},
                                   {nullptr, {1, 2, 3, 4, 5, 6}}, {"7", {7}},   {",,3,", {3}}};
  for (const Case& c : cases) EXPECT_EQ(zel::convert::pageRange(c.text, 6), c.pages) << (c.text ? c.text : "null");
}

TEST_F(Conversions, MultiPageTiffWithAndWithoutItsAnnotationFile) {
  const std::string bw = document("bw.pdk", {0, 0}, true);
  const std::string mixed = document("mixed.pdk", {0, 6, 0}, false);
  std::vector<std::pair<int32_t, int32_t>> progress;
  static std::vector<std::pair<int32_t, int32_t>>* seen;
  seen = &progress;
  auto record = [](int32_t a, int32_t b) { seen->emplace_back(a, b); };
  // Mode 0: the annotation file and the images.
  std::filesystem::create_directories(rootPath("out"));
  ASSERT_EQ(ZelILConvertPdkToMTiff(bw.c_str(), rootPath("out/bw0.x").c_str(), 0, record), 0);
  EXPECT_EQ(progress.front(), std::pair(1, 6));
  EXPECT_EQ(progress.back(), std::pair(0, 0));
  EXPECT_EQ(progress[progress.size() - 2], std::pair(6, 6));
  EXPECT_EQ(tiffCompressions(rootPath("out/bw0.tif")), (std::vector<std::string>{"CCITT Group 3", "CCITT Group 3"}));
  // The annotation file: the document-level entry and the annotated pages.
  int32_t format = 0, compression = 0, quality = 0;
  uint32_t entries = 0;
  ASSERT_EQ(ZelFLib5GetImgInfo(rootPath("out/bw0.pdk").c_str(), &format, &compression, &quality, &entries), 0);
  EXPECT_EQ(std::pair(format, entries), std::pair(int32_t(CFILEFRM_RQTN), 3u));  // and the closing entry
  // One colour page turns the whole file to JPEG coding; mode 1 writes no
  // annotation file.
  ASSERT_EQ(ZelILConvertPdkToMTiff(mixed.c_str(), rootPath("out/mixed.x").c_str(), 1, nullptr), 0);
  EXPECT_EQ(tiffCompressions(rootPath("out/mixed.tif")).size(), 3u);
  for (const std::string& c : tiffCompressions(rootPath("out/mixed.tif"))) EXPECT_NE(c, "CCITT Group 4");
  EXPECT_FALSE(std::filesystem::exists(rootPath("out/mixed.pdk")));
  // Mode 2 draws the annotations into the pages.
  ASSERT_EQ(ZelILConvertPdkToMTiff(bw.c_str(), rootPath("out/bw2.x").c_str(), 2, nullptr), 0);
  testkit::ToolRun pnm = testkit::runTool({"tifftopnm", rootPath("out/bw2.tif")}, rootPath("out/bw2.pbm"));
  ASSERT_TRUE(pnm.ok()) << pnm.err;
  testkit::Page burnt;
  ASSERT_TRUE(testkit::readPnm(rootPath("out/bw2.pbm"), burnt));
  EXPECT_TRUE(burnt.black(40, 40));
  EXPECT_FALSE(burnt.black(100, 100));
  // A document without annotations: its annotation file holds only the
  // document-level entry.
  ASSERT_EQ(ZelILConvertPdkToMTiff(mixed.c_str(), rootPath("out/mixed0.x").c_str(), 0, nullptr), 0);
  EXPECT_LT(std::filesystem::file_size(rootPath("out/mixed0.pdk")), std::filesystem::file_size(rootPath("out/bw0.pdk")));
}

TEST_F(Conversions, TiffAndPdfOfChosenPages) {
  const std::string source = document("five.pdk", {0, 2, 6, 0, 6}, true);
  std::filesystem::create_directories(rootPath("out"));
  ASSERT_EQ(ZelILConvertToTif(source.c_str(), rootPath("out/pick.x").c_str(), -1, "5-3,1"), 0);
  EXPECT_EQ(tiffCompressions(rootPath("out/pick.tif")).size(), 4u);
  ASSERT_EQ(ZelILConvertToPdf(source.c_str(), rootPath("out/pick.x").c_str(), -1, "1,2"), 0);
  EXPECT_EQ(testkit::pdfPageCount(rootPath("out/pick.pdf")), 2);
  const std::vector<testkit::PrintedPage> pages = testkit::renderPdf(rootPath("out/pick.pdf"), 200);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(pages[0].dark(40, 40));  // the annotation drawn in
  EXPECT_FALSE(pages[0].dark(120, 100));
  // A page past the end stops the job with the page lookup's code; the
  // pages before it are in the file.
  EXPECT_EQ(ZelILConvertToTif(source.c_str(), rootPath("out/past.x").c_str(), -1, "2,6"), ZEL_PLIST_NO_POSITION);
  EXPECT_EQ(tiffCompressions(rootPath("out/past.tif")).size(), 1u);
  // "2-" selects nothing: no file at all.
  EXPECT_EQ(ZelILConvertToPdf(source.c_str(), rootPath("out/none.x").c_str(), -1, "2-"), 0);
  EXPECT_FALSE(std::filesystem::exists(rootPath("out/none.pdf")));
}

TEST_F(Conversions, ADocumentBecomesAVpfDocument) {
  const std::string source = document("three.pdk", {0, 6, 2}, true);
  std::filesystem::create_directories(rootPath("out"));
  uint32_t count = 0;
  ASSERT_EQ(ZelILConvertToVpf(source.c_str(), rootPath("out/three.x").c_str(), &count), 0);
  EXPECT_EQ(count, 3u);
  ZelImgHandle* made = nullptr;
  ASSERT_EQ(ZelILCreateImgHandleEx(&made, rootPath("out/three.vpf").c_str(), 0, nullptr, nullptr, nullptr), 0);
  Image vpf(made);
  uint32_t pages = 0;
  ASSERT_EQ(ZelILGetPageCount(vpf.get(), &pages), 0);
  EXPECT_EQ(pages, 3u);
  int32_t type = -1, width = 0, height = 0, xres = 0, yres = 0;
  ASSERT_EQ(ZelILGetPageImageInfoFromImg(vpf.get(), 2, 1, &type, &width, &height, &xres, &yres, nullptr, nullptr), 0);
  EXPECT_EQ(std::vector<int32_t>({type, width, height}), std::vector<int32_t>({6, 160, 120}));
  ZelAntInfo* info = nullptr;
  ASSERT_EQ(ZelILGetAntInfo(vpf.get(), 3, &info), 0);
  int32_t items = 0;
  ASSERT_EQ(ZelILGetAntItemCount(info, &items), 0);
  EXPECT_EQ(items, 1);
  // The page files are the document's own, beside it; every page's are
  // fetched into the image's folder on request.
  EXPECT_TRUE(std::filesystem::exists(rootPath("out/three.vpf_3d.tif")));
  ASSERT_EQ(ZelILLoadAllFleFile(vpf.get()), 0);
  size_t fetched = 0;
  for (const std::string& name : filesOf(vpf.get())) fetched += name.find("Org.prn") != std::string::npos;
  EXPECT_EQ(fetched, 3u);
}

TEST_F(Conversions, AnnotationsBurntInAndUndone) {
  // A page at 200 x 100 dpi is drawn in square pixels and comes back at
  // its own resolutions without its items.
  Image image = zeltest::pageWithBlackBox(200, 100, 1, 200, 100, {20, 40, 80, 120});
  ZelAntInfo* info = nullptr;
  zeltest::HeldBlock before;
  ASSERT_EQ(ZelILGetPgImgInfoMemInRect(image.get(), 1, nullptr, 0, &before.b), 0);
  ZelIdxInfo* undo = nullptr;
  ASSERT_EQ(ZelILMergeAnnotation(image.get(), 1, &undo), 0);
  ASSERT_EQ(ZelILGetAntInfo(image.get(), 1, &info), 0);
  int32_t count = -1;
  ASSERT_EQ(ZelILGetAntItemCount(info, &count), 0);
  EXPECT_EQ(count, 0);
  int32_t type = 0, width = 0, height = 0, xres = 0, yres = 0;
  ASSERT_EQ(ZelILGetPageImageInfoFromImg(image.get(), 1, 1, &type, &width, &height, &xres, &yres, nullptr, nullptr), 0);
  EXPECT_EQ(std::vector<int32_t>({width, height, xres, yres}), std::vector<int32_t>({200, 100, 200, 100}));
  zeltest::HeldBlock merged;
  ASSERT_EQ(ZelILGetPgImgInfoMemInRect(image.get(), 1, nullptr, 0, &merged.b), 0);
  testkit::Page picture = zeltest::pictureOf(merged.b);
  EXPECT_TRUE(picture.black(50, 80));    // inside the box, in square pixels
  EXPECT_FALSE(picture.black(150, 40));  // outside it
  // Undone, the annotations come back first, then the image.
  uint32_t records = 0, kind = 0;
  ASSERT_EQ(ZelILGetUndoListCount(undo, &records), 0);
  EXPECT_EQ(records, 2u);
  ZelUndoItem* first = nullptr;
  ASSERT_EQ(ZelILGetUndoItem(undo, 1, &first), 0);
  ZelILGetUndoInfo(first, nullptr, &kind, nullptr, nullptr);
  EXPECT_EQ(kind, 4u);
  ASSERT_EQ(ZelILUndoList(image.get(), undo), 0);
  ASSERT_EQ(ZelILGetAntInfo(image.get(), 1, &info), 0);
  ASSERT_EQ(ZelILGetAntItemCount(info, &count), 0);
  EXPECT_EQ(count, 1);
  zeltest::HeldBlock restored;
  ASSERT_EQ(ZelILGetPgImgInfoMemInRect(image.get(), 1, nullptr, 0, &restored.b), 0);
  EXPECT_TRUE(zeltest::pictureOf(restored.b).samePixels(zeltest::pictureOf(before.b)));
}

}  // namespace
