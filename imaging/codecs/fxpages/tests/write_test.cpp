// Writing: the page layout of each write kind, tags set before and after a
// page, stepping back over a page, and failures that must lose nothing.
#include <signal.h>
#include <sys/resource.h>

#include <cstring>

#include <plat/path.h>

#include "fxpages_test_util.h"

#include <plat/bytes.h>

namespace {

using fxtest::Handle;

// Byte i is seed + 13 * i cut to eight bits: seed 1 gives 1, 14, 27. Two different small seeds
// differ at every index, so a page found in another page's place fails the comparison. Seed 0
// starts with a zero byte, so the data must travel with its length.
std::string coded(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char(seed + i * 13);
  return s;
}

class WriteTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    path_ = rootPath("out.tif");
  }
  std::string path_;

  // A failed assertion here returns from this helper alone; the calling test records the failure
  // and runs on.
  static void writePage(TIFHANDLE* h, const std::string& data) {
    ASSERT_EQ(TIFWriteRaw(h, data.data(), uint32_t(data.size())), TIF_OK);
  }
  // Reads the written file back: its pages' strips.
  std::vector<std::string> pagesOf(const std::string& path) {
    // The callers close the writing handle first, because the page count and the last directory
    // are settled at the close.
    Handle r(fxtest::openRead(path));
    std::vector<std::string> out;
    uint16_t n = 0;
    // An open or count failure gives an empty list, which then fails the caller's comparison of
    // pages.
    if (!r.get() || TIFGetTotalPage(r, &n) != TIF_OK) return out;
    for (uint16_t i = 0; i < n; ++i) {
      auto strips = fxtest::readPageStrips(r, i);
      // A page with no strip or several becomes "?", so it shows up as a mismatch at its own index
      // instead of shifting the pages after it.
      out.push_back(strips.size() == 1 ? strips[0] : "?");
    }
    return out;
  }
};

TEST_F(WriteTest, AnEmptyFileIsItsHeader) {
  Handle h(fxtest::openWrite(path_, TIF_KIND_FX));
  ASSERT_TRUE(h.get());
  uint32_t size = 0;
  // Starts at 99 so that a close that leaves the count unset cannot pass as 0 pages.
  uint16_t pages = 99;
  ASSERT_EQ(h.close(&size, &pages), TIF_OK);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(pages, 0);
  // The header names offset 8 as the first directory even though the file ends there. The explicit
  // length 8 is needed because the literal contains zero bytes.
  EXPECT_EQ(testkit::readFile(path_), std::string("II\x2A\0\x08\0\0\0", 8));
}

TEST_F(WriteTest, PagesFollowOneAnotherAtTheirKindsOffsets) {
  Handle h(fxtest::openWrite(path_, TIF_KIND_FX));
  // With n data bytes a page's data area takes (n + 14) & ~3: 1000 gives 1012 and 77 gives 88. The
  // second directory is therefore at 398 + 1012 = 1410, its data 390 further on at 1800, and the
  // file ends at 1888.
  std::string one = coded(1000, 1), two = coded(77, 2);
  writePage(h, one);
  writePage(h, two);
  uint32_t size = 0;
  uint16_t pages = 0;
  ASSERT_EQ(h.close(&size, &pages), TIF_OK);
  std::string f = testkit::readFile(path_);
  EXPECT_EQ(pages, 2);
  // Page 1: directory at 8, data at 398; page 2 at 398 + 1012.
  EXPECT_EQ(plat::bytes::le16(&f[8]), 20);
  EXPECT_EQ(f.substr(398, 1000), one);
  // The link to the next directory follows the 2-byte entry count and 20 entries of 12 bytes, here
  // at offset 250.
  EXPECT_EQ(plat::bytes::le32(&f[8 + 2 + 20 * 12]), 1410u);
  EXPECT_EQ(plat::bytes::le16(&f[1410]), 20);
  EXPECT_EQ(f.substr(1800, 77), two);
  EXPECT_EQ(plat::bytes::le32(&f[1410 + 2 + 20 * 12]), 0u);  // the chain ends
  EXPECT_EQ(size, 1800u + ((77 + 14) & ~3u));
  EXPECT_EQ(f.size(), size);

  Handle r(fxtest::openRead(path_));
  ASSERT_EQ(TIFPageSeek(r, 1), TIF_OK);
  uint32_t rational[2];
  uint16_t pageNumber[2];
  uint32_t stripAt = 0;
  EXPECT_EQ(TIFGetField(r, 273, &stripAt), TIF_OK);
  EXPECT_EQ(stripAt, 1800u);
  // Entry 13 counted from 0, value field 8 bytes in. It points just past the directory: 1410 + 2 +
  // 240 + 4 = 1656.
  EXPECT_EQ(plat::bytes::le32(&f[1410 + 2 + 13 * 12 + 8]), 1656u);  // XResolution's value
  EXPECT_EQ(TIFGetField(r, 282, rational), TIF_OK);
  EXPECT_EQ(rational[0], 400u);
  EXPECT_EQ(TIFGetField(r, 297, pageNumber), TIF_OK);
  EXPECT_EQ(pageNumber[0], 1);
  char text[TIF_TEXT_ROOM];
  EXPECT_EQ(TIFGetField(r, 305, text), TIF_OK);
  EXPECT_STREQ(text, "RQTN Inc. TIFF-FX Library");
}

