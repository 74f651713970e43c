// The server in its own process, spoken to over loopback TCP: the
// hand-shake and its challenge, every command's reply layout, share rules
// between sessions, path checks, bounded and timed reads, and many clients.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <plat/path.h>
#include <testkit/ports.h>
#include <testkit/suite_root.h>

#include <testkit/gatedb_fixture.h>
#include <testkit/gatedb_server.h>

namespace {

namespace fx = gatedb::fixture;
namespace hs = gatedb::harness;
using gatedb::kRecordSize;
using namespace std::chrono_literals;

// A connection to the server's `port` on 127.0.0.1 from the loopback
// address `from`; -1 when it cannot be made within 2 s.
int connectFrom(const std::string& from, uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const timeval wait{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  sockaddr_in here{}, there{};
  here.sin_family = there.sin_family = AF_INET;
  ::inet_pton(AF_INET, from.c_str(), &here.sin_addr);
  ::inet_pton(AF_INET, "127.0.0.1", &there.sin_addr);
  there.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&here), sizeof here) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&there), sizeof there) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

uint16_t localPortOf(int fd) {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  return ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0 ? ntohs(a.sin_port) : 0;
}

// A number from /proc/<pid>/status ("Threads:"), or the count of its
// descriptors for "fd".
long processFigure(int pid, const std::string& what) {
  const std::string proc = "/proc/" + std::to_string(pid);
  if (what == "fd") {
    long n = 0;
    if (DIR* d = ::opendir((proc + "/fd").c_str())) {
      while (::readdir(d) != nullptr) ++n;
      ::closedir(d);
    }
    return n - 2;
  }
  const std::string status = testkit::readFile(proc + "/status");
  const size_t at = status.find(what + ":");
  return at == std::string::npos ? -1 : std::atol(status.c_str() + at + what.size() + 1);
}

class ServerTest : public ::testing::Test {
 protected:
  explicit ServerTest(int handshakeTimeoutMs = 1000) : handshakeTimeoutMs_(handshakeTimeoutMs) {}
  void SetUp() override {
    data_ = root_.at("c/gw");
    ASSERT_TRUE(plat::path::ensureFolder(data_));
    hs::HostOptions options;
    options.dataFolders = {"C:\\gw"};
    options.handshakeTimeoutMs = handshakeTimeoutMs_;
    ASSERT_TRUE(server_.start(hs::selfFolder() + "/dbserver_host", options));
  }
  std::string db(const std::string& name = "test.gwd") { return data_ + "/" + name; }
  // A session with `records` in test.gwd, opened read/write.
  void openWith(hs::Client& c, const std::vector<gatedb::GatewayRecord>& records, int32_t code = 201) {
    ASSERT_TRUE(fx::writeDatabase(db(), records));
    ASSERT_EQ(c.connect(server_), gatedb::S_OK);
    ASSERT_EQ(c.open(code, "C:\\gw\\test.gwd"), 16);
  }

  int handshakeTimeoutMs_;
  testkit::TempRoot root_;
  std::string data_;
  hs::ServerProcess server_;
};

// The shipped hand-shake time-out, long enough that silent peers stay open
// through a test.
class PatientServerTest : public ServerTest {
 protected:
  PatientServerTest() : ServerTest(5000) {}
};

