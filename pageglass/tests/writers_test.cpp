// What the viewer saves: TIFF files that an independent reader decodes,
// 1-bit and grey BMP files, test images; and the BMP and test image readers.
#include <libtiff_files.h>
#include <tiffio.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <plat/bytes.h>
#include <testkit/full_disk.h>
#include "picture.h"
#include "support.h"

using pageglass::FileContext;
using pageglass::FileKind;
using pageglass::Loaded;
using pageglass::PageFacts;
using pageglass::Picture;
using pageglass::ReadResult;
using pageglass::SaveJob;
using pageglass::testImageCodingByte;
using pageglass::testImageMode;
using pageglass::ViewerState;
using pageglass::WriteBmpGrey;
using pageglass::WriteBmpMono;
using pageglass::WriteTestImage;
using pageglass::WriteTiffFile;
using pgtest::Files;
using testkit::Page;

namespace {

// A viewer state and its current page decoded from `source`.
struct Document {
  Files files;
  ViewerState state;
  std::string source;
  // Tells the callback in save() which reader to use for the source.
  FileKind kind = FileKind::Tiff;

  // Writes the pages as a Group 4 TIFF, whatever compression the given spec names, then decodes
  // page 1 into files.raw and takes the state's facts from that result. The state thus describes
  // what the reader found, not what the test passed in.
  explicit Document(const std::vector<Page>& pages, reference::LibtiffSpec spec = {}) {
    source = files.at("doc.tif");
    spec.compression = 4;
    EXPECT_TRUE(reference::writeWithLibtiff(source, pages, spec));
    ReadResult r = LoadTiffPage(files.ctx, source, 1, files.raw);
    EXPECT_TRUE(r.ok());
    state.page = r.facts;
    state.pageCount = r.pageCount.value_or(1);
    state.loaded = Loaded::TiffOrTestImage;
  }
  // Runs one writer with the document's state, its decoded page and fresh temporary paths. The
  // writer comes in as a function pointer, so the TIFF, BMP and test image writers share this
  // path. The temporary output is checked after success and failure alike.
  bool save(bool (*writer)(const FileContext&, const SaveJob&), const std::string& target,
            const Picture* picture = nullptr) {
    std::string second = files.at("second.raw"), out = files.at("out.tmp");
    // The writer asks for a page by number and gets it decoded again from the source into the raw
    // file it names. An empty optional reports a failed decode, so a test can make a save fail by
    // removing the source.
    SaveJob job{state, files.raw, second, out, target, picture, [this](int page, const std::string& raw) {
                  ReadResult r = readPage(files.ctx, kind, source, page, raw);
                  return r.ok() ? std::optional<PageFacts>(r.facts) : std::nullopt;
                }};
    bool ok = writer(files.ctx, job);
    EXPECT_FALSE(testkit::readFile(out).size()) << "the writer's temporary file is gone";
    return ok;
  }
};

// Builds a BMP up to the end of its palette; the caller appends the pixel rows. The sizes in the
// header count those rows already, so a caller that appends fewer gets a file cut short.
std::vector<uint8_t> bmp1(int width, int height, bool blackFirst, bool topDown, uint16_t bits = 1,
                          uint32_t infoSize = 40) {
  // Rows are padded to 4 bytes: a width of 40 gives (40 + 31) / 32 * 4 = 8 bytes, of which 5 hold
  // pixels.
  const size_t row = (size_t(width) + 31) / 32 * 4;
  std::vector<uint8_t> b = {'B', 'M'};
  plat::bytes::appendLe32(b, uint32_t(14 + infoSize + 8 + row * height));
  plat::bytes::appendLe32(b, 0);
  plat::bytes::appendLe32(b, 14 + infoSize + 8);
  plat::bytes::appendLe32(b, infoSize);
  plat::bytes::appendLe32(b, uint32_t(width));
  // In a BMP a negative height means that the rows are stored from the top.
  plat::bytes::appendLe32(b, uint32_t(topDown ? -height : height));
  plat::bytes::appendLe16(b, 1);
  plat::bytes::appendLe16(b, bits);
  plat::bytes::appendLe32(b, 0);
  plat::bytes::appendLe32(b, uint32_t(row * height));
  plat::bytes::appendLe32(b, 3937);  // 100 dpi
  plat::bytes::appendLe32(b, 7875);  // 200 dpi
  // The fields so far take 46 bytes. An info size of 40 or 108 fills up with zeros to 54 or 122,
  // while 12 cuts the header to 26 bytes, just after the height.
  b.resize(14 + infoSize, 0);
  const uint8_t white[4] = {255, 255, 255, 0}, black[4] = {0, 0, 0, 0};
  b.insert(b.end(), blackFirst ? black : white, (blackFirst ? black : white) + 4);
  b.insert(b.end(), blackFirst ? white : black, (blackFirst ? white : black) + 4);
  return b;
}

}  // namespace

