// The send options window on a real send panel, sheets and fax database:
// the cover-sheet page following the choice made elsewhere, OK, Apply and
// Cancel, the device's choices, and the folder buttons with the catalogue
// dialogs and their boxes.
#include "panel_fixture.h"
#include "support.h"

#include <dispatcher/panel/option_panel.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/panel/sheet_dialogs.h>
#include <dispatcher/startup.h>

#include <coverlet/cover_sheet.h>

#include <plat/path.h>
#include <plat/profile.h>
#include <plat/ui/cursors.h>
#include <plat/ui/message_box.h>
#include <plat/ui/screen.h>
#include <plat/ui/script.h>
#include <testkit/busy_cursors.h>
#include <testkit/fixture.h>
#include <testkit/own_process.h>
#include <testkit/qt_app.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace dispatcher {
namespace {

using plat::ui::script::DialogDriver;
using plat::ui::script::Script;
namespace op = options;

class OptionPanelTest : public testing::PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    setOptions({{"CrossFile", "Offer.psf"}, {"CrossAddition", "1"}, {"CrossAdditionSec", "1"}});
    for (const char* name : {"Offer.psf", "Plain.psf"}) writeSheet(name, 0);
    sql("INSERT INTO datFolda VALUES (1, 'Quotes', 1), (2, 'Empty', 1), (3, 'Other country', 81);"
        "INSERT INTO datCoverlet VALUES (0, 'Offer.psf', 1, ''), (1, 'Plain.psf', 0, ''), (2, 'Gone.psf', 1, '')");
  }
  std::string query(const std::string& select) {
    return testkit::runTool({"sqlite3", plat::path::join(folder, "DeDid.mdb"), select}).out;
  }
  OptionPanel& options() { return panel->optionPanel(); }
  template <class W>
  W* control(int id) {
    return options().findChild<W*>(QString::number(id));
  }
  std::vector<std::string> nodes() {
    std::vector<std::string> out;
    QTreeWidgetItem* root = control<QTreeWidget>(op::kTreeView1)->topLevelItem(0);
    if (!root) return out;
    out.push_back(root->text(0).toStdString());
    for (int i = 0; i < root->childCount(); ++i) out.push_back(root->child(i)->text(0).toStdString());
    return out;
  }
  std::vector<std::string> sheets() {
    std::vector<std::string> out;
    auto* list = control<QTreeWidget>(op::kListView1);
    for (int i = 0; i < list->topLevelItemCount(); ++i) out.push_back(list->topLevelItem(i)->text(0).toStdString());
    return out;
  }
  std::string selectedSheet() {
    const QList<QTreeWidgetItem*> chosen = control<QTreeWidget>(op::kListView1)->selectedItems();
    return chosen.size() == 1 ? chosen.front()->text(0).toStdString() : std::string(chosen.empty() ? "" : "several");
  }
  void clickNode(int index) {
    auto* tree = control<QTreeWidget>(op::kTreeView1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    QTreeWidgetItem* node = index == 0 ? root : root->child(index - 1);
    ASSERT_NE(node, nullptr);
    tree->setCurrentItem(node);
    emit tree->itemClicked(node, 0);
  }
  std::string label1() { return control<QLabel>(op::kLabel1)->text().toStdString(); }
};

