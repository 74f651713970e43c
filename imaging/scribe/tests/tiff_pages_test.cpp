// Fax TIFF and TIFF-FX pages through the library's exports and the TIFF
// back-end, checked against libtiff and jbigkit: files written elsewhere
// read with the same pixels, files written here pass libtiff's checks,
// multi-page files are rewritten without ever losing the old file.
#include "kit_backend.h"
#include "lines.h"
#include <testkit/scribe_support.h>
#include "tiff_backend.h"
#include "tiff_state.h"

#include <jbigkit.h>
#include <libtiff_fax.h>
#include <libtiff_files.h>
#include <plat/file.h>
#include <plat/crash_point.h>
#include <plat/file_identity.h>
#include <scribe/memblk.h>
#include <scribe/scribe.h>
#include <testkit/pages.h>
#include <testkit/tiff_builder.h>
#include <testkit/tools.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

namespace scribetest {
namespace {

using testkit::Page;

// A page as the caller hands it over: lines unpadded, bit 1 black.
II_PGIMGINFO bwHeader(const Page& p, uint32_t xRes, uint32_t yRes) {
  II_PGIMGINFO h = scribe::plainPageHeader(0, p.width, p.height, xRes, yRes);
  h.wNumColors = 2;
  std::memset(h.byPalette, 255, 3);  // white first: bit 1 is black
  return h;
}

// The decoded page as a testkit page (1 black), from lines read with the
// black-then-white palette.
Page pageOfRead(const II_PGIMGINFO& h, const std::vector<uint8_t>& bits) {
  Page p = testkit::blankPage(int(h.dwNumHPxl), int(h.dwNumVPxl));
  bool blackFirst = h.byPalette[0] == 0;
  for (int y = 0; y < p.height; ++y)
    for (size_t i = 0; i < p.rowBytes(); ++i) {
      uint8_t v = bits[size_t(y) * h.dwLineBytes + i];
      p.row(y)[i] = blackFirst ? uint8_t(~v) : v;
    }
  return p;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void putFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> out;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') out.emplace_back(e->d_name);
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

class TiffPages : public ScribeTest {
 protected:
  void SetUp() override {
    ScribeTest::SetUp();
    scribe::frame().backends[scribe::kFamilyKit] = &scribe::kitBackend();
    scribe::frame().backends[scribe::kFamilyTiff] = &scribe::tiffBackend();
    ASSERT_EQ(init(), 1u);
    folder_ = rootPath("pages");
    mkdir(folder_.c_str(), 0755);
  }

  std::string at(const std::string& name) const { return folder_ + "/" + name; }

  // Opens page `page` for writing; the entry or an error.
  int8_t openWrite(const std::string& file, uint8_t format, uint8_t compression, uint32_t page, uint32_t pages,
                   const II_PGIMGINFO& h) {
    ScribeOpenParam p = openRecord(FIAT_WRITE, file, format, page, pages);
    p.byCmpForm = compression;
    p.PgImgInfo = h;
    return ScribeOpenFile(&p);
  }

  bool writeBlock(int8_t entry, const II_PGIMGINFO& h, const std::vector<uint8_t>& bits) {
    ScribeAccessParam a = accessRecord(FIPA_PGIMGSBLK | FIPA_PGIMGEBLK, h);
    auto* img = static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&a.PgImg));
    std::memcpy(iiPageBits(img), bits.data(), std::min<size_t>(bits.size(), h.dwImgSize));
    bool ok = ScribeWriteFile(entry, &a) != 0;
    freeAccessRecord(a);
    return ok;
  }

  // Writes one page whole: 0, or the open's error, or FIER_ERROR.
  int8_t writePage(const std::string& file, uint8_t format, uint8_t compression, uint32_t page, uint32_t pages,
                   const Page& src, uint32_t xRes = 204, uint32_t yRes = 196) {
    II_PGIMGINFO h = bwHeader(src, xRes, yRes);
    int8_t entry = openWrite(file, format, compression, page, pages, h);
    if (entry < 0) return entry;
    bool ok = writeBlock(entry, h, src.bits);
    bool closed = ScribeCloseFile(entry) != 0;
    return ok && closed ? 0 : FIER_ERROR;
  }

  // Reads a page whole; the record the open returned in `rec`.
  int8_t readPage(const std::string& file, uint8_t format, uint32_t page, ScribeOpenParam& rec, Page& out) {
    rec = openRecord(FIAT_READ, file, format, page, 0);
    rec.PgImgInfo.dwBottomUp = 0;
    int8_t entry = ScribeOpenFile(&rec);
    if (entry < 0) return entry;
    ScribeAccessParam a = accessRecord(FIPA_PGIMGSBLK | FIPA_PGIMGEBLK, rec.PgImgInfo);
    auto* img = static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&a.PgImg));
    uint32_t ok = ScribeReadFile(entry, &a);
    std::vector<uint8_t> bits(iiPageBits(img), iiPageBits(img) + rec.PgImgInfo.dwImgSize);
    out = pageOfRead(rec.PgImgInfo, bits);
    freeAccessRecord(a);
    ScribeCloseFile(entry);
    return ok ? 0 : FIER_ERROR;
  }

  // Reads every page with libtiff and checks its tools find nothing wrong.
  void checkWithLibtiff(const std::string& path, std::vector<reference::LibtiffPage>& pages) {
    std::string errors;
    ASSERT_TRUE(reference::readPagesWithLibtiff(path, pages, &errors)) << errors;
    testkit::ToolRun info = testkit::runTool({"tiffinfo", "-D", path});
    EXPECT_TRUE(info.ok()) << info.err;
    EXPECT_EQ(info.err.find("Warning"), std::string::npos) << info.err;
  }

  std::string folder_;
};

