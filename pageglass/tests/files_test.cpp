// The viewer's page files: TIFF pages from an independent writer and from
// hand-made (also hostile) files, BMP files and test images, and what the
// writers save.
#include <faxcodec/bit_reverse.h>
#include <libtiff_files.h>
#include <testkit/pipe_wait.h>
#include <testkit/tiff_builder.h>
#include <tiffio.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "picture.h"
#include "support.h"

using pageglass::ClassifyExtension;
using pageglass::extensionOf;
using pageglass::FileKind;
using pageglass::ReadResult;
using pageglass::titleOf;
using pgtest::Files;
using testkit::Page;

namespace {

// A page as uncompressed strip bytes: (width + 7) / 8 bytes a line.
std::string packed(const Page& p, bool invert = false, bool reverse = false) {
  // Inverting also turns the unused bits at the end of a line: a 100 pixel line takes 13 bytes,
  // and the last 4 bits of its 104 are flipped with the rest.
  std::string s;
  for (int y = 0; y < p.height; ++y) {
    for (size_t i = 0; i < p.rowBytes(); ++i) {
      uint8_t b = p.row(y)[i];
      if (invert) b = uint8_t(~b);
      if (reverse) b = faxcodec::reverseBits(b);
      s.push_back(char(b));
    }
  }
  return s;
}

// Adds one page with the fewest tags these tests need: width (256), length (257), 1 bit a sample
// (258), no compression (259) and a single strip. Resolution and photometric tags are not set
// here. The builder is returned so that a caller can go on with the same page, as the loop case
// does with loopTo.
testkit::TiffBuilder& rawPage(testkit::TiffBuilder& b, const Page& p, const std::string& strip) {
  return b.page()
      .longValue(256, uint32_t(p.width))
      .longValue(257, uint32_t(p.height))
      .shortValue(258, 1)
      .shortValue(259, 1)
      .strips({strip});
}

// Reads the size from the result, so a page whose lines were doubled or halved is read at its new
// height. Call it before another load writes to the same raw file.
Page rawOf(const Files& f, const ReadResult& r) { return pgtest::readRawPage(f.raw, r.facts.width, r.facts.height); }

}  // namespace

TEST(PageFiles, KindsFollowTheExtensionAsWritten) {
  struct {
    const char* path;
    FileKind kind;
  } cases[] = {{"/x/a.tif", FileKind::Tiff},   {"/x/a.TIF ", FileKind::Tiff},
               {"a.tiff", FileKind::Tiff},     {"a.TIFF", FileKind::Tiff},
               {"a.Tif", FileKind::Unknown},   {"\"a.tif\"", FileKind::Unknown},
               {"a.bmp", FileKind::Bmp},       {"a.BMP", FileKind::Bmp},
               {"a.img", FileKind::TestImage}, {"dir.tif/file", FileKind::Unknown},
               {"noext", FileKind::Unknown}};
  // Case matters: all small or all capital letters match, while "Tif" does not. A trailing blank
  // is tolerated, a closing quote is not, and a dot in a folder name gives no extension.
  for (const auto& c : cases) EXPECT_EQ(ClassifyExtension(extensionOf(c.path)), c.kind) << c.path;
  // Both separators end the folder part, whatever the platform the test runs on.
  EXPECT_EQ(titleOf("C:\\Faxes\\in.tif"), "in.tif");
  EXPECT_EQ(titleOf("/home/u/in.tif"), "in.tif");
}