TEST_F(OptionPanelTest, TheCoverSheetPageFollowsTheChoiceMadeElsewhere) {
  openPanel();
  // A choice in the send panel's list loads the window without showing it.
  auto* combo = panel->findChild<QComboBox*>(QString::number(panel::kCombo1));
  combo->setCurrentIndex(combo->findText("Plain.psf"));
  ASSERT_TRUE(panel->optionPanelLoaded());
  EXPECT_FALSE(options().isVisible());
  EXPECT_EQ(nodes(), (std::vector<std::string>{"Cover sheets", s.labels.get("CrossSelect2"), "Quotes", "Empty"}));
  EXPECT_EQ(sheets(), (std::vector<std::string>{"Offer.psf", "Plain.psf", "Gone.psf"}));
  EXPECT_EQ(label1(), "Plain.psf");

  struct Case {
    bool usable;
    int32_t mode;
    int16_t sec;
    const char* chosen;
    bool none, modesEnabled, editor;
    int modeChecked;
    const char* label;
    const char* selected;
  };
  const std::string noSheet = s.labels.get("CrossSelect2");
  for (const Case& c : {
           Case{true, 0, 1, "Offer.psf", false, true, true, 1, "Offer.psf", "Offer.psf"},  // the mode to return to
           Case{true, 1, 0, "Missing.psf", false, true, true, 0, "Missing.psf", ""},        // not listed: nothing selected
           Case{true, kCoverNone, 1, "", true, false, true, 0, noSheet.c_str(), ""},  // the mode buttons keep their values
           Case{false, kCoverNone, 0, "Offer.psf", true, false, false, 0, "Offer.psf", "Offer.psf"},
           Case{false, 1, 0, "Offer.psf", false, true, true, 1, "Offer.psf", "Offer.psf"},
       }) {
    SCOPED_TRACE(std::string(c.chosen) + " mode " + std::to_string(c.mode));
    clickNode(2);  // a folder of its own listed before
    control<QPushButton>(op::kCommand2 + 2)->setEnabled(true);
    panel->coverSheet().rendered = c.usable;
    panel->options().crossAddition = c.mode;
    panel->options().crossAdditionSec = c.sec;
    s.settings.coverSheetName = c.chosen;
    options().showCoverSheetOption();
    EXPECT_FALSE(options().filling());
    EXPECT_EQ(control<QRadioButton>(op::kOption5)->isChecked(), c.none);
    EXPECT_TRUE(control<QRadioButton>(op::kOption1 + c.modeChecked)->isChecked());
    EXPECT_EQ(control<QRadioButton>(op::kOption1)->isEnabled(), c.modesEnabled);
    EXPECT_EQ(control<QPushButton>(op::kCommand1)->isEnabled(), c.editor);
    EXPECT_EQ(label1(), c.label);
    EXPECT_EQ(selectedSheet(), c.selected);
    // Apply is disabled only after a failed rendering.
    EXPECT_EQ(control<QPushButton>(op::kCommand2 + 2)->isEnabled(), c.usable);
    if (c.usable && !c.none) {
      EXPECT_EQ(sheets().size(), 3u);  // every sheet, from the root
    }
    if (!c.usable) {
      EXPECT_EQ(sheets(), (std::vector<std::string>{"Offer.psf", "Gone.psf"}));  // not refilled
    }
  }
}

