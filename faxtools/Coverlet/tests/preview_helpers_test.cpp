// The preview rendering's small operations.
#include <gtest/gtest.h>

#include <coverlet/preview_helpers.h>
#include <testkit/fixture.h>
#include <testkit/suite_root.h>

namespace coverlet {
namespace {

namespace chr = std::chrono;

// Checks the small operations beneath the cover sheet preview one at a time: names for string
// numbers, date patterns, date formats kept in a database, quoted text files and the reduction of
// pictures to black and white. Tables of input and expected result drive most of the cases. The
// tests that need a database or files share a fixture, which creates and fills a new database
// before each test and lends its root folder for the other files. The dates come from ymd, which
// does not check that they exist in the calendar.
chr::year_month_day ymd(int y, unsigned m, unsigned d) { return {chr::year(y), chr::month(m), chr::day(d)}; }

TEST(CoverPreviewNames, ByStringNumber) {
  EXPECT_EQ(handoffString(102), "S_SEL");
  EXPECT_EQ(handoffString(101), "H_SEL");
  EXPECT_EQ(handoffString(125), "TEXT_C");
  EXPECT_EQ(handoffString(126), "COMMENT");
  EXPECT_EQ(handoffString(308), "DATESTYLESTART");
  // An unknown number gives an empty string, whether it is zero, negative, the largest int16_t or,
  // like 127, just past a known one.
  for (int16_t none : {int16_t(0), int16_t(127), int16_t(-300), int16_t(32767)}) EXPECT_EQ(handoffString(none), "");
}

TEST(CoverPreviewDates, Patterns) {
  const auto day = ymd(2026, 12, 15);  // a Tuesday
  // Quotes copy their content and a backslash copies one character. Sunday is day 1, so a Tuesday
  // gives 3 for w. Weeks start on Sunday and week 1 holds 1 January, a Thursday in 2026: for day
  // 349, (348 + 4) / 7 gives 50 full weeks, so ww is 51.
  const struct {
    const char* pattern;
    const char* text;
  } cases[] = {
      {"yyyy/mm/dd", "2026/12/15"}, {"yy", "26"},     {"m/d", "12/15"},         {"MMMM", "December"},
      {"mmm ddd", "Dec Tue"},       {"dddd", "Tuesday"}, {"w", "3"},            {"ww", "51"},
      {"q", "4"},                   {"y", "349"},     {"\"day\" d", "day 15"}, {"\\d-d", "d-15"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(formatDatePattern(day, c.pattern), c.text) << c.pattern;
  // Week 1 holds only the Friday and the Saturday, so Sunday the 3rd already opens week 2.
  EXPECT_EQ(formatDatePattern(ymd(2027, 1, 3), "mm/dd ww"), "01/03 2");  // 1 January 2027 is a Friday
}

class CoverPreviewDatabase : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    testkit::SuiteRootTest::SetUp();
    using plat::db::Column;
    auto t = [](const char* n) { return Column::text(n, 64); };
    plat::db::Schema schema{{plat::db::Table{
        "mstDate",
        {Column::integer("dateno"), Column::dateTime("sdate"), Column::dateTime("edate"), t("fmt1"), t("fmt2"),
         t("fmt3"), t("st1"), t("st2"), t("st3"), t("st4")},
        {}}}};
    path_ = rootPath("DeDid.mdb");
    ASSERT_EQ(plat::db::Database::create(path_, schema), plat::db::Result::Ok);
    ASSERT_EQ(plat::db::Database::open(path_, db_), plat::db::Result::Ok);
    // The texts st1 to st4 stand before, between and after the patterns fmt1 to fmt3: row 23 joins
    // December, a blank, 15, a comma with a blank, and 2026. Row 5 also has blanks around its yy,
    // which must not reach the result.
    ASSERT_EQ(db_.execute("INSERT INTO mstDate VALUES "
                          "(5, '1989-01-08 00:00:00', '2019-04-30 00:00:00', ' yy ', 'm', 'd', 'H', NULL, '.', ''),"
                          "(23, '1900-01-01 00:00:00', '2099-12-31 00:00:00', 'mmmm', 'd', 'yyyy', '', ' ', ', ', ''),"
                          "(21, '1900-01-01 00:00:00', '2099-12-31 00:00:00', 'yyyy', 'mm', 'dd', '', '/', '/', ''),"
                          "(30, '2000-01-01 00:00:00', '2099-12-31 00:00:00', '\"1\"', '\"2\"', '\"3\"', 'A', NULL, "
                          "'', ''),"
                          "(7, NULL, '2099-12-31 00:00:00', 'yy', 'm', 'd', '', '', '', ''),"
                          "(31, '2000-01-01 00:00:00', '2099-12-31 00:00:00', 'yyyy', 'mm', NULL, '', '/', '/', '')"),
              plat::db::Result::Ok);
  }
  std::string path_;
  plat::db::Database db_;
};

TEST_F(CoverPreviewDatabase, DateTexts) {
  // Format 5 counts 1989 as year 1, so 1999 is 11 and H, 11, 3, the point and 5 join to H113.5.
  // Nothing parts year and month there, because st2 is Null. Failure is the word False, not an
  // empty string.
  const struct {
    chr::year_month_day date;
    int16_t dateNo;
    const char* text;
  } cases[] = {
      {ymd(1989, 1, 8), 5, "H11.8"},      // the period's first day, era year 1 as one digit
      {ymd(1989, 1, 7), 5, "False"},      // the day before
      {ymd(2019, 4, 30), 5, "H314.30"},   // the last day
      {ymd(2019, 5, 1), 5, "False"},
      {ymd(1997, 6, 2), 5, "H96.2"},      // era year 9
      {ymd(1998, 6, 2), 5, "H106.2"},     // era year 10 kept whole
      {ymd(1999, 3, 5), 5, "H113.5"},     // k = 10
      {ymd(2026, 12, 15), 21, "2026/12/15"},  // not an era format: the date itself
      {ymd(2026, 12, 15), 23, "December 15, 2026"},  // the separators keep their blanks
      {ymd(2026, 12, 15), 30, "A123"},    // a Null fixed text counts as empty
      {ymd(2026, 12, 15), 8, "False"},    // no such format
      {ymd(2026, 12, 15), 7, "False"},    // a period without its start
      {ymd(2026, 12, 15), 31, "False"},   // a Null pattern
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatCoverDate(db_, c.date, c.dateNo), c.text) << c.dateNo << " " << static_cast<int>(c.date.year());
  // The overload that takes a path opens the database itself, here while db_ still has the same
  // file open. A database that does not exist gives False like a missing format.
  EXPECT_EQ(formatCoverDate(path_, ymd(2026, 12, 15), 21), "2026/12/15");
  EXPECT_EQ(formatCoverDate(rootPath("absent.mdb"), ymd(2026, 12, 15), 21), "False");
}

TEST_F(CoverPreviewDatabase, QuotedTextFiles) {
  // A pair of quotes with nothing between them is a valid empty text, while a file of no or one
  // character gives nullopt. A bare line feed inside the text comes back as carriage return and
  // line feed.
  const struct {
    const char* content;
    std::optional<std::string> text;
  } cases[] = {
      {"\"word\"\r\n", "word"},
      {"\"first line\r\nsecond line\"\r\n", "first line\r\nsecond line"},
      {"\"unix\nbreaks\"\n", "unix\r\nbreaks"},
      {"\"no break at the end\"", "no break at the end"},
      {"\"\"\r\n", ""},
      {"", std::nullopt},
      {"x", std::nullopt},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(testkit::writeFile(rootPath("cmtfile.txt"), c.content));
    EXPECT_EQ(readQuotedTextFile(rootPath("cmtfile.txt")), c.text) << c.content;
  }
  // An absent file reads as an empty text, unlike an empty file, which gives nullopt.
  EXPECT_EQ(readQuotedTextFile(rootPath("absent.txt")), "");
}

TEST_F(CoverPreviewDatabase, PicturesBecomeBlackAndWhite) {
  // One row of white, light grey, near white, red and black; one of white.
  const uint8_t colours[2][5][3] = {{{255, 255, 255}, {0xEE, 0xEE, 0xEE}, {254, 255, 255}, {255, 0, 0}, {0, 0, 0}},
                                    {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}}};
  plat::imagekit::Bitmap in;
  ASSERT_TRUE(in.create(5, 2, 24));
  for (uint32_t k = 0; k < 2; ++k)
    for (uint32_t x = 0; x < 5; ++x)
      for (int c = 0; c < 3; ++c) in.line(k)[3 * x + c] = colours[k][x][2 - c];  // stored blue, green, red
  ASSERT_EQ(plat::imagekit::save(rootPath("logo.bmp"), in, {}), plat::imagekit::Status::Ok);

  plat::imagekit::Bitmap out;
  ASSERT_EQ(loadMonochromePicture(rootPath("logo.bmp"), out), plat::imagekit::Status::Ok);
  ASSERT_EQ(out.width(), 5u);
  ASSERT_EQ(out.height(), 2u);
  // Only pure white stays white: 254, 255, 255 already turns black. The result still has three
  // bytes a pixel, all three equal, so one expected value serves for each pixel.
  const uint8_t expected[2][5] = {{255, 0, 0, 0, 0}, {255, 255, 255, 255, 255}};
  for (uint32_t k = 0; k < 2; ++k)
    for (uint32_t x = 0; x < 5; ++x)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(out.line(k)[3 * x + c], expected[k][x]) << k << "," << x;

  // A missing picture has its own status, so callers can tell it from a file that exists but
  // cannot be decoded.
  EXPECT_EQ(loadMonochromePicture(rootPath("absent.bmp"), out), plat::imagekit::Status::NotFound);
  ASSERT_TRUE(testkit::writeFile(rootPath("junk.bmp"), "not a picture"));
  EXPECT_NE(loadMonochromePicture(rootPath("junk.bmp"), out), plat::imagekit::Status::Ok);
}

}  // namespace
}  // namespace coverlet
