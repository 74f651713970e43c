#include <gtest/gtest.h>
#include <plat/path.h>
#include <plat/ui/about_box.h>
#include <plat/ui/application.h>
#include <plat/ui/cursors.h>
#include <plat/ui/dialog.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>
#include <plat/ui/modal_run.h>
#include <plat/ui/property_sheet.h>
#include <plat/ui/pump_messages.h>
#include <plat/ui/script.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QToolButton>
#include <QUrl>
#include <QLabel>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QHeaderView>
#include <QWidget>

#include <csignal>
#include <filesystem>
#include <thread>

#include <testkit/qt_app.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

namespace id = plat::ui::id;
namespace mb = plat::ui::mb;
using plat::ui::AboutBox;
using plat::ui::buildMessageBox;
using plat::ui::chooseFont;
using plat::ui::FileDialog;
using plat::ui::folderName;
using plat::ui::FontChoice;
using plat::ui::FontDialogLimits;
using plat::ui::IDOK;
using plat::ui::messageBox;
using plat::ui::openFileName;
using plat::ui::openFileNames;
using plat::ui::qtFilter;
using plat::ui::resultOf;
using plat::ui::saveFileChoice;
using plat::ui::saveFileName;
namespace sc = plat::ui::script;

namespace {

class Boxes : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::qtApp();
    sc::setFailureHandler([this](const std::string& what) { failures.push_back(what); });
  }
  void TearDown() override { sc::setFailureHandler({}); }
  std::vector<std::string> failures;
};

}  // namespace

TEST_F(Boxes, ScriptedAnswersComeBackWithoutABox) {
  sc::Script script;
  script.messageBox(id::Retry).messageBox(id::No, "overwrite");
  EXPECT_EQ(messageBox(nullptr, "The device does not answer.", "Porter", mb::RetryCancel | mb::IconWarning), id::Retry);
  EXPECT_EQ(messageBox(nullptr, "Do you want to overwrite SND00001.tif?", "Dispatcher", mb::YesNo), id::No);
  EXPECT_EQ(script.unanswered(), 0u);
  auto asked = script.asked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].caption, "Porter");
  EXPECT_EQ(asked[0].text, "The device does not answer.");
  EXPECT_EQ(asked[0].style, mb::RetryCancel | mb::IconWarning);
  EXPECT_EQ(asked[1].answer, std::to_string(id::No));
  EXPECT_TRUE(failures.empty());
}

TEST_F(Boxes, BoxesWithoutTheirAnswerFailLoudlyAndCancel) {
  {
    sc::Script script;
    EXPECT_EQ(messageBox(nullptr, "Delete the document?", "Paperdesk", mb::YesNoCancel), id::Cancel);
    script.openFile("/tmp/a.tif");
    EXPECT_EQ(messageBox(nullptr, "Quit?", "Paperdesk", mb::YesNo), id::No) << "wrong kind of answer";
    script.messageBox(id::Ok, "saved");
    EXPECT_EQ(messageBox(nullptr, "Printed.", "Paperdesk", mb::Ok), id::Ok) << "text not as expected";
  }
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_NE(failures[0].find("no scripted answer for the message box \"Paperdesk\": \"Delete the document?\""),
            std::string::npos)
      << failures[0];
  EXPECT_NE(failures[1].find("open-file dialog"), std::string::npos);
  EXPECT_NE(failures[2].find("expects \"saved\""), std::string::npos);

  // Offscreen, a box fails even without a script: it would wait for nobody.
  failures.clear();
  EXPECT_EQ(messageBox(nullptr, "Hello", "X", mb::OkCancel), id::Cancel);
  EXPECT_EQ(failures.size(), 1u);
}

// A program whose SIGTERM (a logout) closes its marked main window, shown.
struct SignalledProgram {
  SignalledProgram() {
    EXPECT_EQ(app.start(), plat::ui::Application::Start::First);
    app.closeOnSignals();
    // The signal closes the main window (without one it would end the
    // program's event loops, the later tests' too).
    window.show();
    app.markMainWindow(&window);
  }
  ~SignalledProgram() { app.markMainWindow(nullptr); }
  testkit::TempRoot root;
  int argc = 1;
  char arg0[6] = "probe";
  char* argv[2] = {arg0, nullptr};
  plat::ui::Application app{
      argc, argv, {.name = "ForcedEndProbe", .instance = {.later = plat::ui::InstanceRule::Later::End}}};
  QWidget window;
};

