// The shipped fax database, checked with sqlite3, and the numbering rules.
#include "support.h"

#include <faxtools/dial_string.h>
#include <faxtools/fax_database.h>

#include <plat/path.h>
#include <testkit/fixture.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

namespace dispatcher {
namespace {

namespace db = plat::db;

// Runs the sqlite3 command-line tool, so the file is read without the database classes used
// further down. The tool ends each row with a newline, which is why the expected strings end in
// one. A failed run is reported through EXPECT, and the caller still gets whatever was printed.
std::string sqlite(const std::string& file, const std::string& sql) {
  const testkit::ToolRun run = testkit::runTool({"sqlite3", "-readonly", file, sql});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return run.out;
}

TEST(ShippedFaxDatabase, HoldsTheTablesInColumnOrderAndTheFixedRows) {
  const std::string file = plat::path::join(testing::buildProgramFolder(), "DeDid.mdb");
  ASSERT_TRUE(plat::path::exists(file));
  struct Table {
    const char* name;
    const char* columns;
  } tables[] = {
      {"datFolda", "foldaid,foldaname,countrycode"},
      {"datPhonebook",
       "foldaid,tourokuid,companyname,syozoku,name,kananame,keisyou,yakusyoku,address,gaisentel,naisentel,"
       "gaisenfax,naisenfax,faxcheck,mailaddress,countryno"},
      {"datGroup", "tourokuid,foldaid"},
      {"datGroupTmp", "tourokuid,foldaid"},
      {"datCoverlet", "coverletno,psfname,foldaid,syurui"},
      {"datHyouji",
       "coverletno,hassinck,nameflg,comflg,addflg,syozokuflg,yakuflg,ntelflg,gtelflg,nfaxflg,gfaxflg,mailaddflg,"
       "countryflg,keisyouflg"},
      {"mstDate", "dateno,countrycode,sdate,edate,fmt1,fmt2,fmt3,st1,st2,st3,st4"},
      {"mstKeisyou", "keisyou"},
  };
  // The column names come back joined by commas in table order, so a moved column fails as well as
  // a missing one. Order matters because some inserts, such as those into datCoverlet below, give
  // values without naming columns.
  for (const Table& t : tables)
    EXPECT_EQ(sqlite(file, std::string("SELECT group_concat(name) FROM pragma_table_info('") + t.name + "')"),
              std::string(t.columns) + "\n");
  // Folder ids repeat between country codes: 0, 101 and 201 are in both lists. A folder is
  // therefore identified by foldaid together with countrycode.
  EXPECT_EQ(sqlite(file, "SELECT group_concat(foldaid) FROM datFolda WHERE countrycode = 1"),
            "0,101,102,103,104,105,106,107,108,109,110,201\n");
  EXPECT_EQ(sqlite(file, "SELECT group_concat(foldaid) FROM datFolda WHERE countrycode = 81"),
            "0,101,102,103,104,105,106,107,108,109,110,111,112,201\n");
  // The output is the whole table, so the book must hold one row and no other: entry 0, the sender
  // row.
  EXPECT_EQ(sqlite(file, "SELECT tourokuid, foldaid, countryno FROM datPhonebook"), "0|0|-1\n");
  EXPECT_EQ(sqlite(file, "SELECT count(*) > 0 FROM mstKeisyou"), "1\n");
  EXPECT_EQ(sqlite(file, "SELECT count(*) FROM mstDate WHERE dateno <= 20 AND countrycode = 81"), "2\n");
  EXPECT_EQ(sqlite(file, "SELECT count(*) FROM datCoverlet"), "0\n");
  EXPECT_EQ(sqlite(file, "PRAGMA integrity_check"), "ok\n");
}

TEST(FaxDatabaseNumbers, TheLowestFreeNumberOfARange) {
  struct Case {
    // The numbers may include ones outside the range and may repeat.
    std::vector<int32_t> used;
    NumberRange range;
    std::optional<int32_t> next;
  } cases[] = {
      {{}, rangeOf(Numbering::CoverSheet), 0},
      {{0, 1, 3}, rangeOf(Numbering::CoverSheet), 2},
      {{0, 1, 2}, rangeOf(Numbering::CoverSheet), 3},  // no gap: after the highest
      {{0}, rangeOf(Numbering::Entry), 1},             // the sender row is not counted
      {{0, 1, 2, 5}, rangeOf(Numbering::Entry), 3},
      {{101, 102, 201}, rangeOf(Numbering::Group), 202},
      {{202, 203, 205}, rangeOf(Numbering::Group), 204},
      {{0, 1, 2}, rangeOf(Numbering::SheetFolder), 3},
      {{2, 3}, rangeOf(Numbering::SheetFolder), 1},
      {{1, 1, 2}, rangeOf(Numbering::SheetFolder), 3},  // a repeated number
  };
  // Group numbering starts at 202: 202, 203 and 205 in use give 204, not 201, and 101, 102 and 201
  // lie below the range, so 202 is still free.
  for (const Case& c : cases) EXPECT_EQ(lowestFreeNumber(c.used, c.range), c.next);
  std::vector<int32_t> full;
  // Sheet folders may use 1 to 99. With all of them taken there is no result, so a caller has to
  // deal with an empty optional.
  for (int32_t i = 1; i <= 99; ++i) full.push_back(i);
  EXPECT_EQ(lowestFreeNumber(full, rangeOf(Numbering::SheetFolder)), std::nullopt);
}

// Gives each test a newly written database and an open connection to it, so rows added by one test
// don't shift the numbers expected in another. A failed ASSERT in SetUp keeps the test body from
// running.
class FaxDatabaseTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    path = rootPath("DeDid.mdb");
    std::string why;
    ASSERT_TRUE(writeFaxDatabaseTemplate(path, why)) << why;
    ASSERT_EQ(db::Database::open(path, d), db::Result::Ok);
  }
  std::string path;
  db::Database d;
};

