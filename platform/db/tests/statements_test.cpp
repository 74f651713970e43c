// The statements the suite's programs run, with every value a parameter,
// and the rules for statement texts.
#include <gtest/gtest.h>
#include <plat/db.h>
#include <testkit/suite_root.h>

#include <testkit/db_schemas.h>

namespace {

using plat::db::Database;
using plat::db::Params;
using plat::db::Recordset;
using plat::db::Result;
using plat::db::Value;

// The star goes only when the whole word FROM follows it, so FROMX and a text ending at the star
// come back unchanged. Letter case and the kind of white space don't matter for the match. The
// rewritten part becomes DELETE and one space, while leading blanks and the spelling of FROM are
// kept.
TEST(DbSql, JetDeleteIsRewrittenInOnePlace) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"DELETE * FROM datHyouji WHERE coverletno=?", "DELETE FROM datHyouji WHERE coverletno=?"},
      {"  delete\t*\nfrom datFolda", "  DELETE from datFolda"},
      {"DELETE FROM datGroup", "DELETE FROM datGroup"},
      {"DELETE * FROMX", "DELETE * FROMX"},
      {"SELECT * FROM datGroup", "SELECT * FROM datGroup"},
      {"DELETE *", "DELETE *"},
      {"DELETE*FROM t", "DELETE FROM t"},
      {"", ""},
  };
  // EXPECT lets the remaining cases run after a mismatch, and the streamed input tells which one
  // failed.
  for (const auto& c : cases) EXPECT_EQ(plat::db::fromJetSql(c.in), c.out) << c.in;
}

TEST(DbSql, QuotedIdentifiers) {
  EXPECT_EQ(plat::db::quoteIdentifier("T_OutLog"), "\"T_OutLog\"");
  // A quote inside the name is doubled: the three characters a"b become six, with the outer pair.
  EXPECT_EQ(plat::db::quoteIdentifier("a\"b"), "\"a\"\"b\"");
}

// GoogleTest builds a new fixture object for each test, so every test starts with three newly
// created databases and sees no rows from another.
class DbStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    // create() only makes the file; the members are filled by the open() calls below. A failed
    // ASSERT leaves SetUp at once, and GoogleTest then skips the test body.
    for (auto [name, schema] :
         {std::pair{"DeDid.mdb", dbfixture::faxDatabase()}, std::pair{"SndLogbook.mdb", dbfixture::sendJournal()},
          std::pair{"RcvLogbook.mdb", dbfixture::receiveJournal()}})
      ASSERT_EQ(Database::create(dir.at(name), schema), Result::Ok);
    ASSERT_EQ(Database::open(dir.at("DeDid.mdb"), dedid), Result::Ok);
    ASSERT_EQ(Database::open(dir.at("SndLogbook.mdb"), snd), Result::Ok);
    ASSERT_EQ(Database::open(dir.at("RcvLogbook.mdb"), rcv), Result::Ok);
  }
  // Declared before the databases, so it is destroyed after them and the folder object outlives
  // the open files.
  testkit::TempFolder dir;
  Database dedid, snd, rcv;
};

TEST_F(DbStatements, OneStatementPerTextAndEveryValueBound) {
  EXPECT_EQ(dedid.execute("DELETE FROM datGroup; DELETE FROM datFolda"), Result::BadStatement);
  // The message is checked as well, since a syntax error gives the same BadStatement. It is read
  // before the next call on this database.
  EXPECT_NE(dedid.lastError().text.find("more than one"), std::string::npos);
  // A closing semicolon followed by blanks does not count as a second statement.
  EXPECT_EQ(dedid.execute("DELETE FROM datGroup;  "), Result::Ok);
  EXPECT_EQ(dedid.execute("  "), Result::BadStatement);
  // The number of values has to equal the number of placeholders: for one placeholder, both none
  // and two are refused.
  EXPECT_EQ(dedid.execute("DELETE FROM datGroup WHERE foldaid=?"), Result::InvalidArgument);
  EXPECT_EQ(dedid.execute("DELETE FROM datGroup WHERE foldaid=?", {1, 2}), Result::InvalidArgument);
  EXPECT_EQ(dedid.execute("SELEC * FROM datGroup"), Result::BadStatement);
  EXPECT_EQ(dedid.execute("SELECT nosuch FROM datGroup"), Result::BadStatement);
  // A missing table is told apart from every other failure.
  EXPECT_EQ(dedid.execute("SELECT * FROM T_OutLog"), Result::TableMissing);
  Recordset rs;
  EXPECT_EQ(Recordset::openQuery(dedid, "SELECT * FROM T_OutLog WHERE DelFlag=0", {}, rs), Result::TableMissing);
  EXPECT_EQ(Recordset::openTable(dedid, "T_InLog", rs), Result::TableMissing);
  // After a failed open the recordset itself reports the reason, not only the database.
  EXPECT_EQ(rs.lastError().result, Result::TableMissing);
  // A value that holds SQL stays a value.
  std::string evil = "x'); DELETE FROM datFolda; --";
  // Spliced into the statement, this text would close the literal and start a DELETE. Bound, it is
  // just the foldaname of one row.
  ASSERT_EQ(dedid.execute("INSERT INTO datFolda VALUES(?, ?, ?)", {1, evil, 1}), Result::Ok);
  Value v;
  // Finding the row by the same text shows that the row is still there and that the text was
  // stored unaltered.
  ASSERT_EQ(dedid.scalar("SELECT foldaname FROM datFolda WHERE foldaname = ?", {evil}, v), Result::Ok);
  EXPECT_EQ(v.asText(), evil);
}

