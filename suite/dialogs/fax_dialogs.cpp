// The fax tools' dialogs, with the texts of the configuration files the
// suite ships; the windows that read the installed settings (the send
// panel's option and preview windows, the environment panel) on a suite
// the installer laid out.
#include <coverlet/designer/date_format_dialog.h>
#include <coverlet/designer/designer_window.h>
#include <coverlet/designer/group_dialogs.h>
#include <coverlet/designer/line_style_dialog.h>
#include <coverlet/designer/preview_window.h>
#include <coverlet/designer/register_dialog.h>
#include <coverlet/designer/sheet_dialogs.h>
#include <coverlet/designer/startup.h>
#include <dispatcher/labels.h>
#include <dispatcher/messages.h>
#include <dispatcher/panel/option_panel.h>
#include <dispatcher/panel/preview_window.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/panel/sheet_dialogs.h>
#include <dispatcher/panel/small_dialogs.h>
#include <dispatcher/startup.h>
#include <habitat/panel.h>
#include <habitat/stores.h>
#include <herald/notice_box.h>
#include <logbook/admin_forms.h>
#include <logbook/administrator.h>
#include <logbook/journal_views.h>
#include <logbook/main_window.h>
#include <logbook/retry_page_dialog.h>
#include <logbook/settings.h>
#include <phonebook/entry_editor.h>
#include <phonebook/group_editor.h>
#include <phonebook/labels.h>
#include <phonebook/phone_panel.h>
#include <phonebook/settings.h>
#include <testkit/program.h>
#include <testkit/program_folder.h>
#include <plat/db.h>
#include <plat/message.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include <filesystem>

#include "catalog.h"
#include "fit_check.h"
#include "modal_walk.h"

