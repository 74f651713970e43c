// The pages the codec benchmark times, decoded by Pack32C and by the peer
// it is measured against (libtiff, jbigkit) from the same stream: every
// line of both must be the page's.  The streams the encoders make of them
// are pinned: a faster coder must give every bit as before.
#include <gtest/gtest.h>

#include <jbigkit.h>
#include <libtiff_fax.h>

#include <cstring>

#include "codec_run.h"

namespace pack32c {
namespace {

using reference::FaxCoding;

// The first line where the two pages differ, -1 when none does.
int firstDifferentLine(const testkit::Page& a, const testkit::Page& b) {
  if (a.width != b.width || a.height != b.height) return 0;
  const size_t bytes = size_t(a.width + 7) / 8;
  for (int y = 0; y < a.height; ++y) {
    if (std::memcmp(a.row(y), b.row(y), bytes - 1) != 0) return y;
    const uint8_t mask = uint8_t(0xFF00u >> (((a.width + 7) & 7) + 1));
    if ((a.row(y)[bytes - 1] ^ b.row(y)[bytes - 1]) & mask) return y;
  }
  return -1;
}

struct Mode {
  uint8_t method;
  FaxCoding coding;
  bool jbig;
};

constexpr size_t kBenchmarkPages = 3;  // text, fine halftone, 2 × 2 halftone

const testkit::Page& benchmarkPage(size_t i) {
  static const testkit::Page pages[] = {testkit::textPage(testkit::kA4Fine, 2024),
                                        testkit::halftonePage(testkit::kA4Fine, 2024),
                                        testkit::coarseHalftonePage(testkit::kA4Fine, 2024)};
  return pages[i];
}

// FNV-1a, 64 bits.
uint64_t digest(const uint8_t* bytes, size_t size, uint64_t h = 1469598103934665603ull) {
  for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}
uint64_t digest(const std::vector<uint8_t>& bytes) { return digest(bytes.data(), bytes.size()); }
uint64_t digest(const testkit::Page& page) {
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < page.height; ++y) h = digest(page.row(y), page.rowBytes(), h);
  return h;
}

TEST(BenchmarkPages, CodedStreamsStayBitForBit) {
  struct Pinned {
    uint8_t method;
    size_t page;
    size_t bytes;
    uint64_t digest;
  };
  const Pinned pinned[] = {
      {CODEC_MH_MSB, 0, 86924, 0x52443bc73a6e1488},         {CODEC_MH_MSB, 1, 1421584, 0xf54406b811ff790c},
      {CODEC_MH_MSB, 2, 479284, 0xa89590b627da8cea},        {CODEC_MR_MSB, 0, 65964, 0x45464659c66ce2e6},
      {CODEC_MR_MSB, 1, 1476756, 0x1a9f47be5a72033f},       {CODEC_MR_MSB, 2, 426016, 0xf1df3435f4fc5813},
      {CODEC_MMR_MSB, 0, 55092, 0xcd6f66a36ae87ecc},        {CODEC_MMR_MSB, 1, 1540260, 0x754ba876b6914ef0},
      {CODEC_MMR_MSB, 2, 527500, 0x8b64e84fc29f9479},       {CODEC_MH_NOEOL_MSB, 0, 85004, 0x6cda1e315a7474ec},
      {CODEC_MH_NOEOL_MSB, 1, 1419116, 0xa54a41c3bbf456f3}, {CODEC_MH_NOEOL_MSB, 2, 476812, 0x5b68d411216547bf},
      {CODEC_JBIG_MSB, 0, 30138, 0x3d6fa17fc303af9f},       {CODEC_JBIG_MSB, 1, 126468, 0x9556323b2a162856},
      {CODEC_JBIG_MSB, 2, 60644, 0x97f51c2beaa221f0},
  };
  // The pages the pins were taken from.  The test kit built by clang draws
  // another text page (its glyphs take their random numbers in another
  // order), whose streams these pins cannot judge; the halftones are the
  // same with either compiler.
  const uint64_t pages[kBenchmarkPages] = {0x914cd52269a429b9, 0xb2c403b86edd78ef, 0x6ec3ab4c4cdb982f};
  bool samePage[kBenchmarkPages];
  for (size_t i = 0; i < kBenchmarkPages; ++i) samePage[i] = digest(benchmarkPage(i)) == pages[i];
  for (const auto& p : pinned) {
    SCOPED_TRACE(::testing::Message() << "method " << int(p.method) << " page " << p.page);
    if (p.page == 0 && !samePage[0]) continue;
    ASSERT_TRUE(samePage[p.page]);
    auto e = pack32c::testing::encodePage(benchmarkPage(p.page), {.method = p.method, .eolCount = 6, .kFactor = 4});
    ASSERT_EQ(e.status, CODEC_DONE);
    EXPECT_EQ(e.bytes.size(), p.bytes);
    EXPECT_EQ(digest(e.bytes), p.digest);
  }
}

TEST(BenchmarkPages, OursAndThePeerDecodeEveryLine) {
  const Mode modes[] = {{CODEC_MH_MSB, FaxCoding::kMH, false},
                        {CODEC_MR_MSB, FaxCoding::kMR, false},
                        {CODEC_MMR_MSB, FaxCoding::kMMR, false},
                        {CODEC_MH_NOEOL_MSB, FaxCoding::kMHNoEol, false},
                        {CODEC_JBIG_MSB, FaxCoding::kMH, true}};
  for (const auto& m : modes) {
    for (size_t i = 0; i < kBenchmarkPages; ++i) {
      const testkit::Page& page = benchmarkPage(i);
      SCOPED_TRACE(::testing::Message() << "method " << int(m.method) << " page " << i);
      auto e = pack32c::testing::encodePage(page, {.method = m.method, .eolCount = 6, .kFactor = 4});
      ASSERT_EQ(e.status, CODEC_DONE);
      auto ours = pack32c::testing::decodeStream(
          e.bytes, page.width, {.method = m.method, .eolCount = 2, .imageHeight = uint32_t(page.height)});
      EXPECT_EQ(ours.status, CODEC_DONE);
      EXPECT_EQ(ours.error, 0);
      EXPECT_EQ(firstDifferentLine(ours.page, page), -1);
      testkit::Page peer;
      if (m.jbig) {
        ASSERT_TRUE(reference::jbigkitDecode(e.bytes, peer));
      } else if (!reference::libtiffDecode(e.bytes, page.width, page.height, {m.coding}, peer)) {
        // libtiff's one-dimensional decoders give up on lines in which every
        // pixel changes colour, as the fine halftone has.
        EXPECT_TRUE(i == 1 && (m.coding == FaxCoding::kMH || m.coding == FaxCoding::kMHNoEol));
        continue;
      }
      EXPECT_EQ(firstDifferentLine(peer, ours.page), -1);
    }
  }
}

}  // namespace
}  // namespace pack32c
