// Pack32C against independent codecs on the same pages in one run: A4 fine
// text and halftone pages (1728 × 2287) coded and decoded in every mode, and
// the same pages through libtiff's fax codecs (MH, MR, MMR, MH without EOL)
// and jbigkit (JBIG).  Counters: pages per second and the coded megabytes of
// one page.  The InTurns cases time both sides on one page in turns and
// give their ratio.
//
// Both sides do the same work.  Encoders take the whole page as one block
// (libtiff: one strip, written into a memory TIFF kept from run to run) and
// code into memory that is already there.  Decoders decode the same bytes:
// the stream Pack32C codes, which libtiff takes as the one strip of a TIFF
// held open and jbigkit as a bi-level image entity.  Outside the timing,
// every case checks once that what it made is the page: a decoded page
// pixel by pixel, a coded stream by decoding it again (with Pack32C's
// decoder, which the interop tests hold to both peers).
//
// The fine halftone (an 8 × 8 ordered dither, lines in which every pixel
// changes colour) stops libtiff's one-dimensional decoders early: those
// cases carry "stops-early" in their name and label and give no ratio.  The
// coarse halftone (the same picture in dots of 2 × 2 pixels) is read
// correctly by both sides and gives the one-dimensional halftone ratios.
#include <benchmark/benchmark.h>
#include <jbigkit.h>
#include <libtiff_fax.h>
#include <pack32c/pack32c.h>
#include <testkit/pages.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

enum class Content { kText, kHalftone, kCoarseHalftone };
const char* contentName(Content c) {
  return c == Content::kText ? "text" : c == Content::kHalftone ? "halftone" : "halftone2x2";
}

const testkit::Page& page(Content c) {
  static const testkit::Page text = testkit::textPage(testkit::kA4Fine, 2024);
  static const testkit::Page tone = testkit::halftonePage(testkit::kA4Fine, 2024);
  static const testkit::Page coarse = testkit::coarseHalftonePage(testkit::kA4Fine, 2024);
  return c == Content::kText ? text : c == Content::kHalftone ? tone : coarse;
}

struct Mode {
  const char* name;
  uint8_t method;
  reference::FaxCoding coding;
};
const Mode kModes[] = {{"MH", CODEC_MH_MSB, reference::FaxCoding::kMH},
                       {"MR", CODEC_MR_MSB, reference::FaxCoding::kMR},
                       {"MMR", CODEC_MMR_MSB, reference::FaxCoding::kMMR},
                       {"MHnoEOL", CODEC_MH_NOEOL_MSB, reference::FaxCoding::kMHNoEol},
                       {"JBIG", CODEC_JBIG_MSB, reference::FaxCoding::kMH},
                       {"PackBits", CODEC_PACKBITS, reference::FaxCoding::kMH}};

bool isJbig(uint8_t method) { return (method & 0x7F) <= CODEC_JBIG_MSB; }
bool isPackBits(uint8_t method) { return (method & 0x7F) == CODEC_PACKBITS; }
bool oneDimensional(const Mode& m) {
  return !isJbig(m.method) && !isPackBits(m.method) &&
         (m.coding == reference::FaxCoding::kMH || m.coding == reference::FaxCoding::kMHNoEol);
}

// One record set up the way the image file library uses it: the whole page
// as one block, one large output buffer, the decoder's input in one piece.
struct Codec {
  Bytes coded = Bytes(4u << 20);
  std::vector<uint16_t> list1, list2;
  Bytes contexts = Bytes(2048);
  PACK32CSTR rec{};

  Codec(uint8_t method, int width) : list1(size_t(width) + 5), list2(size_t(width) + 5) {
    rec.CodingMethod = method;
    rec.EolCount = 6;
    rec.KFactor = 4;
    rec.ImageWidth = uint16_t(width);
    rec.PitchIBuff = uint16_t((width + 7) / 8 * 8);
    rec.lpWork1 = reinterpret_cast<uint8_t*>(list1.data());
    rec.lpWork2 = reinterpret_cast<uint8_t*>(list2.data());
    rec.lpContext = contexts.data();
    rec.TemplateLines = 3;
    rec.TypicalPred = 1;
    rec.StripeLines = 128;
  }

