// MfpGetAddressNote through the real chain: FaxProto and FaxSteps loaded
// by name from the program folder, the simulated device with its lists.
#include <addrfetch/addrfetch.h>
#include <devsim/chain.h>
#include <devsim/fax_services.h>
#include <mfp/command_block.h>

#include <plat/library.h>
#include <plat/path.h>
#include <plat/port.h>
#include <testkit/fixture.h>
#include <testkit/ports.h>
#include <testkit/suite_root.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace addrfetch {
namespace {

class AddressNoteTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    devsim::ChainOptions options;
    options.faults = devsim::kAnswerAtOnce;
    ASSERT_TRUE(chain.start(root(), options)) << chain.error();
    lib = plat::Library::load(chain.folder("AddrFetch.dll"));
    ASSERT_TRUE(lib) << lib.error();
    note = lib.function<MfpGetAddressNoteFn>("MfpGetAddressNote");
    ASSERT_NE(note, nullptr);
    lists.abbreviated = {{"06-1234-5678", "OSAKA"}, {"03-1111", "TOKYO"}};
    lists.oneTouch = {{"0123", "ONE"}};
    // The caller's own current folder, which the call must give back.
    ASSERT_EQ(::chdir(root().c_str()), 0);
  }
  void TearDown() override {
    chain.stop();
    lib = plat::Library();
    SuiteRootTest::TearDown();
  }
  int32_t fetch(const std::string& folder = "") {
    devsim::ServeAddressLists(*chain.fax, lists);
    return note((folder.empty() ? chain.installed.folder : folder).c_str());
  }
  std::string file() const { return testkit::readFile(chain.folder(kAddressFileName)); }
  std::string cwd() const {
    char b[4096];
    return ::getcwd(b, sizeof b) != nullptr ? b : "";
  }

  devsim::DeviceChain chain;
  devsim::AddressLists lists;
  plat::Library lib;
  MfpGetAddressNoteFn note = nullptr;
};

TEST_F(AddressNoteTest, BothListsAreWrittenAnewThenAppended) {
  ASSERT_TRUE(testkit::writeFile(chain.folder(kAddressFileName), "OLD\t1\r\n"));
  const std::string before = cwd();
  ASSERT_EQ(fetch(), 0);
  EXPECT_EQ(file(), "OSAKA\t06,1234,5678\r\nTOKYO\t03,1111\r\nONE\t0123\r\n");
  EXPECT_EQ(cwd(), before);
  // Two channels of the upload format, opened and closed, and the session
  // ended.
  chain.fax->with([](devsim::FaxState& s) {
    size_t uploads = 0;
    for (const auto& [n, c] : s.channels) {
      if (c.openParams == std::vector<uint8_t>{0, 0, 0, 0x80, 2, 0}) ++uploads;
      EXPECT_FALSE(c.open);
    }
    EXPECT_EQ(uploads, 2u);
  });
  EXPECT_EQ(chain.device->runs(mfp::EndSession), 1u);
  // Empty lists leave an empty file and succeed.
  lists = {};
  ASSERT_EQ(fetch(), 0);
  EXPECT_EQ(file(), "");
}

TEST_F(AddressNoteTest, EntriesBeyondTheLimitsAreSkippedAndLogged) {
  lists.abbreviated.push_back({std::string(70, '9'), "TOO LONG"});
  lists.abbreviated.push_back({"1", std::string(300, 'N')});
  ASSERT_EQ(fetch(), 0);
  EXPECT_EQ(file(), "OSAKA\t06,1234,5678\r\nTOKYO\t03,1111\r\nONE\t0123\r\n");
  EXPECT_NE(chain.log().find("2 entries beyond the file's limits skipped"), std::string::npos);
}

TEST_F(AddressNoteTest, BusyDeviceGivesItsStatusWithoutTouchingTheFile) {
  ASSERT_TRUE(testkit::writeFile(chain.folder(kAddressFileName), "KEPT\t1\r\n"));
  chain.fax->with([](devsim::FaxState& s) { s.fail(mfp::DirectChOpen, 133); });
  EXPECT_EQ(fetch(), -3);  // the fax side is busy
  EXPECT_EQ(file(), "KEPT\t1\r\n");
  EXPECT_EQ(chain.device->runs(mfp::EndSession), 1u);
  // Busy at the second list: the first stays written.
  chain.fax->with([](devsim::FaxState& s) { s.fail(mfp::DirectChOpen, 141, 1); });
  EXPECT_EQ(fetch(), -4);
  EXPECT_EQ(file(), "OSAKA\t06,1234,5678\r\nTOKYO\t03,1111\r\n");
}

TEST_F(AddressNoteTest, AFileThatCannotBeMadeGivesMinusTwo) {
  const std::string path = chain.folder(kAddressFileName);
  std::filesystem::create_directory(path);  // a folder in the file's place
  EXPECT_EQ(fetch(), kAppendOpenFailed);
}

TEST_F(AddressNoteTest, AFolderWithoutTheProtocolLibraryGivesMinusTwenty) {
  const std::string empty = rootPath("empty");
  ASSERT_TRUE(plat::path::ensureFolder(empty));
  const std::string before = cwd();
  EXPECT_EQ(fetch(empty), kProtoMissing);
  EXPECT_EQ(cwd(), before);
  EXPECT_EQ(fetch(rootPath("missing")), kProtoMissing);
  EXPECT_EQ(cwd(), before);
}

// A session start over a port that does not open gives the reason when the
// port server knows it (the user may not open the port, another program
// holds it), else -19; the file stays as it was.  With the port the
// device's again the lists come.
TEST_F(AddressNoteTest, APortThatDoesNotOpenGivesWhyWhenKnown) {
  ASSERT_TRUE(testkit::writeFile(chain.folder(kAddressFileName), "KEPT\t1\r\n"));
  const std::string device = plat::port::nativeDevice("COM5");
  ASSERT_FALSE(device.empty());
  const std::string denied = testkit::deniedDeviceFile(plat::path::suiteRoot());
  const struct {
    const char* name;
    std::string path;  // the port's device; empty: the device's, held by another program
    int32_t result;
  } cases[] = {
      {"held by another program", "", kPortHeldElsewhere},
      {"closed to the user", denied, kPortDenied},
      {"nothing there", rootPath("no-such-port"), kStartFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.result == kPortDenied && denied.empty()) continue;  // no file here that this user may not open
    plat::port::SerialPort held;
    if (c.path.empty()) ASSERT_TRUE(held.open("COM5"));
    else ASSERT_TRUE(plat::port::registerPort("COM5", c.path));
    EXPECT_EQ(fetch(), c.result);
    EXPECT_EQ(file(), "KEPT\t1\r\n");
    ASSERT_TRUE(plat::port::registerPort("COM5", device));
  }
  EXPECT_EQ(fetch(), 0);
  EXPECT_EQ(file(), "OSAKA\t06,1234,5678\r\nTOKYO\t03,1111\r\nONE\t0123\r\n");
}

}  // namespace
}  // namespace addrfetch
