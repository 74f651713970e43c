// Print jobs end to end: pages handed over to the print routine, printed
// by its worker onto file printers, and read back from the PDF.
#include <adjunct/adjunct.h>
#include <adjunct/print.h>
#include <gtest/gtest.h>
#include <plat/registry.h>
#include <plat/spool_dc.h>
#include <testkit/fixture.h>
#include <testkit/printed.h>
#include <testkit/qt_app.h>
#include <plat/path.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "../src/memblk_ops.h"
#include "print_state.h"
#include <testkit/adjunct_builders.h>
#include <testkit/adjunct_print_wait.h>
#include <testkit/adjunct_start.h>

namespace {

using adjunct::print::kPageFirst;
using adjunct::print::kPageLast;
using adjunct::print::kPageMiddle;
using adjunct::print::PrintRtnCreatePrintPageImage;
using adjunct::print::PrintRtnDeletePrintPageImage;
using adjunct::print::PrintRtnGetDefaultPrinter;
using adjunct::print::PrintRtnReadPrintSetup;
using adjunct::print::PrintRtnWritePrintSetup;
using adjunct::print::PrnJobInfo;
using adjunct::print::prPgPrnInfo;
using adjunct::print::releasePage;
namespace spool = plat::spool;

struct Mark {
  int x, y, size;
};

// A black-and-white page of w x h pixels at xr x yr dpi, white with a black
// one-pixel border and black square marks.
II_PGINFO* makePage(uint32_t w, uint32_t h, uint32_t xr, uint32_t yr, std::initializer_list<Mark> marks,
                    uint32_t pageNo = 1) {
  auto* page = static_cast<II_PGINFO*>(iiGlobalAlloc(II_PGINFO_SIZE));
  page->dwSize = II_PGINFO_SIZE;
  page->dwPgNo = pageNo;
  for (II_MEMBLK* b : {&page->PgImg, &page->Anno, &page->Tmb}) b->dwSize = II_MEMBLK_SIZE;
  page->PgImg.dwKind = II_MEMBLK_GLOBAL;
  const uint32_t bpl = (w + 31) / 32 * 4;
  auto* img = static_cast<II_PGIMGINFO*>(MemBlkAlloc(&page->PgImg, uint32_t(II_PGIMGINFO_BLOCK(bpl * h))));
  img->dwSize = uint32_t(II_PGIMGINFO_BLOCK(bpl * h));
  img->dwImgType = 0;
  img->dwBpp = 1;
  img->dwXRes = xr;
  img->dwYRes = yr;
  img->dwNumHPxl = w;
  img->dwNumVPxl = h;
  img->wNumColors = 2;
  img->byPalette[3] = img->byPalette[4] = img->byPalette[5] = 255;
  img->dwImgSize = bpl * h;
  img->dwLineBytes = bpl;
  img->dwNumLines = h;
  std::memset(img->byBits, 0xFF, size_t(bpl) * h);
  auto black = [&](uint32_t x, uint32_t y) { img->byBits[y * bpl + x / 8] &= uint8_t(~(0x80 >> (x % 8))); };
  for (uint32_t x = 0; x < w; ++x) black(x, 0), black(x, h - 1);
  for (uint32_t y = 0; y < h; ++y) black(0, y), black(w - 1, y);
  for (const Mark& m : marks)
    for (int y = m.y; y < m.y + m.size; ++y)
      for (int x = m.x; x < m.x + m.size; ++x) black(uint32_t(x), uint32_t(y));
  return page;
}

class PrintJobTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
    // The image libraries are bound from the program folder.
    if (!std::getenv("NORVALENT_PROGRAM_DIR")) {
      setenv("NORVALENT_PROGRAM_DIR", (plat::path::programFolder() + "/../bin").c_str(), 1);
    }
    ASSERT_TRUE(adjtest::startLinkedLibrary(root()));
  }
  void TearDown() override {
    CommSubRoutinesExit();
    SuiteRootTest::TearDown();
  }

  std::string addPrinter(const std::string& name, uint32_t caps = spool::kRcAll, bool colour = true) {
    spool::FilePrinter p;
    p.name = name;
    p.output = rootPath(name + ".pdf");
    p.xDpi = p.yDpi = 100;
    p.rasterCaps = caps;
    p.colour = colour;
    p.papers = {spool::kPaperLetter, spool::kPaperA4, spool::kPaperLegal};
    EXPECT_EQ(spool::addFilePrinter(p), 0u);
    EXPECT_EQ(spool::setDefaultPrinter(name), 0u);
    return p.output;
  }

  static bool waitForJobEnd() { return adjtest::waitForPrintJobEnd(); }

  // Prints the pages as one document of one job.
  static void printDocument(std::vector<II_PGINFO*> pages, const char* title = "Doc") {
    for (size_t i = 0; i < pages.size(); ++i) {
      uint8_t flag = 0;
      if (i == 0) flag |= kPageFirst;
      if (i + 1 == pages.size()) flag |= kPageLast;
      if (!flag) flag = kPageMiddle;
      ASSERT_EQ(PrintRtnPageImagePrint(flag, flag, "", title, uint32_t(pages.size()), &pages[i]), 1) << i;
      EXPECT_EQ(pages[i], nullptr);
    }
    ASSERT_TRUE(waitForJobEnd());
  }

  static void setJob(PrnSetInfo set, uint16_t copies = 1, uint8_t collate = 0) {
    prPgPrnInfo().JobSet = set;
    prPgPrnInfo().wCopies = copies;
    prPgPrnInfo().bCollate = collate;
  }
};

