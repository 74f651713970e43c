// Reading real documents through the image file library: page images read
// in bands come back whole, page heads and counts, page thumbnails and the
// largest thumbnail size, the document's annotations merged and scaled by
// the resolution ratio, and the reads a document open elsewhere refuses;
// whole documents into ImageInformation buffers, pages as references to
// their page files, thumbnails with their annotations drawn in, the
// version-up that stores them so, and the tile's thumbnail cache.
#include <paperdesk/fdr_doc_ctrl.h>
#include <testkit/qt_app.h>

#include <QWidget>

#include <filesystem>

#include "store_files.h"
#include "buffers.h"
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
    EXPECT_TRUE(pdtest::linesHoldTheirNumbers(image)) << page;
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

TEST_F(PageReads, AWholeDocumentIsReadInBandsWithPageZeroCarryingTheAttachedFiles) {
  create({{0, 1728, 450, 200}, {0, 64, 200, 200}, {6, 33, 20, 300}});
  ASSERT_TRUE(writer_->documentAnnotation(3, pdtest::rectangleAnnotation(1, 2)));
  const std::string a = at("../a.txt");
  ASSERT_TRUE(testkit::writeFile(a, "a"));
  ASSERT_EQ(tile_.AttachOriginalData(2, "Notes.txt", a, true), 1);
  uint8_t* info = nullptr;
  {
    pdtest::ScribeSpy spy(app());
    ASSERT_EQ(tile_.GetImageInformation(&info, true, false, true), 1);
    // 450 lines in three bands, 200 lines in one, 20 lines in one.
    EXPECT_EQ(spy.readFlags(), (std::vector<uint8_t>{0x10, 0x31, 0x02, 0x06, 0x35, 0x35}));
  }
  const auto* h = paperdesk::imageInformationHead(info);
  EXPECT_EQ(h->totalSize, paperdesk::imageInformationBytes(3));
  EXPECT_EQ(h->pageCount, 3u);
  EXPECT_STREQ(h->fileInfo.szTitle, "Invoice");
  II_PGINFO* zero = pdtest::pageOf(info, 0);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->PgImg.dwKind, II_MEMBLK_EMPTY);
  EXPECT_NE(paperdesk::GetMemoryBlockPointer(&zero->Anno), nullptr);
  const auto* list = static_cast<const uint8_t*>(paperdesk::GetMemoryBlockPointer(&zero->Tmb));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(pdtest::wordAt(std::vector<uint8_t>(list, list + 8), 4), 1u);
  II_MEMBLK entry;
  std::memcpy(&entry, list + 8, sizeof entry);
  const auto* item = static_cast<const paperdesk::AttachedFileListItem*>(paperdesk::GetMemoryBlockPointer(&entry));
  EXPECT_EQ(item->page, 2u);
  EXPECT_STREQ(item->name, "Notes.txt");
  EXPECT_STREQ(item->path, (dir() + "/org3's12_00001.txt").c_str());
  for (uint32_t n = 1; n <= 3; ++n) {
    II_PGINFO* page = pdtest::pageOf(info, n);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->dwPgNo, n);
    const auto* image = static_cast<II_PGIMGINFO*>(paperdesk::GetMemoryBlockPointer(&page->PgImg));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->dwNumLines, n == 1 ? 450u : n == 2 ? 200u : 20u);
    EXPECT_NE(paperdesk::GetMemoryBlockPointer(&page->Tmb), nullptr);
  }
  // The buffer is one the store takes back whole.
  EXPECT_TRUE(paperdesk::checkImageInformation(info));
  paperdesk::FreeOfImageInformation(&info);

  // The heads alone.
  {
    pdtest::ScribeSpy spy(app());
    ASSERT_EQ(tile_.GetImageInformation(&info, true, true, false), 1);
    EXPECT_TRUE(spy.calls.empty());
  }
  const auto* head = static_cast<II_PGIMGINFO*>(paperdesk::GetMemoryBlockPointer(&pdtest::pageOf(info, 3)->PgImg));
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->dwXRes, 300u);
  paperdesk::FreeOfImageInformation(&info);

  tile_.openStatus = true;
  EXPECT_EQ(tile_.GetImageInformation(&info, true, false, false), 0);
  EXPECT_EQ(info, nullptr);
  II_PGINFO* page = nullptr;
  EXPECT_EQ(tile_.GetPageInformation(&page, 1, false, false), 0);
}

