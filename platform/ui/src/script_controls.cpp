#include <plat/ui/dialog_items.h>
#include <plat/ui/grid.h>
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

#include <algorithm>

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

Grid* gridOf(QWidget* w) { return dynamic_cast<Grid*>(w); }

// The centre of a grid cell in the widget under it (a header's viewport or
// the cells' viewport), the cell scrolled into view first.
std::optional<std::pair<QWidget*, QPoint>> gridPoint(Grid* grid, int row, int column) {
  if (!grid || row < 0 || column < 0 || row >= grid->rows() || column >= grid->cols()) return std::nullopt;
  grid->showCell(row, column);
  const int x = column == 0 ? grid->verticalHeader()->width() / 2
                            : grid->columnViewportPosition(column - 1) + grid->columnWidth(column - 1) / 2;
  const int y = row == 0 ? grid->horizontalHeader()->height() / 2
                         : grid->rowViewportPosition(row - 1) + grid->QTableView::rowHeight(row - 1) / 2;
  if (row == 0 && column == 0) return std::nullopt;
  if (row == 0) return std::pair<QWidget*, QPoint>{grid->horizontalHeader()->viewport(), {x, y}};
  if (column == 0) return std::pair<QWidget*, QPoint>{grid->verticalHeader()->viewport(), {x, y}};
  return std::pair<QWidget*, QPoint>{grid->viewport(), {x, y}};
}

