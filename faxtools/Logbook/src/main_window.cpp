// The journal window.
#include <logbook/admin_forms.h>
#include <logbook/main_window.h>

#include <faxtools/settings.h>

#include <plat/path.h>
#include <plat/ui/column_titles.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/help.h>
#include <plat/ui/message_box.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QShowEvent>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QFontMetrics>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace logbook {

namespace {

constexpr const char* kSettingsSection = "Settings";
constexpr int kButtonPicture = 32;
// Each list row keeps its journal row's record id here.
constexpr int kRecIdRole = Qt::UserRole + 1;
// When FormWidth or FormHeight is no number.
constexpr int kDefaultWidth = 9600, kDefaultHeight = 6000;

QString q(const std::string& s) { return QString::fromStdString(s); }

// The title key of a view.
const char* titleKey(int v) { return v == kSendView ? "TextSosin" : v == kReceiveView ? "TextJusin" : "TextSosinMine"; }

// Where a list that showed its item at `top` first shows again once its
// rows are `rows`: the first of the rows from that one down that is still
// there, found by its record id; -1 when they are all gone.
int placeAgain(const QTreeWidget& list, int top, const std::vector<JournalRow>& rows) {
  std::unordered_map<std::string_view, int> at;
  at.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) at.emplace(rows[i].recId, int(i));
  for (int k = std::max(top, 0); k < list.topLevelItemCount(); ++k) {
    const auto found = at.find(list.topLevelItem(k)->data(0, kRecIdRole).toString().toStdString());
    if (found != at.end()) return found->second;
  }
  return -1;
}

}  // namespace

