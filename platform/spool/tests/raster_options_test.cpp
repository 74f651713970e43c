// Other programs' job options as the settings the raster filter prints with.
#include <gtest/gtest.h>
#include <plat/spool_raster.h>

namespace {

namespace spool = plat::spool;

TEST(RasterOptions, CupsOptionsOverThePrintersSettings) {
  spool::DevSettings base;
  base.paperId = spool::kPaperA4;
  base.copies = 1;
  const auto r = spool::rasterSettingsFromOptions(
      spool::parseCupsOptions("PageSize=Letter orientation-requested=4 copies=3 collate=true sides=two-sided-short-edge"),
      base);
  EXPECT_EQ(r.settings.paperId, spool::kPaperLetter);
  EXPECT_EQ(r.settings.orientation, spool::kLandscape);
  EXPECT_EQ(r.settings.copies, 3);
  EXPECT_EQ(r.settings.collate, 1);
  EXPECT_EQ(r.duplex, 3);

  struct Case {
    const char* options;
    uint16_t paper;
    int16_t copies, duplex;
  } cases[] = {
      {"media=iso_a5_148x210mm", spool::kPaperA5, 1, 1},
      {"PageSize=Tabloid", spool::kPaperA4, 1, 1},  // unknown: the printer's
      {"Duplex=DuplexNoTumble", spool::kPaperA4, 1, 2},
      {"copies=0", spool::kPaperA4, 1, 1},
      {"copies=100000", spool::kPaperA4, 1, 1},
      {"sides=two-sided-long-edge", spool::kPaperA4, 1, 2},
  };
  for (const auto& c : cases) {
    const auto got = spool::rasterSettingsFromOptions(spool::parseCupsOptions(c.options), base);
    EXPECT_EQ(got.settings.paperId, c.paper) << c.options;
    EXPECT_EQ(got.settings.copies, c.copies) << c.options;
    EXPECT_EQ(got.duplex, c.duplex) << c.options;
  }
}

}  // namespace
