// Memory blocks and annotation trees: kinds, file-backed blocks, copy,
// free with and without Tag items, scaling.
#include <testkit/anno_builder.h>

#include <gtest/gtest.h>
#include <retouch/ic_types.h>
#include <retouch/resolution.h>
#include <plat/file.h>
#include <testkit/fixture.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

namespace scribetest {
namespace {

// stat does not open the file, so this works while a block holds the file for itself.
bool fileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// Kinds 1 and 3 have storage behind them. The others must be refused without touching the record,
// whatever pointers it holds.
TEST(MemBlk, KindsOutsideOneAndThreeAreRefused) {
  for (uint32_t kind : {0u, 2u, 5u, 7u}) {
    II_MEMBLK b{};
    b.dwSize = II_MEMBLK_SIZE;
    b.dwKind = kind;
    int marker = 0;
    // The address of a local stands in both pointers, so a call that used or released them would
    // show.
    b.lpData = b.hGlobal = &marker;
    II_MEMBLK before = b;
    EXPECT_EQ(fioAllocMemBlk(&b, 64), nullptr) << kind;
    EXPECT_EQ(fioGetMemBlkData(&b), nullptr) << kind;
    // Freeing an empty block, kind 0, counts as success; an unknown kind does not.
    EXPECT_EQ(fioFreeMemBlk(&b), kind == 0 ? 1u : 0u) << kind;
    EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0) << kind;
    // The common sub-routine rule hands out the stored pointer instead.
    EXPECT_EQ(fioGetMemBlkData(&b, FioKindRule::StoredPointer), &marker);
    // Under this rule nothing is allocated: the requested size is ignored and the pointer comes
    // back as it was.
    EXPECT_EQ(fioAllocMemBlk(&b, 64, FioKindRule::StoredPointer), &marker);
  }
}

TEST(MemBlk, GlobalBlockIsZeroedAndFreedToNull) {
  II_MEMBLK b = globalBlock(100);
  auto* p = static_cast<uint8_t*>(b.lpData);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(b.hGlobal, b.lpData);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
  // The capacity may be larger than asked for, so the test sets just a lower bound.
  EXPECT_GE(fioMemBlkCapacity(&b), 100u);
  b.lpData = nullptr;  // a reader takes the handle as the pointer
  EXPECT_EQ(fioGetMemBlkData(&b), p);
  EXPECT_EQ(fioFreeMemBlk(&b), 1u);
  EXPECT_EQ(b.hGlobal, nullptr);
  EXPECT_EQ(fioGetMemBlkData(&b), nullptr);
  // The kind survives the free, so the block can be allocated again without being set up anew.
  EXPECT_EQ(b.dwKind, II_MEMBLK_GLOBAL);
}

TEST(MemBlk, FileBlockKeepsBytesOnShrinkAndIsDeletedOnFree) {
  testkit::TempFolder folder;
  std::string path = folder.at("block.tmp");
  II_MEMBLK b{};
  b.dwSize = II_MEMBLK_SIZE;
  b.dwKind = II_MEMBLK_FILE;
  std::strcpy(b.szPath, path.c_str());

  auto* p = static_cast<uint8_t*>(fioAllocMemBlk(&b, 10000));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(fileExists(path));
  EXPECT_EQ(p[9999], 0);
  // The backing file is not shared with any other open.
  plat::file::File other;
  EXPECT_EQ(other.openRead(path), plat::file::Status::SharingViolation);
  for (int i = 0; i < 100; ++i) p[i] = static_cast<uint8_t>(i);
  // The file may be mapped at another address after the size changes, so the returned pointer
  // replaces the old one.
  p = static_cast<uint8_t*>(fioAllocMemBlk(&b, 50));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(p[i], i);
  // Unlike a global block, a file block has exactly the size asked for.
  EXPECT_EQ(fioMemBlkCapacity(&b), 50u);

  EXPECT_EQ(fioFreeMemBlk(&b), 1u);
  EXPECT_FALSE(fileExists(path));
  EXPECT_EQ(b.hFile, nullptr);
  EXPECT_EQ(b.hMapping, nullptr);
  EXPECT_EQ(b.lpData, nullptr);
  // The path stays in the record, and the allocation below depends on it to create the file again.
  EXPECT_EQ(std::string(b.szPath), path);

  // A later allocation creates the file again under the same name, and a
  // block whose view was dropped maps it again when touched.
  p = static_cast<uint8_t*>(fioAllocMemBlk(&b, 8));
  ASSERT_NE(p, nullptr);
  p[0] = 42;
  EXPECT_TRUE(fileExists(path));
  fioAllocMemBlk(&b, 8);
  EXPECT_EQ(static_cast<uint8_t*>(fioGetMemBlkData(&b))[0], 42);
  EXPECT_EQ(fioFreeMemBlk(&b), 1u);
}

TEST(MemBlk, FileBlockThatCannotBeCreatedOpensNothing) {
  II_MEMBLK b{};
  b.dwSize = II_MEMBLK_SIZE;
  b.dwKind = II_MEMBLK_FILE;
  std::strcpy(b.szPath, "/nonexistent-folder/x/block.tmp");
  EXPECT_EQ(fioAllocMemBlk(&b, 10), nullptr);
  EXPECT_EQ(b.hFile, nullptr);
  // An empty file has no mapping: the allocation of 0 bytes fails but the
  // next free releases what it opened.
  testkit::TempFolder folder;
  std::strcpy(b.szPath, folder.at("zero.tmp").c_str());
  EXPECT_EQ(fioAllocMemBlk(&b, 0), nullptr);
  EXPECT_NE(b.hFile, nullptr);
  EXPECT_EQ(fioFreeMemBlk(&b), 1u);
  EXPECT_EQ(b.hFile, nullptr);
}

// The results match floor(v * factor + 0.5): 1.5 gives 2, -1.5 gives -1 and -1.6 gives -2. What
// does not fit 32 bits is held at the nearest limit.
TEST(MemBlk, ScaleValueRoundsHalvesAndTruncatesTowardZero) {
  struct Case {
    int64_t v;
    float factor;
    int32_t want;
  } cases[] = {{-3, 0.5f, -1},
               {3, 0.5f, 2},
               {10, 1.0f, 10},
               {-10, 1.0f, -10},
               {-16, 0.1f, -2},
               {7, 2.0f, 14},
               {1, 0.2f, 0},
               {INT32_MAX, 4.0f, INT32_MAX},
               {INT32_MIN, 4.0f, INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(fioScaleValue(c.v, c.factor), c.want) << c.v << " x " << c.factor;
}

TEST(MemBlk, CopySkipsAbsentAreasAndPacks) {
  II_MEMBLK first = area(0, 10, 20, 30, 40, {item(II_ITEM_TEXT, {textPart("a")})});
  II_MEMBLK absent = emptySlot();
  absent.dwKind = II_MEMBLK_GLOBAL;  // a block without data
  II_MEMBLK third = area(2, 1, 2, 3, 4, {item(II_ITEM_RECT, {figurePart(0, 0, 5, 5, 2, 0)})});
  II_MEMBLK src = annotation({first, absent, third});

  II_MEMBLK dst = emptySlot();
  dst.dwKind = II_MEMBLK_GLOBAL;
  ASSERT_EQ(fioCopyAnnoInfo(&dst, dataOf<II_ANNOINFO>(src)), 1u);
  auto* info = dataOf<II_ANNOINFO>(dst);
  // The copied record keeps the source's dwSize, with room for three areas, although two are
  // counted.
  EXPECT_EQ(info->dwSize, dataOf<II_ANNOINFO>(src)->dwSize);
  ASSERT_EQ(info->dwNumAreas, 2u);
  EXPECT_EQ(areaOf(dst, 0)->lX, 10);
  // Area 2 has moved up into slot 1, because the block without data left no gap.
  EXPECT_EQ(areaOf(dst, 1)->dwAreaKind, 2u);
  // Different handles show a deep copy, so freeing one tree cannot pull memory from under the
  // other.
  EXPECT_NE(info->Area[0].hGlobal, dataOf<II_ANNOINFO>(src)->Area[0].hGlobal);
  EXPECT_STREQ(partOf<II_ANNOTEXT>(dst, 0, 0, 0)->szText, "a");
  EXPECT_EQ(partOf<II_ANNOFIG>(dst, 1, 0, 0)->lLineWidth, 2);
  // The slot left over by packing is empty and not a second reference to the last area.
  EXPECT_EQ(info->Area[2].dwKind, 0u);

  fioFreeAnnoInfo(&dst, 0);
  fioFreeAnnoInfo(&src, 0);
  EXPECT_EQ(dst.hGlobal, nullptr);
  EXPECT_EQ(src.hGlobal, nullptr);
  EXPECT_EQ(fioCopyAnnoInfo(&dst, nullptr), 0u);
}

TEST(MemBlk, CopyRefusesCountsAndSizesBeyondTheirBlocks) {
  II_MEMBLK src = annotation({area(0, 0, 0, 9, 9, {item(II_ITEM_TEXT, {textPart("x")})})});
  // The area claims more items than its record holds, the item's part a
  // size beyond its block.
  areaOf(src, 0)->dwNumItems = 1000000;
  partOf<II_ANNOTEXT>(src, 0, 0, 0)->dwSize = 1u << 30;
  II_MEMBLK dst = emptySlot();
  dst.dwKind = II_MEMBLK_GLOBAL;
  ASSERT_EQ(fioCopyAnnoInfo(&dst, dataOf<II_ANNOINFO>(src)), 1u);
  // The count is cut to what the area's record has room for, one item, and not taken from the
  // claim of a million.
  ASSERT_EQ(areaOf(dst, 0)->dwNumItems, 1u);
  // The part that overruns its block is dropped while its item stays, now without parts.
  EXPECT_EQ(itemOf(dst, 0, 0)->dwNumParts, 0u);
  fioFreeAnnoInfo(&dst, 0);
  // The true size goes back so that the tree is well formed again for the calls that follow.
  partOf<II_ANNOTEXT>(src, 0, 0, 0)->dwSize = static_cast<uint32_t>(II_ANNOTEXT_SIZE(1));
  // A root record is taken from its block only when the block holds it.
  EXPECT_EQ(fioAnnoOfBlock(&src), dataOf<II_ANNOINFO>(src));
  dataOf<II_ANNOINFO>(src)->dwSize = 1u << 30;
  // A dwSize larger than the block's capacity makes the root unusable as a whole, and it is not
  // shortened to fit.
  EXPECT_EQ(fioAnnoOfBlock(&src), nullptr);
  dataOf<II_ANNOINFO>(src)->dwSize = static_cast<uint32_t>(II_ANNOINFO_SIZE(1));
  fioFreeAnnoInfo(&src, 0);
  EXPECT_EQ(src.hGlobal, nullptr);
}

TEST(MemBlk, FreeKeepingTagsPacksTheSurvivors) {
  auto build = [] {
    return annotation(
        {area(0, 0, 0, 50, 50, {item(II_ITEM_TEXT, {textPart("t")}), item(II_ITEM_TAG, {textPart("tag")})}),
         area(1, 0, 0, 50, 50, {item(II_ITEM_RECT, {figurePart(0, 0, 1, 1, 1, 0)})})});
  };
  II_MEMBLK kept = build();
  // With 1 the Tag items are kept; with 0, as below, the whole tree goes, root included.
  fioFreeAnnoInfo(&kept, 1);
  auto* info = dataOf<II_ANNOINFO>(kept);
  ASSERT_NE(info, nullptr);
  // The second area held no Tag, so it is removed with its items.
  ASSERT_EQ(info->dwNumAreas, 1u);
  EXPECT_EQ(info->Area[1].dwKind, 0u);
  ASSERT_EQ(areaOf(kept, 0)->dwNumItems, 1u);
  // The Tag was item 1 and is now item 0; the slot it left must be cleared, or the same handle
  // would stand twice and be freed twice.
  EXPECT_EQ(itemOf(kept, 0, 0)->dwItemKind, II_ITEM_TAG);
  EXPECT_EQ(areaOf(kept, 0)->Item[1].dwKind, 0u);
  EXPECT_EQ(areaOf(kept, 0)->Item[1].hGlobal, nullptr);
  fioFreeAnnoInfo(&kept, 0);
  EXPECT_EQ(kept.hGlobal, nullptr);

  II_MEMBLK all = build();
  fioFreeAnnoInfo(&all, 0);
  EXPECT_EQ(all.hGlobal, nullptr);
  EXPECT_EQ(all.lpData, nullptr);
}

TEST(MemBlk, ScaleByOneGivesUnchangedNumbers) {
  II_MEMBLK src = annotation({area(0, 10, 20, 30, 40, {item(II_ITEM_TEXT, {textPart("hi", -12)}, 1, 2, 3, 4)})});
  II_MEMBLK dst = emptySlot();
  dst.dwKind = II_MEMBLK_GLOBAL;
  // No kernels are needed here, since the tree has no stamp to resample.
  ASSERT_EQ(fioScaleAnnoInfo(&dst, dataOf<II_ANNOINFO>(src), 1.0f, 0, nullptr), 1u);
  auto* a = areaOf(dst, 0);
  EXPECT_EQ(a->lX, 10);
  EXPECT_EQ(a->lHeight, 40);
  EXPECT_EQ(itemOf(dst, 0, 0)->lWidth, 3);
  EXPECT_EQ(partOf<II_ANNOTEXT>(dst, 0, 0, 0)->lfHeight, -12);
  EXPECT_STREQ(partOf<II_ANNOTEXT>(dst, 0, 0, 0)->szText, "hi");
  fioFreeAnnoInfo(&dst, 0);
  fioFreeAnnoInfo(&src, 0);
}

TEST(MemBlk, ScaleKeepsFontsAndArrowsVisible) {
  // dwArrow packs two sizes, at bit 8 and at bit 20, above low bits that are not sizes. Both sizes
  // are 1 here.
  II_MEMBLK src =
      annotation({area(0, -3, 3, 100, 100,
                       {item(II_ITEM_TEXT, {textPart("a", 10), textPart("b", -1)}),
                        item(II_ITEM_LINE, {figurePart(0, 0, 10, 10, 1, 0x10u | (1u << 8) | (1u << 20)),
                                            figurePart(0, 0, 10, 10, 1, 0x03u | (1u << 8) | (1u << 20))})})});
  II_MEMBLK dst = emptySlot();
  dst.dwKind = II_MEMBLK_GLOBAL;
  ASSERT_EQ(fioScaleAnnoInfo(&dst, dataOf<II_ANNOINFO>(src), 0.01f, 0, nullptr), 1u);
  // 10 * 0.01 rounds to 0, which would make the text vanish, so the height is held at 1.
  EXPECT_EQ(partOf<II_ANNOTEXT>(dst, 0, 0, 0)->lfHeight, 1);
  fioFreeAnnoInfo(&dst, 0);

  dst = emptySlot();
  dst.dwKind = II_MEMBLK_GLOBAL;
  ASSERT_EQ(fioScaleAnnoInfo(&dst, dataOf<II_ANNOINFO>(src), 0.5f, 0, nullptr), 1u);
  // Positions may be negative: -1.5 rounds to -1 while 1.5 on the next line rounds to 2.
  EXPECT_EQ(areaOf(dst, 0)->lX, -1);
  EXPECT_EQ(areaOf(dst, 0)->lY, 2);
  fioFreeAnnoInfo(&dst, 0);

  dst = emptySlot();
  dst.dwKind = II_MEMBLK_GLOBAL;
  ASSERT_EQ(fioScaleAnnoInfo(&dst, dataOf<II_ANNOINFO>(src), 0.1f, 0, nullptr), 1u);
  // The sign is kept when the height is held at its minimum: -0.1 becomes -1 and not 1.
  EXPECT_EQ(partOf<II_ANNOTEXT>(dst, 0, 0, 1)->lfHeight, -1);
  fioFreeAnnoInfo(&dst, 0);

  dst = emptySlot();
  dst.dwKind = II_MEMBLK_GLOBAL;
  ASSERT_EQ(fioScaleAnnoInfo(&dst, dataOf<II_ANNOINFO>(src), 0.2f, 0, nullptr), 1u);
  auto* arrowed = partOf<II_ANNOFIG>(dst, 0, 1, 0);
  // 1 * 0.2 would round both arrow sizes to 0, so each stays at 1; the line width is held in the
  // same way.
  EXPECT_EQ(arrowed->dwArrow, 0x10u | (1u << 8) | (1u << 20));
  EXPECT_EQ(arrowed->lLineWidth, 1);
  EXPECT_EQ(arrowed->lWidth, 2);
  EXPECT_EQ(partOf<II_ANNOFIG>(dst, 0, 1, 1)->dwArrow, 0x03u | (1u << 8) | (1u << 20));
  fioFreeAnnoInfo(&dst, 0);

  dst = emptySlot();
  dst.dwKind = II_MEMBLK_GLOBAL;
  ASSERT_EQ(fioScaleAnnoInfo(&dst, dataOf<II_ANNOINFO>(src), 3.0f, 0, nullptr), 1u);
  // Scaling by 3 changes both size fields from 1 to 3 and leaves the low bits alone.
  EXPECT_EQ(partOf<II_ANNOFIG>(dst, 0, 1, 0)->dwArrow, 0x10u | (3u << 8) | (3u << 20));
  fioFreeAnnoInfo(&dst, 0);
  fioFreeAnnoInfo(&src, 0);
}

TEST(MemBlk, ScaleWritesThePageNumberIntoPageNoItems) {
  II_MEMBLK src = annotation({area(0, 0, 0, 100, 100,
                                   {item(II_ITEM_PAGENO, {textPart("#", -12, 4), figurePart(0, 0, 1, 1, 1, 0)}),
                                    item(II_ITEM_TEXT, {textPart("plain")})})});
  // Page 0 means no number, so the item keeps its own text.
  for (uint32_t page : {0u, 12u}) {
    II_MEMBLK dst = emptySlot();
    dst.dwKind = II_MEMBLK_GLOBAL;
    ASSERT_EQ(fioScaleAnnoInfo(&dst, dataOf<II_ANNOINFO>(src), 2.0f, page, nullptr), 1u);
    auto* text = partOf<II_ANNOTEXT>(dst, 0, 0, 0);
    if (page == 0) {
      EXPECT_STREQ(text->szText, "#");
    } else {
      EXPECT_STREQ(text->szText, "12");
      EXPECT_EQ(text->dwTextLen, 2u);
      // Going from one character to two makes the part longer, so its record is built anew; the
      // checks below make sure that kind, font and scaled size came along.
      EXPECT_EQ(text->dwSize, 326u);
      EXPECT_EQ(text->dwPartKind, 4u);
      EXPECT_EQ(text->lWidth, 60);
      EXPECT_EQ(text->lfHeight, -24);
      EXPECT_STREQ(text->szFaceName, "Sans");
    }
    // An ordinary text item is left alone even when a page number is given.
    EXPECT_STREQ(partOf<II_ANNOTEXT>(dst, 0, 1, 0)->szText, "plain");
    fioFreeAnnoInfo(&dst, 0);
  }
  fioFreeAnnoInfo(&src, 0);
}

TEST(MemBlk, ScaleResamplesStamps) {
  // A 16 x 8 black-and-white stamp, left half black.
  II_MEMBLK stampBlock = globalBlock(II_ANNOSTAMP_SIZE(2 * 8));
  auto* s = dataOf<II_ANNOSTAMP>(stampBlock);
  // The 16 bytes are 8 lines of 2, one bit a pixel.
  s->dwSize = static_cast<uint32_t>(II_ANNOSTAMP_SIZE(16));
  s->dwPartKind = II_PART_STAMP;
  s->lWidth = 16;
  s->lHeight = 8;
  s->dwImgType = 0;
  s->dwBpp = 1;
  s->dwNumHPxl = 16;
  s->dwNumVPxl = 8;
  s->wNumColors = 2;
  s->byPalette[3] = s->byPalette[4] = s->byPalette[5] = 255;
  s->dwImgSize = 16;
  s->dwLineBytes = 2;
  s->dwNumLines = 8;
  uint8_t* bits = iiStampBits(s);
  for (int y = 0; y < 8; ++y) bits[2 * y] = 0x00, bits[2 * y + 1] = 0xFF;
  // The tree takes over the stamp's block and frees it with the rest, while `s` still points into
  // it and is used further down to change the source.
  II_MEMBLK src = annotation({area(0, 0, 0, 100, 100, {item(II_ITEM_STAMP, {stampBlock})})});

  FioImageKernels kernels{&icCalculateBytesOf1Line, &icResolutionConvert};
  II_MEMBLK dst = emptySlot();
  dst.dwKind = II_MEMBLK_GLOBAL;
  ASSERT_EQ(fioScaleAnnoInfo(&dst, dataOf<II_ANNOINFO>(src), 2.0f, 0, &kernels), 1u);
  auto* big = partOf<II_ANNOSTAMP>(dst, 0, 0, 0);
  EXPECT_EQ(big->dwNumHPxl, 32u);
  EXPECT_EQ(big->dwNumVPxl, 16u);
  // 32 pixels at one bit are 4 bytes a line, and 16 lines of them make 64.
  EXPECT_EQ(big->dwLineBytes, 4u);
  EXPECT_EQ(big->dwImgSize, 64u);
  // The part's size must follow the new pixels: 851 bytes of record before them, then 64.
  EXPECT_EQ(big->dwSize, 851u + 64u);
  EXPECT_EQ(big->lWidth, 32);
  EXPECT_EQ(big->wNumColors, 2);
  // Byte 0 lies in the left half and byte 3 in the right, so black and white are still on their
  // sides after resampling.
  EXPECT_EQ(iiStampBits(big)[0], 0x00);
  EXPECT_EQ(iiStampBits(big)[3], 0xFF);
  fioFreeAnnoInfo(&dst, 0);

  // Without kernels, or with pixels that overrun the part, the stamp only moves.
  s->dwNumLines = 800;
  for (const FioImageKernels* k :
       {static_cast<const FioImageKernels*>(nullptr), static_cast<const FioImageKernels*>(&kernels)}) {
    dst = emptySlot();
    dst.dwKind = II_MEMBLK_GLOBAL;
    ASSERT_EQ(fioScaleAnnoInfo(&dst, dataOf<II_ANNOINFO>(src), 2.0f, 0, k), 1u);
    auto* same = partOf<II_ANNOSTAMP>(dst, 0, 0, 0);
    // The pixels stay at 16 across while the size on the page, checked next, still doubles to 32.
    EXPECT_EQ(same->dwNumHPxl, 16u);
    EXPECT_EQ(same->lWidth, 32);
    fioFreeAnnoInfo(&dst, 0);
  }
  fioFreeAnnoInfo(&src, 0);
}

}  // namespace
}  // namespace scribetest
