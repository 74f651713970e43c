// The send panel's panes placed from the window size and the splitters,
// the splitter drags, and the placement kept per user.
#include <dispatcher/panel/pane_arranger.h>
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

PaneArranger::PaneArranger(Startup& startup, SendPanel& panel)
    : startup_(startup), panel_(panel), c_(panel.controls()) {}

int PaneArranger::toPixels(double twips) const { return static_cast<int>(std::lround(twips * panel_.logicalDpiX() / 1440.0)); }
double PaneArranger::toTwips(int pixels) const { return pixels * 1440.0 / panel_.logicalDpiX(); }

// Where the panes' area begins in the client area below the menu bar: to
// the right of the tool bar, which the layout counts in.
QPoint PaneArranger::clientOrigin() const {
  const QWidget* menu = panel_.menuWidget();
  return panel_.centralWidget()->pos() - QPoint(0, menu && !menu->isHidden() ? menu->geometry().bottom() + 1 : 0);
}

// A rectangle of the layout: relative to the window's client area, or
// to `origin` (a frame) when one is given.  A negative size, as a very
// small window gives, leaves the control as it was.
void PaneArranger::place(QWidget* w, const TwipRect& r, const QWidget* origin) {
  if (r.width < 0 || r.height < 0) return;
  QPoint at(toPixels(r.left), toPixels(r.top));
  if (!origin) at -= clientOrigin();
  w->setGeometry(QRect(at, QSize(toPixels(r.width), toPixels(r.height))));
}

void PaneArranger::arrangePanes(double x, double y) {
  PaneSizes sizes;
  sizes.statusBarHeight = static_cast<int>(toTwips(panel_.statusBar()->height()));
  const PaneLayout l =
      dispatcher::arrangePanes(x, y, static_cast<int>(toTwips(panel_.frameGeometry().width())),
                               static_cast<int>(toTwips(panel_.frameGeometry().height())), sizes);
  splitterX_ = l.x;
  splitterY_ = l.y;
  place(c_.tabs, {l.tabStrip.left, l.tabStrip.top, l.tabStrip.width, 360});
  // Tabs taller than the strip's row at the desktop's font grow upwards
  // into the margin above, keeping their foot on the frames below.
  if (const int need = c_.tabs->sizeHint().height(); need > c_.tabs->height()) {
    const int foot = c_.tabs->geometry().bottom() + 1;
    c_.tabs->setGeometry(c_.tabs->x(), std::max(0, foot - need), c_.tabs->width(), foot - std::max(0, foot - need));
  }
  place(c_.frames, l.bookFrame);
  place(c_.imgSplitter, l.splitter);
  place(c_.imgSplitter2, l.splitter2);
  place(c_.label7, l.splitterLine);
  place(c_.lowerFrame, l.lower);
  place(c_.recipientFrame, l.recipientFrame);
  place(c_.listView3, {0, 120, l.mailListWidth, l.mailListHeight});
  lastWidth_ = static_cast<int>(std::lround(toTwips(panel_.frameGeometry().width())));
  lastHeight_ = static_cast<int>(std::lround(toTwips(panel_.frameGeometry().height())));
}

void PaneArranger::sizeControls2(double x) {
  const int frameWidth = static_cast<int>(toTwips(c_.bookFrame->width()));
  const TreeLayout t = sizeTreeAndList(x, frameWidth);
  treeX_ = t.treeWidth;
  const int height = static_cast<int>(toTwips(c_.bookFrame->height())) - 55;
  place(c_.tree, {0, 75, t.treeWidth, height}, c_.bookFrame);
  place(c_.label8, {t.splitterLeft, 75, 75, height}, c_.bookFrame);
  place(c_.listView2, {t.listLeft, 75, t.listWidth, height}, c_.bookFrame);
}

void PaneArranger::arrangeAgain() {
  arrangePanes(splitterX_, splitterY_);
  sizeControls2(treeX_);
}

void PaneArranger::resized(bool loading) {
  const int w = static_cast<int>(toTwips(panel_.frameGeometry().width())), h = static_cast<int>(toTwips(panel_.frameGeometry().height()));
  double x = resizedSplitterX(splitterX_, w, lastWidth_), y = resizedSplitterY(splitterY_, h, lastHeight_);
  double tree = treeX_;
  if (loading) {
    // The splitters of the last run; a value that is no number leaves the wish.
    const Labels& l = startup_.labels;
    const double fromWidth = labelNumber(l, "FromWidth", 9600), fromHeight = labelNumber(l, "FromHeight", 6825);
    auto restore = [](std::string_view key, double def, double& into) {
      const std::optional<std::string> text = userSetting(SendPanel::kProgramTitle, kPlacementSection, key);
      if (!text) into = def;
      else if (const std::optional<double> v = settingNumber(text)) into = *v;
    };
    restore("SplitterVertical", labelNumber(l, "FromVertical", 5400), x);
    restore("SplitterSide", std::trunc(fromHeight) < 2910 ? std::trunc(std::trunc(fromHeight) / 2) : 2910, y);
    restore("SplitterVertical2", std::trunc(fromWidth) < 5400 ? 5400 : x * 2 / 5, tree);
  }
  arrangePanes(x, y);
  sizeControls2(tree);
  if (loading) return;
  // The window state a maximise or restore brings arrives after its
  // resize: the placement is stored once both are in.
  QTimer::singleShot(0, &panel_, [this] { storeWindowPlacement(); });
}

void PaneArranger::storeWindowPlacement() {
  const Qt::WindowStates state = panel_.windowState();
  store("MainWState", state & Qt::WindowMinimized ? 1 : state & Qt::WindowMaximized ? 2 : 0);
  if (state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  const QRect r = panel_.placement().normal;
  store("MainLeft", toTwips(r.left()));
  store("MainTop", toTwips(r.top()));
  store("MainWidth", toTwips(r.width()));
  store("MainHeight", toTwips(r.height()));
}

void PaneArranger::restorePlacement() {
  const Labels& l = startup_.labels;
  const double left = stored("MainLeft").value_or(0), top = stored("MainTop").value_or(0);
  const double width = stored("MainWidth").value_or(labelNumber(l, "FromWidth", 9600));
  const double height = stored("MainHeight").value_or(labelNumber(l, "FromHeight", 6825));
  // The stored rectangle is the outer one, decorations included.
  panel_.setPlacement({QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height)), false});
  lastWidth_ = 9600;
  lastHeight_ = 6825;
}

void PaneArranger::savePlacement() {
  if (panel_.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  store("SplitterVertical", splitterX_);
  store("SplitterSide", splitterY_);
  store("SplitterVertical2", treeX_);
}

bool PaneArranger::splitterEvent(QObject* watched, QEvent* e) {
  const int which = watched == c_.imgSplitter ? 0 : watched == c_.imgSplitter2 ? 1 : watched == c_.label8 ? 2 : -1;
  if (which < 0) return false;
  auto* m = static_cast<QMouseEvent*>(e);
  auto* splitter = static_cast<QWidget*>(watched);
  QFrame* bar = c_.dragBars[which];
  // The splitter's place in the panes' widget; the bar's bounds are in the client area.
  const QPoint origin = splitter->mapTo(panel_.centralWidget(), QPoint(0, 0));
  const QPoint client = clientOrigin();
  const double w = toTwips(panel_.frameGeometry().width()), h = toTwips(panel_.frameGeometry().height());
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
        sizeControls2(toTwips(bar->x() - c_.frames->x()));
        c_.tree->viewport()->update();
      }
      if (which != 2) sizeControls2(treeX_);
      return true;
    }
    default: return false;
  }
}

}  // namespace dispatcher
