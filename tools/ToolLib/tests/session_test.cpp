// The session against the real device data service, started as its own
// process in front of the simulated device, with the session on the
// test's Qt thread (offscreen: boxes take the script's answers).
#include <testkit/mfp_service_fixture.h>

#include <toollib/mfp_log.h>
#include <toollib/mfp_session.h>

#include <plat/message.h>
#include <plat/registry.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>

#include <testkit/qt_app.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace reg = plat::registry;
namespace sc = plat::ui::script;
using toollib::CMfpLog;
using toollib::CMfpSession;
using toollib::kLocPrnReg;

const std::string kUel = "\x1b%-12345X";

// The session is handed plain texts with no keys, so their order ties each one to its occasion;
// moving one would put the wrong words in a box. Two are formats: "Class5 %d-%d" becomes "Class5
// 4103-1" and "Code %s" becomes "Code M1234" in the tests below.
std::vector<std::string> Messages() {
  std::vector<std::string> texts = {"Class1", "Printer busy", "Scanner busy", "Fax busy", "Status busy",
                                    "SetupIn busy", "SetupOut busy", "Other busy", "Class3", "Class4",
                                    "Class5 %d-%d", "No reply", "Code %s", "Online", "Offline", "UnSupport"};
  return texts;
}

// Registers one device, points the session at it and leaves the service unstarted, so that a test
// can prepare the simulated device first or do without the service. Script failures are collected
// while a test runs and judged once in TearDown.
class ToolSessionTest : public testkit::MfpServiceTest {
 protected:
  void SetUp() override {
    MfpServiceTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    testkit::qtApp();
    sc::setFailureHandler([this](const std::string& what) { unexpected.push_back(what); });
    ASSERT_NO_FATAL_FAILURE(registerDevice("SOFTWARE\\Norvalent\\Mfp\\Version1\\Devices", "MFP", 1, "COM1"));
    log.SetPath(root() + "/", "SETNG_CM.LOG");
    session.SetLog(&log);
    session.SetMessages(Messages());
    session.SetTitle("Settings");
    session.SetPrnRegParam(50);
    session.SetBufferSize(256);
    // Minutes: one minute is 30 rounds of two seconds. Tests about time-outs set their own values.
    session.SetReceiveTimeOut(1, 1);
    session.SetRegKey("SOFTWARE\\Norvalent\\Mfp");
    session.SetDeviceName("MFP");
    // Comes last, since it looks up the device registered above by the key and name just set.
    ASSERT_TRUE(session.ReadDevice());
  }
  // The session closes while the service is still there to answer, and the handler is taken away
  // because it captures this fixture.
  void TearDown() override {
    session.Close();
    MfpServiceTest::TearDown();
    sc::setFailureHandler({});
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(unexpected.empty()) << unexpected.front();
  }
  // An ASSERT leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
  // stop as well.
  void OpenSession() {
    ASSERT_NO_FATAL_FAILURE(startService());
    ASSERT_EQ(session.Open(), 0);
  }
  // Reads the whole log as it stands now; a log that does not exist yet gives an empty string.
  std::string LogText() const {
    std::stringstream s;
    s << std::ifstream(log.Path()).rdbuf();
    return s.str();
  }

  // Declared before the session, which holds a pointer to it: members are destroyed in reverse
  // order, so the log outlives the session.
  CMfpLog log;
  CMfpSession session;
  std::vector<std::string> unexpected;
};

