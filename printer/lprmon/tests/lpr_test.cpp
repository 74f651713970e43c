// Jobs of the monitor against the test kit's LPD peer: the bytes on the
// wire, the local ports, the settings and every fault script.
#include "lprmon_fixture.h"

#include <testkit/ports.h>
#include <testkit/wait.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <chrono>
#include <thread>

namespace lprtest {
namespace {

const auto* const kNetworkEnv = ::testing::AddGlobalTestEnvironment(new PrivateNetwork);

std::string hostName() {
  char name[256] = {};
  ::gethostname(name, sizeof(name) - 1);
  return name;
}

std::string sampleData(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

class LprJobTest : public MonitorTest {};

TEST_F(LprJobTest, DefaultJobSendsCommandsDataAndControlFileInOrder) {
  testkit::LpdPeer peer;
  ASSERT_EQ(peer.failure(), "");
  addPortKey("127.0.0.1:lp");
  const std::string data = sampleData(4000);  // three chunks
  ASSERT_EQ(printJob("127.0.0.1:lp", data), 1);
  ASSERT_TRUE(peer.waitForConnections(1, 5000));
  const auto c = peer.connections().at(0);
  EXPECT_EQ(c.sourcePort, 721);
  const std::string host = hostName();
  ASSERT_EQ(c.files.size(), 2u);
  const std::string number = c.files[0].name.substr(3, 3);
  const std::string dataFile = "dfA" + number + host;
  const std::string control = c.files[1].data;
  EXPECT_EQ(c.files[0].name, dataFile);
  EXPECT_EQ(c.files[0].data, data);
  EXPECT_EQ(c.files[1].name, "cfA" + number + host);
  const std::string expected = std::string("\x02lp\n") + "\x03" + "4000 " + dataFile + "\n" + data +
                               std::string(1, '\0') + "\x02" + std::to_string(control.size()) + " cfA" + number + host +
                               "\n" + control + std::string(1, '\0');
  EXPECT_EQ(c.bytes, expected);
  // H, P, J, f, U, N; the job name is the spool file's name.
  const size_t j = control.find("\nJlpr");
  ASSERT_NE(j, std::string::npos) << control;
  const std::string jobName = control.substr(j + 2, control.find('\n', j + 1) - j - 2);
  EXPECT_EQ(control,
            "H" + host + "\nProot\nJ" + jobName + "\nf" + dataFile + "\nU" + dataFile + "\nN" + jobName + "\n");
  EXPECT_EQ(spoolFiles(), 0u);
  EXPECT_NE(log().find("IniMonEx: Version=1.2.8 RegRt=SYSTEM\\CurrentControlSet"), std::string::npos);
}

// A machine without a services list still prints, to LPD's port 515.
TEST_F(LprJobTest, WithoutTheServicesListJobsGoToPort515) {
  const std::string empty = rootPath("tmp/services");
  { std::ofstream(empty.c_str()); }
  ASSERT_EQ(::mount(empty.c_str(), "/etc/services", nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
  testkit::LpdPeer peer;
  ASSERT_EQ(peer.failure(), "");
  addPortKey("127.0.0.1:lp");
  const int printed = printJob("127.0.0.1:lp", sampleData(100));
  ::umount("/etc/services");
  EXPECT_EQ(printed, 1);
  ASSERT_TRUE(peer.waitForConnections(1, 5000));
  EXPECT_EQ(peer.connections().at(0).files.size(), 2u);
  EXPECT_NE(log().find("printer/tcp: unknown service, port 515"), std::string::npos) << log();
}

TEST_F(LprJobTest, LocalPortsFollowDstPortToggleAndJobNumbersAdvance) {
  struct Case {
    const char* toggle;
    int first, second;
  };
  addPortKey("127.0.0.1:lp");
  for (const Case& k : {Case{"1", 721, 722}, Case{"0", 721, 721}}) {
    SCOPED_TRACE(k.toggle);
    configure({{"DstPortToggle", k.toggle}});
    testkit::LpdPeer peer;
    ASSERT_EQ(printJob("127.0.0.1:lp", "one"), 1);
    // The first connection has closed on both sides before the next job: a
    // pair still closing is busy, and the next job would take the next port.
    ASSERT_TRUE(peer.waitForConnections(1, 20000));
    ASSERT_TRUE(testkit::waitUntil([&] {
      const auto states = testkit::localPortStates(k.first);
      return std::all_of(states.begin(), states.end(), [](auto s) { return s == testkit::TcpState::TimeWait; });
    }));
    ASSERT_EQ(printJob("127.0.0.1:lp", "two"), 1);
    ASSERT_TRUE(peer.waitForConnections(2, 20000));
    const auto cs = peer.connections();
    EXPECT_EQ(cs[0].sourcePort, k.first);
    EXPECT_EQ(cs[1].sourcePort, k.second);
    const int n0 = std::stoi(cs[0].files.at(0).name.substr(3, 3));
    const int n1 = std::stoi(cs[1].files.at(0).name.substr(3, 3));
    EXPECT_EQ(n1, (n0 + 1) % 999);
  }
}

TEST_F(LprJobTest, ControlFileLevelsAndUserNames) {
  struct Case {
    const char* level;
    const char* user;
    size_t files;
    std::string control;  // "" when none is sent
  };
  const std::string host = hostName();
  const std::string longName(40, 'u');
  const Case cases[] = {
      // Only the host and user lines: servers that need the print line print nothing.
      {"1", "alice", 2, "H" + host + "\nPalice\n"},
      {"2", "alice", 1, ""},
      {"-1", "alice", 1, ""},
      // Cut before the control character: no line of the user's own.
      {"1", "bo\x01\nb", 2, "H" + host + "\nPbo\n"},
      {"1", longName.c_str(), 2, "H" + host + "\nP" + longName.substr(0, 31) + "\n"},
  };
  addPortKey("127.0.0.1:lp");
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.level) + " " + k.user);
    configure({{"SendCtrlFileLevel", k.level}, {"UserName", k.user}});
    testkit::LpdPeer peer;
    ASSERT_EQ(printJob("127.0.0.1:lp", "data"), 1);
    ASSERT_TRUE(peer.waitForConnections(1, 5000));
    const auto c = peer.connections().at(0);
    ASSERT_EQ(c.files.size(), k.files);
    EXPECT_EQ(c.files[0].data, "data");
    if (k.files == 2) {
      EXPECT_EQ(c.files[1].data, k.control);
    }
  }
  EXPECT_EQ(count(log(), "Control file don't send to server."), 1u);
}

TEST_F(LprJobTest, RefusedConnectionsAreRetriedWithDoublingPauses) {
  addPortKey("127.0.0.1:lp");
  configure({{"RetryCounter", "5"}});
  {
    // Nothing listens: five attempts with 100, 200, 400 and 800 ms between,
    // then the trouble box answers Retry three times and Cancel.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(printJob("127.0.0.1:lp", "x"), 0);
    EXPECT_EQ(lastError_(), 1223u);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 4 * 1500);
    const std::string text = log();
    EXPECT_EQ(count(text, "GetPrinterPort: retry"), 16u);
    EXPECT_EQ(count(text, "GetPrinterPort: Printer is dead."), 4u);
    EXPECT_TRUE(plat::spool::backend::cancelRequested());
    EXPECT_EQ(spoolFiles(), 0u);
  }
  {
    plat::spool::backend::enterBackend(0);
    testkit::LpdScript script;
    script.refuseForMs = 250;  // the third attempt, after 300 ms, gets through
    testkit::LpdPeer peer(script);
    EXPECT_EQ(printJob("127.0.0.1:lp", "late"), 1);
    ASSERT_TRUE(peer.waitForConnections(1, 5000));
    EXPECT_EQ(peer.connections().at(0).files.at(0).data, "late");
    EXPECT_FALSE(plat::spool::backend::cancelRequested());
  }
}

TEST_F(LprJobTest, RefusalsAndSilenceEndInRetryOrCancel) {
  struct Case {
    const char* name;
    const char* respCheck;
    int nakAt, silentAt;
    int faulty;  // connections the fault applies to
    int result;  // of EndDocPort
    size_t connections;
  };
  const Case cases[] = {
      // A server that refuses the job is never taken for success, even
      // without RespCheck; Retry sends the job again.
      {"nak receive job", "0", 0, -1, 1, 1, 2},
      {"nak data file", "0", 2, -1, 1, 1, 2},
      {"nak control file", "1", 4, -1, 1, 1, 2},
      {"nak every time", "0", 1, -1, -1, 0, 4},
      // No answer: the busy box is retried three times, then cancelled.
      {"silence", "0", 2, 2, 1, 0, 1},
  };
  addPortKey("127.0.0.1:lp");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    plat::spool::backend::enterBackend(0);
    configure({{"RespCheck", k.respCheck}});
    testkit::LpdScript script;
    script.nakAt = k.silentAt >= 0 ? -1 : k.nakAt;
    script.silentAt = k.silentAt;
    script.faultyConnections = k.faulty;
    testkit::LpdPeer peer(script);
    EXPECT_EQ(printJob("127.0.0.1:lp", "job"), k.result);
    if (k.result == 0) {
      EXPECT_EQ(lastError_(), 1223u);
    }
    ASSERT_TRUE(peer.waitForConnections(k.connections, 15000));
    const auto cs = peer.connections();
    EXPECT_EQ(cs.size(), k.connections);
    if (k.result == 1) {
      EXPECT_EQ(cs.back().files.size(), 2u);
    }
    EXPECT_EQ(spoolFiles(), 0u);
  }
}

