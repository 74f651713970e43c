// The installer run as a user runs it: on a fresh suite root, again on the
// same root, and on a root whose user has worked in it since.
#include <plat/db.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <plat/spool_backend.h>
#include <plat/spool_drivers.h>
#include <plat/spool_fax.h>
#include <rqtnsettings/driver_settings.h>
#include <testkit/cupsd.h>
#include <testkit/environment.h>
#include <testkit/fixture.h>
#include <testkit/ipp_stand_in.h>
#include <testkit/pages.h>
#include <testkit/ports.h>
#include <testkit/program_folder.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
namespace reg = plat::registry;

class InstallTest : public testkit::SuiteRootTest {
 protected:
  testkit::ToolRun install(const std::vector<std::string>& more = {}) { return installAt(root(), more); }
  static testkit::ToolRun installAt(const std::string& at, const std::vector<std::string>& more = {}) {
    std::vector<std::string> argv = {plat::path::join(testkit::buildProgramFolder(), "SuiteSetup"), "--root", at};
    argv.insert(argv.end(), more.begin(), more.end());
    return testkit::runTool(argv);
  }
  std::string program(const std::string& relative = "") const {
    return rootPath("c/Norvalent/Program") + (relative.empty() ? "" : "/" + relative);
  }
  // The device printer's PPD as an earlier build shipped it: its Duplex
  // options the other way round.  Empty when this build's has no such pair.
  static std::string earlierPpd(const std::string& shipped) {
    const std::string tumble = "*Duplex DuplexTumble/Short Edge: \"1B02007602\"\n";
    const std::string noTumble = "*Duplex DuplexNoTumble/Long Edge: \"1B02007601\"\n";
    std::string earlier = shipped;
    const size_t at = earlier.find(tumble + noTumble);
    if (at == std::string::npos) return "";
    return earlier.replace(at, tumble.size() + noTumble.size(), noTumble + tumble);
  }
  static std::string text(const std::string& key, const std::string& name) {
    reg::Key k;
    std::string v;
    if (reg::Key::open(reg::Hive::LocalMachine, key, k) == reg::Result::Ok) k.queryString(name, v);
    return v;
  }
  static uint32_t number(const std::string& key, const std::string& name) {
    reg::Key k;
    uint32_t v = 0xFFFFFFFF;
    if (reg::Key::open(reg::Hive::LocalMachine, key, k) == reg::Result::Ok) k.queryDword(name, v);
    return v;
  }
  // Every file below the root with its bytes, links as their targets.
  std::map<std::string, std::string> tree() const {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root()); it != fs::recursive_directory_iterator(); ++it) {
      const std::string name = fs::relative(it->path(), root()).string();
      if (it->is_symlink()) {
        files[name] = "-> " + fs::read_symlink(it->path()).string();
      } else if (it->is_regular_file()) {
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        files[name] = bytes.str();
      }
    }
    return files;
  }
  // Makes `queue` as an earlier build made it: its device names no root.
  static bool asEarlierBuilds(const std::string& queue) {
    std::string device;
    return plat::spool::queueDevice(queue, device) == 0u &&
           testkit::runTool({"lpadmin", "-p", queue, "-v", std::string(plat::spool::backend::withoutSuiteRoot(device))})
               .ok();
  }
  static int64_t rows(const std::string& file, const std::string& query) {
    plat::db::Database db;
    int64_t n = -1;
    if (plat::db::Database::open(file, db) != plat::db::Result::Ok) return n;
    db.forEach(query, {}, [&](const std::vector<plat::db::Value>& r) {
      n = r[0].asInteger();
      return false;
    });
    return n;
  }
};

constexpr const char* kMfp = "SOFTWARE\\RQTN\\Norvalent-QLS\\MFP Control";
constexpr const char* kFax = "SOFTWARE\\RQTN\\Norvalent-QLS\\Fax Sender";
constexpr const char* kSub = "SOFTWARE\\RQTN\\Norvalent-QLS\\Protocol Control";

