// The About and Detail dialogs over a spooler driver with dependent files:
// the registration rows, version notes, a missing file's box, and which
// printer the driver-name entry opens.
#include <plat/path.h>
#include <plat/ui/script.h>
#include <plat/ui/testing.h>
#include <qtxrzdlg/qtxrzdlg.h>
#include <testkit/artefacts.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>

#include <testkit/spool_fixture.h>

namespace {

// Each top-level item becomes one row with one string per column, so a cell reads as
// rows[row][column] and an empty cell stays in place as "". Child items are not visited.
std::vector<std::vector<std::string>> verRows(QTreeWidget* t) {
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < t->topLevelItemCount(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < t->columnCount(); ++c) rows.back().push_back(t->topLevelItem(r)->text(c).toStdString());
  }
  return rows;
}

class VersionDialog : public spooltest::SpoolTest {
 protected:
  // The test driver again, with dependent files: this library (with a
  // version note), a plain file, and one removed after installing.
  void addDriverWithFiles() {
    // The ASSERTs in this helper leave only the helper when they fail; the calling test carries on
    // to its next statement.
    const std::string dir = plat::path::join(root(), "driverfiles");
    plat::path::ensureFolder(dir);
    ASSERT_TRUE(testkit::writeFile(dir + "/NVTEST.PPD", spooltest::kTestPpd));
    ASSERT_TRUE(testkit::writeFile(dir + "/nvdrv.so", "driver"));
    ASSERT_TRUE(testkit::writeFile(dir + "/plain.ini", "[x]\n"));
    ASSERT_TRUE(testkit::writeFile(dir + "/gone.dat", "x"));
    std::filesystem::copy_file(plat::path::join(plat::path::programFolder(), "qtxrzdlg.so"), dir + "/qtxrzdlg.so");
    plat::spool::DriverInfo d;
    d.name = "Norvalent Test";
    d.driverPath = dir + "/nvdrv.so";
    d.dataFile = dir + "/NVTEST.PPD";
    d.configFile = dir + "/nvdrv.so";
    d.helpFile = dir + "/plain.ini";
    // The order matters to the test that reads the rows: the library is expected as file row 0 and
    // plain.ini as row 1. gone.dat is registered like the others.
    d.dependentFiles = {dir + "/qtxrzdlg.so", dir + "/plain.ini", dir + "/gone.dat"};
    d.monitorName = "";
    d.defaultDatatype = "RAW";
    ASSERT_EQ(plat::spool::addPrinterDriver(3, d), 0u);
    // This must come after addPrinterDriver, because it deletes the installed copy under the
    // driver directory's "3" folder; the source in driverfiles stays. remove() returns false for a
    // path that does not exist, so a wrong path would only show later, as a message box that never
    // came.
    std::filesystem::remove(plat::path::join(plat::path::join(plat::spool::printerDriverDirectory(), "3"), "gone.dat"));
  }
  void markPrinter(const std::string& name, const std::string& umpd) {
    plat::spool::Handle h = nullptr;
    ASSERT_EQ(plat::spool::openPrinter(name, h), 0u);
    // The size counts the terminating zero: "QTXLCUP.DLL" has 11 characters, so 12 bytes are
    // stored.
    plat::spool::setPrinterData(h, "SPLUserModePrinterDriver", 1, umpd.c_str(), uint32_t(umpd.size() + 1));
    plat::spool::closePrinter(h);
  }
};

// What keeps a shown dialog from fitting or from saying what its buttons do.
std::string shownFaults(QWidget& dialog) {
  // Stays empty when nothing is wrong. Each fault starts on its own line, so comparing with ""
  // prints a readable list on failure.
  std::string all;
  for (const std::string& f : plat::ui::dialogFitFaults(dialog)) all += "\n  " + f;
  for (const std::string& f : plat::ui::controlsWithoutText(dialog)) all += "\n  " + f;
  return all;
}

