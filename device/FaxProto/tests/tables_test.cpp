// The fixed tables and readers of the protocol control, and the job flag's
// one-step test and setting.
#include "proto.h"

#include <plat/bytes.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace faxproto {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(DevStatusTest, EveryDeviceCodeMapsToItsStatus) {
  const std::vector<std::pair<int32_t, std::vector<uint16_t>>> table = {
      {RMCDS_SUCCESS, {0}},
      {RMCDS_PRBUSY, {16, 129, 139}},
      {RMCDS_SCBUSY, {19, 134, 135, 136}},
      {RMCDS_FXBUSY, {17, 18, 133, 138}},
      {RMCDS_BUSY, {10, 20, 128, 137, 140, 141, 1038}},
      {RMCDS_PRNOPAPER, {1034}},
      {RMCDS_PRNOTONER, {1035}},
      {RMCDS_PRJAM, {1039}},
      {RMCDS_PRNOCARTRIDGE, {1046}},
      {RMCDS_PRNOCASET, {1047}},
      {RMCDS_PRERROR, {1041}},
      {RMCDS_SCNOPAPER, {71, 1032}},
      {RMCDS_SCJAM, {1033}},
      {RMCDS_FXLINEBUSY, {1003}},
      {RMCDS_FXERROR, {32, 43, 44, 45, 1001, 1002, 1004, 1009, 1014}},
      {RMCDS_CANCEL, {1040}},
      {RMCDS_DOOROPEN, {73, 1050}},
      {RMCDS_MEMORYFULL, {70, 1037}},
      {RMCDS_CNCTERR, {1022, 0xFFFF}},
      {RMCDS_STATUSBUSY, {130}},
      {RMCDS_SETUPINBUSY, {131}},
      {RMCDS_SETUPOUTBUSY, {132}},
      {RMCDS_NOTSUPPORT, {1}},
      {RMCDS_ERROR, {2, 7, 999, 1000, 1015}},
  };
  for (const auto& [status, codes] : table)
    for (uint16_t code : codes) EXPECT_EQ(DevStatusOf(code), status) << code;
  for (int32_t s : {-1, -2, -3, -4, -21, -22, -23}) EXPECT_TRUE(IsBusyStatus(s)) << s;
  for (int32_t s : {0, -5, -20, -24}) EXPECT_FALSE(IsBusyStatus(s)) << s;
}

TEST(ChannelFormatTest, TypesZeroToSixteenAndOthers) {
  const uint32_t codes[] = {0x1,  0x2,  0x10,   0x20,   0x100,  0x200,     0x400,     0x800,    0x1000,
                            0x2000, 0x4000, 0x1000000, 0x2000000, 0x4000000};
  for (uint32_t t = 0; t < 14; ++t) {
    EXPECT_EQ(ChannelFormatOf(t).code, codes[t]) << t;
    EXPECT_EQ(ChannelFormatOf(t).subCode, 0) << t;
  }
  for (uint32_t t = 14; t <= 16; ++t) {
    EXPECT_EQ(ChannelFormatOf(t).code, 0x80000000u);
    EXPECT_EQ(ChannelFormatOf(t).subCode, t - 13);
  }
  for (uint32_t t : {17u, 100u, 0xFFFFFFFFu}) {
    EXPECT_EQ(ChannelFormatOf(t).code, 0u);
    EXPECT_EQ(ChannelFormatOf(t).subCode, 0);
  }
}

// A TIFF of `directories` empty directories at the given offsets, each
// pointing at the next entry of `next` (0 ends).
Bytes tiffWithChain(bool big, const std::vector<uint32_t>& at, const std::vector<uint32_t>& next, size_t size) {
  Bytes f(size, 0);
  const plat::bytes::ByteOrder o{big};
  f[0] = f[1] = big ? 'M' : 'I';
  o.put16(&f[2], 42);
  o.put32(&f[4], at.empty() ? 0 : at[0]);
  for (size_t i = 0; i < at.size(); ++i) {
    o.put16(&f[at[i]], 1);  // one entry
    o.put32(&f[at[i] + 2 + 12], next[i]);
  }
  return f;
}

