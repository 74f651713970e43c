// The editor's special pages against the device: the journal list, the
// device lists to print with their scrolling rows, binary objects saved to
// files and a file sent as one, worked with real clicks and keys.
#include "editor_fixture.h"

#include <plat/ui/message_box.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/testing.h>
#include <prefs/journal_list.h>
#include <toollib/tool_dialogs.h>

#include <testkit/own_process.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

namespace {

namespace reg = prefs_test::reg;
namespace sc = prefs_test::sc;
using prefs_test::EditorFixture;
using prefs_test::kModel;
using prefs_test::readFile;
using prefs::CPrefsDlg;
namespace id = plat::ui::id;

// A settings page and the four special entries; 20 printable lists.
std::string SpecialCfg() {
  std::string cfg =
      "[General]\r\nModelName=\"Test model\"\r\nModelBitmap=\"none.ico\"\r\n"
      "[UserItem]\r\nSettings\r\n\tFax\tFaxJob\tFAX_SET\r\n\tJournal\tJournal\tJOURNAL\r\n"
      "\tLists\tListPrint\tLIST\r\n\tReceive\tBinaryReceive\tBINARY\r\n\tSend\tBinarySend\tBINARY\r\n"
      "[Journal]\r\nDATE=\"Date\",0\r\nPAGES=\"Pages\",1\r\nRESULT=\"Result\",2,\"0\",\"OK\",\"1\",\"Busy\"\r\n"
      "[ListPrint]\r\n";
  for (int i = 0; i < 20; ++i) {
    char line[48];
    std::snprintf(line, sizeof line, "L%02d=\"List %02d\"\r\n", i, i);
    cfg += line;
  }
  return cfg +
         "[ItemConfiguration]\r\nFaxJob {\r\n\tStation {\r\n\t\tCONTROL\r\n"
         "\t\tFAX_SET,RINGS,EDIT,\"Rings\",\"\",TRUE,2,0,0,0\r\n\t}\r\n}\r\n"
         "[InitialDisplay]\r\nItemName=Fax\r\n";
}

enum Entry { kFax, kJournal, kLists, kReceive, kSend };

class SpecialPagesTest : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    writeFile(folder + "CFG/" + kModel + "/PREFS.CFG", SpecialCfg());
    mfp->with([](devsim::MfpDeviceState& s) {
      s.textObjects["JOURNAL"] = "DATE=12/01\tPAGES=3\tRESULT=1\r\n DATE = 12/02 \tRESULT=0\r\n";
      for (int i = 0; i < 20; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "OBJ%02d", i);
        s.printLists.insert(std::string("L") + (name + 3));
        s.binaryObjects[name] = std::vector<uint8_t>(static_cast<size_t>(i + 1), static_cast<uint8_t>(i));
      }
    });
  }
  static void open(sc::DialogDriver& d, Entry entry) {
    sc::ControlDriver(d.dialog(), CPrefsDlg::kTreeId).clickTreeItem({0, entry});
  }
  static std::string radio(sc::DialogDriver& d, int id) { return d.text(id); }
  bool commanded(const std::string& word) {
    for (const std::string& c : deviceCommands())
      if (c.find(word) != std::string::npos) return true;
    return false;
  }
};

