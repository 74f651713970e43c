// The Send Fax page's To field filled with the recipients chosen in the
// address-book dialog, as its OK hands them back (offscreen): Internet-fax
// entries, so that no gateway lookup is timed.  Entries per second count
// the recipients.
#include <benchmark/benchmark.h>
#include <telvora/AddressEdit.h>
#include <telvora/Pages.h>
#include <telvora/Recipients.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>
#include <vornaddrbook/VornAddrBook.h>


#include <QCoreApplication>
#include <QKeyEvent>

#include <cstdlib>
#include <string>

namespace {

void app() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testkit::qtApp();
}

// The page with `count` recipients in its To list, not yet in the field.
struct BookPage {
  explicit BookPage(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string n = std::to_string(i);
      CVornAddr a;
      a.SetIFaxAddr(("office" + n + "@branch.example.com").c_str(), ("Office fax " + n).c_str());
      client.recipients[0].push_back(telvora::RecipientEntry::FromAddress(a, true));
    }
    page.show();
  }
  telvora::ClientState client;
  telvora::SendFax page{client};
};

// Runs `step` on a fresh page of the benchmark's size (made by `prepare`
// untimed) and `check` after it, untimed too.
template <class Prepare, class Step, class Check>
void runOnPages(benchmark::State& state, Prepare prepare, Step step, Check check) {
  app();
  testkit::TempRoot root;
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    {
      BookPage p(count);
      prepare(p);
      state.ResumeTiming();
      step(p);
      state.PauseTiming();
      if (const char* wrong = check(p)) state.SkipWithError(wrong);
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

using telvora::CAddressEdit;

void BM_ToFieldFromBook(benchmark::State& state) {
  runOnPages(
      state, [](BookPage&) {}, [](BookPage& p) { p.page.RefreshRecipientFields({0, 0, 0}); },
      [](BookPage& p) -> const char* {
        const bool placed = p.client.recipients[0].back().last == telvora::FieldLength(p.page.Field(0)->Text()) - 1;
        return placed ? nullptr : "the last recipient is misplaced";
      });
}
BENCHMARK(BM_ToFieldFromBook)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Check Names of the filled field: every name is resolved already, so the
// names are only written back.
void BM_CheckNamesOfFilledField(benchmark::State& state) {
  std::string before;
  runOnPages(
      state,
      [&](BookPage& p) {
        p.page.RefreshRecipientFields({0, 0, 0});
        before = p.page.Field(0)->Text();
      },
      [](BookPage& p) { p.page.Field(0)->CheckNames(); },
      [&](BookPage& p) -> const char* { return p.page.Field(0)->Text() == before ? nullptr : "the names changed"; });
}
BENCHMARK(BM_CheckNamesOfFilledField)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A name typed letter by letter into the filled field, at its end or in
// its middle (where the lines after the caret move as it grows), with the
// events the display would deliver after each key: the time per key.
void typeIntoFilledField(benchmark::State& state, bool atEnd) {
  app();
  testkit::TempRoot root;
  BookPage p(static_cast<int>(state.range(0)));
  CAddressEdit* field = p.page.Field(0);
  p.page.RefreshRecipientFields({0, 0, 0});
  field->setFocus();
  QTextCursor at = field->textCursor();
  at.setPosition(atEnd ? field->Length() : field->Length() / 2);
  field->setTextCursor(at);
  const int start = at.position();
  QCoreApplication::processEvents();
  const QString name = "; Branch office";
  int typed = 0;
  QString all;
  for (auto _ : state) {
    const QChar c = name.at(typed++ % name.size());
    all += c;
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(field, &press);
    QCoreApplication::sendEvent(field, &release);
    QCoreApplication::processEvents();
  }
  if (QString::fromStdString(field->Text()).mid(start, all.size()) != all) state.SkipWithError("a key went astray");
  state.SetItemsProcessed(state.iterations());
}

void BM_KeyInFilledField(benchmark::State& state) { typeIntoFilledField(state, true); }
BENCHMARK(BM_KeyInFilledField)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_KeyInMiddleOfFilledField(benchmark::State& state) { typeIntoFilledField(state, false); }
BENCHMARK(BM_KeyInMiddleOfFilledField)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
