// RedirHost run as its own process against the real chain.
#include "host.h"

#include <devsim/at_modem.h>
#include <devsim/chain.h>
#include <mfp/settings.h>
#include <mfp/system_table.h>

#include <plat/path.h>
#include <plat/registry.h>
#include <plat/service.h>
#include <testkit/fixture.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace redirhost {
namespace {

TEST(ActionOfTest, SwitchesTakeADashOrASlashAndAnyCase) {
  struct Case {
    std::vector<std::string> args;
    Action action;
  };
  const Case cases[] = {
      {{"-install"}, Action::Install}, {{"/INSTALL"}, Action::Install}, {{"-Remove"}, Action::Remove},
      {{"/remove", "x"}, Action::Remove}, {{"install"}, Action::Run},    {{"-installed"}, Action::Run},
      {{}, Action::Run},                  {{"-"}, Action::Run},
  };
  for (const Case& c : cases) EXPECT_EQ(ActionOf(c.args), c.action) << (c.args.empty() ? "" : c.args[0]);
}

class HostTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    ASSERT_TRUE(chain.start(root(), devsim::ChainOptions{})) << chain.error();
    key = chain.installed.mfpSubkey;
    for (const auto& [name, v] : std::vector<std::pair<const char*, uint32_t>>{
             {"AT Read Count", 0}, {"ShortPoll", 5}, {"StarFax", 0}, {"Redirector Unload Pause", 0}})
      ASSERT_TRUE(mfp::WriteRegDword(mfp::HKEY_LOCAL_MACHINE, key, name, v));
    setText("Redirect Port", "COM8");
    setText("Ring3 DLL Name for Service", "RqtnCrd.dll");
    ::setenv("XDG_CONFIG_HOME", rootPath("config").c_str(), 1);
    program = plat::path::join(plat::path::programFolder(), "RedirHost");
    modem = devsim::ServeAtModem(*chain.fax);
  }
  void TearDown() override {
    host = plat::service::Host();
    plat::service::uninstall(kServiceName, 1000);
    chain.stop();
    ::unsetenv("XDG_CONFIG_HOME");
    SuiteRootTest::TearDown();
  }
  void setText(const char* name, const std::string& v) {
    ASSERT_TRUE(mfp::WriteRegString(mfp::HKEY_LOCAL_MACHINE, key, name, v.c_str(), uint32_t(v.size())));
  }
  std::string text(const char* name) {
    char b[300] = {};
    mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, key, name, b, sizeof b, "");
    return b;
  }
  // Runs the program with a switch; its output, and its exit code in `code`.
  std::string run(const std::string& option, int& code) {
    const testkit::ToolRun r = testkit::runTool({program, option});
    code = r.exitCode;
    return r.out + r.err;
  }
  std::string run(const std::string& args) {
    int code = -1;
    std::string out = run(args, code);
    EXPECT_EQ(code, 0) << out;
    return out;
  }
  std::string link() const { return plat::path::join(plat::path::join(root(), "dev"), "COM8"); }

  devsim::DeviceChain chain;
  std::string key, program;
  std::shared_ptr<devsim::AtModem> modem;
  plat::service::Host host;
};

TEST_F(HostTest, InstallRecordsTheServiceAndItsUnitRemoveDeletesThem) {
  plat::registry::Key start;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", start),
            plat::registry::Result::Ok);
  start.setString(kServiceName, "old start entry");
  EXPECT_EQ(run("-install"), "Port Controller installed.\n");
  EXPECT_TRUE(plat::service::installed(kServiceName));
  const std::string unit = rootPath("config/systemd/user/norvalent-Port_Controller.service");
  EXPECT_TRUE(plat::path::exists(unit));
  std::string entry;
  EXPECT_NE(start.queryString(kServiceName, entry), plat::registry::Result::Ok);
  EXPECT_EQ(run("/install").rfind("CreateService failed - ", 0), 0u);
  EXPECT_EQ(run("/REMOVE"), "Port Controller removed.\n");
  EXPECT_FALSE(plat::service::installed(kServiceName));
  EXPECT_FALSE(plat::path::exists(unit));
  EXPECT_EQ(run("-remove").rfind("OpenService failed - ", 0), 0u);
}

