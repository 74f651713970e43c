// The send panel as a window: its texts, the direct entry by real keys,
// the recipient list by clicks, keys and its edit dialog, the tool
// buttons, the small dialogs, the port controller and sibling programs
// started (stand-ins record their starts), exit, a screenshot, and the
// program itself on a virtual X desktop.
#include "support.h"

#include <faxtools/form_helpers.h>
#include <faxtools/entry_box.h>
#include <dispatcher/panel/entry_view.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/panel/small_dialogs.h>
#include <dispatcher/startup.h>

#include <devsim/chain.h>

#include <plat/message.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <plat/spool_fax.h>
#include <plat/ui/beep.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/help.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/script_frame.h>
#include <plat/ui/testing.h>
#include <testkit/artefacts.h>
#include <testkit/cupsd.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>
#include <testkit/tools.h>
#include <testkit/virtual_display.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QComboBox>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QMouseEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace dispatcher {
namespace {

using namespace std::chrono_literals;
using plat::ui::script::ControlDriver;
using plat::ui::script::Script;
using testing::helperPath;
namespace fs = std::filesystem;
namespace pn = panel;

// A key pressed and released on the widget.
void key(QWidget* w, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
  QApplication::sendEvent(w, &release);
}

// Characters typed one key at a time, also those no key of the layout makes
// (as an input method delivers them).
void typeCharacters(QWidget* w, const QString& text) {
  for (QChar c : text) {
    const char latin = c.toLatin1();
    const int code = latin >= 'a' && latin <= 'z' ? Qt::Key_A + (latin - 'a')
                     : latin >= '0' && latin <= '9' ? Qt::Key_0 + (latin - '0')
                                                    : Qt::Key_unknown;
    key(w, code, Qt::NoModifier, QString(c));
  }
}

// A left click in the middle of the widget.
void click(QWidget* w) {
  const QPointF at = QRectF(w->rect()).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// A mouse event of `type` at `at` of the widget.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button) {
  // A move carries the buttons held (`button`), a press its button held.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

std::vector<std::string> lines(const std::string& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

plat::registry::Key faxKey() {
  plat::registry::Key key;
  EXPECT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine, testing::kFaxKey, key),
            plat::registry::Result::Ok);
  return key;
}
void setFaxValue(const char* name, const std::string& text) { faxKey().setString(name, text); }
void setFaxNumber(const char* name, uint32_t n) { faxKey().setDword(name, n); }

class PanelTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    testkit::qtApp();
    folder = rootPath("prog");
    testing::installPanelFolder(folder, root());
    // A capability table of a device with every resolution and paper.
    std::string table(32, '\0');
    table[22] = char(0xF0);
    table[26] = 0x07;
    ASSERT_TRUE(testkit::writeFile(root() + "/mfpdata/Lcapa.tbl", table));
    // No remembered cover sheet: the start-up asks nothing.
    plat::profile::writeString("Option", "CrossFile", "", plat::path::join(folder, "SDset.lst"));
    log = rootPath("started.log");
    ::setenv("DISPATCHER_STAND_IN_LOG", log.c_str(), 1);
  }
  void TearDown() override {
    panel.reset();
    for (const std::string& key : s.labels.missing()) ADD_FAILURE() << "Language.ini lacks " << key;
    SuiteRootTest::TearDown();
  }
  void sql(const std::string& statement) {
    const testkit::ToolRun run = testkit::runTool({"sqlite3", plat::path::join(folder, "DeDid.mdb"), statement});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  void openPanel() {
    ASSERT_TRUE(s.loadLibraries()) << s.failure;
    setProgramPaths(s.settings, folder);
    s.labels = testing::shippedLabels();
    ASSERT_TRUE(checkSettings(s.settings).ok);
    panel = std::make_unique<SendPanel>(s);
    panel->show();
    ASSERT_TRUE(testkit::waitUntil([&] {
      QApplication::processEvents();
      return !panel->loadingPanel();
    }));
  }
  template <class W = QWidget>
  W* control(int id) {
    return panel->findChild<W*>(QString::number(id));
  }
  EntryBox* box(int i) { return control<EntryBox>(pn::kText1 + i); }
  std::string count() { return control<QLabel>(pn::kLabel2)->text().toStdString(); }
  std::vector<std::string> recipientNames() {
    std::vector<std::string> out;
    ControlDriver list(panel.get(), pn::kListView1);
    for (int i = 0; i < list.itemCount(); ++i) out.push_back(list.itemText(i, 0));
    return out;
  }
  void type(int i, const QString& text) {
    box(i)->setFocus(Qt::MouseFocusReason);
    typeCharacters(box(i), text);
  }
  void enter(int i) { key(box(i), Qt::Key_Return); }
  QWidget* focused() { return QApplication::focusWidget(); }

  std::string folder, log;
  Startup s;
  std::unique_ptr<SendPanel> panel;
};

