// The protocol system table: every setting read into its field, the port
// name's rules, the driver modes and flags, the folders of mfp_subkey, the
// redirector port and seeds that move into the registry.
#include <devsim/install.h>
#include <mfp/settings.h>
#include <mfp/system_table.h>

#include <plat/path.h>
#include <plat/port.h>
#include <plat/registry.h>
#include <testkit/fixture.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using plat::registry::Hive;
using plat::registry::Key;

// The members are public because the case lambdas reach them through a SystemTableTest reference,
// which a class derived by TEST_F may not do with protected ones. Each test gets its own
// installation, with the working folder set to it and an empty table.
class SystemTableTest : public testkit::SuiteRootTest {
 public:
  void SetUp() override {
    SuiteRootTest::SetUp();
    installed_ = devsim::installDeviceStack({});
    ASSERT_TRUE(installed_.ok) << installed_.error;
    char cwd[4096];
    // An empty string marks an unknown folder, and TearDown then changes nothing back.
    saved_ = ::getcwd(cwd, sizeof cwd) ? cwd : "";
    // The table is read by mode alone, with no path given, and the tests name PtlCtrl.cfg without
    // a folder, so the installation has to be the current folder.
    ASSERT_EQ(::chdir(installed_.folder.c_str()), 0);
    table_ = std::make_unique<mfp::MfpSystemTable>();
  }
  void TearDown() override {
    // Runs after every test, also where no buffers were allocated or the test has released them
    // already, so ReleaseSystem must accept both. The working folder is put back before the base
    // class tears down the suite root.
    mfp::ReleaseSystem(*table_);
    if (!saved_.empty()) (void)::chdir(saved_.c_str());
    SuiteRootTest::TearDown();
  }
  // Create also serves for keys the installer has made already; the values in them stay.
  Key key(const std::string& path) {
    Key k;
    EXPECT_EQ(Key::create(Hive::LocalMachine, path, k), plat::registry::Result::Ok);
    return k;
  }
  // Replaces the linked PtlCtrl.cfg by the shipped one with `extra` lines.
  void extendCfg(const std::string& extra) {
    const std::string cfg = plat::path::join(installed_.folder, "PtlCtrl.cfg");
    // The text is read before the link goes, and the link goes before the write, because writing
    // through it could change the shipped file itself.
    const std::string shipped = testkit::readFile(cfg);
    ::unlink(cfg.c_str());
    ASSERT_TRUE(testkit::writeFile(cfg, shipped + "\n" + extra));
  }
  devsim::Installed installed_;
  std::string saved_;
  std::unique_ptr<mfp::MfpSystemTable> table_;
};

TEST_F(SystemTableTest, ModeZeroFillsTheTableFromDefaultsAndSettings) {
  // Three settings are changed before the read: a number that must win over its seed, a folder
  // without a closing slash, and an empty folder.
  key(installed_.subkey).setDword("Command Timer", 9);
  key(installed_.mfpSubkey).setString("In Data Path", "/in");
  key(installed_.mfpSubkey).setString("Scanner Data Path", "");
  ASSERT_EQ(mfp::GetSystemValue(*table_, 0), mfp::kTableOk);
  const mfp::MfpSystemTable& t = *table_;
  EXPECT_STREQ(t.port.PortName, "COM1");
  EXPECT_EQ(t.port.PortKind, mfp::kPortSerial);
  EXPECT_EQ(t.port.CommandTimer, 9u);
  EXPECT_EQ(t.port.ResponseTimer, 2u);
  EXPECT_EQ(t.port.Timeouts.ReceiveTimer3, 3000u);
  EXPECT_EQ(t.port.StopBits, 2);
  EXPECT_EQ(t.port.InQueueSize, 2560u);
  EXPECT_EQ(t.port.EndTimer, 15);
  EXPECT_EQ(t.EventTimer, 1);
  EXPECT_EQ(t.AtReadCount, 150);
  EXPECT_EQ(t.DCCloseWaitTimer, 5);
  EXPECT_EQ(t.Platform, mfp::kPlatformNt);
  // The text is read as hexadecimal digits: "0013" gives 0x13, which is 19 and not 13.
  EXPECT_EQ(t.port.MachineSetUpFlags, 0x13);  // "0013"
  EXPECT_EQ(t.port.FaxDriverMode, 1);         // ",M"
  EXPECT_EQ(t.port.PrinterDriverMode, 0);     // ",D"
  EXPECT_STREQ(t.port.LogDirectory, installed_.folder.c_str());
  // Compare LogDirectory above: MfpDirectory carries a closing slash, the log folder does not.
  EXPECT_EQ(std::string(t.port.MfpDirectory), installed_.folder + "/");
  // The setting was "/in"; the table adds the slash so that a file name can be appended directly.
  EXPECT_STREQ(t.InDataPath, "/in/");
  // The installer's folder lies in the suite root; an empty one stays empty
  // (the current folder), never the file-system root.
  EXPECT_EQ(std::string(t.OutDataPath), installed_.outFolder + "/");
  // Finding the prefix at position 0 means that the path starts with the suite root.
  EXPECT_EQ(installed_.outFolder.rfind(plat::path::suiteRoot() + "/", 0), 0u) << installed_.outFolder;
  EXPECT_STREQ(t.ScannerDataPath, "");
  EXPECT_STREQ(t.SchedulerCaption, "Norvalent Port Controller");
  EXPECT_EQ(std::string(t.ProgramDirectory), installed_.folder);
  EXPECT_EQ(std::string(t.MfpSubkey), installed_.mfpSubkey);
  const char* path = std::getenv("PATH");
  ASSERT_NE(path, nullptr);
  // The leading colon shows that the program folder was added behind an existing entry, with a
  // closing slash.
  EXPECT_NE(std::string(path).find(":" + installed_.folder + "/"), std::string::npos);
  // The network-scanner key is made and seeded.
  uint32_t lease = 0;
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys("PtlCtrl.cfg");
  // ReadRegDword answers true with the default when only the value is missing, so this result
  // proves that the key exists; the number itself is not compared.
  EXPECT_TRUE(mfp::ReadRegDword(Hive::LocalMachine, keys.nsSubkey, "Lease Second", &lease, 0));
}