  size_t encode(const testkit::Page& p) {
    rec.Command = CODEC_START;
    rec.EolCount = 6;
    rec.lpCBuff = coded.data();
    rec.szCBuff = uint32_t(coded.size());
    rec.lpIBuff = const_cast<uint8_t*>(p.bits.data());
    rec.HeightIBuff = uint16_t(p.height);
    rec.ImageHeight = uint32_t(p.height);
    return COMPRESS(&rec) == CODEC_DONE ? rec.lenCBuff : 0;
  }

  uint32_t decode(const Bytes& stream, testkit::Page& out) {
    rec.Command = CODEC_START;
    rec.EolCount = 2;
    rec.lpCBuff = const_cast<uint8_t*>(stream.data());
    rec.szCBuff = uint32_t(stream.size());
    rec.lpIBuff = out.bits.data();
    rec.HeightIBuff = uint16_t(out.height);
    rec.ImageHeight = uint32_t(out.height);
    DECOMPRESS(&rec);
    return rec.LineCount;
  }
};

// True when Pack32C's decoder gives back the page from the stream.
bool decodesTo(const Mode& m, const Bytes& stream, const testkit::Page& p) {
  Codec c(m.method, p.width);
  testkit::Page out = testkit::blankPage(p.width, p.height);
  return c.decode(stream, out) == uint32_t(p.height) && out.samePixels(p);
}

const Bytes& ourStream(const Mode& m, Content content) {
  static std::map<std::pair<int, Content>, Bytes> streams;
  auto& s = streams[{m.method, content}];
  if (s.empty()) {
    Codec c(m.method, page(content).width);
    s.assign(c.coded.begin(), c.coded.begin() + long(c.encode(page(content))));
  }
  return s;
}

reference::FaxStream faxStream(const Mode& m) { return {m.coding}; }

// Whether libtiff's decoder reads the mode's stream of the page correctly.
bool libtiffReads(const Mode& m, Content content) {
  const testkit::Page& p = page(content);
  reference::LibtiffFaxDecoder decoder({ourStream(m, content)}, p.width, p.height, faxStream(m), p.height);
  testkit::Page out = testkit::blankPage(p.width, p.height);
  return decoder.decode(out) && out.samePixels(p);
}

void report(benchmark::State& state, size_t codedBytes) {
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["coded_MB"] = double(codedBytes) / 1e6;
}

void encodeOurs(benchmark::State& state, const Mode& m, Content content) {
  const testkit::Page& p = page(content);
  Codec c(m.method, p.width);
  size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(n = c.encode(p));
  if (!decodesTo(m, Bytes(c.coded.begin(), c.coded.begin() + long(n)), p)) state.SkipWithError("coded page differs");
  report(state, n);
}

// The printer driver's way: the page coded least significant bit first
// into a buffer of 2048 bytes that the call-back empties into the job
// (here a vector kept from run to run), as often as it fills.  The job is
// the mode's stream with the bits of every byte turned round.
struct SmallBuffers {
  Bytes buffer = Bytes(2048);
  Bytes job;
};

void takeSmallBuffer(PACK32CSTR* rec) {
  SmallBuffers* sink = nullptr;
  std::memcpy(&sink, rec->UserData, sizeof sink);
  sink->job.insert(sink->job.end(), rec->lpCBuff, rec->lpCBuff + rec->lenCBuff);
  rec->lenCBuff = 0;
}

