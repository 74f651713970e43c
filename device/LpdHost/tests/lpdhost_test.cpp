// Scans delivered by LPD: rlpr's jobs land in the scan folder with their
// control items; damaged or hostile jobs leave nothing behind.
#include "lpd_receiver.h"

#include <testkit/fixture.h>
#include <testkit/lpd_peer.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace lpdhost {
namespace {

using namespace std::chrono_literals;
using plat::net::Deadline;
using plat::net::Io;

// Runs once, before the first test. The tests bind the fixed port 515 and use several loopback
// addresses, so a failure here is fatal and GoogleTest then runs none of them.
class Network : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(testkit::enterPrivateNetwork(&why)) << why;
  }
};
// The constant exists for its initializer, which registers the environment before the tests run.
// GoogleTest owns the object and deletes it.
const auto* const kNetwork = ::testing::AddGlobalTestEnvironment(new Network);

// A copy of what one callback got. The receiver's record is a local array and its item list is
// changed after the call, so pointers into them must not be kept.
struct Arrival {
  std::string path;
  std::vector<std::pair<int, std::string>> items;  // kind, text (the format as a number)
};
// The callback runs on the receiver's threads while the test thread reads the list, so both sides
// take this lock.
std::mutex g_arrivalsLock;
std::vector<Arrival> g_arrivals;

// Decodes the flat record and item array that deliver() builds, then adds the copy under the lock.
int32_t recordArrival(const uint8_t* job, int32_t, const uint8_t* items) {
  Arrival a;
  // The receiver zeroes the record and copies at most kArrivingPathSize - 1 bytes, so the path
  // ends in a zero byte.
  a.path = reinterpret_cast<const char*>(job + porter::kArrivingPathAt);
  int32_t count;
  // Copied bytewise because the count lies in a byte buffer with no promise of alignment.
  std::memcpy(&count, job + porter::kArrivingItemCountAt, 4);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* item = items + i * porter::kControlItemSize;
    // Byte 0 is the kind and the value starts at byte 2. A format is a bare number there, so it is
    // turned into digits: kFormatPdf becomes "2".
    a.items.emplace_back(item[0], item[0] == kItemFormat ? std::to_string(item[2])
                                                         : std::string(reinterpret_cast<const char*>(item + 2)));
  }
  std::lock_guard lock(g_arrivalsLock);
  g_arrivals.push_back(a);
  return 0;
}

// Lists the folder, leaving out dot names except those starting with ".lpd", the receiver's
// temporary files. A job that left one behind therefore shows up. A folder that cannot be opened
// gives an empty list.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> out;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.' || std::strncmp(e->d_name, ".lpd", 4) == 0)
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
    ::closedir(d);
  }
  // readdir promises no order, so sorting makes the lists comparable.
  std::sort(out.begin(), out.end());
  return out;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LpdHostTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    folder = rootPath("scan");
    ::mkdir(folder.c_str(), 0755);
    // The list is global and outlives each fixture, so arrivals of an earlier test must be
    // cleared.
    std::lock_guard lock(g_arrivalsLock);
    g_arrivals.clear();
  }
  void TearDown() override {
    // Ends the sessions before the base class tears down, so none is still writing into the scan
    // folder. Harmless after a test that stopped the receiver itself, as stop() returns 0 when
    // nothing runs.
    receiver.stop();
    SuiteRootTest::TearDown();
  }
  // Waits for at least `count` arrivals and returns a copy of them all. The wait is needed because
  // the last acknowledgement goes out before the job is delivered, which happens once the
  // connection ends. Callers check the size themselves.
  std::vector<Arrival> arrivals(size_t count) {
    testkit::waitUntil([&] {
      std::lock_guard lock(g_arrivalsLock);
      return g_arrivals.size() >= count;
    });
    std::lock_guard lock(g_arrivalsLock);
    return g_arrivals;
  }
  // A raw client: the bytes, then whatever the receiver answers until it
  // closes ("<no end>" added when it has not closed within ten seconds).
  std::string raw(const std::string& bytes, int port = 515) {
    plat::net::Socket s;
    EXPECT_EQ(plat::net::connect("127.0.0.1", static_cast<uint16_t>(port), Deadline::after(10s), s), 0);
    const Deadline by = Deadline::after(10s);
    // The result is not checked, because the receiver may refuse and close before it has taken
    // everything. The shutdown that follows ends the job; without it the receiver would wait out
    // its idle time of 5 s before delivering.
    s.writeAll(bytes.data(), bytes.size(), by);
    ::shutdown(s.fd(), SHUT_WR);
    std::string answer;
    char buffer[256];
    size_t n = 0;
    Io io;
    while ((io = s.readSome(buffer, sizeof buffer, n, by)) == Io::Ok) answer.append(buffer, n);
    // Just a time-out is marked. Any other end of the connection returns the answer as it stands.
    return io == Io::TimedOut ? answer + "<no end>" : answer;
  }
  Receiver receiver;
  std::string folder;
};

