// The send panel's window: its controls, menus, tool buttons, start-up,
// activation and exit.
#include "control_names.h"

#include <dispatcher/device_book.h>
#include <dispatcher/document_printing.h>
#include <faxtools/fax_database.h>
#include <faxtools/form_helpers.h>
#include <dispatcher/panel/entry_box.h>
#include <dispatcher/panel/entry_view.h>
#include <dispatcher/panel/option_panel.h>
#include <dispatcher/panel/preview_window.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/panel/small_dialogs.h>
#include <dispatcher/startup.h>
#include <dispatcher/tiff_lock.h>
#include <faxtools/twin_list_view.h>

#include <plat/path.h>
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

SendPanel::SendPanel(Startup& startup) : startup_(startup) {
  loadingPanel_ = true;
  printer_ = makeDesktopPrinter(startup_.messages);
  cover_ = std::make_unique<CoverSheetWork>(startup_.settings, startup_.sheetKit, startup_.messages,
                                            options_.crossAddition, *this);
  setWindowTitle(qtext(startup_.labels.get("FormCaption")));
  buildWindow();
  connectCoverControls();
  startUp();
  restorePlacement();
}

SendPanel::~SendPanel() {
  // The windows that call back into the panel go before its members do.
  delete preview_.data();
  delete optionPanel_.data();
}

const std::string& SendPanel::chosenCoverSheet() const { return startup_.settings.coverSheetName; }

