// The start-up: a document from the command line into the document TIFF,
// the address-list fetch against the simulated device with its capability
// table, the free-space check, and the program as real processes (the
// hand-over to the first instance, one error box for instances started at
// once).
#include "support.h"

#include <dispatcher/panel/send_panel.h>
#include <dispatcher/startup.h>

#include <devsim/chain.h>
#include <devsim/fax_services.h>
#include <faxproto/faxproto.h>
#include <mfp/command_block.h>

#include <plat/library.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/port.h>
#include <plat/process.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_env.h>
#include <testkit/fixture.h>
#include <testkit/ports.h>
#include <testkit/qt_app.h>
#include <testkit/tools.h>
#include <testkit/virtual_display.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace dispatcher {
namespace {

using namespace std::chrono_literals;
using plat::ui::script::Script;
namespace fs = std::filesystem;

int32_t pageCount(const SheetKitApi& kit, const std::string& tif) {
  int32_t pages = -1;
  return kit.tiffPageGet(tif.c_str(), &pages) == 0 ? pages : -1;
}

using testing::helperPath;

class StartupTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    folder = rootPath("prog");
    testing::install(folder, testing::defaultDedid(), testing::defaultFaxValues(root()),
                     testing::defaultMfpValues(root()));
    // A capability table of a device with every resolution and paper.
    std::string table(32, '\0');
    table[22] = char(0xF0);
    table[26] = 0x07;
    ASSERT_TRUE(testkit::writeFile(root() + "/mfpdata/Lcapa.tbl", table));
    ASSERT_TRUE(s.loadLibraries()) << s.failure;
    setProgramPaths(s.settings, folder);
    s.labels = testing::shippedLabels();
    ASSERT_TRUE(checkSettings(s.settings).ok);
  }
  void TearDown() override {
    for (const std::string& key : s.labels.missing()) ADD_FAILURE() << "Language.ini lacks " << key;
    SuiteRootTest::TearDown();
  }
  std::string folder;
  Startup s;
};

TEST_F(StartupTest, TheCommandLineDocumentBecomesOrExtendsTheDocumentTiff) {
  EXPECT_EQ(documentOfCommandLine("\"C:\\My Docs\\a b.tif\""), "C:\\My Docs\\a b.tif");
  EXPECT_EQ(documentOfCommandLine("\"half.tif"), "\"half.tif");
  EXPECT_EQ(documentOfCommandLine("\""), "\"");
  Script script;
  const std::string doc = rootPath("letter one.tif");
  testing::writeBilevelTiff(doc, 1700, 2200, 200, 200, 2);
  s.settings.commandDocument = doc;
  ASSERT_TRUE(s.prepareCommandLineDocument());
  const std::string target = s.settings.documentTiff();
  EXPECT_EQ(pageCount(s.sheetKit, target), 2);
  EXPECT_EQ(s.settings.tiffFileLength, fs::file_size(target));
  EXPECT_EQ(s.sheetKit.tiffCheck(target.c_str()), 1);
  // The fitted pages are appended after the pages already there.
  testing::writeBilevelTiff(doc, 1728, 1000, 200, 200, 3);
  ASSERT_TRUE(s.prepareCommandLineDocument());
  EXPECT_EQ(pageCount(s.sheetKit, target), 5);
  EXPECT_EQ(s.settings.tiffFileLength, fs::file_size(target));
  EXPECT_FALSE(fs::exists(s.settings.commonFolder + "/tmpB.tif"));
  EXPECT_FALSE(fs::exists(s.settings.commonFolder + "/tmp.tif"));
  EXPECT_TRUE(script.asked().empty());
  // Without a document there is nothing to do.
  s.settings.commandDocument.clear();
  EXPECT_TRUE(s.prepareCommandLineDocument());
}