// At a forced end (a logout) no one is there to answer a box: it is not
// shown and takes no scripted answer; its caption and text go to stderr at
// once, and it answers as a closed box.  With the end over, boxes ask the
// script again.
TEST_F(Boxes, AtAForcedEndABoxTellsStderrAndAnswersAsClosed) {
  {
    SignalledProgram program;
    ::raise(SIGTERM);
    ASSERT_TRUE(testkit::waitUntil([] {
      QCoreApplication::processEvents();
      return plat::ui::Application::endForced();
    }));
    sc::Script script;
    script.messageBox(id::Yes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(messageBox(nullptr, "The device is busy.", "Porter", mb::YesNoCancel | mb::IconWarning), id::Cancel);
    EXPECT_EQ(messageBox(nullptr, "Quit?", "Porter", mb::YesNo), id::No);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Porter: The device is busy.\nPorter: Quit?\n");
    EXPECT_TRUE(script.asked().empty());
    EXPECT_EQ(script.unanswered(), 1u);
  }
  ASSERT_FALSE(plat::ui::Application::endForced());
  sc::Script script;
  script.messageBox(id::Yes);
  EXPECT_EQ(messageBox(nullptr, "Quit?", "Porter", mb::YesNo), id::Yes);
  EXPECT_TRUE(failures.empty());
}

// What a box or file dialog at a forced end would add to its record (its
// owner, where the dialog starts) has no record to go to: the record of the
// box answered before the end keeps its own.
TEST_F(Boxes, AtAForcedEndTheEarlierRecordsStayAsTheyWere) {
  SignalledProgram program;
  sc::Script script;
  script.messageBox(id::Yes);
  QWidget owner, other;
  EXPECT_EQ(messageBox(&owner, "Send now?", "Porter", mb::YesNo), id::Yes);
  ::raise(SIGTERM);
  ASSERT_TRUE(testkit::waitUntil([] {
    QCoreApplication::processEvents();
    return plat::ui::Application::endForced();
  }));
  testing::internal::CaptureStderr();
  EXPECT_EQ(messageBox(&other, "The device is busy.", "Porter", mb::OkCancel), id::Cancel);
  plat::ui::FileDialog d;
  d.caption = "Open";
  d.folder = "/tmp";
  d.fileName = "late.tif";
  EXPECT_FALSE(plat::ui::openFileNames(&other, d));
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, "Send now?");
  EXPECT_EQ(script.asked()[0].owner, &owner);
  EXPECT_TRUE(script.asked()[0].folder.empty());
}

namespace {

// A dialog of the program's own over `parent`: `whenUp` runs inside its
// modal loop; its cancel is noted and ends it with `cancelCode` (0: the
// cancel refuses, as over a value that fails its check).
class AskingDialog : public plat::ui::Dialog {
 public:
  AskingDialog(const char* title, QWidget* parent, std::vector<std::string>& cancels, int cancelCode)
      : Dialog(parent), cancels_(cancels), cancelCode_(cancelCode) {
    setWindowTitle(title);
  }
  std::function<void()> whenUp;
  bool initialised = false;

 protected:
  bool OnInitDialog() override {
    initialised = true;
    if (whenUp) QTimer::singleShot(0, this, whenUp);
    return true;
  }
  void OnCancel() override {
    cancels_.push_back(windowTitle().toStdString());
    if (cancelCode_) EndDialog(cancelCode_);
  }

 private:
  std::vector<std::string>& cancels_;
  int cancelCode_;
};

}  // namespace

// A logout while the program's own dialogs stand open, one over the other:
// each ends, the topmost first, with its own cancel (here "Options" ends
// with code 9), or with IDCANCEL when that cancel refuses; the main window
// closes.  A dialog opened after the end does not open (nor initialise)
// and gives IDCANCEL at once.  Each title goes to stderr.  With the end
// over, dialogs open again.
TEST_F(Boxes, AtAForcedEndTheProgramsOwnDialogsEndWithTheirCancel) {
  std::vector<std::string> cancels;
  testing::internal::CaptureStderr();
  {
    SignalledProgram program;
    AskingDialog options("Options", &program.window, cancels, 9);
    AskingDialog number("Fax Number", &options, cancels, 0);
    int numberResult = 0;
    options.whenUp = [&] { numberResult = number.DoModal(); };
    number.whenUp = [] { ::raise(SIGTERM); };
    EXPECT_EQ(options.DoModal(), 9);
    EXPECT_EQ(numberResult, plat::ui::IDCANCEL);
    EXPECT_EQ(cancels, (std::vector<std::string>{"Fax Number", "Options"}));
    EXPECT_FALSE(options.isVisible() || number.isVisible());
    EXPECT_TRUE(testkit::waitUntil([&] {
      QCoreApplication::processEvents();
      return !program.window.isVisible();
    }));

    AskingDialog later("Cover Sheet", &program.window, cancels, plat::ui::IDCANCEL);
    later.whenUp = [&] { later.EndDialog(IDOK); };
    EXPECT_EQ(later.DoModal(), plat::ui::IDCANCEL);
    EXPECT_FALSE(later.initialised);
    EXPECT_EQ(later.GetResult(), plat::ui::IDCANCEL);
    EXPECT_EQ(cancels.size(), 2u);
  }
  const std::string told = testing::internal::GetCapturedStderr();
  for (const char* line :
       {"The session ends: \"Fax Number\" is cancelled.\n", "The session ends: \"Options\" is cancelled.\n",
        "The session ends: \"Cover Sheet\" is not opened.\n"})
    EXPECT_NE(told.find(line), std::string::npos) << told;
  AskingDialog again("Cover Sheet", nullptr, cancels, plat::ui::IDCANCEL);
  again.whenUp = [&] { again.EndDialog(IDOK); };
  EXPECT_EQ(again.DoModal(), IDOK);
  EXPECT_TRUE(failures.empty());
}

