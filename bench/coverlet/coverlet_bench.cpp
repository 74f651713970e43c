// A cover sheet at the designer's limits: every field frame, ten date and
// ten free-text frames of 40 lines, a comment, a subject, and a hundred each
// of lines, image frames and rectangles.  Formed as text, read back, and
// saved over the file of the previous save; previewed.
#include <benchmark/benchmark.h>
#include <coverlet/cover_sheet.h>
#include <coverlet/designer/frame_events.h>
#include <coverlet/designer/page_pointer.h>
#include <coverlet/designer/sheet_file.h>
#include <coverlet/field_record.h>
#include <coverlet/preview_render.h>
#include <plat/db.h>
#include <plat/imagekit.h>
#include <plat/library.h>
#include <plat/path.h>
#include <plat/ui/image_view.h>
#include <sheetkit/sheetkit.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Only the top edge varies: every text frame has the same left edge, size, font name and font
// size, so one frame costs about as much to write or read as another.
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

// Every kind at the designer's limit; `items` lines, pictures and
// rectangles (a sheet made elsewhere may hold more than the hundred the
// user adds by hand).
coverlet::CoverSheet fullSheet(size_t items = coverlet::kMaxItems) {
  coverlet::CoverSheet s;
  s.background = "/opt/suite/common/background.bmp";
  // The frames are 36 high and step by 40, so neighbours keep a gap of 4; the frame with i = 3
  // starts at 120.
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
  for (size_t i = 0; i < items; ++i) {
    // The height starts again after kMaxItems, so a larger sheet piles its items up instead of
    // running off downwards. With a limit of 100, item 99 lies at 2004.75 and item 100 is back at
    // 0; 1000 items put ten at each height.
    const float y = 20.25f * static_cast<float>(i % coverlet::kMaxItems);
    // Both ends share y, which makes each line horizontal from 10 to 1700. The first one lies at y
    // = 0, and the press at (100, 0) in BM_LineDragMove depends on that.
    s.lines.push_back({10, 1700, y, y, 2, coverlet::kLineSolid});
    // The number in the name is not wrapped, so each picture has a path of its own even where the
    // positions repeat.
    s.images.push_back({y, 30, 64, 64, "/opt/suite/common/image" + std::to_string(i) + ".bmp"});
    s.shapes.push_back({y, 40, 10, 10, coverlet::kShapeRectangle, 1, coverlet::kLineDash, coverlet::kFillNone});
  }
  return s;
}

// The sheet is built before the loop, so only the formatting is timed. It does not change between
// passes, which is why the size of the last text can stand for all of them in the byte count.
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

// The input is the formatter's own output for the same sheet, so the byte rates of this case and
// BM_FormatSheet are over the same text.
void BM_ParseSheet(benchmark::State& state) {
  const std::string text = coverlet::formatCoverSheet(fullSheet());
  for (auto _ : state) {
    coverlet::ReadResult r = coverlet::parseCoverSheet(text);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseSheet);

// The path stays the same for the whole run: the first pass creates the file and the later ones
// save over it.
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
  // The range includes both ends, and a number for which psfName gives nothing gets no entry.
  for (int n = 401; n <= 908; ++n)
    if (!coverlet::psfName(n).empty()) text += "name" + std::to_string(n) + "=" + std::string(coverlet::psfName(n)) + "\r\n";
  // The file lies in the caller's root, so the callers declare that root before their labels and
  // model and keep it for the whole run.
  const std::string path = root.at("CoverletLabel.ini");
  testkit::writeFile(path, text);
  return path;
}

// The services answer from memory, so the designer cases time the model and not the disk or the
// clock. The date is the same whatever number is asked for, which keeps the sheet's text equal
// from run to run.
coverlet::designer::SheetServices benchServices() {
  coverlet::designer::SheetServices s;
  s.formatDate = [](int) { return std::string("2026/12/16"); };
  // Every picture "loads", without the file work.
  static const coverlet::designer::Picture picture = std::make_shared<const plat::imagekit::Bitmap>();
  // The picture is static and so needs no capture; the function stays valid after this one
  // returns, and every image frame shares the one bitmap.
  s.loadPicture = [](const std::string&) { return picture; };
  s.programFolder = "/opt/suite";
  return s;
}

