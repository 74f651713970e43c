// A printer's PPD as every device and every page of the UI reads it:
// parsing it, loading its BPD, and libcups' own reader on the same file.
#include <benchmark/benchmark.h>
#include <cups/ppd.h>
#include <testkit/suite_root.h>

#include "ppd/bpd.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// The sample device PPD with a realistic number of fonts and paper sizes.
std::string realisticPpd() {
  std::string text = testkit::readFile(PPD_SAMPLE);
  const char* fonts[] = {"Arial", "Arial-Bold", "AvantGarde-Book", "Bookman-Demi", "Courier-Oblique",
                         "Helvetica-Narrow", "NewCenturySchlbk-Roman", "Palatino-Roman", "Times-Italic",
                         "ZapfChancery-MediumItalic", "ZapfDingbats", "Palatino-Bold"};
  for (const char* f : fonts) text += std::string("*Font ") + f + ": Standard \"(001.002)\" Standard ROM\n";
  for (int i = 0; i < 40; ++i) {
    const std::string n = "Custom" + std::to_string(i);
    text += "*PageSize " + n + "/Custom size " + std::to_string(i) + ": \"1B02006B" + std::to_string(10 + i) + "\"\n";
    text += "*PaperDimension " + n + ": \"" + std::to_string(300 + i) + " " + std::to_string(400 + i) + "\"\n";
    text += "*ImageableArea " + n + ": \"12 12 " + std::to_string(288 + i) + " " + std::to_string(388 + i) + "\"\n";
  }
  return text;
}

struct Fixture {
  testkit::TempFolder dir;
  std::string ppd = dir.at("BENCH.PPD");
  Fixture() {
    testkit::writeFile(ppd, realisticPpd());
    ppd::loadOrCompileBpd(ppd, nullptr, 0, ppd::PpdVariant::kFirst);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_ParsePpd(benchmark::State& state) {
  const std::string& path = fixture().ppd;
  for (auto _ : state) {
    auto model = ppd::parsePpdFile(path, ppd::PpdVariant::kFirst);
    auto image = ppd::buildBpdImage(*model, u"BENCH.PPD", ppd::PpdVariant::kFirst);
    benchmark::DoNotOptimize(image.data());
  }
}
BENCHMARK(BM_ParsePpd)->Unit(benchmark::kMicrosecond);

void BM_LoadBpd(benchmark::State& state) {
  const std::string& path = fixture().ppd;
  for (auto _ : state) {
    auto image = ppd::loadOrCompileBpd(path, nullptr, 0, ppd::PpdVariant::kFirst);
    benchmark::DoNotOptimize(image.get());
  }
}
BENCHMARK(BM_LoadBpd)->Unit(benchmark::kMicrosecond);

void BM_CupsPpdOpenFile(benchmark::State& state) {
  const std::string& path = fixture().ppd;
  for (auto _ : state) {
    ppd_file_t* p = ppdOpenFile(path.c_str());
    benchmark::DoNotOptimize(p);
    ppdClose(p);
  }
}
BENCHMARK(BM_CupsPpdOpenFile)->Unit(benchmark::kMicrosecond);

}  // namespace
