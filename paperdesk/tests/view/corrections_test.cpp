// The page image corrections on documents the store made in a real
// folder: turns checked pixel for pixel against pamflip and undone,
// current pages, annotations turning with their page, inversion against
// pnminvert, slant correction of a page turned by a known angle, the two
// filters on their image types only, and the locks of a shared folder.
#include <paperdesk/app.h>
#include <paperdesk/document_undo.h>
#include <plat/crash_point.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <retouch/ic_functions.h>
#include <testkit/crash_steps.h>
#include <testkit/tools.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "arrangement.h"
#include "corrections_fixture.h"
#include "page_corrections.h"

namespace pdtest {
namespace {

using namespace std::chrono_literals;
using paperdesk::DocumentNo;
using paperdesk::UndoInformation;

// Colour pages are stored JPEG-coded: a sample may move by some levels at
// each turn (a wrong turn moves them by a hundred).
constexpr int kJpegTolerance = 16;

const struct {
  int code;
  const char* flip;
} kTurns[] = {{1, "pamflip -cw"}, {2, "pamflip -r180"}, {3, "pamflip -ccw"}};

TEST_F(CorrectionsTest, TurnsMatchPamflipAndUndoTurnsThemBack) {
  const Raster fax = randomRaster(1728, 1100, 1, 1), grey = randomRaster(301, 157, 8, 2),
               colour = smoothColourRaster(123, 77, 3);
  const DocumentNo a = makeDocumentOf(kDesk, "Fax", {pageOfImage(1, imageOf(fax, 0, 200, 100))});
  const DocumentNo b = makeDocumentOf(
      kDesk, "Mixed", {pageOfImage(1, imageOf(grey, 2, 300, 300)), pageOfImage(2, imageOf(colour, 6, 150, 75))}, 300);
  open(kDesk);
  ASSERT_EQ(area().AllSelectionOfFolderDocument(), 1);
  for (const auto& t : kTurns) {
    SCOPED_TRACE(t.flip);
    area().RotationSelectedFolderDocument(t.code);
    {
      auto p = stored(a, 1);
      EXPECT_EQ(p->raster(), throughNetpbm(fax, t.flip, dir()));
      const bool quarter = t.code != 2;
      EXPECT_EQ(p->image().dwNumHPxl, quarter ? 1100u : 1728u);
      EXPECT_EQ(p->image().dwNumVPxl, quarter ? 1728u : 1100u);
      EXPECT_EQ(p->image().dwXRes, quarter ? 100u : 200u);
      EXPECT_EQ(p->image().dwYRes, quarter ? 200u : 100u);
      EXPECT_EQ(stored(b, 1)->raster(), throughNetpbm(grey, t.flip, dir()));
      auto c = stored(b, 2);
      EXPECT_TRUE(nearlyEqual(c->raster(), throughNetpbm(colour, t.flip, dir()), kJpegTolerance));
      EXPECT_EQ(c->image().dwXRes, quarter ? 75u : 150u);
    }
    // The record lists both documents, in list order, with the turn made.
    const UndoInformation& u = app().undo();
    ASSERT_TRUE(u.valid);
    ASSERT_EQ(u.operation, paperdesk::UndoRotateDocuments);
    auto* r = static_cast<paperdesk::RotationUndoRecord*>(u.data);
    EXPECT_EQ(r->folder, kDesk);
    EXPECT_EQ(r->code, uint32_t(t.code));
    ASSERT_EQ(r->count, 2u);
    EXPECT_EQ(r->items()[0], a);
    EXPECT_EQ(r->items()[1], b);
    ASSERT_EQ(area().Undo(), 1);
    EXPECT_EQ(stored(a, 1)->raster(), fax);
    EXPECT_EQ(stored(a, 1)->image().dwXRes, 200u);
    EXPECT_EQ(stored(b, 1)->raster(), grey);
    EXPECT_TRUE(nearlyEqual(stored(b, 2)->raster(), colour, kJpegTolerance));
    EXPECT_FALSE(app().undo().valid);
  }
}

// A document's turn killed at each step (in a child process that opens
// the folder and turns its one document): the folder's next open finds
// every page turned or none (before, a kill between two pages left the
// first turned and the second not).
TEST_F(CorrectionsTest, ATurnKilledAtEachStepTurnsEveryPageOrNone) {
  const Raster fax = randomRaster(64, 40, 1, 1), other = randomRaster(80, 40, 1, 2);
  makeDocumentOf(kDesk, "Turned",
                 {pageOfImage(1, imageOf(fax, 0, 200, 200)), pageOfImage(2, imageOf(other, 0, 200, 200))});
  const KeptDirectory desk(folders[kDesk].path);
  // Each page's size as the folder's next open finds it, and what a change left.
  const auto found = [&] {
    const std::string documents = recoveredDocuments(kDesk, [](CFdrDocCtrl& t, std::ostream& out) {
      out << "pages";
      for (uint32_t p = 1; p <= t.GetNumberOfPages(); ++p) {
        II_PGIMGINFO* image = nullptr;
        if (t.GetPageImage(&image, p) && image) out << " " << image->dwNumHPxl << "x" << image->dwNumVPxl;
        if (image) iiGlobalFree(image);
      }
    });
    return documents + journalsIn(desk.path());
  };
  const std::string none = found();
  ASSERT_EQ(none, "pages 64x40 80x40\n");
  const auto turnIn = [&](int step) {
    desk.putBack();
    return testkit::inChildProcess([&] {
      frame().setUpdatesEnabled(false);  // the child has no painting threads
      open(kDesk);
      if (area().AllSelectionOfFolderDocument() != 1) return 4;
      if (step) ::setenv("NORVALENT_CRASH_AT", std::to_string(step).c_str(), 1);
      plat::crashCountFromHere();
      return area().RotationSelectedFolderDocument(1) == 1 ? 0 : 4;
    });
  };
  ASSERT_EQ(turnIn(0), 0);
  const std::string whole = found();
  ASSERT_EQ(whole, "pages 40x64 40x80\n");
  EXPECT_GT(testkit::expectNoneOrWholeAtEachStep(turnIn, found, none, whole), 10);
}

// A tile whose page turns wide grows: the tiles are lined up again so that
// it covers no neighbour, and the turn can still be undone.
TEST_F(CorrectionsTest, ATileTurnedWideCoversNoNeighbour) {
  const Raster fax = randomRaster(864, 1100, 1, 4);
  std::vector<DocumentNo> docs;
  for (const char* name : {"One", "Two", "Three"})
    docs.push_back(makeDocumentOf(kDesk, name, {pageOfImage(1, imageOf(fax, 0, 100, 100))}));
  open(kDesk);
  // Upside down first, so that every tile takes its pages' own size.
  ASSERT_EQ(area().AllSelectionOfFolderDocument(), 1);
  ASSERT_EQ(area().RotationSelectedFolderDocument(2), 1);
  ASSERT_EQ(area().LineupOfFolderDocument(0), 1);
  const TileRect before = rectOf(docs[0]);
  ASSERT_FALSE(paperdesk::anyTilesMeet(area().store.tileRects()));
  ASSERT_EQ(area().AllUnselectionOfFolderDocument(0), 1);
  ASSERT_EQ(area().SelectFolderDocument(docs[0]), 1);
  ASSERT_EQ(area().RotationSelectedFolderDocument(1), 1);
  QApplication::processEvents();
  EXPECT_GT(rectOf(docs[0]).width(), before.width()) << "the tile took the turned page's width";
  std::vector<TileRect> rects;
  for (DocumentNo d : docs) rects.push_back(rectOf(d));
  EXPECT_FALSE(paperdesk::anyTilesMeet(rects));
  EXPECT_EQ(rects[0].left, before.left) << "the turned tile stays first";
  EXPECT_TRUE(app().undo().valid);
}

// A fax of three pages (its dots taller than wide) turned a quarter at a
// time: its pages are written one by one, and whenever its tile paints
// meanwhile its window has the size its record has, so that the thumbnail
// and the page-turn strip are drawn inside it.
TEST_F(CorrectionsTest, ATileTurningPaintsWithinItsWindow) {
  const Raster page = randomRaster(1728, 1143, 1, 7);
  const DocumentNo letter = makeDocumentOf(
      kDesk, "Letter", {pageOfImage(1, imageOf(page, 0, 204, 98)), pageOfImage(2, imageOf(page, 0, 204, 98)),
                        pageOfImage(3, imageOf(page, 0, 204, 98))});
  open(kDesk);
  ASSERT_EQ(area().SelectFolderDocument(letter), 1);
  QWidget* window = tile(letter)->window();
  ASSERT_NE(window, nullptr);
  std::vector<std::pair<QSize, QSize>> paints;  // the window's size, the record's
  struct Watch : QObject {
    std::function<void()> onPaint;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) onPaint();
      return false;
    }
  } watch;
  watch.onPaint = [&] {
    const TileRect r = rectOf(letter);
    paints.emplace_back(window->size(), QSize(r.width(), r.height()));
  };
  window->installEventFilter(&watch);
  for (int turn = 1; turn <= 2; ++turn) {
    ASSERT_EQ(area().RotationSelectedFolderDocument(1), 1);
    QApplication::processEvents();
  }
  window->removeEventFilter(&watch);
  ASSERT_FALSE(paints.empty());
  for (const auto& [shown, kept] : paints) EXPECT_EQ(shown, kept);
}

