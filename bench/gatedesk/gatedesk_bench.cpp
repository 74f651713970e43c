// The gateway manager's list view over many gateways, offscreen: every row
// chosen and deleted at once (Del), records and rows.  Items per second
// count the gateways.
#include <benchmark/benchmark.h>
#include <gatedesk/Commands.h>
#include <gatedesk/GateDeskDoc.h>
#include <gatedesk/GateDeskView.h>
#include <testkit/qt_app.h>

#include <QApplication>

#include <cstdlib>
#include <string>

namespace {

void app() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testkit::qtApp();
}

// The document's window, which the list does not ask anything of.
struct NoHost : gatedesk::DocumentHost {
  QWidget* HostWindow() override { return nullptr; }
  void SetTitle(const std::string&) override {}
  void UpdateViews() override {}
  void SetMessageText(const std::string&) override {}
  void InsertHistoryItem(int, const std::string&, bool) override {}
  void RemoveHistoryItem(int) override {}
};

// The records and their rows, as an opened database shows them.
void fill(gatedesk::CGateDeskDoc& doc, gatedesk::CGateDeskView& view, int count) {
  CCJListCtrl& list = view.GetListCtrl();
  list.SetRedraw(false);
  for (int i = 0; i < count; ++i) {
    gatedesk::GatewayInfo g;
    g.id = static_cast<uint32_t>(i + 1);
    g.name = "gw" + std::to_string(i);
    g.smtpHostDomain = g.name + ".example";
    g.countryCode = "49";
    g.areaCode = std::to_string(30 + i % 70);
    g.localNumber = std::to_string(5550000 + i);
    doc.Database().records.AppendRecord(g);
    const std::vector<std::string> texts = gatedesk::CGateDeskView::RowTexts(g);
    const int row = list.InsertItem(i, texts[0]);
    for (int c = 1; c < gatedesk::kGatewayColumns; ++c) list.SetItemText(row, c, texts[static_cast<size_t>(c)]);
  }
  list.SetRedraw(true);
}

void BM_DeleteAllGateways(benchmark::State& state) {
  app();
  const int count = static_cast<int>(state.range(0));
  NoHost host;
  gatedesk::ManagerHistory history;
  gatedesk::CGateDeskDoc doc(host, history);
  gatedesk::CGateDeskView view(doc);
  view.OnInitialUpdate();
  view.resize(800, 600);
  view.show();
  for (auto _ : state) {
    state.PauseTiming();
    fill(doc, view, count);
    // Every row chosen, the focus on the last, as Shift+End from the first
    // row leaves them.
    view.GetListCtrl().selectAll();
    view.GetListCtrl().SetItemState(count - 1, LVIS_FOCUSED, LVIS_FOCUSED);
    QApplication::processEvents();
    state.ResumeTiming();
    view.OnCommand(gatedesk::cmd::kDeleteGateway);
    QApplication::processEvents();
    if (view.GetListCtrl().GetItemCount() != 0 || !doc.Database().records.records().empty())
      state.SkipWithError("gateways are left");
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DeleteAllGateways)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