TEST_F(SpecialPagesTest, JournalListsTheRecordsInAlignedColumnsWideAsTheirTexts) {
  ASSERT_NO_FATAL_FAILURE(startService());
  sc::Script script;
  runEditor({"MFP"}, [&](sc::DialogDriver& d, prefs::CPrefsApp&) {
    open(d, kJournal);
    auto* list = d.dialog()->GetDlgItem<prefs::CJournalListCtrl>(CPrefsDlg::kJournalListId);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const QTreeWidgetItem* first = list->topLevelItem(0);
    const QTreeWidgetItem* second = list->topLevelItem(1);
    EXPECT_EQ(first->text(0), "12/01");
    EXPECT_EQ(first->text(1), "3");
    EXPECT_EQ(first->text(2), "Busy");  // the [Journal] text of the value
    EXPECT_EQ(second->text(0), "12/02");  // blanks round key and value dropped
    EXPECT_EQ(second->text(1), "");       // a record without the key
    EXPECT_EQ(second->text(2), "OK");
    EXPECT_EQ(list->Alignment(0), 0);
    EXPECT_EQ(list->Alignment(1), 1);
    EXPECT_EQ(list->Alignment(2), 2);
    const QFontMetrics m(list->font());
    EXPECT_EQ(list->columnWidth(0), std::max(m.horizontalAdvance("Date"), m.horizontalAdvance("12/01")) + 15);
    EXPECT_EQ(list->columnWidth(1), std::max(m.horizontalAdvance("Pages"), m.horizontalAdvance("3")) + 15);
    // Only MFP READ stays, and it reads the journal again.
    EXPECT_TRUE(d.enabled(CPrefsDlg::kReadMfpId));
    EXPECT_FALSE(d.enabled(CPrefsDlg::kSendMfpId));
    mfp->with([](devsim::MfpDeviceState& s) { s.textObjects["JOURNAL"] = "DATE=12/03\r\n"; });
    d.click(CPrefsDlg::kReadMfpId);
    list = d.dialog()->GetDlgItem<prefs::CJournalListCtrl>(CPrefsDlg::kJournalListId);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "12/03");
    // Leaving the page takes the list away.
    open(d, kFax);
    EXPECT_EQ(d.dialog()->GetDlgItem(CPrefsDlg::kJournalListId), nullptr);
    script.messageBox(id::Ok, "exit");
    d.click(CPrefsDlg::kExitId);
  }, script);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(SpecialPagesTest, ListPrintShowsFourteenRowsScrollsAndPrintsTheChosenList) {
  ASSERT_NO_FATAL_FAILURE(startService());
  sc::Script script;
  runEditor({"MFP"}, [&](sc::DialogDriver& d, prefs::CPrefsApp&) {
    open(d, kLists);
    EXPECT_TRUE(d.visible(CPrefsDlg::kListFirstRowId + 13));
    EXPECT_EQ(d.dialog()->GetDlgItem(CPrefsDlg::kListFirstRowId + 14), nullptr);
    EXPECT_EQ(d.checked(CPrefsDlg::kListFirstRowId), 1);
    auto* bar = d.dialog()->GetDlgItem<QScrollBar>(CPrefsDlg::kListScrollId);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // The device's range 0 .. 19 with a page of 14.
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum() + bar->pageStep() - 1, 19);
    EXPECT_EQ(bar->pageStep(), 14);

    // The first row's choice follows the row as it scrolls to the end.
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_End);
    EXPECT_EQ(radio(d, CPrefsDlg::kListFirstRowId), "List 06");
    EXPECT_EQ(radio(d, CPrefsDlg::kListFirstRowId + 13), "List 19");
    // Printed, and said so.
    script.messageBox(id::Ok, "The device prints the list.");
    d.click(CPrefsDlg::kListFirstRowId + 13).click(CPrefsDlg::kPrintButtonId);
    const auto printed = mfp->with([](devsim::MfpDeviceState& s) { return s.printed; });
    EXPECT_EQ(printed, std::vector<std::string>{"L19"});
    QTest::keyClick(bar, Qt::Key_PageUp);
    EXPECT_EQ(radio(d, CPrefsDlg::kListFirstRowId), "List 00");
    script.messageBox(id::Ok, "prints the list");
    d.click(CPrefsDlg::kPrintButtonId);
    EXPECT_EQ(mfp->with([](devsim::MfpDeviceState& s) { return s.printed.back(); }), "L13");
    script.messageBox(id::Ok, "exit");
    d.click(CPrefsDlg::kExitId);
  }, script);
  EXPECT_EQ(script.unanswered(), 0u);
}

// In a font a quarter larger the window keeps to the smallest screen and
// its page area holds fewer rows: they end above the Print button, and the
// scroll bar pages by the rows shown and still reaches the last list.
using SpecialPagesOnASmallScreen = testkit::OnScreen<SpecialPagesTest, 800, 600>;

