// The PPD parser: statement reading, the keyword forms, first value wins,
// decoding, numbers, fonts and the build variants.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ppd/ppd_model.h"

namespace {

using ppd::PpdVariant;

// Gives null when the parse fails, which several tests expect. Without `names` the parser has no
// source of display names for fonts that need one.
std::unique_ptr<ppd::PpdModel> parseText(const std::string& text, PpdVariant v = PpdVariant::kFirst,
                                         const ppd::FontNames* names = nullptr) {
  return ppd::parsePpd(reinterpret_cast<const uint8_t*>(text.data()), text.size(), v, names);
}

// Walks the linked list and takes the first exact, case-sensitive match.
const ppd::PpdFeature* feature(const ppd::PpdModel& m, std::string_view name) {
  for (auto* f = m.features; f; f = f->next)
    if (name == f->name) return f;
  return nullptr;
}

// Accepts a null feature, so option(feature(m, "X"), "Y") can be written without a check in
// between; a missing feature then looks like a missing option.
const ppd::PpdOption* option(const ppd::PpdFeature* f, std::string_view name) {
  for (auto* o = f ? f->options : nullptr; o; o = o->next)
    if (name == o->name) return o;
  return nullptr;
}

// The counts pin the keyword set of each variant, so adding a keyword to one of them means
// changing its number here.
TEST(PpdTables, KeywordSetsAndFontTable) {
  EXPECT_EQ(ppd::keywordCount(PpdVariant::kFirst), 91u);
  EXPECT_EQ(ppd::keywordCount(PpdVariant::kSecondWriter), 90u);
  EXPECT_EQ(ppd::keywordCount(PpdVariant::kSecondReader), 89u);
  EXPECT_EQ(ppd::standardFontCount(), 382u);
  EXPECT_EQ(ppd::standardFontId("Arial"), 1);
  EXPECT_EQ(ppd::standardFontId("ZapfDingbats"), 79);
  EXPECT_EQ(ppd::standardFontId("DFKaiShu-W5-Estd-BF"), 210);
  EXPECT_EQ(ppd::standardFontId("DFZongYi-XB-HK-BF"), 235);
  // In this table the vertical form of a font has the id of the horizontal one plus 2000: 117
  // becomes 2117.
  EXPECT_EQ(ppd::standardFontId("Ryumin-Light-90ms-RKSJ-V"), 2117);
  EXPECT_EQ(ppd::standardFontId("Ryumin-Light-90MS-RKSJ-H"), 117);
  EXPECT_EQ(ppd::standardFontId("TypeBankG-B-90MS-RKSJ-H"), 133);
  // Lookup is case-sensitive. TypeBankG is listed with "90MS", as the line above shows, so "90ms"
  // finds nothing.
  EXPECT_FALSE(ppd::standardFontId("TypeBankG-B-90ms-RKSJ-H"));
  EXPECT_EQ(ppd::standardFontId("KobunMinchoL-Ext-RKSJ-V"), 2151);
  EXPECT_FALSE(ppd::standardFontId("NoSuchFont"));
}

TEST(PpdParser, FirstValueWinsAndBooleans) {
  auto m = parseText("*ColorDevice: True\n*ColorDevice: False\n*NickName: \"A\"\n*NickName: \"B\"\n");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->header.colorDevice, 1u);
  EXPECT_STREQ(m->header.nickName, "A");
  // An unknown word counts as false and still settles the field, so the True that follows is
  // ignored. Numbers behave differently, as shown next.
  m = parseText("*ColorDevice: Maybe\n*ColorDevice: True\n");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->header.colorDevice, 0u);
  // A value that is not a number leaves the field open for a later one.
  m = parseText("*LanguageLevel: \"x\"\n*LanguageLevel: \"2\"\n*FreeVM: \"-5\"\n");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->header.languageLevel, 2u);
  // The model keeps 0 for a negative amount. The lower limit of 102400 shows up in the built
  // image, not here.
  EXPECT_EQ(m->header.freeVm, 0u);
}

// Empty text is a valid PPD that yields a model with these values. The screen angle 0x2D00 is 45
// in 1/256 units.
TEST(PpdParser, DefaultsBeforeParsing) {
  auto m = parseText("");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->header.languageLevel, 1u);
  EXPECT_EQ(m->header.waitTimeout, 240u);
  EXPECT_EQ(m->header.screenAngle, 0x2D00);
  EXPECT_EQ(m->header.screenFreq, 60 * 256);
}

