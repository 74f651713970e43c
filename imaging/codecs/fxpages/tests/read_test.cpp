// Reading: opening, the directory chain, the page table, tag lookup and
// strips, on hand-made files of both byte orders.
#include <cstring>

#include "fxpages_test_util.h"
#include <testkit/tiff_builder.h>

namespace {

using fxtest::Handle;
using testkit::TiffBuilder;

class ReadTest : public testkit::SuiteRootTest {
 protected:
  // Calls without a name overwrite the same in.tif. A test that keeps one file open while it
  // writes others gives the first a name of its own.
  std::string file(const std::string& bytes, const std::string& name = "in.tif") {
    std::string path = rootPath(name);
    EXPECT_TRUE(testkit::writeFile(path, bytes));
    return path;
  }
};

TEST_F(ReadTest, RefusesWhatIsNotAReadableTiff) {
  std::string onePage = TiffBuilder().faxPage(8, 1, "x").build();
  std::string pastEnd = onePage;
  // Bytes 4 to 7 of the header hold the offset of the first directory, low byte first in this
  // file, so this makes the offset at least 240.
  pastEnd[4] = char(0xF0);  // the first directory lies beyond the end
  std::string cutEntries = onePage.substr(0, onePage.size() - 20);
  // The byte strings are given with their lengths because a header contains zero bytes, at which a
  // plain C string would end.
  struct Case {
    const char* what;
    std::string bytes;
    uint16_t code;
  } cases[] = {
      {"version 43", std::string("II\x2B\0\x08\0\0\0", 8), TIF_ERR_FORMAT},
      {"no byte-order mark", std::string("IM\x2A\0\x08\0\0\0", 8), TIF_ERR_FORMAT},
      {"7 bytes", std::string("II\x2A\0\x08\0\0", 7), TIF_ERR_READ},
      {"first directory 0", std::string("II\x2A\0\0\0\0\0", 8), TIF_ERR_NO_IFD},
      {"directory past the end", pastEnd, TIF_ERR_READ},
      {"directory cut short", cutEntries, TIF_ERR_READ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The start value is none of the expected codes, so a call that fails without setting rc is
    // noticed.
    uint16_t rc = 0xFFFF;
    EXPECT_EQ(fxtest::openRead(file(c.bytes), &rc), nullptr);
    EXPECT_EQ(rc, c.code);
  }
  uint16_t rc = 0;
  EXPECT_EQ(fxtest::openRead(rootPath("missing.tif"), &rc), nullptr);
  EXPECT_EQ(rc, TIF_ERR_OPEN);
  // The file itself is readable here, so the refusal can only come from the mode.
  EXPECT_EQ(TIFOpen(file(onePage).c_str(), 3, 0, 0, &rc), nullptr);
  EXPECT_EQ(rc, TIF_ERR_STATE);
}

TEST_F(ReadTest, TagValuesComeInTheFormTheirTagFixesInBothByteOrders) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "MM" : "II");
    // The page mixes entries stored in the usual type with some stored in another integer type,
    // and adds two entries with a count of 2 where one value is expected.
    std::string bytes = TiffBuilder(big)
                            .page()
                            .shortValue(256, 1728)
                            .longValue(257, 2287)
                            .longValue(259, 4)   // a LONG where a SHORT belongs
                            .shortValue(292, 5)  // a SHORT where a LONG belongs
                            .ascii(269, std::string("abc\0", 4))
                            .ascii(270, std::string("abcd\0", 5))
                            .ascii(305, "no terminator")
                            .longs(254, {1, 2})
                            .raw(283, 5, 2, 8)
                            .rational(282, 408, 2)
                            .shorts(297, {3, 10})
                            .build();
    Handle h(fxtest::openRead(file(bytes)));
    ASSERT_TRUE(h.get());
    uint32_t u32 = 0;
    EXPECT_EQ(TIFGetField(h, 256, &u32), TIF_OK);
    EXPECT_EQ(u32, 1728u);
    EXPECT_EQ(TIFGetField(h, 257, &u32), TIF_OK);
    EXPECT_EQ(u32, 2287u);
    uint16_t u16 = 0;
    // The stored LONG has to be converted, not copied. In an MM file its bytes are 00 00 00 04,
    // and copying the first two into u16 would give 0.
    EXPECT_EQ(TIFGetField(h, 259, &u16), TIF_OK);
    EXPECT_EQ(u16, 4);
    EXPECT_EQ(TIFGetField(h, 292, &u32), TIF_OK);
    EXPECT_EQ(u32, 5u);
    char text[TIF_TEXT_ROOM];
    // With its terminator this text takes 4 bytes and fits in the entry itself. The next one,
    // abcd, takes 5 and so lies elsewhere in the file, reached through an offset.
    EXPECT_EQ(TIFGetField(h, 269, text), TIF_OK);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(TIFGetField(h, 270, text), TIF_OK);
    EXPECT_STREQ(text, "abcd");
    // The stored text has no zero byte at its end, so the library has to add one for the caller.
    EXPECT_EQ(TIFGetField(h, 305, text), TIF_OK);
    EXPECT_STREQ(text, "no terminator");
    uint32_t rational[2] = {};
    EXPECT_EQ(TIFGetField(h, 282, rational), TIF_OK);
    EXPECT_EQ(rational[0], 408u);
    EXPECT_EQ(rational[1], 2u);
    uint16_t pair[2] = {};
    EXPECT_EQ(TIFGetField(h, 297, pair), TIF_OK);
    EXPECT_EQ(pair[0], 3);
    EXPECT_EQ(pair[1], 10);
    EXPECT_EQ(TIFGetField(h, 254, &u32), TIF_ERR_TAG);      // LONG with count 2
    EXPECT_EQ(TIFGetField(h, 283, rational), TIF_ERR_TAG);  // RATIONAL with count 2
    EXPECT_EQ(TIFGetField(h, 266, &u16), TIF_ERR_NO_TAG);
    // A negative tag is simply not found. It must not match an entry after conversion to an
    // unsigned type.
    EXPECT_EQ(TIFGetField(h, -1, &u16), TIF_ERR_NO_TAG);
  }
}

