// The messages the frame's child windows send it (through the left window
// and the client window): a thumbnail chosen, the context menus, a zoom or
// visible area changed in one view and followed by the others, pages
// dragged in the thumbnails, the stamp and thumbnail size wanted, the
// bookmark editor's bookmarks and undo entries, a bookmark chosen in the
// tree.  Messages that carry pointers, and those no window of the viewer
// sends, are taken from this process only.
#include <plat/message.h>
#include <plat/ui/cursors.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/bk_api.h>
#include <zelcmn/document.h>
#include <zelcmn/ini_info.h>
#include <zelcmn/page_edit.h>
#include <zelcmn/settings.h>
#include <zelmain/app.h>
#include <zelmain/messages.h>
#include <zelmain/pan_ctrl.h>
#include <zelmain/scale_ctrl.h>
#include <zelmain/thumb_ctrl.h>

#include <QApplication>
#include <QCursor>
#include <QMenu>

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "cfg_texts.h"
#include "class_cursor.h"
#include "child_messages.h"
#include "frame_messages.h"
#include "frame_records.h"
#include "frame_wnd.h"
#include "left_wnd.h"
#include "main_frame.h"

namespace zelmain {

namespace {

// Carries changes made in one child window over to the others and turns requests from the children
// into actions of the frame. Register ties each message to a handler; most end in one of the
// methods here, which read the state through frame_ and write it back to the page view, the
// thumbnails, the pan window and the scale. A source number tells who sent a message, so that the
// sender is not set again. Page edits and new bookmarks reach the undo stack through PushUndo
// before the windows are told. The handlers keep this object's address, so it must live as long as
// they can be called.
constexpr uint32_t kMsgPanRect = 11724;

// The sources of the messages.
constexpr int64_t kThumbs = 4, kScale = 5, kPageView = 9, kPageArea = 10, kAnnotation = 11, kTree = 12, kPan = 13,
                  kPluginBar = 14;

// The context menus' slots among the cfg menus.
constexpr int kThumbListPopup = 25, kBookmarkListPopup = 26, kDragPopup = 27, kAnnotationPopup = 28,
              kBookmarkPopup = 29, kPluginPopup = 31;

// TakeUndoEntry compares these with what ZelILGetUndoInfoEx reports. The two values of 3 are
// separate things: one is compared with the kind of a record, the other with its area.
constexpr uint32_t kPageKind = 1, kAntKind = 2, kBookmarkKind = 3, kBookmarkArea = 3;

// A pointer in a message is an address in the sender's memory and means nothing in another
// process, so handlers ask this before they follow one.
bool fromThisProcess() { return plat::message::messageSenderProcessId() == uint32_t(::getpid()); }

template <class T>
T* pointerOf(int64_t l) {
  // A bare cast that checks nothing. Callers test the sender first, and null is tested either
  // there or in the method that gets the pointer.
  return reinterpret_cast<T*>(intptr_t(l));
}

// The current page after page f moved to position t.
uint32_t afterMove(uint32_t current, uint32_t f, uint32_t t) {
  // A page moved forward pushes those it passes up by one, and a page moved back pulls them down.
  // With 5 moved to 2, page 3 becomes 4; with 2 moved to 5, page 4 becomes 3. The moved page
  // itself is not handled here, so the caller must treat current == f on its own.
  if (t <= current && current < f) return current + 1;
  if (f < current && current <= t) return current - 1;
  return current;
}

}  // namespace

void ChildMessages::ShowThumbPage(uint32_t page, const int32_t* at) {
  // Page numbers start at 1, so 0 and anything past the last page are ignored, as is any page
  // without a document.
  if (!frame_.Document() || page < 1 || page > frame_.PageCount()) return;
  // Without a clicked point only the page turns.
  if (!at) return void(frame_.GoToPage(page, 1));
  frame_.GoToPage(page, 1);
  // The page view brings the clicked point to its centre.
  QWidget* view = frame_.PageView();
  ZelPageScrollInfo pi{};
  pi.page = int32_t(page);
  pi.visibleLeft = at[0];
  pi.visibleTop = at[1];
  pi.positionMode = 1;
  pi.flags = zelpsi::Page | zelpsi::Visible;
  if (view) ZelPageScrollSetInfo(view, &pi);
  // The area is read back from the page view after the scroll, so the thumbnails mark what is
  // really visible and not the point asked for.
  frame_.ShowVisibleArea(page, frame_.VisibleInPageView(), zelthumb::CurrentPage | zelthumb::VisibleArea);
  frame_.RefreshStatus();
}

void ChildMessages::OpenContextMenu(int64_t source) {
  // Paging stops first, so the page does not turn under an open menu.
  frame_.StopAutoPaging();
  int slot = -1;
  CZelLeftWnd* left = frame_.Client() ? frame_.Client()->LeftWnd() : nullptr;
  if (source == kThumbs || source == kTree) {
    // The tab in view decides and not which of the two windows sent the message; a hidden left
    // window counts as thumbnails.
    const bool treeShown = left && left->isVisible() && left->CurrentPage() == leftpage::Bookmarks;
    slot = treeShown ? kBookmarkListPopup : kThumbListPopup;
  } else if (source == kPageArea && frame_.EditMode() == 1) {
    // Has to stand before the next branch, which also takes the page area and would give the
    // annotation menu in edit mode 1. An annotation as the source never gets the drag menu.
    slot = kDragPopup;
  } else if (source == kPageArea || source == kAnnotation) {
    slot = frame_.EditMode() == 4 ? kBookmarkPopup : kAnnotationPopup;
  } else if (source == kPluginBar) {
    slot = kPluginPopup;
  }
  QMenu* menu = slot >= 0 ? frame_.Texts().GetMenuHandle(slot) : nullptr;
  // Also ends here for an unknown source, and for a menu that got no items from the cfg file.
  if (!menu) return;
  frame_.PrepareMenu(menu, true);
  // Runs until the menu closes and gives null when nothing was chosen. PrepareMenu comes before
  // it, so the entries are set up when they appear.
  QAction* chosen = menu->exec(QCursor::pos());
  if (chosen && !chosen->menu()) {
    // The number BuildMenu put into the item. An item without one converts to 0, which runs
    // nothing.
    if (const int id = chosen->data().toInt()) frame_.command(id);
  }
}

void ChildMessages::ZoomChanged(uint64_t source, const int32_t* v) {
  // v[0] is the zoom mode, v[1] the zoom and v[4] the anchor, so the sender's array needs at least
  // five values. The settings are updated whatever the source.
  frame_.Settings().Reg.ZoomMode = uint32_t(v[0]);
  frame_.Settings().Reg.Zoom = uint32_t(v[1]);
  QWidget* thumbs = frame_.Thumbnails();
  QWidget* pan = frame_.Client() ? frame_.Client()->PanWnd() : nullptr;
  QWidget* scale = frame_.Client() && frame_.Client()->LeftWnd() ? frame_.Client()->LeftWnd()->Scale() : nullptr;
  // Each follower is skipped when it is the sender, since it already shows this zoom. In every
  // record only the flagged field is meant to be set; the rest stays zero.
  if (thumbs && source != uint64_t(kThumbs)) {
    ZelThumbInfo ti{};
    ti.zoom = v[1];
    ti.flags = zelthumb::Zoom;
    ZelThumbCtrlSetInfo(thumbs, &ti);
  }
  if (pan && source != uint64_t(kPan)) {
    ZelPanInfo pn{};
    pn.zoom = v[1];
    pn.flags = zelpan::Zoom;
    ZelPanCtrlSetInfo(pan, &pn);
  }
  if (scale && source != uint64_t(kScale)) {
    ZelScaleInfo si{};
    si.position = v[1];
    si.flags = zelscale::Position;
    ZelScaleCtrlSetInfo(scale, &si);
  }
  // The page view has zoomed already, so it is not told again.
  if (source == uint64_t(kPageView)) return;
  QWidget* view = frame_.PageView();
  if (!view) return;
  ZelPageScrollInfo z{};
  z.zoomMode = v[0];
  z.zoom = v[1];
  // The sender's anchor is used only for the thumbnails and the pan window; for other sources v[4]
  // is not read and the anchor is 1.
  z.zoomAnchor = source == uint64_t(kThumbs) || source == uint64_t(kPan) ? v[4] : 1;
  z.flags = zelpsi::Zoom;
  ZelPageScrollSetInfo(view, &z);
  // Read after the zoom is set, because a new zoom changes how much of the page fits in the view.
  const RECT visible = frame_.VisibleInPageView();
  frame_.ShowVisibleArea(frame_.CurrentPage(), visible, zelthumb::VisibleArea);
  frame_.RefreshStatus();
}

int64_t ChildMessages::MoveSelectedPages(uint32_t d) {
  // In this method d is the number of the page the selection is dropped in front of, and count + 1
  // stands for the end. The code relies on the selected numbers being in rising order.
  if (!frame_.PageShown()) return 0;
  const std::vector<uint32_t> selected = frame_.SelectedPageNumbers();
  if (selected.empty()) return 0;
  const CZelWaitCursor wait(&frame_, plat::ui::systemCursor(plat::ui::idc::Wait));
  const uint32_t count = frame_.PageCount();
  const uint32_t current = frame_.CurrentPage();
  const bool currentMoved = std::find(selected.begin(), selected.end(), current) != selected.end();
  uint32_t shown = current;  // where the page shown before is now
  // The moves made, as (from, to), to follow the page shown.
  std::vector<std::pair<uint32_t, uint32_t>> moves;
  if (selected.size() == 1) {
    const uint32_t p = selected.front();
    if (p == d) return 0;
    // Taking a page out from before d moves the rest down by one, hence d - 1. With 10 pages, page
    // 2 dropped at 5 goes to 4, and dropped at 11 goes to 10. Page 4 dropped at 5 would go to 4,
    // its own place, so nothing happens.
    const uint32_t to = std::min(p < d ? d - 1 : d, count);
    if (to == p) return 0;
    ZelIdxInfo* undo = nullptr;
    if (ZelILMovePageImgEx(frame_.Document(), int32_t(p), int32_t(to), 0, &undo) != 0) {
      // Whatever the failed call had already recorded is undone before the record is deleted.
      if (undo) ZelILUndoList(frame_.Document(), undo), ZelILDeleteUndoIdx(undo);
      frame_.ShowProgress(0, 0);
      return -1;
    }
    frame_.PushUndo(undo);
    moves.push_back({p, to});
  } else {
    const bool consecutive = selected.back() - selected.front() + 1 == selected.size();
    // A closed block dropped on itself stays put: for pages 3, 4 and 5, 5 - 3 + 1 equals the 3
    // selected, so d from 3 to 5 changes nothing. A selection with gaps goes on, as its pages
    // still have to be brought together.
    if (consecutive && d >= selected.front() && d <= selected.back()) return 0;
    ZelIdxInfo* list = nullptr;
    if (ZelILCreateUndoList(&list) != 0 || !list) return -1;
    // Takes back every move made so far, so a failure halfway does not leave the pages half
    // sorted. The list is undone before it is deleted, since it holds the records needed for that.
    const auto fail = [&] {
      ZelILUndoList(frame_.Document(), list);
      ZelILDeleteUndoIdx(list);
      frame_.ShowProgress(0, 0);
      frame_.RefreshThumbnails();
      return int64_t(-1);
    };
    const auto moveOne = [&](uint32_t from, uint32_t to) {
      ZelUndoItem* item = nullptr;
      if (ZelILMovePageImg(frame_.Document(), int32_t(from), int32_t(to), &item) != 0) {
        if (item) ZelILUndoEx(frame_.Document(), item), ZelILDeleteUndoEx(item);
        return false;
      }
      // An item that could not join the list would be missed by fail(), so it is undone and
      // deleted on its own here.
      if (ZelILAddUndoItemToTop(list, item) != 0) {
        ZelILUndoEx(frame_.Document(), item);
        ZelILDeleteUndoEx(item);
        return false;
      }
      moves.push_back({from, to});
      return true;
    };
    // The pages in front of the drop position go, the last first, each just
    // in front of the one before; later pages keep their numbers meanwhile.
    uint32_t target = d - 1;
    // Example with pages 2, 4 and 8 selected and d = 6: target starts at 5, so 4 moves to 5, then
    // 2 moves to 4, giving 1 3 5 2 4 6 7 8. Going from the last to the first matters, because
    // moving 2 first would renumber page 4. A page already at its target is not moved, but still
    // uses up the place.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
      if (*it >= d) continue;
      if (*it < target && !moveOne(*it, target)) return fail();
      --target;
    }
    // The pages from the drop position on follow it in order.
    uint32_t k = 0;
    // In the same example page 8 moves to 6 + 0, giving 1 3 5 2 4 8 6 7. The first loop changed
    // only places below d, and each move here shifts only pages in front of the next selected one,
    // so the numbers in selected still hold.
    for (const uint32_t p : selected) {
      if (p < d) continue;
      if (p > d + k && !moveOne(p, d + k)) return fail();
      ++k;
    }
    // All moves go in as one list, so a single undo takes back the whole drop.
    frame_.PushUndo(list);
  }
  // Where the page shown before went, move by move.
  for (const auto& [from, to] : moves) shown = from == shown ? to : afterMove(shown, from, to);
  frame_.RefreshThumbnails();
  if (currentMoved) {
    frame_.GoToPage(shown, 1);
  } else {
    frame_.GoToPage(shown, 0);
    // When the page shown was not among those moved, the thumbnails are set to start at the drop
    // position instead.
    if (QWidget* thumbs = frame_.Thumbnails()) {
      ZelThumbInfo ti{};
      ti.topIndex = int32_t(d);
      ti.flags = zelthumb::TopIndex;
      ZelThumbCtrlSetInfo(thumbs, &ti);
    }
  }
  frame_.ShowProgress(0, 0);
  frame_.RefreshStatus();
  return 0;
}

