/*
 * Checks that the Windows and temporary folders lie under the root of the fixture, and that free
 * disk space is told for folders that exist and refused for a missing one.
 */
#include <plat/folders.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <testkit/fixture.h>

namespace {

using FoldersTest = testkit::SuiteRootTest;

TEST_F(FoldersTest, WindowsAndTemporaryFoldersLiveInTheRoot) {
  const std::string windows = plat::folders::windowsFolder();
  EXPECT_EQ(windows, root() + "/c/Windows");
  EXPECT_TRUE(plat::path::exists(windows));
  // A bare INI name means the same folder.
  EXPECT_EQ(plat::profile::resolveFile("a.ini"), windows + "/a.ini");
  EXPECT_EQ(plat::folders::tempFolder(), windows + "/Temp");
  EXPECT_TRUE(plat::path::exists(windows + "/Temp"));
}

TEST_F(FoldersTest, FreeBytesOfTheDisk) {
  uint64_t free = 0;
  ASSERT_TRUE(plat::folders::freeBytes(root(), free));
  EXPECT_GT(free, 0u);
  uint64_t here = 0;
  EXPECT_TRUE(plat::folders::freeBytes("", here));
  // Called for its effect: the folder exists afterwards, so the next line can measure it.
  plat::folders::windowsFolder();
  EXPECT_TRUE(plat::folders::freeBytes("C:\\Windows", here));
  EXPECT_FALSE(plat::folders::freeBytes(root() + "/no/such/folder", here));
}

}  // namespace