// The argument scales only the lines, images and rectangles; dates and free texts stay at their
// limits. From 100 to 1000 items the time therefore grows by the cost of those three kinds alone.
void BM_DesignerLoad(benchmark::State& state) {
  testkit::TempRoot root;
  const coverlet::designer::Labels labels(designerLabels(root));
  const std::string text = coverlet::formatCoverSheet(fullSheet(size_t(state.range(0))));
  const coverlet::designer::SheetServices services = benchServices();
  for (auto _ : state) {
    // Each pass loads into a new model, so nothing is left from the pass before; making and
    // destroying the model is part of the time.
    coverlet::designer::SheetModel m(labels);
    if (coverlet::designer::loadSheetText(m, text, services) != coverlet::designer::LoadEnd::Complete)
      state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_DesignerLoad)->Arg(100)->Arg(1000)->ArgName("items")->Unit(benchmark::kMillisecond);

// The full sheet in the designer, laid out in a 600 x 500 window.
void loadFullSheet(coverlet::designer::SheetModel& m, size_t items = coverlet::kMaxItems) {
  coverlet::designer::loadSheetText(m, coverlet::formatCoverSheet(fullSheet(items)), benchServices());
  // Layout comes last, when both the sheet's frames and the window size are in place.
  m.setClientSize(600, 500, 0);
  m.layout();
}

// Argument 0 times the zoom and 1 the scroll; the model is loaded once and then changed in place.
void BM_DesignerZoomAndScroll(benchmark::State& state) {
  testkit::TempRoot root;
  coverlet::designer::SheetModel m{coverlet::designer::Labels(designerLabels(root))};
  loadFullSheet(m);
  const bool zoom = state.range(0) == 0;
  int step = 0;
  for (auto _ : state) {
    // The step makes every pass a real change, since asking twice for the same state could leave
    // nothing to do. Step 1 gives zoom command 2 or a scroll to kSmallChange, step 2 gives zoom
    // command 1 or a scroll back to 0.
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
  loadFullSheet(m, size_t(state.range(0)));
  using coverlet::designer::PagePointer;
  PagePointer pointer(m, {});
  // The button goes down once, before the loop, and is never released, so each timed move belongs
  // to the same drag.
  pointer.press(PagePointer::Left, 100, 0);
  // Mode 2 shows that the press took hold of a line; in another mode the loop would time something
  // other than a line drag.
  if (m.dragMode != 2) state.SkipWithError("no line picked");
  int step = 0;
  for (auto _ : state) {
    ++step;
    // Both coordinates differ from the previous event on every step. The cycles of 7 and 5 meet
    // only after 35 moves: step 1 is (101, 51), step 7 is (100, 52), step 35 is (100, 50).
    pointer.move(PagePointer::Left, float(100 + step % 7), float(50 + step % 5));
  }
  state.SetLabel("lines " + std::to_string(m.lineCount));
}
BENCHMARK(BM_LineDragMove)->Arg(100)->Arg(1000)->ArgName("items")->Unit(benchmark::kMicrosecond);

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
  // No earlier click has chosen a frame here, so the active kind is set directly to agree with the
  // Text4 frame being dragged.
  m.activeFrameKind = 4;
  const coverlet::designer::Item& f = m.at(frame.kind, frame.index);
  // The frame's size is scaled by twipsPerPixel to give event positions. The point is two pixels
  // inside the right edge and at half height, away from the corners: a width of 200 at 15 twips
  // per pixel gives (200 - 2) * 15 = 2970.
  const float edgeX = (f.width - 2) * events.twipsPerPixel, midY = f.height / 2 * events.twipsPerPixel;
  events.mouseMove(frame, edgeX, midY);
  events.mouseDown(frame, FrameEvents::Left, edgeX, midY);
  // Mode 0 is the resize itself and not an idle state, so any other value means that the press did
  // not start it.
  if (m.frameDragMode != 0) state.SkipWithError("no resize started");
  int step = 0;
  for (auto _ : state) {
    ++step;
    // The position alternates between 301 and 300, so no event repeats the one before it and the
    // outline has to follow each time.
    events.dragOver(frame, float(300 + step % 2), 200, 2);
  }
  // The model's own count goes into the label, so a run whose events left the outline alone can be
  // told from a real one.
  state.SetLabel("outline changes " + std::to_string(m.outlineChanges));
}
BENCHMARK(BM_FrameResizeDragOver)->Unit(benchmark::kMicrosecond);


// The preview of the full sheet: the work file written, SheetKit's page
// (the peer: BM_PreviewPsfToTiff alone) and both image views loaded; and
// the designer's own renderers of the same sheet with a phone-book entry.
struct PreviewBench {
  // The root comes first because the initializers of the paths below use it; it is also destroyed
  // last, after the library and the sheet.
  testkit::TempRoot root;
  std::string common = root.at("common"), work = root.at("work"), database = root.at("DeDid.mdb");
  std::string sheetPath = root.at("common/full.psf");
  coverlet::CoverSheet sheet = fullSheet();
  // The library must stay loaded as long as render is called, since that pointer leads into it.
  plat::Library kit;
  decltype(&ImgPsfToTiff) render = nullptr;
  CoverFieldRecord recipient = coverlet::emptyRecord(), sender = coverlet::emptyRecord();

  // The order matters: the folders exist before files go into them, and the database is copied
  // before it is opened and given its rows.
  PreviewBench() {
    const char* dir = std::getenv("NORVALENT_PROGRAM_DIR");
    const std::string program = dir ? dir : ".";
    std::filesystem::create_directories(common);
    std::filesystem::create_directories(work);
    // The rows below go into a copy in the scratch root, so the program's own database is left as
    // it was. copy_file throws if the source is missing.
    std::filesystem::copy_file(plat::path::join(program, "DeDid.mdb"), database);
    kit = plat::Library::load(plat::path::join(program, "SheetKit.so"));
    render = kit.function<decltype(&ImgPsfToTiff)>("ImgPsfToTiff");
    for (int i = 0; i < coverlet::kCoverFields; ++i) {
      coverlet::setField(recipient, i, "Recipient field " + std::to_string(i));
      coverlet::setField(sender, i, "Sender field " + std::to_string(i));
    }
    coverlet::writeCoverSheet(sheetPath, sheet);
    plat::db::Database d;
    plat::db::Database::open(database, d);
    // The psfname must equal the name of the sheet saved above and the one BM_PreviewRenderers
    // passes; coverletno 1 links it to the datHyouji rows that follow.
    d.execute("INSERT INTO datCoverlet (coverletno, psfname, foldaid) VALUES (1, 'full.psf', 0)");
    // There is one row for each value of hassinck, with every flag set to '1'.
    for (const char* side : {"0", "1"})
      d.execute("INSERT INTO datHyouji (coverletno, hassinck, nameflg, comflg, addflg, syozokuflg, yakuflg, ntelflg, "
                "gtelflg, nfaxflg, gfaxflg, mailaddflg, countryflg, keisyouflg) VALUES "
                "(1, ?, '1', '1', '1', '1', '1', '1', '1', '1', '1', '1', '1', '1')",
                {std::string(side)});
    // Entry 5 has the number that BM_PreviewRenderers hands to renderFieldBitmap.
    for (int id : {0, 5})
      d.execute("INSERT INTO datPhonebook (foldaid, tourokuid, name, companyname, address, syozoku, yakusyoku) "
                "VALUES (1, ?, 'A Name', 'A Company Ltd.', '1 Harbour Road, Portsmouth', 'Sales', 'Manager')",
                {int32_t(id)});
  }
  // A null render is tested first, so a missing entry gives false and not a call through null. The
  // entry reports success as 0, and the fit value it fills in is not used.
  bool page(const std::string& tif) {
    int32_t fit = 0;
    return render && render(sheetPath.c_str(), tif.c_str(), &recipient, &sender, "A comment", "A subject", &fit) == 0;
  }
};

void BM_PreviewPsfToTiff(benchmark::State& state) {
  PreviewBench b;
  const std::string tif = plat::path::join(b.work, "PreviewTmp1.tif");
  for (auto _ : state)
    if (!b.page(tif)) state.SkipWithError("no page");
}
BENCHMARK(BM_PreviewPsfToTiff)->Unit(benchmark::kMillisecond);

void BM_PreviewWindowPage(benchmark::State& state) {
  // Qt needs its application object before any widget is made, so this comes ahead of the image
  // views.
  testkit::qtApp();
  PreviewBench b;
  const std::string psf = plat::path::join(b.work, "tmpfile.psf");
  const std::string quarter = plat::path::join(b.work, "PreviewTmp1.tif");
  const std::string full = plat::path::join(b.work, "PreviewTmp2.tif");
  for (auto _ : state) {
    // The views are new in every pass, so the time includes making them and releasing their
    // images.
    plat::ui::ImageView q, f;
    // The steps run left to right and stop at the first failure. The page is rendered from the
    // sheet PreviewBench saved, so the work file adds just the cost of its writing. From the
    // second pass on the copy's target exists already, hence overwrite_existing.
    if (coverlet::writeCoverSheet(psf, b.sheet) != coverlet::WriteStatus::Ok || !b.page(quarter) ||
        !std::filesystem::copy_file(quarter, full, std::filesystem::copy_options::overwrite_existing) ||
        q.load(quarter) != plat::imagekit::Status::Ok || f.load(full) != plat::imagekit::Status::Ok)
      state.SkipWithError("no preview");
    // Dividing by 4.0 keeps the fraction: a width of 1730 becomes 432.5.
    q.resizeImage(q.imageWidth() / 4.0, q.imageHeight() / 4.0);
    benchmark::DoNotOptimize(q.image());
  }
}
BENCHMARK(BM_PreviewWindowPage)->Unit(benchmark::kMillisecond);

void BM_PreviewRenderers(benchmark::State& state) {
  PreviewBench b;
  coverlet::PreviewSetting setting;
  setting.commonFolder = b.common;
  setting.programFolder = b.root.path();
  setting.databasePath = b.database;
  setting.workFolder = b.work;
  // The fixed day keeps the rendered dates, and so the work, the same whenever the benchmark runs.
  setting.today = std::chrono::year_month_day{std::chrono::year{2026}, std::chrono::month{12}, std::chrono::day{16}};
  for (auto _ : state) {
    // The second renderer runs only if the first succeeded; a good pass is the sum of both.
    if (coverlet::renderSheetBitmap(setting, "full.psf") == coverlet::kRenderFailed ||
        coverlet::renderFieldBitmap(setting, "full.psf", 5) == coverlet::kRenderFailed)
      state.SkipWithError("not rendered");
  }
}
BENCHMARK(BM_PreviewRenderers)->Unit(benchmark::kMillisecond);

}  // namespace
