// The setup and sending-place dialogs: their layout by its own examples,
// the working copy under real clicks and edits, the Refer file dialog and
// the delete confirmation under a script.
#include <gtest/gtest.h>
#include <plat/registry.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>
#include <plat/ui/metrics.h>
#include <plat/ui/screen.h>
#include <plat/ui/script.h>
#include <plat/ui/window_handle.h>
#include <testkit/fixture.h>
#include <testkit/own_process.h>
#include <testkit/qt_app.h>
#include <testkit/signalled_program.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <set>

#include "bar_support.h"
#include "pluginbar/bar_exports.h"
#include <adjunct/pluginbar/bar_state.h>
#include <adjunct/pluginbar/dialog_layout.h>
#include <adjunct/pluginbar/place_dialog.h>
#include <adjunct/pluginbar/setup_dialog.h>
#include "state.h"

namespace {

namespace pb = adjunct::pluginbar;
namespace ctl = adjunct::pluginbar::ctl;
constexpr int kMinTrack = plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYMINTRACK);

uint32_t fakeMapi(uintptr_t, const char*, const char*, const char*, uint32_t) { return 0; }

// Every text 10 characters of 6 pixels, lines 14 high.
pb::PlaceLayoutInput layoutInput() {
  pb::PlaceLayoutInput in;
  in.m = {6, 14};
  for (int id : {ctl::kNameLabel, ctl::kTypeLabel, ctl::kFileLabel, ctl::kPrinterLabel, ctl::kDrawGraphic, ctl::kOcr,
                 ctl::kPcFax, ctl::kEMail, ctl::kPrinter, ctl::kPcFaxPrinter, ctl::kFaxGateway, ctl::kOther,
                 ctl::kRefer, ctl::kMapi, ctl::kOk, ctl::kCancel, ctl::kDetail, ctl::kDetailCloseText}) {
    in.width[id] = 60;
  }
  return in;
}

TEST(PlaceDialogLayout, RowsHeightsAndWidthsFollowTheSettings) {
  pb::PlaceLayoutInput in = layoutInput();
  const int h = 14, c = 6;
  pb::PlaceLayout l = pb::layOutPlaceDialog(in);
  // Default settings: two rows, closed SM_CYMINTRACK + 15h.
  EXPECT_FALSE(l.threeRows);
  EXPECT_EQ(l.closedHeight, kMinTrack + 15 * h);
  EXPECT_EQ(l.openHeight, kMinTrack + 28 * h + h / 2);
  EXPECT_EQ(l.rects.at(ctl::kPrinter).y(), l.rects.at(ctl::kEMail).y());
  EXPECT_EQ(l.rects.at(ctl::kEMail).y(), l.rects.at(ctl::kDrawGraphic).y() + h);
  EXPECT_TRUE(l.rects.at(ctl::kFaxGateway).isEmpty());
  // The fax gateway adds a third row for Other: h taller either way.
  in.faxGateway = true;
  pb::PlaceLayout three = pb::layOutPlaceDialog(in);
  EXPECT_TRUE(three.threeRows);
  EXPECT_EQ(three.rects.at(ctl::kOther).y(), three.rects.at(ctl::kDrawGraphic).y() + 2 * h);
  EXPECT_EQ(three.rects.at(ctl::kOther).x(), three.rects.at(ctl::kDrawGraphic).x());
  EXPECT_EQ(three.closedHeight, l.closedHeight + h);
  EXPECT_EQ(three.openHeight, l.openHeight + h);
  EXPECT_EQ(three.groupTop, l.groupTop + h);
  EXPECT_EQ(three.rects.at(ctl::kFileLabel).y(), l.rects.at(ctl::kFileLabel).y() + h);
  // One PC-Fax/Printer button: two rows again.
  in.pcFaxPrinter = true;
  pb::PlaceLayout joined = pb::layOutPlaceDialog(in);
  EXPECT_FALSE(joined.threeRows);
  EXPECT_TRUE(joined.rects.at(ctl::kPrinter).isEmpty());
  EXPECT_TRUE(joined.rects.at(ctl::kPcFax).isEmpty());
  // Without printers the printer controls take no room.
  in = layoutInput();
  in.printerDriver = false;
  pb::PlaceLayout none = pb::layOutPlaceDialog(in);
  EXPECT_EQ(none.closedHeight, kMinTrack + 12 * h + 2 * (h / 4));
  EXPECT_EQ(none.openHeight, kMinTrack + 26 * h);
  EXPECT_TRUE(none.rects.at(ctl::kPrinterList).isEmpty());
  // Empty OK and Cancel texts: 3c wide buttons, Refer at least 5c.
  in = layoutInput();
  in.width[ctl::kOk] = in.width[ctl::kCancel] = in.width[ctl::kRefer] = 0;
  pb::PlaceLayout bare = pb::layOutPlaceDialog(in);
  EXPECT_EQ(bare.okButton(false).width(), 3 * c);
  EXPECT_EQ(bare.rects.at(ctl::kRefer).width(), 5 * c);
  // A long printer name widens the dialog.
  in = layoutInput();
  in.widestPrinter = 900;
  EXPECT_EQ(pb::layOutPlaceDialog(in).width, 60 + c + 4 * c + 900 + 3 * c + 2 * 3);
  // OK and Cancel sit below the group box, Cancel two button widths on.
  EXPECT_EQ(l.okButton(true).y(), l.groupOpenBottom + h / 2 - 2);
  EXPECT_EQ(l.cancelButton(false).x() - l.okButton(false).x(), 2 * l.okWidth);
}

