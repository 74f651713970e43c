/*
 * Runs the ODBC text and Excel drivers through Connection and Recordset against real files in a
 * temporary folder made for the test. The text tests write CSV files, open their folder as the
 * database and query a file as a table, its last dot written as '#': jan.2026.csv becomes
 * jan.2026#csv. The Excel tests create tables and insert rows by SQL, and the workbook reaches the
 * disk only when the connection is closed, so they check or read it back after close(). The plain
 * tests on strings and times need no folder.
 */
#include <gtest/gtest.h>
#include <plat/odbc.h>
#include <xlrd_workbook.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class OdbcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("platodbc_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same id and test name would add stray files, so
    // it goes first. Only "in" is opened by the text driver; workbooks are put in dir_ itself,
    // outside it.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "in");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode keeps "\r\n" and a lone "\r" byte for byte. The stream is a temporary, so the file
  // is flushed and closed before the caller goes on, and a second write under the same name
  // replaces the first.
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / "in" / name, std::ios::binary) << text;
  }
  std::string in() const { return (dir_ / "in").string(); }
  std::string textConnect() const {
    return std::string("DRIVER={") + plat::odbc::kTextDriverName + "};DSN='';DBQ=" + in();
  }
  std::string excelConnect(const std::string& file) const {
    return std::string("DRIVER={") + plat::odbc::kExcelDriverName +
           "};DSN='';FIRSTROWHASNAMES=1;READONLY=FALSE;CREATE_DB=\"" + file + "\";DBQ=" + file;
  }

  // The workbook as the independent reader sees it.
  static std::string readBack(const std::string& file) {
    const testkit::ToolRun r = reference::readWorkbookWithXlrd(file);
    // A failed read is recorded but does not end the test, since a fatal assertion cannot stand in
    // a function that returns a value; the caller then compares whatever the reader printed.
    EXPECT_TRUE(r.ok()) << r.err;
    return r.out;
  }

  fs::path dir_;
};

TEST(OdbcStrings, ConnectionStringsAndDriverList) {
  plat::odbc::Attributes a;
  ASSERT_TRUE(plat::odbc::parseConnectionString(
      "DRIVER={Some Excel Driver (*.xls)};DSN='';FIRSTROWHASNAMES=1;READONLY=FALSE;"
      "CREATE_DB=\"/tmp/a b.xls\";DBQ=/tmp/a b.xls",
      a));
  // Looked up in small letters though written as DRIVER: keys match in either case, and the braces
  // are not part of the value.
  EXPECT_EQ(plat::odbc::attribute(a, "driver"), "Some Excel Driver (*.xls)");
  EXPECT_EQ(plat::odbc::attribute(a, "DSN"), "");
  // The quotes are dropped and the space is kept, so the quoted path equals the bare one in DBQ.
  EXPECT_EQ(plat::odbc::attribute(a, "CREATE_DB"), "/tmp/a b.xls");
  EXPECT_EQ(plat::odbc::attribute(a, "DBQ"), "/tmp/a b.xls");
  EXPECT_EQ(plat::odbc::attribute(a, "READONLY"), "FALSE");
  // A missing key tests false, which differs from DSN above: that one is present with an empty
  // value.
  EXPECT_FALSE(plat::odbc::attribute(a, "UID"));
  // In turn: a brace never closed, a key without '=', a quote never closed, '=' without a key, and
  // text after the closing brace.
  for (const char* bad : {"DRIVER={Text", "DBQ", "CREATE_DB=\"x;DBQ=y", "=x", "DRIVER={a}b"})
    EXPECT_FALSE(plat::odbc::parseConnectionString(bad, a)) << bad;

  char buf[2000];
  size_t used = 0;
  ASSERT_TRUE(plat::odbc::installedDrivers(buf, sizeof buf, &used));
  std::vector<std::string> names;
  // The names lie end to end, each with its own null, and an empty name ends the list. Each step
  // passes one name and its null; the size reported in `used` takes in the nulls, so its last byte
  // is one.
  for (const char* p = buf; *p; p += std::strlen(p) + 1) names.push_back(p);
  EXPECT_EQ(names, plat::odbc::driverNames());
  EXPECT_EQ(buf[used - 1], 0);
  EXPECT_NE(names[0].find("Text"), std::string::npos);
  EXPECT_NE(names[1].find("Excel"), std::string::npos);
  char small[20];
  // Twenty bytes cannot hold the list. The call fails and leaves an empty list, so a caller that
  // walks the buffer all the same stops at once.
  EXPECT_FALSE(plat::odbc::installedDrivers(small, sizeof small, &used));
  EXPECT_EQ(small[0], 0);
}