// One page a sheet, fitted: a Letter page at 50 dpi fills the 100 dpi sheet
// inside the one-pixel margin of the page area, and its marks scale with it.
TEST_F(PrintJobTest, OnePageASheetFitsThePaper) {
  const std::string out = addPrinter("Fit");
  setJob({0, 0, 0, 1, 1, 0, 0, 0});
  printDocument({makePage(425, 550, 50, 50, {{100, 100, 50}})});
  ASSERT_EQ(testkit::pdfPageCount(out), 1);
  auto sheets = testkit::renderPdf(out, 100);
  ASSERT_EQ(sheets.size(), 1u);
  auto box = sheets[0].darkBox();
  EXPECT_NEAR(box.left, 1, 1);
  EXPECT_NEAR(box.top, 1, 1);
  EXPECT_NEAR(box.right, 849, 1);
  EXPECT_NEAR(box.bottom, 1098, 1);
  EXPECT_TRUE(sheets[0].dark(1 + 250, 1 + 250));
  EXPECT_FALSE(sheets[0].dark(1 + 190, 1 + 250));
  EXPECT_FALSE(sheets[0].dark(1 + 310, 1 + 250));
}

// Every transfer method puts the page in the same place: StretchDIBits,
// resolution-converted bands through SetDIBitsToDevice, and device bitmaps
// through BitBlt, with the large and the small band budget.
TEST_F(PrintJobTest, EveryTransferMethodPlacesThePageAlike) {
  const uint32_t caps[] = {spool::kRcAll, spool::kRcBitBlt | spool::kRcDibToDev | spool::kRcBitmap64,
                           spool::kRcBitBlt | spool::kRcDibToDev, spool::kRcBitBlt, spool::kRcBitBlt | spool::kRcStretchDib};
  int n = 0;
  for (uint32_t c : caps) {
    SCOPED_TRACE(c);
    const std::string out = addPrinter("Caps" + std::to_string(n++), c);
    prPgPrnInfo().bDefPrnGot = 0;
    // Full scale at the centre: a 200 x 100 dpi fax-like page stretched to
    // square pixels at 200 dpi, half its size on the 100 dpi sheet.
    setJob({4, 1, 0, 1, 1, 0, 0, 0});
    printDocument({makePage(800, 500, 200, 100, {{300, 200, 100}})});
    auto sheets = testkit::renderPdf(out, 100);
    ASSERT_EQ(sheets.size(), 1u);
    auto box = sheets[0].darkBox();
    // The print image is 800 x 1000 at 200 dpi: 400 x 500 on the sheet,
    // centred in the area (1, 1)-(849, 1099).
    EXPECT_NEAR(box.left, 1 + 224, 2);
    EXPECT_NEAR(box.top, 1 + 299, 2);
    EXPECT_NEAR(box.right - box.left, 400, 2);
    EXPECT_NEAR(box.bottom - box.top, 500, 2);
    EXPECT_TRUE(sheets[0].dark(box.left + 175, box.top + 250));
    EXPECT_FALSE(sheets[0].dark(box.left + 100, box.top + 250));
  }
}

