// The Find sheet on a real main frame, over folders the folder tree made
// and documents the store wrote, worked with clicks and keys: its layout,
// searches by name, date and text through the search thread, the sort of
// the result list, Show and Open, Abort and closing during a search, the
// accelerators, the mnemonic buttons, New conditions, and the rules of the
// first major version.
#include <paperdesk/app.h>
#include <plat/date_format.h>
#include <plat/ui/beep.h>
#include <plat/ui/cursors.h>
#include <plat/ui/icons.h>
#include <plat/ui/message_box.h>
#include <plat/ui/metrics.h>
#include <testkit/anno_builder.h>

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

#include "find_dates.h"
#include "document_area.h"
#include "find_fixture.h"

namespace {

using pdtest::CDocFindDlg;
using pdtest::DocumentDate;
using pdtest::DocumentNo;
using pdtest::FindTest;
using pdtest::shippedConfig;
using pdtest::TreeTest;
using paperdesk::CDateFindPg;
using paperdesk::CNameFindPg;
using paperdesk::CTextFindPg;
using paperdesk::FolderNo;
namespace script = plat::ui::script;
namespace vk = plat::ui::vk;

// Letters with 2001 below it and Bills two levels down, and Archive.
struct Folders {
  // A number of 0 means "not made yet" here; passed to folder() as a parent it stands for the
  // Desktop, under which Letters and Archive are made.
  FolderNo letters = 0, year = 0, bills = 0, archive = 0;
};

// The tests share one order of steps: start(), then folders and documents, then current(), then
// open(). The sheet takes its start folder from the folder that is current when it opens, so
// selecting one later does not move the search.
class FindSheet : public FindTest {
 protected:
  // Each parent has to be made before its child, because the child needs the parent's number. The
  // resulting paths are Desktop\Letters\2001\Bills and Desktop\Archive.
  Folders makeFolders() {
    Folders f;
    f.letters = folder(0, "Letters");
    f.year = folder(f.letters, "2001");
    f.bills = folder(f.year, "Bills");
    f.archive = folder(0, "Archive");
    return f;
  }
  // A failing ASSERT leaves only this helper: the test is marked as failed but runs on with the
  // folder that was current before.
  void current(FolderNo f) { ASSERT_EQ(app().SelectFolder(f), 1); }
  // The text replaces what the field held, so an empty string clears it; the tests of the enabled
  // Find button rely on that.
  void typeName(const std::string& text) { driver().type(CNameFindPg::IdName, text); }
  // The controls carry their id in decimal as object name, and findChild looks through the pages
  // as well. The result is null for a control that does not exist yet. A page gets its window when
  // it is first shown, so a test calls tab() before it reaches for controls of the Date or Text
  // page.
  QWidget* control(int id) { return sheet()->findChild<QWidget*>(QString::number(id)); }
};

TEST_F(FindSheet, IsLaidOutBesideItsTabsFromTheCharacterCell) {
  start();
  // Without a frame as parent the sheet refuses both ways of being shown, with 0 from CreateSheet
  // and -1 from DoModal.
  CDocFindDlg orphan("Find", nullptr);
  EXPECT_EQ(orphan.CreateSheet(), 0);
  EXPECT_EQ(orphan.DoModal(), -1);
  // A place wider than its field is shortened in the middle, keeping its end.
  const std::string longName = "Correspondence " + std::string(80, 'x') + " end";
  // The folder name alone has 99 characters (15 + 80 + 4), so the whole path with Desktop\Letters
  // in front is surely wider than the field. It has to be current before open(), which fills the
  // place.
  current(folder(folder(0, "Letters"), longName));

  CDocFindDlg& s = open();
  const std::string place = driver().text(CNameFindPg::IdPlace);
  // The shortened text is shorter than even the last folder's name. It starts with a blank and
  // three dots and still ends in the name's last letters.
  EXPECT_LT(place.size(), longName.size());
  EXPECT_EQ(place.substr(0, 4), " ...");
  EXPECT_EQ(place.substr(place.size() - 6), "xx end");
  // It fits the field left of Refer, so that its end is not cut off under the button.
  const paperdesk::TextMeasure gui(paperdesk::guiFont());
  EXPECT_LE(gui.width(place, true), control(CNameFindPg::IdPlace)->width());
  // The name field stops at 255 characters; the other 45 of the 300 are dropped.
  driver().type(CNameFindPg::IdName, std::string(300, 'n'));
  EXPECT_EQ(driver().text(CNameFindPg::IdName).size(), 255u);
  EXPECT_TRUE(s.isVisible());
  EXPECT_EQ(s.windowTitle(), "Find");
  EXPECT_EQ(s.currentPage(), 0);
  EXPECT_EQ(s.tabControl()->tabText(0), "Name");
  EXPECT_EQ(s.tabControl()->tabText(1), "Date");
  EXPECT_EQ(s.tabControl()->tabText(2), "Text");
  EXPECT_TRUE(s.namePage()->windowExists());
  EXPECT_FALSE(s.datePage()->windowExists());  // never shown yet
  auto d = driver();
  EXPECT_TRUE(d.enabled(CDocFindDlg::IdFind));
  // Abort needs a running search, Show and Open need a selected row, and a fresh sheet has
  // neither.
  for (int id : {CDocFindDlg::IdAbort, CDocFindDlg::IdIconView, CDocFindDlg::IdOpen}) EXPECT_FALSE(d.enabled(id)) << id;
  for (int id : {CDocFindDlg::IdExit, CDocFindDlg::IdNewConditions}) EXPECT_TRUE(d.enabled(id)) << id;
  EXPECT_EQ(d.text(CDocFindDlg::IdExit), "E&xit");
  EXPECT_EQ(status(), "");

  // The buttons in one column beside the tabs, at their cell steps below its top.
  const paperdesk::CharCell c = paperdesk::TextMeasure(paperdesk::guiFont()).cell();
  // All positions below are relative to the tab control, so the test does not depend on where the
  // sheet puts its tabs.
  const QRect tabs = s.tabControl()->geometry();
  const int ids[6] = {CDocFindDlg::IdFind,          CDocFindDlg::IdAbort,    CDocFindDlg::IdExit,
                      CDocFindDlg::IdNewConditions, CDocFindDlg::IdIconView, CDocFindDlg::IdOpen};
  // With a cell 16 pixels high the tops are 16, 40, 64, 88, 120 and 144: one and a half cells from
  // button to button, and two cells before Show, which sets the result buttons apart. The halves
  // are integer divisions, so a height of 15 counts 7.
  const int tops[6] = {c.height, 2 * c.height + c.height / 2, 4 * c.height, 5 * c.height + c.height / 2,
                       7 * c.height + c.height / 2, 9 * c.height};
  for (int i = 0; i < 6; ++i) {
    const QRect b = control(ids[i])->geometry();
    EXPECT_EQ(b.top() - tabs.top(), tops[i]) << i;
    // QRect::right() and bottom() name the last pixel inside the rectangle, so + 1 gives the first
    // one outside. The column starts two cell widths after that.
    EXPECT_EQ(b.left(), tabs.right() + 1 + 2 * c.width) << i;
    EXPECT_EQ(b.size(), control(ids[0])->size()) << i;
  }
  const QRect list = control(CDocFindDlg::IdResultList)->geometry();
  // The list starts half a cell below whichever reaches lower, the Open button or the tabs, so
  // that it overlaps neither when the font changes.
  EXPECT_EQ(list.top(), std::max(control(CDocFindDlg::IdOpen)->geometry().bottom(), tabs.bottom()) + 1 + c.height / 2);
  EXPECT_EQ(list.left(), c.width);
  EXPECT_EQ(list.right() + 1, s.width() - c.width);
  EXPECT_EQ(list.height(), 6 * c.height);
  const QRect line = control(CDocFindDlg::IdStatus)->geometry();
  // The status line keeps two pixels to the list above it and two to the sheet's bottom edge, so
  // its height is whatever remains between them.
  EXPECT_EQ(line.top(), list.bottom() + 1 + 2);
  EXPECT_EQ(line.bottom() + 1, s.height() - 2);
  auto* view = static_cast<QTreeWidget*>(control(CDocFindDlg::IdResultList));
  EXPECT_EQ(view->columnWidth(0), view->columnWidth(1));
  // A width divided by three leaves at most 2 pixels over, and the last column may differ from the
  // others by that much.
  EXPECT_LE(std::abs(view->columnWidth(2) - view->columnWidth(0)), 2);
  // Every page fits the tab control at the size it asked for.
  for (int i = 0; i < 3; ++i) {
    // Showing the tab comes first: it creates the page, and currentWidget() then is the page to be
    // measured.
    tab(i);
    EXPECT_GE(s.tabControl()->currentWidget()->width(), s.tabControl()->currentWidget()->minimumWidth()) << i;
    EXPECT_GE(s.tabControl()->currentWidget()->height(), s.tabControl()->currentWidget()->minimumHeight()) << i;
  }
}

TEST_F(FindSheet, FindsANameInTheStartFolderAndItsWholeSubtree) {
  start();
  const Folders f = makeFolders();
  // A fixed time with single digits, to show below that the date column pads neither the day nor
  // the hour, minute and second.
  document(f.letters, "Invoice May", {2024, 5, 6, 7, 8, 9, 0});
  document(f.letters, "Notes");
  document(f.year, "Invoice June");
  document(f.bills, "invoice July");  // another case
  document(f.bills, "Invoice August");
  document(f.archive, "Invoice Old");
  current(f.letters);
  open();
  typeName("Invoice");
  // A click toggles the check box, which starts off: this one includes the subfolders and the next
  // one leaves them out again.
  driver().click(CNameFindPg::IdSubFolders);
  find();
  // The name compare heeds the case, so "invoice July" is missing, and Archive lies outside the
  // subtree of Letters. The start folder's documents come first, then those of each deeper level.
  EXPECT_EQ(column(0), (std::vector<std::string>{"Invoice May", "Invoice June", "Invoice August"}));
  EXPECT_EQ(column(1), (std::vector<std::string>{"Desktop\\Letters", "Desktop\\Letters\\2001",
                                                 "Desktop\\Letters\\2001\\Bills"}));
  EXPECT_EQ(column(2)[0], "May 6,2024 7:8:9 AM");
  EXPECT_EQ(status(), " 3 document(s) found.");
  // The code is 0 after a search that ran to its end, even one that finds nothing. An aborted
  // search leaves -1 and one without conditions -2.
  EXPECT_EQ(sheet()->findThreadInfo().resultCode, 0);

  driver().click(CNameFindPg::IdSubFolders);
  find();
  EXPECT_EQ(column(0), (std::vector<std::string>{"Invoice May"}));

  // A search without a hit replaces the earlier rows by an empty list, and the status still gives
  // the count, where a fresh sheet shows no text at all.
  typeName("Receipt");
  find();
  EXPECT_TRUE(column(0).empty());
  EXPECT_EQ(status(), " 0 document(s) found.");
  EXPECT_FALSE(driver().enabled(CDocFindDlg::IdOpen));
}

TEST_F(FindSheet, TheFirstClickOnNameSortsDescendingAndFolderBreaksTiesByNameThenDate) {
  start();
  const Folders f = makeFolders();
  // The documents are made in an order that is neither sorted by name nor by folder or date, so
  // that no expected list below comes about by accident.
  document(f.year, "x b", {2024, 1, 2, 0, 0, 0, 0});
  document(f.letters, "x a", {2024, 1, 3, 0, 0, 0, 0});
  document(f.year, "x a", {2024, 1, 4, 0, 0, 0, 0});
  document(f.year, "x a", {2024, 1, 1, 0, 0, 0, 0});
  document(f.letters, "x c", {2024, 1, 5, 0, 0, 0, 0});
  current(f.letters);
  open();
  typeName("x");
  driver().click(CNameFindPg::IdSubFolders);
  find();
  // Each row becomes "name|last folder|date". The date is cut to 10 characters, exactly the length
  // of "Jan 3,2024", which works because all the days used here have one digit.
  const auto rows = [&] {
    std::vector<std::string> out;
    const auto names = column(0), folders = column(1), dates = column(2);
    for (size_t i = 0; i < names.size(); ++i)
      out.push_back(names[i] + "|" + folders[i].substr(folders[i].rfind('\\') + 1) + "|" + dates[i].substr(0, 10));
    return out;
  };
  // Walk order first, though the state says Name ascending.
  EXPECT_EQ(rows(), (std::vector<std::string>{"x a|Letters|Jan 3,2024", "x c|Letters|Jan 5,2024",
                                              "x b|2001|Jan 2,2024", "x a|2001|Jan 4,2024", "x a|2001|Jan 1,2024"}));
  // The sheet starts out as sorted by Name ascending, so a click on that column turns the order
  // round. The tie keys turn with it: among the three "x a" the longer path of 2001 comes before
  // Letters, and Jan 4 before Jan 1.
  list().clickColumn(0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"x c|Letters|Jan 5,2024", "x b|2001|Jan 2,2024",
                                              "x a|2001|Jan 4,2024", "x a|2001|Jan 1,2024", "x a|Letters|Jan 3,2024"}));
  // Another column starts ascending. Rows of the same folder go by name and then by date, so in
  // 2001 "x a" of Jan 1 comes before "x a" of Jan 4, and "x b" last.
  list().clickColumn(1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"x a|Letters|Jan 3,2024", "x c|Letters|Jan 5,2024",
                                              "x a|2001|Jan 1,2024", "x a|2001|Jan 4,2024", "x b|2001|Jan 2,2024"}));
  // All five dates differ, so the order is simply Jan 1 to Jan 5 and no tie key plays a part.
  list().clickColumn(2);
  EXPECT_EQ(column(0), (std::vector<std::string>{"x a", "x b", "x a", "x a", "x c"}));
  EXPECT_EQ(sheet()->sortColumn(), 2);
  EXPECT_TRUE(sheet()->sortAscending());
}

