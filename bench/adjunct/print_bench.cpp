// Printing pages: a 200 x 100 dpi fax page and a 300 dpi full-colour A4
// page rendered into the print page image and copied to a 300 dpi printer
// context, one and four pages a sheet, in pages per second; against one
// whole-page stretch of the same image onto the same context.
#include <adjunct/adjunct.h>
#include <benchmark/benchmark.h>
#include <plat/path.h>
#include <plat/spool_dc.h>
#include <testkit/suite_root.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "memblk_ops.h"
#include "print_state.h"
#include <testkit/adjunct_start.h>

namespace {

namespace ap = adjunct::print;
namespace spool = plat::spool;

struct PrintBench {
  std::unique_ptr<testkit::TempRoot> root;
  bool ready = false;
};

PrintBench& bench() {
  static PrintBench b;
  // A set root means the start was already tried, whether it worked or not. After a failure, ready
  // stays false and the benchmarks skip themselves with a message.
  if (b.root) return b;
  b.root = std::make_unique<testkit::TempRoot>();
  if (!std::getenv("NORVALENT_PROGRAM_DIR")) {
    setenv("NORVALENT_PROGRAM_DIR", (plat::path::programFolder() + "/../bin").c_str(), 1);
  }
  spool::FilePrinter printer;
  // PrinterDC::create asks for the printer by this name, so the two must stay the same.
  printer.name = "Bench";
  printer.output = b.root->at("bench.pdf");
  printer.xDpi = printer.yDpi = 300;
  printer.papers = {spool::kPaperA4};
  // The printer is added only once the library has started; ready needs both to succeed.
  b.ready = adjtest::startLinkedLibrary(b.root->path()) && spool::addFilePrinter(printer) == 0;
  return b;
}

// A fax page (1728 x 1100 at 200 x 100 dpi, black text-like bars on
// white) or a full-colour A4 page at 300 dpi (colour bands).
II_PGINFO* benchPage(bool colour) {
  // The caller owns the page and gives it back with ap::releasePage.
  auto* page = static_cast<II_PGINFO*>(iiGlobalAlloc(II_PGINFO_SIZE));
  page->dwSize = II_PGINFO_SIZE;
  page->dwPgNo = 1;
  for (II_MEMBLK* b : {&page->PgImg, &page->Anno, &page->Tmb}) b->dwSize = II_MEMBLK_SIZE;
  page->PgImg.dwKind = II_MEMBLK_GLOBAL;
  const uint32_t w = colour ? 2480 : 1728, h = colour ? 3508 : 1100;
  // Lines are padded to four bytes: 2480 colour pixels take 7440 bytes, already a multiple of
  // four, and 1728 one-bit pixels take 216.
  const uint32_t bpl = colour ? (w * 3 + 3) / 4 * 4 : (w + 31) / 32 * 4;
  auto* img = static_cast<II_PGIMGINFO*>(MemBlkAlloc(&page->PgImg, uint32_t(II_PGIMGINFO_BLOCK(uint64_t(bpl) * h))));
  img->dwSize = uint32_t(II_PGIMGINFO_BLOCK(uint64_t(bpl) * h));
  img->dwImgType = colour ? 6 : 0;
  img->dwBpp = colour ? 24 : 1;
  img->dwXRes = colour ? 300 : 200;
  img->dwYRes = colour ? 300 : 100;
  img->dwNumHPxl = w;
  img->dwNumVPxl = h;
  img->wNumColors = colour ? 0 : 2;
  // Bytes 3 to 5 are the second palette colour, made white here, so a 0xFF byte in the fax image
  // stands for eight white pixels.
  img->byPalette[3] = img->byPalette[4] = img->byPalette[5] = 255;
  img->dwChannelOrder = 1;
  img->dwImgSize = bpl * h;
  img->dwLineBytes = bpl;
  img->dwNumLines = h;
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* row = img->byBits + size_t(y) * bpl;
    for (uint32_t x = 0; x < bpl; ++x) {
      // On the fax page, 12 rows in every 36 carry bars. In those rows x counts bytes, so 9 bytes
      // (72 pixels) stay white and the next 27 (216 pixels) are black. The colour page gets values
      // that change with both x and y.
      row[x] = colour ? uint8_t((x * 7 + y * 3) & 0xFF) : ((y / 12) % 3 == 0 && (x / 9) % 4 != 0 ? 0x00 : 0xFF);
    }
  }
  return page;
}

