// The port server with real processes: client processes start it, share the
// session and the capability cache, meet the job matrix and the busy short
// cut, wake a sleeping device, and end it with the last close; a second
// server ends at once; forged requests and ended clients are let go.
#include <devsim/chain.h>
#include <devsim/install.h>
#include <devsim/sim_process.h>
#include <devsim/terminal_holders.h>
#include <mfp/command_buffers.h>
#include <mfp/settings.h>

#include <plat/ipc.h>
#include <plat/library.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/port.h>
#include <plat/process.h>
#include <testkit/fixture.h>
#include <testkit/ports.h>
#include <testkit/wait.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
constexpr milliseconds kClientLimit{40000};

class SwitchboardTest : public testkit::SuiteRootTest {
 protected:
  std::map<std::string, uint32_t> numbers = {{"Command Timer", 2}, {"Response Timer", 1}, {"Receive Timer3", 200}};
  std::map<std::string, uint32_t> mfpNumbers;
  std::string portName = "COM5";
  std::string usbDll;
  std::string profile;  // DevSim's device profile, "" for the built-in one

  void TearDown() override {
    if (HasFailure() && std::getenv("NORVALENT_SHOW_LOG")) std::fprintf(stderr, "%s\n", log().c_str());
    // A port the server found locked: who holds the device's terminal.
    if (HasFailure())
      if (const std::string holders = devsim::TerminalHolders(plat::port::nativeDevice(portName)); !holders.empty())
        std::fprintf(stderr, "The device's terminal is held by:\n%s", holders.c_str());
    for (auto& p : clients_)
      if (p.running()) p.terminate(9);
    // The server ends with its last client, or is ended here.
    devsim::EndPortServer();
    devsim_.stop();
    SuiteRootTest::TearDown();
  }

  void startDevice(const std::string& faults = "") {
    devsim::InstallOptions o;
    o.portName = portName;
    o.usbDllName = usbDll;
    o.numbers = numbers;
    installed_ = devsim::installDeviceStack(o);
    ASSERT_TRUE(installed_.ok) << installed_.error;
    for (const auto& [name, value] : mfpNumbers)
      ASSERT_TRUE(mfp::WriteRegDword(mfp::HKEY_LOCAL_MACHINE, installed_.mfpSubkey, name, value));
    ASSERT_NO_FATAL_FAILURE(startDevSim(faults));
  }
  void startDevSim(const std::string& faults) {
    devsim::SimOptions sim;
    sim.portName = portName;
    sim.faults = faults;
    sim.profile = profile;
    sim.events = !usbDll.empty();
    ASSERT_TRUE(devsim_.start(installed_.folder, root(), sim)) << devsim_.error();
  }

  // Starts a client process with its steps; returns its index.
  size_t client(const std::vector<std::string>& steps) {
    const std::string out = rootPath("client" + std::to_string(clients_.size()) + ".txt");
    std::vector<std::string> args = {plat::path::join(installed_.folder, "SbClient"), out};
    args.insert(args.end(), steps.begin(), steps.end());
    plat::process::StartOptions options;
    options.currentFolder = installed_.folder;
    clients_.emplace_back();
    outputs_.push_back(out);
    EXPECT_EQ(plat::process::Process::start(args, options, clients_.back()), plat::ipc::Result::Ok);
    return clients_.size() - 1;
  }
  // Waits (bounded, pumping this thread's messages) until `done`.
  static bool pumpUntil(const std::function<bool()>& done, milliseconds bound = kClientLimit) {
    return testkit::waitUntil(
        [&] {
          plat::message::Msg m;
          while (plat::message::peekMessage(m, plat::message::Peek::Remove)) plat::message::dispatchMessage(m);
          return done();
        },
        bound);
  }
  // Waits for a client's end and returns its lines.
  std::vector<std::string> finish(size_t i) {
    if (!pumpUntil([&] { return !clients_[i].running(); })) {
      clients_[i].terminate(9);
      ADD_FAILURE() << "client " << i << " did not end";
    }
    return lines(i);
  }
  std::vector<std::string> lines(size_t i) const {
    std::vector<std::string> lines;
    std::ifstream f(outputs_[i]);
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    return lines;
  }
  // Waits until client `i` has written `line`.
  bool waitLine(size_t i, const std::string& line) {
    return pumpUntil([&] {
      const std::vector<std::string> l = lines(i);
      return std::find(l.begin(), l.end(), line) != l.end();
    });
  }
  std::vector<std::string> run(const std::vector<std::string>& steps) { return finish(client(steps)); }
  // The lines of a client whose steps were open, send:20 and close, each
  // served.
  static void expectServedSend(const std::vector<std::string>& l) {
    ASSERT_EQ(l.size(), 4u) << ::testing::PrintToString(l);
    EXPECT_EQ(l[0], "open 0");
    EXPECT_EQ(l[1].substr(0, 10), "send 20 0 ");
    EXPECT_EQ(l[2], "close 0");
  }

  size_t runs(int code) const { return devsim_.runs(code); }
  std::string log() const { return testkit::readFile(plat::path::join(installed_.folder, "PtlLog.log")); }
  static size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
  static bool serverRuns() {
    plat::ipc::FileMapping m;
    return plat::ipc::FileMapping::open(mfp::kDemandBufferName, m) == plat::ipc::Result::Ok;
  }
  static bool waitServerGone() {
    return testkit::waitUntil([] { return !serverRuns(); });
  }
  static bool waitFile(const std::string& path) {
    return testkit::waitUntil([&] { return plat::path::exists(path); });
  }
  std::string flagFile(const std::string& name) { return rootPath(name); }
  // A first client that holds an open until `goOn` is written, and a late
  // one whose `lateSteps` are held just before its open counts itself in
  // with that server until `go` is written.
  struct LateCountIn {
    size_t first = 0, late = 0;
    std::string goOn, go;
  };
  void holdLateCountIn(const std::vector<std::string>& lateSteps, LateCountIn& out) {
    const std::string opened = flagFile("opened"), ready = flagFile("late_ready");
    out.goOn = flagFile("go_on");
    out.go = flagFile("late_go");
    out.first = client({"open", "touch:" + opened, "until:" + out.goOn, "close"});
    ASSERT_TRUE(waitFile(opened));
    std::vector<std::string> steps = {"hold:countin:" + ready + ":" + out.go};
    steps.insert(steps.end(), lateSteps.begin(), lateSteps.end());
    out.late = client(steps);
    ASSERT_TRUE(waitFile(ready));
  }
  // A stand-in for the port controller's window; it keeps the commands it
  // is sent (taken while finish() or a test pumps this thread's messages).
  void startPorter() {
    ASSERT_EQ(plat::message::Window::create(
                  "cPorter", "Norvalent Port Controller",
                  [this](plat::message::HWND, uint32_t m, uint64_t w, int64_t) -> int64_t {
                    if (m == plat::message::WM_COMMAND) porterCommands_.push_back(w);
                    return 0;
                  },
                  porter_),
              plat::ipc::Result::Ok);
  }
  plat::message::Window porter_;
  std::vector<uint64_t> porterCommands_;