TEST_F(OptionPanelTest, OkApplyAndCancelTakeTheControlsOrNothing) {
  plat::profile::writeString("Option", "Size", "1", plat::path::join(folder, "SDset.lst"));
  openPanel();
  s.capabilities = {1, 1, 1, 1, 1, 0, 1};  // no B4
  panel->showOptionPanel();
  QPointer<OptionPanel> window = &options();
  window->applyDeviceCapabilities();
  window->showOptions();  // as at its activation
  EXPECT_FALSE(control<QRadioButton>(op::kOption2 + 1)->isEnabled());
  EXPECT_TRUE(control<QRadioButton>(op::kOption2 + 0)->isChecked());  // the stored B4 shows as A4
  auto* apply = control<QPushButton>(op::kCommand2 + 2);
  EXPECT_FALSE(apply->isEnabled());
  auto* tabs = control<QTabBar>(op::kTabStrip1);
  // Ctrl+Tab and Ctrl+Shift+Tab step through the pages from any control,
  // round from the last to the first.
  window->activateWindow();
  QApplication::processEvents();
  std::vector<int> shown;
  for (const bool back : {false, false, false, false, true}) {
    QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
    QTest::keyClick(focused, back ? Qt::Key_Backtab : Qt::Key_Tab,
                    back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    shown.push_back(tabs->currentIndex());
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 0, 3}));
  tabs->setCurrentIndex(0);

  // Cancel after changes: nothing taken, the file as it was.
  const std::string file = plat::path::join(folder, "SDset.lst");
  tabs->setCurrentIndex(1);
  control<QRadioButton>(op::kOption2 + 2)->click();
  EXPECT_TRUE(apply->isEnabled());
  QTest::mouseClick(control<QPushButton>(op::kCommand2 + 1), Qt::LeftButton);
  ASSERT_TRUE(testkit::waitUntil([&] {
    QApplication::processEvents();
    return window.isNull();
  }));
  EXPECT_EQ(panel->options().size, 1);
  EXPECT_EQ(plat::profile::getText("Option", "Size", "", file), "1");

  // Apply: taken, written, the window stays with Apply disabled.
  panel->showOptionPanel();
  window = &options();
  window->showOptions();
  apply = control<QPushButton>(op::kCommand2 + 2);
  tabs = control<QTabBar>(op::kTabStrip1);
  tabs->setCurrentIndex(1);
  control<QRadioButton>(op::kOption2 + 2)->click();
  tabs->setCurrentIndex(2);
  control<QRadioButton>(op::kOption3 + 2)->click();
  tabs->setCurrentIndex(0);
  clickNode(1);  // no cover sheet
  EXPECT_EQ(label1(), s.labels.get("CrossSelect2"));
  QTest::mouseClick(apply, Qt::LeftButton);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(apply->isEnabled());
  EXPECT_EQ(panel->options().size, 2);
  EXPECT_EQ(plat::profile::getText("Option", "Size", "", file), "2");
  EXPECT_EQ(panel->options().crossAddition, kCoverNone);
  EXPECT_FALSE(panel->textBoxUsable(0));
  auto* label5 = panel->findChild<QLabel*>(QString::number(panel::kLabel5));
  EXPECT_EQ(label5->text().toStdString(), panel->options().paperSizeText);
  EXPECT_NE(panel->options().paperSizeText.find(s.labels.get("Size2")), std::string::npos);
  EXPECT_NE(panel->options().resolutionText.find(s.labels.get("Kaizoudo3")), std::string::npos);

  // A sheet again, then OK: mode 1 back, the boxes by its frames, closed.
  clickNode(0);
  auto* list = control<QTreeWidget>(op::kListView1);
  list->setCurrentItem(list->topLevelItem(1));
  emit list->itemClicked(list->topLevelItem(1), 0);
  EXPECT_EQ(label1(), "Plain.psf");
  QTest::mouseClick(control<QPushButton>(op::kCommand2 + 0), Qt::LeftButton);
  ASSERT_TRUE(testkit::waitUntil([&] {
    QApplication::processEvents();
    return window.isNull();
  }));
  EXPECT_EQ(panel->options().crossAddition, 1);
  EXPECT_EQ(panel->chosenCoverSheet(), "Plain.psf");
  EXPECT_TRUE(panel->textBoxUsable(0));
  auto* combo = panel->findChild<QComboBox*>(QString::number(panel::kCombo1));
  EXPECT_EQ(combo->currentText().toStdString(), "Plain.psf");
}