TEST_F(TiffPages, FilesWrittenByLibtiffReadWithTheirPixels) {
  struct Case {
    const char* name;
    uint16_t compression;
    uint32_t options;
    uint16_t fillOrder;
    uint32_t rowsPerStrip;
    uint8_t tiffCode, fxCode;
  } cases[] = {
      {"MH, least significant bit first", 3, 0, 2, 0, 3, 0},
      {"MH with fill bits, most significant first, strips", 3, 4, 1, 300, 3, 0},
      {"MR, strips", 3, 1, 2, 128, 4, 1},
      {"MMR", 4, 0, 2, 0, 6, 2},
      {"MMR, most significant first, strips", 4, 0, 1, 1000, 6, 2},
  };
  std::vector<Page> pages = {testkit::textPage(testkit::kA4Fine, 3), testkit::halftonePage({1000, 700}, 5)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reference::LibtiffSpec spec;
    spec.compression = c.compression;
    spec.options = c.options;
    spec.fillOrder = c.fillOrder;
    spec.rowsPerStrip = c.rowsPerStrip;
    std::string path = at("ref.tif");
    ASSERT_TRUE(reference::writeWithLibtiff(path, pages, spec));
    for (uint32_t n : {1u, 2u}) {
      ScribeOpenParam rec;
      Page got;
      ASSERT_EQ(readPage(path, CFILEFRM_TIFF, n, rec, got), 0);
      EXPECT_EQ(+rec.byPgFileForm, CFILEFRM_TIFFMLTPG);
      EXPECT_EQ(+rec.byCmpForm, c.tiffCode);
      EXPECT_EQ(+rec.PgImgInfo.dwNumHPxl, uint32_t(pages[n - 1].width));
      EXPECT_EQ(+rec.PgImgInfo.dwXRes, 204u);
      EXPECT_EQ(+rec.PgImgInfo.dwYRes, 196u);
      EXPECT_EQ(+rec.PgImgInfo.dwLineBytes, (uint32_t(pages[n - 1].width) / 8 + 3) & ~3u);
      EXPECT_EQ(rec.PgImgInfo.byPalette[0], 0);
      EXPECT_EQ(rec.PgImgInfo.byPalette[3], 255);
      EXPECT_TRUE(got.samePixels(pages[n - 1])) << "page " << n;
    }
    ScribeOpenParam fx;
    Page got;
    ASSERT_EQ(readPage(path, CFILEFRM_FxPages, 5, fx, got), 0);  // page 5 of two opens page 2
    EXPECT_EQ(fx.byPgFileForm, CFILEFRM_FxPagesMLTPG);
    EXPECT_EQ(fx.byCmpForm, c.fxCode);
    EXPECT_TRUE(got.samePixels(pages[1]));
  }
}

TEST_F(TiffPages, FilesOfTheFaxToolsRead) {
  Page page = testkit::textPage(testkit::kA4Standard, 11);
  std::string pbm = at("page.pbm"), g3 = at("g3.tif");
  ASSERT_TRUE(testkit::writePnm(page, pbm));
  reference::LibtiffSpec spec;
  spec.compression = 1;
  ASSERT_TRUE(reference::writeWithLibtiff(at("plain.tif"), {page}, spec));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"tiffcp", "-c", "g3", "-r", "64", at("plain.tif"), g3},
        {"tiffcp", "-c", "g4", "-f", "lsb2msb", at("plain.tif"), at("g4.tif")}}) {
    testkit::ToolRun run = testkit::runTool(args);
    ASSERT_TRUE(run.ok()) << run.err;
  }
  // fax2tiff takes a raw MH stream, most significant bit first.
  reference::Strip mh = reference::libtiffEncode(page, reference::FaxStream{reference::FaxCoding::kMH, false, false});
  ASSERT_FALSE(mh.empty());
  std::string raw(mh.begin(), mh.end());
  putFile(at("page.fax"), raw);
  testkit::ToolRun fax = testkit::runTool({"fax2tiff", "-M", "-o", at("fax.tif"), at("page.fax")});
  ASSERT_TRUE(fax.ok()) << fax.err;
  for (const char* name : {"g3.tif", "g4.tif", "fax.tif"}) {
    SCOPED_TRACE(name);
    ScribeOpenParam rec;
    Page got;
    ASSERT_EQ(readPage(at(name), CFILEFRM_TIFF, 1, rec, got), 0);
    EXPECT_EQ(+rec.byPgFileForm, CFILEFRM_TIFF);
    // fax2tiff stops at the stream's end code: compare the lines it has.
    Page want = page;
    ASSERT_LE(got.height, want.height);
    want.height = got.height;
    EXPECT_TRUE(got.samePixels(want));
  }
}

TEST_F(TiffPages, PagesWrittenPassLibtiffWithTheirTags) {
  Page page = testkit::textPage(testkit::kA4Fine, 7);
  struct Case {
    uint8_t compression;
    uint16_t tag;
  } cases[] = {{3, 3}, {4, 3}, {6, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.compression));
    std::string path = at("out.tif");
    ASSERT_EQ(writePage(path, CFILEFRM_TIFF, c.compression, 1, 1, page), 0);
    std::vector<reference::LibtiffPage> read;
    checkWithLibtiff(path, read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].compression, c.tag);
    EXPECT_EQ(read[0].fillOrder, 2);
    EXPECT_EQ(read[0].photometric, 0);
    EXPECT_EQ(read[0].xResolution, 204);
    EXPECT_TRUE(read[0].page.samePixels(page));
    std::string dump = testkit::runTool({"tiffinfo", path}).out;
    EXPECT_NE(dump.find("TIFF-FX image"), std::string::npos);
    EXPECT_NE(dump.find("Norvalent Scribe5"), std::string::npos);
    EXPECT_EQ(fileText(path).substr(0, 2), "II");
    EXPECT_EQ(reference::stripsByLibtiff(path).at(0).size(), 1u);
    if (c.compression == 6) {
      std::string raw = testkit::runTool({"tiffdump", path}).out;
      EXPECT_NE(raw.find("(293) LONG (4) 1<0>"), std::string::npos) << raw;
    }
  }
  // A page whose palette is black first has its lines turned before coding.
  II_PGIMGINFO h = bwHeader(page, 204, 196);
  std::memset(h.byPalette, 0, 6);
  std::memset(h.byPalette + 3, 255, 3);
  std::vector<uint8_t> inverted(page.bits);
  for (uint8_t& b : inverted) b = uint8_t(~b);
  int8_t entry = openWrite(at("inv.tif"), CFILEFRM_TIFF, 6, 1, 1, h);
  ASSERT_GE(entry, 0);
  ASSERT_TRUE(writeBlock(entry, h, inverted));
  ASSERT_EQ(ScribeCloseFile(entry), 1u);
  std::vector<reference::LibtiffPage> read;
  checkWithLibtiff(at("inv.tif"), read);
  EXPECT_TRUE(read.at(0).page.samePixels(page));
}

