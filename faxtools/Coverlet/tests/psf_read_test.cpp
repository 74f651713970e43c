// The cover-sheet reader: round trips, and files from elsewhere with odd
// case, missing pieces and overlong values.
#include <gtest/gtest.h>

#include <algorithm>

#include <coverlet/cover_sheet.h>
#include <testkit/fixture.h>
#include <testkit/suite_root.h>

#include "sample_sheet.h"

namespace coverlet {
namespace {

// Supplies rootPath() for the tests that use files; the others hand text straight to
// parseCoverSheet.
class CoverSheetRead : public testkit::SuiteRootTest {};

TEST_F(CoverSheetRead, WrittenSheetReadsBackFieldByField) {
  CoverSheet written = sample::sampleSheet();
  written.lines[1].width = 1;  // the file keeps no width for a dashed line
  ASSERT_EQ(writeCoverSheet(rootPath("round.psf"), written), WriteStatus::Ok);
  ReadResult r = readCoverSheet(rootPath("round.psf"));
  ASSERT_EQ(r.status, ReadStatus::Ok);
  EXPECT_TRUE(r.renderable()) << ::testing::PrintToString(r.missing);
  const CoverSheet& s = r.sheet;
  EXPECT_EQ(s.background, written.background);
  EXPECT_EQ(s.paper, written.paper);
  EXPECT_EQ(s.pageHeight, written.pageHeight);
  EXPECT_EQ(s.sender, written.sender);
  EXPECT_EQ(s.recipient, written.recipient);
  EXPECT_EQ(s.dates, written.dates);
  EXPECT_EQ(s.freeTexts, written.freeTexts);
  EXPECT_EQ(s.comment, written.comment);
  EXPECT_EQ(s.subject, written.subject);
  EXPECT_EQ(s.lines, written.lines);
  EXPECT_EQ(s.images, written.images);
  EXPECT_EQ(s.shapes, written.shapes);
  EXPECT_EQ(s, written);
}

TEST_F(CoverSheetRead, NamesInAnyCaseAndFirstMatchWins) {
  // Many names are spelled differently from the writer's, and two duplicates are planted: SX0=99
  // after sx0=1, and a second [S_SEL] after [s_sel].
  const char* text =
      "[fileinfo]\nSIZE=31000.5\nTIFFFILE=\"c:\\bg.bmp\"\n"
      "[s_sel]\ntop3=7\nfontname3=Mono\nfontbold3=-1\n"
      "[ObjCount]\ndateselct=0\nfreeselct=0\nimagect=0\nlinect=1\nSHAPECT=1\n"
      "[line]\nsx0=1\nex0=2\nsy0=3\ney0=4\nwidth0=5\nstyle0=1\nSX0=99\n"
      "[shape]\nTOP0=10\nLEFT0=11\nHEIGHT0=12\nWIDTH0=13\nSTYLE0=2\nLWIDTH0=1\nLSTYLE0=3\nFSTYLE0=0\n"
      "[S_SEL]\nTOP4=8\n";
  ReadResult r = parseCoverSheet(text);
  ASSERT_EQ(r.status, ReadStatus::Ok);
  EXPECT_TRUE(r.renderable()) << ::testing::PrintToString(r.missing);
  EXPECT_EQ(r.sheet.paper, Paper::Legal);
  // Size holds two values run together: the first digit picks the paper and the rest is the page
  // height. 31000.5 is therefore paper 3, Legal, with a height of 1000.5.
  EXPECT_EQ(r.sheet.pageHeight, 1000.5f);
  EXPECT_EQ(r.sheet.background, "c:\\bg.bmp");
  // S_SEL fills recipient and H_SEL fills sender, indexed by the number in the key. The three keys
  // for number 3 are enough to make the frame exist; ASSERT stops the test before an empty
  // optional is dereferenced.
  ASSERT_TRUE(r.sheet.recipient[3]);
  EXPECT_EQ(r.sheet.recipient[3]->top, 7);
  EXPECT_EQ(r.sheet.recipient[3]->font.name, "Mono");
  EXPECT_TRUE(r.sheet.recipient[3]->font.bold);
  // A second section of the same name is never looked at.
  EXPECT_FALSE(r.sheet.recipient[4]);
  ASSERT_EQ(r.sheet.lines.size(), 1u);
  EXPECT_EQ(r.sheet.lines[0], (SheetLine{1, 2, 3, 4, 5, kLineSolid}));
  ASSERT_EQ(r.sheet.shapes.size(), 1u);
  // The fields run top, left, height, width, so HEIGHT0=12 comes before WIDTH0=13. ImageFrame puts
  // width before height, so positional values must not be carried from one to the other.
  EXPECT_EQ(r.sheet.shapes[0], (SheetShape{10, 11, 12, 13, kShapeEllipse, 1, kLineDot, kFillSolid}));
}

TEST_F(CoverSheetRead, FilesThatAreNoCoverSheet) {
  EXPECT_EQ(readCoverSheet(rootPath("absent.psf")).status, ReadStatus::NotFound);
  EXPECT_EQ(parseCoverSheet("").status, ReadStatus::NoSize);
  EXPECT_EQ(parseCoverSheet("[FILEINFO]\ntifffile=\n[OBJCOUNT]\nLinect=0\n").status, ReadStatus::NoSize);
  EXPECT_EQ(parseCoverSheet("\x01\xff[[[=\n=\n]]]binary").status, ReadStatus::NoSize);
}

// Which gaps a counted entry may have and which it may not.
TEST_F(CoverSheetRead, MissingKeysOfCountedEntries) {
  // One date, one free text and one image are promised, so each case must supply these three
  // sections or have the gaps reported. Zero lines and shapes need no section at all.
  const std::string counts = "[OBJCOUNT]\nDateselct=1\nFreeselct=1\nImagect=1\nLinect=0\nShapect=0\n";
  const std::string freeText =
      "[FREESEL]\nTOP0=1\nLEFT0=1\nWIDTH0=1\nHEIGHT0=1\nTEXT_C0=3\nTEXT01=only\nSTYLE0=0\nFONTNAME0=F\n"
      "FONTSIZE0=9\nFONTITALIC0=0\nFONTBOLD0=0\nFONTUNDER0=0\nFONTST0=0\n";
  // DATESTYLE1ST0, DATESTYLE4ST0 and DATESTYLESTART0 are left out. Number 25 reads as complete
  // without them, while number 5 makes the start key required.
  auto dateEntry = [](const std::string& number, const std::string& extra, const std::string& second = "-") {
    return "[DATESEL]\nTOP0=1\nLEFT0=1\nWIDTH0=1\nHEIGHT0=1\nDATESTYLE0=" + number +
           "\nDATESTYLE2ST0=" + second + "\nDATESTYLE3ST0=-\nDATESTYLE1FMT0=yy\nDATESTYLE2FMT0=m\nDATESTYLE3FMT0=d\n" + extra +
           "STYLE0=0\nFONTNAME0=F\nFONTSIZE0=9\nFONTITALIC0=0\nFONTBOLD0=0\nFONTUNDER0=0\nFONTST0=0\n";
  };
  const std::string image = "[IMAGE]\nTOP0=1\nLEFT0=1\nWIDTH0=1\nHEIGHT0=1\n";
  using Missing = std::vector<std::string>;
  // Expected gaps are "SECTION KEY" strings, and the vectors must match in order as well as
  // content. An empty BMFILE0 or a TOP0 of "one" counts as missing just like an absent key.
  const struct {
    const char* what;
    std::string text;
    Missing missing;
  } cases[] = {
      {"complete", dateEntry("25", "") + freeText + image + "BMFILE0=a.bmp\n", {}},
      {"era format without its start", dateEntry("5", "") + freeText + image + "BMFILE0=a.bmp\n",
       {"DATESEL DATESTYLESTART0"}},
      {"empty bitmap path", dateEntry("25", "") + freeText + image + "BMFILE0=\n", {"IMAGE BMFILE0"}},
      {"empty inner separator, outer ones absent", dateEntry("25", "", "") + freeText + image + "BMFILE0=a\n",
       {"DATESEL DATESTYLE2ST0"}},
      {"an entry without its keys", dateEntry("25", "") + freeText,
       {"IMAGE TOP0", "IMAGE LEFT0", "IMAGE WIDTH0", "IMAGE HEIGHT0", "IMAGE BMFILE0"}},
      {"a malformed number", dateEntry("25", "") + freeText + "[IMAGE]\nTOP0=one\nLEFT0=1\nWIDTH0=1\nHEIGHT0=1\nBMFILE0=a\n",
       {"IMAGE TOP0"}},
  };
  for (const auto& c : cases) {
    ReadResult r = parseCoverSheet("[FILEINFO]\nSize=0\n" + counts + c.text);
    ASSERT_EQ(r.status, ReadStatus::Ok) << c.what;
    EXPECT_EQ(r.missing, c.missing) << c.what;
  }
  // Free-text lines may be missing: they read as empty lines.
  ReadResult r = parseCoverSheet("[FILEINFO]\nSize=0\n" + counts + dateEntry("25", "") + freeText + image +
                                 "BMFILE0=a\n");
  ASSERT_EQ(r.sheet.freeTexts.size(), 1u);
  EXPECT_EQ(r.sheet.freeTexts[0].lines, (std::vector<std::string>{"", "only", ""}));
  // A missing count and a malformed size.
  r = parseCoverSheet("[FILEINFO]\nSize=2abc\n[OBJCOUNT]\nDateselct=0\nFreeselct=0\nImagect=0\nLinect=\n");
  EXPECT_EQ(r.missing, (Missing{"OBJCOUNT Linect", "OBJCOUNT Shapect"}));
  // The digit 2 still gives Letter although abc is no number; the height then becomes 2232 and no
  // FILEINFO gap is listed.
  EXPECT_EQ(r.sheet.paper, Paper::Letter);
  EXPECT_EQ(r.sheet.pageHeight, 2232);
  EXPECT_EQ(parseCoverSheet("[FILEINFO]\nSize=9\n").sheet.paper, Paper::A4);
}

TEST_F(CoverSheetRead, OverlongValuesAndCountsStayBounded) {
  const std::string longName(5000, 'N');
  std::string text = "[FILEINFO]\nSize=01e30\n[OBJCOUNT]\nDateselct=-4\nFreeselct=2147483647\nImagect=0\n"
                     "Linect=999999\nShapect=0\n[H_SEL]\nTOP2=1\nFONTNAME2=" + longName +
                     "\n[FREESEL]\nTEXT_C0=2147483647\nTEXT00=" + std::string(70000, 'x') + "\n";
  ReadResult r = parseCoverSheet(text);
  ASSERT_EQ(r.status, ReadStatus::Ok);
  EXPECT_EQ(r.sheet.pageHeight, 1e30f);
  ASSERT_TRUE(r.sheet.sender[2]);
  EXPECT_EQ(r.sheet.sender[2]->font.name, longName);
  // A count of -4 reads as no entries, while 2147483647 free texts are cut to kMaxFreeTextFrames.
  EXPECT_TRUE(r.sheet.dates.empty());
  EXPECT_EQ(r.sheet.freeTexts.size(), kMaxFreeTextFrames);
  // No more entries or lines than their sections have keys: the one line
  // past an empty section is reported.
  ASSERT_EQ(r.sheet.lines.size(), 1u);
  EXPECT_EQ(std::count(r.missing.begin(), r.missing.end(), "LINE SX0"), 1);
  EXPECT_LT(r.missing.size(), 1000u);
  // FREESEL has two keys, TEXT_C0 and TEXT00, and that caps the claimed 2147483647 lines at two.
  // TEXT00 is kept whole.
  EXPECT_EQ(r.sheet.freeTexts[0].lines.size(), 2u);
  EXPECT_EQ(r.sheet.freeTexts[0].lines[0].size(), 70000u);
  EXPECT_FALSE(r.renderable());
  // What was read writes back as a sheet that reads the same.
  ReadResult again = parseCoverSheet(formatCoverSheet(r.sheet));
  // Only the sheets are compared, not the missing lists: the second text is written from the
  // capped sheet, not from the counts first claimed.
  EXPECT_EQ(again.sheet, r.sheet);
}

}  // namespace
}  // namespace coverlet
