// The status monitor's registry data, and the address check of a network
// device.
#include <sentinel/registry_data.h>
#include <sentinel/soket_util.h>
#include <sentinel/trace.h>

#include <plat/registry.h>

#include <testkit/fixture.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace reg = plat::registry;
using sentinel::CRegistryData;
using sentinel::TrayPaper;

const std::string kBase = "SOFTWARE\\Norvalent\\Sentinel";

class RegistryDataTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    sentinel::SetTraceHook([this](const std::string& t) { trace.push_back(t); });
  }
  void TearDown() override {
    sentinel::SetTraceHook({});
    SuiteRootTest::TearDown();
  }
  reg::Key Key(const std::string& path) {
    reg::Key k;
    EXPECT_EQ(reg::Key::create(reg::Hive::LocalMachine, path, k), reg::Result::Ok);
    return k;
  }
  std::vector<std::string> trace;
  CRegistryData data;
};

TEST_F(RegistryDataTest, TheErrorPopupSwitchIsADwordOfFourBytes) {
  EXPECT_FALSE(data.ReadErrorPopup(kBase));  // no key
  data.errorPopup = true;
  EXPECT_TRUE(data.WriteErrorPopup(kBase));
  uint32_t stored = 0;
  EXPECT_EQ(Key(kBase).queryDword("ErrorPopup", stored), reg::Result::Ok);
  EXPECT_EQ(stored, 1u);
  data.errorPopup = false;
  EXPECT_TRUE(data.ReadErrorPopup(kBase));
  EXPECT_TRUE(data.errorPopup);

  const struct {
    reg::Value value;
    bool read, popup;
  } cases[] = {
      {{reg::Type::Dword, {1, 0, 0, 0}}, true, true},
      {{reg::Type::Dword, {2, 0, 0, 0}}, true, false},
      {{reg::Type::Dword, {0, 0, 0, 0}}, true, false},
      {{reg::Type::String, {'1'}}, false, true},           // kept as it was
      {{reg::Type::Dword, {1, 0}}, false, true},           // not four bytes
      {{reg::Type::Binary, {1, 0, 0, 0}}, false, true},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Key(kBase).set("ErrorPopup", c.value), reg::Result::Ok);
    data.errorPopup = true;
    EXPECT_EQ(data.ReadErrorPopup(kBase), c.read);
    EXPECT_EQ(data.errorPopup, c.popup);
  }
}

TEST_F(RegistryDataTest, TraysAreReadInOrderAndAFaultyTraySkipsOnlyItself) {
  EXPECT_FALSE(data.ReadInfoIntray(kBase));  // no Trays key
  EXPECT_TRUE(data.trays.empty());
  EXPECT_TRUE(data.WriteInfoIntray(kBase));  // an empty list makes the key
  data.trays = {{"x", "y"}};
  EXPECT_TRUE(data.ReadInfoIntray(kBase));
  EXPECT_TRUE(data.trays.empty());

  data.trays = {{"TRAY2", "A4"}, {"TRAY1", "Letter"}, {"MANUAL", ""}};
  EXPECT_TRUE(data.WriteInfoIntray(kBase));
  const std::string trays = kBase + "\\Version1\\LPT1\\Trays";
  Key(trays + "\\NOPAPER");
  ASSERT_EQ(Key(trays + "\\BINARY").setDword("PaperType", 3), reg::Result::Ok);
  Key(trays + "\\TRAY3").setString("PaperType", "B5");
  EXPECT_FALSE(data.ReadInfoIntray(kBase));
  // In the registry's enumeration order.
  EXPECT_EQ(data.trays, (std::vector<TrayPaper>{{"MANUAL", ""}, {"TRAY1", "Letter"}, {"TRAY2", "A4"}, {"TRAY3", "B5"}}));

  // Rewriting leaves trays no longer listed as they are.
  data.trays = {{"TRAY1", "A3"}};
  EXPECT_TRUE(data.WriteInfoIntray(kBase));
  std::string paper;
  EXPECT_EQ(Key(trays + "\\TRAY1").queryString("PaperType", paper), reg::Result::Ok);
  EXPECT_EQ(paper, "A3");
  EXPECT_EQ(Key(trays + "\\TRAY2").queryString("PaperType", paper), reg::Result::Ok);
  EXPECT_EQ(paper, "A4");
}

