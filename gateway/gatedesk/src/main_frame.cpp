// The gateway manager's main window.
#include <gatedesk/MainFrame.h>

#include <gatecommon/archive.h>
#include <gatedesk/Commands.h>
#include <gatedesk/DatabaseDialogs.h>
#include <gatedesk/GateDeskView.h>
#include <plat/registry.h>
#include <plat/ui/theme_icons.h>

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <filesystem>

namespace gatedesk {

namespace {

// Builds the main window around one document and one view and sends each command, by its number,
// to whoever handles it. Tables describe the menus and the tool bar; buildMenus and buildToolBar
// turn them into actions that carry their command number in the object name. OnCommand and
// IsCommandEnabled ask the view first and then the document, and what neither claims falls to the
// frame or to the application's handler. The History menu mirrors history_.entries, which the
// frame shares with the document. A close asked for while the document is loading is put off and
// carried out at the end of OnCommand.
struct MenuEntry {
  int id;  // 0: a separator
  // Whatever follows a tab is cut off by buildMenus; the shortcut itself comes from keys.
  const char* text;
  const char* status;
  // Null where the command has no shortcut.
  const char* keys;
};

// The entries may be empty, as for History, whose items are added at run time.
struct MenuSpec {
  const char* title;
  std::vector<MenuEntry> entries;
};

// The table is built at the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<MenuSpec>& menuSpecs() {
  static const std::vector<MenuSpec> specs = {
      {"&Database",
       {{cmd::kDbNew, "&New...\tCtrl+N", "Create a New Database", "Ctrl+N"},
        {cmd::kDbOpen, "&Open...\tCtrl+O", "Open an Existing Database", "Ctrl+O"},
        {cmd::kDbClose, "&Close", "Close current database", nullptr},
        {0, nullptr, nullptr, nullptr},
        {cmd::kDbSave, "&Save\tCtrl+S", "Save the Active Database", "Ctrl+S"},
        {cmd::kDbSaveAs, "Save &As...", "Save the active document with a new name", nullptr},
        {0, nullptr, nullptr, nullptr},
        {cmd::kDbAttributes, "Attri&butes...", "Change the attributes of the database", nullptr},
        {0, nullptr, nullptr, nullptr},
        {cmd::kPrint, "&Print...\tCtrl+P", "Print the Active Database", "Ctrl+P"},
        {cmd::kPrintPreview, "Print Pre&view", "Display full pages", nullptr},
        {cmd::kPrintSetup, "P&rint Setup...", "Change the printer and printing options", nullptr},
        {0, nullptr, nullptr, nullptr},
        {cmd::kExit, "E&xit", "Quit the application; prompts to save documents", nullptr}}},
      {"Gate&way",
       {{cmd::kAddGateway, "&Add...\tCtrl+A", "Add a new Gateway record to the database", "Ctrl+A"},
        {cmd::kEditGateway, "&Edit...\tCtrl+E", "Edit Selected Gateway Information", "Ctrl+E"},
        {0, nullptr, nullptr, nullptr},
        {cmd::kDeleteGateway, "&Delete\tDel", "Delete Selected Gateways from the Database", "Ctrl+D"}}},
      {"&View",
       {{cmd::kViewToolbar, "&Toolbar", "Show or hide the toolbar", nullptr},
        {cmd::kViewStatusBar, "&Status Bar", "Show or hide the status bar", nullptr}}},
      {"&Auto-Dial List",
       {{cmd::kAutoDialNew, "&New...", "Create a New Gateway Auto-Dial List", "N"},
        {cmd::kAutoDialOpen, "&Open...", "Open Gateway Auto-Dial List", "O"},
        {0, nullptr, nullptr, nullptr},
        {cmd::kGetAutoDial, "&Get Auto-Dial List...\tShift+A", "Get the Auto-Dial List of the Gateway", "Shift+A"},
        {cmd::kUpdateAutoDial, "&Update Auto-Dial List...\tShift+U", "Update the Auto-Dial List of the Gateway",
         "Shift+U"},
        {cmd::kDeleteAutoDial, "&Delete Auto-Dial List...\tShift+D", "Delete the Auto-Dial List of the Gateway",
         "Shift+D"}}},
      {"&Journal",
       {{cmd::kGetJournal, "&Get Journal...", "Get Journal by Email text", nullptr},
        {cmd::kJournalOpen, "&Open...", "Open Journal", nullptr}}},
      {"&Parameters",
       {{cmd::kParametersNew, "&New...", "Create a Gateway Parameters List", nullptr},
        {cmd::kParametersOpen, "&Open...", "Open Gateway Parameters List", nullptr},
        {0, nullptr, nullptr, nullptr},
        {cmd::kGetParameters, "&Get Parameters List...", "Get Gateway Parameters List", nullptr},
        {cmd::kUpdateParameters, "&Update Parameters...", "Update Gateway Parameters List", nullptr}}},
      {"&Tools",
       {{cmd::kLaunchBookKeeper, "&Launch Telvora Address Book Manager", "Launch Telvora Address Book Manager",
         nullptr},
        {cmd::kLaunchVornMerge, "Launch Vorn Journal &Merge", "Launch Vorn Journal Merge", nullptr}}},
      {"H&istory", {}},
      {"&Help",
       {{cmd::kHelpTopic, "Help &Topic", "Gateway Manager Help Topic", nullptr},
        {0, nullptr, nullptr, nullptr},
        {cmd::kAbout, "&About Telvora Gateway Manager...",
         "Display program information, version number and copyright", nullptr}}},
  };
  return specs;
}

struct ToolButton {
  int id;
  // Serves both as the action's text and as its tool tip.
  const char* tip;
  const char* icon;  // the picture's standard icon name
};
// 0: a separator.
constexpr ToolButton kToolButtons[] = {
    {cmd::kDbNew, "New", "document-new"},
    {cmd::kDbOpen, "Open", "document-open"},
    {cmd::kDbSave, "Save", "document-save"},
    {0, nullptr, nullptr},
    {cmd::kAddGatewayBar, "Add a New Gateway Record to the Database", "list-add"},
    {cmd::kEditGateway, "Edit", "edit-record"},
    {cmd::kDeleteGateway, "Delete", "edit-delete"},
    {0, nullptr, nullptr},
    {cmd::kPrint, "Print", "document-print"},
    {0, nullptr, nullptr},
    {cmd::kAutoDialNew, "New Auto-Dial List", "dial-list-new"},
    {cmd::kAutoDialOpen, "Open Auto-Dial List", "dial-list-open"},
    {0, nullptr, nullptr},
    {cmd::kGetJournal, "Get Journal", "fax-journal"},
    {0, nullptr, nullptr},
    {cmd::kParametersOpen, "Open Parameters List", "document-properties"},
    {0, nullptr, nullptr},
    {cmd::kLaunchBookKeeper, "Address Book Manager", "x-office-address-book"},
    {cmd::kLaunchVornMerge, "Journal Merge", "journal-merge"},
    {0, nullptr, nullptr},
    {cmd::kHelpTopic, "Help", "help-contents"},
};

constexpr const char* kFrameTitle = "Telvora Gateway Manager";
constexpr const char* kIdleMessage = "Ready";

// Joins the installation folder from the registry with the file name. If the key cannot be opened
// the folder stays empty and the result is "./gwdb.his", relative to the working directory. A
// folder without a closing separator gets one: "C:\Gate" becomes "C:\Gate/gwdb.his".
std::string historyFilePath() {
  std::string folder;
  plat::registry::Key key;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, kManagerKey, key) == plat::registry::Result::Ok)
    key.queryString("GateDeskInstallationPath", folder);
  folder = folder.substr(0, 260);
  // Emptiness is tested first because back() must not be called on an empty string.
  if (folder.empty()) folder = "./";
  else if (folder.back() != '\\' && folder.back() != '/') folder += '/';
  return folder + "gwdb.his";
}

}  // namespace

