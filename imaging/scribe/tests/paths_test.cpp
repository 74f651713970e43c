// String routines and page-file names.
#include <scribe/paths.h>
#include <testkit/scribe_support.h>

#include <filesystem>
#include <vector>

namespace scribetest {
namespace {

// The result 0 stands both for a match at index 0 (".abc") and for no match ("abc"), so it alone
// cannot tell a caller which one happened.
TEST(ScribePaths, LastCharacterAndParts) {
  EXPECT_EQ(scribe::fioFindLastChar("a.b.c", '.'), 3u);
  EXPECT_EQ(scribe::fioFindLastChar(".abc", '.'), 0u);
  EXPECT_EQ(scribe::fioFindLastChar("abc", '.'), 0u);
  EXPECT_EQ(scribe::fioGetFileNamePart("/a/b/doc.tif"), "doc.tif");
  EXPECT_EQ(scribe::fioGetFileNamePart("doc.tif"), "doc.tif");
  EXPECT_EQ(scribe::fioGetFolderPart("/a/b/doc.tif"), "/a/b/");
  // A name without a slash has an empty folder part, so folder part plus file name part gives back
  // the input in both forms.
  EXPECT_EQ(scribe::fioGetFolderPart("doc.tif"), "");
  EXPECT_EQ(scribe::titleOf("/scan/fax.0001.tif"), "fax");
  uint8_t bits[4] = {0x00, 0xFF, 0x0F, 0xA5};
  EXPECT_EQ(scribe::fioInvertLines(bits, 2, 2, true), 1u);
  EXPECT_EQ(bits[0], 0xFF);
  EXPECT_EQ(bits[3], 0x5A);
}

// Words of eight bytes and the bytes after them, in place and into another buffer.
TEST(ScribePaths, InversionCoversEveryByteOfAnyLength) {
  // The lengths straddle the word size: 7 has no whole word, 8 exactly one, 9 one and a byte, 23
  // two and seven bytes, 217 twenty-seven and one.
  for (size_t n : {0u, 1u, 7u, 8u, 9u, 23u, 217u}) {
    SCOPED_TRACE(n);
    std::vector<uint8_t> bytes(n + 1), out(n + 1, 0x33);
    // The step 37 is odd, so values repeat only after 256 bytes; a byte taken from a wrong
    // position therefore shows up.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + 1);
    const std::vector<uint8_t> before = bytes;
    // The copy into out must run first, because the in-place call overwrites its source.
    scribe::fioInvertBytes(bytes.data(), out.data(), n);
    scribe::fioInvertBytes(bytes.data(), bytes.data(), n);
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(out[i], uint8_t(~before[i])) << i;
      EXPECT_EQ(bytes[i], uint8_t(~before[i])) << i;
    }
    EXPECT_EQ(out[n], 0x33);  // nothing past the end
    EXPECT_EQ(bytes[n], before[n]);
  }
}

TEST(ScribePaths, PageFileNames) {
  struct Case {
    const char* name;
    uint32_t page;
    bool renumber;
    // Numbers are padded to five digits but never cut, and renumber replaces a number part that is
    // already there instead of adding a second one.
    const char* want;  // null: refused
  } cases[] = {{"/scan/doc.tif", 3, false, "/scan/doc.00003.tif"},
               {"/scan/doc.tif", 123456, false, "/scan/doc.123456.tif"},
               {"/scan/doc.00001.tif", 2, true, "/scan/doc.00002.tif"},
               {"/scan/doc.00001.tif", 2, false, "/scan/doc.00001.00002.tif"},
               {"/scan/doc", 7, false, "/scan/doc.00007"},
               {"/scan.d/doc", 1, false, nullptr},
               {"", 1, false, nullptr},
               {"/scan/", 1, false, nullptr}};
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(scribe::fioMakePageFileName(out, c.name, c.page, c.renumber), c.want != nullptr) << c.name;
    if (c.want) {
      EXPECT_EQ(out, c.want);
    }
  }
  std::string longBase = "/s/" + std::string(260, 'b') + ".tif";
  std::string out;
  EXPECT_FALSE(scribe::fioMakePageFileName(out, longBase, 1, false));
  EXPECT_EQ(scribe::fioGetPageNoFromName("/scan/doc.00012.tif"), 12u);
  EXPECT_EQ(scribe::fioGetPageNoFromName("/scan/doc.tif"), 0u);
  // A part with a letter in it counts as no number, and 0 is the answer for that too.
  EXPECT_EQ(scribe::fioGetPageNoFromName("/scan/doc.0a1.tif"), 0u);
}

TEST(ScribePaths, CountsThePageFilesThatExist) {
  testkit::TempFolder folder;
  for (const char* name : {"doc.00001.tif", "doc.00002.TIF", "doc.tif", "doc.0003.tif", "doc.000004.tif"})
    CfgText{}.write(folder.at(name));
  // A folder bearing a page-file name must not count: pages 1 and 2 give 2, where counting names
  // alone would give 3.
  std::filesystem::create_directory(folder.at("doc.00003.tif"));
  EXPECT_EQ(scribe::fioCountPageFiles(folder.at("doc.tif")), 2u);
  EXPECT_EQ(scribe::fioCountPageFiles(folder.at("other.tif")), 0u);
  EXPECT_EQ(scribe::fioCountPageFiles(folder.path() + "/x.d/doc"), 0u);
  EXPECT_EQ(scribe::fioCountPageFiles(""), 0u);
}

}  // namespace
}  // namespace scribetest
