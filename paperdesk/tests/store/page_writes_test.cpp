// Page operations on real documents: appending, inserting (later pages
// move back from the end, attachments following), rewriting with the
// document's annotations following page 1's resolution, deleting; and
// what a write the library refuses part-way leaves: a record that agrees
// with the image file and opens.
#include <paperdesk/fdr_doc_ctrl.h>

#include <numeric>

#include "buffers.h"
#include "store_files.h"

namespace {

using paperdesk::CFdrDocCtrl;
using paperdesk::DesktopFolder;
using paperdesk::DocumentInformation;
using pdtest::PageSpec;

class PageWrites : public pdtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    pdtest::PdkWriter start(app(), "");
    tile_.SetFolder(3, dir(), DesktopFolder, true);
    ASSERT_EQ(tile_.SetDocumentNo(12), 1);
  }
  // A document of pages told apart by their heights, with the document's
  // annotation at (10, 20) when asked.
  void create(const std::vector<uint32_t>& heights, bool annotated = false, uint32_t resolution = 200) {
    std::vector<II_PGINFO*> pages = {nullptr};
    if (annotated) {
      pages[0] = paperdesk::newPageInformation(0);
      pages[0]->Anno = paperdesk::globalBlock(pdtest::rectangleAnnotation(10, 20));
    }
    for (uint32_t i = 0; i < heights.size(); ++i)
      pages.push_back(pdtest::pixelPage(i + 1, {0, 64, heights[i], resolution}));
    uint8_t* info = pdtest::imageInformation("Pages", pages);
    ASSERT_EQ(tile_.CreateNewDocument(info, 0, nullptr), 1);
    paperdesk::FreeOfImageInformation(&info);
  }
  // The pages' heights as the image file holds them.
  std::vector<uint32_t> heights() {
    std::vector<uint32_t> out;
    std::vector<uint8_t> info(paperdesk::imageInformationBytes(0));
    for (uint32_t n = 1;; ++n) {
      II_PGIMGINFO head{};
      if (!tile_.GetDocumentInformation(info.data(), n, &head)) break;
      out.push_back(head.dwNumVPxl);
    }
    return out;
  }
  DocumentInformation record() {
    DocumentInformation* r = tile_.LockDocumentInformation(false);
    DocumentInformation copy = r ? *r : DocumentInformation{};
    if (r) tile_.UnlockDocumentInformation(r, false);
    return copy;
  }
  // The record agrees with what the image file holds, and the document opens.
  void expectAgreesWithTheFile() {
    const std::vector<uint32_t> h = heights();
    const DocumentInformation r = record();
    EXPECT_EQ(r.pageCount, h.size());
    EXPECT_EQ(r.pagesPerImageType[0], h.size());
    EXPECT_EQ(r.dataSize, 8u * std::accumulate(h.begin(), h.end(), 0u));
    uint8_t* all = nullptr;
    EXPECT_EQ(tile_.GetImageInformation(&all, true, false, false), 1);
    paperdesk::FreeOfImageInformation(&all);
    EXPECT_EQ(tile_.accessCount(), 0);
  }
  int32_t documentAnnotationX() {
    II_ANNOINFO* list = nullptr;
    if (!tile_.GetPageAnnotation(&list, 0, false) || !list) return -1;
    const int32_t x = static_cast<II_ANNOAREA*>(paperdesk::blockData(list->Area[0]))->lX;
    paperdesk::freeAnnotation(list);
    return x;
  }
  void attach(uint32_t page, const std::string& name) {
    const std::string source = at("../" + name);
    ASSERT_TRUE(testkit::writeFile(source, name));
    ASSERT_EQ(tile_.AttachOriginalData(page, nullptr, source, true), 1);
  }
  std::vector<uint32_t> attachmentPages() {
    std::vector<uint32_t> out;
    paperdesk::OriginalDataInformation* list = tile_.LockOriginalDataInformation(true);
    if (!list) return out;
    for (uint32_t p = 0; p < list->count; ++p) out.push_back(list->entries()[p].page);
    tile_.UnlockOriginalDataInformation(list, false);
    return out;
  }
  // Each does its operation once with the page and frees it.
  int add(II_PGINFO* page, bool attachToFirstPage = false) {
    const int ok = tile_.AddPage(page, attachToFirstPage, true);
    paperdesk::FreeOfPageInformation(&page);
    EXPECT_EQ(tile_.accessCount(), 0);
    return ok;
  }
  int insert(II_PGINFO* page) {
    const int ok = tile_.InsertPage(page, true);
    paperdesk::FreeOfPageInformation(&page);
    EXPECT_EQ(tile_.accessCount(), 0);
    return ok;
  }
  int update(II_PGINFO* page) {
    const int ok = tile_.UpdatePage(page, true);
    paperdesk::FreeOfPageInformation(&page);
    EXPECT_EQ(tile_.accessCount(), 0);
    return ok;
  }

  CFdrDocCtrl tile_;
};

