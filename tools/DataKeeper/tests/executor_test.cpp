// The request executor against the simulated device through FaxProto: the
// library bound by name, status queries of a busy device, replies of every
// shape, long transfers with progress, the off-line channel, power save and
// the fax-waiting notice.
#include "device_fixture.h"

#include "datakeeper/reply_reading.h"

#include <plat/message.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/registry.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

namespace datakeeper::testing {
namespace {

// A data type is a kind combined with an open type. These three share the open type and differ
// only in the kind.
constexpr uint32_t kTextTransfer = kCfpKindTransfer | kCfpOpenStatus;
constexpr uint32_t kStatusQuery = kCfpKindStatusQuery | kCfpOpenStatus;
constexpr uint32_t kStatusPoll = kCfpKindStatusPoll | kCfpOpenStatus;

using ExecutorTest = DeviceTest;

// Gives the result code of an open or a close answer. An accessor gives null for a message with
// another id, so the two can be tried in turn. 0xBADBAD stands for neither and equals none of the
// codes that the tests expect.
uint32_t PortResult(const std::vector<uint8_t>& bytes) {
  CDICMessage m(const_cast<uint8_t*>(bytes.data()), bytes.size());
  if (const DIC_OPEN_RES_INFO_CFP* open = m.Data() ? m.Data()->OpenResInfo() : nullptr) return open->dwDicError;
  if (const DIC_CLOSE_RES_INFO_CFP* close = m.Data() ? m.Data()->CloseResInfo() : nullptr) return close->dwDicError;
  return 0xBADBAD;
}

TEST_F(ExecutorTest, TheLibraryIsBoundByNameAndLoadedOnceItIsThere) {
  ASSERT_NO_FATAL_FAILURE(start());
  CDICMessageAutoBuff open, close;
  ASSERT_TRUE(BuildPortOpenReq(open, kCfpPortName) && BuildPortCloseReq(close, kCfpPortName));
  std::vector<uint8_t> answer;
  // Without MfpCtrl.cfg there is no key, then no library in the folder the
  // key names.
  const std::string cfg = chain.folder(kMfpCtrlCfgName);
  ASSERT_EQ(::unlink(cfg.c_str()), 0);
  // Run succeeds although the open fails: the executor does answer, and the failure is in the
  // answer's code.
  ASSERT_TRUE(Run(open, answer));
  EXPECT_EQ(PortResult(answer), DIC_ERR_START_FAILED);
  EXPECT_TRUE(trace.Contains("Failed to Open RegSubKey!"));
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the executor reads it.
  std::ofstream(cfg) << "[initialization]\nsubkey=" << chain.installed.subkey << "\n";
  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine, chain.installed.subkey, key),
            plat::registry::Result::Ok);
  const std::string empty = rootPath("empty");
  ASSERT_TRUE(plat::path::ensureFolder(empty));
  // The key now exists and names a folder that exists but holds no library, so the failure moves
  // on from the registry to the loading.
  key.setString("Directory Path", empty);
  ASSERT_TRUE(Run(open, answer));
  EXPECT_EQ(PortResult(answer), DIC_ERR_START_FAILED);
  EXPECT_TRUE(trace.Contains("LoadLibrary[" + plat::path::join(empty, kFaxProtoName) + "] failed."));
  EXPECT_FALSE(executor->IsLibStarted());
  // The next request after the library is in place succeeds.
  key.setString("Directory Path", chain.installed.folder);
  // The same executor is used throughout, so an earlier failure must not be remembered: the
  // settings are looked up again for a new open.
  ASSERT_TRUE(Run(open, answer));
  EXPECT_EQ(PortResult(answer), DIC_ERR_SUCCESS);
  EXPECT_TRUE(executor->IsLibStarted());
  EXPECT_TRUE(trace.Contains("-- calling MfpCtlStart --"));
  ASSERT_TRUE(Run(open, answer));
  EXPECT_EQ(PortResult(answer), DIC_ERR_SUCCESS) << "started already";
  ASSERT_TRUE(Run(close, answer));
  EXPECT_EQ(PortResult(answer), DIC_ERR_SUCCESS);
  // A single close is enough, although open was answered with success twice; the opens are not
  // counted.
  EXPECT_FALSE(executor->IsLibStarted());
  // A request for another port is no request of this executor's.
  CDICMessageAutoBuff other;
  ASSERT_TRUE(BuildPortOpenReq(other, "COM1"));
  // Here there is no answer at all, unlike the failed opens above, which were answered with an
  // error code.
  EXPECT_FALSE(Run(other, answer));
}

