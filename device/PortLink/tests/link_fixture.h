#pragma once
// A device stack installed into a fresh suite root, with DevSim running as
// its own process behind a port name, and PortLink's port block read from
// the settings.
#include <devsim/install.h>
#include <devsim/sim_process.h>
#include <mfp/command_block.h>
#include <mfp/protocol_log.h>
#include <mfp/settings.h>
#include <portlink/portlink.h>

#include <plat/path.h>
#include <plat/port.h>
#include <testkit/fixture.h>
#include <testkit/ports.h>

#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace linktest {

class LinkTest : public testkit::SuiteRootTest {
 protected:
  // Settings that keep the tests quick; a test may change them first.
  std::map<std::string, uint32_t> numbers = {{"Command Timer", 2}, {"Response Timer", 1}, {"Receive Timer3", 200}};
  std::string portName = "COM5";
  std::string lptDll;
  std::string usbDll;
  bool events = false;

  void TearDown() override {
    stopDevice();
    if (!savedCwd_.empty()) (void)::chdir(savedCwd_.c_str());
    SuiteRootTest::TearDown();
  }

  // Installs the settings, starts DevSim with the fault plan and fills the
  // port block.
  void startDevice(const std::string& faults = "") {
    devsim::InstallOptions o;
    o.portName = portName;
    o.lptDllName = lptDll;
    o.usbDllName = usbDll;
    o.numbers = numbers;
    installed_ = devsim::installDeviceStack(o);
    ASSERT_TRUE(installed_.ok) << installed_.error;
    char cwd[4096];
    savedCwd_ = ::getcwd(cwd, sizeof cwd) ? cwd : "";
    ASSERT_EQ(::chdir(installed_.folder.c_str()), 0);
    devsim::SimOptions sim;
    sim.portName = portName;
    sim.faults = faults;
    sim.events = events;
    ASSERT_TRUE(devsim_.start(installed_.folder, root(), sim)) << devsim_.error();
    mfp::InitPortBlockDefaults(port);
    ASSERT_TRUE(mfp::ReadPortSettings(port, installed_.subkey.c_str(), "PtlCtrl.cfg"));
    port.Sbuffsize = static_cast<uint32_t>(response.size());
  }

  void stopDevice() { devsim_.stop(); }

  // One exchange of a command block without parameters (or with them).
  int exchange(uint16_t code, const std::vector<uint8_t>& params = {}) {
    std::vector<uint8_t> frame(4 + 8 + params.size() + 1);
    const uint16_t len =
        mfp::PutCommandBlock(frame.data(), code, 0, 0, params.data(), static_cast<uint16_t>(params.size()));
    responseLength = 0;
    return SwitchboardSend(nullptr, &port, len, frame.data(), &responseLength, response.data());
  }

  // An open through the port's driver that fails keeps why, for the user's
  // message, as over a serial port: the line held by another program, a
  // node the user may not open, no node at all (`missingNode`: what the
  // driver can tell of that).  A good open in between clears it.
  void expectTheOpenFailuresTold(uint32_t missingNode) {
    ASSERT_NO_FATAL_FAILURE(startDevice());
    ASSERT_EQ(NvLibraryAttach(), 1);
    {
      plat::port::SerialPort other;  // another program's hold on the line
      ASSERT_TRUE(other.open(portName));
      EXPECT_EQ(MfpPortOpen(nullptr, &port), -1);
      EXPECT_EQ(MfpPortOpenError(), plat::port::ERROR_SHARING_VIOLATION);
    }
    ASSERT_EQ(MfpPortOpen(nullptr, &port), 0);
    EXPECT_EQ(MfpPortOpenError(), 0u);
    ASSERT_EQ(MfpPortClose(nullptr, &port), 0);
    struct Row {
      const char* what;
      std::string node;
      uint32_t error;
    };
    const Row rows[] = {
        {"no node", rootPath("no-such-port"), missingNode},
        {"a node the user may not open", testkit::deniedDeviceFile(root()), plat::port::ERROR_ACCESS_DENIED}};
    for (const Row& r : rows) {
      SCOPED_TRACE(r.what);
      if (r.node.empty()) continue;  // this user may open every file
      ASSERT_TRUE(plat::port::registerPort(portName, r.node));
      EXPECT_EQ(MfpPortOpen(nullptr, &port), -1);
      EXPECT_EQ(MfpPortOpenError(), r.error);
    }
  }

  // DevSim's entries of a kind ("frame", "run", ...), of one code or any.
  size_t count(const std::string& what, int code = -1) const { return devsim_.count(what, code); }
  std::string log() const { return testkit::readFile(plat::path::join(installed_.folder, "PtlLog.log")); }

  mfp::MfpPortBlock port{};
  std::vector<uint8_t> response = std::vector<uint8_t>(4096);
  uint32_t responseLength = 0;
  devsim::Installed installed_;
  devsim::SimProcess devsim_;
  std::string savedCwd_;
};

using Clock = std::chrono::steady_clock;
inline long msSince(Clock::time_point t) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

}  // namespace linktest