TEST_F(ReadTest, AFileNeverDecidesHowManyBytesLandAtTheCallersPointer) {
  // Entries whose stored type or count would overrun the caller's variable.
  std::string bytes = TiffBuilder()
                          .page()
                          .raw(258, 5, 1, 8)        // BitsPerSample as a RATIONAL
                          .raw(259, 2, 4000, 8)     // Compression as a long text
                          .raw(262, 3, 2, 0x10001)  // two SHORTs for a one-SHORT tag
                          .raw(266, 4, 1, 0x12345)  // a LONG too large for a SHORT tag
                          .raw(269, 2, 100000, 8)   // a text far longer than its room
                          .raw(270, 2, 0, 0)        // a text of no bytes
                          .raw(271, 2, 300, 8)
                          .raw(282, 3, 1, 7)  // a rational stored as a SHORT
                          .raw(297, 4, 1, 7)  // PageNumber as one LONG
                          .build();
  // The 300-byte text of tag 271 can now be read in full, so its refusal is due to its length and
  // not to the end of the file. The 100000 bytes claimed for tag 269 are still not there, yet
  // TIF_ERR_TAG is expected, so the length has to be judged before any read.
  bytes.resize(bytes.size() + 400, 'x');  // room for the long texts to be read
  Handle h(fxtest::openRead(file(bytes)));
  ASSERT_TRUE(h.get());
  // The value has room for the largest fixed-size result, a rational of two LONGs. The area behind
  // it is as large as a full text, so an overrun of that size lands in the struct, where it is
  // seen.
  struct Guarded {
    uint8_t before[8];
    uint8_t value[8];
    uint8_t after[TIF_TEXT_ROOM];
  };
  struct Case {
    int32_t tag;
    uint16_t code;
  } cases[] = {{258, TIF_ERR_TAG},  {259, TIF_ERR_TAG}, {262, TIF_ERR_TAG}, {266, TIF_ERR_TAG}, {269, TIF_ERR_TAG},
               {270, TIF_ERR_READ}, {271, TIF_ERR_TAG}, {282, TIF_ERR_TAG}, {297, TIF_ERR_TAG}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Guarded g;
    std::memset(&g, 0xA5, sizeof g);
    EXPECT_EQ(TIFGetField(h, c.tag, g.value), c.code);
    for (uint8_t b : g.before) EXPECT_EQ(b, 0xA5);
    // The value itself must stay untouched too: a refused tag leaves nothing half written.
    for (uint8_t b : g.value) EXPECT_EQ(b, 0xA5);
    for (uint8_t b : g.after) EXPECT_EQ(b, 0xA5);
  }
}

// Each page covers a different gap in the tags. The first has T4Options, the second no options
// entry, and the third has no fill order or photometric entry and a resolution that cannot be
// divided.
TiffBuilder threePages(bool big = false) {
  TiffBuilder b(big);
  b.faxPage(1728, 2287, "page one", 3).longValue(292, 5);
  b.faxPage(1728, 1143, "page two", 4);
  b.page()
      .longValue(256, 2048)
      .longValue(257, 10)
      .shortValue(259, 1)
      .rational(282, 200, 0)  // a zero denominator
      .rational(283, 100, 1)
      .strips({"three"});
  return b;
}

