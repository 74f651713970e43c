// RECT2ZMDLL: copying, enlarging and reducing raw bitmaps across blocks of
// source lines and destination buffers of any size.
#include <pack32/pack32.h>
#include <testkit/pages.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using testkit::Page;

struct Zoomed {
  Page page;
  uint32_t status = 0;
  int bufferReturns = 0;  // CODEC_OUTPUT_FULL
  int blockReturns = 0;   // CODEC_MORE_INPUT
};

// Scales `src` (rows padded to 16 bits) to `w` x `h`, handing the source
// over `srcLines` lines at a time and taking `dstLines` lines of room at a
// time, each block a fresh allocation.
Zoomed zoom(const Page& src, int w, int h, uint8_t option = 0, uint16_t phase = 0, uint16_t srcLines = 1000,
            uint16_t dstLines = 1000) {
  Zoomed out;
  out.page = testkit::blankPage(w, h, 1, 2);
  std::vector<uint16_t> lineCopy((std::max(src.width, w) + 15) / 16);
  std::unique_ptr<uint8_t[]> block, room;
  int given = 0, placed = 0, dstAt = 0;
  RECT2ZMSTR r{};
  auto nextBlock = [&] {
    int n = std::min<int>(srcLines, src.height - given);
    block = std::make_unique<uint8_t[]>(std::max(n, 1) * src.stride);
    std::memcpy(block.get(), src.row(given), n * src.stride);
    given += n;
    r.lpSrcBuff = block.get();
    r.HeightSrcBuff = static_cast<uint16_t>(n);
  };
  auto takeRoom = [&] {
    for (int i = 0; i < dstLines && dstAt + i < h; ++i)
      std::memcpy(out.page.row(dstAt + i), room.get() + i * out.page.stride, out.page.stride);
    dstAt += dstLines;
  };
  auto nextRoom = [&] {
    room = std::make_unique<uint8_t[]>(dstLines * out.page.stride);
    std::memset(room.get(), 0, dstLines * out.page.stride);
    r.lpDstBuff = room.get();
    r.HeightDstBuff = dstLines;
  };
  r.ZoomOption = option;
  r.ZoomPhase = phase;
  r.PitchSrcBuff = static_cast<uint16_t>(src.stride * 8);
  r.SrcWidth = static_cast<uint16_t>(src.width);
  r.SrcHeight = static_cast<uint16_t>(src.height);
  r.PitchDstBuff = static_cast<uint16_t>(out.page.stride * 8);
  r.DstWidth = static_cast<uint16_t>(w);
  r.DstHeight = static_cast<uint16_t>(h);
  r.lpLineCopy = lineCopy.data();
  nextBlock();
  nextRoom();
  (void)placed;
  for (int calls = 0; calls < 100000; ++calls) {
    out.status = RECT2ZMDLL(&r);
    if (out.status == CODEC_MORE_INPUT) {
      ++out.blockReturns;
      nextBlock();
    } else if (out.status == CODEC_OUTPUT_FULL) {
      ++out.bufferReturns;
      takeRoom();
      nextRoom();
    } else {
      if (out.status == CODEC_DONE) takeRoom();
      break;
    }
    r.Command = static_cast<uint8_t>(out.status);
  }
  return out;
}

// A page whose line y has pixel `column(y)` black and nothing else.
Page markedLines(int width, int height, int (*column)(int)) {
  Page p = testkit::blankPage(width, height, 1, 2);
  for (int y = 0; y < height; ++y) p.setBlack(column(y), y);
  return p;
}

int blackCount(const Page& p, int y) {
  int n = 0;
  for (int x = 0; x < p.width; ++x) n += p.black(x, y);
  return n;
}

