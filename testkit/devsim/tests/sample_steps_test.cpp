// The main job's send step as processes, with only the installer's
// settings: DevSim behind COM1 playing a device that tells a send's outcome
// only when the send has ended, and SendSample run from the program folder.
#include <devsim/chain.h>
#include <devsim/install.h>

#include <plat/path.h>
#include <plat/process.h>
#include <testkit/fixture.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

class SampleStepTest : public testkit::SuiteRootTest {
 protected:
  void TearDown() override {
    stop();
    SuiteRootTest::TearDown();
  }
  // The port server and DevSim ended.
  void stop() {
    devsim::EndPortServer();
    if (devsim_.running()) {
      ::kill(static_cast<pid_t>(devsim_.id()), SIGTERM);
      devsim_.wait(5000);
    }
  }
  // Installs as DevSetup does and starts DevSim with the fault plan.
  void start(const std::string& faults) {
    installed_ = devsim::installDeviceStack({});
    ASSERT_TRUE(installed_.ok) << installed_.error;
    const std::string plan = rootPath("faults.txt"), ready = rootPath("ready");
    ASSERT_TRUE(testkit::writeFile(plan, devsim::kAnswerAtOnce + faults));
    ASSERT_EQ(plat::process::Process::start(
                  {program("DevSim"), "--port", "COM1", "--fax", "--faults", plan, "--ready", ready}, {}, devsim_),
              plat::ipc::Result::Ok);
    ASSERT_TRUE(testkit::waitUntil([&] { return plat::path::exists(ready); })) << "DevSim did not start";
    sample_ = rootPath("SampleFax.tif");
    ASSERT_TRUE(testkit::runTool({program("SampleFax"), sample_}).ok());
  }
  std::string program(const std::string& name) const { return plat::path::join(installed_.folder, name); }
  // SendSample from the program folder, as the main job runs it.
  testkit::ToolRun sendSample() {
    return testkit::runTool({"env", "-C", installed_.folder, program("SendSample"), sample_, "0123-4567"});
  }

  devsim::Installed installed_;
  plat::process::Process devsim_;
  std::string sample_;
};

TEST_F(SampleStepTest, ASlowDeviceReportsAllPagesOnlyAtTheEnd) {
  ASSERT_NO_FATAL_FAILURE(start("code 9 takes 3000\ncode 9 outcome-at-end\n"));
  const testkit::ToolRun run = sendSample();
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("code 0, 3 of 3 pages sent, remote \"0987654321\""), std::string::npos) << run.out;
}

TEST_F(SampleStepTest, ABusyLineIsAFailureWithItsCode) {
  ASSERT_NO_FATAL_FAILURE(start("code 9 takes 1500\ncode 9 outcome-at-end\ncode 9 result 3\n"));
  const testkit::ToolRun run = sendSample();
  EXPECT_NE(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("code 1003, 0 of 3 pages sent"), std::string::npos) << run.out;
}

TEST_F(SampleStepTest, ATransmissionThatStopsPartWayReportsThePagesItSent) {
  ASSERT_NO_FATAL_FAILURE(start("code 9 pages 1\ncode 9 result 3\n"));
  const testkit::ToolRun run = sendSample();
  EXPECT_NE(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("1 of 3 pages sent"), std::string::npos) << run.out;
}

// The rules for one number shape only the fax dialled to it (SendSample
// dials "0123-4567"), so that one recipient of a group fails alone.
TEST_F(SampleStepTest, TheRulesOfANumberShapeOnlyTheFaxDialledToIt) {
  struct Case {
    const char* plan;
    bool sent;
    const char* told;
  } const cases[] = {
      {"number 4567 result 3\n", false, "code 1003, 0 of 3 pages sent"},
      {"number 0123-4567 pages 1\n", false, "1 of 3 pages sent"},
      {"number 7654 result 3\nnumber 9999 pages 1\n", true, "code 0, 3 of 3 pages sent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    ASSERT_NO_FATAL_FAILURE(start(c.plan));
    const testkit::ToolRun run = sendSample();
    EXPECT_EQ(run.exitCode == 0, c.sent) << run.out << run.err;
    EXPECT_NE(run.out.find(c.told), std::string::npos) << run.out;
    // The next case's device behind a port server of its own.
    stop();
    std::remove(rootPath("ready").c_str());
  }
}

}  // namespace

