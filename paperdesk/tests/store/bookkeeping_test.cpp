// The figures a document's record keeps: image types with their counters,
// the data size that never goes below 0, refusals of an unusable record,
// the page data size rule and the tile size from thumbnail and texts.
#include <paperdesk/document_figures.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <scribe/records.h>
#include <testkit/qt_app.h>

#include <QWidget>
#include <cstring>

#include "store_files.h"

namespace {

using paperdesk::CFdrDocCtrl;
using paperdesk::DesktopFolder;
using paperdesk::DocumentFigures;
using paperdesk::DocumentInformation;

class Bookkeeping : public pdtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tile_.SetFolder(3, dir(), DesktopFolder, true);
    tile_.SetDocumentNo(12);
    DocumentInformation* r = tile_.CreateDocumentInformation();
    ASSERT_NE(r, nullptr);
    r->status = 1;
    r->documentNo = 12;
    r->pageCount = 1;
    r->currentPage = 1;
    r->thumbnailWidth = 96;
    r->thumbnailHeight = 72;
    ASSERT_EQ(tile_.UnlockDocumentInformation(r, true), 1);
  }
  void TearDown() override {
    tile_.SetDocumentNo(0);
    StoreTest::TearDown();
  }
  // Changes the record in place.
  template <class F>
  void edit(F change) {
    DocumentInformation* r = tile_.LockDocumentInformation(false);
    ASSERT_NE(r, nullptr);
    change(*r);
    tile_.UnlockDocumentInformation(r, true);
  }
  DocumentInformation read() {
    DocumentInformation copy{};
    edit([&](DocumentInformation& r) { copy = r; });
    return copy;
  }

  CFdrDocCtrl tile_;
};

TEST_F(Bookkeeping, ImageTypeBitsFollowTheirCounters) {
  EXPECT_EQ(tile_.AddPageImageType(0, true), 1);
  EXPECT_EQ(tile_.AddPageImageType(0, true), 1);
  EXPECT_EQ(tile_.AddPageImageType(6, true), 1);
  EXPECT_EQ(tile_.DeletePageImageType(0, true), 1);
  EXPECT_EQ(tile_.GetDocumentImageTypes(), 0x41u);
  EXPECT_EQ(read().pagesPerImageType[0], 1u);
  EXPECT_EQ(tile_.DeletePageImageType(0, true), 1);
  EXPECT_EQ(tile_.DeletePageImageType(0, true), 1);  // no counter below 0
  EXPECT_EQ(tile_.GetDocumentImageTypes(), 0x40u);
  EXPECT_EQ(read().pagesPerImageType[0], 0u);
  for (const uint32_t outside : {7u, 8u, 0xffffffffu}) {
    EXPECT_EQ(tile_.AddPageImageType(outside, true), 1);
    EXPECT_EQ(tile_.DeletePageImageType(outside, true), 1);
  }
  EXPECT_EQ(tile_.GetDocumentImageTypes(), 0x40u);
  EXPECT_EQ(tile_.SetCurrentPageImageType(3, true), 1);
  EXPECT_EQ(tile_.GetCurrentPageImageType(), 8u);  // the bit, not the number
  EXPECT_EQ(tile_.SetCurrentPageImageType(7, true), 1);
  EXPECT_EQ(tile_.GetCurrentPageImageType(), 8u);
}

TEST_F(Bookkeeping, DataSizeDateAndRefusalsOfAnUnusableRecord) {
  EXPECT_EQ(tile_.AddDocumentSize(1000, true), 1);
  EXPECT_EQ(tile_.SubtractDocumentSize(300, true), 1);
  EXPECT_EQ(read().dataSize, 700u);
  EXPECT_EQ(tile_.SubtractDocumentSize(701, true), 1);
  EXPECT_EQ(read().dataSize, 0u);
  EXPECT_EQ(tile_.AddDocumentSize(0xfffffff0u, true), 1);
  EXPECT_EQ(tile_.AddDocumentSize(0x100u, true), 1);
  EXPECT_EQ(read().dataSize, 0xffffffffu);  // held, not wrapped

  const paperdesk::DocumentDate date{2024, 2, 29, 23, 59, 58, 999};
  EXPECT_EQ(tile_.SetDocumentUpdateDate(date, true), 1);
  paperdesk::DocumentDate got;
  EXPECT_EQ(tile_.GetDocumentUpdateDate(got), 1);
  EXPECT_EQ(std::memcmp(&got, &date, sizeof date), 0);
  EXPECT_EQ(tile_.UpdateDate(true), 1);
  EXPECT_GE(read().updateDate.year, 2025);

  // An unusable record refuses the figures that need it valid, not the others.
  edit([](DocumentInformation& r) { r.status = 0; });
  const DocumentInformation before = read();
  EXPECT_EQ(tile_.AddDocumentSize(5, true), 0);
  EXPECT_EQ(tile_.SubtractDocumentSize(5, true), 0);
  EXPECT_EQ(tile_.UpdateDate(true), 0);
  EXPECT_EQ(tile_.SetDocumentUpdateDate(date, true), 0);
  EXPECT_EQ(tile_.DeletePageImageType(6, true), 0);
  EXPECT_EQ(tile_.UpdateControlSize(false, true), 0);
  const DocumentInformation after = read();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(tile_.AddPageImageType(1, true), 1);
  EXPECT_EQ(tile_.GetDocumentUpdateDate(got), 1);
  EXPECT_EQ(tile_.accessCount(), 0);

  CFdrDocCtrl unbound;  // no record at all
  unbound.SetFolder(3, dir(), DesktopFolder, true);
  EXPECT_EQ(unbound.SetDocumentNo(0), 0);
  uint32_t w = 1, h = 1;
  EXPECT_EQ(unbound.AddPageImageType(0, true), 0);
  EXPECT_EQ(unbound.GetThumbnailSize(w, h), 0);
  EXPECT_EQ(w + h, 0u);
}

