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

namespace {

namespace sc = plat::ui::script;
namespace id = plat::ui::id;
using namespace dialbook_test;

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

// The data service stopped and started again while the editor is open.
TEST_F(DialbookOnTheShippedDevice, AfterTheDataServiceStartsAgainTheNextReadReachesTheDevice) {
  expectReadAfterRestart<dialbook::CDialbookApp>(std::string(kDevice) + " - Device Address Book",
                                                 CDialbookDlg::kReadMfpId, "read the addresses", CDialbookDlg::kExitId);
}

}  // namespace
