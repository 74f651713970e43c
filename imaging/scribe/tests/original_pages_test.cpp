// Pages of Original documents through the library's exports: line blocks in
// and out of the page buffer, the document's length rules, thumbnails,
// annotations, file information and deletes.
#include "backend.h"
#include "lines.h"
#include <testkit/scribe_support.h>
#include "store.h"

#include <plat/file.h>
#include <scribe/memblk.h>
#include <scribe/scribe.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace scribetest {
namespace {

namespace pdk = scribe::pdk;

// Builds the header of an uncompressed page held in one block. Lines are rounded up to a multiple
// of 4 bytes: 5 pixels of 24 bits take 15 bytes and get 16, 1001 pixels of 1 bit take 126 and get
// 128. Channel order and line order stay 0 unless the test sets them.
II_PGIMGINFO pageHeader(uint32_t type, uint32_t bpp, uint32_t width, uint32_t height, uint32_t res = 200) {
  II_PGIMGINFO p{};
  p.dwSize = II_PGIMGINFO_SIZE;
  p.dwImgType = type;
  p.dwBpp = bpp;
  p.dwXRes = p.dwYRes = res;
  p.dwNumHPxl = width;
  p.dwNumVPxl = height;
  p.dwLineBytes = uint32_t((scribe::unpaddedLineBytes(bpp, width) + 3) & ~3ull);
  p.dwNumLines = height;
  p.dwImgSize = p.dwLineBytes * height;
  // A 1-bit page needs its two palette entries: the first stays all zero, and bytes 3 to 5 make
  // the second one white.
  if (bpp == 1) {
    p.wNumColors = 2;
    p.byPalette[3] = p.byPalette[4] = p.byPalette[5] = 255;
  }
  return p;
}

// The tests write through the library's exports and look at the result through store_, which is
// opened on the same path, so they can tell what was stored from what a read gives back.
class OriginalPages : public ScribeTest {
 protected:
  // The base set-up and init() come first, then the backend for Original documents is put into the
  // frame's table. A fatal failure here makes GoogleTest skip the test body.
  void SetUp() override {
    ScribeTest::SetUp();
    ASSERT_EQ(init(), 1u);
    scribe::frame().backends[scribe::kFamilyOriginal] = &scribe::originalBackend();
    doc_ = rootPath("Bill.pdk");
    store_ = pdk::Store(doc_, "pdk");
  }

  // The memory rows of a page with every byte numbered, row r byte i = r * 7 + i.
  static void pattern(II_PGIMGINFO* p) {
    // Padding bytes are numbered too, and values wrap at 256. Rows count in memory order, so on a
    // bottom-up page row 0 is the bottom line of the picture.
    for (uint32_t r = 0; r < p->dwNumLines; ++r)
      for (uint32_t i = 0; i < p->dwLineBytes; ++i) iiPageBits(p)[r * p->dwLineBytes + i] = uint8_t(r * 7 + i);
  }

