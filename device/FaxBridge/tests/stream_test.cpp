// The byte stream over the simulated device's modem dialogue.
#include "stream.h"

#include <devsim/at_modem.h>
#include <devsim/chain.h>
#include <mfp/command_block.h>
#include <mfp/settings.h>

#include <plat/library.h>
#include <testkit/fixture.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace faxbridge {
namespace {

using Bytes = std::vector<uint8_t>;

class StreamTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    devsim::ChainOptions options;
    options.profile.bufferKilobytes = 2;  // channel blocks of 2048 bytes
    options.faults = devsim::kAnswerAtOnce;
    ASSERT_TRUE(chain.start(root(), options)) << chain.error();
    ASSERT_TRUE(mfp::WriteRegDword(mfp::HKEY_LOCAL_MACHINE, chain.installed.mfpSubkey, "DCClose Wait Timer", 1));
    ASSERT_TRUE(mfp::WriteRegDword(mfp::HKEY_LOCAL_MACHINE, chain.installed.mfpSubkey, "AT Read Count", 0));
    proto = plat::Library::load(chain.folder("FaxProto.dll"));
    ASSERT_TRUE(proto) << proto.error();
    ProtoEntries e;
    ASSERT_TRUE(BindProto(proto, e));
    stream = std::make_unique<Stream>(e);
    modem = devsim::ServeAtModem(*chain.fax);
  }
  void TearDown() override {
    stream.reset();
    chain.stop();
    proto = plat::Library();
    SuiteRootTest::TearDown();
  }

  bool write(const std::string& text, uint32_t* count = nullptr) {
    uint32_t n = 0;
    const bool ok = stream->write(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), &n) != 0;
    if (count != nullptr) *count = n;
    return ok;
  }
  std::string read(uint32_t size = 4096) {
    Bytes b(size);
    uint32_t n = 0;
    EXPECT_NE(stream->read(b.data(), size, &n), 0);
    return std::string(b.begin(), b.begin() + n);
  }
  uint32_t available() {
    uint32_t n = 99;
    EXPECT_NE(stream->dataAvailable(&n), 0);
    return n;
  }
  template <class F>
  auto dev(F&& f) {
    return chain.fax->with([&](devsim::FaxState& s) { return f(s, *modem); });
  }
  // Waits up to two seconds for the channel to be closed by the timer.
  bool closedByTimer() {
    return testkit::waitUntil([&] { return stream->noChannel() != 0; }, std::chrono::seconds(2),
                              std::chrono::milliseconds(10));
  }

  devsim::DeviceChain chain;
  plat::Library proto;
  std::unique_ptr<Stream> stream;
  std::shared_ptr<devsim::AtModem> modem;
};

TEST_F(StreamTest, DialogueRepliesWaitInOrderAndLongWritesGoInBlocks) {
  ASSERT_NE(stream->open(), 0) << chain.log();
  uint32_t count = 0;
  ASSERT_TRUE(write("AT\r", &count));
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(stream->blockSize(), 2048u);
  EXPECT_EQ(available(), 6u);
  // A read smaller than what waits keeps the rest in order.
  EXPECT_EQ(read(4), "\r\nOK");
  ASSERT_TRUE(write("ATD123\r"));
  EXPECT_EQ(read(), "\r\n\r\nCONNECT\r\n");
  EXPECT_EQ(available(), 0u);  // an empty poll
  const std::string page(5000, 'p');
  ASSERT_TRUE(write(page, &count));
  EXPECT_EQ(count, 5000u);
  dev([&](devsim::FaxState&, devsim::AtModem& m) {
    EXPECT_EQ(m.commands, (std::vector<std::string>{"AT", "ATD123"}));
    EXPECT_EQ(m.data, page);
    ASSERT_GE(m.blocks.size(), 3u);
    EXPECT_EQ(std::vector<size_t>(m.blocks.end() - 3, m.blocks.end()), (std::vector<size_t>{2048, 2048, 904}));
    EXPECT_GE(m.polls, 1u);
  });
  // Data the device gives come with the next poll.
  dev([](devsim::FaxState&, devsim::AtModem& m) { m.offer = "ANSWER"; });
  EXPECT_EQ(available(), 6u);
  EXPECT_EQ(read(), "ANSWER");
  ASSERT_NE(stream->close(), 0);
  EXPECT_EQ(chain.device->runs(mfp::EndSession), 1u);
  // Closed: every entry fails until the next open.
  EXPECT_EQ(stream->close(), 0);
  EXPECT_FALSE(write("AT\r"));
  uint32_t n = 0;
  EXPECT_EQ(stream->dataAvailable(&n), 0);
}