TEST(OdbcStrings, Times) {
  // Two or three fields are taken, single digits and blanks around them included, and missing
  // seconds are 0: " 12:05 " gives 12, 5, 0. Minute 60, one field, four fields, an empty field and
  // letters are refused. On refused rows the numbers are fillers that are not compared.
  struct Case {
    const char* text;
    bool ok;
    int h, m, s;
  } cases[] = {{"00:01:23", true, 0, 1, 23}, {" 12:05 ", true, 12, 5, 0}, {"1:2:3", true, 1, 2, 3},
               {"12:60", false, 0, 0, 0},   {"12", false, 0, 0, 0},     {"a:b", false, 0, 0, 0},
               {"1:2:3:4", false, 0, 0, 0}, {"1::2", false, 0, 0, 0},   {"", false, 0, 0, 0}};
  for (const auto& c : cases) {
    auto t = plat::odbc::parseTime(c.text);
    ASSERT_EQ(t.has_value(), c.ok) << c.text;
    if (t) {
      EXPECT_EQ((std::tuple(t->hour, t->minute, t->second)), std::tuple(c.h, c.m, c.s)) << c.text;
    }
  }
}

// The tests address columns by position in this row, counted from 0: 2 is PAGES, 4 DURATION, 6
// IDENTIFICATION, 7 DATE, 8 TIME and 9 DIAGNOSTIC. Moving a column means changing those indexes.
constexpr const char* kHeader = "NO:,COMM,PAGES,FILE,DURATION,X/R,IDENTIFICATION,DATE,TIME,DIAGNOSTIC\r\n";

TEST_F(OdbcTest, TextDriverUnionsFolderFilesByPosition) {
  // The file ends in an empty line, which must not become a row, and its ALPHA row is repeated
  // exactly in feb.csv.
  write("jan.2026.csv", std::string(kHeader) +
                            "001,G3,3,12,00:01:23,TX,\"ZETA, INC\",15-Dec,09:30,0000\r\n"
                            "002,G3,1,13,00:00:40,RX,\"ALPHA\",15-Dec,10:05,0010\r\n\r\n");
  write("feb.csv", std::string(kHeader) + "002,G3,1,13,00:00:40,RX,\"ALPHA\",15-Dec,10:05,0010\r\n"
                                          ",G3,2,14,01:02:03,TX,\"MID\",16-Dec,23:59,\r\n");
  write("notes.doc", "ignored");

  plat::odbc::Connection c;
  ASSERT_TRUE(c.open(textConnect(), plat::odbc::Connection::ReadOnly)) << c.errorText();
  plat::odbc::Recordset rs;
  // UNION without ALL drops repeated rows, so two rows from each file give three. Only the last
  // dot of a file name turns into '#'; the one before 2026 stays.
  ASSERT_TRUE(c.query("SELECT * FROM `jan.2026#csv` UNION SELECT * FROM `feb#csv` ORDER BY IDENTIFICATION", rs))
      << c.errorText();
  ASSERT_EQ(rs.fieldCount(), 10u);
  EXPECT_EQ(rs.fieldName(0), "NO:");
  std::vector<std::string> ids;
  for (; !rs.eof(); rs.moveNext()) ids.push_back(rs.text(6));
  EXPECT_EQ(ids, (std::vector<std::string>{"ALPHA", "MID", "ZETA, INC"}));

  ASSERT_TRUE(c.query("SELECT * FROM `feb#csv` ORDER BY IDENTIFICATION", rs));
  rs.moveNext();  // MID: an empty NO and DIAGNOSTIC
  std::optional<double> n;
  ASSERT_TRUE(rs.number(0, n));
  // An empty field converts with success to no value, while text that is no number, as in column 1
  // below, makes the conversion itself fail. Callers have to look at both the result and the
  // optional.
  EXPECT_FALSE(n);
  ASSERT_TRUE(rs.number(2, n));
  EXPECT_EQ(n, 2.0);
  std::optional<plat::odbc::Time> t;
  ASSERT_TRUE(rs.time(4, t));
  // 01:02:03 is 3600 + 120 + 3 = 3723 seconds.
  EXPECT_EQ(t->hour * 3600 + t->minute * 60 + t->second, 3723);
  ASSERT_TRUE(rs.time(8, t));
  EXPECT_EQ(t->hour * 60 + t->minute, 23 * 60 + 59);
  EXPECT_FALSE(rs.number(1, n));  // "G3" is no number
  EXPECT_NE(rs.errorText().find("[ODBC Text Driver]"), std::string::npos);
  EXPECT_FALSE(rs.time(6, t));

  // A table the folder lacks, and changes, fail with the driver's text.
  EXPECT_FALSE(c.query("SELECT * FROM `other#csv`", rs));
  EXPECT_NE(c.errorText().find("[Norvalent][ODBC Text Driver] no such table: other#csv"), std::string::npos)
      << c.errorText();
  EXPECT_FALSE(c.execute("DELETE FROM `feb#csv`"));
  // The failed statements above leave the connection usable, and closing it still succeeds.
  EXPECT_TRUE(c.close());
}

