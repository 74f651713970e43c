// The port controller's job control end to end: send jobs from the queue
// through the simulated device with their journal rows, receptions into
// the receive journal, cancel, shutdown and a device that stops answering,
// and the received-job notice at a port controller window.



#include "job_control.h"
#include "proto_fixture.h"
#include <mfp/settings.h>
#include <plat/db.h>
#include <plat/file.h>
#include <plat/path.h>
#include <plat/message.h>
#include <plat/registry.h>
#include <testkit/entered_job.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace faxproto::testing {
namespace {

using JobFn = int32_t (*)(plat::message::HWND, mfp::MfpSystemTable*);
using Rows = std::vector<std::vector<plat::db::Value>>;
namespace out_job = ledger::out_job;

class JobControlTest : public ProtoTest {
 protected:
  void SetUp() override {
    ProtoTest::SetUp();
    options.numbers["Command Timer"] = 1;
  }
  // The chain as installed (the journal's folder in "SOFTWARE NAME"),
  // FaxProto's job entries, and the journal as the fax sender binds it.
  void ready(uint32_t dataBaseReg = 3) {
    ASSERT_NO_FATAL_FAILURE(load());
    ASSERT_TRUE(mfp::WriteRegDword(mfp::HKEY_LOCAL_MACHINE, chain.installed.mfpSubkey, "DataBase Reg", dataBaseReg));
    for (auto [fn, name] : {std::pair{&init, "Init_ProcCtrl"}, std::pair{&faxRecv, "FaxRecv_ProcCtrl"},
                            std::pair{&scnRecv, "ScnRecv_ProcCtrl"}, std::pair{&dispatch, "Dispatcher_ProcCtrl"},
                            std::pair{&endWait, "EndWait_ProcCtrl"}, std::pair{&exitJob, "Exit_ProcCtrl"},
                            std::pair{&cancelJob, "Cancel_ProcCtrl"}}) {
      *fn = lib.function<JobFn>(name);
      ASSERT_NE(*fn, nullptr) << name;
    }
    std::string why;
    ASSERT_TRUE(journal.load(why)) << why;
    ASSERT_EQ(ctl.start(), 0) << log();
    outFolder = table().OutDataPath;
    inFolder = table().InDataPath;
  }
  // A job entered as the fax sender enters it: the row, its job file name,
  // the page image and the device job file beside it, the release.
  int32_t enterJob() { return ledger::testing::EnterSampleJob(journal, outFolder, chain.installed.folder); }
  // The port controller's send poll: the next row into the job block.
  bool poll(uint16_t base = 0) {
    mfp::MfpJobBlock& jb = *table().lpJobBlock;
    std::memset(jb.OutRow, 0, sizeof jb.OutRow);
    std::memcpy(jb.OutRow + out_job::Status.offset, &base, 2);
    if (journal.take(outFolder.c_str(), jb.OutRow) != 1) return false;
    jb.OutJobKind = 0;
    jb.OutRecId = ledger::testing::RowInt(jb.OutRow, out_job::RecId);
    return true;
  }
  // EndWait_ProcCtrl until the job has ended (at most `seconds`).
  int32_t waitEnd(plat::message::HWND window = 0, int seconds = 30) {
    int32_t r = 2;
    testkit::waitUntil([&] { return (r = endWait(window, &table())) != 2; }, std::chrono::seconds(seconds),
                       std::chrono::milliseconds(20));
    return r;
  }
  Rows rows(const std::string& sql, const std::string& file) {
    Rows out;
    plat::db::Database db;
    plat::db::OpenOptions o;
    o.access = plat::db::Access::ReadOnly;
    EXPECT_EQ(plat::db::Database::open(file, db, o), plat::db::Result::Ok) << file;
    db.forEach(sql, {}, [&](const std::vector<plat::db::Value>& v) {
      out.push_back(v);
      return true;
    });
    return out;
  }
  // The rows as text: fields by blanks, rows by ";".
  std::string sendRows(const std::string& columns) {
    std::string out;
    for (const auto& row : rows("SELECT " + columns + " FROM T_OutLog ORDER BY RecId", outFolder + "SndLogbook.mdb")) {
      if (!out.empty()) out += ";";
      for (size_t i = 0; i < row.size(); ++i) out += (i ? " " : "") + row[i].asText();
    }
    return out;
  }
  void oneWaitingPage(uint16_t job = 0x44) {
    dev([&](devsim::FaxState& s) {
      s.receiveJob = job;
      devsim::WaitingPage page;
      page.length = 0x8000 | 40;
      page.data.assign(160, 0);
      s.waiting[21].pages = {page};
    });
  }

