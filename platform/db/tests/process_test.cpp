// Several real processes on one database file: WAL and the network-share
// mode alike.
#include <gtest/gtest.h>
#include <plat/db.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <testkit/suite_root.h>
#include <unistd.h>

#include <functional>
#include <set>

#include <testkit/db_schemas.h>

namespace {

using plat::db::Database;
using plat::db::Journal;
using plat::db::OpenOptions;
using plat::db::Recordset;
using plat::db::Result;
using plat::db::Transaction;
using plat::db::Value;

// A pipe for one byte at a time between parent and child.
struct Signal {
  // Both ends are opened before the fork, so parent and child share one pipe. A byte posted early
  // stays in the pipe until it is read, so a post that comes before its wait is not lost.
  int fd[2] = {-1, -1};
  Signal() { EXPECT_EQ(::pipe(fd), 0); }
  ~Signal() {
    ::close(fd[0]);
    ::close(fd[1]);
  }
  void post() { EXPECT_EQ(::write(fd[1], "x", 1), 1); }
  // Blocks until a byte arrives and takes just that one, so one post releases one waiter. An end
  // of file or a read error gives false.
  bool wait() {
    char c;
    return ::read(fd[0], &c, 1) == 1;
  }
};

// The body's return value becomes the child's exit status. With _exit the child skips the exit
// handlers it inherited and never returns into the test, so the parent's locals, the temporary
// folder among them, are not destroyed twice.
pid_t spawn(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  return pid;
}

// Waits for the child to end and reaps it. A normal exit gives its own code and a death by signal
// gives 128 plus the signal, so SIGKILL (9) reads as 137. A failed wait gives -1.
int exitCode(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Only RecId and ComName are parameters. Each row starts with Status 3 and DelFlag 0, values the
// tests count by later.
const char* kInsert =
    "INSERT INTO T_OutLog (RecId, Status, DRVName, JobFile, EntryTime, EndTime, APName, OFName, ComName, CSName, "
    "CSNumber, CSSubAdr, CSPass, CSRemote, DelFlag, BcId) VALUES (?, 3, '', '', '', '', '', '', ?, '', '', '', '', "
    "'', 0, 0)";

// The parameter is the journal mode, so each test runs once per mode. Children get their own copy
// of path and options through the fork.
class DbProcesses : public ::testing::TestWithParam<Journal> {
 protected:
  void SetUp() override {
    options.journal = GetParam();
    path = dir.at("SndLogbook.mdb");
    ASSERT_EQ(Database::create(path, dbfixture::sendJournal(), nullptr, options), Result::Ok);
    plat::db::setLogSink([](std::string_view) {});
  }
  void TearDown() override { plat::db::setLogSink(nullptr); }
  // Opens its own connection for each call, so it sees what was committed to the file and nothing
  // still pending elsewhere. The condition is pasted into the SQL; the default "1" holds for every
  // row.
  int64_t count(const char* where = "1") {
    Database db;
    EXPECT_EQ(Database::open(path, db, options), Result::Ok);
    Value v;
    EXPECT_EQ(db.scalar(std::string("SELECT count(*) FROM T_OutLog WHERE ") + where, {}, v), Result::Ok);
    return v.asInteger();
  }
  testkit::TempFolder dir;
  std::string path;
  OpenOptions options;
};

// The journal library's entry: the lowest id that is free (a deleted row's
// or the next), taken inside a write transaction, visit by visit.
int enterRows(const std::string& path, const OpenOptions& options, int rows, int process) {
  // Each failing step returns its own code from 10 to 18, so the parent's failed expectation names
  // the step.
  for (int k = 0; k < rows; ++k) {
    Database db;
    if (Database::open(path, db, options) != Result::Ok) return 10;
    // The transaction must begin before the search for a free id. Otherwise two processes could
    // read the same deleted row or the same maximum and both take it.
    Transaction tx(db);
    if (!tx.ok()) return 11;
    Recordset reuse;
    // Sorted by RecId, so the first record is the lowest deleted id: with 2, 5 and 9 deleted, 2
    // goes first.
    if (Recordset::openTable(db, "T_OutLog", "DelFlag = 1", "RecId", {}, reuse) != Result::Ok) return 12;
    if (!reuse.eof()) {
      if (reuse.edit() != Result::Ok) return 13;
      reuse.set("DelFlag", 0);
      reuse.set("ComName", "p" + std::to_string(process));
      if (reuse.update() != Result::Ok) return 14;
    } else {
      // MAX over an empty table is null, which reads as 0, so the first id would be 1.
      Value high;
      if (db.scalar("SELECT MAX(RecId) FROM T_OutLog", {}, high) != Result::Ok) return 15;
      if (db.execute(kInsert, {high.asInteger() + 1, "p" + std::to_string(process)}) != Result::Ok) return 16;
    }
    if (tx.commit() != Result::Ok) return 17;
    if (db.close() != Result::Ok) return 18;
  }
  return 0;
}

TEST_P(DbProcesses, LowestFreeIdsTakenInTransactionsAreDistinct) {
  {
    // The block closes this connection before the forks; an SQLite connection must not be carried
    // into a child.
    Database db;
    ASSERT_EQ(Database::open(path, db, options), Result::Ok);
    for (int id = 1; id <= 10; ++id) ASSERT_EQ(db.execute(kInsert, {id, "seed"}), Result::Ok);
    ASSERT_EQ(db.execute("UPDATE T_OutLog SET DelFlag=1 WHERE RecId IN (2, 5, 9)"), Result::Ok);
  }
  constexpr int kProcesses = 4, kRows = 15;
  std::vector<pid_t> kids;
  // The process number is captured by value because the loop goes on changing p.
  for (int p = 0; p < kProcesses; ++p) kids.push_back(spawn([&, p] { return enterRows(path, options, kRows, p); }));
  for (pid_t k : kids) EXPECT_EQ(exitCode(k), 0);
  // 3 reused rows and the rest appended: ids 1..67, every one live, none twice.
  EXPECT_EQ(count(), 10 + kProcesses * kRows - 3);
  EXPECT_EQ(count("DelFlag = 0"), count());
  Database db;
  ASSERT_EQ(Database::open(path, db, options), Result::Ok);
  Value high;
  ASSERT_EQ(db.scalar("SELECT MAX(RecId) FROM T_OutLog", {}, high), Result::Ok);
  // 4 processes with 15 entries make 60; 3 reuse deleted rows and 57 are appended after id 10,
  // which gives 67. The highest id equals the row count, so no id was skipped.
  EXPECT_EQ(high.asInteger(), 10 + kProcesses * kRows - 3);
  // Reuse overwrites ComName, so three of the ten seed rows no longer carry the name.
  EXPECT_EQ(count("ComName = 'seed'"), 7);
}

TEST_P(DbProcesses, KilledInsideATransactionLeavesTheFileIntactWithoutItsRows) {
  {
    Database db;
    ASSERT_EQ(Database::open(path, db, options), Result::Ok);
    ASSERT_EQ(db.execute(kInsert, {1, "kept"}), Result::Ok);
  }
  Signal inside;
  pid_t kid = spawn([&] {
    Database db;
    if (Database::open(path, db, options) != Result::Ok) return 1;
    Transaction tx(db);
    for (int id = 2; id < 500; ++id) db.execute(kInsert, {id, std::string(10, 'x')});
    // Changes a committed row as well, so recovery has to restore an old value and not just drop
    // new rows.
    db.execute("UPDATE T_OutLog SET Status=16 WHERE RecId=1");
    // Posted after the writes and without a commit, so the kill surely lands inside the
    // transaction.
    inside.post();
    ::pause();
    return 2;
  });
  ASSERT_TRUE(inside.wait());
  ::kill(kid, SIGKILL);
  // SIGKILL runs no destructors, so nothing is rolled back by the child. Waiting for its end also
  // makes sure its locks are gone before the file is opened again.
  EXPECT_EQ(exitCode(kid), 128 + SIGKILL);
  Database db;
  ASSERT_EQ(Database::open(path, db, options), Result::Ok);
  Value v;
  ASSERT_EQ(db.scalar("PRAGMA integrity_check", {}, v), Result::Ok);
  EXPECT_EQ(v.asText(), "ok");
  EXPECT_EQ(count(), 1);
  // The kept row has its Status 3 back; the uncommitted 16 is gone.
  EXPECT_EQ(count("Status = 3"), 1);
  // And the file takes writes again at once.
  EXPECT_EQ(db.execute(kInsert, {2, "after"}), Result::Ok);
}

TEST_P(DbProcesses, ALockHeldPastTheTimeOutGivesBusy) {
  Signal holding, release;
  pid_t kid = spawn([&] {
    Database db;
    if (Database::open(path, db, options) != Result::Ok) return 1;
    Transaction tx(db);
    if (!tx.ok() || db.execute(kInsert, {1, "holder"}) != Result::Ok) return 2;
    // From here the child holds the write lock until the parent posts release, however long the
    // parent's checks take.
    holding.post();
    release.wait();
    return tx.commit() == Result::Ok ? 0 : 3;
  });
  ASSERT_TRUE(holding.wait());
  OpenOptions quick = options;
  // A short wait is enough, since the lock is not released before the checks are done.
  quick.busyTimeoutMs = 200;
  Database db;
  Result opened = Database::open(path, db, quick);
  if (GetParam() == Journal::Auto) {
    // WAL: readers go on beside the writer and see the last commit.
    ASSERT_EQ(opened, Result::Ok);
    Recordset rs;
    EXPECT_EQ(Recordset::openTable(db, "T_OutLog", rs), Result::Ok);
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(db.execute(kInsert, {2, "other"}), Result::Busy);
    Transaction tx(db);
    EXPECT_EQ(tx.result(), Result::Busy);
    EXPECT_EQ(db.lastError().result, Result::Busy);
  } else {
    // A rollback journal: the pending write blocks new writers; readers may
    // still pass until the commit begins.
    if (opened == Result::Ok) {
      // Opening may succeed or meet the lock itself in this mode, so both outcomes are accepted,
      // but a failure has to be Busy.
      EXPECT_EQ(db.execute(kInsert, {2, "other"}), Result::Busy);
    } else {
      EXPECT_EQ(opened, Result::Busy);
    }
  }
  // Closed before the release: with a rollback journal a reader still on the file could hold up
  // the child's commit.
  db.close();
  release.post();
  EXPECT_EQ(exitCode(kid), 0);
  EXPECT_EQ(count(), 1);
}

TEST_P(DbProcesses, TwoSendersReusingOneDeletedRowConflict) {
  {
    Database db;
    ASSERT_EQ(Database::open(path, db, options), Result::Ok);
    ASSERT_EQ(db.execute(kInsert, {3, "old"}), Result::Ok);
    ASSERT_EQ(db.execute("UPDATE T_OutLog SET DelFlag=1"), Result::Ok);
  }
  // Both read the deleted row without a transaction, then both write it.
  Signal ready, go;
  auto sender = [&](const char* name) {
    return spawn([&, name] {
      Database db;
      if (Database::open(path, db, options) != Result::Ok) return 10;
      Recordset rs;
      if (Recordset::openTable(db, "T_OutLog", "DelFlag = 1", "RecId", {}, rs) != Result::Ok || rs.eof()) return 11;
      ready.post();
      go.wait();
      rs.edit();
      rs.set("DelFlag", 0);
      rs.set("ComName", name);
      Result r = rs.update();
      // 0 is the winner and 1 the conflict; any other result, Busy included, gives 12 and fails
      // the test.
      return r == Result::Ok ? 0 : r == Result::Conflict ? 1 : 12;
    });
  };
  pid_t a = sender("A"), b = sender("B");
  // One wait for each child: both have read the deleted row before either may write, which is what
  // brings about the conflict.
  ASSERT_TRUE(ready.wait());
  ASSERT_TRUE(ready.wait());
  go.post();
  go.post();
  int ra = exitCode(a), rb = exitCode(b);
  // Which sender wins is left open, so the codes are compared without order.
  EXPECT_EQ(std::multiset<int>({ra, rb}), std::multiset<int>({0, 1}));
  EXPECT_EQ(count("DelFlag = 0 AND ComName IN ('A', 'B')"), 1);
}

INSTANTIATE_TEST_SUITE_P(Journals, DbProcesses, ::testing::Values(Journal::Auto, Journal::Rollback),
                         [](const auto& info) { return info.param == Journal::Auto ? "Wal" : "NetworkShare"; });

}  // namespace

namespace {

// A disk that fills in the middle of a transaction: a clear result, and the
// file keeps what it had.
TEST(DbFullDisk, AFullDiskLosesNothing) {
  testkit::TempFolder dir;
  std::string path = dir.at("SndLogbook.mdb");
  ASSERT_EQ(Database::create(path, dbfixture::sendJournal()), Result::Ok);
  {
    Database db;
    ASSERT_EQ(Database::open(path, db), Result::Ok);
    ASSERT_EQ(db.execute(kInsert, {1, "kept"}), Result::Ok);
  }
  // The limit holds for a whole process and lowers the hard limit too, so it is set in a child and
  // the test program keeps its own.
  pid_t kid = spawn([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    struct rlimit limit {
      256 * 1024, 256 * 1024
    };
    ::setrlimit(RLIMIT_FSIZE, &limit);  // no file of this process grows past 256 KiB
    Database db;
    if (Database::open(path, db) != Result::Ok) return 10;
    Transaction tx(db);
    Result r = Result::Ok;
    // The names alone come to 49,998 times 16 bytes, about 800 KB, so the limit is reached well
    // before the loop runs out.
    for (int id = 2; id < 50000 && r == Result::Ok; ++id) r = db.execute(kInsert, {id, std::string(16, 'x')});
    // Pages may still be in memory when the inserts end, so the failure may first show at the
    // commit.
    if (r == Result::Ok) r = tx.commit();
    return r == Result::DiskFull ? 0 : 20 + static_cast<int>(r);
  });
  EXPECT_EQ(exitCode(kid), 0);
  Database db;
  ASSERT_EQ(Database::open(path, db), Result::Ok);
  Value v;
  ASSERT_EQ(db.scalar("PRAGMA integrity_check", {}, v), Result::Ok);
  EXPECT_EQ(v.asText(), "ok");
  ASSERT_EQ(db.scalar("SELECT count(*) FROM T_OutLog", {}, v), Result::Ok);
  EXPECT_EQ(v.asInteger(), 1);
}

}  // namespace
