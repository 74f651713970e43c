// The preview window: the cover sheet, the pages, the thumbnails, the
// deletions and the watch on the document TIFF.
#include "control_names.h"
#include "page_keys.h"

#include <faxtools/form_helpers.h>
#include <dispatcher/messages.h>
#include <dispatcher/panel/page_view.h>
#include <dispatcher/panel/preview_window.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/preview_pages.h>
#include <dispatcher/startup.h>
#include <dispatcher/tiff_lock.h>

#include <plat/imagekit.h>
#include <plat/ui/frame.h>
#include <plat/ui/message_box.h>
#include <plat/ui/popup_menu.h>
#include <plat/ui/twips.h>
#include <plat/ui/user_settings.h>

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace dispatcher {

namespace pu = plat::ui;

namespace {

// The window's placement in twips, in the per-user store beside the send panel's.
struct PlacementKey {
  const char* key;
  int def;  // twips
};
constexpr PlacementKey kPlacement[4] = {{"PreviewLeft", 0}, {"PreviewTop", 0}, {"PreviewWidth", 9240}, {"PreviewHeight", 6270}};

}  // namespace

PreviewWindow::PreviewWindow(Startup& startup, SendPanel& sendPanel)
    : Dialog(&sendPanel), startup_(startup), sendPanel_(sendPanel) {
  loading_ = true;
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  buildWindow();  // its status bar holds the window's size grip
  loadCaptions();
  fillCoverSheetList();
  setThumbnailView(1);
  setPreviewFile();
  pageSendCommand();
  showTab(0);
  timer1_->start(preview::kTimerMs);
  restorePlacement();
  loading_ = false;
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::buildWindow() {
  auto* all = new QVBoxLayout(this);
  tabs_ = numbered(new QTabBar(this), preview::kTabStrip1);
  frames_ = new QStackedWidget(this);
  all->addWidget(tabs_);
  all->addWidget(frames_, 1);

  // Tab 1: the cover-sheet mode, the sheet, the list.
  auto* cover = new QWidget;
  auto* coverLayout = new QVBoxLayout(cover);
  label1_ = numbered(new QLabel, preview::kLabel1);
  lead3_ = numbered(new PageView, preview::kLead3);
  auto* listRow = new QHBoxLayout;
  auto* label3 = numbered(new QLabel, preview::kLabel3);
  combo1_ = numbered(new QComboBox, preview::kCombo1);
  listRow->addWidget(label3);
  listRow->addWidget(combo1_, 1);
  coverLayout->addWidget(label1_);
  coverLayout->addWidget(lead3_, 1);
  coverLayout->addLayout(listRow);
  frames_->addWidget(cover);

  // Tab 2: the counter, the page, the page buttons.
  auto* page = new QWidget;
  auto* pageLayout = new QVBoxLayout(page);
  label2_ = numbered(new QLabel, preview::kLabel2);
  lead2_ = numbered(new PageView, preview::kLead2);
  auto* turnRow = new QHBoxLayout;
  static constexpr const char* kArrows[2] = {"<", ">"};
  for (int i = 0; i < 2; ++i) {
    command2_[i] = numbered(new QPushButton(kArrows[i]), preview::kCommand2 + i);
    turnRow->addWidget(command2_[i]);
    QObject::connect(command2_[i], &QPushButton::clicked, this, [this, i] { turnPage(i == 0 ? -1 : 1); });
  }
  turnRow->addStretch();
  pageLayout->addWidget(label2_);
  pageLayout->addWidget(lead2_, 1);
  pageLayout->addLayout(turnRow);
  frames_->addWidget(page);

  // Tab 3: the cover sheet's thumbnail, a line, the three page thumbnails
  // and the group buttons (first and previous left, next and last right).
  auto* thumbs = new QWidget;
  auto* thumbLayout = new QGridLayout(thumbs);
  for (int i = 0; i < 4; ++i) {
    lead1_[i] = numbered(new PageView, preview::kLead1 + i);
    lead1_[i]->viewport()->installEventFilter(this);
    auto* frame = new QFrame;  // the highlight border, unused
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    frameLayout->addWidget(lead1_[i]);
    thumbLayout->addWidget(frame, 0, i == 0 ? 0 : i + 1);
    thumbLayout->setColumnStretch(i == 0 ? 0 : i + 1, 1);
  }
  auto* line = new QFrame;
  line->setFrameShape(QFrame::VLine);
  thumbLayout->addWidget(line, 0, 1);
  thumbLayout->setRowStretch(0, 1);
  auto* groupRow = new QHBoxLayout;
  static constexpr const char* kGroupSigns[4] = {"<", ">", "|<", ">|"};
  for (int i = 0; i < 4; ++i) {
    command4_[i] = numbered(new QPushButton(kGroupSigns[i]), preview::kCommand4 + i);
    QObject::connect(command4_[i], &QPushButton::clicked, this, [this, i] { moveGroup(i); });
  }
  groupRow->addWidget(command4_[2]);
  groupRow->addWidget(command4_[0]);
  groupRow->addStretch();
  groupRow->addWidget(command4_[1]);
  groupRow->addWidget(command4_[3]);
  thumbLayout->addLayout(groupRow, 1, 0, 1, 5);
  frames_->addWidget(thumbs);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (int i = 0; i < 2; ++i) buttons->addWidget(command3_[i] = numbered(new QPushButton, preview::kCommand3 + i));
  all->addLayout(buttons);
  status_ = numbered(new QStatusBar, preview::kStatusBar1);
  all->addWidget(status_);

  QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { showTab(index); });
  pagesByCtrlTab(this, tabs_);
  QObject::connect(combo1_, &QComboBox::currentIndexChanged, this, [this] { coverChosen(); });
  QObject::connect(command3_[0], &QPushButton::clicked, this, [this] { toggleDisplayMode(); });
  QObject::connect(command3_[1], &QPushButton::clicked, this, [this] { OnCancel(); });
  timer1_ = new QTimer(this);
  timer1_->setSingleShot(true);  // stopped while it runs, started again at its end
  QObject::connect(timer1_, &QTimer::timeout, this, [this] { tick(); });
}

void PreviewWindow::loadCaptions() {
  const Labels& l = startup_.labels;
  setWindowTitle(qtext(l.get("CommentCmd0")));
  for (const char* key : {"Tag0", "Tag1", "Tag2"}) tabs_->addTab(qtext(l.get(key)));
  findChild<QLabel*>(QString::number(preview::kLabel3))->setText(qtext(l.get("Tag0")));
  command3_[0]->setText(qtext(l.get("Command5")));
  command3_[1]->setText(qtext(l.get("Command7")));
  label1_->clear();
  label2_->clear();
}

void PreviewWindow::fillCoverSheetList() {
  const CoverSheetList sheets = sendPanel_.coverSheet().coverSheetList(startup_.settings.coverSheetName);
  for (const std::string& e : sheets.entries) combo1_->addItem(qtext(e));
  combo1_->setCurrentIndex(sheets.selected);
}

int PreviewWindow::shownTab() const { return tabs_->currentIndex(); }

void PreviewWindow::showTab(int index) {
  if (tabs_->currentIndex() != index) {
    tabs_->setCurrentIndex(index);  // runs this again
    return;
  }
  frames_->setCurrentIndex(index);
  for (int i = 0; i < frames_->count(); ++i) frames_->widget(i)->setEnabled(i == index);
  command3_[0]->setVisible(index != 2);
}

// --- the pages -----------------------------------------------------------------------

void PreviewWindow::setPreviewFile() {
  const TiffLock lock = sendPanel_.tiffLock();
  const int32_t handle = lock.lock();
  if (handle == 0) return;
  sendPanel_.countDocumentPages();
  int32_t& current = sendPanel_.document().currentPage;
  const std::string document = startup_.settings.documentTiff();
  if (fileExists(document)) {
    if (current == 0) current = 1;
    lead2_->clearPage();
    lead2_->loadPage(document, static_cast<uint32_t>(current));
  } else {
    lead2_->clearPage();
  }
  lock.unlock(handle);
  label2_->setText(current == 0 ? qtext(startup_.labels.get("LabelCaption1"))
                                : QStringLiteral("%1 / %2").arg(current).arg(sendPanel_.document().pageCount));
}

void PreviewWindow::pageSendCommand() {
  const PageButtons b = pageButtons(sendPanel_.document().currentPage, sendPanel_.document().pageCount);
  command2_[0]->setEnabled(b.previous);
  command2_[1]->setEnabled(b.next);
}

void PreviewWindow::setThumbnailView(int32_t group) {
  const TiffLock lock = sendPanel_.tiffLock();
  const int32_t handle = lock.lock();
  if (handle == 0) return;
  const std::string document = startup_.settings.documentTiff();
  group_ = group;
  if (fileExists(document)) {
    sendPanel_.countDocumentPages();
    const int32_t count = sendPanel_.document().pageCount;
    const ThumbnailGroup shown = thumbnailGroup(group, count);
    for (int i = 1; i <= kThumbnailsPerGroup; ++i) {
      PageView& view = *lead1_[i];
      const int32_t p = shown.page[static_cast<size_t>(i - 1)];
      view.clearPage();
      view.setVisible(p != 0);
      view.setToolTip(p == 0 ? QString() : QStringLiteral("%1 / %2").arg(p).arg(count));
      if (p != 0) view.loadPage(document, static_cast<uint32_t>(p));
    }
    for (int i : {0, 2}) command4_[i]->setEnabled(shown.back);
    for (int i : {1, 3}) command4_[i]->setEnabled(shown.forward);
    if (sendPanel_.document().currentPage > count) sendPanel_.document().currentPage = count;
  } else {
    for (int i = 1; i <= kThumbnailsPerGroup; ++i) {
      lead1_[i]->clearPage();
      lead1_[i]->hide();
      lead1_[i]->setToolTip({});
    }
    for (QPushButton* b : command4_) b->setEnabled(false);
    sendPanel_.document().pageCount = 0;
    sendPanel_.document().currentPage = 0;
  }
  lock.unlock(handle);
}

void PreviewWindow::turnPage(int step) {
  sendPanel_.document().currentPage += step;
  setPreviewFile();
  pageSendCommand();
}

void PreviewWindow::moveGroup(int button) {
  int32_t group = group_;
  switch (button) {
    case 0: group = group_ - 1; break;
    case 1: group = group_ + 1; break;
    case 2: group = 1; break;
    default: group = lastGroup(sendPanel_.document().pageCount); break;
  }
  setThumbnailView(group);
  setPreviewFile();
  pageSendCommand();
}

void PreviewWindow::openThumbnail(int index) {
  if (index == 0) {
    showTab(0);
    return;
  }
  sendPanel_.document().currentPage = pageOfThumbnail(group_, index);
  setPreviewFile();
  pageSendCommand();
  showTab(1);
}

void PreviewWindow::toggleDisplayMode() {
  const bool fitted = !lead3_->fitted();
  lead3_->setFitted(fitted);
  lead2_->setFitted(fitted);
  command3_[0]->setText(qtext(startup_.labels.get(fitted ? "Command5" : "Command6")));
}

void PreviewWindow::rememberDocument() {
  DispatcherSettings& s = startup_.settings;
  const DocumentStamp stamp = documentStamp(s.documentTiff());
  s.tiffFileLength = stamp.length;
  s.tiffFileTime = stamp.time;
}

void PreviewWindow::deleteAllPages() {
  const TiffLock lock = sendPanel_.tiffLock();
  const int32_t handle = lock.lockOrTell();
  if (handle == 0) return;
  DispatcherSettings& s = startup_.settings;
  if (fileExists(s.documentTiff()) &&
      startup_.messages.show({"Message31"}, "MessageCaption11", pu::mb::IconWarning | pu::mb::OkCancel) == pu::id::Ok) {
    killFileIfExists(s.documentTiff());
    sendPanel_.document().forgetTitle();
    s.tiffFileLength = 0;
    s.tiffFileTime = 0;
  }
  setThumbnailView(1);
  sendPanel_.document().present = false;
  setPreviewFile();
  pageSendCommand();
  lock.unlock(handle);
}

void PreviewWindow::deleteOnePage(int index) {
  const TiffLock lock = sendPanel_.tiffLock();
  const int32_t handle = lock.lockOrTell();
  if (handle == 0) return;
  DispatcherSettings& s = startup_.settings;
  if (startup_.messages.show({"Message33"}, "MessageCaption12", pu::mb::IconWarning | pu::mb::OkCancel) != pu::id::Ok) {
    lock.unlock(handle);
    return;
  }
  sendPanel_.countDocumentPages();
  if (sendPanel_.document().pageCount <= 1) {
    killFileIfExists(s.documentTiff());
    sendPanel_.document().forgetTitle();
    s.tiffFileLength = 0;
    s.tiffFileTime = 0;
    sendPanel_.document().present = false;
    setThumbnailView(1);
  } else {
    const int32_t page = pageOfThumbnail(group_, index);
    if (plat::imagekit::deletePage(s.documentTiff(), static_cast<uint32_t>(page)) != plat::imagekit::Status::Ok)
      startup_.messages.show({"Message17"}, "MessageCaption12", pu::mb::IconWarning);
    // The window's own change is no news for its timer.
    rememberDocument();
    setThumbnailView(group_);
    if (lead1_[1]->isHidden()) setThumbnailView(groupAfterDelete(group_, sendPanel_.document().pageCount));
  }
  setPreviewFile();
  pageSendCommand();
  lock.unlock(handle);
}

void PreviewWindow::thumbnailPressed(int index, Qt::MouseButton button, const QPoint& global) {
  if (button == Qt::LeftButton) {
    if (index == 0 || !lead1_[index]->isHidden()) openThumbnail(index);
    return;
  }
  if (button != Qt::RightButton || index == 0 || lead1_[index]->isHidden()) return;
  const Labels& l = startup_.labels;
  const int chosen = pu::trackPopupMenu(this, {{.command = preview::kMenu11 + 0, .text = l.get("MenuPop0")},
                                               {.command = preview::kMenu11 + 1, .text = l.get("MenuPop1")}},
                                        global);
  if (chosen == preview::kMenu11 + 0) deleteAllPages();
  if (chosen == preview::kMenu11 + 1) deleteOnePage(index);
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress)
    for (int i = 0; i < 4; ++i)
      if (watched == lead1_[i]->viewport()) {
        const auto* m = static_cast<QMouseEvent*>(e);
        thumbnailPressed(i, m->button(), m->globalPosition().toPoint());
        return true;
      }
  return Dialog::eventFilter(watched, e);
}

