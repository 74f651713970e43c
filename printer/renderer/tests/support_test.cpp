#include <gtest/gtest.h>
#include <plat/spool_ddi.h>

#include <string>
#include <vector>

#include <testkit/suite_root.h>

#include <filesystem>

#include "device.h"
#include "output.h"
#include "support.h"

namespace {

TEST(RendererFormat, ConversionsAndFixedPoint) {
  struct Case {
    const char* fmt;
    std::vector<renderer::FormatArg> args;
    std::string want;
  } cases[] = {
      {"%X", {5u}, "05"},
      {"%X", {0x123u}, "123"},
      {"%X", {0u}, "00"},
      {"%x", {0xABCDEF12u}, "ABCDEF12"},
      {"%f", {384}, "1.5"},
      {"%f", {64}, "0.25"},
      {"%f", {512}, "2"},
      {"%f", {-384}, "-1.5"},
      {"%f", {1}, "0.004"},
      {"%b", {2u}, "true"},
      {"%b", {0u}, "false"},
      {"%c%d%u", {'A', -7, 4000000000u}, "A-74000000000"},
      {"%s!", {"Letter"}, "Letter!"},
      {"\n%%%%Resolution: %d\n", {600}, "\n%%Resolution: 600\n"},
      {"100%", {}, "100"},
      {"%q", {}, "q"},
  };
  for (const auto& c : cases) EXPECT_EQ(renderer::format(c.fmt, c.args), c.want) << c.fmt;
  EXPECT_EQ(renderer::format(std::string(300, 'x'), {}).size(), renderer::kFormatLimit);
  EXPECT_EQ(renderer::integerToText(-42, 10), "-42");
  EXPECT_EQ(renderer::integerToText(255, 16), "ff");
  EXPECT_EQ(renderer::integerToText(35, 36), "z");
  EXPECT_EQ(renderer::integerToText(-1, 16), "ffffffff");
}

TEST(RendererCodePages, CharacterSetsCountsAndConversion) {
  EXPECT_TRUE(renderer::isDoubleByteCharSet(136));
  EXPECT_EQ(renderer::characterCount("\x82\xa0" "a", 932), 2u);
  EXPECT_EQ(renderer::toUtf16("A\xe9", 1252), u"A\u00e9");
  EXPECT_EQ(renderer::fromUtf16(u"A\u00e9", 1252), "A\xe9");
  EXPECT_EQ(renderer::toUtf16("\x82\xa0", 932), u"\u3042");
}

TEST(RendererStrings, NamesCaseAndZeroFill) {
  EXPECT_EQ(renderer::fileNamePart(std::string_view("C:\\drv\\NVMF4000.PPD")), "NVMF4000.PPD");
  EXPECT_TRUE(renderer::equalsAsciiNoCase(std::string_view("nvmf4000.ppd"), "NVMF4000.PPD"));
  EXPECT_FALSE(renderer::equalsAsciiNoCase(std::string_view("\xe9"), "\xc9"));  // only A to Z fold
  char16_t dst[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_TRUE(renderer::copyZeroFill(dst, 4, u"Letter"));
  EXPECT_EQ(std::u16string(dst), u"Let");
  EXPECT_FALSE(renderer::copyZeroFill(dst, 4, u"A4"));
  EXPECT_EQ(dst[2], 0);
  EXPECT_EQ(dst[3], 0);
}

TEST(RendererLengths, UnitConversionsDoNotOverflow) {
  const int32_t a4Width = renderer::fromMicrometres(210000);
  EXPECT_EQ(a4Width, 210000LL * 18432 / 2540);
  EXPECT_EQ(renderer::toPixels(a4Width, 300), 2480);
  EXPECT_EQ(renderer::toPixels(a4Width, 2400), 19843);  // the product passes 32 bits
  EXPECT_EQ(renderer::toMicrometres(184320), 25400);
}

TEST(RendererAllocList, BlocksReleasedOneByOneOrAll) {
  const size_t before = plat::ddi::engPoolBlocks(renderer::kListTag);
  auto* list = renderer::AllocList::create();
  ASSERT_NE(list, nullptr);
  auto* a = static_cast<uint8_t*>(list->alloc(16, true));
  void* b = list->alloc(32);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a[15], 0);
  int stranger = 0;
  list->release(&stranger);  // not on the list: nothing changes
  EXPECT_EQ(list->count(), 2u);
  list->release(a);
  EXPECT_EQ(list->count(), 1u);
  plat::ddi::engFailAllocAfter(0);
  EXPECT_EQ(list->alloc(8), nullptr);
  list->releaseAll();
  EXPECT_EQ(plat::ddi::engPoolBlocks(renderer::kListTag), before);
}

// Sink that records each spooler call and can refuse.
struct SpoolCalls {
  std::vector<size_t> calls;
  std::vector<uint8_t> bytes;
  size_t shortAt = SIZE_MAX;
};

class RendererOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ddi::engBindPrinter(&spool, [this](std::span<const uint8_t> b) -> uint32_t {
      spool.calls.push_back(b.size());
      if (spool.calls.size() == spool.shortAt) return uint32_t(b.size() / 2);
      spool.bytes.insert(spool.bytes.end(), b.begin(), b.end());
      return uint32_t(b.size());
    });
  }
  void TearDown() override { plat::ddi::engBindPrinter(&spool, {}); }
  SpoolCalls spool;
};

