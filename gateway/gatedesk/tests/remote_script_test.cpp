#include <gatedesk/RemoteScript.h>
#include <gtest/gtest.h>

namespace {

using gatedesk::AutoDialEntry;
using gatedesk::GatewayAutoDialList;
using gatedesk::RemoteOperationScript;

const std::string kListHeader =
    "@list\r\nentry-number;\r\nstation-name;\r\nstation-address;\r\nrouting-subaddress;\r\nrouting-id-number;\r\n"
    "@end\r\n@command\r\ndelete\r\n@end\r\n";

AutoDialEntry abbr(const char* number, const char* station, const char* address, int kind = 0) {
  AutoDialEntry e;
  e.entryNumber = number;
  e.stationName = station;
  e.address = address;
  e.addressKind = kind;
  return e;
}

AutoDialEntry group(const char* number, const char* name, const char* members, const char* key = "") {
  AutoDialEntry e;
  e.entryNumber = number;
  e.stationName = name;
  e.keyName = key;
  e.memberList = members;
  e.entryType = gatedesk::kEntryProgram;
  e.programKind = gatedesk::kProgramGroup;
  return e;
}

GatewayAutoDialList listOf(const char* model, std::vector<AutoDialEntry> entries) {
  GatewayAutoDialList l;
  l.signature = gatedesk::kAutoDialSigV22;
  l.model = model;
  l.gatewayAlias = "GW";
  l.gatewayEmail = "gw@x";
  l.remotePassword = "pw";
  l.entries = std::move(entries);
  return l;
}

std::string bodyOf(const GatewayAutoDialList& l) {
  RemoteOperationScript s;
  EXPECT_TRUE(gatedesk::BuildUpdateListScript(l, s)) << s.error;
  return s.body;
}

TEST(RemoteScriptTest, SubjectsAndDeleteBody) {
  RemoteOperationScript s;
  ASSERT_TRUE(gatedesk::BuildGetScript(gatedesk::kGetAutoDialList, "pw", s));
  EXPECT_EQ(s.subject, "#get abbr(pw)#");
  EXPECT_EQ(s.body, "");
  ASSERT_TRUE(gatedesk::BuildGetScript(gatedesk::kGetJournal, "pw", s));
  EXPECT_EQ(s.subject, "#get JNL(pw)#");
  ASSERT_TRUE(gatedesk::BuildGetScript(gatedesk::kGetParametersList, "pw", s));
  EXPECT_EQ(s.subject, "#get parameters(pw)#");
  ASSERT_TRUE(gatedesk::BuildDeleteListScript("pw", s));
  EXPECT_EQ(s.subject, "#set abbr(pw)#");
  EXPECT_EQ(s.body,
            "@list\r\nentry-number;\r\nstation-address;\r\nrouting-address;\r\nrouting-id-number;\r\n@end\r\n"
            "@command\r\ndelete\r\n@end\r\n@begin\r\n@end\r\n");
  EXPECT_FALSE(gatedesk::BuildGetScript(gatedesk::kGetJournal, std::string(32, 'p'), s));
  EXPECT_FALSE(gatedesk::BuildGetScript(gatedesk::kGetJournal, "p\r\nx", s));
  EXPECT_FALSE(s.error.empty());
  EXPECT_TRUE(gatedesk::BuildGetScript(gatedesk::kGetJournal, std::string(31, 'p'), s));
}

TEST(RemoteScriptTest, EmptyListsByModel) {
  EXPECT_EQ(bodyOf(listOf("KV-5100", {})), kListHeader + "@begin\r\n@end\r\n");
  EXPECT_EQ(bodyOf(listOf("KV-5200", {})), "@begin\r\n@end\r\n");
}

TEST(RemoteScriptTest, PendingDeletedNumbersAndEntryLines) {
  GatewayAutoDialList l = listOf("KV-5200", {abbr("001", "Office", " 0123 ", 1), abbr("010", "Mail", "m@x"),
                                             abbr("011", "Empty", "", 1)});
  l.deletedNumbers = {"003", "700"};
  RemoteOperationScript s;
  ASSERT_TRUE(gatedesk::BuildUpdateListScript(l, s));
  EXPECT_EQ(s.alias, "GW");
  EXPECT_EQ(s.address, "gw@x");
  EXPECT_EQ(s.subject, "#set abbr(pw)#");
  EXPECT_EQ(s.body,
            "@begin\r\n001;Office;#0123;;;\r\n003;;;;;\r\n010;Mail;m@x;;;\r\n011;Empty;;;;\r\n700;;;;;\r\n@end\r\n");

  // Version 1.1: every entry is a line, deleted numbers are not sent.
  l.signature = gatedesk::kAutoDialSigV11;
  l.entries.push_back(group("1033", "G", "001"));
  EXPECT_EQ(bodyOf(l), "@begin\r\n001;Office;#0123;;;\r\n010;Mail;m@x;;;\r\n011;Empty;;;;\r\n1033;G;;;;\r\n@end\r\n");

  // Key-name models add the trimmed key name.
  AutoDialEntry k = abbr("005", "S", "a@b");
  k.keyName = " KEY ";
  EXPECT_EQ(gatedesk::BuildEntryLine(k, "RZ-1600"), "005;S;KEY;a@b;;;\r\n");
}

TEST(RemoteScriptTest, GroupBlocks) {
  std::string twelve = "001,002,003,004,005,006,007,008,009,010,011,012";
  EXPECT_EQ(gatedesk::BuildGroupBlock(group("1035", "Team", twelve.c_str()), "KV-5200"),
            "@program P03 \"Team\" Group\r\n"
            "001,  002,  003,  004,  005,  \r\n"
            "006,  007,  008,  009,  010,  011,  \r\n"
            "012\r\n@end\r\n");
  EXPECT_EQ(gatedesk::BuildGroupBlock(group("1035", "Team", ""), "KV-5200"), "@program P03 \"Team\" Group\r\n@end\r\n");
  EXPECT_EQ(gatedesk::BuildGroupBlock(group("1010", "T", " 001 - 003 ,, ,005", "K"), "RZ-1600"),
            "@program P10 \"T;K\" Group\r\n001 - 003,  005\r\n@end\r\n");
  EXPECT_EQ(gatedesk::BuildGroupBlock(group("1003", "T", "1", "K"), "RZ-2100"),
            "@program P03 \"T;K\" Group\r\n1\r\n@end\r\n");
  EXPECT_EQ(gatedesk::BuildGroupBlock(group("1044", "T", "1"), "KV-5200"), "@program P012 \"T\" Group\r\n1\r\n@end\r\n");

  // Groups take the pending numbers below them into the entry section and
  // their blocks go after it; POP blocks take none.
  AutoDialEntry pop;
  pop.entryNumber = "1034";
  pop.address = "user1";
  pop.subAddress = "secret";
  pop.addressKind = 1;
  pop.entryType = gatedesk::kEntryProgram;
  pop.programKind = gatedesk::kProgramPop;
  GatewayAutoDialList l = listOf("KV-5200", {abbr("001", "A", "a@b"), pop, group("1035", "G", "001")});
  l.deletedNumbers = {"1034", "1036"};
  EXPECT_EQ(bodyOf(l),
            "@begin\r\n001;A;a@b;;;\r\n1034;;;;;\r\n1036;;;;;\r\n@end\r\n"
            "@program P02 \"user1\" POP\r\nuser;user1\r\npassword;\"secret\"\r\ndelete;off\r\n@end\r\n"
            "@program P03 \"G\" Group\r\n001\r\n@end\r\n");
  pop.keyName = "PK";
  pop.addressKind = 0;
  EXPECT_EQ(gatedesk::BuildPopBlock(pop, "RZ-1600"),
            "@program P34 \"PK\" POP\r\nuser;user1\r\npassword;\"secret\"\r\ndelete;on\r\n@end\r\n");
}

TEST(RemoteScriptTest, LineBreaksInValuesAreRefused) {
  GatewayAutoDialList l = listOf("KV-5200", {abbr("001", "Evil\r\n@command", "a@b")});
  RemoteOperationScript s;
  EXPECT_FALSE(gatedesk::BuildUpdateListScript(l, s));
  EXPECT_NE(s.error.find("001"), std::string::npos);
  gatedesk::GatewayParametersList p;
  p.model = "KV-5200";
  p.defaultDomain = "x\ny";
  EXPECT_FALSE(gatedesk::BuildUpdateParametersScript(p, "pw", s));
}

TEST(RemoteScriptTest, ParametersScripts) {
  gatedesk::GatewayParametersList p;
  p.model = "RZ-1100";
  p.senders = {{"01", "A", "a@x"}, {"05", "B", "b@x"}};
  p.deletedSenderNumbers = {"3", "09"};
  p.relayDomains = {{"01", "relay.x"}};
  p.selectableDomains = {{"01", "sel.x"}};
  p.defaultDomain = "dom";
  p.managerEmail = "m@x";
  p.relayPassword = "rp";
  p.remotePassword = "rm";
  RemoteOperationScript s;
  ASSERT_TRUE(gatedesk::BuildUpdateParametersScript(p, "pw", s));
  EXPECT_EQ(s.subject, "#set parameters(pw)#");
  const std::string system = "@system\r\ndomain;dom\r\nmanager;m@x\r\nrelay;\"rp\"\r\nremote;\"rm\"\r\n@end\r\n";
  EXPECT_EQ(s.body, "@sender\r\n01;A;a@x\r\n03;;;\r\n05;B;b@x\r\n@end\r\n@select-domain\r\n01;sel.x\r\n@end\r\n"
                    "@relay-domain\r\nrelay.x\r\n@end\r\n" + system);
  p.model = "KV-5200";
  ASSERT_TRUE(gatedesk::BuildUpdateParametersScript(p, "pw", s));
  EXPECT_EQ(s.body, "@sender\r\n01;A;a@x\r\n03;;;\r\n05;B;b@x\r\n@end\r\n@domain\r\nrelay.x\r\n@end\r\n" + system);
}

}  // namespace
