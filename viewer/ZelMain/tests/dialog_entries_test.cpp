// The dialog entries from another program: it loads ZelMain.so by name,
// calls each of the fifteen entries on its records and answers the dialogs
// by real input; the three result conventions as one table.
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <testkit/tools.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace dialog_entries_test {

class DialogEntries : public testkit::SuiteRootTest {};

TEST_F(DialogEntries, AnotherProgramRunsEachEntry) {
  const std::string client =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zelmain_dialog_client").string();
  const testkit::ToolRun run = testkit::runTool({client});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> lines;
  std::istringstream in(run.out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // 0 OK, 1 Cancel, 17 without a window; 1 OK, 0 otherwise; always 0 with
  // the outcome in the record.
  const std::vector<std::string> expected = {
      "SameFunction 1",
      "ZelDLOpenPageMove 0 7",
      "ZelDLOpenPageSwitch 1 5",
      "ZelDLOpenPageEdit 0 0",
      "ZelDLOpenPageAuto 0 1 5",
      "ZelDLOpenAdjustColor 17 no-owner",
      "ZelDLOpenAdjustColor 0 31",
      "ZelDLOpenAdjustContrast 1 1",
      "ZelDLOpenAdjustEdge 0 40 2",
      "ZelDLOpenRemoveNoise 0 16",
      "ZelDLOpenAdjustAngle 17",
      "ZelDLOpenMonochrome 1 2",
      "ZelDLOpenMonochrome 0",
      "ZelDLOpenVersion 0",
      "ZelDLOpenColorTransfer 0 42 4",
      "ZelDLOpenBookmarkRegister 0 1 Found",
      "ZelDLOpenAntProperty 0",
      "ZelDLOpenEnvProperty 1 1 8",
      "unanswered 0",
  };
  EXPECT_EQ(lines, expected) << run.err;
}

}  // namespace dialog_entries_test
