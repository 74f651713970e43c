// The port controller killed (SIGKILL) at each step of a send and of a
// fetch: the step is the device's n-th command, the kill comes once the
// device has acted on it and before its answer leaves.  The next start
// must send every page exactly once and store every reception exactly
// once, with the journal telling what happened.
#include "porter_fixture.h"

#include <devsim/fax_services.h>
#include <mfp/command_block.h>

#include <plat/db.h>
#include <plat/file.h>
#include <plat/path.h>
#include <testkit/job_file.h>
#include <testkit/wait.h>

#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace porter::testing {
namespace {

class PorterCrash : public PorterTest {
 protected:
  // Arms the device to kill the running port controller after the
  // `step`-th command counted from the first `from` command.  The blocks
  // of a page count as one step: the device stands the same after each.
  void killAt(int step, uint16_t from, uint16_t repeated) {
    dev([this, step, from, repeated](devsim::FaxState& s) {
      s.acted = [this, step, from, repeated, counting = false, n = 0, last = uint16_t{0}](uint16_t code) mutable {
        counting = counting || code == from;
        const bool again = code == repeated && last == repeated;
        last = code;
        if (counting && !again && ++n == step && victim > 0) {
          ::kill(static_cast<pid_t>(victim.load()), SIGKILL);
          killed = true;
        }
      };
    });
  }
  void disarm() {
    dev([](devsim::FaxState& s) { s.acted = nullptr; });
  }
  // Starts Porter; true once it was killed, false when the round `done`
  // came first.
  template <class Done>
  bool runUntilKilledOr(Done&& done) {
    killed = false;
    started.emplace_back();
    start(started.back(), {"-n"}, "Porter");
    victim = started.back().id();
    const bool ended = testkit::waitUntil([&] { return killed.load() || done(); }, std::chrono::seconds(60));
    EXPECT_TRUE(ended) << log();
    // No kill comes once the device is disarmed.
    disarm();
    victim = 0;
    if (killed) {
      EXPECT_TRUE(gone(started.back()));
    }
    return killed;
  }
  static constexpr const char* kOneFinishedRow = "16|0|3|Norvalent|RCV00001.tif|";
  // The receive journal's rows.
  std::string receivedRows() {
    std::string out;
    plat::db::Database db;
    plat::db::OpenOptions o;
    o.access = plat::db::Access::ReadOnly;
    if (plat::db::Database::open(chain.inFolder + "/RcvLogbook.mdb", db, o) != plat::db::Result::Ok) return out;
    db.forEach("SELECT Status, ErrCode, CSPages, CSRemote, JobFile FROM T_InLog ORDER BY RecId", {},
               [&](const std::vector<plat::db::Value>& v) {
                 for (const plat::db::Value& x : v) out += x.asText() + "|";
                 return true;
               });
    return out;
  }
  // The reception ended in one finished row and one stored file, the device
  // let go of the fax, and a few more polls store nothing more.
  void expectOneStoredFax() {
    EXPECT_TRUE(testkit::waitUntil([&] { return receivedRows() == kOneFinishedRow; }, std::chrono::seconds(60),
                                   std::chrono::milliseconds(100)))
        << receivedRows() << log();
    EXPECT_TRUE(testkit::waitUntil([&] { return dev([](devsim::FaxState& s) { return s.waiting.empty(); }); }));
    const size_t polls = chain.device->runs(mfp::EnquiryStatus);
    EXPECT_TRUE(testkit::waitUntil([&] { return chain.device->runs(mfp::EnquiryStatus) >= polls + 3; }));
    EXPECT_EQ(receivedRows(), kOneFinishedRow);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(chain.inFolder))
      if (!e.path().filename().string().starts_with("RcvLogbook.mdb")) files.push_back(e.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"RCV00001.tif"});
  }
  bool transmissionEnded() {
    return dev([](devsim::FaxState& s) {
      for (const auto& [job, at] : s.sentAt)
        if (std::chrono::steady_clock::now() - at < std::chrono::milliseconds(s.transmission.runningMs + 100))
          return false;
      return true;
    });
  }
  void stopPorter() {
    runToEnd({"-remove"}, "Porter");
    // The counts above are what this test judges; a port controller that
    // "-remove" did not reach is ended all the same, and said so.
    if (!gone(started.back())) {
      std::fprintf(stderr, "\"Porter -remove\" did not end the port controller: it is terminated\n");
      started.back().terminate(1);
      EXPECT_TRUE(gone(started.back()));
    }
  }
  std::atomic<uint32_t> victim{0};
  std::atomic<bool> killed{false};
};

// The fetch's kills, a suite of their own: each sweep of kills takes
// minutes, and suites run side by side.
class PorterFetchCrash : public PorterCrash {};

