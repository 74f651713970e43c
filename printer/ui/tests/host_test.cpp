// The driver's UI host reached as the spooler's document and printer
// properties of a printer whose driver names it: sizes and copies without
// a sheet, the sheets driven with real input, OK and Cancel; then the
// settings chosen on the pages rendered by the printer's graphics driver
// into a job that the private cupsd hands through QTXLCUP to a file port.
#include <dlfcn.h>
#include <jobstream/jobstream.h>
#include <plat/spool_ddi.h>
#include <plat/spool_properties.h>
#include <sys/stat.h>
#include <testkit/tools.h>

#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <span>

#include "mui_fixture.h"

namespace {

namespace spool = plat::spool;

// Gives each test two printers: the fixture's "Mui Printer" on h_ and "Host Printer" on host_. A
// test arms whenSheetShows first and then makes the blocking properties call, so the lambda acts
// on the sheet while the spooler waits.
class UiHostTest : public muitest::MuiTest {
 protected:
  // A fatal assertion in the base SetUp returns from that function alone, so the failure is
  // checked before the files it copies into driverfiles are used.
  void SetUp() override {
    muitest::MuiTest::SetUp();
    if (HasFatalFailure()) return;
    // A driver whose graphics driver is the renderer and whose user
    // interface library is the UI host, with the libraries they load from
    // the driver folder.
    const std::string bin = plat::path::programFolder(), dir = rootPath("driverfiles");
    spool::DriverInfo d;
    d.name = "Norvalent MF4000 Host";
    d.driverPath = plat::path::join(bin, "QTXNTRZM.so");
    d.dataFile = dir + "/NVMF4000.PPD";
    d.configFile = plat::path::join(bin, "QtxUiHost.so");
    d.helpFile = dir + "/Qtxrznt.ini";
    d.dependentFiles = {dir + "/Qtxrznt.ini", dir + "/NVMF4000.INI", dir + "/qtxrzdlg.so",
                        plat::path::join(bin, "qtxrzers.so"), plat::path::join(bin, "Pack32.so"),
                        plat::path::join(bin, "QTXJBIG.so")};
    ASSERT_EQ(spool::addPrinterDriver(3, d), 0u);
    // The port's name is a file path in the test's own root; renderedJob reads the job back from
    // that file.
    port_ = rootPath("host.prn");
    ASSERT_EQ(spool::addPort(spool::kLocalMonitor, port_), 0u);
    spool::PrinterInfo info;
    info.name = "Host Printer";
    info.portName = port_;
    info.driverName = d.name;
    ASSERT_EQ(spool::addPrinter(info, nullptr), 0u);
    ASSERT_EQ(spool::openPrinter("Host Printer", host_), 0u);
    // An array, not a pointer, so that sizeof counts the text with its end mark: 11 characters and
    // the zero make 12 bytes.
    const char module[] = "QTXLCUP.DLL";
    ASSERT_EQ(spool::setPrinterData(host_, "SPLUserModePrinterDriver", 1, module, sizeof module), 0u);
  }
  void TearDown() override {
    // TearDown also runs after a SetUp that failed, when host_ may still be null.
    if (host_) spool::closePrinter(host_);
    muitest::MuiTest::TearDown();
  }

  // Runs `drive` on the sheet once it shows (the spooler's call is modal).
  static void whenSheetShows(std::function<void(plat::ui::PropertySheet&)> drive) {
    // The timer fires once an event loop runs, here the modal sheet's own, so this must be armed
    // before the call that shows the sheet. `drive` is copied because this function has returned
    // by then; what it captures by reference must live until the sheet closes.
    QTimer::singleShot(0, [drive] {
      auto* sheet = dynamic_cast<plat::ui::PropertySheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      drive(*sheet);
    });
  }
  // Switches to the page first, because a page sets up its controls when it is first shown.
  template <class W>
  static W* on(plat::ui::PropertySheet& sheet, int pageIndex, int id) {
    sheet.setCurrentPage(pageIndex);
    QApplication::processEvents();
    W* w = sheet.page(pageIndex)->GetDlgItem<W>(id);
    EXPECT_NE(w, nullptr) << id;
    return w;
  }