// --- the cover sheet -------------------------------------------------------------------

void PreviewWindow::selectChosenCoverSheet() {
  const std::string& chosen = startup_.settings.coverSheetName;
  const int at = chosen.empty() ? 0 : combo1_->findText(qtext(chosen), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (at < 0) return;
  // Setting the list's entry is a choice, also when it stands there already.
  if (combo1_->currentIndex() == at) coverChosen();
  else combo1_->setCurrentIndex(at);
}

void PreviewWindow::coverChosen() {
  if (loading_) return;
  DispatcherSettings& s = startup_.settings;
  SendOptions& o = sendPanel_.options();
  const int index = combo1_->currentIndex();
  if (index <= 0) {
    o.crossAddition = kCoverNone;
    s.coverSheetName.clear();
    sendPanel_.setFontData(0, {});
  } else {
    if (o.crossAddition == kCoverNone) o.crossAddition = o.crossAdditionSec;
    const std::string entry = combo1_->itemText(index).toStdString();
    if (s.coverSheetName != entry) sendPanel_.setFontData(index, entry);
    s.coverSheetName = entry;
  }
  if (coverChange_) return;
  coverChange_ = true;
  showCoverSheet();
}

void PreviewWindow::showCoverSheet() {
  if (loading_) return;
  sendPanel_.applyCoverChoice(!activating_, [this](bool sheet) {
    if (!sheet && combo1_->currentIndex() != 0) {
      const bool busy = coverChange_;
      coverChange_ = true;  // the fallback is no new choice
      combo1_->setCurrentIndex(0);
      coverChange_ = busy;
    }
    showCoverPage(sheet ? 1 : 0);
  });
  coverChange_ = false;
}

void PreviewWindow::showCoverPage(int mode) {
  lead3_->clearPage();
  lead1_[0]->clearPage();
  if (mode == 1) {
    const std::string& drawn = startup_.settings.previewTif;
    lead3_->loadPage(drawn, 1);
    lead1_[0]->loadPage(drawn, 1);
  }
  label1_->setText(qtext(startup_.labels.get("CrossSelect" + std::to_string(sendPanel_.options().crossAddition))));
}

// --- activation, the timer, placement and closing ---------------------------------------------

bool PreviewWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    activationSeen_ = true;
    activated();
  }
  return Dialog::event(e);
}