TEST_F(SystemTableTest, SettingCasesOfTheTable) {
  // One row: arrange changes the registry, result is what mode 0 must answer, and check looks at
  // the table afterwards. A null check means that the result alone counts.
  struct Case {
    const char* what;
    std::function<void(SystemTableTest&)> arrange;
    int result;
    std::function<void(const mfp::MfpSystemTable&)> check;
  };
  // The order matters at the end: the last row sets COM7, and the registry it leaves is examined
  // after the loop. The row without a comma expects 0, the mode held before the read, while the
  // shipped text ends in ",M" and would give 1.
  const Case cases[] = {
      {"LPT2 is a parallel port", [](SystemTableTest& f) { f.key(f.installed_.subkey).setString("Port Name", "LPT2"); },
       mfp::kTableOk, [](const mfp::MfpSystemTable& t) { EXPECT_EQ(t.port.PortKind, mfp::kPortParallel); }},
      {"lpt1 in lower case fails",
       [](SystemTableTest& f) { f.key(f.installed_.subkey).setString("Port Name", "lpt1"); }, mfp::kTableSettingMissing,
       nullptr},
      {"Fax Driver ending in a comma and m is memory print",
       [](SystemTableTest& f) { f.key(f.installed_.mfpSubkey).setString("Fax Driver", "Fax Printer,m"); },
       mfp::kTableOk, [](const mfp::MfpSystemTable& t) { EXPECT_EQ(t.port.FaxDriverMode, 1); }},
      {"Fax Driver ending in a comma, a blank and D is direct print",
       [](SystemTableTest& f) { f.key(f.installed_.mfpSubkey).setString("Fax Driver", "Fax Printer, D"); },
       mfp::kTableOk, [](const mfp::MfpSystemTable& t) { EXPECT_EQ(t.port.FaxDriverMode, 0); }},
      {"Fax Driver without a comma keeps the mode",
       [](SystemTableTest& f) { f.key(f.installed_.mfpSubkey).setString("Fax Driver", "Fax Printer"); }, mfp::kTableOk,
       [](const mfp::MfpSystemTable& t) { EXPECT_EQ(t.port.FaxDriverMode, 0); }},
      {"Miscellaneous Flags 0013 is 19",
       [](SystemTableTest& f) { f.key(f.installed_.mfpSubkey).setString("Miscellaneous Flags", "0013"); },
       mfp::kTableOk, [](const mfp::MfpSystemTable& t) { EXPECT_EQ(t.port.MachineSetUpFlags, 19); }},
      {"a missing mfp_subkey fails after the subkey settings were read",
       [](SystemTableTest& f) {
         // This value must arrive in the table even though the call fails, which fixes the order:
         // subkey settings first, then mfp_subkey.
         f.key(f.installed_.subkey).setDword("Command Timer", 3);
         // A fatal failure here leaves only the lambda; the loop goes on to call GetSystemValue.
         ASSERT_EQ(plat::registry::deleteTree(Hive::LocalMachine, f.installed_.mfpSubkey), plat::registry::Result::Ok);
       },
       mfp::kTableSettingMissing, [](const mfp::MfpSystemTable& t) { EXPECT_EQ(t.port.CommandTimer, 3u); }},
      {"a missing subkey Directory Path fails",
       [](SystemTableTest& f) {
         ASSERT_EQ(plat::registry::deleteTree(Hive::LocalMachine, f.installed_.subkey), plat::registry::Result::Ok);
       },
       mfp::kTableSettingMissing, nullptr},
      {"a Redirect Port in the registry stays",
       [](SystemTableTest& f) { f.key(f.installed_.mfpSubkey).setString("Redirect Port", "COM7"); }, mfp::kTableOk,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh installation and table.
    installed_ = devsim::installDeviceStack({});
    ASSERT_TRUE(installed_.ok) << installed_.error;
    // Released before the table is overwritten, since the assignment would otherwise lose the
    // pointers to any buffers it holds.
    mfp::ReleaseSystem(*table_);
    *table_ = {};
    c.arrange(*this);
    ASSERT_EQ(mfp::GetSystemValue(*table_, 0), c.result);
    // Checked after failing results too, so a row can look at a table that was filled only in
    // part.
    if (c.check) c.check(*table_);
  }
  std::string port;
  Key k;
  // Still the installation of the last row: its COM7 must have survived the call instead of being
  // replaced by a chosen port.
  ASSERT_EQ(Key::open(Hive::LocalMachine, installed_.mfpSubkey, k), plat::registry::Result::Ok);
  ASSERT_EQ(k.queryString("Redirect Port", port), plat::registry::Result::Ok);
  EXPECT_EQ(port, "COM7");
}

TEST_F(SystemTableTest, RedirectPortIsChosenOncePastTheHighestComDevice) {
  // Registered before the choice, so that the highest number in use is at least 9 whatever the
  // machine has.
  ASSERT_TRUE(plat::port::registerPort("COM9", "/dev/null"));
  const std::string chosen = mfp::ChooseRedirectPort();
  // Dropping the three letters of "COM" leaves the number. It is compared with "at least", because
  // a machine with higher devices gives more than 10.
  EXPECT_GE(std::stoi(chosen.substr(3)), 10) << chosen;  // past COM9 the next number follows
  ASSERT_EQ(mfp::GetSystemValue(*table_, 0), mfp::kTableOk);
  std::string port;
  Key k;
  ASSERT_EQ(Key::open(Hive::LocalMachine, installed_.mfpSubkey, k), plat::registry::Result::Ok);
  ASSERT_EQ(k.queryString("Redirect Port", port), plat::registry::Result::Ok);
  // The devices have not changed since the first choice, so the table's own choice must be the
  // same name.
  EXPECT_EQ(port, chosen);
}

TEST_F(SystemTableTest, SeededNumberMovesIntoTheRegistry) {
  // The section is named after the mfp key, so the seed belongs to that key. 42 differs from the
  // 15 that the shipped settings give.
  extendCfg("[" + installed_.mfpSubkey + "]\nEnd Timer=42\n");
  ASSERT_EQ(mfp::GetSystemValue(*table_, 0), mfp::kTableOk);
  EXPECT_EQ(table_->port.EndTimer, 42);
  uint32_t v = 0;
  // The default 0 would show up here if the seed had only reached the table and not the registry.
  ASSERT_TRUE(mfp::ReadRegDword(Hive::LocalMachine, installed_.mfpSubkey, "End Timer", &v, 0));
  EXPECT_EQ(v, 42u);
  // From now on the registry holds it: a changed seed has no effect.
  extendCfg("[" + installed_.mfpSubkey + "]\nEnd Timer=43\n");
  ASSERT_EQ(mfp::GetSystemValue(*table_, 0), mfp::kTableOk);
  EXPECT_EQ(table_->port.EndTimer, 42);
}

TEST_F(SystemTableTest, ModeOneAllocatesOnceAndReleaseFrees) {
  // 0x10001 has the low half 1, so it must act as mode 1 and allocate.
  ASSERT_EQ(mfp::GetSystemValue(*table_, 0x10001), mfp::kTableOk);  // only the low 16 bits count
  ASSERT_NE(table_->lpJobBlock, nullptr);
  EXPECT_EQ(table_->port.Sbuffsize, 2061u);
  EXPECT_NE(table_->port.lpsLocBuf, nullptr);
  // The buffers are still held, so asking for them again is refused; a new set would lose the
  // pointers to the first.
  EXPECT_EQ(mfp::GetSystemValue(*table_, 1), mfp::kTableFailed);
  // Mode 7 is accepted even while the buffers are allocated.
  EXPECT_EQ(mfp::GetSystemValue(*table_, 7), mfp::kTableOk);
  EXPECT_EQ(mfp::ReleaseSystem(*table_), mfp::kTableOk);
  // Release also clears the pointers, which is what lets TearDown call it again on the same table.
  EXPECT_EQ(table_->lpJobBlock, nullptr);
  EXPECT_EQ(table_->port.lpsSendBuf, nullptr);
}

// The second argument is the mode in force, returned when the text decides nothing. Each such row
// passes a value that would differ from a wrong reading.
TEST(DriverModeText, FirstNonBlankAfterTheComma) {
  EXPECT_EQ(mfp::DriverModeOf(",D", 1), 0);
  // Blanks after the comma are skipped and the letter's case does not matter.
  EXPECT_EQ(mfp::DriverModeOf("x,  d", 1), 0);
  EXPECT_EQ(mfp::DriverModeOf("x,M", 0), 1);
  // Only blanks follow the comma, so there is no letter and the given mode 1 stays.
  EXPECT_EQ(mfp::DriverModeOf("x,   ", 1), 1);
  EXPECT_EQ(mfp::DriverModeOf("x", 0), 0);
  // Hexadecimal again: "00ff" is 255, and two digits do as well as four, "12" giving 18.
  EXPECT_EQ(mfp::MiscellaneousFlagsOf("00ff"), 255);
  EXPECT_EQ(mfp::MiscellaneousFlagsOf("12"), 0x12);
}

}  // namespace