  ledger::testing::Journal journal;
  std::string outFolder, inFolder;
  JobFn init = nullptr, faxRecv = nullptr, scnRecv = nullptr, dispatch = nullptr, endWait = nullptr,
        exitJob = nullptr, cancelJob = nullptr;
};

TEST_F(JobControlTest, QueuedJobsAreSentEndedResumedAndQueuedAgain) {
  ASSERT_NO_FATAL_FAILURE(ready());
  // A job sent whole.
  ASSERT_EQ(enterJob(), 1);
  ASSERT_TRUE(poll());
  dev([](devsim::FaxState& s) { s.transmission.runningEnquiries = 2; });
  ASSERT_EQ(dispatch(0, &table()), 0) << log();
  EXPECT_EQ(sendRows("Status, ErrCode"), "2 0");
  EXPECT_EQ(waitEnd(), 0) << log();
  EXPECT_EQ(sendRows("Status, ErrCode, CSPages"), "16 0 3");
  EXPECT_EQ(+table().port.OutputJobActive, 0);
  // A job that stops after its first page ends with the device's result;
  // the journal viewer queues it again after the page sent, and the rest
  // goes from the second page.
  ASSERT_EQ(enterJob(), 2);
  dev([](devsim::FaxState& s) {
    s.transmission.result = 3;
    s.transmission.pagesSent = 1;
  });
  ASSERT_EQ(ctl.start(), 0);
  ASSERT_TRUE(poll());
  ASSERT_EQ(dispatch(0, &table()), 0) << log();
  EXPECT_EQ(waitEnd(), 0) << log();
  EXPECT_EQ(sendRows("Status, ErrCode, CSPages"), "16 0 3;16 1003 1");
  const int32_t second = 2, sent = 1;
  ASSERT_EQ(journal.retry(outFolder.c_str(), &second, &sent), 1);
  dev([](devsim::FaxState& s) {
    s.transmission.result = 0;
    s.transmission.pagesSent = -1;
    s.files.clear();
  });
  ASSERT_EQ(ctl.start(), 0);
  ASSERT_TRUE(poll());
  ASSERT_EQ(dispatch(0, &table()), 0) << log();
  dev([](devsim::FaxState& s) {
    ASSERT_EQ(s.files.size(), 1u);
    EXPECT_EQ(s.files.begin()->second.pages.size(), 2u);
  });
  EXPECT_EQ(waitEnd(), 0);
  EXPECT_EQ(sendRows("Status, ErrCode"), "16 0;16 0");
  // A device code from 128 to 140 puts the job back into the queue.
  ASSERT_EQ(enterJob(), 3);
  dev([](devsim::FaxState& s) { s.fail(mfp::MemorySend, 133); });
  ASSERT_EQ(ctl.start(), 0);
  ASSERT_TRUE(poll());
  EXPECT_NE(dispatch(0, &table()), 0);
  EXPECT_EQ(sendRows("Status, ErrCode"), "16 0;16 0;1 0");
  EXPECT_EQ(+table().port.OutputJobActive, 0);
  ASSERT_EQ(ctl.start(), 0);
  ASSERT_TRUE(poll());
  ASSERT_EQ(dispatch(0, &table()), 0) << log();
  EXPECT_EQ(waitEnd(), 0);
  EXPECT_EQ(sendRows("Status, ErrCode"), "16 0;16 0;16 0");
  EXPECT_FALSE(poll());
}

TEST_F(JobControlTest, AJobTakenUpAgainAfterACrashErasesItsOwnDocument) {
  ASSERT_NO_FATAL_FAILURE(ready());
  const JobFn resume = lib.function<JobFn>("Resume_ProcCtrl");
  ASSERT_NE(resume, nullptr);
  // The first job leaves its document's number in the job block.
  ASSERT_EQ(enterJob(), 1);
  ASSERT_TRUE(poll());
  ASSERT_EQ(dispatch(0, &table()), 0) << log();
  ASSERT_EQ(waitEnd(), 0) << log();
  ASSERT_NE(+table().lpJobBlock->Frn, 0);
  // The second job's note as a crash right after MemorySend leaves it: the
  // device has the job, the note is not yet written again.
  const std::string note = outFolder + "SendInFlight.dat";
  std::vector<uint8_t> left;
  dev([&](devsim::FaxState& s) {
    s.acted = [&](uint16_t code) {
      if (code == mfp::MemorySend) plat::file::readWhole(note, left);
    };
  });
  ASSERT_EQ(enterJob(), 2);
  ASSERT_TRUE(poll());
  ASSERT_EQ(dispatch(0, &table()), 0) << log();
  dev([](devsim::FaxState& s) { s.acted = nullptr; });
  ASSERT_FALSE(left.empty());
  ASSERT_EQ(plat::file::replaceContent(note, left), plat::file::Status::Ok);
  EXPECT_EQ(resume(0, &table()), kResumeEnded) << log();
  EXPECT_EQ(sendRows("Status, ErrCode"), "16 0;16 0");
  // Nothing of either job stays in the device's memory.
  dev([](devsim::FaxState& s) { EXPECT_TRUE(s.files.empty()) << s.files.begin()->first; });
}

TEST_F(JobControlTest, ANotedJobWhoseRowWentToAnotherJobIsLeftAlone) {
  ASSERT_NO_FATAL_FAILURE(ready());
  const JobFn resume = lib.function<JobFn>("Resume_ProcCtrl");
  ASSERT_NE(resume, nullptr);
  dev([](devsim::FaxState& s) { s.transmission.runningEnquiries = 100000; });
  ASSERT_EQ(enterJob(), 1);
  ASSERT_TRUE(poll());
  ASSERT_EQ(dispatch(0, &table()), 0) << log();
  ASSERT_TRUE(plat::path::exists(outFolder + "SendInFlight.dat"));
  // While the port controller is gone, the user deletes the row being sent
  // and its id goes to the next job, still waiting.
  const ledger::DeleteRequest request{1, nullptr};
  ASSERT_EQ(journal.del(outFolder.c_str(), &request), 1);
  ASSERT_EQ(enterJob(), 1);
  ASSERT_EQ(sendRows("Status, ErrCode, DelFlag"), "1 0 0");
  // The next start finds the note: the new job's row is not the noted
  // job's, so the device is not asked and nothing is written into it.
  const auto enquiries = [this] {
    return dev([](devsim::FaxState& s) {
      uint32_t n = 0;
      for (const auto& [job, count] : s.enquiries) n += count;
      return n;
    });
  };
  const uint32_t asked = enquiries();
  EXPECT_EQ(resume(0, &table()), 0) << log();
  EXPECT_EQ(enquiries(), asked);
  EXPECT_EQ(sendRows("Status, ErrCode, DelFlag"), "1 0 0");
  EXPECT_FALSE(plat::path::exists(outFolder + "SendInFlight.dat"));
}

TEST_F(JobControlTest, CancelAndShutdownEndTheRunningJobsRows) {
  ASSERT_NO_FATAL_FAILURE(ready());
  dev([](devsim::FaxState& s) { s.transmission.runningEnquiries = 1000; });
  ASSERT_EQ(enterJob(), 1);
  ASSERT_TRUE(poll());
  ASSERT_EQ(dispatch(0, &table()), 0) << log();
  EXPECT_EQ(endWait(0, &table()), 2);
  // The journal viewer asks for the cancel; the port controller takes it.
  const int32_t first = 1;
  ASSERT_EQ(journal.cancel(outFolder.c_str(), &first), 1);
  uint8_t request[ledger::kOutJobRowSize] = {};
  const uint16_t cancelBase = 10;
  std::memcpy(request + out_job::Status.offset, &cancelBase, 2);
  ASSERT_EQ(journal.take(outFolder.c_str(), request), 1);
  EXPECT_EQ(cancelJob(0, &table()), 0) << log();
  EXPECT_EQ(sendRows("Status, ErrCode"), "16 1040");
  EXPECT_EQ(+table().port.OutputJobActive, 0);
  // The port controller ends while the next job runs: the row keeps -10
  // and goes back to the queue at the next start.
  ASSERT_EQ(enterJob(), 2);
  ASSERT_EQ(ctl.start(), 0) << log();
  ASSERT_TRUE(poll());
  ASSERT_EQ(dispatch(0, &table()), 0) << log();
  EXPECT_EQ(endWait(0, &table()), 2);
  exitJob(0, &table());
  EXPECT_EQ(sendRows("Status, ErrCode"), "16 1040;16 -10");
  EXPECT_EQ(+table().port.OutputJobActive, 0);
  // The next start of the port controller puts it back.
  const int32_t all = -1;
  EXPECT_EQ(journal.waitReady(outFolder.c_str(), &all), 1);
  EXPECT_EQ(sendRows("Status, ErrCode"), "16 1040;1 -10");
}

TEST_F(JobControlTest, DeviceThatStopsAnsweringEndsTheJobAfterABoundedTime) {
  options.faults += "code 20 silent 1000\n";
  ASSERT_NO_FATAL_FAILURE(ready());
  ASSERT_EQ(enterJob(), 1);
  ASSERT_TRUE(poll());
  ASSERT_EQ(dispatch(0, &table()), 0) << log();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(waitEnd(0, 60), -1) << log();
  EXPECT_GE(std::chrono::steady_clock::now() - start, EnquiryLostLimit(table().port));
  EXPECT_EQ(sendRows("Status, ErrCode"), "16 -401");
  EXPECT_EQ(+table().port.OutputJobActive, 0);
}

TEST_F(JobControlTest, ReceivedFaxGetsItsRowAndFileAsTheSettingSays) {
  struct Case {
    uint32_t reg;
    bool row;
  };
  for (const Case c : {Case{2, true}, Case{3, true}, Case{1, false}, Case{0, false}}) {
    SCOPED_TRACE(c.reg);
    ASSERT_NO_FATAL_FAILURE(ready(c.reg));
    ASSERT_NO_FATAL_FAILURE(oneWaitingPage());
    ASSERT_EQ(faxRecv(0, &table()), 0) << log();
    EXPECT_EQ(+table().lpJobBlock->InJobKind, 6);
    EXPECT_EQ(waitEnd(), 0) << log();
    const std::string file = ledger::testing::RowText(table().lpJobBlock->InRow, ledger::in_job::JobFile);
    if (c.row) {
      EXPECT_EQ(file.substr(0, 12), "RCV00001.tif");
      EXPECT_TRUE(plat::path::exists(inFolder + "RCV00001.tif"));
      EXPECT_EQ(rows("SELECT RecId, JobId, Status, ErrCode, PortId, JobFile FROM T_InLog", inFolder + "RcvLogbook.mdb"),
                (Rows{{1, 1, 16, 0, 4, "RCV00001.tif"}}));
    } else {
      // The file is named after the tick count; no journal is made.
      EXPECT_EQ(file.substr(0, file.find(' ')), std::to_string(table().ReceiveTick) + ".TIF");
      EXPECT_TRUE(plat::path::exists(inFolder + std::to_string(table().ReceiveTick) + ".TIF"));
      EXPECT_FALSE(plat::path::exists(inFolder + "RcvLogbook.mdb"));
    }
    TearDown();
    SetUp();
  }
}

TEST_F(JobControlTest, RefusedUploadKeepsTheFaxAndTheFetchedOneGoesAfterItsRow) {
  // The upload refused with the busy code of the port server's job matrix
  // (the enquiry's kind, 12, forbidding it).
  ASSERT_NO_FATAL_FAILURE(ready());
  ASSERT_NO_FATAL_FAILURE(oneWaitingPage());
  dev([](devsim::FaxState& s) { s.fail(mfp::MemoryUpload, mfp::kJobKindBusyBase + 12); });
  EXPECT_EQ(faxRecv(0, &table()), -2) << log();
  dev([](devsim::FaxState& s) {
    EXPECT_TRUE(s.erased.empty());
    EXPECT_EQ(s.waiting.count(21), 1u);
  });
  EXPECT_EQ(rows("SELECT Status, ErrCode, CSPages FROM T_InLog", inFolder + "RcvLogbook.mdb"), (Rows{{16, -1, 0}}));
  // The next poll fetches it; the device erases it only once the pages are
  // stored and the row is written.
  ASSERT_EQ(faxRecv(0, &table()), 0) << log();
  dev([](devsim::FaxState& s) { EXPECT_TRUE(s.erased.empty()); });
  EXPECT_EQ(waitEnd(), 0);
  dev([](devsim::FaxState& s) { EXPECT_EQ(s.erased, (std::vector<uint16_t>{21})); });
  EXPECT_TRUE(plat::path::exists(inFolder + "RCV00002.tif"));
  const Rows got = rows("SELECT RecId, Status, ErrCode, CSPages, EndTime FROM T_InLog", inFolder + "RcvLogbook.mdb");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1][1].asText() + " " + got[1][2].asText() + " " + got[1][3].asText(), "16 0 1");
  EXPECT_EQ(got[1][4].asText().size(), 17u);  // the end time, as send rows have it
}