// A detail group that would open higher than the room there is: the layout
// is tighter and keeps within it, no shown control over another, the
// group's controls inside its box and the buttons below it; with the room,
// the layout is the one above.
TEST(PlaceDialogLayout, ADialogHigherThanItsRoomIsLaidOutTighter) {
  pb::PlaceLayoutInput in = layoutInput();
  in.faxGateway = true;
  const pb::PlaceLayout roomy = pb::layOutPlaceDialog(in);
  in.maxHeight = roomy.openHeight;
  EXPECT_FALSE(pb::layOutPlaceDialog(in).tight);
  in.maxHeight = roomy.openHeight * 85 / 100;
  const pb::PlaceLayout l = pb::layOutPlaceDialog(in);
  ASSERT_TRUE(l.tight);
  EXPECT_LE(l.openHeight, in.maxHeight);
  EXPECT_LT(l.closedHeight, roomy.closedHeight);
  EXPECT_EQ(l.width, roomy.width);
  EXPECT_EQ(l.rects.at(ctl::kLow).y(), l.rects.at(ctl::kQuality).y());
  EXPECT_EQ(l.rects.at(ctl::kHigh).y(), l.rects.at(ctl::kQuality).y());
  EXPECT_EQ(l.rects.at(ctl::kDetail).center().y(), l.rects.at(ctl::kStickOn).center().y());
  // A list's rectangle holds its drop-down: its closed field is a line high.
  const std::set<int> lists = {ctl::kPrinterList, ctl::kFormat,     ctl::kCompression, ctl::kImageType,
                               ctl::kHalftone,    ctl::kResolution, ctl::kPaper};
  auto shown = [&](int id) {
    QRect r = l.rects.at(id);
    if (lists.count(id)) r.setHeight(in.m.h);
    return r;
  };
  for (const auto& [a, ra] : l.rects)
    for (const auto& [b, rb] : l.rects)
      if (a < b && !ra.isEmpty() && !rb.isEmpty()) {
        EXPECT_FALSE(shown(a).intersects(shown(b))) << a << " and " << b;
      }
  for (int id : l.detailGroup)
    if (!l.rects.at(id).isEmpty()) {
      EXPECT_TRUE(l.groupBox(true).contains(shown(id))) << id;
    }
  for (int id : {ctl::kAnnotationLabel, ctl::kStickOn, ctl::kTag, ctl::kFormat, ctl::kDetail})
    EXPECT_TRUE(l.groupBox(false).contains(shown(id))) << id;
  for (bool open : {false, true}) {
    EXPECT_GT(l.okButton(open).top(), l.groupBox(open).bottom());
    EXPECT_LT(l.cancelButton(open).bottom(), l.height(open));
  }
}

