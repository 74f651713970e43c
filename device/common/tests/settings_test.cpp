// The settings lookup: registry first, seeds from PtlCtrl.cfg copied into
// the registry once, else the default.
#include <mfp/port_block.h>
#include <mfp/settings.h>
#include <mfp/stack_setup.h>

#include <plat/registry.h>
#include <testkit/fixture.h>
#include <testkit/without_suite_root.h>

#include <cstring>
#include <string>

namespace {

using plat::registry::Hive;
using plat::registry::Key;

// The same text serves as the registry path and as the section name in the file that writeCfg
// makes, so a seed is found under the key it belongs to.
constexpr const char* kKey = "SOFTWARE\\RQTN\\Norvalent-QLS\\Protocol Control";

// The fixture only fixes where the seed file lies. It makes neither the file nor the key, because
// whether the key exists decides if seeds count at all; a test that needs the key calls createKey
// itself.
class SettingsLookupTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    cfg_ = rootPath("PtlCtrl.cfg");
  }
  // Writes the whole file anew, so a second call drops the earlier seeds. The seeds go in
  // unchanged below the last section header, and each line in them must bring its own line end.
  void writeCfg(const std::string& seeds) {
    ASSERT_TRUE(testkit::writeFile(
        cfg_, "[initialization]\r\nsubkey=" + std::string(kKey) + "\r\n\r\n[" + kKey + "]\r\n" + seeds));
  }
  Key createKey() {
    Key k;
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_EQ(Key::create(Hive::LocalMachine, kKey, k), plat::registry::Result::Ok);
    return k;
  }
  std::string cfg_;
};

TEST_F(SettingsLookupTest, RegistryWinsOverSeed) {
  // Every source gets its own value, so the result tells which one answered: COM3 and 7 from the
  // registry, LPT2 and 9 from the seeds, LPT1 and 5 from the defaults.
  writeCfg("Port Name=LPT2\r\nCommand Timer=9\r\n");
  Key k = createKey();
  k.setString("Port Name", "COM3");
  k.setDword("Command Timer", 7);
  char buf[16];
  ASSERT_TRUE(mfp::ReadSettingString(Hive::LocalMachine, kKey, "Port Name", buf, sizeof buf, "LPT1", cfg_));
  EXPECT_STREQ(buf, "COM3");
  uint32_t v = 0;
  mfp::ReadSettingDword(Hive::LocalMachine, kKey, "Command Timer", &v, 5, cfg_);
  EXPECT_EQ(v, 7u);
}

TEST_F(SettingsLookupTest, SeedUsedOnceWhenKeyExists) {
  writeCfg("Port Name=LPT2\r\n");
  // The key is there but holds no values, which is the state in which a seed is taken and copied.
  Key k = createKey();
  char buf[16];
  mfp::ReadSettingString(Hive::LocalMachine, kKey, "Port Name", buf, sizeof buf, "LPT1", cfg_);
  EXPECT_STREQ(buf, "LPT2");
  plat::registry::Value stored;
  // Asks the key directly, past the lookup, to prove that the read left the seed behind as a
  // string value.
  ASSERT_EQ(k.query("Port Name", stored), plat::registry::Result::Ok);
  EXPECT_EQ(stored.type, plat::registry::Type::String);
  // Later edits of the seed have no effect: the value lives in the registry.
  writeCfg("Port Name=LPT3\r\n");
  mfp::ReadSettingString(Hive::LocalMachine, kKey, "Port Name", buf, sizeof buf, "LPT1", cfg_);
  EXPECT_STREQ(buf, "LPT2");
}

TEST_F(SettingsLookupTest, MissingKeyGivesDefaultAndWritesNothing) {
  writeCfg("Port Name=LPT2\r\nCommand Timer=9\r\n");
  // The old text shows that the default really is written into the buffer when the key is missing.
  char buf[16] = "junk";
  EXPECT_TRUE(mfp::ReadSettingString(Hive::LocalMachine, kKey, "Port Name", buf, sizeof buf, "LPT1", cfg_));
  EXPECT_STREQ(buf, "LPT1");
  uint32_t v = 0;
  mfp::ReadSettingDword(Hive::LocalMachine, kKey, "Command Timer", &v, 5, cfg_);
  EXPECT_EQ(v, 5u);
  // Opened and not created, since createKey would make the very key whose absence is checked here.
  Key k;
  EXPECT_EQ(Key::open(Hive::LocalMachine, kKey, k), plat::registry::Result::KeyMissing);
}