TEST_F(TiffPages, JbigPagesDecodeWithJbigkit) {
  Page page = testkit::textPage(testkit::kA4Standard, 9);
  for (uint8_t format : {CFILEFRM_TIFF, CFILEFRM_FxPages}) {
    SCOPED_TRACE(int(format));
    std::string path = at("jbig.tif");
    uint8_t code = format == CFILEFRM_TIFF ? 15 : 0x03;
    ASSERT_EQ(writePage(path, format, code, 1, 1, page, 204, 98), 0);
    testkit::ToolRun dump = testkit::runTool({"tiffdump", path});
    EXPECT_NE(dump.out.find("Compression (259) SHORT (3) 1<9>"), std::string::npos) << dump.out;
    EXPECT_EQ(dump.out.find("(292)"), std::string::npos);
    auto strips = reference::stripsByLibtiff(path);
    ASSERT_EQ(strips.size(), 1u);
    ASSERT_EQ(strips[0].size(), 1u);
    // The strip is stored least significant bit first.
    std::vector<uint8_t> bie(strips[0][0].begin(), strips[0][0].end());
    for (uint8_t& b : bie) {
      uint8_t r = 0;
      for (int i = 0; i < 8; ++i) r = uint8_t(r | (((b >> i) & 1) << (7 - i)));
      b = r;
    }
    Page decoded;
    ASSERT_TRUE(reference::jbigkitDecode(bie, decoded));
    ScribeOpenParam rec;
    Page got;
    ASSERT_EQ(readPage(path, format, 1, rec, got), 0);
    EXPECT_EQ(+rec.byCmpForm, format == CFILEFRM_TIFF ? 15 : 3);
    if (format == CFILEFRM_TIFF) {
      EXPECT_TRUE(decoded.samePixels(page));
      EXPECT_TRUE(got.samePixels(page));
    } else {
      EXPECT_EQ(decoded.width, 1728);
      EXPECT_EQ(decoded.height, 1146);
      EXPECT_TRUE(got.samePixels(decoded));
    }
  }
}

TEST_F(TiffPages, FaxStandardPageSizes) {
  struct Case {
    uint8_t option;
    uint32_t x, y, w, l;
  } cases[] = {{0x00, 204, 98, 1728, 1146},  {0x20, 204, 98, 1728, 1076},  {0x44, 204, 196, 1728, 2747},
               {0x68, 204, 391, 2048, 5603}, {0x8C, 408, 391, 4864, 6465}, {0x10, 200, 100, 1728, 1169},
               {0x74, 200, 200, 2048, 2866}, {0x98, 300, 300, 3648, 4961}, {0x3C, 400, 400, 3456, 4394}};
  for (const Case& c : cases) {
    scribe::tiffio::FxPaper p;
    ASSERT_TRUE(scribe::tiffio::fxPaperOf(c.option, p)) << int(c.option);
    EXPECT_EQ(p.xRes, c.x);
    EXPECT_EQ(p.yRes, c.y);
    EXPECT_EQ(p.width, c.w) << int(c.option);
    EXPECT_EQ(p.length, c.l) << int(c.option);
  }
  scribe::tiffio::FxPaper none;
  EXPECT_FALSE(scribe::tiffio::fxPaperOf(0xA0, none));

  // Fine A4, MH: the page keeps its size, centred from line 2 on.
  Page fine = testkit::textPage(testkit::kA4Fine, 4);
  ASSERT_EQ(writePage(at("fine.tfx"), CFILEFRM_FxPages, 0x04, 1, 1, fine), 0);
  std::vector<reference::LibtiffPage> read;
  checkWithLibtiff(at("fine.tfx"), read);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].width, 1728u);
  EXPECT_EQ(read[0].length, 2292u);
  EXPECT_EQ(read[0].yResolution, 196);
  EXPECT_EQ(read[0].compression, 3);
  Page inner = testkit::blankPage(1728, 2287);
  for (int y = 0; y < 2287; ++y) std::memcpy(inner.row(y), read[0].page.row(y + 2), 216);
  EXPECT_TRUE(inner.samePixels(fine));
  for (int y : {0, 1, 2289, 2291})
    for (int x = 0; x < 1728; ++x) ASSERT_FALSE(read[0].page.black(x, y)) << y;

  // 200 dpi letter-size content on standard A4: scaled to 1728 x 1074 from line 36.
  Page square = testkit::blankPage(1700, 2200);
  for (int y = 0; y < 2200; ++y)
    for (int x = 0; x < 1700; ++x) square.setBlack(x, y);
  ASSERT_EQ(writePage(at("std.tfx"), CFILEFRM_FxPages, 0x00, 1, 1, square, 200, 200), 0);
  read.clear();
  checkWithLibtiff(at("std.tfx"), read);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].length, 1146u);
  EXPECT_EQ(read[0].yResolution, 98);
  int first = -1, last = -1;
  for (int y = 0; y < 1146; ++y)
    if (read[0].page.black(864, y)) {
      if (first < 0) first = y;
      last = y;
    }
  EXPECT_EQ(first, 36);
  EXPECT_EQ(last - first + 1, 1074);
}

TEST_F(TiffPages, PageByPageRewriteKeepsTheOtherPages) {
  std::vector<Page> pages;
  for (uint32_t i = 0; i < 4; ++i) pages.push_back(testkit::textPage(testkit::kA4Standard, 20 + i));
  std::string path = at("doc.tif");
  for (uint32_t n = 1; n <= 4; ++n) ASSERT_EQ(writePage(path, CFILEFRM_TIFFMLTPG, 6, n, 4, pages[n - 1], 204, 98), 0);
  Page fresh = testkit::textPage(testkit::kA4Standard, 99);
  ASSERT_EQ(writePage(path, CFILEFRM_TIFFMLTPG, 3, 2, 4, fresh, 204, 98), 0);
  std::vector<reference::LibtiffPage> read;
  checkWithLibtiff(path, read);
  ASSERT_EQ(read.size(), 4u);
  EXPECT_TRUE(read[0].page.samePixels(pages[0]));
  EXPECT_TRUE(read[1].page.samePixels(fresh));
  EXPECT_TRUE(read[2].page.samePixels(pages[2]));
  EXPECT_TRUE(read[3].page.samePixels(pages[3]));
  for (const auto& p : read) EXPECT_EQ(p.compression, 3);  // all in the new page's coding
  // Announcing three pages drops old page 4.
  ASSERT_EQ(writePage(path, CFILEFRM_TIFFMLTPG, 6, 3, 3, pages[2], 204, 98), 0);
  EXPECT_EQ(reference::pagesByLibtiff(path), 3);
  // A page two past the end is refused and the file kept.
  std::string before = fileText(path);
  EXPECT_LT(writePage(path, CFILEFRM_TIFFMLTPG, 6, 5, 5, fresh, 204, 98), 0);
  EXPECT_TRUE(fileText(path) == before);
  // A page opened and closed without its blocks leaves the file as it was.
  II_PGIMGINFO h = bwHeader(fresh, 204, 98);
  int8_t entry = openWrite(path, CFILEFRM_TIFFMLTPG, 6, 2, 3, h);
  ASSERT_GE(entry, 0);
  ScribeCloseFile(entry);
  EXPECT_TRUE(fileText(path) == before);
  EXPECT_EQ(filesIn(folder_), std::vector<std::string>{"doc.tif"});
}