TEST(TiffPagesTest, CountsTheChainAndEndsOnLoopsAndTruncation) {
  EXPECT_EQ(CountTiffPages(tiffWithChain(false, {8, 40, 80}, {40, 80, 0}, 200)), 3);
  EXPECT_EQ(CountTiffPages(tiffWithChain(true, {8, 40}, {40, 0}, 200)), 2);
  // A chain that comes back to an earlier directory ends there.
  EXPECT_EQ(CountTiffPages(tiffWithChain(false, {8, 40}, {40, 8}, 200)), 2);
  EXPECT_EQ(CountTiffPages(tiffWithChain(false, {8}, {8}, 200)), 1);
  // A next offset beyond the file, or a directory cut off.
  EXPECT_EQ(CountTiffPages(tiffWithChain(false, {8}, {5000}, 200)), 1);
  Bytes cut = tiffWithChain(false, {8}, {0}, 200);
  cut.resize(16);
  EXPECT_EQ(CountTiffPages(cut), 1);
  EXPECT_EQ(CountTiffPages(tiffWithChain(false, {}, {}, 16)), 0);
  EXPECT_EQ(CountTiffPages(Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}), -1);
  EXPECT_EQ(CountTiffPages(Bytes{'I', 'I'}), -1);
}

TEST(DevCapTest, TextsComeFromTheirItemsAndStayInsideTheAnswers) {
  std::vector<uint8_t> ext(2061, 0), loc(2061, 0);
  auto items = [&](std::vector<uint8_t> list) {
    std::fill(ext.begin(), ext.end(), 0);
    plat::bytes::putLe16(&ext[6], uint16_t(list.size()));
    std::copy(list.begin(), list.end(), ext.begin() + 8);
  };
  // Items 1, 2 ("FAX-A"), 3 ("B1"); local: two entries, then "LOCAL".
  items({3, 1, 9, 9, 6, 2, 'F', 'A', 'X', '-', 'A', 3, 3, 'B', '1'});
  const std::string local = "LOCAL";
  loc[6] = 60;
  loc[48] = 2;
  loc[54] = uint8_t(local.size());
  std::memcpy(&loc[55], local.data(), local.size());
  uint8_t out[kDevCapSize];
  DevCapTexts(ext.data(), loc.data(), ext.size(), out);
  EXPECT_STREQ(reinterpret_cast<char*>(out), "FAX-A");
  EXPECT_STREQ(reinterpret_cast<char*>(out + 32), "B1");
  EXPECT_STREQ(reinterpret_cast<char*>(out + 64), "LOCAL");
  // Item 7 takes the place of the local text; a long item gives 32 bytes.
  std::vector<uint8_t> list = {41, 7};
  for (int i = 0; i < 40; ++i) list.push_back(uint8_t('a' + i % 26));
  items(list);
  DevCapTexts(ext.data(), loc.data(), ext.size(), out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 64), 32), std::string("abcdefghijklmnopqrstuvwxyzabcdef"));
  // An item whose length runs past the answer's parameters is cut there.
  items({20, 2, 'X', 'Y'});
  ext[6] = 4;
  ext[12] = 'Z';  // behind the parameters
  DevCapTexts(ext.data(), loc.data(), ext.size(), out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), "XY");
  // A local count that points beyond the answer reads nothing.
  items({});
  loc[48] = 200;
  DevCapTexts(ext.data(), loc.data(), ext.size(), out);
  EXPECT_EQ(out[64], 0);
}

TEST(JobFlagTest, TestAndSetIsOneStep) {
  uint8_t flag = 0;
  int inside = 0;  // plain: only one thread may hold the flag
  std::atomic<int> overlaps{0};
  std::atomic<int> taken{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        while (!TryTakeJobFlag(flag)) std::this_thread::yield();
        if (++inside != 1) ++overlaps;
        --inside;
        ++taken;
        SetJobFlag(flag, false);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(taken.load(), 8000);
  // The wait gives up after its seconds.
  flag = 1;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(TakeJobFlagWithin(flag, 1));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
}  // namespace faxproto