// Four pages a sheet in slot order, and a new document starts a new sheet.
TEST_F(PrintJobTest, FourPagesASheetInSlotOrder) {
  const std::string out = addPrinter("Four");
  setJob({0, 0, 2, 1, 1, 0, 0, 0});
  std::vector<II_PGINFO*> pages;
  for (int k = 0; k < 5; ++k) pages.push_back(makePage(425, 550, 50, 50, {{60 + 80 * k, 200, 40}}));
  printDocument(pages);
  ASSERT_EQ(testkit::pdfPageCount(out), 2);
  auto sheets = testkit::renderPdf(out, 100);
  ASSERT_EQ(sheets.size(), 2u);
  // Slots at (1, 1), (425, 1), (1, 550), (425, 550); a page shrinks by 423 / 425.
  const int origin[4][2] = {{1, 1}, {425, 1}, {1, 550}, {425, 550}};
  auto markOf = [](const testkit::PrintedPage& s, int ox, int oy, int k) {
    return s.dark(ox + int((80 + 80 * k) * 0.995), oy + int(220 * 0.995));
  };
  for (int slot = 0; slot < 4; ++slot) {
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(markOf(sheets[0], origin[slot][0], origin[slot][1], k), k == slot) << slot << " " << k;
    }
  }
  EXPECT_TRUE(markOf(sheets[1], 1, 1, 4));
  EXPECT_FALSE(markOf(sheets[1], 425, 1, 4));
}

// Two pages a sheet on portrait paper: each page is turned a quarter and
// the halves are shared one above the other.
TEST_F(PrintJobTest, TwoPagesASheetAreTurnedOnPortraitPaper) {
  const std::string out = addPrinter("Two");
  setJob({0, 0, 1, 1, 1, 0, 0, 0});
  printDocument({makePage(425, 550, 50, 50, {{60, 60, 60}}), makePage(425, 550, 50, 50, {{60, 60, 60}})});
  auto sheets = testkit::renderPdf(out, 100);
  ASSERT_EQ(sheets.size(), 1u);
  int upperDark = 0, lowerDark = 0;
  for (int y = 0; y < 1100; ++y)
    for (int x = 0; x < 850; ++x)
      if (sheets[0].dark(x, y)) (y < 550 ? upperDark : lowerDark) += 1;
  EXPECT_GT(upperDark, 1000);
  EXPECT_GT(lowerDark, 1000);
  // A turned page is wider than high on the sheet.
  auto box = sheets[0].darkBox();
  EXPECT_GT(box.right - box.left, 700);
}

// Copies: collated copies repeat the document, uncollated ones each sheet.
TEST_F(PrintJobTest, CopiesFollowTheCollation) {
  for (uint8_t collate : {uint8_t(1), uint8_t(0)}) {
    SCOPED_TRACE(int(collate));
    const std::string out = addPrinter(collate ? "Collated" : "Uncollated");
    prPgPrnInfo().bDefPrnGot = 0;
    setJob({0, 0, 0, 1, 1, 0, 0, 0}, 2, collate);
    printDocument({makePage(425, 550, 50, 50, {{50, 50, 50}}), makePage(425, 550, 50, 50, {{250, 50, 50}})});
    auto sheets = testkit::renderPdf(out, 100);
    ASSERT_EQ(sheets.size(), 4u);
    std::vector<int> order;
    for (const auto& s : sheets) order.push_back(s.dark(150, 150) ? 1 : s.dark(550, 150) ? 2 : 0);
    EXPECT_EQ(order, collate ? (std::vector<int>{1, 2, 1, 2}) : (std::vector<int>{1, 1, 2, 2}));
  }
}

