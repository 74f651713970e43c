// The frame's services on a real frame: the status panes, title, progress
// bar and wait cursor, the command states and grayed pop-ups, the frame
// states, the undo stack of ten lists, and the page commands with their
// worked cases and their roll-back when a step fails.
#include <gtest/gtest.h>
#include <plat/imagekit.h>
#include <plat/ui/menu.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/pages.h>
#include <zelcmn/document.h>
#include <zelcmn/page_correction.h>
#include <zelcmn/page_edit.h>
#include <zelcmn/settings.h>
#include <zelmain/page_scroll.h>
#include <zelmain/thumb_ctrl.h>

#include <QApplication>
#include <QImage>
#include <QHelpEvent>
#include <QMenu>

#include <filesystem>
#include <fstream>

#include "cfg_texts.h"
#include "class_cursor.h"
#include "frame_wnd.h"
#include "left_wnd.h"
#include "main_frame.h"
#include "page_commands.h"
#include "page_image_wnd.h"
#include "progress_pane.h"
#include "status_texts.h"
#include "viewer_program_support.h"

namespace frame_services_test {

using zelmain::CMainFrame;
namespace script = plat::ui::script;
namespace id = plat::ui::id;

class FrameServices : public zelmaintest::ViewerProgram {
 protected:
  void TearDown() override {
    if (app_ && app_->MainFrame() && app_->MainFrame()->Document()) discard();
    ViewerProgram::TearDown();
  }
  // The pages of the frame's document by the number they were made with.
  std::vector<int> order() {
    std::vector<int> out;
    for (uint32_t n = 1; n <= frame().PageCount(); ++n) {
      int32_t type = 0, w = 0, h = 0, x = 0, y = 0;
      uint32_t bytes = 0;
      ZelILGetPageImageInfoFromImg(frame().Document(), int32_t(n), 1, &type, &w, &h, &x, &y, &bytes, nullptr);
      out.push_back(w - 100);
    }
    return out;
  }
  uint32_t trashCount() {
    uint32_t n = 0;
    ZelILGetDelPageCount(frame().Document(), &n);
    return n;
  }
  void select(std::vector<uint32_t> pages) {
    ZelThumbInfo sel{};
    ZelILCreateIdxInfo(&sel.selection);
    std::sort(pages.begin(), pages.end());
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
      ZelILAddIdxItemToTop(sel.selection, reinterpret_cast<void*>(uintptr_t(*it)));
    sel.flags = zelthumb::Selection;
    ZelThumbCtrlSetInfo(frame().Thumbnails(), &sel);
  }
  // The delete dialog answers with a range, or cancels.
  void answerDeleteWith(int32_t start, int32_t end, int32_t result = 1) {
    zelmain::PageDialogHooks hooks = zelmain::DefaultPageDialogs();
    hooks.pageEdit = [this, start, end, result](ZelPageEditInfo& info) {
      asked_.push_back(info);
      info.rangeStart = start, info.rangeEnd = end, info.result = result;
      return int32_t(0);
    };
    frame().SetPageDialogs(hooks);
  }
  std::string pane(int i) { return frame().statusPanes()->paneText(i); }
  // Closes a changed document without saving it.
  void discard() {
    script::Script s;
    s.messageBox(id::No);
    frame().CloseDocument();
  }

