// Lookups in the shipped Paperdesk.cfg as the document manager makes them
// (the whole file read and searched for each), against the platform's
// profile reader (GetPrivateProfileString) on the same file.  A start makes
// about 600 lookups while the main window is built; the goal is a start's
// set under 20 ms.
#include <benchmark/benchmark.h>
#include <paperdesk/app.h>
#include <plat/path.h>
#include <plat/profile.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using paperdesk::CPaperdeskApp;

const std::string& shipped() {
  static const std::string path = [] {
    if (!std::getenv("NORVALENT_PROGRAM_DIR"))
      setenv("NORVALENT_PROGRAM_DIR", (plat::path::programFolder() + "/../bin").c_str(), 1);
    return plat::path::join(plat::path::programFolder(), "Paperdesk.cfg");
  }();
  return path;
}

// Every key of the file in file order, repeated to a start's 593 lookups.
std::vector<std::pair<std::string, std::string>> startLookups() {
  std::vector<std::pair<std::string, std::string>> keys;
  for (const std::string& section : plat::profile::sectionNames(shipped()))
    for (const auto& [key, value] : plat::profile::sectionEntries(section, shipped())) keys.emplace_back(section, key);
  std::vector<std::pair<std::string, std::string>> lookups;
  while (!keys.empty() && lookups.size() < 593) lookups.push_back(keys[lookups.size() % keys.size()]);
  return lookups;
}

struct Lookup {
  const char* section;
  const char* key;
};
constexpr Lookup kFirst{"Registry", "Manufacturer"};
constexpr Lookup kLast{"Document Information", "RenameErrorMessage"};
constexpr Lookup kMissing{"Document Information", "NoSuchKey"};

void BM_Lookup(benchmark::State& state, Lookup l) {
  std::string value;
  for (auto _ : state) benchmark::DoNotOptimize(CPaperdeskApp::GetConfigString(l.section, l.key, "", value, shipped()));
}
BENCHMARK_CAPTURE(BM_Lookup, first_section, kFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Lookup, last_section, kLast)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Lookup, missing_key, kMissing)->Unit(benchmark::kMicrosecond);

void BM_ProfileLookup(benchmark::State& state, Lookup l) {
  char out[2048];
  for (auto _ : state)
    benchmark::DoNotOptimize(plat::profile::getString(l.section, l.key, "", out, sizeof out, shipped()));
}
BENCHMARK_CAPTURE(BM_ProfileLookup, first_section, kFirst)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProfileLookup, last_section, kLast)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ProfileLookup, missing_key, kMissing)->Unit(benchmark::kMicrosecond);

void BM_StartLookups(benchmark::State& state) {
  const auto lookups = startLookups();
  std::string value;
  for (auto _ : state)
    for (const auto& [section, key] : lookups)
      benchmark::DoNotOptimize(CPaperdeskApp::GetConfigString(section, key, "", value, shipped()));
  state.counters["lookups"] = double(lookups.size());
}
BENCHMARK(BM_StartLookups)->Unit(benchmark::kMillisecond);

void BM_ProfileStartLookups(benchmark::State& state) {
  const auto lookups = startLookups();
  char out[2048];
  for (auto _ : state)
    for (const auto& [section, key] : lookups)
      benchmark::DoNotOptimize(plat::profile::getString(section.c_str(), key.c_str(), "", out, sizeof out, shipped()));
}
BENCHMARK(BM_ProfileStartLookups)->Unit(benchmark::kMillisecond);

}  // namespace