TEST_F(PanelTest, OpensWithItsTextsAndBoxLimitsFromTheFirstActivation) {
  openPanel();
  const Labels& l = s.labels;
  EXPECT_EQ(panel->windowTitle().toStdString(), l.get("FormCaption"));
  ControlDriver tabs(panel.get(), pn::kTabStrip1);
  EXPECT_EQ(tabs.itemText(0), l.get("PhoneCommand2"));
  EXPECT_EQ(tabs.itemText(1), l.get("PhoneCommand0"));
  EXPECT_EQ(count(), "0");
  EXPECT_EQ(control<QLabel>(pn::kLabel5)->text().toStdString(), l.get("Size0"));
  EXPECT_EQ(control<QLabel>(pn::kLabel5 + 1)->text().toStdString(), l.get("Kaizoudo0"));
  EXPECT_EQ(panel->currentTab(), 1);
  // The first key typed goes into the fax number box.
  EXPECT_EQ(panel->focusWidget(), box(0));
  EXPECT_EQ(panel->portController(), PortControllerStart::NotOwner);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(box(i)->byteLimit(), (std::vector<size_t>{36, 32, 64})[static_cast<size_t>(i)]);
  panel->updateCommands();
  EXPECT_EQ(panel->statusPanes()->paneText(0), l.get("FormCaption"));
  // The tool buttons carry their tips and all serve.
  plat::ui::ToolBar* bar = panel->commandBars().front();
  EXPECT_EQ(bar->buttonTip(pn::kCommand1 + 8), l.get("IconCommand8"));
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(bar->isButtonEnabled(pn::kCommand1 + i)) << i;
  // The panes begin below the menu bar: the tab row and the recipient
  // frame are whole, at the window's first size from the labels.
  const int menuBottom = panel->menuWidget()->geometry().bottom();
  for (int id : {pn::kTabStrip1, pn::kListView1}) {
    QWidget* pane = control(id);
    EXPECT_GT(pane->mapTo(panel.get(), QPoint(0, 0)).y(), menuBottom) << id;
  }
  EXPECT_NEAR(panel->toTwips(panel->frameGeometry().height()), std::stoi(l.get("FromHeight")), 100);
  // Each shows its picture from the icon themes by its standard name.
  EXPECT_TRUE(plat::ui::barButtonsWithoutPictures(*panel).empty());
  testkit::keepScreenshot("dispatcher/send_panel", *panel);
  // The tab row below the menu bar, its tabs whole; nothing cut or covered.
  const std::vector<std::string> faults = plat::ui::dialogFitFaults(*panel);
  EXPECT_TRUE(faults.empty()) << faults.front();
  for (int i = 0; i < 9; ++i)
    EXPECT_FALSE(bar->buttonAction(pn::kCommand1 + i)->icon().name().isEmpty()) << i;
}

// On a desktop without icon themes the bar's buttons show the suite's own
// pictures at their size: none is blank or widened to its text, which would
// push the panes under the window's left edge.
TEST_F(PanelTest, WithoutIconThemesTheBarKeepsPicturesAndThePanesStayWhole) {
  const plat::ui::OwnPicturesOnly ownPictures;
  openPanel();
  EXPECT_EQ(plat::ui::barButtonsWithoutPictures(*panel), std::vector<std::string>{});
  const std::vector<std::string> faults = plat::ui::dialogFitFaults(*panel);
  EXPECT_TRUE(faults.empty()) << faults.front();
  plat::ui::ToolBar* bar = panel->commandBars().front();
  for (int id : {pn::kTabStrip1, pn::kLabel3})
    EXPECT_GE(control(id)->mapTo(panel.get(), QPoint(0, 0)).x(), bar->geometry().right()) << id;
}

