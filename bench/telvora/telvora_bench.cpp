// The Send Fax page's To field filled with the recipients chosen in the
// address-book dialog, as its OK hands them back (offscreen): Internet-fax
// entries, so that no gateway lookup is timed.  Entries per second count
// the recipients.
#include <benchmark/benchmark.h>
#include <telvora/AddressEdit.h>
#include <telvora/Pages.h>
#include <telvora/Recipients.h>
#include <testkit/suite_root.h>
#include <vornaddrbook/VornAddrBook.h>

#include <QApplication>

#include <cstdlib>
#include <string>

namespace {

void app() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "bench_telvora";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  (void)a;
}

void fillFromBook(telvora::ClientState& client, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    CVornAddr a;
    a.SetIFaxAddr(("office" + n + "@branch.example.com").c_str(), ("Office fax " + n).c_str());
    client.recipients[0].push_back(telvora::RecipientEntry::FromAddress(a, true));
  }
}

void BM_ToFieldFromBook(benchmark::State& state) {
  app();
  testkit::TempRoot root;
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    {
      telvora::ClientState client;
      fillFromBook(client, count);
      telvora::SendFax page(client);
      page.show();
      state.ResumeTiming();
      page.RefreshRecipientFields({0, 0, 0});
      state.PauseTiming();
      if (client.recipients[0].back().last != telvora::FieldLength(page.Field(0)->Text()) - 1) {
        state.SkipWithError("the last recipient is misplaced");
      }
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ToFieldFromBook)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Check Names of the filled field: every name is resolved already, so the
// names are only written back.
void BM_CheckNamesOfFilledField(benchmark::State& state) {
  app();
  testkit::TempRoot root;
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    {
      telvora::ClientState client;
      fillFromBook(client, count);
      telvora::SendFax page(client);
      page.show();
      page.RefreshRecipientFields({0, 0, 0});
      const std::string before = page.Field(0)->Text();
      state.ResumeTiming();
      page.Field(0)->CheckNames();
      state.PauseTiming();
      if (page.Field(0)->Text() != before) state.SkipWithError("the names changed");
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CheckNamesOfFilledField)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