TEST(SetupDialogLayout, TheColumnOfButtonsTakesTheWidestText) {
  pb::SetupLayout l = pb::layOutSetupDialog({6, 14}, 30, {40, 50, 45, 70, 65, 30});
  EXPECT_EQ(l.width, 40 * 6 + 70 + 18);
  EXPECT_EQ(l.height, 11 * 14 + 14 / 3 + kMinTrack);
  EXPECT_EQ(l.rects.at(ctl::kList), QRect(12, 7 + 14, 34 * 6, 9 * 14 + 7));
  EXPECT_EQ(l.rects.at(ctl::kClose), QRect(38 * 6, 9 * 14 + 14, 88, 16));
}

class DialogTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
    pb::BarState& bar = adjtest::freshBarState();
    // A bitmap without quality, a JPEG with it, a TIFF-FX with paper sizes.
    pb::CatalogueImageType colour{"Full Color", 6, {}, {}, {{"No-Convert", 0, 0}, {"200 x 200 dpi", 200, 200}}};
    pb::CatalogueImageType bw{"Black and White", 0, {{"Non-Halftone", 0}, {"Dither", 1}}, {}, {{"No-Convert", 0, 0}}};
    bar.catalogue.formats = {
        {"Bitmap", "bmp", 2, true, 1, {{"None", 0, false, {bw, colour}}}},
        {"JPEG", "jpg", 7, true, 1, {{"Baseline", 1, true, {colour}}}},
        {"TIFF-FX", "tif", 5, false, 0,
         {{"", 0, false, {{"Black and White", 0, {}, {{"A4", 0x20}, {"B4", 0x40}}, {{"204 x 196", 204, 196}}}}}}},
    };
    adjunct::commSubState().mapiSendDocuments = nullptr;
  }
  void TearDown() override {
    pb::barState() = pb::BarState{};
    adjunct::commSubState().mapiSendDocuments = nullptr;
    SuiteRootTest::TearDown();
  }
  // Near the left edge: on a check box's mark, inside any button.
  static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
  static void choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
  void addRecord(const std::string& name, uint8_t installType = 0, int32_t type = pb::kTypeDrawGraphic) {
    pb::PluginTable& t = pb::barState().table;
    t.apps[t.count].name = name;
    t.apps[t.count].programFile = "/opt/" + name;
    t.apps[t.count].installType = installType;
    t.apps[t.count].applicationType = type;
    ++t.count;
  }
};

TEST_F(DialogTest, TheDetailGroupOpensAndClosesBackToTheSameSize) {
  pb::SendingPlaceDialog d(nullptr, pb::PlaceMode::Add, 0);
  d.show();
  EXPECT_EQ(d.height(), d.placement().closedHeight);
  QSize closed = d.size();
  auto* compression = d.GetDlgItem(ctl::kCompression);
  EXPECT_FALSE(compression->isVisible());
  click(d.GetDlgItem<QPushButton>(ctl::kDetail));
  EXPECT_TRUE(d.detailOpen());
  EXPECT_EQ(d.height(), d.placement().openHeight);
  EXPECT_TRUE(compression->isVisible());
  EXPECT_EQ(d.GetDlgItem<QPushButton>(ctl::kDetail)->text(), "Close  &detail");
  EXPECT_EQ(d.GetDlgItem<QPushButton>(ctl::kOk)->geometry(), d.placement().okButton(true));
  click(d.GetDlgItem<QPushButton>(ctl::kDetail));
  EXPECT_EQ(d.size(), closed);
  EXPECT_FALSE(compression->isVisible());
  // The third row of type buttons shows Other beneath Draw/Graphic.
  pb::barState().settings.faxGatewayButton = true;
  pb::SendingPlaceDialog three(nullptr, pb::PlaceMode::Add, 0);
  EXPECT_EQ(three.height(), d.height() + three.placement().closedHeight - d.placement().closedHeight);
  EXPECT_EQ(three.GetDlgItem(ctl::kOther)->x(), three.GetDlgItem(ctl::kDrawGraphic)->x());
}