TEST_F(OdbcTest, QuotesReadAsJournalExportsWroteThem) {
  // Exports double a quote inside quotes; older ones wrote it alone.  Each
  // row must keep its own fields and end where its line ends.
  struct {
    const char* written;
    const char* read;
  } cases[] = {
      {"\"ABC\"\"\"", "ABC\""},  // a trailing quote, doubled
      {"\"\"\"\"", "\""},        // a quote alone, doubled
      {"\"\"\"ABC\"", "\"ABC"},  // a leading quote, doubled
      {"\"A \"\"B\"\", C\"", "A \"B\", C"},
      {"\"TWO\r\nLINES\"", "TWO\r\nLINES"},
      {"\"ABC\"\"", "ABC\""},  // older: a trailing quote alone
      {"\"\"\"", "\""},        // older: a quote alone
      {"\"A\"B\"", "A\"B"},    // older: a quote inside
      {"\"\"", ""},
  };
  // Row i carries 100 + i in its first field and D"i in its last, so a quote read wrongly shows up
  // as a shifted or merged row. The last field also has a quote inside unquoted text, which must
  // stay plain data.
  std::string text = kHeader;
  for (size_t i = 0; i < std::size(cases); ++i)
    text += std::to_string(100 + i) + ",G3,1,1,00:00:01,TX," + cases[i].written + ",15-Dec,09:30,D\"" +
            std::to_string(i) + "\r\n";
  write("j.csv", text);
  plat::odbc::Connection c;
  ASSERT_TRUE(c.open(textConnect(), plat::odbc::Connection::ReadOnly)) << c.errorText();
  plat::odbc::Recordset rs;
  // Ordering by rowid keeps the order of the file, so row i answers to cases[i].
  ASSERT_TRUE(c.query("SELECT * FROM `j#csv` ORDER BY rowid", rs)) << c.errorText();
  for (size_t i = 0; i < std::size(cases); ++i, rs.moveNext()) {
    ASSERT_FALSE(rs.eof()) << i;
    EXPECT_EQ(rs.text(0), std::to_string(100 + i)) << cases[i].written;
    EXPECT_EQ(rs.text(6), cases[i].read) << cases[i].written;
    EXPECT_EQ(rs.text(7), "15-Dec") << cases[i].written;
    EXPECT_EQ(rs.text(9), "D\"" + std::to_string(i)) << cases[i].written;
  }
  // Nothing is left over: the line end inside the quoted "TWO\r\nLINES" did not begin a row of its
  // own.
  EXPECT_TRUE(rs.eof());
  EXPECT_TRUE(c.cutRows().empty());
}