TEST_F(FindSheet, ShowSelectsTheFolderAndOnlyTheFoundDocumentAndOpenStartsTheViewer) {
  start();
  const Folders f = makeFolders();
  // Twelve documents ahead of the wanted one make sure that it is not the first in its folder, nor
  // the one selected below.
  for (int i = 0; i < 12; ++i) document(f.bills, "Page " + std::to_string(i));
  const DocumentNo wanted = document(f.bills, "Wanted");
  document(f.letters, "Letter");
  // A document of Bills selected before.
  current(f.bills);
  // This selection has to be gone after Show. Without it the check for a single selected tile
  // would also pass if Show merely added its own.
  ASSERT_EQ(area().SelectFolderDocument(1), 1);
  current(f.letters);
  open();
  typeName("Wanted");
  driver().click(CNameFindPg::IdSubFolders);
  find();
  ASSERT_EQ(column(0), (std::vector<std::string>{"Wanted"}));
  EXPECT_FALSE(driver().enabled(CDocFindDlg::IdIconView));
  list().clickItem(0);
  EXPECT_TRUE(driver().enabled(CDocFindDlg::IdIconView));
  EXPECT_TRUE(driver().enabled(CDocFindDlg::IdOpen));
  // Show works from the row alone: it leaves Letters for Bills, in the application as well as in
  // the tree view, and the sheet stays open for the next row.
  driver().click(CDocFindDlg::IdIconView);
  EXPECT_EQ(app().GetCurrentFolderNo(), f.bills);
  EXPECT_EQ(view().folderOf(widget().currentItem()), f.bills);
  // Every selected tile is collected and the whole list compared, so a second selected document
  // fails the test just as a missing one does.
  std::vector<DocumentNo> selected;
  for (const auto& t : area().store.tiles)
    if (t->GetSelectStatus(true)) selected.push_back(t->GetDocumentNo());
  EXPECT_EQ(selected, std::vector<DocumentNo>{wanted});
  EXPECT_EQ(area().centred, wanted);
  EXPECT_TRUE(sheet()->isVisible());

  // Open: the viewer, started with the document's image file.
  const testkit::TempFolder work;
  // The viewer is a separate program that gets its orders through the environment, so the
  // variables must be set before the double click starts it. It writes to the log, and the release
  // file lets it end.
  const std::string log = work.at("viewer.log"), release = work.at("release");
  app().viewer().command = VIEWER;
  app().viewer().workFolder = work.path();
  app().viewer().workFolderGiven = true;
  ::setenv("NORVALENT_TEST_VIEWER_LOG", log.c_str(), 1);
  ::setenv("NORVALENT_TEST_VIEWER_MODE", "hold", 1);
  ::setenv("NORVALENT_TEST_VIEWER_RELEASE", release.c_str(), 1);
  // Going back to Letters first makes Open change the folder itself; otherwise Bills would still
  // be current from Show.
  current(f.letters);
  list().doubleClickItem(0);
  EXPECT_EQ(area().opened, 1);
  EXPECT_EQ(app().GetCurrentFolderNo(), f.bills);
  // The newline shows that the viewer has written a whole line; reading earlier could find a path
  // cut short.
  ASSERT_TRUE(testkit::waitUntil([&] { return testkit::readFile(log).find('\n') != std::string::npos; }));
  std::string path;
  // The expected path comes from the store. Only the start of the log is compared with it, since
  // more may follow the path.
  area().store.FindTile(wanted)->GetDocumentFileName(path, true, true);
  EXPECT_EQ(testkit::readFile(log).substr(0, path.size()), path);
  // The release file comes before the wait, which lasts until the store has no viewer of this
  // folder left open. Events are processed meanwhile so that the application can notice the
  // viewer's end.
  testkit::writeFile(release, "go");
  EXPECT_TRUE(testkit::waitUntil([&] {
    QApplication::processEvents();
    return area().store.CloseOfFolderDocumentViewer() == 0;
  }, std::chrono::seconds(60)));
  // The environment belongs to the whole process, so the variables would reach every later test
  // that starts a viewer.
  for (const char* v : {"NORVALENT_TEST_VIEWER_LOG", "NORVALENT_TEST_VIEWER_MODE", "NORVALENT_TEST_VIEWER_RELEASE"})
    ::unsetenv(v);
}