TEST(Zoom, StartCheckRefusesBadGeometry) {
  struct Case {
    const char* name;
    void (*spoil)(RECT2ZMSTR&);
  } cases[] = {
      {"source pitch 1720", [](RECT2ZMSTR& r) { r.PitchSrcBuff = 1720; }},
      {"destination pitch below width", [](RECT2ZMSTR& r) { r.PitchDstBuff = 1712; }},
      {"source width 0", [](RECT2ZMSTR& r) { r.SrcWidth = 0; }},
      {"destination height 0", [](RECT2ZMSTR& r) { r.DstHeight = 0; }},
      {"no line copy", [](RECT2ZMSTR& r) { r.lpLineCopy = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> src(216 * 4, 0xFF), dst(216 * 4, 0);
    std::vector<uint16_t> copy(108);
    RECT2ZMSTR r{};
    r.lpSrcBuff = src.data();
    r.PitchSrcBuff = 1728;
    r.HeightSrcBuff = 4;
    r.SrcWidth = 1728;
    r.SrcHeight = 4;
    r.lpDstBuff = dst.data();
    r.PitchDstBuff = 1728;
    r.HeightDstBuff = 4;
    r.DstWidth = 1728;
    r.DstHeight = 4;
    r.lpLineCopy = copy.data();
    c.spoil(r);
    EXPECT_EQ(RECT2ZMDLL(&r), CODEC_BAD_COMMAND);
    EXPECT_EQ(r.Command, CODEC_BAD_COMMAND);
    EXPECT_TRUE(std::all_of(dst.begin(), dst.end(), [](uint8_t b) { return b == 0; }));
    r.Command = CODEC_MORE_INPUT;  // not in an image
    EXPECT_EQ(RECT2ZMDLL(&r), CODEC_BAD_COMMAND);
  }
}

TEST(Zoom, EqualSizesCopyWholeWords) {
  Page src = testkit::noisePage({20, 9}, 4, 0.5, 2);
  for (int y = 0; y < 9; ++y) src.row(y)[3] |= 0x0F;  // pad bits inside the last word
  for (uint16_t lines : {1, 4, 100}) {
    Zoomed z = zoom(src, 20, 9, 0, 0, lines, lines);
    EXPECT_EQ(z.status, CODEC_DONE);
    EXPECT_EQ(z.page.bits, src.bits) << lines;
  }
}

TEST(Zoom, HalvingKeepsTheLinesOfThePhase) {
  Page src = markedLines(32, 12, [](int y) { return y; });
  struct Case {
    uint16_t phase;
    int firstKept;
  } cases[] = {{0, 1}, {1, 0}};
  for (const Case& c : cases) {
    Zoomed z = zoom(src, 32, 6, 0, c.phase);
    EXPECT_EQ(z.status, CODEC_DONE);
    for (int k = 0; k < 6; ++k) {
      EXPECT_TRUE(z.page.black(c.firstKept + 2 * k, k)) << k;
      EXPECT_EQ(blackCount(z.page, k), 1);
    }
  }
}

// With ZoomOption each kept line is the OR with the dropped line just before
// it, also when that line ended the previous block.
TEST(Zoom, KeepingThinLinesMergesTheLineBefore) {
  Page src = markedLines(64, 30, [](int y) { return 2 * y; });
  struct Case {
    int dstHeight;
    uint16_t srcLines;
  } cases[] = {{15, 1000}, {15, 1}, {15, 3}, {10, 1000}, {10, 2}, {7, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "to " << c.dstHeight << " lines, blocks of " << c.srcLines);
    Zoomed z = zoom(src, 64, c.dstHeight, 1, 0, c.srcLines, 1000);
    ASSERT_EQ(z.status, CODEC_DONE);
    // A truncated ratio may leave the last line unreached (and blank).
    int written = c.dstHeight;
    while (written > 0 && blackCount(z.page, written - 1) == 0) --written;
    EXPECT_GE(written, c.dstHeight - 1);
    int lastKept = -1;
    for (int k = 0; k < written; ++k) {
      int kept = -1;
      for (int y = 1; y < 30; ++y)
        if (z.page.black(2 * y, k) && z.page.black(2 * y - 2, k)) kept = y;
      ASSERT_GT(kept, lastKept + 1) << k;  // the kept line and the one before it, nothing else
      EXPECT_EQ(blackCount(z.page, k), 2) << k;
      lastKept = kept;
    }
  }
  // Halving: destination line k is the OR of source lines 2k and 2k + 1, so
  // a thin line on an even source line survives.
  Page rule = testkit::blankPage(64, 8, 1, 2);
  for (int x = 0; x < 64; ++x) rule.setBlack(x, 4);
  EXPECT_EQ(blackCount(zoom(rule, 64, 4, 1).page, 2), 64);
  EXPECT_EQ(blackCount(zoom(rule, 64, 4, 0).page, 2), 0);
}

TEST(Zoom, ThinColumnsSurviveWithTheOption) {
  Page src = testkit::blankPage(32, 4, 1, 2);
  for (int y = 0; y < 4; ++y) src.setBlack(6, y);  // a one-pixel column at an even position
  EXPECT_EQ(blackCount(zoom(src, 16, 2, 0).page, 0), 0);
  Zoomed kept = zoom(src, 16, 2, 1);
  EXPECT_EQ(blackCount(kept.page, 0), 1);
  EXPECT_TRUE(kept.page.black(3, 0));
}

TEST(Zoom, EnlargingRepeatsLinesAcrossBuffers) {
  Page src = markedLines(16, 5, [](int y) { return 3 * y; });
  for (uint16_t room : {1, 2, 7, 100}) {
    SCOPED_TRACE(room);
    Zoomed z = zoom(src, 32, 10, 0, 0, 2, room);
    EXPECT_EQ(z.status, CODEC_DONE);
    if (room == 1) {
      EXPECT_EQ(z.bufferReturns, 9);
    }
    for (int k = 0; k < 10; ++k) {
      // source pixel x covers destination pixels 2x and 2x + 1
      EXPECT_TRUE(z.page.black(6 * (k / 2), k) && z.page.black(6 * (k / 2) + 1, k)) << k;
      EXPECT_EQ(blackCount(z.page, k), 2) << k;
    }
  }
  // Widths alone (x 2.5): each line once, pixel x to [2.5 x, 2.5 (x + 1)) truncated.
  Zoomed wide = zoom(markedLines(10, 3, [](int y) { return y + 7; }), 25, 3);
  const int from[3] = {17, 20, 22}, to[3] = {20, 22, 25};
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(blackCount(wide.page, y), to[y] - from[y]);
    EXPECT_TRUE(wide.page.black(from[y], y) && wide.page.black(to[y] - 1, y));
  }
}

TEST(Zoom, NarrowerTruncatedRatioLeavesLastLinesAlone) {
  // 5 lines from 3: the truncated ratio gives 1, 2 and 1 lines; the fifth
  // destination line is never reached and keeps the caller's bytes.
  Page src = markedLines(16, 3, [](int y) { return y; });
  Zoomed z = zoom(src, 16, 5);
  EXPECT_EQ(z.status, CODEC_DONE);
  const int expected[5] = {0, 1, 1, 2, -1};
  for (int k = 0; k < 5; ++k) {
    if (expected[k] < 0) {
      EXPECT_EQ(blackCount(z.page, k), 0);
    } else {
      EXPECT_TRUE(z.page.black(expected[k], k)) << k;
    }
  }
}

}  // namespace