TEST_F(OptionPanelTest, FolderButtonsRunTheCatalogueDialogsAndKeepTheTree) {
  openPanel();
  OptionPanel& window = options();
  Script script;
  // A listed sheet whose file is gone cannot be chosen.
  auto* list = control<QTreeWidget>(op::kListView1);
  list->setCurrentItem(list->topLevelItem(2));
  script.messageBox(plat::ui::id::Ok, s.labels.get("Message16"));
  window.selectSheet();
  EXPECT_NE(label1(), "Gone.psf");

  // New folder: the tree rebuilt with it, the expanded root kept.
  clickNode(2);
  script.dialog(s.labels.get("CoverSheet16"), [&](DialogDriver& dlg) {
    dlg.type(SheetFolderDialog::IdName, "Letters");
    dlg.click(plat::ui::IDOK);
  });
  QTest::mouseClick(control<QPushButton>(op::kCommand3 + 0), Qt::LeftButton);
  EXPECT_EQ(nodes().back(), "Letters");
  EXPECT_TRUE(control<QTreeWidget>(op::kTreeView1)->topLevelItem(0)->isExpanded());
  EXPECT_EQ(control<QTreeWidget>(op::kTreeView1)->currentItem()->text(0).toStdString(), "Quotes");

  // A folder with sheets is refused; an empty one goes after the question.
  ASSERT_EQ(window.chosenFolderId(), 1);
  script.messageBox(plat::ui::id::Ok, s.labels.get("Message68"));
  QTest::mouseClick(control<QPushButton>(op::kCommand3 + 1), Qt::LeftButton);
  EXPECT_EQ(nodes().size(), 5u);
  clickNode(4);
  ASSERT_EQ(window.chosenFolderId(), 3);
  EXPECT_TRUE(control<QPushButton>(op::kCommand3 + 1)->isEnabled());
  script.messageBox(plat::ui::id::Cancel, s.labels.get("Message70"));
  QTest::mouseClick(control<QPushButton>(op::kCommand3 + 1), Qt::LeftButton);
  EXPECT_EQ(nodes().size(), 5u);
  script.messageBox(plat::ui::id::Ok, s.labels.get("Message70"));
  QTest::mouseClick(control<QPushButton>(op::kCommand3 + 1), Qt::LeftButton);
  // The last node gone: the root selected, every sheet listed.
  EXPECT_EQ(nodes().size(), 4u);
  EXPECT_EQ(control<QTreeWidget>(op::kTreeView1)->currentItem(), control<QTreeWidget>(op::kTreeView1)->topLevelItem(0));
  EXPECT_EQ(sheets().size(), 3u);
  EXPECT_FALSE(control<QPushButton>(op::kCommand3 + 1)->isEnabled());
  EXPECT_EQ(query("SELECT countrycode FROM datFolda WHERE foldaid = 3"), "81\n");

  // Rename the chosen folder; register a sheet into it, the list refilled.
  clickNode(3);
  script.dialog(s.labels.get("CoverSheet17"), [&](DialogDriver& dlg) {
    EXPECT_EQ(dlg.text(SheetFolderDialog::IdName), "Empty");
    dlg.type(SheetFolderDialog::IdName, "Forms");
    dlg.click(plat::ui::IDOK);
  });
  QTest::mouseClick(control<QPushButton>(op::kCommand3 + 2), Qt::LeftButton);
  EXPECT_EQ(nodes()[3], "Forms");
  // A file that SheetKit cannot draw is refused; a real sheet is registered.
  writeSheet("Fresh.psf", 0);
  ASSERT_TRUE(testkit::writeFile(plat::path::join(plat::path::join(folder, "common"), "Broken.psf"), "x"));
  script.dialog(s.labels.get("CoverSheet1"), [&](DialogDriver& dlg) {
    const std::vector<std::string> files = dlg.items(SheetRegisterDialog::IdFiles);
    auto choose = [&](const char* name) {
      const auto at = std::find(files.begin(), files.end(), name);
      ASSERT_NE(at, files.end()) << name;
      dlg.choose(SheetRegisterDialog::IdFiles, static_cast<int>(at - files.begin()));
    };
    dlg.choose(SheetRegisterDialog::IdFolders, 1);
    choose("Broken.psf");
    script.messageBox(plat::ui::id::Ok, s.labels.get("Message65") + "\n" + s.labels.get("Message81"));
    dlg.click(plat::ui::IDOK);
    EXPECT_TRUE(dlg.isOpen());
    choose("Fresh.psf");
    dlg.click(plat::ui::IDOK);
  });
  QTest::mouseClick(control<QPushButton>(op::kCommand3 + 3), Qt::LeftButton);
  EXPECT_EQ(sheets(), std::vector<std::string>{"Fresh.psf"});
  EXPECT_EQ(script.unanswered(), 0u);
}

// A new folder and a folder's delete while another connection holds the
// fax database's write lock: each waits under the wait cursor until the
// lock goes (after three pauses of the busy wait), does its work, and the
// cursor is the usual one again.
TEST_F(OptionPanelTest, FolderWritesWaitingForAHeldLockShowTheWaitCursor) {
  openPanel();
  const auto whileHeld = [&](const char* what, int button) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(dbfixture::waitsUnderTheWaitCursor(plat::path::join(folder, "DeDid.mdb"), [&] {
      QTest::mouseClick(control<QPushButton>(op::kCommand3 + button), Qt::LeftButton);
    }));
  };
  Script script;
  script.dialog(s.labels.get("CoverSheet16"), [&](DialogDriver& dlg) {
    dlg.type(SheetFolderDialog::IdName, "Letters");
    dlg.click(plat::ui::IDOK);
  });
  whileHeld("new folder", 0);
  EXPECT_EQ(query("SELECT COUNT(*) FROM datFolda WHERE foldaname = 'Letters'"), "1\n");
  const std::vector<std::string> shown = nodes();
  clickNode(static_cast<int>(std::find(shown.begin(), shown.end(), "Empty") - shown.begin()));
  ASSERT_EQ(options().chosenFolderId(), 2);
  script.messageBox(plat::ui::id::Ok, s.labels.get("Message70"));
  whileHeld("delete", 1);
  EXPECT_EQ(query("SELECT COUNT(*) FROM datFolda WHERE foldaid = 2 AND countrycode = 1"), "0\n");
  EXPECT_EQ(script.unanswered(), 0u);
}

