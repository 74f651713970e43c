#pragma once
// The settings editor against the real device data service in its own
// process, in front of the simulated device: a program folder in the suite
// root with the shipped MFPSETCM.CFG and a small model definition, the
// device entry in the registry, and the editor's application run on the
// test's Qt thread (its dialogs driven by scripts with real input).
#include "service_host.h"

#include <prefs/prefs_app.h>
#include <prefs/prefs_dlg.h>

#include <devsim/chain.h>
#include <devsim/mfp_device.h>

#include <plat/path.h>
#include <plat/registry.h>
#include <plat/ui/script.h>

#include <testkit/fixture.h>
#include <testkit/qt_app.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace prefs_test {

namespace reg = plat::registry;
namespace sc = plat::ui::script;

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

class EditorFixture : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
    sc::setFailureHandler([this](const std::string& what) { unexpected.push_back(what); });
    builtFolder = plat::path::programFolder();
    // The chain enters its own program folder: artefacts go where the test started.
    startFolder = std::filesystem::current_path().string();
    ASSERT_TRUE(chain.start(root(), options)) << chain.error();
    mfp = devsim::ServeMfpDevice(*chain.fax, options.profile);
    mfp->with([](devsim::MfpDeviceState& s) {
      s.textObjects["FAX_SET"] = "RINGS=2\r\nPASS=abc\r\n";
      s.textObjects["CLOCK_SET"] = "ZONE=9\r\n";
      s.textObjects["JOURNAL"] = "";  // the model's journal entry reads it
    });
    serviceFolder = chain.installed.folder;
    // The editor's own program folder, where it writes its logs.
    folder = rootPath("c/Norvalent/Prefs") + "/";
    writeFile(folder + "CFG/MFPSETCM.CFG", readFile(builtFolder + "/CFG/MFPSETCM.CFG"));
    writeFile(folder + "CFG/" + kModel + "/PREFS.CFG", kPrefsCfg);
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

  static reg::Value Dword(uint32_t v) {
    reg::Value out{reg::Type::Dword, std::vector<uint8_t>(4)};
    std::memcpy(out.data.data(), &v, 4);
    return out;
  }
  static reg::Value String(const std::string& s) { return reg::Value{reg::Type::String, {s.begin(), s.end()}}; }
  static void setString(const std::string& keyPath, const std::string& name, const std::string& value) {
    reg::Key key;
    ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, keyPath, key), reg::Result::Ok);
    ASSERT_EQ(key.set(name, String(value)), reg::Result::Ok);
  }
  void writeDevice(const std::string& name, const std::string& ip = "") {
    reg::Key key;
    ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, std::string(kListKey) + "\\Version1\\Devices\\" + name, key),
              reg::Result::Ok);
    ASSERT_EQ(key.set("DeviceType", Dword(1)), reg::Result::Ok);
    ASSERT_EQ(key.set("Port", String("COM1")), reg::Result::Ok);
    ASSERT_EQ(key.set("IPAddress", String(ip)), reg::Result::Ok);
  }
  void startService() { ASSERT_TRUE(datakeeper::testing::StartDataKeeper(serviceFolder, host)); }

  std::vector<std::string> commands() {
    return mfp->with([](devsim::MfpDeviceState& s) { return s.commands; });
  }
  std::string deviceObject(const std::string& name) {
    return mfp->with([&](devsim::MfpDeviceState& s) { return s.textObjects[name]; });
  }
  std::string exchangeLog() const { return withoutTimes(readFile(folder + "SETNG_EN.LOG")); }

  // Runs the editor for `arguments`, with `drive` working its main dialog
  // (it must end it); the editor's result.  An editor holds its device's
  // instance name for the life of the process: each run of a test takes
  // another device.
  int runEditor(std::vector<std::string> arguments, std::function<void(sc::DialogDriver&, prefs::CPrefsApp&)> drive,
                sc::Script& script) {
    prefs::CPrefsApp app(std::move(arguments));
    const std::string title = app.DeviceName() + " - Device Settings";
    // A driver that leaves the dialog open (a box it did not expect was
    // cancelled, say) fails the test instead of leaving it waiting for a user.
    if (drive)
      script.dialog(title, [&](sc::DialogDriver& d) {
        drive(d, app);
        if (!d.isOpen()) return;
        ADD_FAILURE() << "the main dialog is still open after its driver"
                      << (unexpected.empty() ? std::string() : ": " + unexpected.front());
        d.dialog()->EndDialog(plat::ui::IDCANCEL);
      });
    return app.InitInstance();
  }

  devsim::ChainOptions options;
  devsim::DeviceChain chain;
  std::shared_ptr<devsim::MfpDevice> mfp;
  std::string builtFolder, startFolder, serviceFolder, folder;
  plat::service::Host host;
  std::vector<std::string> unexpected;
};

}  // namespace prefs_test
