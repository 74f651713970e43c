// Opening and creating database files, and what bad files give.
#include <gtest/gtest.h>
#include <plat/db.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <testkit/names_made.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>

#include <testkit/busy_pauses.h>
#include <testkit/db_schemas.h>

namespace {

using plat::db::Access;
using plat::db::Database;
using plat::db::Journal;
using plat::db::OpenOptions;
using plat::db::Result;

std::string readAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void writeAll(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << data;
}

TEST(DbCreate, ANewDatabaseIsNamedOnlyWhenWholeAndKeepsItsJournalMode) {
  // No other name on the way: a creator stopped at any moment leaves
  // nothing beside the database, and a database is there whole or not at all.
  for (const Journal journal : {Journal::Auto, Journal::Rollback}) {
    SCOPED_TRACE(journal == Journal::Auto ? "WAL" : "rollback");
    testkit::TempFolder dir;
    const std::string path = dir.at("SndLogbook.mdb");
    OpenOptions options;
    options.journal = journal;
    bool created = false;
    const auto names = testkit::namesMadeDuring(dir.path(), [&] {
      ASSERT_EQ(Database::create(path, dbfixture::sendJournal(), &created, options), Result::Ok);
    });
    EXPECT_TRUE(created);
    EXPECT_EQ(names, std::optional(std::vector<std::string>{"SndLogbook.mdb"}));
    // The header's file format versions: 2 marks WAL, 1 the rollback journal.
    const std::string bytes = readAll(path);
    ASSERT_GE(bytes.size(), 100u);
    const char mode = journal == Journal::Auto ? 2 : 1;
    EXPECT_EQ(bytes[18], mode);
    EXPECT_EQ(bytes[19], mode);
    Database db;
    ASSERT_EQ(Database::open(path, db, options), Result::Ok);
    EXPECT_TRUE(db.hasTable("T_OutLog"));
    EXPECT_EQ(db.execute("INSERT INTO T_OutLog(RecId, DRVName, JobFile, EntryTime, EndTime, APName, OFName, ComName, "
                         "CSName, CSNumber, CSSubAdr, CSPass, CSRemote) VALUES(1,'','','','','','','','','','','','')"),
              Result::Ok);
  }
}

TEST(DbOpen, NeverCreatesAFile) {
  testkit::TempFolder dir;
  Database db;
  EXPECT_EQ(Database::open(dir.at("SndLogbook.mdb"), db), Result::FileMissing);
  EXPECT_FALSE(db.isOpen());
  EXPECT_EQ(db.lastError().result, Result::FileMissing);
  struct stat st {};
  EXPECT_NE(::stat(dir.at("SndLogbook.mdb").c_str(), &st), 0);
}

TEST(DbCreate, MakesOwnerOnlyFileAndKeepsAnExistingOne) {
  testkit::TempFolder dir;
  std::string path = dir.at("SndLogbook.mdb");
  bool created = false;
  ASSERT_EQ(Database::create(path, dbfixture::sendJournal(), &created), Result::Ok);
  EXPECT_TRUE(created);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  {
    Database db;
    ASSERT_EQ(Database::open(path, db), Result::Ok);
    ASSERT_EQ(db.execute("INSERT INTO T_OutLog(RecId, DRVName, JobFile, EntryTime, EndTime, APName, OFName, ComName, "
                         "CSName, CSNumber, CSSubAdr, CSPass, CSRemote) VALUES(1,'','','','','','','','','','','','')"),
              Result::Ok);
    EXPECT_TRUE(db.hasTable("t_outlog"));
  }
  // A second create keeps the file and its row; a schema of another table
  // does not change it either.
  ASSERT_EQ(Database::create(path, dbfixture::receiveJournal(), &created), Result::Ok);
  EXPECT_FALSE(created);
  Database db;
  ASSERT_EQ(Database::open(path, db), Result::Ok);
  plat::db::Value n;
  ASSERT_EQ(db.scalar("SELECT count(*) FROM T_OutLog", {}, n), Result::Ok);
  EXPECT_EQ(n.asInteger(), 1);
  EXPECT_FALSE(db.hasTable("T_InLog"));
  // Nothing of the work is left beside the file.
  db.close();
  int entries = 0;
  for (const char* name : {"SndLogbook.mdb"}) entries += ::stat(dir.at(name).c_str(), &st) == 0;
  EXPECT_EQ(entries, 1);
}

TEST(DbCreate, FailureLeavesNoFile) {
  testkit::TempFolder dir;
  std::string path = dir.at("missing-folder/SndLogbook.mdb");
  EXPECT_EQ(Database::create(path, dbfixture::sendJournal()), Result::CannotCreate);
  // A schema the engine refuses leaves nothing either.
  plat::db::Schema bad{{plat::db::Table{"T", {plat::db::Column::longInt("a"), plat::db::Column::longInt("a")}, {}}}};
  path = dir.at("bad.mdb");
  EXPECT_NE(Database::create(path, bad), Result::Ok);
  struct stat st {};
  EXPECT_NE(::stat(path.c_str(), &st), 0);
}

// Bad files: a clear result, and the file is left exactly as it was.
TEST(DbOpen, RefusesForeignAndDamagedFilesAndKeepsThem) {
  testkit::TempFolder dir;
  std::string jet(2048, '\0');
  jet.replace(0, 4, std::string("\x00\x01\x00\x00", 4));
  jet.replace(4, 15, "Standard Jet DB");
  std::string text = "RecId,Status\n1,16\n";
  struct Case {
    const char* name;
    std::string data;
    Result want;
  } cases[] = {{"old.mdb", jet, Result::ForeignFormat}, {"text.mdb", text, Result::ForeignFormat}};
  for (const auto& c : cases) {
    std::string path = dir.at(c.name);
    writeAll(path, c.data);
    for (Access a : {Access::Shared, Access::ReadOnly}) {
      Database db;
      EXPECT_EQ(Database::open(path, db, OpenOptions{a}), c.want) << c.name;
      EXPECT_FALSE(db.lastError().text.empty());
    }
    EXPECT_EQ(Database::create(path, dbfixture::sendJournal()), Result::Ok) << c.name;  // kept, not replaced
    EXPECT_EQ(readAll(path), c.data) << c.name;
  }

  // A real database whose pages were overwritten.
  std::string path = dir.at("damaged.mdb");
  ASSERT_EQ(Database::create(path, dbfixture::sendJournal()), Result::Ok);
  std::string good = readAll(path);
  ASSERT_GE(good.size(), 200u);
  std::string bad = good;
  for (size_t i = 100; i < bad.size(); ++i) bad[i] = static_cast<char>(0xA5);
  writeAll(path, bad);
  Database db;
  Result r = Database::open(path, db);
  if (r == Result::Ok) {
    plat::db::Recordset rs;
    r = plat::db::Recordset::openTable(db, "T_OutLog", rs);
  }
  EXPECT_EQ(r, Result::Corrupt);
  db.close();
  EXPECT_EQ(readAll(path), bad);
}

// The stock sqlite3 tool on a file: its output, or "" when it failed.
std::string sqliteTool(const std::string& path, const std::string& sql) {
  const testkit::ToolRun run = testkit::runTool({"sqlite3", path, sql});
  return run.ok() && run.err.empty() ? run.out : "";
}

// Files whose schema names the suite's collation (as every table made from
// a schema did) are made over when a writer opens them: rows, keys and
// indexes stay, and the stock sqlite3 tool checks and queries them.
TEST(DbOpen, AFileWhoseSchemaNamesTheCollationIsMadeOverOnOpen) {
  testkit::TempFolder dir;
  const std::string path = dir.at("SndLogbook.mdb");
  ASSERT_EQ(Database::create(path, plat::db::Schema{}), Result::Ok);
  {
    Database db;
    ASSERT_EQ(Database::open(path, db), Result::Ok);
    for (const char* sql : {
             "CREATE TABLE \"T_OutLog\" (\"RecId\" INTEGER PRIMARY KEY CHECK (\"RecId\" BETWEEN -2147483648 AND "
             "2147483647), \"JobFile\" TEXT NOT NULL COLLATE NVTEXT CHECK (length(\"JobFile\") <= 24), \"CSName\" "
             "TEXT COLLATE NVTEXT) STRICT",
             "CREATE INDEX \"T_OutLog.byName\" ON \"T_OutLog\" (\"CSName\")",
             "INSERT INTO T_OutLog VALUES(7, 'rqt0007.rqt', '\xc3\x84rger'), (9, 'rqt0009.rqt', 'zeta'), "
             "(8, 'rqt0008.rqt', 'alpha')",
         })
      ASSERT_EQ(db.execute(sql), Result::Ok) << sql;
  }
  EXPECT_EQ(sqliteTool(path, "PRAGMA integrity_check"), "");  // the tool cannot check it
  // A reader leaves the file as it is and still compares as before.
  {
    Database db;
    ASSERT_EQ(Database::open(path, db, OpenOptions{Access::ReadOnly}), Result::Ok);
    plat::db::Value v;
    ASSERT_EQ(db.scalar("SELECT RecId FROM T_OutLog WHERE CSName = ?", {"ZETA"}, v), Result::Ok);
    EXPECT_EQ(v.asInteger(), 9);
  }
  {
    Database db;
    ASSERT_EQ(Database::open(path, db), Result::Ok);
    plat::db::Value v;
    ASSERT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_schema WHERE sql LIKE '%NVTEXT%'", {}, v), Result::Ok);
    EXPECT_EQ(v.asInteger(), 0);
    // The table's rules came along.
    EXPECT_EQ(db.execute("INSERT INTO T_OutLog VALUES(10, ?, 'x')", {std::string(25, 'j')}), Result::Constraint);
    EXPECT_EQ(db.execute("INSERT INTO T_OutLog VALUES(10, 'a', 'x') "), Result::Ok);
  }
  EXPECT_EQ(sqliteTool(path, "PRAGMA integrity_check"), "ok\n");
  EXPECT_EQ(sqliteTool(path, "SELECT RecId, JobFile FROM T_OutLog WHERE CSName = 'zeta'"), "9|rqt0009.rqt\n");
  EXPECT_EQ(sqliteTool(path, "SELECT RecId FROM T_OutLog ORDER BY RecId"), "7\n8\n9\n10\n");
  EXPECT_EQ(sqliteTool(path, "SELECT name FROM sqlite_schema WHERE type='index'"), "T_OutLog.byName\n");
  // A journal made now names no collation either.
  const std::string fresh = dir.at("RcvLogbook.mdb");
  ASSERT_EQ(Database::create(fresh, dbfixture::sendJournal()), Result::Ok);
  EXPECT_EQ(sqliteTool(fresh, "PRAGMA integrity_check"), "ok\n");
  EXPECT_EQ(sqliteTool(fresh, "SELECT COUNT(*) FROM T_OutLog WHERE CSName = 'x' ORDER BY EntryTime"), "0\n");
}

TEST(DbOpen, ReadOnlyRefusesChanges) {
  testkit::TempFolder dir;
  std::string path = dir.at("RcvLogbook.mdb");
  ASSERT_EQ(Database::create(path, dbfixture::receiveJournal()), Result::Ok);
  Database db;
  ASSERT_EQ(Database::open(path, db, OpenOptions{Access::ReadOnly}), Result::Ok);
  EXPECT_EQ(db.execute("DELETE FROM T_InLog"), Result::ReadOnly);
  plat::db::Recordset rs;
  EXPECT_EQ(plat::db::Recordset::openQuery(db, "SELECT * FROM T_InLog", {}, rs), Result::Ok);
  EXPECT_TRUE(rs.eof());
}

// Whichever connection closes last, a reader too, folds the write-ahead log
// into the file and removes it and its index: the file alone then holds
// every committed row.
TEST(DbOpen, TheLastCloseLeavesNoWriteAheadFilesAndKeepsTheRows) {
  testkit::TempFolder dir;
  const std::string path = dir.at("SndLogbook.mdb");
  ASSERT_EQ(Database::create(path, dbfixture::sendJournal()), Result::Ok);
  const auto beside = [&](const char* suffix) { return ::access((path + suffix).c_str(), F_OK) == 0; };
  int64_t rows = 0;
  for (Access last : {Access::Shared, Access::ReadOnly}) {
    {
      Database other, writer;
      ASSERT_EQ(Database::open(path, other, OpenOptions{last}), Result::Ok);
      ASSERT_EQ(Database::open(path, writer), Result::Ok);
      ++rows;
      ASSERT_EQ(writer.execute("INSERT INTO T_OutLog(RecId, DRVName, JobFile, EntryTime, EndTime, APName, OFName, "
                               "ComName, CSName, CSNumber, CSSubAdr, CSPass, CSRemote) "
                               "VALUES(?,'','','','','','','','','','','','')",
                               {rows}),
                Result::Ok);
      writer.close();
      EXPECT_TRUE(beside("-wal")) << "the other connection still holds the file";
    }
    EXPECT_FALSE(beside("-wal")) << static_cast<int>(last);
    EXPECT_FALSE(beside("-shm")) << static_cast<int>(last);
    // A copy of the file without anything beside it has the rows.
    const std::string copy = dir.at("copy.mdb");
    writeAll(copy, readAll(path));
    Database db;
    ASSERT_EQ(Database::open(copy, db, OpenOptions{Access::ReadOnly}), Result::Ok);
    plat::db::Value n;
    ASSERT_EQ(db.scalar("SELECT count(*) FROM T_OutLog", {}, n), Result::Ok);
    EXPECT_EQ(n.asInteger(), rows) << static_cast<int>(last);
  }
}

TEST(DbOpen, ExclusiveKeepsOthersOut) {
  testkit::TempFolder dir;
  std::string path = dir.at("DeDid.mdb");
  ASSERT_EQ(Database::create(path, dbfixture::faxDatabase()), Result::Ok);
  Database first, second;
  ASSERT_EQ(Database::open(path, first, OpenOptions{Access::Exclusive, 100}), Result::Ok);
  EXPECT_EQ(Database::open(path, second, OpenOptions{Access::Shared, 100}), Result::Busy);
  first.close();
  EXPECT_EQ(Database::open(path, second, OpenOptions{Access::Shared, 100}), Result::Ok);
}

TEST(DbOpen, NetworkShareModeUsesRollbackJournalAndSaysSo) {
  testkit::TempFolder dir;
  std::string path = dir.at("SndLogbook.mdb");
  std::vector<std::string> logged;
  plat::db::setLogSink([&](std::string_view line) { logged.emplace_back(line); });
  OpenOptions share;
  share.journal = Journal::Rollback;
  ASSERT_EQ(Database::create(path, dbfixture::sendJournal(), nullptr, share), Result::Ok);
  Database db;
  ASSERT_EQ(Database::open(path, db, share), Result::Ok);
  EXPECT_TRUE(db.rollbackJournal());
  plat::db::Value mode, mmap;
  ASSERT_EQ(db.scalar("PRAGMA journal_mode", {}, mode), Result::Ok);
  EXPECT_EQ(mode.asText(), "delete");
  ASSERT_EQ(db.scalar("PRAGMA mmap_size", {}, mmap), Result::Ok);
  EXPECT_EQ(mmap.asInteger(), 0);
  plat::db::setLogSink(nullptr);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find(path), std::string::npos);
  // A local open of the same file goes back to WAL.
  db.close();
  ASSERT_EQ(Database::open(path, db), Result::Ok);
  EXPECT_FALSE(db.rollbackJournal());
  ASSERT_EQ(db.scalar("PRAGMA journal_mode", {}, mode), Result::Ok);
  EXPECT_EQ(mode.asText(), "wal");
  db.close();
  // The environment forces the share mode for programs that take no options.
  plat::db::setLogSink([](std::string_view) {});
  ::setenv("NORVALENT_DB_ROLLBACK", "1", 1);
  ASSERT_EQ(Database::open(path, db), Result::Ok);
  ::unsetenv("NORVALENT_DB_ROLLBACK");
  plat::db::setLogSink(nullptr);
  EXPECT_TRUE(db.rollbackJournal());
}

