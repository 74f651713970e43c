// Original documents whose pages live in page files, and files attached to
// their pages: names and renumbering after deletes, names read from a
// document kept inside its folder, attachments counted, named, extracted
// with their times and attributes, and deleted.
#include "backend.h"
#include "kit_backend.h"
#include "lines.h"
#include <testkit/scribe_support.h>
#include "store.h"
#include "tiff_backend.h"

#include <plat/file.h>
#include <plat/imagekit.h>
#include <scribe/memblk.h>
#include <scribe/scribe.h>
#include <testkit/pages.h>
#include <testkit/tiff_builder.h>

#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <fstream>

namespace scribetest {
namespace {

namespace pdk = scribe::pdk;
namespace fs = plat::file;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool exists(const std::string& path) { return fs::File().openRead(path) == fs::Status::Ok; }

class PageFiles : public ScribeTest {
 protected:
  void SetUp() override {
    ScribeTest::SetUp();
    scribe::Frame& f = scribe::frame();
    f.backends[scribe::kFamilyOriginal] = &scribe::originalBackend();
    f.backends[scribe::kFamilyTiff] = &scribe::tiffBackend();
    f.backends[scribe::kFamilyKit] = &scribe::kitBackend();
    ASSERT_EQ(init(), 1u);
    doc_ = rootPath("Bill.pdk");
  }

  // A small black-and-white page whose top line carries `mark` black pixels.
  static testkit::Page markedPage(int mark) {
    testkit::Page p = testkit::blankPage(64, 16);
    for (int x = 0; x < mark; ++x) p.setBlack(x, 0);
    return p;
  }

  uint32_t writePage(uint32_t n, uint32_t pages, int mark, uint8_t pageFileMode = 1) {
    testkit::Page src = markedPage(mark);
    II_PGIMGINFO h = scribe::plainPageHeader(0, src.width, src.height, 204, 196);
    h.wNumColors = 2;
    std::memset(h.byPalette, 255, 3);
    ScribeOpenParam p = openRecord(FIAT_WRITE, doc_, CFILEFRM_RQTN, n, pages);
    p.PgImgInfo = h;
    p.byAnnoMode = 1;
    p.byPgFileMode = pageFileMode;
    int8_t e = ScribeOpenFile(&p);
    EXPECT_GE(e, 0);
    if (e < 0) return 0;
    ScribeAccessParam a = accessRecord(FIPA_PGIMGSBLK | FIPA_PGIMGEBLK, h);
    std::memcpy(iiPageBits(static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&a.PgImg))), src.bits.data(), src.bits.size());
    uint32_t ok = ScribeWriteFile(e, &a);
    freeAccessRecord(a);
    ScribeCloseFile(e);
    return ok;
  }

  // The black pixels in the top line of page n, read through the document.
  int markOf(uint32_t n) {
    ScribeOpenParam p = openRecord(FIAT_READ, doc_, CFILEFRM_RQTN, n, 0);
    p.byAnnoMode = 1;
    p.PgImgInfo.dwBottomUp = 0;
    int8_t e = ScribeOpenFile(&p);
    if (e < 0) return -1;
    ScribeAccessParam a = accessRecord(FIPA_PGIMGSBLK | FIPA_PGIMGEBLK, p.PgImgInfo);
    auto* img = static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&a.PgImg));
    int mark = -1;
    if (ScribeReadFile(e, &a)) {
      mark = 0;
      bool blackFirst = p.PgImgInfo.byPalette[0] == 0;
      for (int x = 0; x < 64; ++x) mark += (((iiPageBits(img)[x >> 3] >> (7 - (x & 7))) & 1) != blackFirst);
    }
    freeAccessRecord(a);
    ScribeCloseFile(e);
    return mark;
  }

  // The TIFF file `file` made page 1 of the document, as its page file.
  uint32_t takePageFile(const std::string& file) {
    ScribeExWriteParam p{};
    std::strcpy(p.szFileName, doc_.c_str());
    p.dwPgNo = 1;
    p.dwNumPgs = 1;
    std::strcpy(p.szPgFile, file.c_str());
    p.Tmb.dwSize = p.Anno.dwSize = II_MEMBLK_SIZE;
    return ScribeExWriteFile(&p);
  }

  std::string pageFile(uint32_t n) {
    char buffer[300] = "untouched";
    if (!ScribeGetPageFile(doc_.c_str(), n, buffer, sizeof buffer)) return "(failed)";
    return buffer;
  }

  void deletePage(uint32_t n) {
    ScribeOpenParam p = openRecord(FIAT_READ, doc_, CFILEFRM_RQTN, n, 0);
    p.byAnnoMode = 1;
    int8_t e = ScribeOpenFile(&p);
    ASSERT_GE(e, 0);
    ASSERT_EQ(ScribeDeleteFile(e), 1u);
  }

  std::string doc_;
};