  std::vector<ZelPageEditInfo> asked_;
};

TEST_F(FrameServices, StatusPanesAndTitleOnARealFrame) {
  const std::string fax = faxDocument("Scan.tif", 3);
  ASSERT_TRUE(start({fax}));
  frame().GoToPage(2, 1);
  ZelPageScrollInfo i{};
  i.flags = zelpsi::Zoom;
  ZelPageScrollGetInfo(frame().PageView(), &i);
  ASSERT_NE(i.zoom, 0);
  EXPECT_EQ(pane(0), zelmain::status::DocumentText(i.zoomMode, "Scan", 2, 3, i.zoom));
  EXPECT_EQ(pane(0).substr(0, 13), " Scan [2 / 3]");
  // A4 fine text pages: 1728 x 2287 pixels at 204 x 196 dpi.
  EXPECT_EQ(pane(1), " Black and white ,  204 x 196 dpi ");
  QWidget* ruler = frame().Client()->PageImageWnd()->HorizontalRuler();
  for (const auto& [unit, text] : std::vector<std::pair<int32_t, std::string>>{
           {0, " 215 x 296 mm"}, {1, " 8.47 x 11.67 inch"}, {2, " 1728 x 2287 pixel"}}) {
    ZelRulerInfo ri{};
    ri.unit = unit;
    ri.flags = zelruler::Unit;
    ZelRulerSetInfo(ruler, &ri);
    frame().RefreshStatus();
    EXPECT_EQ(pane(2), text) << unit;
  }
  EXPECT_EQ(frame().windowTitle().toStdString(), "Viewer - [Scan]");
  ZelIdxInfo* undo = nullptr;
  ASSERT_EQ(ZelILRotation(frame().Document(), 1, 1, &undo, nullptr), 0);
  frame().PushUndo(undo);
  frame().RefreshStatus();
  EXPECT_EQ(frame().windowTitle().toStdString(), "Viewer - [Scan *]");
  // The idle pass keeps the panes as RefreshStatus makes them.
  frame().updateCommands();
  EXPECT_EQ(pane(1), " Black and white ,  204 x 196 dpi ");
  const std::string documentLine = pane(0);
  // A menu item's description takes pane 0 until the menu closes, and the
  // idle passes meanwhile leave it.
  const std::string description = app().Texts().GetCommandDescription(32804);
  ASSERT_FALSE(description.empty());
  QMenu* holder = nullptr;
  QAction* item = nullptr;
  for (int m = 0; frame().menu(m) && !item; ++m)
    if (plat::ui::menuItemPosition(frame().menu(m), 32804, plat::ui::By::Command, &holder) >= 0)
      item = plat::ui::findMenuItem(holder, 32804, plat::ui::By::Command);
  ASSERT_NE(item, nullptr);
  holder->popup(QPoint(10, 10));
  QApplication::processEvents();
  item->hover();
  frame().updateCommands();
  EXPECT_EQ(pane(0), description);
  holder->hide();
  QApplication::processEvents();
  EXPECT_EQ(pane(0), documentLine);
  // A toolbar tip does the same until the pointer leaves the bar.
  plat::ui::ToolBar* bar = frame().Bar(zelmain::kMainBar);
  QWidget* button = bar->widgetForAction(bar->buttonAction(32804));
  ASSERT_NE(button, nullptr);
  QHelpEvent tip(QEvent::ToolTip, button->geometry().center(), bar->mapToGlobal(button->geometry().center()));
  QApplication::sendEvent(bar, &tip);
  frame().updateCommands();
  EXPECT_EQ(pane(0), description);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(bar, &leave);
  EXPECT_EQ(pane(0), documentLine);
  discard();
  stop();
  setCfg("ZelSet.cfg", "Option", "SubCaptionAtReadOnlyMode", "R");
  ASSERT_TRUE(start({"/R", fax}));
  EXPECT_EQ(frame().windowTitle().toStdString(), "Viewer(R) - [Scan]");
  frame().CloseDocument();
  EXPECT_EQ(frame().windowTitle().toStdString(), "Viewer(R)");
  EXPECT_EQ(pane(0), "");
  EXPECT_EQ(pane(1), "");
  EXPECT_EQ(pane(2), "");
}

// The progress bar over pane 0: the done part in the highlight colour, the
// rest in the button face; (0, 0) takes it away.
TEST_F(FrameServices, TheProgressBarIsDrawnOverPaneZero) {
  ASSERT_TRUE(start({faxDocument("fax.tif", 1)}));
  frame().resize(900, 600);
  QApplication::processEvents();
  zelmain::CZelProgressPane* bar = frame().ProgressPane();
  EXPECT_EQ(bar, nullptr);
  const QRect paneRect = frame().statusPanes()->paneRect(0);
  struct Case {
    uint32_t done, total;
    int fill;
  } cases[] = {{5, 3, paneRect.width()}, {1, 4, paneRect.width() / 4}, {0, 7, 0}};
  for (const Case& c : cases) {
    frame().ShowProgress(c.done, c.total);
    bar = frame().ProgressPane();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry(), paneRect);
    EXPECT_EQ(bar->Filled(), c.fill) << c.done;
    const QImage picture = bar->grab().toImage();
    const QColor highlight = bar->palette().color(QPalette::Highlight), face = bar->palette().color(QPalette::Button);
    const int y = picture.height() - 3;
    if (c.fill > 4) {
      EXPECT_EQ(QColor(picture.pixel(2, y)), highlight) << c.done;
    }
    if (c.fill < picture.width() - 4) {
      EXPECT_EQ(QColor(picture.pixel(picture.width() - 3, y)), face) << c.done;
    }
  }
  frame().ShowProgress(0, 0);
  EXPECT_FALSE(bar->isVisible());
}