void SendPanel::buildWindow() {
  const unsigned codePage = startup_.settings.codePage();
  // The panes sit at the places the layout gives them (send_panel_layout.cpp).
  auto* central = new QWidget;

  // The tab strip with the direct entry and the phone book.
  tabs_ = numbered(new QTabBar(central), panel::kTabStrip1);
  tabs_->addTab({});
  tabs_->addTab({});
  tabs_->setExpanding(false);
  frames_ = new QStackedWidget(central);
  auto* direct = new QGroupBox;  // Frame4(2)
  direct->setObjectName(QStringLiteral("directEntryFrame"));
  auto* grid = new QGridLayout(direct);
  for (int i = 0; i < 3; ++i) {
    label3_[i] = numbered(new QLabel, panel::kLabel3 + i);
    text1_[i] = numbered(new EntryBox(codePage), panel::kText1 + i);
    grid->addWidget(label3_[i], i, 0);
    grid->addWidget(text1_[i], i, 1);
    text1_[i]->onEnter = [this, i] {
      if (i < 2) text1_[i + 1]->setFocus(Qt::OtherFocusReason);
      else addDirectEntry();
    };
    text1_[i]->onChange = [this] {
      if (!text1_[0]->text().isEmpty()) label2_->setText(qtext(recipients_.countText(true)));
    };
    text1_[i]->onFocus = [this] { command2_[0]->setEnabled(true); };
  }
  text1_[0]->guardDialText(&lastDialText_, [this] { return loadingPanel_; });
  grid->setRowStretch(3, 1);
  bookFrame_ = new QWidget;  // Frame4(0): tree, splitter and list placed by the layout
  tree_ = numbered(new QTreeWidget(bookFrame_), panel::kTreeView1);
  tree_->setProperty("plat.ui.treeView", true);
  tree_->setHeaderHidden(true);
  listView2_ = numbered(new QTreeWidget(bookFrame_), panel::kListView2);
  label8_ = numbered(new QFrame(bookFrame_), panel::kLabel8);
  label8_->setCursor(Qt::SizeHorCursor);
  listView3_ = numbered(new QTreeWidget(central), panel::kListView3);  // Frame4(1): no tab shows it
  listView3_->hide();
  frames_->addWidget(direct);
  frames_->addWidget(bookFrame_);

  // The recipient list with its buttons and count.
  recipientFrame_ = new QGroupBox(central);  // Frame3
  recipientFrame_->setObjectName(QStringLiteral("recipientFrame"));
  auto* rightLayout = new QGridLayout(recipientFrame_);
  auto* buttons = new QVBoxLayout;
  const QStyle* style = QApplication::style();
  for (int i = 0; i < 2; ++i) {
    command2_[i] = numbered(new QPushButton, panel::kCommand2 + i);
    command2_[i]->setIcon(style->standardIcon(i == 0 ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft));
    command2_[i]->setFixedSize(pixels(350), pixels(350));
    buttons->addWidget(command2_[i]);
  }
  buttons->addStretch(1);
  listView1_ = numbered(new QTreeWidget, panel::kListView1);
  label2_ = numbered(new QLabel("0"), panel::kLabel2);
  label1_ = numbered(new QLabel, panel::kLabel1);
  auto* count = new QHBoxLayout;
  count->addWidget(label2_);
  count->addWidget(label1_);
  count->addStretch(1);
  rightLayout->addLayout(count, 0, 1);
  rightLayout->addLayout(buttons, 1, 0);
  rightLayout->addWidget(listView1_, 1, 1);

  // Subject, comment, cover sheet, paper size and resolution.
  lowerFrame_ = new QGroupBox(central);  // Frame5
  lowerFrame_->setObjectName(QStringLiteral("messageFrame"));
  auto* lowerLayout = new QGridLayout(lowerFrame_);
  const QFont boxFont(QStringLiteral("MS Gothic"), 9);
  label6_ = numbered(new QLabel, panel::kLabel6);
  text2_ = numbered(new QLineEdit, panel::kText2);
  text3_ = numbered(new QPlainTextEdit, panel::kText3);
  text2_->setFont(boxFont);
  text3_->setFont(boxFont);
  combo1_ = numbered(new QComboBox, panel::kCombo1);
  lowerLayout->addWidget(label6_, 0, 0);
  lowerLayout->addWidget(text2_, 0, 1, 1, 5);
  lowerLayout->addWidget(text3_, 1, 0, 1, 6);
  lowerLayout->addWidget(combo1_, 2, 0, 1, 2);
  for (int i = 0; i < 2; ++i) {
    label4_[i] = numbered(new QLabel, panel::kLabel4 + i);
    label5_[i] = numbered(new QLabel, panel::kLabel5 + i);
    lowerLayout->addWidget(label4_[i], 2, 2 + 2 * i);
    lowerLayout->addWidget(label5_[i], 2, 3 + 2 * i);
  }

  // The splitters, the line at the horizontal one and the bars of a drag.
  imgSplitter_ = numbered(new QFrame(central), panel::kImgSplitter);
  imgSplitter_->setCursor(Qt::SizeHorCursor);
  imgSplitter2_ = numbered(new QFrame(central), panel::kImgSplitter2);
  imgSplitter2_->setCursor(Qt::SizeVerCursor);
  label7_ = new QFrame(central);
  label7_->setFrameShape(QFrame::HLine);
  for (QFrame*& bar : dragBars_) {
    bar = new QFrame(central);
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    bar->setPalette(p);
    bar->hide();
  }
  for (QWidget* w : {static_cast<QWidget*>(imgSplitter_), static_cast<QWidget*>(imgSplitter2_),
                     static_cast<QWidget*>(label8_)})
    w->installEventFilter(this);
  setCentralWidget(central);

  buildMenus();
  buildToolBar();
  setStatusPanes({{panel::kStatusPane, 0, true}});
  onUpdate(panel::kStatusPane, [this](pu::CommandUi& ui) { ui.setText(startup_.labels.get("FormCaption")); });

  recipientView_ = new TwinListView(listView1_, recipients_.rows(), {"", "", ""});
  phonebookView_ = new TwinListView(listView2_, phonebook_, {"", "", ""});
  mailView_ = new TwinListView(listView3_, mailList_, {"", "", ""});

  QObject::connect(command2_[0], &QPushButton::clicked, this, [this] {
    if (currentTab_ == 1) {
      addDirectEntry();
      text1_[0]->setFocus(Qt::OtherFocusReason);
    } else if (currentTab_ == 2) {
      addPhonebookSelection();
    }
  });
  QObject::connect(command2_[1], &QPushButton::clicked, this, [this] { removeSelectedRecipients(); });
  QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { tabChanged(index); });
  // A click on the current tab changes nothing in the bar but is handled too.
  QObject::connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) {
    if (index == tabs_->currentIndex()) tabChanged(index);
  });
  QObject::connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node, int) { nodeClicked(node); });
  QObject::connect(listView2_->header(), &QHeaderView::sectionClicked, this, [this](int c) {
    const bool descending = sortTwinRowsByColumn(phonebook_, sortMemory_, 1, c);
    phonebookView_->refresh();
    phonebookView_->markSortColumn(c, descending);
    updateMoveButtons();
  });
  for (QWidget* w : {tree_->viewport(), listView2_->viewport()}) w->installEventFilter(this);
  listView2_->viewport()->setMouseTracking(true);
  QObject::connect(listView1_, &QTreeWidget::itemClicked, this, [this] {
    clearPhonebookSelection();
    updateMoveButtons();
  });
  QObject::connect(listView2_, &QTreeWidget::itemClicked, this, [this] {
    clearRecipientSelection();
    updateMoveButtons();
  });
  QObject::connect(listView1_, &QTreeWidget::itemDoubleClicked, this, [this] { editRecipient(); });
  QObject::connect(listView2_, &QTreeWidget::itemDoubleClicked, this, [this] { addPhonebookSelection(); });
  QObject::connect(listView1_->header(), &QHeaderView::sectionClicked, this, [this](int c) { sortRecipients(c); });
  QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
  listView1_->installEventFilter(this);
  listView1_->viewport()->installEventFilter(this);

  timer2_ = new QTimer(this);
  timer2_->setInterval(1000);
  QObject::connect(timer2_, &QTimer::timeout, this, [this] { waitForDocument(); });
  timer2_->start();
  onClose([this] { return closing(); });
}