TEST_F(TiffPages, WholeDocumentReplacesTheOldFileOnlyWhenComplete) {
  std::string path = at("whole.tfx");
  putFile(path, "the old file");
  std::vector<Page> pages;
  for (uint32_t i = 0; i < 3; ++i) pages.push_back(testkit::textPage(testkit::kA4Fine, 40 + i));
  auto writeDocument = [&](uint32_t written, uint32_t total = 3) {
    II_PGIMGINFO none{};
    ScribeOpenParam p0 = openRecord(FIAT_WRITE, path, CFILEFRM_FxPagesMLTPG, 0, total);
    p0.byCmpForm = 0x06;  // fine, MMR
    p0.PgImgInfo = none;
    int8_t e0 = ScribeOpenFile(&p0);
    ASSERT_GE(e0, 0);
    ScribeCloseFile(e0);
    for (uint32_t n = 1; n <= written; ++n)
      ASSERT_EQ(writePage(path, CFILEFRM_FxPagesMLTPG, 0x06, n, total, pages[n - 1]), 0) << "page " << n;
  };
  writeDocument(2);
  EXPECT_TRUE(fileText(path) == "the old file");
  // The document being built has no name in the folder: a process stopped
  // now leaves nothing there.
  EXPECT_EQ(filesIn(folder_), std::vector<std::string>{"whole.tfx"});
  EXPECT_EQ(ScribeExit(), 1u);
  EXPECT_TRUE(fileText(path) == "the old file");
  EXPECT_EQ(filesIn(folder_), std::vector<std::string>{"whole.tfx"});
  ASSERT_EQ(init(), 1u);
  writeDocument(3);
  std::vector<reference::LibtiffPage> read;
  checkWithLibtiff(path, read);
  ASSERT_EQ(read.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(read[i].compression, 4);
    EXPECT_EQ(read[i].length, 2292u);
  }
  EXPECT_EQ(filesIn(folder_), std::vector<std::string>{"whole.tfx"});
  // A document left after its first page (or none) and begun again: the
  // new start drops the unfinished one with its file, and the new one, of
  // two pages, is whole.
  std::string before = fileText(path);
  for (const uint32_t leftAfter : {1u, 0u}) {
    SCOPED_TRACE(leftAfter);
    writeDocument(leftAfter);
    EXPECT_TRUE(fileText(path) == before);
    writeDocument(2, 2);
    read.clear();
    checkWithLibtiff(path, read);
    EXPECT_EQ(read.size(), 2u);
    EXPECT_EQ(filesIn(folder_), std::vector<std::string>{"whole.tfx"});
    before = fileText(path);
  }
}