// A frame around each page area, and automatic paper choice at full scale.
TEST_F(PrintJobTest, FrameAndPaperOfThePage) {
  const std::string out = addPrinter("Frame");
  // A4 at full scale with automatic paper: the sheet is A4 (8.27 x 11.69 in).
  setJob({0, 1, 0, 1, 1, 1, 0, 2});
  printDocument({makePage(827, 1169, 100, 100, {})});
  EXPECT_EQ(testkit::pdfPageSize(out), "595.44 x 841.68");
  auto sheets = testkit::renderPdf(out, 100);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_TRUE(sheets[0].dark(1, 600));    // the frame's left edge
  EXPECT_TRUE(sheets[0].dark(400, 1));    // its top edge
  // A size no paper has with "its own paper only" is a paper error: the
  // page is refused, the job aborted, nothing printed.
  setJob({0, 1, 0, 1, 1, 0, 0, 2});
  II_PGINFO* odd = makePage(300, 300, 100, 100, {});
  EXPECT_EQ(PrintRtnPageImagePrint(5, 5, "", "Odd", 1, &odd), 0);
  EXPECT_EQ(odd, nullptr);  // released by the library
  ASSERT_TRUE(waitForJobEnd());
  EXPECT_EQ(testkit::pdfPageCount(out), 1);  // the earlier document stays
}

// Pages that cannot be printed are skipped cleanly; the job still ends.
TEST_F(PrintJobTest, BadPagesAreSkipped) {
  const std::string out = addPrinter("Bad");
  setJob({0, 0, 0, 1, 1, 0, 0, 0});
  II_PGINFO* zeroRes = makePage(100, 100, 50, 50, {});
  reinterpret_cast<II_PGIMGINFO*>(MemBlkGetData(&zeroRes->PgImg))->dwXRes = 0;
  II_PGINFO* shortLines = makePage(100, 100, 50, 50, {});
  reinterpret_cast<II_PGIMGINFO*>(MemBlkGetData(&shortLines->PgImg))->dwLineBytes = 2;
  II_PGINFO* oversized = makePage(100, 100, 50, 50, {});
  reinterpret_cast<II_PGIMGINFO*>(MemBlkGetData(&oversized->PgImg))->dwNumVPxl = 100000;
  printDocument({zeroRes, shortLines, oversized, makePage(425, 550, 50, 50, {})});
  ASSERT_EQ(testkit::pdfPageCount(out), 4);
  auto sheets = testkit::renderPdf(out, 100);
  ASSERT_EQ(sheets.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sheets[size_t(i)].darkBox().right, 0) << i;
  EXPECT_GT(sheets[3].darkBox().right, 800);
}

// A job that announced more pages than it hands over waits for them; a
// first page meanwhile is refused and stays the caller's; the abort ends
// the job, frees its pages and leaves no document.
TEST_F(PrintJobTest, AbortEndsAWaitingJobAndASecondJobIsRefused) {
  const std::string out = addPrinter("Abort");
  EXPECT_EQ(PrintRtnAbortOfPageImagePrint(), 0);
  setJob({0, 0, 0, 1, 1, 0, 0, 0});
  II_PGINFO* first = makePage(425, 550, 50, 50, {});
  ASSERT_EQ(PrintRtnPageImagePrint(1, 1, "P", "", 3, &first), 1);
  EXPECT_EQ(prPgPrnInfo().strDocName, "P-");
  EXPECT_EQ(PrintRtnGetStatusOfPageImagePrint(), 1);
  II_PGINFO* other = makePage(425, 550, 50, 50, {});
  EXPECT_EQ(PrintRtnPageImagePrint(5, 5, "", "Other", 1, &other), 0);
  ASSERT_NE(other, nullptr);
  releasePage(other);
  EXPECT_EQ(PrintRtnAbortOfPageImagePrint(), 1);
  EXPECT_EQ(PrintRtnGetStatusOfPageImagePrint(), 0);
  EXPECT_FALSE(std::filesystem::exists(out));
  // The next job prints as usual.
  printDocument({makePage(425, 550, 50, 50, {})});
  EXPECT_EQ(testkit::pdfPageCount(out), 1);
}

