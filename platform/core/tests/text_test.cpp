#include <gtest/gtest.h>
#include <plat/text.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(Text, FieldsMeasuredInCharacters) {
  namespace t = plat::text;
  const struct {
    std::string text;
    size_t width;
    std::string kept;  // of padToCharacters, before its blanks
  } cases[] = {
      {"Zoë", 5, "Zoë"},
      {"日本語", 2, "日本"},
      {"a😀b", 2, "a😀"},                         // four bytes, one character
      {"ab\xFF\xC3z", 3, "ab\xFF"},             // bytes that begin no character count one each
      {"\xC3\xA9\xE6\x97", 2, "\xC3\xA9\xE6"},  // a cut sequence at the end: its bytes one by one
      {"", 3, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t::cutToCharacters(c.text, c.width), c.kept) << c.text;
    const std::string padded = t::padToCharacters(c.text, c.width);
    EXPECT_EQ(padded.substr(0, c.kept.size()), c.kept);
    EXPECT_EQ(padded.substr(c.kept.size()).find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(t::cutToCharacters(padded + "tail", c.width), padded) << "exactly " << c.width << " characters";
  }
  EXPECT_EQ(t::padToCharacters("ab", 4, '\0'), std::string("ab\0\0", 4));
}

TEST(Text, FixedFieldsNeverCutACharacter) {
  // "日本" is two 3-byte characters.
  EXPECT_EQ(plat::text::cutAtBoundary("日本", 5), "日");
  EXPECT_EQ(plat::text::cutAtBoundary("日本", 6), "日本");
  EXPECT_EQ(plat::text::cutAtBoundary("abc", 0), "");
  EXPECT_EQ(plat::text::padField("日本", 5), "日  ");
  EXPECT_EQ(plat::text::padField("ab", 4, '\0'), std::string("ab\0\0", 4));

  char field[8];
  plat::text::putField(field, sizeof field, "Müller-Lüdenscheid");
  EXPECT_EQ(std::string(field, 8), "Müller-");  // ü is 2 bytes: "Müller-" is 8
  plat::text::putField(field, sizeof field, "ab");
  EXPECT_EQ(plat::text::getField(field, sizeof field), "ab");

  char buf[4];
  EXPECT_EQ(plat::text::copyToBuffer(buf, sizeof buf, "日本"), 3u);
  EXPECT_STREQ(buf, "日");
  EXPECT_EQ(plat::text::copyToBuffer(nullptr, 4, "x"), 0u);

  // A terminated field: the text, its terminator, zeros to the end.
  char term[6];
  std::memset(term, 'x', sizeof term);
  plat::text::putTerminated(term, sizeof term, "日本");
  EXPECT_EQ(std::string(term, sizeof term), std::string("日\0\0\0", 6));
  EXPECT_EQ(plat::text::terminatedText(term, sizeof term), "日");
  EXPECT_EQ(plat::text::terminatedText("abc", 2), "ab");  // a full field has no terminator
  char array[6];
  plat::text::putTerminated(array, "ab\xC3\xA9\xC3\xA9");  // a b é é: the second é does not fit
  EXPECT_STREQ(array, "ab\xC3\xA9");
  EXPECT_EQ(plat::text::terminatedText(array), "ab\xC3\xA9");
}

TEST(Text, ConvertsShiftJisAndWindows1252) {
  const std::string sjis = "\x93\xfa\x96\x7b\x8c\xea";  // 日本語
  EXPECT_EQ(plat::text::fromShiftJis(sjis), "日本語");
  EXPECT_EQ(plat::text::toShiftJis("日本語"), sjis);
  EXPECT_EQ(plat::text::fromShiftJis("\x83\x65\x83\x58\x83\x67"), "テスト");
  EXPECT_EQ(plat::text::fromWindows1252("caf\xe9 \x80"), "café €");
  EXPECT_EQ(plat::text::toWindows1252("café €"), "caf\xe9 \x80");
}

