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
#include <plat/ui/message_box.h>
#include <testkit/anno_builder.h>

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "find_dates.h"
#include "find_fixture.h"

namespace {

using namespace pdtest;
using paperdesk::CDateFindPg;
using paperdesk::CNameFindPg;
using paperdesk::CTextFindPg;
using paperdesk::FolderNo;
namespace script = plat::ui::script;
namespace vk = plat::ui::vk;

// Letters with 2001 below it and Bills two levels down, and Archive.
struct Folders {
  FolderNo letters = 0, year = 0, bills = 0, archive = 0;
};

class FindSheet : public FindTest {
 protected:
  Folders makeFolders() {
    Folders f;
    f.letters = folder(0, "Letters");
    f.year = folder(f.letters, "2001");
    f.bills = folder(f.year, "Bills");
    f.archive = folder(0, "Archive");
    return f;
  }
  void current(FolderNo f) { ASSERT_EQ(app().SelectFolder(f), 1); }
  void typeName(const std::string& text) { driver().type(CNameFindPg::IdName, text); }
  QWidget* control(int id) { return sheet()->findChild<QWidget*>(QString::number(id)); }
};

TEST_F(FindSheet, IsLaidOutBesideItsTabsFromTheCharacterCell) {
  start();
  CDocFindDlg orphan("Find", nullptr);
  EXPECT_EQ(orphan.CreateSheet(), 0);
  EXPECT_EQ(orphan.DoModal(), -1);

  CDocFindDlg& s = open();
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
  for (int id : {CDocFindDlg::IdAbort, CDocFindDlg::IdIconView, CDocFindDlg::IdOpen}) EXPECT_FALSE(d.enabled(id)) << id;
  for (int id : {CDocFindDlg::IdExit, CDocFindDlg::IdNewConditions}) EXPECT_TRUE(d.enabled(id)) << id;
  EXPECT_EQ(d.text(CDocFindDlg::IdExit), "E&xit");
  EXPECT_EQ(status(), "");

  // The buttons in one column beside the tabs, at their cell steps below its top.
  const paperdesk::CharCell c = paperdesk::TextMeasure(paperdesk::guiFont()).cell();
  const QRect tabs = s.tabControl()->geometry();
  const int ids[6] = {CDocFindDlg::IdFind,          CDocFindDlg::IdAbort,    CDocFindDlg::IdExit,
                      CDocFindDlg::IdNewConditions, CDocFindDlg::IdIconView, CDocFindDlg::IdOpen};
  const int tops[6] = {c.height, 2 * c.height + c.height / 2, 4 * c.height, 5 * c.height + c.height / 2,
                       7 * c.height + c.height / 2, 9 * c.height};
  for (int i = 0; i < 6; ++i) {
    const QRect b = control(ids[i])->geometry();
    EXPECT_EQ(b.top() - tabs.top(), tops[i]) << i;
    EXPECT_EQ(b.left(), tabs.right() + 1 + 2 * c.width) << i;
    EXPECT_EQ(b.size(), control(ids[0])->size()) << i;
  }
  const QRect list = control(CDocFindDlg::IdResultList)->geometry();
  EXPECT_EQ(list.top(), std::max(control(CDocFindDlg::IdOpen)->geometry().bottom(), tabs.bottom()) + 1 + c.height / 2);
  EXPECT_EQ(list.left(), c.width);
  EXPECT_EQ(list.right() + 1, s.width() - c.width);
  EXPECT_EQ(list.height(), 6 * c.height);
  const QRect line = control(CDocFindDlg::IdStatus)->geometry();
  EXPECT_EQ(line.top(), list.bottom() + 1 + 2);
  EXPECT_EQ(line.bottom() + 1, s.height() - 2);
  auto* view = static_cast<QTreeWidget*>(control(CDocFindDlg::IdResultList));
  EXPECT_EQ(view->columnWidth(0), view->columnWidth(1));
  EXPECT_LE(std::abs(view->columnWidth(2) - view->columnWidth(0)), 2);
  // Every page fits the tab control at the size it asked for.
  for (int i = 0; i < 3; ++i) {
    tab(i);
    EXPECT_GE(s.tabControl()->currentWidget()->width(), s.tabControl()->currentWidget()->minimumWidth()) << i;
    EXPECT_GE(s.tabControl()->currentWidget()->height(), s.tabControl()->currentWidget()->minimumHeight()) << i;
  }
}

TEST_F(FindSheet, FindsANameInTheStartFolderAndItsWholeSubtree) {
  start();
  const Folders f = makeFolders();
  document(f.letters, "Invoice May", {2024, 5, 6, 7, 8, 9, 0});
  document(f.letters, "Notes");
  document(f.year, "Invoice June");
  document(f.bills, "invoice July");  // another case
  document(f.bills, "Invoice August");
  document(f.archive, "Invoice Old");
  current(f.letters);
  open();
  typeName("Invoice");
  driver().click(CNameFindPg::IdSubFolders);
  find();
  EXPECT_EQ(column(0), (std::vector<std::string>{"Invoice May", "Invoice June", "Invoice August"}));
  EXPECT_EQ(column(1), (std::vector<std::string>{"Desktop\\Letters", "Desktop\\Letters\\2001",
                                                 "Desktop\\Letters\\2001\\Bills"}));
  EXPECT_EQ(column(2)[0], "May 6,2024 7:8:9 AM");
  EXPECT_EQ(status(), " 3 document(s) found.");
  EXPECT_EQ(sheet()->findThreadInfo().resultCode, 0);

  driver().click(CNameFindPg::IdSubFolders);
  find();
  EXPECT_EQ(column(0), (std::vector<std::string>{"Invoice May"}));

  typeName("Receipt");
  find();
  EXPECT_TRUE(column(0).empty());
  EXPECT_EQ(status(), " 0 document(s) found.");
  EXPECT_FALSE(driver().enabled(CDocFindDlg::IdOpen));
}

TEST_F(FindSheet, TheFirstClickOnNameSortsDescendingAndFolderBreaksTiesByNameThenDate) {
  start();
  const Folders f = makeFolders();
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
  list().clickColumn(0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"x c|Letters|Jan 5,2024", "x b|2001|Jan 2,2024",
                                              "x a|2001|Jan 4,2024", "x a|2001|Jan 1,2024", "x a|Letters|Jan 3,2024"}));
  list().clickColumn(1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"x a|Letters|Jan 3,2024", "x c|Letters|Jan 5,2024",
                                              "x a|2001|Jan 1,2024", "x a|2001|Jan 4,2024", "x b|2001|Jan 2,2024"}));
  list().clickColumn(2);
  EXPECT_EQ(column(0), (std::vector<std::string>{"x a", "x b", "x a", "x a", "x c"}));
  EXPECT_EQ(sheet()->sortColumn(), 2);
  EXPECT_TRUE(sheet()->sortAscending());
}

