// The designer window driven by real menu commands and pointer moves: the
// sheet of the command line opened at the first activation, zoom, grid and
// status bar from the menus, the cursor display, the placement kept per
// user, the exit with its save question and hand-off flags, a sheet that
// the fax sender's renderer accepts, and a screenshot.  The program as a
// process: the missing database, and a second copy beside a first one.
#include "support.h"

#include <coverlet/designer/designer_window.h>
#include <coverlet/designer/sheet_dialogs.h>

#include <plat/db.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/ui/application.h>
#include <plat/profile.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/script_env.h>
#include <plat/ui/script_frame.h>
#include <plat/ui/testing.h>
#include <plat/ui/user_settings.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace coverlet::designer::testing {
namespace {

namespace fs = std::filesystem;
using plat::ui::script::FrameDriver;
using plat::ui::script::Script;

constexpr const char* kSheetName = "my sheet.psf";  // an inner blank, as the fax sender passes it

std::string sampleSheet() {
  return "[FILEINFO]\r\ntifffile=\r\nSize=02340\r\n"
         "[H_SEL]\r\nTOP0=120\r\nLEFT0=100\r\nWIDTH0=500\r\nHEIGHT0=50\r\nFONTNAME0=Sans\r\nFONTSIZE0=14\r\n"
         "[S_SEL]\r\nTOP1=260\r\nLEFT1=100\r\nWIDTH1=700\r\nHEIGHT1=50\r\nFONTNAME1=Sans\r\nFONTSIZE1=14\r\n"
         "[DATESEL]\r\nTOP0=60\r\nLEFT0=1200\r\nWIDTH0=420\r\nHEIGHT0=40\r\nDATESTYLE0=23\r\nFONTNAME0=Sans\r\n"
         "FONTSIZE0=12\r\n"
         "[FREESEL]\r\nTOP0=420\r\nLEFT0=100\r\nWIDTH0=1400\r\nHEIGHT0=120\r\nTEXT00=Cover sheet\r\nTEXT_C0=1\r\n"
         "FONTNAME0=Sans\r\nFONTSIZE0=28\r\nSTYLE0=1\r\n"
         "[COMMENT]\r\nTOP0=700\r\nLEFT0=100\r\nWIDTH0=1500\r\nHEIGHT0=800\r\nFONTNAME0=Sans\r\nFONTSIZE0=12\r\n"
         "[LINE]\r\nSX0=80\r\nEX0=1640\r\nSY0=620\r\nEY0=620\r\nWIDTH0=4\r\nSTYLE0=1\r\n"
         "[SHAPE]\r\nTop0=40\r\nLeft0=40\r\nHeight0=2200\r\nWidth0=1640\r\nStyle0=0\r\nLwidth0=4\r\nLstyle0=1\r\n"
         "Fstyle0=1\r\n"
         "[OBJCOUNT]\r\nDateselct=1\r\nFreeselct=1\r\nImagect=0\r\nLinect=1\r\nShapect=1\r\n";
}

class WindowTest : public WindowFixture {
 public:
  void SetUp() override {
    WindowFixture::SetUp();
    writeSheet(kSheetName, sampleSheet());
  }
  DesignerWindow& open(const std::string& commandLine = kSheetName) { return WindowFixture::open(commandLine); }
  std::optional<std::string> stored(const char* key) {
    return plat::ui::userSetting(DesignerWindow::kProgramTitle, DesignerWindow::kSettingsSection, key);
  }
  std::string handoff(const char* key) {
    return plat::profile::getText("VorurData", key, "none", program.handoffIniPath);
  }
};

TEST_F(WindowTest, OpensTheSheetOfTheCommandLineAtTheFirstActivation) {
  DesignerWindow& w = open();
  SheetModel& m = w.model();
  EXPECT_EQ(m.sheetName, kSheetName);
  EXPECT_EQ(w.windowTitle().toStdString(), program.labels.get(1) + " " + kSheetName);
  EXPECT_TRUE(m.sheetSaved);
  EXPECT_TRUE(m.senderChecked[0]);
  EXPECT_TRUE(m.recipientChecked[1]);
  EXPECT_TRUE(m.find(Kind::Text3, 100));
  EXPECT_EQ(m.lineCount, 1);
  EXPECT_TRUE(w.program().commandLine.empty());
  w.activate();  // later activations open nothing
  EXPECT_EQ(m.dateFrameCount, 1);
}

TEST_F(WindowTest, AMissingSheetLeavesAnEmptyDesigner) {
  Script script;
  script.messageBox(plat::ui::id::Ok, program.labels.get(152));
  DesignerWindow& w = open("none.psf");
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(w.model().sheetName, "");
  EXPECT_EQ(w.windowTitle().toStdString(), program.labels.get(1) + " ");
  EXPECT_TRUE(w.model().sheetSaved);
}

TEST_F(WindowTest, ZoomGridAndStatusBarFromTheMenus) {
  DesignerWindow& w = open();
  SheetModel& m = w.model();
  const float top = m.find(Kind::Text2, 100)->top;
  FrameDriver(w).chooseMenuCommand(DesignerWindow::IdZoom + 2);
  settle();
  EXPECT_EQ(m.zoomFactor, 0.25f);
  EXPECT_FLOAT_EQ(m.find(Kind::Text2, 100)->top, top / 2);
  EXPECT_EQ(w.canvas()->width(), 432);
  FrameDriver(w).chooseMenuCommand(DesignerWindow::IdGrid + 3);
  FrameDriver(w).chooseMenuCommand(DesignerWindow::IdZoom + 0);
  settle();
  EXPECT_EQ(m.gridPitchPixels, 1.0f);
  EXPECT_EQ(m.zoomQuarters, 4);
  EXPECT_GT(w.vScroll()->maximum(), 0);

  FrameDriver(w).chooseMenuCommand(DesignerWindow::IdView + 2);
  settle();
  EXPECT_TRUE(w.statusPanes()->isVisible());
  const int before = w.canvas()->height();
  EXPECT_LT(before + 0, w.centralWidget()->height());
  // 400 x 987 pixels at 1:1 over the page: 5.0 and 12.3 cm.
  w.vScroll()->setValue(900);
  settle();
  EXPECT_EQ(m.vScroll(), 900);
  QTest::mouseMove(w.canvas(), QPoint(400, 87));
  settle();
  EXPECT_EQ(w.statusText(), "X : Y 5.0 : 12.3");
}

TEST_F(WindowTest, PlacementIsKeptPerUserAndTheWindowStateOnlyWritten) {
  EXPECT_FALSE(stored("MainWidth"));
  DesignerWindow& w = open();
  // The stored rectangle is the outer one.
  EXPECT_EQ(w.toTwips(w.frameGeometry().width()), w.toTwips(w.toPixels(9840)));
  w.resize(w.width() + 40, w.height() + 30);
  settle();
  EXPECT_EQ(stored("MainWState"), "0");
  const auto width = stored("MainWidth");
  ASSERT_TRUE(width);
  w.showMaximized();
  settle();
  EXPECT_EQ(stored("MainWState"), "2");
  EXPECT_EQ(stored("MainWidth"), width);
}

TEST_F(WindowTest, ExitAsksAboutAChangedSheet) {
  struct Case {
    int answer;
    bool closes;
  };
  for (const Case c : {Case{plat::ui::id::Cancel, false}, Case{plat::ui::id::No, true}}) {
    plat::profile::writeString("VorurData", nullptr, nullptr, program.handoffIniPath);
    DesignerWindow& w = open();
    w.model().paperCommand(1);  // a change
    Script script;
    script.messageBox(c.answer, program.labels.get(151));
    EXPECT_EQ(w.close(), c.closes);
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(handoff("US_Flg"), c.closes ? "0" : "none");
    EXPECT_EQ(handoff("SF_Flg"), c.closes ? "0" : "none");
    if (!c.closes) {
      Script quiet;
      quiet.messageBox(plat::ui::id::No);
      w.close();
    }
  }
}

// A logout while the group list stands open over a changed sheet:
// the dialog is cancelled, no one is asked to save, and the window closes
// with the changed sheet kept in a new file of the user's unsent-edits
// folder that only the user may read.  The sheet's own file stays as it
// was; the hand-off flags are written as at any exit.
TEST_F(WindowTest, ALogoutAtTheGroupListKeepsTheChangedSheetInANewFileOfItsOwn) {
  int argc = 1;
  char arg0[] = "Coverlet";
  char* argv[] = {arg0, nullptr};
  plat::ui::Application app(argc, argv,
                            {.name = "CoverletLogoutProbe", .instance = {.later = plat::ui::InstanceRule::Later::End}});
  ASSERT_EQ(app.start(), plat::ui::Application::Start::First);
  app.closeOnSignals();
  DesignerWindow& w = open();
  app.markMainWindow(&w);
  w.model().paperCommand(2);  // a change: Letter
  const std::string sheetFile = plat::path::join(common, kSheetName);
  const std::string before = testkit::readFile(sheetFile);
  // The logout comes once the dialog stands open over the window.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
    const QWidget* asking = QApplication::activeModalWidget();
    if (!asking || asking == &w) return;
    watch.stop();
    ::raise(SIGTERM);
  });
  watch.start(10);
  Script script;  // no answers: a box or question would fail the test
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(w.command(DesignerWindow::IdFile + 5));  // the group list
  EXPECT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents();
    return !w.isVisible();
  }));
  const std::string told = ::testing::internal::GetCapturedStderr();
  app.markMainWindow(nullptr);
  EXPECT_NE(told.find("The session ends: \"" + program.labels.get(84) + "\" is cancelled.\n"), std::string::npos)
      << told;
  const QStringList kept = QDir(QString::fromStdString(plat::path::suiteFolder("unsent"))).entryList(QDir::Files);
  ASSERT_EQ(kept.size(), 1) << told;
  const std::string path = plat::path::join(plat::path::suiteFolder("unsent"), kept.front().toStdString());
  EXPECT_TRUE(kept.front().startsWith("Unsent-Coverlet-my sheet-")) << path;
  EXPECT_NE(told.find("The cover sheet not saved was kept in " + path + "\n"), std::string::npos) << told;
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  const ReadResult read = readCoverSheet(path);
  ASSERT_EQ(read.status, ReadStatus::Ok);
  EXPECT_EQ(read.sheet.paper, Paper::Letter);
  EXPECT_EQ(testkit::readFile(sheetFile), before);
  EXPECT_EQ(handoff("US_Flg"), "0");
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(WindowTest, YesSavesTheSheetAndAFailedSaveKeepsTheWindowOpen) {
  DesignerWindow& w = open();
  w.model().paperCommand(2);
  {
    Script script;
    script.messageBox(plat::ui::id::Yes);
    EXPECT_TRUE(w.close());
  }
  const ReadResult saved = readCoverSheet(plat::path::join(common, kSheetName));
  ASSERT_EQ(saved.status, ReadStatus::Ok);
  EXPECT_EQ(saved.sheet.paper, Paper::Letter);
  EXPECT_TRUE(saved.renderable());

  DesignerWindow& again = open();
  again.model().paperCommand(0);
  fs::remove(plat::path::join(common, kSheetName));
  ASSERT_TRUE(plat::path::ensureFolder(plat::path::join(common, kSheetName)));  // cannot be replaced
  Script script;
  script.messageBox(plat::ui::id::Yes).messageBox(plat::ui::id::Ok, program.labels.get(156));
  EXPECT_FALSE(again.close());
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(handoff("US_Flg"), "0");  // from the first exit only
  Script quiet;
  quiet.messageBox(plat::ui::id::No);
  again.close();
}

