// The frame over a test back-end: the open table, the entry rules of
// multi-page documents, the reads and writes the frame answers itself.
#include <testkit/scribe_support.h>

#include <plat/file.h>
#include <scribe/memblk.h>
#include <scribe/scribe.h>

#include <algorithm>

namespace scribetest {
namespace {

// Drives the public open, read, write, close and delete calls against a test back-end and checks
// which requests the frame passes on and which it answers alone. The fixture starts the library,
// puts the test back-end in place and writes one small existing file. Evidence comes from three
// sides: the return codes and filled records, the entry table in scribe::frame(), and the calls
// the back-end logs as text in testLog(). The second fixture leaves the start to the test itself,
// because there the start and stop of the library are what is checked.
class ScribeFrame : public ScribeTest {
 protected:
  void SetUp() override {
    ScribeTest::SetUp();
    ASSERT_EQ(init(), 1u);
    installTestBackend();
    file_ = rootPath("doc.tif");
    // The file has to exist, since a read open of a missing name ends in FIER_NOTFOUND.
    CfgText{}.write(file_);
  }
  // Matches a whole log line, so the expected text must carry the exact name, page and numbers.
  bool called(const std::string& call) const {
    const auto& c = testLog().calls;
    return std::find(c.begin(), c.end(), call) != c.end();
  }
  std::string file_;
};

TEST_F(ScribeFrame, TwentyEntriesAndNoMore) {
  std::vector<int8_t> entries;
  for (int i = 0; i < 20; ++i) {
    ScribeOpenParam p = openRecord(FIAT_READ, file_, CFILEFRM_TIFF, 1);
    int8_t e = ScribeOpenFile(&p);
    // Entries are handed out from 0 upwards, so with nothing else open the loop gets 0 to 19 in
    // order.
    ASSERT_EQ(e, i);
    entries.push_back(e);
  }
  ScribeOpenParam p = openRecord(FIAT_READ, file_, CFILEFRM_TIFF, 1);
  // The copy shows that a refused open leaves the caller's record byte for byte as it was, so the
  // same record can be used again below.
  ScribeOpenParam before = p;
  EXPECT_EQ(ScribeOpenFile(&p), FIER_ENTRYOVER);
  EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);
  // The library's own entry stays free even when the callers' twenty are used up; a caller's open
  // must not spill into it.
  EXPECT_EQ(scribe::frame().entries[scribe::kOwnEntry].state, scribe::kFree);
  EXPECT_EQ(ScribeCloseFile(entries[5]), 1u);
  EXPECT_EQ(ScribeCloseFile(entries[5]), 0u);
  // Entry 5 is the only free one of the twenty, so the new open has to land there.
  EXPECT_EQ(ScribeOpenFile(&p), 5);
}

TEST_F(ScribeFrame, EntryNumbersOutsideTheTableAreRefused) {
  ScribeAccessParam a{};
  // One value below the table, one just past the library's own entry 20, and the largest an int8_t
  // can hold.
  for (int8_t bad : {int8_t(-1), int8_t(21), int8_t(127)}) {
    EXPECT_EQ(ScribeReadFile(bad, &a), 0u);
    EXPECT_EQ(ScribeReadFileByStrip(bad, &a, 0, 1), 0u);
    EXPECT_EQ(ScribeWriteFile(bad, &a), 0u);
    EXPECT_EQ(ScribeWriteFileByStrip(bad, &a, 0, 1), 0u);
    EXPECT_EQ(ScribeCloseFile(bad), 0u);
    EXPECT_EQ(ScribeDeleteFile(bad), 0u);
  }
  EXPECT_EQ(ScribeReadFile(0, nullptr), 0u);
  EXPECT_EQ(ScribeOpenFile(nullptr), FIER_PARAMETER);
}

TEST_F(ScribeFrame, BadRecordsGetTheirCodes) {
  ScribeOpenParam p = openRecord(FIAT_READ, file_, 10, 1);
  EXPECT_EQ(ScribeOpenFile(&p), FIER_NOTSUPPORT);
  // Access type 3 is neither read nor write and counts as a bad parameter, while an unknown format
  // counts as unsupported.
  p = openRecord(3, file_, CFILEFRM_TIFF, 1);
  EXPECT_EQ(ScribeOpenFile(&p), FIER_PARAMETER);
  p = openRecord(FIAT_READ, rootPath("none.tif"), CFILEFRM_TIFF, 1);
  EXPECT_EQ(ScribeOpenFile(&p), FIER_NOTFOUND);
  p = openRecord(FIAT_READ, file_, CFILEFRM_PDF, 1);
  EXPECT_EQ(ScribeOpenFile(&p), FIER_NOTSUPPORT);
  // A back-end that is not built yet answers failure.
  scribe::frame().backends = {};
  p = openRecord(FIAT_READ, file_, CFILEFRM_TIFF, 1);
  EXPECT_EQ(ScribeOpenFile(&p), FIER_NOTSUPPORT);
  // None of the failed opens may leave an entry counted as open.
  EXPECT_EQ(scribe::frame().openCount, 0u);
}

TEST_F(ScribeFrame, ReadOpenFillsThePageAndASquarePixelThumbnail) {
  // The two resolutions differ, so pixels are not square and the thumbnail cannot simply scale
  // width and height alike.
  testLog().page = TestPage{0, 1728, 2292, 204, 196};
  ScribeOpenParam p = openRecord(FIAT_READ, file_, CFILEFRM_TIFF, 2, 0);
  int8_t e = ScribeOpenFile(&p);
  ASSERT_EQ(e, 0);
  EXPECT_TRUE(called("readOpen doc.tif 2"));
  EXPECT_EQ(p.PgImgInfo.dwNumHPxl, 1728u);
  EXPECT_EQ(p.dwNumPgs, 3u);
  // 2292 x 204 / 196 = 2386 square lines; 120 high, 1728 x 120 / 2386 = 87 wide.
  EXPECT_EQ(p.TmbInfo.dwSize, II_TMBINFO_SIZE);
  EXPECT_EQ(p.TmbInfo.dwNumVPxl, 120u);
  // 1728 x 120 / 2386 is 86.9, so the width is rounded to the nearest pixel; cutting off would
  // give 86.
  EXPECT_EQ(p.TmbInfo.dwNumHPxl, 87u);
  EXPECT_EQ(p.TmbInfo.dwLineBytes % 4, 0u);
  EXPECT_EQ(p.TmbInfo.dwImgSize, p.TmbInfo.dwLineBytes * p.TmbInfo.dwNumLines);
  // The file information of a file without an image information file.
  ScribeAccessParam a = accessRecord(FIPA_PGIMGSBLK | FIPA_PGIMGEBLK | FIPA_ANNO, p.PgImgInfo);
  ASSERT_EQ(ScribeReadFile(e, &a), 1u);
  // Start and end flags together ask for the whole page in one block, and the last line is
  // inclusive: 2292 lines end at 2291.
  EXPECT_TRUE(called("readBlock 0-2291"));
  EXPECT_STREQ(a.FileInfo.szTitle, "doc");
  EXPECT_STREQ(a.FileInfo.szOrgFileName, "doc.tif");
  EXPECT_NE(a.FileInfo.wYear, 0);
  auto* anno = static_cast<II_ANNOINFO*>(fioGetMemBlkData(&a.Anno));
  ASSERT_NE(anno, nullptr);
  EXPECT_EQ(anno->dwSize, II_ANNOINFO_EMPTY);
  EXPECT_EQ(anno->dwNumAreas, 0u);
  freeAccessRecord(a);
}

TEST_F(ScribeFrame, BlocksOutsideThePageOrTheBufferAreRefused) {
  ScribeOpenParam p = openRecord(FIAT_READ, file_, CFILEFRM_TIFF, 1);
  int8_t e = ScribeOpenFile(&p);
  ASSERT_GE(e, 0);
  ScribeAccessParam a = accessRecord(FIPA_PGIMGSBLK, p.PgImgInfo);
  // The end line is inclusive, so the page height itself is already one line too far.
  EXPECT_EQ(ScribeReadFileByStrip(e, &a, 0, p.PgImgInfo.dwNumVPxl), 0u);
  EXPECT_EQ(ScribeReadFileByStrip(e, &a, 5, 4), 0u);
  EXPECT_EQ(ScribeReadFileByStrip(e, &a, 0, 9), 1u);
  EXPECT_EQ(a.dwEndLine, 9u);
  // A caller whose header claims longer lines than its buffer holds.
  static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&a.PgImg))->dwLineBytes = 1u << 30;
  EXPECT_EQ(ScribeReadFileByStrip(e, &a, 0, 9), 0u);
  freeAccessRecord(a);
  // The record is zeroed, so it has no page buffer to read into, although both block flags ask for
  // the image.
  ScribeAccessParam none{};
  none.byAcsFlg = FIPA_PGIMGSBLK | FIPA_PGIMGEBLK;
  EXPECT_EQ(ScribeReadFile(e, &none), 0u);
}

