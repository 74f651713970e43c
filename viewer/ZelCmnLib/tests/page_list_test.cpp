// The page list window and the page list dialog: the layout of the tiles,
// a .mvpf list of documents shown through the viewer's main window in this
// process, activation, the thumbnails switch, the kept rectangle, and lists
// that cannot be read.
#include <plat/ui/script.h>
#include <plat/ui/testing.h>
#include <zelcmn/page_windows.h>

#include <QDir>
#include <QPushButton>
#include <QToolButton>

#include "bridges/fleacs.h"
#include "protocol/page_card.h"
#include "protocol/page_list_dialog.h"
#include "protocol/page_list_window.h"
#include "protocol/page_window.h"
#include "page_windows_support.h"
#include "testkit/qt_app.h"
#include "viewer_peer.h"

namespace {

using zeltest::pumpUntil;
using zeltest::ViewerHost;
namespace pw = zel::pagewnd;

class ZelPageList : public zeltest::ZelViewerPeer {
 protected:
  // A list of the documents: records "keyword<TAB>title<TAB>jump<TAB>path".
  std::string list(const std::string& name, const std::vector<std::string>& records) {
    std::string text = "MVPF 1\r\n";
    for (const std::string& r : records) text += r + "\r\n";
    testkit::writeFile(rootPath(name), text);
    return rootPath(name);
  }
};

TEST_F(ZelPageList, TilesFillTheRowsAndAScrollBarComesWhenTheyDoNotFit) {
  testkit::qtApp();
  const std::string doc = document("One.pdk", 1);
  ViewerHost host;
  struct Case {
    int width, height, windows;
    int columns;
    bool scrollBar;
    int range;
    std::vector<int> lefts, tops;
  } cases[] = {
      {500, 400, 5, 4, false, 312, {4, 125, 246, 367, 4}, {4, 4, 4, 4, 160}},
      {500, 400, 12, 4, true, 468, {4, 125, 246, 367, 4}, {4, 4, 4, 4, 160}},
      {300, 100, 2, 2, true, 156, {10, 140}, {4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windows);
    ZelDdePageListWnd* l = nullptr;
    const RECT at{0, 0, c.width, c.height};
    ASSERT_EQ(ZelGuiCreateDdePageListWnd(&l, host.handle, "", &at, 0), 0);
    EXPECT_EQ(plat::message::windowClassName(l->handle()), "ZelDdePageListWnd");
    for (int i = 0; i < c.windows; ++i) ASSERT_EQ(ZelGuiDplAddDpw(l, doc.c_str(), ""), 0);
    EXPECT_TRUE(l->pageWindows()[0]->active());  // the first one added
    EXPECT_FALSE(l->pageWindows()[1]->active());
    const pw::PageListWindow::Layout layout = l->currentLayout();
    EXPECT_EQ(layout.columns, c.columns);
    EXPECT_EQ(layout.scrollBar, c.scrollBar);
    EXPECT_EQ(layout.range, c.range);
    EXPECT_EQ(layout.position, 0);
    l->repaint();
    for (size_t i = 0; i < c.lefts.size(); ++i) {
      EXPECT_EQ(l->pageWindows()[i]->windowRect().left, c.lefts[i]) << i;
      EXPECT_EQ(l->pageWindows()[i]->windowRect().top, c.tops[i]) << i;
    }
    if (c.windows == 12) {
      l->scroll(1);  // SB_LINEDOWN: 156 would pass the end
      EXPECT_EQ(l->currentLayout().position, 69);
      l->repaint();
      EXPECT_EQ(l->pageWindows()[4]->windowRect().top, 160 - 69);
    }
    delete l;
  }
}

TEST_F(ZelPageList, TheDialogShowsAListsDocumentsAndTheViewerShowsTheOneClicked) {
  testkit::qtApp();
  document("Letter.pdk", 3);
  document("Note.pdk", 1);
  document("Fax.pdk", 4, 5);
  document("Memo.pdk", 2);
  const std::string path =
      list("Four.mvpf", {"Key1\tLetter\t\tLetter.pdk", "\tNote\t\tNote.pdk", "K3\t\t2^3\tFax.pdk",
                         "\t\t\tMemo.pdk", "\tGone\t\tMissing.pdk", "damaged"});
  ViewerHost host;
  const RECT at{100, 80, 640, 480};
  ZelILSetWinRectOfDplg(&at);
  ZelImgHandle* img = nullptr;
  ASSERT_EQ(ZelILCreateImgHandleEx2(&img, path.c_str(), 0, "", "", nullptr, "Finder", host.handle), ZEL_DOC_HANDED_ON);
  pw::PageListDialog* dialog = pw::currentDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(plat::message::windowClassName(dialog->handle()), "ZelDdePageListDlg");
  EXPECT_EQ(dialog->windowTitle().toStdString(), "文書一覧");
  // The list arrives as a posted message; the missing document and the
  // damaged record are left out.
  ASSERT_TRUE(pumpUntil([&] { return dialog->list()->pageWindows().size() == 4; }));
  const auto& windows = dialog->list()->pageWindows();
  EXPECT_TRUE(windows[0]->active());
  EXPECT_EQ(host.documents.shownText(), "/I\"Key1\" /T\"Letter\" \"" + rootPath("Letter.pdk") + "\"");
  for (pw::PageWindow* w : windows) EXPECT_NE(w->card()->thumbnail(), nullptr);
  EXPECT_TRUE(windows[2]->jumpMode());
  EXPECT_EQ(windows[2]->currentPage(), 2u);
  EXPECT_EQ(windows[3]->document(), "\"" + rootPath("Memo.pdk") + "\"");

  // The screenshot of the dialog with its four documents.
  dialog->resize(540, 400);
  pumpUntil([] { return true; });
  // (The library made the program folder current: the artefacts go beside
  // the build's other ones.)
  const std::string artefacts =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "artefacts").string();
  QDir().mkpath(QString::fromStdString(artefacts));
  EXPECT_TRUE(plat::ui::renderWidget(*dialog).save(QString::fromStdString(artefacts + "/zel_page_list_dialog.png")));

  // A click on another document's card makes it the active one: the viewer
  // shows it at its page; a click on the active one changes nothing.
  QTest::mouseClick(windows[2]->card(), Qt::LeftButton);
  EXPECT_TRUE(windows[2]->active());
  EXPECT_FALSE(windows[0]->active());
  EXPECT_EQ(dialog->list()->selected(), 3);
  EXPECT_EQ(host.documents.shownText(), "/I\"K3\" \"" + rootPath("Fax.pdk") + "\"");
  EXPECT_EQ(host.documents.currentPage(), 2u);
  const size_t asked = host.messages.size();
  QTest::mouseClick(windows[2]->card(), Qt::LeftButton);
  EXPECT_EQ(host.messages.size(), asked);
  // Its next button pages the shown document (jump mode: 2^3).
  QTest::mouseClick(windows[2]->findChild<QPushButton*>(QString::number(pw::kNextId)), Qt::LeftButton);
  EXPECT_EQ(host.documents.currentPage(), 3u);

  // The thumbnails switch: every card shows the page number, and back.
  plat::ui::script::DialogDriver driver(dialog);
  auto* toggle = dialog->findChild<QToolButton*>(QString::number(pw::kCmdShowThumbnails));
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(toggle->isChecked());
  EXPECT_TRUE(dialog->findChild<QPushButton*>(QString::number(pw::kThumbButtonId))->isChecked());
  driver.click(pw::kCmdShowThumbnails);
  EXPECT_FALSE(toggle->isChecked());
  for (pw::PageWindow* w : windows) EXPECT_EQ(w->card()->mode() & pw::kCardNumber, pw::kCardNumber);
  driver.click(pw::kCmdShowThumbnails);
  for (pw::PageWindow* w : windows) EXPECT_EQ(w->card()->mode() & pw::kCardImage, pw::kCardImage);
  EXPECT_TRUE(dialog->findChild<QPushButton*>(QString::number(pw::kGridButtonId))->isChecked());
  EXPECT_FALSE(dialog->findChild<QPushButton*>(QString::number(pw::kColumnButtonId))->isEnabled());

  // Moved and closed by the user: the library no longer refers to it and
  // keeps its rectangle for the next list, which opens there.
  const RECT moved{150, 120, 650, 520};
  ZelILSetWinRectOfDplg(&moved);
  QPointer<pw::PageListDialog> gone = dialog;
  dialog->close();
  EXPECT_EQ(pw::currentDialog(), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return gone.isNull(); }));
  RECT kept{};
  ZelILGetWinRectOfDplg(&kept);
  EXPECT_EQ(std::tie(kept.left, kept.top, kept.right, kept.bottom), std::tie(moved.left, moved.top, moved.right, moved.bottom));
  const std::string two = list("Two.mvpf", {"\t\t\tNote.pdk", "\t\t\tMemo.pdk"});
  ASSERT_EQ(ZelILCreateImgHandleEx2(&img, two.c_str(), 0, "", "", nullptr, "Finder", host.handle), ZEL_DOC_HANDED_ON);
  ASSERT_NE(pw::currentDialog(), nullptr);
  EXPECT_EQ(pw::currentDialog()->geometry(), QRect(150, 120, 500, 400));
  ZelILExit();
  EXPECT_EQ(pw::currentDialog(), nullptr);
}

