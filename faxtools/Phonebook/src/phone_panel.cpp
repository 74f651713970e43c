// The phone-book window: its controls, loading, layout, placement and
// splitter, the folder tree, the entry list and the buttons.
#include <phonebook/device_import.h>
#include <phonebook/entry_editor.h>
#include <phonebook/group_editor.h>
#include <phonebook/panel_layout.h>
#include <phonebook/phone_panel.h>

#include <faxtools/form_helpers.h>
#include <faxtools/twin_list_view.h>

#include <plat/ui/message_box.h>
#include <plat/ui/user_settings.h>

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <cmath>

namespace phonebook {

namespace {

constexpr int kFolderIdRole = dispatcher::kImageKeyRole + 1;
constexpr std::string_view kSection = "Settings";

template <typename W>
W* numbered(W* w, int id) {
  w->setObjectName(QString::number(id));
  return w;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

std::optional<double> stored(std::string_view key) {
  return plat::ui::settingNumber(plat::ui::userSetting(kProgramTitle, kSection, key));
}

void store(std::string_view key, double value) {
  plat::ui::saveUserSetting(kProgramTitle, kSection, key, std::to_string(std::lround(value)));
}

QIcon nodeIcon(const QString& key) {
  QStyle* style = QApplication::style();
  if (key == "open") return style->standardIcon(QStyle::SP_DirOpenIcon);
  if (key == "group") return style->standardIcon(QStyle::SP_FileDialogContentsView);
  return style->standardIcon(QStyle::SP_DirClosedIcon);
}

}  // namespace

PhonePanel::PhonePanel(PhonebookState& state, const Labels& labels)
    : state_(state), labels_(labels), batch_(databaseBatch(state.databasePath)), rows_(makeEntryRows()) {
  // Loading: the caption, the panel, then the placement of the last run.
  setWindowTitle(qs(labels_.get(0)));
  buildControls();
  initPanel();
  loadPlacement();
  onClose([this] {
    closing();
    return true;
  });
  showEntryEditor = [this](QWidget* owner) { EntryEditor(state_, labels_, owner).DoModal(); };
  showGroupEditor = [this](QWidget* owner) { GroupEditor(state_, labels_, owner).DoModal(); };
}

PhonePanel::~PhonePanel() = default;

int PhonePanel::toPixels(double twips) const { return static_cast<int>(std::lround(twips * logicalDpiX() / 1440.0)); }
double PhonePanel::toTwips(int pixels) const { return pixels * 1440.0 / logicalDpiX(); }

void PhonePanel::buildControls() {
  auto* central = new QWidget;
  setCentralWidget(central);
  titles_ = new QWidget(central);
  text1_ = numbered(new QLineEdit(titles_), panel::kText1);
  text1_->setReadOnly(true);
  text1_->setFocusPolicy(Qt::NoFocus);
  text1_->setBackgroundRole(QPalette::Button);
  text1_->setAutoFillBackground(true);
  label2_ = numbered(new QLabel(titles_), panel::kLabel2);
  label2_->setFrameShape(QFrame::Box);

  tree_ = numbered(new QTreeWidget(central), panel::kTreeView1);
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setRootIsDecorated(true);
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    nodeClicked(item);
    clearEntrySelection();  // the tree's Click
  });
  tree_->installEventFilter(this);  // a node chosen with the keys

