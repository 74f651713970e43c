// A cover sheet at the designer's limits: every field frame, ten date and
// ten free-text frames of 40 lines, a comment, a subject, and a hundred each
// of lines, image frames and rectangles.  Formed as text, read back, and
// saved over the file of the previous save.
#include <benchmark/benchmark.h>
#include <coverlet/cover_sheet.h>
#include <coverlet/designer/frame_events.h>
#include <coverlet/designer/page_pointer.h>
#include <coverlet/designer/sheet_file.h>
#include <plat/imagekit.h>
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

// The designer: the same file loaded into its frame arrays (the peer is
// BM_ParseSheet), a zoom change and one scroll step over all of them.
std::string designerLabels(const testkit::TempRoot& root) {
  std::string text = "[CoverletLabelName]\r\nname800=23\r\n";
  for (int n = 401; n <= 908; ++n)
    if (!coverlet::psfName(n).empty()) text += "name" + std::to_string(n) + "=" + std::string(coverlet::psfName(n)) + "\r\n";
  const std::string path = root.at("CoverletLabel.ini");
  testkit::writeFile(path, text);
  return path;
}

coverlet::designer::SheetServices benchServices() {
  coverlet::designer::SheetServices s;
  s.formatDate = [](int) { return std::string("2026/12/16"); };
  // Every picture "loads", without the file work.
  static const coverlet::designer::Picture picture = std::make_shared<const plat::imagekit::Bitmap>();
  s.loadPicture = [](const std::string&) { return picture; };
  s.programFolder = "/opt/suite";
  return s;
}

void BM_DesignerLoad(benchmark::State& state) {
  testkit::TempRoot root;
  const coverlet::designer::Labels labels(designerLabels(root));
  const std::string text = coverlet::formatCoverSheet(fullSheet());
  const coverlet::designer::SheetServices services = benchServices();
  for (auto _ : state) {
    coverlet::designer::SheetModel m(labels);
    if (coverlet::designer::loadSheetText(m, text, services) != coverlet::designer::LoadEnd::Complete)
      state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_DesignerLoad)->Unit(benchmark::kMillisecond);

// The full sheet in the designer, laid out in a 600 x 500 window.
void loadFullSheet(coverlet::designer::SheetModel& m) {
  coverlet::designer::loadSheetText(m, coverlet::formatCoverSheet(fullSheet()), benchServices());
  m.setClientSize(600, 500, 0);
  m.layout();
}

void BM_DesignerZoomAndScroll(benchmark::State& state) {
  testkit::TempRoot root;
  coverlet::designer::SheetModel m{coverlet::designer::Labels(designerLabels(root))};
  loadFullSheet(m);
  const bool zoom = state.range(0) == 0;
  int step = 0;
  for (auto _ : state) {
    ++step;
    if (zoom) m.zoomCommand(1 + step % 2);
    else m.setVScroll(step % 2 ? coverlet::designer::kSmallChange : 0);
  }
}
BENCHMARK(BM_DesignerZoomAndScroll)->Arg(0)->Arg(1)->ArgName("scroll")->Unit(benchmark::kMillisecond);

// One pointer move of a line drag on the same sheet: the hover tests over
// every line, then the outline; the press picked the first line's body.
void BM_LineDragMove(benchmark::State& state) {
  testkit::TempRoot root;
  coverlet::designer::SheetModel m{coverlet::designer::Labels(designerLabels(root))};
  loadFullSheet(m);
  using coverlet::designer::PagePointer;
  PagePointer pointer(m, {});
  pointer.press(PagePointer::Left, 100, 0);
  if (m.dragMode != 2) state.SkipWithError("no line picked");
  int step = 0;
  for (auto _ : state) {
    ++step;
    pointer.move(PagePointer::Left, float(100 + step % 7), float(50 + step % 5));
  }
  state.SetLabel("lines " + std::to_string(m.lineCount));
}
BENCHMARK(BM_LineDragMove)->Unit(benchmark::kMicrosecond);

// One drag-over of a frame's resize by its right edge on the same sheet,
// the outline changed on every event; the press started the drag.
void BM_FrameResizeDragOver(benchmark::State& state) {
  testkit::TempRoot root;
  coverlet::designer::SheetModel m{coverlet::designer::Labels(designerLabels(root))};
  loadFullSheet(m);
  using coverlet::designer::FrameEvents;
  using coverlet::designer::Kind;
  FrameEvents events(m, {});
  const coverlet::designer::ControlRef frame{Kind::Text4, 100};
  m.activeFrameKind = 4;
  const coverlet::designer::Item& f = m.at(frame.kind, frame.index);
  const float edgeX = (f.width - 2) * events.twipsPerPixel, midY = f.height / 2 * events.twipsPerPixel;
  events.mouseMove(frame, edgeX, midY);
  events.mouseDown(frame, FrameEvents::Left, edgeX, midY);
  if (m.frameDragMode != 0) state.SkipWithError("no resize started");
  int step = 0;
  for (auto _ : state) {
    ++step;
    events.dragOver(frame, float(300 + step % 2), 200, 2);
  }
  state.SetLabel("outline changes " + std::to_string(m.outlineChanges));
}
BENCHMARK(BM_FrameResizeDragOver)->Unit(benchmark::kMicrosecond);

}  // namespace
