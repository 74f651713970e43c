/*
 * Checks how gateway records travel between GatewayInfo objects and fixed-size byte blocks, how a
 * record list finds, updates and removes its entries, and how dashes are dropped from a text. The
 * packing tests look at single bytes at fixed offsets as well as at the way back, so a change of
 * layout shows even when packing and unpacking change together. The tests build their own data and
 * share no state.
 */
#include <gatedb/records.h>
#include <gatedesk/GatewayInfo.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using gatedesk::GatewayInfo;

// The name and smtpHostDomain fill their fields to the last byte (20 and 50), and the two groups
// differ in flag and in area codes, so that a wrong offset shows in the packed bytes.
GatewayInfo sampleGateway() {
  GatewayInfo g;
  g.id = 7;
  g.name = "ABCDEFGHIJKLMNOPQRST";  // fills its field
  g.dialOutLocalPrefix = "9";
  g.internationalAccessCode = "00";
  g.countryCode = "49";
  g.areaCode = "89";
  g.localNumber = "12345";
  g.smtpHostDomain = std::string(50, 'd');
  g.relayPassword = "relay";
  g.pinCode = "77";
  g.pinPosition = 1;
  g.usageCounter = 3;
  g.flags = gatedesk::kSupportAllCalls;
  g.serviceGroups = {{0, "1", {"212", "415"}}, {1, "44", {}}};
  return g;
}

TEST(GatewayInfoTest, PackUnpackRoundTripsAndFullFieldsHaveNoTerminator) {
  std::vector<GatewayInfo> list{sampleGateway(), GatewayInfo{}};
  list[1].id = 8;
  std::vector<uint8_t> buf(2 * gatedb::kRecordSize, 0xEE);  // reserved bytes must come back zero
  gatedesk::PackGatewayRecords(list, buf);
  // The full name runs into the next field's first byte, which is its own text.
  EXPECT_EQ(std::memcmp(buf.data() + 4, "ABCDEFGHIJKLMNOPQRST9", 21), 0);
  // The 50 bytes from 185 end at 234, and the next field's text starts directly at 235 with no
  // zero between.
  EXPECT_EQ(buf[185 + 49], 'd');
  EXPECT_EQ(buf[235], 'r');
  for (size_t k = 264; k < 268; ++k) EXPECT_EQ(buf[k], 0);
  for (size_t k = 276; k < 348; ++k) EXPECT_EQ(buf[k], 0);
  EXPECT_EQ(buf[260], 2);
  EXPECT_EQ(buf[348 + 19], '2');                     // area code 0 of group 0
  EXPECT_EQ(buf[348 + 780], 2);                      // its count
  // A group takes 788 bytes from 348 on, so group 1 starts at 1136 and its flag, 784 bytes in, is
  // at 1920.
  EXPECT_EQ(buf[348 + 788 + 784], 1);                // group 1's flag
  std::vector<GatewayInfo> back;
  gatedesk::UnpackGatewayRecords(std::span<const uint8_t>(buf.data(), buf.size() - 1 + 1), back);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], list[0]);
  EXPECT_EQ(back[1], list[1]);
  // An incomplete last block is ignored.
  back.clear();
  gatedesk::UnpackGatewayRecords(std::span<const uint8_t>(buf.data(), buf.size() - 1), back);
  EXPECT_EQ(back.size(), 1u);
}