// The value is multiplied by 256 and rounded to the nearest whole: 0.001 gives 0.256 and so 0,
// 0.002 gives 0.512 and so 1, 1.999999 gives 511.9997 and so 512. Negative input becomes 0, and
// input too large for the field stops at INT32_MAX.
TEST(PpdParser, RealsRoundToEighthBits) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"1.5", 384}, {"0.001", 0}, {"0.002", 1}, {"-3", 0}, {"612", 612 * 256},
               {"1.999999", 512}, {"0.123456789", 32}, {"99999999999", INT32_MAX}};
  for (const auto& c : cases) {
    auto m = parseText(std::string("*MaxMediaWidth: \"") + c.text + "\"\n");
    ASSERT_TRUE(m) << c.text;
    EXPECT_EQ(m->header.maxMediaWidth, c.value) << c.text;
  }
  // A lone point has no digits and is not a number, so it leaves the field open and the 2 after it
  // is taken.
  auto m = parseText("*MaxMediaWidth: \".\"\n*MaxMediaWidth: \"2\"\n");
  EXPECT_EQ(m->header.maxMediaWidth, 512);
}

// One text mixes good statements with ones that must be skipped without failing the parse: a line
// with no asterisk, a query, an unknown keyword and a PageSize without an option.
TEST(PpdParser, StatementsAndStrings) {
  const std::string text =
      "*% comment\n"
      "junk line\n"
      "*OpenUI *PageSize/Page Size: PickOne\n"
      "*PageSize Letter/US Letter Size: \"line one\r\nline two\"\n"
      "*PageSize A4: \"a\"\n"
      "*PageSize A4/A four: \"b\"\n"
      "*JCLOpenUI *JCLMode/Mode: PickOne\n"
      "*JCLMode On/On: \"<1B>X\"\n"
      "*JCLMode Bad: \"<1>\"\n"
      "*JCLCloseUI: *JCLMode\n"
      "*OpenUI *Plain/Plain: PickOne\n"
      "*Plain On: \"<1B>X\"\n"
      "*DefaultPlain: On\n"
      "*CloseUI: *Plain  \n"
      "*Plain Off: \"y\"\n"
      "*?Query: \"x\"\n"
      "*Unknown: \"x\"\n"
      "*PageSize: \"no option, dropped\"\n";
  auto m = parseText(text);
  ASSERT_TRUE(m);
  auto* ps = feature(*m, "PageSize");
  ASSERT_TRUE(ps);
  EXPECT_STREQ(ps->translation, "Page Size");
  EXPECT_STREQ(option(ps, "Letter")->translation, "US Letter Size");
  // A quoted value runs on to its closing quote across lines, and the line break is kept byte for
  // byte.
  EXPECT_STREQ(option(ps, "Letter")->invocation, "line one\r\nline two");
  // For a repeated option the first invocation stands, while a translation that was missing can
  // still be filled in from the later statement.
  EXPECT_STREQ(option(ps, "A4")->invocation, "a");
  EXPECT_STREQ(option(ps, "A4")->translation, "A four");  // gained when it had none
  auto* jcl = feature(*m, "JCLMode");
  ASSERT_TRUE(jcl);
  // Masking and comparing with the constant itself requires every bit of it, even if it has more
  // than one.
  EXPECT_EQ(jcl->flags & ppd::feat::kJclOpenUi, ppd::feat::kJclOpenUi);
  // Hex in angle brackets is decoded for a feature opened with JCLOpenUI: <1B> becomes one byte.
  // The literal is well formed because X is not a hex digit.
  EXPECT_STREQ(option(jcl, "On")->invocation, "\x1BX");
  // A single digit is not a whole byte; the option is dropped, but the parse goes on.
  EXPECT_FALSE(option(jcl, "Bad"));
  auto* plain = feature(*m, "Plain");
  // Under a plain OpenUI the same text is kept as written, brackets included.
  EXPECT_STREQ(option(plain, "On")->invocation, "<1B>X");
  EXPECT_STREQ(plain->defaultName, "On");
  EXPECT_FALSE(option(plain, "Off"));  // after CloseUI the keyword is unknown
  EXPECT_FALSE(feature(*m, "Query"));
}

// Keyword, option and translation may each have 40 characters. One more fails the whole parse
// instead of being cut or skipped.
TEST(PpdParser, NameLengths) {
  const std::string k40(40, 'K');
  EXPECT_TRUE(parseText("*" + k40 + ": x\n"));
  EXPECT_FALSE(parseText("*" + k40 + "K: x\n"));
  EXPECT_FALSE(parseText("*PageSize " + k40 + "O: \"x\"\n"));
  EXPECT_FALSE(parseText("*PageSize A/" + k40 + "T: \"x\"\n"));
  // Huge values and binary junk parse to something without failing.
  std::string junk(70000, '\0');
  // 7919 is odd, so any 256 bytes in a row hold every byte value once, among them NUL, quotes,
  // asterisks and line ends. The pattern is the same on each run.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = char((i * 7919) & 0xFF);
  // The limit of 40 does not apply to quoted values: 100000 characters pass.
  EXPECT_TRUE(parseText("*NickName: \"" + std::string(100000, 'x') + "\"\n" + junk));
}