// On an 800 x 600 screen at a quarter larger font, in a process of its own:
// the dialog is laid out tight enough for its open detail group, and one
// low on the screen moves up as the group opens, whole on the screen.
using DialogOnASmallScreen = testkit::OnScreen<DialogTest, 800, 600>;

TEST_F(DialogOnASmallScreen, TheOpenDetailGroupStaysOnTheScreen) {
  if (!here) return;
  QFont font = QApplication::font();
  font.setPointSizeF(font.pointSizeF() * 1.25);
  QApplication::setFont(font);
  pb::SendingPlaceDialog d(nullptr, pb::PlaceMode::Add, 0);
  d.show();
  QApplication::processEvents();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  d.move(d.x(), screen.bottom() - d.frameGeometry().height() - 10);
  click(d.GetDlgItem<QPushButton>(ctl::kDetail));
  QApplication::processEvents();
  EXPECT_LE(d.height() + plat::ui::kTitleBarRoom, screen.height());
  EXPECT_TRUE(screen.contains(d.frameGeometry())) << d.frameGeometry().y() << " " << d.frameGeometry().height();
}

TEST_F(DialogTest, AProgramNamesThePlaceAndOkWritesTheCopy) {
  plat::ui::script::Script script;
  pb::SendingPlaceDialog d(nullptr, pb::PlaceMode::Add, 0);
  EXPECT_EQ(d.windowTitle(), "Additon of a sending Place");
  // The new record starts from the first format's first entries.
  EXPECT_EQ(d.copy().applicationType, pb::kTypeDrawGraphic);
  EXPECT_EQ(d.copy().fileFormat, 2);
  EXPECT_EQ(d.copy().imageType, 0);
  EXPECT_FALSE(d.GetDlgItem<QPushButton>(ctl::kOk)->isEnabled());
  script.openFile("C:\\Tools\\Paint.exe");
  click(d.GetDlgItem<QPushButton>(ctl::kRefer));
  EXPECT_EQ(d.copy().programFile, "C:\\Tools\\Paint.exe");
  EXPECT_EQ(d.copy().name, "Paint");
  EXPECT_EQ(d.GetDlgItem<QLineEdit>(ctl::kName)->text(), "Paint");
  EXPECT_TRUE(d.GetDlgItem<QPushButton>(ctl::kOk)->isEnabled());
  // A path without a folder, typed.
  d.GetDlgItem<QLineEdit>(ctl::kName)->clear();
  EXPECT_TRUE(d.GetDlgItem<QPushButton>(ctl::kOk)->isEnabled());  // typing in the name refreshes nothing
  EXPECT_FALSE(d.confirm());                                   // ... but OK does nothing without a name
  d.GetDlgItem<QLineEdit>(ctl::kFile)->setText("Viewer.exe");
  EXPECT_EQ(d.copy().name, "Viewer");
  // The JPEG takes a quality: the right end of the bar is the best, 2.
  choose(d.GetDlgItem<QComboBox>(ctl::kFormat), 1);
  EXPECT_EQ(d.copy().fileFormat, 7);
  EXPECT_EQ(d.copy().imageType, 6);
  auto* q = d.GetDlgItem<QSlider>(ctl::kQuality);
  EXPECT_TRUE(q->isEnabled());
  q->setValue(q->maximum());
  EXPECT_EQ(d.copy().qualityFactor, 2);
  q->setValue(q->minimum());
  EXPECT_EQ(d.copy().qualityFactor, 255);
  // Back to the bitmap: no quality, reset to 128.
  choose(d.GetDlgItem<QComboBox>(ctl::kFormat), 0);
  EXPECT_FALSE(q->isEnabled());
  EXPECT_EQ(d.copy().qualityFactor, 128);
  // TIFF-FX: the paper flag rides on the compression byte.
  choose(d.GetDlgItem<QComboBox>(ctl::kFormat), 2);
  EXPECT_EQ(d.copy().compression, 0x20);
  choose(d.GetDlgItem<QComboBox>(ctl::kPaper), 1);
  EXPECT_EQ(d.copy().compression, 0x40);
  EXPECT_EQ(d.copy().xResolution, 204);
  // The count is stored only while the check is shown.
  click(d.GetDlgItem<QCheckBox>(ctl::kCheckShow));
  EXPECT_EQ(d.copy().transmissionCheckMessage, 0);
  EXPECT_TRUE(d.confirm());
  const pb::PluginTable& t = pb::barState().table;
  EXPECT_EQ(t.count, 1u);
  EXPECT_EQ(t.apps[0].name, "Viewer");
  EXPECT_EQ(t.apps[0].transmissionCheckCount, 1);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(DialogTest, MailAndPrinterTypesTakeTheirNamesAndLeaveThem) {
  adjunct::commSubState().mapiSendDocuments = fakeMapi;
  pb::barState().printers = {true, {"Alpha", "Laser"}, 1};
  pb::barState().printersListed = true;
  pb::SendingPlaceDialog d(nullptr, pb::PlaceMode::Add, 0);
  click(d.GetDlgItem<QRadioButton>(ctl::kEMail));
  EXPECT_EQ(d.copy().applicationType, pb::kTypeMailProgram);
  EXPECT_TRUE(d.GetDlgItem<QLineEdit>(ctl::kCmdLine)->isEnabled());
  click(d.GetDlgItem<QCheckBox>(ctl::kMapi));
  EXPECT_EQ(d.copy().applicationType, pb::kTypeMapiMail);
  EXPECT_EQ(d.copy().name, "Send mail...");
  EXPECT_FALSE(d.GetDlgItem<QLineEdit>(ctl::kFile)->isEnabled());
  EXPECT_TRUE(d.GetDlgItem<QPushButton>(ctl::kOk)->isEnabled());
  click(d.GetDlgItem<QCheckBox>(ctl::kMapi));
  EXPECT_EQ(d.copy().applicationType, pb::kTypeMailProgram);
  EXPECT_EQ(d.GetDlgItem<QLineEdit>(ctl::kName)->text(), "");
  // A printer: the default one names it, the format lists are off.
  click(d.GetDlgItem<QRadioButton>(ctl::kPrinter));
  EXPECT_EQ(d.copy().applicationType, pb::kTypePrinter);
  EXPECT_EQ(d.copy().programFile, "Laser");
  EXPECT_EQ(d.copy().name, "Laser");
  EXPECT_FALSE(d.GetDlgItem<QComboBox>(ctl::kFormat)->isEnabled());
  EXPECT_TRUE(d.GetDlgItem<QPushButton>(ctl::kOk)->isEnabled());
  choose(d.GetDlgItem<QComboBox>(ctl::kPrinterList), 0);
  EXPECT_EQ(d.copy().name, "Alpha");
  // Leaving a printer type empties name and file.
  click(d.GetDlgItem<QRadioButton>(ctl::kOcr));
  EXPECT_EQ(d.copy().programFile, "");
  EXPECT_EQ(d.copy().name, "");
  EXPECT_FALSE(d.GetDlgItem<QPushButton>(ctl::kOk)->isEnabled());
}

TEST_F(DialogTest, RecordsOpenAsTheSettingsAllow) {
  addRecord("Mail", 0, pb::kTypeMapiMail);
  addRecord("Fax", 0, pb::kTypePcFax);
  // Without MAPI a MAPI place opens as a mail program.
  pb::SendingPlaceDialog mail(nullptr, pb::PlaceMode::Modify, 0);
  EXPECT_EQ(mail.windowTitle(), "Modify of a sending Place");
  EXPECT_EQ(mail.copy().applicationType, pb::kTypeMailProgram);
  EXPECT_FALSE(mail.GetDlgItem<QCheckBox>(ctl::kMapi)->isEnabled());
  // With one PC-Fax/Printer button a PC-Fax place shows Other and stays PC-Fax.
  pb::barState().settings.pcFaxPrinterButton = true;
  pb::SendingPlaceDialog fax(nullptr, pb::PlaceMode::Modify, 1);
  EXPECT_TRUE(fax.GetDlgItem<QRadioButton>(ctl::kOther)->isChecked());
  EXPECT_EQ(fax.copy().applicationType, pb::kTypePcFax);
  // Cancel writes nothing.
  fax.reject();
  EXPECT_EQ(pb::barState().table.apps[1].applicationType, pb::kTypePcFax);
}

TEST_F(DialogTest, TheSetupDialogListsMovesAndDeletesAroundInstalledRecords) {
  plat::ui::script::Script script;
  addRecord("Paint");
  addRecord("Installed", 1);
  addRecord("Mail");
  int runs = 0;
  pb::SetupDialog d(nullptr, [&](QWidget*, pb::PlaceMode mode, uint32_t index) {
    ++runs;
    pb::PluginTable& t = pb::barState().table;
    if (mode == pb::PlaceMode::Add) {
      EXPECT_EQ(index, t.count);
      t.apps[index].name = "New";
      ++t.count;
    }
    return true;
  });
  EXPECT_EQ(d.listed(), (std::vector<uint32_t>{0, 2}));
  auto* list = d.GetDlgItem<QListWidget>(ctl::kList);
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_FALSE(d.GetDlgItem<QPushButton>(ctl::kUp)->isEnabled());
  // Mail moves up past the installer's record, which moves one place down.
  list->setCurrentRow(1);
  click(d.GetDlgItem<QPushButton>(ctl::kUp));
  const pb::PluginTable& t = pb::barState().table;
  EXPECT_EQ(t.apps[0].name, "Mail");
  EXPECT_EQ(t.apps[1].name, "Paint");
  EXPECT_EQ(t.apps[2].name, "Installed");
  EXPECT_EQ(list->currentRow(), 0);
  // Saved at once.
  pb::PluginTable stored;
  EXPECT_EQ(pb::LoadPluginApplicationList(pb::barState().place, pb::kPluginCapacity, stored), 3u);
  EXPECT_EQ(stored.apps[0].name, "Mail");
  // Adding selects the new, last item.
  click(d.GetDlgItem<QPushButton>(ctl::kAdd));
  EXPECT_EQ(t.count, 4u);
  EXPECT_EQ(list->currentRow(), 2);
  EXPECT_EQ(list->currentItem()->text(), "New");
  // A double click modifies.
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  QPoint first = list->visualItemRect(list->item(0)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
  QCoreApplication::processEvents();
  EXPECT_EQ(runs, 2);
  // Delete asks first; No keeps it, Yes deletes.
  list->setCurrentRow(0);
  script.messageBox(plat::ui::id::No, "May I delete 'Mail' ?");
  click(d.GetDlgItem<QPushButton>(ctl::kDelete));
  EXPECT_EQ(t.count, 4u);
  EXPECT_TRUE(d.GetDlgItem<QPushButton>(ctl::kClose)->isEnabled());
  script.messageBox(plat::ui::id::Yes);
  click(d.GetDlgItem<QPushButton>(ctl::kDelete));
  EXPECT_EQ(t.count, 3u);
  EXPECT_EQ(t.apps[0].name, "Paint");
  EXPECT_EQ(script.asked().back().caption, "Delete a sending place");
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(DialogTest, TheExportOpensTheSetupDialogUnderTheGuard) {
  addRecord("Paint");
  QWidget owner;
  plat::message::HWND ownerWnd = plat::ui::attachWindowHandle(&owner, "Owner");
  bool guarded = false;
  QString caption;
  // Closed again as soon as it runs; meanwhile the guard is held.
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    caption = modal->windowTitle();
    guarded = !pb::takeSetupGuard(pb::barState().place, ownerWnd);
    modal->close();
  });
  EXPECT_EQ(pb::openSetupDialog(ownerWnd), 1);
  EXPECT_EQ(caption, "Setup of a sending place");
  EXPECT_TRUE(guarded);
  EXPECT_TRUE(pb::takeSetupGuard(pb::barState().place, ownerWnd));
  pb::releaseSetupGuard(pb::barState().place);
}

// After a logout (a forced end) the set-up does not open: the export says
// it was not shown, and its guard is let go.
TEST_F(DialogTest, AfterALogoutTheExportSaysTheSetupDialogWasNotShown) {
  addRecord("Paint");
  QWidget owner;
  plat::message::HWND ownerWnd = plat::ui::attachWindowHandle(&owner, "Owner");
  testkit::SignalledProgram signalled("SetupEndProbe", "probe");
  ASSERT_TRUE(signalled.started);
  plat::ui::Application& program = signalled.application;
  QWidget main;
  main.show();
  program.markMainWindow(&main);
  ::raise(SIGTERM);
  ASSERT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents();
    return !main.isVisible();
  }));
  bool opened = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = true;
      modal->close();
    }
  });
  testing::internal::CaptureStderr();
  EXPECT_EQ(pb::openSetupDialog(ownerWnd), 0);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(opened);
  EXPECT_NE(told.find("is not opened"), std::string::npos) << told;
  EXPECT_TRUE(pb::takeSetupGuard(pb::barState().place, ownerWnd));
  pb::releaseSetupGuard(pb::barState().place);
  program.markMainWindow(nullptr);
}

