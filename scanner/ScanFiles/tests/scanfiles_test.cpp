// The scanner's image file library through its bound entries: pages of
// every depth in TIFF, BMP and JFIF, checked by libtiff's and netpbm's
// tools and read back through the imaging kit; the refusals, the delete
// and the save dialog.
#include "library_entries.h"

#include <plat/global_memory.h>
#include <plat/imagekit.h>
#include <plat/library.h>
#include <plat/path.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

using scanner::IFF_BMP;
using scanner::IFF_JFIF;
using scanner::IFF_PICT;
using scanner::IFF_TIFF;
using scanner::IFF_XBM;
using scanner::kScribeCancelled;
using scanner::kScribeFailed;
using scanner::kScribeNotSupported;
using scanner::ScribeColorMap;
using scanner::ScribeSaveNameParam;
using scanner::ScribeScanAccessParam;
using scanner::ScribeScanOpenParam;
using scanfiles::testing::Entries;

// The record starts zeroed and the name copy stops one byte short of the field, so FileName keeps
// its final zero even when the path is cut. The two resolutions differ on purpose of the checks: a
// writer that swapped them would fail the comparison with 200 and 100.
ScribeScanOpenParam openRecord(const std::string& path, uint8_t format, uint8_t bits, uint32_t w, uint32_t h) {
  ScribeScanOpenParam p{};
  p.Access = 2;
  std::strncpy(p.FileName, path.c_str(), sizeof p.FileName - 1);
  p.Format = format;
  p.One = 1;
  p.BitsPerPixel = bits;
  p.Width = w;
  p.Height = h;
  p.XDpi = 200;
  p.YDpi = 100;
  p.Pages = 1;
  return p;
}

// A page of `bits` per pixel: lines padded to 4 bytes, in a global block.
struct Page {
  // The stride rounds the line's bits up to whole 32-bit words. A 61-pixel line at 1 bit gives (61
  // + 31) / 32 * 4 = 8 bytes, and at 24 bits (1464 + 31) / 32 * 4 = 184 bytes, of which 183 hold
  // pixels.
  uint32_t width, height, stride;
  uint8_t bits;
  plat::memory::Global block = 0;
  // Noise, or for a lossy coding smooth ramps.
  Page(uint32_t w, uint32_t h, uint8_t b, bool smooth = false)
      : width(w), height(h), stride((w * b + 31) / 32 * 4), bits(b) {
    block = plat::memory::globalAlloc(size_t(stride) * h);
    uint8_t* p = plat::memory::globalLock(block);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t i = 0; i < stride; ++i)
        p[size_t(y) * stride + i] = smooth ? uint8_t(2 * y + (b == 24 ? i / 3 + 50 * (i % 3) : i))
                                           : uint8_t((y * 37 + i * 11 + (i * y) / 5) & 0xFF);
  }
  // The page owns its block. The access records hold only the handle, so the page has to outlive
  // the writes that use it.
  ~Page() { plat::memory::globalFree(block); }
  // The colour index (or the 24-bit pixel's red, green, blue) at x, y.
  uint32_t value(uint32_t x, uint32_t y) const {
    const uint8_t* line = plat::memory::globalLock(block) + size_t(y) * stride;
    // The leftmost pixel sits in the highest bits: at 1 bit, x = 10 is bit 5 of byte 1; at 4 bits,
    // an even x is the high half of its byte. A 24-bit pixel is stored red first and packed with
    // red in the top byte.
    switch (bits) {
      case 1: return (line[x / 8] >> (7 - x % 8)) & 1;
      case 4: return x % 2 ? line[x / 2] & 0x0F : line[x / 2] >> 4;
      case 8: return line[x];
      default: return uint32_t(line[3 * x]) << 16 | uint32_t(line[3 * x + 1]) << 8 | line[3 * x + 2];
    }
  }
};