// A cancelled job reaches the server not at all, or so that the server
// drops it: between files it is told to abort the job, inside a file the
// connection ends before the file is whole; no control file follows.
TEST_F(LprJobTest, ACancelledJobIsNotSentOrIsEndedWhereTheServerDropsIt) {
  struct Case {
    const char* name;
    int silentAt;         // the acknowledgement the peer withholds (-1: none)
    int readDelayMs;      // a slow reader
    size_t size;          // of the job
    size_t stopAfter;     // the job is cancelled once the peer read this much (0: before it ends)
    const char* refused;  // nothing listens: the cancel comes while connecting is retried
  };
  const Case cases[] = {
      {"before the job ends", -1, 0, 4000, 0, nullptr},
      {"while connecting is retried", -1, 0, 4000, 0, "yes"},
      {"waiting for the receive job answer", 0, 0, 4000, 4, nullptr},
      // The receive job command, the data file's command, its bytes and zero.
      {"waiting for the data file's answer", 2, 0, 4000, 4 + ("\x03" "4000 dfA000" + hostName() + "\n").size() + 4000 + 1,
       nullptr},
      {"inside the data file", -1, 5, 24u << 20, 256u << 10, nullptr},
  };
  addPortKey("127.0.0.1:lp");
  // Long waits for answers: only the cancel ends them.
  configure({{"ResultTimer", "60"}, {"RetryCounter", "12"}});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    plat::spool::backend::enterBackend(0);
    const std::string data = sampleData(k.size);
    testkit::LpdScript script;
    script.silentAt = k.silentAt;
    script.readDelayMs = k.readDelayMs;
    if (k.refused) script.refuseForMs = 60000;
    testkit::LpdPeer peer(script);
    std::thread canceller;
    if (k.refused) {
      canceller = std::thread([] {
        ::usleep(300 * 1000);
        plat::spool::backend::stopWrites();
      });
    } else if (k.stopAfter == 0) {
      plat::spool::backend::stopWrites();
    } else {
      canceller = std::thread([&] {
        testkit::waitUntil([&] { return peer.received() >= k.stopAfter; }, std::chrono::seconds(30),
                           std::chrono::milliseconds(2));
        plat::spool::backend::stopWrites();
      });
    }
    EXPECT_EQ(printJob("127.0.0.1:lp", data), 0);
    if (canceller.joinable()) canceller.join();
    EXPECT_EQ(lastError_(), 1223u);
    EXPECT_EQ(spoolFiles(), 0u);
    // No trouble box: a cancelled job is not offered again.
    EXPECT_EQ(log().find("EndDocPort: job to 127.0.0.1:lp failed"), std::string::npos);
    if (k.stopAfter == 0) {
      EXPECT_FALSE(peer.waitForConnections(1, k.refused ? 0 : 300));
      EXPECT_EQ(peer.received(), 0u);
      continue;
    }
    ASSERT_TRUE(peer.waitForConnections(1, 30000));
    const auto c = peer.connections().at(0);
    const std::string abort = "\x01\n";
    if (k.silentAt == 0) {
      EXPECT_EQ(c.bytes, "\x02lp\n" + abort);
    } else if (k.silentAt == 2) {
      ASSERT_EQ(c.files.size(), 1u);
      EXPECT_EQ(c.files[0].data, data);
      EXPECT_EQ(c.bytes.substr(c.bytes.size() - 3), std::string(1, '\0') + abort);
    } else {
      ASSERT_EQ(c.files.size(), 1u);
      EXPECT_LT(c.files[0].data.size(), data.size());
      EXPECT_EQ(c.files[0].data, data.substr(0, c.files[0].data.size()));
    }
  }
}