TEST_F(DialogTest, AFullOrInstallerOnlyListLimitsTheButtons) {
  for (int i = 0; i < 3; ++i) addRecord("Installed " + std::to_string(i), 1);
  {
    pb::SetupDialog d(nullptr, [](QWidget*, pb::PlaceMode, uint32_t) { return false; });
    EXPECT_TRUE(d.listed().empty());
    for (int id : {ctl::kDelete, ctl::kModify, ctl::kUp, ctl::kDown}) {
      EXPECT_FALSE(d.GetDlgItem<QPushButton>(id)->isEnabled()) << id;
    }
    EXPECT_TRUE(d.GetDlgItem<QPushButton>(ctl::kAdd)->isEnabled());
  }
  while (pb::barState().table.count < 24) addRecord("Place");
  pb::SetupDialog d(nullptr, [](QWidget*, pb::PlaceMode mode, uint32_t index) {
    if (mode == pb::PlaceMode::Add) {
      pb::barState().table.apps[index].name = "Last";
      ++pb::barState().table.count;
    }
    return true;
  });
  click(d.GetDlgItem<QPushButton>(ctl::kAdd));
  EXPECT_FALSE(d.GetDlgItem<QPushButton>(ctl::kAdd)->isEnabled());
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Yes);
  click(d.GetDlgItem<QPushButton>(ctl::kDelete));
  EXPECT_TRUE(d.GetDlgItem<QPushButton>(ctl::kAdd)->isEnabled());
}

}  // namespace