namespace {

// A dialog whose cancel (Escape, Cancel, a reject) is refused while
// `refuses`, as a sheet whose page keeps a value that fails its check.
class RefusingDialog : public QDialog {
 public:
  using QDialog::QDialog;
  bool refuses = true;
  int cancels = 0;
  void reject() override {
    ++cancels;
    if (!refuses) QDialog::reject();
  }
};

// Ignores the window's closes, as a program holds its close while a
// command (a send waiting on the mail client's form) runs.
struct HeldClose : QObject {
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Close) return false;
    e->ignore();
    return true;
  }
};

}  // namespace

// A logout while dialogs stand open in loops of their own (a property
// sheet, and over it a dialog whose cancel refuses): each ends, the
// innermost first, with its cancel or with Rejected, whether the main
// window closes or holds its close for the command that opened them; a
// dialog asked for after the end does not show and gives Rejected at once.
// Each title goes to stderr.
TEST_F(Boxes, AtAForcedEndDialogsInLoopsOfTheirOwnEndEvenUnderAHeldClose) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "the close held" : "the window closes");
    testing::internal::CaptureStderr();
    {
      SignalledProgram program;
      HeldClose hold;
      if (held) program.window.installEventFilter(&hold);
      plat::ui::PropertySheet sheet("Printer Properties", &program.window);
      RefusingDialog inner(&sheet);
      inner.setWindowTitle("Send Mail");
      int innerResult = -1;
      // Should the end leave a dialog open, it is ended and the case fails.
      QTimer guard;
      guard.setSingleShot(true);
      QObject::connect(&guard, &QTimer::timeout, &guard, [&] {
        ADD_FAILURE() << "a dialog stayed open after the logout";
        inner.refuses = false;
        inner.done(QDialog::Rejected);
        sheet.done(QDialog::Rejected);
      });
      QTimer::singleShot(0, &sheet, [&] {
        QTimer::singleShot(0, &inner, [&] {
          ::raise(SIGTERM);
          guard.start(20000);
        });
        innerResult = plat::ui::runModal(inner);
      });
      EXPECT_EQ(plat::ui::runModal(sheet), QDialog::Rejected);
      EXPECT_EQ(innerResult, QDialog::Rejected);
      EXPECT_EQ(inner.cancels, 1);
      EXPECT_FALSE(sheet.isVisible() || inner.isVisible());
      EXPECT_EQ(program.window.isVisible(), held);

      QDialog later(&program.window);
      later.setWindowTitle("Print");
      QTimer::singleShot(0, &later, [&later] { later.accept(); });
      EXPECT_EQ(plat::ui::runModal(later), QDialog::Rejected);
      EXPECT_FALSE(later.isVisible());
      if (held) program.window.removeEventFilter(&hold);
    }
    const std::string told = testing::internal::GetCapturedStderr();
    for (const char* line :
         {"The session ends: \"Send Mail\" is cancelled.\n", "The session ends: \"Printer Properties\" is cancelled.\n",
          "The session ends: \"Print\" is not opened.\n"})
      EXPECT_NE(told.find(line), std::string::npos) << told;
    EXPECT_LT(told.find("\"Send Mail\" is cancelled"), told.find("\"Printer Properties\" is cancelled")) << told;
  }
  // With the end over, such a dialog opens again.
  QDialog again;
  QTimer::singleShot(0, &again, [&again] { again.accept(); });
  EXPECT_EQ(plat::ui::runModal(again), QDialog::Accepted);
  EXPECT_TRUE(failures.empty());
}