TEST_F(LpdHostTest, RlprJobsLandInTheScanFolderWithTheirItems) {
  ASSERT_EQ(receiver.start(515, folder, recordArrival), 0);
  // start() returns EBUSY before it touches the listener, so the first reception goes on
  // undisturbed.
  EXPECT_NE(receiver.start(515, folder, recordArrival), 0);  // one reception at a time
  const std::string tiff = rootPath("page.tif"), pdf = rootPath("page.pdf");
  // The explicit length 4 keeps the zero byte, which a plain literal would lose. "II" means
  // little-endian, and 2A 00 then reads as 42, so FormatOf sees a TIFF.
  std::string tiffBytes = std::string("II*\0", 4) + std::string(5000, '\x55');
  std::ofstream(tiff, std::ios::binary) << tiffBytes;
  std::ofstream(pdf, std::ios::binary) << "%PDF-1.4\n%%EOF\n";
  for (const std::string& file : {tiff, pdf}) {
    const testkit::ToolRun r = testkit::runTool({"rlpr", "-N", "-H127.0.0.1", "-Pscans", "-Jscan job", file});
    ASSERT_TRUE(r.ok()) << r.err;
  }
  const std::vector<Arrival> got = arrivals(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].path.substr(0, folder.size() + 1), folder + "/");
  EXPECT_EQ(got[0].path.substr(got[0].path.size() - 4), ".tif");
  EXPECT_EQ(readFile(got[0].path), tiffBytes);
  EXPECT_EQ(got[1].path.substr(got[1].path.size() - 4), ".pdf");
  // The text of the first item of a kind, or "none" when the job carried no such item.
  auto item = [](const Arrival& a, int kind) {
    for (const auto& [k, v] : a.items)
      if (k == kind) return v;
    return std::string("none");
  };
  // "1" is kFormatTiff and "2" is kFormatPdf, found from the first bytes of the data and not from
  // the file's name.
  EXPECT_EQ(item(got[0], kItemFormat), "1");
  EXPECT_EQ(item(got[1], kItemFormat), "2");
  EXPECT_EQ(item(got[0], kItemJobName), "scan job");
  // Only its presence is checked, as the host name depends on the machine.
  EXPECT_NE(item(got[0], kItemHost), "none");
  // A new folder takes the next scans.
  const std::string other = rootPath("other");
  ::mkdir(other.c_str(), 0755);
  // Changed while the receiver runs: the next connection picks it up, with no restart.
  receiver.setFolder(other);
  ASSERT_TRUE(testkit::runTool({"rlpr", "-N", "-H127.0.0.1", "-Pscans", tiff}).ok());
  ASSERT_EQ(arrivals(3).size(), 3u);
  EXPECT_EQ(arrivals(3)[2].path.substr(0, other.size() + 1), other + "/");
  EXPECT_EQ(filesIn(folder).size(), 2u);
}