void encodeOursInSmallBuffers(benchmark::State& state, const Mode& m, Content content) {
  const testkit::Page& p = page(content);
  Codec c(uint8_t(m.method - 1), p.width);
  SmallBuffers sink;
  SmallBuffers* self = &sink;
  std::memcpy(c.rec.UserData, &self, sizeof self);
  const auto encode = [&] {
    sink.job.clear();
    c.rec.Command = CODEC_START;
    c.rec.EolCount = 6;
    c.rec.lpCBuff = sink.buffer.data();
    c.rec.szCBuff = uint32_t(sink.buffer.size());
    c.rec.lpIBuff = const_cast<uint8_t*>(p.bits.data());
    c.rec.HeightIBuff = uint16_t(p.height);
    c.rec.ImageHeight = uint32_t(p.height);
    c.rec.CallBack = &takeSmallBuffer;
    if (COMPRESS(&c.rec) != CODEC_DONE) return false;
    sink.job.insert(sink.job.end(), sink.buffer.begin(), sink.buffer.begin() + c.rec.lenCBuff);
    return true;
  };
  for (auto _ : state) benchmark::DoNotOptimize(encode());
  Bytes msbFirst = sink.job;
  for (uint8_t& b : msbFirst) b = uint8_t(((b * 0x0802u & 0x22110u) | (b * 0x8020u & 0x88440u)) * 0x10101u >> 16);
  if (msbFirst != ourStream(m, content)) state.SkipWithError("coded page differs");
  report(state, sink.job.size());
}

void decodeOurs(benchmark::State& state, const Mode& m, Content content) {
  const testkit::Page& p = page(content);
  const Bytes& stream = ourStream(m, content);
  Codec c(m.method, p.width);
  testkit::Page out = testkit::blankPage(p.width, p.height);
  for (auto _ : state) benchmark::DoNotOptimize(c.decode(stream, out));
  if (!out.samePixels(p)) state.SkipWithError("decoded page differs");
  report(state, stream.size());
}

void encodeReference(benchmark::State& state, const Mode& m, Content content) {
  const testkit::Page& p = page(content);
  Bytes coded;
  size_t n = 0;
  if (isJbig(m.method)) {
    for (auto _ : state) benchmark::DoNotOptimize(n = (coded = reference::jbigkitEncode(p, {})).size());
  } else {
    reference::LibtiffFaxEncoder encoder(faxStream(m), p.height);
    for (auto _ : state) benchmark::DoNotOptimize(n = encoder.encode(p));
    const auto strips = encoder.strips();
    if (strips.size() == 1) coded = strips[0];
  }
  if (!decodesTo(m, coded, p)) state.SkipWithError("coded page differs");
  report(state, n);
}

void decodeReference(benchmark::State& state, const Mode& m, Content content, bool stopsEarly) {
  const testkit::Page& p = page(content);
  const Bytes& stream = ourStream(m, content);
  testkit::Page out = testkit::blankPage(p.width, p.height);
  if (isJbig(m.method)) {
    for (auto _ : state) benchmark::DoNotOptimize(reference::jbigkitDecode(stream, out));
  } else {
    reference::LibtiffFaxDecoder decoder({stream}, p.width, p.height, faxStream(m), p.height);
    for (auto _ : state) benchmark::DoNotOptimize(decoder.decode(out));
  }
  if (stopsEarly) state.SetLabel("stops-early: libtiff gives up on lines where every pixel changes colour");
  else if (!out.samePixels(p)) state.SkipWithError("decoded page differs");
  report(state, stream.size());
}

// Pack32C and the peer on the same page in turns, one page each an
// iteration (which goes first alternates), so that both see the machine as
// it is at that moment: a machine whose speed changes from minute to minute
// moves both times of a turn alike.  Counter "ratio": the median over the
// iterations of peer time ÷ Pack32C time (CPU time of the thread);
// "ours_ms" and "peer_ms" the medians of each side's times.
double threadCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// On a loaded machine one run of ten turns may give a ratio a quarter off
// the next run's; some forty turns of the larger pages hold it steady.  The
// benchmarks' smoke test runs each case once.
double turnsSeconds() { return std::getenv("NORVALENT_BENCH_SMOKE") ? 1e-6 : 2.0; }

template <class Ours, class Peer>
void inTurns(benchmark::State& state, Ours ours, Peer peer) {
  std::vector<double> ratios, oursTimes, peerTimes;
  bool oursFirst = true;
  const auto timed = [](auto& work) {
    const double start = threadCpuSeconds();
    work();
    return threadCpuSeconds() - start;
  };
  for (auto _ : state) {
    double oursTime, peerTime;
    if (oursFirst) {
      oursTime = timed(ours);
      peerTime = timed(peer);
    } else {
      peerTime = timed(peer);
      oursTime = timed(ours);
    }
    ratios.push_back(peerTime / oursTime);
    oursTimes.push_back(oursTime);
    peerTimes.push_back(peerTime);
    oursFirst = !oursFirst;
  }
  const auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  };
  state.counters["ratio"] = median(ratios);
  state.counters["ours_ms"] = median(oursTimes) * 1e3;
  state.counters["peer_ms"] = median(peerTimes) * 1e3;
}

