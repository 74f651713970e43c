// The system print dialog: scripted answers, and the dialog itself driven
// as a user would, over file printers of a fresh suite root.
#include <gtest/gtest.h>
#include <plat/spool_dc.h>
#include <plat/ui/message_box.h>
#include <plat/ui/print_dialog.h>
#include <plat/ui/script.h>
#include <testkit/cupsd.h>
#include <testkit/fixture.h>
#include <testkit/ports.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <cups/cups.h>

#include <cstdlib>

namespace {

namespace id = plat::ui::id;
namespace script = plat::ui::script;
using plat::ui::defaultPrintChoice;
using plat::ui::PrintChoice;
using plat::ui::printDialog;
using plat::ui::PrintDialogRequest;
using plat::ui::PrintRange;
namespace spool = plat::spool;

// Two printers with Beta as the default, so a result naming Alpha can only come from the script or
// the dialog, not from a fallback to the default.
class PrintDialogTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
    for (const char* name : {"Alpha", "Beta"}) {
      spool::FilePrinter p;
      p.name = name;
      p.output = rootPath(std::string(name) + ".pdf");
      // The order matters: the default choice for Beta is expected to carry A4, the first paper
      // listed.
      p.papers = {spool::kPaperA4, spool::kPaperLetter};
      ASSERT_EQ(spool::addFilePrinter(p), 0u);
    }
    ASSERT_EQ(spool::setDefaultPrinter("Beta"), 0u);
  }
};

TEST_F(PrintDialogTest, AScriptAnswersWithoutADialog) {
  script::Script s;
  PrintChoice c;
  c.printer = "Alpha";
  c.copies = 3;
  // Answers are used in the order given: the first call gets the choice of Alpha, the second gets
  // nullopt, which comes back as an empty result, the same as a cancelled dialog.
  s.print(c).print(std::nullopt);
  PrintDialogRequest r;
  r.selectionLabel = "&Selected page";
  auto got = printDialog(nullptr, r);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->copies, 3);
  PrintDialogRequest setup;
  // Setup alone changes the caption the script records, from "Print" to "Print Setup".
  setup.setupOnly = true;
  EXPECT_FALSE(printDialog(nullptr, setup));
  auto asked = s.asked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].caption, "Print");
  EXPECT_EQ(asked[0].text, "&Selected page");
  EXPECT_EQ(asked[0].answer, "Alpha");
  EXPECT_EQ(asked[1].caption, "Print Setup");
  // Still Beta: the scripted answer of Alpha has not changed the default printer.
  auto def = defaultPrintChoice();
  ASSERT_TRUE(def);
  EXPECT_EQ(def->printer, "Beta");
  EXPECT_EQ(def->settings.paperId, spool::kPaperA4);
}

TEST_F(PrintDialogTest, TheDialogOffersTheRangeAndReturnsTheChoice) {
  script::Script s;
  s.show();
  PrintDialogRequest r;
  r.allowSelection = true;
  r.range = PrintRange::Selection;
  r.selectionLabel = "&Selected page";
  r.maxPage = 8;
  // Set near the end of the callback, because a failed ASSERT_NE inside the lambda returns from
  // the lambda alone and the test body would otherwise go on unaware.
  bool checked = false;
  // Queued before the call, since printDialog blocks in its modal loop; the zero timer fires once
  // that loop runs, when the dialog is the active modal widget.
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    auto* printer = dlg->findChild<QComboBox*>("printer");
    auto* selection = dlg->findChild<QRadioButton*>("selection");
    EXPECT_EQ(printer->currentText(), "Beta");
    EXPECT_EQ(selection->text(), "&Selected page");
    EXPECT_TRUE(selection->isChecked());
    // Each value set here differs from what the dialog opened with or would return by default, so
    // the checks below show that the widgets are read back.
    printer->setCurrentIndex(printer->findText("Alpha"));
    dlg->findChild<QSpinBox*>("copies")->setValue(2);
    dlg->findChild<QCheckBox*>("collate")->setChecked(false);
    checked = true;
    dlg->accept();
  });
  auto got = printDialog(nullptr, r);
  EXPECT_TRUE(checked);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->printer, "Alpha");
  EXPECT_EQ(got->copies, 2);
  EXPECT_FALSE(got->collate);
  EXPECT_EQ(got->range, PrintRange::Selection);
  // The device settings must follow the printer picked in the dialog, not the Beta it opened with.
  EXPECT_EQ(got->settings.deviceName, "Alpha");
}

}  // namespace

namespace {

// Adds no printers to the suite root, unlike the fixture above.
class NoPrinterTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
  }
};

// With no printer set up the user reads so, and printing is cancelled; a
// print service that does not answer is named as the reason instead.
TEST_F(NoPrinterTest, TheUserIsToldThatNoPrinterIsSetUpOrThatThePrintServiceDoesNotAnswer) {
  {
    // A print service that runs but has no printer must lead to the first message; the block ends
    // its life before the silent case begins.
    testkit::Cupsd cupsd({}, root());
    ASSERT_TRUE(cupsd.running()) << cupsd.failure();
    script::Script s;
    s.show().messageBox(id::Ok, "No printer is set up.");
    EXPECT_FALSE(printDialog(nullptr, {}));
    EXPECT_EQ(s.unanswered(), 0u);
  }
  // A loopback port that was just free has no listener, so connecting to it fails at once instead
  // of reaching a real print service.
  const std::string silent = "127.0.0.1:" + std::to_string(testkit::freeLoopbackPort());
  ::setenv("CUPS_SERVER", silent.c_str(), 1);
  // CUPS keeps the server name per thread once it has read it, so the environment variable alone
  // might come too late for this thread.
  cupsSetServer(silent.c_str());
  script::Script s;
  s.show().messageBox(id::Ok, "No printer can be reached: the print service (CUPS) does not answer.");
  EXPECT_FALSE(printDialog(nullptr, {}));
  EXPECT_EQ(s.unanswered(), 0u);
  ::unsetenv("CUPS_SERVER");
  // Null makes CUPS work out its default server again; the variable is removed first so that the
  // silent address is not picked up once more.
  cupsSetServer(nullptr);
}

}  // namespace