TEST_F(RendererOutputTest, BufferAndDirectWrites) {
  struct Case {
    size_t buffered, write;
    std::vector<size_t> calls;
    size_t left;
  } cases[] = {
      {3500, 1000, {3500}, 1000},
      {3000, 2000, {3000, 2000}, 0},
      {0, 9000, {4096, 4096}, 808},
      {100, 3996, {}, 4096},
  };
  for (const auto& c : cases) {
    spool = {};
    renderer::JobOutput out(&spool);
    std::vector<uint8_t> pre(c.buffered, 1), data(c.write, 2);
    ASSERT_TRUE(out.write(pre.data(), pre.size()));
    ASSERT_TRUE(out.write(data.data(), data.size()));
    EXPECT_EQ(spool.calls, c.calls) << c.buffered << "+" << c.write;
    EXPECT_EQ(out.buffered(), c.left);
    ASSERT_TRUE(out.flush());
    EXPECT_EQ(spool.bytes.size(), c.buffered + c.write);  // nothing lost, order kept
    EXPECT_EQ(spool.bytes.front(), c.buffered ? 1 : 2);
    EXPECT_EQ(spool.bytes.back(), 2);
  }
}

TEST_F(RendererOutputTest, ShortWriteLatchesTheFailure) {
  spool.shortAt = 1;
  renderer::JobOutput out(&spool);
  ASSERT_TRUE(out.writeHex("1B2731 trailing"));
  EXPECT_EQ(out.buffered(), 3u);
  EXPECT_FALSE(out.flush());
  EXPECT_TRUE(out.failed());
  EXPECT_FALSE(out.write("more"));
  EXPECT_EQ(out.buffered(), 0u);
  EXPECT_EQ(spool.calls.size(), 1u);
}

}  // namespace

namespace {

TEST(RendererBpd, BesideThePpdWhateverItsAgeElseCompiledInMemory) {
  testkit::TempFolder dir;
  const std::string ppd = dir.at("NVMF4000.PPD");
  const std::string text = testkit::readFile(PPD_SAMPLE);
  ASSERT_TRUE(testkit::writeFile(ppd, text));
  ASSERT_TRUE(ppd::loadOrCompileBpd(ppd, nullptr, 0, ppd::PpdVariant::kFirst));  // writes the BPD
  const std::string bpd = ppd::bpdPathFor(ppd);
  ASSERT_TRUE(std::filesystem::exists(bpd));
  // The PPD changes after its BPD: the old BPD still answers.
  std::string edited = text;
  edited.replace(edited.find("*DefaultResolution: 600dpi"), 26, "*DefaultResolution: 300dpi");
  ASSERT_TRUE(testkit::writeFile(ppd, edited));
  auto stale = renderer::loadRendererBpd(ppd::toUtf16(ppd), 0);
  ASSERT_TRUE(stale);
  EXPECT_EQ(renderer::defaultResolution(*stale), 600);
  // The same BPD beside a PPD of another name is not taken: compiled anew,
  // and nothing is written.
  const std::string other = dir.at("OTHER.PPD");
  ASSERT_TRUE(testkit::writeFile(other, edited));
  std::filesystem::copy_file(bpd, ppd::bpdPathFor(other));
  const auto before = std::filesystem::last_write_time(ppd::bpdPathFor(other));
  auto fresh = renderer::loadRendererBpd(ppd::toUtf16(other), 0);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(renderer::defaultResolution(*fresh), 300);
  EXPECT_EQ(std::filesystem::last_write_time(ppd::bpdPathFor(other)), before);
  EXPECT_NE(renderer::resolutionOption(*fresh, 600), 0u);
  EXPECT_EQ(renderer::resolutionOption(*fresh, 1200), 0u);
  // The same file name spelt in other case in another folder is accepted.
  std::filesystem::create_directories(dir.at("b"));
  const std::string lower = dir.at("b/nvmf4000.ppd");
  ASSERT_TRUE(testkit::writeFile(lower, text));
  std::filesystem::copy_file(bpd, ppd::bpdPathFor(lower));
  ASSERT_TRUE(testkit::writeFile(lower, edited));
  auto moved = renderer::loadRendererBpd(ppd::toUtf16(lower), 0);
  ASSERT_TRUE(moved);
  EXPECT_EQ(renderer::defaultResolution(*moved), 600);
}

}  // namespace