// Prints `pages` copies of the page through the worker's steps.
void printPages(benchmark::State& state, bool colour, uint8_t nUp) {
  PrintBench& b = bench();
  if (!b.ready) {
    state.SkipWithError("the library or the printer did not start");
    return;
  }
  // The print steps take their job from this shared record and not from arguments, so it is filled
  // in before the loop and emptied again at the end.
  ap::PrnJobInfo& p = ap::prPgPrnInfo();
  std::unique_ptr<spool::PrinterDC> dc;
  if (spool::PrinterDC::create("Bench", nullptr, dc) != 0) {
    state.SkipWithError("no printer context");
    return;
  }
  II_PGINFO* page = benchPage(colour);
  const uint32_t s = ap::pagesPerSheet(nUp);
  std::vector<ap::PrnPageEntry> entries(s);
  // All the entries point to the one page, which is therefore released only once. The flags mark
  // the first entry with 1, the last with 4 and those between with 2, so four pages get 1, 2, 2,
  // 4.
  for (uint32_t i = 0; i < s; ++i)
    entries[i] = {0, uint8_t(i == 0 ? 1 : i + 1 == s ? 4 : 2), i, page};
  // A single page is first and last at once, so it needs both marks: 1 + 4 = 5.
  if (s == 1) entries[0].bDocFlags = 5;
  p.JobSet = PrnSetInfo{4, 0, nUp, 0, 0, 0, 0, 0};
  p.pEntries = entries.data();
  p.dwEntryTotal = s;
  p.dwNumReqPgs.store(s);
  // Ownership of the context passes to the job record, so dc is empty from here on.
  p.hPrnDC.reset(dc.release());
  p.hPrnDC->startDoc({"bench", "", ""});
  const II_PGIMGINFO* img = ap::checkedPageImage(&page->PgImg);
  for (auto _ : state) {
    for (uint32_t i = 0; i < s; ++i) {
      ap::PrintRtnPageImagePrintStart(i);
      // The print page image is deleted only if it was created, while the start and end steps run
      // for each entry either way.
      if (ap::PrintRtnCreatePrintPageImage(img)) {
        ap::PrintRtnDrawPageImageToPrintPageImage(img);
        ap::PrintRtnCopyPrintPageImageToDevice(i);
        ap::PrintRtnDeletePrintPageImage();
      }
      ap::PrintRtnPageImagePrintEnd(i);
    }
    // The document is dropped every few pages, so that it never grows.
    p.hPrnDC->abortDoc();
    p.hPrnDC->startDoc({"bench", "", ""});
  }
  // An iteration prints one full sheet, which is s pages.
  state.SetItemsProcessed(int64_t(state.iterations()) * s);
  p.hPrnDC->abortDoc();
  p.hPrnDC.reset();
  // The entries are a local vector, so the shared record must let go of them before this function
  // returns.
  p.pEntries = nullptr;
  p.dwEntryTotal = 0;
  p.dwNumReqPgs.store(0);
  // The page goes last, because both img and the entries point into it.
  ap::releasePage(page);
}

void BM_PrintFaxPage(benchmark::State& s) { printPages(s, false, uint8_t(s.range(0))); }
void BM_PrintColourPage(benchmark::State& s) { printPages(s, true, uint8_t(s.range(0))); }
BENCHMARK(BM_PrintFaxPage)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintColourPage)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same image stretched once over the whole printable area.
void BM_WholePageStretch(benchmark::State& state) {
  PrintBench& b = bench();
  std::unique_ptr<spool::PrinterDC> dc;
  if (!b.ready || spool::PrinterDC::create("Bench", nullptr, dc) != 0) {
    state.SkipWithError("no printer context");
    return;
  }
  const bool colour = state.range(0) == 1;
  // The fax image has 2200 rows here against the 1100 of benchPage, which is the same page height
  // at 200 dpi instead of 100.
  const int w = colour ? 2480 : 1728, h = colour ? 3508 : 2200;
  const size_t bpl = colour ? size_t(w * 3 + 3) / 4 * 4 : size_t(w + 31) / 32 * 4;
  std::vector<uint8_t> bits(bpl * size_t(h), 0xFF);
  for (size_t i = 0; i < bits.size(); i += 7) bits[i] = uint8_t(i);
  std::vector<spool::RgbQuad> colours{{0, 0, 0, 0}, {255, 255, 255, 0}};
  spool::Dib dib;
  dib.header.biWidth = w;
  dib.header.biHeight = h;
  dib.header.biBitCount = colour ? 24 : 1;
  if (!colour) dib.colours = colours;
  dib.bits = bits;
  dc->startDoc({"bench", "", ""});
  const int W = dc->deviceCaps(spool::caps::HorzRes), H = dc->deviceCaps(spool::caps::VertRes);
  for (auto _ : state) {
    dc->startPage();
    benchmark::DoNotOptimize(dc->stretchDIBits(0, 0, W, H, 0, 0, w, h, dib));
    dc->endPage();
    // The document is dropped and begun again inside the timing, as in printPages, so both figures
    // carry that cost.
    dc->abortDoc();
    dc->startDoc({"bench", "", ""});
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
  dc->abortDoc();
}
BENCHMARK(BM_WholePageStretch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