// A text still running when it is asked for again (a query inside the walk
// of the same query) gets a statement of its own.
TEST_F(DbStatements, TheSameTextNestedRunsTwice) {
  // Three rows share foldaid 202, so the query below yields 1, 2 and 3.
  for (int id : {1, 2, 3}) ASSERT_EQ(dedid.execute("INSERT INTO datGroup VALUES(?, 202)", {id}), Result::Ok);
  const char* q = "SELECT tourokuid FROM datGroup WHERE foldaid = ? ORDER BY tourokuid";
  int pairs = 0;
  ASSERT_EQ(dedid.forEach(q, {202},
                          [&](const std::vector<Value>&) {
                            // EXPECT is needed here: a failing ASSERT returns without a value,
                            // which does not compile in a lambda that returns bool.
                            EXPECT_EQ(dedid.forEach(q, {202},
                                                    [&](const std::vector<Value>&) {
                                                      ++pairs;
                                                      // Returning true lets the walk go on to the next
                                                      // row.
                                                      return true;
                                                    }),
                                      Result::Ok);
                            return true;
                          }),
            Result::Ok);
  // Three outer rows times three inner rows. If both walks shared one statement, the inner one
  // would disturb the outer one's position and the count would differ.
  EXPECT_EQ(pairs, 9);
}