  devsim::Installed installed_;
  devsim::SimProcess devsim_;
  std::vector<plat::process::Process> clients_;
  std::vector<std::string> outputs_;
};

using Lines = std::vector<std::string>;

TEST_F(SwitchboardTest, TwoClientsShareOneSessionAndTheLastCloseEndsTheServer) {
  ASSERT_NO_FATAL_FAILURE(startDevice());
  const std::string aOpen = flagFile("a_open"), bDone = flagFile("b_done");
  const size_t a = client({"open", "send:1", "touch:" + aOpen, "until:" + bDone, "send:3", "close"});
  const size_t b = client({"until:" + aOpen, "open", "send:1", "send:3", "touch:" + bDone, "close"});
  const Lines la = finish(a), lb = finish(b);
  EXPECT_EQ(la, (Lines{"open 0", "send 1 0 13 0 0", "send 3 0 13 0 0", "close 0", "end"}));
  // The second OpenLink and the first EndSession are answered by the server.
  EXPECT_EQ(lb, (Lines{"open 0", "send 1 0 15 3 128", "send 3 0 15 3 128", "close 0", "end"}));
  EXPECT_EQ(runs(1), 1u);
  EXPECT_EQ(runs(3), 1u);
  EXPECT_TRUE(waitServerGone());
  // A later open starts a new server.
  EXPECT_EQ(run({"open", "send:1", "close"}), (Lines{"open 0", "send 1 0 13 0 0", "close 0", "end"}));
  EXPECT_EQ(occurrences(log(), "★ Switchboard 起動"), 2u);
}

TEST_F(SwitchboardTest, CapabilitiesComeFromTheCacheUntilANewOpenLink) {
  mfpNumbers["Output Timer"] = 30;
  ASSERT_NO_FATAL_FAILURE(startDevice());
  const Lines l = run(
      {"open", "send:1", "send:4", "send:4", "send:37", "send:37", "send:3", "send:1", "send:4", "send:3", "close"});
  ASSERT_EQ(l.size(), 12u);
  EXPECT_EQ(l[2], l[3]);  // the same frame from the cache
  EXPECT_EQ(l[4], l[5]);
  EXPECT_EQ(l[8], l[2]);
  EXPECT_EQ(runs(4), 2u);
  EXPECT_EQ(runs(37), 1u);
  const std::string lcapa = testkit::readFile(plat::path::join(installed_.folder, "LCAPA.TBL"));
  std::istringstream words(l[2]);
  std::string w, code, result, length;
  words >> w >> code >> result >> length;
  EXPECT_EQ(lcapa.size() + 13, std::stoul(length));  // the parameter bytes of the frame
  EXPECT_TRUE(plat::path::exists(plat::path::join(installed_.folder, "ECAPA.TBL")));
  // The fax tools read the device's resolutions and papers from the table.
  ASSERT_GE(lcapa.size(), 27u);
  plat::Library sheetKit = plat::Library::load("SheetKit.dll");
  ASSERT_TRUE(sheetKit.loaded());
  auto getDevcStatus = sheetKit.function<int32_t (*)(const char*, int16_t*)>("ImgGetDevcStatus");
  ASSERT_NE(getDevcStatus, nullptr);
  int16_t flags[7] = {};
  const std::string table = plat::path::join(installed_.folder, "LCAPA.TBL");
  ASSERT_EQ(getDevcStatus(table.c_str(), flags), 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(flags[i], (static_cast<uint8_t>(lcapa[22]) >> (4 + i)) & 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(flags[4 + i], (static_cast<uint8_t>(lcapa[26]) >> i) & 1);
  EXPECT_NE(log().find("Local Capabilities 既に発行済み"), std::string::npos);
}

TEST_F(SwitchboardTest, OpenLinkAfterALinkTimeOutReachesTheDevice) {
  ASSERT_NO_FATAL_FAILURE(startDevice("frame 2 silent 20\n"));
  const Lines l = run({"open", "send:1", "send:20", "send:1", "close"});
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[2].substr(0, 12), "send 20 -400");
  EXPECT_EQ(l[3], "send 1 0 13 0 0");
  EXPECT_EQ(runs(1), 2u);
  EXPECT_NE(log().find("通信エラー発生後？"), std::string::npos);
}

TEST_F(SwitchboardTest, MatrixAndBusyShortCutAnswerAScanWithoutTheDevice) {
  ASSERT_NO_FATAL_FAILURE(startDevice("code 13 late-answer 1500\n"));
  const std::string aSent = flagFile("a_sent"), aAtPort = flagFile("a_at_port"), aScan = flagFile("a_scan");
  const size_t a = client({"open", "send:1", "touch:" + aSent, "send:13", "touch:" + aScan,
                           "until:" + flagFile("b_done"), "send:3", "close"});
  // B's scan while A's memory scan is at the port (the device holds its
  // answer back): the client answers itself; after it, the server's matrix
  // answers.
  const size_t b = client({"until:" + aSent, "open", "until:" + aAtPort, "send:14", "until:" + aScan, "send:14",
                           "touch:" + flagFile("b_done"), "close"});
  ASSERT_TRUE(pumpUntil([&] { return devsim_.count("frame", 13) > 0; }));
  ASSERT_TRUE(testkit::writeFile(aAtPort, "1"));
  const Lines la = finish(a), lb = finish(b);
  ASSERT_EQ(lb.size(), 5u);
  EXPECT_EQ(lb[1], "send 14 0 15 3 135");
  EXPECT_EQ(lb[2], "send 14 0 15 3 135");
  EXPECT_EQ(runs(14), 0u);
  EXPECT_NE(log().find("FaxSteps折り返し"), std::string::npos);
  EXPECT_NE(log().find("○コマンドビジー○"), std::string::npos);
  EXPECT_EQ(la.back(), "end");
}

TEST_F(SwitchboardTest, ManyFirstClientsStartExactlyOneServer) {
  ASSERT_NO_FATAL_FAILURE(startDevice());
  std::vector<size_t> all;
  std::vector<std::string> sent;
  const std::string go = flagFile("go"), allSent = flagFile("all_sent");
  // Six clients open at once and stay until all have been served, so that
  // no server ends between them.
  for (int i = 0; i < 6; ++i) {
    sent.push_back(flagFile("sent" + std::to_string(i)));
    all.push_back(client({"until:" + go, "open", "send:20", "touch:" + sent.back(), "until:" + allSent, "close"}));
  }
  ASSERT_TRUE(testkit::writeFile(go, "1"));
  ASSERT_TRUE(pumpUntil([&] {
    return std::all_of(sent.begin(), sent.end(), [](const std::string& f) { return plat::path::exists(f); });
  }));
  ASSERT_TRUE(testkit::writeFile(allSent, "1"));
  for (size_t i : all) {
    const Lines l = finish(i);
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], "open 0");
    EXPECT_EQ(l[2], "close 0");
  }
  // The start line may be missing: the log's writers share it by a few
  // quick tries to open it, and six clients write at once here.
  const std::string text = log();
  EXPECT_EQ(occurrences(text, "初期処理 失敗"), 0u);
  EXPECT_LE(occurrences(text, "★ Switchboard 起動"), 1u);
  EXPECT_TRUE(waitServerGone());
}