void ChildMessages::VisibleAreaChanged(uint64_t source, uint32_t page) {
  QWidget* view = frame_.PageView();
  QWidget* thumbs = frame_.Thumbnails();
  QWidget* pan = frame_.Client() ? frame_.Client()->PanWnd() : nullptr;
  if (source == uint64_t(kThumbs)) {
    ZelThumbInfo ti{};
    ti.flags = zelthumb::VisibleArea;
    // If the sender cannot give its area, nothing is passed on. The page number is used only when
    // the page view is the source.
    if (!thumbs || !ZelThumbCtrlGetInfo(thumbs, &ti)) return;
    ZelPageScrollInfo pi{};
    // The page view gets just the upper left corner, while the pan window needs all four sides to
    // draw the area.
    pi.visibleLeft = ti.visibleLeft, pi.visibleTop = ti.visibleTop;
    pi.flags = zelpsi::Visible;
    if (view) ZelPageScrollSetInfo(view, &pi);
    ZelPanInfo pn{};
    pn.visibleLeft = ti.visibleLeft, pn.visibleTop = ti.visibleTop;
    pn.visibleRight = ti.visibleRight, pn.visibleBottom = ti.visibleBottom;
    pn.flags = zelpan::Visible;
    if (pan) ZelPanCtrlSetInfo(pan, &pn);
  } else if (source == uint64_t(kPageView)) {
    const RECT visible = frame_.VisibleInPageView();
    // The page view can reach another page by itself. Page 0, the current page and numbers past
    // the end do not count as a turn; the test must come before FollowShownPage is told of the new
    // page.
    const bool turned = page != 0 && page != frame_.CurrentPage() && page <= frame_.PageCount();
    ZelThumbInfo ti{};
    ti.currentPage = int32_t(page);
    ti.visibleLeft = visible.left, ti.visibleTop = visible.top;
    ti.visibleRight = visible.right, ti.visibleBottom = visible.bottom;
    // The page number is filled in either way, but takes effect only with the flag for a turned
    // page.
    ti.flags = zelthumb::VisibleArea | (turned ? zelthumb::CurrentPage : 0);
    if (thumbs) ZelThumbCtrlSetInfo(thumbs, &ti);
    ZelPanInfo pn{};
    pn.page = int32_t(page);
    pn.visibleLeft = visible.left, pn.visibleTop = visible.top;
    pn.visibleRight = visible.right, pn.visibleBottom = visible.bottom;
    pn.flags = zelpan::Visible | (turned ? zelpan::Page : 0);
    if (pan) ZelPanCtrlSetInfo(pan, &pn);
    if (turned) {
      frame_.Doc().FollowShownPage(page);
      frame_.RefreshStatus();
    }
  } else if (source == uint64_t(kPan)) {
    ZelPanInfo pn{};
    pn.flags = zelpan::Visible;
    // The pan window's call reports failure as 0; as above, the others then keep what they show.
    if (!pan || ZelPanCtrlGetInfo(pan, &pn) == 0) return;
    ZelPageScrollInfo pi{};
    pi.visibleLeft = pn.visibleLeft, pi.visibleTop = pn.visibleTop;
    pi.flags = zelpsi::Visible;
    if (view) ZelPageScrollSetInfo(view, &pi);
    ZelThumbInfo ti{};
    ti.visibleLeft = pn.visibleLeft, ti.visibleTop = pn.visibleTop;
    ti.visibleRight = pn.visibleRight, ti.visibleBottom = pn.visibleBottom;
    ti.flags = zelthumb::VisibleArea;
    if (thumbs) ZelThumbCtrlSetInfo(thumbs, &ti);
  }
}