  list_ = numbered(new QTreeWidget(central), panel::kListView1);
  std::vector<std::string> titles;
  for (int label : kListTitles) titles.push_back(labels_.get(label));
  listView_ = std::make_unique<dispatcher::TwinListView>(list_, rows_, titles);
  for (size_t c = 0; c < kListColumns; ++c) list_->setColumnWidth(static_cast<int>(c), toPixels(1700));
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { updateEntryButtons(rows_.selectedRows().size()); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
    editSelectedEntry();
    rebuildAfterEditor();
  });
  connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int c) { sortByColumn(c); });
  list_->installEventFilter(this);

  imgSplitter_ = numbered(new QWidget(central), panel::kImgSplitter);
  imgSplitter_->setCursor(Qt::SizeHorCursor);
  imgSplitter_->installEventFilter(this);
  picSplitter_ = numbered(new QFrame(central), panel::kPicSplitter);
  picSplitter_->setStyleSheet("background-color: #808080");
  picSplitter_->hide();

  frame1_ = new QWidget(central);
  for (int i = 0; i < 6; ++i) {
    buttons_[i] = numbered(new QPushButton(frame1_), panel::kCommand1 + i);
    connect(buttons_[i], &QPushButton::clicked, this, [this, i] { clickButton(i); });
  }
  placeButtons();
  setMinimumWidth(toPixels(kLeastWidth));
}

void PhonePanel::loadPlacement() {
  setWindowState(Qt::WindowNoState);
  const double left = stored("MainLeft").value_or(kDefaultLeft), top = stored("MainTop").value_or(kDefaultTop);
  const double width = stored("MainWidth").value_or(kDefaultWidth);
  const double height = stored("MainHeight").value_or(kDefaultHeight);
  // A place that lies on no screen now (a monitor removed, a smaller
  // screen) moves onto one, so that the window can be grabbed.
  const QRect fitted =
      plat::ui::fitOnScreens(QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height)), minimumWidth());
  move(fitted.topLeft());
  resize(fitted.size());
  const double shownWidth = fitted.width() == toPixels(width) ? width : toTwips(fitted.width());
  sizeControls(stored("SplitterVertical").value_or(std::trunc(shownWidth / 3)));
}

void PhonePanel::initPanel() {
  buildListColumns();
  clearEntrySelection();
  setTreeTitle("");
  label2_->setText(qs(labels_.titled(2, "0")));
  for (int i = 0; i < 6; ++i) buttons_[i]->setText(qs(labels_.get(i < 4 ? 3 + i : 4 + i)));
  buildFolderTree();
  // Node 1, the phone book's root, open and chosen; node 2 expanded too.
  for (int n : {1, 2})
    if (static_cast<size_t>(n) <= nodeItems_.size()) nodeItems_[n - 1]->setExpanded(true);
  if (!nodeItems_.empty()) {
    markOpen(1);
    tree_->setCurrentItem(nodeItems_[0]);
    chosenNode_ = nodeItems_[0];
  }
  ListQuery all;
  folderListQuery(kBookRoot, state_.nameSortColumn, all);
  fillEntryList(all);
  saveTreeState();
  if (QTreeWidgetItem* selected = tree_->currentItem()) {
    selectedNodeIndex_ =
        static_cast<int>(std::find(nodeItems_.begin(), nodeItems_.end(), selected) - nodeItems_.begin()) + 1;
    selectedNodeText_ = selected->text(0).toStdString();
  }
  currentFolderId_ = kBookRoot;
  if (!rows_.empty()) {
    rows_.selectOnly(0);
    showRows();
  }
  updateEntryButtons(rows_.selectedRows().size());
  setTreeTitle(selectedNodeText_);
  statusBar()->addWidget(new QLabel, 1);  // one empty panel as wide as the window
}

void PhonePanel::buildListColumns() {
  rows_.clear();
  showRows();
  sortMemory_.resize(1, static_cast<int>(kListColumns));
  activeSort_.reset();
  listView_->markSortColumn(-1, false);
}

// ---- layout, placement and splitter ----------------------------------------------

void PhonePanel::sizeControls(double x) {
  // The titles' row as drawn, or as high as the title box's line needs.
  const int titleLine = text1_->fontMetrics().height() + 4;
  const int titles = std::max(kTitlesHeight, static_cast<int>(std::ceil(toTwips(titleLine))) + 30);
  const PanelLayout l =
      phonebook::sizeControls(x, static_cast<int>(toTwips(width())), static_cast<int>(toTwips(height())),
                              static_cast<int>(toTwips(statusBar()->height())), titles);
  splitterX_ = l.x;
  auto place = [this](QWidget* w, const TwipRect& r) {
    if (r.width < 0 || r.height < 0) return;  // a window too small: left as it was
    w->setGeometry(toPixels(r.left), toPixels(r.top), toPixels(r.width), toPixels(r.height));
  };
  place(titles_, {0, 0, static_cast<int>(toTwips(width())), titles});
  place(text1_, l.treeTitle);
  place(label2_, l.listTitle);
  place(tree_, l.tree);
  place(imgSplitter_, l.splitter);
  place(list_, l.list);
  place(frame1_, l.buttonBar);
  imgSplitter_->raise();
  placeButtons();
}