TEST_F(PanelTest, DirectEntryByRealKeys) {
  openPanel();
  // A number without a digit is refused, and the empty list counts none.
  {
    Script script;
    script.messageBox(plat::ui::id::Ok, s.labels.get("Message12"));
    type(0, "--");
    EXPECT_EQ(count(), "1");
    enter(0);
    enter(1);
    enter(2);
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_TRUE(recipientNames().empty());
    EXPECT_EQ(count(), "0");
    box(0)->clear();
  }
  type(0, "03-12a4");  // the letter is taken back at once
  EXPECT_EQ(box(0)->text(), "03-124");
  EXPECT_EQ(count(), "1");  // the typed number counts
  type(0, "s5s");  // a second "s" too
  EXPECT_EQ(box(0)->text(), "03-124s5");
  enter(0);
  EXPECT_EQ(focused(), box(1));
  typeCharacters(box(1), "Ann");
  enter(1);
  EXPECT_EQ(focused(), box(2));
  typeCharacters(box(2), "Acme");
  enter(2);  // adds
  EXPECT_EQ(recipientNames(), std::vector<std::string>{"Ann"});
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(box(i)->text().isEmpty());
  EXPECT_EQ(count(), "1");

  // Blanks only: Message2, the blanks stay; a duplicate by its dial characters.
  Script script;
  script.messageBox(plat::ui::id::Ok, s.labels.get("Message2"));
  type(0, "   ");
  click(control<QPushButton>(pn::kCommand2));
  EXPECT_EQ(box(0)->text(), "   ");
  EXPECT_EQ(focused(), box(0));
  script.messageBox(plat::ui::id::Ok, s.labels.get("Message3"));
  box(0)->clear();
  type(0, "03-12 4s5");
  enter(0);
  enter(1);
  enter(2);
  EXPECT_EQ(recipientNames().size(), 1u);
  EXPECT_EQ(box(0)->text(), "03-12 4s5");
  EXPECT_EQ(script.unanswered(), 0u);

  // The limits: 36 bytes typed, a longer paste refused as a whole.
  box(0)->clear();
  type(0, QString(40, '1'));
  EXPECT_EQ(box(0)->text(), QString(36, '1'));
  box(2)->clear();
  QApplication::clipboard()->setText(QString(65, 'c'));
  box(2)->setFocus();
  key(box(2), Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(box(2)->text().isEmpty());
  QApplication::clipboard()->setText(QString(64, 'c'));
  key(box(2), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(box(2)->text(), QString(64, 'c'));
}

TEST_F(PanelTest, RecipientsFromThePhoneBookByClicksKeysAndTheEditDialog) {
  sql("INSERT INTO datPhonebook (foldaid, tourokuid, companyname, name, gaisenfax, faxcheck) VALUES "
      "(102, 1, 'Zeta', 'Abe', '03-3333', 1), (102, 2, 'Acme', 'Baker', '03-1111', 0), "
      "(103, 3, 'Moss', 'Carr', '03-2222', 0)");
  openPanel();
  ControlDriver(panel.get(), pn::kTabStrip1).clickItem(1);
  EXPECT_EQ(panel->currentTab(), 2);
  ControlDriver book(panel.get(), pn::kListView2);
  ASSERT_EQ(book.itemCount(), 3);
  auto* add = control<QPushButton>(pn::kCommand2);
  auto* remove = control<QPushButton>(pn::kCommand2 + 1);
  EXPECT_FALSE(add->isEnabled());
  for (int i = 0; i < 3; ++i) {
    book.clickItem(i);
    EXPECT_TRUE(add->isEnabled());
    click(add);
  }
  EXPECT_EQ(recipientNames(), (std::vector<std::string>{"Abe", "Baker", "Carr"}));
  EXPECT_EQ(count(), "3");
  EXPECT_FALSE(remove->isEnabled());

  // The fax-number header: ascending, then descending, with a header mark.
  ControlDriver list(panel.get(), pn::kListView1);
  list.clickColumn(1);
  EXPECT_EQ(recipientNames(), (std::vector<std::string>{"Baker", "Carr", "Abe"}));
  list.clickColumn(1);
  EXPECT_EQ(recipientNames(), (std::vector<std::string>{"Abe", "Carr", "Baker"}));
  EXPECT_EQ(control<QTreeWidget>(pn::kListView1)->header()->sortIndicatorOrder(), Qt::DescendingOrder);
  // Every twin row moved with its row.
  const TwinRows& rows = panel->recipients().rows();
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows.hidden(i, kColName), rows.shown(i, kColName));

  // A double click edits the row; it moves to the end and is marked.
  Script script;
  script.dialog(s.labels.get("UpdateFromCaption"), [](plat::ui::script::DialogDriver& d) {
    d.type(RecipientEditDialog::IdName, "Abe Jr");
    d.click(plat::ui::IDOK);
  });
  list.doubleClickItem(0);
  EXPECT_EQ(recipientNames(), (std::vector<std::string>{"Carr", "Baker", "Abe Jr"}));
  EXPECT_EQ(rows.hidden(2, kColOrigin), "1");
  EXPECT_EQ(rows.hidden(2, kColEntryId), "1");

  // Delete released in the list removes the selection.
  list.clickItem(1);
  EXPECT_TRUE(remove->isEnabled());
  key(control<QTreeWidget>(pn::kListView1), Qt::Key_Delete);
  EXPECT_EQ(recipientNames(), (std::vector<std::string>{"Carr", "Abe Jr"}));
  EXPECT_EQ(count(), "2");

  // The help button clears every selection and asks for the help topics.
  list.clickItem(0);
  book.clickItem(0);
  list.clickItem(0);
  plat::ui::script::FrameDriver(*panel).clickButton(pn::kCommand1 + 8);
  EXPECT_TRUE(rows.selectedRows().empty());
  EXPECT_TRUE(panel->phonebook().selectedRows().empty());
  EXPECT_FALSE(add->isEnabled());
  EXPECT_FALSE(remove->isEnabled());
  ASSERT_FALSE(plat::ui::helpCalls().empty());
  EXPECT_EQ(plat::ui::helpCalls().back().command, 11u);
  EXPECT_NE(plat::ui::helpCalls().back().file.find("Zurar.hlp"), std::string::npos);

  // The screenshot of the window with its recipients.
  const QImage shot = plat::ui::renderWidget(*panel);
  ASSERT_FALSE(shot.isNull());
  QDir().mkpath("artefacts");
  EXPECT_TRUE(shot.save("artefacts/send_panel.png"));
}

TEST_F(PanelTest, TheEditAndVersionDialogsByKeys) {
  openPanel();
  Script script;
  // Enter moves round the boxes; a sixteenth double-byte character fills
  // the name's 32 bytes, the next is refused with a beep, Backspace works.
  // OK with no fax number asks for one and stays open.
  script.dialog(s.labels.get("UpdateFromCaption"), [&](plat::ui::script::DialogDriver& d) {
    QWidget* fax = d.dialog()->GetDlgItem(RecipientEditDialog::IdFax);
    QWidget* name = d.dialog()->GetDlgItem(RecipientEditDialog::IdName);
    QWidget* company = d.dialog()->GetDlgItem(RecipientEditDialog::IdCompany);
    EXPECT_EQ(d.focus(), RecipientEditDialog::IdFax);
    d.press(plat::ui::vk::Return);
    EXPECT_EQ(d.focus(), RecipientEditDialog::IdName);
    d.press(plat::ui::vk::Return);
    EXPECT_EQ(d.focus(), RecipientEditDialog::IdCompany);
    d.press(plat::ui::vk::Return);
    EXPECT_EQ(d.focus(), RecipientEditDialog::IdFax);
    EXPECT_EQ(d.text(RecipientEditDialog::IdCompany), "Firm");  // Enter inserted nothing
    (void)company;
    auto* nameBox = static_cast<EntryBox*>(name);
    nameBox->clear();
    const uint32_t beeps = plat::ui::beepCount();
    typeCharacters(nameBox, QString(17, QChar(0x30A2)));  // katakana A, two bytes each
    EXPECT_EQ(nameBox->text(), QString(16, QChar(0x30A2)));
    EXPECT_EQ(plat::ui::beepCount(), beeps + 1);
    key(nameBox, Qt::Key_Backspace);
    EXPECT_EQ(nameBox->text().size(), 15);
    static_cast<EntryBox*>(fax)->clear();
    script.messageBox(plat::ui::id::Ok, s.labels.get("Message2"));
    d.click(plat::ui::IDOK);
    EXPECT_TRUE(d.isOpen());
    d.type(RecipientEditDialog::IdFax, "0312x");  // the letter is taken back
    EXPECT_EQ(d.text(RecipientEditDialog::IdFax), "0312");
    d.click(plat::ui::IDOK);
  });
  RecipientEditDialog dialog(s.messages, 932, panel.get());
  RecipientEdit edit{"01", "Old", "Firm"};
  ASSERT_TRUE(dialog.edit(edit));
  EXPECT_EQ(edit.faxNumber, "0312");
  EXPECT_EQ(edit.company, "Firm");
  EXPECT_EQ(edit.name.size(), 15u * 3);  // UTF-8 inside

  // Cancel leaves the values as handed in.
  script.dialog(s.labels.get("UpdateFromCaption"), [](plat::ui::script::DialogDriver& d) {
    d.type(RecipientEditDialog::IdName, "Changed");
    d.click(plat::ui::IDCANCEL);
  });
  RecipientEdit kept{"01", "Old", "Firm"};
  EXPECT_FALSE(RecipientEditDialog(s.messages, 1252, panel.get()).edit(kept));
  EXPECT_EQ(kept.name, "Old");

  // The version window closes with Enter, with Esc and with its button.
  const std::string about = s.labels.get("FormCaption") + " " + s.labels.get("VerCaption");
  for (int way = 0; way < 3; ++way) {
    script.dialog(about, [way](plat::ui::script::DialogDriver& d) {
      if (way == 0) d.press(plat::ui::vk::Return);
      else if (way == 1) d.press(plat::ui::vk::Escape);
      else d.click(plat::ui::IDOK);
    });
    plat::ui::script::FrameDriver(*panel).chooseMenuCommand(pn::kMenu44 + 2);
  }
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(PanelTest, ThePortControllerAndSiblingProgramsStartFromTheirFolders) {
  // Stand-ins for the port controller and the environment settings program.
  const std::string device = root() + "/device";
  fs::create_symlink(helperPath("dispatcher_stand_in"), device + "/Porter");
  fs::remove(folder + "/Habitat");
  fs::create_symlink(helperPath("dispatcher_stand_in"), folder + "/Habitat");
  setFaxValue("Connected Form", "Local");
  setFaxNumber("PORTCTRL STARTED START", 0);
  const fs::path ours = fs::current_path();
  openPanel();
  EXPECT_EQ(panel->portController(), PortControllerStart::Started);
  ASSERT_TRUE(testkit::waitUntil([&] { return lines(log).size() == 1; }));
  EXPECT_EQ(lines(log)[0], "Porter|" + fs::canonical(device).string() + "|-n");
  EXPECT_EQ(fs::current_path(), ours);  // the child gets its folder, ours stays
  plat::ui::script::FrameDriver(*panel).press('E', Qt::ControlModifier);
  ASSERT_TRUE(testkit::waitUntil([&] { return lines(log).size() == 2; }));
  EXPECT_EQ(lines(log)[1].substr(0, 8), "Habitat|");
  // The journal viewer from its button; every program started is waited
  // for when it ends: none stays listed as our child, not even as a zombie.
  fs::remove(folder + "/Logbook");
  fs::create_symlink(helperPath("dispatcher_stand_in"), folder + "/Logbook");
  plat::ui::script::FrameDriver(*panel).clickButton(pn::kCommand1 + 7);
  ASSERT_TRUE(testkit::waitUntil([&] { return lines(log).size() == 3; }));
  EXPECT_EQ(lines(log)[2].substr(0, 8), "Logbook|");
  auto children = [] {
    std::string listed;
    for (const auto& e : fs::directory_iterator("/proc")) {
      std::ifstream in(e.path() / "stat");
      std::string line;
      if (!std::getline(in, line) || line.rfind(')') == std::string::npos) continue;
      const std::string name = line.substr(line.find('(') + 1, line.rfind(')') - line.find('(') - 1);
      std::istringstream rest(line.substr(line.rfind(')') + 2));
      std::string state;
      long parent = 0;
      rest >> state >> parent;
      if (parent == long(::getpid()) && (name == "Porter" || name == "Habitat" || name == "Logbook"))
        listed += name + " (" + state + ") ";
    }
    return listed;
  };
  EXPECT_TRUE(testkit::waitUntil([&] { return children().empty(); })) << children();
  // A missing sibling: Message52 under "Error", the panel goes on.
  fs::remove(folder + "/Logbook");
  Script script;
  script.messageBox(plat::ui::id::Ok, s.labels.get("Message52"));
  plat::ui::script::FrameDriver(*panel).clickButton(pn::kCommand1 + 7);
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].caption, "Error");
  EXPECT_EQ(script.asked()[0].style, plat::ui::mb::Ok | plat::ui::mb::IconError);
}

