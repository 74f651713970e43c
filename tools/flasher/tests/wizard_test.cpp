// The firmware wizard: the programs it looks for, its settings and texts,
// and whole runs through a private CUPS daemon to a raw queue.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <plat/spool.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/cupsd.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>
#include <testkit/raw_queue.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <flasher/flasher_wizard.h>
#include <flasher/wizard_logic.h>

#include <QCoreApplication>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>

#include <filesystem>

namespace {

namespace msg = plat::message;
using ::testing::HasSubstr;

class WizardLogicTest : public testkit::SuiteRootTest {
 protected:
  static msg::Window window(const char* cls, const char* title) {
    msg::Window w;
    EXPECT_EQ(msg::Window::create(cls, title, msg::defWindowProc, w), msg::Result::Ok);
    return w;
  }
  // A stand-in port controller in the folder "COMREDIRECTOR" names.
  void installPorter() {
    const std::string folder = plat::path::fromWindows("C:\\Norvalent\\Porter");
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(TEST_PORTER, folder + "/Porter.exe");
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, flasher::kProductKey, key),
              plat::registry::Result::Ok);
    key.setString("COMREDIRECTOR", "C:\\Norvalent\\Porter");
  }
  // The messages that reached a window of this thread: once `count` came,
  // or all that came within `bound`.
  static std::vector<std::pair<uint32_t, uint64_t>> messagesOf(msg::HWND w, size_t count,
                                                               std::chrono::milliseconds bound = std::chrono::seconds(5)) {
    std::vector<std::pair<uint32_t, uint64_t>> seen;
    testkit::waitUntil([&] {
      msg::Msg m;
      while (msg::peekMessage(m, msg::Peek::Remove, w)) seen.emplace_back(m.message, m.wParam);
      return seen.size() >= count;
    }, bound);
    return seen;
  }
};

TEST_F(WizardLogicTest, ProgramsAreFoundByTheirWindowTitles) {
  EXPECT_FALSE(flasher::findRunningPrograms().statusMonitor);
  {
    msg::Window near = window("Other", "SENTINEL 2");  // only the exact title counts
    msg::Window porter = window("cPorter", "MFP Port Controller");
    const flasher::RunningPrograms r = flasher::findRunningPrograms();
    EXPECT_FALSE(r.statusMonitor);
    EXPECT_TRUE(r.portController);
  }
  for (const char* title : {"SENTINEL", "Device Status Monitor - KV-5100"}) {
    msg::Window monitor = window("#32770", title);
    EXPECT_TRUE(flasher::findRunningPrograms().statusMonitor) << title;
  }
}

TEST_F(WizardLogicTest, WelcomeStopsThePortControllerOnlyWhenTheMonitorIsAway) {
  installPorter();
  msg::Window porter = window("cPorter", "Port Controller");
  {
    // Both run: message 127, and the port controller is left alone.
    msg::Window monitor = window("#32770", "SENTINEL");
    const flasher::WelcomeOutcome o = flasher::welcomeNext();
    EXPECT_EQ(o.step, flasher::WelcomeStep::Stay);
    EXPECT_STREQ(o.message, flasher::kMsgProgramsRunning);
    // Nothing may reach the port controller over this stretch.
    EXPECT_TRUE(messagesOf(porter.handle(), 1, std::chrono::milliseconds(200)).empty());
  }
  const flasher::WelcomeOutcome o = flasher::welcomeNext();
  EXPECT_EQ(o.step, flasher::WelcomeStep::GoOn);
  EXPECT_EQ(o.message, nullptr);
  EXPECT_THAT(messagesOf(porter.handle(), 2),
              ::testing::ElementsAre(std::pair<uint32_t, uint64_t>{msg::WM_CLOSE, 0},
                                     std::pair<uint32_t, uint64_t>{msg::WM_COMMAND, 768}));

  // Without the port controller's folder it cannot be started: 128.
  plat::registry::deleteTree(plat::registry::Hive::LocalMachine, flasher::kProductKey);
  const flasher::WelcomeOutcome failed = flasher::welcomeNext();
  EXPECT_EQ(failed.step, flasher::WelcomeStep::CloseWizard);
  EXPECT_STREQ(failed.message, flasher::kMsgPorterNotStopped);
  EXPECT_EQ(flasher::porterRemoveCommand("C:\\P"), "\"C:\\P\\Porter.exe\" -remove");
}

