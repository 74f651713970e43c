#pragma once
// The address-book editor against the real device data service in its
// own process, in front of the simulated device: a program folder in the
// suite root with the shipped MFPADDCM.CFG and the sample model's
// DIALBOOK.CFG, the device entry in the registry, the device's address
// objects under the sample's names, and the editor's application run on
// the test's Qt thread (its dialogs driven by scripts with real input).
#include "service_host.h"

#include <dialbook/dialbook_app.h>
#include <dialbook/dialbook_dlg.h>

#include <devsim/chain.h>
#include <devsim/mfp_device.h>

#include <plat/path.h>
#include <plat/registry.h>
#include <plat/ui/grid.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>

#include <testkit/fixture.h>
#include <testkit/qt_app.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace dialbook_test {

namespace reg = plat::registry;
namespace sc = plat::ui::script;
using dialbook::CDialbookDlg;

inline std::string readFile(const std::string& path) {
  std::stringstream s;
  s << std::ifstream(path, std::ios::binary).rdbuf();
  return s.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The records of an exchange log with their time stamps taken out.
inline std::string withoutTimes(const std::string& log) {
  static const std::regex stamp(R"(Data \d{4}/\d\d/\d\d \d\d:\d\d:\d\d\r\n)");
  return std::regex_replace(log, stamp, "Data\r\n");
}

inline constexpr const char* kListKey = "SOFTWARE\\Norvalent\\Multifunction";
inline constexpr const char* kLogKey = "SOFTWARE\\Norvalent\\Dialbook\\Log";
inline constexpr const char* kModel = "NORVALENT MFP";  // the identifier DevSim reports
inline constexpr const char* kTitle = "Device Address Book";

// Tab indexes of the sample model (every page has a tab).
enum Tab { TAB_ADDRESS, TAB_DIRECTORY, TAB_GROUP, TAB_ABBRNO, TAB_ONETOUCH2, TAB_ONETOUCH };

class EditorFixture : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
    sc::setFailureHandler([this](const std::string& what) { unexpected.push_back(what); });
    builtFolder = plat::path::programFolder();
    startFolder = std::filesystem::current_path().string();
    ASSERT_TRUE(chain.start(root(), options)) << chain.error();
    mfp = devsim::ServeMfpDevice(*chain.fax, options.profile);
    mfp->with([](devsim::MfpDeviceState& s) {
      s.textObjects["ADDRESS"] = "NAME=Oak\tTEL1=111\r\nNAME=Ash\tTEL1=222\tTEL2=223\r\n";
      s.textObjects["DIRECTORY"] = "NAME=Desk\tTEL=333\r\n";
      s.textObjects["GROUP"] = "NAME=Team\tMEMBER1=Oak\tCOUNT=1\r\n";
      s.textObjects["ABBR_DIAL"] = "NO=001\tNAME=Oak\tTEL=111\r\n";
      s.textObjects["ONETOUCH2"] = "KEY=01\tNAME=Oak\tTEL=111\r\n";
      s.textObjects["ONETOUCH"] = "KEY=01\tKIND=1\tMEMBER=001\r\n";
      s.textObjects["DIALBOOK.CFG"] = "[General]\r\n";
    });
    serviceFolder = chain.installed.folder;
    folder = rootPath("c/Norvalent/Dialbook") + "/";
    writeFile(folder + "CFG/MFPADDCM.CFG", readFile(builtFolder + "/CFG/MFPADDCM.CFG"));
    writeModel(kModel);
    ::setenv("NORVALENT_PROGRAM_DIR", folder.c_str(), 1);
    writeDevice("MFP");
  }
  void TearDown() override {
    host.stop(20000);
    chain.stop();
    ::setenv("NORVALENT_PROGRAM_DIR", builtFolder.c_str(), 1);
    sc::setFailureHandler({});
    EXPECT_TRUE(unexpected.empty()) << unexpected.front();
    SuiteRootTest::TearDown();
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
  static void setString(const std::string& keyPath, const std::string& name, const std::string& value) {
    reg::Key key;
    ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, keyPath, key), reg::Result::Ok);
    ASSERT_EQ(key.setString(name, value), reg::Result::Ok);
  }
  void writeDevice(const std::string& name, const std::string& ip = "") {
    reg::Key key;
    ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, std::string(kListKey) + "\\Version1\\Devices\\" + name, key),
              reg::Result::Ok);
    ASSERT_EQ(key.setDword("DeviceType", 1), reg::Result::Ok);
    ASSERT_EQ(key.setString("Port", "COM1"), reg::Result::Ok);
    ASSERT_EQ(key.setString("IPAddress", ip), reg::Result::Ok);
  }
  void startService() { ASSERT_TRUE(datakeeper::testing::StartDataKeeper(serviceFolder, host)); }

  std::vector<std::string> commands() {
    return mfp->with([](devsim::MfpDeviceState& s) { return s.commands; });
  }
  size_t reads(const std::string& object) {
    size_t n = 0;
    for (const std::string& c : commands()) n += c.find("UPLOADDATA") != std::string::npos && c.ends_with("OBJ=" + object);
    return n;
  }
  std::string deviceObject(const std::string& name) {
    return mfp->with([&](devsim::MfpDeviceState& s) { return s.textObjects[name]; });
  }
  void setDeviceObject(const std::string& name, const std::string& lines) {
    mfp->with([&](devsim::MfpDeviceState& s) { s.textObjects[name] = lines; });
  }
  std::string exchangeLog() const { return withoutTimes(readFile(folder + "ADDRS_EN.LOG")); }

  // Runs the editor for `arguments` with `drive` working its main dialog
  // (it must end it); the editor's result.  An editor holds its device's
  // instance name for the life of the process: each run of a test takes
  // another device.
  int runEditor(std::vector<std::string> arguments,
                std::function<void(sc::DialogDriver&, CDialbookDlg&, dialbook::CDialbookApp&)> drive,
                sc::Script& script) {
    dialbook::CDialbookApp app(std::move(arguments));
    const std::string title = app.DeviceName().empty() ? kTitle : app.DeviceName() + " - " + kTitle;
    if (drive)
      script.dialog(title, [&](sc::DialogDriver& d) { drive(d, *static_cast<CDialbookDlg*>(d.dialog()), app); });
    return app.InitInstance();
  }

  // The shown page's grid.
  static sc::ControlDriver grid(CDialbookDlg& dlg, int id = dialbook::kPageGrid) { return {&dlg, id}; }
  static plat::ui::Grid& gridOf(CDialbookDlg& dlg, int id = dialbook::kPageGrid) {
    return id == dialbook::kPageGrid ? dlg.Page(dlg.CurrentPageId())->Grid()
                                     : *dlg.Page(dlg.CurrentPageId())->findChild<plat::ui::Grid*>(QString::number(id));
  }
  // The cell of the shown page's grid clicked, a letter typed to open its
  // editor, the whole text typed over it and Enter.
  static void editCell(CDialbookDlg& dlg, int row, int col, const std::string& text) {
    grid(dlg).clickItem(row, col).press('X', false, false, "x");
    QLineEdit* edit = dlg.Page(dlg.CurrentPageId())->EditBox();
    ASSERT_TRUE(edit->isVisible()) << row << "," << col;
    edit->selectAll();
    const QString typed = QString::fromStdString(text);
    // The test library types only ASCII keys: other characters come as an input method gives them.
    bool ascii = true;
    for (QChar c : typed) ascii = ascii && c.unicode() < 0x80;
    if (ascii) QTest::keyClicks(edit, typed);
    else edit->insert(typed);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  static void clickTab(CDialbookDlg& dlg, int tab) { sc::ControlDriver(&dlg, CDialbookDlg::kTabId).clickItem(tab); }

  devsim::ChainOptions options;
  devsim::DeviceChain chain;
  std::shared_ptr<devsim::MfpDevice> mfp;
  std::string builtFolder, startFolder, serviceFolder, folder;
  plat::service::Host host;
  std::vector<std::string> unexpected;
};

}  // namespace dialbook_test
