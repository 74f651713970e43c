// The tray program: its window and icon; the menu's Exit with its session
// question, About and the launch of the manager; and the listener serving
// behind the tray.  (One server per suite root is its start's instance rule.)
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include <unistd.h>

#include <cerrno>

#include <plat/path.h>
#include <plat/registry.h>
#include <plat/ui/tray.h>

#include <testkit/gatedb_server.h>
#include <testkit/ports.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>
#include "server_log.h"
#include "storeclient/StoreClient.h"
#include "tray_host.h"

namespace {

namespace tr = gatedb::tray;
namespace msg = plat::message;

// The Win32 message-box results IDYES and IDNO, returned by the box callback as the button
// pressed.
constexpr int kYes = 6;
constexpr int kNo = 7;

// Plays the user at the tray: the callbacks from ui() record what is shown and return prepared
// answers. They capture this, so a record must stay at its address and outlive the server using
// it; the tests declare it before the server for that reason.
struct TrayRecord {
  std::vector<std::string> texts;
  std::vector<int> answers;  // given in order; 1 (OK) when they run out
  // -1 means quit was not called; a confirmed Exit passes 0.
  int quitCode = -1;
  // Combined with AND at each box, so one missing dialog window keeps it false. It also stays true
  // when no box came up, so it proves something only beside a check on texts.
  bool dialogSeen = true;
  // What the ports dialog was offered, copied before the answer overwrites it.
  tr::PortsChoice shownPorts;
  std::optional<tr::PortsChoice> choosePorts;  // the answer of the ports dialog
  tr::TrayUi ui() {
    tr::TrayUi u;
    u.box = [this](const std::string& text, const std::string& caption, unsigned) {
      texts.push_back(text);
      // The lookup happens inside the callback, so the dialog window must already exist under this
      // caption when the callback runs.
      dialogSeen = dialogSeen && msg::findWindow(tr::kDialogClass, caption.c_str()) != 0;
      if (answers.empty()) return 1;
      int a = answers.front();
      answers.erase(answers.begin());
      return a;
    };
    u.about = [this](const std::string& text, const std::string& caption) {
      texts.push_back(text);
      dialogSeen = dialogSeen && msg::findWindow(tr::kDialogClass, caption.c_str()) != 0;
    };
    u.quit = [this](int code) { quitCode = code; };
    // Without choosePorts this returns false and leaves c untouched, like a cancelled dialog;
    // otherwise c carries the new choice back to the server.
    u.ports = [this](tr::PortsChoice& c) {
      shownPorts = c;
      if (!choosePorts) return false;
      c = *choosePorts;
      return true;
    };
    return u;
  }
};

class TrayTest : public ::testing::Test {
 protected:
  void SetUp() override { testkit::qtApp(); }
  // GoogleTest builds a new fixture for each test, so each has its own root. It is destroyed after
  // the test body's locals, and so after the server.
  testkit::TempRoot root_;
};

TEST_F(TrayTest, TheServerShowsItsWindowAndIcon) {
  TrayRecord first;
  tr::DbServerTray server(first.ui());
  ASSERT_TRUE(server.start(false));
  EXPECT_NE(msg::findWindow(tr::kWindowClass, nullptr), 0u);
  EXPECT_EQ(server.trayIcon()->toolTip(), "Telvora Gateway Server Monitor");
  EXPECT_TRUE(first.texts.empty());
}

TEST_F(TrayTest, ExitAsksAgainWhileClientsAreConnected) {
  TrayRecord r;
  tr::DbServerTray server(r.ui());
  ASSERT_TRUE(server.start(false));
  // One No ends the first Exit at its first question, and quitCode stays -1.
  r.answers = {kNo};
  server.command(tr::kCmdExit);
  EXPECT_EQ(r.quitCode, -1);
  // Set by hand to stand for a connected client, which brings up the second question without a
  // real session.
  server.context().liveSessions = 1;
  // Yes to closing, then No to the warning about the client: both answers are used up and the
  // server stays.
  r.answers = {kYes, kNo};
  // 0x111 is WM_COMMAND with the command id in wParam, so this Exit goes through the window
  // procedure instead of command().
  server.DBServer_WndProc(server.window(), 0x111, tr::kCmdExit, 0);
  EXPECT_EQ(r.quitCode, -1);
  EXPECT_EQ(r.texts.back(), "Client is already connected");
  r.answers = {kYes, kYes};
  server.command(tr::kCmdExit);
  EXPECT_EQ(r.quitCode, 0);
  server.context().liveSessions = 0;
  // Reset because the Exit before left 0 here, which would satisfy the last check even if the
  // icon's menu did nothing.
  r.quitCode = -1;
  r.answers = {kYes};
  EXPECT_TRUE(server.trayIcon()->trigger(tr::kCmdExit));
  EXPECT_EQ(r.quitCode, 0);
  EXPECT_EQ(r.texts[0], "Are you sure to close Telvora Gateway Server?");
  EXPECT_TRUE(r.dialogSeen);  // every box stood as a dialog window by its caption
}

TEST_F(TrayTest, AboutAndTheManagerLaunch) {
  // The folder may or may not end in a separator. A backslash path gets GateDesk.exe, a slash path
  // GateDesk without an extension.
  EXPECT_EQ(tr::managerProgram("C:\\Telvora\\"), "C:\\Telvora\\GateDesk.exe");
  EXPECT_EQ(tr::managerProgram("C:\\Telvora"), "C:\\Telvora\\GateDesk.exe");
  EXPECT_EQ(tr::managerProgram("/opt/telvora/"), "/opt/telvora/GateDesk");
  EXPECT_EQ(tr::managerProgram("/opt/telvora"), "/opt/telvora/GateDesk");

  TrayRecord r;
  tr::DbServerTray server(r.ui());
  ASSERT_TRUE(server.start(false));
  server.command(tr::kCmdAbout);
  server.command(tr::kCmdLaunch);  // no manager key
  ASSERT_EQ(r.texts.size(), 2u);
  EXPECT_EQ(r.texts[0], "Telvora Gateway Server Version 2.1.29");
  EXPECT_TRUE(r.dialogSeen);  // the about box stood as a dialog window too
  EXPECT_EQ(r.texts[1],
            "Cannot launch Telvora Gateway Manager\n\nMake sure the Gateway Manager is installed on this system.");

  std::string folder = root_.at("c/Telvora");
  ASSERT_TRUE(plat::path::ensureFolder(folder));
  std::string marker = root_.at("launched");
  ASSERT_TRUE(testkit::writeFile(folder + "/GateDesk", "#!/bin/sh\ntouch '" + marker + "'\n"));
  ::chmod((folder + "/GateDesk").c_str(), 0755);
  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, tr::kManagerKey, key),
            plat::registry::Result::Ok);
  key.setString("GateDeskInstallationPath", "C:\\Telvora\\");
  server.command(tr::kCmdLaunch);
  // Still the two earlier texts, so this launch raised no failure box.
  EXPECT_EQ(r.texts.size(), 2u);
  // The launched program runs on its own, so the marker may appear only after command() has
  // returned.
  EXPECT_TRUE(testkit::waitUntil([&] { return plat::path::exists(marker); }));
}