TEST(TiffWriter, EveryCodingOpensInAnIndependentReader) {
  const std::vector<Page> pages = {testkit::textPage({1728, 220}, 1), testkit::textPage({1728, 180}, 2),
                                   testkit::halftonePage({1728, 120}, 3)};
  Document doc(pages);
  // The same document is saved 18 times to one target, nine modes with and without aligned codes,
  // so each save also replaces an existing file.
  for (uint8_t mode = 2; mode <= 10; ++mode) {
    for (bool eol : {false, true}) {
      SCOPED_TRACE(testing::Message() << "mode " << int(mode) << (eol ? " aligned" : ""));
      pgtest::Boxes boxes;
      doc.state.codecMode = mode;
      doc.state.eolAligned = eol;
      std::string target = doc.files.at("saved.tif");
      ASSERT_TRUE(doc.save(WriteTiffFile, target));
      reference::LibtiffMessages messages;
      ASSERT_EQ(reference::pagesByLibtiff(target), 3);
      // libtiff's helper counts pages from 0, while the viewer's own readers count from 1.
      for (int p = 0; p < 3; ++p) {
        Page got;
        ASSERT_TRUE(reference::decodeWithLibtiff(target, p, got)) << messages.joined();
        EXPECT_TRUE(pgtest::samePixels(got, pages[size_t(p)])) << "page " << p;
      }
      TIFF* t = TIFFOpen(target.c_str(), "r");
      ASSERT_NE(t, nullptr);
      uint16_t fill = 0, compression = 0;
      uint32_t options = 0;
      TIFFGetField(t, TIFFTAG_FILLORDER, &fill);
      TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
      // Fill order 2 means that the lowest bit of a byte comes first. Modes 2, 4, 6 and 8 use it;
      // mode 10 is even too but keeps order 1.
      EXPECT_EQ(fill, mode % 2 == 0 && mode != 10 ? 2 : 1);
      // The options tag belongs to Group 3 data, which is compression 3. Bit 0 marks
      // two-dimensional coding, used here from mode 4 up, and bit 2 (value 4) marks fill bits that
      // end each EOL code on a byte. Mode 4 with alignment thus gives 5.
      if (compression == 3 && TIFFGetField(t, TIFFTAG_GROUP3OPTIONS, &options)) {
        EXPECT_EQ(options, (mode >= 4 ? 1u : 0u) | (eol ? 4u : 0u));
      }
      TIFFClose(t);
      // The second directory follows the first strip after two bytes.
      std::string bytes = testkit::readFile(target);
      const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
      // The directory starts at byte 8, after the file header, with a 2 byte count and then 12
      // byte entries whose value lies 8 bytes in. The eleventh entry's value is therefore at byte
      // 138.
      const uint32_t firstStrip = plat::bytes::le32(b + 8 + 2 + 10 * 12 + 8);  // StripByteCounts, the eleventh entry
      // The offset of the next directory follows the 16 entries, at byte 202. The first strip
      // starts at 8 + 214 = 222, so a strip of 1000 bytes puts the second directory at 1224.
      EXPECT_EQ(plat::bytes::le32(b + 8 + 2 + 16 * 12), 8 + 214 + firstStrip + 2);
    }
  }
}

