// The panes are labels placed by hand: Win32 panes have exact widths that
// the program sets, which Qt's status bar layout does not keep.
#include <plat/ui/status_bar.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>

namespace plat::ui {

namespace {
constexpr int kPaneGap = 2;      // between panes, as Win32 leaves
constexpr int kTextMargin = 6;   // around a pane's text
}  // namespace

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) {
  setSizeGripEnabled(false);
  prompt_ = new QLabel(this);
  prompt_->hide();
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  progress_->setTextVisible(false);
  progress_->hide();
  setMinimumHeight(fontMetrics().height() + 8);
}

StatusBar::~StatusBar() = default;

void StatusBar::setPanes(const std::vector<StatusPane>& panes) {
  // The labels there are serve the new panes, emptied: a frame that sets
  // its panes on every progress step would otherwise make and destroy
  // widgets all the time.
  while (panes_.size() > panes.size()) {
    delete panes_.back().label;
    panes_.pop_back();
  }
  for (size_t i = 0; i < panes.size(); ++i) {
    if (i < panes_.size()) {
      panes_[i].info = panes[i];
      if (!panes_[i].label->text().isEmpty()) panes_[i].label->clear();
      continue;
    }
    auto* label = new QLabel(this);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setVisible(!prompting());
    panes_.push_back({panes[i], label});
  }
  if (progressPane_ >= paneCount()) hideProgress();
  layoutPanes();
}

int StatusBar::paneIndex(int id) const {
  for (size_t i = 0; i < panes_.size(); ++i) {
    if (panes_[i].info.id == id) return static_cast<int>(i);
  }
  return -1;
}

int StatusBar::paneId(int index) const {
  return index >= 0 && index < paneCount() ? panes_[index].info.id : 0;
}

void StatusBar::setPaneWidth(int index, int width) {
  if (index < 0 || index >= paneCount()) return;
  panes_[index].info.width = std::max(0, width);
  layoutPanes();
}

int StatusBar::paneWidth(int index) const {
  return index >= 0 && index < paneCount() ? panes_[index].label->width() : 0;
}

QRect StatusBar::paneRect(int index) const {
  return index >= 0 && index < paneCount() ? panes_[index].label->geometry() : QRect();
}

void StatusBar::setPaneText(int index, const std::string& text) {
  if (index < 0 || index >= paneCount()) return;
  const QString t = QString::fromStdString(text);
  if (panes_[index].label->text() != t) panes_[index].label->setText(t);
}

std::string StatusBar::paneText(int index) const {
  return index >= 0 && index < paneCount() ? panes_[index].label->text().toStdString() : std::string();
}

int StatusBar::measure(const std::string& text) const {
  return fontMetrics().horizontalAdvance(QString::fromStdString(text)) + 2 * kTextMargin;
}

void StatusBar::setPrompt(const std::string& text) {
  prompt_->setText(QString::fromStdString(text));
  if (prompt_->isVisible()) return;
  for (Pane& p : panes_) p.label->hide();
  prompt_->show();
  layoutPanes();
}

void StatusBar::clearPrompt() {
  if (!prompt_->isVisible()) return;
  prompt_->hide();
  for (Pane& p : panes_) p.label->show();
  layoutPanes();
}

bool StatusBar::prompting() const { return prompt_ && !prompt_->isHidden(); }
std::string StatusBar::prompt() const { return prompting() ? prompt_->text().toStdString() : std::string(); }

void StatusBar::showProgress(int index, int percent) {
  if (index < 0 || index >= paneCount()) return;
  progressPane_ = index;
  progress_->setValue(std::clamp(percent, 0, 100));
  progress_->show();
  progress_->raise();
  layoutPanes();
}

void StatusBar::hideProgress() {
  progress_->hide();
  progressPane_ = -1;
  // Each show posts the bar a repaint for the event loop, which a hidden
  // bar has no use for: dropped, so that progresses shown and ended many
  // times before the loop runs again (a run of imports) leave none behind.
  QCoreApplication::removePostedEvents(progress_, QEvent::UpdateLater);
}

bool StatusBar::progressVisible() const { return !progress_->isHidden(); }
int StatusBar::progressValue() const { return progress_->value(); }

void StatusBar::resizeEvent(QResizeEvent* e) {
  QStatusBar::resizeEvent(e);
  layoutPanes();
}

void StatusBar::layoutPanes() {
  const QRect area = contentsRect().adjusted(kPaneGap, kPaneGap, -kPaneGap, -kPaneGap);
  prompt_->setGeometry(area);
  int fixed = 0, stretching = 0;
  for (const Pane& p : panes_) {
    if (p.info.stretch) {
      ++stretching;
    } else {
      fixed += p.info.width + kPaneGap;
    }
  }
  const int spare = std::max(0, area.width() - fixed - stretching * kPaneGap);
  int x = area.left();
  for (const Pane& p : panes_) {
    const int w = p.info.stretch ? std::max(p.info.width, spare / std::max(1, stretching)) : p.info.width;
    p.label->setGeometry(x, area.top(), w, area.height());
    x += w + kPaneGap;
  }
  if (progressPane_ >= 0) progress_->setGeometry(paneRect(progressPane_));
}

}  // namespace plat::ui
