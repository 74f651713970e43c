#include "folder_widget.h"

#include <plat/ui/metrics.h>

#include <QApplication>
#include <QHeaderView>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>

#include <array>

namespace paperdesk::tree {

namespace {

// --- the pictures: 18 x 17 pixels, pure blue standing for the clear parts -----------

constexpr int kImageWidth = 18, kImageHeight = 17;

void drawFolder(QPainter& p, bool open, QColor body) {
  p.setPen(QColor(96, 72, 0));
  p.setBrush(body.darker(115));
  p.drawRect(1, 3, 7, 3);  // the tab
  p.setBrush(body);
  if (open) {
    QPainterPath path;
    path.moveTo(1, 15);
    path.lineTo(4, 7);
    path.lineTo(17, 7);
    path.lineTo(14, 15);
    path.closeSubpath();
    p.drawRect(1, 5, 13, 10);
    p.setBrush(body.lighter(120));
    p.drawPath(path);
  } else {
    p.drawRect(1, 5, 15, 10);
  }
}

void drawComputer(QPainter& p, int x, int y, int w) {
  p.setPen(QColor(40, 40, 40));
  p.setBrush(QColor(200, 200, 200));
  p.drawRect(x, y, w, w * 3 / 4);
  p.setBrush(QColor(0, 128, 128));
  p.drawRect(x + 2, y + 2, w - 4, w * 3 / 4 - 4);
  p.setBrush(QColor(200, 200, 200));
  p.drawRect(x + w / 4, y + w * 3 / 4 + 1, w / 2, 2);
}

void drawCross(QPainter& p) {
  p.setPen(QPen(QColor(200, 0, 0), 2));
  p.drawLine(3, 4, 15, 15);
  p.drawLine(15, 4, 3, 15);
}

void drawHand(QPainter& p) {
  // The sharing hand under the folder.
  p.setPen(QColor(60, 40, 20));
  p.setBrush(QColor(240, 200, 150));
  p.drawRect(0, 13, 11, 3);
}

QPixmap picture(int n) {
  QImage img(kImageWidth, kImageHeight, QImage::Format_RGB32);
  img.fill(QColor(0, 0, 255));
  QPainter p(&img);
  const QColor yellow(240, 208, 80), teal(120, 200, 220);
  switch (n) {
    case ImageComputer: drawComputer(p, 2, 2, 14); break;
    case ImageFolder: drawFolder(p, false, yellow); break;
    case ImageOpenFolder: drawFolder(p, true, yellow); break;
    case ImageFolderCrossed:
      drawFolder(p, false, yellow.lighter(130));
      drawCross(p);
      break;
    case ImageLinkedComputers:
      drawComputer(p, 0, 1, 9);
      drawComputer(p, 8, 8, 9);
      p.setPen(QColor(40, 40, 40));
      p.drawLine(5, 10, 5, 14);
      p.drawLine(5, 14, 8, 14);
      break;
    case ImageSharedFolder:
      drawFolder(p, false, teal);
      drawHand(p);
      break;
    case ImageOpenSharedFolder:
      drawFolder(p, true, teal);
      drawHand(p);
      break;
    case ImageSharedFolderCrossed:
      drawFolder(p, false, teal.lighter(130));
      drawHand(p);
      drawCross(p);
      break;
    default: break;
  }
  p.end();
  QPixmap pm = QPixmap::fromImage(img);
  pm.setMask(pm.createMaskFromColor(QColor(0, 0, 255)));
  return pm;
}

const std::array<QPixmap, ImageCount>& pictures() {
  static const std::array<QPixmap, ImageCount> all = [] {
    std::array<QPixmap, ImageCount> a;
    for (int i = 0; i < ImageCount; ++i) a[size_t(i)] = picture(i);
    return a;
  }();
  return all;
}

// --- the label editor -------------------------------------------------------------------

class LabelDelegate : public QStyledItemDelegate {
 public:
  explicit LabelDelegate(FolderTreeWidget* tree) : QStyledItemDelegate(tree), tree_(tree) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QTreeWidgetItem* item = tree_->itemOfIndex(index);
    if (!item || (tree_->on.beginEdit && !tree_->on.beginEdit(item))) return nullptr;
    auto* edit = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
    if (edit) edit->setMaxLength(kMaxLabelCharacters);
    committed_.reset();
    return edit;
  }
  // The view renames the folder itself; the item's text stays for it to set.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) committed_ = edit->text().toStdString();
  }
  // The end is handled once the view has let the editor go, so that its
  // messages and a reopened editor do not run inside the view's own close.
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    QStyledItemDelegate::destroyEditor(editor, index);
    const QPersistentModelIndex at(index);
    const std::optional<std::string> text = committed_;
    committed_.reset();
    QPointer<FolderTreeWidget> tree = tree_;
    QMetaObject::invokeMethod(
        tree_,
        [tree, at, text] {
          QTreeWidgetItem* item = tree && at.isValid() ? tree->itemOfIndex(at) : nullptr;
          if (item && tree->on.endEdit) tree->on.endEdit(item, text);
        },
        Qt::QueuedConnection);
  }

 private:
  FolderTreeWidget* tree_;
  mutable std::optional<std::string> committed_;
};

}  // namespace

