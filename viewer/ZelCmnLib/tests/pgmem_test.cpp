// Page memory blocks: their heads byte for byte, the packed bitmaps made
// from them, file-backed blocks mapped on demand, and sizes refused before
// anything is allocated.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <zelcmn/document.h>
#include <zelcmn/errors.h>

#include <filesystem>

#include "base/gen.h"
#include "document/pgmem.h"
#include "zel_test_support.h"

namespace {

// Creates page blocks, reads back what the calls stored in them and deletes them, each test on a
// fresh suite root with the palettes bound first. A block is held either in global memory or in a
// page file, chosen by the next-to-last create argument, and its kind returns to 0 on delete. The
// tests follow a block through head, packed bitmap, mapping and release, and compare the temp
// folder's entries to show that refused sizes leave no file.
class ZelPgMem : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    ASSERT_TRUE(zeltest::bindRealPalettes());
  }
};

TEST_F(ZelPgMem, HeadsAndPackedBitmapsFollowTheImageType) {
  struct Case {
    int32_t type, width, height;
    uint32_t bpp, lineBytes, colours, dibSize;
  };
  // Rows are padded to 4 bytes: 3 pixels of 24 bits take 9 bytes, padded to 12, and two rows make
  // 24. The bitmap size adds a 40-byte header and 4 bytes a colour, so 16 colours take 64.
  for (const Case& c : {Case{0, 1, 1, 1, 4, 2, 40 + 8 + 4}, Case{6, 3, 2, 24, 12, 0, 40 + 24},
                        Case{2, 5, 1, 8, 8, 256, 40 + 1024 + 8}, Case{1, 9, 3, 4, 8, 16, 40 + 64 + 24}}) {
    SCOPED_TRACE(c.type);
    II_MEMBLK b;
    ASSERT_EQ(ZelFLib5CreatePgImgInfoMem(&b, c.type, c.width, c.height, 300, 150, nullptr, nullptr, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(b.dwKind, II_MEMBLK_GLOBAL);
    II_PGIMGINFO h;
    ASSERT_EQ(ZelFLib5GetPgImgInfoFromPgImgInfoMem(&b, &h), 0);
    EXPECT_EQ(h.dwSize, 823 + c.lineBytes * c.height);
    EXPECT_EQ(h.dwBpp, c.bpp);
    EXPECT_EQ(h.dwLineBytes, c.lineBytes);
    EXPECT_EQ(h.wNumColors, c.colours);
    EXPECT_EQ(h.dwChannelOrder, 1u);
    EXPECT_EQ(h.dwBottomUp, 1u);
    EXPECT_EQ(iiPageBits(static_cast<II_PGIMGINFO*>(b.lpData))[0], 0xFF);
    // Without a buffer the call returns the size needed; with one it copies and returns 0.
    ASSERT_EQ(ZelFLib5GetDibFromPgImgInfoMem(&b, nullptr), int32_t(c.dibSize));
    std::vector<uint8_t> dib(c.dibSize);
    ASSERT_EQ(ZelFLib5GetDibFromPgImgInfoMem(&b, dib.data()), 0);
    auto* bi = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    EXPECT_EQ(bi->biBitCount, c.bpp);
    EXPECT_EQ(bi->biHeight, c.height);
    EXPECT_EQ(bi->biXPelsPerMeter, 11811);
    // 150 dpi is 5905.5 pixels a metre, so the value must be rounded up, not cut off.
    EXPECT_EQ(bi->biYPelsPerMeter, 5906);
    ZelFLib5DeletePgImgInfoMem(&b);
    EXPECT_EQ(b.dwKind, 0u);
  }
  II_PGIMGINFO h{};
  h.dwImgType = 6;
  ASSERT_EQ(ZelFLib5ConvertImgTypePgImgInfo(&h, 0), 0);
  EXPECT_EQ(h.dwBpp, 1u);
  EXPECT_EQ(h.wNumColors, 2u);
  EXPECT_EQ(h.byPalette[0] + h.byPalette[1] + h.byPalette[2], 0);
  EXPECT_EQ(h.byPalette[3], 255);
}

TEST_F(ZelPgMem, AFileBackedBlockIsMappedOnDemandAndItsFileGoesWithIt) {
  II_MEMBLK b;
  ASSERT_EQ(ZelFLib5CreatePgImgInfoMem(&b, 0, 16, 16, 200, 200, nullptr, nullptr, 0, 0, 1, nullptr), 0);
  ASSERT_EQ(b.dwKind, II_MEMBLK_FILE);
  // Taken while the block still exists, because the path is needed after the delete to see that
  // the file went too.
  const std::string path = zel::pgmem::pathOf(b);
  EXPECT_TRUE(std::filesystem::exists(path));
  zel::pgmem::closeFile(b);
  EXPECT_EQ(b.lpData, nullptr);
  // The packed bitmap maps the file for the copy and unmaps it again.
  std::vector<uint8_t> dib(size_t(ZelFLib5GetDibFromPgImgInfoMem(&b, nullptr)));
  EXPECT_EQ(ZelFLib5GetDibFromPgImgInfoMem(&b, dib.data()), 0);
  EXPECT_EQ(b.lpData, nullptr);
  BITMAPINFOHEADER* info = nullptr;
  void* bits = nullptr;
  ASSERT_EQ(ZelFLib5GetDibitsFromPgImgInfoMem(&b, &info, &bits), 0);
  EXPECT_NE(b.lpData, nullptr);  // left mapped for the caller
  iiGlobalFree(info);
  ZelFLib5DeletePgImgInfoMem(&b);
  EXPECT_FALSE(std::filesystem::exists(path));

  II_MEMBLK empty{};
  // The kind says memory but the data pointer is null, so even the size query has to fail.
  empty.dwKind = II_MEMBLK_GLOBAL;
  EXPECT_EQ(ZelFLib5GetDibFromPgImgInfoMem(&empty, nullptr), ZEL_FLIB_NO_DATA);
}

TEST_F(ZelPgMem, PassingBlocksStayInMemoryWhileAsked) {
  auto kindMade = [] {
    II_MEMBLK b;
    EXPECT_EQ(ZelFLib5CreatePgImgInfoMem(&b, 0, 16, 16, 200, 200, nullptr, nullptr, 0, 0, 1, nullptr), 0);
    // Copied before the delete, which sets the kind to 0.
    const uint32_t kind = b.dwKind;
    ZelFLib5DeletePgImgInfoMem(&b);
    return kind;
  };
  {
    const zel::pgmem::InMemoryBlocks outer;
    {
      const zel::pgmem::InMemoryBlocks inner;
      EXPECT_EQ(kindMade(), II_MEMBLK_GLOBAL);
    }
    // The inner scope has ended, yet the outer one must still keep blocks in memory.
    EXPECT_EQ(kindMade(), II_MEMBLK_GLOBAL);
  }
  EXPECT_EQ(kindMade(), II_MEMBLK_FILE);
}

TEST_F(ZelPgMem, SizesNoBlockCanHoldAreRefusedBeforeAnyAllocation) {
  struct Case {
    int32_t type, width, height, xres;
  };
  auto before = zeltest::entries(zel::gen::userTempFolder());
  // 60000 x 60000 at 24 bits needs 10.8 billion bytes, more than 32 bits can count. 200000 x 1
  // needs only 600000, so there the width itself is refused.
  for (const Case& c : {Case{7, 8, 8, 200}, Case{0, 0, 8, 200}, Case{6, 8, -1, 200}, Case{6, 60000, 60000, 200},
                        Case{6, 200000, 1, 200}, Case{0, 8, 8, 0}, Case{0, 8, 8, 70000}}) {
    II_MEMBLK b;
    EXPECT_EQ(ZelFLib5CreatePgImgInfoMem(&b, c.type, c.width, c.height, c.xres, c.xres, nullptr, nullptr, 0, 0, 1,
                                         nullptr),
              ZEL_FLIB_BAD_PAGE)
        << c.type << " " << c.width << "x" << c.height;
    EXPECT_EQ(b.dwKind, 0u);
  }
  EXPECT_EQ(zeltest::entries(zel::gen::userTempFolder()), before);
}

}  // namespace
