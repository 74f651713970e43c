// The panel driven by real keys and clicks under the offscreen platform:
// its load, the pages, the box rules, the Edit menu with its undo through
// the real clipboard, OK, Apply and Cancel against the stores, and a
// screenshot of the sender's page.
#include "support.h"

#include <habitat/panel.h>

#include <faxtools/dial_prefix.h>

#include <plat/profile.h>
#include <plat/ui/beep.h>
#include <plat/ui/clipboard.h>
#include <plat/ui/menu.h>
#include <plat/ui/message_box.h>
#include <plat/ui/screen.h>
#include <plat/ui/script.h>
#include <testkit/own_process.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <iconv.h>

#include <filesystem>
#include <memory>

namespace habitat::testing {
namespace {

using plat::ui::script::DialogDriver;
namespace vk = plat::ui::vk;

// The length of a UTF-8 text in a code page, as iconv counts it.
size_t iconvBytes(const std::string& utf8, const char* codePage) {
  iconv_t cd = iconv_open(codePage, "UTF-8");
  if (cd == iconv_t(-1)) return size_t(-1);
  std::string in = utf8, out(in.size() * 4, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  return r == size_t(-1) ? size_t(-1) : out.size() - ol;
}

class PanelTest : public HabitatTest {
 protected:
  void SetUp() override {
    HabitatTest::SetUp();
    testkit::qtApp();
    execute("DELETE FROM datPhonebook WHERE tourokuid = 0");
    OwnData d;
    d.texts = {"Acme Trading Ltd", "Sales", "Ann Lee", "", "1 Hi Street", "03", "", "", "", ""};
    ASSERT_TRUE(saveOwnData(p, d));
    setHandoff("localghassinno", "9");
  }
  void TearDown() override {
    panel.reset();
    HabitatTest::TearDown();
  }
  DialogDriver open() {
    reload();
    panel = std::make_unique<EnvironmentPanel>(p, labels);
    panel->load();
    panel->show();
    panel->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    return DialogDriver(panel.get());
  }
  void page(int n) {
    auto* tabs = panel->GetDlgItem<QTabBar>(ctl::TabStrip1);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(n - 1).center());
    ASSERT_EQ(panel->currentPage(), n);
  }
  QLineEdit* box(int n) { return panel->box(n); }
  void keys(int n, Qt::Key key, Qt::KeyboardModifiers m = {}) { QTest::keyClick(box(n), key, m); }

  std::unique_ptr<EnvironmentPanel> panel;
};

TEST_F(PanelTest, LoadFillsEveryPageAndEnablesNothing) {
  setHandoff("PinCode", "4321");
  setHandoff("PinCodeflg", "0");
  DialogDriver d = open();
  EXPECT_EQ(panel->windowTitle().toStdString(), labels.trimmed(17));
  EXPECT_FALSE(d.enabled(ctl::command(3)));  // Apply
  EXPECT_EQ(d.text(ctl::text(21)), "9");
  EXPECT_EQ(d.text(ctl::text(1)), "Acme Trading Ltd");
  EXPECT_EQ(d.text(ctl::text(15)), rootPath("out"));
  EXPECT_EQ(d.selection(ctl::Combo6), 1);
  EXPECT_EQ(d.text(ctl::text(4)), "4321");
  EXPECT_FALSE(d.enabled(ctl::text(4)));  // no PIN dialled: the box is off
  EXPECT_EQ(panel->GetDlgItem<QTabBar>(ctl::TabStrip1)->count(), 4);
  EXPECT_TRUE(d.visible(ctl::text(21)));
  EXPECT_FALSE(d.visible(ctl::text(1)));
  EXPECT_FALSE(panel->undoRecord().offered());
  page(2);
  EXPECT_TRUE(d.visible(ctl::text(1)));
  EXPECT_FALSE(d.visible(ctl::text(11)));  // the country number stays hidden
  EXPECT_FALSE(d.enabled(ctl::text(21)));
  page(2);  // the page already shown: nothing
  EXPECT_TRUE(d.enabled(ctl::text(1)));
  d.click(ctl::option(1));
  EXPECT_TRUE(d.enabled(ctl::command(3)));
  page(4);
  EXPECT_TRUE(d.enabled(ctl::text(4)));
}

TEST_F(PanelTest, WithoutThePinPageAndWithTheConnectionLocked) {
  setDedid("PinCode", "0");
  setDedid("Connection", "0");
  DialogDriver d = open();
  EXPECT_EQ(panel->GetDlgItem<QTabBar>(ctl::TabStrip1)->count(), 3);
  page(3);
  EXPECT_FALSE(d.enabled(ctl::Combo6));
  EXPECT_FALSE(d.enabled(ctl::label(18)));
  EXPECT_TRUE(d.enabled(ctl::text(15)));
  // Enter in the last path box goes to the first one when the list is locked.
  box(17)->setFocus();
  d.press(vk::Return);
  EXPECT_EQ(d.focus(), ctl::text(18));
  page(1);
  page(3);
  EXPECT_FALSE(d.enabled(ctl::Combo6));
}

TEST_F(PanelTest, DialBoxesTakeBackWhatBreaksTheRule) {
  DialogDriver d = open();
  page(2);
  struct Case {
    const char* typed;
    const char* stays;
  };
  // Typed key by key: each key that breaks the rule is taken back.
  const Case cases[] = {{"03t", "03"},           {"03S", "03"},       {"03T", "03T"},
                        {"0312s45", "0312s45"}, {"s0312", "0312"}, {"03s12s4", "03s124"}};
  for (const Case& c : cases) {
    box(7)->clear();
    d.type(ctl::text(7), c.typed);
    EXPECT_EQ(d.text(ctl::text(7)), c.stays) << c.typed;
  }
  EXPECT_TRUE(d.enabled(ctl::command(3)));
}

TEST_F(PanelTest, EnterWalksThePageAndByteLimitsCountTheCodePage) {
  setDedid("CountryCode", "81");
  DialogDriver d = open();
  page(2);
  box(1)->setFocus();
  const int chain[] = {2, 3, 5, 6, 7, 8, 9, 10, 1};
  for (int n : chain) {
    d.press(vk::Return);
    EXPECT_EQ(d.focus(), ctl::text(n));
  }
  // 32 double-byte characters fill the 64 bytes of the company name.
  std::string wide;
  for (int i = 0; i < 32; ++i) wide += "\xE6\x97\xA5";  // 日
  ASSERT_EQ(iconvBytes(wide, "CP932"), 64u);
  box(1)->setText(QString::fromStdString(wide));
  box(1)->setFocus();
  box(1)->end(false);
  d.press('A');
  d.press(vk::Return);
  EXPECT_EQ(d.text(ctl::text(1)), wide);
  EXPECT_EQ(d.focus(), ctl::text(1));
  d.press(vk::Back);
  EXPECT_EQ(box(1)->text().size(), 31);
  // A full prefix still moves on.
  page(1);
  d.type(ctl::text(21), "12345");
  d.press('6');
  EXPECT_EQ(d.text(ctl::text(21)), "12345");
  d.press(vk::Return);
  EXPECT_EQ(d.focus(), ctl::text(13));
}

TEST_F(PanelTest, ThePinBoxBeepsAtWhatItRefuses) {
  setHandoff("PinCodeflg", "1");
  DialogDriver d = open();
  page(4);
  const uint32_t before = plat::ui::beepCount();
  d.type(ctl::text(4), "1a*#-");
  d.press(vk::Return);
  EXPECT_EQ(d.text(ctl::text(4)), "1*#-");
  EXPECT_EQ(plat::ui::beepCount() - before, 2u);
  // No clipboard command works on the PIN.
  plat::ui::clipboard::set({.text = "999"});
  box(4)->selectAll();
  keys(4, Qt::Key_X, Qt::ControlModifier);
  keys(4, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(d.text(ctl::text(4)), "1*#-");
  EXPECT_EQ(plat::ui::clipboard::text(), "999");
}

TEST_F(PanelTest, UndoTakesBackTypingDeletionCutAndPaste) {
  DialogDriver d = open();
  page(2);
  const int undo = ctl::editMenu(0);
  // Typing into a box just focused.
  d.type(ctl::text(8), "123");
  d.chooseMenuCommand(undo);
  EXPECT_EQ(d.text(ctl::text(8)), "");
  EXPECT_FALSE(panel->undoRecord().offered());
  // A selected word deleted.
  box(1)->setFocus();
  box(1)->setSelection(5, 8);
  keys(1, Qt::Key_Delete);
  EXPECT_EQ(d.text(ctl::text(1)), "Acme Ltd");
  box(2)->setFocus();  // moving away keeps the entry
  d.chooseMenuCommand(undo);
  EXPECT_EQ(d.text(ctl::text(1)), "Acme Trading Ltd");
  EXPECT_EQ(d.focus(), ctl::text(1));
  // A cut, through the clipboard.
  box(6)->setFocus();
  box(6)->setSelection(2, 3);
  keys(6, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(d.text(ctl::text(6)), "1 Street");
  EXPECT_EQ(plat::ui::clipboard::text(), "Hi ");
  keys(6, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.text(ctl::text(6)), "1 Hi Street");
  // A paste, and a paste the dial rule refuses.
  plat::ui::clipboard::set({.text = "03-1234"});
  box(9)->setFocus();
  keys(9, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(d.text(ctl::text(9)), "03-1234");
  d.chooseMenuCommand(undo);
  EXPECT_EQ(d.text(ctl::text(9)), "");
  plat::ui::clipboard::set({.text = "s12"});
  box(9)->setFocus();
  keys(9, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(d.text(ctl::text(9)), "");
  EXPECT_FALSE(panel->undoRecord().offered());
  // The Edit menu with no selection in the box: Undo, Cut and Copy off, Paste on.
  panel->updateEditMenu();
  QMenu* edit = plat::ui::menuBarMenu(panel->menuBar(), 1);
  auto item = [&](int i) { return plat::ui::findMenuItem(edit, ctl::editMenu(i), plat::ui::By::Command)->isEnabled(); };
  EXPECT_FALSE(item(0));
  EXPECT_FALSE(item(2));
  EXPECT_FALSE(item(3));
  EXPECT_TRUE(item(4));
}

TEST_F(PanelTest, OkSavesEveryStoreAndCancelNone) {
  setDedid("PinCode", "1");
  // One change on every page.
  auto editEveryPage = [&] {
    DialogDriver d = open();
    page(2);
    d.type(ctl::text(1), "Norva");
    page(1);
    d.type(ctl::text(13), "0");
    page(4);
    d.click(ctl::option(2));
    d.type(ctl::text(4), "55");
    page(3);
    d.type(ctl::text(15), rootPath("journals"));
    return d;
  };
  editEveryPage().click(ctl::command(2));  // Cancel
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(scalar("SELECT CompanyName FROM datPhonebook WHERE tourokuid = 0"), "Acme Trading Ltd");
  EXPECT_EQ(handoff("longghassinno"), "<none>");
  EXPECT_EQ(mfpValue("Out Data Path"), rootPath("out"));

  DialogDriver d = editEveryPage();
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, labels.get(130));
  d.click(ctl::command(1));  // OK
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, labels.get(130) + "\r\n\r\n" + labels.get(183));
  EXPECT_EQ(script.asked()[0].caption, labels.get(39));
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(scalar("SELECT CompanyName FROM datPhonebook WHERE tourokuid = 0"), "Norva");
  EXPECT_EQ(mfpValue("Out Data Path"), rootPath("journals"));
  EXPECT_EQ(dispatcher::jobDialString(p.dedidCfg, p.handoffIni, "2", "5550001"), "05550001P55N");
}

TEST_F(PanelTest, AFailedWriteIsReportedAndThePanelStays) {
  DialogDriver d = open();
  page(3);
  d.type(ctl::text(17), "/x");
  setDedid("mfp_subkey", "SOFTWARE\\Norvalent\\Nowhere", "initialization");
  // Handoff.ini cannot be written either: a folder stands in its place.
  const std::string handoffFile = plat::profile::resolveFile(p.handoffIni);
  std::filesystem::remove(handoffFile);
  std::filesystem::create_directory(handoffFile);
  {
    plat::ui::script::Script script;
    script.messageBox(plat::ui::id::Ok, "could not be saved");
    d.click(ctl::command(3));  // Apply
    ASSERT_EQ(script.asked().size(), 1u);  // nothing was written, so nothing is said to take effect
    EXPECT_EQ(script.asked()[0].text, "These settings could not be saved:\r\n" + labels.get(184) + "\r\n" +
                                          labels.get(52) + "\r\n" + labels.get(53) + "\r\n" + labels.get(50) +
                                          "\r\n" + labels.get(194));
  }
  EXPECT_TRUE(d.enabled(ctl::command(3)));
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(mfpValue("In Data Path"), rootPath("in"));

  // Once the stores take writes again, the next Apply writes the folder.
  setDedid("mfp_subkey", kMfpKey, "initialization");
  std::filesystem::remove(handoffFile);
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok, labels.get(130));
  d.click(ctl::command(3));
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, labels.get(130) + "\r\n\r\n" + labels.get(184));
  EXPECT_EQ(mfpValue("In Data Path"), "/x");
}

// The panel on a screen of 800 x 600 pixels, in a process of its own; the
// test's own process only starts it.
using PanelOnASmallScreen = testkit::OnScreen<PanelTest, 800, 600>;

// A screen with no room for the step down and right from the middle: the
// window stays whole on it, its close box and Apply in reach.
TEST_F(PanelOnASmallScreen, TheWindowOpensWholeOnTheScreen) {
  if (!here) return;
  open();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_LE(panel->width(), screen.width());
  const QRect frame(panel->pos(), panel->size() + QSize(0, plat::ui::kTitleBarRoom));
  EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

TEST_F(PanelTest, TheSendersPageAsAPicture) {
  open();
  page(2);
  box(3)->setFocus();
  QApplication::processEvents();
  const QPixmap shot = panel->grab();
  QDir().mkpath("artefacts");
  EXPECT_TRUE(shot.save("artefacts/habitat_panel.png"));
  EXPECT_GT(shot.width(), 400);
}

TEST(HabitatLabels, EveryTextThePanelReadsIsShippedBelowTheEditorsOwnKeys) {
  const Labels labels(buildProgramFolder() + "/CoverletLabel.ini");
  std::vector<int> keys = {1, 4, 7, 8, 10, 11, 44, 45, 48, 49, 50, 52, 53, 75, 97, 104, 130};
  for (int n = 15; n <= 23; ++n) keys.push_back(n);
  for (int n : {29, 30}) keys.push_back(n);
  for (int n = 32; n <= 39; ++n) keys.push_back(n);
  for (int n = 171; n <= 194; ++n)
    if (n != 181) keys.push_back(n);
  for (int n : keys) {
    EXPECT_LT(n, 300);  // from name300 on the keys are the cover-sheet editor's
    EXPECT_FALSE(labels.trimmed(n).empty()) << "CoverletLabel.ini lacks name" << n;
  }
}

}  // namespace
}  // namespace habitat::testing
