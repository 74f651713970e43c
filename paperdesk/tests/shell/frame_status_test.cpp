// The main frame's status bar (modes, pane widths, the folder, selection
// and size texts, menu hints, tool-tips), its pop-up menus as built for the
// states that change them, and its TWAIN records and notices over the
// recording panes.
#include <paperdesk/app.h>
#include <plat/twain.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/status_bar.h>
#include <plat/ui/tool_bar.h>

#include <QAction>
#include <QCursor>
#include <QHelpEvent>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>

#include <cstring>

#include "frame_fixture.h"
#include "status_texts.h"
#include <testkit/suite_root.h>

namespace {

namespace ui = plat::ui;
namespace cmd = paperdesk::cmd;
using paperdesk::CMainFrame;

// These helpers are plain functions of their arguments, so no frame is needed. Most cases here sit
// on either side of a limit.
TEST(StatusTexts, SizesTypesAndFolders) {
  // Up to and including 1024 the text counts bytes. Above that it is whole KB rounded to the
  // nearest, with an exact half going down: 1536 / 1024 = 1.5 gives 1KB, and 1537 gives 2KB. The
  // last two rows check that rounding up near the 32-bit limit does not wrap, and that sizes
  // beyond it keep their value.
  const std::pair<uint64_t, const char*> sizes[] = {
      {0, "0B"}, {1024, "1,024B"}, {1025, "1KB"}, {1536, "1KB"}, {1537, "2KB"}, {1024u * 1024, "1,024KB"},
      {4294967295u, "4,194,304KB"}, {5ull << 30, "5,242,880KB"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(paperdesk::SizeText(bytes, "B", "KB"), text) << bytes;
  // The look-up hands back the key itself, so the expectations name string keys and do not depend
  // on any language's texts.
  const auto name = [](const char* key) { return std::string(key); };
  EXPECT_EQ(paperdesk::ImageTypeText(1, name), "TypeBlackWhiteName");
  EXPECT_EQ(paperdesk::ImageTypeText(64, name), "Type16millionRGBColorImageName");
  // The type is a set of bits. One bit names its own type, while two different bits together, 1
  // and 64, give the mixture name.
  EXPECT_EQ(paperdesk::ImageTypeText(1 | 64, name), "TypeMixtureImageName");
  EXPECT_EQ(paperdesk::FolderText("Work", true, 3, "(Read only)", "documents"), "Work (Read only), 3 documents");
  // A tool-tip of 80 bytes or more is cut before the terminating zero, never inside a character.
  const std::string e = "\xC3\xA9";  // one two-byte character
  // 78 + 2 bytes make 80, which leaves no room for the zero. Cutting at 79 would keep half of the
  // two-byte character, so the whole character goes and 78 bytes remain.
  EXPECT_EQ(paperdesk::CutToFit(std::string(78, 'a') + e, 80), std::string(78, 'a'));
  // 77 + 2 = 79 bytes and the zero fill the 80 exactly, so nothing is cut.
  EXPECT_EQ(paperdesk::CutToFit(std::string(77, 'a') + e, 80), std::string(77, 'a') + e);
  EXPECT_EQ(paperdesk::CutToFit(std::string(79, 'a'), 80), std::string(79, 'a'));
}

// One command can have several hints. The key depends on what is selected, how many documents and
// pages, the major version and the view form, and each row pairs a command with the facts that
// decide it.
TEST(StatusTexts, HintKeysByCommandAndSelection) {
  using paperdesk::HintFacts;
  struct Case {
    int command;
    HintFacts facts;
    const char* key;
  };
  // The values are positional: the kind of selection (1 folder, 2 documents), the selected
  // documents, the selected pages, the major version, and whether the list view is on. A field
  // added in the middle of HintFacts would silently shift them all.
  const HintFacts none{0, 0, 0, 2, false}, folder{1, 0, 0, 2, false}, oneDoc{2, 1, 1, 2, false}, oneMulti{2, 1, 3, 2, false},
      twoDocs{2, 2, 2, 2, false}, v1{1, 0, 0, 1, false}, list{0, 0, 0, 2, true};
  // Rows for the same command differ in one deciding fact. Rename has separate keys for a folder,
  // one document and two documents; ViewForm names the form it switches to, so the list view gives
  // the thumbnail hint. A command without a hint, the last row, gives an empty key.
  const Case cases[] = {
      {cmd::NewFolder, none, "File Menu/NewFolderMenuHint"},
      {cmd::OpenDustBox, none, "File Menu/OpenDustBoxMenuHint"},
      {cmd::LineUp, none, "View Menu/LineUpDocumentMenuHint"},
      {cmd::Refresh, none, "View Menu/RefreshMenuHint"},
      {cmd::Rename, folder, "File Menu/RenameFolderMenuHint"},
      {cmd::Rename, oneDoc, "File Menu/RenameDocumentMenuHint"},
      {cmd::Rename, twoDocs, "File Menu/RenameMenuHint"},
      {cmd::Property, v1, "File Menu/PropertyDocumentMenuHint"},
      {cmd::Property, folder, "File Menu/PropertyFolderMenuHint"},
      {cmd::Delete, twoDocs, "Edit Menu/DeleteDocumentMenuHint"},
      {cmd::Delete, none, "Edit Menu/DeleteMenuHint"},
      {cmd::FirstPlugin + 3, none, "File Menu/SendMenuHint"},
      {cmd::ViewForm, list, "View Menu/ThumbnailFormMenuHint"},
      {cmd::ViewForm, none, "View Menu/ListFormMenuHint"},
      {cmd::Group, v1, "Document Menu/GroupMenuHint"},
      {cmd::Group, none, "Document Menu/GroupEveryDocumentMenuHint"},
      {cmd::Rotate180, oneMulti, "Document Menu/180RotateAllPageMenuHint"},
      {cmd::Rotate180CurrentPage, oneMulti, "Document Menu/180RotateCurrentPageMenuHint"},
      {cmd::Rotate180CurrentPage, twoDocs, "Document Menu/180RotateMenuHint"},
      {cmd::UnGroup, oneMulti, "Document Menu/UnGroupAllPageMenuHint"},
      {cmd::UnGroupCurrentPage, oneDoc, "Document Menu/UnGroupCurrentPageMenuHint"},
      {cmd::InvertCurrentPage, oneMulti, "Document Menu/InvertCurrentPageMenuHint"},
      {cmd::GroupReverseTrumping, none, "Document Menu/GroupPageReverseTrumpingMenuHint"},
      {57600, none, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(paperdesk::MenuHintKey(c.command, c.facts), c.key) << c.command;
}

class Status : public pdtest::FrameTest {
 protected:
  // Writes the selection straight into the application, without telling the frame, so only texts
  // and menus worked out on demand see it. With no documents the kind falls back to 1, the folder
  // itself, and the document number to 0.
  void select(uint32_t documents, uint32_t pages, uint64_t bytes = 0) {
    auto& s = app().selection();
    s.kind = documents ? 2 : 1;
    s.folder = 5;
    s.document = documents ? 9 : 0;
    s.selectedDocuments = documents;
    s.selectedPages = pages;
    s.selectedBytes = bytes;
  }
  ui::StatusBar& bar() { return *frame().statusPanes(); }
  // Just the first three panes, which share the width between them. The bar has a fourth pane that
  // is left out here.
  std::vector<int> widths() {
    return {bar().paneWidth(0), bar().paneWidth(1), bar().paneWidth(2)};
  }
};

TEST_F(Status, ModesWidthsAndPaneTexts) {
  CMainFrame& f = frame();
  f.resize(900, 500);
  // Taken after the resize, because the expected widths are whole-number thirds of the real width;
  // at 900 each pane gets 300.
  const int w = f.width();
  // A percentage above 100 is held at 100, and the call still reports success.
  EXPECT_EQ(f.SetProgressStatus(1, 250), 1);
  EXPECT_EQ(f.GetStatusMode(), 1);
  EXPECT_EQ(f.progressPercent(), 100u);
  EXPECT_TRUE(bar().progressVisible());
  EXPECT_EQ(widths(), (std::vector<int>{w / 3, w / 3, w / 3}));
  // Hints never replace a running progress.
  f.OnMenuSelect(cmd::NewFolder);
  EXPECT_EQ(f.GetStatusMode(), 1);
  // An unknown mode counts as mode 0: the progress ends and the 50 passed with it is dropped.
  f.SetProgressStatus(7, 50);
  EXPECT_EQ(f.GetStatusMode(), 0);
  EXPECT_EQ(f.progressPercent(), 0u);
  EXPECT_FALSE(bar().progressVisible());
  // A hint: message mode, pane 0 the whole width.
  f.OnMenuSelect(cmd::Refresh);
  EXPECT_EQ(f.GetStatusMode(), 2);
  EXPECT_EQ(widths(), (std::vector<int>{w, 0, 0}));
  EXPECT_EQ(bar().paneText(0), "Refresh");  // the shipped file's hint
  f.OnMenuSelect(0);  // the menu closed
  EXPECT_EQ(f.GetStatusMode(), 0);
  EXPECT_EQ(widths(), (std::vector<int>{w / 3, w / 3, w / 3}));
  // The progress window from the call that asks for it on; mode 0 ends it.
  f.SetProgressStatus(1, 10);
  EXPECT_EQ(f.progressWindow(), nullptr);
  f.SetProgressStatus(1, 20, true, "Caption", "Working", "Cancel");
  EXPECT_NE(f.progressWindow(), nullptr);
  f.SetProgressStatus(0, 0);
  EXPECT_EQ(f.progressWindow(), nullptr);
}

// A progress shown and ended again and again without the event loop (a
// run of imports) relays the window out each time: the client area keeps
// its place and gathers no objects left for the loop to delete, and the
// hidden bar no repaints.
TEST_F(Status, ProgressRoundsLeaveTheClientAreaAsItWas) {
  CMainFrame& f = frame();
  f.resize(900, 500);
  f.show();
  QWidget& client = *f.linkSplitter();
  // One round runs before the measurements, so that whatever the first progress creates or moves
  // once is part of the baseline and not taken for growth.
  f.SetProgressStatus(1, 0);
  f.SetProgressStatus(0, 0);
  const QRect place = client.geometry();
  const qsizetype children = client.children().size();
  // No events are processed between rounds. An object handed to deleteLater would therefore stay
  // among the children, and one left per round would show as 20 extra.
  for (int round = 0; round < 20; ++round) {
    f.SetProgressStatus(1, uint32_t(round));
    f.SetProgressStatus(0, 0);
  }
  EXPECT_EQ(client.geometry(), place);
  EXPECT_EQ(client.children().size(), children);
  // Nor repaints of the hidden bar waiting for the loop.
  struct Repaints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      // Adds one for each queued repaint request. Returning false lets the event continue to the
      // progress bar, so the filter only watches.
      count += e->type() == QEvent::UpdateLater;
      return false;
    }
  } repaints;
  QProgressBar* progress = bar().findChild<QProgressBar*>();
  ASSERT_NE(progress, nullptr);
  // An event filter sees events on delivery, not on posting. It can thus be installed after the
  // rounds, as long as this comes before the queue is flushed for the progress bar.
  progress->installEventFilter(&repaints);
  QCoreApplication::sendPostedEvents(progress);
  EXPECT_EQ(repaints.count, 0);
}

TEST_F(Status, FolderSelectionAndSizeTexts) {
  CMainFrame& f = frame();
  // The recording panes return what is stored in answers under the method's name, so this sets the
  // folder's document count.
  log.answers["GetNumberOfFolderDocumentControls"] = 12;
  select(0, 0);
  EXPECT_EQ(f.FolderStatusText(), ", 12 documents");  // the recording tree gives no name
  log.answers["GetNumberOfFolderDocumentControls"] = 1;
  EXPECT_EQ(f.FolderStatusText(), ", 1 document");
  log.answers["GetNumberOfFolderDocumentControls"] = 12;
  app().selection().folder = paperdesk::kSharedRoot;
  EXPECT_EQ(f.FolderStatusText(), "");  // the Shared root: its name alone
  // The size text follows the same rounding as SizeText: 1537 bytes is just over one and a half KB
  // and shows as 2KB.
  select(3, 3, 1537);
  EXPECT_EQ(f.DocumentStatusText(), "3 documents are chosen.");
  EXPECT_EQ(f.SizeStatusText(), "2KB");
  select(0, 0, 0);
  EXPECT_EQ(f.DocumentStatusText(), "");
  EXPECT_EQ(f.SizeStatusText(), "");
}

TEST_F(Status, ToolTipsTakeTheirTextAndShowTheHint) {
  CMainFrame& f = frame();
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // The pointer rests on the Find button: its tool-tip shows the hint.
  ui::ToolBar* bar = f.commandBars().front();
  QWidget* button = bar->widgetForAction(bar->buttonAction(cmd::Find));
  ASSERT_NE(button, nullptr);
  // The event carries the position both in the button's and in screen coordinates. It is sent
  // synchronously, so the mode can be checked at once, and the same object can be sent again
  // later.
  QHelpEvent tipEvent(QEvent::ToolTip, button->rect().center(), button->mapToGlobal(button->rect().center()));
  QApplication::sendEvent(button, &tipEvent);
  EXPECT_EQ(f.GetStatusMode(), 2);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button, &leave);
  EXPECT_EQ(f.GetStatusMode(), 0);
  // During a progress the tool-tip leaves the status bar alone.
  f.SetProgressStatus(1, 40);
  QApplication::sendEvent(button, &tipEvent);
  // Progress has priority over hints: the mode stays 1 where the same event gave 2 before.
  EXPECT_EQ(f.GetStatusMode(), 1);
  f.SetProgressStatus(0, 0);
  std::string tip;
  EXPECT_TRUE(f.OnToolTipNeedText(cmd::Rotate270, &tip));
  EXPECT_EQ(tip, "90\xEF\xBE\x9F Co&unterclockwise");
  // The button's tip itself shows no mnemonic mark.
  std::string shown;
  // The command may sit on any of the bars, so each is asked. If none has it, the text stays empty
  // and the comparison fails.
  for (ui::ToolBar* b : f.commandBars())
    if (b->buttonAction(cmd::Rotate270)) shown = b->buttonTip(cmd::Rotate270);
  EXPECT_EQ(shown, "90\xEF\xBE\x9F Counterclockwise");
  // A command without tool-tip text is answered with false.
  EXPECT_FALSE(f.OnToolTipNeedText(cmd::Exit, &tip));
  f.OnToolTipShow(cmd::Refresh);
  EXPECT_EQ(f.GetStatusMode(), 2);
  f.OnToolTipPop();
  EXPECT_EQ(f.GetStatusMode(), 0);
}

// A pop-up as "command" / "-" / "[sub-menu]" words, "!" before a grayed item.
std::string shape(const std::vector<ui::MenuItem>& items) {
  std::string out;
  for (const ui::MenuItem& m : items) {
    if (!out.empty()) out += ' ';
    if (!m.enabled) out += '!';
    // The sub-menu test comes before the test for command 0, so an item with children is written
    // as its children whatever its own command is. Only a childless item with command 0 counts as
    // a separator.
    if (!m.items.empty()) out += "[" + shape(m.items) + "]";
    else if (m.command == 0) out += '-';
    else out += std::to_string(m.command);
  }
  return out;
}

TEST_F(Status, PopupMenusForTheStatesThatChangeThem) {
  struct Case {
    const char* what;
    uint32_t documents, pages;
    int viewMode;
    paperdesk::FolderNo folder;
    const char* shape;
  };
  // In these rows 32773 and 32779 appear for a single document only, and 32868 for exactly two. A
  // document of several pages turns plain items into pairs, 32834 into [32834 32835], whose second
  // entry concerns the current page.
  const Case cases[] = {
      {"no document", 0, 0, 0, 5, "[32829 32830 32831 32832] 32826 - 32822"},
      {"one two-page document, thumbnails", 1, 2, 0, 5,
       "32833 32783 32773 - 32820 32776 - [32834 32835] [[32836 32837] [32838 32839] [32840 32841]] - "
       "![32842 32867] [32843 32844] - 32858 - [32829 32830 32831 32832] 32826 - 32822 - 32779"},
      {"two documents, list", 2, 2, 1, 5,
       "32833 32783 - 32820 - 32834 - [32842 32867 32868] 32843 - [32829 32830 32831 32832] 32826 - 32822"},
      {"three documents, list", 3, 3, 1, 5,
       "32833 32783 - 32820 - 32834 - [32842 32867] 32843 - [32829 32830 32831 32832] 32826 - 32822"},
      {"one one-page document, thumbnails", 1, 1, 0, 5,
       "32833 32783 32773 - 32820 32776 - 32834 [32836 32838 32840] - [32829 32830 32831 32832] 32826 - 32822 - "
       "32779"},
  };
  frame();
  // The same frame serves all the cases, so the items must be worked out from the selection and
  // view mode at each call; a menu kept from an earlier case would fail the next.
  for (const Case& c : cases) {
    auto& s = app().selection();
    s.kind = c.documents ? 2 : 1;
    s.folder = c.folder;
    s.selectedDocuments = c.documents;
    s.selectedPages = c.pages;
    app().windowSettings().viewMode = uint8_t(c.viewMode);
    EXPECT_EQ(shape(frame().PopupMenuItems(1)), c.shape) << c.what;
  }
  // The folder pop-up on the Desktop root: no Rename, Delete or Properties.
  app().selection() = {};
  EXPECT_EQ(shape(frame().PopupMenuItems(0)), "32771 - [32827 32828] - 32822");
  app().selection().folder = 5;
  EXPECT_EQ(shape(frame().PopupMenuItems(0)), "32771 - 32775 32819 - [32827 32828] - 32822 - 32778");
  EXPECT_EQ(shape(frame().PopupMenuItems(2)), "32810");
  // There is no pop-up for 3. Nothing here would close a menu, so the call has to return 0 without
  // opening one.
  EXPECT_EQ(frame().TrackPopupMenu(3), 0);
}

// A shown menu as the words of shape(), with the states its update
// handlers gave its items.
std::string shownShape(const QMenu* menu) {
  std::string out;
  for (const QAction* a : menu->actions()) {
    if (!out.empty()) out += ' ';
    if (!a->isEnabled()) out += '!';
    // A sub-menu hangs on an action of its own, so its actions are read by recursion. The grayed
    // mark is already written by then and stands before the bracket.
    if (a->menu()) out += "[" + shownShape(a->menu()) + "]";
    else if (a->isSeparator()) out += '-';
    else out += std::to_string(ui::commandOf(a));
  }
  return out;
}

// The pop-ups as the frame tracks them, read while they are open, for the
// settings that change them: the shared-folder items with ExpandFunction
// bit 2, Create Image with bit 1, and neither Arrange nor Properties below
// major version 2.
TEST_F(Status, TrackedPopupsFollowTheExpandFunctionBitsAndTheMajorVersion) {
  struct Case {
    const char *majorVer, *expand;
    int pane;
    const char* shape;
  } cases[] = {
      {"2", "0", 0, "32771 - 32775 32819 - [32827 32828] - 32822 - 32778"},
      {"2", "2", 0, "32771 - 32864 !32865 - 32775 32819 - [32827 32828] - 32822 - 32778"},
      {"1", "0", 0, "32771 - 32775 32819 - 32822"},
      {"1", "2", 0, "32771 - 32864 !32865 - 32775 32819 - 32822"},
      {"2", "0", 1, "!32833 32783 32773 - 32820 32776 - 32834 [32836 32838 32840] - [32829 32830 32831 32832] "
                    "32826 - 32822 - 32779"},
      {"2", "1", 1, "!32833 32783 32773 - 32820 32776 - 32834 [32836 32838 32840] - [32829 32830 32831 32832] "
                    "32826 - 32822 - 32863 - 32779"},
      {"1", "3", 1, "!32833 32783 32773 - 32820 32776 - 32834 [32836 32838 32840] - [32829 32830 32831 32832] "
                    "32826 - 32822 - 32863 - 32779"},
  };
  for (const Case& c : cases) {
    // Both settings are changed before frame() is called, since the menus follow the settings read
    // at the start. The replaced text is that of the shipped file, which is why each round has to
    // begin with that file.
    replaceLine("MajorVer=2", std::string("MajorVer=") + c.majorVer);
    replaceLine("ExpandFunction=0", std::string("ExpandFunction=") + c.expand);
    CMainFrame& f = frame();
    f.show();
    if (c.pane == 0) select(0, 0);
    else select(1, 1);
    // With zero pages in the document the rows for pane 1 expect the first item grayed, "!32833".
    log.answers["GetFolderDocumentNumberOfPages"] = 0;  // a document of attached files alone
    std::string tracked;
    // A std::function, so that the lambda can name itself and try again. It captures by reference,
    // which holds because TrackPopupMenu keeps this scope alive while the menu is open.
    std::function<void()> read = [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // The menu may not be on screen yet when the timer fires; look again after 5 ms.
      if (!menu) return QTimer::singleShot(5, read);
      tracked = shownShape(menu);
      menu->close();
    };
    // Queued before the menu opens, because TrackPopupMenu returns only once the menu has closed.
    // The timer runs in the event loop of the open menu, and closing it there lets the call
    // return, with 1 even though nothing was chosen.
    QTimer::singleShot(0, read);
    EXPECT_EQ(f.TrackPopupMenu(c.pane), 1);
    EXPECT_EQ(tracked, c.shape) << "MajorVer " << c.majorVer << ", ExpandFunction " << c.expand << ", pane "
                                << c.pane;
    // The frame goes before the application it uses, and the shipped settings are put back last.
    // Otherwise the next round would look for "MajorVer=2" in a file that may already say 1.
    closeFrame();
    resetApp();
    writeConfig(testkit::readFile(pdtest::shippedConfig()));
  }
}

TEST_F(Status, AContextMenuKeyWithThePointerOutsideOpensAtThePanesCorner) {
  CMainFrame& f = frame();
  f.resize(800, 600);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // 50 pixels beyond the frame's lower right corner, so the pointer is over no pane, as when the
  // menu is opened by key.
  QCursor::setPos(f.frameGeometry().bottomRight() + QPoint(50, 50));
  QRect area;
  f.GetDocumentViewRect(&area);
  EXPECT_EQ(f.PopupPosition(1), area.topLeft());
  // The frame's centre lies in the document pane, as the tree takes only about the left quarter.
  // Here the menu opens at the pointer itself, in screen coordinates.
  const QPoint inside = f.geometry().center();
  QCursor::setPos(inside);
  EXPECT_EQ(f.PopupPosition(1), inside);
}

TEST_F(Status, TheTwainRecords) {
  replaceLine("MinorVer=0", "MinorVer=5");
  const TWAP_APPINFO& a = frame().twainAppInfo();
  const auto& s = app().settings();
  // The record's strings have a fixed size, so a longer setting is expected cut to its first 33
  // characters.
  EXPECT_EQ(std::string(a.szManufacturer), s.manufacturer.substr(0, 33));
  EXPECT_EQ(std::string(a.szProductName), s.caption.substr(0, 33));
  EXPECT_EQ(a.wLanguage, 2);
  EXPECT_EQ(a.wCountry, 81);
  // The minor version is written with two digits: major 2 and minor 5 give "v2.05".
  EXPECT_EQ(std::string(a.szInfo), "v2.05");
  // Reads eleven message numbers as an array starting at the first one, which relies on the fields
  // lying side by side in this order. They must run without a gap from 1024 + 600 = 1624 to 1634.
  const uint32_t* m = &a.uMsgOpenDSStart;
  for (uint32_t i = 0; i < 11; ++i) EXPECT_EQ(m[i], 0x0400u + 600 + i);
  const auto& w = frame().twainWarnings();
  EXPECT_STREQ(w.szText[0], "Device busy...");
  // Only the first and last warnings have a text of their own; entries 1 to 6 share one.
  for (int i = 1; i < 7; ++i) EXPECT_STREQ(w.szText[i], "It has not set up.");
  EXPECT_STREQ(w.szText[7], "It has not inputted from TWAIN device.");
}

TEST_F(Status, TwainNoticesHandImagesToTheAreaAndGroupAtTheEnd) {
  replaceLine("DebugMode=0", "DebugMode=2");
  CMainFrame& f = frame();
  auto& scan = f.twainAcquisition();
  // Plays the source delivering one sheet: a block of global memory goes to the frame as a number,
  // and the frame frees it. The recording area makes no documents, so the count is raised here by
  // hand before the notice; the grouping at the end depends on it.
  const auto image = [&](int64_t pending) {
    void* dib = twGlobalAlloc(64);
    scan.count += 1;  // the area made one document of it
    return f.OnTwainNotice(paperdesk::kTwainBase + 8, uint64_t(uintptr_t(dib)), pending);
  };
  f.OnTwainNotice(paperdesk::kTwainBase + 5, 0, 0);
  EXPECT_EQ(scan.enabled, 1);
  image(2);
  image(1);
  EXPECT_EQ(log.starting("ImportDocumentFromTwain").size(), 2u);
  EXPECT_EQ(scan.image, nullptr);  // freed after each call
  // A cancel after two sheets groups them.
  log.calls.clear();
  f.OnTwainNotice(paperdesk::kTwainBase + 10, 0, 0);
  // The calls were cleared just before, so this one is the grouping of the two sheets, which goes
  // through the same import method.
  EXPECT_EQ(log.starting("ImportDocumentFromTwain").size(), 1u);
  // A sheet the area cannot store: the source closes and the warning shows.
  log.answers["ImportDocumentFromTwain"] = 0;
  {
    // The answer must be in place before the notice is sent, because the message box opens inside
    // that call. That none is left unanswered shows the warning did appear.
    ui::script::Script s;
    s.messageBox(ui::id::Ok, "It has not inputted from TWAIN device.");
    image(0);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  f.OnTwainNotice(paperdesk::kTwainBase + 7, 0, 0);
  EXPECT_EQ(scan.enabled, 0);
  const std::string logText = testkit::readFile(app().LogFilePath());
  // The lines are matched letter for letter, so a change to a logged name has to be made here as
  // well.
  for (const char* line : {"CMainFrame::OnTwainEnabledDS()", "CMainFrame::OnTwainDisalbedDS()",
                           "CMainFrame::OnTwainAcquireEnd()"})
    EXPECT_NE(logText.find(line), std::string::npos) << line;
}

TEST_F(Status, PluginApplicationsGoToTheSelectionOrNowhere) {
  CMainFrame& f = frame();
  auto& s = app().selection();
  s.kind = 2;
  s.selectedDocuments = 2;
  f.OnPluginApplication(4);
  EXPECT_TRUE(log.has("SendingToPluginApplicationSelectedFolderDocument(4)"));
  log.calls.clear();
  // One document of attached files alone among the two selected is enough: neither sending nor
  // printing reaches the panes, not even for the other document.
  s.attachOnlyDocuments = 1;
  f.OnPluginApplication(4);
  f.OnPluginPrint();
  EXPECT_TRUE(log.calls.empty());
  s.attachOnlyDocuments = 0;
  // With the count back at 0 the same selection prints, so it was the count alone that held the
  // call back.
  f.OnPluginPrint();
  EXPECT_TRUE(log.has("PrintSelectedFolderDocument()"));
}

}  // namespace
