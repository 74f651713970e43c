// The settings editor end to end: start-up, the main dialog, the device
// exchange and the settings files, worked with real clicks and keys.
#include "editor_fixture.h"

#include <plat/ui/dialog_items.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script_controls.h>
#include <toollib/tool_dialogs.h>

#include <testkit/own_process.h>
#include <testkit/wait.h>

#include <plat/path.h>
#include <plat/process.h>
#include <plat/ui/testing.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace {

namespace reg = prefs_test::reg;
namespace sc = prefs_test::sc;
using prefs_test::EditorFixture;
using prefs_test::kLogKey;
using prefs_test::kModel;
using prefs_test::kPassId;
using prefs_test::kPrefsCfg;
using prefs_test::kRingsId;
using prefs_test::readFile;
using prefs::CPrefsDlg;
namespace id = plat::ui::id;

bool sent(const std::vector<std::string>& commands) {
  for (const std::string& c : commands)
    if (c.find("DOWNLOADDATA") != std::string::npos) return true;
  return false;
}

TEST_F(EditorFixture, ReadsTheModelFromTheDeviceAndSendsCheckedEdits) {
  setString(kLogKey, "FileSize", "200");
  ASSERT_NO_FATAL_FAILURE(startService());
  sc::Script script;
  int seen = 0;
  const int result = runEditor({"MFP"}, [&](sc::DialogDriver& d, prefs::CPrefsApp& app) {
    ++seen;
    EXPECT_EQ(app.ModelFolder(), folder + "CFG/" + kModel + "/");
    EXPECT_EQ(app.ExchangeLog().Limit(), 204800);
    EXPECT_EQ(d.text(kRingsId), "2");
    EXPECT_EQ(exchangeLog(), "Recv Data\r\nFAX_SET\r\n\tRINGS=2\r\n\tPASS=********\r\n\r\n");

    // A value that fails its check: its message, and nothing sent.
    script.messageBox(id::Ok, "Digits only.");
    d.type(kRingsId, "x5").click(CPrefsDlg::kSendMfpId);
    EXPECT_FALSE(sent(deviceCommands()));
    EXPECT_EQ(exchangeLog().find("Send Data"), std::string::npos);

    // Sent, and said so.
    script.messageBox(id::Yes, "Send the settings to the device?").messageBox(id::Ok, "were sent to the device");
    d.type(kRingsId, "5").click(CPrefsDlg::kSendMfpId);
    EXPECT_EQ(deviceObject("FAX_SET"), "PASS=abc\r\nRINGS=5\r\n");
    EXPECT_NE(exchangeLog().find("Send Data\r\nFAX_SET\r\n\tPASS=********\r\n\tRINGS=5\r\n\r\n"), std::string::npos);

    // MFP READ answered No keeps the page; Yes reads the object again.
    mfp->with([](devsim::MfpDeviceState& s) { s.textObjects["FAX_SET"] = "RINGS=7\r\n"; });
    script.messageBox(id::No, "Read the settings from the device?");
    d.type(kRingsId, "8").click(CPrefsDlg::kReadMfpId);
    EXPECT_EQ(d.text(kRingsId), "8");
    script.messageBox(id::Yes, "Read the settings from the device?");
    d.click(CPrefsDlg::kReadMfpId);
    EXPECT_EQ(d.text(kRingsId), "7");

    // The exit's question cancelled keeps the dialog and the session.
    script.messageBox(id::Cancel, "exit");
    d.click(CPrefsDlg::kExitId);
    EXPECT_TRUE(d.isOpen());
    EXPECT_NE(app.Session().SessionId(), 0u);
    script.messageBox(id::Ok, "exit");
    d.click(CPrefsDlg::kExitId);
  }, script);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(script.unanswered(), 0u);
}


