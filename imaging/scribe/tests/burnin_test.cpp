// The annotation burn-in through the test writer, with the stand-in of the
// common sub-routine library that blackens each area: square pixels, the
// reference resolution, page numbers and the fallbacks show in its log and
// in the page's pixels.
#include <testkit/scribe_support.h>

#include <scribe/memblk.h>
#include <scribe/scribe.h>

namespace scribetest {
namespace {

class ScribeBurnIn : public ScribeTest {
 protected:
  void SetUp() override {
    ScribeTest::SetUp();
    ASSERT_EQ(init(), 1u);
    installTestBackend();
    file_ = rootPath("burn.tif");
  }

  II_PGIMGINFO page(uint32_t width, uint32_t height, uint32_t xRes, uint32_t yRes) {
    II_PGIMGINFO p{};
    p.dwSize = II_PGIMGINFO_SIZE;
    p.dwImgType = 0;
    p.dwBpp = 1;
    p.dwXRes = xRes;
    p.dwYRes = yRes;
    p.dwNumHPxl = width;
    p.dwNumVPxl = height;
    p.wNumColors = 2;
    p.byPalette[3] = p.byPalette[4] = p.byPalette[5] = 255;
    p.dwLineBytes = ((width + 7) / 8 + 3) & ~3u;
    p.dwNumLines = height;
    p.dwImgSize = p.dwLineBytes * height;
    return p;
  }

  // Opens page `pageNo` of `pages` in annotation mode 2 and writes it whole,
  // with `own` as the call's annotation (kind 0 for none).
  uint32_t writePage(uint8_t format, uint32_t pageNo, uint32_t pages, const II_PGIMGINFO& header, II_MEMBLK own) {
    ScribeOpenParam p = openRecord(FIAT_WRITE, file_, format, pageNo, pages);
    p.PgImgInfo = header;
    p.byAnnoMode = 2;
    int8_t e = ScribeOpenFile(&p);
    EXPECT_GE(e, 0);
    ScribeAccessParam a = accessRecord(FIPA_PGIMGSBLK | FIPA_PGIMGEBLK | FIPA_ANNO, header);
    a.Anno = own;
    uint32_t result = ScribeWriteFile(e, &a);
    freeAccessRecord(a);
    ScribeCloseFile(e);
    return result;
  }

  // Hands `held` over with page 0, as the annotation common to all pages.
  void holdAnnotation(uint8_t format, uint32_t pages, II_MEMBLK held) {
    ScribeOpenParam p = openRecord(FIAT_WRITE, file_, format, 0, pages);
    p.byAnnoMode = 2;
    int8_t e = ScribeOpenFile(&p);
    ASSERT_GE(e, 0);
    ScribeAccessParam a{};
    a.byAcsFlg = FIPA_ANNO;
    a.PgImg.dwSize = a.Tmb.dwSize = II_MEMBLK_SIZE;
    a.Anno = held;
    ASSERT_EQ(ScribeWriteFile(e, &a), 1u);
    fioFreeAnnoInfo(&a.Anno, 0);
    ScribeCloseFile(e);
  }

  bool black(uint32_t x, uint32_t y) const {
    const auto& bits = testLog().written;
    size_t row = static_cast<size_t>(y) * testLog().writtenLineBytes;
    return !((bits[row + x / 8] >> (7 - x % 8)) & 1);
  }

  static II_MEMBLK none() { return emptySlot(); }
  static std::string initLine() { return std::string("Init ") + SCRIBE_DOUBLES_DIR + "/Adjunct.cfg\n"; }

