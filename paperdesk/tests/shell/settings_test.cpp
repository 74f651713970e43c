// LoadSettings in a fresh suite root: the folders, the defaults of the
// program key, and the binding of the real image libraries.
#include <plat/library.h>
#include <plat/ui/dialog_template.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>

#include <sys/stat.h>

#include "shell_fixture.h"
#include "splash_dlg.h"

namespace {

using paperdesk::AdjunctEntry;
using paperdesk::RetouchEntry;
using paperdesk::ScribeEntry;
namespace script = plat::ui::script;

// stat follows symbolic links, so a link to a folder counts as one. A missing path gives false
// instead of an error.
bool isFolder(const std::string& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A failed getcwd gives an empty string, which matches no folder the tests compare it with.
std::string cwd() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? buf : "";
}

class Settings : public pdtest::ShellTest {
 protected:
  // The Qt application has to exist before LoadSettings runs, because LoadSettings brings up the
  // splash window and Qt widgets need an application object.
  void SetUp() override {
    testkit::qtApp();
    ShellTest::SetUp();
  }
};

// The fixture gives each test a new program folder and suite root, so every value here is a
// default or comes from the shipped Paperdesk.cfg. LoadSettings also changes the working
// directory, which the fixture's TearDown puts back.
TEST_F(Settings, WithoutAProgramKeyEveryFolderIsUnderTheProgramFolder) {
  ASSERT_EQ(app().LoadSettings(), 1);
  const std::string dir = programFolder() + "/";
  EXPECT_EQ(app().directoryPath(), dir);
  EXPECT_EQ(cwd(), programFolder());
  EXPECT_EQ(app().desktopPath(), dir + "Desktop/");
  EXPECT_EQ(app().dustboxPath(), dir + "Dustbox/");
  EXPECT_EQ(app().tempPath(), dir + "Temp/");
  // The shipped file has ExpandFunction=0, so there is no convert path and, as checked below, no
  // Import folder is made.
  EXPECT_EQ(app().convertPath(), "");
  for (const char* f : {"Desktop", "Dustbox", "Temp"}) EXPECT_TRUE(isFolder(dir + f)) << f;
  EXPECT_FALSE(isFolder(dir + "Import"));
  EXPECT_EQ(app().registryKeyNames().programKey(), "SOFTWARE\\RQTN\\Norvalent-QLS\\Document Manager");
  const auto& s = app().settings();
  EXPECT_EQ(s.caption, "Digital Paperdesk");
  EXPECT_EQ(s.majorVer, 2u);
  EXPECT_EQ(s.minorVer, 0u);
  // The shipped file names the program's help page.
  EXPECT_EQ(s.helpFile, dir + "Paperdesk.hlp");
  const auto& w = app().windowSettings();
  EXPECT_TRUE(w.toolBar && w.statusBar);
  EXPECT_EQ(w.viewMode, 0);
  // With no stored position the window has no width, and the view area and columns cannot be
  // derived from it; see kWindowCases.
  EXPECT_EQ(w.right - w.left, 0);
  EXPECT_FALSE(app().viewer().workFolderGiven);
  EXPECT_EQ(app().SetSplashMessage(3), 1);  // the splash window came up first
  EXPECT_EQ(app().splash()->currentMessage(), 3u);
}

// Each entry bound by name, in order, from the libraries the settings name.
template <class E>
void expectBound(const paperdesk::BoundLibrary<E>& lib, size_t count, const std::string& file) {
  // The count comes first and ends the helper on a mismatch, since the loop below indexes entries
  // and names up to count.
  ASSERT_EQ(lib.kCount, count);
  // The settings name a .dll while the loaded file is a .so. Without a slash, rfind gives npos and
  // adding 1 wraps to 0, so the whole name is compared.
  EXPECT_EQ(lib.module.file().substr(lib.module.file().rfind('/') + 1), file);
  const char* const* names = paperdesk::entryNames(E{});
  for (size_t i = 0; i < count; ++i) {
    EXPECT_NE(lib.entries[i], nullptr) << names[i];
    // Looking the name up again proves that slot i holds entry i. A non-null check alone would let
    // two swapped entries pass.
    EXPECT_EQ(lib.entries[i], lib.module.symbol(names[i])) << names[i];
  }
}

TEST_F(Settings, BindsTheRealLibrariesAndStartsTheCommonSubRoutines) {
  ASSERT_EQ(app().LoadSettings(), 1);
  expectBound(app().retouch, 14, "Retouch.so");
  expectBound(app().scribe, 21, "Scribe5.so");
  expectBound(app().adjunct, 28, "Adjunct.so");
  EXPECT_EQ(app().scribe.configPath, programFolder() + "/Scribe.cfg");
  EXPECT_TRUE(app().adjunct.initialised);
  // The library is started: a second start refuses.
  using InitFn = int32_t (*)(const char*);
  EXPECT_EQ(app().adjunct.entry<InitFn>(AdjunctEntry::CommSubRoutinesInit)(app().adjunct.configPath.c_str()), 0);
  // Entry pointers taken from the libraries must not be called after this.
  app().UnloadLibraries();
  EXPECT_FALSE(app().adjunct.module.loaded());
}

// Mixes values that are used, rejected and skipped, to show that each folder falls back on its own
// and that the fallback follows Directory Path, not the program folder.
TEST_F(Settings, FoldersFromTheProgramKey) {
  plat::registry::Key key = programKey();
  key.setString("Directory Path", "C:\\Paperdesk Data");
  // Stored without a final slash and not created here: LoadSettings adds the slash and makes the
  // folder.
  key.setString("Desktop Path", programFolder() + "/Mine");
  key.setString("Temp Path", std::string(300, 'x'));  // too long: absent
  key.setString("Viewer", "viewer %1");
  // An empty value that is present still counts as given, unlike an absent one, so workFolderGiven
  // is expected to be true below.
  key.setString("Viewer work folder", "");
  key.setString("Read-Only viewer", "");
  key.setString("Read-Only viewer work folder", "/w");  // not read without the viewer
  // The fixture links the libraries into the program folder only, while Directory Path now points
  // elsewhere, so each library's folder is named outright.
  for (const char* lib : {"Image correction library Path", "File I/O library path", "Common sub-routines library path"})
    key.setString(lib, programFolder());
  ASSERT_TRUE(plat::path::ensureFolder(plat::path::fromWindows("C:\\Paperdesk Data")));
  ASSERT_EQ(app().LoadSettings(), 1);
  const std::string dir = plat::path::fromWindows("C:\\Paperdesk Data") + "/";
  EXPECT_EQ(app().directoryPath(), dir);
  EXPECT_EQ(cwd() + "/", dir);
  EXPECT_EQ(app().desktopPath(), programFolder() + "/Mine/");
  EXPECT_TRUE(isFolder(programFolder() + "/Mine"));
  EXPECT_EQ(app().dustboxPath(), dir + "Dustbox/");
  // The rejected 300-character value leaves the default name, placed under the new Directory Path.
  EXPECT_EQ(app().tempPath(), dir + "Temp/");
  EXPECT_TRUE(isFolder(dir + "Temp"));
  EXPECT_EQ(app().viewer().command, "viewer %1");
  EXPECT_TRUE(app().viewer().workFolderGiven);
  EXPECT_FALSE(app().viewer().readOnlyWorkFolderGiven);
}

// One row of program key values and the layout expected from them. The columns stand in the order
// name, number of pages, size, type, date, as the row with the widths 1 to 5 shows.
struct WindowCase {
  const char* what;
  std::vector<std::pair<const char*, uint32_t>> values;
  int32_t area;
  std::array<int32_t, 5> columns;
};

class WindowDefaults : public Settings, public ::testing::WithParamInterface<WindowCase> {};

// The order is left, right, top, bottom, so a row's width is the value of kRect[1] less that of
// kRect[0].
const char* kRect[] = {"Window left position", "Window right position", "Window top position",
                       "Window bottom position"};

TEST_P(WindowDefaults, FromTheProgramKey) {
  plat::registry::Key key = programKey();
  for (const auto& [name, v] : GetParam().values) key.setDword(name, v);
  ASSERT_EQ(app().LoadSettings(), 1);
  const auto& w = app().windowSettings();
  EXPECT_EQ(w.documentViewArea, GetParam().area);
  EXPECT_EQ(std::vector(w.columns, w.columns + 5), std::vector(GetParam().columns.begin(), GetParam().columns.end()));
}

// Without a usable stored area, the area is three quarters of the window width: 900 - 100 = 800
// gives 600. A stored area counts only when it is below the width. The column unit is the area
// divided by 8, rounded down, and the name column takes two units: 500 / 8 gives 62, hence 124 and
// not 125. Stored column widths replace these only when all five are present, and then need no
// window. An incomplete rectangle leaves area and derived columns at 0.
const WindowCase kWindowCases[] = {
    {"800 wide", {{kRect[0], 100}, {kRect[1], 900}, {kRect[2], 0}, {kRect[3], 600}}, 600, {150, 75, 75, 75, 75}},
    {"one value missing", {{kRect[0], 100}, {kRect[1], 900}, {kRect[2], 0}}, 0, {0, 0, 0, 0, 0}},
    {"area below the width",
     {{kRect[0], 0}, {kRect[1], 800}, {kRect[2], 0}, {kRect[3], 600}, {"Document view area", 500}},
     500,
     {124, 62, 62, 62, 62}},
    {"area as wide as the window",
     {{kRect[0], 0}, {kRect[1], 800}, {kRect[2], 0}, {kRect[3], 600}, {"Document view area", 800}},
     600,
     {150, 75, 75, 75, 75}},
    {"area without a window", {{"Document view area", 500}}, 0, {0, 0, 0, 0, 0}},
    {"all five columns",
     {{"List view name column size", 1},
      {"List view number of pages column size", 2},
      {"List view size column size", 3},
      {"List view type column size", 4},
      {"List view date column size", 5}},
     0,
     {1, 2, 3, 4, 5}},
    {"four columns are ignored",
     {{kRect[0], 0}, {kRect[1], 800}, {kRect[2], 0}, {kRect[3], 600},
      {"List view name column size", 1},
      {"List view number of pages column size", 2},
      {"List view size column size", 3},
      {"List view type column size", 4}},
     600,
     {150, 75, 75, 75, 75}},
};
// Test names may hold only letters, digits and underscores, so the index is used instead of the
// descriptive text.
INSTANTIATE_TEST_SUITE_P(Cases, WindowDefaults, ::testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The numbers are the values expected after LoadSettings has checked them, not those written to
// the file; expand in particular can lose a bit.
struct CfgCase {
  const char* what;
  std::vector<std::pair<const char*, const char*>> lines;  // shipped line, replacement
  uint32_t major, minor, expand;
  uint8_t debug;
  bool convertFolder;
};

class CfgSettings : public Settings, public ::testing::WithParamInterface<CfgCase> {};

TEST_P(CfgSettings, FromPaperdeskCfg) {
  // The left text must match a whole line of the shipped file, so a changed default there makes
  // replaceLine fail here.
  for (const auto& [from, to] : GetParam().lines) replaceLine(from, to);
  ASSERT_EQ(app().LoadSettings(), 1);
  const auto& s = app().settings();
  EXPECT_EQ(s.majorVer, GetParam().major);
  EXPECT_EQ(s.minorVer, GetParam().minor);
  EXPECT_EQ(s.expandFunction, GetParam().expand);
  EXPECT_EQ(s.debugMode, GetParam().debug);
  // The convert path and the Import folder go together: either both are there or neither is.
  EXPECT_EQ(app().convertPath().empty(), !GetParam().convertFolder);
  EXPECT_EQ(isFolder(programFolder() + "/Import"), GetParam().convertFolder);
}

// Numbers are read up to the first character that is no digit, so "5b" gives 5 and "x" gives 0.
// ExpandFunction is a set of bits: bit 1 needs both a printer name and an INI file, and is dropped
// alone, so 3 without an INI file becomes 2. The debug mode is kept in one byte, so 257 becomes 1.
const CfgCase kCfgCases[] = {
    {"shipped", {}, 2, 0, 0, 0, false},
    {"not numbers", {{"MajorVer=2", "MajorVer=x"}, {"MinorVer=0", "MinorVer=5b"}}, 0, 5, 0, 0, false},
    {"expand 1 without a printer",
     {{"ExpandFunction=0", "ExpandFunction=1"},
      {"ConvertionPrinterDriverName=Norvalent Capture", "ConvertionPrinterDriverName="}},
     2, 0, 0, 0, false},
    {"expand 3 without an INI file",
     {{"ExpandFunction=0", "ExpandFunction=3"},
      {"ConvertionPrinterDriverName=Norvalent Capture", "ConvertionPrinterDriverName=Cap"},
      {"ConvertionPrinterDriverIniFile=capdrv.ini", "ConvertionPrinterDriverIniFile="}},
     2, 0, 2, 0, false},
    {"expand 1 as shipped", {{"ExpandFunction=0", "ExpandFunction=1"}}, 2, 0, 1, 0, true},
    {"expand 1 with both",
     {{"ExpandFunction=0", "ExpandFunction=1"},
      {"ConvertionPrinterDriverName=Norvalent Capture", "ConvertionPrinterDriverName=Cap"},
      {"ConvertionPrinterDriverIniFile=capdrv.ini", "ConvertionPrinterDriverIniFile=cap.ini"}},
     2, 0, 1, 0, true},
    {"debug mode 257", {{"DebugMode=0", "DebugMode=257"}}, 2, 0, 0, 1, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, CfgSettings, ::testing::ValuesIn(kCfgCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Settings, TimesTheCommonSubRoutinesStartAtDebugModeOne) {
  replaceLine("DebugMode=0", "DebugMode=1");
  uint32_t tick = 1000;
  // Set before LoadSettings, which does the timing. Each reading of the counter moves it on by 125
  // ms, so two readings in a row around the library start always give 0.125 sec, whatever the real
  // time taken.
  app().SetClock({[] { return paperdesk::LogStamp{2001, 11, 3, 9, 5, 7, 4}; }, [&] { return tick += 125; }});
  ASSERT_EQ(app().LoadSettings(), 1);
  EXPECT_EQ(testkit::readFile(app().LogFilePath()),
            "[2001/11/03 09:05:07:004]Common Sub-routine Library Initialize\t: \t0.125sec\t\r\n");
}

// Mode 2 does not include the timing line of mode 1. As nothing else is logged during start-up,
// the log file is not even created.
TEST_F(Settings, LevelsAreNotCumulative) {
  replaceLine("DebugMode=0", "DebugMode=2");  // entry lines only: no timing line
  ASSERT_EQ(app().LoadSettings(), 1);
  EXPECT_FALSE(plat::path::exists(app().LogFilePath()));
}

// An empty replacement in lines removes the whole line, while "Name=" keeps the key with an empty
// value. Both kinds of absence are covered.
struct FailCase {
  const char* what;
  std::vector<std::pair<const char*, const char*>> lines;
  const char* named;  // what the message names
  bool standInFolder;
};

class StartFails : public Settings, public ::testing::WithParamInterface<FailCase> {};

TEST_P(StartFails, WithAMessageNamingWhatIsMissing) {
  for (const auto& [from, to] : GetParam().lines) replaceLine(from, to);
  if (GetParam().standInFolder)
    programKey().setString("Image correction library Path", pdtest::testFolder() + "/paperdesk_stand_in");
  // The script must exist before LoadSettings, as it answers the message box that would otherwise
  // wait for a user.
  script::Script s;
  s.messageBox(plat::ui::IDOK, GetParam().named);
  EXPECT_EQ(app().LoadSettings(), 0);
  EXPECT_EQ(s.unanswered(), 0u);
  // Exactly one box means that start-up stops at the first failure. The assertion also guards the
  // index below.
  ASSERT_EQ(s.asked().size(), 1u);
  EXPECT_EQ(s.asked()[0].caption, "Digital Paperdesk");
  EXPECT_NE(app().splash(), nullptr);  // it had appeared
  EXPECT_FALSE(app().adjunct.initialised);
}

// The last two rows tell apart an entry that cannot be found ("CommSubRoutinesInit in") from one
// that was called and refused ("CommSubRoutinesInit("). Retouch.dll loads well enough as a file
// but lacks that entry, and None.cfg is not among the files linked into the program folder.
const FailCase kFailCases[] = {
    {"empty library name", {{"Name=Retouch.dll", "Name="}}, "[Image correction library] Name", false},
    {"missing configuration name", {{"Config=Adjunct.cfg", ""}}, "[Common sub-routine library] Config", false},
    {"missing file", {{"Name=Scribe5.dll", "Name=NoSuchLibrary.dll"}}, "NoSuchLibrary.dll", false},
    {"missing entry", {{"Name=Retouch.dll", "Name=RetouchLacking.dll"}}, "icCalculateBytesOf1Line", true},
    {"a library of another kind", {{"Name=Adjunct.dll", "Name=Retouch.dll"}}, "CommSubRoutinesInit in", false},
    {"common sub-routines that do not start", {{"Config=Adjunct.cfg", "Config=None.cfg"}}, "CommSubRoutinesInit(",
     false},
};
INSTANTIATE_TEST_SUITE_P(Cases, StartFails, ::testing::ValuesIn(kFailCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Settings, AFileWithoutTheLibrarySectionsEndsStartUp) {
  // Plain line feeds are used here, where the shipped file has CR LF; the caption checked below
  // shows that such a file is read too.
  writeConfig("[Document Manager]\nCaption=Paperdesk Test\n");
  script::Script s;
  s.messageBox(plat::ui::IDOK, "[Image correction library] Name");
  EXPECT_EQ(app().LoadSettings(), 0);
  // The caption is read before the libraries are bound, so even this early failure shows the
  // file's own caption. at(0) throws if no box appeared, which fails the test.
  EXPECT_EQ(s.asked().at(0).caption, "Paperdesk Test");
}

}  // namespace
