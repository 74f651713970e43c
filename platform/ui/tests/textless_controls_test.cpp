// The check for buttons and group boxes that say nothing: a button without
// text or picture and a group box without a title are named; a text, a
// picture, a style's arrow or a label naming the control is enough, and a
// table's own corner button is the table's.
#include <gtest/gtest.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/scroll_bar.h>
#include <plat/ui/testing.h>
#include <testkit/qt_app.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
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
  at(new QCheckBox(&dialog), 250)->hide();        // not shown: not looked at
  auto* table = new QTableWidget(2, 2, &dialog);  // its corner button is the table's
  table->setGeometry(200, 10, 150, 100);
  dialog.show();
  const std::vector<std::string> faults = plat::ui::controlsWithoutText(dialog);
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_EQ(faults[0], "QPushButton#blank shows neither a text nor a picture");
  EXPECT_EQ(faults[1], "QRadioButton#choice shows neither a text nor a picture");
  EXPECT_EQ(faults[2], "QGroupBox#frame has no title");
}

// Alt and a letter two controls of a window share: a button and a label's
// buddy, a menu and a tab are named with their letter, as are two items of
// one menu; "&&", a control on a page not shown, a disabled one, a label
// without a buddy and an item of a menu below another are not.
TEST(MnemonicClashes, NamesTheLettersTwoControlsShare) {
  testkit::qtApp();
  QWidget window;
  window.resize(400, 300);
  auto* bar = new QMenuBar(&window);
  QMenu* file = bar->addMenu("&File");
  // Two items of one menu, the second's shortcut after a tab; one below.
  file->addAction("&Open...");
  file->addAction("&Options\tCtrl+O");
  file->addMenu("&Recent")->addAction("&Recent files");
  file->addAction("E&xit");
  (new QPushButton("&Cancel", &window))->setGeometry(10, 30, 80, 20);
  auto* label = new QLabel("&Compression", &window);
  label->setBuddy(new QLineEdit(&window));
  auto* tabs = new QTabWidget(&window);
  tabs->setGeometry(10, 60, 300, 200);
  auto* shown = new QWidget;
  (new QPushButton("&Fax", shown))->setGeometry(10, 10, 60, 20);
  (new QPushButton("Fax && mail", shown))->setGeometry(10, 40, 80, 20);
  (new QPushButton("&Mail", shown))->setEnabled(false);
  (new QLabel("&Mail", shown))->setGeometry(10, 70, 60, 20);
  auto* hidden = new QWidget;
  (new QPushButton("&Go", hidden))->setGeometry(10, 10, 60, 20);
  tabs->addTab(shown, "&Sending");
  tabs->addTab(hidden, "&Go on");
  window.show();
  const std::vector<std::string> faults = plat::ui::mnemonicClashes(window);
  ASSERT_EQ(faults.size(), 3u) << testing::PrintToString(faults);
  EXPECT_NE(faults[0].find("Alt+C reaches"), std::string::npos) << faults[0];
  EXPECT_NE(faults[0].find("\"Cancel\""), std::string::npos) << faults[0];
  EXPECT_NE(faults[0].find("\"Compression\""), std::string::npos) << faults[0];
  EXPECT_NE(faults[1].find("Alt+F reaches"), std::string::npos) << faults[1];
  EXPECT_NE(faults[1].find("menu \"File\""), std::string::npos) << faults[1];
  EXPECT_EQ(faults[2], "O in menu \"File\" reaches \"Open...\", \"Options\"");
  // The other page shown: its button meets the tab that leads to it.
  tabs->setCurrentIndex(1);
  const std::vector<std::string> other = plat::ui::mnemonicClashes(window);
  ASSERT_EQ(other.size(), 3u) << testing::PrintToString(other);
  EXPECT_NE(other[1].find("Alt+G reaches"), std::string::npos) << other[1];
}