TEST_F(WizardLogicTest, FirmwareModelAndVersionFromByte48) {
  std::string bytes(100, '\0');
  bytes.replace(48, 16, "  KV-5100V2.10.03");
  const std::string path = rootPath("fw.bin");
  ASSERT_TRUE(testkit::writeFile(path, bytes));
  std::string model = "old", version = "old";
  ASSERT_TRUE(flasher::readFirmwareInfo(path, model, version));
  EXPECT_EQ(model, "KV-510");
  EXPECT_EQ(version, "KV-5100V2.10.0");
  // A short file gives what it has; an unreadable one keeps the texts.
  ASSERT_TRUE(testkit::writeFile(path, std::string(50, ' ') + "RZ"));
  ASSERT_TRUE(flasher::readFirmwareInfo(path, model, version));
  EXPECT_EQ(model, "RZ");
  EXPECT_EQ(version, "RZ");
  EXPECT_FALSE(flasher::readFirmwareInfo(rootPath("none.bin"), model, version));
  EXPECT_EQ(model, "RZ");
}

TEST_F(WizardLogicTest, TheQueueWindowNamesHowAJobStandsOrEnded) {
  namespace sp = plat::spool;
  const struct {
    uint32_t status;
    const char* message;
    bool printerStopped;
    const char* text;
  } cases[] = {{0, "", false, "Waiting"},
               {sp::kJobPrinting, "", false, "Printing"},
               {sp::kJobPaused, "", false, "Paused"},
               {sp::kJobPrinted, "", false, "Printed"},
               {sp::kJobDeleted, "", false, "Deleted"},
               {sp::kJobError, "", false, "Error"},
               {sp::kJobError, "no device", false, "Error: no device"},
               {sp::kJobError | sp::kJobPaused, "held", false, "Error: held"},
               // A stopped printer keeps a waiting job where it is, and says why.
               {0, "no device", true, "Waiting: the printer is stopped (no device)"},
               {sp::kJobPaused, "", true, "Paused: the printer is stopped"},
               {sp::kJobPrinted, "", true, "Printed"},
               {sp::kJobError, "no device", true, "Error: no device"}};
  for (const auto& c : cases)
    EXPECT_EQ(flasher::jobStateText(c.status, c.message, c.printerStopped), c.text) << c.status << c.printerStopped;
}

TEST_F(WizardLogicTest, TextsAndChoices) {
  EXPECT_EQ(flasher::summaryText("C:\\fw.bin", "KV", "KV 1", 0, "Device"),
            "Firmware Code File selected:\r\n    C:\\fw.bin\r\n\r\nFirmware Model Name:\r\n    KV\r\n\r\n"
            "Firmware Version:\r\n    KV 1");
  EXPECT_THAT(flasher::summaryText("p", "m", "v", 1, "Flash Memory Card"),
              ::testing::EndsWith("\r\n\r\nDevice selected:\r\n    Flash Memory Card"));
  EXPECT_EQ(flasher::resultText(3, "MFP"), "Transfer incomplete.");
  EXPECT_THAT(flasher::resultText(1, "MFP"), ::testing::StartsWith("Data has been spooled to the \"MFP\" driver.\r\n"));
  EXPECT_EQ(flasher::driverMissingText(""), "The Driver is not found. \nPlease reinstall the Firmware Update Utility again.");
  EXPECT_THAT(flasher::driverMissingText("MFP"), ::testing::StartsWith("The \"MFP\" Driver is not found."));
  EXPECT_EQ(flasher::destinationIndex(""), 0);
  EXPECT_EQ(flasher::destinationIndex("flash"), 1);
  EXPECT_EQ(flasher::destinationIndex("Memory"), 0);
  EXPECT_EQ(flasher::initialFolder("C:\\fw\\dp.bin"), "C:\\fw\\");
  EXPECT_EQ(flasher::initialFolder("dp.bin"), "");
  EXPECT_EQ(flasher::boldKeyWord("Click Next to begin.", "Next"), "Click <b>Next</b> to begin.");
  EXPECT_EQ(flasher::boldKeyWord("Nextel, then Next", "Next"), "Nextel, then <b>Next</b>");
  EXPECT_EQ(flasher::boldKeyWord("next <", "Next"), "next &lt;");
}

