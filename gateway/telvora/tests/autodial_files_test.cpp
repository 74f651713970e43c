// The client's auto-dial list reader and its index file.
#include <gtest/gtest.h>

#include <gatecommon/archive.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <telvora/AutoDialFiles.h>

#include <testkit/qt_app.h>
#include <testkit/suite_root.h>

namespace {

using plat::ui::script::Script;
namespace box = plat::ui;

gatedesk::GatewayAutoDialList sampleList(const std::string& path) {
  gatedesk::GatewayAutoDialList l;
  l.path = path;
  l.gatewayAlias = "HQ";
  l.model = "RZ-1600";
  l.gatewayEmail = "gw@hq.example";
  l.relayPassword = "relay";
  gatedesk::AutoDialEntry e;
  e.entryNumber = "001";
  e.stationName = "Sales";
  e.address = "5551234";
  e.keyName = "K1";
  e.programKind = gatedesk::kProgramGroup;
  e.memberList = "002,005-009";
  l.entries = {e};
  return l;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  return gatecommon::writeArchiveFile(path, bytes);
}

TEST(AutoDialListFile, SignaturesDecideTheLayout) {
  testkit::qtApp();
  testkit::TempRoot root;
  const std::string v22 = root.at("hq.gwa"), v11 = root.at("old.gwa");
  auto list = sampleList(v22);
  ASSERT_TRUE(writeBytes(v22, list.Encode(gatedesk::ListForm::V22)));
  list.path = v11;
  ASSERT_TRUE(writeBytes(v11, list.Encode(gatedesk::ListForm::V11)));

  telvora::AutoDialList read;
  ASSERT_TRUE(read.Load(v22));
  EXPECT_EQ(read.signature, "GW_AB_SIG_VER22");
  EXPECT_EQ(read.path, v22);
  EXPECT_EQ(read.model, "RZ-1600");
  EXPECT_EQ(read.gatewayEmail, "gw@hq.example");
  EXPECT_EQ(read.relayPassword, "relay");
  ASSERT_EQ(read.entries.size(), 1u);
  EXPECT_EQ(read.entries[0].keyName, "K1");
  EXPECT_EQ(read.entries[0].memberList, "002,005-009");
  EXPECT_EQ(read.entries[0].programKind, 0);

  ASSERT_TRUE(read.Load(v11));
  EXPECT_EQ(read.signature, "GW_AB_SIG");
  EXPECT_EQ(read.model, "UNKNOWN");
  EXPECT_EQ(read.gatewayEmail, "");
  ASSERT_EQ(read.entries.size(), 1u);
  EXPECT_EQ(read.entries[0].programKind, -1);
  EXPECT_EQ(read.entries[0].memberList, "");
  EXPECT_EQ(read.entries[0].stationName, "Sales");

  // A missing file leaves the list as it was, without a message.
  EXPECT_FALSE(read.Load(root.at("missing.gwa")));
  EXPECT_EQ(read.path, v11);
}

TEST(AutoDialListFile, OtherSignaturesAndShortFilesAreReported) {
  testkit::qtApp();
  testkit::TempRoot root;
  const std::string path = root.at("bad.gwa");
  gatecommon::ArchiveWriter w;
  w.putText("gw_ab_sig_ver2");
  w.putText("HQ");
  w.putText("x");
  w.putInt32(0);
  ASSERT_TRUE(writeBytes(path, w.bytes()));
  Script script;
  script.messageBox(box::id::Ok, "Not an Auto-Dial List file.");
  telvora::AutoDialList read;
  EXPECT_FALSE(read.Load(path));
  EXPECT_EQ(read.gatewayAlias, "HQ");
  EXPECT_TRUE(read.entries.empty());

  // Cut inside the second entry: the first is kept, the path is named.
  auto list = sampleList(path);
  list.entries.push_back(list.entries[0]);
  list.entries[1].entryNumber = "002";
  std::vector<uint8_t> bytes = list.Encode(gatedesk::ListForm::V22);
  bytes.resize(bytes.size() - 3);
  ASSERT_TRUE(writeBytes(path, bytes));
  script.messageBox(box::id::Ok, "\"" + path + "\" ends before");
  ASSERT_TRUE(read.Load(path));
  ASSERT_EQ(read.entries.size(), 1u);
  EXPECT_EQ(read.entries[0].entryNumber, "001");
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST(AutoDialIndex, RoundTripAndEditing) {
  testkit::qtApp();
  testkit::TempRoot root;
  telvora::AutoDialListIndex index;
  index.filePath = root.at("VornADGW.ini");
  EXPECT_FALSE(index.Load());
  EXPECT_EQ(index.version, "10");
  EXPECT_FALSE(index.Add("", "x.gwa"));
  EXPECT_FALSE(index.Add("HQ", ""));
  ASSERT_TRUE(index.Add("HQ", "C:\\lists\\hq.gwa"));
  ASSERT_TRUE(index.Add("Branch", "/lists/branch.gwa"));
  ASSERT_TRUE(index.Add("branch", "/lists/other.gwa"));
  EXPECT_TRUE(index.Replace("hq", "Office", "/lists/office.gwa"));
  EXPECT_TRUE(index.Remove("BRANCH"));
  EXPECT_FALSE(index.Remove("nobody"));
  EXPECT_EQ(index.count, 1);
  ASSERT_TRUE(index.Save());

  gatecommon::ArchiveWriter expected;
  expected.putText("10");
  expected.putText("");
  expected.putInt32(1);
  expected.putText("Office");
  expected.putText("/lists/office.gwa");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(gatecommon::readArchiveFile(index.filePath, bytes));
  EXPECT_EQ(bytes, expected.bytes());

  telvora::AutoDialListIndex again;
  again.filePath = index.filePath;
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.pairs, index.pairs);
}

TEST(AutoDialIndex, ForeignVersionAndShortFiles) {
  testkit::qtApp();
  testkit::TempRoot root;
  telvora::AutoDialListIndex index;
  index.filePath = root.at("VornADGW.ini");
  gatecommon::ArchiveWriter w;
  w.putText("11");
  w.putText("r");
  w.putInt32(1);
  w.putText("HQ");
  w.putText("hq.gwa");
  ASSERT_TRUE(writeBytes(index.filePath, w.bytes()));
  EXPECT_FALSE(index.Load());
  EXPECT_TRUE(index.pairs.empty());
  EXPECT_EQ(index.version, "11");  // what the next save writes

  // Three pairs declared, one and a half present: one kept, the count
  // follows, and the next save writes a whole file.
  gatecommon::ArchiveWriter s;
  s.putText("10");
  s.putText("");
  s.putInt32(3);
  s.putText("HQ");
  s.putText("hq.gwa");
  s.putText("Branch");
  ASSERT_TRUE(writeBytes(index.filePath, s.bytes()));
  Script script;
  script.messageBox(box::id::Ok, index.filePath);
  ASSERT_TRUE(index.Load());
  EXPECT_EQ(index.count, 1);
  ASSERT_EQ(index.pairs.size(), 1u);
  ASSERT_TRUE(index.Save());
  telvora::AutoDialListIndex again;
  again.filePath = index.filePath;
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.count, 1);
  EXPECT_EQ(script.unanswered(), 0u);

  // A file that cannot be written: the system's text.
  index.filePath = root.at("no/such/folder/VornADGW.ini");
  script.messageBox(box::id::Ok);
  EXPECT_FALSE(index.Save());
}

}  // namespace
