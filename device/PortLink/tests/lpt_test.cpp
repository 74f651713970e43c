// The link through the parallel driver plug-in that reaches DevSim: the
// driver's reads append, so an answer in pieces is assembled.
#include "link_fixture.h"

namespace {

class LptLinkTest : public linktest::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    portName = "LPT1";
    lptDll = "DevSimLpt.so";
  }
  void TearDown() override {
    MfpPortClose(nullptr, &port);
    LinkTest::TearDown();
  }
};

TEST_F(LptLinkTest, ExchangeWithAnswerInPieces) {
  startDevice("frame 2 pieces 4 80\nframe 3 nak 1\n");
  ASSERT_EQ(NvLibraryAttach(), 1);
  ASSERT_EQ(+port.PortKind, mfp::kPortParallel);
  ASSERT_EQ(MfpPortOpen(nullptr, &port), 0);
  EXPECT_EQ(MfpPortOpen(nullptr, &port), -1);
  ASSERT_EQ(exchange(mfp::OpenLink), kLinkOk);
  ASSERT_EQ(exchange(mfp::LocalCapabilitiesRequest), kLinkOk);
  EXPECT_TRUE(mfp::FrameIsSound(response.data(), responseLength));
  EXPECT_EQ(responseLength, mfp::FrameDataLength(response.data()) + 5u);
  ASSERT_EQ(exchange(mfp::EndSession), kLinkOk);
  EXPECT_EQ(count("run"), 3u);
  EXPECT_EQ(MfpPortClose(nullptr, &port), 0);
  EXPECT_EQ(MfpPortClose(nullptr, &port), 0);
  EXPECT_NE(log().find("> error: LPT1 ポートはすでに閉じられています。"), std::string::npos);
}

TEST_F(LptLinkTest, MissingDeviceFailsTheOpen) {
  startDevice();
  ASSERT_EQ(NvLibraryAttach(), 1);
  stopDevice();
  EXPECT_EQ(MfpPortOpen(nullptr, &port), -1);
  EXPECT_NE(log().find("(IEEE1284)"), std::string::npos);
}

// A missing node is a port without a device.
TEST_F(LptLinkTest, AFailedOpenTellsWhy) { expectTheOpenFailuresTold(plat::port::ERROR_FILE_NOT_FOUND); }

}  // namespace
