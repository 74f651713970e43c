// What the pages show, composed from replies and the shipped model file:
// the device picture's conditions, the status entries, the configuration
// lines with the page count, and the tray records.
#include "sentinel_fixture.h"

#include <sentinel/page_data.h>

#include <plat/path.h>

namespace {

using sentinel::BitmapConditionHolds;
using sentinel::ConfigPairs;
using sentinel::GroupThousands;
using sentinel::kComFileName;
using sentinel::kDevFileName;
using sentinel::StatusEntry;
using sentinel::TrayPaper;
using sentinel::TrayRecord;
using sentinel_test::SentinelFixture;

class PageData : public SentinelFixture {
 protected:
  void SetUp() override {
    SentinelFixture::SetUp();
    const std::string cfg = plat::path::programFolder() + "/cfg/";
    ASSERT_TRUE(config.ReadComData(cfg + kComFileName));
    ASSERT_TRUE(config.ReadDevData(cfg + "NORVALENT MFP/" + kDevFileName));
  }
};

TEST(DevicePicture, ConditionsCompareAsNumbers) {
  const ConfigPairs pairs = {{"DUPLEX", "03"}, {"MEM", "abc"}, {"EMPTY", ""}, {"TRAY", "2"}};
  struct Row {
    const char* condition;
    bool holds;
  };
  const Row rows[] = {
      {"DUPLEX=3", true},  {"DUPLEX=03", true}, {"DUPLEX!=3", false}, {"DUPLEX<=3", true}, {"DUPLEX>=4", false},
      {"DUPLEX<4", true},  {"DUPLEX>3", false}, {"DUPLEX", true},     {"DUPLEX~3", false}, {"MEM=0", true},
      {"EMPTY", false},    {"EMPTY=0", false},  {"NONE", false},      {"TRAY>1", true},    {"TRAY!=2", false},
      {"DUPLEXX", false},
  };
  for (const Row& r : rows) EXPECT_EQ(BitmapConditionHolds(r.condition, pairs), r.holds) << r.condition;
}

TEST_F(PageData, StatusEntriesTakeIconsPicturesAndTexts) {
  const std::string cfg = "/c/", model = "/c/M/";
  // With the duplex unit the first row holds, without it the second (no conditions).
  auto entries = ComposeStatusEntries(config, cfg, model, {{0, "M2100", "JAM"}, {0, "M9000", ""}}, {{"DUPLEX", "1"}});
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (StatusEntry{"/c/Error.ico", "/c/M/ErrorDuplex.bmp", "Paper jam", "JAM",
                                     "Open the front cover and remove the jammed paper.\r\nThen close the cover."}));
  // A code no pattern matches: no picture; its level "N" gives the normal icon.
  EXPECT_EQ(entries[1], (StatusEntry{"/c/Normal.ico", "", "", "", ""}));
  entries = ComposeStatusEntries(config, cfg, model, {{0, "M1010", ""}}, {{"DUPLEX", "0"}});
  EXPECT_EQ(entries[0].iconPath, "/c/PowerSave.ico");
  EXPECT_EQ(entries[0].picturePath, "/c/M/Ready.bmp");

  // A device offline: its text first, with the warning icon, its second line the comment.
  entries = ComposeStatusEntries(config, cfg, model, {{0, "M2100", "JAM"}}, {{"DUPLEX", "1"}}, "Off.\r\nPut it on.");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (StatusEntry{"/c/Warning.ico", "", "Off.", "", "Put it on."}));
  EXPECT_EQ(entries[1].statusText, "Paper jam");

  // A special colour outside P, E, W and N: no icon.
  config.SpecialColors = {{"M1000", "X"}};
  EXPECT_EQ(ComposeStatusEntries(config, cfg, model, {{0, "M1000", ""}}, {})[0].iconPath, "");
  // No row holds: no picture.
  config.BitmapConfigs = {{1, {"DUPLEX=1"}}};
  EXPECT_EQ(DevicePictureRow(config, {{"DUPLEX", "0"}}), -1);
  EXPECT_EQ(ComposeStatusEntries(config, cfg, model, {{0, "M1000", ""}}, {{"DUPLEX", "0"}})[0].picturePath, "");
}

TEST_F(PageData, ConfigLinesAndPageCount) {
  for (const auto& [count, text] : std::vector<std::pair<uint32_t, std::string>>{
           {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {4294967295u, "4,294,967,295"}})
    EXPECT_EQ(GroupThousands(count), text);

  const ConfigPairs pairs = {{"FAX", "1"}, {"UNKNOWN", "x"}, {"DUPLEX", "7"}, {"MEMORY", "64"}, {"DUPLEX", "1"}};
  EXPECT_EQ(ComposeConfigLines(config, pairs, 1000),
            (std::vector<std::string>{"Fax unit installed", "Duplex unit: ", "Memory: 64 MB", "Duplex unit: installed",
                                      "Pages printed: 1,000"}));
  config.PageCountFormat.clear();
  EXPECT_EQ(ComposeConfigLines(config, {}, 5), std::vector<std::string>{});
}

TEST_F(PageData, TraysTakeSavedTypesSizesAndTheEmptyCode) {
  const ConfigPairs pairs = {{"TRAY1", "A4"}, {"MEMORY", "32"}, {"TRAY2", "B5"}};
  const std::vector<TrayPaper> saved = {{"TRAY2", "Glossy"}, {"TRAY1", ""}};
  const auto trays = ComposeTrays(config, saved, pairs, {{0, "M3201", ""}});
  EXPECT_EQ(trays, (std::vector<TrayRecord>{{"TRAY1", "Tray 1", "Plain paper", 0, "A4", "Paper loaded"},
                                            {"TRAY2", "Tray 2", "Glossy", 0, "", "Empty"}}));
}

}  // namespace