TEST_F(ServerTest, CreateWriteAndReadBackEveryLayout) {
  hs::Client c;
  ASSERT_EQ(c.connect(server_), gatedb::S_OK);
  ASSERT_EQ(c.open(202, "C:\\gw\\new.gwd"), 16);
  auto header = fx::makeHeader("Made");
  ASSERT_TRUE(c.sendWord(12) && c.send(&header, sizeof header));
  EXPECT_EQ(c.word(), 1);
  ASSERT_TRUE(c.sendWords({14, 0}));
  EXPECT_EQ(c.word(), 1);
  ASSERT_TRUE(c.sendWord(13));
  EXPECT_EQ(c.word(), 13);
  EXPECT_EQ(static_cast<uint32_t>(c.word()), gatedb::statusWord(1, 0));
  EXPECT_EQ(c.word(), 0);

  std::vector<gatedb::GatewayRecord> five;
  for (int i = 1; i <= 5; ++i)
    five.push_back(fx::makeRecord(i, "g" + std::to_string(i), "d" + std::to_string(i), "49", "89"));
  auto bytes = fx::recordBytes(five);
  ASSERT_TRUE(c.sendWords({17, static_cast<int32_t>(bytes.size())}) && c.send(bytes.data(), bytes.size()));
  EXPECT_EQ(c.word(), 1);
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(c.sendWord(13));
  EXPECT_EQ(c.word(), 13);
  EXPECT_EQ(static_cast<uint32_t>(c.word()), gatedb::statusWord(1, static_cast<uint32_t>(bytes.size())));
  EXPECT_EQ(c.word(), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(c.blocks(5), bytes);
  // Paced: a pause after the first, third and fifth block (the last
  // after the reply is out).
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));

  ASSERT_TRUE(c.sendWord(11));
  EXPECT_EQ(c.word(), 11);
  gatedb::GatewayDBHeader back;
  ASSERT_TRUE(c.receive(&back, sizeof back));
  EXPECT_EQ(std::memcmp(&back, &header, sizeof back), 0);

  // 31: header and list, then 2 for the log step (the file is no log).
  ASSERT_TRUE(c.sendWord(31));
  EXPECT_EQ(c.word(), 11);
  ASSERT_TRUE(c.receive(&back, sizeof back));
  EXPECT_EQ(c.word(), 13);
  c.word();
  EXPECT_EQ(c.word(), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(c.blocks(5).size(), bytes.size());
  EXPECT_EQ(c.word(), 2);

  // 16 replaces by domain keeping the counter.
  auto renamed = fx::makeRecord(42, "renamed", "d2");
  ASSERT_TRUE(c.sendWords({16, static_cast<int32_t>(kRecordSize)}) && c.send(&renamed, kRecordSize));
  EXPECT_EQ(c.word(), 1);
  int32_t id = 42;
  ASSERT_TRUE(c.sendWords({15, 51, 4}) && c.send(&id, 4));
  EXPECT_EQ(c.word(), 51);
  EXPECT_EQ(static_cast<uint32_t>(c.word()), gatedb::statusWord(1, kRecordSize));
  auto got = c.blocks(1);
  ASSERT_EQ(got.size(), kRecordSize);
  EXPECT_STREQ(got.data() + 4, "renamed");

  // 204 closes; data commands then answer 2.
  ASSERT_TRUE(c.sendWord(204) && c.sendWord(11));
  EXPECT_EQ(c.word(), 2);
  // An unknown code ends the session.
  ASSERT_TRUE(c.sendWord(99));
  EXPECT_TRUE(c.closedByServer());
}

TEST_F(ServerTest, JobLogAndCombinedWrite) {
  hs::Client log;
  ASSERT_EQ(log.connect(server_), gatedb::S_OK);
  ASSERT_EQ(log.open(202, "C:\\gw\\jobs.gwl"), 16);
  ASSERT_TRUE(log.sendWord(18));
  EXPECT_EQ(log.word(), 18);
  EXPECT_EQ(log.word(), 0);
  char entry[gatedb::kLogEntrySize];
  std::memset(entry, 'e', sizeof entry);
  ASSERT_TRUE(log.sendWord(29) && log.send(entry, sizeof entry));
  EXPECT_EQ(log.word(), 1);
  ASSERT_TRUE(log.sendWord(18));
  EXPECT_EQ(log.word(), 18);
  EXPECT_EQ(log.word(), 500);
  char back[gatedb::kLogEntrySize];
  ASSERT_TRUE(log.receive(back, sizeof back));
  EXPECT_EQ(std::memcmp(back, entry, sizeof back), 0);

  // 32: the header and the record list in one exchange.
  hs::Client c;
  openWith(c, {fx::makeRecord(1, "a", "a")});
  auto header = fx::makeHeader("Both");
  auto one = fx::recordBytes({fx::makeRecord(2, "b", "b"), fx::makeRecord(3, "c", "c")});
  ASSERT_TRUE(c.sendWord(32) && c.send(&header, sizeof header) && c.sendWord(static_cast<int32_t>(one.size())) &&
              c.send(one.data(), one.size()));
  EXPECT_EQ(c.word(), 1);
  EXPECT_EQ(c.word(), 1);
  std::vector<uint8_t> expected = fx::databaseBytes({fx::makeRecord(2, "b", "b"), fx::makeRecord(3, "c", "c")}, "Both");
  std::memcpy(expected.data(), &header, sizeof header);
  ASSERT_TRUE(c.sendWord(11));  // the writes are done once this answers
  EXPECT_EQ(c.word(), 11);
  char headerBack[gatedb::kHeaderSize];
  ASSERT_TRUE(c.receive(headerBack, sizeof headerBack));
  EXPECT_EQ(testkit::readFile(db()), std::string(expected.begin(), expected.end()));
}