// A printer given by name with the caller's settings; copies 1 with
// collation prints uncollated.
TEST_F(PrintJobTest, DesignatedPrinterWithTheCallersSettings) {
  const std::string out = addPrinter("Named");
  const PrnSetInfo set{0, 0, 2, 0, 0, 0, 0, 0};
  std::vector<II_PGINFO*> pages{makePage(425, 550, 50, 50, {}), makePage(425, 550, 50, 50, {})};
  ASSERT_EQ(PrintRtnPageImagePrintDesignatedPrinter("Named", nullptr, nullptr, &set, "", "", 1, 1, 2, 1, 1, &pages[0]),
            1);
  EXPECT_EQ(prPgPrnInfo().bCollate, 0);
  EXPECT_EQ(prPgPrnInfo().strDrvName, "WINSPOOL");
  EXPECT_EQ(prPgPrnInfo().strDocName, "G N");
  ASSERT_EQ(PrintRtnPageImagePrintDesignatedPrinter("Named", nullptr, nullptr, &set, "", "", 1, 1, 2, 4, 4, &pages[1]),
            1);
  ASSERT_TRUE(waitForJobEnd());
  EXPECT_EQ(testkit::pdfPageCount(out), 1);  // four a sheet
  EXPECT_EQ(PrintRtnPageImagePrintDesignatedPrinter("Nobody", nullptr, nullptr, &set, "", "", 1, 0, 1, 5, 5, &pages[0]),
            0);
}

// The stored settings: values in range are taken, others leave the
// setting as it was.
TEST_F(PrintJobTest, StoredSettingsAreTakenInRangeOnly) {
  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\M\\G\\N", key),
            plat::registry::Result::Ok);
  key.setDword("Print position", 8);
  key.setDword("N up print", 1);
  key.setDword("Auto paper change print", 0x102);  // only the low byte counts
  ASSERT_EQ(PrintRtnReadPrintSetup(), 1);
  EXPECT_EQ(prPgPrnInfo().SavedSet.bPosition, 8);
  EXPECT_EQ(prPgPrnInfo().SavedSet.bNUp, 1);
  EXPECT_EQ(prPgPrnInfo().SavedSet.bAutoPaperChange, 2);
  key.setDword("N up print", 3);
  key.setDword("Print size", 7);
  ASSERT_EQ(PrintRtnReadPrintSetup(), 1);
  EXPECT_EQ(prPgPrnInfo().SavedSet.bNUp, 1);
  EXPECT_EQ(prPgPrnInfo().SavedSet.bSize, 0);
  prPgPrnInfo().SavedSet.bPageFrame = 1;
  ASSERT_EQ(PrintRtnWritePrintSetup(), 1);
  uint32_t v = 0;
  key.queryDword("Page frame print", v);
  EXPECT_EQ(v, 1u);
}

// Annotations are burnt in: drawn items print, tag items only when asked
// for, and a page-number item shows the page's own number.
TEST_F(PrintJobTest, AnnotationsPrintWithTheirPageNumber) {
  const uint8_t black[3] = {0, 0, 0};
  auto annotated = [&](uint32_t pageNo) {
    II_PGINFO* page = makePage(425, 550, 50, 50, {}, pageNo);
    page->Anno = adjtest::info({adjtest::area(
        0, 0, 0, 425, 550,
        {adjtest::item(II_ITEM_RECT, 0, 0, 50, 300, 60, 60, {adjtest::figure(0, 0, 60, 60, 0, 6, black, 0, black)}),
         adjtest::item(II_ITEM_TAG, 0, 0, 250, 300, 60, 60, {adjtest::figure(0, 0, 60, 60, 0, 6, black, 0, black)}),
         adjtest::item(II_ITEM_PAGENO, 0, 0, 50, 420, 200, 100,
                       {adjtest::text("0", 0, 0, 0, 200, 100, -80, black)})})});
    return page;
  };
  std::vector<testkit::PrintedPage> printed;
  for (uint8_t tags : {uint8_t(0), uint8_t(1)}) {
    const std::string out = addPrinter(tags ? "Tags" : "NoTags");
    prPgPrnInfo().bDefPrnGot = 0;
    setJob({0, 0, 0, 1, tags, 0, 0, 0});
    printDocument({annotated(1), annotated(3)});
    auto sheets = testkit::renderPdf(out, 100);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_TRUE(sheets[0].dark(1 + 160, 1 + 660));                // the rectangle
    EXPECT_EQ(sheets[0].dark(1 + 560, 1 + 660), tags == 1);        // the tag
    printed = sheets;
  }
  // The page-number item draws the page's number: not the same on pages 1
  // and 3, and something on each.
  int differ = 0, drawn1 = 0, drawn3 = 0;
  for (int y = 840; y < 1040; ++y)
    for (int x = 100; x < 500; ++x) {
      drawn1 += printed[0].dark(x, y);
      drawn3 += printed[1].dark(x, y);
      differ += printed[0].dark(x, y) != printed[1].dark(x, y);
    }
  EXPECT_GT(drawn1, 100);
  EXPECT_GT(drawn3, 100);
  EXPECT_GT(differ, 100);
}

