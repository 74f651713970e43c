// The frame's view, display, edit-mode and annotation commands, worked as a
// user works them: menu items clicked through the menu bar, toolbar
// buttons clicked, accelerator keys pressed; their enable and check rules
// read over the frame's states; and the messages of the real child
// windows (pages dragged in the thumbnails, a zoom typed into the scale).
#include <gtest/gtest.h>
#include <plat/ui/commands.h>
#include <plat/ui/cursors.h>
#include <plat/ui/menu.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/script_frame.h>
#include <plat/ui/scroll_bar.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/bk_api.h>
#include <zelcmn/document.h>
#include <zelcmn/settings.h>
#include <zelmain/messages.h>
#include <zelmain/pan_ctrl.h>
#include <zelmain/page_scroll.h>
#include <zelmain/thumb_ctrl.h>
#include <plat/imagekit.h>
#include <testkit/pages.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cfg_texts.h"
#include "correction_dlg.h"
#include "dialog_texts.h"
#include "frame_wnd.h"
#include "bookmark_dlg.h"
#include "left_wnd.h"
#include "main_frame.h"
#include "page_commands.h"
#include "scale_ctrl.h"
#include "slant_dlg.h"
#include "thumb_ctrl_wnd.h"
#include "viewer_program_support.h"
#include "zelmain_test_support.h"

