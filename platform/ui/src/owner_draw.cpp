// Owner-drawn menu items through a proxy of the application's style: it
// measures and paints the marked items of the menus made here through the
// owner's handlers, and leaves everything else to the style it wraps.
#include <plat/ui/owner_draw.h>

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "item_menu.h"

namespace plat::ui {

namespace {

constexpr const char* kOwnerDrawProperty = "plat.ui.ownerDraw";
constexpr const char* kStyleName = "plat.ui.ownerDrawStyle";

class OwnerDrawStyle : public QProxyStyle {
 public:
  explicit OwnerDrawStyle(OwnerDraw handlers) : handlers_(std::move(handlers)) { setObjectName(kStyleName); }
  void setHandlers(OwnerDraw handlers) { handlers_ = std::move(handlers); }

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    if (type == CT_MenuItem && handlers_.measure) {
      QSize measured;
      if (const QAction* a = ownerDrawn(widget); a && handlers_.measure(dataOf(a), &measured)) return measured;
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_MenuItem && handlers_.draw) {
      if (const QAction* a = ownerDrawn(widget)) {
        painter->save();
        const bool drawn = handlers_.draw(*painter, option->rect, dataOf(a), (option->state & State_Selected) != 0);
        painter->restore();
        if (drawn) return;
      }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }

 private:
  static const QAction* ownerDrawn(const QWidget* widget) {
    const auto* menu = dynamic_cast<const ItemMenu*>(widget);
    const QAction* a = menu ? menu->styledAction() : nullptr;
    return a && isOwnerDrawn(a) ? a : nullptr;
  }
  static int64_t dataOf(const QAction* a) { return itemDataOf(a); }

  OwnerDraw handlers_;
};

// The owner-draw style of the nearest window above the menu that has one.
QStyle* ownerStyleOf(const QWidget* menu) {
  for (const QWidget* w = menu->parentWidget(); w; w = w->parentWidget()) {
    if (auto* s = w->findChild<QStyle*>(kStyleName, Qt::FindDirectChildrenOnly)) return s;
  }
  return nullptr;
}

}  // namespace

bool isOwnerDrawn(const QAction* action) { return action && action->property(kOwnerDrawProperty).toBool(); }
void markOwnerDrawn(QAction* action) { action->setProperty(kOwnerDrawProperty, true); }

ItemMenu::ItemMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {
  // Before the menu measures its items: the owner's style when an item is its to draw.
  connect(this, &QMenu::aboutToShow, this, [this] {
    for (const QAction* a : actions()) {
      if (!isOwnerDrawn(a)) continue;
      if (QStyle* s = ownerStyleOf(this); s && style() != s) setStyle(s);
      return;
    }
  });
}

void ItemMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  styled_ = action;
}

void setOwnerDraw(QWidget* owner, OwnerDraw handlers) {
  if (auto* s = static_cast<OwnerDrawStyle*>(owner->findChild<QStyle*>(kStyleName, Qt::FindDirectChildrenOnly))) {
    s->setHandlers(std::move(handlers));
    return;
  }
  auto* s = new OwnerDrawStyle(std::move(handlers));
  s->setParent(owner);
}

}  // namespace plat::ui
