// Reading real documents through the image file library: page images read
// in bands come back whole, page heads and counts, page thumbnails and the
// largest thumbnail size, the document's annotations merged and scaled by
// the resolution ratio, and the reads a document open elsewhere refuses.
#include <paperdesk/fdr_doc_ctrl.h>
#include <testkit/qt_app.h>

#include "store_files.h"
#include "pdk_writer.h"

namespace {

using paperdesk::CFdrDocCtrl;
using paperdesk::DesktopFolder;
using paperdesk::DocumentInformation;
using pdtest::PageSpec;

class PageReads : public pdtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tile_.SetFolder(3, dir(), DesktopFolder, true);
    tile_.SetDocumentNo(12);
  }
  void TearDown() override {
    tile_.SetDocumentNo(0);
    StoreTest::TearDown();
  }
  // The record and image file of a document of these pages.
  void create(const std::vector<PageSpec>& pages) {
    DocumentInformation* r = tile_.CreateDocumentInformation();
    ASSERT_NE(r, nullptr);
    r->status = 1;
    r->documentNo = 12;
    r->pageCount = uint32_t(pages.size());
    r->currentPage = 1;
    std::strcpy(r->name, "Invoice");
    tile_.UnlockDocumentInformation(r, true);
    std::string file;
    tile_.GetDocumentFileName(file, true, true);
    pdtest::PdkWriter writer(app(), file);
    for (uint32_t i = 0; i < pages.size(); ++i) ASSERT_TRUE(writer.page(i + 1, uint32_t(pages.size()), pages[i]));
    writer_ = std::make_unique<pdtest::PdkWriter>(app(), file);
  }

  CFdrDocCtrl tile_;
  std::unique_ptr<pdtest::PdkWriter> writer_;
};

TEST_F(PageReads, PageImagesReadInBandsComeBackWhole) {
  create({{0, 1728, 450, 200}, {6, 33, 200, 300}, {2, 10, 1, 400}});
  for (const uint32_t page : {1u, 2u, 3u}) {
    II_PGIMGINFO* image = nullptr;
    ASSERT_EQ(tile_.GetPageImage(&image, page), 1) << page;
    ASSERT_NE(image, nullptr);
    const uint32_t lines = image->dwNumLines;
    EXPECT_EQ(image->dwSize, II_PGIMGINFO_BLOCK(uint64_t(image->dwLineBytes) * lines));
    EXPECT_EQ(lines, page == 1 ? 450u : page == 2 ? 200u : 1u);
    bool same = true;  // read bottom-up: the last line comes first
    for (uint32_t line = 0; line < lines; ++line)
      same &= iiPageBits(image)[size_t(line) * image->dwLineBytes] == uint8_t(lines - 1 - line);
    EXPECT_TRUE(same) << page;
    iiGlobalFree(image);
  }
  II_PGIMGINFO* image = nullptr;
  EXPECT_EQ(tile_.GetPageImage(&image, 0), 0);
  EXPECT_EQ(tile_.GetPageImage(&image, 4), 0);

  std::vector<uint8_t> info(paperdesk::imageInformationBytes(0));
  II_PGIMGINFO head{};
  ASSERT_EQ(tile_.GetDocumentInformation(info.data(), 3, &head), 1);
  const auto* h = paperdesk::imageInformationHead(info.data());
  EXPECT_EQ(h->totalSize, info.size());
  EXPECT_EQ(h->pageCount, 3u);
  EXPECT_STREQ(h->fileInfo.szTitle, "Invoice");
  EXPECT_EQ(head.dwXRes, 400u);
  EXPECT_EQ(head.dwImgType, 2u);
  EXPECT_EQ(head.dwSize, II_PGIMGINFO_SIZE);

  std::string pageFile;
  EXPECT_EQ(tile_.GetPageFileName(pageFile, 2), 1);
  EXPECT_FALSE(pageFile.empty());
  EXPECT_EQ(tile_.GetPageFileName(pageFile, 4), 0);
  EXPECT_EQ(pageFile, "");
}

TEST_F(PageReads, TheThumbnailSizeIsTheLargestWidthAndHeightApart) {
  create({{0, 64, 32, 200, 40, 20}, {0, 32, 64, 200, 20, 40}});
  II_TMBINFO* thumb = nullptr;
  ASSERT_EQ(tile_.GetThumbnailInformationOfSpecificationPage(1, &thumb), 1);
  EXPECT_EQ(std::max(thumb->dwNumHPxl, thumb->dwNumVPxl), 120u);  // the longer side
  iiGlobalFree(thumb);
  EXPECT_EQ(tile_.GetThumbnailInformationOfSpecificationPage(3, &thumb), 0);
  uint32_t w = 0, h = 0;
  ASSERT_EQ(tile_.CalculateThumbnailSize(w, h), 1);
  EXPECT_EQ(w, 120u);
  EXPECT_EQ(h, 120u);
  ASSERT_EQ(tile_.UpdateControlSize(true, true), 1);
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  EXPECT_EQ(r->thumbnailWidth, 120u);
  EXPECT_EQ(r->width, 120u + 18);
  tile_.UnlockDocumentInformation(r, false);
}

TEST_F(PageReads, DocumentAnnotationsAreMergedAndScaledToThePage) {
  create({{0, 64, 32, 200}, {0, 64, 32, 200}, {0, 64, 32, 400}});
  ASSERT_TRUE(writer_->documentAnnotation(3, pdtest::rectangleAnnotation(10, 21)));
  const struct {
    uint32_t page;
    int32_t x, y;
  } rows[] = {{1, 10, 21}, {2, 10, 21}, {3, 20, 42}};
  for (const auto& row : rows) {
    II_ANNOINFO* list = nullptr;
    ASSERT_EQ(tile_.GetPageAnnotation(&list, row.page, true), 1) << row.page;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->dwNumAreas, 1u);
    const auto* area = static_cast<II_ANNOAREA*>(paperdesk::blockData(list->Area[0]));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->lX, row.x) << row.page;
    EXPECT_EQ(area->lY, row.y) << row.page;
    paperdesk::freeAnnotation(list);
  }
  II_ANNOINFO* list = nullptr;
  ASSERT_EQ(tile_.GetPageAnnotation(&list, 3, false), 1);
  EXPECT_EQ(list, nullptr);  // the page has none of its own

  tile_.openStatus = true;  // open in the viewer: thumbnails still read
  II_PGIMGINFO* image = nullptr;
  EXPECT_EQ(tile_.GetPageImage(&image, 1), 0);
  EXPECT_EQ(tile_.GetPageAnnotation(&list, 1, true), 0);
  II_TMBINFO* thumb = nullptr;
  EXPECT_EQ(tile_.GetThumbnailInformationOfSpecificationPage(1, &thumb), 1);
  iiGlobalFree(thumb);
}

}  // namespace