TEST_F(PorterCrash, AKillAtAnyStepOfASendSendsEveryPageOnce) {
  int rounds = 0;
  for (int step = 1;; ++step) {
    SCOPED_TRACE("killed after command " + std::to_string(step) + " of the send");
    ASSERT_NO_FATAL_FAILURE(ready({{"Output Timer", 1}, {"End Timer", 1}}));
    // The transmission takes a while, so that kills fall into it too.
    dev([](devsim::FaxState& s) { s.transmission.runningMs = 1500; });
    ASSERT_EQ(enterJob(), 1);
    killAt(step, mfp::MemoryDownload, mfp::DownloadPageTransfer);
    const bool wasKilled = runUntilKilledOr([&] { return sendRows("Status") == "16"; });
    if (wasKilled) {
      // The device has finished what it was sending.
      ASSERT_TRUE(testkit::waitUntil([&] { return transmissionEnded(); }));
      // The next start ends the job from what the device tells.
      started.emplace_back();
      ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
    }
    EXPECT_TRUE(rowsBecome("Status, ErrCode, CSPages", "16 0 3")) << sendRows("Status, ErrCode, CSPages") << log();
    size_t transmitted = 0;
    dev([&](devsim::FaxState& s) {
      for (const devsim::SendRequest& r : s.sends)
        if (r.accepted) transmitted += r.pages;
    });
    EXPECT_EQ(transmitted, 3u) << log();
    stopPorter();
    ++rounds;
    std::fprintf(stderr, "send round %d: %s\n", step, wasKilled ? "killed" : "ran to its end");
    TearDown();
    SetUp();
    if (!wasKilled) break;
  }
  // The send's steps were all reached.
  EXPECT_GE(rounds, 11);
}

TEST_F(PorterCrash, AKillWhileTheDeviceStillSendsLetsTheNextStartEndTheJobWithoutLosingIt) {
  // Started again at once: the new session's clean-up stops the running
  // transmission, whose pages sent by then the device tells; none went, so
  // the fax goes again, whole, once.
  ASSERT_NO_FATAL_FAILURE(ready({{"Output Timer", 1}, {"End Timer", 1}}));
  dev([](devsim::FaxState& s) { s.transmission.runningMs = 8000; });
  ASSERT_EQ(enterJob(), 1);
  killAt(1, mfp::MemorySend, 0);
  ASSERT_TRUE(runUntilKilledOr([] { return false; }));
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
  EXPECT_TRUE(rowsBecome("Status, ErrCode, CSPages", "16 0 3")) << sendRows("Status, ErrCode, CSPages") << log();
  dev([](devsim::FaxState& s) {
    ASSERT_EQ(s.sends.size(), 2u);
    EXPECT_EQ(s.cancelled, std::vector<uint16_t>{s.sends[0].job});
    EXPECT_EQ(s.sends[0].pages + s.sends[1].pages, 3u);
  });
  stopPorter();
}

TEST_F(PorterCrash, AKillWhileTheDeviceSendsTheWholePagesOfADamagedJobFileSendsThemAgainAndEndsAsDamaged) {
  // The job file was cut inside its second page.  The next start's clean-up
  // stops the transmission of the first page before any went: the fax goes
  // again with that page, once, and then ends as damaged.
  ASSERT_NO_FATAL_FAILURE(ready({{"Output Timer", 1}, {"End Timer", 1}}));
  dev([](devsim::FaxState& s) { s.transmission.runningMs = 8000; });
  ASSERT_EQ(enterJob(), 1);
  const std::string file = outFolder + "SND00001.rqt", bytes = testkit::readFile(file);
  ASSERT_TRUE(testkit::CutFile(file, testkit::JobFilePageTop(bytes, 2) + 6));
  killAt(1, mfp::MemorySend, 0);
  ASSERT_TRUE(runUntilKilledOr([] { return false; }));
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
  EXPECT_TRUE(rowsBecome("Status, ErrCode, CSPages", "16 -404 1")) << sendRows("Status, ErrCode, CSPages") << log();
  dev([](devsim::FaxState& s) {
    ASSERT_EQ(s.sends.size(), 2u);
    EXPECT_EQ(s.cancelled, std::vector<uint16_t>{s.sends[0].job});
    EXPECT_EQ(s.sends[0].pages, 0u);  // stopped before its page went
    EXPECT_EQ(s.sends[1].pages, 1u);
    EXPECT_TRUE(s.files.empty());
  });
  stopPorter();
}