TEST_F(RegistryDataTest, ATrayKeyThatWouldLeaveTraysIsRefused) {
  data.trays = {{"..\\..\\ErrorPopup", "A4"}, {"TRAY/1", "A4"}, {"TRAY\r1", "A4"}, {"", "A4"}, {"TRAY1", "B5"}};
  EXPECT_FALSE(data.WriteInfoIntray(kBase));
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                          [](const std::string& t) { return t.find("is refused") != std::string::npos; }),
            4);
  std::vector<std::string> names;
  reg::Key trays;
  ASSERT_EQ(reg::Key::open(reg::Hive::LocalMachine, CRegistryData::TraysKey(kBase), trays), reg::Result::Ok);
  ASSERT_EQ(trays.subKeys(names), reg::Result::Ok);
  EXPECT_EQ(names, std::vector<std::string>{"TRAY1"});
  reg::Key outside;
  EXPECT_EQ(reg::Key::open(reg::Hive::LocalMachine, kBase + "\\Version1\\LPT1\\TRAY", outside), reg::Result::KeyMissing);
}

TEST_F(RegistryDataTest, ToolPathsMustBeStrings) {
  Key("SOFTWARE\\Norvalent\\Prefs").setString("Path", "/opt/norvalent/Prefs");
  Key("SOFTWARE\\Norvalent\\Scan").setDword("Path", 1);
  EXPECT_TRUE(data.ReadSetngToolPath("SOFTWARE\\Norvalent\\Prefs", "Path"));
  EXPECT_EQ(data.setngToolPath, "/opt/norvalent/Prefs");
  data.scannerToolPath = "kept";
  EXPECT_FALSE(data.ReadScannerToolPath("SOFTWARE\\Norvalent\\Scan", "Path"));
  EXPECT_FALSE(data.ReadScannerToolPath("SOFTWARE\\Norvalent\\None", "Path"));
  EXPECT_EQ(data.scannerToolPath, "kept");
  EXPECT_EQ(data.scannerToolKey, "SOFTWARE\\Norvalent\\None");
  EXPECT_EQ(data.scannerToolValueName, "Path");
}

TEST(AddressCheck, ADottedAddressInNetworkOrderAndEverythingElseRefused) {
  std::vector<std::string> trace;
  sentinel::SetTraceHook([&](const std::string& t) { trace.push_back(t); });
  const struct {
    const char* text;
    bool ok;
    uint32_t address;
  } cases[] = {
      {"192.168.1.20", true, 0x1401A8C0}, {"10.0.0.1", true, 0x0100000A}, {"0.0.0.0", true, 0},
      {"255.255.255.255", false, 0},      {"256.1.1.1", false, 0},        {"1.2.3", false, 0},
      {"printer", false, 0},              {"", false, 0},                 {" 1.2.3.4", false, 0},
  };
  for (const auto& c : cases) {
    uint32_t address = 0xDEAD;
    EXPECT_EQ(sentinel::CSoketUtil::Inet_Addr(c.text, address), c.ok) << c.text;
    EXPECT_EQ(address, c.ok ? c.address : 0xDEADu) << c.text;
  }
  EXPECT_TRUE(sentinel::CSoketUtil::Startup());
  sentinel::SetTraceHook({});
  // Only the process's first start traces (it may have come in another test).
  EXPECT_LE(std::count(trace.begin(), trace.end(), "WSAStartup function succeced!\n"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), std::string("CSoketUtil::Inet_Addr printer は不正です。\n")), 1);
}

}  // namespace