TEST_F(ToolSessionTest, OpensReadsTheIdentifierAndCarriesEveryCommand) {
  mfp->with([](devsim::MfpDeviceState& s) {
    s.textObjects["SYSTEM"] = "DATE=1\r\nTIME=2\r\n";
    s.textObjects["JOURNAL"] = "NO=1\tTO=5\r\n";
    s.binaryObjects["LOGO"] = {1, 2, 0, 3};
    s.printLists = {"SETTING"};
  });
  ASSERT_NO_FATAL_FAILURE(OpenSession());
  EXPECT_NE(session.SessionId(), 0u);
  EXPECT_FALSE(session.PrnName().IsAllLineFeeds());

  EXPECT_EQ(session.InfoIDRetry(), 1);
  EXPECT_EQ(session.DeviceId(), "NORVALENT MFP");
  std::vector<std::string> lines;
  EXPECT_EQ(session.DCTTextUploadRetry("SYSTEM", lines), 1);
  // The line ends are stripped on the way in, and the download below puts CR LF after each line
  // again.
  EXPECT_EQ(lines, (std::vector<std::string>{"DATE=1", "TIME=2"}));
  EXPECT_EQ(session.DCTTextDownloadRetry("SYSTEM", {"DATE=7", "TIME=8"}), 1);
  EXPECT_EQ(mfp->with([](devsim::MfpDeviceState& s) { return s.textObjects["SYSTEM"]; }), "DATE=7\r\nTIME=8\r\n");
  EXPECT_EQ(session.DCTJournalRetry("JOURNAL", lines), 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"NO=1\tTO=5"}));
  // The journal read above replaced the two lines already in the vector; the list commands add to
  // it instead, which the kept entry shows.
  lines = {"kept"};
  EXPECT_EQ(session.DCTTextListRetry(lines), 1);
  ASSERT_GE(lines.size(), 3u) << "appended to what the list held";
  EXPECT_EQ(lines[0], "kept");
  std::vector<uint8_t> data;
  EXPECT_EQ(session.DCTBinUploadRetry("LOGO", data), 1);
  EXPECT_EQ(data, (std::vector<uint8_t>{1, 2, 0, 3}));
  // The name is passed by reference and comes back in capitals, as it was sent to the device.
  std::string object = "logo2";
  // A zero and a CR LF inside the data show that binary content goes by its length and not by
  // terminators or lines.
  const uint8_t bytes[] = {9, 0, 13, 10};
  EXPECT_EQ(session.DCTBinDownloadRetry(object, bytes, sizeof bytes), 1);
  EXPECT_EQ(object, "LOGO2");
  EXPECT_EQ(mfp->with([](devsim::MfpDeviceState& s) { return s.binaryObjects["LOGO2"]; }),
            (std::vector<uint8_t>{9, 0, 13, 10}));
  EXPECT_EQ(session.DCTBinListRetry(lines), 1);
  EXPECT_FALSE(lines.empty());
  EXPECT_EQ(session.DCTListPrintRetry("SETTING"), 1);

  // An exact match in order: one command per call, so nothing was repeated or sent in addition.
  EXPECT_EQ(deviceCommands(), (std::vector<std::string>{
                            "@MFP INFO ID",
                            "@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=TEXT OBJ=SYSTEM",
                            "@MFP DOWNLOADDATA COMPANY=\"RQTN\" ATTR=TEXT OBJ=SYSTEM",
                            "@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=TEXT OBJ=JOURNAL",
                            "@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=TEXT EXT=CFG",
                            "@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=BINARY OBJ=LOGO",
                            "@MFP DOWNLOADDATA COMPANY=\"RQTN\" ATTR=BINARY OBJ=LOGO2",
                            "@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=TEXT EXT=BIN",
                            "@MFP LISTPRINT SETTING",
                        }));
  EXPECT_TRUE(session.RequestIdsInUse().empty());
  // Close gives 1 when it ended a session and 0 when there was none, so a second call does no
  // harm.
  EXPECT_EQ(session.Close(), 1);
  EXPECT_EQ(session.SessionId(), 0u);
  EXPECT_EQ(session.Close(), 0);
}

// The Retry methods return 1 for success, -1 for an object the device does not know (UNDEF) and 0
// for other device codes. Either failure shows one box with only an OK answer, as the same request
// would not be repeated.
TEST_F(ToolSessionTest, DeviceCodesAreReportedOnceAndUnknownObjectsGiveMinusOne) {
  mfp->with([](devsim::MfpDeviceState& s) { s.objectCodes["BUSY"] = "M1234"; });
  ASSERT_NO_FATAL_FAILURE(OpenSession());
  sc::Script script;
  script.messageBox(plat::ui::id::Ok, "UnSupport").messageBox(plat::ui::id::Ok, "Code M1234");
  // The old entry shows that a failed upload still empties the caller's list.
  std::vector<std::string> lines{"old"};
  EXPECT_EQ(session.DCTTextUploadRetry("NOSUCH", lines), -1);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(session.DCTTextDownloadRetry("BUSY", {"A=1"}), 0);
  EXPECT_EQ(session.LastCode(), "M1234");
  EXPECT_EQ(script.unanswered(), 0u);
  ASSERT_EQ(script.asked().size(), 2u);
  EXPECT_EQ(script.asked()[1].caption, "Settings");
  const std::string text = LogText();
  EXPECT_NE(text.find("DCTTextUpload : Error CODE:UNDEF"), std::string::npos) << text;
  // A missing log line would give npos on the left and fail the comparison too.
  EXPECT_LT(text.find("DCTTextDownload : Error CODE:M1234"), text.find("Code M1234")) << "logged before the box";
}

