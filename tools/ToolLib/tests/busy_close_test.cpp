// The editors' close guard and boxes at an end that no one answers.
#include <toollib/busy_close.h>

#include <plat/ui/application.h>
#include <plat/ui/message_box.h>

#include <testkit/qt_app.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <csignal>

namespace {

// A logout (SIGTERM) while a command's box is open over an idle editor:
// no one answers the box, so once no device exchange runs it is cancelled;
// the close waits until the command has returned, so that nothing closes
// the window under it.  The editor's own boxes then return at once with
// the answer a closed box gives.
TEST(BusyCloseGuard, ALogoutCancelsTheBoxOfACommandOnceNoExchangeRunsAndTheEditorsBoxesAskNothing) {
  testkit::qtApp();
  testkit::TempRoot root;
  static int argc = 1;
  static char arg0[] = "editor";
  static char* argv[] = {arg0, nullptr};
  plat::ui::Application application(
      argc, argv, {.name = "BusyCloseProbe", .instance = {.later = plat::ui::InstanceRule::Later::End}});
  application.start();
  application.closeOnSignals();
  QWidget window;
  window.show();
  bool exchanging = true;
  new toollib::CBusyCloseGuard(
      window, [] { return false; }, [&] { return exchanging; });
  application.markMainWindow(&window);

  bool boxOpenDuringTheExchange = false, openWhenTheCommandReturned = false, commandEnded = false;
  int boxResult = -1;
  QTimer::singleShot(0, &window, [&] {
    QDialog box(&window);
    QTimer::singleShot(0, &box, [&] {
      ::raise(SIGTERM);
      // Long enough for the guard to look several times.
      QTimer::singleShot(500, &box, [&] {
        boxOpenDuringTheExchange = box.isVisible() && window.isVisible();
        exchanging = false;
      });
    });
    boxResult = box.exec();
    openWhenTheCommandReturned = window.isVisible();
    commandEnded = true;
  });
  EXPECT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents();
    return commandEnded && !window.isVisible();
  }));
  EXPECT_TRUE(boxOpenDuringTheExchange);
  EXPECT_EQ(boxResult, QDialog::Rejected);
  EXPECT_TRUE(openWhenTheCommandReturned);
  application.markMainWindow(nullptr);

  ASSERT_TRUE(plat::ui::Application::endForced());
  namespace mb = plat::ui::mb;
  namespace id = plat::ui::id;
  const struct {
    unsigned style;
    int answer;
  } boxes[] = {{mb::Ok, id::Ok},
               {mb::OkCancel, id::Cancel},
               {mb::YesNo, id::No},
               {mb::RetryCancel, id::Cancel},
               {mb::YesNoCancel | mb::IconQuestion, id::Cancel},
               {mb::AbortRetryIgnore, id::Abort}};
  for (const auto& b : boxes)
    EXPECT_EQ(plat::ui::messageBox(&window, "Sent.", "Editor", b.style), b.answer) << b.style;
}

}  // namespace
