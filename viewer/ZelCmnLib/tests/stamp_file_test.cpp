// Stamp files: the layout byte for byte, read back through this library and
// through netpbm's BMP reader, failed writes that keep the old file, and
// damaged or foreign files refused with a clear code.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <testkit/pages.h>
#include <testkit/tools.h>
#include <zelcmn/bitmap.h>
#include <zelcmn/errors.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bitmaps/bitmap.h"
#include <plat/bytes.h>
#include "base/gen.h"
#include "zel_test_support.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

using zeltest::Handle;

// The tests compare whole files, so they rest on one layout: 54 bytes of headers, the colour
// table, the pixel rows, then the 564-byte record at the very end. The offsets written as plain
// numbers in the tests change if any of these parts changes its size.
class StampFile : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without the
    // palettes.
    ASSERT_TRUE(zeltest::bindRealPalettes());
  }

  // A handle of the type's depth and colours with a pattern in its pixels.
  static Handle patterned(int32_t type, int32_t width, int32_t height, const char* title = "Approved") {
    ZelBmpHandle* h = nullptr;
    EXPECT_EQ(ZelBmpCreateHandleEx(&h, title, type, width, height, 200, 100, 0, nullptr), 0);
    // A failed create is already counted as a failure above; the empty Handle lets the caller's
    // ASSERT_TRUE stop the test before it reads through a null pointer.
    if (!h) return Handle();
    // 37 is odd, so the bytes run through all 256 values before they repeat: 11, 48, 85 and so on.
    // The loop covers dataSize, so the padding at the row ends is patterned as well and takes part
    // in the later comparisons.
    for (uint32_t k = 0; k < h->record.dataSize; ++k) h->bits[k] = uint8_t(k * 37 + 11);
    return Handle(h);
  }

  static Bytes read(const std::string& path) {
    std::string s = testkit::readFile(path);
    return Bytes(s.begin(), s.end());
  }
  static void write(const std::string& path, const Bytes& b) {
    ASSERT_TRUE(testkit::writeFile(path, std::string(b.begin(), b.end())));
  }

  // Loads a file and checks the code against the expected one. The pointer starts as 1, not null,
  // so that the null check after an expected failure shows that the loader itself cleared it.
  static Handle load(const std::string& path, int32_t expect = 0) {
    ZelBmpHandle* h = reinterpret_cast<ZelBmpHandle*>(1);
    EXPECT_EQ(ZelBmpLoadBmpFile(&h, path.c_str()), expect) << path;
    if (expect != 0) {
      EXPECT_EQ(h, nullptr);
    }
    return Handle(expect == 0 ? h : nullptr);
  }
};

}  // namespace

TEST_F(StampFile, SavedFilesHaveTheBitmapLayoutWithTheRecordBehind) {
  struct Case {
    int32_t type, width, height;
    uint32_t colours;  // in use; the whole table is written
    size_t fileSize;
    uint32_t sizeField, pixelsAt;
  } cases[] = {
      {0, 16, 2, 2, 62 + 8 + 564, 70, 62},
      {6, 3, 2, 0, 54 + 24 + 564, 78, 54},  // no colour table
      {4, 4, 3, 3, 54 + 64 + 12 + 564, 130, 118},
  };
  for (const Case& c : cases) {
    Handle h = patterned(c.type, c.width, c.height);
    ASSERT_TRUE(h);
    // The count in use may be lower than the table's length: type 4 uses 3 colours, yet its table
    // of 16 entries takes 64 bytes in the file.
    ASSERT_EQ(ZelBmpSetColor(h.get(), c.colours, nullptr), 0);
    const std::string path = rootPath("stamp.bmp");
    ASSERT_EQ(ZelBmpSaveBmpFile(h.get(), path.c_str()), 0);
    Bytes f = read(path);
    // This check is fatal because the lines below index into the bytes at fixed places.
    ASSERT_EQ(f.size(), c.fileSize) << c.type;
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    // The size field counts headers, table and pixels but not the record: 62 + 8 = 70 for the
    // first case, whose file is 634 bytes long.
    EXPECT_EQ(plat::bytes::le32(&f[2]), c.sizeField);
    EXPECT_EQ(plat::bytes::le32(&f[6]), 0u);
    EXPECT_EQ(plat::bytes::le32(&f[10]), c.pixelsAt);
    EXPECT_EQ(std::memcmp(&f[14], h->header, 40), 0);
    EXPECT_EQ(std::memcmp(&f[54], h->header + 40, c.pixelsAt - 54), 0);  // the whole table
    EXPECT_EQ(std::memcmp(&f[c.pixelsAt], h->bits, h->record.dataSize), 0);
    ZelBmpRecord trailer;
    // Copied out rather than read in place, as the record has no alignment in the file: in the
    // first case it starts at byte 70.
    std::memcpy(&trailer, &f[f.size() - 564], 564);
    EXPECT_STREQ(trailer.title, "Approved");
    EXPECT_EQ(trailer.imgType, c.type);
    EXPECT_EQ(trailer.xDpi, 200);
    EXPECT_EQ(trailer.yDpi, 100);
    EXPECT_EQ(trailer.colorCount, c.colours);
    EXPECT_EQ(trailer.dataSize, h->record.dataSize);
    EXPECT_EQ(trailer.header, 0u);  // no addresses of this process in files
    EXPECT_EQ(trailer.bits, 0u);
  }
}

