// The send panel's window: its controls, menus, tool buttons, start-up,
// activation and exit.
#include "control_names.h"

#include <dispatcher/device_book.h>
#include <dispatcher/document_printing.h>
#include <faxtools/fax_database.h>
#include <faxtools/form_helpers.h>
#include <faxtools/entry_box.h>
#include <dispatcher/panel/entry_view.h>
#include <dispatcher/panel/option_panel.h>
#include <dispatcher/panel/preview_window.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/panel/small_dialogs.h>
#include <dispatcher/startup.h>
#include <dispatcher/tiff_lock.h>
#include <faxtools/twin_list_view.h>

#include <plat/path.h>
#include <plat/ui/application.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/help.h>
#include <plat/ui/message_box.h>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace dispatcher {

namespace pu = plat::ui;

namespace {

// Twips to pixels at 96 dots per inch.
int pixels(int twips) { return twips * 96 / 1440; }

// The tool buttons' pictures by their standard names: the document, send,
// the phone book, the options, the preview, the user's settings, the cover
// sheets, the journal and help.
constexpr const char* kToolIcons[9] = {"document-open",   "fax-send",        "x-office-address-book",
                                       "document-properties", "document-print-preview", "fax-settings",
                                       "fax-cover-sheet", "fax-journal",     "help-browser"};

// The tool buttons from the top down: indexes by their places.
constexpr int kToolOrder[9] = {1, 4, 3, 0, 2, 5, 6, 7, 8};

}  // namespace

// The parts receive the panel before any control exists, so their constructors must not use a
// control, just keep what they are given, as RecipientLists does. The body then runs in a fixed
// order: build the controls, connect them, fill them in startUp(), and restore the placement once
// there is something to place.
SendPanel::SendPanel(Startup& startup)
    : startup_(startup),
      lists_(startup, *this),
      book_(startup, *this),
      cover_(startup, *this),
      document_(startup, *this),
      layout_(startup, *this),
      send_(startup, *this) {
  // Stays true until the first activation ends the loading. The dial text guard, resizeEvent() and
  // showEvent() read it, so it is set before the window is built.
  loadingPanel_ = true;
  setWindowTitle(qtext(startup_.labels.get("FormCaption")));
  buildWindow();
  connectControls();
  cover_.connectControls();
  startUp();
  layout_.restorePlacement();
}

SendPanel::~SendPanel() {
  // The windows that call back into the panel go before its members do.
  document_.closePreview();
  // Deleting a null pointer does nothing, so no test for an open option panel is needed.
  delete optionPanel_.data();
}

void SendPanel::setDocumentPrinter(std::unique_ptr<DocumentPrinter> printer) {
  document_.setDocumentPrinter(std::move(printer));
}

const std::string& SendPanel::chosenCoverSheet() const { return startup_.settings.coverSheetName; }