TEST_F(OdbcTest, ALastRowWithoutItsLineEndIsNamedAndLeftOutWhenShort) {
  const std::string whole = "001,G3,3,12,00:01:23,TX,\"ZETA\",15-Dec,09:30,0000";
  // Ended: the last row has its line end and is not named. Read: the line end is missing but all
  // ten fields are there, so the row is kept and named. LeftOut: fields are missing or a quote is
  // still open, so the row is named and dropped.
  enum Seen { Ended, Read, LeftOut };
  // A lone "\r" counts as a line end. The row ending in "00" is kept although its last field may
  // be cut short, which is why it has to be named.
  struct {
    std::string last;
    Seen seen;
  } cases[] = {
      {"002,G3,1,13,00:0", LeftOut},
      {"002,G3,1,13,00:00:40,RX,", LeftOut},
      {"002,G3,1,13,00:00:40,RX,\"ALP", LeftOut},
      {"002,G3,1,13,00:00:40,RX,\"ALPHA\r\n", LeftOut},  // quotes never closed
      {"002,G3,1,13,00:00:40,RX,\"ALPHA\",15-Dec,10:05,00", Read},
      {"002,G3,1,13,00:00:40,RX,\"ALPHA\",15-Dec,10:05,0010\r", Ended},
      {"002,G3,1,13,00:00:40,RX,\"ALPHA\",15-Dec,10:05,0010\r\n", Ended},
  };
  for (const auto& k : cases) {
    write("cut.csv", std::string(kHeader) + whole + "\r\n" + k.last);
    // A new connection for each case, so that cutRows() speaks of that case's file alone.
    plat::odbc::Connection c;
    ASSERT_TRUE(c.open(textConnect(), plat::odbc::Connection::ReadOnly)) << c.errorText();
    plat::odbc::Recordset rs;
    ASSERT_TRUE(c.query("SELECT * FROM `cut#csv` ORDER BY rowid", rs)) << c.errorText();
    std::vector<std::string> ids;
    for (; !rs.eof(); rs.moveNext()) ids.push_back(rs.text(6));
    const std::vector<std::string> first = {"ZETA"}, both = {"ZETA", "ALPHA"};
    EXPECT_EQ(ids, k.seen == LeftOut ? first : both) << k.last;
    std::vector<plat::odbc::CutRow> named;
    // The second member says whether the row was left out: true for LeftOut, false for Read.
    if (k.seen != Ended) named.push_back({"cut.csv", k.seen == LeftOut});
    EXPECT_EQ(c.cutRows(), named) << k.last;
  }
}

TEST_F(OdbcTest, OnlyTheFilesAStatementNamesAreRead) {
  // Beside the journal: a file no table can hold (more columns than the
  // engine takes) and a file that is no text at all.  Neither is named.
  write("journal.csv", std::string(kHeader) + "001,G3,3,12,00:01:23,TX,\"ZETA\",15-Dec,09:30,0000\r\n");
  // 5000 commas make a row of 5001 fields.
  write("wide.csv", std::string(5000, ',') + "\r\n");
  // The length 4 has to be given: the literal begins with a null byte, and without a length the
  // string would end there and be empty.
  write("binary.txt", std::string("\x00\xff\"\x01", 4) + std::string(4000, ','));
  plat::odbc::Connection c;
  ASSERT_TRUE(c.open(textConnect(), plat::odbc::Connection::ReadOnly)) << c.errorText();
  plat::odbc::Recordset rs;
  ASSERT_TRUE(c.query("SELECT * FROM `journal#csv` ORDER BY IDENTIFICATION", rs)) << c.errorText();
  ASSERT_FALSE(rs.eof());
  EXPECT_EQ(rs.text(6), "ZETA");
  // Named, the wide file fails with the engine's text; the journal reads again.
  EXPECT_FALSE(c.query("SELECT * FROM `WIDE#CSV`", rs));
  // The statement writes WIDE#CSV for wide.csv. Getting as far as the column error shows that the
  // name matched without regard to case.
  EXPECT_NE(c.errorText().find("[Norvalent][ODBC Text Driver] too many columns"), std::string::npos) << c.errorText();
  ASSERT_TRUE(c.query("SELECT COUNT(*) FROM `journal#csv`", rs)) << c.errorText();
  // The names row is not counted, so the single data row gives 1.
  EXPECT_EQ(rs.text(0), "1");
}

