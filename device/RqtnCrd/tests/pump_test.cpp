// The pump with a stand-in byte stream and a driver side run by the test.
#include "redirector.h"

#include <testkit/fixture.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rqtncrd {
namespace {

// The byte stream's stand-in.
struct FakeStream {
  std::mutex m;
  std::string written, toGive;
  bool failOpen = false, failWrite = false;
  int opens = 0, closes = 0, asks = 0;
};
FakeStream* g_stream = nullptr;

int fakeOpen() {
  std::lock_guard<std::mutex> l(g_stream->m);
  ++g_stream->opens;
  return g_stream->failOpen ? 0 : 1;
}
int fakeClose() {
  std::lock_guard<std::mutex> l(g_stream->m);
  ++g_stream->closes;
  return 1;
}
int fakeAvailable(uint32_t* n) {
  std::lock_guard<std::mutex> l(g_stream->m);
  ++g_stream->asks;
  *n = static_cast<uint32_t>(g_stream->toGive.size());
  return 1;
}
int fakeRead(uint8_t* b, uint32_t size, uint32_t* n) {
  std::lock_guard<std::mutex> l(g_stream->m);
  *n = std::min<uint32_t>(size, static_cast<uint32_t>(g_stream->toGive.size()));
  std::copy_n(g_stream->toGive.begin(), *n, b);
  g_stream->toGive.erase(0, *n);
  return 1;
}
int fakeWrite(const uint8_t* d, int32_t length, uint32_t* n) {
  std::lock_guard<std::mutex> l(g_stream->m);
  if (g_stream->failWrite) return 0;
  g_stream->written.append(reinterpret_cast<const char*>(d), static_cast<size_t>(length));
  *n = static_cast<uint32_t>(length);
  return 1;
}

// A driver side that records the notifications and the event word of each
// communication event; a silent one never answers the stop.
class TestDriver {
 public:
  explicit TestDriver(bool silent = false, bool leaves = false) : silent_(silent), leaves_(leaves) {}
  ~TestDriver() {
    end_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool attach(PortBlock& b) {
    b_ = &b;
    b.put(kEventMask, EV_RING | EV_RXCHAR);
    b.put(kWaitPending, 1);
    b.put(kAttachAck, kAttachAcknowledged);
    thread_ = std::thread([this] { serve(); });
    return true;
  }
  bool request(uint32_t code) {
    b_->put(kCommandCode, code);
    b_->event(kCommandEvent).set();
    return plat::ipc::wait(b_->event(kAnswerEvent), 5000).signalled() && b_->get(kAnswer) == 1;
  }
  // Takes what the pump put into the receive buffer.
  std::string take() {
    b_->lock();
    std::string s(reinterpret_cast<char*>(b_->rxBuffer()), b_->get(kRxWaiting));
    b_->put(kRxWaiting, 0);
    b_->unlock();
    return s;
  }
  void send(const std::string& text) {
    b_->lock();
    std::copy(text.begin(), text.end(), b_->txBuffer() + b_->get(kTxWaiting));
    b_->put(kTxWaiting, b_->get(kTxWaiting) + static_cast<uint32_t>(text.size()));
    b_->unlock();
  }
  std::vector<uint32_t> commWords() {
    std::lock_guard<std::mutex> l(m_);
    return words_;
  }
  int transmitDone() const { return transmitDone_.load(); }

 private:
  void serve() {
    while (!end_) {
      const plat::ipc::WaitResult w = plat::ipc::waitAny(
          {&b_->event(kStopEvent), &b_->event(kReceiveDataEvent), &b_->event(kTransmitDoneEvent),
           &b_->event(kCommEventEvent)},
          5);
      if (!w.signalled()) continue;
      if (w.index == 0) {
        if (!silent_) b_->event(kStoppedEvent).set();
        return;
      }
      if (leaves_) {
        // Gone without an acknowledgement.
        b_->driverGone().set();
        return;
      }
      if (w.index == 2) ++transmitDone_;
      if (w.index == 3) {
        std::lock_guard<std::mutex> l(m_);
        words_.push_back(b_->get(kEventWord));
      }
      b_->event(kAckEvent).set();
    }
  }
  bool silent_, leaves_;
  PortBlock* b_ = nullptr;
  std::thread thread_;
  std::atomic<bool> end_{false};
  std::atomic<int> transmitDone_{0};
  std::mutex m_;
  std::vector<uint32_t> words_;
};

class PumpTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    g_stream = &stream;
    port.module = &stream;
    port.open = fakeOpen;
    port.close = fakeClose;
    port.dataAvailable = fakeAvailable;
    port.read = fakeRead;
    port.write = fakeWrite;
    settings.shortPoll = 2;
    settings.longPoll = 5;
    settings.stopWaitMs = 300;
    settings.unloadPauseMs = 200;
    settings.portName = "COM7";
  }
  void TearDown() override {
    redirector.stop();
    g_stream = nullptr;
    SuiteRootTest::TearDown();
  }
  void start(TestDriver& d) {
    ASSERT_TRUE(redirector.start(port, settings, [&d](PortBlock& b) { return d.attach(b); })) << redirector.why();
  }
  void give(const std::string& s) {
    std::lock_guard<std::mutex> l(stream.m);
    stream.toGive += s;
  }

  FakeStream stream;
  RealPort port;
  Settings settings;
  Redirector redirector;
};