TEST_F(StartupTest, AnUnusableDocumentShowsOneBoxAndLeavesTheDocumentTiff) {
  const std::string target = s.settings.documentTiff();
  testing::writeBilevelTiff(target, 1728, 500, 200, 200, 1);
  const auto before = testkit::readFile(target);
  ASSERT_TRUE(testkit::writeFile(rootPath("note.txt"), "not a fax page"));
  s.settings.commandDocument = rootPath("note.txt");
  Script script;
  script.messageBox(plat::ui::id::Ok);
  EXPECT_FALSE(s.prepareCommandLineDocument());
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, s.labels.get("Message71") + "\n" + rootPath("note.txt"));
  EXPECT_EQ(script.asked()[0].caption, s.labels.get("FormCaption"));
  EXPECT_EQ(script.asked()[0].style, plat::ui::mb::IconWarning);
  EXPECT_EQ(testkit::readFile(target), before);
  // While another instance shows the box, this one shows none.
  testkit::ToolProcess holder;
  ASSERT_TRUE(holder.start({helperPath("dispatcher_lock_holder"), kErrorMessageObject}));
  ASSERT_EQ(holder.readLine(10s), "held");
  EXPECT_FALSE(s.prepareCommandLineDocument());
  EXPECT_EQ(script.asked().size(), 1u);
  // The lock is free again afterwards.
  holder.closeInput();
  EXPECT_EQ(holder.wait(10s), 0);
  int32_t wait = 0;
  int32_t handle = s.sheetKit.createObject(s.settings.objectName.c_str(), &wait);
  EXPECT_GT(handle, 0);
  s.sheetKit.releaseObject(&handle);
}

// A send whose sender process ended between a row's entry and its release
// left the row entered: the next start fails it and names its recipient;
// the row of a sender still at work (this process) stays as it is.
TEST_F(StartupTest, RowsASenderLeftEnteredWhenItEndedAreNamedAtTheNextStart) {
  const std::string out = s.settings.outFolder();
  ASSERT_TRUE(plat::path::ensureFolder(out));
  auto enter = [&](const std::string& name, const std::string& number) {
    SendJobValues v;
    v.pages = 1;
    v.name = name;
    v.dialString = number;
    const int32_t lone = 0;
    return s.journal.createRecord(out.c_str(), sendJobRecord(v).c_str(), &lone);
  };
  for (const auto& [name, number] : {std::pair{"Ann Killed", "0111"}, std::pair{"", "0222"}}) {
    const pid_t sender = ::fork();
    if (sender == 0) ::_exit(enter(name, number) > 0 ? 0 : 1);
    int status = -1;
    ASSERT_EQ(::waitpid(sender, &status, 0), sender);
    ASSERT_EQ(status, 0);
  }
  const int32_t own = enter("Own Row", "0333");
  ASSERT_GT(own, 0);
  Script script;
  script.messageBox(plat::ui::id::Ok);
  s.tellLeftRows();
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, s.labels.get("Message80") + "\nAnn Killed\n0222");
  EXPECT_EQ(script.asked()[0].style, plat::ui::mb::Ok | plat::ui::mb::IconWarning);
  const std::string journal = out + "/SndLogbook.mdb";
  EXPECT_EQ(testkit::runTool({"sqlite3", "-readonly", journal, "SELECT RecId, Status, ErrCode FROM T_OutLog"}).out,
            "1|16|-402\n2|16|-402\n3|3|0\n");
  // Told once: the next start finds nothing left.
  s.tellLeftRows();
  EXPECT_EQ(script.asked().size(), 1u);
}