MainWindow::MainWindow(LogbookSettings& settings, const Labels& labels)
    : settings_(settings), labels_(labels), views_(settings, labels), states_(settings.mode, settings.isAdministrator) {
  auto* client = new QWidget(this);
  setCentralWidget(client);
  title_ = new QLineEdit(client);
  plat::ui::setControlId(title_, kTitleId);
  title_->setReadOnly(true);
  title_->setAlignment(Qt::AlignCenter);
  QFont big = title_->font();
  big.setPointSizeF(11.25);
  title_->setFont(big);
  toolFrame_ = new QWidget(client);
  splitterMark_ = new QWidget(client);
  splitterMark_->setCursor(Qt::SizeHorCursor);
  count_ = new QLabel(client);
  plat::ui::setControlId(count_, kCountId);
  close_ = new QPushButton(client);
  plat::ui::setControlId(close_, kCloseId);
  connect(close_, &QPushButton::clicked, this, [this] { close(); });
  makeLists();
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] { refreshJournal(); });

  // The tool buttons stand in their frame on the left.
  plat::ui::ToolBar* bar = addCommandBar({{IdToolSend, -1, false, {}, "fax-journal-send"},
                                          {IdToolReceive, -1, false, {}, "fax-journal-receive"},
                                          {IdToolOwn, -1, false, {}, "fax-journal-own"},
                                          {IdToolViewer, -1, false, {}, "image-x-generic"},
                                          {IdToolHelp, -1, false, {}, "help-contents"}},
                                         QImage(), {kButtonPicture, kButtonPicture});
  removeToolBar(bar);
  bar->setParent(toolFrame_);
  bar->setOrientation(Qt::Vertical);
  bar->setMovable(false);
  // Level with the lists: the frame's top lies under the title's bottom.
  bar->move(0, toPixels(90));
  bar->show();

  // The tool buttons switch the view and refresh; the menu's items only switch.
  auto view = [this](int v, bool refresh) {
    return [this, v, refresh] {
      journalKind_ = journalKindOf(v);
      showView(v);
      if (refresh) refreshJournal();
    };
  };
  onCommand(IdToolSend, view(kSendView, true));
  onCommand(IdToolReceive, view(kReceiveView, true));
  onCommand(IdToolOwn, view(kOwnView, true));
  onCommand(IdSendView, view(kSendView, false));
  onCommand(IdReceiveView, view(kReceiveView, false));
  onCommand(IdOwnView, view(kOwnView, false));
  onCommand(IdToolViewer, [this] {
    openInViewer();
    refreshJournal();
  });
  onCommand(IdToolHelp, [this] {
    showHelp();
    refreshJournal();
  });
  onCommand(IdRefresh, [this] { refreshJournal(); });
  onCommand(IdViewer, [this] { openInViewer(); });
  onCommand(IdPopupViewer, [this] { openInViewer(); });
  onCommand(IdHelp, [this] { showHelp(); });
  onCommand(IdClose, [this] { close(); });
  // A move alone sends no resize: the place the window closes at is kept too.
  onClose([this] {
    if (!loading_) savePlacement();
    return true;
  });
  for (int id : {IdDelete, IdPopupDelete}) onCommand(id, [this] { deleteJobs(); });
  for (int id : {IdRetry, IdPopupRetry}) onCommand(id, [this] { retryJobs(); });
  for (int id : {IdCancel, IdPopupCancel}) onCommand(id, [this] { cancelJob(); });
  onCommand(IdChangePassword, [this] { ChangePasswordDialog(settings_, labels_, this).DoModal(); });

  auto state = [this](bool RowCommands::*member) {
    return [this, member](plat::ui::CommandUi& ui) { ui.enable(states_.state().*member); };
  };
  onUpdate(IdViewer, state(&RowCommands::viewer));
  onUpdate(IdToolViewer, state(&RowCommands::viewer));
  onUpdate(IdDelete, state(&RowCommands::remove));
  onUpdate(IdRetry, state(&RowCommands::retry));
  onUpdate(IdCancel, state(&RowCommands::cancel));
  onUpdate(IdPopupViewer, state(&RowCommands::popupViewer));
  onUpdate(IdPopupDelete, state(&RowCommands::popupRemove));
  onUpdate(IdPopupRetry, state(&RowCommands::popupRetry));
  onUpdate(IdPopupCancel, state(&RowCommands::popupCancel));
  auto viewItem = [this](int v, int offIndex) {
    return [this, v, offIndex](plat::ui::CommandUi& ui) {
      if (offIndex >= 0) ui.enable(!commandsOff_[offIndex]);
      if (ui.place() == plat::ui::CommandUi::Place::Menu) ui.setCheck(current_ == v ? 1 : 0);
    };
  };
  onUpdate(IdSendView, viewItem(kSendView, 0));
  onUpdate(IdToolSend, [this](plat::ui::CommandUi& ui) { ui.enable(!commandsOff_[0]); });
  onUpdate(IdOwnView, viewItem(kOwnView, 1));
  onUpdate(IdToolOwn, [this](plat::ui::CommandUi& ui) { ui.enable(!commandsOff_[1]); });
  onUpdate(IdReceiveView, viewItem(kReceiveView, -1));
  onUpdate(IdChangePassword, [this](plat::ui::CommandUi& ui) { ui.enable(!commandsOff_[0] && !commandsOff_[1]); });
}

MainWindow::~MainWindow() = default;

void MainWindow::makeLists() {
  for (int v = 0; v < kViewCount; ++v) {
    auto* list = new QTreeWidget(centralWidget());
    plat::ui::setControlId(list, kListId + v);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSortingEnabled(false);
    list->header()->setSectionsClickable(true);
    list->header()->setStretchLastSection(false);
    list->setVisible(false);
    list->viewport()->installEventFilter(this);
    list->installEventFilter(this);
    connect(list->header(), &QHeaderView::sectionClicked, this, [this, v](int section) { columnClicked(v, section); });
    connect(list, &QTreeWidget::currentItemChanged, this, [this, v] {
      if (v == current_) showCurrentResult();
    });
    lists_[v] = list;
  }
}

int MainWindow::toPixels(int twips) const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
  return int(std::lround(twips * dpi / 1440.0));
}
int MainWindow::toTwips(int pixels) const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
  return int(std::lround(pixels * 1440.0 / dpi));
}