TEST_F(PanelTest, PortControllerSettingsDecideWhetherToStartOrWarn) {
  struct Case {
    const char* form;
    bool porter;
    uint32_t startedStart;  // 10: the value missing
    PortControllerStart result;
  } cases[] = {
      {"Client", true, 0, PortControllerStart::NotOwner},
      {"Server", false, 0, PortControllerStart::Missing},
      {"Local", true, 10, PortControllerStart::NotAsked},
      {"local", true, 0, PortControllerStart::NotOwner},
  };
  ASSERT_TRUE(s.loadLibraries());
  setProgramPaths(s.settings, folder);
  s.labels = testing::shippedLabels();
  ASSERT_TRUE(checkSettings(s.settings).ok);
  const std::string device = root() + "/device";
  for (const Case& c : cases) {
    fs::remove(device + "/Porter");
    if (c.porter) fs::create_symlink(helperPath("dispatcher_stand_in"), device + "/Porter");
    s.settings.connectedForm = c.form;
    s.settings.portctrlStartedStart = c.startedStart;
    Script script;
    if (c.result == PortControllerStart::Missing) script.messageBox(plat::ui::id::Ok, s.labels.get("Message56"));
    EXPECT_EQ(startPortController(s.settings, s.messages, s.settings.portctrlStartedStart), c.result) << c.form;
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_TRUE(lines(log).empty());
}

TEST_F(PanelTest, ClosingWritesTheOptionsAndDeletesTheWorkFilesUnderTheLock) {
  openPanel();
  const DispatcherSettings& st = s.settings;
  fs::create_directories(st.commonFolder);
  for (const std::string& f : {st.renderedCoverSheet, st.previewTif, st.workCoverSheet, st.documentTiff()})
    ASSERT_TRUE(testkit::writeFile(f, "x"));
  panel->options().size = 2;
  panel->options().crossAddition = 2;
  // Pages not sent are not thrown away without a word: No keeps the
  // window and the pages, Yes closes and discards them.
  {
    Script script;
    script.messageBox(plat::ui::id::No, s.labels.get("Message75"));
    EXPECT_FALSE(panel->close());
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(fs::exists(st.documentTiff()));
  }
  {
    Script script;
    script.messageBox(plat::ui::id::Yes, s.labels.get("Message75"));
    ASSERT_TRUE(panel->close());
    EXPECT_EQ(script.unanswered(), 0u);
  }
  for (const std::string& f : {st.renderedCoverSheet, st.previewTif, st.workCoverSheet, st.documentTiff()})
    EXPECT_FALSE(fs::exists(f)) << f;
  EXPECT_EQ(plat::profile::getText("Option", "Size", "", st.sendOptions), "2");
  EXPECT_EQ(plat::profile::getText("Option", "CrossAddition", "", st.sendOptions), "2");
  EXPECT_EQ(plat::profile::getText("Option", "GetDevPhone", "", st.sendOptions), "1");
  // A document another process holds under the lock stays.
  panel.reset();
  openPanel();
  ASSERT_TRUE(testkit::writeFile(st.documentTiff(), "x"));
  testkit::ToolProcess holder;
  ASSERT_TRUE(holder.start({helperPath("dispatcher_lock_holder"), st.objectName}));
  ASSERT_EQ(holder.readLine(10s), "held");
  {
    Script script;
    script.messageBox(plat::ui::id::Yes, s.labels.get("Message75"));
    ASSERT_TRUE(panel->close());
  }
  EXPECT_TRUE(fs::exists(st.documentTiff()));
  holder.closeInput();
  EXPECT_EQ(holder.wait(10s), 0);
}

// A document printed to the fax printer whose printing ended before its
// pages were added (its backend killed: CUPS calls such a job completed)
// is told of when the user comes back to the panel, once.
TEST_F(PanelTest, APrintingThatEndedWithoutItsPagesIsToldOfOnceOnTheNextActivation) {
  testkit::Cupsd cupsd({}, root());  // which has done with the job
  ASSERT_TRUE(cupsd.running()) << cupsd.failure();
  openPanel();
  const std::string document = s.settings.documentTiff();
  fs::create_directories(fs::path(document).parent_path());
  { plat::spool::FaxJobNote ended(document, 1, "Quarterly r\u00e9sum\u00e9"); }  // no longer held: ended
  const auto activate = [&] {
    QEvent e(QEvent::WindowActivate);
    QApplication::sendEvent(panel.get(), &e);
  };
  {
    Script script;
    script.messageBox(plat::ui::id::Ok, s.labels.get("Message76") + "\n\"Quarterly r\u00e9sum\u00e9\"");
    activate();
    EXPECT_EQ(script.unanswered(), 0u);
  }
  Script none;  // a second box would have no answer
  activate();
  EXPECT_TRUE(plat::spool::takeEndedFaxJobs(document).empty());
}

// The real port controller in the device stack's folder: the first start
// stays resident, a second one ends by itself without a box.
TEST_F(PanelTest, TheRealPortControllerStartsOnceInItsFolder) {
  devsim::DeviceChain chain;
  ASSERT_TRUE(chain.start(root(), devsim::ChainOptions{})) << chain.error();
  fs::current_path(root());  // ours differs from the port controller's
  ASSERT_TRUE(s.loadLibraries());
  setProgramPaths(s.settings, folder);
  s.labels = testing::shippedLabels();
  ASSERT_TRUE(checkSettings(s.settings).ok);
  s.settings.directoryPath = chain.installed.folder;
  s.settings.connectedForm = "Local";
  s.settings.portctrlStartedStart = 0;
  // Our running children named Porter (an ended one stays a zombie until it is reaped).
  auto ours = [] {
    std::vector<uint32_t> ids;
    for (const plat::process::ProcessEntry& e : plat::process::enumerate()) {
      std::ifstream stat("/proc/" + std::to_string(e.processId) + "/stat");
      std::string pid, name, state;
      stat >> pid >> name >> state;
      if (e.parentProcessId == plat::process::currentProcessId() && e.programName == "Porter" && state != "Z")
        ids.push_back(e.processId);
    }
    return ids;
  };
  EXPECT_EQ(startPortController(s.settings, s.messages, s.settings.portctrlStartedStart), PortControllerStart::Started);
  ASSERT_TRUE(testkit::waitUntil([] { return plat::message::findWindow("cPorter", nullptr) != 0; }, 30s));
  ASSERT_EQ(ours().size(), 1u);
  const uint32_t resident = ours()[0];
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(resident) + "/cwd"), fs::canonical(chain.installed.folder));
  EXPECT_EQ(fs::current_path(), fs::path(root()));
  EXPECT_EQ(startPortController(s.settings, s.messages, s.settings.portctrlStartedStart), PortControllerStart::Started);  // no box: none scripted
  EXPECT_TRUE(testkit::waitUntil([&] {
    const auto now = ours();
    return now.size() == 1 && now[0] == resident;
  }, 30s));
  // "-remove" ends the resident one.
  plat::process::StartOptions options;
  options.currentFolder = chain.installed.folder;
  plat::process::Process remover;
  ASSERT_EQ(plat::process::Process::start({chain.folder("Porter"), "-remove"}, options, remover), plat::ipc::Result::Ok);
  remover.wait(20000);
  EXPECT_TRUE(testkit::waitUntil([&] { return ours().empty(); }, 30s));
  chain.stop();
}