// A sender killed part-way through a send leaves the recipients it never
// came to in its send note: the next start names them after the rows it
// left entered, and the note goes.  The recipient being entered is named
// once: with its row when the journal gave it one (a left row other than
// the one the note says was entered last), else with the note, whatever
// other recipient has the same number.  The note of a send still running
// is left alone.
TEST_F(StartupTest, RecipientsAKilledSendNeverEnteredAreNamedAtTheNextStart) {
  const std::string out = s.settings.outFolder();
  ASSERT_TRUE(plat::path::ensureFolder(out));
  ASSERT_TRUE(plat::path::ensureFolder(s.settings.commonFolder));
  const SendNote note = s.sendNote();
  const QueueRecipient ann{"Ann", "0111"}, bo{"Bo Never", "0222"}, number{"", "0333"}, cid{"Cid", "0111"};
  struct Case {
    const char* what;
    std::vector<QueueRecipient> entered;  // rows entered, the last one left
    std::vector<QueueRecipient> unentered;
    size_t next;
    bool noteAfter;           // the note written after the rows' entry
    std::string rows, never;  // as the box names them
  } const cases[] = {
      {"killed as the next row was entered", {ann}, {ann, bo, number}, 0, false, "Ann", "Bo Never\n0333"},
      {"a refused row with the same number before it", {cid}, {ann, bo, cid}, 2, false, "Cid", "Ann\nBo Never"},
      {"killed before the next row, of the same number", {ann}, {cid, bo}, 0, true, "Ann", "Cid\nBo Never"},
      {"killed before the first row", {}, {ann, bo}, 0, true, "", "Ann\nBo Never"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pid_t sender = ::fork();
    if (sender == 0) {
      // The note as it stood when the sender ended.
      SendNote::Content content{c.unentered, c.next, 0};
      bool ok = c.noteAfter || note.write(content);
      for (const QueueRecipient& r : c.entered) {
        SendJobValues v;
        v.pages = 1;
        v.name = r.name;
        v.dialString = r.dialString;
        const int32_t lone = 0;
        content.lastRowId = s.journal.createRecord(out.c_str(), sendJobRecord(v).c_str(), &lone);
        ok = ok && content.lastRowId > 0;
      }
      ok = ok && (!c.noteAfter || note.write(content));
      ::_exit(ok ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(sender, &status, 0), sender);
    ASSERT_EQ(status, 0);
    Script script;
    script.messageBox(plat::ui::id::Ok);
    s.tellLeftRows();
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text, (c.rows.empty() ? "" : s.labels.get("Message80") + "\n" + c.rows + "\n\n") +
                                          s.labels.get("Message84") + "\n" + c.never);
    EXPECT_FALSE(fs::exists(note.path()));
  }
  // A note alone, of this process's send: nothing told, the note kept.
  ASSERT_TRUE(note.write({{bo}}));
  Script script;
  s.tellLeftRows();
  EXPECT_TRUE(script.asked().empty());
  EXPECT_TRUE(fs::exists(note.path()));
  note.remove();
}

TEST_F(StartupTest, TheFreeSpaceCheckAsksTheFolderItself) {
  Script script;
  EXPECT_TRUE(s.checkFreeSpace(folder, 0));  // FreeSpace0 = 1 thousand bytes
  script.messageBox(plat::ui::id::Ok);
  EXPECT_FALSE(s.checkFreeSpace(rootPath("no/such/folder"), 0));
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, s.labels.get("Message60") + "\n" + rootPath("no/such/folder"));
  EXPECT_EQ(script.asked()[0].caption, s.labels.get("MessageCaption9"));
  // The answers of a full disk by check kind, and what reaches the check.
  static int32_t limitAsked = 0, unitAsked = 0;
  s.sheetKit.systemFreeSpace = [](const char*, int32_t* limit, int32_t* unit) -> int32_t {
    limitAsked = *limit;
    unitAsked = *unit;
    return -1;
  };
  ASSERT_TRUE(testkit::writeFile(s.settings.dedidCfg, "[initialization]\nFreeSpace2=250\nFreeSpace3=2.5\n"));
  script.messageBox(plat::ui::id::Ok).messageBox(plat::ui::id::Ok);
  EXPECT_FALSE(s.checkFreeSpace(folder, 2));
  EXPECT_EQ(limitAsked, 250);
  EXPECT_EQ(unitAsked, 2);
  EXPECT_FALSE(s.checkFreeSpace(folder, 3));
  EXPECT_EQ(limitAsked, 1000);  // not a whole number: the default
  ASSERT_EQ(script.asked().size(), 3u);
  EXPECT_EQ(script.asked()[1].text, s.labels.get("Message59"));
  EXPECT_EQ(script.asked()[2].text, s.labels.get("Message63"));
  EXPECT_EQ(script.asked()[2].style, plat::ui::mb::IconWarning);
}

// The fetch through the real chain: FaxProto and FaxSteps from the chain's
// program folder, the simulated device behind the port server.
class FetchTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    ASSERT_TRUE(chain.start(root(), devsim::ChainOptions{})) << chain.error();
    // The port server writes the capability tables it is answered.
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine, chain.installed.mfpSubkey, key),
              plat::registry::Result::Ok);
    key.setDword("Output Timer", 30);
    s.settings.directoryPath = chain.installed.folder;
    lists.abbreviated = {{"06-1234", "OSAKA"}};
    devsim::ServeAddressLists(*chain.fax, lists);
  }
  void TearDown() override {
    chain.stop();
    StartupTest::TearDown();
  }
  devsim::DeviceChain chain;
  devsim::AddressLists lists;
  std::vector<int32_t> pauses;
  std::function<void(int32_t)> record = [this](int32_t ms) { pauses.push_back(ms); };
};

