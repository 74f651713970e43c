// The link rules end to end over a pseudo-terminal: PortLink in this
// process, DevSim in its own, with every fault of the fault plan.
#include "link_fixture.h"

#include <plat/port.h>
#include <testkit/wait.h>

#include <cstring>
#include <thread>

namespace {

using linktest::Clock;
using linktest::msSince;

class SerialLinkTest : public linktest::LinkTest {
 protected:
  void open(const std::string& faults = "") {
    startDevice(faults);
    ASSERT_EQ(MfpPortOpen(nullptr, &port), 0);
  }
  void TearDown() override {
    MfpPortClose(nullptr, &port);
    LinkTest::TearDown();
  }
};

TEST_F(SerialLinkTest, ExchangeAcksThenAsksWithBel) {
  open();
  const auto t0 = Clock::now();
  ASSERT_EQ(exchange(mfp::StartSession, mfp::StartSessionParameters()), kLinkOk);
  EXPECT_GE(msSince(t0), 200);  // BEL goes 200 ms after ACK
  ASSERT_GE(responseLength, 13u);
  EXPECT_TRUE(mfp::FrameIsSound(response.data(), responseLength));
  mfp::CommandView v;
  ASSERT_TRUE(mfp::ReadCommandBlock(response.data(), responseLength, v));
  EXPECT_EQ(v.code, mfp::StartSession);
  EXPECT_EQ(v.flags & mfp::kCfpErrorFlag, 0);
  const uint8_t firstSequence = response[1];
  ASSERT_EQ(exchange(mfp::LocalCapabilitiesRequest), kLinkOk);
  EXPECT_EQ(response[1], static_cast<uint8_t>(firstSequence + 1));
  ASSERT_TRUE(mfp::ReadCommandBlock(response.data(), responseLength, v));
  EXPECT_EQ(v.params[38], 32);  // the profile's buffer size in kilobytes
  EXPECT_EQ(+port.LinkSendStamp, 0u);
  EXPECT_EQ(+port.LinkReceiveStamp, 0u);
  EXPECT_EQ(count("ack"), 2u);
  EXPECT_EQ(count("bel"), 2u);
  EXPECT_EQ(count("answer"), 2u);
  // The log tells the story.
  const std::string l = log();
  EXPECT_NE(l.find("* データ送信... *"), std::string::npos);
  EXPECT_NE(l.find("ACK 受信..."), std::string::npos);
  EXPECT_NE(l.find("    BELを送信しています..."), std::string::npos);
}

TEST_F(SerialLinkTest, NakResendsAtOnceAndRunsOnce) {
  open("frame 1 nak 2\n");
  const auto t0 = Clock::now();
  ASSERT_EQ(exchange(mfp::OpenLink), kLinkOk);
  EXPECT_LT(msSince(t0), 1000);
  EXPECT_EQ(count("frame"), 3u);
  EXPECT_EQ(count("nak"), 2u);
  EXPECT_EQ(count("run", mfp::OpenLink), 1u);
  EXPECT_NE(log().find("NAK によるﾃﾞｰﾀ再送"), std::string::npos);
}

TEST_F(SerialLinkTest, CanAbortsTheExchange) {
  open("frame 1 can\n");
  EXPECT_EQ(exchange(mfp::OpenLink), kLinkAborted);
  EXPECT_NE(log().find("CAN CAN CAN を検出しました。"), std::string::npos);
}

TEST_F(SerialLinkTest, ResentFrameAnsweredAgainNotRunTwice) {
  // Silence, an answer that never comes after BEL, and a damaged answer:
  // each is resent after the response time and the command runs once.
  for (const char* plan : {"frame 1 silent 1\n", "frame 1 ack-only 1\n", "frame 1 badsum 1\n"}) {
    SCOPED_TRACE(plan);
    open(plan);
    const auto t0 = Clock::now();
    ASSERT_EQ(exchange(mfp::EnquiryStatus), kLinkOk);
    EXPECT_GE(msSince(t0), 1000);
    EXPECT_TRUE(mfp::FrameIsSound(response.data(), responseLength));
    EXPECT_EQ(count("frame"), 2u);
    EXPECT_EQ(count("run", mfp::EnquiryStatus), 1u);
    MfpPortClose(nullptr, &port);
    stopDevice();
    (void)::chdir(savedCwd_.c_str());
  }
}

TEST_F(SerialLinkTest, AnswerInTimedPiecesIsAssembled) {
  // The device's pauses stay well inside a response time of three seconds, so
  // that a loaded machine's own delays never make a late piece look lost.
  numbers["Response Timer"] = 3;
  numbers["Command Timer"] = 6;
  open("frame 1 pieces 5 60\nframe 2 late-answer 300\nframe 3 late-ack 300\n");
  ASSERT_EQ(exchange(mfp::LocalCapabilitiesRequest), kLinkOk);
  EXPECT_TRUE(mfp::FrameIsSound(response.data(), responseLength));
  EXPECT_EQ(responseLength, mfp::FrameDataLength(response.data()) + 5u);
  ASSERT_EQ(exchange(mfp::ExtendedCapabilitiesRequest), kLinkOk);
  ASSERT_EQ(exchange(mfp::EndSession), kLinkOk);
  EXPECT_EQ(count("frame"), 3u);
}

TEST_F(SerialLinkTest, NoAnswerTimesOutAfterOneResend) {
  open("frame 1 silent 99\n");
  const auto t0 = Clock::now();
  EXPECT_EQ(exchange(mfp::OpenLink), kLinkTimeout);
  const long ms = msSince(t0);
  EXPECT_GE(ms, 2000);
  EXPECT_LT(ms, 6000);
  EXPECT_EQ(count("frame"), 2u);  // the frame and one resend
  EXPECT_NE(log().find("ﾃﾞｰﾀの受信でﾀｲﾑｱｳﾄが発生しました。"), std::string::npos);
}

TEST_F(SerialLinkTest, CancelRequestAnswersFourWithoutWriting) {
  open();
  port.CancelRequest = 1;
  EXPECT_EQ(exchange(mfp::OpenLink), kLinkCancelled);
  EXPECT_EQ(+port.CancelRequest, 0);
  // The next exchange's frame is the first the device sees.
  ASSERT_EQ(exchange(mfp::OpenLink), kLinkOk);
  EXPECT_EQ(count("frame"), 1u);
}

TEST_F(SerialLinkTest, CancelDuringTheExchangeAnswersFourAtItsEnd) {
  open("frame 1 late-answer 1500\n");
  // Raised while the device holds its answer back after the BEL.
  std::thread canceller([&] {
    EXPECT_TRUE(testkit::waitUntil([&] { return count("bel") > 0; }));
    port.CancelRequest = 1;
  });
  EXPECT_EQ(exchange(mfp::OpenLink), kLinkCancelled);
  canceller.join();
  EXPECT_EQ(+port.CancelRequest, 0);
  EXPECT_EQ(count("run", mfp::OpenLink), 1u);
}

TEST_F(SerialLinkTest, SequenceWrapsFrom255ToZero) {
  open("any direct\n");
  uint8_t last = 0;
  bool wrapped = false;
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(exchange(mfp::EnquiryStatus), kLinkOk) << i;
    if (i > 0 && last == 255) {
      EXPECT_EQ(response[1], 0);
      wrapped = true;
    } else if (i > 0) {
      EXPECT_EQ(response[1], static_cast<uint8_t>(last + 1));
    }
    last = response[1];
  }
  EXPECT_TRUE(wrapped);
}