TEST_F(FindSheet, AbortListsWhatWasFoundAndTheSearchKeepsItsButtonsDisabled) {
  start();
  const Folders f = makeFolders();
  for (int i = 1; i <= 6; ++i) document(f.letters, "Doc " + std::to_string(i));
  current(f.letters);
  CDocFindDlg& s = open();
  typeName("Doc");
  int names = 0;
  const uint32_t beeps = plat::ui::beepCount();
  // The hook runs whenever the area is asked for a name, which puts the test in the middle of the
  // search. The order of the condition matters: names goes up only while searching() holds, so
  // names read for other purposes do not count, and the body runs once, on the third.
  area().onName = [&] {
    if (!s.searching() || ++names != 3) return;
    auto d = driver();
    EXPECT_FALSE(d.enabled(CDocFindDlg::IdFind));
    EXPECT_FALSE(d.enabled(CDocFindDlg::IdNewConditions));
    EXPECT_EQ(status(), "Searching...");
    d.press(vk::Return);  // Find is disabled: a beep
    // Abort takes effect between documents. The one being looked at is still finished, so "Doc 3"
    // is in the list and "Doc 4" is not. The button goes off at once, which rules out a second
    // Abort.
    d.click(CDocFindDlg::IdAbort);
    EXPECT_FALSE(d.enabled(CDocFindDlg::IdAbort));
  };
  find();
  EXPECT_EQ(plat::ui::beepCount(), beeps + 1);
  EXPECT_EQ(column(0), (std::vector<std::string>{"Doc 1", "Doc 2", "Doc 3"}));
  EXPECT_EQ(status(), " 3 document(s) found.");
  // An aborted search differs from a finished one only in this code: what it found is listed and
  // counted in the usual way.
  EXPECT_EQ(s.findThreadInfo().resultCode, -1);
  EXPECT_EQ(s.cursor().shape(), plat::ui::systemCursor(plat::ui::idc::Arrow).shape());
  EXPECT_TRUE(driver().enabled(CDocFindDlg::IdNewConditions));
  // A disabled button loses the focus in Qt, and Find was disabled during the search, so the sheet
  // has to give the focus back.
  EXPECT_EQ(QApplication::focusWidget(), control(CDocFindDlg::IdFind));
  // The thread's cursor message: the busy arrow over the sheet and its pages.
  const auto shapeAfter = [&](uint64_t busy) {
    // The message is posted, not sent, so the cursor changes only while events are processed. The
    // name field is checked along with the sheet, because a control with a cursor of its own would
    // keep the old shape.
    plat::message::postMessage(s.windowHandle(), paperdesk::UM_FIND_SET_CURSOR, busy, 0);
    const Qt::CursorShape want = plat::ui::systemCursor(busy ? plat::ui::idc::AppStarting : plat::ui::idc::Arrow).shape();
    return testkit::waitUntil([&] {
      QApplication::processEvents();
      return s.cursor().shape() == want && control(CNameFindPg::IdName)->cursor().shape() == want;
    });
  };
  EXPECT_TRUE(shapeAfter(1));
  EXPECT_TRUE(shapeAfter(0));
}

TEST_F(FindSheet, ClosingDuringASearchWaitsForItsEndThenClosesWithoutResults) {
  start();
  const Folders f = makeFolders();
  for (int i = 1; i <= 4; ++i) document(f.letters, "Doc " + std::to_string(i));
  current(f.letters);
  CDocFindDlg& s = open();
  typeName("Doc");
  int names = 0;
  bool stayed = false;
  // The sheet is destroyed before the test ends and s then refers to nothing, so sheet() is asked
  // first. Escape comes on the second name, with two documents still to go.
  area().onName = [&] {
    if (!sheet() || !s.searching() || ++names != 2) return;
    driver().press(vk::Escape);
    // Closing is only noted while the search runs: the sheet stays visible, and Exit goes off
    // since the request has been made.
    stayed = s.isVisible() && s.closeRequested() && !driver().enabled(CDocFindDlg::IdExit);
  };
  // A plain click and a wait for the destroy message, because this search ends without a list that
  // could be waited for.
  driver().click(CDocFindDlg::IdFind);
  ASSERT_TRUE(testkit::waitUntil([&] {
    QApplication::processEvents();
    return destroyedMessages == 1;
  }, std::chrono::seconds(60)));
  EXPECT_TRUE(stayed);
  // The hook counts while the search runs, so 2 also means that it read no third name once closing
  // was asked for.
  EXPECT_EQ(names, 2);  // no names read for the list
  EXPECT_EQ(sheet(), nullptr);
}