  // The input flag is added just when `in` is given; without it the sheet starts from the
  // printer's default. `in` may be the same record as `out`.
  int32_t documentSheet(rqtn::RQTN_DevMode& out, const void* in = nullptr) {
    const uint32_t mode = spool::kDmOutBuffer | spool::kDmInPrompt | (in ? spool::kDmInBuffer : 0);
    return spool::documentProperties(0, host_, "Host Printer", &out, in, mode);
  }

  // The printer sheet's Duplex Unit box set to `installed`, then OK.
  void installDuplexUnit(bool installed) {
    whenSheetShows([installed](plat::ui::PropertySheet& sheet) {
      QAbstractButton* unit = on<QAbstractButton>(sheet, 0, 1429);
      // click() toggles the box, so it is clicked only when its state differs from the one asked
      // for.
      if (unit->isChecked() != installed) unit->click();
      QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
    });
    ASSERT_EQ(spool::printerProperties(0, host_), spool::error::Ok);
    // Read back from the stored printer data, so a sheet that answers Ok without saving the flag
    // fails here.
    ASSERT_EQ((rqtn::readPrinterData(host_)->flags & rqtn::kPdDuplexUnit) != 0, installed);
  }
  // The driver's defaults as the host gives them without a sheet.
  rqtn::RQTN_DevMode driverDefault() {
    // Once a test has stored an "RQTN_DevMode" value for the printer, that value comes back here
    // instead of the built-in default.
    rqtn::RQTN_DevMode dm{};
    EXPECT_EQ(spool::documentProperties(0, host_, "Host Printer", &dm, nullptr, spool::kDmOutBuffer), 1);
    return dm;
  }

