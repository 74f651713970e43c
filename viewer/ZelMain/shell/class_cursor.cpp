// Class cursors over widget classes.
#include "class_cursor.h"

#include <QApplication>
#include <QWidget>

#include <map>
#include <string>

namespace zelmain {

namespace {

// Created at first use and kept until the process ends.
std::map<std::string, QCursor>& classCursors() {
  static std::map<std::string, QCursor> cursors;
  return cursors;
}

std::string classOf(const QWidget* w) { return w->metaObject()->className(); }

}  // namespace

void SetWndClassCursor(QWidget* window, const QCursor& cursor) {
  if (!window) return;
  const std::string name = classOf(window);
  classCursors()[name] = cursor;
  // Reaches only the widgets that exist now. One of the class created later keeps its own cursor
  // until the next call, though GetWndClassCursor already reports the class cursor for it.
  for (QWidget* w : QApplication::allWidgets())
    if (classOf(w) == name) w->setCursor(cursor);
}

QCursor GetWndClassCursor(QWidget* window) {
  if (!window) return QCursor();
  const auto it = classCursors().find(classOf(window));
  return it != classCursors().end() ? it->second : window->cursor();
}

// The saved cursor is read in the initialiser list, before the body replaces it.
CZelWaitCursor::CZelWaitCursor(QWidget* window, const QCursor& wait)
    : window_(window), saved_(GetWndClassCursor(window)) {
  SetWndClassCursor(window_, wait);
}

CZelWaitCursor::~CZelWaitCursor() { SetWndClassCursor(window_, saved_); }

}  // namespace zelmain