// Count - 1 as divisor makes the ramp reach both 0 and 255: at 4 bits falling, entry 0 is 15 * 255
// / 15 = 255, entry 1 is 238 and entry 15 is 0.
ScribeColorMap greyMap(uint8_t bits, bool rising) {
  ScribeColorMap m{};
  m.One = 1;
  m.Count = uint16_t(1u << bits);
  for (uint32_t k = 0; k < m.Count; ++k) {
    const auto v = uint8_t((rising ? k : m.Count - 1 - k) * 255 / (m.Count - 1));
    m.Entries[k][0] = m.Entries[k][1] = m.Entries[k][2] = v;
  }
  return m;
}
// The products wrap at 256, but 53 is odd, so even 256 entries each have a red of their own and a
// wrong index shows as a wrong colour. The channels follow different rules, which exposes swapped
// red and blue: entry 1 is 53, 238, 14. At 1 bit neither entry is grey, so the TIFF writer cannot
// treat the page as black and white.
ScribeColorMap colourMap(uint8_t bits) {
  ScribeColorMap m{};
  m.One = 1;
  m.Count = uint16_t(1u << bits);
  for (uint32_t k = 0; k < m.Count; ++k) {
    m.Entries[k][0] = uint8_t(k * 53);
    m.Entries[k][1] = uint8_t(255 - k * 17);
    m.Entries[k][2] = uint8_t(k * 5 + 9);
  }
  return m;
}

// The colour of a pixel of the file as the kit reads it.
uint32_t fileColour(const plat::imagekit::Bitmap& b, uint32_t x, uint32_t y) {
  const uint8_t* line = b.line(y);
  uint32_t index = 0;
  switch (b.bits()) {
    case 1: index = (line[x / 8] >> (7 - x % 8)) & 1; break;
    case 4: index = x % 2 ? line[x / 2] & 0x0F : line[x / 2] >> 4; break;
    case 8: index = line[x]; break;
    // The kit's 24-bit lines run blue, green, red, the reverse of the lines handed to the library,
    // so the bytes are turned round to match Page::value().
    default: return uint32_t(line[3 * x + 2]) << 16 | uint32_t(line[3 * x + 1]) << 8 | line[3 * x];
  }
  // Palette entries take four bytes, blue first; the result is packed with red on top, as
  // mapColour() does, so that the two compare as plain numbers.
  const uint8_t* e = b.palette() + 4 * index;
  return uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
}
// Entries are stored red first. Entry 1 of colourMap(), 53, 238, 14, becomes 0x35EE0E.
uint32_t mapColour(const ScribeColorMap& m, uint32_t index) {
  return uint32_t(m.Entries[index][0]) << 16 | uint32_t(m.Entries[index][1]) << 8 | m.Entries[index][2];
}

class ScanFilesTest : public testkit::SuiteRootTest {
 protected:
  // The base class sets up first. A failed assertion here keeps the test body from running, so no
  // test calls through a null entry.
  void SetUp() override {
    SuiteRootTest::SetUp();
    ASSERT_TRUE(lib.load());
  }
  // Writes the page in strips of `strip` lines; the file number.
  int8_t writePage(const std::string& path, uint8_t format, const Page& page, const ScribeColorMap* map,
                   uint32_t strip = 7) {
    const ScribeScanOpenParam p = openRecord(path, format, page.bits, page.width, page.height);
    const int8_t file = lib.open(&p);
    // A refusal code goes back to the caller unchanged; callers assert that the number is not
    // negative before they use it.
    if (file < 0) return file;
    // The last strip takes what is left: 45 lines in strips of 7 make six full strips and one of
    // 3.
    for (uint32_t done = 0; done < page.height; done += strip) {
      const uint32_t n = std::min(strip, page.height - done);
      // Each strip from a block of its own, as the callers hand them.
      const plat::memory::Global block = plat::memory::globalAlloc(size_t(page.stride) * n);
      std::memcpy(plat::memory::globalLock(block), plat::memory::globalLock(page.block) + size_t(done) * page.stride,
                  size_t(page.stride) * n);
      // The second and third values are the first and last line, both included, hence the - 1; the
      // record ends with the stride and the number of lines.
      const ScribeScanAccessParam a{1, done, done + n - 1, 1, 1, block, page.stride, n};
      const int32_t r = lib.write(file, &a);
      // The block goes as soon as the write returns, so the library must have taken the bytes by
      // then and cannot keep the handle for the close.
      plat::memory::globalFree(block);
      // This function returns a value, and a fatal googletest assertion works only in a void
      // function, so failures here are recorded and the writing goes on.
      EXPECT_EQ(r, 1) << path << " at line " << done;
    }
    // The map follows all the lines, so a writer that needs the colours earlier has to hold the
    // lines back until the end.
    if (map) {
      EXPECT_EQ(lib.colourMap(file, map), 1) << path;
    }
    return file;
  }
  Entries lib;
};

