// The configuration reader (one table of its edge cases) and the loader.
#include <scribe/config.h>
#include <testkit/scribe_support.h>

#include <scribe/scribe.h>

namespace scribetest {
namespace {

TEST(CfgReader, EdgeCasesOfTheSyntax) {
  struct Case {
    const char* file;
    const char* section;
    const char* key;
    size_t count;
    const char* out;  // with the default "dflt"
  } cases[] = {
      // The last line of the last section is read when it ends in CR LF, else not.
      {"[A]\r\nk=1\r\n[B]\r\nx=last\r\n", "B", "x", 4, "last"},
      {"[A]\r\nk=1\r\n[B]\r\nx=last", "B", "x", 0, "dflt"},
      // Lone CR or LF ends no line: the value runs on.
      {"[A]\r\nk=a\nb\rc\r\n", "A", "k", 5, "a\nb\rc"},
      {"[A]\nk=1\n", "A", "k", 0, "dflt"},
      // Section headers: exact name, exact case, "]" at once; the rest of the line is ignored.
      {"[A ]\r\nk=1\r\n", "A", "k", 0, "dflt"},
      {"[a]\r\nk=1\r\n", "A", "k", 0, "dflt"},
      {"[A] comment\r\nk=1\r\n", "A", "k", 1, "1"},
      // Only the first section of a name counts; a key before any section is in none.
      {"k=0\r\n[A]\r\nj=1\r\n[A]\r\nk=2\r\n", "A", "k", 0, "dflt"},
      // Key lines: the name then "=" or a space; a tab or a longer name is another key.
      {"[A]\r\nkey   = v\r\n", "A", "key", 1, "v"},
      {"[A]\r\nkey\t=v\r\n", "A", "key", 0, "dflt"},
      {"[A]\r\nkeys=v\r\nkey2=w\r\n", "A", "key", 0, "dflt"},
      {"[A]\r\nKey=v\r\n", "A", "key", 0, "dflt"},
      {"[A]\r\n;key=v\r\nkey=w\r\n", "A", "key", 1, "w"},
      // The first key line decides, even when it has no value.
      {"[A]\r\nkey x\r\nkey=w\r\n", "A", "key", 0, "dflt"},
      // Values are untrimmed; nothing after "=" gives an empty text, spaces only the default.
      {"[A]\r\nkey= v \t\r\n", "A", "key", 3, "v \t"},
      {"[A]\r\nkey=\"q\"\r\n", "A", "key", 3, "\"q\""},
      {"[A]\r\nkey=\r\n", "A", "key", 0, ""},
      {"[A]\r\nkey=   \r\n", "A", "key", 0, "dflt"},
      // The section ends at the next line that begins with "[".
      {"[A]\r\n[B]\r\nkey=v\r\n", "A", "key", 0, "dflt"},
      {"", "A", "key", 0, "dflt"},
      {"\r\n", "A", "key", 0, "dflt"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(scribe::cfgLookup(c.file, c.section, c.key, "dflt", out), c.count) << c.file;
    EXPECT_EQ(out, c.out) << c.file;
  }
}

TEST(CfgReader, NumbersAreDecimalPrefixes) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"12", 12}, {"-3", -3}, {"+7x", 7}, {"x7", 0}, {"", 0}, {" 5", 5}, {"257", 257}, {"4294967297", 1}};
  for (const auto& c : cases) EXPECT_EQ(scribe::cfgNumber(c.text), c.value) << c.text;
}

TEST(CfgReader, MissingOrEmptyFileHasNoSections) {
  testkit::TempFolder folder;
  std::string out;
  EXPECT_EQ(scribe::fioGetCfgValue("A", "k", "d", out, folder.at("none.cfg")), 0u);
  EXPECT_EQ(out, "d");
  CfgText empty;
  empty.write(folder.at("empty.cfg"));
  EXPECT_EQ(scribe::fioGetCfgValue("A", "k", "d", out, folder.at("empty.cfg")), 0u);
}

class CfgLoad : public ScribeTest {
 protected:
  bool load(const CfgText& cfg) {
    cfg.write(cfgPath());
    config_ = scribe::ScribeConfig{};
    return scribe::fioReadCfgFile(cfgPath(), config_);
  }
  const scribe::FormatConfig& fmt(scribe::FormatSection s) const { return config_.format(s); }
  scribe::ScribeConfig config_;
};

TEST_F(CfgLoad, ShippedFileLoads) {
  ASSERT_TRUE(load(CfgText::shipped()));
  EXPECT_FALSE(config_.debug);
  EXPECT_EQ(config_.manufacturer, "Norvalent");
  EXPECT_EQ(config_.thumbnailSize, 120u);
  EXPECT_EQ(fmt(scribe::kSecOriginal).extension, "pdk");
  EXPECT_EQ(fmt(scribe::kSecTiff).compMask, 0xFFu);
  EXPECT_EQ(config_.dialogTexts["Tiff Option Dialog"]["HiQuality"], "High");
  EXPECT_EQ(config_.tiffLibrary, "FxPages.dll");
  EXPECT_EQ(config_.adjunctLibrary, std::string(SCRIBE_DOUBLES_DIR) + "/Adjunct.dll");
}