// The program from its folder on a virtual X desktop: the window is found
// by its title as a desktop tool finds it, and the port controller it
// started runs in the device folder.
TEST_F(PanelTest, TheProgramOpensItsWindowOnADesktop) {
  if (!testkit::VirtualDisplay::available() || testkit::runTool({"sh", "-c", "command -v xwininfo"}).exitCode != 0)
    GTEST_SKIP() << "no Xvfb, xdotool or xwininfo";
  testkit::VirtualDisplay x;
  ASSERT_TRUE(x.start("1024x768x24"));
  const std::string device = root() + "/device";
  fs::create_symlink(helperPath("dispatcher_stand_in"), device + "/Porter");
  setFaxValue("Connected Form", "Server");
  setFaxNumber("PORTCTRL STARTED START", 0);

  std::vector<std::string> env;
  for (std::string& v : plat::process::currentEnvironment())
    if (v.rfind("NORVALENT_PROGRAM_DIR=", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0 && v.rfind("DISPLAY=", 0) != 0)
      env.push_back(std::move(v));
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back(x.environmentEntry());
  env.push_back("NORVALENT_PROGRAM_DIR=" + folder);
  plat::process::StartOptions options;
  options.environment = env;
  plat::process::Process program;
  ASSERT_EQ(plat::process::Process::start(std::vector<std::string>{folder + "/Dispatcher"}, options, program), plat::ipc::Result::Ok);
  const std::string title = "\"" + testing::shippedLabels().get("FormCaption") + "\"";
  std::string windows;
  EXPECT_TRUE(testkit::waitUntil(
      [&] {
        windows = testkit::runTool({"xwininfo", "-display", x.display(), "-root", "-tree"}).out;
        return windows.find(title) != std::string::npos || !program.running();
      },
      60s))
      << windows;
  EXPECT_TRUE(program.running()) << "exit " << program.exitCode();
  ASSERT_TRUE(testkit::waitUntil([&] { return !lines(log).empty(); }));
  EXPECT_EQ(lines(log)[0], "Porter|" + fs::canonical(device).string() + "|-n");
  program.terminate(1);
  program.wait(10000);
  x.stop();
}


class BookPanelTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    ASSERT_TRUE(editor.start(plat::path::join(folder, "DeDid.mdb")));
    edit("INSERT INTO datFolda VALUES (202, 'Team', 1), (203, 'Empty', 1)");
    edit("INSERT INTO datPhonebook (foldaid, tourokuid, name, gaisenfax, companyname) VALUES "
         "(102, 1, 'Baker', '03-1', 'B Co'), (102, 2, 'Abe', '03-2', NULL), (102, 3, NULL, '03-3', 'Hidden'), "
         "(103, 4, 'Dent', '04', 'D Co')");
    edit("INSERT INTO datGroup (foldaid, tourokuid) VALUES (202, 4), (202, 1)");
  }
  void edit(const std::string& statement) { ASSERT_EQ(editor.run(statement), "ok") << statement; }
  QTreeWidget* tree() { return control<QTreeWidget>(pn::kTreeView1); }
  QTreeWidget* book() { return control<QTreeWidget>(pn::kListView2); }
  QTreeWidgetItem* node(const char* text) {
    const auto found = tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  }
  // A left click on the node, as the user makes it.
  void clickNode(const char* text) {
    QTreeWidgetItem* n = node(text);
    ASSERT_TRUE(n) << text;
    tree()->scrollToItem(n);
    const QPoint at = tree()->visualItemRect(n).center();
    mouse(tree()->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(tree()->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton);
  }
  void rightClickNode(const char* text) {
    QTreeWidgetItem* n = node(text);
    ASSERT_TRUE(n) << text;
    tree()->scrollToItem(n);
    const QPoint at(tree()->viewport()->width() - 2, tree()->visualItemRect(n).center().y());  // right of the text
    mouse(tree()->viewport(), QEvent::MouseButtonPress, at, Qt::RightButton);
    mouse(tree()->viewport(), QEvent::MouseButtonRelease, at, Qt::RightButton);
  }
  std::vector<std::string> bookNames() {
    std::vector<std::string> out;
    for (int i = 0; i < book()->topLevelItemCount(); ++i) out.push_back(book()->topLevelItem(i)->text(0).toStdString());
    return out;
  }
  void showBook() { ControlDriver(panel.get(), pn::kTabStrip1).clickItem(1); }
  testing::BookEditor editor;
};