TEST_F(ToolSessionTest, NamesAndLinesThatWouldEndTheCommandAreRefusedUnsent) {
  ASSERT_NO_FATAL_FAILURE(OpenSession());
  std::vector<std::string> lines;
  std::vector<uint8_t> data;
  // A blank, a line end followed by a second command, an escape sequence and an empty name: the
  // first three would change the command line the name is put into.
  for (const std::string& bad : std::vector<std::string>{"A B", "A\r\n@MFP LISTPRINT X", "A\x1b%-12345X", ""}) {
    EXPECT_EQ(session.DCTTextUpload(bad, lines), -1);
    EXPECT_EQ(session.DCTJournal(bad, lines), -1);
    EXPECT_EQ(session.DCTBinUpload(bad, data), -1);
    EXPECT_EQ(session.DCTListPrint(bad), -1);
    EXPECT_EQ(session.DCTTextDownload(bad, {}), -1);
  }
  // The lines of the text are checked as well as the name, and a bare LF is enough to refuse one.
  // The plain method answers -1, the Retry method 0.
  EXPECT_EQ(session.DCTTextDownload("SYSTEM", {"A=1\r\n@MFP LISTPRINT X"}), -1);
  EXPECT_EQ(session.DCTTextDownloadRetry("SYSTEM", {"A=1\nB=2"}), 0) << "refused without a box";
  EXPECT_TRUE(deviceCommands().empty());
}

TEST_F(ToolSessionTest, BinaryRepliesWithoutOrWithTooLargeALengthAreRefused) {
  ASSERT_NO_FATAL_FAILURE(OpenSession());
  // Raw replies are looked up by the full command line, so this has to match what the session
  // sends, character for character.
  const std::string line = "@MFP UPLOADDATA COMPANY=\"RQTN\" ATTR=BINARY OBJ=";
  mfp->with([&](devsim::MfpDeviceState& s) {
    s.rawReplies[line + "NOLEN"] = line + "NOLEN\r\nCODE=M0000\r\n\x0c";
    s.rawReplies[line + "LONG"] = line + "LONG\r\nCODE=M0000\r\nDATALEN=99\r\nabc";
    s.rawReplies[line + "EXACT"] = line + "EXACT\r\nCODE=M0000\r\nDATALEN=3\r\nabc";
  });
  std::vector<uint8_t> data;
  EXPECT_EQ(session.DCTBinUploadRetry("NOLEN", data), 0) << "no box for a missing length";
  // The service itself refuses a reply shorter than its length.
  EXPECT_NE(session.DCTBinUpload("LONG", data), 0);
  // The plain method returns 0 for success, where its Retry counterpart returns 1.
  EXPECT_EQ(session.DCTBinUpload("EXACT", data), 0);
  EXPECT_EQ(std::string(data.begin(), data.end()), "abc");
  EXPECT_NE(LogText().find("DCTBinUpload NOTHING DATALEN"), std::string::npos);
}