// The wait cursor is the class cursor of the frame's class, put back after.
TEST_F(FrameServices, TheWaitCursorIsTheClassCursorAndComesBack) {
  ASSERT_TRUE(start({faxDocument("fax.tif", 1)}));
  const Qt::CursorShape before = zelmain::GetWndClassCursor(&frame()).shape();
  {
    const zelmain::CZelWaitCursor wait(&frame(), QCursor(Qt::WaitCursor));
    EXPECT_EQ(zelmain::GetWndClassCursor(&frame()).shape(), Qt::WaitCursor);
    EXPECT_EQ(frame().cursor().shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(zelmain::GetWndClassCursor(&frame()).shape(), before);
  EXPECT_EQ(frame().cursor().shape(), before);
}

TEST_F(FrameServices, ChildWindowKinds) {
  ASSERT_TRUE(start({faxDocument("fax.tif", 1)}));
  zelmain::CZelMainFrameWnd* client = frame().Client();
  zelmain::CZelLeftWnd* left = client->LeftWnd();
  zelmain::CZelPageImageWnd* page = client->PageImageWnd();
  QWidget* insideScale = left->Scale()->findChild<QWidget*>();
  QWidget* insideTree = left->BookmarkTree()->findChild<QWidget*>();
  QWidget unrelated;
  struct Case {
    QWidget* window;
    int kind;
  } cases[] = {{frame().PageView(), 9},  {frame().Thumbnails(), 6},     {left->BookmarkTree(), 12},
               {client->PanWnd(), 13},   {page->HorizontalRuler(), 7}, {page->VerticalRuler(), 8},
               {left->Scale(), 5},       {&unrelated, 99},             {nullptr, 99}};
  for (const Case& c : cases) EXPECT_EQ(frame().GetChildWindowKind(c.window), c.kind) << c.kind;
  ASSERT_NE(insideScale, nullptr);
  ASSERT_NE(insideTree, nullptr);
  if (insideScale->parentWidget() == left->Scale()) {
    EXPECT_EQ(frame().GetChildWindowKind(insideScale), 5);
  }
  if (insideTree->parentWidget() == left->BookmarkTree()) {
    EXPECT_EQ(frame().GetChildWindowKind(insideTree), 12);
  }
}

// The command-state step: a button ends as check says; a menu item's mark
// follows only when both flags agree; tips go to buttons only.
TEST_F(FrameServices, CommandStatesOfButtonsAndMenuItems) {
  ASSERT_TRUE(start({faxDocument("fax.tif", 1)}));
  using Ui = plat::ui::CommandUi;
  struct Case {
    Ui::Place place;
    bool menuCheck, check;
    std::optional<int> result;
  } cases[] = {{Ui::Place::ToolBar, false, false, 0}, {Ui::Place::ToolBar, true, true, 1},
               {Ui::Place::ToolBar, false, true, 1},  {Ui::Place::Menu, true, true, 1},
               {Ui::Place::Menu, false, false, 0},    {Ui::Place::Menu, false, true, std::nullopt}};
  for (const Case& c : cases) {
    Ui ui(32880, c.place);
    frame().SetCommandState(ui, false, c.menuCheck, c.check);
    EXPECT_EQ(ui.enabled(), std::optional<bool>(false));
    EXPECT_EQ(ui.check(), c.result) << int(c.place) << c.menuCheck << c.check;
  }
  plat::ui::ToolBar* bar = frame().Bar(zelmain::kPageBar);
  const std::string tip = app().Texts().GetCommandTooltip(32880);
  ASSERT_FALSE(tip.empty());
  bar->setButtonTip(32880, "");
  Ui menu(32880, Ui::Place::Menu);
  frame().SetCommandState(menu, true, false, false);
  EXPECT_FALSE(bar->hasOwnTip(32880));
  Ui button(32880, Ui::Place::ToolBar);
  frame().SetCommandState(button, true, false, false);
  EXPECT_EQ(bar->buttonTip(32880), tip);
}

// A pop-up whose items are all disabled is grayed in its menu, and comes
// back when one of them is enabled again.
TEST_F(FrameServices, APopupWhoseItemsAreAllDisabledIsGrayed) {
  ASSERT_TRUE(start({numberedDocument("one.tif", 1)}));
  QMenu* holder = nullptr;
  for (int m = 0; frame().menu(m) && !holder; ++m)
    plat::ui::menuItemPosition(frame().menu(m), 32787, plat::ui::By::Command, &holder);
  ASSERT_NE(holder, nullptr);
  QMenu* top = nullptr;
  QAction* popupItem = nullptr;
  for (int m = 0; frame().menu(m) && !popupItem; ++m)
    for (QAction* a : frame().menu(m)->actions()) {
      if (a->menu() == holder) top = frame().menu(m), popupItem = a;
    }
  ASSERT_NE(popupItem, nullptr);
  frame().PrepareMenu(top, true);
  EXPECT_FALSE(popupItem->isEnabled());
  stop();
  ASSERT_TRUE(start({numberedDocument("three.tif", 3)}));
  for (int m = 0; frame().menu(m); ++m)
    for (QAction* a : frame().menu(m)->actions()) {
      if (a->menu() && plat::ui::menuItemPosition(a->menu(), 32787, plat::ui::By::Command) >= 0)
        top = frame().menu(m), popupItem = a;
    }
  frame().PrepareMenu(top, true);
  EXPECT_TRUE(popupItem->isEnabled());
}

TEST_F(FrameServices, FrameStates) {
  ASSERT_TRUE(start({}));
  EXPECT_FALSE(frame().DocumentOpen());
  EXPECT_FALSE(frame().PageShown());
  EXPECT_EQ(frame().PageCount(), 0u);
  EXPECT_FALSE(frame().TrashHasPages());
  EXPECT_FALSE(frame().UndoAvailable());
  EXPECT_EQ(frame().SelectedItemKind(), 0);
  EXPECT_EQ(frame().CreatingKind(), 0);
  EXPECT_EQ(frame().AnnotationTarget(), 0);
  stop();
  ASSERT_TRUE(start({numberedDocument("four.tif", 4)}));
  EXPECT_TRUE(frame().DocumentOpen());
  EXPECT_TRUE(frame().PageShown());
  EXPECT_EQ(frame().PageCount(), 4u);
  EXPECT_FALSE(frame().IsModified());
  EXPECT_FALSE(frame().AreaSelected());
  EXPECT_EQ(frame().SelectedItems(), 0u);
  EXPECT_EQ(frame().ItemCount(), 0u);
  EXPECT_TRUE(frame().StatusBarVisible());
  answerDeleteWith(2, 2);
  ASSERT_EQ(frame().DeletePages(1), 1);
  EXPECT_TRUE(frame().TrashHasPages());
  EXPECT_TRUE(frame().UndoAvailable());
  EXPECT_TRUE(frame().IsModified());
  EXPECT_EQ(frame().PageCount(), 3u);
}

// Eleven turns leave ten lists; each undo reverts one whole list; the
// eleventh undo is disabled.
TEST_F(FrameServices, TheUndoStackKeepsTenListsAndUndoRevertsThemInTurn) {
  ASSERT_TRUE(start({numberedDocument("turn.tif", 2, 60)}));
  auto width = [&] {
    int32_t type = 0, w = 0, h = 0, x = 0, y = 0;
    uint32_t bytes = 0;
    ZelILGetPageImageInfoFromImg(frame().Document(), 1, 1, &type, &w, &h, &x, &y, &bytes, nullptr);
    return w;
  };
  ASSERT_EQ(width(), 101);
  for (int i = 0; i < 11; ++i) ASSERT_TRUE(frame().command(32804)) << i;
  EXPECT_EQ(frame().GetUndoCount(), 10u);
  EXPECT_EQ(width(), 60);  // turned an odd number of times
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(frame().command(32844)) << i;
    EXPECT_EQ(width(), i % 2 == 0 ? 101 : 60) << i;
  }
  EXPECT_EQ(frame().GetUndoCount(), 0u);
  EXPECT_EQ(width(), 60);  // the first turn stays: its list was dropped
  EXPECT_FALSE(frame().command(32844));
}

// Undoing an insertion of two pages before the page shown removes both and
// shows the page shown before; a failed replay keeps the list.
TEST_F(FrameServices, UndoingAnInsertionShowsThePageShownBefore) {
  ASSERT_TRUE(start({numberedDocument("ins.tif", 3)}));
  frame().GoToPage(3, 1);
  ZelIdxInfo* list = nullptr;
  ASSERT_EQ(ZelILCreateUndoList(&list), 0);
  for (int k = 0; k < 2; ++k) {
    ZelPageImg* page = nullptr;
    ASSERT_EQ(ZelILGetPageImg(frame().Document(), 1, &page, nullptr), 0);
    ZelUndoItem* item = nullptr;
    ASSERT_EQ(ZelILInsertPageImg(frame().Document(), page, 3, 1, &item), 0);
    ASSERT_EQ(ZelILAddUndoItemToTop(list, item), 0);
  }
  frame().PushUndo(list);
  ASSERT_EQ(frame().PageCount(), 5u);
  frame().GoToPage(5, 1);
  ASSERT_TRUE(frame().command(32844));
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(frame().CurrentPage(), 3u);
  // An empty list is never pushed.
  ZelIdxInfo* empty = nullptr;
  ZelILCreateUndoList(&empty);
  frame().PushUndo(empty);
  EXPECT_EQ(frame().GetUndoCount(), 0u);
}

// The worked cases of the page commands as one table over an eight-page
// document: deletions through the dialog and of a selection, with the page
// then shown, duplications appended in selection order and selected.
TEST_F(FrameServices, PageCommandsWorkedCases) {
  ASSERT_TRUE(start({numberedDocument("eight.tif", 8)}));
  frame().GoToPage(7, 1);
  answerDeleteWith(3, 5);
  ASSERT_EQ(frame().DeletePages(1), 1);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].mode, 3);
  EXPECT_EQ(asked_[0].rangeStart, 7);
  EXPECT_EQ(asked_[0].rangeEnd, 7);
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 6, 7, 8}));
  EXPECT_EQ(frame().CurrentPage(), 4u);
  EXPECT_EQ(trashCount(), 3u);
  ASSERT_TRUE(frame().command(32844));
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Inside the range: its first page; given backwards: taken in order.
  frame().GoToPage(4, 1);
  answerDeleteWith(5, 3);
  ASSERT_EQ(frame().DeletePages(1), 1);
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 6, 7, 8}));
  EXPECT_EQ(frame().CurrentPage(), 3u);
  ASSERT_TRUE(frame().command(32844));
  // The dialog starts on the run of selected pages.
  select({2, 3, 5});
  answerDeleteWith(0, 0, 0);
  asked_.clear();
  EXPECT_EQ(frame().DeletePages(1), 1);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].rangeStart, 2);
  EXPECT_EQ(asked_[0].rangeEnd, 3);
  EXPECT_EQ(order().size(), 8u);
  // Selected pages 2 and 6 while page 7 is shown: page 5.
  frame().GoToPage(7, 1);
  select({2, 6});
  {
    script::Script s;
    s.messageBox(id::Yes);
    ASSERT_TRUE(frame().command(32790));
    ASSERT_EQ(s.asked().size(), 1u);
  }
  EXPECT_EQ(order(), (std::vector<int>{1, 3, 4, 5, 7, 8}));
  EXPECT_EQ(frame().CurrentPage(), 5u);
  // Every page selected: refused, the document untouched.
  select({1, 2, 3, 4, 5, 6});
  {
    script::Script s;
    s.messageBox(id::Ok);
    EXPECT_EQ(frame().DeletePages(0), 1);
    ASSERT_EQ(s.asked().size(), 1u);
  }
  EXPECT_EQ(order().size(), 6u);
  // Duplicating the selected pages 4 and 2 (here the pages made 5 and 3).
  select({4, 2});
  ASSERT_EQ(frame().DuplicatePages(frame().PageCount() + 1), 1);
  EXPECT_EQ(order(), (std::vector<int>{1, 3, 4, 5, 7, 8, 3, 5}));
  EXPECT_EQ(frame().SelectedPageNumbers(), (std::vector<uint32_t>{7, 8}));
  // Moving the page shown to the front and one later.
  frame().GoToPage(4, 1);
  ASSERT_TRUE(frame().command(32796));
  EXPECT_EQ(order(), (std::vector<int>{5, 1, 3, 4, 7, 8, 3, 5}));
  EXPECT_EQ(frame().CurrentPage(), 1u);
  ASSERT_TRUE(frame().command(32787));
  EXPECT_EQ(order(), (std::vector<int>{1, 5, 3, 4, 7, 8, 3, 5}));
  EXPECT_EQ(frame().CurrentPage(), 2u);
}