// Whole runs of the wizard on a raw queue of a private daemon.
class WizardRunTest : public WizardLogicTest {
 protected:
  void SetUp() override {
    WizardLogicTest::SetUp();
    testkit::qtApp();
    // The device printer's backend too, for a queue on a device port.
    cupsd_ = std::make_unique<testkit::Cupsd>(testkit::suiteBackends(), root());
    ASSERT_TRUE(cupsd_->running()) << cupsd_->failure();
    peer_ = std::make_unique<testkit::RawQueuePeer>("MFP");
    ASSERT_TRUE(peer_->ready()) << peer_->failure();
    setting("PRNDriver Name", "MFP");
    firmware_ = std::string(100, '\0');
    firmware_.replace(48, 16, "KV-5100 V1.23   ");
    firmwarePath_ = rootPath("KV5100.BIN");
    ASSERT_TRUE(testkit::writeFile(firmwarePath_, firmware_));
  }
  void TearDown() override {
    peer_.reset();
    cupsd_.reset();
    WizardLogicTest::TearDown();
  }
  static void setting(const char* key, const char* value) {
    ASSERT_TRUE(plat::profile::writeString(flasher::kSettingsSection, key, value, flasher::kSettingsFile));
  }
  // The wizard's printer "Cut", whose port has no device (`more`: options
  // of the queue).
  static void useCutPrinter(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"lpadmin", "-p", "Cut", "-v", "norvalent:/LPT7%3A", "-E"};
    args.insert(args.end(), more.begin(), more.end());
    const testkit::ToolRun added = testkit::runTool(args);
    ASSERT_TRUE(added.ok()) << added.out << added.err;
    setting("PRNDriver Name", "Cut");
  }
  // Welcome, the firmware file, Information: on to the result page.
  void runToResult(flasher::FlasherWizard& wizard) {
    wizard.show();
    wizard.next();
    wizard.file->pathEdit()->setText(QString::fromStdString(firmwarePath_));
    wizard.next();
    wizard.next();
    ASSERT_EQ(wizard.currentId(), flasher::FlasherWizard::kResult);
    ASSERT_NE(wizard.queueWindow(), nullptr);
  }
  // The queue window's one row once it holds `word` (what it shows at the
  // end of the wait when it never does).
  static std::string rowOnceItHolds(flasher::FlasherWizard& wizard, const char* word) {
    std::string row;
    EXPECT_TRUE(testkit::waitUntil(
        [&] {
          wizard.queueWindow()->refresh();
          const QListWidget* list = wizard.queueWindow()->jobList();
          row = list->count() == 1 ? list->item(0)->text().toStdString() : std::to_string(list->count()) + " rows";
          return row.find(word) != std::string::npos;
        },
        std::chrono::seconds(30), std::chrono::milliseconds(50)))
        << row;
    return row;
  }
  std::unique_ptr<testkit::Cupsd> cupsd_;
  std::unique_ptr<testkit::RawQueuePeer> peer_;
  std::string firmware_;
  std::string firmwarePath_;
};

