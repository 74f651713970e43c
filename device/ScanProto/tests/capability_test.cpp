// The capability walk, the scan job block and the status codes.
#include "state.h"

#include <devsim/scanner.h>
#include <mfp/command_block.h>
#include <plat/bytes.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace scanproto {
namespace {

using Bytes = std::vector<uint8_t>;

// The length byte counts the number byte and the words but not itself: item(73, {0x0001}) becomes
// 3, 73, 1, 0, with the low byte of the word first. 127 words are the most that one length byte
// can express.
Bytes item(uint8_t number, std::initializer_list<uint16_t> words) {
  Bytes v{uint8_t(1 + 2 * words.size()), number};
  for (uint16_t w : words) plat::bytes::appendLe16(v, w);
  return v;
}
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes v;
  for (const Bytes& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}
// A response frame as ScanSteps keeps it: header room, block, parameters.
Bytes frame(const Bytes& params, uint16_t code = mfp::ExtendedCapabilitiesRequest) {
  // Twelve bytes stand before the parameters and one zero byte after them. Both are part of the
  // size that the tests hand to the walk.
  Bytes f(12 + params.size() + 1, 0);
  mfp::PutCommandBlock(f.data(), code, 0, 0, params.data(), uint16_t(params.size()));
  return f;
}
// Forty zero bytes come before the command count, then two bytes per command and the name behind
// its length byte, without a terminator. A name must therefore stay within 255 characters.
Bytes localAnswer(std::initializer_list<uint16_t> commands, const std::string& name) {
  Bytes p(40, 0);
  plat::bytes::appendLe16(p, uint16_t(commands.size()));
  for (uint16_t c : commands) plat::bytes::appendLe16(p, c);
  p.push_back(uint8_t(name.size()));
  p.insert(p.end(), name.begin(), name.end());
  return frame(p, mfp::LocalCapabilitiesRequest);
}

struct Walk {
  PtlDevCap cap{};
  uint16_t item81[2] = {};
  int result = 0;
};
Walk walk(const Bytes& extParams, const Bytes& loc = localAnswer({13, 14}, "Device")) {
  Walk w;
  const Bytes ext = frame(extParams);
  w.result = BuildDevCap(ext.data(), ext.size(), loc.data(), loc.size(), w.cap, w.item81);
  return w;
}

TEST(DevCap, EntriesInTheirOrderWithHalftones) {
  // Item 73 bit 0 and item 63 bits 0x02 and 0x20: (0, 0), (0, 7), (0, 1).
  Walk w = walk(join({item(73, {0x0001}), item(63, {0x0022})}));
  ASSERT_EQ(w.result, 0);
  ASSERT_EQ(w.cap.TypeCnt, 3u);
  const uint32_t expect[3][2] = {{0, 0}, {0, 7}, {0, 1}};
  // The halftones are expected as 0, 7, 1, so the entries must stay in the order of the walk;
  // sorting them by code would break this.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(w.cap.TypeCap[i].ImageType, expect[i][0]);
    EXPECT_EQ(w.cap.TypeCap[i].Halftone, expect[i][1]);
  }
  // Grey 1..7, colour 8 with halftones, then the item-70 types in order.
  w = walk(join({item(73, {0x00FE}), item(70, {0x8403}), item(75, {0x0080}), item(71, {0x0006}), item(74, {1})}));
  ASSERT_EQ(w.result, 0);
  // Bits 1 to 7 of item 73 give types 1 to 7. The four bits of item 70 add 8, 10, 11 and 19, and
  // item 75 gives type 8 a second entry, which is index 8 with halftone 3.
  const uint32_t types[] = {1, 2, 3, 4, 5, 6, 7, 8, 8, 10, 11, 19};
  ASSERT_EQ(w.cap.TypeCnt, std::size(types));
  for (size_t i = 0; i < std::size(types); ++i) EXPECT_EQ(w.cap.TypeCap[i].ImageType, types[i]) << i;
  EXPECT_EQ(w.cap.TypeCap[8].Halftone, 3u);
  EXPECT_EQ(w.cap.TypeCap[0].ToneCntl, 1u);   // item 74 for grey
  EXPECT_EQ(w.cap.TypeCap[9].ToneCntl, 2u);   // item 71 bit 1 alone
  EXPECT_EQ(w.cap.TypeCap[9].ColorCntl, 1u);  // item 71 bit 2
  EXPECT_EQ(w.cap.TypeCap[0].ColorCntl, 0u);
}

