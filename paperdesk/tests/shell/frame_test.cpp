// The main frame as a real window on the offscreen platform: its menu
// shapes read from the menu bar, accelerators by real keys, the refresh
// the message filter triggers, the layout of its panes and the plug-in bar
// row, the forwarders over recording panes, and a screenshot.
#include <paperdesk/app.h>
#include <plat/ui/beep.h>
#include <plat/ui/menu.h>
#include <plat/ui/script_frame.h>
#include <plat/ui/testing.h>
#include <testkit/artefacts.h>
#include <testkit/own_process.h>

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>

#include <cctype>

#include "frame_fixture.h"
#include "lnk_view.h"
#include <testkit/wait.h>

namespace {

namespace ui = plat::ui;
using paperdesk::CMainFrame;
namespace cmd = paperdesk::cmd;

// A menu as "command" / "-" (separator) / "[first command of the sub-menu...]" words.
std::string shape(const QMenu* m) {
  std::string out;
  for (int i = 0; i < ui::menuItemCount(m); ++i) {
    if (!out.empty()) out += ' ';
    if (const QMenu* sub = ui::subMenuAt(m, i)) out += "[" + shape(sub) + "]";
    else if (ui::isSeparatorAt(m, i)) out += "-";
    else out += std::to_string(ui::menuItemCommand(m, i));
  }
  return out;
}

class Frame : public pdtest::FrameTest {
 protected:
  QMenu* menu(int n) { return ui::menuBarMenu(frame().menuBar(), n); }
  void select(uint32_t documents, uint32_t pages) {
    app().selection().kind = documents ? 2 : 1;
    app().selection().selectedDocuments = documents;
    app().selection().selectedPages = pages;
    frame().UpdateMenuStatus();
  }
};

TEST_F(Frame, HasItsBarsPanesAndSplit) {
  CMainFrame& f = frame();
  f.resize(800, 600);
  f.show();
  QApplication::processEvents();
  EXPECT_EQ(ui::menuBarCount(f.menuBar()), 5);
  ASSERT_EQ(f.commandBars().size(), 1u);
  EXPECT_EQ(f.commandBars()[0]->buttonCount(), 36);
  int buttons = 0;
  for (int i = 0; i < 36; ++i) buttons += f.commandBars()[0]->commandAt(i) != 0;
  EXPECT_EQ(buttons, 25);
  // Each button shows its picture from the icon themes by its standard name.
  EXPECT_TRUE(plat::ui::barButtonsWithoutPictures(f).empty());
  testkit::keepScreenshot("paperdesk/tool_bar", *f.commandBars()[0]);
  for (QAction* a : f.commandBars()[0]->actions()) {
    if (a->isSeparator()) continue;
    EXPECT_FALSE(a->icon().name().isEmpty()) << a->toolTip().toStdString();
  }
  ASSERT_NE(f.statusPanes(), nullptr);
  EXPECT_EQ(f.statusPanes()->paneCount(), 4);
  // The tree takes a quarter of the width, the bar row 68 pixels.
  const std::vector<int> cols = f.mainSplitter()->paneSizes();
  EXPECT_NEAR(double(cols[0]) / (cols[0] + cols[1]), 0.25, 0.02);
  EXPECT_EQ(f.bar()->height(), paperdesk::kPluginRowHeight);
  EXPECT_TRUE(f.linkSplitter()->fixed());
}

TEST_F(Frame, TheImageFileLibraryLivesWithTheFrame) {
  frame();
  ASSERT_TRUE(app().scribe.initialised);
  using Init = uint32_t (*)(void*, const char*);
  const auto init = app().scribe.entry<Init>(paperdesk::ScribeEntry::ScribeInit);
  EXPECT_EQ(init(nullptr, app().scribe.configPath.c_str()), 0u);  // started once
  closeFrame();
  EXPECT_FALSE(app().scribe.initialised);
  ASSERT_EQ(init(nullptr, app().scribe.configPath.c_str()), 1u);  // ended with the frame
  app().scribe.entry<uint32_t (*)()>(paperdesk::ScribeEntry::ScribeExit)();
}

TEST_F(Frame, PaneWidthsAndTheBarBand) {
  using paperdesk::paneWidths;
  using paperdesk::pluginBand;
  EXPECT_EQ(paneWidths(800, 0), std::make_pair(200, 600));
  EXPECT_EQ(paneWidths(800, 900), std::make_pair(200, 600));  // wider than the window
  EXPECT_EQ(paneWidths(800, 800), std::make_pair(0, 800));
  EXPECT_EQ(paneWidths(800, 500), std::make_pair(300, 500));
  struct {
    int height, top, bottom;
  } bands[] = {{68, 4, 63}, {59, 0, 59}, {40, -9, 50}};
  for (const auto& b : bands) {
    EXPECT_EQ(pluginBand(b.height).top, b.top) << b.height;
    EXPECT_EQ(pluginBand(b.height).bottom, b.bottom) << b.height;
  }
}

// Starts and closes over one suite root as the program does: the settings
// read, the frame shown with a folder open, closed, the settings written.
// The folder tree's width while shown, the stored window width and the
// stored document-area width.
struct StartAndClose {
  int tree;
  uint32_t width, area;
};

class PaneWidthCycles : public Frame {
 protected:
  StartAndClose startAndClose() {
    CMainFrame& f = frame();
    log.answers["CloseOfFolderDocumentViewer"] = 0;  // no document open in the viewer
    app().SetCurrentSelection(1, 0, 0);
    f.show();
    QApplication::processEvents();
    const int tree = f.mainSplitter()->paneSizes()[0];
    f.close();
    EXPECT_FALSE(f.isVisible());
    closeFrame();
    app().ExitInstance();
    resetApp();
    uint32_t left = 0, right = 0, area = 0;
    EXPECT_EQ(programKey().queryDword("Window left position", left), plat::registry::Result::Ok);
    EXPECT_EQ(programKey().queryDword("Window right position", right), plat::registry::Result::Ok);
    EXPECT_EQ(programKey().queryDword("Document view area", area), plat::registry::Result::Ok);
    return {tree, right - left, area};
  }
  void storeWindow(int width, uint32_t area) {
    plat::registry::Key key = programKey();
    for (const char* name : {"Window left position", "Window top position", "Window right position",
                             "Window bottom position", "Document view area"})
      key.deleteValue(name);
    if (width) {
      key.setDword("Window left position", 10);
      key.setDword("Window top position", 20);
      key.setDword("Window right position", uint32_t(10 + width));
      key.setDword("Window bottom position", 520);
    }
    if (area) key.setDword("Document view area", area);
  }
};

// The tree gets W - D (W / 4 without a usable D) of the window W wide as
// created, whatever width the splitter's border and the window's frame
// (2 pixels a side on the offscreen platform) leave, and the area stored
// at the close (the window's outer width less the tree) gives it the
// same width at the next start.
TEST_F(PaneWidthCycles, TheTreeKeepsItsWidthStartAfterStart) {
  struct Case {
    const char* name;
    int width;      // the stored window width
    uint32_t area;  // the stored document-area width, 0 for none
    int tree;
  };
  const Case cases[] = {
      {"700 wide without area", 700, 0, 175},
      {"760 wide, area 500", 760, 500, 260},
      {"640 wide, area wider than the window", 640, 1000, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storeWindow(c.width, c.area);
    for (int turn = 0; turn < 3; ++turn) {
      const StartAndClose s = startAndClose();
      EXPECT_EQ(s.tree, c.tree) << "start " << turn;
      EXPECT_EQ(s.width, uint32_t(c.width)) << "start " << turn;
      EXPECT_EQ(s.area, uint32_t(c.width - c.tree)) << "start " << turn;
    }
  }
  // Without a stored window the frame takes its default client size, 800
  // wide, and the tree a quarter of it.
  storeWindow(0, 0);
  const StartAndClose first = startAndClose();
  EXPECT_EQ(first.tree, 200);
  EXPECT_EQ(first.area, first.width - 200);
}

TEST_F(Frame, MenuShapesFollowTheSettings) {
  // MajorVer 1, ExpandFunction 0: no share items, no Back up, no Arrange
  // Folder, no Refresh, Group plain, the Document menu ends with Page.
  replaceLine("MajorVer=2", "MajorVer=1");
  frame();
  EXPECT_EQ(shape(menu(0)),
            "32771 - 32772 32773 32774 32777 - 32781 32782 - 32783 32784 - [32810] - [32811 32812] - 32813");
  EXPECT_EQ(shape(menu(2)), "32823 32824 32825 - [32829 32830 32831 32832] 32826");
  EXPECT_EQ(shape(menu(3)).substr(0, 14), "32833 - 32834 ");
  EXPECT_EQ(ui::menuItemCommand(menu(3), 5), cmd::Group);
  EXPECT_EQ(ui::menuItemCount(menu(3)), 11);
  EXPECT_EQ(ui::menuItemText(menu(0), 0, ui::By::Position), "&New Folder...\tCtrl+N");
  EXPECT_EQ(ui::menuItemText(menu(1), 5, ui::By::Position), "&Delete\tDelete");
  // A rebuild keeps the shape.
  frame().UpdateMenuStatus();
  EXPECT_EQ(ui::menuItemCount(menu(0)), 18);
}

TEST_F(Frame, FullMenusWithEveryFunction) {
  replaceLine("ExpandFunction=0", "ExpandFunction=3");
  replaceLine("ConvertionPrinterDriverName=Norvalent Capture", "ConvertionPrinterDriverName=Capture");
  replaceLine("ConvertionPrinterDriverIniFile=capdrv.ini", "ConvertionPrinterDriverIniFile=capture.ini");
  frame();
  EXPECT_EQ(ui::menuItemCommand(menu(0), 2), cmd::ShareFolder);
  EXPECT_EQ(ui::menuItemCommand(menu(0), 9), cmd::Backup);
  EXPECT_EQ(ui::menuItemCount(menu(2)), 9);
  EXPECT_EQ(ui::menuItemCommand(menu(3), 12), cmd::AttachedFile);
  EXPECT_EQ(ui::menuItemText(menu(0), 2, ui::By::Position), "S&hare Folder...\tCtrl+H");
}

TEST_F(Frame, OneMultiPageDocumentGivesPageSubMenus) {
  frame();
  log.answers["GetImageTypes"] = 0x01;             // monochrome pages
  log.answers["GetImageTypeOfCurrentPage"] = 0x01;
  select(1, 3);
  EXPECT_EQ(shape(ui::subMenuAt(menu(3), 2)), "32834 32835");
  EXPECT_EQ(shape(ui::subMenuAt(menu(3), 3)), "[32836 32837] [32838 32839] [32840 32841]");
  EXPECT_EQ(shape(ui::subMenuAt(menu(3), 6)), "32843 32844");
  // Monochrome: slant, noise and invert per page; edge enhancement does not apply.
  EXPECT_EQ(shape(ui::subMenuAt(menu(3), 8)), "[32845 32846] 32847 [32849 32850] [32851 32852]");
  EXPECT_TRUE(ui::isMenuItemEnabled(menu(3), 10, ui::By::Position));
  // A second document: plain commands again.
  select(2, 4);
  EXPECT_EQ(ui::menuItemCommand(menu(3), 2), cmd::Duplicate);
  EXPECT_EQ(shape(ui::subMenuAt(menu(3), 3)), "32836 32838 32840");
  EXPECT_EQ(ui::menuItemCommand(menu(3), 6), cmd::UnGroup);
  EXPECT_FALSE(ui::isMenuItemEnabled(menu(3), 8, ui::By::Position));
  EXPECT_FALSE(ui::isMenuItemEnabled(menu(3), 10, ui::By::Position));
  // No document: Rotate and Group gray.
  select(0, 0);
  EXPECT_FALSE(ui::isMenuItemEnabled(menu(3), 3, ui::By::Position));
  EXPECT_FALSE(ui::isMenuItemEnabled(menu(3), 5, ui::By::Position));
  // One multi-page document again: its Rotate works, as the tool bar's does.
  select(1, 3);
  EXPECT_TRUE(ui::isMenuItemEnabled(menu(3), 3, ui::By::Position));
}

// Alt+F then B reaches one item of the File menu (Back up), not two.
TEST_F(Frame, FileMenuLettersReachOneItemEach) {
  replaceLine("ExpandFunction=0", "ExpandFunction=3");
  frame();
  int withB = 0;
  for (int i = 0; i < ui::menuItemCount(menu(0)); ++i) {
    const std::string item = ui::menuItemText(menu(0), i, ui::By::Position);
    const size_t mark = item.find('&');
    if (mark != std::string::npos && mark + 1 < item.size() && std::tolower(item[mark + 1]) == 'b') ++withB;
  }
  EXPECT_EQ(withB, 1);
}

TEST_F(Frame, OnePageDocumentWithSlantOnly) {
  frame();
  log.answers["GetImageTypes"] = 0x02;  // 16-level grey: only slant correction applies
  select(1, 1);
  EXPECT_EQ(shape(ui::subMenuAt(menu(3), 8)), "32845 32847 32849 32851");
  EXPECT_TRUE(ui::isMenuItemEnabled(menu(3), 8, ui::By::Position));
}

TEST_F(Frame, AcceleratorsByRealKeys) {
  struct Case {
    const char* majorVer;
    const char* expand;
    size_t entries;
  } cases[] = {{"1", "0", 17}, {"2", "0", 19}, {"2", "2", 20}};
  for (const Case& c : cases) {
    replaceLine("MajorVer=2", std::string("MajorVer=") + c.majorVer);
    replaceLine("ExpandFunction=0", std::string("ExpandFunction=") + c.expand);
    EXPECT_EQ(frame().ownAccelerators(), c.entries) << c.majorVer << c.expand;
    closeFrame();
    resetApp();
    writeConfig(testkit::readFile(pdtest::shippedConfig()));
  }
  // At the head of the shipped section, so that it is the key's first line.
  std::string text = testkit::readFile(pdtest::shippedConfig());
  const std::string section = "[Accelerator Key]\r\n";
  ASSERT_NE(text.find(section), std::string::npos);
  text.insert(text.find(section) + section.size(), "Open=q\r\n");
  writeConfig(text);
  CMainFrame& f = frame();
  select(1, 1);
  std::vector<int> ran;
  for (int id : {int(cmd::Open), int(cmd::Delete), 57601, int(cmd::Rename)})
    f.onCommand(id, [&ran, id] { ran.push_back(id); });
  f.show();
  QApplication::processEvents();
  ui::script::FrameDriver drive(f);
  drive.press('Q', Qt::ControlModifier).press('O', Qt::ControlModifier).press(0x2E).press(ui::vk::F2);
  EXPECT_EQ(ran, (std::vector<int>{cmd::Open, 57601, cmd::Delete, cmd::Rename}));
  EXPECT_EQ(ui::menuItemText(menu(0), 2, ui::By::Position), "&Open...\tCtrl+q");
  // While a name is edited in place the frame's own keys are off.
  ran.clear();
  EXPECT_EQ(app().DestroyAcceleratorTable(), 1);
  EXPECT_EQ(app().DestroyAcceleratorTable(), 0);
  drive.press('Q', Qt::ControlModifier).press(0x2E);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(app().CreateAcceleratorTable(), 1);
  drive.press('Q', Qt::ControlModifier);
  EXPECT_EQ(ran, (std::vector<int>{cmd::Open}));
}

TEST_F(Frame, RefreshesOnClicksAndOnMovesAfterTwoSeconds) {
  uint32_t now = 0xFFFFF000u;  // the tick count wraps on the way
  app().SetClock({[] { return paperdesk::LogStamp{}; }, [&] { return now; }});
  CMainFrame& f = frame();
  f.show();
  QApplication::processEvents();
  app().lastRefreshTick() = now;
  QWidget* area = f.area()->widget();
  const auto refreshes = [&] { return log.starting("UpdateShareFolder").size(); };
  const auto move = [&] {
    QMouseEvent e(QEvent::MouseMove, QPointF(10, 10), area->mapToGlobal(QPointF(10, 10)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(area, &e);
  };
  now += 2000;
  move();
  EXPECT_EQ(refreshes(), 0u);
  now += 1;  // 2001 ms, past the wrap
  move();
  EXPECT_EQ(refreshes(), 1u);
  move();
  EXPECT_EQ(refreshes(), 1u);
  QTest::mouseClick(area, Qt::LeftButton);
  EXPECT_EQ(refreshes(), 2u);
  EXPECT_TRUE(log.has("UpdateSelectFolder(1,0)"));
}

TEST_F(Frame, BarNoticesReachTheFrame) {
  CMainFrame& f = frame();
  select(1, 1);
  bool deleted = false;
  f.onCommand(cmd::Delete, [&] { deleted = true; });
  namespace msg = plat::message;
  const msg::HWND view = f.bar()->handle();
  const uint32_t beeps = ui::beepCount();
  for (uint32_t i : {0u, 1u, 2u}) msg::sendMessage(view, paperdesk::kPluginBase + i, 7, 0);
  msg::sendMessage(view, paperdesk::kPluginBase + 5, 0, 0);  // the pointer is on the print button
  EXPECT_EQ(f.GetPluginBarHitButton(), 2);
  // The dust box is empty: its button only beeps; print and the
  // application go to the selected documents.
  EXPECT_TRUE(testkit::waitUntil([&] {
    QApplication::processEvents();
    return log.has("SendingToPluginApplicationSelectedFolderDocument(7)");
  }));
  EXPECT_TRUE(log.has("PrintSelectedFolderDocument()"));
  EXPECT_EQ(ui::beepCount(), beeps + 1);
  EXPECT_FALSE(deleted);
  // No drag under way (the button is up): releasing over the bar is no drop.
  EXPECT_EQ(f.ReleasePluginBarButton(), 1);
}

TEST_F(Frame, DocumentsDroppedOnTheDustBoxAreDeleted) {
  CMainFrame& f = frame();
  f.resize(800, 600);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  select(1, 1);
  bool deleted = false;
  f.onCommand(cmd::Delete, [&] { deleted = true; });
  const uint32_t beeps = ui::beepCount();
  QWidget* bar = nullptr;
  for (QWidget* w : f.bar()->findChildren<QWidget*>()) bar = w->parentWidget() == f.bar() ? w : bar;
  ASSERT_NE(bar, nullptr);
  // The dust box is the bar's first button.
  const QPoint dust = bar->mapToGlobal(QPoint(30, bar->height() / 2));
  QCursor::setPos(dust);
  EXPECT_EQ(f.DragOverPluginBar(dust.x(), dust.y()), 1);
  EXPECT_EQ(f.ReleasePluginBarButton(), 1);
  EXPECT_TRUE(testkit::waitUntil([&] {
    QApplication::processEvents();
    return deleted;
  }, std::chrono::seconds(10)));
  EXPECT_EQ(ui::beepCount(), beeps);  // a drop, not a click of the (empty) dust box
  // Outside the band the document area carries the drag on.
  log.calls.clear();
  const QPoint outside = f.bar()->mapToGlobal(QPoint(0, 2));
  EXPECT_EQ(f.DragOverPluginBar(outside.x(), outside.y()), 1);
  EXPECT_TRUE(log.has("ResumeMoving()"));
}

TEST_F(Frame, ForwardersReachTheirPanes) {
  CMainFrame& f = frame();
  paperdesk::DocumentNo made = 0;
  struct Row {
    std::function<long long()> call;
    const char* recorded;
    long long result;
  };
  log.answers["GetSelectedPageCount"] = 12;
  log.answers["CutFolderDocument"] = 5;
  const Row rows[] = {
      {[&] { return f.SelectFolder(7); }, "SelectFolder(7)", 1},
      {[&] { return f.OpenSelectFolder(); }, "OpenSelectFolder(1)", 1},
      {[&] { return f.UpdateSelectFolder(); }, "UpdateSelectFolder(1,0)", 1},
      {[&] { return f.GetSelectedPageCount(); }, "GetSelectedPageCount()", 12},
      {[&] { return app().CutFolderDocument(3); }, "CutFolderDocument(3)", 1},  // 0/1 through the facade
      {[&] { return f.CutFolderDocument(3); }, "CutFolderDocument(3)", 5},      // the value from the frame
      {[&] { return app().ImportDocumentFromSpecificationFile("x", 1, &made, 0, 1, 0); }, "Import(x,1,out,0,1,0)", 1},
      {[&] { return app().CreateFolder(0, "S", "/d"); }, "CreateFolder(0,S,0)", 1},
      {[&] { return app().GetNumberOfFolders(1); }, "GetNumberOfFolders(1)", 1},
      {[&] { return app().RefreshFolderAndDocument(); }, "UpdateShareFolder()", 1},
  };
  for (const Row& r : rows) {
    log.calls.clear();
    EXPECT_EQ(r.call(), r.result) << r.recorded;
    EXPECT_TRUE(log.has(r.recorded)) << r.recorded;
  }
  // The notices of another folder than the current one stop in the facade.
  app().selection().folder = 4;
  log.calls.clear();
  EXPECT_EQ(app().NotifySelectedDocument(5, 1), 0);
  EXPECT_EQ(app().NotifySelectedDocument(4, 1), 1);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"NotifySelected(1)"}));
  // Conversions cover folder 0 and the Desktop folders, never the Shared ones.
  log.answers["GetNumberOfFolders"] = 2;
  log.calls.clear();
  EXPECT_EQ(f.VersionUpDocumentManagementFiles(), 1);
  EXPECT_EQ(log.starting("VersionUpManagement"),
            (std::vector<std::string>{"VersionUpManagement(0)", "VersionUpManagement(100)",
                                      "VersionUpManagement(101)"}));
  EXPECT_EQ(log.starting("GetNumberOfFolders"), (std::vector<std::string>{"GetNumberOfFolders(0)"}));
  // A folder left unconverted fails the whole, after every folder was tried.
  log.answers["VersionUpDocuments"] = 0;
  log.calls.clear();
  EXPECT_EQ(f.VersionUpAllFolderDocument(), 0);
  EXPECT_EQ(log.starting("VersionUpDocuments").size(), 3u);
  log.answers.erase("VersionUpDocuments");
  // Without a main window the facade answers 0 and calls nothing.
  closeFrame();
  log.calls.clear();
  EXPECT_EQ(app().SelectFolder(7), 0);
  EXPECT_EQ(app().ImportDocumentFromSpecificationFile("x", 1, nullptr, 1, 0, 0), 0);
  EXPECT_EQ(app().UpdateMenuStatus(), 0);
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(Frame, ScreenshotOfTheMainWindow) {
  CMainFrame& f = frame();
  f.resize(900, 640);
  f.show();
  QApplication::processEvents();
  const QImage shot = ui::renderWidget(f);
  ASSERT_FALSE(shot.isNull());
  QDir().mkpath("artefacts");
  EXPECT_TRUE(shot.save("artefacts/paperdesk_main_window.png"));
}

// The frame's first size (no place saved yet) in a process of its own on
// a screen of the given size; the test's own process only starts it.
struct FirstSize {
  int screenWidth, screenHeight;
  int width, height;  // of the client area
};

class FrameOnAScreen : public pdtest::FrameTest, public testing::WithParamInterface<FirstSize> {
 protected:
  void SetUp() override {
    here_ = testkit::inOwnProcessOnScreen(GetParam().screenWidth, GetParam().screenHeight);
    if (here_) pdtest::FrameTest::SetUp();
  }
  void TearDown() override {
    if (here_) pdtest::FrameTest::TearDown();
  }
  bool here_ = false;
};

TEST_P(FrameOnAScreen, FirstSizeLeavesTheBottomOfTheWindowInView) {
  if (!here_) return;
  CMainFrame& f = frame();
  EXPECT_EQ(f.size(), QSize(GetParam().width, GetParam().height));
}

// 800 x 600 where it fits with a title bar; on a smaller screen what the
// screen leaves below a title bar.
INSTANTIATE_TEST_SUITE_P(Screens, FrameOnAScreen,
                         testing::Values(FirstSize{1024, 768, 800, 600}, FirstSize{800, 600, 800, 570},
                                         FirstSize{640, 480, 640, 450}));

}  // namespace
