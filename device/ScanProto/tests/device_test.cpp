// ScanProto loaded by name as the scanner device interface loads it, with
// ScanSteps, the port server and the simulated scanner in their own
// processes: direct and memory scans pixel for pixel, the device clean-up
// at start, the EnquiryStatus polling, cancel, copy, status codes and the
// wait for a worker that outlives "Object Timeout".
#include "bound_scanproto.h"
#include "jpeg_direct.h"

#include <scanproto/scanproto.h>

#include <devsim/chain.h>
#include <devsim/install.h>
#include <devsim/scanner.h>
#include <devsim/sim_process.h>
#include <mfp/command_block.h>
#include <mfp/command_buffers.h>
#include <mfp/scan_steps.h>
#include <mfp/settings.h>
#include <packjpg/packjpg.h>

#include <plat/library.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/port.h>
#include <plat/process.h>
#include <testkit/fixture.h>
#include <testkit/ports.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using devsim::ScanCoding;

using Api = scanproto::testing::BoundScanProto;

class ScanDeviceTest : public ::testing::Test {
 protected:
  std::map<std::string, uint32_t> numbers = {
      {"Command Timer", 5}, {"Response Timer", 2}, {"Enquiry Polling Timer", 50}, {"Object Timeout", 20000}};
  // The job matrix: while a memory scan or a copy runs, its own status
  // enquiries and the upload of the scanned document may go to the device.
  int bufferKilobytes = -1;  // the device's buffer; -1 the built-in profile's
  std::map<std::string, std::string> matrix = {{"mtx6_MemoryScan", "5,11,12"},
                                               {"mtx7_LocalCopy", "12"},
                                               {"mtx11_Upload", "6,12"},
                                               {"mtx12_EnqStatus", "5,6,7,11"}};

  void TearDown() override {
    if (api_.end) api_.end();
    // A test that stopped early leaves its other processes running.
    for (plat::process::Process& p : clients_)
      if (p.running()) p.terminate(9);
    if (HasFailure() && std::getenv("NORVALENT_SHOW_LOG")) {
      std::ifstream f(plat::path::join(installed_.folder, "PtlLog.log"), std::ios::binary);
      std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      std::fprintf(stderr, "%s\n", all.c_str());
    }
    devsim::EndPortServer();
    devsim_.stop();
  }

  // Installs the device stack, starts DevSim with the scanner and loads
  // ScanProto from the program folder (the current folder from then on).
  void start(const devsim::ScanSetup& setup, const std::string& faults = "") {
    setup_ = setup;
    devsim::InstallOptions o;
    o.portName = "COM6";
    o.numbers = numbers;
    o.texts = matrix;
    installed_ = devsim::installDeviceStack(o);
    ASSERT_TRUE(installed_.ok) << installed_.error;
    devsim::SimOptions sim;
    sim.portName = "COM6";
    sim.scanner = setup.text();
    sim.faults = faults;
    if (bufferKilobytes >= 0) {
      // A device profile of the scanner with another buffer size.
      std::string items;
      char hex[4];
      for (uint8_t b : devsim::scannerCapabilityItems()) {
        std::snprintf(hex, sizeof hex, "%02x ", b);
        items += hex;
      }
      sim.profile =
          "[Device]\nBufferKilobytes=" + std::to_string(bufferKilobytes) + "\n[Extended]\nItems=" + items + "\n";
    }
    ASSERT_TRUE(devsim_.start(installed_.folder, plat::path::suiteRoot(), sim)) << devsim_.error();
    ASSERT_EQ(::chdir(installed_.folder.c_str()), 0);
    std::string error;
    ASSERT_TRUE(api_.load(installed_.folder, error)) << error;
  }

  PtlScanPara para(bool memory = false) const {
    PtlScanPara p{};
    p.ImgType = static_cast<uint32_t>(setup_.imageType);
    p.XDpi = p.YDpi = 300;
    p.PaperCode = 2;
    p.Area = {0, 0, static_cast<uint32_t>(setup_.width), static_cast<uint32_t>(setup_.height)};
    p.MemoryScan = memory ? 1 : 0;
    return p;
  }

