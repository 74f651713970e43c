#include <gtest/gtest.h>
#include <plat/registry.h>
#include <plat/service.h>
#include <testkit/fixture.h>
#include <testkit/suite_root.h>

#include "helper_process.h"

#include <signal.h>

#include <atomic>

namespace {

using plat::service::Control;
using plat::service::Host;
using plat::service::install;
using plat::service::installed;
using plat::service::InstallOptions;
using plat::service::lastStartResult;
using plat::service::query;
using plat::service::requestStop;
using plat::service::run;
using plat::service::State;
using plat::service::stop;
using plat::service::uninstall;
using plat::ipc::Result;
using testhelp::kLongWait;

class ServiceTest : public testkit::SuiteRootTest {};

TEST_F(ServiceTest, InProcessServiceRunsUntilAStopRequest) {
  std::atomic<int> passes{0};
  Host host;
  ASSERT_EQ(Host::startInProcess(
                "Data Keeper",
                [&](Control& c) {
                  EXPECT_EQ(c.name(), "Data Keeper");
                  while (!plat::ipc::wait(c.stopEvent(), 5).signalled()) ++passes;
                  return 3;
                },
                host),
            Result::Ok);
  EXPECT_EQ(query("Data Keeper"), State::Running);
  // A second instance of the name cannot start.
  EXPECT_EQ(run(
                "Data Keeper", [](Control&) { return 0; }, false),
            -1);
  EXPECT_EQ(lastStartResult(), Result::AlreadyExists);
  Host second;
  EXPECT_EQ(Host::startInProcess(
                "Data Keeper", [](Control&) { return 0; }, second),
            Result::AlreadyExists);
  EXPECT_EQ(host.stop(kLongWait), Result::Ok);
  EXPECT_EQ(host.exitCode(), 3);
  EXPECT_EQ(query("Data Keeper"), State::Stopped);
  EXPECT_EQ(requestStop("Data Keeper"), Result::NotFound);
  EXPECT_EQ(stop("Data Keeper", 0), Result::Ok);  // stopping a stopped service is fine
}

TEST_F(ServiceTest, ChildServiceStopsByControlRequestOrSigterm) {
  Host host;
  ASSERT_EQ(Host::startChild("Port Controller", {IPC_HELPER, "service", "Port Controller"}, host, kLongWait),
            Result::Ok);
  EXPECT_EQ(query("Port Controller"), State::Running);
  EXPECT_EQ(stop("Port Controller", kLongWait), Result::Ok);
  EXPECT_EQ(host.stop(kLongWait), Result::Ok);
  EXPECT_EQ(host.exitCode(), 5);

  ASSERT_EQ(Host::startChild("Port Controller", {IPC_HELPER, "service", "Port Controller"}, host, kLongWait),
            Result::Ok);
  ASSERT_EQ(::kill(static_cast<pid_t>(host.child().id()), SIGTERM), 0);
  ASSERT_TRUE(host.child().wait(kLongWait).signalled());
  EXPECT_EQ(host.child().exitCode(), 5u);
  EXPECT_EQ(query("Port Controller"), State::Stopped);
}

TEST_F(ServiceTest, KilledServiceCountsAsStopped) {
  Host host;
  ASSERT_EQ(Host::startChild("svc", {IPC_HELPER, "service", "svc"}, host, kLongWait), Result::Ok);
  plat::process::Process child;
  ASSERT_EQ(plat::process::Process::open(host.child().id(), child), Result::Ok);
  ASSERT_EQ(::kill(static_cast<pid_t>(child.id()), SIGKILL), 0);
  ASSERT_TRUE(child.wait(kLongWait).signalled());
  EXPECT_EQ(query("svc"), State::Stopped);
  EXPECT_EQ(stop("svc", kLongWait), Result::Ok);
}

TEST_F(ServiceTest, InstallAndRemoveRecordTheServiceAndItsUnit) {
  testkit::TempFolder units;
  InstallOptions o;
  o.program = "/opt/suite/Data Keeper";
  o.arguments = {"/Quiet"};
  o.displayName = "Data Keeper";
  o.unitFolder = units.path();
  EXPECT_EQ(install("bad\\name", o), Result::InvalidArgument);
  ASSERT_EQ(install("Data Keeper", o), Result::Ok);
  EXPECT_TRUE(installed("Data Keeper"));
  EXPECT_EQ(install("Data Keeper", o), Result::AlreadyExists);

  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine,
                                      "SYSTEM\\CurrentControlSet\\Services\\Data Keeper", key),
            plat::registry::Result::Ok);
  std::string image;
  uint32_t start = 0;
  ASSERT_EQ(key.queryString("ImagePath", image), plat::registry::Result::Ok);
  EXPECT_EQ(image, "\"/opt/suite/Data Keeper\" /Quiet");
  ASSERT_EQ(key.queryDword("Start", start), plat::registry::Result::Ok);
  EXPECT_EQ(start, 2u);

  std::string unit = testkit::readFile(units.at("norvalent-Data_Keeper.service"));
  EXPECT_NE(unit.find("ExecStart=\"/opt/suite/Data Keeper\" \"/Quiet\"\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("Environment=\"NORVALENT_ROOT=" + root() + "\""), std::string::npos) << unit;

  ASSERT_EQ(uninstall("Data Keeper"), Result::Ok);
  EXPECT_FALSE(installed("Data Keeper"));
  EXPECT_TRUE(testkit::readFile(units.at("norvalent-Data_Keeper.service")).empty());
  EXPECT_EQ(uninstall("Data Keeper"), Result::NotFound);
}

}  // namespace