TEST_F(StreamTest, PollsOnlyAfterACommandLineEnded) {
  ASSERT_NE(stream->open(), 0);
  ASSERT_TRUE(write("AT"));
  EXPECT_FALSE(stream->lineEnd());
  const uint32_t polls = dev([](devsim::FaxState&, devsim::AtModem& m) { return m.polls; });
  dev([](devsim::FaxState&, devsim::AtModem& m) { m.offer = "X"; });
  EXPECT_EQ(available(), 0u);
  EXPECT_EQ(dev([](devsim::FaxState&, devsim::AtModem& m) { return m.polls; }), polls);
  // The line end comes with the next write, and its reply with it.
  ASSERT_TRUE(write("\r"));
  EXPECT_EQ(read(), "\r\nOK\r\nX");

  struct Case {
    const char* bytes;
    size_t length;
    bool before, after;
  };
  const Case cases[] = {
      {"ATZ\r", 4, false, true},   {"AT", 2, true, false},    {"at", 2, true, false},
      {"xy", 2, false, false},     {"xy", 2, true, true},     {"", 0, false, false},
      {"", 0, true, true},         {"ok\r\n", 4, false, true}, {"A\r", 2, false, true},
      {"Az\rz", 4, false, true},   {"\x12", 1, false, true},  {"A", 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bytes, c.length));
    // Set the flag as the case wants it, then write the case.
    ASSERT_TRUE(write(c.before ? "\r" : "A"));
    read();
    ASSERT_TRUE(write(std::string(c.bytes, c.length)));
    read();
    EXPECT_EQ(stream->lineEnd(), c.after);
  }
  ASSERT_NE(stream->close(), 0);
}

TEST_F(StreamTest, APartialTakeFailsTheWriteAndDisarmsTheTimer) {
  ASSERT_NE(stream->open(), 0);
  ASSERT_TRUE(write("AT\r"));
  EXPECT_EQ(read(), "\r\nOK\r\n");  // arms the idle timer
  EXPECT_TRUE(testkit::waitUntil([&] { return stream->timerRunning() != 0; }));
  ASSERT_TRUE(write("ATH\r"));  // its reply waits
  dev([](devsim::FaxState& s, devsim::AtModem&) { s.channels[1].takeLimit = 10; });
  uint32_t count = 99;
  EXPECT_FALSE(write(std::string(100, 'd'), &count));
  EXPECT_EQ(count, 0u);
  // Disarmed at once: well before the idle timer would have run out by itself.
  EXPECT_TRUE(testkit::waitUntil([&] { return stream->timerRunning() == 0; }, std::chrono::milliseconds(500)));
  // The bytes that waited before are still there, nothing of the failed write.
  EXPECT_EQ(read(), "\r\nOK\r\n");
  EXPECT_NE(chain.log().find("[FaxWrite] 要求バイト数 != 総書き込みバイト数"), std::string::npos);
  ASSERT_NE(stream->close(), 0);
}

TEST_F(StreamTest, ADeviceThatTakesNothingEndsALongWrite) {
  ASSERT_NE(stream->open(), 0);
  ASSERT_TRUE(write("ATD1\r"));
  read();
  // Every block answered "taken in part" with none of its bytes taken.
  dev([](devsim::FaxState& s, devsim::AtModem&) { s.fail(mfp::DirectChTransfer, 0x14, 0, 0).extra = {0, 0}; });
  uint32_t count = 99;
  EXPECT_FALSE(write(std::string(5000, 'd'), &count));
  EXPECT_EQ(count, 0u);
  dev([](devsim::FaxState& s, devsim::AtModem&) { s.errors.clear(); });
  ASSERT_NE(stream->close(), 0);
}