// A logout while the folder chooser stands open over a sheet, the main
// window holding its close: the chooser ends first, then the sheet, and no
// folder is chosen.
TEST_F(Boxes, ALogoutEndsTheFolderChooserOverASheetUnderAHeldClose) {
  testing::internal::CaptureStderr();
  {
    SignalledProgram program;
    HeldClose hold;
    program.window.installEventFilter(&hold);
    plat::ui::PropertySheet sheet("Printer Properties", &program.window);
    std::optional<std::string> chosen = "not asked";
    // Should the end leave the chooser open, it is ended and the case fails.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &guard, [&] {
      ADD_FAILURE() << "the folder chooser stayed open after the logout";
      if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) open->done(QDialog::Rejected);
    });
    QTimer::singleShot(0, &sheet, [&] {
      QTimer::singleShot(0, &sheet, [&] {
        ::raise(SIGTERM);
        guard.start(20000);
      });
      sc::Script script;
      script.show();
      chosen = folderName(&sheet, "Data folder", "/");
    });
    EXPECT_EQ(plat::ui::runModal(sheet), QDialog::Rejected);
    EXPECT_EQ(chosen, std::nullopt);
    EXPECT_FALSE(sheet.isVisible());
    program.window.removeEventFilter(&hold);
  }
  const std::string told = testing::internal::GetCapturedStderr();
  const size_t chooser = told.find("The session ends: \"Data folder\" is cancelled.\n");
  EXPECT_NE(chooser, std::string::npos) << told;
  EXPECT_LT(chooser, told.find("The session ends: \"Printer Properties\" is cancelled.\n")) << told;
  EXPECT_TRUE(failures.empty());
}

