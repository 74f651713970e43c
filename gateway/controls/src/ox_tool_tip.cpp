/*
 * Shows a text label near the pointer after it has been over a registered control for a delay.
 * Events reach RelayEvent() through the event filter or a direct call; it starts or stops
 * initial_, whose timeout runs show(), and show() starts autopop_, whose timeout runs Pop().
 * pending_ is the control waiting for its tip, shownFor_ the one that has it. Create() must come
 * before AddTool(), which refuses controls while there is no label.
 */
#include <vornmfcx/OXToolTipCtrl.h>

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

COXToolTipCtrl::COXToolTipCtrl() {
  initial_ = new QTimer(this);
  initial_->setSingleShot(true);
  autopop_ = new QTimer(this);
  autopop_->setSingleShot(true);
  connect(initial_, &QTimer::timeout, this, [this] { show(); });
  connect(autopop_, &QTimer::timeout, this, [this] { Pop(); });
}

COXToolTipCtrl::~COXToolTipCtrl() {
  for (auto& t : tools_) t.first->removeEventFilter(this);
  delete tip_;
}

bool COXToolTipCtrl::Create(QWidget* parent) {
  if (tip_) return true;
  parent_ = parent;
  tip_ = new QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint);
  tip_->setObjectName("tooltip");
  tip_->setMargin(3);
  tip_->setStyleSheet("QLabel { background: #ffffe1; color: black; border: 1px solid black; }");
  tip_->hide();
  return true;
}

bool COXToolTipCtrl::AddTool(QWidget* control, unsigned id) {
  if (!control || !tip_) return false;
  // With no text stored, show() asks onNeedText each time the tip is due.
  tools_[control] = Tool{id, std::nullopt};
  control->setMouseTracking(true);
  control->installEventFilter(this);
  // A destroyed control leaves the map by itself, so no later timeout or event finds its stale
  // pointer there.
  connect(control, &QObject::destroyed, this, [this, control] { DelTool(control); });
  return true;
}

bool COXToolTipCtrl::AddTool(QWidget* control, const std::string& text, unsigned id) {
  if (!AddTool(control, id)) return false;
  tools_[control].text = text;
  return true;
}

void COXToolTipCtrl::DelTool(QWidget* control) {
  // A repeated call ends here, so the destroyed signal does no harm after an explicit removal.
  if (tools_.erase(control) == 0) return;
  control->removeEventFilter(this);
  if (pending_ == control) pending_ = nullptr;
  if (shownFor_ == control) Pop();
}

void COXToolTipCtrl::SetDelayTime(int which, int ms) {
  switch (which) {
    case TTDT_AUTOPOP: autopopMs_ = ms; break;
    case TTDT_INITIAL: initialMs_ = ms; break;
    case TTDT_RESHOW: reshowMs_ = ms; break;
    case TTDT_AUTOMATIC:  // the other three follow the initial delay as Win32 sets them
      // For example, 500 ms gives 5000 ms of display and 100 ms until the next tip.
      initialMs_ = ms;
      autopopMs_ = ms * 10;
      reshowMs_ = ms / 5;
      break;
    default: break;
  }
}

int COXToolTipCtrl::GetDelayTime(int which) const {
  switch (which) {
    case TTDT_AUTOPOP: return autopopMs_;
    case TTDT_RESHOW: return reshowMs_;
    default: return initialMs_;
  }
}

// Climbs from the target through its parents, so an event on a child counts for the nearest
// registered control around it.
QWidget* COXToolTipCtrl::toolOf(QObject* target) const {
  for (QObject* o = target; o; o = o->parent()) {
    if (auto it = tools_.find(static_cast<QWidget*>(o)); o->isWidgetType() && it != tools_.end()) return it->first;
  }
  return nullptr;
}

bool COXToolTipCtrl::RelayEvent(QObject* target, QEvent* e) {
  if (!tip_) return false;
  QWidget* tool = toolOf(target);
  switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
      if (!tool) return false;
      // A running timer is left alone; restarting it at each move would put the tip off for as
      // long as the mouse moves.
      if (tool == shownFor_ || (tool == pending_ && initial_->isActive())) return true;
      pending_ = tool;
      // While another control's tip is still visible, the next one comes after the shorter reshow
      // delay if the automatic ratios are in use.
      initial_->start(IsTipShown() ? reshowMs_ : initialMs_);
      return true;
    case QEvent::Leave:
      if (!tool) return false;
      if (tool == pending_) initial_->stop();
      if (tool == shownFor_) Pop();
      return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
      initial_->stop();
      Pop();
      return tool != nullptr;
    default: return false;
  }
}

bool COXToolTipCtrl::eventFilter(QObject* watched, QEvent* e) {
  // The result is dropped and false returned, so the control still receives its own events.
  RelayEvent(watched, e);
  return false;
}

void COXToolTipCtrl::show() {
  QWidget* tool = pending_;
  pending_ = nullptr;
  auto it = tools_.find(tool);
  if (!tip_ || it == tools_.end()) return;
  const std::string text = it->second.text ? *it->second.text
                           : onNeedText     ? onNeedText(tool, it->second.id)
                                            : std::string();
  // No text means no tip, and one still showing for another control is taken down too.
  if (text.empty()) {
    Pop();
    return;
  }
  tip_->setText(QString::fromStdString(text));
  tip_->adjustSize();
  tip_->move(QCursor::pos() + QPoint(0, 20));
  tip_->show();
  tip_->raise();
  shownFor_ = tool;
  autopop_->start(autopopMs_);
}

void COXToolTipCtrl::Pop() {
  autopop_->stop();
  shownFor_ = nullptr;
  if (tip_) tip_->hide();
}

bool COXToolTipCtrl::IsTipShown() const { return tip_ && tip_->isVisible(); }
std::string COXToolTipCtrl::GetShownText() const { return IsTipShown() ? tip_->text().toStdString() : std::string(); }
QWidget* COXToolTipCtrl::GetTipWindow() const { return tip_; }
