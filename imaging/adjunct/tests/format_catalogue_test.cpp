// The transfer lists, the format catalogue built from the image file
// library's answers, the per-kind defaults and the printer list.
#include <gtest/gtest.h>
#include <plat/registry.h>
#include <plat/spool.h>
#include <testkit/fixture.h>
#include <testkit/suite_root.h>

#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include <adjunct/pluginbar/bar_state.h>
#include <adjunct/pluginbar/format_catalogue.h>

namespace {

namespace pb = adjunct::pluginbar;

// A scripted image file library: formats with their compressions and
// what it accepts.
struct ScriptedScribe {
  // The codes, names and compressions here are everything the scripted library knows of a format;
  // an empty `compressions` stands for one that offers no choice, as TIFF-FX does below.
  struct Format {
    uint8_t code;
    const char* name;
    const char* ext;
    bool writable;
    std::vector<std::pair<uint8_t, const char*>> compressions;
    std::vector<std::pair<uint8_t, const char*>> papers;
  };
  // Listed to the builder in this order, which the tests count on when they index the finished
  // catalogue.
  std::vector<Format> formats;
  // Combinations not listed are accepted, so a test names only its refusals.
  std::set<std::tuple<uint32_t, uint8_t, uint8_t>> refusedTypes;  // type, format, compression
  // Works the other way round from refusedTypes: once it has one entry, each pair a format is to
  // keep must be listed for that format.
  std::set<std::tuple<uint32_t, uint32_t, uint8_t>> acceptedResolutions;  // h, v, format; empty: all
  std::set<std::pair<uint8_t, uint8_t>> quality;
  // False makes init return 0, yet the call is still counted in `inits`.
  bool initOk = true;
  bool formatsOk = true;
  int inits = 0, exits = 0;
  uint32_t owner = 0;