TEST_F(ReadTest, PageTableDescribesEveryPage) {
  Handle h(fxtest::openRead(file(threePages(true).build())));
  ASSERT_TRUE(h.get());
  uint16_t pages = 0;
  ASSERT_EQ(TIFGetTotalPage(h, &pages), TIF_OK);
  EXPECT_EQ(pages, 3);
  TIFPAGEATTR a[3];
  for (uint32_t i = 0; i < 3; ++i) ASSERT_EQ(TIFGetPageAttr(h, i, &a[i]), TIF_OK);
  EXPECT_EQ(+a[0].width, 1728u);
  EXPECT_EQ(+a[0].length, 2287u);
  EXPECT_EQ(+a[0].xResolution, 204);
  EXPECT_EQ(+a[0].yResolution, 196);
  EXPECT_EQ(+a[0].strips, 1);
  EXPECT_EQ(+a[0].compression, 3);
  EXPECT_EQ(+a[0].codingOptions, 5);
  EXPECT_EQ(+a[0].fillOrder, 2);
  EXPECT_EQ(+a[0].photometric, 0);
  EXPECT_EQ(+a[1].compression, 4);
  EXPECT_EQ(+a[1].codingOptions, 0);  // no T6Options: TIFF's default
  // 200/0 is reported as 0 instead of being divided.
  EXPECT_EQ(+a[2].xResolution, 0);
  EXPECT_EQ(+a[2].yResolution, 100);
  // 255 stands for a tag the page does not have, here fill order and, below, photometric.
  EXPECT_EQ(+a[2].fillOrder, 255);
  EXPECT_EQ(+a[2].photometric, 255);
  EXPECT_EQ(TIFGetPageAttr(h, 3, &a[0]), TIF_ERR_NO_IFD);
  EXPECT_EQ(TIFPageSeek(h, 3), TIF_ERR_NO_IFD);

  // Building the table left page 0 current.
  uint32_t length = 0;
  EXPECT_EQ(TIFGetField(h, 257, &length), TIF_OK);
  EXPECT_EQ(length, 2287u);
  ASSERT_EQ(TIFPageSeek(h, 2), TIF_OK);
  // Failing to move on must leave the current directory as it was, which the next read relies on.
  EXPECT_EQ(TIFReadDirectory(h), TIF_ERR_NO_IFD);
  EXPECT_EQ(TIFGetField(h, 257, &length), TIF_OK);  // the last page is still readable
  EXPECT_EQ(length, 10u);
  ASSERT_EQ(TIFPageSeek(h, 0), TIF_OK);
  EXPECT_EQ(TIFReadDirectory(h), TIF_OK);
  EXPECT_EQ(TIFGetField(h, 257, &length), TIF_OK);
  EXPECT_EQ(length, 1143u);
}

TEST_F(ReadTest, APageWithoutAResolutionFailsTheCount) {
  TiffBuilder b;
  b.faxPage(8, 1, "a");
  // Only tag 282 is left out. One such page fails the count for the whole file, while
  // TIFReadDirectory does not need the resolution.
  b.page().longValue(256, 8).longValue(257, 1).shortValue(259, 1).rational(283, 1, 1).strips({"b"});
  Handle h(fxtest::openRead(file(b.build())));
  ASSERT_TRUE(h.get());
  uint16_t pages = 0;
  EXPECT_EQ(TIFGetTotalPage(h, &pages), TIF_ERR_NO_TAG);
  EXPECT_EQ(TIFReadDirectory(h), TIF_OK);  // walking on still works
}

TEST_F(ReadTest, ChainsThatLoopEndWhereTheyComeBack) {
  // The last page points back to the first page, the second or itself. Each time there are three
  // different directories, so a walk from the first makes two steps and must then stop.
  for (size_t target : {0u, 1u, 2u}) {
    SCOPED_TRACE(target);
    std::string bytes = threePages().loopTo(target).build();
    Handle walk(fxtest::openRead(file(bytes)));
    ASSERT_TRUE(walk.get());
    int steps = 0;
    while (TIFReadDirectory(walk) == TIF_OK) ++steps;
    EXPECT_EQ(steps, 2);
    // A fresh handle checks the loop through the page table as well, apart from the step-by-step
    // walk above.
    Handle h(fxtest::openRead(file(bytes)));
    uint16_t pages = 0;
    ASSERT_EQ(TIFGetTotalPage(h, &pages), TIF_OK);
    EXPECT_EQ(pages, 3);
  }
}