TEST_F(PageWrites, AppendingRewritingAndTheRefusals) {
  create({10, 20});
  EXPECT_EQ(add(pdtest::pixelPage(0, {})), 0);
  EXPECT_EQ(add(pdtest::pixelPage(4, {0, 64, 40})), 0);  // not the next page
  EXPECT_EQ(add(pdtest::pixelPage(3, {0, 64, 40}, nullptr, false)), 0);  // pixels without a thumbnail
  EXPECT_EQ(heights(), (std::vector<uint32_t>{10, 20}));
  ASSERT_EQ(add(pdtest::pixelPage(3, {0, 64, 30, 200, 50, 70})), 1);
  EXPECT_EQ(add(pdtest::pixelPage(2, {0, 64, 25})), 1);  // an existing page is rewritten
  EXPECT_EQ(heights(), (std::vector<uint32_t>{10, 25, 30}));
  DocumentInformation r = record();
  EXPECT_EQ(r.pageCount, 3u);
  EXPECT_EQ(r.thumbnailWidth, 120u);  // the largest page thumbnail, as the library keeps it
  expectAgreesWithTheFile();

  // While the document is open elsewhere every page operation refuses.
  tile_.openStatus = true;
  EXPECT_EQ(add(pdtest::pixelPage(4, {})), 0);
  EXPECT_EQ(insert(pdtest::pixelPage(1, {})), 0);
  EXPECT_EQ(update(pdtest::pixelPage(1, {})), 0);
  EXPECT_EQ(tile_.DeletePage(1, true), 0);
  tile_.openStatus = false;
  EXPECT_EQ(heights(), (std::vector<uint32_t>{10, 25, 30}));
}

TEST_F(PageWrites, InsertingMovesTheLaterPagesBackFromTheEndWithTheirAttachments) {
  create({11, 12, 13, 14});
  attach(2, "two.txt");
  attach(4, "four.txt");
  pdtest::ScribeSpy spy(app());
  ASSERT_EQ(insert(pdtest::pixelPage(2, {0, 64, 99})), 1);
  EXPECT_EQ(heights(), (std::vector<uint32_t>{11, 99, 12, 13, 14}));
  const std::vector<uint32_t> written = spy.pages('x');  // the moves, copied from their page files
  EXPECT_EQ(written, (std::vector<uint32_t>{5, 4, 3}));
  EXPECT_EQ(spy.pages('w'), (std::vector<uint32_t>{2}));
  EXPECT_EQ(attachmentPages(), (std::vector<uint32_t>{3, 5}));
  expectAgreesWithTheFile();
  // At a page above the last, an insertion appends.
  ASSERT_EQ(insert(pdtest::pixelPage(6, {0, 64, 16})), 1);
  EXPECT_EQ(heights().back(), 16u);
}

TEST_F(PageWrites, AFailureAtTheThirdOfFourWritesLeavesARecordThatAgreesWithTheFile) {
  create({11, 12, 13, 14});
  {
    pdtest::ScribeSpy spy(app());
    spy.failWriteAt = 3;  // 5 from 4 and 4 from 3 are written, 3 from 2 is not
    EXPECT_EQ(insert(pdtest::pixelPage(1, {0, 64, 99})), 0);
  }
  EXPECT_EQ(heights(), (std::vector<uint32_t>{11, 12, 13, 13, 14}));
  expectAgreesWithTheFile();

  // A rewrite that fails keeps the figures of the page that stays.
  const DocumentInformation before = record();
  for (const bool append : {false, true}) {
    pdtest::ScribeSpy spy(app());
    spy.failWriteAt = 1;
    EXPECT_EQ(append ? add(pdtest::pixelPage(6, {6, 64, 50})) : update(pdtest::pixelPage(2, {6, 64, 50})), 0);
  }
  const DocumentInformation after = record();
  EXPECT_EQ(after.imageTypes, before.imageTypes);
  EXPECT_EQ(after.dataSize, before.dataSize);
  EXPECT_EQ(after.pageCount, 5u);
  expectAgreesWithTheFile();
}