// A box that comes under the wait cursor shows the usual pointer while it
// is asked (here: a box without an answer, asked inside the failure
// handler); the wait cursor is back after it, and a box without a wait
// cursor leaves the program's cursor alone.
TEST_F(Boxes, ABoxUnderTheWaitCursorShowsTheArrowUntilItIsAnswered) {
  std::vector<std::pair<bool, Qt::CursorShape>> asked;  // an override, and its shape
  sc::setFailureHandler([&](const std::string&) {
    asked.emplace_back(QGuiApplication::overrideCursor() != nullptr, plat::ui::currentOverrideShape());
  });
  {
    const plat::ui::WaitCursor wait;
    messageBox(nullptr, "The device data service did not answer.", "Prefs", mb::Ok | mb::IconWarning);
    EXPECT_EQ(plat::ui::currentOverrideShape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  messageBox(nullptr, "Nothing waits.", "Prefs", mb::Ok);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(asked, (std::vector<std::pair<bool, Qt::CursorShape>>{{true, Qt::ArrowCursor}, {false, Qt::ArrowCursor}}));
}

TEST_F(Boxes, ScriptsServeSeveralThreads) {
  sc::Script script;
  for (int i = 0; i < 40; ++i) script.messageBox(id::Yes);
  std::vector<std::thread> threads;
  std::atomic<int> yes{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10; ++i) yes += messageBox(nullptr, "Send?", "T", mb::YesNo) == id::Yes;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(yes.load(), 40);
  EXPECT_EQ(script.asked().size(), 40u);
}

TEST_F(Boxes, ButtonSetsDefaultsAndEscape) {
  struct Case {
    unsigned style;
    std::vector<int> results;  // of the buttons, in order
    int byDefault;
    int onEscape;
    QMessageBox::Icon icon;
  } cases[] = {
      {mb::Ok, {id::Ok}, id::Ok, id::Ok, QMessageBox::NoIcon},
      {mb::OkCancel | mb::IconInformation, {id::Ok, id::Cancel}, id::Ok, id::Cancel, QMessageBox::Information},
      {mb::YesNo | mb::IconQuestion | mb::DefButton2, {id::Yes, id::No}, id::No, id::No, QMessageBox::Question},
      {mb::YesNoCancel | mb::IconWarning | mb::DefButton3,
       {id::Yes, id::No, id::Cancel},
       id::Cancel,
       id::Cancel,
       QMessageBox::Warning},
      {mb::RetryCancel | mb::IconError, {id::Retry, id::Cancel}, id::Retry, id::Cancel, QMessageBox::Critical},
      {mb::AbortRetryIgnore, {id::Abort, id::Retry, id::Ignore}, id::Abort, id::Abort, QMessageBox::NoIcon},
  };
  for (const Case& c : cases) {
    auto box = buildMessageBox(nullptr, "text", "caption", c.style);
    std::vector<int> results;
    for (QAbstractButton* b : box->buttons()) results.push_back(b->property("platResult").toInt());
    std::sort(results.begin(), results.end());
    std::vector<int> expected = c.results;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(results, expected) << c.style;
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->property("platResult").toInt(), c.byDefault) << c.style;
    EXPECT_EQ(resultOf(*box), c.onEscape) << "closing the box, style " << c.style;
    EXPECT_EQ(box->icon(), c.icon);
  }
  auto system = buildMessageBox(nullptr, "t", "c", mb::Ok | mb::SystemModal);
  EXPECT_TRUE(system->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(system->windowModality(), Qt::ApplicationModal);
}

TEST_F(Boxes, AForegroundBoxWithoutAShownOwnerStaysOnTop) {
  // Nothing to stand over: on top, or another program's window hides it.
  EXPECT_TRUE(buildMessageBox(nullptr, "t", "c", mb::SetForeground | mb::IconWarning)->windowFlags() &
              Qt::WindowStaysOnTopHint);
  QWidget hidden;
  EXPECT_TRUE(buildMessageBox(&hidden, "t", "c", mb::SetForeground)->windowFlags() & Qt::WindowStaysOnTopHint);
  // Over a shown owner, or without the style, it is an ordinary box.
  QWidget shown;
  shown.show();
  EXPECT_FALSE(buildMessageBox(&shown, "t", "c", mb::SetForeground)->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(buildMessageBox(nullptr, "t", "c", mb::IconWarning)->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(Boxes, ARealBoxAnswersTheButtonClicked) {
  sc::Script script;
  script.show();
  QTimer::singleShot(0, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Cancel the job?");
    QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
  });
  EXPECT_EQ(messageBox(nullptr, "Cancel the job?", "Logbook", mb::YesNo | mb::IconQuestion), id::No);
  EXPECT_EQ(script.asked().at(0).answer, std::to_string(id::No));
}

TEST_F(Boxes, DialogsTakeTheirScriptedAnswers) {
  sc::Script script;
  FontChoice bold;
  bold.face = "MS Mincho";
  bold.pointTenths = 105;
  bold.weight = 700;
  script.openFile("/data/in.tif").saveFile(std::nullopt).folder("/data/out").font(bold).font(std::nullopt);
  FileDialog d;
  d.caption = "Open";
  d.folder = "/data";
  d.fileName = "in.tif";
  EXPECT_EQ(openFileName(nullptr, d), "/data/in.tif");
  EXPECT_EQ(script.asked().at(0).folder, "/data");
  EXPECT_EQ(script.asked().at(0).fileName, "in.tif");
  d.caption = "Save As";
  EXPECT_EQ(saveFileName(nullptr, d), std::nullopt);
  EXPECT_EQ(folderName(nullptr, "Data folder", "/"), "/data/out");
  EXPECT_EQ(chooseFont(nullptr, FontChoice{}), bold);
  EXPECT_EQ(chooseFont(nullptr, FontChoice{}), std::nullopt);
  EXPECT_EQ(script.asked().at(1).caption, "Save As");
  EXPECT_TRUE(failures.empty());

  plat::gfx::Font f = bold.font(200);
  EXPECT_EQ(f.height, -29) << "10.5 points at 200 dpi";
  EXPECT_EQ(f.weight, 700);
  EXPECT_EQ(f.face, "MS Mincho");
}

TEST_F(Boxes, AFontDialogRecordsItsStartAndKeepsItsSizeBounds) {
  sc::Script script;
  FontChoice large, small, start;
  large.pointTenths = 1200;
  small.pointTenths = 40;
  start.pointTenths = 145;
  script.font(large).font(small);
  const FontDialogLimits limits{8, 99, true};
  EXPECT_EQ(chooseFont(nullptr, start, limits)->pointTenths, 990);
  EXPECT_EQ(chooseFont(nullptr, start, limits)->pointTenths, 80);
  const sc::Asked asked = script.asked().at(0);
  EXPECT_EQ(asked.startFont, start);
  EXPECT_TRUE(asked.fontLimits.fixedPitchOnly);
  EXPECT_EQ(asked.fontLimits.maxPoints, 99);
}

TEST_F(Boxes, FileDialogsAnswerSeveralPathsAndTheFilterChosen) {
  sc::Script script;
  script.openFiles({"/in/a.tif", "/in/b.bmp", "/in/c.pdk"}, 3)
      .openFiles({"/in/a.tif", "/in/b.bmp"})
      .saveFile("/out/x.jpg", 2)
      .openFiles({});
  FileDialog d;
  d.caption = "Open";
  d.filter = "All|*.*|Tiff|*.tif|Original|*.pdk||";
  d.multiSelect = true;
  d.filterIndex = 2;
  auto several = openFileNames(nullptr, d);
  ASSERT_TRUE(several);
  EXPECT_EQ(several->paths, (std::vector<std::string>{"/in/a.tif", "/in/b.bmp", "/in/c.pdk"}));
  EXPECT_EQ(several->filterIndex, 3);
  d.multiSelect = false;
  auto one = openFileNames(nullptr, d);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->paths, (std::vector<std::string>{"/in/a.tif"})) << "one file only without multiSelect";
  EXPECT_EQ(one->filterIndex, 2) << "the filter the dialog started on";
  d.overwritePrompt = false;
  auto saved = saveFileChoice(nullptr, d);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->paths.at(0), "/out/x.jpg");
  EXPECT_EQ(saved->filterIndex, 2);
  EXPECT_FALSE(openFileNames(nullptr, d)) << "no paths: cancelled";
  EXPECT_EQ(script.asked().at(0).filterIndex, 2);
  EXPECT_TRUE(failures.empty());
}

TEST_F(Boxes, ARealFileDialogStartsOnTheFilterAndReturnsItsChoice) {
  QTemporaryDir dir;
  QFile(dir.filePath("a.tif")).open(QIODevice::WriteOnly);
  QFile(dir.filePath("b.tif")).open(QIODevice::WriteOnly);
  sc::Script script;
  script.show();
  FileDialog d;
  d.caption = "Pick";
  d.folder = dir.path().toStdString();
  d.filter = "All|*.*|Tiff|*.tif||";
  d.filterIndex = 2;
  d.multiSelect = true;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->selectedNameFilter(), "Tiff (*.tif)");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    dialog->selectFile("\"a.tif\" \"b.tif\"");
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  auto c = openFileNames(nullptr, d);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->paths.size(), 2u);
  EXPECT_EQ(c->filterIndex, 2);
}

