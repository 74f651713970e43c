// The service as its own process, started through the platform's service
// module from a program folder of the suite root, with FaxProto, the port
// server and the simulated device behind it, and client processes that
// speak the tool protocol: two sessions at once, a second instance, a stop
// in the middle of a transfer, the trace channel taken by another process,
// and the command line's install and removal.




#include <conduit/IpcMsg.h>
#include <conduit/IpcTrace.h>
#include <devsim/chain.h>
#include <devsim/mfp_device.h>
#include <plat/ipc.h>
#include <plat/path.h>
#include <plat/service.h>
#include <testkit/fixture.h>
#include <testkit/mfp_service_fixture.h>
#include <testkit/tools.h>
#include <testkit/wait.h>


#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace datakeeper::testing {
namespace {

constexpr const char* kServiceName = kDataKeeperServiceName;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The receiving end of the trace channel, for a test that stands in for
// the service's trace thread.
class TraceChannel {
 public:
  bool Create() {
    char map[IPC_TRACE_NAME_SIZE], lock[IPC_TRACE_NAME_SIZE], event[IPC_TRACE_NAME_SIZE];
    return IpcTraceNames(IPC_TRACE_CHANNEL, map, lock, event) &&
           m_Receiver.CreateNew(IPC_TRACE_RECEIVER_ID, map, IPC_TRACE_MAP_SIZE, lock, event);
  }
  // Every line that waits.
  std::string Lines() {
    m_Receiver.SetRecvTimeout(0);
    std::string all;
    char line[1024];
    uint32_t length = 0, sender = 0;
    while (m_Receiver.Recv(line, sizeof line, &length, &sender)) all.append(line, length);
    return all;
  }