TEST_F(PageWrites, TheDocumentsAnnotationsFollowTheResolutionOfPageOne) {
  create({10, 10, 10}, true, 200);
  {
    pdtest::ScribeSpy spy(app());
    ASSERT_EQ(update(pdtest::pixelPage(1, {0, 64, 10, 200})), 1);  // the same resolution: page 0 stays
    EXPECT_EQ(spy.pages('o'), (std::vector<uint32_t>{1}));
  }
  EXPECT_EQ(documentAnnotationX(), 10);
  ASSERT_EQ(update(pdtest::pixelPage(1, {0, 64, 10, 400})), 1);
  EXPECT_EQ(documentAnnotationX(), 20);
  // Page 2 (200 dpi) becomes page 1: back to its resolution.
  ASSERT_EQ(tile_.DeletePage(1, true), 1);
  EXPECT_EQ(documentAnnotationX(), 10);
  // Pages 1 and 2 of the same resolution: deleting page 1 leaves page 0.
  {
    pdtest::ScribeSpy spy(app());
    ASSERT_EQ(tile_.DeletePage(1, true), 1);
    EXPECT_EQ(spy.pages('o'), (std::vector<uint32_t>{1}));
  }
  EXPECT_EQ(documentAnnotationX(), 10);
  expectAgreesWithTheFile();
}

TEST_F(PageWrites, DeletingPagesMovesTheCurrentPageAndTheAttachments) {
  create({11, 12, 13});
  attach(2, "two.txt");
  attach(3, "three.txt");
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  r->currentPage = 3;
  tile_.UnlockDocumentInformation(r, true);
  ASSERT_EQ(tile_.DeletePage(3, true), 1);
  EXPECT_EQ(record().currentPage, 2u);
  EXPECT_EQ(attachmentPages(), (std::vector<uint32_t>{2}));
  ASSERT_EQ(tile_.DeletePage(1, true), 1);
  EXPECT_EQ(heights(), (std::vector<uint32_t>{12}));
  EXPECT_EQ(attachmentPages(), (std::vector<uint32_t>{1}));
  EXPECT_EQ(tile_.DeletePage(0, true), 0);
  EXPECT_EQ(tile_.DeletePage(2, true), 0);
  // The library keeps the page: so does the count.
  {
    pdtest::ScribeSpy spy(app());
    spy.failDeleteAt = 1;
    EXPECT_EQ(tile_.DeletePage(1, true), 0);
  }
  EXPECT_EQ(record().pageCount, 1u);
  expectAgreesWithTheFile();
}

TEST_F(PageWrites, TheFirstPageOfAnAttachedFilesOnlyDocumentTakesItsAttachments) {
  const std::string a = at("../a.txt");
  ASSERT_TRUE(testkit::writeFile(a, "a"));
  auto* list = static_cast<paperdesk::OriginalDataInformation*>(iiGlobalAlloc(paperdesk::originalDataBytes(1)));
  list->count = 1;
  std::strncpy(list->entries()[0].name, a.c_str(), 299);
  uint8_t* info = pdtest::imageInformation("Files", {});
  ASSERT_EQ(tile_.CreateNewDocument(info, 1, list), 1);
  paperdesk::FreeOfImageInformation(&info);
  iiGlobalFree(list);
  ASSERT_EQ(add(pdtest::pixelPage(1, {0, 64, 10, 200, 50, 70}), true), 1);
  const DocumentInformation r = record();
  EXPECT_EQ(r.pageCount, 1u);
  EXPECT_EQ(r.currentPage, 1u);
  EXPECT_NE(r.thumbnailWidth, 90u);  // the page's thumbnail, no longer the 3 : 4 frame
  EXPECT_EQ(attachmentPages(), (std::vector<uint32_t>{1}));
}

TEST_F(PageWrites, TheThumbnailSizeFollowsTheLargestPageLeft) {
  // Thumbnails made at the document thumbnail size, as the area makes them.
  std::vector<II_PGINFO*> pages = {nullptr, pdtest::pixelPage(1, {0, 64, 32, 200, 120, 60})};
  uint8_t* info = pdtest::imageInformation("Sizes", pages);
  ASSERT_EQ(tile_.CreateNewDocument(info, 0, nullptr), 1);
  paperdesk::FreeOfImageInformation(&info);
  ASSERT_EQ(add(pdtest::pixelPage(2, {0, 32, 64, 200, 60, 120})), 1);
  DocumentInformation r = record();
  EXPECT_EQ(r.thumbnailWidth, 120u);
  EXPECT_EQ(r.thumbnailHeight, 120u);
  ASSERT_EQ(update(pdtest::pixelPage(2, {0, 64, 48, 200, 120, 90})), 1);  // in place of the tall page
  EXPECT_EQ(record().thumbnailHeight, 90u);
  ASSERT_EQ(tile_.DeletePage(2, true), 1);
  r = record();
  EXPECT_EQ(r.thumbnailWidth, 120u);
  EXPECT_EQ(r.thumbnailHeight, 60u);
}