namespace frame_commands_test {

using zelmaintest::ViewerProgram;
namespace script = plat::ui::script;
using plat::ui::CommandUi;

struct State {
  bool enabled = false, checked = false;
  bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& o, const State& s) {
  return o << (s.enabled ? "enabled" : "disabled") << (s.checked ? " checked" : "");
}

class FrameCommands : public ViewerProgram {
 protected:
  void open(const std::string& path) {
    ASSERT_TRUE(start({path}));
    ASSERT_NE(frame().Document(), nullptr);
    frame().resize(2000, 1100);
    QApplication::processEvents();
    drive_ = std::make_unique<script::FrameDriver>(frame());
  }
  void TearDown() override {
    drive_.reset();
    stop();
    ViewerProgram::TearDown();
  }
  script::FrameDriver& drive() { return *drive_; }
  // A toolbar button clicked as it shows after the idle update.
  void button(int id) {
    frame().updateCommands();
    drive().clickButton(id);
  }
  ZelRegInfo& reg() { return app().Settings().Reg; }
  // A command's state as its menu item shows it.
  State state(int id, CommandUi::Place place = CommandUi::Place::Menu) {
    CommandUi ui(id, place);
    frame().commands().update(ui);
    return {ui.enabled().value_or(false), ui.check().value_or(0) == 1};
  }
  std::pair<int32_t, int32_t> viewZoom() {
    int32_t mode = -1, zoom = -1;
    ZelPageScrollGetZoomMode(frame().PageView(), &mode, &zoom);
    return {mode, zoom};
  }
  // The width of each page in order: the numbered pages are 100 + n wide.
  std::vector<int32_t> pageWidths() {
    std::vector<int32_t> out;
    for (uint32_t p = 1; p <= frame().PageCount(); ++p) {
      int32_t type = 0, w = 0, h = 0, x = 0, y = 0;
      uint32_t bytes = 0;
      ZelILGetPageImageInfoFromImg(frame().Document(), int32_t(p), 1, &type, &w, &h, &x, &y, &bytes, nullptr);
      out.push_back(w);
    }
    return out;
  }
  std::vector<std::string> menuBarTitles() {
    std::vector<std::string> out;
    for (QAction* a : frame().menuBar()->actions()) out.push_back(plat::ui::plainItemText(a->text().toStdString()));
    return out;
  }
  // Annotation mode with the annotation and image toolbars shown.
  void annotationModeWithBars() {
    drive().chooseMenuCommand(32902);
    ASSERT_EQ(frame().CurrentEditMode(), 3);
    for (const auto& [id, bar] : {std::pair{32794, zelmain::kAntBar}, std::pair{32795, zelmain::kImgBar}})
      if (!frame().BarVisible(bar)) drive().chooseMenuCommand(id);
  }
  // The document's top-level bookmarks in order.
  std::vector<ZelBkItem*> topBookmarks() {
    std::vector<ZelBkItem*> out;
    ZelBkInfo* top = nullptr;
    int32_t n = 0;
    ZelILGetBkInfo(frame().Document(), &top);
    ZelILGetBkItemCount(top, &n);
    for (int32_t i = 1; i <= n; ++i) {
      ZelBkItem* item = nullptr;
      if (ZelILGetChildBkItem(top, i, &item) == 0) out.push_back(item);
    }
    return out;
  }
  // The bookmark current in the page view's bookmark editor.
  ZelBkItem* viewBookmark() {
    ZelBkItem* item = nullptr;
    ZelImgGetCurrentBkItem(frame().PageView(), &item);
    return item;
  }
  // A bookmark command whose title dialog is answered with `title`: new
  // bookmark (32889, then placed by a click at `at`) or edit (32890).
  void titledBookmark(int id, const std::string& title, QPoint at = {}) {
    script::Script s;
    s.dialog("Bookmark", [&](script::DialogDriver& dd) {
      dd.type(zelmain::CZelBookmarkDlg::IdTitle, title);
      dd.click(plat::ui::IDOK);
    });
    drive().chooseMenuCommand(id);
    EXPECT_EQ(s.unanswered(), 0u) << id;
    if (id == 32889) zelmaintest::click(frame().PageView(), at);
  }
  std::unique_ptr<script::FrameDriver> drive_;
};

// Zoom in and out go by the steps, held at "ZoomMaximum"; fixed zooms are
// checked by their zoom in any mode; a fit or the original size chosen
// again returns to the fixed zoom it showed.
TEST_F(FrameCommands, ZoomStepsPercentagesAndFits) {
  open(numberedDocument("pages.tif", 3));
  struct Row {
    const char* what;
    int32_t from, maximum;
    bool in, byKey;
    int32_t to;
  };
  const Row rows[] = {
      {"in from 100 %", 10000, 160000, true, false, 15000},   {"in from 140 %", 14000, 160000, true, true, 15000},
      {"in to the maximum", 30000, 40000, true, false, 40000}, {"out from 160000", 160000, 160000, false, true, 80000},
      {"out from 301", 301, 160000, false, false, 300},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    reg().ZoomMaximum = uint32_t(r.maximum);
    frame().SetZoom(3, 0);
    frame().SetZoom(0, r.from);
    ASSERT_EQ(viewZoom(), std::pair(0, r.from));
    const int id = r.in ? 32875 : 32876;
    if (r.byKey) drive().press(r.in ? 'I' : 'U', Qt::ControlModifier);
    else drive().chooseMenuCommand(id);
    EXPECT_EQ(viewZoom(), std::pair(0, r.to));
    EXPECT_EQ(reg().Zoom, uint32_t(r.to));
  }
  // At the ends the commands are disabled and the keys change nothing.
  for (const auto& [zoom, maximum] : {std::pair{160000, 160000}, std::pair{40000, 40000}}) {
    reg().ZoomMaximum = uint32_t(maximum);
    frame().SetZoom(0, zoom);
    EXPECT_FALSE(state(32875).enabled) << zoom;
    drive().press('I', Qt::ControlModifier);
    EXPECT_EQ(viewZoom(), std::pair(0, zoom));
  }
  frame().SetZoom(0, 100);
  EXPECT_FALSE(state(32876).enabled);
  drive().press('U', Qt::ControlModifier);
  EXPECT_EQ(viewZoom(), std::pair(0, 100));

  // The percentages: set and checked by the zoom alone.
  reg().ZoomMaximum = 100000;
  drive().chooseMenuCommand(32802);
  EXPECT_EQ(viewZoom(), std::pair(0, 2500));
  EXPECT_EQ(state(32802), (State{true, true}));
  EXPECT_EQ(state(32805), (State{true, false}));
  drive().chooseMenuCommand(32942);
  EXPECT_EQ(viewZoom(), std::pair(0, 7500));
  EXPECT_EQ(state(32942), (State{true, true}));
  frame().SetZoom(4, 2500);  // actual size, with the zoom it reports
  const int32_t actual = viewZoom().second;
  EXPECT_EQ(state(32802).checked, actual == 2500);

  // Fit width: checked; zoom in leaves it for the fixed zoom.
  reg().ZoomMaximum = 400000;
  button(32852);
  EXPECT_EQ(viewZoom().first, 1);
  EXPECT_EQ(state(32852), (State{true, true}));
  drive().press('I', Qt::ControlModifier);
  EXPECT_EQ(viewZoom().first, 0);
  // Chosen twice: back to the fixed zoom at the width-fitting zoom.
  drive().chooseMenuCommand(32852);
  const int32_t widthZoom = viewZoom().second;
  drive().chooseMenuCommand(32852);
  EXPECT_EQ(viewZoom(), std::pair(0, widthZoom));
  // The original size twice: back to mode 0 at the zoom that was active.
  frame().SetZoom(0, 5000);
  drive().chooseMenuCommand(32904);
  EXPECT_EQ(viewZoom().first, 4);
  EXPECT_EQ(state(32904), (State{true, true}));
  drive().chooseMenuCommand(32904);
  EXPECT_EQ(viewZoom().first, 0);
}

// Drag mode hides the annotation and image toolbars and brings them back;
// it remembers the mode and the header or footer being edited.
TEST_F(FrameCommands, DragModeHidesAndBringsBackBarsAndTheFooter) {
  open(numberedDocument("pages.tif", 2));
  zelmain::CMainFrame& f = frame();
  annotationModeWithBars();
  ASSERT_TRUE(f.BarVisible(zelmain::kAntBar));
  ASSERT_TRUE(f.BarVisible(zelmain::kImgBar));
  drive().chooseMenuCommand(32883);  // edit the footer
  ASSERT_EQ(f.AnnotationTarget(), 3);
  EXPECT_EQ(state(32883), (State{true, true}));

  button(32901);
  EXPECT_EQ(f.CurrentEditMode(), 1);
  EXPECT_FALSE(f.BarVisible(zelmain::kAntBar));
  EXPECT_FALSE(f.BarVisible(zelmain::kImgBar));
  EXPECT_EQ(f.AnnotationTarget(), 1);
  EXPECT_EQ(state(32901), (State{true, true}));
  // The bars' items are disabled and unchecked in drag mode.
  EXPECT_EQ(state(32794), (State{false, false}));
  EXPECT_EQ(state(32795), (State{false, false}));

  drive().chooseMenuCommand(32901);
  EXPECT_EQ(f.CurrentEditMode(), 3);
  EXPECT_TRUE(f.BarVisible(zelmain::kAntBar));
  EXPECT_TRUE(f.BarVisible(zelmain::kImgBar));
  EXPECT_EQ(f.AnnotationTarget(), 3);

  // From area mode back to area mode; a tool chosen in drag mode goes to
  // annotation mode with the bars back.
  f.command(32900);  // no menu item in the shipped cfg files
  drive().chooseMenuCommand(32901);
  drive().chooseMenuCommand(32901);
  EXPECT_EQ(f.CurrentEditMode(), 2);
  drive().chooseMenuCommand(32901);
  ASSERT_FALSE(f.BarVisible(zelmain::kAntBar));
  drive().chooseMenuCommand(32818);
  EXPECT_EQ(f.CurrentEditMode(), 3);
  EXPECT_TRUE(f.BarVisible(zelmain::kAntBar));
  EXPECT_EQ(f.CreatingKind(), 2);

  // In the bookmark view leaving drag mode goes to bookmark editing.
  drive().chooseMenuCommand(32901);
  f.command(32888);
  drive().chooseMenuCommand(32901);
  EXPECT_EQ(f.CurrentEditMode(), 4);
}

// The tools toggle; header editing toggles back to the page's own
// annotations; the bookmark view puts the bookmark menu where the
// annotation menu stood and disables the annotation commands.
TEST_F(FrameCommands, AnnotationToolsAndTheBookmarkMenu) {
  open(numberedDocument("pages.tif", 2));
  zelmain::CMainFrame& f = frame();
  annotationModeWithBars();
  if (f.AnnotationTarget() == 0) drive().chooseMenuCommand(32812);
  ASSERT_EQ(f.AnnotationTarget(), 1);
  EXPECT_EQ(state(32812), (State{true, true}));
  button(32818);
  EXPECT_EQ(f.CreatingKind(), 2);
  EXPECT_EQ(state(32818, CommandUi::Place::ToolBar), (State{true, true}));
  button(32818);
  EXPECT_EQ(f.CreatingKind(), zelmain::kNoAntKind);
  EXPECT_EQ(state(32818), (State{true, false}));
  button(32828);
  EXPECT_EQ(f.AnnotationTarget(), 2);
  button(32828);
  EXPECT_EQ(f.AnnotationTarget(), 1);
  // Show annotations off: the tools go disabled.
  drive().chooseMenuCommand(32812);
  EXPECT_EQ(f.AnnotationTarget(), 0);
  EXPECT_FALSE(state(32817).enabled);
  drive().chooseMenuCommand(32812);

  const std::vector<std::string> before = menuBarTitles();
  const auto at = std::find(before.begin(), before.end(), "Annotation");
  ASSERT_NE(at, before.end());
  EXPECT_EQ(std::count(before.begin(), before.end(), "Bookmark"), 0);
  f.command(32888);
  ASSERT_TRUE(f.BookmarkView());
  std::vector<std::string> shown = menuBarTitles();
  ASSERT_EQ(shown.size(), before.size());
  EXPECT_EQ(shown[size_t(at - before.begin())], "Bookmark");
  for (const int id : {32817, 32818, 32828, 32883, 32812, 32884, 32869, 32871, 32939, 32943})
    EXPECT_FALSE(state(id).enabled) << id;
  EXPECT_TRUE(state(32889).enabled);
  // Bookmarks from recognised text have no action: never enabled.
  EXPECT_FALSE(state(32944).enabled);
  f.command(32888);
  EXPECT_EQ(menuBarTitles(), before);
}

// The enable and check rules of the navigation, bar and window commands
// over the frame's states, and the pages turned by keys and buttons.
TEST_F(FrameCommands, NavigationRulesAndKeys) {
  open(numberedDocument("pages.tif", 3));
  zelmain::CMainFrame& f = frame();
  struct Rule {
    int id;
    State first, middle, last;
  };
  const State on{true, false}, off{false, false};
  const Rule rules[] = {{32857, on, on, off}, {32774, on, on, off}, {32855, off, on, on}, {32771, off, on, on},
                        {32880, on, on, off}, {32910, off, on, on}, {32881, off, off, off}};
  for (const uint32_t page : {1u, 2u, 3u}) {
    f.GoToPage(page, 1);
    for (const Rule& r : rules)
      EXPECT_EQ(state(r.id), page == 1 ? r.first : page == 2 ? r.middle : r.last) << r.id << " on page " << page;
  }
  f.GoToPage(1, 1);
  drive().press(plat::ui::vk::Next);
  EXPECT_EQ(f.CurrentPage(), 2u);
  drive().press(plat::ui::vk::End);
  EXPECT_EQ(f.CurrentPage(), 3u);
  button(32771);
  EXPECT_EQ(f.CurrentPage(), 1u);
  // Turning: both directions disabled while it runs, the button pressed.
  button(32880);
  EXPECT_TRUE(f.AutoPaging());
  EXPECT_EQ(state(32880, CommandUi::Place::ToolBar), (State{false, true}));
  EXPECT_EQ(state(32881), on);
  button(32881);
  EXPECT_FALSE(f.AutoPaging());
  // Go to page through its dialog.
  zelmain::PageDialogHooks hooks = zelmain::DefaultPageDialogs();
  hooks.pageMove = [](ZelSelectPageResult& out, const ZelSelectPageInfo&) {
    out.page = 3;
    return 0;
  };
  f.SetPageDialogs(hooks);
  drive().chooseMenuCommand(32775);
  EXPECT_EQ(f.CurrentPage(), 3u);
  // The bars, the status bar and the thumbnails toggle with their checks.
  for (const auto& [id, bar] : {std::pair{32792, zelmain::kMainBar}, std::pair{32793, zelmain::kPageBar}}) {
    const bool was = f.BarVisible(bar);
    drive().chooseMenuCommand(id);
    EXPECT_EQ(f.BarVisible(bar), !was) << id;
    EXPECT_EQ(state(id), (State{true, !was})) << id;
    drive().chooseMenuCommand(id);
  }
  const bool status = f.StatusBarVisible();
  drive().chooseMenuCommand(32872);
  EXPECT_EQ(f.StatusBarVisible(), !status);
  drive().chooseMenuCommand(32872);
  const bool thumbs = state(32843).checked;
  drive().chooseMenuCommand(32843);
  EXPECT_EQ(state(32843).checked, !thumbs);
  if (!state(32843).checked) drive().chooseMenuCommand(32843);
  // Ruler units: one checked at a time.
  for (const int id : {32798, 32799, 32797}) {
    drive().chooseMenuCommand(id);
    EXPECT_EQ(f.GetRulerUnit(), id - 32797);
    for (const int other : {32797, 32798, 32799}) EXPECT_EQ(state(other).checked, other == id) << other;
  }
  // No document: the page commands go disabled.
  f.CloseDocument();
  for (const int id : {32857, 32855, 32880, 32930, 32905, 32908, 32934, 32924})
    EXPECT_FALSE(state(id).enabled) << id;
}

// A page whose file went from under the viewer is told when it is turned
// to, not shown silently as the page before it.
TEST_F(FrameCommands, APageWhoseFileWentIsTold) {
  const std::string path = numberedDocument("gone.tif", 40);
  open(path);
  ASSERT_TRUE(std::filesystem::remove(path));
  script::Script s;
  s.messageBox(plat::ui::id::Ok, "The document could not be shown.");
  frame().GoToPage(40, 1);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(frame().CurrentPage(), 40u);
}

// Pages dragged in the real thumbnail control: 2 and 3 onto 6 become 4
// and 5 with one undo entry; 4 and 5 onto 4 move nothing.  A zoom from the
// scale reaches the page view, the thumbnails and the pan window, and is
// not told back to the scale.
TEST_F(FrameCommands, MessagesOfTheThumbnailsAndTheScale) {
  open(numberedDocument("pages.tif", 6));
  zelmain::CMainFrame& f = frame();
  if (!state(32843).checked) drive().chooseMenuCommand(32843);
  zelmain::CZelThumbCtrl* thumbs = zelmain::thumbCtrlOf(f.Thumbnails());
  ASSERT_NE(thumbs, nullptr);
  ZelThumbInfo small{};
  small.thumbWidth = small.thumbHeight = 40;
  small.flags = zelthumb::ThumbSize;
  ZelThumbCtrlSetInfo(f.Thumbnails(), &small);
  thumbs->repaint();
  QApplication::processEvents();
  const auto centre = [&](int32_t page) {
    const RECT r = thumbs->CellOfPage(page);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2 - 5);
  };
  const RECT six = thumbs->CellOfPage(6);
  ASSERT_LT(six.bottom, thumbs->height()) << "page 6 is shown";
  const std::vector<int32_t> widths = pageWidths();
  ASSERT_EQ(widths, (std::vector<int32_t>{101, 102, 103, 104, 105, 106}));
  f.GoToPage(1, 1);
  zelmaintest::click(thumbs, centre(2));
  zelmaintest::click(thumbs, centre(3), Qt::ControlModifier);
  ASSERT_EQ(f.SelectedPageNumbers(), (std::vector<uint32_t>{2, 3}));
  const uint32_t undos = f.GetUndoCount();
  zelmaintest::drag(thumbs, centre(3), QPoint(six.left + 3, (six.top + six.bottom) / 2));
  EXPECT_EQ(pageWidths(), (std::vector<int32_t>{101, 104, 105, 102, 103, 106}));
  EXPECT_EQ(f.GetUndoCount(), undos + 1);
  // Pages 4 and 5 (the moved ones, still selected or chosen again) onto 4: nothing.
  zelmaintest::click(thumbs, centre(4));
  zelmaintest::click(thumbs, centre(5), Qt::ControlModifier);
  const RECT four = thumbs->CellOfPage(4);
  zelmaintest::drag(thumbs, centre(5), QPoint(four.left + 3, (four.top + four.bottom) / 2));
  EXPECT_EQ(pageWidths(), (std::vector<int32_t>{101, 104, 105, 102, 103, 106}));
  EXPECT_EQ(f.GetUndoCount(), undos + 1);
  // Undone by its key.
  drive().press('Z', Qt::ControlModifier);
  EXPECT_EQ(pageWidths(), widths);

