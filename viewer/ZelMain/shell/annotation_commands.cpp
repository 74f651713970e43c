// The edit modes of the page view (drag, area, annotation, bookmark) and
// the annotation commands: cut, copy, paste and delete of the selected
// items, their stacking order, the drawing tools, showing annotations or
// editing the header or footer, and the selected item's properties.  The
// editing itself is the page view's; the frame calls it and repaints.  The
// menu bar holds the annotation menu, or in the bookmark view the bookmark
// menu in its place.
#include <plat/text.h>
#include <zelcmn/settings.h>
#include <zelmain/page_scroll.h>
#include <zelmain/thumb_ctrl.h>

#include <QMenuBar>

#include "cfg_texts.h"
#include "main_frame.h"

namespace zelmain {

namespace {

constexpr int kAnnotationMenuSlot = 17, kBookmarkMenuSlot = 19;
constexpr int32_t kStampKind = 9;

// Whether the item opens that menu.
bool opens(const QAction* a, const QMenu* menu) { return menu && a->menu() == menu; }

}  // namespace

void CMainFrame::ChangeEditMode(int mode) {
  if (m_nEditMode == 1 && mode != 1) {
    if (m_bAntBarHiddenByDrag) ShowBar(kAntBar, true);
    if (m_bImgBarHiddenByDrag) ShowBar(kImgBar, true);
    m_bAntBarHiddenByDrag = m_bImgBarHiddenByDrag = 0;
  } else if (m_nEditMode != 1 && mode == 1) {
    m_bAntBarHiddenByDrag = BarVisible(kAntBar) ? 1 : 0;
    if (m_bAntBarHiddenByDrag) ShowBar(kAntBar, false);
    m_bImgBarHiddenByDrag = BarVisible(kImgBar) ? 1 : 0;
    if (m_bImgBarHiddenByDrag) ShowBar(kImgBar, false);
  }
  m_nEditMode = mode;
  if (QWidget* view = PageView()) ZelImgSetEditMode(view, mode);
  UpdateAnnotationMenu();
  RefreshStatus();
}

void CMainFrame::UpdateAnnotationMenu() {
  ZelMenuLst* top = settings_.Cfg.Menus[0];
  const QString antCaption = QString::fromStdString(GetMenuCaption(top, "MenuAnnotation"));
  const QString bkCaption = QString::fromStdString(GetMenuCaption(top, "MenuBookmark"));
  QMenu* antMenu = texts_.GetMenuHandle(kAnnotationMenuSlot);
  QMenu* bkMenu = texts_.GetMenuHandle(kBookmarkMenuSlot);
  QMenuBar* bar = menuBar();
  const auto same = [](const QAction* a, const QString& caption) {
    return !caption.isEmpty() && a->text().compare(caption, Qt::CaseInsensitive) == 0;
  };
  QList<QAction*> items = bar->actions();
  for (int pos = 0; pos < items.size(); ++pos)
    if (same(items[pos], antCaption)) m_nAntMenuPos = m_nBkMenuPos = pos;
  const bool bookmarks = BookmarkView();
  bool inPlace = false;
  for (QAction* a : items) {
    if (same(a, antCaption)) {
      if (bookmarks) bar->removeAction(a);
      else inPlace = true;
    } else if (same(a, bkCaption)) {
      if (bookmarks) inPlace = true;
      else bar->removeAction(a);
    }
  }
  if (inPlace) return;
  // The item the cfg menu bar was built with goes back in.
  QMenu* wanted = bookmarks ? bkMenu : antMenu;
  QAction* item = nullptr;
  if (QMenu* built = texts_.GetMenuHandle(0))
    for (QAction* a : built->actions())
      if (opens(a, wanted)) item = a;
  if (!item) return;
  items = bar->actions();
  const int pos = bookmarks ? m_nBkMenuPos : m_nAntMenuPos;
  bar->insertAction(pos >= 0 && pos < items.size() ? items[pos] : nullptr, item);
}

void CMainFrame::SetAnnotationTarget(int target) {
  ZelPageScrollInfo i{};
  i.antEditMode = target;
  i.flags = zelpsi::AntEditMode;
  if (QWidget* view = PageView()) ZelPageScrollSetInfo(view, &i);
  ZelThumbInfo t{};
  t.antMode = target;
  t.flags = zelthumb::AntMode;
  if (QWidget* thumbs = Thumbnails()) ZelThumbCtrlSetInfo(thumbs, &t);
}

void CMainFrame::AnnotationTool(int32_t kind) {
  ZelImgHandle* stamp = nullptr;
  if (kind == kStampKind && !(stamp = EnsureStamp())) return;
  ChangeEditMode(3);
  QWidget* view = PageView();
  if (CreatingKind() == kind) {
    ZelImgStartCreationAnnotation(view, kNoAntKind);
  } else {
    if (stamp) {
      ZelPageScrollSetStampHandle(view, stamp);
      ZelPageScrollRedrawForAnt(view);
    }
    ZelImgStartCreationAnnotation(view, kind);
  }
  RefreshStatus();
}

void CMainFrame::RegisterAnnotationCommands() {
  using Ui = plat::ui::CommandUi;
  // An operation of the page view on the selected items: repainted when it
  // succeeds.
  const auto selectionCommand = [this](int32_t (*operation)(QWidget*), bool refresh) {
    return [this, operation, refresh] {
      StopAutoPaging();
      QWidget* view = PageView();
      if (view && operation(view) == 0) ZelPageScrollRedrawForAnt(view);
      if (refresh) RefreshStatus();
    };
  };
  const auto selectionRule = [this](Ui& ui) { SetCommandState(ui, !BookmarkView() && SelectedItems() > 0, false, false); };
  onCommand(32884, selectionCommand(ZelImgDeleteSelectedAnt, false));
  onCommand(32869, selectionCommand(ZelImgCutSelectedAnt, true));
  onCommand(32870, selectionCommand(ZelImgCopySelectedAnt, true));
  onCommand(32871, selectionCommand(ZelImgPasteSelectedAnt, true));
  for (const int id : {32884, 32869, 32870}) onUpdate(id, selectionRule);
  onUpdate(32871, [this](Ui& ui) {
    SetCommandState(ui, !BookmarkView() && AnnotationTarget() != 0 && PasteAvailable(), false, false);
  });

  onCommand(32812, [this] {
    SetAnnotationTarget(AnnotationTarget() == 0 ? 1 : 0);
    RefreshStatus();
  });
  onUpdate(32812, [this](Ui& ui) {
    const bool check = AnnotationTarget() == 1 && !BookmarkView();
    SetCommandState(ui, PageShown() && !BookmarkView(), check, check);
  });

  const auto orderCommand = [this](int32_t (*operation)(QWidget*)) {
    return [this, operation] {
      QWidget* view = PageView();
      if (view && operation(view) == 0) ZelPageScrollRedrawForAnt(view);
      RefreshStatus();
    };
  };
  onCommand(32847, orderCommand(ZelImgMoveAntItemToForward));
  onCommand(32848, orderCommand(ZelImgMoveAntItemToBackward));
  onCommand(32939, orderCommand(ZelImgMoveAntItemToTop));
  onCommand(32940, orderCommand(ZelImgMoveAntItemToLast));
  for (const int id : {32847, 32848, 32939, 32940})
    onUpdate(id, [this](Ui& ui) {
      SetCommandState(ui, PageShown() && AnnotationTarget() != 0 && SelectedItems() > 0 && !BookmarkView(), false,
                      false);
    });

  // The tools: disabled in the bookmark view, else over a shown page whose
  // annotations show; checked while their kind is being created.
  const auto toolAllowed = [this] { return !BookmarkView() && PageShown() && AnnotationTarget() != 0; };
  const struct {
    int id;
    int32_t kind;
  } tools[] = {{32817, 1}, {32818, 2}, {32819, 3}, {32854, 4}, {32821, 5},  {32822, 6},
               {32823, 8}, {32856, 7}, {32825, 9}, {32826, 10}, {32827, 11}, {32909, 13}};
  for (const auto& t : tools) {
    onCommand(t.id, [this, kind = t.kind] { AnnotationTool(kind); });
    onUpdate(t.id, [this, toolAllowed, kind = t.kind](Ui& ui) {
      const bool on = toolAllowed();
      const bool check = on && CreatingKind() == kind;
      SetCommandState(ui, on, check, check);
    });
  }
  // Header (2) and footer (3) editing: chosen again, the page's own
  // annotations (1) are edited.
  for (const auto& [id, target] : {std::pair{32828, 2}, std::pair{32883, 3}}) {
    onCommand(id, [this, target] {
      ChangeEditMode(3);
      SetAnnotationTarget(AnnotationTarget() == target ? 1 : target);
      RefreshStatus();
    });
    onUpdate(id, [this, toolAllowed, target](Ui& ui) {
      const bool on = toolAllowed();
      const bool check = on && AnnotationTarget() == target;
      SetCommandState(ui, on, check, check);
    });
  }

  onCommand(32829, [this] {
    QWidget* view = PageView();
    if (view && ZelImgSetSelectedAntTextProperty(view) == 0) ZelPageScrollRedrawForAnt(view);
    RefreshStatus();
  });
  onUpdate(32829, [this](Ui& ui) {
    const int32_t k = SelectedItemKind();
    SetCommandState(ui, PageShown() && !BookmarkView() && (k == 1 || k == 7 || k == 10 || k == 11), false, false);
  });
  onCommand(32851, [this] {
    QWidget* view = PageView();
    if (!view) return;
    if (SelectedItemKind() == kStampKind) {
      ZelImgHandle* stamp = EnsureStamp();
      if (!stamp) return;
      ZelPageScrollSetStampHandle(view, stamp);
    }
    ZelPageScrollRedrawForAnt(view);
    if (ZelImgSetSelectedAntDrawProperty(view) == 0) ZelPageScrollRedrawForAnt(view);
    RefreshStatus();
  });
  onUpdate(32851, [this](Ui& ui) {
    const int32_t k = SelectedItemKind();
    SetCommandState(ui, PageShown() && !BookmarkView() && k != 1 && k != 10 && k != 11 && k != kNoAntKind, false,
                    false);
  });
  UpdateAnnotationMenu();
}

}  // namespace zelmain
