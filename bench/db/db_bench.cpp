// The database module against raw SQLite doing the same work: inserts (one
// commit each, and 1000 per transaction), keyed reads on 100,000 rows,
// recordset rows, and the journal's visit (open, filtered query, one
// update, close) on a 999-row send journal.  Each pair runs on the same
// kind of file with the same settings (WAL, durable commits).
#include <benchmark/benchmark.h>
#include <plat/db.h>
#include <sqlite3.h>
#include <testkit/suite_root.h>

#include <memory>
#include <string>

#include <testkit/db_schemas.h>

namespace {

using plat::db::Database;
using plat::db::Recordset;
using plat::db::Result;
using plat::db::Transaction;
using plat::db::Value;

// T carries a unique key on id, which the keyed reads use; the second table is the send journal
// for the visit cases. Both lie in every file made here, so all cases start from one layout.
const plat::db::Schema& benchSchema() {
  static const plat::db::Schema s{{plat::db::Table{"T",
                                                   {plat::db::Column::longInt("id"), plat::db::Column::text("name", 32),
                                                    plat::db::Column::longInt("n"), plat::db::Column::text("fax", 40)},
                                                   {plat::db::Index{"PrimaryKey", {"id"}, true}}},
                                   dbfixture::outLogTable()}};
  return s;
}

// SQLite hands over lengths and no terminating zero, so the views are built from pointer and size.
// The module's own comparison does the work, which keeps text order and its cost equal on both
// sides.
int rawCollate(void*, int na, const void* a, int nb, const void* b) {
  return plat::db::compareText({static_cast<const char*>(a), static_cast<size_t>(na)},
                               {static_cast<const char*>(b), static_cast<size_t>(nb)});
}

// Raw SQLite set up the way the module sets up a shared open.
sqlite3* rawOpen(const std::string& path) {
  sqlite3* db = nullptr;
  // There is no create flag, so the file must exist already; File makes it through the module.
  // NOMUTEX leaves out SQLite's locking, so one connection must not be used by two threads at
  // once.
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  // A statement that needs this collation cannot be prepared without it, so it is registered
  // before any other use.
  sqlite3_create_collation(db, "NVTEXT", SQLITE_UTF8, nullptr, rawCollate);
  sqlite3_busy_timeout(db, 10000);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  // The journal mode stays with the file, but this setting belongs to the connection and has to be
  // made at each open.
  sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  return db;
}

// The folder is declared before the path that is built from it, and goes together with the object;
// connections to the file should end first.
struct File {
  testkit::TempFolder dir;
  std::string path = dir.at("bench.mdb");
  File() { Database::create(path, benchSchema()); }
};

const char* kInsertT = "INSERT INTO T(id, name, n, fax) VALUES(?, ?, ?, ?)";

void fillT(const std::string& path, int rows) {
  Database db;
  Database::open(path, db);
  // One transaction covers all rows, as a durable commit for each of 100,000 would take far
  // longer. The ids run from 1 to rows without a gap, and the reads below count on that.
  Transaction tx(db);
  for (int i = 1; i <= rows; ++i)
    db.execute(kInsertT, {i, "Name " + std::to_string(i), i * 7, "0123-456-" + std::to_string(i)});
  tx.commit();
}

// ---- inserts -----------------------------------------------------------------

void BM_Insert_Db(benchmark::State& state) {
  File f;
  // Declared after the file, the database is closed before the folder is removed.
  Database db;
  Database::open(f.path, db);
  int batch = static_cast<int>(state.range(0));
  int64_t id = 0;
  for (auto _ : state) {
    // With a batch of 1 there is no transaction object and each insert commits by itself; with
    // 1000 the commit below is shared by the whole batch.
    std::unique_ptr<Transaction> tx;
    if (batch > 1) tx = std::make_unique<Transaction>(db);
    for (int i = 0; i < batch; ++i) {
      // The id goes on rising across passes, so the unique key never meets a duplicate; the table
      // grows during the run.
      ++id;
      if (db.execute(kInsertT, {id, "Name", id, "0123-456-789"}) != Result::Ok) state.SkipWithError("insert");
    }
    if (tx) tx->commit();
  }
  state.SetItemsProcessed(state.iterations() * batch);
}

void BM_Insert_Raw(benchmark::State& state) {
  File f;
  sqlite3* db = rawOpen(f.path);
  sqlite3_stmt* st = nullptr;
  // The statement is prepared once for the whole run, and only binding, stepping and resetting are
  // repeated.
  sqlite3_prepare_v3(db, kInsertT, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  int batch = static_cast<int>(state.range(0));
  int64_t id = 0;
  for (auto _ : state) {
    if (batch > 1) sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < batch; ++i) {
      ++id;
      sqlite3_bind_int64(st, 1, id);
      sqlite3_bind_text(st, 2, "Name", -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 3, id);
      sqlite3_bind_text(st, 4, "0123-456-789", -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError("insert");
      // Without the reset, the next binds would be refused as misuse.
      sqlite3_reset(st);
    }
    if (batch > 1) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  // The statement goes first, because sqlite3_close refuses to close a connection that still has
  // one.
  sqlite3_finalize(st);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * batch);
}

// Much of a durable commit is waiting for the disk, which CPU time does not show; hence real time.
BENCHMARK(BM_Insert_Db)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Insert_Raw)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---- keyed reads ---------------------------------------------------------------

constexpr int kSeekRows = 100000;

File& seekFile() {
  static File f;  // its folder goes when the benchmark ends
  // The comma expression turns the filling into the initializer of a static, so it happens once,
  // at the first call, after f exists. The callers open the file before their loops, which keeps
  // the filling out of the time.
  static const bool filled = (fillT(f.path, kSeekRows), true);
  (void)filled;
  return f;
}

void BM_Seek_Db(benchmark::State& state) {
  Database db;
  Database::open(seekFile().path, db);
  int64_t k = 0;
  Value v;
  for (auto _ : state) {
    // The keys jump about the table yet are the same in every run, and the raw case uses the same
    // formula. From 0 come 14 and then 10880; the final + 1 keeps them in 1 to 100000, so each key
    // has a row.
    k = (k * 7919 + 13) % kSeekRows + 1;
    db.scalar("SELECT name FROM T WHERE id=?", {k}, v);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Seek_Raw(benchmark::State& state) {
  sqlite3* db = rawOpen(seekFile().path);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v3(db, "SELECT name FROM T WHERE id=?", -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  int64_t k = 0;
  for (auto _ : state) {
    k = (k * 7919 + 13) % kSeekRows + 1;
    sqlite3_bind_int64(st, 1, k);
    // The name is copied because SQLite's pointer is good only until the statement is stepped or
    // reset.
    std::string name;
    if (sqlite3_step(st) == SQLITE_ROW)
      name.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                  static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    sqlite3_reset(st);
    benchmark::DoNotOptimize(name);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Seek_Db);
BENCHMARK(BM_Seek_Raw);

// ---- recordset rows ----------------------------------------------------------

constexpr int kScanRows = 10000;
// The limit in the text must agree with kScanRows, which gives the item count; as the ids have no
// gaps, the query returns exactly 10000 rows.
const char* kScan = "SELECT id, name, n, fax FROM T WHERE id <= 10000 ORDER BY id";

void BM_Rows_Db(benchmark::State& state) {
  Database db;
  Database::open(seekFile().path, db);
  for (auto _ : state) {
    Recordset rs;
    Recordset::openQuery(db, kScan, {}, rs);
    int64_t sum = 0;
    // The sum uses a number and a text of every row, so the reads cannot be optimized away.
    for (; !rs.eof(); rs.moveNext()) sum += rs.integer("n") + static_cast<int64_t>(rs.text("name").size());
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kScanRows);
}

void BM_Rows_Raw(benchmark::State& state) {
  sqlite3* db = rawOpen(seekFile().path);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v3(db, kScan, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  // The raw side first copies all four columns of every row into memory and only then adds up, so
  // its figure includes keeping the rows and not just stepping over them.
  struct Row {
    int64_t id, n;
    std::string name, fax;
  };
  for (auto _ : state) {
    std::vector<Row> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
      auto text = [&](int c) {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                           static_cast<size_t>(sqlite3_column_bytes(st, c)));
      };
      rows.push_back(Row{sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 2), text(1), text(3)});
    }
    sqlite3_reset(st);
    int64_t sum = 0;
    for (const Row& r : rows) sum += r.n + static_cast<int64_t>(r.name.size());
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kScanRows);
}

BENCHMARK(BM_Rows_Db);
BENCHMARK(BM_Rows_Raw);

// ---- the journal's visit -----------------------------------------------------

File& journalFile() {
  // The static below fills the journal once, at the first call, as in seekFile.
  static File f;  // its folder goes when the benchmark ends
  static const bool filled = [] {
    Database db;
    Database::open(f.path, db);
    Transaction tx(db);
    for (int id = 1; id <= 999; ++id) {
      char when[24];
      // The time rises with the id: 61 gives 09:01:01 and 999 gives 09:16:39.
      std::snprintf(when, sizeof when, "01/02/03 09:%02d:%02d", id / 60 % 60, id % 60);
      // Every twentieth row gets status 1 and the others 16, so the visit's filter on status 1
      // finds 49 of the 999 rows.
      db.execute(
          "INSERT INTO T_OutLog VALUES(?,'0',?,0,'FaxDriver','0','2','SND00001.rqt','3',?,'',0,'App','Doc',"
          "'PC1','Name','0123','','','','0',0,'0',0,0,0)",
          {id, id % 20 == 0 ? 1 : 16, std::string(when)});
    }
    tx.commit();
    return true;
  }();
  (void)filled;
  return f;
}

const char* kTakeFilter = "Status = ? AND DelFlag = 0";
const char* kTakeSort = "EntryTime, BcId, RestRecCnt DESC";

void BM_JournalVisit_Db(benchmark::State& state) {
  const std::string& path = journalFile().path;
  int64_t status = 1;
  for (auto _ : state) {
    // The open and the close are part of the visit, so they stand inside the loop.
    Database db;
    Database::open(path, db);
    Recordset rs;
    Recordset::openTable(db, "T_OutLog", kTakeFilter, kTakeSort, {status}, rs);
    if (rs.eof()) state.SkipWithError("no row");
    int64_t id = rs.integer("RecId");
    // The update writes back the status the row already has. The row goes on matching the filter,
    // and each pass finds the same rows as the one before.
    db.execute("UPDATE T_OutLog SET Status = ? WHERE RecId = ?", {status, id});
    db.close();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_JournalVisit_Raw(benchmark::State& state) {
  const std::string& path = journalFile().path;
  // The added rowid takes column 0 and moves the table's own columns up by one, so RecId is read
  // from column 1 below.
  std::string select = std::string("SELECT rowid, * FROM T_OutLog WHERE ") + kTakeFilter + " ORDER BY " + kTakeSort;
  for (auto _ : state) {
    sqlite3* db = rawOpen(path);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, select.c_str(), -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, 1);
    std::vector<std::vector<std::string>> rows;
    int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int c = 0; c < n; ++c) {
        const unsigned char* t = sqlite3_column_text(st, c);
        // A NULL column comes back as a null pointer, from which no string may be made; it is
        // stored as empty text.
        row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      rows.push_back(std::move(row));
    }
    // The query is finished before the update is prepared, and the same variable then holds the
    // second statement.
    sqlite3_finalize(st);
    if (rows.empty()) state.SkipWithError("no row");
    sqlite3_prepare_v2(db, "UPDATE T_OutLog SET Status = ? WHERE RecId = ?", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, 1);
    sqlite3_bind_int64(st, 2, std::stoll(rows[0][1]));
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_JournalVisit_Db)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JournalVisit_Raw)->Unit(benchmark::kMicrosecond);

}  // namespace