  // Writes page n of `pages`, its lines in the blocks given (first, last),
  // the last one marked as the page's end.
  uint32_t writePage(uint32_t n, uint32_t pages, const II_PGIMGINFO& h, uint8_t mode = 1,
                     std::vector<std::pair<uint32_t, uint32_t>> blocks = {}) {
    // No blocks given means one block with all lines. The last line is height - 1, so the header
    // must have at least one line.
    if (blocks.empty()) blocks = {{0, h.dwNumLines - 1}};
    ScribeOpenParam p = openRecord(FIAT_WRITE, doc_, CFILEFRM_RQTN, n, pages);
    p.PgImgInfo = h;
    p.byAnnoMode = mode;
    int8_t e = ScribeOpenFile(&p);
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and the next line leaves with 0.
    EXPECT_GE(e, 0);
    if (e < 0) return 0;
    ScribeAccessParam a = accessRecord(FIPA_PGIMGSBLK, h);
    pattern(static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&a.PgImg)));
    uint32_t result = 1;
    for (size_t i = 0; i < blocks.size(); ++i) {
      // The end mark goes to the last block in the list, whatever lines it holds: with {2, 2} and
      // {0, 1} the page ends with its top lines. A single block carries the end mark alone.
      a.byAcsFlg = i + 1 == blocks.size() ? FIPA_PGIMGEBLK : FIPA_PGIMGCBLK;
      a.dwStartLine = blocks[i].first;
      a.dwEndLine = blocks[i].second;
      // The result stays 1 only while each write returns 1; one that returns 0 clears it for good.
      result &= ScribeWriteFile(e, &a);
    }
    freeAccessRecord(a);
    ScribeCloseFile(e);
    return result;
  }

  // Reads page n whole into an image of the caller's orders.
  std::vector<uint8_t> readPage(uint32_t n, II_PGIMGINFO h, II_PGIMGINFO* info = nullptr) {
    ScribeOpenParam p = openRecord(FIAT_READ, doc_, CFILEFRM_RQTN, n, 1);
    // The wanted orders are given at the open, and the access record made from h below carries the
    // same ones.
    p.PgImgInfo.dwChannelOrder = h.dwChannelOrder;
    p.PgImgInfo.dwBottomUp = h.dwBottomUp;
    int8_t e = ScribeOpenFile(&p);
    EXPECT_GE(e, 0);
    if (e < 0) return {};
    // The open has filled the record by now, so this copy holds what the library reports for the
    // stored page, not what the caller asked for.
    if (info) *info = p.PgImgInfo;
    ScribeAccessParam a = accessRecord(FIPA_PGIMGSBLK | FIPA_PGIMGEBLK, h);
    EXPECT_EQ(ScribeReadFile(e, &a), 1u);
    auto* img = static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&a.PgImg));
    // The pixels are copied out, padding included, because the block is freed on the next line. An
    // open that fails gives an empty vector, which the callers' size checks catch.
    std::vector<uint8_t> out(iiPageBits(img), iiPageBits(img) + h.dwImgSize);
    freeAccessRecord(a);
    ScribeCloseFile(e);
    return out;
  }

  std::string doc_;
  pdk::Store store_;
};

TEST_F(OriginalPages, LinesRoundTripInEveryOrientationAndChannelOrder) {
  // A 24-bit page 5 pixels wide: 15 bytes a line, padded to 16 by the caller.
  II_PGIMGINFO w = pageHeader(6, 24, 5, 3);
  w.dwChannelOrder = 0;
  w.dwBottomUp = 0;
  // The bottom line is written before the two above it, so the lines must be placed by their
  // numbers and not by the order in which they arrive.
  ASSERT_EQ(writePage(1, 1, w, 1, {{2, 2}, {0, 1}}), 1u);
  pdk::Record r;
  ASSERT_TRUE(store_.readRecord(1, r));
  ASSERT_TRUE(r.image);
  EXPECT_EQ(r.image->size(), 15u * 3 + 827);  // unpadded lines plus 827
  struct Case {
    uint32_t order, bottomUp;
  } cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const auto& c : cases) {
    II_PGIMGINFO h = w;
    h.dwChannelOrder = c.order;
    h.dwBottomUp = c.bottomUp;
    std::vector<uint8_t> got = readPage(1, h);
    ASSERT_EQ(got.size(), 48u);
    for (uint32_t line = 0; line < 3; ++line) {
      uint32_t row = c.bottomUp ? 2 - line : line;
      for (uint32_t i = 0; i < 15; ++i) {
        // The other channel order swaps the first and third byte of each pixel: byte 3 must come
        // from 3 + 2 = 5, byte 5 from 3, and byte 4 stays. The loop stops at 15, so the padding
        // byte of each row is not compared.
        uint32_t src = c.order ? i / 3 * 3 + (2 - i % 3) : i;
        EXPECT_EQ(got[row * 16 + i], uint8_t(line * 7 + src)) << c.order << c.bottomUp << " line " << line << " " << i;
      }
    }
  }
}