CMainFrame::CMainFrame(ManagerHistory& history, std::function<bool(int)> appCommand, QWidget* parent)
    : Frame(parent), history_(history), appCommand_(std::move(appCommand)) {
  // The range starts at 1 because 0 marks a separator in the tables.
  commands().onCommandRange(1, 0xFFFF, [this](int id) { OnCommand(id); });
  commands().onUpdateRange(1, 0xFFFF, [this](plat::ui::CommandUi& ui) { ui.enable(IsCommandEnabled(ui.id())); });
  // The document has to exist before the view, which is constructed with a reference to it.
  doc_ = std::make_unique<CGateDeskDoc>(*this, history_);
  onClose([this] { return doc_->SaveModified(); });
  view_ = new CGateDeskView(*doc_, this);
  // Menus, tool bar and the view's menus reach OnCommand through the
  // frame's command(), which knows that a command runs.
  view_->commandSink = [this](int id) { command(id); };
  setCentralWidget(view_);
  buildMenus();
  buildToolBar();
  statusBar()->showMessage(kIdleMessage);
  for (const char* indicator : {"CAP", "NUM", "SCRL"}) statusBar()->addPermanentWidget(new QLabel(indicator));
  setWindowTitle(kFrameTitle);
  resize(780, 480);
  // Whether a command is enabled can depend on the selected gateways, so each change of selection
  // refreshes the actions.
  connect(&view_->GetListCtrl(), &QTreeWidget::itemSelectionChanged, this, [this] { UpdateCommandUI(); });
}