TEST_F(CorrectionsTest, TheRecordNamesOnlyDocumentsWhosePagesAllTurned) {
  const DocumentNo broken = makeDocument(kDesk, "Broken", 2), whole = makeDocument(kDesk, "Whole", 2, 300);
  open(kDesk);
  std::string file;
  ASSERT_EQ(tile(broken)->GetPageFileName(file, 2), 1);
  ASSERT_TRUE(std::filesystem::remove(file));  // page 2 cannot be read
  ASSERT_EQ(area().AllSelectionOfFolderDocument(), 1);
  area().RotationSelectedFolderDocument(1);
  EXPECT_EQ(stored(broken, 1)->image().dwNumHPxl, 280u);
  EXPECT_EQ(stored(whole, 2)->image().dwNumHPxl, 280u);
  auto* r = static_cast<paperdesk::RotationUndoRecord*>(app().undo().data);
  ASSERT_EQ(r->count, 1u);
  EXPECT_EQ(r->items()[0], whole);
  ASSERT_EQ(area().Undo(), 1);
  EXPECT_EQ(stored(whole, 1)->image().dwNumHPxl, 200u);
  EXPECT_EQ(stored(broken, 1)->image().dwNumHPxl, 280u);  // never turned back by a turn that did not happen
}

TEST_F(CorrectionsTest, CurrentPagesTurnAloneAlsoInAOnePageDocument) {
  const DocumentNo three = makeDocument(kDesk, "Three", 3), one = makeDocument(kDesk, "One", 1, 300);
  open(kDesk);
  ASSERT_EQ(tile(three)->SetCurrentPage(2, false), 1);
  ASSERT_EQ(area().AllSelectionOfFolderDocument(), 1);
  ASSERT_EQ(area().CurrentPageRotationSelectedFolderDocument(3), 1);
  const auto width = [&](DocumentNo d, uint32_t page) { return stored(d, page)->image().dwNumHPxl; };
  EXPECT_EQ(width(three, 1), 200u);
  EXPECT_EQ(width(three, 2), 280u);
  EXPECT_EQ(width(three, 3), 200u);
  EXPECT_EQ(width(one, 1), 280u);
  auto* r = static_cast<paperdesk::RotationUndoRecord*>(app().undo().data);
  ASSERT_EQ(app().undo().operation, paperdesk::UndoRotatePages);
  ASSERT_EQ(r->count, 2u);
  EXPECT_EQ(std::vector<uint32_t>(r->items(), r->items() + 4), (std::vector<uint32_t>{one, 1, three, 2}));
  ASSERT_EQ(area().Undo(), 1);
  EXPECT_EQ(width(three, 2), 200u);
  EXPECT_EQ(width(one, 1), 200u);
  EXPECT_TRUE(linesHoldTheirNumbers(&stored(three, 2)->image()));
}

