// The network-scanner pieces in process with the real outside libraries:
// the settings reload with the registration, the address record (whose
// password never reaches the log), and the receive callback's conversion.
#include "netscan.h"

#include <mfp/settings.h>

#include <plat/path.h>
#include <plat/registry.h>
#include <testkit/fixture.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace porter {
namespace {

constexpr const char* kMfp = "SOFTWARE\\RQTN\\Norvalent-QLS\\MFP Control";
constexpr const char* kNs = "SOFTWARE\\RQTN\\Norvalent-QLS\\Network Scanner";

std::string programDir() {
  const char* dir = std::getenv("NORVALENT_PROGRAM_DIR");
  return std::string(dir != nullptr ? dir : ".") + "/";
}

class NetScanTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    cfg = rootPath("PtlCtrl.cfg");
    std::ofstream(cfg) << "[Network Scanner]\nProtocol=2\nLpdPortNo=5515\nAdRegPortNo=8765\nRecvFileMax=4\n"
                       << "[" << kNs << "]\nSearch Word=from the seed\n";
    scanFolder = rootPath("scan");
    ASSERT_TRUE(plat::path::ensureFolder(scanFolder));
    for (const char* key : {kMfp, kNs}) {
      plat::registry::Key k;
      ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, key, k), plat::registry::Result::Ok);
    }
    auto text = [](const char* key, const char* name, const std::string& v) {
      ASSERT_TRUE(mfp::WriteRegString(mfp::HKEY_LOCAL_MACHINE, key, name, v.c_str(), static_cast<uint32_t>(v.size())));
    };
    auto number = [](const char* key, const char* name, uint32_t v) {
      ASSERT_TRUE(mfp::WriteRegDword(mfp::HKEY_LOCAL_MACHINE, key, name, v));
    };
    text(kMfp, "Scanner Data Path", scanFolder);
    number(kMfp, "Scanner Application Mode", 7);
    number(kMfp, "Scanner File Format", 1);
    text(kNs, "Dest Name", "Front desk scanner destination, longer than its field");
    text(kNs, "Key Name", "desk");
    text(kNs, "Login Name", "scanuser");
    text(kNs, "Pass Word", "s3cret-pass");
    text(kNs, "Directory", "/scans");
    number(kNs, "Format", 2);
    number(kNs, "Original Mode", 1);
    number(kNs, "Resolution", 3);
    number(kNs, "Group ID Used", 1);
    number(kNs, "Group ID", 5);
    number(kNs, "Auto Update", 0);
    number(kNs, "Lease Second", 600);
    std::memset(&table, 0, sizeof table);
    std::memset(&job, 0, sizeof job);
    table.lpJobBlock = &job;
    std::snprintf(table.MfpSubkey, sizeof table.MfpSubkey, "%s", kMfp);
    table.ReceiveNotice = 1;
    handoff = std::make_unique<Handoff>(table, 0);
    net = std::make_unique<NetScan>(table, *handoff, cfg, kNs);
    net->log = [this](int32_t code, std::string_view line) { logged += std::to_string(code) + " " + std::string(line) + "\n"; };
  }
  void TearDown() override {
    net.reset();
    handoff.reset();
    SuiteRootTest::TearDown();
  }
  // The arriving-job record and items for a file with an optional data format item.
  int32_t arrive(const std::string& path, int format = -1) {
    uint8_t record[kArrivingJobSize] = {};
    std::memcpy(record + kArrivingPathAt, path.data(), path.size());
    uint8_t items[2 * kControlItemSize] = {};
    int32_t count = 1;
    items[0] = 1;  // a host item
    if (format >= 0) {
      items[kControlItemSize] = kItemDataFormat;
      items[kControlItemSize + 2] = static_cast<uint8_t>(format);
      count = 2;
    }
    std::memcpy(record + kArrivingItemCountAt, &count, 4);
    return net->received(record, items);
  }

  std::string cfg, scanFolder, logged;
  mfp::MfpSystemTable table;
  mfp::MfpJobBlock job;
  std::unique_ptr<Handoff> handoff;
  std::unique_ptr<NetScan> net;
};