CMainFrame::~CMainFrame() = default;

// Fills actions_ with one action per command number, which UpdateCommandUI and CommandAction rely
// on later, and sets historyMenu_ and clearHistory_ on the way.
void CMainFrame::buildMenus() {
  for (const MenuSpec& spec : menuSpecs()) {
    QMenu* menu = menuBar()->addMenu(spec.title);
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandUI(); });
    for (const MenuEntry& e : spec.entries) {
      if (e.id == 0) {
        menu->addSeparator();
        continue;
      }
      QString text = QString::fromUtf8(e.text);
      // Only the part before the tab is kept: "&New...\tCtrl+N" becomes "&New...". Qt shows the
      // shortcut set below by itself, so leaving the tab part in would give it twice.
      QAction* a = menu->addAction(text.section('\t', 0, 0));
      a->setObjectName(QString::number(e.id));
      a->setStatusTip(e.status);
      if (e.keys) {
        a->setShortcut(QKeySequence(e.keys));
        a->setShortcutContext(Qt::WindowShortcut);
      }
      if (e.id == cmd::kViewToolbar || e.id == cmd::kViewStatusBar) {
        // Both bars start out shown, so both ticks start on. Qt flips the tick at each trigger
        // while OnCommand flips the bar's visibility.
        a->setCheckable(true);
        a->setChecked(true);
      }
      a->setData(e.id);
      actions_[e.id] = a;
    }
    // The menu is recognised by its exact title, so this text and the one in menuSpecs must change
    // together; historyMenu_ is used right after the loop.
    if (std::string(spec.title) == "H&istory") historyMenu_ = menu;
  }
  // This item stays in the menu for good, and the history entries are inserted in front of it. The
  // functions that empty the menu spare it by comparing pointers.
  clearHistory_ = historyMenu_->addAction("Clear History");
  clearHistory_->setObjectName(QString::number(cmd::kClearHistory));
  clearHistory_->setStatusTip("Clear the history file of the gateway database.");
  clearHistory_->setData(cmd::kClearHistory);
  actions_[cmd::kClearHistory] = clearHistory_;
}

void CMainFrame::buildToolBar() {
  toolBar_ = addToolBar("Standard");
  toolBar_->setMovable(true);
  toolBar_->setIconSize(QSize(16, 15));
  toolBar_->setFixedHeight(30);
  for (const ToolButton& b : kToolButtons) {
    if (b.id == 0) {
      toolBar_->addSeparator();
      continue;
    }
    QAction* a = toolBar_->addAction(b.tip);
    // The prefix keeps a tool button's name apart from that of the menu action with the same
    // number. UpdateCommandUI skips exactly these four characters to get the number back, so the
    // two must change together.
    a->setObjectName("tool" + QString::number(b.id));
    a->setIcon(plat::ui::themeIcon(b.icon));
    a->setToolTip(b.tip);
    const int id = b.id;
    connect(a, &QAction::triggered, this, [this, id] { command(id); });
  }
}