TEST_F(FrameServices, TheTrashBoxRestoresAndEmpties) {
  ASSERT_TRUE(start({numberedDocument("trash.tif", 4)}));
  answerDeleteWith(2, 3);
  ASSERT_EQ(frame().DeletePages(1), 1);
  ASSERT_EQ(trashCount(), 2u);
  zelmain::PageDialogHooks hooks = zelmain::DefaultPageDialogs();
  ZelTrashInfo seen{};
  int32_t answer = 1, page = 2;
  hooks.trashBox = [&](ZelTrashInfo& info) {
    seen = info;
    info.result = answer;
    info.page = page;
  };
  frame().SetPageDialogs(hooks);
  ASSERT_TRUE(frame().command(32785));
  EXPECT_EQ(seen.page, 1);
  EXPECT_EQ(seen.thumbSize, int32_t(app().Settings().Reg.ThumbnailWidth));
  EXPECT_EQ(trashCount(), 1u);
  EXPECT_EQ(frame().PageCount(), 3u);
  EXPECT_EQ(frame().GetUndoCount(), 2u);
  answer = 2;
  ASSERT_TRUE(frame().command(32785));
  EXPECT_EQ(trashCount(), 0u);
  EXPECT_EQ(frame().GetUndoCount(), 0u);
  EXPECT_FALSE(frame().command(32786));  // nothing left to empty
}