TEST_F(OriginalPages, APageIsStoredInTheOrderItsWriterGave) {
  II_PGIMGINFO w = pageHeader(0, 1, 1001, 4);
  w.dwBottomUp = 1;
  ASSERT_EQ(writePage(1, 1, w), 1u);
  pdk::Record r;
  ASSERT_TRUE(store_.readRecord(1, r));
  ASSERT_TRUE(r.image);
  EXPECT_EQ(plat::bytes::le32(r.image->data() + 816), 126u);  // a 1-bit line 1001 pixels wide
  EXPECT_EQ(plat::bytes::le32(r.image->data() + 808), 1u);
  // The caller's top line (its last memory row) is the stored last row too.
  EXPECT_EQ((*r.image)[825 + 3 * 126], uint8_t(3 * 7));
  // Reading the bottom-up page top-down turns the rows over, so the writer's last memory row,
  // which starts with 3 * 7 = 21, arrives as the first one.
  II_PGIMGINFO top = w;
  top.dwBottomUp = 0;
  std::vector<uint8_t> got = readPage(1, top);
  ASSERT_EQ(got.size(), top.dwImgSize);
  EXPECT_EQ(got[0], uint8_t(3 * 7));
}

TEST_F(OriginalPages, TheDocumentIsAsLongAsAnnouncedAndTheLastCloseTrims) {
  II_PGIMGINFO h = pageHeader(2, 8, 8, 2);
  // Writing page 3 of 5 into a document that does not exist yet creates it at full length. The
  // other four pages are there as records that hold nothing but their number.
  ASSERT_EQ(writePage(3, 5, h), 1u);
  EXPECT_EQ(store_.pageCount(), 5u);
  for (uint32_t n : {1u, 2u, 4u, 5u}) {
    pdk::Record r;
    ASSERT_TRUE(store_.readRecord(n, r));
    EXPECT_EQ(r, (pdk::Record{n, {}, {}, {}})) << n;
  }
  // Page 5 in a page file beside the document; a rewrite with 3 pages cuts 4 and 5 off.
  std::string pageFile = rootPath("Bill.00005.tif");
  ASSERT_EQ(plat::file::replaceContent(pageFile, std::vector<uint8_t>{1, 2, 3}), plat::file::Status::Ok);
  // The reference is 20 bytes, the 14 characters of the name and 4 more, 38 in all, and its first
  // field holds that length. The name starts at byte 16, and the zeros left behind it end the
  // string.
  pdk::Bytes ref(20 + 14 + 4, 0);
  plat::bytes::putLe32(ref.data(), uint32_t(ref.size()));
  plat::bytes::putLe32(ref.data() + 4, 1);
  plat::bytes::putLe32(ref.data() + 8, 1);
  plat::bytes::putLe32(ref.data() + 12, 1);
  std::memcpy(ref.data() + 16, "Bill.00005.tif", 14);
  ASSERT_TRUE(store_.setImageBlock(5, ref));
  // Each open announces 3 pages, so after the last close pages 4 and 5 must be gone, and with page
  // 5 the file it referred to.
  for (uint32_t n = 1; n <= 3; ++n) ASSERT_EQ(writePage(n, 3, h), 1u);
  EXPECT_EQ(store_.pageCount(), 3u);
  EXPECT_NE(::access(pageFile.c_str(), F_OK), 0);
}

TEST_F(OriginalPages, DeletesTouchOnlyPlainPageFilesAndTheLastPageTakesTheDocument) {
  II_PGIMGINFO h = pageHeader(2, 8, 8, 2);
  ASSERT_EQ(writePage(1, 2, h), 1u);
  ASSERT_EQ(writePage(2, 2, h), 1u);
  // A crafted reference naming a file outside the document's folder.
  std::string outside = rootPath("victim.tif");
  ASSERT_EQ(plat::file::replaceContent(outside, std::vector<uint8_t>{1}), plat::file::Status::Ok);
  // The folder must exist before the store inside it can be created. From there, "../victim.tif"
  // leads back to the file written above.
  ASSERT_EQ(::mkdir(rootPath("sub").c_str(), 0755), 0);
  pdk::Store inner(rootPath("sub/Bill.pdk"), "pdk");
  ASSERT_TRUE(inner.create());
  ASSERT_TRUE(inner.lengthenTo(2));
  pdk::Bytes ref(20 + 13 + 4, 0);
  plat::bytes::putLe32(ref.data(), uint32_t(ref.size()));
  plat::bytes::putLe32(ref.data() + 4, 1);
  std::memcpy(ref.data() + 16, "../victim.tif", 13);
  ASSERT_TRUE(inner.setImageBlock(1, ref));
  // The delete still succeeds and removes the page. Only the file the reference leads to stays,
  // since its name is not a plain file name beside the document.
  EXPECT_TRUE(scribe::deleteOriginalPage(inner, 1));
  EXPECT_EQ(::access(outside.c_str(), F_OK), 0);
  EXPECT_EQ(inner.pageCount(), 1u);
  EXPECT_TRUE(scribe::deleteOriginalPage(inner, 1));
  EXPECT_FALSE(inner.exists());  // the only page took the document with it

  // The same through the exports: page 1 of the two-page document is opened for reading and
  // deleted by its handle, which leaves one page.
  ScribeOpenParam p = openRecord(FIAT_READ, doc_, CFILEFRM_RQTN, 1, 2);
  int8_t e = ScribeOpenFile(&p);
  ASSERT_GE(e, 0);
  EXPECT_EQ(ScribeDeleteFile(e), 1u);
  EXPECT_EQ(store_.pageCount(), 1u);
}