TEST_F(ScribeFrame, PageZeroReadsTheDocumentAsAWhole) {
  ScribeOpenParam p = openRecord(FIAT_READ, file_, CFILEFRM_TIFF, 0);
  // A leftover width is planted so that the zero expected below proves the open cleared the page
  // description.
  p.PgImgInfo.dwNumHPxl = 99;
  int8_t e = ScribeOpenFile(&p);
  ASSERT_EQ(e, 0);
  EXPECT_TRUE(testLog().calls.empty());
  EXPECT_EQ(p.dwNumPgs, 3u);
  EXPECT_EQ(p.PgImgInfo.dwSize, II_PGIMGINFO_SIZE);
  EXPECT_EQ(p.PgImgInfo.dwNumHPxl, 0u);
  ScribeAccessParam a{};
  a.byAcsFlg = 0;
  ASSERT_EQ(ScribeReadFile(e, &a), 1u);
  EXPECT_EQ(a.FileInfo.wYear, 0);
  EXPECT_STREQ(a.FileInfo.szTitle, "doc");
  // No page is selected, so an image request on this entry has nothing to deliver.
  a.byAcsFlg = FIPA_PGIMGSBLK;
  EXPECT_EQ(ScribeReadFile(e, &a), 0u);
}

TEST_F(ScribeFrame, MultiPageTiffKeepsItsEntryForItsPages) {
  std::string multi = rootPath("multi.tif");
  ScribeOpenParam p0 = openRecord(FIAT_WRITE, multi, CFILEFRM_TIFFMLTPG, 0, 3);
  int8_t e = ScribeOpenFile(&p0);
  // Page 0 with a count of 3 prepares the document and binds the entry to it; closing the entry
  // does not end that binding.
  ASSERT_EQ(e, 0);
  EXPECT_TRUE(called("prepare"));
  ASSERT_EQ(ScribeCloseFile(e), 1u);
  // An unrelated open does not take the entry the document is bound to.
  ScribeOpenParam other = openRecord(FIAT_READ, file_, CFILEFRM_TIFF, 1);
  int8_t o = ScribeOpenFile(&other);
  // Entry 0 is closed but still bound to the document, so the search passes over it and gives 1.
  EXPECT_EQ(o, 1);
  ScribeOpenParam p1 = openRecord(FIAT_WRITE, multi, CFILEFRM_TIFFMLTPG, 1, 3);
  EXPECT_EQ(ScribeOpenFile(&p1), e);
  // Its next page while the entry is still open is not possible.
  ScribeOpenParam p2 = openRecord(FIAT_WRITE, multi, CFILEFRM_TIFFMLTPG, 2, 3);
  EXPECT_EQ(ScribeOpenFile(&p2), FIER_NOTSUPPORT);
  ASSERT_EQ(ScribeCloseFile(e), 1u);
  EXPECT_EQ(ScribeOpenFile(&p2), e);
  ASSERT_EQ(ScribeCloseFile(e), 1u);
  ScribeOpenParam p3 = openRecord(FIAT_WRITE, multi, CFILEFRM_TIFFMLTPG, 3, 3);
  EXPECT_EQ(ScribeOpenFile(&p3), e);
  ASSERT_EQ(ScribeCloseFile(e), 1u);
  // The finished file frees the entry for everyone.
  EXPECT_FALSE(scribe::frame().entries[e].boundToDocument());
  // Page 3 of 3 was closed, so entry 0 is the lowest free one again, while entry 1 is still open
  // from before.
  EXPECT_EQ(ScribeOpenFile(&other), e);
}