bool MainWindow::load() {
  loading_ = true;
  setWindowTitle(q(labels_.get("Form")));
  const int defWidth = labels_.number("FormWidth", kDefaultWidth);
  const int defHeight = labels_.number("FormHeight", kDefaultHeight);
  auto stored = [](const char* key, int def) {
    return placementNumber(userSetting(kProgramTitle, kSettingsSection, key), def);
  };
  const int left = stored("MainLeft", 0), top = stored("MainTop", 0);
  const int width = std::max(stored("MainWidth", defWidth), kMinimumWidth);
  const int height = std::max(stored("MainHeight", defHeight), 0);
  setMinimumWidth(toPixels(kMinimumWidth));
  // The stored rectangle is the outer one, decorations included.
  setPlacement({QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height)), false});
  return initWindow();
}

bool MainWindow::initWindow() {
  settings_.countryCode = int16_t(dispatcher::readDedidNumber(settings_.dedidCfg, kInitSection, "CountryCode", 1));
  setCaptions();
  dispatcher::DispatcherSettings own;
  dispatcher::readComputerName(own);
  settings_.computerName = own.computerName;
  std::string error;
  if (!views_.refresh(error)) {
    // No window opens: the box says so, not that a list keeps its rows.
    if (!error.empty()) reportDatabaseError(error, "DatabaseErrorAtStart");
    return false;
  }
  for (int v = 0; v < kViewCount; ++v) fillList(v);
  showStartView();
  // Damage met by the first load is told over the window, once it shows: a
  // box before it would stand alone where the window is still to come.
  damageAtShow_ = true;
  const uint32_t seconds = settings_.readFaxSettingNumber("Update Timer");
  // 0: refreshed only on demand.
  if (seconds > 0) {
    timer_->setInterval(int(std::min<uint32_t>(seconds, 2000000) * 1000));
    timer_->start();
  }
  setStatusPanes({{0, 0, true}});
  showCurrentResult();
  layoutControls();
  return true;
}

void MainWindow::setCaptions() {
  auto label = [this](const char* key) { return labels_.get(key); };
  setMenu({{.text = label("MenuLogManage"),
            .items = {{IdSendView, label("MenuLogManageSend") + "\tCtrl+S"},
                      {IdOwnView, label("MenuLogManageSendOfMine") + "\tCtrl+M"},
                      {IdReceiveView, label("MenuLogManageRecv") + "\tCtrl+R"},
                      {},
                      {IdRefresh, label("MenuLogManageUpdate") + "\tF5"},
                      {},
                      {IdViewer, label("MenuLogManagePageViewer") + "\tCtrl+V"},
                      {},
                      {IdDelete, label("MenuLogManageDelete") + "\tDel"},
                      {IdRetry, label("MenuLogManageRetry") + "\tCtrl+Y"},
                      {IdCancel, label("MenuLogManageCancel") + "\tCtrl+C"},
                      {},
                      {IdClose, label("MenuLogManageClose")}}},
           {.text = label("MenuAdmin"), .items = {{IdChangePassword, label("MenuAdminPassword")}}},
           {.text = label("MenuHelp"), .items = {{IdHelp, label("MenuHelpIndicate")}}}});
  namespace a = plat::ui::accel;
  const uint8_t ctrl = a::VirtKey | a::Control;
  setAccelerators({{ctrl, 'S', IdSendView},
                   {ctrl, 'M', IdOwnView},
                   {ctrl, 'R', IdReceiveView},
                   {a::VirtKey, plat::ui::vk::F1 + 4, IdRefresh},
                   {ctrl, 'V', IdViewer},
                   {a::VirtKey, plat::ui::vk::Delete, IdDelete},
                   {ctrl, 'Y', IdRetry},
                   {ctrl, 'C', IdCancel}});
  for (plat::ui::ToolBar* bar : commandBars()) {
    bar->setButtonTip(IdToolSend, label("CommandSend"));
    bar->setButtonTip(IdToolReceive, label("CommandRecv"));
    bar->setButtonTip(IdToolOwn, label("CommandSendMine"));
    bar->setButtonTip(IdToolViewer, label("MenuLogManagePageViewer"));
    bar->setButtonTip(IdToolHelp, label("MenuHelpIndicate"));
  }
  close_->setText(q(label("CommandClose")));
  for (int v = 0; v < kViewCount; ++v) {
    const std::vector<int> keys = views_.columns(v);
    lists_[v]->setColumnCount(int(keys.size()));
    for (size_t c = 0; c < keys.size(); ++c) lists_[v]->setColumnWidth(int(c), toPixels(views_.columnWidth(keys[c])));
  }
}