// The first request is given up at once, but its id stays in use because the reply may still come.
// It arrives after 600 ms, while the identifier is being waited for; the session must not take it
// for that answer, and frees its id on dropping it.
TEST_F(ToolSessionTest, ALateReplyIsDroppedWhileALaterStepWaits) {
  mfp->with([](devsim::MfpDeviceState& s) {
    s.textObjects["SYSTEM"] = "A=1\r\n";
    s.replyDelayMs = 600;
  });
  // The service reads a reply three times, this far apart: it waits out the
  // device's delay, so that the first reply comes after the session gave up.
  session.SetPrnRegParam(500);
  ASSERT_NO_FATAL_FAILURE(OpenSession());
  sc::Script script;
  script.messageBox(plat::ui::id::Cancel, "No reply");
  // Zero rounds make the session give up without waiting. Set only after Open, which needs its
  // normal time-out.
  session.SetReceiveTimeOut(0, 0);
  std::vector<std::string> lines;
  EXPECT_EQ(session.DCTTextUploadRetry("SYSTEM", lines), 0) << "given up: no second box";
  EXPECT_EQ(session.RequestIdsInUse().size(), 1u);
  // The next step must outlast the delay of 600 ms, or the late reply would not be seen.
  session.SetReceiveTimeOut(1, 1);
  EXPECT_EQ(session.InfoIDRetry(), 1);
  EXPECT_EQ(session.DeviceId(), "NORVALENT MFP");
  EXPECT_TRUE(session.RequestIdsInUse().empty()) << "the late reply's id was freed too";
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(ToolSessionTest, AServiceKilledDuringARequestIsToldAtOnceAndTheNextCommandOpensAnew) {
  // The device is slow, so that the service dies while the send waits for
  // its answer; the receive time-out is a minute, far beyond the test.
  mfp->with([](devsim::MfpDeviceState& s) {
    s.textObjects["SYSTEM"] = "A=1\r\n";
    s.replyDelayMs = 60000;
  });
  ASSERT_NO_FATAL_FAILURE(OpenSession());
  // Taken before the thread starts, so that the thread needs only the number and not the fixture's
  // process object.
  const pid_t service = static_cast<pid_t>(host.child().id());
  // The download below blocks the test's thread, so a second one watches for the command to reach
  // the device and kills the service then. Killing it earlier would test a failed send and not a
  // lost answer.
  std::thread killer([&] {
    const auto sent = [&] {
      for (const std::string& c : deviceCommands())
        if (c.find("DOWNLOADDATA") != std::string::npos) return true;
      return false;
    };
    if (testkit::waitUntil(sent, std::chrono::seconds(60))) ::kill(service, SIGKILL);
  });
  sc::Script script;
  // Not "No reply" after the minute: the service's end, with Retry.
  script.messageBox(plat::ui::id::Cancel, "Class5 4103-1");
  const int sent = session.DCTTextDownloadRetry("SYSTEM", {"A=2"});
  // Joined before the results are checked: an ASSERT that returned with the thread still joinable
  // would end the whole test program.
  killer.join();
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(script.unanswered(), 0u);
  ASSERT_EQ(script.asked().size(), 1u);
  // The mask leaves the icon alone, so the buttons in the style do not matter here.
  EXPECT_EQ(script.asked()[0].style & 0xF0, plat::ui::mb::IconWarning);
  EXPECT_TRUE(session.LetGo()) << "the dead service's channels are let go";

  // A service started again (its channels free of this session's) takes a
  // new session; the device itself may still be busy with the dead
  // service's transfer, which is the device's affair.
  ASSERT_NO_FATAL_FAILURE(startService());
  EXPECT_TRUE(session.ReopenWhenServiceRuns());
  EXPECT_FALSE(session.LetGo());
  EXPECT_NE(session.SessionId(), 0u);
}

TEST_F(ToolSessionTest, TheProgressOfAReadAndAWrite) {
  // Past two of the service's 32 KB progress steps each way (every message
  // costs the session a round of its wait).
  std::vector<uint8_t> big(70000);
  // The pattern runs through all 256 byte values, zero and line ends among them, before it
  // repeats.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  mfp->with([&](devsim::MfpDeviceState& s) { s.binaryObjects["BIG"] = big; });
  ASSERT_NO_FATAL_FAILURE(OpenSession());
  std::vector<std::pair<int, int>> calls;
  session.SetProgress([&](int done, int total) { calls.emplace_back(done, total); });
  std::vector<uint8_t> data;
  ASSERT_EQ(session.DCTBinUploadRetry("BIG", data), 1);
  EXPECT_EQ(data, big);
  ASSERT_GE(calls.size(), 2u);
  // A read starts with no figures, -1 and -1, whereas a write knows its total from the first call
  // and starts at 0.
  EXPECT_EQ(calls.front(), std::make_pair(-1, -1));
  EXPECT_EQ(calls.back().second, -1) << "the bar ends full";
  calls.clear();
  std::string object = "BIG2";
  ASSERT_EQ(session.DCTBinDownloadRetry(object, big.data(), big.size()), 1);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().first, 0);
  // The total is more than the 70000 bytes of data, so a bar must take its range from the callback
  // and not from the object's size.
  EXPECT_GT(calls.front().second, static_cast<int>(big.size()));
  for (const auto& [done, total] : calls) EXPECT_LE(done, calls.front().second);
}

// The failed Open reports itself, once, and leaves no session behind: Close then finds nothing to
// end and returns 0.
TEST_F(ToolSessionTest, WithoutTheServiceOpenFailsWithOneMessage) {
  sc::Script script;
  script.messageBox(plat::ui::id::Ok, "Class5 1-1");
  EXPECT_EQ(session.Open(), -1);
  EXPECT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].style & 0xF0, plat::ui::mb::IconWarning);
  EXPECT_NE(LogText().find("Class5 1-1"), std::string::npos);
  EXPECT_EQ(session.Close(), 0);
}

// The same error and the same answer give 1 without a quit and 0 with one waiting, so that a
// program told to end does not go on retrying.
TEST_F(ToolSessionTest, RetryWithAQuitQueuedCountsAsCancel) {
  sc::Script script;
  script.messageBox(plat::ui::id::Retry, "Printer busy").messageBox(plat::ui::id::Retry, "Printer busy");
  EXPECT_EQ(session.ReportServiceError(0x20001, kLocPrnReg), 1);
  plat::message::postQuitMessage(0);
  EXPECT_EQ(session.ReportServiceError(0x20001, kLocPrnReg), 0);
  plat::message::Msg quit;
  // Takes the quit out of the queue, which later tests on this thread share.
  plat::message::peekMessage(quit, plat::message::Peek::Remove);
}

}  // namespace
