#include "sentinel_fixture.h"

using sentinel::CSentinelConfig;
using sentinel_test::kDevRequired;
using sentinel_test::SentinelFixture;

namespace {

TEST(Lookups, PatternsMatchAsDispatchAndWildcardRulesSay) {
  struct Dispatch {
    const char* pattern;
    const char* code;
    const char* detail;  // null: no match
  };
  const Dispatch dispatch[] = {
      {"M1*", "M123", "23"},    {"M12", "M123", "M123"},  {"M0000", "M00001", "M00001"},
      {"M1*9", "M123", "23"},   {"*", "M1", "M1"},        {"", "M1", "M1"},
      {"M1*", "M1", ""},        {"M12", "M1", nullptr},   {"M1*", "M", nullptr},
      {"M2*", "M123", nullptr}, {"m1*", "M123", nullptr},
  };
  for (const Dispatch& d : dispatch) {
    std::string detail = "x";
    EXPECT_EQ(CSentinelConfig::MatchDispatch(d.pattern, d.code, detail), d.detail != nullptr)
        << d.pattern << " " << d.code;
    if (d.detail) {
      EXPECT_EQ(detail, d.detail) << d.pattern << " " << d.code;
    }
  }

  struct Wildcard {
    const char* pattern;
    const char* code;
    bool match;
  };
  const Wildcard wildcards[] = {
      {"E??", "E12", true},
      {"E??", "E1", true},
      {"E??", "E", true},
      {"E??", "E123", false},
      {"E1", "E12", false},
      {"E1?", "E2", false},
      {"???", "", true},
      {"E?1", "E", false},
      {"E?", "E\xE8\xA1\xA8", true},  // "?" is one character, multibyte or not
      {"\xE8\xA1\xA8?", "\xE8\xA1\xA8", true},
      {"??", "\xE8\xA1\xA8\xE8\xA1\xA8\xE8\xA1\xA8", false},
  };
  for (const Wildcard& w : wildcards)
    EXPECT_EQ(CSentinelConfig::MatchWildcard(w.pattern, w.code), w.match) << w.pattern << " " << w.code;

  // Strength P > E > W > N > anything else; only a strictly stronger letter replaces.
  struct Keep {
    const char* kept;
    const char* level;
    const char* after;
  };
  for (const Keep& k :
       {Keep{"", "N", "N"}, Keep{"N", "W", "W"}, Keep{"W", "E", "E"}, Keep{"E", "P", "P"}, Keep{"P", "E", "P"},
        Keep{"E", "E", "E"}, Keep{"N", "", "N"}, Keep{"", "X", ""}, Keep{"X", "N", "N"}}) {
    std::string kept = k.kept;
    CSentinelConfig::KeepStronger(kept, k.level);
    EXPECT_EQ(kept, k.after) << k.kept << " " << k.level;
  }
}

class Lookup : public SentinelFixture {
 protected:
  void SetUp() override {
    SentinelFixture::SetUp();
    config.PowerSaveCode = "E10";
    ASSERT_TRUE(readDev(kDevRequired + "[StatusCodesDispatch]\n"
                                       "M1*\tOne\tNotes\n"
                                       "M12\tTwelve\n"
                                       "N*\tCounts\n"
                                       "T*\tTrays\tTrays\n"
                                       "X*\t\n"
                                       "Q*\tQuery\n"
                                       "[One]\nFormat\tsss\n23\tM1 then 23\n23\tsecond 23\n\tnever\n"
                                       "[Twelve]\nFormat\tsss\nM123\tnever, M1* comes first\nM129\twhole code\n"
                                       "[Notes]\nFormat\tsss\n23\tline\\r\\nbreak\n"
                                       "[Counts]\nFormat\tnns\nnnA\t%02d sheets (%s)\nnnB\t%%d\nxxC\tnot nn\n"
                                       "[Trays]\nFormat\ttmm\ntmm\t%s / %s / %d\n"
                                       "[Query]\nFormat\tsss\n?\twildcards are no dispatch keys\n"
                                       "[MediaCode]\n05\tPlain\n05\tSecond\n"
                                       "[InTrayCodes]\nTRAY1\t1\t\"Upper\"\tSizes\tM3101\nTRAYX\t1\tShadowed\tOther\n"
                                       "TRAY2\t2\tLower\tNone\n"
                                       "[Sizes]\nA4\tA4 paper\nA4\tshadowed\n"
                                       "[ErrorLevel]\nE??\tE\nE1\tW\nW*\tW\n"
                                       "[SpecialColor]\nE1?\tP\n???\tW\n"
                                       "[ConfigCodes]\n"
                                       "COPIES\tInteger\tCopies: %d, again %d, %s\n"
                                       "FIX\tFixString\t100%d %s\n"
                                       "MODE\tEnumerated\t\"Mode: %s %s %d\"\tModes\n"
                                       "LOST\tEnumerated\tLost: [%s]\tGone\n"
                                       "COPIES\tFixString\tshadowed\n"
                                       "[Modes]\n1\tFast\n1\tshadowed\n"
                                       "[End]\n"));
    boxes();  // the optional sections the fixture leaves out
  }
};

TEST_F(Lookup, StatusAndCommentTexts) {
  struct Row {
    const char* code;
    const char* status;
    const char* comment;
  };
  const Row rows[] = {
      {"M123", "M1 then 23", "line\r\nbreak"},  // M1* first; the first key of a value wins
      {"M129", "", ""},                         // M1* matched first, its section lacks "29"
      {"M1", "", ""},                           // the detail code "" never matches a key
      {"N05A", "05 sheets (%s)", ""},           // one integer; the %s has no argument
      {"N99B", "%d", ""},
      {"N5A", "", ""},   // the detail code must be three characters
      {"NX5A", "", ""},  // of two digits
      {"N05C", "", ""},  // the key must begin with "nn"
      {"N\xE8\xA1\xA8"
       "5A",
       "", ""},
      {"T105", "Upper / Plain / %d", "Upper / Plain / %d"},  // first tray and first media of the code
      {"T305", " / Plain / %d", " / Plain / %d"},            // no tray 3: an empty name
      {"T299", "Lower /  / %d", "Lower /  / %d"},
      {"T1050", "", ""},
      {"T1A5", "", ""},
      {"X1", "", ""},  // a dispatch entry with no names
      {"Q1", "", ""},
      {"Z1", "", ""},  // no dispatch entry
  };
  for (const Row& r : rows) {
    EXPECT_EQ(config.StatusText(r.code), r.status) << r.code;
    EXPECT_EQ(config.CommentText(r.code), r.comment) << r.code;
  }
}

TEST_F(Lookup, LevelsAndSpecialColours) {
  struct Row {
    const char* code;
    const char* level;
    const char* colour;
  };
  const Row rows[] = {
      {"E10", "P", "P"},  // PowerSaveCode before every error level
      {"E12", "E", "P"}, {"E1", "E", "P"},
      {"E123", "N", ""}, {"W*", "W", "W"},  // wildcard patterns take "*" as a plain character
      {"W1", "N", "W"},  {"", "N", "W"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(config.Level(r.code), r.level) << r.code;
    EXPECT_EQ(config.SpecialColor(r.code), r.colour) << r.code;
  }
}

TEST_F(Lookup, ConfigurationTextsTraysAndPaperSizes) {
  struct Row {
    const char* code;
    const char* value;
    const char* text;
  };
  const Row rows[] = {
      {"COPIES", "3", "Copies: 3, again 3, %s"},  // Integer: every "%d" replaced, nothing formatted
      {"COPIES", "%s", "Copies: %s, again %s, %s"},
      {"FIX", "1", "100%d %s"},           // FixString: the name as it stands
      {"MODE", "1", "Mode: Fast %s %d"},  // Enumerated: one text argument
      {"MODE", "2", "Mode:  %s %d"},      // no key: an empty text
      {"LOST", "1", "Lost: []"},          // no section: an empty text
      {"NONE", "1", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(config.ConfigText(r.code, r.value), r.text) << r.code << " " << r.value;

  const sentinel::InTrayEntry* tray = config.TrayOfConfigKey("TRAY1");
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->trayName, "Upper");
  EXPECT_EQ(tray->emptyCode, "M3101");
  EXPECT_EQ(config.PaperSizeText(*tray, "A4"), "A4 paper");
  EXPECT_EQ(config.PaperSizeText(*tray, "LT"), "");
  ASSERT_NE(config.TrayOfConfigKey("TRAY2"), nullptr);
  EXPECT_EQ(config.PaperSizeText(*config.TrayOfConfigKey("TRAY2"), "A4"), "");  // its section is missing
  EXPECT_EQ(config.TrayOfConfigKey("tray1"), nullptr);
  EXPECT_EQ(config.TrayOfConfigKey("MEMORY"), nullptr);
}

}  // namespace
