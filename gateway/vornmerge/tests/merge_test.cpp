/*
 * Tests the naming and query rules directly, then the whole merge through the real dialog. The
 * fixture gives each test its own folders and a script that answers the message and file boxes.
 * Answers are queued before the click that needs them, because the click returns only after the
 * boxes were answered. Workbooks are read back with xlrd, a reader independent of the merge, and
 * compared as text. Tearing down checks that no answer was left over and that the script reported
 * no failure.
 */
#include <gtest/gtest.h>
#include <plat/profile.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>
#include <vornmfcx/CJListCtrl.h>
#include <xlrd_workbook.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include <vornmerge/merge.h>
#include <vornmerge/merge_dlg.h>

namespace fs = std::filesystem;
using plat::ui::id::No;
using plat::ui::id::Ok;
using plat::ui::id::Yes;

namespace {

// The names differ from those of the created table (X/R and XR, DATE and XRDATE), which works
// because the merge copies by position. IDENTIFICATION must stay: the query sorts by it.
constexpr const char* kJournalHeader = "NO:,COMM,PAGES,FILE,DURATION,X/R,IDENTIFICATION,DATE,TIME,DIAGNOSTIC\r\n";

TEST(MergeRules, OutputNamesTablesAndQuery) {
  struct {
    const char* typed;
    const char* used;
  } names[] = {{"out", "out.xls"}, {"OUT.XLS", "OUT.XLS"}, {"a.xls.xls", "a.xls.xls.xls"},
               {"a.xlsx", "a.xlsx.xls"}, {"dir.xls/out", "dir.xls/out.xls"}};
  // In "a.xlsx" the first ".xls" is at 1 and 1 + 4 is not 6, so the name is extended. In
  // "dir.xls/out" the match lies in the folder part, at 3, and is not the end either.
  for (const auto& n : names) EXPECT_EQ(vornmerge::withXlsExtension(n.typed), n.used) << n.typed;

  // Only the last dot becomes '#'; the one before 2026 stays.
  EXPECT_EQ(vornmerge::journalTable("jan.2026.csv"), "`jan.2026#csv`");
  EXPECT_EQ(vornmerge::journalTable("plain"), "`plain`");
  // A backquote stays inside the identifier; a control character is refused.
  EXPECT_EQ(vornmerge::journalTable("a` UNION SELECT 1`.csv"), "`a`` UNION SELECT 1``#csv`");
  EXPECT_EQ(vornmerge::journalTable("bad\nname.csv"), std::nullopt);
  EXPECT_EQ(vornmerge::journalQuery({"`a#csv`", "`b#csv`"}),
            "SELECT * FROM `a#csv` UNION SELECT * FROM `b#csv` ORDER BY IDENTIFICATION");

  std::string name;
  // Needs a text driver among the installed ones, and the last check needs that none is named
  // Access.
  ASSERT_TRUE(vornmerge::FindOdbcDriver("Text", name));
  EXPECT_NE(name.find("Text"), std::string::npos);
  EXPECT_FALSE(vornmerge::FindOdbcDriver("text", name));  // case counts
  EXPECT_FALSE(vornmerge::FindOdbcDriver("Access", name));
}

class MergeTest : public testkit::SuiteRootTest {
 protected:
  // The base class comes first because rootPath depends on it, and the Qt application must exist
  // before a dialog is built.
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
    // Failures are collected here and checked in TearDown.
    plat::ui::script::setFailureHandler([this](const std::string& what) { failures_.push_back(what); });
    script = std::make_unique<plat::ui::script::Script>();
    cwd_ = fs::current_path();
    fs::create_directories(rootPath("work"));
    // The dialog keeps VornMerge.ini in the current folder; the change keeps that file inside the
    // test's own root.
    fs::current_path(rootPath("work"));
    input = rootPath("journals");
    fs::create_directories(input);
  }
  void TearDown() override {
    // The dialog goes first, while the script and the failure handler are still in place.
    dlg.reset();
    fs::current_path(cwd_);
    EXPECT_EQ(script->unanswered(), 0u);
    script.reset();
    // The handler holds `this`, so it must be replaced before the fixture is gone.
    plat::ui::script::setFailureHandler({});
    // gtest evaluates the streamed part only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(failures_.empty()) << failures_.front();
    SuiteRootTest::TearDown();
  }