void PreviewWindow::showEvent(QShowEvent* e) {
  Dialog::showEvent(e);
  // Without a window manager a show may bring no activation.
  activationSeen_ = false;
  QTimer::singleShot(0, this, [this] {
    if (!activationSeen_) activated();
  });
}

void PreviewWindow::activated() {
  activating_ = true;
  selectChosenCoverSheet();
  coverChange_ = false;
  loading_ = false;
  activating_ = false;
}

void PreviewWindow::enableTimer(bool on) {
  timerEnabled_ = on;
  if (on) timer1_->start(preview::kTimerMs);
  else timer1_->stop();
}

void PreviewWindow::tick() {
  timer1_->stop();
  sendPanel_.document().tellEndedPrints();
  DispatcherSettings& s = startup_.settings;
  const TiffLock lock = sendPanel_.tiffLock();
  const int32_t handle = lock.tryLock();
  if (handle == 0) {
    sendPanel_.document().ready = true;
  } else {
    const DocumentStamp stamp = documentStamp(s.documentTiff());
    if (!stamp.exists) {
      s.tiffFileLength = 0;
      s.tiffFileTime = 0;
      lock.unlock(handle);
    } else if (stamp.length == s.tiffFileLength && stamp.time == s.tiffFileTime) {
      lock.unlock(handle);
    } else {
      s.tiffFileLength = stamp.length;
      s.tiffFileTime = stamp.time;
      lock.unlock(handle);
      setThumbnailView(group_);
      setPreviewFile();
      pageSendCommand();
      sendPanel_.hidePrintNotice();
      Create();
      raise();
      showTab(2);
      sendPanel_.document().ready = true;
    }
  }
  if (timerEnabled_) timer1_->start(preview::kTimerMs);
}