TEST_F(JobControlTest, AFaxTheDeviceKeepsIsStoredOnce) {
  options.numbers["Erase File"] = 0;
  ASSERT_NO_FATAL_FAILURE(ready());
  ASSERT_NO_FATAL_FAILURE(oneWaitingPage());
  ASSERT_EQ(faxRecv(0, &table()), 0) << log();
  EXPECT_EQ(waitEnd(), 0);
  // Every later poll finds it still waiting, and leaves it.
  for (int poll = 0; poll < 3; ++poll) EXPECT_EQ(faxRecv(0, &table()), -2) << poll;
  EXPECT_EQ(rows("SELECT RecId FROM T_InLog", inFolder + "RcvLogbook.mdb"), (Rows{{1}}));
  EXPECT_FALSE(plat::path::exists(inFolder + "RCV00002.tif"));
  dev([](devsim::FaxState& s) { EXPECT_EQ(s.waiting.count(21), 1u); });
  // Another fax in its place is fetched.
  dev([](devsim::FaxState& s) { s.waiting[21].duration = 99; });
  ASSERT_EQ(faxRecv(0, &table()), 0) << log();
  EXPECT_EQ(waitEnd(), 0);
  EXPECT_TRUE(plat::path::exists(inFolder + "RCV00002.tif"));
}

