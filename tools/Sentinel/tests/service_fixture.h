#pragma once
// The real device data service, started as its own process in front of the
// simulated device, from a program folder of links in a fresh suite root:
// the device's view for the monitor (ID, configuration, page count,
// status), the commands it was sent, and the service's trace log.
#include <testkit/mfp_service_fixture.h>

#include <devsim/mfp_monitor.h>

#include <testkit/qt_app.h>

#include <gtest/gtest.h>

#include <string>

namespace sentinel_test {

class ServiceChainTest : public testkit::MfpServiceTest {
 protected:
  void SetUp() override {
    MfpServiceTest::SetUp();
    if (HasFatalFailure()) return;
    testkit::qtApp();
    view.config = {{"TRAY1", "A4"}, {"TRAY2", "B5"}, {"MEMORY", "32MB"}};
    view.pageCount = 1234;
    view.modelFile = "[General]\r\n";
    devsim::ShowMonitorView(*mfp, view);
  }

  // A device of the suite's device list, as the installer enters it.
  static void RegisterDevice(const std::string& name, uint32_t type, const std::string& port) {
    registerDevice("SOFTWARE\\Norvalent\\Devices\\Version1\\Devices", name, type, port);
  }

  devsim::MfpMonitorView view;
};

}  // namespace sentinel_test
