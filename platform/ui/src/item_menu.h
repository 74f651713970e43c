#pragma once
// The menus this layer makes: a QMenu that remembers the item whose style
// option it filled last, so that the owner-draw style knows which item it
// measures or paints, and that takes its owner's owner-draw style before
// it opens.
#include <QMenu>

namespace plat::ui {

class ItemMenu : public QMenu {
 public:
  explicit ItemMenu(const QString& title = {}, QWidget* parent = nullptr);
  // The item whose option was filled last (it is being measured or painted).
  const QAction* styledAction() const { return styled_; }

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

 private:
  mutable const QAction* styled_ = nullptr;
};

// Whether the action is an owner-drawn item.
bool isOwnerDrawn(const QAction* action);
void markOwnerDrawn(QAction* action);
// The item's data (MenuItem::data).
int64_t itemDataOf(const QAction* action);

}  // namespace plat::ui
