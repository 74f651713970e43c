// The PIN dialog driven by real key input: what opens, what OK and Cancel
// write back, and the beep for a PIN of the wrong length.
#include <gtest/gtest.h>
#include <plat/ui/beep.h>
#include <qtxpass/qtxpass.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Runs `steps` on the dialog once it is up, and fails the test if it is not.
void whenOpen(std::function<void(QWidget*)> steps) {
  QTimer::singleShot(0, [steps] {
    QWidget* dlg = QApplication::activeModalWidget();
    if (dlg == nullptr) {
      ADD_FAILURE() << "no dialog";
      return;
    }
    steps(dlg);
  });
}

QLineEdit* pinEdit(QWidget* dlg) { return dlg->findChild<QLineEdit*>("1000"); }

TEST(Qtxpass, OpensMaskedAndSelectedAndOkWritesFourBytes) {
  testkit::qtApp();
  char pin[8] = "1234";
  whenOpen([](QWidget* dlg) {
    QLineEdit* e = pinEdit(dlg);
    EXPECT_EQ(dlg->windowTitle(), "Security Print Password");
    EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    EXPECT_EQ(e->text(), "1234");
    EXPECT_EQ(e->selectedText(), "1234");
    EXPECT_EQ(e->maxLength(), 4);
    QTest::keyClick(e, Qt::Key_Return);
  });
  EXPECT_EQ(fnQtxpass(0, pin), 0);
  EXPECT_EQ(std::string(pin, 5), std::string("1234\0", 5));
}

TEST(Qtxpass, TypedDigitsClearAndCancel) {
  testkit::qtApp();
  struct Case {
    const char* start;
    const char* keys;  // typed over the selection
    bool cancel;
    char want[5];
  } cases[] = {
      {"1234", "98a76", false, {'9', '8', '7', '6', 0}},  // letters are refused by the edit
      {"1234", "", false, {0, 0, 0, 0, 0}},                // cleared: an empty PIN
      {"1234", "55", true, {'1', '2', '3', '4', 0}},       // cancel keeps the PIN
  };
  for (const Case& c : cases) {
    char pin[8] = {};
    std::strcpy(pin, c.start);
    const std::string keys = c.keys;
    const bool cancel = c.cancel;
    whenOpen([keys, cancel](QWidget* dlg) {
      QLineEdit* e = pinEdit(dlg);
      QTest::keyClick(e, Qt::Key_Delete);
      QTest::keyClicks(e, QString::fromStdString(keys));
      if (cancel)
        QTest::keyClick(e, Qt::Key_Escape);
      else
        QTest::mouseClick(dlg->findChild<QPushButton*>("1"), Qt::LeftButton);
    });
    EXPECT_EQ(fnQtxpass(0, pin), 0);
    EXPECT_EQ(std::memcmp(pin, c.want, 5), 0) << c.keys;
  }
}

TEST(Qtxpass, ShortPinBeepsAndKeepsTheDialogOpen) {
  testkit::qtApp();
  char pin[8] = "";
  const uint32_t before = plat::ui::beepCount();
  whenOpen([before](QWidget* dlg) {
    QLineEdit* e = pinEdit(dlg);
    QTest::keyClicks(e, "12");
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(plat::ui::beepCount(), before + 1);
    EXPECT_TRUE(dlg->isVisible());
    QTest::keyClicks(e, "34");
    QTest::keyClick(e, Qt::Key_Return);
  });
  EXPECT_EQ(fnQtxpass(0, pin), 0);
  EXPECT_EQ(std::string(pin, 4), "1234");
}

}  // namespace