TEST_F(BookPanelTest, TheTreeAndListFollowTheEditorThroughRefreshes) {
  openPanel();
  showBook();
  EXPECT_EQ(node("Phone book")->data(0, kImageKeyRole).toString(), "open");
  EXPECT_TRUE(node("Groups")->isExpanded());
  EXPECT_EQ(node("Team")->data(0, kImageKeyRole).toString(), "group");
  EXPECT_EQ(bookNames(), (std::vector<std::string>{"Abe", "Baker", "Dent"}));  // the Null name is in neither list
  clickNode("A-C");
  EXPECT_EQ(panel->currentFolderId(), 102);
  EXPECT_EQ(bookNames(), (std::vector<std::string>{"Abe", "Baker"}));
  EXPECT_EQ(panel->phonebook().hidden(1, kColCompany), "B Co");
  EXPECT_EQ(node("A-C")->data(0, kImageKeyRole).toString(), "open");
  EXPECT_EQ(node("Phone book")->data(0, kImageKeyRole).toString(), "closed");

  // The editor adds an entry and a folder, renames one; F5 shows them, the
  // expanded node stays expanded and the collapsed one collapsed.
  node("Phone book")->setExpanded(true);
  node("Groups")->setExpanded(false);
  edit("INSERT INTO datPhonebook (foldaid, tourokuid, name, gaisenfax) VALUES (102, 5, 'Aaron', '05')");
  edit("INSERT INTO datFolda VALUES (204, 'New', 1)");
  edit("UPDATE datFolda SET foldaname = 'Crew' WHERE foldaid = 202 AND countrycode = 1");
  plat::ui::script::FrameDriver(*panel).press(0x74);
  EXPECT_EQ(bookNames(), (std::vector<std::string>{"Aaron", "Abe", "Baker"}));
  EXPECT_TRUE(node("Phone book")->isExpanded());
  EXPECT_FALSE(node("Groups")->isExpanded());
  ASSERT_TRUE(node("New") && node("Crew"));
  EXPECT_EQ(tree()->currentItem(), node("A-C"));

  // A group lists its members; the groups' root empties and greys the list.
  clickNode("Crew");
  EXPECT_EQ(bookNames(), (std::vector<std::string>{"Dent", "Baker"}));
  clickNode("Groups");
  EXPECT_TRUE(bookNames().empty());
  EXPECT_FALSE(book()->isEnabled());
  clickNode("D-F");
  EXPECT_TRUE(book()->isEnabled());
  EXPECT_EQ(bookNames(), std::vector<std::string>{"Dent"});

  // The phone-book tab clicked again refreshes; an unexpected database
  // error keeps the lists with a message.
  edit("DELETE FROM datPhonebook WHERE tourokuid = 4");
  showBook();
  EXPECT_TRUE(bookNames().empty());
  edit("INSERT INTO datPhonebook (foldaid, tourokuid, name) VALUES (103, 6, 'Dunn')");
  edit("ALTER TABLE datPhonebook RENAME TO datOld");
  Script script;
  script.messageBox(plat::ui::id::Ok, s.labels.get("Message11"));
  plat::ui::script::FrameDriver(*panel).press(0x74);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_TRUE(bookNames().empty());
  EXPECT_TRUE(panel->isVisible());
}

