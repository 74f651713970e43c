// Printing attachments through their registered applications.
#include <gtest/gtest.h>

#include <plat/profile.h>
#include <plat/registry.h>
#include <telvora/Printing.h>

#include <testkit/suite_root.h>

#include <fstream>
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

}  // namespace
