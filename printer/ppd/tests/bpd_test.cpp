// BPD images: the layout of both versions, the file-name and freshness
// rules, the fix-up of bad offsets and the font-order reduction.
#include <gtest/gtest.h>
#include <plat/file.h>
#include <plat/library.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <testkit/suite_root.h>

#include <cstring>
#include <fstream>

#include "ppd/bpd.h"

namespace {

using ppd::BpdImage;
using ppd::PpdVariant;

// A failed parse is recorded by EXPECT_TRUE and comes back as an empty vector, so the null model
// is not dereferenced and the calling test goes on to its own checks.
std::vector<uint8_t> imageOf(const std::string& text, PpdVariant v = PpdVariant::kFirst,
                             std::u16string_view path = u"/x/TEST.PPD") {
  auto m = ppd::parsePpd(reinterpret_cast<const uint8_t*>(text.data()), text.size(), v);
  EXPECT_TRUE(m);
  return m ? ppd::buildBpdImage(*m, path, v) : std::vector<uint8_t>{};
}

std::string sampleText() { return testkit::readFile(PPD_SAMPLE); }

// Gives access and modification time the same whole second with zero nanoseconds, which lets a
// test make two files exactly equal in age or one second apart. ASSERT_EQ leaves just this helper
// on failure; the calling test keeps running.
void setTime(const std::string& path, time_t sec) {
  timespec t[2] = {{sec, 0}, {sec, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), t, 0), 0);
}

// The new extension is upper case whatever the old one was, and a name without an extension gains
// it.
TEST(BpdPath, FileNameRule) {
  EXPECT_EQ(ppd::bpdPathFor("/a/b/NVMF4000.PPD"), "/a/b/NVMF4000.BPD");
  EXPECT_EQ(ppd::bpdPathFor("/a/b/model.ppd"), "/a/b/model.BPD");
  EXPECT_EQ(ppd::bpdPathFor("/a/b/model"), "/a/b/model.BPD");
  // The cut is made at the last dot of the whole path, even when that dot is in a folder name:
  // "/a.d/model" loses ".d/model" and becomes "/a.BPD". Callers should pass a file name with an
  // extension when a folder may hold a dot.
  EXPECT_EQ(ppd::bpdPathFor("/a.d/model"), "/a.BPD");
}