TEST_F(ScribeFrame, PdfPagesFindTheirDocument) {
  std::string pdf = rootPath("doc.pdf");
  ScribeOpenParam p2 = openRecord(FIAT_WRITE, pdf, CFILEFRM_PDF, 2, 2);
  // Only page 1 may start a PDF here. Page 2 looks for the entry bound to its document, and
  // finding none gives FIER_ENTRYOVER even though the table is empty.
  EXPECT_EQ(ScribeOpenFile(&p2), FIER_ENTRYOVER);
  ScribeOpenParam p1 = openRecord(FIAT_WRITE, pdf, CFILEFRM_PDF, 1, 2);
  int8_t e = ScribeOpenFile(&p1);
  ASSERT_EQ(e, 0);
  // The document is found now, but its entry is still busy with page 1; once that is closed the
  // same record succeeds.
  EXPECT_EQ(ScribeOpenFile(&p2), FIER_NOTSUPPORT);
  ASSERT_EQ(ScribeCloseFile(e), 1u);
  EXPECT_EQ(ScribeOpenFile(&p2), e);
}

TEST_F(ScribeFrame, WritesWithoutAPageImageAndHeldAnnotations) {
  // An open whose page description is empty takes no back-end.
  ScribeOpenParam p = openRecord(FIAT_WRITE, file_, CFILEFRM_TIFF, 1);
  p.PgImgInfo.dwSize = 0;
  int8_t e = ScribeOpenFile(&p);
  ASSERT_GE(e, 0);
  EXPECT_TRUE(testLog().calls.empty());
  ASSERT_EQ(ScribeCloseFile(e), 1u);
  testLog().calls.clear();
  // Page 0 with annotation mode 2 keeps the annotation for the pages and writes nothing.
  p = openRecord(FIAT_WRITE, file_, CFILEFRM_TIFF, 0, 2);
  p.byAnnoMode = 2;
  e = ScribeOpenFile(&p);
  ASSERT_GE(e, 0);
  ScribeAccessParam a{};
  a.byAcsFlg = FIPA_ANNO;
  a.PgImg.dwSize = a.Tmb.dwSize = II_MEMBLK_SIZE;
  a.Anno = annotation({area(0, 1, 2, 3, 4, {item(II_ITEM_TEXT, {textPart("a")})})});
  ASSERT_EQ(ScribeWriteFile(e, &a), 1u);
  EXPECT_TRUE(testLog().calls.empty());
  // A reference into the table, so the checks after the next write see the entry's current state.
  const scribe::Entry& entry = scribe::frame().entries[e];
  ASSERT_EQ(entry.heldAnno.dwKind, II_MEMBLK_GLOBAL);
  EXPECT_NE(entry.heldAnno.hGlobal, nullptr);
  // A different handle means the entry holds its own copy, and the caller remains the owner of its
  // block and frees it below.
  EXPECT_NE(entry.heldAnno.hGlobal, a.Anno.hGlobal);
  // A thumbnail needs a page.
  a.byAcsFlg = FIPA_TMBIMG;
  EXPECT_EQ(ScribeWriteFile(e, &a), 0u);
  // The refused write also drops the held annotation.
  EXPECT_EQ(entry.heldAnno.hGlobal, nullptr);
  fioFreeAnnoInfo(&a.Anno, 0);
  ASSERT_EQ(ScribeCloseFile(e), 1u);
  // A read entry is not written, a write entry not read.
  p = openRecord(FIAT_READ, file_, CFILEFRM_TIFF, 1);
  e = ScribeOpenFile(&p);
  EXPECT_EQ(ScribeWriteFile(e, &a), 0u);
}

