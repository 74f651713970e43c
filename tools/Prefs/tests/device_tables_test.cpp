// The device's binary-object list and journal lines turned into tables.
#include <prefs/common_cfg.h>
#include <prefs/device_tables.h>
#include <prefs/setting_cfg.h>

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

TEST(BinObjectTable, NameFromTheFirstPairSecondTextFromTheRest) {
  struct Case {
    const char* line;
    const char* name;
    const char* second;
  };
  const Case cases[] = {
      {"A=x B=y", "x", "y"},
      {"A=x", "x", ""},
      {"LOGO.BIN", "", ""},           // no "=": an empty name
      {" A = x ", "", "x"},           // the first blank cuts an empty first part
      {"A=x B=y C=z", "x", "y C=z"},  // the rest after the second pair's "="
      {"A=x\tB=y C=z", "x\tB=y", "z"},  // cut at a blank, not a tab; trimmed after
      {"A=x=1 B=", "x=1", ""},
      {"", "", ""},
  };
  prefs::CMfpBinObjectTable table;
  table.ObjectNames = {"stale"};
  Strings lines;
  for (const Case& c : cases) lines.emplace_back(c.line);
  ASSERT_EQ(table.Parse(lines), 1);
  ASSERT_EQ(table.ObjectNames.size(), std::size(cases));
  ASSERT_EQ(table.SecondValues.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(table.ObjectNames[i], cases[i].name) << cases[i].line;
    EXPECT_EQ(table.SecondValues[i], cases[i].second) << cases[i].line;
  }
}

TEST(JournalTable, RecordsOfTabbedFieldsShownThroughTheJournalTexts) {
  prefs::CMfpCommonCfg common;
  prefs::CMfpSettingCfg setting(common);
  setting.Journal.push_back({"K2", "Result", 0, {"0", "1"}, {"OK", "Busy"}});
  prefs::CMfpJournalTable table(setting);
  ASSERT_EQ(table.Parse({"K1=2026/12/16\tK2=1\tK3= 3 ", "", " K2 = 7 \tK2=0\tNOEQ"}), 1);
  ASSERT_EQ(table.GetCount(), 3);

  struct Case {
    int record;
    const char* key;
    const char* text;
    bool has;
  };
  const Case cases[] = {
      {0, "K1", "2026/12/16", true}, {0, "K2", "Busy", true},  // the [Journal] text of "1"
      {0, "K3", "3", true},          {0, "K4", "", false},     {0, "k1", "", false},
      {1, "", "", true},             // an empty line: one empty field
      {2, "K2", "7", true},          // the first field with the key; no text for "7"
      {2, "NOEQ", "", true},         {3, "K1", "", false},     // past the last record
      {-1, "K1", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table.GetText(c.record, c.key), c.text) << c.record << " " << c.key;
    EXPECT_EQ(table.HasField(c.record, c.key), c.has) << c.record << " " << c.key;
  }

  ASSERT_EQ(table.Parse({}), 1);
  EXPECT_EQ(table.GetCount(), 0);
}

}  // namespace
