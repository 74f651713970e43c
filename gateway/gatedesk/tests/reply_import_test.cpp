#include <gatedesk/ReplyImport.h>
#include <gtest/gtest.h>
#include <testkit/suite_root.h>

namespace {

using gatedesk::GatewayAutoDialList;
using gatedesk::GatewayParametersList;

std::string replyOf(const char* model, const std::string& rest) {
  return std::string("#Journal of the machine\r\n#MODEL ") + model +
         "\r\n#LINE 1\r\n#LINE 2\r\n#EMAIL ADDRESS :  gw@example.com \r\n" + rest;
}

GatewayAutoDialList importText(const std::string& text, bool ok = true) {
  GatewayAutoDialList l;
  gatedesk::ImportResult r = gatedesk::ImportAutoDialReplyText(l, text, "/r/reply.txt", false);
  EXPECT_EQ(r.ok, ok) << text;
  return l;
}

TEST(ReplyImportTest, ModelAndAddress) {
  std::string model, email;
  EXPECT_TRUE(gatedesk::FindReplyModelAndAddress(replyOf("RZ-1600", ""), model, email));
  EXPECT_EQ(model, "RZ-1600");
  EXPECT_EQ(email, "gw@example.com");
  // "TW-330" is tested first; the model must stand on an information line.
  EXPECT_FALSE(gatedesk::FindReplyModelAndAddress("KV-5200\r\n#TW-330 KV-5200\r\n", model, email));
  EXPECT_EQ(model, "TW-330");

  GatewayAutoDialList l;
  EXPECT_EQ(gatedesk::ImportAutoDialReplyText(l, "no model\r\n", "r.txt", false).message, gatedesk::kNoModelMessage);
  EXPECT_EQ(gatedesk::ImportAutoDialReplyText(l, "#KV-5200\r\n", "r.txt", false).message, gatedesk::kNoEmailMessage);
}

TEST(ReplyImportTest, EntrySection) {
  GatewayAutoDialList l = importText(replyOf("KV-5200", "@begin\r\n001;Office;#0123;;;\r\n1001;Sales;KEY1;\r\n"
                                                         "1033;Prog;p@x;sub;tsi;\r\n@end\r\n"));
  ASSERT_EQ(l.entries.size(), 3u);
  EXPECT_EQ(l.path, "/r/reply.gwa");
  EXPECT_EQ(l.model, "KV-5200");
  EXPECT_EQ(l.gatewayAlias, "gw@example.com");
  EXPECT_EQ(l.entries[0].address, "0123");
  EXPECT_EQ(l.entries[0].addressKind, 1);
  EXPECT_EQ(l.entries[0].entryType, 0);
  EXPECT_EQ(l.entries[1].entryType, 1);
  EXPECT_EQ(l.entries[1].address, "KEY1");
  EXPECT_EQ(l.entries[1].addressKind, 0);
  EXPECT_EQ(l.entries[2].programKind, 2);
  EXPECT_EQ(l.entries[2].subAddress, "sub");
  EXPECT_EQ(l.entries[2].tsi, "tsi");

  l = importText(replyOf("RZ-1600", "@begin\r\n1001;Sales;KEY1;\r\n@end\r\n"));
  ASSERT_EQ(l.entries.size(), 1u);
  EXPECT_EQ(l.entries[0].entryType, 2);
  EXPECT_EQ(l.entries[0].programKind, 2);
  EXPECT_EQ(l.entries[0].keyName, "KEY1");
  EXPECT_EQ(l.entries[0].stationName, "Sales");

  // Out of range, no "@end", no "@begin" except on a KV-5100, overlong fields.
  importText(replyOf("KV-5200", "@begin\r\n1041;X;a@b;\r\n@end\r\n"), false);
  importText(replyOf("KV-5200", "@begin\r\n001;X;a@b;\r\n"), false);
  importText(replyOf("KV-5200", ""), false);
  EXPECT_TRUE(importText(replyOf("KV-5100", "")).entries.empty());
  importText(replyOf("KV-5200", "@begin\r\n001;" + std::string(128, 'n') + ";\r\n@end\r\n"), false);
  importText(replyOf("KV-5200", "@begin\r\n001;" + std::string(127, 'n') + ";\r\n@end\r\n"));

  // A section starting with "#x" has no entries; "##" is parsed.
  EXPECT_TRUE(importText(replyOf("KV-5200", "@begin\r\n#no entries\r\n001;A;a@b;\r\n@end\r\n")).entries.empty());
  EXPECT_EQ(importText(replyOf("KV-5200", "@begin\r\n##\r\n001;A;a@b;\r\n@end\r\n")).entries.size(), 2u);
}

TEST(ReplyImportTest, ProgramBlocks) {
  GatewayAutoDialList l = importText(replyOf(
      "KV-5100", "@begin\r\n@end\r\n@program P03 \"Team\" Group\r\n001,002,\r\n003\r\n\r\n@end\r\n"
                 "@program P04 \"x\" pop\r\nUSER;bob\r\npassword; \"pw\" \r\ndelete;OFF\r\n@end\r\n"
                 "@program P05 \"y\" Other\r\n@end\r\n"));
  ASSERT_EQ(l.entries.size(), 2u);
  EXPECT_EQ(l.entries[0].entryNumber, "1035");
  EXPECT_EQ(l.entries[0].memberList, "001,002,003, ");
  EXPECT_EQ(l.entries[0].programKind, 0);
  EXPECT_EQ(l.entries[1].entryNumber, "1036");
  EXPECT_EQ(l.entries[1].address, "bob");
  EXPECT_EQ(l.entries[1].subAddress, "pw");
  EXPECT_EQ(l.entries[1].addressKind, 1);
  EXPECT_EQ(l.entries[1].stationName, "");

  l = importText(replyOf("RZ-2100", "@begin\r\n@end\r\n@program P12 \"Grp;KEY\" Group\r\n1\r\n@end\r\n"
                                    "@program P01 \"p\" POP\r\ndelete;on\r\n@end\r\n"));
  ASSERT_EQ(l.entries.size(), 2u);
  EXPECT_EQ(l.entries[0].entryNumber, "1012");
  EXPECT_EQ(l.entries[0].stationName, "Grp");
  EXPECT_EQ(l.entries[0].keyName, "KEY");
  EXPECT_EQ(l.entries[1].addressKind, 0);
  EXPECT_EQ(l.entries[1].keyName, "p");

  // Tokens beyond their bounds refuse the reply.
  importText(replyOf("KV-5200", "@begin\r\n@end\r\n@program P123456789012 \"T\" Group\r\n@end\r\n"), false);
  importText(replyOf("KV-5200", "@begin\r\n@end\r\n@program P03 \"" + std::string(60, 'n') + "\" Group\r\n@end\r\n"),
             false);
}

TEST(ReplyImportTest, WritesTheListBesideTheText) {
  testkit::TempRoot root;
  const std::string text = root.at("reply.txt");
  ASSERT_TRUE(testkit::writeFile(text, replyOf("KV-5200", "@begin\r\n001;A;a@b;\r\n@end\r\n")));
  GatewayAutoDialList l;
  ASSERT_TRUE(gatedesk::ImportAutoDialReply(l, text).ok);
  GatewayAutoDialList back;
  ASSERT_TRUE(back.Read(root.at("reply.gwa")));
  EXPECT_EQ(back.entries, l.entries);
  EXPECT_FALSE(gatedesk::ImportAutoDialReply(l, root.at("none.txt")).ok);

  const std::string params = root.at("params.txt");
  ASSERT_TRUE(testkit::writeFile(params, "#RZ-1600\r\n@sender\r\n01;S;s@x\r\n@end\r\n"));
  GatewayParametersList p;
  ASSERT_TRUE(gatedesk::ImportParametersReply(p, params).ok);
  GatewayParametersList pback;
  ASSERT_TRUE(pback.Read(root.at("params.gwp")));
  EXPECT_EQ(pback.model, "RZ-1600");
  EXPECT_EQ(pback.senders, p.senders);
}

TEST(ReplyImportTest, ParametersReply) {
  const std::string reply =
      "#KV-5100 parameters\r\n#EMAIL : m@x\r\n# SUBNET MASK :   255.0.0.0  \r\n#DNS SERVER\r\n"
      "@sender\r\n01;Sales;s@x\r\n02;;b@x\r\n;;;\r\n#comment\r\n@end\r\n"
      "@domain\r\n  relay.x\r\n@end\r\n"
      "@select-domain\r\n01;sel\r\n@end\r\n"
      "@system\r\nDOMAIN;\"dom\"\r\nmanager;m@x\r\nrelay;\"r p\"\r\nremote; \"rm\" \r\n@end\r\n";
  GatewayParametersList p;
  ASSERT_TRUE(gatedesk::ImportParametersReplyText(p, reply, "/d/r.txt", false).ok);
  EXPECT_EQ(p.path, "/d/r.gwp");
  EXPECT_EQ(p.model, "KV-5200");
  ASSERT_EQ(p.senders.size(), 2u);
  EXPECT_EQ(p.senders[1].senderName, "b@x");  // the empty field lets the address move up
  ASSERT_EQ(p.relayDomains.size(), 1u);
  EXPECT_EQ(p.relayDomains[0].domainName, "  relay.x");
  EXPECT_EQ(p.relayDomains[0].entryNumber, "01");
  EXPECT_TRUE(p.selectableDomains.empty());
  EXPECT_EQ(p.defaultDomain, "\"dom\"");
  EXPECT_EQ(p.relayPassword, "r p");
  EXPECT_EQ(p.remotePassword, "rm");
  EXPECT_EQ(p.machineEmail, "m@x");
  EXPECT_EQ(p.subnetMask, "255.0.0.0");
  EXPECT_EQ(p.dnsServer, "");

  const std::string rz = "#TW-330\r\n@select-domain\r\n01; sel\r\nnosemicolon\r\n@end\r\n@domain\r\nx\r\n@end\r\n"
                         "@relay-domain\r\nr1\r\n@end\r\n";
  ASSERT_TRUE(gatedesk::ImportParametersReplyText(p, rz, "/d/r.txt", false).ok);
  EXPECT_EQ(p.model, "RZ-2100");
  ASSERT_EQ(p.selectableDomains.size(), 1u);
  EXPECT_EQ(p.selectableDomains[0].domainName, " sel");
  ASSERT_EQ(p.relayDomains.size(), 1u);
  EXPECT_EQ(p.relayDomains[0].domainName, "r1");
  EXPECT_EQ(gatedesk::ImportParametersReplyText(p, "@sender\r\n", "r.txt", false).message, gatedesk::kNoModelMessage);
}

}  // namespace