TEST_F(InstallTest, AFreshRootGetsWhatEveryProgramReadsAtStart) {
  const testkit::ToolRun run = install();
  ASSERT_TRUE(run.ok()) << run.out << run.err;
  // Programs and libraries are links to the build; settings are copies.
  EXPECT_TRUE(fs::is_symlink(program("Porter")));
  EXPECT_TRUE(fs::exists(program("Porter")));
  EXPECT_FALSE(fs::is_symlink(program("PtlCtrl.cfg")));
  EXPECT_FALSE(fs::is_symlink(program("DeDid.mdb")));
  // The build's fax database can be installed by every user of the build;
  // each one's copy, which gets the phone book, is the user's alone.
  const fs::path shipped = fs::read_symlink(program("Porter")).parent_path() / "DeDid.mdb";
  EXPECT_EQ(fs::status(shipped).permissions() & fs::perms::others_read, fs::perms::others_read);
  EXPECT_EQ(fs::status(program("DeDid.mdb")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // The fax sender's settings are complete and start the port controller.
  const std::string dedid = program("Dedid.cfg");
  for (auto [section, key] : {std::pair{"Initialization", "fax_subkey"}, std::pair{"Initialization", "mfp_subkey"},
                              std::pair{"Initialization", "CountryCode"}, std::pair{"device_com", "retry"},
                              std::pair{"device_com", "interval"}})
    EXPECT_FALSE(plat::profile::getText(section, key, "", dedid).empty()) << section << " " << key;
  EXPECT_EQ(number(kFax, "PORTCTRL SEND START"), 0u);
  EXPECT_EQ(number(kFax, "PORTCTRL STARTED START"), 0u);
  EXPECT_NE(number(kMfp, "Output Timer"), 0u);
  EXPECT_NE(number(kMfp, "Receive Timer"), 0u);
  EXPECT_EQ(number(kMfp, "Send Tries"), 3u);
  EXPECT_EQ(number(kMfp, "Send Retry Interval"), 120u);
  EXPECT_EQ(number(kMfp, "Receive Notice"), 1u);
  EXPECT_NE(number(kFax, "Update Timer"), 0u);
  EXPECT_EQ(text(kFax, "Viewer"), program("ZelMain"));
  EXPECT_EQ(text("SOFTWARE\\RQTN\\Norvalent-QLS\\Document Manager", "Viewer"), program("ZelMain"));
  EXPECT_EQ(text("SOFTWARE\\RQTN\\Norvalent-QLS\\Document Manager", "Read-Only viewer"), program("ZelMain"));
  EXPECT_EQ(text("SOFTWARE\\RQTN\\Norvalent-QLS\\Document Manager", "Read-Only viewer execution switch"), "/R");
  // The document manager started from either folder finds the sample.
  for (const std::string& cfg : {program("Paperdesk.cfg"), rootPath("c/Norvalent/Paperdesk/Paperdesk.cfg")})
    EXPECT_EQ(plat::profile::getText("Sample Document", "DocumentOfDesktop_1", "", cfg), "../Samples/SampleFax.tif")
        << cfg;
  // The journals stand empty before a first fax.
  EXPECT_EQ(rows(rootPath("c/Norvalent/Out/SndLogbook.mdb"), "SELECT COUNT(*) FROM T_OutLog"), 0);
  EXPECT_EQ(rows(rootPath("c/Norvalent/In/RcvLogbook.mdb"), "SELECT COUNT(*) FROM T_InLog"), 0);
  // The device is in both device lists, and its model has definitions.
  for (const char* list : {"SOFTWARE\\Norvalent\\Multifunction", "SOFTWARE\\Norvalent\\Devices"}) {
    const std::string device = std::string(list) + "\\Version1\\Devices\\Norvalent MFP";
    EXPECT_EQ(number(device, "DeviceType"), 1u) << list;
    EXPECT_EQ(text(device, "Port"), "COM1") << list;
  }
  EXPECT_TRUE(fs::exists(program("CFG/NORVALENT MFP/PREFS.CFG")));
  EXPECT_TRUE(fs::exists(program("CFG/NORVALENT MFP/DIALBOOK.CFG")));
  EXPECT_EQ(text("SOFTWARE\\Norvalent\\Prefs", "Path"), program("Prefs"));
  EXPECT_EQ(text("SOFTWARE\\Norvalent\\Dialbook", "Program Path"), program("Dialbook"));
  EXPECT_EQ(text("SOFTWARE\\RQTN\\Norvalent-QLS\\QLS Scanner", "Directory Path"), program() + "/");
  // The viewer's Add, Insert and Replace Page menus offer the device as the
  // standard scanner and as the TWAIN scanner, and no large-format scanner.
  for (auto [key, declared] : {std::pair{"HScan", 1}, std::pair{"Scanlet", 0}, std::pair{"Twain", 1}})
    EXPECT_EQ(plat::profile::getInt("SCANNER", key, -1, program("KvsScan.ini")), declared) << key;
  EXPECT_EQ(plat::path::fromWindows(text("SOFTWARE\\RQTN\\Norvalent-QLS", "COMREDIRECTOR")), program());
  // The redirector service's library is in the program folder.
  const std::string redirector = text(kMfp, "Ring3 DLL Name for Service");
  EXPECT_TRUE(!redirector.empty() && fs::exists(program(redirector))) << redirector;
  EXPECT_EQ(text("Software\\Telvora\\Telvora Gateway Manager\\2.00.000", "GateDeskInstallationPath"), program() + "/");
  EXPECT_EQ(plat::profile::getText("Registry Class", "ProductName", "", program("Pset.cfg")), "Protocol Control");
  // A device on the parallel or USB port is reached through the port
  // drivers of the program folder.
  for (const char* driver : {"Lpt DLL Name", "USB DLL Name"}) {
    const std::string name = text("SOFTWARE\\RQTN\\Norvalent-QLS\\Protocol Control", driver);
    EXPECT_TRUE(!name.empty() && fs::exists(program(name))) << driver << " " << name;
  }
}

// The port setup preselects the stored value of each of its lists and its
// OK writes every list: each value the device stack takes (the port given,
// the serial line settings PtlCtrl.cfg seeds) is stored and among the
// entries, so that an OK keeps the settings in effect.  A second run keeps
// a setting the user chose since.
TEST_F(InstallTest, ThePortSetupFindsTheSettingsInEffectAmongItsEntries) {
  const auto entriesHold = [&](const char* section, const char* countKey, const char* numberKey) {
    const std::string pset = program("Pset.cfg");
    const std::string name = plat::profile::getText(section, "RegistryKey", "", pset);
    const int count = plat::profile::getInt(section, countKey, 0, pset);
    for (int i = 0; i < count; ++i) {
      const std::string entry = plat::profile::getText(section, (numberKey + std::to_string(i)).c_str(), "", pset);
      if (std::string(section) == "Port" ? entry == text(kSub, name) : entry == std::to_string(number(kSub, name)))
        return true;
    }
    return false;
  };
  const struct {
    const char *section, *countKey, *numberKey;
  } lists[] = {{"Port", "NumOfPort", "Port"},
               {"Baud Rate", "NumOfRate", "Rate"},
               {"Data Bit", "NumOfDataBit", "Bit"},
               {"Parity", "NumOfParity", "Parity"},
               {"Stop Bits", "NumOfStopBit", "StopBit"},
               {"Flow Control", "NumOfControl", "Control"}};
  for (const char* port : {"COM1", "USB001"}) {
    SCOPED_TRACE(port);
    const testkit::ToolRun run = install({"--port", port});
    ASSERT_TRUE(run.ok()) << run.out << run.err;
    EXPECT_EQ(text(kSub, "Port Name"), port);
    for (const auto& l : lists) EXPECT_TRUE(entriesHold(l.section, l.countKey, l.numberKey)) << l.section;
  }
  EXPECT_EQ(number(kSub, "Baud Rate"), 19200u);
  EXPECT_EQ(number(kSub, "Stop Bits"), 2u);
  reg::Key sub;
  ASSERT_EQ(reg::Key::open(reg::Hive::LocalMachine, kSub, sub), reg::Result::Ok);
  sub.setDword("Baud Rate", 9600);
  ASSERT_TRUE(install({"--port", "COM1"}).ok());
  EXPECT_EQ(number(kSub, "Baud Rate"), 9600u);
}

TEST_F(InstallTest, ASecondRunChangesNothingAndARunOnAnOlderRootKeepsTheUsersData) {
  ASSERT_TRUE(install().ok());
  const auto first = tree();
  ASSERT_TRUE(install().ok());
  EXPECT_EQ(tree(), first);
  // The setup launcher's printer entry runs the installer again on this root,
  // started from the installed folder (as a user starts it: no program
  // folder given).
  const testkit::ToolRun again =
      testkit::runTool({"env", "-u", "NORVALENT_PROGRAM_DIR", program("English/VornQLS/Printer/SetupU/Setup.exe")});
  EXPECT_TRUE(again.ok()) << again.out << again.err;
  EXPECT_NE(again.out.find("Suite root: " + root()), std::string::npos) << again.out;
  EXPECT_EQ(tree(), first);

  // The user's work since: a changed journal, a phone book entry, a document,
  // a changed send poll.
  plat::db::Database journal;
  ASSERT_EQ(plat::db::Database::open(rootPath("c/Norvalent/In/RcvLogbook.mdb"), journal), plat::db::Result::Ok);
  ASSERT_EQ(journal.execute("CREATE TABLE Kept (x)", {}), plat::db::Result::Ok);
  journal.close();
  plat::db::Database book;
  ASSERT_EQ(plat::db::Database::open(program("DeDid.mdb"), book), plat::db::Result::Ok);
  ASSERT_EQ(book.execute("UPDATE datPhonebook SET name = 'Ada' WHERE tourokuid = 0", {}), plat::db::Result::Ok);
  book.close();
  const std::string document = rootPath("c/Norvalent/Paperdesk/Desktop/Letter.tif");
  fs::create_directories(fs::path(document).parent_path());
  std::ofstream(document) << "pages";
  reg::Key mfp;
  ASSERT_EQ(reg::Key::open(reg::Hive::LocalMachine, kMfp, mfp), reg::Result::Ok);
  mfp.setDword("Output Timer", 60);
  // The device moved to another port in the port setup.
  reg::Key sub;
  ASSERT_EQ(reg::Key::open(reg::Hive::LocalMachine, kSub, sub), reg::Result::Ok);
  sub.setString("Port Name", "USB1");
  // A scanner the user took out of the viewer's menus.
  ASSERT_TRUE(plat::profile::writeString("SCANNER", "Twain", "0", program("KvsScan.ini")));
  // A label file kept from an earlier build: the user's wording of one
  // text, a text that build did not have yet, and texts it shipped for keys
  // that now name other things (its "Add" button's key names another one).
  const std::string labels = program("Language.ini");
  ASSERT_TRUE(plat::profile::writeString("DedidLabelName", "Message6", "Add a recipient first.", labels));
  ASSERT_TRUE(plat::profile::writeString("DedidLabelName", "Message77", nullptr, labels));
  const struct {
    const char *file, *section, *key, *earlier;
  } earlier[] = {{"Language.ini", "DedidLabelName", "Command0", "Add"},
                 {"Language.ini", "DedidLabelName", "Filter00", "All documents (*.*)|*.*"},
                 {"CoverletLabel.ini", "PhoneLabelName", "name1038", "Outside line"},
                 {"CoverletLabel.ini", "CoverletLabelName", "name349", "&Font..."},
                 {"Language_Log.ini", "LogManagerLabelName", "ErrCode-10", "Interrupted"},
                 // Dialog texts of cfg files, whose other keys are settings.
                 {"LumoCheck.cfg", "DialogAnnotation", "Date", "D&ate:"},
                 {"ZelSet.cfg", "DialogCMM", "EngineIsVXCE", "&Suite engine"},
                 {"Scribe.cfg", "Tiff Option Dialog", "T6M2RCompression", "ITU-T T.6 MM&R"}};
  for (const auto& e : earlier) ASSERT_TRUE(plat::profile::writeString(e.section, e.key, e.earlier, program(e.file)));
  // In the same sections, a dialog text the user wrote, a setting the user
  // changed and a key the kept file does not have stay as they are.
  const std::string paperdeskScribe = rootPath("c/Norvalent/Paperdesk/Scribe.cfg");
  const struct {
    std::string path;
    const char *section, *key, *own;
  } own[] = {{program("LumoCheck.cfg"), "DialogAnnotation", "DateStyle", "Style of the &date:"},
             {paperdeskScribe, "Tiff Option Dialog", "T6M2RCompression", "T.6 &two-dimensional"},
             {paperdeskScribe, "Tiff", "T6M2RCompression", "0"},
             {program("Scribe.cfg"), "Tiff Option Dialog", "JpegCompression", nullptr}};
  for (const auto& o : own) ASSERT_TRUE(plat::profile::writeString(o.section, o.key, o.own, o.path));
  // A viewer cfg file kept from a build without two of its message texts,
  // with menu captions that build shipped, one the user wrote, and a menu
  // the user took one item out of.
  const std::string viewerCfg = program("ZelSet.cfg");
  ASSERT_TRUE(plat::profile::writeString("ErrMsgStr", "Slant", nullptr, viewerCfg));
  ASSERT_TRUE(plat::profile::writeString("NotifyMsgStr", "Mono", nullptr, viewerCfg));
  ASSERT_TRUE(plat::profile::writeString("MenuAnnotation", "CreateRectAnnotation", "&Rectangle", viewerCfg));
  ASSERT_TRUE(plat::profile::writeString("MenuAnnotationSubPopup", "ChangeOrderToNext", "Bring &Forward", viewerCfg));
  ASSERT_TRUE(plat::profile::writeString("MenuEdit", "DragMode", "&Drag", viewerCfg));
  ASSERT_TRUE(plat::profile::writeString("MenuFile", "PrintSetting", nullptr, viewerCfg));
  ASSERT_TRUE(plat::profile::writeString("Menu", "MenuPage", nullptr, viewerCfg));

  ASSERT_TRUE(install().ok());
  EXPECT_EQ(plat::profile::getText("DedidLabelName", "Message6", "", labels), "Add a recipient first.");
  EXPECT_EQ(plat::profile::getText("DedidLabelName", "Message77", "LOSS", labels),
            plat::profile::getText("DedidLabelName", "Message77", "",
                                   plat::path::join(testkit::buildProgramFolder(), "Language.ini")));
  for (const auto& e : earlier) {
    const std::string shipped =
        plat::profile::getText(e.section, e.key, "", plat::path::join(testkit::buildProgramFolder(), e.file));
    EXPECT_NE(shipped, e.earlier) << e.key;
    EXPECT_EQ(plat::profile::getText(e.section, e.key, "", program(e.file)), shipped) << e.file << " " << e.key;
  }
  for (const auto& o : own)
    EXPECT_EQ(plat::profile::value(o.section, o.key, o.path), o.own ? std::optional<std::string>(o.own) : std::nullopt)
        << o.path << " " << o.key;
  const std::string shippedCfg = plat::path::join(testkit::buildProgramFolder(), "ZelSet.cfg");
  for (const char* section : {"ErrMsgStr", "NotifyMsgStr"}) {
    const std::string key = section == std::string("ErrMsgStr") ? "Slant" : "Mono";
    EXPECT_EQ(plat::profile::getText(section, key, "", viewerCfg),
              plat::profile::getText(section, key, "-", shippedCfg))
        << section;
  }
  for (const auto& [section, key] : {std::pair{"MenuAnnotation", "CreateRectAnnotation"},
                                     std::pair{"MenuAnnotationSubPopup", "ChangeOrderToNext"}}) {
    EXPECT_EQ(plat::profile::getText(section, key, "", viewerCfg),
              plat::profile::getText(section, key, "-", shippedCfg))
        << section;
  }
  EXPECT_EQ(plat::profile::getText("MenuEdit", "DragMode", "", viewerCfg), "&Drag");
  EXPECT_FALSE(plat::profile::value("MenuFile", "PrintSetting", viewerCfg));
  EXPECT_FALSE(plat::profile::value("Menu", "MenuPage", viewerCfg));
  EXPECT_EQ(rows(rootPath("c/Norvalent/In/RcvLogbook.mdb"), "SELECT COUNT(*) FROM Kept"), 0);
  EXPECT_EQ(rows(program("DeDid.mdb"), "SELECT COUNT(*) FROM datPhonebook WHERE name = 'Ada'"), 1);
  EXPECT_TRUE(fs::exists(document));
  EXPECT_EQ(number(kMfp, "Output Timer"), 60u);
  EXPECT_EQ(plat::profile::getInt("SCANNER", "Twain", -1, program("KvsScan.ini")), 0);
  // The installer's run from the launcher keeps the port too.
  EXPECT_TRUE(
      testkit::runTool({"env", "-u", "NORVALENT_PROGRAM_DIR", program("English/VornQLS/Printer/SetupU/Setup.exe")})
          .ok());
  EXPECT_EQ(text(kSub, "Port Name"), "USB1");
  EXPECT_EQ(text("SOFTWARE\\Norvalent\\Devices\\Version1\\Devices\\Norvalent MFP", "Port"), "USB1");
}

// A root given relative to the folder the installer runs in: the programs
// start in their own folders, so every path written names the root whole.
TEST_F(InstallTest, ARelativeRootWithSpacesAndAccentsIsWrittenAsAnAbsolutePath) {
  const std::string absolute = rootPath("Suite r\u00e9sum\u00e9 root");
  const testkit::ToolRun run = testkit::runTool({"env", "-C", root(), "NORVALENT_ROOT=elsewhere",
                                                 plat::path::join(testkit::buildProgramFolder(), "SuiteSetup"),
                                                 "--root", "./Suite r\u00e9sum\u00e9 root/"});
  ASSERT_TRUE(run.ok()) << run.out << run.err;
  EXPECT_TRUE(run.out.starts_with("Suite root: " + absolute + "\n")) << run.out;
  EXPECT_NE(run.out.find("Program folder: " + absolute + "/c/Norvalent/Program ("), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("In " + absolute + "/c/Norvalent/In,"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::is_regular_file(absolute + "/registry.sqlite"));
  EXPECT_FALSE(fs::exists(root() + "/elsewhere"));
}

// Two installers started together on one root (a double click): the second
// waits for the first, and both end well.
TEST_F(InstallTest, TwoRunsAtOnceOnOneRootBothEndWell) {
  testkit::ToolProcess first;
  ASSERT_TRUE(first.start({plat::path::join(testkit::buildProgramFolder(), "SuiteSetup"), "--root", root()}));
  const testkit::ToolRun second = install();
  EXPECT_EQ(first.wait(std::chrono::seconds(60)), 0);
  EXPECT_TRUE(second.ok()) << second.out << second.err;
}

// Nobody reads the installer's lines: its output is a pipe whose reader has
// gone (as `SuiteSetup | head` leaves it), or its standard descriptors are
// closed.  The run goes on to the end all the same: the run after it finds
// nothing left to do, and no file took the closed descriptors' lines.
TEST_F(InstallTest, AnInstallWhoseOutputNobodyReadsRunsToTheEnd) {
  const std::string setup = plat::path::join(testkit::buildProgramFolder(), "SuiteSetup");
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "pipe without a reader");
    if (closed) fs::remove_all(program());
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ::close(out[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
      if (closed) {
        posix_spawn_file_actions_addclose(&actions, fd);
      } else {
        posix_spawn_file_actions_adddup2(&actions, out[1], fd);
      }
    }
    std::vector<std::string> args = {setup, "--root", root()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, setup.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto done = tree();
    const testkit::ToolRun again = install();
    ASSERT_TRUE(again.ok()) << again.out << again.err;
    EXPECT_EQ(tree(), done);
    for (const auto& [name, bytes] : done) EXPECT_EQ(bytes.find("Suite root: " + root()), std::string::npos) << name;
  }
}

// A copy cut short (here by the file size limit, as by a full disk) fails the
// run and says which file; the run after it, with room again, places that
// file whole rather than keeping the cut copy as the user's, and clears what
// a run stopped in mid-copy left.
TEST_F(InstallTest, ACopyCutShortByAFullDiskIsPlacedWholeByTheNextRun) {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 16 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const testkit::ToolRun full = install();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, SIG_DFL);
  ASSERT_EQ(full.exitCode, 1) << full.out << full.err;
  const std::string prefix = "SuiteSetup: cannot place " + program() + "/";
  ASSERT_TRUE(full.err.starts_with(prefix)) << full.err;
  const std::string cut = full.err.substr(prefix.size(), full.err.find(": ", prefix.size()) - prefix.size());
  ASSERT_FALSE(cut.empty()) << full.err;
  // The user is told what to do, not only what failed.
  EXPECT_NE(full.err.find("free disk space"), std::string::npos) << full.err;
  EXPECT_NE(full.err.find("then run SuiteSetup again, which finishes the installation"), std::string::npos) << full.err;
  // What a run stopped in mid-copy leaves: the copy's temporary file.  A
  // file of the user's that only looks alike stays.
  const std::string stopped = program(".Language.ini.0A1B2C3D.tmp"), users = program(".notes.0A1B2C3D.tmp");
  std::ofstream(stopped) << "[Lang";
  std::ofstream(users) << "mine";

  const testkit::ToolRun again = install();
  ASSERT_TRUE(again.ok()) << again.out << again.err;
  // The installer may add to what it placed (the fax database's first cover
  // sheet), never keep less of it.
  const uintmax_t shipped = fs::file_size(plat::path::join(testkit::buildProgramFolder(), cut));
  EXPECT_GT(shipped, small.rlim_cur) << cut;
  EXPECT_GE(fs::file_size(program(cut)), shipped) << cut;
  EXPECT_FALSE(fs::exists(stopped));
  EXPECT_TRUE(fs::exists(users));
}

// A kept settings file that is not valid is no fault of the disk: the run
// names the file and says to restore it, and once it is removed the next run
// places the shipped copy and finishes.
TEST_F(InstallTest, AKeptSettingsFileThatIsNotValidIsNamedWithHowToRestoreIt) {
  ASSERT_TRUE(install().ok());
  const struct {
    const char* file;
    const char* said;
  } cases[] = {{"PtlCtrl.cfg", "names no registry keys"}, {"drvcfg.cfg", "names no driver"}};
  for (const auto& c : cases) {
    std::ofstream(program(c.file), std::ios::trunc) << "[none]\r\n";
    const testkit::ToolRun broken = install();
    EXPECT_EQ(broken.exitCode, 1) << c.file << ": " << broken.out << broken.err;
    EXPECT_NE(broken.err.find(program(c.file) + " " + c.said + ": restore it, or remove it"), std::string::npos)
        << broken.err;
    EXPECT_EQ(broken.err.find("free disk space"), std::string::npos) << broken.err;
    fs::remove(program(c.file));
    const testkit::ToolRun again = install();
    EXPECT_TRUE(again.ok()) << c.file << ": " << again.out << again.err;
  }
}

// A program whose place the run cannot clear (a folder of the user's in
// it here, as a read-only disk stops the removal too) fails the run with
// why, not with the link's own "File exists"; the folder stays.
TEST_F(InstallTest, AProgramWhosePlaceCannotBeClearedFailsTheRunAndSaysWhy) {
  ASSERT_TRUE(install().ok());
  fs::remove(program("Paperdesk"));
  fs::create_directories(program("Paperdesk/mine"));
  const testkit::ToolRun run = install();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("SuiteSetup: cannot place " + program("Paperdesk") + ": " + std::strerror(ENOTEMPTY) + "\n"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(fs::exists(program("Paperdesk/mine")));
}

// A second run whose disk has no room for a launcher entry (a 4 KB file
// system over the printer entries' folder, where this process may make
// one) fails and says which entry, rather than reporting an empty one as
// placed.
TEST_F(InstallTest, ALauncherEntryWithoutRoomFailsTheRunAndLeavesNoEmptyEntry) {
  if (!testkit::runTool({"unshare", "-m", "true"}).ok()) GTEST_SKIP() << "no mount namespace for a small disk";
  ASSERT_TRUE(install().ok());
  const std::string inSmallFolder =
      "mount -t tmpfs -o size=4k tmpfs \"$0\" && \"$@\"; echo \"ended $?\"; find \"$0\" -type f -empty";
  const testkit::ToolRun run =
      testkit::runTool({"unshare", "-m", "sh", "-c", inSmallFolder, program("English/VornQLS/Printer"),
                        plat::path::join(testkit::buildProgramFolder(), "SuiteSetup"), "--root", root()});
  EXPECT_NE(run.out.find("ended 1\n"), std::string::npos) << run.out << run.err;
  const std::string told = "cannot write the launcher's entry " + program("English/VornQLS/Printer/");
  EXPECT_NE(run.err.find(told), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.ends_with("ended 1\n")) << "empty entries:\n" << run.out;
}

// The mail server the gateway sends through: the machine's own unless the
// installer is given one; a later run keeps the profile and its sender, and
// changes only the server it is given.
TEST_F(InstallTest, TheMailServerIsTheMachinesOwnOrTheOneTheInstallerIsGiven) {
  const auto profile = [](const char* name) {
    reg::Key k;
    std::string v;
    if (reg::Key::open(reg::Hive::CurrentUser, "Software\\Norvalent\\Mail\\Profiles\\Default", k) == reg::Result::Ok)
      k.queryString(name, v);
    return v;
  };
  ASSERT_TRUE(install().ok());
  EXPECT_EQ(profile("Server"), "smtp://localhost:25");
  EXPECT_EQ(profile("Security"), "none");
  const std::string sender = profile("Sender");
  EXPECT_NE(sender, "");

  const testkit::ToolRun peer = install({"--mail-server", "smtp://127.0.0.1:2525"});
  ASSERT_TRUE(peer.ok()) << peer.err;
  EXPECT_NE(peer.out.find("now sends through smtp://127.0.0.1:2525"), std::string::npos) << peer.out;
  EXPECT_EQ(profile("Server"), "smtp://127.0.0.1:2525");
  EXPECT_EQ(profile("Security"), "none");
  // A server elsewhere is not spoken to in the clear.
  ASSERT_TRUE(install({"--mail-server", "smtp://mail.example.com:587"}).ok());
  EXPECT_EQ(profile("Security"), "starttls");
  EXPECT_EQ(profile("Sender"), sender);
  ASSERT_TRUE(install().ok());
  EXPECT_EQ(profile("Server"), "smtp://mail.example.com:587");

  for (const char* bad : {"mail.example.com", "smtp://", "http://mail.example.com"}) {
    const testkit::ToolRun refused = install({"--mail-server", bad});
    EXPECT_EQ(refused.exitCode, 2) << bad;
    EXPECT_NE(refused.err.find("usage"), std::string::npos) << bad;
  }
  EXPECT_EQ(profile("Server"), "smtp://mail.example.com:587");
}

// The gateway database's ports for the server and the clients, and a server
// that serves the machine itself until the user opens it.
TEST_F(InstallTest, TheGatewayDatabasePortsAreTheInstallersAndItServesTheMachineFirst) {
  const std::string server = "Software\\Telvora\\Telvora Fax Gateway\\2.00.000\\Database Server";
  const std::string client = "Software\\Telvora\\Telvora Fax Gateway\\2.00.000\\Database Client";
  const auto ports = [&](const std::string& key) {
    return std::to_string(number(key, "RequestPort")) + "," + std::to_string(number(key, "ReplyPort"));
  };
  ASSERT_TRUE(install().ok());
  EXPECT_EQ(ports(server), "5001,5002");
  EXPECT_EQ(ports(client), "5001,5002");
  EXPECT_EQ(text(server, "ListenAddress"), "127.0.0.1");

  const testkit::ToolRun given = install({"--gateway-ports", "6101,6102"});
  ASSERT_TRUE(given.ok()) << given.err;
  EXPECT_NE(given.out.find("Gateway database: ports 6101 and 6102, served on 127.0.0.1"), std::string::npos)
      << given.out;
  EXPECT_EQ(ports(server), "6101,6102");
  EXPECT_EQ(ports(client), "6101,6102");
  // Opened to the network by the user, and kept so with the ports.
  reg::Key k;
  ASSERT_EQ(reg::Key::open(reg::Hive::LocalMachine, server, k), reg::Result::Ok);
  k.setString("ListenAddress", "");
  ASSERT_TRUE(install().ok());
  EXPECT_EQ(text(server, "ListenAddress"), "");
  EXPECT_EQ(ports(server), "6101,6102");

  for (const char* bad : {"6101", "6101,6101", "0,6102", "6101,70000", "a,b", "6101,6102,6103"}) {
    const testkit::ToolRun refused = install({"--gateway-ports", bad});
    EXPECT_EQ(refused.exitCode, 2) << bad;
  }
  EXPECT_EQ(ports(client), "6101,6102");
}

// A run stopped between making a key and writing its values leaves the key
// empty: the next run gives it what a fresh run gives, rather than keep it
// as the user's (a mail profile naming no server, a gateway database
// served to the network).
TEST_F(InstallTest, AKeyARunStoppedBeforeItsValuesGetsThemFromTheNextRun) {
  const std::string profileKey = "Software\\Norvalent\\Mail\\Profiles\\Default";
  const std::string serverKey = "Software\\Telvora\\Telvora Fax Gateway\\2.00.000\\Database Server";
  const auto profile = [&](const char* name) {
    reg::Key k;
    std::string v;
    if (reg::Key::open(reg::Hive::CurrentUser, profileKey, k) == reg::Result::Ok) k.queryString(name, v);
    return v;
  };
  // Each key as the stopped run left it, made empty on the root the case
  // before installed: the next run's words and values.
  struct Left {
    reg::Hive hive;
    std::string key;
    const char* said;
  } cases[] = {
      {reg::Hive::CurrentUser, profileKey, "Mail: the profile \"Default\" sends through smtp://localhost:25 as "},
      {reg::Hive::LocalMachine, serverKey, "Gateway database: ports 5001 and 5002, served on 127.0.0.1"}};
  for (const Left& c : cases) {
    SCOPED_TRACE(c.key);
    reg::deleteTree(c.hive, c.key);
    reg::Key k;
    ASSERT_EQ(reg::Key::create(c.hive, c.key, k), reg::Result::Ok);
    const testkit::ToolRun run = install();
    ASSERT_TRUE(run.ok()) << run.out << run.err;
    EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
    EXPECT_EQ(profile("Server"), "smtp://localhost:25");
    EXPECT_EQ(profile("Security"), "none");
    EXPECT_NE(profile("Sender"), "");
    EXPECT_EQ(text(serverKey, "ListenAddress"), "127.0.0.1");
    EXPECT_EQ(number(serverKey, "RequestPort"), 5001u);
  }
}

TEST_F(InstallTest, ThePrintersAreQueuesOfTheReachableCupsServerAndItsAbsenceIsSaid) {
  const std::string server = std::getenv("CUPS_SERVER") ? std::getenv("CUPS_SERVER") : "";
  ::setenv("CUPS_SERVER", rootPath("no-cupsd.sock").c_str(), 1);
  const testkit::ToolRun without = install();
  EXPECT_TRUE(without.ok()) << without.err;
  EXPECT_NE(without.out.find("no CUPS server is reachable"), std::string::npos) << without.out;
  EXPECT_NE(without.out.find("the printer \"Norvalent MFP\" that the firmware wizard sends through is not made"),
            std::string::npos)
      << without.out;
  // A server named by host and port is named so.
  ::setenv("CUPS_SERVER", "127.0.0.1:1", 1);
  const testkit::ToolRun atPort = install();
  EXPECT_NE(atPort.out.find("no CUPS server is reachable (127.0.0.1:1)"), std::string::npos) << atPort.out;
  // A server that answers the run's first knock and is gone at its
  // request, and one that takes every connection and answers none (a
  // server restarting mid-run): the printer is said not made for want of
  // the server, not for a printer there already nor for a backend.
  struct Silent {
    int connections;  // taken before the port closes; 0: every one
    const char* said;
  } silences[] = {{1, ") could not be reached, so the printer \""},
                  {0, ") gave no answer to the request for the printer \""}};
  for (const Silent& c : silences) {
    SCOPED_TRACE(c.said);
    const testkit::SilentServer silent(c.connections);
    ASSERT_NE(silent.port(), 0);
    const std::string gone = "127.0.0.1:" + std::to_string(silent.port());
    ::setenv("CUPS_SERVER", gone.c_str(), 1);
    const testkit::ToolRun goneRun = install();
    EXPECT_TRUE(goneRun.ok()) << goneRun.err;
    EXPECT_NE(goneRun.out.find("the CUPS server (" + gone + c.said), std::string::npos) << goneRun.out;
    EXPECT_EQ(goneRun.out.find("there already"), std::string::npos) << goneRun.out;
    EXPECT_EQ(goneRun.out.find("it needs the backend"), std::string::npos) << goneRun.out;
  }
  if (server.empty()) ::unsetenv("CUPS_SERVER");
  else ::setenv("CUPS_SERVER", server.c_str(), 1);
  // The firmware wizard's settings name the device's printer either way.
  EXPECT_EQ(plat::profile::getText("Flasher", "PRNDriver Name", "", "Flasher.INI"), "Norvalent MFP");

  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  const testkit::ToolRun with = install();
  ASSERT_TRUE(with.ok()) << with.err;
  EXPECT_NE(with.out.find("the CUPS queue Norvalent_Fax"), std::string::npos) << with.out;
  EXPECT_NE(with.out.find("Firmware printer: \"Norvalent MFP\" on the port LPT1:"), std::string::npos) << with.out;
  const testkit::ToolRun queues = testkit::runTool({"lpstat", "-v"});
  EXPECT_NE(queues.out.find("Norvalent_Fax"), std::string::npos) << queues.out << queues.err;
  EXPECT_NE(queues.out.find("norvalent:/LPT1%3A"), std::string::npos) << queues.out << queues.err;
  // A printer the server's usual policy would stop on a job it cannot send
  // is set, on the next run too, to end such a job with its error: the
  // firmware wizard's next run gets through once the device is there.  A
  // queue that policy already stopped is started and takes jobs again.
  ASSERT_TRUE(testkit::runTool({"lpadmin", "-p", "Norvalent_MFP", "-o", "printer-error-policy=stop-printer"}).ok());
  ASSERT_TRUE(testkit::runTool({"cupsdisable", "Norvalent_MFP"}).ok());
  ASSERT_TRUE(testkit::runTool({"cupsreject", "Norvalent_MFP"}).ok());
  ASSERT_NE(testkit::runTool({"lpstat", "-p", "Norvalent_MFP"}).out.find("disabled"), std::string::npos);
  EXPECT_NE(install().out.find("Firmware printer: \"Norvalent MFP\" (there already)"), std::string::npos);
  EXPECT_EQ(testkit::runTool({"lpstat", "-p", "Norvalent_MFP"}).out.find("disabled"), std::string::npos);
  const std::string accepting = testkit::runTool({"lpstat", "-a", "Norvalent_MFP"}).out;
  EXPECT_NE(accepting.find("accepting"), std::string::npos) << accepting;
  EXPECT_EQ(accepting.find("not accepting"), std::string::npos) << accepting;
  const std::string job = rootPath("firmware.bin");
  ASSERT_TRUE(testkit::writeFile(job, "\x1B'1"));
  ASSERT_TRUE(testkit::runTool({"lp", "-d", "Norvalent_MFP", "-o", "raw", job}).ok());
  std::string printer;
  EXPECT_TRUE(testkit::waitUntil(
      [&] {
        printer = testkit::runTool({"lpstat", "-p", "Norvalent_MFP"}).out;
        return printer.find("disabled") != std::string::npos ||
               testkit::runTool({"lpstat", "-o", "Norvalent_MFP"}).out.empty();
      },
      std::chrono::seconds(30)));
  EXPECT_EQ(printer.find("disabled"), std::string::npos) << printer;
}

// The capture printer is a queue of the server: a text printed to it with
// lp (a title beyond ASCII) ends as an image file and the status file in
// the document manager's Import folder, where that looks for them.  A
// second run finds it there and keeps the INI the user changed.
TEST_F(InstallTest, TheCapturePrinterTurnsWhatIsPrintedIntoImageFiles) {
  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  const testkit::ToolRun run = install();
  ASSERT_TRUE(run.ok()) << run.err;
  EXPECT_NE(run.out.find("Capture printer: \"Norvalent Capture\", the CUPS queue"), std::string::npos) << run.out;
  const std::string queues = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_NE(queues.find("Norvalent_Capture: norvalent:/"), std::string::npos) << queues;
  const std::string text = rootPath("letter.txt");
  ASSERT_TRUE(testkit::writeFile(text, "Dear reader,\nthis page becomes a picture.\n"));
  ASSERT_TRUE(testkit::runTool({"lp", "-d", "Norvalent_Capture", "-t", "Grüße – März", text}).ok());
  const std::string import = rootPath("c/Norvalent/Paperdesk/Import");
  const std::string ini = rootPath("c/WINDOWS/system32/spool/drivers/w32x86/2/capdrv.ini");
  EXPECT_EQ(plat::path::fromWindows(plat::profile::getText("Store", "Output Dir", "", ini)), import);
  const std::string sts = import + "/CapturePrinter.STS";
  // Ghostscript's raster of the page takes its time on a busy machine.
  ASSERT_TRUE(testkit::waitUntil([&] { return plat::profile::getInt("Status", "Status", 0, sts) >= 2; },
                                 std::chrono::seconds(120)))
      << cupsd.errorLog().substr(cupsd.errorLog().size() > 4000 ? cupsd.errorLog().size() - 4000 : 0);
  EXPECT_EQ(plat::profile::getInt("Status", "Status", 0, sts), 2);
  EXPECT_EQ(plat::profile::getInt("Status", "Error Status", -1, sts), 0);
  EXPECT_EQ(plat::profile::getInt("Store", "Page Count", 0, sts), 1);
  const std::string file = plat::profile::getText("Store", "Output File", "", sts);
  ASSERT_TRUE(file.ends_with(".tif")) << file;
  EXPECT_TRUE(fs::exists(import + "/" + file.substr(0, file.size() - 4) + ".00001.tif")) << file;

  // The document manager writes its signals into the INI the printer reads.
  const std::string cfg = rootPath("c/Norvalent/Paperdesk/Paperdesk.cfg");
  const char* iniSetting = "ConvertionPrinterDriverIniFile";
  EXPECT_EQ(plat::path::fromWindows(plat::profile::getText("Document Manager", iniSetting, "", cfg)), ini);
  ASSERT_TRUE(plat::profile::writeString("Store", "Output Dir", "C:\\Pictures", ini));
  ASSERT_TRUE(plat::profile::writeString("Document Manager", iniSetting, "mine.ini", cfg));
  const testkit::ToolRun again = install();
  ASSERT_TRUE(again.ok()) << again.err;
  EXPECT_NE(again.out.find("Capture printer: \"Norvalent Capture\" (there already)"), std::string::npos) << again.out;
  EXPECT_EQ(plat::profile::getText("Store", "Output Dir", "", ini), "C:\\Pictures");
  EXPECT_EQ(plat::profile::getText("Document Manager", iniSetting, "", cfg), "mine.ini");

  // A root moved here keeps the port of its old place in its queue ("The
  // port ... cannot be opened"): the next run points the queue at this
  // root's port.
  const std::string port = rootPath("c/WINDOWS/capture.prn");
  const std::string old = "/old place/c/WINDOWS/capture.prn";
  ASSERT_EQ(plat::spool::addPort(plat::spool::kLocalMonitor, old), 0u);
  ASSERT_EQ(plat::spool::deletePort(port), 0u);
  ASSERT_EQ(plat::spool::setQueueDevice(
                "Norvalent Capture", plat::spool::backend::withSuiteRoot(plat::spool::backend::uriOfPort(old), root())),
            0u);
  const testkit::ToolRun moved = install();
  ASSERT_TRUE(moved.ok()) << moved.err;
  EXPECT_NE(moved.out.find("Capture printer: \"Norvalent Capture\" (there already)"), std::string::npos) << moved.out;
  const std::string devices = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_NE(devices.find("Norvalent_Capture: " + plat::spool::backend::uriOfPort(port) + "?root="), std::string::npos)
      << devices;
  std::vector<plat::spool::PortInfo> ports;
  plat::spool::enumPorts(1, ports);
  EXPECT_TRUE(std::any_of(ports.begin(), ports.end(), [&](const plat::spool::PortInfo& p) { return p.name == port; }));
}

std::string rootOfQueue(const std::string& queue);

// A queue of an earlier install names no suite root.  When the server does
// not let a later run write the root into it, that run's line says so and
// what to do, rather than "there already" alone.
TEST_F(InstallTest, AQueueThatCannotBeGivenItsRootIsSaidAsSuch) {
  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  ASSERT_TRUE(install().ok());
  for (const char* queue : {"Norvalent_Capture", "Norvalent_MFP"}) {
    std::string device;
    ASSERT_EQ(plat::spool::queueDevice(queue, device), 0u) << queue;
    const std::string earlier(plat::spool::backend::withoutSuiteRoot(device));
    ASSERT_TRUE(testkit::runTool({"lpadmin", "-p", queue, "-v", earlier}).ok()) << queue;
  }
  ASSERT_TRUE(cupsd.restart(false)) << cupsd.failure();
  const testkit::ToolRun run = install();
  ASSERT_TRUE(run.ok()) << run.err;
  for (const char* printer : {"Capture printer: \"Norvalent Capture\"", "Firmware printer: \"Norvalent MFP\""})
    EXPECT_NE(run.out.find(std::string(printer) + " (there already; its queue could not be given this suite root "
                                                  "(error "),
              std::string::npos)
        << printer << run.out;
  EXPECT_NE(run.out.find("run SuiteSetup with this --root again as root or as a member of the group lpadmin"),
            std::string::npos)
      << run.out;
  // The server's words are those of the refused request, not of a later one.
  EXPECT_EQ(run.out.find("root (error 1722, successful-ok)"), std::string::npos) << run.out;
  EXPECT_EQ(rootOfQueue("Norvalent_MFP"), "");
}

// A server that lets only its administrators add printers is said as such
// for each printer, with what the user can do, and the rest of the suite is
// installed.
TEST_F(InstallTest, AServerThatRefusesToAddPrintersIsSaidAsMissingRights) {
  testkit::Cupsd cupsd(testkit::suiteBackends(), root(), "debug", false);
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  const testkit::ToolRun run = install();
  ASSERT_TRUE(run.ok()) << run.err;
  for (const char* printer : {"Fax printer: ", "Firmware printer: ", "Capture printer: "})
    EXPECT_NE(run.out.find(std::string(printer) + "the CUPS server (127.0.0.1:" + std::to_string(cupsd.port()) +
                           ") lets only its administrators add printers (error 1722, "),
              std::string::npos)
        << printer << run.out;
  EXPECT_NE(run.out.find("as root or as a member of the group lpadmin"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::exists(program("Paperdesk")));
}

// A server that fails on the request with an error of its own (here: it
// cannot write the queue's PPD) is told as that, in its words, not as a
// server that gave no answer.
TEST_F(InstallTest, AServerThatFailsOnAddingAPrinterIsToldInItsWords) {
  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  const std::string ppds = cupsd.folder() + "/ppd";
  fs::create_directories(ppds);
  fs::permissions(ppds, fs::perms::owner_read | fs::perms::owner_exec);
  const testkit::ToolRun run = install();
  fs::permissions(ppds, fs::perms::owner_all);
  ASSERT_TRUE(run.ok()) << run.err;
  EXPECT_NE(run.out.find("Firmware printer: the CUPS server (127.0.0.1:" + std::to_string(cupsd.port()) +
                         ") failed on the request for the printer \"Norvalent MFP\" (error 1722, "),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("gave no answer"), std::string::npos) << run.out;
}

// The device printer's PPD as an earlier build placed it (its Duplex
// options the other way round) is replaced by this build's, and the BPD
// compiled from it goes: the renderer would read the earlier options from
// it.  A PPD the user changed stays, and so does a BPD compiled after it.
TEST_F(InstallTest, AnEarlierBuildsPpdIsBroughtUpAndItsBpdGoes) {
  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  ASSERT_TRUE(install().ok());
  const std::string shipped = testkit::readFile(plat::path::join(testkit::buildProgramFolder(), "NVMF4000.PPD"));
  const std::string earlier = earlierPpd(shipped);
  ASSERT_FALSE(earlier.empty());
  const std::string driverPpd = rootPath("c/WINDOWS/system32/spool/drivers/w32x86/3/NVMF4000.PPD");
  const std::string bpd = rootPath("c/WINDOWS/system32/spool/drivers/w32x86/3/NVMF4000.BPD");
  const struct {
    std::string kept;
    int bpdAge;  // seconds of the BPD before the PPD
    bool replaced;
  } cases[] = {
      {earlier, 60, true},
      {shipped + "*% the user's note\n", -60, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.replaced);
    for (const std::string& ppd : {program("NVMF4000.PPD"), driverPpd}) {
      fs::remove(ppd);
      ASSERT_TRUE(testkit::writeFile(ppd, c.kept));
    }
    ASSERT_TRUE(testkit::writeFile(bpd, "compiled"));
    fs::last_write_time(bpd, fs::last_write_time(driverPpd) - std::chrono::seconds(c.bpdAge));
    const testkit::ToolRun run = install();
    ASSERT_TRUE(run.ok()) << run.err;
    EXPECT_EQ(run.out.find("NVMF4000.PPD: an earlier build's file, replaced by this build's") != std::string::npos,
              c.replaced)
        << run.out;
    const std::string want = c.replaced ? shipped : c.kept;
    EXPECT_EQ(testkit::readFile(program("NVMF4000.PPD")), want);
    EXPECT_EQ(testkit::readFile(driverPpd), want);
    EXPECT_EQ(fs::exists(bpd), !c.replaced);
  }
}

// The device printer's queue that an earlier build made keeps that build's
// PPD, which the server alone holds: the driver's PPD as it stands, its
// device records for CUPS's filters to run and no filter for PDF.  A later
// run gives it the PPD a queue made now gets.
TEST_F(InstallTest, AnEarlierBuildsQueuePpdIsBroughtUp) {
  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  ASSERT_TRUE(install().ok());
  const std::string queuePpd = cupsd.folder() + "/ppd/Norvalent_MFP.ppd";
  const std::string made = testkit::readFile(queuePpd);
  ASSERT_NE(made.find("NvPdfRaster"), std::string::npos) << made.substr(0, 400);
  const std::string earlier = testkit::readFile(program("NVMF4000.PPD"));
  ASSERT_NE(earlier.find("\"1B0300612C01"), std::string::npos);
  const std::string earlierPath = rootPath("earlier-queue.ppd");
  ASSERT_TRUE(testkit::writeFile(earlierPath, earlier));
  ASSERT_TRUE(testkit::runTool({"lpadmin", "-p", "Norvalent_MFP", "-P", earlierPath}).ok());
  ASSERT_EQ(testkit::readFile(queuePpd).find("NvPdfRaster"), std::string::npos);
  const testkit::ToolRun again = install();
  ASSERT_TRUE(again.ok()) << again.err;
  EXPECT_NE(again.out.find("Firmware printer: \"Norvalent MFP\" (there already)"), std::string::npos) << again.out;
  EXPECT_EQ(testkit::readFile(queuePpd), made);
}

// The device printer's stored copies that an earlier build's queue lacks:
// a rerun gives them to the queue, so that a job asking for one copy prints
// one rather than the stored ones.  Stored settings the renderer does not
// use (a public part alone, a record made for another PPD) print the
// driver's one copy: the queue keeps its one.
TEST_F(InstallTest, AnEarlierBuildsQueueGetsTheStoredCopies) {
  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  ASSERT_TRUE(install().ok());
  plat::spool::Handle h = nullptr;
  ASSERT_EQ(plat::spool::openPrinter("Norvalent MFP", h), 0u);
  plat::spool::DriverInfo driver;
  ASSERT_EQ(plat::spool::getPrinterDriver(h, 2, driver), 0u);
  const auto image = ppd::loadOrCompileBpd(driver.dataFile, nullptr, 0, ppd::PpdVariant::kFirst);
  ASSERT_TRUE(image) << driver.dataFile;
  const rqtn::PpdFacts facts = rqtn::factsOf(*image);
  rqtn::RQTN_DevMode made = rqtn::defaultDevMode(facts, 0, 1252);
  made.dm.dmFields |= rqtn::DM_COPIES;
  made.dm.dmCopies = 3;
  rqtn::RQTN_DevMode publicOnly{};
  publicOnly.dm = made.dm;
  rqtn::RQTN_DevMode otherPpd = made;
  otherPpd.priv.ppdChecksum = uint16_t(facts.checksum + 1);
  ASSERT_NE(otherPpd.priv.ppdChecksum, rqtn::kEarlierPpdChecksum);
  const struct Case {
    const char* name;
    const rqtn::RQTN_DevMode& record;
    int copies;
  } cases[] = {{"a public part alone", publicOnly, 1}, {"another PPD's", otherPpd, 1}, {"the driver's", made, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(plat::spool::setPrinterData(h, "RQTN_DevMode", 3, &c.record, sizeof c.record), 0u);
    const testkit::ToolRun again = install();
    ASSERT_TRUE(again.ok()) << again.err;
    EXPECT_NE(again.out.find("Firmware printer: \"Norvalent MFP\" (there already)"), std::string::npos) << again.out;
    EXPECT_EQ(plat::spool::queueCopies("Norvalent_MFP"), c.copies);
  }
  plat::spool::closePrinter(h);
}

// A rerun leaves a queue's current PPD as it stands, with the default an
// administrator chose there (lpadmin -o writes it into the queue's PPD),
// and a queue brought up from an earlier build's PPD keeps that default.
TEST_F(InstallTest, ARerunKeepsTheDefaultsChosenOnTheQueue) {
  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  ASSERT_TRUE(install().ok());
  const std::string queuePpd = cupsd.folder() + "/ppd/Norvalent_MFP.ppd";
  const std::string earlierPath = rootPath("earlier-queue.ppd");
  ASSERT_TRUE(testkit::writeFile(earlierPath, testkit::readFile(program("NVMF4000.PPD"))));
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "an earlier build's PPD" : "the current PPD");
    if (earlier) {
      ASSERT_TRUE(testkit::runTool({"lpadmin", "-p", "Norvalent_MFP", "-P", earlierPath}).ok());
    }
    ASSERT_TRUE(testkit::runTool({"lpadmin", "-p", "Norvalent_MFP", "-o", "Resolution=300dpi"}).ok());
    const std::string chosen = testkit::readFile(queuePpd);
    ASSERT_NE(chosen.find("*DefaultResolution: 300dpi"), std::string::npos);
    const testkit::ToolRun again = install();
    ASSERT_TRUE(again.ok()) << again.err;
    EXPECT_NE(again.out.find("Firmware printer: \"Norvalent MFP\" (there already)"), std::string::npos) << again.out;
    const std::string now = testkit::readFile(queuePpd);
    EXPECT_NE(now.find("*DefaultResolution: 300dpi"), std::string::npos);
    EXPECT_NE(now.find("NvPdfRaster"), std::string::npos);
    if (!earlier) {
      EXPECT_EQ(now, chosen);
    }
  }
}

// A printer whose record names a driver that is not registered: the rerun
// says that its queue's PPD could not be brought up, in its own words, not
// with the words the server gave an earlier request.
TEST_F(InstallTest, AQueuePpdNotBroughtUpIsSaidWithItsCause) {
  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  ASSERT_TRUE(install().ok());
  {
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine,
                                        "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Norvalent MFP", key),
              plat::registry::Result::Ok);
    ASSERT_EQ(key.setString("Printer Driver", "Norvalent Unregistered"), plat::registry::Result::Ok);
  }
  const testkit::ToolRun again = install();
  ASSERT_TRUE(again.ok()) << again.err;
  EXPECT_NE(again.out.find("Firmware printer: \"Norvalent MFP\" (there already; its queue's PPD could not be brought "
                           "up to this build's: the printer's driver is not registered (error 1797), so other "
                           "programs' jobs may print wrongly until a later run)"),
            std::string::npos)
      << again.out;
}

// An earlier build's file that this build's copy could not replace (here:
// a file size limit below the copy's) is not reported as replaced, and it
// stays until a later run replaces it.
TEST_F(InstallTest, AnEarlierBuildsFileNotReplacedIsNotReportedAsReplaced) {
  ASSERT_TRUE(install().ok());
  const std::string shipped = testkit::readFile(plat::path::join(testkit::buildProgramFolder(), "NVMF4000.PPD"));
  const std::string earlier = earlierPpd(shipped);
  ASSERT_FALSE(earlier.empty());
  const std::string ppd = program("NVMF4000.PPD");
  ASSERT_TRUE(testkit::writeFile(ppd, earlier));
  const std::string replaced = "NVMF4000.PPD: an earlier build's file, replaced by this build's";
  // Writes past 2 KB fail (the signal they raise ignored).
  const testkit::ToolRun limited =
      testkit::runTool({"sh", "-c", "trap '' XFSZ; ulimit -f 4; exec \"$@\"", "sh",
                        plat::path::join(testkit::buildProgramFolder(), "SuiteSetup"), "--root", root()});
  EXPECT_FALSE(limited.ok()) << limited.out;
  EXPECT_NE(limited.err.find("cannot place " + ppd), std::string::npos) << limited.err;
  EXPECT_EQ(limited.out.find(replaced), std::string::npos) << limited.out;
  EXPECT_EQ(testkit::readFile(ppd), earlier);
  const testkit::ToolRun again = install();
  ASSERT_TRUE(again.ok()) << again.err;
  EXPECT_NE(again.out.find(replaced), std::string::npos) << again.out;
  EXPECT_EQ(testkit::readFile(ppd), shipped);
}

// The printers of an earlier run whose queues the server lost (deleted
// there, or the server set up anew) are made again, not reported as there
// and left without a device, where a firmware job would go nowhere.
TEST_F(InstallTest, PrintersWhoseQueuesTheServerLostAreMadeAgain) {
  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  ASSERT_TRUE(install().ok());
  for (const char* queue : {"Norvalent_MFP", "Norvalent_Fax"})
    ASSERT_TRUE(testkit::runTool({"lpadmin", "-x", queue}).ok()) << queue;
  const testkit::ToolRun again = install();
  ASSERT_TRUE(again.ok()) << again.err;
  EXPECT_NE(again.out.find("Firmware printer: \"Norvalent MFP\" on the port LPT1:"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("the CUPS queue Norvalent_Fax"), std::string::npos) << again.out;
  const std::string queues = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_NE(queues.find("Norvalent_MFP: norvalent:/LPT1%3A"), std::string::npos) << queues;
  EXPECT_NE(queues.find("Norvalent_Fax: nvfax:"), std::string::npos) << queues;
  EXPECT_NE(install().out.find("Firmware printer: \"Norvalent MFP\" (there already)"), std::string::npos);
}

// A fax printer on this machine's server without Ghostscript (no gs on
// PATH) is made, and the installer says that nothing printed to it can
// become pages.
TEST_F(InstallTest, AFaxPrinterWithoutGhostscriptIsSaid) {
  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  const char* ghostscript = "Ghostscript (gs) is not installed";
  const testkit::ToolRun with = install();
  ASSERT_TRUE(with.ok()) << with.err;
  EXPECT_EQ(with.out.find(ghostscript), std::string::npos) << with.out;
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ASSERT_TRUE(plat::path::ensureFolder(rootPath("no-programs")));
  ::setenv("PATH", rootPath("no-programs").c_str(), 1);
  const testkit::ToolRun without = install();
  ::setenv("PATH", path.c_str(), 1);
  ASSERT_TRUE(without.ok()) << without.err;
  EXPECT_NE(without.out.find("the CUPS queue Norvalent_Fax"), std::string::npos) << without.out;
  EXPECT_NE(
      without.out.find(std::string("Fax printer: ") + ghostscript +
                       ", so nothing printed to \"Norvalent Fax\" becomes fax pages; install the package ghostscript"),
      std::string::npos)
      << without.out;
}

// The desktop entries of this test's roots only (the removal asks them
// which other roots are installed), not those of the other tests.
struct OwnDataHome : testkit::EnvironmentVariable {
  explicit OwnDataHome(const std::string& folder) : EnvironmentVariable("XDG_DATA_HOME", folder) {}
};

constexpr const char* kMfpQueue = "the CUPS queue Norvalent_MFP of \"Norvalent MFP\"";
constexpr const char* kFaxQueue = "the CUPS queue Norvalent_Fax of \"Norvalent Fax\"";

// The removal takes the queues of the root's printers from the server (their
// backends and filters were the root's program links), and their records:
// the next install makes both anew.  With no server reachable it goes on and
// names each queue it did not remove; a later removal takes them.  The
// user's own queue stays, and so does one the user gave a device of their own.
TEST_F(InstallTest, RemovalTakesTheRootsQueuesAndNamesThoseItCouldNot) {
  const OwnDataHome data(rootPath("data"));
  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  ASSERT_TRUE(install().ok());
  ASSERT_TRUE(testkit::runTool({"lpadmin", "-p", "Mine", "-v", "file:/dev/null", "-E"}).ok());
  const std::string server = std::getenv("CUPS_SERVER");
  ::setenv("CUPS_SERVER", rootPath("no-cupsd.sock").c_str(), 1);
  const testkit::ToolRun down = install({"--remove"});
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  ASSERT_TRUE(down.ok()) << down.out << down.err;
  for (const char* queue : {kMfpQueue, kFaxQueue})
    EXPECT_NE(down.out.find(std::string("Printer: ") + queue +
                            ", if the server has it, is not removed: no CUPS server is reachable"),
              std::string::npos)
        << down.out;
  EXPECT_NE(down.out.find("links removed"), std::string::npos) << down.out;

  const testkit::ToolRun up = install({"--remove"});
  ASSERT_TRUE(up.ok()) << up.out << up.err;
  for (const char* queue : {kMfpQueue, kFaxQueue})
    EXPECT_NE(up.out.find(std::string("Printer: ") + queue + " removed from "), std::string::npos) << up.out;
  std::string queues = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_EQ(queues.find("Norvalent_"), std::string::npos) << queues;
  EXPECT_NE(queues.find("Mine: /dev/null"), std::string::npos) << queues;
  const std::string job = rootPath("page.txt");
  ASSERT_TRUE(testkit::writeFile(job, "page\n"));
  EXPECT_FALSE(testkit::runTool({"lp", "-d", "Norvalent_Fax", job}).ok());
  EXPECT_EQ(install({"--remove"}).out.find("Printer:"), std::string::npos);

  const testkit::ToolRun again = install();
  EXPECT_NE(again.out.find("Firmware printer: \"Norvalent MFP\" on the port LPT1:"), std::string::npos) << again.out;
  ASSERT_TRUE(testkit::runTool({"lpadmin", "-p", "Norvalent_MFP", "-v", "file:/dev/null"}).ok());
  const testkit::ToolRun kept = install({"--remove"});
  EXPECT_NE(kept.out.find(std::string("Printer: ") + kMfpQueue +
                          " stays: its device file:/dev/null is no longer the suite's"),
            std::string::npos)
      << kept.out;
  queues = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_NE(queues.find("Norvalent_MFP: /dev/null"), std::string::npos) << queues;
  EXPECT_EQ(queues.find("Norvalent_Fax"), std::string::npos) << queues;
}

// A root whose own store cannot be read no longer says which queues are
// its printers, and the removal with the documents takes that store with
// the root: the server's queues whose device names the root are taken as
// its printers and go, the user's own queue stays.  With no server to ask,
// the line says how to tell them.
TEST_F(InstallTest, RemovalOfARootWithADamagedStoreTakesTheQueuesThatPrintIntoIt) {
  const OwnDataHome data(rootPath("data"));
  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  ASSERT_TRUE(install().ok());
  ASSERT_TRUE(testkit::runTool({"lpadmin", "-p", "Mine", "-v", "file:/dev/null", "-E"}).ok());
  const std::string store = rootPath("registry.sqlite");
  for (const char* journal : {"-wal", "-shm", "-journal"}) ASSERT_FALSE(fs::exists(store + journal)) << journal;
  ASSERT_TRUE(testkit::writeFile(store, std::string(4096, 'x')));
  {
    const testkit::EnvironmentVariable down("CUPS_SERVER", rootPath("no-cupsd.sock"));
    const testkit::ToolRun unasked = install({"--remove"});
    EXPECT_NE(unasked.out.find("Printer: the CUPS queues of the printers of " + root() +
                               " are not removed: its registry store cannot be read ("),
              std::string::npos)
        << unasked.out;
    EXPECT_NE(unasked.out.find("did not say which of its queues print into " + root() + " ("), std::string::npos)
        << unasked.out;
    EXPECT_NE(unasked.out.find("remove those with lpadmin -x once it answers (lpstat -v shows each queue's device)"),
              std::string::npos)
        << unasked.out;
  }
  // The queues were not touched, and the root is as the damage left it.
  EXPECT_NE(testkit::runTool({"lpstat", "-v"}).out.find("Norvalent_Fax:"), std::string::npos);
  const testkit::ToolRun removed = install({"--remove", "--with-documents"});
  EXPECT_TRUE(removed.ok()) << removed.out << removed.err;
  EXPECT_NE(removed.out.find("Printer: the registry store of " + root() + " cannot be read ("), std::string::npos)
      << removed.out;
  EXPECT_NE(removed.out.find("so the CUPS queues that print into it are taken as its printers\n"), std::string::npos)
      << removed.out;
  for (const char* queue : {"Norvalent_MFP", "Norvalent_Fax"})
    EXPECT_NE(removed.out.find(std::string("Printer: the CUPS queue ") + queue + " removed from "), std::string::npos)
        << removed.out;
  const std::string queues = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_EQ(queues.find("Norvalent_"), std::string::npos) << queues;
  EXPECT_NE(queues.find("Mine: /dev/null"), std::string::npos) << queues;
}

// A server whose answer names no device says neither that the queue is the
// suite's nor that it is the user's: the queue is told as not known, and
// is not removed.
TEST_F(InstallTest, RemovalTellsAQueueWhoseAnswerNamesNoDeviceAsNotKnown) {
  const OwnDataHome data(rootPath("data"));
  {
    testkit::Cupsd cupsd(testkit::suiteBackends(), root());
    ASSERT_TRUE(cupsd.running()) << cupsd.failure();
    ASSERT_TRUE(install().ok());
  }
  const std::string socket = rootPath("deviceless.sock");
  // A server that answers every request with success and the printer's
  // name alone, no device.
  const testkit::IppStandIn server(socket, [](ipp_t*, ipp_t* response) {
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, "Norvalent_MFP");
  });
  ASSERT_TRUE(server.listening());
  const std::string before = std::getenv("CUPS_SERVER") ? std::getenv("CUPS_SERVER") : "";
  ::setenv("CUPS_SERVER", socket.c_str(), 1);
  const testkit::ToolRun run = install({"--remove"});
  ::setenv("CUPS_SERVER", before.c_str(), 1);
  ASSERT_TRUE(run.ok()) << run.out << run.err;
  for (const char* queue : {kMfpQueue, kFaxQueue})
    EXPECT_NE(run.out.find(std::string("Printer: ") + queue + " is not removed: the CUPS server (" + socket +
                           ") did not say what it is (its answer names no device)"),
              std::string::npos)
        << run.out;
  EXPECT_EQ(run.out.find("is no longer the suite's"), std::string::npos) << run.out;
}

// A server that lets only its administrators delete printers is said as
// such for each queue, with what the user can do; the removal asks for no
// password (none is waited for at a prompt) and takes the rest.
TEST_F(InstallTest, RemovalFromAServerThatRefusesToDeletePrintersIsSaidAsMissingRights) {
  const OwnDataHome data(rootPath("data"));
  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  ASSERT_TRUE(install().ok());
  ASSERT_TRUE(cupsd.restart(false)) << cupsd.failure();
  const testkit::ToolRun run = install({"--remove"});
  ASSERT_TRUE(run.ok()) << run.out << run.err;
  const std::string server = "127.0.0.1:" + std::to_string(cupsd.port());
  for (const char* queue : {kMfpQueue, kFaxQueue, "the CUPS queue Norvalent_Capture of \"Norvalent Capture\""})
    EXPECT_NE(run.out.find(std::string("Printer: ") + queue + " is not removed: the CUPS server (" + server +
                           ") lets only its administrators delete printers (error "),
              std::string::npos)
        << run.out;
  EXPECT_NE(run.out.find("run SuiteSetup --remove again as root or as a member of the group lpadmin"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("links removed"), std::string::npos) << run.out;
  const std::string queues = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_NE(queues.find("Norvalent_MFP"), std::string::npos) << queues;
}

// Two users' roots on one server (each with its own desktop, so neither
// knows the other), and the fax queue of the first prints into the second,
// as an earlier build shared one fax queue among all roots: the first's
// removal leaves it to the second.
TEST_F(InstallTest, RemovalLeavesTheFaxQueueThatPrintsIntoAnotherUsersRoot) {
  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  const std::string other = rootPath("other user");
  {
    const OwnDataHome data(rootPath("data"));
    ASSERT_TRUE(install().ok());
  }
  {
    const OwnDataHome data(rootPath("other data"));
    ASSERT_TRUE(installAt(other).ok());
  }
  std::string device;
  ASSERT_EQ(plat::spool::queueDevice("Norvalent_Fax", device), 0u);
  ASSERT_TRUE(
      testkit::runTool({"lpadmin", "-p", "Norvalent_Fax", "-v", plat::spool::backend::withSuiteRoot(device, other)})
          .ok());
  const OwnDataHome data(rootPath("data"));
  const testkit::ToolRun run = install({"--remove"});
  ASSERT_TRUE(run.ok()) << run.out << run.err;
  EXPECT_NE(run.out.find(std::string("Printer: ") + kFaxQueue + " stays: it prints into the suite root " + other),
            std::string::npos)
      << run.out;
  EXPECT_EQ(rootOfQueue("Norvalent_Fax"), other);
}

// Two roots of one home on one server: each makes its own device printer's
// queue and its own fax printer's ("Norvalent Fax 2" for the second, which
// its fax tools print to).  Removing one takes its own queues and leaves
// the other's; the last removal takes the rest.
TEST_F(InstallTest, RemovingOneOfTwoRootsLeavesTheOthersQueues) {
  const OwnDataHome data(rootPath("data"));
  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  const std::string other = rootPath("other root");
  ASSERT_TRUE(install().ok());
  ASSERT_TRUE(installAt(other).ok());
  std::string queues = testkit::runTool({"lpstat", "-v"}).out;
  for (const char* queue : {"Norvalent_MFP:", "Norvalent_MFP_2:", "Norvalent_Fax:", "Norvalent_Fax_2:"})
    ASSERT_NE(queues.find(queue), std::string::npos) << queues;
  EXPECT_EQ(rootOfQueue("Norvalent_Fax"), root());
  EXPECT_EQ(rootOfQueue("Norvalent_Fax_2"), other);

  const testkit::ToolRun first = install({"--remove"});
  ASSERT_TRUE(first.ok()) << first.out << first.err;
  EXPECT_NE(first.out.find(std::string("Printer: ") + kMfpQueue + " removed"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find(std::string("Printer: ") + kFaxQueue + " removed"), std::string::npos) << first.out;
  queues = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_EQ(queues.find("Norvalent_MFP:"), std::string::npos) << queues;
  EXPECT_NE(queues.find("Norvalent_MFP_2: norvalent:/LPT1%3A"), std::string::npos) << queues;
  EXPECT_EQ(queues.find("Norvalent_Fax:"), std::string::npos) << queues;
  EXPECT_NE(queues.find("Norvalent_Fax_2: nvfax:"), std::string::npos) << queues;

  const testkit::ToolRun last = installAt(other, {"--remove"});
  ASSERT_TRUE(last.ok()) << last.out << last.err;
  EXPECT_NE(last.out.find("Printer: the CUPS queue Norvalent_MFP_2 of \"Norvalent MFP\" removed"), std::string::npos)
      << last.out;
  EXPECT_NE(last.out.find("Printer: the CUPS queue Norvalent_Fax_2 of \"Norvalent Fax 2\" removed"), std::string::npos)
      << last.out;
  queues = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_EQ(queues.find("Norvalent_"), std::string::npos) << queues;
}

// An earlier build made one fax queue, naming no root, for every root of a
// home.  After the upgrade a root leaves it to the other roots whose fax
// key names it and gets a numbered queue of its own; the last root to
// upgrade takes the shared queue.  A removal takes the root's numbered
// queue and the earlier build's queues no other root names, and the last
// root's removal takes the shared queue.
TEST_F(InstallTest, AnEarlierBuildsSharedFaxQueueStaysWithTheOtherRootsOfTheHome) {
  const OwnDataHome data(rootPath("data"));
  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  const std::string other = rootPath("other root");
  ASSERT_TRUE(install().ok());
  ASSERT_TRUE(asEarlierBuilds("Norvalent_Fax"));
  {
    // The other root's fax tools print to "Norvalent Fax" too.
    const testkit::EnvironmentVariable down("CUPS_SERVER", rootPath("no-cupsd.sock"));
    ASSERT_TRUE(installAt(other).ok());
  }

  const testkit::ToolRun upgraded = install();
  ASSERT_TRUE(upgraded.ok()) << upgraded.err;
  EXPECT_NE(upgraded.out.find("Fax printer: \"Norvalent Fax 2\", the CUPS queue Norvalent_Fax_2"), std::string::npos)
      << upgraded.out;
  EXPECT_EQ(text(kFax, "PRINTER DRIVER NAME"), "Norvalent Fax 2");
  EXPECT_EQ(rootOfQueue("Norvalent_Fax"), "");
  EXPECT_EQ(rootOfQueue("Norvalent_Fax_2"), root());

  // Once the other root upgrades too, no other root's fax key names the
  // shared queue any more: that root takes it, rather than leave it
  // without a user for good.
  const testkit::ToolRun otherUpgraded = installAt(other);
  ASSERT_TRUE(otherUpgraded.ok()) << otherUpgraded.err;
  EXPECT_NE(otherUpgraded.out.find("Fax printer: \"Norvalent Fax\", the CUPS queue Norvalent_Fax on"),
            std::string::npos)
      << otherUpgraded.out;
  EXPECT_EQ(rootOfQueue("Norvalent_Fax"), other);

  // An earlier build's device queue names no root either, yet was this
  // root's own: no other root's records name it, so it goes with this root.
  ASSERT_TRUE(asEarlierBuilds("Norvalent_MFP"));
  const testkit::ToolRun removed = install({"--remove"});
  ASSERT_TRUE(removed.ok()) << removed.out << removed.err;
  const size_t mfp = removed.out.find("Printer: the CUPS queue Norvalent_MFP of ");
  ASSERT_NE(mfp, std::string::npos) << removed.out;
  EXPECT_NE(removed.out.substr(mfp, removed.out.find('\n', mfp) - mfp).find("\" removed from "), std::string::npos)
      << removed.out;
  EXPECT_NE(removed.out.find("Printer: the CUPS queue Norvalent_Fax_2 of \"Norvalent Fax 2\" removed"),
            std::string::npos)
      << removed.out;
  std::string queues = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_NE(queues.find("Norvalent_Fax: nvfax:"), std::string::npos) << queues;
  EXPECT_EQ(queues.find("Norvalent_Fax_2:"), std::string::npos) << queues;

  const testkit::ToolRun last = installAt(other, {"--remove"});
  ASSERT_TRUE(last.ok()) << last.out << last.err;
  EXPECT_NE(last.out.find(std::string("Printer: ") + kFaxQueue + " removed"), std::string::npos) << last.out;
  queues = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_EQ(queues.find("Norvalent_Fax"), std::string::npos) << queues;
}

// A queue of an earlier build, naming no root, that the records of another
// installed root name stays with that root when this one is removed.  That
// root's store, in an earlier build's form (no folded key columns), is only
// read: its programs may be running on it, and the removal brings nothing
// of it up to this build's form.
TEST_F(InstallTest, ARootlessQueueAnotherRootNamesStaysAndThatRootsStoreIsOnlyRead) {
  const OwnDataHome data(rootPath("data"));
  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  ASSERT_TRUE(install().ok());
  ASSERT_TRUE(asEarlierBuilds("Norvalent_MFP"));
  const std::string other = rootPath("other root");
  {
    const testkit::EnvironmentVariable down("CUPS_SERVER", rootPath("no-cupsd.sock"));
    ASSERT_TRUE(installAt(other).ok());
    // A record that came with a copy of this root, as an earlier build
    // wrote it.
    const testkit::EnvironmentVariable at("NORVALENT_ROOT", other);
    reg::Key record;
    ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine,
                               "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Norvalent MFP", record),
              reg::Result::Ok);
    ASSERT_EQ(record.setString("Name", "Norvalent MFP"), reg::Result::Ok);
    ASSERT_EQ(record.setString("Queue", "Norvalent_MFP"), reg::Result::Ok);
  }
  const std::string store = other + "/registry.sqlite";
  {
    plat::db::Database db;
    ASSERT_EQ(plat::db::Database::open(store, db), plat::db::Result::Ok);
    for (const char* sql :
         {"DROP INDEX \"keys.keys_key\"", "DROP INDEX \"keys.keys_children\"", "DROP INDEX \"vals.vals_key\"",
          "ALTER TABLE keys DROP COLUMN pathkey", "ALTER TABLE keys DROP COLUMN parentkey",
          "ALTER TABLE vals DROP COLUMN pathkey", "ALTER TABLE vals DROP COLUMN namekey"})
      ASSERT_EQ(db.execute(sql), plat::db::Result::Ok) << sql;
  }
  const std::string folded = "SELECT COUNT(*) FROM pragma_table_info('vals') WHERE name='namekey'";
  ASSERT_EQ(rows(store, folded), 0);

  const testkit::ToolRun removed = install({"--remove"});
  ASSERT_TRUE(removed.ok()) << removed.out << removed.err;
  EXPECT_NE(removed.out.find("Norvalent_MFP of \"Norvalent MFP\" stays: it names no suite root, and the suite root " +
                             other + ", installed too, prints to it\n"),
            std::string::npos)
      << removed.out;
  EXPECT_NE(testkit::runTool({"lpstat", "-v"}).out.find("Norvalent_MFP:"), std::string::npos);
  EXPECT_EQ(rows(store, folded), 0) << "the other root's store was brought up to this build's form";
}

// A fax printer name is free only when the server says so: one it gives no
// answer about is not taken, and when every numbered name prints into
// another root, the last (Norvalent_Fax_99) too, the fax printer is not
// made and the line says why.
TEST_F(InstallTest, AFaxQueueIsTakenOnlyWhenTheServerSaysItIsFree) {
  const OwnDataHome data(rootPath("data"));
  {
    const std::string socket = rootPath("deviceless.sock");
    // A server that answers every request with success and the printer's
    // name alone, no device.
    const testkit::IppStandIn server(socket, [](ipp_t*, ipp_t* response) {
      ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, "Norvalent_MFP");
    });
    ASSERT_TRUE(server.listening());
    const testkit::EnvironmentVariable deviceless("CUPS_SERVER", socket);
    const testkit::ToolRun run = install();
    ASSERT_TRUE(run.ok()) << run.err;
    EXPECT_EQ(run.out.find("the CUPS queue Norvalent_Fax"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Fax printer: the fax printer \"Norvalent Fax\" is not made: every queue from Norvalent_Fax "
                           "to Norvalent_Fax_99 prints into another suite root or is one the server says nothing of, "
                           "as Norvalent_Fax (its answer names no device)"),
              std::string::npos)
        << run.out;
  }
  testkit::Cupsd cupsd(testkit::suiteBackends(), root());
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  const std::string other = rootPath("other user");
  fs::create_directories(other);
  ASSERT_TRUE(testkit::writeFile(other + "/registry.sqlite", ""));
  const std::string device = plat::spool::backend::withSuiteRoot(plat::spool::faxPrinterUri(kFax), other);
  for (int n = 1; n <= 99; ++n) {
    const std::string queue = n == 1 ? "Norvalent_Fax" : "Norvalent_Fax_" + std::to_string(n);
    ASSERT_TRUE(testkit::runTool({"lpadmin", "-p", queue, "-v", device}).ok()) << queue;
  }
  const testkit::ToolRun run = install();
  ASSERT_TRUE(run.ok()) << run.err;
  EXPECT_NE(run.out.find("Fax printer: the fax printer \"Norvalent Fax\" is not made: every queue from Norvalent_Fax "
                         "to Norvalent_Fax_99 prints into another suite root; remove a suite root"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(rootOfQueue("Norvalent_Fax_99"), other);
}

}  // namespace

namespace {

// The suite root a queue's device URI names ("" for none).
std::string rootOfQueue(const std::string& queue) {
  std::string device;
  plat::spool::queueDevice(queue, device);
  return plat::spool::backend::suiteRootOfUri(device);
}

// The status file of a finished capture job in `folder` ("" until there is one).
std::string finishedStatusFile(const std::string& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".STS" && plat::profile::getInt("Status", "Status", 0, e.path().string()) >= 2)
      return e.path().string();
  return {};
}

}  // namespace

