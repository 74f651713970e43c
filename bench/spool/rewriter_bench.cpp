// A job of 50 A4 pages with 48 KiB of coded image each (about the size of
// MMR text pages), read by the stream reader in the renderer's 4096-byte
// pieces, and rewritten with two collated copies to a file port.
#include <benchmark/benchmark.h>
#include <jobstream/jobstream.h>
#include <plat/spool.h>
#include <plat/spool_backend.h>
#include <rewriter.h>
#include <testkit/pages.h>
#include <testkit/suite_root.h>

namespace {

// Builds the job in memory: start bytes, job settings, 50 pages and end bytes. copies is stored in
// one byte, so 256 would become 0, while collate has a 16-bit word.
std::vector<uint8_t> benchJob(int copies, int collate) {
  namespace js = jobstream;
  std::vector<uint8_t> s(js::kJobStart, js::kJobStart + 3);
  js::appendByteRecord(s, 'c', 1);
  js::appendByteRecord(s, 'j', 0x10);
  js::appendWordRecord(s, 'a', 600);
  js::appendWordRecord(s, 'b', 600);
  js::appendByteRecord(s, 'k', 20);
  js::appendByteRecord(s, 'l', 0x80);
  js::appendByteRecord(s, 'o', static_cast<uint8_t>(copies));
  js::appendWordRecord(s, 's', static_cast<uint16_t>(collate));
  js::appendByteRecord(s, 'd', 3);
  js::appendByteRecord(s, 'm', 1);
  js::appendByteRecord(s, 'M', 0);
  // The fixed seed gives the same image bytes in every run, so results can be compared.
  testkit::Random random(7);
  // One flag byte and 2048 image bytes; 24 such blocks make the 49152 bytes, or 48 KiB, of a page.
  std::vector<uint8_t> block(2049);
  for (int page = 0; page < 50; ++page) {
    if (page == 0) js::appendRecord(s, 'C', {});
    js::appendRecord(s, 'p', {});
    js::appendRecord(s, 'g', {0xC0, 0x06, 0xEF, 0x08});
    for (int b = 0; b < 24; ++b) {
      // The flag marks the first and last block of a page and is 0 between them. The 23 goes with
      // the loop's 24, so change both together.
      block[0] = b == 0 ? js::kBlockFirst : (b == 23 ? js::kBlockLast : 0);
      for (size_t i = 1; i < block.size(); ++i) block[i] = static_cast<uint8_t>(random.next());
      js::appendRecord(s, 'h', block);
    }
    js::appendRecord(s, 'q', {});
  }
  js::appendRecord(s, 'D', {});
  s.insert(s.end(), js::kJobEnd, js::kJobEnd + 3);
  return s;
}

void BM_ReaderInRendererPieces(benchmark::State& state) {
  const auto job = benchJob(1, 0);
  for (auto _ : state) {
    jobstream::Reader reader;
    size_t items = 0;
    for (size_t at = 0; at < job.size(); at += 4096) {
      // The last piece may be shorter than 4096 bytes. An image record is longer than 2048 bytes
      // and does not line up with the pieces, so records get split and the reader has to carry a
      // part over to the next feed; the inner loop takes out what is complete before that.
      reader.feed(std::span<const uint8_t>(job.data() + at, std::min<size_t>(4096, job.size() - at)));
      while (reader.next()) ++items;
    }
    benchmark::DoNotOptimize(items);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * job.size()));
}
BENCHMARK(BM_ReaderInRendererPieces);

void BM_RewriteTwoCollatedCopies(benchmark::State& state) {
  testkit::TempRoot root;
  const std::string port = root.at("port.prn");
  plat::spool::addPort(plat::spool::kLocalMonitor, port);
  const auto job = benchJob(2, 1);
  const std::string file = root.at("job");
  testkit::writeFile(file, std::string(job.begin(), job.end()));
  for (auto _ : state) {
    plat::spool::Handle h = nullptr;
    plat::spool::backend::openPortOutput("Bench", port, 1, "bench", h);
    plat::file::File in;
    in.openRead(file);
    rewriter::Job parsed;
    // printJob runs only after a successful readJob and gets the same open file together with the
    // parsed job. The handle is closed below in either case.
    if (rewriter::readJob(in, parsed) != 0 || rewriter::printJob(h, in, parsed) != 0)
      state.SkipWithError("rewrite failed");
    plat::spool::closePrinter(h);
  }
  // Counts the bytes of the job as read, not the two copies that are printed.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * job.size()));
}
BENCHMARK(BM_RewriteTwoCollatedCopies)->Unit(benchmark::kMillisecond);

}  // namespace