TEST_F(OdbcTest, AFileIsReadOnlyWhenItsWholeNameIsNamed) {
  // "1#csv" and "a#csv" stand inside "11#csv" and "data#csv" but are not
  // named there: their failing files must not fail the statement.
  write("1.csv", std::string(5000, ',') + "\r\n");
  write("a.csv", std::string(5000, ',') + "\r\n");
  write("11.csv", "X\r\n11\r\n");
  write("data.csv", "X\r\nd\r\n");
  plat::odbc::Connection c;
  ASSERT_TRUE(c.open(textConnect(), plat::odbc::Connection::ReadOnly)) << c.errorText();
  plat::odbc::Recordset rs;
  // Backquotes, brackets and double quotes each enclose a name here, in small letters or capitals,
  // and the last statement names two files.
  for (const char* sql : {"SELECT * FROM `11#csv`", "SELECT * FROM [DATA#CSV]", "SELECT * FROM \"data#csv\"",
                          "SELECT X FROM `11#csv` UNION SELECT X FROM [data#csv]"}) {
    EXPECT_TRUE(c.query(sql, rs)) << sql << ": " << c.errorText();
  }
  // Named whole, in quotes, brackets or at the end, the failing files are read.
  for (const char* sql : {"SELECT * FROM `1#csv`", "SELECT * FROM [a#csv]", "SELECT * FROM \"A#CSV\"",
                          "SELECT * FROM `11#csv`,`1#csv`"}) {
    EXPECT_FALSE(c.query(sql, rs)) << sql;
    // In the last statement 11.csv reads well and 1.csv does not; one failing file fails the whole
    // statement.
    EXPECT_NE(c.errorText().find("too many columns"), std::string::npos) << sql << ": " << c.errorText();
  }
}

TEST_F(OdbcTest, BackquoteInAFileNameStaysInsideTheIdentifier) {
  write("a`b.csv", "X\r\n1\r\n");
  plat::odbc::Connection c;
  ASSERT_TRUE(c.open(textConnect())) << c.errorText();
  plat::odbc::Recordset rs;
  // Inside backquotes a backquote is written twice, so `a``b#csv` stands for the file a`b.csv.
  ASSERT_TRUE(c.query("SELECT * FROM `a``b#csv`", rs)) << c.errorText();
  ASSERT_FALSE(rs.eof());
  EXPECT_EQ(rs.text(0), "1");
}

TEST_F(OdbcTest, ConnectionFailuresKeepTheirTexts) {
  // One object goes through all the failures: a failed open() leaves it ready for the next one.
  plat::odbc::Connection c;
  EXPECT_FALSE(c.open("DRIVER={No Such Driver};DBQ=" + in()));
  EXPECT_NE(c.errorText().find("[ODBC Driver Manager]"), std::string::npos);
  EXPECT_FALSE(c.open(std::string("DRIVER={") + plat::odbc::kTextDriverName + "};DBQ=" + in() + "/missing"));
  EXPECT_NE(c.errorText().find("is not a valid path"), std::string::npos);
  // No output string at all (no type chosen): no driver.
  EXPECT_FALSE(c.open(""));
  // An existing workbook without CREATE_DB is not read.
  std::string xls = (dir_ / "old.xls").string();
  std::ofstream(xls) << "x";
  EXPECT_FALSE(c.open(std::string("DRIVER={") + plat::odbc::kExcelDriverName + "};DBQ=" + xls));
  EXPECT_NE(c.errorText().find("[ODBC Excel Driver]"), std::string::npos);
  // A workbook in a missing folder fails when it is written.
  std::string lost = (dir_ / "nofolder" / "out.xls").string();
  // Opening and CREATE TABLE succeed although the folder is missing, because nothing is written
  // before close(). Code that ignores the result of close() would miss the loss of the workbook.
  ASSERT_TRUE(c.open(excelConnect(lost))) << c.errorText();
  ASSERT_TRUE(c.execute("CREATE TABLE Journal (NO NUMBER)"));
  EXPECT_FALSE(c.close());
  EXPECT_NE(c.errorText().find("[ODBC Excel Driver]"), std::string::npos);
  EXPECT_FALSE(fs::exists(lost));
}

