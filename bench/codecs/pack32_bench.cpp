// Pack32: coding and decoding whole fax pages in every mode, and the raw
// rotation and zoom.
#include <pack32/pack32.h>
#include <testkit/pages.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using testkit::Page;

// Carries one coded page from encode to the two benchmark bodies. bytes joins the contents of each
// code buffer in order, and status is what the last CMPDLL call returned, so the bytes make a
// complete page only when it is CODEC_DONE.
struct Coded {
  std::vector<uint8_t> bytes;
  uint32_t status;
};

// A4 fine pages with an even line count (the two-line code takes pairs).
Page page(int kind) {
  constexpr testkit::PageSize kA4{1728, 2288};
  switch (kind) {
    case 0: return testkit::textPage(kA4, 1, 2);
    case 1: return testkit::halftonePage(kA4, 2, 2);
    default: return testkit::noisePage(kA4, 3, 0.05, 2);
  }
}
const char* kKinds[] = {"text", "halftone", "sparse-noise"};

// The record keeps bare pointers into w1 and w2, so the caller owns both lists and must keep them
// alive and unresized while it uses the record. Both encode and decode therefore declare them
// beside the record.
PACK32STR record(const Page& p, uint8_t method, std::vector<uint16_t>& w1, std::vector<uint16_t>& w2) {
  PACK32STR r{};
  r.CodingMethod = method;
  r.EolCount = 6;
  r.KFactor = 4;
  // The pitch is counted in pixels, not bytes: a stride of 216 bytes becomes 1728.
  r.PitchIBuff = static_cast<uint16_t>(p.stride * 8);
  r.ImageWidth = static_cast<uint16_t>(p.width);
  w1.assign(p.width + 5, 0);
  w2.assign(p.width + 5, 0);
  r.lpWork1 = w1.data();
  r.lpWork2 = w2.data();
  return r;
}

// The whole page in 64 KB code buffers and blocks of 64 lines, as callers do.
Coded encode(const Page& p, uint8_t method) {
  std::vector<uint16_t> w1, w2;
  PACK32STR r = record(p, method, w1, w2);
  Coded out{{}, 0};
  // Reserving 2 MB up front keeps the vector from growing and copying itself while a page is being
  // timed.
  out.bytes.reserve(size_t{1} << 21);
  std::vector<uint8_t> buffer(65536);
  r.lpCBuff = buffer.data();
  r.szCBuff = static_cast<uint32_t>(buffer.size());
  r.PageLines = static_cast<uint16_t>(p.height);
  int line = 0;
  // Hands over the next block and moves line past it. With 2288 lines that makes 35 blocks of 64
  // and a last one of 48.
  auto block = [&] {
    r.lpIBuff = const_cast<uint8_t*>(p.row(line));
    r.HeightIBuff = static_cast<uint16_t>(std::min(64, p.height - line));
    line += r.HeightIBuff;
  };
  block();
  for (;;) {
    out.status = CMPDLL(&r);
    // Code is taken out only when the buffer is full or the page is done. A request for more lines
    // leaves the buffer alone, as the coder may still be filling it.
    if (out.status == CODEC_OUTPUT_FULL || out.status == CODEC_DONE)
      out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.begin() + r.lenCBuff);
    if (out.status == CODEC_MORE_INPUT) block();
    if (out.status != CODEC_OUTPUT_FULL && out.status != CODEC_MORE_INPUT) return out;
  }
}

// Decodes in 2048-byte pieces into blocks of 16 lines.
uint32_t decode(const std::vector<uint8_t>& code, const Page& p, uint8_t method, std::vector<uint8_t>& lines) {
  std::vector<uint16_t> w1, w2;
  PACK32STR r = record(p, method, w1, w2);
  // Replaces the 6 that record sets for coding.
  r.EolCount = 2;
  size_t used = 0;
  // used counts the bytes handed over, not those already decoded, so reaching code.size() means
  // that the last piece is with the decoder.
  auto piece = [&] {
    r.lpCBuff = const_cast<uint8_t*>(code.data() + used);
    r.szCBuff = static_cast<uint32_t>(std::min<size_t>(2048, code.size() - used));
    used += r.szCBuff;
  };
  piece();
  r.lpIBuff = lines.data();
  r.HeightIBuff = 16;
  for (;;) {
    uint32_t status = DECDLL(&r);
    if (status == CODEC_MORE_INPUT) {
      // Once every piece has been handed over, a further request for input is answered with the
      // end command instead of an empty piece.
      if (used >= code.size()) r.Command = CODEC_END;
      else piece();
    } else if (status != CODEC_OUTPUT_FULL) {
      // A full block needs no action: the loop calls again and the next 16 lines overwrite the
      // same memory. Any other status is final, whether done or an error.
      return status;
    }
  }
}