TEST_F(LprJobTest, SlowReaderGetsTheWholeJob) {
  addPortKey("127.0.0.1:lp");
  configure({{"SendTimer", "2"}});
  testkit::LpdScript script;
  script.readDelayMs = 2;
  script.readSize = 700;
  testkit::LpdPeer peer(script);
  const std::string data = sampleData(60000);
  ASSERT_EQ(printJob("127.0.0.1:lp", data), 1);
  ASSERT_TRUE(peer.waitForConnections(1, 10000));
  EXPECT_EQ(peer.connections().at(0).files.at(0).data, data);
}

TEST_F(LprJobTest, QueueCheckBeforeTheJob) {
  addPortKey("127.0.0.1:lp");
  configure({{"LpdCheck", "1"}});
  {
    testkit::LpdPeer peer;
    ASSERT_EQ(printJob("127.0.0.1:lp", "checked"), 1);
    ASSERT_TRUE(peer.waitForConnections(2, 5000));
    const auto cs = peer.connections();
    EXPECT_EQ(cs[0].bytes, "\x03lp\n");
    EXPECT_EQ(cs[1].files.at(0).data, "checked");
  }
  {
    // A full queue that never answers: the job does not start (a bounded
    // number of checks, not for ever).
    testkit::LpdScript script;
    script.queueFull = true;
    testkit::LpdPeer peer(script);
    EXPECT_EQ(printJob("127.0.0.1:lp", "full"), -2);
    EXPECT_EQ(lastError_(), 21u);
    ASSERT_TRUE(peer.waitForConnections(3, 5000));
    EXPECT_EQ(peer.connections().size(), 3u);
    EXPECT_EQ(count(log(), "StartDocPort: Printer queue is Full.(127.0.0.1:lp)"), 3u);
    EXPECT_EQ(spoolFiles(), 0u);
  }
  {
    // Cancelled between the checks: the job ends as cancelled, not as a
    // queue that is not ready, and the queue is asked no more.
    testkit::LpdScript script;
    script.queueFull = true;
    testkit::LpdPeer peer(script);
    const size_t before = count(log(), "Printer queue is Full");
    std::thread cancel([&] {
      testkit::waitUntil([&] { return count(log(), "Printer queue is Full") > before; }, std::chrono::seconds(20),
                         std::chrono::milliseconds(5));
      plat::spool::backend::stopWrites();
    });
    EXPECT_EQ(printJob("127.0.0.1:lp", "cancelled"), -2);
    cancel.join();
    EXPECT_EQ(lastError_(), plat::spool::error::Cancelled);
    EXPECT_LT(peer.connections().size(), 3u);
    EXPECT_EQ(spoolFiles(), 0u);
  }
}