TEST_F(FetchTest, TheListsAreFetchedAndTheCapabilitiesReadFromTheDevicesTable) {
  // The port server writes the device's capability table when a program
  // asks for the capabilities, as the port controller does at its start.
  {
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(::chdir(chain.installed.folder.c_str()), 0);
    plat::Library proto = plat::Library::load(chain.folder("FaxProto.dll"));
    ASSERT_TRUE(proto) << proto.error();
    auto start = proto.function<faxproto::MfpCtlStartFn>("MfpCtlStart");
    auto devCap = proto.function<faxproto::MfpCtlGetDevCapFn>("MfpCtlGetDevCap");
    auto end = proto.function<faxproto::MfpCtlEndFn>("MfpCtlEnd");
    ASSERT_TRUE(start && devCap && end);
    uint8_t caps[faxproto::kDevCapSize] = {};
    EXPECT_EQ(start(), 0) << chain.log();
    EXPECT_EQ(devCap(caps), 0) << chain.log();
    EXPECT_EQ(end(), 0);
    ASSERT_EQ(::chdir(here), 0);
  }
  s.settings.mfpDataPath = chain.installed.folder;
  Script script;
  EXPECT_TRUE(s.fetchDevicePhoneBook(record));
  EXPECT_TRUE(pauses.empty());
  EXPECT_EQ(testkit::readFile(chain.folder("DevPhone.csv")), "OSAKA\t06,1234\r\n");
  const std::string table = testkit::readFile(chain.folder("LCAPA.TBL"));
  ASSERT_GE(table.size(), 27u) << "the port server wrote no capability table";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.capabilities[i], (uint8_t(table[22]) >> (4 + i)) & 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.capabilities[4 + i], (uint8_t(table[26]) >> i) & 1);
  EXPECT_TRUE(script.asked().empty());
}

// The device's list as the start-up fetches it, imported by the panel's
// start-up into the phone book it then shows.
TEST_F(FetchTest, TheFetchedListBecomesPhoneBookEntriesThroughThePanel) {
  testing::makeProgramFolder(folder);
  lists.abbreviated = {{"06-1234", "OSAKA"}, {"03-5555", "O'Brien"}};
  lists.oneTouch = {{"06-1234", "Twice"}};
  devsim::ServeAddressLists(*chain.fax, lists);
  ASSERT_TRUE(s.fetchDevicePhoneBook(record));
  s.settings.connectedForm = "Client";
  plat::profile::writeString("Option", "CrossFile", "", s.settings.sendOptions);  // no sheet to look for
  testkit::qtApp();
  Script script;
  SendPanel panel(s);
  EXPECT_TRUE(script.asked().empty());
  std::vector<std::string> names;
  for (size_t i = 0; i < panel.phonebook().size(); ++i)
    names.push_back(panel.phonebook().shown(i, kColName) + "|" + panel.phonebook().shown(i, kColFax));
  EXPECT_EQ(names, (std::vector<std::string>{"O'Brien|03,5555", "OSAKA|06,1234"}));
  EXPECT_FALSE(fs::exists(plat::path::join(folder, "DevPhone.csv")));
  plat::db::Database db;
  ASSERT_EQ(plat::db::Database::open(s.settings.database, db), plat::db::Result::Ok);
  plat::db::Value folders;
  ASSERT_EQ(db.scalar("SELECT group_concat(foldaid) FROM datPhonebook WHERE tourokuid > 0", {}, folders),
            plat::db::Result::Ok);
  EXPECT_EQ(folders.asText(), "106,106");
}

TEST_F(FetchTest, ABusyDeviceIsAskedRetryPlusOneTimesWithPauses) {
  chain.fax->with([](devsim::FaxState& st) { st.fail(mfp::DirectChOpen, 133, 0, 100); });
  const size_t before = chain.device->runs(mfp::EndSession);
  EXPECT_FALSE(s.fetchDevicePhoneBook(record));
  EXPECT_EQ(chain.device->runs(mfp::EndSession) - before, 3u);  // retry 2
  EXPECT_EQ(pauses, (std::vector<int32_t>{50, 50, 50}));
}

TEST_F(FetchTest, AFailureOtherThanBusyStopsAtOnce) {
  chain.fax->with([](devsim::FaxState& st) { st.fail(mfp::StartSession, 140, 0, 100); });
  const size_t before = chain.device->runs(mfp::StartSession);
  EXPECT_FALSE(s.fetchDevicePhoneBook(record));
  EXPECT_EQ(chain.device->runs(mfp::StartSession) - before, 1u);
  EXPECT_TRUE(pauses.empty());
  // No table where the settings say: all flags 0 and Message25.
  s.settings.mfpDataPath = rootPath("empty");
  Script script;
  script.messageBox(plat::ui::id::Ok);
  s.readDeviceCapabilities();
  EXPECT_EQ(s.capabilities, DeviceCapabilityFlags{});
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, s.labels.get("Message25"));
  EXPECT_EQ(script.asked()[0].caption, s.labels.get("MessageCaption7"));
}