void mouseTo(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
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
  if (Grid* grid = gridOf(control_)) {
    const auto at = gridPoint(grid, index, column);
    if (!at) return detail::fail("grid " + std::to_string(id_) + " has no cell " + std::to_string(index) + "," + std::to_string(column)), *this;
    detail::clickAt(at->first, at->second);
    return *this;
  }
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

ControlDriver& ControlDriver::doubleClickCell(int row, int column) {
  const auto at = gridPoint(gridOf(control_), row, column);
  if (!at) return detail::fail("grid " + std::to_string(id_) + " has no cell " + std::to_string(row) + "," + std::to_string(column)), *this;
  doubleClickAt(at->first, at->second);
  return *this;
}

ControlDriver& ControlDriver::dragCells(int row1, int column1, int row2, int column2) {
  Grid* grid = gridOf(control_);
  const auto from = gridPoint(grid, row1, column1), to = gridPoint(grid, row2, column2);
  if (!from || !to) return detail::fail("grid " + std::to_string(id_) + " has no such cells"), *this;
  mouseTo(from->first, QEvent::MouseButtonPress, from->second, Qt::LeftButton, Qt::LeftButton);
  const QPoint over = to->first->mapTo(grid, to->second), there = from->first->mapFrom(grid, over);
  mouseTo(from->first, QEvent::MouseMove, there, Qt::NoButton, Qt::LeftButton);
  mouseTo(from->first, QEvent::MouseButtonRelease, there, Qt::LeftButton, Qt::NoButton);
  return *this;
}

ControlDriver& ControlDriver::press(int virtualKey, bool shift, bool ctrl, std::string_view text) {
  if (!control_) return *this;
  const Qt::KeyboardModifiers mods = (shift ? Qt::ShiftModifier : Qt::NoModifier) | (ctrl ? Qt::ControlModifier : Qt::NoModifier);
  detail::keyTo(control_, detail::qtKey(virtualKey), mods, QString::fromUtf8(text.data(), int(text.size())));
  return *this;
}

ControlDriver& ControlDriver::toggleCheck(int index) {
  clickItem(index);
  if (control_) detail::keyTo(control_, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  return *this;
}

ControlDriver& ControlDriver::clickColumn(int column) {
  if (gridOf(control_)) return clickItem(0, column);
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
  return typeLabel(text);
}

ControlDriver& ControlDriver::editTreeLabel(const std::vector<int>& path, std::string_view text) {
  clickTreeItem(path);
  return typeLabel(text);
}

ControlDriver& ControlDriver::typeLabel(std::string_view text) {
  if (!control_) return *this;
  detail::keyTo(control_, Qt::Key_F2);
  QLineEdit* edit = nullptr;
  for (QLineEdit* e : control_->findChildren<QLineEdit*>()) {
    if (e->isVisible()) edit = e;
  }
  if (!edit) return *this;  // the program refused the edit
  edit->selectAll();
  // An empty text clears the label as a user would.
  if (text.empty()) detail::keyTo(edit, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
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
  // Positive steps click the upper arrow of up-down arrows (the right one
  // of a horizontal bar), as a person raising the number does.
  const bool raise = steps > 0;
  const bool upper = arrows->orientation() == Qt::Vertical ? raise : !raise;
  const QStyle::SubControl part = upper ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine;
  const QPoint at = arrows->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, arrows).center();
  for (int i = 0; i < std::abs(steps); ++i) detail::clickAt(arrows, at);
  return *this;
}

int ControlDriver::itemCount() const {
  if (Grid* grid = gridOf(control_)) return grid->rows();
  if (auto* tabs = qobject_cast<QTabBar*>(control_.data())) return tabs->count();
  if (auto* view = qobject_cast<QAbstractItemView*>(control_.data())) return view->model()->rowCount();
  return 0;
}

std::string ControlDriver::itemText(int index, int column) const {
  if (Grid* grid = gridOf(control_)) return grid->text(index, column);
  if (auto* tabs = qobject_cast<QTabBar*>(control_.data())) return tabs->tabText(index).toStdString();
  auto* view = qobject_cast<QAbstractItemView*>(control_.data());
  return view ? view->model()->index(index, column).data().toString().toStdString() : std::string();
}

bool ControlDriver::itemChecked(int index) const {
  auto* view = qobject_cast<QAbstractItemView*>(control_.data());
  return view && view->model()->index(index, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

int ControlDriver::currentColumn() const {
  Grid* grid = gridOf(control_);
  return grid ? grid->col() : -1;
}

int ControlDriver::current() const {
  if (Grid* grid = gridOf(control_)) return grid->row();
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


namespace {

// The style's picture of a scroll bar or slider as it stands.
QStyleOptionSlider sliderOption(QAbstractSlider* c) {
  QStyleOptionSlider o;
  o.initFrom(c);
  o.orientation = c->orientation();
  o.minimum = c->minimum();
  o.maximum = c->maximum();
  o.sliderPosition = c->sliderPosition();
  o.sliderValue = c->value();
  o.singleStep = c->singleStep();
  o.pageStep = c->pageStep();
  o.subControls = QStyle::SC_All;
  if (qobject_cast<QScrollBar*>(c)) {
    o.upsideDown = c->invertedAppearance();
  } else {
    o.upsideDown = c->orientation() == Qt::Horizontal ? c->invertedAppearance() : !c->invertedAppearance();
  }
  return o;
}

struct SliderParts {
  QRect groove, handle;
};

SliderParts partsOf(QAbstractSlider* c, const QStyleOptionSlider& o) {
  QStyle* s = c->style();
  if (qobject_cast<QScrollBar*>(c)) {
    return {s->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarGroove, c),
            s->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSlider, c)};
  }
  return {s->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderGroove, c),
          s->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, c)};
}

}  // namespace

bool clickScrollPart(QAbstractSlider* control, ScrollPart part) {
  if (!control) return detail::fail("no scroll bar or slider"), false;
  const QStyleOptionSlider o = sliderOption(control);
  const bool lower = part == ScrollPart::LineUp || part == ScrollPart::PageUp;
  QPoint at;
  if (qobject_cast<QScrollBar*>(control)) {
    QStyle::SubControl sc = part == ScrollPart::LineUp     ? QStyle::SC_ScrollBarSubLine
                            : part == ScrollPart::LineDown ? QStyle::SC_ScrollBarAddLine
                            : part == ScrollPart::PageUp   ? QStyle::SC_ScrollBarSubPage
                                                           : QStyle::SC_ScrollBarAddPage;
    const QRect r = control->style()->subControlRect(QStyle::CC_ScrollBar, &o, sc, control);
    if (r.isEmpty()) return detail::fail("the scroll bar shows no such part"), false;
    at = r.center();
  } else {
    if (part == ScrollPart::LineUp || part == ScrollPart::LineDown) return detail::fail("a slider has no arrows"), false;
    const SliderParts p = partsOf(control, o);
    // The side of the thumb that holds the lower positions.
    const bool lowFirst = !o.upsideDown;
    const bool before = lower == lowFirst;
    if (o.orientation == Qt::Horizontal) {
      at = QPoint(before ? (p.groove.left() + p.handle.left()) / 2 : (p.handle.right() + p.groove.right()) / 2,
                  p.handle.center().y());
    } else {
      at = QPoint(p.handle.center().x(),
                  before ? (p.groove.top() + p.handle.top()) / 2 : (p.handle.bottom() + p.groove.bottom()) / 2);
    }
  }
  detail::clickAt(control, at);
  return true;
}

bool dragThumb(QAbstractSlider* control, int to, int steps) {
  if (!control) return detail::fail("no scroll bar or slider"), false;
  const QStyleOptionSlider o = sliderOption(control);
  const SliderParts p = partsOf(control, o);
  const bool horizontal = o.orientation == Qt::Horizontal;
  const int span = horizontal ? p.groove.width() - p.handle.width() : p.groove.height() - p.handle.height();
  if (span <= 0 || p.handle.isEmpty()) return detail::fail("the thumb cannot move"), false;
  auto pixel = [&](int v) { return QStyle::sliderPositionFromValue(o.minimum, o.maximum, v, span, o.upsideDown); };
  const QPoint start = p.handle.center();
  const int delta = pixel(std::clamp(to, o.minimum, o.maximum)) - pixel(o.sliderPosition);
  const QPoint end = horizontal ? start + QPoint(delta, 0) : start + QPoint(0, delta);
  mouseTo(control, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    mouseTo(control, QEvent::MouseMove, start + (end - start) * i / steps, Qt::NoButton, Qt::LeftButton);
  }
  mouseTo(control, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
  return true;
}

}  // namespace plat::ui::script