TEST(TiffWriter, FailuresLeaveTheTargetAlone) {
  Document doc({pgtest::smallPage(200, 50, 4)});
  std::string target = doc.files.at("keep.tif");
  testkit::writeFile(target, "the old file");
  {
    pgtest::Boxes boxes;
    boxes.ok("Cannot Open This TIFF File !");
    // 11 is one past the highest mode that the coding test above saves with.
    doc.state.codecMode = 11;
    EXPECT_FALSE(doc.save(WriteTiffFile, target));
  }
  {
    pgtest::Boxes boxes;
    boxes.ok("File Not Found !");  // the source went away
    doc.state.codecMode = 6;
    // files.raw still holds the decoded page, so this failure comes from the writer asking the
    // callback for the page again.
    std::remove(doc.source.c_str());
    EXPECT_FALSE(doc.save(WriteTiffFile, target));
  }
  EXPECT_EQ(testkit::readFile(target), "the old file");
  pgtest::Boxes boxes;
  boxes.ok("File Not Found !");
  // An empty picture, on which no grey view has been built, stands for the view at 1/1.
  Picture bilevel;
  EXPECT_FALSE(doc.save(WriteBmpGrey, target, &bilevel)) << "no grey view at 1/1";
}

// A save that finds no room says so with the target's name and the
// system's words, and the target keeps what it held.  A file size limit
// stands in for the full disk.
TEST(TiffWriter, AFullDiskIsToldAndLeavesTheTargetAlone) {
  // At 800 x 400 a row takes 100 bytes and the pixels 40000, far beyond the 4096 byte limit below,
  // so the save must run into it.
  Document doc({pgtest::smallPage(800, 400, 5)});
  const std::string target = doc.files.at("keep.bmp");
  testkit::writeFile(target, "the old file");
  // This answer accepts a box with whatever text; the wording is compared afterwards through
  // texts().
  pgtest::Boxes boxes(1);
  {
    // The limit has a scope of its own, so that it covers the save and not the checks that follow.
    testkit::FullDisk full(4096);
    ASSERT_TRUE(full.ok());
    EXPECT_FALSE(doc.save(WriteBmpMono, target));
  }
  EXPECT_EQ(boxes.texts(),
            std::vector<std::string>{"Cannot Write File !\n" + target + "\n" + std::strerror(ENOSPC) + "."});
  EXPECT_EQ(testkit::readFile(target), "the old file");
}