void PhonePanel::placeButtons() {
  // The buttons where they were drawn, unless a text needs more room than
  // its button has in the font in use: then each is as wide as its text
  // needs, the room the others have beyond their texts shared out to the
  // wide ones, in the drawn order, so that the row stays within the
  // window as drawn.
  const QFontMetrics fm = buttons_[0]->fontMetrics();
  const int drawn = toPixels(kButtonWidth), gap = toPixels(kButtonLefts[1] - kButtonLefts[0] - kButtonWidth);
  const int height = std::max(toPixels(kButtonHeight), fm.height() + 2 * fm.descent());
  std::array<int, 6> need{}, order{};
  bool fits = height == toPixels(kButtonHeight);
  for (int i = 0; i < 6; ++i) {
    need[i] = fm.size(Qt::TextShowMnemonic, buttons_[i]->text()).width() + 2 * fm.averageCharWidth();
    fits = fits && need[i] <= drawn;
    order[i] = i;
  }
  if (fits) {
    for (int i = 0; i < 6; ++i)
      buttons_[i]->setGeometry(toPixels(kButtonLefts[i]), toPixels(kButtonTop), drawn, height);
    return;
  }
  std::sort(order.begin(), order.end(), [](int a, int b) { return kButtonLefts[a] < kButtonLefts[b]; });
  const int left = toPixels(kButtonLefts[order[0]]);
  const int room = std::max(frame1_->width(), toPixels(kDefaultWidth)) - 2 * left - 5 * gap;
  int wanted = 0, spare = 0;
  for (int i = 0; i < 6; ++i) {
    wanted += std::max(need[i], drawn);
    spare += std::max(0, drawn - need[i]);
  }
  // The part of each narrow button's room beyond its text that it gives up.
  const double give = spare > 0 ? std::clamp(double(wanted - room) / spare, 0.0, 1.0) : 0.0;
  int x = left;
  for (int i : order) {
    const int w = need[i] >= drawn ? need[i] : drawn - int(std::ceil((drawn - need[i]) * give));
    buttons_[i]->setGeometry(x, toPixels(kButtonTop), w, height);
    x += w + gap;
  }
}

void PhonePanel::resizeEvent(QResizeEvent* e) {
  Frame::resizeEvent(e);
  sizeControls(splitterX_);
  if (loading_) return;
  // The state a maximise brings arrives after its resize.
  QTimer::singleShot(0, this, [this] { storePlacement(); });
}

void PhonePanel::showEvent(QShowEvent* e) {
  Frame::showEvent(e);
  // The first activation follows the show and its first resize.
  if (loading_) QTimer::singleShot(0, this, [this] { loading_ = false; });
}

