// The settings editor on an installed suite root against the shipped
// DevSim in its own process, with the shipped definition files: every
// settings page shows the device's values, takes a change, sends it and
// reads it back from the device.
#include <testkit/editor_run.h>
#include <testkit/shipped_device_fixture.h>

#include <prefs/prefs_app.h>
#include <prefs/prefs_dlg.h>
#include <prefs/service_dlg.h>

#include <plat/ui/dialog_items.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>

#include <testkit/qt_app.h>
#include <testkit/suite_root.h>

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace {

namespace sc = plat::ui::script;
namespace id = plat::ui::id;
using prefs::CPrefsDlg;

class PrefsOnTheShippedDevice : public testkit::ShippedDeviceEditorTest {
 protected:
  PrefsOnTheShippedDevice() : ShippedDeviceEditorTest("SETNG_EN.LOG") {}
};

// The path in the tree of the entry named `text`; empty when none is.
std::vector<int> EntryPath(const QTreeWidgetItem* item, const std::string& text, std::vector<int> path = {}) {
  for (int i = 0; i < item->childCount(); ++i) {
    path.push_back(i);
    if (item->child(i)->text(0).toStdString() == text) return path;
    if (std::vector<int> found = EntryPath(item->child(i), text, path); !found.empty()) return found;
    path.pop_back();
  }
  return {};
}

// The id of the shown field that holds `text`; 0 when none does.
int FieldShowing(QWidget* dialog, const std::string& text) {
  for (const QLineEdit* e : dialog->findChildren<QLineEdit*>())
    if (e->isVisible() && e->text().toStdString() == text) return plat::ui::controlId(e);
  return 0;
}

TEST_F(PrefsOnTheShippedDevice, EveryPageShowsTheDevicesValuesAndSendsAChangeThatReadsBack) {
  struct Page {
    const char* entry;  // in the tree
    bool service;
    const char* object;
    const char* shown;  // the device's value, not the definition's default
    const char* typed;
    const char* key;
  };
  const Page pages[] = {
      {"Fax", false, "FAX", "OFFICE1", "DESK2", "STATION_ID"},
      {"Clock", false, "CLOCK", "02:00", "03:30", "SUMMER_START"},
      {"Network", true, "NET", "192.168.1.20", "192.168.1.30", "IP_ADDR"},
  };
  sc::Script script;
  prefs::CPrefsApp app({kDevice});
  const int result = testkit::runEditorDialog(app, std::string(kDevice) + " - Device Settings", [&](sc::DialogDriver& d) {
    EXPECT_EQ(app.ModelFolder(), programFolder + "CFG/NORVALENT MFP/");
    for (const Page& p : pages) {
      SCOPED_TRACE(p.object);
      if (p.service && !app.ServiceMode()) {
        script.dialog("Service Mode", [](sc::DialogDriver& s) {
          s.type(prefs::CServiceManDlg::kPasswordId, "MFP").click(id::Ok);
        });
        QTest::mouseDClick(d.dialog()->GetDlgItem(CPrefsDlg::kModelIconId), Qt::RightButton);
        ASSERT_TRUE(app.ServiceMode());
      }
      const std::vector<int> path = EntryPath(d.dialog()->GetDlgItem<QTreeWidget>(CPrefsDlg::kTreeId)->invisibleRootItem(), p.entry);
      ASSERT_FALSE(path.empty()) << p.entry;
      sc::ControlDriver(d.dialog(), CPrefsDlg::kTreeId).clickTreeItem(path);
      const int field = FieldShowing(d.dialog(), p.shown);
      ASSERT_NE(field, 0) << "no field shows " << p.shown;
      d.type(field, p.typed);
      script.messageBox(id::Yes, "Send the settings to the device?").messageBox(id::Ok, "were sent to the device");
      d.click(CPrefsDlg::kSendMfpId);
      script.messageBox(id::Yes, "Read the settings from the device?");
      d.click(CPrefsDlg::kReadMfpId);
      EXPECT_EQ(d.text(field), p.typed);
      EXPECT_NE(lastRead(p.object).find(std::string("\t") + p.key + "=" + p.typed + "\r\n"), std::string::npos)
          << lastRead(p.object);
    }
    d.click(CPrefsDlg::kGoUserId);
    script.messageBox(id::Ok, "exit");
    d.click(CPrefsDlg::kExitId);
  }, script, unexpected);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(script.unanswered(), 0u);
}

// A read with the device gone, the data service running: the device did
// not answer, which is neither a stopped service nor a failure the device
// reported.
TEST_F(PrefsOnTheShippedDevice, AReadWithTheDeviceGoneSaysTheDeviceDidNotAnswer) {
  sc::Script script;
  prefs::CPrefsApp app({kDevice});
  const int result = testkit::runEditorDialog(app, std::string(kDevice) + " - Device Settings", [&](sc::DialogDriver& d) {
    stopSimulatedDevice();
    script.messageBox(id::Yes, "Read the settings from the device?").messageBox(id::Cancel, "The device did not answer.");
    d.click(CPrefsDlg::kReadMfpId);
    EXPECT_EQ(script.unanswered(), 0u) << "the device's silence was not named";
    script.messageBox(id::Ok, "exit");
    d.click(CPrefsDlg::kExitId);
  }, script, unexpected);
  EXPECT_EQ(result, 0);
}

// The device switched off and on again while the editor is open: the next
// read reaches it (the service's session kept the link that had gone, so
// every read failed until the editor ended).
TEST_F(PrefsOnTheShippedDevice, TheDeviceSwitchedOffAndOnIsReachedByTheNextRead) {
  sc::Script script;
  prefs::CPrefsApp app({kDevice});
  const int result = testkit::runEditorDialog(app, std::string(kDevice) + " - Device Settings", [&](sc::DialogDriver& d) {
    stopSimulatedDevice();
    script.messageBox(id::Yes, "Read the settings from the device?").messageBox(id::Cancel, "The device did not answer.");
    d.click(CPrefsDlg::kReadMfpId);
    ASSERT_EQ(script.unanswered(), 0u);
    startSimulatedDevice();
    script.messageBox(id::Yes, "Read the settings from the device?");
    d.click(CPrefsDlg::kReadMfpId);
    EXPECT_EQ(script.unanswered(), 0u);
    script.messageBox(id::Ok, "exit");
    d.click(CPrefsDlg::kExitId);
  }, script, unexpected);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(unexpected.empty()) << "the device switched on again was not reached: " << unexpected.front();
  unexpected.clear();
}

// A read while the data service is stopped names it; started again, the
// service is found without restarting the editor.
TEST_F(PrefsOnTheShippedDevice, AReadWhileTheServiceIsStoppedSaysSoAndTheServiceStartedAgainIsFound) {
  expectReconnectAfterAFailedCommand<prefs::CPrefsApp>(std::string(kDevice) + " - Device Settings", CPrefsDlg::kReadMfpId, "Read the settings from the device?", CPrefsDlg::kExitId);
}

// A logout during a read: the dialog closes once the read is over.
TEST_F(PrefsOnTheShippedDevice, ALogoutDuringAReadClosesTheEditorOnceTheReadIsOver) {
  expectLogoutDuringAReadClosesAfterIt<prefs::CPrefsApp>(std::string(kDevice) + " - Device Settings",
                                                         CPrefsDlg::kReadMfpId, "Read the settings from the device?");
}

// The data service stopped and started again while the editor is open.
TEST_F(PrefsOnTheShippedDevice, AfterTheDataServiceStartsAgainTheNextReadReachesTheDevice) {
  expectReadAfterRestart<prefs::CPrefsApp>(std::string(kDevice) + " - Device Settings", CPrefsDlg::kReadMfpId,
                                           "Read the settings from the device?", CPrefsDlg::kExitId);
}

// The pages that are no settings, on the shipped device: the journal lists
// the device's records, a list is printed and said so, and a file sent as a
// binary object comes back byte for byte.
TEST_F(PrefsOnTheShippedDevice, TheJournalListsAndBinaryObjectsWorkOnTheDevice) {
  const std::string sent = programFolder + "stamp.bin", received = programFolder + "back.bin";
  testkit::writeFile(sent, std::string("\x00\x01STAMP\r\n\xff", 10));
  sc::Script script;
  prefs::CPrefsApp app({kDevice});
  const int result = testkit::runEditorDialog(app, std::string(kDevice) + " - Device Settings", [&](sc::DialogDriver& d) {
    auto* tree = d.dialog()->GetDlgItem<QTreeWidget>(CPrefsDlg::kTreeId);
    const auto open = [&](const char* entry) {
      const std::vector<int> path = EntryPath(tree->invisibleRootItem(), entry);
      ASSERT_FALSE(path.empty()) << entry;
      sc::ControlDriver(d.dialog(), CPrefsDlg::kTreeId).clickTreeItem(path);
    };
    ASSERT_NO_FATAL_FAILURE(open("Journal"));
    auto* journal = d.dialog()->GetDlgItem<QTreeWidget>(CPrefsDlg::kJournalListId);
    ASSERT_NE(journal, nullptr);
    ASSERT_EQ(journal->topLevelItemCount(), 2);
    EXPECT_EQ(journal->topLevelItem(1)->text(1).toStdString(), "0987654321");
    EXPECT_EQ(journal->topLevelItem(1)->text(3).toStdString(), "Busy");

    ASSERT_NO_FATAL_FAILURE(open("Lists"));
    script.messageBox(id::Ok, "The device prints the list.");
    d.click(CPrefsDlg::kListFirstRowId + 1).click(CPrefsDlg::kPrintButtonId);
    // A file sent as a binary object comes back byte for byte (service mode).
    script.dialog("Service Mode", [](sc::DialogDriver& s) {
      s.type(prefs::CServiceManDlg::kPasswordId, "MFP").click(id::Ok);
    });
    QTest::mouseDClick(d.dialog()->GetDlgItem(CPrefsDlg::kModelIconId), Qt::RightButton);
    ASSERT_TRUE(app.ServiceMode());
    ASSERT_NO_FATAL_FAILURE(open("Binary Receive"));
    script.openFile(sent).messageBox(id::Ok, "The file was sent to the device.");
    ASSERT_NO_FATAL_FAILURE(open("Binary Send"));
    EXPECT_EQ(script.unanswered(), 0u) << "the file was not sent";
    ASSERT_NO_FATAL_FAILURE(open("Binary Receive"));
    int row = 0;
    while (d.dialog()->GetDlgItem(CPrefsDlg::kReceiveFirstRowId + row) &&
           d.text(CPrefsDlg::kReceiveFirstRowId + row) != "STAMP.BIN")
      ++row;
    ASSERT_NE(d.dialog()->GetDlgItem(CPrefsDlg::kReceiveFirstRowId + row), nullptr) << "STAMP.BIN is not listed";
    script.saveFile(received).messageBox(id::Ok, "The file was received from the device.");
    d.click(CPrefsDlg::kReceiveFirstRowId + row).click(CPrefsDlg::kReceiveButtonId);
    EXPECT_EQ(testkit::readFile(received), testkit::readFile(sent));
    d.click(CPrefsDlg::kGoUserId);

    script.messageBox(id::Ok, "exit");
    d.click(CPrefsDlg::kExitId);
  }, script, unexpected);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(script.unanswered(), 0u);
}

}  // namespace
