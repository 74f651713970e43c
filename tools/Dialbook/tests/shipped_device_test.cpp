// The address-book editor on an installed suite root against the shipped
// DevSim in its own process, with the shipped definition files: every kind
// of entry shows the device's entry, takes a change, sends it and reads it
// back from the device.
#include "grid_driving.h"

#include <testkit/editor_run.h>
#include <testkit/shipped_device_fixture.h>

#include <dialbook/dialbook_app.h>

#include <plat/ui/message_box.h>
#include <plat/ui/script.h>

#include <testkit/qt_app.h>
#include <testkit/suite_root.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <csignal>
#include <functional>
#include <utility>

namespace {

namespace sc = plat::ui::script;
namespace id = plat::ui::id;
using dialbook_test::CDialbookDlg;
using dialbook_test::clickTab;
using dialbook_test::editCell;
using dialbook_test::grid;
using dialbook_test::gridOf;
using dialbook_test::typeIntoCell;

class DialbookOnTheShippedDevice : public testkit::ShippedDeviceEditorTest {
 protected:
  DialbookOnTheShippedDevice() : ShippedDeviceEditorTest("ADDRS_EN.LOG") {}
};

TEST_F(DialbookOnTheShippedDevice, EveryKindOfEntryShowsTheDevicesEntryAndSendsAChangeThatReadsBack) {
  struct Kind {
    int tab;
    const char* object;
    int column;         // of the name
    const char* shown;  // the device's
    const char* typed;
  };
  const Kind kinds[] = {
      {0, "ADDRESS", 1, "Oak", "Pine"},     {1, "DIRECTORY", 1, "Desk", "Hall"}, {2, "GROUP", 1, "Team", "Crew"},
      {3, "ABBR_DIAL", 2, "Ash", "Birch"}, {4, "ONETOUCH2", 2, "Elm", "Fir"},   {5, "ONETOUCH", 3, "Elm", "Yew"},
  };
  sc::Script script;
  dialbook::CDialbookApp app({kDevice});
  const int result = testkit::runEditorDialog(app, std::string(kDevice) + " - Device Address Book", [&](sc::DialogDriver& d) {
    auto& dlg = *static_cast<CDialbookDlg*>(d.dialog());
    EXPECT_EQ(app.ModelFolder(), programFolder + "CFG/NORVALENT MFP/");
    for (const Kind& k : kinds) {
      SCOPED_TRACE(k.object);
      clickTab(dlg, k.tab);
      ASSERT_EQ(gridOf(dlg).text(1, k.column), k.shown);
      // A group's row shows its member count under its title.
      if (k.tab == 2) {
        EXPECT_EQ(gridOf(dlg).text(0, 2), "Members");
        EXPECT_EQ(gridOf(dlg).text(1, 2), "1");
        // ... where it can be seen: the column ends inside the grid's view.
        plat::ui::Grid& g = gridOf(dlg);
        EXPECT_LE(g.columnViewportPosition(1) + g.columnWidth(1), g.viewport()->width());
      }
      editCell(dlg, 1, k.column, k.typed);
      script.messageBox(id::Yes, "send the addresses").messageBox(id::Ok, "were sent to the device");
      d.click(CDialbookDlg::kSendMfpId);
      script.messageBox(id::Yes, "read the addresses");
      d.click(CDialbookDlg::kReadMfpId);
      EXPECT_EQ(gridOf(dlg).text(1, k.column), k.typed);
      EXPECT_NE(lastRead(k.object).find(std::string("NAME=") + k.typed + "\t"), std::string::npos)
          << testkit::readFile(programFolder + "ADDRS_EN.LOG");
    }
    script.messageBox(id::Ok, "exit");
    d.click(CDialbookDlg::kExitId);
  }, script, unexpected);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(script.unanswered(), 0u);
}

// Every kind of cell keeps exactly what is typed into it: the number lists
// (the key that opens the list is the first of the number, not lost) and
// the edit boxes, on both grids of a two-grid page.
TEST_F(DialbookOnTheShippedDevice, EveryKindOfCellKeepsWhatIsTyped) {
  struct Cell {
    int tab;
    const char* object;
    int row, column;
    const char* typed;
    const char* sent;  // the item as the device then holds it
    int grid = dialbook::kPageGrid;
  };
  const Cell cells[] = {
      {3, "ABBR_DIAL", 1, 1, "002", "NO=002\t"},       {3, "ABBR_DIAL", 1, 1, "007", "NO=007\t"},
      {3, "ABBR_DIAL", 1, 3, "2345", "TEL=2345\r"},     {4, "ONETOUCH2", 1, 1, "02", "KEY=02\t"},
      {4, "ONETOUCH2", 1, 2, "Fir", "NAME=Fir\t"},      {5, "ONETOUCH", 1, 1, "03", "KEY=03\t"},
      {0, "ADDRESS", 1, 2, "0123", "TEL1=0123\t"},      {1, "DIRECTORY", 1, 1, "Hall", "NAME=Hall\t"},
      {2, "GROUP", 1, 1, "Crew", "NAME=Crew\t"},        {2, "GROUP", 1, 1, "Ash", "MEMBER1=Ash\t", dialbook::kMemberGrid},
  };
  sc::Script script;
  dialbook::CDialbookApp app({kDevice});
  const int result = testkit::runEditorDialog(app, std::string(kDevice) + " - Device Address Book", [&](sc::DialogDriver& d) {
    auto& dlg = *static_cast<CDialbookDlg*>(d.dialog());
    for (const Cell& c : cells) {
      SCOPED_TRACE(std::string(c.object) + " " + c.typed);
      // Each page was sent before: no question on the way to the next.
      clickTab(dlg, c.tab);
      // A member is typed into the members of the group shown.
      if (c.grid == dialbook::kMemberGrid) grid(dlg).clickItem(1, 1);
      ASSERT_NO_FATAL_FAILURE(typeIntoCell(dlg, c.row, c.column, c.typed, c.grid));
      plat::ui::Grid& g = gridOf(dlg, c.grid);
      EXPECT_EQ(g.text(c.row, c.column), c.typed);
      // Shown whole: the column is wider than the text and the cell's margins.
      // (The grid's column 0, the row numbers, is the view's row header.)
      EXPECT_GT(g.columnWidth(c.column - 1), g.fontMetrics().horizontalAdvance(QString::fromUtf8(c.typed)) + 6);
      script.messageBox(id::Yes, "send the addresses").messageBox(id::Ok, "were sent to the device");
      d.click(CDialbookDlg::kSendMfpId);
      script.messageBox(id::Yes, "read the addresses");
      d.click(CDialbookDlg::kReadMfpId);
      EXPECT_NE(lastRead(c.object).find(c.sent), std::string::npos) << lastRead(c.object);
    }
    script.messageBox(id::Ok, "exit");
    d.click(CDialbookDlg::kExitId);
  }, script, unexpected);
  EXPECT_EQ(result, 0);
}

// A device that refuses its address book: each refusal names the device's
// answer; a name the device's JIS text cannot carry is refused before it
// is sent (it went as zero bytes, reported sent).
// Names typed in the editor reach the device as it reads them (JIS codes for
// an all double-byte name, its code page for the others, never UTF-8) and
// read back as typed; a character the code page has no code for is not
// taken, and a name full to the field's 20 bytes keeps every character.
TEST_F(DialbookOnTheShippedDevice, NamesReachTheDeviceInItsCodesAndReadBackAsTyped) {
  const struct {
    const char* what;
    const char* typed;
    std::string held;  // as the device sent it back
  } names[] = {
      {"half-width kana whose bytes are also UTF-8", "ﾃｱ", "\xC3\xB1"},
      {"kanji", "日本", "F|K\\"},
      {"letters and kana, 20 bytes", "Office ｱｲｳｴｵｶｷｸｹｺｻｼｽ",
       "Office \xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD"},
      {"ten kanji, 20 bytes", "日本日本日本日本日本", "F|K\\F|K\\F|K\\F|K\\F|K\\"},
  };
  sc::Script script;
  dialbook::CDialbookApp app({kDevice});
  const int result = testkit::runEditorDialog(app, std::string(kDevice) + " - Device Address Book", [&](sc::DialogDriver& d) {
    auto& dlg = *static_cast<CDialbookDlg*>(d.dialog());
    for (const auto& n : names) {
      SCOPED_TRACE(n.what);
      editCell(dlg, 1, 1, n.typed);
      ASSERT_EQ(gridOf(dlg).text(1, 1), n.typed);
      script.messageBox(id::Yes, "send the addresses").messageBox(id::Ok, "were sent to the device");
      d.click(CDialbookDlg::kSendMfpId);
      script.messageBox(id::Yes, "read the addresses");
      d.click(CDialbookDlg::kReadMfpId);
      EXPECT_EQ(gridOf(dlg).text(1, 1), n.typed);
      EXPECT_NE(lastRead("ADDRESS").find("NAME=" + n.held + "\t"), std::string::npos) << lastRead("ADDRESS");
    }
    editCell(dlg, 1, 1, "Caf\xC3\xA9");
    EXPECT_NE(gridOf(dlg).text(1, 1), "Caf\xC3\xA9") << "no code for the accented letter";
    editCell(dlg, 1, 1, "日本日本日本日本日本日");
    EXPECT_NE(gridOf(dlg).text(1, 1), "日本日本日本日本日本日") << "an eleventh kanji would need bytes 21 and 22";
    script.messageBox(id::No, "send it to the device first").messageBox(id::Ok, "exit");
    d.click(CDialbookDlg::kExitId);
  }, script, unexpected);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(DialbookOnTheShippedDevice, ARefusedBookNamesTheDevicesAnswerAndANameWithoutJisCodesIsNotSent) {
  stopDevice();
  ASSERT_NO_FATAL_FAILURE(startDevice("mfp code ADDRESS M2001\n"));
  sc::Script script;
  script.messageBox(id::Ok, "(its answer: M2001)");  // the read at the start
  dialbook::CDialbookApp app({kDevice});
  const int result = testkit::runEditorDialog(app, std::string(kDevice) + " - Device Address Book", [&](sc::DialogDriver& d) {
    auto& dlg = *static_cast<CDialbookDlg*>(d.dialog());
    // Characters of the device's code page that have no JIS codes.
    editCell(dlg, 1, 1, "①②");
    script.messageBox(id::Ok, "not both");
    d.click(CDialbookDlg::kSendMfpId);
    EXPECT_EQ(script.unanswered(), 0u) << "the name without JIS codes was not refused";
    editCell(dlg, 1, 1, "Pine");
    script.messageBox(id::Yes, "send the addresses").messageBox(id::Ok, "(its answer: M2001)");
    d.click(CDialbookDlg::kSendMfpId);
    // Not sent: the change is still there to send.
    script.messageBox(id::No, "send it to the device first").messageBox(id::Ok, "exit");
    d.click(CDialbookDlg::kExitId);
  }, script, unexpected);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(script.unanswered(), 0u);
  const std::string log = testkit::readFile(programFolder + "ADDRS_EN.LOG");
  EXPECT_EQ(log.find('\0'), std::string::npos) << "a name went as zero bytes";
  EXPECT_NE(log.find("NAME=Pine"), std::string::npos) << log;
}

// A read while the data service is stopped names it; started again, the
// service is found without restarting the editor.
TEST_F(DialbookOnTheShippedDevice, AReadWhileTheServiceIsStoppedSaysSoAndTheServiceStartedAgainIsFound) {
  expectReconnectAfterAFailedCommand<dialbook::CDialbookApp>(std::string(kDevice) + " - Device Address Book", CDialbookDlg::kReadMfpId, "read the addresses", CDialbookDlg::kExitId);
}

// A logout during a read: the dialog closes once the read is over.
TEST_F(DialbookOnTheShippedDevice, ALogoutDuringAReadClosesTheEditorOnceTheReadIsOver) {
  expectLogoutDuringAReadClosesAfterIt<dialbook::CDialbookApp>(std::string(kDevice) + " - Device Address Book",
                                                               CDialbookDlg::kReadMfpId, "read the addresses");
}

// A logout at the start's online step: the service is held from the
// moment the dialog starts (its title is set), so the signal is taken in
// while the editor waits for the step's answer, and let go once the end
// is forced.  The start ends there: no page is read (one more request and
// receive wait for an end no one watches) and no box is shown.
TEST_F(DialbookOnTheShippedDevice, ALogoutAtTheStartsOnlineStepReadsNoPage) {
  testkit::SignalledProgram program;
  struct AtTheStart : QObject {
    std::function<void()> reached;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (reached && e->type() == QEvent::WindowTitleChange && dynamic_cast<CDialbookDlg*>(o))
        std::exchange(reached, nullptr)();
      return false;
    }
  } atTheStart;
  QTimer letGo;
  letGo.setInterval(10);
  QObject::connect(&letGo, &QTimer::timeout, [&] {
    if (!plat::ui::Application::endForced()) return;
    letGo.stop();
    holdService(false);
  });
  atTheStart.reached = [&] {
    holdService(true);
    ::raise(SIGTERM);
    letGo.start();
  };
  qApp->installEventFilter(&atTheStart);
  sc::Script script;
  dialbook::CDialbookApp app({kDevice});
  testkit::runEditorDialog(
      app, std::string(kDevice) + " - Device Address Book",
      [&](sc::DialogDriver& d) { EXPECT_TRUE(testkit::waitForTheClose(d)); }, script, unexpected);
  qApp->removeEventFilter(&atTheStart);
  EXPECT_FALSE(atTheStart.reached) << "the dialog did not start";
  EXPECT_FALSE(letGo.isActive()) << "the end was not forced";
  EXPECT_EQ(readsLogged(), 0u) << readFile(programFolder + "ADDRS_EN.LOG");
}

// The data service stopped and started again while the editor is open.
TEST_F(DialbookOnTheShippedDevice, AfterTheDataServiceStartsAgainTheNextReadReachesTheDevice) {
  expectReadAfterRestart<dialbook::CDialbookApp>(std::string(kDevice) + " - Device Address Book",
                                                 CDialbookDlg::kReadMfpId, "read the addresses", CDialbookDlg::kExitId);
}

}  // namespace