TEST_F(PageWrites, TurningEveryPageInTurnKeepsTheLargestThumbnail) {
  // Four tall pages turned wide one after another, then one turned back:
  // the largest thumbnail is measured from the page written on, round to
  // the pages before it.
  std::vector<II_PGINFO*> pages = {nullptr};
  for (uint32_t n = 1; n <= 4; ++n) pages.push_back(pdtest::pixelPage(n, {0, 32, 64, 200, 60, 120}));
  uint8_t* info = pdtest::imageInformation("Turned", pages);
  ASSERT_EQ(tile_.CreateNewDocument(info, 0, nullptr), 1);
  paperdesk::FreeOfImageInformation(&info);
  const std::pair<uint32_t, uint32_t> expected[] = {{120, 120}, {120, 120}, {120, 120}, {120, 60}};
  for (uint32_t n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(update(pdtest::pixelPage(n, {0, 64, 32, 200, 120, 60})), 1);
    const DocumentInformation r = record();
    EXPECT_EQ(std::make_pair(r.thumbnailWidth, r.thumbnailHeight), expected[n - 1]);
  }
  ASSERT_EQ(update(pdtest::pixelPage(1, {0, 32, 64, 200, 60, 120})), 1);
  ASSERT_EQ(update(pdtest::pixelPage(3, {0, 64, 32, 200, 120, 60})), 1);  // page 1, before it, is the tall one
  DocumentInformation r = record();
  EXPECT_EQ(r.thumbnailWidth, 120u);
  EXPECT_EQ(r.thumbnailHeight, 120u);
  ASSERT_EQ(update(pdtest::pixelPage(1, {0, 64, 32, 200, 120, 60})), 1);
  r = record();
  EXPECT_EQ(r.thumbnailWidth, 120u);
  EXPECT_EQ(r.thumbnailHeight, 60u);
}

}  // namespace

namespace {

// Pages appended as the grouping appends them: read from another document
// without their pixels (a reference to its page file, its thumbnail, no
// annotations), of types and resolutions other than page 1's.  Each one
// reads back with its pixels and its thumbnail.
TEST_F(PageWrites, PagesAppendedByReferenceFromAnotherDocumentReadBackWhole) {
  create({32});
  CFdrDocCtrl source;
  source.SetFolder(3, dir(), DesktopFolder, true);
  ASSERT_EQ(source.SetDocumentNo(13), 1);
  const PageSpec specs[] = {{2, 48, 20, 300}, {6, 30, 30, 100}};
  {
    uint8_t* info = pdtest::imageInformation(
        "Scans", {nullptr, pdtest::pixelPage(1, specs[0]), pdtest::pixelPage(2, specs[1])});
    ASSERT_EQ(source.CreateNewDocument(info, 0, nullptr), 1);
    paperdesk::FreeOfImageInformation(&info);
  }
  for (uint32_t p = 1; p <= 2; ++p) {
    II_PGINFO* page = nullptr;
    ASSERT_EQ(source.GetPageInformation(&page, p, false, false), 1);
    ASSERT_EQ(page->PgImg.dwKind, uint32_t(II_MEMBLK_PAGEREF));
    ASSERT_EQ(paperdesk::GetMemoryBlockPointer(&page->Anno), nullptr);
    page->dwPgNo = p + 1;
    ASSERT_EQ(add(page), 1) << p;
  }
  for (uint32_t p = 2; p <= 3; ++p) {
    const PageSpec& s = specs[p - 2];
    II_PGINFO* page = nullptr;
    ASSERT_EQ(tile_.GetPageInformation(&page, p, false, true), 1) << p;
    auto* image = static_cast<II_PGIMGINFO*>(paperdesk::GetMemoryBlockPointer(&page->PgImg));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->dwImgType, s.type) << p;
    EXPECT_EQ(image->dwNumHPxl, s.width) << p;
    EXPECT_EQ(image->dwXRes, s.resolution) << p;
    const size_t line5 = image->dwBottomUp ? image->dwNumLines - 6 : 5;  // line 5 holds its number
    EXPECT_EQ(iiPageBits(image)[image->dwLineBytes * line5], 5) << p;
    EXPECT_NE(paperdesk::GetMemoryBlockPointer(&page->Tmb), nullptr) << p;
    paperdesk::FreeOfPageInformation(&page);
  }
}

}  // namespace
