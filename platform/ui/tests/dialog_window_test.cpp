// Dialog windows found by class and title, and box answers taken from a
// program's environment.
#include <gtest/gtest.h>
#include <plat/message.h>
#include <plat/ui/dialog_window.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script_env.h>
#include <testkit/suite_root.h>

#include <QDialog>

#include <cstdlib>

#include <testkit/qt_app.h>

namespace {

TEST(DialogWindow, TitleFollowsTheWidgetAndOtherRootsDoNotSeeIt) {
  testkit::qtApp();
  testkit::TempRoot root;
  QDialog dialog;
  dialog.setWindowTitle("Session One");
  const plat::message::HWND hwnd = plat::ui::attachDialogWindow(&dialog);
  ASSERT_NE(hwnd, 0u);
  // Attaching the same dialog again gives back the handle it already has.
  EXPECT_EQ(plat::ui::attachDialogWindow(&dialog), hwnd);
  // "#32770" is the class name Windows gives its dialog boxes.
  EXPECT_EQ(plat::message::windowClassName(hwnd), "#32770");
  EXPECT_EQ(plat::message::windowText(hwnd), "Session One");
  // The title is matched without regard to case.
  EXPECT_EQ(plat::ui::findDialogWindow("session one"), hwnd);
  dialog.setWindowTitle("Session Two");
  EXPECT_EQ(plat::message::windowText(hwnd), "Session Two");
  // 0 means that no window matched: the handle's text has moved on with the widget, so the old
  // title finds nothing.
  EXPECT_EQ(plat::ui::findDialogWindow("Session One"), 0u);
  {
    // The dialog is still open, but it was attached under the first root, and the search looks
    // only in the current one.
    testkit::TempRoot other;
    EXPECT_EQ(plat::ui::findDialogWindow("Session Two"), 0u);
  }
}

TEST(ScriptEnvironment, AnswersInOrderWhenOffscreen) {
  testkit::qtApp();
  ::unsetenv(plat::ui::script::kAnswersVariable);
  EXPECT_EQ(plat::ui::script::answersFromEnvironment(), nullptr);
  ::setenv(plat::ui::script::kAnswersVariable, "6,7", 1);
  auto script = plat::ui::script::answersFromEnvironment();
  ::unsetenv(plat::ui::script::kAnswersVariable);
  // The variable is already cleared by now, so the answers below come from the script object,
  // which has to stay alive through both boxes.
  ASSERT_NE(script, nullptr);  // the tests run offscreen
  // 6 and 7 are the Windows numbers for Yes and No, used up in the order listed.
  EXPECT_EQ(plat::ui::messageBox(nullptr, "first", "t", plat::ui::mb::YesNo), plat::ui::id::Yes);
  EXPECT_EQ(plat::ui::messageBox(nullptr, "second", "t", plat::ui::mb::YesNo), plat::ui::id::No);
  EXPECT_EQ(script->unanswered(), 0u);
}

}  // namespace
