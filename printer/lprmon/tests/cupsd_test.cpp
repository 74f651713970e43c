// Jobs through a real cupsd: a suite printer on a QUEUELINK port printed
// with lp, and the monitor's jobs fed by cups-lpd into a CUPS queue.
#include "lprmon_fixture.h"

#include <plat/registry.h>
#include <testkit/spool_fixture.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <cups/cups.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace lprtest {
namespace {

class LprCupsTest : public spooltest::SpoolTest {
 protected:
  // A suite printer whose port is `port` of the monitor QUEUELINK.
  std::string addLprPrinter(const std::string& name, const std::string& port,
                            const std::map<std::string, std::string>& settings = {}) {
    EXPECT_EQ(plat::spool::addMonitor("QUEUELINK", QUEUELINK_LIBRARY), 0u);
    plat::registry::Key key;
    EXPECT_EQ(
        plat::registry::Key::create(plat::registry::Hive::LocalMachine, std::string(kPortsKey) + "\\" + port, key),
        plat::registry::Result::Ok);
    plat::registry::Key ports;
    plat::registry::Key::open(plat::registry::Hive::LocalMachine, kPortsKey, ports);
    for (const auto& [n, v] : settings) ports.setString(n, v);
    addDriver();
    plat::spool::PrinterInfo info;
    info.name = name;
    info.portName = port;
    info.driverName = "Norvalent Test";
    EXPECT_EQ(plat::spool::addPrinter(info, nullptr), 0u) << cupsLastErrorString();
    std::string queue;
    plat::registry::Key printer;
    plat::registry::Key::open(plat::registry::Hive::LocalMachine,
                              "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + name, printer);
    printer.queryString("Queue", queue);
    return queue.empty() ? name : queue;
  }

  // Job `name` of the raw `data` on the open printer `h`; its id.
  static uint32_t printRaw(plat::spool::Handle h, const char* name, const std::string& data) {
    uint32_t jobId = 0, written = 0;
    EXPECT_EQ(plat::spool::startDocPrinter(h, {name, "", "RAW"}, &jobId), 0u);
    EXPECT_EQ(plat::spool::writePrinter(h, data.data(), static_cast<uint32_t>(data.size()), &written), 0u);
    EXPECT_EQ(plat::spool::endDocPrinter(h), 0u);
    return jobId;
  }
  // True once the peer has read more than `n` bytes.
  static bool waitForBytes(const testkit::LpdPeer& peer, size_t n) {
    return testkit::waitUntil([&] { return peer.received() > n; }, std::chrono::seconds(30),
                              std::chrono::milliseconds(20));
  }

  // True once cupsd told of the end of the job's backend (so that its
  // messages are all in the log).
  bool waitForBackendEnd(uint32_t jobId) const {
    const std::string mark = "[Job " + std::to_string(jobId) + "] PID ";
    return testkit::waitUntil(
        [&] {
          const std::string log = cupsd_->errorLog();
          for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
            const std::string line = log.substr(at, log.find('\n', at) - at);
            if (line.find("/backend/") != std::string::npos &&
                (line.find("stopped with status") != std::string::npos ||
                 line.find("exited with no errors") != std::string::npos))
              return true;
          }
          return false;
        },
        std::chrono::seconds(30), std::chrono::milliseconds(50));
  }