TEST_F(SettingsLookupTest, SeedEdgeCases) {
  writeCfg(
      "Marked=&%)(=+-and more\r\nLetters=abc\r\nOne=1\r\nTwo=2\r\nLong=ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n"
      "Wide=\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\r\n");
  Key k = createKey();
  // Eight bytes leave room for seven and the terminator, which the cutting cases below rely on.
  char buf[8];
  mfp::ReadSettingString(Hive::LocalMachine, kKey, "Marked", buf, sizeof buf, "def", cfg_);
  // A seed beginning with the characters &%)(=+- counts as no value here, so the default is
  // returned and not the text.
  EXPECT_STREQ(buf, "def");
  uint32_t v = 99;
  mfp::ReadSettingDword(Hive::LocalMachine, kKey, "Letters", &v, 5, cfg_);
  // Text without digits reads as 0, not as the default 5, and the 0 is stored like any other seed.
  // The starting value 99 shows that both variables were written.
  EXPECT_EQ(v, 0u);
  uint32_t stored = 99;
  EXPECT_EQ(k.queryDword("Letters", stored), plat::registry::Result::Ok);
  EXPECT_EQ(stored, 0u);
  mfp::ReadSettingDword(Hive::LocalMachine, kKey, "One", &v, 5, cfg_);
  EXPECT_EQ(v, 1u);
  mfp::ReadSettingDword(Hive::LocalMachine, kKey, "Two", &v, 5, cfg_);
  EXPECT_EQ(v, 2u);
  mfp::ReadSettingDword(Hive::LocalMachine, kKey, "Absent", &v, 5, cfg_);
  // With neither value nor seed the default replaces the 2 left by the read before.
  EXPECT_EQ(v, 5u);
  // Cut to the buffer with its terminator, never inside a character.
  mfp::ReadSettingString(Hive::LocalMachine, kKey, "Long", buf, sizeof buf, "", cfg_);
  EXPECT_STREQ(buf, "ABCDEFG");
  mfp::ReadSettingString(Hive::LocalMachine, kKey, "Wide", buf, sizeof buf, "", cfg_);
  // Each character takes three bytes in UTF-8. Two make six and fit into the seven available; the
  // third would need nine, so it is dropped whole.
  EXPECT_STREQ(buf, "\xE3\x81\x82\xE3\x81\x84");
  mfp::ReadSettingString(Hive::LocalMachine, kKey, "Absent", buf, sizeof buf, "a long default", cfg_);
  // The default is cut by the same rule, to its first seven characters, the blank included.
  EXPECT_STREQ(buf, "a long ");
}