TEST_F(SwitchboardTest, ASecondServerEndsAndForgedRequestsAreNotServed) {
  ASSERT_NO_FATAL_FAILURE(startDevice());
  const std::string opened = flagFile("opened"), goOn = flagFile("go_on");
  const size_t a = client({"open", "touch:" + opened, "until:" + goOn, "send:1", "send:3", "close"});
  ASSERT_TRUE(waitFile(opened));
  plat::process::Process second;
  plat::process::StartOptions options;
  options.currentFolder = installed_.folder;
  ASSERT_EQ(plat::process::Process::start(std::vector<std::string>{plat::path::join(installed_.folder, "Switchboard")},
                                          options, second),
            plat::ipc::Result::Ok);
  EXPECT_TRUE(second.wait(10000).signalled());
  EXPECT_EQ(second.exitCode(), 0u);
  // A quit that claims another sender is ignored.
  plat::ipc::FileMapping countMap;
  plat::ipc::MappedView count;
  ASSERT_EQ(plat::ipc::FileMapping::open(mfp::kCountBufferName, countMap), plat::ipc::Result::Ok);
  ASSERT_EQ(countMap.map(count), plat::ipc::Result::Ok);
  const uint32_t serverThread = static_cast<uint32_t>(mfp::LoadWord(count.data(), mfp::kServerThreadId));
  ASSERT_EQ(plat::message::postThreadMessage(serverThread, mfp::UM_QUIT, 1, static_cast<int64_t>(clients_[a].id())),
            plat::ipc::Result::Ok);
  // Once the server has turned the quit down it still serves.
  EXPECT_TRUE(pumpUntil([&] { return log().find("送信元不一致") != std::string::npos; }));
  EXPECT_TRUE(serverRuns());
  ASSERT_TRUE(testkit::writeFile(goOn, "1"));
  EXPECT_EQ(finish(a), (Lines{"open 0", "send 1 0 13 0 0", "send 3 0 13 0 0", "close 0", "end"}));
}

TEST_F(SwitchboardTest, AClientThatDiesWithThePortOpenDoesNotKeepTheServer) {
  ASSERT_NO_FATAL_FAILURE(startDevice());
  const std::string opened = flagFile("opened");
  const size_t a = client({"open", "send:1", "touch:" + opened, "hang"});
  ASSERT_TRUE(waitFile(opened));
  const Lines lb = run({"open", "send:20", "close"});
  EXPECT_EQ(lb.front(), "open 0");
  EXPECT_TRUE(serverRuns());  // A still holds the port
  clients_[a].terminate(9);
  clients_[a].wait(5000);
  EXPECT_TRUE(waitServerGone());
  EXPECT_NE(log().find("終了したクライアントの解放"), std::string::npos);
  // And the next client starts afresh.
  EXPECT_EQ(run({"open", "close"}), (Lines{"open 0", "close 0", "end"}));
}

TEST_F(SwitchboardTest, AKilledClientsSessionGoesWithItYetTheDevicesSessionIsNotStartedAnew) {
  ASSERT_NO_FATAL_FAILURE(startDevice());
  // Kills client `i`, which holds the port and a session, and waits until
  // the server has let go of what it held.
  auto killHolder = [&](size_t i) {
    const std::string reaped = "終了したクライアントの解放 " + std::to_string(clients_[i].id());
    clients_[i].terminate(9);
    clients_[i].wait(5000);
    ASSERT_TRUE(pumpUntil([&] { return log().find(reaped) != std::string::npos; }));
  };
  // A opens the device's session, B shares it, A is killed: B's EndSession
  // is the last and ends the device's session, and B's next OpenLink starts
  // a new one.
  const std::string aOpen = flagFile("a_open"), bOpen = flagFile("b_open"), aGone = flagFile("a_gone");
  const size_t a = client({"open", "send:1", "touch:" + aOpen, "hang"});
  const size_t b =
      client({"until:" + aOpen, "open", "send:1", "touch:" + bOpen, "until:" + aGone, "send:3", "send:1", "hang"});
  ASSERT_TRUE(waitFile(bOpen));
  ASSERT_NO_FATAL_FAILURE(killHolder(a));
  std::ofstream(aGone) << "1\n";
  ASSERT_TRUE(waitLine(b, "send 1 0 13 0 0")) << testkit::readFile(outputs_[b]);
  EXPECT_EQ(lines(b), (Lines{"open 0", "send 1 0 15 3 128", "send 3 0 13 0 0", "send 1 0 13 0 0"}));
  EXPECT_EQ(runs(1), 2u);
  EXPECT_EQ(runs(3), 1u);
  // B, the last holder of the device's session, is killed while C holds the
  // port: C's OpenLink shares the session B left open (a transmission B
  // started must not meet a new session's clean-up), and C's EndSession
  // ends it.
  const std::string cOpen = flagFile("c_open"), bGone = flagFile("b_gone");
  const size_t c = client({"open", "touch:" + cOpen, "until:" + bGone, "send:1", "send:3", "close"});
  ASSERT_TRUE(waitFile(cOpen));
  ASSERT_NO_FATAL_FAILURE(killHolder(b));
  std::ofstream(bGone) << "1\n";
  EXPECT_EQ(finish(c), (Lines{"open 0", "send 1 0 15 3 128", "send 3 0 13 0 0", "close 0", "end"}));
  EXPECT_EQ(runs(1), 2u);
  EXPECT_EQ(runs(3), 2u);
  EXPECT_TRUE(waitServerGone());
}