  // Reads the page that is set up, `per` lines a call.
  std::vector<uint8_t> readPage(PtlScanPara& p, uint32_t per, size_t lineBytes, int& result, uint32_t& next) {
    std::vector<uint8_t> out, buffer(lineBytes * per);
    result = 0;
    for (int i = 0; i < 100000 && result == 0; ++i) {
      PtlScanData d{per, 0, {buffer.data(), static_cast<uint32_t>(lineBytes), per}, 0};
      result = api_.data(&p, &d);
      out.insert(out.end(), buffer.begin(), buffer.begin() + long(d.StrLines * lineBytes));
      next = d.NextPage;
    }
    return out;
  }

  // How many times the device ran a command.
  size_t runs(int code) const { return devsim_.runs(code); }
  // The port opens of the program folder's clients, as they log them.
  size_t portOpens() const {
    const std::string text = testkit::readFile(plat::path::join(installed_.folder, "PtlLog.log"));
    size_t n = 0;
    for (size_t at = text.find(kPortOpened); at != std::string::npos; at = text.find(kPortOpened, at + 1)) ++n;
    return n;
  }
  static constexpr const char* kPortOpened = "▽[MfpPortOpen] (=0)";

  // A client process of the port server (SbClient) with its steps; ended
  // at the latest when the test ends.
  plat::process::Process& client(const std::vector<std::string>& steps) {
    std::vector<std::string> args = {plat::path::join(installed_.folder, "SbClient"),
                                     plat::path::join(plat::path::suiteRoot(), "client.txt")};
    args.insert(args.end(), steps.begin(), steps.end());
    plat::process::StartOptions options;
    options.currentFolder = installed_.folder;
    options.endsWithStarter = true;
    plat::process::Process& p = clients_.emplace_back();
    EXPECT_EQ(plat::process::Process::start(args, options, p), plat::ipc::Result::Ok);
    return p;
  }
  // A file another process touches when it reaches a step. The suite root
  // outlives the test, so one an earlier test left is removed first.
  static std::string marker(const std::string& name) {
    const std::string file = plat::path::join(plat::path::suiteRoot(), name);
    std::remove(file.c_str());
    return file;
  }
  static bool waitFor(const std::string& file) {
    return testkit::waitUntil([&] { return plat::path::exists(file); });
  }

  Api api_;
  devsim::ScanSetup setup_;
  devsim::Installed installed_;
  devsim::SimProcess devsim_;
  std::deque<plat::process::Process> clients_;
};

struct DeviceCase {
  const char* name;
  int type;
  ScanCoding coding;
  int width;
  uint32_t per;
};