TEST(TiffReader, ReadsWhatAnIndependentWriterCodes) {
  struct Case {
    const char* name;
    bool bigEndian;
    uint16_t compression;
    uint32_t options;
    uint16_t fillOrder;
    uint32_t rowsPerStrip;
    uint8_t mode;
    bool eol;
  } cases[] = {
      {"MH, Intel", false, 3, 0, 1, 0, 3, false},
      {"MH, Motorola, reversed bits, aligned EOLs", true, 3, 4, 2, 0, 2, true},
      {"MR in strips", false, 3, 1, 2, 37, 4, false},
      {"MMR, Motorola", true, 4, 0, 1, 0, 7, false},
      {"MMR in strips, reversed bits", false, 4, 0, 2, 100, 6, false},
      {"PackBits", false, 32773, 0, 1, 64, 10, false},
      {"uncompressed, Motorola, strips", true, 1, 0, 1, 50, 0, false},
      {"uncompressed, reversed bits", false, 1, 0, 2, 0, 0, false},
  };
  // One page serves all cases, since the decoded pixels must be the same however the file codes
  // them. For the MH and MMR cases the expected mode also tells the bit order: fill order 1 gives
  // 3 and 7, fill order 2 gives 2 and 6. Uncompressed pages give mode 0 with either order.
  const Page page = testkit::textPage({1728, 300}, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Files f;
    pgtest::Boxes boxes;
    reference::LibtiffSpec spec;
    spec.bigEndian = c.bigEndian;
    spec.compression = c.compression;
    spec.options = c.options;
    spec.fillOrder = c.fillOrder;
    spec.rowsPerStrip = c.rowsPerStrip;
    std::string file = f.at("in.tif");
    ASSERT_TRUE(reference::writeWithLibtiff(file, {page, page}, spec));
    // Page 2 is loaded first, so the reader has to follow the directory chain, and its result must
    // carry no page count.
    ReadResult r = LoadTiffPage(f.ctx, file, 2, f.raw);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.pageCount) << "counted on page 1 only";
    EXPECT_EQ(r.codecMode, c.mode);
    EXPECT_EQ(r.eolAligned, c.eol);
    EXPECT_EQ(r.facts.xResolution, 204);
    EXPECT_EQ(r.facts.yResolution, 196);
    EXPECT_EQ(r.facts.displayedResolution, 204);
    EXPECT_TRUE(pgtest::samePixels(rawOf(f, r), page));
    // The same file read at page 1 does report the count. This load writes to f.raw again, so it
    // comes after the pixel comparison.
    EXPECT_EQ(LoadTiffPage(f.ctx, file, 1, f.raw).pageCount, 2);
  }
}

TEST(TiffReader, SquaresStandardAndSuperfinePixels) {
  // The page has 200 lines, and the expected heights below are measured against that: 400 means
  // every line was doubled, 100 that every second one was dropped, 200 that nothing changed.
  const Page page = testkit::textPage({1728, 200}, 3);
  struct {
    uint16_t x, y;
    int height;
    uint16_t yShown;
  } cases[] = {
      {204, 98, 400, 196}, {200, 400, 100, 200}, {100, 200, 100, 100}, {408, 196, 400, 392}, {300, 300, 200, 300}};
  for (const auto& c : cases) {
    Files f;
    pgtest::Boxes boxes;
    reference::LibtiffSpec spec;
    spec.compression = 4;
    spec.xResolution = c.x;
    spec.yResolution = c.y;
    ASSERT_TRUE(reference::writeWithLibtiff(f.at("in.tif"), {page}, spec));
    ReadResult r = LoadTiffPage(f.ctx, f.at("in.tif"), 1, f.raw);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.facts.height, c.height) << c.x << "x" << c.y;
    // The vertical resolution changes with the lines, which keeps the page's true height: 200
    // lines at 98 dpi become 400 at 196, and 200 lines at 400 dpi become 100 at 200.
    EXPECT_EQ(r.facts.yResolution, c.yShown);
    Page got = rawOf(f, r);
    // The odd step samples both even and odd lines without comparing the whole page.
    for (int y = 0; y < got.height; y += 37) {
      int from = c.height > 200 ? y / 2 : c.height < 200 ? y * 2 : y;
      EXPECT_EQ(std::memcmp(got.row(y), page.row(from), page.rowBytes()), 0) << y;
    }
  }
}