TEST_F(FindSheet, ShowSelectsTheFolderAndOnlyTheFoundDocumentAndOpenStartsTheViewer) {
  start();
  const Folders f = makeFolders();
  for (int i = 0; i < 12; ++i) document(f.bills, "Page " + std::to_string(i));
  const DocumentNo wanted = document(f.bills, "Wanted");
  document(f.letters, "Letter");
  // A document of Bills selected before.
  current(f.bills);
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
  driver().click(CDocFindDlg::IdIconView);
  EXPECT_EQ(app().GetCurrentFolderNo(), f.bills);
  EXPECT_EQ(view().folderOf(widget().currentItem()), f.bills);
  std::vector<DocumentNo> selected;
  for (const auto& t : area().store.tiles)
    if (t->GetSelectStatus(true)) selected.push_back(t->GetDocumentNo());
  EXPECT_EQ(selected, std::vector<DocumentNo>{wanted});
  EXPECT_EQ(area().centred, wanted);
  EXPECT_TRUE(sheet()->isVisible());

  // Open: the viewer, started with the document's image file.
  const testkit::TempFolder work;
  const std::string log = work.at("viewer.log"), release = work.at("release");
  app().viewer().command = VIEWER;
  app().viewer().workFolder = work.path();
  app().viewer().workFolderGiven = true;
  ::setenv("NORVALENT_TEST_VIEWER_LOG", log.c_str(), 1);
  ::setenv("NORVALENT_TEST_VIEWER_MODE", "hold", 1);
  ::setenv("NORVALENT_TEST_VIEWER_RELEASE", release.c_str(), 1);
  current(f.letters);
  list().doubleClickItem(0);
  EXPECT_EQ(area().opened, 1);
  EXPECT_EQ(app().GetCurrentFolderNo(), f.bills);
  ASSERT_TRUE(testkit::waitUntil([&] { return std::filesystem::exists(log); }));
  std::string path;
  area().store.FindTile(wanted)->GetDocumentFileName(path, true, true);
  EXPECT_EQ(testkit::readFile(log).substr(0, path.size()), path);
  testkit::writeFile(release, "go");
  EXPECT_TRUE(testkit::waitUntil([&] {
    QApplication::processEvents();
    return area().store.CloseOfFolderDocumentViewer() == 0;
  }, std::chrono::seconds(60)));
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
  area().onName = [&] {
    if (!s.searching() || ++names != 3) return;
    auto d = driver();
    EXPECT_FALSE(d.enabled(CDocFindDlg::IdFind));
    EXPECT_FALSE(d.enabled(CDocFindDlg::IdNewConditions));
    EXPECT_EQ(status(), "Searching...");
    d.press(vk::Return);  // Find is disabled: a beep
    d.click(CDocFindDlg::IdAbort);
    EXPECT_FALSE(d.enabled(CDocFindDlg::IdAbort));
  };
  find();
  EXPECT_EQ(plat::ui::beepCount(), beeps + 1);
  EXPECT_EQ(column(0), (std::vector<std::string>{"Doc 1", "Doc 2", "Doc 3"}));
  EXPECT_EQ(status(), " 3 document(s) found.");
  EXPECT_EQ(s.findThreadInfo().resultCode, -1);
  EXPECT_EQ(s.cursor().shape(), plat::ui::systemCursor(plat::ui::idc::Arrow).shape());
  EXPECT_TRUE(driver().enabled(CDocFindDlg::IdNewConditions));
  EXPECT_EQ(QApplication::focusWidget(), control(CDocFindDlg::IdFind));
  // The thread's cursor message: the busy arrow over the sheet and its pages.
  const auto shapeAfter = [&](uint64_t busy) {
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
  area().onName = [&] {
    if (!sheet() || !s.searching() || ++names != 2) return;
    driver().press(vk::Escape);
    stayed = s.isVisible() && s.closeRequested() && !driver().enabled(CDocFindDlg::IdExit);
  };
  driver().click(CDocFindDlg::IdFind);
  ASSERT_TRUE(testkit::waitUntil([&] {
    QApplication::processEvents();
    return destroyedMessages == 1;
  }, std::chrono::seconds(60)));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(names, 2);  // no names read for the list
  EXPECT_EQ(sheet(), nullptr);
}

TEST_F(FindSheet, EnterFindsOnlyWhileFindIsEnabledAndEscapeCloses) {
  start(1);
  const Folders f = makeFolders();
  document(f.letters, "Report");
  current(f.letters);
  open();
  auto d = driver();
  EXPECT_FALSE(d.enabled(CDocFindDlg::IdFind));  // nothing typed yet
  const uint32_t beeps = plat::ui::beepCount();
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
  const DocumentNo report = document(f.letters, "Report");
  current(f.letters);
  CDocFindDlg& s = open();
  typeName("Report");
  find();
  list().clickItem(0);
  ASSERT_TRUE(driver().enabled(CDocFindDlg::IdOpen));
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
  EXPECT_EQ(area().centred, 0u);
  EXPECT_TRUE(s.isVisible());
  // From the name field Alt+O is the sheet's Open (without a viewer set up).
  script::Script boxes;
  boxes.messageBox(plat::ui::id::Ok, "The document was not able to be opened.");
  alt(control(CNameFindPg::IdName), Qt::Key_O);
  EXPECT_TRUE(until([&] { return area().centred == report && boxes.unanswered() == 0; }));
  // "&All Documents" takes Alt+A for itself.
  tab(1);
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
  QObject::connect(both, &QAbstractButton::clicked, [&] { ++bothClicked; });
  alt(control(CTextFindPg::IdInTag), Qt::Key_A);
  alt(control(CTextFindPg::IdInTag), Qt::Key_G);
  EXPECT_TRUE(until([&] { return driver().checked(CTextFindPg::IdInTag) == 1; }));
  EXPECT_EQ(bothClicked, 0);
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
  document(f.letters, "Plan A", {2026, 3, 1, 8, 0, 0, 0});
  document(f.letters, "Plan B", {2026, 3, 5, 23, 59, 59, 0});
  document(f.letters, "Plan C", {2026, 3, 11, 0, 0, 0, 0});
  document(f.letters, "Memo", {2026, 3, 5, 0, 0, 0, 0});
  current(f.letters);
  CDocFindDlg& s = open();
  // Nothing given on any page (a name, a period, a sequence).
  script::Script boxes;
  boxes.messageBox(plat::ui::id::Ok, "Please setup reference conditions");
  driver().click(CDocFindDlg::IdFind);
  EXPECT_EQ(boxes.unanswered(), 0u);
  EXPECT_EQ(s.findThreadInfo().resultCode, -2);

  typeName("Plan");
  tab(1);
  driver().click(CDateFindPg::IdPeriod);
  auto* from = static_cast<QDateTimeEdit*>(control(CDateFindPg::IdFromPicker));
  auto* to = static_cast<QDateTimeEdit*>(control(CDateFindPg::IdToPicker));
  EXPECT_EQ(from->displayFormat(), "MM'/'dd'/'yyyy");
  from->setDate(QDate(2026, 3, 10));  // later than to: swapped
  to->setDate(QDate(2026, 3, 1));
  find();
  EXPECT_EQ(column(0), (std::vector<std::string>{"Plan A", "Plan B"}));
  EXPECT_EQ(s.findThreadInfo().severalConditions, 1);
  // Show acts on the narrowed list's selected record.
  list().clickItem(1);
  driver().click(CDocFindDlg::IdIconView);
  EXPECT_EQ(area().centred, 2u);
}

}  // namespace
