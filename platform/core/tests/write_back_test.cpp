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

}  // namespace