TEST(GatewayInfoTest, LongTextsAreCutAndCountsClamped) {
  GatewayInfo g;
  g.name = std::string(25, 'n');
  for (int i = 0; i < 22; ++i) g.serviceGroups.push_back({0, std::to_string(i), std::vector<std::string>(45, "1")});
  std::vector<uint8_t> buf(gatedb::kRecordSize);
  gatedesk::PackGatewayRecords({g}, buf);
  // The 22 groups are cut to 20 and a group's 45 area codes to 40; the stored counts must give the
  // cut numbers.
  EXPECT_EQ(buf[260], 20);
  EXPECT_EQ(buf[348 + 780], 40);
  std::vector<GatewayInfo> back;
  gatedesk::UnpackGatewayRecords(buf, back);
  EXPECT_EQ(back[0].name, std::string(20, 'n'));
  EXPECT_EQ(back[0].serviceGroups.size(), 20u);

  // Stored counts out of range are read as their limits; negative as 0.
  buf[260] = 99;
  buf[348 + 780] = 0xFF;
  // Four bytes of 0xFF read as a signed 32-bit number are -1, which must give no area codes rather
  // than the limit of 40.
  buf[348 + 781] = buf[348 + 782] = buf[348 + 783] = 0xFF;
  back.clear();
  gatedesk::UnpackGatewayRecords(buf, back);
  EXPECT_EQ(back[0].serviceGroups.size(), 20u);
  EXPECT_TRUE(back[0].serviceGroups[0].areaCodes.empty());
}

TEST(GatewayInfoTest, FindIsCaseSensitiveRemoveIsNot) {
  gatedesk::GatewayRecordList list;
  GatewayInfo g = sampleGateway();
  g.name = "TOKYO";
  list.AppendRecord(g);
  GatewayInfo out;
  EXPECT_FALSE(list.FindRecordByName("tokyo", out));
  EXPECT_TRUE(list.FindRecordByName("TOKYO", out));
  g.localNumber = "999";
  EXPECT_TRUE(list.UpdateRecord(g));
  // Updating matches by id: 99 is not in the list, so the call fails and the stored record keeps
  // its earlier change.
  g.id = 99;
  EXPECT_FALSE(list.UpdateRecord(g));
  EXPECT_EQ(list.records()[0].localNumber, "999");
  EXPECT_TRUE(list.RemoveRecordByName("tokyo"));
  EXPECT_TRUE(list.records().empty());
  EXPECT_FALSE(list.RemoveRecordByName("tokyo"));
}

// Removing many names at once leaves what removing them one after the
// other leaves: the first records of each name (case ignored), as many as
// the name was given, the rest in order.
TEST(GatewayInfoTest, RemovingManyNamesAtOnceIsRemovingThemInTurn) {
  const std::vector<std::string> stored = {"Oslo", "rome", "OSLO", "Lima", "oslo", "Rome", "Kyiv"};
  const std::vector<std::vector<std::string>> cases = {
      {"oslo"}, {"OSLO", "oslo"}, {"Oslo", "Oslo", "Oslo", "Oslo"}, {"ROME", "missing", "kyiv"}, {}, {"Lima", "lima"}};
  for (const std::vector<std::string>& names : cases) {
    gatedesk::GatewayRecordList one, many;
    for (size_t i = 0; i < stored.size(); ++i) {
      gatedesk::GatewayInfo g;
      // The ids tell apart records whose names differ just in case. For {"OSLO", "oslo"} ids 1 and
      // 3 go and 2, 4, 5, 6, 7 stay; "Oslo" given four times removes 1, 3 and 5 and counts 3.
      g.id = static_cast<uint32_t>(i + 1);
      g.name = stored[i];
      one.AppendRecord(g);
      many.AppendRecord(g);
    }
    size_t removed = 0;
    for (const std::string& name : names) removed += one.RemoveRecordByName(name) ? 1 : 0;
    EXPECT_EQ(many.RemoveRecordsByName(names), removed) << ::testing::PrintToString(names);
    std::vector<uint32_t> a, b;
    for (const auto& g : one.records()) a.push_back(g.id);
    for (const auto& g : many.records()) b.push_back(g.id);
    EXPECT_EQ(b, a) << ::testing::PrintToString(names);
  }
}

TEST(GatewayInfoTest, RemoveInnerDashes) {
  // In these cases a dash goes when a digit follows it and stays at the end or before another
  // dash: "-0-" loses its first dash and keeps its last.
  const std::pair<const char*, const char*> cases[] = {
      {"1-2-3-", "123-"}, {"--", "--"}, {"*-", "*-"}, {"-0-", "0-"}, {"", ""}, {"12", "12"}};
  for (auto [in, out] : cases) EXPECT_EQ(gatedesk::RemoveInnerDashes(in), out) << in;
}

}  // namespace