TEST(TiffReader, HandMadeDirectoriesWithDefaultsAndOddTypes) {
  const Page page = pgtest::smallPage(100, 40, 5);
  // No resolution tags; BlackIsZero with reversed bits; SHORT dimensions.
  Files f;
  pgtest::Boxes boxes;
  testkit::TiffBuilder b(true);
  // Tag 262 with value 1 is BlackIsZero and 266 with value 2 reverses the bits, so the strips are
  // packed inverted and reversed to match. There is no compression tag, and the reader must take
  // the data as uncompressed. A line of 100 pixels is 13 bytes: the first strip holds 17 lines in
  // 221 bytes, the second the other 23.
  b.page().shortValue(256, 100).shortValue(257, 40).shortValue(258, 1).shortValue(262, 1).shortValue(266, 2).strips(
      {packed(page, true, true).substr(0, 13 * 17), packed(page, true, true).substr(13 * 17)}, true);
  testkit::writeFile(f.at("a.tif"), b.build());
  ReadResult r = LoadTiffPage(f.ctx, f.at("a.tif"), 1, f.raw);
  ASSERT_TRUE(r.ok());
  // Without resolution tags the reader falls back to 200 dpi in both directions.
  EXPECT_EQ(r.facts.xResolution, 200);
  EXPECT_EQ(r.facts.yResolution, 200);
  EXPECT_EQ(r.codecMode, 0);
  EXPECT_TRUE(pgtest::samePixels(rawOf(f, r), page));
  // The RawPage lines carry no black beyond the width after the inversion.
  std::string raw = testkit::readFile(f.raw);
  // Byte 12 of the first line holds pixels 96 to 99 in its high four bits; the low four lie past
  // the width and must be white.
  EXPECT_EQ(uint8_t(raw[12]) & 0x0F, 0);
}

