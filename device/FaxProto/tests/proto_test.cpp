// The fax protocol control through the real chain: loading and binding,
// the session, the direct channel with its job flag, capabilities, power
// save, notices to the port controller and the log.
#include "proto_fixture.h"

#include <mfp/command_buffers.h>

#include <plat/path.h>
#include <testkit/suite_root.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace faxproto::testing {
namespace {

using Clock = std::chrono::steady_clock;

TEST_F(ProtoTest, LoadRefusedWhenTheSequenceLibraryLacksAnEntry) {
  ASSERT_TRUE(chain.start(root(), options)) << chain.error();
  // The program folder's FaxSteps is one without seqPortWrite.
  const std::string steps = chain.folder("FaxSteps.so");
  std::filesystem::remove(steps);
  std::filesystem::create_symlink(plat::path::join(plat::path::programFolder(), "FaxStepsLacking.so"), steps);
  plat::Library refused = plat::Library::load(chain.folder("FaxProto.dll"));
  EXPECT_FALSE(refused);
  // Without a program folder in the registry the load is refused as well.
  std::filesystem::remove(steps);
  EXPECT_FALSE(plat::Library::load(chain.folder("FaxProto.dll")));
}

TEST_F(ProtoTest, FailedSettingsLeaveTheMarkerFile) {
  options.texts["Port Name"] = "lpt1";
  ASSERT_NO_FATAL_FAILURE(load());
  EXPECT_EQ(ctl.start(), -1);
  EXPECT_TRUE(plat::path::exists(chain.folder("MfpGetSystemValueError(-10)")));
  EXPECT_EQ(runs(mfp::StartSession), 0u);
}

TEST_F(ProtoTest, SessionStartsAndEndsAndTheTableIsShared) {
  ASSERT_NO_FATAL_FAILURE(started());
  EXPECT_TRUE(chain.device->sessionOpen());
  EXPECT_EQ(+table().port.JobActive, 0);
  EXPECT_EQ(+table().port.Sbuffsize, 32u * 1024 + 13);
  EXPECT_EQ(ctl.end(), 0);
  EXPECT_FALSE(chain.device->sessionOpen());
  // The table exports work on any table the caller holds.
  mfp::MfpSystemTable other{};
  EXPECT_EQ(ctl.systemValue(&other, 0x10001), 0);  // only the low 16 bits count
  EXPECT_NE(other.lpJobBlock, nullptr);
  EXPECT_EQ(ctl.systemValue(&other, 1), -1);
  EXPECT_EQ(ctl.systemValue(&other, 7), 0);
  EXPECT_EQ(ctl.release(&other), 0);
  EXPECT_EQ(other.lpJobBlock, nullptr);
  EXPECT_NE(log().find("MfpCtlStart End"), std::string::npos);
}

TEST_F(ProtoTest, ChannelJobNumbersRunToWrapAndBlocksAreCut) {
  ASSERT_NO_FATAL_FAILURE(started());
  uint16_t job = 0;
  uint32_t size = 0;
  ASSERT_EQ(ctl.dcOpen(&job, 15, &size), 0);
  EXPECT_EQ(job, 1);
  EXPECT_EQ(size, table().port.Sbuffsize - 13);
  EXPECT_EQ(+table().port.JobActive, 1);  // held until the close
  // A block longer than the channel's goes cut to it.
  Bytes big(size + 100, 0x5A);
  MfpDcTransfer t;
  t.data = big.data();
  t.length = static_cast<uint32_t>(big.size());
  EXPECT_EQ(ctl.dcTransfer(job, &t), 0);
  EXPECT_EQ(t.taken, size);
  ASSERT_EQ(ctl.dcClose(job), 0);
  EXPECT_EQ(+table().port.JobActive, 0);
  dev([&](devsim::FaxState& s) {
    EXPECT_EQ(s.channels[1].data.size(), size);
    EXPECT_EQ(s.channels[1].openParams, (Bytes{0, 0, 0, 0x80, 2, 0}));
  });
  // The numbers come from the word every client of the port server shares:
  // one another process took is not used again, and 65535 wraps to 1.
  mfp::SharedBuffer demand;
  ASSERT_TRUE(mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand));
  mfp::StoreWord(demand.data(), mfp::kLastJobNumber, 7);
  ASSERT_EQ(ctl.dcOpen(&job, 3, &size), 0);
  EXPECT_EQ(job, 8);
  EXPECT_EQ(ctl.dcClose(job), 0);
  mfp::StoreWord(demand.data(), mfp::kLastJobNumber, 65535);
  ASSERT_EQ(ctl.dcOpen(&job, 3, &size), 0);
  EXPECT_EQ(job, 1);
  EXPECT_EQ(ctl.dcClose(job), 0);
  ASSERT_EQ(ctl.dcOpen(&job, 99, &size), 0);
  EXPECT_EQ(job, 2);
  EXPECT_EQ(+table().DcJobNumber, 2);
  EXPECT_EQ(ctl.dcClose(job), 0);
  dev([&](devsim::FaxState& s) { EXPECT_EQ(s.channels[1].openParams, (Bytes{0x20, 0, 0, 0})); });
  EXPECT_NE(log().find("JobNo(1) DataFormat(15->80000000)"), std::string::npos);
}

