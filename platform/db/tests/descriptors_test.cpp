// Descriptors the platform opens while it rewrites a profile file or makes a
// database are closed in child processes: a child started meanwhile holds
// only its standard three.
#include <testkit/db_schemas.h>

#include <plat/db.h>
#include <plat/profile.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// The descriptors a child started now holds, as `ls` lists them.
std::string childDescriptors() {
  const testkit::ToolRun run = testkit::runTool({"ls", "/proc/self/fd"});
  return run.ok() ? run.out : "ls fails: " + run.err;
}

TEST(Descriptors, ChildrenStartedWhileFilesAreWrittenInheritNone) {
  testkit::TempFolder folder;
  const std::string ini = folder.at("settings.ini");
  // What a child holds anyway: its standard three, the listing's own
  // folder, and whatever this test program was given itself.
  const std::string before = childDescriptors();
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; !stop; ++i) {
      plat::profile::writeString("Section", "Key", std::to_string(i).c_str(), ini);
      plat::db::Database::create(folder.at("journal" + std::to_string(i % 8) + ".mdb"), dbfixture::receiveJournal());
    }
  });
  std::string differs;
  for (int i = 0; i < 200 && differs.empty(); ++i)
    if (const std::string now = childDescriptors(); now != before) differs = now;
  stop = true;
  writer.join();
  EXPECT_EQ(differs, "") << "a child held more than " << before;
}

}  // namespace
