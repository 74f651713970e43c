// Processes meeting in the send journal, as the fax sender, the port
// controller and the journal viewer do.
#include "ledger_fixture.h"

#include <plat/process.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace ledger::testing {
namespace {

class ProcessesTest : public LedgerTest {
 protected:
  void spawn(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {plat::path::join(plat::path::programFolder(), "LedgerClient")};
    argv.insert(argv.end(), args.begin(), args.end());
    helpers.emplace_back();
    ASSERT_EQ(plat::process::Process::start(argv, {}, helpers.back()), plat::ipc::Result::Ok);
  }
  // Waits for every helper; true when all ended with 0.  The bound is the
  // clients' own (a take gives up after five minutes and says so), so a
  // loaded machine's slow journal is never taken for a failure.
  bool waitAll() {
    bool ok = true;
    for (plat::process::Process& p : helpers) {
      if (!p.wait(6 * 60000).signalled() || p.exitCode() != 0) ok = false;
    }
    return ok;
  }
  std::vector<int> idsIn(const std::string& file, const std::string& word) {
    std::vector<int> ids;
    std::ifstream in(file);
    for (std::string w; in >> w;) {
      int id = 0;
      if (w == word && in >> id) ids.push_back(id);
    }
    return ids;
  }
  void TearDown() override {
    for (plat::process::Process& p : helpers)
      if (p.running()) p.terminate(9);
    LedgerTest::TearDown();
  }
  std::vector<plat::process::Process> helpers;
};

TEST_F(ProcessesTest, EntriesOfTwoSendersAndTheTakesOfThePortControllerNeverMeetInOneRow) {
  constexpr int kEach = 40;
  ASSERT_EQ(enter(), 1);  // the file exists before the race
  ASSERT_EQ(release(1), 1);
  const std::string a = rootPath("a.txt"), b = rootPath("b.txt"), t = rootPath("t.txt");
  ASSERT_NO_FATAL_FAILURE(spawn({"enter", folder, std::to_string(kEach), a}));
  ASSERT_NO_FATAL_FAILURE(spawn({"enter", folder, std::to_string(kEach), b}));
  ASSERT_NO_FATAL_FAILURE(spawn({"take", folder, std::to_string(2 * kEach + 1), t}));
  // The journal viewer reads all the while.
  for (int i = 0; i < 20; ++i) {
    const int64_t n = value("SELECT COUNT(*) FROM T_OutLog");
    EXPECT_GE(n, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a viewer's pace, beside the writers
  }
  ASSERT_TRUE(waitAll());
  std::vector<int> entered = idsIn(a, "entered");
  const std::vector<int> more = idsIn(b, "entered");
  entered.insert(entered.end(), more.begin(), more.end());
  ASSERT_EQ(entered.size(), 2u * kEach);
  // Ended rows are finished and their ids are not reused (nothing deleted):
  // every entry got an id of its own.
  EXPECT_EQ(std::set<int>(entered.begin(), entered.end()).size(), 2u * kEach);
  const std::vector<int> taken = idsIn(t, "taken");
  EXPECT_EQ(taken.size(), 2u * kEach + 1);
  EXPECT_EQ(std::set<int>(taken.begin(), taken.end()).size(), taken.size());
  EXPECT_EQ(value("SELECT COUNT(*) FROM T_OutLog WHERE Status = 16 AND ErrCode = 0"), 2 * kEach + 1);
}

TEST_F(ProcessesTest, DeletesWhileAnotherProcessEntersReuseEachIdOnce) {
  constexpr int kRows = 30;
  for (int i = 1; i <= kRows; ++i) ASSERT_EQ(enter(), i);
  poke("UPDATE T_OutLog SET Status = 16");
  const std::string a = rootPath("a.txt");
  ASSERT_NO_FATAL_FAILURE(spawn({"enter", folder, std::to_string(kRows), a}));
  for (int id = 1; id <= kRows; ++id) EXPECT_EQ(del(id), 1) << id;
  ASSERT_TRUE(waitAll());
  const std::vector<int> entered = idsIn(a, "entered");
  ASSERT_EQ(entered.size(), size_t{kRows});
  EXPECT_EQ(std::set<int>(entered.begin(), entered.end()).size(), size_t{kRows});
  EXPECT_EQ(value("SELECT COUNT(*) FROM T_OutLog WHERE DelFlag = 0"), kRows);
  EXPECT_EQ(value("SELECT COUNT(*) FROM T_OutLog WHERE DelFlag = 0 AND ComName = 'CLIENT'"), kRows);
}

TEST_F(ProcessesTest, DeletedHistoryGivesBackItsRoomAndKeepsTheRowsAnotherProcessEnters) {
  // A year of finished history above the queue's ids.
  ASSERT_EQ(enter(), 1);
  constexpr int kHistory = 12000;
  poke("INSERT INTO T_OutLog (RecId, JobId, Status, ErrCode, DRVName, DRVType, PortId, JobFile, Pages, EntryTime, "
       "EndTime, BcId, APName, OFName, ComName, CSName, CSNumber, CSSubAdr, CSPass, CSRemote, DelFlag) WITH RECURSIVE "
       "n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(999 + kHistory) +
       ") SELECT i, 0, 16, 0, 'FaxDriver', 0, 2, printf('SND%05d.rqt', i), 1, '25/01/01 10:00:00', '', 0, 'App', "
       "'Doc ' || i, 'DESK1', 'Name ' || i, printf('%080d', i), '', '', '', 0 FROM n");
  const std::string journal = folder + "SndLogbook.mdb";
  const auto size = [&] {
    std::error_code ec;
    const auto wal = std::filesystem::file_size(journal + "-wal", ec);
    return std::filesystem::file_size(journal) + (ec ? 0 : wal);
  };
  const uintmax_t full = size();
  ASSERT_GT(full, uintmax_t{2} << 20);
  // The newest quarter an earlier version deleted, marking the rows only.
  constexpr int kMarked = kHistory / 4, kLive = kHistory - kMarked;
  poke("UPDATE T_OutLog SET DelFlag = 1 WHERE RecId > " + std::to_string(999 + kLive));

  // A sender enters jobs all the while the viewer deletes the history.
  const std::string a = rootPath("a.txt");
  ASSERT_NO_FATAL_FAILURE(spawn({"enter", folder, "150", a}));
  while (idsIn(a, "entered").empty() && helpers.back().running())
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::vector<int32_t> ids, results(kLive, 0);
  for (int32_t id = 999 + kLive; id >= 1000; --id) ids.push_back(id);
  ASSERT_EQ(j.delRows(folder.c_str(), ids.data(), kLive, nullptr, results.data()), 1);
  EXPECT_EQ(std::count(results.begin(), results.end(), 1), kLive);
  ASSERT_TRUE(waitAll());

  const std::vector<int> entered = idsIn(a, "entered");
  ASSERT_EQ(entered.size(), 150u);
  EXPECT_EQ(value("SELECT COUNT(*) FROM T_OutLog WHERE DelFlag = 0 AND ComName = 'CLIENT'"), 150);
  EXPECT_EQ(value("SELECT COUNT(*) FROM T_OutLog"), 151);
  EXPECT_EQ(text("PRAGMA integrity_check"), "ok");
  EXPECT_LT(size(), full / 4);
}

}  // namespace
}  // namespace ledger::testing