TEST(Text, Win32CodePagesByNumber) {
  EXPECT_EQ(plat::text::codePageOfCharSet(222), 874u);
  EXPECT_EQ(plat::text::charSetOfCodePage(932), 128u);
  EXPECT_FALSE(plat::text::charSetOfCodePage(437));
  EXPECT_FALSE(plat::text::isLeadByte(932, 0xB1));  // a half-width katakana
  EXPECT_TRUE(plat::text::isLeadByte(932, 0x81));
  EXPECT_FALSE(plat::text::isLeadByte(932, 0xFD));
  EXPECT_FALSE(plat::text::isLeadByte(1252, 0x81));
  EXPECT_TRUE(plat::text::isLeadByte(936, 0xB1));
  std::string out;
  EXPECT_TRUE(plat::text::convertCodePage("\x82\xa0", 932, plat::text::kCodePageUtf16, out));
  EXPECT_EQ(out, std::string("\x42\x30", 2));  // U+3042
  // Into UTF-16 an unconvertible character is a two-byte '?'; an unknown code page converts nothing.
  EXPECT_FALSE(plat::text::convertCodePage("a\x81", 1252, plat::text::kCodePageUtf16, out));
  EXPECT_EQ(out, std::string("a\0?\0", 4));
  EXPECT_FALSE(plat::text::convertCodePage("abc", 4711, plat::text::kCodePageUtf8, out));
  EXPECT_EQ(out, "");
}

TEST(Text, UnconvertibleCharactersBecomeQuestionMarks) {
  std::string out;
  EXPECT_FALSE(plat::text::convert("a日b", plat::text::Encoding::Utf8, plat::text::Encoding::Windows1252, out));
  EXPECT_EQ(out, "a?b");
  EXPECT_FALSE(plat::text::convert("x\xff", plat::text::Encoding::ShiftJis, plat::text::Encoding::Utf8, out));
  EXPECT_EQ(out, "x?");
}

TEST(Text, RecognisesWellFormedUtf8) {
  struct Case {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"", true},
      {"plain ASCII", true},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa0", true},  // café € and a 4-byte character
      {"caf\xe9", false},                                   // Windows-1252 é
      {"\xc0\xaf", false},                                  // overlong '/'
      {"\xe0\x80\xaf", false},                              // overlong, 3 bytes
      {"\xed\xa0\x80", false},                              // a surrogate
      {"\xf4\x90\x80\x80", false},                          // past U+10FFFF
      {"\xe2\x82", false},                                  // cut at the end
      {"\x80", false},                                      // lone continuation byte
  };
  for (const Case& c : cases) EXPECT_EQ(plat::text::isUtf8(c.bytes), c.utf8) << c.bytes;
  EXPECT_EQ(plat::text::asUtf8("caf\xc3\xa9", plat::text::Encoding::Windows1252), "café");
  EXPECT_EQ(plat::text::asUtf8("caf\xe9", plat::text::Encoding::Windows1252), "café");
}

TEST(Text, ReadsANameCutInsideItsLastCharacterAsUtf8) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"caf\xc3\xa9", "café"},                                             // whole UTF-8
      {"caf\xc3\xa9\xe6\x97", "café"},                                     // cut inside 日
      {"\xe6\x97\xa5\xe6\x9c", "日"},                                      // 日本 cut inside 本
      {"caf\xc3\xa9\xf0\x9f\x93", "café"},                                 // cut inside a 4-byte one
      {"ab\xe6\x97", "ab"},                                                // lead and one continuation
      {"caf\xe9", "café"},                                                 // Western é, a lone lead
      {"na\xefve caf\xe9", "naïve café"},                                  // not UTF-8 before the end
      {"caf\xc3\xa9\xe0\x80", "caf\xc3\x83\xc2\xa9\xc3\xa0\xe2\x82\xac"},  // E0 80 begins no character
      {"caf\xc3\xa9\xed\xa0", "caf\xc3\x83\xc2\xa9\xc3\xad\xc2\xa0"},      // a surrogate's beginning
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::text::nameAsUtf8(c.bytes, plat::text::Encoding::Windows1252), c.text) << c.bytes;
}

