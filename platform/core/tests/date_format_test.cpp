// Win32 date and time pictures in the C locale and in German, whose
// names glibc's locale data gives (compiled into a folder of the test's
// own when the system has not installed it).
#include <gtest/gtest.h>
#include <plat/date_format.h>
#include <testkit/suite_root.h>

#include <cstdlib>
#include <string>

namespace {

using plat::datetime::LocalTime;

struct Row {
  bool date;
  const char* picture;
  const char* c;
  const char* german;
};

// Tuesday 3 May 2005, 22:07:09; and 1 January 2001 at 00:05:00.
const LocalTime kMay{2005, 5, 3, 22, 7, 9};
const LocalTime kNewYear{2001, 1, 1, 0, 5, 0};

const Row kRows[] = {
    {true, "dddd','MM','dd','yyyyy", "Tuesday,05,03,2005", "Dienstag,05,03,2005"},
    {true, "MMM d','yyyy", "May 3,2005", "Mai 3,2005"},
    {true, "ddd d MMMM yy", "Tue 3 May 05", "Di 3 Mai 05"},
    {true, "'d''M' d/M/y", "d'M 3/5/5", "d'M 3/5/5"},
    {true, "yyyy-MM-dd'T'", "2005-05-03T", "2005-05-03T"},
    {false, "hh':'mm':'ss tt", "10:07:09 PM", "10:07:09 "},
    {false, "H:m:s t", "22:7:9 P", "22:7:9 "},
    {false, "HH 'h' mm", "22 h 07", "22 h 07"},
};

// A German locale: the system's, or one compiled from its locale sources.
std::string germanLocale(testkit::TempFolder& folder) {
  if (std::system("locale -a 2>/dev/null | grep -qi '^de_DE.utf8$'") == 0) return "de_DE.UTF-8";
  const std::string cmd = "localedef -i de_DE -f UTF-8 '" + folder.path() + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return {};
  ::setenv("LOCPATH", folder.path().c_str(), 1);
  return "de_DE.UTF-8";
}

TEST(DateFormat, PicturesInTwoLocales) {
  for (const Row& r : kRows) {
    const auto f = r.date ? plat::datetime::formatDate : plat::datetime::formatTime;
    EXPECT_EQ(f(r.picture, kMay, "C"), r.c) << r.picture;
  }
  EXPECT_EQ(plat::datetime::formatTime("hh':'mm tt", kNewYear, "C"), "12:05 AM");
  EXPECT_EQ(plat::datetime::formatDate("dddd", kNewYear, "C"), "Monday");
  EXPECT_EQ(plat::datetime::formatDate("dddd", kMay, "xx_NOWHERE"), "Tuesday");  // the C names
  testkit::TempFolder folder;
  const std::string german = germanLocale(folder);
  if (german.empty()) GTEST_SKIP() << "no German locale data";
  for (const Row& r : kRows) {
    const auto f = r.date ? plat::datetime::formatDate : plat::datetime::formatTime;
    EXPECT_EQ(f(r.picture, kMay, german), r.german) << r.picture;
  }
  ::unsetenv("LOCPATH");
}

TEST(DateFormat, DayOfWeek) {
  EXPECT_EQ(plat::datetime::dayOfWeek(2005, 5, 3), 2);
  EXPECT_EQ(plat::datetime::dayOfWeek(2000, 2, 29), 2);
  EXPECT_EQ(plat::datetime::dayOfWeek(1970, 1, 1), 4);
  EXPECT_EQ(plat::datetime::dayOfWeek(2024, 12, 31), 2);
}

}  // namespace