TEST_F(EditorFixture, SettingsFilesHoldEveryObjectAndReadBackOverThePage) {
  ASSERT_NO_FATAL_FAILURE(startService());
  const std::string file = folder + "saved.DAT";
  sc::Script script;
  runEditor({"MFP"}, [&](sc::DialogDriver& d, prefs::CPrefsApp&) {
    script.messageBox(id::Yes, "Save the settings to a file?").saveFile(file);
    d.click(CPrefsDlg::kSaveFileId);
    // The clock's object was read first: the file holds every object.
    EXPECT_EQ(readFile(file), "FAX_SET\r\nRINGS=2\r\nPASS=abc\r\n\r\nCLOCK_SET\r\nZONE=9\r\n\r\n");
    EXPECT_NE(exchangeLog().find("Recv Data\r\nCLOCK_SET\r\n\tZONE=9\r\n\r\n"), std::string::npos);

    writeFile(file, "FAX_SET\r\nRINGS=4\r\nPASS=xyz\r\n\r\n");
    script.messageBox(id::Yes, "Read the settings from a file?").openFile(file);
    d.click(CPrefsDlg::kReadFileId);
    EXPECT_EQ(d.text(kRingsId), "4");
    EXPECT_EQ(d.text(kPassId), "xyz");

    // A value the device has no code for would reach it as '?': the field
    // (its caption, else its key) and the text (a password's hidden) are
    // named, and nothing is sent.
    const struct {
      const char* file;
      const char* message;
    } noCode[] = {
        {"FAX_SET\r\nRINGS=4\r\nPASS=xyz\r\nNOTE=5\xe2\x82\xac\r\n\r\n", "NOTE: 5\xe2\x82\xac\n"},
        {"FAX_SET\r\nRINGS=4\r\nPASS=x\xe2\x82\xacz\r\n\r\n", "Password: ********\n"},
    };
    for (const auto& c : noCode) {
      writeFile(file, c.file);
      script.messageBox(id::Yes, "Read the settings from a file?").openFile(file);
      d.click(CPrefsDlg::kReadFileId);
      script.messageBox(id::Yes, "Send the settings to the device?")
          .messageBox(id::Ok, std::string(c.message) + "This text holds a character the device cannot hold");
      d.click(CPrefsDlg::kSendMfpId);
    }
    EXPECT_EQ(exchangeLog().find("Send Data"), std::string::npos);

    // A file without key lines: its message, and the page keeps its values.
    writeFile(file, "FAX_SET\r\n");
    script.messageBox(id::Yes, "Read the settings from a file?").openFile(file).messageBox(id::Ok, "not a settings file");
    d.click(CPrefsDlg::kReadFileId);
    EXPECT_EQ(d.text(kRingsId), "4");

    // The file's values count as unchanged: they go to the device only with MFP SEND.
    script.messageBox(id::Ok, "exit");
    d.click(CPrefsDlg::kExitId);
  }, script);
  EXPECT_EQ(deviceObject("FAX_SET"), "RINGS=2\r\nPASS=abc\r\n");
  EXPECT_EQ(script.unanswered(), 0u);
  const std::vector<sc::Asked> asked = script.asked();
  ASSERT_GE(asked.size(), 3u);
  EXPECT_EQ(asked[2].kind, sc::Kind::SaveFile);
}