// The port server writes no table over a port it cannot open: the box
// tells why when the session start knew it, and the fetch stops at once.
TEST_F(FetchTest, AnUnreadableTableOverARefusedPortSaysWhy) {
  s.settings.mfpDataPath = rootPath("empty");
  const std::string device = plat::port::nativeDevice("COM5");
  ASSERT_FALSE(device.empty());
  const std::string denied = testkit::deniedDeviceFile(plat::path::suiteRoot());
  const struct {
    const char* name;
    bool closed;  // the port names a device file closed to the user; else another program holds the device's
    const char* why;
  } cases[] = {{"held by another program", false, "Message86"}, {"closed to the user", true, "Message85"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.closed && denied.empty()) continue;  // no file here that this user may not open
    plat::port::SerialPort held;
    if (c.closed) ASSERT_TRUE(plat::port::registerPort("COM5", denied));
    else ASSERT_TRUE(held.open("COM5"));
    pauses.clear();
    Script script;
    script.messageBox(plat::ui::id::Ok);
    EXPECT_FALSE(s.fetchDevicePhoneBook(record));
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(s.capabilities, DeviceCapabilityFlags{});
    ASSERT_EQ(script.asked().size(), 1u);
    EXPECT_EQ(script.asked()[0].text, s.labels.get("Message25") + "\n" + s.labels.get(c.why));
    ASSERT_TRUE(plat::port::registerPort("COM5", device));
  }
}

// The program itself, from a program folder of its own.
class ProgramTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    testing::makeProgramFolder(folder);
    // A PC without the port controller and no remembered cover sheet: the
    // panel opens without a box.
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine, testing::kFaxKey, key),
              plat::registry::Result::Ok);
    key.setString("Connected Form", "Client");
    plat::profile::writeString("Option", "CrossFile", "", plat::path::join(folder, "SDset.lst"));
  }
  void TearDown() override {
    for (auto& p : started) {
      if (p.running()) p.terminate(1);
      p.wait(5000);
    }
    StartupTest::TearDown();
  }
  // `display`: "DISPLAY=:N" of an X server to show on; none, offscreen.
  plat::process::Process& start(const std::string& document, const char* answers = nullptr,
                                const std::string& display = {}) {
    std::vector<std::string> env;
    for (std::string& v : plat::process::currentEnvironment())
      if (v.rfind("NORVALENT_PROGRAM_DIR=", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
          v.rfind(plat::ui::script::kAnswersVariable, 0) != 0 && (display.empty() || v.rfind("DISPLAY=", 0) != 0))
        env.push_back(std::move(v));
    env.push_back(display.empty() ? "QT_QPA_PLATFORM=offscreen" : "QT_QPA_PLATFORM=xcb");
    if (!display.empty()) env.push_back(display);
    env.push_back("NORVALENT_PROGRAM_DIR=" + folder);
    if (answers) env.push_back(std::string(plat::ui::script::kAnswersVariable) + "=" + answers);
    plat::process::StartOptions options;
    options.environment = env;
    std::vector<std::string> args{folder + "/Dispatcher"};
    if (!document.empty()) args.push_back(document);
    plat::process::Process p;
    EXPECT_EQ(plat::process::Process::start(args, options, p), plat::ipc::Result::Ok);
    started.push_back(std::move(p));
    return started.back();
  }
  // The window through which a later start finds the process: it stands
  // once the start-up has shown the panel.
  plat::message::HWND windowOf(const plat::process::Process& p) {
    for (plat::message::HWND h : plat::message::enumWindows()) {
      uint32_t pid = 0;
      plat::message::windowThreadProcessId(h, &pid);
      if (pid == p.id()) return h;
    }
    return 0;
  }
  std::deque<plat::process::Process> started;
};