// The statements of the journal library, the journal viewer and the fax
// tools, with their spliced values made parameters.
TEST_F(DbStatements, TheSuitesStatementsRun) {
  // Holds a pointer to one of the fixture's databases, so that one list can serve all three.
  struct Case {
    Database* db;
    const char* sql;
    Params params;
  };
  std::string ts = "01/02/03 09:05:07";
  // The order counts, since later statements work on rows left by earlier ones. Journal row 1 goes
  // in with Status 3, is set to 1 by the UPDATE for Status=3, and ends at 16 with ErrCode -10.
  // Statements that match nothing belong here too: no row has BcId 1000, and Ok is still expected.
  // The DELETE * texts are passed to execute() in that form.
  const std::vector<Case> cases = {
      // send journal
      {&snd,
       "INSERT INTO T_OutLog (RecId, JobId, Status, ErrCode, DRVName, DRVType, PortId, JobFile, Pages, EntryTime, "
       "EndTime, BcId, APName, OFName, ComName, CSName, CSNumber, CSSubAdr, CSPass, CSRemote, DelFlag) "
       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
       {1,      "0",      3,      0,  "FaxDriver", "0", "2", "SND00000.rqt", "3", ts, "", 0, "App", "Doc",
        "PC'1", "O'Neil", "0123", "", "",          "",  0}},
      {&snd, "UPDATE T_OutLog SET JobFile=? WHERE RecId=?", {"SND00001.rqt", 1}},
      {&snd, "UPDATE T_OutLog SET Status=1 WHERE Status=3 AND RecId=?", {1}},
      {&snd, "UPDATE T_OutLog SET Status=1 WHERE Status=2 OR ErrCode=-10", {}},
      {&snd, "UPDATE T_OutLog SET DelFlag=1 WHERE BcId=?", {1000}},
      {&snd, "UPDATE T_OutLog SET Status=?, ErrCode=?, EndTime=?, CSPages=? WHERE RecId=?", {16, -10, ts, "2", 1}},
      {&snd, "UPDATE T_OutLog SET RestRecCnt=0 WHERE BcId=? AND RestRecCnt=?", {7, 1}},
      {&snd, "SELECT * FROM T_OutLog", {}},
      {&snd,
       "SELECT RecId, JobId, Status, ErrCode, JobFile, Pages, EntryTime, BcId, APName, OFName, ComName, CSName, "
       "CSNumber, CSPages FROM T_OutLog WHERE T_OutLog.DelFlag= 0 ORDER BY EntryTime DESC",
       {}},
      {&snd,
       "SELECT RecId, JobId, Status, ErrCode, JobFile, Pages, EntryTime, BcId, APName, OFName, ComName, CSName, "
       "CSNumber, CSPages FROM T_OutLog WHERE T_OutLog.DelFlag= 0 AND ComName = ? ORDER BY EntryTime DESC",
       {"pc'1"}},
      {&snd, "SELECT * FROM T_OutLog WHERE T_OutLog.BcId = ? AND T_OutLog.DelFlag =0 AND T_OutLog.Status =2", {7}},
      // receive journal
      {&rcv,
       "INSERT INTO T_InLog (RecId, JobId, Status, ErrCode, DRVType, PortId, JobFile, EntryTime, EndTime, CSRemote, "
       "CSSubAdr, CSPass, DelFlag) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
       {1, "1", 2, 0, "0", "2", "RCV00001.tif", ts, "", "", "", "", 0}},
      {&rcv, "UPDATE T_InLog SET Status=16, ErrCode=?, ScanPages=? WHERE RecId=? AND Status=2", {0, "1", 1}},
      {&rcv,
       "SELECT RecId, JobId, Status, ErrCode, JobFile, ScanPages, EntryTime FROM T_InLog WHERE T_InLog.DelFlag= 0 "
       "ORDER BY ScanPages ",
       {}},
      // fax database
      {&dedid, "INSERT INTO datFolda VALUES(?, ?, ?)", {202, "Group 'A'", 81}},
      {&dedid, "INSERT INTO datFolda VALUES(?, ?, ?)", {3, "Sheets", 1}},
      {&dedid, "SELECT * FROM datFolda WHERE foldaid>0 AND foldaid<100 AND countrycode=?", {1}},
      {&dedid, "SELECT * FROM datFolda WHERE foldaid < 100 AND countrycode=? AND foldaname=?", {1, "SHEETS"}},
      {&dedid, "SELECT MAX([foldaid]) AS [a] FROM datFolda WHERE foldaid > 0 AND foldaid <= 99 AND countrycode=?", {1}},
      {&dedid,
       "SELECT count([foldaid]) AS [a] FROM datFolda WHERE foldaid > 0 AND foldaid <= 99 AND countrycode=?",
       {1}},
      {&dedid, "SELECT * FROM datFolda WHERE foldaid > 201 AND foldaid < 302 AND countrycode=?", {81}},
      {&dedid, "UPDATE datFolda SET foldaname=? WHERE foldaid=? AND countrycode=?", {"Renamed", 202, 81}},
      {&dedid,
       "INSERT INTO datPhonebook VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
       {101, 1, "Co", "", "O'Neil", "", "", "", "", "", "", "0123", "", 0, "", 1}},
      {&dedid, "SELECT * FROM datPhonebook WHERE tourokuid > 0 ORDER BY kananame", {}},
      {&dedid, "SELECT * FROM datPhonebook WHERE tourokuid>0 AND foldaid=?", {101}},
      {&dedid, "SELECT * FROM datPhonebook WHERE tourokuid=0", {}},
      {&dedid, "UPDATE datPhonebook SET foldaid=?, name=? WHERE tourokuid=?", {102, "B", 1}},
      {&dedid, "INSERT INTO datGroup VALUES(?, ?)", {1, 202}},
      {&dedid, "INSERT INTO datGroupTmp VALUES(?, ?)", {1, 202}},
      {&dedid, "DELETE FROM datGroupTmp WHERE tourokuid=?", {1}},
      {&dedid, "DELETE FROM datGroup WHERE foldaid=?", {202}},
      {&dedid, "INSERT INTO datCoverlet VALUES(?, ?, ?, ?)", {0, "Sheet'1.psf", 3, ""}},
      {&dedid, "SELECT MAX(coverletno) as [a] FROM datCoverlet", {}},
      {&dedid, "SELECT count(coverletno) as [a] FROM datCoverlet", {}},
      {&dedid, "SELECT coverletno FROM datCoverlet ORDER BY coverletno", {}},
      {&dedid, "SELECT * FROM datCoverlet WHERE psfname = ?", {"SHEET'1.PSF"}},
      {&dedid, "SELECT * FROM datHyouji WHERE coverletno=? AND hassinck='1'", {0}},
      {&dedid, "DELETE * FROM datHyouji WHERE coverletno=?", {0}},
      {&dedid, "DELETE * FROM datFolda WHERE foldaid=? AND countrycode=?", {3, 1}},
      {&dedid, "SELECT * FROM mstDate WHERE dateno=?", {1}},
      {&dedid, "SELECT * FROM mstKeisyou", {}},
      {&dedid, "DELETE FROM datPhonebook WHERE tourokuid=?", {1}},
  };
  // Only the result code is checked in this loop, not the rows a SELECT finds.
  for (const auto& c : cases) {
    Recordset rs;
    // The test is on the first six characters in capitals, so a new query in the list has to begin
    // with SELECT exactly, without leading blanks, to be opened as a recordset.
    Result r = std::string_view(c.sql).substr(0, 6) == "SELECT" ? Recordset::openQuery(*c.db, c.sql, c.params, rs)
                                                                : c.db->execute(c.sql, c.params);
    EXPECT_EQ(r, Result::Ok) << c.sql << ": " << c.db->lastError().text;
  }
  // The apostrophes went in as they are, and the name matched without case.
  Recordset rs;
  // The row from the first INSERT is still present, as none of the cases deletes from T_OutLog.
  ASSERT_EQ(Recordset::openQuery(snd, "SELECT * FROM T_OutLog WHERE ComName = ?", {"PC'1"}, rs), Result::Ok);
  // ASSERT stops the test here unless there is exactly one row, so the field is not read from an
  // empty result.
  ASSERT_EQ(rs.recordCount(), 1u);
  EXPECT_EQ(rs.text("CSName"), "O'Neil");
}

}  // namespace