  // The scale: its slider dragged is a new zoom for every view but it.
  f.SetZoom(0, 12000);
  zelmain::CZelScaleCtrl* scale = zelmain::scaleCtrlOf(f.Client()->LeftWnd()->Scale());
  ASSERT_NE(scale, nullptr);
  const int32_t position = scale->Position();
  ASSERT_TRUE(script::dragThumb(scale->Slider(), 15000, 3));
  const int32_t dragged = scale->ZoomOfSlider(scale->Slider()->pos());
  ASSERT_NE(dragged, 12000);
  EXPECT_EQ(viewZoom(), std::pair(0, dragged));
  EXPECT_EQ(reg().Zoom, uint32_t(dragged));
  ZelThumbInfo ti{};
  ti.flags = zelthumb::Zoom;
  ZelThumbCtrlGetInfo(f.Thumbnails(), &ti);
  EXPECT_EQ(ti.zoom, dragged);
  ZelPanInfo pn{};
  pn.flags = zelpan::Zoom;
  if (QWidget* pan = f.Client()->PanWnd()) {
    ZelPanCtrlGetInfo(pan, &pn);
    EXPECT_EQ(pn.zoom, dragged);
  }
  EXPECT_EQ(scale->Position(), position);
}

// A right click on the thumbnails opens the thumbnail list's menu, or the
// bookmark list's while the bookmark tree is shown; a command chosen there
// runs.
TEST_F(FrameCommands, ContextMenusByTheirSource) {
  open(numberedDocument("pages.tif", 3));
  zelmain::CMainFrame& f = frame();
  if (!state(32843).checked) drive().chooseMenuCommand(32843);
  zelmain::CZelThumbCtrl* thumbs = zelmain::thumbCtrlOf(f.Thumbnails());
  ASSERT_NE(thumbs, nullptr);
  const RECT one = thumbs->CellOfPage(1);
  const QPoint at((one.left + one.right) / 2, (one.top + one.bottom) / 2);
  zelmain::CZelCfgTexts& texts = app().Texts();
  // The menu that opens, closed again or with a command chosen.
  const auto rightClick = [&](QWidget* w, QPoint p, int choose) {
    QMenu* opened = nullptr;
    QTimer::singleShot(0, [&] {
      opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!opened) return;
      if (QAction* a = choose ? plat::ui::findMenuItem(opened, choose, plat::ui::By::Command) : nullptr) {
        // The item is chosen as a hand does: onto it, then Return.
        opened->setActiveAction(a);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(opened, &enter);
      }
      if (opened->isVisible()) opened->close();
    });
    zelmaintest::press(w, p, {}, Qt::RightButton);
    zelmaintest::release(w, p, {}, Qt::RightButton);
    return opened;
  };
  EXPECT_EQ(rightClick(thumbs, at, 0), texts.GetMenuHandle(25));
  // Select all pages from that menu.
  EXPECT_EQ(rightClick(thumbs, at, 32930), texts.GetMenuHandle(25));
  EXPECT_EQ(f.SelectedPageNumbers(), (std::vector<uint32_t>{1, 2, 3}));
  drive().chooseMenuCommand(32887);  // the bookmark list shown
  ASSERT_TRUE(state(32887).checked);
  QWidget* tree = f.Client()->LeftWnd()->BookmarkTree();
  ASSERT_NE(tree, nullptr);
  auto* area = qobject_cast<QAbstractScrollArea*>(tree);
  if (!area) area = tree->findChild<QAbstractScrollArea*>();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(rightClick(area->viewport(), QPoint(10, 10), 0), texts.GetMenuHandle(26));
}