  std::string file_;
};

TEST_F(ScribeBurnIn, WithoutAnnotationsThePageIsCodedUnchanged) {
  ASSERT_EQ(writePage(CFILEFRM_TIFF, 1, 1, page(64, 32, 200, 200), none()), 1u);
  EXPECT_EQ(doubleLog(), "");
  for (uint8_t b : testLog().written) ASSERT_EQ(b, 0xFF);
}

TEST_F(ScribeBurnIn, DrawsOnSquarePixelsAndBack) {
  // 200 x 100 dpi: a 1728 x 2200 copy, back to 1728 x 1100.
  II_MEMBLK own = annotation({area(0, 0, 0, 200, 200, {item(II_ITEM_BLACK, {figurePart(0, 0, 1, 1, 1, 0)})})});
  ASSERT_EQ(writePage(CFILEFRM_TIFF, 1, 1, page(1728, 1100, 200, 100), own), 1u);
  EXPECT_EQ(doubleLog(), initLine() + "Draw 1728x2200 image=1 tags=1\nArea 0 0 0 200 200\nExit\n");
  EXPECT_TRUE(black(100, 50));
  EXPECT_TRUE(black(190, 90));
  EXPECT_FALSE(black(100, 110));
  EXPECT_FALSE(black(210, 50));
  // 100 x 200 dpi: 864 x 2200 is drawn on 1728 x 2200.
  std::remove(rootPath("double.log").c_str());
  own = annotation({area(2, 0, 0, 400, 200, {item(II_ITEM_BLACK, {})})});
  ASSERT_EQ(writePage(CFILEFRM_TIFF, 1, 1, page(864, 2200, 100, 200), own), 1u);
  EXPECT_EQ(doubleLog(), initLine() + "Draw 1728x2200 image=1 tags=1\nArea 2 0 2000 400 200\nExit\n");
  EXPECT_TRUE(black(100, 2100));
  EXPECT_FALSE(black(100, 1990));
  EXPECT_FALSE(black(210, 2100));
}

TEST_F(ScribeBurnIn, HeldAnnotationIsScaledFromTheReferenceResolution) {
  auto held = [] { return annotation({area(0, 10, 10, 20, 20, {item(II_ITEM_PAGENO, {textPart("#", -12, 4)})})}); };
  holdAnnotation(CFILEFRM_TIFFMLTPG, 2, held());
  ASSERT_EQ(writePage(CFILEFRM_TIFFMLTPG, 1, 2, page(64, 64, 200, 200), none()), 1u);
  ASSERT_EQ(writePage(CFILEFRM_TIFFMLTPG, 2, 2, page(128, 128, 400, 400), none()), 1u);
  EXPECT_EQ(doubleLog(), initLine() + "Draw 64x64 image=1 tags=1\nArea 0 10 10 20 20\nText 1\nExit\n" + initLine() +
                             "Draw 128x128 image=1 tags=1\nArea 0 20 20 40 40\nText 2\nExit\n");
  EXPECT_TRUE(black(30, 30));
  EXPECT_FALSE(black(70, 30));
  // After the last page the held annotation is gone.
  EXPECT_EQ(scribe::frame().entries[0].heldAnno.hGlobal, nullptr);

  // Measured at the page's own resolution it is drawn unscaled; the call's
  // own annotation follows it, and shows the page number too.
  std::remove(rootPath("double.log").c_str());
  holdAnnotation(CFILEFRM_TIFF, 1, held());
  II_MEMBLK own = annotation({area(0, 40, 40, 8, 8, {item(II_ITEM_PAGENO, {textPart("#", -12, 4)})})});
  ASSERT_EQ(writePage(CFILEFRM_TIFF, 1, 1, page(128, 128, 400, 400), own), 1u);
  EXPECT_EQ(doubleLog(), initLine() +
                             "Draw 128x128 image=1 tags=1\nArea 0 10 10 20 20\nText 1\n"
                             "Draw 128x128 image=1 tags=1\nArea 0 40 40 8 8\nText 1\nExit\n");
}

TEST_F(ScribeBurnIn, AnAnnotationHeldForAnUnfinishedDocumentStaysWithIt) {
  holdAnnotation(CFILEFRM_TIFF, 2, annotation({area(0, 0, 0, 8, 8, {})}));
  // The document is left after page 0; another document takes the entry.
  file_ = rootPath("other.tif");
  ASSERT_EQ(writePage(CFILEFRM_TIFF, 1, 1, page(64, 32, 200, 200), none()), 1u);
  EXPECT_EQ(doubleLog(), "");
  EXPECT_EQ(scribe::frame().entries[0].heldAnno.hGlobal, nullptr);
}

TEST_F(ScribeBurnIn, ExitFollowsOnlyAStartOfItsOwn) {
  auto& bind = scribe::frame().bind;
  ASSERT_EQ(bind.CommSubRoutinesInit("elsewhere"), 1);
  II_MEMBLK own = annotation({area(0, 0, 0, 8, 8, {})});
  ASSERT_EQ(writePage(CFILEFRM_TIFF, 1, 1, page(64, 32, 200, 200), own), 1u);
  EXPECT_EQ(doubleLog(), "Init elsewhere\n" + initLine() + "Draw 64x32 image=1 tags=1\nArea 0 0 0 8 8\n");
  EXPECT_EQ(bind.CommSubRoutinesExit(), 1);
}

TEST_F(ScribeBurnIn, AFailedDrawingFailsThePage) {
  setenv("SCRIBE_DOUBLE_DRAW_RESULT", "0", 1);
  holdAnnotation(CFILEFRM_TIFF, 1, annotation({area(0, 0, 0, 8, 8, {})}));
  II_MEMBLK own = annotation({area(0, 20, 0, 8, 8, {})});
  EXPECT_EQ(writePage(CFILEFRM_TIFF, 1, 1, page(64, 32, 200, 200), own), 0u);
  // The call's own annotation is not drawn once the held one failed.
  EXPECT_EQ(doubleLog(), initLine() + "Draw 64x32 image=1 tags=1\nArea 0 0 0 8 8\nExit\n");
  EXPECT_FALSE(testLog().burnResult);
  EXPECT_TRUE(testLog().written.empty());
}

TEST_F(ScribeBurnIn, WithoutRoomForASquareCopyThePageItselfIsDrawn) {
  II_MEMBLK own = annotation({area(0, 0, 0, 8, 8, {})});
  ASSERT_EQ(writePage(CFILEFRM_TIFF, 1, 1, page(1728, 1100, 1, 100000), own), 1u);
  EXPECT_EQ(doubleLog(), initLine() + "Draw 1728x1100 image=1 tags=1\nArea 0 0 0 8 8\nExit\n");
  EXPECT_TRUE(black(4, 4));
}

}  // namespace
}  // namespace scribetest