TEST_F(ReadTest, LongChainsCountAtMostTenThousandPages) {
  TiffBuilder b;
  // All the pages share one strip, a single byte at offset 8, which keeps the file small. The
  // table stops at 10000 although the chain has 2000 pages more.
  for (int i = 0; i < 12000; ++i) {
    b.page()
        .longValue(256, 8)
        .longValue(257, 1)
        .shortValue(259, 1)
        .rational(282, 1, 1)
        .rational(283, 1, 1)
        .longValue(273, 8)
        .longValue(279, 1);
  }
  Handle h(fxtest::openRead(file(b.build())));
  ASSERT_TRUE(h.get());
  uint16_t pages = 0;
  ASSERT_EQ(TIFGetTotalPage(h, &pages), TIF_OK);
  EXPECT_EQ(pages, 10000);
  EXPECT_EQ(TIFPageSeek(h, 9999), TIF_OK);
  // From page 9999, the last one counted, the walk ends as well, although the file has a directory
  // after it.
  EXPECT_EQ(TIFReadDirectory(h), TIF_ERR_NO_IFD);
}

TEST_F(ReadTest, StripTablesLocateEveryStripOfThePage) {
  // The strip is longer than two full buffers: 150000 bytes are read as 65536, 65536 and 18928,
  // and a last call delivers 0 to mark the end.
  std::string big(150000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7);
  TiffBuilder b;
  b.page().longValue(256, 8).longValue(257, 3).shortValue(259, 1).rational(282, 1, 1).rational(283, 1, 1).strips(
      {"first", big, "third"});
  b.page().longValue(256, 8).longValue(257, 2).shortValue(259, 1).rational(282, 1, 1).rational(283, 1, 1).strips(
      {"p1 s0", "p1 s1"}, true);
  Handle h(fxtest::openRead(file(b.build())));
  ASSERT_TRUE(h.get());

  // Strips count from 0, so 3 is one past the last of this page's three.
  EXPECT_EQ(TIFStripSeek(h, 3), TIF_ERR_SEEK);
  ASSERT_EQ(TIFStripSeek(h, 1), TIF_OK);
  uint32_t got = 0;
  std::vector<char> buf(65536);
  std::vector<uint32_t> pieces;
  uint32_t phase = TIF_PHASE_START;
  std::string read;
  do {
    ASSERT_EQ(TIFReadRawCont(h, phase, buf.data(), 65536, &got), TIF_OK);
    pieces.push_back(got);
    read.append(buf.data(), got);
    phase = TIF_PHASE_CONTINUE;
  } while (got);
  EXPECT_EQ(pieces, (std::vector<uint32_t>{65536, 65536, 18928, 0}));
  EXPECT_EQ(read, big);
  // The next strip became current.
  EXPECT_EQ(fxtest::readStripInPieces(h, 2), "third");
  EXPECT_EQ(TIFReadRawCont(h, 3, buf.data(), 10, &got), TIF_ERR_STATE);
  // A buffer of no bytes is an error, because a successful read of 0 bytes would look like the end
  // of the strip.
  EXPECT_EQ(TIFReadRawCont(h, TIF_PHASE_START, buf.data(), 0, &got), TIF_ERR_READ);

  uint32_t offset = 0, count = 0;
  // The table gives any strip of the page, whichever one is current.
  EXPECT_EQ(TIFStripGet(h, 0, &offset, &count), TIF_OK);
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(TIFStripGet(h, 3, &offset, &count), TIF_ERR_SEEK);

  // Page 1's strips after page 0's, with SHORT byte counts.
  EXPECT_EQ(fxtest::readPageStrips(h, 0), (std::vector<std::string>{"first", big, "third"}));
  EXPECT_EQ(fxtest::readPageStrips(h, 1), (std::vector<std::string>{"p1 s0", "p1 s1"}));
}