TEST_F(SerialLinkTest, RawReadsAndWrites) {
  open("");
  const uint8_t bytes[3] = {0x1B, 'A', 'B'};
  EXPECT_EQ(SwitchboardWrite(nullptr, &port, bytes, 3, nullptr), 3);
  EXPECT_TRUE(testkit::waitUntil([&] { return count("noise") == 3; }));
  uint8_t buffer[16];
  uint32_t got = 99;
  EXPECT_EQ(SwitchboardRead(nullptr, &port, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(got, 0u);
}

TEST_F(SerialLinkTest, OpenTwiceAndMissingPortFail) {
  open();
  EXPECT_EQ(MfpPortOpen(nullptr, &port), -1);
  EXPECT_NE(log().find("> error: ﾎﾟｰﾄはすでに開かれています。"), std::string::npos);
  EXPECT_EQ(MfpPortClose(nullptr, &port), 0);
  EXPECT_EQ(MfpPortClose(nullptr, &port), 0);
  // COM29 names a device that is not there, whatever the machine has.
  ASSERT_TRUE(plat::port::registerPort("COM29", rootPath("no-such-port")));
  std::strcpy(port.PortName, "COM29");
  EXPECT_EQ(MfpPortOpen(nullptr, &port), -1);
  EXPECT_NE(MfpPortOpenError(), plat::port::ERROR_SHARING_VIOLATION);
  EXPECT_NE(log().find("> error: ﾎﾟｰﾄｵｰﾌﾟﾝに失敗しました。"), std::string::npos);
  // A write opens the port itself when it is closed.
  std::strcpy(port.PortName, "COM5");
  const uint8_t b = 'x';
  EXPECT_EQ(SwitchboardWrite(nullptr, &port, &b, 1, nullptr), 1);
}

// The port server tells the user why a port failed from two things the
// link keeps: an open refused because another program holds the port, and
// whether a byte has come since the port opened (a time-out before any is
// no device there, one after it a device gone silent).
TEST_F(SerialLinkTest, TheLinkTellsAHeldPortAndWhetherTheDeviceWasHeard) {
  startDevice("frame 2 silent 99\n");
  plat::port::SerialPort other;  // another program's hold on the port
  ASSERT_TRUE(other.open(portName));
  EXPECT_EQ(MfpPortOpen(nullptr, &port), -1);
  EXPECT_EQ(MfpPortOpenError(), plat::port::ERROR_SHARING_VIOLATION);
  other.close();
  ASSERT_EQ(MfpPortOpen(nullptr, &port), 0);
  EXPECT_EQ(MfpPortOpenError(), 0u);
  EXPECT_EQ(MfpPortHeard(), 0);
  ASSERT_EQ(exchange(mfp::OpenLink), kLinkOk);
  EXPECT_EQ(MfpPortHeard(), 1);
  EXPECT_EQ(exchange(mfp::StartSession, mfp::StartSessionParameters()), kLinkTimeout);
  EXPECT_EQ(MfpPortHeard(), 1);  // silent now, but it answered since the open
  ASSERT_EQ(MfpPortClose(nullptr, &port), 0);
  ASSERT_EQ(MfpPortOpen(nullptr, &port), 0);
  EXPECT_EQ(MfpPortHeard(), 0);  // a new open has heard nothing yet
}

TEST_F(SerialLinkTest, SecretsAreMaskedInTheLog) {
  open();
  std::vector<uint8_t> params(49 + 8, 0);
  std::memcpy(params.data() + 22, "PASSWORD", 8);
  params[42] = 8;
  std::memcpy(params.data() + 43, "P4711N55", 8);
  exchange(mfp::MemorySend, params);
  const std::string l = log();
  EXPECT_EQ(l.find("PASSWORD"), std::string::npos);
  EXPECT_EQ(l.find("4711"), std::string::npos);
  EXPECT_EQ(l.find("50 41 53 53"), std::string::npos);  // "PASS" in hex
  EXPECT_NE(l.find("2a 2a 2a 2a"), std::string::npos);
}

class DefaultTimersTest : public SerialLinkTest {};

TEST_F(DefaultTimersTest, ResendAfterResponseTimerAtDefaults) {
  numbers.clear();
  open("frame 1 silent 1\n");
  EXPECT_EQ(+port.CommandTimer, 5u);
  EXPECT_EQ(+port.ResponseTimer, 2u);
  const auto t0 = Clock::now();
  ASSERT_EQ(exchange(mfp::OpenLink), kLinkOk);
  EXPECT_GE(msSince(t0), 2000);
  EXPECT_EQ(count("frame"), 2u);
}

TEST(SerialPortObject, FjFamily) {
  uint32_t v = 0;
  EXPECT_EQ(fjRtsFlow(1), 0);  // no object
  EXPECT_EQ(fjGetErrorCode(), 0u);
  ASSERT_EQ(fjCreate(), 1);
  EXPECT_EQ(fjCreate(), 0);
  EXPECT_EQ(fjRtsFlow(1), 0);  // no port open
  plat::port::PseudoTerminal pty;
  ASSERT_TRUE(pty.create());
  ASSERT_EQ(fjOpen(pty.slavePath().c_str()), 1);
  EXPECT_EQ(fjOpen(pty.slavePath().c_str()), 0);
  EXPECT_EQ(fjRtsFlow(1), 1);
  ASSERT_EQ(fjGetRtsFlow(&v), 1);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(fjDtrControl(2), 1);
  ASSERT_EQ(fjGetDtrControl(&v), 1);
  EXPECT_EQ(v, 2u);
  EXPECT_EQ(fjRtsFlow(7), 1);  // two bits
  fjGetRtsFlow(&v);
  EXPECT_EQ(v, 3u);
  EXPECT_EQ(fjByteSizeAndStopBits(7, 2), 1);
  uint8_t bs = 0, sb = 0;
  fjGetByteSizeAndStopBits(&bs, &sb);
  EXPECT_EQ(bs, 7);
  EXPECT_EQ(sb, 2);
  EXPECT_EQ(fjReadTotalTimeoutConstant(123), 1);
  fjGetReadTotalTimeoutConstant(&v);
  EXPECT_EQ(v, 123u);
  EXPECT_EQ(fjBaudRate(1234567), 0);
  EXPECT_NE(fjGetErrorCode(), 0u);
  EXPECT_EQ(fjBaudRate(38400), 1);
  EXPECT_EQ(fjGetErrorCode(), 0u);
  char text[10];
  const uint8_t bytes[4] = {0x0A, 0xFF, 0x10, 0x01};
  EXPECT_EQ(fjHexDump(text, sizeof text, bytes, 4), 1);
  EXPECT_STREQ(text, " 0A FF 10");
  EXPECT_EQ(fjClose(), 1);
  EXPECT_EQ(fjDelete(), 1);
  EXPECT_EQ(fjDelete(), 0);
  EXPECT_EQ(fjBaudRate(9600), 0);
  EXPECT_EQ(fjGetBaudRate(&v), 0);
}

}  // namespace