TEST_F(ServerTest, LookupReplies) {
  hs::Client c;
  std::vector<gatedb::GatewayRecord> three;
  for (uint32_t usage : {5u, 2u, 2u}) {
    int32_t i = static_cast<int32_t>(three.size()) + 1;
    three.push_back(fx::makeRecord(i, "same", "d" + std::to_string(i), "49", "89"));
    three.back().usage = usage;
  }
  openWith(c, three);
  auto key = fx::codeKey("49", "89");
  struct Case {
    int32_t mode;
    int32_t first;     // the reply's first word
    int32_t recordId;  // 0: no record follows
    uint32_t usage;
  } cases[] = {{90, 2, 0, 0}, {91, 61, 1, 5}, {92, 61, 2, 3}, {92, 61, 3, 3}};
  for (const Case& k : cases) {
    ASSERT_TRUE(c.sendWords({28, '='}) && c.send(key.data(), key.size()) && c.sendWord(k.mode));
    ASSERT_EQ(c.word(), k.first) << k.mode;
    if (k.recordId == 0) continue;
    EXPECT_EQ(static_cast<uint32_t>(c.word()), gatedb::statusWord(1, kRecordSize));
    auto got = c.blocks(1);
    ASSERT_EQ(got.size(), kRecordSize);
    gatedb::GatewayRecord r;
    std::memcpy(&r, got.data(), sizeof r);
    EXPECT_EQ(r.id, k.recordId);
    EXPECT_EQ(r.usage, k.usage);
  }
  // No gateway for the number: 2.
  auto nowhere = fx::codeKey("33", "1");
  ASSERT_TRUE(c.sendWords({28, '='}) && c.send(nowhere.data(), nowhere.size()) && c.sendWord(91));
  EXPECT_EQ(c.word(), 2);
  // An unknown domain: status 1, length 0.
  char domain[50] = "nowhere";
  ASSERT_TRUE(c.sendWords({28, '<'}) && c.send(domain, sizeof domain) && c.sendWord(91));
  EXPECT_EQ(c.word(), 60);
  EXPECT_EQ(static_cast<uint32_t>(c.word()), gatedb::statusWord(1, 0));
  // By name: an unknown sub-operation answers itself and status 0; two
  // equal names with mode 90 list the record twice (two records, which
  // still fit the status word); three matches do not.
  ASSERT_TRUE(c.sendWords({15, 52, 0}));
  EXPECT_EQ(c.word(), 52);
  EXPECT_EQ(c.word(), 0);
  char names[40] = "same";
  ASSERT_TRUE(c.sendWords({15, 50, 20}) && c.send(names, 20) && c.sendWord(90));
  EXPECT_EQ(c.word(), 2);
  ASSERT_TRUE(c.sendWords({15, 50, 20}) && c.send(names, 20) && c.sendWord(91));
  EXPECT_EQ(c.word(), 50);
  EXPECT_EQ(static_cast<uint32_t>(c.word()), gatedb::statusWord(1, kRecordSize));
  EXPECT_EQ(c.blocks(1).size(), kRecordSize);
  // The session still serves.
  ASSERT_TRUE(c.sendWord(11));
  EXPECT_EQ(c.word(), 11);
}