TEST_F(NetScanTest, SettingsRegistrationAndTheAddressRecord) {
  ASSERT_EQ(net->load(programDir()), 0) << logged;
  EXPECT_EQ(net->reload(true), 0) << logged;
  EXPECT_EQ(std::string(table.ScannerDataPath), scanFolder + "/");
  EXPECT_EQ(table.ScannerAppMode, 7);
  EXPECT_EQ(table.ScannerFileFormat, 1);
  EXPECT_EQ(table.GroupId, 5u);
  EXPECT_EQ(table.LeaseSecond, -1);  // "Auto Update" 0
  uint8_t record[kAddressRecordSize];
  std::memset(record, 0xAA, sizeof record);
  ASSERT_EQ(net->addressInfo(record, 0x0A01A8C0), 0);  // 192.168.1.10
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 40), "Front desk scanner destination, longer t");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 40)), "desk");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 60)), "from the seed");
  uint32_t ip;
  std::memcpy(&ip, record + 80, 4);
  EXPECT_EQ(ip, 0x0A01A8C0u);
  EXPECT_EQ(record[84], 2);
  EXPECT_EQ(record[85], 1);
  EXPECT_EQ(record[86], 3);
  EXPECT_EQ(record[87], 2);
  EXPECT_EQ(record[88], 5515 >> 8);
  EXPECT_EQ(record[89], 5515 & 0xFF);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 90)), "scanuser");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 150)), "s3cret-pass");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 210)), "/scans");
  for (size_t i = 274; i < kAddressRecordSize; ++i) ASSERT_EQ(record[i], 0) << i;
  EXPECT_NE(logged.find("192.168.1.10"), std::string::npos);
  EXPECT_NE(logged.find("LoginName=scanuser"), std::string::npos);
  EXPECT_EQ(logged.find("s3cret"), std::string::npos) << logged;
  EXPECT_EQ(net->endRegistration(), 0);
}

TEST_F(NetScanTest, AddressRecordTextsAreNeverCutInsideACharacter) {
  // 39 letters and an "é" that would take bytes 39 and 40 of the 40-byte
  // field; seven 3-byte characters for the 20-byte field.
  const std::string dest = std::string(39, 'd') + "\xC3\xA9";
  for (auto [name, value] : {std::pair{"Dest Name", dest}, std::pair{"Key Name", std::string("日本語テキスト")}})
    ASSERT_TRUE(mfp::WriteRegString(mfp::HKEY_LOCAL_MACHINE, kNs, name, value.c_str(), uint32_t(value.size())));
  ASSERT_EQ(net->load(programDir()), 0) << logged;
  uint8_t record[kAddressRecordSize];
  std::memset(record, 0xAA, sizeof record);
  ASSERT_EQ(net->addressInfo(record, 0x0A01A8C0), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 40), std::string(39, 'd') + '\0');
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 40), 20), std::string("日本語テキス") + std::string(2, '\0'));
}

TEST_F(NetScanTest, ReceivedScansAreConvertedAsTheirFormatSays) {
  ASSERT_EQ(net->load(programDir()), 0) << logged;
  ASSERT_EQ(net->reload(false), 0);
  ASSERT_TRUE(handoff->makeList(4));
  const std::string a = scanFolder + "/a.tif", b = scanFolder + "/b.tif", bad = scanFolder + "/c.tif";
  ASSERT_TRUE(testkit::runTool({programDir() + "SampleFax", a}).ok());
  ASSERT_TRUE(testkit::runTool({programDir() + "SampleFax", b}).ok());
  std::ofstream(bad) << "not a tiff";
  // No data format item: a TIFF, converted; the received file goes.
  EXPECT_EQ(arrive(a), 0);
  EXPECT_TRUE(plat::path::exists(scanFolder + "/a.pdf"));
  EXPECT_FALSE(plat::path::exists(a));
  // Data format 2: passed on as received.
  EXPECT_EQ(arrive(b, 2), 0);
  EXPECT_TRUE(plat::path::exists(b));
  EXPECT_FALSE(plat::path::exists(scanFolder + "/b.pdf"));
  // A PDF that cannot be made: the received file is passed on and stays.
  EXPECT_NE(arrive(bad, 1), 0);
  EXPECT_TRUE(plat::path::exists(bad));
  EXPECT_EQ(handoff->waiting(), (std::vector<std::string>{scanFolder + "/a.pdf", b, bad}));
  EXPECT_NE(logged.find("$$$ nDataFormat(3:2)"), std::string::npos) << logged;
}

TEST(NetScanRules, FormatsAndNames) {
  uint8_t items[3 * kControlItemSize] = {};
  EXPECT_EQ(JobDataFormat(items, 0), 1);
  items[0] = kItemDataFormat;
  items[2] = 4;
  items[2 * kControlItemSize] = kItemDataFormat;
  items[2 * kControlItemSize + 2] = 2;
  EXPECT_EQ(JobDataFormat(items, 3), 2);  // the last one counts
  EXPECT_EQ(JobDataFormat(items, 2), 4);
  EXPECT_EQ(PdfNameOf("/s/scan0001.tif"), "/s/scan0001.pdf");
  EXPECT_EQ(PdfNameOf("/s/x.tiff"), "/s/x..pdf");
}

}  // namespace
}  // namespace porter