// The send options on a screen of 800 x 600 pixels, in a process of their
// own; the test's own process only starts it.
using OptionPanelOnASmallScreen = testkit::OnScreen<OptionPanelTest, 800, 600>;

// The window opens over the panel at the size its controls need, whole on
// the screen wherever the panel stands, a panel at the screen's corner too.
TEST_F(OptionPanelOnASmallScreen, OpensOverThePanelWholeOnTheScreen) {
  if (!here) return;
  openPanel();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (const QPoint corner : {screen.topLeft() + QPoint(20, 20), screen.bottomRight() - QPoint(60, 60)}) {
    panel->window()->move(corner);
    panel->showOptionPanel();
    QApplication::processEvents();
    const QRect shown = options().frameGeometry();
    SCOPED_TRACE(std::to_string(shown.x()) + "," + std::to_string(shown.y()));
    EXPECT_TRUE(screen.contains(QRect(shown.topLeft(), options().size()))) << shown.width() << "x" << shown.height();
    // Every page shown in turn, the window as large as each needs.
    auto* tabs = control<QTabBar>(op::kTabStrip1);
    for (int page = 0; page < tabs->count(); ++page) {
      tabs->setCurrentIndex(page);
      QApplication::processEvents();
      EXPECT_TRUE(screen.contains(QRect(options().pos(), options().size()))) << page;
    }
    options().close();
    ASSERT_TRUE(pump([&] { return !panel->optionPanelLoaded(); }));
  }
  // Room round it: its middle on the panel's.
  panel->window()->resize(std::min(screen.width(), 700), std::min(screen.height(), 500));
  panel->window()->move(screen.topLeft());
  panel->showOptionPanel();
  QApplication::processEvents();
  const QPoint middle = panel->mapToGlobal(panel->rect().center());
  const QPoint shownMiddle = options().geometry().center();
  // (Its page may widen it after it shows.)
  EXPECT_TRUE(std::abs(shownMiddle.x() - middle.x()) < options().width() / 4 &&
              std::abs(shownMiddle.y() - middle.y()) < options().height() / 4)
      << shownMiddle.x() << "," << shownMiddle.y() << " against " << middle.x() << "," << middle.y();
  options().close();
  ASSERT_TRUE(pump([&] { return !panel->optionPanelLoaded(); }));
}

TEST_F(OptionPanelTest, TheEditorStartsWithTheSheetAsOneArgumentAndAMissingDatabaseIsReported) {
  const std::string log = rootPath("started.log");
  ::setenv("DISPATCHER_STAND_IN_LOG", log.c_str(), 1);
  openPanel();
  const std::string editor = plat::path::join(folder, "Coverlet.exe");
  std::filesystem::remove(editor);
  std::filesystem::create_symlink(testing::helperPath("dispatcher_stand_in"), editor);
  s.settings.coverletExe = editor;
  s.settings.coverSheetName = "My \"offer\"; $(x).psf";  // never read by a shell
  panel->showOptionPanel();
  options().showOptions();
  QTest::mouseClick(control<QPushButton>(op::kCommand1), Qt::LeftButton);
  std::string started;
  ASSERT_TRUE(testkit::waitUntil([&] {
    std::ifstream in(log);
    return static_cast<bool>(std::getline(in, started));
  }));
  EXPECT_EQ(started.substr(started.rfind('|') + 1), s.settings.coverSheetName);
  EXPECT_EQ(started.substr(0, started.find('|')), "Coverlet.exe");
  options().close();
  ASSERT_TRUE(testkit::waitUntil([&] {
    QApplication::processEvents();
    return !panel->optionPanelLoaded();
  }));

  // The database gone: the box once for the tree and once for the list, both empty.
  std::filesystem::remove(s.settings.database);
  Script script;
  script.messageBox(plat::ui::id::Ok, s.labels.get("Message27")).messageBox(plat::ui::id::Ok, s.labels.get("Message27"));
  options();
  EXPECT_TRUE(nodes().empty());
  EXPECT_TRUE(sheets().empty());
  EXPECT_EQ(script.unanswered(), 0u);
}

}  // namespace
}  // namespace dispatcher