TEST_F(TrayTest, TheListenerServesBehindTheTray) {
  // The settings must be in place before start(true), which brings up the listener with them.
  ASSERT_TRUE(gatedb::harness::writeLoopbackSettings());
  TrayRecord r;
  tr::DbServerTray server(r.ui());
  ASSERT_TRUE(server.start(true));
  uint16_t request = 0, reply = 0;
  ASSERT_TRUE(testkit::waitUntil([&] { return gatedb::readPublishedPorts(request, reply); }));
  gatedb::CClientProtocol session;
  ASSERT_EQ(gatedb::ConnectSession(session, "127.0.0.1", request, reply, gatedb::harness::kTestSecret, 5000),
            gatedb::S_OK);
  // The session count may rise only after ConnectSession has returned to the client; without this
  // wait Exit could ask just once.
  ASSERT_TRUE(testkit::waitUntil([&] { return server.context().liveSessions.load() != 0; }));
  // One client connected: Exit asks twice.
  r.answers = {kYes, kNo};
  server.command(tr::kCmdExit);
  EXPECT_EQ(r.texts.size(), 2u);
  session.Close();
  server.shutdown();
}

// A request port that another program holds: the server says so in a box,
// in its tray tip and in its log, and publishes no ports.
TEST_F(TrayTest, APortItCannotTakeIsSaidInTheBoxTipAndLog) {
  int taken = 0;
  const int holder = testkit::listeningLoopbackSocket(taken);
  ASSERT_GE(holder, 0);
  // The request port is the one held above; the reply port is 0, and the message repeats it as
  // "and 0".
  ASSERT_TRUE(gatedb::harness::writeLoopbackSettings(static_cast<uint16_t>(taken), 0));
  TrayRecord r;
  tr::DbServerTray server(r.ui());
  // start succeeds even though the port is taken: the tray comes up and reports the failure.
  ASSERT_TRUE(server.start(true));
  ::close(holder);
  const std::string port = "ports " + std::to_string(taken) + " and 0";
  ASSERT_EQ(r.texts.size(), 1u);
  EXPECT_NE(r.texts[0].find(port), std::string::npos) << r.texts[0];
  EXPECT_NE(r.texts[0].find("another program"), std::string::npos) << r.texts[0];
  EXPECT_NE(server.trayIcon()->toolTip().find("not serving"), std::string::npos);
  EXPECT_NE(server.trayIcon()->toolTip().find(port), std::string::npos);
  const std::string log = testkit::readFile(gatedb::serverLogFile());
  EXPECT_NE(log.find("error The server cannot listen on " + port), std::string::npos) << log;
  uint16_t request = 0, reply = 0;
  EXPECT_FALSE(gatedb::readPublishedPorts(request, reply));
  server.shutdown();
}

