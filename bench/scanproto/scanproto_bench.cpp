// The scan line delivery: lines per second of PtlCtlGetScanData for an A4
// page at 300 dpi (2480 x 3508) in each coding, through the whole chain
// (ScanProto, ScanSteps, the port server in its own process, the simulated
// scanner on a pseudo-terminal), through the decoders alone (ScanProto with
// the page data in this process), and the same page decoded directly by
// Pack32C's DECOMPRESS and libjpeg-turbo.
#include <benchmark/benchmark.h>

#include "bound_scanproto.h"
#include "fake_steps.h"

#include <devsim/chain.h>
#include <devsim/scanner.h>
#include <mfp/command_block.h>

#include <testkit/suite_root.h>


#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Three families of benchmarks run one A4 page in five codings, and setupOf describes that page to
// all of them. The chain benchmark hands the setup to the simulated device and pulls lines through
// the bound calls. The other two take the coded page from the cache in pageOf, one through the
// ScanProto read path with a fake source and one straight into the decoders. All three report page
// lines both as items and as the "lines/s" counter, so the same coding can be compared across
// them.
constexpr int kA4Width = 2480;
constexpr int kA4Height = 3508;
// A page of 3508 lines takes at least 55 calls: 54 × 64 = 3456, which leaves 52 for the last.
constexpr uint32_t kLinesPerCall = 64;

testkit::TempRoot benchRoot;

// The values travel as the benchmark argument and are cast back in each function, so their order
// fixes the coding numbers 0 to 4 in the results.
enum Case { kRaw, kMmr, kJbig, kEightColour, kJpegColour };

devsim::ScanSetup setupOf(Case c) {
  devsim::ScanSetup s;
  s.width = kA4Width;
  s.height = kA4Height;
  s.chunks = {32768};
  switch (c) {
    case kRaw: s.imageType = 0, s.coding = devsim::ScanCoding::Raw; break;
    case kMmr: s.imageType = 0, s.coding = devsim::ScanCoding::MMR; break;
    case kJbig: s.imageType = 0, s.coding = devsim::ScanCoding::JBIG; break;
    case kEightColour: s.imageType = 8, s.coding = devsim::ScanCoding::MH; break;
    case kJpegColour: s.imageType = 22, s.coding = devsim::ScanCoding::JPEG; break;
  }
  return s;
}

// Bytes of one delivered line, which size the caller's buffer. For 2480 pixels that is 310 for
// type 0, 1240 for type 8 (four rows of bits) and 7440 for type 22. The last case takes in all
// other types, so a new type with another layout needs a case of its own.
size_t lineBytesOf(const devsim::ScanSetup& s) {
  switch (s.imageType) {
    case 0: return size_t(s.width + 7) / 8;
    case 8: return size_t(s.width + 7) / 8 * 4;
    default: return size_t(s.width) * 3;
  }
}

// The coded pages, once per case.
const devsim::PageData& pageOf(Case c) {
  // Map nodes do not move when others are added, so the references handed out stay valid while
  // later codings are encoded.
  static std::map<int, devsim::PageData> pages;
  auto it = pages.find(c);
  if (it == pages.end()) it = pages.emplace(c, devsim::encodePage(setupOf(c), 0)).first;
  return it->second;
}

// ---- the whole chain

// The chain's settings; the device answers at once (no ACK and BEL), so
// that the figures show this side's work and the hand-over, not the link's
// timers.
devsim::ChainOptions chainOptions(const devsim::ScanSetup& setup) {
  devsim::ChainOptions o;
  o.portName = "COM9";
  o.faults = "any direct\n";
  o.numbers = {{"Log Data Size", 0}, {"Log File Size", 0}, {"Receive Timer1", 1}};
  o.everyJobKind = false;
  o.profile.extendedItems = devsim::scannerCapabilityItems();
  // The lambda lives on in the returned options, so it holds a copy of the setup and not a
  // reference to the caller's object.
  o.beforeStart = [setup](devsim::Device& d) { devsim::installScanner(d, setup); };
  return o;
}

// ScanProto, bound once from the program folder of the first chain.
struct BoundOnce : scanproto::testing::BoundScanProto {
  std::string error;
};