TEST_F(StampFile, ReadingWhatWasWrittenGivesTheSameHandleInGlobalMemory) {
  // These are all the known types; 7 is refused as unknown in the damage test. A width of 7 leaves
  // padding at the row ends, for example 21 bytes padded to 24 at 24 bits.
  for (int32_t type : {0, 1, 2, 3, 4, 5, 6}) {
    Handle h = patterned(type, 7, 5);
    ASSERT_TRUE(h);
    const std::string path = rootPath("t" + std::to_string(type) + ".bmp");
    ASSERT_EQ(ZelBmpSaveBmpFile(h.get(), path.c_str()), 0);
    Handle back = load(path);
    ASSERT_TRUE(back);
    const ZelBmpRecord &a = h->record, &b = back->record;
    EXPECT_STREQ(b.title, a.title);
    EXPECT_EQ(b.imgType, a.imgType);
    EXPECT_EQ(b.xDpi, a.xDpi);
    EXPECT_EQ(b.yDpi, a.yDpi);
    EXPECT_EQ(b.colorCount, a.colorCount);
    EXPECT_EQ(b.dataSize, a.dataSize);
    EXPECT_EQ(b.memKind, ZEL_BMP_MEM_GLOBAL);
    EXPECT_STREQ(b.tempPath, "");
    EXPECT_EQ(b.file, 0u);
    EXPECT_EQ(b.mapping, 0u);
    const size_t header = zel::bmp::headerBytes(zel::bmp::infoOf(h.get())->biBitCount);
    EXPECT_EQ(std::memcmp(back->header, h->header, header), 0) << type;
    EXPECT_EQ(std::memcmp(back->bits, h->bits, a.dataSize), 0) << type;
    EXPECT_EQ(ZelBmpIsMapped(back.get()), 1);
    EXPECT_EQ(ZelBmpUnMapView(back.get()), 0);  // nothing to unmap in global memory
    EXPECT_EQ(ZelBmpIsMapped(back.get()), 1);
    // And written again, the same bytes.
    const std::string again = rootPath("again.bmp");
    ASSERT_EQ(ZelBmpSaveBmpFile(back.get(), again.c_str()), 0);
    Bytes first = read(path), second = read(again);
    ASSERT_EQ(first.size(), second.size());
    // The comparison stops 276 bytes into the record, after the title and the 16 bytes behind it;
    // the rest of the record is not compared. The sizes must be equal first, since std::equal does
    // not check the length of the second range.
    EXPECT_TRUE(std::equal(first.begin(), first.end() - 564 + 260 + 16, second.begin())) << type;
  }
}

