// A suite root is a folder a user can copy, move and restore: the copy
// works on its own, and nothing it does reaches into the original.
#include <plat/path.h>
#include <plat/registry.h>
#include <testkit/fixture.h>
#include <testkit/program_folder.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace reg = plat::registry;

std::string text(const std::string& key, const std::string& name) {
  reg::Key k;
  std::string v;
  if (reg::Key::open(reg::Hive::LocalMachine, key, k) == reg::Result::Ok) k.queryString(name, v);
  return v;
}

class MovedRootTest : public testkit::SuiteRootTest {};

TEST_F(MovedRootTest, ACopiedRootWorksOnItsOwnAndLeavesTheOriginalAlone) {
  const std::string original = rootPath("original"), copy = rootPath("copy");
  const std::string bin = testkit::buildProgramFolder();
  ASSERT_TRUE(testkit::runTool({plat::path::join(bin, "SuiteSetup"), "--root", original}).ok());
  ASSERT_TRUE(testkit::runTool({"cp", "-a", original, copy}).ok());

  // The fax sender's way into the send queue, on the copy.
  const std::string sample = copy + "/c/Norvalent/Samples/SampleFax.tif";
  const testkit::ToolRun entered =
      testkit::runTool({"env", "-C", copy + "/c/Norvalent/Program", "NORVALENT_ROOT=" + copy,
                        plat::path::join(bin, "QueueSample"), "enter", sample, "0123-4567"});
  ASSERT_TRUE(entered.ok()) << entered.out << entered.err;
  EXPECT_TRUE(fs::exists(copy + "/c/Norvalent/Out/SND00001.tif"));
  EXPECT_FALSE(fs::exists(original + "/c/Norvalent/Out/SND00001.tif"));

  // The copy's registry names its own folders; the original's its own.
  const char* kDesk = "SOFTWARE\\RQTN\\Norvalent-QLS\\Document Manager";
  const char* kMfp = "SOFTWARE\\RQTN\\Norvalent-QLS\\MFP Control";
  ::setenv("NORVALENT_ROOT", copy.c_str(), 1);
  EXPECT_EQ(text(kDesk, "Directory Path"), copy + "/c/Norvalent/Paperdesk/");
  EXPECT_EQ(text(kMfp, "In Data Path").rfind(copy + "/", 0), 0u) << text(kMfp, "In Data Path");
  EXPECT_EQ(text(kDesk, "Viewer"), copy + "/c/Norvalent/Program/ZelMain");
  ::setenv("NORVALENT_ROOT", original.c_str(), 1);
  EXPECT_EQ(text(kDesk, "Directory Path"), original + "/c/Norvalent/Paperdesk/");
  ::setenv("NORVALENT_ROOT", root().c_str(), 1);

  // The copy's installer strip installs into the copy.
  const testkit::ToolRun again = testkit::runTool(
      {"env", "-u", "NORVALENT_ROOT", copy + "/c/Norvalent/Program/English/VornQLS/Printer/SetupU/Setup.exe"});
  EXPECT_TRUE(again.ok()) << again.err;
  EXPECT_NE(again.out.find("Suite root: " + copy + "\n"), std::string::npos) << again.out;
}

}  // namespace
