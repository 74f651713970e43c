// Printing attachments through their registered applications.
#include <gtest/gtest.h>

#include <plat/dde.h>
#include <plat/message.h>
#include <plat/process.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <telvora/Printing.h>

#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <sstream>

namespace {

using plat::registry::Hive;
using plat::registry::Key;

void setClassesDefault(const std::string& key, const std::string& value) {
  Key k;
  ASSERT_EQ(Key::create(Hive::LocalMachine, "Software\\Classes\\" + key, k), plat::registry::Result::Ok);
  k.setString("", value);
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PrintCommands, ArgumentsStayWholeWhateverThePathsHold) {
  struct Case {
    const char* command;
    std::vector<std::string> args;
  };
  const std::string doc = "/tmp/a b;rm -rf ~ $(x).doc";
  const Case cases[] = {
      {"\"C:\\Prog Files\\App.exe\" /p %1", {"C:\\Prog Files\\App.exe", "/p", doc}},
      {"app /pt \"%1\" \"%2\" %3 %4", {"app", "/pt", doc, "Telvora Fax Gateway", "WINSPOOL", "/out/T 1.tif"}},
      {"app %x%1%", {"app", doc}},
      {"app %9", {"app"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(telvora::ExpandCommandArguments(c.command, doc, "/out/T 1.tif"), c.args) << c.command;
  }
  EXPECT_EQ(telvora::ExpandCommandText("   [print(\"%1\")]%z", "/d/x.doc", ""), "[print(\"/d/x.doc\")]");
  EXPECT_EQ(telvora::ExpandCommandText(std::string(300, 'a'), "", "").size(), 260u);
}

// A registered "application": a shell script that notes its arguments and
// the default printer it saw.
struct RegisteredApp {
  testkit::TempRoot root;
  std::string log = root.at("printed.log");
  std::string script = root.at("app.sh");
  std::string winIni = plat::profile::resolveFile("win.ini");
  RegisteredApp() {
    std::ofstream(script) << "for a in \"$@\"; do echo \"arg:$a\"; done >> " << log << "\n"
                          << "grep -i '^device' " << winIni << " | tr -d '\\r' >> " << log << "\n";
    plat::profile::writeString("windows", "device", "Office,WINSPOOL,LPT2:", "win.ini");
  }
};

TEST(PrintThroughGatewayPrinter, PrintVerbRunsWithTheGatewayAsDefaultThenRestores) {
  RegisteredApp app;
  setClassesDefault(".tst", "TestDoc");
  setClassesDefault("TestDoc", "Test document");
  setClassesDefault("TestDoc\\shell\\print\\command", "\"/bin/sh\" \"" + app.script + "\" \"%1\"");
  const std::string doc = app.root.at("my letter.tst");
  telvora::PrintThroughGatewayPrinter(0, doc, "/out/x.tif");
  EXPECT_EQ(slurp(app.log), "arg:" + doc + "\ndevice=Telvora Fax Gateway,WINSPOOL,LPT1:\n");
  EXPECT_EQ(plat::profile::getText("windows", "device", "", "win.ini"), "Office,WINSPOOL,LPT2:");
}

TEST(PrintThroughGatewayPrinter, PrintToVerbWhenThePrintVerbTalksDde) {
  RegisteredApp app;
  setClassesDefault(".tst", "TestDoc");
  setClassesDefault("TestDoc", "Test document");
  setClassesDefault("TestDoc\\shell\\print\\command", "/bin/false");
  setClassesDefault("TestDoc\\shell\\print\\ddeexec", "[print(\"%1\")]");
  setClassesDefault("TestDoc\\shell\\printto\\command", "/bin/sh " + app.script + " %1 %2 %4");
  telvora::PrintThroughGatewayPrinter(0, "/d/a.tst", "/out/x.tif");
  // The default printer is left alone for print-to.
  EXPECT_EQ(slurp(app.log), "arg:/d/a.tst\narg:Telvora Fax Gateway\narg:/out/x.tif\ndevice=Office,WINSPOOL,LPT2:\n");
}

TEST(PrintThroughGatewayPrinter, VersionThreeReaderGetsTheDocumentAppended) {
  RegisteredApp app;
  setClassesDefault(".pdf", "PdfDoc");
  setClassesDefault("PdfDoc", "PDF");
  setClassesDefault("PdfDoc\\CLSID", "{R3}");
  setClassesDefault("CLSID\\{R3}\\AcrobatVersion", "3.0");
  setClassesDefault("PdfDoc\\shell\\print\\command", "/bin/sh " + app.script + " /p \"%1\" /ignored");
  setClassesDefault("PdfDoc\\shell\\print\\ddeexec", "[print]");
  EXPECT_TRUE(telvora::IsAcrobatVersion3());
  telvora::PrintThroughGatewayPrinter(0, "/d/My Doc.PDF", "");
  EXPECT_EQ(slurp(app.log), "arg:/p\narg:/d/My Doc.PDF\ndevice=Office,WINSPOOL,LPT2:\n");

  setClassesDefault("CLSID\\{R3}\\AcrobatVersion", "3.01");
  EXPECT_FALSE(telvora::IsAcrobatVersion3());
}

TEST(PrintThroughGatewayPrinter, NothingRunsWithoutExtensionOrClass) {
  RegisteredApp app;
  setClassesDefault(".tst", "TestDoc");  // the class key itself is missing
  setClassesDefault("TestDoc\\shell\\print\\command", "/bin/sh " + app.script + " %1");
  telvora::PrintThroughGatewayPrinter(0, "/d/a.tst", "");
  telvora::PrintThroughGatewayPrinter(0, "/d/noextension", "");
  EXPECT_EQ(slurp(app.log), "");
}

// The owner window as the send page is: it keeps the first server that
// acknowledges.
struct OwnerWindow {
  plat::message::Window window;
  OwnerWindow() {
    plat::message::Window::create("#32770", "owner",
                                  [](plat::message::HWND, uint32_t m, uint64_t w, int64_t) -> int64_t {
                                    if (m == plat::dde::WM_DDE_ACK) telvora::NoteDdeAck(static_cast<uint32_t>(w));
                                    return 0;
                                  },
                                  window);
  }
};

void registerDdeType(RegisteredApp& app, const char* verb, const std::string& command) {
  setClassesDefault(".tdd", "DdeDoc");
  setClassesDefault("DdeDoc", "Conversation document");
  const std::string shell = std::string("DdeDoc\\shell\\") + verb;
  setClassesDefault(shell + "\\command", command);
  setClassesDefault(shell + "\\ddeexec", "COPY|%1|%4");
  setClassesDefault(shell + "\\ddeexec\\Application", "TestApp");
  setClassesDefault(shell + "\\ddeexec\\Topic", "System");
  (void)app;
}

TEST(PrintThroughGatewayPrinter, PrintVerbStartsTheServerAndExecutesTheExpandedCommand) {
  RegisteredApp app;
  OwnerWindow owner;
  const std::string log = app.root.at("server.log");
  registerDdeType(app, "print", std::string("\"") + DDE_TEST_SERVER + "\" TestApp System \"" + log +
                                    "\" --exit-on-terminate");
  const std::string doc = app.root.at("report one.tdd"), tiff = app.root.at("TLVX0001.tif");
  std::ofstream(doc) << "REPORT";
  telvora::PrintThroughGatewayPrinter(owner.window.handle(), doc, tiff);
  EXPECT_EQ(slurp(tiff), "REPORT");
  EXPECT_EQ(slurp(log), "COPY|" + doc + "|" + tiff + "\n");
  EXPECT_NE(telvora::DdeServerHandle().load(), 0u);
  EXPECT_EQ(plat::profile::getText("windows", "device", "", "win.ini"), "Office,WINSPOOL,LPT2:");
}

TEST(PrintThroughGatewayPrinter, AnApplicationThatDoesNotStartFallsThroughEvenWhenACopyAnswered) {
  RegisteredApp app;
  OwnerWindow owner;
  const std::string log = app.root.at("running.log"), ready = app.root.at("ready");
  plat::process::Process running;
  ASSERT_EQ(plat::process::Process::start({DDE_TEST_SERVER, "TestApp", "System", log, "--ready", ready}, {}, running),
            plat::ipc::Result::Ok);
  ASSERT_TRUE(testkit::waitUntil([&] { return std::filesystem::exists(ready); }));
  registerDdeType(app, "print", "/nonexistent/viewer /p");
  setClassesDefault("DdeDoc\\shell\\printto\\command", "/bin/sh " + app.script + " %1 %2");
  const std::string doc = app.root.at("a.tdd"), tiff = app.root.at("out.tif");
  std::ofstream(doc) << "A";
  telvora::PrintThroughGatewayPrinter(owner.window.handle(), doc, tiff);
  // The running copy printed it, and the print-to command ran as well.
  testkit::waitUntil([&] { return !slurp(log).empty(); });
  EXPECT_EQ(slurp(log), "COPY|" + doc + "|" + tiff + "\n");
  EXPECT_EQ(slurp(app.log), "arg:" + doc + "\narg:Telvora Fax Gateway\ndevice=Office,WINSPOOL,LPT2:\n");
  running.terminate(0);
  running.wait(5000);
}

}  // namespace