TEST_F(CorrectionsTest, AnnotationsTurnWithThePageAndOtherPositionKindsStay) {
  II_ANNOINFO* moving = rectangleAnnotation(5, 3, 10);
  static_cast<II_ANNOAREA*>(moving->Area[0].lpData)->dwAreaKind = 0;
  const DocumentNo d = makeDocumentOf(kDesk, "Marked",
                                      {pageOfImage(1, pageImage({0, 64, 32, 200}), moving),
                                       pageOfImage(2, pageImage({0, 64, 32, 200}), rectangleAnnotation(20, 4, 10))});
  open(kDesk);
  ASSERT_EQ(area().AllSelectionOfFolderDocument(), 1);
  const auto areaOf = [&](uint32_t page) {
    auto s = stored(d, page);
    II_ANNOINFO* list = s->annotations();
    EXPECT_NE(list, nullptr);
    auto* a = static_cast<II_ANNOAREA*>(paperdesk::GetMemoryBlockPointer(&list->Area[0]));
    auto* item = static_cast<II_ANNOITEM*>(paperdesk::GetMemoryBlockPointer(&a->Item[0]));
    return std::vector<int32_t>{a->lX, a->lY, a->lWidth, a->lHeight, int32_t(item->dwRotation)};
  };
  area().RotationSelectedFolderDocument(1);
  // On the 32 x 64 page: x = 32 - 3 - 10, y = 5.
  EXPECT_EQ(areaOf(1), (std::vector<int32_t>{19, 5, 10, 10, 1}));
  EXPECT_EQ(areaOf(2), (std::vector<int32_t>{20, 4, 10, 10, 0}));
  for (int i = 0; i < 3; ++i) area().RotationSelectedFolderDocument(1);
  EXPECT_EQ(areaOf(1), (std::vector<int32_t>{5, 3, 10, 10, 0}));
  EXPECT_EQ(areaOf(2), (std::vector<int32_t>{20, 4, 10, 10, 0}));
}