TEST_F(SwitchboardTest, AClientKilledMidRequestDoesNotHoldUpTheOthers) {
  ASSERT_NO_FATAL_FAILURE(startDevice());
  const size_t a = client({"open", "send:1", "stall"});
  ASSERT_TRUE(waitLine(a, "stalled"));  // the server waits for A's command
  const std::string sendBegins = "▽[SwitchboardSendBegin] 開始";
  const size_t begunBefore = occurrences(log(), sendBegins);
  const size_t b = client({"open", "send:20", "close"});
  // B's command queues behind A's, which A never hands over.
  ASSERT_TRUE(pumpUntil([&] { return occurrences(log(), sendBegins) > begunBefore; }));
  clients_[a].terminate(9);
  clients_[a].wait(5000);
  const Lines lb = finish(b);
  ASSERT_EQ(lb.size(), 4u);
  EXPECT_EQ(lb[1].substr(0, 10), "send 20 0 ");
  EXPECT_NE(log().find("クライアント終了"), std::string::npos);
  EXPECT_TRUE(waitServerGone());  // and A's open went with it
}

// The server ended while A's request is at the port (its answer held
// back): killed, it leaves A's requests to give up; at the end of the
// session (SIGTERM) it answers that request first and ends by its own end
// (its id goes from the buffers), and only A's next request gives up.
TEST_F(SwitchboardTest, AClientWaitingOnAnEndedServerGivesUp) {
  struct Case {
    int signal;
    const char* first;  // the start of A's first answer
  };
  for (const Case c : {Case{SIGKILL, "send 20 -1 "}, Case{SIGTERM, "send 20 0 "}}) {
    SCOPED_TRACE(c.signal);
    ASSERT_NO_FATAL_FAILURE(startDevice("code 20 late-answer 1500\n"));
    const size_t a = client({"open", "send:20", "send:20"});
    ASSERT_TRUE(pumpUntil([&] { return devsim_.count("bel") > 0; }));
    plat::ipc::FileMapping demandMap;
    plat::ipc::MappedView demand;
    ASSERT_EQ(plat::ipc::FileMapping::open(mfp::kDemandBufferName, demandMap), plat::ipc::Result::Ok);
    ASSERT_EQ(demandMap.map(demand), plat::ipc::Result::Ok);
    const int32_t server = mfp::LoadWord(demand.data(), mfp::kServerProcessId);
    ASSERT_GT(server, 0);
    ::kill(static_cast<pid_t>(server), c.signal);
    const Lines l = finish(a);
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[1].substr(0, std::string_view(c.first).size()), c.first);
    EXPECT_EQ(l[2].substr(0, 11), "send 20 -1 ");
    if (c.signal == SIGTERM) {
      EXPECT_TRUE(testkit::waitUntil([&] { return !mfp::ProcessAlive(static_cast<uint32_t>(server)); }));
      EXPECT_EQ(mfp::LoadWord(demand.data(), mfp::kServerProcessId), 0);
    }
    TearDown();
    SetUp();
  }
}

// A server killed under clients that hold the port open: the next open
// starts a new server instead of counting itself in with the dead one (its
// commands would all fail as if the device were off).  A command or a close
// of an open the dead server held fails and leaves the new server alone: it
// would not know the open, so a session started there outlives its client.
TEST_F(SwitchboardTest, AnOpenAfterTheServerWasKilledStartsANewServer) {
  ASSERT_NO_FATAL_FAILURE(startDevice());
  const std::string opened = flagFile("opened"), goOn = flagFile("go_on");
  const size_t holder = client({"open", "touch:" + opened, "until:" + goOn, "send:1", "close"});
  ASSERT_TRUE(waitFile(opened));
  ASSERT_GT(devsim::KillPortServer(), 0);
  const std::string sent = flagFile("sent"), goOn2 = flagFile("go_on2");
  const size_t next = client({"open", "send:20", "touch:" + sent, "until:" + goOn2, "send:20", "close"});
  ASSERT_TRUE(waitFile(sent));
  // The holder's command and close, of an open the killed server had, come
  // between.
  ASSERT_TRUE(testkit::writeFile(goOn, "1"));
  EXPECT_EQ(finish(holder), (Lines{"open 0", "send 1 -1 0 0 0", "close -1", "end"}));
  ASSERT_TRUE(testkit::writeFile(goOn2, "1"));
  const Lines l = finish(next);
  ASSERT_EQ(l.size(), 5u) << ::testing::PrintToString(l);
  EXPECT_EQ(l[0], "open 0");
  EXPECT_EQ(l[1].substr(0, 10), "send 20 0 ");
  EXPECT_EQ(l[2].substr(0, 10), "send 20 0 ");
  EXPECT_EQ(l[3], "close 0");
  // The last close ended the new server too.
  EXPECT_TRUE(waitServerGone());
  EXPECT_EQ(runs(1), 0u);
}

