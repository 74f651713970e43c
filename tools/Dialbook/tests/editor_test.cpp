// The address-book editor end to end: start-up, the main dialog and its
// commands against the data service and the simulated device, worked with
// real clicks and keys.
#include "editor_fixture.h"

#include <dialbook/member_page.h>
#include <toollib/cfg_text.h>
#include <toollib/tool_dialogs.h>

#include <plat/process.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/grid.h>
#include <plat/ui/help.h>
#include <plat/ui/menu.h>
#include <plat/ui/message_box.h>
#include <plat/ui/system_menu.h>
#include <plat/ui/testing.h>

#include <testkit/wait.h>

#include <QDir>
#include <QPushButton>
#include <QMenu>
#include <QTest>
#include <QWhatsThis>
#include <QImage>

#include <filesystem>

namespace {

namespace reg = dialbook_test::reg;
namespace sc = dialbook_test::sc;
using dialbook_test::CDialbookDlg;
using dialbook_test::clickTab;
using dialbook_test::editCell;
using dialbook_test::EditorFixture;
using dialbook_test::grid;
using dialbook_test::gridOf;
using dialbook_test::kLogKey;
using dialbook_test::kModel;
using dialbook_test::kTitle;
using dialbook_test::readFile;
using dialbook_test::TAB_ABBRNO;
using dialbook_test::TAB_ADDRESS;
using dialbook_test::TAB_DIRECTORY;
using dialbook_test::TAB_GROUP;
using dialbook_test::TAB_ONETOUCH;
namespace id = plat::ui::id;

std::string column(plat::ui::Grid& g, int col) {
  std::string out;
  for (int r = 1; r < g.rows() - 1; ++r) out += g.text(r, col) + ";";
  return out;
}

TEST_F(EditorFixture, StartsOnTheDeviceAndSendsAnEditBackInTheDevicesCodes) {
  setString(kLogKey, "FileSize", "200");
  ASSERT_NO_FATAL_FAILURE(startService());
  sc::Script script;
  std::string name;  // a double-byte name, in the code the device takes
  ASSERT_EQ(toollib::MfpConvertDoubleByte("\xe5\xb1\xb1\xe7\x94\xb0", name), 1);
  int seen = 0;
  const int result = runEditor({"MFP"}, [&](sc::DialogDriver& d, CDialbookDlg& dlg, dialbook::CDialbookApp& app) {
    ++seen;
    EXPECT_EQ(app.ModelFolder(), folder + "CFG/" + kModel + "/");
    EXPECT_EQ(app.InstanceName(), "RQTN.Telvora.Multifunction.Dialbook.MUTEX.00000001..COM1");
    EXPECT_TRUE(app.DeviceListsDefinition());
    EXPECT_EQ(app.ExchangeLog().Limit(), 204800);
    EXPECT_EQ(app.HelpFile(), folder + "HELP/DIALBOOK.HLP");
    EXPECT_EQ(d.text(CDialbookDlg::kOnlineStateId), "Online");
    EXPECT_EQ(d.text(CDialbookDlg::kModelNameId), "NORVALENT MFP");
    sc::ControlDriver tabs(&dlg, CDialbookDlg::kTabId);
    ASSERT_EQ(tabs.itemCount(), 6);
    EXPECT_EQ(tabs.itemText(TAB_ADDRESS) + "," + tabs.itemText(TAB_GROUP) + "," + tabs.itemText(TAB_ONETOUCH),
              "Addresses,Groups,One-Touch Keys");
    EXPECT_EQ(dlg.CurrentPageId(), dialbook::PAGEID_ADDRESS);
    EXPECT_EQ(column(gridOf(dlg), 1), "Oak;Ash;");
    // The first tab's object was read, and nothing else.
    EXPECT_EQ(reads("ADDRESS"), 1u);
    EXPECT_EQ(reads("DIRECTORY"), 0u);
    EXPECT_EQ(exchangeLog(),
              "Recv Data\r\nADDRESS\r\n\tNAME=Oak\tTEL1=111\r\n\tNAME=Ash\tTEL1=222\tTEL2=223\r\n\r\n");

    editCell(dlg, 1, 1, "\xe5\xb1\xb1\xe7\x94\xb0");
    editCell(dlg, 2, 2, "2229");
    // Sent, and said so.
    script.messageBox(id::Yes, "send the addresses").messageBox(id::Ok, "were sent to the device");
    d.click(CDialbookDlg::kSendMfpId);
    const std::string sent = deviceObject("ADDRESS");
    EXPECT_NE(sent.find("NAME=" + name + "\t"), std::string::npos) << sent;
    EXPECT_NE(sent.find("NAME_TYPE=8"), std::string::npos) << sent;
    EXPECT_NE(sent.find("TEL1=2229"), std::string::npos) << sent;
    EXPECT_NE(exchangeLog().find("Send Data\r\nADDRESS\r\n\t"), std::string::npos);

    // A new read gives back what was sent: sent again, the lines are the same.
    script.messageBox(id::Yes, "read the addresses");
    d.click(CDialbookDlg::kReadMfpId);
    EXPECT_EQ(reads("ADDRESS"), 2u);
    script.messageBox(id::Yes, "send the addresses").messageBox(id::Ok, "were sent to the device");
    d.click(CDialbookDlg::kSendMfpId);
    EXPECT_EQ(deviceObject("ADDRESS"), sent);

    // MFP READ answered No keeps the page.
    setDeviceObject("ADDRESS", "NAME=Elm\r\n");
    script.messageBox(id::No, "read the addresses");
    d.click(CDialbookDlg::kReadMfpId);
    EXPECT_EQ(gridOf(dlg).text(2, 2), "2229");
    script.messageBox(id::Yes, "read the addresses");
    d.click(CDialbookDlg::kReadMfpId);
    EXPECT_EQ(column(gridOf(dlg), 1), "Elm;");

    // The exit's question cancelled keeps the dialog and the session.
    script.messageBox(id::Cancel, "exit");
    d.click(CDialbookDlg::kExitId);
    EXPECT_TRUE(d.isOpen());
    EXPECT_NE(app.Session().SessionId(), 0u);
    script.messageBox(id::Ok, "exit");
    d.click(CDialbookDlg::kExitId);
  }, script);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(script.unanswered(), 0u);
}

// A value the device has no code for (from a file or a program, in a field
// without checks) would reach it as '?': the field and the text are named,
// and nothing is sent.
TEST_F(EditorFixture, ATextTheDeviceCannotHoldIsNamedAndNotSent) {
  ASSERT_NO_FATAL_FAILURE(startService());
  sc::Script script;
  const std::string file = folder + "book.DAT";
  writeFile(file, "ADDRESS\r\nNAME=Oak\tTEL1=111\tMAIL=caf\xc3\xa9@oak\r\n\r\n");
  const int result = runEditor({"MFP"}, [&](sc::DialogDriver& d, CDialbookDlg& dlg, dialbook::CDialbookApp&) {
    const std::string before = deviceObject("ADDRESS");
    script.messageBox(id::Yes, "read the addresses from a file").openFile(file);
    d.click(CDialbookDlg::kReadFileId);
    EXPECT_EQ(column(gridOf(dlg), 1), "Oak;");
    script.messageBox(id::Yes, "send the addresses")
        .messageBox(id::Ok, "Mail: caf\xc3\xa9@oak\nThis text holds a character the device cannot hold");
    d.click(CDialbookDlg::kSendMfpId);
    EXPECT_EQ(deviceObject("ADDRESS"), before);
    EXPECT_EQ(exchangeLog().find("Send Data"), std::string::npos);
    script.messageBox(id::Ok, "exit");
    d.click(CDialbookDlg::kExitId);
  }, script);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(script.unanswered(), 0u);
}

// A logout with an edit not sent where its file cannot be made (a file
// stands where the unsent edits' folder goes): the editor ends without a
// box that no one would answer, sends nothing, and its log says that the
// edits could not be kept.
TEST_F(EditorFixture, ALogoutWhoseEditsCannotBeKeptEndsWithoutABoxAndLogsIt) {
  ASSERT_NO_FATAL_FAILURE(startService());
  writeFile(toollib::CMfpEditorApp::UnsentEditsFolder(), "the user's own\r\n");
  testkit::SignalledProgram program;
  sc::Script script;
  const std::string before = deviceObject("ADDRESS");
  runEditor(
      {"MFP"},
      [&](sc::DialogDriver& d, CDialbookDlg& dlg, dialbook::CDialbookApp&) {
        program.application.markMainWindow(&dlg);
        editCell(dlg, 1, 1, "Elm");
        EXPECT_TRUE(testkit::logOutAndWaitForTheClose(d));
      },
      script);
  program.application.markMainWindow(nullptr);
  EXPECT_EQ(deviceObject("ADDRESS"), before);
  EXPECT_EQ(readFile(toollib::CMfpEditorApp::UnsentEditsFolder()), "the user's own\r\n");
  EXPECT_NE(readFile(folder + dialbook::kCommLogName).find("could not be kept"), std::string::npos);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
}

// A logout while the send question of a tab change or of Exit stands open
// and no one answers it: the question is cancelled, the page and its edit
// stay (a No would clear the edit), and the editor ends without a send,
// keeping the edit in a file only the user may read.
TEST_F(EditorFixture, ALogoutDuringATabChangesOrExitsQuestionKeepsThePageAndTheEditForTheUserAlone) {
  ASSERT_NO_FATAL_FAILURE(startService());
  const std::string unsent = toollib::CMfpEditorApp::UnsentEditsFolder();
  for (const bool exit : {false, true}) {
    SCOPED_TRACE(exit ? "Exit" : "a tab change");
    testkit::SignalledProgram program;
    sc::Script script;
    const std::string before = deviceObject("ADDRESS");
    runEditor(
        {"MFP"},
        [&](sc::DialogDriver& d, CDialbookDlg& dlg, dialbook::CDialbookApp& app) {
          program.application.markMainWindow(&dlg);
          editCell(dlg, 1, 2, "999");
          testkit::logOutWhileItAsks(script, d, [&] {
            if (exit) d.click(CDialbookDlg::kExitId);
            else clickTab(dlg, TAB_DIRECTORY);
            EXPECT_EQ(dlg.CurrentPageId(), dialbook::PAGEID_ADDRESS);
            EXPECT_TRUE(app.Data().IsModified());
          });
        },
        script);
    program.application.markMainWindow(nullptr);
    EXPECT_EQ(deviceObject("ADDRESS"), before);
    testkit::expectEditsKeptForTheUserAlone(unsent, "TEL1=999");
    EXPECT_EQ(script.unanswered(), 0u);
  }
}

// A logout at the no-reply box of the one-touch page's read: the
// abbreviated dials that come along with it are not asked for (another
// request and a whole receive wait, which the end would wait for).
TEST_F(EditorFixture, ALogoutAtTheOneTouchReadsNoReplyBoxReadsNoFurtherObject) {
  ASSERT_NO_FATAL_FAILURE(startService());
  testkit::SignalledProgram program;
  sc::Script script;
  runEditor(
      {"MFP"},
      [&](sc::DialogDriver& d, CDialbookDlg& dlg, dialbook::CDialbookApp& app) {
        program.application.markMainWindow(&dlg);
        app.Session().SetReceiveTimeOut(0, 0);  // no reply comes in time
        testkit::logOutWhileItAsks(script, d, [&] { clickTab(dlg, TAB_ONETOUCH); });
      },
      script);
  program.application.markMainWindow(nullptr);
  const std::string log = exchangeLog();
  EXPECT_NE(log.find("Recv Data\r\nONETOUCH\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("ABBR_DIAL"), std::string::npos) << "one request only: " << log;
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(EditorFixture, ATabChangeAsksToSendAChangedPageFromEveryPage) {
  ASSERT_NO_FATAL_FAILURE(startService());
  sc::Script script;
  runEditor({"MFP"}, [&](sc::DialogDriver& d, CDialbookDlg& dlg, dialbook::CDialbookApp& app) {
    // No keeps the edit in the address book, unsent, and clears the flag.
    editCell(dlg, 1, 2, "999");
    script.messageBox(id::No, "send it to the device first");
    clickTab(dlg, TAB_DIRECTORY);
    EXPECT_EQ(dlg.CurrentPageId(), dialbook::PAGEID_DIRECTORY);
    EXPECT_FALSE(dlg.IsTabChanging());
    EXPECT_FALSE(app.Data().IsModified());
    std::string tel;
    app.Data().GetValue("ADDRESS", 0, "TEL1", tel);
    EXPECT_EQ(tel, "999");
    EXPECT_EQ(deviceObject("ADDRESS").find("999"), std::string::npos);
    EXPECT_EQ(column(gridOf(dlg), 1), "Desk;");

    // Directory to Group, pages of two objects: asked as any other page
    // (no change of page is without the question, or the group object's
    // first read would clear the flag of a change never offered).
    editCell(dlg, 1, 2, "444");
    script.messageBox(id::No, "send it to the device first");
    clickTab(dlg, TAB_GROUP);
    EXPECT_EQ(script.unanswered(), 0u) << "leaving the directory did not ask";
    EXPECT_EQ(column(gridOf(dlg), 1), "Team;");
    clickTab(dlg, TAB_DIRECTORY);
    app.Data().GetValue("DIRECTORY", 0, "TEL", tel);
    EXPECT_EQ(tel, "444");

    // Refused: the send fails its check, the tab stays, and the flag is clear again.
    grid(dlg).clickItem(1, 1).press(plat::ui::vk::Delete);
    script.messageBox(id::Yes, "send it to the device first").messageBox(id::Ok, "Enter the");
    clickTab(dlg, TAB_ABBRNO);
    EXPECT_EQ(dlg.CurrentPageId(), dialbook::PAGEID_DIRECTORY);
    EXPECT_EQ(sc::ControlDriver(&dlg, CDialbookDlg::kTabId).current(), TAB_DIRECTORY);
    EXPECT_FALSE(dlg.IsTabChanging());

    // Yes sends the page before the change.
    editCell(dlg, 1, 1, "Desk 2");
    script.messageBox(id::Yes, "send it to the device first");
    clickTab(dlg, TAB_ONETOUCH);
    EXPECT_NE(deviceObject("DIRECTORY").find("NAME=Desk 2"), std::string::npos) << deviceObject("DIRECTORY");
    EXPECT_NE(deviceObject("DIRECTORY").find("TEL=444"), std::string::npos);
    // The one-touch page reads the abbreviated dials its members name.
    EXPECT_EQ(reads("ONETOUCH"), 1u);
    EXPECT_EQ(reads("ABBR_DIAL"), 1u);
    EXPECT_EQ(gridOf(dlg, dialbook::kMemberGrid).text(1, 2), "Oak");
    clickTab(dlg, TAB_ABBRNO);
    EXPECT_EQ(reads("ABBR_DIAL"), 1u) << "the table is there: the page is filled from it";
    EXPECT_EQ(column(gridOf(dlg), 2), "Oak;");

    script.messageBox(id::Ok, "exit");
    d.click(CDialbookDlg::kExitId);
  }, script);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(EditorFixture, FileSaveAndFileReadRestoreTheTable) {
  ASSERT_NO_FATAL_FAILURE(startService());
  const std::string file = folder + "book.DAT";
  sc::Script script;
  runEditor({"MFP"}, [&](sc::DialogDriver& d, CDialbookDlg& dlg, dialbook::CDialbookApp& app) {
    script.messageBox(id::Yes, "save the addresses").saveFile(file);
    d.click(CDialbookDlg::kSaveFileId);
    EXPECT_EQ(readFile(file).find("ADDRESS\r\n"), 0u) << readFile(file);

    // A line deleted: the row's number selects it.
    grid(dlg).clickItem(1, 0);
    EXPECT_TRUE(d.enabled(CDialbookDlg::kDeleteId));
    script.messageBox(id::Ok, "delete the selected line");
    d.click(CDialbookDlg::kDeleteId);
    EXPECT_EQ(column(gridOf(dlg), 1), "Ash;");
    EXPECT_TRUE(app.Data().IsModified());

    // FILE READ asks to send first; No, then the file.
    script.messageBox(id::No, "send it to the device first").messageBox(id::Yes, "read the addresses from a file").openFile(file);
    d.click(CDialbookDlg::kReadFileId);
    EXPECT_EQ(column(gridOf(dlg), 1), "Oak;Ash;");
    EXPECT_FALSE(app.Data().IsModified());

    // A file without the table: its message, and the page stays.
    writeFile(folder + "other.DAT", "DIRECTORY\r\nNAME=x\r\n\r\n");
    script.messageBox(id::Yes, "from a file").openFile(folder + "other.DAT").messageBox(id::Ok, "not an address file");
    d.click(CDialbookDlg::kReadFileId);
    EXPECT_EQ(column(gridOf(dlg), 1), "Oak;Ash;");

    // The one-touch page saves the abbreviated dials with its own table,
    // and reads both back.
    clickTab(dlg, TAB_ONETOUCH);
    script.messageBox(id::Yes, "save the addresses").saveFile(file);
    d.click(CDialbookDlg::kSaveFileId);
    const std::string saved = readFile(file);
    EXPECT_NE(saved.find("ADDRESS\r\n"), std::string::npos);
    EXPECT_NE(saved.find("ONETOUCH\r\n"), std::string::npos);
    EXPECT_NE(saved.find("ABBR_DIAL\r\nNO=001"), std::string::npos) << saved;
    app.Data().SetValue("ABBR_DIAL", 0, "NAME", "Changed", 0);
    script.messageBox(id::Yes, "from a file").openFile(file);
    d.click(CDialbookDlg::kReadFileId);
    std::string abbreviated;
    app.Data().GetValue("ABBR_DIAL", 0, "NAME", abbreviated);
    EXPECT_EQ(abbreviated, "Oak");

    script.messageBox(id::Ok, "exit");
    d.click(CDialbookDlg::kExitId);
  }, script);
  // Nothing from the files went to the device.
  EXPECT_EQ(deviceObject("ADDRESS"), "NAME=Oak\tTEL1=111\r\nNAME=Ash\tTEL1=222\tTEL2=223\r\n");
  EXPECT_EQ(script.unanswered(), 0u);
  bool saveTitled = false;
  for (const sc::Asked& a : script.asked()) saveTitled = saveTitled || (a.kind == sc::Kind::SaveFile && a.caption == "Save Address File");
  EXPECT_TRUE(saveTitled);
}

TEST_F(EditorFixture, TheRowButtonsFollowThePageTheGridAndTheRowLimits) {
  writeModel(kModel, {{"ItemAddress=500", "ItemAddress=2"}, {"ItemAbbrno=100", "ItemAbbrno=2"}});
  setDeviceObject("ONETOUCH", "KEY=01\tKIND=1\tMEMBER=001\r\nKEY=02\tKIND=2\tMEMBERS=2\tMEMBER=001,001\r\n");
  ASSERT_NO_FATAL_FAILURE(startService());
  sc::Script script;
  runEditor({"MFP"}, [&](sc::DialogDriver& d, CDialbookDlg& dlg, dialbook::CDialbookApp&) {
    auto states = [&] {
      return std::string(d.enabled(CDialbookDlg::kInsertId) ? "I" : "-") + (d.enabled(CDialbookDlg::kDeleteId) ? "D" : "-");
    };
    EXPECT_EQ(states(), "--") << "no row selected";
    grid(dlg).clickItem(1, 0);
    EXPECT_EQ(states(), "-D") << "two addresses reach the limit of 2";
    clickTab(dlg, TAB_ABBRNO);
    grid(dlg).clickItem(1, 0);
    EXPECT_EQ(states(), "ID");
    script.messageBox(id::Ok, "delete");
    d.click(CDialbookDlg::kDeleteId);
    EXPECT_EQ(gridOf(dlg).rows(), 2);
    // Line Delete on the new-entry row does nothing: no question, no row gone.
    grid(dlg).clickItem(1, 1);
    dlg.OnLineDelete();
    EXPECT_EQ(gridOf(dlg).rows(), 2);

    script.messageBox(id::No, "send it to the device first");
    clickTab(dlg, TAB_ONETOUCH);
    grid(dlg).clickItem(1, 0);
    EXPECT_EQ(states(), "ID") << "the entry grid";
    grid(dlg, dialbook::kMemberGrid).clickItem(1, 0);
    EXPECT_EQ(states(), "--") << "a one-touch dial's one member";
    grid(dlg).clickItem(2, 0);
    grid(dlg, dialbook::kMemberGrid).clickItem(1, 0);
    EXPECT_EQ(states(), "ID") << "a group dial's members";

    script.messageBox(id::Ok, "exit");
    d.click(CDialbookDlg::kExitId);
  }, script);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(EditorFixture, StartUpFailuresEndTheEditorWithTheirMessage) {
  struct Case {
    const char* device;
    const char* message;
  };
  const Case cases[] = {{"MFP", "data service did not answer (1-1)"},  // the service cannot be reached
                        {"NOSUCH", "Read Error RegistryDevice"},
                        // The first tab's object is one the device does not know.
                        {"MFPB", "does not support"}};
  ASSERT_NO_FATAL_FAILURE(writeDevice("MFPB", "b"));
  mfp->with([](devsim::MfpDeviceState& s) { s.textObjects.erase("ADDRESS"); });
  for (const Case& c : cases) {
    if (&c == &cases[1]) {
      ASSERT_NO_FATAL_FAILURE(startService());
    }
    sc::Script script;
    script.messageBox(id::Ok, c.message);
    EXPECT_EQ(runEditor({c.device}, {}, script), 1) << c.device;
    EXPECT_EQ(script.unanswered(), 0u) << c.device;
  }
  // The unknown object ended the program after its read.
  EXPECT_EQ(reads("ADDRESS"), 1u);
}

TEST_F(EditorFixture, TheNoReplyQuestionRetriesGoesOfflineOrEnds) {
  // The device library cannot be loaded: the service is there, the device does not answer.
  const std::string empty = rootPath("empty");
  std::filesystem::create_directories(empty);
  reg::Key key;
  ASSERT_EQ(reg::Key::open(reg::Hive::LocalMachine, chain.installed.subkey, key), reg::Result::Ok);
  key.setString("Directory Path", empty);
  ASSERT_NO_FATAL_FAILURE(startService());
  for (const char* device : {"MFPB", "MFPC", "MFPD"}) ASSERT_NO_FATAL_FAILURE(writeDevice(device, device));
  auto choose = [&](sc::Script& script, int radio, std::function<void()> before = {}) {
    script.dialog(kTitle, [radio, before](sc::DialogDriver& d) {
      EXPECT_EQ(d.checked(toollib::CNoReplyDlg::kRetryId), plat::ui::BST_CHECKED);
      if (before) before();
      d.click(radio).click(plat::ui::IDOK);
    });
  };
  {
    sc::Script script;
    choose(script, toollib::CNoReplyDlg::kExitId);
    EXPECT_EQ(runEditor({"MFP"}, {}, script), 1);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  {
    // Offline mode with one model folder takes it without asking; the
    // device commands are off, the files and pages work.
    sc::Script script;
    choose(script, toollib::CNoReplyDlg::kOfflineId);
    EXPECT_EQ(runEditor({"MFPB"}, [&](sc::DialogDriver& d, CDialbookDlg& dlg, dialbook::CDialbookApp& app) {
      EXPECT_FALSE(app.Online());
      EXPECT_EQ(app.DeviceId(), kModel);
      EXPECT_EQ(d.title(), std::string("MFPB - ") + kTitle);
      EXPECT_FALSE(d.enabled(CDialbookDlg::kReadMfpId));
      EXPECT_FALSE(d.enabled(CDialbookDlg::kSendMfpId));
      EXPECT_FALSE(d.enabled(CDialbookDlg::kOnlineOfflineId));
      EXPECT_TRUE(d.enabled(CDialbookDlg::kReadFileId));
      EXPECT_TRUE(d.enabled(CDialbookDlg::kSaveFileId));
      EXPECT_EQ(d.text(CDialbookDlg::kOnlineStateId), "Offline");
      clickTab(dlg, TAB_ABBRNO);
      EXPECT_EQ(app.Data().FindTable("ABBR_DIAL") >= 0, true);
      EXPECT_EQ(exchangeLog(), "Recv Data\r\nADDRESS\r\n\r\nRecv Data\r\nABBR_DIAL\r\n\r\n");
      script.messageBox(id::Ok, "exit");
      d.click(CDialbookDlg::kExitId);
    }, script), 0);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  {
    // With two, the folder chooser opens at the CFG folder.
    ASSERT_NO_FATAL_FAILURE(writeModel("OTHER"));
    sc::Script script;
    choose(script, toollib::CNoReplyDlg::kOfflineId);
    script.folder(folder + "CFG/OTHER");
    EXPECT_EQ(runEditor({"MFPC"}, [&](sc::DialogDriver& d, CDialbookDlg&, dialbook::CDialbookApp& app) {
      EXPECT_EQ(app.ModelFolder(), folder + "CFG/OTHER/");
      script.messageBox(id::Ok, "exit");
      d.click(CDialbookDlg::kExitId);
    }, script), 0);
    EXPECT_EQ(script.unanswered(), 0u);
    const std::vector<sc::Asked> asked = script.asked();
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[1].kind, sc::Kind::Folder);
  }
  {
    // Retry once the device answers.
    sc::Script script;
    choose(script, toollib::CNoReplyDlg::kRetryId, [&] { key.setString("Directory Path", chain.installed.folder); });
    EXPECT_EQ(runEditor({"MFPD"}, [&](sc::DialogDriver& d, CDialbookDlg& dlg, dialbook::CDialbookApp& app) {
      EXPECT_TRUE(app.Online());
      EXPECT_EQ(column(gridOf(dlg), 1), "Oak;Ash;");
      script.messageBox(id::Ok, "exit");
      d.click(CDialbookDlg::kExitId);
    }, script), 0);
    EXPECT_EQ(script.unanswered(), 0u);
  }
}

TEST_F(EditorFixture, OnlineOfflineSwitchesTheDeviceAndTheTextFollows) {
  ASSERT_NO_FATAL_FAILURE(startService());
  sc::Script script;
  runEditor({"MFP"}, [&](sc::DialogDriver& d, CDialbookDlg& dlg, dialbook::CDialbookApp&) {
    EXPECT_EQ(dlg.DeviceState(), 1);
    d.click(CDialbookDlg::kOnlineOfflineId);
    EXPECT_EQ(dlg.DeviceState(), 0);
    EXPECT_EQ(d.text(CDialbookDlg::kOnlineStateId), "Offline");
    d.click(CDialbookDlg::kOnlineOfflineId);
    EXPECT_EQ(d.text(CDialbookDlg::kOnlineStateId), "Online");
    script.messageBox(id::Ok, "exit");
    d.click(CDialbookDlg::kExitId);
  }, script);
  EXPECT_EQ(script.unanswered(), 0u);

  // Without a device name: the default connection, the device's
  // identifier in the caption, and no online switch.
  dialbook::CDialbookApp app({});
  script.dialog(std::string(kModel) + " - " + kTitle, [&](sc::DialogDriver& d) {
    EXPECT_EQ(app.InstanceName(), "RQTN.Telvora.Multifunction.Dialbook.MUTEX.00000001..LPT1:");
    EXPECT_FALSE(d.visible(CDialbookDlg::kOnlineOfflineId));
    EXPECT_FALSE(d.visible(CDialbookDlg::kOnlineStateId));
    script.messageBox(id::Ok, "exit");
    d.click(CDialbookDlg::kExitId);
  });
  EXPECT_EQ(app.InitInstance(), 0);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(EditorFixture, StartedAsTheSettingsEditorStartsItOneEditorRunsPerConnection) {
  ASSERT_NO_FATAL_FAILURE(startService());
  plat::process::StartOptions env = datakeeper::testing::ProgramFolderOptions(folder);
  auto start = [&](plat::process::Process& p) {
    // The program path from the registry and the device name, as arguments.
    ASSERT_EQ(plat::process::Process::start({builtFolder + "/Dialbook", "MFP"}, env, p), plat::process::Result::Ok);
  };
  plat::process::Process first, second;
  ASSERT_NO_FATAL_FAILURE(start(first));
  ASSERT_TRUE(testkit::waitUntil([&] { return reads("ADDRESS") == 1; }, std::chrono::seconds(60)))
      << "the main dialog read its first page";
  ASSERT_NO_FATAL_FAILURE(start(second));
  EXPECT_TRUE(second.wait(30000).signalled()) << "a second editor for the connection ends";
  EXPECT_EQ(second.exitCode(), 1u);
  EXPECT_EQ(reads("ADDRESS"), 1u);
  EXPECT_TRUE(first.running());
  first.terminate(0);
}

TEST_F(EditorFixture, TheWindowMenuMinimisesAndASecondStartBringsTheEditorForward) {
  ASSERT_NO_FATAL_FAILURE(startService());
  // A connection of its own: this process holds its name once the editor ran.
  ASSERT_NO_FATAL_FAILURE(writeDevice("MFPF", "f"));
  const plat::process::StartOptions env = datakeeper::testing::ProgramFolderOptions(folder);
  int argc = 1;
  char name[] = "Dialbook";
  char* argv[] = {name, nullptr};
  plat::ui::Application application(argc, argv,
                                    {.name = "Dialbook", .instance = toollib::CMfpEditorApp::InstanceRule()});
  ASSERT_EQ(application.start(), plat::ui::Application::Start::First);
  sc::Script script;
  runEditor({"MFPF"}, [&](sc::DialogDriver& d, CDialbookDlg& dlg, dialbook::CDialbookApp&) {
    // The window menu's own Minimize (1501) and Restore (1500), with the
    // [SystemMenu] texts.
    QMenu* menu = plat::ui::systemMenu(&dlg);
    std::string items;
    for (int i = 0; i < plat::ui::menuItemCount(menu); ++i)
      items += plat::ui::isSeparatorAt(menu, i) ? "- " : std::to_string(plat::ui::menuItemCommand(menu, i)) + " ";
    EXPECT_EQ(items, "1500 61456 1501 - 61536 ");
    EXPECT_EQ(plat::ui::menuItemText(menu, 1501, plat::ui::By::Command), "Mi&nimize");
    plat::ui::findMenuItem(menu, 1501, plat::ui::By::Command)->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.isMinimized(); }, 5000));
    plat::process::Process second;
    EXPECT_EQ(plat::process::Process::start({builtFolder + "/Dialbook", "MFPF"}, env, second),
              plat::process::Result::Ok);
    // This editor's events run while the second starts, asks it forward and ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !second.running(); }, 60000)) << "a second editor for the connection ends";
    EXPECT_TRUE(second.wait(5000).signalled());
    EXPECT_EQ(second.exitCode(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg.isMinimized(); }, 10000)) << "the first came forward restored";
    dlg.showMinimized();
    plat::ui::findMenuItem(menu, 1500, plat::ui::By::Command)->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg.isMinimized(); }, 5000));
    script.messageBox(id::Ok, "exit");
    d.click(CDialbookDlg::kExitId);
  }, script, &application);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(EditorFixture, F1GivesTheHelpOfTheControlOrOfThePageItIsOn) {
  ASSERT_NO_FATAL_FAILURE(startService());
  sc::Script script;
  runEditor({"MFP"}, [&](sc::DialogDriver& d, CDialbookDlg& dlg, dialbook::CDialbookApp& app) {
    const auto f1 = [&](QWidget* on) {
      on->setFocus();
      QTest::keyClick(on, Qt::Key_F1);
      const std::vector<plat::ui::HelpCall> calls = plat::ui::helpCalls();
      return calls.empty() ? plat::ui::HelpCall{} : calls.back();
    };
    const plat::ui::HelpCall button = f1(dlg.GetDlgItem(CDialbookDlg::kReadMfpId));
    EXPECT_EQ(button.file, app.HelpFile());
    EXPECT_EQ(button.command, plat::ui::help::WmHelp);
    EXPECT_EQ(button.data, 1001u);
    // On the page's grid: the page's help control.
    const plat::ui::HelpCall page = f1(&gridOf(dlg));
    EXPECT_EQ(page.command, plat::ui::help::WmHelp);
    EXPECT_EQ(page.data, static_cast<uint32_t>(dialbook::kPageHelpAnchor));
    script.messageBox(id::Ok, "exit");
    d.click(CDialbookDlg::kExitId);
  }, script);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(EditorFixture, AClickInHelpModeShowsTheControlsTopicElseTheAddressPagesAsAPopUp) {
  ASSERT_NO_FATAL_FAILURE(startService());
  sc::Script script;
  runEditor({"MFP"}, [&](sc::DialogDriver& d, CDialbookDlg& dlg, dialbook::CDialbookApp& app) {
    // Shift+F1, then a click: the help comes while the left button is down.
    const auto helpClick = [&](QWidget* on, QPoint at) {
      QTest::keyClick(&dlg, Qt::Key_F1, Qt::ShiftModifier);
      EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
      const size_t before = plat::ui::helpCalls().size();
      QTest::mouseClick(on, Qt::LeftButton, {}, at);
      QCoreApplication::processEvents();
      EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
      const std::vector<plat::ui::HelpCall> calls = plat::ui::helpCalls();
      return calls.size() == before + 1 ? calls.back() : plat::ui::HelpCall{};
    };
    QWidget* read = dlg.GetDlgItem(CDialbookDlg::kReadMfpId);
    const plat::ui::HelpCall button = helpClick(read, read->rect().center());
    EXPECT_EQ(button.file, app.HelpFile());
    EXPECT_EQ(button.command, plat::ui::help::ContextPopup);
    EXPECT_EQ(button.data, 0x80660000u + 1001);
    // Outside the controls of the table the address page answers, on the
    // grid and on the dialog itself: the topic of its help control.
    for (QWidget* on : {static_cast<QWidget*>(&gridOf(dlg)), static_cast<QWidget*>(&dlg)}) {
      const plat::ui::HelpCall page = helpClick(on, QPoint(2, 2));
      EXPECT_EQ(page.file, app.HelpFile());
      EXPECT_EQ(page.command, plat::ui::help::ContextPopup);
      EXPECT_EQ(page.data, dialbook::kPageHelpTopic);
    }
    script.messageBox(id::Ok, "exit");
    d.click(CDialbookDlg::kExitId);
  }, script);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(EditorFixture, ScreenshotOfTheMainDialogWithTheAddressPage) {
  ASSERT_NO_FATAL_FAILURE(startService());
  sc::Script script;
  runEditor({"MFP"}, [&](sc::DialogDriver& d, CDialbookDlg& dlg, dialbook::CDialbookApp&) {
    EXPECT_EQ(dlg.DisplayArea().height(), dialbook::GridAreaHeight(dlg.logicalDpiY(), 12, 4));
    // Every button of the bottom row, Exit the last, lies inside the window.
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
      EXPECT_LE(b->geometry().right(), dlg.width() - 1) << b->text().toStdString();
    const QImage shot = plat::ui::renderWidget(*d.dialog());
    ASSERT_FALSE(shot.isNull());
    const QString artefacts = QString::fromStdString(startFolder + "/artefacts");
    QDir().mkpath(artefacts);
    EXPECT_TRUE(shot.save(artefacts + "/dialbook_main_dialog.png"));
    script.messageBox(id::Ok, "exit");
    d.click(CDialbookDlg::kExitId);
  }, script);
}

TEST(DialbookLayout, TheGridAreaFitsTheRowsAtEachResolution) {
  struct Case {
    int dpi, showRow, showRowPlus, height;
  };
  // Rows of 21 pixels and a header of 15 at 96 dpi; 27 and 18 at 120.
  const Case cases[] = {{96, 12, 4, 4 + 21 * 13 + 27 + 5}, {96, 0, 0, 21 * 11 + 27 + 5},
                        {120, 12, 4, 4 + 27 * 13 + 32 + 5}, {120, 10, 0, 27 * 11 + 32 + 5}};
  for (const Case& c : cases)
    EXPECT_EQ(dialbook::GridAreaHeight(c.dpi, c.showRow, c.showRowPlus), c.height) << c.dpi << " " << c.showRow;
}

}  // namespace
