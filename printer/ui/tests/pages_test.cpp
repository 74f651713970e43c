// The four pages with real input: initialisation from the working
// settings, control rules, Restore Default and OK, checked over the bytes
// of UIDATA's records and the printer data stored.
#include <plat/ui/script.h>
#include <plat/ui/testing.h>
#include <testkit/artefacts.h>

#include <QApplication>
#include <QFont>

#include <QListWidget>

#include "mui_fixture.h"

namespace {

using muitest::MuiTest;

TEST_F(MuiTest, PaperPageStartsFromTheWorkingCopy) {
  struct Case {
    bool copiesField;
    int16_t copies;
    uint16_t zoom;
    bool zoomValid;
    uint16_t nUp;
    const char* copiesText;
    int copiesMax;
    const char* zoomText;
    bool zoomEnabled;
    int nUpButton;
  } cases[] = {
      {false, 3, 100, true, 0, "1", 1, "100", true, 1137},   // no DM_COPIES: "1", range 1..1
      {true, 3, 120, true, 2, "3", 99, "120", true, 1137},   // zoom 120 keeps one page per sheet
      {true, 2, 100, true, 2, "2", 99, "100", false, 1139},  // four pages disables zoom
      {true, 2, 100, false, 0, "2", 99, "100", false, 1137}, // no zoom flag
  };
  for (const Case& c : cases) {
    rqtn::RQTN_DevMode dm = defaultDevmode();
    if (c.copiesField) dm.dm.dmFields |= rqtn::DM_COPIES;
    else dm.dm.dmFields &= ~rqtn::DM_COPIES;
    dm.dm.dmCopies = c.copies;
    dm.dm.dmOrientation = 2;
    dm.priv.zoom = c.zoom;
    dm.priv.nUp = c.nUp;
    if (c.zoomValid) dm.priv.flags |= rqtn::kPrivZoomValid;
    else dm.priv.flags &= ~rqtn::kPrivZoomValid;
    dm.priv.flags |= rqtn::kPrivNUp;
    ui_->devmode = dm;
    open();
    page(0);
    EXPECT_EQ(ctl<QLineEdit>(0, 1130)->text().toStdString(), c.copiesText);
    EXPECT_EQ(ctl<QScrollBar>(0, 1143)->maximum(), c.copiesMax);
    EXPECT_EQ(ctl<QLineEdit>(0, 1132)->text().toStdString(), c.zoomText);
    EXPECT_EQ(ctl<QLineEdit>(0, 1132)->isEnabled(), c.zoomEnabled);
    EXPECT_TRUE(ctl<QAbstractButton>(0, c.nUpButton)->isChecked());
    EXPECT_TRUE(ctl<QAbstractButton>(0, 1135)->isChecked());
    EXPECT_EQ(pictureOf(ctl<QLabel>(0, 1141)), 1054);
    // OK stores: without DM_COPIES the copies stay; with zoom 120 the N-up field stays.
    clickOk();
    EXPECT_EQ(ui_->devmode.dm.dmCopies, c.copies);
    if (std::string(c.zoomText) != "100") {
      EXPECT_EQ(ui_->devmode.priv.nUp, c.nUp);
    }
    sheet_.reset();
  }
}

// Every picture of the pages, the paper list's too, is an icon of the icon
// themes by the name of what it shows, and changes with its setting.
TEST_F(MuiTest, PicturesComeFromTheIconThemes) {
  open();
  for (int i = 0; i < sheet_->pageCount(); ++i) {
    plat::ui::PropertyPage* p = page(i);
    int pictures = 0;
    for (QLabel* l : p->findChildren<QLabel*>()) {
      if (!l->property("pictureId").isValid()) continue;
      ++pictures;
      EXPECT_FALSE(l->property("pictureName").toString().isEmpty()) << i << " " << pictureOf(l);
      EXPECT_FALSE(l->pixmap().isNull()) << i << " " << pictureOf(l);
    }
    EXPECT_GT(pictures, 0) << i;
    testkit::keepScreenshot("printer/page" + std::to_string(i), *sheet_);
  }
  auto* papers = ctl<QListWidget>(0, 1126);
  ASSERT_GT(papers->count(), 0);
  for (int r = 0; r < papers->count(); ++r) EXPECT_EQ(papers->item(r)->icon().name(), "printer-paper") << r;
  page(0);
  const auto shown = [&](int id) { return ctl<QLabel>(0, id)->property("pictureName").toString().toStdString(); };
  ctl<QAbstractButton>(0, 1135)->click();
  EXPECT_EQ(shown(1141), "printer-landscape");
  EXPECT_EQ(shown(1142), "printer-one-up-landscape");
  ctl<QAbstractButton>(0, 1134)->click();
  EXPECT_EQ(shown(1141), "printer-portrait");
}

TEST_F(MuiTest, PaperPageOkCorrectsOutOfRangeValues) {
  struct Case {
    const char* zoom;
    const char* copies;
    uint16_t zoomStored;
    int16_t copiesStored;
  } cases[] = {{"250", "0", 100, 1}, {"50", "99", 50, 99}, {"49", "5", 100, 5}};
  for (const Case& c : cases) {
    ui_->devmode.dm.dmFields |= rqtn::DM_COPIES;
    ui_->devmode.priv.flags |= rqtn::kPrivZoomValid;
    ui_->devmode.priv.flags &= ~rqtn::kPrivNUp;
    open();
    page(0);
    typeInto(ctl<QLineEdit>(0, 1132), c.zoom);
    typeInto(ctl<QLineEdit>(0, 1130), c.copies);
    EXPECT_TRUE(sheet_->applyButton()->isEnabled());
    clickOk();
    EXPECT_EQ(ui_->devmode.priv.zoom, c.zoomStored) << c.zoom;
    EXPECT_EQ(ui_->devmode.dm.dmCopies, c.copiesStored) << c.copies;
    EXPECT_EQ(rec_.results.size(), 1u);
    EXPECT_EQ(rec_.results[0].second, 1);
    // The output DEVMODE got the same settings.
    EXPECT_EQ(out_.priv.zoom, c.zoomStored);
    sheet_.reset();
  }
}

TEST_F(MuiTest, PaperPageNUpButtonsAndPaperRefusal) {
  setDriverFile("Qtxrznt.ini", shippedFile("Qtxrznt.ini") + "\n[IconName]\nA4=140\n");
  ui_->devmode.priv.flags |= rqtn::kPrivZoomValid;
  ui_->devmode.priv.zoom = 150;
  ui_->devmode.priv.flags &= ~rqtn::kPrivNUp;
  open();
  page(0);
  ctl<QAbstractButton>(0, 1138)->click();
  EXPECT_EQ(ctl<QLineEdit>(0, 1132)->text(), "100");
  EXPECT_FALSE(ctl<QLineEdit>(0, 1132)->isEnabled());
  EXPECT_EQ(pictureOf(ctl<QLabel>(0, 1142)), 1076);
  ctl<QAbstractButton>(0, 1137)->click();
  EXPECT_TRUE(ctl<QLineEdit>(0, 1132)->isEnabled());

  // Papers: picture numbers from the page INI, sizes in mm or inches; A5
  // cannot be printed on both sides and is refused with the INI's warning.
  QListWidget* list = ctl<QListWidget>(0, 1126);
  int a4 = -1, letter = -1, a5 = -1;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->text() == "A4") a4 = i;
    if (list->item(i)->text() == "Letter") letter = i;
    if (list->item(i)->text() == "A5") a5 = i;
  }
  ASSERT_GE(a4, 0);
  ASSERT_GE(letter, 0);
  ASSERT_GE(a5, 0);
  EXPECT_EQ(list->item(a4)->data(Qt::UserRole).toInt(), 140);
  EXPECT_EQ(list->item(a5)->data(Qt::UserRole).toInt(), 134);
  list->setCurrentRow(letter);
  EXPECT_EQ(ctl<QLabel>(0, 1125)->text(), "<8.5 inch x 11.0 inch>");
  list->setCurrentRow(a4);
  EXPECT_EQ(ctl<QLabel>(0, 1125)->text(), "<210.0 mm x 297.0 mm>");
  plat::ui::script::Script s;
  s.messageBox(1, "cannot be printed on both sides");
  list->setCurrentRow(a5);
  EXPECT_EQ(list->currentRow(), a4);
  list->setCurrentRow(a5);  // disarmed: no second box
  EXPECT_EQ(list->currentRow(), a4);
  EXPECT_EQ(s.asked().size(), 1u);
  EXPECT_EQ(s.asked()[0].caption, "Paper Size");
  clickOk();
  EXPECT_EQ(ui_->devmode.dm.dmPaperSize, rqtn::DMPAPER_A4);
}

