// The receive journal on real files, and the network exports.
#include "ledger_fixture.h"

#include <testkit/tools.h>

#include <gtest/gtest.h>

namespace ledger::testing {
namespace {

// A fax reception's record as the job control presets it.
void faxRecord(uint8_t (&row)[kInJobRowSize]) {
  std::memset(row, 0, sizeof row);
  row[in_job::JobId.offset] = '1';
  row[in_job::DRVType.offset] = '0';
  row[in_job::PortId.offset] = '4';
}

TEST_F(LedgerTest, FirstReceptionMakesTheFileAndNamesItsPages) {
  uint8_t row[kInJobRowSize];
  faxRecord(row);
  std::memcpy(row + in_job::CSRemote.offset, "REMOTE 1", 8);
  row[in_job::DelFlag.offset] = '1';  // ignored
  int32_t id = 0;
  ASSERT_EQ(j.createRecv(inFolder.c_str(), row, &id), 1);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(RowInt(row, in_job::RecId), 1);
  EXPECT_EQ(RowInt(row, in_job::Status), kSending);
  EXPECT_EQ(RowText(row, in_job::JobFile), "RCV00001.tif");
  const auto r = rows("SELECT RecId, JobId, Status, ErrCode, DRVType, PortId, JobFile, CSRemote, DelFlag, ScanPages "
                      "FROM T_InLog",
                      "RcvLogbook.mdb");
  EXPECT_EQ(r, (std::vector<std::vector<plat::db::Value>>{
                   {1, 1, 2, 0, 0, 4, "RCV00001.tif", "REMOTE 1", 0, nullptr}}));
}

TEST_F(LedgerTest, EndOfAReceptionKeepsItsSignedResult) {
  uint8_t row[kInJobRowSize];
  faxRecord(row);
  int32_t id = 0;
  ASSERT_EQ(j.createRecv(inFolder.c_str(), row, &id), 1);
  // A failed reception's -1 is stored as -1, with the counts that are set.
  const int16_t failed = -1;
  std::memcpy(row + in_job::ErrCode.offset, &failed, 2);
  std::memcpy(row + in_job::CSPages.offset, "  2", 3);
  std::memcpy(row + in_job::CSBps.offset, "9600", 4);
  // The received file's name as the reception left it (a scan's page kind
  // changes its extension).
  std::memcpy(row + in_job::JobFile.offset, "RCV00001.jpg", 12);
  EXPECT_EQ(j.recvReady(inFolder.c_str(), row, &id), 1);
  EXPECT_EQ(rows("SELECT Status, ErrCode, CSPages, CSBps, CSDuration, JobFile FROM T_InLog", "RcvLogbook.mdb"),
            (std::vector<std::vector<plat::db::Value>>{{16, -1, 2, 9600, nullptr, "RCV00001.jpg"}}));
  // The end time as a send row's, month first ("12/15/26 21:14:27").
  const std::string end = text("SELECT EndTime FROM T_InLog", "RcvLogbook.mdb");
  EXPECT_EQ(end.size(), 17u) << end;
  EXPECT_EQ(end.substr(2, 1) + end.substr(5, 1) + end.substr(8, 1), "// ") << end;
  // A row no longer being received is left as it is.
  const int16_t other = 5;
  std::memcpy(row + in_job::ErrCode.offset, &other, 2);
  EXPECT_EQ(j.recvReady(inFolder.c_str(), row, &id), 1);
  EXPECT_EQ(value("SELECT ErrCode FROM T_InLog", "RcvLogbook.mdb"), -1);
}

TEST_F(LedgerTest, ScanPresetOfBlanksEntersEmptyTextsAndDeletedRowsComeBack) {
  uint8_t row[kInJobRowSize];
  std::memset(row, ' ', sizeof row);
  row[in_job::JobId.offset] = '2';
  row[in_job::DRVType.offset] = '1';
  row[in_job::PortId.offset] = '7';
  int32_t id = 0;
  ASSERT_EQ(j.createRecv(inFolder.c_str(), row, &id), 1);
  ASSERT_EQ(j.createRecv(inFolder.c_str(), row, &id), 1);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(rows("SELECT CSRemote, EndTime, ScanPages FROM T_InLog WHERE RecId = 2", "RcvLogbook.mdb"),
            (std::vector<std::vector<plat::db::Value>>{{"", "", nullptr}}));
  // The journal viewer deletes row 1, whose file is gone already.
  const DeleteRequest r1{1, nullptr};
  EXPECT_EQ(j.delRecv(inFolder.c_str(), &r1), 1);
  poke("UPDATE T_InLog SET EntryTime = '99/01/01 00:00:00' WHERE RecId = 1", "RcvLogbook.mdb");
  ASSERT_EQ(j.createRecv(inFolder.c_str(), row, &id), 1);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(rows("SELECT DelFlag, Status FROM T_InLog WHERE RecId = 1", "RcvLogbook.mdb"),
            (std::vector<std::vector<plat::db::Value>>{{0, 2}}));
  EXPECT_NE(text("SELECT EntryTime FROM T_InLog WHERE RecId = 1", "RcvLogbook.mdb"), "99/01/01 00:00:00");
  // A full table refuses, and says so.
  poke("UPDATE T_InLog SET RecId = 999 WHERE RecId = 2", "RcvLogbook.mdb");
  EXPECT_EQ(j.createRecv(inFolder.c_str(), row, &id), 1000);
}

TEST_F(LedgerTest, DeletedReceptionTakesItsFileUnlessTheUserKeepsIt) {
  uint8_t row[kInJobRowSize];
  faxRecord(row);
  int32_t id = 0;
  ASSERT_EQ(j.createRecv(inFolder.c_str(), row, &id), 1);
  ASSERT_TRUE(testkit::writeFile(inFolder + "RCV00001.tif", "pages"));
  const DeleteRequest keep{1, [] { return 2; }};
  EXPECT_EQ(j.delRecv(inFolder.c_str(), &keep), 1);
  EXPECT_TRUE(plat::path::exists(inFolder + "RCV00001.tif"));
  const DeleteRequest go{1, [] { return 1; }};
  EXPECT_EQ(j.delRecv(inFolder.c_str(), &go), 1);
  EXPECT_FALSE(plat::path::exists(inFolder + "RCV00001.tif"));
  EXPECT_EQ(value("SELECT DelFlag FROM T_InLog", "RcvLogbook.mdb"), 1);
  // A file name that leaves the folder keeps the row.
  ASSERT_EQ(j.createRecv(inFolder.c_str(), row, &id), 1);
  poke("UPDATE T_InLog SET JobFile = '../out/SndLogbook.mdb'", "RcvLogbook.mdb");
  EXPECT_EQ(j.delRecv(inFolder.c_str(), &go), 0);
  EXPECT_EQ(value("SELECT DelFlag FROM T_InLog", "RcvLogbook.mdb"), 0);
  const DeleteRequest none{5, nullptr};
  EXPECT_EQ(j.delRecv(inFolder.c_str(), &none), kRecordsetFailed);
  EXPECT_EQ(j.delRecv(folder.c_str(), &none), kOpenFailed);  // no journal there
}

TEST_F(LedgerTest, ReceptionWhoseDeleteIsNotCommittedKeepsItsFile) {
  const RollbackJournals rollback;
  uint8_t row[kInJobRowSize];
  faxRecord(row);
  int32_t id = 0;
  ASSERT_EQ(j.createRecv(inFolder.c_str(), row, &id), 1);
  ASSERT_TRUE(testkit::writeFile(inFolder + "RCV00001.tif", "pages"));
  const DeleteRequest go{1, [] { return 1; }};
  EXPECT_TRUE(whileJournalRead(inFolder + "RcvLogbook.mdb",
                               [&] { EXPECT_EQ(j.delRecv(inFolder.c_str(), &go), kStatementFailed); }));
  EXPECT_EQ(value("SELECT DelFlag FROM T_InLog", "RcvLogbook.mdb"), 0);
  EXPECT_TRUE(plat::path::exists(inFolder + "RCV00001.tif"));
  EXPECT_EQ(j.delRecv(inFolder.c_str(), &go), 1);
  EXPECT_FALSE(plat::path::exists(inFolder + "RCV00001.tif"));
}

TEST_F(LedgerTest, NetworkIdentityNeedsNothing) {
  EXPECT_EQ(j.setNetwork(), 1);
  EXPECT_EQ(j.releaseNetwork(), 1);
  EXPECT_EQ(j.releaseNetwork(), 1);
}

}  // namespace
}  // namespace ledger::testing