TEST(DevCap, SixteenTypesFailKeepingFifteen) {
  // Eight bits of item 73 and seven of item 63 already fill the fifteen entries, so the first type
  // of item 70 is one too many. The walk then reports -1 but leaves the filled entries and their
  // count usable.
  Walk w = walk(join({item(73, {0x00FF}), item(63, {0x00FE}), item(70, {0x0003})}));
  EXPECT_EQ(w.result, -1);
  EXPECT_EQ(w.cap.TypeCnt, 15u);
}

TEST(DevCap, ResolutionsSortedAndRanges) {
  // Fax bits 0x03 with standard bit 7: (200, 100), (200, 200), (200, 400).
  Bytes i61 = item(61, {0x0003, 0, 0, 0, 0, 0, 0, 0, 0x0080});
  Walk w = walk(join({item(73, {1}), i61, item(72, {128, 1, 255}), item(66, {0, 0, 0})}));
  const PtlTypeCap& t = w.cap.TypeCap[0];
  ASSERT_EQ(t.InchResList.Cnt, 3u);
  EXPECT_EQ(t.InchResList.DpiRes[0].XRes, 200u);
  EXPECT_EQ(t.InchResList.DpiRes[0].YRes, 100u);
  EXPECT_EQ(t.InchResList.DpiRes[2].YRes, 400u);
  EXPECT_EQ(t.InchResRange.Cntl, 0u);
  // The first word of item 72 becomes the default and the third the maximum.
  EXPECT_EQ(t.ThresholdRange.Cntl, 1u);
  EXPECT_EQ(t.ThresholdRange.Default, 128u);
  EXPECT_EQ(t.ThresholdRange.Max, 255u);
  EXPECT_EQ(t.ThresholdRange.Step, 1u);
  EXPECT_EQ(t.EdgeCntl, 0u);  // item 66 with only zeros

  // Every pair of every group, and dots per millimetre.
  i61 = item(61, {0x00FF, 0, 0, 0, 0, 0, 0, 0, 0x3FFF, 0, 0, 0x0007});
  w = walk(join({item(73, {1}), i61}));
  const PtlTypeCap& all = w.cap.TypeCap[0];
  EXPECT_EQ(all.InchResList.Cnt, 15u);
  // The order is by X and then by Y. Equal neighbours pass, so this loop alone would not notice a
  // pair listed twice.
  for (uint32_t i = 1; i < all.InchResList.Cnt; ++i) {
    const auto& a = all.InchResList.DpiRes[i - 1];
    const auto& b = all.InchResList.DpiRes[i];
    EXPECT_TRUE(a.XRes < b.XRes || (a.XRes == b.XRes && a.YRes <= b.YRes)) << i;
  }
  // Word 11 of item 61 has three bits set while four pairs are expected, so the number of bits
  // does not give the length of the list.
  ASSERT_EQ(all.MmResList.Cnt, 4u);
  EXPECT_FLOAT_EQ(all.MmResList.MmRes[3].XRes, 16.0f);
}

TEST(DevCap, PapersTextsAndScanCommands) {
  const Bytes items = devsim::scannerCapabilityItems();
  Walk w = walk(items, localAnswer({1, 14, 2, 13, 13, 14, 13, 14}, "Local name"));
  ASSERT_EQ(w.result, 0);
  EXPECT_STREQ(w.cap.DeviceText1, "NV Scanner Unit");
  EXPECT_STREQ(w.cap.DeviceText2, "Firmware 1.0");
  EXPECT_STREQ(w.cap.DeviceText3, "Local name");
  // A4 (14 -> 2), letter (13 -> 13), A3 (20 -> 1), then special 33 (21).
  ASSERT_EQ(w.cap.PaperCnt, 4u);
  EXPECT_EQ(w.cap.PaperList[0], 13u);
  EXPECT_EQ(w.cap.PaperList[1], 2u);
  EXPECT_EQ(w.cap.PaperList[2], 1u);
  EXPECT_EQ(w.cap.PaperList[3], 21u);
  EXPECT_EQ(w.cap.DefaultPaper, 2u);
  EXPECT_EQ(w.cap.MaxXScan, 297u);
  EXPECT_EQ(w.cap.MaxYScan, 420u);
  ASSERT_EQ(w.cap.ScanCmdCnt, 5u);
  // Commands 1 and 2 are passed over, 14 gives mode 0 and 13 gives mode 1. That makes six modes
  // from the eight commands, 0 1 1 0 1 0, of which the list keeps the first five.
  const uint32_t modes[5] = {0, 1, 1, 0, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.cap.ScanCmdList[i], modes[i]);
  EXPECT_EQ(w.item81[0], 7);
  EXPECT_EQ(w.item81[1], 9);

  // Item 7 replaces the local text; a long text keeps its terminator.
  Bytes seven{34, 7};
  // The length 34 is the number byte plus 33 characters. Only 31 of them may remain, followed by
  // the terminator.
  for (int i = 0; i < 33; ++i) seven.push_back('x');
  w = walk(join({items, seven}));
  EXPECT_EQ(std::strlen(w.cap.DeviceText3), 31u);
}

