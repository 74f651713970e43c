// The send queue on real files: entering, naming, releasing, taking and
// ending jobs, broadcasts, and the journal viewer's retry, cancel and
// delete.
#include "ledger_fixture.h"
#include "operations.h"

#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace ledger::testing {
namespace {

TEST_F(LedgerTest, FirstEntryMakesTheFileAndRowsGetTheirColumns) {
  ASSERT_FALSE(plat::path::exists(folder + "SndLogbook.mdb"));
  EXPECT_EQ(enter(0, {{"OFName", "Letter's draft"}, {"CSName", "O'Brien; DROP TABLE T_OutLog"}, {"CSPages", ""}}), 1);
  EXPECT_TRUE(plat::path::exists(folder + "SndLogbook.mdb"));
  const auto r = rows("SELECT RecId, JobId, Status, ErrCode, DRVName, JobFile, Pages, BcId, OFName, CSName, "
                      "CSPages, DelFlag, RestRecCnt, EntryTime FROM T_OutLog");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0].asInteger(), 1);
  EXPECT_EQ(r[0][1].asInteger(), 0);
  EXPECT_EQ(r[0][2].asInteger(), kEntered);
  EXPECT_EQ(r[0][3].asInteger(), 0);
  EXPECT_EQ(r[0][4].asText(), "FaxDriver");
  EXPECT_EQ(r[0][5].asText(), "SND00000.rqt");
  EXPECT_EQ(r[0][6].asInteger(), 3);
  EXPECT_EQ(r[0][7].asInteger(), 0);
  EXPECT_EQ(r[0][8].asText(), "Letter's draft");
  EXPECT_EQ(r[0][9].asText(), "O'Brien; DROP TABLE T_OutLog");
  EXPECT_TRUE(r[0][10].isNull());  // an empty optional count is left out
  EXPECT_EQ(r[0][11].asInteger(), 0);
  EXPECT_EQ(r[0][12].asInteger(), 0);
  EXPECT_EQ(r[0][13].asText().size(), 17u);  // yy/mm/dd hh:mm:ss
  // The second entry finds the file; the primary key holds.
  EXPECT_EQ(enter(), 2);
  plat::db::Database db;
  ASSERT_EQ(plat::db::Database::open(folder + "SndLogbook.mdb", db), plat::db::Result::Ok);
  EXPECT_EQ(db.execute("UPDATE T_OutLog SET RecId = 1 WHERE RecId = 2"), plat::db::Result::Constraint);
}

TEST_F(LedgerTest, RecordIdsAreReusedAppendedOrRefused) {
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(enter(), i);
  EXPECT_EQ(enter(), 6);
  // A deleted lone job's id comes back.
  poke("UPDATE T_OutLog SET DelFlag = 1 WHERE RecId = 3");
  EXPECT_EQ(enter(), 3);
  // A deleted broadcast row whose broadcast still has a live row beyond
  // entry is passed over for a later reusable row.
  poke("UPDATE T_OutLog SET BcId = 1, DelFlag = 1 WHERE RecId = 1");
  poke("UPDATE T_OutLog SET BcId = 1, Status = 1 WHERE RecId = 2");
  poke("UPDATE T_OutLog SET DelFlag = 1 WHERE RecId = 5");
  EXPECT_EQ(enter(), 5);
  EXPECT_EQ(enter(), 7);
  // Its broadcast's live rows all still entered: reusable.
  poke("UPDATE T_OutLog SET Status = 3 WHERE RecId = 2");
  EXPECT_EQ(enter(), 1);
  // The highest id 999 with nothing reusable: the queue is full.
  poke("UPDATE T_OutLog SET RecId = 999 WHERE RecId = 7");
  EXPECT_EQ(enter(), 1000);
  EXPECT_EQ(value("SELECT COUNT(*) FROM T_OutLog"), 7);
}

// `count` finished lone jobs from id `first` on, an entry time a second
// apart in id order, as a long history leaves them.
std::string finishedRows(int first, int count) {
  return "INSERT INTO T_OutLog (RecId, JobId, Status, ErrCode, DRVName, DRVType, PortId, JobFile, Pages, EntryTime, "
         "EndTime, BcId, APName, OFName, ComName, CSName, CSNumber, CSSubAdr, CSPass, CSRemote, DelFlag) "
         "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(first) + " UNION ALL SELECT i + 1 FROM n WHERE i < " +
         std::to_string(first + count - 1) + ") SELECT i, 0, 16, 0, 'FaxDriver', 0, 2, printf('SND%05d.rqt', i), 1, "
         "printf('25/01/01 %02d:%02d:%02d', i / 3600, (i / 60) % 60, i % 60), '', 0, '', 'Doc ' || i, 'DESK1', "
         "'Name ' || i, '0123', '', '', '', 0 FROM n";
}