TEST_F(FaxDatabaseTest, NumbersComeFromTheTablesOfTheCountry) {
  EXPECT_EQ(nextNumber(d, Numbering::Entry, 1), 1);  // the sender row 0 exists
  EXPECT_EQ(nextNumber(d, Numbering::CoverSheet, 1), 0);
  EXPECT_EQ(nextNumber(d, Numbering::Group, 81), 202);
  // Leaves a gap at 2, which the next cover sheet must fill before 4 is used.
  for (int no : {0, 1, 3})
    ASSERT_EQ(d.execute("INSERT INTO datCoverlet VALUES (?, ?, 1, '')", {no, "S" + std::to_string(no) + ".psf"}),
              db::Result::Ok);
  EXPECT_EQ(nextNumber(d, Numbering::CoverSheet, 1), 2);
  // Folders of one country code leave the other's numbering alone.
  ASSERT_EQ(d.execute("INSERT INTO datFolda VALUES (1, 'Letters', 1)"), db::Result::Ok);
  ASSERT_EQ(d.execute("INSERT INTO datFolda VALUES (202, 'Team', 1)"), db::Result::Ok);
  EXPECT_EQ(nextNumber(d, Numbering::SheetFolder, 1), 2);
  EXPECT_EQ(nextNumber(d, Numbering::SheetFolder, 81), 1);
  EXPECT_EQ(nextNumber(d, Numbering::Group, 1), 203);
  EXPECT_EQ(nextNumber(d, Numbering::Group, 81), 202);
  db::Value none;
  // The same name exists under country code 1, so a count of 0 shows that the row stayed with its
  // own country.
  ASSERT_EQ(d.scalar("SELECT count(*) FROM datFolda WHERE countrycode = ? AND foldaname = 'Letters'", {81}, none),
            db::Result::Ok);
  EXPECT_EQ(none.asInteger(), 0);
}