void SendPanel::buildMenus() {
  const Labels& l = startup_.labels;
  auto item = [&](int command, std::string_view key, std::string_view shortcut = {}) {
    std::string text = l.get(key);
    if (!shortcut.empty()) text += "\t" + std::string(shortcut);
    return pu::MenuItem{.command = command, .text = text};
  };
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

  const DispatcherSettings& s = startup_.settings;
  onCommand(panel::kMenu11 + 0, [this] { chooseDocument(); });
  onCommand(panel::kMenu11 + 3, [this] { sendFax(); });
  onCommand(panel::kMenu11 + 5, [this] { close(); });
  onCommand(panel::kMenu22 + 0, [this, &s] { startProgram({s.phonebookExe}, startup_.messages); });
  onCommand(panel::kMenu22 + 4, [this] {
    importOnRefresh_ = true;
    refreshPhoneBook();
  });
  onCommand(panel::kMenu66, [this] { addGroupMembers(); });
  onUpdate(panel::kMenu66, [this](pu::CommandUi& ui) { ui.enable(groupHasMembers_); });
  onCommand(panel::kMenu33 + 2, [this, &s] { startProgram({s.habitatExe}, startup_.messages); });
  onCommand(panel::kMenu33 + 4, [this, &s] { startProgram({s.coverletExe}, startup_.messages); });
  onCommand(panel::kMenu33 + 6, [this, &s] { startProgram({s.logbookExe}, startup_.messages); });
  onCommand(panel::kMenu33 + 0, [this] { showOptionPanel(); });
  onCommand(panel::kMenu44 + 0, [this] { showHelp(); });
  onCommand(panel::kMenu44 + 2, [this] { AboutDialog(startup_.labels, this).DoModal(); });
  onCommand(panel::kMenu55, [this] {
    removeSelectedRecipients();
    updateMoveButtons();
  });
}