void PhonePanel::storePlacement() {
  const Qt::WindowStates s = windowState();
  store("MainWState", s & Qt::WindowMinimized ? 1 : s & Qt::WindowMaximized ? 2 : 0);
  if (s & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  // As move() and resize() take them back: the frame's place, the size inside it.
  store("MainLeft", toTwips(x()));
  store("MainTop", toTwips(y()));
  store("MainWidth", toTwips(width()));
  store("MainHeight", toTwips(height()));
}

void PhonePanel::closing() {
  if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  store("SplitterVertical", splitterX_);
  storePlacement();
}

bool PhonePanel::barShown() const { return picSplitter_->isVisible(); }

bool PhonePanel::eventFilter(QObject* watched, QEvent* e) {
  if (watched == tree_) {
    // The keys move the current node; choosing it follows once the key is up.
    QTreeWidgetItem* current = tree_->currentItem();
    if (e->type() == QEvent::KeyRelease && current && current != chosenNode_) nodeClicked(current);
    return false;
  }
  if (watched == list_) {
    if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) deleteSelectedEntries();
    if (e->type() == QEvent::FocusIn) updateEntryButtons(rows_.selectedRows().size());
    return false;
  }
  if (watched != imgSplitter_) return false;
  auto* m = static_cast<QMouseEvent*>(e);
  switch (e->type()) {
    case QEvent::MouseButtonPress:
      if (m->button() != Qt::LeftButton) return false;
      picSplitter_->setGeometry(imgSplitter_->x(), imgSplitter_->y(), toPixels(std::trunc(kSplitterWidth / 2.0)),
                                std::max(1, imgSplitter_->height() - toPixels(20)));
      picSplitter_->show();
      picSplitter_->raise();
      splitterMoving_ = true;
      return true;
    case QEvent::MouseMove: {
      if (!splitterMoving_) return false;
      const double left =
          splitterBarLeft(toTwips(imgSplitter_->x() + m->position().toPoint().x()), static_cast<int>(toTwips(width())));
      picSplitter_->move(toPixels(left), picSplitter_->y());
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (!splitterMoving_) return false;
      sizeControls(toTwips(picSplitter_->x()));
      tree_->viewport()->update();
      picSplitter_->hide();
      splitterMoving_ = false;
      return true;
    default: return false;
  }
}

// ---- messages and titles -------------------------------------------------------

void PhonePanel::databaseWarning() const {
  plat::ui::messageBox(const_cast<PhonePanel*>(this), labels_.databaseText(), "ERROR",
                       plat::ui::mb::Ok | plat::ui::mb::IconWarning);
}

void PhonePanel::refusedWarning() const {
  plat::ui::messageBox(const_cast<PhonePanel*>(this), labels_.databaseText(138), "ERROR",
                       plat::ui::mb::Ok | plat::ui::mb::IconWarning);
}

void PhonePanel::setListTitle() { label2_->setText(qs(labels_.titled(2, std::to_string(rows_.size())))); }

void PhonePanel::setTreeTitle(const std::string& text) {
  text1_->setText(qs(labels_.titled(1, text)));
  text1_->repaint();
}

QString PhonePanel::treeTitle() const { return text1_->text(); }
QString PhonePanel::listTitle() const { return label2_->text(); }

// ---- the folder tree -------------------------------------------------------------

void PhonePanel::markOpen(int index) {
  if (index < 1 || static_cast<size_t>(index) > nodeItems_.size()) return;
  for (QTreeWidgetItem* item : nodeItems_)
    if (item->data(0, dispatcher::kImageKeyRole).toString() == "open")
      item->setData(0, dispatcher::kImageKeyRole, QStringLiteral("closed"));
  nodeItems_[index - 1]->setData(0, dispatcher::kImageKeyRole, QStringLiteral("open"));
  refreshIcons();
}

void PhonePanel::refreshIcons() {
  for (QTreeWidgetItem* item : nodeItems_)
    item->setIcon(0, nodeIcon(item->data(0, dispatcher::kImageKeyRole).toString()));
}

void PhonePanel::buildFolderTree() {
  tree_->clear();
  nodeItems_.clear();
  nodes_.clear();
  chosenNode_ = nullptr;
  if (readFolderTree(state_.databasePath, state_.countryCode, nodes_) != Read::Ok) {
    nodes_.clear();
    databaseWarning();
    return;
  }
  for (const FolderNode& n : nodes_) {
    auto* item =
        n.parent < 0 ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(nodeItems_[static_cast<size_t>(n.parent)]);
    item->setText(0, qs(n.text));
    item->setData(0, dispatcher::kImageKeyRole, qs(n.image));
    item->setData(0, kFolderIdRole, n.folderId);
    nodeItems_.push_back(item);
  }
  refreshIcons();
  for (int position : expandedNodes_)
    if (position >= 1 && static_cast<size_t>(position) <= nodeItems_.size())
      nodeItems_[position - 1]->setExpanded(true);
  if (const int chosen = reselectedNode(nodes_, selectedNodeIndex_, selectedNodeText_); chosen > 0) {
    tree_->setCurrentItem(nodeItems_[chosen - 1]);
    chosenNode_ = nodeItems_[chosen - 1];
    selectedNodeIndex_ = chosen;
    selectedNodeText_ = nodes_[chosen - 1].text;
    setTreeTitle(selectedNodeText_);
    if (currentFolderId_ >= kBookRoot && currentFolderId_ <= kGroupRoot) markOpen(chosen);
  }
}

void PhonePanel::saveTreeState() {
  expandedNodes_.clear();
  for (size_t i = 0; i < nodeItems_.size(); ++i)
    if (nodeItems_[i]->isExpanded()) expandedNodes_.push_back(static_cast<int>(i) + 1);
  state_.openGroupId = isGroup(currentFolderId_) ? currentFolderId_ : 0;
}

void PhonePanel::nodeClicked(QTreeWidgetItem* item) {
  const auto at = std::find(nodeItems_.begin(), nodeItems_.end(), item);
  if (at == nodeItems_.end()) return;
  chosenNode_ = item;
  list_->setEnabled(true);
  list_->setBackgroundRole(QPalette::Base);
  // The id stays with its node, so that folders of one name stay apart.
  currentFolderId_ = item->data(0, kFolderIdRole).toInt();
  if (currentFolderId_ == kGroupRoot) {
    rows_.clear();
    showRows();
    label2_->clear();
    list_->setEnabled(false);
    list_->setBackgroundRole(QPalette::Button);
  } else if (isGroup(currentFolderId_)) {
    showGroupMembers();
  } else if (ListQuery q; folderListQuery(currentFolderId_, state_.nameSortColumn, q)) {
    fillEntryList(q);
  }
  clearSelectedRows();
  setTreeTitle(item->text(0).toStdString());
  selectedNodeIndex_ = static_cast<int>(at - nodeItems_.begin()) + 1;
  selectedNodeText_ = item->text(0).toStdString();
  if (currentFolderId_ >= kBookRoot && currentFolderId_ <= kGroupRoot) markOpen(selectedNodeIndex_);
}

// ---- the entry list --------------------------------------------------------------

void PhonePanel::showRows() {
  if (activeSort_) rows_.sortByShownColumn(static_cast<size_t>(activeSort_->first), activeSort_->second);
  listView_->refresh();
}

bool PhonePanel::fillEntryList(const ListQuery& query) {
  dispatcher::TwinRows read = makeEntryRows();
  if (appendEntryRows(state_.databasePath, query, read) != Read::Ok) {
    rows_.clear();  // emptied for the fill, the list stays empty
    showRows();
    databaseWarning();
    return false;
  }
  rows_ = std::move(read);
  showRows();
  setListTitle();
  return true;
}

void PhonePanel::refreshList() {
  if (ListQuery q; currentFolderId_ >= kBookRoot && currentFolderId_ <= 200 &&
                   folderListQuery(currentFolderId_, state_.nameSortColumn, q)) {
    fillEntryList(q);
  } else {
    rows_.clear();
    showRows();
    refreshGroupView();
  }
}

void PhonePanel::refreshGroupView() {
  if (isGroup(currentFolderId_)) {
    std::vector<int32_t> groups;
    if (readGroupIds(state_.databasePath, state_.countryCode, groups) != Read::Ok) {
      databaseWarning();
      return;
    }
    currentFolderId_ = existingGroupAtOrBelow(currentFolderId_, groups);
    if (isGroup(currentFolderId_)) {
      showGroupMembers();
    } else {
      rows_.clear();
      showRows();
    }
  }
  setListTitle();
}

void PhonePanel::showGroupMembers() {
  ListQuery q;
  folderListQuery(currentFolderId_, state_.nameSortColumn, q);
  dispatcher::TwinRows read = makeEntryRows();
  if (appendEntryRows(state_.databasePath, q, read) != Read::Ok) return;  // silent: the lists keep their rows
  rows_ = std::move(read);
  showRows();
  setListTitle();
}

void PhonePanel::updateEntryButtons(size_t selected) {
  buttons_[panel::Edit]->setEnabled(selected == 1);
  buttons_[panel::Delete]->setEnabled(selected >= 1);
}

void PhonePanel::clearSelectedRows() {
  // The view is filled again only when a row was selected.
  if (rows_.firstSelected() == rows_.size()) return;
  rows_.clearSelection();
  listView_->refresh();
}

void PhonePanel::clearEntrySelection() {
  clearSelectedRows();
  updateEntryButtons(0);
}

void PhonePanel::sortByColumn(int column) {
  const bool descending = dispatcher::sortTwinRowsByColumn(rows_, sortMemory_, 0, column);
  activeSort_ = {column, descending};
  listView_->markSortColumn(column, descending);
  showRows();
}

void PhonePanel::editSelectedEntry() {
  state_.openGroupId = 0;
  const std::vector<size_t> selected = rows_.selectedRows();
  if (selected.size() != 1) return;
  state_.editEntryId = entryIdOf(rows_, selected[0]);
  if (showEntryEditor) showEntryEditor(this);
}

void PhonePanel::deleteSelectedEntries() {
  const std::vector<size_t> selected = rows_.selectedRows();
  if (selected.empty()) return;
  std::vector<int32_t> ids;
  for (size_t row : selected) ids.push_back(entryIdOf(rows_, row));
  namespace mb = plat::ui::mb;
  const bool inBook = currentFolderId_ >= 100 && currentFolderId_ <= 199;
  if (inBook || isGroup(currentFolderId_)) {
    if (plat::ui::messageBox(this, labels_.get(inBook ? 115 : 116), labels_.get(117), mb::OkCancel | mb::IconWarning) !=
        plat::ui::id::Ok)
      return;
    // All the entries or none: a membership never outlives its entry, so
    // that a new entry given the number later joins no group by it.
    const int32_t folder = currentFolderId_;
    if (batch_([&](const RunStatement& run) { return deleteEntries(run, ids, folder); }) != plat::db::Result::Ok)
      refusedWarning();
    if (isGroup(currentFolderId_)) {
      rows_.clear();
      showRows();
      showGroupMembers();
    } else {
      ListQuery q;
      folderListQuery(currentFolderId_, state_.nameSortColumn, q);
      fillEntryList(q);
    }
  }
  if (!rows_.empty()) {
    rows_.selectOnly(0);
    showRows();
    list_->setFocus();
  }
  updateEntryButtons(rows_.selectedRows().size());
  setListTitle();
}

// ---- the buttons -----------------------------------------------------------------

void PhonePanel::rebuildAfterEditor() {
  buildFolderTree();
  refreshList();
}

void PhonePanel::openGroupEditor() {
  clearEntrySelection();
  if (showGroupEditor) showGroupEditor(this);
  rows_.clear();
  showRows();
  buildFolderTree();
  refreshGroupView();
}

void PhonePanel::importDevice() { importDeviceAddressList(state_, labels_); }

void PhonePanel::clickButton(int index) {
  switch (index) {
    case panel::New:
      clearEntrySelection();
      saveTreeState();
      state_.editEntryId = 0;
      if (showEntryEditor) showEntryEditor(this);
      rebuildAfterEditor();
      break;
    case panel::Edit:
      editSelectedEntry();
      rebuildAfterEditor();
      break;
    case panel::Delete: deleteSelectedEntries(); break;
    case panel::Groups:
      saveTreeState();
      openGroupEditor();
      refreshList();
      break;
    case panel::Close: close(); break;
    case panel::Import:
      importDevice();
      refreshList();
      break;
    default: break;
  }
}

}  // namespace phonebook