TEST_F(StampFile, NetpbmReadsTheBitmapAndIgnoresTheRecord) {
  struct Case {
    int32_t type;
    const char* format;  // what bmptopnm makes of it
  } cases[] = {{0, "P4"}, {2, "P5"}, {6, "P6"}, {5, "P6"}};
  // The pixel lookup below knows 1, 8 and 24 bits only, so type 4 with its 16 colours is not among
  // the cases.
  for (const Case& c : cases) {
    Handle h = patterned(c.type, 13, 6);
    ASSERT_TRUE(h);
    const std::string bmp = rootPath("n.bmp"), pnm = rootPath("n.pnm");
    ASSERT_EQ(ZelBmpSaveBmpFile(h.get(), bmp.c_str()), 0);
    testkit::ToolRun run = testkit::runTool({"bmptopnm", bmp}, pnm);
    ASSERT_TRUE(run.ok()) << run.err;
    EXPECT_EQ(testkit::readFile(pnm).substr(0, 2), c.format) << c.type;
    testkit::Page page;
    ASSERT_TRUE(testkit::readPnm(pnm, page)) << c.type;
    ASSERT_EQ(page.width, 13);
    ASSERT_EQ(page.height, 6);
    const BITMAPINFOHEADER* info = zel::bmp::infoOf(h.get());
    const RGBQUAD* table = zel::bmp::tableOf(h.get());
    const uint32_t row = zel::gen::rowBytes(info->biBitCount, info->biWidth);
    for (int y = 0; y < 6; ++y) {
      // Row 0 of the page is the last row in memory, so y = 0 reads row 5 and y = 5 reads row 0.
      const uint8_t* line = h->bits + row * uint32_t(5 - y);  // the file's rows are bottom-up
      for (int x = 0; x < 13; ++x) {
        RGBQUAD want{};
        // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 5.
        if (info->biBitCount == 1) want = table[(line[x / 8] >> (7 - x % 8)) & 1];
        else if (info->biBitCount == 8) want = table[line[x]];
        else want = {line[3 * x], line[3 * x + 1], line[3 * x + 2], 0};
        if (page.bitsPerPixel == 1) {
          EXPECT_EQ(page.black(x, y), want.rgbRed == 0) << c.type << " " << x << "," << y;
        } else if (page.bitsPerPixel == 8) {
          EXPECT_EQ(page.row(y)[x], want.rgbRed) << c.type << " " << x << "," << y;
        } else {
          const uint8_t* p = page.row(y) + 3 * x;
          EXPECT_EQ(p[0], want.rgbRed);
          EXPECT_EQ(p[1], want.rgbGreen);
          EXPECT_EQ(p[2], want.rgbBlue) << c.type << " " << x << "," << y;
        }
      }
    }
  }
}

TEST_F(StampFile, SavingNeedsPixelsAndLeavesNoHalfWrittenFile) {
  Handle h = patterned(6, 300, 300);
  ASSERT_TRUE(h);
  ASSERT_TRUE(fs::create_directory(rootPath("stamps")));
  const std::string path = rootPath("stamps/stamp.bmp");
  // Here unmapping does take the pixels away, unlike on a loaded handle in global memory, and
  // saving must refuse before it creates a file.
  ASSERT_EQ(ZelBmpUnMapView(h.get()), 0);
  EXPECT_EQ(ZelBmpSaveBmpFile(h.get(), path.c_str()), ZEL_BMP_NOT_MAPPED);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(ZelBmpSaveBmpFile(nullptr, path.c_str()), ZEL_BMP_NO_HANDLE);
  ASSERT_EQ(ZelBmpMapView(h.get()), 0);
  EXPECT_EQ(ZelBmpSaveBmpFile(h.get(), rootPath("no/folder/stamp.bmp").c_str()), ZEL_BMP_FILE);

  ASSERT_TRUE(testkit::writeFile(path, "the old stamp"));
  {
    // 300 rows of 900 bytes are 270000 bytes, so the write fails part way. The block ends the
    // limit's life before the checks that follow.
    zeltest::FileSizeLimit limit(100000);  // the file needs 270 kB
    EXPECT_EQ(ZelBmpSaveBmpFile(h.get(), path.c_str()), ZEL_BMP_WRITE_FAILED);
  }
  EXPECT_EQ(testkit::readFile(path), "the old stamp");
  // The old stamp is the only entry, so the failed save left no partial file beside it either.
  EXPECT_EQ(zeltest::entries(rootPath("stamps")), std::vector<std::string>{"stamp.bmp"});

  // A header whose rows no longer fit the pixels would make a file no one
  // could read.
  ASSERT_EQ(ZelBmpSetRectSize(h.get(), 301, 300), 0);
  // At 301 pixels a row takes 903 bytes, padded to 904, and 300 rows need 271200 where the handle
  // holds 270000. The size change itself is accepted; it is the save that refuses.
  EXPECT_EQ(ZelBmpSaveBmpFile(h.get(), path.c_str()), ZEL_BMP_BAD_FORMAT);
  EXPECT_EQ(testkit::readFile(path), "the old stamp");
}