TEST(TiffReader, BadFilesGiveTheirMessagesAndNoPage) {
  const Page page = pgtest::smallPage(64, 16, 2);
  const std::string strip = packed(page);
  struct Case {
    const char* name;
    std::function<std::string()> file;
    std::vector<std::string> boxes;
    bool resetsMode;
  };
  // The page has six entries of its own, the four tags of rawPage and the two of its strip, so 59
  // more make 65.
  auto withEntries = [&](int n) {
    testkit::TiffBuilder b;
    rawPage(b, page, strip);
    for (int i = 0; i < n; ++i) b.shortValue(uint16_t(400 + i), 0);
    return b.build();
  };
  // Each page is a directory of its own, so the count passed in is the number of directories the
  // reader has to walk.
  auto chain = [&](int pages) {
    testkit::TiffBuilder b;
    for (int i = 0; i < pages; ++i) rawPage(b, page, strip);
    return b.build();
  };
  std::vector<Case> cases = {
      {"not a TIFF", [] { return std::string("XX*\0\x08\0\0\0", 8); }, {"Cannot Open This TIFF File !"}, true},
      {"cut in the header", [] { return std::string("II*"); }, {"Cannot Open This TIFF File !"}, true},
      {"65 entries", [&] { return withEntries(59); }, {"Tag Error", "IFD = "}, false},
      {"4097 directories", [&] { return chain(4097); }, {"ploop = 1000"}, false},
      {"a loop",
       [&] {
         // The second directory points back to the first, so the chain has no end. The reader
         // gives up by its count of directories, hence the same message as for 4097 real ones; the
         // 1000 in it is hex for 4096.
         testkit::TiffBuilder b;
         rawPage(b, page, strip);
         rawPage(b, page, strip).loopTo(0);
         return b.build();
       },
       {"ploop = 1000"},
       false},
      {"directory past the end",
       [] { return std::string("II*\0\xF0\0\0\0", 8); },
       {"Cannot Open This TIFF File !"},
       true},
      {"8 bits a sample",
       [&] {
         testkit::TiffBuilder b;
         b.page().longValue(256, 64).longValue(257, 16).shortValue(258, 8).shortValue(259, 1).strips({strip});
         return b.build();
       },
       {"Cannot Open This TIFF File !"},
       true},
      {"JPEG",
       [&] {
         // Compression 7 is JPEG in TIFF, which the reader refuses although the page is 1 bit a
         // sample.
         testkit::TiffBuilder b;
         b.page().longValue(256, 64).longValue(257, 16).shortValue(258, 1).shortValue(259, 7).strips({strip});
         return b.build();
       },
       {"Cannot Open This TIFF File !"},
       true},
      {"too wide",
       [&] {
         // 70000 does not fit the 16-bit width of PageFacts; cut to 16 bits it would pass as 4464,
         // so the reader has to refuse it before storing it.
         testkit::TiffBuilder b;
         b.page().longValue(256, 70000).longValue(257, 16).shortValue(258, 1).shortValue(259, 4).strips({strip});
         return b.build();
       },
       {"Cannot Open This TIFF File !"},
       true},
      {"strips past the end",
       [&] {
         // The strip tags are written by hand as one LONG each: an offset near 2 GB and a length
         // of 128 bytes, in a file far smaller than that.
         testkit::TiffBuilder b;
         b.page()
             .longValue(256, 64)
             .longValue(257, 16)
             .shortValue(258, 1)
             .shortValue(259, 1)
             .raw(273, 4, 1, 0x7FFFFFF0)
             .raw(279, 4, 1, 128);
         return b.build();
       },
       {"Cannot Open This TIFF File !"},
       true},
      {"2000 strips",
       [&] {
         // Both tables claim 2000 LONG values at offset 8, which is 8000 bytes each.
         testkit::TiffBuilder b;
         b.page()
             .longValue(256, 64)
             .longValue(257, 16)
             .shortValue(258, 1)
             .shortValue(259, 1)
             .raw(273, 4, 2000, 8)
             .raw(279, 4, 2000, 8);
         return b.build();
       },
       {"Cannot Open This TIFF File !"},
       true},
      {"an empty strip table",
       [&] {
         // The strip tags are present but have a count of 0, so there is no first strip to read;
         // the next case leaves the tags out altogether.
         testkit::TiffBuilder b;
         b.page()
             .longValue(256, 64)
             .longValue(257, 16)
             .shortValue(258, 1)
             .shortValue(259, 1)
             .raw(273, 4, 0, 0)
             .raw(279, 4, 0, 0);
         return b.build();
       },
       {"Cannot Open This TIFF File !"},
       true},
      {"no strips",
       [&] {
         testkit::TiffBuilder b;
         b.page().longValue(256, 64).longValue(257, 16).shortValue(258, 1).shortValue(259, 4);
         return b.build();
       },
       {"Cannot Open This TIFF File !"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Files f;
    pgtest::Boxes boxes(1);
    testkit::writeFile(f.at("bad.tif"), c.file());
    // An earlier page is put in place first, because a failed load must remove it: otherwise the
    // viewer could go on showing a page that is not from this file.
    testkit::writeFile(f.raw, "old page");
    ReadResult r = LoadTiffPage(f.ctx, f.at("bad.tif"), 1, f.raw);
    EXPECT_EQ(r.status, ReadResult::Status::Failed);
    EXPECT_FALSE(testkit::readFile(f.raw).size()) << "the RawPage file is deleted";
    // A refused file still hands back a codec mode, whereas the failures found while walking the
    // directories (too many entries, too many directories, a loop) leave it empty.
    EXPECT_EQ(r.codecMode.has_value(), c.resetsMode);
    ASSERT_EQ(boxes.texts().size(), 1u);
    // Two expected strings mean a caption and the start of the text; a single one is the whole
    // text.
    const std::string shown = c.boxes.size() == 2 ? boxes.captions()[0] : boxes.texts()[0];
    EXPECT_EQ(shown, c.boxes[0]);
    if (c.boxes.size() == 2) {
      EXPECT_EQ(boxes.texts()[0].rfind(c.boxes[1], 0), 0u) << boxes.texts()[0];
      // The number itself is not checked, just its length: "IFD = " has 6 characters, so the text
      // must have 14.
      EXPECT_EQ(boxes.texts()[0].size(), c.boxes[1].size() + 8) << "eight hex digits";
    }
  }
}

TEST(TiffReader, FourThousandNinetySixPagesOpen) {
  const Page page = pgtest::smallPage(16, 2, 1);
  testkit::TiffBuilder b;
  // 4096 is the largest chain accepted, as the 4097 directories of the test above are refused.
  // Opening the last page as well makes the reader walk all of it.
  for (int i = 0; i < 4096; ++i) rawPage(b, page, packed(page));
  Files f;
  pgtest::Boxes boxes;
  testkit::writeFile(f.at("many.tif"), b.build());
  ReadResult r = LoadTiffPage(f.ctx, f.at("many.tif"), 1, f.raw);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.pageCount, 4096);
  EXPECT_TRUE(LoadTiffPage(f.ctx, f.at("many.tif"), 4096, f.raw).ok());
}

TEST(TiffReader, MissingFilesAndRawPages) {
  Files f;
  {
    pgtest::Boxes boxes;
    boxes.ok("File Not Found !");
    EXPECT_FALSE(LoadTiffPage(f.ctx, f.at("missing.tif"), 1, f.raw).ok());
  }
  // A folder or a pipe named as the file is no file, told at once: the open
  // of a pipe would wait for a writer (one comes only if the reader waited).
  const std::string pipe = f.at("pipe.tif"), folder = f.at("folder.tif");
  // No writer ever opens this pipe here, so a plain blocking open for reading would hang.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  for (const std::string& path : {pipe, folder}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(testkit::endsWithoutWaitingOn(pipe, [&] {
      // Telling the kind by content reads the file too, so it has to pass over pipes and folders
      // just as the loader does.
      EXPECT_EQ(pageglass::ClassifyContent(path).kind, FileKind::Unknown);
      pgtest::Boxes boxes;
      boxes.ok("File Not Found !");
      EXPECT_FALSE(LoadTiffPage(f.ctx, path, 1, f.raw).ok());
    }));
  }
  // The stub is too short to be a TIFF, yet the message expected below is about opening a file,
  // not about a bad TIFF: the reader must fail on the raw page's missing folder before it judges
  // the content. The status is then Unchanged rather than Failed.
  testkit::writeFile(f.at("a.tif"), "II*\0");
  pgtest::Boxes boxes;
  boxes.ok("Cannot Open File !");
  EXPECT_EQ(LoadTiffPage(f.ctx, f.at("a.tif"), 1, f.at("no/such/folder/page.raw")).status,
            ReadResult::Status::Unchanged);
  // A failure is told with the warning icon, not a question's.
  EXPECT_EQ(boxes.script().asked().at(0).style, plat::ui::mb::Ok | plat::ui::mb::IconWarning);
}