// A portrait page on landscape paper, one a sheet, fitted with automatic
// rotation: turned a quarter counter-clockwise, its top edge on the left.
TEST_F(PrintJobTest, PagesTurnToSuitThePaper) {
  const std::string out = addPrinter("Turn");
  ASSERT_EQ(PrintRtnGetDefaultPrinter(), 1);
  prPgPrnInfo().hDevMode->orientation = spool::kLandscape;
  setJob({0, 0, 0, 1, 1, 0, 1, 0});
  printDocument({makePage(425, 550, 50, 50, {{50, 50, 40}})});
  auto sheets = testkit::renderPdf(out, 100);
  ASSERT_EQ(sheets.size(), 1u);
  ASSERT_EQ(sheets[0].width, 1100);
  ASSERT_EQ(sheets[0].height, 850);
  EXPECT_TRUE(sheets[0].dark(1 + 140, 1 + 706));
  EXPECT_FALSE(sheets[0].dark(1 + 140, 1 + 140));
  // At full scale one page a sheet never turns.
  setJob({0, 1, 0, 1, 1, 0, 1, 0});
  printDocument({makePage(425, 550, 100, 100, {{50, 50, 40}})});
  sheets = testkit::renderPdf(out, 100);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_TRUE(sheets[0].dark(1 + 70, 1 + 70));
}

// Uncollated two a sheet with two copies of a three-page document:
// p1, p2, p1, p2, p3, p3; collated three copies of two pages repeat the
// document.
TEST_F(PrintJobTest, TheEntryTableRepeatsSheetsOrDocuments) {
  addPrinter("Table");
  struct Case {
    uint8_t nUp;
    uint16_t copies;
    uint8_t collate;
    int pages;
    std::vector<std::pair<uint32_t, uint16_t>> entries;  // page index, copy
  } cases[] = {
      {1, 2, 0, 3, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {2, 1}}},
      {0, 3, 1, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}},
      {0, 3, 0, 2, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}},
  };
  for (const Case& c : cases) {
    setJob({0, 0, c.nUp, 1, 1, 0, 0, 0}, c.copies, c.collate);
    std::vector<II_PGINFO*> pages;
    for (int i = 0; i < c.pages; ++i) pages.push_back(makePage(425, 550, 50, 50, {}));
    printDocument(pages);
    const PrnJobInfo& p = prPgPrnInfo();
    ASSERT_EQ(p.dwEntryTotal, c.entries.size());
    ASSERT_EQ(p.dwNumReqPgs.load(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(p.pEntries[i].dwDocPgIndex, c.entries[i].first) << i;
      EXPECT_EQ(p.pEntries[i].wCopyNo, c.entries[i].second) << i;
    }
  }
}