TEST(PpdParser, OrderDependencyAndConstraints) {
  auto m = parseText(
      "*OrderDependency: 10.5 AnySetup *PageSize\n"
      "*OrderDependency: 20 JCLSetup *Duplex DuplexTumble\n"
      "*OrderDependency: x AnySetup *PageSize\n"
      "*OrderDependency: 30 AnySetup\n"
      "*UIConstraints: *Duplex *PageSize A5\n"
      "*UIConstraints: *PageSize A5 *Duplex\n"
      "*UIConstraints: *PageSize\n");
  ASSERT_TRUE(m);
  // Two of the four statements survive, in file order. The one whose order is not a number and the
  // one that names no keyword are dropped without failing the parse.
  ASSERT_TRUE(m->orders && m->orders->next && !m->orders->next->next);
  // 10.5 is stored as 2688 in 1/256 units.
  EXPECT_EQ(m->orders->order, 10 * 256 + 128);
  EXPECT_EQ(m->orders->section, 32);
  EXPECT_EQ(m->orders->option, nullptr);
  EXPECT_STREQ(m->orders->next->option, "DuplexTumble");
  EXPECT_EQ(m->orders->next->section, 16);
  auto* c = m->constraints;
  // The third statement names one keyword and is dropped, since a constraint needs two.
  ASSERT_TRUE(c && c->next && !c->next->next);
  EXPECT_STREQ(c->keyword1, "Duplex");
  // The word after Duplex starts with an asterisk, so it is the second keyword and not an option.
  // A missing option is a null pointer here and becomes 255 in the image.
  EXPECT_EQ(c->option1, nullptr);
  EXPECT_STREQ(c->keyword2, "PageSize");
  EXPECT_STREQ(c->option2, "A5");
  EXPECT_STREQ(c->next->option1, "A5");
  EXPECT_EQ(c->next->option2, nullptr);
}

TEST(PpdParser, PredefinedFeaturesAndInstallables) {
  auto m = parseText(
      "*OpenUI *Duplex/Two-Sided: PickOne\n"
      "*DefaultDuplex: None\n"
      "*Duplex None: \"a\"\n"
      "*CloseUI: *Duplex\n"
      "*OpenGroup: InstallableOptions/Options\n"
      "*OpenUI *Tray/Tray: Boolean\n"
      "*Tray True: \"\"\n"
      "*CloseUI: *Tray\n"
      "*OpenUI *InstalledMemory/Memory: PickOne\n"
      "*InstalledMemory 8MB: \"\"\n"
      "*DefaultInstalledMemory: 8MB\n"
      "*CloseGroup: InstallableOptions\n"
      "*VMOption 8MB: \"1048576\"\n"
      "*RequiresPageRegion All: True\n"
      "*Staple One: \"s\"\n");
  ASSERT_TRUE(m);
  auto* dup = feature(*m, "Duplex");
  ASSERT_TRUE(dup);
  EXPECT_EQ(dup->predefined, ppd::kDuplex);
  EXPECT_EQ(dup->translation, nullptr);  // OpenUI of Duplex changes nothing
  EXPECT_STREQ(dup->defaultName, "None");
  // Tray counts as installable because it is opened inside the InstallableOptions group.
  EXPECT_EQ(feature(*m, "Tray")->installable, 1u);
  // The InstalledMemory UI passes its translation and the installable mark on to VMOption, whose
  // own statement comes after the group has closed. The default does not move along: it stays on
  // the InstalledMemory record.
  auto* vm = feature(*m, "VMOption");
  ASSERT_TRUE(vm);
  EXPECT_EQ(vm->installable, 1u);
  EXPECT_STREQ(vm->translation, "Memory");
  // The quoted text of a VMOption is read as a number and kept in the option's value.
  EXPECT_EQ(option(vm, "8MB")->value, 1048576u);
  EXPECT_STREQ(feature(*m, "InstalledMemory")->defaultName, "8MB");
  // InputSlot does not appear in the text; RequiresPageRegion creates the feature just to carry
  // the flag.
  EXPECT_EQ(feature(*m, "InputSlot")->flags, ppd::feat::kRegionAllTrue);
  EXPECT_EQ(option(feature(*m, "Staple"), "One")->value, 1u);
}

