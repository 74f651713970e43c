#pragma once
// The manager's windows at a quarter larger font on a screen smaller than
// they are laid out for: a fixture whose tests run in a process of their
// own on a 640 x 480 screen, and the check that a shown window keeps to it.
#include <testkit/fixture.h>
#include <testkit/own_process.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <string>

#include <gtest/gtest.h>

namespace gatedesktest {

class LargerFont : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    QApplication::setFont(font);
  }
};
using OnASmallScreen = testkit::OnScreen<LargerFont, 640, 480>;

// The shown window with its frame within the screen's free area, each of
// its push buttons whole inside it.
inline void expectOnTheScreen(QWidget& window, const std::string& name) {
  QApplication::processEvents();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(window.frameGeometry().width(), screen.width()) << name;
  EXPECT_LE(window.frameGeometry().height(), screen.height()) << name;
  for (const QPushButton* b : window.findChildren<QPushButton*>())
    EXPECT_TRUE(window.rect().contains(b->geometry())) << name << ": " << b->text().toStdString();
}

}  // namespace gatedesktest