  // `lines` brings its own line ends, so a test can end a journal in the middle of a row. Writing
  // an existing name replaces the journal.
  void journal(const std::string& name, const std::string& lines) {
    ASSERT_TRUE(testkit::writeFile(input + "/" + name, std::string(kJournalHeader) + lines));
  }
  // Create() shows the dialog without a modal loop, so the test goes on and can drive it. A dialog
  // from an earlier open() is replaced.
  void open() {
    dlg = std::make_unique<vornmerge::CVornMergeDlg>();
    dlg->Create();
  }
  template <class W = QWidget>
  W* item(int id) {
    W* w = dlg->GetDlgItem<W>(id);
    EXPECT_TRUE(w) << id;
    return w;
  }
  void click(int id) { QTest::mouseClick(item<QPushButton>(id), Qt::LeftButton); }
  // Types as a user would. The old text is selected and deleted first, otherwise the new one would
  // be added to it.
  void setText(int id, const std::string& text) {
    auto* e = item<QLineEdit>(id);
    e->selectAll();
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, QString::fromStdString(text));
  }
  // The path need not exist: the answer goes to the file box, and the list keeps just the name.
  void add(const std::string& path) {
    script->openFile(path);
    click(1001);
  }
  std::string lastBox() const {
    auto asked = script->asked();
    return asked.empty() ? "" : asked.back().text;
  }
  // Each cell shows its kind before the value: t for text, n for a number, e for an empty cell.
  static std::string readBack(const std::string& file) {
    const testkit::ToolRun r = reference::readWorkbookWithXlrd(file);
    EXPECT_TRUE(r.ok()) << r.err;
    return r.out;
  }

  std::unique_ptr<plat::ui::script::Script> script;
  std::unique_ptr<vornmerge::CVornMergeDlg> dlg;
  std::string input;

 private:
  fs::path cwd_;
  std::vector<std::string> failures_;
};

