// The journal viewer's refresh (views 0, 2 and 1 read and turned into
// text) and its sort of view 0 by time, over a send journal of 999 rows
// (a tenth of them broadcasts waiting beside a row being sent) and a
// receive journal of 10,000 rows.  The peer reads the same rows with one
// plain query per view and keeps the values.  Then a year of history:
// the window's start (its first refresh and lists) and its refresh over
// send journals of 10,000 and 50,000 finished rows, most of them moved
// above the queue's ids, in turns with the plain reads of the same rows;
// "us_per_row" shows whether the time grows with the rows alone.  And the
// refresh that follows a job's end: one new row, or one queue row changed.
#include <ledger/journal.h>

#include <logbook/journal_views.h>
#include <logbook/main_window.h>
#include <logbook/settings.h>

#include <benchmark/benchmark.h>
#include <plat/db.h>
#include <testkit/bench.h>
#include <testkit/suite_root.h>

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

using plat::db::Database;
using plat::db::Transaction;

constexpr int kSendRows = 999;
constexpr int kReceiveRows = 10000;

std::string timeText(int i) {
  char b[32];
  std::snprintf(b, sizeof b, "26/%02d/%02d %02d:%02d:%02d", 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 7) % 60);
  return b;
}

struct Journals {
  testkit::TempFolder dir;
  logbook::LogbookSettings settings;
  logbook::Labels labels;
  Journals() {
    settings.sendLogPath = dir.at(ledger::kSendFile);
    settings.recvLogPath = dir.at(ledger::kReceiveFile);
    settings.mode = logbook::ConnectionMode::Server;
    settings.computerName = "DESK1";
    settings.countryCode = 81;
    const std::string labelFile = dir.at("Language_Log.ini");
    std::FILE* f = std::fopen(labelFile.c_str(), "w");
    std::fputs(
        "[LogManagerLabelName]\nForm=Fax Journal\nMessage20=missing\nStatus1=Waiting\nStatus2=In progress\n"
        "Status16=Finished\nErrCode0=Completed\nErrCode1040=Cancelled\nDateFormat=yyyy/MM/dd HH:mm:ss\n",
        f);
    std::fclose(f);
    labels = logbook::Labels(labelFile);

    plat::db::Schema send, receive;
    send.tables.push_back(ledger::OutLogTable());
    receive.tables.push_back(ledger::InLogTable());
    Database::create(settings.sendLogPath, send);
    Database::create(settings.recvLogPath, receive);
    Database db;
    Database::open(settings.sendLogPath, db);
    {
      Transaction tx(db);
      for (int id = 1; id <= kSendRows; ++id) {
        const bool broadcast = id % 10 == 0;
        const int status = broadcast ? (id % 20 == 0 ? 2 : 1) : 16;
        db.execute(
            "INSERT INTO T_OutLog (RecId, JobId, Status, ErrCode, DRVName, DRVType, PortId, JobFile, Pages, EntryTime, "
            "EndTime, BcId, APName, OFName, ComName, CSName, CSNumber, CSSubAdr, CSPass, CSRemote, CSPages, CSBps, "
            "CSRetry, CSDuration, DelFlag, RestRecCnt) VALUES (?, 0, ?, ?, 'FaxDriver', 0, 2, 'SND00000.rqt', ?, ?, "
            "'', ?, 'App', "
            "'Document', ?, 'Recipient', 'P1234N0123456', '', '', '', 3, 14400, 0, 30, 0, 0)",
            {id, status, status == 16 ? id % 3 : 0, id % 50, timeText(id), broadcast ? 7 : 0,
             id % 2 ? "DESK1" : "DESK2"});
      }
      tx.commit();
    }
    db.close();
    Database::open(settings.recvLogPath, db);
    Transaction tx(db);
    for (int id = 1; id <= kReceiveRows; ++id)
      db.execute(
          "INSERT INTO T_InLog (RecId, JobId, Status, ErrCode, DRVType, PortId, JobFile, ScanPages, EntryTime, "
          "EndTime, CSRemote, CSSubAdr, CSPass, DelFlag) VALUES (?, 1, 16, 0, 0, 4, 'RCV00001.tif', ?, ?, '', '', "
          "'', '', 0)",
          {id, id % 40, timeText(id)});
    tx.commit();
  }
};

Journals& journals() {
  static Journals j;
  return j;
}