TEST_F(StampFile, DamagedAndForeignFilesAreRefusedWithAClearCode) {
  Handle h = patterned(2, 5, 3);  // 8 bits: 1024 bytes of table, rows of 8
  ASSERT_TRUE(h);
  const std::string good = rootPath("good.bmp"), bad = rootPath("bad.bmp");
  ASSERT_EQ(ZelBmpSaveBmpFile(h.get(), good.c_str()), 0);
  const Bytes file = read(good);
  // The damages below count on these sizes: the pixels start at 1078 and the record at 1102.
  ASSERT_EQ(file.size(), 54u + 1024 + 24 + 564);
  const size_t trailer = file.size() - 564;
  auto put32 = [](Bytes& b, size_t at, uint32_t v) { plat::bytes::putLe32(&b[at], v); };

  // Header fields sit 14 bytes further into the file than in BITMAPINFOHEADER: the width, at 4
  // there, is at 18 here. Behind the pixels there must be a full record or nothing, so a cut
  // record and one extra byte are both refused.
  struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
  } damages[] = {
      {"empty", [](Bytes& b) { b.clear(); }},
      {"headers cut", [](Bytes& b) { b.resize(50); }},
      {"table cut", [](Bytes& b) { b.resize(600); }},
      {"pixels cut", [](Bytes& b) { b.resize(54 + 1024 + 10); }},
      {"record cut", [&](Bytes& b) { b.resize(trailer + 100); }},
      {"a byte more", [](Bytes& b) { b.push_back(0); }},
      {"no BM", [](Bytes& b) { b[0] = 'X'; }},
      {"size field", [&](Bytes& b) { put32(b, 2, 0x7FFFFFF0); }},
      {"pixel offset", [&](Bytes& b) { put32(b, 10, 54); }},
      {"core header", [&](Bytes& b) { put32(b, 14, 12); }},
      {"planes", [](Bytes& b) { b[26] = 2; }},
      {"compressed", [&](Bytes& b) { put32(b, 30, 1); }},
      {"top-down", [&](Bytes& b) { put32(b, 22, uint32_t(-3)); }},
      {"no width", [&](Bytes& b) { put32(b, 18, 0); }},
      {"rows past the pixels", [&](Bytes& b) { put32(b, 18, 100000); }},
      {"25 bits", [](Bytes& b) { b[28] = 25; }},
      {"image size short of the rows", [&](Bytes& b) {
         // Three rows of 8 need 24 bytes, so 16 is too few. The file's size field is changed along
         // with it, so the two fields still agree with each other.
         put32(b, 34, 16);
         put32(b, 2, 54 + 1024 + 16);
       }},
      {"image size past the file", [&](Bytes& b) {
         put32(b, 34, 0x40000000);
         put32(b, 2, 54 + 1024 + 0x40000000);
       }},
      {"record's data size", [&](Bytes& b) { put32(b, trailer + 280, 4096); }},
      {"record's type of another depth", [&](Bytes& b) { put32(b, trailer + 260, 6); }},
      {"record's unknown type", [&](Bytes& b) { put32(b, trailer + 260, 7); }},
  };
  for (const Damage& d : damages) {
    // Each damage starts from the good bytes, so they do not add up.
    Bytes b = file;
    d.apply(b);
    write(bad, b);
    SCOPED_TRACE(d.what);
    load(bad, ZEL_BMP_BAD_FILE);
  }
  load(rootPath("missing.bmp"), ZEL_BMP_FILE);

  // Oddities that are taken: a title without its end, resolutions of 0, and
  // a bitmap without the record (values from its header).
  Bytes b = file;
  // All 260 bytes of the title are filled, leaving no terminating zero; the loader keeps 259
  // characters and ends the string itself.
  std::memset(&b[trailer], 'A', 260);
  put32(b, trailer + 264, 0);
  write(bad, b);
  Handle odd = load(bad);
  ASSERT_TRUE(odd);
  EXPECT_EQ(std::string(odd->record.title), std::string(259, 'A'));
  // 7874 × 0.0254 is 199.9996, so 200 is the rounded value.
  EXPECT_EQ(odd->record.xDpi, 200);  // from the header's 7874 pels per metre
  EXPECT_EQ(odd->record.yDpi, 100);

  b = file;
  // Cut exactly where the record starts, which is a plain bitmap, not a damaged file.
  b.resize(trailer);
  write(bad, b);
  Handle bare = load(bad);
  ASSERT_TRUE(bare);
  EXPECT_STREQ(bare->record.title, "");
  // Saved as type 2 but read as 5: the header gives only the depth of 8 bits, and without the
  // record that depth is taken as type 5.
  EXPECT_EQ(bare->record.imgType, 5);
  EXPECT_EQ(bare->record.colorCount, 256u);
  EXPECT_EQ(bare->record.xDpi, 200);
  EXPECT_EQ(bare->record.yDpi, 100);
  EXPECT_EQ(bare->record.dataSize, 24u);
  EXPECT_EQ(std::memcmp(bare->bits, h->bits, 24), 0);
}