int64_t ChildMessages::CreateBookmark(uint64_t insert, ZelAntItem* antItem) {
  if (!frame_.PageShown() || !antItem) return -1;
  ZelBkItem* item = nullptr;
  int32_t r = ZelILCreateBkItem(&item, antItem);
  if (r != 0) return r;
  ZelBkItem* current = frame_.CurrentBookmark();
  ZelBkInfo* parent = nullptr;
  // With a current bookmark the new one goes under the same parent; without one it goes into the
  // document's own list.
  r = current ? ZelILGetParentBkInfo(current, &parent) : ZelILGetBkInfo(frame_.Document(), &parent);
  ZelPageBkInfo* page = nullptr;
  // Each step runs only if the one before succeeded, so r keeps the first error. Page info that
  // cannot be refreshed has no code of its own and gives -1.
  if (r == 0) r = ZelILGetPageBkInfo(frame_.Document(), int32_t(frame_.CurrentPage()), &page);
  if (r != 0 || !frame_.RefreshPageInfo()) return r != 0 ? r : -1;
  const POINT origin{0, 0};
  RECT rect{};
  const auto w = int32_t(frame_.PageInfo().width), h = int32_t(frame_.PageInfo().height);
  // The rectangle is read before the bookmark is added and written back afterwards. Both calls
  // need the same origin, resolution, page size and scale for the values to match.
  ZelILGetAntItemRect(antItem, origin, &rect, frame_.PageInfo().xDpi, frame_.PageInfo().yDpi, w, h, 10000);
  ZelUndoItem* undo = nullptr;
  if ((r = ZelILAddBkItem(parent, page, item, current, int32_t(insert), &undo)) != 0) return r;
  ZelILSetAntItemRect(antItem, origin, &rect, frame_.PageInfo().xDpi, frame_.PageInfo().yDpi, w, h, 10000);
  ZelIdxInfo* list = nullptr;
  if ((r = ZelILCreateUndoList(&list)) != 0 || !list) {
    if (undo) ZelILDeleteUndoEx(undo);
    return r != 0 ? r : -1;
  }
  if ((r = ZelILAddUndoItemToTop(list, undo)) != 0) {
    ZelILCancelUndoList(list);
    ZelILDeleteUndoIdx(list);
    if (undo) ZelILDeleteUndoEx(undo);
    return r;
  }
  // From here the list belongs to the undo stack and is not deleted in this method.
  frame_.PushUndo(list);
  const plat::message::HWND client = frame_.Client() ? frame_.Client()->Handle() : 0;
  const auto l = int64_t(intptr_t(item));
  // The windows are told only after the bookmark is in the document and undoable. They get its
  // address, which is good only inside this process.
  frame_msg::sendTo(client, zelmsg::BookmarkOperation, 2, l);
  frame_msg::sendTo(client, frame_msg::PageRedraw, 2, l);
  frame_msg::sendTo(client, zelmsg::BookmarkChosen, 1, l);
  frame_msg::sendTo(client, frame_msg::BookmarkSelectUp, 1, l);
  frame_.RefreshStatus();
  return 0;
}