TEST_F(OriginalPages, ThumbnailsAndAnnotationsAreRecordsOfTheirPage) {
  II_PGIMGINFO h = pageHeader(2, 8, 100, 50);
  ASSERT_EQ(writePage(1, 1, h), 1u);
  // A stored 100 x 50 grey thumbnail and an annotation, written with mode 1.
  ScribeOpenParam p = openRecord(FIAT_WRITE, doc_, CFILEFRM_RQTN, 1, 1);
  // A size of 0 marks the page header as not given, since this open writes only a thumbnail and an
  // annotation to the page that already has an image.
  p.PgImgInfo.dwSize = 0;
  p.byAnnoMode = 1;
  int8_t e = ScribeOpenFile(&p);
  ASSERT_GE(e, 0);
  ScribeAccessParam a{};
  a.byAcsFlg = FIPA_TMBIMG | FIPA_ANNO;
  // All three blocks get their structure size, also the page image block, which this access does
  // not use.
  a.PgImg.dwSize = a.Tmb.dwSize = a.Anno.dwSize = II_MEMBLK_SIZE;
  a.Tmb.dwKind = II_MEMBLK_GLOBAL;
  auto* t = static_cast<II_TMBINFO*>(fioAllocMemBlk(&a.Tmb, II_TMBINFO_SIZE + 100 * 50));
  t->dwSize = II_TMBINFO_SIZE + 100 * 50;
  t->dwImgType = 2;
  t->dwBpp = 8;
  t->dwNumHPxl = 100;
  t->dwNumVPxl = 50;
  t->dwLineBytes = 100;
  t->dwNumLines = 50;
  t->dwImgSize = 5000;
  std::memset(t->byBits, 0x80, 5000);
  // The annotation is built from the inside out: a text part in an item, the item in an area, the
  // area in the annotation. The read below walks down the same levels in reverse.
  II_MEMBLK part = textPart("Paid");
  II_MEMBLK it1 = item(0, {part});
  II_MEMBLK ar1 = area(0, 0, 0, 100, 50, {it1});
  a.Anno = annotation({ar1});
  ASSERT_EQ(ScribeWriteFile(e, &a), 1u);
  freeAccessRecord(a);
  ScribeCloseFile(e);

  pdk::Record r;
  ASSERT_TRUE(store_.readRecord(1, r));
  // The image must still be there: writing the two other records may not drop the one written
  // first.
  ASSERT_TRUE(r.tmb && r.anno && r.image);
  EXPECT_EQ(r.tmb->size(), 5000u + 815);

  // Read back: the thumbnail fitted into a 64 x 64 box, the annotation tree.
  ScribeOpenParam q = openRecord(FIAT_READ, doc_, CFILEFRM_RQTN, 1, 1);
  e = ScribeOpenFile(&q);
  ASSERT_GE(e, 0);
  ScribeAccessParam b{};
  b.byAcsFlg = FIPA_TMBIMG | FIPA_ANNO;
  b.PgImg.dwSize = b.Tmb.dwSize = b.Anno.dwSize = II_MEMBLK_SIZE;
  b.Tmb.dwKind = b.Anno.dwKind = II_MEMBLK_GLOBAL;
  // The request is a header without pixels that names the type and the box; the library puts the
  // finished thumbnail into the same block.
  auto* req = static_cast<II_TMBINFO*>(fioAllocMemBlk(&b.Tmb, II_TMBINFO_SIZE));
  req->dwSize = II_TMBINFO_SIZE;
  req->dwImgType = 2;
  req->dwNumHPxl = req->dwNumVPxl = 64;
  ASSERT_EQ(ScribeReadFile(e, &b), 1u);
  auto* got = static_cast<II_TMBINFO*>(fioGetMemBlkData(&b.Tmb));
  // The longer side decides the scale: 100 goes to 64, so 50 goes to 32. An evenly grey picture
  // stays 0x80 at any scale.
  EXPECT_EQ(got->dwNumHPxl, 64u);
  EXPECT_EQ(got->dwNumVPxl, 32u);
  EXPECT_EQ(got->dwLineBytes % 4, 0u);
  EXPECT_EQ(got->byBits[0], 0x80);
  II_ANNOINFO* info = fioAnnoOfBlock(&b.Anno);
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->dwNumAreas, 1u);
  auto* ar = static_cast<II_ANNOAREA*>(fioGetMemBlkData(&info->Area[0]));
  ASSERT_NE(ar, nullptr);
  auto* it = static_cast<II_ANNOITEM*>(fioGetMemBlkData(&ar->Item[0]));
  ASSERT_NE(it, nullptr);
  auto* text = static_cast<II_ANNOTEXT*>(fioGetMemBlkData(&it->Part[0]));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(iiText(text), "Paid");
  freeAccessRecord(b);
  ScribeCloseFile(e);
}

