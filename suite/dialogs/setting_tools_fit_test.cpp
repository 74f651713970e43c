// The device setting tools' main windows on an installed suite root against
// the shipped simulated device, at the desktop's font and at a font a
// quarter larger: the settings editor on every page of its tree, the
// service mode's password box and pages included, the address-book editor
// and the status monitor on every tab, each checked for fit as the
// catalog's dialogs are.
#include <testkit/shipped_device_fixture.h>

#include <dialbook/dialbook_app.h>
#include <dialbook/dialbook_dlg.h>
#include <prefs/prefs_app.h>
#include <prefs/prefs_dlg.h>
#include <prefs/service_dlg.h>
#include <sentinel/sentinel_app.h>
#include <sentinel/sentinel_dlg.h>

#include <plat/ui/column_titles.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/grid.h>
#include <plat/ui/message_box.h>
#include <plat/ui/screen.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/testing.h>

#include <testkit/artefacts.h>
#include <testkit/own_process.h>
#include <testkit/qt_app.h>

#include <QScreen>
#include <QHeaderView>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "fit_check.h"

namespace {

namespace sc = plat::ui::script;
using dialbook::CDialbookDlg;
using prefs::CPrefsDlg;

// The setting tools on an installed suite root against the shipped device.
class SettingTools : public testkit::ShippedDeviceEditorTest {
 protected:
  SettingTools() : ShippedDeviceEditorTest("SETNG_EN.LOG") {}
  // Runs the address-book editor with `check` on its main window, then
  // ends it.
  void inAddressBook(const std::function<void(CDialbookDlg&)>& check) {
    sc::Script script;
    dialbook::CDialbookApp app({kDevice});
    script.dialog(std::string(kDevice) + " - Device Address Book", [&](sc::DialogDriver& d) {
      auto& dlg = *static_cast<CDialbookDlg*>(d.dialog());
      check(dlg);
      dlg.EndDialog(plat::ui::IDCANCEL);
    });
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_EQ(script.unanswered(), 0u);
  }
};

// As SettingTools, keeping the screenshots beside the build, not in the
// installed root, and checking that the screen is the smallest one.
class SettingToolsPictured : public SettingTools {
 protected:
  void SetUp() override {
    ::setenv("NORVALENT_ARTEFACT_DIR", testkit::artefactFolder().c_str(), 0);
    SettingTools::SetUp();
    const plat::ui::ScreenSize screen = plat::ui::primaryScreenSize();
    ASSERT_EQ(QSize(screen.width, screen.height),
              QSize(plat::ui::kSmallestScreen.width, plat::ui::kSmallestScreen.height));
  }
};

// The editors in a process of their own on a screen of `Width` x `Height`.
template <int Width, int Height>
using SettingToolsOnScreen = testkit::OnScreen<SettingTools, Width, Height>;

// Each test runs in a process of its own on a screen of the smallest size
// the suite runs on (the offscreen platform's own screen is higher), so
// that the windows fit themselves to the screen the check measures.
class SettingToolsFit
    : public testkit::OnScreen<SettingToolsPictured, plat::ui::kSmallestScreen.width, plat::ui::kSmallestScreen.height>,
      public testing::WithParamInterface<double> {};

// The paths of the tree's entries that show a page in the window; entries
// that start another program or a file dialog are left out.
void pagePaths(const QTreeWidgetItem* item, const std::vector<std::string>& skipped, std::vector<int>& path,
               std::vector<std::vector<int>>& out) {
  for (int i = 0; i < item->childCount(); ++i) {
    path.push_back(i);
    const std::string text = item->child(i)->text(0).toStdString();
    if (std::find(skipped.begin(), skipped.end(), text) == skipped.end()) out.push_back(path);
    pagePaths(item->child(i), skipped, path, out);
    path.pop_back();
  }
}

// The names of the definition's entries of `jobs`.
std::vector<std::string> entriesOf(const prefs::ItemTree& tree, const std::vector<std::string>& jobs) {
  std::vector<std::string> names;
  for (size_t i = 0; i < tree.Count(); ++i)
    if (std::find(jobs.begin(), jobs.end(), tree.job[i]) != jobs.end()) names.push_back(tree.name[i]);
  return names;
}

void checkEveryPage(CPrefsDlg& dlg, prefs::CPrefsApp& app, double scale, const std::string& mode) {
  const std::vector<std::string> jobs{"StartAddress", "BinarySend"};
  std::vector<std::string> skipped = entriesOf(app.Setting().UserItems, jobs);
  for (const std::string& s : entriesOf(app.Setting().ServiceItems, jobs)) skipped.push_back(s);
  auto* tree = dlg.GetDlgItem<QTreeWidget>(CPrefsDlg::kTreeId);
  std::vector<int> path;
  std::vector<std::vector<int>> paths;
  pagePaths(tree->invisibleRootItem(), skipped, path, paths);
  ASSERT_FALSE(paths.empty());
  for (const std::vector<int>& p : paths) {
    sc::ControlDriver(&dlg, CPrefsDlg::kTreeId).clickTreeItem(p);
    suite::checkFit("Prefs/" + mode + tree->currentItem()->text(0).toStdString(), scale, dlg);
  }
}

TEST_P(SettingToolsFit, EveryPageOfTheSettingsEditorFits) {
  if (!here) return;
  const suite::ScaledFont font(GetParam());
  sc::Script script;
  prefs::CPrefsApp app({kDevice});
  bool shown = false;
  script.dialog(std::string(kDevice) + " - Device Settings", [&](sc::DialogDriver& d) {
    shown = true;
    auto& dlg = *static_cast<CPrefsDlg*>(d.dialog());
    checkEveryPage(dlg, app, GetParam(), "");
    // The progress window of a transfer, part way.
    dlg.BeginProgress("Binary Send");
    dlg.ProgressCallback(1200, 4096);
    if (QWidget* progress = dlg.ProgressWindow()) suite::checkFit("Prefs/Transfer progress", GetParam(), *progress);
    else ADD_FAILURE() << "no progress window";
    dlg.EndProgress();
    script.dialog("Service Mode", [&](sc::DialogDriver& s) {
      suite::checkFit("Prefs/Service Mode", GetParam(), *s.dialog());
      s.type(prefs::CServiceManDlg::kPasswordId, "MFP").click(plat::ui::id::Ok);
    });
    QTest::mouseDClick(dlg.GetDlgItem(CPrefsDlg::kModelIconId), Qt::RightButton);
    ASSERT_TRUE(app.ServiceMode());
    checkEveryPage(dlg, app, GetParam(), "service/");
    dlg.EndDialog(plat::ui::IDCANCEL);
  });
  EXPECT_EQ(app.InitInstance(), 0);
  EXPECT_TRUE(shown);
}

TEST_P(SettingToolsFit, EveryTabOfTheAddressBookEditorFits) {
  if (!here) return;
  const suite::ScaledFont font(GetParam());
  sc::Script script;
  dialbook::CDialbookApp app({kDevice});
  bool shown = false;
  script.dialog(std::string(kDevice) + " - Device Address Book", [&](sc::DialogDriver& d) {
    shown = true;
    auto& dlg = *static_cast<CDialbookDlg*>(d.dialog());
    auto* tabs = dlg.GetDlgItem<QTabBar>(CDialbookDlg::kTabId);
    ASSERT_GT(tabs->count(), 0);
    for (int tab = 0; tab < tabs->count(); ++tab) {
      sc::ControlDriver(&dlg, CDialbookDlg::kTabId).clickItem(tab);
      suite::checkFit("Dialbook/" + tabs->tabText(tab).toStdString(), GetParam(), dlg);
    }
    // The window ends within its room, the tab row the left margin short
    // of its right edge.
    EXPECT_LE(dlg.width(), plat::ui::screenRoom(dlg).width());
    EXPECT_EQ(tabs->geometry().right() + 1 + tabs->x(), dlg.width());
    dlg.EndDialog(plat::ui::IDCANCEL);
  });
  EXPECT_EQ(app.InitInstance(), 0);
  EXPECT_TRUE(shown);
}

TEST_P(SettingToolsFit, EveryTabOfTheStatusMonitorFits) {
  if (!here) return;
  const suite::ScaledFont font(GetParam());
  sentinel::CSentinelApp app(programFolder, {kDevice});
  ASSERT_TRUE(app.InitInstance());
  sentinel::CSentinelDlg& dlg = *app.MainWindow();
  ASSERT_TRUE(dlg.Tray().trigger(sentinel::CSentinelDlg::kCmdOpen));
  auto* tabs = dlg.GetDlgItem<QTabBar>(sentinel::CSentinelDlg::kTabs);
  ASSERT_NE(tabs, nullptr);
  for (int tab = 0; tab < tabs->count(); ++tab) {
    sc::ControlDriver(&dlg, sentinel::CSentinelDlg::kTabs).clickItem(tab);
    suite::checkFit("Sentinel/" + tabs->tabText(tab).toStdString(), GetParam(), dlg);
  }
}

using SettingToolsOnALargeScreen = SettingToolsOnScreen<1280, 1024>;
using SettingToolsOnASmallScreen =
    SettingToolsOnScreen<plat::ui::kSmallestScreen.width, plat::ui::kSmallestScreen.height>;

// On a screen with room for them, the editors at a larger font keep their
// whole layout: nothing is narrowed to the smallest screen's width.
TEST_F(SettingToolsOnALargeScreen, BothEditorsAtALargerFontKeepTheirWholeWidth) {
  if (!here) return;
  const suite::ScaledFont font(1.25);
  sc::Script script;
  {
    prefs::CPrefsApp app({kDevice});
    script.dialog(std::string(kDevice) + " - Device Settings", [&](sc::DialogDriver& d) {
      QWidget& dlg = *d.dialog();
      EXPECT_GT(dlg.width() + 8, plat::ui::kSmallestScreen.width);
      EXPECT_EQ(plat::ui::dialogFitFaults(dlg), std::vector<std::string>{});
      static_cast<CPrefsDlg&>(dlg).EndDialog(plat::ui::IDCANCEL);
    });
    EXPECT_EQ(app.InitInstance(), 0);
  }
  EXPECT_EQ(script.unanswered(), 0u);
  inAddressBook([](CDialbookDlg& dlg) {
    EXPECT_GT(dlg.width() + 8, plat::ui::kSmallestScreen.width);
    const QRect tabs = dlg.GetDlgItem(CDialbookDlg::kTabId)->geometry();
    EXPECT_EQ(tabs.width(), dlg.MapDialogRect({0, 0, 420, 0}).width());
    EXPECT_EQ(plat::ui::dialogFitFaults(dlg), std::vector<std::string>{});
  });
}

// In a font twice the desktop's the address-book editor cannot keep to the
// small screen; it narrows only as far as its rows and texts allow: the
// model name and the status line keep their room and end before the
// buttons and the state text moved in beside them.
TEST_F(SettingToolsOnASmallScreen, TheAddressBookEditorInAFontTwiceAsLargeKeepsItsTextsBesideTheButtons) {
  if (!here) return;
  const suite::ScaledFont font(2.0);
  inAddressBook([](CDialbookDlg& dlg) {
    const auto at = [&](int id) { return dlg.GetDlgItem(id)->geometry(); };
    const QRect name = at(CDialbookDlg::kModelNameId), status = at(CDialbookDlg::kStatusId);
    EXPECT_GE(name.width(), dlg.GetDlgItem(CDialbookDlg::kModelNameId)->sizeHint().width());
    EXPECT_GT(status.width(), dlg.MapDialogRect({0, 0, 60, 0}).width());
    for (int id : {CDialbookDlg::kOnlineOfflineId, CDialbookDlg::kVersionId, CDialbookDlg::kOnlineStateId}) {
      EXPECT_FALSE(name.intersects(at(id))) << id;
      EXPECT_FALSE(status.intersects(at(id))) << id;
    }
    EXPECT_EQ(plat::ui::dialogFitFaults(dlg), std::vector<std::string>{});
  });
}

// The small screen at a resolution of 120 dots an inch (the desktop's
// fonts a quarter larger, as a desktop set to that resolution has them).
class SettingToolsAt120Dpi : public SettingToolsOnASmallScreen {
 protected:
  SettingToolsAt120Dpi() {
    ::setenv("QT_FONT_DPI", "120", 1);
    ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  }
  ~SettingToolsAt120Dpi() override {
    ::unsetenv("QT_FONT_DPI");
    ::unsetenv("QT_ENABLE_HIGHDPI_SCALING");
  }
};

// On each tab with two grids the right one, narrower than its columns,
// still shows every column title whole inside its view, or scrolls
// sideways to it.
TEST_F(SettingToolsAt120Dpi, TheRightGridShowsItsColumnTitlesWhole) {
  if (!here) return;
  testkit::qtApp();
  ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 120);
  inAddressBook([](CDialbookDlg& dlg) {
    auto* tabs = dlg.GetDlgItem<QTabBar>(CDialbookDlg::kTabId);
    int checked = 0;
    for (int tab = 0; tab < tabs->count(); ++tab) {
      sc::ControlDriver(&dlg, CDialbookDlg::kTabId).clickItem(tab);
      QApplication::processEvents();
      std::vector<plat::ui::Grid*> grids;
      for (plat::ui::Grid* g : dlg.findChildren<plat::ui::Grid*>())
        if (g->isVisible()) grids.push_back(g);
      if (grids.size() != 2) continue;
      ++checked;
      const plat::ui::Grid& right =
          **std::max_element(grids.begin(), grids.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
      const QHeaderView& header = *right.horizontalHeader();
      const bool scrolls =
          right.horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && right.horizontalScrollBar()->maximum() > 0;
      for (int s = 0; s < header.count(); ++s) {
        const QString title = header.model()->headerData(s, Qt::Horizontal).toString();
        EXPECT_GE(header.sectionSize(s), plat::ui::columnTitleWidth(header, s)) << title.toStdString();
        if (!scrolls) {
          EXPECT_LE(header.sectionPosition(s) + header.sectionSize(s), header.width())
              << tabs->tabText(tab).toStdString() << ": " << title.toStdString() << " cut at the grid's edge";
        }
      }
    }
    EXPECT_GT(checked, 0);
  });
}

// The address-book editor, taller at 120 dots an inch, keeps to the small
// screen below a title bar: on every tab its grids end above the buttons,
// each button and grid whole inside the window.
TEST_F(SettingToolsAt120Dpi, TheAddressBookEditorKeepsItsHeightToTheScreen) {
  if (!here) return;
  testkit::qtApp();
  inAddressBook([](CDialbookDlg& dlg) {
    QApplication::processEvents();
    EXPECT_LE(dlg.height() + plat::ui::kTitleBarRoom, plat::ui::kSmallestScreen.height);
    EXPECT_EQ(plat::ui::dialogFitFaults(dlg), std::vector<std::string>{});
    const int buttonsTop = dlg.GetDlgItem(CDialbookDlg::kReadMfpId)->y();
    for (int id :
         {CDialbookDlg::kReadMfpId, CDialbookDlg::kSendMfpId, CDialbookDlg::kReadFileId, CDialbookDlg::kSaveFileId,
          CDialbookDlg::kInsertId, CDialbookDlg::kDeleteId, CDialbookDlg::kHelpId, CDialbookDlg::kExitId})
      EXPECT_TRUE(dlg.rect().contains(dlg.GetDlgItem(id)->geometry())) << id;
    auto* tabs = dlg.GetDlgItem<QTabBar>(CDialbookDlg::kTabId);
    for (int tab = 0; tab < tabs->count(); ++tab) {
      sc::ControlDriver(&dlg, CDialbookDlg::kTabId).clickItem(tab);
      QApplication::processEvents();
      for (const plat::ui::Grid* g : dlg.findChildren<plat::ui::Grid*>()) {
        if (!g->isVisible()) continue;
        const QRect r(g->mapTo(&dlg, QPoint(0, 0)), g->size());
        EXPECT_LT(r.bottom(), buttonsTop) << tabs->tabText(tab).toStdString();
      }
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Fonts, SettingToolsFit, testing::Values(1.0, 1.25),
                         [](const testing::TestParamInfo<double>& info) {
                           return std::string(info.param > 1.0 ? "larger_font" : "desktop_font");
                         });

}  // namespace