TEST_F(SpecialPagesOnASmallScreen, ListPrintInALargerFontShowsTheRowsThatFitAboveItsButtonAndTheKeysReachTheRest) {
  if (!here) return;
  ASSERT_NO_FATAL_FAILURE(startService());
  struct LargerFont {
    QFont desktop = QApplication::font();
    LargerFont() {
      QFont larger = desktop;
      larger.setPointSizeF(desktop.pointSizeF() * 1.25);
      QApplication::setFont(larger);
    }
    ~LargerFont() { QApplication::setFont(desktop); }
  } font;
  sc::Script script;
  runEditor(
      {"MFP"},
      [&](sc::DialogDriver& d, prefs::CPrefsApp&) {
        open(d, kLists);
        auto* bar = d.dialog()->GetDlgItem<QScrollBar>(CPrefsDlg::kListScrollId);
        ASSERT_NE(bar, nullptr);
        const int rows = bar->pageStep();
        EXPECT_LT(rows, CPrefsDlg::kMaxRows);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->maximum() + rows - 1, 19);
        EXPECT_EQ(d.dialog()->GetDlgItem(CPrefsDlg::kListFirstRowId + rows), nullptr);
        const QWidget* last = d.dialog()->GetDlgItem(CPrefsDlg::kListFirstRowId + rows - 1);
        ASSERT_NE(last, nullptr);
        EXPECT_LT(last->geometry().bottom(), d.dialog()->GetDlgItem(CPrefsDlg::kPrintButtonId)->y());
        EXPECT_EQ(plat::ui::dialogFitFaults(*d.dialog()), std::vector<std::string>{});
        // The keys on the rows alone reach every list: down past the last
        // row to the end, up past the first by a page and then to the top,
        // the focus and the check staying on the row pressed.
        QApplication::setActiveWindow(d.dialog());
        QWidget* first = d.dialog()->GetDlgItem(CPrefsDlg::kListFirstRowId);
        ASSERT_EQ(QApplication::focusWidget(), first);
        const auto press = [](Qt::Key key, int times) {
          for (int i = 0; i < times; ++i) QTest::keyClick(QApplication::focusWidget(), key);
        };
        press(Qt::Key_Down, 19);
        EXPECT_EQ(QApplication::focusWidget(), last);
        EXPECT_EQ(radio(d, CPrefsDlg::kListFirstRowId + rows - 1), "List 19");
        EXPECT_EQ(d.checked(CPrefsDlg::kListFirstRowId + rows - 1), 1);
        press(Qt::Key_Up, rows - 1);
        EXPECT_EQ(QApplication::focusWidget(), first);
        press(Qt::Key_PageUp, 1);
        EXPECT_EQ(bar->value(), std::max(0, bar->maximum() - rows));
        press(Qt::Key_Up, 20);
        EXPECT_EQ(radio(d, CPrefsDlg::kListFirstRowId), "List 00");
        EXPECT_EQ(QApplication::focusWidget(), first);
        script.messageBox(id::Ok, "exit");
        d.click(CPrefsDlg::kExitId);
      },
      script);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(SpecialPagesTest, BinaryObjectsAreSavedByteForByteAndFilesSentUnderTheirNames) {
  ASSERT_NO_FATAL_FAILURE(startService());
  const std::string saved = folder + "saved.bin";
  sc::Script script;
  runEditor({"MFP"}, [&](sc::DialogDriver& d, prefs::CPrefsApp&) {
    open(d, kReceive);
    EXPECT_EQ(radio(d, CPrefsDlg::kReceiveFirstRowId), "OBJ00");
    EXPECT_EQ(d.dialog()->GetDlgItem(CPrefsDlg::kReceiveFirstRowId + 14), nullptr);
    auto* bar = d.dialog()->GetDlgItem<QScrollBar>(CPrefsDlg::kReceiveScrollId);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum() + bar->pageStep() - 1, 19);
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_End);
    EXPECT_EQ(radio(d, CPrefsDlg::kReceiveFirstRowId), "OBJ06");
    EXPECT_EQ(radio(d, CPrefsDlg::kReceiveFirstRowId + 13), "OBJ19");

    // Row 2 now holds object 8: its nine bytes, saved whole.
    script.saveFile(saved).messageBox(id::Ok, "received");
    d.click(CPrefsDlg::kReceiveFirstRowId + 2).click(CPrefsDlg::kReceiveButtonId);
    EXPECT_EQ(readFile(saved), std::string(9, '\x08'));
    // The transfer's progress window is gone with the transfer.
    EXPECT_EQ(static_cast<CPrefsDlg*>(d.dialog())->ProgressWindow(), nullptr);
    // A file that cannot be made is reported, not taken for saved.
    script.saveFile(folder + "missing/folder/x.bin").messageBox(id::Ok, "cannot be written");
    d.click(CPrefsDlg::kReceiveButtonId);
    // Cancelled: nothing is read.
    const size_t before = deviceCommands().size();
    script.saveFile(std::nullopt);
    d.click(CPrefsDlg::kReceiveButtonId);
    EXPECT_EQ(deviceCommands().size(), before);

    // Opening the send entry asks for the file at once; it goes under its
    // own name in upper case.
    writeFile(folder + "logo.bin", std::string("\x00\x01LOGO\r\n", 8));
    script.openFile(folder + "logo.bin").messageBox(id::Ok, "sent");
    open(d, kSend);
    EXPECT_EQ(mfp->with([](devsim::MfpDeviceState& s) { return s.binaryObjects["LOGO.BIN"]; }),
              (std::vector<uint8_t>{0, 1, 'L', 'O', 'G', 'O', '\r', '\n'}));
    // An empty file is not sent; a name with a blank could end the command: refused.
    writeFile(folder + "empty.bin", "");
    writeFile(folder + "two words.bin", "x");
    script.openFile(folder + "empty.bin");
    open(d, kJournal);
    open(d, kSend);
    script.openFile(folder + "two words.bin").messageBox(id::Ok, "blank");
    open(d, kJournal);
    open(d, kSend);
    EXPECT_FALSE(commanded("EMPTY.BIN"));
    EXPECT_FALSE(commanded("TWO"));
    script.messageBox(id::Ok, "exit");
    d.click(CPrefsDlg::kExitId);
  }, script);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(SpecialPagesTest, OfflineTheJournalIsEmptyAndTheDeviceEntriesDoNothing) {
  // The device library cannot be loaded: the device does not answer.
  const std::string empty = rootPath("empty");
  std::filesystem::create_directories(empty);
  reg::Key key;
  ASSERT_EQ(reg::Key::open(reg::Hive::LocalMachine, chain.installed.subkey, key), reg::Result::Ok);
  key.setString("Directory Path", empty);
  ASSERT_NO_FATAL_FAILURE(startService());
  ASSERT_NO_FATAL_FAILURE(writeDevice("MFPO", "o"));
  sc::Script script;
  script.dialog("Device Settings", [](sc::DialogDriver& d) {
    d.click(toollib::CNoReplyDlg::kOfflineId).click(plat::ui::IDOK);
  });
  EXPECT_EQ(runEditor({"MFPO"}, [&](sc::DialogDriver& d, prefs::CPrefsApp& app) {
    EXPECT_FALSE(app.Online());
    open(d, kJournal);
    auto* list = d.dialog()->GetDlgItem<prefs::CJournalListCtrl>(CPrefsDlg::kJournalListId);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(list->columnCount(), 3);
    open(d, kLists);
    EXPECT_TRUE(d.visible(CPrefsDlg::kListFirstRowId));
    EXPECT_FALSE(d.enabled(CPrefsDlg::kPrintButtonId));
    open(d, kReceive);
    EXPECT_EQ(d.dialog()->GetDlgItem(CPrefsDlg::kReceiveFirstRowId), nullptr);
    open(d, kSend);  // no file dialog: a scripted run would report one
    script.messageBox(id::Ok, "exit");
    d.click(CPrefsDlg::kExitId);
  }, script), 0);
  EXPECT_EQ(script.unanswered(), 0u);
}

}  // namespace
