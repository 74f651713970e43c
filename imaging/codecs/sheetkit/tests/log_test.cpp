// "VormImg32.Log": fixed 128-byte lines, the header offset, the wrap at
// 1,280,000 bytes and the cut of long or broken messages.
#include <img_log.h>

#include "support.h"

namespace {

using sktest::SheetKitTest;

std::tm sampleTime() {
  std::tm t{};
  t.tm_year = 2001 - 1900;
  t.tm_mon = 9;
  t.tm_mday = 5;
  t.tm_hour = 9;
  t.tm_min = 7;
  t.tm_sec = 3;
  return t;
}

TEST(LogLine, HasItsColumns) {
  std::string line = sheetkit::logEntryLine(sampleTime(), -701, "IMTTiffRead     :Success");
  ASSERT_EQ(line.size(), 128u);
  EXPECT_EQ(line.substr(0, 24), "01/10/05 09:07:03  -701 ");
  EXPECT_EQ(line.substr(24, 24), "IMTTiffRead     :Success");
  EXPECT_EQ(line.substr(48, 78), std::string(78, ' '));
  EXPECT_EQ(line.substr(126), "\r\n");
}

TEST(LogLine, MessagesEndAtAControlCharacterAndAt102Bytes) {
  struct Case {
    std::string message, shown;
  } const cases[] = {
      {"first line\r\nsecond", "first line"},
      {"tab\tstops", "tab"},
      {std::string(150, 'x'), std::string(102, 'x')},
      // 34 three-byte characters are 102 bytes; the 35th is not cut in half.
      {[] {
         std::string s;
         for (int i = 0; i < 35; ++i) s += "ﾍ";
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 34; ++i) s += "ﾍ";
         return s;
       }()},
      {"x" +
           [] {
             std::string s;
             for (int i = 0; i < 34; ++i) s += "ﾍ";
             return s;
           }(),
       "x" +
           [] {
             std::string s;
             for (int i = 0; i < 33; ++i) s += "ﾍ";
             return s;
           }()},
  };
  for (const Case& c : cases) {
    std::string line = sheetkit::logEntryLine(sampleTime(), 0, c.message);
    ASSERT_EQ(line.size(), 128u);
    std::string text = line.substr(24, 102);
    EXPECT_EQ(text.substr(0, c.shown.size()), c.shown);
    EXPECT_EQ(text.substr(c.shown.size()), std::string(102 - c.shown.size(), ' ')) << c.message;
  }
}

class Log : public SheetKitTest {
 protected:
  std::string log() { return testkit::readFile(at("VormImg32.Log")); }
  static std::string header(uint32_t offset) {
    std::string h = std::to_string(offset);
    h.resize(126, ' ');
    return h + "\r\n";
  }
};

TEST_F(Log, EntriesFollowTheHeader) {
  sheetkit::writeImgLog(0, "one");
  sheetkit::writeImgLog(-700, "two");
  std::string text = log();
  ASSERT_EQ(text.size(), 3u * 128);
  EXPECT_EQ(text.substr(0, 128), header(384));
  EXPECT_EQ(text.substr(128 + 18, 11), "    0 one  ");
  EXPECT_EQ(text.substr(256 + 18, 11), " -700 two  ");
}

TEST_F(Log, WrapsAfterTheLastLine) {
  // A log whose next entry goes into its last line.
  std::string text = header(1'279'872);
  text.resize(1'280'000, '.');
  ASSERT_TRUE(testkit::writeFile(at("VormImg32.Log"), text));
  sheetkit::writeImgLog(0, "last");
  text = log();
  ASSERT_EQ(text.size(), 1'280'000u);
  EXPECT_EQ(text.substr(0, 128), header(128));
  EXPECT_EQ(text.substr(1'279'872 + 24, 4), "last");
  sheetkit::writeImgLog(0, "wrapped");
  text = log();
  EXPECT_EQ(text.size(), 1'280'000u);
  EXPECT_EQ(text.substr(0, 128), header(256));
  EXPECT_EQ(text.substr(128 + 24, 7), "wrapped");
}

TEST_F(Log, ADamagedHeaderStartsAtTheFirstLine) {
  for (std::string bad : {std::string("abc"), std::string("0"), std::string("200"), std::string("99999999")}) {
    std::string text = bad;
    text.resize(126, ' ');
    text += "\r\n";
    text += std::string(256, '.');
    ASSERT_TRUE(testkit::writeFile(at("VormImg32.Log"), text));
    sheetkit::writeImgLog(0, "fresh");
    text = log();
    EXPECT_EQ(text.substr(0, 128), header(256)) << bad;
    EXPECT_EQ(text.substr(128 + 24, 5), "fresh") << bad;
  }
}

TEST_F(Log, PageOperationsLogTheirCallAndResult) {
  ASSERT_EQ(kit().fineToStd("", "x.tif", 100), IMG_ERR_FILE);
  std::string text = log();
  ASSERT_EQ(text.size(), 3u * 128);
  EXPECT_EQ(text.substr(128 + 18, 28), "    0 <ImgFineToStd>  :Call ");
  EXPECT_EQ(text.substr(256 + 18, 23), " -700 <ImgFineToStd>  :");
  EXPECT_EQ(text.substr(256 + 41, std::string("TIFFﾌｧｲﾙﾊﾟｽ名ｴﾗｰ(ｿｰｽ)").size()), "TIFFﾌｧｲﾙﾊﾟｽ名ｴﾗｰ(ｿｰｽ)");
}

}  // namespace