TEST_F(LprJobTest, AFailedWriteDropsTheJobAndEndDocPortReportsIt) {
  addPortKey("127.0.0.1:lp");
  testkit::LpdPeer peer;
  void* h = nullptr;
  ASSERT_TRUE(table_.OpenPort("127.0.0.1:lp", &h));
  NvDocInfo1 doc{"doc", nullptr, "RAW"};
  ASSERT_TRUE(table_.StartDocPort(h, "P", 1, 1, reinterpret_cast<uint8_t*>(&doc)));
  // A file size limit makes the spool file's write fail like a full disk.
  const std::string data = sampleData(8192);
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  uint32_t written = 0;
  const int wrote = table_.WritePort(h, reinterpret_cast<const uint8_t*>(data.data()), 8192, &written);
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(spoolFiles(), 0u);
  EXPECT_FALSE(table_.EndDocPort(h));
  EXPECT_EQ(lastError_(), 29u);
  table_.ClosePort(h);
  // Nothing reached the server, and the port takes the next job.
  EXPECT_FALSE(peer.waitForConnections(1, 200));
  EXPECT_EQ(printJob("127.0.0.1:lp", "next"), 1);
}

// A job whose backend was killed left its spool file: the next job's start
// removes it, but keeps the spool file of a job still running on another
// port and files the monitor did not name.
TEST_F(LprJobTest, AJobStartRemovesSpoolFilesOfJobsThatNoLongerRun) {
  addPortKey("127.0.0.1:lp");
  addPortKey("127.0.0.1:other");
  testkit::LpdPeer peer;
  ASSERT_EQ(peer.failure(), "");
  const std::string left = tmp_ + "/lpr0000ABCD.tmp";
  const std::string foreign[] = {tmp_ + "/lpr0000ABCD.txt", tmp_ + "/lprnotes.tmp", tmp_ + "/lpr00ABCD.tmp"};
  ASSERT_TRUE(testkit::writeFile(left, sampleData(3000)));
  for (const std::string& f : foreign) ASSERT_TRUE(testkit::writeFile(f, "kept"));

  void* running = nullptr;
  ASSERT_TRUE(table_.OpenPort("127.0.0.1:other", &running));
  NvDocInfo1 doc{"doc", nullptr, "RAW"};
  ASSERT_TRUE(table_.StartDocPort(running, "P", 1, 1, reinterpret_cast<uint8_t*>(&doc)));
  const std::string first = sampleData(2500);
  uint32_t written = 0;
  ASSERT_TRUE(table_.WritePort(running, reinterpret_cast<const uint8_t*>(first.data()), 2000, &written));
  EXPECT_EQ(::access(left.c_str(), F_OK), -1);

  // A second job starts while the first is half written.
  const std::string second = sampleData(1200);
  ASSERT_EQ(printJob("127.0.0.1:lp", second), 1);
  for (const std::string& f : foreign) EXPECT_EQ(testkit::readFile(f), "kept") << f;
  ASSERT_TRUE(table_.WritePort(running, reinterpret_cast<const uint8_t*>(first.data()) + 2000, 500, &written));
  EXPECT_TRUE(table_.EndDocPort(running));
  table_.ClosePort(running);
  ASSERT_TRUE(peer.waitForConnections(2, 5000));
  EXPECT_EQ(peer.connections().at(0).files.at(0).data, second);
  EXPECT_EQ(peer.connections().at(1).files.at(0).data, first);
  EXPECT_EQ(spoolFiles(), std::size(foreign));
}

