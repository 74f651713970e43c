// Entering rows, one visit a row, through the journal and through the C API
// in turns (BM_EnterRowsInTurns). The send queue on a send journal of 999 rows: the cycle of one job
// (enter, release, take, end, delete: each a visit of its own that opens
// the file, works in one write transaction and closes it) and the take of
// the next job, each beside the same statements through SQLite's C API with
// the same settings (WAL, durable commits, a busy time-out).
#include <ledger/journal.h>
#include <testkit/journal_client.h>
#include "operations.h"

#include <benchmark/benchmark.h>
#include <plat/db.h>
#include <sqlite3.h>
#include <testkit/bench.h>
#include <testkit/suite_root.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using plat::db::Database;
using plat::db::Transaction;
using plat::db::Value;

constexpr int kRows = 999;

int benchCollate(void*, int na, const void* a, int nb, const void* b) {
  return plat::db::compareText({static_cast<const char*>(a), static_cast<size_t>(na)},
                               {static_cast<const char*>(b), static_cast<size_t>(nb)});
}

// A send journal of 999 finished lone jobs; `deleted` of them marked
// deleted, `waiting` of them waiting; `history` finished rows above them, as
// the archive keeps a year of sends (one in ten a broadcast of four).
struct Journal {
  testkit::TempFolder dir;
  std::string folder = dir.path() + "/";
  std::string path = folder + ledger::kSendFile;
  Journal(int deleted, int waiting, int history = 0) {
    plat::db::Schema schema;
    schema.tables.push_back(ledger::OutLogTable());
    Database::create(path, schema);
    Database db;
    Database::open(path, db);
    Transaction tx(db);
    const char* insert =
        "INSERT INTO T_OutLog (RecId, JobId, Status, ErrCode, DRVName, DRVType, PortId, JobFile, Pages, EntryTime, "
        "EndTime, BcId, APName, OFName, ComName, CSName, CSNumber, CSSubAdr, CSPass, CSRemote, CSPages, CSBps, "
        "CSRetry, CSDuration, DelFlag, RestRecCnt) VALUES (?, 0, ?, 0, 'FaxDriver', 0, 2, 'SND00000.rqt', 3, ?, '', "
        "?, 'App', 'Document', 'DESK1', 'Recipient', '0123456', '', '', '', 0, 14400, 0, 30, ?, 0)";
    for (int id = 1; id <= kRows; ++id) {
      const int status = id <= waiting ? 1 : 16;
      const int del = id > kRows - deleted ? 1 : 0;
      db.execute(insert, {id, status,
                          std::string("26/12/15 10:00:") + (id % 60 < 10 ? "0" : "") + std::to_string(id % 60), 0,
                          del});
    }
    for (int i = 0; i < history; ++i) {
      const int id = kRows + 1 + i;
      const int bc = (i / 4) % 10 == 0 ? kRows + 1 + i / 4 * 4 : 0;
      db.execute(insert, {id, 16, std::string("25/12/29 10:00:00"), bc, 0});
    }
    tx.commit();
  }
};

// ---- through the journal ---------------------------------------------------