TEST_F(JobControlTest, NothingToReceiveEndsTheSession) {
  ASSERT_NO_FATAL_FAILURE(ready());
  EXPECT_EQ(init(0, &table()), 0) << log();
  EXPECT_EQ(+table().port.JobActive, 0);
  EXPECT_EQ(faxRecv(0, &table()), -2);
  EXPECT_EQ(scnRecv(0, &table()), -1);
  EXPECT_EQ(+table().port.InputJobActive, 0);
  EXPECT_EQ(+table().port.JobActive, 0);
}

TEST_F(JobControlTest, ReceivedJobNoticeReachesThePortControllerWindowOnly) {
  ASSERT_NO_FATAL_FAILURE(ready());
  const std::string caption = "Porter test window", out = rootPath("porter.txt");
  helpers.emplace_back();
  ASSERT_NO_FATAL_FAILURE(spawn({"porter", caption, out}, helpers.back()));
  ASSERT_FALSE(linesOnce(out, "ready").empty());
  const plat::message::HWND window = plat::message::findWindow(kPorterWindowClass, caption.c_str());
  ASSERT_NE(window, 0u);
  // Without a window handle nothing is posted.
  ASSERT_NO_FATAL_FAILURE(oneWaitingPage());
  ASSERT_EQ(faxRecv(0, &table()), 0) << log();
  EXPECT_EQ(waitEnd(0), 0);
  ASSERT_NO_FATAL_FAILURE(oneWaitingPage());
  ASSERT_EQ(ctl.start(), 0);
  ASSERT_EQ(faxRecv(window, &table()), 0) << log();
  EXPECT_EQ(waitEnd(window), 0);
  EXPECT_EQ(linesOnce(out, "command 1286 1"), (std::vector<std::string>{"ready", "command 1286 1"}));
}

