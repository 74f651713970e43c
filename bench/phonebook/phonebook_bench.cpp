// The phone-book window on a book of 5,000 entries in index folder 102
// (and 100 groups, each entry a member of one): the folder's list filled
// as a click on its node fills it, a click on a column header sorting it,
// the rebuild of the tree and the list that follows the close of an
// editor, the deletion of every entry (rows and memberships) as the
// window runs it, and 1,000 device lines imported on one connection with a
// transaction a line, each line read against the book afresh (the road of
// one line alone) and as the import runs them (the book read once), on a
// fresh copy of the book each time.  The peer reads
// the folder's rows with one plain query and keeps every column's text.
#include <phonebook/device_import.h>
#include <phonebook/phone_panel.h>

#include <faxtools/fax_database.h>

#include <plat/db.h>
#include <testkit/suite_root.h>

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace db = plat::db;
constexpr int kEntries = 5000;

struct Book {
  testkit::TempFolder dir;
  phonebook::PhonebookState state;
  phonebook::Labels labels;
  Book() {
    phonebook::setFilePaths(state, dir.path());
    state.countryCode = 1;
    state.nameSortColumn = "name";
    labels = phonebook::Labels(state.labelFilePath);
    std::string why;
    dispatcher::writeFaxDatabaseTemplate(state.databasePath, why);
    db::Database d;
    db::Database::open(state.databasePath, d);
    db::Transaction t(d);
    for (int i = 1; i <= kEntries; ++i)
      d.execute("INSERT INTO datPhonebook (foldaid, tourokuid, companyname, syozoku, name, yakusyoku, address, "
                "gaisentel, naisentel, gaisenfax, faxcheck, countryno) VALUES (102, ?, ?, '', ?, '', ?, ?, '', ?, 0, 1)",
                {i, "Company " + std::to_string(i % 97), "Name " + std::to_string(i * 7919 % kEntries),
                 "Street " + std::to_string(i), "03-" + std::to_string(200000 + i), "03-" + std::to_string(100000 + i)});
    for (int g = 202; g < 302; ++g) d.execute("INSERT INTO datFolda VALUES (?, ?, 1)", {g, "Group " + std::to_string(g)});
    for (int i = 1; i <= kEntries; ++i) d.execute("INSERT INTO datGroup VALUES (?, ?)", {i, 202 + i % 100});
    t.commit();
    d.close();
  }
};

Book& book() {
  static Book b;
  return b;
}

phonebook::PhonePanel& window() {
  static std::unique_ptr<QApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_phonebook";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
  }();
  static phonebook::PhonePanel w(book().state, book().labels);
  return w;
}

// The node of folder 102 (the first child of the book's root) clicked.
void showIndexFolder(phonebook::PhonePanel& w) {
  QTreeWidgetItem* node = w.tree()->topLevelItem(0)->child(0);
  emit w.tree()->itemClicked(node, 0);
}

void BM_FillIndexFolder(benchmark::State& state) {
  phonebook::PhonePanel& w = window();
  for (auto _ : state) {
    showIndexFolder(w);
    benchmark::DoNotOptimize(w.rows().size());
  }
  state.counters["rows"] = static_cast<double>(w.rows().size());
}
BENCHMARK(BM_FillIndexFolder)->Unit(benchmark::kMillisecond);

void BM_SortByColumn(benchmark::State& state) {
  phonebook::PhonePanel& w = window();
  showIndexFolder(w);
  int column = 0;
  for (auto _ : state) {
    emit w.list()->header()->sectionClicked(column);
    column = (column + 1) % 3;
    benchmark::DoNotOptimize(w.rows().size());
  }
}
BENCHMARK(BM_SortByColumn)->Unit(benchmark::kMillisecond);

void BM_RebuildAfterEditor(benchmark::State& state) {
  phonebook::PhonePanel& w = window();
  showIndexFolder(w);
  for (auto _ : state) {
    w.rebuildAfterEditor();
    benchmark::DoNotOptimize(w.nodes().size());
  }
  state.counters["rows"] = static_cast<double>(w.rows().size());
}
BENCHMARK(BM_RebuildAfterEditor)->Unit(benchmark::kMillisecond);

// The peer: the folder's rows with one plain query, every column read.
void BM_PlainQuery(benchmark::State& state) {
  size_t rows = 0;
  for (auto _ : state) {
    db::Database d;
    db::Database::open(book().state.databasePath, d);
    rows = 0;
    std::string keep;
    d.forEach("SELECT * FROM datPhonebook WHERE foldaid = ? ORDER BY name", {102},
              [&](const std::vector<db::Value>& row) {
                for (const db::Value& v : row) keep = v.asText();
                ++rows;
                return true;
              });
    benchmark::DoNotOptimize(keep);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PlainQuery)->Unit(benchmark::kMillisecond);

void BM_DeleteEveryEntry(benchmark::State& state) {
  const std::string copy = book().dir.path() + "/Deleting.mdb";
  std::vector<int32_t> ids;
  for (int i = 1; i <= kEntries; ++i) ids.push_back(i);
  const phonebook::RunBatch batch = phonebook::databaseBatch(copy);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(book().state.databasePath, copy, std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    const db::Result r =
        batch([&](const phonebook::RunStatement& run) { return phonebook::deleteEntries(run, ids, 101); });
    if (r != db::Result::Ok) state.SkipWithError("the deletion was refused");
  }
  std::filesystem::remove(copy);
}
BENCHMARK(BM_DeleteEveryEntry)->Unit(benchmark::kMillisecond);

// 1,000 device lines into a fresh copy of the book, each line added by
// `add` on the one connection.
template <typename Add>
void importLines(benchmark::State& state, const char* file, Add add) {
  const std::string copy = book().dir.path() + "/" + file;
  std::vector<phonebook::DeviceLine> lines;
  for (int i = 1; i <= 1000; ++i) lines.push_back({"Device " + std::to_string(i), "06," + std::to_string(300000 + i)});
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(book().state.databasePath, copy, std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    db::Database d;
    if (db::Database::open(copy, d) != db::Result::Ok) {
      state.SkipWithError("the copy of the book cannot be opened");
      break;
    }
    if (!add(d, lines)) {
      state.SkipWithError("a line was not added");
      break;
    }
  }
  std::filesystem::remove(copy);
}

void BM_ImportDeviceLines(benchmark::State& state) {
  importLines(state, "Importing.mdb", [](db::Database& d, const std::vector<phonebook::DeviceLine>& lines) {
    for (const phonebook::DeviceLine& line : lines)
      if (phonebook::addDeviceEntry(d, 1, line) != phonebook::Added::Added) return false;
    return true;
  });
}
BENCHMARK(BM_ImportDeviceLines)->Unit(benchmark::kMillisecond);

void BM_ImportDeviceList(benchmark::State& state) {
  importLines(state, "ImportingList.mdb", [](db::Database& d, const std::vector<phonebook::DeviceLine>& lines) {
    phonebook::DeviceImporter importer(d, 1);
    for (const phonebook::DeviceLine& line : lines)
      if (importer.add(line) != phonebook::Added::Added) return false;
    return true;
  });
}
BENCHMARK(BM_ImportDeviceList)->Unit(benchmark::kMillisecond);

}  // namespace