TEST_F(FindSheet, EnterFindsOnlyWhileFindIsEnabledAndEscapeCloses) {
  // Below major version 2 Find depends on what the active page holds; from 2 on it is enabled with
  // an empty name as well.
  start(1);
  const Folders f = makeFolders();
  document(f.letters, "Report");
  current(f.letters);
  open();
  auto d = driver();
  EXPECT_FALSE(d.enabled(CDocFindDlg::IdFind));  // nothing typed yet
  const uint32_t beeps = plat::ui::beepCount();
  // The key has to come from the name field, where a user would press Enter. With Find off it
  // gives one beep and starts nothing.
  control(CNameFindPg::IdName)->setFocus();
  d.press(vk::Return);
  EXPECT_EQ(plat::ui::beepCount(), beeps + 1);
  typeName("Rep");
  EXPECT_TRUE(d.enabled(CDocFindDlg::IdFind));
  d.press(vk::Return);
  EXPECT_TRUE(listed());
  EXPECT_EQ(column(0), (std::vector<std::string>{"Report"}));
  d.press(vk::Escape);
  EXPECT_TRUE(testkit::waitUntil([&] {
    QApplication::processEvents();
    return destroyedMessages == 1;
  }));
  EXPECT_EQ(sheet(), nullptr);
}

TEST_F(FindSheet, MnemonicButtonsTakeAltAOAndXWhileTheyHaveTheFocus) {
  start();
  const Folders f = makeFolders();
  // The number is kept to recognise the document when Open centres it further down.
  const DocumentNo report = document(f.letters, "Report");
  current(f.letters);
  CDocFindDlg& s = open();
  typeName("Report");
  find();
  list().clickItem(0);
  ASSERT_TRUE(driver().enabled(CDocFindDlg::IdOpen));
  // Qt hands Alt shortcuts only to the active window, so the test waits until the sheet has become
  // that.
  s.activateWindow();
  ASSERT_TRUE(testkit::waitUntil([&] {
    QApplication::processEvents();
    return QApplication::activeWindow() == &s;
  }));
  auto* subFolders = static_cast<QAbstractButton*>(control(CNameFindPg::IdSubFolders));
  // A mnemonic clicks its button a moment after the key (an animated click).
  const auto alt = [](QWidget* w, Qt::Key key) {
    w->setFocus();
    QTest::keyClick(w, key, Qt::AltModifier);
  };
  const auto until = [](const std::function<bool()>& done) {
    return testkit::waitUntil([&] {
      QApplication::processEvents();
      return done();
    });
  };
  // "Find to &sub-folder too.": Alt+O and Alt+X are swallowed there, Alt+S
  // is the check box's own mnemonic, clicked after the other two would have been.
  alt(subFolders, Qt::Key_O);
  alt(subFolders, Qt::Key_X);
  alt(subFolders, Qt::Key_S);
  EXPECT_TRUE(until([&] { return subFolders->isChecked(); }));
  // Open would have centred the document and Exit would have closed the sheet. These two checks
  // come after the wait for Alt+S, when a click by either key would already have landed.
  EXPECT_EQ(area().centred, 0u);
  EXPECT_TRUE(s.isVisible());
  // From the name field Alt+O is the sheet's Open (without a viewer set up).
  script::Script boxes;
  // The answer has to be in place before the key, because the box appears while Open is still at
  // work. The document is centred although no viewer can be started.
  boxes.messageBox(plat::ui::id::Ok, "The document was not able to be opened.");
  alt(control(CNameFindPg::IdName), Qt::Key_O);
  EXPECT_TRUE(until([&] { return area().centred == report && boxes.unanswered() == 0; }));
  // "&All Documents" takes Alt+A for itself.
  tab(1);
  // Period takes the mark away from All Documents first, so that Alt+A has something to change and
  // the disabled choices show that it did.
  driver().click(CDateFindPg::IdPeriod);
  EXPECT_TRUE(driver().enabled(CDateFindPg::IdSpecification));
  alt(control(CDateFindPg::IdAll), Qt::Key_A);
  EXPECT_TRUE(until([&] { return driver().checked(CDateFindPg::IdAll) == 1; }));
  EXPECT_EQ(driver().checked(CDateFindPg::IdPeriod), 0);
  EXPECT_FALSE(driver().enabled(CDateFindPg::IdSpecification));
  // "ta&g" swallows Alt+A (the mnemonic of "tag/text &annotation."); the
  // lower-case "&a" there matches it when that button has the focus.
  tab(2);
  auto* both = static_cast<QAbstractButton*>(control(CTextFindPg::IdInBoth));
  int bothClicked = 0;
  // The click itself is counted, as the final state would not tell: Alt+G marks the tag choice
  // afterwards and would cover up a wrong click on this one.
  QObject::connect(both, &QAbstractButton::clicked, [&] { ++bothClicked; });
  alt(control(CTextFindPg::IdInTag), Qt::Key_A);
  alt(control(CTextFindPg::IdInTag), Qt::Key_G);
  EXPECT_TRUE(until([&] { return driver().checked(CTextFindPg::IdInTag) == 1; }));
  EXPECT_EQ(bothClicked, 0);
  // The same key on the button whose own mnemonic it is: now it must click, which shows that the
  // earlier silence came from the focus.
  alt(both, Qt::Key_A);
  EXPECT_TRUE(until([&] { return driver().checked(CTextFindPg::IdInBoth) == 1; }));
  EXPECT_EQ(driver().checked(CTextFindPg::IdInTag), 0);
  EXPECT_TRUE(s.isVisible());
  // Away from the mnemonic buttons Alt+X is the sheet's Exit.
  alt(control(CDocFindDlg::IdFind), Qt::Key_X);
  EXPECT_TRUE(until([&] { return destroyedMessages == 1; }));
}

TEST_F(FindSheet, FromMajorVer2ThePagesConditionsCombine) {
  start();
  const Folders f = makeFolders();
  // Plan B lies inside the range at the last second of its day, Plan C falls on the day after the
  // range ends, and Memo has a fitting date but the wrong name. Each of the two conditions thus
  // rejects one document that the other accepts.
  document(f.letters, "Plan A", {2026, 3, 1, 8, 0, 0, 0});
  document(f.letters, "Plan B", {2026, 3, 5, 23, 59, 59, 0});
  document(f.letters, "Plan C", {2026, 3, 11, 0, 0, 0, 0});
  document(f.letters, "Memo", {2026, 3, 5, 0, 0, 0, 0});
  current(f.letters);
  CDocFindDlg& s = open();
  // Nothing given on any page (a name, a period, a sequence).
  script::Script boxes;
  // Find stays enabled with nothing given in this version, so the missing conditions come up only
  // on the click, as a message and the code -2.
  boxes.messageBox(plat::ui::id::Ok, "Please setup reference conditions");
  driver().click(CDocFindDlg::IdFind);
  EXPECT_EQ(boxes.unanswered(), 0u);
  EXPECT_EQ(s.findThreadInfo().resultCode, -2);

  typeName("Plan");
  tab(1);
  driver().click(CDateFindPg::IdPeriod);
  // The pickers can be fetched only now, since tab(1) has created their page.
  auto* from = static_cast<QDateTimeEdit*>(control(CDateFindPg::IdFromPicker));
  auto* to = static_cast<QDateTimeEdit*>(control(CDateFindPg::IdToPicker));
  EXPECT_EQ(from->displayFormat(), "MM'/'dd'/'yyyy");
  // The range is given as March 10 to March 1 and searched as March 1 to March 10.
  from->setDate(QDate(2026, 3, 10));  // later than to: swapped
  to->setDate(QDate(2026, 3, 1));
  find();
  EXPECT_EQ(column(0), (std::vector<std::string>{"Plan A", "Plan B"}));
  EXPECT_EQ(s.findThreadInfo().severalConditions, 1);
  // Show acts on the narrowed list's selected record.
  list().clickItem(1);
  // Row 1 is Plan B, the second document made here, whose number is 2.
  driver().click(CDocFindDlg::IdIconView);
  EXPECT_EQ(area().centred, 2u);
}

}  // namespace

