// The print dialog's presets and results, and the print setup dialog: its
// guard across processes, what OK stores and its preview pictures.
#include <adjunct/adjunct.h>
#include <adjunct/print.h>
#include <gtest/gtest.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/spool_dc.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "print_dialogs.h"
#include "print_state.h"
#include <testkit/adjunct_start.h>

namespace {

using adjunct::print::currentPreviewName;
using adjunct::print::drawPreview;
using adjunct::print::previewName;
using adjunct::print::prPgPrnInfo;
namespace spool = plat::spool;
namespace reg = plat::registry;

class PrintDialogs : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
    if (!std::getenv("NORVALENT_PROGRAM_DIR")) {
      setenv("NORVALENT_PROGRAM_DIR", (plat::path::programFolder() + "/../bin").c_str(), 1);
    }
    spool::FilePrinter p;
    p.name = "Desk";
    p.output = rootPath("desk.pdf");
    ASSERT_EQ(spool::addFilePrinter(p), 0u);
    ASSERT_EQ(spool::setDefaultPrinter("Desk"), 0u);
    ASSERT_TRUE(adjtest::startLinkedLibrary(root()));
    ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, "SOFTWARE\\M\\G\\N", key), reg::Result::Ok);
  }
  void TearDown() override {
    CommSubRoutinesExit();
    SuiteRootTest::TearDown();
  }
  uint32_t stored(const char* value) {
    uint32_t v = 99;
    key.queryDword(value, v);
    return v;
  }
  // Runs `act` on the modal dialog once it is shown.
  static void onDialog(std::function<void(QDialog*)> act) {
    QTimer::singleShot(0, [act] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      act(dlg);
    });
  }
  reg::Key key;
};

TEST_F(PrintDialogs, RangePresetsAndTheChoiceTaken) {
  struct Case {
    uint32_t from, to, from2, to2;
  } cases[] = {{5, 2, 2, 5}, {5, 9, 1, 8}, {0, 3, 1, 8}};
  for (const Case& c : cases) {
    plat::ui::script::Script s;
    s.show();
    int shownFrom = 0, shownTo = 0;
    onDialog([&](QDialog* d) {
      shownFrom = d->findChild<QSpinBox*>("from")->value();
      shownTo = d->findChild<QSpinBox*>("to")->value();
      d->findChild<QSpinBox*>("copies")->setValue(3);
      d->accept();
    });
    uint32_t from = c.from, to = c.to;
    ASSERT_EQ(PrintRtnOpenPrintDialog(0, 1, 8, &from, &to), 1);
    EXPECT_EQ(shownFrom, int(c.from2));
    EXPECT_EQ(shownTo, int(c.to2));
    EXPECT_EQ(from, c.from2);
    EXPECT_EQ(to, c.to2);
    EXPECT_EQ(prPgPrnInfo().wCopies, 3);
    EXPECT_EQ(prPgPrnInfo().bCollate, 1);
  }
  // The selection: kind 3 carries the library's label, kind 4 the
  // system's; both answer -1 when the selection was chosen.
  key.setDword("N up print", 2);
  plat::ui::script::Script s;
  plat::ui::PrintChoice choice;
  choice.printer = "Desk";
  choice.range = plat::ui::PrintRange::Selection;
  choice.copies = 2;
  s.print(choice).print(choice).print(std::nullopt);
  uint32_t from = 1, to = 1;
  prPgPrnInfo().bDesignated = 1;
  ASSERT_EQ(PrintRtnOpenPrintDialog(0, 3, 4, &from, &to), 1);
  EXPECT_EQ(from, 0xFFFFFFFFu);
  EXPECT_EQ(prPgPrnInfo().bDesignated, 0);
  EXPECT_EQ(prPgPrnInfo().JobSet.bNUp, 2);
  ASSERT_EQ(PrintRtnOpenPrintDialog(0, 4, 4, &from, &to), 1);
  prPgPrnInfo().wCopies = 7;
  EXPECT_EQ(PrintRtnOpenPrintDialog(0, 0, 4, &from, &to), 0);
  EXPECT_EQ(prPgPrnInfo().wCopies, 7);  // a cancel changes nothing
  auto asked = s.asked();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].text, "&Selected page");
  EXPECT_EQ(asked[1].text, "");
}