TEST_F(ProgramTest, ASecondStartAddsItsPagesAndHandsOverToTheFirst) {
  auto& first = start("");
  testkit::waitUntil([&] { return windowOf(first) != 0 || !first.running(); }, 30s, 20ms);
  ASSERT_NE(windowOf(first), 0u) << "exit " << first.exitCode();
  const std::string doc = rootPath("scan.tif");
  testing::writeBilevelTiff(doc, 1728, 800, 200, 200, 2);
  auto& second = start(doc);
  ASSERT_TRUE(second.wait(30000).signalled());
  EXPECT_EQ(second.exitCode(), 0u);  // handed over
  EXPECT_EQ(pageCount(s.sheetKit, s.settings.documentTiff()), 2);
  EXPECT_TRUE(first.running());
}

// Ended with no one there to answer (SIGTERM; the window destroyed by
// another client), the program ends at once with its clean-up and asks
// nothing: the unsent pages (handed over by a second start) stay for the
// next run.  A box at the end would abort it offscreen and hold it on X.
TEST_F(ProgramTest, EndedWithoutItsUserItAsksNothingAndKeepsTheUnsentPages) {
  const std::string doc = rootPath("scan.tif");
  testing::writeBilevelTiff(doc, 1728, 800, 200, 200, 2);
  const std::string options = plat::path::join(folder, "SDset.lst");
  const std::string caption = "^" + testing::shippedLabels().get("FormCaption") + "$";
  struct Case {
    const char* how;
    bool onX;
  };
  for (const Case c : {Case{"SIGTERM", false}, Case{"xdotool windowclose", true}}) {
    SCOPED_TRACE(c.how);
    testkit::VirtualDisplay x;
    if (c.onX) {
      if (!testkit::VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb or xdotool";
      ASSERT_TRUE(x.start());
    }
    fs::remove(s.settings.documentTiff());
    auto& p = start("", nullptr, c.onX ? x.environmentEntry() : std::string());
    std::string id;  // the panel's X window
    ASSERT_TRUE(testkit::waitUntil(
        [&] {
          if (c.onX) id = x.xdotool({"search", "--onlyvisible", "--pid", std::to_string(p.id()), "--name", caption}).out;
          return (windowOf(p) != 0 && (!c.onX || !id.empty())) || !p.running();
        },
        30s, 20ms));
    ASSERT_TRUE(p.running()) << "exit " << p.exitCode();
    auto& second = start(doc);
    ASSERT_TRUE(second.wait(30000).signalled());
    ASSERT_EQ(pageCount(s.sheetKit, s.settings.documentTiff()), 2);
    const auto before = fs::file_time_type::clock::now() - 1h;
    fs::last_write_time(options, before);
    if (c.onX) {
      x.xdotool({"windowclose", id.substr(0, id.find('\n'))});
    } else {
      ::kill(pid_t(p.id()), SIGTERM);
    }
    ASSERT_TRUE(p.wait(30000).signalled());
    EXPECT_EQ(p.exitCode(), 0u);
    EXPECT_EQ(pageCount(s.sheetKit, s.settings.documentTiff()), 2);
    EXPECT_GT(fs::last_write_time(options), before);  // the end's clean-up ran
    x.stop();
  }
}

TEST_F(ProgramTest, InstancesStartedAtOnceWithABadDocumentShowOneBox) {
  ASSERT_TRUE(testkit::writeFile(rootPath("bad.tif"), "no TIFF"));
  // One instance shows the box (the holder stands for it): the others end
  // without one.  A box without an answer would abort them.
  testkit::ToolProcess holder;
  ASSERT_TRUE(holder.start({helperPath("dispatcher_lock_holder"), kErrorMessageObject}));
  ASSERT_EQ(holder.readLine(10s), "held");
  auto& a = start(rootPath("bad.tif"), "");
  auto& b = start(rootPath("bad.tif"), "");
  for (auto* p : {&a, &b}) {
    ASSERT_TRUE(p->wait(30000).signalled());
    EXPECT_EQ(p->exitCode(), 1u);
  }
  holder.closeInput();
  ASSERT_EQ(holder.wait(10s), 0);
  // Alone, an instance asks for its box: without an answer it aborts.
  auto& c = start(rootPath("bad.tif"), "");
  ASSERT_TRUE(c.wait(30000).signalled());
  EXPECT_EQ(c.exitCode(), 128u + 6);
  auto& d = start(rootPath("bad.tif"), "1");
  ASSERT_TRUE(d.wait(30000).signalled());
  EXPECT_EQ(d.exitCode(), 1u);
  EXPECT_FALSE(fs::exists(s.settings.documentTiff()));
}

}  // namespace
}  // namespace dispatcher