void PreviewWindow::restorePlacement() {
  int twips[4];
  for (int i = 0; i < 4; ++i)
    twips[i] = pu::placementNumber(pu::userSetting(SendPanel::kProgramTitle, kPlacementSection, kPlacement[i].key),
                                   kPlacement[i].def);
  // A place saved on a larger screen, or on one no longer there, is
  // fitted onto the screens there are.
  const QRect r = plat::ui::fitOnScreens(pu::twipsToPixels(*this, twips[0], twips[1], twips[2], twips[3]));
  resize(r.size());
  move(r.topLeft());
}

void PreviewWindow::savePlacement() {
  if (loading_ || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) return;
  const QRect r(pos(), size());
  const int dpiX = logicalDpiX(), dpiY = logicalDpiY();
  const double values[4] = {r.x() * 1440.0 / dpiX, r.y() * 1440.0 / dpiY, r.width() * 1440.0 / dpiX,
                            r.height() * 1440.0 / dpiY};
  for (int i = 0; i < 4; ++i)
    pu::saveUserSetting(SendPanel::kProgramTitle, kPlacementSection, kPlacement[i].key,
                        std::to_string(std::lround(values[i])));
}

void PreviewWindow::moveEvent(QMoveEvent* e) {
  Dialog::moveEvent(e);
  savePlacement();
}

void PreviewWindow::resizeEvent(QResizeEvent* e) {
  Dialog::resizeEvent(e);
  savePlacement();
}

void PreviewWindow::OnOK() {}  // Enter does not close the window; its close button does

void PreviewWindow::OnCancel() {
  killFileIfExists(startup_.settings.previewTif);
  lead3_->clearPage();
  lead2_->clearPage();
  enableTimer(false);
  EndDialog(pu::IDCANCEL);
  sendPanel_.raise();
  sendPanel_.activateWindow();
}

}  // namespace dispatcher