TEST_F(LedgerTest, FinishedHistoryMakesRoomAndKeepsEveryRowWithItsPages) {
  ASSERT_EQ(enter(), 1);
  poke("DELETE FROM T_OutLog");
  poke(finishedRows(1, 999));
  // A finished broadcast (ids 10 and 11), a job the port controller's next
  // start sends again (-10) and one waiting among the oldest rows.
  poke("UPDATE T_OutLog SET BcId = 10, JobFile = 'SND00010.rqt' WHERE RecId IN (10, 11)");
  poke("UPDATE T_OutLog SET ErrCode = -10 WHERE RecId = 12");
  poke("UPDATE T_OutLog SET Status = 1 WHERE RecId = 13");
  for (const char* f : {"SND00001.tif", "SND00001.rqt", "SND00010.tif", "SND00010.rqt"})
    ASSERT_TRUE(testkit::writeFile(folder + f, f));

  // The next send is queued under an id of the queue.
  const int32_t id = enter();
  EXPECT_GE(id, 1);
  EXPECT_LE(id, 999);
  // The oldest finished rows moved above 999, each with its own columns
  // and its pages under the new id's name; nothing is lost.
  EXPECT_EQ(value("SELECT COUNT(*) FROM T_OutLog WHERE DelFlag = 0"), 1000);
  EXPECT_GE(value("SELECT COUNT(*) FROM T_OutLog WHERE RecId > 999"), 100);
  EXPECT_EQ(text("SELECT JobFile FROM T_OutLog WHERE OFName = 'Doc 1' AND DelFlag = 0"), "SND01000.rqt");
  EXPECT_EQ(testkit::readFile(folder + "SND01000.tif"), "SND00001.tif");
  EXPECT_EQ(testkit::readFile(folder + "SND01000.rqt"), "SND00001.rqt");
  EXPECT_FALSE(plat::path::exists(folder + "SND00001.tif"));
  // The broadcast went whole: one new key for both rows and their file.
  const auto bc = rows("SELECT RecId, BcId, JobFile FROM T_OutLog WHERE OFName IN ('Doc 10', 'Doc 11') AND DelFlag = 0 "
                       "ORDER BY RecId");
  ASSERT_EQ(bc.size(), 2u);
  EXPECT_GT(bc[0][0].asInteger(), 999);
  EXPECT_EQ(bc[0][1].asInteger(), bc[0][0].asInteger());
  EXPECT_EQ(bc[1][1].asInteger(), bc[0][0].asInteger());
  EXPECT_EQ(bc[0][2].asText(), bc[1][2].asText());
  EXPECT_EQ(testkit::readFile(folder + bc[0][2].asText().substr(0, 8) + ".tif"), "SND00010.tif");
  // Rows still to be sent keep their ids.
  EXPECT_EQ(value("SELECT RecId FROM T_OutLog WHERE OFName = 'Doc 12' AND DelFlag = 0"), 12);
  EXPECT_EQ(value("SELECT RecId FROM T_OutLog WHERE OFName = 'Doc 13' AND DelFlag = 0"), 13);

  // An archived row is history: it is not queued again, and the port
  // controller's start leaves it; it can still be deleted with its pages.
  int32_t archived = 1000, whole = 0;
  EXPECT_EQ(j.retry(folder.c_str(), &archived, &whole), kRetryRefused);
  int32_t all = -1;
  poke("UPDATE T_OutLog SET ErrCode = -10 WHERE RecId = 1001");
  EXPECT_EQ(release(all), 1);
  EXPECT_EQ(value("SELECT Status FROM T_OutLog WHERE RecId = 1001"), 16);
  EXPECT_EQ(del(1000), 1);
  EXPECT_FALSE(plat::path::exists(folder + "SND01000.tif"));
  // A deleted archive id never comes back to the queue.
  for (int i = 0; i < 5; ++i) EXPECT_LE(enter(), 999);
}

TEST_F(LedgerTest, TenThousandFinishedRowsNeverRefuseTheNextSend) {
  ASSERT_EQ(enter(), 1);
  poke("DELETE FROM T_OutLog");
  poke(finishedRows(1, 10000));
  poke("UPDATE T_OutLog SET JobFile = printf('SND%05d.rqt', RecId)");
  // The queue's ids full of finished history: each further send is queued.
  for (int i = 0; i < 250; ++i) {
    const int32_t id = enter();
    ASSERT_GE(id, 1) << i;
    ASSERT_LE(id, 999) << i;
    int32_t r = id;
    ASSERT_EQ(j.waitReady(folder.c_str(), &r), 1);
    uint8_t row[kOutJobRowSize];
    ASSERT_EQ(take(row), 1);
    ASSERT_EQ(end(row, 0), 1);
  }
  EXPECT_EQ(value("SELECT COUNT(*) FROM T_OutLog WHERE DelFlag = 0"), 10250);
  EXPECT_EQ(value("SELECT COUNT(DISTINCT OFName) FROM T_OutLog WHERE DelFlag = 0 AND OFName LIKE 'Doc %'"), 10000);
  // Only jobs still to be sent fill the queue.
  poke("UPDATE T_OutLog SET Status = 1, DelFlag = 0 WHERE RecId <= 999");
  EXPECT_EQ(enter(), kTableFull);
}

TEST_F(LedgerTest, NumbersThatAreNoIntegersWriteNothing) {
  ASSERT_EQ(enter(), 1);
  for (const char* pages : {"3x", "1.5", "--1"}) EXPECT_EQ(enter(0, {{"Pages", pages}}), kStatementFailed) << pages;
  EXPECT_EQ(enter(0, {{"CSRetry", "9;"}}), kStatementFailed);
  // A number beyond its column's range fails the statement.
  EXPECT_EQ(enter(0, {{"CSPages", "999"}}), kStatementFailed);
  EXPECT_EQ(value("SELECT COUNT(*) FROM T_OutLog"), 1);
}

