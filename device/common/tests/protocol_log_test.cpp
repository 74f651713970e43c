// The protocol log: the header record, the ring, text and dump records, and
// writers of several processes.
#include <mfp/protocol_log.h>

#include <plat/file.h>
#include <testkit/fixture.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace {

class ProtocolLogTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    mfp::InitPortBlockDefaults(port_);
    std::strcpy(port_.LogDirectory, root().c_str());
  }
  std::string log() const { return testkit::readFile(mfp::ProtocolLogPath(&port_)); }
  std::string record(size_t i) const { return log().substr(i * 130, 130); }
  uint64_t headerOffset() const { return std::stoull(record(0).substr(0, record(0).find(' '))); }
  mfp::MfpPortBlock port_;
};

TEST_F(ProtocolLogTest, FirstEntryAfterHeader) {
  ASSERT_EQ(mfp::WriteProtocolLog(&port_, -400, "    > error: timeout\rafter CR", 0), 0);
  const std::string s = log();
  ASSERT_EQ(s.size(), 260u);
  EXPECT_EQ(headerOffset(), 260u);
  const std::string r = record(1);
  EXPECT_EQ(r.substr(128), "\r\n");
  // yy/mm/dd hh:mm:ss.mmm, a space, the code in five columns.
  EXPECT_EQ(r[2], '/');
  EXPECT_EQ(r[8], ' ');
  EXPECT_EQ(r[17], '.');
  EXPECT_EQ(r.substr(21, 7), "  -400 ");
  EXPECT_EQ(r.substr(28, 21), "    > error: timeout ");
  EXPECT_EQ(r.find("after"), std::string::npos);
}

TEST_F(ProtocolLogTest, DumpRecordsAndLimit) {
  std::vector<uint8_t> bytes(1000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  mfp::WriteProtocolLog(&port_, 40, bytes.data(), 40);
  EXPECT_EQ(log().size(), 130u * 4);
  EXPECT_EQ(record(1).substr(28, 6), "00 01 ");
  EXPECT_EQ(record(2).substr(0, 28), std::string(28, ' '));
  EXPECT_EQ(record(2).substr(28, 3), "10 ");
  EXPECT_EQ(record(3).substr(28 + 7 * 3, 3), "27 ");
  EXPECT_EQ(record(3).substr(28 + 8 * 3, 3), "   ");
  mfp::WriteProtocolLog(&port_, 1000, bytes.data(), 1000);
  EXPECT_EQ(log().size(), 130u * (4 + 16));
  // Bytes outside printable ASCII show as '.': 0x20 .. 0x2F are shown, 0x00 .. 0x0F not.
  EXPECT_EQ(record(4).substr(76, 16), std::string(16, '.'));
  EXPECT_EQ(record(6).substr(76, 16), " !\"#$%&'()*+,-./");
  port_.LogDataSize = 0;
  EXPECT_EQ(mfp::WriteProtocolLog(&port_, 0, "off", 0), 0);
  EXPECT_EQ(log().size(), 130u * 20);
}

TEST_F(ProtocolLogTest, RingWrapsBeforeFileSize) {
  port_.LogFileSize = 130 * 4;  // header and three records
  for (int i = 0; i < 3; ++i) mfp::WriteProtocolLog(&port_, i, "entry", 0);
  EXPECT_EQ(headerOffset(), 130u);
  mfp::WriteProtocolLog(&port_, 77, "again", 0);
  EXPECT_EQ(log().size(), 130u * 4);
  EXPECT_EQ(record(1).substr(22, 5), "   77");
  EXPECT_EQ(headerOffset(), 260u);
}

TEST_F(ProtocolLogTest, TextCutAtCharacterAndCodeCut) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "\xE3\x81\x82";  // 120 bytes of three-byte characters
  mfp::WriteProtocolLog(&port_, 1234567, text.c_str(), 0);
  const std::string r = record(1);
  EXPECT_EQ(r.substr(22, 5), "12345");
  // 33 characters (99 bytes) fit the 100 columns; the rest are blanks.
  EXPECT_EQ(r.substr(28, 99), text.substr(0, 99));
  EXPECT_EQ(r[127], ' ');
}

TEST_F(ProtocolLogTest, DamagedHeaderRestartsRing) {
  testkit::writeFile(mfp::ProtocolLogPath(&port_), std::string("99999") + std::string(123, ' ') + "\r\n");
  EXPECT_EQ(mfp::WriteProtocolLog(&port_, 1, "x", 0), 0);
  EXPECT_EQ(headerOffset(), 260u);
}

TEST_F(ProtocolLogTest, BusyFileAndMissingFolder) {
  // Another writer holds the file: the open fails, also after retries.
  plat::file::File other;
  ASSERT_EQ(other.open(mfp::ProtocolLogPath(&port_), plat::file::kReadWrite, plat::file::kShareRead,
                       plat::file::Create::OpenAlways),
            plat::file::Status::Ok);
  EXPECT_EQ(mfp::WriteProtocolLogTries(&port_, 0, "x", 0, 7), mfp::kLogOpenFailed);
  other.close();
  EXPECT_EQ(mfp::WriteProtocolLog(&port_, 0, "x", 0), 0);
  std::strcpy(port_.LogDirectory, rootPath("no/such/folder").c_str());
  EXPECT_EQ(mfp::WriteProtocolLog(&port_, 0, "x", 0), mfp::kLogOpenFailed);
}

TEST_F(ProtocolLogTest, HeaderCutShortAndFullDisk) {
  const std::string path = mfp::ProtocolLogPath(&port_);
  testkit::writeFile(path, "260 ");
  EXPECT_EQ(mfp::WriteProtocolLog(&port_, 1, "x", 0), mfp::kLogReadFailed);
  EXPECT_EQ(testkit::readFile(path), "260 ");

  // The file may not grow past its header: the record cannot be written.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 130;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = mfp::WriteProtocolLog(&port_, 1, "x", 0);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, mfp::kLogWriteFailed);
}

TEST_F(ProtocolLogTest, ProcessesShareTheRing) {
  constexpr int kChildren = 4;
  constexpr int kEntries = 50;
  std::vector<pid_t> pids;
  for (int c = 0; c < kChildren; ++c) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int lost = 0;
      for (int i = 0; i < kEntries; ++i)
        if (mfp::WriteProtocolLogTries(&port_, c, "from a child", 0, 1000) != 0) ++lost;
      ::_exit(lost);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_EQ(log().size(), 130u * (1 + kChildren * kEntries));
  EXPECT_EQ(headerOffset(), 130u * (1 + kChildren * kEntries));
}

}  // namespace