TEST(DevCap, ItemsRunningPastTheAnswerAreReadOnlyInside) {
  // An item 67 whose length reaches far past the parameters, after items
  // of length 0 and 1.
  Bytes p = {0, 1, 72, 3, 73, 1, 0, 200, 67, 0x00, 0x20};
  // The walk must get past the 0 byte and the empty item 72 to reach item 73, whose word 1 gives
  // the single type. Item 67 claims 200 bytes but brings only the word 0x2000: its bit 13 is paper
  // 14 counted from one, which is listed as code 2.
  Walk w = walk(p);
  EXPECT_EQ(w.result, 0);
  EXPECT_EQ(w.cap.TypeCnt, 1u);
  EXPECT_EQ(w.cap.TypeCap[0].ThresholdRange.Cntl, 1u);  // item 72 without its words
  ASSERT_EQ(w.cap.PaperCnt, 1u);  // the bitmap's first word is inside, the rest is not
  EXPECT_EQ(w.cap.PaperList[0], 2u);
  // Nothing but garbage lengths.
  w = walk(Bytes(50, 0xFF));
  EXPECT_EQ(w.result, 0);
  EXPECT_EQ(w.cap.TypeCnt, 0u);
  // No answer at all.
  PtlDevCap cap{};
  uint16_t i81[2];
  // A null answer of size 0 counts as a device that offers nothing, not as a failure.
  EXPECT_EQ(BuildDevCap(nullptr, 0, nullptr, 0, cap, i81), 0);
}

TEST(ScanJob, BlockFromTheParameters) {
  const Bytes ext = frame(devsim::scannerCapabilityItems());
  PtlScanPara p{};
  p.ImgType = 7;
  p.HalftoneCode = 4;
  p.XDpi = p.YDpi = 300;
  p.PaperCode = 13;
  p.Area = {10, 20, 2480, 3508};
  p.GammaKind = 2;
  // The values wrap at 256, so the table holds the ramp 0 to 255 three times and entry 767 is 255.
  for (int i = 0; i < 768; ++i) p.GammaTable[i] = uint8_t(i);
  p.MatrixOn = 1;
  const double matrix[9] = {1.0, -0.25, 0.001, 0.5, 1.5, -1.0, 0.0, -0.0019, 2.0};
  // This copies 72 bytes, so ColorMatrix must have room for nine doubles.
  std::memcpy(p.ColorMatrix, matrix, sizeof matrix);
  p.ThresholdOn = 1;
  p.ThresholdValue = 99;
  p.EdgeMode = 0;
  p.EdgeLevel = 5;
  p.FinalPass = 0x1234;
  p.MemoryScan = 7;
  mfp::ScanJobBlock job;
  BuildScanJobBlock(p, ext.data(), ext.size(), job);
  EXPECT_EQ(job.Words[0], mfp::CfpResolutionCode(300, 300, mfp::ResolutionSide::Scan));
  EXPECT_EQ(job.Words[1], 0x8000 | 3508);
  EXPECT_EQ(job.Words[2], 0x8000 | 2480);
  EXPECT_EQ(job.Words[3], 0x8001);  // further codings: JBIG basic
  EXPECT_EQ(job.Words[7], 0x04);
  EXPECT_EQ(job.Words[9], 96);
  EXPECT_EQ(job.Words[11], 0);
  EXPECT_EQ(job.Words[12], 13);
  EXPECT_EQ(job.Words[13], 0x1234);
  EXPECT_EQ(job.Words[14], 1 << 7);
  EXPECT_EQ(job.Words[15], 99);
  EXPECT_EQ(job.Words[16], 10);
  EXPECT_EQ(job.Words[19], 3508);
  // Each entry is multiplied by 256 and cut to a whole number, but exact negative products end one
  // step nearer to zero: -0.25 gives -64 and is expected as -63, and -1.0 as -255. Both 0.001 and
  // -0.0019 become 0. Ordinary rounding would fail here.
  const int16_t scaled[9] = {256, -63, 0, 128, 384, -255, 0, 0, 512};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(int16_t(job.Words[20 + i]), scaled[i]) << i;
  EXPECT_EQ(job.Words[29], 2);
  EXPECT_EQ(job.Table[767], uint8_t(767));
  // Any nonzero setting has to arrive as 1; here it was 7.
  EXPECT_EQ(job.MemoryScan, 1u);
  for (int w : {4, 5, 6, 8, 10}) EXPECT_EQ(job.Words[w], 0) << w;
}