// A record's fields are counted in characters, so a name holds its width
// in any script; a record laid out by bytes reads as it always did.
TEST_F(LedgerTest, RecordFieldsCountCharactersAndByteRecordsReadAsBefore) {
  std::string u16;
  for (int i = 0; i < 16; ++i) u16 += "\xC3\xBC";  // 16 "ü", 32 bytes
  ASSERT_EQ(enter(0, {{"CSName", u16}, {"CSNumber", "0777"}}), 1);
  std::string cjk32;
  for (int i = 0; i < 8; ++i) cjk32 += "株式会社";  // 32 characters, 96 bytes
  const std::string ascii = SendJob({{"CSNumber", "0888"}, {"RestRecCnt", "0"}});
  const std::string record = ascii.substr(0, send_job::CSName.offset) + cjk32 +
                             ascii.substr(send_job::CSName.offset + send_job::CSName.width);
  int32_t lone = 0;
  ASSERT_EQ(j.create(folder.c_str(), record.c_str(), &lone), 2);
  // A record that ends before its last character is refused whole.
  const std::string cut = record.substr(0, record.size() - 10);
  EXPECT_EQ(j.create(folder.c_str(), cut.c_str(), &lone), kStatementFailed);
  const auto r = rows("SELECT CSName, CSNumber, DelFlag FROM T_OutLog ORDER BY RecId");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0][0].asText(), u16);
  EXPECT_EQ(r[0][1].asText(), "0777");
  EXPECT_EQ(r[1][0].asText(), cjk32);
  EXPECT_EQ(r[1][1].asText(), "0888");
  EXPECT_EQ(r[1][2].asInteger(), 0);
}

TEST_F(LedgerTest, BroadcastSharesItsJobFileAndGoesOutDownToItsLastRow) {
  const int32_t first = enter(1000, {{"JobFile", "SND00000.rqt"}, {"RestRecCnt", "2"}});
  ASSERT_EQ(first, 1);
  EXPECT_EQ(j.rename(folder.c_str(), &first), 1);
  // A lone job entered before the broadcast's further rows.
  ASSERT_EQ(enter(), 2);
  ASSERT_EQ(enter(first, {{"RestRecCnt", "1"}}), 3);
  ASSERT_EQ(enter(first, {{"RestRecCnt", "0"}}), 4);
  EXPECT_EQ(rows("SELECT BcId, JobFile FROM T_OutLog WHERE BcId <> 0 ORDER BY RecId"),
            (std::vector<std::vector<plat::db::Value>>{
                {1, "SND00001.rqt"}, {1, "SND00001.rqt"}, {1, "SND00001.rqt"}}));
  // Nothing is waiting before the release.
  uint8_t row[kOutJobRowSize];
  EXPECT_EQ(take(row), 0);
  EXPECT_TRUE(std::all_of(row + 8, row + sizeof row, [](uint8_t b) { return b == 0; }));
  poke("UPDATE T_OutLog SET EntryTime = '01/02/03 09:05:07'");
  for (int32_t id = 1; id <= 4; ++id) ASSERT_EQ(release(id), 1);
  std::vector<int32_t> order;
  while (take(row) == 1) {
    order.push_back(RowInt(row, out_job::RestRecCnt));
    EXPECT_EQ(RowInt(row, out_job::Status), kWaiting);  // as read
    EXPECT_EQ(value("SELECT Status FROM T_OutLog WHERE RecId = " + std::to_string(RowInt(row, out_job::RecId))),
              kSending);
  }
  // Same entry time: the lone job (BcId 0) first, then RestRecCnt 2, 1, 0.
  EXPECT_EQ(order, (std::vector<int32_t>{0, 2, 1, 0}));
}

TEST_F(LedgerTest, TakenRowCarriesItsColumnsInTheirFields) {
  ASSERT_EQ(enter(0, {{"CSNumber", "0123-456"}, {"OFName", "Quarterly report with a very long title that is cut"},
                      {"CSBps", "14400"}, {"RestRecCnt", "0"}}),
            1);
  ASSERT_EQ(release(1), 1);
  uint8_t row[kOutJobRowSize];
  ASSERT_EQ(take(row), 1);
  EXPECT_EQ(RowInt(row, out_job::RecId), 1);
  EXPECT_EQ(RowText(row, out_job::JobId), "0");
  EXPECT_EQ(RowText(row, out_job::DRVName), "FaxDriver");
  EXPECT_EQ(RowText(row, out_job::JobFile), "SND00000.rqt");
  EXPECT_EQ(RowText(row, out_job::Pages), "3");
  EXPECT_EQ(RowText(row, out_job::CSNumber), "0123-456");
  EXPECT_EQ(RowText(row, out_job::OFName), "Quarterly report with a very lon");
  EXPECT_EQ(RowText(row, out_job::CSBps), "14400");
  EXPECT_EQ(RowText(row, out_job::EndTime), "");  // shorter texts leave the caller's zeros
  EXPECT_EQ(row[out_job::JobFile.offset + 12], 0);
}

TEST_F(LedgerTest, ARowReadByItsIdIsTheJournalsAndNothingIsWritten) {
  ASSERT_EQ(enter(0, {{"CSNumber", "03-5555,12"}, {"CSName", "Smith & Co"}}), 1);
  ASSERT_EQ(release(1), 1);
  uint8_t taken[kOutJobRowSize];
  ASSERT_EQ(take(taken), 1);
  uint8_t row[kOutJobRowSize] = {};
  EXPECT_EQ(ReadSendRecord(folder, 1, row), 1);
  EXPECT_EQ(RowInt(row, out_job::RecId), 1);
  EXPECT_EQ(RowInt(row, out_job::Status), 2);
  EXPECT_EQ(RowText(row, out_job::CSNumber), "03-5555,12");
  EXPECT_EQ(RowText(row, out_job::CSName), "Smith & Co");
  EXPECT_EQ(value("SELECT Status FROM T_OutLog WHERE RecId = 1"), 2);
  uint8_t none[kOutJobRowSize] = {};
  EXPECT_EQ(ReadSendRecord(folder, 7, none), kNothing);
  EXPECT_EQ(RowText(none, out_job::CSNumber), "");
}

