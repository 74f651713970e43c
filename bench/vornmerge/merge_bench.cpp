// The journal merge of twelve monthly journal files, each repeating the last
// tenth of the month before (a journal saved twice from one gateway), merged
// into one workbook; rows per second count the rows read.
#include <benchmark/benchmark.h>
#include <testkit/suite_root.h>
#include <vornmerge/merge.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kMonths = 12;

// Writes the twelve files of `perMonth` new rows each into `folder`.
std::vector<std::string> writeYear(const std::string& folder, int perMonth) {
  std::filesystem::create_directories(folder);
  std::vector<std::string> names;
  std::vector<std::string> last;
  int n = 0;
  for (int m = 0; m < kMonths; ++m) {
    std::vector<std::string> rows(last.end() - std::min<size_t>(last.size(), perMonth / 10), last.end());
    for (int i = 0; i < perMonth; ++i, ++n) {
      char line[160];
      std::snprintf(line, sizeof line, "%03d,G3,%d,%d,00:%02d:%02d,%s,\"GW%05d OFFICE\",%02d/%02d,%02d:%02d,%s",
                    n % 1000, 1 + n % 30, n % 10000, n % 60, (n * 7) % 60, n % 2 ? "TX" : "RX", n % 5000, m + 1,
                    1 + n % 28, n % 24, n % 60, n % 3 ? "0000" : "");
      rows.push_back(line);
    }
    std::string text = "NO:,COMM,PAGES,FILE,DURATION,X/R,IDENTIFICATION,DATE,TIME,DIAGNOSTIC\r\n";
    for (const auto& r : rows) text += r + "\r\n";
    char name[32];
    std::snprintf(name, sizeof name, "journal%02d.csv", m + 1);
    testkit::writeFile(folder + "/" + name, text);
    names.push_back(name);
    last = std::move(rows);
  }
  return names;
}

// One merge of a year of `range(0)` rows a month; `fits` tells whether
// the merged rows fit one worksheet (65,535 rows) or the merge is refused
// at the row that is one too many.
void mergeYear(benchmark::State& state, bool fits) {
  testkit::TempFolder root;
  const int perMonth = int(state.range(0));
  const std::string folder = root.at("journals");
  const std::vector<std::string> files = writeYear(folder, perMonth);
  const std::string out = root.at("year.xls");
  for (auto _ : state) {
    vornmerge::MergeOutcome o = vornmerge::mergeJournals(folder, files, out, 0);
    if (o.ok != fits) state.SkipWithError(o.message.c_str());
  }
  state.SetItemsProcessed(state.iterations() * perMonth * kMonths);
}

void BM_MergeYear(benchmark::State& state) { mergeYear(state, true); }
BENCHMARK(BM_MergeYear)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// A year of 300,000 rows: the time until the user is told it does not fit.
void BM_MergeYearPastAWorksheet(benchmark::State& state) { mergeYear(state, false); }
BENCHMARK(BM_MergeYearPastAWorksheet)->Arg(25000)->Unit(benchmark::kMillisecond);

}  // namespace
