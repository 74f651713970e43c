// The box driven by real clicks: the answers a window of the port
// controller's class receives, and the program OK starts for a fax.
#include <herald/notice_box.h>

#include <plat/message.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QPushButton>
#include <QPixmap>

#include <sys/stat.h>

#include "notice_fixture.h"

namespace heraldtest {
namespace {

namespace msg = plat::message;
using herald::Mode;
using plat::ui::script::DialogDriver;

// Both modes get four texts that all differ, so a text read under the wrong key prefix shows up in
// a comparison. run() scripts for these two captions, so a caption changed here has to be changed
// there too.
constexpr const char* kTexts =
    "HeraldCaption=Fax received here\nHeraldMessage=A fax came.\nHeraldButton1=Open\nHeraldButton2=Later\n"
    "ScnHeraldCaption=Scans wait here\nScnHeraldMessage=Scans wait.\nScnHeraldButton1=Take\nScnHeraldButton2=Keep\n";

// Adds the box to the files and registry key of the base fixture. Tests whose box ends by one
// click go through run(); those that need the box while it is open create a NoticeBox themselves.
class BoxTest : public NoticeFiles {
 protected:
  // Qt needs its application object before the first widget is made, so it is fetched here, ahead
  // of every test body.
  BoxTest() { testkit::qtApp(); }