TEST_F(PumpTest, RingAnywhereInAReplyRaisesTheRingEvent) {
  TestDriver d;
  ASSERT_NO_FATAL_FAILURE(start(d));
  ASSERT_TRUE(d.request(kCommandOpen));
  struct Case {
    const char* reply;
    bool ring;
  };
  const Case cases[] = {{"\r\nRING\r\n", true},   {"\r\nOK\r\n\r\nRING\r\nxx", true}, {"RING\r\n", false},
                        {"\r\nRIN", false},        {"\nRING\r\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const size_t before = d.commWords().size();
    give(c.reply);
    std::string got;
    ASSERT_TRUE(testkit::waitUntil([&] { return (got += d.take()) == c.reply; }));
    // Data always wake a waiting program; RING only when it is there.
    ASSERT_TRUE(testkit::waitUntil([&] { return d.commWords().size() > before; }));
    EXPECT_EQ((d.commWords().back() & EV_RING) != 0, c.ring);
  }
  EXPECT_TRUE(d.request(kCommandClose));
}

TEST_F(PumpTest, AWriteFailureStopsTransfersUntilThePortIsReopened) {
  TestDriver d;
  ASSERT_NO_FATAL_FAILURE(start(d));
  ASSERT_TRUE(d.request(kCommandOpen));
  d.send("AT\r");
  ASSERT_TRUE(testkit::waitUntil([&] {
    std::lock_guard<std::mutex> l(stream.m);
    return redirector.block().get(kTxWaiting) == 0 && stream.written == "AT\r";
  }));
  {
    std::lock_guard<std::mutex> l(stream.m);
    stream.failWrite = true;
  }
  const int done = d.transmitDone();
  d.send("ATD1\r");
  // Dropped, the driver told, and the answer says the write failed.
  ASSERT_TRUE(testkit::waitUntil([&] { return d.transmitDone() > done && !redirector.state().link; }));
  EXPECT_EQ(redirector.block().get(kTxWaiting), 0u);
  EXPECT_EQ(redirector.block().get(kAnswer), 0u);
  {
    std::lock_guard<std::mutex> l(stream.m);
    stream.failWrite = false;
  }
  // Neither writes nor reads go on while the link is down: two writes are
  // dropped, and the pump has gone round between them without reading.
  give("\r\nOK\r\n");
  for (int i = 0; i < 2; ++i) {
    const int dropped = d.transmitDone();
    d.send("AT\r");
    ASSERT_TRUE(testkit::waitUntil([&] { return d.transmitDone() > dropped; }));
  }
  EXPECT_EQ(d.take(), "");
  EXPECT_EQ(stream.written, "AT\r");
  // Closed and opened again, the port works. The answer already waits in the
  // stream, so it may be read before the new command is written: wait for both.
  ASSERT_TRUE(d.request(kCommandClose));
  ASSERT_TRUE(d.request(kCommandOpen));
  d.send("AT\r");
  std::string got;
  ASSERT_TRUE(testkit::waitUntil([&] { return (got += d.take()) == "\r\nOK\r\n"; }));
  ASSERT_TRUE(testkit::waitUntil([&] {
    std::lock_guard<std::mutex> l(stream.m);
    return stream.written == "AT\rAT\r";
  }));
  EXPECT_EQ(stream.opens, 2);
  EXPECT_EQ(stream.closes, 1);
}

TEST_F(PumpTest, AFailedOpenIsAnsweredAndTheSecondOpenWhileOpenIsRefused) {
  TestDriver d;
  ASSERT_NO_FATAL_FAILURE(start(d));
  stream.failOpen = true;
  EXPECT_FALSE(d.request(kCommandOpen));
  EXPECT_EQ(redirector.state().openPorts.load(), 0);
  stream.failOpen = false;
  EXPECT_TRUE(d.request(kCommandOpen));
  EXPECT_FALSE(d.request(kCommandOpen));
  EXPECT_EQ(redirector.state().openPorts.load(), 1);
  EXPECT_TRUE(d.request(kCommandClose));
  EXPECT_EQ(redirector.state().openPorts.load(), 0);
}

TEST_F(PumpTest, UnloadWaitsForTheStoppedEventThenPauses) {
  using Clock = std::chrono::steady_clock;
  const auto timed = [&](bool silent) {
    TestDriver d(silent);
    Redirector r;
    EXPECT_TRUE(r.start(port, settings, [&d](PortBlock& b) { return d.attach(b); }));
    EXPECT_TRUE(d.request(kCommandOpen));
    const auto t0 = Clock::now();
    r.stop();
    EXPECT_FALSE(r.block().valid());
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
  };
  // A silent driver costs the whole stop wait and the pause; an answering
  // one the pause alone, well within the wait.  An open port is closed on
  // the way.
  settings.stopWaitMs = 3000;
  EXPECT_GE(timed(true), 3200);
  EXPECT_LT(timed(false), 3000);
  EXPECT_EQ(stream.closes, 2);
}

TEST_F(PumpTest, ADriverSideThatEndsDoesNotHoldThePump) {
  TestDriver d(false, true);
  ASSERT_NO_FATAL_FAILURE(start(d));
  ASSERT_TRUE(d.request(kCommandOpen));
  give("\r\nOK\r\n");
  d.send("AT\r");
  // The pump goes on: both ways are served, and a close is answered.
  ASSERT_TRUE(testkit::waitUntil([&] {
    std::lock_guard<std::mutex> l(stream.m);
    return stream.written == "AT\r" && stream.toGive.empty();
  }));
  EXPECT_TRUE(d.request(kCommandClose));
  redirector.stop();
  EXPECT_FALSE(redirector.block().valid());  // the pump ended, its block is freed
}

TEST_F(PumpTest, ABlockThatIsNotAcknowledgedRefusesTheStart) {
  Redirector r;
  EXPECT_FALSE(r.start(port, settings, [](PortBlock&) { return true; }));
  EXPECT_FALSE(r.block().valid());
  EXPECT_FALSE(r.start(port, settings, nullptr));
}

}  // namespace
}  // namespace rqtncrd