void BM_LedgerCycle(benchmark::State& state) {
  Journal j(1, 0);
  const std::string record = ledger::testing::SendJob();
  for (auto _ : state) {
    const int32_t id = ledger::CreateRecord(j.folder, record.c_str(), 0);
    ledger::WaitReady(j.folder, id);
    uint8_t row[ledger::kOutJobRowSize] = {};
    if (ledger::SendRecord(j.folder, row) != 1) state.SkipWithError("nothing taken");
    ledger::DoingNowDone(j.folder, row, id);
    ledger::DelSendRecord(j.folder, ledger::DeleteRequest{id, nullptr});
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LedgerCycle)->Unit(benchmark::kMillisecond);

// The same cycle for a job of a broadcast of two, in a queue of 999 rows
// with 0 and 49,000 rows of history above it: each step of a send stays as
// quick, however long the history.
void BM_LedgerBroadcastCycleWithHistory(benchmark::State& state) {
  Journal j(2, 0, int(state.range(0)));
  const std::string record = ledger::testing::SendJob();
  for (auto _ : state) {
    const int32_t head = 1000;
    const int32_t first = ledger::CreateRecord(j.folder, record.c_str(), head);
    const int32_t second = ledger::CreateRecord(j.folder, record.c_str(), first);
    for (const int32_t id : {first, second}) {
      ledger::WaitReady(j.folder, id);
      uint8_t row[ledger::kOutJobRowSize] = {};
      if (ledger::SendRecord(j.folder, row) != 1) state.SkipWithError("nothing taken");
      ledger::DoingNowDone(j.folder, row, id);
    }
    for (const int32_t id : {second, first}) ledger::DelSendRecord(j.folder, ledger::DeleteRequest{id, nullptr});
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_LedgerBroadcastCycleWithHistory)->Arg(0)->Arg(49000)->Unit(benchmark::kMillisecond);

void BM_LedgerTake(benchmark::State& state) {
  Journal j(0, kRows);
  int taken = 0;
  for (auto _ : state) {
    uint8_t row[ledger::kOutJobRowSize] = {};
    if (ledger::SendRecord(j.folder, row) != 1) state.SkipWithError("nothing taken");
    if (++taken == kRows) {
      state.PauseTiming();
      Database db;
      Database::open(j.path, db);
      db.execute("UPDATE T_OutLog SET Status = 1");
      taken = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LedgerTake)->Unit(benchmark::kMillisecond);

// The journal viewer's delete of a year of history: `rows` finished rows
// above the queue's ids (one in ten a broadcast of four), each deleted as
// the viewer deletes a selection, row after row; the journal made again
// (untimed) before each pass.
void BM_DeleteHistory(benchmark::State& state) {
  const int rows = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Journal j(0, 0, rows);
    std::vector<int32_t> ids;
    for (int i = rows; i > 0; --i) ids.push_back(kRows + i);
    state.ResumeTiming();
    for (const int32_t id : ids)
      if (ledger::DelSendRecord(j.folder, ledger::DeleteRequest{id, nullptr}) != 1) state.SkipWithError("not deleted");
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_DeleteHistory)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(testkit::benchIterations(3));

// The same rows deleted in one call, as the viewer deletes a selection now:
// in the order of their ids (the list sorted by time), and in no order of
// theirs (sorted by a name), which touches the file all over.
void BM_DeleteHistoryAtOnce(benchmark::State& state) {
  const int rows = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Journal j(0, 0, rows);
    std::vector<int32_t> ids, results(size_t(rows), 0);
    for (int i = rows; i > 0; --i) ids.push_back(kRows + i);
    if (state.range(1) != 0) std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
    state.ResumeTiming();
    ledger::DelSendRecords(j.folder, ids.data(), ids.size(), nullptr, results.data());
    if (std::count(results.begin(), results.end(), 1) != rows) state.SkipWithError("not deleted");
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_DeleteHistoryAtOnce)
    ->ArgsProduct({{2000, 50000}, {0, 1}})
    ->ArgNames({"rows", "shuffled"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(testkit::benchIterations(3));

// ---- the same statements through the C API -------------------------------

sqlite3* rawOpen(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_create_collation(db, "NVTEXT", SQLITE_UTF8, nullptr, benchCollate);
  sqlite3_busy_timeout(db, 10000);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  return db;
}

// One visit: open, BEGIN IMMEDIATE, the work, COMMIT, close.
template <class Work>
void rawVisit(const std::string& path, Work&& work) {
  sqlite3* db = rawOpen(path);
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  work(db);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void rawRun(sqlite3* db, const char* sql, std::initializer_list<int64_t> ints = {}) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  int i = 1;
  for (int64_t v : ints) sqlite3_bind_int64(st, i++, v);
  while (sqlite3_step(st) == SQLITE_ROW) {
  }
  sqlite3_finalize(st);
}

// The first row of a query, its columns read as the journal reads them.
int64_t rawFirst(sqlite3* db, const char* sql, std::initializer_list<int64_t> ints = {}) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  int i = 1;
  for (int64_t v : ints) sqlite3_bind_int64(st, i++, v);
  int64_t first = 0;
  if (sqlite3_step(st) == SQLITE_ROW) {
    first = sqlite3_column_int64(st, 0);
    for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
  }
  sqlite3_finalize(st);
  return first;
}

int64_t rawTake(sqlite3* db) {
  const int64_t id = rawFirst(db,
                              "SELECT * FROM T_OutLog WHERE Status = 1 AND DelFlag = 0 "
                              "ORDER BY EntryTime, BcId, RestRecCnt DESC LIMIT 1");
  rawRun(db, "UPDATE T_OutLog SET Status = 2 WHERE RecId = ?", {id});
  return id;
}

void BM_SqliteCycle(benchmark::State& state) {
  Journal j(1, 0);
  for (auto _ : state) {
    int64_t id = 0;
    rawVisit(j.path, [&](sqlite3* db) {
      id = rawFirst(db, "SELECT RecId, BcId FROM T_OutLog WHERE DelFlag = 1");
      rawRun(db,
             "UPDATE T_OutLog SET JobId = 0, Status = 3, ErrCode = 0, DRVName = 'FaxDriver', DRVType = 0, PortId = 2, "
             "JobFile = 'SND00000.rqt', Pages = 3, EntryTime = '26/12/15 10:00:00', EndTime = '', BcId = 0, "
             "APName = '', OFName = '', ComName = 'DESK1', CSName = '', CSNumber = '0123456', CSSubAdr = '', "
             "CSPass = '', CSRemote = '', DelFlag = 0, RestRecCnt = 0 WHERE RecId = ?",
             {id});
    });
    rawVisit(j.path, [&](sqlite3* db) { rawRun(db, "UPDATE T_OutLog SET Status = 1 WHERE Status = 3 AND RecId = ?", {id}); });
    rawVisit(j.path, [&](sqlite3* db) { rawTake(db); });
    rawVisit(j.path, [&](sqlite3* db) {
      rawRun(db, "UPDATE T_OutLog SET Status = 16, ErrCode = 0, EndTime = '12/15/26 10:00:00' WHERE RecId = ?", {id});
    });
    rawVisit(j.path, [&](sqlite3* db) { rawFirst(db, "SELECT * FROM T_OutLog WHERE RecId = ?", {id}); });
    rawVisit(j.path, [&](sqlite3* db) {
      rawFirst(db, "SELECT * FROM T_OutLog WHERE RecId = ?", {id});
      rawRun(db, "UPDATE T_OutLog SET DelFlag = 1 WHERE RecId = ?", {id});
    });
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteCycle)->Unit(benchmark::kMillisecond);

void BM_SqliteTake(benchmark::State& state) {
  Journal j(0, kRows);
  int taken = 0;
  for (auto _ : state) {
    rawVisit(j.path, [&](sqlite3* db) { benchmark::DoNotOptimize(rawTake(db)); });
    if (++taken == kRows) {
      state.PauseTiming();
      rawVisit(j.path, [](sqlite3* db) { rawRun(db, "UPDATE T_OutLog SET Status = 1"); });
      taken = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteTake)->Unit(benchmark::kMillisecond);

// ---- entering rows, ours and the C API in turns ---------------------------

// An empty send journal, made again before each turn.
void emptyJournal(const std::string& path) {
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-wal");
  std::filesystem::remove(path + "-shm");
  plat::db::Schema schema;
  schema.tables.push_back(ledger::OutLogTable());
  Database::create(path, schema);
}

// N rows entered one at a time, each a visit of its own (open, one write
// transaction, close): through CreateRecord, and as the same look for a
// reusable row, the highest id and the insert through the C API.
void BM_EnterRowsInTurns(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  testkit::TempFolder dir;
  const std::string oursFolder = dir.path() + "/ours/", plainPath = dir.path() + "/" + ledger::kSendFile;
  std::filesystem::create_directories(oursFolder);
  const std::string oursPath = oursFolder + ledger::kSendFile;
  emptyJournal(oursPath);
  emptyJournal(plainPath);
  const std::string record = ledger::testing::SendJob();
  const auto ours = [&](testkit::Turn& turn) {
    for (int i = 0; i < rows; ++i)
      if (ledger::CreateRecord(oursFolder, record.c_str(), 1000) != i + 1) {
        turn.why = "a row was not entered";
        return false;
      }
    turn.stop();
    emptyJournal(oursPath);
    return true;
  };
  const auto plain = [&](testkit::Turn& turn) {
    for (int i = 0; i < rows; ++i)
      rawVisit(plainPath, [&](sqlite3* db) {
        rawFirst(db, "SELECT RecId, BcId FROM T_OutLog WHERE DelFlag = 1");
        const int64_t id = rawFirst(db, "SELECT MAX(RecId) FROM T_OutLog") + 1;
        rawRun(db,
               "INSERT INTO T_OutLog VALUES (?, 0, 1, 0, 'FaxDriver', 0, 2, 'SND00000.rqt', 3, '26/12/15 10:00:00', "
               "'', ?, 'App', 'Document', 'DESK1', 'Recipient', '0123456', '', '', '', 0, 14400, 0, 30, 0, 0)",
               {id, id});
      });
    turn.stop();
    emptyJournal(plainPath);
    return true;
  };
  testkit::timeInTurns(state, ours, plain);
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_EnterRowsInTurns)
    ->Arg(100)
    ->Iterations(testkit::benchIterations(9))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