TEST_F(StreamTest, DeviceOfferedRingOpensTheChannelAndBusyReadsAsNothing) {
  ASSERT_NE(stream->open(), 0);
  EXPECT_TRUE(stream->noChannel());
  // Nothing offered: the poll's channel is closed again.
  EXPECT_EQ(available(), 0u);
  EXPECT_TRUE(stream->noChannel());
  dev([](devsim::FaxState&, devsim::AtModem& m) { m.offer = "\r\nRING\r\n"; });
  EXPECT_EQ(available(), 8u);
  EXPECT_FALSE(stream->noChannel());
  EXPECT_EQ(read(), "\r\nRING\r\n");
  ASSERT_TRUE(write("ATA\r"));
  EXPECT_EQ(read(), "\r\nOK\r\n");
  EXPECT_TRUE(closedByTimer());
  // A busy device is no failure: no data.
  dev([](devsim::FaxState& s, devsim::AtModem&) { s.fail(mfp::DirectChOpen, 133); });
  uint32_t n = 99;
  EXPECT_NE(stream->dataAvailable(&n), 0);
  EXPECT_EQ(n, 0u);
  ASSERT_NE(stream->close(), 0);
}

TEST_F(StreamTest, IdleCloseWaitsForARunningTransfer) {
  ASSERT_NE(stream->open(), 0);
  ASSERT_TRUE(write("AT\r"));
  EXPECT_EQ(read(), "\r\nOK\r\n");  // the idle timer runs: one second
  // A transfer that outlasts the idle interval.
  dev([](devsim::FaxState& s, devsim::AtModem&) {
    auto inner = s.channelService;
    s.channelService = [inner](const devsim::Channel& c, const Bytes& b, Bytes& reply) {
      if (!b.empty() && b[0] == 'S') std::this_thread::sleep_for(std::chrono::milliseconds(1400));
      return inner(c, b, reply);
    };
  });
  uint32_t count = 0;
  ASSERT_TRUE(write("SLOW\r", &count));
  EXPECT_EQ(count, 5u);
  // The close came after the transfer ended, and the channel is closed.
  EXPECT_TRUE(closedByTimer());
  // The flag goes first, the device's close follows.
  EXPECT_TRUE(testkit::waitUntil([&] {
    return !dev([](devsim::FaxState& s, devsim::AtModem&) { return s.channels[1].open; });
  }));
  dev([](devsim::FaxState& s, devsim::AtModem&) {
    EXPECT_TRUE(s.channels[1].closed);
    EXPECT_FALSE(s.channels[1].open);
  });
  // The next write opens a channel of its own.
  ASSERT_TRUE(write("AT\r"));
  EXPECT_FALSE(stream->noChannel());
  ASSERT_NE(stream->close(), 0);
}

TEST_F(StreamTest, TheLibraryBindsTheProtocolFromTheProgramFolder) {
  // Outside the program folder no settings name the folder: the load is
  // refused.
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(root().c_str()), 0);
  EXPECT_FALSE(plat::Library::load(chain.folder("FaxBridge.dll")));
  ASSERT_EQ(::chdir(cwd), 0);
  plat::Library lib = plat::Library::load(chain.folder("FaxBridge.dll"));
  ASSERT_TRUE(lib) << lib.error();
  auto open = lib.function<FaxOpenFn>("FaxOpen");
  auto close = lib.function<FaxCloseFn>("FaxClose");
  auto writeFn = lib.function<FaxWriteFn>("FaxWrite");
  auto readFn = lib.function<FaxReadFn>("FaxRead");
  auto rcv = lib.function<FaxRcvReqFn>("FaxRcvReq");
  ASSERT_TRUE(open && close && writeFn && readFn && rcv);
  ASSERT_EQ(open(), 1);
  uint32_t n = 0;
  EXPECT_EQ(writeFn(reinterpret_cast<const uint8_t*>("AT\r"), 3, &n), 1);
  EXPECT_EQ(writeFn(reinterpret_cast<const uint8_t*>("AT\r"), -1, &n), 0);
  uint8_t b[16];
  EXPECT_EQ(readFn(b, sizeof b, &n), 1);
  EXPECT_EQ(std::string(b, b + n), "\r\nOK\r\n");
  EXPECT_EQ(rcv(), 1);
  EXPECT_EQ(close(), 1);
  EXPECT_NE(chain.log().find("[FaxOpen] プロトコル制御部_起動_成功"), std::string::npos);
}

}  // namespace
}  // namespace faxbridge