TEST_F(LprJobTest, BusyPortAndEndWithoutAJob) {
  addPortKey("127.0.0.1:lp");
  void* h = nullptr;
  ASSERT_TRUE(table_.OpenPort("127.0.0.1:lp", &h));
  NvDocInfo1 doc{"doc", nullptr, "RAW"};
  ASSERT_TRUE(table_.StartDocPort(h, "P", 1, 1, reinterpret_cast<uint8_t*>(&doc)));
  void* second = nullptr;
  EXPECT_FALSE(table_.OpenPort("127.0.0.1:LP", &second));
  EXPECT_FALSE(table_.StartDocPort(h, "P", 2, 1, reinterpret_cast<uint8_t*>(&doc)));
  EXPECT_EQ(spoolFiles(), 1u);
  uint8_t buf[4];
  uint32_t read = 7;
  EXPECT_FALSE(table_.ReadPort(h, buf, sizeof(buf), &read));
  EXPECT_EQ(read, 0u);
  testkit::LpdPeer peer;
  EXPECT_TRUE(table_.EndDocPort(h));
  // No job open: nothing to send, and no success to report.
  EXPECT_FALSE(table_.EndDocPort(h));
  EXPECT_TRUE(table_.ClosePort(h));
  EXPECT_EQ(spoolFiles(), 0u);
}

}  // namespace
}  // namespace lprtest