TEST_F(SettingsLookupTest, PlainReadsAndWrites) {
  char buf[16] = "kept";
  // Without the key the plain read fails and leaves the buffer alone, unlike ReadSettingString,
  // which answers true with the default.
  EXPECT_FALSE(mfp::ReadRegString(Hive::LocalMachine, kKey, "Directory Path", buf, sizeof buf, ""));
  EXPECT_STREQ(buf, "kept");
  // A plain write does not create a missing key.
  EXPECT_FALSE(mfp::WriteRegDword(Hive::LocalMachine, kKey, "X", 1));
  Key k = createKey();
  // Once the key exists, a missing value is no failure: the default is delivered and the result is
  // true.
  EXPECT_TRUE(mfp::ReadRegString(Hive::LocalMachine, kKey, "Directory Path", buf, sizeof buf, "dflt"));
  EXPECT_STREQ(buf, "dflt");
  // The length 6 counts the characters of the path without a terminator.
  EXPECT_TRUE(mfp::WriteRegString(Hive::LocalMachine, kKey, "Directory Path", "/opt/x", 6));
  EXPECT_TRUE(mfp::ReadRegString(Hive::LocalMachine, kKey, "Directory Path", buf, sizeof buf, ""));
  EXPECT_STREQ(buf, "/opt/x");
  // Too long for the buffer: the default.
  EXPECT_TRUE(mfp::ReadRegString(Hive::LocalMachine, kKey, "Directory Path", buf, 4, "d"));
  // The stored path needs seven bytes with its terminator and only four are offered. A plain read
  // does not shorten it as the seed lookup does.
  EXPECT_STREQ(buf, "d");
  uint32_t v = 0;
  EXPECT_TRUE(mfp::WriteRegDword(Hive::LocalMachine, kKey, "N", 42));
  EXPECT_TRUE(mfp::ReadRegDword(Hive::LocalMachine, kKey, "N", &v, 1));
  EXPECT_EQ(v, 42u);
  EXPECT_TRUE(mfp::ReadRegDword(Hive::LocalMachine, kKey, "M", &v, 3));
  EXPECT_EQ(v, 3u);
}

TEST_F(SettingsLookupTest, PortSettingsFromShippedFile) {
  // The shipped file seeds every port value with its default.
  const std::string shipped = std::string(getenv("NORVALENT_PROGRAM_DIR")) + "/PtlCtrl.cfg";
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(shipped);
  EXPECT_EQ(keys.subkey, kKey);
  EXPECT_EQ(keys.mfpSubkey, "SOFTWARE\\RQTN\\Norvalent-QLS\\MFP Control");
  EXPECT_FALSE(keys.faxSubkey.empty());
  EXPECT_FALSE(keys.nsSubkey.empty());
  mfp::MfpPortBlock port;
  mfp::InitPortBlockDefaults(port);
  // The key does not exist yet, so the port settings cannot be read, although the file has seeds
  // for them.
  EXPECT_FALSE(mfp::ReadPortSettings(port, kKey, shipped.c_str()));
  Key k = createKey();
  // Both values are set before the second read so that they take precedence over the shipped
  // seeds; COM2 is what makes the port serial.
  k.setString("Directory Path", "/x/y");
  k.setString("Port Name", "COM2");
  ASSERT_TRUE(mfp::ReadPortSettings(port, kKey, shipped.c_str()));
  EXPECT_STREQ(port.LogDirectory, "/x/y");
  // The unary plus hands over a copy of the field's value, as EXPECT_EQ takes its arguments by
  // reference.
  EXPECT_EQ(+port.PortKind, mfp::kPortSerial);
  EXPECT_EQ(+port.StopBits, 2);
  EXPECT_EQ(+port.Timeouts.ReceiveTimer3, 3000u);
  uint32_t baud = 0;
  // The test never sets this value itself, so finding it in the registry shows that
  // ReadPortSettings copied the seed.
  EXPECT_EQ(k.queryDword("Baud Rate", baud), plat::registry::Result::Ok);
  EXPECT_EQ(baud, 19200u);
  EXPECT_EQ(mfp::PortKindOf("USB001"), mfp::kPortUsb);
  // Port names are matched with their case: the lower-case form is not taken for a parallel port.
  EXPECT_EQ(mfp::PortKindOf("lpt1"), mfp::kPortUnknown);
}

// The installer without a suite root says so and makes none of the
// stack's folders where it was started.
TEST(StackSetup, WithoutASuiteRootNothingIsInstalled) {
  if (!testkit::canRunWithoutSuiteRoot()) GTEST_SKIP() << "only root can take a user id without a home";
  const testkit::RunWithoutSuiteRoot run = testkit::runWithoutSuiteRoot([] {
    const mfp::InstalledStack installed = mfp::installDeviceStack({});
    // The result becomes the run's status, so 0 stands for all three conditions together: not
    // installed, a file-system error, and the expected start of the message.
    return !installed.ok && installed.onFileSystem && installed.error.starts_with("there is no suite root") ? 0 : 1;
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.leftBehind, "");
}

}  // namespace
