// The installed folders hold the product alone: no helper of the build in
// the program folder, no program but the document manager in its folder,
// every copy a program that starts where it lies; an older installation's
// extra links go at the next run.
#include <plat/path.h>
#include <testkit/fixture.h>
#include <testkit/program_folder.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

class FoldersTest : public testkit::SuiteRootTest {
 protected:
  testkit::ToolRun install() {
    return testkit::runTool({plat::path::join(testkit::buildProgramFolder(), "SuiteSetup"), "--root", root()});
  }
  // The links of a folder to programs (libraries have a file type in
  // their names).
  static std::set<std::string> programs(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (e.is_symlink() && name.find('.') == std::string::npos && e.is_regular_file()) names.insert(name);
    }
    return names;
  }
  static std::set<std::string> helpers() {
    std::ifstream in(plat::path::join(testkit::buildProgramFolder(), "BuildHelpers.txt"));
    std::set<std::string> names;
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) names.insert(line);
    return names;
  }
};

TEST_F(FoldersTest, EachFolderHoldsTheProgramsStartedFromItAndEachStartsThere) {
  const std::set<std::string> leftOut = helpers();
  ASSERT_TRUE(leftOut.contains("DevSim") && leftOut.contains("sentinel_tool_standin"));
  // The programs and libraries of the tests' folders and the test kit are
  // helpers too: the device stack's test set-up, started from an installed
  // folder, would link that folder into itself.
  for (const char* name : {"DevSetup", "LedgerClient", "SbClient", "ProtoClient", "DevSimLpt.so", "FaxStepsLacking.so"})
    EXPECT_TRUE(leftOut.contains(name)) << name;
  // The suite's own programs and libraries are no helpers, wherever the
  // build's source lies.
  for (const char* name : {"SuiteSetup", "Porter", "Paperdesk", "Dispatcher", "PlatCore.so"})
    EXPECT_FALSE(leftOut.contains(name)) << name;
  // An earlier installer linked every program into both folders.
  const std::string program = rootPath("c/Norvalent/Program"), desk = rootPath("c/Norvalent/Paperdesk");
  fs::create_directories(program);
  fs::create_directories(desk);
  fs::create_symlink(plat::path::join(testkit::buildProgramFolder(), "DevSim"), program + "/DevSim");
  fs::create_symlink(plat::path::join(testkit::buildProgramFolder(), "Dispatcher"), desk + "/Dispatcher");

  const testkit::ToolRun run = install();
  ASSERT_TRUE(run.ok()) << run.out << run.err;
  const std::set<std::string> installed = programs(program);
  for (const std::string& name : leftOut) EXPECT_FALSE(fs::exists(program + "/" + name)) << name;
  EXPECT_FALSE(fs::exists(program + "/BuildHelpers.txt"));
  for (const std::string& folder : {program, desk})
    for (const auto& e : fs::directory_iterator(folder))
      EXPECT_NE(e.path().extension(), ".desktop") << e.path() << " names the build's programs";
  EXPECT_TRUE(installed.contains("Paperdesk") && installed.contains("Dispatcher") && installed.contains("Porter"));
  EXPECT_EQ(programs(desk), std::set<std::string>{"Paperdesk"});
  EXPECT_TRUE(fs::exists(desk + "/Paperdesk.cfg") && fs::exists(desk + "/paperdesk_art"));

  // Every installed copy starts where it lies and answers.
  for (const auto& [folder, names] : {std::pair{program, installed}, std::pair{desk, programs(desk)}}) {
    for (const std::string& name : names) {
      const testkit::ToolRun help = testkit::runTool(
          {"env", "-C", folder, "-u", "NORVALENT_PROGRAM_DIR", plat::path::join(folder, name), "--help"});
      EXPECT_EQ(help.exitCode, 0) << folder << "/" << name << ": " << help.err;
    }
  }
}

}  // namespace