TEST_F(PrintDialogs, SetupStoresTheSettingsAndGuardsItself) {
  key.setDword("Annotation print", 1);
  key.setDword("Tag annotation print", 1);
  bool seen = false;
  onDialog([&](QDialog* d) {
    EXPECT_EQ(d->findChild<QWidget*>("7061")->property("text").toString(), "Printer :Desk");
    d->findChild<QComboBox*>("7063")->setCurrentIndex(2);  // right end
    d->findChild<QComboBox*>("7064")->setCurrentIndex(1);  // centre
    d->findChild<QComboBox*>("7066")->setCurrentIndex(1);  // two a sheet
    EXPECT_EQ(currentPreviewName(d), "IDB_PRN2UPVRCF");
    auto* annotation = d->findChild<QCheckBox*>("7043");
    auto* tag = d->findChild<QCheckBox*>("7044");
    EXPECT_TRUE(tag->isEnabled());
    annotation->setChecked(false);
    EXPECT_FALSE(tag->isEnabled());
    // The guard is up while the dialog is open: a second one does not open.
    EXPECT_EQ(stored("Print setup dialog execution"), 1u);
    EXPECT_EQ(PrintRtnOpenPrintSetupDialog(0), 0);
    seen = true;
    d->findChild<QPushButton*>("7036")->click();
  });
  ASSERT_EQ(PrintRtnOpenPrintSetupDialog(0), 1);
  EXPECT_TRUE(seen);
  EXPECT_EQ(stored("Print position"), 7u);
  EXPECT_EQ(stored("N up print"), 1u);
  EXPECT_EQ(stored("Auto paper change print"), 0u);
  EXPECT_EQ(stored("Annotation print"), 0u);
  EXPECT_EQ(stored("Tag annotation print"), 0u);
  EXPECT_EQ(stored("Print setup dialog execution"), 99u);  // removed

  // Cancel stores nothing, but a printer chosen with the printer button
  // stays chosen, and the preview follows its orientation.
  spool::FilePrinter other;
  other.name = "Wide";
  other.output = rootPath("wide.pdf");
  ASSERT_EQ(spool::addFilePrinter(other), 0u);
  plat::ui::script::Script s;
  plat::ui::PrintChoice wide;
  wide.printer = "Wide";
  wide.settings.orientation = spool::kLandscape;
  s.print(wide);
  onDialog([](QDialog* d) {
    d->findChild<QComboBox*>("7066")->setCurrentIndex(0);
    d->findChild<QPushButton*>("7062")->click();
    EXPECT_EQ(d->findChild<QWidget*>("7061")->property("text").toString(), "Printer :Wide");
    EXPECT_EQ(currentPreviewName(d), "IDB_PRN1UPHRCF");
    d->findChild<QPushButton*>("7037")->click();
  });
  ASSERT_EQ(PrintRtnOpenPrintSetupDialog(0), 1);
  EXPECT_EQ(stored("N up print"), 1u);
  EXPECT_EQ(prPgPrnInfo().strDevName, "Wide");
  EXPECT_EQ(prPgPrnInfo().bLandscape, 1);
  EXPECT_EQ(s.asked().at(0).caption, "Print Setup");
  onDialog([](QDialog* d) {
    d->findChild<QComboBox*>("7066")->setCurrentIndex(0);
    d->findChild<QPushButton*>("7036")->click();
  });
  ASSERT_EQ(PrintRtnOpenPrintSetupDialog(0), 1);
  EXPECT_EQ(stored("Auto paper change print"), 1u);

  // A guard left with owner window 0 keeps the dialog closed; one whose
  // window is gone is taken over.
  key.setDword("Print setup dialog execution", 1);
  key.setDword("Print setup dialog onwer window", 0);
  EXPECT_EQ(PrintRtnOpenPrintSetupDialog(0), 0);
  key.setDword("Print setup dialog onwer window", 0x7FFF1234);
  onDialog([](QDialog* d) { d->reject(); });
  EXPECT_EQ(PrintRtnOpenPrintSetupDialog(0), 1);
}