  const Format* find(uint8_t code) const {
    for (const auto& f : formats) {
      if (f.code == code) return &f;
    }
    return nullptr;
  }
  // Clearing the list sets dwNumChoices to 0. The loop then uses that count as the write index and
  // raises it only with the name, so code and name land in the same slot.
  static void fill(ScribeChoiceList* list, const std::vector<std::pair<uint8_t, const char*>>& from) {
    std::memset(list, 0, sizeof *list);
    for (const auto& [code, name] : from) {
      list->byCode[list->dwNumChoices] = code;
      std::strcpy(list->szChoiceName[list->dwNumChoices++], name);
    }
  }
  // Wraps the script in the callbacks the catalogue builder takes. Each one holds `this` and reads
  // the fields when called, so the script must outlive the returned object, and a field changed
  // later still takes effect.
  pb::ScribeSupport support() {
    pb::ScribeSupport s;
    s.init = [this](uint32_t w, const char*) {
      owner = w;
      ++inits;
      return uint32_t(initOk);
    };
    s.exit = [this] { return uint32_t(++exits); };
    // The list is cleared before the failure return, so a refused call leaves no entries behind. A
    // script without formats also reports 0.
    s.formats = [this](ScribeFormatList* list) {
      std::memset(list, 0, sizeof *list);
      if (!formatsOk) return 0u;
      for (const auto& f : formats) {
        ScribeFormatEntry& e = list->aFormat[list->dwNumFormats++];
        e.byPgFileForm = f.code;
        std::strcpy(e.szFormatName, f.name);
        std::strcpy(e.szExtension, f.ext);
      }
      return uint32_t(!formats.empty());
    };
    // An unknown code gives 0 for both flags and for the result. A known one is always readable,
    // so PNG below reads but does not write.
    s.operation = [this](uint8_t code, uint32_t* r, uint32_t* w) {
      const Format* f = find(code);
      *r = f != nullptr;
      *w = f && f->writable;
      return uint32_t(f != nullptr);
    };
    // The code must belong to a scripted format, because the result of find is used at once. The
    // same goes for paperSizes.
    s.compressions = [this](uint8_t code, ScribeChoiceList* list) {
      fill(list, find(code)->compressions);
      return 1u;
    };
    s.paperSizes = [this](uint8_t code, ScribeChoiceList* list) {
      fill(list, find(code)->papers);
      return 1u;
    };
    s.qualityFactor = [this](uint8_t f, uint8_t c) { return uint32_t(quality.count({f, c})); };
    s.imageType = [this](uint32_t t, uint8_t f, uint8_t c) { return uint32_t(!refusedTypes.count({t, f, c})); };
    // Image type and compression are ignored, so a resolution is accepted or refused for a format
    // as a whole.
    s.resolution = [this](uint32_t, uint32_t h, uint32_t v, uint8_t f, uint8_t) {
      return uint32_t(acceptedResolutions.empty() || acceptedResolutions.count({h, v, f}));
    };
    return s;
  }
};

// Gives the tests one set of transfer lists and a configuration file under the suite's root
// directory.
class FormatCatalogueTest : public testkit::SuiteRootTest {
 protected:
  // The type codes 0, 2 and 3 are the ones the scripts refuse by number; changing them here
  // silently changes which types survive there.
  pb::TransferLists lists() {
    pb::TransferLists l;
    l.imageTypes = {{"Black and White", 0}, {"256 Gray", 2}, {"8 Color", 3}};
    l.halftones = {{"Non-Halftone", 0}, {"Dither", 1}};
    l.resolutions = {{"No-Convert", 0, 0}, {"200 x 200 dpi", 200, 200}};
    return l;
  }
  // Puts the section header in front, so the body holds key lines only. The check is an EXPECT
  // because gtest's ASSERT macros cannot be used in a function that returns a value.
  std::string writeCfg(const std::string& body) {
    std::string path = rootPath("Adjunct.cfg");
    EXPECT_TRUE(testkit::writeFile(path, "[Plug-in window]\r\n" + body));
    return path;
  }
};

// Five formats go in, each meeting a different filter, and three come out in script order: Bitmap,
// TIFF-FX and PDF.
TEST_F(FormatCatalogueTest, OnlyWritableFormatsWithSomethingToWriteAreKept) {
  ScriptedScribe s;
  s.formats = {
      {2, "Bitmap", "bmp", true, {{0, "None"}, {1, "RLE"}}, {}},
      {8, "PNG", "png", false, {{0, "Deflate"}}, {}},             // can only be read
      {5, "TIFF-FX", "tif", true, {}, {{32, "A4"}, {64, "B4"}}},  // no compressions
      {7, "JPEG", "jpg", true, {{1, "Baseline"}}, {}},            // no type with a resolution
      {9, "PDF", "pdf", true, {{4, "MH"}, {16, "JPEG"}}, {}},
  };
  // Each entry is type, format, compression. Format 2 with compression 1 is refused for 0, 2 and
  // 3, which are all the types in lists().
  s.refusedTypes = {{0, 2, 1}, {2, 2, 1}, {3, 2, 1},  // RLE takes none of the types
                    {2, 9, 4}, {3, 9, 4},              // MH only black and white
                    {0, 9, 16}};
  // Format 7 has no entry, so both listed resolutions fail for it and JPEG drops out. Format 5 has
  // only 200 x 200, so No-Convert goes there.
  s.acceptedResolutions = {{0, 0, 2}, {200, 200, 2}, {200, 200, 5}, {0, 0, 9}, {200, 200, 9}};
  s.quality = {{9, 16}};
  pb::TransferFormatCatalogue cat;
  ASSERT_TRUE(pb::BuildTransferFormatCatalogue(s.support(), "Scribe.cfg", lists(), cat));
  // Init succeeded, so one build must make exactly one init call and one matching exit call.
  EXPECT_EQ(s.inits, 1);
  EXPECT_EQ(s.exits, 1);
  EXPECT_NE(s.owner, 0u);
  ASSERT_EQ(cat.formats.size(), 3u);
  // Bitmap: RLE dropped, no type left for it.
  const pb::CatalogueFormat& bmp = cat.formats[0];
  EXPECT_EQ(bmp.code, 2);
  EXPECT_EQ(bmp.extension, "bmp");
  ASSERT_EQ(bmp.compressions.size(), 1u);
  // The count follows the compressions that were kept, not the two the library offered.
  EXPECT_EQ(bmp.compressionCount, 1u);
  EXPECT_EQ(bmp.compressions[0].name, "None");
  ASSERT_EQ(bmp.compressions[0].imageTypes.size(), 3u);
  // Halftones only for black and white and 8 colours.
  EXPECT_EQ(bmp.compressions[0].imageTypes[0].halftones.size(), 2u);
  EXPECT_TRUE(bmp.compressions[0].imageTypes[1].halftones.empty());
  EXPECT_EQ(bmp.compressions[0].imageTypes[2].halftones.size(), 2u);
  EXPECT_EQ(bmp.compressions[0].imageTypes[0].resolutions.size(), 2u);
  // TIFF-FX: one unnamed compression, the count stays 0; only 200 x 200.
  const pb::CatalogueFormat& fx = cat.formats[1];
  EXPECT_EQ(fx.code, 5);
  EXPECT_EQ(fx.compressionCount, 0u);
  ASSERT_EQ(fx.compressions.size(), 1u);
  EXPECT_EQ(fx.compressions[0].code, 0);
  EXPECT_TRUE(fx.compressions[0].name.empty());
  // at() throws on an empty list, which gtest reports as a failure, where an index would read past
  // the end.
  const auto& fxType = fx.compressions[0].imageTypes.at(0);
  EXPECT_EQ(fxType.paperSizes, (std::vector<pb::NamedCode>{{"A4", 32}, {"B4", 64}}));
  EXPECT_EQ(fxType.resolutions, (std::vector<pb::NamedResolution>{{"200 x 200 dpi", 200, 200}}));
  // PDF: MH with black and white alone, JPEG with a quality factor and
  // without black and white.
  const pb::CatalogueFormat& pdf = cat.formats[2];
  ASSERT_EQ(pdf.compressions.size(), 2u);
  EXPECT_FALSE(pdf.compressions[0].qualityFactor);
  // Types 2 and 3 are refused for compression 4, leaving 0 alone; for compression 16 only 0 is
  // refused, leaving 2 and 3 in list order.
  EXPECT_EQ(pdf.compressions[0].imageTypes.size(), 1u);
  EXPECT_TRUE(pdf.compressions[1].qualityFactor);
  EXPECT_EQ(pdf.compressions[1].imageTypes.size(), 2u);
  EXPECT_EQ(pdf.compressions[1].imageTypes[0].code, 2);
  EXPECT_EQ(cat.find(7), nullptr);
}

// One catalogue object serves all four builds, so the test also shows what a failed build does to
// an earlier result.
TEST_F(FormatCatalogueTest, NothingToCatalogueFailsAndTheLibraryIsEndedOnlyWhenThisStartedIt) {
  ScriptedScribe s;
  s.formats = {{2, "Bitmap", "bmp", true, {{0, "None"}}, {}}};
  s.initOk = false;  // already started by its host
  pb::TransferFormatCatalogue cat;
  EXPECT_TRUE(pb::BuildTransferFormatCatalogue(s.support(), "", lists(), cat));
  // Init returned 0, so the library is not this caller's to end, yet the build itself still
  // succeeds.
  EXPECT_EQ(s.exits, 0);
  // No resolution list: no format qualifies.
  pb::TransferLists noRes = lists();
  noRes.resolutions.clear();
  EXPECT_FALSE(pb::BuildTransferFormatCatalogue(s.support(), "", noRes, cat));
  // The first build had filled the catalogue; the failed one must leave nothing of it.
  EXPECT_TRUE(cat.formats.empty());
  s.formatsOk = false;
  s.initOk = true;
  EXPECT_FALSE(pb::BuildTransferFormatCatalogue(s.support(), "", lists(), cat));
  // Init now succeeds and the format query fails, and exit must still be called. The total is 1
  // because the two earlier builds never called it.
  EXPECT_EQ(s.exits, 1);
  // With no callbacks set at all the build has to fail.
  EXPECT_FALSE(pb::BuildTransferFormatCatalogue(pb::ScribeSupport{}, "", lists(), cat));
}

// One incomplete entry discards the whole list, including its good entries, in favour of a single
// fixed entry.
TEST_F(FormatCatalogueTest, IncompleteListsFallBackToTheirSingleEntry) {
  // Image types claim three entries, but the second has no type and the third is absent.
  // Resolutions claim 25 and give one. The single halftone entry is complete and still expected to
  // fall back, unlike a single image type or resolution in the next round.
  pb::TransferLists l = pb::readTransferLists(writeCfg(
      "ImgTypeListNum=3\r\nImgTypeListName0=BW\r\nImgTypeListType0=0\r\nImgTypeListName1=Gray\r\n"
      "HalfToneListNum=1\r\nHalfToneListName0=Dither\r\nHalfToneListType0=1\r\n"
      "ResolutionListNum=25\r\nResListName0=x\r\nResListHRes0=1\r\nResListVRes0=1\r\n"));
  EXPECT_EQ(l.imageTypes, (std::vector<pb::NamedCode>{{"No Change", 255}}));
  EXPECT_EQ(l.halftones, (std::vector<pb::NamedCode>{{"Non-Halftone", 0}}));
  EXPECT_EQ(l.resolutions, (std::vector<pb::NamedResolution>{{"No-Convert", 0, 0}}));
  // Here the halftone list fails on its empty second name, while the other two lists are complete
  // with one entry each and are kept.
  l = pb::readTransferLists(writeCfg(
      "ImgTypeListNum=1\r\nImgTypeListName0=BW\r\nImgTypeListType0=0\r\n"
      "HalfToneListNum=2\r\nHalfToneListName0=Dither\r\nHalfToneListType0=1\r\nHalfToneListName1=\r\n"
      "ResolutionListNum=1\r\nResListName0=Fine\r\nResListHRes0=204\r\nResListVRes0=196\r\n"));
  EXPECT_EQ(l.imageTypes, (std::vector<pb::NamedCode>{{"BW", 0}}));
  EXPECT_EQ(l.halftones, (std::vector<pb::NamedCode>{{"Non-Halftone", 0}}));
  EXPECT_EQ(l.resolutions, (std::vector<pb::NamedResolution>{{"Fine", 204, 196}}));
  // No counts: empty lists.
  l = pb::readTransferLists(writeCfg(""));
  // A missing count differs from an incomplete list: no fallback entry is put in.
  EXPECT_TRUE(l.imageTypes.empty() && l.halftones.empty() && l.resolutions.empty());
}

// Runs raw key texts through the correction rules, then checks that reading the same keys from a
// file gives matching results for each kind.
TEST_F(FormatCatalogueTest, KindDefaultsAreCorrectedByFormatAndCompression) {
  struct Case {
    // In order: enabled, format, compression, quality, image type, halftone, resolution index,
    // paper. An empty text stands for a key that is not set.
    pb::KindKeys keys;
    // In order: enabled, kind, format, compression, quality, image type, halftone, horizontal and
    // vertical resolution. In the JPEG and PDF rows quality 999 becomes 255 and 1 becomes 2;
    // unset, it is 128.
    pb::PluginKindDefaults want;  // appType 0
  } cases[] = {
      // Not enabled: the initial values.
      {{"0", "7", "1", "50", "1", "1", "10", "1"}, {false, 0, 2, 0, 128, 255, 0, 0, 0}},
      // PC-Fax on TIFF-FX without a resolution: 204 x 98.
      {{"1", "6", "", "", "", "", "", ""}, {true, 0, 6, 0, 128, 0, 0, 204, 98}},
      // JPEG with an index beyond its limit: code 1, colour, quality kept.
      {{"1", "7", "5", "60", "0", "", "", ""}, {true, 0, 7, 1, 60, 6, 0, 0, 0}},
      // TIFF with MH: black and white whatever the key says.
      {{"1", "3", "1", "", "4", "2", "11", ""}, {true, 0, 3, 1, 128, 0, 2, 300, 300}},
      // Bitmap RLE without a type: 256 colours.
      {{"1", "2", "1", "", "", "", "", ""}, {true, 0, 2, 1, 128, 5, 0, 0, 0}},
      // TIFF-FX with B4 paper, a fax resolution kept, a square one refused.
      {{"1", "5", "2", "", "", "1", "3", "2"}, {true, 0, 5, 0x82, 128, 0, 1, 204, 391}},
      {{"1", "5", "0", "", "", "", "10", "9"}, {true, 0, 5, 0, 128, 0, 0, 200, 200}},
      {{"1", "6", "0", "", "", "", "7", ""}, {true, 0, 6, 0, 128, 0, 0, 204, 98}},
      // Other formats lose the fax resolutions; quality limited; JPEG is colour.
      {{"1", "2", "0", "1", "0", "9", "2", ""}, {true, 0, 2, 0, 128, 0, 0, 0, 0}},
      {{"1", "7", "0", "999", "2", "", "13", ""}, {true, 0, 7, 1, 255, 6, 0, 600, 600}},
      // PDF: JPEG index 5 gives code 16 with colour, index 1 code 4.
      {{"1", "9", "5", "1", "", "", "", ""}, {true, 0, 9, 16, 2, 6, 0, 0, 0}},
      {{"1", "9", "1", "", "3", "", "", ""}, {true, 0, 9, 4, 128, 3, 0, 0, 0}},
      {{"1", "9", "2", "", "6", "1", "", ""}, {true, 0, 9, 1, 128, 0, 1, 0, 0}},
      // A format out of range is the bitmap; TIFF JPEG is colour.
      {{"1", "12", "", "", "9", "", "14", ""}, {true, 0, 2, 0, 128, 255, 0, 0, 0}},
      {{"1", "4", "3", "80", "2", "", "", ""}, {true, 0, 4, 7, 80, 6, 0, 0, 0}},
  };
  int i = 0;
  for (const Case& c : cases) EXPECT_EQ(pb::kindDefaultsFromKeys(0, c.keys), c.want) << "case " << i++;
  // Read from the file in kind order, each with its type.
  auto kinds = pb::readPluginKindDefaults(
      writeCfg("DeDidDefaultSetting=1\r\nDeDidDefaultFormat=6\r\nEMailDefaultSetting=1\r\n"
               "EMailDefaultFormat=7\r\nEMailDefaultCompression=5\r\nEMailDefaultQFactor=90\r\n"));
  std::vector<uint32_t> types;
  for (const auto& k : kinds) types.push_back(k.appType);
  // The order is not numeric, so the indexes below are positions: kinds[2] is type 3 and kinds[3]
  // is type 5.
  EXPECT_EQ(types, (std::vector<uint32_t>{1, 2, 3, 5, 0}));
  EXPECT_FALSE(kinds[0].enabled);
  // Format 6 without a resolution key gets 204 x 98, as in the PC-Fax row above.
  EXPECT_EQ(kinds[2].hRes, 204);
  EXPECT_EQ(kinds[2].vRes, 98);
  // Index 5 is beyond the JPEG limit and becomes code 1, while the quality of 90 stays.
  EXPECT_EQ(kinds[3].compression, 1);
  EXPECT_EQ(kinds[3].qualityFactor, 90);
  // The lookup goes by type and returns a pointer into `kinds`; a type that is not there gives
  // null.
  EXPECT_EQ(pb::kindDefaultsFor(kinds, 5), &kinds[3]);
  EXPECT_EQ(pb::kindDefaultsFor(kinds, 4), nullptr);
}

TEST_F(FormatCatalogueTest, TheExtensionComesFromTheCatalogue) {
  pb::BarState& bar = pb::barState();
  // The export takes no catalogue argument and reads this shared state, so the test fills it
  // directly.
  bar.catalogue.formats.push_back({"TIFF", "tiff", 4, true, 1, {}});
  // "tiff" needs five bytes with its terminator, so four bytes hold "tif" and the terminator.
  char buffer[4] = {};
  EXPECT_EQ(pb::GetTransferFormatExtension(4, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "tif");
  EXPECT_EQ(pb::GetTransferFormatExtension(2, buffer, sizeof buffer), 0);
  // The state is shared by the whole process; without the reset the TIFF entry would reach later
  // tests.
  bar = pb::BarState{};
}

TEST_F(FormatCatalogueTest, PrintersAreSortedAndTheDefaultIsFoundWherever) {
  // Suite printers are registry records; the default is the profile's.
  for (const char* name : {"Zeta", "alpha", "Mid"}) {
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                          std::string("SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\") + name,
                                          key),
              plat::registry::Result::Ok);
    key.setString("Name", name);
  }
  // The default is set by name, so its index has to be found in the sorted list, not in the order
  // the records were created.
  ASSERT_EQ(plat::spool::setDefaultPrinter("Zeta"), plat::spool::error::Ok);
  pb::PrinterList list;
  ASSERT_EQ(pb::BuildPrinterList(list), 1);
  // At least three, as the list may hold other printers too.
  ASSERT_GE(list.names.size(), 3u);
  // Compares neighbours with strcoll, so the expected order follows the current locale: by byte
  // value "Zeta" comes before "alpha", in many locales after it.
  for (size_t i = 1; i < list.names.size(); ++i) EXPECT_LE(std::strcoll(list.names[i - 1].c_str(), list.names[i].c_str()), 0);
  EXPECT_EQ(list.names[list.defaultIndex], "Zeta");
  pb::FreePrinterList(list);
  EXPECT_FALSE(list.present);
}

}  // namespace
