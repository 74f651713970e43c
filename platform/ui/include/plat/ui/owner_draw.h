#pragma once
// Menu items that their owner measures and draws, as Win32's owner-drawn
// items with WM_MEASUREITEM and WM_DRAWITEM: a menu item made with
// `ownerDraw` (<plat/ui/popup_menu.h>) asks the handlers set on the window
// that owns its menu (a pop-up's owner, the window of a menu bar, through
// the menus' parents) for its size and its picture, given the item's data.
// An item whose handler declines, or that hangs under no window with
// handlers, is measured and drawn as any other.  Menus made through this
// layer only (the menu bars, pop-ups and sub-menus of <plat/ui/menu.h>).
#include <plat/export.h>

#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>

class QPainter;
class QWidget;

namespace plat::ui {

struct OwnerDraw {
  // The item's size; false: measured as any other item.
  std::function<bool(int64_t data, QSize* size)> measure;
  // Paints the whole item rectangle (`selected`: it is highlighted); false:
  // drawn as any other item.  The painter's state is restored afterwards.
  std::function<bool(QPainter& painter, const QRect& rect, int64_t data, bool selected)> draw;
};

// The handlers of the owner-drawn items of `owner`'s menus; set again, they
// replace the earlier ones.
PLAT_EXPORT void setOwnerDraw(QWidget* owner, OwnerDraw handlers);

}  // namespace plat::ui