TEST_F(CorrectionsTest, InversionMatchesPnminvertOnItsTypesAndEndsTheUndo) {
  const Raster bw = randomRaster(203, 61, 1, 4), grey = randomRaster(97, 33, 8, 5), colour = smoothColourRaster(45, 29, 6),
               palette = randomRaster(40, 20, 8, 7);
  const DocumentNo d =
      makeDocumentOf(kDesk, "Pages",
                     {pageOfImage(1, imageOf(bw, 0, 200, 200)), pageOfImage(2, imageOf(grey, 2, 200, 200)),
                      pageOfImage(3, imageOf(colour, 6, 200, 200)), pageOfImage(4, imageOf(palette, 5, 200, 200))});
  open(kDesk);
  ASSERT_EQ(stored(d, 4)->image().dwImgType, 5u);
  ASSERT_EQ(area().AllSelectionOfFolderDocument(), 1);
  area().RotationSelectedFolderDocument(2);
  area().RotationSelectedFolderDocument(2);
  ASSERT_TRUE(app().undo().valid);
  ASSERT_EQ(area().InvertSelectedFolderDocument(), 1);
  EXPECT_EQ(stored(d, 1)->raster(), throughNetpbm(bw, "pnminvert", dir()));
  EXPECT_EQ(stored(d, 2)->raster(), throughNetpbm(grey, "pnminvert", dir()));
  EXPECT_TRUE(nearlyEqual(stored(d, 3)->raster(), throughNetpbm(colour, "pnminvert", dir()), kJpegTolerance));
  EXPECT_EQ(stored(d, 4)->raster(), palette);  // 256 colours: passed over
  EXPECT_FALSE(app().undo().valid);
  EXPECT_EQ(area().Undo(), 0);
  // The current page form: page 1 alone, back as it was.
  ASSERT_EQ(area().CurrentPageInvertSelectedFolderDocument(), 1);
  EXPECT_EQ(stored(d, 1)->raster(), bw);
  EXPECT_EQ(stored(d, 2)->raster(), throughNetpbm(grey, "pnminvert", dir()));
}

