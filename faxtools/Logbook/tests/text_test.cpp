// The rules that turn journal fields into text, and the readers of
// numbers in texts.
#include "support.h"

#include <logbook/journal_text.h>
#include <logbook/window_layout.h>

#include <gtest/gtest.h>

namespace logbook {
namespace {

TEST(LogbookText, PinCodesAreMaskedBetweenTheirMarkers) {
  const std::pair<const char*, const char*> cases[] = {
      {"P1234N0311112222", "****0311112222"},  // the PIN before the number
      {"0311112222P99N", "0311112222**"},      // after it
      {"03P12", "03**"},                       // no closing "N": the rest is masked
      {"pan03n", "pan03n"},                    // lower case is ordinary text
      {"NP1N2", "*2"},
      {"P\xc3\xa9N1", "*1"},  // one mark for a character of two bytes
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(maskPinCode(in), out) << in;
}

TEST(LogbookText, EntryTimesFollowTheCountryAndThePattern) {
  EXPECT_EQ(entryTimeForLocale("02/03/15 12:34:56", 1), "03/15/02 12:34:56");
  EXPECT_EQ(entryTimeForLocale("02/03/15 12:34:56", 81), "02/03/15 12:34:56");
  struct Case {
    const char* stored;
    int country;
    const char* pattern;
    const char* shown;
  };
  const Case cases[] = {
      // Both orders read 15 March 2002, 12:34:56.
      {"02/03/15 12:34:56", 1, "yyyy-MM-dd HH:mm:ss", "2002-03-15 12:34:56"},
      {"02/03/15 12:34:56", 81, "yyyy-MM-dd HH:mm:ss", "2002-03-15 12:34:56"},
      {"29/12/31 23:59:59", 81, "yyyy", "2029"},
      {"26/12/16 07:05:09", 81, "yy/M/d H:m:s", "26/12/16 7:5:9"},
      // 16 December 2026 is a Wednesday (4) in week 51 (weeks from Sunday,
      // week 1 holding 1 January, a Thursday).
      {"26/12/16 07:05:09", 81, "w ww 'at' HH", "4 51 at 07"},
      {"26/01/03 00:00:00", 81, "ww", "1"},
      {"26/01/04 00:00:00", 81, "ww", "2"},
      // No date: the text as stored.
      {"26/02/30 00:00:00", 81, "yyyy", "26/02/30 00:00:00"},
      {"garbage", 1, "yyyy", "garbage"},
      {"", 81, "yyyy", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(entryTimeText(c.stored, c.country, c.pattern), c.shown) << c.stored << " " << c.pattern;
}

// A two-digit year takes the century that puts it at most 20 years ahead
// of the clock's year: a year of history keeps its order and its dates
// across a turn of the decade, and the journal's first years stay theirs.
TEST(LogbookText, TwoDigitYearsTakeTheirCenturyFromTheClocksYear) {
  struct Case {
    const char* stored;
    int thisYear;
    int year;
  };
  const Case cases[] = {
      {"29/12/31", 2030, 2029}, {"30/01/01", 2030, 2030},  // a year of history across 2030
      {"46/01/01", 2026, 2046}, {"47/01/01", 2026, 1947},  // 20 years ahead at most
      {"99/12/31", 2026, 1999}, {"00/01/01", 2026, 2000}, {"00/01/01", 2070, 2000},
      {"95/01/01", 2070, 1995}, {"05/06/07", 2099, 2105}, {"20/06/07", 2099, 2020},  // past a century's turn
  };
  for (const Case& c : cases) {
    const std::optional<DateTime> t = parseDateTime(c.stored, true, c.thisYear);
    ASSERT_TRUE(t) << c.stored;
    EXPECT_EQ(t->year, c.year) << c.stored << " in " << c.thisYear;
  }
  // A four-digit year stands as it is.
  EXPECT_EQ(parseDateTime("1930/01/01", true, 2030)->year, 1930);
  // Month first: the year last.
  EXPECT_EQ(parseDateTime("01/02/30 10:00:00", false, 2030)->year, 2030);
}

TEST(LogbookText, StoredPlacementsThatAreNoNumbersFallBackToTheirDefaults) {
  EXPECT_EQ(placementNumber(std::string("1234.6"), 0), 1235);
  EXPECT_EQ(placementNumber(std::string("wide"), 99), 99);
  EXPECT_EQ(placementNumber(std::nullopt, 99), 99);
  EXPECT_EQ(placementNumber(std::string("1e300"), 99), 99);
}

}  // namespace
}  // namespace logbook