TEST_F(PorterCrash, AKillWhileAnotherProgramHoldsTheSessionSendsTheFaxOnce) {
  // Another program's session keeps the device's session open, so the next
  // start makes no new session and no clean-up: what the device still holds
  // of the job tells the next start what to do.
  struct Round {
    const char* what;
    uint16_t from;
    int step;
    bool listsJobs;   // whether the device answers ListJobs
    const char* row;  // Status, ErrCode, CSPages (none when unknown) at the end
    size_t sends;     // MemorySend commands in all
    size_t kept;      // documents left in device memory at the end
  };
  const Round rounds[] = {
      {"mid-upload, after the second page's set-up", mfp::MemoryDownload, 4, true, "16 0 3", 1, 0},
      {"after the upload, before MemorySend", mfp::JobStatus, 1, true, "16 0 3", 1, 0},
      {"while the device sends", mfp::MemorySend, 1, true, "16 0 3", 1, 0},
      // Whether the job went cannot be known: it is not sent again, and the
      // row says so; its document stays, as it may be on the line.
      {"mid-upload, on a device that does not list its jobs", mfp::MemoryDownload, 4, false, "16 -401 ", 0, 1},
  };
  for (const Round& round : rounds) {
    SCOPED_TRACE(std::string("killed ") + round.what);
    ASSERT_NO_FATAL_FAILURE(ready({{"Output Timer", 1}, {"End Timer", 1}}));
    dev([](devsim::FaxState& s) { s.transmission.runningMs = 3000; });
    const std::string held = rootPath("held.txt"), release = rootPath("release");
    plat::process::Process holder;
    plat::process::StartOptions o;
    o.currentFolder = chain.installed.folder;
    ASSERT_EQ(plat::process::Process::start(
                  {chain.folder("ProtoClient"), "client", held, "start", "until:" + release, "end"}, o, holder),
              plat::ipc::Result::Ok);
    ASSERT_TRUE(testkit::waitUntil([&] {
      std::ifstream in(held);
      std::string line;
      return std::getline(in, line) && line == "start 0";
    }));
    if (!round.listsJobs) dev([](devsim::FaxState& s) { s.fail(mfp::ListJobs, 0x11, 0, 0); });
    ASSERT_EQ(enterJob(), 1);
    killAt(round.step, round.from, mfp::DownloadPageTransfer);
    ASSERT_TRUE(runUntilKilledOr([] { return false; }));
    started.emplace_back();
    ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
    EXPECT_TRUE(rowsBecome("Status, ErrCode, CSPages", round.row, 30)) << sendRows("Status, ErrCode, CSPages") << log();
    dev([&](devsim::FaxState& s) {
      EXPECT_EQ(s.sends.size(), round.sends);
      size_t transmitted = 0;
      for (const devsim::SendRequest& r : s.sends)
        if (r.accepted) transmitted += r.pages;
      EXPECT_EQ(transmitted, 3 * round.sends);
      // The cut upload's document does not stay to fill the device's memory.
      EXPECT_EQ(s.files.size(), round.kept);
    });
    stopPorter();
    std::ofstream(release) << "\n";
    EXPECT_TRUE(gone(holder));
    TearDown();
    SetUp();
  }
}

TEST_F(PorterFetchCrash, AKillAtAnyStepOfAFetchStoresTheFaxOnceWithOneFinishedRow) {
  int rounds = 0;
  // Rounds 1 to n kill after the n-th command of the fetch; the last kill
  // comes as soon as the stored fax appears, before its row is ended.
  bool atFile = false;
  for (int step = 1;; ++step) {
    SCOPED_TRACE(atFile ? std::string("killed when the file appeared")
                        : "killed after command " + std::to_string(step) + " of the fetch");
    options.numbers.clear();
    ASSERT_NO_FATAL_FAILURE(ready({{"Receive Timer", 1}, {"End Timer", 1}}));
    ASSERT_NO_FATAL_FAILURE(holdSampleFax());
    const std::string stored = chain.inFolder + "/RCV00001.tif";
    bool wasKilled = false;
    if (atFile) {
      wasKilled = runUntilKilledOr([&] {
        if (!plat::path::exists(stored)) return false;
        ::kill(static_cast<pid_t>(victim.load()), SIGKILL);
        killed = true;
        return true;
      });
    } else {
      killAt(step, mfp::MemoryUpload, mfp::PageTransferRequest);
      wasKilled = runUntilKilledOr([&] { return receivedRows() == kOneFinishedRow; });
    }
    if (wasKilled) {
      started.emplace_back();
      ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
    }
    expectOneStoredFax();
    stopPorter();
    ++rounds;
    std::fprintf(stderr, "fetch round %d: %s\n", step, wasKilled ? "killed" : "ran to its end");
    TearDown();
    SetUp();
    if (atFile) break;
    if (!wasKilled) atFile = true;
  }
  EXPECT_GE(rounds, 10);
}

TEST_F(PorterFetchCrash, AKillBetweenTheReceiveRowAndItsNoteLeavesOneRowForTheFax) {
  // No device command falls between the making of the receive row and the
  // note of the reception, so the kill there is stood in for by what it
  // leaves: the row "being received" naming a file that never came, no
  // note, and the fax still in the device.
  ASSERT_NO_FATAL_FAILURE(ready({{"Receive Timer", 1}, {"End Timer", 1}}));
  ASSERT_NO_FATAL_FAILURE(holdSampleFax());
  uint8_t row[ledger::kInJobRowSize] = {};
  row[ledger::in_job::JobId.offset] = '1';
  row[ledger::in_job::DRVType.offset] = '0';
  row[ledger::in_job::PortId.offset] = '4';
  int32_t id = 0;
  const std::string in = chain.inFolder + "/";
  ASSERT_EQ(journal.createRecv(in.c_str(), row, &id), 1);
  ASSERT_EQ(receivedRows().substr(0, 2), "2|");
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
  expectOneStoredFax();
  stopPorter();
}

}  // namespace
}  // namespace porter::testing
