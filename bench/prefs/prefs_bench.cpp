// A device model's settings definition of realistic size (200 jobs of 5
// pages of 12 item lines, 2000 defaults): split into lines, parsed, and
// every item line checked.
#include <benchmark/benchmark.h>
#include <prefs/cfg_check.h>
#include <toollib/cfg_text.h>
#include <prefs/common_cfg.h>
#include <prefs/setting_cfg.h>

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
