// The session start and end, the enquiry after a transmission and the
// cancel, through the real chain.
#include "chain.h"

#include <mfp/command_client.h>
#include <plat/bytes.h>
#include <plat/path.h>
#include <plat/port.h>
#include <plat/process.h>
#include <testkit/ports.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace faxsteps::testing {
namespace {

using SessionTest = ChainTest;

TEST_F(SessionTest, NewSessionCleansTheDeviceAndSetsItsParameters) {
  ASSERT_NO_FATAL_FAILURE(start());
  dev([](devsim::FaxState& s) {
    s.jobs = {5, 6};
    s.files[3] = {};
    s.files[4] = {};
    s.nextFrn = 5;
  });
  table.port.MachineSetUpFlags = 0x0013;
  ASSERT_EQ(init(), 0);
  EXPECT_EQ(+table.port.Sbuffsize, 32u * 1024 + 13);
  EXPECT_EQ(runs(mfp::StartSession), 1u);
  EXPECT_EQ(runs(mfp::JobStatus), 2u);  // one for each cancelled job
  dev([](devsim::FaxState& s) {
    EXPECT_EQ(s.cancelled, (std::vector<uint16_t>{5, 6}));
    EXPECT_EQ(s.erased, (std::vector<uint16_t>{3, 4}));
    ASSERT_EQ(s.sessionParameters.size(), 1u);
    Bytes expected(20, ' ');
    for (uint16_t w : {0x0013, 255, 7, 7, 255}) plat::bytes::appendLe16(expected, w);
    expected.push_back(0);
    EXPECT_EQ(s.sessionParameters[0], expected);
  });
  // The capability words MemoryDownload sends on are kept in the table.
  EXPECT_EQ(+table.port.CapabilityWork[22], 1);
  EXPECT_EQ(+table.port.CapabilityWork[38], 32);
  EXPECT_EQ(exit(), 0);
  EXPECT_EQ(runs(mfp::EndSession), 1u);
  EXPECT_FALSE(device->sessionOpen());
}

TEST_F(SessionTest, AnOpenSessionSkipsTheStartAndTheCleanUp) {
  ASSERT_NO_FATAL_FAILURE(start());
  dev([](devsim::FaxState& s) {
    s.jobs = {5};
    s.fail(mfp::OpenLink, 128);
  });
  ASSERT_EQ(init(), 0);
  EXPECT_EQ(runs(mfp::StartSession), 0u);
  EXPECT_EQ(runs(mfp::ListJobs), 0u);
  EXPECT_EQ(runs(mfp::ListFiles), 0u);
  EXPECT_EQ(runs(mfp::SetSessionParameters), 0u);
  EXPECT_EQ(runs(mfp::LocalCapabilitiesRequest), 1u);
  EXPECT_EQ(runs(mfp::ExtendedCapabilitiesRequest), 1u);
  // EndSession answered 128: no session was open; the port still closes.
  dev([](devsim::FaxState& s) { s.fail(mfp::EndSession, 128); });
  EXPECT_EQ(exit(), 0);
  EXPECT_NE(log().find("▽[MfpPortClose] (=0)"), std::string::npos);
}

TEST_F(SessionTest, AReceivedFaxWaitingInTheDeviceSurvivesTheCleanUp) {
  ASSERT_NO_FATAL_FAILURE(start());
  // A device that lists its received documents among its files, and one
  // that does not.
  for (const bool listed : {true, false}) {
    SCOPED_TRACE(listed);
    dev([&](devsim::FaxState& s) {
      s.files[3] = {};  // left by an earlier send
      s.erased.clear();
      s.receiveJob = 0x44;
      s.waiting[21].pages.resize(1);
      s.listWaiting = listed;
    });
    ASSERT_EQ(init(), 0);
    dev([](devsim::FaxState& s) {
      EXPECT_TRUE(s.erased.empty());
      EXPECT_EQ(s.waiting.count(21), 1u);
    });
    // Once it is gone, the next new session erases what earlier sends left.
    EXPECT_EQ(exit(), 0);
    dev([](devsim::FaxState& s) { s.waiting.clear(); });
    ASSERT_EQ(init(), 0);
    dev([](devsim::FaxState& s) { EXPECT_EQ(s.erased, (std::vector<uint16_t>{3})); });
    EXPECT_EQ(exit(), 0);
  }
}

TEST_F(SessionTest, WithEraseFileOffTheCleanUpKeepsTheDocuments) {
  numbers["Erase File"] = 0;
  ASSERT_NO_FATAL_FAILURE(start());
  dev([](devsim::FaxState& s) { s.files[3] = {}; });
  ASSERT_EQ(init(), 0);
  EXPECT_EQ(runs(mfp::ListFiles), 1u);
  EXPECT_EQ(runs(mfp::EraseFile), 0u);
}

TEST_F(SessionTest, BufferSizeFollowsTheDeviceFromThreeKilobytes) {
  profile.bufferKilobytes = 2;
  ASSERT_NO_FATAL_FAILURE(start());
  uint8_t* send = table.port.lpsSendBuf;
  ASSERT_EQ(init(), 0);
  EXPECT_EQ(+table.port.Sbuffsize, mfp::kInitialSbuffsize);
  EXPECT_EQ(+table.port.lpsSendBuf, send);
  EXPECT_EQ(exit(), 0);
}

TEST_F(SessionTest, FailedStartClosesThePortAndReportsTheDeviceCode) {
  ASSERT_NO_FATAL_FAILURE(start());
  dev([](devsim::FaxState& s) { s.fail(mfp::StartSession, 0x33); });
  EXPECT_EQ(init(), kDeviceError);
  EXPECT_EQ(+table.port.ErrorCode, 0x33);
  EXPECT_EQ(runs(mfp::LocalCapabilitiesRequest), 0u);
  EXPECT_NE(log().find("ｺﾏﾝﾄﾞのﾚｽﾎﾟﾝｽにｴﾗｰが検出されました"), std::string::npos);
  // A failed ListJobs is a failed send.
  dev([](devsim::FaxState& s) {
    s.errors.clear();
    s.fail(mfp::ListJobs, 0x40);
  });
  EXPECT_EQ(init(), kNotCarried);
  EXPECT_EQ(+table.port.ErrorCode, 0xFFFF);
}

// A session start over a port that the server cannot open says why: the
// user may not open it, or another program holds it (the send job's row
// keeps that code); a port with nothing at it stays a plain failure.  Once
// the port is the device's again the session starts.
TEST_F(SessionTest, AStartOverAPortThatDoesNotOpenSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(start());
  const std::string device = plat::port::nativeDevice("COM5");
  ASSERT_FALSE(device.empty());
  const std::string denied = testkit::deniedDeviceFile(plat::path::suiteRoot());
  struct Case {
    const char* name;
    std::string path;  // the port's device; empty: the device's, held by another program
    int32_t result;
  };
  const Case cases[] = {
      {"held by another program", "", kPortHeldElsewhere},
      {"closed to the user", denied, kPortDenied},
      {"nothing there", plat::path::join(plat::path::suiteRoot(), "no-such-port"), kNotCarried},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.result == kPortDenied && denied.empty()) continue;  // no file here that this user may not open
    plat::port::SerialPort held;
    if (c.path.empty()) ASSERT_TRUE(held.open("COM5"));
    else ASSERT_TRUE(plat::port::registerPort("COM5", c.path));
    EXPECT_EQ(init(), c.result);
    ASSERT_TRUE(plat::port::registerPort("COM5", device));
  }
  EXPECT_EQ(init(), kOk);
  EXPECT_EQ(exit(), 0);
}