TEST_F(ServerTest, OpenCommandsAndPathChecks) {
  ASSERT_TRUE(fx::writeDatabase(db(), {}));
  ASSERT_TRUE(fx::writeDatabase(db("other.gwd"), {fx::makeRecord(1, "a", "a")}));
  testkit::TempFolder outside;
  ASSERT_TRUE(fx::writeDatabase(outside.at("secret.gwd"), {}));
  ASSERT_EQ(symlink(outside.at("secret.gwd").c_str(), db("link.gwd").c_str()), 0);
  ASSERT_EQ(symlink(outside.path().c_str(), db("away").c_str()), 0);
  ASSERT_TRUE(testkit::writeFile(db("notes.txt"), "x"));

  hs::Client c;
  ASSERT_EQ(c.connect(server_), gatedb::S_OK);
  EXPECT_EQ(c.open(201, ""), 0);
  const char* refused[] = {
      "C:\\gw\\missing.gwd",      "C:\\gw\\..\\gw\\test.gwd", "C:\\gw\\notes.txt",   "C:\\gw\\link.gwd",
      "C:\\gw\\away\\secret.gwd", "/etc/passwd.gwd",          "C:\\other\\test.gwd", "gw\\test.gwd",
  };
  for (const char* path : refused) EXPECT_EQ(c.open(201, path), 9) << path;
  // The outside file is named natively too, and a create never lands there.
  EXPECT_EQ(c.open(202, outside.at("secret.gwd")), 9);
  EXPECT_EQ(c.open(202, outside.at("made.gwd")), 9);
  EXPECT_FALSE(plat::path::exists(outside.at("made.gwd")));
  // A field of 100 bytes without its terminator.
  EXPECT_EQ(c.open(201, "C:\\gw\\" + std::string(100, 'a')), 9);

  EXPECT_EQ(c.open(201, "C:\\gw\\TEST.gwd"), 16);
  EXPECT_EQ(c.open(201, db("other.gwd")), 16);  // keeps the first file
  ASSERT_TRUE(c.sendWord(13));
  EXPECT_EQ(c.word(), 13);
  EXPECT_EQ(static_cast<uint32_t>(c.word()), gatedb::statusWord(1, 0));
  EXPECT_EQ(c.word(), 0);
}

TEST_F(ServerTest, ShareRulesBetweenSessions) {
  ASSERT_TRUE(fx::writeDatabase(db(), {}));
  hs::Client writer, reader1, reader2;
  ASSERT_EQ(writer.connect(server_), gatedb::S_OK);
  ASSERT_EQ(reader1.connect(server_), gatedb::S_OK);
  ASSERT_EQ(reader2.connect(server_), gatedb::S_OK);
  ASSERT_EQ(writer.open(201, "C:\\gw\\test.gwd"), 16);
  EXPECT_EQ(reader1.open(203, "C:\\gw\\test.gwd"), 9);
  ASSERT_TRUE(writer.sendWord(204));
  ASSERT_TRUE(writer.sendWord(11));  // the close has happened once this answers
  EXPECT_EQ(writer.word(), 2);
  EXPECT_EQ(reader1.open(203, "C:\\gw\\test.gwd"), 16);
  EXPECT_EQ(reader2.open(203, "C:\\gw\\test.gwd"), 16);
  EXPECT_EQ(writer.open(201, "C:\\gw\\test.gwd"), 9);
}

