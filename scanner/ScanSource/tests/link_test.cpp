// The link to the scanner host as a second process: a whole session through
// the source manager with the notices the application receives, the panel's
// close, the refusals and failures of the start, the unload, and the log
// that the source and the host share.
#include "source_fixture.h"

#include <scanner/records.h>

#include <plat/file.h>
#include <plat/message.h>
#include <plat/process.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace {

namespace msg = plat::message;
using scansource::testing::SourceTest;
using scansource::testing::TwainApp;

class LinkTest : public SourceTest {
 protected:
  size_t count(const std::string& text) const {
    const std::string log = traceText();
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
  TW_UINT16 pending(TwainApp& app, TW_UINT16 message) {
    TW_PENDINGXFERS p{};
    EXPECT_EQ(app.call(DG_CONTROL, DAT_PENDINGXFERS, message, &p), TWRC_SUCCESS);
    return p.Count;
  }
  bool startedHosts() const {
    for (const plat::process::ProcessEntry& e : plat::process::enumerate())
      if (e.parentProcessId == plat::process::currentProcessId() && e.programName == "ScanHost") return true;
    return false;
  }
};

TEST_F(LinkTest, ASessionWithTheHostThroughTheManager) {
  setKey("Driver Information", "DebugMode", "1");  // the host's lines too
  answersAtOnce = false;  // a device that acknowledges each command
  startDevice();
  TwainApp app;
  opened(app);
  auto host = this->host();
  ASSERT_TRUE(host);
  EXPECT_EQ(state(app), 4);

  // Without the panel the final scan is offered at once.
  ASSERT_EQ(app.enable(false), TWRC_SUCCESS);
  ASSERT_TRUE(app.pumpUntil([&] { return app.noticed(MSG_XFERREADY); })) << traceText();
  EXPECT_EQ(state(app), 6);
  EXPECT_EQ(pending(app, MSG_GET), 0xffff);
  EXPECT_EQ(pending(app, MSG_ENDXFER), 0);
  EXPECT_EQ(state(app), 5);
  // The offered scan is cancelled at the host.
  EXPECT_TRUE(app.pumpUntil([&] { return count("[Device I/F Procedure] DIF_SCANCANCEL process end") == 1; }));

  // The disable reaches the host twice: directly and from the window's close.
  TW_USERINTERFACE ui{};
  ASSERT_EQ(app.call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  EXPECT_EQ(state(app), 4);
  EXPECT_TRUE(app.pumpUntil([&] { return count("[Device I/F Procedure] DIF_DISABLEDS process end") == 2; }));

  // Again, then reset the transfers and close from state 5.
  app.notices.clear();
  ASSERT_EQ(app.enable(false), TWRC_SUCCESS);
  ASSERT_TRUE(app.pumpUntil([&] { return app.noticed(MSG_XFERREADY); }));
  EXPECT_EQ(pending(app, MSG_RESET), 0);
  EXPECT_EQ(state(app), 5);
  ASSERT_EQ(app.close(), TWRC_SUCCESS);
  EXPECT_TRUE(host->wait(20000).signalled());

  // The source's lines and the host's in one file, each line whole.
  const std::string log = traceText();
  EXPECT_NE(log.find("\t[Start]DG_CONTROL/DAT_IDENTITY/MSG_OPENDS (Status3) [Source Test/Twain1.6]\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("\t[End]  DG_CONTROL/DAT_IDENTITY/MSG_OPENDS (TWRC_SUCCESS/TWCC_SUCCESS) (Status4)\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("\t\t\t[Twain I/F] EnableDs : ShowUI = FALSE\r\n"), std::string::npos);
  EXPECT_NE(log.find("\t[Start]DG_CONTROL/DAT_NULL/MSG_XFERREADY (Status5) [QLS Scanner/Twain1.6]\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("\t\t\t[Twain I/F Procedure] TIF_READY\r\n"), std::string::npos);
  EXPECT_NE(log.find("\t\t[Device I/F Procedure] DIF_OPENDS process start"), std::string::npos);
  const std::regex line(R"(\d+/\d+/\d+ \d+:\d+:\d+:\d+\t[^\r\n]*)");
  std::istringstream lines(log);
  for (std::string l; std::getline(lines, l);) {
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.back(), '\r') << l;
    l.pop_back();
    EXPECT_TRUE(std::regex_match(l, line)) << l;
  }
}

TEST_F(LinkTest, ThePanelsCloseAsksTheApplicationToClose) {
  startDevice();
  // With the application's window, and without one (the event window then
  // stands for the host's).
  for (const bool withParent : {true, false}) {
    SCOPED_TRACE(withParent);
    ::setenv("OPERFACE_STANDIN_POST", "OperfaceOpenUI:0x4CA", 1);  // the panel's end request
    TwainApp app;
    opened(app);
    ::unsetenv("OPERFACE_STANDIN_POST");
    auto host = this->host();
    ASSERT_TRUE(host);
    ASSERT_EQ(app.enable(true, withParent), TWRC_SUCCESS);
    ASSERT_TRUE(app.pumpUntil([&] { return app.noticed(MSG_CLOSEDSREQ); })) << traceText();
    // The application took the request: the host waits for its close.
    app.pumpUntil([] { return false; }, 300);
    EXPECT_TRUE(host->running());
    EXPECT_EQ(state(app), 5);
    EXPECT_NE(traceText().find(withParent ? "EnableDs : Twain event procedure create on application"
                                          : "EnableDs : Twain event procedure create on device I/F"),
              std::string::npos);
    ASSERT_EQ(app.close(), TWRC_SUCCESS);
    EXPECT_TRUE(host->wait(20000).signalled());
  }
}

// The application waits in its own loop while the panel is shown; a host
// that dies then sends nothing more, so the source itself offers the
// transfer, whose first request fails, and the session closes at once.
TEST_F(LinkTest, AHostThatDiesWhileItsPanelIsShownFailsTheTransferAtOnce) {
  startDevice();
  TwainApp app;
  opened(app);
  auto host = this->host();
  ASSERT_TRUE(host);
  ASSERT_EQ(app.enable(true), TWRC_SUCCESS);
  app.pumpUntil([] { return false; }, 300);
  ASSERT_FALSE(app.noticed(MSG_XFERREADY)) << "the panel waits for the user";
  ASSERT_EQ(host->terminate(9), plat::ipc::Result::Ok);
  ASSERT_TRUE(host->wait(5000).signalled());

  // Far below the application's own limit of minutes.
  ASSERT_TRUE(app.pumpUntil([&] { return app.noticed(MSG_XFERREADY); }, 5000)) << traceText();
  EXPECT_EQ(state(app), 6);
  TW_IMAGEINFO info{};
  EXPECT_EQ(app.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
  EXPECT_EQ(app.condition(), TWCC_OPERATIONERROR);
  EXPECT_EQ(pending(app, MSG_RESET), 0);
  TW_USERINTERFACE ui{};
  EXPECT_EQ(app.call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  EXPECT_EQ(app.close(), TWRC_SUCCESS);
  EXPECT_EQ(count("[Twain I/F] Device I/F ended"), 1u);
  EXPECT_FALSE(this->host());
}

TEST_F(LinkTest, ARunningHostRefusesTheOpenAndStartsNothing) {
  msg::Window standAlone;
  ASSERT_EQ(msg::Window::create(scanner::kHostWindowClass, "", msg::defWindowProc, standAlone), msg::Result::Ok);
  TwainApp app;
  ready(app);
  EXPECT_EQ(app.open(), TWRC_FAILURE);
  EXPECT_EQ(app.managerCondition(), TWCC_MAXCONNECTIONS);
  EXPECT_FALSE(startedHosts());
}

TEST_F(LinkTest, AStartThatFailsLeavesNoHost) {
  struct Case {
    const char* what;
    std::string program;
    bool device;
  };
  ASSERT_EQ(::symlink("/bin/true", driverPath("quits").c_str()), 0);
  const Case cases[] = {
      {"no such program", "Missing.exe", true},
      {"a program that shows no window", "quits", true},
      {"a host without its device", "ScanHost.exe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.device) startDevice();
    setKey("Device Interface", "Name", c.program);
    TwainApp app;
    ready(app);
    EXPECT_EQ(app.open(), TWRC_FAILURE);
    EXPECT_EQ(app.managerCondition(), TWCC_OPERATIONERROR);
    EXPECT_FALSE(host());
    chain.stop();
  }
}

TEST_F(LinkTest, AnUnloadedSourceEndsItsHost) {
  startDevice();
  plat::Library lib = loadSource();
  ASSERT_TRUE(lib.loaded());
  const auto ds = lib.function<DSENTRYPROC>(kDsEntryName);
  TW_IDENTITY app{};
  app.Id = 7;
  TW_IDENTITY source{};
  source.Id = 8;
  ASSERT_EQ(ds(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS) << traceText();
  auto host = this->host();
  ASSERT_TRUE(host);
  lib.unload();
  EXPECT_TRUE(host->wait(20000).signalled());
  EXPECT_NE(traceText().find("DllMain() CloseHandle() function call"), std::string::npos);
}

TEST_F(LinkTest, EachOpenStartsANewLog) {
  startDevice();
  TwainApp app;
  ready(app);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(app.open(), TWRC_SUCCESS);
    ASSERT_EQ(app.close(), TWRC_SUCCESS);
  }
  std::vector<uint8_t> old;
  ASSERT_EQ(plat::file::readWhole(driverPath("Drvlog.old"), old), plat::file::Status::Ok);
  const std::string first(old.begin(), old.end()), last = traceText();
  for (const std::string* log : {&first, &last}) {
    EXPECT_EQ(std::count(log->begin(), log->end(), '\n'), std::count(log->begin(), log->end(), '\r'));
    const std::string open = "[Start]DG_CONTROL/DAT_IDENTITY/MSG_OPENDS (Status3)";
    EXPECT_EQ(log->find(open), log->rfind(open));
    EXPECT_NE(log->find("[End]  DG_CONTROL/DAT_IDENTITY/MSG_CLOSEDS (TWRC_SUCCESS/TWCC_SUCCESS) (Status3)"),
              std::string::npos);
  }
}

}  // namespace
