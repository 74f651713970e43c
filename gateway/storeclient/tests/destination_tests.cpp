// The gateway address of a fax number: the address form for local,
// long-distance and international numbers with the PIN in each place; the
// default gateway; the lookup through a real server with the least-used
// choice, its read-only fallback (not taken for a session just ending) and
// every answer code; and off-line mode.
#include <chrono>
#include <cstring>
#include <thread>

#include <testkit/storeclient_fixture.h>

namespace {

namespace fx = gatedb::fixture;
namespace reg = plat::registry;
using storeclient::testing::ServerFixture;

reg::Key gatewayKey() {
  reg::Key key;
  reg::Key::create(reg::Hive::LocalMachine, storeclient::kGatewayKey, key);
  return key;
}

struct Built {
  unsigned long code;
  std::string address;
};

Built build(const char* country, const char* area, const char* number, int mode) {
  FaxDestinationAddress d(country, area, number, "", "Sales");
  char* address = nullptr;
  unsigned long code = d.BuildEmailAddress(address, mode);
  Built b{code, address ? address : ""};
  if (address) FaxDestinationAddress::FreeEmailAddress(address);
  return b;
}

void setDefaultGateway(const reg::Key& key, uint32_t pinPosition, const std::string& pin = "1234") {
  key.setString("Default Gateway Name", "Main");
  key.setString("Default Gateway Password", "pw");
  key.setString("Default Gateway Domain", "gw.example");
  key.setString("Default Gateway Country Code", "49");
  key.setString("Default Gateway Area Code", "89");
  key.setString("Default Gateway Local Dial", "0");
  key.setString("Default Gateway Distance Dial", "9");
  key.setString("InternatCode", "00");
  key.setString("LongDistCode", "0");
  key.setString("PIN", pin);
  key.setDword("PINLocation", pinPosition);
}

TEST(FaxDestinationAddress, AddressFormOfTheDefaultGateway) {
  testkit::TempRoot root;
  reg::Key key = gatewayKey();
  EXPECT_EQ(build("49", "89", "123456", FaxDestinationAddress::kDefaultGateway).code,
            FaxDestinationAddress::kNoDefaultGateway);
  key.setString("CountryCode", "49");
  key.setString("AreaCode", "89");
  struct Case {
    const char* country;
    const char* area;
    const char* number;
    uint32_t pinPosition;
    const char* pin;
    const char* address;
  } cases[] = {
      // Its own area: the local dial-out prefix; the PIN first.
      {"49", "89", "123-456", 0, "1234", "pw#12340123456@gw.example"},
      // The user's own codes stand in for missing ones.
      {"", "", "77", 0, "", "pw#077@gw.example"},
      // Another area: long-distance prefix and access code; the PIN last.
      {"49", "30", "555", 1, "1234", "pw#90305551234@gw.example"},
      // Another country: the international access code; the PIN after the
      // dial-out prefix.
      {"1", "212", "555 1234", 2, "1234", "pw#912340012125551234@gw.example"},
      // Written as address books hold numbers: the "+", brackets, dots and
      // slashes are not dialled, so the codes are still the own ones.
      {"+49", "(89)", "12.34/56", 0, "1234", "pw#12340123456@gw.example"},
      {"+1", "(212)", "(555) 1234", 2, "1234", "pw#912340012125551234@gw.example"},
  };
  for (const Case& c : cases) {
    setDefaultGateway(key, c.pinPosition, c.pin);
    Built b = build(c.country, c.area, c.number, FaxDestinationAddress::kDefaultGateway);
    EXPECT_EQ(b.code, FaxDestinationAddress::kOk) << c.number;
    EXPECT_EQ(b.address, c.address) << c.number;
  }
  // Mode 0 follows the settings: 153 is the default gateway.
  key.setDword("UseGatewayDatabase", 153);
  EXPECT_EQ(build("49", "89", "1", FaxDestinationAddress::kLookUp).address, "pw#012341@gw.example");
  EXPECT_EQ(build("49", "89", "", FaxDestinationAddress::kLookUp).code, FaxDestinationAddress::kBadNumber);
  EXPECT_EQ(build("49", "89", "1", 7).code, FaxDestinationAddress::kFailed);
}

class DestinationLookupTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    key_ = gatewayKey();
    key_.setDword("UseGatewayDatabase", 51);
    key_.setString("Server", "127.0.0.1");
    key_.setString("Gateway Database", "C:\\gw\\test.gwd");
    auto a = fx::makeRecord(1, "munich", "munich.example", "49", "89");
    auto b = fx::makeRecord(2, "berlin", "berlin.example", "49", "30");
    fx::addGroup(b, "49", {"89"});
    fx::putText(a.text1, sizeof a.text1, "0");
    fx::putText(a.text6, sizeof a.text6, "relay");
    fx::putText(b.text6, sizeof b.text6, "relay2");
    b.usage = 1;
    ASSERT_TRUE(fx::writeDatabase(db(), {a, b}));
  }
  uint32_t usageOf(size_t index) {
    std::vector<uint8_t> file;
    EXPECT_EQ(plat::file::readWhole(db(), file), plat::file::Status::Ok);
    gatedb::GatewayRecord r;
    std::memcpy(&r, file.data() + gatedb::kHeaderSize + index * gatedb::kRecordSize, sizeof r);
    return r.usage;
  }
  reg::Key key_;
};