TEST_F(LedgerTest, EndOfAJobSetsItsResultOrQueuesItAgain) {
  struct Case {
    int16_t code;
    int64_t status, errCode;
  };
  const Case cases[] = {{0, 16, 0}, {128, 1, 0}, {140, 1, 0}, {127, 16, 127}, {141, 16, 141}, {-10, 16, -10},
                        {1040, 16, 1040}};
  for (const Case& c : cases) {
    const int32_t id = enter();
    ASSERT_EQ(release(id), 1);
    uint8_t row[kOutJobRowSize];
    ASSERT_EQ(take(row), 1);
    std::memcpy(row + out_job::CSPages.offset, " 2", 2);
    std::memcpy(row + out_job::CSRemote.offset, "Acme Fax 01", 11);
    ASSERT_EQ(end(row, c.code), 1) << c.code;
    const std::string where = " FROM T_OutLog WHERE RecId = " + std::to_string(id);
    EXPECT_EQ(value("SELECT Status" + where), c.status) << c.code;
    EXPECT_EQ(value("SELECT ErrCode" + where), c.errCode) << c.code;
    EXPECT_EQ(RowInt(row, out_job::Status), c.status) << c.code;  // given back to the caller
    EXPECT_EQ(value("SELECT CSPages" + where), 2);
    EXPECT_EQ(text("SELECT CSRemote" + where), "Acme Fax 01");
    // month first, written into the row padded to its field
    const std::string endTime = text("SELECT EndTime" + where);
    EXPECT_EQ(endTime.size(), 17u);
    EXPECT_EQ(RowText(row, out_job::EndTime), endTime + "   ");
    poke("UPDATE T_OutLog SET Status = 16, DelFlag = 1 WHERE RecId = " + std::to_string(id));
  }
}

TEST_F(LedgerTest, StartOfThePortControllerQueuesInterruptedRowsAgain) {
  for (int i = 0; i < 4; ++i) ASSERT_EQ(release(enter()), 1);
  poke("UPDATE T_OutLog SET Status = 2 WHERE RecId = 1");
  poke("UPDATE T_OutLog SET Status = 16, ErrCode = -10 WHERE RecId = 2");
  poke("UPDATE T_OutLog SET Status = 16, ErrCode = 3 WHERE RecId = 3");
  poke("UPDATE T_OutLog SET Status = 3 WHERE RecId = 4");
  const int32_t all = -1;
  EXPECT_EQ(j.waitReady(folder.c_str(), &all), 1);
  EXPECT_EQ(rows("SELECT Status, ErrCode FROM T_OutLog ORDER BY RecId"),
            (std::vector<std::vector<plat::db::Value>>{{1, 0}, {1, -10}, {16, 3}, {3, 0}}));
  // Releasing an id that is not entered changes nothing and succeeds.
  EXPECT_EQ(release(3), 1);
  EXPECT_EQ(value("SELECT Status FROM T_OutLog WHERE RecId = 3"), 16);
}

