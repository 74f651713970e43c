// Entry numbers against the models' ranges, the address checks and the
// group member lists.
#include <gatedesk/AutoDialRules.h>
#include <gtest/gtest.h>

namespace {

using gatedesk::kEntryAbbr;
using gatedesk::kEntryOneTouch;
using gatedesk::kEntryProgram;

TEST(AutoDialRulesTest, EntryNumbersByModel) {
  struct Case {
    const char* model;
    int type;
    int value;
    const char* refusal;  // "" when accepted
  } cases[] = {
      {"KV-5100", kEntryAbbr, 0, ""},
      {"KV-5100", kEntryAbbr, 999, ""},
      {"KV-5100", kEntryAbbr, 1000, "ABBR Key number must be between 0-999 for model KV-5100."},
      {"KV-5100", kEntryProgram, 1040, ""},
      {"KV-5100", kEntryProgram, 1041, "Program Key number must be between 1033-1040 for model KV-5100."},
      {"RZ-1100", kEntryAbbr, 0, "ABBR Key number must be between 1-175 for model RZ-1100."},
      {"RZ-1100", kEntryOneTouch, 1021, "One-Touch Key number must be between 1001-1020 for model RZ-1100."},
      {"RZ-1100", kEntryProgram, 2005, ""},
      {"RZ-1600", kEntryProgram, 1001, ""},
      {"RZ-1600", kEntryAbbr, 200, "ABBR Key number must be between 0-199 for model RZ-1600."},
      // Compared whole and with case: another text takes the last row.
      {"kv-5100", kEntryAbbr, 500, "ABBR Key number must be between 0-199 for model kv-5100."},
      {"KV-5100 ", kEntryProgram, 1012, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gatedesk::CheckEntryNumber(c.model, c.type, c.value), c.refusal) << c.model << " " << c.value;
}

TEST(AutoDialRulesTest, GroupMembersByModel) {
  gatedesk::AutoDialEntry abbr0, touch, oneTouchProgram, pop;
  abbr0.entryNumber = "000";
  touch.entryNumber = "1020";
  oneTouchProgram.entryNumber = "2003";
  oneTouchProgram.entryType = kEntryProgram;
  oneTouchProgram.programKind = gatedesk::kProgramOneTouch;
  pop = oneTouchProgram;
  pop.programKind = gatedesk::kProgramPop;
  const auto& rz = gatedesk::KeyRangesFor("RZ-1100");
  EXPECT_FALSE(gatedesk::IsGroupMember(rz, abbr0));  // range starts at 1
  EXPECT_TRUE(gatedesk::IsGroupMember(rz, touch));
  EXPECT_TRUE(gatedesk::IsGroupMember(rz, oneTouchProgram));
  EXPECT_FALSE(gatedesk::IsGroupMember(rz, pop));
  EXPECT_TRUE(gatedesk::IsGroupMember(gatedesk::KeyRangesFor("KV-5200"), abbr0));
}

TEST(AutoDialRulesTest, AddressChecks) {
  EXPECT_TRUE(gatedesk::EntryEmailValid("a@b"));
  EXPECT_TRUE(gatedesk::EntryEmailValid("a@"));
  EXPECT_FALSE(gatedesk::SenderEmailValid("a@"));
  for (const char* bad : {"@a", "a@b@c", "ab"}) {
    EXPECT_FALSE(gatedesk::EntryEmailValid(bad)) << bad;
    EXPECT_FALSE(gatedesk::SenderEmailValid(bad)) << bad;
  }
  EXPECT_TRUE(gatedesk::PhoneCharsValid("0-12*34#"));
  EXPECT_FALSE(gatedesk::PhoneCharsValid("012 34"));
  EXPECT_TRUE(gatedesk::GatewayAddressValid("gw@host.example"));
  for (const char* bad : {"gw.host.example", "gw@host", ".gw@host.x", "gw@host."})
    EXPECT_FALSE(gatedesk::GatewayAddressValid(bad)) << bad;
  EXPECT_TRUE(gatedesk::BreaksScript("a;b"));
  EXPECT_TRUE(gatedesk::BreaksScript("a\nb"));
  EXPECT_FALSE(gatedesk::BreaksScript("a, b"));
}

TEST(AutoDialRulesTest, MemberListsExpandAndCompose) {
  using V = std::vector<int>;
  EXPECT_EQ(gatedesk::ExpandMemberList("003,007-009"), (V{3, 7, 8, 9}));
  EXPECT_EQ(gatedesk::ExpandMemberList("005-005"), V{});
  EXPECT_EQ(gatedesk::ExpandMemberList("001, 003 - 005, 010"), (V{1, 3, 4, 5, 10}));
  EXPECT_EQ(gatedesk::ExpandMemberList(""), V{});
  EXPECT_EQ(gatedesk::ComposeMemberList({0, 1}), "000 - 001");
  EXPECT_EQ(gatedesk::ComposeMemberList({1, 2, 3, 7}), "001 - 003, 007");
  EXPECT_EQ(gatedesk::ComposeMemberList({10}), "010");
  EXPECT_EQ(gatedesk::ComposeMemberList({}), "");
  EXPECT_EQ(gatedesk::ExpandMemberList(gatedesk::ComposeMemberList({1, 3, 4, 5, 10})), (V{1, 3, 4, 5, 10}));
}

}  // namespace