// A write that fails with no system words behind it is told all the same,
// with the target's name, and the target stays.  The first page's decode
// turns the output's descriptor read-only, so that each write after it
// fails as a device error would, leaving no reason.
TEST(TiffWriter, AFailedWriteWithoutTheSystemsWordsIsToldToo) {
  Document doc({pgtest::smallPage(64, 40, 5)});
  const std::string target = doc.files.at("keep.tif");
  testkit::writeFile(target, "the old file");
  const std::string second = doc.files.at("second.raw"), out = doc.files.at("out.tmp");
  int turned = 0;
  // The job is built by hand because the callback in Document::save() leaves no place to tamper
  // with the output.
  SaveJob job{doc.state, doc.files.raw, second, out, target, nullptr, [&](int page, const std::string& raw) {
                // The entries of /proc/self/fd are links named by descriptor number, so the
                // writer's open file is found by where its link points.
                for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
                  std::error_code ec;
                  if (std::filesystem::read_symlink(e.path(), ec) != out) continue;
                  const int fd = std::stoi(e.path().filename().string());
                  const int readOnly = ::open(out.c_str(), O_RDONLY | O_CLOEXEC);
                  // dup3 puts the read-only file under the number the writer already holds, so the
                  // writer goes on using it without noticing. O_CLOEXEC is given again because the
                  // copy does not inherit it.
                  if (readOnly >= 0 && ::dup3(readOnly, fd, O_CLOEXEC) == fd) ++turned;
                  if (readOnly >= 0) ::close(readOnly);
                }
                // The page itself is still decoded properly, so the save fails at writing and not
                // at reading.
                ReadResult r = pageglass::readPage(doc.files.ctx, doc.kind, doc.source, page, raw);
                return r.ok() ? std::optional<PageFacts>(r.facts) : std::nullopt;
              }};
  pgtest::Boxes boxes(1);
  EXPECT_FALSE(WriteTiffFile(doc.files.ctx, job));
  // Exactly one descriptor must have been swapped; with 0 the test would not have exercised a
  // failed write. The count relies on the document having a single page, since a second call would
  // find the swapped descriptor again.
  EXPECT_EQ(turned, 1);
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Cannot Write File !\n" + target});
  EXPECT_EQ(testkit::readFile(target), "the old file");
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(BmpFiles, MonoRoundTripAndForeignLayouts) {
  // A width of 203 leaves 3 pixels in the last byte, so the round trip also covers lines that do
  // not end on a byte.
  const Page page = pgtest::smallPage(203, 61, 9);
  Document doc({page});
  pgtest::Boxes boxes;
  std::string bmp = doc.files.at("page.bmp");
  ASSERT_TRUE(doc.save(WriteBmpMono, bmp));
  // The reader overwrites the raw file that the save was made from, so the comparison below is
  // with the page kept in memory.
  ReadResult r = LoadBmpPage(doc.files.ctx, bmp, doc.files.raw);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.loaded, Loaded::Bmp);
  // A BMP carries neither a fax coding nor a page count, so both optionals stay empty.
  EXPECT_FALSE(r.codecMode);
  EXPECT_FALSE(r.pageCount);
  EXPECT_EQ(r.facts.xResolution, 204);
  EXPECT_TRUE(pgtest::samePixels(pgtest::readRawPage(doc.files.raw, 203, 61), page));

  // Black first in the palette, rows from the top, a longer header.
  const Page small = pgtest::smallPage(40, 6, 3);
  for (bool topDown : {false, true}) {
    std::vector<uint8_t> b = bmp1(40, 6, true, topDown, 1, 108);
    for (int y = 0; y < 6; ++y) {
      // Without topDown the first row in the file is the bottom one, so page row 5 is written
      // first.
      const int stored = topDown ? y : 5 - y;
      // Palette entry 0 is black here, the reverse of the page's own bits, so the bytes are
      // inverted. Five bytes hold the 40 pixels and three zeros fill the row to 8.
      for (int i = 0; i < 8; ++i) b.push_back(i < 5 ? uint8_t(~small.row(stored)[i]) : 0);
    }
    testkit::writeFile(doc.files.at("foreign.bmp"), std::string(b.begin(), b.end()));
    ReadResult f = LoadBmpPage(doc.files.ctx, doc.files.at("foreign.bmp"), doc.files.raw);
    ASSERT_TRUE(f.ok());
    // 3937 dots per metre are 99.9998 dpi, which is cut down to 99, while 7875 are 200.025 and
    // give 200.
    EXPECT_EQ(f.facts.xResolution, 99);
    EXPECT_EQ(f.facts.yResolution, 200);
    EXPECT_TRUE(pgtest::samePixels(pgtest::readRawPage(doc.files.raw, 40, 6), small)) << topDown;
  }
}