QIcon folderIcon(int normal, int selected) {
  QIcon icon;
  icon.addPixmap(pictures().at(size_t(normal)), QIcon::Normal);
  icon.addPixmap(pictures().at(size_t(selected)), QIcon::Selected);
  return icon;
}

FolderTreeWidget::FolderTreeWidget(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QString::number(kFolderTreeId));
  setHeaderHidden(true);
  setColumnCount(1);
  // Rows wider than the pane scroll sideways, as a tree control's do, rather
  // than being cut: a folder ten deep keeps its name in view.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  setRootIsDecorated(true);  // the buttons; the roots carry no lines of their own
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::EditKeyPressed);
  setIconSize(QSize(kImageWidth, kImageHeight));
  setItemDelegate(new LabelDelegate(this));
  setExpandsOnDoubleClick(true);
  showFocus(false);
}

bool FolderTreeWidget::editLabel(QTreeWidgetItem* item) {
  if (!item) return false;
  setCurrentItem(item);
  editItem(item, 0);
  return labelEditor() != nullptr;
}

QLineEdit* FolderTreeWidget::labelEditor() const {
  for (QLineEdit* e : viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) return e;
  return nullptr;
}

bool FolderTreeWidget::endLabelEdit(bool keep) {
  QLineEdit* editor = labelEditor();
  if (!editor) return false;
  QAbstractItemDelegate* d = itemDelegate();
  if (keep) emit d->commitData(editor);
  emit d->closeEditor(editor, keep ? QAbstractItemDelegate::SubmitModelCache : QAbstractItemDelegate::RevertModelCache);
  return true;
}

bool FolderTreeWidget::event(QEvent* e) {
  // Tab reaches the view's key handler before the focus chain takes it.
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && on.keyDown && on.keyDown(k->key())) return true;
  }
  return QTreeWidget::event(e);
}

void FolderTreeWidget::keyPressEvent(QKeyEvent* e) {
  if (on.keyDown && on.keyDown(e->key())) return;
  QTreeWidget::keyPressEvent(e);
}

void FolderTreeWidget::keyReleaseEvent(QKeyEvent* e) {
  if (on.keyUp) on.keyUp(e->key());
  QTreeWidget::keyReleaseEvent(e);
}

void FolderTreeWidget::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    if (on.rightButton) on.rightButton();
    return;
  }
  if (e->button() == Qt::LeftButton) {
    // Kept as an index: a rebuild of the tree meanwhile deletes the item.
    pressed_ = QPersistentModelIndex(indexAt(e->position().toPoint()));
    pressedAt_ = e->position().toPoint();
  }
  QTreeWidget::mousePressEvent(e);
}

void FolderTreeWidget::mouseMoveEvent(QMouseEvent* e) {
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  if (dragging_) {
    if (on.dragMove) on.dragMove(e->globalPosition().toPoint(), ctrl);
    return;
  }
  if ((e->buttons() & Qt::LeftButton) && pressed_.isValid() &&
      (e->position().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
    QTreeWidgetItem* item = itemFromIndex(pressed_);
    pressed_ = QPersistentModelIndex();
    if (item && on.beginDrag && on.beginDrag(item)) {
      dragging_ = true;
      // The viewport takes the pointer: the scroll area's own window passes
      // no mouse event on, so a grab on it would leave the drag stuck at
      // its first step with the drop never made.
      viewport()->grabMouse();
      if (on.dragMove) on.dragMove(e->globalPosition().toPoint(), ctrl);
      return;
    }
  }
  QTreeWidget::mouseMoveEvent(e);
}

void FolderTreeWidget::mouseReleaseEvent(QMouseEvent* e) {
  pressed_ = QPersistentModelIndex();
  if (dragging_ && e->button() == Qt::LeftButton) {
    dragging_ = false;
    viewport()->releaseMouse();
    if (on.dragEnd) on.dragEnd(e->globalPosition().toPoint(), e->modifiers() & Qt::ControlModifier);
    return;
  }
  QTreeWidget::mouseReleaseEvent(e);
}

void FolderTreeWidget::showFocus(bool focused) {
  // The selected folder is marked in the style's highlight while the tree
  // has the keyboard focus, and in the button face colour without it, so
  // that the user sees where the keys go.
  QPalette p = QApplication::palette(this);
  if (!focused) {
    namespace m = plat::ui::metrics;
    const auto colour = [](int index) {
      const unsigned c = m::systemColour(index);
      return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    };
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
      p.setColor(g, QPalette::Highlight, colour(m::COLOR_BTNFACE));
      p.setColor(g, QPalette::HighlightedText, colour(m::COLOR_WINDOWTEXT));
    }
  }
  setPalette(p);
}

void FolderTreeWidget::focusInEvent(QFocusEvent* e) {
  showFocus(true);
  QTreeWidget::focusInEvent(e);
  if (on.focusIn) on.focusIn();
}

void FolderTreeWidget::focusOutEvent(QFocusEvent* e) {
  showFocus(false);
  QTreeWidget::focusOutEvent(e);
}

}  // namespace paperdesk::tree