TEST_F(ScribeFrame, FileInformationOfAWriteIsKept) {
  ScribeOpenParam p = openRecord(FIAT_WRITE, file_, CFILEFRM_TIFF, 1);
  fillTestPage(p.PgImgInfo);
  int8_t e = ScribeOpenFile(&p);
  ASSERT_GE(e, 0);
  ScribeAccessParam a = accessRecord(FIPA_PGIMGSBLK | FIPA_PGIMGEBLK, p.PgImgInfo);
  std::strcpy(a.FileInfo.szAuthor, "me");
  ASSERT_EQ(ScribeWriteFile(e, &a), 1u);
  EXPECT_TRUE(called("writeBlock 5"));
  EXPECT_STREQ(scribe::frame().entries[e].fileInfo.szAuthor, "me");
  // A failed block write is reported but does not close the entry, which is why the delete below
  // still finds it open.
  testLog().failWrite = true;
  EXPECT_EQ(ScribeWriteFile(e, &a), 0u);
  freeAccessRecord(a);
  EXPECT_EQ(ScribeDeleteFile(e), 1u);
  EXPECT_TRUE(called("delete 0"));
  // The delete gave the entry up, so a second one has nothing to act on.
  EXPECT_EQ(ScribeDeleteFile(e), 0u);
}

// The Original: page records decide where a page goes.
bool originalRecordOfPageOne(scribe::Frame&, int, uint32_t page, scribe::WorkingValues& out) {
  // Only page 1 has a record. Page 3 has none, so its place must be worked out from that of page
  // 1.
  if (page != 1) return false;
  out.name = "page1.tif";
  out.format = CFILEFRM_TIFF;
  out.page = out.count = 1;
  return true;
}