// The printer row says in words when there is no printer, or when the one
// chosen has gone from the spooler.
TEST_F(PrintDialogs, SetupSaysWhenThePrinterIsMissing) {
  struct Case {
    const char* name;
    std::function<void()> before;
    const char* label;
  } cases[] = {
      {"chosen printer removed", [] { ASSERT_EQ(spool::deleteFilePrinter("Desk"), 0u); },
       "Printer :Desk (no longer set up)"},
      {"no printer at all", [] { prPgPrnInfo().bDefPrnGot = 0, prPgPrnInfo().strDevName.clear(); },
       "Printer :(no printer is set up)"},
  };
  ASSERT_EQ(PrintRtnGetDefaultPrinter(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    std::string shown;
    onDialog([&](QDialog* d) {
      shown = d->findChild<QWidget*>("7061")->property("text").toString().toStdString();
      d->reject();
    });
    ASSERT_EQ(PrintRtnOpenPrintSetupDialog(0), 1);
    EXPECT_EQ(shown, c.label);
  }
}

// A guard naming a window number that a later run gave to another window
// (here one of this process, with no dialog open) is taken over; while a
// dialog owned by a live window is open, a second one stays closed.
TEST_F(PrintDialogs, SetupTakesOverAGuardLeftByAKilledRun) {
  plat::message::Window window;
  ASSERT_EQ(plat::message::Window::create("Frame", "Viewer", plat::message::defWindowProc, window),
            plat::ipc::Result::Ok);
  key.setDword("Print setup dialog execution", 1);
  key.setDword("Print setup dialog onwer window", window.handle());
  int second = -1;
  onDialog([&](QDialog* d) {
    EXPECT_EQ(stored("Print setup dialog onwer window"), window.handle());
    second = PrintRtnOpenPrintSetupDialog(window.handle());
    d->reject();
  });
  EXPECT_EQ(PrintRtnOpenPrintSetupDialog(window.handle()), 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(stored("Print setup dialog execution"), 99u);
}

TEST_F(PrintDialogs, PreviewPicturesFollowTheLayout) {
  EXPECT_EQ(previewName(0, true, 1, 2, 1), "IDB_PRN1UPHCBS");
  EXPECT_EQ(previewName(2, false, 0, 0, 0), "IDB_PRN4UPVLTF");
  // 108 pictures: every one the size of its sheet, with grey page marks.
  int pictures = 0;
  for (uint8_t nUp = 0; nUp < 3; ++nUp)
    for (bool landscape : {false, true})
      for (uint8_t position = 0; position < 9; ++position)
        for (uint8_t size = 0; size < 2; ++size) {
          QImage img = drawPreview(nUp, landscape, position, size);
          EXPECT_EQ(img.width(), landscape ? 126 : 89);
          EXPECT_EQ(img.height(), landscape ? 89 : 126);
          int grey = 0;
          for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) grey += qGray(img.pixel(x, y)) == 0x80;
          EXPECT_GT(grey, 50);
          ++pictures;
        }
  EXPECT_EQ(pictures, 108);
  // Full scale at the right end: the page hugs the right edge of the sheet.
  QImage right = drawPreview(0, false, 7, 1);
  QImage left = drawPreview(0, false, 1, 1);
  EXPECT_EQ(qGray(right.pixel(80, 63)), 0x80);
  EXPECT_NE(qGray(left.pixel(80, 63)), 0x80);
}

}  // namespace