// Rows whose sender process ended between their entry and their release
// end as failed at the next sender's start; rows of a sender at work, of
// another computer and of an older journal (no owner) stay entered.
TEST_F(LedgerTest, RowsLeftEnteredBySendersThatEndedFailAndOthersStay) {
  // A sender process: enters one row, names its files, tells its id and
  // ends, at once or when the pipe `hold` is closed by the test.
  int hold[2];
  ASSERT_EQ(::pipe(hold), 0);
  auto sender = [&](int32_t broadcast, const std::map<std::string, std::string>& fields, bool held = false,
                    const char* computer = nullptr) {
    int told[2];
    EXPECT_EQ(::pipe(told), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (computer != nullptr) ::setenv("NORVALENT_COMPUTER_NAME", computer, 1);
      int32_t id = enter(broadcast, fields);
      if (id > 0) j.rename(folder.c_str(), &id);
      (void)!::write(told[1], &id, sizeof id);
      ::close(hold[1]);
      for (char c; held && ::read(hold[0], &c, 1) > 0;) {
      }
      ::_exit(0);
    }
    ::close(told[1]);
    int32_t id = 0;
    EXPECT_EQ(::read(told[0], &id, sizeof id), static_cast<ssize_t>(sizeof id));
    ::close(told[0]);
    return std::pair{pid, id};
  };
  // Waits for a sender's end; `reap` false leaves it a zombie.
  auto end = [](pid_t pid, bool reap) {
    siginfo_t info{};
    EXPECT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | (reap ? 0 : WNOWAIT)), 0);
  };
  std::vector<std::string> told;
  auto settle = [&] {
    told.clear();
    return SettleSendRecords(
        folder,
        [](void* to, int32_t id, const char* name, const char* number) {
          static_cast<std::vector<std::string>*>(to)->push_back(std::to_string(id) + " " + name + " " + number);
        },
        &told);
  };
  auto files = [&](int32_t id) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "SND%05d", id);
    return std::vector<std::string>{folder + stem + ".tif", folder + stem + ".rqt"};
  };
  auto filesThere = [&](int32_t id) {
    const auto f = files(id);
    return int(plat::path::exists(f[0])) + int(plat::path::exists(f[1]));
  };
  auto putFiles = [&](int32_t id) {
    for (const std::string& f : files(id)) ASSERT_TRUE(testkit::writeFile(f, "pages"));
  };

  // A broadcast whose head is queued and whose second row's sender ended:
  // the head becomes the broadcast's last row and keeps its files.
  int32_t head = enter(1000, {{"RestRecCnt", "1"}, {"CSName", "Head"}});
  ASSERT_EQ(j.rename(folder.c_str(), &head), 1);
  ASSERT_EQ(release(head), 1);
  putFiles(head);
  const auto [secondPid, second] = sender(head, {{"CSName", "Second"}, {"CSNumber", "0123"}});
  end(secondPid, true);
  // A lone job whose sender ended and is not reaped yet.
  const auto [zombie, lone] = sender(0, {{"CSName", "Zombie"}});
  end(zombie, false);
  putFiles(lone);
  const auto [workingPid, working] = sender(0, {{"CSName", "Working"}}, true);
  const auto [elsewherePid, elsewhere] = sender(0, {{"CSName", "Elsewhere"}}, false, "ELSEWHERE");
  end(elsewherePid, true);
  const auto [olderPid, older] = sender(0, {{"CSName", "Older"}});
  end(olderPid, true);
  poke("UPDATE T_OutLog SET EntryOwner = '' WHERE RecId = " + std::to_string(older));

  EXPECT_EQ(settle(), 2);
  EXPECT_EQ(told,
            (std::vector<std::string>{std::to_string(second) + " Second 0123", std::to_string(lone) + " Zombie 0123456"}));
  end(zombie, true);
  auto state = [&](int32_t id) {
    std::vector<int64_t> v;
    for (const auto& r : rows("SELECT Status, ErrCode, RestRecCnt FROM T_OutLog WHERE RecId = " + std::to_string(id)))
      for (const auto& c : r) v.push_back(c.asInteger());
    return v;
  };
  using V = std::vector<int64_t>;
  EXPECT_EQ(state(second), (V{kFinished, kErrSenderEnded, 0}));
  EXPECT_EQ(state(lone), (V{kFinished, kErrSenderEnded, 0}));
  EXPECT_EQ(state(head), (V{kWaiting, 0, 0}));
  EXPECT_EQ(filesThere(head), 2);
  EXPECT_EQ(filesThere(lone), 0);
  for (int32_t id : {working, elsewhere, older}) EXPECT_EQ(state(id)[0], kEntered) << id;

  // The sender at work ends: its row goes at the next settling, once.
  ::close(hold[0]);
  ::close(hold[1]);
  end(workingPid, true);
  EXPECT_EQ(settle(), 1);
  EXPECT_EQ(told, (std::vector<std::string>{std::to_string(working) + " Working 0123456"}));
  EXPECT_EQ(settle(), 0);
}

TEST_F(LedgerTest, RetryQueuesAgainWithOrWithoutItsSentPages) {
  ASSERT_EQ(release(enter(0, {{"CSPages", "5"}})), 1);
  poke("UPDATE T_OutLog SET Status = 16, ErrCode = 3, EntryTime = '00/01/01 00:00:00' WHERE RecId = 1");
  const int32_t id = 1, three = 3, zero = 0;
  EXPECT_EQ(j.retry(folder.c_str(), &id, &three), 1);
  EXPECT_EQ(rows("SELECT Status, ErrCode, CSPages FROM T_OutLog"),
            (std::vector<std::vector<plat::db::Value>>{{1, 0, 5}}));
  EXPECT_NE(text("SELECT EntryTime FROM T_OutLog"), "00/01/01 00:00:00");
  EXPECT_EQ(j.retry(folder.c_str(), &id, &zero), 1);
  EXPECT_EQ(value("SELECT CSPages FROM T_OutLog"), 0);
  // A broadcast row is refused while its first unfinished row still has
  // rows after it.
  const int32_t b = enter(1000, {{"RestRecCnt", "1"}});
  ASSERT_EQ(enter(b, {{"RestRecCnt", "0"}}), 3);
  poke("UPDATE T_OutLog SET Status = 16 WHERE RecId = 3");
  const int32_t last = 3;
  EXPECT_EQ(j.retry(folder.c_str(), &last, &zero), kRetryRefused);
  EXPECT_EQ(value("SELECT Status FROM T_OutLog WHERE RecId = 3"), 16);
  const int32_t missing = 77;
  EXPECT_EQ(j.retry(folder.c_str(), &missing, &zero), kRecordsetFailed);
}