TEST_F(WriteTest, EachKindHasItsOwnDefaults) {
  // dataAt is the 8-byte header plus the directory and its outlying values. FAX: 2 + 16 * 12 + 4 =
  // 198, and two 8-byte resolutions make 214. The other two kinds have 144 bytes of values, so one
  // entry fewer moves the data from 390 to 378.
  struct Case {
    uint16_t kind;
    uint16_t entries;
    uint32_t dataAt;
    uint16_t compression, fillOrder;
    uint32_t xres, yres;
    bool options;
  } cases[] = {{TIF_KIND_FAX, 16, 8 + 214, 3, 2, 204, 198, true},
               {TIF_KIND_FX, 20, 8 + 390, 3, 1, 400, 400, true},
               {TIF_KIND_FX_JBIG, 19, 8 + 378, 9, 1, 400, 400, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    {
      // The inner scope ends the writing handle before the same path is opened for reading.
      Handle h(fxtest::openWrite(path_, c.kind));
      writePage(h, "12345");
    }
    Handle r(fxtest::openRead(path_));
    ASSERT_TRUE(r.get());
    TIFPAGEATTR a;
    ASSERT_EQ(TIFGetPageAttr(r, 0, &a), TIF_OK);
    // The unary plus hands over a promoted copy, so the macro binds no reference to a field of the
    // record.
    EXPECT_EQ(+a.compression, c.compression);
    EXPECT_EQ(+a.fillOrder, c.fillOrder);
    EXPECT_EQ(+a.xResolution, c.xres);
    EXPECT_EQ(+a.yResolution, c.yres);
    EXPECT_EQ(+a.photometric, 0);
    uint32_t v = 0;
    EXPECT_EQ(TIFGetField(r, 273, &v), TIF_OK);
    EXPECT_EQ(v, c.dataAt);
    EXPECT_EQ(TIFGetField(r, 292, &v), c.options ? TIF_OK : TIF_ERR_NO_TAG);
    // The directory starts at offset 8 and opens with its entry count. The string returned by
    // readFile lives until the end of the full expression, long enough for this read.
    EXPECT_EQ(plat::bytes::le16(testkit::readFile(path_).data() + 8), c.entries);
  }
}

TEST_F(WriteTest, BigEndianFilesAreBigEndianThroughout) {
  Handle h(fxtest::openWrite(path_, TIF_KIND_FAX, TIF_BIG_ENDIAN));
  uint32_t width = 1728;
  ASSERT_EQ(TIFSetField(h, 256, &width), TIF_OK);
  writePage(h, "abc");
  ASSERT_EQ(h.close(), TIF_OK);
  std::string f = testkit::readFile(path_);
  EXPECT_EQ(f.substr(0, 8), std::string("MM\0\x2A\0\0\0\x08", 8));
  // The first entry, after the count at offset 8: tag 254, type 4 (32-bit), count 1, value 2, each
  // with its high byte first.
  EXPECT_EQ(f.substr(10, 12), std::string("\0\xFE\0\x04\0\0\0\x01\0\0\0\x02", 12));  // NewSubfileType 2
  EXPECT_EQ(f.substr(22 + 8, 4), std::string("\0\0\x06\xC0", 4));                    // ImageWidth 1728
  // The 16-entry directory takes 198 bytes, so the X resolution lies directly behind it at offset
  // 206, as numerator and denominator.
  EXPECT_EQ(f.substr(8 + 198, 8), std::string("\0\0\0\xCC\0\0\0\x01", 8));           // 204/1
  Handle r(fxtest::openRead(path_));
  ASSERT_TRUE(r.get());
  EXPECT_EQ(fxtest::readPageStrips(r, 0), std::vector<std::string>{"abc"});
}

// Setting and resetting have separate rules: on a FAX page tag 296 can be reset but not set, and
// tag 273 the other way round. A change to one list must not be copied blindly to the other.
TEST_F(WriteTest, EachKindTakesItsOwnTags) {
  uint32_t value32[2] = {4, 1};
  struct Case {
    uint16_t kind;
    int32_t tag;
    bool reset;
    uint16_t code;
  } cases[] = {
      {TIF_KIND_FX_JBIG, 259, false, TIF_ERR_TAG},
      {TIF_KIND_FAX, 296, false, TIF_ERR_TAG},
      {TIF_KIND_FAX, 296, true, TIF_OK},
      {TIF_KIND_FAX, 273, true, TIF_ERR_TAG},
      {TIF_KIND_FAX, 273, false, TIF_OK},
      {TIF_KIND_FAX, 269, false, TIF_ERR_TAG},
      {TIF_KIND_FX, 269, true, TIF_OK},
      {TIF_KIND_FX_JBIG, 292, false, TIF_ERR_TAG},
      {TIF_KIND_FX, 300, false, TIF_ERR_TAG},
      {TIF_KIND_FX, 254, false, TIF_OK},
      {TIF_KIND_FAX, 254, false, TIF_ERR_TAG},
      {TIF_KIND_FX_JBIG, 278, true, TIF_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " tag " << c.tag << " reset " << c.reset);
    Handle h(fxtest::openWrite(path_, c.kind));
    // Resetting needs a finished page; without one it would answer TIF_ERR_STATE whatever the tag.
    writePage(h, "data");
    const char* text = "text";
    // Tag 269 is text and needs a terminated string; the other tags in the table read numbers from
    // the array.
    const void* value = (c.tag == 269) ? static_cast<const void*>(text) : value32;
    EXPECT_EQ((c.reset ? TIFResetField : TIFSetField)(h, c.tag, value), c.code);
  }
}

TEST_F(WriteTest, TheOptionsTagFollowsTheCompression) {
  Handle h(fxtest::openWrite(path_, TIF_KIND_FAX));
  uint32_t options = 5;
  uint16_t mmr = 4, mh = 3;
  // The options are set before the compression is chosen and are not set again. The value 5 has to
  // outlive both changes of compression and come out as tag 293 on the MMR page and as tag 292 on
  // the MH page.
  ASSERT_EQ(TIFSetField(h, 292, &options), TIF_OK);
  ASSERT_EQ(TIFSetField(h, 259, &mmr), TIF_OK);
  writePage(h, "mmr page");
  ASSERT_EQ(TIFSetField(h, 259, &mh), TIF_OK);
  writePage(h, "mh page");
  ASSERT_EQ(h.close(), TIF_OK);
  Handle r(fxtest::openRead(path_));
  uint32_t v = 0;
  EXPECT_EQ(TIFGetField(r, 292, &v), TIF_ERR_NO_TAG);
  EXPECT_EQ(TIFGetField(r, 293, &v), TIF_OK);
  EXPECT_EQ(v, 5u);
  // Moves the reader on to the second page, so the same query for tag 292 now succeeds.
  ASSERT_EQ(TIFReadDirectory(r), TIF_OK);
  EXPECT_EQ(TIFGetField(r, 292, &v), TIF_OK);
  EXPECT_EQ(v, 5u);
}

TEST_F(WriteTest, TextsUpTo31CharactersAreKept) {
  Handle h(fxtest::openWrite(path_, TIF_KIND_FX));
  std::string longest(31, 'x');
  EXPECT_EQ(TIFSetField(h, 269, longest.c_str()), TIF_OK);
  // One character too many is refused as a whole, not cut short, and the text set before it stays:
  // the third page below still reads back 31 characters.
  EXPECT_EQ(TIFSetField(h, 269, (longest + "y").c_str()), TIF_ERR_TAG);
  EXPECT_EQ(TIFSetField(h, 270, "abc"), TIF_OK);  // short enough to live in its entry
  EXPECT_EQ(TIFSetField(h, 306, "2024:01:02 03:04:05"), TIF_OK);
  uint16_t pageNumber[2] = {7, 7};
  EXPECT_EQ(TIFSetField(h, 297, pageNumber), TIF_OK);  // the writer sets its own
  for (int i = 0; i < 3; ++i) writePage(h, "page");
  ASSERT_EQ(h.close(), TIF_OK);
  Handle r(fxtest::openRead(path_));
  // Looking at the last of three pages shows that tags set once also hold for the pages that
  // follow. Its page number is 2, not the 7 given above.
  ASSERT_EQ(TIFPageSeek(r, 2), TIF_OK);
  char text[TIF_TEXT_ROOM];
  EXPECT_EQ(TIFGetField(r, 269, text), TIF_OK);
  EXPECT_EQ(text, longest);
  EXPECT_EQ(TIFGetField(r, 270, text), TIF_OK);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(TIFGetField(r, 306, text), TIF_OK);
  EXPECT_STREQ(text, "2024:01:02 03:04:05");
  EXPECT_EQ(TIFGetField(r, 297, pageNumber), TIF_OK);
  EXPECT_EQ(pageNumber[0], 2);
  EXPECT_EQ(pageNumber[1], 0);
}

TEST_F(WriteTest, PiecewisePagesEqualPagesWrittenInOneCall) {
  std::string data = coded(100000, 3);
  {
    Handle h(fxtest::openWrite(path_, TIF_KIND_FX, TIF_BIG_ENDIAN));
    writePage(h, data);
    writePage(h, "second");
  }
  std::string whole = testkit::readFile(path_);
  {
    Handle h(fxtest::openWrite(path_, TIF_KIND_FX, TIF_BIG_ENDIAN));
    // The refused calls mixed into this sequence must leave no trace, since the file is compared
    // byte for byte with the one written in whole pages.
    ASSERT_EQ(TIFWriteRawCont(h, TIF_PHASE_CONTINUE, "x", 1), TIF_ERR_STATE);
    ASSERT_EQ(TIFWriteRawCont(h, TIF_PHASE_START, data.data(), 0), TIF_ERR_WRITE);
    ASSERT_EQ(TIFWriteRawCont(h, TIF_PHASE_START, data.data(), 40000), TIF_OK);
    ASSERT_EQ(TIFWriteRaw(h, "no", 2), TIF_ERR_STATE);  // a page is under way
    // An empty middle piece is refused but does not spoil the page: the next piece is still
    // accepted. The pieces add up to 40000 + 50000 + 10000 = 100000 bytes.
    ASSERT_EQ(TIFWriteRawCont(h, TIF_PHASE_CONTINUE, data.data(), 0), TIF_ERR_WRITE);
    ASSERT_EQ(TIFWriteRawCont(h, TIF_PHASE_CONTINUE, data.data() + 40000, 50000), TIF_OK);
    ASSERT_EQ(TIFWriteRawCont(h, TIF_PHASE_END, data.data() + 90000, 10000), TIF_OK);
    ASSERT_EQ(TIFWriteRawCont(h, TIF_PHASE_START, "sec", 3), TIF_OK);
    ASSERT_EQ(TIFWriteRawCont(h, TIF_PHASE_CONTINUE, "ond", 3), TIF_OK);
    // The closing piece, unlike the others, may be empty; it just finishes the page.
    ASSERT_EQ(TIFWriteRawCont(h, TIF_PHASE_END, nullptr, 0), TIF_OK);
    ASSERT_EQ(TIFWriteRawCont(h, 3, "x", 1), TIF_ERR_STATE);
  }
  EXPECT_EQ(testkit::readFile(path_), whole);
  EXPECT_EQ(TIFWriteRaw(nullptr, "x", 1), TIF_ERR_STATE);
}

TEST_F(WriteTest, APageWrittenAgainAfterPageBackReplacesTheLastPage) {
  Handle h(fxtest::openWrite(path_, TIF_KIND_FX));
  EXPECT_EQ(TIFPageBack(h), TIF_ERR_PAGE_BACK);
  writePage(h, coded(500, 1));
  writePage(h, coded(600, 2));
  writePage(h, coded(3000, 3));
  ASSERT_EQ(TIFPageBack(h), TIF_OK);
  // Only one page can be stepped back over at a time; a second step is refused until another page
  // has been written.
  EXPECT_EQ(TIFPageBack(h), TIF_ERR_PAGE_BACK);
  uint32_t dpi[2] = {204, 1};
  // Tags set after the step back belong to the replacement page, not to the page that is now last.
  ASSERT_EQ(TIFSetField(h, 282, dpi), TIF_OK);
  ASSERT_EQ(TIFSetField(h, 269, "the new page"), TIF_OK);
  writePage(h, coded(40, 4));  // shorter than the page it replaces
  uint32_t size = 0;
  uint16_t pages = 0;
  ASSERT_EQ(h.close(&size, &pages), TIF_OK);
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(pagesOf(path_), (std::vector<std::string>{coded(500, 1), coded(600, 2), coded(40, 4)}));
  // Replacing 3000 bytes with 40 leaves old bytes beyond the new end, so the file has to be
  // shortened to the reported size.
  EXPECT_EQ(testkit::readFile(path_).size(), size);  // the old tail is gone
  Handle r(fxtest::openRead(path_));
  ASSERT_EQ(TIFPageSeek(r, 2), TIF_OK);
  uint32_t rational[2];
  char text[TIF_TEXT_ROOM];
  EXPECT_EQ(TIFGetField(r, 282, rational), TIF_OK);
  EXPECT_EQ(rational[0], 204u);
  EXPECT_EQ(TIFGetField(r, 269, text), TIF_OK);
  EXPECT_STREQ(text, "the new page");
}

TEST_F(WriteTest, ClosingAfterPageBackDropsThePageSteppedBackOver) {
  // With one page written nothing remains but the header; with two, the page with seed 0 remains.
  for (int written : {1, 2}) {
    SCOPED_TRACE(written);
    Handle h(fxtest::openWrite(path_, TIF_KIND_FAX));
    for (int i = 0; i < written; ++i) writePage(h, coded(100, char(i)));
    ASSERT_EQ(TIFPageBack(h), TIF_OK);
    uint16_t photometric = 1;
    // Changing a tag now changes the last page the file still holds (none
    // when the only page was stepped back over); the header stays as it is.
    EXPECT_EQ(TIFResetField(h, 262, &photometric), written == 1 ? TIF_ERR_STATE : TIF_OK);
    uint32_t size = 0;
    uint16_t pages = 0;
    ASSERT_EQ(h.close(&size, &pages), TIF_OK);
    EXPECT_EQ(pages, written - 1);
    std::string f = testkit::readFile(path_);
    EXPECT_EQ(f.size(), size);
    EXPECT_EQ(f.substr(0, 8), std::string("II\x2A\0\x08\0\0\0", 8));
    if (written == 2) {
      EXPECT_EQ(pagesOf(path_), std::vector<std::string>{coded(100, 0)});
      Handle r(fxtest::openRead(path_));
      TIFPAGEATTR a;
      ASSERT_EQ(TIFGetPageAttr(r, 0, &a), TIF_OK);
      // Pages start out with photometric 0, so a 1 here can come only from the reset above.
      EXPECT_EQ(+a.photometric, 1);
    }
  }
}

TEST_F(WriteTest, ResetFieldChangesTheLastPageAndTheNextPageIsAppended) {
  Handle h(fxtest::openWrite(path_, TIF_KIND_FX));
  uint32_t length = 100;
  EXPECT_EQ(TIFResetField(h, 257, &length), TIF_ERR_STATE);  // no page yet
  writePage(h, coded(300, 1));
  ASSERT_EQ(TIFResetField(h, 257, &length), TIF_OK);
  ASSERT_EQ(TIFResetField(h, 270, "changed"), TIF_OK);
  EXPECT_EQ(TIFResetField(h, 270, std::string(32, 'z').c_str()), TIF_ERR_TAG);
  // The reset writes into the earlier page. This page must still go to the end of the file, or it
  // would overwrite part of the first one.
  writePage(h, coded(50, 2));
  ASSERT_EQ(h.close(), TIF_OK);
  EXPECT_EQ(pagesOf(path_), (std::vector<std::string>{coded(300, 1), coded(50, 2)}));
  // A freshly opened reader stands on the first page, which was the last page when the fields were
  // reset.
  Handle r(fxtest::openRead(path_));
  uint32_t v = 0;
  char text[TIF_TEXT_ROOM];
  EXPECT_EQ(TIFGetField(r, 257, &v), TIF_OK);
  EXPECT_EQ(v, 100u);
  EXPECT_EQ(TIFGetField(r, 278, &v), TIF_OK);  // RowsPerStrip follows ImageLength
  EXPECT_EQ(v, 100u);
  EXPECT_EQ(TIFGetField(r, 270, text), TIF_OK);
  EXPECT_STREQ(text, "changed");
}

TEST_F(WriteTest, BadArgumentsNeverTouchAnExistingFile) {
  testkit::writeFile(path_, "precious");
  uint16_t rc = 0;
  // The byte order, and below it the kind, must be checked before the file is created or emptied;
  // otherwise the old content would be lost to a call that fails.
  EXPECT_EQ(fxtest::openWrite(path_, TIF_KIND_FX, 0x1234, &rc), nullptr);
  EXPECT_EQ(rc, TIF_ERR_STATE);
  EXPECT_EQ(fxtest::openWrite(path_, 4, TIF_LITTLE_ENDIAN, &rc), nullptr);
  EXPECT_EQ(rc, TIF_ERR_STATE);
  EXPECT_EQ(testkit::readFile(path_), "precious");
  // Here the arguments are valid and the file system refuses, hence the write error and not the
  // state error.
  EXPECT_EQ(fxtest::openWrite(rootPath("no/such/folder/x.tif"), TIF_KIND_FX, TIF_LITTLE_ENDIAN, &rc), nullptr);
  EXPECT_EQ(rc, TIF_ERR_WRITE);
  Handle h(fxtest::openWrite(path_, TIF_KIND_FX));
  EXPECT_EQ(TIFWriteRaw(h, "x", 0), TIF_ERR_WRITE);
  uint16_t pages = 0;
  EXPECT_EQ(TIFGetTotalPage(h, &pages), TIF_ERR_STATE);
}

TEST_F(WriteTest, AWindowsPathMapsIntoTheSuiteRoot) {
  // The drive letter becomes the lower-case folder "c" under the suite root. The folder has to
  // exist first, as opening for writing does not create it.
  ASSERT_TRUE(plat::path::ensureFolder(rootPath("c/Fax")));
  Handle h(TIFOpen("C:\\Fax\\page.tif", TIF_MODE_WRITE, TIF_KIND_FX, TIF_LITTLE_ENDIAN, nullptr));
  ASSERT_TRUE(h.get());
  writePage(h, "x");
  ASSERT_EQ(h.close(), TIF_OK);
  EXPECT_EQ(pagesOf(rootPath("c/Fax/page.tif")), std::vector<std::string>{"x"});
}

TEST_F(WriteTest, WritingGoesOnAcrossATemporaryClose) {
  Handle h(fxtest::openWrite(path_, TIF_KIND_FX));
  writePage(h, "one");
  ASSERT_EQ(TIFTempClose(h, 0), TIF_OK);
  // Between the temporary close and the reopening a write is refused, and the refused page must
  // not show up in the count of 2 below.
  EXPECT_EQ(TIFWriteRaw(h, "x", 1), TIF_ERR_STATE);
  ASSERT_EQ(TIFReOpen(h), TIF_OK);
  writePage(h, "two");
  ASSERT_EQ(TIFTempClose(h, 0), TIF_OK);
  uint16_t pages = 0;
  ASSERT_EQ(h.close(nullptr, &pages), TIF_OK);  // closes from the temporary close
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(pagesOf(path_), (std::vector<std::string>{"one", "two"}));
}

// Writes beyond a file-size limit fail as on a full disk.
class FileSizeLimit {
 public:
  // By default SIGXFSZ ends the process; with the signal ignored, the write itself fails and the
  // library can report it. The limit covers the whole process, so keep the scope of this object
  // small.
  explicit FileSizeLimit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    // Only the soft limit is lowered. The hard limit stays, which lets the destructor raise the
    // soft one again without privileges.
    lim.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  rlimit old_;
};

TEST_F(WriteTest, AFailedPageIsNeitherCountedNorLeftInTheFile) {
  Handle h(fxtest::openWrite(path_, TIF_KIND_FX));
  writePage(h, coded(1000, 1));
  {
    // The first page ends at 1410, so data of the next one starts at 1800. 20000 bytes would reach
    // 21800 and break the limit, while 1000 or 2000 bytes fit.
    FileSizeLimit limit(8000);
    std::string big = coded(20000, 2);
    EXPECT_EQ(TIFWriteRaw(h, big.data(), uint32_t(big.size())), TIF_ERR_WRITE);
    // In pieces: once a piece failed, the page cannot be finished.
    ASSERT_EQ(TIFWriteRawCont(h, TIF_PHASE_START, big.data(), 1000), TIF_OK);
    EXPECT_EQ(TIFWriteRawCont(h, TIF_PHASE_CONTINUE, big.data(), 19000), TIF_ERR_WRITE);
    // The end call reports the earlier failure although its own byte would fit, and it also
    // abandons the page. That is why the next call finds no page under way and gets the state
    // error.
    EXPECT_EQ(TIFWriteRawCont(h, TIF_PHASE_END, "x", 1), TIF_ERR_WRITE);
    EXPECT_EQ(TIFWriteRawCont(h, TIF_PHASE_CONTINUE, "x", 1), TIF_ERR_STATE);
    // A page that fits still goes in, right after the last good one.
    writePage(h, coded(2000, 3));
  }
  uint16_t pages = 0;
  // The limit is already lifted here, so the close can write freely. The count covers the page
  // before the failures and the one after them.
  ASSERT_EQ(h.close(nullptr, &pages), TIF_OK);
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(pagesOf(path_), (std::vector<std::string>{coded(1000, 1), coded(2000, 3)}));
}

TEST_F(WriteTest, APageUnderWayAtTheCloseIsNotPartOfTheFile) {
  Handle h(fxtest::openWrite(path_, TIF_KIND_FX));
  writePage(h, "done");
  // The page is started but never ended. The close still succeeds, and drops these 4 bytes rather
  // than finishing the page.
  ASSERT_EQ(TIFWriteRawCont(h, TIF_PHASE_START, "half", 4), TIF_OK);
  uint16_t pages = 0;
  ASSERT_EQ(h.close(nullptr, &pages), TIF_OK);
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(pagesOf(path_), std::vector<std::string>{"done"});
}

}  // namespace
