// The launcher: its pages and hot areas, the country code, the viewers'
// registry look-up, the installers' busy flags, the single-instance name,
// the painted pages and the page loop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <plat/ipc.h>
#include <plat/registry.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>
#include <testkit/wait.h>
#include <testkit/qt_app.h>
#include <plat/path.h>
#include <testkit/tools.h>

#include <menu/launcher_actions.h>
#include <menu/launcher_pages.h>
#include <menu/menu_window.h>

#include <QImage>
#include <QMouseEvent>
#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

namespace reg = plat::registry;
using menu::Hit;
using menu::PageKind;

TEST(MenuPages, StripsPerPageAndInclusiveHotAreas) {
  EXPECT_EQ(menu::pageSpec(PageKind::UsMenu).strips.size(), 5u);
  EXPECT_EQ(menu::pageSpec(PageKind::GeneralMenu).strips.size(), 3u);
  EXPECT_EQ(menu::pageSpec(PageKind::PrinterDriver9x).strips.size(), 4u);
  EXPECT_EQ(menu::pageSpec(PageKind::PrinterDriverNt).strips.size(), 3u);
  EXPECT_EQ(menu::pageSpec(PageKind::Firmware).templateId, 243);
  EXPECT_EQ(menu::pageSpec(PageKind::Firmware).back.result, menu::kBackFirmware);

  struct Case {
    PageKind page;
    int x, y;
    Hit::Kind kind;
    int strip;
  };
  const Case cases[] = {
      {PageKind::UsMenu, 66, 41, Hit::Kind::Strip, 0},   {PageKind::UsMenu, 518, 79, Hit::Kind::Strip, 0},
      {PageKind::UsMenu, 65, 41, Hit::Kind::None, -1},   {PageKind::UsMenu, 519, 79, Hit::Kind::None, -1},
      {PageKind::UsMenu, 100, 40, Hit::Kind::None, -1},  {PageKind::UsMenu, 100, 279, Hit::Kind::Strip, 4},
      {PageKind::Suite, 100, 65, Hit::Kind::None, -1},   {PageKind::Suite, 100, 66, Hit::Kind::Strip, 0},
      {PageKind::Suite, 100, 103, Hit::Kind::Strip, 0},  {PageKind::Suite, 100, 104, Hit::Kind::None, -1},
      {PageKind::Suite, 100, 216, Hit::Kind::Strip, 2},  {PageKind::PrinterDriver9x, 100, 116, Hit::Kind::Strip, 1},
      {PageKind::Suite, 375, 345, Hit::Kind::Back, -1},  {PageKind::Suite, 448, 370, Hit::Kind::Back, -1},
      {PageKind::Suite, 449, 360, Hit::Kind::None, -1},  {PageKind::Suite, 400, 344, Hit::Kind::None, -1},
      {PageKind::Suite, 491, 345, Hit::Kind::Exit, -1},  {PageKind::Suite, 565, 370, Hit::Kind::Exit, -1},
      {PageKind::Suite, 566, 370, Hit::Kind::None, -1},  {PageKind::Suite, 500, 371, Hit::Kind::None, -1},
  };
  for (const Case& c : cases) {
    const Hit h = menu::hitTest(menu::pageSpec(c.page), c.x, c.y);
    EXPECT_EQ(h.kind, c.kind) << c.x << "," << c.y;
    EXPECT_EQ(h.strip, c.strip) << c.x << "," << c.y;
  }
}

TEST(MenuPages, InstallersOfTheCountry) {
  EXPECT_EQ(menu::installerStart(menu::kPrinterDriverSetup, 1).commandLine, menu::cd::kDriverSetupU);
  EXPECT_EQ(menu::installerStart(menu::kPrinterDriverSetup, 2).commandLine, menu::cd::kDriverSetupU);
  EXPECT_EQ(menu::installerStart(menu::kPrinterDriverSetup, 44).commandLine, menu::cd::kDriverSetupB);
  const menu::InstallerStart lpr = menu::installerStart(menu::kLprMonitor, 1);
  EXPECT_EQ(lpr.commandLine, ".\\English\\LPR (Win9x only)\\setup.exe");
  EXPECT_EQ(lpr.folder, ".\\English\\LPR (Win9x only)");
}