// A file whose name is not UTF-8 (Latin-1, made by another program) is left
// out of the toolkit's list: an open dialog whose caller keeps the bytes
// offers it in a row of its own, for the type chosen, each stray byte shown
// as \xE9, and gives back the name's own bytes.  A folder without such
// names shows no row, and a caller that takes the path as text gets none.
TEST_F(Boxes, AnOpenDialogOffersAFileWhoseNameIsNotUtf8WithItsBytes) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  const std::string latin1 = "caf\xe9.tif";
  for (const std::string& name : {latin1, std::string("\xc3\xa9t\xe9.tif"), std::string("note\xe9.txt"),
                                  std::string("a.tif"), std::string("caf\xef\xbf\xbd.tif")})
    ASSERT_TRUE(testkit::writeFile(folder + "/" + name, "x"));
  ASSERT_TRUE(std::filesystem::create_directory(folder + "/dir\xe9.tif"));
  const QTemporaryDir plain;
  struct Case {
    std::string folder;
    int filterIndex;
    bool rawNames;
    QStringList offered;
  };
  const QString cafe = QStringLiteral("caf\\xE9.tif");
  const QString ete = QStringLiteral("\u00e9t\\xE9.tif");
  for (const Case& c : {Case{folder, 2, true, {cafe, ete}}, Case{folder, 1, true, {cafe, "note\\xE9.txt", ete}},
                        Case{plain.path().toStdString(), 1, true, {}}, Case{folder, 1, false, {}}}) {
    SCOPED_TRACE(c.folder + " " + std::to_string(c.filterIndex) + " " + std::to_string(c.rawNames));
    sc::Script script;
    script.show();
    FileDialog d;
    d.caption = "Pick";
    d.folder = c.folder;
    d.filter = "All|*.*|Tiff|*.tif||";
    d.filterIndex = c.filterIndex;
    d.rawNames = c.rawNames;
    QStringList offered;
    bool rowShown = false;
    // Posted once the dialog runs: after the setup the dialog posted.
    const auto afterSetup = [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      auto* tree = dialog->findChild<QTreeView*>("treeView");
      ASSERT_TRUE(tree);
      auto* names = dialog->findChild<QComboBox*>("namesNotInUtf8");
      EXPECT_EQ(names != nullptr, c.rawNames);
      if (!names) return dialog->reject();
      for (int i = 0; i < names->count(); ++i) offered << names->itemText(i);
      rowShown = names->isVisibleTo(dialog);
      // The listed file's size, type and date are read whole.
      const QAbstractItemView* view = tree;  // its size hints are public there
      if (c.folder == folder) {
        EXPECT_TRUE(QTest::qWaitFor([&] {
          QApplication::processEvents();
          return tree->model()->rowCount(tree->rootIndex()) > 0 && view->sizeHintForColumn(1) > 0;
        }));
        for (int column = 1; column < tree->header()->count(); ++column)
          EXPECT_GE(tree->header()->sectionSize(column), view->sizeHintForColumn(column)) << column;
      }
      auto* open = dialog->findChild<QPushButton*>("openNameNotInUtf8");
      ASSERT_TRUE(open);
      if (rowShown) QTest::mouseClick(open, Qt::LeftButton);
      else dialog->reject();
    };
    QTimer::singleShot(0, [&] { QTimer::singleShot(0, afterSetup); });
    const auto chosen = openFileNames(nullptr, d);
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(rowShown, !c.offered.isEmpty());
    if (c.offered.isEmpty()) {
      EXPECT_FALSE(chosen);
      continue;
    }
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->paths, std::vector<std::string>{folder + "/" + latin1});
    EXPECT_EQ(chosen->filterIndex, c.filterIndex);
    EXPECT_TRUE(plat::path::exists(chosen->paths.front()));
  }
  // The toolkit does not see these names to remove them with the folder.
  std::filesystem::remove_all(folder);
}