TEST_F(ScribeFrame, OriginalPagesFollowPageOneIntoPageFiles) {
  // Static because the frame keeps a pointer to it beyond the test body. Being a copy of the test
  // back-end, it still logs its calls.
  static scribe::Backend original = testBackend();
  original.pageRecord = originalRecordOfPageOne;
  scribe::frame().backends[scribe::kFamilyOriginal] = &original;
  std::string doc = rootPath("doc.pdk");
  // Each row gives image type, image bytes, width and the expected open. For type 6 the width
  // decides first: up to 65500 gives compression 7 whatever the size. At 65501 the size decides:
  // 15728639 bytes gives 2, and 15728640, which is 15 x 1024 x 1024, gives 0.
  struct Case {
    uint32_t type;
    uint32_t imageBytes;
    uint32_t width;
    const char* call;
  } cases[] = {{0, 1000, 100, "writeOpen doc.00003.tif 1 cmp 6"},
               // Colour pages are JPEG-coded, but for sides JPEG cannot code.
               {6, 15728639, 2000, "writeOpen doc.00003.tif 1 cmp 7"},
               {6, 15728640, 65500, "writeOpen doc.00003.tif 1 cmp 7"},
               {6, 15728639, 65501, "writeOpen doc.00003.tif 1 cmp 2"},
               {6, 15728640, 65501, "writeOpen doc.00003.tif 1 cmp 0"},
               {2, 100, 100, "writeOpen doc.00003.tif 1 cmp 0"}};
  for (const auto& c : cases) {
    // Page 3 of doc.pdk goes to doc.00003.tif: the document's name, the page in five digits and
    // the extension for page 1's format.
    ScribeOpenParam p = openRecord(FIAT_WRITE, doc, CFILEFRM_RQTN, 3, 3);
    p.PgImgInfo.dwImgType = c.type;
    p.PgImgInfo.dwImgSize = c.imageBytes;
    p.PgImgInfo.dwNumHPxl = c.width;
    p.PgImgInfo.dwNumVPxl = 80;
    int8_t e = ScribeOpenFile(&p);
    ASSERT_GE(e, 0);
    EXPECT_TRUE(called(c.call)) << c.call;
    // The caller asked for CFILEFRM_RQTN; the working format is taken over from page 1's record.
    EXPECT_EQ(scribe::frame().entries[e].work.format, CFILEFRM_TIFF);
    ScribeCloseFile(e);
  }
}

}  // namespace
}  // namespace scribetest

namespace scribetest {
namespace {

bool backendRefuses(scribe::Frame&) { return false; }

// Does not call init() in its set-up, so a test can put back-ends in place before the library
// starts.
class ScribeLife : public ScribeTest {};

TEST_F(ScribeLife, BackEndsStartAndStopWithTheLibrary) {
  // A back-end that cannot start fails the start and unbinds Retouch and Adjunct.
  static scribe::Backend pdf{};
  pdf.start = backendRefuses;
  scribe::frame().backends[scribe::kFamilyPdf] = &pdf;
  EXPECT_EQ(init(), 0u);
  EXPECT_FALSE(scribe::frame().initialised);
  EXPECT_FALSE(scribe::frame().bind.retouchLib.loaded());
  EXPECT_FALSE(scribe::frame().bind.adjunctLib.loaded());
  // One that cannot stop leaves the library started.
  static scribe::Backend kit{};
  kit.stop = backendRefuses;
  // The refusing PDF back-end has to go first, or the next start would fail as well.
  scribe::frame().backends[scribe::kFamilyPdf] = nullptr;
  scribe::frame().backends[scribe::kFamilyKit] = &kit;
  cfg_.set("File I/O library", "DebugMode", "1");
  ASSERT_EQ(init(), 1u);
  EXPECT_EQ(ScribeExit(), 0u);
  // Staying initialised is what lets the caller try the exit again once the back-end no longer
  // refuses.
  EXPECT_TRUE(scribe::frame().initialised);
  scribe::frame().backends[scribe::kFamilyKit] = nullptr;
  EXPECT_EQ(ScribeExit(), 1u);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(plat::file::readWhole(rootPath("Scribe5.log"), bytes), plat::file::Status::Ok);
  std::string log(bytes.begin(), bytes.end());
  EXPECT_NE(log.find("]ScribeExit()\tfioCloseLead() error.\r\n"), std::string::npos);
  // The library is stopped by now, so this exit fails, yet its reason still reaches the log, which
  // is therefore read a second time.
  EXPECT_EQ(ScribeExit(), 0u);
  std::vector<uint8_t> after;
  plat::file::readWhole(rootPath("Scribe5.log"), after);
  EXPECT_NE(std::string(after.begin(), after.end()).find("]ScribeExit()\tbyInit != 1\r\n"), std::string::npos);
}

}  // namespace
}  // namespace scribetest