TEST(PpdParser, FontsAndDisplayNames) {
  const std::string ryumin = "*Font Ryumin-Light-83pv-RKSJ-H: RKSJ \"(003.000)\" 83pv ROM\n";
  // The same statement parses once a name source is given, so what fails here is the missing
  // display name.
  EXPECT_FALSE(parseText(ryumin));
  ppd::FontNames names = [](uint16_t id) -> std::optional<std::string> { return "font " + std::to_string(id); };
  auto m = parseText(ryumin +
                         "*Font Times-Roman: Standard \"(001.007)\" Standard ROM\n"
                         "*Font Times-Roman: Standard \"(001.007)\" Standard ROM\n"
                         "*Font Courier/Mono: Standard \"(002.004)\" Standard ROM\n"
                         "*Font Ryumin-Light-90ms-RKSJ-V: 90ms-RKSJ-V \"(003.000)\" Ext ROM\n"
                         "*Font Unknown-Font: Standard \"(1)\" Standard ROM\n",
                     PpdVariant::kFirst, &names);
  ASSERT_TRUE(m);
  std::vector<std::tuple<std::string, uint16_t, std::string, uint16_t, uint16_t>> got;
  for (auto* f = m->fonts; f; f = f->next) got.emplace_back(f->name, f->id, f->display, f->charSet, f->vertical);
  using T = decltype(got)::value_type;
  // The list is sorted by id, the repeated Times-Roman is kept once and the unknown font is left
  // out. A translation is used as the display name, Times-Roman gets its own name with a space for
  // the hyphen, and the Ryumin fonts ask the callback. The 83pv font has a second record under
  // 2117 with vertical 2, while a font named as vertical has 1. Two records may share an id when
  // they come from different fonts.
  EXPECT_EQ(got, (std::vector<T>{T{"Courier", 17, "Mono", 0, 0},
                                 T{"Times-Roman", 65, "Times Roman", 0, 0},
                                 T{"Ryumin-Light-83pv-RKSJ-H", 117, "font 117", 8, 0},
                                 T{"Ryumin-Light-83pv-RKSJ-H", 2117, "font 2117", 8, 2},
                                 T{"Ryumin-Light-90ms-RKSJ-V", 2117, "font 2117", 12, 1}}));
  EXPECT_EQ(m->fonts->codePage, 1252);
  EXPECT_EQ(m->fonts->next->next->codePage, 932);
  EXPECT_EQ(m->header.fontOrder, 0xFFFF);
}

// Unlike options, a repeated patch replaces the earlier one as a whole: patch 2 ends with code "c"
// and loses the translation "Two".
TEST(PpdParser, JobPatchesSortedByName) {
  auto m = parseText("*JobPatchFile 2/Two: \"b\"\n*JobPatchFile 1: \"a\"\n*JobPatchFile 2: \"c\"\n");
  ASSERT_TRUE(m);
  ASSERT_TRUE(m->patches && m->patches->next && !m->patches->next->next);
  EXPECT_STREQ(m->patches->name, "1");
  EXPECT_STREQ(m->patches->next->code, "c");
  EXPECT_EQ(m->patches->next->translation, nullptr);
}

// A keyword outside the variant's set is skipped like any unknown one, so the field keeps its
// default. The second reader does not take MemoryOption although the second writer does.
TEST(PpdParser, VariantKeywords) {
  const std::string text = "*LOGOBMPID: \"7\"\n*UIINIFILE: \"x.ini\"\n*MemoryOption: True\n";
  auto first = parseText(text);
  EXPECT_EQ(first->header.logoBmpId, 7u);
  EXPECT_STREQ(first->header.uiIniFile, "x.ini");
  EXPECT_EQ(first->header.memoryOption, 0u);
  auto writer = parseText(text, PpdVariant::kSecondWriter);
  EXPECT_EQ(writer->header.logoBmpId, 0u);
  EXPECT_EQ(writer->header.uiIniFile, nullptr);
  EXPECT_EQ(writer->header.memoryOption, 1u);
  EXPECT_EQ(parseText(text, PpdVariant::kSecondReader)->header.memoryOption, 0u);
}

TEST(PpdParser, SampleDevicePpd) {
  auto m = ppd::parsePpdFile(PPD_SAMPLE, PpdVariant::kFirst);
  ASSERT_TRUE(m);
  EXPECT_STREQ(m->header.nickName, "Norvalent MF 4000");
  // The leading escape byte shows that hex in the JCL header strings is decoded as well.
  EXPECT_STREQ(m->header.jclBegin, "\x1B%-12345X@PJL JOB\n");
  EXPECT_STREQ(m->header.umpdName, "QTXLCUP.DLL");
  EXPECT_EQ(m->header.codec, 4);
  EXPECT_EQ(m->header.protocols, 1);
  EXPECT_EQ(m->header.ttRasterizer, 2);
  EXPECT_EQ(m->header.fixedBins, 2);
  EXPECT_EQ(m->header.hwMarginsPresent, 1u);
  auto* ps = option(feature(*m, "PageSize"), "A4");
  ASSERT_TRUE(ps);
  // The PageRegion code is kept with the PageSize option of the same name, so A4 carries both.
  EXPECT_STREQ(ps->pageRegion, "1B02006B04");
  EXPECT_EQ(ps->width, 595 * 256);
  EXPECT_EQ(ps->fax[1], 2292u);
}

}  // namespace