// Bookmarks placed with the page view's bookmark editor reach the
// document through the frame (one undo entry each); the level commands
// follow their rules and undo.
TEST_F(FrameCommands, BookmarksPlacedInThePageViewAndTheirLevels) {
  open(numberedDocument("pages.tif", 2, 400));
  zelmain::CMainFrame& f = frame();
  drive().chooseMenuCommand(32810);  // the whole page in view
  f.command(32888);
  ASSERT_TRUE(f.BookmarkView());
  const auto count = [&] { return topBookmarks().size(); };
  const auto place = [&](const std::string& title, QPoint at) { titledBookmark(32889, title, at); };
  QWidget* view = f.PageView();
  const QPoint centre(view->width() / 2, view->height() / 2);
  place("One", centre);
  ASSERT_EQ(count(), 1u);
  EXPECT_EQ(f.GetUndoCount(), 1u);
  EXPECT_EQ(f.CurrentEditMode(), 4);
  ASSERT_NE(f.CurrentBookmark(), nullptr);
  EXPECT_FALSE(state(32893).enabled);  // the first of its level
  EXPECT_FALSE(state(32892).enabled);  // at the top level
  place("Two", centre + QPoint(0, 40));
  ASSERT_EQ(count(), 2u);
  EXPECT_EQ(f.GetUndoCount(), 2u);
  ASSERT_TRUE(state(32893).enabled);
  drive().chooseMenuCommand(32893);  // under "One"
  EXPECT_EQ(count(), 1u);
  EXPECT_EQ(f.GetUndoCount(), 3u);
  EXPECT_TRUE(state(32892).enabled);
  drive().press('Z', Qt::ControlModifier);
  EXPECT_EQ(count(), 2u);
  // Closing asks about the changed document: not saved.
  script::Script s;
  s.messageBox(plat::ui::id::No);
  drive_.reset();
  stop();
}