// A transmission that the device reports after MemorySend.
class EnquiryTest : public ChainTest {
 protected:
  void SetUp() override {
    ChainTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(init(), 0);
    dev([](devsim::FaxState& s) {
      s.files[9].job = 0x31;
      s.sentFrn[0x31] = 9;
      s.files[9].pages.resize(5);
    });
    sendJob("x.tif", 5, 0);
    table.lpJobBlock->Frn = 9;
  }
};

TEST_F(EnquiryTest, PartSentJobGoesBackWithThePagesSent) {
  dev([](devsim::FaxState& s) {
    s.transmission.pagesSent = 2;
    s.transmission.remote = "1234";  // on the wire: 4, 3, 2, 1
    s.transmission.retries = 2;
    s.transmission.duration = 75;
    s.transmission.runningEnquiries = 1;
  });
  EXPECT_EQ(seq.enq(nullptr, &table), kEnqRunning);
  EXPECT_EQ(seq.enq(nullptr, &table), 0);
  EXPECT_EQ(rowInt(out(), out_row::ErrCode), 128);
  EXPECT_EQ(text(out(), out_row::CSPages), "  2");
  EXPECT_EQ(text(out(), out_row::CSDuration), " 75");
  EXPECT_EQ(text(out(), out_row::CSRetry), " 2");
  EXPECT_EQ(text(out(), out_row::CSRemote), "1234");
  EXPECT_EQ(text(out(), out_row::CSBps), "     14400");
  dev([](devsim::FaxState& s) { EXPECT_EQ(s.erased, (std::vector<uint16_t>{9})); });
  EXPECT_NE(log().find("*** FaxPageCount 0/5 → 2/5　***"), std::string::npos);
}