TEST(MenuCountry, LocaleTerritoryThroughTheCallingCodes) {
  EXPECT_EQ(menu::callingCodeOf("US"), 1);
  EXPECT_EQ(menu::callingCodeOf("CA"), 2);
  EXPECT_EQ(menu::callingCodeOf("GB"), 44);
  EXPECT_EQ(menu::callingCodeOf("JP"), 81);
  EXPECT_EQ(menu::callingCodeOf("XX"), 0);
  const char* saved[3];
  const char* names[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::string keep[3];
  for (int i = 0; i < 3; ++i) {
    saved[i] = std::getenv(names[i]);
    if (saved[i]) keep[i] = saved[i];
    ::unsetenv(names[i]);
  }
  ::setenv("LANG", "en_GB.UTF-8", 1);
  EXPECT_EQ(menu::localeTerritory(), "GB");
  EXPECT_EQ(menu::countryCode(), 44);
  ::setenv("LC_ALL", "de_DE@euro", 1);
  EXPECT_EQ(menu::countryCode(), 49);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(menu::localeTerritory(), "");
  EXPECT_EQ(menu::countryCode(), 1);
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) {
      ::setenv(names[i], keep[i].c_str(), 1);
    } else {
      ::unsetenv(names[i]);
    }
  }
}

class MenuRegistryTest : public testkit::SuiteRootTest {
 protected:
  static void appPath(const std::string& exe, const std::string& value) {
    reg::Key k;
    ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine,
                               "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + exe, k),
              reg::Result::Ok);
    k.setString("", value);
  }
  static void programFiles(const std::string& value) {
    reg::Key k;
    ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", k),
              reg::Result::Ok);
    k.setString("ProgramFilesDir", value);
  }
};

TEST_F(MenuRegistryTest, ViewersFromAppPathsWithTheVariableRule) {
  EXPECT_EQ(menu::viewerProgram("%ProgramFiles%\\Windows NT\\Accessories\\WORDPAD.EXE", "C:\\Program Files"),
            "C:\\Program Files\\Windows NT\\Accessories\\WORDPAD.EXE");
  EXPECT_EQ(menu::viewerProgram("\"%ProgramFiles%\\Acro\\AcroRd32.exe\" /s", "D:\\P"), "D:\\P\\Acro\\AcroRd32.exe");
  EXPECT_EQ(menu::viewerProgram("/usr/bin/xdg-open", "C:\\Program Files"), "/usr/bin/xdg-open");

  menu::ViewerStart s = menu::viewerCommand(menu::Viewer::WordPad, menu::cd::kSuiteReadme);
  EXPECT_STREQ(s.message, "Please Install the WORDPAD.");
  EXPECT_FALSE(s.commandLine);
  EXPECT_STREQ(menu::viewerCommand(menu::Viewer::AcrobatReader, "x").message, "Please Install the Acrobat Reader.");

  programFiles("C:\\Program Files");
  appPath("WORDPAD.EXE", "%ProgramFiles%\\Windows NT\\Accessories\\WORDPAD.EXE");
  s = menu::viewerCommand(menu::Viewer::WordPad, menu::cd::kSuiteReadme);
  ASSERT_TRUE(s.commandLine);
  EXPECT_EQ(*s.commandLine,
            "\"C:\\Program Files\\Windows NT\\Accessories\\WORDPAD.EXE\" \"./English/VornQLS/enreadme.txt\"");
  // Acrobat Reader: "Acrobat.exe" when "AcroRd32.exe" is missing.
  appPath("Acrobat.exe", "/usr/bin/evince");
  s = menu::viewerCommand(menu::Viewer::AcrobatReader, "a.pdf");
  ASSERT_TRUE(s.commandLine);
  EXPECT_EQ(*s.commandLine, "\"/usr/bin/evince\" \"a.pdf\"");
  appPath("AcroRd32.exe", "/usr/bin/okular");
  EXPECT_EQ(*menu::viewerCommand(menu::Viewer::AcrobatReader, "a.pdf").commandLine, "\"/usr/bin/okular\" \"a.pdf\"");
}