// Every name in `folder`, hidden ones too.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> out;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) out.emplace_back(e->d_name);
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(TiffPages, AWriteKilledAtAnyStepLeavesNothingTheNextWriteDoesNotRemove) {
  const std::string path = at("killed.tfx");
  const Page page = testkit::textPage(testkit::kA4Fine, 7);
  ASSERT_EQ(writePage(path, CFILEFRM_FxPages, 0x06, 1, 1, page), 0);
  const std::string written = fileText(path);
  const std::vector<std::string> alone{"killed.tfx"};
  int step = 1;
  for (; step < 100; ++step) {
    SCOPED_TRACE(step);
    putFile(path, "the old file");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      ::setenv("NORVALENT_CRASH_AT", std::to_string(step).c_str(), 1);
      plat::crashCountFromHere();
      ::_exit(writePage(path, CFILEFRM_FxPages, 0x06, 1, 1, page) == 0 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string now = fileText(path);
    EXPECT_TRUE(now == "the old file" || now == written);
    if (!WIFSIGNALED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(now, written);
      EXPECT_EQ(namesIn(folder_), alone);
      break;
    }
    // At most the move's temporary, which the next write of the file takes
    // away.
    std::vector<std::string> left = namesIn(folder_);
    std::erase(left, "killed.tfx");
    if (!left.empty()) {
      EXPECT_EQ(left, std::vector<std::string>{".killed.tfx.00000000.tmp"});
    }
    ASSERT_EQ(writePage(path, CFILEFRM_FxPages, 0x06, 1, 1, page), 0);
    EXPECT_EQ(fileText(path), written);
    EXPECT_EQ(namesIn(folder_), alone);
  }
  EXPECT_LT(step, 100);
}

TEST_F(TiffPages, OtherPagesGoToTheImagingKit) {
  // A grey page written as TIFF, and read back: the kit serves both.
  II_PGIMGINFO grey = scribe::plainPageHeader(2, 40, 30, 100, 100);
  grey.wNumColors = 256;
  for (int i = 0; i < 256; ++i) std::memset(grey.byPalette + 3 * i, i, 3);
  std::vector<uint8_t> bits(grey.dwImgSize, 0x80);
  int8_t entry = openWrite(at("grey.tif"), CFILEFRM_TIFF, 0, 1, 1, grey);
  ASSERT_GE(entry, 0);
  ASSERT_TRUE(writeBlock(entry, grey, bits));
  ASSERT_EQ(ScribeCloseFile(entry), 1u);
  ScribeOpenParam rec = openRecord(FIAT_READ, at("grey.tif"), CFILEFRM_TIFF, 1, 0);
  entry = ScribeOpenFile(&rec);
  ASSERT_GE(entry, 0);
  EXPECT_EQ(+rec.PgImgInfo.dwBpp, 8u);
  EXPECT_EQ(scribe::frame().entries[entry].blocks[0], nullptr);
  ScribeCloseFile(entry);
  // A page wider than the codec's 16-bit fields is not cut to 16 bits.
  testkit::TiffBuilder wide;
  wide.faxPage(70000, 4, std::string(64, '\0'), 4);
  putFile(at("wide.tif"), wide.build());
  rec = openRecord(FIAT_READ, at("wide.tif"), CFILEFRM_TIFF, 1, 0);
  entry = ScribeOpenFile(&rec);
  if (entry >= 0) {
    EXPECT_EQ(+rec.PgImgInfo.dwNumHPxl, 70000u);
    ScribeCloseFile(entry);
  }
}

TEST_F(TiffPages, ThumbnailsAndPageInformationWithoutDecoding) {
  Page page = testkit::textPage({1000, 700}, 8);
  reference::LibtiffSpec spec;
  spec.compression = 4;
  spec.fillOrder = 2;
  ASSERT_TRUE(reference::writeWithLibtiff(at("info.tif"), {page, page, page}, spec));
  ScribeInfoRequest r{};
  r.byReq = FIRQ_PGIMGINFO;
  std::strcpy(r.szFileName, at("info.tif").c_str());
  r.dwPgNo = 2;
  r.PgImg.dwSize = r.Tmb.dwSize = r.Anno.dwSize = II_MEMBLK_SIZE;
  ASSERT_EQ(ScribeGetInformation(&r), 1u);
  auto* info = static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&r.PgImg));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->dwLineBytes, 125u);  // unpadded, while a read-open pads to 128
  EXPECT_EQ(info->dwNumHPxl, 1000u);
  EXPECT_EQ(info->byPalette[0], 255);  // WhiteIsZero: white first
  EXPECT_EQ(r.byCmpForm, 6);
  fioFreeMemBlk(&r.PgImg);
  r.dwPgNo = 4;
  EXPECT_EQ(ScribeGetInformation(&r), 0u);

  ScribeOpenParam rec = openRecord(FIAT_READ, at("info.tif"), CFILEFRM_TIFF, 3, 0);
  rec.TmbInfo.dwNumHPxl = rec.TmbInfo.dwNumVPxl = 100;
  int8_t entry = ScribeOpenFile(&rec);
  ASSERT_GE(entry, 0);
  EXPECT_EQ(+rec.PgImgInfo.dwLineBytes, 128u);
  ScribeAccessParam a{};
  a.byAcsFlg = FIPA_TMBIMG;
  a.PgImg.dwSize = a.Tmb.dwSize = a.Anno.dwSize = II_MEMBLK_SIZE;
  a.Tmb.dwKind = II_MEMBLK_GLOBAL;
  auto* t = static_cast<II_TMBINFO*>(fioAllocMemBlk(&a.Tmb, uint32_t(II_TMBINFO_SIZE + rec.TmbInfo.dwImgSize + 4)));
  std::memcpy(t, &rec.TmbInfo, II_TMBINFO_SIZE);
  ASSERT_EQ(ScribeReadFile(entry, &a), 1u);
  t = static_cast<II_TMBINFO*>(fioGetMemBlkData(&a.Tmb));
  EXPECT_EQ(t->dwNumHPxl, 100u);
  EXPECT_LE(t->dwNumVPxl, 100u);
  EXPECT_GT(t->dwNumVPxl, 0u);
  fioFreeMemBlk(&a.Tmb);
  ScribeCloseFile(entry);
}