TEST_F(OdbcTest, ExcelDriverWritesWorkbookTheReaderOpens) {
  std::string xls = (dir_ / "out.xls").string();
  plat::odbc::Connection c;
  ASSERT_TRUE(c.open(excelConnect(xls), plat::odbc::Connection::NoPrompt)) << c.errorText();
  ASSERT_TRUE(c.execute("CREATE TABLE Journal (NO NUMBER, COMM TEXT, NOTE TEXT)")) << c.errorText();
  ASSERT_TRUE(c.execute("CREATE TABLE `Big` (V TEXT)")) << c.errorText();
  // The literal is split before "e" because a hex escape takes in every hex digit that follows;
  // unsplit, \x9f and e would run together as one escape.
  ASSERT_TRUE(c.execute("INSERT INTO Journal (NO, COMM, NOTE) VALUES (?,?,?)", {1.0, "G3", "Gr\xc3\xbc\xc3\x9f" "e"}));
  // The null number must come back as an empty cell, and "12" in a text column must stay text. The
  // lone byte E9 is not valid UTF-8; it is expected back as C3 A9.
  ASSERT_TRUE(c.execute("INSERT INTO Journal (NO, COMM, NOTE) VALUES (?,?,?)", {nullptr, "12", "caf\xe9"}));
  // An empty text is still a text cell, read back as "t:", unlike the null above, read back as
  // "e:".
  ASSERT_TRUE(c.execute("INSERT INTO Journal (NO, COMM, NOTE) VALUES (?,?,?)", {2.5, "G3", ""}));
  // Enough distinct texts that the string table runs over several records.
  for (int i = 0; i < 1500; ++i) ASSERT_TRUE(c.execute("INSERT INTO Big VALUES (?)", {"text number " + std::to_string(i)}));
  EXPECT_FALSE(fs::exists(xls));
  ASSERT_TRUE(c.close()) << c.errorText();

  std::string seen = readBack(xls);
  // The reader prints a line for each sheet and one for each row, cells parted by tabs and marked
  // n, t or e for number, text or empty. Sheets come in the order their tables were created, the
  // names row first.
  std::string expected =
      "sheet Journal\n"
      "t:NO\tt:COMM\tt:NOTE\n"
      "n:1\tt:G3\tt:Gr\xc3\xbc\xc3\x9f" "e\n"
      "e:\tt:12\tt:caf\xc3\xa9\n"
      "n:2.5\tt:G3\tt:\n"
      "sheet Big\n"
      "t:V\n";
  ASSERT_EQ(seen.substr(0, expected.size()), expected);
  EXPECT_NE(seen.find("t:text number 0\nt:text number 1\n"), std::string::npos);
  EXPECT_NE(seen.find("t:text number 1499\n"), std::string::npos);
  // Seven lines besides the 1500 texts: two sheet lines, two names rows and the three Journal
  // rows.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), '\n'), 7 + 1500);
}

TEST_F(OdbcTest, AWorksheetTakesNoMoreRowsThanItHolds) {
  std::string xls = (dir_ / "out.xls").string();
  plat::odbc::Connection c;
  ASSERT_TRUE(c.open(excelConnect(xls), plat::odbc::Connection::NoPrompt)) << c.errorText();
  ASSERT_TRUE(c.execute("CREATE TABLE Journal (NO NUMBER)")) << c.errorText();
  // The names row and 65535 rows fill a worksheet; one more is refused at once.
  ASSERT_TRUE(c.execute("INSERT INTO Journal (NO) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                        "WHERE i < 65535) SELECT i FROM n"))
      << c.errorText();
  const std::string tooMany = "[Norvalent][ODBC Excel Driver] Too many rows for a worksheet: a worksheet holds at "
                              "most 65536 rows, the names row included";
  EXPECT_FALSE(c.execute("INSERT INTO Journal (NO) VALUES (?)", {65536.0}));
  EXPECT_EQ(c.errorText(), tooMany);
  // The refused row also fails the close, with the same text, and no file appears. A caller that
  // overlooked the failed insert therefore does not end up with a workbook that lacks rows.
  EXPECT_FALSE(c.close());
  EXPECT_EQ(c.errorText(), tooMany);
  EXPECT_FALSE(fs::exists(xls));
}

}  // namespace
