// The dialogs of the platform layer every program shares: the print and
// print setup dialogs with a printer's properties, a message box, the help
// window, the list chooser and the computer chooser.  (The file, folder and
// font choosers are the toolkit's own.)
#include <plat/spool_dc.h>
#include <plat/ui/computer_browser.h>
#include <plat/ui/help.h>
#include <plat/ui/list_dialog.h>
#include <plat/ui/message_box.h>
#include <plat/ui/print_dialog.h>
#include <plat/ui/script.h>
#include <testkit/suite_root.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "catalog.h"
#include "modal_walk.h"

namespace {

using suite::Listed;

const Listed kPrint{"Platform/Print", [] {
  plat::ui::PrintDialogRequest r;
  r.allowPages = r.allowSelection = true;
  r.maxPage = r.toPage = 12;
  return std::unique_ptr<QWidget>(plat::ui::makePrintDialog(nullptr, r).release());
}};

const Listed kPlatformPrintSetup{"Platform/Print setup", [] {
  plat::ui::PrintDialogRequest r;
  r.setupOnly = true;
  return std::unique_ptr<QWidget>(plat::ui::makePrintDialog(nullptr, r).release());
}};

// The properties of a printer that prints into a file, from the print
// dialog's button.
const Listed kPrinterProperties{"Platform/Printer properties", suite::Walks{[](const suite::Check& check) {
  testkit::TempFolder folder;
  plat::spool::FilePrinter printer;
  printer.name = "Office";
  printer.output = folder.at("office.pdf");
  plat::spool::addFilePrinter(printer);
  plat::spool::setDefaultPrinter("Office");
  plat::ui::PrintDialogRequest r;
  std::unique_ptr<QDialog> print = plat::ui::makePrintDialog(nullptr, r);
  print->show();
  auto* properties = print->findChild<QPushButton*>("properties");
  if (!properties) return ADD_FAILURE() << "no Properties button";
  suite::walkModal([properties] { properties->click(); }, check,
                   [](QDialog& d, const suite::Check& c) { c("", d); });
}}};

const Listed kMessageBox{"Platform/Message box", [] {
  return std::unique_ptr<QWidget>(plat::ui::buildMessageBox(nullptr,
                                                            "The document has changed since it was saved.\n\n"
                                                            "Do you want to save the changes before closing it?",
                                                            "Document Manager",
                                                            plat::ui::mb::YesNoCancel | plat::ui::mb::IconQuestion)
                                      .release());
}};

// The help window on a program's page.
const Listed kHelp{"Platform/Help", suite::Walks{[](const suite::Check& check) {
  plat::ui::winHelp(nullptr, "PAPERDESK.HLP", plat::ui::help::Finder, 0);
  QWidget* help = plat::ui::helpWindow();
  if (!help) return ADD_FAILURE() << "no help window";
  check("", *help);
  help->close();
}}};

// Shown for real rather than answered by the script.
const Listed kListChoice{"Platform/List choice", suite::Opens{[] {
  plat::ui::script::Script script;
  script.show();
  plat::ui::chooseFromList(nullptr, {"Choose Model", "Choose the model of the device:",
                                     {"Norvalent MFP 4000", "Norvalent MFP 5100", "Norvalent MFP 6200"}, 1});
}}};

const Listed kComputer{"Platform/Computer", suite::Opens{[] {
  plat::ui::script::Script script;
  script.show();
  plat::ui::browseForComputer(nullptr, "Choose the computer of the database server", "");
}}};

}  // namespace
