// The auto-dial address book's rules.
#include <gtest/gtest.h>

#include <telvora/AutoDialBook.h>

namespace {

using gatedesk::AutoDialEntry;

AutoDialEntry entry(const char* number, const char* name, const char* address, int32_t program) {
  AutoDialEntry e;
  e.entryNumber = number;
  e.stationName = name;
  e.address = address;
  e.programKind = program;
  return e;
}

telvora::AutoDialList listOf(const char* model) {
  telvora::AutoDialList l;
  l.model = model;
  l.relayPassword = "pw";
  l.gatewayEmail = "fax@gw.example";
  l.entries = {entry("001", "Sales", "5551", gatedesk::kNoProgram),
               entry("004", "tokyo", "#881", gatedesk::kNoProgram),
               entry("010", "Team", "", gatedesk::kProgramGroup),
               entry("011", "Mailbox", "pop", gatedesk::kProgramPop),
               entry("1040", "Alpha", "5552", gatedesk::kProgramPop)};
  l.entries[2].memberList = "001, 003-005, 7-2";
  return l;
}

std::vector<std::string> names(const std::vector<telvora::BookRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.name + "|" + r.second + (r.group ? "|G" : ""));
  return out;
}

TEST(AutoDialBook, RowsFollowTheListModel) {
  // Sorted by name without regard to case; "#" addresses never shown.
  EXPECT_EQ(names(telvora::BookRows(listOf("KV-5100"))),
            (std::vector<std::string>{"Alpha|5552", "Mailbox|pop", "Sales|5551", "Team|"}));
  // Groups with their image and "Group"; POP users left out.
  EXPECT_EQ(names(telvora::BookRows(listOf("RZ-1600"))),
            (std::vector<std::string>{"Sales|5551", "Team|Group|G", "tokyo|#881"}));
  EXPECT_TRUE(telvora::BookRows(listOf("UNKNOWN")).empty());
  // The row map points back into the file order.
  const auto rows = telvora::BookRows(listOf("RZ-1600"));
  EXPECT_EQ(rows[2].entry, 1u);
}

TEST(AutoDialBook, GroupMembersExpandToStationNames) {
  auto list = listOf("RZ-1600");
  list.entries[1].stationName = "Tokyo";
  EXPECT_EQ(telvora::ExpandGroupMembers(list.entries[2].memberList, list),
            (std::vector<std::string>{"Sales", "003", "Tokyo", "005"}));
  EXPECT_EQ(telvora::FindNameByNumber(list, "010"), "Team");
  EXPECT_EQ(telvora::FindNameByNumber(list, "999"), "");
}

TEST(AutoDialBook, AutoDialAddressAndItsMaskedForm) {
  auto list = listOf("RZ-1600");
  EXPECT_EQ(telvora::BuildAutoDialAddress(list, 7), "pw#*007@gw.example");
  list.relayPassword.clear();
  list.gatewayEmail = "gateway.example";
  EXPECT_EQ(telvora::BuildAutoDialAddress(list, 12), "#*012@gateway.example");

  list = listOf("RZ-1600");
  const auto group = telvora::MakeAutoDialRecipient(list, list.entries[2], "HQ");
  EXPECT_EQ(group.mailAddress, "pw#*010@gw.example");
  EXPECT_EQ(group.gatewayName, "HQ");
  EXPECT_EQ(group.memberNames, (std::vector<std::string>{"Sales", "003", "tokyo", "005"}));
  const auto shown = telvora::AutoDialPropertiesFor(group);
  EXPECT_EQ(shown.maskedAutoDialAddress, "**#*010@gw.example");
  EXPECT_EQ(shown.nameLabel, "Group Name:");
  EXPECT_EQ(shown.members, group.memberNames);
  const auto station = telvora::MakeAutoDialRecipient(list, list.entries[0], "HQ");
  EXPECT_TRUE(station.memberNames.empty());
  EXPECT_EQ(telvora::AutoDialPropertiesFor(station).address, "5551");
}

TEST(AutoDialBook, StationPropertiesByNumberAndKind) {
  const auto list = listOf("KV-5100");
  const auto rows = telvora::BookRows(list);  // Alpha, Mailbox, Sales, Team
  EXPECT_EQ(telvora::StationPropertiesFor(rows[2], list).address, "5551");
  // Number 1033 or more and a POP user: an empty dialog.
  const auto alpha = telvora::StationPropertiesFor(rows[0], list);
  EXPECT_EQ(alpha.name, "");
  EXPECT_EQ(alpha.address, "");
  EXPECT_EQ(alpha.nameLabel, "Station Name:");
}

TEST(AutoDialBook, RemovingSelectedRowsByPosition) {
  std::vector<std::string> rows{"a", "b", "c", "d", "e"};
  telvora::RemoveSelectedRows(rows, {0, 2, 3});
  EXPECT_EQ(rows, (std::vector<std::string>{"b", "e"}));
  std::vector<std::string> two{"first", "second"};
  telvora::RemoveSelectedRows(two, {0});
  EXPECT_EQ(two, (std::vector<std::string>{"second"}));
}

}  // namespace