// Most fields are read at literal byte offsets instead of through named constants, so a header
// field that moves fails here even if the writer and the accessors move together.
TEST(BpdLayout, SampleImageVersion5) {
  const std::string text = sampleText();
  const auto bytes = imageOf(text);
  BpdImage image(bytes, ppd::kBpdV5);
  ASSERT_TRUE(image.fixUp());
  // The first word holds the length of the whole image, which must equal the number of bytes
  // built.
  EXPECT_EQ(image.u32(0), bytes.size());
  EXPECT_EQ(image.u16(12), 5);
  EXPECT_EQ(image.u32(4), 336u);  // the path follows the header
  EXPECT_EQ(image.ppdPath(), u"/x/TEST.PPD");
  // The checksum covers the PPD source text as given to the parser, not the bytes of the image.
  EXPECT_EQ(image.u16(14), ppd::crc16Xmodem(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  EXPECT_EQ(bytes.size() % 4, 0u);
  EXPECT_STREQ(image.string(8), "Norvalent MF 4000");
  EXPECT_EQ(image.u32(24), 4194304u);
  EXPECT_EQ(image.u16(256), 4);  // JBIG
  EXPECT_EQ(image.u16(244), 2);
  EXPECT_EQ(image.u32(252), 101u);
  EXPECT_STREQ(image.string(216), "NVMF4000.INI");
  for (unsigned i = 268; i < 316; ++i) EXPECT_EQ(bytes[i], 0) << i;

  // Ordinary features first, installable after, each counted in its group.
  std::vector<std::string> names;
  // features() yields byte offsets into the image, not pointers. Adding a field constant gives the
  // field's offset, and string() then follows the offset stored there.
  for (uint32_t f : image.features()) {
    EXPECT_EQ(f % 4, 0u);
    names.push_back(image.string(f + ppd::feat::kName));
  }
  // The order matters beyond display, because the constraint and order tables name a feature by
  // its position in this list: PageSize is 0 and Duplex is 2. The two counts below, 11 and 3, add
  // up to these 14 names.
  EXPECT_EQ(names, (std::vector<std::string>{"PageSize", "InputSlot", "Duplex", "Collate", "Resolution", "Staple",
                                             "ReverseOrder", "TonorSave", "Compression", "JCLEconomode", "Finisher",
                                             "Tray2Unit", "VMOption", "InstalledMemory"}));
  EXPECT_EQ(image.u16(258), 11);
  EXPECT_EQ(image.u16(260), 3);
  const uint32_t res = image.predefined(ppd::kResolution);
  ASSERT_TRUE(res);
  // Resolution keeps its default as the number itself, 600, while PageSize and Duplex keep an
  // index into their options. Code that reads kDefault must know which kind of feature it has.
  EXPECT_EQ(image.u32(res + ppd::feat::kDefault), 600u);
  const uint32_t page = image.predefined(ppd::kPageSize);
  EXPECT_EQ(image.u32(page + ppd::feat::kOptionSize), 68u);
  EXPECT_EQ(image.u32(page + ppd::feat::kDefault), 0u);  // A4 first
  const uint32_t a4 = image.findOption(page, "A4");
  // Lengths are fixed-point numbers in 1/256 of a point, so 595 is stored as 152320.
  EXPECT_EQ(image.fixed(a4 + ppd::opt::kWidth), 595 * 256);
  // The imageable area is four 4-byte numbers in the order left, bottom, right, top; 8 bytes in is
  // the right edge.
  EXPECT_EQ(image.fixed(a4 + ppd::opt::kImageableArea + 8), 583 * 256);
  EXPECT_STREQ(image.string(a4 + ppd::opt::kPageRegion), "1B02006B04");
  EXPECT_EQ(image.u32(a4 + ppd::opt::kDuplexAvailable), 1u);
  EXPECT_EQ(image.u32(image.findFeature("Duplex") + ppd::feat::kDefault), 0u);
  // Constraint table: 12 bytes reserved per 8-byte entry, the rest zero.
  const uint32_t ct = image.u32(332);
  // Both tables open with two 16-bit words, the entry count and the entry size, and their entries
  // start 4 bytes in.
  const uint16_t n = image.u16(ct);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(image.u16(ct + 2), 8);
  // With 8 entries the data ends at ct + 68 and the reserved space at ct + 100, so the 32 bytes
  // between them must be zero.
  for (uint32_t i = ct + 4 + 8u * n; i < ct + 4 + 12u * n; ++i) EXPECT_EQ(bytes[i], 0);
  // Feature indexes are read as signed, since a negative one stands for a keyword that has no
  // feature in the image. Each half of an entry is a feature index followed by an option index
  // within that feature.
  EXPECT_EQ(int16_t(image.u16(ct + 4)), 2);  // Duplex
  EXPECT_EQ(image.u16(ct + 6), 2);           // DuplexNoTumble
  EXPECT_EQ(int16_t(image.u16(ct + 8)), 0);  // PageSize
  EXPECT_EQ(image.u16(ct + 10), 3);          // A5
  const uint32_t ot = image.u32(328);
  EXPECT_EQ(image.u16(ot + 2), 12);
  EXPECT_EQ(image.u16(ot + 4 + 2), 255);  // PageSize without an option
  // Job patches in name order, fonts in id order.
  auto patches = image.jobPatches();
  ASSERT_EQ(patches.size(), 2u);
  EXPECT_STREQ(image.string(patches[1] + ppd::patch::kTranslation), "Second patch");
  std::vector<uint16_t> ids;
  for (uint32_t f : image.fonts()) ids.push_back(image.u16(f + ppd::font::kId));
  // The sample's fonts come out by ascending id, whatever their order in the PPD.
  EXPECT_EQ(ids, (std::vector<uint16_t>{17, 18, 25, 28, 61, 62, 65}));
  // 0xFFFF marks a font list that has not been reduced; reduceFonts replaces it with the mode it
  // applied.
  EXPECT_EQ(image.u16(324), 0xFFFF);
}

// PaperDimension and ImageableArea are enough to create PageSize options here, without an OpenUI
// or a PageSize statement.
TEST(BpdLayout, EmptyPpdAndClipping) {
  const auto bytes = imageOf(
      "*PaperDimension Odd: \"100 200\"\n*ImageableArea Odd: \"50 10 40 300\"\n"
      "*PaperDimension Zero: \"0 200\"\n*ImageableArea Zero: \"1 1 9 9\"\n"
      "*MaxMediaWidth: \"0\"\n*CustomPageSize True: \"x\"\n");
  BpdImage image(bytes, ppd::kBpdV5);
  ASSERT_TRUE(image.fixUp());
  EXPECT_EQ(image.u32(24), 102400u);  // FreeVM floor
  EXPECT_EQ(image.u32(56), 0u);       // no custom size without a maximum
  const uint32_t ct = image.u32(332);
  EXPECT_EQ(image.u16(ct), 0);
  // Those 4 bytes are the count and the entry size, so the constraint table starts directly behind
  // the empty order table.
  EXPECT_EQ(image.u32(328) + 4, ct);  // an empty table takes 4 bytes
  const uint32_t page = image.predefined(ppd::kPageSize);
  const uint32_t odd = image.findOption(page, "Odd");
  // The box 50 10 40 300 on a 100 by 200 sheet has its left edge beyond its right edge and its top
  // above the paper. Left and bottom both come out as 0, right stays 40 and top is cut to 200.
  EXPECT_EQ(image.fixed(odd + 48), 0);
  EXPECT_EQ(image.fixed(odd + 52), 0);
  EXPECT_EQ(image.fixed(odd + 56), 40 * 256);
  EXPECT_EQ(image.fixed(odd + 60), 200 * 256);
  const uint32_t zero = image.findOption(page, "Zero");
  // The paper keeps its width of 0, and the right edge of 9 is cut to that width.
  EXPECT_EQ(image.fixed(zero + 24), 0);
  EXPECT_EQ(image.fixed(zero + 56), 0);
  // Without fonts the word is 0, not the 0xFFFF of an unreduced list.
  EXPECT_EQ(image.u16(324), 0);
}

// The second writer produces version 3, whose header is 8 bytes shorter: 328 against 336. Fields
// do not all shift by the same amount; the codec moves from 256 to 250. Code that serves both
// versions must therefore take such offsets from the layout.
TEST(BpdLayout, Version3WithMemoryOption) {
  const auto bytes = imageOf(sampleText() + "*MemoryOption: True\n", PpdVariant::kSecondWriter);
  BpdImage image(bytes, ppd::kBpdV3);
  ASSERT_TRUE(image.fixUp());
  EXPECT_EQ(image.u16(12), 3);
  EXPECT_EQ(image.u32(4), 328u);
  EXPECT_EQ(image.u32(236), 1u);  // MemoryOption
  EXPECT_EQ(image.u32(216), 1u);  // Copies
  EXPECT_EQ(image.u16(250), 4);   // Codec
  EXPECT_EQ(image.u16(252), 11);  // ordinary features
  EXPECT_EQ(image.features().size(), 14u);
  EXPECT_TRUE(image.predefined(ppd::kPageSize));
  // A version 5 reader refuses it.
  EXPECT_FALSE(ppd::loadBpdBytes(bytes, PpdVariant::kFirst));
}

// Loading repairs instead of refusing: an offset that cannot be used is set to null, and the rest
// of the image stays readable. Refusal is kept for a wrong size or version, as the end of the test
// shows.
TEST(BpdFixUp, BadOffsetsBecomeNull) {
  auto bytes = imageOf(sampleText());
  const uint32_t size = uint32_t(bytes.size());
  plat::bytes::putLe32(&bytes[8], size + 100);  // NickName past the image
  plat::bytes::putLe32(&bytes[32], size - 1);   // Password: a last byte that is no NUL? (it is 0 fill)
  // The start of this record lies inside the image but its end does not, so the check has to cover
  // the whole record and not just the offset.
  plat::bytes::putLe32(&bytes[320], size - 8);  // a font record that would run past the end
  auto image = ppd::loadBpdBytes(bytes, PpdVariant::kFirst);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->string(8), nullptr);
  EXPECT_TRUE(image->fonts().empty());
  // A PPD path at the very end of the offsets' range, where the next
  // character's offset would wrap.
  for (uint32_t far : {0xFFFFFFFFu, 0xFFFFFFFEu}) {
    // UTF-16 units are two bytes wide, so the unit after 0xFFFFFFFE would be at 0 and the one
    // after 0xFFFFFFFF at 1 in 32-bit arithmetic. A bounds check made after such an addition would
    // pass.
    auto wrap = bytes;
    plat::bytes::putLe32(&wrap[ppd::hdr::kPpdPath], far);
    auto wrapped = ppd::loadBpdBytes(wrap, PpdVariant::kFirst);
    ASSERT_TRUE(wrapped);
    EXPECT_TRUE(wrapped->ppdPath().empty());
  }
  // Short, resized and wrong-version images are refused.
  EXPECT_FALSE(ppd::loadBpdBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 356), PpdVariant::kFirst));
  auto longer = bytes;
  // One extra byte is enough for refusal, since the length no longer equals the size stored at
  // offset 0.
  longer.push_back(0);
  EXPECT_FALSE(ppd::loadBpdBytes(longer, PpdVariant::kFirst));
  auto v4 = bytes;
  // Offset 12 is the low byte of the little-endian version word, so this turns 5 into 4.
  v4[12] = 4;
  EXPECT_FALSE(ppd::loadBpdBytes(v4, PpdVariant::kFirst));
  // A list that loops back ends.
  auto loop = bytes;
  // Offset 264 holds the head of the feature list, and the first word of a record links to the
  // next one. Writing the record's own offset there makes it its own successor; the walk must
  // still end, having reported it once.
  const uint32_t first = plat::bytes::le32(&loop[264]);
  plat::bytes::putLe32(&loop[first], first);
  auto looped = ppd::loadBpdBytes(loop, PpdVariant::kFirst);
  ASSERT_TRUE(looped);
  EXPECT_EQ(looped->features().size(), 1u);
}

