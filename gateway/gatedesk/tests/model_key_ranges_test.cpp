/*
 * Pins the table of key ranges, defaults and flags that is looked up by a gateway's model name.
 * Each case names a model and the values expected for it, and the loop compares them one by one.
 * The checks after it cover absent ranges and the predicates that sort models into families.
 */
#include <gatedesk/ModelKeyRanges.h>
#include <gtest/gtest.h>

namespace {

TEST(ModelKeyRangesTest, RowsByModel) {
  struct Case {
    const char* model;
    int abbrLow, abbrHigh;
    bool oneTouch;
    int programLow, programHigh, base;
    bool keyName;
  } cases[] = {
      {"KV-5100", 0, 999, true, 1033, 1040, 1033, false}, {"KV-5200", 0, 999, true, 1033, 1040, 1033, false},
      {"RZ-1100", 1, 175, true, 2001, 2005, 2001, false}, {"RZ-1600", 0, 199, false, 1001, 1012, 1001, true},
      {"RZ-2100", 0, 199, false, 1001, 1012, 1001, true}, {"kv-5100", 0, 199, false, 1001, 1012, 1001, false},
  };
  for (const Case& c : cases) {
    const gatedesk::ModelKeyRanges& r = gatedesk::KeyRangesFor(c.model);
    EXPECT_EQ(r.abbr.low, c.abbrLow) << c.model;
    EXPECT_EQ(r.abbr.high, c.abbrHigh) << c.model;
    EXPECT_EQ(r.oneTouch.present(), c.oneTouch) << c.model;
    EXPECT_EQ(r.program.low, c.programLow) << c.model;
    EXPECT_EQ(r.program.high, c.programHigh) << c.model;
    EXPECT_EQ(r.programBase, c.base) << c.model;
    EXPECT_EQ(r.keyNameField, c.keyName) << c.model;
  }
  // 1001 is a valid program number for this model, but its one-touch range is absent, and an
  // absent range contains nothing.
  EXPECT_FALSE(gatedesk::KeyRangesFor("RZ-1600").oneTouch.contains(1001));
  EXPECT_TRUE(gatedesk::KeyRangesFor("KV-5100").groupAndPopRefused);
  EXPECT_FALSE(gatedesk::KeyRangesFor("KV-5100").groupMembers.present());
  EXPECT_TRUE(gatedesk::IsListHeaderModel("UNKNOWN"));
  EXPECT_FALSE(gatedesk::IsListHeaderModel("RZ-1100"));
  EXPECT_TRUE(gatedesk::IsDomainModel("RZ-1100"));
  EXPECT_FALSE(gatedesk::IsKeyNameModel("RZ-1100"));
}

}  // namespace