// Undoing placed bookmarks takes them out of the page view's bookmark
// editor too: the tree's node goes, the tree selects the one left and the
// page view makes that one current, redraws, and places further ones.
TEST_F(FrameCommands, UndonePlacedBookmarksLeaveThePageView) {
  open(numberedDocument("pages.tif", 2, 400));
  zelmain::CMainFrame& f = frame();
  drive().chooseMenuCommand(32810);
  f.command(32888);
  ASSERT_TRUE(f.BookmarkView());
  const auto marks = [&] { return topBookmarks(); };
  const auto viewCurrent = [&] { return viewBookmark(); };
  const auto place = [&](const std::string& title, QPoint at) { titledBookmark(32889, title, at); };
  QWidget* view = f.PageView();
  const QPoint centre(view->width() / 2, view->height() / 2);
  place("One", centre);
  place("Two", centre + QPoint(0, 40));
  ASSERT_EQ(marks().size(), 2u);
  ZelBkItem* one = marks()[0];
  EXPECT_EQ(viewCurrent(), marks()[1]);
  drive().press('Z', Qt::ControlModifier);
  ASSERT_EQ(marks(), (std::vector<ZelBkItem*>{one}));
  EXPECT_TRUE(viewCurrent() == one || viewCurrent() == nullptr);
  ZelPageScrollRedraw(view);
  QApplication::processEvents();
  zelmaintest::click(view, centre + QPoint(2, 2));  // onto "One"
  EXPECT_EQ(viewCurrent(), one);
  place("Three", centre + QPoint(0, 80));
  EXPECT_EQ(marks().size(), 2u);
  EXPECT_EQ(f.GetUndoCount(), 2u);
  drive().press('Z', Qt::ControlModifier);
  drive().press('Z', Qt::ControlModifier);
  EXPECT_TRUE(marks().empty());
  EXPECT_EQ(viewCurrent(), nullptr);
  EXPECT_EQ(f.GetUndoCount(), 0u);
  QApplication::processEvents();
  place("Four", centre);
  ASSERT_EQ(marks().size(), 1u);
  // Deleted by its command while current in the page view, then brought
  // back by undo.
  drive().chooseMenuCommand(32891);
  EXPECT_TRUE(marks().empty());
  EXPECT_EQ(viewCurrent(), nullptr);
  view->repaint();
  drive().press('Z', Qt::ControlModifier);
  ASSERT_EQ(marks().size(), 1u);
  zelmaintest::click(view, centre + QPoint(2, 2));
  EXPECT_EQ(viewCurrent(), marks()[0]);
  script::Script s;
  s.messageBox(plat::ui::id::No);
  drive_.reset();
  stop();
}

