// The journal window offscreen: its list, its CSV export dialog and its print.
#include <gatedesk/Journal.h>
#include <gatedesk/JournalDlg.h>
#include <gtest/gtest.h>
#include <plat/spool_dc.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/message_box.h>
#include <plat/ui/print_dialog.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>
#include <testkit/printed.h>
#include <testkit/qt_app.h>
#include <vornmfcx/CJListCtrl.h>

#include "file_printer.h"
#include "small_screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QStyleOptionViewItem>
#include <QTimer>

namespace {

using JournalWindow = testkit::SuiteRootTest;

// The fields sit at fixed offsets (0, 4, 10, 18, 23, 32, 36, 57, 64, 70), so the runs of blanks
// are part of the data. Closing one up would shift every field after it into the wrong column.
const std::string kRow = "001 OK    3/3     0012 00:01:02 TX  abc Corp             12/31  23:59 OK";

// Acts on the next modal dialog of class D from the event loop.
template <class D, class F>
void whenModal(F act) {
  // A modal dialog blocks the code that opens it, so the timer has to be running before the
  // command is sent. It then fires inside the dialog's own event loop.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* d = dynamic_cast<D*>(QApplication::activeModalWidget())) {
      // Stopped before acting: the action may open message boxes that run the event loop again,
      // and another tick would start it a second time. The timer is inside its own signal here, so
      // it is deleted later, not at once.
      timer->stop();
      timer->deleteLater();
      act(*d);
    }
  });
  timer->start(5);
}

TEST_F(JournalWindow, ShowsTheRowsAsSplit) {
  testkit::qtApp();
  gatedesk::CJournalDlg dlg("/j/journal.gwj", {kRow, "002 NG"});
  dlg.Create();
  // The path is enclosed in two apostrophes on each side, not in one double quote.
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Journal   -   ''/j/journal.gwj''");
  CCJListCtrl* list = dlg.list();
  ASSERT_EQ(list->GetColumnCount(), 10);
  EXPECT_EQ(list->GetColumnWidth(6), 150);
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(list->GetItemText(0, 2), "3/3");
  EXPECT_EQ(list->GetItemText(0, 6), "abc Corp");
  // The second row ends after its second field, yet it still makes a full list row.
  EXPECT_EQ(list->GetItemText(1, 1), "NG");
  // The item data holds the row's index in the vector given to the window.
  EXPECT_EQ(list->GetItemData(1), 1u);
  EXPECT_NE(list->GetExtendedStyle() & LVS_EX_FULLROWSELECT, 0u);
  dlg.OnCommand(gatedesk::ID_JOURNAL_CLOSE);
  EXPECT_EQ(dlg.GetResult(), plat::ui::IDOK);
}

TEST_F(JournalWindow, ExportWritesTheCsvAndStaysOpenOnFailure) {
  testkit::qtApp();
  gatedesk::CJournalDlg dlg(rootPath("j.gwj"), {kRow});
  dlg.Create();
  plat::ui::script::Script script;
  // The answers are queued before the command because the boxes come up while it is still running.
  // The save-file answer serves Browse, the message box the one export that succeeds.
  script.saveFile(rootPath("browsed.csv")).messageBox(plat::ui::id::Ok, "Exporting the journal completed");
  const std::string typed = rootPath("journal");
  bool stayedOpen = false;
  whenModal<gatedesk::CJournalExportDlg>([&](gatedesk::CJournalExportDlg& e) {
    // Browse only fills in the path field. Nothing is exported until OK is clicked.
    plat::ui::dlgItem<QPushButton>(&e, gatedesk::IDC_EXPORT_BROWSE)->click();
    EXPECT_EQ(plat::ui::dlgItem<QLineEdit>(&e, gatedesk::IDC_EXPORT_PATH)->text().toStdString(), rootPath("browsed.csv"));
    plat::ui::dlgItem<QLineEdit>(&e, gatedesk::IDC_EXPORT_PATH)->setText("");
    // First failing attempt, with an empty path. The second names a folder that does not exist.
    plat::ui::dlgItem<QPushButton>(&e, gatedesk::IDC_EXPORT_OK)->click();
    plat::ui::dlgItem<QLineEdit>(&e, gatedesk::IDC_EXPORT_PATH)->setText(QString::fromStdString(rootPath("no/dir/x.csv")));
    plat::ui::dlgItem<QPushButton>(&e, gatedesk::IDC_EXPORT_OK)->click();
    // A result of 0 means the dialog has not ended. Reading it after both failing attempts covers
    // the two with one check.
    stayedOpen = e.GetResult() == 0;
    plat::ui::dlgItem<QLineEdit>(&e, gatedesk::IDC_EXPORT_PATH)->setText(QString::fromStdString(typed));
    plat::ui::dlgItem<QPushButton>(&e, gatedesk::IDC_EXPORT_OK)->click();
  });
  // Returns only when the dialog has closed, so the locals the action captured by reference are
  // still alive and already set when they are checked below.
  dlg.OnCommand(gatedesk::ID_JOURNAL_EXPORT);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(script.unanswered(), 0u);
  // The name was typed without an extension, so the file is looked for as journal.csv.
  EXPECT_EQ(testkit::readFile(typed + ".csv"), gatedesk::JournalCsvText({kRow}));
}

