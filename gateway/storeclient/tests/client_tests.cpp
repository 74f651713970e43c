// CStoreClient against a real server: every operation's request and reply,
// the session's challenge, local refusals that keep the session in step,
// the header fields, and the plain entries bound by name and ordinal.
#include <cstring>

#include <plat/library.h>

#include <testkit/storeclient_fixture.h>

namespace {

namespace fx = gatedb::fixture;
using gatedb::kRecordSize;
using gatedb::S_OK;
using storeclient::testing::ServerFixture;

class StoreClientTest : public ServerFixture {
 protected:
  // A connected client with `records` in test.gwd, opened read/write.
  void openWith(CStoreClient& c, const std::vector<gatedb::GatewayRecord>& records) {
    ASSERT_TRUE(fx::writeDatabase(db(), records));
    ASSERT_EQ(c.Connect("127.0.0.1", nullptr), S_OK);
    ASSERT_EQ(c.OpenDB("C:\\gw\\test.gwd", 1, 0), gatedb::kOpened);
  }
};

TEST_F(StoreClientTest, CreatesWritesAndReadsBackADatabase) {
  CStoreClient c;
  ASSERT_EQ(c.Connect("", "127.0.0.1"), S_OK);
  EXPECT_EQ(c.OpenDB("C:\\gw\\made.gwd", 0, 0), gatedb::kOpened);
  auto header = fx::makeHeader("Made", 3);
  ASSERT_EQ(c.SetHeader(reinterpret_cast<const char*>(&header)), S_OK);
  std::vector<gatedb::GatewayRecord> three = {fx::makeRecord(1, "one", "a.example", "49", "89"),
                                              fx::makeRecord(2, "two", "b.example", "49", "30"),
                                              fx::makeRecord(3, "three", "c.example", "1", "212")};
  auto bytes = fx::recordBytes(three);
  ASSERT_EQ(c.SetRecordList(bytes.data(), static_cast<uint32_t>(bytes.size())), S_OK);

  char* list = nullptr;
  uint32_t status = 0, length = 0;
  ASSERT_EQ(c.GetRecordList(&list, status, length), S_OK);
  EXPECT_EQ(status, gatedb::statusWord(1, length));
  ASSERT_EQ(length, 3 * kRecordSize);
  EXPECT_EQ(std::memcmp(list, bytes.data(), length), 0);
  c.ClearArray(list);

  int version = 0, count = 0;
  EXPECT_EQ(c.GetDBVersion(version), S_OK);
  EXPECT_EQ(version, 2);
  EXPECT_EQ(c.GetRecordCount(count), S_OK);
  EXPECT_EQ(count, 3);

  EXPECT_EQ(c.SetDBAdminName("robin"), S_OK);
  EXPECT_EQ(c.SetDBPassword("s3cret"), S_OK);
  char name[21], password[8];
  EXPECT_EQ(c.GetDBAdminName(name, sizeof name), S_OK);
  EXPECT_STREQ(name, "robin");
  EXPECT_EQ(c.GetDBPassword(password, 4), S_OK);  // cut to the buffer
  EXPECT_STREQ(password, "s3c");
  EXPECT_EQ(c.SetDBAdminName("a name longer than twenty"), storeclient::E_INVALIDARG);
  c.Disconnect();
  EXPECT_FALSE(c.IsConnected());

  // The header fields went to the file, the rest of the header with them.
  std::vector<uint8_t> file;
  ASSERT_EQ(plat::file::readWhole(db("made.gwd"), file), plat::file::Status::Ok);
  gatedb::GatewayDBHeader stored;
  std::memcpy(&stored, file.data(), sizeof stored);
  EXPECT_STREQ(stored.name, "Made");
  EXPECT_STREQ(stored.owner, "robin");
  EXPECT_STREQ(stored.password, "s3cret");
}

TEST_F(StoreClientTest, LookupsByNameIdDomainAndCode) {
  auto a = fx::makeRecord(7, "alpha", "a.example", "49", "89");
  auto b = fx::makeRecord(8, "beta", "b.example", "49", "89");
  a.usage = 5;
  b.usage = 2;
  CStoreClient c;
  openWith(c, {a, b});

  char* found = nullptr;
  uint32_t status = 0;
  char names[40] = {};
  std::strcpy(names, "beta");
  std::strcpy(names + 20, "alpha");
  ASSERT_EQ(c.GetRecordByName(names, sizeof names, &found, status, gatedb::kAllMatches), S_OK);
  ASSERT_EQ(gatedb::lengthOf(status), 2 * kRecordSize);
  EXPECT_EQ(reinterpret_cast<gatedb::GatewayRecord*>(found)[0].id, 7);
  c.ClearArray(found);

  int32_t ids[2] = {8, 8};
  ASSERT_EQ(c.GetRecordById(reinterpret_cast<char*>(ids), sizeof ids, &found, status), S_OK);
  ASSERT_EQ(gatedb::lengthOf(status), kRecordSize);
  EXPECT_STREQ(reinterpret_cast<gatedb::GatewayRecord*>(found)->name, "beta");
  c.ClearArray(found);

  ASSERT_EQ(c.QueryDomain("nowhere.example", &found, status, gatedb::kFirstMatch), S_OK);
  EXPECT_EQ(status, gatedb::statusWord(1, 0));
  EXPECT_EQ(found, nullptr);

  // The least used of two gateways for 49/89, its count written back.
  auto key = fx::codeKey("49", "89");
  ASSERT_EQ(c.QueryCode(key.data(), &found, status, gatedb::kLeastUsed), S_OK);
  auto* chosen = reinterpret_cast<gatedb::GatewayRecord*>(found);
  EXPECT_EQ(chosen->id, 8);
  EXPECT_EQ(chosen->usage, 3u);
  c.ClearArray(found);
  // Three matches do not fit the status word: a failure, and the session
  // goes on.
  auto c3 = fx::makeRecord(9, "gamma", "c.example", "49", "89");
  std::vector<char> one = fx::recordBytes({c3});
  ASSERT_EQ(c.AppendRecords(one.data(), static_cast<uint32_t>(one.size())), S_OK);
  EXPECT_EQ(c.QueryCode(key.data(), &found, status, gatedb::kAllMatches), gatedb::E_FAIL);
  auto none = fx::codeKey("33", "1");
  EXPECT_EQ(c.QueryCode(none.data(), &found, status, gatedb::kFirstMatch), gatedb::E_FAIL);
  EXPECT_TRUE(c.IsConnected());

  // SetRecord replaces by domain and keeps the stored count.
  b.usage = 0;
  std::strcpy(b.name, "renamed");
  std::vector<char> again = fx::recordBytes({b});
  ASSERT_EQ(c.SetRecord(again.data(), static_cast<uint32_t>(again.size()), 1), S_OK);
  ASSERT_EQ(c.QueryDomain("b.example", &found, status, gatedb::kFirstMatch), S_OK);
  EXPECT_STREQ(reinterpret_cast<gatedb::GatewayRecord*>(found)->name, "renamed");
  EXPECT_EQ(reinterpret_cast<gatedb::GatewayRecord*>(found)->usage, 3u);
  c.ClearArray(found);
}

TEST_F(StoreClientTest, JobLogEntriesTravelWhole) {
  ASSERT_TRUE(testkit::writeFile(db("jobs.gwl"), ""));
  CStoreClient c;
  ASSERT_EQ(c.Connect("127.0.0.1", nullptr), S_OK);
  ASSERT_EQ(c.OpenDB("C:\\gw\\jobs.gwl", 1, 0), gatedb::kOpened);
  char* log = nullptr;
  int length = -1;
  ASSERT_EQ(c.GetLog(&log, length), S_OK);
  EXPECT_EQ(length, 0);
  c.ClearArray(log);
  FaxJob job{};
  job.version = 1;
  job.pages = 3;
  std::strcpy(job.alias, "Sales");
  ASSERT_EQ(c.AppendToLog(reinterpret_cast<const char*>(&job)), S_OK);
  ASSERT_EQ(c.AppendToLog(reinterpret_cast<const char*>(&job)), S_OK);
  ASSERT_EQ(c.GetLog(&log, length), S_OK);
  ASSERT_EQ(length, 1000);
  EXPECT_EQ(std::memcmp(log + 500, &job, sizeof job), 0);
  c.ClearArray(log);
}

TEST_F(StoreClientTest, RefusalsAndFailuresKeepTheSessionInStep) {
  CStoreClient c;
  char header[gatedb::kHeaderSize];
  EXPECT_EQ(c.GetHeader(header), storeclient::E_NOTCONNECTED);
  openWith(c, {fx::makeRecord(1, "one", "a.example")});
  // Not whole records, and a path that does not fit its field, never reach
  // the server.
  std::vector<char> part(kRecordSize + 1);
  EXPECT_EQ(c.SetRecordList(part.data(), static_cast<uint32_t>(part.size())), storeclient::E_INVALIDARG);
  EXPECT_EQ(c.OpenDB(std::string(120, 'x').c_str(), 1, 0), storeclient::E_INVALIDARG);
  // A second open keeps the first file; closing it makes data commands fail.
  EXPECT_EQ(c.OpenDB("C:\\gw\\other.gwd", 0, 0), gatedb::kOpened);
  EXPECT_EQ(c.CloseDB(), S_OK);
  EXPECT_EQ(c.GetHeader(header), gatedb::E_FAIL);
  EXPECT_EQ(c.OpenDB("C:\\gw\\missing.gwd", 1, 1), gatedb::kOpenFailed);
  EXPECT_EQ(c.OpenDB("C:\\gw\\test.gwd", 1, 1), gatedb::kOpened);
  EXPECT_EQ(c.GetHeader(header), S_OK);
  EXPECT_EQ(c.SetHeader(header), gatedb::E_FAIL);  // read-only
  EXPECT_TRUE(c.IsConnected());
  EXPECT_FALSE(plat::path::exists(db("other.gwd")));
}

TEST_F(StoreClientTest, TheChallengeNeedsTheSecret) {
  CStoreClient wrong;
  storeclient::ConnectionSettings s = storeclient::readConnectionSettings();
  EXPECT_EQ(s.secret, gatedb::harness::kTestSecret);  // the server's, on its own machine
  s.secret = "not the secret";
  wrong.SetConnectionSettings(s);
  EXPECT_EQ(wrong.Connect("127.0.0.1", nullptr), gatedb::E_FAIL);
  EXPECT_FALSE(wrong.IsConnected());

  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine, storeclient::kClientKey, key),
            plat::registry::Result::Ok);
  key.setString("SharedSecret", gatedb::harness::kTestSecret);
  CStoreClient right;
  EXPECT_EQ(right.Connect("127.0.0.1", nullptr), S_OK);
  key.setDword("RequestPort", 1);  // nothing listens there
  CStoreClient nowhere;
  EXPECT_EQ(nowhere.Connect("127.0.0.1", nullptr), gatedb::E_FAIL);
}

