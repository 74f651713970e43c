// The real pair: this library started over the real image file library,
// and annotations burned into a page by the image file library through this
// library's drawing (the image file library's test back-end receives the
// page it would code).
#include <plat/path.h>
#include <scribe/memblk.h>
#include <scribe/scribe.h>

#include <testkit/adjunct_fixture.h>
#include <testkit/adjunct_builders.h>
#include <adjunct/pluginbar/format_catalogue.h>
#include <testkit/scribe_support.h>

namespace {

using adjtest::AdjunctLibrary;

TEST_F(AdjunctLibrary, StartsOverTheRealImageFileLibrary) {
  writeConfig(adjtest::configText("Scribe5.dll"));
  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine, adjtest::kComponentKey, key),
            plat::registry::Result::Ok);
  ASSERT_EQ(key.deleteValue("File I/O library path"), plat::registry::Result::Ok);  // the program folder's
  start();
  EXPECT_EQ(exit(), 1);
}

// The catalogue of the shipped lists over the real image file library.
class RealPairCatalogue : public scribetest::ScribeTest {};

TEST_F(RealPairCatalogue, TheShippedListsGiveWritableFormsOnly) {
  namespace pb = adjunct::pluginbar;
  cfg_.write(cfgPath());
  pb::ScribeSupport s;
  s.init = [](uint32_t owner, const char* cfg) { return ScribeInit(reinterpret_cast<void*>(uintptr_t(owner)), cfg); };
  s.exit = [] { return ScribeExit(); };
  s.formats = ScribeGetSupportFormat;
  s.operation = ScribeGetSupportOperation;
  s.compressions = ScribeGetSupportCompression;
  s.paperSizes = ScribeGetSupportPaperSize;
  s.qualityFactor = ScribeCheckQualityFactor;
  s.imageType = ScribeCheckImageType;
  s.resolution = [](uint32_t t, uint32_t h, uint32_t v, uint8_t f, uint8_t) { return ScribeCheckResolution(t, h, v, f); };
  pb::TransferLists lists = pb::readTransferLists(ADJUNCT_SOURCE_DIR "/Adjunct.cfg");
  ASSERT_EQ(lists.imageTypes.size(), 7u);
  ASSERT_FALSE(lists.resolutions.empty());
  pb::TransferFormatCatalogue cat;
  ASSERT_TRUE(pb::BuildTransferFormatCatalogue(s, cfgPath(), lists, cat));
  ASSERT_FALSE(cat.formats.empty());
  for (const auto& f : cat.formats) {
    uint32_t readable = 0, writable = 0;
    ScribeGetSupportOperation(f.code, &readable, &writable);
    EXPECT_TRUE(writable) << int(f.code);
    EXPECT_FALSE(f.extension.empty()) << int(f.code);
    for (const auto& c : f.compressions) {
      EXPECT_FALSE(c.imageTypes.empty()) << int(f.code) << "/" << int(c.code);
      EXPECT_EQ(c.qualityFactor, ScribeCheckQualityFactor(f.code, c.code) != 0);
      for (const auto& t : c.imageTypes) {
        EXPECT_TRUE(ScribeCheckImageType(uint32_t(t.code), f.code, c.code)) << int(f.code) << "/" << t.code;
        EXPECT_FALSE(t.resolutions.empty());
        EXPECT_EQ(t.halftones.empty(), t.code != 0 && t.code != 3);
      }
    }
  }
  // The library was started and ended by the catalogue: it starts again.
  EXPECT_EQ(init(), 1u);
}

class RealPairBurnIn : public scribetest::ScribeTest {
 protected:
  void SetUp() override {
    ScribeTest::SetUp();
    // The real library and its shipped configuration, from the program folder.
    cfg_.set("Common sub-routine library", "Name", "Adjunct.dll");
    setLibraryFolder("Common sub-routines library path", plat::path::programFolder());
    ASSERT_EQ(init(), 1u);
    scribetest::installTestBackend();
  }
};

TEST_F(RealPairBurnIn, AnnotationsAreDrawnIntoThePageBeforeItIsCoded) {
  II_PGIMGINFO header{};
  header.dwSize = II_PGIMGINFO_SIZE;
  header.dwImgType = 0;
  header.dwBpp = 1;
  header.dwXRes = header.dwYRes = 200;
  header.dwNumHPxl = 64;
  header.dwNumVPxl = 32;
  header.wNumColors = 2;
  header.byPalette[3] = header.byPalette[4] = header.byPalette[5] = 255;
  header.dwLineBytes = 8;
  header.dwNumLines = 32;
  header.dwImgSize = 8 * 32;
  const uint8_t black[3] = {0, 0, 0};
  // A black-out of 20 x 10 at (8, 4), and a tag, which burned-in pages keep too.
  II_MEMBLK own = adjtest::info({adjtest::area(
      0, 8, 4, 40, 20,
      {adjtest::item(II_ITEM_BLACK, 0, 0, 0, 0, 20, 10, {adjtest::figure(0, 0, 20, 10, 0, 6, black, 0, black)})})});
  std::string file = rootPath("pair.tif");
  ScribeOpenParam p = scribetest::openRecord(FIAT_WRITE, file, CFILEFRM_TIFF, 1, 1);
  p.PgImgInfo = header;
  p.byAnnoMode = 2;
  int8_t e = ScribeOpenFile(&p);
  ASSERT_GE(e, 0);
  ScribeAccessParam a = scribetest::accessRecord(FIPA_PGIMGSBLK | FIPA_PGIMGEBLK | FIPA_ANNO, header);
  a.Anno = own;
  EXPECT_EQ(ScribeWriteFile(e, &a), 1u);
  scribetest::freeAccessRecord(a);
  ScribeCloseFile(e);

  const auto& bits = scribetest::testLog().written;
  ASSERT_EQ(bits.size(), size_t(scribetest::testLog().writtenLineBytes) * 32);
  auto isBlack = [&](int x, int y) {
    return !((bits[size_t(y) * scribetest::testLog().writtenLineBytes + size_t(x / 8)] >> (7 - x % 8)) & 1);
  };
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      bool inside = x >= 8 && x < 28 && y >= 4 && y < 14;
      ASSERT_EQ(isBlack(x, y), inside) << x << "," << y;
    }
  }
}

}  // namespace