 private:
  IPCReceiver m_Receiver;
};

class ServiceProcessTest : public testkit::MfpServiceTest {
 protected:
  // Starts the service and waits until it serves.
  void Start() { ASSERT_NO_FATAL_FAILURE(startService()); }
  // Starts it when it is to fail: it ends, with -1.  When it ended before
  // the start saw it serve (a loaded machine), the start has waited for
  // its end already and kept the exit code.
  void StartToFail() {
    const plat::ipc::Result r = StartDataKeeperProcess(serviceFolder, host);
    ASSERT_TRUE(r == plat::ipc::Result::Ok || r == plat::ipc::Result::Gone) << plat::ipc::describe(r);
    if (r == plat::ipc::Result::Gone) {
      EXPECT_EQ(host.exitCode(), 255);
      return;
    }
    ASSERT_TRUE(host.child().wait(20000).signalled());
    EXPECT_EQ(host.child().exitCode(), 255u);
  }
  testkit::ToolRun Peer(const std::string& what) {
    return testkit::runTool({std::string(DATAKEEPER_PEER), what});
  }
};

TEST_F(ServiceProcessTest, ServesAToolAndTheStatusMonitorAtOnce) {
  ASSERT_NO_FATAL_FAILURE(Start());
  auto tool = std::async(std::launch::async, [&] { return Peer("tool"); });
  auto monitor = std::async(std::launch::async, [&] { return Peer("monitor"); });
  const testkit::ToolRun t = tool.get(), m = monitor.get();
  ASSERT_EQ(t.exitCode, 0) << t.out;
  ASSERT_EQ(m.exitCode, 0) << m.out;
  const std::string name = plat::process::computerName().substr(0, 15) + "0001";
  for (const std::string& out : {t.out, m.out}) {
    EXPECT_NE(out.find("CON_START err=0x0 session="), std::string::npos) << out;
    EXPECT_NE(out.find("REG err=0x0 name=" + name + " registered=1"), std::string::npos) << out;
  }
  EXPECT_NE(t.out.find("DCTRANSFER err=0x0 reply=@MFP INFO ID||\"NORVALENT MFP\"||"), std::string::npos) << t.out;
  EXPECT_NE(t.out.find("STAT_GET err=0x0 status=@MFP INFO STATUS||CODE=M1000"), std::string::npos) << t.out;
  EXPECT_NE(m.out.find("MON_ITVL err=0x0 interval=1000"), std::string::npos) << m.out;
  EXPECT_NE(m.out.find("NOTICE err=0x0 status=@MFP INFO STATUS||CODE=M1000"), std::string::npos) << m.out;
  EXPECT_NE(m.out.find("DEL err=0x0\nCON_END err=0x0"), std::string::npos) << m.out;
  // The tool ended without leaving; the next tool is served all the same.
  const testkit::ToolRun again = Peer("tool");
  EXPECT_EQ(again.exitCode, 0) << again.out;

  ASSERT_EQ(host.stop(20000), plat::ipc::Result::Ok);
  EXPECT_EQ(host.exitCode(), 0);
  const std::string log = traceLog();
  EXPECT_NE(log.find("MfpTraceThread 初期化完了イベントセット\r\n"), std::string::npos);
  EXPECT_NE(log.find("CDataKeeperMainThread::SendLocalMsg() - <CIpcMsgObject> SessionID="), std::string::npos);
  EXPECT_NE(log.find("MsgId=MSG_ID_PRN_STAT_CNG_NOTICE"), std::string::npos);
  EXPECT_NE(log.find("datakeeper_peer: the monitor had its notice\r\n"), std::string::npos)
      << "the monitor's own trace line";
  EXPECT_NE(log.find("◆◆◆ MfpTraceThread::ThreadMain is terminating...◆◆◆"), std::string::npos);
  EXPECT_EQ(log.find("NORVALENT MFP"), std::string::npos) << "no reply bytes in the trace";
  EXPECT_EQ(log.find("@MFP INFO ID"), std::string::npos) << "no command bytes in the trace";
}

TEST_F(ServiceProcessTest, ASecondInstanceEndsAtOnceAndTheFirstServesOn) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const testkit::ToolRun second = testkit::runTool({serviceFolder + "/DataKeeper"});
  EXPECT_EQ(second.exitCode, 255);
  EXPECT_EQ(plat::service::query(kServiceName), plat::service::State::Running);
  const testkit::ToolRun t = Peer("tool");
  EXPECT_EQ(t.exitCode, 0) << t.out;
}

TEST_F(ServiceProcessTest, AStopDuringATransferEndsTheMainLoopInThatPass) {
  ASSERT_NO_FATAL_FAILURE(Start());
  mfp->with([](devsim::MfpDeviceState& s) { s.replyDelayMs = 2000; });
  auto hold = std::async(std::launch::async, [&] { return Peer("hold"); });
  ASSERT_TRUE(testkit::waitUntil([&] { return mfp->with([](devsim::MfpDeviceState& s) { return !s.commands.empty(); }); },
                                 std::chrono::seconds(30)))
      << "the transfer never reached the device";
  ASSERT_EQ(host.stop(20000), plat::ipc::Result::Ok);
  EXPECT_EQ(host.exitCode(), 0);
  const testkit::ToolRun h = hold.get();
  EXPECT_NE(h.out.find("SENT\nNONE"), std::string::npos) << h.out;
  // The loop ended while the worker was still in the transfer; the worker
  // was stopped after it.
  const std::string log = traceLog();
  const size_t loopEnd = log.find("CDataKeeperMainThread::ThreadMain() - the loop ends");
  const size_t transferEnd = log.find("CCfplibIf::DoReq end", log.find("L_DIC_MSG_PORT_SEND_REQ"));
  ASSERT_NE(loopEnd, std::string::npos);
  ASSERT_NE(transferEnd, std::string::npos);
  EXPECT_LT(loopEnd, transferEnd);
  EXPECT_NE(log.find("terminated normally", transferEnd), std::string::npos);
}

