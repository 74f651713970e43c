// Thumbnails through the image correction library, and the annotation
// helpers: turning, merging, copying and scaling lists, and page images in
// temporary files.
#include <paperdesk/page_buffers.h>
#include <paperdesk/thumbnails.h>
#include <plat/file.h>
#include <testkit/anno_builder.h>
#include <testkit/paperdesk_buffers.h>

#include <sys/stat.h>

#include <filesystem>

#include "../store/area_fixture.h"

namespace pdtest {
namespace {

using paperdesk::ThumbnailExtent;
namespace sb = scribetest;

TEST(ThumbnailExtent, SquarePixelsAndTheLongerSide) {
  struct Case {
    uint32_t w, h, xRes, yRes, size, width, height;
  };
  const Case cases[] = {
      {1728, 2200, 200, 200, 120, 94, 120},  // an A4 fax page
      {1728, 2200, 200, 100, 120, 47, 120},  // its lines count twice
      {2200, 1728, 200, 200, 120, 120, 94},  // landscape
      {500, 500, 300, 300, 120, 120, 120},   // square
      {1728, 2200, 0, 0, 120, 94, 120},      // no resolution: 72 both ways
      {1728, 2200, 0, 200, 120, 120, 55},    // 72 across against 200 down
      {4000, 1, 200, 200, 120, 120, 1},      // a side never comes out 0
      {0, 100, 200, 200, 120, 0, 0},
  };
  for (const Case& c : cases) {
    const ThumbnailExtent e = paperdesk::thumbnailExtent(c.w, c.h, c.xRes, c.yRes, c.size);
    EXPECT_EQ(e.width, c.width) << c.w << "x" << c.h << " at " << c.xRes << "x" << c.yRes;
    EXPECT_EQ(e.height, c.height) << c.w << "x" << c.h << " at " << c.xRes << "x" << c.yRes;
  }
}

// The helpers with the real libraries bound and a main window whose
// document area gives the thumbnail size.
class HelperTest : public AreaTest {
 protected:
  void SetUp() override {
    AreaTest::SetUp();
    log.answers["GetDocumentThumbnailSize"] = 120;
  }
};

TEST_F(HelperTest, ThumbnailOfAFaxPageAndOfAColourPage) {
  struct Case {
    PageSpec page;
    uint32_t width, height;
  };
  const Case cases[] = {{{0, 1728, 2200, 200}, 94, 120}, {{6, 300, 200, 300}, 120, 80}, {{2, 100, 100, 0}, 120, 120}};
  for (const Case& c : cases) {
    II_PGIMGINFO* page = pageImage(c.page);
    II_TMBINFO* thumb = nullptr;
    ASSERT_TRUE(paperdesk::CreateThumbnailImage(*page, &thumb, nullptr, 1)) << c.page.type;
    EXPECT_EQ(thumb->dwNumHPxl, c.width);
    EXPECT_EQ(thumb->dwNumVPxl, c.height);
    EXPECT_EQ(thumb->dwLineBytes % 4, 0u);
    EXPECT_EQ(thumb->dwSize, thumb->dwLineBytes * thumb->dwNumLines + 815);
    if (c.page.type == 0) {
      // Grey levels back from a black-and-white page: the fixed grey palette.
      EXPECT_EQ(thumb->dwImgType, 2u);
      EXPECT_EQ(thumb->wNumColors, 256);
      EXPECT_EQ(thumb->byPalette[3 * 200], 200);
    } else if (c.page.type == 2) {
      EXPECT_EQ(thumb->dwImgType, 2u);  // the page's own palette kept
      EXPECT_EQ(thumb->byPalette[3 * 17 + 1], 17);
    }
    iiGlobalFree(thumb);
    iiGlobalFree(page);
  }
}

TEST_F(HelperTest, AnnotationsAreDrawnFromACopyAndTheCallersListKeepsItsSize) {
  II_PGIMGINFO* page = pageImage({0, 1728, 2200, 200});
  II_ANNOINFO* list = rectangleAnnotation(200, 300, 800, true);
  II_TMBINFO* plain = nullptr;
  II_TMBINFO* drawn = nullptr;
  ASSERT_TRUE(paperdesk::CreateThumbnailImage(*page, &plain, list, 0));  // page 0: nothing drawn
  ASSERT_TRUE(paperdesk::CreateThumbnailImage(*page, &drawn, list, 1));
  EXPECT_EQ(plain->dwImgType, 2u);
  EXPECT_EQ(drawn->dwImgType, 6u);  // drawn into a full-colour copy
  EXPECT_EQ(drawn->dwBpp, 24u);
  EXPECT_EQ(drawn->dwNumHPxl, 94u);
  // The caller's list keeps the page's measures, so writing it back stores
  // no shrunken annotation.
  auto* area = static_cast<II_ANNOAREA*>(paperdesk::GetMemoryBlockPointer(&list->Area[0]));
  EXPECT_EQ(area->lX, 200);
  EXPECT_EQ(area->lWidth, 800);
  // The filled rectangle shows: some pixel of the copy is darker than the
  // plain thumbnail's lightest.
  bool dark = false;
  for (uint32_t i = 0; i < drawn->dwImgSize; i += 3) dark |= iiThumbBits(drawn)[i] < 40;
  EXPECT_TRUE(dark);
  iiGlobalFree(plain);
  iiGlobalFree(drawn);
  paperdesk::freeAnnotation(list);
  iiGlobalFree(page);
}

TEST_F(HelperTest, NoThumbnailWithoutADocumentArea) {
  log.answers["GetDocumentThumbnailSize"] = 0;
  II_PGIMGINFO* page = pageImage({0, 64, 32, 200});
  II_TMBINFO* thumb = reinterpret_cast<II_TMBINFO*>(page);
  EXPECT_FALSE(paperdesk::CreateThumbnailImage(*page, &thumb, nullptr, 1));
  EXPECT_EQ(thumb, nullptr);
  iiGlobalFree(page);
}

// The rectangle of area `a` of a list.
std::array<int32_t, 4> rectOf(II_MEMBLK& list, uint32_t a) {
  const II_ANNOAREA* area = sb::areaOf(list, a);
  return {area->lX, area->lY, area->lWidth, area->lHeight};
}

TEST_F(HelperTest, RotateAnnotationQuarterTurnsMoveAreasOfPositionKindZeroOnly) {
  II_MEMBLK list = sb::annotation({sb::area(0, 10, 20, 30, 40, {sb::item(II_ITEM_RECT, {})}),
                                   sb::area(2, 10, 20, 30, 40, {sb::item(II_ITEM_RECT, {})})});
  auto* info = sb::dataOf<II_ANNOINFO>(list);
  // A page of 100 x 200 turned clockwise is 200 x 100.
  ASSERT_TRUE(paperdesk::RotateAnnotation(1, info, 200, 100));
  EXPECT_EQ(rectOf(list, 0), (std::array<int32_t, 4>{200 - 20 - 40, 10, 40, 30}));
  EXPECT_EQ(sb::itemOf(list, 0, 0)->dwRotation, 1u);
  EXPECT_EQ(rectOf(list, 1), (std::array<int32_t, 4>{10, 20, 30, 40}));
  EXPECT_EQ(sb::itemOf(list, 1, 0)->dwRotation, 0u);
  // Three more quarter turns bring it back.
  ASSERT_TRUE(paperdesk::RotateAnnotation(1, info, 100, 200));
  ASSERT_TRUE(paperdesk::RotateAnnotation(1, info, 200, 100));
  ASSERT_TRUE(paperdesk::RotateAnnotation(1, info, 100, 200));
  EXPECT_EQ(rectOf(list, 0), (std::array<int32_t, 4>{10, 20, 30, 40}));
  EXPECT_EQ(sb::itemOf(list, 0, 0)->dwRotation, 0u);
  // A half turn, and a quarter turn anticlockwise undoing a clockwise one.
  ASSERT_TRUE(paperdesk::RotateAnnotation(2, info, 100, 200));
  EXPECT_EQ(rectOf(list, 0), (std::array<int32_t, 4>{100 - 10 - 30, 200 - 20 - 40, 30, 40}));
  ASSERT_TRUE(paperdesk::RotateAnnotation(2, info, 100, 200));
  ASSERT_TRUE(paperdesk::RotateAnnotation(1, info, 200, 100));
  ASSERT_TRUE(paperdesk::RotateAnnotation(3, info, 100, 200));
  EXPECT_EQ(rectOf(list, 0), (std::array<int32_t, 4>{10, 20, 30, 40}));
  EXPECT_TRUE(paperdesk::RotateAnnotation(7, info, 100, 200));  // another kind: unchanged
  EXPECT_EQ(rectOf(list, 0), (std::array<int32_t, 4>{10, 20, 30, 40}));
  EXPECT_FALSE(paperdesk::RotateAnnotation(1, nullptr, 100, 200));
  fioFreeAnnoInfo(&list, 0);
}

TEST_F(HelperTest, AddAnotationAreasOfAKnownKindJoinAndNewKindsAreAppended) {
  II_MEMBLK into = sb::annotation({sb::area(0, 50, 60, 10, 10, {sb::item(II_ITEM_RECT, {}, 1)})});
  II_MEMBLK from = sb::annotation({sb::area(0, 40, 70, 30, 5, {sb::item(II_ITEM_LINE, {}, 2)}),
                                   sb::area(1, 0, 0, 5, 5, {sb::item(II_ITEM_TEXT, {sb::textPart("x")}, 3)})});
  ASSERT_TRUE(paperdesk::AddAnotation(&into, sb::dataOf<II_ANNOINFO>(from)));
  auto* info = sb::dataOf<II_ANNOINFO>(into);
  ASSERT_EQ(info->dwNumAreas, 2u);
  EXPECT_EQ(info->dwSize, II_ANNOINFO_SIZE(2));
  const II_ANNOAREA* joined = sb::areaOf(into, 0);
  EXPECT_EQ(joined->dwNumItems, 2u);
  EXPECT_EQ(joined->dwSize, II_ANNOAREA_SIZE(2));
  EXPECT_EQ(rectOf(into, 0), (std::array<int32_t, 4>{40, 60, 30, 10}));
  EXPECT_EQ(sb::itemOf(into, 0, 0)->lX, 1);
  EXPECT_EQ(sb::itemOf(into, 0, 1)->lX, 2);
  EXPECT_EQ(sb::areaOf(into, 1)->dwAreaKind, 1u);
  EXPECT_EQ(sb::itemOf(into, 1, 0)->lX, 3);
  // The source holds only empty blocks and is released as usual.
  auto* rest = sb::dataOf<II_ANNOINFO>(from);
  EXPECT_EQ(rest->Area[1].dwKind, uint32_t(II_MEMBLK_EMPTY));
  EXPECT_EQ(sb::areaOf(from, 0)->Item[0].dwKind, uint32_t(II_MEMBLK_EMPTY));
  fioFreeAnnoInfo(&from, 0);
  fioFreeAnnoInfo(&into, 0);

  II_MEMBLK empty = paperdesk::emptyBlock();
  II_MEMBLK source = sb::annotation({});
  EXPECT_FALSE(paperdesk::AddAnotation(&empty, sb::dataOf<II_ANNOINFO>(source)));
  fioFreeAnnoInfo(&source, 0);
}

TEST_F(HelperTest, CopyAnnotationMakesADeepCopy) {
  II_MEMBLK source = sb::annotation({sb::area(0, 1, 2, 3, 4, {sb::item(II_ITEM_TEXT, {sb::textPart("page")})})});
  II_MEMBLK copy{};
  ASSERT_TRUE(paperdesk::CopyAnnotation(&copy, sb::dataOf<II_ANNOINFO>(source)));
  EXPECT_EQ(copy.dwKind, uint32_t(II_MEMBLK_GLOBAL));
  sb::partOf<II_ANNOTEXT>(copy, 0, 0, 0)->szText[0] = 'P';
  EXPECT_STREQ(sb::partOf<II_ANNOTEXT>(source, 0, 0, 0)->szText, "page");
  EXPECT_NE(sb::areaOf(copy, 0), sb::areaOf(source, 0));
  fioFreeAnnoInfo(&copy, 0);
  fioFreeAnnoInfo(&source, 0);
  EXPECT_FALSE(paperdesk::CopyAnnotation(&copy, nullptr));
}

TEST_F(HelperTest, ScalingClampsDashLengthsAndKeepsAStampPixel) {
  // Dash lengths of 3000 doubled stay in their 12-bit fields.
  const uint32_t arrow = 0x13u | (3000u << 8) | (3000u << 20);
  II_MEMBLK stamp = sb::globalBlock(II_ANNOSTAMP_SIZE(8));
  auto* s = sb::dataOf<II_ANNOSTAMP>(stamp);
  s->dwSize = uint32_t(II_ANNOSTAMP_SIZE(8));
  s->dwPartKind = II_PART_STAMP;
  s->lWidth = s->lHeight = 4;
  s->dwImgType = 0;
  s->dwBpp = 1;
  s->dwNumHPxl = s->dwNumVPxl = 2;
  s->dwLineBytes = 4;
  s->dwNumLines = 2;
  s->dwImgSize = 8;
  II_MEMBLK list = sb::annotation({sb::area(
      0, 0, 0, 100, 100,
      {sb::item(II_ITEM_LINE, {sb::figurePart(0, 0, 10, 10, 1, arrow)}), sb::item(II_ITEM_STAMP, {stamp})})});
  auto* info = sb::dataOf<II_ANNOINFO>(list);
  ASSERT_TRUE(paperdesk::ScaleAnnotation(info, 2.0f));
  II_MEMBLK scaled = paperdesk::globalBlock(info);
  scaled.lpData = info;
  const uint32_t dashes = sb::partOf<II_ANNOFIG>(scaled, 0, 0, 0)->dwArrow;
  EXPECT_EQ(dashes & 0xFFu, 0x13u);
  EXPECT_EQ((dashes >> 8) & 0xFFFu, 0xFFFu);
  EXPECT_EQ(dashes >> 20, 0xFFFu);
  // A stamp scaled below one pixel keeps one, with its bytes.
  ASSERT_TRUE(paperdesk::ScaleAnnotation(info, 0.01f));
  scaled.hGlobal = scaled.lpData = info;
  const auto* small = sb::partOf<II_ANNOSTAMP>(scaled, 0, 1, 0);
  EXPECT_EQ(small->dwNumHPxl, 1u);
  EXPECT_EQ(small->dwNumVPxl, 1u);
  EXPECT_GE(small->dwLineBytes, 1u);
  EXPECT_EQ(small->dwSize, II_ANNOSTAMP_SIZE(small->dwImgSize));
  paperdesk::freeAnnotation(info);
}

TEST_F(HelperTest, TemporaryFileBlocksAndTheirRelease) {
  II_MEMBLK b = paperdesk::emptyBlock();
  b.dwKind = II_MEMBLK_FILE;
  ASSERT_TRUE(paperdesk::CreateTempFileMemoryBlock(&b, 4096));
  const std::string path = b.szPath;
  EXPECT_EQ(plat::path::folderOf(path) + "/", app().tempPath());
  EXPECT_TRUE(plat::path::fileNameOf(path).starts_with("~pk"));
  void* data = paperdesk::GetMemoryBlockPointer(&b);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(paperdesk::GetMemoryBlockPointer(&b), data);  // mapped once
  std::memset(data, 7, 4096);
  EXPECT_EQ(std::filesystem::file_size(path), 4096u);
  ::chmod(path.c_str(), 0400);  // a read-only backing file goes as well
  EXPECT_TRUE(paperdesk::FreeOfTempFileMemoryBlock(&b));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(b.lpData, nullptr);
  EXPECT_TRUE(paperdesk::FreeOfTempFileMemoryBlock(&b));  // a second release does nothing

  // Other kinds are refused; a buffer's release deletes a kind-1 page image.
  II_MEMBLK global = paperdesk::emptyBlock();
  global.dwKind = II_MEMBLK_GLOBAL;
  EXPECT_FALSE(paperdesk::CreateTempFileMemoryBlock(&global, 16));
  EXPECT_FALSE(paperdesk::FreeOfTempFileMemoryBlock(&global));
  II_PGINFO* page = paperdesk::newPageInformation(1);
  page->PgImg.dwKind = II_MEMBLK_FILE;
  ASSERT_TRUE(paperdesk::CreateTempFileMemoryBlock(&page->PgImg, 100));
  const std::string pagePath = page->PgImg.szPath;
  EXPECT_TRUE(paperdesk::FreeOfPageInformation(&page));
  EXPECT_EQ(page, nullptr);
  EXPECT_FALSE(std::filesystem::exists(pagePath));
  EXPECT_FALSE(paperdesk::FreeOfPageInformation(&page));
}

}  // namespace
}  // namespace pdtest