// Makes the controls without their captions, which loadCaptions() fills in once the options are
// read. Members of a control array take consecutive numbers from the array's first one: text1[2]
// is kText1 + 2.
void SendPanel::buildWindow() {
  SendPanelControls& c = controls_;
  const unsigned codePage = startup_.settings.codePage();
  // The panes sit at the places the layout gives them (pane_arranger.cpp).
  auto* central = new QWidget;

  // The tab strip with the direct entry and the phone book.
  c.tabs = numbered(new QTabBar(central), panel::kTabStrip1);
  // Index 0 is the direct entry, index 1 the phone book. currentTab_ counts from 1, so the two
  // differ by one throughout this class.
  c.tabs->addTab({});
  c.tabs->addTab({});
  c.tabs->setExpanding(false);
  c.frames = new QStackedWidget(central);
  auto* direct = new QGroupBox;  // Frame4(2)
  direct->setObjectName(QStringLiteral("directEntryFrame"));
  auto* grid = new QGridLayout(direct);
  for (int i = 0; i < 3; ++i) {
    c.label3[i] = numbered(new QLabel, panel::kLabel3 + i);
    c.text1[i] = numbered(new EntryBox(codePage), panel::kText1 + i);
    grid->addWidget(c.label3[i], i, 0);
    grid->addWidget(c.text1[i], i, 1);
    // Enter walks through the boxes: from 0 to 1, from 1 to 2, and in box 2 it adds the recipient.
    // The index is captured by value because the loop variable is gone when the key is pressed.
    c.text1[i]->onEnter = [this, i] {
      if (i < 2) controls_.text1[i + 1]->setFocus(Qt::OtherFocusReason);
      else addDirectEntry();
    };
    // While a number stands in the first box, a change in any of the three shows the count with
    // the typed entry included. addDirectEntry() in the lists puts the list's own count back.
    c.text1[i]->onChange = [this] {
      if (!controls_.text1[0]->text().isEmpty()) controls_.label2->setText(qtext(recipients().countText(true)));
    };
    // updateMoveButtons() may have disabled the add button on this page; a box that takes the
    // focus makes it usable again.
    c.text1[i]->onFocus = [this] { controls_.command2[0]->setEnabled(true); };
  }
  // The guard asks for the loading state through a function instead of getting its value now,
  // because the flag changes at endLoading() while the guard stays in place.
  c.text1[0]->guardDialText(&lists_.lastDialText(), [this] { return loadingPanel_; });
  grid->setRowStretch(3, 1);
  c.bookFrame = new QWidget;  // Frame4(0): tree, splitter and list placed by the layout
  c.tree = numbered(new QTreeWidget(c.bookFrame), panel::kTreeView1);
  c.tree->setProperty("plat.ui.treeView", true);
  c.tree->setHeaderHidden(true);
  c.listView2 = numbered(new QTreeWidget(c.bookFrame), panel::kListView2);
  c.label8 = numbered(new QFrame(c.bookFrame), panel::kLabel8);
  c.label8->setCursor(Qt::SizeHorCursor);
  c.listView3 = numbered(new QTreeWidget(central), panel::kListView3);  // Frame4(1): no tab shows it
  c.listView3->hide();
  // The order of these two calls fixes the page indexes: 0 for the direct entry, 1 for the phone
  // book. tabChanged() and updateMoveButtons() rely on them.
  c.frames->addWidget(direct);
  c.frames->addWidget(c.bookFrame);

  // The recipient list with its buttons and count.
  c.recipientFrame = new QGroupBox(central);  // Frame3
  c.recipientFrame->setObjectName(QStringLiteral("recipientFrame"));
  auto* rightLayout = new QGridLayout(c.recipientFrame);
  auto* buttons = new QVBoxLayout;
  const QStyle* style = QApplication::style();
  // Button 0 points right, into the recipient list, and button 1 left, out of it. 350 twips make
  // them 350 * 96 / 1440 = 23 pixels square.
  for (int i = 0; i < 2; ++i) {
    c.command2[i] = numbered(new QPushButton, panel::kCommand2 + i);
    c.command2[i]->setIcon(style->standardIcon(i == 0 ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft));
    c.command2[i]->setFixedSize(pixels(350), pixels(350));
    buttons->addWidget(c.command2[i]);
  }
  buttons->addStretch(1);
  c.listView1 = numbered(new QTreeWidget, panel::kListView1);
  c.label2 = numbered(new QLabel("0"), panel::kLabel2);
  c.label1 = numbered(new QLabel, panel::kLabel1);
  auto* count = new QHBoxLayout;
  // The count and its words read as one line: a space apart.
  count->setSpacing(c.label1->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
  count->addWidget(c.label2);
  count->addWidget(c.label1);
  count->addStretch(1);
  rightLayout->addLayout(count, 0, 1);
  rightLayout->addLayout(buttons, 1, 0);
  rightLayout->addWidget(c.listView1, 1, 1);

  // Subject, comment, cover sheet, paper size and resolution.
  c.lowerFrame = new QGroupBox(central);  // Frame5
  c.lowerFrame->setObjectName(QStringLiteral("messageFrame"));
  auto* lowerLayout = new QGridLayout(c.lowerFrame);
  const QFont boxFont(QStringLiteral("MS Gothic"), 9);
  c.label6 = numbered(new QLabel, panel::kLabel6);
  c.text2 = numbered(new QLineEdit, panel::kText2);
  c.text3 = numbered(new QPlainTextEdit, panel::kText3);
  c.text2->setFont(boxFont);
  c.text3->setFont(boxFont);
  c.combo1 = numbered(new QComboBox, panel::kCombo1);
  lowerLayout->addWidget(c.label6, 0, 0);
  lowerLayout->addWidget(c.text2, 0, 1, 1, 5);
  lowerLayout->addWidget(c.text3, 1, 0, 1, 6);
  lowerLayout->addWidget(c.combo1, 2, 0, 1, 2);
  // Each caption is followed by its value: label4[0] and label5[0] take columns 2 and 3, the
  // second pair 4 and 5. With the combo box in 0 and 1 the row fills the six columns that the
  // comment box above spans.
  for (int i = 0; i < 2; ++i) {
    c.label4[i] = numbered(new QLabel, panel::kLabel4 + i);
    c.label5[i] = numbered(new QLabel, panel::kLabel5 + i);
    lowerLayout->addWidget(c.label4[i], 2, 2 + 2 * i);
    lowerLayout->addWidget(c.label5[i], 2, 3 + 2 * i);
  }

  // The splitters, the line at the horizontal one and the bars of a drag.
  c.imgSplitter = numbered(new QFrame(central), panel::kImgSplitter);
  c.imgSplitter->setCursor(Qt::SizeHorCursor);
  c.imgSplitter2 = numbered(new QFrame(central), panel::kImgSplitter2);
  c.imgSplitter2->setCursor(Qt::SizeVerCursor);
  c.label7 = new QFrame(central);
  c.label7->setFrameShape(QFrame::HLine);
  // The loop variable is a reference to the array's pointer, so the assignment stores the new bar
  // in dragBars. The bars are the last children made in the central widget and so lie above the
  // panes they are dragged over.
  for (QFrame*& bar : c.dragBars) {
    bar = new QFrame(central);
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    bar->setPalette(p);
    bar->hide();
  }
  // The splitters are plain frames: their mouse events reach the layout through eventFilter().
  for (QWidget* w : {static_cast<QWidget*>(c.imgSplitter), static_cast<QWidget*>(c.imgSplitter2),
                     static_cast<QWidget*>(c.label8)})
    w->installEventFilter(this);
  setCentralWidget(central);

  buildMenus();
  buildToolBar();
  setStatusPanes({{panel::kStatusPane, 0, true}});
  onUpdate(panel::kStatusPane, [this](pu::CommandUi& ui) { ui.setText(startup_.labels.get("FormCaption")); });

  // Each view ties a tree to its row set, so the trees must exist by now. The views in turn must
  // exist before startUp(), where setupColumns() refreshes all three.
  c.recipientView = new TwinListView(c.listView1, recipients().rows(), {"", "", ""});
  c.phonebookView = new TwinListView(c.listView2, phonebook(), {"", "", ""});
  c.mailView = new TwinListView(c.listView3, lists_.mailList(), {"", "", ""});
}

// Runs after buildWindow(), since it uses the controls and their viewports directly.
void SendPanel::connectControls() {
  SendPanelControls& c = controls_;
  // What the add button does depends on the tab: 1 is the direct entry, 2 the phone book. After a
  // direct entry the number box gets the focus whether the entry was taken or refused, ready for
  // the next number or a correction.
  QObject::connect(c.command2[0], &QPushButton::clicked, this, [this] {
    if (currentTab_ == 1) {
      addDirectEntry();
      controls_.text1[0]->setFocus(Qt::OtherFocusReason);
    } else if (currentTab_ == 2) {
      addPhonebookSelection();
    }
  });
  QObject::connect(c.command2[1], &QPushButton::clicked, this, [this] { lists_.removeSelectedRecipients(); });
  QObject::connect(c.tabs, &QTabBar::currentChanged, this, [this](int index) { tabChanged(index); });
  // A click on the current tab changes nothing in the bar but is handled too.
  QObject::connect(c.tabs, &QTabBar::tabBarClicked, this, [this](int index) {
    // A click on another tab is left to currentChanged; without this test tabChanged() would run
    // twice for it.
    if (index == controls_.tabs->currentIndex()) tabChanged(index);
  });
  QObject::connect(c.tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node, int) { book_.nodeClicked(node); });
  QObject::connect(c.listView2->header(), &QHeaderView::sectionClicked, this,
                   [this](int column) { lists_.sortPhonebook(column); });
  // Mouse events of a tree arrive at its viewport, not at the tree itself, so the filter is
  // installed there.
  for (QWidget* w : {c.tree->viewport(), c.listView2->viewport()}) w->installEventFilter(this);
  // Without tracking, the viewport would get move events just while a button is held down.
  c.listView2->viewport()->setMouseTracking(true);
  // Clicking a row in one list clears the selection of the other, so that the add and remove
  // buttons are not both offered for rows chosen at different times.
  QObject::connect(c.listView1, &QTreeWidget::itemClicked, this, [this] {
    clearPhonebookSelection();
    updateMoveButtons();
  });
  QObject::connect(c.listView2, &QTreeWidget::itemClicked, this, [this] {
    clearRecipientSelection();
    updateMoveButtons();
  });
  QObject::connect(c.listView1, &QTreeWidget::itemDoubleClicked, this, [this] { lists_.editRecipient(); });
  QObject::connect(c.listView2, &QTreeWidget::itemDoubleClicked, this, [this] { addPhonebookSelection(); });
  QObject::connect(c.listView1->header(), &QHeaderView::sectionClicked, this, [this](int column) { lists_.sortRecipients(column); });
  // The signal covers the whole application, other windows included; focusMoved() sorts out what
  // concerns the panel.
  QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { lists_.focusMoved(now); });
  // listEvent() needs both: keys arrive at the list, mouse presses at its viewport.
  c.listView1->installEventFilter(this);
  c.listView1->viewport()->installEventFilter(this);

  // Looks for a document once a second, starting before the window is first shown. The timer is a
  // child of the panel and goes with it.
  c.timer2 = new QTimer(this);
  c.timer2->setInterval(1000);
  QObject::connect(c.timer2, &QTimer::timeout, this, [this] { document_.waitForDocument(); });
  c.timer2->start();
  onClose([this] { return closing(); });
}

