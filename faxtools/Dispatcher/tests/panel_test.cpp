// The send panel as a window: its texts, the direct entry by real keys,
// the recipient list by clicks, keys and its edit dialog, the tool
// buttons, the small dialogs, the port controller and sibling programs
// started (stand-ins record their starts), exit, a screenshot, and the
// program itself on a virtual X desktop.
#include "support.h"

#include <dispatcher/form_helpers.h>
#include <dispatcher/panel/entry_box.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/panel/small_dialogs.h>
#include <dispatcher/startup.h>

#include <devsim/chain.h>

#include <plat/message.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <plat/ui/beep.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/help.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/script_frame.h>
#include <plat/ui/testing.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QMouseEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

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
    testing::install(folder, testing::defaultDedid(), testing::defaultFaxValues(root()),
                     testing::defaultMfpValues(root()));
    testing::makeProgramFolder(folder);
    setFaxValue("Connected Form", "Client");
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
  EXPECT_EQ(panel->portController(), PortControllerStart::NotOwner);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(box(i)->byteLimit(), (std::vector<size_t>{36, 32, 64})[static_cast<size_t>(i)]);
  panel->updateCommands();
  EXPECT_EQ(panel->statusPanes()->paneText(0), l.get("FormCaption"));
  // The tool buttons carry their tips; those of parts not here are off.
  plat::ui::ToolBar* bar = panel->commandBars().front();
  EXPECT_EQ(bar->buttonTip(pn::kCommand1 + 8), l.get("IconCommand8"));
  EXPECT_TRUE(bar->isButtonEnabled(pn::kCommand1 + 2));
  EXPECT_FALSE(bar->isButtonEnabled(pn::kCommand1 + 1));
}

TEST_F(PanelTest, DirectEntryByRealKeys) {
  openPanel();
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
    EXPECT_EQ(startPortController(s.settings, s.messages), c.result) << c.form;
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
  ASSERT_TRUE(panel->close());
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
  ASSERT_TRUE(panel->close());
  EXPECT_TRUE(fs::exists(st.documentTiff()));
  holder.closeInput();
  EXPECT_EQ(holder.wait(10s), 0);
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
  EXPECT_EQ(startPortController(s.settings, s.messages), PortControllerStart::Started);
  ASSERT_TRUE(testkit::waitUntil([] { return plat::message::findWindow("cPorter", nullptr) != 0; }, 30s));
  ASSERT_EQ(ours().size(), 1u);
  const uint32_t resident = ours()[0];
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(resident) + "/cwd"), fs::canonical(chain.installed.folder));
  EXPECT_EQ(fs::current_path(), fs::path(root()));
  EXPECT_EQ(startPortController(s.settings, s.messages), PortControllerStart::Started);  // no box: none scripted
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
  if (testkit::runTool({"sh", "-c", "command -v Xvfb && command -v xwininfo"}).exitCode != 0)
    GTEST_SKIP() << "no Xvfb or xwininfo";
  testkit::ToolProcess x;
  ASSERT_TRUE(x.start({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}));
  const std::optional<std::string> display = x.readLine(30s);
  ASSERT_TRUE(display && !display->empty());
  const std::string device = root() + "/device";
  fs::create_symlink(helperPath("dispatcher_stand_in"), device + "/Porter");
  setFaxValue("Connected Form", "Server");
  setFaxNumber("PORTCTRL STARTED START", 0);

  std::vector<std::string> env;
  for (std::string& v : plat::process::currentEnvironment())
    if (v.rfind("NORVALENT_PROGRAM_DIR=", 0) != 0 && v.rfind("QT_QPA_PLATFORM=", 0) != 0 && v.rfind("DISPLAY=", 0) != 0)
      env.push_back(std::move(v));
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("DISPLAY=:" + *display);
  env.push_back("NORVALENT_PROGRAM_DIR=" + folder);
  plat::process::StartOptions options;
  options.environment = env;
  plat::process::Process program;
  ASSERT_EQ(plat::process::Process::start(std::vector<std::string>{folder + "/Dispatcher"}, options, program), plat::ipc::Result::Ok);
  const std::string title = "\"" + testing::shippedLabels().get("FormCaption") + "\"";
  std::string windows;
  EXPECT_TRUE(testkit::waitUntil(
      [&] {
        windows = testkit::runTool({"xwininfo", "-display", ":" + *display, "-root", "-tree"}).out;
        return windows.find(title) != std::string::npos || !program.running();
      },
      60s))
      << windows;
  EXPECT_TRUE(program.running()) << "exit " << program.exitCode();
  ASSERT_TRUE(testkit::waitUntil([&] { return !lines(log).empty(); }));
  EXPECT_EQ(lines(log)[0], "Porter|" + fs::canonical(device).string() + "|-n");
  program.terminate(1);
  program.wait(10000);
  x.stop(5);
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