// From the tray the user moves a server that cannot serve to free ports:
// it listens on them at once, and this machine's clients use them too.
TEST_F(TrayTest, PortsFromTheTrayServeAtOnceAndAreTheClientsToo) {
  int taken = 0;
  const int holder = testkit::listeningLoopbackSocket(taken);
  ASSERT_GE(holder, 0);
  ASSERT_TRUE(gatedb::harness::writeLoopbackSettings(static_cast<uint16_t>(taken), 0));
  TrayRecord r;
  tr::DbServerTray server(r.ui());
  ASSERT_TRUE(server.start(true));
  ASSERT_NE(server.notServing(), "");
  const int request = testkit::freeLoopbackPort();
  int reply = testkit::freeLoopbackPort();
  while (reply == request) reply = testkit::freeLoopbackPort();
  r.choosePorts = tr::PortsChoice{static_cast<uint16_t>(request), static_cast<uint16_t>(reply), false};
  // The holder still has the old port during this command, so service can resume only on the newly
  // chosen ports.
  ASSERT_TRUE(server.trayIcon()->trigger(tr::kCmdPorts));
  ::close(holder);
  // The dialog opened with the configured port, the one that failed, and not with the new choice.
  EXPECT_EQ(r.shownPorts.request, taken);
  EXPECT_FALSE(r.shownPorts.network);
  EXPECT_EQ(server.notServing(), "");
  EXPECT_EQ(server.trayIcon()->toolTip(), tr::DBServer_String(103));
  uint16_t published[2] = {0, 0};
  ASSERT_TRUE(gatedb::readPublishedPorts(published[0], published[1]));
  EXPECT_EQ(published[0], request);
  EXPECT_EQ(published[1], reply);
  // The client settings of this machine must have followed the server's change.
  EXPECT_EQ(storeclient::readConnectionSettings().requestPort, request);
  EXPECT_EQ(storeclient::readConnectionSettings().replyPort, reply);
  gatedb::CClientProtocol session;
  EXPECT_EQ(gatedb::ConnectSession(session, "127.0.0.1", published[0], published[1],
                                   gatedb::harness::kTestSecret, 5000),
            gatedb::S_OK);
  session.Close();
  server.shutdown();
}

// The reasons a person reads for the system's refusals.
TEST(ListenFailureText, NamesTheCause) {
  // Address and ports are the same for each row, so the differing phrase can come only from the
  // errno value.
  const struct {
    int code;
    const char* says;
  } cases[] = {{EADDRINUSE, "another program"}, {EACCES, "no right"}, {EADDRNOTAVAIL, "not an address of this machine"}};
  for (const auto& c : cases)
    EXPECT_NE(gatedb::listenFailureText("10.9.9.9", 80, 81, c.code).find(c.says), std::string::npos) << c.code;
}

}  // namespace
