// Date-format parts and the own entry from a fax database.
#include <gtest/gtest.h>

#include <coverlet/fax_database.h>
#include <testkit/fixture.h>

namespace coverlet {
namespace {

using plat::db::Column;

// Gives each test its own database with a date-format table and a phone book. The phone book
// starts empty, and a test that needs entries adds them itself.
class CoverFaxDatabase : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    testkit::SuiteRootTest::SetUp();
    // The text columns share one width, 64.
    auto t = [](const char* n) { return Column::text(n, 64); };
    plat::db::Schema schema{{
        plat::db::Table{"mstDate",
                        {Column::integer("dateno"), Column::dateTime("sdate"), Column::dateTime("edate"), t("fmt1"),
                         t("fmt2"), t("fmt3"), t("st1"), t("st2"), t("st3"), t("st4")},
                        {}},
        plat::db::Table{"datPhonebook",
                        {Column::integer("foldaid"), Column::integer("tourokuid"), t("companyname"), t("syozoku"),
                         t("name"), t("kananame"), t("keisyou"), t("yakusyoku"), t("address"), t("gaisentel"),
                         t("naisentel"), t("gaisenfax"), t("naisenfax"), Column::integer("faxcheck"),
                         t("mailaddress"), Column::integer("countryno")},
                        {}},
    }};
    path_ = rootPath("DeDid.mdb");
    ASSERT_EQ(plat::db::Database::create(path_, schema), plat::db::Result::Ok);
    ASSERT_EQ(plat::db::Database::open(path_, db_), plat::db::Result::Ok);
    // Row 5 has its patterns complete but mixes a NULL and an empty separator; row 7 lacks its
    // second pattern.
    ASSERT_EQ(db_.execute("INSERT INTO mstDate VALUES (5, '1989-01-08 00:00:00', '2019-04-30 00:00:00', "
                          "'yy', 'm', 'd', 'H', NULL, '-', ''), "
                          "(7, '1989-01-08 00:00:00', '2019-04-30 00:00:00', 'yy', NULL, 'd', '', '', '', '')"),
              plat::db::Result::Ok);
  }
  std::string path_;
  plat::db::Database db_;
};

TEST_F(CoverFaxDatabase, DateFormatParts) {
  DateParts p = dateFormatParts(db_, 5);
  // The NULL in st2 and the empty text in st4 both come out as empty strings.
  EXPECT_EQ(p.separators, (std::array<std::string, 4>{"H", "", "-", ""}));
  EXPECT_EQ(p.patterns, (std::array<std::string, 3>{"yy", "m", "d"}));
  // The start is sdate without its time and without leading zeros in month and day.
  EXPECT_EQ(p.start, "1989/1/8");
  EXPECT_EQ(dateFormatParts(path_, 5), p);
  // No row, a row without a pattern, no database: eight empty parts.
  EXPECT_EQ(dateFormatParts(db_, 6), DateParts{});
  // Row 7 does have a start date and two patterns, yet one NULL pattern empties the other parts as
  // well.
  EXPECT_EQ(dateFormatParts(db_, 7), DateParts{});
  EXPECT_EQ(dateFormatParts(rootPath("absent.mdb"), 5), DateParts{});

  CoverSheet sheet;
  sheet.dates.resize(2);
  sheet.dates[0].dateNo = 5;
  sheet.dates[1].dateNo = 99;
  // No row has number 99, so the refresh must clear this old value instead of leaving it.
  sheet.dates[1].parts.start = "stale";
  refreshDateParts(sheet, db_);
  EXPECT_EQ(sheet.dates[0].parts, p);
  EXPECT_EQ(sheet.dates[1].parts, DateParts{});
}

TEST_F(CoverFaxDatabase, OwnEntryFillsTheSenderRecord) {
  // An empty phone book gives no entry, and the test goes on to add two.
  EXPECT_FALSE(ownEntry(db_));
  // Both rows share foldaid 101 and differ in tourokuid; the one with 0 is expected back.
  ASSERT_EQ(db_.execute("INSERT INTO datPhonebook (foldaid, tourokuid, name, gaisenfax, countryno) VALUES "
                        "(101, 0, 'Own', '03-1', 81), (101, 1, 'Other', '03-2', 1)"),
            plat::db::Result::Ok);
  std::optional<PhonebookParticulars> own = ownEntry(db_);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->name, "Own");
  EXPECT_FALSE(own->companyname);  // Null
  CoverFieldRecord r = senderRecord(&*own);
  EXPECT_EQ(fieldText(r, kFieldOutsideFax), "03-1");
  EXPECT_EQ(fieldText(r, kFieldCountry), "81");
  // The NULL company leaves zero bytes in the record, not blanks.
  EXPECT_EQ(fieldBytes(r, kFieldCompany), std::string(64, '\0'));
}

}  // namespace
}  // namespace coverlet
