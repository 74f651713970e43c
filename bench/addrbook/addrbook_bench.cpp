// A global book of 10,000 entries, one in ten a distribution list of ten
// members, read (as every Check Names of the send client reads it), written,
// exported and imported; the manager's and the address-book dialog's roads
// over it.  Entries per second count the top-level entries.
#include <benchmark/benchmark.h>
#include <bookkeeper/book_keeper.h>
#include <plat/registry.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/dialog_items.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <testkit/suite_root.h>
#include <vornaddrbook/VornAddrBook.h>
#include <vornmfcx/CJListCtrl.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// This count is the size of the generated book, the multiplier behind each rate that is reported
// in entries, and the number BM_DialogOpen and BM_DialogAllToList check against.
constexpr int kBookEntries = 10000;

CVornAddrArray globalBook() {
  CVornAddrArray book;
  book.reserve(kBookEntries);
  for (int i = 0; i < kBookEntries; ++i) {
    std::string n = std::to_string(i);
    CVornAddr a;
    // The test for 9 comes before the one for odd numbers, since 9 is odd too. Of each ten
    // entries, 0, 2, 4, 6 and 8 become G3 numbers, 1, 3, 5 and 7 internet fax addresses, and 9 a
    // list. The whole book thus holds 5,000, 4,000 and 1,000 of them.
    if (i % 10 == 9) {
      PDLADDR list(("Distribution list " + n).c_str());
      for (int m = 0; m < 10; ++m) {
        std::string mn = n + "-" + std::to_string(m);
        // Odd members are internet fax addresses and even ones G3 numbers, five of each a list, so
        // the 1,000 lists carry another 10,000 addresses that the entry rates leave out.
        if (m % 2) {
          IFAXADDR ifax(("member" + mn + "@branch.example.com").c_str(), ("Member " + mn).c_str());
          list.AddMember(&ifax);
        } else {
          G3ADDR g3("81", "3", ("5550" + mn).c_str(), ("Member " + mn).c_str(), "");
          list.AddMember(&g3);
        }
      }
      a.SetPDLAddr(list);
    } else if (i % 2) {
      a.SetIFaxAddr(("ifax" + n + "@office.example.co.jp").c_str(), ("Office fax " + n).c_str());
    } else {
      a.SetG3Addr("81", "6", ("6123" + n).c_str(), ("Customer " + n).c_str(), "");
    }
    book.push_back(std::move(a));
  }
  return book;
}

// The book's files in a suite root of their own; boxes never wait.
struct BookFiles {
  // The failure handler is set before the script exists and before a window opens, so a box that
  // no benchmark has scripted ends the run with its text. A file that can't be written also
  // aborts, because the reading benchmarks depend on both.
  BookFiles() {
    plat::ui::script::setFailureHandler([](const std::string& what) {
      std::fprintf(stderr, "unexpected box: %s\n", what.c_str());
      std::abort();
    });
    script = std::make_unique<plat::ui::script::Script>();
    entries = globalBook();
    book = root.at("global.tfb");
    csv = root.at("global.csv");
    if (!CVornAddrBook::WriteAddrBookFile(book.c_str(), entries) ||
        !CVornAddrBook::ExportAddrBookToCSV(entries, csv.c_str())) {
      std::abort();
    }
  }
  testkit::TempRoot root;
  std::unique_ptr<plat::ui::script::Script> script;
  CVornAddrArray entries;
  std::string book;
  std::string csv;
};

BookFiles& files() {
  // The address-book manager's window needs the application (offscreen).
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // QApplication keeps a reference to argc and uses argv for its whole life, so both are static
  // and not locals of the first call.
  static int argc = 1;
  static char name[] = "bench_addrbook";
  static char* argv[] = {name, nullptr};
  // Made on the first call and never deleted, so the application is still there when the static
  // BookFiles is destroyed at exit.
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
  static BookFiles f;
  return f;
}

void BM_ReadBook(benchmark::State& state) {
  BookFiles& f = files();
  for (auto _ : state) {
    CVornAddrArray back;
    // The array is new in each iteration, so its growth and its destruction are part of the
    // measured time. Only the number of entries is compared, not their contents.
    if (!CVornAddrBook::ReadVornAddrBookFile(f.book.c_str(), back) || back.size() != f.entries.size()) {
      state.SkipWithError("read failed");
    }
    benchmark::DoNotOptimize(back.data());
  }
  state.SetItemsProcessed(state.iterations() * kBookEntries);
}
BENCHMARK(BM_ReadBook)->Unit(benchmark::kMillisecond);