TEST_F(HostTest, TheServiceServesThePortUntilItIsRemoved) {
  ASSERT_EQ(run("-install"), "Port Controller installed.\n");
  ASSERT_EQ(plat::service::Host::startChild(kServiceName, {program}, host), plat::service::Result::Ok);
  ASSERT_TRUE(testkit::waitUntil([&] { return plat::path::exists(link()); }));
  const int fd = ::open(link().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "AT\r", 3), 3);
  std::string got;
  for (int i = 0; i < 1000 && got.find("OK") == std::string::npos; ++i) {
    pollfd p{fd, POLLIN, 0};
    char b[64];
    if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN) != 0) {
      const ssize_t n = ::read(fd, b, sizeof b);
      if (n > 0) got.append(b, size_t(n));
    }
  }
  ::close(fd);
  EXPECT_EQ(got, "\r\nOK\r\n");
  const std::string out = run("-remove");
  EXPECT_EQ(out.rfind("Stopping Port Controller.", 0), 0u) << out;
  EXPECT_NE(out.find("\nPort Controller stopped.\nPort Controller removed.\n"), std::string::npos) << out;
  EXPECT_FALSE(plat::path::exists(link()));
}

TEST_F(HostTest, TheSettingsStepChoosesTheRedirectPortOrEndsWithThree) {
  setText("Redirect Port", "");
  const std::string expected = mfp::ChooseRedirectPort();
  EXPECT_EQ(run("-install"), "Port Controller installed.\n");
  EXPECT_EQ(text("Redirect Port"), expected);
  ASSERT_EQ(plat::registry::deleteTree(plat::registry::Hive::LocalMachine, key), plat::registry::Result::Ok);
  int code = -1;
  EXPECT_EQ(run("-remove", code), "");
  EXPECT_EQ(code, kExitSettings);
  EXPECT_TRUE(plat::service::installed(kServiceName));
}

// An install whose service would find no library says so, with the
// setting to look at: none named, one named with a folder, one not there.
TEST_F(HostTest, AnInstallWithoutTheLibraryTellsThatTheServiceServesNoPort) {
  for (const char* name : {"", "../bin/RqtnCrd.dll", "Missing.dll"}) {
    SCOPED_TRACE(name);
    setText("Ring3 DLL Name for Service", name);
    EXPECT_EQ(run("-install"), std::string("Port Controller installed.\nThe redirector library \"") + name +
                                   "\" (\"Ring3 DLL Name for Service\") is not in " + plat::path::programFolder() +
                                   ": the service serves no port until it is.\n");
    EXPECT_EQ(run("-remove"), "Port Controller removed.\n");
  }
}

TEST_F(HostTest, ALibraryNamedWithAFolderIsNotLoaded) {
  setText("Ring3 DLL Name for Service", "../bin/RqtnCrd.dll");
  // A library that loaded would put its port's link in this file's place
  // and take it away again at its unload.
  ASSERT_TRUE(plat::path::ensureFolder(plat::path::folderOf(link())));
  ASSERT_TRUE(testkit::writeFile(link(), "no port"));
  ASSERT_EQ(plat::service::Host::startChild(kServiceName, {program}, host), plat::service::Result::Ok);
  EXPECT_EQ(plat::service::query(kServiceName), plat::service::State::Running);
  // Once the service has ended, whatever it loaded has come and gone.
  EXPECT_EQ(host.stop(), plat::service::Result::Ok);
  EXPECT_EQ(host.exitCode(), 0);
  EXPECT_EQ(testkit::readFile(link()), "no port");
}

}  // namespace
}  // namespace redirhost
