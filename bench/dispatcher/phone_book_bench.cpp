// The send panel's phone book on a book of 5,000 entries in one index
// folder (and 100 groups): listing the folder into the entry list and its
// twin, refreshing the tree with the folder's list, adding 500 selected
// entries to the recipient list with its duplicate checks, and the send's
// check of a full list (999 entries from the book) against the book, and
// the import of a device address list of 1,000 new numbers into a fresh
// copy of the book as the panel's start runs it.  The peer is the same
// rows read with one plain query.
#include <faxtools/fax_database.h>
#include <faxtools/phone_book.h>
#include <dispatcher/device_book.h>
#include <dispatcher/labels.h>
#include <dispatcher/messages.h>
#include <dispatcher/recipient_list.h>
#include <faxtools/settings.h>

#include <plat/db.h>
#include <plat/path.h>
#include <testkit/suite_root.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

namespace db = plat::db;
constexpr int kEntries = 5000;

const std::string& bookPath() {
  static const testkit::TempFolder folder;  // goes when the benchmark ends
  static const std::string path = [] {
    const std::string p = folder.at("DeDid.mdb");
    std::string why;
    dispatcher::writeFaxDatabaseTemplate(p, why);
    db::Database d;
    db::Database::open(p, d);
    db::Transaction t(d);
    for (int i = 1; i <= kEntries; ++i)
      d.execute("INSERT INTO datPhonebook (foldaid, tourokuid, companyname, name, kananame, address, gaisenfax, "
                "faxcheck, countryno) VALUES (102, ?, ?, ?, ?, ?, ?, 0, 1)",
                {i, "Company " + std::to_string(i % 97), "Name " + std::to_string(i * 7919 % kEntries),
                 "kana", "Street " + std::to_string(i), "03-" + std::to_string(100000 + i)});
    for (int g = 202; g < 302; ++g) d.execute("INSERT INTO datFolda VALUES (?, ?, 1)", {g, "Group " + std::to_string(g)});
    t.commit();
    d.close();
    return p;
  }();
  return path;
}

void BM_ListFolder(benchmark::State& state) {
  dispatcher::TwinRows rows = dispatcher::makePhonebookRows();
  bool handled = false;
  for (auto _ : state) {
    dispatcher::listFolder(bookPath(), 102, "name", rows, handled);
    benchmark::DoNotOptimize(rows.size());
  }
  state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond);

// The peer: the folder's rows with one plain query, every column read.
void BM_PlainQuery(benchmark::State& state) {
  for (auto _ : state) {
    db::Database d;
    db::OpenOptions options;
    options.access = db::Access::ReadOnly;
    db::Database::open(bookPath(), d, options);
    size_t cells = 0;
    d.forEach("SELECT * FROM datPhonebook WHERE foldaid = ? ORDER BY name", {102}, [&](const std::vector<db::Value>& r) {
      for (const db::Value& v : r) cells += v.asText().size();
      return true;
    });
    benchmark::DoNotOptimize(cells);
  }
}
BENCHMARK(BM_PlainQuery)->Unit(benchmark::kMillisecond);

void BM_RefreshTree(benchmark::State& state) {
  dispatcher::TwinRows rows = dispatcher::makePhonebookRows();
  std::vector<dispatcher::FolderNode> nodes;
  bool handled = false;
  for (auto _ : state) {
    dispatcher::readFolderNodes(bookPath(), 1, nodes);
    dispatcher::listFolder(bookPath(), 102, "name", rows, handled);
    benchmark::DoNotOptimize(nodes.size());
  }
  state.counters["nodes"] = static_cast<double>(nodes.size());
}
BENCHMARK(BM_RefreshTree)->Unit(benchmark::kMillisecond);

struct Quiet : dispatcher::RecipientPrompts {
  void listFull() override {}
  void numberMissing() override {}
  void numberInvalid() override {}
  void duplicate(const std::string&, const std::string&, const std::string&) override {}
  bool editRecipient(dispatcher::RecipientEdit&) override { return false; }
  bool askChanged(const std::string&) override { return true; }
  bool askDeleted(const std::string&) override { return true; }
  void phoneBookUnreadable() override {}
  void databaseMissing() override {}
};

void BM_AddSelection(benchmark::State& state) {
  dispatcher::TwinRows book = dispatcher::makePhonebookRows();
  bool handled = false;
  dispatcher::listFolder(bookPath(), 102, "name", book, handled);
  Quiet quiet;
  for (auto _ : state) {
    dispatcher::RecipientList list(quiet);
    for (size_t i = 0; i < 500; ++i) book.select(i * 10);
    list.addPhonebookSelection(book);
    benchmark::DoNotOptimize(list.rows().size());
  }
}
BENCHMARK(BM_AddSelection)->Unit(benchmark::kMillisecond);

// Every recipient of a full list still in the book and unchanged: each is
// looked up, none asked about.
void BM_CheckFullListAgainstBook(benchmark::State& state) {
  dispatcher::TwinRows book = dispatcher::makePhonebookRows();
  bool handled = false;
  dispatcher::listFolder(bookPath(), 102, "name", book, handled);
  Quiet quiet;
  dispatcher::RecipientList list(quiet);
  for (size_t i = 0; i < dispatcher::kMaxRecipients; ++i) book.select(i * 5);
  list.addPhonebookSelection(book);
  for (auto _ : state) {
    list.checkAgainstPhoneBook(bookPath());
    benchmark::DoNotOptimize(list.rows().size());
  }
  state.counters["recipients"] = static_cast<double>(list.rows().size());
}
BENCHMARK(BM_CheckFullListAgainstBook)->Unit(benchmark::kMillisecond);

void BM_ImportDeviceList(benchmark::State& state) {
  const testkit::TempFolder folder;
  dispatcher::DispatcherSettings s;
  s.programFolder = folder.path();
  s.directoryPath = folder.path();
  s.database = folder.at("Importing.mdb");
  s.countryCode = 1;
  std::string lines;
  for (int i = 1; i <= 1000; ++i)
    lines += "Device " + std::to_string(i) + "\t06," + std::to_string(300000 + i) + "\r\n";
  const std::string source = plat::path::join(s.deviceFolder(), "DevPhone.csv");
  const dispatcher::Labels labels;
  const dispatcher::Messages messages(labels);
  size_t added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(bookPath(), s.database, std::filesystem::copy_options::overwrite_existing);
    testkit::writeFile(source, lines);
    state.ResumeTiming();
    dispatcher::importDevicePhoneBook(s, 1, messages);
    state.PauseTiming();
    db::Database d;
    db::Value n;
    db::Database::open(s.database, d);
    d.scalar("SELECT COUNT(*) FROM datPhonebook WHERE tourokuid > 0", {}, n);
    added = static_cast<size_t>(n.asInteger()) - kEntries;
    state.ResumeTiming();
  }
  if (added != 1000) state.SkipWithError("not every line was added");
  state.counters["added"] = static_cast<double>(added);
}
BENCHMARK(BM_ImportDeviceList)->Unit(benchmark::kMillisecond);

}  // namespace