// A black-and-white page of long horizontal strokes, turned by `degrees`
// through the library (what the turn uncovers white).
Raster slantedStrokes(paperdesk::CPaperdeskApp& app, double degrees) {
  Raster straight;
  straight.width = 1200;
  straight.height = 900;
  straight.samples.assign(size_t(straight.width) * straight.height, 1);
  for (uint32_t y = 100; y < 800; y += 50)
    for (uint32_t t = 0; t < 3; ++t)
      for (uint32_t x = 100; x < 1100; ++x) straight.at(x, y + t) = 0;
  II_PGIMGINFO* source = imageOf(straight, 0, 200, 200);
  II_PGIMGINFO* turned = imageOf(straight, 0, 200, 200);
  std::memset(iiPageBits(turned), 0xFF, turned->dwImgSize);
  IC_IMAGE s = paperdesk::icImageOf(*source), d = paperdesk::icImageOf(*turned);
  EXPECT_EQ(app.retouch.entry<decltype(&::icRotationBySpecificationAngle)>(
                paperdesk::RetouchEntry::icRotationBySpecificationAngle)(degrees, &s, &d, nullptr),
            0);
  Raster out = rasterOf(*turned);
  iiGlobalFree(source);
  iiGlobalFree(turned);
  return out;
}

double detectedSlant(paperdesk::CPaperdeskApp& app, II_PGIMGINFO& page) {
  using paperdesk::RetouchEntry;
  IC_IMAGE source = paperdesk::icImageOf(page);
  IC_IMAGE work[3]{};
  IC_PALETTE palette{};
  app.retouch.entry<decltype(&::icCalculateMemorySizeForDetectionSlantAngle)>(
      RetouchEntry::icCalculateMemorySizeForDetectionSlantAngle)(&source, &work[0], &work[1], &work[2]);
  std::vector<std::vector<uint8_t>> bits;
  for (IC_IMAGE& w : work) {
    bits.emplace_back(size_t(w.dwBytesPerLine) * w.dwLines + 1);
    w.lpBits = bits.back().data();
  }
  double angle = 99;
  app.retouch.entry<decltype(&::icDetectionSlantAngle)>(RetouchEntry::icDetectionSlantAngle)(
      &angle, &source, &palette, &work[0], &work[1], &work[2], nullptr);
  return angle;
}

TEST_F(CorrectionsTest, SlantCorrectionStraightensAKnownTurnAndLeavesAStraightPage) {
  const Raster slanted = slantedStrokes(app(), -2.0);
  II_PGIMGINFO* slantedImage = imageOf(slanted, 0, 200, 200);
  ASSERT_NEAR(detectedSlant(app(), *slantedImage), 2.0, 0.5);
  const DocumentNo d = makeDocumentOf(kDesk, "Slanted", {pageOfImage(1, slantedImage)});
  const DocumentNo blank = makeDocumentOf(kDesk, "Blank", {pageOfImage(1, imageOf(Raster{64, 64, 1, 1, std::vector<uint8_t>(64 * 64, 1)}, 0, 200, 200))}, 300);
  open(kDesk);
  selectOnly({d});
  ASSERT_EQ(area().SlantCorrectingSelectedFolderDocument(), 1);
  auto p = stored(d, 1);
  EXPECT_NEAR(detectedSlant(app(), p->image()), 0.0, 0.3);
  EXPECT_EQ(p->image().dwNumHPxl, 1200u);
  // The strokes are level again: the middle stroke's ends lie on one line.
  const Raster r = p->raster();
  const auto inkRow = [&](uint32_t x) {
    for (uint32_t y = 420; y < 500; ++y)
      if (r.samples[size_t(y) * r.width + x] == 0) return int(y);
    return -1;
  };
  EXPECT_LE(std::abs(inkRow(200) - inkRow(1000)), 4);
  // A page without slant is not rewritten: a rotation's undo stays.
  selectOnly({blank});
  area().RotationSelectedFolderDocument(2);
  ASSERT_EQ(area().CurrentPageSlantCorrectingSelectedFolderDocument(), 1);
  EXPECT_TRUE(app().undo().valid);
  EXPECT_EQ(app().undo().operation, paperdesk::UndoRotateDocuments);
}