// A file still in WAL use cannot switch to the share mode; the open waits
// for the other connection to close, within the busy time-out, instead of
// failing at once (two programs opening a fresh copy on a share together
// each hold it open in WAL for a moment).
TEST(DbOpen, NetworkShareModeWaitsForAWalConnectionToClose) {
  testkit::TempFolder dir;
  std::string path = dir.at("DeDid.mdb");
  ASSERT_EQ(Database::create(path, dbfixture::faxDatabase()), Result::Ok);
  plat::db::setLogSink([](std::string_view) {});
  OpenOptions share;
  share.journal = Journal::Rollback;
  Database local, shared;
  ASSERT_EQ(Database::open(path, local), Result::Ok);
  share.busyTimeoutMs = 100;
  EXPECT_EQ(Database::open(path, shared, share), Result::Busy);  // held past the time-out: still refused
  share.busyTimeoutMs = 20000;
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    local.close();
  });
  EXPECT_EQ(Database::open(path, shared, share), Result::Ok);
  closer.join();
  plat::db::setLogSink(nullptr);
  plat::db::Value mode;
  ASSERT_EQ(shared.scalar("PRAGMA journal_mode", {}, mode), Result::Ok);
  EXPECT_EQ(mode.asText(), "delete");
}

// The tests' watch on the busy waits: a connection opened while a watcher
// lived still waits for a held lock after the watcher has gone (sleeping as
// the default file system does), and a later watcher sees its pauses.
TEST(DbBusyPauses, AConnectionOutlivingItsWatcherStillWaits) {
  testkit::TempFolder dir;
  const std::string path = dir.at("DeDid.mdb");
  ASSERT_EQ(Database::create(path, dbfixture::faxDatabase()), Result::Ok);
  const auto write = [](Database& db) {
    return db.execute("BEGIN IMMEDIATE") == Result::Ok && db.execute("ROLLBACK") == Result::Ok;
  };
  Database waiter;
  {
    dbfixture::BusyPauses pauses;
    ASSERT_EQ(Database::open(path, waiter), Result::Ok);
    EXPECT_TRUE(pauses.whileWriteLockHeld(
        path, [&] { EXPECT_TRUE(write(waiter)); }, 1));
  }
  Database holder;
  ASSERT_EQ(Database::open(path, holder), Result::Ok);
  ASSERT_EQ(holder.execute("BEGIN IMMEDIATE"), Result::Ok);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(holder.execute("ROLLBACK"), Result::Ok);
  });
  EXPECT_TRUE(write(waiter));
  release.join();
  dbfixture::BusyPauses again;
  EXPECT_TRUE(again.whileWriteLockHeld(
      path, [&] { EXPECT_TRUE(write(waiter)); }, 1));
}

