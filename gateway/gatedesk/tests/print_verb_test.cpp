// The parameters report handed to the shell's "print" verb.
#include <gatedesk/ParametersPrint.h>
#include <gatedesk/ShellPrint.h>
#include <gtest/gtest.h>
#include <plat/registry.h>
#include <plat/spool.h>
#include <plat/spool_dc.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>
#include <testkit/printed.h>
#include <testkit/qt_app.h>
#include <testkit/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "file_printer.h"

namespace {

using PrintVerb = testkit::SuiteRootTest;

void registerTextPrint(const std::string& command) {
  plat::registry::Key ext, cmd;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\Classes\\.txt", ext),
            plat::registry::Result::Ok);
  ASSERT_EQ(ext.setString("", "txtfile"), plat::registry::Result::Ok);
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                        "SOFTWARE\\Classes\\txtfile\\shell\\print\\command", cmd),
            plat::registry::Result::Ok);
  ASSERT_EQ(cmd.setString("", command), plat::registry::Result::Ok);
}

bool appears(const std::string& path) {
  return testkit::waitUntil([&] { return std::filesystem::exists(path); });
}

TEST_F(PrintVerb, TheRegisteredCommandGetsTheReport) {
  testkit::qtApp();
  const std::string copy = rootPath("printed.txt");
  registerTextPrint("cp \"%1\" \"" + copy + "\"");
  gatedesk::GatewayParametersList list;
  list.path = rootPath("gw.a/list.gwp");
  std::filesystem::create_directories(rootPath("gw.a"));
  list.remotePassword = "topsecret";
  std::string report;
  {
    gatedesk::ParametersReportFile file;
    ASSERT_TRUE(gatedesk::PrintParametersList(nullptr, list, file));
    report = file.path();
    EXPECT_EQ(report, rootPath("gw.a/list.txt"));
    ASSERT_TRUE(appears(copy));
    // The copy may still be being written: wait for its whole text.
    testkit::waitUntil([&] { return testkit::readFile(copy) == gatedesk::ParametersReportText(list); });
    EXPECT_EQ(testkit::readFile(copy), gatedesk::ParametersReportText(list));
  }
  EXPECT_FALSE(std::filesystem::exists(report));
}

TEST_F(PrintVerb, UnwritableReportIsShownAndNotPrinted) {
  testkit::qtApp();
  gatedesk::GatewayParametersList list;
  list.path = rootPath("missing/list.gwp");
  gatedesk::ParametersReportFile file;
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok);
  EXPECT_FALSE(gatedesk::PrintParametersList(nullptr, list, file));
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_NE(script.asked().at(0).text.find("list.txt"), std::string::npos);
  EXPECT_TRUE(file.path().empty());
}

TEST_F(PrintVerb, WithoutACommandTheTextGoesToTheDefaultPrinter) {
  testkit::qtApp();
  const std::string pdf = rootPath("text.pdf");
  ASSERT_TRUE(gatedesktest::addTestPrinter("Text Printer", pdf));
  ASSERT_EQ(plat::spool::setDefaultPrinter("Text Printer"), 0u);
  const std::string text = rootPath("report.txt");
  std::string lines;
  for (int i = 0; i < 120; ++i) lines += "line\t" + std::to_string(i) + "\r\n";
  ASSERT_TRUE(testkit::writeFile(text, lines));
  EXPECT_EQ(gatedesk::RegisteredPrintCommand(text), "");
  ASSERT_TRUE(gatedesk::ShellPrintFile(text));
  EXPECT_GE(testkit::pdfPageCount(pdf), 2);
}

}  // namespace