TEST_F(WizardRunTest, SendsTheChosenFileAndShowsTheResult) {
  setting("Device Selectable", "1");
  plat::ui::script::Script script;
  flasher::FlasherWizard wizard;
  wizard.show();
  ASSERT_EQ(wizard.currentId(), flasher::FlasherWizard::kWelcome);
  wizard.next();
  ASSERT_EQ(wizard.currentId(), flasher::FlasherWizard::kFile);
  EXPECT_TRUE(wizard.file->destinationList()->isVisibleTo(&wizard));
  EXPECT_EQ(wizard.file->destinationList()->currentText(), "Device");
  // A path that cannot be opened keeps the page, without a message.
  wizard.file->pathEdit()->setText(QString::fromStdString(rootPath("none.bin")));
  wizard.next();
  EXPECT_EQ(wizard.currentId(), flasher::FlasherWizard::kFile);
  wizard.file->pathEdit()->setText(QString::fromStdString(firmwarePath_));
  wizard.file->destinationList()->setCurrentIndex(1);
  wizard.next();
  ASSERT_EQ(wizard.currentId(), flasher::FlasherWizard::kInfo);
  const std::string summary = wizard.info->summary()->toPlainText().toStdString();
  EXPECT_THAT(summary, HasSubstr("Firmware Model Name:\n    KV-5100 \n"));
  EXPECT_THAT(summary, HasSubstr("Firmware Version:\n    KV-5100 V1.23   \n"));
  EXPECT_THAT(summary, ::testing::EndsWith("Device selected:\n    Flash Memory Card"));
  wizard.next();
  ASSERT_EQ(wizard.currentId(), flasher::FlasherWizard::kResult);
  EXPECT_EQ(wizard.resultPage->transferResult(), flasher::kTransferDone);
  EXPECT_THAT(wizard.resultPage->result()->toPlainText().toStdString(),
              ::testing::StartsWith("Data has been spooled to the \"MFP\" driver."));
  ASSERT_NE(wizard.queueWindow(), nullptr);
  EXPECT_EQ(wizard.queueWindow()->printer(), "MFP");
  // On the screen, and beside the wizard, not over the result text, where
  // the screen has room for it there.
  const QRect room = wizard.screen()->availableGeometry(), queue = wizard.queueWindow()->frameGeometry();
  EXPECT_TRUE(queue.left() >= room.left() && queue.right() <= room.right()) << queue.left() << ".." << queue.right();
  if (wizard.frameGeometry().right() + 8 + queue.width() <= room.right()) {
    EXPECT_GT(queue.left(), wizard.frameGeometry().right());
  } else if (wizard.frameGeometry().left() - 8 - queue.width() >= room.left()) {
    EXPECT_LT(queue.right(), wizard.frameGeometry().left());
  }
  ASSERT_TRUE(peer_->waitForConnections(1));
  const std::vector<uint8_t> header = flasher::firmwareHeader("KV5100.BIN", 100, "Flash Memory Card");
  EXPECT_TRUE(peer_->bytes() == std::string(header.begin() + 2, header.end()) + firmware_ + std::string("\x1B\0\0", 3));
  EXPECT_EQ(script.asked().size(), 0u);
  // The job stays in the window once done, with how it ended.
  EXPECT_TRUE(testkit::waitUntil(
      [&] {
        wizard.queueWindow()->refresh();
        const QListWidget* list = wizard.queueWindow()->jobList();
        return list->count() == 1 && list->item(0)->text().startsWith("Firmware Update  -  Printed");
      },
      std::chrono::seconds(30), std::chrono::milliseconds(50)));
}

// The job is spooled, then the printer's backend cannot send it on: the
// queue window the result page points to tells the error, where the job
// would otherwise have left an empty list, as a job that reached the device
// does.
TEST_F(WizardRunTest, AJobTheBackendCouldNotSendShowsItsErrorInTheQueueWindow) {
  ASSERT_NO_FATAL_FAILURE(useCutPrinter());
  // A job that ended before the window opened is not shown.
  plat::spool::Handle h = nullptr;
  ASSERT_EQ(plat::spool::openPrinter("Cut", h), 0u);
  uint32_t job = 0;
  ASSERT_EQ(plat::spool::startDocPrinter(h, {"earlier", "", "RAW"}, &job), 0u);
  ASSERT_EQ(plat::spool::abortPrinter(h), 0u);
  plat::spool::closePrinter(h);

  plat::ui::script::Script script;
  flasher::FlasherWizard wizard;
  ASSERT_NO_FATAL_FAILURE(runToResult(wizard));
  EXPECT_EQ(wizard.resultPage->transferResult(), flasher::kTransferDone);  // spooled
  const std::string row = rowOnceItHolds(wizard, "Error");
  EXPECT_THAT(row, ::testing::StartsWith("Firmware Update  -  Error: "));  // with the backend's words
  // The words wrap to the window's width, not cut at its edge.
  EXPECT_TRUE(wizard.queueWindow()->jobList()->wordWrap());
}

// A printer the print system stops on a job it cannot send (its usual
// policy) keeps the job waiting: the queue window says that the printer is
// stopped and why, not merely that the job waits.
TEST_F(WizardRunTest, AStoppedPrinterIsSaidInTheQueueWindow) {
  ASSERT_NO_FATAL_FAILURE(useCutPrinter({"-o", "printer-error-policy=stop-printer"}));
  plat::ui::script::Script script;
  flasher::FlasherWizard wizard;
  ASSERT_NO_FATAL_FAILURE(runToResult(wizard));
  // With the backend's words.
  EXPECT_THAT(rowOnceItHolds(wizard, "stopped"), ::testing::ContainsRegex("^Firmware Update  -  Waiting: the printer is stopped \\(.+\\)  -  "));
}