  // One page rendered with `devmode` by the printer's graphics driver, as
  // the engine drives it, into a rendered job of the printer; the job's
  // items as they reached the port.
  std::vector<jobstream::Item> renderedJob(const rqtn::RQTN_DevMode& devmode, std::string& bytes) {
    namespace ddi = plat::ddi;
    std::vector<jobstream::Item> items;
    spool::DriverInfo d;
    EXPECT_EQ(spool::getPrinterDriver(host_, 2, d), 0u);
    void* module = dlopen(d.driverPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(module, nullptr) << dlerror();
    if (!module) return items;
    auto enable = reinterpret_cast<ddi::PFN_DrvEnableDriver>(dlsym(module, "DrvEnableDriver"));
    ddi::DRVENABLEDATA table{};
    EXPECT_TRUE(enable && enable(ddi::kEngineVersion, sizeof table, &table));
    // Takes the entry at position `index`, so it relies on function n standing in slot n of
    // pdrvfn. The entries share one pointer type, hence the cast to the real signature at each
    // call.
    auto fn = [&](uint32_t index) { return table.pdrvfn[index].pfn; };
    ddi::ENGDEVICE engine;
    engine.driverName.assign(d.driverPath.begin(), d.driverPath.end());
    engine.dataFile.assign(d.dataFile.begin(), d.dataFile.end());
    ddi::GDIINFO gi{};
    ddi::DEVINFO di{};
    // The settings under test enter here. The handle returned is what the complete, surface and
    // disable calls below take.
    ddi::DHPDEV dev = reinterpret_cast<ddi::PFN_DrvEnablePDEV>(fn(ddi::INDEX_DrvEnablePDEV))(
        &devmode, nullptr, 0, nullptr, sizeof gi, &gi, sizeof di, &di, &engine, u"Host Printer", host_);
    EXPECT_NE(dev, nullptr);
    if (dev) {
      reinterpret_cast<ddi::PFN_DrvCompletePDEV>(fn(ddi::INDEX_DrvCompletePDEV))(dev, &engine);
      auto* so = static_cast<ddi::SURFOBJ*>(reinterpret_cast<ddi::PFN_DrvEnableSurface>(fn(ddi::INDEX_DrvEnableSurface))(dev));
      EXPECT_NE(so, nullptr);
      if (!so) return items;
      // Kept in a member because DrvDisableSurface runs before this method returns, and a test
      // compares the size afterwards.
      surface_ = so->sizlBitmap;
      uint32_t job = 0;
      EXPECT_EQ(spool::startDocPrinter(host_, spool::DocInfo{"ui job", "", spool::kRenderedDatatype}, &job), 0u);
      EXPECT_EQ(spool::startPagePrinter(host_), 0u);
      spool::Handle h = host_;
      // Bytes that the driver writes to host_ go through this callback into the open spool job. It
      // returns the count written, or 0 when the write failed. It is bound before DrvStartDoc so
      // that the first output already has somewhere to go.
      ddi::engBindPrinter(host_, [h](std::span<const uint8_t> b) -> uint32_t {
        uint32_t written = 0;
        return spool::writePrinter(h, b.data(), uint32_t(b.size()), &written) == 0 ? written : 0;
      });
      EXPECT_TRUE(reinterpret_cast<ddi::PFN_DrvStartDoc>(fn(ddi::INDEX_DrvStartDoc))(so, u"ui job", job));
      EXPECT_TRUE(reinterpret_cast<ddi::PFN_DrvStartPage>(fn(ddi::INDEX_DrvStartPage))(so));
      static_cast<uint8_t*>(so->pvScan0)[0] = 0;  // a mark in the corner
      ddi::POINTL origin{};
      reinterpret_cast<ddi::PFN_DrvStartBanding>(fn(ddi::INDEX_DrvStartBanding))(so, &origin);
      EXPECT_TRUE(reinterpret_cast<ddi::PFN_DrvNextBand>(fn(ddi::INDEX_DrvNextBand))(so, &origin));
      EXPECT_TRUE(reinterpret_cast<ddi::PFN_DrvEndDoc>(fn(ddi::INDEX_DrvEndDoc))(so, 0));
      // Unbound after DrvEndDoc, since the driver may still send closing bytes there.
      ddi::engBindPrinter(host_, {});
      EXPECT_EQ(spool::endPagePrinter(host_), 0u);
      EXPECT_EQ(spool::endDocPrinter(host_), 0u);
      // The port file is read below, so the job has to be printed first.
      EXPECT_NE(waitForJob(host_, job) & spool::kJobPrinted, 0u);
      // Undone in reverse order: surface, device, then the library. Unloading it sooner would
      // leave the pointers in `table` aimed at code no longer mapped.
      reinterpret_cast<ddi::PFN_DrvDisableSurface>(fn(ddi::INDEX_DrvDisableSurface))(dev);
      reinterpret_cast<ddi::PFN_DrvDisablePDEV>(fn(ddi::INDEX_DrvDisablePDEV))(dev);
    }
    dlclose(module);
    bytes = testkit::readFile(port_);
    // A second call replaces the reader, so items from an earlier call must not be read after it.
    reader_ = std::make_unique<jobstream::Reader>();
    reader_->feed(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    reader_->finish();
    while (auto item = reader_->next()) items.push_back(*item);
    return items;
  }
  // The data must match in length as well as in value: {0x01} does not match a record that holds
  // 01 00.
  static bool hasRecord(const std::vector<jobstream::Item>& items, uint8_t letter, std::vector<uint8_t> data) {
    return std::any_of(items.begin(), items.end(), [&](const jobstream::Item& i) {
      return i.kind == jobstream::Item::Kind::Record && i.letter == letter &&
             std::vector<uint8_t>(i.data.begin(), i.data.end()) == data;
    });
  }

  std::unique_ptr<jobstream::Reader> reader_;  // holds the bytes the items show
  plat::ddi::SIZEL surface_{};  // the rendered job's surface
  std::string port_;
  spool::Handle host_ = nullptr;
};

TEST_F(UiHostTest, SettingsWithoutTheSheet) {
  // With no output record and mode 0 the call answers with the number of bytes a caller has to
  // provide.
  EXPECT_EQ(spool::documentProperties(0, host_, "Host Printer", nullptr, nullptr, 0),
            int32_t(sizeof(rqtn::RQTN_DevMode)));
  // The driver's defaults, then the printer default stored by a program.
  rqtn::RQTN_DevMode out{};
  ASSERT_EQ(spool::documentProperties(0, host_, "Host Printer", &out, nullptr, spool::kDmOutBuffer), 1);
  EXPECT_EQ(out.priv.signature, rqtn::kPrivSignature);
  EXPECT_EQ(out.dm.dmSize, 220);
  EXPECT_EQ(out.dm.dmDriverExtra, 200);
  rqtn::RQTN_DevMode def = out;
  def.dm.dmCopies = 5;
  def.dm.dmFields |= rqtn::DM_COPIES;
  // Type 3 marks binary data. The value stored under this name becomes the printer's default, so
  // the next call returns 5 copies.
  ASSERT_EQ(spool::setPrinterData(host_, "RQTN_DevMode", 3, &def, sizeof def), 0u);
  ASSERT_EQ(spool::documentProperties(0, host_, "Host Printer", &out, nullptr, spool::kDmOutBuffer), 1);
  EXPECT_EQ(out.dm.dmCopies, 5);
  // A caller's public part only: its orientation over the default, and
  // only its own 220 bytes are written.
  struct {
    rqtn::DevModeW dm;
    uint8_t guard[200];
  } in{};
  in.dm = def.dm;
  // Zero extra bytes says that the record ends after its public part. `guard` lies where the 200
  // private bytes would be, and the record is both input and output, so a write past the public
  // part would spoil the 0xEE fill.
  in.dm.dmDriverExtra = 0;
  in.dm.dmFields |= rqtn::DM_ORIENTATION;
  in.dm.dmOrientation = 2;
  std::memset(in.guard, 0xEE, sizeof in.guard);
  ASSERT_EQ(spool::documentProperties(0, host_, "Host Printer", &in, &in, spool::kDmOutBuffer | spool::kDmInBuffer),
            1);
  EXPECT_EQ(in.dm.dmOrientation, 2);
  EXPECT_EQ(in.dm.dmCopies, 5);
  EXPECT_EQ(in.guard[0], 0xEE);
  EXPECT_EQ(in.guard[199], 0xEE);

  // A printer whose driver has no UI library, and no printer at all.
  EXPECT_EQ(spool::documentProperties(0, h_, "Mui Printer", &out, nullptr, spool::kDmOutBuffer), -1);
  // h_ is a valid handle, but its driver's configFile is the fixture's nvdrv.so, a text file that
  // cannot be loaded: hence NotSupported here and InvalidHandle for the null handle.
  // documentProperties answers -1 in both cases.
  EXPECT_EQ(spool::printerProperties(0, h_), spool::error::NotSupported);
  EXPECT_EQ(spool::documentProperties(0, nullptr, "", &out, nullptr, spool::kDmOutBuffer), -1);
  EXPECT_EQ(spool::printerProperties(0, nullptr), spool::error::InvalidHandle);
}

TEST_F(UiHostTest, DocumentSheetOkAndCancel) {
  rqtn::RQTN_DevMode out{};
  whenSheetShows([](plat::ui::PropertySheet& sheet) {
    EXPECT_EQ(sheet.windowTitle(), "Host Printer Document Properties");
    EXPECT_EQ(sheet.pageCount(), 3);
    on<QAbstractButton>(sheet, 0, 1135)->click();  // landscape
    QLineEdit* copies = on<QLineEdit>(sheet, 0, 1130);
    // Selecting the text makes the typed digit replace it; otherwise "3" would be added to the
    // number already there.
    copies->selectAll();
    QTest::keyClicks(copies, "3");
    on<QAbstractButton>(sheet, 2, 1231)->click();  // 300 dpi
    QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
  });
  ASSERT_EQ(documentSheet(out), spool::kPropertiesOk);
  EXPECT_EQ(out.dm.dmOrientation, 2);
  EXPECT_EQ(out.dm.dmCopies, 3);
  EXPECT_EQ(out.priv.resolution, 300);
  EXPECT_EQ(out.priv.signature, rqtn::kPrivSignature);

  // The caller's settings are where the sheet starts; Cancel leaves the
  // output as it was.
  rqtn::RQTN_DevMode untouched;
  // Filled with 0xEE rather than zeros, so that memcmp also shows a write of zeros by the
  // cancelled call.
  std::memset(&untouched, 0xEE, sizeof untouched);
  rqtn::RQTN_DevMode cancelled = untouched;
  bool sawLandscape = false;
  whenSheetShows([&](plat::ui::PropertySheet& sheet) {
    sawLandscape = on<QAbstractButton>(sheet, 0, 1135)->isChecked();
    // Changes the setting so that Cancel has something to discard.
    on<QAbstractButton>(sheet, 0, 1134)->click();
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
  });
  EXPECT_EQ(documentSheet(cancelled, &out), spool::kPropertiesCancelled);
  EXPECT_TRUE(sawLandscape);
  EXPECT_EQ(std::memcmp(&cancelled, &untouched, sizeof cancelled), 0);
}

TEST_F(UiHostTest, PrinterSheetStoresThePinOwnerOnly) {
  whenSheetShows([](plat::ui::PropertySheet& sheet) {
    EXPECT_EQ(sheet.windowTitle(), "Host Printer Properties");
    ASSERT_EQ(sheet.pageCount(), 1);
    QComboBox* memory = on<QComboBox>(sheet, 0, 1433);
    // Qt emits activated for a user's choice, not for setCurrentIndex, so the test emits it to
    // make the page react. The first memory entry turns the PIN box off, so entry 1 is chosen
    // before the box is clicked.
    memory->setCurrentIndex(1);
    emit memory->activated(1);
    on<QAbstractButton>(sheet, 0, 1424)->click();
    QLineEdit* pin = on<QLineEdit>(sheet, 0, 1425);
    EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
    pin->selectAll();
    QTest::keyClicks(pin, "1357");
    QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
  });
  ASSERT_EQ(spool::printerProperties(0, host_), spool::error::Ok);
  auto stored = rqtn::readPrinterData(host_);
  ASSERT_TRUE(stored);
  EXPECT_NE(stored->flags & rqtn::kPdSecurityPrint, 0u);
  EXPECT_EQ(std::string(stored->pin, 4), "1357");
  // The printer data live in the suite's registry, which only its owner
  // may read.
  for (const char* file : {"registry.sqlite", "registry.sqlite-wal", "registry.sqlite-shm"}) {
    struct stat st{};
    // SQLite keeps the -wal and -shm files just while its write-ahead log is in use, so a missing
    // file is skipped.
    if (::stat(rootPath(file).c_str(), &st) != 0) continue;
    // 077 covers the bits of the group and of others: mode 0600 gives 0, while 0644 gives 044 and
    // fails.
    EXPECT_EQ(st.st_mode & 077, 0u) << file;
  }

  whenSheetShows([](plat::ui::PropertySheet& sheet) {
    QLineEdit* pin = on<QLineEdit>(sheet, 0, 1425);
    EXPECT_EQ(pin->text(), "1357");
    pin->selectAll();
    QTest::keyClicks(pin, "2468");
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
  });
  EXPECT_EQ(spool::printerProperties(0, host_), spool::error::Cancelled);
  // Read from the store, not from the sheet: the 2468 typed before Cancel must not have reached
  // it.
  EXPECT_EQ(std::string(rqtn::readPrinterData(host_)->pin, 4), "1357");
}

TEST_F(UiHostTest, SettingsChosenOnThePagesReachTheRenderedJob) {
  // Printer-wide: the duplex unit installed.
  ASSERT_NO_FATAL_FAILURE(installDuplexUnit(true));

  // The document: landscape, two-sided, two collated copies in descending
  // order, 300 dpi.
  rqtn::RQTN_DevMode dm{};
  whenSheetShows([](plat::ui::PropertySheet& sheet) {
    on<QAbstractButton>(sheet, 0, 1135)->click();
    QLineEdit* copies = on<QLineEdit>(sheet, 0, 1130);
    copies->selectAll();
    QTest::keyClicks(copies, "2");
    on<QAbstractButton>(sheet, 1, 1327)->click();  // collated
    on<QAbstractButton>(sheet, 1, 1331)->click();  // descending
    // Works because the unit was installed first; without it this box is disabled, and clicking a
    // disabled button does nothing.
    on<QAbstractButton>(sheet, 1, 1332)->click();  // two-sided
    on<QAbstractButton>(sheet, 2, 1231)->click();
    QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
  });
  ASSERT_EQ(documentSheet(dm), spool::kPropertiesOk);

  std::string bytes;
  const std::vector<jobstream::Item> items = renderedJob(dm, bytes);
  // The length 3 is given because a string made from the bare literal would end at the first zero,
  // after one byte.
  ASSERT_NE(bytes.find(std::string("\x1B\x00\x00", 3)), std::string::npos) << bytes.size();
  // The number is stored low byte first: 0x2C + 0x01 * 256 = 44 + 256 = 300.
  EXPECT_TRUE(hasRecord(items, 'a', {0x2C, 0x01})) << "300 dpi";
  // The spooler module made the copies: collated, in descending order.
  EXPECT_TRUE(hasRecord(items, 's', {0x01, 0x00})) << "collate";
  EXPECT_TRUE(hasRecord(items, 't', {0x01, 0x00})) << "reverse order";
  EXPECT_TRUE(hasRecord(items, 'o', {0x01}));
  EXPECT_TRUE(hasRecord(items, 'v', {0x01})) << "two-sided, long edge";
  // Collects the two 16-bit numbers of each 4-byte 'g' record, low byte first: bytes AC 0D give
  // 0xAC | 0x0D << 8 = 3500. The job has one page, so two such records mean two copies.
  std::vector<std::pair<int, int>> pages;
  for (const auto& i : items)
    if (i.kind == jobstream::Item::Kind::Record && i.letter == 'g' && i.data.size() == 4)
      pages.emplace_back(i.data[0] | i.data[1] << 8, i.data[2] | i.data[3] << 8);
  ASSERT_EQ(pages.size(), 2u) << "copies";
  // The page was drawn landscape (the printable part of A4 at 300 dpi) and
  // goes to the device turned, as the device feeds it.
  EXPECT_GT(surface_.cx, surface_.cy);
  EXPECT_GT(surface_.cx, 3000);
  // The long side of A4 is 297 mm, and 297 / 25.4 * 300 is about 3508 dots, which the printable
  // part cannot exceed.
  EXPECT_LE(surface_.cx, 3508);
  EXPECT_EQ(pages[0], pages[1]);
  // The surface is wider than it is high, yet the smaller number comes first here: this shows the
  // turn.
  EXPECT_LT(pages[0].first, pages[0].second);
}

TEST_F(UiHostTest, TheHandlingPageOpensWithTheStoredTwoSidedSettingAndOkKeepsIt) {
  struct Case {
    bool unitInstalled;
    // 1 is one-sided, 2 two-sided along the long edge, 3 along the short edge.
    int16_t duplex;  // stored dmDuplex
    bool checked;    // the two-sided box as the page opens
  } cases[] = {
      {true, 1, false},
      {true, 2, true},
      {true, 3, true},
      // Without the unit the box cannot be used: it shows unchecked and
      // the stored choice waits for the unit.
      {false, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dmDuplex " << c.duplex << (c.unitInstalled ? "" : ", no duplex unit"));
    // Printer data outlive a sheet, so each case sets the unit itself and does not depend on the
    // case before.
    installDuplexUnit(c.unitInstalled);
    rqtn::RQTN_DevMode def = driverDefault();
    def.dm.dmFields |= rqtn::DM_ORIENTATION;
    def.dm.dmDuplex = c.duplex;
    ASSERT_EQ(spool::setPrinterData(host_, "RQTN_DevMode", 3, &def, sizeof def), 0u);
    // Starts as the opposite of the expected state, so the check fails if the lambda did not read
    // the box.
    bool box = !c.checked, enabled = false, shortEdge = false, shortEnabled = false;
    whenSheetShows([&](plat::ui::PropertySheet& sheet) {
      QAbstractButton* twoSided = on<QAbstractButton>(sheet, 1, 1332);
      box = twoSided->isChecked();
      enabled = twoSided->isEnabled();
      shortEdge = on<QAbstractButton>(sheet, 1, 1336)->isChecked();
      shortEnabled = on<QAbstractButton>(sheet, 1, 1336)->isEnabled();
      QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
    });
    rqtn::RQTN_DevMode out{};
    ASSERT_EQ(documentSheet(out), spool::kPropertiesOk);
    EXPECT_EQ(box, c.checked);
    EXPECT_EQ(enabled, c.unitInstalled);
    // The edge button follows the stored value even without the unit: for {false, 3} it is checked
    // but disabled, while the two-sided box is clear.
    EXPECT_EQ(shortEdge, c.duplex == 3);
    EXPECT_EQ(shortEnabled, c.checked);
    // For {false, 3} this means that OK must not turn the unchecked, disabled box into one-sided.
    EXPECT_EQ(out.dm.dmDuplex, c.duplex);
  }
}

TEST_F(UiHostTest, EveryPageOpensWithTheStoredDefaultAndOkWithoutAChangeKeepsIt) {
  installDuplexUnit(true);
  // A stored default unlike the driver's in every setting the pages show.
  rqtn::RQTN_DevMode def = driverDefault();
  int16_t lastSource = 0;
  whenSheetShows([&](plat::ui::PropertySheet& sheet) {
    QComboBox* sources = on<QComboBox>(sheet, 0, 1128);
    // With a single entry the last source would also be the first, and the check of the source
    // below would prove little.
    ASSERT_GT(sources->count(), 1);
    lastSource = int16_t(sources->itemData(sources->count() - 1).toInt());
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
  });
  // This sheet was opened just to read the list of sources. `def` is input and output at once, and
  // Cancel leaves it as it was.
  ASSERT_EQ(documentSheet(def, &def), spool::kPropertiesCancelled);
  def.dm.dmFields |= rqtn::DM_ORIENTATION | rqtn::DM_COPIES | rqtn::DM_COLLATE | rqtn::DM_DUPLEX;
  def.dm.dmPaperSize = rqtn::DMPAPER_LETTER;
  def.dm.dmDefaultSource = lastSource;
  def.dm.dmOrientation = 2;
  def.dm.dmCopies = 3;
  def.dm.dmCollate = 1;
  def.dm.dmDuplex = 2;
  def.priv.flags |= rqtn::kPrivDescending | rqtn::kPrivNUp | rqtn::kPrivTonerSave;
  // The value 2 selects the "4 in 1" button, not two pages per sheet.
  def.priv.nUp = 2;
  def.priv.resolution = 300;
  ASSERT_EQ(spool::setPrinterData(host_, "RQTN_DevMode", 3, &def, sizeof def), 0u);

  std::map<std::string, bool> shown;
  whenSheetShows([&](plat::ui::PropertySheet& sheet) {
    // currentItem() is null when no row is selected, so it is tested before its text is read. The
    // results are kept by name, so a failure below tells which setting was lost.
    shown["Letter"] = on<QListWidget>(sheet, 0, 1126)->currentItem() &&
                      on<QListWidget>(sheet, 0, 1126)->currentItem()->text().contains("Letter");
    shown["source"] = on<QComboBox>(sheet, 0, 1128)->currentIndex() == on<QComboBox>(sheet, 0, 1128)->count() - 1;
    shown["copies"] = on<QLineEdit>(sheet, 0, 1130)->text() == "3";
    shown["landscape"] = on<QAbstractButton>(sheet, 0, 1135)->isChecked();
    shown["4 in 1"] = on<QAbstractButton>(sheet, 0, 1139)->isChecked();
    shown["sort"] = on<QAbstractButton>(sheet, 1, 1327)->isChecked();
    shown["descending"] = on<QAbstractButton>(sheet, 1, 1331)->isChecked();
    shown["two-sided"] = on<QAbstractButton>(sheet, 1, 1332)->isChecked();
    shown["long edge"] = on<QAbstractButton>(sheet, 1, 1335)->isChecked();
    shown["300 dpi"] = on<QAbstractButton>(sheet, 2, 1231)->isChecked();
    QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
  });
  rqtn::RQTN_DevMode out{};
  ASSERT_EQ(documentSheet(out), spool::kPropertiesOk);
  for (const auto& [what, ok] : shown) EXPECT_TRUE(ok) << what;
  // Every byte as stored.
  EXPECT_EQ(std::memcmp(&out, &def, sizeof out), 0);
}

TEST_F(UiHostTest, PropertiesProgramRefusesWhatItCannotShow) {
  const std::string program = plat::path::join(plat::path::programFolder(), "QtxProps");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "usage"},
      {{"Nobody"}, "no printer Nobody"},
      {{"Mui Printer"}, "has no document properties"},
      {{"/P", "Mui Printer"}, "printer properties of Mui Printer failed"},
  };
  // Each refusal exits with 2, so the message on the error stream tells the cases apart. "/P" asks
  // for the printer's properties instead of the document's.
  for (const Case& c : cases) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const testkit::ToolRun run = testkit::runTool(argv);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
