/*
 * Times the conversion of one generated fax to PDF, a plain libtiff decode of the same file as its
 * yardstick, and the receipt of a print job over a local socket pair. The two fax benchmarks share
 * one sample, made on first use, and skip themselves when its generator failed. The receive
 * benchmark plays the sending host on a second thread, and its delivery callback deletes what
 * arrived.
 */
#include "lpd_receiver.h"
#include "tiff_to_pdf.h"

#include <plat/file.h>
#include <plat/path.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include "libtiff_files.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::string programDir() {
  const char* dir = std::getenv("NORVALENT_PROGRAM_DIR");
  return dir != nullptr ? dir : ".";
}

// Members initialise in declaration order: the folder first, then the paths inside it, then the
// tool run that writes to tif.
struct Sample {
  testkit::TempRoot root;
  std::string tif = root.at("sample.tif"), pdf = root.at("sample.pdf");
  bool ok = testkit::runTool({plat::path::join(programDir(), "SampleFax"), tif}).ok();
};

Sample& sample() {
  static Sample s;
  return s;
}

void BM_PdfForgeSampleFax(benchmark::State& state) {
  Sample& s = sample();
  if (!s.ok) state.SkipWithError("no sample fax");
  for (auto _ : state) {
    int32_t pages = 0;
    if (pdfforge::ConvertTiffToPdf(s.tif, s.pdf, &pages) != pdfforge::kOk) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(pages);
  }
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_PdfForgeSampleFax)->Unit(benchmark::kMillisecond);

void BM_LibtiffDecodeSampleFax(benchmark::State& state) {
  Sample& s = sample();
  if (!s.ok) state.SkipWithError("no sample fax");
  for (auto _ : state) {
    std::vector<reference::LibtiffPage> pages;
    if (!reference::readPagesWithLibtiff(s.tif, pages)) state.SkipWithError("libtiff failed");
    benchmark::DoNotOptimize(pages.data());
  }
  // The same factor of three as in the PDF benchmark, so the two item rates compare directly.
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_LibtiffDecodeSampleFax)->Unit(benchmark::kMillisecond);

// Deletes each delivered file, whose path is read as a C string inside the job block, so that
// iterations do not fill the folder.
int32_t dropDelivered(const uint8_t* job, int32_t, const uint8_t*) {
  plat::file::remove(reinterpret_cast<const char*>(job + porter::kArrivingPathAt));
  return 0;
}

// One receive job of a data file of the given size through a socket pair.
void BM_LpdReceiveJob(benchmark::State& state) {
  testkit::TempRoot root;
  const std::string folder = root.at("scan");
  plat::path::ensureFolder(folder);
  const size_t size = static_cast<size_t>(state.range(0));
  std::string job = std::string("\x02scans\n\x03") + std::to_string(size) + " dfA001desk\n";
  // The explicit length 4 keeps the NUL that a plain C string would lose. Header and filler add up
  // to exactly the announced size, and the last zero byte ends the data file.
  job += std::string("II*\0", 4) + std::string(size - 4, '\x5A') + std::string(1, '\0');
  for (auto _ : state) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) state.SkipWithError("no socket pair");
    // Sending needs its own thread: a job of a megabyte or more can outgrow the socket buffer and
    // would block until someone reads.
    std::thread peer([&] {
      size_t at = 0;
      while (at < job.size()) {
        const ssize_t n = ::send(pair[0], job.data() + at, job.size() - at, MSG_NOSIGNAL);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
      ::shutdown(pair[0], SHUT_WR);
      char acks[16];
      while (::recv(pair[0], acks, sizeof acks, 0) > 0) {
      }
    });
    {
      plat::net::Socket receiving(pair[1]);  // closed before the peer is awaited
      lpdhost::ServeConnection(receiving, folder, dropDelivered);
    }
    // The peer drains acknowledgements until its recv sees the other end closed, so joining inside
    // the scope above could wait forever.
    peer.join();
    ::close(pair[0]);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_LpdReceiveJob)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
