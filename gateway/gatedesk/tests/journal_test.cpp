/*
 * Checks the journal's text handling without a window: splitting fixed-column rows into ten
 * fields, writing them as CSV and picking rows out of a mailed text. Most rows come from one
 * helper that pads fields to the machine's widths, so a changed layout has to be changed there
 * first. The export is checked twice, as exact text and by reading the file back through the text
 * driver and comparing it with the split rows.
 */
#include <gatedesk/Journal.h>
#include <gtest/gtest.h>
#include <plat/odbc.h>
#include <testkit/suite_root.h>

#include <cctype>

namespace {

// A row laid out in the machine's columns.
std::string journalRow(const char* no, const char* comm, const char* pages, const char* ident) {
  // The widths pad but do not cut, so a field longer than its width pushes the later ones to the
  // right. They count bytes, not characters. A row over 127 bytes would be cut by the buffer.
  char row[128];
  std::snprintf(row, sizeof row, "%-3s %-5s %-7s %-4s %-8s %-3s %-20s %-6s %-5s %s", no, comm, pages, "0012",
                "00:01:02", "TX", ident, "12/31", "23:59", "OK");
  return row;
}

TEST(JournalTest, RowsSplitAndExport) {
  const std::string row = journalRow("001", "OK", "3/3", "abc Corp");
  // Nine padded fields take 61 characters, the blanks between them 9 and the closing OK 2, which
  // makes 72.
  ASSERT_EQ(row.size(), 72u);
  std::vector<std::string> f = gatedesk::SplitJournalRow(row);
  EXPECT_EQ(f, (std::vector<std::string>{"001", "OK", "3/3", "0012", "00:01:02", "TX", "abc Corp", "12/31", "23:59",
                                          "OK"}));
  // Two fields change on export: the pages lose what follows the slash (3/3 becomes 3), and the
  // identification is put in upper case and quoted even where CSV does not need it.
  EXPECT_EQ(gatedesk::JournalCsvLine(row), "001,OK,3,0012,00:01:02,TX,\"ABC CORP\",12/31,23:59,OK");
  // Pages without a slash stay whole, and an empty first field still leaves its comma.
  EXPECT_EQ(gatedesk::JournalCsvLine(journalRow("", "OK", "12", "x")), ",OK,12,0012,00:01:02,TX,\"X\",12/31,23:59,OK");
  // An empty row gives an empty line, not a line of nine commas.
  EXPECT_EQ(gatedesk::JournalCsvLine(""), "");
  // A short row gives the columns it reaches; the rest are empty.
  f = gatedesk::SplitJournalRow("002 NG    1/2");
  EXPECT_EQ(f, (std::vector<std::string>{"002", "NG", "1/2", "", "", "", "", "", "", ""}));
  EXPECT_EQ(gatedesk::JournalCsvLine("002 NG    1/2"), "002,NG,1,,,,\"\",,,");
}

TEST(JournalTest, CsvPathAndFile) {
  EXPECT_EQ(gatedesk::JournalCsvPath("C:\\journal"), "C:\\journal.csv");
  EXPECT_EQ(gatedesk::JournalCsvPath("C:\\my.data\\journal"), "C:\\my.data\\journal");
  testkit::TempRoot root;
  // An empty path is refused, while an empty journal is not: it gives a file with the header
  // alone.
  EXPECT_FALSE(gatedesk::ExportJournalCsv({}, ""));
  ASSERT_TRUE(gatedesk::ExportJournalCsv({}, root.at("empty")));
  EXPECT_EQ(testkit::readFile(root.at("empty.csv")), std::string(gatedesk::kJournalCsvHeader) + "\r\n");
  // The empty second row is kept as a blank line, hence the two line ends in a row at the end of
  // the file.
  ASSERT_TRUE(gatedesk::ExportJournalCsv({journalRow("001", "OK", "1", "a"), ""}, root.at("j.csv")));
  EXPECT_EQ(testkit::readFile(root.at("j.csv")), std::string(gatedesk::kJournalCsvHeader) +
                                                     "\r\n001,OK,1,0012,00:01:02,TX,\"A\",12/31,23:59,OK\r\n\r\n");
  // Missing folders are not created; the export fails.
  EXPECT_FALSE(gatedesk::ExportJournalCsv({}, root.at("no/such/j.csv")));
}

TEST(JournalTest, ExportedFieldsReadBackAsTheyWere) {
  // Each identification as the export writes it, then the file read back
  // by the merge's text driver: every row keeps its ten fields.
  struct {
    const char* ident;
    const char* written;
  } cases[] = {
      {"abc\"", "\"ABC\"\"\""},
      {"\"", "\"\"\"\""},
      {"\"abc", "\"\"\"ABC\""},
      {"a, b", "\"A, B\""},
      {"a\r\nb", "\"A\r\nB\""},
      {"gr\303\274\303\237e", "\"GR\303\274\303\237E\""},
      {"", "\"\""},
  };
  std::vector<std::string> rows;
  // Quotes inside a field are doubled, so abc" is written as "ABC""". Only ASCII letters change
  // case; the bytes of other characters pass through as they are.
  for (const auto& c : cases) {
    rows.push_back(journalRow("001", "OK", "3/3", c.ident));
    const std::string line = gatedesk::JournalCsvLine(rows.back());
    EXPECT_EQ(line, "001,OK,3,0012,00:01:02,TX," + std::string(c.written) + ",12/31,23:59,OK") << c.ident;
  }
  // Other fields are quoted only when they must be.
  rows.push_back(journalRow("002", "O\"K", "1", "x") + ", \"late\"");
  EXPECT_EQ(gatedesk::JournalCsvLine(rows.back()),
            "002,\"O\"\"K\",1,0012,00:01:02,TX,\"X\",12/31,23:59,\"OK, \"\"late\"\"\"");

  testkit::TempRoot root;
  ASSERT_TRUE(gatedesk::ExportJournalCsv(rows, root.at("j.csv")));
  plat::odbc::Connection c;
  // To the text driver the folder is the database and each file in it a table. The table name
  // j#csv stands for j.csv.
  ASSERT_TRUE(c.open(std::string("DRIVER={") + plat::odbc::kTextDriverName + "};DBQ=" + root.path(),
                     plat::odbc::Connection::ReadOnly))
      << c.errorText();
  plat::odbc::Recordset rs;
  ASSERT_TRUE(c.query("SELECT * FROM `j#csv` ORDER BY rowid", rs)) << c.errorText();
  for (const std::string& row : rows) {
    ASSERT_FALSE(rs.eof()) << row;
    std::vector<std::string> expected = gatedesk::SplitJournalRow(row), read;
    // Without a slash find returns npos, and substr then keeps the whole field.
    expected[2] = expected[2].substr(0, expected[2].find('/'));
    // The cast matters: toupper is undefined for the negative values that bytes above 127 have
    // where char is signed.
    for (char& ch : expected[6]) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    for (size_t i = 0; i < rs.fieldCount(); ++i) read.push_back(rs.text(i));
    EXPECT_EQ(read, expected) << row;
    rs.moveNext();
  }
  // No row is left over, so the line break inside an identification did not split its record in
  // two.
  EXPECT_TRUE(rs.eof());
}

TEST(JournalTest, RowsFromMailedText) {
  const std::string a = journalRow("001", "OK", "1", "a");
  const std::string b = journalRow("002", "OK", "2", "b");
  // Rows start after the heading that ends in DIAGNOSTIC and stop at END, so the copy of the first
  // row behind END must not be returned.
  const std::string text = "NO  COMM ... DIAGNOSTIC\r\n" + a + "\r\n" + b + "\r\nEND\r\n" + a + "\r\n";
  EXPECT_EQ(gatedesk::JournalRowsFromText(text), (std::vector<std::string>{a, b}));
  // The last line long: the rows run to the end of the text.
  EXPECT_EQ(gatedesk::JournalRowsFromText("xx DIAGNOSTIC\r\n" + a + "\r\n" + b), (std::vector<std::string>{a, b}));
  EXPECT_TRUE(gatedesk::JournalRowsFromText("short").empty());
  // A text saved with bare line feeds: the first row keeps its first field.
  EXPECT_EQ(gatedesk::JournalRowsFromText("xx DIAGNOSTIC\n" + a + "\n" + b + "\n"), (std::vector<std::string>{a, b}));
}

}  // namespace
