// Binding the port driver plug-ins at PortLink's load: a parallel or USB
// port without a usable driver refuses the load; our ppdev and libusb
// drivers bind, and without hardware their open fails cleanly.  Each case
// loads PortLink in a process of its own (portlink_bind_probe), as a
// process binds once.
#include "link_fixture.h"

#include <plat/port.h>
#include <testkit/ports.h>

namespace {

class DriverBindingTest : public linktest::LinkTest {
 protected:
  // Installs the settings and runs the probe ("open" or "usb") in the
  // program folder; its exit code: 1 the load refused, 2 the open failed,
  // 3 opened (the probe's others above).
  int probe(const std::string& mode) {
    devsim::InstallOptions o;
    o.portName = portName;
    o.lptDllName = lptDll;
    o.usbDllName = usbDll;
    installed_ = devsim::installDeviceStack(o);
    if (!installed_.ok) return -1;
    plat::process::StartOptions options;
    options.currentFolder = installed_.folder;
    plat::process::Process p;
    if (plat::process::Process::start(std::vector<std::string>{BIND_PROBE, mode, installed_.subkey}, options, p) !=
        plat::ipc::Result::Ok)
      return -1;
    if (!p.wait(60000).signalled()) {
      p.terminate(9);
      return -1;
    }
    return static_cast<int>(p.exitCode());
  }
};

TEST_F(DriverBindingTest, PortWithoutDriverRefusesTheLoad) {
  struct Row {
    const char* port;
    const char* lpt;
    const char* usb;
    int expected;
  };
  const Row rows[] = {
      {"USB001", "", "", 1},
      {"USB001", "", "NoSuchDriver.so", 1},
      {"LPT1", "", "", 1},
      {"LPT1", "NoSuchDriver.so", "", 1},
      {"LPT1", "PortLink.so", "", 1},   // a library without the entry points
      {"LPT1", "DevSimLpt.so", "", 2},  // binds; no device registered
      {"COM9", "", "", 3},              // serial needs no driver
  };
  // COM9 is the root's own pseudo-terminal, never the machine's serial
  // device, which may be missing, closed to this user or another's.
  plat::port::PseudoTerminal com9;
  ASSERT_TRUE(com9.create() && com9.registerAs("COM9"));
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.port) + " " + r.lpt + " " + r.usb);
    portName = r.port;
    lptDll = r.lpt;
    usbDll = r.usb;
    EXPECT_EQ(probe("open"), r.expected);
  }
}

TEST_F(DriverBindingTest, PpdevDriverWithoutHardware) {
  portName = "LPT1";
  lptDll = "PtlLpt.so";
  const bool hasPort = plat::path::exists("/dev/parport0");
  const int r = probe("open");
  if (hasPort) GTEST_SKIP() << "a parallel port is present: the open needs a device on it";
  EXPECT_EQ(r, 2);
  EXPECT_NE(log().find("> error: LPT1 ﾎﾟｰﾄｵｰﾌﾟﾝに失敗しました。(IEEE1284)"), std::string::npos);
}

// A parallel port that does not open tells why as a serial port does: the
// node missing, closed to this user, or no parallel port (no reason a user
// could act on).
TEST_F(DriverBindingTest, PpdevDriverTellsWhyTheOpenFailed) {
  portName = "LPT1";
  lptDll = "PtlLpt.so";
  const std::string plain = rootPath("plain-file");
  ASSERT_TRUE(testkit::writeFile(plain, ""));
  struct Row {
    const char* what;
    std::string node;
    uint32_t error;
  };
  const Row rows[] = {{"no node", rootPath("no-such-port"), plat::port::ERROR_FILE_NOT_FOUND},
                      {"closed to this user", testkit::deniedDeviceFile(root()), plat::port::ERROR_ACCESS_DENIED},
                      {"no parallel port", plain, plat::port::ERROR_GEN_FAILURE}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.node.empty()) continue;  // this user may open every file
    ASSERT_TRUE(plat::port::registerPort("LPT1", r.node));
    EXPECT_EQ(probe("why"), 40 + static_cast<int>(r.error));
  }
}

TEST_F(DriverBindingTest, LibusbDriverWithoutDevice) {
  portName = "USB001";
  usbDll = "PtlUsb.so";
  const int r = probe("usb");
  if (r == 11) GTEST_SKIP() << "a USB printer is attached";
  EXPECT_EQ(r, 2);
  const std::string l = log();
  EXPECT_TRUE(l.find("USB接続ﾃﾞﾊﾞｲｽが存在しません。") != std::string::npos ||
              l.find("> error: USB接続ﾃﾞﾊﾞｲｽの検出に失敗しました。") != std::string::npos);
}

TEST_F(DriverBindingTest, TheLibusbDriverUnloadsWhileLibusbRuns) {
  portName = "USB001";
  usbDll = "PtlUsb.so";
  EXPECT_EQ(probe("reload"), 13);
}

}  // namespace