class ScanCodingTest : public ScanDeviceTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(ScanCodingTest, DirectScanLinesEqualTheSource) {
  const DeviceCase& c = GetParam();
  devsim::ScanSetup s;
  s.imageType = c.type;
  s.coding = c.coding;
  s.width = c.width;
  s.height = 57;
  s.chunks = {1500, 7, 4096};
  s.rotation = 3;
  ASSERT_NO_FATAL_FAILURE(start(s));
  ASSERT_EQ(api_.start(), 0);
  PtlDevCap cap{};
  ASSERT_EQ(api_.devCap(&cap), 0);
  // (0, 0), (0, 7), (0, 1), 7, (8, 0), (8, 7), 22.
  EXPECT_EQ(cap.TypeCnt, 7u);
  EXPECT_EQ(cap.TypeCap[5].Halftone, 7u);
  PtlScanPara p = para();
  ASSERT_EQ(api_.setPara(&p), 0);
  PtlPageInfo info{};
  ASSERT_EQ(api_.page(&info), 1);
  EXPECT_EQ(info.Turn, 3u);
  EXPECT_EQ(info.Width, static_cast<uint32_t>(c.width));
  EXPECT_EQ(info.XDpi, 300u);
  size_t lineBytes = 0;
  std::vector<uint8_t> expected = devsim::expectedLines(s, 0, lineBytes);
  if (c.coding == ScanCoding::JPEG) lineBytes = size_t(c.width) * 3;
  int result = 0;
  uint32_t next = 9;
  const std::vector<uint8_t> lines = readPage(p, c.per, lineBytes, result, next);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(next, 0u);
  ASSERT_EQ(lines.size(), lineBytes * 57);
  if (c.coding == ScanCoding::JPEG) {
    uint32_t n = 0;
    expected = scanproto::testing::DecodeJpegDirect(devsim::encodePage(s, 0), static_cast<uint32_t>(lineBytes), n);
  }
  EXPECT_TRUE(lines == expected) << "lines differ";
  EXPECT_EQ(api_.cancel(), 0);
  EXPECT_EQ(api_.end(), 0);
  api_.end = nullptr;
  EXPECT_EQ(runs(mfp::DirectScan), 1u);
  EXPECT_EQ(runs(mfp::JobStatus), 3u);  // the clean-up's, the end of the job's, the cancel's
}

