// The dialog entry, headless: the calling program (this test) carries the
// template "DLLDlg" as a Qt resource.
#include <pack32/pack32.h>
#include <plat/message.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The resource macros declare their functions where they stand: here, not
// in the anonymous namespace.
static void dropTemplates() { Q_CLEANUP_RESOURCE(dialog_templates); }
static void restoreTemplates() { Q_INIT_RESOURCE(dialog_templates); }

namespace {

using testkit::qtApp;

const char* kCaption = "About the codec library";
const char* kText = "Fax codec library: MH, MR, MMR and the two-line code.";

TEST(DllDialog, ShowsTheProgramsTemplateAsAnInformationBox) {
  qtApp();
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, kText);
  EXPECT_EQ(DLLDialogBox(nullptr), 1);
  EXPECT_EQ(script.unanswered(), 0u);
  auto asked = script.asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, kCaption);
  EXPECT_EQ(asked[0].style, plat::ui::mb::Ok | plat::ui::mb::IconInformation);
}

TEST(DllDialog, ItsButtonClosesIt) {
  qtApp();
  plat::ui::script::Script script;
  script.show();
  QDialog owner;
  owner.show();
  bool clicked = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), kCaption);
    EXPECT_EQ(box->text(), kText);
    EXPECT_EQ(box->parentWidget(), &owner);
    auto buttons = box->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    QTest::mouseClick(buttons.front(), Qt::LeftButton);
    clicked = true;
  });
  EXPECT_EQ(DLLDialogBox(&owner), 1);  // returns once the box is closed
  EXPECT_TRUE(clicked);
}

TEST(DllDialog, NothingWithoutATemplate) {
  qtApp();
  std::vector<std::string> failures;
  plat::ui::script::setFailureHandler([&](const std::string& what) { failures.push_back(what); });
  dropTemplates();
  {
    plat::ui::script::Script script;  // no answers: any box would be a failure
    EXPECT_EQ(DLLDialogBox(nullptr), 1);
    EXPECT_TRUE(script.asked().empty());
  }
  restoreTemplates();
  plat::ui::script::setFailureHandler({});
  EXPECT_TRUE(failures.empty());
}

TEST(DllDialog, ProcedureEndsADialogOnAnyCommand) {
  qtApp();
  QDialog dialog;
  dialog.open();
  EXPECT_EQ(DLLDlgProc(&dialog, 0x110, 0, 0), 0);  // not a command: the dialog stays
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(DLLDlgProc(&dialog, plat::message::WM_COMMAND, 1234, 0), 1);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(DLLDlgProc(nullptr, plat::message::WM_COMMAND, 1, 0), 1);
}

}  // namespace