TEST_F(PageFiles, DeletingAPageMovesTheLaterPageFilesDown) {
  for (uint32_t n = 1; n <= 5; ++n) ASSERT_EQ(writePage(n, 5, int(n * 3)), 1u) << n;
  for (uint32_t n = 1; n <= 5; ++n) {
    std::string name = rootPath("Bill.0000" + std::to_string(n) + ".tif");
    EXPECT_TRUE(exists(name)) << name;
    EXPECT_EQ(pageFile(n), name);
  }
  deletePage(2);
  for (uint32_t n = 1; n <= 4; ++n) EXPECT_EQ(pageFile(n), rootPath("Bill.0000" + std::to_string(n) + ".tif"));
  EXPECT_FALSE(exists(rootPath("Bill.00005.tif")));
  EXPECT_EQ(markOf(1), 3);
  EXPECT_EQ(markOf(2), 9);
  EXPECT_EQ(markOf(3), 12);
  EXPECT_EQ(markOf(4), 15);

  // A page written later without page-file mode still goes to a page file:
  // page 1 has one.
  ASSERT_EQ(writePage(5, 5, 20, 0), 1u);
  EXPECT_EQ(pageFile(5), rootPath("Bill.00005.tif"));
  EXPECT_EQ(markOf(5), 20);
}

TEST_F(PageFiles, ARenumberingNeverReplacesAFile) {
  for (uint32_t n = 1; n <= 3; ++n) ASSERT_EQ(writePage(n, 3, int(n)), 1u);
  // Page 3 points at a file of another name; the name for its new number is taken.
  ASSERT_EQ(fs::renameNoReplace(rootPath("Bill.00003.tif"), rootPath("Other.00009.tif")), fs::Status::Ok);
  ASSERT_EQ(ScribeSetPageFile(doc_.c_str(), 3, rootPath("Other.00009.tif").c_str()), 1u);
  ASSERT_EQ(fs::replaceContent(rootPath("Other.00002.tif"), std::vector<uint8_t>{'k', 'e', 'e', 'p'}), fs::Status::Ok);
  deletePage(1);
  EXPECT_EQ(readAll(rootPath("Other.00002.tif")), "keep");
  EXPECT_EQ(pageFile(1), rootPath("Bill.00001.tif"));
  EXPECT_EQ(pageFile(2), rootPath("Other.00009.tif"));
  EXPECT_EQ(markOf(1), 2);
  EXPECT_EQ(markOf(2), 3);
}

TEST_F(PageFiles, APageFileNameOutsideTheFolderIsNotUsed) {
  ASSERT_EQ(writePage(1, 2, 4), 1u);
  ASSERT_EQ(writePage(2, 2, 5), 1u);
  std::string outside = rootPath("outside.tif");
  ASSERT_EQ(fs::replace(rootPath("Bill.00002.tif"), outside), fs::Status::Ok);
  mkdir(rootPath("sub").c_str(), 0755);
  std::string crafted = "../outside.tif";
  for (const std::string& name : {crafted, std::string("sub/../../outside.tif")}) {
    pdk::Store store(doc_, "pdk");
    pdk::Bytes block(name.size() + 20, 0);
    plat::bytes::putLe32(block.data(), uint32_t(block.size()));
    plat::bytes::putLe32(block.data() + 4, 1);
    plat::bytes::putLe32(block.data() + 8, 1);
    plat::bytes::putLe32(block.data() + 12, 1);
    std::memcpy(block.data() + 16, name.data(), name.size());
    ASSERT_TRUE(store.setImageBlock(2, block));
    EXPECT_EQ(pageFile(2), "untouched");  // read as a page without a page file
  }
  // The page's delete removes its record and never the file it names.
  ScribeOpenParam p = openRecord(FIAT_WRITE, doc_, CFILEFRM_RQTN, 2, 2);
  p.byAnnoMode = 1;
  p.PgImgInfo.dwSize = 0;
  int8_t e = ScribeOpenFile(&p);
  ASSERT_GE(e, 0);
  ASSERT_EQ(ScribeDeleteFile(e), 1u);
  EXPECT_TRUE(exists(outside));
  EXPECT_EQ(ScribeGetNumberOfAttachFiles(doc_.c_str(), 2), 0u);
}