TEST_F(LedgerTest, CancelAsksTheRunningJobAndEndsWaitingBroadcastRows) {
  ASSERT_EQ(release(enter()), 1);
  const int32_t lone = 1;
  EXPECT_EQ(j.cancel(folder.c_str(), &lone), 0);  // waiting, not being sent
  uint8_t row[kOutJobRowSize];
  ASSERT_EQ(take(row), 1);
  EXPECT_EQ(j.cancel(folder.c_str(), &lone), 1);
  EXPECT_EQ(value("SELECT Status FROM T_OutLog WHERE RecId = 1"), kCancelRequested);
  // The port controller takes the request (base 10) and ends it.
  ASSERT_EQ(take(row, 10), 1);
  EXPECT_EQ(RowInt(row, out_job::Status), kCancelRequested);
  EXPECT_EQ(value("SELECT Status FROM T_OutLog WHERE RecId = 1"), kCancelTaken);
  ASSERT_EQ(end(row, kErrCancelled), 1);
  // A broadcast: the row being sent is asked, the waiting ones end, the
  // finished one stays.
  const int32_t b = enter(1000, {{"RestRecCnt", "2"}});
  ASSERT_EQ(enter(b, {{"RestRecCnt", "1"}}), 3);
  ASSERT_EQ(enter(b, {{"RestRecCnt", "0"}}), 4);
  poke("UPDATE T_OutLog SET Status = 16, ErrCode = 0 WHERE RecId = 2");
  poke("UPDATE T_OutLog SET Status = 2 WHERE RecId = 3");
  poke("UPDATE T_OutLog SET Status = 1 WHERE RecId = 4");
  EXPECT_EQ(j.cancel(folder.c_str(), &b), 1);
  EXPECT_EQ(rows("SELECT Status, ErrCode FROM T_OutLog WHERE BcId = 2 ORDER BY RecId"),
            (std::vector<std::vector<plat::db::Value>>{{16, 0}, {11, 0}, {16, 1040}}));
}

int32_t keepRow() { return 2; }
int32_t goAhead() { return 1; }

class DeleteTest : public LedgerTest {
 protected:
  // A waiting broadcast of three rows (ids 1..3, RestRecCnt 2, 1, 0) with
  // its job file and page image.
  void broadcast() {
    ASSERT_EQ(enter(1000, {{"RestRecCnt", "2"}}), 1);
    const int32_t first = 1;
    ASSERT_EQ(j.rename(folder.c_str(), &first), 1);
    ASSERT_EQ(enter(1, {{"RestRecCnt", "1"}}), 2);
    ASSERT_EQ(enter(1, {{"RestRecCnt", "0"}}), 3);
    for (int32_t id = 1; id <= 3; ++id) ASSERT_EQ(release(id), 1);
    files("SND00001");
  }
  void files(const std::string& stem) {
    ASSERT_TRUE(testkit::writeFile(folder + stem + ".rqt", "job"));
    ASSERT_TRUE(testkit::writeFile(folder + stem + ".tif", "image"));
  }
  std::vector<std::vector<plat::db::Value>> counts() {
    return rows("SELECT RecId, RestRecCnt, DelFlag FROM T_OutLog ORDER BY RecId");
  }
};

TEST_F(DeleteTest, LastRowOfAWaitingBroadcastHandsItsRoleToTheNext) {
  ASSERT_NO_FATAL_FAILURE(broadcast());
  EXPECT_EQ(del(3), 1);
  EXPECT_EQ(counts(), (std::vector<std::vector<plat::db::Value>>{{1, 2, 0}, {2, 0, 0}, {3, 0, 1}}));
  // A row with rows after it changes no count; the files stay while a live
  // row needs them.
  EXPECT_EQ(del(1, goAhead), 1);
  EXPECT_EQ(counts(), (std::vector<std::vector<plat::db::Value>>{{1, 2, 1}, {2, 0, 0}, {3, 0, 1}}));
  EXPECT_TRUE(plat::path::exists(folder + "SND00001.rqt"));
  // The last live row takes the files with it.
  EXPECT_EQ(del(2), 1);
  EXPECT_FALSE(plat::path::exists(folder + "SND00001.rqt"));
  EXPECT_FALSE(plat::path::exists(folder + "SND00001.tif"));
}

TEST_F(DeleteTest, RowTheUserKeepsChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(broadcast());
  EXPECT_EQ(del(3, keepRow), 1);
  EXPECT_EQ(counts(), (std::vector<std::vector<plat::db::Value>>{{1, 2, 0}, {2, 1, 0}, {3, 0, 0}}));
  EXPECT_TRUE(plat::path::exists(folder + "SND00001.tif"));
}

TEST_F(DeleteTest, BroadcastBeingSentIsRefusedBeforeTheQuestion) {
  ASSERT_NO_FATAL_FAILURE(broadcast());
  uint8_t row[kOutJobRowSize];
  ASSERT_EQ(take(row), 1);
  static int asked = 0;
  asked = 0;
  for (int32_t id = 1; id <= 3; ++id) EXPECT_EQ(del(id, [] { return ++asked, 1; }), kBroadcastBusy);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(value("SELECT COUNT(*) FROM T_OutLog WHERE DelFlag = 1"), 0);
}

TEST_F(DeleteTest, LoneJobFilesGoAndOnlyFromTheSendFolder) {
  ASSERT_EQ(enter(), 1);
  const int32_t id = 1;
  ASSERT_EQ(j.rename(folder.c_str(), &id), 1);
  poke("UPDATE T_OutLog SET Status = 16");
  ASSERT_NO_FATAL_FAILURE(files("SND00001"));
  EXPECT_EQ(del(1, keepRow), 1);  // finished: no question
  EXPECT_FALSE(plat::path::exists(folder + "SND00001.rqt"));
  EXPECT_FALSE(plat::path::exists(folder + "SND00001.tif"));
  EXPECT_EQ(value("SELECT DelFlag FROM T_OutLog"), 1);
  // Missing files are no failure.
  ASSERT_EQ(enter(), 1);
  poke("UPDATE T_OutLog SET JobFile = 'SND00009.rqt'");
  EXPECT_EQ(del(1), 1);
  // A job file name that is no plain name of the folder, or has no ".rqt",
  // keeps the row and every file.
  ASSERT_TRUE(testkit::writeFile(rootPath("precious.rqt"), "x"));
  for (const char* name : {"../precious.rqt", "/etc/passwd.rqt", "sub\\x.rqt", "SND00001.tif"}) {
    ASSERT_EQ(enter(), 1);
    poke(std::string("UPDATE T_OutLog SET JobFile = '") + name + "'");
    EXPECT_EQ(del(1), 0) << name;
    EXPECT_EQ(value("SELECT DelFlag FROM T_OutLog"), 0) << name;
    poke("UPDATE T_OutLog SET DelFlag = 1");
  }
  EXPECT_TRUE(plat::path::exists(rootPath("precious.rqt")));
}