  static bool waitForFile(const std::string& path, size_t size, int ms) {
    return testkit::waitUntil([&] { return testkit::readFile(path).size() >= size; }, std::chrono::milliseconds(ms),
                              std::chrono::milliseconds(50));
  }
};

TEST_F(LprCupsTest, LpPrintsThroughTheBackendAndQueueLinkToTheLpdPeer) {
  testkit::LpdPeer peer;
  ASSERT_EQ(peer.failure(), "");
  const std::string queue = addLprPrinter("Networked", "127.0.0.1:lp");
  const std::string job = rootPath("job.txt");
  std::string data;
  for (int i = 0; i < 300; ++i) data += "line " + std::to_string(i) + " of the job\n";
  ASSERT_TRUE(testkit::writeFile(job, data));
  const testkit::ToolRun lp = testkit::runTool({"lp", "-d", queue, "-o", "raw", job});
  ASSERT_TRUE(lp.ok()) << lp.err;
  ASSERT_TRUE(peer.waitForConnections(1, 30000)) << tail(cupsd_->errorLog());
  const auto c = peer.connections().at(0);
  ASSERT_EQ(c.files.size(), 2u);
  EXPECT_EQ(c.files[0].data, data);
  EXPECT_EQ(c.command, "\x02lp");
  // The backend binds the first free local port of 721 to 731.
  EXPECT_GE(c.sourcePort, 721);
  EXPECT_LE(c.sourcePort, 731);
}

TEST_F(LprCupsTest, CancelInTheBackendEndsTheJobAsCancelled) {
  // Nothing listens: the trouble box is answered Retry three times, then Cancel.
  addLprPrinter("Unreachable", "127.0.0.1:lp", {{"RetryCounter", "1"}});
  const uint32_t status = printBytes("Unreachable", {'a', 'b', 'c'}, "RAW");
  EXPECT_EQ(status & plat::spool::kJobDeleted, plat::spool::kJobDeleted) << status;
  EXPECT_EQ(status & plat::spool::kJobPrinted, 0u) << status;
  EXPECT_NE(cupsd_->errorLog().find("Network printer trouble."), std::string::npos);
}

// The cancel reaches the backend as CUPS's SIGTERM while the job goes
// out: the server is told to drop the job, and it gets no control file.
// A backend killed there cannot tell the server, yet the job does not
// read as printed; the spool file it left goes at the next job, which
// prints whole.
TEST_F(LprCupsTest, AJobCancelledOrKilledWhileItGoesOutDoesNotPrint) {
  testkit::LpdScript script;
  script.silentAt = 2;  // the data file is never answered
  script.faultyConnections = 2;
  testkit::LpdPeer peer(script);
  ASSERT_EQ(peer.failure(), "");
  addLprPrinter("Networked", "127.0.0.1:lp", {{"ResultTimer", "60"}});
  plat::spool::Handle h = nullptr;
  ASSERT_EQ(plat::spool::openPrinter("Networked", h), 0u);
  const std::string data(5000, 'x');
  uint32_t jobId = printRaw(h, "doc", data);
  ASSERT_TRUE(waitForBytes(peer, data.size())) << tail(cupsd_->errorLog());
  ASSERT_EQ(plat::spool::setJob(h, jobId, plat::spool::kJobControlCancel), 0u);
  const uint32_t status = waitForJob(h, jobId);
  EXPECT_EQ(status & plat::spool::kJobPrinted, 0u) << status;
  // The cancel is no failure of the port's.
  ASSERT_TRUE(waitForBackendEnd(jobId)) << tail(cupsd_->errorLog());
  EXPECT_EQ(cupsd_->errorLog().find("could not be closed"), std::string::npos) << tail(cupsd_->errorLog());
  ASSERT_TRUE(peer.waitForConnections(1, 20000)) << tail(cupsd_->errorLog());
  const auto c = peer.connections().at(0);
  ASSERT_EQ(c.files.size(), 1u);
  EXPECT_EQ(c.files[0].data, data);
  EXPECT_EQ(c.bytes.substr(c.bytes.size() - 3), std::string("\0\x01\n", 3));

  // A backend killed at the same point: CUPS calls the raw job completed,
  // the server got no control file, and the job reads as cut off.
  const size_t before = peer.received();
  jobId = printRaw(h, "killed", data);
  ASSERT_TRUE(waitForBytes(peer, before + data.size()));
  const std::string uri = plat::spool::backend::uriOfPort("127.0.0.1:lp");
  pid_t backend = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // The backend's argv[0] is the queue's device URI, which names the
    // suite root after the port.
    const std::string cmdline = testkit::readFile(entry.path().string() + "/cmdline");
    const std::string first = cmdline.substr(0, cmdline.find('\0'));
    if (first.size() < cmdline.size() && plat::spool::backend::withoutSuiteRoot(first) == uri)
      backend = std::stoi(name);
  }
  ASSERT_GT(backend, 0);
  ASSERT_EQ(::kill(backend, SIGKILL), 0);
  std::string message;
  EXPECT_EQ(waitForJob(h, jobId, &message), plat::spool::kJobError);
  EXPECT_EQ(message, plat::spool::backend::kCutOffJobMessage);
  ASSERT_TRUE(peer.waitForConnections(2, 20000));
  EXPECT_EQ(peer.connections().at(1).files.size(), 1u);
  const auto spoolFiles = [this] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(cupsd_->folder() + "/spool/tmp"))
      if (entry.path().filename().string().starts_with("lpr")) names.push_back(entry.path().filename());
    return names;
  };
  ASSERT_EQ(spoolFiles().size(), 1u) << "the killed job's spool file";

  const std::string next(3000, 'n');
  jobId = printRaw(h, "next", next);
  EXPECT_EQ(waitForJob(h, jobId) & plat::spool::kJobPrinted, plat::spool::kJobPrinted) << tail(cupsd_->errorLog());
  plat::spool::closePrinter(h);
  ASSERT_TRUE(peer.waitForConnections(3, 20000));
  ASSERT_EQ(peer.connections().at(2).files.size(), 2u);
  EXPECT_EQ(peer.connections().at(2).files[0].data, next);
  EXPECT_TRUE(spoolFiles().empty()) << spoolFiles().front();
}