TEST_F(WizardRunTest, AWaitingJobKeepsTheInformationPage) {
  // A job held in the queue.
  plat::spool::Handle h = nullptr;
  ASSERT_EQ(plat::spool::openPrinter("MFP", h), 0u);
  uint32_t job = 0;
  ASSERT_EQ(plat::spool::startDocPrinter(h, {"earlier", "", "RAW"}, &job), 0u);
  ASSERT_EQ(plat::spool::setJob(h, job, plat::spool::kJobControlPause), 0u);

  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, "A previous Firmware Update is in progress.");
  flasher::FlasherWizard wizard;
  wizard.show();
  wizard.next();
  wizard.file->pathEdit()->setText(QString::fromStdString(firmwarePath_));
  wizard.next();
  EXPECT_FALSE(wizard.file->destinationList()->isVisibleTo(&wizard));  // "Device Selectable" 0
  ASSERT_EQ(wizard.currentId(), flasher::FlasherWizard::kInfo);
  EXPECT_THAT(wizard.info->summary()->toPlainText().toStdString(), ::testing::Not(HasSubstr("Device selected")));
  wizard.next();
  EXPECT_EQ(wizard.currentId(), flasher::FlasherWizard::kInfo);
  ASSERT_NE(wizard.queueWindow(), nullptr);
  ASSERT_EQ(wizard.queueWindow()->jobList()->count(), 1);
  EXPECT_THAT(wizard.queueWindow()->jobList()->item(0)->text().toStdString(), ::testing::StartsWith("earlier"));
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].caption, flasher::kPageCaption);
  // The box says to delete it from the spooler: the row's Cancel (its menu,
  // or Delete) in the window does, and the upload goes on.
  QListWidget* list = wizard.queueWindow()->jobList();
  list->setCurrentRow(0);
  ASSERT_EQ(list->actions().size(), 1);
  EXPECT_EQ(list->actions()[0]->shortcut(), QKeySequence(QKeySequence::Delete));
  list->actions()[0]->trigger();
  EXPECT_TRUE(testkit::waitUntil([&] { return !flasher::printerHasJobs("MFP"); }, std::chrono::seconds(30),
                                 std::chrono::milliseconds(50)));
  wizard.next();
  EXPECT_EQ(wizard.currentId(), flasher::FlasherWizard::kResult);
  EXPECT_EQ(script.asked().size(), 1u);
  plat::spool::closePrinter(h);
}

TEST_F(WizardRunTest, AMissingPrinterOrARunningMonitorStopsTheWizard) {
  plat::ui::script::Script script;
  {
    msg::Window monitor = window("#32770", "SENTINEL");
    script.messageBox(plat::ui::id::Ok, "The Status Monitor and/or Port Controller are currently running.");
    flasher::FlasherWizard wizard;
    wizard.show();
    wizard.next();
    EXPECT_EQ(wizard.currentId(), flasher::FlasherWizard::kWelcome);
  }
  // The name differs from the queue's in case only.
  setting("PRNDriver Name", "mfp");
  script.messageBox(plat::ui::id::Ok, "The \"mfp\" Driver is not found.");
  flasher::FlasherWizard wizard;
  wizard.show();
  wizard.next();
  EXPECT_EQ(wizard.currentId(), flasher::FlasherWizard::kWelcome);
  QCoreApplication::processEvents();
  EXPECT_FALSE(wizard.isVisible());  // closed
  EXPECT_EQ(script.unanswered(), 0u);
}

// Without a print system the printer is missing for that reason, which the
// box says, with how to start it (reinstalling would not help).
TEST_F(WizardRunTest, WithoutAPrintSystemTheBoxSaysToStartIt) {
  cupsd_.reset();
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, "The \"MFP\" printer cannot be found: the print system (CUPS) is not running.\n"
                                      "Start it, for example with \"sudo systemctl start cups\"");
  flasher::FlasherWizard wizard;
  wizard.show();
  wizard.next();
  EXPECT_EQ(wizard.currentId(), flasher::FlasherWizard::kWelcome);
  EXPECT_EQ(script.unanswered(), 0u);
}

}  // namespace