namespace {

using suite::Listed;

// The path lies in the build's program folder, not in an installed suite, so the makers that use
// it need no SuiteSetup run. Whether the file exists is not checked here.
std::string shipped(const char* file) { return testkit::buildProgramFolder() + "/" + file; }

// Static initialization only stores this lambda; the box is built, and the program folder asked
// for, when the maker is called. So the constants of this file may register in any order with
// those of others.
const Listed kHeraldFax{"Herald/Fax received", [] {
  return std::make_unique<herald::NoticeBox>(herald::Start{herald::Mode::Receive}, shipped("PtlCtrl.cfg"));
}};
const Listed kHeraldScan{"Herald/Scans waiting", [] {
  return std::make_unique<herald::NoticeBox>(herald::Start{herald::Mode::Scan, 1}, shipped("PtlCtrl.cfg"));
}};
const Listed kHeraldJournalFull{"Herald/Receive journal full", [] {
  return std::make_unique<herald::NoticeBox>(herald::Start{herald::Mode::JournalFull}, shipped("PtlCtrl.cfg"));
}};
// The reason and the folder are filled in before the box is built, since its constructor takes the
// whole start. The folder is only text for the message; nothing here creates it.
const Listed kHeraldFolderFault{"Herald/Received fax or scan not stored", [] {
  herald::Start start{herald::Mode::FolderFault};
  start.reason = "full";
  start.folder = "/media/stick/In";
  return std::make_unique<herald::NoticeBox>(start, shipped("PtlCtrl.cfg"));
}};
const Listed kHeraldSendFailed{"Herald/Fax not sent", [] {
  herald::Start start{herald::Mode::SendFailed};
  start.reason = "-1";
  return std::make_unique<herald::NoticeBox>(start, shipped("PtlCtrl.cfg"));
}};

namespace cd = coverlet::designer;

// The cover sheet designer's program with the labels it ships.
const cd::Program& coverlet() {
  // Loaded at the first call and kept to the end of the run, so the dialogs built from it can
  // refer to its labels for as long as they live. The designer window does not use it: it needs a
  // program made for an installed folder.
  static const cd::Program program = cd::programFor(testkit::buildProgramFolder(), "");
  return program;
}

const Listed kCoverletOpen{"Coverlet/Open", [] {
  return std::make_unique<cd::SheetFileDialog>(cd::SheetFileDialog::Role::Open, coverlet(), nullptr);
}};
// The screenshot kept for the most used dialogs depends on this exact name, which mostUsed()
// repeats. Renamed only here, the dialog is still checked, but its second picture is silently no
// longer written.
const Listed kCoverletSave{"Coverlet/Save As", [] {
  return std::make_unique<cd::SheetFileDialog>(cd::SheetFileDialog::Role::Save, coverlet(), nullptr);
}};
const Listed kCoverletDelete{"Coverlet/Delete", [] {
  return std::make_unique<cd::SheetFileDialog>(cd::SheetFileDialog::Role::Delete, coverlet(), nullptr);
}};
const Listed kCoverletRegister{"Coverlet/Register",
                               [] { return std::make_unique<cd::SheetRegisterDialog>(coverlet(), nullptr); }};
const Listed kCoverletGroups{"Coverlet/Groups",
                             [] { return std::make_unique<cd::GroupListDialog>(coverlet(), nullptr); }};
const Listed kCoverletGroupName{"Coverlet/Group name",
                                [] { return std::make_unique<cd::GroupNameDialog>(coverlet(), 0, "Sales", nullptr); }};
// The name is also a key of the fit check's table of untitled controls; under another name this
// dialog's option buttons without text would be reported as faults. The dialog and the choice are
// locals, gone once choose() returns, so a check must not keep a pointer to the dialog.
const Listed kCoverletLineStyle{"Coverlet/Line style", suite::Opens{[] {
  cd::LineStyleDialog d(coverlet().labels, nullptr);
  cd::LineStyleChoice choice;
  d.choose(choice);
}}};
// The sample date is the same fixed text for whatever format number is asked for, so the dialog's
// look and widths do not change with the day of the run.
const Listed kCoverletDateFormat{"Coverlet/Date format", suite::Opens{[] {
  cd::DateFormatDialog d(coverlet().labels, coverlet().databasePath, coverlet().countryCode,
                         [](int) { return std::string("Dec 17, 2026"); }, nullptr);
  int format = 0;
  d.choose(format);
}}};

// The designer's window on an installed suite, with a new sheet.
const Listed kCoverletWindow{"Coverlet/Designer window", suite::Walks{[](const suite::Check& check) {
  // Each call of installSuite runs SuiteSetup on the root again and gives back the Program folder
  // in it: a root of /tmp/s gives /tmp/s/c/Norvalent/Program.
  cd::DesignerWindow window(cd::programFor(suite::installSuite(), ""));
  // ADD_FAILURE() records the failure without ending the test, and as a void expression it may
  // stand after return in this void lambda.
  if (!window.load()) return ADD_FAILURE() << "the designer did not load";
  window.show();
  // The events of the show are delivered before the window is activated, and those that follow
  // from activating it before the check, which measures and pictures the window as it then stands.
  QApplication::processEvents();
  window.activate();
  QApplication::processEvents();
  check("", window);
  window.close();
}}};

// The preview of a sheet with a sender's and a recipient's frame and a
// line, at a quarter and at full size.
const Listed kCoverletPreview{"Coverlet/Preview", suite::Walks{[](const suite::Check& check) {
  // Declared before the window, so it is destroyed after it: the sheet's folder is there for as
  // long as the preview may read from it.
  testkit::TempFolder work;
  // The frames and the line are spaced so that none overlaps: the first frame spans 120 to 170
  // from the top, the second 260 to 310, and the line runs level at 620 from 80 to 1640. Linect=1
  // matches the one line given, and the other object counts are 0.
  testkit::writeFile(work.at(cd::kPreviewSheet),
                     "[FILEINFO]\r\ntifffile=\r\nSize=02340\r\n"
                     "[H_SEL]\r\nTOP0=120\r\nLEFT0=100\r\nWIDTH0=500\r\nHEIGHT0=50\r\nFONTNAME0=Sans\r\nFONTSIZE0=14\r\n"
                     "[S_SEL]\r\nTOP1=260\r\nLEFT1=100\r\nWIDTH1=700\r\nHEIGHT1=50\r\nFONTNAME1=Sans\r\nFONTSIZE1=14\r\n"
                     "[LINE]\r\nSX0=80\r\nEX0=1640\r\nSY0=620\r\nEY0=620\r\nWIDTH0=4\r\nSTYLE0=1\r\n"
                     "[OBJCOUNT]\r\nDateselct=0\r\nFreeselct=0\r\nImagect=0\r\nLinect=1\r\nShapect=0\r\n");
  cd::PreviewWindow window(coverlet(), work.path(), "Sales", nullptr);
  // DoModal returns only when the window is closed, so both sizes are checked by the last function
  // while the modal loop runs.
  suite::walkModal([&] { window.DoModal(); }, check, [](QDialog& d, const suite::Check& checkState) {
    checkState("quarter", d);
    // The button is found by its object name, the control's number written in decimal. click()
    // emits its signal at once, so the check after it needs no wait for the switch.
    if (auto* toggle = d.findChild<QPushButton*>(QString::number(cd::PreviewWindow::IdSwitch))) toggle->click();
    checkState("full size", d);
  });
}}};

// The send panel's labels as the program ships them.
const dispatcher::Labels& dispatcherLabels() {
  // The same 1252 goes to the recipient dialog, the send panel's labels and the catalogue's
  // context below; change them together.
  static const dispatcher::Labels labels(shipped("Language.ini"), 1252);
  return labels;
}

const Listed kDispatcherAbout{"Dispatcher/About",
                              [] { return std::make_unique<dispatcher::AboutDialog>(dispatcherLabels()); }};
// The fit check excuses this dialog's untitled group box by the name given here, so a new name has
// to go into its table too.
const Listed kDispatcherRecipient{"Dispatcher/Recipient", [] {
  // Static because the dialog is handed out of the maker: a local would be gone while the dialog
  // may still use it. The labels it is built from are made first and so are destroyed after it.
  static const dispatcher::Messages messages(dispatcherLabels());
  return std::make_unique<dispatcher::RecipientEditDialog>(messages, 1252);
}};
const Listed kDispatcherPrinting{"Dispatcher/Printing notice",
                                 [] { return std::make_unique<dispatcher::PrintNotice>(dispatcherLabels()); }};

// The journal viewer's forms with its shipped labels; the user list in a
// folder of its own.
struct LogbookFixture {
  // The folder is declared before the user list and is therefore ready when the list's path is
  // taken from it. Moving the members around would use the folder before it is constructed.
  LogbookFixture() : users(folder.at("UserList.cfg")) {
    logbook::setFilePaths(settings, testkit::buildProgramFolder());
    // Set after setFilePaths, so that this path is the one that stands. It names the same file as
    // the user list above, so the dialogs given the settings and the one given the list work on
    // one file.
    settings.userListPath = folder.at("UserList.cfg");
    // Read last, because the label file's path comes from the settings filled in above.
    labels = logbook::Labels(settings.labelFile);
  }
  testkit::TempFolder folder;
  logbook::LogbookSettings settings;
  logbook::Labels labels;
  logbook::UserList users;
};
// One fixture serves all the journal forms, so a user that one dialog stored would be there for
// the next. The journal window below does not share it.
LogbookFixture& logbookFixture() {
  static LogbookFixture f;
  return f;
}

const Listed kLogbookLogin{"Logbook/Login", [] {
  return std::make_unique<logbook::LoginDialog>(logbookFixture().settings, logbookFixture().labels);
}};
const Listed kLogbookPassword{"Logbook/Change password", [] {
  return std::make_unique<logbook::ChangePasswordDialog>(logbookFixture().settings, logbookFixture().labels);
}};
const Listed kLogbookUsers{"Logbook/User list", [] {
  return std::make_unique<logbook::UserListDialog>(logbookFixture().settings, logbookFixture().labels);
}};
const Listed kLogbookAddUser{"Logbook/Add user", [] {
  return std::make_unique<logbook::AddUserDialog>(logbookFixture().users, logbookFixture().labels);
}};
// The journal window of an installed suite on each of its three journals.
const Listed kLogbookWindow{"Logbook/Journal window", suite::Walks{[](const suite::Check& check) {
  // Settings of its own, because the fixture's paths lead to the build's folder and this window
  // reads an installed suite.
  logbook::LogbookSettings settings;
  logbook::setFilePaths(settings, suite::installSuite());
  const logbook::Labels labels(settings.labelFile);
  if (!logbook::startUp(settings, labels, "", [] { return true; })) return ADD_FAILURE() << "the journal viewer did not start";
  logbook::MainWindow window(settings, labels);
  if (!window.load()) return ADD_FAILURE() << "the journal window did not load";
  window.show();
  // The names become the last part of the checked name: "send" gives "Logbook/Journal
  // window/send", which mostUsed() lists in just that spelling.
  const std::pair<int, const char*> views[] = {
      {logbook::kSendView, "send"}, {logbook::kReceiveView, "receive"}, {logbook::kOwnView, "own"}};
  for (const auto& [view, name] : views) {
    window.showView(view);
    // Lets the window lay out and paint the view just chosen before it is checked.
    QApplication::processEvents();
    check(name, window);
  }
  window.close();
}}};
const Listed kLogbookRetry{"Logbook/Send again from page",
                           [] { return std::make_unique<logbook::RetryPageDialog>(logbookFixture().labels, nullptr); }};

// The phone-book editor's dialogs on a copy of the shipped fax database.
struct PhonebookFixture {
  PhonebookFixture() {
    phonebook::setFilePaths(state, testkit::buildProgramFolder());
    // Replaces the path into the build's folder, so that what a dialog saves goes to the copy and
    // the shipped database stays as it is.
    state.databasePath = folder.at("DeDid.mdb");
    // copy_file throws when the source is missing or the target exists. A throw leaves the static
    // fixture unmade, and the next dialog that asks for it tries again with a new folder.
    std::filesystem::copy_file(testkit::buildProgramFolder() + "/DeDid.mdb", state.databasePath);
    state.countryCode = 1;
    state.nameSortColumn = "name";
    labels = phonebook::Labels(state.labelFilePath);
  }
  testkit::TempFolder folder;
  phonebook::PhonebookState state;
  phonebook::Labels labels;
};
// The dialogs share this one state and database copy, so entries or groups changed through one are
// seen by those made later.
PhonebookFixture& phonebookFixture() {
  static PhonebookFixture f;
  return f;
}

const Listed kPhonebookWindow{"Phonebook/Main window", [] {
  return std::make_unique<phonebook::PhonePanel>(phonebookFixture().state, phonebookFixture().labels);
}};
const Listed kPhonebookEntry{"Phonebook/Entry", [] {
  return std::make_unique<phonebook::EntryEditor>(phonebookFixture().state, phonebookFixture().labels);
}};
const Listed kPhonebookGroups{"Phonebook/Groups", [] {
  return std::make_unique<phonebook::GroupEditor>(phonebookFixture().state, phonebookFixture().labels);
}};
const Listed kPhonebookGroupName{"Phonebook/Group name", [] {
  return std::make_unique<phonebook::GroupNameDialog>(phonebookFixture().state, phonebookFixture().labels);
}};

// The fax sender's send panel on the installed suite, shown and loaded.
struct SendPanelRun {
  // The steps build on each other: the libraries, then the paths, then the labels and the settings
  // check that use those paths, and last the panel. A step that fails records it and returns with
  // the panel still null, which each walk tests before it goes on. The destructor runs in that
  // case too.
  SendPanelRun() {
    folder = suite::installSuite();
    if (!s.loadLibraries()) {
      ADD_FAILURE() << s.failure;
      return;
    }
    dispatcher::setProgramPaths(s.settings, folder);
    s.labels = dispatcher::Labels(s.settings.languageIni, 1252);
    if (!dispatcher::checkSettings(s.settings).ok) {
      ADD_FAILURE() << "the installed settings do not pass";
      return;
    }
    // Filled in directly instead of being read from a device, and before the panel is made from
    // this startup.
    s.capabilities = {1, 1, 1, 1, 1, 1, 1};
    panel = std::make_unique<dispatcher::SendPanel>(s);
    panel->show();
    // Events are processed inside the condition because the panel loads on this thread's event
    // loop; a plain wait would hold that loop up. After 30 seconds the failure is recorded, but
    // the panel stays and is still checked.
    if (!testkit::waitUntil([&] {
          QApplication::processEvents();
          return !panel->loadingPanel();
        }, std::chrono::seconds(30)))
      ADD_FAILURE() << "the send panel did not load";
  }
  // The port controller the panel started, as the installed settings say,
  // ends the installed way: left running it would outlive the test program
  // and hold its output open.  One still starting has no window yet that
  // the end could reach: it is waited for, and killed when it neither comes
  // up nor ends.
  ~SendPanelRun() {
    // The panel goes first, so that it is no longer there when the controller it started is ended.
    // If no such child runs, the loop below does nothing and there is no wait.
    panel.reset();
    for (plat::process::Process& porter : testkit::childProcesses("Porter")) {
      testkit::waitUntil([&] { return plat::message::findWindow("cPorter", nullptr) != 0 || !porter.running(); },
                         std::chrono::seconds(30));
      // The folder is passed as the argument after the script and arrives as $0, so a path with
      // spaces or quotes stays one word and needs no escaping. With exec the shell is replaced by
      // the program.
      if (!folder.empty()) testkit::runTool({"sh", "-c", "cd \"$0\" && exec ./Porter -remove", folder});
      if (!porter.wait(10000).signalled()) porter.terminate(9);
    }
  }
  std::string folder;
  // Declared before the panel made from it, so it also outlives the panel when the members are
  // destroyed.
  dispatcher::Startup s;
  std::unique_ptr<dispatcher::SendPanel> panel;
};

// Each of the three walks makes a run of its own, with a fresh SuiteSetup, panel and controller,
// so nothing one window changes in its panel reaches the next. The run ends only after the check
// has returned.
const Listed kDispatcherPanel{"Dispatcher/Send panel", suite::Walks{[](const suite::Check& check) {
  SendPanelRun run;
  if (run.panel) check("", *run.panel);
}}};
// Each tab page is a state of its own: the page "Paper size" is checked as "Dispatcher/Send
// options/Paper size", one of the names in mostUsed().
const Listed kDispatcherOptions{"Dispatcher/Send options", suite::Walks{[](const suite::Check& check) {
  SendPanelRun run;
  // The failure was already recorded by the run's constructor, so the walk just leaves.
  if (!run.panel) return;
  // A reference to a window the panel provides, good only while the run lives; it is closed before
  // the run's destructor resets the panel.
  dispatcher::OptionPanel& options = run.panel->optionPanel();
  options.show();
  suite::walkTabs(options, check);
  options.close();
}}};
const Listed kDispatcherPreview{"Dispatcher/Preview", suite::Walks{[](const suite::Check& check) {
  SendPanelRun run;
  if (!run.panel) return;
  dispatcher::PreviewWindow& preview = run.panel->previewWindow();
  preview.show();
  suite::walkTabs(preview, check);
  preview.close();
}}};

// The cover-sheet catalogue's dialogs on a copy of the shipped database.
struct CatalogueFixture {
  // The copy has to be in place before the database is opened. A failed open is recorded with
  // EXPECT_EQ, as the ASSERT macros return from their function and cannot be used in a
  // constructor.
  CatalogueFixture() : messages(dispatcherLabels()) {
    std::filesystem::copy_file(testkit::buildProgramFolder() + "/DeDid.mdb", folder.at("DeDid.mdb"));
    EXPECT_EQ(plat::db::Database::open(folder.at("DeDid.mdb"), db), plat::db::Result::Ok);
  }
  dispatcher::CatalogueContext context() { return {messages, db, 1, 1252}; }
  testkit::TempFolder folder;
  dispatcher::Messages messages;
  // Declared after the folder, so the database is destroyed before the folder that holds its file.
  plat::db::Database db;
};
CatalogueFixture& catalogueFixture() {
  static CatalogueFixture f;
  return f;
}

const Listed kDispatcherRegisterSheet{"Dispatcher/Register cover sheet", [] {
  return std::make_unique<dispatcher::SheetRegisterDialog>(catalogueFixture().context(), catalogueFixture().folder.path());
}};
const Listed kDispatcherSheetFolder{"Dispatcher/Cover sheet folder", [] {
  return std::make_unique<dispatcher::SheetFolderDialog>(catalogueFixture().context(), -1, "");
}};

const Listed kHabitatPanel{"Habitat/Environment Settings", suite::Walks{[](const suite::Check& check) {
  const std::string folder = suite::installSuite();
  habitat::Program program = habitat::programFor(folder);
  // Taken from the program before the next line moves it into the panel; afterwards its label file
  // must not be read. The labels stay here and outlive the panel that is given them.
  const habitat::Labels labels(program.labelFile);
  habitat::EnvironmentPanel panel(std::move(program), labels);
  // Loaded before it is shown, so the first tab page is checked with the installed settings in its
  // fields.
  panel.load();
  panel.show();
  suite::walkTabs(panel, check);
  panel.close();
}}};

}  // namespace
