// A device model's settings definition of realistic size (200 jobs of 5
// pages of 12 item lines, 2000 defaults): split into lines, parsed, and
// every item line checked.
#include <benchmark/benchmark.h>
#include <prefs/cfg_check.h>
#include <toollib/cfg_text.h>
#include <prefs/common_cfg.h>
#include <prefs/setting_cfg.h>
#include <prefs/setting_page.h>
#include <prefs/setting_store.h>
#include <testkit/qt_app.h>

#include <QLabel>
#include <QLineEdit>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string largeDefinition() {
  std::string s = "[General]\nFormatVersion=1\nContentsVersion=1\nModelName=\"M\"\nModelBitmap=\"M.ico\"\n[UserItem]\n";
  for (int j = 0; j < 200; ++j) s += "\tItem" + std::to_string(j) + "\tJob" + std::to_string(j) + "\tOBJ\n";
  s += "[Default]\nG\n";
  for (int v = 0; v < 2000; ++v) s += "\tV" + std::to_string(v) + "=\"" + std::to_string(v) + "\"\n";
  s += "[ItemConfiguration]\n";
  for (int j = 0; j < 200; ++j) {
    s += "Job" + std::to_string(j) + " {\n";
    for (int p = 0; p < 5; ++p) {
      s += "\tPage" + std::to_string(p) + " {\n\t\tCONTROL\n";
      for (int i = 0; i < 6; ++i) {
        s += "\t\tG,V" + std::to_string(i) + ",EDIT,\"Station ID\",\"\",TRUE,20,0,0,2,NEED,JIS8ANK\n";
        s += "\t\tG,R" + std::to_string(i) + ",RADIO,\"Mode\",\"\",TRUE,3,\"Off=0\",\"On=1\",\"Auto=2\"\n";
      }
      s += "\t}\n";
    }
    s += "}\n";
  }
  return s;
}

void BM_ReadSettingDefinition(benchmark::State& state) {
  const std::string text = largeDefinition();
  prefs::CMfpCommonCfg common;
  for (auto _ : state) {
    std::vector<std::string> lines;
    toollib::MfpSplitCfgText(text, lines);
    prefs::CMfpSettingCfg setting(common);
    setting.ReadLines(lines);
    benchmark::DoNotOptimize(setting.Jobs.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadSettingDefinition)->Unit(benchmark::kMillisecond);

void BM_CheckItemLines(benchmark::State& state) {
  const std::string text = largeDefinition();
  std::vector<std::string> lines;
  toollib::MfpSplitCfgText(text, lines);
  prefs::CMfpCommonCfg common;
  prefs::CMfpSettingCfg setting(common);
  setting.ReadLines(lines);
  for (auto _ : state)
    for (const prefs::SettingJob& job : setting.Jobs)
      for (const prefs::SettingPage& page : job.pages)
        for (const std::string& line : page.controls) benchmark::DoNotOptimize(prefs::CMfpCfgCheck::CheckItemLine(line));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 200 * 5 * 12);
}
BENCHMARK(BM_CheckItemLines)->Unit(benchmark::kMillisecond);

}  // namespace

// Building and laying out a settings page, then leaving it with its checks,
// as every click in the item tree does; beside it, the same number of bare
// labels and line edits made and destroyed without any layout.
namespace {

QWidget& pageWindow() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testkit::qtApp();
  static QWidget& window = *new QWidget;
  window.resize(640, 2400);
  return window;
}

// `items` items: a frame around each next two, then edits and lists in turn.
std::vector<std::string> pageDefinition(int items) {
  std::vector<std::string> s = {"[Check]", "DIGIT=\"Digits only.\"", "[ItemConfiguration]", "Job {", "P {", "CONTROL"};
  for (int i = 0; i < items; ++i) {
    const std::string n = std::to_string(i);
    if (i % 5 == 0) s.push_back("GROUPBOX,\"Frame " + n + "\",2");
    else if (i % 2) s.push_back("G,V" + n + ",EDIT,\"Setting " + n + "\",\"units\",TRUE,8,0,0,1,DIGIT");
    else s.push_back("G,V" + n + ",COMBOBOX,\"Choice " + n + "\",\"\",TRUE,3,\"Off=0\",\"On=1\",\"Auto=2\"");
  }
  s.insert(s.end(), {"}", "}"});
  return s;
}