void MainWindow::showStartView() {
  const bool user = settings_.mode == ConnectionMode::Client ||
                    (settings_.mode == ConnectionMode::Server && !settings_.isAdministrator);
  // The send journal of every PC, or this PC's (Local), is not offered; the
  // administrator menu only to a Server administrator.
  commandsOff_[0] = user;
  commandsOff_[1] = settings_.mode == ConnectionMode::Local;
  if (QMenu* admin = menu(1))
    admin->menuAction()->setEnabled(settings_.mode == ConnectionMode::Server && settings_.isAdministrator);
  int view = user ? kOwnView : kSendView;
  if (settings_.receiveFirst()) view = kReceiveView;
  journalKind_ = journalKindOf(view);
  showView(view);
}

void MainWindow::showView(int v) {
  for (int k = 0; k < kViewCount; ++k)
    if (k != v) lists_[k]->setVisible(false);
  lists_[v]->setVisible(true);
  current_ = v;
  title_->setText(q(labels_.get(titleKey(v))));
  count_->setText(q(views_.countText(v)));
  states_.viewShown(listState(v));
  updateCommands();
  showCurrentResult();
}

void MainWindow::showCurrentResult() {
  // The result column stops short of the entry time, so a long result (a
  // job waiting for its next try) is cut in its cell; the status bar reads
  // the current row's result whole, which the keyboard reaches as the mouse
  // reaches the cell's tip.
  plat::ui::StatusBar* bar = statusPanes();
  if (!bar || bar->paneCount() == 0) return;
  const QTreeWidgetItem* item = lists_[current_]->currentItem();
  bar->setPaneText(0, item && lists_[current_]->columnCount() > 1 ? item->text(1).toStdString() : std::string());
}

ListState MainWindow::listState(int v) const {
  const QTreeWidget* list = lists_[v];
  return {v, list->topLevelItemCount(), int(list->selectedItems().size()), list->currentItem() != nullptr};
}

void MainWindow::setHeaders(int v) {
  QStringList captions;
  for (size_t c = 1; c <= views_.columns(v).size(); ++c) captions << q(views_.caption(v, int(c)));
  lists_[v]->setHeaderLabels(captions);
  plat::ui::fitColumnTitles(*lists_[v]->header());
}