namespace {

TEST(FindConditions, DatesAreTypedInTheOrderOfTheDateFormat) {
  // The date is compared only in rows marked valid; the others leave it empty.
  struct Row {
    const char* text;
    const char* format;
    bool valid;
    DocumentDate date;
  };
  // The format gives the order of the fields, and the same text can be valid in one order and not
  // in another: "12/14/2026" is December 14 as M/D/Y, but year 12, month 14 as Y/M/D. Month and
  // day may have one digit. Short years, years past 9999, trailing characters and days the month
  // lacks are refused, February 29 outside leap years among them.
  const Row rows[] = {
      {"1/2/2026", "M/D/Y", true, {2026, 1, 2, 0, 0, 0, 0}},
      {"12/14/2026", "M/D/Y", true, {2026, 12, 14, 0, 0, 0, 0}},
      {"2026/12/14", "Y/M/D", true, {2026, 12, 14, 0, 0, 0, 0}},
      {"14/12/2026", "D/M/Y", true, {2026, 12, 14, 0, 0, 0, 0}},
      {"12/14/2026", "Y/M/D", false, {}},  // year 12
      {"01/02/26", "M/D/Y", false, {}},    // year 26
      {"12-14-2026", "M/D/Y", false, {}},
      {"12/14/2026x", "M/D/Y", false, {}},
      {"2/30/2026", "M/D/Y", false, {}},
      {"2/29/2024", "M/D/Y", true, {2024, 2, 29, 0, 0, 0, 0}},
      {"2/29/2025", "M/D/Y", false, {}},
      {"13/1/2026", "M/D/Y", false, {}},
      {"1/2/10000", "M/D/Y", false, {}},
      {"1/2", "M/D/Y", false, {}},
      {"", "M/D/Y", false, {}},
      {"1/2/2026", "M-D-Y", true, {2026, 1, 2, 0, 0, 0, 0}},  // a setting without '/' reads as M/D/Y
  };
  for (const Row& r : rows) {
    DocumentDate d{};
    // The function returns a number, nonzero for success, which is turned into a bool before the
    // comparison. Text and format go into the message because the loop would otherwise not tell
    // which row failed.
    EXPECT_EQ(CDateFindPg::ParseDateText(r.text, r.format, d) != 0, r.valid) << r.text << " " << r.format;
    if (r.valid) {
      EXPECT_EQ(std::make_tuple(d.year, d.month, d.day), std::make_tuple(r.date.year, r.date.month, r.date.day)) << r.text;
    }
  }
  const DocumentDate day{2026, 12, 14, 0, 0, 0, 0};
  // Writing pads month and day to two digits, unlike reading, which takes either form: January 2
  // comes out as 01/02.
  EXPECT_EQ(paperdesk::find::dateText(day, "M/D/Y"), "12/14/2026");
  EXPECT_EQ(paperdesk::find::dateText({2026, 1, 2, 0, 0, 0, 0}, "Y/M/D"), "2026/01/02");
  // Single quotes mark literal text in Qt's date formats, so the slashes are shown as they stand.
  EXPECT_EQ(paperdesk::find::pickerPicture("M/D/Y"), "MM'/'dd'/'yyyy");
  EXPECT_EQ(paperdesk::find::pickerPicture("Y/M/D"), "yyyy'/'MM'/'dd");
}

TEST(FindConditions, PastMonthsAndDaysCountBackFromToday) {
  namespace f = paperdesk::find;
  struct Row {
    DocumentDate today;
    bool months;
    int n;
    DocumentDate from;
  };
  // Going back by months keeps the day unless the target month is too short: May 31 less 3 months
  // is February 28, and in the leap year 2024 April 30 less 2 gives February 29. 999 months are 83
  // years and 3 months, so March 2026 becomes December 1942. Days are counted through the
  // calendar: 999 days before 2026-03-01 is 2023-06-06, with the leap day of 2024 on the way.
  const Row rows[] = {
      {{2026, 3, 31, 0, 0, 0, 0}, true, 1, {2026, 2, 28, 0, 0, 0, 0}},  // the day lowered to February's length
      {{2026, 3, 31, 0, 0, 0, 0}, true, 12, {2025, 3, 31, 0, 0, 0, 0}},
      {{2026, 1, 15, 0, 0, 0, 0}, true, 1, {2025, 12, 15, 0, 0, 0, 0}},
      {{2026, 5, 31, 0, 0, 0, 0}, true, 3, {2026, 2, 28, 0, 0, 0, 0}},
      {{2024, 4, 30, 0, 0, 0, 0}, true, 2, {2024, 2, 29, 0, 0, 0, 0}},
      {{2026, 3, 1, 0, 0, 0, 0}, true, 999, {1942, 12, 1, 0, 0, 0, 0}},
      {{2026, 3, 1, 0, 0, 0, 0}, false, 1, {2026, 2, 28, 0, 0, 0, 0}},
      {{2024, 3, 1, 0, 0, 0, 0}, false, 1, {2024, 2, 29, 0, 0, 0, 0}},
      {{2026, 1, 1, 0, 0, 0, 0}, false, 1, {2025, 12, 31, 0, 0, 0, 0}},
      {{2026, 3, 1, 0, 0, 0, 0}, false, 999, {2023, 6, 6, 0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    const DocumentDate got = r.months ? f::monthsBefore(r.today, r.n) : f::daysBefore(r.today, r.n);
    EXPECT_EQ(std::make_tuple(got.year, got.month, got.day), std::make_tuple(r.from.year, r.from.month, r.from.day))
        << r.today.year << "-" << r.today.month << "-" << r.today.day << (r.months ? " months " : " days ") << r.n;
  }
}

}  // namespace

namespace {

namespace sb = scribetest;

// An annotation list of one area and one item of `kind` holding `text`.
II_ANNOINFO* note(uint32_t kind, const std::string& text) {
  // The kind is what the Text page's choices tell apart: text and tag items can be found, while a
  // stamp holding the same word cannot.
  II_MEMBLK list = sb::annotation({sb::area(1, 0, 0, 50, 20, {sb::item(kind, {sb::textPart(text)})})});
  return sb::dataOf<II_ANNOINFO>(list);
}

TEST_F(FindSheet, BelowMajorVer2OnlyTheActivePageCountsAndThePlaceIsTheOpenFolder) {
  start(1);
  const Folders f = makeFolders();
  document(f.letters, "Plan", {2026, 3, 5, 10, 0, 0, 0});
  document(f.letters, "Memo", {2026, 3, 20, 10, 0, 0, 0});
  // The name would fit and the day and month too, but the year is wrong, so a date search that
  // ignored the year would list it.
  document(f.letters, "Plan B", {2025, 3, 5, 10, 0, 0, 0});
  current(f.letters);
  open();
  auto d = driver();
  EXPECT_FALSE(d.visible(CNameFindPg::IdRefer));
  EXPECT_FALSE(d.visible(CNameFindPg::IdPlace));
  // This version shows the place in another control, as the plain path without the leading blank
  // that IdPlace has.
  EXPECT_EQ(d.text(CNameFindPg::IdPlaceFirst), "Desktop\\Letters");
  EXPECT_FALSE(d.enabled(CDocFindDlg::IdFind));
  typeName("Plan");
  EXPECT_TRUE(d.enabled(CDocFindDlg::IdFind));

  // The Date page: typed dates, today's in both fields at first.
  tab(1);
  EXPECT_FALSE(d.visible(CDateFindPg::IdAll));
  EXPECT_FALSE(d.visible(CDateFindPg::IdFromPicker));
  EXPECT_EQ(d.text(CDateFindPg::IdFrom), paperdesk::find::dateText(CDateFindPg::today(), "M/D/Y"));
  EXPECT_EQ(d.checked(CDateFindPg::IdSpecification), 1);
  EXPECT_TRUE(d.enabled(CDocFindDlg::IdFind));
  // On this page Find needs the typed dates; one emptied field is enough to turn it off.
  d.type(CDateFindPg::IdFrom, "");
  EXPECT_FALSE(d.enabled(CDocFindDlg::IdFind));
  d.type(CDateFindPg::IdFrom, "3/1/2026");
  d.type(CDateFindPg::IdTo, "3/31/2026");
  find();
  // The name on the Name page does not count.
  EXPECT_EQ(column(0), (std::vector<std::string>{"Plan", "Memo"}));

  // A date the calendar lacks: the page's message, then the sheet's.
  d.type(CDateFindPg::IdTo, "2/30/2026");
  script::Script boxes;
  // The boxes are expected in this order: the page refuses its date first, and the sheet then
  // finds itself without a condition.
  boxes.messageBox(plat::ui::id::Ok, "You must specify a valid date or date range.");
  boxes.messageBox(plat::ui::id::Ok, "Please setup reference conditions");
  d.click(CDocFindDlg::IdFind);
  EXPECT_EQ(boxes.unanswered(), 0u);
  // The focus goes to the field with the bad date, and the rows of the earlier search are gone
  // although no new search ran.
  EXPECT_EQ(d.focus(), int(CDateFindPg::IdTo));
  EXPECT_TRUE(column(0).empty());

  // The Text page's Find follows its field.
  tab(2);
  EXPECT_FALSE(d.enabled(CDocFindDlg::IdFind));
  // Find is worked out anew on each change of page: the Name page still holds "Plan", so it comes
  // back on without any typing.
  tab(0);
  EXPECT_TRUE(d.enabled(CDocFindDlg::IdFind));
  typeName("");
  EXPECT_FALSE(d.enabled(CDocFindDlg::IdFind));
}

TEST_F(FindSheet, TheDatePageCountsPastDaysAndRemembersItsLastChoice) {
  start();
  const Folders f = makeFolders();
  const DocumentDate today = CDateFindPg::today();
  // Three days lie inside both five days and one month. Forty days lie outside both, since a month
  // reaches back 31 days at most. The test thus holds on whatever day it runs.
  DocumentDate recent = paperdesk::find::daysBefore(today, 3), old = paperdesk::find::daysBefore(today, 40);
  recent.hour = old.hour = 12;
  document(f.letters, "Recent", recent);
  document(f.letters, "Old", old);
  // The last second of today is still inside the range, so the end of the range is the end of the
  // day and not the present moment.
  document(f.letters, "Today", {today.year, today.month, today.day, 23, 59, 59, 0});
  current(f.letters);
  open();
  auto d = driver();
  tab(1);
  // All Documents first: no date condition, the choices disabled.
  EXPECT_EQ(d.checked(CDateFindPg::IdAll), 1);
  EXPECT_FALSE(d.enabled(CDateFindPg::IdSpecification));
  EXPECT_FALSE(d.enabled(CDateFindPg::IdFromPicker));
  d.click(CDateFindPg::IdPeriod);
  EXPECT_EQ(d.checked(CDateFindPg::IdSpecification), 1);
  EXPECT_TRUE(d.enabled(CDateFindPg::IdFromPicker));
  d.click(CDateFindPg::IdPastDays);
  EXPECT_FALSE(d.enabled(CDateFindPg::IdFromPicker));
  EXPECT_TRUE(d.enabled(CDateFindPg::IdDays));
  EXPECT_EQ(d.text(CDateFindPg::IdDays), "1");
  // The arrows count; a typed 0 becomes 1.
  script::ControlDriver(sheet(), CDateFindPg::IdDaysSpin).spin(4);
  EXPECT_EQ(d.text(CDateFindPg::IdDays), "5");
  d.type(CDateFindPg::IdDays, "0");
  EXPECT_EQ(d.text(CDateFindPg::IdDays), "1");
  d.type(CDateFindPg::IdDays, "5");
  find();
  // Five days back takes in "Recent" from three days ago and leaves out "Old" from forty.
  EXPECT_EQ(column(0), (std::vector<std::string>{"Recent", "Today"}));
  // An emptied count disables Find, and the box says what is missing.
  d.type(CDateFindPg::IdDays, "");
  EXPECT_FALSE(d.enabled(CDocFindDlg::IdFind));
  // Back and forth: Period brings the last choice back.
  d.click(CDateFindPg::IdAll);
  EXPECT_FALSE(d.enabled(CDateFindPg::IdDays));
  d.click(CDateFindPg::IdPeriod);
  EXPECT_EQ(d.checked(CDateFindPg::IdPastDays), 1);
  EXPECT_TRUE(d.enabled(CDateFindPg::IdDays));
  d.click(CDateFindPg::IdPastMonths);
  d.type(CDateFindPg::IdMonths, "1");
  find();
  EXPECT_EQ(column(0), (std::vector<std::string>{"Recent", "Today"}));
}

TEST_F(FindSheet, FindsASequenceInTextOrTagAnnotationsOfTheDocumentAndItsPages) {
  start();
  const Folders f = makeFolders();
  // The word sits in the middle of the text and on a page, while "Tagged" below has its note on
  // the document itself. Finding both shows that the search covers both places.
  document(f.letters, "On page 1", {2024, 5, 6, 7, 8, 9, 0}, 2, nullptr, note(II_ITEM_TEXT, "the secret plan"));
  document(f.letters, "Tagged", {2024, 5, 6, 7, 8, 9, 0}, 1, note(II_ITEM_TAG, "secret"));
  // This one fits neither choice nor the two together, so it must be missing from each of the
  // lists below.
  document(f.letters, "Stamped", {2024, 5, 6, 7, 8, 9, 0}, 1, nullptr, note(II_ITEM_STAMP, "secret"));
  document(f.letters, "Plain");
  current(f.letters);
  open();
  auto d = driver();
  tab(2);
  EXPECT_EQ(d.checked(CTextFindPg::IdInText), 1);
  d.type(CTextFindPg::IdSequence, "secret");
  find();
  EXPECT_EQ(column(0), (std::vector<std::string>{"On page 1"}));
  d.click(CTextFindPg::IdInTag);
  find();
  EXPECT_EQ(column(0), (std::vector<std::string>{"Tagged"}));
  d.click(CTextFindPg::IdInBoth);
  find();
  EXPECT_EQ(column(0), (std::vector<std::string>{"On page 1", "Tagged"}));
  // Only the first letter differs from the sequence that was just found, so an empty list shows
  // that the compare heeds the case.
  d.type(CTextFindPg::IdSequence, "Secret");
  find();
  EXPECT_TRUE(column(0).empty());
  // An emptied sequence disables Find, also from MajorVer 2.
  d.type(CTextFindPg::IdSequence, "");
  EXPECT_FALSE(d.enabled(CDocFindDlg::IdFind));
  d.type(CTextFindPg::IdSequence, "s");
  EXPECT_TRUE(d.enabled(CDocFindDlg::IdFind));
}

TEST_F(FindSheet, NewConditionsAsksThenBringsThePagesBackAndClearsTheResults) {
  start();
  const Folders f = makeFolders();
  // The report lies outside Letters, so it can be found only if the place chosen in the picker is
  // used.
  document(f.archive, "Report");
  current(f.letters);
  CDocFindDlg& s = open();
  auto d = driver();
  EXPECT_EQ(d.text(CNameFindPg::IdPlace), " Desktop\\Letters");
  script::Script boxes;
  // The script is set up before the click, because the picker runs its own loop and the click
  // returns only once it has closed. In the tree path 0 is the Desktop and 1 its second child,
  // after Letters.
  boxes.dialog("Refer for folder", [](script::DialogDriver& picker) {
    script::ControlDriver(picker.window(), 1090).clickTreeItem({0, 1});  // Desktop, Archive
    picker.click(1001);
  });
  d.click(CNameFindPg::IdRefer);
  EXPECT_EQ(d.text(CNameFindPg::IdPlace), " Desktop\\Archive");
  typeName("Report");
  d.click(CNameFindPg::IdSubFolders);
  find();
  EXPECT_EQ(column(0), (std::vector<std::string>{"Report"}));

  // Cancel has to leave both the results and the conditions as they were.
  boxes.messageBox(plat::ui::id::Cancel, "This will clear your current search.");
  d.click(CDocFindDlg::IdNewConditions);
  EXPECT_EQ(column(0), (std::vector<std::string>{"Report"}));
  EXPECT_EQ(d.text(CNameFindPg::IdName), "Report");

  // The Text page shown once: its reset sets Find too.
  tab(2);
  // Both fields get values other than their defaults, so that the reset of this page shows. The
  // Name page is in front again when the reset comes, so a hidden page has to be reset as well.
  d.type(CTextFindPg::IdSequence, "plan");
  d.click(CTextFindPg::IdInTag);
  tab(0);
  boxes.messageBox(plat::ui::id::Ok, "This will clear your current search.");
  d.click(CDocFindDlg::IdNewConditions);
  EXPECT_EQ(boxes.unanswered(), 0u);
  EXPECT_EQ(d.text(CTextFindPg::IdSequence), "");
  EXPECT_EQ(d.checked(CTextFindPg::IdInText), 1);
  EXPECT_TRUE(column(0).empty());
  EXPECT_EQ(s.findThreadInfo().numberOfResults, 0u);
  EXPECT_EQ(status(), "");
  EXPECT_EQ(d.text(CNameFindPg::IdName), "");
  EXPECT_EQ(d.checked(CNameFindPg::IdSubFolders), 0);
  // The place goes back to Letters, the folder the sheet was opened over, and not to the one
  // picked last; the stored folder number agrees with the text.
  EXPECT_EQ(d.text(CNameFindPg::IdPlace), " Desktop\\Letters");
  EXPECT_EQ(s.namePage()->place(), f.letters);
  // An emptied sequence turns Find off while the Text page is worked on. The reset empties it too,
  // but must leave Find enabled, since the Name page is the one showing.
  EXPECT_TRUE(d.enabled(CDocFindDlg::IdFind));
}

TEST_F(FindSheet, OpenStaysDisabledForADocumentOfAttachedFilesOnly) {
  start();
  const Folders f = makeFolders();
  const testkit::TempFolder files;
  testkit::writeFile(files.at("minutes.txt"), "minutes");
  attachedOnly(f.letters, "Minutes", files.at("minutes.txt"));
  document(f.letters, "Minutes scanned");
  current(f.letters);
  open();
  typeName("Minutes");
  find();
  // The list follows the order in which the documents were made, so row 0 is the one without
  // pages.
  ASSERT_EQ(column(0), (std::vector<std::string>{"Minutes", "Minutes scanned"}));
  auto d = driver();
  list().clickItem(0);
  // Show needs only a document to select, while Open needs pages for the viewer. The second row
  // shows that Open follows the selection and is not off for good.
  EXPECT_TRUE(d.enabled(CDocFindDlg::IdIconView));
  EXPECT_FALSE(d.enabled(CDocFindDlg::IdOpen));
  list().clickItem(1);
  EXPECT_TRUE(d.enabled(CDocFindDlg::IdOpen));
}

// Over the real document area, a found document of attached files only
// shows its first file's icon, as the shell gives it, where a document
// with pages shows the sheet's document icon.
TEST_F(FindSheet, AFoundDocumentOfAttachedFilesOnlyShowsItsFilesIcon) {
  // The real pane is chosen before start(), so that the sheet runs over it and can ask it for the
  // file's icon.
  useArea([](QWidget* parent) { return std::make_unique<paperdesk::CPaperdeskViewPane>(parent); });
  start();
  const Folders f = makeFolders();
  const testkit::TempFolder files;
  testkit::writeFile(files.at("minutes.txt"), "minutes");
  const DocumentNo minutes = attachedOnly(f.letters, "Minutes", files.at("minutes.txt"));
  current(f.letters);
  open();
  typeName("Minutes");
  find();
  ASSERT_EQ(column(0), (std::vector<std::string>{"Minutes"}));
  std::string stored;
  // The icon is taken from the copy the store keeps of the attached file, so its path is asked for
  // here and the source file is not used.
  ASSERT_EQ(app().GetFolderDocumentFileNameOfAttachOriginalData(f.letters, minutes, 0, 0, &stored), 1);
  // The handle belongs to the test. Its picture is turned into a QIcon first, and only then may
  // the handle be destroyed.
  const plat::ui::icons::HICON handle = plat::ui::icons::ofFile(stored, 16);
  const QIcon fileIcon(QPixmap::fromImage(plat::ui::icons::image(handle)));
  plat::ui::icons::destroy(handle);
  // The row's icon place as the row painter fills it, with either icon.
  constexpr unsigned window = plat::ui::metrics::systemColour(plat::ui::metrics::COLOR_WINDOW);
  // The icon is drawn over the window colour, because its transparent parts show the row's
  // background on the screen. The system colour holds red in its lowest byte, then green and blue,
  // so 0x0000FF would be pure red.
  const auto painted = [](const QIcon& icon) {
    QImage out(16, 16, QImage::Format_ARGB32);
    out.fill(QColor(int(window & 0xFF), int((window >> 8) & 0xFF), int((window >> 16) & 0xFF)));
    QPainter p(&out);
    icon.paint(&p, QRect(0, 0, 16, 16));
    return out;
  };
  auto* results = sheet()->findChild<QTreeWidget*>(QString::number(CDocFindDlg::IdResultList));
  ASSERT_NE(results, nullptr);
  const QRect row = results->visualItemRect(results->topLevelItem(0));
  // The square starts 2 pixels from the row's left edge and is centred as if 18 high: in a row of
  // 20 pixels it begins 1 below the top. Both pictures are brought to the same pixel format,
  // without which they could not be equal.
  const QImage shown = results->viewport()
                           ->grab()
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32)
                           .copy(row.left() + 2, row.top() + (row.height() - 18) / 2, 16, 16);
  // These two checks give the last one its meaning: with a blank icon, or one that looks like the
  // sheet's document icon, a match would prove nothing.
  EXPECT_NE(painted(fileIcon), painted(QIcon())) << "the file's icon is blank";
  EXPECT_NE(painted(fileIcon), painted(paperdesk::CFindResultList::documentIcon()));
  EXPECT_EQ(shown, painted(fileIcon));
}

// A sheet whose search thread cannot be started.
class ThreadlessSheet : public CDocFindDlg {
 public:
  using CDocFindDlg::CDocFindDlg;

 protected:
  // Reporting failure here takes the sheet down the same path as a real failure, without having to
  // exhaust the system.
  bool startSearchThread() override { return false; }
};

TEST_F(FindSheet, AThreadThatCannotStartIsToldAndLeavesTheSheetIdle) {
  start();
  const Folders f = makeFolders();
  current(f.letters);
  // The frame is the sheet's parent as usual, so nothing but the thread differs from an ordinary
  // sheet.
  CDocFindDlg& s = open(std::make_unique<ThreadlessSheet>("Find", &frame()));
  typeName("x");
  script::Script boxes;
  boxes.messageBox(plat::ui::id::Ok, "The search could not be started.");
  driver().click(CDocFindDlg::IdFind);
  EXPECT_EQ(boxes.unanswered(), 0u);
  // Whatever the start of a search switches over must be switched back: Find and New conditions
  // are on, Abort is off, and "Searching..." is gone from the status line.
  EXPECT_FALSE(s.searching());
  auto d = driver();
  EXPECT_TRUE(d.enabled(CDocFindDlg::IdFind));
  EXPECT_TRUE(d.enabled(CDocFindDlg::IdNewConditions));
  EXPECT_FALSE(d.enabled(CDocFindDlg::IdAbort));
  EXPECT_EQ(status(), "");
}

TEST_F(FindSheet, AStartFolderThatDocumentsCannotBeWorkedOnInIsRefused) {
  // The folder's record is written before the application loads its tree, since folder() could not
  // make one that is marked as not usable.
  start(2, [&] {
    std::filesystem::create_directories(desk() + "Old");
    writeRecord(1, 0, 0, "Old", desk() + "Old", 0);  // not usable
    writeDesktop({1}, 1);
  });
  // The folder can still be selected, and a name is typed below, so the refusal can only come from
  // the folder. It uses the same message as missing conditions.
  current(1);
  open();
  typeName("Report");
  script::Script boxes;
  boxes.messageBox(plat::ui::id::Ok, "Please setup reference conditions");
  driver().click(CDocFindDlg::IdFind);
  EXPECT_EQ(boxes.unanswered(), 0u);
  EXPECT_FALSE(sheet()->searching());
}

// Edit > Find on the main frame: one sheet, with the frame's "Find Dialog"
// caption; the command is off while it is open and on again once it closed.
class FindCommand : public TreeTest {};

TEST_F(FindCommand, OpensOneSheetAndOneAgainOnceItClosed) {
  load();
  paperdesk::CMainFrame& f = frame();
  f.show();
  EXPECT_TRUE(f.command(paperdesk::cmd::Find));
  ASSERT_NE(f.findSheet(), nullptr);
  // The pointer is kept to show that the refused second command left the very same sheet in place.
  const paperdesk::FindSheet* first = f.findSheet();
  EXPECT_FALSE(f.command(paperdesk::cmd::Find));
  EXPECT_EQ(f.findSheet(), first);
  // The frame knows of one sheet only, so the windows themselves are counted; a second one opened
  // beside it would be found here.
  std::vector<paperdesk::CDocFindDlg*> sheets;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = dynamic_cast<paperdesk::CDocFindDlg*>(w); d && d->isVisible()) sheets.push_back(d);
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0]->windowTitle().toStdString(), "Find");
  sheets[0]->close();
  // The frame lets go of its sheet while events are processed, so the command can be tried again
  // only after this wait.
  EXPECT_TRUE(testkit::waitUntil([&] {
    QApplication::processEvents();
    return f.findSheet() == nullptr;
  }));
  EXPECT_TRUE(f.command(paperdesk::cmd::Find));
  EXPECT_NE(f.findSheet(), nullptr);
}

