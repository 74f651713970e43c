// Importing a received fax (20 A4 fine pages, a multi-page G4 TIFF) and a
// scan (5 A4 300 dpi colour pages, LZW) into the Desktop folder through the
// document area, and saving both documents as multi-page TIFF through Save
// As, against the image file library reading (strips of a tenth of a page)
// the same pages and writing them (strips of 200 lines) alone, into an
// Original document and into a multi-page TIFF.  Goal: within
// 1.3x of the library.  Reported in pages per second.
#include <benchmark/benchmark.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <plat/ui/dialog_template.h>
#include <plat/ui/script.h>
#include <scribe/memblk.h>
#include <testkit/pages.h>
#include <testkit/tools.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "area_program.h"
#include "image_file_pages.h"

namespace {

using paperdesk::DocumentNo;
using paperdesk::emptyBlock;
using paperdesk::FreeOfPageInformation;
using paperdesk::GetMemoryBlockPointer;
using paperdesk::ImageFileFacts;
using paperdesk::imageFileFacts;
using paperdesk::ImageFilePages;
using paperdesk::PageStrip;
using paperdesk::ScribeEntry;
using paperdesk::writingStrips;
namespace fs = std::filesystem;

bool importSmoke() { return std::getenv("NORVALENT_BENCH_SMOKE") != nullptr; }

// The two input files, made once by netpbm and libtiff's tools.
struct Inputs {
  std::string fax, colour;
  uint32_t faxPages = 0, colourPages = 0;
  static Inputs& get() {
    static Inputs* in = [] {
      auto* i = new Inputs;
      const std::string dir = testkit::benchScratchFolder("paperdesk_import_inputs");
      i->faxPages = importSmoke() ? 4 : 20;
      i->colourPages = importSmoke() ? 1 : 5;
      i->fax = join(dir, "fax", i->faxPages, [](uint32_t n, const std::string& pnm, const std::string& tif) {
        testkit::writePnm(testkit::textPage(testkit::kA4Fine, n), pnm);
        testkit::runTool({"pnmtotiff", "-g4", pnm}, tif);
      });
      i->colour = join(dir, "scan", i->colourPages, [](uint32_t n, const std::string& pnm, const std::string& tif) {
        testkit::writePnm(testkit::colourPage(2480, 3508, n), pnm);
        testkit::runTool({"pnmtotiff", "-lzw", pnm}, tif);
      });
      return i;
    }();
    return *in;
  }
  template <class Make>
  static std::string join(const std::string& dir, const std::string& name, uint32_t pages, Make make) {
    std::vector<std::string> args{"tiffcp"};
    for (uint32_t n = 0; n < pages; ++n) {
      const std::string pnm = dir + "/page.pnm", tif = dir + "/" + name + std::to_string(n) + ".tif";
      make(n + 1, pnm, tif);
      args.push_back(tif);
    }
    args.push_back(dir + "/" + name + ".tif");
    testkit::runTool(args);
    for (size_t k = 1; k + 1 < args.size(); ++k) fs::remove(args[k]);
    return args.back();
  }
};

// The area's program with the Desktop open.
struct ImportSession : pdbench::DesktopProgram {
  ImportSession() : DesktopProgram(programFolder()) {}
  static std::string programFolder() {
    static const std::string top = [] {
      prepareRoot();
      return pdbench::programFolderCopy(testkit::benchScratchFolder("paperdesk_import_bench"));
    }();
    return top;
  }
};

const std::string& inputOf(int64_t which) { return which == 0 ? Inputs::get().fax : Inputs::get().colour; }
uint32_t inputPages(int64_t which) { return which == 0 ? Inputs::get().faxPages : Inputs::get().colourPages; }
const char* inputLabel(int64_t which) { return which == 0 ? "fax, A4 fine G4" : "A4 300 dpi colour"; }

void pagesPerSecond(benchmark::State& state, int64_t which) {
  state.counters["pages/s"] =
      benchmark::Counter(double(inputPages(which)) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(inputLabel(which));
}

void BM_ImportImageFile(benchmark::State& state) {
  const std::string& file = inputOf(state.range(0));
  ImportSession s;
  for (auto _ : state) {
    state.PauseTiming();
    s.empty();
    state.ResumeTiming();
    DocumentNo made = 0;
    s.area().ImportDocumentFromSpecificationFile(file, 1, &made, 0, 0, 0);
    benchmark::DoNotOptimize(made);
  }
  pagesPerSecond(state, state.range(0));
  s.empty();
}
BENCHMARK(BM_ImportImageFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveAsMultiPageTiff(benchmark::State& state) {
  const std::string& file = inputOf(state.range(0));
  ImportSession s;
  s.empty();
  s.area().ImportDocumentFromSpecificationFile(file, 1, nullptr, 0, 0, 0);
  const std::string out = s.app->desktopPath() + "../saved.tif";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(out);
    plat::ui::script::Script script;
    script.saveFile(out, 3);
    script.dialog("TIFF Options", [](plat::ui::script::DialogDriver& d) { d.click(plat::ui::IDOK); });
    // A colour page's compression asks its quality too.
    script.dialog("JPEG Options", [](plat::ui::script::DialogDriver& d) { d.click(plat::ui::IDOK); });
    state.ResumeTiming();
    s.area().ExportDocumentToFile();
  }
  pagesPerSecond(state, state.range(0));
  fs::remove(out);
  s.empty();
}
BENCHMARK(BM_SaveAsMultiPageTiff)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the library alone reads every page of the input as the import
// does (strips of a tenth, with thumbnail and annotations) and writes it in
// strips of 200 lines, into an Original document with its thumbnails (what
// the import stores) or into a multi-page TIFF (what Save As writes).
void libraryCopy(benchmark::State& state, uint8_t format) {
  const std::string& file = inputOf(state.range(0));
  ImportSession s;
  ImageFileFacts facts;
  imageFileFacts(file, 0, facts);
  const std::string out = s.app->desktopPath() + (format == CFILEFRM_RQTN ? "../copied.pdk" : "../written.tif");
  const auto open = s.app->scribe.entry<int8_t (*)(ScribeOpenParam*)>(ScribeEntry::ScribeOpenFile);
  const auto write = s.app->scribe.entry<uint32_t (*)(int8_t, ScribeAccessParam*)>(ScribeEntry::ScribeWriteFile);
  const auto close = s.app->scribe.entry<uint32_t (*)(int8_t)>(ScribeEntry::ScribeCloseFile);
  const auto remove = [&] {
    for (const auto& e : fs::directory_iterator(fs::path(out).parent_path()))
      if (e.path().filename().string().starts_with(fs::path(out).stem().string())) fs::remove(e.path());
  };
  for (auto _ : state) {
    state.PauseTiming();
    remove();
    state.ResumeTiming();
    ImageFilePages reader(file, facts, 0);
    for (uint32_t n = 1; n <= facts.pages; ++n) {
      II_PGINFO* page = reader.read(n);
      auto* image = static_cast<II_PGIMGINFO*>(GetMemoryBlockPointer(&page->PgImg));
      auto p = std::make_unique<ScribeOpenParam>();
      std::memset(p.get(), 0, sizeof *p);
      p->byAType = FIAT_WRITE;
      std::snprintf(p->szFileName, sizeof p->szFileName, "%s", out.c_str());
      p->byPgFileForm = format;
      p->byCmpForm = format == CFILEFRM_RQTN ? 0 : image->dwImgType == 0 ? 6 : 0;
      p->byQuality = 2;
      p->dwPgNo = n;
      p->dwNumPgs = facts.pages;
      std::memcpy(&p->PgImgInfo, image, II_PGIMGINFO_SIZE);
      p->PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
      p->byAnnoMode = format == CFILEFRM_RQTN ? 1 : 2;
      const int8_t entry = open(p.get());
      auto a = std::make_unique<ScribeAccessParam>();
      for (const PageStrip& strip : writingStrips(image->dwNumLines)) {
        std::memset(a.get(), 0, sizeof *a);
        a->PgImg = page->PgImg;
        a->Tmb = strip.first == 0 ? page->Tmb : emptyBlock();
        a->Anno = emptyBlock();
        a->byAcsFlg = uint8_t(strip.flags | (strip.first == 0 && format == CFILEFRM_RQTN ? FIPA_TMBIMG : 0));
        a->dwStartLine = strip.first;
        a->dwEndLine = strip.last;
        write(entry, a.get());
      }
      close(entry);
      FreeOfPageInformation(&page);
    }
  }
  pagesPerSecond(state, state.range(0));
  remove();
}

void BM_LibraryCopiesIntoAnOriginalDocument(benchmark::State& state) { libraryCopy(state, CFILEFRM_RQTN); }
BENCHMARK(BM_LibraryCopiesIntoAnOriginalDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibraryCopiesIntoAMultiPageTiff(benchmark::State& state) { libraryCopy(state, CFILEFRM_TIFFMLTPG); }
BENCHMARK(BM_LibraryCopiesIntoAMultiPageTiff)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
