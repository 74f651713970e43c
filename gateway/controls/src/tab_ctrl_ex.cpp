/*
 * Colours the tab titles by state: one colour for the selected tab, another for the one under the
 * pointer. The event filter on the tab bar keeps hovered_ up to date, with -1 for no tab. Changes
 * of hover, selection, enabling or colour all end in recolour(), which sets every title afresh.
 */
#include <vornmfcx/TabCtrlEx.h>

#include <QEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QTabBar>

namespace {

// The lowest byte is red, as in a COLORREF: 0xFF0000 becomes QColor(0, 0, 255), which is blue.
QColor fromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

}  // namespace

CTabCtrlEx::CTabCtrlEx(QWidget* parent) : QTabWidget(parent) {
  tabBar()->setAttribute(Qt::WA_Hover);
  tabBar()->setMouseTracking(true);
  tabBar()->installEventFilter(this);
  connect(this, &QTabWidget::currentChanged, this, [this](int) { recolour(); });
}

int CTabCtrlEx::AddTab(QWidget* page, const std::string& title, int) {
  const int index = addTab(page, QString::fromStdString(title));
  recolour();
  return index;
}

void CTabCtrlEx::EnableTab(int index, bool enable) {
  setTabEnabled(index, enable);
  recolour();
}

bool CTabCtrlEx::SelectTab(int index) {
  // A disabled tab is refused here as well as an index out of range, and the current tab then
  // stays.
  if (index < 0 || index >= count() || !isTabEnabled(index)) return false;
  setCurrentIndex(index);
  return true;
}

void CTabCtrlEx::SetSelectedColor(uint32_t colorRef) {
  selected_ = fromColorRef(colorRef);
  recolour();
}

void CTabCtrlEx::SetMouseOverColor(uint32_t colorRef) {
  mouseOver_ = fromColorRef(colorRef);
  recolour();
}

QColor CTabCtrlEx::TabTextColor(int index) const { return tabBar()->tabTextColor(index); }

void CTabCtrlEx::recolour() {
  QTabBar* bar = tabBar();
  for (int i = 0; i < count(); ++i) {
    QColor c;  // invalid: the style's own colour
    // Hovering wins over selection, but a disabled tab never takes the hover colour.
    if (i == hovered_ && mouseOver_.isValid() && isTabEnabled(i)) {
      c = mouseOver_;
    } else if (i == currentIndex() && selected_.isValid()) {
      c = selected_;
    }
    bar->setTabTextColor(i, c);
  }
}

bool CTabCtrlEx::eventFilter(QObject* watched, QEvent* e) {
  if (watched == tabBar()) {
    int now = hovered_;
    if (e->type() == QEvent::HoverMove || e->type() == QEvent::HoverEnter) {
      now = tabBar()->tabAt(static_cast<QHoverEvent*>(e)->position().toPoint());
    } else if (e->type() == QEvent::MouseMove) {
      now = tabBar()->tabAt(static_cast<QMouseEvent*>(e)->position().toPoint());
    } else if (e->type() == QEvent::HoverLeave || e->type() == QEvent::Leave) {
      now = -1;
    }
    // Moves within one tab change nothing, so the titles are set again only when the pointer
    // reaches another tab or leaves.
    if (now != hovered_) {
      hovered_ = now;
      recolour();
    }
  }
  return QTabWidget::eventFilter(watched, e);
}