// Controls Tab passes by: reached all the same by an Alt letter (their own
// or a label's), by the arrow keys from the option Tab stops at, or typed
// beside (up-down arrows); a read-only line and a list's own parts are no
// stops.  The others are named.
TEST(KeyboardUnreachable, NamesTheControlsNoKeyReaches) {
  testkit::qtApp();
  QWidget window;
  window.resize(400, 300);
  int y = 0;
  auto put = [&](QWidget* w, bool tabs) {
    w->setGeometry(10, y += 22, 120, 20);
    if (!tabs) w->setFocusPolicy(Qt::ClickFocus);
    return w;
  };
  put(new QPushButton("&Send", &window), false);
  put(new QPushButton("Close", &window), false)->setObjectName("close");
  auto* named = new QLabel("&Name:", &window);
  named->setBuddy(put(new QLineEdit(&window), false));
  put(new QLineEdit(&window), false)->setObjectName("number");
  auto* shown = static_cast<QLineEdit*>(put(new QLineEdit(&window), false));
  shown->setReadOnly(true);
  put(new QRadioButton("First", &window), true);
  put(new QRadioButton("Second", &window), false);
  put(new QTableWidget(2, 2, &window), true);
  put(new plat::ui::UpDownArrows(&window), false);
  auto* bar = put(new plat::ui::ScrollBar(Qt::Horizontal, &window), false);
  plat::ui::setControlId(bar, 1004);
  auto* off = put(new QPushButton("Off", &window), false);
  off->setEnabled(false);
  // Option groups as a dialog's template makes them: not auto-exclusive,
  // one button group each, Tab stopping at the group's first option.  The
  // arrows stay in their group and pass by an option the focus never takes.
  struct Option {
    const char* name;
    int group;
    Qt::FocusPolicy focus;
    bool reached;
  };
  const Option options[] = {
      {"tabStop", 0, Qt::StrongFocus, true},     {"arrowed", 0, Qt::ClickFocus, true},
      {"noFocus", 0, Qt::NoFocus, false},        {"otherFirst", 1, Qt::ClickFocus, false},
      {"otherSecond", 1, Qt::ClickFocus, false},
  };
  QButtonGroup groups[2];
  for (const Option& o : options) {
    auto* r = new QRadioButton(o.name, &window);
    put(r, true)->setObjectName(o.name);
    r->setAutoExclusive(false);
    r->setFocusPolicy(o.focus);
    groups[o.group].addButton(r);
  }
  // A state shown, not chosen: the mouse passes through and the focus never comes.
  auto* state = static_cast<QRadioButton*>(put(new QRadioButton("State", &window), false));
  state->setAutoExclusive(false);
  state->setFocusPolicy(Qt::NoFocus);
  state->setAttribute(Qt::WA_TransparentForMouseEvents);
  put(new QPlainTextEdit(&window), false)->setObjectName("comment");
  put(new QTextEdit(&window), false)->setObjectName("note");
  static_cast<QTextEdit*>(put(new QTextEdit(&window), false))->setReadOnly(true);
  window.show();
  const std::vector<std::string> faults = plat::ui::keyboardUnreachable(window);
  ASSERT_EQ(faults.size(), 8u) << testing::PrintToString(faults);
  EXPECT_NE(faults[0].find("QPushButton#close \"Close\""), std::string::npos) << faults[0];
  EXPECT_NE(faults[1].find("QLineEdit#number"), std::string::npos) << faults[1];
  EXPECT_NE(faults[2].find("ScrollBar"), std::string::npos) << faults[2];
  size_t at = 3;
  for (const Option& o : options) {
    if (o.reached || (o.focus & Qt::TabFocus)) continue;
    ASSERT_LT(at, faults.size());
    EXPECT_NE(faults[at++].find(std::string("QRadioButton#") + o.name + " "), std::string::npos) << o.name;
  }
  EXPECT_NE(faults[6].find("QPlainTextEdit#comment"), std::string::npos) << faults[6];
  EXPECT_NE(faults[7].find("QTextEdit#note"), std::string::npos) << faults[7];
}

}  // namespace