void Encode(benchmark::State& state, uint8_t method) {
  // The argument, 0 to 2, picks the page here and its label in kKinds below. The page is made
  // before the loop, so its making is not timed.
  Page p = page(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    Coded c = encode(p, method);
    if (c.status != CODEC_DONE) state.SkipWithError("encoding failed");
    bytes = c.bytes.size();
    benchmark::DoNotOptimize(c.bytes.data());
  }
  state.SetLabel(kKinds[state.range(0)]);
  state.counters["coded_bytes"] = static_cast<double>(bytes);
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Decode(benchmark::State& state, uint8_t method) {
  Page p = page(static_cast<int>(state.range(0)));
  Coded c = encode(p, method);
  // Room for a single block of 16 lines, the height decode sets. A page of 2288 lines fills it 143
  // times.
  std::vector<uint8_t> lines(p.stride * 16);
  for (auto _ : state) {
    if (decode(c.bytes, p, method, lines) != CODEC_DONE) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetLabel(kKinds[state.range(0)]);
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// BENCHMARK needs a plain function taking only the state, so each mode gets two small wrappers
// that bind its method. DenseRange(0, 2) runs each of them on the three kinds of page.
#define PACK32_MODE(name, method)                                                   \
  void Pack32_Encode_##name(benchmark::State& s) { Encode(s, method); }             \
  void Pack32_Decode_##name(benchmark::State& s) { Decode(s, method); }             \
  BENCHMARK(Pack32_Encode_##name)->DenseRange(0, 2)->Unit(benchmark::kMillisecond); \
  BENCHMARK(Pack32_Decode_##name)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

PACK32_MODE(TwoLine, PACK32_TWO_LINE)
PACK32_MODE(TwoLineMerged, PACK32_TWO_LINE_MERGED)
PACK32_MODE(MH, PACK32_MH_LSB)
PACK32_MODE(MR, PACK32_MR_LSB)
PACK32_MODE(MMR, PACK32_MMR_MSB)
PACK32_MODE(MHNoEol, PACK32_MH_NOEOL_MSB)

// A whole A4 page turned by 90 degrees, band by band.
void Pack32_Rotate90(benchmark::State& state) {
  Page src = testkit::textPage({1728, 2288}, 4);
  // The turned page is 2288 pixels wide and 1728 lines high, hence 286 bytes a line.
  std::vector<uint8_t> dst(2288 / 8 * 1728);
  for (auto _ : state) {
    for (int b = 0; b < src.height / 8; ++b) {
      RECT2RTSTR r{};
      r.Rotate.Angle = 90;
      r.Rotate.lpSrcBuff = src.row(8 * b);
      r.Rotate.PitchSrcBuff = 1728;
      // Eight source lines become one byte column. Band 0 goes to column 285 and the last band to
      // column 0, so the top of the page ends up at the right edge.
      r.Rotate.lpDstBuff = dst.data() + (src.height / 8 - 1 - b);
      r.Rotate.PitchDstBuff = 2288;
      r.Rotate.RotateWidth = 1728;
      RECT2RTDLL(&r);
    }
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(Pack32_Rotate90)->Unit(benchmark::kMillisecond);

// An A4 fine page scaled to standard resolution, keeping thin lines, and
// up to twice its size.
void Zoom(benchmark::State& state, int w, int h, uint8_t option) {
  Page src = testkit::textPage(testkit::kA4Fine, 5, 2);
  // Lines are rounded up to whole 16-bit words, and the pitch set below must round the same way: a
  // width of 3456 gives 432 bytes here and a pitch of 3456 pixels there.
  std::vector<uint8_t> dst(size_t{(w + 15u) / 16u * 2u} * h);
  // One line in 16-bit words, as wide as the wider of the two pages, so it serves for both
  // reducing and enlarging.
  std::vector<uint16_t> copy((std::max(w, src.width) + 15) / 16);
  for (auto _ : state) {
    RECT2ZMSTR r{};
    r.ZoomOption = option;
    r.lpSrcBuff = src.bits.data();
    r.PitchSrcBuff = static_cast<uint16_t>(src.stride * 8);
    r.HeightSrcBuff = static_cast<uint16_t>(src.height);
    r.SrcWidth = static_cast<uint16_t>(src.width);
    r.SrcHeight = static_cast<uint16_t>(src.height);
    r.lpDstBuff = dst.data();
    r.PitchDstBuff = static_cast<uint16_t>((w + 15) / 16 * 16);
    r.HeightDstBuff = static_cast<uint16_t>(h);
    r.DstWidth = static_cast<uint16_t>(w);
    r.DstHeight = static_cast<uint16_t>(h);
    r.lpLineCopy = copy.data();
    if (RECT2ZMDLL(&r) != CODEC_DONE) state.SkipWithError("zoom failed");
    benchmark::DoNotOptimize(dst.data());
  }
}
void Pack32_ZoomToStandard(benchmark::State& s) { Zoom(s, 1728, 1143, 1); }
void Pack32_ZoomDouble(benchmark::State& s) { Zoom(s, 3456, 4574, 0); }
BENCHMARK(Pack32_ZoomToStandard)->Unit(benchmark::kMillisecond);
BENCHMARK(Pack32_ZoomDouble)->Unit(benchmark::kMillisecond);

}  // namespace