TEST(Text, CollatesInTheUserLocale) {
  // Letters first, their case after; the locale decides where accents go.
  const char* saved = std::getenv("LC_ALL");
  const std::string keep = saved ? saved : "";
  struct Case {
    const char* locale;
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"C", "apple", "Banana", -1},
      {"C", "a", "A", -1},
      {"C", "A", "b", -1},
      {"C", "Letters", "letters", 1},
      {"C", "same", "same", 0},
      {"de_DE.UTF-8", "\xc3\xa4", "b", -1},
      {"sv_SE.UTF-8", "\xc3\xa4", "z", 1},
      {"C", "Letter 10", "Letter 2", -1},
      {"C", "\xf0\x9f\x93\x84 b", "\xf0\x9f\x93\x84 a", 1},
      {"C", "a much longer name of a document, far past the first key's room", "a much longer name", 1},
      // Text that is not UTF-8 goes by its bytes.
      {"C", "\xff", "a", 1},
  };
  for (const Case& c : cases) {
    ::setenv("LC_ALL", c.locale, 1);
    EXPECT_EQ(plat::text::compareInUserLocale(c.a, c.b), c.order) << c.locale << " " << c.a << " " << c.b;
    EXPECT_EQ(plat::text::compareInUserLocale(c.b, c.a), -c.order) << c.locale;
    // The sort keys order as the comparison does; none for bytes that are not UTF-8.
    std::vector<std::string> keys;
    const bool utf8 = plat::text::isUtf8(c.a) && plat::text::isUtf8(c.b);
    ASSERT_EQ(plat::text::sortKeysInUserLocale({c.a, c.b}, keys), utf8) << c.locale << " " << c.a;
    if (utf8) EXPECT_EQ(keys[0] < keys[1] ? -1 : keys[1] < keys[0] ? 1 : 0, c.order) << c.locale << " " << c.a;
    else EXPECT_TRUE(keys.empty());
  }
  if (saved) ::setenv("LC_ALL", keep.c_str(), 1);
  else ::unsetenv("LC_ALL");
}

// A folder's thousands of names, whose keys are made in parts on threads,
// sort as the comparison orders them.
TEST(Text, ManyTextsKeysOrderAsTheirComparison) {
  const char* saved = std::getenv("LC_ALL");
  const std::string keep = saved ? saved : "";
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  const char* stems[] = {"apple",
                         "Banana",
                         "\xc3\xa4rger",
                         "Zebra",
                         "cherry",
                         "\xc3\x85"
                         "ngstr\xc3\xb6"
                         "m",
                         "Letter"};
  std::vector<std::string> texts;
  for (int i = 0; i < 9000; ++i) texts.push_back(std::string(stems[i % 7]) + " " + std::to_string(i * 7919 % 9001));
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  std::vector<std::string> keys;
  ASSERT_TRUE(plat::text::sortKeysInUserLocale(views, keys));
  ASSERT_EQ(keys.size(), texts.size());
  for (size_t i = 0; i < texts.size(); i += 97) {
    const size_t j = (i * 31 + 5) % texts.size();
    const int byKeys = keys[i] < keys[j] ? -1 : keys[j] < keys[i] ? 1 : 0;
    EXPECT_EQ(byKeys, plat::text::compareInUserLocale(texts[i], texts[j])) << texts[i] << " " << texts[j];
  }
  texts.back() = "\xff";  // not UTF-8: no keys at all
  ASSERT_FALSE(plat::text::sortKeysInUserLocale({texts.begin(), texts.end()}, keys));
  EXPECT_TRUE(keys.empty());
  if (saved) ::setenv("LC_ALL", keep.c_str(), 1);
  else ::unsetenv("LC_ALL");
}

TEST(Text, TrimAndCompare) {
  EXPECT_EQ(plat::text::trim(" \t a b \t"), "a b");
  EXPECT_TRUE(plat::text::iequals("Directory Path", "DIRECTORY path"));
  EXPECT_FALSE(plat::text::iequals("a", "ab"));
}

}  // namespace
