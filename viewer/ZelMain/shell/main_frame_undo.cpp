// The frame's undo stack: the last ten undo lists of the commands that
// changed the document, most recent on top; the undo command replays the
// top list and shows what changed (the page, thumbnails, annotations or
// bookmark tree).  The stack owns every list on it and every item in them.
#include <zelcmn/document.h>
#include <zelmain/messages.h>
#include <zelmain/page_scroll.h>

#include "cfg_texts.h"
#include "frame_messages.h"
#include "frame_wnd.h"
#include "main_frame.h"

namespace zelmain {

namespace {

// The bookmark operation that shows an undone one: added and removed swap.
uint32_t reversedOperation(uint32_t op) { return op == 2 ? 3 : op == 3 ? 2 : op; }

// kAdded is the same 2 that reversedOperation turns into 3, so the two must stay in step.
constexpr uint32_t kPageKind = 1, kAntKind = 2;
constexpr uint32_t kAdded = 2;
constexpr uint32_t kPageArea = 0, kBookmarkArea = 3;

}  // namespace

// Made on first use. When creation fails the pointer stays null, so the next call tries again, and
// callers must expect null.
ZelIdxInfo* CMainFrame::GetUndoStack() {
  if (!m_undoStack && ZelILCreateIdxInfo(&m_undoStack) != 0) m_undoStack = nullptr;
  return m_undoStack;
}

// A stack not yet made, or one that cannot be counted, reads as 0, so the loops built on this
// count simply end.
uint32_t CMainFrame::GetUndoCount() const {
  uint32_t n = 0;
  return m_undoStack && ZelILGetIdxItemCount(m_undoStack, &n) == 0 ? n : 0;
}

// Takes over `list` whatever happens: an empty list, or one that cannot be stacked, is deleted
// here, so the caller must not touch it afterwards. Refusing empty lists keeps the undo command
// from spending a step on nothing.
void CMainFrame::PushUndo(ZelIdxInfo* list) {
  if (!list) return;
  uint32_t items = 0;
  ZelIdxInfo* stack = GetUndoStack();
  if (ZelILGetUndoListCount(list, &items) != 0 || items == 0 || !stack || ZelILAddIdxItemToTop(stack, list) != 0) {
    ZelILDeleteUndoIdx(list);
    return;
  }
  while (GetUndoCount() > uint32_t(m_nMaxUndo)) DropOldestUndo();
}

// Positions count from 1 at the top, so the entry at the count itself is the oldest. Its items are
// freed first, then the list, then the entry that pointed to it.
void CMainFrame::DropOldestUndo() {
  const uint32_t n = GetUndoCount();
  if (n == 0) return;
  void* entry = nullptr;
  if (ZelILGetIdxItem(m_undoStack, int32_t(n), &entry) == 0 && entry) {
    auto* list = static_cast<ZelIdxInfo*>(entry);
    uint32_t items = 0;
    ZelILGetUndoListCount(list, &items);
    // The items are freed but not taken off the list, so `i` has to advance; ReplayUndoList
    // removes as it goes and therefore asks for item 1 each time.
    for (uint32_t i = 1; i <= items; ++i) {
      ZelUndoItem* item = nullptr;
      if (ZelILGetUndoItem(list, int32_t(i), &item) == 0 && item) ZelILDeleteUndoEx(item);
    }
    ZelILDeleteIdxInfo(list);
  }
  // Also done when the entry could not be read, so that it does not block the bottom of the stack.
  ZelILDeleteIdxItem(m_undoStack, int32_t(n));
}

void CMainFrame::ClearUndo() {
  // The count is read once, which bounds the loop even if a drop fails.
  for (uint32_t n = GetUndoCount(); n > 0; --n) DropOldestUndo();
}

void CMainFrame::DropAnnotationUndo() {
  if (m_hLastAntUndo) ZelILDeleteUndo(m_hLastAntUndo);
  m_hLastAntUndo = nullptr;
}

// Undoes one item and reports what the views need. `showPage` is written only when another page
// should be shown, so the caller passes 0 in and reads 0 as no wish. On a non-zero `error` the
// other outputs are untouched.
void CMainFrame::UndoItem(ZelUndoItem* item, uint32_t& showPage, ZelBkItem*& bookmark, bool& antChanged,
                          bool& listChanged, int32_t& error) {
  uint32_t page = 0, kind = 0, op = 0, area = 0;
  void *saved = nullptr, *bk = nullptr;
  if ((error = ZelILGetUndoInfoEx(item, &page, &kind, &op, &area, &saved, &bk)) != 0) return;
  const uint32_t reversed = reversedOperation(op);
  if ((error = ZelILUndoEx(m_hImg, item)) != 0) return;
  const plat::message::HWND client = client_ ? client_->Handle() : 0;
  if (kind == kAntKind) {
    // Outside the page and bookmark areas an annotation asks for a redraw only, without moving to
    // its page.
    if (area != kPageArea && area != kBookmarkArea) {
      antChanged = true;
    } else {
      if (page != m_nCurPage) showPage = page;
      if (area == kBookmarkArea) {
        frame_msg::sendTo(client, zelmsg::BookmarkOperation, reversed, int64_t(intptr_t(bk)));
        antChanged = true;
        bookmark = static_cast<ZelBkItem*>(bk);
      } else if (page == m_nCurPage) {
        antChanged = true;
      }
    }
  } else if (kind == kPageKind) {
    listChanged = true;
    // A page whose addition was undone is gone and cannot be shown; only a shown number past the
    // new end is corrected: with page 8 shown and 7 pages left, `showPage` becomes 7. Other
    // operations on another page move to that page.
    if (page == m_nCurPage || op == kAdded) {
      const uint32_t count = PageCount();
      if (count < m_nCurPage) showPage = count;
    } else {
      showPage = page;
    }
  } else {
    // Every remaining kind is handled as a bookmark change: the client is told the reversed
    // operation so that its tree can follow.
    if (page != m_nCurPage) showPage = page;
    frame_msg::sendTo(client, zelmsg::BookmarkOperation, reversed, int64_t(intptr_t(bk)));
    antChanged = true;
    bookmark = static_cast<ZelBkItem*>(bk);
  }
  // Undoing an addition takes the bookmark away, so it must not be handed back to be selected.
  if (op == kAdded) bookmark = nullptr;
}

// On success the list is deleted here and the caller only removes its stack entry; on an error the
// list stays alive and stacked.
int32_t CMainFrame::ReplayUndoList(ZelIdxInfo* list) {
  if (!list) return 0;
  uint32_t items = 0;
  if (int32_t r = ZelILGetUndoListCount(list, &items)) return r;
  uint32_t show = m_nCurPage;
  ZelBkItem* bookmark = nullptr;
  bool antChanged = false, listChanged = false;
  // Each replayed item leaves the list, so a failure keeps on it only the
  // items not yet undone.
  for (uint32_t i = 1; i <= items; ++i) {
    ZelUndoItem* item = nullptr;
    if (int32_t r = ZelILGetUndoItem(list, 1, &item)) return r;
    uint32_t page = 0;
    ZelBkItem* bk = nullptr;
    int32_t error = 0;
    UndoItem(item, page, bk, antChanged, listChanged, error);
    if (error) return error;
    ZelILDeleteIdxItem(list, 1);
    // The last item that asks for a page decides the page, while the first bookmark reported is
    // the one selected.
    if (page) show = page;
    if (bk && !bookmark) bookmark = bk;
  }
  ZelILDeleteIdxInfo(list);
  QWidget* view = PageView();
  // One refresh for the whole list, the widest need first: a move to another page, then a changed
  // page list, then annotations alone.
  if (show != m_nCurPage && show != 0) {
    RefreshThumbnails();
    GoToPage(show, 1);
    ZelPageScrollRedraw(view);
  } else if (listChanged) {
    RefreshThumbnails();
    // Undoing the addition of the only page makes UndoItem report 0, which counts as no wish, so
    // the shown number is brought down to 0 here.
    if (m_nCurPage > PageCount()) m_nCurPage = PageCount();
    GoToPage(m_nCurPage, 0);
    ZelPageScrollRedraw(view);
  } else if (antChanged) {
    GoToPage(m_nCurPage, 0);
    ZelPageScrollRedrawForAnt(view);
  }
  if (bookmark) {
    const plat::message::HWND client = client_ ? client_->Handle() : 0;
    frame_msg::sendTo(client, zelmsg::BookmarkChosen, 1, int64_t(intptr_t(bookmark)));
    frame_msg::sendTo(client, frame_msg::BookmarkSelectUp, 1, int64_t(intptr_t(bookmark)));
  }
  return 0;
}

void CMainFrame::UndoLast() {
  void* top = nullptr;
  if (GetUndoCount() == 0 || ZelILGetIdxItem(m_undoStack, 1, &top) != 0 || !top) return;
  // After a failure the entry stays on top, so the command can be given again for the items left.
  if (ReplayUndoList(static_cast<ZelIdxInfo*>(top)) != 0) {
    ErrorBox("Undo");
    return;
  }
  // The list itself is already deleted by the replay; this removes the entry that still points to
  // it.
  ZelILDeleteIdxItem(m_undoStack, 1);
}

void CMainFrame::RegisterUndo() {
  onCommand(32844, [this] {
    StopAutoPaging();
    UndoLast();
    RefreshStatus();
  });
  // The page view hands over one annotation undo record, which the frame
  // owns from now on.
  onMessage(frame_msg::PageViewAntUndo, [this](uint64_t, int64_t l) {
    // Only one annotation record is held at a time, so the earlier one is freed before its pointer
    // is overwritten.
    DropAnnotationUndo();
    m_hLastAntUndo = reinterpret_cast<ZelUndoItem*>(intptr_t(l));
    updateCommands();
    RefreshThumbnails();
    RefreshPan();
    return int64_t(0);
  });
  onUpdate(32844, [this](plat::ui::CommandUi& ui) { SetCommandState(ui, UndoAvailable() && PageCount() > 0, false, false); });
}

}  // namespace zelmain