TEST_F(WindowTest, SavingAnUnnamedSheetAsksForANameAndRegistersIt) {
  plat::db::Database d;
  ASSERT_EQ(plat::db::Database::open(program.databasePath, d), plat::db::Result::Ok);
  // Numbers 0 and 2 are taken: the new sheet gets 1.
  ASSERT_EQ(d.execute("INSERT INTO datCoverlet VALUES (0, 'a.psf', 1, ''), (2, 'b.psf', 1, '')"), plat::db::Result::Ok);
  const auto row = [&](const char* name) {
    std::string out;
    d.forEach("SELECT coverletno, foldaid, syurui FROM datCoverlet WHERE psfname = ?", {name},
              [&](const std::vector<plat::db::Value>& r) {
                out = r[0].asText() + " " + r[1].asText() + " " + r[2].asText();
                return false;
              });
    return out;
  };

  ASSERT_EQ(d.execute("INSERT INTO datFolda VALUES (1, 'Letters', 1)"), plat::db::Result::Ok);

  DesignerWindow& w = open("");
  SheetModel& m = w.model();
  m.addFreeTextFrame()->text = "typed";
  const std::string title = program.labels.get(5);
  {
    // A cancelled name dialog saves nothing and keeps the sheet changed.
    Script script;
    script.dialog(title, [](plat::ui::script::DialogDriver& d) { d.click(plat::ui::IDCANCEL); });
    FrameDriver(w).chooseMenuCommand(DesignerWindow::IdFile + 2);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_TRUE(m.saveCancelled);
  EXPECT_FALSE(m.sheetSaved);
  EXPECT_EQ(row("new sheet.psf"), "");
  {
    Script script;
    script.dialog(title, [](plat::ui::script::DialogDriver& d) {
      plat::ui::script::ControlDriver(d.window(), SheetFileDialog::IdTree).clickTreeItem({0, 0});
      d.type(SheetFileDialog::IdName, "new sheet").click(plat::ui::IDOK);
    });
    FrameDriver(w).chooseMenuCommand(DesignerWindow::IdFile + 2);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_FALSE(m.saveCancelled);
  EXPECT_TRUE(m.sheetSaved);
  EXPECT_EQ(m.sheetName, "new sheet.psf");
  EXPECT_EQ(w.windowTitle().toStdString(), program.labels.get(1) + " new sheet.psf");
  EXPECT_EQ(row("new sheet.psf"), "1 1 ");
  EXPECT_EQ(readCoverSheet(plat::path::join(common, "new sheet.psf")).sheet.freeTexts.size(), 1u);

  // A registered sheet opens with its group and kind, and a save keeps its
  // number; the name is matched without letter case.
  ASSERT_EQ(d.execute("UPDATE datCoverlet SET psfname = 'New Sheet.PSF', foldaid = 3, syurui = 'Memo' "
                      "WHERE coverletno = 1"),
            plat::db::Result::Ok);
  DesignerWindow& again = open("new sheet.psf");
  EXPECT_EQ(again.model().sheetFolderId, 3);
  EXPECT_EQ(again.model().sheetKind, "Memo");
  again.model().paperCommand(1);
  FrameDriver(again).chooseMenuCommand(DesignerWindow::IdFile + 2);
  EXPECT_TRUE(again.model().sheetSaved);
  EXPECT_EQ(row("new sheet.psf"), "1 3 Memo");
}

TEST_F(WindowTest, AFreeTextLineThatItsBoxWrapsIsSavedAsTwoLines) {
  DesignerWindow& w = open("");
  Item& f = *w.model().addFreeTextFrame();
  const std::string text = "A line far too long for its narrow frame";
  f.text = text + "\r\nshort";
  f.width = 120;
  const std::string path = plat::path::join(common, "wrapped.psf");
  ASSERT_TRUE(writePsfFile(w.model(), path, w.services()));
  const ReadResult r = readCoverSheet(path);
  ASSERT_EQ(r.sheet.freeTexts.size(), 1u);
  const std::vector<std::string>& lines = r.sheet.freeTexts[0].lines;
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "short");
  std::string joined;
  for (size_t i = 0; i + 1 < lines.size(); ++i) joined += lines[i];
  EXPECT_EQ(joined, text);  // the breaks lose nothing, not even the blanks
}

// A frame with no width (a file's frame without its width) shows no
// character: its lines are saved as typed, not one character a line.
TEST_F(WindowTest, AFreeTextFrameWithoutWidthKeepsItsLines) {
  DesignerWindow& w = open("");
  Item& f = *w.model().addFreeTextFrame();
  f.text = "zero\r\nwidth";
  const std::string path = plat::path::join(common, "zero.psf");
  for (const float width : {0.0f, 0.5f}) {
    f.width = width;
    ASSERT_TRUE(writePsfFile(w.model(), path, w.services()));
    const ReadResult r = readCoverSheet(path);
    ASSERT_EQ(r.sheet.freeTexts.size(), 1u);
    EXPECT_EQ(r.sheet.freeTexts[0].lines, (std::vector<std::string>{"zero", "width"})) << width;
  }
}

TEST_F(WindowTest, TheDesignersFileIsAcceptedByTheCoverPageRenderer) {
  DesignerWindow& w = open();
  const std::string path = plat::path::join(common, "written.psf");
  ASSERT_TRUE(writePsfFile(w.model(), path, w.services()));
  const RenderedPage page = renderCoverPage(path, rootPath("cover.tif"), CoverFieldRecord{}, CoverFieldRecord{});
  ASSERT_EQ(page.result, 0);
  EXPECT_NE(page.info.find("Image Width: 1728 Image Length: 2287"), std::string::npos) << page.info;
  EXPECT_NE(page.info.find("CCITT Group 3"), std::string::npos) << page.info;
}

TEST_F(WindowTest, ScreenshotOfTheDesignerWithASheetAtHalfSize) {
  DesignerWindow& w = open();
  ASSERT_EQ(w.model().zoomFactor, 0.5f);
  const QImage shot = plat::ui::renderWidget(w);
  ASSERT_FALSE(shot.isNull());
  QDir().mkpath("artefacts");
  EXPECT_TRUE(shot.save("artefacts/coverlet_designer.png"));
}

// ---- the program as a process ----

class ProgramTest : public DesignerTest {
 public:
  void SetUp() override {
    testkit::qtApp();
    DesignerTest::SetUp();
    for (const auto& entry : fs::directory_iterator(buildProgramFolder())) {
      const std::string name = entry.path().filename().string();
      // A database's journal files belong to the database beside them.
      if (fs::exists(fs::path(folder) / name) || name.ends_with("-wal") || name.ends_with("-shm") ||
          name.ends_with("-journal"))
        continue;
      fs::create_symlink(entry.path(), fs::path(folder) / name);
    }
    writeSheet(kSheetName, sampleSheet());
  }
  plat::process::StartOptions options(const std::string& answers = {}) {
    std::vector<std::string> env;
    for (std::string& v : plat::process::currentEnvironment())
      if (v.rfind("NORVALENT_PROGRAM_DIR=", 0) != 0 && v.rfind(plat::ui::script::kAnswersVariable, 0) != 0)
        env.push_back(std::move(v));
    env.push_back("NORVALENT_PROGRAM_DIR=" + folder);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    if (!answers.empty()) env.push_back(std::string(plat::ui::script::kAnswersVariable) + "=" + answers);
    plat::process::StartOptions o;
    o.environment = env;
    return o;
  }
  std::string handoff(const char* key) {
    return plat::profile::getText("VorurData", key, "none", program.handoffIniPath);
  }
  static bool waitEnd(plat::process::Process& p, int seconds) {
    return testkit::waitUntil([&] { return !p.running(); }, std::chrono::seconds(seconds),
                              std::chrono::milliseconds(20));
  }
};

// A sheet is named at the start by its name or, as a shell or file manager
// gives it, by its path in the common folder, however written.
TEST_F(ProgramTest, TheSheetOfTheStartByNameOrByItsPathInTheCommonFolder) {
  const std::string common = plat::path::join(folder, "common");
  const struct {
    std::string given, sheet;
  } cases[] = {
      {"Quick.psf", "Quick.psf"},
      {"My Sheet.psf", "My Sheet.psf"},
      {common + "/Quick.psf", "Quick.psf"},
      {common + "/../common/./Café 日本.psf", "Café 日本.psf"},
      {folder + "/Quick.psf", folder + "/Quick.psf"},  // elsewhere: as given
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(programFor(folder, c.given).commandLine, c.sheet) << c.given;
}

TEST_F(ProgramTest, WithoutTheDatabaseTheProgramSaysSoAndEnds) {
  fs::remove(fs::path(folder) / "DeDid.mdb");
  Script script;
  script.messageBox(plat::ui::id::Ok);
  EXPECT_FALSE(checkDatabase(programFor(folder, "")));
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, program.labels.get(-196) + "\r" + plat::path::join(folder, "DeDid.mdb"));
  EXPECT_EQ(script.asked()[0].caption, program.labels.get(1));

  plat::process::Process p;
  ASSERT_EQ(plat::process::Process::start(std::vector<std::string>{plat::path::join(folder, "Coverlet")}, options("1"), p),
            plat::ipc::Result::Ok);
  ASSERT_TRUE(waitEnd(p, 60));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_EQ(plat::profile::getText("VorurData", "US_Flg", "none", program.handoffIniPath), "none");
}

TEST_F(ProgramTest, ASecondCopyEndsAtOnceAndTheFirstClosesOnAPostedClose) {
  const std::string program = plat::path::join(folder, "Coverlet");
  plat::process::Process first;
  ASSERT_EQ(plat::process::Process::start(std::vector<std::string>{program, kSheetName}, options(), first),
            plat::ipc::Result::Ok);
  const auto standIn = [] { return plat::message::findWindow("NvInstance:Coverlet", nullptr); };
  const bool marked = testkit::waitUntil([&] { return standIn() != 0 || !first.running(); }, std::chrono::seconds(60));
  if (!marked || !first.running()) first.terminate(1);
  ASSERT_NE(standIn(), 0u);

  // No answers: a box shown by the second copy would end it with a failure.
  plat::process::Process second;
  ASSERT_EQ(plat::process::Process::start(std::vector<std::string>{program, "other.psf"}, options(), second),
            plat::ipc::Result::Ok);
  ASSERT_TRUE(waitEnd(second, 60));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(first.running());
  EXPECT_EQ(handoff("US_Flg"), "none");

  ASSERT_EQ(plat::message::postMessage(standIn(), plat::message::WM_CLOSE, 0, 0), plat::ipc::Result::Ok);
  const bool ended = waitEnd(first, 60);
  if (!ended) first.terminate(1);
  ASSERT_TRUE(ended);
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_EQ(handoff("US_Flg"), "0");
  EXPECT_EQ(handoff("SF_Flg"), "0");
}

}  // namespace
}  // namespace coverlet::designer::testing