// A stored thumbnail that already fits the box (grey or colour, either
// line order, the colour in either channel order) reads as the resolution
// conversion gives it, padding bytes included.
TEST_F(OriginalPages, AThumbnailOfTheAskedSizeReadsAsTheConversionGivesIt) {
  const scribe::ScribeBindings& b = scribe::frame().bind;
  // The conversion is what the result is measured against, so without its binding the test has
  // nothing to compare with.
  ASSERT_NE(b.icResolutionConvert, nullptr);
  // In each row the longer side is exactly 120, the size of the box asked for below, so fitting
  // leaves the dimensions as they are.
  struct Case {
    uint32_t type, bytesPerPixel, width, height, storedOrder, storedBottomUp, askedOrder, askedBottomUp;
  } cases[] = {{6, 3, 85, 120, 1, 1, 1, 1}, {6, 3, 120, 85, 0, 0, 0, 1}, {6, 3, 85, 120, 1, 0, 0, 1},
               {2, 1, 85, 120, 0, 1, 1, 0}, {2, 1, 120, 91, 1, 0, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.width << " x " << c.height);
    // Two extra bytes on each line and one extra line make the stored line length differ from the
    // one the width gives: 85 colour pixels take 255 bytes but lie 257 apart. Code that works out
    // the distance itself reads shifted lines.
    const uint32_t storedLine = c.width * c.bytesPerPixel + 2, storedLines = c.height + 1;  // slack beyond the image
    std::vector<uint8_t> stored(II_TMBINFO_SIZE - 3 + size_t(storedLine) * storedLines);
    II_TMBINFO s{};
    s.dwSize = uint32_t(stored.size());
    s.dwImgType = c.type;
    s.dwBpp = c.bytesPerPixel * 8;
    s.dwNumHPxl = c.width;
    s.dwNumVPxl = c.height;
    s.dwChannelOrder = c.storedOrder;
    s.dwBottomUp = c.storedBottomUp;
    s.dwLineBytes = storedLine;
    s.dwNumLines = storedLines;
    s.dwImgSize = storedLine * storedLines;
    std::memcpy(stored.data(), &s, II_TMBINFO_SIZE);
    // The fill comes after the header copy, so the header cannot overwrite pixels. The i / 251
    // term keeps the bytes from repeating every 256, which makes a misplaced line show.
    for (size_t i = 813; i < stored.size(); ++i) stored[i] = uint8_t(i * 37 + i / 251);

    II_MEMBLK out{};
    out.dwSize = II_MEMBLK_SIZE;
    out.dwKind = II_MEMBLK_GLOBAL;
    auto* req = static_cast<II_TMBINFO*>(fioAllocMemBlk(&out, II_TMBINFO_SIZE));
    ASSERT_NE(req, nullptr);
    req->dwSize = II_TMBINFO_SIZE;
    req->dwNumHPxl = req->dwNumVPxl = 120;
    req->dwChannelOrder = c.askedOrder;
    req->dwBottomUp = c.askedBottomUp;
    ASSERT_TRUE(scribe::fitStoredThumbnail(b, stored.data(), stored.size(), out));
    auto* got = static_cast<II_TMBINFO*>(fioGetMemBlkData(&out));
    ASSERT_EQ(got->dwNumHPxl, c.width);
    ASSERT_EQ(got->dwNumVPxl, c.height);

    // The same lines through the conversion, into a copy of the block as it came.
    std::vector<uint8_t> expected(got->byBits, got->byBits + got->dwImgSize);
    // The source describes the stored lines with their slack, the target uses the line length of
    // the block returned above. Padding that the conversion does not write keeps the returned
    // bytes and so compares equal.
    IC_MEMINFO from{uint16_t(c.type), int16_t(c.storedOrder), int16_t(c.storedBottomUp), 0, 0, c.width, c.height,
                    stored.data() + 813, storedLine, storedLines};
    IC_MEMINFO to{uint16_t(c.type), int16_t(c.askedOrder), int16_t(c.askedBottomUp), 0, 0, c.width, c.height,
                  expected.data(), got->dwLineBytes, c.height};
    // A set 0x80 bit in the return value counts as a failed conversion.
    ASSERT_EQ(b.icResolutionConvert(1, &from, &to, nullptr) & 0x80u, 0u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got->byBits));
    fioFreeMemBlk(&out);
  }
}