TEST_F(MuiTest, HandlingPageDuplexTraysAndStaple) {
  // Both finisher options and the duplex unit installed.
  rqtn::PrinterData pd = ui_->printerData;
  pd.flags |= rqtn::kPdDuplexUnit;
  pd.finisherOptions = 2;
  ASSERT_TRUE(rqtn::SavePrinterProperties(h_, pd));
  ui_->printerData = pd;
  ui_->devmode.dm.dmFields |= rqtn::DM_ORIENTATION;
  ui_->devmode.dm.dmDuplex = 3;
  open();
  page(1);
  // The stored short-edge setting shows, ready to change.
  EXPECT_TRUE(ctl<QAbstractButton>(1, 1332)->isChecked());
  EXPECT_TRUE(ctl<QAbstractButton>(1, 1332)->isEnabled());
  EXPECT_TRUE(ctl<QAbstractButton>(1, 1336)->isChecked());
  EXPECT_TRUE(ctl<QAbstractButton>(1, 1336)->isEnabled());
  QComboBox* trays = ctl<QComboBox>(1, 1342);
  ASSERT_EQ(trays->count(), 2);
  trays->setCurrentIndex(1);
  emit trays->activated(1);
  EXPECT_TRUE(ctl<QComboBox>(1, 1344)->isEnabled());
  trays->setCurrentIndex(0);
  emit trays->activated(0);
  EXPECT_FALSE(ctl<QComboBox>(1, 1344)->isEnabled());
  EXPECT_EQ(ctl<QComboBox>(1, 1344)->itemText(0), "Staple");
  clickOk();
  EXPECT_EQ(ui_->devmode.dm.dmDuplex, 3);  // kept as it was
  EXPECT_EQ(ui_->devmode.priv.bindingMargin, 0);
  EXPECT_EQ(ui_->devmode.priv.outputTray, 0);
  sheet_.reset();

  // One finisher option: all trays but the last.  Restore Default with a
  // short-edge default checks the box.
  pd.finisherOptions = 1;
  ui_->printerData = pd;
  ui_->devmode.dm.dmDuplex = 1;
  rqtn::RQTN_DevMode def = defaultDevmode();
  def.dm.dmFields |= rqtn::DM_ORIENTATION;
  def.dm.dmDuplex = 3;
  def.priv.flags &= ~rqtn::kPrivBinding;
  storeDefault(def);
  open();
  page(1);
  EXPECT_EQ(ctl<QComboBox>(1, 1342)->count(), 1);
  ctl<QAbstractButton>(1, 1140)->click();
  EXPECT_TRUE(ctl<QAbstractButton>(1, 1332)->isChecked());
  EXPECT_TRUE(ctl<QAbstractButton>(1, 1336)->isChecked());
  EXPECT_EQ(pictureOf(ctl<QLabel>(1, 1334)), 1062);
  clickOk();
  EXPECT_EQ(ui_->devmode.dm.dmDuplex, 3);
  sheet_.reset();

  // Without the unit installed, Restore Default of a two-sided default
  // leaves the box that cannot be used unchecked, and OK keeps one-sided.
  pd.flags &= ~rqtn::kPdDuplexUnit;
  ASSERT_TRUE(rqtn::SavePrinterProperties(h_, pd));
  ui_->printerData = pd;
  ui_->devmode.dm.dmDuplex = 1;
  open();
  page(1);
  ctl<QAbstractButton>(1, 1140)->click();
  EXPECT_FALSE(ctl<QAbstractButton>(1, 1332)->isChecked());
  EXPECT_FALSE(ctl<QAbstractButton>(1, 1336)->isEnabled());
  clickOk();
  EXPECT_EQ(ui_->devmode.dm.dmDuplex, 1);
}