// The close of an open the killed server held, while the next open starts
// a new server (the count stands at 0 then), is not a last close: it ends
// neither the start under way nor the count, which another client would
// take for no server and start a second one.  Nor is a close of a process
// that holds no open: it reached no server.
TEST_F(SwitchboardTest, ACloseOfADeadOpenDuringTheRestartLeavesTheStartAlone) {
  ASSERT_NO_FATAL_FAILURE(startDevice());
  const std::string opened = flagFile("opened"), goOn = flagFile("go_on");
  const size_t holder = client({"open", "touch:" + opened, "until:" + goOn, "close"});
  ASSERT_TRUE(waitFile(opened));
  mfp::SharedBuffer count, demand;
  ASSERT_TRUE(mfp::OpenSharedBuffer(mfp::kCountBufferName, count));
  ASSERT_TRUE(mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand));
  const int32_t server = mfp::LoadWord(demand.data(), mfp::kServerProcessId);
  ASSERT_GT(server, 0);
  ::kill(static_cast<pid_t>(server), SIGKILL);
  ASSERT_TRUE(testkit::waitUntil([&] { return !mfp::ProcessAlive(static_cast<uint32_t>(server)); }));
  // The killed server's buffers, held here with its id cleared as an ending
  // server clears it, keep the restart waiting (up to 5 s) for them to go.
  mfp::StoreWord(demand.data(), mfp::kServerProcessId, 0);
  const size_t next = client({"open", "send:20", "close"});
  ASSERT_TRUE(testkit::waitUntil([&] { return mfp::LoadWord(count.data(), mfp::kPortCounter) == 0; }));
  EXPECT_EQ(run({"close"}), (Lines{"close 0", "end"}));
  EXPECT_EQ(mfp::LoadWord(count.data(), mfp::kPortCounter), 0);
  ASSERT_TRUE(testkit::writeFile(goOn, "1"));
  EXPECT_EQ(finish(holder), (Lines{"open 0", "close -1", "end"}));
  demand.reset();
  expectServedSend(finish(next));
  EXPECT_TRUE(waitServerGone());
  EXPECT_EQ(mfp::LoadWord(count.data(), mfp::kPortCounter), -1);
}

// An open that read the counter while one server ran, and counts itself in
// after that server's last close and a new server's start brought the
// counter back to the same value, is counted with the new server: its
// command is served there and its close counts that server down, so the
// last close ends it.
TEST_F(SwitchboardTest, AnOpenCountedInAfterTheServerChangedIsTheNewServers) {
  ASSERT_NO_FATAL_FAILURE(startDevice());
  LateCountIn held;
  ASSERT_NO_FATAL_FAILURE(holdLateCountIn({"open", "send:20", "close"}, held));
  const size_t first = held.first, late = held.late;
  const std::string &goOn = held.goOn, &go = held.go;
  // The counter goes 1 -> 0 -> -1 with the first server's end, then back to
  // 1 with the second's start, while the late open waits to count itself in.
  ASSERT_TRUE(testkit::writeFile(goOn, "1"));
  EXPECT_EQ(finish(first), (Lines{"open 0", "close 0", "end"}));
  ASSERT_TRUE(waitServerGone());
  const std::string secondOpened = flagFile("second_opened"), goOn2 = flagFile("go_on2");
  const size_t second = client({"open", "touch:" + secondOpened, "until:" + goOn2, "send:20", "close"});
  ASSERT_TRUE(waitFile(secondOpened));
  ASSERT_TRUE(testkit::writeFile(go, "1"));
  expectServedSend(finish(late));
  ASSERT_TRUE(testkit::writeFile(goOn2, "1"));
  expectServedSend(finish(second));
  EXPECT_TRUE(waitServerGone());
}

// An open that waits to count itself in while the running server begins to
// refuse opens (another client's open failed in reconnect mode) is refused
// too, with the server's reason, and gives its count back: it would
// otherwise be told the port is open on a server that has no port.
TEST_F(SwitchboardTest, AnOpenCountedInWhileTheServerRefusesIsRefused) {
  ASSERT_NO_FATAL_FAILURE(startDevice());
  LateCountIn held;
  ASSERT_NO_FATAL_FAILURE(holdLateCountIn({"open", "fault"}, held));
  const size_t first = held.first, late = held.late;
  const std::string &goOn = held.goOn, &go = held.go;
  mfp::SharedBuffer count, demand;
  ASSERT_TRUE(mfp::OpenSharedBuffer(mfp::kCountBufferName, count));
  ASSERT_TRUE(mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand));
  ASSERT_EQ(mfp::LoadWord(count.data(), mfp::kPortCounter), 1);
  // What a refused open leaves behind, set while the late open waits.
  mfp::StoreWord(demand.data(), mfp::kRefusedFault, mfp::kPortHeldElsewhere);
  mfp::StoreWord(count.data(), mfp::kOpenRefused, 1);
  ASSERT_TRUE(testkit::writeFile(go, "1"));
  EXPECT_EQ(finish(late), (Lines{"open -1", "fault 1", "end"}));
  EXPECT_EQ(mfp::LoadWord(count.data(), mfp::kPortCounter), 1);
  // With the refusal over, the first client's close is the last one.
  mfp::StoreWord(count.data(), mfp::kOpenRefused, 0);
  demand.reset();
  ASSERT_TRUE(testkit::writeFile(goOn, "1"));
  EXPECT_EQ(finish(first), (Lines{"open 0", "close 0", "end"}));
  EXPECT_TRUE(waitServerGone());
  EXPECT_EQ(mfp::LoadWord(count.data(), mfp::kPortCounter), -1);
}

// Two closes served one after the other may both find the count at 0 (the
// first looks after the second's last close): only one gives the count
// back, so a start that another client began meanwhile keeps its 0.
TEST_F(SwitchboardTest, OfTwoClosesThatFindTheLastZeroOnlyOneGivesTheCountBack) {
  ASSERT_NO_FATAL_FAILURE(startDevice());
  const std::string lastOpened = flagFile("last_opened"), lastGo = flagFile("last_go");
  const size_t last = client({"open", "touch:" + lastOpened, "until:" + lastGo, "close"});
  ASSERT_TRUE(waitFile(lastOpened));
  const std::string ready = flagFile("first_ready"), go = flagFile("first_go");
  const size_t first = client({"open", "hold:close:" + ready + ":" + go, "close"});
  ASSERT_TRUE(waitFile(ready));
  mfp::SharedBuffer count, demand;
  ASSERT_TRUE(mfp::OpenSharedBuffer(mfp::kCountBufferName, count));
  ASSERT_TRUE(mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand));
  const int32_t server = mfp::LoadWord(demand.data(), mfp::kServerProcessId);
  ASSERT_GT(server, 0);
  ASSERT_TRUE(testkit::writeFile(lastGo, "1"));
  EXPECT_EQ(finish(last), (Lines{"open 0", "close 0", "end"}));
  ASSERT_TRUE(testkit::waitUntil([&] { return !mfp::ProcessAlive(static_cast<uint32_t>(server)); }));
  // The ended server's buffers, held here, keep the next start at the 0.
  const size_t next = client({"open", "send:20", "close"});
  ASSERT_TRUE(testkit::waitUntil([&] { return mfp::LoadWord(count.data(), mfp::kPortCounter) == 0; }));
  ASSERT_TRUE(testkit::writeFile(go, "1"));
  EXPECT_EQ(finish(first), (Lines{"open 0", "close 0", "end"}));
  EXPECT_EQ(mfp::LoadWord(count.data(), mfp::kPortCounter), 0);
  demand.reset();
  expectServedSend(finish(next));
  EXPECT_TRUE(waitServerGone());
  EXPECT_EQ(mfp::LoadWord(count.data(), mfp::kPortCounter), -1);
}

