#pragma once
// Keys that step through the pages of a window's tab strip.
#include <QKeySequence>
#include <QObject>
#include <QShortcut>
#include <QTabBar>
#include <QWidget>

#include <utility>

namespace dispatcher {

// Ctrl+Tab and Ctrl+Shift+Tab step to the next and the previous page of the
// window's tab strip from any of its controls (a disabled page passed
// over), as in a paged dialog.
inline void pagesByCtrlTab(QWidget* window, QTabBar* tabs) {
  const auto step = [tabs](int by) {
    const int n = tabs->count();
    for (int i = 1; i < n; ++i) {
      const int to = ((tabs->currentIndex() + by * i) % n + n) % n;
      if (!tabs->isTabEnabled(to)) continue;
      tabs->setCurrentIndex(to);
      return;
    }
  };
  for (const auto& [keys, by] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                 std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1}}) {
    auto* s = new QShortcut(keys, window);
    QObject::connect(s, &QShortcut::activated, tabs, [step, by] { step(by); });
  }
}

}  // namespace dispatcher