TEST_F(ExecutorTest, ABusyDeviceGetsTheLocalStatusAnswerOrItsOpenFailure) {
  ASSERT_NO_FATAL_FAILURE(start());
  struct Case {
    int32_t status;
    // For a status query, -1 and -22 count as success with a status text made up locally, whereas
    // -24 comes back as the open failure 0x40024 with no text.
    uint32_t result;
    const char* code;
  } cases[] = {{-1, DIC_ERR_SUCCESS, "MS900"}, {-22, DIC_ERR_SUCCESS, "MS940"}, {-24, 0x40024, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Clears the refusal set by the previous round before the next status is put in place.
    mfp->allowOpens();
    mfp->refuseOpens(c.status);
    const SendAnswer a = Send(kStatusQuery, "");
    ASSERT_TRUE(a.answered);
    EXPECT_EQ(a.dicError, c.result);
    EXPECT_EQ(a.cfpDataType, kStatusQuery);
    if (c.code) {
      EXPECT_EQ(a.reply.size(), 56u);
      EXPECT_NE(a.reply.find(std::string("CODE=") + c.code + "\r\n"), std::string::npos) << a.reply;
    } else {
      EXPECT_EQ(a.reply, "");
    }
  }
  mfp->allowOpens();
  SendAnswer a = Send(kStatusQuery, "");
  EXPECT_EQ(a.dicError, DIC_ERR_SUCCESS);
  EXPECT_EQ(a.reply, "@MFP INFO STATUS\r\nCODE=M1000\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n\f");
  // An open type with no data format is refused before a channel opens.
  const size_t opens = runs(mfp::DirectChOpen);
  a = Send(kCfpKindTransfer, MfpCommand("@MFP INFO ID"));
  EXPECT_EQ(a.dicError, DIC_ERR_OPEN_FAILED);
  EXPECT_EQ(runs(mfp::DirectChOpen), opens);
  EXPECT_TRUE(trace.Contains("invalid open type 0x0"));
}

TEST_F(ExecutorTest, RepliesOfEveryShapeAreReadOrRefused) {
  ASSERT_NO_FATAL_FAILURE(start());
  // The interval for waiting on a reply. The reply delayed by 60 falls within one such interval;
  // the one delayed by 5000 is given up as no reply.
  dummyReadMs = 100;
  const std::string journal(5000, 'j');
  std::string logo(70000, '\0');
  // The pattern runs through all 256 byte values, zero and form feed among them, so a reader that
  // ended a binary reply at either would return too little.
  for (size_t i = 0; i < logo.size(); ++i) logo[i] = static_cast<char>(i * 7);
  dev([&](devsim::MfpDeviceState& s) {
    s.textObjects["JOURNAL"] = journal + "\r\n";
    s.binaryObjects["LOGO"].assign(logo.begin(), logo.end());
  });
  const std::string id = "@MFP INFO ID";
  const std::string head = "@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=BINARY OBJ=LOGO\r\nCODE=M0000\r\n";
  // A reply with DATALEN ends by count and must match it exactly: 5 announced and 6 sent is broken
  // off. Other replies end with a form feed. A length of ten digits does not count as a DATALEN,
  // so that reply is read as text, while nine digits are taken as a length and refused for their
  // size.
  struct Case {
    const char* what;
    std::string line;
    std::string raw;  // "" for the device's own reply
    size_t chunk;
    uint32_t delayMs;
    uint32_t result;
    std::string reply;
  } cases[] = {
      {"a text reply in five chunks", "@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=TEXT OBJ=JOURNAL", "", 1100, 0,
       DIC_ERR_SUCCESS,
       "@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=TEXT OBJ=JOURNAL\r\nCODE=M0000\r\n" + journal + "\r\n\f"},
      {"a binary reply in three chunks", "@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=BINARY OBJ=LOGO", "", 0, 0,
       DIC_ERR_SUCCESS, head + "DATALEN=70000\r\n" + logo},
      {"ready after one wait", id, "", 0, 60, DIC_ERR_SUCCESS, id + "\r\n\"NORVALENT MFP\"\r\n\f"},
      {"never ready", id, "", 0, 5000, DIC_ERR_NO_REPLY, ""},
      {"no form feed", id, id + "\r\n\"X\"\r\n", 0, 0, DIC_ERR_NO_REPLY, ""},
      {"binary, exact", id, id + "\r\nDATALEN=5\r\nabcde", 0, 0, DIC_ERR_SUCCESS, id + "\r\nDATALEN=5\r\nabcde"},
      {"binary, a byte too many", id, id + "\r\nDATALEN=5\r\nabcdef", 0, 0, DIC_ERR_BROKEN_OFF, ""},
      {"ten digits are text", id, id + "\r\nDATALEN=1234567890\r\nab\f", 0, 0, DIC_ERR_SUCCESS,
       id + "\r\nDATALEN=1234567890\r\nab\f"},
      {"nearly a gigabyte announced", id, id + "\r\nDATALEN=999999999\r\nabc", 0, 0, DIC_ERR_BROKEN_OFF, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dev([&](devsim::MfpDeviceState& s) {
      // The device state outlives a round. Without the clear, a canned reply to "@MFP INFO ID"
      // would also answer the later cases that use the same line.
      s.rawReplies.clear();
      if (!c.raw.empty()) s.rawReplies[c.line] = c.raw;
      s.chunkBytes = c.chunk;
      s.replyDelayMs = c.delayMs;
    });
    const SendAnswer a = Send(kTextTransfer, MfpCommand(c.line));
    ASSERT_TRUE(a.answered);
    EXPECT_EQ(a.dicError, c.result);
    // Compared inside EXPECT_TRUE so that a mismatch prints the size and not 70,000 bytes of
    // binary data.
    EXPECT_TRUE(a.reply == c.reply) << a.reply.size() << " bytes";
  }
  EXPECT_TRUE(trace.Contains("a reply of 999999999 bytes is refused"));
}

TEST_F(ExecutorTest, LongTransfersPostProgressEvery32KBeforeTheAnswer) {
  ASSERT_NO_FATAL_FAILURE(start());
  constexpr uint32_t kBinaryWithProgress = kCfpKindTransfer | kCfpOpenBinary | kCfpWantProgress;
  const std::string data(102400, 'b');
  const std::string down = "@MFP DOWNLOADDATA COMPANY=\"RQTN\" ATTR=BINARY OBJ=LOGO";
  // The progress counts cover the whole command, header lines included, so the last value expected
  // below is command.size() and not 102400.
  const std::string command = kUel + down + "\r\nDATALEN=102400\r\n" + data;
  SendAnswer a = Send(kBinaryWithProgress, command);
  EXPECT_EQ(a.dicError, DIC_ERR_SUCCESS);
  EXPECT_EQ(a.reply, down + "\r\nCODE=M0000\r\n\f");
  std::vector<uint32_t> written;
  for (const DIC_SEND_PROGRESS_INFO_CFP& p : Progress()) {
    // Progress messages carry the success code while the transfer is still running, so that code
    // alone does not mean the transfer is finished.
    EXPECT_EQ(p.dwDicError, DIC_ERR_SUCCESS);
    written.push_back(p.dwWritten);
  }
  // At the start, at every 32,768 bytes written, and with the reply's first
  // chunk.
  EXPECT_EQ(written, (std::vector<uint32_t>{0, 32768, 65536, 98304, static_cast<uint32_t>(command.size())}));
  dev([&](devsim::MfpDeviceState& s) { EXPECT_EQ(s.binaryObjects["LOGO"].size(), data.size()); });

  // And back: the binary reply announces its length and comes in chunks.
  const std::string up = "@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=BINARY OBJ=LOGO";
  // Reads back the object that the download has just stored, so this half depends on the one
  // above.
  a = Send(kBinaryWithProgress, MfpCommand(up));
  const std::string header = up + "\r\nCODE=M0000\r\nDATALEN=102400\r\n";
  EXPECT_EQ(a.dicError, DIC_ERR_SUCCESS);
  EXPECT_TRUE(a.reply == header + data);
  std::vector<uint32_t> read;
  for (const DIC_SEND_PROGRESS_INFO_CFP& p : Progress()) {
    // Messages of type 0 do not belong to the binary reply and do not count towards its steps.
    if (p.dwDType == 0) continue;
    EXPECT_EQ(p.dwDType, kDicProgressBinaryReply);
    EXPECT_EQ(p.dwResBLen, 102400u);
    // The header lines are counted apart from the announced binary length.
    EXPECT_EQ(p.dwResTLen, header.size());
    read.push_back(p.dwRead);
  }
  // The reply ends before a fourth step at 131072, and its end posts no progress of its own, so
  // 98304 is the last.
  EXPECT_EQ(read, (std::vector<uint32_t>{32768, 65536, 98304}));
}

TEST_F(ExecutorTest, OffLineHoldsOneChannelForItsTransfers) {
  ASSERT_NO_FATAL_FAILURE(start());
  const std::string id = MfpCommand("@MFP INFO ID");
  ASSERT_EQ(OnOffLine(kDicOffLine), DIC_ERR_SUCCESS);
  // Taken after the off-line channel is open, so the counts below show only further opens.
  const size_t opens = runs(mfp::DirectChOpen);
  // The job number identifies the channel and is also its index in the device's own table, which
  // is checked further down.
  const uint16_t held = executor->JobNumber();
  EXPECT_TRUE(executor->IsOffLine() && executor->IsChannelOpen());
  // Asked again, the held channel answers.
  EXPECT_EQ(OnOffLine(kDicOffLine), DIC_ERR_SUCCESS);
  // Two transfers in a row, since the channel must survive the end of the first one.
  for (int i = 0; i < 2; ++i) {
    const SendAnswer a = Send(kCfpKindTransfer | kCfpOpenOffLine, id);
    EXPECT_EQ(a.dicError, DIC_ERR_SUCCESS);
    EXPECT_EQ(a.reply, "@MFP INFO ID\r\n\"NORVALENT MFP\"\r\n\f");
  }
  EXPECT_EQ(runs(mfp::DirectChOpen), opens);
  EXPECT_EQ(executor->JobNumber(), held);
  // Another open type runs on its own channel, then the held one is back.
  EXPECT_EQ(Send(kTextTransfer, id).dicError, DIC_ERR_SUCCESS);
  // One open for the text transfer and one to get the off-line channel back. The held channel had
  // to be closed first, so it returns under a new job number.
  EXPECT_EQ(runs(mfp::DirectChOpen), opens + 2);
  EXPECT_TRUE(executor->IsChannelOpen());
  EXPECT_EQ(executor->OpenType(), kCfpOpenOffLine);
  const uint16_t again = executor->JobNumber();
  // Looks at the device's side: the first channel is closed and not just forgotten by the
  // executor, and its successor is open.
  chain.fax->with([&](devsim::FaxState& s) {
    EXPECT_TRUE(s.channels[held].closed);
    EXPECT_TRUE(s.channels[again].open);
    EXPECT_EQ(s.channels[again].openParams, (std::vector<uint8_t>{0, 0, 0, 0x80, 2, 0}));
  });
  EXPECT_EQ(OnOffLine(kDicOnLine), DIC_ERR_SUCCESS);
  // Going on-line gives up both the state and the channel, while transfers of other open types had
  // left the executor off-line.
  EXPECT_FALSE(executor->IsOffLine() || executor->IsChannelOpen());
  chain.fax->with([&](devsim::FaxState& s) { EXPECT_FALSE(s.channels[again].open); });
}

TEST_F(ExecutorTest, AfterAPowerSaveCodePollsLeaveTheSleepingDeviceAlone) {
  // Set before start(), which brings the executor up with the options.
  options.numbers["Receive Timer3"] = 200;
  ASSERT_NO_FATAL_FAILURE(start());
  dev([](devsim::MfpDeviceState& s) { s.statusLines = "CODE=M1000\r\nCODE1=PS001\r\n"; });
  // The key "PS0" matches the code PS001 by its beginning. Seeing it in a reply is what makes
  // later polls hold back.
  SendAnswer a = Send(kStatusQuery, "", "", "PS0");
  EXPECT_EQ(a.dicError, DIC_ERR_SUCCESS);
  EXPECT_TRUE(executor->PowerSaveSeen());
  // The device would now report no power-save code. If a poll still reached it, the answer would
  // be a success, so the refusals below can only come from the executor.
  dev([](devsim::MfpDeviceState& s) { s.statusLines = "CODE=M1000\r\n"; });
  const size_t opens = runs(mfp::DirectChOpen);
  // Done twice, because a refused poll must not clear the remembered state.
  for (int i = 0; i < 2; ++i) {
    a = Send(kStatusPoll, "", "", "PS0");
    EXPECT_EQ(a.dicError, DIC_ERR_POWER_SAVE);
    EXPECT_EQ(a.reply, "");
  }
  EXPECT_EQ(runs(mfp::DirectChOpen), opens);
  // Awake, the device answers the power-save check's read with a zero byte
  // and the poll goes to it again.
  const uint8_t zero = 0;
  ASSERT_EQ(::write(chain.deviceFd(), &zero, 1), 1);
  a = Send(kStatusPoll, "", "", "PS0");
  EXPECT_EQ(a.dicError, DIC_ERR_SUCCESS);
  EXPECT_EQ(a.reply, "@MFP INFO STATUS\r\nCODE=M1000\r\n\f");
  EXPECT_FALSE(executor->PowerSaveSeen());
  // Only the poll itself opened a channel; the check that found the device awake did not need one.
  EXPECT_EQ(runs(mfp::DirectChOpen), opens + 1);
}

// The port controller's window, as a test sees it: the commands it got.
class PorterWindow {
 public:
  PorterWindow() {
    char caption[128] = {};
    // The window takes its title from the same PtlCtrl.cfg setting in the program folder, rather
    // than from a fixed text.
    plat::profile::getString("DisplayItem", "SchedulerCaption", "", caption, sizeof caption,
                             plat::path::join(plat::path::programFolder(), "PtlCtrl.cfg"));
    std::mutex started;
    std::condition_variable ready;
    bool made = false;
    // The window is created on the thread that runs its message loop. The title is a copy of the
    // caption, held by the thread's own function.
    thread_ = std::thread([&, title = std::string(caption)] {
      plat::message::Window w;
      plat::message::Window::create(
          "cPorter", title, [this](plat::message::HWND hwnd, uint32_t message, uint64_t wParam, int64_t lParam) {
            if (message == plat::message::WM_COMMAND) {
              std::lock_guard<std::mutex> g(lock_);
              commands_.push_back(wParam);
              got_.notify_all();
              return int64_t{0};
            }
            // Ends runMessageLoop, and with it the thread that the destructor waits for.
            if (message == plat::message::WM_CLOSE) plat::message::postQuitMessage(0);
            return plat::message::defWindowProc(hwnd, message, wParam, lParam);
          },
          w);
      {
        // The handle is stored before made is set, under the same lock, so the constructor returns
        // with hwnd_ already filled in.
        std::lock_guard<std::mutex> g(started);
        hwnd_ = w.handle();
        made = true;
      }
      ready.notify_all();
      // A window that could not be created still sets made, so the constructor does not wait for
      // ever; the thread then ends without a loop.
      if (!w) return;
      plat::message::runMessageLoop();
    });
    std::unique_lock<std::mutex> g(started);
    ready.wait(g, [&] { return made; });
  }
  // The close message comes first, as the thread would otherwise stay in its loop and join() would
  // never return. The join must be over before the members that the window procedure uses are
  // destroyed.
  ~PorterWindow() {
    if (hwnd_) plat::message::postMessage(hwnd_, plat::message::WM_CLOSE, 0, 0);
    thread_.join();
  }
  // The commands, once `last` has come (at most 10 s).
  std::vector<uint64_t> CommandsUntil(uint64_t last) {
    std::unique_lock<std::mutex> g(lock_);
    // On a timeout the commands received so far are returned, so the caller's comparison fails
    // instead of the test hanging.
    got_.wait_for(g, std::chrono::seconds(10), [&] { return !commands_.empty() && commands_.back() == last; });
    return commands_;
  }
  plat::message::HWND handle() const { return hwnd_; }

 private:
  // Started in the constructor's body, by which time the lock and the list declared below it exist
  // for the thread to use.
  std::thread thread_;
  plat::message::HWND hwnd_ = 0;
  std::mutex lock_;
  std::condition_variable got_;
  std::vector<uint64_t> commands_;
};

TEST_F(ExecutorTest, TheFaxWaitingCodeTellsThePortController) {
  ASSERT_NO_FATAL_FAILURE(start());
  // The window has to exist before the queries, as they are what sends it the command.
  PorterWindow porter;
  dev([](devsim::MfpDeviceState& s) { s.statusLines = "CODE=M1000\r\nCODE1=MF100\r\n"; });
  // An empty key never triggers; the fax key does.
  EXPECT_EQ(Send(kStatusQuery, "", "").dicError, DIC_ERR_SUCCESS);
  // "MF1" matches the beginning of MF100 in the device's status.
  EXPECT_EQ(Send(kStatusQuery, "", "MF1").dicError, DIC_ERR_SUCCESS);
  // A marker posted after both queries: what came before it is all there.
  constexpr uint64_t kMarker = 9999;
  ASSERT_EQ(plat::message::postMessage(porter.handle(), plat::message::WM_COMMAND, kMarker, 0),
            plat::message::Result::Ok);
  // 1280 appears once for two queries with the same device status, so only the one with the key
  // posted it. The marker went through the same window's queue and comes last.
  EXPECT_EQ(porter.CommandsUntil(kMarker), (std::vector<uint64_t>{1280, kMarker}));
}

}  // namespace
}  // namespace datakeeper::testing