// The four statements make five records, because the 83pv font is entered under both 117 and 2117.
// Id 117 then has three candidates with character sets 8, 10 and 12, while 2117 has just the 83pv
// one.
TEST(BpdFonts, ReductionKeepsOnePerId) {
  const std::string text =
      "*Font Ryumin-Light-83pv-RKSJ-H/R: RKSJ \"(1)\" 83pv ROM\n"
      "*Font Ryumin-Light-90ms-RKSJ-H/R: RKSJ \"(1)\" 90ms ROM\n"
      "*Font Ryumin-Light-Ext-RKSJ-H/R: RKSJ \"(1)\" Ext ROM\n"
      "*Font Courier: Standard \"(1)\" Standard ROM\n";
  // Any non-empty answer will do; without a name source the parse of a Ryumin font fails.
  ppd::FontNames names = [](uint16_t) -> std::optional<std::string> { return "v"; };
  for (unsigned mode : {0u, 1u}) {
    // reduceFonts changes the image it is called on, so each mode starts from a newly built one.
    auto m = ppd::parsePpd(reinterpret_cast<const uint8_t*>(text.data()), text.size(), PpdVariant::kFirst, &names);
    ASSERT_TRUE(m);
    auto image = ppd::loadBpdBytes(ppd::buildBpdImage(*m, u"a.ppd", PpdVariant::kFirst), PpdVariant::kFirst);
    ASSERT_TRUE(image);
    image->reduceFonts(mode);
    std::vector<std::pair<uint16_t, uint16_t>> got;
    for (uint32_t f : image->fonts())
      got.emplace_back(image->u16(f + ppd::font::kId), image->u16(f + ppd::font::kCharSet));
    using P = std::pair<uint16_t, uint16_t>;
    // Mode 0 keeps the Ext record (12) for id 117 and mode 1 the 90ms record (10). Ids with a
    // single candidate keep it in both modes, which is why 2117 still shows 8.
    EXPECT_EQ(got, (std::vector<P>{P{17, 0}, P{117, mode ? uint16_t(10) : uint16_t(12)}, P{2117, 8}})) << mode;
    EXPECT_EQ(image->u16(324), mode);
  }
  auto m = ppd::parsePpd(reinterpret_cast<const uint8_t*>(text.data()), text.size(), PpdVariant::kFirst, &names);
  auto image = ppd::loadBpdBytes(ppd::buildBpdImage(*m, u"a.ppd", PpdVariant::kFirst), PpdVariant::kFirst);
  // An unknown mode changes nothing: the five records stay, and so does the mark for an unreduced
  // list.
  image->reduceFonts(7);
  EXPECT_EQ(image->fonts().size(), 5u);
  EXPECT_EQ(image->u16(324), 0xFFFF);
}

