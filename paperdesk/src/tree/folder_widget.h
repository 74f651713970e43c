#pragma once
// The Qt tree of the folder tree view, with the notifications the view
// takes from it: keys down and up (a handler that returns true consumes
// the key; Tab among them), the right button (which selects nothing),
// focus gained, and the begin and end of an in-place label edit (a begin
// handler may refuse the edit; the end handler gets the text, or none for
// a cancelled edit).  The eight folder pictures are drawn here.
#include <QPersistentModelIndex>
#include <QTreeWidget>

#include <functional>
#include <optional>
#include <string>

class QLineEdit;

namespace paperdesk::tree {

// The control number of the tree (the first pane's), for the scripts.
inline constexpr int kFolderTreeId = 59648;
// The longest name the label editor takes.
inline constexpr int kMaxLabelCharacters = 255;

enum FolderImage {
  ImageComputer, ImageFolder, ImageOpenFolder, ImageFolderCrossed,
  ImageLinkedComputers, ImageSharedFolder, ImageOpenSharedFolder, ImageSharedFolderCrossed,
  ImageCount
};
// An icon of picture `normal` with `selected` for the selected item.
QIcon folderIcon(int normal, int selected);

class FolderTreeWidget : public QTreeWidget {
 public:
  explicit FolderTreeWidget(QWidget* parent);

  struct Handlers {
    std::function<bool(int key)> keyDown;  // Qt key codes
    std::function<void(int key)> keyUp;
    std::function<void()> rightButton;
    std::function<void()> focusIn;
    std::function<bool(QTreeWidgetItem*)> beginEdit;
    std::function<void(QTreeWidgetItem*, const std::optional<std::string>&)> endEdit;
    // A drag of an item with the left button: begin (refusable), the
    // pointer's moves and the release, in screen pixels, with whether
    // Control is held.
    std::function<bool(QTreeWidgetItem*)> beginDrag;
    std::function<void(QPoint, bool)> dragMove;
    std::function<void(QPoint, bool)> dragEnd;
  } on;
  bool dragging() const { return dragging_; }

  // Opens the label editor on the item; false when it was refused.
  bool editLabel(QTreeWidgetItem* item);
  // The label editor while one is open.
  QLineEdit* labelEditor() const;
  // Ends the open label edit, keeping its text or cancelling it; false
  // without an editor.
  bool endLabelEdit(bool keep);
  QTreeWidgetItem* itemOfIndex(const QModelIndex& index) const { return itemFromIndex(index); }

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void showFocus(bool focused);

  QPersistentModelIndex pressed_;
  QPoint pressedAt_;
  bool dragging_ = false;
};

}  // namespace paperdesk::tree