TEST_F(EnquiryTest, TheJobListTellsARunningTransmissionFromAJobThatOnlyHoldsADocument) {
  // Job 0x31 transmits; job 0x32 holds a document whose upload never ended,
  // which its enquiry calls running too.
  dev([](devsim::FaxState& s) {
    s.transmission.runningMs = 60000;
    s.sentAt[0x31] = std::chrono::steady_clock::now();
    s.files[10].job = 0x32;
  });
  EXPECT_EQ(seq.listsJob(nullptr, &table, 0x31), kJobListed);
  EXPECT_EQ(seq.listsJob(nullptr, &table, 0x32), kJobNotListed);
  dev([](devsim::FaxState& s) { s.fail(mfp::ListJobs, 0x11); });
  EXPECT_EQ(seq.listsJob(nullptr, &table, 0x31), kDeviceError);
  EXPECT_EQ(+table.port.ErrorCode, 0x11);
}

TEST_F(EnquiryTest, AJobWhoseDocumentIsNotKnownErasesTheOneItsJobStatusNames) {
  // Taken up again after a crash, the job block names no document (Frn 0);
  // document 8 is another job's.  Both the end of the job and its cancel
  // erase the job's own document.
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancel" : "enquiry");
    dev([](devsim::FaxState& s) {
      s.erased.clear();
      s.files[8].job = 0x30;
    });
    table.lpJobBlock->Frn = 0;
    if (cancel) {
      table.EraseFileRequest = 1;
      EXPECT_EQ(seq.cancel(nullptr, &table, 0x31), kOk);
    } else {
      EXPECT_EQ(seq.enq(nullptr, &table), kOk);
    }
    EXPECT_EQ(+table.lpJobBlock->Frn, 9);
    dev([](devsim::FaxState& s) { EXPECT_EQ(s.erased, std::vector<uint16_t>{9}); });
  }
}