int64_t ChildMessages::TakeUndoEntry(void* entry) {
  if (!entry) return 0;
  ZelIdxInfo* list = nullptr;
  // The entry may be a single record or a whole list. A single one is wrapped in a new list, so
  // that the stack receives lists in both cases. The entry is taken over: when wrapping fails, the
  // record is deleted here and the sender must not use it again.
  if (ZelILIsValidUndoItem(entry) == 1) {
    auto* item = static_cast<ZelUndoItem*>(entry);
    int32_t r = ZelILCreateUndoList(&list);
    if (r == 0 && list) r = ZelILAddUndoItemToTop(list, item);
    if (r != 0 || !list) {
      ZelILDeleteUndoEx(item);
      if (list) ZelILCancelUndoList(list), ZelILDeleteUndoIdx(list);
      return r != 0 ? r : -1;
    }
  } else {
    list = static_cast<ZelIdxInfo*>(entry);
  }
  // The records are read before the stack takes the list (it may drop it).
  std::vector<ZelBkItem*> bookmarks;
  bool pages = false;
  uint32_t n = 0;
  ZelILGetUndoListCount(list, &n);
  // Records count from 1. One that cannot be read is passed over, and the others still count.
  for (uint32_t i = 1; i <= n; ++i) {
    ZelUndoItem* item = nullptr;
    uint32_t page = 0, kind = 0, op = 0, area = 0;
    void *saved = nullptr, *bk = nullptr;
    if (ZelILGetUndoItem(list, int32_t(i), &item) != 0 || !item ||
        ZelILGetUndoInfoEx(item, &page, &kind, &op, &area, &saved, &bk) != 0)
      continue;
    // Bookmarks come either from records of their own kind or from annotation records lying in the
    // bookmark area; records without a bookmark address are skipped.
    if ((kind == kBookmarkKind || (kind == kAntKind && area == kBookmarkArea)) && bk)
      bookmarks.push_back(static_cast<ZelBkItem*>(bk));
    pages = pages || kind == kPageKind;
  }
  frame_.PushUndo(list);
  const plat::message::HWND client = frame_.Client() ? frame_.Client()->Handle() : 0;
  for (ZelBkItem* bk : bookmarks) frame_msg::sendTo(client, zelmsg::BookmarkOperation, 1, int64_t(intptr_t(bk)));
  frame_.RefreshStatus();
  // Only page records change the thumbnails, and a hidden left window is not refreshed.
  if (pages && frame_.Client() && frame_.Client()->LeftWnd() && frame_.Client()->LeftWnd()->isVisible()) frame_.RefreshThumbnails();
  return 0;
}

