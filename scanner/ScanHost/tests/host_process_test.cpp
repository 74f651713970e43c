// The host as a process, driven from this process as the TWAIN source
// drives it: posted and sent DIF_ messages, mappings made here, and an
// event window here that answers TIF_REQCLOSE and TIF_READY.
#include "host_fixture.h"
#include <scanhost/host.h>

#include <scanner/records.h>

#include <plat/bytes.h>
#include <plat/ipc.h>
#include <testkit/message_wait.h>
#include <testkit/suite_root.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>

namespace {

namespace msg = plat::message;
using plat::ipc::FileMapping;
using plat::ipc::MappedView;
using scanner::DevIfColorPalette;
using scanner::DevIfDevInfoGet;
using scanner::DevIfFileMapScn;
using scanner::DevIfScnPara;
using scanner::DIF_CLOSEDS;
using scanner::DIF_DISABLEDS;
using scanner::DIF_ENABLEDS;
using scanner::DIF_END;
using scanner::DIF_FILEMAPSCN;
using scanner::DIF_FMSCNEND;
using scanner::DIF_GETCLRPAL;
using scanner::DIF_GETDEVIF;
using scanner::DIF_GETSNPR;
using scanner::DIF_OPENDS;
using scanner::DIF_SETSNPR;
using scanner::kDevIfColorPalette;
using scanner::kDevIfDevInfoGet;
using scanner::kDevIfFileMapScn;
using scanner::kDevIfMsgProcRtnCd;
using scanner::kDevIfScnParaGet;
using scanner::kDevIfScnParaSet;
using scanner::kTwnIfMsgProcRtnCd;
using scanner::MIF_ENDREQ;
using scanner::MIF_FINALSCANREQ;
using scanner::MIF_PRESCANREQ;
using scanner::MMSO_STANDALONE;
using scanner::MMSO_TWAIN;
using scanner::ScanArea;
using scanner::TIF_READY;
using scanner::TIF_REQCLOSE;

struct Answer {
  uint8_t status;
  uint16_t rtnCd;
};

// Whether a process that this test did not start itself runs.
bool processRuns(uint32_t id) {
  for (const plat::process::ProcessEntry& e : plat::process::enumerate())
    if (e.processId == id) return true;
  return false;
}

// A host that a failure leaves behind is ended with the test.
struct EndLeftBehind {
  uint32_t id;
  ~EndLeftBehind() {
    plat::process::Process p;
    if (processRuns(id) && plat::process::Process::open(id, p) == plat::ipc::Result::Ok) p.terminate(1);
  }
};

// The source's TWEVENT window: each TIF_ message takes the next answer
// (the last one repeats); an answer with status 1 writes nothing.
class EventWindow {
 public:
  explicit EventWindow(std::deque<Answer> answers) : answers_(std::move(answers)) {
    msg::Window::create("TWEVENT", "", [this](msg::HWND, uint32_t m, uint64_t, int64_t) { return onMessage(m); },
                        window_);
  }
  msg::HWND handle() const { return window_.handle(); }
  std::vector<uint32_t> asked;