namespace {

// A log that a program run by hand left in the program folder is not linked
// into an installation, which would write into it.
TEST(DeviceStackInstall, LinksTheProgramFolderButNotWhatARunLeftThere) {
  testkit::TempRoot root;
  const std::string program = root.at("program");
  ASSERT_TRUE(plat::path::ensureFolder(program));
  const std::string built = plat::path::programFolder();
  ASSERT_TRUE(testkit::writeFile(program + "/PtlCtrl.cfg", testkit::readFile(built + "/PtlCtrl.cfg")));
  for (const char* name : {"PortLink.so", "PtlLog.log", "DeDid.mdb", "DeDid.mdb-wal"})
    ASSERT_TRUE(testkit::writeFile(program + "/" + name, "x"));
  devsim::InstallOptions options;
  options.programFolder = program;
  const devsim::Installed installed = devsim::installDeviceStack(options);
  ASSERT_TRUE(installed.ok) << installed.error;
  for (const char* name : {"PtlCtrl.cfg", "PortLink.so", "DeDid.mdb"})
    EXPECT_TRUE(plat::path::exists(installed.folder + "/" + name)) << name;
  for (const char* name : {"PtlLog.log", "DeDid.mdb-wal"})
    EXPECT_FALSE(plat::path::exists(installed.folder + "/" + name)) << name;
}

// The fax database gets the root's phone book: each root has its own copy,
// readable by its owner alone, and the build's file stays as it was.  A
// second set-up on the same root links again and keeps that copy.
TEST(DeviceStackInstall, TheFaxDatabaseIsTheRootsOwnOwnerOnlyCopy) {
  testkit::TempRoot root;
  const std::string program = root.at("program");
  ASSERT_TRUE(plat::path::ensureFolder(program));
  const std::string built = plat::path::programFolder();
  ASSERT_TRUE(testkit::writeFile(program + "/PtlCtrl.cfg", testkit::readFile(built + "/PtlCtrl.cfg")));
  for (const char* name : {"PortLink.so", "DeDid.mdb"}) ASSERT_TRUE(testkit::writeFile(program + "/" + name, "x"));
  ASSERT_EQ(::chmod((program + "/DeDid.mdb").c_str(), 0644), 0);
  devsim::InstallOptions options;
  options.programFolder = program;
  devsim::Installed installed = devsim::installDeviceStack(options);
  ASSERT_TRUE(installed.ok) << installed.error;
  const std::string copy = installed.folder + "/DeDid.mdb";
  ASSERT_FALSE(std::filesystem::is_symlink(copy));
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(testkit::readFile(copy), "x");
  ASSERT_TRUE(testkit::writeFile(copy, "phone book"));
  EXPECT_EQ(testkit::readFile(program + "/DeDid.mdb"), "x") << "written into the build's file";

  installed = devsim::installDeviceStack(options);
  ASSERT_TRUE(installed.ok) << installed.error;
  EXPECT_EQ(testkit::readFile(copy), "phone book");
  EXPECT_TRUE(std::filesystem::is_symlink(installed.folder + "/PortLink.so"));
}

// Started in the folder it would link (the installed program folder), the
// installation refuses, and every file there stays what it was.
TEST(DeviceStackInstall, LinksNothingIntoTheFolderItLinksFrom) {
  testkit::TempRoot root;
  const std::string program = root.at("c/Norvalent/Program");
  ASSERT_TRUE(plat::path::ensureFolder(program));
  for (const char* name : {"DeDid.mdb", "Language.ini"}) ASSERT_TRUE(testkit::writeFile(program + "/" + name, name));
  devsim::InstallOptions options;
  options.programFolder = program;
  const devsim::Installed installed = devsim::installDeviceStack(options);
  EXPECT_FALSE(installed.ok);
  EXPECT_NE(installed.error.find("nothing was linked"), std::string::npos) << installed.error;
  for (const char* name : {"DeDid.mdb", "Language.ini"}) {
    EXPECT_FALSE(std::filesystem::is_symlink(program + "/" + name)) << name;
    EXPECT_EQ(testkit::readFile(program + "/" + name), name);
  }
}

// Over an installed suite (DevSetup started on a user's root), the build is
// not linked over the user's real files: the run fails naming them, and
// links nothing.
TEST(DeviceStackInstall, ReplacesNoRealFileOfTheFolderItLinksInto) {
  testkit::TempRoot root;
  const std::string installed = root.at("c/Norvalent/Program");
  ASSERT_TRUE(plat::path::ensureFolder(installed));
  for (const char* name : {"DeDid.mdb", "Language.ini"}) ASSERT_TRUE(testkit::writeFile(installed + "/" + name, name));
  // The installer links its programs to where they were built.
  std::filesystem::create_symlink(plat::path::join(plat::path::programFolder(), "PortLink.so"),
                                  installed + "/PortLink.so");
  const devsim::Installed result = devsim::installDeviceStack({});
  EXPECT_FALSE(result.ok);
  for (const char* name : {"DeDid.mdb", "Language.ini"}) {
    EXPECT_NE(result.error.find(installed + "/" + name), std::string::npos) << result.error;
    EXPECT_FALSE(std::filesystem::is_symlink(installed + "/" + name)) << name;
    EXPECT_EQ(testkit::readFile(installed + "/" + name), name);
  }
  EXPECT_FALSE(plat::path::exists(installed + "/PtlCtrl.cfg"));
}

}  // namespace