TEST(JobControlRules, JournalEntryAndNoticeKinds) {
  // "DataBase Reg": 2 enters faxes, 1 scans, any other value but 0 both.
  const struct {
    int16_t reg;
    bool fax, scan;
  } rules[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}, {7, true, true}};
  for (const auto& r : rules) {
    EXPECT_EQ(JournalEntryWanted(r.reg, false), r.fax) << r.reg;
    EXPECT_EQ(JournalEntryWanted(r.reg, true), r.scan) << r.reg;
  }
  const struct {
    int16_t kind;
    const char* file;
    int32_t notice;
  } kinds[] = {{6, "RCV00001.tif", 1}, {7, "RCV00002.bmp", 10}, {7, "RCV00002.jpg", 12}, {7, "RCV00002.BMP", 11},
               {7, "RCV00002.tif", 11}, {7, "RCV00002", 0}};
  for (const auto& k : kinds) {
    uint8_t row[ledger::kInJobRowSize];
    std::memset(row, ' ', sizeof row);
    std::memcpy(row + ledger::in_job::JobFile.offset, k.file, std::strlen(k.file));
    EXPECT_EQ(ReceiveNoticeKind(k.kind, row), k.notice) << k.file;
  }
  EXPECT_EQ(JournalFolder("C:\\Norvalent\\Program\\Porter.exe"), "C:\\Norvalent\\Program\\");
  EXPECT_EQ(JournalFolder("/opt/norvalent/bin/Porter"), "/opt/norvalent/bin/");
  EXPECT_EQ(JournalFolder("Porter"), "");
}

}  // namespace
}  // namespace faxproto::testing
