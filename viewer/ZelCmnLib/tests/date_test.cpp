// Date texts formatted by a style and read back, as tables.
#include <gtest/gtest.h>
#include <zelcmn/date.h>

#include <cstring>
#include <ctime>
#include <string>

TEST(DateText, StylesFormatTheDate) {
  const ZelDate november{2001, 11, 5, 13, 4, 9};
  struct Case {
    const char* style;
    ZelDate date;
    int32_t size;
    int32_t result;
    const char* text;
  } cases[] = {
      {"MM/DD/YYYY", november, 32, ZEL_DATE_OK, "11/05/2001"},
      {"DD.MM.YY (100%)", november, 32, ZEL_DATE_OK, "05.11.01 (100%)"},
      {"no tokens, 5% off", november, 32, ZEL_DATE_OK, "no tokens, 5% off"},
      {"yyyy/mm/dd", november, 32, ZEL_DATE_OK, "yyyy/mm/dd"},  // only upper-case tokens
      {"YYYYY", november, 32, ZEL_DATE_OK, "%y"},  // "%YY" after the first pass, "%%y" after the second
      {"MM/DD/YYYY", november, 11, ZEL_DATE_OK, "11/05/2001"},
      {"MM/DD/YYYY", november, 5, ZEL_DATE_CUT, "11/0"},
      {"DD 日付", november, 5, ZEL_DATE_CUT, "05 "},  // never cut inside a character
      {"YYYY-MM-DD", {2000, 2, 29, 0, 0, 0}, 32, ZEL_DATE_OK, "2000-02-29"},
      {"YYYY-MM-DD", {2001, 2, 29, 0, 0, 0}, 32, ZEL_DATE_INVALID, ""},
      {"YYYY-MM-DD", {2001, 13, 1, 0, 0, 0}, 32, ZEL_DATE_INVALID, ""},
      {"YYYY-MM-DD", {2001, 1, 1, 24, 0, 0}, 32, ZEL_DATE_INVALID, ""},
      {"YYYY-MM-DD", {99, 1, 1, 0, 0, 0}, 32, ZEL_DATE_INVALID, ""},
      {"YY", {2105, 1, 1, 0, 0, 0}, 32, ZEL_DATE_OK, "05"},
  };
  for (const Case& c : cases) {
    char out[32];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(ZelDateGetText(out, c.size, c.style, &c.date), c.result) << c.style << " " << c.size;
    EXPECT_STREQ(out, c.text) << c.style << " " << c.size;
  }
  char out[4] = "abc";
  EXPECT_EQ(ZelDateGetText(out, 0, "MM", &november), ZEL_DATE_NO_ROOM);
  EXPECT_STREQ(out, "abc");

  // Now is today.
  char now[16];
  ASSERT_EQ(ZelDateGetTextNow(now, sizeof now, "YYYY"), ZEL_DATE_OK);
  std::time_t t = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&t, &local);
  EXPECT_EQ(std::stoi(now), local.tm_year + 1900);
}

TEST(DateText, TextsAreReadBackByTheirStyle) {
  struct Case {
    const char* text;
    const char* style;
    int32_t year, month, day;
  } cases[] = {
      {"11/05/01", "MM/DD/YY", 2001, 11, 5},
      {"2001/11/5", "YYYY/MM/DD", 2001, 11, 5},
      {"2001/11/5", "yyyy/mm/dd", 2001, 11, 5},  // reading takes either case
      {"3/4", "MM/DD/YYYY", 2000, 3, 0},        // only fields with a number are used
      {"3/4", "MM/DD", 2000, 3, 4},
      {"01/02/03", "DD/MM/YY", 2003, 2, 1},
      {"20011105", "MM/DD/YYYY", 2000, 0, 0},  // no '/' and a style with two: only the year
      {"1998/x7y/3z", "YYYY/MM/DD", 1998, 7, 3},
      {"123456/11/5", "YY/MM/DD", 2056, 11, 5},  // two digits kept
      {"99999999999999999999/1/1", "YYYY/MM/DD", 9999, 1, 1},
      // The twelfth number has no slot: ignored.
      {"2001/11/05/0/0/0/0/0/0/0/0/12", "YYYY/MM/DD/-/-/-/-/-/-/-/-/MM", 2001, 11, 5},
  };
  for (const Case& c : cases) {
    ZelDate d{-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(ZelDateGetDateByText(&d, c.text, c.style), 0);
    EXPECT_EQ(d.year, c.year) << c.text << " " << c.style;
    EXPECT_EQ(d.month, c.month) << c.text << " " << c.style;
    EXPECT_EQ(d.day, c.day) << c.text << " " << c.style;
    EXPECT_EQ(d.hour + d.minute + d.second, 0);
  }
}