// The same command number, a base plus an offset, ties together the menu item, the accelerator and
// the handler, so a changed offset must be changed in all three places.
void SendPanel::buildMenus() {
  const Labels& l = startup_.labels;
  // The shortcut is just text after a tab, as in the open command's label followed by Ctrl+O. The
  // key itself works through the accelerator table below, which has to agree with it.
  auto item = [&](int command, std::string_view key, std::string_view shortcut = {}) {
    std::string text = l.get(key);
    if (!shortcut.empty()) text += "\t" + std::string(shortcut);
    return pu::MenuItem{.command = command, .text = text};
  };
  // An item without command or text stands for a separator line.
  const pu::MenuItem separator{};
  setMenu({{.text = l.get("MenuFile0"),
            .items = {item(panel::kMenu11 + 0, "MenuFile1", "Ctrl+O"), separator, item(panel::kMenu11 + 3, "MenuFile3", "Ctrl+S"),
                      separator, item(panel::kMenu11 + 5, "MenuFile4")}},
           {.text = l.get("MenuPhone0"),
            .items = {item(panel::kMenu22 + 0, "MenuPhone1", "Ctrl+P"), separator, item(panel::kMenu22 + 4, "MenuPhone6", "F5")}},
           {.text = l.get("MenuOption0"),
            .items = {item(panel::kMenu33 + 0, "MenuOption1"), separator, item(panel::kMenu33 + 2, "MenuOption2", "Ctrl+E"),
                      separator, item(panel::kMenu33 + 4, "MenuOption3", "Ctrl+M"), separator,
                      item(panel::kMenu33 + 6, "MenuOption4", "Ctrl+L"), separator,
                      {.text = l.get("MenuOption5"),
                       .items = {item(panel::kMenu333 + 0, "MenuOption6"), item(panel::kMenu333 + 1, "MenuOption7")}}}},
           {.text = l.get("MenuHelp0"),
            .items = {item(panel::kMenu44 + 0, "MenuHelp1"), separator, item(panel::kMenu44 + 2, "MenuHelp2")}}});
  using pu::accel::Control;
  using pu::accel::VirtKey;
  setAccelerators({{VirtKey | Control, 'O', panel::kMenu11 + 0},
                   {VirtKey | Control, 'S', panel::kMenu11 + 3},
                   {VirtKey | Control, 'P', panel::kMenu22 + 0},
                   {VirtKey, 0x74 /* F5 */, panel::kMenu22 + 4},
                   {VirtKey | Control, 'E', panel::kMenu33 + 2},
                   {VirtKey | Control, 'M', panel::kMenu33 + 4},
                   {VirtKey | Control, 'L', panel::kMenu33 + 6}});

  // The handlers capture this reference, which names the settings object in startup_ and not a
  // local copy. It stays valid after this function returns, and the program paths are read when a
  // command is chosen.
  const DispatcherSettings& s = startup_.settings;
  onCommand(panel::kMenu11 + 0, [this] { document_.chooseDocument(); });
  onCommand(panel::kMenu11 + 3, [this] { sendFax(); });
  onCommand(panel::kMenu11 + 5, [this] { close(); });
  onCommand(panel::kMenu22 + 0, [this, &s] { startProgram({s.phonebookExe}, startup_.messages); });
  onCommand(panel::kMenu22 + 4, [this] { book_.refreshWithImport(); });
  onCommand(panel::kMenu66, [this] { book_.addGroupMembers(); });
  // The command for a group's members is offered only while the group has some.
  onUpdate(panel::kMenu66, [this](pu::CommandUi& ui) { ui.enable(book_.groupHasMembers()); });
  onCommand(panel::kMenu33 + 2, [this, &s] { startProgram({s.habitatExe}, startup_.messages); });
  onCommand(panel::kMenu33 + 4, [this, &s] { startProgram({s.coverletExe}, startup_.messages); });
  onCommand(panel::kMenu33 + 6, [this, &s] { startProgram({s.logbookExe}, startup_.messages); });
  onCommand(panel::kMenu33 + 0, [this] { showOptionPanel(); });
  onCommand(panel::kMenu44 + 0, [this] { showHelp(); });
  onCommand(panel::kMenu44 + 2, [this] { AboutDialog(startup_.labels, this).DoModal(); });
  // Command of the popup menu that listEvent() opens on the recipient list. The buttons are
  // updated here as well because the removal returns early, without doing so, when nothing is
  // selected.
  onCommand(panel::kMenu55, [this] {
    lists_.removeSelectedRecipients();
    updateMoveButtons();
  });
}

