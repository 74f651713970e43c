// The edit modes of the page view (drag, area, annotation, bookmark) and
// the annotation commands: cut, copy, paste and delete of the selected
// items, their stacking order, the drawing tools, showing annotations or
// editing the header or footer, and the selected item's properties.  The
// editing itself is the page view's; the frame calls it and repaints.  The
// menu bar holds the annotation menu, or in the bookmark view the bookmark
// menu in its place.
#include <plat/text.h>
#include <plat/ui/cursors.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/document.h>
#include <zelcmn/page_edit.h>
#include <zelmain/bm_tree.h>
#include <zelcmn/settings.h>
#include <zelmain/page_scroll.h>
#include <zelmain/thumb_ctrl.h>

#include <QMenuBar>

#include "cfg_texts.h"
#include "frame_wnd.h"
#include "left_wnd.h"
#include "edit_modes.h"
#include "main_frame.h"

namespace zelmain {

namespace {

// Switches the page view between its edit modes and runs the annotation commands on it. Register
// ties command ids to handlers and update rules; the handlers call the page view, and the rules
// read its state afresh through queries such as AnnotationTarget and SelectedItems. ChangeEditMode
// is the common path for a mode switch: it hides or restores the bars, tells the view, then brings
// the menu bar and status in line. The annotation target (0 annotations not shown, 1 the page's
// own, 2 header, 3 footer) is held by the page view, while the drag mode's memory is kept here.
constexpr int kAnnotationMenuSlot = 17, kBookmarkMenuSlot = 19;
constexpr int32_t kStampKind = 9;

// Whether the item opens that menu.
bool opens(const QAction* a, const QMenu* menu) { return menu && a->menu() == menu; }

}  // namespace

void FrameEditModes::ChangeEditMode(int mode) {
  // The bars are told only when drag mode is really left or entered. A second EnterDragMode while
  // already in mode 1 would find the bars hidden and forget that they have to come back.
  if (m_nEditMode == 1 && mode != 1) frame_.Bars().LeaveDragMode();
  else if (m_nEditMode != 1 && mode == 1) frame_.Bars().EnterDragMode();
  m_nEditMode = mode;
  if (QWidget* view = frame_.PageView()) ZelImgSetEditMode(view, mode);
  UpdateAnnotationMenu();
  frame_.RefreshStatus();
}

void FrameEditModes::UpdateAnnotationMenu() {
  ZelMenuLst* top = frame_.Settings().Cfg.Menus[0];
  const QString antCaption = QString::fromStdString(GetMenuCaption(top, "MenuAnnotation"));
  const QString bkCaption = QString::fromStdString(GetMenuCaption(top, "MenuBookmark"));
  QMenu* antMenu = frame_.Texts().GetMenuHandle(kAnnotationMenuSlot);
  QMenu* bkMenu = frame_.Texts().GetMenuHandle(kBookmarkMenuSlot);
  QMenuBar* bar = frame_.menuBar();
  // An empty caption matches nothing, so a menu missing from the cfg cannot be confused with an
  // untitled item.
  const auto same = [](const QAction* a, const QString& caption) {
    return !caption.isEmpty() && a->text().compare(caption, Qt::CaseInsensitive) == 0;
  };
  QList<QAction*> items = bar->actions();
  // Both positions are taken from the annotation menu, because the two menus share one place.
  // While the bookmark menu stands there nothing matches, and the position found earlier is kept.
  for (int pos = 0; pos < items.size(); ++pos)
    if (same(items[pos], antCaption)) m_nAntMenuPos = m_nBkMenuPos = pos;
  const bool bookmarks = BookmarkView();
  bool inPlace = false;
  // Walks the list copied above, so removing an action from the bar does not disturb the loop.
  // Removing takes the action off the bar without deleting it, and it can be put back later.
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
  if (QMenu* built = frame_.Texts().GetMenuHandle(0))
    for (QAction* a : built->actions())
      if (opens(a, wanted)) item = a;
  if (!item) return;
  // Read again after the removal, so the index names the item that moved up. With the annotation
  // menu at 5, the item once at 6 is now items[5], and inserting before it puts the bookmark menu
  // at 5. A position of -1 or past the end appends.
  items = bar->actions();
  const int pos = bookmarks ? m_nBkMenuPos : m_nAntMenuPos;
  bar->insertAction(pos >= 0 && pos < items.size() ? items[pos] : nullptr, item);
}

// The page view and the thumbnails get the same target, so that both show the same annotations;
// the flags name the one field being set.
void FrameEditModes::SetAnnotationTarget(int target) {
  ZelPageScrollInfo i{};
  i.antEditMode = target;
  i.flags = zelpsi::AntEditMode;
  if (QWidget* view = frame_.PageView()) ZelPageScrollSetInfo(view, &i);
  ZelThumbInfo t{};
  t.antMode = target;
  t.flags = zelthumb::AntMode;
  if (QWidget* thumbs = frame_.Thumbnails()) ZelThumbCtrlSetInfo(thumbs, &t);
}

void FrameEditModes::AnnotationTool(int32_t kind) {
  ZelImgHandle* stamp = nullptr;
  // The stamp is obtained before anything changes, so a failure leaves the edit mode and the
  // current tool as they were.
  if (kind == kStampKind && !(stamp = frame_.EnsureStamp())) return;
  ChangeEditMode(3);
  QWidget* view = frame_.PageView();
  // Choosing the tool already in use puts it down: kind 3 chosen twice first starts creating kind
  // 3, then goes back to kNoAntKind.
  if (CreatingKind() == kind) {
    ZelImgStartCreationAnnotation(view, kNoAntKind);
  } else {
    if (stamp) {
      ZelPageScrollSetStampHandle(view, stamp);
      ZelPageScrollRedrawForAnt(view);
    }
    ZelImgStartCreationAnnotation(view, kind);
  }
  frame_.RefreshStatus();
}

void FrameEditModes::Register() {
  using Ui = plat::ui::CommandUi;
  // An operation of the page view on the selected items: repainted when it
  // succeeds.
  const auto selectionCommand = [this](int32_t (*operation)(QWidget*), bool refresh) {
    // Captures by value, since the handler runs long after Register has returned and its locals
    // are gone.
    return [this, operation, refresh] {
      frame_.StopAutoPaging();
      // Thousands of items take a moment.
      const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
      QWidget* view = frame_.PageView();
      // The ZelImg operations answer 0 for success, so a failed one causes no repaint.
      if (view && operation(view) == 0) ZelPageScrollRedrawForAnt(view);
      if (refresh) frame_.RefreshStatus();
    };
  };
  const auto selectionRule = [this](Ui& ui) { frame_.SetCommandState(ui, !BookmarkView() && SelectedItems() > 0, false, false); };
  frame_.onCommand(32884, selectionCommand(ZelImgDeleteSelectedAnt, false));
  frame_.onCommand(32869, selectionCommand(ZelImgCutSelectedAnt, true));
  frame_.onCommand(32870, selectionCommand(ZelImgCopySelectedAnt, true));
  frame_.onCommand(32871, selectionCommand(ZelImgPasteSelectedAnt, true));
  for (const int id : {32884, 32869, 32870}) frame_.onUpdate(id, selectionRule);
  // Pasting needs no selection, but it does need a target to paste into. AnnotationTarget is 0
  // without a shown page, which covers that case too.
  frame_.onUpdate(32871, [this](Ui& ui) {
    frame_.SetCommandState(ui, !BookmarkView() && AnnotationTarget() != 0 && PasteAvailable(), false, false);
  });

  frame_.onCommand(32812, [this] {
    // Targets 1, 2 and 3 all go to 0, and 0 goes to 1. Hiding during header editing therefore ends
    // it: showing again returns to the page's own annotations.
    SetAnnotationTarget(AnnotationTarget() == 0 ? 1 : 0);
    frame_.RefreshStatus();
  });
  frame_.onUpdate(32812, [this](Ui& ui) {
    // Checked for the page's own annotations alone; during header or footer editing the item stays
    // enabled but unchecked.
    const bool check = AnnotationTarget() == 1 && !BookmarkView();
    frame_.SetCommandState(ui, frame_.PageShown() && !BookmarkView(), check, check);
  });

  const auto orderCommand = [this](int32_t (*operation)(QWidget*)) {
    return [this, operation] {
      QWidget* view = frame_.PageView();
      if (view && operation(view) == 0) ZelPageScrollRedrawForAnt(view);
      frame_.RefreshStatus();
    };
  };
  frame_.onCommand(32847, orderCommand(ZelImgMoveAntItemToForward));
  frame_.onCommand(32848, orderCommand(ZelImgMoveAntItemToBackward));
  frame_.onCommand(32939, orderCommand(ZelImgMoveAntItemToTop));
  frame_.onCommand(32940, orderCommand(ZelImgMoveAntItemToLast));
  for (const int id : {32847, 32848, 32939, 32940})
    frame_.onUpdate(id, [this](Ui& ui) {
      frame_.SetCommandState(ui, frame_.PageShown() && AnnotationTarget() != 0 && SelectedItems() > 0 && !BookmarkView(), false,
                      false);
    });

  // The tools: disabled in the bookmark view, else over a shown page whose
  // annotations show; checked while their kind is being created.
  const auto toolAllowed = [this] { return !BookmarkView() && frame_.PageShown() && AnnotationTarget() != 0; };
  const struct {
    int id;
    int32_t kind;
  } tools[] = {{32817, 1}, {32818, 2}, {32819, 3}, {32854, 4}, {32821, 5},  {32822, 6},
               {32823, 8}, {32856, 7}, {32825, 9}, {32826, 10}, {32827, 11}, {32909, 13}};
  for (const auto& t : tools) {
    frame_.onCommand(t.id, [this, kind = t.kind] { AnnotationTool(kind); });
    // The kind is copied into the handler because the tools table is a local of Register.
    frame_.onUpdate(t.id, [this, toolAllowed, kind = t.kind](Ui& ui) {
      const bool on = toolAllowed();
      const bool check = on && CreatingKind() == kind;
      frame_.SetCommandState(ui, on, check, check);
    });
  }
  // Header (2) and footer (3) editing: chosen again, the page's own
  // annotations (1) are edited.
  for (const auto& entry : {std::pair{32828, 2}, std::pair{32883, 3}}) {
    const auto id = entry.first;
    const auto target = entry.second;
    frame_.onCommand(id, [this, target] {
      ChangeEditMode(3);
      // Header and footer exclude each other through the single target: with the footer (3) in
      // use, the header command sets 2 directly, and a second one sets 1.
      SetAnnotationTarget(AnnotationTarget() == target ? 1 : target);
      frame_.RefreshStatus();
    });
    frame_.onUpdate(id, [this, toolAllowed, target](Ui& ui) {
      const bool on = toolAllowed();
      const bool check = on && AnnotationTarget() == target;
      frame_.SetCommandState(ui, on, check, check);
    });
  }

  frame_.onCommand(32829, [this] {
    QWidget* view = frame_.PageView();
    if (view && ZelImgSetSelectedAntTextProperty(view) == 0) ZelPageScrollRedrawForAnt(view);
    frame_.RefreshStatus();
  });
  frame_.onUpdate(32829, [this](Ui& ui) {
    const int32_t k = SelectedItemKind();
    // Kinds 1, 7, 10 and 11 have text properties. The drawing properties below leave out 1, 10 and
    // 11, so kind 7 is offered both.
    frame_.SetCommandState(ui, frame_.PageShown() && !BookmarkView() && (k == 1 || k == 7 || k == 10 || k == 11), false, false);
  });
  frame_.onCommand(32851, [this] {
    QWidget* view = frame_.PageView();
    if (!view) return;
    // A selected stamp needs its picture in the view before the repaint and the property call;
    // without one the command ends here.
    if (SelectedItemKind() == kStampKind) {
      ZelImgHandle* stamp = frame_.EnsureStamp();
      if (!stamp) return;
      ZelPageScrollSetStampHandle(view, stamp);
    }
    ZelPageScrollRedrawForAnt(view);
    if (ZelImgSetSelectedAntDrawProperty(view) == 0) ZelPageScrollRedrawForAnt(view);
    frame_.RefreshStatus();
  });
  frame_.onUpdate(32851, [this](Ui& ui) {
    const int32_t k = SelectedItemKind();
    frame_.SetCommandState(ui, frame_.PageShown() && !BookmarkView() && k != 1 && k != 10 && k != 11 && k != kNoAntKind, false,
                    false);
  });
  // Settles which of the two menus is on the bar from the start, and notes the annotation menu's
  // position if it is there.
  UpdateAnnotationMenu();
}

// Works as a toggle. Entered while the footer is edited in mode 3, it remembers mode 3 and target
// 3 and sets target 1; the next call returns to mode 3 and then restores target 3.
void FrameEditModes::DragModeCommand() {
  QWidget* view = frame_.PageView();
  if (m_nEditMode == 1) {
    if (BookmarkView()) return ChangeEditMode(4);
    // Only the area mode is returned to as such. Every other remembered value gives mode 3,
    // including the initial 0 when the program started in drag mode.
    ChangeEditMode(m_nDragFromMode == 2 ? 2 : 3);
    // A remembered 1 is not applied, so annotations that were hidden stay hidden instead of being
    // switched on by leaving drag mode.
    if (m_nDragFromTarget != 1) SetAnnotationTarget(m_nDragFromTarget);
    frame_.RefreshStatus();
    return;
  }
  // Selection and unfinished creation are dropped first, so neither carries over into dragging.
  if (view) {
    ZelImgUnselectAntItem(view);
    ZelPageScrollRedrawForAnt(view);
    ZelImgStartCreationAnnotation(view, kNoAntKind);
  }
  const int target = AnnotationTarget();
  if (m_nEditMode == 3 && (target == 2 || target == 3)) {
    m_nDragFromTarget = target;
    SetAnnotationTarget(1);
  } else {
    m_nDragFromTarget = 1;
  }
  // Must come before ChangeEditMode, which overwrites m_nEditMode with 1.
  m_nDragFromMode = m_nEditMode;
  ChangeEditMode(1);
}

bool FrameEditModes::BookmarkView() const {
  int32_t mode = 0;
  QWidget* view = frame_.PageView();
  // Bit 0 of the view mode marks the bookmark view; with no view or a failed query the answer is
  // false.
  return view && ZelImgGetViewMode(view, &mode) == 0 && (mode & 1);
}

int FrameEditModes::AnnotationTarget() const {
  QWidget* view = frame_.PageView();
  if (!frame_.PageShown() || !view) return 0;
  ZelPageScrollInfo i{};
  i.flags = zelpsi::AntEditMode;
  // Unlike the ZelImg calls, this one answers nonzero for success. A target outside 0 to 3 is
  // treated as 0.
  if (!ZelPageScrollGetInfo(view, &i)) return 0;
  return i.antEditMode >= 0 && i.antEditMode <= 3 ? i.antEditMode : 0;
}

uint32_t FrameEditModes::SelectedItems() const {
  int32_t n = 0;
  QWidget* view = frame_.PageView();
  if (!view || ZelImgGetCountSelectAntItem(view, &n) != 0 || n < 0) return 0;
  return uint32_t(n);
}

int32_t FrameEditModes::SelectedItemKind() const {
  if (!frame_.Document()) return 0;
  QWidget* view = frame_.PageView();
  return view ? ZelImgGetSelectedAntItemType(view) : kNoAntKind;
}

int32_t FrameEditModes::CreatingKind() const {
  // The 0 given without a document matches no tool, as their kinds start at 1.
  if (!frame_.Document()) return 0;
  int32_t kind = kNoAntKind;
  QWidget* view = frame_.PageView();
  if (!view || ZelImgGetEditItemType(view, &kind) != 0) return kNoAntKind;
  return kind;
}

uint32_t FrameEditModes::ItemCount() const {
  if (!frame_.PageShown()) return 0;
  ZelAntInfo* layer = nullptr;
  // Header and footer items come from the document's common layers, whatever the page. Targets 0
  // and 1 both count the current page's layer, so hidden annotations are counted too.
  const int target = AnnotationTarget();
  if (target == 2 || target == 3) {
    ZelAntInfo *header = nullptr, *footer = nullptr;
    if (ZelILGetCmnAntInfo(frame_.Document(), &header, &footer) != 0) return 0;
    layer = target == 2 ? header : footer;
  } else if (ZelILGetAntInfo(frame_.Document(), int32_t(frame_.CurrentPage()), &layer) != 0) {
    return 0;
  }
  int32_t n = 0;
  return layer && ZelILGetAntItemCount(layer, &n) == 0 && n > 0 ? uint32_t(n) : 0;
}

ZelBkItem* FrameEditModes::CurrentBookmark() const {
  QWidget* tree = frame_.Client() && frame_.Client()->LeftWnd() ? frame_.Client()->LeftWnd()->BookmarkTree() : nullptr;
  ZelBkItem* item = nullptr;
  return tree && ZelBmTreeGetCurrentBkItem(tree, &item) == 0 ? item : nullptr;
}

bool FrameEditModes::PasteAvailable() const {
  QWidget* view = frame_.PageView();
  return frame_.PageShown() && view && ZelILIsExistCopyAnt(view) != 0;
}

// Sets the member alone: neither the view nor the bars hear of it, unlike ChangeEditMode. A saved
// 0 or 5 becomes 1, while 4 stays 4.
void FrameEditModes::SetStartMode(uint32_t saved) { m_nEditMode = saved >= 1 && saved <= 4 ? int(saved) : 1; }

void FrameEditModes::SettleAtClose() {
  // Modes 1 and 4 are kept, and 2 and 3 both end as 3.
  if (m_nEditMode != 1) m_nEditMode = m_nEditMode == 4 ? 4 : 3;
}

}  // namespace zelmain
