// The fax printer backend's append of a 40-page job (A4 text-like pages at
// 200 dpi, held coded T.4 as the backend holds them) to a new document
// (and, last, to one of 40 pages):
// the pages inserted as they were coded, in one write, against decoding
// each and saving it in its place in turn, which codes it again and
// rewrites the file for every page.
#include <benchmark/benchmark.h>
#include <plat/file.h>
#include <plat/imagekit.h>
#include <testkit/suite_root.h>

#include <cstring>
#include <vector>

namespace {

namespace ik = plat::imagekit;

const ik::SaveOptions kT4{ik::Coding::TiffT4OneD, 0, 0};

const std::vector<std::vector<uint8_t>>& heldPages() {
  static const std::vector<std::vector<uint8_t>> pages = [] {
    std::vector<std::vector<uint8_t>> out(40);
    uint32_t seed = 12345;
    for (size_t p = 0; p < out.size(); ++p) {
      ik::Bitmap page;
      page.create(1653, 2339, 1, 200, 200);
      page.setGreyPalette();
      for (uint32_t y = 0; y < page.height(); ++y) {
        uint8_t* line = page.line(y);
        std::memset(line, 0xFF, page.stride());
        if (y <= 150 || y >= 2200 || y % 40 >= 22) continue;
        for (uint32_t x = 121; x < 1530; ++x) {
          seed = seed * 1103515245 + 12345;
          if ((x / 9 + y / 40 + p) % 7 != 0 && (seed >> 16) % 100 < 35) line[x / 8] &= uint8_t(~(0x80u >> (x % 8)));
        }
      }
      ik::encode(page, kT4, out[p]);
    }
    return out;
  }();
  return pages;
}

void BM_FaxJobInsertedAsCoded(benchmark::State& state) {
  const auto& pages = heldPages();
  testkit::TempFolder dir;
  const std::string path = dir.at("FaxDocument.tif");
  for (auto _ : state) {
    plat::file::remove(path);
    if (ik::insertEncoded(path, path, pages, kT4, 1) != ik::Status::Ok) state.SkipWithError("insert failed");
  }
}
BENCHMARK(BM_FaxJobInsertedAsCoded)->Unit(benchmark::kMillisecond);

void BM_FaxJobDecodedAndSavedInTurn(benchmark::State& state) {
  const auto& pages = heldPages();
  testkit::TempFolder dir;
  const std::string path = dir.at("FaxDocument.tif");
  for (auto _ : state) {
    plat::file::remove(path);
    for (size_t i = 0; i < pages.size(); ++i) {
      ik::Bitmap page;
      if (ik::loadMemory(pages[i], 1, 1, page) != ik::Status::Ok ||
          ik::save(path, page, kT4, ik::PageMode::Insert, static_cast<uint32_t>(i) + 1) != ik::Status::Ok)
        state.SkipWithError("save failed");
    }
  }
}
BENCHMARK(BM_FaxJobDecodedAndSavedInTurn)->Unit(benchmark::kMillisecond);

// The same job appended to a document of 40 pages, written to the work
// copy beside it: read from the document (arg 1), against probing the
// document, copying it to the work copy and reading that back (arg 0).
void BM_FaxJobAppendedToADocument(benchmark::State& state) {
  const auto& pages = heldPages();
  testkit::TempFolder dir;
  const std::string document = dir.at("FaxDocument.tif"), work = dir.at(".FaxDocument.tif.printed.tmp");
  if (ik::insertEncoded(document, document, pages, kT4) != ik::Status::Ok) state.SkipWithError("no document");
  const bool fromTheDocument = state.range(0) == 1;
  for (auto _ : state) {
    ik::Status s = ik::Status::Ok;
    if (fromTheDocument) {
      s = ik::insertEncoded(document, work, pages, kT4);
    } else {
      ik::Probe probe;
      std::vector<uint8_t> bytes;
      if (ik::probe(document, 1, probe) != ik::Status::Ok || plat::file::readWhole(document, bytes) != plat::file::Status::Ok ||
          plat::file::replaceContent(work, bytes) != plat::file::Status::Ok)
        state.SkipWithError("copy failed");
      s = ik::insertEncoded(work, work, pages, kT4, probe.pages + 1);
    }
    if (s != ik::Status::Ok) state.SkipWithError("insert failed");
  }
}
BENCHMARK(BM_FaxJobAppendedToADocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