// Looks in the fixed actions first and then among the history entries, which are not kept in
// actions_. Returns null when no action has the number.
QAction* CMainFrame::CommandAction(int id) const {
  auto it = actions_.find(id);
  if (it != actions_.end()) return it->second;
  for (QAction* a : historyMenu_->actions())
    if (a->objectName() == QString::number(id)) return a;
  return nullptr;
}

// Asks in the same order as OnCommand, so that the answer comes from the object that would run the
// command. Print setup and print preview are named outright, so their answer does not depend on
// HandlesCommand claiming them. A command claimed by nobody counts as enabled.
bool CMainFrame::IsCommandEnabled(int id) const {
  if (id == cmd::kClearHistory) return !history_.entries.empty();
  if (id == cmd::kPrintSetup) return view_->IsCommandEnabled(id);
  if (view_->HandlesCommand(id)) return view_->IsCommandEnabled(id);
  if (doc_->HandlesCommand(id) || id == cmd::kPrintPreview) return doc_->IsCommandEnabled(id);
  return true;
}

void CMainFrame::UpdateCommandUI() {
  for (auto& [id, action] : actions_) action->setEnabled(IsCommandEnabled(id));
  for (QAction* a : toolBar_->actions()) {
    bool ok = false;
    // For a button named "tool120" this yields 120. A separator has no such name, so the
    // conversion fails, ok stays false and it is passed over.
    const int id = a->objectName().mid(4).toInt(&ok);
    if (ok) a->setEnabled(IsCommandEnabled(id));
  }
}

void CMainFrame::OnCommand(int id) {
  // The state is asked afresh here, since an action may still look enabled from before the last
  // refresh.
  if (!IsCommandEnabled(id)) return;
  if (view_->HandlesCommand(id)) view_->OnCommand(id);
  else if (doc_->HandlesCommand(id)) doc_->OnCommand(id);
  else if (id == cmd::kClearHistory) OnClearHistory();
  else if (id == cmd::kViewToolbar) toolBar_->setVisible(!toolBar_->isVisible());
  else if (id == cmd::kViewStatusBar) statusBar()->setVisible(!statusBar()->isVisible());
  else if (id == cmd::kExit) close();
  else if (appCommand_) appCommand_(id);
  // A command may change the document, the selection or the history, and with them what is
  // enabled.
  UpdateCommandUI();
  // Carries out a close that closeEvent put off while the document was loading. The flag is
  // cleared before close(), so that if the user cancels that close, the next command does not
  // bring it up again.
  if (closeWhenLoaded_ && !doc_->IsLoading()) {
    closeWhenLoaded_ = false;
    close();
  }
}

// --- History -----------------------------------------------------------------

QAction* CMainFrame::historyAction(int command, const std::string& text) {
  // The menu is the parent and so owns the action until deleteLater removes it. The number in the
  // object name is what CommandAction and RemoveHistoryItem search for.
  auto* a = new QAction(QString::fromStdString(text), historyMenu_);
  a->setObjectName(QString::number(command));
  a->setData(command);
  return a;
}

