#include <gatecommon/archive.h>
#include <gatecommon/AutoDialList.h>
#include <gtest/gtest.h>
#include <testkit/suite_root.h>

namespace {

using gatedesk::AutoDialEntry;
using gatedesk::GatewayAutoDialList;

AutoDialEntry entryOf(const char* number, const char* station, int type, int kind) {
  AutoDialEntry e;
  e.entryNumber = number;
  e.stationName = station;
  e.address = "a@b";
  e.subAddress = "12";
  e.tsi = "T";
  e.addressKind = 0;
  e.entryType = type;
  e.programKind = kind;
  e.memberList = kind == 0 ? "001, 002" : "";
  e.keyName = "K";
  return e;
}

GatewayAutoDialList sampleList(const std::string& path) {
  GatewayAutoDialList l;
  l.path = path;
  l.gatewayAlias = "gw";
  l.remotePassword = "SECRETPW";
  l.model = "KV-5200";
  l.gatewayEmail = "gw@example.com";
  l.relayPassword = "rp";
  l.deletedNumbers = {"003"};
  l.entries = {entryOf("001", "One", 0, -1), entryOf("1033", "Grp", 2, 0)};
  return l;
}

TEST(AutoDialListTest, Version22BytesAndRoundTripWithoutRemotePassword) {
  testkit::TempRoot root;
  GatewayAutoDialList l = sampleList(root.at("a.gwa"));
  ASSERT_TRUE(l.Write());
  std::string bytes = testkit::readFile(l.path);
  EXPECT_EQ(bytes.find("SECRETPW"), std::string::npos);
  // Header: signature, alias, path, both counts, model, address, relay, deleted.
  gatecommon::ArchiveWriter w;
  w.putText("GW_AB_SIG_VER22");
  w.putText("gw");
  w.putText(l.path);
  w.putInt32(2);
  w.putInt32(2);
  w.putText("KV-5200");
  w.putText("gw@example.com");
  w.putText("rp");
  w.putInt32(1);
  w.putText("003");
  w.putText("001");
  w.putText("One");
  w.putText("a@b");
  w.putText("12");
  w.putText("T");
  w.putInt32(0);
  w.putInt32(0);
  w.putInt32(-1);
  w.putText("");
  w.putText("K");
  const auto& want = w.bytes();
  ASSERT_GE(bytes.size(), want.size());
  EXPECT_EQ(bytes.substr(0, want.size()), std::string(want.begin(), want.end()));

  GatewayAutoDialList back;
  ASSERT_TRUE(back.Read(l.path));
  EXPECT_EQ(back.entries, l.entries);
  EXPECT_EQ(back.deletedNumbers, l.deletedNumbers);
  EXPECT_EQ(back.model, "KV-5200");
  EXPECT_TRUE(back.remotePassword.empty());
}

TEST(AutoDialListTest, Version2ReadsAndWritesBackAs22) {
  testkit::TempRoot root;
  gatecommon::ArchiveWriter w;
  w.putText("GW_AB_SIG_VER2");
  w.putText("");  // empty alias takes the address
  w.putText("elsewhere.gwa");
  w.putInt32(1);
  w.putInt32(1);
  w.putText("RZ-1100");
  w.putText("gw@x");
  w.putText("");
  w.putInt32(0);
  w.putText("005");
  w.putText("S");
  w.putText("#1");
  w.putText("");
  w.putText("");
  w.putInt32(1);
  w.putInt32(0);
  w.putInt32(-1);
  w.putText("");
  const std::string path = root.at("v2.gwa");
  ASSERT_TRUE(gatecommon::writeArchiveFile(path, w.bytes()));
  GatewayAutoDialList l;
  ASSERT_TRUE(l.Read(path));
  EXPECT_EQ(l.path, path);
  EXPECT_EQ(l.gatewayAlias, "gw@x");
  ASSERT_EQ(l.entries.size(), 1u);
  EXPECT_EQ(l.entries[0].keyName, "");
  ASSERT_TRUE(l.Write());
  GatewayAutoDialList again;
  ASSERT_TRUE(again.Read(path));
  EXPECT_EQ(again.signature, "GW_AB_SIG_VER22");
  EXPECT_EQ(again.entries, l.entries);

  // Truncated files and foreign signatures fail.
  std::vector<uint8_t> cut(w.bytes().begin(), w.bytes().end() - 1);
  EXPECT_FALSE(l.Decode(cut, path));
  gatecommon::ArchiveWriter other;
  other.putText("GW_OTHER");
  other.putText("");
  other.putText("");
  other.putInt32(0);
  EXPECT_FALSE(l.Decode(other.bytes(), path));
  EXPECT_FALSE(l.Read(root.at("missing.gwa")));
}

TEST(AutoDialListTest, Form11DropsProgramFields) {
  testkit::TempRoot root;
  GatewayAutoDialList l = sampleList(root.at("old.gwa"));
  ASSERT_TRUE(l.Write(gatedesk::ListForm::V11));
  gatecommon::ArchiveWriter w;
  w.putText("GW_AB_SIG");
  w.putText("gw");
  w.putText(l.path);
  w.putInt32(2);
  w.putInt32(2);
  w.putText("001");
  std::string bytes = testkit::readFile(l.path);
  EXPECT_EQ(bytes.substr(0, w.bytes().size()), std::string(w.bytes().begin(), w.bytes().end()));
  GatewayAutoDialList back;
  ASSERT_TRUE(back.Read(l.path));
  EXPECT_EQ(back.model, "UNKNOWN");
  ASSERT_EQ(back.entries.size(), 2u);
  for (const AutoDialEntry& e : back.entries) {
    EXPECT_EQ(e.programKind, -1);
    EXPECT_TRUE(e.memberList.empty());
    EXPECT_TRUE(e.keyName.empty());
  }
  EXPECT_EQ(back.entries[1].entryType, 2);
}

TEST(AutoDialListTest, EntryOperations) {
  GatewayAutoDialList l = sampleList("x.gwa");
  l.deletedNumbers = {"003", "010"};
  l.entries.insert(l.entries.begin() + 1, entryOf("005", "Five", 0, -1));
  AutoDialEntry out;
  EXPECT_TRUE(l.HasEntryNumber("5"));
  EXPECT_FALSE(l.FindEntry("5", out));
  EXPECT_TRUE(l.FindEntry("005", out));
  out.stationName = "Changed";
  EXPECT_TRUE(l.ReplaceEntry("005", out));
  EXPECT_EQ(l.entries[1].stationName, "Changed");
  EXPECT_TRUE(l.RemoveEntry("005"));
  EXPECT_EQ(l.deletedNumbers, (std::vector<std::string>{"003", "005", "010"}));
  EXPECT_FALSE(l.RemoveEntry("005"));

  GatewayAutoDialList old = sampleList("y.gwa");
  old.model = "KV-5100";
  old.deletedNumbers.clear();
  EXPECT_TRUE(old.RemoveEntry("001"));
  EXPECT_TRUE(old.deletedNumbers.empty());

  testkit::TempRoot root;
  GatewayAutoDialList fresh;
  ASSERT_TRUE(fresh.CreateNew(root.at("new.gwa"), "RZ-1600"));
  GatewayAutoDialList back;
  ASSERT_TRUE(back.Read(root.at("new.gwa")));
  EXPECT_EQ(back.model, "RZ-1600");
  EXPECT_TRUE(back.entries.empty());
}

}  // namespace