// A process that held an open with the killed server and opens again (which
// starts a new server) has two opens: its first close is the dead one's and
// leaves the new server, its command and its last close to the live open.
TEST_F(SwitchboardTest, AProcessThatOpensAgainAfterTheKillClosesItsDeadOpenFirst) {
  ASSERT_NO_FATAL_FAILURE(startDevice());
  const std::string opened = flagFile("opened"), goOn = flagFile("go_on");
  const size_t p = client({"open", "touch:" + opened, "until:" + goOn, "open", "close", "send:20", "close"});
  ASSERT_TRUE(waitFile(opened));
  ASSERT_GT(devsim::KillPortServer(), 0);
  ASSERT_TRUE(testkit::writeFile(goOn, "1"));
  const Lines l = finish(p);
  ASSERT_EQ(l.size(), 6u) << ::testing::PrintToString(l);
  EXPECT_EQ(l[0], "open 0");
  EXPECT_EQ(l[1], "open 0");
  EXPECT_EQ(l[2], "close -1");
  EXPECT_EQ(l[3].substr(0, 10), "send 20 0 ");
  EXPECT_EQ(l[4], "close 0");
  EXPECT_TRUE(waitServerGone());
}

// The server's last close takes the count before the port closes: an open
// that comes while the port is closing waits for the next server, which it
// starts, instead of counting itself in with one about to end.  A close
// that fails gives the count back, so the next opens are served by the
// server that kept it instead of waiting for a start that never comes.
// The simulated USB driver holds or fails the close (DEVSIM_USB_CLOSE in
// the environment the server inherits).
TEST_F(SwitchboardTest, TheLastCloseTakesTheCountFirstAndGivesItBackWhenItFails) {
  portName = "USB001";
  usbDll = "DevSimUsb.so";
  struct CloseTrial {
    explicit CloseTrial(const std::string& how) { ::setenv("DEVSIM_USB_CLOSE", how.c_str(), 1); }
    ~CloseTrial() { ::unsetenv("DEVSIM_USB_CLOSE"); }
  };
  const auto counter = [] {
    mfp::SharedBuffer count;
    return mfp::OpenSharedBuffer(mfp::kCountBufferName, count) ? mfp::LoadWord(count.data(), mfp::kPortCounter) : -2;
  };
  {
    const std::string closing = flagFile("closing"), go = flagFile("go");
    const CloseTrial trial("hold:" + closing + ":" + go);
    ASSERT_NO_FATAL_FAILURE(startDevice());
    const size_t last = client({"open", "send:20", "close"});
    ASSERT_TRUE(waitFile(closing));
    EXPECT_EQ(counter(), 0);
    // The next open has read the counter (its count buffer's line is in the
    // log) while the port is still closing.
    const size_t seen = occurrences(log(), "▽[CreateCountBuffer]");
    const size_t next = client({"open", "send:20", "close"});
    ASSERT_TRUE(testkit::waitUntil([&] { return occurrences(log(), "▽[CreateCountBuffer]") > seen; }));
    ASSERT_TRUE(testkit::writeFile(go, "1"));
    expectServedSend(finish(last));
    expectServedSend(finish(next));
    EXPECT_EQ(occurrences(log(), "★ Switchboard 起動"), 2u);
    EXPECT_TRUE(waitServerGone());
  }
  TearDown();
  SetUp();
  {
    const CloseTrial trial("fail");
    ASSERT_NO_FATAL_FAILURE(startDevice());
    const Lines l = run({"open", "send:20", "close"});
    ASSERT_EQ(l.size(), 4u) << ::testing::PrintToString(l);
    EXPECT_EQ(l[2], "close -1");
    EXPECT_EQ(counter(), 1);
    EXPECT_TRUE(serverRuns());
    expectServedSend(run({"open", "send:20", "close"}));
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(occurrences(log(), "★ Switchboard 起動"), 1u);
  }
}

TEST_F(SwitchboardTest, ASessionStartOfAnEndedProcessHoldsNoCommandBack) {
  ASSERT_NO_FATAL_FAILURE(startDevice());
  const std::string opened = flagFile("opened"), goOn = flagFile("go_on");
  const size_t a = client({"open", "touch:" + opened, "until:" + goOn, "send:1", "close"});
  ASSERT_TRUE(waitFile(opened));
  plat::ipc::FileMapping demandMap;
  plat::ipc::MappedView demand;
  ASSERT_EQ(plat::ipc::FileMapping::open(mfp::kDemandBufferName, demandMap), plat::ipc::Result::Ok);
  ASSERT_EQ(demandMap.map(demand), plat::ipc::Result::Ok);
  // A process that began a session start and ended without clearing it.
  plat::process::Process ended;
  ASSERT_EQ(plat::process::Process::start(std::vector<std::string>{"/bin/true"}, {}, ended), plat::ipc::Result::Ok);
  ASSERT_TRUE(ended.wait(10000).signalled());
  mfp::StoreWord(demand.data(), mfp::kInitProcessId, static_cast<int32_t>(ended.id()));
  ASSERT_TRUE(testkit::writeFile(goOn, "1"));
  EXPECT_EQ(finish(a), (Lines{"open 0", "send 1 0 13 0 0", "close 0", "end"}));
}