void encodeInTurns(benchmark::State& state, const Mode& m, Content content) {
  const testkit::Page& p = page(content);
  Codec c(m.method, p.width);
  size_t n = 0;
  Bytes peerCoded;
  if (isJbig(m.method)) {
    inTurns(
        state, [&] { benchmark::DoNotOptimize(n = c.encode(p)); },
        [&] { benchmark::DoNotOptimize((peerCoded = reference::jbigkitEncode(p, {})).size()); });
  } else {
    reference::LibtiffFaxEncoder encoder(faxStream(m), p.height);
    inTurns(
        state, [&] { benchmark::DoNotOptimize(n = c.encode(p)); },
        [&] { benchmark::DoNotOptimize(encoder.encode(p)); });
    const auto strips = encoder.strips();
    if (strips.size() == 1) peerCoded = strips[0];
  }
  if (!decodesTo(m, Bytes(c.coded.begin(), c.coded.begin() + long(n)), p) || !decodesTo(m, peerCoded, p))
    state.SkipWithError("coded page differs");
}

void decodeInTurns(benchmark::State& state, const Mode& m, Content content) {
  const testkit::Page& p = page(content);
  const Bytes& stream = ourStream(m, content);
  Codec c(m.method, p.width);
  testkit::Page ours = testkit::blankPage(p.width, p.height);
  testkit::Page peers = testkit::blankPage(p.width, p.height);
  if (isJbig(m.method)) {
    inTurns(
        state, [&] { benchmark::DoNotOptimize(c.decode(stream, ours)); },
        [&] { benchmark::DoNotOptimize(reference::jbigkitDecode(stream, peers)); });
  } else {
    reference::LibtiffFaxDecoder decoder({stream}, p.width, p.height, faxStream(m), p.height);
    inTurns(
        state, [&] { benchmark::DoNotOptimize(c.decode(stream, ours)); },
        [&] { benchmark::DoNotOptimize(decoder.decode(peers)); });
  }
  if (!ours.samePixels(p) || !peers.samePixels(p)) state.SkipWithError("decoded page differs");
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const Mode& m : kModes) {
    for (Content content : {Content::kText, Content::kHalftone, Content::kCoarseHalftone}) {
      // The coarse halftone is for the one-dimensional modes' ratios.
      if (content == Content::kCoarseHalftone && !oneDimensional(m)) continue;
      const std::string suffix = std::string(m.name) + "/" + contentName(content);
      benchmark::RegisterBenchmark(("Pack32C/encode/" + suffix).c_str(), encodeOurs, m, content)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Pack32C/decode/" + suffix).c_str(), decodeOurs, m, content)
          ->Unit(benchmark::kMillisecond);
      if (!isJbig(m.method) && !isPackBits(m.method))
        benchmark::RegisterBenchmark(("Pack32C/encode-LSB-2K-buffers/" + suffix).c_str(), encodeOursInSmallBuffers, m,
                                     content)
            ->Unit(benchmark::kMillisecond);
      if (isPackBits(m.method)) continue;
      const std::string ref = isJbig(m.method) ? "jbigkit" : "libtiff";
      const bool stopsEarly = !isJbig(m.method) && !libtiffReads(m, content);
      benchmark::RegisterBenchmark((ref + "/encode/" + suffix).c_str(), encodeReference, m, content)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((ref + "/decode/" + suffix + (stopsEarly ? "/stops-early" : "")).c_str(),
                                   decodeReference, m, content, stopsEarly)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("InTurns/encode/" + suffix).c_str(), encodeInTurns, m, content)
          ->MinTime(turnsSeconds())
          ->Unit(benchmark::kMillisecond);
      if (!stopsEarly)
        benchmark::RegisterBenchmark(("InTurns/decode/" + suffix).c_str(), decodeInTurns, m, content)
            ->MinTime(turnsSeconds())
            ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