TEST_F(PageReads, APageWithoutItsPixelsIsAReferenceToItsPageFile) {
  create({{0, 64, 32, 200}, {0, 64, 32, 400}});
  ASSERT_TRUE(writer_->documentAnnotation(2, pdtest::rectangleAnnotation(10, 21)));
  II_PGINFO* page = nullptr;
  ASSERT_EQ(tile_.GetPageInformation(&page, 2, true, false), 1);
  paperdesk::PageFileReference ref;
  ASSERT_TRUE(paperdesk::readPageFileReference(page->PgImg, ref));
  std::string file;
  tile_.GetPageFileName(file, 2);
  EXPECT_EQ(ref.path, file);
  EXPECT_EQ(ref.page, 1u);
  EXPECT_EQ(ref.pageFileFlag, 0);
  EXPECT_NE(paperdesk::GetMemoryBlockPointer(&page->Tmb), nullptr);
  const auto* list = static_cast<II_ANNOINFO*>(paperdesk::GetMemoryBlockPointer(&page->Anno));
  ASSERT_NE(list, nullptr);  // the document's, scaled to the page's 400 dpi
  EXPECT_EQ(static_cast<II_ANNOAREA*>(paperdesk::blockData(list->Area[0]))->lX, 20);
  paperdesk::FreeOfPageInformation(&page);
  EXPECT_EQ(page, nullptr);
  // With its pixels.
  ASSERT_EQ(tile_.GetPageInformation(&page, 1, false, true), 1);
  const auto* image = static_cast<II_PGIMGINFO*>(paperdesk::GetMemoryBlockPointer(&page->PgImg));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->dwNumLines, 32u);
  EXPECT_EQ(page->Anno.dwKind, II_MEMBLK_EMPTY);
  paperdesk::FreeOfPageInformation(&page);
  // A page the library names no page file for gives no image block.
  std::filesystem::remove(file);
  ASSERT_EQ(tile_.GetPageInformation(&page, 2, false, false), 1);
  EXPECT_EQ(page->PgImg.dwKind, II_MEMBLK_EMPTY);
  paperdesk::FreeOfPageInformation(&page);
}

TEST_F(PageReads, ThumbnailsGetTheirAnnotationsDrawnAndTheVersionUpStoresThem) {
  create({{0, 240, 240, 200, 60, 60}});
  // A black box over the whole page.
  ASSERT_TRUE(writer_->documentAnnotation(1, pdtest::rectangleAnnotation(0, 0, 240, true)));
  II_TMBINFO* plain = nullptr;
  EXPECT_EQ(tile_.GetPageThumbnail(&plain, 1, false), 0);  // not drawn, still handed out
  ASSERT_NE(plain, nullptr);
  II_TMBINFO* drawn = nullptr;
  ASSERT_EQ(tile_.GetPageThumbnail(&drawn, 1, true), 1);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->dwImgType, 6u);
  EXPECT_EQ(drawn->dwNumHPxl, plain->dwNumHPxl);
  const auto differs = [](II_TMBINFO* a, II_TMBINFO* b) {
    size_t n = 0;
    for (uint32_t y = 0; y < a->dwNumLines; ++y)
      for (uint32_t x = 0; x < a->dwNumHPxl * 3; ++x)
        n += iiThumbBits(a)[size_t(y) * a->dwLineBytes + x] != iiThumbBits(b)[size_t(y) * b->dwLineBytes + x];
    return n;
  };
  if (plain->dwImgType == 6) {
    EXPECT_GT(differs(plain, drawn), 0u);
  }
  iiGlobalFree(plain);

  ASSERT_EQ(tile_.VersionUpDocument(), 1);
  II_TMBINFO* stored = nullptr;
  ASSERT_EQ(tile_.GetThumbnailInformationOfSpecificationPage(1, &stored), 1);
  EXPECT_EQ(stored->dwImgType, 6u);
  EXPECT_EQ(differs(stored, drawn), 0u);  // the drawn thumbnail is the stored one now
  iiGlobalFree(stored);
  iiGlobalFree(drawn);
  II_PGIMGINFO* image = nullptr;
  ASSERT_EQ(tile_.GetPageImage(&image, 1), 1);  // the page itself stays
  EXPECT_EQ(image->dwNumLines, 240u);
  iiGlobalFree(image);
  II_ANNOINFO* list = nullptr;
  ASSERT_EQ(tile_.GetPageAnnotation(&list, 0, false), 1);
  EXPECT_NE(list, nullptr);
  paperdesk::freeAnnotation(list);
}

TEST_F(PageReads, TheThumbnailCacheIsKeptOnlyInView) {
  create({{0, 64, 32, 200}});
  EXPECT_EQ(tile_.UpdateThumbnailCache(), 1);
  EXPECT_EQ(tile_.thumbnailCache(), nullptr);
  QWidget area;  // the tile lies in its parent's visible part
  area.resize(600, 400);
  tile_.parentWindow = &area;
  ASSERT_EQ(tile_.UpdateThumbnailCache(), 1);
  ASSERT_NE(tile_.thumbnailCache(), nullptr);
  EXPECT_EQ(std::max(tile_.thumbnailCache()->dwNumHPxl, tile_.thumbnailCache()->dwNumVPxl), 120u);
  // A page whose thumbnail cannot be read keeps the old cache.
  std::string file;
  tile_.GetPageFileName(file, 1);
  std::filesystem::remove(file);
  EXPECT_EQ(tile_.UpdateThumbnailCache(), 0);
  EXPECT_NE(tile_.thumbnailCache(), nullptr);
  tile_.SetFolderViewPosition(100000, 100000);  // scrolled far away
  EXPECT_EQ(tile_.thumbnailCache(), nullptr);
  EXPECT_EQ(tile_.UpdateThumbnailCache(), 1);
  EXPECT_EQ(tile_.thumbnailCache(), nullptr);
}

}  // namespace