void SendPanel::buildToolBar() {
  std::vector<pu::ToolButton> buttons;
  for (int index : kToolOrder)
    buttons.push_back({.command = panel::kCommand1 + index,
                       .tip = startup_.labels.get("IconCommand" + std::to_string(index)),
                       .icon = kToolIcons[index]});
  pu::ToolBar* bar = addCommandBar(buttons, QImage(), {32, 32});
  bar->setObjectName("Frame2");
  bar->setOrientation(Qt::Vertical);
  bar->setMovable(false);
  removeToolBar(bar);
  addToolBar(Qt::LeftToolBarArea, bar);
  bar->show();
  for (int index : {0, 1, 2, 3, 4, 5, 6, 7, 8}) onCommand(panel::kCommand1 + index, [this, index] { toolButton(index); });
}

void SendPanel::toolButton(int index) {
  clearPhonebookSelection();
  clearRecipientSelection();
  clearMailListSelection();
  updateMoveButtons();
  const DispatcherSettings& s = startup_.settings;
  switch (index) {
    case 2: startProgram({s.phonebookExe}, startup_.messages); break;
    case 0: chooseDocument(); break;
    case 1: sendFax(); break;
    case 3: showOptionPanel(); break;
    case 4: showPreview(); break;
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
  coverSyncBusy_ = true;
  options_ = loadSendOptions(s.sendOptions, startup_.labels);
  importDevicePhoneBook(s, options_.getDevPhone, startup_.messages);
  expandedNodes_.clear();
  loadingPanel_ = true;
  loadFolderTree();
  if (QTreeWidgetItem* first = folderItem(0)) {
    tree_->setCurrentItem(first);
    markOpen(first);
  }
  if (QTreeWidgetItem* second = folderItem(1)) second->setExpanded(true);
  setupListColumns();
  clearText1();
  cover_->subjectFont = {text2_->font().family().toStdString(), text2_->font().pointSize()};
  cover_->commentFont = {text3_->font().family().toStdString(), text3_->font().pointSize()};
  setNameSortColumn(s);
  fillPhoneBookList();
  readComputerName(s);
  loadCaptions();
  setTempFileNames(s, options_.crossFile);
  const CoverSheetList sheets = cover_->coverSheetList(options_.crossFile);
  for (const std::string& e : sheets.entries) combo1_->addItem(qtext(e));
  combo1_->setCurrentIndex(sheets.selected);
  s.coverSheetName = options_.crossFile;
  setFontData(combo1_->currentIndex(), s.coverSheetName);
  if (!s.coverSheetName.empty()) cover_->savePsfTextFonts();
  currentTab_ = 1;
  portController_ = startPortController(s, startup_.messages, s.portctrlStartedStart);
  documentFolder = s.programFolder;
  frames_->setCurrentIndex(0);  // the direct entry
  updateMoveButtons();
}

void SendPanel::setupListColumns() {
  const Labels& l = startup_.labels;
  const QStringList headers{qtext(l.get("ListColumn1")), qtext(l.get("ListColumn0")), qtext(l.get("ListColumn2"))};
  recipients_.rows().clear();
  phonebook_.clear();
  mailList_.clear();
  listView1_->setHeaderLabels(headers);
  listView2_->setHeaderLabels(headers);
  listView3_->setHeaderLabels({qtext(l.get("ListColumn0")), qtext(l.get("ListColumn1")), qtext(l.get("ListColumn2"))});
  for (QTreeWidget* v : {listView1_, listView2_, listView3_})
    for (int c = 0; c < 3; ++c) v->setColumnWidth(c, pixels(1700));
  sortMemory_.resize(2, 3);
  refreshLists();
}

void SendPanel::fillPhoneBookList() {
  // Every entry; the folder tree's choice narrows them.
  const DispatcherSettings& s = startup_.settings;
  std::string why;
  const BookRead r = appendEntries(
      s.database, "SELECT * FROM datPhonebook WHERE tourokuid > 0 ORDER BY " + std::string(entrySortColumn(s.nameSortColumn)),
      {}, phonebook_, &why);
  reportBookRead(startup_.messages, r, why);
  phonebookView_->refresh();
}

void SendPanel::loadCaptions() {
  const Labels& l = startup_.labels;
  setWindowTitle(qtext(l.get("FormCaption")));
  tabs_->setTabText(0, qtext(l.get("PhoneCommand2")));
  tabs_->setTabText(1, qtext(l.get("PhoneCommand0")));
  label1_->setText(qtext(l.get("ReceiverLabel0")));
  label2_->setText("0");
  for (int i = 0; i < 3; ++i) label3_[i]->setText(qtext(l.get("DesignateLabel" + std::to_string(i))));
  for (int i = 0; i < 2; ++i) label4_[i]->setText(qtext(l.get("OptionLabel" + std::to_string(i))));
  label5_[0]->setText(qtext(options_.paperSizeText));
  label5_[1]->setText(qtext(options_.resolutionText));
  label6_->setText(qtext(l.get("OptionLabel2")));
  text2_->setText(qtext(l.get("DefaultSubject")));
  text3_->setPlainText(qtext(l.get("DefaultComment")));
}

// --- activation, the document wait and exit -----------------------------------------

bool SendPanel::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) activated();
  return Frame::event(e);
}