// A system-wide print server starts its backends without the suite's
// environment: each queue names its root, into which its jobs print.  A
// captured job's hand-over to the document manager finds no display and no
// running document manager: the job's state says where its pages wait, and
// the document manager's next start takes them in.
TEST_F(InstallTest, AServerWithoutTheSuitesEnvironmentPrintsIntoTheRootTheQueueNames) {
  testkit::Cupsd cupsd(testkit::suiteBackends(), "");
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  const testkit::ToolRun run = install();
  ASSERT_TRUE(run.ok()) << run.err;
  for (const char* queue : {"Norvalent_Capture", "Norvalent_MFP", "Norvalent_Fax"})
    EXPECT_EQ(rootOfQueue(queue), root()) << queue << "\n" << testkit::runTool({"lpstat", "-v"}).out;

  // As the document manager's first conversion leaves its INI.
  const std::string desk = rootPath("c/Norvalent/Paperdesk");
  const std::string cfg = desk + "/Paperdesk.cfg";
  ASSERT_TRUE(plat::profile::writeString("Document Manager", "ExpandFunction", "1", cfg));
  const std::string ini = rootPath("c/WINDOWS/system32/spool/drivers/w32x86/2/capdrv.ini");
  ASSERT_TRUE(plat::profile::writeString("Signal", "Object Name", "", ini));
  ASSERT_TRUE(plat::profile::writeString("Execution", "Finish App Path", (desk + "/Paperdesk /C").c_str(), ini));
  const std::string text = rootPath("note.txt");
  ASSERT_TRUE(testkit::writeFile(text, "One line.\n"));
  ASSERT_TRUE(testkit::runTool({"lp", "-d", "Norvalent_Capture", "-t", "Note", text}).ok());
  const std::string import = desk + "/Import";
  std::string sts;
  ASSERT_TRUE(
      testkit::waitUntil([&] { return !(sts = finishedStatusFile(import)).empty(); }, std::chrono::seconds(120)))
      << cupsd.errorLog().substr(cupsd.errorLog().size() > 4000 ? cupsd.errorLog().size() - 4000 : 0);
  EXPECT_EQ(plat::profile::getInt("Status", "Status", 0, sts), 2);
  EXPECT_EQ(plat::profile::getInt("Store", "Page Count", 0, sts), 1);
  ASSERT_TRUE(testkit::waitUntil(
      [&] {
        return cupsd.errorLog().find("The pages could not be handed to the document manager and stay in " + import) !=
               std::string::npos;
      },
      std::chrono::seconds(90)));

  // The line stands inside a margin, not at the paper's edge.
  const std::string file = plat::profile::getText("Store", "Output File", "", sts);
  const std::string page = import + "/" + file.substr(0, file.size() - 4) + ".00001.tif", ppm = rootPath("page.ppm");
  ASSERT_TRUE(testkit::runTool({"convert", page, ppm}).ok());
  testkit::Page picture;
  ASSERT_TRUE(testkit::readPnm(ppm, picture));
  int top = picture.height, left = picture.width;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.row(y)[3 * x] < 128) top = std::min(top, y), left = std::min(left, x);
  ASSERT_LT(top, picture.height) << "the page is blank";
  EXPECT_GE(left, 100) << "300 dpi: a third of an inch";
  EXPECT_GE(top, 100);

  // The document manager's next start takes the pages in.
  testkit::ToolProcess paperdesk;
  ASSERT_TRUE(paperdesk.start({"env", "-C", desk, "-u", "NORVALENT_PROGRAM_DIR", "NORVALENT_ROOT=" + root(),
                               "QT_QPA_PLATFORM=offscreen", desk + "/Paperdesk"}));
  EXPECT_TRUE(testkit::waitUntil([&] { return !fs::exists(sts); }, std::chrono::seconds(60)));
  EXPECT_TRUE(testkit::waitUntil([&] { return !fs::exists(page); }, std::chrono::seconds(20)));
  paperdesk.stop();
}