TEST_F(PageFiles, ExWriteKeepsASourceThatIsThePageFile) {
  ASSERT_EQ(writePage(1, 1, 7), 1u);
  std::string file = rootPath("Bill.00001.tif");
  std::string before = readAll(file);
  ASSERT_EQ(takePageFile(file), 1u);
  EXPECT_TRUE(readAll(file) == before);
  EXPECT_EQ(markOf(1), 7);
}

// A colour page the store took in before pages coming in were bounded
// (a page file of its document) still opens through the document; the
// same file from outside, the document taken in from outside, and a page
// past the 32-bit fields even in the store, are refused as too large, and
// the refusal names the page.
TEST_F(PageFiles, AStoredPagePastTheOutsideBoundStillOpens) {
  namespace ik = plat::imagekit;
  struct Case {
    uint32_t side;
    bool opensInStore;
  };
  // An outside colour picture of width x length dots, refused when opened.
  const auto refusedOutside = [&](uint32_t width, uint32_t length) {
    testkit::TiffBuilder colour;
    colour.claimedColourPage(width, length, 8);
    const std::string outside = rootPath("photo.tif");
    std::ofstream(outside, std::ios::binary | std::ios::trunc) << colour.build();
    ik::clearPageRefusal();
    ScribeOpenParam direct = openRecord(FIAT_READ, outside, CFILEFRM_TIFF, 1, 0);
    if (const int8_t e = ScribeOpenFile(&direct); e >= 0) {
      ADD_FAILURE() << "the outside file was taken";
      ScribeCloseFile(e);
    }
    return outside;
  };
  for (const Case c : {Case{16000, true}, Case{30000, false}}) {
    SCOPED_TRACE(c.side);
    const std::string outside = refusedOutside(c.side, c.side);
    const std::optional<ik::PageRefusal> refused = ik::lastPageRefusal();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->width, c.side);
    EXPECT_EQ(refused->height, c.side);
    EXPECT_EQ(refused->limit, ik::kDocumentPageLimits.maxBitmapBytes);

    fs::remove(doc_);
    ASSERT_EQ(takePageFile(outside), 1u);
    ScribeOpenParam stored = openRecord(FIAT_READ, doc_, CFILEFRM_RQTN, 1, 0);
    {
      // Taken in from elsewhere, the document is an outside file.
      const ik::OutsideFiles outsideFiles;
      ScribeOpenParam copy = stored;
      if (const int8_t taken = ScribeOpenFile(&copy); taken >= 0) {
        ADD_FAILURE() << "the document was taken in from outside";
        ScribeCloseFile(taken);
      }
    }
    const int8_t e = ScribeOpenFile(&stored);
    EXPECT_EQ(e >= 0, c.opensInStore);
    if (e < 0) continue;
    EXPECT_EQ(stored.PgImgInfo.dwNumHPxl, c.side);
    EXPECT_EQ(stored.PgImgInfo.dwBpp, 24u);
    ScribeCloseFile(e);
  }
  // A page refused for a side past the bound is not told as one of too
  // many bytes.
  refusedOutside(70000, 100);
  EXPECT_FALSE(ik::lastPageRefusal());
}

