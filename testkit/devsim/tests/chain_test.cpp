// The real chain's end: the port server a client started is gone when stop()
// returns, and the terminal with its name, so that the next chain's terminal
// (the kernel gives it the freed number) is nobody else's.
#include <devsim/chain.h>

#include <mfp/command_buffers.h>
#include <mfp/command_client.h>
#include <mfp/port_block.h>
#include <mfp/settings.h>

#include <plat/port.h>
#include <testkit/fixture.h>

#include <string>

namespace {

class DeviceChainTest : public testkit::SuiteRootTest {
 protected:
  void TearDown() override {
    chain.stop();
    mfp::DetachCommandClient();
    SuiteRootTest::TearDown();
  }
  devsim::DeviceChain chain;
};

TEST_F(DeviceChainTest, StopLeavesNoPortServerAndFreesTheTerminalAndItsName) {
  devsim::ChainOptions options;
  options.faults = devsim::kAnswerAtOnce;
  ASSERT_TRUE(chain.start(root(), options)) << chain.error();
  // A client's open starts the port server, which holds the terminal.
  mfp::MfpPortBlock table{};
  mfp::InitPortBlockDefaults(table);
  const std::string cfg = mfp::PtlCtrlPath();
  ASSERT_TRUE(mfp::ReadPortSettings(table, mfp::ReadInitializationKeys(cfg).subkey.c_str(), cfg.c_str()));
  ASSERT_TRUE(mfp::AttachCommandClient());
  ASSERT_EQ(mfp::ClientPortOpen(&table), 0);
  uint32_t server = 0;
  {
    mfp::SharedBuffer demand;
    ASSERT_TRUE(mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand));
    server = static_cast<uint32_t>(mfp::LoadWord(demand.data(), mfp::kServerProcessId));
  }
  ASSERT_NE(server, 0u);
  const std::string terminal = plat::port::nativeDevice(options.portName);
  const std::string holders = chain.holders();
  EXPECT_NE(holders.find("pid " + std::to_string(server) + " Switchboard (suite root " + root() + ")"),
            std::string::npos)
      << holders;
  chain.stop();
  EXPECT_FALSE(mfp::ProcessAlive(server)) << "the port server outlived the chain's stop";
  EXPECT_NE(plat::port::nativeDevice(options.portName), terminal) << "the name still stands for the closed terminal";
}

}  // namespace
