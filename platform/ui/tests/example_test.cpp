// The example dialog and window driven end to end with input events,
// boxes and dialogs answered by a script.
#include <gtest/gtest.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/testing.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "example.h"
#include <testkit/qt_app.h>

namespace ui = plat::ui;

namespace {

// Counts the pixels with a grey value below 100, as a measure of how much is drawn.
int darkPixels(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) < 100;
  }
  return n;
}

// Finds a descendant by its object name. A missing one fails the test but still returns null,
// since a gtest ASSERT cannot be used in a function that returns a value.
template <class W>
W* child(QWidget* parent, const char* name) {
  W* w = parent->findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

}  // namespace

TEST(Example, DialogAndWindowEndToEnd) {
  testkit::qtApp();
  std::vector<std::string> failures;
  ui::script::setFailureHandler([&](const std::string& what) { failures.push_back(what); });
  ui::script::Script script;
  ui::FontChoice bold;
  bold.face = "Arial";
  bold.pointTenths = 180;
  bold.weight = 700;
  // The answers are used in this order, so it has to match the order of the clicks below: warning,
  // file, font, question.
  script.messageBox(ui::id::Ok, "enter the recipient")
      .openFile("/data/in/RCV00012.tif")
      .font(bold)
      .messageBox(ui::id::Yes, "Send the fax to Ada Byron?");

  ExampleWindow window;
  window.resize(340, 180);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The ink before any name is drawn, kept as the baseline for the comparison at the end.
  int blankInk = darkPixels(ui::renderWidget(window));

  // An ASSERT inside the lambda leaves only the lambda; this flag shows that it ran to its last
  // line.
  bool drove = false;
  // Queued first because trigger blocks while the dialog is open; the timer fires from the
  // dialog's own event loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(child<QPushButton>(dialog, "ok"), Qt::LeftButton);  // no name yet: a warning
    QTest::keyClicks(child<QLineEdit>(dialog, "name"), "Ada Byron");
    QTest::mouseClick(child<QPushButton>(dialog, "browse"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(dialog, "font"), Qt::LeftButton);
    EXPECT_GT(darkPixels(ui::renderWidget(*dialog)), 0);
    // With a name present, this click leads to the question, and the scripted Yes closes the
    // dialog.
    QTest::mouseClick(child<QPushButton>(dialog, "ok"), Qt::LeftButton);
    drove = true;
  });
  ASSERT_TRUE(window.tray().trigger(ExampleWindow::Open));  // returns when the dialog closed
  EXPECT_TRUE(drove);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(script.unanswered(), 0u);
  auto asked = script.asked();
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0].style, ui::mb::Ok | ui::mb::IconWarning);
  EXPECT_EQ(asked[1].caption, "Attach a document");

  // The page now carries the name in the bold font, and the window shows it.
  QImage shown = ui::renderWidget(window);
  EXPECT_GT(darkPixels(shown), blankInk + 200);
  // The timer needs a running event loop, which qWaitFor provides while it waits.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.ticks() >= 3; }, 5000));

  window.tray().trigger(ExampleWindow::Exit);
  EXPECT_FALSE(window.isVisible());
  // The handler refers to the local failures list and must be gone before the list is.
  ui::script::setFailureHandler({});
}