TEST_F(LpdHostTest, DamagedAndHostileJobsLeaveNothing) {
  ASSERT_EQ(receiver.start(515, folder, recordArrival), 0);
  const std::string job = "\x02scans\n";
  // The literals are split after "\x03" because a hex escape takes in every hex digit that
  // follows: "\x03100" would be one escape. The answers carry explicit lengths because they
  // contain zero bytes. In each, the first zero accepts the job; the aborted one has two more, for
  // the data command and the complete file, which is still dropped. The huge count has 11 digits,
  // so it parses and then fails against kMaxFile.
  const struct {
    const char* what;
    std::string bytes;
    std::string answer;
  } cases[] = {
      {"a data file cut short", job + "\x03" "100 dfA1host\n" + std::string(40, 'x'), std::string("\0\0", 2)},
      {"a count that is no number", job + "\x03" "1x0 dfA1host\n", std::string("\0\1", 2)},
      {"a count of zero", job + "\x03" "0 dfA1host\n", std::string("\0\1", 2)},
      {"a huge count", job + "\x03" "99999999999 dfA1host\n", std::string("\0\1", 2)},
      {"an unknown subcommand", job + "\x09" "x\n", std::string("\0\1", 2)},
      {"an aborted job", job + "\x03" "3 dfA1host\nabc" + std::string(1, '\0') + "\x01\n",
       std::string("\0\0\0", 3)},
      {"a line without an end", job + "\x03" + std::string(5000, '7'), std::string("\0", 1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(raw(c.bytes), c.answer) << c.what;
    // ServeConnection does not close the socket itself, so by the time raw() sees the close the
    // job's files have been removed.
    EXPECT_TRUE(filesIn(folder).empty()) << c.what;
  }
  // A name that tries to leave the folder stays inside it.
  EXPECT_EQ(raw(job + "\x03" "4 ../../evil/x\nabcd" + std::string(1, '\0')), std::string("\0\0\0", 3));
  const std::vector<Arrival> got = arrivals(1);
  // Exactly one arrival also shows that none of the cases above reached the callback.
  ASSERT_EQ(got.size(), 1u);
  // SafeName drops the slashes, and the dots while its result is still empty, leaving "evilx".
  // "abcd" matches no known format, hence ".dat".
  EXPECT_EQ(got[0].path, folder + "/evilx.dat");
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{"evilx.dat"});
  // Queue state asks get an answer; nothing else is served.
  EXPECT_EQ(raw("\x03scans\n"), "no entries\n");
  EXPECT_EQ(SafeName(".."), "scan");
  EXPECT_EQ(SafeName("/etc/passwd"), "etcpasswd");
}

TEST_F(LpdHostTest, OneStalledPeerHoldsNeitherOthersNorTheEnd) {
  ASSERT_EQ(receiver.start(515, folder, recordArrival), 0);
  // A sender that starts a job and then says nothing more.
  plat::net::Socket stalled;
  ASSERT_EQ(plat::net::connect("127.0.0.1", 515, Deadline::after(10s), stalled), 0);
  ASSERT_EQ(stalled.writeAll("\x02scans\n", 7, Deadline::after(10s)), Io::Ok);
  char ack = 1;
  // The acknowledgement proves that the session is inside the job and waiting for a subcommand
  // before the other sender connects.
  ASSERT_EQ(stalled.readExactly(&ack, 1, Deadline::after(10s)), Io::Ok);
  // Another scanner is served meanwhile.
  EXPECT_EQ(raw("\x02scans\n\x03" "4 dfA1host\nabcd" + std::string(1, '\0')), std::string("\0\0\0", 3));
  EXPECT_EQ(arrivals(1).size(), 1u);
  // The end closes the stalled session at once.
  auto stopped = std::async(std::launch::async, [&] { return receiver.stop(); });
  // The bound decides the test's result only: the future's destructor still waits until stop() has
  // returned.
  ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
  char c;
  size_t n = 0;
  EXPECT_EQ(stalled.readSome(&c, 1, n, Deadline::after(10s)), Io::Closed);
}

// A connection to the receiver on 127.0.0.1:515 from the loopback address
// `from`.
plat::net::Socket connectFrom(const std::string& from) {
  plat::net::Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in here{}, there{};
  here.sin_family = there.sin_family = AF_INET;
  ::inet_pton(AF_INET, from.c_str(), &here.sin_addr);
  ::inet_pton(AF_INET, "127.0.0.1", &there.sin_addr);
  there.sin_port = htons(515);
  // Binding before connecting fixes the source address, by which the receiver counts sessions per
  // peer. The port stays 0, so the system picks one. On failure the socket is returned closed, and
  // callers check valid().
  if (::bind(s.fd(), reinterpret_cast<sockaddr*>(&here), sizeof here) != 0 ||
      ::connect(s.fd(), reinterpret_cast<sockaddr*>(&there), sizeof there) != 0)
    s.close();
  return s;
}

// Sixteen idle connections, four from each of four addresses (half of them
// with a job begun), leave a sender from a fifth address served at once,
// and are closed after the idle time.
TEST_F(LpdHostTest, IdleConnectionsOfFourAddressesLeaveAFifthServedAndAreClosed) {
  ASSERT_EQ(receiver.start(515, folder, recordArrival), 0);
  std::vector<plat::net::Socket> idle;
  for (int a = 2; a <= 5; ++a)
    for (int i = 0; i < 4; ++i) {
      idle.push_back(connectFrom("127.0.0." + std::to_string(a)));
      ASSERT_TRUE(idle.back().valid());
      // Connections 1 and 3 of each address begin a job and wait at its first subcommand; 0 and 2
      // send nothing and wait at the first command. Both waits are bounded by idleMs.
      if (i % 2 == 1) {
        ASSERT_EQ(idle.back().writeAll("\x02scans\n", 7, Deadline::after(10s)), Io::Ok);
      }
    }
  const auto start = std::chrono::steady_clock::now();
  plat::net::Socket sender = connectFrom("127.0.0.6");
  ASSERT_TRUE(sender.valid());
  const std::string job = "\x02scans\n\x03" "4 dfA1host\nabcd" + std::string(1, '\0');
  ASSERT_EQ(sender.writeAll(job.data(), job.size(), Deadline::after(10s)), Io::Ok);
  char acks[3];
  ASSERT_EQ(sender.readExactly(acks, sizeof acks, Deadline::after(10s)), Io::Ok);
  EXPECT_EQ(std::string(acks, 3), std::string(3, '\0'));
  // 3 s is below the idle time of 5 s, so a sender that had to wait for an idle connection to be
  // dropped would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << "the sender waited for the idle ones";
  // A job ends with its connection, so closing delivers the file at once.
  sender.close();
  EXPECT_EQ(arrivals(1).size(), 1u);
  // Each idle connection is closed by the receiver (the begun ones after a
  // refusal or their acknowledgement), well before the read time-out.
  for (plat::net::Socket& s : idle) {
    char c[8];
    size_t n = 0;
    Io io;
    // Reads past the acknowledgements of the begun jobs until the connection ends.
    while ((io = s.readSome(c, sizeof c, n, Deadline::after(15s))) == Io::Ok) {
    }
    EXPECT_EQ(io, Io::Closed);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
}

TEST_F(LpdHostTest, ASessionEndsAtItsDeadlineHoweverItsPeerTrickles) {
  Limits limits;
  // Every byte that arrives starts a new read wait of 30 s, so only the session's whole time can
  // end this peer.
  limits.sessionMs = 300;
  ASSERT_EQ(receiver.start(515, folder, recordArrival, limits), 0);
  plat::net::Socket slow;
  ASSERT_EQ(plat::net::connect("127.0.0.1", 515, Deadline::after(10s), slow), 0);
  // At about 20 ms a byte, 100000 bytes would take some 2000 s, so the file cannot be complete
  // before the deadline.
  const std::string start = "\x02scans\n\x03" "100000 dfA1host\n";
  ASSERT_EQ(slow.writeAll(start.data(), start.size(), Deadline::after(10s)), Io::Ok);
  // A byte every 20 ms, never the read time-out's pause.
  Io io = Io::Ok;
  const Deadline bound = Deadline::after(10s);
  while (io == Io::Ok && !bound.passed()) {
    io = slow.writeAll("x", 1, Deadline::after(10s));
    char answer[8];
    size_t n = 0;
    // The short read is both the pause between bytes and the check for a close. Its time-out
    // leaves `io` at Ok, so the loop goes on.
    if (io == Io::Ok && slow.readSome(answer, sizeof answer, n, Deadline::after(20ms)) == Io::Closed) io = Io::Closed;
  }
  EXPECT_NE(io, Io::Ok) << "the session was not ended";
  EXPECT_TRUE(filesIn(folder).empty());
}

TEST_F(LpdHostTest, JobsBeyondTheControlLimitsAreRefused) {
  ASSERT_EQ(receiver.start(515, folder, recordArrival), 0);
  const std::string job = "\x02scans\n";
  // A whole control-file subcommand: its count line, the text and the closing zero byte.
  auto control = [](const std::string& text) {
    return "\x02" + std::to_string(text.size()) + " cfA1host\n" + text + std::string(1, '\0');
  };
  std::string shortLines;
  while (shortLines.size() + 3 <= 65534) shortLines += "Hx\n";
  // 1 + 39998 + 1 = 40000 bytes. One fits into controlBytes, but a second exceeds the 25536 left
  // and is refused at its count line. 'X' is no item kind, so the item limit plays no part. The
  // short lines do the reverse: 21844 of them make 65532 bytes, within the byte limit but far over
  // 256 items.
  const std::string longLine = "X" + std::string(39998, 'y') + "\n";
  const struct {
    const char* what;
    std::string bytes;
    std::string answer;
  } cases[] = {
      // The job's acknowledgement, the command's, then the refusal.
      {"more items than a job holds", job + control(shortLines), std::string("\0\0\1", 3)},
      {"more control bytes than a job holds", job + control(longLine) + control(longLine),
       std::string("\0\0\0\1", 4)},
  };
  for (const auto& c : cases) {
    // A good data file follows each refusal and must go unanswered, because the refusal ends the
    // job.
    EXPECT_EQ(raw(c.bytes + "\x03" "4 dfA1host\nabcd" + std::string(1, '\0')), c.answer) << c.what;
    EXPECT_TRUE(filesIn(folder).empty()) << c.what;
  }
  // Within the limits a job goes through.
  EXPECT_EQ(raw(job + control(longLine) + "\x03" "4 dfA1host\nabcd" + std::string(1, '\0')),
            std::string("\0\0\0\0\0", 5));
  EXPECT_EQ(arrivals(1).size(), 1u);
}

TEST_F(LpdHostTest, AnAcknowledgedFileFindsAFreeNameInACrowdedFolder) {
  // Takes "scan.dat" and "scan-1.dat" to "scan-999.dat", the first 1000 names store() tries, so
  // only the one with the temporary file's digits is left.
  for (int n = 0; n < 1000; ++n)
    std::ofstream(folder + "/scan" + (n == 0 ? "" : "-" + std::to_string(n)) + ".dat") << "old";
  ASSERT_EQ(receiver.start(515, folder, recordArrival), 0);
  for (const char* data : {"abcd", "efgh"})
    EXPECT_EQ(raw("\x02scans\n\x03" "4 scan\n" + std::string(data) + std::string(1, '\0')),
              std::string("\0\0\0", 3));
  const std::vector<Arrival> got = arrivals(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[0].path, got[1].path);
  for (size_t i = 0; i < 2; ++i) {
    // rfind from position 0 tests for a prefix. A file left under its temporary ".lpd" name would
    // fail it.
    EXPECT_EQ(got[i].path.rfind(folder + "/scan-", 0), 0u) << got[i].path;
    EXPECT_EQ(readFile(got[i].path), i == 0 ? "abcd" : "efgh");
  }
  // The 1000 old files and the two new ones: nothing was replaced and no temporary file remains.
  EXPECT_EQ(filesIn(folder).size(), 1002u);
}

}  // namespace
}  // namespace lpdhost