// A long list shows its first screen at once and the rest in later turns
// of the event loop, in the list's order; a new list ends the old one's.
TEST_F(ZelPageList, ALongListShowsItsFirstScreenFirst) {
  testkit::qtApp();
  document("One.pdk", 1);
  std::vector<std::string> records;
  for (int i = 1; i <= 30; ++i) records.push_back("\tT" + std::to_string(i) + "\t\tOne.pdk");
  const std::string path = list("Thirty.mvpf", records);
  ViewerHost host;
  ZelDdePageListWnd* l = nullptr;
  const RECT at{0, 0, 250, 200};  // two columns, a row and a part: four tiles
  ASSERT_EQ(ZelGuiCreateDdePageListWnd(&l, host.handle, "", &at, 0), 0);
  ASSERT_EQ(ZelGuiDplOpenMvpf(l, path.c_str()), 0);
  EXPECT_EQ(l->pageWindows().size(), 4u);
  EXPECT_TRUE(l->loading());
  ASSERT_TRUE(pumpUntil([&] { return !l->loading(); }));
  ASSERT_EQ(l->pageWindows().size(), 30u);
  for (size_t i = 0; i < 30; ++i) {
    EXPECT_EQ(l->pageWindows()[i]->document(), "/T\"T" + std::to_string(i + 1) + "\" \"" + rootPath("One.pdk") + "\"");
  }
  EXPECT_TRUE(l->currentLayout().scrollBar);
  ASSERT_EQ(ZelGuiDplOpenMvpf(l, path.c_str()), 0);
  ASSERT_EQ(ZelGuiDplOpenMvpf(l, list("Two.mvpf", {"\t\t\tOne.pdk", "\t\t\tOne.pdk"}).c_str()), 0);
  pumpUntil([&] { return !l->loading(); });
  EXPECT_EQ(l->pageWindows().size(), 2u);
  delete l;
}