// The print page image's type: black-and-white pages keep theirs unless
// annotations are drawn; others become full colour, or 256 greys on a
// monochrome printer unless colour is forced.
TEST_F(PrintJobTest, PrintImageTypeFollowsPageAndPrinter) {
  addPrinter("Types");
  ASSERT_EQ(PrintRtnGetDefaultPrinter(), 1);
  struct Case {
    uint32_t pageType;
    int32_t annotations;
    int16_t colour;
    int32_t colourToMono;
    uint32_t expected;
  } cases[] = {{0, 0, spool::kMonochrome, 0, 0}, {0, 1, spool::kMonochrome, 0, 2}, {0, 1, spool::kColour, 0, 6},
               {2, 0, spool::kColour, 0, 6},     {2, 0, spool::kMonochrome, 0, 2}, {2, 0, spool::kMonochrome, 1, 6}};
  for (const Case& c : cases) {
    II_PGINFO* page = makePage(200, 100, 200, 100, {});
    auto* img = reinterpret_cast<II_PGIMGINFO*>(MemBlkGetData(&page->PgImg));
    img->dwImgType = c.pageType;
    PrnJobInfo& p = prPgPrnInfo();
    p.bAnnDraw = c.annotations;
    p.hDevMode->color = c.colour;
    p.bColorToMono = c.colourToMono;
    ASSERT_EQ(PrintRtnCreatePrintPageImage(img), 1);
    EXPECT_EQ(p.dwImgType, c.expected) << c.pageType << " " << c.colour;
    // 200 x 100 dpi: twice the height at 200 dpi.
    EXPECT_EQ(p.dwPrnPgW, 200u);
    EXPECT_EQ(p.dwPrnPgH, 200u);
    EXPECT_EQ(p.dwXRes, 200u);
    EXPECT_EQ(p.dwLineBytes % 4, 0u);
    EXPECT_TRUE(std::filesystem::exists(p.strImgFile));
    const std::string file = p.strImgFile;
    PrintRtnDeletePrintPageImage();
    EXPECT_FALSE(std::filesystem::exists(file));
    releasePage(page);
  }
  prPgPrnInfo().bAnnDraw = 0;
}

// With the debug log on, each step writes its line, indented by depth.
TEST_F(PrintJobTest, StepsAreTraced) {
  CommSubRoutinesExit();
  const std::string cfg = rootPath("logged/Adjunct.cfg");
  ASSERT_TRUE(plat::path::ensureFolder(rootPath("logged")));
  ASSERT_TRUE(testkit::writeFile(cfg,
                                 "[Common sub-routine library]\r\nDebugMode=1\r\n"
                                 "[Registry]\r\nManufacturer=M\r\nGroup=G\r\nName=N\r\n"
                                 "[Image correction library]\r\nName=Retouch.dll\r\n"
                                 "[File I/O library]\r\nName=ScribeStandInFull.dll\r\nConfig=Scribe.cfg\r\n" +
                                     std::string(adjtest::kTransferListsText)));
  ASSERT_EQ(CommSubRoutinesInit(cfg.c_str()), 1);
  addPrinter("Logged");
  setJob({0, 0, 0, 1, 1, 1, 0, 0});
  printDocument({makePage(425, 550, 50, 50, {})});
  std::string log;
  {
    std::ifstream in(rootPath("logged/adjunct.log"), std::ios::binary);
    log.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (const char* line :
       {"]\t\tPrintRtnPageImagePrint() : Start.\r\n", "]\t\tPrintRtnPageImagePrint() : dwNumPgs = 1 wCopies = 1\r\n",
        "]\t\tPrintRtnPageImagePrint() : Print job started.\r\n",
        "]\t\t\tPrintRtnPageImagePrintThread() : Job start request.\r\n",
        "]\t\t\tPrintRtnPageImagePrintThread() : End doc.\r\n",
        "]\t\t\t\tPrintRtnPageImagePrintStart() : 1 up print.\r\n",
        "]\t\t\t\tPrintRtnCreatePrintPageImage() : Print page image is original color.\r\n",
        "]\t\t\t\tPrintRtnGetPrintPageArea() : iPgW:850,iPgH:1100,",
        "]\t\t\t\t\tPrintRtnStretchDIBCopyToDevice() : StretchDIBits() [Total lines = ",
        "]\t\t\tPrintRtnPageImagePrintThread() : End.\r\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

}  // namespace