// Each test gets its own folder with a fresh copy of the sample PPD and no BPD. The folder is
// declared first because the two paths are initialised from it.
class BpdFiles : public ::testing::Test {
 protected:
  testkit::TempFolder dir;
  std::string ppd = dir.at("NVMF4000.PPD");
  std::string bpd = dir.at("NVMF4000.BPD");
  void SetUp() override { ASSERT_TRUE(testkit::writeFile(ppd, sampleText())); }
};

TEST_F(BpdFiles, CompilesThenLoadsFreshFile) {
  auto first = ppd::loadOrCompileBpd(ppd, nullptr, 0, PpdVariant::kFirst);
  ASSERT_TRUE(first);
  ASSERT_EQ(testkit::readFile(bpd).size(), first->size());
  // Equal times are fresh: a marked BPD is loaded, not rebuilt.
  std::string bytes = testkit::readFile(bpd);
  // The nickname is found through its offset at byte 8 and changed in place from N to X. The
  // length and the offsets stay valid, so the file still loads, and a rebuild would show itself by
  // bringing the N back.
  const uint32_t nick = plat::bytes::le32(reinterpret_cast<const uint8_t*>(&bytes[8]));
  bytes[nick] = 'X';
  ASSERT_TRUE(testkit::writeFile(bpd, bytes));
  setTime(ppd, 1000000);
  setTime(bpd, 1000000);
  auto loaded = ppd::loadOrCompileBpd(ppd, nullptr, 0, PpdVariant::kFirst);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->string(8)[0], 'X');
  // An older BPD is compiled again.
  setTime(bpd, 999999);
  auto rebuilt = ppd::loadOrCompileBpd(ppd, nullptr, 0, PpdVariant::kFirst);
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(rebuilt->string(8)[0], 'N');
}

