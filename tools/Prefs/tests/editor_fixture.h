#pragma once
// The settings editor against the real device data service in its own
// process, in front of the simulated device: a program folder in the suite
// root with the shipped MFPSETCM.CFG and a small model definition, the
// device entry in the registry, and the editor's application run on the
// test's Qt thread (its dialogs driven by scripts with real input).
#include <testkit/editor_run.h>
#include <testkit/tool_editor_fixture.h>

#include <prefs/prefs_app.h>
#include <prefs/prefs_dlg.h>

#include <plat/registry.h>
#include <plat/ui/script.h>

#include <testkit/qt_app.h>

#include <gtest/gtest.h>

namespace prefs_test {

namespace reg = plat::registry;
namespace sc = plat::ui::script;

using testkit::readFile;

inline constexpr const char* kListKey = "SOFTWARE\\Norvalent\\Multifunction";
inline constexpr const char* kLogKey = "SOFTWARE\\Norvalent\\Prefs\\Log";
inline constexpr const char* kModel = "NORVALENT MFP";  // the identifier DevSim reports
inline constexpr const char* kTitle = "MFP - Device Settings";

// The model: two settings pages (a digits-only field and a password on
// the first), the journal and the address-book entry.
inline const char* const kPrefsCfg =
    "[General]\r\nModelName=\"Test model\"\r\nModelBitmap=\"none.ico\"\r\n"
    "[UserItem]\r\nSettings\r\n\tFax\tFaxJob\tFAX_SET\r\n\tClock\tClockJob\tCLOCK_SET\r\n"
    "\tJournal\tJournal\tJOURNAL\r\n\tAddress Book\tStartAddress\r\n"
    "[Check]\r\nDIGIT=\"Digits only.\"\r\n"
    "[ItemConfiguration]\r\n"
    "FaxJob {\r\n\tStation {\r\n\t\tCONTROL\r\n"
    "\t\tFAX_SET,RINGS,EDIT,\"Rings\",\"\",TRUE,2,0,0,1,DIGIT\r\n"
    "\t\tFAX_SET,PASS,EDIT,\"Password\",\"\",TRUE,8,0,PASSWORD,0\r\n\t}\r\n}\r\n"
    "ClockJob {\r\n\tClock {\r\n\t\tCONTROL\r\n\t\tCLOCK_SET,ZONE,EDIT,\"Zone\",\"\",TRUE,5,0,0,0\r\n\t}\r\n}\r\n"
    "[InitialDisplay]\r\nItemName=Fax\r\n";

// Control numbers of the first page's fields.
inline constexpr int kRingsId = 2501, kPassId = 2504;

class EditorFixture : public testkit::ToolEditorTest {
 protected:
  EditorFixture() : ToolEditorTest("Prefs", kListKey) {}
  void SetUp() override {
    ToolEditorTest::SetUp();
    if (HasFatalFailure()) return;
    testkit::qtApp();
    mfp->with([](devsim::MfpDeviceState& s) {
      s.textObjects["FAX_SET"] = "RINGS=2\r\nPASS=abc\r\n";
      s.textObjects["CLOCK_SET"] = "ZONE=9\r\n";
      s.textObjects["JOURNAL"] = "";  // the model's journal entry reads it
    });
    copyShipped("CFG/MFPSETCM.CFG");
    writeFile(folder + "CFG/" + kModel + "/PREFS.CFG", kPrefsCfg);
  }

  std::string exchangeLog() const { return logWithoutTimes("SETNG_EN.LOG"); }

  // Runs the editor for `arguments`, with `drive` working its main dialog
  // (it must end it); the editor's result.  An editor holds its device's
  // instance name for the life of the process: each run of a test takes
  // another device.
  int runEditor(std::vector<std::string> arguments, std::function<void(sc::DialogDriver&, prefs::CPrefsApp&)> drive,
                sc::Script& script) {
    prefs::CPrefsApp app(std::move(arguments));
    return testkit::runEditorDialog(
        app, app.DeviceName() + " - Device Settings",
        drive ? [&](sc::DialogDriver& d) { drive(d, app); } : std::function<void(sc::DialogDriver&)>(), script,
        unexpected);
  }
  // The editor of device "MFP" in a program that a signal ends, its Rings
  // value typed over with 5, then ended by the logout `logOut` brings about.
  void runEditedAndLoggedOut(sc::Script& script, const std::function<void(sc::DialogDriver&)>& logOut) {
    testkit::SignalledProgram program;
    runEditor(
        {"MFP"},
        [&](sc::DialogDriver& d, prefs::CPrefsApp&) {
          program.application.markMainWindow(d.dialog());
          d.type(kRingsId, "5");
          logOut(d);
        },
        script);
    program.application.markMainWindow(nullptr);
  }
};

}  // namespace prefs_test