// Every multi-step page command that fails part-way leaves the document as
// it was: the page that fails is one whose data must come from a document
// file that has become unreadable, tried at each step in turn.
TEST_F(FrameServices, AFailedStepRevertsThePartsOfTheCommandDoneBefore) {
  const std::string original = numberedDocument("original.tif", 6);
  std::string bytes;
  {
    std::ifstream in(original, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string doc = rootPath("failing.tif");
  struct Command {
    const char* what;
    std::function<int(CMainFrame&)> run;
  } commands[] = {
      {"turn the selection", [](CMainFrame& f) { return f.RotatePages(true, 1); }},
      {"delete the selection",
       [](CMainFrame& f) {
         script::Script s;
         s.messageBox(id::Yes);
         return f.DeletePages(0);
       }},
      {"delete through the dialog", [](CMainFrame& f) { return f.DeletePages(1); }},
      {"duplicate the selection", [](CMainFrame& f) { return f.DuplicatePages(f.PageCount() + 1); }},
  };
  for (const Command& c : commands) {
    for (uint32_t failing = 2; failing <= 5; ++failing) {
      SCOPED_TRACE(std::string(c.what) + ", failing page " + std::to_string(failing));
      std::ofstream(doc, std::ios::binary | std::ios::trunc) << bytes;
      ASSERT_TRUE(start({doc}));
      answerDeleteWith(2, 5);
      select({2, 3, 4, 5});
      const std::vector<int> before = order();
      ASSERT_EQ(before, (std::vector<int>{1, 2, 3, 4, 5, 6}));
      // The failing page is read from the document again, which now holds
      // nothing readable.
      ZelPageImg* page = nullptr;
      ASSERT_EQ(ZelILGetPageImg(frame().Document(), int32_t(failing), &page, nullptr), 0);
      ZelILClearPageImageTempFile(page);
      std::ofstream(doc, std::ios::binary | std::ios::trunc) << "unreadable";
      EXPECT_EQ(c.run(frame()), 0);
      EXPECT_EQ(frame().GetUndoCount(), 0u);
      EXPECT_EQ(trashCount(), 0u);
      std::ofstream(doc, std::ios::binary | std::ios::trunc) << bytes;
      // The rewritten file is taken as the document's again, so that its
      // pages are read from it.
      ASSERT_EQ(ZelILSetImgFilePath(frame().Document(), doc.c_str()), 0);
      EXPECT_EQ(order(), before);
      EXPECT_FALSE(frame().ProgressPane() && frame().ProgressPane()->isVisible());
      discard();
      stop();
    }
  }
}

// A replay that fails shows the "Undo" error and keeps the list on the stack.
TEST_F(FrameServices, AFailedUndoKeepsTheListOnTheStack) {
  ASSERT_TRUE(start({numberedDocument("undo.tif", 3)}));
  ZelPageImg* page = nullptr;
  ASSERT_EQ(ZelILGetPageImg(frame().Document(), 1, &page, nullptr), 0);
  ZelUndoItem* item = nullptr;
  ASSERT_EQ(ZelILInsertPageImg(frame().Document(), page, 4, 1, &item), 0);
  ZelIdxInfo* list = nullptr;
  ASSERT_EQ(ZelILCreateUndoList(&list), 0);
  ASSERT_EQ(ZelILAddUndoItemToTop(list, item), 0);
  frame().PushUndo(list);
  // The added page goes another way, so the record names no page now.
  for (uint32_t n = frame().PageCount(); n > 1; --n) {
    ZelIdxInfo* gone = nullptr;
    ASSERT_EQ(ZelILTrashPageImage(frame().Document(), int32_t(n), &gone, nullptr), 0);
    ZelILDeleteUndoIdx(gone);
  }
  frame().GoToPage(1, 1);
  script::Script s;
  s.messageBox(id::Ok);
  ASSERT_TRUE(frame().command(32844));
  ASSERT_EQ(s.asked().size(), 1u);
  std::string error;
  app().Texts().GetErrorText("Undo", &error);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(s.asked()[0].text, error);
  EXPECT_EQ(frame().GetUndoCount(), 1u);
}

}  // namespace frame_services_test