// One scan job of one page; the lines delivered (0 on failure).
uint32_t scanOnePage(BoundOnce& k, PtlScanPara& para, std::vector<uint8_t>& buffer, size_t lineBytes) {
  // The calls must come in this order: parameters, page, then data until it returns something
  // other than 0. Only a final 1 counts as a whole page; any other result discards the lines
  // counted so far.
  if (k.setPara(&para) != 0) return 0;
  PtlPageInfo info{};
  if (k.page(&info) != 1) return 0;
  uint32_t lines = 0;
  int r = 0;
  while (r == 0) {
    PtlScanData d{kLinesPerCall, 0, {buffer.data(), static_cast<uint32_t>(lineBytes), kLinesPerCall}, 0};
    r = k.data(&para, &d);
    // Added before the result is tested, so the lines that come with the last call are counted
    // too.
    lines += d.StrLines;
  }
  k.cancel();
  return r == 1 ? lines : 0;
}

void BM_ThroughTheChain(benchmark::State& state) {
  const Case c = static_cast<Case>(state.range(0));
  const devsim::ScanSetup setup = setupOf(c);
  devsim::DeviceChain devices;
  if (!devices.start(benchRoot.path(), chainOptions(setup))) {
    state.SkipWithError(devices.error().c_str());
    return;
  }
  // The binding is made by the first run that gets this far; a run whose chain did not start has
  // already returned and leaves it to the next one. The error text stays with the static object,
  // so later runs see it as well.
  static BoundOnce k = [&] {
    BoundOnce b;
    b.load(devices.installed.folder, b.error);
    return b;
  }();
  if (!k.error.empty() || !k.start) {
    state.SkipWithError(k.error.empty() ? "ScanProto not bound" : k.error.c_str());
    return;
  }
  if (k.start() != 0) {
    state.SkipWithError("PtlCtlStart failed");
    return;
  }
  PtlScanPara para = scanproto::testing::ParaFor(setup);
  const size_t lineBytes = lineBytesOf(setup);
  std::vector<uint8_t> buffer(lineBytes * kLinesPerCall);
  // The device codes its page once, before the timing.
  if (scanOnePage(k, para, buffer, lineBytes) != uint32_t(kA4Height)) {
    k.end();
    state.SkipWithError("the page did not come whole");
    return;
  }
  int64_t lines = 0;
  // A page that fails here adds 0 lines while its time still counts, which lowers the rate instead
  // of ending the run.
  for (auto _ : state) lines += scanOnePage(k, para, buffer, lineBytes);
  k.end();
  state.SetItemsProcessed(lines);
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

// ---- the decoders alone

void BM_DecodersInProcess(benchmark::State& state) {
  const Case c = static_cast<Case>(state.range(0));
  const devsim::ScanSetup setup = setupOf(c);
  const PtlScanPara para = scanproto::testing::ParaFor(setup);
  const size_t lineBytes = lineBytesOf(setup);
  scanproto::testing::FakeScan fake;
  fake.setup = setup;
  scanproto::testing::InstallFake(fake);
  fake.pages[0] = pageOf(c);
  int64_t lines = 0;
  for (auto _ : state) {
    // Rewinds the fake to the start of its page, so each pass decodes the same coded data without
    // encoding or installing it again.
    fake.page = 0;
    fake.sent = 0;
    fake.chunkIndex = 0;
    const scanproto::testing::PageRead r =
        scanproto::testing::ReadPage(para, kLinesPerCall, static_cast<uint32_t>(lineBytes), kLinesPerCall);
    lines += r.lineCount;
  }
  scanproto::testing::RemoveFake();
  state.SetItemsProcessed(lines);
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

// ---- the same page decoded directly

void directCallback(PACK32CSTR* rec) { rec->Command = CODEC_END; }

uint32_t decodeFaxDirect(const std::vector<uint8_t>& data, uint8_t mode, uint32_t width, uint32_t rows,
                         std::vector<uint8_t>& out, std::vector<uint8_t>& work) {
  PACK32CSTR rec{};
  rec.CodingMethod = mode;
  rec.EolCount = 2;
  rec.lpCBuff = const_cast<uint8_t*>(data.data());
  rec.szCBuff = static_cast<uint32_t>(data.size());
  // Rows are padded to 16 bits: 2480 pixels give 2495 / 16 = 155 words, or 310 bytes. PitchIBuff
  // takes this in bits, hence the factor 8.
  const size_t pitch = (width + 15) / 16 * 2;
  rec.lpIBuff = out.data();
  rec.PitchIBuff = static_cast<uint16_t>(pitch * 8);
  rec.HeightIBuff = static_cast<uint16_t>(std::min<uint32_t>(rows, 65535));
  rec.ImageWidth = static_cast<uint16_t>(width);
  rec.ImageHeight = 0xFFFFFFFFu;
  rec.lpWork1 = work.data();
  // The work buffer is cut into three equal parts. BM_Direct makes it 3 × 2 × (8 × 2480 + 16) =
  // 119136 bytes, so the parts start at 0, 39712 and 79424.
  rec.lpWork2 = work.data() + work.size() / 3;
  rec.lpContext = work.data() + 2 * work.size() / 3;
  rec.CallBack = directCallback;
  uint32_t lines = 0;
  uint32_t status = CODEC_OUTPUT_FULL;
  rec.Command = CODEC_START;
  // The status starts as CODEC_OUTPUT_FULL so that the first call is made; after that only a full
  // output buffer with rows still due leads to another.
  while (status == CODEC_OUTPUT_FULL && lines < rows) {
    status = DECOMPRESS(&rec);
    lines += rec.LineIBuff;
  }
  return lines;
}

uint32_t decodeJpegDirect(const devsim::PageData& page) {
  int width = 0, height = 0, components = 0;
  const std::vector<uint8_t> samples = devsim::jpegSamples(page, width, height, components);
  benchmark::DoNotOptimize(samples.data());
  return static_cast<uint32_t>(height);
}

void BM_Direct(benchmark::State& state) {
  const Case c = static_cast<Case>(state.range(0));
  const devsim::ScanSetup setup = setupOf(c);
  const devsim::PageData& page = pageOf(c);
  const uint32_t m = static_cast<uint32_t>((setup.width + 7) / 8 * 8);
  std::vector<uint8_t> work(3 * 2 * (8 * size_t(m) + 16)), out;
  int64_t lines = 0;
  for (auto _ : state) {
    switch (c) {
      case kRaw: {
        // Raw lines: one copy of the page.
        out.assign(page.data.begin(), page.data.end());
        benchmark::DoNotOptimize(out.data());
        lines += kA4Height;
        break;
      }
      case kMmr:
      case kJbig:
        // Evaluated from left to right, this gives 3508 × 2495 / 16 × 2 = 1094056 bytes, slightly
        // more than the 3508 × 310 = 1087480 that the pitch needs.
        out.resize(size_t(kA4Height) * (m + 15) / 16 * 2);
        lines += decodeFaxDirect(page.data, c == kMmr ? CODEC_MMR_LSB : CODEC_JBIG_MSB, m, kA4Height, out, work);
        break;
      case kEightColour: {
        const uint32_t p = 2 * ((m + 15) / 16);
        out.resize(size_t(3) * kA4Height * p);
        // Three coded rows make one page line, so 10524 rows are decoded as one tall image and the
        // count is divided by 3 to get back to 3508.
        lines += decodeFaxDirect(page.data, CODEC_MH_LSB, 8 * p, 3 * kA4Height, out, work) / 3;
        break;
      }
      case kJpegColour: lines += decodeJpegDirect(page); break;
    }
  }
  state.SetItemsProcessed(lines);
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

void codings(benchmark::internal::Benchmark* b) {
  b->ArgNames({"coding"});
  for (int c : {kRaw, kMmr, kJbig, kEightColour, kJpegColour}) b->Arg(c);
  b->Unit(benchmark::kMillisecond);
}

// Much of this work is done in other processes, which this process's CPU time would leave out, so
// the rate is taken from wall time.
BENCHMARK(BM_ThroughTheChain)->Apply(codings)->UseRealTime();
BENCHMARK(BM_DecodersInProcess)->Apply(codings);
BENCHMARK(BM_Direct)->Apply(codings);

}  // namespace
