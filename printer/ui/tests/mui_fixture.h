/*
 * Builds a printer and one UIDATA record around the driver's property pages, so that a test can
 * set the record, open a sheet, work its controls and compare what OK stored. MuiTest::open points
 * the global `current` at its own Recorded and calls MFCPropPage, which reaches testComPropSheet
 * through UIDATA to add pages to the sheet. Pages initialise when first shown, so page() comes
 * before reading their controls. On OK the settings go to UIDATA and out_, and the reported result
 * to rec_.
 */
#pragma once
// A spooler printer with the sample device PPD and the driver's page INI
// and UI text INI as they ship, beside the driver, and a test host: a property sheet, UIDATA and a
// pfnComPropSheet that records what the pages report.
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/ui/property_sheet.h>
#include <plat/ui/script.h>
#include <qtxrzmui/qtxrzmui.h>
#include <testkit/qt_app.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <testkit/spool_fixture.h>

namespace muitest {

struct Recorded {
  plat::ui::PropertySheet* sheet = nullptr;
  std::vector<std::pair<intptr_t, intptr_t>> results;  // function 9 calls
};
// The callback receives numbers alone, so it finds the open sheet through this pointer. It holds
// one sheet at a time and is null until open() sets it.
inline Recorded* current = nullptr;

inline intptr_t testComPropSheet(uint32_t, uint32_t function, intptr_t p1, intptr_t p2) {
  // p1 carries the page to add, and the sheet's answer goes back to the caller; the other
  // functions return 0.
  if (function == kCpsfnAddHPropSheetPage) return current->sheet->addPage(static_cast<uint32_t>(p1));
  if (function == kCpsfnSetResult) current->results.emplace_back(p1, p2);
  return 0;
}

struct PpdFree {
  void operator()(BPDIMAGE* i) const { PpdDelete(i); }
};

class MuiTest : public spooltest::SpoolTest {
 protected:
  void SetUp() override {
    spooltest::SpoolTest::SetUp();
    testkit::qtApp();
    const std::string dir = plat::path::join(root(), "driverfiles");
    plat::path::ensureFolder(dir);
    std::filesystem::copy_file(PPD_SAMPLE, dir + "/NVMF4000.PPD");
    // Plain text, not a library: enough to be registered as a driver file, but nothing that could
    // be loaded.
    ASSERT_TRUE(testkit::writeFile(dir + "/nvdrv.so", "driver"));
    for (const char* shipped : {"Qtxrznt.ini", "NVMF4000.INI"})
      std::filesystem::copy_file(plat::path::join(plat::path::programFolder(), shipped), dir + "/" + shipped);
    std::filesystem::copy_file(plat::path::join(plat::path::programFolder(), "qtxrzdlg.so"), dir + "/qtxrzdlg.so");
    plat::spool::DriverInfo d;
    d.name = "Norvalent MF4000";
    d.driverPath = dir + "/nvdrv.so";
    d.dataFile = dir + "/NVMF4000.PPD";
    d.configFile = dir + "/nvdrv.so";
    d.helpFile = dir + "/Qtxrznt.ini";
    d.dependentFiles = {dir + "/Qtxrznt.ini", dir + "/NVMF4000.INI", dir + "/qtxrzdlg.so"};
    ASSERT_EQ(plat::spool::addPrinterDriver(3, d), 0u);
    const std::string port = plat::path::join(root(), "mui.prn");
    ASSERT_EQ(plat::spool::addPort(plat::spool::kLocalMonitor, port), 0u);
    plat::spool::PrinterInfo info;
    info.name = "Mui Printer";
    info.portName = port;
    info.driverName = "Norvalent MF4000";
    ASSERT_EQ(plat::spool::addPrinter(info, nullptr), 0u);
    ASSERT_EQ(plat::spool::openPrinter("Mui Printer", h_), 0u);
    plat::spool::DriverInfo got;
    ASSERT_EQ(plat::spool::getPrinterDriver(h_, 2, got), 0u);
    bpd_.reset(PpdCreate(got.dataFile.c_str(), nullptr, 0));
    ASSERT_TRUE(bpd_);
    facts_ = rqtn::factsOf(*bpd_);
    ui_ = std::make_unique<UIDATA>();
    ui_->updatePermission = 1;
    ui_->hPrinter = h_;
    // UIDATA borrows this pointer. bpd_ owns the image and is declared before ui_, so it is
    // destroyed after it.
    ui_->bpd = bpd_.get();
    ui_->pfnComPropSheet = testComPropSheet;
    ui_->hComPropSheet = 77;
    ui_->printerData = rqtn::defaultPrinterData(facts_, std::nullopt, std::nullopt, 1252);
    ui_->devmode = defaultDevmode();
  }
  void TearDown() override {
    // The sheet goes first, while the UIDATA, the recorder and the printer handle behind its pages
    // still exist.
    sheet_.reset();
    current = nullptr;
    if (h_) plat::spool::closePrinter(h_);
    spooltest::SpoolTest::TearDown();
  }