void SendPanel::showEvent(QShowEvent* e) {
  Frame::showEvent(e);
  // The first display lays the panes out once more: only a shown window
  // has its menu bar and tool bar where they stay, below and beside which
  // the panes are placed.
  arrangePanes(splitterX_, splitterY_);
  sizeControls2(treeX_);
  // Without a window manager the first display may bring no activation.
  if (loadingPanel_) QTimer::singleShot(0, this, [this] { activated(); });
}

void SendPanel::activated() {
  coverSyncBusy_ = false;
  if (loadingPanel_) endLoading();
  else followDatabase();
}

void SendPanel::endLoading() {
  static constexpr size_t kLimits[3] = {36, 32, 64};
  for (int i = 0; i < 3; ++i) text1_[i]->setByteLimit(kLimits[i]);
  loadingPanel_ = false;
  readStamp_ = databaseStamp();  // the lists as the start-up filled them
}

void SendPanel::waitForDocument() {
  timer2_->stop();
  if (documentReady) setEnabled(true);
  else timer2_->start();
}

bool SendPanel::closing() {
  // Pages that were never sent are thrown away only when the user says so.
  if (fileExists(startup_.settings.documentTiff()) &&
      startup_.messages.show({"Message75"}, "MessageCaption17",
                             pu::mb::IconWarning | pu::mb::YesNo | pu::mb::DefButton2) != pu::id::Yes)
    return false;
  savePlacement();
  writeSendOptions(startup_.settings.sendOptions, options_, chosenCoverSheet());
  deleteExitWorkFiles();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this && w->isVisible()) w->close();
  return true;
}

void SendPanel::deleteExitWorkFiles() {
  const DispatcherSettings& s = startup_.settings;
  killFileIfExists(s.renderedCoverSheet);
  // Another process may be printing into the document: delete it under the lock.
  if (fileExists(s.documentTiff())) {
    const TiffLock lock(startup_.sheetKit, startup_.network, startup_.messages, s.objectName, s.tiffTimeout);
    if (const int32_t handle = lock.lock(); handle > 0) {
      killFileIfExists(s.documentTiff());
      lock.unlock(handle);
    }
  }
  killFileIfExists(s.previewTif);
  killFileIfExists(s.workCoverSheet);
}

// --- CoverPanel --------------------------------------------------------------------

std::string SendPanel::subjectText() const { return text2_->text().toStdString(); }
std::string SendPanel::commentText() const { return text3_->toPlainText().toStdString(); }

void SendPanel::showFont(int which, const TextFont& font) {
  QWidget* box = which == 0 ? static_cast<QWidget*>(text2_) : text3_;
  QFont f = box->font();
  f.setFamily(qtext(font.name));
  f.setItalic(font.italic);
  f.setBold(font.bold);
  f.setUnderline(font.underline);
  f.setStrikeOut(font.strikeout);
  box->setFont(f);
}

void SendPanel::disableTextBoxes() {
  for (int which = 0; which < 2; ++which) setTextBoxUsable(which, false);
}

}  // namespace dispatcher