void BM_WriteBook(benchmark::State& state) {
  BookFiles& f = files();
  // The output has a path of its own, so global.tfb, which the reading and window benchmarks open,
  // is left as the constructor wrote it.
  const std::string out = f.root.at("written.tfb");
  for (auto _ : state) {
    if (!CVornAddrBook::WriteAddrBookFile(out.c_str(), f.entries)) state.SkipWithError("write failed");
  }
  state.SetItemsProcessed(state.iterations() * kBookEntries);
}
BENCHMARK(BM_WriteBook)->Unit(benchmark::kMillisecond);

void BM_ExportCsv(benchmark::State& state) {
  BookFiles& f = files();
  const std::string out = f.root.at("exported.csv");
  for (auto _ : state) {
    if (!CVornAddrBook::ExportAddrBookToCSV(f.entries, out.c_str())) state.SkipWithError("export failed");
  }
  state.SetItemsProcessed(state.iterations() * kBookEntries);
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

void BM_ImportCsv(benchmark::State& state) {
  BookFiles& f = files();
  for (auto _ : state) {
    CVornAddrArray back;
    // The count matches only if each distribution list comes back from the CSV as one entry, with
    // its ten members inside it and not as rows of their own.
    if (!CVornAddrBook::ImportCSVAddrBook(back, f.csv.c_str()) || back.size() != f.entries.size()) {
      state.SkipWithError("import failed");
    }
    benchmark::DoNotOptimize(back.data());
  }
  state.SetItemsProcessed(state.iterations() * kBookEntries);
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);

// The address-book manager's Open of the book (offscreen): read, listed,
// sorted by name, its first row chosen.
void BM_KeeperOpenBook(benchmark::State& state) {
  BookFiles& f = files();
  // The window is built once, outside the timing. From the second iteration on, Open is triggered
  // while the same book is already open.
  bookkeeper::CMainFrame frame;
  frame.show();
  for (auto _ : state) {
    // The path has to be scripted before the action is triggered, because the file box is answered
    // from the script while trigger() runs.
    f.script->openFile(f.book);
    frame.action(bookkeeper::ID_FILE_OPEN)->trigger();
    if (frame.view().bookPath() != f.book) state.SkipWithError("the book did not open");
  }
  state.SetItemsProcessed(state.iterations() * kBookEntries);
}
BENCHMARK(BM_KeeperOpenBook)->Unit(benchmark::kMillisecond);

// Every entry of the open book chosen and deleted at once.
void BM_KeeperDeleteAll(benchmark::State& state) {
  BookFiles& f = files();
  bookkeeper::CMainFrame frame;
  frame.show();
  for (auto _ : state) {
    // Opening the book and choosing its rows are kept out of the timing, so the figure covers the
    // delete action and the check that follows it.
    state.PauseTiming();
    f.script->openFile(f.book);
    frame.action(bookkeeper::ID_FILE_OPEN)->trigger();
    frame.view().GetListCtrl().selectAll();
    state.ResumeTiming();
    frame.action(bookkeeper::ID_DELETE_ENTRY)->trigger();
    if (frame.view().GetListCtrl().GetItemCount() != 0) state.SkipWithError("entries are left");
    state.PauseTiming();
    f.script->messageBox(plat::ui::id::No);  // the changes are not saved
    // Closing without saving leaves global.tfb with its 10,000 entries, so the next iteration and
    // the other benchmarks find it whole.
    frame.action(bookkeeper::ID_FILE_CLOSE)->trigger();
    // The timer has to be running again when the iteration ends, since the next one starts by
    // pausing it.
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBookEntries);
}
BENCHMARK(BM_KeeperDeleteAll)->Unit(benchmark::kMillisecond);

// The send client's address-book dialog over the book as the personal book
// (offscreen): open, a typed name found, every row chosen and copied to the
// To list, every row deleted.
std::unique_ptr<CVornAddrBook> openDialog(BookFiles& f) {
  // The dialog learns its personal book from the registry, so f.book is stored there before the
  // dialog is created. A caller that wants another book changes f.book first, as
  // BM_DialogDeleteAll does.
  plat::registry::Key k;
  if (plat::registry::Key::create(plat::registry::Hive::LocalMachine, vornaddrbook::kBookKey, k) !=
          plat::registry::Result::Ok ||
      k.setString(vornaddrbook::kPersonalFileValue, f.book) != plat::registry::Result::Ok) {
    std::abort();
  }
  auto d = std::make_unique<CVornAddrBook>(2);
  d->Create();
  return d;
}

void BM_DialogOpen(benchmark::State& state) {
  BookFiles& f = files();
  for (auto _ : state) {
    // The registry write in openDialog is timed along with the dialog's creation, while its
    // destruction below is not.
    auto d = openDialog(f);
    if (d->GetEntryCount() != kBookEntries) state.SkipWithError("the book did not open");
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBookEntries);
}
BENCHMARK(BM_DialogOpen)->Unit(benchmark::kMillisecond);

void BM_DialogTypeName(benchmark::State& state) {
  BookFiles& f = files();
  auto d = openDialog(f);
  auto* edit = plat::ui::dlgItem<QLineEdit>(d.get(), 1000);
  for (auto _ : state) {
    // The last entry's name, a letter at a time, then the box emptied.
    const std::string name = "Office fax 9997";
    // Each setText replaces the whole text with a prefix one letter longer and signals the change,
    // so one iteration makes 15 searches, from "O" to the full name.
    for (size_t n = 1; n <= name.size(); ++n) edit->setText(QString::fromStdString(name.substr(0, n)));
    if (d->GetAddrList()->GetItemText(d->GetAddrList()->GetSelectionMark(), 0) != name) {
      state.SkipWithError("not found");
    }
    // The box is emptied so that the next iteration starts from the same state. This change is
    // timed as well.
    edit->clear();
  }
}
BENCHMARK(BM_DialogTypeName)->Unit(benchmark::kMillisecond);

void BM_DialogAllToList(benchmark::State& state) {
  BookFiles& f = files();
  auto d = openDialog(f);
  for (auto _ : state) {
    state.PauseTiming();
    // The To list is emptied and the book's rows are chosen while the timer is stopped, so only
    // the copying is measured and each iteration fills an empty list.
    d->GetRecipientList(0)->selectAll();
    d->GetRecipientList(0)->onKeyDown(plat::ui::vk::Delete, {});
    d->GetAddrList()->selectAll();
    state.ResumeTiming();
    plat::ui::dlgItem<QPushButton>(d.get(), 1004)->click();
    if (d->GetTOArray().size() != size_t(kBookEntries)) state.SkipWithError("not all copied");
  }
  state.SetItemsProcessed(state.iterations() * kBookEntries);
}
BENCHMARK(BM_DialogAllToList)->Unit(benchmark::kMillisecond);

void BM_DialogDeleteAll(benchmark::State& state) {
  BookFiles& f = files();
  const std::string copy = f.root.at("personal.tfb");
  for (auto _ : state) {
    state.PauseTiming();
    if (!CVornAddrBook::WriteAddrBookFile(copy.c_str(), f.entries)) std::abort();
    // The dialog is pointed at a fresh copy, since its entries are about to be deleted. f.book is
    // swapped only while openDialog stores it in the registry, then put back for the other
    // benchmarks.
    const std::string kept = f.book;
    f.book = copy;
    auto d = openDialog(f);
    f.book = kept;
    d->GetAddrList()->selectAll();
    // The answer has to be waiting before the key press, as the confirmation comes up inside
    // onKeyDown.
    f.script->messageBox(plat::ui::id::Ok, "permanently delete");
    state.ResumeTiming();
    d->GetAddrList()->onKeyDown(plat::ui::vk::Delete, {});
    // Both the dialog's own entries and the visible rows have to be gone; either one left behind
    // fails the run.
    if (d->GetEntryCount() != 0 || d->GetAddrList()->GetItemCount() != 0) state.SkipWithError("entries are left");
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBookEntries);
}
BENCHMARK(BM_DialogDeleteAll)->Unit(benchmark::kMillisecond);

}  // namespace