TEST_F(ServiceProcessTest, WhenAnotherProcessHoldsTheTraceChannelTheServiceDoesNotStart) {
  TraceChannel taken;
  ASSERT_TRUE(taken.Create());
  ASSERT_TRUE(SetServiceSettings(serviceFolder, {{"TraceStartWait", "300"}}));
  ASSERT_NO_FATAL_FAILURE(StartToFail());
  // Its trace lines came to the process that holds the channel.
  const std::string lines = taken.Lines();
  EXPECT_NE(lines.find("MfpTrace Initial error Receiver\r\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("the trace thread is not ready; the data management ends\r\n"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("the main thread"), std::string::npos) << lines;
}

TEST_F(ServiceProcessTest, AMainThreadThatCannotServeLeavesTheReadinessEventUnset) {
  // A server of an earlier run still held: the main thread cannot make its own.
  IPCServer earlier(IPC_SERVER_NAME, 4096);
  ASSERT_EQ(earlier.InitReceiver(), 1);
  ASSERT_NO_FATAL_FAILURE(StartToFail());
  const std::string log = traceLog();
  EXPECT_NE(log.find("CDataKeeperMainThread::InitializeObject() － m_pIpcServerManage->Create() failed...\r\n"),
            std::string::npos);
  EXPECT_EQ(log.find("SetInProcessEvent"), std::string::npos);
}

// The command line, without a device.
class ServiceCommandLineTest : public testkit::SuiteRootTest {
 protected:
  testkit::ToolRun Run(const std::vector<std::string>& words, const std::string& answers = "") {
    std::vector<std::string> argv{"env", "XDG_CONFIG_HOME=" + units.path()};
    if (!answers.empty()) argv.push_back("NORVALENT_UI_ANSWERS=" + answers);
    argv.push_back(plat::path::join(plat::path::programFolder(), "DataKeeper"));
    argv.insert(argv.end(), words.begin(), words.end());
    return testkit::runTool(argv);
  }
  std::string Unit() const { return units.path() + "/systemd/user/norvalent-Data_Keeper.service"; }

  testkit::TempFolder units;
  TraceChannel channel;
};

TEST_F(ServiceCommandLineTest, InstallAndRemoveTellInABoxOrQuietlyInTheTrace) {
  ASSERT_TRUE(channel.Create());
  // Lower case, quiet: no box (none is answered), the text in the trace.
  testkit::ToolRun r = Run({"/install", "/quiet"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(channel.Lines().find("[Data Keeper] service is succesfully installed!\r\n"), std::string::npos);
  EXPECT_TRUE(plat::service::installed(kServiceName));
  const std::string unit = ReadAll(Unit());
  EXPECT_NE(unit.find("ExecStart=\"" + plat::path::join(plat::path::programFolder(), "DataKeeper") + "\""),
            std::string::npos)
      << unit;
  // Without "/Quiet" the text is asked in a box: with no answer scripted the
  // program stops at it and says what it asked.
  r = Run({"/Install"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("\"Data Keeper Install\": \"[Data Keeper] service install failed!\""), std::string::npos)
      << r.err;
  r = Run({"/Remove"}, "1");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(plat::service::installed(kServiceName));
  EXPECT_FALSE(std::ifstream(Unit()).good());
  r = Run({"/remove", "/QUIET"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(channel.Lines().find("[Data Keeper] service uninstall failed!\r\n"), std::string::npos);
}

TEST_F(ServiceCommandLineTest, AnUnknownWordIsNotSupported) {
  ASSERT_TRUE(channel.Create());
  EXPECT_EQ(Run({"/foo", "/quiet"}).exitCode, 255);
  EXPECT_NE(channel.Lines().find("parameter /foo is not supported!\r\n"), std::string::npos);
  const testkit::ToolRun boxed = Run({"/foo"}, "1");
  EXPECT_EQ(boxed.exitCode, 255) << boxed.err;
}

}  // namespace
}  // namespace datakeeper::testing
