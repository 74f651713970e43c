// One idle pass of a frame of 300 commands: ten menus of 30 items, a tool
// bar of 30 buttons, three status panes, each with its update handler.
#include <benchmark/benchmark.h>
#include <plat/ui/frame.h>
#include <testkit/qt_app.h>

#include <QImage>

namespace {

void BM_IdlePass300Commands(benchmark::State& state) {
  testkit::qtApp();
  plat::ui::Frame frame;
  std::vector<plat::ui::MenuItem> menus;
  for (int m = 0; m < 10; ++m) {
    plat::ui::MenuItem menu{.text = "&Menu " + std::to_string(m)};
    for (int i = 0; i < 30; ++i) menu.items.push_back({1000 + m * 30 + i, "&Item " + std::to_string(i) + "\tCtrl+I"});
    menus.push_back(menu);
  }
  frame.setMenu(menus);
  std::vector<plat::ui::ToolButton> buttons;
  for (int i = 0; i < 30; ++i) buttons.push_back({1000 + i * 10, i % 4});
  QImage strip(64, 16, QImage::Format_RGB32);
  strip.fill(Qt::gray);
  frame.addCommandBar(buttons, strip, {16, 16});
  frame.setStatusPanes({{1, 0, true}, {2, 80}, {3, 80}});
  bool flag = false;
  for (int id = 1000; id < 1300; ++id) {
    frame.onCommand(id, [] {});
    frame.onUpdate(id, [&flag, id](plat::ui::CommandUi& ui) {
      ui.enable(flag || id % 2);
      ui.setCheck(id % 3 == 0 && flag);
    });
  }
  for (int id = 1; id <= 3; ++id) frame.onUpdate(id, [&flag](plat::ui::CommandUi& ui) { ui.setText(flag ? "a" : "b"); });
  for (auto _ : state) {
    flag = !flag;  // every pass changes every state
    frame.updateCommands();
  }
}
BENCHMARK(BM_IdlePass300Commands)->Unit(benchmark::kMicrosecond);

}  // namespace