// The row offers the names of the folder the list shows, however the
// dialog came there: a path typed in the name field, Back, "Computer" (no
// folder: nothing offered, not the working directory's files).  With
// several files allowed, the files selected in the list come with the one
// chosen in the row.
TEST_F(Boxes, TheRowOfNamesNotInUtf8FollowsTheFolderShown) {
  QTemporaryDir dir;
  const std::string top = dir.path().toStdString();
  const std::string sub = top + "/sub";
  QTemporaryDir working;
  ASSERT_TRUE(std::filesystem::create_directory(sub));
  ASSERT_TRUE(std::filesystem::create_directory(top + "/plain"));
  for (const std::string& file : {top + "/caf\xe9.tif", sub + "/\xe9t\xe9.tif", sub + "/a.tif", top + "/plain/b.tif",
                                  working.path().toStdString() + "/cwd\xe9.tif"})
    ASSERT_TRUE(testkit::writeFile(file, "x"));
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(working.path()));
  sc::Script script;
  script.show();
  FileDialog d;
  d.caption = "Pick";
  d.folder = top;
  d.filter = "Tiff|*.tif||";
  d.multiSelect = true;
  d.rawNames = true;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    QComboBox* names = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (names = dialog->findChild<QComboBox*>("namesNotInUtf8")); }));
    const auto offered = [&] {
      QStringList out;
      for (int i = 0; names->isVisibleTo(dialog) && i < names->count(); ++i) out << names->itemText(i);
      return out;
    };
    const auto typed = [&](const std::string& path) {
      auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_TRUE(edit);
      edit->setText(QString::fromStdString(path));
      QTest::keyClick(edit, Qt::Key_Return);
    };
    EXPECT_EQ(offered(), QStringList{"caf\\xE9.tif"});
    typed(sub);
    EXPECT_EQ(offered(), QStringList{"\\xE9t\\xE9.tif"}) << "typed path";
    typed(top + "/plain");
    EXPECT_EQ(offered(), QStringList{}) << "typed path without such names";
    auto* back = dialog->findChild<QToolButton*>("backButton");
    ASSERT_TRUE(back);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(offered(), QStringList{"\\xE9t\\xE9.tif"}) << "Back";
    auto* places = dialog->findChild<QListView*>("sidebar");
    ASSERT_TRUE(places);
    int computer = -1;
    for (int row = 0; row < places->model()->rowCount(); ++row)
      if (places->model()->index(row, 0).data(Qt::UserRole + 1).toUrl() == QUrl("file:")) computer = row;
    ASSERT_GE(computer, 0);
    const QRect at = places->visualRect(places->model()->index(computer, 0));
    QTest::mouseClick(places->viewport(), Qt::LeftButton, {}, at.center());
    EXPECT_TRUE(dialog->directory().path().isEmpty() || !dialog->directory().isAbsolute());
    EXPECT_EQ(offered(), QStringList{}) << "Computer";
    QTest::mouseClick(back, Qt::LeftButton);
    ASSERT_EQ(offered(), QStringList{"\\xE9t\\xE9.tif"}) << "Back from Computer";
    // A file selected in the list, then the one in the row.
    auto* model = dialog->findChild<QFileSystemModel*>();
    auto* list = dialog->findChild<QAbstractItemView*>("listView");
    ASSERT_TRUE(model && list);
    QModelIndex file;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (file = model->index(QString::fromStdString(sub + "/a.tif"))).isValid(); }));
    list->selectionModel()->select(file, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::mouseClick(dialog->findChild<QPushButton*>("openNameNotInUtf8"), Qt::LeftButton);
  });
  const auto chosen = openFileNames(nullptr, d);
  QDir::setCurrent(before);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->paths, (std::vector<std::string>{sub + "/a.tif", sub + "/\xe9t\xe9.tif"}));
  std::filesystem::remove_all(top);
  std::filesystem::remove_all(working.path().toStdString());
}

// A short question under a long caption: the box is wide enough for the
// caption in a bold title font with the frame's icon and buttons beside it.
TEST(MessageBoxWidth, TheCaptionFitsATitleBar) {
  testkit::qtApp();
  auto box = buildMessageBox(nullptr, "Exit?", "Norvalent Device Settings", mb::OkCancel);
  QFont bold = QApplication::font();
  bold.setBold(true);
  const int caption = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Norvalent Device Settings"));
  EXPECT_GE(box->sizeHint().width(), caption + 4 * QFontMetrics(bold).height());
}