// The book an import keeps: compared in the importer's form (here the fax
// sender's dial characters), numbered past its own entries, and read again
// when another connection wrote, but not for its own commits.
TEST_F(FaxDatabaseTest, AnImportedBookFollowsTheFileBetweenLines) {
  // Entry 3 has no fax number to compare, but it still occupies its number. With 1 and 3 taken,
  // the next entries are 2 and then 4.
  ASSERT_EQ(d.execute("INSERT INTO datPhonebook (foldaid, tourokuid, name, gaisenfax) VALUES "
                      "(102, 1, 'A', '(03) 1111'), (102, 3, 'C', NULL)"),
            db::Result::Ok);
  // The filter makes the stored '(03) 1111' equal to the imported 031111.
  ImportedBook book(d, [](std::string_view n) { return filterDialString(n); });
  // Imports one line as the importer would: refresh, duplicate check, numbering and insert share
  // one transaction. A duplicate returns early without a commit and leaves id unchanged.
  auto line = [&](const std::string& number, int32_t& id) {
    db::Transaction t(d);
    EXPECT_TRUE(t.ok() && book.refresh());
    if (book.holds(number)) return false;
    id = book.nextEntryNumber().value_or(-1);
    EXPECT_EQ(insertImportedEntry(d, 1, id, "X", number), db::Result::Ok);
    EXPECT_EQ(t.commit(), db::Result::Ok);
    // Tells the book about the new row, so the next line can see it without another read of the
    // table.
    book.added(id, number);
    return true;
  };
  int32_t id = 0;
  EXPECT_FALSE(line("031111", id));
  EXPECT_TRUE(line("06-1", id));
  EXPECT_EQ(id, 2);
  EXPECT_TRUE(line("06-2", id));
  EXPECT_EQ(id, 4);
  EXPECT_FALSE(line("06 - 2", id));  // a line before counts
  // One read served all four lines, although two of them committed rows.
  EXPECT_EQ(book.reads(), 1u);
  db::Database other;
  ASSERT_EQ(db::Database::open(path, other), db::Result::Ok);
  ASSERT_EQ(other.execute("INSERT INTO datPhonebook (foldaid, tourokuid, name, gaisenfax) VALUES (102, 5, 'E', '07')"),
            db::Result::Ok);
  // Entry 5 came from the other connection. Refusing its number shows that refresh noticed the
  // write, and the next free number is then 6.
  EXPECT_FALSE(line("0 7", id));
  EXPECT_TRUE(line("08", id));
  EXPECT_EQ(id, 6);
  EXPECT_EQ(book.reads(), 2u);
}

TEST_F(FaxDatabaseTest, SheetNamesAreRegisteredOnceWhateverTheirCase) {
  ASSERT_EQ(d.execute("INSERT INTO datCoverlet VALUES (0, ?, 1, '')", {"Offer.psf"}), db::Result::Ok);
  EXPECT_TRUE(coverSheetRegistered(d, "OFFER.PSF"));
  EXPECT_TRUE(coverSheetRegistered(d, "offer.psf"));
  // The whole name is compared, not just its beginning.
  EXPECT_FALSE(coverSheetRegistered(d, "Offer2.psf"));
  // Names from outside stay values, never SQL.
  EXPECT_FALSE(coverSheetRegistered(d, "x' OR '1'='1"));
}

TEST_F(FaxDatabaseTest, RecordsetsAndStatementsOnTheFile) {
  d.close();
  // The values are bound to the placeholders, so the apostrophe in O'Neil needs no escaping.
  ASSERT_EQ(executeSql(path,
                       "INSERT INTO datPhonebook (foldaid, tourokuid, name, gaisenfax, faxcheck, countryno) "
                       "VALUES (102, ?, ?, ?, 0, 1)",
                       {1, "O'Neil", "0123"}),
            db::Result::Ok);
  db::Database d2;
  db::Recordset rs;
  // The condition leaves out sender row 0, so the first record is the one just inserted.
  ASSERT_TRUE(openRecordset(path, "SELECT name FROM datPhonebook WHERE tourokuid > ? ORDER BY tourokuid", {0}, d2, rs));
  ASSERT_FALSE(rs.eof());
  EXPECT_EQ(rs.text("name"), "O'Neil");
  // Drops the recordset before closing the connection it reads through.
  rs = db::Recordset();
  d2.close();
  EXPECT_FALSE(openRecordset(rootPath("missing.mdb"), "SELECT * FROM datFolda", {}, d2, rs));
  // SQLite by default creates a database that it can't find, so a failed open must also leave no
  // file behind.
  EXPECT_FALSE(plat::path::exists(rootPath("missing.mdb")));
  EXPECT_FALSE(openRecordset(path, "SELECT * FROM noSuchTable", {}, d2, rs));
  std::string why;
  EXPECT_FALSE(writeFaxDatabaseTemplate(path, why));  // an existing file is kept
  EXPECT_EQ(why, "the file exists already");
  // A folder that is not there is told as what failed, not as a file in the way.
  why.clear();
  EXPECT_FALSE(writeFaxDatabaseTemplate(rootPath("no-such-folder/Fax.mdb"), why));
  EXPECT_NE(why, "the file exists already");
  // Without this check, an empty reason would pass the comparison above.
  EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace dispatcher