TEST_F(ScanFilesTest, PagesOfEveryDepthInEachFormat) {
  struct Case {
    uint8_t format;
    uint8_t bits;
    enum { Rising, Falling, Colours, None } map;
    const char* name;
  };
  const Case cases[] = {
      {IFF_TIFF, 1, Case::Rising, "bw.tif"},     {IFF_TIFF, 1, Case::Falling, "bw-inverted.tif"},
      {IFF_TIFF, 4, Case::Colours, "c16.tif"},    {IFF_TIFF, 8, Case::Rising, "grey.tif"},
      {IFF_TIFF, 8, Case::Colours, "c256.tif"},   {IFF_TIFF, 24, Case::None, "rgb.tif"},
      {IFF_TIFF, 1, Case::Colours, "c2.tif"},     {IFF_TIFF, 4, Case::Falling, "grey16-inverted.tif"},
      {IFF_BMP, 1, Case::Rising, "bw.bmp"},       {IFF_BMP, 4, Case::Colours, "c16.bmp"},
      {IFF_BMP, 8, Case::Falling, "grey.bmp"},    {IFF_BMP, 24, Case::None, "rgb.bmp"},
      {IFF_JFIF, 8, Case::Rising, "grey.jpg"},    {IFF_JFIF, 24, Case::None, "rgb.jpg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = rootPath(c.name);
    // The odd sizes reach the edges: 61 pixels end inside a byte at 1 and 4 bits and leave padding
    // in the stride, and 45 lines do not divide into strips of 7. Only JFIF pages get the smooth
    // ramps, because noise would lose too much in its coding.
    Page page(61, 45, c.bits, c.format == IFF_JFIF);
    // For a 24-bit page greyMap() sets Count to 1 << 24 cut to 16 bits, which is 0, so its loop
    // never runs. That empty map is not used: such pages pass a null map.
    ScribeColorMap map = c.map == Case::Colours ? colourMap(c.bits) : greyMap(c.bits, c.map == Case::Rising);
    const int8_t file = writePage(path, c.format, page, c.map == Case::None ? nullptr : &map);
    ASSERT_GE(file, 0);
    struct stat st;
    EXPECT_NE(::stat(path.c_str(), &st), 0) << "the name is taken only at the close";
    ASSERT_EQ(lib.close(file), 1);
    EXPECT_EQ(lib.close(file), 0) << "the number is released";

    if (c.format == IFF_TIFF) {
      // Error output must be empty too, so a page that tiffinfo reads with a warning fails. The
      // copy by tiffcp below also makes libtiff read the image data, not just the tags.
      const testkit::ToolRun info = testkit::runTool({"tiffinfo", path});
      EXPECT_TRUE(info.ok() && info.err.empty()) << info.err;
      EXPECT_NE(info.out.find("Resolution: 200, 100 pixels/inch"), std::string::npos) << info.out;
      EXPECT_TRUE(testkit::runTool({"tiffcp", path, rootPath("copy.tif")}).ok());
    }
    if (c.format == IFF_BMP) {
      const testkit::ToolRun pnm = testkit::runTool({"bmptopnm", path}, rootPath("copy.pnm"));
      EXPECT_TRUE(pnm.ok()) << pnm.err;
    }
    plat::imagekit::Probe probe;
    ASSERT_EQ(plat::imagekit::probe(path, 1, probe), plat::imagekit::Status::Ok);
    EXPECT_EQ(probe.page.width, 61u);
    EXPECT_EQ(probe.page.height, 45u);
    EXPECT_EQ(probe.page.xDpi, 200u);
    EXPECT_EQ(probe.page.yDpi, 100u);
    plat::imagekit::Bitmap b;
    ASSERT_EQ(plat::imagekit::load(path, 1, c.bits, b), plat::imagekit::Status::Ok);
    // Two measures are kept: worst is the largest difference in any single channel, for the lossy
    // format, and differ counts the pixels that are not exactly equal, for the others.
    int worst = 0;
    size_t differ = 0;
    for (uint32_t y = 0; y < page.height; ++y)
      for (uint32_t x = 0; x < page.width; ++x) {
        const uint32_t v = page.value(x, y);
        const uint32_t want = c.bits == 24 ? v : mapColour(map, v);
        const uint32_t got = fileColour(b, x, y);
        for (int k = 0; k < 24; k += 8) worst = std::max(worst, std::abs(int((want >> k) & 0xFF) - int((got >> k) & 0xFF)));
        differ += got != want;
      }
    if (c.format == IFF_JFIF) {
      EXPECT_LT(worst, 24) << "within the coding's loss";
    } else {
      EXPECT_EQ(differ, 0u);
    }
  }
}

// A TIFF page closed before all its lines came: the rest is index 0; a
// colour map shorter than the depth's makes the indices past it black.
TEST_F(ScanFilesTest, AShortPageAndAShortColourMap) {
  const std::string path = rootPath("short.tif");
  Page page(30, 20, 8);
  const ScribeScanOpenParam p = openRecord(path, IFF_TIFF, 8, page.width, page.height);
  const int8_t file = lib.open(&p);
  ASSERT_GE(file, 0);
  const ScribeScanAccessParam half{1, 0, 9, 1, 1, page.block, page.stride, 10};
  ASSERT_EQ(lib.write(file, &half), 1);
  ScribeColorMap map = colourMap(8);
  // Entries 100 to 255 still hold colours in the record, so a library that ignored Count would
  // show them where black is expected.
  map.Count = 100;
  ASSERT_EQ(lib.colourMap(file, &map), 1);
  ASSERT_EQ(lib.close(file), 1);
  plat::imagekit::Bitmap b;
  ASSERT_EQ(plat::imagekit::load(path, 1, 8, b), plat::imagekit::Status::Ok);
  for (uint32_t y = 0; y < page.height; ++y)
    for (uint32_t x = 0; x < page.width; ++x) {
      // Index 0 maps to 0, 255, 9, which is not black, so lines that never came can be told from
      // indices past the map.
      const uint32_t index = y < 10 ? page.value(x, y) : 0;
      ASSERT_EQ(fileColour(b, x, y), index < 100 ? mapColour(map, index) : 0u) << x << "," << y;
    }
}

TEST_F(ScanFilesTest, RefusalsDeletesAndFailedWritesLoseNothing) {
  // A file that stands where a scan goes keeps its bytes until a page is
  // closed over it.
  const std::string keep = rootPath("keep.tif");
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the first open.
  std::ofstream(keep) << "old";
  struct Refusal {
    uint8_t format, bits;
    std::string path;
    int8_t want;
  };
  // An unsuitable format or depth and an unusable path have different codes, and each row asks for
  // its own. Most rows name the existing file, which shows further down that a refusal leaves it
  // alone.
  const Refusal refusals[] = {
      {IFF_PICT, 8, keep, kScribeNotSupported}, {IFF_XBM, 1, keep, kScribeNotSupported},
      {7, 8, keep, kScribeNotSupported},        {IFF_JFIF, 1, keep, kScribeNotSupported},
      {IFF_JFIF, 4, keep, kScribeNotSupported}, {IFF_TIFF, 2, keep, kScribeNotSupported},
      {IFF_TIFF, 8, "", kScribeFailed},         {IFF_BMP, 8, rootPath("no/such/folder/a.bmp"), kScribeFailed},
  };
  for (const Refusal& r : refusals) {
    ScribeScanOpenParam p = openRecord(r.path, r.format, r.bits, 10, 10);
    EXPECT_EQ(lib.open(&p), r.want) << int(r.format) << " " << int(r.bits) << " " << r.path;
  }
  ScribeScanOpenParam wrongAccess = openRecord(keep, IFF_TIFF, 8, 10, 10);
  wrongAccess.Access = 1;
  EXPECT_EQ(lib.open(&wrongAccess), kScribeFailed);

  Page page(40, 20, 8);
  for (uint8_t format : {IFF_TIFF, IFF_BMP, IFF_JFIF}) {
    const int8_t file = writePage(keep, format, page, nullptr, 20);
    ASSERT_GE(file, 0);
    // Past the page, out of the block, a colour map that does not fit, an
    // unknown number: refused, the page still open.
    const ScribeScanAccessParam past{1, 20, 20, 1, 1, page.block, page.stride, 1};
    EXPECT_EQ(lib.write(file, &past), 0);
    const ScribeScanAccessParam outside{1, 20, 30, 1, 1, page.block, page.stride, 11};
    EXPECT_EQ(lib.write(file, &outside), 0);
    const ScribeScanAccessParam again{1, 5, 9, 1, 1, page.block, page.stride, 5};
    EXPECT_EQ(lib.write(file, &again), 0) << "strips follow one another";
    // With no lines the last line is one less than the first, 19 after 20, and the write counts as
    // done.
    const ScribeScanAccessParam empty{1, 20, 19, 1, 1, page.block, page.stride, 0};
    EXPECT_EQ(lib.write(file, &empty), 1) << "a strip of no lines";
    ScribeColorMap tooMany = colourMap(8);
    tooMany.Count = 257;
    EXPECT_EQ(lib.colourMap(file, &tooMany), 0);
    EXPECT_EQ(lib.write(int8_t(file + 1), &past), 0);
    ASSERT_EQ(lib.remove(file), 1);
    // The first removal gave up the number, so a second one finds no page. The old file is read
    // afterwards to show that removing a page does not touch its target.
    EXPECT_EQ(lib.remove(file), 0);
    std::ifstream in(keep);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old") << int(format);
  }
  // Nothing of the deleted pages stays in the folder.
  EXPECT_EQ(testkit::runTool({"find", root(), "-name", "keep.tif.*"}).out, "");

  // A JPEG takes only the rising grey ramp as its colour map.
  const int8_t jpeg = writePage(rootPath("g.jpg"), IFF_JFIF, page, nullptr, 20);
  const ScribeColorMap falling = greyMap(8, false);
  // The refused map does not spoil the page: the close that follows still succeeds.
  EXPECT_EQ(lib.colourMap(jpeg, &falling), 0);
  EXPECT_EQ(lib.close(jpeg), 1);
}

// A scanning process killed with pages open, and one killed after it closed
// one: the folder holds the closed page and nothing of the others.
TEST_F(ScanFilesTest, AProcessKilledMidPageLeavesOnlyItsClosedPages) {
  const std::string folder = rootPath("Scan folder");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  // The page is made before the fork, so the child finds it already filled.
  Page page(64, 40, 8);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Half of the 40 lines go into each of the three pages that stay open when the child dies.
    const ScribeScanAccessParam half{1, 0, 19, 1, 1, page.block, page.stride, 20};
    for (const auto& [format, name] : {std::pair{IFF_TIFF, "a.tif"}, {IFF_BMP, "a.bmp"}, {IFF_JFIF, "a.jpg"}}) {
      const ScribeScanOpenParam p = openRecord(folder + "/" + name, format, 8, page.width, page.height);
      const int8_t file = lib.open(&p);
      // The child leaves by _exit on failure. A googletest assertion would only return from the
      // test body, and the child would then run on as a second copy of the test program.
      if (file < 0 || lib.write(file, &half) != 1) ::_exit(1);
    }
    // This page is closed before the kill. SIGKILL cannot be caught and runs no destructors, so
    // the open pages must leave nothing behind without any clean-up by the process.
    const int8_t done = writePage(folder + "/done.tif", IFF_TIFF, page, nullptr);
    if (done < 0 || lib.close(done) != 1) ::_exit(1);
    ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // An early _exit(1) in the child is a normal exit and not a signal, so it is caught here and not
  // mistaken for the intended kill.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed before its end: " << status;
  // With -A the listing includes names that begin with a dot, so a hidden temporary file would
  // show too.
  EXPECT_EQ(testkit::runTool({"ls", "-A", folder}).out, "done.tif\n");
}

TEST_F(ScanFilesTest, TheSaveDialogLeavesTheChosenNameAndFormat) {
  ScribeSaveNameParam names{};
  // This folder is only a fallback for a proposed name without a slash; the names proposed below
  // carry their own folder.
  std::strcpy(names.Folder, root().c_str());
  names.FormatCount = 3;
  const char* formats[3][2] = {{"TIFF", "*.tif;*.tiff"}, {"Bitmap", "*.bmp"}, {"JPEG", "*.jpg"}};
  const uint8_t types[3] = {IFF_TIFF, IFF_BMP, IFF_JFIF};
  for (int k = 0; k < 3; ++k) {
    std::strcpy(names.FormatName[k], formats[k][0]);
    std::strcpy(names.FormatFilter[k], formats[k][1]);
    names.FormatType[k] = types[k];
  }
  struct Case {
    std::optional<std::string> answer;
    // Filters count from 1, so 3 selects the third format, JPEG, at index 2.
    int filter;
    int32_t result;
    std::string name;
    uint8_t format;
  };
  const std::string d = root() + "/";
  const Case cases[] = {
      {d + "a.bmp", 1, 0, d + "a.bmp", IFF_BMP},      // the name's extension decides
      {d + "b", 3, 0, d + "b.jpg", IFF_JFIF},         // none: the filter's, added
      {d + "c.TIFF", 2, 0, d + "c.TIFF", IFF_TIFF},   // in any case
      {d + "d.png", 2, 0, d + "d.png", IFF_BMP},      // unknown: the filter's format
      {std::nullopt, 0, kScribeCancelled, d + "page.bmp", 0},
      {d + std::string(300, 'x') + ".tif", 1, kScribeFailed, d + "page.bmp", 0},
  };
  for (const Case& c : cases) {
    // An active script lets the save dialog run without a QApplication. Each case has its own, so
    // the count of dialogs asked starts afresh.
    plat::ui::script::Script script;
    if (c.answer) {
      script.saveFile(*c.answer, c.filter);
    } else {
      script.saveFile(std::nullopt);
    }
    ScribeScanOpenParam open{};
    std::strcpy(open.FileName, (d + "page.bmp").c_str());
    EXPECT_EQ(lib.saveName(0, &names, &open), c.result);
    // After a cancel or a path too long for FileName the record must be as it went in: the
    // proposed name, with Format and One still 0. The length is checked before anything is written
    // to it.
    EXPECT_EQ(open.FileName, c.name);
    EXPECT_EQ(open.Format, c.format);
    EXPECT_EQ(open.One, c.result == 0 ? 1 : 0);
    ASSERT_EQ(script.asked().size(), 1u);
    // The proposed page.bmp matches the second format, index 1, and the dialog's filters count
    // from 1, so 2 is expected whatever the answer is.
    EXPECT_EQ(script.asked()[0].filterIndex, 2) << "the proposed name's format is offered first";
  }
  ScribeScanOpenParam open{};
  // A name record without formats is refused at the first check, before the proposed name is read.
  names.FormatCount = 0;
  EXPECT_EQ(lib.saveName(0, &names, &open), kScribeFailed);
}

}  // namespace
