// What a gateway program keeps at a logout: a new file each time, the
// user's alone, whole or not at all, and words that say where it went.
#include <gatecommon/unsent_file.h>
#include <gtest/gtest.h>
#include <plat/unsent.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <testkit/suite_root.h>

namespace {

namespace fs = std::filesystem;

std::span<const uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::vector<std::string> filesOf(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().string());
  return out;
}

// A second keep of the same work, within the same second, makes a second
// file and leaves the first as it was; the name says whose work it is and
// leaves the folders of the work's own name out.
TEST(UnsentFileTest, EachKeepMakesANewFileOfItsOwn) {
  testkit::TempRoot root;
  const gatecommon::UnsentKeep first =
      gatecommon::keepUnsent("Probe", "\\\\server\\share/db/main.gwd", "gwd", bytesOf("first"));
  const gatecommon::UnsentKeep second =
      gatecommon::keepUnsent("Probe", "\\\\server\\share/db/main.gwd", "gwd", bytesOf("second"));
  ASSERT_FALSE(first.path.empty()) << first.told;
  ASSERT_FALSE(second.path.empty()) << second.told;
  EXPECT_NE(first.path, second.path);
  EXPECT_EQ(fs::path(first.path).parent_path(), fs::path(plat::unsent::folder()));
  EXPECT_EQ(fs::path(first.path).filename().string().rfind("Unsent-Probe-main-", 0), 0u) << first.path;
  EXPECT_EQ(fs::path(first.path).extension(), ".gwd");
  EXPECT_EQ(testkit::readFile(first.path), "first");
  EXPECT_EQ(testkit::readFile(second.path), "second");
  EXPECT_EQ(fs::status(second.path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(first.told, "were kept in " + first.path);
}

// A folder where no file can be made, and a disk without room for the
// whole file: the user is told which folder and why, and no part-written
// file stays behind.
TEST(UnsentFileTest, AFolderWithoutRoomOrWithoutFilesIsTold) {
  testkit::TempRoot root;
  const std::string folder = plat::unsent::folder();
  {
    ASSERT_TRUE(testkit::writeFile(folder, "a file where the folder should be"));
    const gatecommon::UnsentKeep kept = gatecommon::keepUnsent("Probe", "x", "txt", bytesOf("text"));
    EXPECT_TRUE(kept.path.empty());
    EXPECT_EQ(kept.told, "could not be kept in " + folder + ": no new file could be made there");
    fs::remove(folder);
  }
  const std::string big(64 * 1024, 'x');
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const gatecommon::UnsentKeep kept = gatecommon::keepUnsent("Probe", "x", "txt", bytesOf(big));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, SIG_DFL);
  EXPECT_TRUE(kept.path.empty());
  EXPECT_EQ(kept.told, "could not be kept in " + folder + ": disk full");
  EXPECT_TRUE(filesOf(folder).empty());
}

}  // namespace
