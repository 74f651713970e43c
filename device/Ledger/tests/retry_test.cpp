// The host's retries of send jobs on real files: a try that failed for a
// passing reason waits for its next try, the queue passes it over until
// then, the last try ends the row, and a journal of an earlier version
// gains the retry columns without losing a row.  Also the settling of
// receive rows that a cut-off reception left behind.
#include <ledger/journal.h>
#include "ledger_fixture.h"

#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <ctime>

namespace ledger::testing {
namespace {

class RetryTest : public LedgerTest {
 protected:
  // Ends the taken row's try under the rule; the row's Status field after.
  int32_t endTry(uint8_t (&row)[kOutJobRowSize], int16_t code, SendRetryRule rule = {3, 60}) {
    std::memcpy(row + out_job::ErrCode.offset, &code, 2);
    const int32_t id = RowInt(row, out_job::RecId);
    EXPECT_EQ(j.endTry(folder.c_str(), row, &id, &rule), 1) << code;
    return RowInt(row, out_job::Status);
  }
  std::string retryColumns(int32_t id) {
    const auto r = rows("SELECT Status, ErrCode, TryCount, TryCode FROM T_OutLog WHERE RecId = " + std::to_string(id));
    std::string out;
    for (const plat::db::Value& v : r.at(0)) out += (out.empty() ? "" : " ") + v.asText();
    return out;
  }
  int64_t nextTry(int32_t id) { return value("SELECT NextTry FROM T_OutLog WHERE RecId = " + std::to_string(id)); }
  void due(int32_t id) { poke("UPDATE T_OutLog SET NextTry = 1 WHERE RecId = " + std::to_string(id)); }
  static int64_t now() { return static_cast<int64_t>(std::time(nullptr)); }
};

TEST_F(RetryTest, PassingFailuresWaitTheirIntervalUntilTheLastTryEndsTheRow) {
  const int32_t first = enter();
  ASSERT_EQ(release(first), 1);
  uint8_t row[kOutJobRowSize];
  ASSERT_EQ(take(row), 1);
  // Try 1: the remote line is busy.  The row waits, with the reason and
  // the time of its next try, and its ErrCode stays that of a waiting row.
  const int64_t before = now();
  EXPECT_EQ(endTry(row, 1003), kWaiting);
  EXPECT_EQ(retryColumns(first), "1 0 1 1003");
  EXPECT_GE(nextTry(first), before + 60);
  EXPECT_LE(nextTry(first), now() + 60);
  // The queue passes it over until then, and a job entered after it goes.
  const int32_t second = enter();
  ASSERT_EQ(release(second), 1);
  ASSERT_EQ(take(row), 1);
  EXPECT_EQ(RowInt(row, out_job::RecId), second);
  EXPECT_EQ(endTry(row, 0), kFinished);
  EXPECT_EQ(retryColumns(second), "16 0 0 0");
  EXPECT_EQ(take(row), 0);
  // Try 2 when its time came: the device is busy.
  due(first);
  ASSERT_EQ(take(row), 1);
  EXPECT_EQ(RowInt(row, out_job::RecId), first);
  EXPECT_EQ(endTry(row, 130), kWaiting);
  EXPECT_EQ(retryColumns(first), "1 0 2 130");
  // Try 3, the last: the device does not answer.  The row ends failed with
  // that reason, and nothing waits any more.
  due(first);
  ASSERT_EQ(take(row), 1);
  EXPECT_EQ(endTry(row, -1), kFinished);
  EXPECT_EQ(retryColumns(first), "16 -1 3 -1");
  EXPECT_EQ(nextTry(first), 0);
  EXPECT_EQ(take(row), 0);
}

TEST_F(RetryTest, OnlyPassingReasonsAreTriedAgain) {
  struct Case {
    int16_t code;
    int64_t status;
  };
  // Busy device, device off or unplugged, its port closed to the user or
  // held by another program, remote busy or not answering: again.  A
  // success, a cancel, an interrupted job, a refused or broken
  // transmission, a full memory: ended at once.
  const Case cases[] = {{128, 1},   {130, 1},  {140, 1},   {141, 1},  {10, 1},    {1038, 1},  {-1, 1},
                        {-400, 1},  {1024, 1}, {-406, 1},  {-407, 1}, {1003, 1},  {1022, 1},  {0, 16},
                        {1040, 16}, {-10, 16}, {1001, 16}, {24, 16},  {1037, 16}, {-101, 16}, {1033, 16}};
  for (const Case& c : cases) {
    const int32_t id = enter();
    ASSERT_EQ(release(id), 1);
    uint8_t row[kOutJobRowSize];
    ASSERT_EQ(take(row), 1);
    EXPECT_EQ(endTry(row, c.code), c.status) << c.code;
    EXPECT_EQ(value("SELECT Status FROM T_OutLog WHERE RecId = " + std::to_string(id)), c.status) << c.code;
    poke("UPDATE T_OutLog SET Status = 16, DelFlag = 1 WHERE RecId = " + std::to_string(id));
  }
  // One try in all: a busy device's code ends the row, where without a
  // rule it goes back into the queue at once.
  const int32_t id = enter();
  ASSERT_EQ(release(id), 1);
  uint8_t row[kOutJobRowSize];
  ASSERT_EQ(take(row), 1);
  EXPECT_EQ(endTry(row, 130, {1, 60}), kFinished);
  EXPECT_EQ(retryColumns(id), "16 130 1 130");
  // No rule: the device's codes alone, as MfpDoingNowDone.
  const int32_t whole = 0;
  ASSERT_EQ(j.retry(folder.c_str(), &id, &whole), 1);
  ASSERT_EQ(take(row), 1);
  EXPECT_EQ(endTry(row, 130, {0, 60}), kWaiting);
  EXPECT_EQ(retryColumns(id), "1 0 0 0");
  EXPECT_EQ(nextTry(id), 0);
}

TEST_F(RetryTest, TriesThatSendNoPageMoreEndTheJobAlsoWithoutARuleOfTries) {
  // Each step: the rule, the code the try ended with and the pages sent in
  // all after it (of the job's three); then the row's Status, ErrCode,
  // TryCount and TryCode, and the Status and ErrCode given back in the row.
  struct Step {
    SendRetryRule rule;
    int16_t code;
    const char* sent;
    const char* columns;
    int32_t status, errCode;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const SendRetryRule none{0, 60}, three{3, 60};
  const Case cases[] = {
      {"without a rule, a resumed fax of which no page more goes ends after three such tries",
       {{none, 128, "1", "1 0 0 0", kWaiting, 128},
        {none, 128, "1", "1 0 1 128", kWaiting, 128},
        {none, 128, "1", "1 0 2 128", kWaiting, 128},
        {none, 128, "1", "16 -405 3 128", kFinished, -405}}},
      {"without a rule, a try that sends a page more counts from the start again",
       {{none, 128, "", "1 0 1 128", kWaiting, 128},
        {none, 128, "", "1 0 2 128", kWaiting, 128},
        {none, 128, "1", "1 0 0 0", kWaiting, 128},
        {none, 128, "1", "1 0 1 128", kWaiting, 128},
        {none, 0, "3", "16 0 0 0", kFinished, 0}}},
      {"without a rule, a busy device's other codes queue the fax again without end",
       {{none, 130, "", "1 0 0 0", kWaiting, 130},
        {none, 130, "", "1 0 0 0", kWaiting, 130},
        {none, 130, "", "1 0 0 0", kWaiting, 130},
        {none, 140, "", "1 0 0 0", kWaiting, 140}}},
      {"under a rule, a last try that left pages unsent says so",
       {{three, 128, "1", "1 0 1 128", kWaiting, 128},
        {three, 1003, "1", "1 0 2 1003", kWaiting, 1003},
        {three, 128, "2", "16 -405 3 128", kFinished, -405}}},
      {"under a rule, a last try for another reason keeps its code",
       {{three, 128, "1", "1 0 1 128", kWaiting, 128},
        {three, 128, "2", "1 0 2 128", kWaiting, 128},
        {three, 130, "2", "16 130 3 130", kFinished, 130}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Entered as the fax sender enters a job: no page sent yet.
    const int32_t id = enter(0, {{"CSPages", "0"}});
    ASSERT_EQ(release(id), 1);
    for (const Step& s : c.steps) {
      uint8_t row[kOutJobRowSize];
      ASSERT_EQ(take(row), 1);
      ASSERT_EQ(RowInt(row, out_job::RecId), id);
      PutFieldText(row, out_job::CSPages, s.sent);
      EXPECT_EQ(endTry(row, s.code, s.rule), s.status) << s.code << " " << s.sent;
      EXPECT_EQ(retryColumns(id), s.columns) << s.code << " " << s.sent;
      EXPECT_EQ(static_cast<int16_t>(RowInt(row, out_job::ErrCode)), s.errCode) << s.code << " " << s.sent;
      due(id);
    }
    poke("UPDATE T_OutLog SET Status = 16, DelFlag = 1 WHERE RecId = " + std::to_string(id));
  }
}

TEST_F(RetryTest, TheUserCancelsAWaitingJobOrSendsItAgainAtOnce) {
  const int32_t id = enter();
  ASSERT_EQ(release(id), 1);
  uint8_t row[kOutJobRowSize];
  ASSERT_EQ(take(row), 1);
  ASSERT_EQ(endTry(row, 1003), kWaiting);
  // Resent by the user: at once, with its tries counted from the start.
  const int32_t whole = 0;
  ASSERT_EQ(j.retry(folder.c_str(), &id, &whole), 1);
  EXPECT_EQ(retryColumns(id), "1 0 0 0");
  EXPECT_EQ(nextTry(id), 0);
  ASSERT_EQ(take(row), 1);
  ASSERT_EQ(endTry(row, 1003), kWaiting);
  // Cancelled while it waits: ended as cancelled, never taken again.
  EXPECT_EQ(j.cancel(folder.c_str(), &id), 1);
  EXPECT_EQ(retryColumns(id), "16 1040 1 1003");
  due(id);
  EXPECT_EQ(take(row), 0);
  // A cancel asked while a try runs is not undone by that try's failure.
  const int32_t other = enter();
  ASSERT_EQ(release(other), 1);
  ASSERT_EQ(take(row), 1);
  ASSERT_EQ(j.cancel(folder.c_str(), &other), 1);
  EXPECT_EQ(endTry(row, 1003), kFinished);
  // A deleted waiting row's id comes back untried.
  poke("UPDATE T_OutLog SET Status = 1, NextTry = 99999999999, TryCount = 2, DelFlag = 1 WHERE RecId = " +
       std::to_string(other));
  EXPECT_EQ(enter(), other);
  EXPECT_EQ(retryColumns(other), "3 0 0 0");
  EXPECT_EQ(nextTry(other), 0);
}

TEST_F(RetryTest, AJournalOfAnEarlierVersionGainsTheRetryColumnsAndKeepsItsRows) {
  // The send table as an earlier version made it: the 26 columns alone,
  // with a waiting row and a finished one.
  plat::db::Table old = OutLogTable();
  old.columns.resize(26);
  old.indexes.resize(1);  // its primary key alone
  plat::db::Schema schema;
  schema.tables.push_back(old);
  ASSERT_EQ(plat::db::Database::create(folder + "SndLogbook.mdb", schema), plat::db::Result::Ok);
  const std::string columns =
      "RecId, JobId, Status, ErrCode, DRVName, DRVType, PortId, JobFile, Pages, EntryTime, EndTime, BcId, APName, "
      "OFName, ComName, CSName, CSNumber, CSSubAdr, CSPass, CSRemote, CSPages, CSBps, CSRetry, CSDuration, DelFlag, "
      "RestRecCnt";
  poke("INSERT INTO T_OutLog (" + columns +
       ") VALUES (1, 0, 16, 1003, 'FaxDriver', 0, 2, 'SND00001.rqt', 3, '26/01/02 10:00:00', '01/02/26 10:01:00', 0, "
       "'', 'Old letter', 'PC', 'Ann', '0123', '', '', '', 0, 0, 2, 0, 0, 0)");
  poke("INSERT INTO T_OutLog (" + columns +
       ") VALUES (2, 0, 1, 0, 'FaxDriver', 0, 2, 'SND00002.rqt', 1, '26/01/02 11:00:00', '', 0, '', 'Waiting one', "
       "'PC', 'Bob', '0456', '', '', '', 0, 0, 0, 0, 0, 0)");
  // The port controller's next take upgrades the table and takes the
  // waiting row; the finished one keeps every column it had.
  uint8_t row[kOutJobRowSize];
  ASSERT_EQ(take(row), 1);
  EXPECT_EQ(RowInt(row, out_job::RecId), 2);
  EXPECT_EQ(value("SELECT COUNT(*) FROM pragma_table_info('T_OutLog')"), 30);
  const std::string broadcastIndex =
      "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'T_OutLog.BcId' AND sql LIKE '%BcId%)'";
  EXPECT_EQ(value(broadcastIndex), 1);
  EXPECT_EQ(text("SELECT '[' || EntryOwner || ']' FROM T_OutLog WHERE RecId = 1"), "[]");  // entered by nobody known
  EXPECT_EQ(retryColumns(1), "16 1003 0 0");
  EXPECT_EQ(text("SELECT OFName || '|' || CSRetry || '|' || EndTime FROM T_OutLog WHERE RecId = 1"),
            "Old letter|2|01/02/26 10:01:00");
  EXPECT_EQ(endTry(row, 1003), kWaiting);
  EXPECT_EQ(retryColumns(2), "1 0 1 1003");
  // New rows and the archive's copies carry the columns too.
  EXPECT_EQ(enter(), 3);
  EXPECT_EQ(retryColumns(3), "3 0 0 0");
  // A journal that has every column but not yet the broadcast index (a long
  // history made every broadcast look read all of it) gains it too.
  poke("DROP INDEX \"T_OutLog.BcId\"");
  EXPECT_EQ(enter(), 4);
  EXPECT_EQ(value(broadcastIndex), 1);
  EXPECT_EQ(value("SELECT COUNT(*) FROM T_OutLog"), 4);
  // Where the index cannot be made (as on a full disk; here a table holds
  // its name), every operation still works, without it.
  poke("DROP INDEX \"T_OutLog.BcId\"");
  poke("CREATE TABLE \"T_OutLog.BcId\" (x)");
  EXPECT_EQ(enter(), 5);
  EXPECT_EQ(enter(), 6);
  EXPECT_EQ(value("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'T_OutLog.BcId'"), 0);
}

TEST_F(LedgerTest, ReceiveRowsACutOffReceptionLeftAreEndedOrRemoved) {
  uint8_t row[kInJobRowSize];
  std::memset(row, 0, sizeof row);
  row[in_job::JobId.offset] = '1';
  row[in_job::DRVType.offset] = '0';
  row[in_job::PortId.offset] = '4';
  int32_t id = 0;
  // Row 1: its fax was stored.  Row 2: the noted reception.  Row 3: cut
  // off before it was noted, its file never came.  Row 4: finished.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(j.createRecv(inFolder.c_str(), row, &id), 1);
  ASSERT_TRUE(testkit::writeFile(inFolder + "RCV00001.tif", "pages"));
  ASSERT_EQ(j.recvReady(inFolder.c_str(), row, &id), 1);
  const int32_t noted = 2;
  EXPECT_EQ(j.settleRecv(inFolder.c_str(), &noted), 1);
  EXPECT_EQ(rows("SELECT RecId, Status, ErrCode, DelFlag FROM T_InLog ORDER BY RecId", "RcvLogbook.mdb"),
            (std::vector<std::vector<plat::db::Value>>{{1, 16, 0, 0}, {2, 2, 0, 0}, {3, 2, 0, 1}, {4, 16, 0, 0}}));
  // The next reception takes the removed row's id and file name.
  ASSERT_EQ(j.createRecv(inFolder.c_str(), row, &id), 1);
  EXPECT_EQ(id, 3);
  // A folder without a receive journal has nothing to settle.
  EXPECT_EQ(j.settleRecv(folder.c_str(), &noted), 1);
  EXPECT_FALSE(plat::path::exists(folder + "RcvLogbook.mdb"));
}

}  // namespace
}  // namespace ledger::testing
