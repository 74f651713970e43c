#include <plat/ui/dialog_items.h>
#include <plat/ui/script_controls.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTreeWidget>

#include "script_internal.h"

namespace plat::ui::script {

namespace {

QTreeWidgetItem* itemAt(QTreeWidget* tree, const std::vector<int>& path) {
  QTreeWidgetItem* item = nullptr;
  for (size_t i = 0; i < path.size(); ++i) {
    const int n = path[i];
    if (i == 0) {
      item = n >= 0 && n < tree->topLevelItemCount() ? tree->topLevelItem(n) : nullptr;
    } else {
      item = item && n >= 0 && n < item->childCount() ? item->child(n) : nullptr;
    }
    if (!item) return nullptr;
  }
  return item;
}

void doubleClickAt(QWidget* w, QPoint at) {
  detail::clickAt(w, at);
  const QPointF local(at), global(w->mapToGlobal(at));
  QMouseEvent dbl(QEvent::MouseButtonDblClick, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &dbl);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// The point of row `index` in a list's viewport; none when there is no such row.
std::optional<QPoint> rowPoint(QWidget* control, int index, int column) {
  auto* view = qobject_cast<QAbstractItemView*>(control);
  if (!view || index < 0 || index >= view->model()->rowCount()) return std::nullopt;
  const QModelIndex at = view->model()->index(index, std::max(0, column));
  if (!at.isValid()) return std::nullopt;
  view->scrollTo(at);
  return view->visualRect(at).center();
}

}  // namespace

ControlDriver::ControlDriver(QWidget* window, int id) : id_(id) {
  if (window) {
    for (QWidget* w : window->findChildren<QWidget*>(QString::number(id))) {
      if (!control_ || (w->isVisible() && !control_->isVisible())) control_ = w;
    }
  }
  if (!control_) detail::fail("the window has no control " + std::to_string(id));
}

ControlDriver& ControlDriver::clickItem(int index, int column) {
  if (auto* tabs = qobject_cast<QTabBar*>(control_.data())) {
    if (index < 0 || index >= tabs->count()) return detail::fail("tab control " + std::to_string(id_) + " has no tab " + std::to_string(index)), *this;
    detail::clickAt(tabs, tabs->tabRect(index).center());
    return *this;
  }
  const auto at = rowPoint(control_, index, column);
  if (!at) return detail::fail("control " + std::to_string(id_) + " has no row " + std::to_string(index)), *this;
  detail::clickAt(static_cast<QAbstractItemView*>(control_.data())->viewport(), *at);
  return *this;
}

ControlDriver& ControlDriver::doubleClickItem(int index) {
  const auto at = rowPoint(control_, index, 0);
  if (!at) return detail::fail("control " + std::to_string(id_) + " has no row " + std::to_string(index)), *this;
  doubleClickAt(static_cast<QAbstractItemView*>(control_.data())->viewport(), *at);
  return *this;
}

ControlDriver& ControlDriver::toggleCheck(int index) {
  clickItem(index);
  if (control_) detail::keyTo(control_, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  return *this;
}

ControlDriver& ControlDriver::clickColumn(int column) {
  auto* tree = qobject_cast<QTreeWidget*>(control_.data());
  QHeaderView* header = tree ? tree->header() : nullptr;
  if (!header || header->isHidden() || column < 0 || column >= header->count()) {
    return detail::fail("control " + std::to_string(id_) + " has no column " + std::to_string(column)), *this;
  }
  const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
  QMouseEvent move(QEvent::MouseMove, QPointF(x, header->height() / 2), header->mapToGlobal(QPointF(x, header->height() / 2)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(header->viewport(), &move);
  detail::clickAt(header->viewport(), QPoint(x, header->height() / 2));
  return *this;
}

ControlDriver& ControlDriver::editLabel(int index, std::string_view text) {
  clickItem(index);
  if (!control_) return *this;
  detail::keyTo(control_, Qt::Key_F2);
  QLineEdit* edit = nullptr;
  for (QLineEdit* e : control_->findChildren<QLineEdit*>()) {
    if (e->isVisible()) edit = e;
  }
  if (!edit) return *this;  // the program refused the edit
  edit->selectAll();
  for (char c : text) {
    const QString s = QString(QChar(c));
    detail::keyTo(edit, c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : c, Qt::NoModifier, s);
  }
  detail::keyTo(edit, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  // The view takes the editor's text in a queued call.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  return *this;
}

ControlDriver& ControlDriver::clickTreeItem(const std::vector<int>& path) {
  auto* tree = qobject_cast<QTreeWidget*>(control_.data());
  QTreeWidgetItem* item = tree ? itemAt(tree, path) : nullptr;
  if (!item) return detail::fail("tree view " + std::to_string(id_) + " has no such item"), *this;
  tree->scrollToItem(item);
  detail::clickAt(tree->viewport(), tree->visualItemRect(item).center());
  return *this;
}

ControlDriver& ControlDriver::expandTreeItem(const std::vector<int>& path, bool expand) {
  clickTreeItem(path);
  if (control_) detail::keyTo(control_, expand ? Qt::Key_Right : Qt::Key_Left);
  return *this;
}

ControlDriver& ControlDriver::spin(int steps) {
  auto* arrows = qobject_cast<QScrollBar*>(control_.data());
  if (!arrows) return detail::fail("control " + std::to_string(id_) + " has no arrows"), *this;
  QStyleOptionSlider option;
  option.initFrom(arrows);
  option.orientation = arrows->orientation();
  option.minimum = arrows->minimum();
  option.maximum = arrows->maximum();
  option.sliderPosition = arrows->sliderPosition();
  option.sliderValue = arrows->value();
  option.upsideDown = arrows->invertedAppearance();
  option.subControls = QStyle::SC_All;
  // The arrow that raises the position for positive steps.
  const QStyle::SubControl part = steps > 0 ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine;
  const QPoint at = arrows->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, arrows).center();
  for (int i = 0; i < std::abs(steps); ++i) detail::clickAt(arrows, at);
  return *this;
}

int ControlDriver::itemCount() const {
  if (auto* tabs = qobject_cast<QTabBar*>(control_.data())) return tabs->count();
  if (auto* view = qobject_cast<QAbstractItemView*>(control_.data())) return view->model()->rowCount();
  return 0;
}

std::string ControlDriver::itemText(int index, int column) const {
  if (auto* tabs = qobject_cast<QTabBar*>(control_.data())) return tabs->tabText(index).toStdString();
  auto* view = qobject_cast<QAbstractItemView*>(control_.data());
  return view ? view->model()->index(index, column).data().toString().toStdString() : std::string();
}

bool ControlDriver::itemChecked(int index) const {
  auto* view = qobject_cast<QAbstractItemView*>(control_.data());
  return view && view->model()->index(index, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

int ControlDriver::current() const {
  if (auto* tabs = qobject_cast<QTabBar*>(control_.data())) return tabs->currentIndex();
  if (auto* arrows = qobject_cast<QScrollBar*>(control_.data())) return arrows->value();
  auto* view = qobject_cast<QAbstractItemView*>(control_.data());
  return view && view->currentIndex().isValid() ? view->currentIndex().row() : -1;
}

bool ControlDriver::treeItemExpanded(const std::vector<int>& path) const {
  auto* tree = qobject_cast<QTreeWidget*>(control_.data());
  QTreeWidgetItem* item = tree ? itemAt(tree, path) : nullptr;
  return item && item->isExpanded();
}

}  // namespace plat::ui::script