TEST_F(Bookkeeping, PageDataSizeIsLinesOfRoundedLineBytes) {
  const struct {
    uint32_t type, width, height, bytes;
  } rows[] = {{0, 1728, 2200, 216 * 2200}, {0, 1, 3, 4 * 3},  {1, 5, 2, 4 * 2},  {2, 3, 2, 4 * 2},
              {5, 8, 1, 8},                {6, 5, 10, 160},    {3, 9, 1, 8},      {4, 0, 10, 0}};
  for (const auto& r : rows) {
    II_PGIMGINFO page{};
    page.dwImgType = r.type;
    page.dwNumHPxl = r.width;
    page.dwNumVPxl = r.height;
    EXPECT_EQ(DocumentFigures::pageDataSize(page), r.bytes) << r.type << " " << r.width;
  }
}

TEST_F(Bookkeeping, TheTileSizeGrowsWithPagesAndTexts) {
  int32_t one[2], two[2];
  ASSERT_EQ(tile_.CalculateControlSize(one[0], one[1]), 1);
  EXPECT_EQ(one[0], 110);
  EXPECT_EQ(one[1], 82);
  int32_t w = 0, h = 0;
  EXPECT_EQ(tile_.GetMultiPageMarkSize(w, h), 0);
  edit([](DocumentInformation& r) { r.pageCount = 2; });
  ASSERT_EQ(tile_.CalculateControlSize(two[0], two[1]), 1);
  EXPECT_EQ(two[0] - one[0], 4);
  EXPECT_EQ(two[1] - one[1], 4);

  // Measured in the document area's font: an empty name still takes a
  // line, and only the two-page document gets the page text.
  QWidget area;
  tile_.parentWindow = &area;
  const int line = QFontMetrics(area.font()).height();
  ASSERT_EQ(tile_.UpdateControlSize(false, true), 1);
  DocumentInformation r = read();
  EXPECT_GE(int32_t(r.height), two[1] + line + 2 + 20 + 2);
  edit([](DocumentInformation& d) { d.pageCount = 1; });
  ASSERT_EQ(tile_.CalculateControlSize(w, h), 1);
  EXPECT_EQ(h, one[1] + line + 2);
  EXPECT_GE(w, 110);

  edit([](DocumentInformation& d) { d.thumbnailHeight = 0; });
  EXPECT_EQ(tile_.CalculateControlSize(w, h), 0);
}

TEST_F(Bookkeeping, UnreadableThumbnailsMarkTheDocumentUnlessItHoldsOnlyAttachments) {
  // No image file: no page thumbnail can be read.
  edit([](DocumentInformation& r) { r.pageCount = 2; });
  EXPECT_EQ(tile_.UpdateControlSize(true, true), 0);
  EXPECT_EQ(read().status, 0u);
  edit([](DocumentInformation& r) {
    r.status = 1;
    r.type = 1;
    r.pageCount = 0;
  });
  EXPECT_EQ(tile_.UpdateControlSize(true, true), 1);
  const DocumentInformation r = read();
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.thumbnailWidth, 96u);  // kept from the creation
  EXPECT_EQ(r.width, 110u);
}

TEST_F(Bookkeeping, TheMultiPageMarkIsNarrowerFromVersionTwo) {
  edit([](DocumentInformation& r) {
    r.pageCount = 3;
    r.width = 300;
  });
  int32_t w = 0, h = 0;
  ASSERT_EQ(tile_.GetMultiPageMarkSize(w, h), 1);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(w, app().settings().majorVer >= 2 ? 96 + 48 : 300);
}

}  // namespace
