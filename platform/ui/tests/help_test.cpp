// Help calls show the program's page from the program folder's "help", or
// say which page they looked for; Quit shows nothing.  File dialogs start
// in the user's folders.
#include <gtest/gtest.h>
#include <plat/path.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/help.h>
#include <testkit/suite_root.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>
#include <QWhatsThis>

namespace {

namespace help = plat::ui::help;
using plat::ui::fileDialogStartFolder;
using plat::ui::helpCalls;
using plat::ui::helpPage;
using plat::ui::helpWindow;
using plat::ui::noteFileDialogFolder;
using plat::ui::programHelpFile;
using plat::ui::setProgramHelpFile;
using plat::ui::winHelp;

std::string shownText() {
  QWidget* w = helpWindow();
  auto* text = w ? w->findChild<QTextBrowser*>() : nullptr;
  return text && w->isVisible() ? text->toPlainText().toStdString() : std::string();
}

TEST(Help, ShowsTheProgramsPageOrNamesThePageItLookedFor) {
  testkit::qtApp();
  QWidget owner;
  owner.show();
  // A Win32 help file name, in any case and folder, finds its page.
  winHelp(&owner, "C:\\Program Files\\Fax\\Help\\ZURAR.HLP", help::Finder, 0);
  EXPECT_NE(shownText().find("fax sender"), std::string::npos) << shownText();
  EXPECT_EQ(helpWindow()->parentWidget(), &owner);
  // A control's What's This shows the page too.
  winHelp(&owner, "/opt/x/LogManager.hlp", help::WmHelp, 1001);
  EXPECT_NE(shownText().find("journal"), std::string::npos) << shownText();
  // No page: the window says so and names the page looked for.
  winHelp(&owner, "Nowhere.hlp", help::Context, 7);
  EXPECT_NE(shownText().find("No help is installed"), std::string::npos) << shownText();
  EXPECT_NE(shownText().find("nowhere.html"), std::string::npos) << shownText();
  EXPECT_FALSE(helpPage("Nowhere.hlp").exists);
  // Quit closes nothing and opens nothing.
  helpWindow()->close();
  QApplication::processEvents();
  winHelp(&owner, "Zurar.hlp", help::Quit, 0);
  EXPECT_EQ(shownText(), "");
  EXPECT_EQ(helpCalls().back().command, help::Quit);
}

// F1 and What's This that no window answers show the program's help; a
// window that answers F1 itself keeps it.
TEST(Help, UnansweredF1AndWhatsThisShowTheProgramsPage) {
  testkit::qtApp();
  setProgramHelpFile("Zurar.hlp");
  EXPECT_EQ(programHelpFile(), "Zurar.hlp");
  const auto closeHelp = [] {
    if (QWidget* w = helpWindow()) w->close();
    QApplication::processEvents();
  };
  QWidget plain;
  auto* field = new QLineEdit(&plain);
  plain.show();
  field->setFocus();
  QTest::keyClick(field, Qt::Key_F1);
  EXPECT_NE(shownText().find("fax sender"), std::string::npos) << shownText();
  closeHelp();
  // Shift+F1, then a click on a control without help of its own.
  QTest::keyClick(field, Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
  QHelpEvent click(QEvent::WhatsThis, QPoint(2, 2), field->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(field, &click);
  QApplication::processEvents();
  EXPECT_NE(shownText().find("fax sender"), std::string::npos) << shownText();
  EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
  closeHelp();

  struct OwnHelp : QWidget {
    int asked = 0;
    void keyPressEvent(QKeyEvent* e) override {
      if (e->key() == Qt::Key_F1) ++asked;
      else QWidget::keyPressEvent(e);
    }
  } own;
  own.show();
  QTest::keyClick(&own, Qt::Key_F1);
  EXPECT_EQ(own.asked, 1);
  EXPECT_EQ(shownText(), "");
}

// File dialogs start where the user's files are: never in the program's
// own folder, else in the folder of the file last chosen, else documents.
TEST(FileDialogStart, SkipsTheProgramFolderAndKeepsTheLastOne) {
  testkit::qtApp();
  testkit::TempFolder folder;
  const std::string program = plat::path::programFolder();
  const std::string first = fileDialogStartFolder(program);
  EXPECT_NE(first, program);
  EXPECT_EQ(fileDialogStartFolder(""), first);
  EXPECT_EQ(fileDialogStartFolder(folder.path()), folder.path());
  EXPECT_EQ(fileDialogStartFolder(folder.at("gone")), first);
  noteFileDialogFolder(folder.at("letter.tif"));
  EXPECT_EQ(fileDialogStartFolder(program), folder.path());
}

}  // namespace