class Attachments : public PageFiles {
 protected:
  void SetUp() override {
    PageFiles::SetUp();
    ASSERT_EQ(writePage(1, 2, 1, 0), 1u);
    ASSERT_EQ(writePage(2, 2, 2, 0), 1u);
  }
  std::string file(const std::string& name, const std::string& content) {
    std::string path = rootPath(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  uint32_t attach(uint32_t page, const std::string& name, const std::string& path) {
    return ScribeFileAttach(doc_.c_str(), page, name.c_str(), path.c_str());
  }
  std::string nameOf(uint32_t page, uint32_t index) {
    char buffer[300];
    uint32_t size = sizeof buffer;
    return ScribeGetNameOfAttachFile(doc_.c_str(), page, index, buffer, &size) ? buffer : "(none)";
  }
  std::string extract(uint32_t page, uint32_t index) {
    std::string out = rootPath("extracted");
    fs::remove(out);
    if (!ScribeGetAttachFile(doc_.c_str(), page, index, out.c_str())) return "(failed)";
    return readAll(out);
  }
};

TEST_F(Attachments, CountedNamedAndExtractedPerPage) {
  std::string before = readAll(doc_);
  EXPECT_EQ(attach(1, "empty", file("empty.bin", "")), 0u);
  EXPECT_TRUE(readAll(doc_) == before);
  ASSERT_EQ(attach(1, "first.txt", file("a.txt", "alpha")), 1u);
  ASSERT_EQ(attach(2, "other.txt", file("b.txt", "bravo")), 1u);
  ASSERT_EQ(attach(1, "second.txt", file("c.txt", "charlie")), 1u);
  EXPECT_EQ(ScribeGetNumberOfAttachFiles(doc_.c_str(), 1), 2u);
  EXPECT_EQ(ScribeGetNumberOfAttachFiles(doc_.c_str(), 2), 1u);
  EXPECT_EQ(nameOf(1, 1), "second.txt");
  EXPECT_EQ(nameOf(1, 2), "(none)");
  EXPECT_EQ(extract(1, 1), "charlie");
  EXPECT_EQ(extract(2, 0), "bravo");
  // A buffer too small gets the size it needs.
  ASSERT_EQ(attach(2, "tenletters", file("d.txt", "delta")), 1u);
  char small[4];
  uint32_t size = sizeof small;
  EXPECT_EQ(ScribeGetNameOfAttachFile(doc_.c_str(), 2, 1, small, &size), 0u);
  EXPECT_EQ(size, 11u);

  // Deleting the middle of three keeps the others whole.
  ASSERT_EQ(attach(1, "third.txt", file("e.txt", "echo")), 1u);
  ASSERT_EQ(ScribeDeleteAttachFile(doc_.c_str(), 1, 1), 1u);
  EXPECT_EQ(nameOf(1, 0), "first.txt");
  EXPECT_EQ(nameOf(1, 1), "third.txt");
  EXPECT_EQ(extract(1, 0), "alpha");
  EXPECT_EQ(extract(1, 1), "echo");
  EXPECT_EQ(extract(2, 1), "delta");

  // Deleting every attachment clears the document's flag.
  while (ScribeDeleteAttachFile(doc_.c_str(), 1, 0)) {
  }
  while (ScribeDeleteAttachFile(doc_.c_str(), 2, 0)) {
  }
  pdk::Store store(doc_, "pdk");
  pdk::Bytes h;
  ASSERT_TRUE(store.readHeader(h));
  EXPECT_EQ(plat::bytes::le32(h.data() + 12) >> 16, 0u);
  EXPECT_EQ(ScribeGetNumberOfAttachFiles(doc_.c_str(), 1), 0u);
  EXPECT_EQ(ScribeGetNumberOfAttachFiles(doc_.c_str(), 2), 0u);
}

TEST_F(Attachments, ExtractionRestoresTimesAndAttributes) {
  // A summer date in a zone with daylight-saving time: the stored local
  // time must come back as the same instant.
  const char* oldTz = getenv("TZ");
  std::string saved = oldTz ? oldTz : "";
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  std::string src = file("summer.txt", "summer");
  const timespec written{1625140800, 0}, accessed{1625227200, 0};  // 2021-07-01 and -02, 12:00 UTC
  ASSERT_EQ(fs::setTimes(src, written, accessed), fs::Status::Ok);
  ASSERT_EQ(fs::setAttributes(src, fs::kAttrReadOnly | fs::kAttrArchive), fs::Status::Ok);
  uint8_t given = 0;
  ASSERT_EQ(fs::attributes(src, given), fs::Status::Ok);
  ASSERT_EQ(attach(1, "summer.txt", src), 1u);
  std::string out = rootPath("extracted");
  ASSERT_EQ(ScribeGetAttachFile(doc_.c_str(), 1, 0, out.c_str()), 1u);
  fs::Times t;
  ASSERT_EQ(fs::times(out, t), fs::Status::Ok);
  EXPECT_EQ(t.written.tv_sec, written.tv_sec);
  EXPECT_EQ(t.accessed.tv_sec, accessed.tv_sec);
  uint8_t attr = 0;
  ASSERT_EQ(fs::attributes(rootPath("extracted"), attr), fs::Status::Ok);
  EXPECT_EQ(attr, given);
  EXPECT_EQ(readAll(out), "summer");
  fs::setAttributes(rootPath("extracted"), 0);
  fs::setAttributes(src, 0);
  // A target that cannot be made leaves nothing behind.
  EXPECT_EQ(ScribeGetAttachFile(doc_.c_str(), 1, 0, rootPath("missing/dir/out").c_str()), 0u);
  if (oldTz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace scribetest