TEST_F(SwitchboardTest, AClientDoesNotTakeAnotherProgramWithAnEndedServersIdForTheServer) {
  ASSERT_NO_FATAL_FAILURE(startDevice());
  const std::string opened = flagFile("opened"), goOn = flagFile("go_on");
  const size_t a = client({"open", "touch:" + opened, "until:" + goOn, "send:20"});
  ASSERT_TRUE(waitFile(opened));
  // The buffers outlive the server while this test holds them.
  plat::ipc::FileMapping maps[3];
  plat::ipc::MappedView views[3];
  const char* names[3] = {mfp::kSendBufferName, mfp::kRespBufferName, mfp::kDemandBufferName};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(plat::ipc::FileMapping::open(names[i], maps[i]), plat::ipc::Result::Ok);
    ASSERT_EQ(maps[i].map(views[i]), plat::ipc::Result::Ok);
  }
  uint8_t* demand = views[2].data();
  const int32_t server = mfp::LoadWord(demand, mfp::kServerProcessId);
  ASSERT_GT(server, 0);
  // Another process's session start holds A's command back, so that A
  // waits with an eye on the server...
  const auto me = static_cast<int32_t>(plat::process::currentProcessId());
  mfp::StoreWord(demand, mfp::kInitProcessId, me);
  ::kill(static_cast<pid_t>(server), SIGKILL);
  ASSERT_TRUE(testkit::waitUntil([&] { return !mfp::ProcessAlive(static_cast<uint32_t>(server)); }));
  // ...whose id now names a program that runs: this test.
  mfp::StoreWord(demand, mfp::kServerProcessId, me);
  EXPECT_FALSE(mfp::ServerAlive(demand, static_cast<uint32_t>(me)));
  ASSERT_TRUE(testkit::writeFile(goOn, "1"));
  const Lines l = finish(a);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[1].substr(0, 11), "send 20 -1 ");
}

TEST_F(SwitchboardTest, PowerSaveWakesTheDeviceWithRetriesAndTellsPorter) {
  numbers["Command Timer"] = 1;
  numbers["PowerSave EndSession"] = 0;
  ASSERT_NO_FATAL_FAILURE(startDevice("code 1 sleep 2500\n"));
  ASSERT_NO_FATAL_FAILURE(startPorter());
  const std::vector<uint64_t>& commands = porterCommands_;
  const auto start = Clock::now();
  const Lines l = run({"open", "power:1", "send:1", "power:1", "send:3", "close"});
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 2500);
  EXPECT_EQ(l, (Lines{"open 0", "send 1 0 13 0 0", "send 3 0 15 3 128", "close 0", "end"}));
  EXPECT_EQ(runs(1), 1u);
  EXPECT_EQ(runs(3), 0u);
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front(), 1281u);
  EXPECT_NE(log().find("パワーセーブモード復旧"), std::string::npos);
}

TEST_F(SwitchboardTest, DeviceBufferSizeBecomesTheReceiveCapacity) {
  profile = "[Device]\nBufferKilobytes=64\n";
  ASSERT_NO_FATAL_FAILURE(startDevice());
  EXPECT_EQ(run({"open", "send:1", "send:4", "send:3", "close"}).size(), 6u);
  EXPECT_NE(log().find("★[WinMain] 受信容量 65549"), std::string::npos);
}

TEST_F(SwitchboardTest, DeviceReportingNoBufferKeepsTheFirstCapacity) {
  // A device that reports 0 KB: the server keeps its first receive capacity
  // and goes on answering, instead of waiting for frames that cannot fit.
  profile = "[Device]\nBufferKilobytes=0\n";
  ASSERT_NO_FATAL_FAILURE(startDevice());
  const Lines lines = run({"open", "send:1", "send:4", "send:20", "send:3", "close"});
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3].rfind("send 20 0 ", 0), 0u) << lines[3];
  EXPECT_NE(log().find("★[WinMain] 受信容量 2061"), std::string::npos);
}

TEST_F(SwitchboardTest, LostUsbDeviceIsAwaitedInReconnectMode) {
  portName = "USB001";
  usbDll = "DevSimUsb.so";
  mfpNumbers["CFP Start Flag"] = 2;
  ASSERT_NO_FATAL_FAILURE(startDevice("frame 2 unplug\n"));
  ASSERT_NO_FATAL_FAILURE(startPorter());
  const std::vector<uint64_t>& commands = porterCommands_;
  const std::string lost = flagFile("lost"), back = flagFile("back");
  const size_t a = client({"open", "send:1", "send:20", "touch:" + lost, "until:" + back, "close"});
  auto told = [&](uint64_t c) { return std::find(commands.begin(), commands.end(), c) != commands.end(); };
  ASSERT_TRUE(pumpUntil([&] { return plat::path::exists(lost) && told(1288); }));
  EXPECT_TRUE(devsim_.waitEnd(5000));
  EXPECT_EQ(run({"open"}).front(), "open -1");  // refused while the device is away
  ASSERT_NO_FATAL_FAILURE(startDevSim(""));
  EXPECT_TRUE(pumpUntil([&] { return told(1287); }));
  EXPECT_EQ(run({"open", "send:1", "send:3", "close"}),
            (Lines{"open 0", "send 1 0 13 0 0", "send 3 0 13 0 0", "close 0", "end"}));
  ASSERT_TRUE(testkit::writeFile(back, "1"));
  const Lines la = finish(a);
  EXPECT_EQ(la.back(), "end");
  EXPECT_NE(log().find("USB 接続復旧"), std::string::npos);
}

// In reconnect mode a port another program holds makes the server refuse
// opens until it is free; the clients it refuses without serving them are
// told that the port is held, not that no device is there.
TEST_F(SwitchboardTest, OpensRefusedForAHeldPortTellThatItIsHeld) {
  mfpNumbers["CFP Start Flag"] = 2;
  ASSERT_NO_FATAL_FAILURE(startDevice());
  ASSERT_NO_FATAL_FAILURE(startPorter());
  const std::vector<uint64_t>& commands = porterCommands_;
  auto told = [&](uint64_t c) { return std::find(commands.begin(), commands.end(), c) != commands.end(); };
  plat::port::SerialPort held;  // another program's hold on the port
  ASSERT_TRUE(held.open(portName));
  const std::string opened = flagFile("opened"), free = flagFile("free");
  const size_t a = client({"open", "fault", "touch:" + opened, "until:" + free, "close"});
  ASSERT_TRUE(pumpUntil([&] { return plat::path::exists(opened) && told(1288); }));
  EXPECT_EQ(lines(a), (Lines{"open 1024", "fault 1"}));
  // Refused from the count buffer: the server keeps why.
  EXPECT_EQ(run({"open", "fault", "send:1", "fault"}),
            (Lines{"open -1", "fault 1", "send 1 -1 0 0 0", "fault 1", "end"}));
  held.close();
  EXPECT_TRUE(pumpUntil([&] { return told(1287); }));
  EXPECT_EQ(run({"open", "fault", "close"}), (Lines{"open 0", "fault 0", "close 0", "end"}));
  ASSERT_TRUE(testkit::writeFile(free, "1"));
  EXPECT_EQ(finish(a).back(), "end");
}