// Both printers use the same driver but carry different printer data, so the last driver row tells
// which one was opened: "QTXLCUP.DLL" for the first, "OTHER.DLL" for the second.
TEST_F(VersionDialog, AboutAndDetailOfTheFirstPrinterUsingTheDriver) {
  testkit::qtApp();
  addDriverWithFiles();
  addPrinter("First Printer");
  addPrinter("Second Printer");
  markPrinter("First Printer", "QTXLCUP.DLL");
  markPrinter("Second Printer", "OTHER.DLL");

  plat::ui::script::Script script;
  script.messageBox(1, "File Not Found!!");
  std::string model, version;
  // Starts as true so that the EXPECT_FALSE below fails if the callback never reads the label.
  bool kitShown = true;
  std::vector<std::vector<std::string>> driverRows, fileRows;
  // Queued before the call because ShowVersionDialog3232 returns only after its dialog is closed;
  // the timer fires inside the dialog's event loop. The captured locals outlive that call.
  QTimer::singleShot(0, [&] {
    QWidget* about = QApplication::activeModalWidget();
    ASSERT_NE(about, nullptr);
    model = about->findChild<QLabel*>("1000")->text().toStdString();
    version = about->findChild<QLabel*>("1001")->text().toStdString();
    kitShown = about->findChild<QLabel*>("1007")->isVisible();
    // Must be queued before the click below, since click() does not return while the modal Detail
    // dialog is open. `about` is captured by value because it is a local of the outer callback.
    QTimer::singleShot(0, [&, about] {
      QWidget* detail = QApplication::activeModalWidget();
      ASSERT_NE(detail, about);
      driverRows = verRows(detail->findChild<QTreeWidget*>("1004"));
      fileRows = verRows(detail->findChild<QTreeWidget*>("1006"));
      // Detail, the inner dialog, is accepted before About, so the nested loops end from the
      // inside out. The rows were copied to strings beforehand and do not depend on the widgets.
      static_cast<QDialog*>(detail)->accept();
      static_cast<QDialog*>(about)->accept();
    });
    about->findChild<QPushButton*>("1002")->click();
  });
  EXPECT_EQ(ShowVersionDialog3232(0, "Norvalent Test", 1, 1), 0u);

  EXPECT_EQ(model, "Norvalent Test");
  EXPECT_EQ(version, "Version 1.1");
  EXPECT_FALSE(kitShown);
  ASSERT_EQ(driverRows.size(), 10u);
  EXPECT_EQ(driverRows[0], (std::vector<std::string>{"Version", "3"}));
  EXPECT_EQ(driverRows[1][1], "Norvalent Test");
  EXPECT_EQ(driverRows[2][1], plat::spool::kEnvironment);
  EXPECT_EQ(driverRows[8][1], "RAW");
  EXPECT_EQ(driverRows[9], (std::vector<std::string>{"UserModePrinterDriver", "QTXLCUP.DLL"}));
  // The missing file got its box and no row; the others are listed.
  ASSERT_EQ(fileRows.size(), 2u);
  EXPECT_EQ(fileRows[0][0], "qtxrzdlg.so");
  EXPECT_EQ(fileRows[0][1], "1.1.0.0");
  EXPECT_EQ(fileRows[1][0], "plain.ini");
  // plain.ini has no version note, so its version cell is empty, but the row is still listed and
  // its third column filled.
  EXPECT_EQ(fileRows[1][1], "");
  EXPECT_FALSE(fileRows[1][2].empty());
  ASSERT_EQ(script.asked().size(), 1u);
  // The box text is the same fixed message whatever the file; the caption is what names the
  // missing one.
  EXPECT_NE(script.asked()[0].caption.find("gone.dat"), std::string::npos);
}

TEST_F(VersionDialog, UnknownDriverShowsTheAboutDialogWithoutDriverData) {
  testkit::qtApp();
  // -1 cannot come from topLevelItemCount(), so the final 0 proves that the Detail tree was really
  // read and was empty.
  int rows = -1;
  QTimer::singleShot(0, [&] {
    QWidget* about = QApplication::activeModalWidget();
    ASSERT_NE(about, nullptr);
    QTimer::singleShot(0, [&, about] {
      QWidget* detail = QApplication::activeModalWidget();
      rows = detail->findChild<QTreeWidget*>("1004")->topLevelItemCount();
      static_cast<QDialog*>(detail)->accept();
      static_cast<QDialog*>(about)->accept();
    });
    about->findChild<QPushButton*>("1002")->click();
  });
  EXPECT_EQ(ShowVersionDialog3232(0, "No Such Driver", 2, 10), 0u);
  EXPECT_EQ(rows, 0);
}

// Both dialogs fit at the desktop's font and at one a quarter larger, with
// a text on every button.
TEST_F(VersionDialog, AboutAndDetailFitAtTheDesktopFontAndALargerOne) {
  testkit::qtApp();
  addDriverWithFiles();
  addPrinter("First Printer");
  // The application font is shared by the whole process, so it is saved here and put back after
  // the loop; otherwise later tests would run with the larger one.
  const QFont desktop = QApplication::font();
  for (double scale : {1.0, 1.25}) {
    QFont font = desktop;
    // Scaled from the saved font, not the current one, so the passes do not compound: a 10 pt
    // desktop font gives 10 and then 12.5.
    font.setPointSizeF(desktop.pointSizeF() * scale);
    QApplication::setFont(font);
    // A new script for each pass, because each opening of Detail meets the missing gone.dat and
    // asks again.
    plat::ui::script::Script script;
    script.messageBox(1, "File Not Found!!");
    // The preset text makes the comparison with "" fail if a dialog never came up, instead of
    // passing as free of faults.
    std::string aboutFaults = "not shown", detailFaults = "not shown";
    QTimer::singleShot(0, [&] {
      QWidget* about = QApplication::activeModalWidget();
      ASSERT_NE(about, nullptr);
      aboutFaults = shownFaults(*about);
      if (scale == 1.0) testkit::keepScreenshot("printer/about", *about);
      QTimer::singleShot(0, [&, about] {
        QWidget* detail = QApplication::activeModalWidget();
        ASSERT_NE(detail, about);
        detailFaults = shownFaults(*detail);
        if (scale == 1.0) testkit::keepScreenshot("printer/detail", *detail);
        static_cast<QDialog*>(detail)->accept();
        static_cast<QDialog*>(about)->accept();
      });
      about->findChild<QPushButton*>("1002")->click();
    });
    EXPECT_EQ(ShowVersionDialog3232(0, "Norvalent Test", 1, 1), 0u);
    EXPECT_EQ(aboutFaults, "") << scale;
    EXPECT_EQ(detailFaults, "") << scale;
  }
  QApplication::setFont(desktop);
}

}  // namespace