 private:
  int64_t onMessage(uint32_t m) {
    if (m != TIF_REQCLOSE && m != TIF_READY) return 0;
    asked.push_back(m);
    const Answer a = answers_.empty() ? Answer{0, 0} : answers_.front();
    if (answers_.size() > 1) answers_.pop_front();
    if (a.status == 1) return 0;
    FileMapping mapping;
    MappedView view;
    if (FileMapping::open(kTwnIfMsgProcRtnCd, mapping) == plat::ipc::Result::Ok &&
        mapping.map(view) == plat::ipc::Result::Ok) {
      view.data()[0] = a.status;
      plat::bytes::putLe16(view.data() + 1, a.rtnCd);
    }
    return 0;
  }
  std::deque<Answer> answers_;
  msg::Window window_;
};

using testkit::pumpUntil;

class HostProcessTest : public scanhost::testing::ScanHostTest {
 protected:
  void SetUp() override {
    ScanHostTest::SetUp();
    setKey("Driver Information", "DebugMode", "1");
  }
  // A mapping of the source's, zero-filled.
  MappedView& mapping(const char* name, size_t size) {
    mappings_.emplace_back();
    views_.emplace_back();
    EXPECT_EQ(FileMapping::createNew(name, size, mappings_.back()), plat::ipc::Result::Ok) << name;
    mappings_.back().map(views_.back());
    return views_.back();
  }
  void dropMappings() {
    views_.clear();
    mappings_.clear();
  }
  // Starts the host in TWAIN mode and opens the source: DIF_OPENDS answered 1.
  msg::HWND openSource(const std::vector<std::string>& env = {}) {
    MappedView& reply = mapping(kDevIfMsgProcRtnCd, 1);
    plat::process::Process& p = start({"-T"}, env);
    return openOn(window(p.id()), reply);
  }
  msg::HWND openOn(msg::HWND w, MappedView& reply) {
    EXPECT_NE(w, 0u);
    msg::postMessage(w, DIF_OPENDS, 0, 0);
    EXPECT_TRUE(pumpUntil([&] { return reply.data()[0] == 1; }));
    return w;
  }
  // Enables with the panel and this event window: DIF_ENABLEDS answered 1.
  void enable(msg::HWND w, const EventWindow& events, uint64_t showUi = 1) {
    FileMapping m;
    MappedView reply;
    ASSERT_EQ(FileMapping::open(kDevIfMsgProcRtnCd, m), plat::ipc::Result::Ok);
    ASSERT_EQ(m.map(reply), plat::ipc::Result::Ok);
    reply.data()[0] = 0;
    msg::postMessage(w, DIF_ENABLEDS, showUi, events.handle());
    ASSERT_TRUE(pumpUntil([&] { return reply.data()[0] == 1; }));
  }
  bool endsPumping(plat::process::Process& p) {
    return pumpUntil([&] { return !p.running(); }) && p.exitCode() == 0;
  }
  int calls(const std::string& call) const {
    int n = 0;
    for (const std::string& l : panelCalls()) n += l == call;
    return n;
  }

