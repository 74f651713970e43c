// The cover-sheet writer: the file form the readers rely on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <coverlet/cover_sheet.h>
#include <plat/file.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <testkit/fixture.h>
#include <testkit/suite_root.h>

#include "sample_sheet.h"

namespace coverlet {
namespace {

using sample::sampleSheet;

class CoverSheetWrite : public testkit::SuiteRootTest {
 protected:
  std::string sheetPath() const { return rootPath("sheet.psf"); }
  // Looks values up through plat::profile rather than readCoverSheet, so a mistake shared by the
  // coverlet writer and reader would still show. An absent key gives nullopt, an empty one gives
  // "".
  std::optional<std::string> key(std::string_view section, std::string_view k) const {
    return plat::profile::value(section, k, sheetPath());
  }
};

TEST(CoverSheetNumbers, WholeAndFractionalValuesWithoutExponent) {
  // Digits stop where a float's precision does: 1234567.5 is rounded to seven digits, 1234568, and
  // 0.1f gives 0.1 instead of its longer stored value. Negative zero loses its sign.
  const struct {
    float value;
    const char* text;
  } cases[] = {{412, "412"},         {206.5f, "206.5"}, {-3, "-3"},         {0, "0"},
               {-0.0f, "0"},         {0.1f, "0.1"},     {2340.25f, "2340.25"}, {1234567.5f, "1234568"},
               {1e9f, "1000000000"}, {1e-5f, "0.00001"}};
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
  // What the designer computes: a canvas value at half size, scrolled.
  EXPECT_EQ(formatNumber(sheetUnits(103.25f, 0, 0.5f)), "206.5");
  // The scroll is added before the division by the scale: (-20 + 17) / 0.25 = -12. Dividing first
  // would give -80 + 17 = -63.
  EXPECT_EQ(formatNumber(sheetUnits(-20, 17, 0.25f)), "-12");
}

TEST(CoverSheetFreeText, LinesAsTheBoxShowsThem) {
  using Lines = std::vector<std::string>;
  // A closing break leaves one more empty line, while empty text has no lines at all. The wrap
  // mark \r\r\n must be taken whole as a line end: if its first \r were treated as a lone one, the
  // line would gain a trailing space.
  const struct {
    const char* text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\n", {"one", ""}},
      {"a long line wr\r\r\napped\r\nnext", {"a long line wr", "apped", "next"}},
      {"\r\n\r\n", {"", "", ""}},
      {"unix\nbreaks", {"unix", "breaks"}},
      {"lone\rcarriage return", {"lone carriage return"}},
  };
  for (const auto& c : cases) EXPECT_EQ(freeTextLines(c.text), c.lines) << c.text;
}

TEST_F(CoverSheetWrite, EmptySheetHasOnlyFileInfoAndCounts) {
  CoverSheet empty;
  ASSERT_EQ(writeCoverSheet(sheetPath(), empty), WriteStatus::Ok);
  // The whole file is compared byte for byte, so section order, key order, letter case and \r\n
  // ends are all fixed here. Size=02340 is the paper digit 0 followed by the default height 2340.
  EXPECT_EQ(testkit::readFile(sheetPath()),
            "[FILEINFO]\r\ntifffile=\r\nSize=02340\r\n"
            "[OBJCOUNT]\r\nDateselct=0\r\nFreeselct=0\r\nImagect=0\r\nLinect=0\r\nShapect=0\r\n");
  // The platform's readers meet the designer's names in any case.
  EXPECT_EQ(plat::profile::getText("fileinfo", "SIZE", "@@@@@@@", sheetPath()), "02340");
  EXPECT_EQ(plat::profile::getText("FILEINFO", "Tifffile", "@@@@@@", sheetPath()), "");
}

TEST_F(CoverSheetWrite, KeysOfEveryKind) {
  ASSERT_EQ(writeCoverSheet(sheetPath(), sampleSheet()), WriteStatus::Ok);
  const struct {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  } cases[] = {
      {"FILEINFO", "Size", "12780"},
      {"FILEINFO", "tifffile", "/opt/suite/common/logo.bmp"},
      // Field frames by field number, gaps and all.
      {"H_SEL", "TOP0", "100"},
      {"H_SEL", "TOP10", "140"},
      {"H_SEL", "TOP1", std::nullopt},
      {"S_SEL", "TOP8", "-3"},
      {"S_SEL", "LEFT8", "-12.25"},
      {"S_SEL", "HEIGHT8", "40.5"},
      {"S_SEL", "TOP1", std::nullopt},
      {"S_SEL", "FONTNAME0", "ＭＳ ゴシック"},
      {"S_SEL", "STYLE0", "1"},
      {"S_SEL", "FONTSIZE0", "10.5"},
      {"S_SEL", "FONTBOLD0", "-1"},
      {"S_SEL", "FONTITALIC0", "0"},
      // Date frames with their format's parts.
      {"DATESEL", "DATESTYLE0", "5"},
      {"DATESEL", "DATESTYLE2ST0", "年"},
      {"DATESEL", "DATESTYLE1FMT0", "yy"},
      {"DATESEL", "DATESTYLESTART0", "1989/1/8"},
      {"DATESEL", "DATESTYLESTART1", ""},
      // Free-text lines: frame index, then line index.
      {"FREESEL", "TEXT00", "line 0"},
      {"FREESEL", "TEXT112", "line 12"},
      {"FREESEL", "TEXT113", ""},
      {"FREESEL", "TEXT_C1", "14"},
      {"FREESEL", "FONTITALIC1", "-1"},
      {"COMMENT", "TOP0", "1500"},
      {"SUBJECT", "FONTUNDER0", "-1"},
      {"SUBJECT", "FONTST0", "-1"},
      // Only solid lines keep their width.
      {"LINE", "WIDTH0", "3"},
      {"LINE", "WIDTH1", "1"},
      {"LINE", "STYLE1", "2"},
      {"LINE", "EX0", "1600"},
      {"IMAGE", "BMFILE0", "/opt/suite/logo.bmp"},
      {"IMAGE", "HEIGHT0", "120.5"},
      {"SHAPE", "Lwidth0", "2"},
      {"SHAPE", "Lwidth1", "1"},
      {"SHAPE", "Style0", "4"},
      {"SHAPE", "Fstyle1", "0"},
      {"OBJCOUNT", "Dateselct", "2"},
      {"OBJCOUNT", "Freeselct", "2"},
      {"OBJCOUNT", "Imagect", "1"},
      {"OBJCOUNT", "Linect", "2"},
      {"OBJCOUNT", "Shapect", "2"},
  };
  for (const auto& c : cases) EXPECT_EQ(key(c.section, c.key), c.value) << c.section << " " << c.key;
}

TEST_F(CoverSheetWrite, TextFrameKeysInTheirOrder) {
  CoverSheet s;
  s.dates.push_back({sample::frameAt(1, 2), 30, {}});
  const std::string text = formatCoverSheet(s);
  const char* order[] = {"TOP0=",          "LEFT0=",          "WIDTH0=",          "HEIGHT0=",
                         "DATESTYLE0=30",  "DATESTYLE1ST0=\r\n", "DATESTYLE4ST0=",   "DATESTYLE1FMT0=",
                         "DATESTYLE3FMT0=", "DATESTYLESTART0=", "STYLE0=",          "FONTNAME0=",
                         "FONTSIZE0=",     "FONTITALIC0=",    "FONTBOLD0=",       "FONTUNDER0=",
                         "FONTST0="};
  size_t at = 0;
  for (const char* k : order) {
    // The leading newline ties the match to a line start; without it STYLE0= would be found inside
    // DATESTYLE0=. Searching from just past the last hit makes a key that comes too early count as
    // not found.
    size_t found = text.find(std::string("\n") + k, at);
    ASSERT_NE(found, std::string::npos) << k;
    at = found + 1;
  }
}

TEST_F(CoverSheetWrite, ValuesCannotBreakTheLineForm) {
  CoverSheet s;
  // Were the breaks kept, this would open an [OBJCOUNT] section ahead of the real one, and since
  // the first section of a name wins, Linect would read as 5. Each \r and \n becomes one blank,
  // hence two blanks per \r\n in the result.
  s.background = "x.bmp\r\n[OBJCOUNT]\r\nLinect=5";
  s.comment = sample::frameAt(1, 1, "Face\nSize=9");
  ASSERT_EQ(writeCoverSheet(sheetPath(), s), WriteStatus::Ok);
  EXPECT_EQ(key("FILEINFO", "tifffile"), "x.bmp  [OBJCOUNT]  Linect=5");
  EXPECT_EQ(key("OBJCOUNT", "Linect"), "0");
  EXPECT_EQ(key("COMMENT", "FONTNAME0"), "Face Size=9");
}

TEST_F(CoverSheetWrite, ValuesReadBackWithTheirBlanksAndQuotes) {
  CoverSheet s;
  FreeTextFrame f;
  // Outer blanks and outer quotes are what a profile reader may strip, yet these lines must come
  // back exactly. In the lone quote the first and last character are the same one.
  f.lines = {"  indented", "trailing  ", "\"quoted\"", "'single'", "plain \"inner\" quotes", "\""};
  s.freeTexts.push_back(f);
  ASSERT_EQ(writeCoverSheet(sheetPath(), s), WriteStatus::Ok);
  for (size_t i = 0; i < f.lines.size(); ++i)
    EXPECT_EQ(key("FREESEL", "TEXT0" + std::to_string(i)), f.lines[i]) << i;
  EXPECT_NE(testkit::readFile(sheetPath()).find("\r\nTEXT04=plain \"inner\" quotes\r\n"), std::string::npos);
}

TEST_F(CoverSheetWrite, SavingOverAnOldSheetLeavesNoOldKey) {
  ASSERT_EQ(writeCoverSheet(sheetPath(), sampleSheet()), WriteStatus::Ok);
  CoverSheet smaller;
  smaller.recipient[0] = sample::frameAt(5, 5);
  ASSERT_EQ(writeCoverSheet(sheetPath(), smaller), WriteStatus::Ok);
  EXPECT_EQ(key("S_SEL", "TOP0"), "5");
  // Field frames have no count in OBJCOUNT, so a TOP8 left from the first save would read back as
  // a real recipient frame.
  EXPECT_FALSE(key("S_SEL", "TOP8"));
  EXPECT_FALSE(key("H_SEL", "TOP0"));
  EXPECT_FALSE(key("LINE", "SX0"));
  EXPECT_EQ(key("OBJCOUNT", "Linect"), "0");
}

TEST_F(CoverSheetWrite, AnOldSheetThatCannotGoStaysAsItWas) {
  ASSERT_EQ(writeCoverSheet(sheetPath(), sampleSheet()), WriteStatus::Ok);
  const std::string before = testkit::readFile(sheetPath());
  {
    // Open elsewhere without sharing.
    plat::file::File holder;
    ASSERT_EQ(holder.open(sheetPath(), plat::file::kRead, plat::file::kShareNone, plat::file::Create::OpenExisting),
              plat::file::Status::Ok);
    // The save must be tried while holder is open; holder then goes out of scope before the file
    // is read back.
    EXPECT_EQ(writeCoverSheet(sheetPath(), CoverSheet{}), WriteStatus::CannotReplace);
  }
  EXPECT_EQ(testkit::readFile(sheetPath()), before);
  // A folder where the sheet should be.
  ASSERT_EQ(::mkdir(rootPath("folder.psf").c_str(), 0755), 0);
  EXPECT_EQ(writeCoverSheet(rootPath("folder.psf"), CoverSheet{}), WriteStatus::CannotReplace);
  // A folder that does not exist.
  EXPECT_EQ(writeCoverSheet(rootPath("missing/sheet.psf"), CoverSheet{}), WriteStatus::CannotWrite);
}

TEST_F(CoverSheetWrite, MoreFramesThanTheFormHoldsWriteNothing) {
  CoverSheet s;
  s.freeTexts.resize(kMaxFreeTextFrames + 1);  // frame 10 would meet frame 1's line keys
  EXPECT_EQ(writeCoverSheet(sheetPath(), s), WriteStatus::TooManyItems);
  // Clears the extra free text; otherwise it alone would cause the next refusal and the line limit
  // would go untested.
  s = {};
  s.lines.resize(kMaxFileItems + 1);
  EXPECT_EQ(writeCoverSheet(sheetPath(), s), WriteStatus::TooManyItems);
  EXPECT_FALSE(plat::path::exists(sheetPath()));
  s.freeTexts.resize(kMaxFreeTextFrames);
  // More lines, pictures and rectangles than the user adds by hand (a sheet
  // made elsewhere) are written whole, and read back whole.
  s.lines.assign(kMaxItems + 50, SheetLine{.sx = 7});
  // kMaxItems does not bind the writer; kMaxFileItems does, and the assign above has already
  // replaced the oversized line list.
  s.images.assign(kMaxItems + 1, ImageFrame{.top = 3, .bitmap = "C:\\logo.bmp"});
  s.shapes.assign(kMaxItems + 2, SheetShape{.width = 9});
  ASSERT_EQ(writeCoverSheet(sheetPath(), s), WriteStatus::Ok);
  const ReadResult back = readCoverSheet(sheetPath());
  EXPECT_EQ(back.sheet.lines, s.lines);
  EXPECT_EQ(back.sheet.images, s.images);
  EXPECT_EQ(back.sheet.shapes, s.shapes);
}

}  // namespace
}  // namespace coverlet