TEST_F(OriginalPages, FileInformationKeepsWhatIsNotGiven) {
  ASSERT_TRUE(store_.create());
  pdk::Bytes h;
  ASSERT_TRUE(store_.readHeader(h));
  // The title is put straight into the stored header at byte 16; the 10 bytes are its nine
  // characters and the closing zero.
  std::memcpy(h.data() + 16, "Old title", 10);
  ASSERT_TRUE(store_.writeHeader(h));
  scribe::Frame& f = scribe::frame();
  // The entry is filled by hand instead of by an open, so that storeFileInfo() can be called on
  // its own with index 0.
  scribe::Entry& e = f.entries[0];
  e.rec = openRecord(FIAT_WRITE, doc_, CFILEFRM_RQTN, 1, 1);
  e.rec.byAnnoMode = 1;
  // The zeros leave the title empty and the day 0, which both mean not given. Only the note is set
  // and may replace what is stored.
  std::memset(&e.fileInfo, 0, sizeof e.fileInfo);
  std::strcpy(e.fileInfo.szNote, "New note");
  ASSERT_TRUE(scribe::originalBackend().storeFileInfo(f, 0));
  II_FILEINFO info{};
  ASSERT_TRUE(scribe::originalBackend().readDocumentInfo(f, doc_, info));
  EXPECT_STREQ(info.szTitle, "Old title");
  EXPECT_STREQ(info.szNote, "New note");
  EXPECT_NE(info.wYear, 0);  // a time with day 0 keeps the stored one
  // The frame outlives this test, so the entry is cleared for the tests that follow.
  e = scribe::Entry{};
}

TEST_F(OriginalPages, AStoredResolutionOfZeroReadsAs72) {
  II_PGIMGINFO h = pageHeader(2, 8, 8, 2, 0);
  ASSERT_EQ(writePage(1, 1, h), 1u);
  II_PGIMGINFO info{};
  // Only the header reported by the open matters here, so the returned pixels are dropped.
  readPage(1, h, &info);
  EXPECT_EQ(info.dwXRes, 72u);
  EXPECT_EQ(info.dwYRes, 72u);
}

}  // namespace
}  // namespace scribetest