TEST_F(ProtoTest, RepliesAreBoundedByTheCallersCapacity) {
  ASSERT_NO_FATAL_FAILURE(started());
  dev([](devsim::FaxState& s) {
    s.channelService = [](const devsim::Channel&, const Bytes&, Bytes& reply) {
      reply.assign(300, 0x77);
      return true;
    };
  });
  uint16_t job = 0;
  uint32_t size = 0;
  ASSERT_EQ(ctl.dcOpen(&job, 1, &size), 0);
  Bytes reply(64 + 8, 0);
  const uint8_t one = 1;
  MfpDcTransfer t;
  t.data = &one;
  t.length = 1;
  t.reply = reply.data();
  t.capacity = 64;
  ASSERT_EQ(ctl.dcTransfer(job, &t), 0);
  EXPECT_EQ(t.replyLength, 64u);
  EXPECT_EQ(reply[63], 0x77);
  EXPECT_EQ(reply[64], 0);  // nothing written past the capacity
  EXPECT_EQ(ctl.dcClose(job), 0);
}

TEST_F(ProtoTest, BusyDeviceGivesItsStatusAndTheFlagIsFree) {
  ASSERT_NO_FATAL_FAILURE(started());
  dev([](devsim::FaxState& s) { s.fail(mfp::DirectChOpen, 133); });
  uint16_t job = 0;
  uint32_t size = 0;
  EXPECT_EQ(ctl.dcOpen(&job, 15, &size), -1);
  EXPECT_EQ(ctl.status(), RMCDS_FXBUSY);
  EXPECT_EQ(+table().port.JobActive, 0);
  table().port.ErrorCode = 999;
  EXPECT_EQ(ctl.status(), RMCDS_ERROR);
  table().port.ErrorCode = 1040;
  EXPECT_EQ(ctl.status(), RMCDS_CANCEL);
}

TEST_F(ProtoTest, OpenWaitsForAnotherJobOfTheProcessUpToTheCommandTimer) {
  options.numbers["Command Timer"] = 1;
  ASSERT_NO_FATAL_FAILURE(started());
  uint16_t job = 0;
  uint32_t size = 0;
  table().port.JobActive = 1;
  const auto start = Clock::now();
  EXPECT_EQ(ctl.dcOpen(&job, 1, &size), -1);
  EXPECT_GE(Clock::now() - start, std::chrono::seconds(1));
  EXPECT_NE(log().find("Other Job Executing"), std::string::npos);
  // A flag that comes free within the time lets the open through (freed a
  // moment into the wait, which now lasts long enough for any machine).
  table().port.CommandTimer = 30;
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::atomic_ref<uint8_t>(table().port.JobActive).store(0);
  });
  EXPECT_EQ(ctl.dcOpen(&job, 1, &size), 0);
  release.join();
  EXPECT_EQ(ctl.dcClose(job), 0);
}