// A CD folder made the current folder for the test.
class MenuCdTest : public MenuRegistryTest {
 protected:
  void SetUp() override {
    MenuRegistryTest::SetUp();
    saved_ = std::filesystem::current_path();
    cd_ = rootPath("cd");
    std::filesystem::create_directories(cd_);
    std::filesystem::current_path(cd_);
  }
  void TearDown() override {
    std::filesystem::current_path(saved_);
    MenuRegistryTest::TearDown();
  }
  // An installer that waits until the file "go" exists and notes its folder.
  void installer(const std::string& relative) {
    const std::string path = cd_ + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(testkit::writeFile(path, "#!/bin/sh\npwd > \"" + cd_ + "/ran." +
                                             std::filesystem::path(path).parent_path().filename().string() +
                                             "\"\nwhile [ ! -e \"" + cd_ + "/go\" ]; do sleep 0.05; done\n"));
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  // Whether an installer has noted its folder (the shell makes the file
  // before the line is in it).
  bool ran(const std::string& folder) const { return testkit::readFile(cd_ + "/ran." + folder).ends_with("\n"); }
  std::filesystem::path saved_;
  std::string cd_;
};

TEST_F(MenuCdTest, AnInstallerRunsOnceAtATimeAndClearsItsFlag) {
  installer("English/VornQLS/Setup/setup.exe");
  installer("English/LPR (Win9x only)/setup.exe");
  menu::Installers installers;
  ASSERT_TRUE(installers.run(menu::kSuiteSoftware, menu::installerStart(menu::kSuiteSoftware, 1)));
  EXPECT_TRUE(installers.busy(menu::kSuiteSoftware));
  EXPECT_FALSE(installers.run(menu::kSuiteSoftware, menu::installerStart(menu::kSuiteSoftware, 1)));
  // Another installer starts meanwhile, in its own folder.
  ASSERT_TRUE(installers.run(menu::kLprMonitor, menu::installerStart(menu::kLprMonitor, 1)));
  ASSERT_TRUE(testkit::waitUntil([&] { return ran("LPR (Win9x only)") && ran("Setup"); }));
  EXPECT_EQ(testkit::readFile(cd_ + "/ran.LPR (Win9x only)"), cd_ + "/English/LPR (Win9x only)\n");
  EXPECT_EQ(testkit::readFile(cd_ + "/ran.Setup"), cd_ + "\n");
  ASSERT_TRUE(testkit::writeFile(cd_ + "/go", ""));
  EXPECT_TRUE(
      testkit::waitUntil([&] { return !installers.busy(menu::kSuiteSoftware) && !installers.busy(menu::kLprMonitor); }));
  // One that cannot be started clears its flag at once.
  ASSERT_TRUE(installers.run(menu::kFirmwareUtility, menu::installerStart(menu::kFirmwareUtility, 1)));
  EXPECT_TRUE(testkit::waitUntil([&] { return !installers.busy(menu::kFirmwareUtility); }));
}

// A desktop whose program for text files notes what it was asked to open;
// no viewer is registered.
class MenuDesktopTest : public MenuCdTest {
 protected:
  void SetUp() override {
    MenuCdTest::SetUp();
    testkit::qtApp();
    const std::string desk = rootPath("desktop");
    for (const char* d : {"/data/applications", "/mime-dirs", "/config", "/bin"})
      std::filesystem::create_directories(desk + d);
    std::filesystem::create_symlink("/usr/share/mime", desk + "/mime-dirs/mime");
    ::setenv("XDG_DATA_DIRS", (desk + "/data:" + desk + "/mime-dirs").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (desk + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (desk + "/config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (desk + "/config").c_str(), 1);
    record_ = desk + "/opened.txt";
    ASSERT_TRUE(testkit::writeFile(desk + "/bin/nv-reader", "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + record_ + "'\n"));
    std::filesystem::permissions(desk + "/bin/nv-reader", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    ::setenv("PATH", (desk + "/bin:" + oldPath_).c_str(), 1);
    ASSERT_TRUE(testkit::writeFile(desk + "/data/applications/nv-reader.desktop",
                                   "[Desktop Entry]\nType=Application\nName=Reader\nExec=nv-reader %f\n"));
    ASSERT_TRUE(
        testkit::writeFile(desk + "/config/mimeapps.list", "[Default Applications]\ntext/plain=nv-reader.desktop\n"));
  }
  void TearDown() override {
    ::setenv("PATH", oldPath_.c_str(), 1);
    MenuCdTest::TearDown();
  }
  std::string record_, oldPath_;
};

TEST_F(MenuDesktopTest, ReadMeFirstOpensTheTextWithTheDesktopsProgram) {
  std::filesystem::create_directories(cd_ + "/English/Fax/AU");
  ASSERT_TRUE(testkit::writeFile(cd_ + "/English/Fax/AU/readme.txt", "Read me first.\n"));
  menu::Launcher launcher(1, false, MENU_ART_DIR);
  plat::ui::script::Script script;  // a box would fail the test: none is answered
  menu::Action readMe;
  readMe.kind = menu::Action::Kind::OpenDocument;
  readMe.viewer = menu::Viewer::WordPad;
  readMe.document = menu::cd::kFaxReadme;
  EXPECT_EQ(launcher.perform(readMe, nullptr), std::nullopt);
  ASSERT_TRUE(testkit::waitUntil([&] { return testkit::readFile(record_).ends_with("\n"); }));
  EXPECT_EQ(testkit::readFile(record_), cd_ + "/English/Fax/AU/readme.txt\n");
  // A document the disc lacks is named in the box.
  readMe.document = ".\\English\\Fax\\AU\\gone.txt";
  script.messageBox(plat::ui::id::Ok, "English/Fax/AU/gone.txt cannot be found");
  EXPECT_EQ(launcher.perform(readMe, nullptr), std::nullopt);
  EXPECT_EQ(script.unanswered(), 0u);
}

// On a suite root that only the installer prepared, from its program folder
// (the launcher's working folder): each Read Me First strip hands the
// registered text viewer a document that is there and reads as one.
TEST_F(MenuCdTest, EveryReadMeFirstOfAnInstalledSuiteIsThere) {
  testkit::qtApp();
  const std::string root = rootPath("suite");
  const testkit::ToolRun setup =
      testkit::runTool({plat::path::join(plat::path::programFolder(), "SuiteSetup"), "--port", "COM1", "--root", root});
  ASSERT_TRUE(setup.ok()) << setup.out << setup.err;
  // The viewer is registered by a bare name found on PATH: the registered
  // path is read to 63 characters, which a test root's path may pass.
  const std::string bin = rootPath("bin"), record = rootPath("opened.txt");
  std::filesystem::create_directories(bin);
  ASSERT_TRUE(testkit::writeFile(bin + "/nv-wordpad", "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + record + "'\n"));
  std::filesystem::permissions(bin + "/nv-wordpad", std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  const std::string oldPath = path ? path : "";
  ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  appPath("WORDPAD.EXE", "nv-wordpad");
  std::filesystem::current_path(root + "/c/Norvalent/Program");
  menu::Launcher launcher(1, false, MENU_ART_DIR);
  plat::ui::script::Script script;  // a box would fail the test: none is answered
  for (const char* document : {menu::cd::kSuiteReadme, menu::cd::kFaxReadme, menu::cd::kFirmwareReadme}) {
    SCOPED_TRACE(document);
    std::filesystem::remove(record);
    menu::Action readMe;
    readMe.kind = menu::Action::Kind::OpenDocument;
    readMe.viewer = menu::Viewer::WordPad;
    readMe.document = document;
    EXPECT_EQ(launcher.perform(readMe, nullptr), std::nullopt);
    ASSERT_TRUE(testkit::waitUntil([&] { return testkit::readFile(record).ends_with("\n"); }));
    std::string opened = testkit::readFile(record);
    opened.pop_back();
    EXPECT_NE(testkit::readFile(opened).find("Read Me First"), std::string::npos) << opened;
  }
  ::setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(MenuRegistryTest, ALaterLauncherEndsWhileTheNameIsHeld) {
  testkit::qtApp();
  plat::ui::ProgramInfo info = menu::LauncherProgram();
  EXPECT_EQ(info.instance.waitMs, 3000) << "a restarting launcher is waited for";
  info.instance.waitMs = 300;
  int argc = 1;
  char program[] = "menu";
  char* argv[] = {program, nullptr};
  plat::ipc::Mutex running;
  ASSERT_EQ(plat::ipc::Mutex::createNew(menu::kInstanceName, false, running), plat::ipc::Result::Ok);
  {
    plat::ui::Application later(argc, argv, info);
    EXPECT_EQ(later.takeInstance(), plat::ui::Application::Start::AlreadyRunning);
  }
  running = plat::ipc::Mutex();
  plat::ui::Application next(argc, argv, info);
  EXPECT_EQ(next.takeInstance(), plat::ui::Application::Start::First);
}

TEST(MenuArtwork, BitmapsHaveTheirSizes) {
  testkit::qtApp();
  menu::Artwork art(MENU_ART_DIR);
  const std::pair<int, QSize> sizes[] = {{252, {585, 380}}, {207, {585, 239}}, {271, {585, 72}}, {267, {585, 70}},
                                         {259, {74, 26}},   {260, {75, 26}},   {239, {460, 40}}, {342, {460, 40}},
                                         {306, {460, 40}}};
  for (const auto& [id, size] : sizes) EXPECT_EQ(art.bitmap(id).size(), size) << id;
  // Normal strips are blue, hover strips yellow.
  const QImage normal = art.bitmap(326).toImage(), hover = art.bitmap(335).toImage();
  EXPECT_GT(qBlue(normal.pixel(5, 20)), qRed(normal.pixel(5, 20)));
  EXPECT_GT(qRed(hover.pixel(5, 20)), qBlue(hover.pixel(5, 20)));
}

class MenuPageTest : public MenuRegistryTest {
 protected:
  void SetUp() override {
    MenuRegistryTest::SetUp();
    testkit::qtApp();
  }
  static void mouse(QWidget& w, QEvent::Type type, int x, int y) {
    QMouseEvent e(type, QPointF(x, y), QPointF(x, y), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
  }
  static void click(QWidget& w, int x, int y) {
    mouse(w, QEvent::MouseButtonPress, x, y);
    mouse(w, QEvent::MouseButtonRelease, x, y);
  }
};

TEST_F(MenuPageTest, HoverAndReleaseInsideAHotArea) {
  menu::Launcher launcher(1, false, MENU_ART_DIR);
  menu::MenuPage page(menu::pageSpec(PageKind::UsMenu), launcher);
  page.show();
  mouse(page, QEvent::MouseMove, 100, 141);
  EXPECT_EQ(page.hoverStrip(), 2);
  mouse(page, QEvent::MouseMove, 100, 140);  // drawn, but outside the hot rows
  EXPECT_EQ(page.hoverStrip(), -1);
  const QImage shot = page.grab().toImage();
  EXPECT_EQ(shot.size(), QSize(585, 380));
  click(page, 100, 140);
  EXPECT_TRUE(page.isVisible());
  click(page, 100, 141);
  EXPECT_FALSE(page.isVisible());
  EXPECT_EQ(page.result(), menu::kResultFaxGateway);

  menu::MenuPage suite(menu::pageSpec(PageKind::Suite), launcher);
  suite.show();
  click(suite, 400, 360);
  EXPECT_EQ(suite.result(), menu::kBackSuite);
}

TEST_F(MenuPageTest, ManualAndReadMeChoices) {
  menu::Launcher launcher(1, true, MENU_ART_DIR);
  plat::ui::script::Script script;
  menu::Action manual, readMe;
  manual.kind = menu::Action::Kind::SuiteManual;
  readMe.kind = menu::Action::Kind::ReadMeChoice;
  // Without a reader the model is not asked.
  script.messageBox(plat::ui::id::Ok, "Please Install the Acrobat Reader.");
  EXPECT_EQ(launcher.perform(manual, nullptr), std::nullopt);
  script.messageBox(plat::ui::id::Ok, "Please Install the WORDPAD.");
  EXPECT_EQ(launcher.perform(readMe, nullptr), std::nullopt);
  EXPECT_EQ(script.unanswered(), 0u);

  menu::ChoiceDialog d("Norvalent-QLS", "Model Selection", "TALViO series", "Telvora series", "Please choose a model.",
                       nullptr);
  d.show();
  script.messageBox(plat::ui::id::Ok, "Please choose a model.");
  d.confirm();
  EXPECT_TRUE(d.isVisible());
  d.choose(1);
  d.confirm();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.choice(), 1);
}

TEST_F(MenuPageTest, TheLoopFollowsResultsAndBackResults) {
  for (const bool us : {true, false}) {
    menu::Launcher launcher(us ? 1 : 44, false, MENU_ART_DIR);
    std::vector<PageKind> shown;
    std::vector<int> answers = us ? std::vector<int>{menu::kResultFaxGateway, menu::kBackFaxGateway,
                                                     menu::kResultPrinterDriver, menu::kBackPrinterDriver,
                                                     menu::kResultFirmware, menu::kResultExit}
                                  : std::vector<int>{menu::kResultSuite, menu::kBackSuite, menu::kResultExit};
    size_t next = 0;
    launcher.pageRunner = [&](PageKind k) {
      shown.push_back(k);
      return answers.at(next++);
    };
    launcher.menuLoop();
    if (us) {
      EXPECT_THAT(shown, ::testing::ElementsAre(PageKind::UsMenu, PageKind::FaxGateway, PageKind::UsMenu,
                                                PageKind::PrinterDriverNt, PageKind::UsMenu, PageKind::Firmware));
    } else {
      EXPECT_THAT(shown, ::testing::ElementsAre(PageKind::GeneralMenu, PageKind::Suite, PageKind::GeneralMenu));
    }
  }
  // A 9x launcher would show the four-strip driver page; Enter's 1 ends it.
  menu::Launcher old(1, true, MENU_ART_DIR);
  EXPECT_EQ(old.pageAfterMenu(menu::kResultPrinterDriver), PageKind::PrinterDriver9x);
  EXPECT_EQ(old.pageAfterMenu(1), std::nullopt);
  EXPECT_EQ(old.pageAfterMenu(menu::kResultRestart), std::nullopt);
}

}  // namespace