TEST(BmpFiles, BadFilesAreRefused) {
  // In order: 8 bits a pixel, an info header of 12 bytes, missing rows, a file that ends after 4
  // bytes, and a wrong signature.
  std::vector<std::vector<uint8_t>> files = {bmp1(16, 4, false, false, 8),
                                             bmp1(16, 4, false, false, 1, 12),
                                             bmp1(16, 4, false, false),
                                             {'B', 'M', 1, 2},
                                             {'X', 'Y'}};
  // A 16 pixel row takes 4 bytes, so 8 bytes are two rows where the header promises four.
  files[2].resize(files[2].size() + 8);  // two of the four rows
  Files f;
  for (const auto& bytes : files) {
    pgtest::Boxes boxes;
    boxes.ok("Cannot Open This BMP File !");
    testkit::writeFile(f.at("bad.bmp"), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(LoadBmpPage(f.ctx, f.at("bad.bmp"), f.raw).status, ReadResult::Status::Failed);
    // A refused file must leave no pixels behind. The raw path is shared by the five files, so
    // output from one would also show up in the checks after it.
    EXPECT_TRUE(testkit::readFile(f.raw).empty());
  }
}

TEST(TestImages, EveryCodingRoundTrips) {
  const Page page = testkit::textPage({1728, 151}, 12);
  Document doc({page});
  doc.kind = FileKind::TestImage;
  for (uint8_t mode = 0; mode <= 10; ++mode) {
    SCOPED_TRACE(int(mode));
    pgtest::Boxes boxes;
    doc.state.codecMode = mode;
    std::string img = doc.files.at("page.img");
    ASSERT_TRUE(doc.save(WriteTestImage, img));
    std::string bytes = testkit::readFile(img);
    ASSERT_GT(bytes.size(), 56u);
    EXPECT_EQ(bytes.substr(0, 8), "LOUPEIMG");
    // The container is a 56 byte header followed by the coded data. Byte 48 holds the coding and
    // the four bytes at 24 hold the length of the data, lowest byte first.
    EXPECT_EQ(uint8_t(bytes[48]), testImageCodingByte(mode));
    EXPECT_EQ(plat::bytes::le32(reinterpret_cast<const uint8_t*>(bytes.data()) + 24), bytes.size() - 56);
    EXPECT_EQ(testImageMode(testImageCodingByte(mode)), mode);
    // A second folder gives the reader an empty raw path, so the page written by the document's
    // own setup cannot pass for the result.
    Files f;
    ReadResult r = LoadTestImage(f.ctx, img, f.raw);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.codecMode, mode);
    Page want = page;
    // Clearing the lowest bit turns 151 into 150, so modes 0 and 1 are compared without the last
    // line.
    if (mode <= 1) want.height &= ~1;  // JBIG pages are coded with an even height
    EXPECT_TRUE(pgtest::samePixels(pgtest::readRawPage(f.raw, r.facts.width, r.facts.height), want));
  }
  // The table's codes, and anything else read as RLE.
  EXPECT_EQ(testImageMode(129), 2);
  EXPECT_EQ(testImageMode(3), 7);
  EXPECT_EQ(testImageMode(128), 1);
  EXPECT_EQ(testImageMode(77), 10);
}

TEST(TestImages, TimingAndBadContainers) {
  Document doc({testkit::textPage({1728, 100}, 2)});
  doc.state.codecMode = 6;
  doc.state.timingRepeats = 25;
  // The repeat count is set in both places because the save gets the state and the context, while
  // the load below gets the context alone.
  doc.files.ctx.timingRepeats = 25;
  std::string img = doc.files.at("t.img");
  {
    pgtest::Boxes boxes(2);  // the coding time (or that it cannot be measured) and the size
    ASSERT_TRUE(doc.save(WriteTestImage, img));
    std::vector<std::string> t = boxes.texts();
    ASSERT_EQ(t.size(), 2u);
    // The time depends on the machine, so either message is accepted and the first is matched by
    // its beginning only. The size is exact: the file less its 56 byte header.
    EXPECT_TRUE(t[0].rfind("圧縮時間は ", 0) == 0 || t[0] == "Cannot calculate decode time.") << t[0];
    EXPECT_EQ(t[1], "圧縮データサイズは " + std::to_string(testkit::readFile(img).size() - 56) + " (byte) です");
  }
  {
    pgtest::Boxes boxes(1);
    ASSERT_TRUE(LoadTestImage(doc.files.ctx, img, doc.files.raw).ok());
    EXPECT_TRUE(boxes.texts()[0].rfind("伸張時間は ", 0) == 0 || boxes.texts()[0] == "Cannot calculate decode time.");
  }
  // With timing off, a refused container shows its error box and nothing else, which matches the
  // single answer queued below.
  doc.files.ctx.timingRepeats = 0;
  std::string bytes = testkit::readFile(img);
  // The first has a wrong 8 byte signature and is otherwise intact; the second ends after 30
  // bytes, inside the 56 byte header.
  for (std::string bad : {std::string("NOTANIMG") + bytes.substr(8), bytes.substr(0, 30)}) {
    pgtest::Boxes boxes;
    boxes.ok("Decode Error Occured !");
    testkit::writeFile(doc.files.at("bad.img"), bad);
    EXPECT_FALSE(LoadTestImage(doc.files.ctx, doc.files.at("bad.img"), doc.files.raw).ok());
  }
}