TEST_F(DeleteTest, RowWhoseDeleteIsNotCommittedKeepsItsFiles) {
  const RollbackJournals rollback;
  ASSERT_EQ(enter(), 1);
  const int32_t id = 1;
  ASSERT_EQ(j.rename(folder.c_str(), &id), 1);
  poke("UPDATE T_OutLog SET Status = 16");
  ASSERT_NO_FATAL_FAILURE(files("SND00001"));
  // Another program holds the journal past the busy wait: the delete, alone
  // or in a selection, is refused and the row keeps what its resend needs.
  int32_t result = -9999;
  EXPECT_TRUE(whileJournalRead(folder + "SndLogbook.mdb", [&] {
    EXPECT_EQ(del(1), kStatementFailed);
    EXPECT_EQ(j.delRows(folder.c_str(), &id, 1, nullptr, &result), 1);
  }));
  EXPECT_EQ(result, kStatementFailed);
  EXPECT_EQ(value("SELECT DelFlag FROM T_OutLog"), 0);
  EXPECT_TRUE(plat::path::exists(folder + "SND00001.rqt"));
  EXPECT_TRUE(plat::path::exists(folder + "SND00001.tif"));
  // Once it is free the delete goes through and takes the files.
  EXPECT_EQ(del(1), 1);
  EXPECT_FALSE(plat::path::exists(folder + "SND00001.rqt"));
  EXPECT_FALSE(plat::path::exists(folder + "SND00001.tif"));

  // A file that cannot go (a folder in its place) keeps the row, and is told.
  for (const bool selection : {false, true}) {
    ASSERT_EQ(enter(), 1);
    ASSERT_EQ(j.rename(folder.c_str(), &id), 1);
    poke("UPDATE T_OutLog SET Status = 16");
    ASSERT_TRUE(plat::path::ensureFolder(folder + "SND00001.rqt"));
    ASSERT_TRUE(testkit::writeFile(folder + "SND00001.tif", "image"));
    if (selection) {
      EXPECT_EQ(j.delRows(folder.c_str(), &id, 1, nullptr, &result), 1);
    } else {
      result = del(1);
    }
    EXPECT_EQ(result, kNothing) << selection;
    EXPECT_EQ(value("SELECT DelFlag FROM T_OutLog"), 0) << selection;
    EXPECT_TRUE(plat::path::exists(folder + "SND00001.tif")) << selection;
    ASSERT_TRUE(std::filesystem::remove(folder + "SND00001.rqt")) << selection;
    ASSERT_EQ(del(1), 1) << selection;
  }
}

// Every other question keeps its row, counted over the whole walk.
int questions = 0;
int32_t keepEveryOther() { return ++questions % 2 == 0 ? 2 : 1; }