TEST(StoreClientEntries, SettingsReaderByOrdinalAndTheHalves) {
  testkit::TempRoot root;
  plat::Library lib = plat::Library::load("StoreClient.dll");
  ASSERT_TRUE(lib) << lib.error();
  using Reader = int (*)(const char*, int, int, void*);
  auto read = lib.function<Reader>(2u);
  ASSERT_NE(read, nullptr) << lib.error();
  EXPECT_EQ(read, lib.function<Reader>("ReadGatewaySetting"));

  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, storeclient::kGatewayKey, key),
            plat::registry::Result::Ok);
  key.setDword("UseGatewayDatabase", 102);
  key.setString("Server", "gwhost");
  key.setString("Gateway Database", std::string(300, 'p'));
  uint32_t number = 0;
  EXPECT_EQ(read("UseGatewayDatabase", 4, 4, &number), 1);
  EXPECT_EQ(number, 102u);
  char text[260] = {};
  EXPECT_EQ(read("Server", 1, 260, text), 1);
  EXPECT_STREQ(text, "gwhost");
  char untouched[260] = {};
  EXPECT_EQ(read("Gateway Database", 1, 260, untouched), 0);  // longer than the buffer
  EXPECT_EQ(read("CountryCode", 1, 260, untouched), 0);
  EXPECT_EQ(read("Server", 4, 4, &number), 0);
  EXPECT_EQ(untouched[0], '\0');

  uint16_t halves[2];
  DWordToStr(gatedb::statusWord(1, 2 * kRecordSize), halves);
  EXPECT_EQ(halves[0], 1);
  EXPECT_EQ(halves[1], 2 * kRecordSize);
  EXPECT_EQ(GetStringLength("0049", 19), 4u);
  EXPECT_EQ(GetStringLength("12345678901234567890123", 19), 19u);
}

TEST(StoreClientEntries, PageFileOpensOnlyWhenNobodyWritesIt) {
  testkit::TempRoot root;
  std::string page = root.at("page.tif");
  TelvoraFile t;
  EXPECT_EQ(t.OpenFileTest(page.c_str()), 0);
  ASSERT_TRUE(testkit::writeFile(page, "II*"));
  EXPECT_EQ(t.OpenFileTest(page.c_str()), 1);
  plat::file::File writer;
  ASSERT_EQ(writer.open(page, plat::file::kReadWrite, plat::file::kShareNone, plat::file::Create::OpenExisting),
            plat::file::Status::Ok);
  EXPECT_EQ(t.OpenFileTest(page.c_str()), 0);
}

}  // namespace