void SendPanel::buildToolBar() {
  std::vector<pu::ToolButton> buttons;
  // The order table sets just the place; command, tip and picture all go by the button's index.
  // The top button is index 1: it shows fax-send, takes the tip IconCommand1 and ends in case 1 of
  // toolButton().
  for (int index : kToolOrder)
    buttons.push_back({.command = panel::kCommand1 + index,
                       .tip = startup_.labels.get("IconCommand" + std::to_string(index)),
                       .icon = kToolIcons[index]});
  pu::ToolBar* bar = addCommandBar(buttons, QImage(), {32, 32});
  bar->setObjectName("Frame2");
  bar->setOrientation(Qt::Vertical);
  bar->setMovable(false);
  // Moves the bar to the left edge. Removing a tool bar also hides it, and adding it again does
  // not show it, so show() has to follow.
  removeToolBar(bar);
  addToolBar(Qt::LeftToolBarArea, bar);
  bar->show();
  for (int index : {0, 1, 2, 3, 4, 5, 6, 7, 8}) onCommand(panel::kCommand1 + index, [this, index] { toolButton(index); });
}

// Takes the button's index, not its place in the bar. The selections of all three lists are
// dropped before any action, which the menu commands for the same actions do not do.
void SendPanel::toolButton(int index) {
  clearPhonebookSelection();
  clearRecipientSelection();
  clearMailListSelection();
  updateMoveButtons();
  const DispatcherSettings& s = startup_.settings;
  switch (index) {
    case 2: startProgram({s.phonebookExe}, startup_.messages); break;
    case 0: document_.chooseDocument(); break;
    case 1: sendFax(); break;
    case 3: showOptionPanel(); break;
    case 4: document_.showPreview(); break;
    case 5: startProgram({s.habitatExe}, startup_.messages); break;
    case 6: startProgram({s.coverletExe}, startup_.messages); break;
    case 7: startProgram({s.logbookExe}, startup_.messages); break;
    case 8: showHelp(); break;
    default: break;
  }
}

