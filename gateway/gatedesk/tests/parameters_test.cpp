/*
 * Checks the parameters list as a file and as a printed report. Lists are written, read back and
 * compared, and older layouts are built by hand with the archive writer, so the order of the put
 * calls is the file format itself. The report is compared with its exact text, then followed as a
 * file from its creation to its removal.
 */
#include <gatecommon/archive.h>
#include <gatedesk/ParametersList.h>
#include <gatedesk/ParametersReport.h>
#include <gtest/gtest.h>
#include <plat/file.h>
#include <testkit/suite_root.h>

namespace {

using gatedesk::GatewayParametersList;

TEST(ParametersListTest, V21ReadsAndWritesBackAsV22) {
  testkit::TempRoot root;
  gatecommon::ArchiveWriter w;
  w.putText("GW_PARM_LIST_SIG_V21");
  w.putText("p");
  w.putText("RZ-1100");
  // Three counts, each 1, come before the texts they count: one deleted number, one sender of
  // three texts and one relay domain.
  w.putInt32(1);
  w.putInt32(1);
  w.putInt32(1);
  w.putText("02");
  for (const char* t : {"01", "Sales", "s@x", "relay.example"}) w.putText(t);
  for (const char* t : {"dom", "mgr@x", "rp", "remote"}) w.putText(t);
  // The eight internet texts are numbered so that a shift shows: the last, i7, must arrive as the
  // POP user name.
  for (int i = 0; i < 8; ++i) w.putText("i" + std::to_string(i));
  const std::string path = root.at("l.gwp");
  ASSERT_TRUE(gatecommon::writeArchiveFile(path, w.bytes()));
  GatewayParametersList l;
  ASSERT_TRUE(l.Read(path));
  // Reading already raises the signature in memory, so the next Write stores the newer layout.
  EXPECT_EQ(l.signature, gatedesk::kParamsSigV22);
  EXPECT_EQ(l.deletedSenderNumbers, std::vector<std::string>{"02"});
  ASSERT_EQ(l.relayDomains.size(), 1u);
  // The older layout holds only the name of a relay domain, so its entry number stays empty.
  EXPECT_EQ(l.relayDomains[0].entryNumber, "");
  EXPECT_EQ(l.popUserName, "i7");
  ASSERT_TRUE(l.Write());
  GatewayParametersList back;
  ASSERT_TRUE(back.Read(path));
  EXPECT_EQ(back.senders, l.senders);
  EXPECT_TRUE(back.selectableDomains.empty());
  // A V22 file ends with the selectable-domain count.
  std::string bytes = testkit::readFile(path);
  // The four zero bytes are that count, 0, as a 32-bit integer.
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0'));

  // Another signature: no internet texts; a short file fails.
  gatecommon::ArchiveWriter o;
  o.putText("OLD");
  o.putText("p");
  o.putText("KV-5200");
  for (int i = 0; i < 3; ++i) o.putInt32(0);
  // The last of these four texts is the remote password. The layout ends here, without the eight
  // internet texts.
  for (int i = 0; i < 4; ++i) o.putText("s");
  EXPECT_TRUE(l.Decode(o.bytes(), path));
  EXPECT_EQ(l.remotePassword, "s");
  // One byte less cuts into the last text, and decoding must report this and not accept a partial
  // list.
  std::vector<uint8_t> cut(o.bytes().begin(), o.bytes().end() - 1);
  EXPECT_FALSE(l.Decode(cut, path));
}

TEST(ParametersListTest, CreateNewReadsBackEmpty) {
  testkit::TempRoot root;
  GatewayParametersList l;
  // CreateNew writes the file at once; a second object can read it without a call to Write.
  ASSERT_TRUE(l.CreateNew(root.at("n.gwp")));
  GatewayParametersList back;
  ASSERT_TRUE(back.Read(root.at("n.gwp")));
  EXPECT_EQ(back.model, "KV-5200");
  EXPECT_TRUE(back.senders.empty() && back.relayDomains.empty() && back.selectableDomains.empty());
  EXPECT_TRUE(back.defaultDomain.empty() && back.ipAddress.empty() && back.popUserName.empty());
}

TEST(ParametersReportTest, ReportTextIsExact) {
  GatewayParametersList l;
  l.senders = {{"01", "Sales", "s@x"}};
  // Ten domains bring the report to a two-digit position. The number printed is the place in the
  // list, not the entry number: the selectable domain 07 appears as (1).
  for (int i = 1; i <= 10; ++i) l.relayDomains.push_back({"", "d" + std::to_string(i)});
  l.selectableDomains = {{"07", "sel"}};
  l.defaultDomain = "dom";
  l.managerEmail = "m@x";
  l.relayPassword = "secret";
  l.ipAddress = "10.0.0.1";
  const std::string t = gatedesk::ParametersReportText(l);
  // The sender columns are padded to 16 characters: 01 takes 14 blanks and Sales 11.
  const std::string want =
      "\r\n\r\n\r\n****************** SENDER LIST ***********************\r\n"
      "\r\n\r\n\r\nEntry Number\tStation Name\tEmail Address\r\n" +
      std::string(53, '-') + "\r\n" + "01" + std::string(14, ' ') + "Sales" + std::string(11, ' ') + "s@x\r\n" +
      "\r\n\r\n******************** DOMAIN NAMES ********************\r\n\r\nDOMAIN NAME\r\n"
      "\t\t(1)\t:\td1\r\n\t\t(2)\t:\td2\r\n\t\t(3)\t:\td3\r\n\t\t(4)\t:\td4\r\n\t\t(5)\t:\td5\r\n"
      "\t\t(6)\t:\td6\r\n\t\t(7)\t:\td7\r\n\t\t(8)\t:\td8\r\n\t\t(9)\t:\td9\r\n\t\t(10)\t:\td10\r\n"
      "\r\n\r\n*************** SELECTABLE DOMAIN NAMES ***************\r\n\r\nSELECTABLE DOMAIN NAME\r\n"
      "\t\t(1)\t:\tsel\r\n"
      "\r\n\r\n***************** SYSTEM PARAMETERS ******************\r\n\r\n"
      "DEFAULT DOMAIN\t\t:\tdom\r\nMANAGER's EMAIL ADDR\t:\tm@x\r\n"
      "RELAY PASSWORD\t\t:\t*****\r\nREMOTE PASSWORD\t\t:\t*****\r\n"
      "\r\n\r\n**************** INTERNET PARAMETERS *****************\r\n\r\n"
      "EMAIL ADDRESS\t\t:\t\r\nIP ADDRESS\t\t:\t10.0.0.1\r\nSUBNET MASK\t\t:\t\r\nSMTP SERVER\t\t:\t\r\n"
      "DEFAULT ROUTER\t\t:\t\r\nDNS SERVER\t\t:\t\r\nPOP SERVER\t\t:\t\r\nPOP USER NAME\t\t:\t\r\n";
  EXPECT_EQ(t, want);
  // Passwords are shown as five stars whatever they hold; the remote password is empty here and
  // looks the same as the relay password.
  EXPECT_EQ(t.find("secret"), std::string::npos);
}

TEST(ParametersReportTest, PathRuleAndFileLife) {
  // Only a dot in the file name starts an extension; the one in the folder gw.a is left alone.
  EXPECT_EQ(gatedesk::ParametersReportPath("/d/gw.a/list.gwp"), "/d/gw.a/list.txt");
  EXPECT_EQ(gatedesk::ParametersReportPath("/d/gw.a/list"), "/d/gw.a/list.txt");
  testkit::TempRoot root;
  GatewayParametersList l;
  l.path = root.at("p.gwp");
  // Declared outside the block, since the path is needed after the report object is gone.
  std::string report;
  {
    gatedesk::ParametersReportFile file;
    std::string error;
    ASSERT_TRUE(file.Write(l, error));
    report = file.path();
    EXPECT_EQ(report, root.at("p.txt"));
    EXPECT_NE(testkit::readFile(report).find("SENDER LIST"), std::string::npos);
    l.path = root.at("missing/q.gwp");
    EXPECT_FALSE(file.Write(l, error));
    EXPECT_NE(error.find("q.txt"), std::string::npos);
    // A failed write keeps the path of the earlier report, so the object still knows which file to
    // remove.
    EXPECT_EQ(file.path(), report);
  }
  std::vector<uint8_t> gone;
  // The report file lives as long as its object: leaving the block removed it, and reading it must
  // fail.
  EXPECT_NE(plat::file::readWhole(report, gone), plat::file::Status::Ok);
}

}  // namespace
