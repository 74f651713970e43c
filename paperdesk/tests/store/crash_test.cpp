// A change of a document ended by SIGKILL at each of its steps: the
// process (tests/store/page_ops_peer.cpp) is told the step it dies at,
// from the first to past the last, and after each death the folder's next
// open must find the document as it was before the change or as it is
// after it, its record, image file, page files and the folder's list
// agreeing, and every page readable.
#include <testkit/tools.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "store_files.h"

namespace {

namespace fs = std::filesystem;

class CrashAtEachStep : public pdtest::StoreTest {
 protected:
  std::string folder() const { return dir() + "/desk/"; }
  testkit::ToolRun run(const std::string& operation, const std::string& document = "1",
                       const std::string& folderNo = "3") {
    return testkit::runTool({PAGE_OPS_PEER, programFolder(), folder(), folderNo, document, operation});
  }
  // What the folder's open finds.
  std::string found() {
    const testkit::ToolRun r = run("check");
    EXPECT_TRUE(r.ok()) << r.err;
    return r.out;
  }
  // The operation killed at each of its steps in turn until a run ends by
  // itself: every death leaves `before` or `after`, the run that ends
  // leaves `after`.  The number of steps.
  int crashAtEachStep(const std::string& operation, const std::string& before, const std::string& after,
                      const std::string& document = "1", const std::string& folderNo = "3") {
    const testkit::ToolRun r = run("each:" + operation, document, folderNo);
    EXPECT_TRUE(r.ok()) << r.err;
    std::istringstream lines(r.out);
    std::string line, outcome, now;
    int steps = 0;
    const auto judge = [&] {
      if (outcome.empty()) return;
      if (outcome.ends_with("killed")) {
        ++steps;
        EXPECT_TRUE(now == before || now == after) << operation << ", " << outcome << " left:\n" << now;
      } else {
        EXPECT_EQ(outcome, "step " + std::to_string(steps + 1) + " ended 0") << operation;
        EXPECT_EQ(now, after) << operation << " ended by itself";
      }
      now.clear();
    };
    while (std::getline(lines, line)) {
      if (!line.starts_with("step ")) {
        now += line + "\n";
        continue;
      }
      judge();
      outcome = line;
    }
    judge();
    EXPECT_FALSE(outcome.ends_with("killed")) << operation << " never ended by itself";
    return steps;
  }
};

TEST_F(CrashAtEachStep, AnImportLeavesNoDocumentOrAWholeOne) {
  fs::create_directories(folder());
  const std::string none = "listed 0\nrecord 0\nlibrary 0\nfiles 0\npages\n";
  const std::string whole = "listed 1\nrecord 2\nlibrary 2\nfiles 2\npages 40x30 50x30\n";
  EXPECT_GT(crashAtEachStep("make", none, whole), 10);
  EXPECT_FALSE(fs::exists(folder() + ".journal-doc3's1"));
}

// A second import swaps the grown list with the live one: killed at each
// step, the first document stays whole and the second is none or whole.
TEST_F(CrashAtEachStep, AnImportIntoAListedFolderKeepsTheListWhole) {
  fs::create_directories(folder());
  const testkit::ToolRun made = run("make");
  ASSERT_TRUE(made.ok()) << made.err;
  const std::string none = "listed 0\nrecord 0\nlibrary 0\nfiles 0\npages\n";
  const std::string whole = "listed 1\nrecord 2\nlibrary 2\nfiles 2\npages 40x30 50x30\n";
  EXPECT_GT(crashAtEachStep("make", none, whole, "2"), 10);
  EXPECT_GT(crashAtEachStep("make", whole, whole, "1"), 10);
}

// A copy into another folder of the same directory (a paste there, the
// first half of a move): killed at each step, that folder has no document
// or a whole one, and no number of a document that is not there.
TEST_F(CrashAtEachStep, ACopyIntoAnotherFolderLeavesNoDocumentOrAWholeOne) {
  fs::create_directories(folder());
  ASSERT_TRUE(run("make").ok());
  const std::string none = "listed 0\nrecord 0\nlibrary 0\nfiles 0\npages\n";
  const std::string whole = "listed 1\nrecord 2\nlibrary 2\nfiles 2\npages 40x30 50x30\n";
  EXPECT_GT(crashAtEachStep("copy", none, whole), 5);
  EXPECT_FALSE(fs::exists(folder() + ".journal-doc4's1"));
}

// A move into another folder, out of a folder and out of the Desktop root
// (folder 0): killed at each step, the folder's next open finds the
// document in exactly one of the two folders, whole (before, a kill
// between the copy and the removal left it in both).
TEST_F(CrashAtEachStep, AMoveIntoAnotherFolderLeavesTheDocumentInExactlyOneOfThem) {
  const std::string none = "listed 0\nrecord 0\nlibrary 0\nfiles 0\npages\n";
  const std::string whole = "listed 1\nrecord 2\nlibrary 2\nfiles 2\npages 40x30 50x30\n";
  for (const std::string from : {"3", "0"}) {
    fs::remove_all(folder());
    fs::create_directories(folder());
    ASSERT_TRUE(run("make", "1", from).ok());
    EXPECT_GT(crashAtEachStep("move", whole + none, none + whole, "1", from), 10) << "from " << from;
    for (const auto& e : fs::directory_iterator(folder()))
      EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
  }
}

// A deletion for good killed at each step: the folder's next open finds
// the document whole or nothing of it, its number gone with it (before, a
// kill left the number listed without its record: a nameless entry).
TEST_F(CrashAtEachStep, ADeletionForGoodLeavesTheDocumentWholeOrNothingOfIt) {
  fs::create_directories(folder());
  ASSERT_TRUE(run("make").ok());
  const std::string none = "listed 0\nrecord 0\nlibrary 0\nfiles 0\npages\n";
  const std::string whole = "listed 1\nrecord 2\nlibrary 2\nfiles 2\npages 40x30 50x30\n";
  EXPECT_GT(crashAtEachStep("erase", whole, none), 3);
  for (const auto& e : fs::directory_iterator(folder()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
}

TEST_F(CrashAtEachStep, APageOperationLeavesTheDocumentAsBeforeOrAsAfter) {
  fs::create_directories(folder());
  const testkit::ToolRun made = run("make");
  ASSERT_TRUE(made.ok()) << made.err;
  const std::string before = found();
  ASSERT_EQ(before, "listed 1\nrecord 2\nlibrary 2\nfiles 2\npages 40x30 50x30\n");
  const struct {
    const char* operation;
    const char* after;
  } cases[] = {
      {"rotate", "listed 1\nrecord 2\nlibrary 2\nfiles 2\npages 30x40 50x30\n"},
      {"delete", "listed 1\nrecord 1\nlibrary 1\nfiles 1\npages 40x30\n"},
      {"reorder", "listed 1\nrecord 2\nlibrary 2\nfiles 2\npages 50x30 40x30\n"},
      {"insert", "listed 1\nrecord 3\nlibrary 3\nfiles 3\npages 40x30 70x30 50x30\n"},
      {"append", "listed 1\nrecord 3\nlibrary 3\nfiles 3\npages 40x30 50x30 70x30\n"},
  };
  for (const auto& c : cases) {
    EXPECT_GT(crashAtEachStep(c.operation, before, c.after), 3) << c.operation;
    for (const auto& e : fs::directory_iterator(folder()))
      EXPECT_FALSE(e.path().filename().string().starts_with(".")) << c.operation << ": " << e.path();
  }
}

}  // namespace
