// An address page of 1,000 entries of ten items: the page's Fill, a sort by
// a NUMBER and by a CHAR column (header clicks, the table reordered), and
// StoreBack; beside them the same texts set into a bare Qt table.
#include <benchmark/benchmark.h>
#include <dialbook/address_data.h>
#include <dialbook/book_cfg.h>
#include <dialbook/common_cfg.h>
#include <dialbook/grid_page.h>
#include <plat/ui/dialog.h>
#include <plat/ui/grid.h>
#include <plat/ui/script_controls.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QTableWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kEntries = 1000, kColumns = 10;

std::vector<std::string> definition() {
  std::vector<std::string> lines{"[Default]", "ADDRESS"};
  for (int c = 0; c < kColumns; ++c) lines.push_back("\tI" + std::to_string(c) + "=");
  lines.insert(lines.end(), {"[ItemAddress]", "ADDRESS"});
  for (int c = 0; c < kColumns; ++c) {
    lines.push_back("ADDRESS,I" + std::to_string(c) + ",EDIT,Column " + std::to_string(c) + ",10,LEFT," +
                    (c % 2 ? "NUMBER" : "CHAR") + ",TRUE,20,CHAR,0");
  }
  lines.insert(lines.end(), {"[MaxRow]", "ItemAddress=5000"});
  return lines;
}

// Column c of entry e: numbers in the odd columns, names with kana and kanji in the even ones.
std::string cellText(int e, int c) {
  static const char* const names[] = {"かな", "漢字", "Ａ社", "ｱｲ", "Oak", "Ash"};
  const unsigned h = static_cast<unsigned>(e) * 2654435761u + static_cast<unsigned>(c) * 40503u;
  if (c % 2) return std::to_string(h % 100000);
  return std::string(names[h % 6]) + std::to_string(h % 997);
}

struct NoHost : dialbook::IPageHost {
  void UpdateRowButtons() override {}
  void FocusRowButtons() override {}
  bool IsTabChanging() const override { return false; }
  void Exit() override {}
};

class Book {
 public:
  Book() {
    testkit::qtApp();
    book.ReadLines(definition());
    data.AddTable("ADDRESS");
    for (int e = 0; e < kEntries; ++e) {
      data.InsertEntry("ADDRESS", -1);
      for (int c = 0; c < kColumns; ++c) data.SetValue("ADDRESS", e, "I" + std::to_string(c), cellText(e, c), 0);
    }
    window = std::make_unique<plat::ui::Dialog>(plat::ui::DialogTemplate{{"Bench", 500, 300}, {}});
    page = new dialbook::CAddressPage(dialbook::PageContext{book, common, data, host, ""}, dialbook::PAGE_ADDRESS);
    window->addPlacedItem(0, page, QRect(0, 0, 900, 500));
    window->Create();
    QApplication::processEvents();
  }
  dialbook::CAddrCommonCfg common;
  dialbook::CAddrBookCfg book;
  dialbook::CAddressData data{book, common};
  NoHost host;
  std::unique_ptr<plat::ui::Dialog> window;
  dialbook::CAddressPage* page = nullptr;
};

Book& shared() {
  static Book b;
  return b;
}

void BM_PageFill(benchmark::State& state) {
  Book& b = shared();
  for (auto _ : state) {
    b.page->Fill();
    QApplication::processEvents();  // the grid painted
  }
}
BENCHMARK(BM_PageFill)->Unit(benchmark::kMillisecond);

void BM_BareTableFill(benchmark::State& state) {
  Book& b = shared();
  auto table = std::make_unique<QTableWidget>();
  b.window->addPlacedItem(0, table.get(), QRect(0, 0, 900, 500));
  table->show();
  for (auto _ : state) {
    table->setRowCount(0);
    table->setRowCount(kEntries + 1);
    table->setColumnCount(kColumns);
    for (int e = 0; e < kEntries; ++e) {
      for (int c = 0; c < kColumns; ++c) {
        std::string v;
        b.data.GetValue("ADDRESS", e, "I" + std::to_string(c), v);
        table->setItem(e, c, new QTableWidgetItem(QString::fromStdString(v)));
      }
    }
    QApplication::processEvents();
  }
  table->hide();
}
BENCHMARK(BM_BareTableFill)->Unit(benchmark::kMillisecond);

void sortBy(benchmark::State& state, int column) {
  Book& b = shared();
  b.page->Fill();
  plat::ui::script::ControlDriver grid(b.window.get(), dialbook::kPageGrid);
  for (auto _ : state) {
    grid.clickColumn(column);  // up, then down on the next round
    QApplication::processEvents();
  }
}
void BM_SortNumberColumn(benchmark::State& state) { sortBy(state, 2); }
void BM_SortCharColumn(benchmark::State& state) { sortBy(state, 1); }
BENCHMARK(BM_SortNumberColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortCharColumn)->Unit(benchmark::kMillisecond);

void BM_StoreBack(benchmark::State& state) {
  Book& b = shared();
  b.page->Fill();
  for (auto _ : state) benchmark::DoNotOptimize(b.page->StoreBack());
}
BENCHMARK(BM_StoreBack)->Unit(benchmark::kMillisecond);

}  // namespace