// What another program saves in the fax database shows the next time its
// list is shown: the phone book when its tab is shown or F5 is pressed
// before any folder click, the cover sheets when the panel comes forward.
TEST_F(BookPanelTest, ListsFollowWhatAnotherProgramSaves) {
  openPanel();
  edit("INSERT INTO datPhonebook (foldaid, tourokuid, name, gaisenfax) VALUES (102, 7, 'Cole', '07')");
  showBook();
  EXPECT_EQ(bookNames(), (std::vector<std::string>{"Abe", "Baker", "Cole", "Dent"}));
  edit("INSERT INTO datPhonebook (foldaid, tourokuid, name, gaisenfax) VALUES (104, 8, 'Gray', '08')");
  plat::ui::script::FrameDriver(*panel).press(0x74);  // F5, no folder clicked yet
  EXPECT_EQ(bookNames(), (std::vector<std::string>{"Abe", "Baker", "Cole", "Dent", "Gray"}));

  auto* sheets = control<QComboBox>(pn::kCombo1);
  const int before = sheets->count();
  const std::string chosen = sheets->currentText().toStdString();
  edit("INSERT INTO datCoverlet (coverletno, psfname, foldaid) VALUES (40, 'Fresh.psf', 1)");
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(panel.get(), &activate);
  ASSERT_EQ(sheets->count(), before + 1);
  EXPECT_EQ(sheets->itemText(before).toStdString(), "Fresh.psf");
  EXPECT_EQ(sheets->currentText().toStdString(), chosen);  // the choice stays
  // Nothing changed: coming forward again reads nothing, the selection stays.
  book()->topLevelItem(0)->setSelected(true);
  QApplication::sendEvent(panel.get(), &activate);
  EXPECT_TRUE(book()->topLevelItem(0)->isSelected());
}

TEST_F(BookPanelTest, AGroupsPopUpAddsItsMembersAndIsOffForAnEmptyGroup) {
  openPanel();
  showBook();
  bool enabled = true;
  testing::PopupAnswer empty([&](QMenu& m) { enabled = m.actions().front()->isEnabled(); });
  rightClickNode("Empty");
  ASSERT_TRUE(empty.seen);
  EXPECT_FALSE(enabled);
  {
    // A right click on a folder that is no group opens nothing and lists the folder.
    testing::PopupAnswer none([](QMenu&) {});
    rightClickNode("A-C");
    EXPECT_FALSE(none.seen);
    EXPECT_EQ(bookNames(), (std::vector<std::string>{"Abe", "Baker"}));
  }

  testing::PopupAnswer add([](QMenu& m) {
    m.setActiveAction(m.actions().front());
    key(&m, Qt::Key_Return);
  });
  rightClickNode("Team");
  ASSERT_TRUE(add.seen);
  EXPECT_EQ(recipientNames(), (std::vector<std::string>{"Dent", "Baker"}));
  EXPECT_EQ(count(), "2");
  EXPECT_EQ(panel->recipients().rows().hidden(0, kColEntryId), "4");
}

TEST_F(BookPanelTest, TheEntryViewOpensAtTheReleaseAndClosesOnADiagonalMove) {
  openPanel();
  showBook();
  clickNode("A-C");
  ControlDriver(panel.get(), pn::kListView2).clickItem(1);
  QWidget* list = book()->viewport();
  const QPoint at = book()->visualItemRect(book()->topLevelItem(1)).center();
  mouse(list, QEvent::MouseButtonRelease, at, Qt::RightButton);
  ASSERT_TRUE(panel->entryView());
  EXPECT_EQ(panel->entryView()->text(), "Baker\r03-1\r" + s.labels.get("LabelCaption0") + "\rB Co");
  EXPECT_TRUE(panel->entryView()->windowFlags() & Qt::FramelessWindowHint);
  const QPoint global = list->mapToGlobal(at);
  const int dpi = panel->logicalDpiX();
  EXPECT_NEAR(panel->entryView()->pos().x(), (global.x() * 1440.0 / dpi + 500) * dpi / 1440.0, 1);
  EXPECT_NEAR(panel->entryView()->pos().y(), (global.y() * 1440.0 / dpi + 1000) * dpi / 1440.0, 1);
  mouse(list, QEvent::MouseMove, at + QPoint(0, 7), Qt::NoButton);  // straight down
  mouse(list, QEvent::MouseMove, at + QPoint(5, 0), Qt::NoButton);  // straight right
  EXPECT_TRUE(panel->entryView());
  mouse(list, QEvent::MouseMove, at + QPoint(1, 1), Qt::NoButton);
  EXPECT_FALSE(panel->entryView());

  // A missing database: the message, an empty view.
  fs::rename(plat::path::join(folder, "DeDid.mdb"), plat::path::join(folder, "moved.mdb"));
  Script script;
  script.messageBox(plat::ui::id::Ok, s.labels.get("Message24"));
  mouse(list, QEvent::MouseButtonRelease, at, Qt::RightButton);
  EXPECT_EQ(script.unanswered(), 0u);
  ASSERT_TRUE(panel->entryView());
  EXPECT_EQ(panel->entryView()->text(), "");
}