TEST_F(FindSheet, TheShippedFileHoldsEveryTextTheSheetAndItsPagesAskFor) {
  std::set<std::pair<std::string, std::string>> asked;
  // The observer is set before start(), so that it sees every lookup from the beginning. Sections
  // and keys are gathered in a set, which counts a text once however often it is asked for.
  paperdesk::CPaperdeskApp::SetConfigLookupObserver(
      [&](std::string_view s, std::string_view k) { asked.emplace(std::string(s), std::string(k)); });
  start();
  open();
  // A page looks up its texts when it is created, so each tab has to be shown once.
  for (int i = 0; i < 3; ++i) tab(i);
  // The observer has to go before the loop below: its own lookups would otherwise be added to the
  // set it is walking through.
  paperdesk::CPaperdeskApp::SetConfigLookupObserver({});
  size_t own = 0;
  for (const auto& [section, key] : asked) {
    if (section != "Find Dialog") continue;
    ++own;
    std::string value;
    // The default is a character that no text in the file consists of, so getting it back means
    // that the key is missing.
    paperdesk::CPaperdeskApp::GetConfigString(section, key, "\x01", value, shippedConfig());
    EXPECT_NE(value, "\x01") << key;
  }
  // The exact count makes sure that the loop did not pass by checking too little. A text added to
  // the sheet or its pages changes it.
  EXPECT_EQ(own, 50u);  // the sheet's 49 and the caption the frame gives it
}