// Enter in the path field does what OK does: it exports and closes the
// dialog, and opens no save-file dialog.
TEST_F(JournalWindow, EnterInThePathFieldExports) {
  testkit::qtApp();
  gatedesk::CJournalDlg dlg(rootPath("j.gwj"), {kRow});
  dlg.Create();
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, "Exporting the journal completed");
  const std::string typed = rootPath("entered.csv");
  // Starts at -1 to tell an action that never ran from a dialog that is still open, which gives 0.
  int result = -1;
  whenModal<gatedesk::CJournalExportDlg>([&](gatedesk::CJournalExportDlg& e) {
    auto* path = plat::ui::dlgItem<QLineEdit>(&e, gatedesk::IDC_EXPORT_PATH);
    path->setText(QString::fromStdString(typed));
    path->setFocus();
    // The key goes to the field itself, as the focus decides what Enter does in a dialog.
    QTest::keyClick(path, Qt::Key_Return);
    result = e.GetResult();
  });
  dlg.OnCommand(gatedesk::ID_JOURNAL_EXPORT);
  EXPECT_EQ(result, plat::ui::IDOK);
  EXPECT_EQ(script.unanswered(), 0u);
  // In a Qt dialog Enter can press a push button that is not OK. If it pressed Browse, a save-file
  // request would show up here.
  for (const auto& a : script.asked()) EXPECT_NE(a.kind, plat::ui::script::Kind::SaveFile);
  EXPECT_EQ(testkit::readFile(typed), gatedesk::JournalCsvText({kRow}));
}

TEST_F(JournalWindow, PrintsTheList) {
  testkit::qtApp();
  const std::string pdf = rootPath("journal.pdf");
  ASSERT_TRUE(gatedesktest::addTestPrinter("Journal Printer", pdf));
  plat::ui::PrintChoice choice;
  choice.printer = "Journal Printer";
  // The settings are filled in from the printer just added, so that the scripted choice is one the
  // print dialog could have returned.
  ASSERT_EQ(plat::spool::documentProperties(choice.printer, choice.settings), 0u);

  gatedesk::CJournalDlg dlg(rootPath("j.gwj"), {kRow, kRow});
  dlg.Create();
  plat::ui::script::Script script;
  script.print(choice);
  dlg.OnCommand(gatedesk::ID_JOURNAL_PRINT);
  EXPECT_EQ(script.unanswered(), 0u);
  // Two rows fit on a single page.
  EXPECT_EQ(testkit::pdfPageCount(pdf), 1);
}

}  // namespace

namespace gatedesktest {
namespace {

// The journal at a larger font on a small screen: narrowed to the screen,
// its columns widened to show each field whole.
TEST_F(OnASmallScreen, TheJournalKeepsToTheScreenWithEveryFieldWhole) {
  if (!here) return;
  gatedesk::CJournalDlg dlg("/j/journal.gwj", {kRow, "002 NG    0/1     0013 00:00:40 TX  Support"});
  dlg.Create();
  expectOnTheScreen(dlg, "journal");
  CCJListCtrl* list = dlg.list();
  QStyleOptionViewItem option;
  // The option takes the list's own font, since the width a field needs depends on it. Measured
  // with another font, the comparison below would prove nothing.
  option.initFrom(list);
  option.font = list->font();
  option.features |= QStyleOptionViewItem::HasDisplay;
  for (int row = 0; row < list->GetItemCount(); ++row)
    for (int c = 0; c < list->GetColumnCount(); ++c) {
      const QModelIndex index = list->model()->index(row, c);
      option.text = index.data().toString();
      // The size hint is the width the delegate asks for to draw the text whole; a narrower column
      // would cut it off.
      EXPECT_LE(list->itemDelegateForIndex(index)->sizeHint(option, index).width(), list->GetColumnWidth(c))
          << "row " << row << " column " << c << " \"" << option.text.toStdString() << "\"";
    }
  EXPECT_EQ(list->GetColumnWidth(6), 150);  // a column wider than its fields keeps its width
}

}  // namespace
}  // namespace gatedesktest
