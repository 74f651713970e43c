#pragma once
// The address-book editor against the real device data service in its
// own process, in front of the simulated device: a program folder in the
// suite root with the shipped MFPADDCM.CFG and the sample model's
// DIALBOOK.CFG, the device entry in the registry, the device's address
// objects under the sample's names, and the editor's application run on
// the test's Qt thread (its dialogs driven by scripts with real input).
#include "grid_driving.h"

#include <testkit/editor_run.h>
#include <testkit/tool_editor_fixture.h>

#include <dialbook/dialbook_app.h>
#include <dialbook/dialbook_dlg.h>

#include <plat/registry.h>
#include <plat/ui/grid.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>

#include <testkit/qt_app.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace dialbook_test {

namespace reg = plat::registry;
namespace sc = plat::ui::script;
using dialbook::CDialbookDlg;

using testkit::readFile;

inline constexpr const char* kListKey = "SOFTWARE\\Norvalent\\Multifunction";
inline constexpr const char* kLogKey = "SOFTWARE\\Norvalent\\Dialbook\\Log";
inline constexpr const char* kModel = "NORVALENT MFP";  // the identifier DevSim reports
inline constexpr const char* kTitle = "Device Address Book";

// Tab indexes of the sample model (every page has a tab).
enum Tab { TAB_ADDRESS, TAB_DIRECTORY, TAB_GROUP, TAB_ABBRNO, TAB_ONETOUCH2, TAB_ONETOUCH };

class EditorFixture : public testkit::ToolEditorTest {
 protected:
  EditorFixture() : ToolEditorTest("Dialbook", kListKey) {}
  void SetUp() override {
    ToolEditorTest::SetUp();
    if (HasFatalFailure()) return;
    testkit::qtApp();
    mfp->with([](devsim::MfpDeviceState& s) {
      s.textObjects["ADDRESS"] = "NAME=Oak\tTEL1=111\r\nNAME=Ash\tTEL1=222\tTEL2=223\r\n";
      s.textObjects["DIRECTORY"] = "NAME=Desk\tTEL=333\r\n";
      s.textObjects["GROUP"] = "NAME=Team\tMEMBER1=Oak\tCOUNT=1\r\n";
      s.textObjects["ABBR_DIAL"] = "NO=001\tNAME=Oak\tTEL=111\r\n";
      s.textObjects["ONETOUCH2"] = "KEY=01\tNAME=Oak\tTEL=111\r\n";
      s.textObjects["ONETOUCH"] = "KEY=01\tKIND=1\tMEMBER=001\r\n";
      s.textObjects["DIALBOOK.CFG"] = "[General]\r\n";
    });
    copyShipped("CFG/MFPADDCM.CFG");
    writeModel(kModel);
  }

  // The sample model's definition under `model`, with `replace` applied
  // (pairs of text and its replacement).
  void writeModel(const std::string& model, const std::vector<std::pair<std::string, std::string>>& replace = {}) {
    std::string text = readFile(builtFolder + "/CFG/MFP1/DIALBOOK.CFG");
    for (const auto& [from, to] : replace) {
      const size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    writeFile(folder + "CFG/" + model + "/DIALBOOK.CFG", text);
  }
  size_t reads(const std::string& object) {
    size_t n = 0;
    for (const std::string& c : deviceCommands()) n += c.find("UPLOADDATA") != std::string::npos && c.ends_with("OBJ=" + object);
    return n;
  }
  std::string exchangeLog() const { return logWithoutTimes("ADDRS_EN.LOG"); }

  // Runs the editor for `arguments` with `drive` working its main dialog
  // (it must end it); the editor's result.  An editor holds its device's
  // instance name for the life of the process: each run of a test takes
  // another device.  With `application` the editor takes its instance
  // name as the program does.
  int runEditor(std::vector<std::string> arguments,
                std::function<void(sc::DialogDriver&, CDialbookDlg&, dialbook::CDialbookApp&)> drive,
                sc::Script& script, plat::ui::Application* application = nullptr) {
    dialbook::CDialbookApp app(std::move(arguments), application);
    const std::string title = app.DeviceName().empty() ? kTitle : app.DeviceName() + " - " + kTitle;
    return testkit::runEditorDialog(
        app, title,
        drive ? [&](sc::DialogDriver& d) { drive(d, *static_cast<CDialbookDlg*>(d.dialog()), app); }
              : std::function<void(sc::DialogDriver&)>(),
        script, unexpected);
  }

  static sc::ControlDriver grid(CDialbookDlg& dlg, int id = dialbook::kPageGrid) { return dialbook_test::grid(dlg, id); }
  static plat::ui::Grid& gridOf(CDialbookDlg& dlg, int id = dialbook::kPageGrid) { return dialbook_test::gridOf(dlg, id); }
  static void editCell(CDialbookDlg& dlg, int row, int col, const std::string& text) {
    dialbook_test::editCell(dlg, row, col, text);
  }
  static void clickTab(CDialbookDlg& dlg, int tab) { dialbook_test::clickTab(dlg, tab); }
};

}  // namespace dialbook_test
