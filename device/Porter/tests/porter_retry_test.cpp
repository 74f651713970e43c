// The port controller as a real process against the simulated device that
// is busy, off, or whose remote line is busy: the fax is tried the
// installed number of times with the pause between, the journal tells the
// reason and the next try while the job waits, and the last try ends it
// failed, told by the notice once.  A fax watched when the port server is
// killed still ends with the device's outcome.
#include "porter_fixture.h"

#include <mfp/command_block.h>
#include <mfp/command_buffers.h>

#include <plat/path.h>
#include <plat/port.h>
#include <testkit/ports.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace porter::testing {
namespace {

size_t timesTold(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST_F(PorterTest, AFaxThatDidNotGoForAPassingReasonIsTriedTheInstalledNumberOfTimes) {
  struct Case {
    const char* what;
    const char* faults;
    const char* code;
  } cases[] = {
      {"the remote line is busy", "code 9 result 3\n", "1003"},
      {"the device is busy", "code 7 error 130\n", "130"},
      {"the device is off", "any silent 1000000\n", "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(startOneJobWith(c.faults));
    // While it waits: the reason of the try that did not go and the time of
    // the next, nobody told yet.
    EXPECT_TRUE(rowsBecome("Status, ErrCode, TryCount, TryCode", std::string("1 0 1 ") + c.code, 60))
        << sendRows("Status, ErrCode, TryCount, TryCode, NextTry") << log();
    EXPECT_NE(sendRows("CAST(NextTry AS INTEGER)"), "0");
    EXPECT_TRUE(peerLines().empty());
    // After the third try: failed with the reason, told once.
    EXPECT_TRUE(
        rowsBecome("Status, ErrCode, TryCount, CAST(NextTry AS INTEGER)", std::string("16 ") + c.code + " 3 0", 60))
        << sendRows("Status, ErrCode, TryCount, TryCode, NextTry") << log();
    EXPECT_EQ(peerLinesOnce(1), std::vector<std::string>{std::string("Herald.exe|-f|") + c.code + "||0123456|"});
    EXPECT_EQ(timesTold(log(), "the send job is tried again after the retry interval"), 2u);
    // The tries the device saw.
    if (std::string(c.code) == "1003") {
      dev([](devsim::FaxState& s) { EXPECT_EQ(s.sends.size(), 3u); });
    } else if (std::string(c.code) == "130") {
      EXPECT_EQ(chain.device->runs(mfp::MemoryDownload), 3u);
    }
    EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
    EXPECT_TRUE(gone(started.back()));
    EXPECT_EQ(peerLines().size(), 1u);
    TearDown();
    SetUp();
  }
}

TEST_F(PorterTest, AFaxOverAPortThatDoesNotOpenWaitsSayingWhyAndGoesOnceItOpens) {
  // Another program holds the port, or the user may not open it: no try
  // reaches the device, the waiting row keeps why, nobody is told yet, and
  // the fax goes at the first try after the port is the device's again.
  const struct Case {
    const char* what;
    bool held;
    const char* code;
  } cases[] = {
      {"the port is held by another program", true, "-407"},
      {"the user may not open the port", false, "-406"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(ready({{"Output Timer", 1},
                                   {"End Timer", 1},
                                   {"Receive Notice", 1},
                                   {"Send Tries", 99},
                                   {"Send Retry Interval", 1}}));
    const std::string device = plat::port::nativeDevice(options.portName);
    const std::string denied = testkit::deniedDeviceFile(plat::path::suiteRoot());
    if (!c.held && denied.empty()) continue;  // no file here that this user may not open
    plat::port::SerialPort held;
    if (c.held) ASSERT_TRUE(held.open(options.portName));
    else ASSERT_TRUE(plat::port::registerPort(options.portName, denied));
    ASSERT_EQ(enterJob(), 1);
    started.emplace_back();
    ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
    EXPECT_TRUE(rowsBecome("Status, ErrCode, TryCode", std::string("1 0 ") + c.code, 60))
        << sendRows("Status, ErrCode, TryCount, TryCode") << log();
    EXPECT_TRUE(peerLines().empty());
    if (c.held) held.close();
    else ASSERT_TRUE(plat::port::registerPort(options.portName, device));
    EXPECT_TRUE(rowsBecome("Status, ErrCode", "16 0", 60)) << sendRows("Status, ErrCode, TryCount, TryCode") << log();
    dev([](devsim::FaxState& s) { EXPECT_EQ(s.sends.size(), 1u); });
    EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
    EXPECT_TRUE(gone(started.back()));
    TearDown();
    SetUp();
  }
}

TEST_F(PorterTest, AWaitingTryNeitherHoldsUpTheNextFaxNorOutlivesACancel) {
  // The first fax meets a busy line and waits a minute for its next try;
  // the second goes meanwhile.  Cancelled while it waits, the first ends
  // cancelled and is never tried again.
  ASSERT_NO_FATAL_FAILURE(
      ready({{"Output Timer", 1}, {"End Timer", 1}, {"Send Tries", 3}, {"Send Retry Interval", 60}}));
  dev([](devsim::FaxState& s) {
    s.transmission.result = 3;
    s.transmission.pagesSent = 0;
  });
  ASSERT_EQ(enterJob(), 1);
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
  ASSERT_TRUE(rowsBecome("Status, TryCount", "1 1")) << sendRows("Status, TryCount") << log();
  dev([](devsim::FaxState& s) {
    s.transmission.result = 0;
    s.transmission.pagesSent = -1;
  });
  ASSERT_EQ(enterJob("0765"), 2);
  EXPECT_TRUE(rowsBecome("Status, ErrCode, TryCount", "1 0 1;16 0 0")) << sendRows("Status, ErrCode, TryCount");
  const int32_t first = 1;
  ASSERT_EQ(journal.cancel(outFolder.c_str(), &first), 1);
  EXPECT_EQ(sendRows("Status, ErrCode, CAST(NextTry AS INTEGER)"), "16 1040 0;16 0 0");
  dev([](devsim::FaxState& s) { EXPECT_EQ(s.sends.size(), 2u); });
  EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
  EXPECT_TRUE(gone(started.back()));
}

TEST_F(PorterTest, AResumedFaxOfWhichTheDeviceSendsNoFurtherPageEndsAfterTheInstalledTries) {
  // The first try sends one page of three; every try after it ends without
  // an error and without a page.  Each such try counts, so the fax ends
  // after the third instead of going back into the queue for ever.
  ASSERT_NO_FATAL_FAILURE(ready(
      {{"Output Timer", 1}, {"End Timer", 1}, {"Receive Notice", 1}, {"Send Tries", 3}, {"Send Retry Interval", 1}}));
  dev([](devsim::FaxState& s) {
    s.transmission.pagesSent = 1;
    s.acted = [&s](uint16_t code) {
      if (code == mfp::MemorySend && s.sends.size() == 2) s.transmission.pagesSent = 0;
    };
  });
  ASSERT_EQ(enterJob(), 1);
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
  EXPECT_TRUE(rowsBecome("Status, ErrCode, TryCount, TryCode, CSPages", "16 -405 3 128 1", 60))
      << sendRows("Status, ErrCode, TryCount, TryCode, CSPages") << log();
  dev([](devsim::FaxState& s) {
    s.acted = nullptr;
    EXPECT_EQ(s.sends.size(), 3u);
  });
  // The user is told that not every page went, not that the device is busy.
  EXPECT_EQ(peerLinesOnce(1), std::vector<std::string>{"Herald.exe|-f|-405||0123456|"});
  EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
  EXPECT_TRUE(gone(started.back()));
}

TEST_F(PorterTest, WithoutALimitOfTriesAFaxOfWhichNoPageMoreGoesStillEnds) {
  // The installed values, with "Send Tries" set to 0 (no limit) as a user
  // sets it.  The first try sends one page of three, the second none, the
  // third one more, and every try after it none: the fax goes back into
  // the queue while pages go, and ends after three tries in a row that
  // sent no page more, instead of being dialled for ever.  The fax behind
  // it goes once it has ended.
  ASSERT_NO_FATAL_FAILURE(ready(
      {{"Output Timer", 1}, {"End Timer", 1}, {"Receive Notice", 1}, {"Send Tries", 0}, {"Send Retry Interval", 120}}));
  dev([](devsim::FaxState& s) {
    s.transmission.pagesSent = 1;
    s.acted = [&s](uint16_t code) {
      if (code != mfp::MemorySend) return;
      const size_t n = s.sends.size();
      s.transmission.pagesSent = n == 1 || n == 3 ? 1 : n >= 7 ? -1 : 0;
    };
  });
  ASSERT_EQ(enterJob(), 1);
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
  EXPECT_TRUE(rowsBecome("Status, ErrCode, TryCount, CSPages", "16 -405 3 2", 60))
      << sendRows("Status, ErrCode, TryCount, TryCode, CSPages") << log();
  EXPECT_EQ(peerLinesOnce(1), std::vector<std::string>{"Herald.exe|-f|-405||0123456|"});
  ASSERT_EQ(enterJob(), 2);
  EXPECT_TRUE(rowsBecome("Status, ErrCode, CSPages", "16 -405 2;16 0 3", 60))
      << sendRows("Status, ErrCode, TryCount, TryCode, CSPages") << log();
  dev([](devsim::FaxState& s) {
    s.acted = nullptr;
    EXPECT_EQ(s.sends.size(), 7u);
  });
  EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
  EXPECT_TRUE(gone(started.back()));
}

TEST_F(PorterTest, AFaxTheDeviceTookButNeverToldOfIsNotSentAgain) {
  // The device has the whole fax and sends it, but its answers about the
  // job stop or name another one: the fax may have gone, so the job ends
  // after one try with the unknown outcome, under the installed retry rule.
  struct Case {
    const char* what;
    const char* faults;
  } cases[] = {
      {"the enquiries go unanswered", "code 20 silent 1000000\n"},
      {"the enquiries name another job", "code 20 other-job 7\n"},
      {"the job's result names another job", "code 19 other-job 7\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(startOneJobWith(c.faults));
    EXPECT_TRUE(rowsBecome("Status, ErrCode, TryCount", "16 -401 0", 90))
        << sendRows("Status, ErrCode, TryCount, TryCode, NextTry") << log();
    // Past the retry interval: still the one transmission.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(sendRows("Status, ErrCode, TryCount"), "16 -401 0");
    dev([](devsim::FaxState& s) { EXPECT_EQ(s.sends.size(), 1u); });
    EXPECT_EQ(peerLinesOnce(1), std::vector<std::string>{"Herald.exe|-f|-401||0123456|"});
    EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
    EXPECT_TRUE(gone(started.back()));
    TearDown();
    SetUp();
  }
}


// The port server killed while a fax it sent is watched: the enquiries of
// the job find their open dead and open again through a new server, so the
// job ends with the device's outcome, sent once, instead of as unanswered.
// The job's end leaves the new server as the start flag wants it: ended
// with the job's close (0), or held by the session's open (1).
TEST_F(PorterTest, AFaxWatchedWhenThePortServerIsKilledEndsWithTheDevicesOutcome) {
  for (const uint32_t flag : {0u, 1u}) {
    SCOPED_TRACE("CFP Start Flag " + std::to_string(flag));
    ASSERT_NO_FATAL_FAILURE(ready({{"Output Timer", 1}, {"End Timer", 1}, {"CFP Start Flag", flag}}));
    dev([](devsim::FaxState& s) { s.transmission.runningMs = 6000; });
    ASSERT_EQ(enterJob(), 1);
    started.emplace_back();
    ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
    // Watched: the device is asked about the running job.
    ASSERT_TRUE(testkit::waitUntil(
        [&] { return dev([](devsim::FaxState& s) { return s.enquiries.empty() ? 0u : s.enquiries.begin()->second; }) > 0; }))
        << log();
    ASSERT_GT(devsim::KillPortServer(), 0);
    EXPECT_TRUE(rowsBecome("Status, ErrCode, TryCount", "16 0 0", 60))
        << sendRows("Status, ErrCode, TryCount, TryCode") << log();
    dev([](devsim::FaxState& s) { EXPECT_EQ(s.sends.size(), 1u); });
    EXPECT_NE(log().find("the port is opened again"), std::string::npos);
    const auto serverRuns = [] {
      mfp::SharedBuffer demand;
      return mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand);
    };
    if (flag == 0) EXPECT_TRUE(testkit::waitUntil([&] { return !serverRuns(); })) << log();
    else EXPECT_TRUE(serverRuns());
    EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
    EXPECT_TRUE(gone(started.back()));
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace porter::testing