void MainWindow::fillList(int v, bool keepPlace) {
  QTreeWidget* list = lists_[v];
  const std::vector<JournalRow>& rows = views_.rows(v);
  // A list scrolled into its history stays there through a refresh.  A
  // list at its top stays at its top, where the new jobs come.
  QTreeWidgetItem* shownFirst = keepPlace && list->verticalScrollBar()->value() > 0 ? list->itemAt(0, 0) : nullptr;
  const bool keeps = shownFirst != nullptr;
  const int keepAt = keeps ? placeAgain(*list, list->indexOfTopLevelItem(shownFirst), rows) : -1;
  // Only the rows that the refresh or sort changed are made anew: a year
  // of history made anew at every tick of the timer stopped the window.
  const RowChange& told = views_.lastChange(v);
  const int count = list->topLevelItemCount();
  const bool fits =
      told.first + told.removed <= size_t(count) && size_t(count) - told.removed + told.added == rows.size();
  const int first = fits ? int(told.first) : 0, removed = fits ? int(told.removed) : count,
            added = fits ? int(told.added) : int(rows.size());
  const std::vector<ptrdiff_t> none;
  const std::vector<ptrdiff_t>& source = fits ? told.source : none;
  // The rows the user chose stay chosen through a refresh or a sort: they
  // are found again by their record id (a row gone is simply dropped).
  QSet<QString> selected;
  for (const QItemSelectionRange& range : list->selectionModel()->selection()) {
    for (int i = std::max(range.top(), first), end = std::min(range.bottom(), first + removed - 1); i <= end; ++i)
      selected.insert(list->topLevelItem(i)->data(0, kRecIdRole).toString());
  }
  const QTreeWidgetItem* was = list->currentItem();
  const int wasAt = was ? list->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(was)) : -1;
  const bool currentGoes = wasAt >= first && wasAt < first + removed;
  const QString current = currentGoes ? was->data(0, kRecIdRole).toString() : QString();
  const QSignalBlocker quiet(list);
  // Every row replaced (a sort): the items of rows that are still the same
  // are put in their new places, not made anew.
  QList<QTreeWidgetItem*> before;
  const bool reuse = removed == count && count > 0 && source.size() == size_t(added);
  if (reuse) before = list->invisibleRootItem()->takeChildren();
  else if (removed == count) list->clear();
  else if (removed > 0) list->model()->removeRows(first, removed);
  QList<QTreeWidgetItem*> items;
  items.reserve(added);
  QTreeWidgetItem* currentItem = nullptr;
  std::vector<bool> chosen;  // each new row's, as its id was set
  chosen.reserve(size_t(added));
  // A failure shows at a glance: the error picture before its status, and
  // its status and result in the error colour.
  const QIcon failedIcon = list->style()->standardIcon(QStyle::SP_MessageBoxCritical);
  const QBrush failedColour(QColor(0xb0, 0x10, 0x10));
  std::set<std::string> results;
  for (int k = first; k < first + added; ++k) {
    const JournalRow& row = rows[size_t(k)];
    if (reuse && source[size_t(k)] >= 0) {
      QTreeWidgetItem*& item = before[qsizetype(source[size_t(k)])];
      const QString id = item->data(0, kRecIdRole).toString();
      if (!current.isEmpty() && id == current) currentItem = item;
      chosen.push_back(!selected.isEmpty() && selected.contains(id));
      items << std::exchange(item, nullptr);
      continue;
    }
    QStringList cells;
    for (const std::string& c : row.cells) cells << q(c);
    auto* item = new QTreeWidgetItem(cells);
    if (row.failed) {
      item->setIcon(0, failedIcon);
      item->setForeground(0, failedColour);
      item->setForeground(1, failedColour);
    }
    if (row.cells.size() > 1) {
      results.insert(row.cells[1]);
      if (!row.cells[1].empty()) item->setToolTip(1, cells[1]);
    }
    const QString id = q(row.recId);
    item->setData(0, kRecIdRole, id);
    if (!current.isEmpty() && id == current) currentItem = item;
    chosen.push_back(!selected.isEmpty() && selected.contains(id));
    items << item;
  }
  qDeleteAll(before);  // the rows gone or changed
  list->insertTopLevelItems(first, items);
  if (currentGoes || removed == count) list->setCurrentItem(currentItem, 0, QItemSelectionModel::NoUpdate);
  // Chosen again in one step, as runs of neighbouring rows: one row at a
  // time, each choice is merged into all the others, and a year of history
  // all chosen took minutes.
  if (!selected.isEmpty()) {
    QItemSelection runs;
    const QAbstractItemModel* model = list->model();
    for (int i = 0, run = -1; i <= int(chosen.size()); ++i) {
      const bool in = i < int(chosen.size()) && chosen[size_t(i)];
      if (in && run < 0) run = i;
      if (!in && run >= 0) {
        runs.select(model->index(first + run, 0), model->index(first + i - 1, 0));
        run = -1;
      }
    }
    list->selectionModel()->select(runs, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // When every row from the one shown first down is gone, the list's end
  // is nearest to where it was.  After a sort, or at its top, the list
  // shows from its first row.
  if (keepAt >= 0) list->scrollToItem(list->topLevelItem(keepAt), QAbstractItemView::PositionAtTop);
  else if (keeps) list->scrollToBottom();
  else list->scrollToTop();
  setHeaders(v);
  // The texts already shown were measured when they came.
  fitResultColumn(v, results);
}

void MainWindow::fitResultColumn(int v, const std::set<std::string>& results) {
  // The result column widens to its longest text (the few texts of the
  // results, not every row, are measured, each as it comes), but no
  // further than keeps the column after it (the time of entry) in view: a
  // longer text (a job waiting for its next try) is cut in its cell and
  // read whole in the cell's tip.
  QTreeWidget& list = *lists_[v];
  const QFontMetrics metrics(list.font());
  for (const std::string& text : results)
    widestResult_[v] = std::max(widestResult_[v], metrics.horizontalAdvance(q(text)));
  if (widestResult_[v] <= 0) return;
  const int margin = 2 * list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 12;
  const int others = list.columnWidth(0) + (list.columnCount() > 2 ? list.columnWidth(2) : 0);
  const std::vector<int> keys = views_.columns(v);
  const int given = keys.size() > 1 ? toPixels(views_.columnWidth(keys[1])) : 0;
  const int want = std::min(widestResult_[v] + margin, std::max(list.viewport()->width() - others, given));
  // A width the user gave the column is kept unless it is narrower; the
  // width given here follows the list's.
  if (list.columnWidth(1) < want || (list.columnWidth(1) == fittedResult_[v] && want != fittedResult_[v])) {
    list.setColumnWidth(1, want);
    fittedResult_[v] = want;
  }
}

bool MainWindow::refreshJournal() {
  std::string error;
  const bool ok = views_.refresh(error);
  if (!error.empty()) {
    reportDatabaseError(error);
    return false;
  }
  for (int v = 0; v < kViewCount; ++v) fillList(v, true);
  showCurrentResult();
  reportDamage();
  if (views_.takeJournalDeleted()) showDeletedTitle();
  if (ok) afterRefresh();
  return ok;
}

void MainWindow::afterRefresh() {
  count_->setText(q(views_.countText(current_)));
  states_.update(listState(current_));
  updateCommands();
}

void MainWindow::reportDamage() {
  // The views show what could be read; the user learns once that rows are missing.
  if (const std::string files = views_.takeDamageNotice(); !files.empty())
    reportDatabaseError(files, "DatabaseDamaged");
}

void MainWindow::reportDatabaseError(const std::string& error, const char* key) {
  // No refresh runs while the box shows: each tick would add another box
  // for the same fault.
  const TimerPause pause(*timer_);
  plat::ui::messageBox(this, labels_.get(key) + "\n" + error, labels_.get("Form"), plat::ui::mb::IconWarning);
}

void MainWindow::columnClicked(int v, int section) {
  std::string error;
  if (!views_.sortByColumn(v, section + 1, error)) {
    reportDatabaseError(error);
    return;
  }
  fillList(v);
  // A sort by the database may be the first read to meet damage.
  reportDamage();
  if (views_.takeJournalDeleted()) showDeletedTitle();
}

void MainWindow::showDeletedTitle() {
  title_->setText(q(labels_.get(current_ == kReceiveView ? "Message14" : titleKey(current_))));
}

void MainWindow::handOver(const std::string& commandLine) {
  if (commandLine == "-r") refreshJournal();
}

void MainWindow::toggleRefreshTimer() {
  if (timer_->isActive()) timer_->stop();
  else if (timer_->interval() > 0) timer_->start();
}

QString MainWindow::titleText() const { return title_->text(); }
QString MainWindow::countText() const { return count_->text(); }

void MainWindow::showHelp() {
  plat::ui::winHelp(this, plat::path::join(plat::path::join(settings_.programFolder, "Help"), "LogManager.hlp"), 11, 0);
}

void MainWindow::openPopup(QPoint at) {
  std::vector<plat::ui::MenuItem> items = {{IdPopupViewer, labels_.get("MenuLogManagePopPageViewer")},
                                           {},
                                           {IdPopupDelete, labels_.get("MenuLogManagePopDelete")}};
  if (states_.state().popupRetryShown) items.push_back({IdPopupRetry, labels_.get("MenuLogManageRetry")});
  if (states_.state().popupCancelShown) items.push_back({IdPopupCancel, labels_.get("MenuLogManageCancel")});
  states_.update(listState(current_));
  trackPopupMenu(items, at);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
  for (int v = 0; v < kViewCount; ++v) {
    QTreeWidget* list = lists_[v];
    if (watched != list && watched != list->viewport()) continue;
    switch (e->type()) {
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton && watched == list->viewport()) {
          // Once the press has made the row under the pointer current.
          const QPoint at = m->globalPosition().toPoint();
          QTimer::singleShot(0, this, [this, v, at] {
            if (states_.rightPressed(listState(v))) openPopup(at);
          });
        }
        break;
      }
      case QEvent::MouseButtonRelease:
        // The release that ends a double click is no click of its own.
        if (watched == list->viewport() && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
            !std::exchange(afterDoubleClick_, false)) {
          // After the press has set the selection.
          QTimer::singleShot(0, this, [this, v] {
            states_.clicked(listState(v));
            updateCommands();
          });
        }
        break;
      case QEvent::MouseButtonDblClick:
        if (watched == list->viewport()) {
          afterDoubleClick_ = true;
          QTimer::singleShot(0, this, [this, list] {
            list->clearSelection();
            states_.doubleClicked();
            updateCommands();
          });
          return true;
        }
        break;
      case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        const int key = plat::ui::virtualKey(*k);
        if (watched == list && key >= plat::ui::vk::Left && key <= plat::ui::vk::Down &&
            (k->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
          states_.shiftArrowReleased(listState(v));
          updateCommands();
        }
        break;
      }
      case QEvent::FontChange:
        // The texts shown are measured again in the new font.
        if (watched == list) {
          widestResult_[v] = 0;
          std::set<std::string> results;
          for (int k = 0; k < list->topLevelItemCount(); ++k)
            results.insert(list->topLevelItem(k)->text(1).toStdString());
          fitResultColumn(v, results);
        }
        break;
      default: break;
    }
  }
  return Frame::eventFilter(watched, e);
}