TEST_F(MuiTest, HandlingPageKeepsWhatItCannotShow) {
  // A device without a finisher: the page hides tray and staple, and OK
  // leaves the stored ones as they were.
  std::string ppd = testkit::readFile(PPD_SAMPLE);
  const std::string finisher = "*FinisherUnit: True";
  const size_t at = ppd.find(finisher);
  ASSERT_NE(at, std::string::npos);
  ppd.replace(at, finisher.size(), "*FinisherUnit: False");
  ASSERT_NO_FATAL_FAILURE(setDriverFile("NVMF4000.PPD", ppd));
  ui_->devmode.priv.staple = 0;
  ui_->devmode.priv.outputTray = 1;
  open();
  page(1);
  EXPECT_FALSE(ctl<QComboBox>(1, 1342)->isVisible());
  EXPECT_FALSE(ctl<QComboBox>(1, 1344)->isVisible());
  clickOk();
  EXPECT_EQ(ui_->devmode.priv.staple, 0);
  EXPECT_EQ(ui_->devmode.priv.outputTray, 1);
}

TEST_F(MuiTest, QualityPageResolutionAndNote) {
  ui_->devmode.priv.resolution = 1200;
  open();
  page(2);
  EXPECT_TRUE(ctl<QAbstractButton>(2, 1230)->isChecked());
  EXPECT_EQ(ctl<QLabel>(2, 1501)->text(), "Some models need the optional memory card to print at 600 dpi.");
  EXPECT_TRUE(ctl<QLabel>(2, 1235)->isHidden());
  ctl<QAbstractButton>(2, 1231)->click();
  EXPECT_EQ(pictureOf(ctl<QLabel>(2, 1229)), 1056);
  clickOk();
  EXPECT_EQ(ui_->devmode.priv.resolution, 300);
  EXPECT_EQ(out_.priv.resolution, 300);
}

