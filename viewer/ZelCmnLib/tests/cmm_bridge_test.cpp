// The colour translation library bound by name (the real hueShift and
// copies of it that lack an entry), its engine and transforms, and colour
// bitmaps converted through it against Little CMS's tificc with the free
// ICC profiles.
#include <sys/stat.h>
#include <testkit/pages.h>
#include <testkit/tools.h>
#include <zelcmn/colour.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "bridge_test_support.h"
#include "bridges/cmm_bridge.h"
#include "doc_test_support.h"

namespace cmm_bridge_test {

// Drives the colour translation bridge from loading its library to comparing converted pixels. A
// ZelCmmInfo carries the profile paths and settings into ZelCmmLibCreateTranform, which stores a
// transform number in it; a transfer then needs that same record, and a delete sets the number
// back to zero. Bitmap supplies the source block, and Result takes and frees the two blocks a
// transfer hands back. Expected pixels come from running the same picture and profiles through
// tificc. The loaded library is shared by the whole process, so each load affects the calls after
// it.
const char* const kEntries[] = {"CreateTransform",
                                "DeleteTransform",
                                "TransColor",
                                "HueShift",
                                "GetInputColorType",
                                "GetOutputColorType",
                                "GetBMFORMATFromColorType",
                                "GetColorTypeFromBMFORMAT",
                                "GetColorChannelFromBMFORMAT",
                                "GetBytePerPixelFromBMFORMAT",
                                "SelectCMEngine"};

std::string icc(const char* name) { return std::string("/usr/share/color/icc/") + name; }

// The record starts zeroed and each copy stops one byte short of its array, so even a path that is
// cut stays terminated. Engine, gamut and transform stay 0 until a test or the library sets them.
ZelCmmInfo infoOf(const std::string& source, const std::string& destination, uint32_t intent = 4) {
  ZelCmmInfo info{};
  std::strncpy(info.sourceProfile, source.c_str(), sizeof info.sourceProfile - 1);
  std::strncpy(info.destinationProfile, destination.c_str(), sizeof info.destinationProfile - 1);
  info.intent = intent;
  info.enabled = 1;
  return info;
}

// A 24-bit bitmap as the library's bitmaps carry it: the header with its
// spare word, and blue-green-red lines padded to 4 bytes.
struct Bitmap {
  uint8_t header[44] = {};
  testkit::Page page;
  Bitmap(int width, int height, uint32_t seed)
      : page(testkit::colourPage(width, height, seed, testkit::ColourOrder::BGR, 4)) {
    BITMAPINFOHEADER bi{};
    bi.biSize = 40;
    bi.biWidth = width;
    bi.biHeight = height;
    bi.biPlanes = 1;
    bi.biBitCount = 24;
    std::memcpy(header, &bi, sizeof bi);
    // A non-zero mark in the spare word, past the 40 bytes copied above. Comparing all 44 header
    // bytes after a transfer then shows whether this word was carried over too.
    header[40] = 0x5A;
  }
  const BITMAPINFOHEADER* info() const { return reinterpret_cast<const BITMAPINFOHEADER*>(header); }
};

// The two blocks of a transfer, freed with the object.
struct Result {
  // The address 1 means "not written yet". It lets a test tell a pointer the library set to null
  // from one it never touched, and the destructor must not free it.
  BITMAPINFOHEADER* header = reinterpret_cast<BITMAPINFOHEADER*>(uintptr_t(1));
  void* bits = reinterpret_cast<void*>(uintptr_t(1));
  Result() = default;
  Result(const Result&) = delete;
  ~Result() {
    if (uintptr_t(header) != 1) iiGlobalFree(header);
    if (uintptr_t(bits) != 1) iiGlobalFree(bits);
  }
  // Use a Result for one run only: a second would overwrite the pointers, and the destructor frees
  // just the last pair.
  int32_t run(const ZelCmmInfo& info, const Bitmap& b) {
    return ZelCmmLibColorTransfer(&info, b.info(), &header, b.page.bits.data(), &bits, 0);
  }
};

class CmmBridge : public zeltest::ZelDocument {
 protected:
  std::string hueShift() const { return program_ + "/hueShift.so"; }
  // The bitmap through tificc, as red-green-blue lines.
  testkit::Page throughTificc(const Bitmap& b, const std::string& source, const std::string& destination, int intent) {
    // The picture goes from PPM to TIFF, through tificc, and back to PPM. Failures are recorded
    // with EXPECT and the page is still returned, so callers check its width before reading rows.
    const std::string ppm = rootPath("in.ppm"), tif = rootPath("in.tif"), out = rootPath("out.tif"),
                      back = rootPath("out.ppm");
    EXPECT_TRUE(testkit::writePnm(b.page, ppm, testkit::ColourOrder::BGR));
    EXPECT_TRUE(testkit::runTool({"pnmtotiff", ppm}, tif).ok());
    const testkit::ToolRun run =
        testkit::runTool({"tificc", "-i" + source, "-o" + destination, "-t" + std::to_string(intent), tif, out});
    EXPECT_TRUE(run.ok()) << run.err;
    EXPECT_TRUE(testkit::runTool({"tifftopnm", out}, back).ok());
    testkit::Page expected;
    EXPECT_TRUE(testkit::readPnm(back, expected));
    return expected;
  }
};

TEST_F(CmmBridge, TheLibraryBindsWithEveryEntryButGetColorTypeFromBMFORMAT) {
  // The viewer's start loaded it under its cfg's default name.
  EXPECT_EQ(ZelCmmLibLoaded(), 1);
  for (const char* entry : kEntries) {
    SCOPED_TRACE(entry);
    // Each copy gets its own file name, so one load cannot be confused with another.
    const std::string lacking =
        zeltest::libraryWithout(hueShift(), entry, rootPath(std::string("hs_") + entry + ".so"));
    const bool optional = std::strcmp(entry, "GetColorTypeFromBMFORMAT") == 0;
    // A failed bind also drops the library loaded before it, which is why the loaded state is 0
    // after each required entry, including the first, when the start-up library was still bound.
    EXPECT_EQ(ZelCmmLibInit(lacking.c_str()), optional ? 0 : 2103);
    EXPECT_EQ(ZelCmmLibLoaded(), optional ? 1 : 0);
  }
  // A second load lets the first go; when it fails, none is loaded.
  ASSERT_EQ(ZelCmmLibInit(hueShift().c_str()), 0);
  ASSERT_EQ(ZelCmmLibInit(hueShift().c_str()), 0);
  EXPECT_EQ(ZelCmmLibLoaded(), 1);
  EXPECT_EQ(ZelCmmLibInit(rootPath("Missing.so").c_str()), 2102);
  EXPECT_EQ(ZelCmmLibLoaded(), 0);

  // Without a library every operation answers 2104, and the viewer shows
  // its pages without colour management.
  ZelCmmInfo info = infoOf(icc("sRGB.icc"), icc("compatibleWithAdobeRGB1998.icc"));
  // An arbitrary non-zero number, to show that a refused delete leaves the caller's value alone.
  uint32_t transform = 7;
  EXPECT_EQ(ZelCmmLibSelectCmmEngine(&info), 2104);
  EXPECT_EQ(ZelCmmLibCreateTranform(&info), 2104);
  EXPECT_EQ(ZelCmmLibDeleteTranform(&transform), 2104);
  EXPECT_EQ(transform, 7u);
  Bitmap b(5, 4, 1);
  Result r;
  EXPECT_EQ(r.run(info, b), 2104);
  EXPECT_EQ(r.header, nullptr);
  EXPECT_EQ(r.bits, nullptr);
  ZelCmmLibExit();
  ZelCmmLibExit();
}

TEST_F(CmmBridge, EnginesProfilesAndTransforms) {
  ZelCmmInfo info = infoOf("", icc("compatibleWithAdobeRGB1998.icc"));
  EXPECT_EQ(ZelCmmLibSelectCmmEngine(&info), 0);
  info.engine = 7;
  EXPECT_EQ(ZelCmmLibSelectCmmEngine(&info), 2105);
  info.engine = 0x300;  // only the low byte is passed
  EXPECT_EQ(ZelCmmLibSelectCmmEngine(&info), 0);

  // An empty source profile stands for sRGB; both empty is refused.
  ASSERT_EQ(ZelCmmLibCreateTranform(&info), 0);
  const uint32_t first = info.transform;
  EXPECT_NE(first, 0u);
  ZelCmmInfo none = infoOf("", "");
  EXPECT_EQ(ZelCmmLibCreateTranform(&none), 2113);
  // A new transform replaces the one before, which is gone.
  ASSERT_EQ(ZelCmmLibCreateTranform(&info), 0);
  EXPECT_NE(info.transform, first);
  // A copy of the record that differs only in its transform number, so the refusal below can come
  // only from the retired transform.
  ZelCmmInfo stale = info;
  stale.transform = first;
  Bitmap b(6, 3, 2);
  {
    Result r;
    EXPECT_EQ(r.run(stale, b), 2112);
    EXPECT_EQ(r.header, nullptr);
  }
  // Profile paths that name no profile: nothing is waited on or run.
  const std::string pipe = rootPath("pipe.icc"), text = rootPath("text.icc");
  // Opening a pipe that has no writer normally blocks, so a library that opened this path as a
  // plain file would hang the test.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  testkit::writeFile(text, "not a profile");
  for (const std::string& path : {pipe, text, rootPath("missing.icc"), rootPath("")}) {
    SCOPED_TRACE(path);
    ZelCmmInfo bad = infoOf(icc("sRGB.icc"), path);
    EXPECT_EQ(ZelCmmLibCreateTranform(&bad), 2106);
    EXPECT_EQ(bad.transform, 0u);
    Result r;
    // The failed creation left the transform at 0, and a transfer with 0 gives 2108, not the 2112
    // of a retired number.
    EXPECT_EQ(r.run(bad, b), 2108);
  }
  // Both profiles are good, so the refusal comes from the intent: 3 is not one of the values 1, 2,
  // 4 and 8 that the transfers use.
  ZelCmmInfo intent = infoOf(icc("sRGB.icc"), icc("sRGB.icc"), 3);
  EXPECT_EQ(ZelCmmLibCreateTranform(&intent), 2106);

  EXPECT_EQ(ZelCmmLibDeleteTranform(&info.transform), 0);
  EXPECT_EQ(info.transform, 0u);
  // Deleting transform 0 succeeds and does nothing, so a repeated delete is harmless.
  EXPECT_EQ(ZelCmmLibDeleteTranform(&info.transform), 0);
}

TEST_F(CmmBridge, TransfersMatchTificcForEveryIntent) {
  Bitmap b(37, 23, 3);
  const std::vector<uint8_t> before = b.page.bits;
  struct Case {
    const char* source;
    const char* destination;
    uint32_t intent;
    int tificcIntent;
  };
  // The record's intents are single bits while tificc counts from 0: 4 is perceptual (0), 2
  // relative colorimetric (1), 1 saturation (2) and 8 absolute colorimetric (3).
  for (const Case& c : {Case{"sRGB.icc", "compatibleWithAdobeRGB1998.icc", 4, 0},
                        Case{"compatibleWithAdobeRGB1998.icc", "sRGB.icc", 2, 1},
                        Case{"sRGB.icc", "LStar-RGB.icc", 1, 2}, Case{"LStar-RGB.icc", "sRGB.icc", 8, 3}}) {
    SCOPED_TRACE(testing::Message() << c.source << " to " << c.destination << ", intent " << c.intent);
    ZelCmmInfo info = infoOf(icc(c.source), icc(c.destination), c.intent);
    ASSERT_EQ(ZelCmmLibCreateTranform(&info), 0);
    Result r;
    ASSERT_EQ(r.run(info, b), 0);
    EXPECT_EQ(std::memcmp(r.header, b.header, 44), 0);
    EXPECT_EQ(b.page.bits, before);
    const testkit::Page expected = throughTificc(b, icc(c.source), icc(c.destination), c.tificcIntent);
    ASSERT_EQ(expected.width, 37);
    size_t differing = 0;
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 37 * 3; x += 3) {
        // The result keeps the source's line length: 37 pixels take 111 bytes, padded to 112. Line
        // y is compared with line y, so the transfer must not flip the picture.
        const uint8_t* got = static_cast<const uint8_t*>(r.bits) + size_t(y) * b.page.stride + x;
        const uint8_t* want = expected.row(y) + x;
        // The result is blue-green-red and the expected page red-green-blue, so bytes 0 and 2 are
        // compared crosswise. Differences are counted, giving one failure instead of one per
        // pixel.
        differing += got[0] != want[2] || got[1] != want[1] || got[2] != want[0];
      }
    EXPECT_EQ(differing, 0u);
    // The record is new on each pass with transform 0, so the next creation would not know of this
    // transform to replace it.
    ZelCmmLibDeleteTranform(&info.transform);
  }
}