// A page one pixel wide or high still gets a thumbnail: its short side is
// one pixel, never none.
TEST_F(TiffPages, ThinPagesGetAThumbnailOfOnePixelAcross) {
  struct Case {
    int width, height;
    uint32_t thumbWidth, thumbHeight;
  };
  for (const Case& c : {Case{1, 500, 1, 100}, Case{500, 1, 100, 1}, Case{3, 1000, 1, 100}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    reference::LibtiffSpec spec;
    spec.compression = 1;
    ASSERT_TRUE(reference::writeWithLibtiff(at("thin.tif"), {testkit::blankPage(c.width, c.height)}, spec));
    ScribeOpenParam rec = openRecord(FIAT_READ, at("thin.tif"), CFILEFRM_TIFF, 1, 0);
    rec.TmbInfo.dwNumHPxl = rec.TmbInfo.dwNumVPxl = 100;
    int8_t entry = ScribeOpenFile(&rec);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(std::pair(+rec.TmbInfo.dwNumHPxl, +rec.TmbInfo.dwNumVPxl), std::pair(c.thumbWidth, c.thumbHeight));
    EXPECT_GT(+rec.TmbInfo.dwImgSize, 0u);
    ScribeAccessParam a{};
    a.byAcsFlg = FIPA_TMBIMG;
    a.PgImg.dwSize = a.Tmb.dwSize = a.Anno.dwSize = II_MEMBLK_SIZE;
    a.Tmb.dwKind = II_MEMBLK_GLOBAL;
    auto* t = static_cast<II_TMBINFO*>(fioAllocMemBlk(&a.Tmb, uint32_t(II_TMBINFO_BLOCK(rec.TmbInfo.dwImgSize))));
    std::memcpy(t, &rec.TmbInfo, II_TMBINFO_SIZE);
    EXPECT_EQ(ScribeReadFile(entry, &a), 1u);
    fioFreeMemBlk(&a.Tmb);
    ScribeCloseFile(entry);
  }
}

// What a reader gets of a page read as the imports read it: the open's
// record, then the page in ten bands of lines, the thumbnail with the
// first.
struct ImportRead {
  int8_t result = 0;
  bool decodedHere = false;  // the TIFF back-end's page buffer, not the kit's bitmap
  ScribeOpenParam rec{};
  std::string page, thumbnail;
};

ImportRead readAsImport(const std::string& file, uint32_t pageNo, bool bottomUp) {
  ImportRead out;
  out.rec = openRecord(FIAT_READ, file, CFILEFRM_TIFF, pageNo, 0);
  out.rec.PgImgInfo.dwBottomUp = bottomUp;
  int8_t entry = ScribeOpenFile(&out.rec);
  out.result = entry;
  if (entry < 0) return out;
  out.decodedHere = scribe::frame().entries[entry].blocks[0] != nullptr;
  ScribeAccessParam a = accessRecord(0, out.rec.PgImgInfo);
  a.Tmb.dwKind = II_MEMBLK_GLOBAL;
  auto* t = static_cast<II_TMBINFO*>(fioAllocMemBlk(&a.Tmb, uint32_t(II_TMBINFO_BLOCK(out.rec.TmbInfo.dwImgSize))));
  std::memcpy(t, &out.rec.TmbInfo, II_TMBINFO_SIZE);
  const uint32_t lines = out.rec.PgImgInfo.dwNumLines, band = std::max(lines / 10, 1u);
  for (uint32_t first = 0; first < lines && out.result >= 0; first += band) {
    a.dwStartLine = first;
    a.dwEndLine = std::min(first + band, lines) - 1;
    a.byAcsFlg = uint8_t(first == 0 ? FIPA_PGIMGSBLK | FIPA_TMBIMG : FIPA_PGIMGCBLK);
    if (a.dwEndLine == lines - 1) a.byAcsFlg |= FIPA_PGIMGEBLK;
    if (ScribeReadFile(entry, &a) == 0) out.result = FIER_ERROR;
  }
  // The blocks' heads and lines (the allocations may hold more).
  if (const auto* img = static_cast<const char*>(fioGetMemBlkData(&a.PgImg)))
    out.page.assign(img, II_PGIMGINFO_BLOCK(uint64_t(out.rec.PgImgInfo.dwLineBytes) * lines));
  if (const auto* tmb = static_cast<const II_TMBINFO*>(fioGetMemBlkData(&a.Tmb)))
    out.thumbnail.assign(reinterpret_cast<const char*>(tmb), II_TMBINFO_BLOCK(tmb->dwImgSize));
  freeAccessRecord(a);
  ScribeCloseFile(entry);
  return out;
}

// Reads a page through the imaging kit, as every TIFF page went before
// this back-end took it, and through the TIFF back-end.
void readBothWays(const std::string& file, uint32_t pageNo, ImportRead& kit, ImportRead& here, bool bottomUp = true) {
  auto& backends = scribe::frame().backends;
  backends[scribe::kFamilyTiff] = &scribe::kitBackend();
  kit = readAsImport(file, pageNo, bottomUp);
  backends[scribe::kFamilyTiff] = &scribe::tiffBackend();
  here = readAsImport(file, pageNo, bottomUp);
}

void expectSameRead(const ImportRead& kit, const ImportRead& here) {
  ASSERT_EQ(here.result < 0, kit.result < 0);
  // The records are packed: their fields are compared as values.
  EXPECT_EQ(+here.rec.byPgFileForm, +kit.rec.byPgFileForm);
  EXPECT_EQ(+here.rec.byCmpForm, +kit.rec.byCmpForm);
  EXPECT_EQ(+here.rec.dwNumPgs, +kit.rec.dwNumPgs);
  EXPECT_EQ(+here.rec.PgImgInfo.dwXRes, +kit.rec.PgImgInfo.dwXRes);
  EXPECT_EQ(+here.rec.PgImgInfo.dwLineBytes, +kit.rec.PgImgInfo.dwLineBytes);
  EXPECT_EQ(std::memcmp(&here.rec, &kit.rec, sizeof here.rec), 0) << "the open's record";
  EXPECT_TRUE(here.page == kit.page) << "the page's block";
  EXPECT_TRUE(here.thumbnail == kit.thumbnail) << "the thumbnail";
}

TEST_F(TiffPages, FaxPagesWithoutResolutionReadAsTheKitReadThem) {
  // FxPages' page table refuses a page without resolution tags; such pages
  // are walked and decoded here, giving what the kit gave.
  struct Case {
    const char* name;
    uint16_t compression;
    uint32_t options;
    uint16_t fillOrder;
    uint32_t rowsPerStrip;
    uint16_t photometric;
    testkit::Page page;
  } cases[] = {
      {"MMR, one strip, least significant bit first", 4, 0, 2, 0, 0, testkit::textPage(testkit::kA4Standard, 2)},
      {"MH, strips, least significant bit first", 3, 0, 2, 128, 0, testkit::textPage(testkit::kA4Fine, 3)},
      {"MR with fill bits, strips", 3, 5, 1, 300, 0, testkit::textPage(testkit::kA4Standard, 4)},
      {"MMR, BlackIsZero", 4, 0, 1, 64, 1, testkit::textPage(testkit::kA4Standard, 5)},
      {"MMR, a width of 1001, strips", 4, 0, 1, 100, 0, testkit::halftonePage({1001, 700}, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reference::LibtiffSpec spec;
    spec.compression = c.compression;
    spec.options = c.options;
    spec.fillOrder = c.fillOrder;
    spec.rowsPerStrip = c.rowsPerStrip;
    spec.photometric = c.photometric;
    spec.resolutionTags = false;
    spec.texts = true;
    ASSERT_TRUE(reference::writeWithLibtiff(at("bare.tif"), {c.page}, spec));
    for (bool bottomUp : {true, false}) {
      SCOPED_TRACE(bottomUp ? "bottom-up lines" : "top-down lines");
      ImportRead kit, here;
      readBothWays(at("bare.tif"), 1, kit, here, bottomUp);
      ASSERT_GE(kit.result, 0);
      EXPECT_TRUE(here.decodedHere);
      EXPECT_FALSE(kit.decodedHere);
      expectSameRead(kit, here);
      EXPECT_EQ(+here.rec.PgImgInfo.dwXRes, 72u);
      EXPECT_EQ(+here.rec.PgImgInfo.dwYRes, 72u);
    }
  }
  // The netpbm tool's page: strips of 37 lines, most significant bit first,
  // a document name and a description.
  ASSERT_TRUE(testkit::writePnm(testkit::textPage(testkit::kA4Standard, 7), at("page.pbm")));
  ASSERT_TRUE(testkit::runTool({"pnmtotiff", "-g4", at("page.pbm")}, at("netpbm.tif")).ok());
  ImportRead kit, here;
  readBothWays(at("netpbm.tif"), 1, kit, here);
  EXPECT_TRUE(here.decodedHere);
  expectSameRead(kit, here);

  // Three pages: each asked for (the walk goes back to the first), and a
  // page beyond the last opens the last.
  std::vector<Page> pages = {testkit::textPage(testkit::kA4Standard, 8), testkit::textPage(testkit::kA4Fine, 9),
                             testkit::textPage(testkit::kA4Standard, 10)};
  reference::LibtiffSpec spec;
  spec.compression = 4;
  spec.rowsPerStrip = 256;
  spec.resolutionTags = false;
  ASSERT_TRUE(reference::writeWithLibtiff(at("three.tif"), pages, spec));
  for (uint32_t n : {2u, 1u, 3u, 7u}) {
    SCOPED_TRACE(n);
    readBothWays(at("three.tif"), n, kit, here);
    EXPECT_TRUE(here.decodedHere);
    EXPECT_EQ(+here.rec.byPgFileForm, CFILEFRM_TIFFMLTPG);
    expectSameRead(kit, here);
  }
}

TEST_F(TiffPages, SettledWalkedFilesKeepTheirCountUntilChanged) {
  // A file without resolution tags that has settled is counted by one walk
  // and read from that count at its later opens, in any order; the file
  // rewritten in place is counted again.
  reference::LibtiffSpec spec;
  spec.compression = 4;
  spec.rowsPerStrip = 256;
  spec.resolutionTags = false;
  const std::string file = at("kept.tif");
  const std::vector<Page> three = {testkit::textPage(testkit::kA4Standard, 11), testkit::textPage(testkit::kA4Fine, 12),
                                   testkit::textPage(testkit::kA4Standard, 13)};
  ASSERT_TRUE(reference::writeWithLibtiff(file, three, spec));
  // Fax pages around a grey one, which the walk leaves to the kit, and
  // more fax pages than a walk reaches at an open: every later open of a
  // page reads what the kit reads; the pages near enough are decoded here.
  const std::string mixed = at("mixed.tif");
  constexpr uint32_t kMixedPages = scribe::tiffio::HandlePages::kWalkReach + 8;
  {
    const std::string strip = reference::codeWithLibtiff(three[0], spec, at("scratch.tif"));
    testkit::TiffBuilder b;
    for (uint32_t n = 0; n < kMixedPages; ++n) {
      b.page();
      if (n == 1) {
        b.longValue(256, 40).longValue(257, 30).shortValue(258, 8).shortValue(259, 1).shortValue(262, 1);
        b.strips({std::string(40 * 30, char(0x60))});
        continue;
      }
      b.longValue(256, uint32_t(three[0].width)).longValue(257, uint32_t(three[0].height)).shortValue(258, 1);
      b.shortValue(259, 4).shortValue(262, 0).longValue(278, uint32_t(three[0].height)).strips({strip});
    }
    putFile(mixed, b.build());
  }
  std::this_thread::sleep_for(std::chrono::nanoseconds(plat::file::kSettleNs) + std::chrono::milliseconds(100));
  ImportRead kit, here;
  for (uint32_t n : {3u, 1u, 2u, 3u, 9u, 1u}) {
    SCOPED_TRACE(n);
    readBothWays(file, n, kit, here);
    EXPECT_TRUE(here.decodedHere);
    EXPECT_EQ(+here.rec.dwNumPgs, 3u);
    expectSameRead(kit, here);
  }
  for (uint32_t n : {4u, 2u, 1u, 2u, 3u, 2u, kMixedPages, 9u, kMixedPages - 1, 99u}) {
    SCOPED_TRACE("mixed " + std::to_string(n));
    readBothWays(mixed, n, kit, here);
    ASSERT_GE(here.result, 0);
    EXPECT_EQ(here.decodedHere, n != 2 && n <= 1 + scribe::tiffio::HandlePages::kWalkReach);
    EXPECT_EQ(+here.rec.dwNumPgs, kMixedPages);
    expectSameRead(kit, here);
  }
  const std::vector<Page> two = {testkit::textPage(testkit::kA4Fine, 14), testkit::textPage(testkit::kA4Standard, 15)};
  ASSERT_TRUE(reference::writeWithLibtiff(file, two, spec));
  for (uint32_t n : {3u, 1u, 2u}) {
    SCOPED_TRACE(n);
    readBothWays(file, n, kit, here);
    EXPECT_TRUE(here.decodedHere);
    EXPECT_EQ(+here.rec.dwNumPgs, 2u);
    expectSameRead(kit, here);
  }
}

TEST_F(TiffPages, WalkedPagesInDoubtStayWithTheKit) {
  // Strips of a page without resolution tags, then spoiled one way or
  // another: the result (a page or an error) is the kit's, as before.
  Page page = testkit::textPage(testkit::kA4Standard, 12);
  reference::LibtiffSpec spec;
  spec.compression = 4;
  spec.rowsPerStrip = 100;
  spec.resolutionTags = false;
  ASSERT_TRUE(reference::writeWithLibtiff(at("strips.tif"), {page}, spec));
  const std::vector<std::string> strips = reference::stripsByLibtiff(at("strips.tif")).at(0);
  ASSERT_GT(strips.size(), 3u);
  auto build = [&](std::vector<std::string> data, uint32_t rowsPerStrip, bool resolution, uint16_t photometric) {
    testkit::TiffBuilder b;
    b.page()
        .longValue(256, uint32_t(page.width))
        .longValue(257, uint32_t(page.height))
        .shortValue(258, 1)
        .shortValue(259, 4)
        .shortValue(262, photometric)
        .longValue(278, rowsPerStrip);
    if (resolution) b.rational(282, 204, 1);  // one resolution without the other
    b.strips(std::move(data));
    putFile(at("spoilt.tif"), b.build());
    return at("spoilt.tif");
  };
  std::string whole = reference::codeWithLibtiff(page, spec, at("scratch.tif"));
  struct Case {
    const char* name;
    std::vector<std::string> strips;
    uint32_t rowsPerStrip = 100;
    bool resolution = false;
    uint16_t photometric = 0;
    bool here = false;
  };
  std::vector<Case> cases;
  cases.push_back({"as written", strips, 100, false, 0, true});
  cases.push_back({"one resolution tag", strips, 100, true, 0, true});
  std::vector<std::string> cut = strips;
  cut[1].resize(cut[1].size() / 2);
  cases.push_back({"a strip cut short", cut});
  std::vector<std::string> empty = strips;
  empty[2].clear();
  cases.push_back({"an empty strip", empty});
  std::vector<std::string> corrupt = strips;
  for (size_t i = corrupt[1].size() / 3; i < corrupt[1].size() / 2; ++i) corrupt[1][i] = char(0xA5 ^ i);
  cases.push_back({"a corrupt code", corrupt});
  cases.push_back({"fewer strips than the page needs", {strips[0], strips[1]}});
  cases.push_back({"one strip holding the whole page", {whole, strips[1], strips[2]}});
  cases.push_back({"a strip longer than RowsPerStrip", strips, 50});
  cases.push_back({"a photometric the kit reads its own way", strips, 100, false, 3});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = build(c.strips, c.rowsPerStrip, c.resolution, c.photometric);
    ImportRead kit, here;
    readBothWays(file, 1, kit, here);
    EXPECT_EQ(here.decodedHere, c.here);
    expectSameRead(kit, here);
  }
  // A second page without ImageLength: the kit counts one page, the walk two.
  testkit::TiffBuilder two;
  two.page()
      .longValue(256, uint32_t(page.width))
      .longValue(257, uint32_t(page.height))
      .shortValue(258, 1)
      .shortValue(259, 4)
      .longValue(278, 100)
      .strips(strips);
  two.page().longValue(256, uint32_t(page.width)).shortValue(258, 1).shortValue(259, 4).strips(strips);
  putFile(at("two.tif"), two.build());
  ImportRead kit, here;
  readBothWays(at("two.tif"), 1, kit, here);
  EXPECT_FALSE(here.decodedHere);
  expectSameRead(kit, here);
}

TEST_F(TiffPages, HostileStripsEndCleanly) {
  // A strip holding more lines than the page has: the decode stops at the page's end.
  Page tall = testkit::textPage({64, 40}, 1);
  reference::LibtiffSpec spec;
  spec.compression = 4;
  spec.fillOrder = 2;
  std::string strip = reference::codeWithLibtiff(tall, spec, at("scratch.tif"));
  ASSERT_FALSE(strip.empty());
  testkit::TiffBuilder b;
  b.faxPage(64, 10, strip, 4);
  putFile(at("short.tif"), b.build());
  ScribeOpenParam rec;
  Page got;
  ASSERT_EQ(readPage(at("short.tif"), CFILEFRM_TIFF, 1, rec, got), 0);
  Page top = testkit::blankPage(64, 10);
  for (int y = 0; y < 10; ++y) std::memcpy(top.row(y), tall.row(y), 8);
  EXPECT_TRUE(got.samePixels(top));
  // No FillOrder: TIFF's default, most significant bit first.
  spec.fillOrder = 1;
  std::string msb = reference::codeWithLibtiff(tall, spec, at("scratch.tif"));
  testkit::TiffBuilder plain;
  plain.page()
      .longValue(256, 64)
      .longValue(257, 40)
      .shortValue(258, 1)
      .shortValue(259, 4)
      .shortValue(262, 0)
      .longValue(278, 40)
      .strips({msb});
  putFile(at("nofill.tif"), plain.build());
  ASSERT_EQ(readPage(at("nofill.tif"), CFILEFRM_TIFF, 1, rec, got), 0);
  EXPECT_TRUE(got.samePixels(tall));
  EXPECT_EQ(+rec.PgImgInfo.dwXRes, 72u);  // no resolution tags
  // A large page whose strip cannot hold its lines (MMR codes each line in
  // a bit at least) is refused, by this back-end and by the kit after it;
  // a real page of that size, white, reads.
  const uint32_t wide = 2432, lines = 60000;  // over 16 MB decoded
  std::string white = reference::codeWithLibtiff(testkit::blankPage(int(wide), int(lines)), spec, at("scratch.tif"));
  ASSERT_GE(white.size() * 8, lines);
  for (const bool real : {true, false}) {
    SCOPED_TRACE(real ? "a white page" : "a page claiming more lines than its strip holds");
    testkit::TiffBuilder big;
    big.faxPage(wide, lines, real ? white : msb, 4);
    putFile(at("big.tif"), big.build());
    rec = openRecord(FIAT_READ, at("big.tif"), CFILEFRM_TIFF, 1, 0);
    const int8_t opened = ScribeOpenFile(&rec);
    EXPECT_EQ(opened >= 0, real);
    if (opened >= 0) ScribeCloseFile(opened);
    if (real) {
      EXPECT_EQ(+rec.PgImgInfo.dwNumLines, lines);
    }
  }
  // A page larger than any fax page is refused whatever its data holds
  // (here 100 KB of zero bytes, more bits than it has lines), by this
  // back-end and by the kit after it; the longest A3 page at 400 dpi, white
  // in one bit a line, reads.
  struct Sized {
    uint32_t width, lines;
    bool opens;
  };
  for (const Sized& c : {Sized{60000, 60000, false}, Sized{4864, 65535, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.lines));
    testkit::TiffBuilder sized;
    sized.faxPage(c.width, c.lines, c.opens ? std::string((c.lines + 7) / 8, '\xFF') : std::string(100000, '\0'),
                  c.opens ? 4 : 3);
    putFile(at("sized.tif"), sized.build());
    rec = openRecord(FIAT_READ, at("sized.tif"), CFILEFRM_TIFF, 1, 0);
    const int8_t opened = ScribeOpenFile(&rec);
    EXPECT_EQ(opened >= 0, c.opens);
    if (opened >= 0) ScribeCloseFile(opened);
    if (c.opens) {
      EXPECT_EQ(+rec.PgImgInfo.dwNumLines, c.lines);
    }
  }
  // Nor is a colour page larger than any scan taken in, however little its
  // file holds.
  testkit::TiffBuilder colour;
  colour.claimedColourPage(16000, 16000, 5);
  putFile(at("colour.tif"), colour.build());
  rec = openRecord(FIAT_READ, at("colour.tif"), CFILEFRM_TIFF, 1, 0);
  if (const int8_t opened = ScribeOpenFile(&rec); opened >= 0) {
    ADD_FAILURE() << "a 16000 by 16000 colour page was taken";
    ScribeCloseFile(opened);
  }
  // Garbage in a strip gives an error or a page, never a crash.
  testkit::TiffBuilder junk;
  junk.faxPage(1728, 100, std::string(300, '\xA5'), 3);
  putFile(at("junk.tif"), junk.build());
  rec = openRecord(FIAT_READ, at("junk.tif"), CFILEFRM_TIFF, 1, 0);
  int8_t entry = ScribeOpenFile(&rec);
  if (entry >= 0) ScribeCloseFile(entry);
}

}  // namespace
}  // namespace scribetest