// The real senders of a bookmark chosen and of an undo entry: a click on
// the tree's node makes its bookmark current in the page view; a title
// changed through the edit command comes back from the page view as one
// undo entry, which the tree follows both ways.
TEST_F(FrameCommands, TreeChoiceAndTitleEditFromTheRealWindows) {
  open(numberedDocument("pages.tif", 2, 400));
  zelmain::CMainFrame& f = frame();
  drive().chooseMenuCommand(32810);
  f.command(32888);
  ASSERT_TRUE(f.BookmarkView());
  if (!state(32887).checked) drive().chooseMenuCommand(32887);
  QWidget* view = f.PageView();
  const QPoint centre(view->width() / 2, view->height() / 2);
  titledBookmark(32889, "One", centre);
  titledBookmark(32889, "Two", centre + QPoint(0, 40));
  const std::vector<ZelBkItem*> marks = topBookmarks();
  ASSERT_EQ(marks.size(), 2u);
  ZelBkItem *one = marks[0], *two = marks[1];
  ASSERT_EQ(viewBookmark(), two);
  auto* tree = f.Client()->LeftWnd()->BookmarkTree()->findChild<QTreeWidget*>();
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* first = tree->topLevelItem(0);
  zelmaintest::click(tree->viewport(), tree->visualItemRect(first).center());
  EXPECT_EQ(viewBookmark(), one);
  const uint32_t undos = f.GetUndoCount();
  titledBookmark(32890, "First");
  EXPECT_EQ(f.GetUndoCount(), undos + 1);
  EXPECT_EQ(first->text(0).toStdString(), "First");
  drive().press('Z', Qt::ControlModifier);
  EXPECT_EQ(f.GetUndoCount(), undos);
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "One");
  script::Script s;
  s.messageBox(plat::ui::id::No);
  drive_.reset();
  stop();
}

// Annotations drawn in the page view stay with the frame's last
// annotation record, off the undo stack; an undone page change under a
// selected annotation leaves the page view painting, hit-testing and
// drawing the next one.
TEST_F(FrameCommands, UndoUnderASelectedAnnotation) {
  open(numberedDocument("pages.tif", 2, 400));
  zelmain::CMainFrame& f = frame();
  drive().chooseMenuCommand(32810);
  annotationModeWithBars();
  if (f.AnnotationTarget() != 1) drive().chooseMenuCommand(32812);
  const auto items = [&] {
    ZelAntInfo* info = nullptr;
    int32_t n = -1;
    ZelILGetAntInfo(f.Document(), int32_t(f.CurrentPage()), &info);
    ZelILGetAntItemCount(info, &n);
    return n;
  };
  QWidget* view = f.PageView();
  const QPoint centre(view->width() / 2, view->height() / 2);
  const auto draw = [&](QPoint from, QPoint to) {
    button(32818);
    zelmaintest::drag(view, from, to);
    QApplication::processEvents();
  };
  draw(centre, centre + QPoint(60, 40));
  ASSERT_EQ(items(), 1);
  EXPECT_EQ(f.GetUndoCount(), 0u);
  // The title tells at once that the document changed.
  EXPECT_EQ(f.windowTitle().toStdString(), "Viewer - [pages *]");
  zelmaintest::click(view, centre + QPoint(30, 20));
  button(32863);  // invert
  ASSERT_EQ(f.GetUndoCount(), 1u);
  drive().press('Z', Qt::ControlModifier);
  EXPECT_EQ(f.GetUndoCount(), 0u);
  EXPECT_EQ(items(), 1);
  view->repaint();
  zelmaintest::click(view, centre + QPoint(30, 20));
  zelmaintest::drag(view, centre + QPoint(30, 20), centre + QPoint(50, 30));
  draw(centre - QPoint(60, 40), centre - QPoint(10, 10));
  EXPECT_EQ(items(), 2);
  script::Script s;
  s.messageBox(plat::ui::id::No);
  drive_.reset();
  stop();
}