bool MainWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) loading_ = false;
  // After the show has run: a box from within it would run its loop
  // before the window is on the screen.
  if (e->type() == QEvent::Show && std::exchange(damageAtShow_, false))
    QTimer::singleShot(0, this, [this] { reportDamage(); });
  return Frame::event(e);
}

void MainWindow::resizeEvent(QResizeEvent* e) {
  Frame::resizeEvent(e);
  if (toTwips(frameGeometry().width()) < kMinimumWidth) resize(toPixels(kMinimumWidth), height());
  layoutControls();
  if (!loading_) savePlacement();
}

void MainWindow::layoutControls() {
  QWidget* client = centralWidget();
  FixedSizes fixed;
  fixed.statusBarHeight = statusPanes() ? toTwips(statusPanes()->height()) : 0;
  const int inner = toTwips(client->height()) + fixed.statusBarHeight;
  WindowLayout l = sizeControls(splitter_, toTwips(frameGeometry().width()), inner, fixed);
  splitter_ = l.splitter;
  // The title within the client area, its margin on both sides (the
  // layout's width counts the window's border); the count line as high as
  // its font's line.
  l.title.width = std::min(l.title.width, toTwips(client->width()) - 2 * l.title.left);
  l.countLine.height = std::max(l.countLine.height, toTwips(count_->fontMetrics().height()) + 1);
  // A size that comes out negative (a very small window) is skipped.
  auto place = [this](QWidget* w, const TwipRect& r) {
    if (r.width < 0 || r.height < 0) return;
    w->setGeometry(toPixels(r.left), toPixels(r.top), toPixels(r.width), toPixels(r.height));
  };
  place(title_, l.title);
  place(toolFrame_, l.toolFrame);
  for (QTreeWidget* list : lists_) place(list, l.list);
  // A wider list has room for more of a long result.
  for (int v = 0; v < kViewCount; ++v) fitResultColumn(v, {});
  place(close_, l.closeButton);
  place(count_, l.countLine);
  place(splitterMark_, l.splitterMark);
}

void MainWindow::savePlacement() {
  const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
  saveUserSetting(kProgramTitle, kSettingsSection, "PreviewWState", std::to_string(state));
  if (state != 0) return;
  const QRect r = placement().normal;
  saveUserSetting(kProgramTitle, kSettingsSection, "MainLeft", std::to_string(toTwips(r.x())));
  saveUserSetting(kProgramTitle, kSettingsSection, "MainTop", std::to_string(toTwips(r.y())));
  saveUserSetting(kProgramTitle, kSettingsSection, "MainWidth", std::to_string(toTwips(r.width())));
  saveUserSetting(kProgramTitle, kSettingsSection, "MainHeight", std::to_string(toTwips(r.height())));
}

}  // namespace logbook
