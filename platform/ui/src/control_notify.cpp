// Qt's signals of the controls turned into the notices.  Label edits go
// through a delegate that asks before making the editor and before taking
// its text; expanding is refused by folding the item back at once, an
// up-down step by putting the slider back before the value moves.
#include <plat/ui/control_notify.h>
#include <plat/ui/scroll_bar.h>
#include <plat/ui/dialog_items.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTreeWidget>

#include <map>
#include <memory>

namespace plat::ui {

namespace {

using Handler = std::function<bool(const Notification&)>;

// The handlers of one control, kept as a child of it.
class Notices : public QObject {
 public:
  explicit Notices(QWidget* control) : QObject(control), id(controlId(control)) {
    setObjectName(QStringLiteral("plat.ui.notices"));
  }
  bool send(Notification n) const {
    n.id = id;
    auto it = handlers.find(n.code);
    return it != handlers.end() && it->second(n);
  }
  int id;
  std::map<int, Handler> handlers;
};

class LabelDelegate : public QStyledItemDelegate {
 public:
  LabelDelegate(QTreeWidget* view, Notices* notices) : QStyledItemDelegate(view), view_(view), notices_(notices) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (notices_->send({.code = lvn::BeginLabelEdit, .item = index.row(), .column = index.column()})) return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    const std::string text = edit ? edit->text().toStdString() : std::string();
    if (notices_->send({.code = lvn::EndLabelEdit, .item = index.row(), .column = index.column(), .text = text})) return;
    QStyledItemDelegate::setModelData(editor, model, index);
  }

 private:
  QTreeWidget* view_;
  Notices* notices_;
};

int rowOf(QTreeWidget* view, QTreeWidgetItem* item) { return item ? view->indexOfTopLevelItem(item) : -1; }

// Connects the control's signals once, the first time a handler is set.
void wire(QWidget* control, Notices* n) {
  if (auto* view = qobject_cast<QTreeWidget*>(control)) {
    const bool isList = !view->property(kTreeViewProperty).toBool();
    QObject::connect(view, &QTreeWidget::currentItemChanged, n, [view, n, isList](QTreeWidgetItem* now, QTreeWidgetItem*) {
      if (isList) {
        n->send({.code = lvn::ItemChanged, .item = rowOf(view, now)});
      } else {
        n->send({.code = tvn::SelChanged, .treeItem = now});
      }
    });
    // A check box changed: the model tells the role, so text edits do not count.
    QObject::connect(view->model(), &QAbstractItemModel::dataChanged, n,
                     [view, n](const QModelIndex& at, const QModelIndex&, const QList<int>& roles) {
                       if (at.column() != 0 || !roles.contains(Qt::CheckStateRole)) return;
                       QTreeWidgetItem* item = view->itemFromIndex(at);
                       if (!item) return;
                       n->send({.code = lvn::ItemChanged,
                                .item = rowOf(view, item),
                                .checked = item->checkState(0) == Qt::Checked});
                     });
    view->header()->setSectionsClickable(true);  // list view headers take clicks
    QObject::connect(view->header(), &QHeaderView::sectionClicked, n,
                     [n](int column) { n->send({.code = lvn::ColumnClick, .column = column}); });
    QObject::connect(view, &QTreeWidget::itemDoubleClicked, n,
                     [view, n](QTreeWidgetItem* item, int) { n->send({.code = nm::DblClk, .item = rowOf(view, item), .treeItem = item}); });
    auto fold = [view, n](QTreeWidgetItem* item, bool expand) {
      if (!n->send({.code = tvn::ItemExpanding, .treeItem = item, .expand = expand})) return;
      const QSignalBlocker quiet(view);
      item->setExpanded(!expand);
    };
    QObject::connect(view, &QTreeWidget::itemExpanded, n, [fold](QTreeWidgetItem* item) { fold(item, true); });
    QObject::connect(view, &QTreeWidget::itemCollapsed, n, [fold](QTreeWidgetItem* item) { fold(item, false); });
    view->setItemDelegate(new LabelDelegate(view, n));
  } else if (auto* tabs = qobject_cast<QTabBar*>(control)) {
    QObject::connect(tabs, &QTabBar::currentChanged, n, [n](int index) { n->send({.code = tcn::SelChange, .item = index}); });
  } else if (auto* arrows = qobject_cast<QScrollBar*>(control)) {
    QObject::connect(arrows, &QAbstractSlider::actionTriggered, n, [arrows, n](int action) {
      int delta = 0;
      if (action == QAbstractSlider::SliderSingleStepAdd) delta = 1;
      if (action == QAbstractSlider::SliderSingleStepSub) delta = -1;
      // Up-down arrows raise with the upper arrow, the scroll bar's "sub" one.
      if (dynamic_cast<UpDownArrows*>(arrows)) delta = -delta;
      if (delta != 0 && n->send({.code = udn::DeltaPos, .delta = delta})) arrows->setSliderPosition(arrows->value());
    });
  }
}

}  // namespace

void onNotify(QWidget* control, int code, std::function<bool(const Notification&)> handler) {
  if (!control) return;
  auto* n = control->findChild<Notices*>(QStringLiteral("plat.ui.notices"), Qt::FindDirectChildrenOnly);
  if (!n) {
    n = new Notices(control);
    wire(control, n);
  }
  n->handlers[code] = std::move(handler);
}

}  // namespace plat::ui