// Select all and the clipboard's commands, which take a while on a page of
// thousands of items, paint under the wait cursor.
TEST_F(FrameCommands, TheSelectionCommandsWorkUnderTheWaitCursor) {
  open(numberedDocument("pages.tif", 1, 400));
  zelmain::CMainFrame& f = frame();
  drive().chooseMenuCommand(32810);
  annotationModeWithBars();
  if (f.AnnotationTarget() != 1) drive().chooseMenuCommand(32812);
  QWidget* view = f.PageView();
  const QPoint centre(view->width() / 2, view->height() / 2);
  button(32818);
  zelmaintest::drag(view, centre, centre + QPoint(60, 40));
  QApplication::processEvents();
  struct Watch : QObject {
    std::vector<Qt::CursorShape> shapes;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) shapes.push_back(plat::ui::currentOverrideShape());
      return false;
    }
  } watch;
  view->installEventFilter(&watch);
  for (const int id : {32943, 32870, 32871, 32943, 32884}) {
    SCOPED_TRACE(id);
    watch.shapes.clear();
    drive().chooseMenuCommand(id);
    ASSERT_FALSE(watch.shapes.empty());
    EXPECT_EQ(watch.shapes.front(), Qt::WaitCursor);
  }
  view->removeEventFilter(&watch);
  EXPECT_EQ(plat::ui::currentOverrideShape(), Qt::ArrowCursor);
  script::Script s;
  s.messageBox(plat::ui::id::No);
  drive_.reset();
  stop();
}

