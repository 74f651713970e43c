// Binding the port driver plug-ins at PortLink's load: a parallel or USB
// port without a usable driver refuses the load; our ppdev and libusb
// drivers bind, and without hardware their open fails cleanly.  Each case
// loads PortLink in a child process of its own, as a process binds once.
#include "link_fixture.h"

#include <portlink/port_drivers.h>

#include <plat/library.h>

#include <sys/wait.h>

#include <functional>

namespace {

using OpenFn = int (*)(void*, mfp::MfpPortBlock*);

class DriverBindingTest : public linktest::LinkTest {
 protected:
  // Runs `body` in a child with the settings installed; its exit code.
  int inChild(const std::function<int()>& body) {
    devsim::InstallOptions o;
    o.portName = portName;
    o.lptDllName = lptDll;
    o.usbDllName = usbDll;
    installed_ = devsim::installDeviceStack(o);
    if (!installed_.ok) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(installed_.folder.c_str()) != 0) ::_exit(90);
      ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
  }
  // Loads PortLink and opens the port: 1 refused, 2 open failed, 3 opened.
  int loadAndOpen() {
    plat::Library lib = plat::Library::load(plat::path::join(installed_.folder, "PortLink.so"));
    if (!lib) return 1;
    mfp::MfpPortBlock block;
    mfp::InitPortBlockDefaults(block);
    mfp::ReadPortSettings(block, installed_.subkey.c_str(), "PtlCtrl.cfg");
    return lib.function<OpenFn>("MfpPortOpen")(nullptr, &block) == 0 ? 3 : 2;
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
      {"COM9", "", "", 2},              // serial needs no driver
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.port) + " " + r.lpt + " " + r.usb);
    portName = r.port;
    lptDll = r.lpt;
    usbDll = r.usb;
    EXPECT_EQ(inChild([&] { return loadAndOpen(); }), r.expected);
  }
}

TEST_F(DriverBindingTest, PpdevDriverWithoutHardware) {
  portName = "LPT1";
  lptDll = "PtlLpt.so";
  const bool hasPort = plat::path::exists("/dev/parport0");
  const int r = inChild([&] { return loadAndOpen(); });
  if (hasPort) GTEST_SKIP() << "a parallel port is present: the open needs a device on it";
  EXPECT_EQ(r, 2);
  EXPECT_NE(log().find("> error: LPT1 ﾎﾟｰﾄｵｰﾌﾟﾝに失敗しました。(IEEE1284)"), std::string::npos);
}

TEST_F(DriverBindingTest, LibusbDriverWithoutDevice) {
  portName = "USB001";
  usbDll = "PtlUsb.so";
  const int r = inChild([&] {
    plat::Library usb = plat::Library::load("PtlUsb.so");
    if (!usb) return 10;
    UsbDeviceList list;
    const int count = usb.function<UsbCountDeviceFn>("UsbCountDevice")(&list);
    if (count > 0) return 11;  // a printer is attached: nothing to test without one
    if (usb.function<UsbOpenDriverFn>("UsbOpenDriver")("USB001", nullptr) >= 0) return 12;
    return loadAndOpen();
  });
  if (r == 11) GTEST_SKIP() << "a USB printer is attached";
  EXPECT_EQ(r, 2);
  const std::string l = log();
  EXPECT_TRUE(l.find("USB接続ﾃﾞﾊﾞｲｽが存在しません。") != std::string::npos ||
              l.find("> error: USB接続ﾃﾞﾊﾞｲｽの検出に失敗しました。") != std::string::npos);
}

}  // namespace