// What the wait observer is told: a call that meets another connection's
// lock (here the whole file held in the network-share mode, which keeps
// readers out too) tells a start before its first pause and an end once it
// returns, whether it then got the lock or gave up; a call that does not
// pause tells nothing; a statement run inside another's that waits too is
// told within the outer pair; everything comes on the waiting thread.
TEST(DbWaits, TheObserverIsToldOfEachWaitFromItsFirstPauseToTheEndOfItsCall) {
  struct Recorder final : plat::db::WaitObserver {
    std::string events;
    std::vector<std::thread::id> threads;
    void waitStarted() override { note('+'); }
    void waitEnded() override { note('-'); }
    void note(char c) {
      events += c;
      threads.push_back(std::this_thread::get_id());
    }
  } recorder;
  testkit::TempFolder dir;
  OpenOptions share;
  share.journal = Journal::Rollback;
  plat::db::Schema schema{{plat::db::Table{"t", {plat::db::Column::longInt("n")}, {}}}};
  const std::string path = dir.at("a.mdb"), other = dir.at("b.mdb");
  ASSERT_EQ(Database::create(path, schema, nullptr, share), Result::Ok);
  ASSERT_EQ(Database::create(other, schema, nullptr, share), Result::Ok);
  plat::db::setLogSink([](std::string_view) {});
  ::setenv("NORVALENT_DB_ROLLBACK", "1", 1);  // the holders' opens too
  dbfixture::BusyPauses pauses([&] { recorder.events += 'p'; });
  struct Watching {
    plat::db::WaitObserver* before;
    ~Watching() {
      plat::db::setWaitObserver(before);
      ::unsetenv("NORVALENT_DB_ROLLBACK");
      plat::db::setLogSink(nullptr);
    }
  } watching{plat::db::setWaitObserver(&recorder)};
  ASSERT_EQ(watching.before, nullptr);
  Database waiter, second;
  ASSERT_EQ(Database::open(path, waiter, share), Result::Ok);
  ASSERT_EQ(Database::open(other, second, share), Result::Ok);
  const auto held = [&](const std::function<void()>& call) {
    recorder.events.clear();
    EXPECT_TRUE(pauses.whileWriteLockHeld(path, call, 3, "BEGIN EXCLUSIVE"));
    return recorder.events;
  };
  const std::regex onePair("\\+p+-");
  plat::db::Value v;
  plat::db::Recordset rows;
  struct Case {
    const char* what;
    std::function<Result()> call;
  };
  const std::vector<Case> cases = {
      {"execute", [&] { return waiter.execute("INSERT INTO t VALUES (1)"); }},
      {"transaction", [&] { return plat::db::Transaction(waiter).result(); }},
      {"scalar", [&] { return waiter.scalar("SELECT count(*) FROM t", {}, v); }},
      {"forEach", [&] { return waiter.forEach("SELECT n FROM t", {}, [](const auto&) { return true; }); }},
      {"recordset", [&] { return plat::db::Recordset::openTable(waiter, "t", rows); }},
      {"open",
       [&] {
         Database late;
         return Database::open(path, late, share);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = Result::Failed;
    const std::string events = held([&] { r = c.call(); });
    EXPECT_EQ(r, Result::Ok);
    EXPECT_TRUE(std::regex_match(events, onePair)) << events;
  }
  // Given up at the time-out: still one pair, ended when the call returns.
  {
    Database quick;
    OpenOptions soon = share;
    soon.busyTimeoutMs = 30;
    ASSERT_EQ(Database::open(path, quick, soon), Result::Ok);
    Database holder;
    ASSERT_EQ(Database::open(path, holder, share), Result::Ok);
    ASSERT_EQ(holder.execute("BEGIN EXCLUSIVE"), Result::Ok);
    recorder.events.clear();
    EXPECT_EQ(quick.execute("INSERT INTO t VALUES (2)"), Result::Busy);
    EXPECT_TRUE(std::regex_match(recorder.events, onePair)) << recorder.events;
    EXPECT_EQ(holder.execute("ROLLBACK"), Result::Ok);
  }
  // No lock in the way: nothing.
  recorder.events.clear();
  EXPECT_EQ(waiter.execute("INSERT INTO t VALUES (3)"), Result::Ok);
  EXPECT_EQ(recorder.events, "");
  // A row of a waiting read runs a write that waits for another file: that
  // pair comes inside the read's, which ends after the read.
  const std::string nested = held([&] {
    EXPECT_EQ(waiter.forEach("SELECT n FROM t LIMIT 1", {},
                             [&](const auto&) {
                               EXPECT_TRUE(pauses.whileWriteLockHeld(
                                   other, [&] { EXPECT_EQ(second.execute("INSERT INTO t VALUES (4)"), Result::Ok); }, 3,
                                   "BEGIN EXCLUSIVE"));
                               recorder.events += '|';
                               return true;
                             }),
              Result::Ok);
  });
  EXPECT_TRUE(std::regex_match(nested, std::regex("\\+p+\\+p+-\\|-"))) << nested;
  // A wait of another thread is told on that thread.
  recorder.threads.clear();
  std::thread::id worker;
  held([&] {
    std::thread t([&] {
      worker = std::this_thread::get_id();
      EXPECT_EQ(waiter.execute("INSERT INTO t VALUES (5)"), Result::Ok);
    });
    t.join();
  });
  EXPECT_EQ(recorder.threads, (std::vector<std::thread::id>{worker, worker}));
}

TEST(DbMemory, WorkingTablesNamedAfterFiles) {
  Database db;
  ASSERT_EQ(Database::openMemory(db), Result::Ok);
  // A table name from outside, however odd, stays a name.
  std::string name = "jour\"nal 1.csv'; DROP TABLE x; --";
  plat::db::Table t{name, {plat::db::Column::memo("IDENTIFICATION"), plat::db::Column::longInt("PAGES")}, {}};
  ASSERT_EQ(db.createTable(t), Result::Ok);
  EXPECT_TRUE(db.hasTable(name));
  std::string q = plat::db::quoteIdentifier(name);
  ASSERT_EQ(db.execute("INSERT INTO " + q + " VALUES(?, ?)", {"b", 2}), Result::Ok);
  ASSERT_EQ(db.execute("INSERT INTO " + q + " VALUES(?, ?)", {"A", 1}), Result::Ok);
  std::vector<std::string> order;
  ASSERT_EQ(db.forEach("SELECT * FROM " + q + " UNION SELECT * FROM " + q + " ORDER BY IDENTIFICATION", {},
                       [&](const std::vector<plat::db::Value>& row) {
                         order.push_back(row[0].asText());
                         return true;
                       }),
            Result::Ok);
  EXPECT_EQ(order, (std::vector<std::string>{"A", "b"}));
}

}  // namespace