TEST_F(MergeTest, MergesJournalsIntoTheWorkbook) {
  // The ALPHA row stands in both journals with equal fields, so the four rows give three in the
  // workbook. The last row of gw2 has neither a number nor a diagnostic.
  journal("gw1.week.csv",
          "001,G3,3,12,00:01:23,TX,\"ZETA CORP\",15-Dec,09:30,0000\r\n"
          "002,G3,1,13,0:00:40,RX,\"ALPHA\",15-Dec,9:05,0010\r\n");
  journal("gw2.csv",
          "002,G3,1,13,0:00:40,RX,\"ALPHA\",15-Dec,9:05,0010\r\n"
          ",ECM,2,14,01:02:03,TX,\"MIDDLE\",16-Dec,23:59,\r\n");
  open();
  setText(1004, input);
  add(input + "/gw1.week.csv");
  // Picked from another folder, yet merged from the input folder, where gw2.csv was written above.
  add("/elsewhere/gw2.csv");
  auto& list = dlg->list();
  ASSERT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(list.GetItemText(1, 0), "gw2.csv");
  EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{1});
  setText(1002, rootPath("out"));
  script->messageBox(Ok, "Successfully created \"" + rootPath("out.xls") + "\"");
  click(1010);
  // The completed name is shown in the field, not just used for the merge.
  EXPECT_EQ(dlg->GetDlgItemText(1002), rootPath("out.xls"));

  // Sorted by identification: ALPHA, MIDDLE, ZETA CORP. The missing number is an empty cell and
  // not 0, and times are padded: 0:00:40 gives 00:00:40 and 9:05 gives 09:05.
  EXPECT_EQ(readBack(rootPath("out.xls")),
            "sheet Journal\n"
            "t:NO\tt:COMM\tt:PAGES\tt:FILE\tt:DURATION\tt:XR\tt:IDENTIFICATION\tt:XRDATE\tt:XRTIME\tt:DIAGNOSTIC\n"
            "n:2\tt:G3\tn:1\tn:13\tt:00:00:40\tt:RX\tt:ALPHA\tt:15-Dec\tt:09:05\tt:0010\n"
            "e:\tt:ECM\tn:2\tn:14\tt:01:02:03\tt:TX\tt:MIDDLE\tt:16-Dec\tt:23:59\tt:\n"
            "n:1\tt:G3\tn:3\tn:12\tt:00:01:23\tt:TX\tt:ZETA CORP\tt:15-Dec\tt:09:30\tt:0000\n");

  // Again: the replace question; No keeps the file and stops.
  script->messageBox(No, "This file already exist.\nReplace existing file?");
  click(1010);
  EXPECT_TRUE(fs::exists(rootPath("out.xls")));
  // After No the dialog goes back to the output name with its text selected, ready to be typed
  // over.
  EXPECT_TRUE(item<QLineEdit>(1002)->hasSelectedText());

  // Yes, and then the merge fails (a journal the input folder lacks): the
  // workbook that was there stays as it was.
  const std::string before = readBack(rootPath("out.xls"));
  add("/elsewhere/missing.csv");
  // Two boxes follow from one click: the question, then the error.
  script->messageBox(Yes, "This file already exist.\nReplace existing file?");
  script->messageBox(Ok);
  click(1010);
  EXPECT_EQ(lastBox().rfind("Database error: ", 0), 0u) << lastBox();
  EXPECT_EQ(readBack(rootPath("out.xls")), before);
  // Without that journal, Yes replaces the workbook with the merge's.
  list.SelectOnly(2);
  click(1008);
  // New content under the same name; finding NEW below proves that the workbook was written again
  // and not kept.
  journal("gw1.week.csv", "009,G3,1,19,00:00:09,TX,\"NEW\",17-Dec,10:00,0000\r\n");
  script->messageBox(Yes, "This file already exist.\nReplace existing file?");
  script->messageBox(Ok, "Successfully created \"" + rootPath("out.xls") + "\"");
  click(1010);
  EXPECT_NE(readBack(rootPath("out.xls")).find("t:NEW"), std::string::npos);
  // Looks for temporary files left beside the workbook, by the failed merge or by the successful
  // ones.
  for (const auto& e : fs::directory_iterator(fs::path(rootPath("out.xls")).parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

  // Remove the selected row: the mark's row is selected again.
  list.SelectOnly(0);
  click(1008);
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(list.GetItemText(0, 0), "gw2.csv");
  EXPECT_EQ(list.GetSelectedRows(), std::vector<int>{0});
}

TEST_F(MergeTest, AJournalCutInItsLastRowMergesItsWholeRowsAndSaysSo) {
  // The writer stopped inside the last row, and in the other journal's last
  // field; that one is an older export whose identification ends in a quote
  // it did not double.
  journal("cut.csv",
          "001,G3,3,12,00:01:23,TX,\"ZETA\",15-Dec,09:30,0000\r\n"
          "002,G3,1,13,00:0");
  journal("old.csv",
          "003,G3,2,14,01:02:03,TX,\"ACME\"\",16-Dec,23:59,0010\r\n"
          "004,G3,1,15,00:00:09,RX,\"BETA\",16-Dec,10:00,00");
  open();
  setText(1004, input);
  add(input + "/cut.csv");
  add(input + "/old.csv");
  setText(1002, rootPath("out.xls"));
  // One line for each journal, in the order of the list: cut.csv first, then old.csv.
  script->messageBox(Ok, "Successfully created \"" + rootPath("out.xls") +
                             "\"\nThe last row of the journal file \"cut.csv\" is incomplete (the file ends inside "
                             "it); that row was not merged.\nThe journal file \"old.csv\" ends without a line end: its "
                             "last row may be incomplete; it was merged as it stands.");
  click(1010);
  // The mask keeps the bits of the style that hold the icon, so the kind of buttons does not
  // matter.
  EXPECT_EQ(script->asked().back().style & 0xF0u, plat::ui::mb::IconWarning);
  // The undoubled quote stays part of the text, ACME", and the row is otherwise whole. Row 002 is
  // absent.
  EXPECT_EQ(readBack(rootPath("out.xls")),
            "sheet Journal\n"
            "t:NO\tt:COMM\tt:PAGES\tt:FILE\tt:DURATION\tt:XR\tt:IDENTIFICATION\tt:XRDATE\tt:XRTIME\tt:DIAGNOSTIC\n"
            "n:3\tt:G3\tn:2\tn:14\tt:01:02:03\tt:TX\tt:ACME\"\tt:16-Dec\tt:23:59\tt:0010\n"
            "n:4\tt:G3\tn:1\tn:15\tt:00:00:09\tt:RX\tt:BETA\tt:16-Dec\tt:10:00\tt:00\n"
            "n:1\tt:G3\tn:3\tn:12\tt:00:01:23\tt:TX\tt:ZETA\tt:15-Dec\tt:09:30\tt:0000\n");
}

// Each step supplies what the previous refusal asked for, which shows the order of the checks:
// folder, list, output name.
TEST_F(MergeTest, RefusedInputAndDatabaseErrors) {
  journal("one.csv", "001,G3,3,12,00:01:23,TX,\"A\",15-Dec,09:30,0000\r\n");
  journal("short.csv", "");
  ASSERT_TRUE(testkit::writeFile(input + "/cols.csv", "A,B\r\n1,2\r\n"));
  open();
  script->messageBox(Ok, "Please enter input Journal folder");
  click(1010);
  EXPECT_EQ(dlg->focusWidget(), item(1004));
  setText(1004, input);
  script->messageBox(Ok, "Please add at least one input Journal file");
  click(1010);
  add(input + "/missing.csv");
  script->messageBox(Ok, "Please enter an Output database file");
  click(1010);
  EXPECT_EQ(dlg->focusWidget(), item(1002));

  // A journal not in the input folder: a database error with the one-file hint.
  setText(1002, rootPath("out.XLS"));
  // Answered without an expected text; the full message is compared after the click.
  script->messageBox(Ok);
  click(1010);
  EXPECT_EQ(lastBox(),
            "Database error: [Norvalent][ODBC Text Driver] no such table: missing#csv\n"
            "This error is possibly tied to an incorrect or corrupt Journal file.  Please check and be sure the "
            "journal file is valid.");
  // The output had been opened and its table created before the query failed; discarding it leaves
  // no file.
  EXPECT_FALSE(fs::exists(rootPath("out.XLS")));

  // Tables of other shapes fail the union; several files give the other hint.
  dlg->list().DeleteAllItems();
  add(input + "/one.csv");
  // Two columns against ten: the union cannot join them.
  add(input + "/cols.csv");
  script->messageBox(Ok);
  click(1010);
  EXPECT_EQ(lastBox().rfind("Database error: [Norvalent][ODBC Text Driver] ", 0), 0u) << lastBox();
  EXPECT_NE(lastBox().find("Journal file(s).  Please check the list to be sure all the journal files listed are "
                           "valid."),
            std::string::npos);

  // No type selected: the output cannot be opened.
  dlg->list().DeleteAllItems();
  add(input + "/one.csv");
  item<QComboBox>(1005)->setCurrentIndex(-1);
  script->messageBox(Ok);
  click(1010);
  // Here the text names the driver manager and not the text driver: it is the output connection
  // that was refused.
  EXPECT_EQ(lastBox().rfind("Database error: [Norvalent][ODBC Driver Manager] ", 0), 0u) << lastBox();
  EXPECT_FALSE(fs::exists(rootPath("out.XLS")));
}

TEST_F(MergeTest, SettingsFileInTheCurrentFolder) {
  const std::string ini = (fs::current_path() / "VornMerge.ini").string();
  open();
  EXPECT_FALSE(item<QCheckBox>(1009)->isChecked());
  EXPECT_EQ(item<QComboBox>(1005)->currentIndex(), 0);
  setText(1004, input);
  setText(1002, "/tmp/x.xls");
  // Unchecked: Close writes nothing.
  click(2);
  EXPECT_FALSE(fs::exists(ini));
  open();
  item<QCheckBox>(1009)->setChecked(true);
  setText(1004, input);
  setText(1002, "/tmp/x.xls");
  // Escape takes the same way as Close, so it saves as well.
  QTest::keyClick(dlg.get(), Qt::Key_Escape);
  EXPECT_EQ(dlg->GetResult(), 2);
  EXPECT_EQ(plat::profile::value("VornMerge", "InputFolder", ini), input);
  EXPECT_EQ(plat::profile::value("VornMerge", "DBType", ini), "Excel");
  EXPECT_EQ(plat::profile::value("VornMerge", "RememberSetting", ini), "1");
  // The next start restores them; unchecking and closing keeps the file.
  open();
  EXPECT_TRUE(item<QCheckBox>(1009)->isChecked());
  EXPECT_EQ(dlg->GetDlgItemText(1004), input);
  EXPECT_EQ(dlg->GetDlgItemText(1002), "/tmp/x.xls");
  item<QCheckBox>(1009)->setChecked(false);
  click(2);
  open();
  // Closing with the box unchecked wrote nothing, so the earlier file with its mark is read again
  // and the box comes back checked.
  EXPECT_TRUE(item<QCheckBox>(1009)->isChecked());

  struct {
    const char* folder;
    const char* type;
    const char* expectFolder;
    // Values that begin with 0 are ignored, and so is not_defined in small letters. "Text" and
    // "ACCESS" clear the selection, while the unknown "Other" keeps the default 0.
    int expectType;
  } cases[] = {{"0/old", "0Excel", "", 0},        {"not_defined", "excel", "", 0}, {"/in", "Text", "/in", -1},
               {"/in", "ACCESS", "/in", -1},      {"/in", "Other", "/in", 0}};
  for (const auto& c : cases) {
    // Starts each case from an empty file, so nothing of the case before is read.
    fs::remove(ini);
    plat::profile::writeString("VornMerge", "RememberSetting", "1", ini);
    plat::profile::writeString("VornMerge", "InputFolder", c.folder, ini);
    plat::profile::writeString("VornMerge", "DBType", c.type, ini);
    vornmerge::MergeSettings s;
    vornmerge::LoadMergeSettings(s, ini);
    EXPECT_EQ(s.inputFolder, c.expectFolder) << c.folder;
    EXPECT_EQ(s.typePos, c.expectType) << c.type;
    EXPECT_TRUE(s.remember);
  }
  // The folder "/in" of the last case is still in the file. It is not taken over, because loading
  // stops at the mark.
  plat::profile::writeString("VornMerge", "RememberSetting", "0", ini);
  vornmerge::MergeSettings s;
  vornmerge::LoadMergeSettings(s, ini);
  EXPECT_FALSE(s.remember);
  EXPECT_EQ(s.inputFolder, "");
}

}  // namespace