// The image corrections worked through their menu items, toolbar buttons
// and the undo key: every change comes back.
TEST_F(FrameCommands, CorrectionsThroughMenusButtonsAndKeys) {
  open(colourDocument("colour.tif", 1, 120, 90));
  zelmain::CMainFrame& f = frame();
  const auto type = [&] {
    int32_t t = -1, w = 0, h = 0, x = 0, y = 0;
    uint32_t bytes = 0;
    ZelILGetPageImageInfoFromImg(f.Document(), 1, 1, &t, &w, &h, &x, &y, &bytes, nullptr);
    return t;
  };
  const auto modified = [&] { return ZelILIsImgUpdated(f.Document()) == 1; };
  annotationModeWithBars();
  ASSERT_FALSE(modified());
  button(32863);  // invert
  EXPECT_TRUE(modified());
  EXPECT_EQ(f.GetUndoCount(), 1u);
  drive().press('Z', Qt::ControlModifier);
  EXPECT_EQ(f.GetUndoCount(), 0u);
  {
    script::Script s;
    s.dialog(zelmain::DialogText(zelmain::dlgsec::AutoSlant, "Caption"), [&](script::DialogDriver& dd) {
      dd.dialog()->GetDlgItem<plat::ui::Trackbar>(zelmain::CZelSlantDlg::IdSlider)->setFocus();
      for (int i = 0; i < 15; ++i) dd.press(plat::ui::vk::Left);
      dd.click(plat::ui::IDOK);
    });
    drive().chooseMenuCommand(32858);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_EQ(f.GetUndoCount(), 1u);
  {
    script::Script s;
    s.messageBox(plat::ui::id::Yes);
    drive().chooseMenuCommand(32873);
    EXPECT_EQ(s.asked().size(), 1u);
  }
  EXPECT_EQ(type(), 2);
  EXPECT_EQ(state(32873), (State{true, true}));
  EXPECT_EQ(state(32862).enabled, false);  // colour balance needs full colour
  drive().press('Z', Qt::ControlModifier);
  EXPECT_EQ(type(), 6);
  EXPECT_EQ(state(32874), (State{true, true}));
  drive().press('Z', Qt::ControlModifier);
  EXPECT_EQ(f.GetUndoCount(), 0u);
}

// One command of each group worked as a user works it, through the item of
// the real menu bar, the real toolbar button or the accelerator key, with
// the effect the command has when it is run directly.
TEST_F(FrameCommands, EachGroupThroughItsMenuItemButtonOrKey) {
  // Colour pages at four times the screen's resolution: at their original
  // size the zoom is 25 %.
  const int dpi = 4 * QApplication::primaryScreen()->logicalDotsPerInchX();
  const std::string doc = rootPath("quarter.tif");
  for (int i = 1; i <= 3; ++i) {
    plat::imagekit::Bitmap b;
    ASSERT_EQ(b.assign(testkit::packedDib(testkit::colourPage(100 + i, 80, uint32_t(i)), dpi, dpi)),
              plat::imagekit::Status::Ok);
    plat::imagekit::SaveOptions o;
    o.coding = plat::imagekit::Coding::TiffLossless;
    ASSERT_EQ(plat::imagekit::save(doc, b, o, plat::imagekit::PageMode::Insert, uint32_t(i)),
              plat::imagekit::Status::Ok);
  }
  const std::string source = numberedDocument("source.tif", 2);
  open(doc);
  zelmain::CMainFrame& f = frame();
  f.SetZoom(0, 10000);
  zelmain::PageDialogHooks hooks = zelmain::DefaultPageDialogs();
  hooks.pageEdit = [](ZelPageEditInfo& info) {
    info.allPages = 1;
    info.result = 1;
    return int32_t(0);
  };
  f.SetPageDialogs(hooks);

  enum class Via { Menu, Button, Key };
  struct Row {
    const char* group;
    Via via;
    int command;  // the command, or for a key its virtual key
    Qt::KeyboardModifiers modifiers;
    std::function<void(script::Script&)> before;
    std::function<void(const script::Script&)> after;
  };
  QString modalCaption;
  bool rulers = false;
  const Row rows[] = {
      {"navigation: next page by Page Down", Via::Key, plat::ui::vk::Next, Qt::NoModifier, nullptr,
       [&](const script::Script&) { EXPECT_EQ(f.CurrentPage(), 2u); }},
      {"zoom: zoom in by Ctrl+I", Via::Key, 'I', Qt::ControlModifier, nullptr,
       [&](const script::Script&) { EXPECT_EQ(viewZoom(), std::pair(0, 15000)); }},
      {"zoom: the original size is 25 % checked", Via::Menu, 32904, {}, nullptr,
       [&](const script::Script&) {
         EXPECT_EQ(viewZoom(), std::pair(4, 2500));
         EXPECT_EQ(state(32802), (State{true, true}));
         EXPECT_EQ(state(32805), (State{true, false}));
       }},
      {"edit mode: annotation editing", Via::Menu, 32902, {}, nullptr,
       [&](const script::Script&) { EXPECT_EQ(f.CurrentEditMode(), 3); }},
      {"edit mode: drag mode hides the bars", Via::Button, 32901, {},
       [&](script::Script&) {
         for (const auto& [id, bar] : {std::pair{32794, zelmain::kAntBar}, std::pair{32795, zelmain::kImgBar}})
           if (!f.BarVisible(bar)) f.command(id);
       },
       [&](const script::Script&) {
         EXPECT_EQ(f.CurrentEditMode(), 1);
         EXPECT_FALSE(f.BarVisible(zelmain::kAntBar));
         EXPECT_FALSE(f.BarVisible(zelmain::kImgBar));
       }},
      {"edit mode: leaving drag mode shows them again", Via::Menu, 32901, {}, nullptr,
       [&](const script::Script&) {
         EXPECT_EQ(f.CurrentEditMode(), 3);
         EXPECT_TRUE(f.BarVisible(zelmain::kAntBar));
         EXPECT_TRUE(f.BarVisible(zelmain::kImgBar));
       }},
      {"annotation: the line tool", Via::Button, 32818, {}, nullptr,
       [&](const script::Script&) {
         EXPECT_EQ(f.CreatingKind(), 2);
         EXPECT_EQ(state(32818, CommandUi::Place::ToolBar), (State{true, true}));
       }},
      {"correction: invert", Via::Button, 32863, {}, nullptr,
       [&](const script::Script&) {
         EXPECT_EQ(f.GetUndoCount(), 1u);
         EXPECT_EQ(ZelILIsImgUpdated(f.Document()), 1);
       }},
      {"correction: undone by Ctrl+Z", Via::Key, 'Z', Qt::ControlModifier, nullptr,
       [&](const script::Script&) { EXPECT_EQ(f.GetUndoCount(), 0u); }},
      {"display: the rulers", Via::Menu, 32885, {}, [&](script::Script&) { rulers = state(32885).checked; },
       [&](const script::Script&) { EXPECT_EQ(state(32885), (State{true, !rulers})); }},
      {"print: the dialog by Ctrl+P", Via::Key, 'P', Qt::ControlModifier,
       [&](script::Script& s) { s.print(std::nullopt); },
       [&](const script::Script& s) {
         ASSERT_EQ(s.asked().size(), 1u);
         EXPECT_EQ(s.asked()[0].kind, script::Kind::Print);
       }},
      {"plug-in: the sending places' set-up", Via::Menu, 32784, {},
       [&](script::Script&) {
         QTimer::singleShot(0, [&] {
           if (QWidget* modal = QApplication::activeModalWidget()) {
             modalCaption = modal->windowTitle();
             modal->close();
           }
         });
       },
       [&](const script::Script& s) {
         EXPECT_EQ(modalCaption, "Setup of a sending place");
         EXPECT_TRUE(s.asked().empty());
       }},
      {"page input: pages added from a file", Via::Menu, 32912, {},
       [&](script::Script& s) { s.openFile(source); },
       [&](const script::Script&) {
         EXPECT_EQ(f.PageCount(), 5u);
         EXPECT_EQ(f.GetUndoCount(), 1u);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.group);
    script::Script s;
    if (r.before) r.before(s);
    f.updateCommands();
    switch (r.via) {
      case Via::Menu: drive().chooseMenuCommand(r.command); break;
      case Via::Button: drive().clickButton(r.command); break;
      case Via::Key: drive().press(r.command, r.modifiers); break;
    }
    QApplication::processEvents();
    r.after(s);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  // The original size chosen again: the fixed zoom at the zoom it gave.
  drive().chooseMenuCommand(32904);
  EXPECT_EQ(viewZoom(), std::pair(0, 2500));
  EXPECT_EQ(state(32802), (State{true, true}));
  script::Script s;
  s.messageBox(plat::ui::id::No);
  drive_.reset();
  stop();
}

}  // namespace frame_commands_test
