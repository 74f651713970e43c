#pragma once
// The windows' controls carry their numbers as object names, by which
// tests and scripts reach them; texts come from UTF-8 labels.
#include <QKeySequence>
#include <QShortcut>
#include <QString>
#include <QTabBar>
#include <QWidget>

#include <string>
#include <utility>

namespace dispatcher {

template <class W>
W* numbered(W* w, int id) {
  w->setObjectName(QString::number(id));
  return w;
}

inline QString qtext(const std::string& s) { return QString::fromStdString(s); }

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
