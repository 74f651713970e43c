// Durable sets: files started early and moved into place together.
#include <plat/write_back.h>
#include <testkit/fixture.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace {

namespace pf = plat::file;
using pf::Status;
using WriteBackTest = testkit::SuiteRootTest;

Status writeText(const std::string& path, const std::string& text) {
  return pf::replaceContent(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string contentOf(const std::string& path) {
  std::vector<uint8_t> bytes;
  EXPECT_EQ(pf::readWhole(path, bytes), Status::Ok) << path;
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(WriteBackTest, FilesMoveIntoPlaceWholeReplacingWhatIsThere) {
  const std::string building = rootPath("building"), target = rootPath("target");
  std::filesystem::create_directories(building);
  std::filesystem::create_directories(target);
  ASSERT_EQ(writeText(target + "/a.pdf", "old"), Status::Ok);
  // Bytes big enough to leave dirty pages for the write-back to start on.
  const std::string big(3 << 20, 'x');
  ASSERT_EQ(writeText(building + "/a.pdf", big), Status::Ok);
  ASSERT_EQ(writeText(building + "/a.pdk", "pages"), Status::Ok);
  pf::DurableSet set;
  EXPECT_EQ(set.addFile(building + "/a.pdf"), Status::Ok);
  EXPECT_EQ(set.addFile(building + "/a.pdk"), Status::Ok);
  EXPECT_EQ(set.move(building + "/a.pdf", target + "/a.pdf"), Status::Ok);
  EXPECT_EQ(set.move(building + "/a.pdk", target + "/a.pdk"), Status::Ok);
  EXPECT_EQ(set.finish(), Status::Ok);
  EXPECT_EQ(contentOf(target + "/a.pdf"), big);
  EXPECT_EQ(contentOf(target + "/a.pdk"), "pages");
  EXPECT_TRUE(std::filesystem::is_empty(building));
  // A set already finished has nothing left to do.
  EXPECT_EQ(set.finish(), Status::Ok);
}

TEST_F(WriteBackTest, FailuresAreReportedAndLeaveTheTargetAsItWas) {
  const std::string target = rootPath("kept.pdf");
  ASSERT_EQ(writeText(target, "old"), Status::Ok);
  pf::DurableSet set;
  EXPECT_EQ(set.addFile(rootPath("missing.pdf")), Status::NotFound);
  EXPECT_EQ(set.move(rootPath("missing.pdf"), target), Status::NotFound);
  EXPECT_EQ(set.finish(), Status::Ok);
  EXPECT_EQ(contentOf(target), "old");

  EXPECT_EQ(pf::startWriteBack(rootPath("missing.pdf")), Status::NotFound);
  EXPECT_EQ(pf::startWriteBack(target), Status::Ok);
  EXPECT_EQ(pf::startWriteBack(-1), Status::InvalidArgument);
  EXPECT_EQ(pf::waitWriteBack(-1), Status::InvalidArgument);
  // A pipe has nothing to write back early, and cannot be made durable.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_EQ(pf::startWriteBack(ends[1]), Status::Ok);
  EXPECT_NE(pf::waitWriteBack(ends[1]), Status::Ok);
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST_F(WriteBackTest, JoinedReplacesIntoAFolderLeaveItsSyncToTheSet) {
  const std::string joined = rootPath("joined"), other = rootPath("other");
  std::filesystem::create_directories(joined);
  std::filesystem::create_directories(other);
  ASSERT_EQ(writeText(rootPath("a.tif"), "page"), Status::Ok);
  ASSERT_EQ(writeText(rootPath("b.tif"), "other page"), Status::Ok);
  pf::DurableSet set;
  {
    pf::JoinedFolderSyncs joinedSyncs(set, joined + "/");
    EXPECT_EQ(pf::replace(rootPath("a.tif"), joined + "/a.tif"), Status::Ok);
    EXPECT_EQ(pf::replace(rootPath("b.tif"), other + "/b.tif"), Status::Ok);
  }
  EXPECT_EQ(contentOf(joined + "/a.tif"), "page");
  EXPECT_EQ(contentOf(other + "/b.tif"), "other page");
  // The set now owes the joined folder's sync, and only that one: with the
  // folder gone, its finish reports it.
  std::filesystem::remove(joined + "/a.tif");
  std::filesystem::remove(joined);
  std::filesystem::remove(other + "/b.tif");
  std::filesystem::remove(other);
  EXPECT_EQ(set.finish(), Status::NotFound);
  // Outside the scope a replace syncs its folder itself, as before.
  std::filesystem::create_directories(joined);
  ASSERT_EQ(writeText(rootPath("c.tif"), "later"), Status::Ok);
  EXPECT_EQ(pf::replace(rootPath("c.tif"), joined + "/c.tif"), Status::Ok);
  std::filesystem::remove(joined + "/c.tif");
  std::filesystem::remove(joined);
  EXPECT_EQ(set.finish(), Status::Ok);
}

}  // namespace