TEST(FindConditions, FoundDocumentsCompareByTheKeysOfTheirSortKind) {
  std::string a = "alpha", b = "beta", p = "Desktop\\A", q = "Desktop\\B";
  // The records hold pointers to the strings, so the strings must live as long as they do. x and y
  // share a folder and x and z a name, which brings the tie keys into play.
  const paperdesk::FoundDocument x{0, 1, 1, &p, &a, {2024, 1, 2, 0, 0, 0, 5}};
  const paperdesk::FoundDocument y{1, 1, 2, &p, &b, {2024, 1, 1, 0, 0, 0, 0}};
  const paperdesk::FoundDocument z{2, 2, 1, &q, &a, {2024, 1, 2, 0, 0, 0, 7}};
  struct Row {
    const paperdesk::FoundDocument *l, *r;
    int kind, expect;
  };
  // Of each pair the odd and even kinds are the two directions of one key: 1 and 2 compare names,
  // 12 and 13 dates. For names the even kind is ascending, for dates the odd one. A kind that
  // stands for no column, such as 7, gives 0.
  const Row rows[] = {
      {&x, &y, 2, -1}, {&x, &y, 1, 1},    // by name
      {&x, &z, 2, -1},                    // the same name: by folder
      {&x, &z, 4, -1}, {&y, &z, 4, -1},   // by folder, then name
      {&y, &x, 13, -1}, {&x, &z, 13, -1}, // by date, the same second by its milliseconds
      {&x, &z, 12, 1}, {&x, &y, 7, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(CDocFindDlg::CompareFoundDocuments(r.l, r.r, r.kind), r.expect) << r.kind;
  // Folder and date are the same as in x, so the missing name is the only sort key that differs.
  const paperdesk::FoundDocument nameless{3, 1, 3, &p, nullptr, {2024, 1, 2, 0, 0, 0, 5}};
  EXPECT_EQ(CDocFindDlg::CompareFoundDocuments(&x, &nameless, 2), 0);  // a missing name compares equal
}

}  // namespace
