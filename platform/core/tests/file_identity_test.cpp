// File identities: which changes give a file another identity, and when a
// read of it has settled.
#include <gtest/gtest.h>
#include <plat/file_identity.h>
#include <testkit/fixture.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {

using FileIdentityTest = testkit::SuiteRootTest;

constexpr int64_t kSecond = 1'000'000'000;

// Adds ns, which may be negative, and keeps tv_nsec within 0 to 999'999'999. The remainder takes
// the sign of ns, so total can fall below zero or reach a full second, and one second is borrowed
// or carried. For 5 s 200'000'000 ns plus -1'500'000'000, total is -300'000'000, tv_sec goes down
// by 1 + 1 to 3 and tv_nsec becomes 700'000'000.
timespec plus(timespec t, int64_t ns) {
  const int64_t total = int64_t{t.tv_nsec} + ns % kSecond;
  t.tv_sec += time_t(ns / kSecond + (total >= kSecond) - (total < 0));
  t.tv_nsec = long((total % kSecond + kSecond) % kSecond);
  return t;
}

// Rewrites an existing file in place, so its inode stays. A failed ASSERT here returns from this
// helper only; the calling test runs on.
void writeText(const std::string& path, const char* text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(text, f);
  std::fclose(f);
}

TEST_F(FileIdentityTest, EveryChangeOfTheFileGivesAnotherIdentity) {
  const std::string path = rootPath("kept.cfg"), other = rootPath("other.cfg");
  struct Case {
    const char* name;
    std::function<void()> change;
    bool same;
  };
  const Case cases[] = {
      {"unchanged", [] {}, true},
      {"grown", [&] { writeText(path, "abcd"); }, false},
      {"written, same size",
       [&] {
         // Only the modification time is set, to 1'000'000 seconds after the epoch; size and bytes
         // stay, so the times alone must tell the change.
         const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       },
       false},
      {"replaced by a rename",
       [&] {
         // The same three bytes as before, but in another inode, which the rename puts at the
         // path.
         writeText(other, "abc");
         ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
       },
       false},
  };
  for (const Case& c : cases) {
    // Each row starts from "abc" again and takes its own first identity, so no row depends on the
    // change before it.
    writeText(path, "abc");
    const auto before = plat::file::identityAt(path);
    ASSERT_TRUE(before) << c.name;
    c.change();
    const auto after = plat::file::identityAt(path);
    ASSERT_TRUE(after) << c.name;
    EXPECT_EQ(*before == *after, c.same) << c.name;
  }

  // An open file reports the identity its path does; a folder has none.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(plat::file::identityOf(fd), plat::file::identityAt(path));
  ::close(fd);
  EXPECT_FALSE(plat::file::identityAt(root()));
  EXPECT_FALSE(plat::file::identityAt(rootPath("missing.cfg")));
  EXPECT_FALSE(plat::file::identityOf(-1));
}

TEST_F(FileIdentityTest, AFolderGivesAnotherIdentityWhenANameInItChanges) {
  const std::string folder = rootPath("letters");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const auto settle = [&] {  // the folder's times a second back, so that a change shows
    // A fixed time far in the past differs from the present time a name change stamps, even where
    // file times tick coarsely.
    const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
  };
  settle();
  const auto begun = plat::file::folderIdentityAt(folder);
  ASSERT_TRUE(begun);
  EXPECT_EQ(plat::file::folderIdentityAt(folder), begun);
  writeText(folder + "/doc1.cfg", "abc");
  EXPECT_NE(plat::file::folderIdentityAt(folder), begun);
  settle();
  // Read after settle(), which itself alters the folder's times; the removal below is compared
  // with this identity.
  const auto listed = plat::file::folderIdentityAt(folder);
  writeText(folder + "/doc1.cfg", "abcd");  // a file written in place leaves the folder's names alone
  EXPECT_EQ(plat::file::folderIdentityAt(folder), listed);
  ASSERT_EQ(std::remove((folder + "/doc1.cfg").c_str()), 0);
  EXPECT_NE(plat::file::folderIdentityAt(folder), listed);
  EXPECT_FALSE(plat::file::folderIdentityAt(folder + "/missing"));
  writeText(rootPath("plain.cfg"), "abc");
  EXPECT_FALSE(plat::file::folderIdentityAt(rootPath("plain.cfg")));
}

TEST_F(FileIdentityTest, AReadSettlesTwoSecondsAfterTheLastChange) {
  const std::string path = rootPath("settle.cfg");
  writeText(path, "abc");
  // The times are set by hand around this file's change time, so the test needs no sleep.
  plat::file::Identity id = *plat::file::identityAt(path);
  // The later of the two times counts.
  id.modified = plus(id.changed, -10 * kSecond);
  for (const auto& [after, settled] : {std::pair{int64_t{0}, false},
                                       {kSecond, false},
                                       {plat::file::kSettleNs - 1, false},
                                       {plat::file::kSettleNs, true},
                                       {10 * kSecond, true},
                                       {-kSecond, false}})
    EXPECT_EQ(plat::file::settledAt(id, plus(id.changed, after)), settled) << after;
  // Now the modification is the later time: 6 s after the status change is only 1 s after it, too
  // soon, though the status change alone would have settled.
  id.modified = plus(id.changed, 5 * kSecond);
  EXPECT_FALSE(plat::file::settledAt(id, plus(id.changed, 6 * kSecond)));
  // A file just written has not settled now.
  EXPECT_FALSE(plat::file::settledAt(*plat::file::identityAt(path), plat::file::realTimeNow()));
}

}  // namespace