// A copy of a suite root gets queues of its own, which print into the copy;
// the original's queues stay the original's, and so they do when the copy
// is removed.
TEST_F(InstallTest, ACopiedRootGetsQueuesOfItsOwn) {
  const OwnDataHome data(rootPath("data"));
  testkit::Cupsd cupsd(testkit::suiteBackends(), "");
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  const std::string original = rootPath("original"), copy = rootPath("copy");
  ASSERT_TRUE(installAt(original).ok());
  ASSERT_TRUE(testkit::runTool({"cp", "-a", original, copy}).ok());
  const testkit::ToolRun copied = installAt(copy);
  ASSERT_TRUE(copied.ok()) << copied.err;
  EXPECT_NE(copied.out.find("Capture printer: \"Norvalent Capture\", the CUPS queue"), std::string::npos) << copied.out;
  EXPECT_EQ(copied.out.find("(there already"), std::string::npos) << copied.out;
  for (const char* queue : {"Norvalent_Capture", "Norvalent_MFP", "Norvalent_Fax"}) {
    EXPECT_EQ(rootOfQueue(queue), original) << queue;
    EXPECT_EQ(rootOfQueue(queue + std::string("_2")), copy) << queue;
  }
  const testkit::ToolRun again = installAt(copy);
  EXPECT_NE(again.out.find("Capture printer: \"Norvalent Capture\" (there already)"), std::string::npos) << again.out;
  // A copy of the copy gets the next number, not a number of its own name.
  const std::string copyOfCopy = rootPath("copy of copy");
  ASSERT_TRUE(testkit::runTool({"cp", "-a", copy, copyOfCopy}).ok());
  const testkit::ToolRun copiedAgain = installAt(copyOfCopy);
  EXPECT_NE(copiedAgain.out.find("Fax printer: \"Norvalent Fax 3\", the CUPS queue Norvalent_Fax_3"), std::string::npos)
      << copiedAgain.out;
  EXPECT_EQ(rootOfQueue("Norvalent_Fax_3"), copyOfCopy);

  const testkit::ToolRun removed = installAt(copy, {"--remove"});
  ASSERT_TRUE(removed.ok()) << removed.out << removed.err;
  const std::string queues = testkit::runTool({"lpstat", "-v"}).out;
  for (const char* queue : {"Norvalent_Capture:", "Norvalent_MFP:", "Norvalent_Fax:"})
    EXPECT_NE(queues.find(queue), std::string::npos) << queues;
  EXPECT_EQ(queues.find("_2:"), std::string::npos) << queues;
  EXPECT_EQ(rootOfQueue("Norvalent_Fax"), original) << "the fax queue prints into the root that stays";
}