TEST_F(ZelPageList, ListsThatCannotBeReadShowEmptyWithTheirReason) {
  testkit::qtApp();
  ViewerHost host;
  ZelDdePageListWnd* l = nullptr;
  const RECT at{0, 0, 400, 300};
  ASSERT_EQ(ZelGuiCreateDdePageListWnd(&l, host.handle, "", &at, 0), 0);
  EXPECT_EQ(ZelGuiDplOpenMvpf(l, rootPath("Missing.mvpf").c_str()), ZEL_PAGE_LIST_NOT_OPENED);
  EXPECT_TRUE(l->pageWindows().empty());
  EXPECT_NE(l->notice().find("cannot be opened"), std::string::npos);
  // Without the document-access library the list stays empty and says so.
  ZelFleAcsExit();
  EXPECT_EQ(ZelGuiDplOpenMvpf(l, rootPath("Missing.mvpf").c_str()), ZEL_FLEACS_NOT_BOUND);
  EXPECT_NE(l->notice().find("document-access library"), std::string::npos);
  delete l;
  // A new list window binds the library the configuration names.
  ASSERT_EQ(ZelGuiCreateDdePageListWnd(&l, host.handle, "", &at, 0), 0);
  EXPECT_NE(zel::fleacs::bound(), nullptr);
  EXPECT_EQ(ZelGuiCreateDdePageListWnd(&l, 0, "", &at, 0), ZEL_PAGE_NO_LIST_WINDOW);
  EXPECT_EQ(ZelGuiCreateDdePageListDlg(nullptr, host.handle, "", &at, 0), ZEL_PAGE_NO_LIST_WINDOW);
}

}  // namespace