 private:
  std::deque<FileMapping> mappings_;
  std::deque<MappedView> views_;
};

TEST_F(HostProcessTest, EveryWayOutEndsThroughDifEnd) {
  struct Case {
    const char* what;
    uint32_t message;  // 0: SIGTERM, the end of the session
    std::deque<Answer> answers;
    const char* line;  // the trace line of the panel's close
    size_t asked;        // TIF_REQCLOSE requests the event window saw
  };
  const Case cases[] = {
      {"the window's close, answer 0", msg::WM_CLOSE, {{0, 0}}, "[Device I/F Procedure DIF_END / RtnCd != TRUE]", 1},
      {"the panel's end, nobody answers", MIF_ENDREQ, {{1, 0}}, "[Device I/F Procedure DIF_END / TIMR_ERROR]", 1},
      // The panel closes before the DIF_END that follows.
      {"the source's close, busy twice", DIF_CLOSEDS, {{2, 0}, {2, 0}, {0, 0}}, "[Device I/F Procedure DIF_CLOSEDS]",
       3},
      {"DIF_END, answer 2 then 1", DIF_END, {{2, 0}, {1, 0}}, "[Device I/F Procedure DIF_END / TIMR_ERROR]", 2},
      {"SIGTERM, answer 0", 0, {{0, 0}}, "[Device I/F Procedure DIF_END / RtnCd != TRUE]", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const msg::HWND w = openSource();
    plat::process::Process& p = started.back();
    EventWindow events(c.answers);
    enable(w, events);
    ASSERT_TRUE(panelCalled("OperfaceOpenUI 1"));
    if (c.message == 0) ::kill(static_cast<pid_t>(p.id()), SIGTERM);
    else msg::postMessage(w, c.message, 0, 0);
    EXPECT_TRUE(endsPumping(p));
    EXPECT_EQ(events.asked.size(), c.asked);
    EXPECT_NE(traceText().find(std::string(c.line) + " DIF_UICLOSE message send hDlg = 0x"), std::string::npos);
    EXPECT_EQ(calls("OperfaceCloseUI"), 1);
    dropMappings();
    TearDown();
    SetUp();
  }
}

TEST_F(HostProcessTest, ARequestTheSourceTakesWaitsForItsDisableAndClose) {
  const msg::HWND w = openSource();
  plat::process::Process& p = started.back();
  EventWindow events({{0, 1}});
  enable(w, events);
  msg::postMessage(w, DIF_END, 0, 0);
  ASSERT_TRUE(pumpUntil([&] { return events.asked.size() == 1; }));
  // The source asked its application to close: the host keeps its panel.
  msg::sendMessage(w, DIF_GETDEVIF, 0, 0);  // the host has handled what came first
  EXPECT_TRUE(p.running());
  EXPECT_EQ(calls("OperfaceCloseUI"), 0);
  msg::postMessage(w, DIF_DISABLEDS, 0, 0);
  msg::postMessage(w, DIF_DISABLEDS, 0, 0);  // a second one changes nothing
  msg::postMessage(w, DIF_CLOSEDS, 0, 0);
  EXPECT_TRUE(endsPumping(p));
  EXPECT_EQ(calls("OperfaceCloseUI"), 1);
  EXPECT_EQ(events.asked.size(), 1u);  // no event window any more at the end
}

TEST_F(HostProcessTest, ASourceWhoseApplicationEndedEndsTheRun) {
  // The application is killed: its event window goes without a disable or
  // a close, and the host must not stay behind with its panel open.
  const msg::HWND w = openSource();
  plat::process::Process& p = started.back();
  std::optional<EventWindow> events(std::in_place, std::deque<Answer>{{0, 0}});
  enable(w, *events);
  ASSERT_TRUE(panelCalled("OperfaceOpenUI 1"));
  msg::sendMessage(w, DIF_GETDEVIF, 0, 0);
  EXPECT_TRUE(p.running()) << "a source that is there keeps the run";
  events.reset();
  EXPECT_TRUE(endsPumping(p));
  EXPECT_EQ(calls("OperfaceCloseUI"), 1);
  EXPECT_NE(traceText().find("the TWAIN source's event window is gone"), std::string::npos);
}

TEST_F(HostProcessTest, AnApplicationThatEndedBeforeItEnabledTheSourceEndsTheRun) {
  // The application (a shell here) starts the host as the source does and
  // is killed after the open: no event window was ever given.
  MappedView& reply = mapping(kDevIfMsgProcRtnCd, 1);
  plat::process::Process& application =
      start({"-c", "\"$0\" -T & wait", scanhost::testing::testFolder() + "/scanhost_testhost"}, {}, "/bin/sh");
  const auto host = [&] {
    for (const plat::process::ProcessEntry& e : plat::process::enumerate())
      if (e.parentProcessId == application.id() && e.programName == "scanhost_testhost") return e.processId;
    return 0u;
  };
  uint32_t hostId = 0;
  ASSERT_TRUE(pumpUntil([&] { return (hostId = host()) != 0; }));
  const auto hostRuns = [hostId] { return processRuns(hostId); };
  const EndLeftBehind guard{hostId};
  const msg::HWND w = openOn(window(hostId), reply);
  msg::sendMessage(w, DIF_GETDEVIF, 0, 0);
  EXPECT_TRUE(hostRuns()) << "an application that is there keeps the run";
  ASSERT_EQ(application.terminate(1), plat::ipc::Result::Ok);
  EXPECT_TRUE(pumpUntil([&] { return !hostRuns(); }));
  EXPECT_FALSE(msg::isWindow(w));
  EXPECT_NE(traceText().find("the TWAIN source's application is gone: the run ends"), std::string::npos);
}

TEST_F(HostProcessTest, AnApplicationThatEndedBeforeTheHostStartedEndsItAtOnce) {
  // The application (a shell here) hands over its own mark as a start does,
  // starts the host and ends before the host's first line (the host's shell
  // waits for the go): the host has another parent from its start.
  const std::string pidFile = rootPath("host.pid"), go = rootPath("go");
  const std::string script = "mark=\"$$@$(cut -d' ' -f22 /proc/$$/stat)\"; (i=0; while [ ! -e '" + go +
                             "' ] && [ $i -lt 400 ]; do i=$((i + 1)); sleep 0.05; done; NORVALENT_STARTER=\"$mark\" "
                             "exec \"$0\" -T) & echo $! > '" +
                             pidFile + "'";
  plat::process::Process& application =
      start({"-c", script, scanhost::testing::testFolder() + "/scanhost_testhost"}, {}, "/bin/sh");
  ASSERT_TRUE(ended(application));
  testkit::writeFile(go, "");
  const auto hostId = static_cast<uint32_t>(std::stoul(testkit::readFile(pidFile)));
  const EndLeftBehind guard{hostId};
  EXPECT_TRUE(pumpUntil([&] { return !processRuns(hostId); }));
  // It ended before its window: no panel, nothing opened.
  EXPECT_EQ(traceText().find("WM_CREATE"), std::string::npos);
  EXPECT_TRUE(panelCalls().empty());
}

TEST_F(HostProcessTest, StandAloneRunsOpenThePanelAndEndWithoutTheSource) {
  plat::process::Process& p = start({});
  const msg::HWND w = window(p.id());
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(panelCalled("OperfaceOpenUI 2"));
  EXPECT_EQ(msg::windowText(w), "QLS Scanner panel");
  // A second start exits at once and brings the first to the front.
  plat::process::Process& second = start({"-T"});
  EXPECT_TRUE(ended(second));
  EXPECT_EQ(second.exitCode(), 0u);
  EXPECT_TRUE(panelCalled("window 6 1"));
  msg::postMessage(w, msg::WM_CLOSE, 0, 0);
  EXPECT_TRUE(ended(p));
  EXPECT_EQ(p.exitCode(), 0u);
  EXPECT_NE(traceText().find("[Device I/F Procedure DIF_END / ExecMd != MMSO_TWAIN] DIF_UICLOSE"), std::string::npos);
  EXPECT_NE(traceText().find("\t\t[Device I/F Procedure] WM_CREATE hDlg = 0x"), std::string::npos);
}

TEST_F(HostProcessTest, AFailedStartEndsWithoutAReply) {
  struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> env;
    std::string line;  // a panel call that must have been made
  };
  const Case cases[] = {
      {"the panel refuses its start", "scanhost_testhost", {"OPERFACE_STANDIN_FAIL=OperfaceInitial"},
       "OperfaceInitial QLS Scanner 3 1"},
      // The port opens, and nothing has ever come from it: no device there.
      {"no device behind the port", "ScanHost", {}, "OperfaceErrorMsg 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MappedView& reply = mapping(kDevIfMsgProcRtnCd, 1);
    plat::process::Process& p = start({"-T"}, c.env, c.program);
    // The source's open arrives before the start has failed or after.
    if (const msg::HWND w = window(p.id())) msg::postMessage(w, DIF_OPENDS, 0, 0);
    EXPECT_TRUE(ended(p));
    EXPECT_EQ(p.exitCode(), 0u);
    EXPECT_EQ(reply.data()[0], 0);
    EXPECT_TRUE(panelCalled(c.line));
    EXPECT_EQ(calls("OperfaceOpenUI 1"), 0);
    dropMappings();
  }
}

TEST_F(HostProcessTest, TheTableAndTheSettingsCrossThroughTheMappings) {
  const msg::HWND w = openSource();
  MappedView& info = mapping(kDevIfDevInfoGet, sizeof(DevIfDevInfoGet));
  ASSERT_EQ(msg::sendMessage(w, DIF_GETDEVIF, 0, 0), plat::ipc::Result::Ok);
  EXPECT_EQ(info.data()[0], 1);
  EXPECT_EQ(info.data()[1], 3);   // TypeNum
  EXPECT_EQ(info.data()[2], 0);   // the first type: black and white
  EXPECT_EQ(info.data()[1 + 29829], 3);  // PaperNum
  EXPECT_STREQ(reinterpret_cast<const char*>(info.data() + 1 + 33071), "SIM");

  MappedView& set = mapping(kDevIfScnParaSet, sizeof(DevIfScnPara));
  const auto ask = [&](uint8_t type, uint8_t resolution, uint8_t paper, ScanArea area) {
    DevIfScnPara request{};
    request.Para.Head.ImageType = type;
    request.Para.Head.Resolution = resolution;
    request.Para.Head.Values[1] = 128;
    request.Para.PaperSize = paper;
    request.Para.Area = area;
    std::memcpy(set.data(), &request, sizeof request);
    msg::sendMessage(w, DIF_SETSNPR, 0, 0);
    return set.data()[0];
  };
  // Indexes from the source are checked against the table.
  EXPECT_EQ(ask(3, 0, 0, {0, 0, 9, 9}), 0);   // no fourth type
  EXPECT_EQ(ask(1, 15, 0, {0, 0, 9, 9}), 0);  // the grey type has fifteen resolutions
  EXPECT_EQ(ask(1, 0, 3, {0, 0, 9, 9}), 0);   // three papers
  // 300 dpi, then 200 dpi with the same area: the hundredths are scaled.
  EXPECT_EQ(ask(1, 10, 2, {10, 20, 109, 219}), 1);
  EXPECT_TRUE(panelCalled("OperfaceSetParameter sel 10.00 20.00 109.00 219.00"));
  EXPECT_EQ(ask(0, 7, 2, {6, 13, 72, 146}), 1);
  EXPECT_TRUE(panelCalled("OperfaceSetParameter sel 6.67 13.33 72.33 145.67"));
  // An edge moved by a pixel: whole pixels.
  EXPECT_EQ(ask(0, 7, 2, {7, 13, 72, 146}), 1);
  EXPECT_TRUE(panelCalled("OperfaceSetParameter sel 7.00 13.00 72.00 146.00"));

  MappedView& get = mapping(kDevIfScnParaGet, sizeof(DevIfScnPara));
  ASSERT_EQ(msg::sendMessage(w, DIF_GETSNPR, 0, 0), plat::ipc::Result::Ok);
  DevIfScnPara got;
  std::memcpy(&got, get.data(), sizeof got);
  EXPECT_EQ(got.Flag, 1);
  EXPECT_EQ(got.Para.Head.Resolution, 7);
  EXPECT_EQ(got.Para.Area.Left, 7u);
  EXPECT_EQ(got.Para.Head.Values[1], 128);
  EXPECT_EQ(got.Para.PaperSize, 2);  // from the block's byte 43
  EXPECT_EQ(got.Para.Area.Bottom, 146u);
}

TEST_F(HostProcessTest, ScanRequestsGoToTheSourceOrFailCleanly) {
  // Destination 1 without an event window, then with one that is busy once.
  const msg::HWND w = openSource();
  msg::postMessage(w, MIF_FINALSCANREQ, 0, 0);
  EXPECT_TRUE(panelCalled("OperfaceErrorMsg 9"));
  EventWindow events({{2, 0}, {0, 1}});
  enable(w, events);
  msg::postMessage(w, MIF_FINALSCANREQ, 0, 0);
  ASSERT_TRUE(pumpUntil([&] { return events.asked.size() == 2; }));
  EXPECT_EQ(events.asked, (std::vector<uint32_t>{TIF_READY, TIF_READY}));
  // The band is not started yet: the reply says so and no done flag follows.
  MappedView& band = mapping(kDevIfFileMapScn, sizeof(DevIfFileMapScn));
  FileMapping m;
  MappedView reply;
  ASSERT_EQ(FileMapping::open(kDevIfMsgProcRtnCd, m), plat::ipc::Result::Ok);
  ASSERT_EQ(m.map(reply), plat::ipc::Result::Ok);
  reply.data()[0] = 7;
  ASSERT_EQ(msg::sendMessage(w, DIF_FILEMAPSCN, 0, 0), plat::ipc::Result::Ok);
  EXPECT_EQ(reply.data()[0], 0);
  EXPECT_EQ(band.data()[1], 0);
  // A band end that no band of the host's sent changes nothing.
  band.data()[0] = 2;
  ASSERT_EQ(msg::sendMessage(w, DIF_FMSCNEND, 0, 0x1234), plat::ipc::Result::Ok);
  EXPECT_EQ(band.data()[0], 2);
  EXPECT_EQ(band.data()[1], 0);

  // The palette of the 16-grey type, and none for a type that does not exist.
  MappedView& palette = mapping(kDevIfColorPalette, sizeof(DevIfColorPalette));
  palette.data()[1] = 3;
  ASSERT_EQ(msg::sendMessage(w, DIF_GETCLRPAL, 0, 0), plat::ipc::Result::Ok);
  EXPECT_EQ(palette.data()[0], 1);
  EXPECT_EQ(plat::bytes::le16(palette.data() + 2), 16u);
  EXPECT_EQ(palette.data()[4 + 3 * 15], 255);
  palette.data()[0] = 0;
  palette.data()[1] = 99;
  ASSERT_EQ(msg::sendMessage(w, DIF_GETCLRPAL, 0, 0), plat::ipc::Result::Ok);
  EXPECT_EQ(palette.data()[0], 0);
  dropMappings();
  // A mapping smaller than its record is not read or written.
  MappedView& small = mapping(kDevIfScnParaSet, 10);
  small.data()[0] = 5;
  ASSERT_EQ(msg::sendMessage(w, DIF_SETSNPR, 0, 0), plat::ipc::Result::Ok);
  EXPECT_EQ(small.data()[0], 5);
  // No preview yet: the prescan fails as one that could not start.
  msg::postMessage(w, MIF_PRESCANREQ, 0, 0);
  EXPECT_TRUE(panelCalled("OperfaceErrorMsg 8"));
  msg::sendMessage(w, DIF_GETCLRPAL, 0, 0);
  EXPECT_NE(traceText().find("[Device I/F Procedure] DIF_PRESCNEND process end"), std::string::npos);
  // A mapping that is not there: the panel's box.
  const int boxes = calls("OperfaceErrorMsg 9");
  ASSERT_EQ(msg::sendMessage(w, DIF_GETDEVIF, 0, 0), plat::ipc::Result::Ok);
  EXPECT_EQ(calls("OperfaceErrorMsg 9"), boxes + 1);
}

TEST_F(HostProcessTest, EnablingWithoutThePanelScansAtOnce) {
  const msg::HWND w = openSource({"OPERFACE_STANDIN_DESTINATION=0"});
  EventWindow events({{0, 1}});
  enable(w, events, 0);
  // Destination 0 asks for a scan into a file, which is not offered yet.
  EXPECT_TRUE(panelCalled("OperfaceErrorMsg 8"));
  EXPECT_TRUE(events.asked.empty());
  EXPECT_EQ(calls("OperfaceOpenUI 1"), 0);
}

TEST_F(HostProcessTest, AFailedRestoreAnswersTheOpenWithZeroAndCloses) {
  MappedView& reply = mapping(kDevIfMsgProcRtnCd, 1);
  reply.data()[0] = 9;
  plat::process::Process& p = start({"-T"}, {"SCANHOST_RESTORE_FAILS=1"});
  const msg::HWND w = window(p.id());
  ASSERT_NE(w, 0u);
  msg::postMessage(w, DIF_OPENDS, 0, 0);
  EXPECT_TRUE(ended(p));
  EXPECT_EQ(reply.data()[0], 0);
  EXPECT_NE(traceText().find("[Device I/F Procedure] DIF_CLOSEDS process start"), std::string::npos);
}

TEST_F(HostProcessTest, AVersionOnePanelHasNoPaperByte) {
  linkTestLibrary("OperfaceStandInV1.so", "Operface.so");
  setKey("Manmachine Interface", "Version", "1");
  const msg::HWND w = openSource();
  MappedView& set = mapping(kDevIfScnParaSet, sizeof(DevIfScnPara));
  DevIfScnPara request{};
  request.Para.Head.ImageType = 2;
  request.Para.PaperSize = 200;  // ignored: the block has no paper byte
  request.Para.Area = {1, 2, 3, 4};
  std::memcpy(set.data(), &request, sizeof request);
  ASSERT_EQ(msg::sendMessage(w, DIF_SETSNPR, 0, 0), plat::ipc::Result::Ok);
  EXPECT_EQ(set.data()[0], 1);
  MappedView& get = mapping(kDevIfScnParaGet, sizeof(DevIfScnPara));
  get.data()[1 + 41] = 0x55;
  ASSERT_EQ(msg::sendMessage(w, DIF_GETSNPR, 0, 0), plat::ipc::Result::Ok);
  DevIfScnPara got;
  std::memcpy(&got, get.data(), sizeof got);
  EXPECT_EQ(got.Flag, 1);
  EXPECT_EQ(got.Para.Head.ImageType, 2);
  EXPECT_EQ(got.Para.PaperSize, 0x55);  // as the source wrote it
  EXPECT_EQ(got.Para.Area.Left, 1u);    // from the block's bytes 43 to 58
  EXPECT_EQ(got.Para.Area.Bottom, 4u);
  // A prescan request needs the newer panel.
  msg::postMessage(w, MIF_PRESCANREQ, 0, 0);
  msg::sendMessage(w, DIF_GETDEVIF, 0, 0);
  EXPECT_EQ(calls("OperfaceErrorMsg 8"), 0);
}

TEST(ScanHostCommandLine, OnlyAnExactDashTIsTwainMode) {
  struct Case {
    std::vector<std::string> args;
    uint8_t mode;
  };
  const Case cases[] = {{{"-T"}, MMSO_TWAIN},        {{"-t"}, MMSO_STANDALONE},        {{"-T "}, MMSO_STANDALONE},
                        {{}, MMSO_STANDALONE},        {{"/x/ScanHost", "-T"}, MMSO_STANDALONE}, {{"-T", ""}, MMSO_STANDALONE}};
  for (const Case& c : cases) EXPECT_EQ(scanhost::ExecModeOf(c.args), c.mode) << c.args.size();
}

}  // namespace