TEST_F(ReadTest, BadStripTablesGiveCodes) {
  Handle single(fxtest::openRead(file(TiffBuilder().faxPage(8, 1, "only").build(), "single.tif")));
  // Seeking is refused on a page with one strip, even to strip 0. This is why readPageStrips takes
  // the size from tag 279 for such pages.
  EXPECT_EQ(TIFStripSeek(single, 0), TIF_ERR_SEEK);
  EXPECT_EQ(TIFStripRead(single), TIF_OK);  // a single strip is its own table
  uint32_t offset = 0, count = 0;
  EXPECT_EQ(TIFStripGet(single, 0, &offset, &count), TIF_OK);
  EXPECT_EQ(count, 4u);

  // Each case spoils the table in one way and has its own code. The count of 0xFFFFFFFF would need
  // almost 16 GiB of LONGs, a size that no longer fits in 32 bits.
  struct Case {
    const char* what;
    TiffBuilder file;
    uint16_t code;
  } cases[] = {
      {"3 offsets, 4 counts", std::move(TiffBuilder().page().longs(273, {8, 8, 8}).longs(279, {1, 1, 1, 1})),
       TIF_ERR_SEEK},
      {"counts of 4 billion strips", std::move(TiffBuilder().page().longs(273, {8, 8}).raw(279, 4, 0xFFFFFFFF, 8)),
       TIF_ERR_READ},
      {"offsets as rationals", std::move(TiffBuilder().page().raw(273, 5, 2, 8).longs(279, {1, 1})), TIF_ERR_TAG},
      {"no byte counts", std::move(TiffBuilder().page().longs(273, {8, 8})), TIF_ERR_NO_TAG},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Handle h(fxtest::openRead(file(c.file.build())));
    ASSERT_TRUE(h.get());
    EXPECT_EQ(TIFStripRead(h), c.code);
    // After a failed TIFStripRead there must be no table left to serve, not even a partly read
    // one.
    EXPECT_EQ(TIFStripGet(h, 0, &offset, &count), TIF_ERR_SEEK);
  }

  // A strip that runs past the end of the file.
  Handle cut(fxtest::openRead(file(TiffBuilder().page().longValue(273, 8).longValue(279, 1u << 30).build())));
  std::vector<char> buf(16);
  uint32_t got = 0;
  // The entry claims 1 GiB, but the 16 bytes asked for do exist from offset 8 on, so reading in
  // pieces can begin.
  EXPECT_EQ(TIFReadRawCont(cut, TIF_PHASE_START, buf.data(), 16, &got), TIF_OK);
  // TIFReadRaw is told no buffer size and buf holds 16 bytes, so the test depends on the strip
  // being refused before more than that is stored.
  EXPECT_EQ(TIFReadRaw(cut, buf.data()), TIF_ERR_READ);
}

TEST_F(ReadTest, TemporaryClosingKeepsTheHandle) {
  std::string path = file(threePages().build());
  Handle h(fxtest::openRead(path));
  ASSERT_TRUE(h.get());
  // Only a temporarily closed handle can be opened again; this one is still open.
  EXPECT_EQ(TIFReOpen(h), TIF_ERR_STATE);
  uint16_t pages = 0;
  ASSERT_EQ(TIFGetTotalPage(h, &pages), TIF_OK);
  ASSERT_EQ(TIFPageSeek(h, 2), TIF_OK);
  EXPECT_EQ(TIFTempClose(h, 1), TIF_OK);
  // Closing a second time is allowed and changes nothing.
  EXPECT_EQ(TIFTempClose(h, 1), TIF_OK);
  uint32_t v = 0;
  EXPECT_EQ(TIFGetField(h, 256, &v), TIF_ERR_STATE);
  // A kept page table is used as it is: a file with another page count
  // under the same name does not change it.
  testkit::writeFile(path, TiffBuilder().faxPage(99, 1, "x").build());
  ASSERT_EQ(TIFReOpen(h), TIF_OK);
  ASSERT_EQ(TIFGetTotalPage(h, &pages), TIF_OK);
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(TIFGetField(h, 256, &v), TIF_OK);  // page 0 is current again
  // The width comes from the new file: only the page table was kept, while tags are read from the
  // file again. The handle therefore reports 3 pages for a file that has 1.
  EXPECT_EQ(v, 99u);

  // Without keep the table is built anew.
  EXPECT_EQ(TIFTempClose(h, 0), TIF_OK);
  ASSERT_EQ(TIFReOpen(h), TIF_OK);
  ASSERT_EQ(TIFGetTotalPage(h, &pages), TIF_OK);
  EXPECT_EQ(pages, 1);

  // Closing a temporarily closed handle leaves the file alone, even when it is gone.
  EXPECT_EQ(TIFTempClose(h, 0), TIF_OK);
  std::remove(path.c_str());
  // A failed reopening must leave the handle in a state that can still be closed.
  EXPECT_EQ(TIFReOpen(h), TIF_ERR_CLOSE);
  EXPECT_EQ(h.close(), TIF_OK);
}

}  // namespace
