// A cover sheet at the designer's limits: every field frame, ten date and
// ten free-text frames of 40 lines, a comment, a subject, and a hundred each
// of lines, image frames and rectangles.  Formed as text, read back, and
// saved over the file of the previous save.
#include <benchmark/benchmark.h>
#include <coverlet/cover_sheet.h>
#include <testkit/suite_root.h>

#include <string>

namespace {

coverlet::TextFrame benchFrame(float top) {
  coverlet::TextFrame f;
  f.top = top;
  f.left = 120.5f;
  f.width = 400;
  f.height = 36;
  f.font.name = "DejaVu Sans";
  f.font.size = 10.5f;
  return f;
}

coverlet::CoverSheet fullSheet() {
  coverlet::CoverSheet s;
  s.background = "/opt/suite/common/background.bmp";
  for (size_t i = 0; i < s.sender.size(); ++i) s.sender[i] = benchFrame(40.0f * static_cast<float>(i));
  for (size_t i = 0; i < s.recipient.size(); ++i) s.recipient[i] = benchFrame(500 + 40.0f * static_cast<float>(i));
  for (size_t i = 0; i < coverlet::kMaxDateFrames; ++i) {
    coverlet::DateFrame d;
    d.frame = benchFrame(1000);
    d.dateNo = 21;
    d.parts.patterns = {"yyyy", "mm", "dd"};
    d.parts.separators = {"", "/", "/", ""};
    s.dates.push_back(d);
  }
  for (size_t i = 0; i < coverlet::kMaxFreeTextFrames; ++i) {
    coverlet::FreeTextFrame f;
    f.frame = benchFrame(1200);
    for (int n = 0; n < 40; ++n) f.lines.push_back("A line of the free text number " + std::to_string(n));
    s.freeTexts.push_back(f);
  }
  s.comment = benchFrame(1800);
  s.subject = benchFrame(1700);
  for (size_t i = 0; i < coverlet::kMaxItems; ++i) {
    const float y = 20.25f * static_cast<float>(i);
    s.lines.push_back({10, 1700, y, y, 2, coverlet::kLineSolid});
    s.images.push_back({y, 30, 64, 64, "/opt/suite/common/image" + std::to_string(i) + ".bmp"});
    s.shapes.push_back({y, 40, 10, 10, coverlet::kShapeRectangle, 1, coverlet::kLineDash, coverlet::kFillNone});
  }
  return s;
}

void BM_FormatSheet(benchmark::State& state) {
  const coverlet::CoverSheet sheet = fullSheet();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = coverlet::formatCoverSheet(sheet);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_FormatSheet);

void BM_ParseSheet(benchmark::State& state) {
  const std::string text = coverlet::formatCoverSheet(fullSheet());
  for (auto _ : state) {
    coverlet::ReadResult r = coverlet::parseCoverSheet(text);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseSheet);

void BM_SaveSheet(benchmark::State& state) {
  testkit::TempRoot root;
  const coverlet::CoverSheet sheet = fullSheet();
  const std::string path = root.at("full.psf");
  for (auto _ : state) {
    if (coverlet::writeCoverSheet(path, sheet) != coverlet::WriteStatus::Ok) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveSheet);

}  // namespace