TEST_F(EnquiryTest, DroppingAJobWhoseUploadWasCutErasesTheDocumentTheDeviceNames) {
  // Job 0x32 holds document 10, whose upload never ended; document 11 is
  // another job's.  Each case starts from that device.
  struct Case {
    const char* what;
    uint16_t statusForJob;  // JobStatus answers name the asked job + this
    uint32_t eraseSetting;
    bool cancelRefused;
    int32_t result;
    std::vector<uint16_t> erased;
  };
  const Case cases[] = {
      {"the device names the job's document", 0, 1, false, kOk, {10}},
      {"JobStatus answers for another job", 1, 1, false, kOk, {}},
      {"\"Erase File\" 0 keeps every document", 0, 0, false, kOk, {}},
      {"the device refuses the cancel", 0, 1, true, kDeviceError, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dev([&](devsim::FaxState& s) {
      s.files.clear();
      s.erased.clear();
      s.cancelled.clear();
      s.errors.clear();
      s.files[10].job = 0x32;
      s.files[11].job = 0x33;
      s.jobStatusJobOffset = c.statusForJob;
      if (c.cancelRefused) s.fail(mfp::CancelJob, 0x11);
    });
    table.port.EraseFileSetting = c.eraseSetting;
    EXPECT_EQ(seq.dropJob(nullptr, &table, 0x32), c.result);
    dev([&](devsim::FaxState& s) {
      EXPECT_EQ(s.erased, c.erased);
      EXPECT_EQ(s.files.count(11), 1u);
      if (!c.cancelRefused) {
        EXPECT_EQ(s.cancelled, std::vector<uint16_t>{0x32});
      }
    });
  }
}

TEST_F(EnquiryTest, BusyAnswerIsNotTheEndAndNoPageSentIsNoSuccess) {
  // A busy code stands for the PC side's answer: the job is still running.
  dev([](devsim::FaxState& s) { s.fail(mfp::EnquiryStatus, 138); });
  EXPECT_EQ(seq.enq(nullptr, &table), kEnqRunning);
  EXPECT_EQ(runs(mfp::JobStatus), 0u);
  // Ended without an error but with no page sent: queued again.
  dev([](devsim::FaxState& s) { s.transmission.pagesSent = 0; });
  EXPECT_EQ(seq.enq(nullptr, &table), 0);
  EXPECT_EQ(rowInt(out(), out_row::ErrCode), 128);
  EXPECT_EQ(text(out(), out_row::CSPages), "  0");
}

TEST_F(EnquiryTest, DeviceResultAndOptionalFieldsAndABroadcastKeepsItsDocument) {
  dev([](devsim::FaxState& s) {
    s.transmission.result = 0x21;
    s.transmission.withSubAddress = true;
    s.transmission.subAddress = "77";
    s.transmission.password = "pw";
    s.transmission.withNumber = true;
    s.transmission.number = std::string("0123\0" "45", 7);
    s.transmission.speed = 33600;
  });
  setRowInt(out(), out_row::RestRecCnt, 3);
  EXPECT_EQ(seq.enq(nullptr, &table), 0);
  EXPECT_EQ(rowInt(out(), out_row::ErrCode), 1000 + 0x21);
  EXPECT_EQ(text(out(), out_row::CSSubAdr), "77" + std::string(18, ' '));
  EXPECT_EQ(text(out(), out_row::CSPass), "pw" + std::string(18, ' '));
  EXPECT_EQ(text(out(), out_row::CSNumber), "0123 45");
  EXPECT_EQ(text(out(), out_row::CSBps), "     33600");
  dev([](devsim::FaxState& s) { EXPECT_TRUE(s.erased.empty()); });
  EXPECT_NE(log().find("ERASE FILE NOP"), std::string::npos);
}

TEST_F(EnquiryTest, InputJobIsAnsweredEvenWhenTheOutputJobEnded) {
  dev([](devsim::FaxState& s) {
    s.receiveJob = 0x44;
    devsim::WaitingDocument doc;
    doc.remote = "ABC 9";
    doc.pages.resize(2);
    s.waiting[21] = doc;
  });
  table.port.InputJobActive = 1;
  table.lpJobBlock->InJobNumber = 0x44;
  EXPECT_EQ(seq.enq(nullptr, &table), kEnqReceived);
  EXPECT_EQ(+table.lpJobBlock->InFrn, 21);
  EXPECT_EQ(text(in(), in_row::CSPages), "  2");
  EXPECT_EQ(text(in(), in_row::ScanPages), "  2");
  EXPECT_EQ(text(in(), in_row::CSRemote), "ABC 9" + std::string(15, ' '));
  EXPECT_EQ(text(in(), in_row::CSBps), "      9600");
  EXPECT_EQ(rowInt(out(), out_row::ErrCode), 0);  // the output job was decoded too
}

TEST_F(EnquiryTest, CancelTakesTheJobResultAndErasesOnRequest) {
  dev([](devsim::FaxState& s) { s.transmission.result = 5; });
  table.EraseFileRequest = 1;
  EXPECT_EQ(seq.cancel(nullptr, &table, 0x31), 0);
  EXPECT_EQ(rowInt(out(), out_row::ErrCode), 1005);
  EXPECT_EQ(+table.EraseFileRequest, 0);
  dev([](devsim::FaxState& s) {
    EXPECT_EQ(s.cancelled, (std::vector<uint16_t>{0x31}));
    EXPECT_EQ(s.erased, (std::vector<uint16_t>{9}));
  });
  // Error 8 names the job the device runs.
  dev([](devsim::FaxState& s) { s.fail(mfp::CancelJob, 8, 0, 1, 0x55); });
  EXPECT_EQ(seq.cancel(nullptr, &table, 0x31), kDeviceError);
  EXPECT_EQ(+table.port.JobNumber, 0x55);
  EXPECT_EQ(+table.DcJobNumber, 0x55);
  EXPECT_EQ(rowInt(out(), out_row::ErrCode), 8);
}

TEST_F(EnquiryTest, WithEraseFileOffNothingIsErased) {
  table.port.EraseFileSetting = 0;
  EXPECT_EQ(seq.enq(nullptr, &table), 0);
  EXPECT_EQ(runs(mfp::EraseFile), 0u);
  EXPECT_NE(log().find("EraseFile=0のためEraseFileｺﾏﾝﾄﾞを発行しない"), std::string::npos);
}

// The job's open died with a killed server while another client keeps the
// next server counted.  An enquiry whose open again fails (the server
// refuses opens) keeps the dead open, so the job's end neither sends to the
// new server nor counts down the other client's open, which would end that
// server under it.
TEST_F(EnquiryTest, AFailedOpenAgainLeavesTheOtherClientsServerAlone) {
  mfp::SharedBuffer count, demand;
  ASSERT_TRUE(mfp::OpenSharedBuffer(mfp::kCountBufferName, count));
  const int32_t killed = devsim::KillPortServer();
  ASSERT_GT(killed, 0);
  // The other client: this process's own command client, apart from the
  // library's, starts the next server.
  ASSERT_TRUE(mfp::AttachCommandClient());
  mfp::MfpPortBlock other = table.port;
  ASSERT_EQ(mfp::ClientPortOpen(&other), 0);
  ASSERT_EQ(mfp::LoadWord(count.data(), mfp::kPortCounter), 1);
  const size_t endSessions = runs(mfp::EndSession);
  mfp::StoreWord(count.data(), mfp::kOpenRefused, 1);
  EXPECT_NE(seq.enq(nullptr, &table), 0);
  EXPECT_NE(log().find("the port did not open again"), std::string::npos);
  mfp::StoreWord(count.data(), mfp::kOpenRefused, 0);
  EXPECT_NE(exit(), 0);
  EXPECT_EQ(mfp::LoadWord(count.data(), mfp::kPortCounter), 1);
  EXPECT_EQ(runs(mfp::EndSession), endSessions);
  ASSERT_TRUE(mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand));
  const int32_t next = mfp::LoadWord(demand.data(), mfp::kServerProcessId);
  EXPECT_TRUE(next != killed && mfp::ServerAlive(demand.data(), static_cast<uint32_t>(next)));
  demand.reset();
  // The other client's close is the last.
  EXPECT_EQ(mfp::ClientPortClose(&other), 0);
  EXPECT_EQ(mfp::LoadWord(count.data(), mfp::kPortCounter), -1);
  mfp::DetachCommandClient();
}

}  // namespace
}  // namespace faxsteps::testing

