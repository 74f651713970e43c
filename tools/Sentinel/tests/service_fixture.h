#pragma once
// The real device data service, started as its own process in front of the
// simulated device, from a program folder of links in a fresh suite root:
// the device's view for the monitor (ID, configuration, page count,
// status), the commands it was sent, and the service's trace log.
#include "service_host.h"

#include <devsim/chain.h>
#include <devsim/mfp_device.h>
#include <devsim/mfp_monitor.h>

#include <plat/path.h>
#include <plat/registry.h>

#include <testkit/fixture.h>
#include <testkit/qt_app.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace sentinel_test {

class ServiceChainTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
    ASSERT_TRUE(chain.start(root(), options)) << chain.error();
    mfp = devsim::ServeMfpDevice(*chain.fax, options.profile);
    view.config = {{"TRAY1", "A4"}, {"TRAY2", "B5"}, {"MEMORY", "32MB"}};
    view.pageCount = 1234;
    view.modelFile = "[General]\r\n";
    devsim::ShowMonitorView(*mfp, view);
    folder = chain.installed.folder;
  }
  void TearDown() override {
    host.stop(20000);
    chain.stop();
    if (HasFailure()) std::fprintf(stderr, "--- MfpTrace.log\n%s\n", Log().c_str());
    SuiteRootTest::TearDown();
  }

  // A device of the suite's device list, as the installer enters it.
  static void RegisterDevice(const std::string& name, uint32_t type, const std::string& port) {
    namespace reg = plat::registry;
    reg::Key key;
    ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, "SOFTWARE\\Norvalent\\Devices\\Version1\\Devices\\" + name, key),
              reg::Result::Ok);
    key.setDword("DeviceType", type);
    key.setString("Port", port);
    key.setString("IPAddress", "");
  }
  std::vector<std::string> Commands() {
    return mfp->with([](devsim::MfpDeviceState& s) { return s.commands; });
  }
  std::string Log() const {
    std::ifstream in(plat::path::join(folder, "MfpTrace.log"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // After the file's head, up to the zeros past its end.
    const std::string log = s.str().size() > 4 ? s.str().substr(4) : "";
    return log.substr(0, log.find('\0'));
  }

  devsim::ChainOptions options;
  devsim::DeviceChain chain;
  std::shared_ptr<devsim::MfpDevice> mfp;
  devsim::MfpMonitorView view;
  std::string folder;
  plat::service::Host host;
};

}  // namespace sentinel_test
