// The wrap-around log file, read back from disk after each step.
#include "datakeeper/file_map.h"
#include "datakeeper/trace.h"

#include <plat/file.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace datakeeper {
namespace {

class WrapLog : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strDir = ::testing::TempDir() + "datakeeper_filemap_" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(m_strDir);
    std::filesystem::create_directories(m_strDir);
    m_strPath = m_strDir + "/MfpTrace.log";
  }
  void TearDown() override { std::filesystem::remove_all(m_strDir); }

  std::string Disk() const {
    std::vector<uint8_t> bytes;
    EXPECT_EQ(plat::file::readWhole(m_strPath, bytes), plat::file::Status::Ok);
    return std::string(bytes.begin(), bytes.end());
  }
  static uint32_t Head(const std::string& file) {
    uint32_t head = 0;
    if (file.size() >= 4) std::memcpy(&head, file.data(), 4);
    return head;
  }
  void Write(FileMap& log, const std::string& record) { log.Append(record.data(), record.size()); }

  CMemoryTraceSink m_Sink;
  CScopedTraceSink m_Scope{&m_Sink};
  std::string m_strDir;
  std::string m_strPath;
};

TEST_F(WrapLog, NewFileHoldsItsRecordsAndReopensUnchanged) {
  {
    FileMap log(m_strPath.c_str(), 64);
    Write(log, std::string(30, 'a'));
    EXPECT_TRUE(log.Created());
    EXPECT_EQ(std::filesystem::file_size(m_strPath), 64u) << "open, the file is as long as the mapping";
    log.Flush();
    EXPECT_FALSE(log.IsOpen());
    std::string disk = Disk();
    EXPECT_EQ(disk.size(), 34u);
    EXPECT_EQ(Head(disk), 30u);
    EXPECT_EQ(disk.substr(4), std::string(30, 'a'));
  }
  {
    FileMap log(m_strPath.c_str(), 64);
    ASSERT_EQ(log.Open(), 1);
    EXPECT_FALSE(log.Created());
    log.Flush();
    EXPECT_EQ(Disk().size(), 34u) << "opening and flushing writes nothing";
  }
  {
    // The destructor cuts the file too, and the next record follows the last.
    FileMap log(m_strPath.c_str(), 64);
    Write(log, "bcd");
  }
  std::string disk = Disk();
  EXPECT_EQ(disk.size(), 37u);
  EXPECT_EQ(Head(disk), 33u);
  EXPECT_EQ(disk.substr(4), std::string(30, 'a') + "bcd");
}

TEST_F(WrapLog, RecordEndingAtTheLimitIsKeptAndWritingWrapsToTheStart) {
  FileMap log(m_strPath.c_str(), 64);  // a data area of 60 bytes
  Write(log, std::string(40, 'a'));
  Write(log, std::string(20, 'b'));
  log.Flush();
  std::string disk = Disk();
  EXPECT_EQ(disk.size(), 64u);
  EXPECT_EQ(Head(disk), 0u);
  EXPECT_EQ(disk.substr(4), std::string(40, 'a') + std::string(20, 'b'));
  Write(log, "cc");
  log.Flush();
  disk = Disk();
  EXPECT_EQ(disk.size(), 64u) << "the older records behind stay";
  EXPECT_EQ(Head(disk), 2u);
  EXPECT_EQ(disk.substr(4, 4), "ccaa");
}

TEST_F(WrapLog, RecordThatDoesNotFitStartsAgainAtTheBeginning) {
  FileMap log(m_strPath.c_str(), 64);
  Write(log, std::string(25, 'a'));
  Write(log, std::string(25, 'b'));
  Write(log, std::string(20, 'c'));  // 10 bytes left: wraps
  log.Flush();
  std::string disk = Disk();
  EXPECT_EQ(disk.size(), 54u) << "the file ends where the data ended before the wrap";
  EXPECT_EQ(Head(disk), 20u);
  EXPECT_EQ(disk.substr(4), std::string(20, 'c') + std::string(5, 'a') + std::string(25, 'b'));

  // A record after the wrap that reaches past the old end keeps all of itself.
  Write(log, std::string(36, 'd'));  // from 20 to 56
  log.Flush();
  disk = Disk();
  EXPECT_EQ(Head(disk), 56u);
  EXPECT_EQ(disk.size(), 60u);
  EXPECT_EQ(disk.substr(24), std::string(36, 'd'));

  // One that does not fit behind it goes to the start, and the file is cut
  // behind the last record.
  Write(log, std::string(10, 'e'));
  log.Flush();
  disk = Disk();
  EXPECT_EQ(Head(disk), 10u);
  EXPECT_EQ(disk.size(), 60u);
  EXPECT_EQ(disk.substr(4, 10), std::string(10, 'e'));

  // A wrapped record longer than all that was written before keeps all of
  // itself on disk.
  std::string other = m_strDir + "/short.log";
  {
    FileMap small(other.c_str(), 64);
    small.Append("0123456789", 10);
    std::string longer(55, 'f');
    small.Append(longer.data(), longer.size());
  }
  std::vector<uint8_t> bytes;
  ASSERT_EQ(plat::file::readWhole(other, bytes), plat::file::Status::Ok);
  std::string shortDisk(bytes.begin(), bytes.end());
  EXPECT_EQ(Head(shortDisk), 55u);
  EXPECT_EQ(shortDisk.size(), 59u);
  EXPECT_EQ(shortDisk.substr(4), std::string(55, 'f'));
}

TEST_F(WrapLog, HeadBeyondTheAreaStartsAgainAndBadRecordsAreDropped) {
  {
    FileMap wide(m_strPath.c_str(), 200);
    Write(wide, std::string(100, 'w'));
  }
  ASSERT_EQ(Head(Disk()), 100u);
  FileMap log(m_strPath.c_str(), 64);
  Write(log, "new");
  log.Flush();
  std::string disk = Disk();
  EXPECT_EQ(Head(disk), 3u);
  EXPECT_EQ(disk.size(), 64u) << "a file from a larger mapping keeps only this area";
  EXPECT_EQ(disk.substr(4, 3), "new");

  Write(log, std::string(61, 'x'));
  EXPECT_TRUE(m_Sink.Contains("longer than the data area"));
  log.Flush();
  EXPECT_EQ(Head(Disk()), 3u);

  FileMap nowhere((m_strDir + "/missing/MfpTrace.log").c_str(), 64);
  Write(nowhere, "lost");
  EXPECT_FALSE(nowhere.IsOpen());
  EXPECT_TRUE(m_Sink.Contains("CreateFile Failed. Path = "));
  FileMap nameless(nullptr, 64);
  EXPECT_EQ(nameless.Open(), 0);
}

}  // namespace
}  // namespace datakeeper
