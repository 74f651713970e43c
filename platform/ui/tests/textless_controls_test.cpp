// The check for buttons and group boxes that say nothing: a button without
// text or picture and a group box without a title are named; a text, a
// picture, a style's arrow or a label naming the control is enough, and a
// table's own corner button is the table's.
#include <gtest/gtest.h>
#include <plat/ui/testing.h>
#include <testkit/qt_app.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

namespace {

TEST(TextlessControls, NamesTheButtonsAndBoxesThatSayNothing) {
  testkit::qtApp();
  QWidget dialog;
  dialog.resize(400, 300);
  const auto at = [](QWidget* w, int y) {
    w->setGeometry(10, y, 120, 20);
    return w;
  };
  at(new QPushButton(&dialog), 10)->setObjectName("blank");
  at(new QRadioButton(&dialog), 40)->setObjectName("choice");
  at(new QGroupBox(&dialog), 70)->setObjectName("frame");
  at(new QPushButton("OK", &dialog), 100);
  at(new QPushButton(QIcon(QPixmap(16, 16)), "", &dialog), 130);
  static_cast<QToolButton*>(at(new QToolButton(&dialog), 160))->setArrowType(Qt::DownArrow);
  auto* named = at(new QCheckBox(&dialog), 190);
  auto* label = static_cast<QLabel*>(at(new QLabel("&Keep", &dialog), 220));
  label->setBuddy(named);
  at(new QCheckBox(&dialog), 250)->hide();  // not shown: not looked at
  auto* table = new QTableWidget(2, 2, &dialog);  // its corner button is the table's
  table->setGeometry(200, 10, 150, 100);
  dialog.show();
  const std::vector<std::string> faults = plat::ui::controlsWithoutText(dialog);
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_EQ(faults[0], "QPushButton#blank shows neither a text nor a picture");
  EXPECT_EQ(faults[1], "QRadioButton#choice shows neither a text nor a picture");
  EXPECT_EQ(faults[2], "QGroupBox#frame has no title");
}

}  // namespace