// In reconnect mode the server waits for the device its port name stands
// for, not for the path that device had: the terminal of a killed simulator
// is gone though its name stays registered, and the next terminal the kernel
// gives the freed path to is another program's, which the server neither
// opens nor locks.  It connects once the simulator is back under the name.
TEST_F(SwitchboardTest, AServerWaitingInReconnectModeLeavesATerminalMadeUnderTheLostPath) {
  mfpNumbers["CFP Start Flag"] = 2;
  ASSERT_NO_FATAL_FAILURE(startDevice());
  ASSERT_NO_FATAL_FAILURE(startPorter());
  auto told = [&](uint64_t c) {
    return std::find(porterCommands_.begin(), porterCommands_.end(), c) != porterCommands_.end();
  };
  const std::string lostPath = plat::port::nativeDevice(portName);
  devsim_.kill();
  const std::string opened = flagFile("opened"), done = flagFile("done");
  const size_t a = client({"open", "touch:" + opened, "until:" + done, "close"});
  ASSERT_TRUE(pumpUntil([&] { return plat::path::exists(opened) && told(1288); }));
  EXPECT_EQ(lines(a), (Lines{"open 1024"}));
  // Another program's terminals: one of them takes the lowest free number,
  // the lost one's, unless a program elsewhere took it first.
  std::vector<std::unique_ptr<plat::port::PseudoTerminal>> others;
  bool taken = false;
  while (!taken && others.size() < 64) {
    others.push_back(std::make_unique<plat::port::PseudoTerminal>());
    ASSERT_TRUE(others.back()->create());
    taken = others.back()->slavePath() == lostPath;
  }
  if (!taken) {
    ASSERT_TRUE(testkit::writeFile(done, "1"));
    finish(a);
    GTEST_SKIP() << "a program elsewhere took " << lostPath;
  }
  // Two more tries of the server's reconnect timer.
  const size_t tries = occurrences(log(), "★[WinMain] USB 未接続");
  ASSERT_TRUE(pumpUntil([&] { return occurrences(log(), "★[WinMain] USB 未接続") >= tries + 2; })) << log();
  EXPECT_FALSE(told(1287));
  plat::port::SerialPort other;
  EXPECT_TRUE(other.open(lostPath)) << devsim::TerminalHolders(lostPath);
  other.close();
  ASSERT_NO_FATAL_FAILURE(startDevSim(""));
  EXPECT_TRUE(pumpUntil([&] { return told(1287); }));
  EXPECT_EQ(run({"open", "send:1", "send:3", "close"}),
            (Lines{"open 0", "send 1 0 13 0 0", "send 3 0 13 0 0", "close 0", "end"}));
  ASSERT_TRUE(testkit::writeFile(done, "1"));
  EXPECT_EQ(finish(a).back(), "end");
}

// In reconnect mode a port the user may not open is told as such, to the
// client whose open the server answers 1024 and to those it refuses while it
// waits for the port.
TEST_F(SwitchboardTest, APortTheUserMayNotOpenIsToldAsDeniedInReconnectMode) {
  mfpNumbers["CFP Start Flag"] = 2;
  ASSERT_NO_FATAL_FAILURE(startDevice());
  ASSERT_NO_FATAL_FAILURE(startPorter());
  const std::string denied = testkit::deniedDeviceFile(root());
  if (denied.empty()) GTEST_SKIP() << "no file here that this user may not open";
  devsim_.stop();
  ASSERT_TRUE(plat::port::registerPort(portName, denied));
  const std::string opened = flagFile("opened"), done = flagFile("done");
  const size_t a = client({"open", "fault", "touch:" + opened, "until:" + done});
  ASSERT_TRUE(pumpUntil([&] { return plat::path::exists(opened); }));
  EXPECT_EQ(lines(a), (Lines{"open 1024", "fault 3"}));
  EXPECT_EQ(run({"open", "fault"}), (Lines{"open -1", "fault 3", "end"}));
  ASSERT_TRUE(testkit::writeFile(done, "1"));
  EXPECT_EQ(finish(a).back(), "end");
}

// A server that ends while it refuses opens (its last client closed, or
// ended, before the port came back) takes its refusal with it and tells
// Porter, which it had told to stop polling, to start again: Porter's
// re-initialisation then starts a new server.
TEST_F(SwitchboardTest, AServerThatEndsWhileItRefusesOpensTellsPorterToStartAgain) {
  mfpNumbers["CFP Start Flag"] = 2;
  ASSERT_NO_FATAL_FAILURE(startDevice());
  ASSERT_NO_FATAL_FAILURE(startPorter());
  const std::vector<uint64_t>& commands = porterCommands_;
  auto at = [&](uint64_t c) { return std::find(commands.begin(), commands.end(), c) - commands.begin(); };
  auto told = [&](uint64_t c) { return at(c) < static_cast<ptrdiff_t>(commands.size()); };
  plat::port::SerialPort held;  // another program's hold on the port
  ASSERT_TRUE(held.open(portName));
  mfp::SharedBuffer count;
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "the client was killed" : "the client closed");
    porterCommands_.clear();
    const std::string opened = flagFile(killed ? "opened_k" : "opened_c"), go = flagFile("go");
    const size_t a = client({"open", "touch:" + opened, killed ? "hang" : "until:" + go, "close"});
    ASSERT_TRUE(pumpUntil([&] { return plat::path::exists(opened) && told(1288); }));
    EXPECT_EQ(lines(a), (Lines{"open 1024"}));
    ASSERT_TRUE(mfp::OpenSharedBuffer(mfp::kCountBufferName, count));
    EXPECT_EQ(mfp::LoadWord(count.data(), mfp::kOpenRefused), 1);
    if (killed) clients_[a].terminate(9);
    else ASSERT_TRUE(testkit::writeFile(go, "1"));
    EXPECT_TRUE(pumpUntil([&] { return told(1287); }));
    EXPECT_GT(at(1287), at(1288));
    EXPECT_TRUE(waitServerGone());
    if (!killed) {
      EXPECT_EQ(finish(a), (Lines{"open 1024", "close 0", "end"}));
    }
    EXPECT_EQ(mfp::LoadWord(count.data(), mfp::kOpenRefused), 0);
    EXPECT_EQ(mfp::LoadWord(count.data(), mfp::kPortCounter), -1);
  }
  held.close();
  EXPECT_EQ(run({"open", "fault", "close"}), (Lines{"open 0", "fault 0", "close 0", "end"}));
}

}  // namespace
