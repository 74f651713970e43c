// Pack32C against independent codecs on the same pages in one run: A4 fine
// text and halftone pages (1728 × 2287) coded and decoded in every mode, and
// the same pages through libtiff's fax codecs (MH, MR, MMR, MH without EOL)
// and jbigkit (JBIG).  Counters: pages per second and the coded megabytes of
// one page.
#include <benchmark/benchmark.h>
#include <jbigkit.h>
#include <libtiff_fax.h>
#include <pack32c/pack32c.h>
#include <testkit/pages.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const testkit::Page& page(bool halftone) {
  static const testkit::Page text = testkit::textPage(testkit::kA4Fine, 2024);
  static const testkit::Page tone = testkit::halftonePage(testkit::kA4Fine, 2024);
  return halftone ? tone : text;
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

const Bytes& ourStream(const Mode& m, bool halftone) {
  static std::map<std::pair<int, bool>, Bytes> streams;
  auto& s = streams[{m.method, halftone}];
  if (s.empty()) {
    Codec c(m.method, page(halftone).width);
    s.assign(c.coded.begin(), c.coded.begin() + long(c.encode(page(halftone))));
  }
  return s;
}

void report(benchmark::State& state, size_t codedBytes) {
  state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["coded_MB"] = double(codedBytes) / 1e6;
}

void encodeOurs(benchmark::State& state, const Mode& m, bool halftone) {
  Codec c(m.method, page(halftone).width);
  size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(n = c.encode(page(halftone)));
  report(state, n);
}

void decodeOurs(benchmark::State& state, const Mode& m, bool halftone) {
  const Bytes& stream = ourStream(m, halftone);
  Codec c(m.method, page(halftone).width);
  testkit::Page out = testkit::blankPage(page(halftone).width, page(halftone).height);
  for (auto _ : state) benchmark::DoNotOptimize(c.decode(stream, out));
  if (!out.samePixels(page(halftone))) state.SkipWithError("decoded page differs");
  report(state, stream.size());
}

// The same work by the independent codec of the mode.  libtiff takes the
// page in strips of 256 lines: it refuses to read a strip much larger than
// its pixels, which one-dimensional halftone pages are.
constexpr int kRowsPerStrip = 256;

size_t total(const std::vector<reference::Strip>& strips) {
  size_t n = 0;
  for (const auto& s : strips) n += s.size();
  return n;
}

void encodeReference(benchmark::State& state, const Mode& m, bool halftone) {
  size_t n = 0;
  for (auto _ : state) {
    n = isJbig(m.method) ? reference::jbigkitEncode(page(halftone), {}).size()
                         : total(reference::libtiffEncodeStrips(page(halftone), {m.coding}, kRowsPerStrip));
  }
  report(state, n);
}

void decodeReference(benchmark::State& state, const Mode& m, bool halftone) {
  const testkit::Page& p = page(halftone);
  const Bytes bie = isJbig(m.method) ? reference::jbigkitEncode(p, {}) : Bytes{};
  const auto strips = isJbig(m.method) ? std::vector<reference::Strip>{}
                                       : reference::libtiffEncodeStrips(p, {m.coding}, kRowsPerStrip);
  testkit::Page out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(isJbig(m.method)
                                 ? reference::jbigkitDecode(bie, out)
                                 : reference::libtiffDecodeStrips(strips, p.width, p.height, {m.coding}, kRowsPerStrip, out));
  }
  // libtiff's decoder gives up on lines in which every pixel changes colour.
  if (!out.samePixels(p)) state.SetLabel("pixels differ");
  report(state, isJbig(m.method) ? bie.size() : total(strips));
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const Mode& m : kModes) {
    for (bool halftone : {false, true}) {
      const std::string suffix = std::string(m.name) + (halftone ? "/halftone" : "/text");
      benchmark::RegisterBenchmark(("Pack32C/encode/" + suffix).c_str(), encodeOurs, m, halftone)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Pack32C/decode/" + suffix).c_str(), decodeOurs, m, halftone)->Unit(benchmark::kMillisecond);
      if ((m.method & 0x7F) == CODEC_PACKBITS) continue;
      const std::string ref = isJbig(m.method) ? "jbigkit" : "libtiff";
      benchmark::RegisterBenchmark((ref + "/encode/" + suffix).c_str(), encodeReference, m, halftone)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((ref + "/decode/" + suffix).c_str(), decodeReference, m, halftone)->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
