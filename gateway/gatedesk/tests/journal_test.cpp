#include <gatedesk/Journal.h>
#include <gtest/gtest.h>
#include <testkit/suite_root.h>

namespace {

// A row laid out in the machine's columns.
std::string journalRow(const char* no, const char* comm, const char* pages, const char* ident) {
  char row[128];
  std::snprintf(row, sizeof row, "%-3s %-5s %-7s %-4s %-8s %-3s %-20s %-6s %-5s %s", no, comm, pages, "0012",
                "00:01:02", "TX", ident, "12/31", "23:59", "OK");
  return row;
}

TEST(JournalTest, RowsSplitAndExport) {
  const std::string row = journalRow("001", "OK", "3/3", "abc Corp");
  ASSERT_EQ(row.size(), 72u);
  std::vector<std::string> f = gatedesk::SplitJournalRow(row);
  EXPECT_EQ(f, (std::vector<std::string>{"001", "OK", "3/3", "0012", "00:01:02", "TX", "abc Corp", "12/31", "23:59",
                                          "OK"}));
  EXPECT_EQ(gatedesk::JournalCsvLine(row), "001,OK,3,0012,00:01:02,TX,\"ABC CORP\",12/31,23:59,OK");
  EXPECT_EQ(gatedesk::JournalCsvLine(journalRow("", "OK", "12", "x")), ",OK,12,0012,00:01:02,TX,\"X\",12/31,23:59,OK");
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
  EXPECT_FALSE(gatedesk::ExportJournalCsv({}, ""));
  ASSERT_TRUE(gatedesk::ExportJournalCsv({}, root.at("empty")));
  EXPECT_EQ(testkit::readFile(root.at("empty.csv")), std::string(gatedesk::kJournalCsvHeader) + "\r\n");
  ASSERT_TRUE(gatedesk::ExportJournalCsv({journalRow("001", "OK", "1", "a"), ""}, root.at("j.csv")));
  EXPECT_EQ(testkit::readFile(root.at("j.csv")), std::string(gatedesk::kJournalCsvHeader) +
                                                     "\r\n001,OK,1,0012,00:01:02,TX,\"A\",12/31,23:59,OK\r\n\r\n");
  EXPECT_FALSE(gatedesk::ExportJournalCsv({}, root.at("no/such/j.csv")));
}

TEST(JournalTest, RowsFromMailedText) {
  const std::string a = journalRow("001", "OK", "1", "a");
  const std::string b = journalRow("002", "OK", "2", "b");
  const std::string text = "NO  COMM ... DIAGNOSTIC\r\n" + a + "\r\n" + b + "\r\nEND\r\n" + a + "\r\n";
  EXPECT_EQ(gatedesk::JournalRowsFromText(text), (std::vector<std::string>{a, b}));
  // The last line long: the rows run to the end of the text.
  EXPECT_EQ(gatedesk::JournalRowsFromText("xx DIAGNOSTIC\r\n" + a + "\r\n" + b), (std::vector<std::string>{a, b}));
  EXPECT_TRUE(gatedesk::JournalRowsFromText("short").empty());
}

}  // namespace
