// The journal's texts and paths on their own.
#include <ledger/journal.h>

#include <plat/path.h>

#include <gtest/gtest.h>

#include <cstring>

namespace ledger {
namespace {

TEST(JournalTexts, EntryTimeIsYearFirstAndEndTimeMonthFirst) {
  std::tm t{};
  t.tm_year = 101;  // 2001
  t.tm_mon = 1;
  t.tm_mday = 3;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  EXPECT_EQ(EntryTimeText(t), "01/02/03 09:05:07");
  EXPECT_EQ(EndTimeText(t), "02/03/01 09:05:07");
}

TEST(JournalTexts, FieldsReadAndWriteWithinTheirWidth) {
  uint8_t r[16] = {};
  std::memcpy(r, "ab  \0zz", 7);
  EXPECT_EQ(FieldText(r, {0, 8}), "ab");
  EXPECT_EQ(FieldText(r, {0, 1}), "a");
  // Cut at a character boundary: the two-byte letter does not fit.
  uint8_t w[8];
  std::memset(w, 0, sizeof w);
  PutFieldText(w, {0, 4}, "abc\xC3\xA9");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(w)), "abc");
  for (const auto& [text, ok] : std::vector<std::pair<std::string, bool>>{
           {" 12 ", true}, {"-10", true}, {"+3", true}, {"", false}, {"1.5", false}, {"12a", false}, {"-", false}})
    EXPECT_EQ(ParseInteger(text).has_value(), ok) << text;
}

TEST(JournalTexts, FoldersGetTheFileNameAppended) {
  EXPECT_EQ(JournalPath("/data/out/", kSendFile), "/data/out/SndLogbook.mdb");
  EXPECT_EQ(JournalPath("/data/out", kSendFile), "/data/out/SndLogbook.mdb");
  EXPECT_EQ(JournalPath("C:\\Fax\\Out\\", kReceiveFile), plat::path::fromWindows("C:\\Fax\\Out\\RcvLogbook.mdb"));
}

TEST(JournalTables, ColumnsStandInTheirOrder) {
  std::string names;
  for (const auto& c : OutLogTable().columns) names += c.name + " ";
  EXPECT_EQ(names,
            "RecId JobId Status ErrCode DRVName DRVType PortId JobFile Pages EntryTime EndTime BcId APName OFName "
            "ComName CSName CSNumber CSSubAdr CSPass CSRemote CSPages CSBps CSRetry CSDuration DelFlag RestRecCnt "
            "TryCount TryCode NextTry EntryOwner ");  // the host's own after the columns of every journal
  names.clear();
  for (const auto& c : InLogTable().columns) names += c.name + " ";
  EXPECT_EQ(names,
            "RecId JobId Status ErrCode DRVType PortId JobFile ScanPages EntryTime EndTime CSRemote CSSubAdr CSPass "
            "CSPages CSBps CSDuration DelFlag ");
}

}  // namespace
}  // namespace ledger