// A viewer killed while it shows a page leaves its folder of page files in
// the temporary folder: the next viewer's folder takes the place of those no
// running viewer holds, and only of those.
TEST(PageFiles, FoldersOfKilledViewersGoWhenTheNextIsMade) {
  namespace fs = std::filesystem;
  // Declared before TMPDIR is read and before any TempFiles is made, so that the folders of this
  // test stay apart from those of a real viewer.
  testkit::TempRoot root;
  const char* tmp = std::getenv("TMPDIR");
  ASSERT_NE(tmp, nullptr);
  const fs::path temporary(tmp);
  // Made before the leftovers are planted, so that removing them falls to the next one.
  pageglass::TempFiles running;
  ASSERT_TRUE(running.valid());
  // What a killed viewer leaves, and folders that are not a viewer's.
  for (const char* name : {"PageGlass-Ab12Cd", "PageGlass-long-name", "Other-Ab12Cd"}) {
    fs::create_directories(temporary / name);
    std::ofstream(temporary / name / "IMG1.tmp") << std::string(4096, 'p');
  }
  {
    pageglass::TempFiles next;
    ASSERT_TRUE(next.valid());
    EXPECT_FALSE(fs::exists(temporary / "PageGlass-Ab12Cd"));
    // This folder belongs to a viewer too, but its owner is still alive, which is what must save
    // it from the clean-up.
    EXPECT_TRUE(fs::exists(running.currentPage()));
    EXPECT_TRUE(fs::exists(temporary / "PageGlass-long-name" / "IMG1.tmp"));
    EXPECT_TRUE(fs::exists(temporary / "Other-Ab12Cd" / "IMG1.tmp"));
    EXPECT_TRUE(fs::exists(next.currentPage()));
  }
  // Checked again after the block, since the end of the second TempFiles must not take the first
  // one's folder with it.
  EXPECT_TRUE(fs::exists(running.currentPage()));
}