// The placement: the first start from the labels, the splitters dragged
// with the mouse, and what the store keeps.
TEST_F(PanelTest, SplittersAreDraggedAndThePlacementKeptPerUser) {
  openPanel();
  auto setting = [](const char* key) {
    return userSetting(SendPanel::kProgramTitle, "Settings", key).value_or("missing");
  };
  const int vertical0 = std::stoi(s.labels.get("FromVertical"));
  EXPECT_EQ(panel->splitterX(), vertical0);
  EXPECT_EQ(panel->splitterY(), 2910);
  EXPECT_EQ(panel->treeWidth(), vertical0 * 2 / 5);  // two fifths of the vertical split
  EXPECT_NEAR(panel->toTwips(panel->frameGeometry().width()), std::stoi(s.labels.get("FromWidth")), 100);
  auto* tree = control<QTreeWidget>(pn::kTreeView1);
  auto* recipients = control<QTreeWidget>(pn::kListView1);
  EXPECT_NEAR(panel->toTwips(tree->width()), vertical0 * 2 / 5, 15);

  // The vertical splitter to its left plus the pointer's x (32 pixels): the recipient list narrows by as much.
  QWidget* vertical = control(pn::kImgSplitter);
  const int listWidth = recipients->width();
  mouse(vertical, QEvent::MouseButtonPress, {2, 20}, Qt::LeftButton);
  mouse(vertical, QEvent::MouseMove, {32, 20}, Qt::LeftButton);
  mouse(vertical, QEvent::MouseButtonRelease, {32, 20}, Qt::LeftButton);
  EXPECT_NEAR(panel->splitterX(), vertical0 + 480, 15);
  EXPECT_NEAR(recipients->width(), listWidth - 32, 1);
  // A press and release on the horizontal splitter leaves it in place.
  QWidget* horizontal = control(pn::kImgSplitter2);
  mouse(horizontal, QEvent::MouseButtonPress, {40, 3}, Qt::LeftButton);
  mouse(horizontal, QEvent::MouseButtonRelease, {40, 3}, Qt::LeftButton);
  EXPECT_EQ(panel->splitterY(), 2910);
  // The tree's splitter far to the left: the tree keeps 350 twips.
  QWidget* treeSplitter = control(pn::kLabel8);
  ControlDriver(panel.get(), pn::kTabStrip1).clickItem(1);
  mouse(treeSplitter, QEvent::MouseButtonPress, {1, 10}, Qt::LeftButton);
  mouse(treeSplitter, QEvent::MouseMove, {-200, 10}, Qt::LeftButton);
  mouse(treeSplitter, QEvent::MouseButtonRelease, {-200, 10}, Qt::LeftButton);
  EXPECT_EQ(panel->treeWidth(), 350);

  // A resize of the normal window stores its place; a maximised one only its state.
  panel->resize(panel->width() + 100, panel->height());
  QApplication::processEvents();
  EXPECT_EQ(setting("MainWState"), "0");
  const std::string width = setting("MainWidth");
  ASSERT_NE(width, "missing");
  EXPECT_NEAR(std::stod(width), panel->toTwips(panel->frameGeometry().width()), 15);
  panel->setWindowState(Qt::WindowMaximized);
  ASSERT_TRUE(testkit::waitUntil([&] {
    QApplication::processEvents();
    return setting("MainWState") == "2";
  }));
  EXPECT_EQ(setting("MainWState"), "2");
  EXPECT_EQ(setting("MainWidth"), width);
  panel->setWindowState(Qt::WindowNoState);
  const int x = panel->splitterX(), y = panel->splitterY();
  ASSERT_TRUE(panel->close());
  EXPECT_EQ(setting("SplitterVertical"), std::to_string(x));
  EXPECT_EQ(setting("SplitterSide"), std::to_string(y));
  EXPECT_EQ(setting("SplitterVertical2"), "350");

  // The next start takes them back.
  panel.reset();
  openPanel();
  EXPECT_EQ(panel->splitterY(), y);
  EXPECT_EQ(panel->treeWidth(), 350);
}

TEST(FormHelpers, FolderImagesAndTheBusyPointer) {
  testkit::qtApp();
  QTreeWidget tree;
  auto* root = new QTreeWidgetItem(&tree);
  new QTreeWidgetItem(root);
  new QTreeWidgetItem(root);
  const char* images[] = {"open", "group", "closed"};
  for (int i = 0; i < 3; ++i) setImageKey(&tree, i, images[i]);
  markOpenFolderNode(&tree, 2);
  std::vector<std::string> now;
  for (QTreeWidgetItemIterator it(&tree); *it; ++it) now.push_back((*it)->data(0, kImageKeyRole).toString().toStdString());
  EXPECT_EQ(now, (std::vector<std::string>{"closed", "group", "open"}));

  QWidget form;
  toggleBusyCursor(&form);
  EXPECT_EQ(form.cursor().shape(), Qt::WaitCursor);
  EXPECT_FALSE(form.isEnabled());
  toggleBusyCursor(&form);
  EXPECT_TRUE(form.isEnabled());
  form.setCursor(Qt::IBeamCursor);
  toggleBusyCursor(&form);
  EXPECT_EQ(form.cursor().shape(), Qt::IBeamCursor);
}

}  // namespace
}  // namespace dispatcher