TEST_F(CorrectionsTest, FiltersWorkOnTheirTypesOnly) {
  Raster flat{40, 40, 1, 8, std::vector<uint8_t>(1600, 128)};
  flat.at(21, 21) = 255;  // one speck where the filter looks (every third pixel)
  const Raster bw = randomRaster(64, 32, 1, 8), colour = randomRaster(48, 40, 24, 9), palette = randomRaster(40, 40, 8, 10);
  const DocumentNo d = makeDocumentOf(kDesk, "Filters",
                                      {pageOfImage(1, imageOf(bw, 0, 200, 200)), pageOfImage(2, imageOf(flat, 2, 200, 200)),
                                       pageOfImage(3, imageOf(colour, 6, 200, 200)),
                                       pageOfImage(4, imageOf(palette, 5, 200, 200))});
  open(kDesk);
  ASSERT_EQ(area().AllSelectionOfFolderDocument(), 1);
  ASSERT_EQ(area().NoizeEliminateSelectedFolderDocument(), 1);
  EXPECT_EQ(stored(d, 2)->raster().at(21, 21), 128);
  EXPECT_EQ(stored(d, 4)->raster(), palette);  // 256 colours: passed over
  const Raster denoised = stored(d, 1)->raster();
  ASSERT_EQ(area().EdgeEnhancementSelectedFolderDocument(), 1);
  EXPECT_EQ(stored(d, 1)->raster(), denoised);  // black and white: passed over
  EXPECT_NE(stored(d, 3)->raster(), colour);
  EXPECT_EQ(stored(d, 4)->raster(), palette);
  // Nothing selected: the corrections do nothing.
  area().AllUnselectionOfFolderDocument(0);
  EXPECT_EQ(area().InvertSelectedFolderDocument(), 0);
}