// A logout with an edit not sent: the editor ends without a question or a
// send, and the edit is kept in a new file of the user's unsent-edits
// folder, named after the editor, the device and the time.  Files already
// there under the names it could take (the user's own) stay whole.
TEST_F(EditorFixture, ALogoutKeepsTheEditsNotSentInANewFileOfItsOwn) {
  ASSERT_NO_FATAL_FAILURE(startService());
  const std::string unsent = toollib::CMfpEditorApp::UnsentEditsFolder();
  ASSERT_TRUE(plat::path::ensureFolder(unsent));
  // The names of the next seconds are taken: the editor takes a numbered
  // one then (or a later second's, under a slow machine).
  std::vector<std::string> taken;
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now; t < now + 10; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    taken.push_back(unsent + "/Unsent-Prefs-MFP-" + stamp + ".DAT");
    writeFile(taken.back(), "the user's own\r\n");
  }
  sc::Script script;
  runEditedAndLoggedOut(script, [](sc::DialogDriver& d) { EXPECT_TRUE(testkit::logOutAndWaitForTheClose(d)); });
  EXPECT_FALSE(sent(deviceCommands()));
  for (const std::string& t : taken) EXPECT_EQ(readFile(t), "the user's own\r\n") << t;
  std::vector<std::string> made;
  for (const QString& name : QDir(QString::fromStdString(unsent)).entryList(QDir::Files)) {
    const std::string path = unsent + "/" + name.toStdString();
    if (std::find(taken.begin(), taken.end(), path) == taken.end()) made.push_back(path);
  }
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(plat::path::fileNameOf(made[0]).rfind("Unsent-Prefs-MFP-", 0), 0u) << made[0];
  const std::string file = readFile(made[0]);
  EXPECT_EQ(file.rfind("FAX_SET\r\n", 0), 0u) << file;
  EXPECT_NE(file.find("\r\nRINGS=5\r\n"), std::string::npos) << file;
  EXPECT_NE(readFile(folder + prefs::kCommLogName).find("kept in " + made[0]), std::string::npos);
  EXPECT_EQ(script.unanswered(), 0u);
}

// A logout while a command's question stands open and no one answers it
// (FILE READ's, a page change's send question, or service mode's password
// dialog): the question is cancelled (No, Cancel), the command returns,
// and the editor ends without a send, keeping the edit not sent in a file
// only the user may read.  The page change is refused, or the next page's
// read would clear the edit.
TEST_F(EditorFixture, ALogoutWhileAQuestionIsOpenCancelsItAndKeepsTheEditsForTheUserAlone) {
  ASSERT_NO_FATAL_FAILURE(startService());
  const std::string unsent = toollib::CMfpEditorApp::UnsentEditsFolder();
  enum class Asker { FileRead, PageChange, ServiceMode };
  for (const Asker asker : {Asker::FileRead, Asker::PageChange, Asker::ServiceMode}) {
    SCOPED_TRACE(asker == Asker::FileRead     ? "FILE READ"
                 : asker == Asker::PageChange ? "a page change"
                                              : "service mode");
    sc::Script script;
    runEditedAndLoggedOut(script, [&](sc::DialogDriver& d) {
      const auto asks = asker == Asker::ServiceMode ? testkit::Asks::OwnDialog : testkit::Asks::Box;
      testkit::logOutWhileItAsks(
          script, d,
          [&] {
            if (asker == Asker::PageChange)
              plat::ui::script::ControlDriver(d.dialog(), CPrefsDlg::kTreeId).clickTreeItem({0, 1});
            else if (asker == Asker::FileRead) d.click(CPrefsDlg::kReadFileId);
            else QTest::mouseDClick(d.dialog()->GetDlgItem(CPrefsDlg::kModelIconId), Qt::RightButton);
          },
          asks);
    });
    EXPECT_FALSE(sent(deviceCommands()));
    testkit::expectEditsKeptForTheUserAlone(unsent, "\r\nRINGS=5\r\n");
    EXPECT_EQ(script.unanswered(), 0u);
  }
}