TEST_F(CfgLoad, RequiredKeysEndTheLoad) {
  CfgText cfg = CfgText::shipped();
  cfg.remove("Registry", "Manufacturer");
  EXPECT_FALSE(load(cfg));
  // A value of spaces only is absent; with the format switched off its keys are not read.
  cfg = CfgText::shipped();
  cfg.set("Jpeg", "FormatName", "   ");
  EXPECT_FALSE(load(cfg));
  cfg.set("Jpeg", "Support", "0");
  EXPECT_TRUE(load(cfg));
  EXPECT_TRUE(fmt(scribe::kSecJpeg).name.empty());
  cfg = CfgText::shipped();
  cfg.remove("File Save Dialog", "LongFileNameErrorMessage");
  EXPECT_FALSE(load(cfg));
  cfg = CfgText::shipped();
  cfg.remove("Common sub-routine library", "Config");
  EXPECT_FALSE(load(cfg));
  // No file fails at the first required key.
  config_ = scribe::ScribeConfig{};
  EXPECT_FALSE(scribe::fioReadCfgFile(rootPath("missing.cfg"), config_));
}

TEST_F(CfgLoad, NumbersAreKeptModulo256) {
  CfgText cfg = CfgText::shipped();
  cfg.set("Bitmap", "Support", "257");
  cfg.set("Portable network graphics", "Support", "256");
  cfg.set("File I/O library", "DebugMode", "257");
  cfg.set("Thumbnail image", "ThumbanilSize", "0");
  ASSERT_TRUE(load(cfg));
  EXPECT_TRUE(fmt(scribe::kSecBitmap).offered());
  EXPECT_FALSE(fmt(scribe::kSecPng).offered());
  EXPECT_FALSE(config_.debug);
  EXPECT_EQ(config_.thumbnailSize, 120u);
  cfg.set("Thumbnail image", "ThumbanilSize", "64");
  cfg.set("File I/O library", "DebugMode", "1");
  ASSERT_TRUE(load(cfg));
  EXPECT_EQ(config_.thumbnailSize, 64u);
  EXPECT_TRUE(config_.debug);
}

TEST_F(CfgLoad, ChoiceMasksFollowEachFormatsRule) {
  CfgText cfg = CfgText::shipped();
  // Bitmap: an empty name given with nothing after "=" replaces the default.
  cfg.set("Bitmap", "NoCompressionName", "");
  // Tiff: a default does not offer a choice that is switched off.
  cfg.set("Tiff", "DefaultCompression", "4");
  cfg.set("Tiff", "T4MRCompression", "0");
  cfg.set("Tiff", "MHCompression", "257");
  cfg.set("Tiff", "PackBitsCompressionName", "");
  // Tiff-fx: the default is always offered.
  cfg.set("Tiff-fx", "DefaultCompression", "2");
  cfg.set("Tiff-fx", "M2RCompression", "0");
  cfg.set("Tiff-fx", "MRCompression", "0");
  cfg.set("Tiff-fx", "DefaultPaperSize", "96");
  cfg.set("Tiff-fx", "B4Paper", "0");
  cfg.set("Tiff-fx", "Standard", "0");
  cfg.remove("Tiff-fx", "StandardName");
  // Jpeg: every switch off and no default still offers YUV 4:4:4.
  for (const char* k : {"YUV444Compression", "YUV422Compression", "YUV411Compression", "DefaultCompression"})
    cfg.remove("Jpeg", k);
  // PDF: the default byte is tested bit by bit.
  cfg.set("Adobe Acrobat PDF", "DefaultCompression", "3");
  for (const char* k : {"T4MHCompression", "T4MRCompression", "T6M2RCompression", "JpegCompression", "ZipCompression"})
    cfg.set("Adobe Acrobat PDF", k, "0");
  ASSERT_TRUE(load(cfg));
  EXPECT_EQ(fmt(scribe::kSecBitmap).compNames.at(0), "");
  EXPECT_EQ(fmt(scribe::kSecTiff).compMask, 0xF5u);
  EXPECT_EQ(fmt(scribe::kSecTiffFx).compMask, 0x0Du);
  EXPECT_EQ(fmt(scribe::kSecTiffFx).paperMask, 0x1Fu);
  EXPECT_EQ(fmt(scribe::kSecTiffFx).resMask & 0x01u, 0u);
  EXPECT_EQ(fmt(scribe::kSecTiffFx).resNames.at(0), "8x3.35 (dot/mm)");
  EXPECT_EQ(fmt(scribe::kSecJpeg).compMask, 0x01u);
  EXPECT_EQ(fmt(scribe::kSecJpeg).defaultComp, 1u);
  EXPECT_EQ(fmt(scribe::kSecPdf).compMask, 0x07u);
  cfg.set("Tiff-fx", "DefaultCompression", "1");
  cfg.set("Adobe Acrobat PDF", "DefaultCompression", "32");
  ASSERT_TRUE(load(cfg));
  EXPECT_EQ(fmt(scribe::kSecTiffFx).compMask, 0x0Bu);
  EXPECT_EQ(fmt(scribe::kSecPdf).compMask, 0x20u);
}

TEST_F(CfgLoad, LibraryPathsComeFromTheRegistryFolders) {
  // Without a folder value the name stands alone; with one, folder and name.
  ASSERT_TRUE(load(CfgText::shipped()));
  EXPECT_EQ(config_.codecLibrary, "Pack32C.dll");
  setLibraryFolder("Codec library path", "C:\\Norvalent\\Bin");
  setLibraryFolder("Tiff library path", "/opt/norvalent");
  setLibraryFolder("Image correction library Path", std::string(300, 'x'));
  ASSERT_TRUE(load(CfgText::shipped()));
  EXPECT_EQ(config_.codecLibrary, "C:\\Norvalent\\Bin\\Pack32C.dll");
  EXPECT_EQ(config_.tiffLibrary, "/opt/norvalent/FxPages.dll");
  EXPECT_EQ(config_.retouchLibrary, "Retouch.dll");
  EXPECT_EQ(config_.adjunctConfig, std::string(SCRIBE_DOUBLES_DIR) + "/Adjunct.cfg");
}

}  // namespace
}  // namespace scribetest