// A text of thousands of names: the box stays on the screen with its
// buttons, the text scrolling inside it; a short text is as before.
TEST(MessageBoxHeight, ATextTallerThanTheScreenScrollsInsideTheBox) {
  testkit::qtApp();
  std::string names = "Failed to resolve following addresses:\n";
  for (int i = 0; i < 5000; ++i) names += (i ? ", " : "") + std::string("Recipient ") + std::to_string(i);
  const int screen = QGuiApplication::primaryScreen()->availableGeometry().height();
  for (const bool tall : {true, false}) {
    SCOPED_TRACE(tall);
    auto box = buildMessageBox(nullptr, tall ? names : "Exit?", "Telvora", mb::Ok);
    box->show();
    EXPECT_LE(box->height(), screen);
    EXPECT_EQ(box->findChild<QScrollArea*>() != nullptr, tall);
    auto* ok = box->findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    EXPECT_LE(ok->mapTo(box.get(), QPoint(0, ok->height())).y(), box->height());
    box->close();
  }
}

TEST(Filters, LegacyPairsBecomeQtFilters) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Image files (*.tif;*.bmp)|*.tif;*.bmp|All files (*.*)|*.*||", "Image files (*.tif *.bmp);;All files (*)"},
      {"Cover sheets|*.psf", "Cover sheets (*.psf)"},
      {"TIFF (single page)|*.tif|TIFF (multi-page)|*.tif||", "TIFF (single page) (*.tif);;TIFF (multi-page) (*.tif)"},
      {"Text (*.txt);;All (*)", "Text (*.txt);;All (*)"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(qtFilter(c.in), c.out) << c.in;
}

TEST(AboutBox, ShowsTheTextsAndTheIconAndEndsWithOk) {
  testkit::qtApp();
  QPixmap big(32, 32);
  big.fill(Qt::red);
  AboutBox dlg({"Device Settings", "Version 1.00"}, QIcon(big));
  dlg.setCaption("About Device Settings");
  dlg.setOkText("Close");
  dlg.Create();
  EXPECT_EQ(dlg.windowTitle(), "About Device Settings");
  EXPECT_EQ(dlg.GetDlgItemText(AboutBox::kFirstTextId), "Device Settings");
  EXPECT_EQ(dlg.GetDlgItemText(AboutBox::kFirstTextId + 1), "Version 1.00");
  auto* icon = dlg.GetDlgItem<QLabel>(AboutBox::kIconId);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->pixmap().toImage().pixel(5, 5), qRgb(255, 0, 0));
  auto* ok = dlg.GetDlgItem<QPushButton>(IDOK);
  EXPECT_EQ(ok->text(), "Close");
  ok->click();
  EXPECT_EQ(dlg.GetResult(), IDOK);
  // Without an icon the texts start at the margin.
  AboutBox plain({"Device Settings"}, QIcon());
  plain.Create();
  EXPECT_EQ(plain.GetDlgItem<QLabel>(AboutBox::kIconId), nullptr);
  EXPECT_LT(plain.GetDlgItem<QWidget>(AboutBox::kFirstTextId)->x(),
            dlg.GetDlgItem<QWidget>(AboutBox::kFirstTextId)->x());
  plain.EndDialog(IDOK);
}

TEST(AboutBox, CentredTextsAHiddenLineAndAButtonOfItsOwnBesideOk) {
  testkit::qtApp();
  AboutBox box({{1000, "Model"}, {1007, "Kit", true}, {1001, "Version 1.1"}}, QIcon(), 0);
  int details = 0;
  box.setCentred(true);
  box.addButton(1002, "&Detail...", [&] { ++details; });
  box.Create();
  auto* model = box.GetDlgItem<QLabel>(1000);
  auto* version = box.GetDlgItem<QLabel>(1001);
  EXPECT_TRUE(model->alignment() & Qt::AlignHCenter);
  EXPECT_FALSE(box.GetDlgItem<QWidget>(1007)->isVisible());
  EXPECT_LT(version->y() - model->y(), 2 * model->height());  // the hidden line takes no place
  auto* detail = box.GetDlgItem<QPushButton>(1002);
  auto* ok = box.GetDlgItem<QPushButton>(IDOK);
  EXPECT_EQ(detail->y(), ok->y());
  EXPECT_LT(detail->geometry().right(), ok->x());
  // The two buttons stand in the middle.
  EXPECT_NEAR(detail->x() + ok->geometry().right(), box.width(), 4);
  detail->click();
  EXPECT_EQ(details, 1);
  EXPECT_TRUE(box.isVisible());
  ok->click();
  EXPECT_EQ(box.GetResult(), IDOK);
}