TEST_F(CmmBridge, TheGamutSettingMarksColoursOutsideTheDestination) {
  ZelCmmInfo info = infoOf(icc("compatibleWithAdobeRGB1998.icc"), icc("sRGB.icc"), 2);
  ASSERT_EQ(ZelCmmLibCreateTranform(&info), 0);
  Bitmap b(2, 1, 0);
  const uint8_t pixels[6] = {0, 255, 0, 120, 120, 120};  // pure green, then a grey inside both gamuts
  std::memcpy(b.page.bits.data(), pixels, 6);
  Result mapped, marked;
  ASSERT_EQ(mapped.run(info, b), 0);
  // The setting changes after the transform was created, and the same transform serves both runs:
  // gamut is read at each transfer.
  info.gamut = 1;
  ASSERT_EQ(marked.run(info, b), 0);
  const auto* m = static_cast<const uint8_t*>(marked.bits);
  const auto* p = static_cast<const uint8_t*>(mapped.bits);
  // Out-of-gamut green becomes mid grey when marked. Without marking it must be some other colour,
  // or the check would prove nothing.
  EXPECT_EQ(std::vector<uint8_t>(m, m + 3), std::vector<uint8_t>({128, 128, 128}));
  EXPECT_NE(std::vector<uint8_t>(p, p + 3), std::vector<uint8_t>({128, 128, 128}));
  EXPECT_EQ(std::vector<uint8_t>(m + 3, m + 6), std::vector<uint8_t>(p + 3, p + 6));
  info.gamut = 9;
  Result refused;
  EXPECT_EQ(refused.run(info, b), 2108);
  ZelCmmLibDeleteTranform(&info.transform);
}

TEST(CmmPixelBlocks, LinesOf24BitsUpToThreeBytesAPixelAndUnpaddedBeyond) {
  struct Case {
    uint32_t pixelBytes;
    uint64_t bytes;
  };
  // Up to 3 bytes a pixel, a line is 101 * 3 = 303 bytes, padded to 304, so ten lines take 3040
  // even at 1 byte a pixel. At 4 bytes it is 404 * 10 = 4040, and at 8 bytes 808 * 10 = 8080.
  for (const Case& c : {Case{1, 3040}, Case{2, 3040}, Case{3, 3040}, Case{4, 4040}, Case{8, 8080}})
    EXPECT_EQ(zel::cmm::pixelBlockBytes(c.pixelBytes, 101, 10), c.bytes) << c.pixelBytes;
}

}  // namespace cmm_bridge_test
