// The service program: its status reports and log, the listener's end
// stopping it, and its command line with the boxes and printed lines.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include <plat/path.h>
#include <plat/process.h>
#include <plat/service.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <testkit/gatedb_server.h>
#include "service_host.h"

namespace {

namespace hs = gatedb::harness;
namespace svc = gatedb::svc;

std::string serviceProgram() {
  const char* dir = std::getenv("NORVALENT_PROGRAM_DIR");
  return std::string(dir ? dir : ".") + "/gatedbsvc";
}

struct Recorded {
  struct Box {
    std::string text, caption;
    unsigned style;
  };
  std::vector<Box> boxes;
  std::string printed;
  svc::ServiceUi ui() {
    svc::ServiceUi u;
    u.box = [this](const std::string& t, const std::string& c, unsigned s) {
      boxes.push_back({t, c, s});
      return 1;
    };
    u.print = [this](const std::string& t) { printed += t; };
    return u;
  }
};

TEST(ServiceProgram, ReportsItsStartAndStopInItsLog) {
  testkit::TempRoot root;
  {
    hs::ServerProcess server;
    ASSERT_TRUE(server.start(serviceProgram(), {}));
    EXPECT_EQ(plat::service::query(svc::kServiceName), plat::service::State::Running);
  }
  std::string log = testkit::readFile(svc::serviceLogFile());
  size_t one = log.find("status start-pending checkpoint 1 wait 3000");
  size_t two = log.find("status start-pending checkpoint 2 wait 3000");
  size_t running = log.find("status running");
  size_t stopping = log.find("status stop-pending checkpoint 1 wait 10000");
  size_t stopped = log.find("status stopped");
  ASSERT_NE(one, std::string::npos) << log;
  EXPECT_TRUE(one < two && two < running && running < stopping && stopping < stopped) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

TEST(ServiceProgram, StopsWhenTheListenerCannotListen) {
  testkit::TempRoot root;
  plat::net::Listener taken;
  ASSERT_EQ(plat::net::Listener::open("127.0.0.1", 0, 1, taken), 0);
  const uint16_t port = taken.port();
  ASSERT_TRUE(hs::writeLoopbackSettings(port, 0));
  plat::process::Process p;
  ASSERT_EQ(plat::process::Process::start(std::vector<std::string>{serviceProgram()}, {}, p),
            plat::process::Result::Ok);
  EXPECT_TRUE(p.wait(10000).signalled());
  taken.close();
  std::string log = testkit::readFile(svc::serviceLogFile());
  EXPECT_NE(log.find("error Telvora Gateway Server Service error: "), std::string::npos) << log;
  EXPECT_NE(log.find("status stopped"), std::string::npos) << log;
}

TEST(ServiceCommandLine, UsageForUnknownOptions) {
  testkit::TempRoot root;
  for (const char* option : {"-x", "-?"}) {
    Recorded r;
    EXPECT_EQ(svc::DBService_ParseCommandLine({"/opt/gw/gatedbsvc", "skipped", option, "-i"}, r.ui()), 0);
    ASSERT_EQ(r.boxes.size(), 1u) << option;
    EXPECT_EQ(r.boxes[0].caption, "Telvora Gateway Server command arguments");
    EXPECT_EQ(r.boxes[0].text,
              "Usage: /opt/gw/gatedbsvc [-i [-l <login name>] [-p <login password>] ]  [-u] [-s] [-?]\n"
              "-i : install service\n-u : uninstall service\n-s : start service\n-? : help\n");
    EXPECT_EQ(r.boxes[0].style, 0x40u);
    EXPECT_FALSE(svc::DBService_IsInstalled());
  }
}

TEST(ServiceCommandLine, InstallStartAndRemove) {
  testkit::TempRoot root;
  testkit::TempFolder config;
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  ASSERT_TRUE(hs::writeLoopbackSettings());

  Recorded missing;
  EXPECT_EQ(svc::DBService_ParseCommandLine({serviceProgram(), "-s"}, missing.ui()), 0);
  // Not installed: the box, then the default action, which from a command
  // line cannot reach the service manager.
  EXPECT_EQ(svc::DBService_ParseCommandLine({serviceProgram(), "-U"}, missing.ui()), 1);
  EXPECT_NE(testkit::readFile(svc::serviceLogFile()).find("StartServiceCtrlDispatcher failed."), std::string::npos);
  ASSERT_EQ(missing.boxes.size(), 2u);
  EXPECT_EQ(missing.boxes[0].text, "\"Telvora Gateway Server\" Service is not installed");
  EXPECT_EQ(missing.boxes[0].caption, "Telvora Gateway Service Error");
  EXPECT_EQ(missing.boxes[1].text, missing.boxes[0].text);

  // The account options are read; no account is used and no password kept.
  Recorded install;
  EXPECT_EQ(svc::DBService_ParseCommandLine({serviceProgram(), "-I", "-lDOM\\robin", "-psecret"}, install.ui()), 1);
  ASSERT_EQ(install.boxes.size(), 1u);
  EXPECT_NE(install.boxes[0].text.find("no login account is set"), std::string::npos);
  EXPECT_TRUE(svc::DBService_IsInstalled());
  EXPECT_TRUE(plat::path::exists(config.at("systemd/user/norvalent-Telvora_Gateway_Server.service")));

  Recorded start;
  EXPECT_EQ(svc::DBService_ParseCommandLine({serviceProgram(), "-s"}, start.ui()), 1);
  EXPECT_TRUE(start.boxes.empty());
  EXPECT_EQ(plat::service::query(svc::kServiceName), plat::service::State::Running);

  // Installed already: the box, then the rest of the line (removal).
  Recorded again;
  EXPECT_EQ(svc::DBService_ParseCommandLine({serviceProgram(), "-i", "-u"}, again.ui()), 1);
  ASSERT_EQ(again.boxes.size(), 1u);
  EXPECT_EQ(again.boxes[0].text, "\"Telvora Gateway Server\" is already installed");
  EXPECT_EQ(again.printed.substr(again.printed.find('\n')), "\n<Telvora Gateway Server> Service stopped.\n");
  EXPECT_FALSE(svc::DBService_IsInstalled());
  EXPECT_EQ(plat::service::query(svc::kServiceName), plat::service::State::Stopped);
  ::unsetenv("XDG_CONFIG_HOME");
}

// A login password given on the command line is gone from it before the
// suite root is looked at: a root on a network that does not answer holds
// the program there, and every user can read its command line meanwhile.
TEST(ServiceCommandLine, APasswordIsWipedBeforeTheSuiteRootIsChecked) {
  testkit::TempRoot root;
  testkit::TempFolder probe;
  const std::string seen = probe.at("cmdline");
  // A sanitizer build's runtime would refuse to start behind the preloaded
  // probe; elsewhere the option is not read.
  const testkit::ToolRun run =
      testkit::runTool({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                        std::string("LD_PRELOAD=") + ROOT_CHECK_PROBE, "ASAN_OPTIONS=verify_asan_link_order=0",
                        "NORVALENT_ROOT=" + root.path(),
                        "NV_PROBE_CMDLINE=" + seen, serviceProgram(), "-pSecret42", "-?"});
  EXPECT_TRUE(run.ok()) << run.err;
  ASSERT_TRUE(plat::path::exists(seen)) << "the suite root was not checked: " << run.err;
  const std::string cmdline = testkit::readFile(seen);
  EXPECT_NE(cmdline.find("-?"), std::string::npos);
  EXPECT_EQ(cmdline.find("Secret42"), std::string::npos);
}

TEST(ServiceCommandLine, ErrorTextFitsOrIsEmpty) {
  EXPECT_EQ(svc::DBService_ErrorText(2, 256), "No such file or directory (0x2)");
  EXPECT_EQ(svc::DBService_ErrorText(2, 20), "");
  EXPECT_EQ(svc::DBService_ErrorText(0, 256), "");
}

}  // namespace