// CUPS's cancel (SIGTERM) while the backend asks the server for the
// queue's state, which never answers: the check ends at once, and the job
// ends as cancelled, with no failure of the port told of.
TEST_F(LprCupsTest, ACancelDuringTheQueueCheckEndsTheJobAsCancelled) {
  testkit::LpdScript script;
  script.queueSilent = true;
  testkit::LpdPeer peer(script);
  ASSERT_EQ(peer.failure(), "");
  addLprPrinter("Checked", "127.0.0.1:lp", {{"LpdCheck", "1"}, {"ResultTimer", "60"}});
  plat::spool::Handle h = nullptr;
  ASSERT_EQ(plat::spool::openPrinter("Checked", h), 0u);
  const uint32_t jobId = printRaw(h, "doc", std::string(100, 'x'));
  ASSERT_TRUE(waitForBytes(peer, 0)) << tail(cupsd_->errorLog());
  ASSERT_EQ(plat::spool::setJob(h, jobId, plat::spool::kJobControlCancel), 0u);
  const uint32_t status = waitForJob(h, jobId);
  plat::spool::closePrinter(h);
  EXPECT_EQ(status & plat::spool::kJobDeleted, plat::spool::kJobDeleted) << status;
  ASSERT_TRUE(waitForBackendEnd(jobId)) << tail(cupsd_->errorLog());
  EXPECT_EQ(cupsd_->errorLog().find("cannot be opened"), std::string::npos) << tail(cupsd_->errorLog());
  ASSERT_TRUE(peer.waitForConnections(1, 20000));
  EXPECT_EQ(peer.connections().at(0).bytes, "\x03lp\n");
}

TEST_F(LprCupsTest, CupsLpdTakesTheMonitorsJobToTheQueuesBackend) {
  // cups-lpd hands what it receives to the suite printer "Sink", whose
  // backend writes it to a file port.
  addDriver();
  const std::string sink = addPrinter("Sink");
  // A raw queue: the bytes reach the backend unfiltered.
  const testkit::ToolRun raw = testkit::runTool({"lpadmin", "-p", "Sink", "-m", "raw"});
  ASSERT_TRUE(raw.ok()) << raw.err;
  testkit::LpdScript script;
  script.program = {"/usr/lib/cups/daemon/cups-lpd"};
  testkit::LpdPeer peer(script);
  ASSERT_EQ(peer.failure(), "");

  MonitorHost monitor;
  ASSERT_NO_FATAL_FAILURE(monitor.start(rootPath("tmp")));
  monitor.addPortKey("127.0.0.1:Sink");
  std::string data;
  for (int i = 0; i < 500; ++i) data += "page text " + std::to_string(i) + "\n";
  ASSERT_EQ(monitor.printJob("127.0.0.1:Sink", data), 1);
  ASSERT_TRUE(peer.waitForConnections(1, 30000));
  ASSERT_TRUE(waitForFile(sink, data.size(), 20000)) << tail(cupsd_->errorLog());
  EXPECT_EQ(testkit::readFile(sink), data);
}

}  // namespace
}  // namespace lprtest