TEST(ScanJob, CodingRulesPaperAndIdentity) {
  struct Row {
    Bytes item61;
    uint16_t coding;
  };
  // Word 3 of item 61 carries the offered codings, and words 5 and 13 can change the choice.
  // 0x2004 offers two and 0x2000 wins; 0x0002 in word 13 leads to 0x8002 instead. The result need
  // not be an offered bit: 0x0001 alone gives 0x0800, and no item at all gives 0x1000.
  const Row rows[] = {
      {{}, 0x1000},
      {item(61, {0, 0, 0, 0x2004, 0, 0}), 0x2000},
      {item(61, {0, 0, 0, 0x0804, 0, 0x0100}), 0x0800},
      {item(61, {0, 0, 0, 0x0806, 0, 0x0080}), 0x0004},
      {item(61, {0, 0, 0, 0x0802, 0, 0x0080}), 0x0800},
      {item(61, {0, 0, 0, 0x0003, 0, 0}), 0x0002},
      {item(61, {0, 0, 0, 0x0001, 0, 0}), 0x0800},
      {item(61, {0, 0, 0, 0x1000, 0, 0}), 0x1000},
      {item(61, {0, 0, 0, 0x0040, 0, 0}), 0x0040},
      {item(61, {0, 0, 0, 0x0004, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0002}), 0x8002},
  };
  for (const Row& r : rows) {
    const Bytes ext = frame(r.item61);
    PtlScanPara p{};
    p.ImgType = 22;
    mfp::ScanJobBlock job;
    BuildScanJobBlock(p, ext.data(), ext.size(), job);
    EXPECT_EQ(job.Words[3], r.coding);
    EXPECT_EQ(job.Words[12], 47);  // paper code 0: the last special size
    // Word 14 depends on the coding just chosen, so the coding has to be settled before it.
    EXPECT_EQ(job.Words[14], r.coding == 0x2000 ? 75 : 128);
    EXPECT_EQ(job.Words[9], 80);
    // With MatrixOn left at 0 the job carries the identity matrix, where 256 stands for 1.0.
    EXPECT_EQ(job.Words[20], 256);
    EXPECT_EQ(job.Words[24], 256);
    EXPECT_EQ(job.Words[21], 0);
    EXPECT_EQ(job.Words[29], 0);
  }
  // Dots per millimetre: exact float pairs only.
  PtlScanPara p{};
  p.ResUnit = 1;
  p.XDpm = 8.0f;
  p.YDpm = 7.7f;
  mfp::ScanJobBlock job;
  BuildScanJobBlock(p, nullptr, 0, job);
  EXPECT_EQ(job.Words[0], 0x20);
  p.YDpm = 7.70001f;
  // 7.70001f is a different float from 7.7f, so no pair matches. The block is used again, so the 0
  // also shows that the earlier 0x20 was overwritten.
  BuildScanJobBlock(p, nullptr, 0, job);
  EXPECT_EQ(job.Words[0], 0);
  p.PaperCode = 21;
  BuildScanJobBlock(p, nullptr, 0, job);
  // This is the way back from the capability walk, which lists special size 33 as paper code 21.
  EXPECT_EQ(job.Words[12], 33);
}

TEST(DevStatus, CodesTable) {
  // Close codes with different results mark the edges: 20 gives -5 but 21 gives -7, and 999 gives
  // -5 but 1000 gives -7. Codes without a status of their own end at -7.
  const std::pair<uint16_t, int> rows[] = {{0, 0},     {71, -1},    {1032, -1}, {1033, -2}, {1040, -3},
                                           {73, -4},   {1050, -4},  {10, -5},   {16, -5},   {20, -5},
                                           {128, -5},  {500, -5},   {999, -5},  {1038, -5}, {1022, -6},
                                           {0xFFFF, -7}, {21, -7},  {1000, -7}};
  for (const auto& [code, status] : rows) EXPECT_EQ(DevStatusOf(code), status) << code;
}

}  // namespace
}  // namespace scanproto