TEST_F(CorrectionsTest, ADocumentOpenElsewhereIsPassedOverAndAHeldFolderRefuses) {
  const DocumentNo held = makeDocument(kShared, "Held"), free = makeDocument(kShared, "Free");
  open(kShared);
  ASSERT_EQ(area().AllSelectionOfFolderDocument(), 1);
  testkit::ToolProcess viewer;
  ASSERT_TRUE(viewer.start({"env", "NORVALENT_COMPUTER_NAME=DESK-B", "NORVALENT_USER_NAME=bob", PEER, programFolder(),
                            folders[kShared].path, "open", std::to_string(held)}));
  ASSERT_EQ(viewer.readLine(60s), std::optional<std::string>("open"));
  {
    plat::ui::script::Script script;
    script.messageBox(plat::ui::id::Ok, "Computer Name : DESK-B\nUser Name : bob");
    area().RotationSelectedFolderDocument(1);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_EQ(stored(held, 1)->image().dwNumHPxl, 200u);
  EXPECT_EQ(stored(free, 1)->image().dwNumHPxl, 280u);
  auto* r = static_cast<paperdesk::RotationUndoRecord*>(app().undo().data);
  ASSERT_EQ(r->count, 1u);
  EXPECT_EQ(r->items()[0], free);
  viewer.closeInput();
  EXPECT_EQ(viewer.wait(60s), 0);

  testkit::ToolProcess other;
  ASSERT_TRUE(other.start({"env", "NORVALENT_COMPUTER_NAME=DESK-B", "NORVALENT_USER_NAME=bob", PEER, programFolder(),
                           folders[kShared].path, "hold"}));
  ASSERT_EQ(other.readLine(60s), std::optional<std::string>("held"));
  EXPECT_EQ(area().RotationSelectedFolderDocument(1), 0);
  EXPECT_EQ(area().CurrentPageRotationSelectedFolderDocument(1), 0);
  EXPECT_EQ(area().InvertSelectedFolderDocument(), 0);
  EXPECT_EQ(area().SlantCorrectingSelectedFolderDocument(), 0);
  EXPECT_EQ(area().RotationFolderDocument(free, 1), 0);
  EXPECT_EQ(stored(held, 1)->image().dwNumHPxl, 200u);
  EXPECT_EQ(stored(free, 1)->image().dwNumHPxl, 280u);
  // The earlier rotation's undo is still the pending step.
  EXPECT_EQ(static_cast<paperdesk::RotationUndoRecord*>(app().undo().data), r);
  other.closeInput();
  EXPECT_EQ(other.wait(60s), 0);
}

// A kept block handed to a smaller page after a larger one reads, once the
// page's pixels are written, as a new zeroed block: nothing of the larger
// page is left in the head, in the line padding or past the page.
TEST(PageCorrections, AKeptBlockLeavesNothingOfTheLastPage) {
  paperdesk::CorrectionBlock kept;
  const uint64_t large = II_PGIMGINFO_BLOCK(64 * 40);
  for (bool written : {true, false}) {
    SCOPED_TRACE(written);
    auto* first = static_cast<uint8_t*>(kept.zeroed(large));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(std::all_of(first, first + large, [](uint8_t b) { return b == 0; }));
    std::memset(first, 0xEE, large);
    const uint32_t lineBytes = 12, pixelBytes = 9, lines = 5;
    auto* b = static_cast<uint8_t*>(written ? kept.forWrittenLines(lineBytes, pixelBytes, lines)
                                            : kept.zeroed(II_PGIMGINFO_BLOCK(lineBytes * lines)));
    ASSERT_EQ(b, first);  // the kept block, not a new one
    std::vector<uint8_t> expected(large, 0);
    for (uint32_t k = 0; k < lines; ++k) {
      std::memset(b + II_PGIMGINFO_BITS + k * lineBytes, 0x11, pixelBytes);
      std::memset(expected.data() + II_PGIMGINFO_BITS + k * lineBytes, 0x11, pixelBytes);
    }
    EXPECT_EQ(std::vector<uint8_t>(b, b + large), expected);
  }
}

TEST(PageCorrections, BackgroundGeometryAndTypes) {
  const auto page = [](uint32_t bpp, std::vector<uint32_t> white, uint16_t colours) {
    II_PGIMGINFO p{};
    p.dwBpp = bpp;
    p.wNumColors = colours;
    for (uint32_t i : white) std::memset(p.byPalette + 3 * i, 255, 3);
    return p;
  };
  const struct {
    II_PGIMGINFO page;
    uint8_t fill;
  } fills[] = {{page(1, {0}, 2), 0x00}, {page(1, {1}, 2), 0xFF}, {page(4, {3}, 16), 0x33},
               {page(4, {15}, 16), 0xFF}, {page(8, {0, 7}, 256), 7}, {page(8, {200}, 256), 200},
               {page(24, {}, 0), 0xFF}, {page(8, {}, 256), 0xFF}};
  for (const auto& f : fills) EXPECT_EQ(paperdesk::backgroundFillByte(f.page), f.fill);

  II_PGIMGINFO fax{};
  fax.dwNumHPxl = 1728;
  fax.dwNumVPxl = 1100;
  fax.dwXRes = 200;
  fax.dwYRes = 100;
  const paperdesk::PageGeometry q = paperdesk::turnedGeometry(1, fax), h = paperdesk::turnedGeometry(2, fax);
  EXPECT_EQ(std::vector<uint32_t>({q.width, q.height, q.xRes, q.yRes}), std::vector<uint32_t>({1100, 1728, 100, 200}));
  EXPECT_EQ(std::vector<uint32_t>({h.width, h.height, h.xRes, h.yRes}), std::vector<uint32_t>({1728, 1100, 200, 100}));
  EXPECT_EQ(paperdesk::annotationPageSize(q), std::make_pair(2200, 1728));
  EXPECT_EQ(paperdesk::annotationPageSize(h), std::make_pair(1728, 2200));
  EXPECT_EQ(paperdesk::inverseRotation(1), 3u);
  EXPECT_EQ(paperdesk::inverseRotation(2), 2u);
  EXPECT_EQ(paperdesk::inverseRotation(3), 1u);
  using paperdesk::Correction;
  for (uint32_t t = 0; t <= 6; ++t) {
    EXPECT_TRUE(paperdesk::correctsImageType(Correction::Rotation, t));
    EXPECT_EQ(paperdesk::correctsImageType(Correction::EdgeEnhancement, t), t == 2 || t == 6) << t;
    EXPECT_EQ(paperdesk::correctsImageType(Correction::NoiseElimination, t), t == 0 || t == 2 || t == 3 || t == 6) << t;
    EXPECT_EQ(paperdesk::correctsImageType(Correction::Inversion, t), t == 0 || t == 2 || t == 6) << t;
  }
  EXPECT_FALSE(paperdesk::correctsImageType(Correction::Slant, 7));
}

}  // namespace
}  // namespace pdtest
