// The send panel's panes placed from the window size and the splitters,
// the splitter drags, and the placement kept per user.
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/startup.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace dispatcher {

namespace {

std::optional<double> stored(std::string_view key) {
  return settingNumber(userSetting(SendPanel::kProgramTitle, kPlacementSection, key));
}

void store(std::string_view key, double value) {
  saveUserSetting(SendPanel::kProgramTitle, kPlacementSection, key, std::to_string(std::lround(value)));
}

// A label of the label file as a whole number; `def` when it is none.
double labelNumber(const Labels& labels, std::string_view key, double def) {
  return settingNumber(labels.get(key)).value_or(def);
}

}  // namespace

int SendPanel::toPixels(double twips) const { return static_cast<int>(std::lround(twips * logicalDpiX() / 1440.0)); }
double SendPanel::toTwips(int pixels) const { return pixels * 1440.0 / logicalDpiX(); }

// Where the panes' area begins in the client area below the menu bar: to
// the right of the tool bar, which the layout counts in.
QPoint SendPanel::clientOrigin() const {
  const QWidget* menu = menuWidget();
  return centralWidget()->pos() - QPoint(0, menu && !menu->isHidden() ? menu->geometry().bottom() + 1 : 0);
}

// A rectangle of the layout: relative to the window's client area, or
// to `origin` (a frame) when one is given.  A negative size, as a very
// small window gives, leaves the control as it was.
void SendPanel::place(QWidget* w, const TwipRect& r, const QWidget* origin) {
  if (r.width < 0 || r.height < 0) return;
  QPoint at(toPixels(r.left), toPixels(r.top));
  if (!origin) at -= clientOrigin();
  w->setGeometry(QRect(at, QSize(toPixels(r.width), toPixels(r.height))));
}

void SendPanel::arrangePanes(double x, double y) {
  PaneSizes sizes;
  sizes.statusBarHeight = static_cast<int>(toTwips(statusBar()->height()));
  const PaneLayout l =
      dispatcher::arrangePanes(x, y, static_cast<int>(toTwips(frameGeometry().width())),
                               static_cast<int>(toTwips(frameGeometry().height())), sizes);
  splitterX_ = l.x;
  splitterY_ = l.y;
  place(tabs_, {l.tabStrip.left, l.tabStrip.top, l.tabStrip.width, 360});
  // Tabs taller than the strip's row at the desktop's font grow upwards
  // into the margin above, keeping their foot on the frames below.
  if (const int need = tabs_->sizeHint().height(); need > tabs_->height()) {
    const int foot = tabs_->geometry().bottom() + 1;
    tabs_->setGeometry(tabs_->x(), std::max(0, foot - need), tabs_->width(), foot - std::max(0, foot - need));
  }
  place(frames_, l.bookFrame);
  place(imgSplitter_, l.splitter);
  place(imgSplitter2_, l.splitter2);
  place(label7_, l.splitterLine);
  place(lowerFrame_, l.lower);
  place(recipientFrame_, l.recipientFrame);
  place(listView3_, {0, 120, l.mailListWidth, l.mailListHeight});
  lastWidth_ = static_cast<int>(std::lround(toTwips(frameGeometry().width())));
  lastHeight_ = static_cast<int>(std::lround(toTwips(frameGeometry().height())));
}

void SendPanel::sizeControls2(double x) {
  const int frameWidth = static_cast<int>(toTwips(bookFrame_->width()));
  const TreeLayout t = sizeTreeAndList(x, frameWidth);
  treeX_ = t.treeWidth;
  const int height = static_cast<int>(toTwips(bookFrame_->height())) - 55;
  place(tree_, {0, 75, t.treeWidth, height}, bookFrame_);
  place(label8_, {t.splitterLeft, 75, 75, height}, bookFrame_);
  place(listView2_, {t.listLeft, 75, t.listWidth, height}, bookFrame_);
}

void SendPanel::resizeEvent(QResizeEvent* e) {
  Frame::resizeEvent(e);
  const int w = static_cast<int>(toTwips(frameGeometry().width())), h = static_cast<int>(toTwips(frameGeometry().height()));
  double x = resizedSplitterX(splitterX_, w, lastWidth_), y = resizedSplitterY(splitterY_, h, lastHeight_);
  double tree = treeX_;
  if (loadingPanel_) {
    // The splitters of the last run; a value that is no number leaves the wish.
    const Labels& l = startup_.labels;
    const double fromWidth = labelNumber(l, "FromWidth", 9600), fromHeight = labelNumber(l, "FromHeight", 6825);
    auto restore = [](std::string_view key, double def, double& into) {
      const std::optional<std::string> text = userSetting(kProgramTitle, kPlacementSection, key);
      if (!text) into = def;
      else if (const std::optional<double> v = settingNumber(text)) into = *v;
    };
    restore("SplitterVertical", labelNumber(l, "FromVertical", 5400), x);
    restore("SplitterSide", std::trunc(fromHeight) < 2910 ? std::trunc(std::trunc(fromHeight) / 2) : 2910, y);
    restore("SplitterVertical2", std::trunc(fromWidth) < 5400 ? 5400 : x * 2 / 5, tree);
  }
  arrangePanes(x, y);
  sizeControls2(tree);
  if (loadingPanel_) return;
  // The window state a maximise or restore brings arrives after its
  // resize: the placement is stored once both are in.
  QTimer::singleShot(0, this, [this] { storeWindowPlacement(); });
}

void SendPanel::storeWindowPlacement() {
  const Qt::WindowStates state = windowState();
  store("MainWState", state & Qt::WindowMinimized ? 1 : state & Qt::WindowMaximized ? 2 : 0);
  if (state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  const QRect r = placement().normal;
  store("MainLeft", toTwips(r.left()));
  store("MainTop", toTwips(r.top()));
  store("MainWidth", toTwips(r.width()));
  store("MainHeight", toTwips(r.height()));
}

void SendPanel::restorePlacement() {
  const Labels& l = startup_.labels;
  const double left = stored("MainLeft").value_or(0), top = stored("MainTop").value_or(0);
  const double width = stored("MainWidth").value_or(labelNumber(l, "FromWidth", 9600));
  const double height = stored("MainHeight").value_or(labelNumber(l, "FromHeight", 6825));
  // The stored rectangle is the outer one, decorations included.
  setPlacement({QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height)), false});
  lastWidth_ = 9600;
  lastHeight_ = 6825;
}

