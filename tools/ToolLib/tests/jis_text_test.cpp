// The JIS X 0208 conversions checked against glibc's own EUC-JP and
// Shift_JIS tables (EUC-JP is the JIS code with the high bits set).
#include <toollib/cfg_text.h>

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

namespace {

// `in` converted by glibc's iconv, or "" when it refuses it.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() { iconv_close(cd_); }
  std::string operator()(const std::string& in) const {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size(), dstLeft = out.size();
    char* dst = out.data();
    if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft) return {};
    out.resize(out.size() - dstLeft);
    return out;
  }

 private:
  iconv_t cd_;
};

TEST(JisText, EveryJisX0208CharacterBothWays) {
  const Iconv eucToUtf8("UTF-8", "EUC-JP"), eucToSjis("SHIFT_JIS", "EUC-JP"), cp932ToUtf8("UTF-8", "CP932");
  int checked = 0;
  for (int row = 1; row <= 94; ++row) {
    for (int cell = 1; cell <= 94; ++cell) {
      const std::string jis{static_cast<char>(row + 0x20), static_cast<char>(cell + 0x20)};
      const std::string euc{static_cast<char>(row + 0xA0), static_cast<char>(cell + 0xA0)};
      const std::string utf8 = eucToUtf8(euc);
      if (utf8.empty()) continue;
      std::string got;
      EXPECT_EQ(toollib::MfpConvertDoubleByte(utf8, got), 1) << row << "-" << cell;
      EXPECT_EQ(got, jis) << row << "-" << cell;
      // Back from the code: the character that code page 932 gives for the
      // Shift_JIS bytes of the same code.
      const std::string expected = cp932ToUtf8(eucToSjis(euc));
      std::string back;
      EXPECT_EQ(toollib::MfpConvertDoubleByteFromJis(jis, back), 1);
      EXPECT_EQ(back, expected) << row << "-" << cell;
      ++checked;
    }
  }
  EXPECT_GT(checked, 6800);
}

TEST(JisText, SingleByteStopsAndOddLengthsAndStrangersAreHandled) {
  std::string jis;
  EXPECT_EQ(toollib::MfpConvertDoubleByte("漢a字", jis), 0);
  EXPECT_EQ(jis, "\x34\x41") << "what came before the single-byte character";
  jis.clear();
  EXPECT_EQ(toollib::MfpConvertDoubleByte("\xef\xbd\xb1", jis), 0) << "half-width katakana is single-byte";
  jis.clear();
  EXPECT_EQ(toollib::MfpConvertDoubleByte("①€", jis), 1) << "outside JIS X 0208";
  EXPECT_EQ(jis, std::string(4, '\0'));
  std::string text;
  EXPECT_EQ(toollib::MfpConvertDoubleByteFromJis(std::string("\x34\x41\x34", 3), text), 1);
  EXPECT_EQ(text, "漢") << "a lone last byte gives nothing";
  text.clear();
  toollib::MfpConvertDoubleByteFromJis(std::string("\x00\x00\x7f\x7f\x2d\x21", 6), text);
  EXPECT_EQ(text, "") << "pairs that are no JIS X 0208 character";
}

// Values that are not JIS codes travel in the device's code page and read
// back as they were; a character it has no code for is refused, and half a
// character the device cut at the field's end gives nothing.
TEST(JisText, CodePageValuesTravelBothWays) {
  const struct {
    const char* what;
    std::string text, code;
  } cases[] = {
      {"ASCII", "Oak 1-2", "Oak 1-2"},
      {"half-width kana", "\xEF\xBD\xB1\xEF\xBD\xB2", "\xB1\xB2"},
      // These two bytes are also UTF-8 (a Latin letter): the code page comes first.
      {"half-width kana that look like UTF-8", "\xEF\xBE\x83\xEF\xBD\xB1", "\xC3\xB1"},
      {"kanji and letters", "日本 Office", "\x93\xFA\x96\x7B Office"},
      {"a field full to 20 bytes", "日本ｱｲｳｴｵｶｷｸｹｺｻｼｽｾ", "\x93\xFA\x96\x7B\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD\xBE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string code;
    EXPECT_TRUE(toollib::MfpTextToDeviceCode(c.text, code));
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(toollib::MfpDeviceValueToText(code, false), c.text);
  }
  std::string code;
  EXPECT_FALSE(toollib::MfpTextToDeviceCode("Caf\xC3\xA9", code)) << "no code for an accented letter";
  EXPECT_EQ(code.find('\0'), std::string::npos) << "never zero bytes";
  EXPECT_FALSE(toollib::MfpHasCodePageCodes("\xF0\x9F\x98\x80"));
  EXPECT_TRUE(toollib::MfpHasCodePageCodes("①ｶ漢"));
  // The device cut "ｱ日" at two bytes: the lead byte left alone gives nothing.
  EXPECT_EQ(toollib::MfpDeviceValueToText("\xB1\x93", false), "\xEF\xBD\xB1");
  EXPECT_EQ(toollib::MfpDeviceValueToText("\x93\xFA\x96", false), "日");
  // UTF-8 that is no code-page text (0xA0 is no Shift_JIS byte) stays as it is.
  EXPECT_EQ(toollib::MfpDeviceValueToText("Voil\xC3\xA0", false), "Voil\xC3\xA0");
}

// The message names the field, then the text, each once, even when the
// text itself holds "%s"; without a configured text there is one of its own.
TEST(JisText, TheNoCodeMessageNamesTheFieldAndTheText) {
  const struct {
    const char* configured;
    const char* field;
    const char* value;
    const char* message;
  } cases[] = {
      {"%s: %s\nNot sent.", "Mail", "caf\xC3\xA9", "Mail: caf\xC3\xA9\nNot sent."},
      {"%s: %s", "Name", "50%s \xE2\x82\xAC", "Name: 50%s \xE2\x82\xAC"},
      {"%s holds no code.", "NOTE", "\xE2\x82\xAC", "NOTE holds no code."},
  };
  for (const auto& c : cases) EXPECT_EQ(toollib::MfpNoCodeMessage(c.configured, c.field, c.value), c.message);
  const std::string own = toollib::MfpNoCodeMessage("", "NOTE", "\xE2\x82\xAC");
  EXPECT_EQ(own.rfind("NOTE: \xE2\x82\xAC\n", 0), 0u) << own;
  EXPECT_NE(own.find("nothing was sent"), std::string::npos) << own;
}

TEST(CfgText, SplitSlashAndReplaceAll) {
  std::vector<std::string> parts;
  EXPECT_EQ(toollib::MfpSplitSlash(" a / \"b\" //", parts, true), 4);
  EXPECT_EQ(parts, (std::vector<std::string>{"a", "b", "", ""}));
  std::string s = "%MIN to %MAX, %MIN";
  toollib::MfpReplaceAll(s, "%MIN", "1%MIN");
  EXPECT_EQ(s, "1%MIN to %MAX, 1%MIN") << "the replacement is not searched again";
  toollib::MfpReplaceAll(s, "", "x");
  EXPECT_EQ(s, "1%MIN to %MAX, 1%MIN");
}

}  // namespace