TEST_F(DestinationLookupTest, TheLeastUsedGatewayServesAndItsCountIsWritten) {
  // Munich by its own codes first; the group search is then not needed.
  Built first = build("49", "89", "123", FaxDestinationAddress::kLookUp);
  EXPECT_EQ(first.code, FaxDestinationAddress::kOk);
  EXPECT_EQ(first.address, "relay#0123@munich.example");
  EXPECT_EQ(usageOf(0), 1u);
  // Another area of Germany: only Berlin has its own country code 49 and
  // area 30.
  Built other = build("49", "30", "456", FaxDestinationAddress::kLookUp);
  EXPECT_EQ(other.address, "relay2#456@berlin.example");
  EXPECT_EQ(usageOf(1), 2u);
  EXPECT_EQ(build("33", "1", "789", FaxDestinationAddress::kLookUp).code, FaxDestinationAddress::kNoGateway);
  // The codes as an address book may write them find the same gateway.
  EXPECT_EQ(build("+49", "(30)", "45.6", FaxDestinationAddress::kLookUp).address, "relay2#456@berlin.example");
}

TEST_F(DestinationLookupTest, ReadOnlyWhenAnotherSessionReadsTheDatabase) {
  CStoreClient reader;
  ASSERT_EQ(reader.Connect("127.0.0.1", nullptr), gatedb::S_OK);
  ASSERT_EQ(reader.OpenDB("C:\\gw\\test.gwd", 1, 1), gatedb::kOpened);
  Built b = build("49", "89", "123", FaxDestinationAddress::kLookUp);
  EXPECT_EQ(b.code, FaxDestinationAddress::kOk);
  EXPECT_EQ(b.address, "relay#0123@munich.example");
  EXPECT_EQ(usageOf(0), 0u);  // not written back
}

// A session that lets the file go while the lookup opens it (as the last
// lookup's session does as it ends) does not cost the count.
TEST_F(DestinationLookupTest, ASessionEndingAsTheLookupOpensLeavesTheCountWritten) {
  CStoreClient reader;
  ASSERT_EQ(reader.Connect("127.0.0.1", nullptr), gatedb::S_OK);
  ASSERT_EQ(reader.OpenDB("C:\\gw\\test.gwd", 1, 1), gatedb::kOpened);
  std::thread ending([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    reader.Disconnect();
  });
  Built b = build("49", "89", "123", FaxDestinationAddress::kLookUp);
  ending.join();
  EXPECT_EQ(b.address, "relay#0123@munich.example");
  EXPECT_EQ(usageOf(0), 1u);
}

TEST_F(DestinationLookupTest, AnswerCodesTheMailServiceRelyOn) {
  key_.setString("Gateway Database", "C:\\gw\\missing.gwd");
  EXPECT_EQ(build("49", "89", "1", 0).code, FaxDestinationAddress::kNoDatabase);
  key_.setString("Gateway Database", "C:\\elsewhere\\test.gwd");  // outside the server's data folders
  EXPECT_EQ(build("49", "89", "1", 0).code, FaxDestinationAddress::kNoDatabase);
  key_.setString("Gateway Database", "C:\\gw\\test.gwd");
  key_.setString("Server", "");
  EXPECT_EQ(build("49", "89", "1", 0).code, FaxDestinationAddress::kNoDatabase);
  key_.deleteValue("Gateway Database");
  EXPECT_EQ(build("49", "89", "1", 0).code, FaxDestinationAddress::kNoDatabasePath);
  key_.setString("Gateway Database", "C:\\gw\\test.gwd");
  key_.setString("Server", "127.0.0.1");
  reg::Key client;
  ASSERT_EQ(reg::Key::open(reg::Hive::LocalMachine, storeclient::kClientKey, client), reg::Result::Ok);
  client.setDword("RequestPort", 1);
  EXPECT_EQ(build("49", "89", "1", 0).code, FaxDestinationAddress::kNoConnection);
  // A country code longer than the key block holds.
  EXPECT_EQ(build(std::string(18, '4').c_str(), "89", "1", 0).code, FaxDestinationAddress::kBadNumber);
}

TEST_F(DestinationLookupTest, OfflineModeOpensTheLocalFile) {
  key_.setDword("UseGatewayDatabase", 102);
  key_.setString("Server", "");
  Built b = build("49", "89", "42", FaxDestinationAddress::kLookUp);
  EXPECT_EQ(b.code, FaxDestinationAddress::kOk);
  EXPECT_EQ(b.address, "relay#042@munich.example");
  EXPECT_EQ(usageOf(0), 1u);
  key_.setString("Gateway Database", db("none.gwd"));
  EXPECT_EQ(build("49", "89", "42", 0).code, FaxDestinationAddress::kNoDatabase);
}

}  // namespace