// `items` items of the radio, spin and display-only kinds in turn, each
// list setting with two or three elements.
std::vector<std::string> choicePageDefinition(int items, std::vector<std::string>& values) {
  std::vector<std::string> s = {"[ItemConfiguration]", "Job {", "P {", "CONTROL"};
  const std::string choices = "3,\"Off=0\",\"On=1\",\"Auto=2\"";
  for (int i = 0; i < items; ++i) {
    const std::string v = "V" + std::to_string(i);
    switch (i % 6) {
      case 0: s.push_back("G," + v + ",RADIO,\"Mode\",\"\",TRUE," + choices); values.push_back(v + "=1"); break;
      case 1: s.push_back("G," + v + ",SPIN,\"Pages\",\"sheets\",TRUE,3,0,99,1,0"); values.push_back(v + "=5"); break;
      case 2:
        s.push_back("G," + v + ",RADIO2,\"From\",\"\",TRUE," + choices + ",\"To\",\"\",TRUE," + choices);
        values.push_back(v + "=0:1,2:0");
        break;
      case 3:
        s.push_back("G," + v + ",RADIO_EDIT2,\"Mode\",\"\",TRUE," + choices +
                    ",\"Lease\",\"h\",TRUE,4,NUMBER,0,0,\"Server\",\"\",TRUE,8,0,0,0,1,1");
        values.push_back(v + "=1,10,host");
        break;
      case 4:
        s.push_back("G," + v + ",RADIO_MULTI,\"Kind\",\"\",TRUE," + choices +
                    ",2,SPIN,\"Count\",\"\",TRUE,3,1,99,1,0,EDIT,\"Name\",\"\",TRUE,8,0,0,0,2,1=1,2=2");
        values.push_back(v + "=1,7");
        break;
      default:
        s.push_back("G," + v + ",STATICX,3,\"A\",\"\",\"B\",\"\",\"C\",\"\"");
        values.push_back(v + "=1.0/2.0/3.0");
    }
  }
  s.insert(s.end(), {"}", "}"});
  return s;
}

// Builds the page of job "Job" over the values of object "G" and leaves it.
void buildAndLeave(benchmark::State& state, const std::vector<std::string>& definition,
                   const std::vector<std::string>& values) {
  QWidget& window = pageWindow();
  prefs::CMfpCommonCfg common;
  prefs::CMfpSettingCfg setting(common);
  setting.ReadLines(definition);
  prefs::CSettingValueStore store(setting);
  store.StoreDeviceText("G", values);
  prefs::CSettingPage page(common, setting, store, 80);
  for (auto _ : state) {
    page.Create(&window, {0, 0, 640, 2400}, "Job", "G");
    if (page.Leave() != 1) state.SkipWithError("the page did not pass its checks");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_BuildAndLeavePage(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  std::vector<std::string> values;
  for (int i = 0; i < items; ++i) values.push_back("V" + std::to_string(i) + "=1");
  buildAndLeave(state, pageDefinition(items), values);
}
BENCHMARK(BM_BuildAndLeavePage)->Arg(12)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_BuildAndLeaveChoicePage(benchmark::State& state) {
  std::vector<std::string> values;
  const std::vector<std::string> definition = choicePageDefinition(static_cast<int>(state.range(0)), values);
  buildAndLeave(state, definition, values);
}
BENCHMARK(BM_BuildAndLeaveChoicePage)->Arg(12)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_BareWidgets(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  QWidget& window = pageWindow();
  for (auto _ : state) {
    std::vector<QWidget*> made;
    for (int i = 0; i < items; ++i) {
      auto* label = new QLabel(QStringLiteral("Setting %1").arg(i), &window);
      label->setGeometry(25, 25 + 27 * i, 80, 14);
      auto* edit = new QLineEdit(&window);
      edit->setGeometry(117, 25 + 27 * i, 64, 21);
      made.insert(made.end(), {label, edit});
    }
    for (QWidget* w : made) delete w;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * items);
}
BENCHMARK(BM_BareWidgets)->Arg(12)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
