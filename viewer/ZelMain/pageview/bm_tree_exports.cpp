// The ZelBmTree exports (ZelBmTreeIsVisible and ZelBmTreeWndSetParent are
// the window operations of several names).
#include <plat/export.h>
#include <plat/ui/window_handle.h>
#include <zelmain/bm_tree.h>

#include <algorithm>

#include "bm_tree_ctrl.h"

using zelmain::bmTreeOf;
using zelmain::CZelBookmarkTree;

// Returns null when the parent handle belongs to no widget. The edges may come in either order:
// left 200 and right 50 give x 50 and width 150. Without a rectangle the window keeps its default
// geometry.
NV_ENTRY QWidget* ZelBmTreeCreateWnd(plat::message::HWND parent, const RECT* rect, int32_t) {
  return plat::guardedEntry<QWidget*>(nullptr, [&]() -> QWidget* {
    QWidget* p = plat::ui::widgetOf(parent);
    if (!p) return nullptr;
    auto* t = new CZelBookmarkTree(p);
    if (rect) {
      const int l = std::min(rect->left, rect->right), r = std::max(rect->left, rect->right);
      const int top = std::min(rect->top, rect->bottom), b = std::max(rect->top, rect->bottom);
      t->setGeometry(l, top, r - l, b - top);
    }
    t->show();
    return t;
  });
}

NV_ENTRY plat::message::HWND ZelBmTreeGetHwnd(QWidget* tree) {
  return plat::guardedEntry<plat::message::HWND>(0, [&]() -> plat::message::HWND {
    return bmTreeOf(tree) ? plat::ui::handleOf(tree) : 0;
  });
}

// Returns 0 whether or not the size was changed, so the result tells a caller nothing.
NV_ENTRY int32_t ZelBmTreeChangeWndSize(QWidget* tree, const RECT* rect) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelBookmarkTree* t = bmTreeOf(tree);
    if (!t || !rect) return 0;
    const int l = std::min(rect->left, rect->right), r = std::max(rect->left, rect->right);
    const int top = std::min(rect->top, rect->bottom), b = std::max(rect->top, rect->bottom);
    t->setGeometry(l, top, r - l, b - top);
    t->update();
    return 0;
  });
}

NV_ENTRY int32_t ZelBmTreeGetCurrentBkItem(QWidget* tree, ZelBkItem** item) {
  return plat::guardedEntry<int32_t>(-1, [&]() -> int32_t {
    // Cleared before the checks, so a failed call never leaves an old pointer behind. The result
    // is -1 for a wrong window or a null `item`, -2 for a tree without nodes, and 0 with a null
    // item when nothing is selected.
    if (item) *item = nullptr;
    CZelBookmarkTree* t = bmTreeOf(tree);
    if (!t || !item) return -1;
    return t->Ctrl()->CurrentItem(*item) ? 0 : -2;
  });
}

NV_ENTRY int32_t ZelBmTreeSetImageHandle(QWidget* tree, ZelImgHandle* image) {
  return plat::guardedEntry<int32_t>(-1, [&]() -> int32_t {
    CZelBookmarkTree* t = bmTreeOf(tree);
    return t ? t->Ctrl()->SetImage(image) : -1;
  });
}

NV_ENTRY void ZelBmTreeWndRedraw(QWidget* tree) {
  plat::guardedEntry([&] {
    // The tree paints in its viewport, so that is the widget to repaint, at once rather than with
    // the next paint event.
    if (CZelBookmarkTree* t = bmTreeOf(tree)) t->Ctrl()->viewport()->repaint();
  });
}

NV_ENTRY void ZelBmTreeWndShow(QWidget* tree, int32_t show) {
  plat::guardedEntry([&] {
    if (CZelBookmarkTree* t = bmTreeOf(tree)) {
      // Keeps the showing of the tree from activating its window.
      t->setAttribute(Qt::WA_ShowWithoutActivating, true);
      t->setVisible(show != 0);
    }
  });
}

NV_ENTRY int32_t ZelBmTreeSetFont(QWidget* tree, const LOGFONTA* font) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    CZelBookmarkTree* t = bmTreeOf(tree);
    if (!t) return 0;
    // The result is 1 for any valid tree, even when the font is null or SetLogFont refuses it.
    if (font) t->Ctrl()->SetLogFont(*font);
    return 1;
  });
}