const DeviceCase kDeviceCases[] = {
    {"raw_bilevel", 0, ScanCoding::Raw, 1727, 13}, {"mmr_bilevel", 0, ScanCoding::MMR, 1728, 1},
    {"jbig_grey", 7, ScanCoding::JBIG, 320, 7},    {"eight_colours", 8, ScanCoding::MH, 401, 57},
    {"raw_colour", 22, ScanCoding::Raw, 300, 5},   {"jpeg_colour", 22, ScanCoding::JPEG, 250, 9},
};
INSTANTIATE_TEST_SUITE_P(Codings, ScanCodingTest, ::testing::ValuesIn(kDeviceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScanDeviceTest, StartCleansUpTheDeviceAndRefusesASecondStart) {
  devsim::ScanSetup s;
  ASSERT_NO_FATAL_FAILURE(start(s));
  ASSERT_EQ(api_.start(), 0);
  // The device's job 41 is cancelled, its two documents erased.
  EXPECT_EQ(runs(mfp::ListJobs), 1u);
  EXPECT_EQ(runs(mfp::CancelJob), 1u);
  EXPECT_EQ(runs(mfp::ListFiles), 1u);
  EXPECT_EQ(runs(mfp::EraseFile), 2u);
  EXPECT_EQ(api_.start(), -1);
  PtlScanPara p = para();
  ASSERT_EQ(api_.setPara(&p), 0);
  EXPECT_EQ(api_.setPara(&p), -1);  // a job runs
  EXPECT_EQ(api_.cancel(), 0);
  EXPECT_EQ(api_.status(), 0);
  EXPECT_EQ(api_.end(), 0);
  api_.end = nullptr;
  EXPECT_EQ(api_.status(), -7);
  EXPECT_EQ(api_.setPara(&p), -1);
}

TEST_F(ScanDeviceTest, MemoryScanPollsThenUploadsAndErases) {
  devsim::ScanSetup s;
  s.coding = ScanCoding::MMR;
  s.height = 30;
  s.pages = 2;
  s.runningPolls = 3;
  s.runningCode = 18;
  ASSERT_NO_FATAL_FAILURE(start(s));
  ASSERT_EQ(api_.start(), 0);
  const size_t erasedAtStart = runs(mfp::EraseFile);
  PtlScanPara p = para(true);
  ASSERT_EQ(api_.setPara(&p), 0);
  PtlPageInfo info{};
  int r = 0, zeros = 0;
  const auto begin = Clock::now();
  while ((r = api_.page(&info)) == 0 && Clock::now() - begin < std::chrono::seconds(20)) {
    ++zeros;  // the host's polls are counted: the loop is what is checked
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(r, 1);
  EXPECT_GE(zeros, 2);
  EXPECT_GE(runs(mfp::EnquiryStatus), 4u);
  EXPECT_EQ(runs(mfp::MemoryUpload), 1u);
  size_t lineBytes = 0;
  for (int page = 0; page < 2; ++page) {
    if (page == 1) {
      ASSERT_EQ(api_.page(&info), 1);
    }
    int result = 0;
    uint32_t next = 9;
    const std::vector<uint8_t> lines = readPage(p, 11, 216, result, next);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(next, page == 0 ? 1u : 0u);
    EXPECT_TRUE(lines == devsim::expectedLines(s, page, lineBytes)) << page;
  }
  EXPECT_EQ(runs(mfp::MemoryUpload), 1u);
  EXPECT_EQ(runs(mfp::EraseFile), erasedAtStart + 1);
}

TEST_F(ScanDeviceTest, RefusedScanLeavesTheDeviceErrorForTheStatus) {
  devsim::ScanSetup s;
  s.scanError = 71;  // no paper
  ASSERT_NO_FATAL_FAILURE(start(s));
  ASSERT_EQ(api_.start(), 0);
  PtlScanPara p = para();
  EXPECT_EQ(api_.setPara(&p), -1);
  EXPECT_EQ(api_.status(), -1);
  // Cleared with the refusal, so a new job may start.
  EXPECT_EQ(api_.setPara(&p), -1);
  EXPECT_EQ(runs(mfp::DirectScan), 2u);
}

TEST_F(ScanDeviceTest, CopyOnTheDeviceRunsUntilTheEndBit) {
  devsim::ScanSetup s;
  s.runningPolls = 2;
  s.runningCode = 0;  // a status word without the end bits
  s.endBit = 0x0800;
  ASSERT_NO_FATAL_FAILURE(start(s));
  ASSERT_EQ(api_.start(), 0);
  int32_t copies = 3;
  ASSERT_EQ(api_.copy(&copies), 0);
  int r = 0;
  testkit::waitUntil([&] { return (r = api_.copyStatus()) != 0; }, std::chrono::seconds(20),
                     std::chrono::milliseconds(20));
  EXPECT_EQ(r, 1);
  EXPECT_EQ(runs(mfp::LocalCopy), 1u);
}

TEST_F(ScanDeviceTest, AWorkerPastTheObjectTimeoutFailsTheRequestAndIsAwaited) {
  // Every other request is answered at once and well within the timeout;
  // the page set-up is answered after three times the timeout, which the
  // link waits for.
  numbers["Object Timeout"] = 1000;
  numbers["Response Timer"] = 10;
  devsim::ScanSetup s;
  ASSERT_NO_FATAL_FAILURE(start(s, "any direct\ncode 16 late-answer 3000\n"));
  ASSERT_EQ(api_.start(), 0);
  PtlScanPara p = para();
  ASSERT_EQ(api_.setPara(&p), 0);
  PtlPageInfo info{};
  const auto begin = Clock::now();
  EXPECT_EQ(api_.page(&info), -1);
  // The request gave up after the timeout but waited for its worker, whose
  // command completed at the device.
  EXPECT_GE(Clock::now() - begin, std::chrono::milliseconds(2900));
  EXPECT_EQ(runs(mfp::PageSetupRequest), 1u);
}

// The capability request of the start outlives the object timeout and is
// then answered well: the device reported no error, yet the start failed,
// and its status says so.
TEST_F(ScanDeviceTest, AStartPastTheObjectTimeoutNeverReportsNoError) {
  numbers["Object Timeout"] = 1000;
  numbers["Response Timer"] = 10;
  devsim::ScanSetup s;
  ASSERT_NO_FATAL_FAILURE(start(s, "code 37 late-answer 3000\n"));
  EXPECT_EQ(api_.start(), -1);
  EXPECT_EQ(runs(mfp::ExtendedCapabilitiesRequest), 1u);
  EXPECT_EQ(api_.status(), -7);
}

TEST_F(ScanDeviceTest, ASessionHeldByAnotherProcessIsSharedWithoutCleanUp) {
  devsim::ScanSetup s;
  ASSERT_NO_FATAL_FAILURE(start(s));
  const std::string opened = marker("opened");
  plat::process::Process& other = client({"open", "send:1", "touch:" + opened, "hang"});
  ASSERT_TRUE(waitFor(opened));
  // OpenLink is answered 128 by the port server: no StartSession, and the
  // device's jobs and documents are left to the process that opened it.
  ASSERT_EQ(api_.start(), 0);
  EXPECT_EQ(runs(mfp::StartSession), 0u);
  EXPECT_EQ(runs(mfp::ListJobs), 0u);
  EXPECT_EQ(runs(mfp::LocalCapabilitiesRequest), 1u);
  EXPECT_EQ(api_.end(), 0);
  api_.end = nullptr;
  other.terminate(9);
}

TEST_F(ScanDeviceTest, AnotherProcesssJobMakesADirectScanBusy) {
  matrix["mtx6_MemoryScan"] = "11,12";  // no direct scan beside a memory scan
  devsim::ScanSetup s;
  ASSERT_NO_FATAL_FAILURE(start(s));
  const std::string scanning = marker("scanning");
  plat::process::Process& other = client({"open", "send:1", "send:13", "touch:" + scanning, "hang"});
  ASSERT_TRUE(waitFor(scanning));
  ASSERT_EQ(api_.start(), 0);
  const size_t statusBefore = runs(mfp::JobStatus);
  PtlScanPara p = para();
  // The port server answers for the device: the memory scan (kind 6)
  // holds it, a busy code above 128; no JobStatus follows a busy answer.
  EXPECT_EQ(api_.setPara(&p), -1);
  EXPECT_EQ(runs(mfp::DirectScan), 0u);
  EXPECT_EQ(runs(mfp::JobStatus), statusBefore);
  EXPECT_EQ(api_.status(), -5);
  other.terminate(9);
}

// Each way a start or a job fails keeps a status of its own for the error
// box: no device at the port (none there, or one that never gave a byte),
// one that answered and then stays silent or breaks the exchange off, a
// port another program holds, a port the user may not open, a port server
// killed under a job, the device's own error code.  A page transfer that
// failed keeps its status through the job status that follows it.
struct LinkCase {
  const char* name;
  const char* faults;
  uint16_t scanError;  // the device's answer to the scan command
  enum Break { Nothing, DeviceGone, PortHeld, PortDenied, ServerKilled } cut;
  enum When { AtTheStart, AtTheScan, AtThePage, AtTheData } fails;
  bool memory;  // a memory scan (its refusal is followed by a JobStatus)
  int status;
};
const LinkCase kLinkCases[] = {
    {"NoDeviceAtThePort", "", 0, LinkCase::DeviceGone, LinkCase::AtTheStart, false, kPtlStatusNoDevice},
    {"NothingEverAnswers", "code 1 silent 100\n", 0, LinkCase::Nothing, LinkCase::AtTheStart, false,
     kPtlStatusNoDevice},
    {"SilentAfterItAnswered", "code 37 silent 100\n", 0, LinkCase::Nothing, LinkCase::AtTheStart, false, -6},
    {"PortHeldByAnotherProgram", "", 0, LinkCase::PortHeld, LinkCase::AtTheStart, false, kPtlStatusPortInUse},
    {"PortTheUserMayNotOpen", "", 0, LinkCase::PortDenied, LinkCase::AtTheStart, false, kPtlStatusPortDenied},
    {"ExchangeBrokenOff", "code 1 can\n", 0, LinkCase::Nothing, LinkCase::AtTheStart, false, kPtlStatusDeviceError},
    {"SilentAtAMemoryScan", "code 13 silent 100\n", 0, LinkCase::Nothing, LinkCase::AtTheScan, true, -6},
    {"CableCutInTheJob", "code 16 unplug\n", 0, LinkCase::Nothing, LinkCase::AtThePage, false, -6},
    {"SilentInAPageTransfer", "code 18 silent 100\n", 0, LinkCase::Nothing, LinkCase::AtTheData, false, -6},
    {"PortServerKilledInTheJob", "", 0, LinkCase::ServerKilled, LinkCase::AtThePage, false, kPtlStatusStackDown},
    {"DevicesOwnErrorCode", "", 1100, LinkCase::Nothing, LinkCase::AtTheScan, false, kPtlStatusDeviceError},
};

class LinkFailureTest : public ScanDeviceTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkFailureTest, TheStatusNamesTheFailure) {
  const LinkCase& c = GetParam();
  numbers["Command Timer"] = 2;
  numbers["Response Timer"] = 1;
  devsim::ScanSetup s;
  s.scanError = c.scanError;
  ASSERT_NO_FATAL_FAILURE(start(s, c.faults));
  if (c.cut == LinkCase::DeviceGone) {
    // The port names a device that is not there, whatever the machine has.
    devsim_.stop();
    ASSERT_TRUE(plat::port::registerPort("COM6", plat::path::join(plat::path::suiteRoot(), "no-such-port")));
  }
  if (c.cut == LinkCase::PortDenied) {
    // The port names a device whose mode and group deny this user.
    const std::string denied = testkit::deniedDeviceFile(plat::path::suiteRoot());
    if (denied.empty()) GTEST_SKIP() << "no file here that this user may not open";
    devsim_.stop();
    ASSERT_TRUE(plat::port::registerPort("COM6", denied));
  }
  plat::port::SerialPort held;  // as another program holds the port
  if (c.cut == LinkCase::PortHeld) {
    ASSERT_TRUE(held.open("COM6"));
  }
  if (c.fails == LinkCase::AtTheStart) {
    EXPECT_EQ(api_.start(), -1);
  } else {
    ASSERT_EQ(api_.start(), 0);
    PtlScanPara p = para(c.memory);
    if (c.fails == LinkCase::AtTheScan) {
      EXPECT_EQ(api_.setPara(&p), -1);
    } else {
      ASSERT_EQ(api_.setPara(&p), 0);
      if (c.cut == LinkCase::ServerKilled) {
        ASSERT_NE(devsim::KillPortServer(), 0);
      }
      PtlPageInfo info{};
      if (c.fails == LinkCase::AtTheData) {
        ASSERT_EQ(api_.page(&info), 1);
        int result = 0;
        uint32_t next = 0;
        readPage(p, 11, 216, result, next);
        EXPECT_EQ(result, -1);
      } else {
        EXPECT_EQ(api_.page(&info), -1);
      }
    }
  }
  EXPECT_EQ(api_.status(), c.status);
  // The status of a failed start lasts until the next start or end.
  EXPECT_EQ(api_.status(), c.status);
  if (c.fails == LinkCase::AtTheStart) {
    // A next start that fails before it reaches the device (its settings
    // name no registry key) clears it: nothing is known of the device then.
    const std::string elsewhere = testkit::makeTemporaryFolder("no-settings");
    ASSERT_FALSE(elsewhere.empty());
    ASSERT_TRUE(testkit::writeFile(plat::path::join(elsewhere, "PtlCtrl.cfg"),
                                   "[initialization]\r\nsubkey=SOFTWARE\\No Such Key\r\n"));
    ASSERT_EQ(::chdir(elsewhere.c_str()), 0);
    EXPECT_EQ(api_.start(), -1);
    EXPECT_EQ(api_.status(), -7);
    ASSERT_EQ(::chdir(installed_.folder.c_str()), 0);
    testkit::removeTree(elsewhere);
  }
  api_.end();
  api_.end = nullptr;
  EXPECT_EQ(api_.status(), -7);
}

INSTANTIATE_TEST_SUITE_P(Failures, LinkFailureTest, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// In reconnect mode the port server answers the open of a port it cannot
// open with 1024 and waits for the device; that answer counts an open all
// the same.  A start that fails so gives its open back: after it, a good
// start and the end, no open is counted and the port is free again.
TEST_F(ScanDeviceTest, AFailedStartInReconnectModeGivesItsOpenBack) {
  devsim::ScanSetup s;
  ASSERT_NO_FATAL_FAILURE(start(s));
  ASSERT_TRUE(mfp::WriteRegDword(mfp::HKEY_LOCAL_MACHINE, installed_.mfpSubkey, "CFP Start Flag", 2));
  plat::message::Window porter;  // the port controller, without which no server waits for the port
  ASSERT_EQ(plat::message::Window::create(
                "cPorter", "Norvalent Port Controller",
                [](plat::message::HWND, uint32_t, uint64_t, int64_t) -> int64_t { return 0; }, porter),
            plat::ipc::Result::Ok);
  {
    plat::port::SerialPort held;  // another program's hold on the port
    ASSERT_TRUE(held.open("COM6"));
    EXPECT_EQ(api_.start(), -1);
    EXPECT_EQ(api_.status(), kPtlStatusPortInUse);
  }
  mfp::SharedBuffer count;
  ASSERT_TRUE(mfp::OpenSharedBuffer(mfp::kCountBufferName, count));
  auto word = [&](mfp::CountWord w) { return mfp::LoadWord(count.data(), w); };
  // No server is left, or (had the open stayed counted) the one there
  // opens the port that is free now.
  ASSERT_TRUE(testkit::waitUntil([&] { return word(mfp::kPortCounter) <= 0 || word(mfp::kOpenRefused) == 0; }));
  ASSERT_EQ(api_.start(), 0);
  EXPECT_EQ(word(mfp::kPortCounter), 1);
  EXPECT_EQ(api_.end(), 0);
  api_.end = nullptr;
  EXPECT_EQ(word(mfp::kPortCounter), -1);  // the last close ended the server
  plat::port::SerialPort after;
  EXPECT_TRUE(after.open("COM6")) << "the port stayed open";
}

TEST_F(ScanDeviceTest, StartWaitsForAnotherProcesssInitialisation) {
  devsim::ScanSetup s;
  ASSERT_NO_FATAL_FAILURE(start(s));
  const std::string opened = marker("opened");
  plat::process::Process& other = client({"open", "touch:" + opened, "hang"});
  ASSERT_TRUE(waitFor(opened));
  mfp::SharedBuffer demand;
  ASSERT_TRUE(mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand));
  // The other process initialises and fails with -77 while this one waits.
  // The wait polls the word with short sleeps from just after this start's
  // port is open (nothing sleeps in between): the word is released only
  // once it has begun.
  mfp::StoreWord(demand.data(), mfp::kInitProcessId, static_cast<int32_t>(other.id()));
  Clock::time_point released;
  const size_t opens = portOpens();
  const uint32_t starter = plat::process::currentThreadId();
  std::thread finisher([&] {
    EXPECT_TRUE(testkit::waitUntil([&] { return portOpens() > opens; }, std::chrono::seconds(20),
                                   std::chrono::milliseconds(1)));
    EXPECT_TRUE(testkit::waitUntil([&] { return testkit::threadSleeps(starter); }, std::chrono::seconds(20),
                                   std::chrono::milliseconds(1)));
    released = Clock::now();
    mfp::StoreWord(demand.data(), mfp::kInitResult, -77);
    mfp::StoreWord(demand.data(), mfp::kInitProcessId, 0);
  });
  EXPECT_EQ(api_.start(), -1);
  const Clock::time_point returned = Clock::now();
  finisher.join();
  EXPECT_GE(returned, released);
  EXPECT_EQ(runs(mfp::OpenLink), 0u);

  // A process named in the word that ends stops the wait: this start goes on.
  mfp::StoreWord(demand.data(), mfp::kInitResult, -77);
  mfp::StoreWord(demand.data(), mfp::kInitProcessId, static_cast<int32_t>(other.id()));
  const size_t opensAgain = portOpens();
  std::thread ender([&] {
    EXPECT_TRUE(testkit::waitUntil([&] { return portOpens() > opensAgain; }));
    other.terminate(9);
    other.wait(5000);
  });
  EXPECT_EQ(api_.start(), 0);
  ender.join();
  EXPECT_EQ(runs(mfp::OpenLink), 1u);
}

TEST_F(ScanDeviceTest, CancelStopsAPollingThreadThatStillRuns) {
  devsim::ScanSetup s;
  s.runningPolls = 1000000;  // the device never finishes scanning
  ASSERT_NO_FATAL_FAILURE(start(s));
  ASSERT_EQ(api_.start(), 0);
  PtlScanPara p = para(true);
  ASSERT_EQ(api_.setPara(&p), 0);
  PtlPageInfo info{};
  EXPECT_EQ(api_.page(&info), 0);
  // The polling thread runs on (waited for, not timed: a loaded machine
  // polls more slowly).
  EXPECT_TRUE(testkit::waitUntil([&] { return runs(mfp::EnquiryStatus) >= 2; }));
  EXPECT_EQ(api_.page(&info), 0);
  // The cancel's request finds the polling thread, raises CancelRequest
  // and waits for it to end.
  const auto begin = Clock::now();
  EXPECT_EQ(api_.cancel(), 0);
  EXPECT_LT(Clock::now() - begin, std::chrono::seconds(10));
  EXPECT_EQ(runs(mfp::CancelJob), 2u);  // the clean-up's and this one
  const size_t polls = runs(mfp::EnquiryStatus);
  EXPECT_GE(polls, 2u);
  // Polling has ended: none came beside the end's exchange with the device,
  // which lasts several polling periods.
  EXPECT_EQ(api_.end(), 0);
  api_.end = nullptr;
  EXPECT_EQ(runs(mfp::EndSession), 1u);
  EXPECT_EQ(runs(mfp::EnquiryStatus), polls);
}

TEST_F(ScanDeviceTest, ATwoKilobyteDeviceScansThroughTheFirstBuffers) {
  // Below 3 KB the command buffers keep their first 2061 bytes, which hold
  // the device's largest answer.
  bufferKilobytes = 2;
  devsim::ScanSetup s;
  s.coding = ScanCoding::MMR;
  s.height = 40;
  s.chunks = {5000};  // the device sends at most its 2048 bytes
  ASSERT_NO_FATAL_FAILURE(start(s));
  ASSERT_EQ(api_.start(), 0);
  PtlScanPara p = para();
  ASSERT_EQ(api_.setPara(&p), 0);
  PtlPageInfo info{};
  ASSERT_EQ(api_.page(&info), 1);
  int result = 0;
  uint32_t next = 0;
  size_t lineBytes = 0;
  EXPECT_TRUE(readPage(p, 40, 216, result, next) == devsim::expectedLines(s, 0, lineBytes));
  EXPECT_EQ(result, 1);
}

TEST_F(ScanDeviceTest, AnEnquiryErrorEndsTheMemoryScan) {
  devsim::ScanSetup s;
  s.runningPolls = 5;
  s.runningCode = 25;  // not one of the running codes 16 to 20
  ASSERT_NO_FATAL_FAILURE(start(s));
  ASSERT_EQ(api_.start(), 0);
  PtlScanPara p = para(true);
  ASSERT_EQ(api_.setPara(&p), 0);
  PtlPageInfo info{};
  int r = 0;
  testkit::waitUntil([&] { return (r = api_.page(&info)) != 0; }, std::chrono::seconds(20),
                     std::chrono::milliseconds(20));
  EXPECT_EQ(r, -1);
  EXPECT_EQ(runs(mfp::EnquiryStatus), 1u);
  EXPECT_EQ(runs(mfp::MemoryUpload), 0u);
}

}  // namespace