void SendPanel::savePlacement() {
  if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  store("SplitterVertical", splitterX_);
  store("SplitterSide", splitterY_);
  store("SplitterVertical2", treeX_);
}

bool SendPanel::splitterEvent(QObject* watched, QEvent* e) {
  const int which = watched == imgSplitter_ ? 0 : watched == imgSplitter2_ ? 1 : watched == label8_ ? 2 : -1;
  if (which < 0) return false;
  auto* m = static_cast<QMouseEvent*>(e);
  auto* splitter = static_cast<QWidget*>(watched);
  QFrame* bar = dragBars_[which];
  // The splitter's place in the panes' widget; the bar's bounds are in the client area.
  const QPoint origin = splitter->mapTo(centralWidget(), QPoint(0, 0));
  const QPoint client = clientOrigin();
  const double w = toTwips(frameGeometry().width()), h = toTwips(frameGeometry().height());
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      if (m->button() != Qt::LeftButton) return false;
      dragging_ = which;
      dragMoved_ = false;
      const QSize size = which == 1 ? QSize(splitter->width() - 1, std::max(1, splitter->height() / 2))
                                    : QSize(std::max(1, splitter->width() / 2), splitter->height() - 1);
      bar->setGeometry(QRect(origin, size));
      bar->show();
      bar->raise();
      return true;
    }
    case QEvent::MouseMove: {
      if (dragging_ != which) return false;
      dragMoved_ = true;
      const QPoint p = m->position().toPoint();
      if (which == 1) {
        const double top = barPosition(toTwips(client.y() + origin.y() + p.y()), static_cast<int>(h));
        bar->move(bar->x(), toPixels(top) - client.y());
      } else {
        const double left = barPosition(toTwips(client.x() + origin.x() + p.x()), static_cast<int>(w));
        bar->move(toPixels(left) - client.x(), bar->y());
      }
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (dragging_ != which) return false;
      dragging_ = -1;
      bar->hide();
      if (which == 0) {
        if (dragMoved_) arrangePanes(toTwips(bar->x() + client.x()), splitterY_);
      } else if (which == 1) {
        arrangePanes(splitterX_, releasedSplitterY(toTwips(bar->y() + client.y()), splitterY_, dragMoved_));
      } else if (dragMoved_) {
        sizeControls2(toTwips(bar->x() - frames_->x()));
        tree_->viewport()->update();
      }
      if (which != 2) sizeControls2(treeX_);
      return true;
    }
    default: return false;
  }
}

}  // namespace dispatcher