  // Replaces an installed file of the printer's driver; a PPD's compiled
  // image goes with it, to be compiled again from the new file.
  void setDriverFile(const std::string& name, const std::string& content) {
    plat::spool::DriverInfo d;
    ASSERT_EQ(plat::spool::getPrinterDriver(h_, 2, d), 0u);
    const std::string path = plat::path::join(plat::path::folderOf(d.driverPath), name);
    // Removed before writing, since writing in place would go through the link and change the
    // shipped file.
    std::filesystem::remove(path);  // a link to the file it was installed from
    ASSERT_TRUE(testkit::writeFile(path, content));
    // Swaps the last four characters, so NVMF4000.PPD takes NVMF4000.BPD with it. Removing an
    // image that is not there is no error.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".PPD") == 0)
      std::filesystem::remove(path.substr(0, path.size() - 4) + ".BPD");
  }
  static std::string shippedFile(const std::string& name) {
    return testkit::readFile(plat::path::join(plat::path::programFolder(), name));
  }

  rqtn::RQTN_DevMode defaultDevmode() const { return rqtn::defaultDevMode(facts_, 0, 1252); }
  void storeDefault(const rqtn::RQTN_DevMode& dm) {
    ASSERT_EQ(plat::spool::setPrinterData(h_, "RQTN_DevMode", 3, &dm, sizeof dm), 0u);
  }

  // Opens the document (or printer) sheet on the record as it stands.
  uint32_t open(bool device = false, const char* name = "Mui Printer") {
    sheet_ = std::make_unique<plat::ui::PropertySheet>("Test sheet");
    // Set before MFCPropPage, whose callbacks need the sheet. A fresh record also drops the
    // results of the sheet before.
    rec_ = Recorded{sheet_.get(), {}};
    current = &rec_;
    const uint32_t r = MFCPropPage(this, name, in_, &out_, ui_.get(), device ? 1 : 0);
    sheet_->show();
    QApplication::processEvents();
    return r;
  }
  // Shows page i (it initialises when first shown).
  plat::ui::PropertyPage* page(int i) {
    sheet_->setCurrentPage(i);
    QApplication::processEvents();
    return sheet_->page(i);
  }
  template <class W>
  W* ctl(int pageIndex, int id) {
    W* w = sheet_->page(pageIndex)->GetDlgItem<W>(id);
    EXPECT_NE(w, nullptr) << id;
    return w;
  }
  static int pictureOf(QWidget* w) { return w->property("pictureId").toInt(); }
  void clickOk() {
    QTest::mouseClick(sheet_->okButton(), Qt::LeftButton);
    QApplication::processEvents();
  }
  void typeInto(QLineEdit* e, const QString& text) {
    e->selectAll();
    // The explicit Delete lets an empty `text` clear the field, which typing nothing over a
    // selection would not do.
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
  }

  plat::spool::Handle h_ = nullptr;
  std::unique_ptr<BPDIMAGE, PpdFree> bpd_;
  rqtn::PpdFacts facts_;
  std::unique_ptr<UIDATA> ui_;
  std::unique_ptr<plat::ui::PropertySheet> sheet_;
  Recorded rec_;
  const void* in_ = nullptr;
  rqtn::RQTN_DevMode out_{};
};

}  // namespace muitest