TEST_F(ServerTest, AuthenticationAndHandshakeTimeouts) {
  hs::Client wrong;
  EXPECT_NE(wrong.connect(server_, "not the secret"), gatedb::S_OK);

  // A client that answers nothing is dropped after the time-out.
  gatedb::SessionPorts ports;
  ASSERT_EQ(gatedb::RequestSession("127.0.0.1", server_.requestPort, server_.replyPort, ports, 5000), gatedb::S_OK);
  gatedb::CClientProtocol silent;
  silent.SetTimeout(5000);
  ASSERT_EQ(silent.Open("127.0.0.1", ports.request, ports.reply), gatedb::S_OK);
  char challenge[gatedb::kChallengeSize];
  ASSERT_EQ(silent.Read(challenge, sizeof challenge), gatedb::S_OK);
  char c;
  EXPECT_EQ(silent.Read(&c, 1), gatedb::kPeerClosed);

  // A hand-shake peer that keeps its connections open cannot join, and one
  // that stalls does not block the listener for others.
  gatedb::CClientProtocol stays;
  stays.SetTimeout(5000);
  ASSERT_EQ(stays.Open("127.0.0.1", server_.requestPort, server_.replyPort), gatedb::S_OK);
  uint16_t hello = 0, got[2] = {0, 0};
  ASSERT_EQ(stays.Write(&hello, 2), gatedb::S_OK);
  ASSERT_EQ(stays.Read(got, sizeof got), gatedb::S_OK);
  gatedb::CClientProtocol stalls;
  ASSERT_EQ(stalls.Open("127.0.0.1", server_.requestPort, server_.replyPort), gatedb::S_OK);
  hs::Client good;
  EXPECT_EQ(good.connect(server_), gatedb::S_OK);
  gatedb::CClientProtocol sneaks;
  sneaks.SetTimeout(5000);
  ASSERT_EQ(sneaks.Open("127.0.0.1", got[0], got[1]), gatedb::S_OK);
  EXPECT_EQ(sneaks.Read(&c, 1), gatedb::kPeerClosed);
  // A hand-shake lets its client join once.
  ASSERT_EQ(gatedb::RequestSession("127.0.0.1", server_.requestPort, server_.replyPort, ports, 5000), gatedb::S_OK);
  gatedb::CClientProtocol first, second;
  EXPECT_EQ(gatedb::JoinSession(first, "127.0.0.1", ports, hs::kTestSecret, 5000), gatedb::S_OK);
  EXPECT_NE(gatedb::JoinSession(second, "127.0.0.1", ports, hs::kTestSecret, 5000), gatedb::S_OK);
}