namespace faxsteps::testing {
namespace {

// Session starts of two processes meet in the demand buffer.
class InitOrderTest : public ChainTest {
 protected:
  // Opens the port with this process's own command client, so that the
  // server and its demand buffer are there before the session start.
  void openPortHere() {
    ASSERT_TRUE(mfp::AttachCommandClient());
    ASSERT_EQ(mfp::ClientPortOpen(&table.port), 0);
    ASSERT_TRUE(mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand_));
  }
  void setWord(size_t w, int32_t v) { mfp::StoreWord(demand_.data(), w, v); }
  int32_t word(size_t w) { return mfp::LoadWord(demand_.data(), w); }
  mfp::SharedBuffer demand_;
};

TEST_F(InitOrderTest, WaitingForAFailedStartFailsAlikeWithoutACommand) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(openPortHere());
  plat::process::Process other;
  ASSERT_EQ(plat::process::Process::start(std::vector<std::string>{"/bin/sleep", "20"}, plat::process::StartOptions{}, other), plat::ipc::Result::Ok);
  setWord(mfp::kInitProcessId, int32_t(other.id()));
  // Released once the start polls the word: it has logged the check's
  // beginning and sleeps (nothing else sleeps in between).
  const auto checks = [&] {
    const std::string text = log();
    size_t n = 0;
    for (size_t at = text.find("初期処理中確認開始"); at != std::string::npos; at = text.find("初期処理中確認開始", at + 1)) ++n;
    return n;
  };
  const size_t checksBefore = checks();
  const uint32_t starter = plat::process::currentThreadId();
  std::thread finisher([&] {
    EXPECT_TRUE(testkit::waitUntil([&] { return checks() > checksBefore; }, std::chrono::seconds(20),
                                   std::chrono::milliseconds(1)));
    EXPECT_TRUE(testkit::waitUntil([&] { return testkit::threadSleeps(starter); }, std::chrono::seconds(20),
                                   std::chrono::milliseconds(1)));
    setWord(mfp::kInitResult, -2);
    setWord(mfp::kInitProcessId, 0);
  });
  EXPECT_EQ(init(), kDeviceError);
  finisher.join();
  other.terminate(9);
  EXPECT_EQ(+table.port.ErrorCode, 0xFFFE);
  EXPECT_EQ(runs(mfp::OpenLink), 0u);
  EXPECT_EQ(word(mfp::kInitProcessId), 0);
  EXPECT_NE(log().find("他ｽﾚｯﾄﾞの初期処理でｴﾗｰ発生の為"), std::string::npos);
}

TEST_F(InitOrderTest, AStartThatEndedWithoutClearingIsNotWaitedFor) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(openPortHere());
  plat::process::Process ended;
  ASSERT_EQ(plat::process::Process::start(std::vector<std::string>{"/bin/true"}, plat::process::StartOptions{}, ended), plat::ipc::Result::Ok);
  ended.wait(5000);
  setWord(mfp::kInitProcessId, int32_t(ended.id()));
  setWord(mfp::kInitResult, -2);
  EXPECT_EQ(init(), 0);
  EXPECT_EQ(word(mfp::kInitProcessId), 0);
  EXPECT_EQ(word(mfp::kInitResult), 0);
}

}  // namespace
}  // namespace faxsteps::testing