int64_t ChildMessages::JumpToBookmark(ZelBkItem* item) {
  int32_t page = 0;
  if (const int32_t r = ZelILGetPageNoFromBkItem(item, &page); r != 0) return r;
  // The page turns before the bookmark is announced, so the client gets the message with the right
  // page up. A bookmark on the current page, or with a page number of 0 or less, is announced
  // without a turn.
  if (page > 0 && uint32_t(page) != frame_.CurrentPage()) frame_.GoToPage(uint32_t(page), 1);
  frame_msg::sendTo(frame_.Client() ? frame_.Client()->Handle() : 0, zelmsg::BookmarkChosen, 1, int64_t(intptr_t(item)));
  return 0;
}

void ChildMessages::Register() {
  // Wraps handlers that have nothing to report, so their messages are answered with 0. Those whose
  // result matters to the sender, such as PagesMove, are registered without it.
  const auto handled = [](auto f) {
    return [f](uint64_t w, int64_t l) {
      f(w, l);
      return int64_t(0);
    };
  };
  frame_.onMessage(frame_msg::ShowThumbPage, [this](uint64_t w, int64_t l) {
    // w is the address of the clicked point. From another process it is dropped, so the page still
    // turns but is not centred on a point.
    const int32_t* at = w && fromThisProcess() ? reinterpret_cast<const int32_t*>(uintptr_t(w)) : nullptr;
    if (l > 0) ShowThumbPage(uint32_t(l), at);
    return int64_t(0);
  });
  frame_.onMessage(zelmsg::ContextMenu, handled([this](uint64_t, int64_t l) { OpenContextMenu(l); }));
  frame_.onMessage(zelmsg::DisplayInfo, handled([this](uint64_t w, int64_t l) {
    if (l && fromThisProcess()) ZoomChanged(w, pointerOf<const int32_t>(l));
  }));
  // No window of the viewer sends these three: another process's request
  // to move pages, close the document or record a rectangle is not taken.
  frame_.onMessage(frame_msg::Up11035, handled([this](uint64_t, int64_t l) {
    if (!fromThisProcess() || l <= 0) return;
    frame_.Pages().MovePage(uint32_t(l));
    frame_.RefreshStatus();
  }));
  frame_.onMessage(frame_msg::Up11040, handled([this](uint64_t, int64_t) {
    if (!fromThisProcess()) return;
    frame_.ErrorBox("LoadImgFile");
    frame_.SwitchDocument(nullptr, 0);
  }));
  frame_.onMessage(kMsgPanRect, handled([this](uint64_t, int64_t) {
    QWidget* pan = frame_.Client() ? frame_.Client()->PanWnd() : nullptr;
    RECT r{};
    if (!fromThisProcess() || !pan || ZelPanCtrlGetRect(pan, &r) == 0) return;
    ZelRegInfo& reg = frame_.Settings().Reg;
    // Kept as corner and size: left 100 and right 340 give a width of 240. The fields are
    // unsigned, so a negative left or top wraps round and has to be cast back when read.
    reg.PanScrTop = uint32_t(r.top), reg.PanScrLeft = uint32_t(r.left);
    reg.PanScrWidth = uint32_t(r.right - r.left), reg.PanScrHeight = uint32_t(r.bottom - r.top);
  }));
  frame_.onMessage(frame_msg::TabChanged, handled([this](uint64_t, int64_t l) {
    CZelLeftWnd* left = frame_.Client() ? frame_.Client()->LeftWnd() : nullptr;
    if (!left) return;
    // The thumbnails go through the client window and are redrawn if a document is open; any other
    // value of l shows the bookmarks.
    if (l == leftpage::Thumbnails) {
      frame_.Client()->ShowThumbnailList(true);
      if (frame_.Document()) {
        ZelPageScrollRedraw(frame_.PageView());
        frame_.RefreshThumbnails();
      }
    } else {
      left->ShowPage(leftpage::Bookmarks);
    }
  }));
  frame_.onMessage(frame_msg::Up11048, handled([this](uint64_t, int64_t) {
    if (ZelImgHandle* stamp = frame_.EnsureStamp()) ZelPageScrollSetStampHandle(frame_.PageView(), stamp);
  }));
  frame_.onMessage(zelmsg::PagesMove, [this](uint64_t w, int64_t) { return MoveSelectedPages(uint32_t(w)); });
  // DuplicatePages reports failure as 0, which is turned into the -1 that PagesMove also uses.
  frame_.onMessage(zelmsg::PagesCopy, [this](uint64_t w, int64_t) { return frame_.DuplicatePages(uint32_t(w)) == 0 ? int64_t(-1) : 0; });
  frame_.onMessage(zelmsg::VisibleAreaChanged, handled([this](uint64_t w, int64_t l) { VisibleAreaChanged(w, uint32_t(l)); }));
  frame_.onMessage(zelmsg::ThumbSizeChanged, handled([this](uint64_t, int64_t l) {
    if (l <= 0) return;
    // One number serves as width and height. Sizes of 0 or less are refused above, before they
    // could wrap in the unsigned fields.
    frame_.Settings().Reg.ThumbnailWidth = frame_.Settings().Reg.ThumbnailHeight = uint32_t(l);
    ZelILSetThumbSize(int32_t(l), int32_t(l));
    // Comes after the new size is set, so thumbnails loaded from then on use it.
    if (frame_.Document()) ZelILResetThumbLoadStat(frame_.Document());
  }));
  frame_.onMessage(frame_msg::ChildKind, [this](uint64_t w, int64_t) {
    return int64_t(frame_.GetChildWindowKind(plat::ui::widgetOf(plat::message::HWND(w))));
  });
  frame_.onMessage(frame_msg::AutoPagingStop, handled([this](uint64_t, int64_t l) {
    frame_.StopAutoPaging();
    // Work in the page area, on an annotation or in the tree also drops the thumbnail selection;
    // other sources only stop the paging.
    if (l == kPageArea || l == kAnnotation || l == kTree)
      if (QWidget* thumbs = frame_.Thumbnails()) ZelThumbCtrlCancelSelectedPage(thumbs);
  }));
  // Accelerators are off while a text is being edited, so typed keys go into the text and do not
  // run commands.
  frame_.onMessage(zelmsg::TextEditState, handled([this](uint64_t, int64_t l) { frame_.SetAcceleratorsOn(l == 0); }));
  frame_.onMessage(frame_msg::BookmarkSelectUp, handled([this](uint64_t, int64_t l) {
    frame_msg::sendTo(frame_.Client() ? frame_.Client()->Handle() : 0, frame_msg::BookmarkSelectUp, 1, l);
  }));
  frame_.onMessage(frame_msg::Up11341, [this](uint64_t w, int64_t l) {
    // Another process gets -1 and its pointer is never followed; the same goes for the two
    // handlers below.
    return fromThisProcess() ? CreateBookmark(w, pointerOf<ZelAntItem>(l)) : int64_t(-1);
  });
  frame_.onMessage(frame_msg::Up11342, [this](uint64_t, int64_t l) {
    return fromThisProcess() ? TakeUndoEntry(pointerOf<void>(l)) : int64_t(-1);
  });
  frame_.onMessage(zelmsg::BookmarkChosen, [this](uint64_t, int64_t l) {
    return l && fromThisProcess() ? JumpToBookmark(pointerOf<ZelBkItem>(l)) : int64_t(-1);
  });
}

void ChildMessages::RegisterFirst() {
  // A plainer answer to a message that Register handles as well: w is ignored, so no clicked point
  // is read, and l goes to GoToPage without the range test of ShowThumbPage.
  frame_.onMessage(frame_msg::ShowThumbPage, [this](uint64_t, int64_t l) {
    frame_.GoToPage(uint32_t(l), 1);
    return int64_t(0);
  });
  frame_.onMessage(frame_msg::TabChanged, [this](uint64_t, int64_t l) {
    // The tab number goes straight to the left window, with no redraw of thumbnails or page.
    if (CZelLeftWnd* left = frame_.Client() ? frame_.Client()->LeftWnd() : nullptr) left->ShowPage(int32_t(l));
    return int64_t(0);
  });
  // Opens no menu here; like the handler below, it only stops the automatic paging.
  frame_.onMessage(zelmsg::ContextMenu, [this](uint64_t, int64_t) {
    frame_.StopAutoPaging();
    return int64_t(0);
  });
  frame_.onMessage(frame_msg::AutoPagingStop, [this](uint64_t, int64_t) {
    frame_.StopAutoPaging();
    return int64_t(0);
  });
}

}  // namespace zelmain