TEST_F(PatientServerTest, ACorrectClientIsServedWhileTwentyPeersSayNothing) {
  // Ten peers open both connections of a hand-shake and ten only the
  // request connection; none sends a byte.
  std::vector<gatedb::CClientProtocol> pairs(10);
  for (gatedb::CClientProtocol& p : pairs) {
    p.SetTimeout(5000);
    ASSERT_EQ(p.Open("127.0.0.1", server_.requestPort, server_.replyPort), gatedb::S_OK);
  }
  std::vector<plat::net::Socket> requests(10);
  for (plat::net::Socket& s : requests)
    ASSERT_EQ(plat::net::connect("127.0.0.1", server_.requestPort, plat::net::Deadline::after(5s), s), 0);
  // A server that took hand-shakes one at a time would hold this client for
  // the whole time-out (5 s) of the first silent peer.
  const auto start = std::chrono::steady_clock::now();
  hs::Client c;
  ASSERT_EQ(c.connect(server_), gatedb::S_OK);
  EXPECT_EQ(c.open(201, ""), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
  // The silent peers are still open: the client did not wait them out.
  char byte;
  size_t n = 0;
  EXPECT_EQ(requests.back().readSome(&byte, 1, n, plat::net::Deadline::after(0ms)), plat::net::Io::TimedOut);
}

// A thousand idle hand-shakes from eight loopback addresses: half open
// both connections and say nothing, half take their session ports, close
// and join without answering the challenge.  The server, held to 1,024
// descriptors, starts no thread for any of them, holds a bounded number,
// and serves a client from another address at once.
TEST_F(PatientServerTest, AThousandIdleHandshakesLeaveAClientServedWithinASecond) {
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 16384);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  ASSERT_GE(limit.rlim_cur, 8192u) << "the test holds some thousands of connections";
  const rlimit serverLimit{1024, 1024};
  ASSERT_EQ(::prlimit(server_.pid(), RLIMIT_NOFILE, &serverLimit, nullptr), 0);
  const long threadsBefore = processFigure(server_.pid(), "Threads");

  std::vector<int> held;
  for (int i = 0; i < 500; ++i) {
    const std::string from = "127.0.0." + std::to_string(2 + i % 4);
    for (uint16_t port : {server_.replyPort, server_.requestPort})
      if (const int fd = connectFrom(from, port); fd >= 0) held.push_back(fd);
  }
  int joined = 0;
  for (int i = 0; i < 500; ++i) {
    const std::string from = "127.0.0." + std::to_string(6 + i % 4);
    const int reply = connectFrom(from, server_.replyPort);
    const int request = reply < 0 ? -1 : connectFrom(from, server_.requestPort);
    uint16_t hello = localPortOf(reply), ports[2] = {0, 0};
    const bool told = request >= 0 && ::send(request, &hello, sizeof hello, MSG_NOSIGNAL) == 2 &&
                      ::recv(reply, ports, sizeof ports, MSG_WAITALL) == sizeof ports;
    if (reply >= 0) ::close(reply);
    if (request >= 0) ::close(request);
    if (!told) continue;
    const int sessionReply = connectFrom(from, ports[1]);
    const int sessionRequest = sessionReply < 0 ? -1 : connectFrom(from, ports[0]);
    for (int fd : {sessionReply, sessionRequest})
      if (fd >= 0) held.push_back(fd);
    joined += sessionRequest >= 0;
  }
  EXPECT_GT(joined, 0);

  const auto start = std::chrono::steady_clock::now();
  hs::Client c;
  ASSERT_EQ(c.connect(server_), gatedb::S_OK);
  EXPECT_EQ(c.open(201, ""), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  // One more thread at most (the client's session) and a bounded number of
  // descriptors, however many peers wait.
  EXPECT_LE(processFigure(server_.pid(), "Threads"), threadsBefore + 1);
  EXPECT_LT(processFigure(server_.pid(), "fd"), static_cast<long>(gatedb::kMaxPendingHandshakes) + 64);
  for (int fd : held) ::close(fd);
}

TEST_F(ServerTest, MalformedAndStalledRequestsEndOnlyTheirSession) {
  struct Case {
    const char* what;
    std::vector<int32_t> words;
    bool answers2;
  } cases[] = {
      {"length 0xFFFFFFFF", {14, -1}, true},
      {"length not whole records", {17, 100}, true},
      {"record list over the limit", {16, static_cast<int32_t>(10001 * kRecordSize)}, true},
      {"overlong name list", {15, 50, 0x7FFFFFF0}, true},
      {"stall inside a header", {12, 0}, false},
      {"stall inside a lookup", {28, '='}, false},
  };
  for (const Case& k : cases) {
    hs::Client c;
    openWith(c, {fx::makeRecord(1, "a", "a", "49", "89")});
    for (int32_t w : k.words) ASSERT_TRUE(c.sendWord(w));
    if (k.answers2) {
      EXPECT_EQ(c.word(), 2) << k.what;
    }
    EXPECT_TRUE(c.closedByServer()) << k.what;
  }
  // Truncated requests and a peer closing during a paced reply.
  for (int i = 0; i < 3; ++i) {
    hs::Client c;
    openWith(c, std::vector<gatedb::GatewayRecord>(6, fx::makeRecord(1, "a", "a")));
    if (i == 0) c.sendWords({14, static_cast<int32_t>(kRecordSize)});
    if (i == 1) c.sendWords({28});
    if (i == 2) c.sendWord(13);
    c.pair.Close();
  }
  EXPECT_TRUE(server_.alive());
  hs::Client after;
  openWith(after, {});
  ASSERT_TRUE(after.sendWord(11));
  EXPECT_EQ(after.word(), 11);
}

TEST_F(ServerTest, SixtyFourClientsAtOnce) {
  std::vector<gatedb::GatewayRecord> records;
  for (int i = 0; i < 20; ++i)
    records.push_back(fx::makeRecord(i, "g" + std::to_string(i), "d" + std::to_string(i), "49", std::to_string(i)));
  ASSERT_TRUE(fx::writeDatabase(db(), records));
  std::atomic<int> served{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < 64; ++t) {
    clients.emplace_back([&, t] {
      hs::Client c;
      if (c.connect(server_) != gatedb::S_OK || c.open(203, "C:\\gw\\test.gwd") != 16) return;
      auto key = fx::codeKey("49", std::to_string(t % 20));
      if (!c.sendWords({28, '='}) || !c.send(key.data(), key.size()) || !c.sendWord(91)) return;
      if (c.word() != 61 || c.word() != static_cast<int32_t>(gatedb::statusWord(1, kRecordSize))) return;
      auto got = c.blocks(1);
      int32_t id = -1;
      if (got.size() == kRecordSize) std::memcpy(&id, got.data(), 4);
      if (id == t % 20) served.fetch_add(1);
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(served.load(), 64);
}

}  // namespace