TEST_F(ProtoTest, PollingThreadBesideAWritingThreadSharesTheDevice) {
  ASSERT_NO_FATAL_FAILURE(started());
  table().AtReadCount = 0;  // every call polls
  std::atomic<bool> writing{true};
  std::atomic<int> polls{0}, failures{0};
  std::thread poller([&] {
    Bytes buffer(256);
    while (writing) {
      uint16_t job = 0;
      uint32_t size = 0, length = 0;
      if (ctl.recvData(&job, &size, uint32_t(buffer.size()), &length, buffer.data()) != 0) ++failures;
      ++polls;
      // A timer thread's pace: the writer's 50 ms steps find the flag free.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  std::string failed;
  for (int round = 0; round < 3 && failed.empty(); ++round) {
    uint16_t job = 0;
    uint32_t size = 0;
    if (ctl.dcOpen(&job, 0, &size) != 0) {
      failed = "open of round " + std::to_string(round);
      break;
    }
    for (int b = 0; b < 4; ++b) {
      Bytes block(100, uint8_t(round * 16 + b));
      MfpDcTransfer t;
      t.data = block.data();
      t.length = 100;
      if (ctl.dcTransfer(job, &t) != 0 || t.taken != 100u) failed = "transfer of round " + std::to_string(round);
    }
    if (ctl.dcClose(job) != 0) failed = "close of round " + std::to_string(round);
    // Longer than the open's 50 ms steps, so that the poller gets its turn.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  writing = false;
  poller.join();
  ASSERT_EQ(failed, "");
  EXPECT_EQ(failures.load(), 0);
  EXPECT_GT(polls.load(), 0);
  // Every writer's channel holds its own blocks and nothing of the polls.
  dev([&](devsim::FaxState& s) {
    size_t writerChannels = 0;
    for (const auto& [number, c] : s.channels) {
      EXPECT_FALSE(c.open) << number;
      if (c.data.size() == 400) ++writerChannels;
      else EXPECT_TRUE(c.data.empty()) << number;
    }
    EXPECT_EQ(writerChannels, 3u);
  });
}

TEST_F(ProtoTest, ReceiveDataPollsOncePerReadCountAndOne) {
  ASSERT_NO_FATAL_FAILURE(started());
  table().AtReadCount = 3;
  Bytes buffer(64);
  std::vector<int> polled;
  for (int call = 1; call <= 9; ++call) {
    const size_t before = runs(mfp::DirectChTransfer);
    uint16_t job = 0;
    uint32_t size = 0, length = 99;
    ASSERT_EQ(ctl.recvData(&job, &size, 64, &length, buffer.data()), 0);
    EXPECT_EQ(length, 0u);
    if (runs(mfp::DirectChTransfer) > before) polled.push_back(call);
  }
  EXPECT_EQ(polled, (std::vector<int>{1, 5, 9}));
  // A poll that finds data leaves its channel open for the caller.
  dev([](devsim::FaxState& s) {
    s.channelService = [](const devsim::Channel&, const Bytes&, Bytes& reply) {
      reply = {'D', 'A', 'T', 'A'};
      return true;
    };
  });
  table().RecvPollCount = 0;
  uint16_t job = 0;
  uint32_t size = 0, length = 0;
  ASSERT_EQ(ctl.recvData(&job, &size, 64, &length, buffer.data()), 0);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(size, table().port.Sbuffsize - 13);
  EXPECT_EQ(+table().port.JobActive, 1);
  EXPECT_EQ(table().RecvLength, 4u);
  EXPECT_EQ(ctl.dcClose(job), 0);
  // While a wake-up is pending nothing is polled.
  table().WakeUpPending = 1;
  table().RecvPollCount = 0;
  const size_t before = runs(mfp::DirectChTransfer);
  EXPECT_EQ(ctl.recvData(&job, &size, 64, &length, buffer.data()), 0);
  EXPECT_EQ(runs(mfp::DirectChTransfer), before);
  table().WakeUpPending = 0;
}

TEST_F(ProtoTest, CapabilityTextsAndBufferAddresses) {
  options.profile.extendedItems = {3, 1, 0, 1, 6, 2, 'F', 'A', 'X', '-', 'A', 3, 3, 'B', '1'};
  ASSERT_NO_FATAL_FAILURE(started());
  uint8_t texts[kDevCapSize];
  std::memset(texts, 0xEE, sizeof texts);
  ASSERT_EQ(ctl.devCap(texts), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(texts), "FAX-A");
  EXPECT_STREQ(reinterpret_cast<char*>(texts + 32), "B1");
  EXPECT_STREQ(reinterpret_cast<char*>(texts + 64), "Norvalent MFP simulator");
  uint32_t out = 7;
  EXPECT_EQ(ctl.address("lpt_status->lpsLocBuf", &out), table().port.lpsLocBuf);
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(ctl.address("lpt_status->lpsExtBuf", &out), table().port.lpsExtBuf);
  out = 7;
  EXPECT_EQ(ctl.address("lpt_status->lpsSendBuf", &out), nullptr);
  EXPECT_EQ(ctl.address("lpt_status->lpsLocBuf ", &out), nullptr);
  EXPECT_EQ(out, 7u);
}

TEST_F(ProtoTest, LogEntriesOfOtherModulesAreWrittenWithTheDumpOff) {
  options.numbers["Log Data Size"] = 0;
  ASSERT_NO_FATAL_FAILURE(started());
  EXPECT_EQ(ctl.log(5, "from another module", 0), 0);
  const uint8_t bytes[] = {0xAB, 0xCD};
  EXPECT_EQ(ctl.log(6, bytes, 2), 0);
  EXPECT_EQ(table().port.LogDataSize, 0u);
  const std::string text = log();
  EXPECT_NE(text.find("from another module"), std::string::npos);
  EXPECT_NE(text.find("ab cd"), std::string::npos);
}

}  // namespace
}  // namespace faxproto::testing
