// A4 pages from the job stream to written TIFF files: 300 dpi colour and
// 600 dpi black and white, written in this process (Exe SW 0) and through
// the Converter process (Exe SW 1), so that the cost of the hand-off shows
// as the difference in pages per second.
#include "capdrvcm.h"

#include <benchmark/benchmark.h>
#include <jobstream/jobstream.h>
#include <plat/bytes.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/spool.h>
#include <testkit/pages.h>
#include <testkit/suite_root.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

struct Setting {
  testkit::TempRoot root;
  std::string out;
  std::string driverDir;
  // The member root is set up before this body runs, so the suite's paths are asked for only once
  // the temporary root exists.
  Setting() {
    out = plat::path::join(plat::path::suiteRoot(), "out");
    fs::create_directories(out);
    driverDir = plat::path::join(plat::spool::printerDriverDirectory(), "2");
    fs::create_directories(driverDir);
    for (const char* name : {"capdrvcm.so", "Converter"}) {
      // create_symlink throws if the link is already there, so this may run only once for a root;
      // the static in setting() sees to that.
      fs::create_symlink(plat::path::join(plat::path::programFolder(), name), plat::path::join(driverDir, name));
    }
  }
};

Setting& setting() {
  static Setting s;
  return s;
}

// The records of one page (resolution, mode, size, image blocks) of a job
// that has begun.
std::vector<uint8_t> pageRecords(const testkit::Page& p, uint16_t dpi) {
  std::vector<uint8_t> s;
  jobstream::appendWordRecord(s, 'a', dpi);
  jobstream::appendWordRecord(s, 'b', dpi);
  jobstream::appendByteRecord(s, 'j', p.bitsPerPixel == 24 ? 0x04 : 0x00);
  // Width and height are stored in 16 bits each, low byte first, so neither may exceed 65535. The
  // larger page here is 4960 x 7016.
  uint8_t size[4];
  plat::bytes::putLe16(size, static_cast<uint16_t>(p.width));
  plat::bytes::putLe16(size + 2, static_cast<uint16_t>(p.height));
  jobstream::appendRecord(s, 'g', std::span<const uint8_t>(size, 4));
  const size_t rowBytes = p.rowBytes(), padded = (rowBytes + 3) / 4 * 4;
  // A block holds as many whole rows as fit in 60,000 bytes: 8 colour rows of 7440 bytes, or 96
  // black-and-white rows of 620. A padded row must not be longer than that, or the count would be
  // 0 and the loop below would never advance.
  const size_t rowsPerBlock = 60000 / padded;
  for (int y = 0; y < p.height; y += static_cast<int>(rowsPerBlock)) {
    const int rows = std::min<int>(static_cast<int>(rowsPerBlock), p.height - y);
    std::vector<uint8_t> data(1 + padded * static_cast<size_t>(rows), 0);
    // The leading byte marks the first block with 2 and the last with 1. A page that fits in one
    // block would get 3, and blocks in the middle get 0.
    data[0] = static_cast<uint8_t>((y == 0 ? 2 : 0) | (y + rows == p.height ? 1 : 0));
    for (int r = 0; r < rows; ++r) {
      const uint8_t* from = p.row(y + r);
      uint8_t* to = data.data() + 1 + padded * static_cast<size_t>(r);
      // One-bit pages are inverted on the way into the stream and colour bytes go in unchanged.
      // Padding at the end of a row stays 0.
      for (size_t i = 0; i < rowBytes; ++i) to[i] = p.bitsPerPixel == 1 ? static_cast<uint8_t>(~from[i]) : from[i];
    }
    jobstream::appendRecord(s, 'h', data);
  }
  return s;
}

const std::vector<uint8_t>& colourA4() {
  // Built on first use and kept, so drawing the page and coding its records never fall inside the
  // timed loop.
  static const std::vector<uint8_t> s = pageRecords(testkit::colourPage(2480, 3508, 7), 300);
  return s;
}
const std::vector<uint8_t>& monoA4() {
  static const std::vector<uint8_t> s = pageRecords(testkit::textPage({4960, 7016}, 3), 600);
  return s;
}

void capturePages(benchmark::State& state, const std::vector<uint8_t>& page, int exeSw) {
  Setting& set = setting();
  const std::string ini = plat::path::join(set.driverDir, "capdrv.ini");
  // The old file is removed so that no setting of an earlier run carries over. The new values must
  // be in place before ccReadIniInfo.
  fs::remove(ini);
  plat::profile::writeString("Store", "Output Dir", set.out.c_str(), ini);
  plat::profile::writeString("Store", "Output File", "Bench", ini);
  plat::profile::writeString("Store", "Mono Compress", "6", ini);
  plat::profile::writeString("Option", "Exe SW", std::to_string(exeSw).c_str(), ini);
  CCDRVHANDLE* rec = capture::newJobRecord();
  // The base name matches capdrv.ini above, and is set before the settings are read.
  plat::text::putTerminated(rec->szModuleBase, "capdrv");
  // A non-zero result means failure and ends the chain. The Converter is started only for Exe SW
  // 1.
  if (capture::ccReadIniInfo(rec) || capture::ccInitLibrary(rec) || (exeSw == 1 && capture::ccInitSpConvert(rec))) {
    state.SkipWithError("the capture job does not start");
    capture::freeJobRecord(rec);
    return;
  }
  rec->lStatus = CC_STATUS_RUNNING;
  const uint8_t start[] = {0x1B, 0x27, 0x31};
  // The start bytes go in once, ahead of the timing; the same page records then follow again and
  // again within one job.
  capture::ccConvertPrintData(rec, 3, start);
  for (auto _ : state) {
    // Pieces of the size the backend hands over.
    for (size_t at = 0; at < page.size(); at += 65536) {
      // The pieces are cut without regard to where a record ends, so a record may be split between
      // two calls.
      const auto n = static_cast<uint32_t>(std::min<size_t>(65536, page.size() - at));
      if (capture::ccConvertPrintData(rec, n, page.data() + at) != 0) {
        state.SkipWithError("a page was not written");
        break;
      }
    }
    state.PauseTiming();
    size_t written = 0;
    for (const auto& e : fs::directory_iterator(set.out)) {
      // Exactly one non-empty .tif has to be there as soon as the last piece is accepted, in both
      // modes. The folder is emptied each time, so the next count starts from zero.
      written += e.path().extension() == ".tif" && fs::file_size(e.path()) > 0;
      fs::remove(e.path());
    }
    if (written != 1) state.SkipWithError("the page's file is missing");
    state.ResumeTiming();
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // These are bytes of the job stream, not of the TIFF files.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  // The Converter is ended only where it was started, and the record is freed last because the
  // steps before it still use it.
  if (exeSw == 1) capture::ccExitSpConvert(rec);
  capture::closePageFiles(rec);
  capture::ccExitLibrary();
  capture::freeJobRecord(rec);
}

void BM_ColourA4_300dpi_InProcess(benchmark::State& state) { capturePages(state, colourA4(), 0); }
void BM_ColourA4_300dpi_Converter(benchmark::State& state) { capturePages(state, colourA4(), 1); }
void BM_MonoA4_600dpi_InProcess(benchmark::State& state) { capturePages(state, monoA4(), 0); }
void BM_MonoA4_600dpi_Converter(benchmark::State& state) { capturePages(state, monoA4(), 1); }

// Wall-clock time is used because the CPU time of this process would leave out the work done in
// the Converter process.
BENCHMARK(BM_ColourA4_300dpi_InProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColourA4_300dpi_Converter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MonoA4_600dpi_InProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MonoA4_600dpi_Converter)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