// A logout at FILE SAVE's no-reply box with two objects still to read:
// the read of the second is not asked for (each would be a request and a
// whole receive wait, and the end's guard waits for the command), no
// settings file is written, and the edit is kept.
TEST_F(EditorFixture, ALogoutAtFileSavesNoReplyBoxReadsNoFurtherObjectAndKeepsTheEdit) {
  std::string cfg = kPrefsCfg;
  cfg.insert(cfg.find("\tJournal\t"), "\tTimer\tTimerJob\tTIMER_SET\r\n");
  cfg.insert(
      cfg.find("[InitialDisplay]"),
      "TimerJob {\r\n\tTimer {\r\n\t\tCONTROL\r\n\t\tTIMER_SET,WAIT,EDIT,\"Wait\",\"\",TRUE,2,0,0,0\r\n\t}\r\n}\r\n");
  writeFile(folder + "CFG/" + kModel + "/PREFS.CFG", cfg);
  mfp->with([](devsim::MfpDeviceState& s) { s.textObjects["TIMER_SET"] = "WAIT=3\r\n"; });
  ASSERT_NO_FATAL_FAILURE(startService());
  const std::string file = folder + "saved.DAT";
  sc::Script script;
  testkit::SignalledProgram program;
  runEditor(
      {"MFP"},
      [&](sc::DialogDriver& d, prefs::CPrefsApp& app) {
        program.application.markMainWindow(d.dialog());
        d.type(kRingsId, "5");
        app.Session().SetReceiveTimeOut(0, 0);  // no reply comes in time
        script.messageBox(id::Yes, "Save the settings to a file?").saveFile(file);
        testkit::logOutWhileItAsks(script, d, [&] { d.click(CPrefsDlg::kSaveFileId); });
      },
      script);
  program.application.markMainWindow(nullptr);
  const std::string log = exchangeLog();
  EXPECT_NE(log.find("Recv Data\r\nCLOCK_SET\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("TIMER_SET"), std::string::npos) << "one request only: " << log;
  EXPECT_FALSE(std::filesystem::exists(file));
  const std::string kept = testkit::theOneFileOf(toollib::CMfpEditorApp::UnsentEditsFolder());
  ASSERT_FALSE(kept.empty());
  EXPECT_NE(readFile(kept).find("\r\nRINGS=5\r\n"), std::string::npos) << readFile(kept);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(EditorFixture, ButtonStatesFollowThePageAndTheMode) {
  ASSERT_NO_FATAL_FAILURE(startService());
  sc::Script script;
  struct Case {
    std::vector<int> path;  // of the tree entry clicked
    bool read, send, files;
  };
  const Case cases[] = {
      {{0, 1}, true, true, true},     // a settings page
      {{0, 2}, true, false, false},   // the journal
      {{0, 3}, false, false, false},  // the address-book entry: no page
      {{0, 0}, true, true, true},
  };
  runEditor({"MFP"}, [&](sc::DialogDriver& d, prefs::CPrefsApp&) {
    EXPECT_TRUE(d.visible(CPrefsDlg::kOnlineOfflineId));
    EXPECT_EQ(d.text(CPrefsDlg::kOnlineStateId), "Online");
    for (const Case& c : cases) {
      if (c.path[1] == 3) script.messageBox(id::Ok, "path cannot be read");
      plat::ui::script::ControlDriver(d.dialog(), CPrefsDlg::kTreeId).clickTreeItem(c.path);
      EXPECT_EQ(d.enabled(CPrefsDlg::kReadMfpId), c.read) << c.path[1];
      EXPECT_EQ(d.enabled(CPrefsDlg::kSendMfpId), c.send) << c.path[1];
      EXPECT_EQ(d.enabled(CPrefsDlg::kReadFileId), c.files) << c.path[1];
      EXPECT_EQ(d.enabled(CPrefsDlg::kSaveFileId), c.files) << c.path[1];
    }
    // A field that fails its check keeps the page: neither another entry nor EXIT leaves it.
    // The checks run as the focus leaves a field, which needs the window to
    // be the active one, as it is under the user's hands.
    QApplication::setActiveWindow(d.dialog());
    script.messageBox(id::Ok, "Digits only.");
    d.type(kRingsId, "x");
    plat::ui::script::ControlDriver(d.dialog(), CPrefsDlg::kTreeId).clickTreeItem({0, 1});
    EXPECT_EQ(d.text(kRingsId), "x");
    script.messageBox(id::Ok, "Digits only.");
    d.click(CPrefsDlg::kExitId);
    EXPECT_TRUE(d.isOpen());
    script.messageBox(id::No, "Send them").messageBox(id::Ok, "exit");
    d.type(kRingsId, "3").click(CPrefsDlg::kExitId);
  }, script);
  EXPECT_EQ(script.unanswered(), 0u);
}

// The editor in a process of its own on a screen of 800 x 600 pixels; the
// test's own process only starts it.
using EditorOnASmallScreen = testkit::OnScreen<EditorFixture, 800, 600>;

TEST_F(EditorOnASmallScreen, TheWindowWithItsButtonsAndPageFitsTheScreen) {
  if (!here) return;
  ASSERT_NO_FATAL_FAILURE(startService());
  sc::Script script;
  runEditor({"MFP"}, [&](sc::DialogDriver& d, prefs::CPrefsApp&) {
    QWidget* w = d.dialog();
    // With a title bar of 30 pixels above it, the window fits the screen.
    EXPECT_LE(w->height() + 30, 600);
    const QRect exit = d.dialog()->GetDlgItem(CPrefsDlg::kExitId)->geometry();
    EXPECT_TRUE(w->rect().contains(exit)) << exit.y() << " of " << w->height();
    // The page's items and the page area's own controls still fit it.
    EXPECT_EQ(plat::ui::dialogFitFaults(*w), std::vector<std::string>{});
    script.messageBox(id::Ok, "exit");
    d.click(CPrefsDlg::kExitId);
  }, script);
  EXPECT_EQ(script.unanswered(), 0u);
}

// A long button text of the common configuration widens the first
// layout's units; the window fitted to the screen keeps every button of
// its row whole and inside it, in the order they stand.
TEST_F(EditorOnASmallScreen, ALongConfiguredButtonTextKeepsTheRowInsideTheWindow) {
  if (!here) return;
  ASSERT_NO_FATAL_FAILURE(startService());
  const std::string common = folder + "CFG/MFPSETCM.CFG";
  std::string text = readFile(common);
  const std::string shipped = "ReadMFPButton=\"Read from Device\"";
  ASSERT_NE(text.find(shipped), std::string::npos);
  text.replace(text.find(shipped), shipped.size(), "ReadMFPButton=\"Read Settings from Device\"");
  writeFile(common, text);
  sc::Script script;
  runEditor(
      {"MFP"},
      [&](sc::DialogDriver& d, prefs::CPrefsApp&) {
        QWidget* w = d.dialog();
        EXPECT_LE(w->width() + 8, 800);
        EXPECT_LE(w->height() + 30, 600);
        int right = 0;
        for (int id : {CPrefsDlg::kReadMfpId, CPrefsDlg::kSendMfpId, CPrefsDlg::kReadFileId, CPrefsDlg::kSaveFileId,
                       CPrefsDlg::kHelpId, CPrefsDlg::kExitId}) {
          const QWidget* b = d.dialog()->GetDlgItem(id);
          EXPECT_TRUE(w->rect().contains(b->geometry()))
              << id << " ends at " << b->geometry().right() << " of " << w->width();
          EXPECT_GE(b->width(), b->sizeHint().width()) << id;
          EXPECT_GT(b->x(), right) << id;
          right = b->geometry().right();
        }
        EXPECT_TRUE(w->rect().contains(d.dialog()->GetDlgItem(CPrefsDlg::kPageAreaId)->geometry()));
        EXPECT_EQ(plat::ui::dialogFitFaults(*w), std::vector<std::string>{});
        script.messageBox(id::Ok, "exit");
        d.click(CPrefsDlg::kExitId);
      },
      script);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(EditorFixture, TheAddressBookEditorStartsWithTheDeviceNameAsItsArgument) {
  ASSERT_NO_FATAL_FAILURE(startService());
  const std::string record = folder + "args.txt";
  ::setenv("PREFS_ARGS_FILE", record.c_str(), 1);
  sc::Script script;
  runEditor({"MFP"}, [&](sc::DialogDriver& d, prefs::CPrefsApp&) {
    plat::ui::script::ControlDriver tree(d.dialog(), CPrefsDlg::kTreeId);
    setString("SOFTWARE\\Norvalent\\Dialbook", "Program Path", folder + "missing");
    script.messageBox(id::Ok, "not installed");
    tree.clickTreeItem({0, 3});
    setString("SOFTWARE\\Norvalent\\Dialbook", "Program Path", ARGS_RECORDER);
    tree.clickTreeItem({0, 1});
    tree.clickTreeItem({0, 3});
    script.messageBox(id::Ok, "exit");
    d.click(CPrefsDlg::kExitId);
  }, script);
  EXPECT_TRUE(testkit::waitUntil([&] { return readFile(record) == "MFP\n"; })) << readFile(record);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(EditorFixture, StartUpFailuresEndTheEditorWithTheirMessage) {
  struct Case {
    const char* device;
    const char* message;
  };
  // The service is not running; the device has no entry.
  const Case cases[] = {{"MFP", "data service did not answer (1-1)"}, {"NOSUCH", "Read Error RegistryDevice"}};
  for (const Case& c : cases) {
    sc::Script script;
    script.messageBox(id::Ok, c.message);
    EXPECT_EQ(runEditor({c.device}, {}, script), 1) << c.device;
    EXPECT_EQ(script.unanswered(), 0u) << c.device;
  }
}

TEST_F(EditorFixture, ADefinitionFileThatCannotBeUsedEndsTheEditorBeforeAnythingReachesTheDevice) {
  ASSERT_NO_FATAL_FAILURE(startService());
  const std::string modelFolder = folder + "CFG/" + kModel + "/";
  // Each run takes a device of its own (an editor keeps its instance name).
  ASSERT_NO_FATAL_FAILURE(writeDevice("MFPB", "b"));
  struct Case {
    const char* what;
    const char* device;
    std::function<void()> prepare;
    std::string message;
  };
  const Case cases[] = {
      {"contradicting", "MFP", [&] {
         std::string text = kPrefsCfg;
         text.replace(text.find("FAX_SET,RINGS"), 13, "FAX,RINGS");
         writeFile(modelFolder + "PREFS.CFG", text);
       },
       modelFolder + "PREFS.CFG, line 16: the control FAX,RINGS"},
      {"missing", "MFPB", [&] { std::filesystem::remove_all(modelFolder); },
       "cannot be opened.\n" + modelFolder + "PREFS.CFG"},
  };
  for (const Case& c : cases) {
    c.prepare();
    sc::Script script;
    script.messageBox(id::Ok, c.message);
    EXPECT_EQ(runEditor({c.device}, {}, script), 1) << c.what;
    EXPECT_EQ(script.unanswered(), 0u) << c.what;
    for (const std::string& command : deviceCommands())
      EXPECT_EQ(command.find("OBJ="), std::string::npos) << c.what << ": " << command;
  }
  // The folder made for the model is not left behind empty.
  EXPECT_FALSE(std::filesystem::exists(modelFolder));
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
    script.dialog("Device Settings", [radio, before](sc::DialogDriver& d) {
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
    // Offline mode with one model folder takes it without asking.
    sc::Script script;
    choose(script, toollib::CNoReplyDlg::kOfflineId);
    EXPECT_EQ(runEditor({"MFPB"}, [&](sc::DialogDriver& d, prefs::CPrefsApp& app) {
      EXPECT_FALSE(app.Online());
      EXPECT_EQ(app.DeviceId(), kModel);
      EXPECT_EQ(d.title(), "MFPB - Device Settings");
      EXPECT_FALSE(d.enabled(CPrefsDlg::kReadMfpId));
      EXPECT_FALSE(d.enabled(CPrefsDlg::kSendMfpId));
      EXPECT_FALSE(d.enabled(CPrefsDlg::kOnlineOfflineId));
      EXPECT_TRUE(d.enabled(CPrefsDlg::kReadFileId));
      EXPECT_TRUE(d.enabled(CPrefsDlg::kSaveFileId));
      EXPECT_EQ(d.text(CPrefsDlg::kOnlineStateId), "Offline");
      script.messageBox(id::Ok, "exit");
      d.click(CPrefsDlg::kExitId);
    }, script), 0);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  {
    // With two, the folder chooser opens at the CFG folder.
    std::filesystem::create_directories(folder + "CFG/OTHER");
    writeFile(folder + "CFG/OTHER/PREFS.CFG", kPrefsCfg);
    sc::Script script;
    choose(script, toollib::CNoReplyDlg::kOfflineId);
    script.folder(folder + "CFG/OTHER");
    EXPECT_EQ(runEditor({"MFPC"}, [&](sc::DialogDriver& d, prefs::CPrefsApp& app) {
      EXPECT_EQ(app.ModelFolder(), folder + "CFG/OTHER/");
      script.messageBox(id::Ok, "exit");
      d.click(CPrefsDlg::kExitId);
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
    EXPECT_EQ(runEditor({"MFPD"}, [&](sc::DialogDriver& d, prefs::CPrefsApp& app) {
      EXPECT_TRUE(app.Online());
      EXPECT_EQ(d.text(kRingsId), "2");
      script.messageBox(id::Ok, "exit");
      d.click(CPrefsDlg::kExitId);
    }, script), 0);
    EXPECT_EQ(script.unanswered(), 0u);
  }
}

TEST_F(EditorFixture, StartedAsTheStatusMonitorStartsItOneEditorRunsPerDevice) {
  ASSERT_NO_FATAL_FAILURE(startService());
  ASSERT_NO_FATAL_FAILURE(writeDevice("MFPB", "b"));
  plat::process::StartOptions env = datakeeper::testing::ProgramFolderOptions(folder);
  auto start = [&](const std::string& device, plat::process::Process& p) {
    // The quoted program path, a blank and the device name in double quotes.
    const std::string line = "\"" + builtFolder + "/Prefs\" \"" + device + "\"";
    ASSERT_EQ(plat::process::Process::start(line, env, p), plat::process::Result::Ok);
  };
  auto pageReads = [&] {
    size_t n = 0;
    for (const std::string& c : deviceCommands()) n += c.find("OBJ=FAX_SET") != std::string::npos;
    return n;
  };
  plat::process::Process first, second, other;
  ASSERT_NO_FATAL_FAILURE(start("MFP", first));
  ASSERT_TRUE(testkit::waitUntil([&] { return pageReads() == 1; }, std::chrono::seconds(60))) << "the main dialog read its page";
  ASSERT_NO_FATAL_FAILURE(start("MFP", second));
  EXPECT_TRUE(second.wait(30000).signalled()) << "a second editor for the device ends";
  EXPECT_EQ(second.exitCode(), 1u);
  ASSERT_NO_FATAL_FAILURE(start("MFPB", other));
  EXPECT_TRUE(testkit::waitUntil([&] { return pageReads() == 2; }, std::chrono::seconds(60))) << "one for another device runs";
  EXPECT_TRUE(first.running());
  EXPECT_TRUE(other.running());
  other.terminate(0);
  first.terminate(0);
}

TEST_F(EditorFixture, ScreenshotOfTheMainDialogWithASettingsPage) {
  ASSERT_NO_FATAL_FAILURE(startService());
  sc::Script script;
  runEditor({"MFP"}, [&](sc::DialogDriver& d, prefs::CPrefsApp&) {
    const QImage shot = plat::ui::renderWidget(*d.dialog());
    ASSERT_FALSE(shot.isNull());
    const QString artefacts = QString::fromStdString(startFolder + "/artefacts");
    QDir().mkpath(artefacts);
    EXPECT_TRUE(shot.save(artefacts + "/prefs_main_dialog.png"));
    script.messageBox(id::Ok, "exit");
    d.click(CPrefsDlg::kExitId);
  }, script);
}

}  // namespace