  // Opens the box with a scripted driver; true when it ended.
  bool run(const herald::Start& start, const std::function<void(DialogDriver&)>& act) {
    // The script has to be in place before Create(), and as it is declared before the box it also
    // outlives it.
    plat::ui::script::Script script;
    const std::string title = start.mode == Mode::Scan ? "Scans wait here" : "Fax received here";
    script.dialog(title, act);
    herald::NoticeBox box(start, cfg_);
    box.Create();
    // Handles the events that are pending after Create(), so that the visibility read next is the
    // settled one.
    QApplication::processEvents();
    return !box.isVisible();
  }
  // The answers posted to the window, as their lParams.
  std::vector<int64_t> answers(msg::HWND window) {
    std::vector<int64_t> out;
    msg::Msg m;
    // Taking messages out of the queue, not just looking at them, keeps the answers of one case
    // from being counted in the next. Messages of other kinds are dropped on the way.
    while (msg::peekMessage(m, msg::Peek::Remove, window)) {
      if (m.message == msg::WM_COMMAND && m.wParam == herald::kReceiveNoticeCommand) out.push_back(m.lParam);
    }
    return out;
  }
};

// One box is run for each way of leaving it, and the window's queue is read after each. The last
// part repeats OK and Close with a handle whose window has been destroyed.
TEST_F(BoxTest, ScanAnswersGoOnlyToALivePortControllerWindow) {
  writeCfg(kTexts);
  msg::Window porter, other;
  ASSERT_EQ(msg::Window::create(herald::kPorterClass, "", msg::defWindowProc, porter), msg::Result::Ok);
  ASSERT_EQ(msg::Window::create("cOther", "", msg::defWindowProc, other), msg::Result::Ok);
  struct Case {
    const char* what;
    bool toPorter;
    std::function<void(DialogDriver&)> act;
    std::vector<int64_t> expected;
  };
  // Only the two buttons give an answer: leaving by the close box or Escape ends the box but posts
  // nothing, which is not the same as Close. The expected value is a list, so an answer posted
  // twice fails as well as one that is missing.
  const Case cases[] = {
      {"OK", true, [](DialogDriver& d) { d.click(herald::IDC_OK); }, {herald::kHandScansOver}},
      {"Close", true, [](DialogDriver& d) { d.click(herald::IDC_CLOSE); }, {herald::kLeaveScansWaiting}},
      {"close box", true, [](DialogDriver& d) { d.dialog()->close(); }, {}},
      {"Escape", true, [](DialogDriver& d) { d.press(plat::ui::vk::Escape); }, {}},
      {"OK to another class", false, [](DialogDriver& d) { d.click(herald::IDC_OK); }, {}},
  };
  for (const Case& c : cases) {
    const msg::HWND window = c.toPorter ? porter.handle() : other.handle();
    // An OK that reaches no port controller says the scans stay.
    plat::ui::script::Script boxes;
    // Scripted only where the message is expected. The check that no scripted box is left
    // unanswered then proves that it came up.
    if (!c.toPorter) boxes.messageBox(plat::ui::IDOK, "scans were not handed over");
    std::string texts;
    EXPECT_TRUE(run({Mode::Scan, window, false}, [&](DialogDriver& d) {
      // The texts are read before the action, because the action ends the box.
      texts = d.title() + "|" + d.text(herald::IDC_MESSAGE) + "|" + d.text(herald::IDC_OK) + "|" +
              d.text(herald::IDC_CLOSE);
      c.act(d);
    })) << c.what;
    EXPECT_EQ(texts, "Scans wait here|Scans wait.|Take|Keep") << c.what;
    EXPECT_EQ(answers(window), c.expected) << c.what;
    EXPECT_EQ(boxes.unanswered(), 0u) << c.what;
  }
  // A window that is gone takes nothing; OK says so, Close has nothing to say.
  const msg::HWND gone = porter.handle();
  // The handle is copied before this call, so the box is given a number that was valid once and
  // now names no window.
  porter.destroy();
  plat::ui::script::Script boxes;
  boxes.messageBox(plat::ui::IDOK, "The port controller does not run, so the scans were not handed over.");
  EXPECT_TRUE(run({Mode::Scan, gone, false}, [](DialogDriver& d) { d.click(herald::IDC_OK); }));
  EXPECT_EQ(boxes.unanswered(), 0u);
  EXPECT_TRUE(run({Mode::Scan, gone, false}, [](DialogDriver& d) { d.click(herald::IDC_CLOSE); }));
}

// A small shell script takes the place of the program and writes its arguments to a marker file,
// so the file tells both whether it was started and with what.
TEST_F(BoxTest, FaxOkStartsTheConfiguredProgramAndCloseStartsNothing) {
  // The fax program's folder holds the program to start.
  const std::string marker = folder_.at("started.txt");
  ASSERT_TRUE(testkit::writeFile(folder_.at("notice-peer"), "#!/bin/sh\necho \"$@\" > '" + marker + "'\n"));
  // Without the execute bit the script could not be started.
  ASSERT_EQ(::chmod(folder_.at("notice-peer").c_str(), 0700), 0);
  // Only the folder part of this value matters: the configured name "notice-peer" is looked up
  // beside "Dispatcher", which itself is never created here.
  setSoftwareName(folder_.at("Dispatcher"));
  writeCfg(std::string(kTexts) + "HeraldProcess=notice-peer --opened \"two words\"\n");

  // Close has to come before OK, since the marker that OK leaves behind would make the check for
  // "nothing started" fail.
  EXPECT_TRUE(run({}, [](DialogDriver& d) { d.click(herald::IDC_CLOSE); }));
  // That nothing starts can only be observed for a while, and this wait runs its full length when
  // the test passes, so it is kept to 300 ms.
  EXPECT_FALSE(testkit::waitUntil([&] { return !testkit::readFile(marker).empty(); }, std::chrono::milliseconds(300)));

  std::string texts;
  EXPECT_TRUE(run({}, [&](DialogDriver& d) {
    texts = d.title() + "|" + d.text(herald::IDC_OK);
    d.click(herald::IDC_OK);
  }));
  EXPECT_EQ(texts, "Fax received here|Open");
  // The program runs in a process of its own, so its output is waited for. Comparing the whole
  // line keeps a file that is still empty from passing. The quotes are gone because they only
  // group words in the configured command.
  EXPECT_TRUE(testkit::waitUntil([&] { return testkit::readFile(marker) == "--opened two words\n"; }));
}

// The shipped settings: OK on a fax notice opens the journal viewer of the
// fax program's folder on its receive view ("-r").
TEST_F(BoxTest, TheShippedFaxNoticeOpensTheJournalOnItsReceiveView) {
  const std::string shipped = testkit::readFile(plat::path::join(plat::path::programFolder(), "PtlCtrl.cfg"));
  const size_t items = shipped.find("[DisplayItem]");
  ASSERT_NE(items, std::string::npos);
  // Cuts out the body of the section: from behind its header to the next line that opens with a
  // bracket. If it is the last section, find() gives npos and the rest of the file is kept.
  std::string displayItems = shipped.substr(items + std::string("[DisplayItem]").size());
  displayItems = displayItems.substr(0, displayItems.find("\n["));
  // The shipped items are put into the test's own configuration, whose registry subkey is the one
  // setSoftwareName() writes.
  writeCfg(displayItems);
  const std::string marker = folder_.at("journal.txt");
  ASSERT_TRUE(testkit::writeFile(folder_.at("Logbook"), "#!/bin/sh\necho \"$@\" > '" + marker + "'\n"));
  ASSERT_EQ(::chmod(folder_.at("Logbook").c_str(), 0700), 0);
  setSoftwareName(folder_.at("Dispatcher"));
  plat::ui::script::Script script;
  // The caption is read from the configuration just written, so the shipped wording can change
  // without breaking this test.
  script.dialog(herald::ReadTexts(cfg_, Mode::Receive).caption, [](DialogDriver& d) { d.click(herald::IDC_OK); });
  herald::NoticeBox box({}, cfg_);
  box.Create();
  QApplication::processEvents();
  EXPECT_TRUE(testkit::waitUntil([&] { return testkit::readFile(marker) == "-r\n"; })) << testkit::readFile(marker);
}

TEST_F(BoxTest, AFaxProgramThatCannotStartIsSaidAndTheBoxEnds) {
  setSoftwareName(folder_.at("Dispatcher"));
  // Two ways to fail with the same message: an empty entry gives no command at all, while the
  // other names a file that the folder does not hold.
  for (const char* process : {"", "no-such-program"}) {
    writeCfg(std::string(kTexts) + "HeraldProcess=" + process + "\n");
    plat::ui::script::Script boxes;
    boxes.messageBox(plat::ui::IDOK, "cannot be started");
    EXPECT_TRUE(run({}, [](DialogDriver& d) { d.click(herald::IDC_OK); })) << process;
    EXPECT_EQ(boxes.unanswered(), 0u) << process;
  }
}

TEST_F(BoxTest, AFaxThatDidNotGoNamesItsReasonAndALaterOnesReplacesIt) {
  writeCfg("SndHeraldCaption=Fax not sent\nSndHeraldMessage=A fax could not be sent.\n");
  setSoftwareName(folder_.at("Dispatcher"));
  // The reason texts are looked up by code in the folder of the fax program, under "ErrCode" plus
  // the code: "-1" becomes "ErrCode-1".
  for (const auto& [code, text] : {std::pair{"-1", "Failed: the device did not answer"}, {"1003", "Failed: line busy"}})
    plat::profile::writeString("LogManagerLabelName", (std::string("ErrCode") + code).c_str(), text,
                               folder_.at("Language_Log.ini"));
  herald::Start start;
  start.mode = Mode::SendFailed;
  start.reason = "-1";
  start.name = "Smith & Co";
  start.number = "0123";
  start.document = "Invoice";
  // Not done through run(), because the box must stay open to take a second notice.
  herald::NoticeBox box(start, cfg_);
  box.Create();
  QApplication::processEvents();
  // Reads the control anew at each call, as showLater() changes its text.
  auto message = [&] { return box.GetDlgItemText(herald::IDC_MESSAGE); };
  EXPECT_EQ(message(),
            "A fax could not be sent.\nFailed: the device did not answer\nTo: Smith & Co (0123)\nDocument: Invoice");
  // The name's "&" is shown, not taken for a mnemonic.
  const auto* label = qobject_cast<QLabel*>(box.GetDlgItem(herald::IDC_MESSAGE));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->buddy(), nullptr);
  // The next failure, handed over by its own start, is the one shown.
  box.showLater(herald::ParseCommandLine("-f 1003 Jones 0456"));
  // This start names no document, so that line disappears instead of keeping "Invoice" from the
  // first failure.
  EXPECT_EQ(message(), "A fax could not be sent.\nFailed: line busy\nTo: Jones (0456)");
  box.EndDialog(herald::IDC_CLOSE);
}

TEST_F(BoxTest, TheFolderNoticeTellsWithOneButtonAndALaterReasonReplacesTheFirst) {
  writeCfg("");  // the built-in texts
  herald::Start start{Mode::FolderFault};
  start.reason = "full";
  start.folder = "/media/stick/In";
  herald::NoticeBox box(start, cfg_);
  box.Create();
  QApplication::processEvents();
  EXPECT_EQ(box.windowTitle().toStdString(), "Received fax or scan not stored");
  EXPECT_EQ(box.GetDlgItemText(herald::IDC_MESSAGE),
            "What the device received cannot be stored in the folder /media/stick/In: the disk that holds it is full. "
            "It stays in the device and is stored once the folder can take it.");
  // There is nothing to choose here, so the second button is hidden.
  EXPECT_FALSE(box.IsDlgItemVisible(herald::IDC_CLOSE));
  const QPixmap shot = box.grab();
  // save() does not create folders, so the path is made first, relative to the working directory.
  QDir().mkpath("artefacts");
  EXPECT_TRUE(shot.save("artefacts/herald_folder_notice.png"));
  herald::Start later = start;
  later.reason = "missing";
  later.folder = "/home/me/In";
  box.showLater(later);
  // The match runs from the folder into the reason, so it holds only if both were replaced.
  EXPECT_NE(box.GetDlgItemText(herald::IDC_MESSAGE).find("/home/me/In: the folder does not exist."), std::string::npos);
  // OK only ends the box: it starts nothing.
  box.GetDlgItem<QPushButton>(herald::IDC_OK)->click();
  // click() runs the button's handler before it returns, so no events need handling first.
  EXPECT_FALSE(box.isVisible());
}

// A full receive journal says what waits in the device, and a later notice
// (a new episode) says what waits then.
TEST_F(BoxTest, TheFullJournalNoticeSaysWhetherAScanOrAFaxWaits) {
  writeCfg("");  // the built-in texts
  herald::Start start{Mode::JournalFull};
  start.reason = herald::kScanWaits;
  herald::NoticeBox box(start, cfg_);
  box.Create();
  QApplication::processEvents();
  EXPECT_EQ(box.windowTitle().toStdString(), "Receive journal full");
  EXPECT_EQ(box.GetDlgItemText(herald::IDC_MESSAGE),
            "A scanned document waits in the device: the receive journal holds 999 faxes and scans. Delete received "
            "faxes or scans in the fax journal (OK opens it).");
  QDir().mkpath("artefacts");
  EXPECT_TRUE(box.grab().save("artefacts/herald_journal_scan_notice.png"));
  // A start without a reason stands for a waiting fax, so the text changes from the scan's to the
  // fax's.
  box.showLater(herald::Start{Mode::JournalFull});
  EXPECT_TRUE(box.GetDlgItemText(herald::IDC_MESSAGE).starts_with("A fax waits in the device: "));
}

TEST_F(BoxTest, TheScanNoticeAsAPicture) {
  writeCfg(kTexts);
  // 4321 is just a number, not a window made here; no button is clicked, so no answer is looked
  // for.
  herald::NoticeBox box({Mode::Scan, 4321}, cfg_);
  box.Create();
  QApplication::processEvents();
  const QPixmap shot = box.grab();
  QDir().mkpath("artefacts");
  EXPECT_TRUE(shot.save("artefacts/herald_scan_notice.png"));
  EXPECT_EQ(box.windowTitle().toStdString(), "Scans wait here");
  // Guards against a picture that was saved but is empty or collapsed.
  EXPECT_GT(shot.width(), 200);
  box.EndDialog(herald::IDC_CLOSE);
}

}  // namespace
}  // namespace heraldtest