TEST_F(BpdFiles, ForeignOrMovedFiles) {
  ASSERT_TRUE(ppd::loadOrCompileBpd(ppd, nullptr, 0, PpdVariant::kFirst));
  // Moved together to another folder: accepted as it is.
  testkit::TempFolder other;
  // The name differs from the one stored in the BPD in folder and in letter case, and neither
  // difference causes a rebuild.
  const std::string moved = other.at("nvmf4000.ppd");
  ASSERT_TRUE(testkit::writeFile(moved, sampleText()));
  std::string bytes = testkit::readFile(bpd);
  ASSERT_TRUE(testkit::writeFile(other.at("nvmf4000.BPD"), bytes));
  // An early time for the PPD makes the BPD just written the newer file, so that the name check
  // alone decides the outcome.
  setTime(moved, 5000);
  auto accepted = ppd::loadOrCompileBpd(moved, nullptr, 0, PpdVariant::kFirst);
  ASSERT_TRUE(accepted);
  // The path still names the first folder, which proves that the file was loaded and not compiled
  // anew.
  EXPECT_EQ(accepted->ppdPath(), ppd::toUtf16(ppd));
  // Another PPD's BPD under this name is rebuilt.
  const std::string foreign = other.at("OTHER.PPD");
  ASSERT_TRUE(testkit::writeFile(foreign, sampleText()));
  ASSERT_TRUE(testkit::writeFile(other.at("OTHER.BPD"), bytes));
  setTime(foreign, 5000);
  auto again = ppd::loadOrCompileBpd(foreign, nullptr, 0, PpdVariant::kFirst);
  ASSERT_TRUE(again);
  // The content is the same sample, so the new path stored in the image is what tells a rebuild
  // from a load.
  EXPECT_EQ(again->ppdPath(), ppd::toUtf16(foreign));
}

// A keyword of 50 characters is over the limit of 40 and fails the whole parse. The old file must
// keep its content, so nothing may be written to it before the parse has succeeded.
TEST_F(BpdFiles, BrokenPpdLeavesOldBpd) {
  ASSERT_TRUE(testkit::writeFile(bpd, "old"));
  ASSERT_TRUE(testkit::writeFile(ppd, "*" + std::string(50, 'K') + ": x\n"));
  EXPECT_FALSE(ppd::loadOrCompileBpd(ppd, nullptr, 0, PpdVariant::kFirst));
  EXPECT_EQ(testkit::readFile(bpd), "old");
  EXPECT_FALSE(ppd::loadOrCompileBpd(dir.at("missing.ppd"), nullptr, 0, PpdVariant::kFirst));
}

TEST_F(BpdFiles, MakeBpdFileOfBothBuilds) {
  // The BPD is removed before each build runs, or the second pass could read what the first one
  // left.
  for (const char* lib : {"QtxBpd32.dll", "QtxBpdIm.dll"}) {
    ::unlink(bpd.c_str());
    auto library = plat::Library::load(lib);
    ASSERT_TRUE(library) << library.error();
    auto make = library.function<void (*)(const char*)>("MakeBpdFile");
    ASSERT_TRUE(make);
    make(ppd.c_str());
    const std::string bytes = testkit::readFile(bpd);
    ASSERT_GT(bytes.size(), 356u);
    // The seventh character of the library name tells the builds apart: '3' in QtxBpd32 goes with
    // version 5, 'I' in QtxBpdIm with version 3.
    EXPECT_EQ(bytes[12], lib[6] == '3' ? 5 : 3);
    // The entry point returns nothing, so for a null or empty path the test asks just that the
    // call comes back.
    make(nullptr);
    make("");
  }
}

}  // namespace