TEST_F(MuiTest, DeviceOptionsPageStoresPrinterWideSettings) {
  rqtn::PrinterData pd = ui_->printerData;
  pd.memoryOption = 1;
  pd.flags |= rqtn::kPdSecurityPrint;
  std::memcpy(pd.pin, "2468", 4);
  pd.finisherOptions = 2;
  ASSERT_TRUE(rqtn::SavePrinterProperties(h_, pd));
  ui_->printerData = pd;
  open(true);
  page(0);
  QLineEdit* pin = ctl<QLineEdit>(0, 1425);
  EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
  EXPECT_EQ(pin->text(), "2468");
  EXPECT_TRUE(ctl<QAbstractButton>(0, 1424)->isChecked());
  EXPECT_TRUE(ctl<QAbstractButton>(0, 1431)->isChecked());
  EXPECT_EQ(ctl<QScrollBar>(0, 1428)->maximum(), 4);
  // Unchecking option 1 unchecks option 2; the first memory entry turns
  // the PIN box off; a tray number out of range stores the smallest.
  ctl<QAbstractButton>(0, 1430)->click();
  EXPECT_FALSE(ctl<QAbstractButton>(0, 1431)->isChecked());
  QComboBox* memory = ctl<QComboBox>(0, 1433);
  memory->setCurrentIndex(0);
  emit memory->activated(0);
  EXPECT_FALSE(ctl<QAbstractButton>(0, 1424)->isEnabled());
  typeInto(ctl<QLineEdit>(0, 1427), "7");
  clickOk();
  auto stored = rqtn::readPrinterData(h_);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->flags & rqtn::kPdSecurityPrint, 0u);
  EXPECT_EQ(std::string(stored->pin, 4), "2468");  // the edit still held it
  EXPECT_EQ(stored->finisherOptions, 0);
  EXPECT_EQ(stored->flags & rqtn::kPdFinisher1, 0u);
  EXPECT_EQ(stored->memoryOption, 0);
  uint32_t trays = 0, type = 0, needed = 0;
  ASSERT_EQ(plat::spool::getPrinterData(h_, "InputSlotNum", &type, &trays, 4, &needed), 0u);
  EXPECT_EQ(trays, 1u);
  ASSERT_EQ(rec_.results.size(), 1u);
  EXPECT_EQ(rec_.results[0].second, 1);
}

TEST_F(MuiTest, DeviceOptionsRestoreDefaultThenCancelStoresNothing) {
  ASSERT_TRUE(rqtn::SavePrinterProperties(h_, ui_->printerData));
  const std::optional<rqtn::PrinterData> before = rqtn::readPrinterData(h_);
  open(true);
  page(0);
  ctl<QAbstractButton>(0, 1140)->click();
  QTest::mouseClick(sheet_->cancelButton(), Qt::LeftButton);
  const std::optional<rqtn::PrinterData> after = rqtn::readPrinterData(h_);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(std::memcmp(&*before, &*after, sizeof *after), 0);
  EXPECT_TRUE(rec_.results.empty());
}

// Each page of the document's and of the printer's sheet fits, at the
// desktop's font and at one a quarter larger: every text whole, no control
// outside its page or over another, the sheet on a 1024 x 768 screen; and
// every button and group says what it is, with the captions the driver
// ships.
TEST_F(MuiTest, EveryPageOfBothSheetsFitsAtTheDesktopFontAndALargerOne) {
  const QFont desktop = QApplication::font();
  for (double scale : {1.0, 1.25}) {
    QFont font = desktop;
    font.setPointSizeF(desktop.pointSizeF() * scale);
    QApplication::setFont(font);
    for (bool device : {false, true}) {
      open(device);
      for (int i = 0; i < sheet_->pageCount(); ++i) {
        page(i);
        const std::string name = std::string(device ? "printer" : "document") + "_page_" + std::to_string(i);
        testkit::keepScreenshot("dialogs/Printer_" + name + (scale > 1.0 ? "_larger_font" : ""), *sheet_);
        std::string faults;
        for (const std::string& f : plat::ui::dialogFitFaults(*sheet_)) faults += "\n  " + f;
        for (const std::string& f : plat::ui::controlsWithoutText(*sheet_)) faults += "\n  " + f;
        EXPECT_EQ(faults, "") << name << " at " << scale << " x the font";
      }
      sheet_.reset();
    }
  }
  QApplication::setFont(desktop);
}

}  // namespace