void SendPanel::showHelp() {
  pu::winHelp(this, plat::path::join(plat::path::join(startup_.settings.programFolder, "Help"), "Zurar.hlp"), 11, 0);
}

// --- start-up ------------------------------------------------------------------

void SendPanel::startUp() {
  DispatcherSettings& s = startup_.settings;
  const SendPanelControls& c = controls_;
  // Cover sheet syncing stays marked busy through the whole start-up; activated() ends it.
  cover_.setSyncBusy(true);
  // The options come first because later steps read them: the device import its switch,
  // loadCaptions() the paper size and resolution, setTempFileNames() the cover file.
  options_ = loadSendOptions(s.sendOptions, startup_.labels);
  importDevicePhoneBook(s, options_.getDevPhone, startup_.messages);
  loadingPanel_ = true;
  book_.startUp();
  // Clears the phone book's rows, so it must stay ahead of fillPhoneBookList().
  lists_.setupColumns();
  clearText1();
  // The cover sheet's fonts start out as those of the subject and comment boxes, which
  // buildWindow() set in points.
  coverSheet().subjectFont = {c.text2->font().family().toStdString(), c.text2->font().pointSize()};
  coverSheet().commentFont = {c.text3->font().family().toStdString(), c.text3->font().pointSize()};
  setNameSortColumn(s);
  book_.fillPhoneBookList();
  readComputerName(s);
  loadCaptions();
  setTempFileNames(s, options_.crossFile);
  cover_.startUp();
  // Must agree with the page chosen below: tab 1 goes with page index 0.
  currentTab_ = 1;
  portController_ = startPortController(s, startup_.messages, s.portctrlStartedStart);
  document_.folder = s.programFolder;
  c.frames->setCurrentIndex(0);  // the direct entry
  // Comes after the page is chosen, because the state of the add button depends on the page shown.
  updateMoveButtons();
}