// Rebuilds the menu from history_.entries at each showing of the window: old entries and
// separators go, the file is read the first time, then the entries are put back. Because the old
// items are removed first, repeated calls do not double them.
void CMainFrame::BuildHistoryMenu() {
  for (QAction* a : historyMenu_->actions())
    if (a != clearHistory_) {
      // actions() returns a list of its own, so removing from the menu does not disturb the loop.
      // deleteLater leaves the deletion to the event loop, so an action whose signal is still
      // being handled is not destroyed under it.
      historyMenu_->removeAction(a);
      a->deleteLater();
    }
  if (!historyRead_) {
    // The file is read at the first showing only: later showings (a window
    // restored, say) would otherwise append its entries once more.
    historyRead_ = true;
    const std::string path = historyFilePath();
    std::vector<uint8_t> bytes;
    // Kept as an absolute path, so a later change of the working directory does not move the file.
    // In /opt/gate, "./gwdb.his" becomes "/opt/gate/gwdb.his".
    history_.path = std::filesystem::absolute(path).lexically_normal().string();
    if (gatecommon::readArchiveFile(path, bytes)) {
      std::vector<HistoryEntry> read;
      DecodeHistory(bytes, read);
      for (HistoryEntry& e : read) {
        // The limit counts entries already in the history as well as those read, and the rest of
        // the file's entries are dropped.
        if (history_.entries.size() >= kHistoryMax) break;
        history_.entries.push_back(std::move(e));
      }
    } else {
      // When the read fails, as it does where no file exists yet, a history without entries is
      // written.
      gatecommon::writeArchiveFile(path, EncodeHistory({}));
    }
  }
  // Entry i gets the number kHistoryFirst + i, so the number leads back to its index. Each is
  // inserted right before Clear History, which keeps their order: entries A and B give A, B, a
  // separator, Clear History.
  for (size_t i = 0; i < history_.entries.size(); ++i)
    historyMenu_->insertAction(clearHistory_,
                               historyAction(cmd::kHistoryFirst + static_cast<int>(i), history_.entries[i].database));
  if (!history_.entries.empty()) historyMenu_->insertSeparator(clearHistory_);
  UpdateCommandUI();
}

void CMainFrame::OnClearHistory() {
  history_.entries.clear();
  for (QAction* a : historyMenu_->actions())
    if (a != clearHistory_) {
      historyMenu_->removeAction(a);
      a->deleteLater();
    }
}

// Puts one entry at the top of the menu without touching history_.entries. The separator goes in
// before the item that was first until now, so it lands between that item and the new one.
void CMainFrame::InsertHistoryItem(int command, const std::string& text, bool separatorAfter) {
  const QList<QAction*> items = historyMenu_->actions();
  QAction* first = items.isEmpty() ? clearHistory_ : items.front();
  QAction* item = historyAction(command, text);
  historyMenu_->insertAction(first, item);
  if (separatorAfter) historyMenu_->insertSeparator(first);
  UpdateCommandUI();
}

void CMainFrame::RemoveHistoryItem(int command) {
  for (QAction* a : historyMenu_->actions())
    if (a->objectName() == QString::number(command)) {
      historyMenu_->removeAction(a);
      a->deleteLater();
    }
}

// --- Window ------------------------------------------------------------------

void CMainFrame::SetTitle(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }

// An empty text brings back the idle message instead of blanking the status bar.
void CMainFrame::SetMessageText(const std::string& text) {
  statusBar()->showMessage(text.empty() ? QString(kIdleMessage) : QString::fromStdString(text));
}

void CMainFrame::UpdateViews() {
  view_->OnUpdate();
  UpdateCommandUI();
}

void CMainFrame::showEvent(QShowEvent* e) {
  Frame::showEvent(e);
  // A window can be shown many times, but the view's initial update must run only once. The
  // history menu below is rebuilt at each showing.
  if (!viewInitialised_) {
    viewInitialised_ = true;
    view_->OnInitialUpdate();
  }
  BuildHistoryMenu();
}

void CMainFrame::closeEvent(QCloseEvent* e) {
  // The document cannot go while a command waits for the server; the
  // window closes as usual once the command has ended.
  if (doc_->IsLoading()) {
    // OnCommand looks at this flag when a command has ended.
    closeWhenLoaded_ = true;
    e->ignore();
    return;
  }
  // At a forced end the frame holds the close while a command's sheet or
  // dialog stands open, cancels it, and closes once the command is over,
  // so that what the sheet took is among the changes kept.  Otherwise the
  // document's close decides: Cancel in its question keeps the program and
  // its changes.
  Frame::closeEvent(e);
  // If the close was refused the main window stays, and the Attributes window must stay with it.
  if (!e->isAccepted()) return;
  // The Attributes window has no owner: it goes with the main window, so
  // that the program ends.
  if (QWidget* info = doc_->InfoWindow()) info->hide();
}

}  // namespace gatedesk