void BM_Refresh(benchmark::State& state) {
  Journals& j = journals();
  logbook::JournalViews views(j.settings, j.labels);
  std::string error;
  for (auto _ : state) {
    if (!views.refresh(error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(views.rows(0).data());
  }
  state.counters["rows"] = double(views.rows(0).size() + views.rows(1).size() + views.rows(2).size());
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond);

// The same refresh in the journal window: the rows also filled into its
// three lists.
void BM_WindowRefresh(benchmark::State& state) {
  Journals& j = journals();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "bench_logbook";
  static char* argv[] = {name, nullptr};
  // Kept to the end of the process: a Qt application ended by the exit
  // handlers runs its clean-up after the icon engines' plug-ins are gone.
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
  logbook::MainWindow window(j.settings, j.labels);
  for (auto _ : state) {
    if (!window.refreshJournal()) state.SkipWithError("refresh failed");
  }
}
BENCHMARK(BM_WindowRefresh)->Unit(benchmark::kMillisecond);

constexpr const char* kSendSelect =
    "SELECT RecId, JobId, Status, ErrCode, JobFile, Pages, EntryTime, BcId, APName, OFName, ComName, CSName, "
    "CSNumber, CSPages FROM T_OutLog WHERE T_OutLog.DelFlag= 0";

// The peer: one plain read-only query, its rows kept.
void readAll(const std::string& path, const std::string& sql, const plat::db::Params& params,
             std::vector<std::vector<plat::db::Value>>& rows) {
  plat::db::OpenOptions ro;
  ro.access = plat::db::Access::ReadOnly;
  Database db;
  Database::open(path, db, ro);
  db.forEach(sql, params, [&](const std::vector<plat::db::Value>& f) {
    rows.push_back(f);
    return true;
  });
}

void BM_RefreshPeer(benchmark::State& state) {
  Journals& j = journals();
  const std::string all = std::string(kSendSelect) + " ORDER BY EntryTime DESC";
  const std::string own = std::string(kSendSelect) + " AND T_OutLog.ComName = ? ORDER BY EntryTime DESC";
  const std::string recv =
      "SELECT RecId, JobId, Status, ErrCode, JobFile, ScanPages, EntryTime FROM T_InLog WHERE T_InLog.DelFlag= 0 "
      "ORDER BY EntryTime DESC";
  for (auto _ : state) {
    std::vector<std::vector<plat::db::Value>> rows;
    readAll(j.settings.sendLogPath, all, {}, rows);
    readAll(j.settings.sendLogPath, own, {"DESK1"}, rows);
    readAll(j.settings.recvLogPath, recv, {}, rows);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_RefreshPeer)->Unit(benchmark::kMillisecond);

void BM_SortByTime(benchmark::State& state) {
  Journals& j = journals();
  logbook::JournalViews views(j.settings, j.labels);
  std::string error;
  views.refresh(error);
  for (auto _ : state) {
    if (!views.sortByColumn(0, 3, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(views.rows(0).data());
  }
}
BENCHMARK(BM_SortByTime)->Unit(benchmark::kMillisecond);

// The peer reads in both directions as the sort does, click by click.
void BM_SortByTimePeer(benchmark::State& state) {
  Journals& j = journals();
  const std::string asc = std::string(kSendSelect) + " ORDER BY EntryTime ASC";
  const std::string desc = std::string(kSendSelect) + " ORDER BY EntryTime DESC";
  bool up = true;
  for (auto _ : state) {
    std::vector<std::vector<plat::db::Value>> rows;
    readAll(j.settings.sendLogPath, up ? asc : desc, {}, rows);
    up = !up;
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_SortByTimePeer)->Unit(benchmark::kMillisecond);

// A send journal of `rows` finished lone jobs (the ids above 999 moved
// there by the journal's archive), a receive journal of 100 rows.
struct History {
  Journals base;  // its labels and settings; its journals replaced
  explicit History(int rows) {
    plat::db::Schema send, receive;
    send.tables.push_back(ledger::OutLogTable());
    receive.tables.push_back(ledger::InLogTable());
    std::remove(base.settings.sendLogPath.c_str());
    std::remove(base.settings.recvLogPath.c_str());
    Database::create(base.settings.sendLogPath, send);
    Database::create(base.settings.recvLogPath, receive);
    Database db;
    Database::open(base.settings.sendLogPath, db);
    db.execute(
        "INSERT INTO T_OutLog (RecId, JobId, Status, ErrCode, DRVName, DRVType, PortId, JobFile, Pages, EntryTime, "
        "EndTime, BcId, APName, OFName, ComName, CSName, CSNumber, CSSubAdr, CSPass, CSRemote, CSPages, CSBps, "
        "CSRetry, CSDuration, DelFlag, RestRecCnt) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
        "WHERE i < ?) "
        "SELECT i, 0, 16, i % 7 = 0, 'FaxDriver', 0, 2, printf('SND%05d.rqt', i), i % 50, "
        "printf('25/%02d/%02d %02d:%02d:%02d', 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 7) % 60), '', 0, 'App', "
        "'Document', CASE WHEN i % 2 = 1 THEN 'DESK1' ELSE 'DESK2' END, 'Recipient', 'P1234N0123456', '', '', '', 3, "
        "14400, 0, 30, 0, 0 FROM n",
        {rows});
    db.close();
    Database::open(base.settings.recvLogPath, db);
    db.execute(
        "INSERT INTO T_InLog (RecId, JobId, Status, ErrCode, DRVType, PortId, JobFile, ScanPages, EntryTime, EndTime, "
        "CSRemote, CSSubAdr, CSPass, DelFlag) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
        "i < 100) SELECT i, 1, 16, 0, 0, 4, 'RCV00001.tif', 1, '26/01/01 10:00:00', '', '', '', '', 0 FROM n");
  }
};

History& history(int rows) {
  static std::map<int, std::unique_ptr<History>> made;
  std::unique_ptr<History>& h = made[rows];
  if (!h) h = std::make_unique<History>(rows);
  return *h;
}

QApplication& qtApp() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "bench_logbook";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The plain side: the rows of the three views read and kept.
bool plainReads(const Journals& j, testkit::Turn&) {
  const std::string all = std::string(kSendSelect) + " ORDER BY EntryTime DESC";
  const std::string own = std::string(kSendSelect) + " AND T_OutLog.ComName = ? ORDER BY EntryTime DESC";
  const std::string recv =
      "SELECT RecId, JobId, Status, ErrCode, JobFile, ScanPages, EntryTime FROM T_InLog WHERE T_InLog.DelFlag= 0 "
      "ORDER BY EntryTime DESC";
  std::vector<std::vector<plat::db::Value>> rows;
  readAll(j.settings.sendLogPath, all, {}, rows);
  readAll(j.settings.sendLogPath, own, {"DESK1"}, rows);
  readAll(j.settings.recvLogPath, recv, {}, rows);
  benchmark::DoNotOptimize(rows.data());
  return rows.size() > 100;
}

// Start: the window made and loaded (its first refresh, its lists filled,
// the start view shown).
void BM_HistoryWindowStart(benchmark::State& state) {
  History& h = history(int(state.range(0)));
  qtApp();
  const size_t expected = size_t(state.range(0));
  testkit::timeInTurns(
      state,
      [&](testkit::Turn& turn) {
        logbook::MainWindow window(h.base.settings, h.base.labels);
        if (!window.load()) {
          turn.why = "the window did not load";
          return false;
        }
        turn.stop();
        return size_t(window.list(logbook::kSendView)->topLevelItemCount()) == expected;
      },
      [&](testkit::Turn& turn) { return plainReads(h.base, turn); });
  state.counters["us_per_row"] = state.counters["ours_ms"] * 1e3 / double(expected);
}
BENCHMARK(BM_HistoryWindowStart)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The window over a history of `rows`, loaded; null, with the run told
// why, when it did not load.
std::unique_ptr<logbook::MainWindow> loadedWindow(benchmark::State& state, int rows) {
  History& h = history(rows);
  qtApp();
  auto window = std::make_unique<logbook::MainWindow>(h.base.settings, h.base.labels);
  if (window->load()) return window;
  state.SkipWithError("the window did not load");
  return nullptr;
}

// Refresh: the open window's F5, every view read again and its list filled.
void BM_HistoryWindowRefresh(benchmark::State& state) {
  History& h = history(int(state.range(0)));
  const std::unique_ptr<logbook::MainWindow> window = loadedWindow(state, int(state.range(0)));
  if (!window) return;
  const size_t expected = size_t(state.range(0));
  testkit::timeInTurns(
      state,
      [&](testkit::Turn&) {
        return window->refreshJournal() && size_t(window->list(logbook::kSendView)->topLevelItemCount()) == expected;
      },
      [&](testkit::Turn& turn) { return plainReads(h.base, turn); });
  state.counters["us_per_row"] = state.counters["ours_ms"] * 1e3 / double(expected);
}
BENCHMARK(BM_HistoryWindowRefresh)
    ->Arg(10000)
    ->Arg(50000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// What a job's end leaves for the timer's refresh: one new row entered at
// the top of the history (the archive's next id, the newest time; range
// 1 = 0), or one queue row that changed its result (range 1 = 1).  Each
// iteration writes its change to the journal untimed and times the shown
// window's refresh that follows, up to its list laid out and painted.  The
// send view is in its default order, or (range 2) sorted by a click on the
// pages column (1) or on the time column, oldest first (2).
void BM_HistoryRefreshAfterJobEnd(benchmark::State& state) {
  const int rows = int(state.range(0));
  History h(rows);
  qtApp();
  logbook::MainWindow window(h.base.settings, h.base.labels);
  if (!window.load()) return state.SkipWithError("the window did not load");
  window.show();
  QApplication::processEvents();
  // The sections of the pages and time columns (positions 4 and 3).
  if (state.range(2) != 0) emit window.list(logbook::kSendView)->header()->sectionClicked(state.range(2) == 1 ? 3 : 2);
  QApplication::processEvents();
  const bool newRow = state.range(1) == 0;
  int next = rows;
  for (auto _ : state) {
    {
      Database db;
      Database::open(h.base.settings.sendLogPath, db);
      ++next;
      if (newRow) {
        db.execute(
            "INSERT INTO T_OutLog (RecId, JobId, Status, ErrCode, DRVName, DRVType, PortId, JobFile, Pages, EntryTime, "
            "EndTime, BcId, APName, OFName, ComName, CSName, CSNumber, CSSubAdr, CSPass, CSRemote, CSPages, CSBps, "
            "CSRetry, CSDuration, DelFlag, RestRecCnt) SELECT ?, 0, 16, 0, 'FaxDriver', 0, 2, printf('SND%05d.rqt', "
            "?), "
            "1, printf('26/06/%02d %02d:%02d:%02d', 1 + ? / 86400 % 28, ? / 3600 % 24, ? / 60 % 60, ? % 60), '', 0, "
            "'App', 'Document', 'DESK1', 'Recipient', 'P1234N0123456', '', '', '', 1, 14400, 0, 30, 0, 0",
            {next, next, next, next, next, next});
      } else {
        db.execute("UPDATE T_OutLog SET ErrCode = ? WHERE RecId = 500", {next % 2});
      }
    }
    const auto start = std::chrono::steady_clock::now();
    const bool ok = window.refreshJournal();
    QApplication::processEvents();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const size_t shown = size_t(window.list(logbook::kSendView)->topLevelItemCount());
    if (!ok || shown != size_t(newRow ? next : rows)) return state.SkipWithError("the refresh did not show the rows");
  }
  state.counters["us_per_row"] = benchmark::Counter(double(rows) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HistoryRefreshAfterJobEnd)
    ->ArgsProduct({{10000, 50000}, {0, 1}, {0, 1, 2}})
    ->ArgNames({"rows", "queue_row", "sorted"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(testkit::benchIterations(10));

// The window's answers with every row chosen (a year of history about to
// be deleted): a refresh keeps the choice, and a click on a column's title
// sorts by the time (read again from the database) or by a text.
void BM_HistoryAllChosen(benchmark::State& state) {
  const std::unique_ptr<logbook::MainWindow> window = loadedWindow(state, int(state.range(0)));
  if (!window) return;
  QTreeWidget* list = window->list(logbook::kSendView);
  list->selectAll();
  const int section = int(state.range(1));
  for (auto _ : state) {
    if (section < 0) window->refreshJournal();
    else emit list->header()->sectionClicked(section);
    if (list->selectedItems().size() != state.range(0)) state.SkipWithError("the choice was lost");
  }
  state.counters["us_per_row"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HistoryAllChosen)
    ->ArgsProduct({{10000, 50000}, {-1, 1, 2}})
    ->ArgNames({"rows", "column"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(testkit::benchIterations(3));

}  // namespace

BENCHMARK_MAIN();