// Needs options_ loaded for the paper size and resolution texts. The label keys of the tabs do not
// follow the tab index: tab 0 takes PhoneCommand2 and tab 1 PhoneCommand0.
void SendPanel::loadCaptions() {
  const Labels& l = startup_.labels;
  const SendPanelControls& c = controls_;
  setWindowTitle(qtext(l.get("FormCaption")));
  c.tabs->setTabText(0, qtext(l.get("PhoneCommand2")));
  c.tabs->setTabText(1, qtext(l.get("PhoneCommand0")));
  c.label1->setText(qtext(l.get("ReceiverLabel0")));
  c.label2->setText("0");
  for (int i = 0; i < 3; ++i) c.label3[i]->setText(qtext(l.get("DesignateLabel" + std::to_string(i))));
  for (int i = 0; i < 2; ++i) c.label4[i]->setText(qtext(l.get("OptionLabel" + std::to_string(i))));
  c.label5[0]->setText(qtext(options_.paperSizeText));
  c.label5[1]->setText(qtext(options_.resolutionText));
  c.label6->setText(qtext(l.get("OptionLabel2")));
  c.text2->setText(qtext(l.get("DefaultSubject")));
  c.text3->setPlainText(qtext(l.get("DefaultComment")));
}

// --- activation, the document wait and exit -----------------------------------------

bool SendPanel::event(QEvent* e) {
  // The event is looked at on its way and still goes to the base class.
  if (e->type() == QEvent::WindowActivate) activated();
  return Frame::event(e);
}

void SendPanel::showEvent(QShowEvent* e) {
  Frame::showEvent(e);
  // The first display lays the panes out once more: only a shown window
  // has its menu bar and tool bar where they stay, below and beside which
  // the panes are placed.
  layout_.arrangeAgain();
  // Without a window manager the first display may bring no activation.
  if (loadingPanel_) QTimer::singleShot(0, this, [this] { activated(); });
}

void SendPanel::resizeEvent(QResizeEvent* e) {
  Frame::resizeEvent(e);
  layout_.resized(loadingPanel_);
}