TEST_F(DeleteTest, ManyRowsAtOnceEndAsEachDeletedAloneWould) {
  // A waiting broadcast (1..3, files SND00001), a broadcast being sent (4, 5),
  // waiting lone jobs with files (6..9), a finished one whose job file is no
  // ".rqt" (10), and 60 archived finished rows, one in ten with its files.
  ASSERT_NO_FATAL_FAILURE(broadcast());
  ASSERT_EQ(enter(1000), 4);
  ASSERT_EQ(enter(4), 5);
  for (int32_t id = 4; id <= 5; ++id) ASSERT_EQ(release(id), 1);
  uint8_t row[kOutJobRowSize];
  ASSERT_EQ(take(row), 1);  // the waiting broadcast's first row: 1 in 2
  ASSERT_EQ(end(row, 0), 1);
  poke("UPDATE T_OutLog SET Status = 2 WHERE RecId = 4");
  for (int32_t id = 6; id <= 10; ++id) {
    ASSERT_EQ(enter(), id);
    ASSERT_EQ(j.rename(folder.c_str(), &id), 1);
    ASSERT_EQ(release(id), 1);
    if (id < 10) {
      ASSERT_NO_FATAL_FAILURE(files("SND0000" + std::to_string(id)));
    }
  }
  poke("UPDATE T_OutLog SET Status = 16, JobFile = 'SND00010.tif' WHERE RecId = 10");
  poke(finishedRows(1000, 60));
  for (int id = 1000; id < 1060; id += 10) ASSERT_NO_FATAL_FAILURE(files("SND0" + std::to_string(id)));
  // Deleted as the viewer walks a selection: from the last row up, with an
  // id that is not there.
  std::vector<int32_t> ids = {1059, 5, 3, 10, 4242, 2, 6, 7, 8, 9, 1};
  for (int32_t id = 1058; id >= 1000; --id) ids.push_back(id);

  const std::string other = rootPath("other") + "/";
  std::filesystem::copy(folder, other);
  std::vector<int32_t> alone;
  questions = 0;
  for (int32_t id : ids) alone.push_back(del(id, keepEveryOther));
  const int aloneAsked = questions;
  const auto aloneRows = rows("SELECT * FROM T_OutLog ORDER BY RecId");
  std::set<std::string> aloneFiles;
  for (const auto& e : std::filesystem::directory_iterator(folder)) aloneFiles.insert(e.path().filename());

  folder = other;
  std::vector<int32_t> together(ids.size(), -9999);
  questions = 0;
  // In parts of four rows, so that questions and failures fall in several.
  DelSendRecords(folder, ids.data(), ids.size(), keepEveryOther, together.data(), 4);
  EXPECT_EQ(together, alone);
  EXPECT_EQ(questions, aloneAsked);
  EXPECT_EQ(rows("SELECT * FROM T_OutLog ORDER BY RecId"), aloneRows);
  std::set<std::string> togetherFiles;
  for (const auto& e : std::filesystem::directory_iterator(folder)) togetherFiles.insert(e.path().filename());
  EXPECT_EQ(togetherFiles, aloneFiles);

  // What the walk did: the questions for 3, 2 and 6..9 (gone, kept, gone,
  // kept, gone, kept), the broadcast being sent refused, the bad job file and
  // the missing row failed; archived rows are gone from the table, queue
  // rows marked.
  EXPECT_EQ(aloneAsked, 6);
  EXPECT_EQ(std::vector<int32_t>(alone.begin(), alone.begin() + 11),
            (std::vector<int32_t>{1, kBroadcastBusy, 1, 0, kRecordsetFailed, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(value("SELECT COUNT(*) FROM T_OutLog WHERE RecId > 999"), 0);
  EXPECT_EQ(rows("SELECT RecId FROM T_OutLog WHERE DelFlag = 1 ORDER BY RecId"),
            (std::vector<std::vector<plat::db::Value>>{{1}, {3}, {6}, {8}}));
  EXPECT_FALSE(plat::path::exists(folder + "SND01000.tif"));
  EXPECT_FALSE(plat::path::exists(folder + "SND00006.tif"));
  EXPECT_TRUE(plat::path::exists(folder + "SND00007.tif"));
  // Rows 1 and 3 went; row 2 lives on with the broadcast's files.
  EXPECT_TRUE(plat::path::exists(folder + "SND00001.tif"));

  // Nothing to delete is no failure; a missing array is.
  EXPECT_EQ(j.delRows(folder.c_str(), nullptr, 0, nullptr, nullptr), 1);
  EXPECT_EQ(j.delRows(folder.c_str(), nullptr, 2, nullptr, together.data()), kRecordsetFailed);
}

TEST_F(LedgerTest, RemakeMarksAFailedBroadcastDeleted) {
  ASSERT_EQ(enter(1000), 1);
  ASSERT_EQ(enter(1), 2);
  ASSERT_EQ(enter(), 3);
  // An archived broadcast whose key is 1000, the id the fax sender passes
  // when a broadcast's first row was not entered: history, never matched.
  poke(finishedRows(1000, 2));
  poke("UPDATE T_OutLog SET BcId = 1000 WHERE RecId >= 1000");
  for (const int32_t bc : {1000, 1}) EXPECT_EQ(j.remake(folder.c_str(), &bc), 1);
  EXPECT_EQ(rows("SELECT DelFlag FROM T_OutLog ORDER BY RecId"),
            (std::vector<std::vector<plat::db::Value>>{{1}, {1}, {0}, {0}, {0}}));
}

TEST_F(LedgerTest, FilesThatAreNoJournalFailAtTheirStep) {
  const int32_t one = 1;
  // No file: nothing opens, nothing is made except by an entry.
  uint8_t row[kOutJobRowSize] = {};
  EXPECT_EQ(j.take(folder.c_str(), row), kOpenFailed);
  EXPECT_EQ(j.waitReady(folder.c_str(), &one), kOpenFailed);
  EXPECT_FALSE(plat::path::exists(folder + "SndLogbook.mdb"));
  // A folder that cannot hold the file.
  const std::string missing = rootPath("nowhere/deeper/");
  const std::string r = SendJob();
  const int32_t lone = 0;
  EXPECT_EQ(j.create(missing.c_str(), r.c_str(), &lone), kCannotCreate);
  // A file that is no database is kept as it is.
  ASSERT_TRUE(testkit::writeFile(folder + "SndLogbook.mdb", "Standard Jet DB, or anything else"));
  EXPECT_EQ(j.create(folder.c_str(), r.c_str(), &lone), kOpenFailed);
  // A database without the table fails every recordset and statement.
  ASSERT_EQ(std::remove((folder + "SndLogbook.mdb").c_str()), 0);
  plat::db::Schema other;
  other.tables.push_back(plat::db::Table{"Other", {plat::db::Column::longInt("X")}, {}});
  ASSERT_EQ(plat::db::Database::create(folder + "SndLogbook.mdb", other), plat::db::Result::Ok);
  EXPECT_EQ(j.create(folder.c_str(), r.c_str(), &lone), kRecordsetFailed);
  EXPECT_EQ(j.take(folder.c_str(), row), kRecordsetFailed);
  EXPECT_EQ(j.rename(folder.c_str(), &one), kStatementFailed);
}

}  // namespace
}  // namespace ledger::testing