// The parts are asked in turn and the first that returns true ends the event there. A part may act
// on an event and still return false, as listEvent() does for keys, so that the control handles it
// too.
bool SendPanel::eventFilter(QObject* watched, QEvent* e) {
  if (book_.bookEvent(watched, e) || layout_.splitterEvent(watched, e) || lists_.listEvent(watched, e)) return true;
  return Frame::eventFilter(watched, e);
}

// Can run more than once around the first display, by the activation and by the timer shot in
// showEvent(). The first call ends the loading; later ones find the flag cleared and look whether
// the phone book database has changed.
void SendPanel::activated() {
  cover_.setSyncBusy(false);
  if (loadingPanel_) endLoading();
  else book_.followDatabase();
  // Back from the program that printed: a printing that ended without its
  // pages is told of here.
  document_.tellEndedPrints();
}

void SendPanel::endLoading() {
  // Limits in bytes, not characters: 32 bytes hold 16 characters of two bytes each. The first is
  // for the fax number.
  static constexpr size_t kLimits[3] = {36, 32, 64};
  for (int i = 0; i < 3; ++i) controls_.text1[i]->setByteLimit(kLimits[i]);
  // From here on the dial text guard is told that loading is over, and the next activation follows
  // the database.
  loadingPanel_ = false;
  book_.markDatabaseRead();  // the lists as the start-up filled them
  // The direct entry shown: the first key typed goes into the fax number.
  if (currentTab_ == 1) controls_.text1[0]->setFocus(Qt::OtherFocusReason);
}

// Index 0 gives tab 1 and index 1 gives tab 2. A click on the direct entry while it is shown ends
// here, but one on the phone book goes on, so that the book can react to being clicked again.
void SendPanel::tabChanged(int index) {
  const int t = index + 1;
  if (t == currentTab_ && t != 2) return;
  controls_.frames->setCurrentIndex(t == 2 ? 1 : 0);
  // Tells the book whether its tab was already the current one, so it must come before currentTab_
  // is overwritten.
  if (t == 2) book_.tabShown(currentTab_ == 2);
  currentTab_ = t;
  clearPhonebookSelection();
  clearRecipientSelection();
  updateMoveButtons();
}

// Returning false keeps the window open, and then nothing has been saved or deleted yet. That is
// why the question comes before all the other steps.
bool SendPanel::closing() {
  // Pages that were never sent are thrown away only when the user says so.
  // Ended with no one to ask (a signal, the window destroyed), the program
  // keeps them.
  const bool forced = pu::Application::endForced();
  // The question is put only when the end is not forced and a document file exists. No is the
  // default button, and any answer but Yes keeps the panel open.
  if (!forced && fileExists(startup_.settings.documentTiff()) &&
      startup_.messages.show({"Message75"}, "MessageCaption17",
                             pu::mb::IconWarning | pu::mb::YesNo | pu::mb::DefButton2) != pu::id::Yes)
    return false;
  layout_.savePlacement();
  writeSendOptions(startup_.settings.sendOptions, options_, chosenCoverSheet());
  // A forced end passes false, which leaves the document file in place for the next start.
  deleteExitWorkFiles(!forced);
  // Closes the other visible windows, which would otherwise stay open after the panel. Leaving out
  // the panel itself keeps this close from starting another one.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this && w->isVisible()) w->close();
  return true;
}

// The work files are deleted in any case, the document just on request and under the lock.
void SendPanel::deleteExitWorkFiles(bool withDocument) {
  const DispatcherSettings& s = startup_.settings;
  killFileIfExists(s.renderedCoverSheet);
  // Another process may be printing into the document: delete it under the lock.
  if (withDocument && fileExists(s.documentTiff())) {
    const TiffLock lock(startup_.sheetKit, startup_.network, startup_.messages, s.objectName, s.tiffTimeout);
    // Without the lock the document stays where it is. The file's existence was tested before the
    // wait for the lock, so it may be gone by now; killFileIfExists() allows for that.
    if (const int32_t handle = lock.lock(); handle > 0) {
      killFileIfExists(s.documentTiff());
      lock.unlock(handle);
    }
  }
  killFileIfExists(s.previewTif);
  killFileIfExists(s.workCoverSheet);
}

}  // namespace dispatcher
